// The 3D window's tools driven as a user does: the cube view of points opened from the View
// menu, "1/1 Replot", the picks drawn in pick mode, the individual cut of the cube, the
// magnifying glass, the magnification of the cube, and the views after an export and after a
// change of arrangement compared with a fresh window.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "View3DWindowTestSupport.h"

#include "base/SharedState.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "display/Palettes.h"
#include "display/ui/DataZoomForm.h"
#include "display/ui/MainForms.h"
#include "picks/CubeViewData.h"
#include "display/PickFiles.h"
#include "picks/LineMap.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/Rot3DView.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/CubeGeometry.h"
#include "views3d/ExampleVolume.h"
#include "views3d/Load3DData.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/ui/View3DViews.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <filesystem>
#include <memory>

namespace {

class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int k = 0; k <= 127; ++k) {
            DisplayColourTable[ColourRowRed][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(2 * k);
            DisplayColourTable[ColourRowGreen][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - 2 * k);
            DisplayColourTable[ColourRowBlue][static_cast<std::size_t>(k)] = 100;
        }
    }
    void TearDown() override
    {
        if (Cube3DForm) delete Cube3DForm;
        CloseLineMap();
        window.reset();
        MainPicks.Clear();
    }

    // A new window with the example volume loaded, shown without axes; value(i, j, k) replaces
    // the cells when given (then the first x-cut is drawn again).
    TQdx3DAnalysis& Open(int traces, int lines, int samples, int (*value)(int, int, int) = nullptr)
    {
        window.reset();
        ShowAxis = false;
        PlotScale = 32.0f;
        AmplitudeZeroLevel = 0.0f;
        window = OpenExampleVolumeWindow(dir.path().string(), traces, lines, samples, QSize(900, 700));
        if (value) {
            for (int i = 1; i <= Volume3DXCount; ++i)
                for (int j = 1; j <= Volume3DYCount; ++j)
                    for (int k = 1; k <= Volume3DSampleCount; ++k)
                        Volume3D(i, j, k) = static_cast<std::int16_t>(value(i, j, k));
            Redraw3DViews(*window, window.get());
        }
        return *window;
    }
    QImage Picture() const { return window->Image1->Picture().convertToFormat(QImage::Format_RGB32); }

    TempDir dir;
    std::unique_ptr<TQdx3DAnalysis> window;
};

TEST_F(ToolsTest, TheCubeItemShowsTheVolumesPointsAboveTheThreshold)
{
    // 12 x 12 x 12 cells (no stretching): value 2000 at cells with i + j + k divisible by 7,
    // -1500 where i = j = k, 500 elsewhere.
    TQdx3DAnalysis& w = Open(12, 12, 12, [](int i, int j, int k) {
        return (i + j + k) % 7 == 0 ? 2000 : (i == j && j == k ? -1500 : 500);
    });
    int above = 0, positive = 0; // by hand: |a| > 1000
    for (int i = 1; i <= 12; ++i)
        for (int j = 1; j <= 12; ++j)
            for (int k = 1; k <= 12; ++k)
                if ((i + j + k) % 7 == 0)
                    ++above, ++positive;
                else if (i == j && j == k)
                    ++above;
    w.N3Dcube1->trigger();
    ASSERT_NE(Cube3DForm, nullptr);
    EXPECT_TRUE(Cube3DForm->isVisible());
    EXPECT_EQ(CubeViewMode, 0);
    EXPECT_EQ(Cube3DForm->Rot3D->MarkCount(), above);
    // The threshold and polarity of the view choose again.
    Cube3DForm->PolarityBox->SetItemIndex(0);
    Cube3DForm->LoadButton->click();
    EXPECT_EQ(Cube3DForm->Rot3D->MarkCount(), positive);
    // Closing the view unchecks the item; the item closes the view.
    Cube3DForm->close();
    QApplication::processEvents();
    EXPECT_FALSE(w.N3Dcube1->isChecked());
    w.N3Dcube1->trigger();
    ASSERT_NE(Cube3DForm, nullptr);
    w.N3Dcube1->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Cube3DForm, nullptr);
}

