// The analysis window's panel area: how much room the tool bar and the option panels leave,
// where the panels, their work images, scroll bars and info lines go for each display split,
// when a resize replots, how the tool bar mirrors the plot settings, and the two toggles
// that open option panels (three-component analysis, GPS synchronisation).

#include "views3d/ui/DataAnalysis.h"

#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "state/HeaderTitles.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "picks/ThreeComponent.h"
#include "platform/AnsiText.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/AnalysisState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QSerialPort>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

// The height of the window outside its client area (the menu bar).
int FrameHeight(const TDataAnalysis& w)
{
    // On a shown window the client area has its real height, so the difference is exact; 44
    // estimates it from the menu bar's size hint because the layout of a window not yet shown has
    // not run.
    if (w.isVisible()) return w.height() - w.ClientArea->height();
    return w.menuBar()->isHidden() ? 0 : w.menuBar()->sizeHint().height();
}

int ClientHeight(const TDataAnalysis& w) { return w.height() - FrameHeight(w); }

// The order here is the stacking order from top to bottom. Stacking, height measuring and
// AnalysisPanelArea all walk this list, so a panel left out of it would be overlapped by the
// plots.
std::vector<QFrame*> OptionPanels(const TDataAnalysis& w)
{
    return {w.HyperbelPanel, w.PickPanel, w.CMPProcessingPanel, w.LayerShowPanel, w.CommentMarkerPanel,
            w.GPSSynchronizationPanel, w.ThreeCompPanel};
}

// The two-column data are drawn above panel 1 (the window has no separate window for them).
bool TwoColumnDataAbovePanels(const TDataAnalysis& w) { return w.add2columdata1->isChecked(); }

// The tool bar across the top and the visible option panels stacked under it; the height
// they take.
int StackToolBarAndOptionPanels(TDataAnalysis& w)
{
    const int width = w.ClientArea->width();
    w.Panel1->setGeometry(0, 0, width, w.Panel1->height());
    int top = w.Panel1->y() + w.Panel1->height();
    for (QFrame* panel : OptionPanels(w)) {
        // isHidden asks for the panel's own hide flag, so a panel meant to be shown counts even
        // while the window itself is not yet visible.
        if (panel->isHidden()) continue;
        panel->setGeometry(0, top, width, panel->height());
        top += panel->height();
    }
    return top;
}

void PlaceImage(TImage* image, int left, int top, int width, int height)
{
    // The callers subtract bars and margins from the plot size, which can go below zero in a very
    // small window; the size is then held at 0.
    image->setGeometry(left, top, std::max(0, width), std::max(0, height));
}

void SetDown(TSpeedButton* button, bool down) { button->SetDown(down); }

} // namespace

void MeasureOptionPanelsHeight(TDataAnalysis& w, int& h)
{
    // A side effect the callers must know: PlotHeight is overwritten with the whole client height.
    // The tool toggles therefore set PlotHeight to 0 after this call, not before it.
    PlotHeight = ClientHeight(w);
    // The frame is counted in because the result is later subtracted from the full window height.
    // With a frame of 22, a tool bar of 60 and one open panel of 40, h is 122.
    h = FrameHeight(w) + w.Panel1->height();
    for (QFrame* panel : OptionPanels(w))
        if (!panel->isHidden()) h += panel->height();
    if (!w.Add2ColumData->isHidden() && TwoColumnDataAbovePanels(w)) h += w.Add2ColumData->height();
}

