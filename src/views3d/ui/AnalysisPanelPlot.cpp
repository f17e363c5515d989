// One panel of the analysis window: the profile of its file slot drawn by the plot engine, a
// clean copy in the panel's work image, and the overlays the window's tools ask for; with its
// companions, the info line above a panel, the window's palette, the layer-show velocity edit,
// the key band of a sorted display and the marks of selected traces.

#include "views3d/ui/DataAnalysis.h"

#include "headers/CmpSorting.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/Cores.h"
#include "display/CurveFiles.h"
#include "display/DataShowState.h"
#include "display/DisplayGains.h"
#include "display/Hyperbolas.h"
#include "display/Isolines.h"
#include "display/LayerShow.h"
#include "display/Palettes.h"
#include "display/PlotTitles.h"
#include "state/HeaderTitles.h"
#include "display/ProfilePlot.h"
#include "display/TraceDrawing.h"
#include "display/ui/DialogControls.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "display/PickDrawing.h"
#include "display/PickFiles.h"
#include "picks/ui/BoreholeForm.h"
#include "state/GlobalSettings.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/AnalysisState.h"
#include "state/SlotHeaderReload.h"
#include "display/ui/WindowProfile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>
#include <vector>

namespace {

bool NoSplit() { return !SplitVertical && !SplitHorizontal; }

// Signals are blocked while range and value change, so that handlers connected to the bar do not
// take the plot's own update for a scroll by the user and start another plot.
void SetBarFromState(QScrollBar* bar, const PlotScrollBar& state)
{
    QSignalBlocker block(bar);
    // The upper end is raised to at least the lower one: a state of Min 0 and Max -1 becomes the
    // range 0..0.
    bar->setRange(state.Min, std::max(state.Min, state.Max));
    bar->setValue(state.Position);
}

// The window's palette from a palette of the table (place 1..PaletteCount; other places keep
// the colours in force).
void ActivatePalette(TDataAnalysis& w, int place)
{
    // On a rejected place ActivePalette keeps its value, which PlotPanel2 relies on when it
    // compares it afterwards to see whether there is a palette to switch back.
    if (place < 1 || place > PaletteCount) return;
    ActivePalette = place;
    const PaletteRecord& p = PaletteTable[static_cast<std::size_t>(place)];
    SetActivePalette(p.red, p.green, p.blue);
    SetAnalysisPalette(w, AppPalette);
}

// The plot engine's drawing of slot k into panel k, with the panel's scroll state.
void PlotPanelProfile(TDataAnalysis& w, int k, const std::string& name, const AnalysisPanelPlot& plot,
                      bool headerOptions)
{
    const auto s = static_cast<std::size_t>(k);
    // The palette is dereferenced when the window objects are put together below, so it has to
    // exist before the first plot.
    if (!AppPalette) SetAnalysisPalette(w, AppPalette);
    if (w.ImageShowSize->Picture().size() != w.ImageShowSize->size())
        w.ImageShowSize->NewBlankPicture(w.ImageShowSize->width(), w.ImageShowSize->height());
    TImage* image = w.Image[s];
    // The null test is needed besides the size test: a panel of size 0 x 0 and a picture not yet
    // made have equal sizes. The lower bound of 1 then gives a picture that a painter can be
    // opened on.
    if (image->Picture().size() != image->size() || image->Picture().isNull())
        image->NewBlankPicture(std::max(1, image->width()), std::max(1, image->height()));
    PlotScrollBar xBar{w.HorScrollBar[s]->minimum(), w.HorScrollBar[s]->maximum(), w.HorScrollBar[s]->value()};
    PlotScrollBar yBar{w.VerScrollBar[s]->minimum(), w.VerScrollBar[s]->maximum(), w.VerScrollBar[s]->value()};
    // A reference, not a copy: the ranges the engine writes stay in PanelPlotGeometry after the
    // return, and the overlay drawings of this panel map with them. They therefore have to run
    // after the plot.
    PlotViewState& view = PanelPlotGeometry[s];
    view.ScrollOffsetX = XScrollOffset[s];
    view.ScrollOffsetY = YScrollOffset[s];

    PlotWindowObjects objects{image->Picture(),          PanelBitmap[s],           xBar,
                              yBar,                      w.Dpb1Help->DIBSurface(), w.Dpb1->DIBSurface(),
                              *AppPalette,               w.ColorBarsImage->Picture(), w.ImageShowSize->Picture()};
    PlotRequest request;
    request.Slot = k;
    request.ReadHeader = plot.FlagC;
    request.HeaderOptions = headerOptions;
    request.RedrawOnly = plot.FlagA;
    request.UseRange = plot.FlagB;
    request.RangeMin = PointMinValue;
    request.RangeMax = PointMaxValue;
    request.DrawAxes = !plot.FlagD;
    request.NewScale = plot.FlagE;
    request.KeepScroll = plot.FlagG;
    // A replot keeps the scroll position: the scale is set up for the panel's zoom and size
    // at that position (the set-up itself starts in time at the slot's start) and the panel
    // is drawn whole.
    if (!request.NewScale) {
        SetupPlotScale(image->Picture().size(), PanelBitmap[s], xBar, name, k, true, view, yBar);
        // The set-up has moved the time offset in the view to the slot's start. Without this line
        // a replot would jump back there while the panel's stored offset still named the old
        // place.
        view.ScrollOffsetY = YScrollOffset[s];
        request.KeepScroll = true;
    }
    request.ShowColourBars = w.ShowColorBars->isChecked();
    request.XMinAll = SlotPlotXStart[s];
    request.XMaxAll = SlotPlotXEnd[s];
    request.YMinAll = SlotYMin[s];
    request.YMaxAll = SlotYMax[s];
    // The engine gets a local copy of the name, so the caller's string stays as it is.
    std::string fileName = name;
    PlotProfileWindow(objects, fileName, request, view);
    PanelBitmapResized[s] = false;
    ++PanelPlotsDone[s];

    // Steps and offsets go back into the panel's own state because the next plot of this panel
    // starts from these offsets.
    XScrollStep[s] = view.ScrollStepX;
    YScrollStep[s] = view.ScrollStepY;
    XScrollOffset[s] = view.ScrollOffsetX;
    YScrollOffset[s] = view.ScrollOffsetY;
    // The bars show the offsets the plot used.
    PlotScrollBar& distanceBar = Rotate90 ? yBar : xBar;
    PlotScrollBar& timeBar = Rotate90 ? xBar : yBar;
    // A bar position counts scroll steps from the bar's minimum: offset 30 with step 2 and minimum
    // 0 gives position 15. A step of 0 leaves the position alone and avoids the division.
    if (XScrollStep[s] > 0) distanceBar.Position = distanceBar.Min + RoundToInt(XScrollOffset[s] / XScrollStep[s]);
    if (YScrollStep[s] > 0) timeBar.Position = timeBar.Min + RoundToInt(YScrollOffset[s] / YScrollStep[s]);
    SetBarFromState(w.HorScrollBar[s], xBar);
    SetBarFromState(w.VerScrollBar[s], yBar);
    image->update();
    w.ColorBarsImage->update();
    w.ImageShowSize->update();
}

// What is in the panel's picture at this moment becomes its clean copy. DrawSelectedTraceBoxes
// restores panel 1 from that copy and the overlay merge reads panel 2's, so the place of each call
// among the drawing steps decides which overlays survive a restore and which are wiped by it.
void CopyToWork(TDataAnalysis& w, int k)
{
    const auto s = static_cast<std::size_t>(k);
    w.ImageWork[s]->SetPicture(w.Image[s]->Picture());
}

void DrawPanelIsolines(TDataAnalysis& w, int k, const std::string& fileName)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    if (!ShowIsolinesChecked) return;
    const auto s = static_cast<std::size_t>(k);
    QImage& picture = w.Image[s]->Picture();
    const PlotViewState& view = PanelPlotGeometry[s];
    QPainter canvas(&picture);
    const TRect clip{PlotMarginLeft, PlotMarginTop, picture.width() - PlotMarginRight, picture.height()};
    DrawIsolines(canvas, fileName, PlotMarginLeft, static_cast<float>(view.XStart), static_cast<float>(view.XEnd),
                 static_cast<float>(view.YStart), static_cast<float>(view.YEnd), SlotXPerPixel[s], SlotYPerPixel[s],
                 PlotMarginTop, clip);
}

