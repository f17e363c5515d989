// The analysis window's tools driven as a user drives them: the CMP tool with its table and
// the sort-key band, the trace-edit table with the boxes of the selected traces, the second
// line with its layer show, the mouse edits of the velocity adaptation's hyperbolas, the phase
// follower, the cores drawn again by depth under the layer show, and picks drawn as they are
// set.

#include "AnalysisTestSupport.h"

#include "display/ColourMapping.h"
#include "display/Cores.h"
#include "display/Hyperbolas.h"
#include "display/PickDrawing.h"
#include "display/PlotScale.h"
#include "display/WindowZoom.h"
#include "picks/ui/PickSaveForm.h"
#include "views3d/AnalysisState.h"
#include "state/GlobalSettings.h"
#include "support/ScriptedDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace {

QRgb Rgb(const QImage& image, QPoint p) { return image.pixel(p) & 0xFFFFFFu; }
QRgb Rgb(ColorValue c) { return ColorValueToQColor(c).rgb() & 0xFFFFFFu; }
constexpr QRgb Black = 0x000000, White = 0xFFFFFF, Cyan = 0x00FFFF;

class AnalysisToolsTest : public AnalysisWindowTest {
protected:
    void SetUp() override
    {
        AnalysisWindowTest::SetUp();
        ProjectDirectory = dir.path().string();
        for (const char* sub : {"LINEDATA", "ASCII", "PROCDATA"}) std::filesystem::create_directories(dir.path() / sub);
    }
    void TearDown() override
    {
        window.reset();
        HyperbolaList = EmptyHyperbolaList();
        ClearCoreTable();
        AnalysisLayerShowFile.clear();
        AnalysisSecondLayerShowFile.clear();
        AnalysisCoreFile.clear();
        ProjectDirectory.clear();
        MainPicks.Clear();
        SelectedTraceCount = 0;
    }

    QImage Panel(int k = 1) const { return window->Image[static_cast<std::size_t>(k)]->Picture(); }
    void Click(TImage* image, QPoint at) { QTest::mouseClick(image, Qt::LeftButton, {}, at); }
};

// ---- CMP ----

TEST_F(AnalysisToolsTest, TheCmpToolShowsItsPanelItsTableAndTheSortKeyBandOfAResortedFile)
{
    ShowAxis = true;
    // 40 traces 0.5 m apart sorted into four ensembles of ten.
    SyntheticProfile layout;
    layout.Traces = 40;
    layout.Samples = 64;
    layout.TraceIncrement = 0.5f;
    ASSERT_TRUE(WriteSyntheticProfile(
        dir.file("S.00T"), layout, [](int, int) { return 1000.0f; },
        [](int t, TraceHeader& h) { h.EnsembleNo = (t - 1) / 10 + 1; }));
    TDataAnalysis& w = Plotted(dir.file("S.00T"));
    const int top = w.Image1->y();
    w.SpeedCMPProcessing->click();
    ASSERT_TRUE(w.SpeedCMPProcessing->Down());
    EXPECT_FALSE(w.CMPProcessingPanel->isHidden());
    EXPECT_EQ(w.Image1->y(), top + w.CMPProcessingPanel->height()); // the panels moved down under it
    EXPECT_TRUE(SortKeyAxisShown);
    EXPECT_TRUE(w.EditStringGrid1->isHidden()); // table "no"

    // The band: white over the top margin, its base line 5 pixels above the data, a tick at the
    // first trace of each new ensemble (traces 11, 21, 31: 5, 10 and 15 m) and at the last.
    const int e = PlotMarginTop - 5;
    const QImage band = Panel();
    for (double x : {5.0, 10.0, 15.0, 19.5}) {
        const int px = PixelOf(x, 0.0).x();
        EXPECT_EQ(Rgb(band, {px, e - 1}), Black) << x;
        EXPECT_EQ(Rgb(band, {px + 3, e - 1}), White) << x;
    }
    EXPECT_EQ(Rgb(band, {PixelOf(7.3, 0.0).x(), e}), Black); // the base line

    // The geometry table takes the panel area under the option panels.
    w.ShowCMPGeometry->Item(0)->click();
    ASSERT_FALSE(w.EditStringGrid1->isHidden());
    EXPECT_EQ(w.EditStringGrid1->geometry(), AnalysisPanelArea(w));
    EXPECT_GE(w.EditStringGrid1->y(), w.CMPProcessingPanel->y() + w.CMPProcessingPanel->height());
    EXPECT_EQ(w.EditStringGrid1->item(0, 0)->text().toStdString(), "shot no");
    w.ShowCMPGeometry->Item(2)->click();
    EXPECT_TRUE(w.EditStringGrid1->isHidden());

    // Up: panel and band gone, the panels replotted where they were.
    w.ShowCMPGeometry->Item(1)->click();
    w.SpeedCMPProcessing->click();
    EXPECT_TRUE(w.CMPProcessingPanel->isHidden());
    EXPECT_TRUE(w.EditStringGrid1->isHidden());
    EXPECT_FALSE(SortKeyAxisShown);
    EXPECT_EQ(w.Image1->y(), top);
    // The distance axis again: its ticks every 2 m, none at the ensembles' 5 and 15 m.
    for (double x : {5.0, 15.0}) EXPECT_EQ(Rgb(Panel(), {PixelOf(x, 0.0).x(), e - 1}), White) << x;
}

