/*
 * Draws the 3D window's views and redraws whole arrangements of them. Redraw3DViews picks the
 * arrangement (cube, scroll, three xyz windows or windows grid) and, outside the cube, hands each
 * window to Plot3DView, which settles the cut, processes it, plots it and records or exports the
 * result. The direction flags, FlipYAxis, the window ranges and the window rectangles are shared
 * state that the plotting steps read, so they must be set before each draw. The xyz arrangement
 * re-enters Plot3DView for its extra windows, and FlipYAxis is put back after each view.
 */
#include "views3d/ui/View3DViews.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "display/ColourMapping.h"
#include "display/DisplayGains.h"
#include "display/PlotTitles.h"
#include "display/ui/FormControls.h"
#include "display/ui/PlotOptionsForm.h"
#include "output/ui/CreateMPEGFile.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/IntChoiceForm.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/CutLabels.h"
#include "views3d/HeaderValues.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DDrawing.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DCapture.h"
#include "views3d/ui/View3DCube.h"
#include "views3d/ui/View3DWindowHelpers.h"
#include "views3d/ui/View3DWindowSetup.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>

#include <algorithm>

namespace {

// A button held down while a procedure runs, released on every way out.
class HeldDown {
public:
    explicit HeldDown(TSpeedButton* b) : button_(b) { button_->SetDown(true); }
    ~HeldDown() { button_->SetDown(false); }
    // Not copyable: a copy going out of scope would release the button while the procedure still
    // runs.
    HeldDown(const HeldDown&) = delete;
    HeldDown& operator=(const HeldDown&) = delete;

private:
    TSpeedButton* button_;
};

QScrollArea* ScrollBoxOf(TQdx3DAnalysis& w, int index)
{
    // Any index other than 2 or 3 falls back to the first scroll box.
    return index == 2 ? w.ScrollBox2 : index == 3 ? w.ScrollBox3 : w.ScrollBox1;
}

bool TimeSliceInAdditionShown(TQdx3DAnalysis& w)
{
    return View3DTimeSliceInAddition && w.ShowTimeSliceInAddition->isChecked();
}

// The cut label in TextFont at the place of the window names.
void WriteWindowName(TQdx3DAnalysis& w, TImage* Target, const QRect& rect, const std::string& text)
{
    QPainter p(&Target->Picture());
    p.setFont(TextFont.ToQFont());
    p.setPen(ColorValueToQColor(TextFont.Color));
    // The rectangle is the plot area, so taking off the left margin leads back to the window's
    // edge: left 60 with a margin of 50 starts the text at x = 12.
    const int x = rect.left() + 2 - PlotOffsetLeft;
    // With a flipped y axis the name goes into the bottom margin, one text height above its lower
    // end; otherwise it sits 2 pixels below the upper end of the top margin.
    const int y = FlipYAxis ? rect.bottom() + PlotOffsetBottom - p.fontMetrics().height()
                            : rect.top() - PlotOffsetTop + 2;
    // drawText expects the baseline, so the ascent is added to make y the top of the letters.
    p.drawText(x, y + p.fontMetrics().ascent(), AnsiToQString(text));
    (void)w;
}

// The cut label at (2, 2) of a cube view.
void WriteCubeName(TQdx3DAnalysis&, TImage* Target)
{
    QPainter p(&Target->Picture());
    p.setFont(TextFont.ToQFont());
    p.drawText(2, 2 + p.fontMetrics().ascent(), AnsiToQString(View3DCutLabel));
    // The cube views here do not pass through PlotView, which repaints the slice plots, so the
    // repaint is asked for here.
    Target->update();
}

// The plot of one view window and what follows it on the window.
QRect PlotView(TQdx3DAnalysis& w, SlicePlotArguments& a, TImage* Target)
{
    QRect rect;
    // The arguments point at this function's own rectangle only until it returns; the caller has
    // to use the returned copy.
    a.PlotRect = &rect;
    PlotSliceBitmap(a);
    Target->resize(Target->Picture().size());
    Target->update();
    w.ColorBarsImage->update();
    // The effects work on the finished picture, so they follow the plot. QRect's right and bottom
    // are the last pixels inside: a plot at 10 with width 100 is passed as 10 to 109.
    Apply3DViewEffects(w, View3DRect{rect.left(), rect.top(), rect.right(), rect.bottom()}, Target);
    return rect;
}

// The slice plot of window WindowIndex over the range of window slot `slot` (a 2D file with
// fileFlag, else the cut); the slot's scales follow the plot.
QRect PlotWindowRange(TQdx3DAnalysis& w, TImage* Target, TImage* Work, int WindowIndex, const std::string& fileName,
                      std::size_t slot, bool fileFlag)
{
    // WindowIndex chooses the scroll box, while slot chooses the entry of the range and scale
    // arrays. The two differ in the grid of 2D files, where window 1 draws the files of many
    // slots.
    SlicePlotWindow window = SliceWindowOf(w, Target, Work, WindowIndex);
    float xs = 0, ys = 0;
    QRect rect;
    SlicePlotArguments a = CutPlotArguments(window, fileName, xs, ys, rect);
    a.ReadDisplaySettings = fileFlag;
    a.FileFlag = fileFlag;
    // The range comes from the slot, so whoever calls this must have filled the slot's start and
    // end first.
    a.XMin = View3DWindowXStart[slot], a.XMax = View3DWindowXEnd[slot];
    a.YMin = View3DWindowYStart[slot], a.YMax = View3DWindowYEnd[slot];
    a.WindowNumber = WindowIndex;
    rect = PlotView(w, a, Target);
    View3DWindowXScale[slot] = xs;
    View3DWindowYScale[slot] = ys;
    return rect;
}

// A movie picture after a view was drawn.
void RecordMovieFrame(TQdx3DAnalysis& w, bool xyzCondition, int WindowIndex)
{
    // CreateMPEGFile is null until its form exists, and the windows arrangement is not recorded.
    if (!w.createMPEGfile1->isChecked() || !CreateMPEGFile || View3DWindowsMode) return;
    // The xyz arrangement draws windows 3 and 2 before window 1, so waiting for window 1 gives one
    // frame per redraw, with all three windows up to date.
    if (xyzCondition && w.SpeedButton25->Down() && WindowIndex != 1) return;
    if (CreateMPEGFile->MPEGPlay->Down()) Capture3DViewFrame(w, w.createMPEGfile1);
}

// Several 2D files: the file of the window plotted with its header.
void PlotSeveralFilesView(TQdx3DAnalysis& w, int Cut, bool ResetRanges, TImage* Target, TImage* Work, int WindowIndex)
{
    // Cleared first, so that a track bar value or Cut outside 1 to View3DMaxWindows leaves the
    // name empty and ends the call below without drawing.
    View3DPlotFileName.clear();
    // Scroll mode shows one file at a time and keeps its range in slot 1; in the grid file number
    // 4 uses slot 4.
    int slot = 1;
    if (View3DScrollMode) {
        w.Image1Info->setVisible(true);
        const int p = w.TrackBar2->value();
        if (p >= 1 && p <= View3DMaxWindows) View3DPlotFileName = View3DFileNames[static_cast<std::size_t>(p)];
    } else {
        w.Image1Info->setVisible(false);
        if (Cut >= 1 && Cut <= View3DMaxWindows) {
            View3DPlotFileName = View3DFileNames[static_cast<std::size_t>(Cut)];
            slot = Cut;
        }
    }
    if (View3DPlotFileName.empty()) return;
    // The header read and the traces drawn are one commit's pair, whatever another run puts in
    // place while the file is drawn.
    const PairReadScope pair(View3DPlotFileName);
    if (!PairReadTaken(pair)) return;
    ParameterFilePath = DataFilePairRule(View3DPlotFileName);
    SecondParameterFilePath = ParameterFilePath;
    // The header has to be read before the rest: the trace and sample counts, increments and start
    // values used below come from it.
    ReadParameterFile(1, HeaderPlotOptionsAlways ? 0 : 2, 3);
    pair.betweenHeaderAndData();
    if ((ProfileNormalizeChecked && ProfileNormalizeEnabled) || AutoScaleChecked) {
        // The mean amplitude is kept for windows 1 to 3; the clamp keeps any other index inside
        // the array, so 0 uses entry 1.
        AmplitudeStatistics(View3DPlotFileName, SlotMeanAmplitude[static_cast<std::size_t>(std::clamp(WindowIndex, 1, 3))],
                            true);
        // The window itself as sender makes the palette list be refilled too, not just the
        // amplitude text.
        if (AutoScaleChecked) Update3DPaletteLabels(w, &w);
    }
    if (View3DScrollMode)
        w.Image1Info->setText(AnsiToQString(View3DPlotFileName + " / traces: " + std::to_string(NumberOfTraces) +
                                            " / samples: " + std::to_string(SamplesPerTrace)));
    View3DXIncrement = TraceIncrement;
    View3DYIncrement = TimeIncrement;
    View3DColumns = NumberOfTraces;
    View3DRows = SamplesPerTrace;
    const std::size_t s = static_cast<std::size_t>(slot);
    // Without a reset the slot keeps the range it had, which is how a redraw from
    // WindowsRedrawMenuItem preserves it.
    if (ResetRanges) {
        View3DWindowXStart[s] = ProfileStartPosition;
        View3DWindowYStart[s] = StartTime;
        // The origin is taken before the half-step shift below, so it stays at the first trace and
        // sample, not at the edge of their cell.
        View3DXOrigin = View3DWindowXStart[s];
        View3DYOrigin = View3DWindowYStart[s];
        // Each trace and sample is the middle of a cell, so the range begins half an increment
        // early. Start 100, increment 2 and 50 traces give 99 to 199, with the last trace, at 198,
        // in the middle of 197 to 199.
        View3DWindowXStart[s] -= View3DXIncrement / 2;
        View3DWindowYStart[s] -= View3DYIncrement / 2;
        View3DWindowXEnd[s] = View3DWindowXStart[s] + View3DColumns * View3DXIncrement;
        View3DWindowYEnd[s] = View3DWindowYStart[s] + View3DRows * View3DYIncrement;
        // A manual range replaces the one from the header in whatever slot is drawn, with its
        // values read from entry 1.
        if (ManualPlotRange) {
            View3DWindowXStart[s] = SlotXMin[1], View3DWindowXEnd[s] = SlotXMax[1];
            View3DWindowYStart[s] = SlotYMin[1], View3DWindowYEnd[s] = SlotYMax[1];
        }
        const double width = View3DWindowXEnd[s] - View3DWindowXStart[s];
        const double height = View3DWindowYEnd[s] - View3DWindowYStart[s];
        // The zoom limits are fractions of the full range: 99 to 199 with 0.25 to 0.5 becomes 124
        // to 149. An empty or reversed range is left as it is.
        if (width > 0 && height > 0) {
            // The old starts are kept because the start is overwritten before the end is computed
            // from it.
            const double x0 = View3DWindowXStart[s], y0 = View3DWindowYStart[s];
            View3DWindowXStart[s] = width * View3DZoomXFrom + x0;
            View3DWindowXEnd[s] = width * View3DZoomXTo + x0;
            View3DWindowYStart[s] = height * View3DZoomYFrom + y0;
            View3DWindowYEnd[s] = height * View3DZoomYTo + y0;
        }
    }
    const QRect rect = PlotWindowRange(w, Target, Work, WindowIndex, View3DPlotFileName, s, true);
    if (w.ShowWindowNames->isChecked()) WriteWindowName(w, Target, rect, ExtractUpperFileName(View3DPlotFileName));
    RefreshViewOptionControls(w, &w);
    // Done after the name is drawn. Source mode replaces the pixels, alpha included, instead of
    // blending them.
    BlitImageToImage(Target->Picture(), Work->Picture(), QPainter::CompositionMode_Source);
    RecordMovieFrame(w, false, WindowIndex);
}

// The two extra windows of the xyz arrangement (an x-cut in Image3, a time slice in Image2);
// afterwards the direction is the y-cut that Image1 shows.
void PlotExtraXYZWindows(TQdx3DAnalysis& w, int Cut, bool ResetRanges, int WindowIndex, bool flipped)
{
    // The extra windows are drawn by calling Plot3DView again. That call does not come back here,
    // since its target is Image3 or Image2 and not Image1.
    View3DXYZActive = true;
    View3DXCuts = true, View3DYCuts = View3DSlices = false;
    FlipYAxis = false;
    // The rotation is meant for the x-cut alone and is switched off before the time slice is set
    // up.
    if (w.XYZCutsGrouping->ItemIndex() == 0) Rotate90 = true;
    ::Setup3DView(w, w.SpeedButton25, true, false, false, 3);
    // Pressed again after each setup, because Plot3DView and SliceWindowOf read this button to
    // know that the xyz arrangement is being drawn.
    w.SpeedButton25->SetDown(true);
    // At least one cut has to be summed, so an entry of 0 counts as 1.
    View3DSmoothing = std::max(w.XYZSmoothingEdit->value(), 1);
    // The first of three icons on the same image passes true, which lets the picture be renewed at
    // the widget's size; the two later ones pass false and keep what is there.
    DrawCutIcon(w, w.XTrackEdit->value(), true, w.CubeImageXYZ);
    Plot3DView(w, Cut, ResetRanges, w.Image3, w.Image3Work, Volume3D, 3);

    Rotate90 = false;
    View3DSlices = true, View3DXCuts = View3DYCuts = false;
    // The time slice alone follows the user's flipped axis; both vertical cuts are drawn
    // unflipped.
    FlipYAxis = flipped;
    ::Setup3DView(w, w.SpeedButton25, true, false, false, 2);
    w.SpeedButton25->SetDown(true);
    View3DSmoothing = std::max(w.XYZSmoothingEdit->value(), 1);
    DrawCutIcon(w, w.ZTrackEdit->value(), false, w.CubeImageXYZ);
    Plot3DView(w, Cut, ResetRanges, w.Image2, w.Image2Work, Volume3DOverlayActive ? Volume3DSecond : Volume3D, 2);

    w.update();
    // These flags are left as they are on return, because the caller goes on to draw the y-cut
    // into Image1 with them. It also puts FlipYAxis back at its end.
    View3DYCuts = true, View3DXCuts = View3DSlices = false;
    FlipYAxis = false;
    // The nested calls left their own window numbers here, 3 and then 2.
    View3DWindowIndex = WindowIndex;
    ::Setup3DView(w, w.SpeedButton25, true, false, false, 1);
    DrawCutIcon(w, w.YTrackEdit->value(), false, w.CubeImageXYZ);
    w.SpeedButton25->SetDown(true);
    // Plot3DView sets the button from this flag when it has finished, so it must be true here for
    // the button to stay down.
    View3DXYZActive = true;
    View3DSmoothing = std::max(w.XYZSmoothingEdit->value(), 1);
}

} // namespace