// Picks first..count of a set drawn into panel k.
void DrawPanelPicks(TDataAnalysis& w, int k, const PickSet& picks, int first, bool secondColour)
{
    DrawPanelPickRange(w, k, picks, first, picks.Count(), secondColour);
}

// The button alone does not make this mode. With it down and another entry chosen,
// PlotAnalysisPanel goes back to reading every trace and the info lines above panels 2 and 3 stay
// empty.
bool ComponentsMode(const TDataAnalysis& w) { return w.Speed3Comp->Down() && w.ThreeCompSortBox->currentIndex() == 1; }

// The current picks on panel k: in the components mode those of channel k - 1 of 3.
void DrawCurrentPicks(TDataAnalysis& w, int k, bool always)
{
    // Panel 1 passes always as true; the other panels show the current picks only when
    // PlotPicksOnSecondLine is set. The components mode ignores both and sorts the picks by
    // channel.
    if (!(w.SpeedPick->Down() && MainPicks.Count() > 0 && PicksShown)) return;
    if (ComponentsMode(w)) {
        // Trace numbers run from 1 and cycle through three channels: a pick on trace 5 gives (5 -
        // 1) % 3 = 1 and goes to panel 2, one on trace 7 gives 0 and goes to panel 1. For panel 4
        // no pick matches, and the empty set is turned away in DrawPanelPickRange.
        PickSet channel;
        channel.Header = MainPicks.Header;
        for (const PickRecord& p : MainPicks.Records)
            if ((p.TraceNumber - 1) % 3 == k - 1) channel.Add(p);
        DrawPanelPicks(w, k, channel, 1, true);
    } else if (always || PlotPicksOnSecondLine) {
        DrawPanelPicks(w, k, MainPicks, 1, false);
    }
}

bool SecondaryPicksShown(const TDataAnalysis& w)
{
    return w.SpeedPick->Down() && w.LoadSecPicks->Down() && SecondaryPicks.Count() > 0 && PicksShown;
}

