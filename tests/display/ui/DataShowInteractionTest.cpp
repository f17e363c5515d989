// The main window's interaction driven as a user does: synthetic mouse events on the plot
// box, the speed buttons, the menu items and the keys.

#include "DataShowTestSupport.h"
#include "LayerShowTestSupport.h"

#include "base/FileNames.h"
#include "base/Progress.h"
#include "display/ui/DataZoomForm.h"
#include "display/DisplayGains.h"
#include "display/LayerShow.h"
#include "state/MainWindowState.h"
#include "display/MouseReadout.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/PlotScale.h"
#include "display/ProfilePlot.h"
#include "display/SettingsFile.h"
#include "display/SyntheticProfile.h"
#include "platform/FontDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

class MainWindowInteraction : public MainWindowPlotTest {
protected:
    void SetUp() override
    {
        MainWindowPlotTest::SetUp();
        resetReadouts();
    }
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        SetFontDialogResponder({});
        MainWindowPlotTest::TearDown();
        resetReadouts();
    }
    static void resetReadouts()
    {
        resetMouseReadoutState();
        resetLayerShowState();
    }

    // A float profile of 40 traces 0.5 m apart and 64 samples of 1 ns.
    std::string MakeProfile(const std::string& name, const std::function<float(int, int)>& value)
    {
        SyntheticProfile p;
        p.Traces = 40;
        p.Samples = 64;
        p.Format = 3;
        p.TraceIncrement = 0.5f;
        const std::string file = dir.file(name);
        EXPECT_TRUE(WriteSyntheticProfile(file, p, value));
        resetSharedState();
        return file;
    }

    // The main window with the profile loaded through File > "&Load".
    TDataShow& StartWithProfile(const std::function<float(int, int)>& value = [](int k, int i) {
        return float((k * 37 + i * 11) % 200 - 100);
    })
    {
        TDataShow& w = start();
        w.show();
        const std::string file = MakeProfile("LINE1.00T", value);
        Dialogs().queueFileChoice({file});
        w.load1->trigger();
        EXPECT_TRUE(Dialogs().messages().empty());
        // The first activation and the layout of the shown window are done before the test.
        QApplication::processEvents();
        return w;
    }

    // The pixel of Image1 over (distance, time) of the current view.
    static QPoint PixelOf(double distance, double time)
    {
        const PlotViewState& v = MainPlotGeometry;
        return {PlotMarginLeft + int(std::lround((distance - v.XStart) / SlotXPerPixel[1])),
                PlotMarginTop + int(std::lround((time - v.YStart) / SlotYPerPixel[1]))};
    }

    static std::string Line(const QListWidget* list, int row) { return list->item(row)->text().toStdString(); }

    struct View {
        double xStart, xEnd, yStart, yEnd;
    };
    static View CurrentView()
    {
        const PlotViewState& v = MainPlotGeometry;
        return {v.XStart, v.XEnd, v.YStart, v.YEnd};
    }

    // A rubber band dragged from `from` to `to` in zoom mode.
    static void DragZoom(TDataShow& w, QPoint from, QPoint to)
    {
        w.SpeedButton9->click();
        QTest::mousePress(w.Image1, Qt::LeftButton, {}, from);
        QTest::mouseMove(w.Image1, (from + to) / 2);
        QTest::mouseMove(w.Image1, to);
        QTest::mouseRelease(w.Image1, Qt::LeftButton, {}, to);
    }
};

TEST_F(MainWindowInteraction, TheReadOutFollowsTheMouseOverThePlot)
{
    TDataShow& w = StartWithProfile();
    ASSERT_GT(SlotXPerPixel[1], 0.0f);
    // The view starts at 1234.5678 m: the read-out at the data area's corner.
    MainPlotGeometry.XStart = 1234.5678;
    MainPlotGeometry.YStart = 12.345678;
    QTest::mouseMove(w.Image1, QPoint(PlotMarginLeft, PlotMarginTop));
    EXPECT_EQ(Line(w.ShowCoordinates, 0), "x: 1234.6");
    EXPECT_EQ(Line(w.ShowCoordinates, 1), "y: 12.346");
    // Without the depth axis and the amplitudes ticked their lines stay empty.
    EXPECT_EQ(Line(w.ShowDepthAmplitude, 0), "");
    EXPECT_EQ(Line(w.ShowDepthAmplitude, 1), "");

    ShowDepthAxis = true;
    PlotVelocity = 0.1f;
    MainPlotGeometry.YStart = 20.0;
    // (A move to where the mouse already is reports nothing.)
    QTest::mouseMove(w.Image1, QPoint(PlotMarginLeft, PlotMarginTop + 1));
    QTest::mouseMove(w.Image1, QPoint(PlotMarginLeft, PlotMarginTop));
    EXPECT_EQ(Line(w.ShowDepthAmplitude, 1), "d: 1.00000"); // 20 ns at 0.1 m/ns, two-way
}