// Two shots of four receivers, numbered in the trace headers as the CMP sorting writes them:
// CMP, shot and receiver in the three integers after the ensemble number. The file numbers its
// shots 11 and 22; shot s lies at x = 25 s, receiver r at x = 10 r, the CMP number is s + r - 1
// and the distance is the offset |10 r - 25 s|: 15, 5, 5, 15 and 40, 30, 20, 10.
std::string WriteNumberedShots(const std::string& file)
{
    SyntheticProfile layout;
    layout.Traces = 8;
    layout.Samples = 64;
    layout.TraceIncrement = 0.5f;
    EXPECT_TRUE(WriteSyntheticProfile(file, layout, [](int, int) { return 1000.0f; }, [](int t, TraceHeader& h) {
        const int s = (t - 1) / 4 + 1, r = (t - 1) % 4 + 1;
        h.EnsembleNo = s;
        h.ExtraInt1 = s + r - 1;
        h.ExtraInt2 = 11 * s;
        h.ExtraInt3 = r;
        h.ShotX = 25.0 * s;
        h.ReceiverX = 10.0 * r;
        h.ShotY = h.ReceiverY = 3.0;
        h.Distance = std::abs(h.ReceiverX - h.ShotX);
    }));
    return file;
}

std::vector<std::string> GridRow(const TDataAnalysis& w, int row)
{
    std::vector<std::string> cells;
    for (int c = 0; c < w.EditStringGrid1->columnCount(); ++c) {
        const QTableWidgetItem* item = w.EditStringGrid1->item(row, c);
        cells.push_back(item ? item->text().toStdString() : "");
    }
    return cells;
}

TEST_F(AnalysisToolsTest, TheCmpTablesShowTheNumbersOfTheTraceHeadersOrSayThatThereAreNone)
{
    TDataAnalysis& w = Plotted(WriteNumberedShots(dir.file("CMP.00T")));
    w.SpeedCMPProcessing->click();
    w.ShowCMPGeometry->Item(1)->click();
    ASSERT_FALSE(w.EditStringGrid1->isHidden());
    // Trace 5: shot 22 (the second shot), receiver 1, CMP 2, offset 40 (the sixth of the
    // offsets 5, 10, 15, 20, 30, 40).
    EXPECT_EQ(GridRow(w, 5), (std::vector<std::string>{"5", "2", "1", "2", "6"}));
    EXPECT_EQ(GridRow(w, 2), (std::vector<std::string>{"2", "1", "2", "2", "1"}));
    EXPECT_EQ(w.EditStringGrid1->rowCount(), 9);
    EXPECT_NE(w.CMPNumbersInfo->text().toStdString().find("2 shots, 4 receivers, 5 CMPs, 6 offset classes"),
              std::string::npos)
        << w.CMPNumbersInfo->text().toStdString();
    // The shot table: shot 2 from trace 5 (receiver 1, x 10) to trace 8 (receiver 4, x 40).
    w.ShowCMPGeometry->Item(0)->click();
    EXPECT_EQ(GridRow(w, 2), (std::vector<std::string>{"2", "5", "8", "50", "3", "10", "40", "3", "3"}));

    // A file without numbers: the panel says so and the tables hold only their headings.
    Slot(1, Profile("PLAIN.00T", 8, 64));
    w.ShowCMPGeometry->Item(1)->click();
    EXPECT_NE(w.CMPNumbersInfo->text().toStdString().find("PLAIN.00T has no CMP, shot or receiver numbers"),
              std::string::npos)
        << w.CMPNumbersInfo->text().toStdString();
    EXPECT_EQ(GridRow(w, 0), (std::vector<std::string>{"trace", "shot", "receiver", "CMP", "offset"}));
    EXPECT_EQ(w.EditStringGrid1->item(1, 0), nullptr);
}

TEST_F(AnalysisToolsTest, ChangingTheSortingOrTheSecondAxisReplots)
{
    TDataAnalysis& w = Plotted(WriteNumberedShots(dir.file("CMP.00T")));
    w.SpeedCMPProcessing->click();
    const int before = Plots(1);
    w.CMPSortingGroup->Item(1)->click();
    EXPECT_EQ(Plots(1), before + 1);
    w.ShowSecondAxis->Item(3)->click();
    EXPECT_EQ(Plots(1), before + 2);
}

TEST_F(AnalysisToolsTest, AFileOfOneEnsembleHasNoSortKeyBand)
{
    ShowAxis = true;
    TDataAnalysis& w = Plotted(Profile("U.00T", 40, 64, [](int, int) { return 1000.0f; }));
    w.SpeedCMPProcessing->click();
    ASSERT_TRUE(w.SpeedCMPProcessing->Down());
    EXPECT_FALSE(SortKeyAxisShown);
    const int e = PlotMarginTop - 5;
    EXPECT_EQ(Rgb(Panel(), {PixelOf(5.0, 0.0).x(), e - 1}), White); // no tick of an ensemble
}

