#pragma once
// The line map's background image, placed by the map coordinates of its edges, and the print of
// the map to scale on the current printer (state/PrintSettings.h, platform/PrinterDevice.h).

#include <QImage>
#include <QRect>

#include <string>

class QPainter;

// The background: the image file (loaded when drawn, kept while the file is unchanged), the map
// coordinates of its left, bottom, right and top edges (the box's xmin, ymin, xmax, ymax), and
// "FlipYAxis" (checked: the rows are drawn in the reverse of their stored order).
struct LineMapBackgroundType {
    bool Shown = false;     // LoadBackgroundBitmap down
    std::string FileName;
    float XMin = 0.0f, YMin = 0.0f, XMax = 0.0f, YMax = 0.0f;
    bool FlipYAxis = true;
};
inline LineMapBackgroundType LineMapBackground;

// Resets the background and its cached image (tests).
void resetLineMapBackground();
// The background image of the file (cached by name, size and time of the file); null when it
// cannot be read.
QImage LineMapBackgroundImage();
// Makes the picture pasted into the map, written as `name`, the background: drawn as pasted
// while the background is that name, also when another window pastes over the file meanwhile.
void TakePastedLineMapBackground(const std::string& name, const QImage& image);
// Makes the file `name` the background, drawn as the file holds it (a picture pasted earlier is
// forgotten).
void ChooseLineMapBackgroundFile(const std::string& name);
// Whether all four bounds of the extent are real (not the sentinels of an empty map).
bool LineMapExtentIsReal();
// ShowBackgroundBitmap: on the screen map (printing false) the image stretched onto its edges'
// pixels; for the printer the image spread over the map extent in its own pixels and that
// picture stretched into actRect. Nothing without a file or positive scales.
void ShowBackgroundBitmap(QPainter& canvas, bool printing, const QRect& actRect = QRect());

// The layout of one print run, in centimetres and printer pixels.
struct LineMapPrintLayout {
    float LeftRoom = 0, BottomRoom = 0, CommentRoom = 0, TotalWidth = 0, TotalHeight = 0;
    float PlotWidth = 0, PlotHeight = 0; // cm
    float LeftBorder = 0, UpperBorder = 0;
    int X0 = 0, Y0 = 0, TotalWidthPx = 0, TotalHeightPx = 0;
    QRect Plot;                          // Left, Top, Right, Bottom in printer pixels
};

// The plot size from the scales ("X-scale output", "Y-scale output") and LayoutLineMapPrint
// with the text and number heights in printer pixels: false, after "print size in y-direction
// too big - abort" (tested first) or "... x-direction ...", when it does not fit.
bool LayoutLineMapPrint(LineMapPrintLayout& layout, int textHeight, int numberHeight);

// Prints the map (after the print dialog was confirmed): orientation, capabilities ("error in
// printer device"), layout, margins for the run (restored afterwards), background, map, general
// comment, frame and header boxes. False when nothing was printed.
bool PrintLineMap(const std::string& direction1, const std::string& direction2);