TEST_F(ToolsTest, InPickModeTheCubeItemShowsThePicksAndTheyAreDrawnOnTheirCut)
{
    // All cells 0: the picks are the only other colour. 10 x 10 cells of 0.1 m x 0.2 m, 40
    // samples of 0.2 ns; the first x-cut lies at x = 0 and is 0.1 m thick.
    TQdx3DAnalysis& w = Open(10, 10, 40, [](int, int, int) { return 0; });
    PickColor = 0x0000FF; // red
    PickRecord on;
    on.ShotX = 0.04, on.ShotY = 0.8, on.TravelTime = 4.0; // y cell 5, sample 21
    PickRecord off = on;
    off.ShotX = 0.06, off.ShotY = 0.2; // 0.6 thickness units from the first cut: not on it
    MainPicks.Clear();
    w.SpeedPick->click();
    ASSERT_TRUE(w.SpeedPick->Down());
    EXPECT_FALSE(w.PickPanel->isHidden());
    const QImage before = Picture();
    MainPicks.Add(on);
    MainPicks.Add(off);
    w.PlotButton->click();
    const QImage after = Picture();
    ASSERT_EQ(after.size(), before.size());
    // The changed pixels: the pick's mark, in the pick colour, around the pixel of y 0.8 and
    // t 4.0: cell 5 of 10 across, sample 21 of 40 down, taken at the cells' centres.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (after.pixel(x, y) != before.pixel(x, y)) {
                EXPECT_EQ(after.pixel(x, y), ColorValueToQColor(PickColor).rgb()) << x << "," << y;
                sx += x, sy += y, ++n;
            }
    ASSERT_GT(n, 0);
    const double cellWidth = after.width() / 10.0, cellHeight = after.height() / 40.0;
    EXPECT_NEAR(sx / n, 4.5 * cellWidth, 2.0);
    EXPECT_NEAR(sy / n, 20.5 * cellHeight, 2.0);
    // The third cut (x = 0.2) shows no pick; the second (x = 0.1) the other one.
    w.TrackBar2->setValue(3);
    EXPECT_EQ(Picture(), before);
    w.TrackBar2->setValue(2);
    EXPECT_NE(Picture(), before);
    // The cube view opened in pick mode shows the current picks.
    w.N3Dcube1->trigger();
    ASSERT_NE(Cube3DForm, nullptr);
    EXPECT_EQ(CubeViewMode, 1);
    EXPECT_EQ(Cube3DForm->Rot3D->MarkCount(), 2);
    // Every plot in pick mode lets the open view load the picks again.
    PickRecord third = on;
    third.TravelTime = 6.0;
    MainPicks.Add(third);
    w.PlotButton->click();
    EXPECT_EQ(Cube3DForm->Rot3D->MarkCount(), 3);
    MainPicks.Clear();
}

TEST_F(ToolsTest, InPickModeTheCubeShowsThePicksOnItsSurface)
{
    // Picks at every cell on the outside of a 10 x 10 x 40 volume (0.1 m, 0.2 m, 0.2 ns): those
    // on the faces the cube shows are drawn in the pick colour, nowhere else is that colour.
    TQdx3DAnalysis& w = Open(10, 10, 40, [](int, int, int) { return 0; });
    PickColor = 0x0000FF; // red, no colour of the data
    const QRgb red = ColorValueToQColor(PickColor).rgb();
    MainPicks.Clear();
    for (int i = 1; i <= 10; ++i)
        for (int j = 1; j <= 10; ++j)
            for (int k = 1; k <= 40; ++k)
                if (i == 1 || i == 10 || j == 1 || j == 10 || k == 1 || k == 40) {
                    PickRecord p;
                    p.ShotX = (i - 1) * 0.1, p.ShotY = (j - 1) * 0.2, p.TravelTime = (k - 1) * 0.2;
                    MainPicks.Add(p);
                }
    auto reds = [red](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) | 0xFF000000u) == (red | 0xFF000000u);
        return n;
    };
    w.SpeedButton19->click();
    EXPECT_EQ(reds(Picture()), 0);
    w.SpeedPick->click();
    EXPECT_GT(reds(Picture()), 100);
    MainPicks.Clear();
}