// ---- edit traces ----

TEST_F(AnalysisToolsTest, EditTracesShowsTheTableAndBoxesAtTheSelectedTraces)
{
    TDataAnalysis& w = Plotted(Profile("L.00T", 40, 64, [](int t, int) { return t % 2 ? -6000.0f : 6000.0f; }));
    // Traces 5 (plain) and 12 (highlighted: a positive second entry) are selected.
    SelectedTraceCount = 2;
    SelectedTraces[1] = 5, SelectedTraces[2] = 12;
    SelectedValues[1] = 1.5f, SelectedValues[2] = 2.5f;
    SelectedSamplePositions[1] = 0, SelectedSamplePositions[2] = 3;
    const QImage plain = Panel();
    const int y = PlotMarginTop + 10; // boxes from 5 to 15 pixels below the top of the data
    const QPoint five = PixelOf(2.0, 0.0), twelve = PixelOf(5.5, 0.0);
    ASSERT_NE(Rgb(plain, {five.x(), y}), White);

    w.EditTraces->trigger();
    ASSERT_TRUE(w.EditTraces->isChecked());
    const QImage boxed = Panel();
    EXPECT_EQ(Rgb(boxed, {five.x(), y}), White);
    EXPECT_EQ(Rgb(boxed, {twelve.x(), y}), Cyan);
    EXPECT_EQ(Rgb(boxed, {five.x() - 5, y}), Black); // the outline 5 pixels either side
    EXPECT_EQ(Rgb(boxed, {five.x() + 5, y}), Black);
    EXPECT_EQ(Rgb(boxed, {five.x() + 7, y}), Rgb(plain, {five.x() + 7, y}));
    EXPECT_EQ(Rgb(boxed, {five.x(), PlotMarginTop + 18}), Rgb(plain, {five.x(), PlotMarginTop + 18}));

    // The table: the lower right quarter of panel 1.
    QTableWidget* grid = w.EditStringGrid1;
    ASSERT_FALSE(grid->isHidden());
    EXPECT_EQ(grid->size(), QSize(w.Image1->width() / 2, w.Image1->height() / 2));
    EXPECT_EQ(grid->pos(), QPoint(w.Image1->x() + grid->width() - 1, w.Image1->y() + grid->height() - 1));
    EXPECT_EQ(grid->item(1, 0)->text().toStdString(), "5");
    EXPECT_EQ(grid->item(2, 0)->text().toStdString(), "12");
    EXPECT_EQ(grid->item(2, 1)->text().toStdString(), "2.5");

    w.EditTraces->trigger();
    EXPECT_TRUE(grid->isHidden());
    EXPECT_EQ(Rgb(Panel(), {twelve.x(), y}), Rgb(plain, {twelve.x(), y}));
}

// ---- 2.line ----

TEST_F(AnalysisToolsTest, TheSecondLineShowsInPanelThreeWithItsOwnLayerShow)
{
    const std::string first = dir.file("LINEDATA/ONE.LAY");
    const std::string second = dir.file("LINEDATA/TWO.LAY");
    WriteLayerShow(first, 1.0f);  // 2 x 1.0 / 0.1 = 20 ns
    WriteLayerShow(second, 2.0f); // 2 x 2.0 / 0.1 = 40 ns
    const std::string line = Profile("L.00T", 40, 64, [](int, int) { return 0.0f; });
    const std::string other = Profile("PROCDATA/M.00T", 40, 64, [](int, int) { return 0.0f; });
    TDataAnalysis& w = Plotted(line);
    Dialogs().queueFileChoice({first});
    w.SpeedLayerShow->click();
    ASSERT_TRUE(w.SpeedLayerShow->Down());
    ASSERT_TRUE(w.LoadSecLineAndLayerShow->isEnabled());

    // Cancelling either choice leaves the button up.
    Dialogs().queueFileChoice({other});
    Dialogs().queueFileChoice({});
    w.LoadSecLineAndLayerShow->click();
    EXPECT_FALSE(w.LoadSecLineAndLayerShow->Down());
    EXPECT_EQ(PanelCount, 2);

    Dialogs().queueFileChoice({other});
    Dialogs().queueFileChoice({second});
    w.LoadSecLineAndLayerShow->click();
    ASSERT_TRUE(w.LoadSecLineAndLayerShow->Down());
    const auto requests = Dialogs().fileRequests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[requests.size() - 2].initialDirectory, ProjectDirectory + "/PROCDATA/");
    EXPECT_EQ(requests.back().initialDirectory, ProjectDirectory + "/LINEDATA/");
    EXPECT_EQ(SlotFileName[3], other);
    ASSERT_TRUE(w.Image3->isVisible());

    // Trace 10 (4.5 m) of panel 3 at 40 ns: the second layer show's boundary.
    const QPoint at = PixelOf(4.5, 40.0, 3);
    EXPECT_EQ(Rgb(Panel(3), at), Rgb(LayerColours[1]));
    EXPECT_NE(Rgb(Panel(3), {at.x(), at.y() - 3}), Rgb(LayerColours[1]));
    EXPECT_NE(Rgb(Panel(3), PixelOf(4.5, 20.0, 3)), Rgb(LayerColours[1])); // not the first one
    // The first one stays over panel 1.
    EXPECT_EQ(Rgb(Panel(1), PixelOf(4.5, 20.0, 1)), Rgb(LayerColours[1]));
    // The info lines above panels 2 and 4 name the two layer-show files.
    EXPECT_EQ(w.Image2Info->text().toStdString(), "2. " + first);
    EXPECT_EQ(w.Image4Info->text().toStdString(), "4. " + second);
    EXPECT_TRUE(w.Image4Info->isVisible());

    // Switching the layer show off ends the view.
    w.SpeedLayerShow->click();
    EXPECT_FALSE(w.LoadSecLineAndLayerShow->Down());
    EXPECT_EQ(PanelCount, 2);
    EXPECT_FALSE(w.Image3->isVisible());
    EXPECT_TRUE(SlotFileName[3].empty());
}

