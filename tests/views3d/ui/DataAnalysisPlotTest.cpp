// The analysis window's panel plot and its scrolling and zoom: the overlay of two lines, the
// secondary zoom, the three-component selection, the header options of every file, the scroll
// handlers, the stored zoom and the info line.

#include "AnalysisTestSupport.h"

#include "display/DataShowState.h"
#include "display/ui/DialogControls.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/ui/MainForms.h"
#include "state/GlobalSettings.h"
#include "display/WindowZoom.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QLabel>
#include <QScrollBar>

#include <cmath>

namespace {

using AnalysisPlotTest = AnalysisWindowTest;

// True when the three channels are equal. The merge test uses it to tell pixels drawn with the
// grey palette from those drawn with the colour palette.
bool Grey(QRgb c) { return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c); }

// Without a split both panels cover the same rectangle, and panel 1 shows the bitwise AND of the
// two plots. White (0xFFFFFF) in one plot therefore leaves the other unchanged, and black always
// wins. The two work images are checked against the merged picture pixel by pixel.
TEST_F(AnalysisPlotTest, TwoLinesWithoutASplitAreMergedWithAndInTheSecondPalette)
{
    // Line A: strong on the left half, line B on the right half.
    const std::string a = Profile("A.00T", 40, 64, [](int t, int i) { return t <= 20 ? float((i % 7) * 3000 - 9000) : 0.0f; });
    // The lines are strong on opposite sides of trace 20, A from -9000 to 9000 and B from -8000 to
    // 8000, so each half of the merged picture gets its pattern from one line only.
    const std::string b = Profile("B.00T", 40, 64, [](int t, int i) { return t > 20 ? float((i % 5) * 4000 - 8000) : 0.0f; });
    TDataAnalysis& w = Open();
    ActivePalette = 1; // a colour palette for the primary line
    SetActivePalette(PaletteTable[1].red, PaletteTable[1].green, PaletteTable[1].blue);
    SetAnalysisPalette(w, AppPalette);
    OverlayPalette = 3; // "Gray1" for the second line
    Slot(1, a);
    Slot(2, b);
    ShowSecondLine = true;
    // The flags for the second line must be set before this call, which lays the panels out from
    // them; the assertion below needs both panels on one rectangle.
    ArrangeAnalysisPanels(w, true, nullptr);
    ASSERT_EQ(w.Image2->geometry(), w.Image1->geometry());

    AnalysisPanelPlot plot;
    PlotAnalysisPanel(w, 1, a, plot);
    // This copy has to be taken before panel 2 is plotted: afterwards Image1Work holds the merged
    // picture, as the last check of this test shows. Everything is converted to RGB32 because
    // QImage compares images of different formats as unequal.
    const QImage first = w.Image1Work->Picture().convertToFormat(QImage::Format_RGB32);
    PlotAnalysisPanel(w, 2, b, plot);
    const QImage second = w.Image2Work->Picture().convertToFormat(QImage::Format_RGB32);
    const QImage merged = w.Image1->Picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(first.size(), merged.size());
    ASSERT_EQ(second.size(), merged.size());

    bool colourInFirst = false;
    for (int y = 0; y < merged.height(); ++y)
        for (int x = 0; x < merged.width(); ++x) {
            const QRgb p = first.pixel(x, y), q = second.pixel(x, y);
            // The mask drops the unused top byte of RGB32. As an example, 0xFF8000 from the first
            // plot and 0x808080 from the second give 0x808000.
            ASSERT_EQ(merged.pixel(x, y) & 0xFFFFFFu, (p & q) & 0xFFFFFFu) << x << "," << y;
            ASSERT_TRUE(Grey(q)) << x << "," << y;
            colourInFirst = colourInFirst || !Grey(p);
        }
    // Guards against an empty proof: had the first line been drawn in greys as well, the checks in
    // the loop would pass without showing that two palettes were used.
    EXPECT_TRUE(colourInFirst);
    EXPECT_TRUE(w.Image2->isHidden());
    EXPECT_TRUE(w.Image2Info->isHidden());
    // The primary palette is active again.
    EXPECT_EQ(ActivePalette, 1);
    EXPECT_EQ(w.Image1Work->Picture().convertToFormat(QImage::Format_RGB32), merged);
}