TEST_F(ToolsTest, ReplotRedrawsWhatTheEditsSay)
{
    TQdx3DAnalysis& w = Open(20, 16, 40);
    const QImage fresh = Picture();
    // A narrower vertical range typed into the options: nothing changes until "1/1 Replot".
    w.YEndEdit->setText("4");
    EXPECT_EQ(Picture(), fresh);
    w.PlotButton->click();
    const QImage replotted = Picture();
    EXPECT_NE(replotted, fresh);
    // A fresh window given the same range and redrawn draws the same picture.
    TQdx3DAnalysis& other = Open(20, 16, 40);
    other.YEndEdit->setText("4");
    other.RedrawMenuItem->trigger();
    EXPECT_EQ(Picture(), replotted);
}

TEST_F(ToolsTest, TheViewAfterAGridExportEqualsAFreshWindows)
{
    TQdx3DAnalysis& w = Open(20, 16, 40);
    w.SpeedButton2->click(); // y-cuts
    const QString start = w.XStartEdit->text(), end = w.XEndEdit->text(), info = w.Image1Info->text();
    const QImage fresh = Picture();
    // The x-cut at 1.5 and the time slice at 4 ns exported as Surfer grids; the ASCII folder
    // does not exist yet.
    w.SpeedButton1->click();
    w.TrackBar2->setValue(16);
    w.ExportItems->SetItemIndex(0);
    w.ExportManual->click();
    EXPECT_TRUE(std::filesystem::exists(dir.file("ASCII/CUBE3D_x_1_5000.GRD")));
    w.SpeedButton3->click();
    w.TrackBar2->setValue(21);
    w.ExportManual->click();
    int grids = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.file("ASCII"))) grids += e.path().extension() == ".GRD";
    EXPECT_EQ(grids, 2);
    w.SpeedButton2->click();
    EXPECT_EQ(w.XStartEdit->text(), start);
    EXPECT_EQ(w.XEndEdit->text(), end);
    EXPECT_EQ(w.Image1Info->text(), info);
    EXPECT_EQ(Picture(), fresh);
    EXPECT_TRUE(Dialogs().texts().empty()) << testing::PrintToString(Dialogs().texts());
}

TEST_F(ToolsTest, ScrollAfterWindowsShowsTheCurrentCut)
{
    TQdx3DAnalysis& w = Open(20, 16, 40);
    const QImage scroll = Picture();
    w.TrackBar2->setValue(5);
    const QImage fifth = Picture();
    w.TrackBar2->setValue(1);
    w.SpeedButton4->click(); // windows
    ASSERT_TRUE(View3DWindowsMode);
    EXPECT_NE(Picture(), scroll);
    w.SpeedButton5->click(); // scroll
    EXPECT_EQ(Picture(), scroll);
    w.TrackBar2->setValue(5);
    EXPECT_EQ(Picture(), fifth);
    w.SpeedButton17->click(); // reset
    EXPECT_EQ(w.TrackBar2->value(), 5);
    EXPECT_EQ(Picture(), fifth);
}

TEST_F(ToolsTest, TheXyzCutsAfterWindowsAreTheXyzCutsOfTheLoad)
{
    TQdx3DAnalysis& w = Open(20, 16, 40);
    w.SpeedButton25->click();
    const QImage xyz = Picture();
    w.SpeedButton4->click();
    w.SpeedButton25->click();
    ASSERT_TRUE(w.SpeedButton25->Down());
    EXPECT_EQ(Picture(), xyz);
}

