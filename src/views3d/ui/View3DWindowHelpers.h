#pragma once
// Procedures of the 3D window around its views, on the window's controls: the read-out lines
// and the cube icon of the current cut, the palette list and amplitude scale, the choice of
// the window grid, the view image export, the image effects of a view and the palette of the
// window's drawing surface. The engine halves are in views3d/CutLabels.h and
// views3d/View3DHelpers.h.

#include "views3d/View3DState.h"

#include <memory>
#include <string>

class QObject;
class TImage;
class TPalette;
class TQdx3DAnalysis;

// ShowCutReadout: ScrollMemo cleared, then the read-out lines of cut Cut (Text its
// formatted coordinate from FormatCutLabel).
void ShowCutReadout(TQdx3DAnalysis& Window, std::string& Text, int Cut);

// DrawCutIcon into Image (CubeImage or CubeImageXYZ), dotted while SpeedButton25 is down;
// the image is repainted.
void DrawCutIcon(TQdx3DAnalysis& Window, int Cut, bool Redraw, TImage* Image);

// Update3DPaletteLabels: unless Sender is the plot options' AutoScale box, PredefinedPalettes
// is refilled with the palette names and shows the active palette (1..50); AmplScaleEdit
// shows the amplitude scale.
void Update3DPaletteLabels(TQdx3DAnalysis& Window, QObject* Sender);

// ChooseWindowGrid: WindowCombinations refilled with the arrangements of count windows and
// showing the squarest, columns and rows set to it; nothing happens for a count of 0 or less.
void ChooseWindowGrid(TQdx3DAnalysis& Window, int& count, int& columns, int& rows);

// ExportViewImage: the picture of Image1, with the colour bar when ShowColorBars is checked,
// as a PNG file in the project's "ASCII" folder; ImageEnView1 holds the picture while it is
// written and is then shrunk to 2 x 2 pixels. False when nothing was written (the message given).
bool ExportViewImage(TQdx3DAnalysis& Window);
// The export of the shown cut by ExportItems, with the first line of ScrollMemo as the cut's
// read-out: "ASCII" and "KML" the cut as a Surfer grid or KML document of the project's ASCII
// folder (ExportSliceAscii), "Zozozor" as a data file of the project's raw data
// (ExportSliceAsDataFile), "GeoTiff" the view image (ExportViewImage). ExportManual runs it, and
// the view drawing after every cut while ExportAuto is checked (Automatic). A data file written
// is named with its trace count in ExportInfo, and by a notice (a warning at 0 traces) unless
// Automatic, which would stop every step through the cuts; ExportInfo names the grid, KML
// document or image the other items wrote, and is empty after an export that wrote nothing.
void ExportShownCut(TQdx3DAnalysis& Window, bool Automatic = false);

// The text "<data file> was replaced by another run since this window loaded it - load it again
// to see it" for the first volume the window shows (the primary; the secondary while shown or
// overlaid) whose file another run has replaced since the window loaded it; empty when none.
std::string ReplacedVolumeText(TQdx3DAnalysis& Window);
// Says ReplacedVolumeText, when there is one, as a warning; false then.
bool VolumesStillLoadedPairs(TQdx3DAnalysis& Window);

// Apply3DViewEffects over the plot rectangle of Image while Effects is down.
void Apply3DViewEffects(TQdx3DAnalysis& Window, const View3DRect& PlotRect, TImage* Image);

// Set3DViewPalette on the window's dpb surface.
void Set3DViewPalette(TQdx3DAnalysis& Window, std::unique_ptr<TPalette>& Palette, int unused);