void ArrangeAnalysisPanels(TDataAnalysis& w, bool resizeBitmaps, QObject* Sender)
{
    w.Image0->setGeometry(w.ClientArea->rect());
    // The first pass lays out with the PlotHeight passed in. When the info line or option panels
    // have changed the room, the height is corrected and everything is placed once more; the
    // inputs of the height do not change between passes, so two are enough.
    for (int pass = 0; pass < 2; ++pass) {
        InfoLabelHeight = w.ImageInfo1->isChecked() ? 20 : 0;
        const int n = PanelCount;
        // The second line's controls act on two panels only.
        w.SecondLine1->setEnabled(n <= 2);
        if (n <= 2) {
            w.Image3Info->setVisible(false);
            w.Image4Info->setVisible(false);
        }
        const int sbH = w.HorScrollBar1->height();
        const int sbW = w.VerScrollBar1->width();
        const int infoH = w.Image1Info->height();
        const bool bars = w.ShowColorBars->isChecked();
        const int stacked = StackToolBarAndOptionPanels(w);
        int top = stacked + InfoLabelHeight;
        if (TwoColumnDataAbovePanels(w)) top += w.Add2ColumData->height();
        const int left = PanelAreaLeft;
        TImage* const* img = &w.Image[0];
        int height = 0, width = 0;
        if (SplitVertical) {
            // One info line is already taken out of PlotHeight, so n - 1 remain to subtract. With
            // PlotHeight 640, two panels, info lines of 20 and scroll bars of 16, each image is
            // (640 - 20) / 2 - 16 = 294 high; the second starts 330 lower and its scroll bar ends
            // exactly at 640.
            height = (PlotHeight - (n - 1) * infoH) / n - sbH;
            width = PlotWidth - sbW - (bars ? AnalysisColorBarWidth : 0);
            PlaceImage(img[1], left, top, width, height);
            // All four images are placed whatever n is; those beyond n land below the panel area.
            for (int k = 2; k <= 4; ++k)
                PlaceImage(img[k], left, top + (k - 1) * (height + InfoLabelHeight + sbH), width, height);
        } else if (SplitHorizontal) {
            height = PlotHeight - sbH;
            // The colour bar's strip is taken off once, before the division, and each panel then
            // gives up its own vertical scroll bar. PlotWidth 1000, a bar of 80, two panels and
            // scroll bars of 16 give 920 / 2 - 16 = 444.
            width = (bars ? PlotWidth - AnalysisColorBarWidth : PlotWidth) / n - sbW;
            PlaceImage(img[1], left, top, width, height);
            for (int k = 2; k <= 4; ++k) PlaceImage(img[k], left + (k - 1) * (width + sbW), top, width, height);
        } else {
            // Without a split, one or two panels share a single full-size place, while three or
            // four form a grid of two by two with one further info line between the rows.
            height = n < 3 ? PlotHeight - sbH : (PlotHeight - infoH) / 2 - sbH;
            if (n < 3)
                width = PlotWidth - sbW - (bars ? AnalysisColorBarWidth : 0);
            else if (bars)
                width = PlotWidth / 2 - AnalysisColorBarWidth / 2 - PanelAreaRight / 2 - sbW / 2;
            else
                width = PlotWidth / 2 - sbW;
            PlaceImage(img[1], left, top, width, height);
            const int right = left + width + sbW;
            const int below = top + height + InfoLabelHeight + sbH;
            if (ShowSecondLine) {
                // With three or four panels the overlay flag swaps images 2 and 3 between the
                // upper right and the lower left. With fewer, it decides whether image 2 lies
                // below the panel area or exactly on image 1's place.
                if (SplitOverlay) {
                    PlaceImage(img[3], n < 3 ? left : right, top, width, height);
                    PlaceImage(img[2], left, below, width, height);
                } else {
                    PlaceImage(img[2], n < 3 ? left : right, top, width, height);
                    PlaceImage(img[3], left, below, width, height);
                }
                PlaceImage(img[4], right, below, width, height);
            } else {
                // Without a second line image 2 shrinks to nothing; its bitmap still gets one
                // pixel below.
                PlaceImage(img[2], 0, 0, 0, 0);
            }
            if (!ManualPlotRange && !SlotFileName[2].empty()) SetPlotRangeFromHeader(2, SlotFileName[2]);
        }
        if (TwoColumnDataAbovePanels(w)) w.Add2ColumData->resize(w.Image1->width(), w.Add2ColumData->height());

        // The same sum as in FormResize, but with InfoLabelHeight as just refreshed from the menu
        // item, so the two can differ after the info line was switched.
        const int h = std::max(0, w.height() - (OptionPanelsHeight + InfoLabelHeight + StatusLineHeight));
        if (h != PlotHeight && pass == 0) {
            PlotHeight = h;
            // The bitmaps must follow the corrected size even when the caller asked to keep them.
            resizeBitmaps = true;
            continue;
        }
        break;
    }

    for (int k = 1; k <= 4; ++k) {
        TImage* image = w.Image[static_cast<std::size_t>(k)];
        // New white bitmaps drop whatever was drawn, so a caller passing true has to replot
        // afterwards. Without it the bitmaps stay and the images alone are blanked.
        if (resizeBitmaps) {
            // A QImage with a zero side is a null image that cannot be painted on, hence at least
            // one pixel each way.
            QImage bitmap(std::max(1, image->width()), std::max(1, image->height()), QImage::Format_RGB32);
            bitmap.fill(Qt::white);
            PanelBitmap[static_cast<std::size_t>(k)] = bitmap;
            PanelBitmapResized[static_cast<std::size_t>(k)] = true;
        }
        image->NewBlankPicture(image->width(), image->height());
    }

    // Scroll bars under and right of each panel, the info line above it.
    for (int k = 3; k <= 4; ++k) {
        // Hidden first and shown again below according to PanelCount, so going from four panels to
        // two leaves no stray bars.
        w.HorScrollBar[static_cast<std::size_t>(k)]->setVisible(false);
        w.VerScrollBar[static_cast<std::size_t>(k)]->setVisible(false);
    }
    for (int k = 1; k <= 4; ++k) {
        const auto s = static_cast<std::size_t>(k);
        const QRect r = w.Image[s]->geometry();
        // Top plus height is used because QRect::bottom() is one pixel less and would let the bar
        // cover the image's last row.
        w.HorScrollBar[s]->setGeometry(r.left(), r.top() + r.height(), r.width(), w.HorScrollBar[s]->height());
        w.VerScrollBar[s]->setGeometry(r.left() + r.width(), r.top(), w.VerScrollBar[s]->width(), r.height());
        w.ImageInfo[s]->setGeometry(r.left(), r.top() - InfoLabelHeight, r.width(), InfoLabelHeight);
    }
    // This has to follow the loop above, since it hangs the two-column image on the new position
    // of panel 1's info line.
    if (TwoColumnDataAbovePanels(w))
        w.Add2ColumData->move(w.Image1Info->x(), w.Image1Info->y() - w.Add2ColumData->height());
    const int n = PanelCount;
    // Two panels without a split share one place, so panel 1's scroll bars serve both and the
    // second pair stays hidden.
    const bool secondBars = SplitHorizontal || SplitVertical || n > 2;
    w.HorScrollBar2->setVisible(secondBars);
    w.VerScrollBar2->setVisible(secondBars);
    if (n > 2) {
        w.HorScrollBar3->setVisible(true);
        w.VerScrollBar3->setVisible(true);
        w.Image3Info->setVisible(true);
    }
    if (n > 3) {
        w.HorScrollBar4->setVisible(true);
        w.VerScrollBar4->setVisible(true);
        w.Image4Info->setVisible(true);
    }
    w.Image2Info->setVisible(!w.Image2->isHidden());

    // The colour bar right of the panels, centred on the panel area.
    const int panelTop = w.Image1->y();
    w.ColorBarsImage->setVisible(w.ShowColorBars->isChecked());
    const int barHeight = std::min(PlotHeight, AnalysisColorBarMaxHeight);
    // The bar stands in the strip that the panel widths left free. With PlotHeight 640 and a bar
    // height of 400 it starts 320 - 200 = 120 below the top of panel 1.
    w.ColorBarsImage->setGeometry(PanelAreaLeft + PlotWidth - AnalysisColorBarWidth + 2,
                                  panelTop + PlotHeight / 2 - barHeight / 2, AnalysisColorBarWidth, std::max(0, barHeight));
    w.ColorBarsImage->NewBlankPicture(w.ColorBarsImage->width(), w.ColorBarsImage->height());

    // The status line at the bottom.
    w.WorkingInfoPanel->setGeometry(0, ClientHeight(w) - StatusLineHeight, std::max(0, w.ClientArea->width()),
                                    StatusLineHeight - 3);
    w.WorkingInfo->resize(std::max(0, PlotWidth - (w.ImageShowSize->width() + w.ImageShowSize->x())),
                          StatusLineHeight - 3);

    for (int k = 1; k <= 4; ++k) {
        const auto s = static_cast<std::size_t>(k);
        // The work images cover their panels exactly, so they are placed once the final geometry
        // is known and start blank.
        w.ImageWork[s]->setGeometry(w.Image[s]->geometry());
        w.ImageWork[s]->NewBlankPicture(w.Image[s]->width(), w.Image[s]->height());
    }
    (void)Sender;
}