TEST_F(MainWindowInteraction, TheAmplitudeReadOutShowsTheSampleUnderTheMouseAndReadsTheHeaderOnce)
{
    // Trace 3 (at 1 m), sample 5 (at 4 ns) holds 0.000123, trace 7 sample 9 holds 1500.
    TDataShow& w = StartWithProfile([](int k, int i) {
        if (k == 3 && i == 5) return 0.000123f;
        if (k == 7 && i == 9) return 1500.0f;
        return 0.25f;
    });
    w.ShowAmplitudes->trigger();
    ASSERT_TRUE(w.ShowAmplitudes->isChecked());
    CurrentTraceHeader.TraceNumber = 777;

    QTest::mouseMove(w.Image1, PixelOf(1.0, 4.0));
    EXPECT_EQ(Line(w.ShowDepthAmplitude, 0), "A:1.23E-4");
    QTest::mouseMove(w.Image1, PixelOf(3.0, 8.0));
    EXPECT_EQ(Line(w.ShowDepthAmplitude, 0), "A:1500");
    for (int i = 0; i < 10; ++i) QTest::mouseMove(w.Image1, PixelOf(0.5 * i, 2.0 * i));
    EXPECT_EQ(ReadoutHeaderReads, 1);
    // The shared trace header is what it was before the read-out.
    EXPECT_EQ(int(CurrentTraceHeader.TraceNumber), 777);

    // Outside the profile the amplitude is 0; unticked the line is emptied.
    QTest::mouseMove(w.Image1, QPoint(1, 1));
    EXPECT_EQ(Line(w.ShowDepthAmplitude, 0), "A:0.00E+0");
    w.ShowAmplitudes->trigger();
    QTest::mouseMove(w.Image1, PixelOf(1.0, 4.0));
    EXPECT_EQ(Line(w.ShowDepthAmplitude, 0), "");

    // A rewritten header is read again.
    std::filesystem::last_write_time(DataFilePairRule(SlotFileName[1]),
                                     std::filesystem::last_write_time(DataFilePairRule(SlotFileName[1])) +
                                         std::chrono::seconds(5));
    w.ShowAmplitudes->trigger();
    QTest::mouseMove(w.Image1, PixelOf(1.0, 5.0));
    EXPECT_EQ(ReadoutHeaderReads, 2);
}

TEST_F(MainWindowInteraction, AZoomRectangleDraggedFromEitherCornerZoomsToTheSameRange)
{
    TDataShow& w = StartWithProfile();
    const QPoint upperLeft = PixelOf(4.0, 10.0);
    const QPoint lowerRight = PixelOf(12.0, 30.0);

    w.SpeedButton9->click();
    EXPECT_TRUE(ZoomModeActive);
    EXPECT_TRUE(w.SpeedButton9->Down());
    EXPECT_EQ(w.WorkingInfo->text(), "Choose zoom range in primary line using the left mouse key");
    w.SpeedButton9->SetDown(false);
    ZoomModeActive = false;

    DragZoom(w, upperLeft, lowerRight);
    EXPECT_FALSE(ZoomModeActive);
    EXPECT_FALSE(w.SpeedButton9->Down());
    EXPECT_EQ(w.WorkingInfo->text(), "");
    const View first = CurrentView();
    const float xScale = XWindowScale, yScale = YWindowScale;
    EXPECT_GT(xScale, 2.0f);
    EXPECT_GT(yScale, 2.0f);
    EXPECT_NEAR(first.xStart, 4.0, 0.05);
    EXPECT_NEAR(first.yStart, 10.0, 1.0);

    w.ResetButton->click();
    EXPECT_FLOAT_EQ(XWindowScale, 1.0f);
    EXPECT_FALSE(w.ResetButton->Down());

    DragZoom(w, QPoint(upperLeft.x(), lowerRight.y()), QPoint(lowerRight.x(), upperLeft.y()));
    const View second = CurrentView();
    EXPECT_FLOAT_EQ(XWindowScale, xScale);
    EXPECT_FLOAT_EQ(YWindowScale, yScale);
    EXPECT_DOUBLE_EQ(second.xStart, first.xStart);
    EXPECT_DOUBLE_EQ(second.xEnd, first.xEnd);
    EXPECT_DOUBLE_EQ(second.yStart, first.yStart);
    EXPECT_DOUBLE_EQ(second.yEnd, first.yEnd);
}

