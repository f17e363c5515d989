// Zoom and scrolling of the analysis window: the reset and the replot, the vertical scroll of
// panels 1 and 2, storing and re-applying a zoom, a zoom around a point.

#include "views3d/ui/DataAnalysis.h"

#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "platform/AnsiText.h"
#include "state/GlobalSettings.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/AnalysisState.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace {

// Turns zoom factors and scroll bar positions into the data offsets the panels are drawn from. A
// bar's position above its minimum, times the panel's scroll step, gives the offset; the steps
// come from SetupPlotScale, so the order is bar range, scale, position, offset, drawing.
// Reset1Click starts again at full view, SpeedButton6Click replots at the present scales, and
// ApplyZoomAroundPoint changes the scales and places all panels. XWindowScale and YWindowScale are
// shared, so code that scales one panel differently has to put them back. The program moves bars
// with their signals blocked, otherwise each move would start a scroll handler and another replot.
void SetBarPosition(QScrollBar* bar, int position)
{
    QSignalBlocker block(bar);
    bar->setValue(position);
}

// The maximum is kept at or above the minimum. When it drops below the current value, Qt pulls the
// value down with it; since signals are blocked no handler hears of this, and offsets computed
// earlier stay as they were.
void SetBarMaximum(QScrollBar* bar, int maximum)
{
    QSignalBlocker block(bar);
    bar->setMaximum(std::max(bar->minimum(), maximum));
}

// The bar's range grows in proportion to the zoom: ScrollSize at zoom 1, twice that at zoom 2.
int ScrollMaximum(float zoom) { return RoundToInt(ScrollSize * static_cast<double>(zoom)); }

// With a minimum of 0, position 30 and step 0.5 give an offset of 15. Reading the offset back from
// the bar, rather than from the wanted value, takes in the rounding and the limits of the bar.
double OffsetOf(const QScrollBar* bar, double step) { return (bar->value() - bar->minimum()) * step; }

// Yes couples both directions, X or Y one of them; with No both functions return false.
bool FollowsX(int choice) { return choice == int(SecondaryZoom::Yes) || choice == int(SecondaryZoom::X); }
bool FollowsY(int choice) { return choice == int(SecondaryZoom::Yes) || choice == int(SecondaryZoom::Y); }

// Panel k's scales, scroll steps and geometry for the zoom in force, at its bars' positions.
void SetupPanelScale(TDataAnalysis& w, int k)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    const auto s = static_cast<std::size_t>(k);
    // The bars are passed as copies of their numbers, so SetupPlotScale cannot move the widgets.
    // Their ranges have to be right before this point.
    PlotScrollBar xBar{w.HorScrollBar[s]->minimum(), w.HorScrollBar[s]->maximum(), w.HorScrollBar[s]->value()};
    PlotScrollBar yBar{w.VerScrollBar[s]->minimum(), w.VerScrollBar[s]->maximum(), w.VerScrollBar[s]->value()};
    PlotViewState& view = PanelPlotGeometry[s];
    view.ScrollOffsetX = XScrollOffset[s];
    SetupPlotScale(w.Image[s]->Picture().size(), PanelBitmap[s], xBar, SlotFileName[s], k, true, view, yBar);
    // These steps are what OffsetOf multiplies by. They belong to the zoom just set up, so an
    // offset computed before this call used the old ones.
    XScrollStep[s] = view.ScrollStepX;
    YScrollStep[s] = view.ScrollStepY;
    PanelBitmapResized[s] = false;
}

// Panel k (2..4) at the secondary zoom, its bars following panel 1's by the choice.
void FollowPanel1(TDataAnalysis& w, int k, int choice)
{
    const auto s = static_cast<std::size_t>(k);
    // The shared scales are changed only while panel k is set up and are put back at the end;
    // otherwise panel 1 would be drawn at this panel's zoom.
    const float keptX = XWindowScale, keptY = YWindowScale;
    // A direction that is not followed goes back to scale 1. With panel 1 at 4 by 2 and the choice
    // X, panel k gets 4 by 1. In pixel mode the scales are left alone.
    if (!PixelPlotMode) {
        if (choice == int(SecondaryZoom::No) || choice == int(SecondaryZoom::Y)) XWindowScale = 1.0f;
        if (choice == int(SecondaryZoom::No) || choice == int(SecondaryZoom::X)) YWindowScale = 1.0f;
    }
    QScrollBar* hor = w.HorScrollBar[s];
    QScrollBar* ver = w.VerScrollBar[s];
    if (Rotate90 && k <= 2) {
        SetBarMaximum(ver, ScrollMaximum(XWindowScale));
        SetBarMaximum(hor, ScrollMaximum(YWindowScale));
    } else {
        SetBarMaximum(hor, ScrollMaximum(XWindowScale));
        SetBarMaximum(ver, ScrollMaximum(YWindowScale));
    }
    // Comes after the new maxima, which it reads from the bars, and before the scales are
    // restored.
    SetupPanelScale(w, k);
    XWindowScale = keptX;
    YWindowScale = keptY;
}

} // namespace