TEST_F(ToolsTest, TheIndividualCutKeepsTheCubeToItsPlane)
{
    TQdx3DAnalysis& w = Open(12, 12, 12, [](int, int, int) { return 3000; });
    w.SpeedButton19->click(); // cube
    ASSERT_TRUE(View3DCubeMode);
    const QImage whole = Picture();
    w.SpeedButton24->click();
    EXPECT_TRUE(w.SpeedButton24->Down());
    EXPECT_FALSE(w.IndCutGroupBox->isHidden());
    // The plane x = 6 through three points; tolerance 0: a voxel must lie on it.
    w.IndCutX1->setValue(6), w.IndCutY1->setValue(1), w.IndCutZ1->setValue(1);
    w.IndCutX2->setValue(6), w.IndCutY2->setValue(12), w.IndCutZ2->setValue(1);
    w.IndCutX3->setValue(6), w.IndCutY3->setValue(1), w.IndCutZ3->setValue(12);
    w.IndCutTolerance->setValue(0);
    w.GenerateIndCut->click();
    // Normal (1, 0, 0) up to its sign, and d = -6 with the same sign: |x - 6| for every voxel.
    EXPECT_NEAR(std::fabs(IndividualCutPlane.a), 1.0, 1e-12);
    EXPECT_NEAR(IndividualCutPlane.b, 0.0, 1e-12);
    EXPECT_NEAR(IndividualCutPlane.c, 0.0, 1e-12);
    EXPECT_NEAR(IndividualCutPlane.d / IndividualCutPlane.a, -6.0, 1e-12);
    // The faces of the box now hold only the voxels of x = 6: most of the filled faces are gone.
    const QImage cut = Picture();
    auto drawn = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += (image.pixel(x, y) | 0xFF000000u) != 0xFFFFFFFFu;
        return n;
    };
    EXPECT_NE(cut, whole);
    EXPECT_LT(drawn(cut), drawn(whole));
    // Released: the whole cube again.
    w.SpeedButton24->click();
    EXPECT_TRUE(w.IndCutGroupBox->isHidden());
    EXPECT_EQ(Picture(), whole);
}

TEST_F(ToolsTest, TheMagnificationAndWhileUpdateIsCheckedEveryCubeOptionRedrawAtOnce)
{
    TQdx3DAnalysis& w = Open(12, 12, 12);
    w.SpeedButton19->click();
    const QImage before = Picture();
    w.Cube3DScaleXEdit->setValue(3);
    EXPECT_EQ(Picture(), before); // drawn with the next redraw
    w.RedrawMenuItem->trigger();
    const QImage wider = Picture();
    EXPECT_NE(wider, before);
    // The magnification redraws at once, the other options while "update" is checked; each
    // picture is the one a redraw draws.
    struct Step {
        QSpinBox* edit;
        int value;
        bool update;
    };
    QImage last = wider;
    for (const Step& step : {Step{w.Cube3DMagn, 50, false}, Step{w.Cube3DScaleYEdit, 4, true}}) {
        w.Cube3DActualize->setChecked(step.update);
        step.edit->setValue(step.value);
        const QImage now = Picture();
        EXPECT_NE(now, last) << step.edit->objectName().toStdString();
        w.RedrawMenuItem->trigger();
        EXPECT_EQ(Picture(), now) << step.edit->objectName().toStdString();
        last = now;
    }
}

TEST_F(ToolsTest, TheVelocityEditSetsTheVelocityOfTheDepthReadout)
{
    TQdx3DAnalysis& w = Open(20, 16, 40);
    PlotVelocity = 0.0f;
    w.SpeedButton3->click(); // time slices: the read-out gives the depth with a velocity
    EXPECT_EQ(w.ScrollMemo->Lines().size(), 1u) << testing::PrintToString(w.ScrollMemo->Lines());
    w.VelocityEdit->setText("0.1");
    Q_EMIT w.VelocityEdit->editingFinished();
    EXPECT_FLOAT_EQ(PlotVelocity, 0.1f);
    EXPECT_GT(w.ScrollMemo->Lines().size(), 1u) << testing::PrintToString(w.ScrollMemo->Lines());
    w.VelocityEdit->setText("fast");
    Q_EMIT w.VelocityEdit->editingFinished();
    EXPECT_FLOAT_EQ(PlotVelocity, 0.1f);
    EXPECT_EQ(w.VelocityEdit->text(), "0.1");
}