SlicePlotWindow SliceWindowOf(TQdx3DAnalysis& w, TImage* Target, TImage* Work, int WindowIndex)
{
    // The control values are a snapshot while the images are pointers into the window, so this is
    // built anew for each plot and must not outlive the images.
    SlicePlotWindow s;
    s.Target = &Target->Picture();
    s.Work = &Work->Picture();
    s.ColourBar = &w.ColorBarsImage->Picture();
    s.Surface = &w.dpb->DIBSurface();
    const QScrollArea* box = ScrollBoxOf(w, WindowIndex);
    s.ScrollBoxWidth = box->width();
    s.ScrollBoxHeight = box->height();
    s.RepaintTarget = [Target] { Target->update(); };
    s.HidePaintControl = [&w] { w.PaintBox1->setVisible(false); };
    s.XYZButtonDown = w.SpeedButton25->Down();
    s.PickButtonDown = w.SpeedPick->Down();
    s.EffectsDown = w.Effects->Down();
    s.DistortionFree = w.DistortionFree->isChecked();
    s.HistogramEqualization = w.HistogramEqualization->isChecked();
    s.ContrastStretching = w.ContrastStretching->isChecked();
    s.PickFilesChecked = w.Picksfor3Dfile1->isChecked();
    s.CoresChecked = w.Coredata1->isChecked();
    s.ShowColorBars = w.ShowColorBars->isChecked();
    s.UsePickCode = w.UsePickCode->isChecked();
    s.XTrack = w.XTrackEdit->value();
    s.YTrack = w.YTrackEdit->value();
    s.ZTrack = w.ZTrackEdit->value();
    // The form may not have been opened yet, in which case there is nothing to load.
    s.CubeViewLoadData = [] {
        if (Cube3DForm) Cube3DForm->LoadDataClick();
    };
    return s;
}