// ---- hyperbolas ----

TEST_F(AnalysisToolsTest, ClicksAddChangeAndDeleteHyperbolasAndTheGridFollows)
{
    TDataAnalysis& w = Plotted(Profile("L.00T", 40, 64, [](int, int) { return 0.0f; }));
    w.SpeedVelAdaptation->click();
    ASSERT_TRUE(w.SpeedVelAdaptation->Down());
    const float dx = AnalysisWindowZoom.XPerPixel[1], dt = AnalysisWindowZoom.YPerPixel[1]; // one pixel
    auto expectEntry = [&](int n, int kind, float velocity, double x, double t) {
        const HyperbolaEntry& e = HyperbolaList.Entries[std::size_t(n - 1)];
        EXPECT_EQ(e.Kind, kind) << n;
        EXPECT_EQ(e.Slot, 1) << n;
        EXPECT_FLOAT_EQ(e.Velocity, velocity) << n;
        EXPECT_NEAR(e.X, x, dx) << n;
        EXPECT_NEAR(e.T, t, dt) << n;
    };

    // Both mode buttons up: each click adds one with the panel's values.
    w.HyperbolaKind->setCurrentIndex(0);
    w.HyperbolaVelocity->setText("0.1");
    Click(w.Image1, PixelOf(5.0, 10.0));
    w.HyperbolaKind->setCurrentIndex(4);
    w.HyperbolaVelocity->setText("0.08");
    Click(w.Image1, PixelOf(15.0, 30.0));
    ASSERT_EQ(HyperbolaList.Count, 2);
    expectEntry(1, 0, 0.1f, 5.0, 10.0);
    expectEntry(2, 4, 0.08f, 15.0, 30.0);
    EXPECT_EQ(HyperbolaList.Entries[0].HalfPoints, 50);
    EXPECT_FLOAT_EQ(HyperbolaList.Entries[0].Angle, 90.0f);
    EXPECT_TRUE(w.EditStringGrid1->isHidden());

    // "change": the nearest one (entry 1, to 6 m and 12 ns) takes the place and the values.
    w.HyperbolaChange->click();
    ASSERT_TRUE(w.HyperbolaChange->Down());
    ASSERT_FALSE(w.EditStringGrid1->isHidden()); // the list while a mode button is down
    EXPECT_EQ(w.EditStringGrid1->rowCount(), 3);
    w.HyperbolaKind->setCurrentIndex(1);
    w.HyperbolaVelocity->setText("0.2");
    Click(w.Image1, PixelOf(6.0, 12.0));
    ASSERT_EQ(HyperbolaList.Count, 2);
    expectEntry(1, 1, 0.2f, 6.0, 12.0);
    expectEntry(2, 4, 0.08f, 15.0, 30.0);
    EXPECT_EQ(w.EditStringGrid1->item(1, 1)->text().toStdString(), "1");
    EXPECT_EQ(w.EditStringGrid1->item(1, 5)->text().toStdString(), "0.2");

    // "delete": the nearest one to 14 m and 28 ns is entry 2.
    w.HyperbolaDelete->click();
    ASSERT_TRUE(w.HyperbolaDelete->Down());
    EXPECT_FALSE(w.HyperbolaChange->Down());
    Click(w.Image1, PixelOf(14.0, 28.0));
    ASSERT_EQ(HyperbolaList.Count, 1);
    expectEntry(1, 1, 0.2f, 6.0, 12.0);
    EXPECT_EQ(w.EditStringGrid1->rowCount(), 2);

    // A velocity that is no number adds nothing and says which field.
    w.HyperbolaDelete->click();
    ASSERT_FALSE(w.HyperbolaDelete->Down());
    EXPECT_TRUE(w.EditStringGrid1->isHidden());
    w.HyperbolaKind->setCurrentIndex(0);
    w.HyperbolaVelocity->setText("fast");
    Click(w.Image1, PixelOf(10.0, 20.0));
    EXPECT_EQ(HyperbolaList.Count, 1);
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(), "velocity: 'fast' is not a velocity above 0");
}