TEST_F(ToolsTest, NextAndPredLoadTheNeighbouringFilesOfTheDirectory)
{
    TQdx3DAnalysis& w = Open(12, 10, 80);
    // Two more data sets of the same kind beside CUBE3D.DAT, and a header that is no data set.
    namespace fs = std::filesystem;
    const fs::path raw = dir.file("ROHDATA");
    for (const char* name : {"CUBE3E", "CUBE3A"}) {
        fs::copy_file(raw / "CUBE3D.DAT", raw / (std::string(name) + ".DAT"));
        fs::copy_file(raw / "CUBE3D.PAR", raw / (std::string(name) + ".PAR"));
    }
    w.SetPartButtons("next 1 of 2", "pred 1 of 2");
    w.SpeedButton22->click();
    EXPECT_EQ(fs::path(Volume3DFileName[1]).filename(), "CUBE3E.DAT");
    EXPECT_EQ(w.Image1Info->text().left(11), "CUBE3E.DAT:");
    // The last file of the directory has no next one.
    w.SetPartButtons("next 1 of 2", "pred 1 of 2");
    w.SpeedButton22->click();
    EXPECT_EQ(fs::path(Volume3DFileName[1]).filename(), "CUBE3E.DAT");
    w.SetPartButtons("next 1 of 2", "pred 1 of 2");
    w.SpeedButton23->click();
    w.SetPartButtons("next 1 of 2", "pred 1 of 2");
    w.SpeedButton23->click();
    EXPECT_EQ(fs::path(Volume3DFileName[1]).filename(), "CUBE3A.DAT");
    EXPECT_TRUE(Dialogs().texts().empty()) << testing::PrintToString(Dialogs().texts());
}

TEST_F(ToolsTest, TheNormalizationEditsFillTheShownEntryAndReplotScalesTheCut)
{
    // Value 20 everywhere (colour index 84): doubled inside x cells 1..3 (the first three cuts),
    // y cells 1..8.
    TQdx3DAnalysis& w = Open(12, 16, 40, [](int, int, int) { return 20; });
    const QImage plain = Picture();
    w.Normalize3DXCutStartEdit->setValue(1), w.Normalize3DXCutEndEdit->setValue(3);
    w.Normalize3DYCutStartEdit->setValue(1), w.Normalize3DYCutEndEdit->setValue(8);
    w.Normalize3DZCutStartEdit->setValue(1), w.Normalize3DZCutEndEdit->setValue(40);
    w.Normalize3DCutNormalizeFactorEdit->setText("2");
    Q_EMIT w.Normalize3DCutNormalizeFactorEdit->editingFinished();
    const Normalize3DCutEntry& e = Normalize3DCutTable[static_cast<std::size_t>(Normalize3DCutNumber)];
    EXPECT_EQ(e.XFrom, 1);
    EXPECT_EQ(e.XTo, 3);
    EXPECT_EQ(e.YTo, 8);
    EXPECT_EQ(e.ZTo, 40);
    EXPECT_FLOAT_EQ(e.Factor, 2.0f);
    w.Normalize3DCutActive->setChecked(true);
    w.PlotButton->click();
    // The x-cut shows y across: the left half (y cells 1..8) doubled, the right half as before.
    const QImage scaled = Picture();
    const int y = scaled.height() / 2;
    EXPECT_NE(scaled.pixel(scaled.width() / 4, y), plain.pixel(plain.width() / 4, y));
    EXPECT_EQ(scaled.pixel(3 * scaled.width() / 4, y), plain.pixel(3 * plain.width() / 4, y));
    w.Normalize3DCutNormalizeFactorEdit->setText("x");
    Q_EMIT w.Normalize3DCutNormalizeFactorEdit->editingFinished();
    EXPECT_FLOAT_EQ(e.Factor, 2.0f);
    EXPECT_EQ(w.Normalize3DCutNormalizeFactorEdit->text(), "2");
}