TEST_F(AnalysisPlotTest, SecondaryZoomNoDrawsTheOtherPanelsAtZoomOne)
{
    TPlotOptions options;
    PlotOptions = &options;
    // The global points at a local object, so it has to be cleared on every way out, including the
    // early return of a failed ASSERT. Being declared after the options, this guard is destroyed
    // before them.
    struct Restore {
        ~Restore() { PlotOptions = nullptr; }
    } restore;
    options.SecondaryZoomBox->SetItemIndex(1); // "no"
    TDataAnalysis& w = OpenTwoLines();
    SplitVertical = true;
    w.Reset1Click(w.Reset1);
    // The extent at zoom 1 is the yardstick for the rest of the test: a panel that follows a
    // twofold zoom shows half of it, one that does not shows all of it.
    const double full = PanelPlotGeometry[1].XExtent;
    ASSERT_GT(full, 0.0);
    EXPECT_NEAR(PanelPlotGeometry[2].XExtent, full, 1e-9);

    // The zoom is centred on the left and upper edge of slot 1. Panel 1 is halved, while panel 2
    // keeps its full extent in both directions.
    ApplyZoomAroundPoint(w, true, 1, 2.0f, 2.0f, SlotPlotXStart[1], SlotYMin[1]);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 2.0f);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.YScale, 2.0f);
    EXPECT_NEAR(PanelPlotGeometry[1].XExtent, full / 2, 1e-6);
    EXPECT_NEAR(PanelPlotGeometry[2].XExtent, full, 1e-6);
    EXPECT_NEAR(PanelPlotGeometry[2].YExtent, double(SlotYMax[2]) - SlotYMin[2], 1.0);
    // "yes": panel 2 follows.
    options.SecondaryZoomBox->SetItemIndex(0);
    // Changing the box alone is not enough here; the replot lets panel 2 be drawn with the new
    // choice.
    w.SpeedButton6Click(w.SpeedButton6);
    EXPECT_NEAR(PanelPlotGeometry[2].XExtent, full / 2, 1e-6);
}

TEST_F(AnalysisPlotTest, ComponentsInViewXzShowEveryThirdTraceFromTheComponent)
{
    TDataAnalysis& w = OpenTwoLines(30, 32);
    SplitVertical = true;
    ArrangeAnalysisPanels(w, true, nullptr);
    w.Speed3Comp->SetDown(true);
    w.ThreeCompSortBox->setCurrentIndex(1); // "components"
    w.ThreeCompView->setCurrentIndex(2);    // "xz"
    AnalysisPanelPlot plot;
    PlotAnalysisPanel(w, 1, SlotFileName[1], plot);
    EXPECT_EQ(NthTrace, 3);
    EXPECT_EQ(FirstTrace, 1); // traces 1, 4, 7, ...
    // rfind with position 0 can only match at the start of the text, so a result of 0 means that
    // the info line begins with this prefix.
    EXPECT_EQ(w.Image1Info->text().toStdString().rfind("x-component of ", 0), 0u);
    PlotAnalysisPanel(w, 2, SlotFileName[2], plot);
    EXPECT_EQ(NthTrace, 3);
    EXPECT_EQ(FirstTrace, 3); // traces 3, 6, 9, ...
    EXPECT_EQ(w.Image2Info->text().toStdString().rfind("y-component of ", 0), 0u);
    // "ensembles" shows every trace.
    w.ThreeCompSortBox->setCurrentIndex(0);
    PlotAnalysisPanel(w, 2, SlotFileName[2], plot);
    EXPECT_EQ(NthTrace, 1);
    EXPECT_EQ(FirstTrace, 1);
}