// Without the options form, or with no item selected (a negative index), the choice is 0.
int SecondaryZoomChoice() { return PlotOptions ? std::max(0, PlotOptions->SecondaryZoomBox->ItemIndex()) : 0; }

void HideZoomTrackBar(TDataAnalysis& w, QObject*)
{
    // The enabled state marks the track bar as in use. Without this test each replot would also
    // wipe the text in WorkingInfo.
    if (!w.TrackBar1->isEnabled()) return;
    w.TrackBar1->setValue(0);
    w.TrackBar1->setEnabled(false);
    w.TrackBar1->setVisible(false);
    w.WorkingInfo->clear();
}

// Replots from full view and ends a kept zoom. The sender matters: it decides whether the kept
// zoom is released and whether the scales go back to 1.
void TDataAnalysis::Reset1Click(QObject* Sender)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // Only the reset button and the reset menu item release a kept zoom. With the button already
    // up, getzoomvalues1Click just sets its text back to "keep" and returns without zooming.
    if (SpeedButton20->Down() && (Sender == SpeedButton10 || Sender == Reset1)) {
        SpeedButton20->SetDown(false);
        getzoomvalues1Click(SpeedButton20);
    }
    // While this button is down, SpeedButton6Click hands over to Load1To4LayerShowsClick;
    // releasing it brings later replots back to the normal path.
    if (SpeedLayerShow->Down()) Load1To4LayerShows->SetDown(false);
    SpeedButton10->SetDown(true);
    const bool fromPlotOptions = PlotOptions && Sender == static_cast<QObject*>(PlotOptions);
    // Closing the plot options replots with new settings but keeps the zoom the user had.
    if (!fromPlotOptions) XWindowScale = YWindowScale = PixelsPerTraceFactor = PixelsPerSampleFactor = 1.0f;
    ArrangeAnalysisPanels(*this, true, Sender);
    if (UseUserAxisText1) UserAxisText1 = XAxisEditText;
    if (UseUserAxisText2) UserAxisText2 = YAxisEditText;
    if (UseUserAxisText3) UserAxisText3 = DepthAxisEditText;
    OpenAnalysisProfile(*this, Reset1);
    HideZoomTrackBar(*this, Sender);
    if (Rotate90) {
        SetBarMaximum(VerScrollBar1, ScrollMaximum(YWindowScale));
        SetBarMaximum(VerScrollBar2, ScrollMaximum(YWindowScale));
    } else {
        SetBarMaximum(HorScrollBar1, ScrollMaximum(XWindowScale));
        SetBarMaximum(HorScrollBar2, ScrollMaximum(XWindowScale));
    }
    SpeedButton10->SetDown(false);
}

void TDataAnalysis::SpeedButton6Click(QObject* Sender)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // The view of the four layer shows has its own plot routine, which replaces the normal one
    // completely.
    if (Load1To4LayerShows->Down()) {
        Load1To4LayerShowsClick(SpeedButton6);
        return;
    }
    SpeedButton6->SetDown(true);
    ArrangeAnalysisPanels(*this, false, Sender);
    OpenAnalysisProfile(*this, Plot2);
    HideZoomTrackBar(*this, Sender);
    SpeedButton6->SetDown(false);
}