TEST_F(AnalysisToolsTest, AnAddedHyperbolaIsDrawnThroughItsComputedPoints)
{
    SymbolFont.Color = 0xFF00FF;
    TDataAnalysis& w = Plotted(Profile("L.00T", 40, 64, [](int, int) { return 0.0f; }));
    w.SpeedVelAdaptation->click();
    w.HyperbolaVelocity->setText("0.1");
    const QPoint apex = PixelOf(5.0, 10.0);
    Click(w.Image1, apex);
    ASSERT_EQ(HyperbolaList.Count, 1);
    // 1.0 m aside the two-way time is 2 sqrt((T/2)^2 + (1.0 / 0.1)^2) with T the apex time taken.
    const HyperbolaEntry& e = HyperbolaList.Entries[0];
    const double aside = 2.0 * std::sqrt(e.T * e.T / 4.0 + 100.0);
    EXPECT_EQ(Rgb(Panel(), PixelOf(e.X + 1.0, aside)), 0xFF00FFu);
    EXPECT_EQ(Rgb(Panel(), PixelOf(e.X - 1.0, aside)), 0xFF00FFu);
    // Deleted, it is gone from the panel.
    w.HyperbolaDelete->click();
    Click(w.Image1, apex);
    EXPECT_EQ(HyperbolaList.Count, 0);
    EXPECT_NE(Rgb(Panel(), PixelOf(e.X + 1.0, aside)), 0xFF00FFu);
}

// In a window 1100 pixels wide the pick panel's captions are whole and inside the panel, and the
// hyperbola grid shows every value whole.
TEST_F(AnalysisToolsTest, InAWindowOf1100PixelsPickCaptionsAndHyperbolaValuesAreWhole)
{
    TDataAnalysis& w = Open(1100, 700);
    Slot(1, Profile("L.00T", 40, 64, [](int, int) { return 0.0f; }));
    w.SpeedButton6Click(w.SpeedButton6);
    w.SpeedPick->click();
    QApplication::processEvents();
    ASSERT_FALSE(w.PickPanel->isHidden());
    for (QRadioButton* b : {w.PhaseFollower, w.ContinuousPick, w.ManualPick, w.DifferencePick, w.ChangeButton,
                            w.RemoveButton, w.SetButton}) {
        EXPECT_GE(b->width(), b->sizeHint().width()) << b->text().toStdString();
        const QRect at(b->mapTo(w.PickPanel, QPoint(0, 0)), b->size());
        EXPECT_TRUE(w.PickPanel->rect().contains(at)) << b->text().toStdString();
    }

    w.SpeedPick->click();
    w.SpeedVelAdaptation->click();
    w.HyperbolaVelocity->setText("0.0987654");
    Click(w.Image1, PixelOf(5.3, 10.7));
    Click(w.Image1, PixelOf(12.9, 33.3));
    ASSERT_EQ(HyperbolaList.Count, 2);
    w.HyperbolaChange->click();
    QTableWidget* grid = w.EditStringGrid1;
    ASSERT_FALSE(grid->isHidden());
    int columns = 0;
    for (int c = 0; c < grid->columnCount(); ++c) {
        columns += grid->columnWidth(c);
        for (int r = 0; r < grid->rowCount(); ++r) {
            const QTableWidgetItem* item = grid->item(r, c);
            if (!item) continue;
            EXPECT_GE(grid->columnWidth(c), grid->fontMetrics().horizontalAdvance(item->text()))
                << item->text().toStdString();
        }
    }
    EXPECT_LE(columns, grid->viewport()->width());
    EXPECT_LE(grid->geometry().right(), w.ClientArea->width());
    EXPECT_GE(grid->x(), w.Image1->x());
}

// The list outlives the tool: released, "vel." takes its hyperbolas off the panels at the next
// replot; pressed again, it draws every entry of the list, and a replot (the zoom reset) keeps
// them drawn.
TEST_F(AnalysisToolsTest, APressedVelToolDrawsTheListItAlreadyHolds)
{
    SymbolFont.Color = 0xFF00FF;
    TDataAnalysis& w = Plotted(Profile("L.00T", 40, 64, [](int, int) { return 0.0f; }));
    w.SpeedVelAdaptation->click();
    w.HyperbolaVelocity->setText("0.1");
    Click(w.Image1, PixelOf(5.0, 10.0));
    ASSERT_EQ(HyperbolaList.Count, 1);
    const HyperbolaEntry e = HyperbolaList.Entries[0];
    const QPoint aside = PixelOf(e.X + 1.0, 2.0 * std::sqrt(e.T * e.T / 4.0 + 100.0));
    ASSERT_EQ(Rgb(Panel(), aside), 0xFF00FFu);

    w.SpeedVelAdaptation->click();
    ASSERT_FALSE(w.SpeedVelAdaptation->Down());
    w.SpeedButton6Click(w.SpeedButton6);
    EXPECT_NE(Rgb(Panel(), aside), 0xFF00FFu);
    EXPECT_EQ(HyperbolaList.Count, 1);

    w.SpeedVelAdaptation->click();
    ASSERT_TRUE(w.SpeedVelAdaptation->Down());
    EXPECT_EQ(Rgb(Panel(), aside), 0xFF00FFu);
    w.SpeedButton6Click(w.SpeedButton6);
    EXPECT_EQ(Rgb(Panel(), aside), 0xFF00FFu);
    // In change mode the list is shown as the table, one row an entry.
    w.HyperbolaChange->click();
    ASSERT_FALSE(w.EditStringGrid1->isHidden());
    EXPECT_EQ(w.EditStringGrid1->rowCount(), 2);
}

