// The overlays of the analysis window's panel 1, switched on through their controls as a user
// does: the layer show, cores, the hyperbola list of the velocity adaptation, the additional
// 2-column data, the trace-header axis, the secondary picks and the borehole view; and the
// controls whose function the program does not offer.

#include "AnalysisTestSupport.h"

#include "display/ColourMapping.h"
#include "display/Cores.h"
#include "display/CurveFiles.h"
#include "display/Hyperbolas.h"
#include "display/LayerShow.h"
#include "display/PlotScale.h"
#include "display/WindowZoom.h"
#include "display/ui/DIBPaintBox.h"
#include "display/ui/FormHelpers.h"
#include "display/PickDrawing.h"
#include "picks/PickSaveValues.h"
#include "picks/ui/BoreholeForm.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QFrame>
#include <QPushButton>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

constexpr QRgb Magenta = 0xFF00FF;

QRgb Rgb(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFFFFFFu; }
QRgb Rgb(ColorValue c) { return ColorValueToQColor(c).rgb() & 0xFFFFFFu; }

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class AnalysisOverlayTest : public AnalysisWindowTest {
protected:
    void SetUp() override
    {
        AnalysisWindowTest::SetUp();
        ProjectDirectory = dir.path().string();
        for (const char* sub : {"LINEDATA", "ASCII"}) std::filesystem::create_directories(dir.path() / sub);
        SymbolFont.Color = 0xFF00FF;
        // 40 traces 0.5 m apart from 0 m, 64 samples 1 ns apart, all of one value.
        line = Profile("L.00T", 40, 64, [](int, int) { return 0.0f; });
    }
    void TearDown() override
    {
        if (BoreholeForm) delete BoreholeForm;
        window.reset();
        HyperbolaList = EmptyHyperbolaList();
        ClearCoreTable();
        CurveFileName.clear();
        BoreholeLineFileName.clear();
        AnalysisLayerShowFile.clear();
        AnalysisCoreFile.clear();
        ProjectDirectory.clear();
        SymbolFont = PlotFont{"Arial", 7};
    }

    // The window with the line in panel 1, plotted as a replot does it.
    TDataAnalysis& Plotted() { return AnalysisWindowTest::Plotted(line); }
    QImage Panel() const { return window->Image1->Picture(); }

    std::string line;
};

} // namespace

TEST_F(AnalysisOverlayTest, TheLayerShowDrawsItsBoundaryAtTheTimeOfItsDepth)
{
    const std::string lay = dir.file("LINEDATA/MODEL.LAY");
    WriteLayerShow(lay, 1.0f);
    TDataAnalysis& w = Plotted();
    // Depth 1.0 m at 0.1 m/ns is 2 x 1.0 / 0.1 = 20 ns two-way; trace 10 lies at 4.5 m.
    const QPoint at = PixelOf(4.5, 20.0);
    const QRgb before = Rgb(Panel(), at.x(), at.y());
    ASSERT_NE(before, Rgb(LayerColours[1]));

    // Cancelling the file choice leaves the tool off.
    Dialogs().queueFileChoice({});
    w.SpeedLayerShow->click();
    EXPECT_FALSE(w.SpeedLayerShow->Down());
    EXPECT_TRUE(w.LayerShowPanel->isHidden());

    Dialogs().queueFileChoice({lay});
    w.SpeedLayerShow->click();
    ASSERT_TRUE(w.SpeedLayerShow->Down());
    EXPECT_EQ(Dialogs().fileRequests().back().initialDirectory, ProjectDirectory + "/LINEDATA/");
    EXPECT_FALSE(w.LayerShowPanel->isHidden());
    const QPoint moved = PixelOf(4.5, 20.0); // the panel area shrank under the layer-show panel
    EXPECT_EQ(Rgb(Panel(), moved.x(), moved.y()), Rgb(LayerColours[1]));
    EXPECT_NE(Rgb(Panel(), moved.x(), moved.y() - 3), Rgb(LayerColours[1]));
    // The work image keeps it (picks are erased down to it).
    EXPECT_EQ(Rgb(w.Image1Work->Picture(), moved.x(), moved.y()), Rgb(LayerColours[1]));

    // A velocity of 0.2 m/ns puts it at 10 ns.
    w.VelocityEdit->setText("0.2");
    w.SpeedButton6Click(w.SpeedButton6);
    const QPoint faster = PixelOf(4.5, 10.0);
    EXPECT_EQ(Rgb(Panel(), faster.x(), faster.y()), Rgb(LayerColours[1]));

    w.SpeedLayerShow->click();
    EXPECT_TRUE(w.LayerShowPanel->isHidden());
    const QPoint off = PixelOf(4.5, 10.0);
    EXPECT_NE(Rgb(Panel(), off.x(), off.y()), Rgb(LayerColours[1]));
}

