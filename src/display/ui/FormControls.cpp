/*
 * Implements a memo with indexed lines, a picture control, a radio group and speed buttons on top
 * of Qt widgets. The memo reads its lines from the blocks of the text document and keeps
 * FOneBlankLine beside it, because an empty document cannot tell no line from one empty line. The
 * picture control repaints after a new picture and hands mouse events to optional callbacks. The
 * two button classes keep the choice in the buttons' checked state, not in a copy of it.
 */
#include "display/ui/FormControls.h"

#include "platform/AnsiText.h"

#include <QButtonGroup>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QGridLayout>

// --- TMemo ----------------------------------------------------------------------------

TMemo::TMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    // Any text, typed or set, ends the blank-line state, so deleting it again by hand leaves no
    // line.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!document()->isEmpty()) FOneBlankLine = false;
    });
}

int TMemo::LineCount() const
{
    const QTextDocument* doc = document();
    // Qt keeps one block even in an empty document, so blockCount would answer 1 here.
    if (doc->isEmpty()) return FOneBlankLine ? 1 : 0;
    return doc->blockCount();
}

void TMemo::ClearLines()
{
    clear();
    FOneBlankLine = false;
}

std::string TMemo::Line(int index) const
{
    if (index < 0 || index >= LineCount()) return {};
    return QStringToAnsi(document()->findBlockByNumber(index).text());
}

void TMemo::AddLine(const std::string& text)
{
    const QString line = AnsiToQString(text);
    if (document()->isEmpty()) {
        // The first line, or the second after one empty line.
        setPlainText(FOneBlankLine ? QStringLiteral("\n") + line : line);
        FOneBlankLine = line.isEmpty() && !FOneBlankLine;
        return;
    }
    appendPlainText(line);
}

void TMemo::DeleteLine(int index)
{
    const int count = LineCount();
    if (index < 0 || index >= count) return;
    QTextCursor cursor(document()->findBlockByNumber(index));
    // A sole line has no break to remove with it, and the memo must end with no line rather than a
    // blank one.
    if (count == 1) {
        ClearLines();
        return;
    }
    // With lines a, b, c, index 1 removes "b" and the break after it; index 2 starts at the end of
    // b and removes the break and "c".
    if (index < count - 1) {
        // The line and the break after it.
        cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    } else {
        // The last line and the break before it.
        cursor.movePosition(QTextCursor::PreviousBlock);
        cursor.movePosition(QTextCursor::EndOfBlock);
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    }
    cursor.removeSelectedText();
    // What is left is one empty line.
    if (document()->isEmpty()) FOneBlankLine = true;
}

std::vector<std::string> TMemo::Lines() const
{
    std::vector<std::string> lines;
    const int count = LineCount();
    lines.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) lines.push_back(Line(i));
    return lines;
}

// --- TImage ---------------------------------------------------------------------------

TImage::TImage(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent, false); }

void TImage::SetPicture(const QImage& picture)
{
    // Code that draws through Picture() instead has to call update() itself to be seen.
    FPicture = picture;
    update();
}

void TImage::NewBlankPicture(int w, int h)
{
    // A width or height of 0 gives a null image, which paintEvent skips. The fill is needed
    // because a new QImage has undefined pixels.
    FPicture = QImage(std::max(w, 0), std::max(h, 0), QImage::Format_RGB32);
    FPicture.fill(Qt::white);
    update();
}

void TImage::paintEvent(QPaintEvent*)
{
    if (FPicture.isNull()) return;
    QPainter painter(this);
    if (Stretch)
        painter.drawImage(rect(), FPicture);
    else
        painter.drawImage(0, 0, FPicture);
}

void TImage::mousePressEvent(QMouseEvent* event)
{
    // Positions are pixels of the control, also when the picture is stretched; in a drag they can
    // lie outside it.
    if (OnMouseDown) OnMouseDown(this, event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

void TImage::mouseMoveEvent(QMouseEvent* event)
{
    // Without a pressed button, Qt sends moves only when mouse tracking is on for the control.
    if (OnMouseMove) OnMouseMove(this, event->position().toPoint().x(), event->position().toPoint().y());
}

void TImage::mouseReleaseEvent(QMouseEvent* event)
{
    if (OnMouseUp) OnMouseUp(this, event->button(), event->position().toPoint().x(), event->position().toPoint().y());
}

// --- TRadioGroup ----------------------------------------------------------------------

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent, int columns)
    : QGroupBox(caption, parent), FGroup(new QButtonGroup(this))
{
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(0);
    // At least 1, since it divides below. Five items in two columns give (5 + 1) / 2 = 3 rows:
    // items 0 to 2 fill column 0, items 3 and 4 go into column 1.
    columns = std::max(columns, 1);
    // Items fill the first column top to bottom, then the next.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    int id = 0;
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        FGroup->addButton(button, id);
        layout->addWidget(button, id % rows, id / rows);
        FButtons.push_back(button);
        ++id;
    }
    // The group reports the button going off as well as the one going on; the check leaves one
    // signal per new choice and none when the choice is cleared.
    connect(FGroup, &QButtonGroup::idToggled, this, [this](int index, bool checked) {
        if (checked) emit ItemIndexChanged(index);
    });
}

int TRadioGroup::ItemIndex() const { return FGroup->checkedId(); }

void TRadioGroup::SetItemIndex(int index)
{
    // An index past the end clears the choice just as -1 does.
    if (index >= 0 && index < ItemCount()) {
        Item(index)->setChecked(true);
        return;
    }
    // No item: an exclusive group keeps one checked unless exclusivity is lifted.
    FGroup->setExclusive(false);
    for (QRadioButton* b : FButtons) b->setChecked(false);
    FGroup->setExclusive(true);
}

// --- TSpeedButton ---------------------------------------------------------------------

TSpeedButton::TSpeedButton(const QString& objectName, const QString& hint, int groupIndex, QWidget* parent)
    : QToolButton(parent), FGroupIndex(groupIndex)
{
    setObjectName(objectName);
    setToolTip(hint);
    setAutoRaise(true);
    setCheckable(groupIndex > 0);
    connect(this, &QToolButton::clicked, this, [this] {
        // A click toggles the button; a button going down releases the others of its group.
        if (FGroupIndex > 0 && isChecked()) SetDown(true);
        if (OnClick) OnClick(this);
    });
}

void TSpeedButton::SetDown(bool down)
{
    if (FGroupIndex <= 0) return;
    if (down && parentWidget()) {
        for (TSpeedButton* other : parentWidget()->findChildren<TSpeedButton*>(Qt::FindDirectChildrenOnly))
            if (other != this && other->FGroupIndex == FGroupIndex) other->setChecked(false);
    }
    // setChecked sends no clicked signal, so SetDown called from code does not run OnClick.
    setChecked(down);
}