TEST_F(MainWindowInteraction, TheRubberBandLeavesNoTraceAndAFlatRectangleDoesNotZoom)
{
    TDataShow& w = StartWithProfile();
    const QImage before = w.Image1->Picture();
    const QPoint from = PixelOf(2.0, 5.0);
    w.SpeedButton9->click();
    QTest::mousePress(w.Image1, Qt::LeftButton, {}, from);
    QTest::mouseMove(w.Image1, from + QPoint(60, 40));
    EXPECT_NE(w.Image1->Picture(), before);
    QTest::mouseMove(w.Image1, from + QPoint(90, 10));
    // Back to the start's column: a rectangle without width.
    QTest::mouseMove(w.Image1, from + QPoint(0, 30));
    QTest::mouseRelease(w.Image1, Qt::LeftButton, {}, from + QPoint(0, 30));
    EXPECT_EQ(w.Image1->Picture(), before);
    EXPECT_FLOAT_EQ(XWindowScale, 1.0f);
    EXPECT_FALSE(ZoomModeActive);
}

TEST_F(MainWindowInteraction, ZoomStepsGrowByATenthAndNeverGoBelowOne)
{
    TDataShow& w = StartWithProfile();
    for (int i = 0; i < 10; ++i) w.SpeedButton12->click();
    EXPECT_NEAR(XWindowScale, std::pow(1.1, 10), 1e-4);
    EXPECT_NEAR(YWindowScale, std::pow(1.1, 10), 1e-4);
    EXPECT_FALSE(w.SpeedButton12->Down());
    EXPECT_EQ(w.ScrollBar1->maximum(), RoundToInt(ScrollSize * double(XWindowScale)));
    for (int i = 0; i < 20; ++i) w.SpeedButton13->click();
    EXPECT_FLOAT_EQ(XWindowScale, 1.0f);
    EXPECT_FLOAT_EQ(YWindowScale, 1.0f);
    EXPECT_FALSE(w.SpeedButton13->Down());

    // Pixels per trace: the steps change the trace width; manual zoom is refused.
    PixelPlotMode = true;
    PixelsPerTraceFactor = 2.0f;
    w.SpeedButton12->click();
    EXPECT_FLOAT_EQ(PixelsPerTraceFactor, 2.2f);
    w.SpeedButton9->click();
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"manual zooming not allowed for pointmode PixelsPerTrace"}));
    EXPECT_FALSE(w.SpeedButton9->Down());
    EXPECT_FALSE(ZoomModeActive);
}

TEST_F(MainWindowInteraction, AutoscrollRunsToTheEndOfTheProfileAndBack)
{
    TDataShow& w = StartWithProfile();
    for (int i = 0; i < 10; ++i) w.SpeedButton12->click();
    const int last = w.ScrollBar1->maximum();
    ASSERT_GT(last, 5);
    ASSERT_GT(MainPlotGeometry.ScrollStepX, 0.0);
    ScriptedProgress progress;
    SetProgressReporter(&progress);

    w.SpeedButton1->click();
    EXPECT_EQ(w.ScrollBar1->value(), last);
    EXPECT_EQ(progress.pumps, last);
    EXPECT_DOUBLE_EQ(MainPlotGeometry.ScrollOffsetX, last * MainPlotGeometry.ScrollStepX);
    EXPECT_NEAR(MainPlotGeometry.XEnd, SlotXMax[1], MainPlotGeometry.ScrollStepX);
    EXPECT_FALSE(AutoscrollRight);
    EXPECT_TRUE(w.SpeedButton3->Down());
    EXPECT_FALSE(w.SpeedButton1->Down());

    w.SpeedButton2->click();
    EXPECT_EQ(w.ScrollBar1->value(), 0);
    EXPECT_DOUBLE_EQ(MainPlotGeometry.ScrollOffsetX, 0.0);
    EXPECT_TRUE(w.SpeedButton3->Down());
}