TEST_F(AnalysisOverlayTest, ACoreAtTraceTenIsABarDownToTheTimeOfItsBottom)
{
    // One core at 4.5 m (trace 10): one layer of code 1, 1.0 m thick, 0.1 m/ns: its bottom lies
    // at 2 x 1.0 / 0.1 = 20 ns.
    const std::string cores = dir.file("ASCII/L.COR");
    WriteText(cores, "CORE K1\r\n4.5\r\n1 1.0 1 0 0.1\r\n");
    CoreBarSize = 10;
    TDataAnalysis& w = Plotted();
    const QPoint inside = PixelOf(4.5, 10.0);
    const QPoint below = PixelOf(4.5, 25.0);
    const QPoint beside = PixelOf(4.5 + 10 * AnalysisWindowZoom.XPerPixel[1], 10.0); // 10 pixels right: beyond the bar
    const QRgb data = Rgb(Panel(), inside.x(), inside.y());
    ASSERT_NE(data, Rgb(LayerColours[1]));

    Dialogs().queueFileChoice({cores});
    w.Coredata1->trigger();
    ASSERT_TRUE(w.Coredata1->isChecked());
    EXPECT_EQ(Dialogs().fileRequests().back().initialDirectory, ProjectDirectory + "/ASCII/");
    EXPECT_EQ(Rgb(Panel(), inside.x(), inside.y()), Rgb(LayerColours[1]));
    EXPECT_EQ(Rgb(Panel(), below.x(), below.y()), data);
    EXPECT_EQ(Rgb(Panel(), beside.x(), beside.y()), data);
    const QPoint bottom = PixelOf(4.5, 20.0);
    EXPECT_EQ(Rgb(Panel(), bottom.x(), bottom.y() - 1), Rgb(LayerColours[1]));
    EXPECT_EQ(Rgb(Panel(), bottom.x(), bottom.y() + 2), data);

    w.Coredata1->trigger();
    EXPECT_EQ(Rgb(Panel(), inside.x(), inside.y()), data);
}

