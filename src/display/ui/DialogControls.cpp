/*
 * Builds named controls for dialogs and carries numbers between values and edit fields. Values
 * become text through generalText, which the EditNumberText overloads call with rising precision
 * until the text reads back as the same value; EditSingle goes the other way and throws
 * ConversionError. BindNumberEdit relies on that exception: its rule throws for a text it cannot
 * convert, and the two handlers either stay silent or report it and restore the field.
 */
#include "display/ui/DialogControls.h"

#include "base/TextNumbers.h"
#include "display/ColourMapping.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"

#include "display/ui/FormControls.h"
#include "state/HeaderTitles.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption, bool checked)
{
    auto* box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

QLineEdit* NewLineEdit(QWidget* parent, const char* name, const char* text)
{
    auto* edit = new QLineEdit(QString::fromLatin1(text), parent);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

QSpinBox* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int value)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QString::fromLatin1(name));
    // The range goes first: a new spin box spans 0 to 99, so a value of 150 set before it would be
    // cut to 99.
    spin->setRange(min, max);
    spin->setValue(value);
    return spin;
}

QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* caption)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), parent);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

TRadioGroup* NewRadioGroup(QWidget* parent, const char* name, const char* caption, const QStringList& items,
                           int columns)
{
    auto* group = new TRadioGroup(QString::fromLatin1(caption), items, parent, columns);
    group->setObjectName(QString::fromLatin1(name));
    return group;
}

QLabel* NewLabel(QWidget* parent, const char* name, const char* caption)
{
    auto* label = new QLabel(QString::fromLatin1(caption), parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

TColourButton::TColourButton(const QString& objectName, const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setObjectName(objectName);
    SetColor(0);
}

void TColourButton::SetColor(ColorValue color)
{
    FColor = color;
    QPalette p = palette();
    p.setColor(QPalette::ButtonText, ColorValueToQColor(color));
    p.setColor(QPalette::WindowText, ColorValueToQColor(color));
    setPalette(p);
    // Sent on every call, also when the colour is the same as before.
    emit ColorChanged(color);
}

namespace {
// "%.<digits>G" without "+" and leading zeros in the exponent, with the program's separator.
std::string generalText(double value, int digits)
{
    char text[40];
    std::snprintf(text, sizeof text, "%.*G", digits, value);
    std::string s = text;
    const std::size_t e = s.find('E');
    // atoi drops the plus sign and leading zeros: "1E+20" becomes "1E20" and "1E-05" becomes
    // "1E-5".
    if (e != std::string::npos) s = s.substr(0, e) + "E" + std::to_string(std::atoi(s.c_str() + e + 1));
    for (char& c : s)
        if (c == '.') c = DecimalSeparator;
    return s;
}
} // namespace

std::string GeneralNumberText(double value, int digits) { return generalText(value, digits); }

std::string EditNumberText(double value)
{
    // 17 digits tell any two doubles apart, so the last try needs no check. 1.0/3 fails with 15
    // digits and returns with 16.
    for (int digits = 7; digits < 17; ++digits) {
        const std::string s = generalText(value, digits);
        double back = 0;
        if (TryTextToFloat(s, DecimalSeparator, back) && back == value) return s;
    }
    return generalText(value, 17);
}

std::string EditNumberText(float value)
{
    // Nine digits tell any two floats apart. For 16777216 seven digits give 1.677722E7, which is
    // 16777220, so the text gets eight.
    for (int digits = 7; digits < 9; ++digits) {
        const std::string s = generalText(value, digits);
        double back = 0;
        if (TryTextToFloat(s, DecimalSeparator, back) && float(back) == value) return s;
    }
    return generalText(value, 9);
}

float EditSingle(const std::string& text)
{
    double v = 0;
    // The range is checked before narrowing: 1E39 fits a double but lies beyond the largest float,
    // about 3.4E38.
    if (!TryTextToFloat(text, DecimalSeparator, v) || std::fabs(v) > std::numeric_limits<float>::max())
        throw ConversionError("'" + text + "' is not a valid floating point value");
    return float(v);
}

std::string EditText(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }
void SetEditText(QLineEdit* edit, const std::string& text) { edit->setText(AnsiToQString(text)); }

// Both functions are copied into connections that last as long as the edit, so whatever they refer
// to must last as long. The rule must convert before it stores, or a rejected text would still
// change the value.
void BindNumberEdit(QLineEdit* edit, std::function<void(const std::string&)> rule, std::function<std::string()> shown)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, rule] {
        try {
            rule(EditText(edit));
        } catch (const ConversionError&) {
            // Not a number yet: the value stays until the user leaves the field.
        }
    });
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, rule, shown] {
        try {
            rule(EditText(edit));
        } catch (const ConversionError& e) {
            ShowErrorOK(e.what());
            // Blocked so that putting the old text back does not run the rule through textChanged.
            const QSignalBlocker quiet(edit);
            SetEditText(edit, shown());
        }
    });
}
