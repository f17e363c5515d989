#include "platform/SystemColours.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

ColorValue ColorToRGB(ColorValue color)
{
    if ((color & 0x80000000u) == 0) return color & 0xFFFFFFu;
    // System colours by their index, taken from the application's palette.
    QPalette::ColorRole role = QPalette::Window;
    switch (color & 0xFFu) {
    case 5: role = QPalette::Base; break;            // window background
    case 6: role = QPalette::Mid; break;             // window frame
    case 8: role = QPalette::Text; break;            // window text
    case 9: role = QPalette::WindowText; break;      // caption text
    case 13: role = QPalette::Highlight; break;
    case 14: role = QPalette::HighlightedText; break;
    case 16: role = QPalette::Dark; break;           // button shadow
    case 18: role = QPalette::ButtonText; break;
    case 20: role = QPalette::Light; break;          // button highlight
    case 23: role = QPalette::ToolTipText; break;
    case 24: role = QPalette::ToolTipBase; break;
    default: role = QPalette::Button; break;         // button face and the rest
    }
    const QColor c = QGuiApplication::palette().color(role);
    return static_cast<ColorValue>(c.red()) | (static_cast<ColorValue>(c.green()) << 8) |
           (static_cast<ColorValue>(c.blue()) << 16);
}