TEST_F(AnalysisOverlayTest, AResetOfThePicksErasesThemDownToTheCoresAndDrawsTheCoresAgain)
{
    // Cores of 1.0 m at 0.1 m/ns reach 20 ns (see above): K1 at 4.5 m, and K2 at 14.5 m, which
    // the core file gets while the window shows it.
    const std::string cores = dir.file("ASCII/L.COR");
    WriteText(cores, "CORE K1\r\n4.5\r\n1 1.0 1 0 0.1\r\n");
    CoreBarSize = 10;
    TDataAnalysis& w = Plotted();
    Dialogs().queueFileChoice({cores});
    w.Coredata1->trigger();
    const QPoint first = PixelOf(4.5, 10.0), second = PixelOf(14.5, 10.0);
    const QRgb core = Rgb(LayerColours[1]);
    ASSERT_EQ(Rgb(Panel(), first.x(), first.y()), core);
    const QRgb data = Rgb(Panel(), second.x(), second.y());
    ASSERT_NE(data, core);

    // A pick at 9.5 m and 40 ns set with the mouse and drawn again by a replot.
    const QPoint pick = PixelOf(9.5, 40.0);
    ASSERT_EQ(Rgb(Panel(), pick.x(), pick.y()), data);
    w.SpeedPick->click();
    ASSERT_TRUE(w.SpeedPick->Down());
    AnalysisPanelMouseDown(w, pick.x(), pick.y());
    ASSERT_EQ(MainPicks.Count(), 1);
    w.SpeedButton6Click(w.SpeedButton6);
    ASSERT_NE(Rgb(Panel(), pick.x(), pick.y()), data);

    WriteText(cores, "CORE K1\r\n4.5\r\n1 1.0 1 0 0.1\r\nCORE K2\r\n14.5\r\n1 1.0 1 0 0.1\r\n");
    auto* reset = w.findChild<QPushButton*>("ResetPick");
    ASSERT_NE(reset, nullptr);
    Dialogs().queueAnswer(mbYes);
    reset->click();
    EXPECT_EQ(MainPicks.Count(), 0);
    for (const QImage& image : {Panel(), w.Image1Work->Picture()}) {
        EXPECT_EQ(Rgb(image, pick.x(), pick.y()), data);
        EXPECT_EQ(Rgb(image, first.x(), first.y()), core);
        EXPECT_EQ(Rgb(image, second.x(), second.y()), core);
    }
    MainPicks.Clear();
}

TEST_F(AnalysisOverlayTest, TheVelocityAdaptationDrawsTheHyperbolaThroughItsComputedPoints)
{
    // Apex at 5.0 m and 10 ns, 0.1 m/ns: 1.0 m aside the two-way time is
    // 2 x sqrt(5^2 + (1.0 / 0.1)^2) = 22.3607 ns.
    HyperbolaEntry e{};
    e.Kind = 0;
    e.Slot = 1;
    e.HalfPoints = 10;
    e.Velocity = 0.1f;
    e.X = 5.0f;
    e.T = 10.0f;
    e.Angle = 90.0f;
    HyperbolaList.Entries[0] = e;
    HyperbolaList.Count = 1;
    TDataAnalysis& w = Plotted();
    const QPoint apex = PixelOf(5.0, 10.0);
    const QPoint aside = PixelOf(6.0, 2.0 * std::sqrt(125.0));
    ASSERT_NE(Rgb(Panel(), aside.x(), aside.y()), Magenta);

    w.SpeedVelAdaptation->click();
    ASSERT_TRUE(w.SpeedVelAdaptation->Down());
    EXPECT_FALSE(w.HyperbelPanel->isHidden());
    const QPoint apexNow = PixelOf(5.0, 10.0);
    const QPoint asideNow = PixelOf(6.0, 2.0 * std::sqrt(125.0));
    const QPoint otherSide = PixelOf(4.0, 2.0 * std::sqrt(125.0));
    EXPECT_EQ(Rgb(Panel(), apexNow.x(), apexNow.y()), Magenta);
    EXPECT_EQ(Rgb(Panel(), asideNow.x(), asideNow.y()), Magenta);
    EXPECT_EQ(Rgb(Panel(), otherSide.x(), otherSide.y()), Magenta);
    EXPECT_NE(Rgb(Panel(), asideNow.x(), asideNow.y() - 4), Magenta);
    (void)apex;
    // The copy to the clipboard restores the panels and draws the hyperbolas again.
    w.Image1->NewBlankPicture(w.Image1->width(), w.Image1->height());
    w.SpeedButton5->click();
    const QImage copied = QGuiApplication::clipboard()->image();
    int magenta = 0;
    for (int y = 0; y < copied.height(); ++y)
        for (int x = 0; x < copied.width(); ++x) magenta += Rgb(copied, x, y) == Magenta;
    EXPECT_GT(magenta, 20);

    w.SpeedVelAdaptation->click();
    EXPECT_TRUE(w.HyperbelPanel->isHidden());
    EXPECT_NE(Rgb(Panel(), PixelOf(5.0, 10.0).x(), PixelOf(5.0, 10.0).y()), Magenta);
}