// The status line reads the sample and the trace under the mouse on panel 1.
TEST_F(AnalysisToolsTest, TheStatusLineShowsTheSampleAndTraceUnderTheMouse)
{
    TDataAnalysis& w = Plotted(Profile("R.00T", 40, 64));
    const QPoint at = PixelOf(2.0, 10.0); // trace 5 (0.5 m apart), sample 11 (1 ns apart)
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w.Image1->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w.Image1, &move);
    EXPECT_EQ(w.WorkingInfo->text().toStdString(), "sample: 11   trace: 5");
}

// ---- phase follower ----

// A Ricker wavelet of 100 MHz (positive peak) on a reflector dipping from 20 ns at trace 1 by
// 0.3 ns a trace; its crossings lie 1 / (pi f sqrt 2) = 2.2508 ns and its minima sqrt(1.5) /
// (pi f) = 3.8985 ns either side of the peak.
double ReflectorTime(int trace) { return 20.0 + 0.3 * (trace - 1); }
float DippingReflector(int trace, int sample)
{
    const double a = std::pow(std::numbers::pi * 0.1 * ((sample - 1) - ReflectorTime(trace)), 2);
    return float(8000.0 * (1.0 - 2.0 * a) * std::exp(-a));
}

TEST_F(AnalysisToolsTest, ThePhaseFollowerFollowsTheDippingReflectorTraceByTrace)
{
    const double crossing = 1.0 / (std::numbers::pi * 0.1 * std::sqrt(2.0));
    const double minimum = std::sqrt(1.5) / (std::numbers::pi * 0.1);
    const struct {
        QCheckBox* TDataAnalysis::*option;
        double offset; // the phase's time from the peak
    } cases[] = {{&TDataAnalysis::PhaseFollowerMaximum, 0.0},
                 {&TDataAnalysis::PhaseFollowerMinimum, minimum},
                 {&TDataAnalysis::PhaseFollowerZero, -crossing}};
    const std::string line = Profile("R.00T", 40, 64, DippingReflector);
    for (const auto& c : cases) {
        TDataAnalysis& w = Plotted(line);
        MainPicks.Clear();
        w.SpeedPick->click();
        w.PhaseFollower->click();
        ASSERT_TRUE(w.PhaseFollower->isChecked());
        EXPECT_FALSE(w.PhaseFollowerActive->isEnabled()); // nothing marked yet
        (w.*c.option)->click();
        ASSERT_TRUE((w.*c.option)->isChecked());
        // The mark on trace 1, a nanosecond off the phase.
        Click(w.Image1, PixelOf(0.0, ReflectorTime(1) + c.offset + 0.7));
        ASSERT_EQ(MainPicks.Count(), 1) << c.offset;
        ASSERT_TRUE(w.PhaseFollowerActive->isEnabled());
        w.PhaseFollowerActive->click();
        EXPECT_FALSE(w.PhaseFollowerActive->Down()); // up again at the last trace
        ASSERT_EQ(MainPicks.Count(), 40) << c.offset;
        for (int i = 1; i <= 40; ++i) {
            const PickRecord& p = MainPicks.Pick(i);
            EXPECT_EQ(p.TraceNumber, i);
            EXPECT_NEAR(p.TravelTime, ReflectorTime(i) + c.offset, 1.0) << "trace " << i << ", phase " << c.offset;
        }
        // Each pick is drawn.
        const PickRecord& last = MainPicks.Pick(40);
        EXPECT_EQ(Rgb(Panel(), PixelOf(last.Distance, last.TravelTime)), Rgb(AnalysisPickView.CurrentPickColour));
        window.reset();
    }
}

// The reflector above crossed by the hyperbola of a diffraction of the same strength, its apex
// at 30 ns on trace 60 and 1 ns a trace on its flanks: it crosses the reflector near traces 45
// and 100.
double DiffractionTime(int trace) { return std::sqrt(900.0 + (trace - 60.0) * (trace - 60.0)); }
float ReflectorAndDiffraction(int trace, int sample)
{
    const double d = std::pow(std::numbers::pi * 0.1 * ((sample - 1) - DiffractionTime(trace)), 2);
    return DippingReflector(trace, sample) + float(8000.0 * (1.0 - 2.0 * d) * std::exp(-d));
}