// The double-precision range copies of slot k that the overlay drawings map with: the part
// of the slot that panel k shows.
void SetOverlayRange(int k)
{
    const auto s = static_cast<std::size_t>(k);
    // The view is filled by the panel's plot, so this must be called again after each plot, zoom
    // or scroll before anything is drawn that maps with these copies.
    const PlotViewState& view = PanelPlotGeometry[s];
    SlotXMinD[s] = view.XStart;
    SlotXMaxD[s] = view.XEnd;
    SlotYMinD[s] = view.YStart;
    SlotYMaxD[s] = view.YEnd;
}

void DrawPanelLayerShow(TDataAnalysis& w, int k, const std::string& layerShowFile)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    const auto s = static_cast<std::size_t>(k);
    const PlotViewState& view = PanelPlotGeometry[s];
    // The velocity is the one PlotAnalysisPanel took from the edit field before the panel was
    // plotted. The copy to the work image afterwards makes the layer show part of what a restore
    // brings back.
    DrawLayerShowOverSection(layerShowFile, w.Image[s]->Picture(), k, view.XStart, view.YStart, LayerShowVelocity);
    CopyToWork(w, k);
}

// The cores of the core file for panel k (panel 1 for slots 1 and 2, whose cores go into
// panel 2's pictures): into the work images, which keep them, and into the panels shown, over
// what is drawn there. With the layer show they are drawn once more over panel 1 in its form:
// by depth.
void DrawPanelCores(TDataAnalysis& w, int k, const std::string& fileName)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    if (AnalysisCoreFile.empty()) return;
    // During velocity adaptation and layer show the file is not read again, so the cores already
    // loaded are drawn as they stand.
    if (!w.SpeedVelAdaptation->Down() && !w.SpeedLayerShow->Down()) ReadCoreFile(AnalysisCoreFile, fileName);
    ReloadSlotParameterFile(1);
    SetOverlayRange(k);
    const auto panel = static_cast<std::size_t>(k >= 3 ? k : 1);
    // Each pass draws the same cores twice, first into the work images and then into the visible
    // ones, so that a later restore from the work image does not lose them. The selection
    // variables start at 0 in each pass, so nothing carries over from one picture to the next.
    auto draw = [&](std::size_t primary, bool timeDomain) {
        for (const auto* images : {&w.ImageWork, &w.Image}) {
            int selectedCore = 0, selectedLayer = 0;
            DrawCores((*images)[primary]->Picture(), (*images)[2]->Picture(), timeDomain, selectedCore, selectedLayer,
                      false, PlotMarginTop, 0, 0, k);
        }
    };
    draw(panel, true);
    if (w.SpeedLayerShow->Down()) draw(1, false);
    for (TImage* image : {w.Image1, w.Image2, w.Image[panel]}) image->update();
}

// The additional 2-column data in their strip above panel 1, along panel 1's distance range
// and with their value axis.
void DrawPanelCurve(TDataAnalysis& w)
{
    if (CurveFileName.empty() || w.Add2ColumData->isHidden()) return;
    SetOverlayRange(1);
    // A new blank picture on each call removes the former curve and follows the present size of
    // the strip; the bound of 1 covers a strip without width or height.
    w.Add2ColumData->NewBlankPicture(std::max(1, w.Add2ColumData->width()), std::max(1, w.Add2ColumData->height()));
    // The width passed is that of panel 1's picture, not of the strip, since the curve has to line
    // up with the traces below it.
    DrawAsciiCurveFile(w.Add2ColumData->Picture(), true, true, false, false, 1, 2, w.Image1->Picture().width());
    w.Add2ColumData->update();
}

void PlotPanel1(TDataAnalysis& w, const std::string& fileName, const AnalysisPanelPlot& plot, bool headerOptions)
{
    if (plot.Reload) {
        ReloadSlotParameterFile(1);
        ToggleTraceHeaderTable(w, false);
        DisplayTraceGain = false;
    }
    PlotPanelProfile(w, 1, fileName, plot, headerOptions);
    // The table serves trace headers with gain and acquisition time (formats 2 and 3); the
    // format is that of panel 1's file, whose traces were just read, however the file came.
    w.TraceHeaderTabella1->setEnabled(SampleFormat == 2 || SampleFormat == 3);
    // Must come before the trace boxes: DrawSelectedTraceBoxes begins by copying the work image
    // back, and with an old copy there it would replace the new plot by the previous one.
    CopyToWork(w, 1);
    if (w.EditTraces->isChecked()) DrawSelectedTraceBoxes(w, w.EditTraces);
    // For a window that is not shown the plot, its clean copy and the trace boxes are enough; the
    // remaining overlays are skipped.
    if (!w.isVisible()) return;
    DrawPanelIsolines(w, 1, fileName);
    if (SecondaryPicksShown(w) && !w.SecPicksPlotOnlyOnSecondaryLines->isChecked()) {
        DrawPanelPicks(w, 1, SecondaryPicks, 1, true);
        // This copy takes in the isolines drawn just before as well as the secondary picks.
        CopyToWork(w, 1);
    }
    if (w.SpeedLayerShow->Down()) DrawPanelLayerShow(w, 1, AnalysisLayerShowFile);
    DrawCurrentPicks(w, 1, true);
    // Taken after the current picks and before PlotAnalysisPanel draws the hyperbolas, so during
    // velocity adaptation the clean copy holds the picks but not the curves.
    if (w.SpeedVelAdaptation->Down()) CopyToWork(w, 1);
    // The marks of the trace-interpolation window are left out: this program has no such window.
    if (w.ImageInfo1->isChecked()) ShowPanelInfoLine(w, w.Image1Info, w.Image1, 1, fileName);
    if (SortKeyAxisShown && w.SpeedCMPProcessing->Down())
        DrawSortKeyAxis(w, w.Image1, 1, NumberOfTraces, fileName);
    if (AnalysisTraceHeaderAxis.Shown)
        DrawTraceHeaderAxis(w.Image1->Picture(), fileName, PanelPlotGeometry[1].XStart, AnalysisTraceHeaderAxis);
    if (w.Borehole1->isChecked() && BoreholeForm) ShowDialogFor(BoreholeForm, &w);
    w.Image1->update();
}