TEST_F(AnalysisOverlayTest, TwoColumnDataRunAlongTheDistanceAxisInTheirOwnStrip)
{
    // Values 0 .. 2 fill the strip above panel 1 from 4 pixels below its top to 4 above its
    // bottom; the value 1 at 10 m lies half way down, at 10 m of panel 1's distance axis.
    const std::string curve = dir.file("ASCII/CURVE.TXT");
    WriteText(curve, "0 0\r\n5 2\r\n10 1\r\n19.5 0\r\n");
    TDataAnalysis& w = Plotted();
    const int panelTop = w.Image1->y();
    Dialogs().queueFileChoice({curve});
    w.add2columdata1->trigger();
    ASSERT_TRUE(w.add2columdata1->isChecked());
    ASSERT_FALSE(w.Add2ColumData->isHidden());
    // The strip takes its room above the panel's info line.
    EXPECT_EQ(w.Image1->y(), panelTop + w.Add2ColumData->height());
    EXPECT_EQ(w.Add2ColumData->y() + w.Add2ColumData->height(), w.Image1Info->y());
    const QImage strip = w.Add2ColumData->Picture();
    const PlotViewState& view = PanelPlotGeometry[1];
    const int plotWidth = Panel().width() - PlotMarginLeft - PlotMarginRight;
    const int boxHeight = strip.height() - 8;
    const int x = PlotMarginLeft + int(std::lround((10.0 - view.XStart) * plotWidth / (view.XEnd - view.XStart)));
    const int y = 4 + int(std::lround(boxHeight / 2.0));
    EXPECT_EQ(Rgb(strip, x, y), Magenta);

    w.add2columdata1->trigger();
    EXPECT_TRUE(w.Add2ColumData->isHidden());
    EXPECT_EQ(w.Image1->y(), panelTop);
}

TEST_F(AnalysisOverlayTest, TheTraceHeaderAxisWritesAlongTheTopOrTheBottom)
{
    ShowAxis = true;
    TDataAnalysis& w = Plotted();
    const QImage plain = Panel();
    auto changedRows = [&](int from, int to) {
        int changed = 0;
        const QImage now = Panel();
        for (int y = from; y < to; ++y)
            for (int x = PlotMarginLeft; x < plain.width() - PlotMarginRight; ++x)
                changed += Rgb(now, x, y) != Rgb(plain, x, y);
        return changed;
    };
    const int dataTop = PlotMarginTop, dataBottom = plain.height() - PlotMarginBottom;
    w.traceheaderaxis1->trigger();
    EXPECT_TRUE(AnalysisTraceHeaderAxis.Shown); // the bitmap export writes them too
    EXPECT_GT(changedRows(dataTop, dataTop + 40), 0);
    EXPECT_EQ(changedRows(dataBottom - 40, dataBottom), 0);
    w.traceheaderaxisatthebottom->trigger();
    EXPECT_EQ(changedRows(dataTop, dataTop + 40), 0);
    EXPECT_GT(changedRows(dataBottom - 40, dataBottom), 0);
    w.traceheaderaxis1->trigger();
    EXPECT_EQ(changedRows(dataTop, dataBottom), 0);
    w.traceheaderaxis1->trigger();
    window.reset();
    EXPECT_FALSE(AnalysisTraceHeaderAxis.Shown); // no window, no labels in the export
}