void TDataAnalysis::VerScrollBar1Scroll(QObject*, ScrollCode code, int&)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    ScrollHandlerBusy = true;
    // While the thumb is held nothing is drawn; the release reports Position and brings the
    // replot.
    if (code != ScrollCode::TrackCode) {
        // In the rotated display the vertical bar runs along the profile, so it sets the x offset,
        // and only panel 1 is drawn.
        if (Rotate90) {
            XScrollOffset[1] = OffsetOf(VerScrollBar1, XScrollStep[1]);
            DirectPlotOfPanel(*this, 1);
        } else {
            // Kept to skip the replot when the offset has not changed, for example when the thumb
            // is let go where it was picked up. Both sides are compared as float, so smaller
            // differences do not count.
            const float old = static_cast<float>(YScrollOffset[1]);
            YScrollOffset[1] = OffsetOf(VerScrollBar1, YScrollStep[1]);
            if (ShowSecondLine && (SynchronizeScrollingChecked || (!SplitVertical && !SplitHorizontal))) {
                for (int k = 2; k <= std::min(PanelCount, 4); ++k) {
                    const auto s = static_cast<std::size_t>(k);
                    // The panels share the bar position, not the offset: position 40 with steps
                    // 0.5 and 0.25 means offsets 20 and 10.
                    SetBarPosition(VerScrollBar[s], VerScrollBar1->value());
                    YScrollOffset[s] = OffsetOf(VerScrollBar[s], YScrollStep[s]);
                }
            }
            if (static_cast<float>(YScrollOffset[1]) != old) OpenAnalysisProfile(*this, Plot2);
        }
    }
    ScrollHandlerBusy = false;
}

// Panel 2's own bar moves panel 2 alone. Unlike panel 1's handler, it replots without comparing
// the offset.
void TDataAnalysis::VerScrollBar2Scroll(QObject*, ScrollCode code, int&)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    ScrollHandlerBusy = true;
    if (code != ScrollCode::TrackCode) {
        if (Rotate90) {
            XScrollOffset[2] = OffsetOf(VerScrollBar2, XScrollStep[2]);
            DirectPlotOfPanel(*this, 2);
        } else {
            YScrollOffset[2] = OffsetOf(VerScrollBar2, YScrollStep[2]);
            OpenAnalysisProfile(*this, Plot2);
        }
    }
    ScrollHandlerBusy = false;
}

void TDataAnalysis::savezoomvalues1Click(QObject*)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    SavedZoomX = XWindowScale;
    SavedZoomY = YWindowScale;
    // Stored as a data position, not as an offset: a plot start of 10 and an offset of 5 give 15.
    // The start is taken off again when the zoom is applied, so the position also holds for a file
    // that starts elsewhere.
    SavedZoomX0 = XScrollOffset[1] + SlotPlotXStart[1];
    SavedZoomY0 = YScrollOffset[1] + SlotYMin[1];
    SpeedButton16->SetDown(false);
}

void TDataAnalysis::getzoomvalues1Click(QObject* Sender)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // Pressing "keep" stores the present zoom and goes on to apply it, with both factors 1.
    // Releasing it only changes the text.
    if (Sender == SpeedButton20) {
        SpeedButton20->setText(QStringLiteral("keep"));
        if (!SpeedButton20->Down()) return;
        savezoomvalues1Click(Sender);
        SpeedButton20->setText(QStringLiteral("kept"));
    }
    SpeedButton17->SetDown(false);
    // Guards the divisions below and refuses a saved zoom that is not positive.
    if (!(XWindowScale > 0 && YWindowScale > 0 && SavedZoomX > 0 && SavedZoomY > 0)) return;
    // The factors are ratios to the present scale: saved 4 and present 2 give 2. They are swapped
    // for the rotated display because ApplyZoomAroundPoint swaps them back, so each scale meets
    // its own ratio.
    const float factor1 = Rotate90 ? SavedZoomY / YWindowScale : SavedZoomX / XWindowScale;
    const float factor2 = Rotate90 ? SavedZoomX / XWindowScale : SavedZoomY / YWindowScale;
    ApplyZoomAroundPoint(*this, true, 1, factor1, factor2, SavedZoomX0, SavedZoomY0);
}