TEST_F(AnalysisPlotTest, HeaderOptionsOfEveryFileWithTheOverlayKeepThePrimaryModeAndScales)
{
    // The mode and scale are set before each Profile call so that each file is written under its
    // own options: B under Wigglemode and 7, A under Pointmode and 2.
    PlotMode = "Wigglemode";
    PlotScale = 7.0f;
    const std::string b = Profile("B.00T", 20, 32);
    PlotMode = "Pointmode";
    PlotScale = 2.0f;
    WiggleScale = 0.5f;
    const std::string a = Profile("A.00T", 20, 32);
    TDataAnalysis& w = Open();
    Slot(1, a);
    Slot(2, b);
    ShowSecondLine = true;
    SplitOverlay = true;
    HeaderPlotOptionsAlways = true;
    ArrangeAnalysisPanels(w, true, nullptr);
    // The value 3 differs from the 7 and the 2 in force when the files were written, so the checks
    // can tell a scale that was kept from one taken out of a header.
    PlotScale = 3.0f; // the scale in force, not the header's
    AnalysisPanelPlot plot;
    PlotAnalysisPanel(w, 1, a, plot);
    EXPECT_EQ(PlotMode, "Pointmode");
    EXPECT_FLOAT_EQ(PlotScale, 3.0f);
    EXPECT_EQ(SavedPlotMode, "Pointmode");
    // Plotting the second line must not switch to its own Wigglemode and 7, since both lines share
    // one picture setting; the mode of the primary line stays in force.
    PlotAnalysisPanel(w, 2, b, plot);
    EXPECT_EQ(PlotMode, "Pointmode");
    EXPECT_FLOAT_EQ(PlotScale, 3.0f);
    EXPECT_FLOAT_EQ(WiggleScale, 0.5f);
}

TEST_F(AnalysisPlotTest, DraggingTheThumbDoesNotReplotReleasingItDoes)
{
    TDataAnalysis& w = OpenTwoLines();
    SplitVertical = true;
    w.Reset1Click(w.Reset1);
    // A time zoom of 2 leaves half of the range hidden, which gives the vertical bar a step
    // greater than 0 to scroll by.
    ApplyZoomAroundPoint(w, true, 1, 1.0f, 2.0f, SlotPlotXStart[1], SlotYMin[1]);
    ASSERT_GT(YScrollStep[1], 0.0);
    const int before = Plots(1);
    w.VerScrollBar1->setSliderDown(true);
    w.VerScrollBar1->setValue(6);
    w.VerScrollBar1->setValue(8);
    EXPECT_EQ(Plots(1), before);
    w.VerScrollBar1->setSliderDown(false);
    // Two moves of the held thumb lead to a single replot on release, and the last position
    // counts: the offset is 8 steps, not 6.
    EXPECT_EQ(Plots(1), before + 1);
    EXPECT_NEAR(YScrollOffset[1], 8 * YScrollStep[1], 1e-9);
    EXPECT_NEAR(PanelPlotGeometry[1].YStart, SlotYMin[1] + 8 * YScrollStep[1], 1.0);
}

TEST_F(AnalysisPlotTest, PanelOneAtItsOldPositionDoesNotReplotPanelTwoAlwaysDoes)
{
    TDataAnalysis& w = OpenTwoLines();
    SplitVertical = true;
    w.Reset1Click(w.Reset1);
    ApplyZoomAroundPoint(w, true, 1, 1.0f, 2.0f, SlotPlotXStart[1], SlotYMin[1]);
    int position = w.VerScrollBar1->value();
    const int before = Plots(1);
    // The position passed is the one the bar already has, so panel 1's handler finds nothing to
    // do. The same kind of call to the second bar replots, and its TrackCode call does not, as
    // with a thumb still being dragged.
    w.VerScrollBar1Scroll(w.VerScrollBar1, ScrollCode::Position, position);
    EXPECT_EQ(Plots(1), before);
    w.VerScrollBar2Scroll(w.VerScrollBar2, ScrollCode::Position, position);
    EXPECT_EQ(Plots(1), before + 1);
    w.VerScrollBar2Scroll(w.VerScrollBar2, ScrollCode::TrackCode, position);
    EXPECT_EQ(Plots(1), before + 1);
}

TEST_F(AnalysisPlotTest, WithAVerticalSplitPanelTwoFollowsOnlyWithSynchronizedScrolling)
{
    TDataAnalysis& w = OpenTwoLines();
    SplitVertical = true;
    w.Reset1Click(w.Reset1);
    ApplyZoomAroundPoint(w, true, 1, 1.0f, 2.0f, SlotPlotXStart[1], SlotYMin[1]);
    for (bool synchronize : {false, true}) {
        SCOPED_TRACE(synchronize);
        SynchronizeScrollingChecked = synchronize;
        // Both bars go back to 0 in each pass. Otherwise bar 1 would still stand at 5 in the
        // second pass, and a QScrollBar emits no valueChanged when it is set to the value it has.
        w.VerScrollBar1->setValue(0);
        w.VerScrollBar2->setValue(0);
        const double before = PanelPlotGeometry[2].YStart;
        w.VerScrollBar1->setValue(5);
        EXPECT_EQ(w.VerScrollBar2->value(), synchronize ? 5 : 0);
        if (synchronize) {
            EXPECT_GT(PanelPlotGeometry[2].YStart, before);
        } else {
            EXPECT_DOUBLE_EQ(PanelPlotGeometry[2].YStart, before);
        }
    }
}