void PlotPanel2(TDataAnalysis& w, const std::string& fileName, const AnalysisPanelPlot& plot, bool headerOptions)
{
    const bool overlaid = NoSplit() && PanelCount <= 2;
    const int primaryPalette = ActivePalette;
    // The line colours of the primary line come back however the plot ends.
    struct ColourGuard {
        // The members read the shared colours when the guard is made, so it has to stand before
        // the overlay colours are set.
        ColorValue Wiggle = WiggleColor, Background = BackgroundColor;
        ~ColourGuard()
        {
            WiggleColor = Wiggle;
            BackgroundColor = Background;
        }
    } colours;
    if (overlaid) {
        ActivatePalette(w, OverlayPalette);
        WiggleColor = SecondWiggleColor;
        BackgroundColor = ColorValue(0xFFFFFF); // white leaves the other line as it is in the AND merge
    }
    PlotPanelProfile(w, 2, fileName, plot, headerOptions);
    if (NoSplit()) {
        if (w.ShowColorBars->isChecked() && HeaderPlotOptionsAlways && PlotMode == "Pointmode") {
            QImage& bar = w.ColorBarsImage->Picture();
            QPainter canvas(&bar);
            DrawColourBar(canvas, BackgroundColor, 0, 0, bar.width(), bar.height(), "AMPLITUDE");
            w.ColorBarsImage->update();
        }
        // If OverlayPalette was no valid place, or is the primary one, the number has not changed
        // and the palette is not built anew.
        if (ActivePalette != primaryPalette) ActivatePalette(w, primaryPalette);
    }
    // The line colour comes back here, before the picks and isolines; the background stays white
    // until the guard ends with the function.
    WiggleColor = colours.Wiggle;
    CopyToWork(w, 2);
    if (SecondaryPicksShown(w)) {
        // Starts at record 2 of the secondary set, so a set of one pick draws nothing at this
        // point. With PlotPicksOnSecondLine the whole set, from record 1, follows below.
        DrawPanelPicks(w, 2, SecondaryPicks, 2, true);
        CopyToWork(w, 2);
    }
    DrawCurrentPicks(w, 2, false);
    if (w.isVisible()) {
        if (SecondaryPicksShown(w) && PlotPicksOnSecondLine) {
            DrawPanelPicks(w, 2, SecondaryPicks, 1, true);
            CopyToWork(w, 2);
        }
        DrawPanelIsolines(w, 2, fileName);
        if (w.ImageInfo1->isChecked()) ShowPanelInfoLine(w, w.Image2Info, w.Image2, 2, fileName);
    }
    w.Image2->update();
}

void PlotPanel3Or4(TDataAnalysis& w, int k, const std::string& fileName, const AnalysisPanelPlot& plot,
                   bool headerOptions)
{
    const auto s = static_cast<std::size_t>(k);
    PlotPanelProfile(w, k, fileName, plot, headerOptions);
    if (w.ImageInfo1->isChecked()) ShowPanelInfoLine(w, w.ImageInfo[s], w.Image[s], k, fileName);
    // Shown without asking whether the layout has room for it: the tail of PlotAnalysisPanel hides
    // panels 3 and 4 again where PanelCount is too small.
    w.Image[s]->setVisible(true);
    CopyToWork(w, k);
    DrawCurrentPicks(w, k, false);
    if (SecondaryPicksShown(w)) {
        DrawPanelPicks(w, k, SecondaryPicks, k, true);
        CopyToWork(w, k);
    }
    if (k == 3 && w.SpeedLayerShow->Down() && w.LoadSecLineAndLayerShow->Down())
        DrawPanelLayerShow(w, 3, AnalysisSecondLayerShowFile);
    DrawPanelIsolines(w, k, fileName);
    w.Image[s]->update();
}

// The zoom and pixel scales in force, given back when the panel's plot ends however it ends.
class ZoomGuard {
public:
    // The members below take the zoom from the shared variables at construction, so the guard must
    // be made before the zoom is changed. An inactive guard leaves the variables alone.
    explicit ZoomGuard(bool active) : FActive(active) {}
    ~ZoomGuard() { Restore(); }
    ZoomGuard(const ZoomGuard&) = delete;
    ZoomGuard& operator=(const ZoomGuard&) = delete;
    void Restore()
    {
        // Only the first call writes. After the explicit call in PlotAnalysisPanel the destructor
        // does nothing, so it cannot overwrite a zoom set in between.
        if (!FActive) return;
        XWindowScale = FX;
        YWindowScale = FY;
        PixelsPerTraceFactor = FPixelX;
        PixelsPerSampleFactor = FPixelY;
        FActive = false;
    }

private:
    bool FActive;
    float FX = XWindowScale, FY = YWindowScale;
    float FPixelX = PixelsPerTraceFactor, FPixelY = PixelsPerSampleFactor;
};

} // namespace