TEST_F(MainWindowInteraction, CancelOrTheStopButtonEndsAutoscrollEarly)
{
    TDataShow& w = StartWithProfile();
    for (int i = 0; i < 10; ++i) w.SpeedButton12->click();
    ASSERT_GT(w.ScrollBar1->maximum(), 5);
    ScriptedProgress progress;
    SetProgressReporter(&progress);

    // The Cancel button of the status window, pressed during the third step.
    progress.step = [](int pump) {
        if (pump == 3) CancelRequested = true;
    };
    w.SpeedButton1->click();
    EXPECT_EQ(w.ScrollBar1->value(), 3);
    EXPECT_TRUE(w.SpeedButton3->Down());

    // The stop button, during the second step of the next run.
    progress.pumps = 0;
    progress.step = [&w](int pump) {
        if (pump == 2) w.SpeedButton3->click();
    };
    w.SpeedButton1->click();
    EXPECT_EQ(w.ScrollBar1->value(), 5);
    EXPECT_FALSE(AutoscrollRight);

    // Pressing "right" again while it runs starts no second loop; "left" turns it round.
    progress.pumps = 0;
    int depth = 0, deepest = 0;
    progress.step = [&](int pump) {
        ++depth;
        deepest = std::max(deepest, depth);
        if (pump == 1) w.SpeedButton1->click();
        if (pump == 2) w.SpeedButton2->click();
        --depth;
    };
    w.SpeedButton1->click();
    EXPECT_EQ(deepest, 1);
    EXPECT_EQ(w.ScrollBar1->value(), 0);
    EXPECT_EQ(progress.pumps, 2 + 7); // 5 -> 7 forward, then back to 0
}

TEST_F(MainWindowInteraction, ScrollBarsMoveTheViewAlongTheProfileAndInTime)
{
    TDataShow& w = StartWithProfile();
    for (int i = 0; i < 10; ++i) w.SpeedButton12->click();
    const double step = MainPlotGeometry.ScrollStepX;
    const double x0 = MainPlotGeometry.XStart;
    w.ScrollBar1->setValue(4);
    EXPECT_DOUBLE_EQ(MainPlotGeometry.ScrollOffsetX, 4 * step);
    EXPECT_NEAR(MainPlotGeometry.XStart, x0 + 4 * step, 1e-4);

    // In time the visible traces are drawn again for the new window.
    const QImage before = w.Image1->Picture();
    const double y0 = MainPlotGeometry.YStart;
    w.ScrollBar2->setValue(3);
    EXPECT_DOUBLE_EQ(MainPlotGeometry.ScrollOffsetY, 3 * MainPlotGeometry.ScrollStepY);
    EXPECT_GT(MainPlotGeometry.YStart, y0);
    EXPECT_EQ(MainPlotGeometry.FirstSampleNo, RoundToInt((MainPlotGeometry.YStart - StartTime) / TimeIncrement) + 1);
    EXPECT_NE(w.Image1->Picture(), before);
}

TEST_F(MainWindowInteraction, TheReplotButtonKeepsTheScrollUnlessThePlotOptionsAreOpen)
{
    TDataShow& w = StartWithProfile();
    for (int i = 0; i < 10; ++i) w.SpeedButton12->click();
    w.ScrollBar1->setValue(3);
    // Options hidden: request flags 1, 0, 0, 0 (zoom and scroll kept).
    w.ReplotButton->click();
    EXPECT_EQ(w.ScrollBar1->value(), 3);
    EXPECT_GT(MainPlotGeometry.ScrollOffsetX, 0.0);
    EXPECT_FALSE(w.ReplotButton->Down());
    // Options shown: 0, 0, 1, 0 (a full set-up from the start of the profile).
    TPlotOptions options;
    PlotOptions = &options;
    options.show();
    w.ReplotButton->click();
    PlotOptions = nullptr;
    EXPECT_EQ(w.ScrollBar1->value(), 0);
    EXPECT_DOUBLE_EQ(MainPlotGeometry.ScrollOffsetX, 0.0);
}