// Where the two merge the lobes of the sum slide from the reflector to the diffraction over a few
// traces, each step less than half the phase's period: the follower must see the change of the
// phase's look and stop, or keep to the reflector.
TEST_F(AnalysisToolsTest, ThePhaseFollowerStaysOnTheReflectorOrStopsWhereADiffractionCrossesIt)
{
    TDataAnalysis& w = Plotted(Profile("X.00T", 130, 128, ReflectorAndDiffraction));
    MainPicks.Clear();
    w.SpeedPick->click();
    w.PhaseFollower->click();
    w.PhaseFollowerMaximum->click();
    Click(w.Image1, PixelOf(0.0, ReflectorTime(1) + 0.7));
    ASSERT_EQ(MainPicks.Count(), 1);
    w.PhaseFollowerActive->click();
    EXPECT_FALSE(w.PhaseFollowerActive->Down());
    const int n = MainPicks.Count();
    for (int i = 1; i <= n; ++i)
        EXPECT_NEAR(MainPicks.Pick(i).TravelTime, ReflectorTime(i), 1.0) << "trace " << i;
    if (n < 130) {
        // Stopped: at the first crossing, saying where.
        EXPECT_GE(n, 35);
        EXPECT_LE(n, 50);
        const std::string stopped = "phase follower stopped at trace " + std::to_string(n + 1);
        EXPECT_EQ(w.WorkingInfo->text().toStdString().rfind(stopped, 0), 0u) << w.WorkingInfo->text().toStdString();
        // The mouse read-out keeps the message beside it.
        const QPoint at = PixelOf(2.0, 10.0);
        QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w.Image1->mapToGlobal(at)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w.Image1, &move);
        EXPECT_EQ(w.WorkingInfo->text().toStdString().rfind("sample: 11   trace: 5   -   " + stopped, 0), 0u)
            << w.WorkingInfo->text().toStdString();
    }
}

TEST_F(AnalysisToolsTest, EscapeStopsThePhaseFollowerAndAModeChangeReleasesIt)
{
    TDataAnalysis& w = Plotted(Profile("R.00T", 40, 64, DippingReflector));
    w.SpeedPick->click();
    w.PhaseFollower->click();
    Click(w.Image1, PixelOf(0.0, ReflectorTime(1)));
    ASSERT_EQ(MainPicks.Count(), 1);
    // Escape arrives while the follower runs (the first time it lets events through).
    QTimer::singleShot(0, &w, [&w] { QTest::keyClick(&w, Qt::Key_Escape); });
    w.PhaseFollowerActive->click();
    EXPECT_FALSE(w.PhaseFollowerActive->Down());
    EXPECT_EQ(MainPicks.Count(), 2);
    // "active" again goes on from the last pick.
    QTimer::singleShot(0, &w, [&w] { QTest::keyClick(&w, Qt::Key_Escape); });
    w.PhaseFollowerActive->click();
    EXPECT_EQ(MainPicks.Count(), 3);
    EXPECT_EQ(MainPicks.Pick(3).TraceNumber, 3);
    // A mode change releases and disables it.
    w.ManualPick->click();
    EXPECT_FALSE(w.PhaseFollowerActive->isEnabled());
    EXPECT_FALSE(w.PhaseFollowerActive->Down());
}

// ---- cores ----

TEST_F(AnalysisToolsTest, UnderTheLayerShowTheCoresAreDrawnAgainByDepth)
{
    // One core at 4.5 m, one layer of code 3, 40 m thick at 10 m/ns: its bottom lies at
    // 2 x 40 / 10 = 8 ns in time, at 40 on the depth form's scale.
    std::ofstream(dir.file("ASCII/L.COR"), std::ios::binary) << "CORE K1\r\n4.5\r\n3 40 1 0 10\r\n";
    const std::string lay = dir.file("LINEDATA/ONE.LAY");
    WriteLayerShow(lay, 1.0f); // a boundary at 20 ns, away from the points looked at
    CoreBarSize = 10;
    TDataAnalysis& w = Plotted(Profile("L.00T", 40, 64, [](int, int) { return 0.0f; }));
    Dialogs().queueFileChoice({dir.file("ASCII/L.COR")});
    w.Coredata1->trigger();
    ASSERT_TRUE(w.Coredata1->isChecked());
    const QRgb core = Rgb(LayerColours[3]);
    EXPECT_EQ(Rgb(Panel(), PixelOf(4.5, 4.0)), core);
    EXPECT_NE(Rgb(Panel(), PixelOf(4.5, 30.0)), core);

    Dialogs().queueFileChoice({lay});
    w.SpeedLayerShow->click();
    ASSERT_TRUE(w.SpeedLayerShow->Down());
    EXPECT_EQ(Rgb(Panel(), PixelOf(4.5, 4.0)), core);
    EXPECT_EQ(Rgb(Panel(), PixelOf(4.5, 30.0)), core);   // the depth form down to 40
    EXPECT_NE(Rgb(Panel(), PixelOf(4.5, 45.0)), core);
    EXPECT_EQ(Rgb(w.Image1Work->Picture(), PixelOf(4.5, 30.0)), core); // kept in the work image

    w.SpeedLayerShow->click();
    EXPECT_NE(Rgb(Panel(), PixelOf(4.5, 30.0)), core);
}

// ---- picks ----