// The order matters throughout: options, velocity, trace selection and zoom are shared variables
// that the plot reads, so they are set first; the panel is then plotted with its overlays, and the
// tail merges, stores the slot's increments and gives the shared state back. In the overlay modes
// panel 1 has to be plotted before the others, as their plots use its picture and the settings
// saved with it.
void PlotAnalysisPanel(TDataAnalysis& w, int k, const std::string& fileName, const AnalysisPanelPlot& plot)
{
    if (k < 1 || k > AnalysisPanels) return;
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // Header plot options.
    bool headerOptions = plot.HeaderOptions;
    // Three cases: with the option always on, a panel reads the header options during its plot;
    // panel 1 of a split overlay has its parameter file read right here and plots without them;
    // otherwise the caller's wish counts only if HeaderPlotOptionsPrimary is set.
    if (HeaderPlotOptionsAlways && (!SplitOverlay || k > 1)) {
        headerOptions = true;
    } else if (HeaderPlotOptionsAlways && SplitOverlay && k == 1) {
        ParameterFilePath = DataFilePairRule(fileName);
        SecondParameterFilePath = ParameterFilePath;
        // Scales and fill mode are put aside around the reading, so the file sets the other
        // parameters but not these three. The saved values are used once more at the end, after
        // the plot of a panel above 1.
        SavedPlotScale = PlotScale;
        SavedWiggleScale = WiggleScale;
        SavedWiggleFillMode = WiggleFillMode;
        ReadParameterFile(k, 0, 0);
        headerOptions = false;
        PlotScale = SavedPlotScale;
        WiggleScale = SavedWiggleScale;
        WiggleFillMode = SavedWiggleFillMode;
        SavedPlotMode = PlotMode.substr(0, 20);
    } else if (!HeaderPlotOptionsPrimary) {
        headerOptions = false;
    }
    // Amplitude statistics of the secondary panels (the plot engine makes those of slot 1).
    if (k > 1 && ((ProfileNormalizeChecked && ProfileNormalizeEnabled) || AutoScaleChecked))
        AmplitudeStatistics(fileName, SlotMeanAmplitude[static_cast<std::size_t>(k)], false);
    if (AutoScaleChecked) UpdateAnalysisToolbar(w, &w);
    // Read before any panel is drawn, since the layer show uses the velocity. The result can be
    // ignored: on unreadable text the former velocity stays in force.
    ReadVelocityEdit(w);
    // Three-component selection: every third trace from the panel's component.
    if (w.Speed3Comp->Down()) {
        if (ComponentsMode(w)) {
            // FirstTrace picks the component and NthTrace steps over the other two. In the view
            // "xz" panel 2 gets first trace 3 and so reads traces 3, 6, 9; in the single view "y",
            // entry 5, the first trace is 5 - 3 = 2.
            NthTrace = 3;
            const int view = w.ThreeCompView->currentIndex();
            switch (view) {
            case 0: case 1: FirstTrace = k; break;           // "xyz", "xy"
            case 2: FirstTrace = k == 1 ? 1 : k + 1; break;  // "xz"
            case 3: FirstTrace = k + 1; break;               // "yz"
            default: FirstTrace = view - 3; break;            // "x", "y", "z"
            }
        } else {
            // Sets the reading back to all traces, which would otherwise keep the step of 3 from
            // an earlier components plot.
            NthTrace = 1;
            FirstTrace = 1;
        }
    }
    // Secondary zoom: panels 2..4 at zoom 1 along the dimensions that do not follow panel 1.
    const int choice = SecondaryZoomChoice();
    ZoomGuard zoom(!PixelPlotMode && choice != int(SecondaryZoom::Yes));
    if (!PixelPlotMode && k > 1) {
        // The choice names the dimension that follows panel 1, so the other one is reset. With
        // scales of 3 in x and 2 in y, the choice Y plots panel 2 at 1 and 2, X at 3 and 1, and No
        // at 1 and 1.
        if (choice == int(SecondaryZoom::No) || choice == int(SecondaryZoom::Y)) XWindowScale = PixelsPerTraceFactor = 1.0f;
        if (choice == int(SecondaryZoom::No) || choice == int(SecondaryZoom::X)) YWindowScale = PixelsPerSampleFactor = 1.0f;
    }

    if (k == 1)
        PlotPanel1(w, fileName, plot, headerOptions);
    else if (k == 2)
        PlotPanel2(w, fileName, plot, headerOptions);
    else
        PlotPanel3Or4(w, k, fileName, plot, headerOptions);

    // Tail.
    if (PanelCount <= 2) {
        w.Image3->setVisible(false);
        w.Image3Info->setVisible(false);
    }
    if (PanelCount <= 3) {
        w.Image4->setVisible(false);
        w.Image4Info->setVisible(false);
    }
    if (NoSplit() && ShowSecondLine && k == 2 && PanelCount <= 2) {
        // The overlay: black of either line stays black, white stays only where both are white.
        BlitImageToImage(w.Image2Work->Picture(), w.Image1->Picture(), QPainter::RasterOp_SourceAndDestination);
        // The merge has changed panel 1's picture in place. Copying it makes the merged picture
        // the clean one; otherwise the next restore for the trace boxes would drop the second
        // line.
        CopyToWork(w, 1);
        w.Image2->setVisible(false);
        w.Image1->update();
    } else {
        w.Image2->setVisible(true);
    }
    // isHidden asks for the panel's own flag. isVisible would also be false while the window
    // itself is not shown, and the info line would then be hidden for good reason of the window,
    // not of the panel.
    w.Image2Info->setVisible(!w.Image2->isHidden());
    // The shared increments still describe the slot just plotted. They are stored now because the
    // cores and the reload below bring back the parameters of slot 1.
    SlotTraceIncrement[static_cast<std::size_t>(k)] = TraceIncrement;
    SlotTimeIncrement[static_cast<std::size_t>(k)] = TimeIncrement;
    if (w.SpeedVelAdaptation->Down()) DrawAnalysisHyperbolas(w);
    // The hyperbolas above were drawn with this panel's zoom; the cores and the curve below use
    // the window's zoom again.
    zoom.Restore();
    if (w.Coredata1->isChecked()) DrawPanelCores(w, k, fileName);
    if (w.add2columdata1->isChecked() && k == 1) DrawPanelCurve(w);
    if (k == 2) ReloadSlotParameterFile(1);
    if (SplitOverlay && k != 1) w.Image1->update();
    // Takes back what the header options of this panel changed, using the values saved when panel
    // 1 was plotted, and lets the toolbar show them.
    if (HeaderPlotOptionsAlways && SplitOverlay && k > 1) {
        PlotMode = SavedPlotMode;
        PlotScale = SavedPlotScale;
        WiggleScale = SavedWiggleScale;
        WiggleFillMode = SavedWiggleFillMode;
        UpdateAnalysisToolbar(w, &w);
    }
}