void TDataAnalysis::FormResize(QObject* Sender)
{
    // Before the window is shown its sizes mean nothing; the tool toggles can call this then and
    // it does no layout or plotting.
    if (!isVisible()) return;
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    ShowDepthAmplitude->item(2)->setText(SpeedPick->Down() ? QStringLiteral("code:") : QString());
    const int h = std::max(0, height() - OptionPanelsHeight - InfoLabelHeight - StatusLineHeight);
    const int w = width() - PanelAreaLeft - PanelAreaRight;
    // An unchanged size skips the costly replot. Switching the colour bar changes the panel widths
    // but neither h nor w, so it is let through by its Sender; other callers force the way in by
    // setting PlotHeight to 0 first.
    if (h != PlotHeight || w != PlotWidth || Sender == ShowColorBars) {
        PlotHeight = h;
        PlotWidth = w;
        ArrangeAnalysisPanels(*this, true, Sender);
        // Opening CMP processing sets up the scale of panel 1 for its new size and does not replot
        // the panels. The two bar structures are copies of the widgets' state.
        if (Sender == SpeedCMPProcessing && SpeedCMPProcessing->Down()) {
            PlotScrollBar xBar{HorScrollBar1->minimum(), HorScrollBar1->maximum(), HorScrollBar1->value()};
            PlotScrollBar yBar{VerScrollBar1->minimum(), VerScrollBar1->maximum(), VerScrollBar1->value()};
            SetupPlotScale(Image1->Picture().size(), PanelBitmap[1], xBar, SlotFileName[1], 1, true,
                           PanelPlotGeometry[1], yBar);
        } else {
            // Plot2 as Sender takes the replot branch of OpenAnalysisProfile, which draws the
            // files already in the slots without opening any; its common end clears
            // PlotAfterResize again.
            PlotAfterResize = true;
            OpenAnalysisProfile(*this, Plot2);
        }
    }
    HideZoomTrackBar(*this, Sender);
    // The grids take their place from panel 1's geometry, so they are moved after the layout.
    if (EditTraces->isChecked())
        PlaceTraceEditGrid(*this);
    else if (SpeedVelAdaptation->Down() && (HyperbolaChange->Down() || HyperbolaDelete->Down()))
        PlaceEditGrid(*this, Sender);
    // The geometry table fills the panel area.
    if (EditGridShows == EditGridContent::Geometry) EditStringGrid1->setGeometry(AnalysisPanelArea(*this));
}