TEST_F(AnalysisOverlayTest, BoreholeOpensTheBoreholeViewInModeZeroWithTheLineDrawn)
{
    // A borehole of two points sqrt(6^2 + 8^2 + 10^2) = 14.142 m apart along the hole, its
    // depth going from 0 to -10.
    const std::string file = dir.file("ASCII/BOREHOLE.TXT");
    char a[128], b[128];
    std::snprintf(a, sizeof a, "%8d%40s%12.3f%12.3f%10.3f\r\n", 1, "", 0.0, 0.0, 0.0);
    std::snprintf(b, sizeof b, "%8d%40s%12.3f%12.3f%10.3f\r\n", 2, "", 6.0, 8.0, -10.0);
    WriteText(file, std::string(a) + b);
    BoreholeLineFileName = file;
    TDataAnalysis& w = Plotted();
    w.Borehole1->trigger();
    ASSERT_NE(BoreholeForm, nullptr);
    EXPECT_EQ(BoreholeForm->BoreholeViewMode, 0);
    EXPECT_TRUE(BoreholeForm->isVisible());
    EXPECT_EQ(BoreholeForm->windowTitle().toStdString(), "borehole");
    QApplication::processEvents();
    // Lengths 0 and 14.142 from the profile's left distance; depths 0 (top margin 20) and -10
    // (bottom margin 5): the second point at x = 5 + round(14.142 (W - 10) / (right - left)).
    const QImage view = BoreholeForm->Image1->Picture();
    const double scale = (view.width() - 10) / double(SlotXMax[1] - SlotXMin[1]);
    const QPoint second(5 + int(std::lround((std::sqrt(200.0) - SlotXMin[1]) * scale)), view.height() - 5);
    const QPoint first(5 + int(std::lround((0.0 - SlotXMin[1]) * scale)), 20);
    const QPoint middle((first.x() + second.x()) / 2, (first.y() + second.y()) / 2);
    EXPECT_EQ(Rgb(view, second.x(), second.y()), 0x000000u);
    int black = 0;
    for (int dy = -1; dy <= 1; ++dy) black += Rgb(view, middle.x(), middle.y() + dy) == 0x000000u;
    EXPECT_GT(black, 0);
    EXPECT_EQ(Rgb(view, view.width() - 6, 30), 0x00FFFFu); // cyan away from the line

    // Closing the view unchecks the item; unchecking the item closes the view.
    BoreholeForm->close();
    QApplication::processEvents();
    EXPECT_FALSE(w.Borehole1->isChecked());
    w.Borehole1->trigger();
    ASSERT_NE(BoreholeForm, nullptr);
    w.Borehole1->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(BoreholeForm == nullptr || !BoreholeForm->isVisible());
}

TEST_F(AnalysisOverlayTest, SecondaryPicksAreAskedForAndDrawnInTheirColour)
{
    PickSet picks;
    picks.Header.DataFileName.Set("L.00T");
    PickRecord p{};
    p.TraceNumber = 21;
    p.Distance = 10.0;
    p.TravelTime = 30.0;
    picks.Add(p);
    bool error = false;
    WritePickFile(picks, error, "L");
    ASSERT_FALSE(error);
    TDataAnalysis& w = Plotted();
    w.SpeedPick->click();
    Dialogs().queueFileChoice({dir.file("LINEDATA/L.PCK")});
    w.LoadSecPicks->click();
    ASSERT_TRUE(w.LoadSecPicks->Down());
    EXPECT_EQ(SecondaryPicks.Count(), 1);
    const QPoint at = PixelOf(10.0, 30.0);
    EXPECT_EQ(Rgb(Panel(), at.x(), at.y()), Rgb(AnalysisPickView.SecondPickColour));
}

TEST_F(AnalysisOverlayTest, ControlsWithoutAFunctionAreDisabledAndSaySo)
{
    TDataAnalysis& w = Open();
    for (QWidget* control : std::initializer_list<QWidget*>{w.SpeedButton8, w.ActivatePort}) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
        EXPECT_EQ(control->toolTip().toStdString(), UnofferedFunctionText) << control->objectName().toStdString();
    }
    // The tools that have their function now say what they do.
    for (QWidget* control :
         std::initializer_list<QWidget*>{w.SpeedCMPProcessing, w.PhaseFollowerActive, w.LoadSecLineAndLayerShow})
        EXPECT_NE(control->toolTip().toStdString(), UnofferedFunctionText) << control->objectName().toStdString();
    EXPECT_TRUE(w.EditTraces->isEnabled());
    EXPECT_NE(w.EditTraces->toolTip().toStdString(), UnofferedFunctionText);
    // Every other item and button answers without a notice.
    EXPECT_TRUE(Dialogs().texts().empty());
}