void Plot3DView(TQdx3DAnalysis& w, int Cut, bool ResetRanges, TImage* Target, TImage* Work, T3DSmallIntArray& Volume,
                int WindowIndex)
{
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    // Several 2D files form no volume, so there is no cube to show.
    if (View3DCubeMode && !Volume3DFromSingleFile) return;
    // The xyz windows change FlipYAxis on the way; every return below puts this value back.
    const bool flipped = FlipYAxis;
    if (w.SpeedButton25->Down()) {
        View3DWindowIndex = WindowIndex;
        // Only the view of Image1 brings the other two windows with it, which also ends the
        // recursion. It has to run first, since it leaves the y-cut direction that the rest of
        // this call draws.
        if (Target == w.Image1) PlotExtraXYZWindows(w, Cut, ResetRanges, WindowIndex, flipped);
    }
    if (!Volume3DFromSingleFile) {
        PlotSeveralFilesView(w, Cut, ResetRanges, Target, Work, WindowIndex);
        FlipYAxis = flipped;
        return;
    }
    w.Image1Info->setVisible(true);
    const bool addition = TimeSliceInAdditionShown(w);
    if (View3DCubeMode && !View3DScrollMode) {
        // A step of 0 would divide by zero below.
        const int s = std::max(View3DStep, 1);
        const int p = w.TrackBar2->value();
        QSpinBox* lo = View3DXCuts ? w.Cube3DXMin : View3DYCuts ? w.Cube3DYMin : w.Cube3DZmin;
        QSpinBox* hi = View3DXCuts ? w.Cube3DXmax : View3DYCuts ? w.Cube3DYmax : w.Cube3DZmax;
        // Pulls the track bar back to the limits of the current direction. With step 5 and a lower
        // limit of 20, position 2 means cut 10, so the bar is set to 4, which is cut 20.
        if (p * s < lo->value())
            w.TrackBar2->setValue(lo->value() / s);
        else if (hi->value() < p * s)
            w.TrackBar2->setValue(hi->value() / s);
        // The track bar is read again because it may just have been moved.
        Cut = w.TrackBar2->value() * View3DStep;
    } else if (View3DScrollMode) {
        // In the xyz arrangement the direction flags choose the track edit, so they must be set
        // before this call. Otherwise the bar counts steps: position 7 with step 5 is cut 35.
        // Outside scroll and cube mode the caller's Cut stands.
        if (w.SpeedButton25->Down())
            Cut = View3DSlices ? w.ZTrackEdit->value() : View3DXCuts ? w.XTrackEdit->value() : w.YTrackEdit->value();
        else if (addition)
            Cut = View3DAdditionalCut;
        else
            Cut = w.TrackBar2->value() * View3DStep;
    }
    std::string coordinate;
    FormatCutLabel(Cut, coordinate);
    // The additional time slice leaves the readout alone, so that it keeps describing the main
    // cut.
    if ((View3DScrollMode || View3DCubeMode) && !addition) ShowCutReadout(w, coordinate, Cut);
    if (View3DCubeMode) {
        Draw3DCubeView(w, Target, Work, Volume, WindowIndex, true);
        if (w.ShowWindowNames->isChecked() && w.Cube3DScrollPlanes->Down()) WriteCubeName(w, Target);
        FlipYAxis = flipped;
        return;
    }
    // From here each step works on the cut left by the one before: sum, colour scale, shift,
    // normalize, filters. Changing the order changes the picture.
    SumViewCuts(Volume, Cut, w.SpeedButton25->Down() ? Volume3D : Volume);
    if (ScaleViewCutColours(WindowIndex)) Update3DPaletteLabels(w, &w);
    ShiftViewCut(Cut, WindowIndex, w.Shift3DCutActive->isChecked());
    if (w.Normalize3DCutActive->isChecked()) NormalizeViewCut(Cut);
    ViewCutFilters f;
    f.Median = w.MedianFilter->isChecked();
    f.DilationErosion = w.DilationErosionFilter->isChecked();
    f.Sharpen = w.SharpenEdges->isChecked();
    f.Square = w.SquareAmplitudes->isChecked();
    f.SquareUseMean = w.SquareAmplitudesUseMean->isChecked();
    f.FilterSize = w.FilterSize->ItemIndex();
    f.SharpenStrength = w.SharpenEdgesStrength->ItemIndex();
    FilterViewCut(f);

    // The range slot follows the window number, so all cuts of a grid, drawn as window 1, share
    // the range of slot 1. Several 2D files have a slot each instead.
    const std::size_t i = static_cast<std::size_t>(std::clamp(WindowIndex, 1, View3DMaxWindows));
    const QRect rect = PlotWindowRange(w, Target, Work, WindowIndex, Volume3DFileName[1], i, false);

    if (w.ShowWindowNames->isChecked()) WriteWindowName(w, Target, rect, View3DCutLabel);
    if (!addition) DrawCutIcon(w, Cut, true, w.CubeImage);
    BlitImageToImage(Target->Picture(), Work->Picture(), QPainter::CompositionMode_Source);
    RecordMovieFrame(w, true, WindowIndex);
    // The automatic export comes last, when the readout and the picture already belong to this
    // cut.
    if (w.ExportAuto->isChecked()) ExportShownCut(w, true);
    w.SpeedButton25->SetDown(View3DXYZActive);
    FlipYAxis = flipped;
}