void PlaceTraceEditGrid(TDataAnalysis& w)
{
    // The lower right quarter of panel 1 (the upper one with a flipped y axis).
    QTableWidget* grid = w.EditStringGrid1;
    grid->resize(w.Image1->width() / 2, w.Image1->height() / 2);
    // For an image of 600 by 400 at (0, 100) the grid is 300 by 200 and goes to (299, 299), or to
    // (299, 100) with the y axis flipped.
    grid->move(w.Image1->x() + grid->width() - 1, FlipYAxis ? w.Image1->y() : w.Image1->y() + grid->height() - 1);
}

QRect AnalysisPanelArea(const TDataAnalysis& w)
{
    // This reads the positions of the last layout instead of adding up heights, so it is valid
    // after ArrangeAnalysisPanels has stacked the panels.
    int top = w.Panel1->y() + w.Panel1->height();
    for (QFrame* panel : OptionPanels(w))
        if (!panel->isHidden()) top = std::max(top, panel->y() + panel->height());
    return {0, top, w.ClientArea->width(), std::max(0, w.WorkingInfoPanel->y() - top)};
}

void PlaceEditGrid(TDataAnalysis& w, QObject*)
{
    // A vertical split already makes panel 1 low, so the grid takes half of it instead of a
    // quarter.
    const int height = SplitVertical ? w.Image1->height() / 2 : w.Image1->height() / 4;
    // Over the right half of panel 1 (wider where its columns need it), along its lower edge
    // (the upper one with a flipped y axis).
    QTableWidget* grid = w.EditStringGrid1;
    int columns = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid->columnCount(); ++c) columns += grid->columnWidth(c);
    // The width is held between half and all of the image. On an image 800 wide, columns needing
    // 500 give a grid of 500 shifted by 300; columns needing 300 give 400 shifted by 400. Both end
    // at the right edge.
    const int width = std::min(w.Image1->width(), std::max(w.Image1->width() / 2, columns));
    grid->resize(width, height);
    grid->move(w.Image1->x() + std::min(width, w.Image1->width() - width) - 1,
               FlipYAxis ? w.Image1->y() : w.Image1->y() + w.Image1->height() - height - 1);
}