TEST_F(ToolsTest, TheMagnifyingGlassFollowsTheMouse)
{
    TQdx3DAnalysis& w = Open(20, 16, 40);
    TDataZoomForm zoom;
    DataZoomForm = &zoom;
    MagnifierFactor = 1.0f;
    w.StatGlassButton->click();
    ASSERT_TRUE(w.StatGlassButton->Down());
    EXPECT_TRUE(zoom.isVisible());
    const QImage& view = w.Image1->Picture();
    const int x = view.width() / 3, y = view.height() / 2;
    ASSERT_TRUE(w.Image1->OnMouseMove);
    w.Image1->OnMouseMove(w.Image1, x, y);
    // Factor 1: the zoom image is the part of the view centred on the mouse.
    const QImage& shown = zoom.Image1->Picture();
    const QRect source = MagnifierSourceRect(view.size(), shown.size(), 1.0f, x, y);
    EXPECT_EQ(shown.pixel(x - source.left(), y - source.top()) | 0xFF000000u, view.pixel(x, y) | 0xFF000000u);
    w.StatGlassButton->click();
    EXPECT_FALSE(zoom.isVisible());
    DataZoomForm = nullptr;
}

} // namespace

TEST_F(ToolsTest, TheAutoscrollButtonsStepTheTrackBarThroughTheCutsUntilStopped)
{
    TQdx3DAnalysis& w = Open(12, 6, 20);
    ASSERT_TRUE(View3DScrollMode);
    ASSERT_FALSE(w.TrackBar2->isHidden());
    ASSERT_FALSE(w.Panel5->isHidden());
    EXPECT_TRUE(w.AutoscrollStop->Down());
    for (TSpeedButton* b : {w.AutoscrollBackward, w.AutoscrollStop, w.AutoscrollForward}) EXPECT_TRUE(b->isEnabled());
    // x-cuts of 12 traces, one cut per step: positions 1 to 12.
    ASSERT_EQ(w.TrackBar2->minimum(), 1);
    ASSERT_EQ(w.TrackBar2->maximum(), 12);
    ASSERT_EQ(w.TrackBar2->value(), 1);
    // Every step is drawn: the redraw holds its busy button down once per step.
    std::vector<int> positions;
    int redraws = 0;
    const auto stepped = QObject::connect(w.TrackBar2, &QSlider::valueChanged, [&](int v) { positions.push_back(v); });
    const auto busy = QObject::connect(w.SpeedButton16, &QToolButton::toggled, [&](bool down) { redraws += down; });

    // ">>" runs to the end of the track bar; "stop" is down again afterwards.
    w.AutoscrollForward->click();
    EXPECT_EQ(w.TrackBar2->value(), 12);
    EXPECT_EQ(positions, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(redraws, 11);
    EXPECT_TRUE(w.AutoscrollStop->Down());
    EXPECT_FALSE(w.AutoscrollForward->Down());
    // The last cut is the one shown: the same picture as choosing it directly.
    const QImage last = Picture();
    w.TrackBar2->setValue(11);
    w.TrackBar2->setValue(12);
    EXPECT_EQ(Picture(), last);

    // "<<" from the end, with "stop" clicked when position 9 is drawn: it stays there.
    positions.clear();
    const auto stopper = QObject::connect(w.TrackBar2, &QSlider::valueChanged, [&](int v) {
        if (v == 9) w.AutoscrollStop->click();
    });
    w.AutoscrollBackward->click();
    EXPECT_EQ(positions, (std::vector<int>{11, 10, 9}));
    EXPECT_EQ(w.TrackBar2->value(), 9);
    EXPECT_TRUE(w.AutoscrollStop->Down());
    QObject::disconnect(stopper);

    // A change of the cut direction stops it too: y-cuts chosen when position 6 is drawn, the
    // track bar makes no further step.
    positions.clear();
    bool changed = false;
    int afterChange = 0;
    std::size_t stepsBeforeChange = 0;
    const auto direction = QObject::connect(w.TrackBar2, &QSlider::valueChanged, [&](int v) {
        if (v != 6 || changed) return;
        changed = true;
        stepsBeforeChange = positions.size();
        w.SpeedButton2->click();
        afterChange = w.TrackBar2->value();
    });
    w.AutoscrollBackward->click();
    ASSERT_TRUE(changed);
    EXPECT_TRUE(View3DYCuts);
    EXPECT_EQ(std::vector<int>(positions.begin(), positions.begin() + std::ptrdiff_t(stepsBeforeChange)),
              (std::vector<int>{8, 7, 6}));
    EXPECT_EQ(w.TrackBar2->value(), afterChange);
    EXPECT_TRUE(w.AutoscrollStop->Down());
    for (const auto& c : {stepped, busy, direction}) QObject::disconnect(c);
}

TEST_F(ToolsTest, ThePickProjectionOpensTheLineMapOverTheVolumeAndFollowsEveryRedraw)
{
    // 11 traces 0.1 m apart and 6 lines 0.2 m apart: the volume covers x 0..1 m and y 0..1 m.
    TQdx3DAnalysis& w = Open(11, 6, 20);
    w.SpeedPick->click();
    ASSERT_FALSE(w.PickPanel->isHidden());
    auto pick = [](double x, double y, int code) {
        PickRecord p;
        p.ShotX = p.ReceiverX = x, p.ShotY = p.ReceiverY = y, p.TravelTime = 2.0, p.PickCode = code;
        MainPicks.Add(p);
    };
    MainPicks.Clear();
    pick(0.2, 0.3, 1), pick(0.8, 0.3, 1);

    w.PickShowXYProjection->click();
    ASSERT_NE(IntChoiceForm, nullptr);
    TIntChoiceForm& map = *IntChoiceForm;
    EXPECT_TRUE(map.isVisible());
    EXPECT_EQ(LineMapMode, 4);
    EXPECT_EQ(map.windowTitle().toStdString(), "show pick xy-projection");
    EXPECT_TRUE(map.ShowPicks->Down());
    EXPECT_TRUE(map.PickInterpolation->isChecked());
    EXPECT_FALSE(map.UseTraceHeaderCoordinates->isChecked());
    EXPECT_NEAR(LineMapFullExtent.XMin, 0.0, 1e-6);
    EXPECT_NEAR(LineMapFullExtent.XMax, 1.0, 1e-6);
    EXPECT_NEAR(LineMapFullExtent.YMin, 0.0, 1e-6);
    EXPECT_NEAR(LineMapFullExtent.YMax, 1.0, 1e-6);

    // A red pixel within a pixel of the map point (x, y): the plot area lies right of the left
    // margin and above the bottom one, 1 m wide and high.
    auto redNear = [&](double x, double y) {
        const QImage image = map.Image1->Picture().convertToFormat(QImage::Format_RGB32);
        const int plotWidth = image.width() - MapMarginLeft, plotHeight = image.height() - MapMarginBottom;
        const int px = MapMarginLeft + static_cast<int>(std::lround(x * plotWidth));
        const int py = plotHeight - static_cast<int>(std::lround(y * plotHeight));
        for (int dy = -1; dy <= 1; ++dy)
            if (image.rect().contains(px, py + dy) && (image.pixel(px, py + dy) & 0xFFFFFF) == 0xFF0000u) return true;
        return false;
    };
    // The two picks of code 1 are joined.
    EXPECT_TRUE(redNear(0.5, 0.3));
    EXPECT_FALSE(redNear(0.5, 0.7));

    // Two more picks show on the map with the next redraw of the views.
    pick(0.2, 0.7, 2), pick(0.8, 0.7, 2);
    EXPECT_FALSE(redNear(0.5, 0.7));
    w.PlotButton->click();
    EXPECT_TRUE(redNear(0.5, 0.7));
    EXPECT_TRUE(redNear(0.5, 0.3));

    // Closing the map switches the projection off; checking it again opens the map again.
    map.close();
    EXPECT_FALSE(w.PickShowXYProjection->isChecked());
    w.PickShowXYProjection->click();
    EXPECT_TRUE(IntChoiceForm->isVisible());
    EXPECT_EQ(LineMapMode, 4);
}