TEST_F(MainWindowInteraction, CopyToClipboardPutsTheWindowImageOnTheClipboard)
{
    TDataShow& w = StartWithProfile();
    QApplication::clipboard()->clear();
    w.SpeedButton5->click();
    const QImage copy = QApplication::clipboard()->image();
    const int top = w.Panel1->height() / 2;
    ASSERT_EQ(copy.size(), QSize(w.ClientArea->width(), w.ClientArea->height() - top - w.ScrollBar1->height()));
    // The plot lies in it at its place in the window, its pixels unchanged.
    const QImage& plot = w.Image1->Picture();
    for (const QPoint p : {QPoint(PlotMarginLeft + 5, PlotMarginTop + 5), QPoint(plot.width() / 2, plot.height() / 2),
                           QPoint(plot.width() - 3, plot.height() - 3)})
        EXPECT_EQ(copy.pixel(w.Image1->x() + p.x(), w.Image1->y() - top + p.y()), plot.pixel(p)) << p.x();
    // Tool bar and scroll bars are back, the button up.
    EXPECT_FALSE(w.Panel1->isHidden());
    EXPECT_FALSE(w.ScrollBar1->isHidden());
    EXPECT_FALSE(w.ScrollBar2->isHidden());
    EXPECT_FALSE(w.SpeedButton5->Down());

    // The menu item copies the same way.
    QApplication::clipboard()->clear();
    w.CopyToClipboard1->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), copy.size());
}

TEST_F(MainWindowInteraction, TheFontDialogsChangeTheFontsAndTheMargins)
{
    TDataShow& w = start();
    std::vector<std::string> offered;
    bool accept = true;
    SetFontDialogResponder([&](FontDialogFont& f) {
        offered.push_back(f.Name + " " + std::to_string(f.Size));
        if (!accept) return false;
        f.Name = "DejaVu Sans";
        f.Size = 24;
        f.Color = 0x0000FF;
        f.Bold = true;
        return true;
    });
    const int barWidth = ColorBarWidth;
    w.Numberfont1->trigger();
    EXPECT_EQ(NumberFont.Name, "DejaVu Sans");
    EXPECT_EQ(NumberFont.Size, 24);
    EXPECT_EQ(NumberFont.Color, 0x0000FFu);
    EXPECT_TRUE(NumberFont.Bold);
    EXPECT_GT(ColorBarWidth, barWidth); // 8 digits of the larger font + 40
    const int bandHeight = AxisBandHeight;
    w.Textfont1->trigger();
    EXPECT_EQ(TextFont.Size, 24);
    EXPECT_GE(AxisBandHeight, bandHeight);

    accept = false;
    w.SymbolFont1->trigger();
    EXPECT_EQ(SymbolFont.Name, "Arial");
    EXPECT_EQ(SymbolFont.Size, 7);
    EXPECT_EQ(offered, (std::vector<std::string>{"Small 8", "Arial 7", "Arial 7"}));
}

TEST_F(MainWindowInteraction, F7KeepsTheZoomAndF8BringsItBack)
{
    TDataShow& w = StartWithProfile();
    for (int i = 0; i < 5; ++i) w.SpeedButton12->click();
    w.ScrollBar1->setValue(2);
    const float scale = XWindowScale;
    const double offset = MainPlotGeometry.ScrollOffsetX;
    QTest::keyClick(&w, Qt::Key_F7);
    w.ResetButton->click();
    EXPECT_FLOAT_EQ(XWindowScale, 1.0f);
    QTest::keyClick(&w, Qt::Key_F8);
    EXPECT_FLOAT_EQ(XWindowScale, scale);
    EXPECT_EQ(w.ScrollBar1->value(), 2);
    EXPECT_NEAR(MainPlotGeometry.ScrollOffsetX, offset, 1e-6);
}

TEST_F(MainWindowInteraction, TheAngleKeysChangeThePlotScale)
{
    TDataShow& w = StartWithProfile();
    const float scale = PlotScale;
    const QImage before = w.Image1->Picture();
    QTest::keyClick(&w, '>');
    EXPECT_FLOAT_EQ(PlotScale, 2 * scale);
    EXPECT_NE(w.Image1->Picture(), before);
    QTest::keyClick(&w, '<');
    QTest::keyClick(&w, '<');
    EXPECT_FLOAT_EQ(PlotScale, scale / 2);
}