void UpdateAnalysisToolbar(TDataAnalysis& w, QObject* Sender)
{
    // The null test comes first because PlotOptions may itself be null: a call without a Sender
    // must still fill the list.
    if (Sender == nullptr || Sender != static_cast<QObject*>(PlotOptions)) {
        // Clearing and refilling change the current index; the blocker keeps those changes from
        // reaching the list's handlers as if the user had picked a palette.
        QSignalBlocker block(w.PredefinedPalettes);
        const int kept = w.PredefinedPalettes->currentIndex();
        w.PredefinedPalettes->clear();
        // The palette table counts from 1 and the list from 0, so palette 3 is list entry 2.
        for (int i = 1; i <= PaletteCount; ++i)
            w.PredefinedPalettes->addItem(AnsiToQString(PaletteTable[static_cast<std::size_t>(i)].name));
        // A palette outside the table's places leaves the list showing what it showed.
        if (ActivePalette >= 1 && ActivePalette <= MaxPalettes)
            w.PredefinedPalettes->setCurrentIndex(ActivePalette <= PaletteCount ? ActivePalette - 1 : -1);
        else
            w.PredefinedPalettes->setCurrentIndex(kept < w.PredefinedPalettes->count() ? kept : -1);
    }
    // The edit field shows one of four separate scale values, chosen by wiggle mode or not and by
    // trace normalisation or not.
    if (PlotMode == "Wigglemode") {
        SetEditText(w.PlotscaleEdit, TraceNormalize ? GeneralNumberText(WiggleScaleTraces) : GeneralNumberText(WiggleScale));
        SetDown(w.SpeedButton21, true);
    } else {
        SetEditText(w.PlotscaleEdit,
                    TraceNormalize ? GeneralNumberText(NormalizedPlotScale) : GeneralNumberText(PlotScale));
        SetDown(w.SpeedButton21, false);
    }
    const int n = PanelCount;
    w.FourSplit1->setVisible(n >= 3);
    w.FourSplit2->setVisible(n >= 3);
    w.OverlaySplit->setVisible(n < 3);
    w.NoSplit->setVisible(n < 3);
    // The tests run in the same order as in ArrangeAnalysisPanels, a vertical split before a
    // horizontal one, so the pressed button matches the layout. Four panels with the overlay flag
    // and no split press FourSplit1.
    TSpeedButton* down = nullptr;
    if (SplitVertical)
        down = w.VerticalSplit;
    else if (SplitHorizontal)
        down = w.HorizontalSplit;
    else if (n <= 2)
        down = SplitOverlay ? w.OverlaySplit : w.NoSplit;
    else
        down = SplitOverlay ? w.FourSplit1 : w.FourSplit2;
    SetDown(down, true);
}