// With reset set, the scales are multiplied by the factors and the positions are data coordinates.
// Without it the factors are not used, and the positions are taken directly as offsets. The slot
// only selects which offsets are cleared; the placing starts from panel 1.
void ApplyZoomAroundPoint(TDataAnalysis& w, bool reset, int slot, float factor1, float factor2, double position1,
                          double position2)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    const bool rotated = Rotate90;
    const auto sl = static_cast<std::size_t>(std::clamp(slot, 1, PlotSlotCount));
    if (reset) {
        XScrollOffset[sl] = YScrollOffset[sl] = 0.0;
        for (QScrollBar* bar : {w.HorScrollBar1, w.VerScrollBar1, w.HorScrollBar2, w.VerScrollBar2})
            SetBarPosition(bar, 0);
        XWindowScale *= rotated ? factor2 : factor1;
        YWindowScale *= rotated ? factor1 : factor2;
    }
    // Along the profile and in time: the bars swap with a rotated display.
    QScrollBar* distance1 = rotated ? w.VerScrollBar1 : w.HorScrollBar1;
    QScrollBar* time1 = rotated ? w.HorScrollBar1 : w.VerScrollBar1;
    // The range has to grow before a position is set, since Qt limits a value to the present
    // maximum.
    SetBarMaximum(distance1, ScrollMaximum(XWindowScale));
    SetBarMaximum(time1, ScrollMaximum(YWindowScale));
    SetupPanelScale(w, 1);
    const int choice = SecondaryZoomChoice();
    // Panel 2 needs its scroll steps before its offsets are computed further down.
    if (ShowSecondLine) FollowPanel1(w, 2, choice);

    // The stored origin, snapped to a scroll step. The rotated display takes the distance from
    // position2 and the time from position1 when reset is set.
    const double distancePosition = rotated && reset ? position2 : position1;
    const double timePosition = rotated && reset ? position1 : position2;
    QScrollBar* distance2 = rotated ? w.VerScrollBar2 : w.HorScrollBar2;
    QScrollBar* time2 = rotated ? w.HorScrollBar2 : w.VerScrollBar2;
    // A step of 0 would make the division below fail; the offset then stays as it is.
    if (XScrollStep[1] > 0) {
        XScrollOffset[1] = reset ? distancePosition - SlotPlotXStart[1] : distancePosition;
        // An offset of 10.3 with step 0.5 is 20.6 steps, rounded to 21, and is read back as 10.5.
        // Bar and drawing therefore agree.
        SetBarPosition(distance1, RoundToInt(XScrollOffset[1] / XScrollStep[1]) + distance1->minimum());
        XScrollOffset[1] = OffsetOf(distance1, XScrollStep[1]);
        if (FollowsX(choice)) {
            SetBarPosition(distance2, distance1->value());
            XScrollOffset[2] = OffsetOf(distance2, XScrollStep[2]);
        }
    }
    if (YScrollStep[1] > 0) {
        YScrollOffset[1] = reset ? timePosition - SlotYMin[1] : timePosition;
        SetBarPosition(time1, RoundToInt(YScrollOffset[1] / YScrollStep[1]) + time1->minimum());
        YScrollOffset[1] = OffsetOf(time1, YScrollStep[1]);
        if (FollowsY(choice)) {
            SetBarPosition(time2, time1->value());
            YScrollOffset[2] = OffsetOf(time2, YScrollStep[2]);
        }
    }
    // Panels 3 and 4 copy panel 1's bar positions, so they come after those are final.
    for (int k = 3; k <= std::min(PanelCount, 4); ++k) {
        const auto s = static_cast<std::size_t>(k);
        FollowPanel1(w, k, choice);
        QScrollBar* hor = w.HorScrollBar[s];
        QScrollBar* ver = w.VerScrollBar[s];
        if (FollowsX(choice)) SetBarPosition(rotated ? ver : hor, (rotated ? w.VerScrollBar1 : w.HorScrollBar1)->value());
        if (FollowsY(choice)) SetBarPosition(rotated ? hor : ver, (rotated ? w.HorScrollBar1 : w.VerScrollBar1)->value());
        if (rotated) {
            // As the rotated display has always done for these panels: the distance from the
            // vertical bar with the time step, the time from the horizontal bar with the
            // distance step.
            XScrollOffset[s] = OffsetOf(ver, YScrollStep[s]);
            YScrollOffset[s] = OffsetOf(hor, XScrollStep[s]);
        } else {
            XScrollOffset[s] = OffsetOf(hor, XScrollStep[s]);
            YScrollOffset[s] = OffsetOf(ver, YScrollStep[s]);
        }
    }
    // Drawing waits until all offsets are set. The blocked signals have kept the bars from drawing
    // anything before.
    DirectPlotOfPanel(w, 1);
    if (ShowSecondLine) {
        DirectPlotOfPanel(w, 2);
        if (PanelCount > 2) DirectPlotOfPanel(w, 3);
        if (PanelCount > 3) DirectPlotOfPanel(w, 4);
    }
}

void AnalysisPlotOptionsClosed()
{
    if (!DataAnalysis) return;
    SetAnalysisPalette(*DataAnalysis, AppPalette);
    // PlotOptions as the sender tells Reset1Click to leave the zoom alone.
    DataAnalysis->Reset1Click(PlotOptions);
}
