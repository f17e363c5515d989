#pragma once
// The 3D window's view drawing and redraw: Plot3DView draws one view window (a cut of a
// volume, or one of several 2D files), Redraw3DViews every view of the current arrangement
// (with the windows grid), ResetViewZoom the full range again. The engine half is
// views3d/View3DDrawing.h, the plot itself views3d/SlicePlot.h.

class QObject;
class T3DSmallIntArray;
class TImage;
class TQdx3DAnalysis;
struct SlicePlotWindow;

// Cut: the cut along the current direction (replaced in scroll and cube mode); ResetRanges:
// for several 2D files the window's range from the file's header; Target and Work: Image1..3
// and their work images; Volume: Volume3D or Volume3DSecond; WindowIndex 1..3.
void Plot3DView(TQdx3DAnalysis& Window, int Cut, bool ResetRanges, TImage* Target, TImage* Work,
                T3DSmallIntArray& Volume, int WindowIndex);

// Options1 (from the plot options), RedrawMenuItem, WindowsRedrawMenuItem or any other Sender.
void Redraw3DViews(TQdx3DAnalysis& Window, QObject* Sender);
void ResetViewZoom(TQdx3DAnalysis& Window, QObject* Sender);

// The slice plot's view of window WindowIndex (1..3) of the 3D window: its images, scroll box,
// drawing surface and the controls the plot reads.
SlicePlotWindow SliceWindowOf(TQdx3DAnalysis& Window, TImage* Target, TImage* Work, int WindowIndex);
