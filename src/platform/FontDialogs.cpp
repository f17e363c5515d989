#include "platform/FontDialogs.h"

#include "platform/AnsiText.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

FontDialogResponder& responder()
{
    static FontDialogResponder r;
    return r;
}

// The sixteen colours of the classic font dialog, as (name, red + 256 green + 65536 blue).
const std::array<std::pair<const char*, ColorValue>, 16> StandardColours = {{
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},  {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},  {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
}};

QColor ToQColor(ColorValue c) { return QColor(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

} // namespace

void SetFontDialogResponder(FontDialogResponder r) { responder() = std::move(r); }

bool ShowFontDialog(FontDialogFont& font)
{
    if (responder()) return responder()(font);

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

    if (dialog.exec() != QDialog::Accepted) return false;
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
