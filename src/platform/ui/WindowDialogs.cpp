#include "platform/ui/WindowDialogs.h"

#include "platform/ui/ScreenFit.h"
#include "platform/ui/SystemPrinter.h"

#include "platform/AnsiText.h"
#include "platform/ColourDialogs.h"
#include "platform/FileDialogs.h"
#include "platform/FontDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/TextQuery.h"
#include "base/ui/TextDialogs.h"

#include <QApplication>
#include <QColor>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

#include <array>
#include <utility>
#include <vector>

namespace {

// --- Message dialogs --------------------------------------------------------------------

struct ButtonMap {
    MessageButton own;
    QMessageBox::StandardButton qt;
};
constexpr ButtonMap kButtons[] = {
    {mbOK, QMessageBox::Ok},       {mbCancel, QMessageBox::Cancel}, {mbAbort, QMessageBox::Abort},
    {mbRetry, QMessageBox::Retry}, {mbIgnore, QMessageBox::Ignore}, {mbYes, QMessageBox::Yes},
    {mbNo, QMessageBox::No},       {mbNoToAll, QMessageBox::NoToAll},
    {mbYesToAll, QMessageBox::YesToAll},
};

MessageButton firstButton(MessageButtons buttons)
{
    for (const auto& b : kButtons)
        if (buttons & b.own) return b.own;
    return mbOK;
}
// The window of the message shown by ShowMessageOver.
QPointer<QWidget> MessageOwner;

bool StaysOnTop(const QWidget* w) { return w && w->window()->windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

// Whether a window of the program that stays on top is shown: a dialog of its own would open
// behind it.
bool OnTopWindowShown()
{
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && StaysOnTop(w)) return true;
    return false;
}

// The window manager's "above" state of windows opened over a window that stays on top, held until
// the user clicks into another window or the window hides. The widget's own flags stay as they
// are (setting them would hide the window): only its native window's state changes.
class OpeningAboveOnTop : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Show && type != QEvent::Hide && type != QEvent::MouseButtonPress) return false;
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (type == QEvent::MouseButtonPress) {
            // The user turns to another window: those opened above the windows on top lie among
            // the others again.
            QWidget* clicked = widget->window();
            for (QPointer<QWidget>& raised : FRaised)
                if (raised && raised != clicked) Lower(raised);
            return false;
        }
        if (!widget->isWindow()) return false;
        if (type == QEvent::Hide) {
            Lower(widget);
            return false;
        }
        QWindow* handle = widget->windowHandle();
        if (!handle || StaysOnTop(widget) || !OpensAboveOnTop(widget)) return false;
        handle->setFlag(Qt::WindowStaysOnTopHint, true);
        FRaised.erase(std::remove(FRaised.begin(), FRaised.end(), nullptr), FRaised.end());
        FRaised.push_back(widget);
        return false;
    }

private:
    std::vector<QPointer<QWidget>> FRaised;

    void Lower(QWidget* window)
    {
        const auto at = std::find(FRaised.begin(), FRaised.end(), window);
        if (at == FRaised.end()) return;
        *at = nullptr;
        if (QWindow* handle = window->windowHandle(); handle && !StaysOnTop(window))
            handle->setFlag(Qt::WindowStaysOnTopHint, false);
    }

    // A window of a kind the user works in (not a menu or tip), shown while another window of the
    // program stays on top.
    static bool OpensAboveOnTop(const QWidget* window)
    {
        if (!FitsScreens(window)) return false;
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w != window && w->isVisible() && StaysOnTop(w)) return true;
        return false;
    }
};

} // namespace