TEST_F(AnalysisPlotTest, KeepStoresTheZoomAtOnceAndReleasingItChangesNothing)
{
    TDataAnalysis& w = OpenTwoLines();
    w.Reset1Click(w.Reset1);
    // The point lies away from the slot's corner, so that the offsets compared below are not just
    // those of an unscrolled view.
    ApplyZoomAroundPoint(w, true, 1, 2.0f, 2.0f, SlotPlotXStart[1] + 3.0, SlotYMin[1] + 10.0);
    const double x0 = XScrollOffset[1], y0 = YScrollOffset[1];
    w.SpeedButton20->click();
    EXPECT_TRUE(w.SpeedButton20->Down());
    EXPECT_EQ(w.SpeedButton20->text().toStdString(), "kept");
    EXPECT_FLOAT_EQ(SavedZoomX, 2.0f);
    EXPECT_FLOAT_EQ(SavedZoomY, 2.0f);
    // The stored origin is a position on the axis, not a scroll offset: with a plot start of 2 and
    // an offset of 3 it would be 5.
    EXPECT_DOUBLE_EQ(SavedZoomX0, SlotPlotXStart[1] + x0);
    w.SpeedButton20->click();
    EXPECT_EQ(w.SpeedButton20->text().toStdString(), "keep");
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 2.0f);
    EXPECT_DOUBLE_EQ(XScrollOffset[1], x0);
    EXPECT_DOUBLE_EQ(YScrollOffset[1], y0);
    // A reset from its button releases "keep" and brings the zoom back to 1.
    w.SpeedButton20->click();
    w.Reset1Click(w.SpeedButton10);
    EXPECT_FALSE(w.SpeedButton20->Down());
    EXPECT_EQ(w.SpeedButton20->text().toStdString(), "keep");
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 1.0f);
}

TEST_F(AnalysisPlotTest, GetZoomSnapsToAScrollStepAndASecondGetGivesTheSameView)
{
    TDataAnalysis& w = OpenTwoLines();
    w.Reset1Click(w.Reset1);
    // A stored zoom of 0 does nothing.
    const int before = Plots(1);
    w.getzoomvalues1Click(w.getzoomvalues1);
    EXPECT_EQ(Plots(1), before);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 1.0f);

    SavedZoomX = 4.0f;
    SavedZoomY = 2.0f;
    SavedZoomX0 = SlotPlotXStart[1] + 4.3; // between two scroll steps
    SavedZoomY0 = SlotYMin[1] + 9.7;
    w.getzoomvalues1Click(w.getzoomvalues1);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 4.0f);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.YScale, 2.0f);
    ASSERT_GT(XScrollStep[1], 0.0);
    ASSERT_GT(YScrollStep[1], 0.0);
    // The x step: the hidden 3/4 of the slot's extent over the bar's 40 positions.
    EXPECT_NEAR(XScrollStep[1], (double(SlotXMax[1]) - SlotXMin[1]) * 0.75 / 40, 1e-6);
    // The offset must be a whole number of steps. For an extent of 20 the step is 20 x 0.75 / 40 =
    // 0.375; 4.3 / 0.375 = 11.47 rounds to bar position 11, which gives an offset of 4.125 instead
    // of 4.3.
    const double steps = XScrollOffset[1] / XScrollStep[1];
    EXPECT_NEAR(steps, std::round(steps), 1e-9);
    EXPECT_EQ(w.HorScrollBar1->value(), int(std::lround(4.3 / XScrollStep[1])));
    const double x1 = XScrollOffset[1], y1 = YScrollOffset[1];
    // A copy, because the next call replots and writes the panel's geometry anew. The second get
    // must land on the same step and not move on from the first result.
    const PlotViewState view = PanelPlotGeometry[1];
    w.getzoomvalues1Click(w.getzoomvalues1);
    EXPECT_DOUBLE_EQ(XScrollOffset[1], x1);
    EXPECT_DOUBLE_EQ(YScrollOffset[1], y1);
    EXPECT_DOUBLE_EQ(PanelPlotGeometry[1].XStart, view.XStart);
    EXPECT_DOUBLE_EQ(PanelPlotGeometry[1].YStart, view.YStart);
}