void TDataAnalysis::Speed3CompClick(QObject* Sender)
{
    // A click on the button has already changed its state, while the menu item has not touched it,
    // so the button is inverted here for the menu alone.
    if (Sender == N3componentanalysis1) Speed3Comp->SetDown(!Speed3Comp->Down());
    ThreeCompPanel->setVisible(Speed3Comp->Down());
    // This is the opposite of the new state: true once the analysis has been switched off, false
    // while it is on.
    ThreeComponentAnalysisWasOn = !Speed3Comp->Down();
    if (Speed3Comp->Down()) {
        PlotMode = "Wigglemode";
        ManualPick->setChecked(true);
        PhaseFollower->setEnabled(false);
        ContinuousPick->setEnabled(false);
        // Released before it is disabled, so it cannot stay pressed while the user has no way to
        // release it.
        LoadSecPicks->SetDown(false);
        LoadSecPicks->setEnabled(false);
        ThreeCompSortBox->setCurrentIndex(0);
        WriteVelocityEdit(*this);
        ThreeComponentPolarisationChecked = ThreeCompPolarisation->isChecked();
        PanelCount = 2;
        DisplayEnergyDecay = false;
        HelpContext = 17700;
        // The layer panel gives way to this one. It must be hidden before the heights are measured
        // below, or its room would still be counted.
        if (SpeedLayerShow->Down()) {
            SpeedLayerShow->SetDown(false);
            SecondLine1->setEnabled(true);
            LayerShowPanel->setVisible(false);
            LayerShowPanel->setEnabled(false);
        }
        CheckThreeComponentHeaders(SlotFileName[1]);
    } else {
        // Switching off frees the pick controls again, but PlotMode, PanelCount and the manual
        // pick choice stay as switching on left them.
        HelpContext = 10000;
        ThreeCompPolarisation->setChecked(false);
        PhaseFollower->setEnabled(true);
        ContinuousPick->setEnabled(true);
        LoadSecPicks->setEnabled(true);
    }
    // The order matters: panel visibility first, then the measuring, then PlotHeight 0, which
    // makes FormResize see a changed size and lay out and replot.
    MeasureOptionPanelsHeight(*this, OptionPanelsHeight);
    PlotHeight = 0;
    FormResize(Sender);
}

void TDataAnalysis::SpeedGPSComClick(QObject* Sender)
{
    // The menu item has toggled itself, so the button follows it; after a click on the button the
    // next line brings the menu item into step instead.
    if (Sender == GpsComSynchronization) SpeedGPSCom->SetDown(GpsComSynchronization->isChecked());
    GpsComSynchronization->setChecked(SpeedGPSCom->Down());
    GPSSynchronizationPanel->setVisible(GpsComSynchronization->isChecked());
    MeasureOptionPanelsHeight(*this, OptionPanelsHeight);
    PlotHeight = 0;
    FormResize(GpsComSynchronization);
    // Closing the panel also ends the connection. Releasing ActivatePort matters beyond this
    // panel, because LineMapAfterOpening leaves the line map alone while that button is down.
    if (!GpsComSynchronization->isChecked()) {
        if (Serial1->isOpen()) Serial1->close();
        ActivatePort->SetDown(false);
    }
}