void InstallOpeningAboveOnTopWindows()
{
    static OpeningAboveOnTop* filter = nullptr;
    if (filter || !qApp) return;
    filter = new OpeningAboveOnTop;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

int ExecModalDialog(QDialog* dialog)
{
    if (!dialog) return QDialog::Rejected;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool aboveOnTop =
        !dialog->windowFlags().testFlag(Qt::WindowStaysOnTopHint) &&
        std::any_of(windows.cbegin(), windows.cend(),
                    [dialog](const QWidget* w) { return w != dialog && w->isVisible() && StaysOnTop(w); });
    // Without a parent the dialog belongs to the window the user works in.
    QWidget* active = QApplication::activeWindow();
    if (!dialog->parentWidget() && active && active != dialog) {
        dialog->winId();
        if (QWindow* handle = dialog->windowHandle()) handle->setTransientParent(active->windowHandle());
    }
    if (aboveOnTop) dialog->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    const QPointer<QDialog> alive(dialog);
    const int result = dialog->exec();
    if (aboveOnTop && alive) alive->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    return result;
}

namespace {

MessageButton ShowMessageBox(MessageKind kind, const std::string& text, MessageButtons buttons)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    QString caption = QStringLiteral("Information");
    switch (kind) {
    case MessageKind::Error: icon = QMessageBox::Critical; caption = QStringLiteral("Error"); break;
    case MessageKind::Warning: icon = QMessageBox::Warning; caption = QStringLiteral("Warning"); break;
    case MessageKind::Confirmation: icon = QMessageBox::Question; caption = QStringLiteral("Confirm"); break;
    case MessageKind::Information: break;
    }
    // Over the window the message belongs to, else over the active window when that stays on
    // top; and on top itself while a window of the program stays on top, so that no message
    // opens behind such a window (which then looks frozen).
    QWidget* owner = MessageOwner ? MessageOwner->window() : nullptr;
    if (!owner && StaysOnTop(QApplication::activeWindow())) owner = QApplication::activeWindow();
    auto* box = new QMessageBox(icon, caption, AnsiToQString(text), QMessageBox::NoButton, owner);
    if (StaysOnTop(owner) || OnTopWindowShown()) box->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QMessageBox::StandardButtons qtButtons;
    for (const auto& b : kButtons)
        if (buttons & b.own) qtButtons |= b.qt;
    if (!qtButtons) qtButtons = QMessageBox::Ok;
    box->setStandardButtons(qtButtons);
    // The owner may close (and free the box) while the box is open.
    const QPointer<QMessageBox> alive(box);
    const int pressed = ExecModalDialog(box);
    delete alive.data();
    for (const auto& b : kButtons)
        if ((buttons & b.own) && pressed == b.qt) return b.own;
    // Closing the dialog answers like its cancelling button.
    if (buttons & mbCancel) return mbCancel;
    if (buttons & mbAbort) return mbAbort;
    if (buttons & mbNo) return mbNo;
    return firstButton(buttons);
}

// --- File dialogs -----------------------------------------------------------------------

std::vector<std::string> ShowQtFileDialog(const FileDialogRequest& request)
{
    const QString title = AnsiToQString(request.title);
    QString dir = AnsiToQString(request.initialDirectory);
    if (!request.initialFileName.empty()) {
        if (!dir.isEmpty() && !dir.endsWith('/')) dir += '/';
        dir += AnsiToQString(request.initialFileName);
    }
    const QString filter = AnsiToQString(FileFilterToQt(request.filter));
    // Over the window the user works in (above a window that stays on top).
    QFileDialog dialog(QApplication::activeWindow(), title, dir, filter);
    switch (request.kind) {
    case FileDialogKind::Open: dialog.setFileMode(QFileDialog::ExistingFile); break;
    case FileDialogKind::OpenMany: dialog.setFileMode(QFileDialog::ExistingFiles); break;
    case FileDialogKind::Save:
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        break;
    }
    const QStringList types = dialog.nameFilters();
    if (request.filterIndex >= 1 && request.filterIndex <= types.size())
        dialog.selectNameFilter(types[request.filterIndex - 1]);
    std::vector<std::string> out;
    if (ExecModalDialog(&dialog) != QDialog::Accepted) return out;
    if (request.chosenFilter && types.contains(dialog.selectedNameFilter()))
        *request.chosenFilter = int(types.indexOf(dialog.selectedNameFilter())) + 1;
    for (const QString& f : dialog.selectedFiles())
        if (!f.isEmpty()) out.push_back(QStringToAnsi(f));
    if (request.kind != FileDialogKind::OpenMany && out.size() > 1) out.resize(1);
    return out;
}

// --- Colour dialog ----------------------------------------------------------------------

ColorValue toValue(const QColor& c) { return ColorValue(c.red()) | ColorValue(c.green()) << 8 | ColorValue(c.blue()) << 16; }
ColourDialogResult ShowQtColourDialog(const ColourDialogRequest& request)
{
    const ColorValue rgb = ColorToRGB(request.initial);
    QColorDialog dialog(QColor(int(rgb & 0xFF), int(rgb >> 8 & 0xFF), int(rgb >> 16 & 0xFF)));
    ColourDialogResult result;
    result.ok = ExecModalDialog(&dialog) == QDialog::Accepted;
    result.colour = toValue(dialog.selectedColor());
    for (int i = 0; i < CustomColourCount && i < QColorDialog::customCount(); ++i)
        result.customColours[std::size_t(i)] = toValue(QColorDialog::customColor(i));
    return result;
}

// --- Font dialog ------------------------------------------------------------------------

// The sixteen colours of the classic font dialog, as (name, red + 256 green + 65536 blue).
const std::array<std::pair<const char*, ColorValue>, 16> StandardColours = {{
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
}};

QColor ToQColor(ColorValue c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

bool ShowQtFontDialog(FontDialogFont& font)
{
    QFont initial(AnsiToQString(font.Name));
    if (font.Size > 0) initial.setPointSize(font.Size);
    initial.setBold(font.Bold);
    initial.setItalic(font.Italic);
    initial.setUnderline(font.Underline);
    initial.setStrikeOut(font.StrikeOut);

    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Font"));
    auto* column = new QVBoxLayout(&dialog);
    auto* fonts = new QFontDialog(initial, &dialog);
    fonts->setWindowFlags(Qt::Widget);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    column->addWidget(fonts);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Color:"), &dialog));
    auto* colours = new QComboBox(&dialog);
    const ColorValue current = ColorToRGB(font.Color);
    int chosen = -1;
    for (const auto& [name, value] : StandardColours) {
        if (value == current) chosen = colours->count();
        colours->addItem(QString::fromLatin1(name), QVariant::fromValue(value));
        colours->setItemData(colours->count() - 1, ToQColor(value), Qt::DecorationRole);
    }
    if (chosen < 0) {
        chosen = colours->count();
        colours->addItem(QStringLiteral("Custom"), QVariant::fromValue(current));
        colours->setItemData(chosen, ToQColor(current), Qt::DecorationRole);
    }
    colours->setCurrentIndex(chosen);
    row->addWidget(colours);
    row->addStretch();
    column->addLayout(row);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    column->addWidget(buttons);

    if (ExecModalDialog(&dialog) != QDialog::Accepted) return false;
    const QFont f = fonts->currentFont();
    font.Name = QStringToAnsi(f.family());
    font.Size = f.pointSize() > 0 ? f.pointSize() : font.Size;
    font.Bold = f.bold();
    font.Italic = f.italic();
    font.Underline = f.underline();
    font.StrikeOut = f.strikeOut();
    font.Color = colours->currentData().value<ColorValue>();
    return true;
}

} // namespace

MessageButton ShowMessageOver(QWidget* window, MessageKind kind, const std::string& text, MessageButtons buttons)
{
    const QPointer<QWidget> before = MessageOwner;
    MessageOwner = window;
    const MessageButton answer = ShowMessageDialog(kind, text, buttons);
    MessageOwner = before;
    return answer;
}

QWidget* MessageDialogOwner() { return MessageOwner.data(); }

void InstallWindowMessageDialog() { SetMessageDialogWindow(ShowMessageBox); }

void InstallWindowDialogs()
{
    InstallWindowMessageDialog();
    SetFileDialogWindow(ShowQtFileDialog);
    SetColourDialogWindow(ShowQtColourDialog);
    SetFontDialogWindow(ShowQtFontDialog);
    SetTextQueryWindow(InputQueryString);
    InstallSystemPrinter();
}
