#pragma once
// The capabilities of the current printer (resolution, sheet, printable area, margins) read
// into the program-wide printer variables of state/PrintSettings.h, for the orientation the
// caller has set. Every print routine converts centimetres to printer pixels through them.

// Error is true when the printer cannot be used (no resolution or no printable area).
void ReadPrinterCaps(bool& Error);

// A text's height in printer pixels in a plot font at the printer's resolution (as the
// printer canvas measures it, with or without a job).
struct PlotFont;
int PrinterTextHeight(const PlotFont& font);
// The width of a text in printer pixels in a font, measured in the same way.
class QFont;
class QString;
int PrinterTextWidth(const QFont& font, const QString& text);