// Replots a slot at its present scroll position: with FlagE off, PlotPanelProfile sets up the
// scale for the stored offsets instead of starting anew. The file name is looked up before
// PlotAnalysisPanel tests the panel number, so k must already be valid here.
void DirectPlotOfPanel(TDataAnalysis& w, int k)
{
    AnalysisPanelPlot plot;
    plot.HeaderOptions = false;
    plot.FlagE = false;
    plot.FlagG = true;
    PlotAnalysisPanel(w, k, SlotFileName[static_cast<std::size_t>(k)], plot);
}

void DrawPanelPickRange(TDataAnalysis& w, int k, const PickSet& picks, int first, int last, bool secondColour)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // Also ends the call for an empty set or one shorter than the start: one pick with first = 2
    // draws nothing.
    if (k < 1 || k > AnalysisPanels || picks.Count() < first || last < first) return;
    const auto s = static_cast<std::size_t>(k);
    // The pick drawing places picks from the slot's plot start; a zoomed or scrolled panel
    // starts inside it, at the origin of its view.
    const PlotViewState& view = PanelPlotGeometry[s];
    const float savedX = SlotPlotXStart[s], savedYMin = SlotYMin[s], savedYMax = SlotYMax[s];
    // A panel without a usable view keeps the slot's own range. Otherwise the start moves to the
    // view's origin: with the slot starting at 0 and the view at 50, a pick at 60 lands 10 units
    // into the picture instead of 60.
    if (view.XEnd > view.XStart && view.YEnd > view.YStart) {
        SlotPlotXStart[s] = static_cast<float>(view.XStart);
        SlotYMin[s] = static_cast<float>(view.YStart);
        SlotYMax[s] = static_cast<float>(view.YEnd);
    }
    PickImageDrawing drawing;
    drawing.Slot = k;
    drawing.SecondColourMode = secondColour;
    DrawPicksIntoImage(w.Image[s]->Picture(), picks, first, last, drawing);
    // These values have to come back: PlotPanelProfile hands them to the engine as the full range
    // of the slot, and a left-over view range would shrink the next plot to the part now shown.
    SlotPlotXStart[s] = savedX;
    SlotYMin[s] = savedYMin;
    SlotYMax[s] = savedYMax;
}

void RedrawAnalysisCores(TDataAnalysis& w)
{
    if (SlotFileName[1].empty()) return;
    ReloadSlotParameterFile(1);
    DrawPanelCores(w, 1, SlotFileName[1]);
    if (ShowSecondLine && !SlotFileName[2].empty() && !w.Image2->isHidden()) {
        DrawPanelCores(w, 2, SlotFileName[2]);
        ReloadSlotParameterFile(1);
    }
}

void DrawAnalysisHyperbolas(TDataAnalysis& w) { DrawAnalysisHyperbolas(w, HyperbolaEditRequest{}); }

