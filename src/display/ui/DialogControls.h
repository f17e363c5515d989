#pragma once
// Pieces that the settings dialogs share: a button whose text colour is the colour it stands
// for, the way numbers are shown in and read from edit fields, and the binding of a number
// edit to the rule that takes its value.

#include "base/DisplayHelpers.h"
#include "state/HeaderTitles.h"

#include <QPushButton>

#include <functional>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class TRadioGroup;

// Controls made with their object name (the name tests and other code find them by).
QCheckBox* NewCheckBox(QWidget* parent, const char* name, const char* caption, bool checked = false);
QLineEdit* NewLineEdit(QWidget* parent, const char* name, const char* text = "");
QSpinBox* NewSpinEdit(QWidget* parent, const char* name, int min, int max, int value);
QGroupBox* NewGroupBox(QWidget* parent, const char* name, const char* caption);
TRadioGroup* NewRadioGroup(QWidget* parent, const char* name, const char* caption, const QStringList& items,
                           int columns = 1);
QLabel* NewLabel(QWidget* parent, const char* name, const char* caption);
QPushButton* NewButton(QWidget* parent, const char* name, const char* caption);

// A button (or panel) that shows a colour as the colour of its caption.
class TColourButton : public QPushButton {
    Q_OBJECT
public:
    TColourButton(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    ColorValue Color() const { return FColor; }
    void SetColor(ColorValue color);

signals:
    void ColorChanged(ColorValue color);

private:
    ColorValue FColor = 0;
};

// A number as an edit shows it: general format with 7 significant digits and the program's
// decimal separator; more digits (up to 9) only where 7 would not read back as the same value.
std::string EditNumberText(float value);
std::string EditNumberText(double value);

// A number in general format with `digits` significant digits and the program's separator.
std::string GeneralNumberText(double value, int digits);

// A number edit's text as a single-precision value (the program's decimal separator): any
// other text, an empty one included, or a number beyond the single range throws
// ConversionError "'text' is not a valid floating point value".
float EditSingle(const std::string& text);

// The edit's text as the program's 8-bit text, and back.
std::string EditText(const QLineEdit* edit);
void SetEditText(QLineEdit* edit, const std::string& text);

// Ties a number edit to its rule. While the user types, the rule runs on every change; a text
// that is not (yet) a number leaves the value as it was, silently. When the user leaves the
// field (or presses Enter) with such a text, the conversion error is shown and the field
// shows the value again (`shown` gives its text). Only this one value is ever affected.
void BindNumberEdit(QLineEdit* edit, std::function<void(const std::string&)> rule,
                    std::function<std::string()> shown);