TEST_F(AnalysisPlotTest, AnInfoLineTooLongForItsPanelShowsTheShortName)
{
    // Only the part after the last slash or backslash is kept, in capitals, behind a fixed
    // "/.../".
    EXPECT_EQ(ShortenedPanelFileName("/data/project/PROCDATA/line17.03T"), "/.../LINE17.03T");
    EXPECT_EQ(ShortenedPanelFileName("C:\\p\\ROHDATA\\l1.dat"), "/.../L1.DAT");
    TDataAnalysis& w = OpenTwoLines(20, 32);
    NumberOfTraces = 20;
    SamplesPerTrace = 32;
    const std::string name = "/a/rather/long/folder/name/that/does/not/fit/into/the/panel/line.00t";
    // The width of the panel decides between the two forms: at 200 pixels the full path does not
    // fit, at 2000 it does. The counts come from the globals set above.
    w.Image1->resize(200, 50);
    ShowPanelInfoLine(w, w.Image1Info, w.Image1, 1, name);
    EXPECT_EQ(w.Image1Info->text().toStdString(), "1. /.../LINE.00T / traces: 20 / samples: 32");
    w.Image1->resize(2000, 50);
    ShowPanelInfoLine(w, w.Image1Info, w.Image1, 1, name);
    EXPECT_EQ(w.Image1Info->text().toStdString(), "1. " + name + " / traces: 20 / samples: 32");
    // Not rewritten while a scroll handler runs.
    ScrollHandlerBusy = true;
    ShowPanelInfoLine(w, w.Image1Info, w.Image1, 1, "x");
    EXPECT_EQ(w.Image1Info->text().toStdString(), "1. " + name + " / traces: 20 / samples: 32");
}

// The window with two lines zoomed twofold along x, and the plot options serving it.
class PlotOptionsForTheWindow : public AnalysisWindowTest {
protected:
    void SetUp() override
    {
        AnalysisWindowTest::SetUp();
        TDataAnalysis& w = OpenTwoLines();
        w.Reset1Click(w.Reset1);
        // Only x is zoomed, so the two scale fields show different values and a mix-up of the axes
        // would be noticed.
        ApplyZoomAroundPoint(w, true, 1, 2.0f, 1.0f, SlotPlotXStart[1], SlotYMin[1]);
        options = std::make_unique<TPlotOptions>();
        PlotOptions = options.get();
        PlotOptionsTarget = 1;
    }
    void TearDown() override
    {
        // The global is cleared while the form still exists; the form itself is destroyed later,
        // with the fixture's members.
        PlotOptions = nullptr;
        PlotOptionsTarget = 0;
    }
    std::unique_ptr<TPlotOptions> options;
};

TEST_F(PlotOptionsForTheWindow, ClosingThemKeepsTheZoomAndReplots)
{
    const int before = Plots(1);
    // Nothing was edited, so closing must write back the same zoom and cause exactly one replot.
    options->FormClose();
    EXPECT_EQ(Plots(1), before + 1);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 2.0f);
}

// They show the window's own zoom, and a scale typed there zooms the window, not the main
// window.
TEST_F(PlotOptionsForTheWindow, TheyShowAndSetItsOwnZoom)
{
    options->FormActivate();
    EXPECT_EQ(options->XScaleEdit->text().toStdString(), "2");
    EXPECT_EQ(options->YScaleEdit->text().toStdString(), "1");
    SetEditText(options->XScaleEdit, "3");
    // The typed scale is taken over when the form closes. The y scale was not touched and stays at
    // 1.
    options->FormClose();
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.XScale, 3.0f);
    EXPECT_FLOAT_EQ(AnalysisWindowZoom.YScale, 1.0f);
    EXPECT_EQ(window->HorScrollBar1->maximum(), 30); // ScrollSize 10 x zoom 3
    EXPECT_FLOAT_EQ(XWindowScale, 1.0f);             // the main window's zoom
}

} // namespace