void DrawAnalysisHyperbolas(TDataAnalysis& w, const HyperbolaEditRequest& edit)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // The canvas is the plot area inside the margins: a picture 800 wide with margins of 60 and 20
    // leaves 720.
    auto canvasOf = [](const QImage& picture) {
        HyperbolaCanvas c;
        c.Left = PlotMarginLeft;
        c.Top = PlotMarginTop;
        c.Width = picture.width() - PlotMarginLeft - PlotMarginRight;
        c.Height = picture.height() - PlotMarginTop - PlotMarginBottom;
        c.Step = TraceIncrement;
        return c;
    };
    // Both pictures are drawn in the one call below, so the ranges of both slots have to be fresh.
    SetOverlayRange(1);
    SetOverlayRange(2);
    QImage& first = w.Image1->Picture();
    QImage& second = w.Image2->Picture();
    UpdateAndDrawHyperbolas(first, second, edit, canvasOf(first), canvasOf(second));
    w.Image1->update();
    w.Image2->update();
}

void ShowPanelInfoLine(TDataAnalysis& w, QLabel* label, TImage* image, int k, const std::string& fileName)
{
    // The trace and sample counts below are the shared ones of the file read last, so this has to
    // be called while they still belong to panel k. During scrolling the line keeps its text.
    if (ScrollHandlerBusy) return;
    std::string name = fileName;
    const QFontMetrics metrics(label->font());
    // The test measures the name with four-digit sample counts, not the real ones; if the final
    // text is still too long, the label is cut to the panel's width below.
    if (metrics.horizontalAdvance(AnsiToQString(name + " / traces: 1000 / samples: 1000")) > image->width())
        name = ShortenedPanelFileName(name);
    std::string text = std::to_string(k) + ". " + name + " / traces: " + std::to_string(NumberOfTraces) +
                       " / samples: " + std::to_string(SamplesPerTrace);
    if (w.Speed3Comp->Down() && ComponentsMode(w)) {
        static const char* const components[] = {"x-component of ", "y-component of ", "z-component of "};
        if (k >= 1 && k <= 3) text = components[k - 1] + name;
    } else if (w.Speed3Comp->Down()) {
        // With the button down but another sort entry, the lines of panels 2 and 3 are emptied
        // whichever panel is plotted, and are not filled again.
        w.Image2Info->clear();
        w.Image3Info->clear();
        if (k == 2 || k == 3) return;
    }
    // The second line's view names the layer-show files above panels 2 and 4.
    if (w.SpeedLayerShow->Down() && w.LoadSecLineAndLayerShow->Down() && (k == 2 || k == 4))
        text = std::to_string(k) + ". " + (k == 2 ? AnalysisLayerShowFile : AnalysisSecondLayerShowFile);
    label->setText(AnsiToQString(text));
    label->resize(std::min(metrics.horizontalAdvance(label->text()) + 4, std::max(image->width(), 0)), label->height());
    label->update();
}

// The assignment destroys the palette held before, so no reference to the old one may be kept
// across this call. Both surfaces are given the new one at once to keep their colours in step.
void SetAnalysisPalette(TDataAnalysis& w, std::unique_ptr<TPalette>& palette)
{
    palette = TPalette::CreateLogPalette(ApplicationLogPalette());
    w.Dpb1->DIBSurface().SetPalette(palette->LogPalette);
    w.Dpb1Help->DIBSurface().SetPalette(palette->LogPalette);
}

bool ReadVelocityEdit(TDataAnalysis& w)
{
    const std::string text = EditText(w.VelocityEdit);
    // The conversion writes into a local value, and LayerShowVelocity is set only once it has
    // succeeded. On failure the edit field is rewritten with the velocity in force, so field and
    // variable agree again.
    float velocity = LayerShowVelocity;
    try {
        StrToSingleVar(text, velocity);
    } catch (const ConversionError&) {
        ShowErrorOK("velocity: '" + text + "' is not a valid floating point value");
        WriteVelocityEdit(w);
        return false;
    }
    LayerShowVelocity = velocity;
    return true;
}

void WriteVelocityEdit(TDataAnalysis& w) { SetEditText(w.VelocityEdit, GeneralNumberText(LayerShowVelocity)); }

