#pragma once
// The drawing of the modelling window's model image: layers and points of the current model,
// parameter values, additional models dotted, 1D velocity models, the adaptation bar from
// MODEL/ADAPTATION.REP, tomography rays, margins and axes. All positions come from the
// window's view (ModellingState.h) and the plot offsets; the window decides what is shown.

#include "modelling/Model2D.h"

#include <string>
#include <utility>
#include <vector>

class QPainter;

// What the window's menus and buttons ask to be drawn.
struct ModelDrawOptions {
    bool ShowPoints = true;        // "model&points": cross marks at the layer points
    bool ShowLayers = true;        // "model&layers": lines through the points
    bool ShowParameters = false;   // "modelparameters": the shown parameter at the points
    bool ShowAdditionalModels = false;
    std::vector<std::string> AdditionalModelFiles;
    bool Show1DModels = false;
    std::vector<std::string> OneDModelFiles;
    bool AdaptationBar = false;    // "adapt reflector" down and enabled
    bool TomographyRays = false;
    bool ColouredTomographyRays = false; // rays coloured by their velocity
    bool ShowOnlyShotRec = false;  // only the end points of the tomography rays
    int SecondCoordinate = 1;      // 0: the rays' y values stand for z
};

// Draws the model image on a canvas of imageWidth x imageHeight pixels.
void DrawModel(QPainter& canvas, int imageWidth, int imageHeight, const ModelDrawOptions& options);

// The axis titles of the model image: distance, depth and altitude.
struct ModelAxisTitles {
    std::string Distance, Depth, Altitude;
};
ModelAxisTitles ModelAxisTitleTexts();

// Whether point k (1-based) of the layer carries the label of parameter `parameter` (0..2): a
// run of equal neighbouring values is labelled once, at its middle.
bool ModelValueLabelDrawn(const ModelLayerRecord& layer, int k, int parameter);
// The text of a value label: fixed notation with 0 decimals from 1000, 1 from 100, 2 from
// 10, 3 from 1, else 5.
std::string ModelValueText(float value);
// The left edge of a label of the given width centred on column c, kept within the plot area.
int ModelValueLabelX(int c, int textWidth);

// The data lines of an adaptation report: x position of a model column and a count.
struct AdaptationReport {
    std::vector<std::pair<float, int>> Lines;
    bool Truncated = false; // more than MaxAdaptationLines data lines: the rest is left out
};
inline constexpr int MaxAdaptationLines = 50000;
// Reads the report (project directory, MODEL/ADAPTATION.REP): line 1 and every line up to
// the first beginning with "p" are skipped; then one x and one count per line. Lines that are
// not two numbers are skipped. False when the file cannot be opened.
bool ReadAdaptationReport(const std::string& fileName, AdaptationReport& report);
std::string AdaptationReportPath();
// The grey level of a count for the largest count m: round(255 - count * 255 / m), in 0..255.
int AdaptationGrey(int count, int m);

// Draws the tomography ray file TomographyRayFileName: coloured by velocity or black, every
// n-th ray (n <= 0 counts as 1), lines or, with onlyEnds, cross marks at both ends.
void DrawTomographyRays(QPainter& canvas, bool coloured, bool onlyEnds, int everyNth, int secondCoordinate);
// The data colour index 0..127 of a tomography ray of velocity v for the colour range
// minimum..maximum (a reversed range counts as 0..0 and gives index 0).
int TomographyRayColourIndex(float v, float minimum, float maximum);

// A cross mark of half size s at (c, r): extension e = 1 for 1-pixel pens, 0 for 2-pixel pens.
void DrawModelCross(QPainter& canvas, int c, int r, int s, int e);
// The half size of cross marks (text height of "x" in SymbolFont div 6), the pen width (2 for
// an exactly bold symbol font, else 1) and the extension.
struct CrossMarkSize {
    int HalfSize = 1;
    int PenWidth = 1;
    int Extension = 1;
};
CrossMarkSize SymbolCrossSize(QPainter& canvas);