namespace {

// The windows grid of the windows arrangement.
void RedrawWindowsGrid(TQdx3DAnalysis& w, QObject* Sender, T3DSmallIntArray& V1)
{
    // The options column is hidden while the grid is drawn and comes back on every way out.
    struct ColumnBack {
        QWidget* column;
        bool visible;
        ~ColumnBack() { column->setVisible(visible); }
    } back{w.ScrollGroupBox, w.ScrollGroupBox->isVisible()};
    w.ScrollGroupBox->setVisible(false);

    if (!(View3DCutIncrement > 0)) return;
    const int first = WindowGridFirstCut();
    // Windows that are not drawn this time must not keep the rectangle of an earlier grid.
    for (int k = 1; k <= View3DMaxWindows; ++k) View3DWindowRects[static_cast<std::size_t>(k)] = {};
    View3DWindowCount = std::min(View3DWindowCount, View3DMaxWindows);
    // Guards the divisions below against a grid without columns or rows.
    if (View3DWindowGridColumns < 1 || View3DWindowGridRows < 1) return;
    XWindowScale = 1.0f / static_cast<float>(View3DWindowGridColumns);
    YWindowScale = 1.0f / static_cast<float>(View3DWindowGridRows);
    // False for the first window, which starts a new picture, and true once one is drawn, so that
    // the others are added to it.
    View3DWindowsContinue = false;
    SetWindowGridOffsets();

    WindowGridInput in;
    in.Columns = View3DWindowGridColumns;
    in.Rows = View3DWindowGridRows;
    in.BoxWidth = w.ScrollBox1->width();
    in.BoxHeight = w.ScrollBox1->height();
    in.ImageLeft = w.Image1->x();
    in.ImageTop = w.Image1->y();
    in.FormLeft = w.x();
    in.FormTop = w.y();
    in.ByColumns = w.SortGroup1->ItemIndex() != 0;
    // Equal scales need both axes as distances and cuts of one volume, so the option is ignored
    // for 2D files, cubes and other axes.
    const bool equalScales = w.DistortionFree->isChecked() && View3DDistanceAxes && Volume3DFromSingleFile &&
                             !View3DCubeMode;
    if (equalScales) {
        ReadViewRangeEdits(w, Sender);
        // Slot 1 holds the range shared by the cuts, so its extent serves for the whole grid.
        View3DXExtent = View3DWindowXEnd[1] - View3DWindowXStart[1];
        View3DYExtent = View3DWindowYEnd[1] - View3DWindowYStart[1];
    }
    in.DistortionFree = equalScales;
    in.XExtent = View3DXExtent;
    in.YExtent = View3DYExtent;
    // Matters only for several 2D files, whose ranges are otherwise taken from their headers
    // again.
    const bool reset = Sender != w.WindowsRedrawMenuItem;
    for (int i = 1; i <= View3DWindowGridRows; ++i)
        for (int m = 1; m <= View3DWindowGridColumns; ++m) {
            const WindowGridCell c = ComputeWindowGridCell(in, i, m);
            // Entry 26 is no window of the grid: it carries the corner from which the next window
            // is drawn.
            View3DWindowRects[26].Left = c.OriginX;
            View3DWindowRects[26].Top = c.OriginY;
            // Number 0 marks a cell without a window.
            if (c.Number == 0) continue;
            View3DWindowIndex = c.Number;
            XWindowScale = c.XScale;
            YWindowScale = c.YScale;
            View3DWindowRects[static_cast<std::size_t>(c.Number)] = c.Rect;
            View3DWindowWidth = c.Width;
            View3DWindowHeight = c.Height;
            // A cell without any area ends the whole grid; windows drawn before it stay, and the
            // options column still comes back.
            if (c.Rect.Left >= c.Rect.Right || c.Rect.Top >= c.Rect.Bottom) {
                ShowErrorAbort("windows too small - please change window combinations");
                return;
            }
            // Window 3 with step 5 and first cut 10 shows cut 25. For several 2D files the same
            // number selects the file and its range slot.
            const int cut = c.Number * View3DStep + first;
            Plot3DView(w, cut, reset, w.Image1, w.Image1Work, V1, 1);
            if (w.Second3DFile->isChecked()) Plot3DView(w, cut, reset, w.Image2, w.Image2Work, Volume3DSecond, 2);
            View3DWindowsContinue = true;
        }
    if (w.StatGlassWinButton->Down()) ToggleWindowMagnifier(w, Sender);
}

} // namespace