// Walks through the trace records of the file and, where the ensemble number changes, draws a tick
// and writes the finished number midway between its two borders. A second key, if chosen, is
// written turned above single traces.
void DrawSortKeyAxis(TDataAnalysis& w, TImage* image, int firstTrace, int lastTrace, const std::string& fileName)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // The scale is a divisor further down; written this way the test turns away zero, negative
    // values and NaN alike.
    if (!SortKeyAxisShown || !ShowAxis || !(SlotXPerPixel[1] > 0.0f)) return;
    QImage& picture = image->Picture();
    const int c = PlotMarginLeft;
    const int d = PlotMarginTop;
    // All heights derive from the top margin. With d = 60 the line is at 55; one key puts labels
    // at 40 and title at 25, two keys put them at 45 and 35, with the turned labels starting at 5.
    const int e = d - 5;
    const int right = picture.width() - PlotMarginRight;
    const bool oneKey = w.ShowSecondAxis->ItemIndex() == w.CMPSortingGroup->ItemIndex();
    const int labelY = oneKey ? e - d / 4 : e - RoundToInt(d / 6.0);
    const int titleY = oneKey ? e - d / 2 : e - RoundToInt(d / 3.0);
    QPainter canvas(&picture);
    // Wipes the top margin of the plot area, so the band replaces what was drawn there and can be
    // drawn again without overprinting.
    canvas.fillRect(QRect(QPoint(c, 0), QPoint(right, d)), Qt::white);
    canvas.setPen(Qt::black);
    canvas.drawLine(c, e, right, e);
    const QFontMetrics metrics(canvas.font());
    const QString title = AnsiToQString(UserAxisText1);
    const int titleTop = titleY - RoundToInt(0.95 * metrics.height());
    if (oneKey)
        canvas.drawText(QRect(c, titleTop, right - c, metrics.height()), Qt::AlignHCenter, title);
    else
        canvas.drawText(c - metrics.horizontalAdvance(title), titleTop + metrics.ascent(), title);

    // With two keys the second one is written turned, on every j-th trace so that the labels
    // do not overlap.
    const int secondKey = w.ShowSecondAxis->ItemIndex(); // "CMP", "shot", "rec.", "offset", "f-rec."
    // Pixels between two traces: an increment of 0.05 at 0.01 per pixel gives 5. With a font 16
    // high the loop stops at every = 3, as 3 * 5 reaches 15. The trace count bounds the loop when
    // traces lie very close.
    const double traceSpacing = double(TraceIncrement) / SlotXPerPixel[1];
    int every = 1;
    if (traceSpacing > 0.0)
        while (every * traceSpacing < metrics.height() - 1 && every < NumberOfTraces) ++every;
    const int rotatedY = e - RoundToInt(d / 1.2);
    auto secondValue = [&](int t, const TraceHeader& h) -> long long {
        switch (secondKey) {
        case 0: return h.ExtraInt1;
        case 1: return h.ExtraInt2;
        case 2: return h.ExtraInt3;
        // The offset comes from the sort table, indexed by trace number, and not from the header;
        // a trace beyond the table gets 0.
        case 3: return t < static_cast<int>(SortNumberTable.Offset.size()) ? SortNumberTable.Offset[static_cast<std::size_t>(t)] : 0;
        default: return h.FieldRecordNo;
        }
    };
    RecordFile file;
    if (!file.openRead(fileName, static_cast<std::size_t>(TraceRecordSize()))) return;
    const double xOrigin = PanelPlotGeometry[1].XStart;
    int boundary = 0, previous = 0;
    bool first = true;
    std::vector<unsigned char> record(static_cast<std::size_t>(TraceRecordSize()));
    TraceHeader header{};
    // Traces count from 1 and records from 0. A first trace below 1 is taken as 1, here and in the
    // loop.
    file.seek(std::max(1, firstTrace) - 1);
    for (int t = std::max(1, firstTrace); t <= lastTrace; ++t) {
        // A record too short to hold a trace header means the end of the file, so a lastTrace
        // beyond it does no harm.
        if (file.readRecord(record.data()) < static_cast<std::size_t>(TraceRecordHeaderSize())) break;
        TraceHeaderFromRecord(record.data(), header);
        // Example: trace 11, increment 0.5, profile start 100, view origin 102, 0.05 per pixel and
        // a left margin of 60 give (5 + 100 - 102) / 0.05 + 60 = 120.
        const int x = RoundToInt(((t - 1) * double(TraceIncrement) + ProfileStartPosition - xOrigin) / SlotXPerPixel[1]) + c;
        // Traces outside the view do not touch boundary and previous, so an ensemble cut off at
        // the left is labelled in the middle of its visible part.
        if (x < c || x > right) continue;
        const int ensemble = int(header.EnsembleNo);
        // The last trace counts as a border too, since no change of number follows to close the
        // last ensemble. For ensembles 7, 7, 7, 8 at x = 60, 70, 80, 90 the label 7 is centred at
        // 75.
        if (first || ensemble != previous || t == NumberOfTraces) {
            if (!first) {
                canvas.drawLine(x, e - d / 20, x, e + d / 20);
                const QString label = QString::number(previous);
                canvas.drawText((boundary + x) / 2 - metrics.horizontalAdvance(label) / 2, labelY, label);
            }
            boundary = x;
            previous = ensemble;
            first = false;
        }
        if (!oneKey && t % every == 0) {
            const QString label = QString::number(secondValue(t, header));
            canvas.save();
            // The shift by half the font height centres the turned text on the trace; save and
            // restore keep the rotation away from the ticks and labels that follow.
            canvas.translate(x + metrics.height() / 2, rotatedY);
            canvas.rotate(-90);
            canvas.drawText(0, 0, label);
            canvas.restore();
        }
    }
    image->update();
}

void DrawSelectedTraceBoxes(TDataAnalysis& w, QObject*)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // Starting from the clean copy removes the boxes of the former selection, so deselected traces
    // lose theirs. Only what was copied to the work image remains under the new boxes.
    BlitImageToImage(w.Image1Work->Picture(), w.Image1->Picture(), QPainter::CompositionMode_Source);
    QImage& picture = w.Image1->Picture();
    QPainter canvas(&picture);
    const float xOffset = static_cast<float>(PanelPlotGeometry[1].XStart);
    // The selection is stored from index 1, and the count is limited to the capacity so that the
    // loop stays within the arrays.
    for (int i = 1; i <= std::min(SelectedTraceCount, TraceSelectionCapacity); ++i)
        DrawTraceBox(canvas, 1, xOffset, SelectedTraces[static_cast<std::size_t>(i)],
                     SelectedSamplePositions[static_cast<std::size_t>(i)] > 0, picture.width() - PlotMarginRight,
                     picture.height() - PlotMarginBottom);
    w.Image1->update();
}