// Over a section in colour a pick is a cross 9 pixels high and wide in the pick colour with an
// outline in black (around a light pick colour) or white (around a dark one) that sets it off.
TEST_F(AnalysisToolsTest, APickIsACrossWithAnOutlineThatShowsOnAColourSection)
{
    PickSymbols = 0;
    TDataAnalysis& w = Plotted(Profile("L.00T", 40, 64));
    w.SpeedPick->click();
    const struct {
        ColorValue pick;
        QRgb outline;
    } cases[] = {{0x0000FF, Black}, {0x00FFFF, Black}, {0x800000, White}};
    const QPoint at = PixelOf(5.0, 30.0);
    for (const auto& c : cases) {
        AnalysisPickView.CurrentPickColour = c.pick;
        MainPicks.Clear();
        w.SpeedButton6Click(w.SpeedButton6);
        const QImage before = Panel();
        Click(w.Image1, at);
        ASSERT_EQ(MainPicks.Count(), 1);
        const QImage after = Panel();
        for (int d = -4; d <= 4; ++d) {
            EXPECT_EQ(Rgb(after, at + QPoint(d, d)), Rgb(c.pick)) << d;
            EXPECT_EQ(Rgb(after, at + QPoint(d, -d)), Rgb(c.pick)) << d;
        }
        // Each arm has outline pixels on both sides: at least 4 arms x 2 sides x 3 pixels.
        int outlined = 0;
        for (int dx = -6; dx <= 6; ++dx)
            for (int dy = -6; dy <= 6; ++dy) {
                const QPoint p = at + QPoint(dx, dy);
                outlined += Rgb(after, p) == c.outline && Rgb(before, p) != c.outline;
            }
        EXPECT_GE(outlined, 24) << std::hex << c.pick;
    }
}

TEST_F(AnalysisToolsTest, PicksSetWithTheMouseAreDrawnAtOnceAlsoWhenZoomed)
{
    TDataAnalysis& w = Plotted(Profile("L.00T", 40, 64, [](int, int) { return 0.0f; }));
    w.SpeedPick->click();
    const QRgb red = Rgb(AnalysisPickView.CurrentPickColour);
    const QPoint at = PixelOf(3.0, 8.0);
    ASSERT_NE(Rgb(Panel(), at), red);
    Click(w.Image1, at);
    ASSERT_EQ(MainPicks.Count(), 1);
    EXPECT_EQ(Rgb(Panel(), at), red);

    // Zoomed in twice and scrolled along the profile and down in time: the next pick is drawn
    // where it was clicked, the first one where its trace and time now are.
    w.ZoomIn->click();
    w.HorScrollBar1->setValue(w.HorScrollBar1->value() + 1);
    w.VerScrollBar1->setValue(w.VerScrollBar1->value() + 1);
    QApplication::processEvents();
    const PlotViewState& view = PanelPlotGeometry[1];
    ASSERT_GT(view.XStart, 0.2);
    ASSERT_GT(view.YStart, 0.5);
    ASSERT_LT(view.XStart, 3.0);
    ASSERT_LT(view.YStart, 8.0);
    ASSERT_GT(view.XEnd, 6.5);
    ASSERT_GT(view.YEnd, 14.5);
    const QPoint second = PixelOf(6.0, 14.0);
    ASSERT_NE(Rgb(Panel(), second), red);
    Click(w.Image1, second);
    ASSERT_EQ(MainPicks.Count(), 2);
    EXPECT_EQ(Rgb(Panel(), second), red);
    const PickRecord& first = MainPicks.Pick(1);
    EXPECT_EQ(Rgb(Panel(), PixelOf(first.Distance, first.TravelTime)), red);
}


// "pick" then a "save": the tool bar's "save" stores the zoom (it opens nothing and comes up
// again at once); the pick panel's "save", in view once "pick" is down, opens the pick-saving
// dialog on the window's profile.
TEST_F(AnalysisToolsTest, AfterPickTheToolBarSaveStoresTheZoomAndThePanelSaveOpensPickSaving)
{
    const std::string file = Profile("L.00T", 40, 64, [](int, int) { return 0.0f; });
    TDataAnalysis& w = Plotted(file);
    w.show();
    QTest::mouseClick(w.SpeedPick, Qt::LeftButton);
    ASSERT_TRUE(w.SpeedPick->Down());
    Click(w.Image1, PixelOf(3.0, 8.0));
    ASSERT_EQ(MainPicks.Count(), 1);

    w.ZoomIn->click();
    QTest::mouseClick(w.SpeedButton16, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(w.SpeedButton16->Down());
    EXPECT_FALSE(w.SpeedButton16->isDown());
    EXPECT_GT(SavedZoomX, 1.0f);
    EXPECT_TRUE(PickSave == nullptr || !PickSave->isVisible());

    auto* save = w.findChild<QPushButton*>(QStringLiteral("SavePicks"));
    ASSERT_NE(save, nullptr);
    ASSERT_TRUE(save->isVisible());
    EXPECT_TRUE(w.rect().contains(QRect(save->mapTo(&w, QPoint()), save->size()))) << "outside the window";
    QTest::mouseClick(save, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(save->isDown());
    ASSERT_NE(PickSave, nullptr);
    EXPECT_TRUE(PickSave->isVisible());
    EXPECT_EQ(PickSave->FileNameEdit->text(), "L"); // the pick file named after the profile
    delete PickSave;
}

} // namespace
