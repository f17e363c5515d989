/*
 * Greys out controls, sizes labels and windows to their content, and shows messages about written
 * files and refused input. Label fitting goes through an event filter that measures again at each
 * resize or show, while FitFormToControl turns a control's place into the edges that
 * ShrinkClientTo works with.
 */
#include "display/ui/FormHelpers.h"

#include "base/FileNames.h"
#include "platform/AnsiText.h"
#include "platform/ChoiceTexts.h"
#include "platform/MessageDialogs.h"
#include "platform/ui/WindowDialogs.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QWidget>

void DisableUnofferedControl(QWidget* control)
{
    if (!control) return;
    control->setEnabled(false);
    control->setToolTip(QString::fromLatin1(UnofferedFunctionText));
}

void DisableUnofferedControl(QAction* item)
{
    if (!item) return;
    item->setEnabled(false);
    item->setToolTip(QString::fromLatin1(UnofferedFunctionText));
    // Qt menus hide item tooltips by default. This reaches just the menus that already hold the
    // item, so it must be added to its menu first.
    for (QObject* owner : item->associatedObjects())
        if (auto* menu = qobject_cast<QMenu*>(owner)) menu->setToolTipsVisible(true);
}

namespace {
// Sets the label's least height to that of its wrapped lines at its width.
void fitWrappedHeight(QLabel* label)
{
    // A label answers no height below its least height: measured without it, so that a
    // shorter text or a wider label takes fewer lines again.
    const int kept = label->minimumHeight();
    if (kept > 0) label->setMinimumHeight(0);
    const int lines = label->text().isEmpty() ? 0 : label->heightForWidth(label->width());
    if (lines >= 0 && label->minimumHeight() != lines) label->setMinimumHeight(lines);
}

// Refits the label whenever its width or its text changes.
class WrappedHeightKeeper : public QObject {
public:
    // The label is the parent, so the keeper is deleted with it.
    explicit WrappedHeightKeeper(QLabel* label) : QObject(label) { label->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            fitWrappedHeight(static_cast<QLabel*>(watched));
        // The event goes on to the label, which still has to handle it.
        return false;
    }
};
} // namespace

void KeepWrappedLabelHeight(QLabel* label)
{
    if (!label->findChild<WrappedHeightKeeper*>(QString(), Qt::FindDirectChildrenOnly)) new WrappedHeightKeeper(label);
    // Fitting at once gives a changed text its height without waiting for a resize.
    fitWrappedHeight(label);
}

void ShrinkClientTo(QWidget* form, int right, int bottom)
{
    // A form 400 wide with `right` 350 has an excess of 48 and becomes 352 wide; with `right` 399
    // the excess is -1 and the width stays.
    const int excessWidth = form->width() - right - 2;
    const int excessHeight = form->height() - bottom - 2;
    const int w = excessWidth > 0 ? form->width() - excessWidth : form->width();
    const int h = excessHeight > 0 ? form->height() - excessHeight : form->height();
    if (w != form->width() || h != form->height()) form->resize(w, h);
}

void FitFormToControl(QWidget* form, const QWidget* control)
{
    // Pending layout changes are applied first, or the control's old geometry would be measured.
    if (form->layout()) form->layout()->activate();
    // mapTo needs `form` to be an ancestor of the control, at whatever depth.
    const QPoint topLeft = control->parentWidget() == form ? control->pos() : control->mapTo(form, QPoint(0, 0));
    ShrinkClientTo(form, topLeft.x() + control->width(), topLeft.y() + control->height());
}

void ReportWrittenPair(QWidget* window, const std::string& dataFile, int traces, const std::string& emptyCause)
{
    const std::string text = WrittenPairText(dataFile, traces);
    if (traces > 0) ShowMessageOver(window, MessageKind::Information, text, mbOK);
    else ShowMessageOver(window, MessageKind::Warning, text + (emptyCause.empty() ? "" : " - " + emptyCause), mbOK);
}

bool RefusedUnlistedBoxText(const QComboBox* box, const std::string& what)
{
    const QString text = box->currentText();
    // Case counts: "log" does not match an item "Log". An empty text is refused too unless an item
    // is empty.
    if (box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive) >= 0) return false;
    ShowErrorOK(UnlistedChoiceText(QStringToAnsi(text), what));
    return true;
}