TEST_F(MainWindowInteraction, TheMagnifierShowsThePlotAroundTheMouse)
{
    startAll();
    TDataShow& w = *DataShow;
    w.show();
    const std::string file = MakeProfile("LINE1.00T", [](int k, int i) { return float((k * 37 + i * 11) % 200 - 100); });
    Dialogs().queueFileChoice({file});
    w.load1->trigger();

    w.SpeedButton8->click();
    EXPECT_TRUE(MagnifierActive);
    ASSERT_TRUE(DataZoomForm->isVisible());
    QImage& zoom = DataZoomForm->Image1->Picture();
    ASSERT_FALSE(zoom.isNull());
    EXPECT_EQ(zoom.pixel(zoom.width() / 2, zoom.height() / 2), qRgb(255, 255, 255));

    const QPoint centre = PixelOf(10.0, 30.0);
    QTest::mouseMove(w.Image1, centre);
    // "* 2": each plot pixel covers 2 x 2 zoom pixels, the mouse's pixel in the middle.
    const QRect source = MagnifierSourceRect(w.Image1->Picture().size(), zoom.size(), 0.5f, centre.x(), centre.y());
    EXPECT_EQ(zoom.pixel(2 * (centre.x() - source.left()), 2 * (centre.y() - source.top())),
              w.Image1->Picture().pixel(centre));

    // Closing the zoom window releases the button; the menu item switches it on again.
    DataZoomForm->close();
    EXPECT_FALSE(w.SpeedButton8->Down());
    w.MagnifyingGlass1->trigger();
    EXPECT_TRUE(w.SpeedButton8->Down());
    EXPECT_TRUE(DataZoomForm->isVisible());
    w.SpeedButton8->click();
    EXPECT_FALSE(MagnifierActive);
    EXPECT_FALSE(DataZoomForm->isVisible());
}

TEST_F(MainWindowInteraction, ALayerShowZoomsAndScrollsInPositionsOfItsModel)
{
    // A model over x = 100..200 m with layers at depths 2 and 5 (depth range 0..5.5).
    std::vector<layershow_test::ModelRecord> records;
    for (int i = 0; i <= 100; ++i) records.push_back({float(i), {{1, 2.0f}, {2, 5.0f}}});
    const std::string file = dir.file("MODEL.LAY");
    layershow_test::writeLayerShow(file, records, true, 1.0f, 100.0f, "METER");
    TDataShow& w = start();
    w.show();
    Dialogs().queueFileChoice({file});
    w.LoadLayershow1->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(LayerShowMode);
    EXPECT_DOUBLE_EQ(MainPlotGeometry.XStart, 100.0);

    // A rectangle from 120 m to 140 m: a fifth of the model, starting at 120 m.
    const auto pixelX = [](double x) { return PlotMarginLeft + int(std::lround((x - MainPlotGeometry.XStart) / SlotXPerPixel[1])); };
    const int top = PlotMarginTop + 10;
    DragZoom(w, QPoint(pixelX(120.0), top), QPoint(pixelX(140.0), top + 40));
    EXPECT_NEAR(XWindowScale, 5.0f, 0.3f);
    EXPECT_NEAR(MainPlotGeometry.XStart, 120.0, 0.5);
    EXPECT_NEAR(MainPlotGeometry.XEnd - MainPlotGeometry.XStart, 100.0 / XWindowScale, 1e-3);
    // The scroll bar stands where 120 m lies from the model's start.
    ASSERT_GT(MainPlotGeometry.ScrollStepX, 0.0);
    EXPECT_EQ(w.ScrollBar1->value(), RoundToInt((MainPlotGeometry.ScrollOffsetX - 100.0) / MainPlotGeometry.ScrollStepX));

    // Scrolling back to position 0 shows the model's start, not position 0 m.
    w.ScrollBar1->setValue(0);
    EXPECT_DOUBLE_EQ(MainPlotGeometry.XStart, 100.0);
    w.ScrollBar1->setValue(w.ScrollBar1->maximum());
    EXPECT_NEAR(MainPlotGeometry.XEnd, 200.0, 1e-3);
}

} // namespace