void Redraw3DViews(TQdx3DAnalysis& w, QObject* Sender)
{
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    View3DWindowIndex = 1;
    // A change of the plot options redraws the cube only if the user has asked for that.
    if (View3DCubeMode && Sender == w.Options1 && !w.Cube3DActualize->isChecked()) return;
    // The line map showing the picks' xy-projection follows them. A map opened since in another
    // mode keeps its choice.
    if (w.PickShowXYProjection->isChecked() && IntChoiceForm && LineMapMode == 4) {
        LineMapOptions.PickCodeColours3D = w.UsePickCode->isChecked();
        IntChoiceForm->UpdateInteractiveChoice(true, false);
    }
    const HeldDown busy(w.SpeedButton16);
    if (Volume3DFromSingleFile) PutBackVolume3DHeader(Volume3DFileName[1]);
    if (Volume3DFromSingleFile) ReadViewRangeEdits(w, Sender);
    // The overlay replaces the first volume in time slices only; vertical cuts still come from
    // Volume3D.
    T3DSmallIntArray& V1 = Volume3DOverlayActive && View3DSlices ? Volume3DSecond : Volume3D;
    if (View3DCubeMode || View3DScrollMode || w.SpeedButton25->Down()) {
        // One view per window, drawn from the window's corner onto a new picture: nothing of
        // a windows grid drawn before stays.
        View3DWindowRects[26].Left = View3DWindowRects[26].Top = 0;
        View3DWindowsContinue = false;
    }
    if (View3DCubeMode) {
        const bool keep = Sender != w.RedrawMenuItem;
        Draw3DCubeView(w, w.Image1, w.Image1Work, V1, 1, keep);
        if (w.Second3DFile->isChecked()) Draw3DCubeView(w, w.Image2, w.Image2Work, Volume3DSecond, 2, keep);
        if (w.Cube3DScrollPlanes->Down()) {
            View3DCurrentCut = w.TrackBar2->value() * View3DStep;
            std::string coordinate;
            FormatCutLabel(View3DCurrentCut, coordinate);
            ShowCutReadout(w, coordinate, View3DCurrentCut);
            if (w.ShowWindowNames->isChecked()) {
                WriteCubeName(w, w.Image1);
                if (w.Second3DFile->isChecked()) WriteCubeName(w, w.Image2);
            }
        }
        return;
    }
    if (View3DScrollMode) {
        // The 0 is not used as a cut: in scroll mode Plot3DView finds the cut or file from the
        // window's controls.
        Plot3DView(w, 0, true, w.Image1, w.Image1Work, V1, 1);
        if (w.Second3DFile->isChecked()) Plot3DView(w, 0, true, w.Image2, w.Image2Work, Volume3DSecond, 2);
        return;
    }
    if (w.SpeedButton25->Down()) {
        // The view of Image1 draws the x-cut and the time slice of the other two windows first;
        // drawing Image2 and Image3 again as window 1 would put the y-cut into all three.
        Plot3DView(w, 0, true, w.Image1, w.Image1Work, Volume3D, 1);
        return;
    }
    RedrawWindowsGrid(w, Sender, V1);
}

void ResetViewZoom(TQdx3DAnalysis& w, QObject* Sender)
{
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    // The limits are fractions, so 0 to 1 is the full range. They are set before the setup and the
    // redraw, which work with the new values.
    View3DZoomXFrom = View3DZoomYFrom = 0.0f;
    View3DZoomXTo = View3DZoomYTo = 1.0f;
    const HeldDown zoom(w.SpeedButton17);
    XWindowScale = YWindowScale = 1.0f;
    ::Setup3DView(w, Sender, View3DWindowsMode, true, false, 1);
    if (w.Second3DFile->isChecked()) ::Setup3DView(w, Sender, View3DWindowsMode, true, false, 2);
    // The sender is passed on, so the special cases of Redraw3DViews for certain menu items apply
    // here too.
    Redraw3DViews(w, Sender);
}
