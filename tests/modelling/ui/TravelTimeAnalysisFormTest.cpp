// The travel-time analysis window: loading a pick file, the plot, the reset after the plot
// options and the clipboard copy.

#include "modelling/ui/TravelTimeAnalysisForm.h"

#include "base/SharedState.h"
#include "display/ui/PlotOptionsForm.h"
#include "modelling/TravelTimeAnalysis.h"
#include "output/print/PrintPreview.h"
#include "picks/LineMap.h"
#include "picks/ui/IntChoiceForm.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

class TravelTimeAnalysisFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProjectDirectory = dir.path().string();
        std::filesystem::create_directory(dir.path() / "LINEDATA");
        PickSet picks;
        for (int shot = 0; shot < 2; ++shot)
            for (int r = 0; r <= 10; ++r) {
                PickRecord p{};
                p.ShotX = shot * 100.0;
                p.ReceiverX = r * 10.0;
                p.TravelTime = std::abs(p.ReceiverX - p.ShotX) / 2.0;
                picks.Add(p);
            }
        picks.Add(picks.Pick(3)); // a duplicate
        bool error = false;
        WritePickFile(picks, error, "shots");
        ASSERT_FALSE(error);
        form = std::make_unique<TTravelTimeAnalysisForm>();
        form->resize(800, 600);
        form->show();
        QApplication::processEvents();
    }

    void TearDown() override { CloseLineMap(); }

    TempDir dir;
    std::unique_ptr<TTravelTimeAnalysisForm> form;
};

TEST_F(TravelTimeAnalysisFormTest, LoadedPicksAreNumberedAndDrawn)
{
    EXPECT_EQ(form->objectName(), "TravelTimeAnalysisForm");
    EXPECT_EQ(form->windowTitle(), "traveltime analysis");
    EXPECT_TRUE(form->showtraveltimepoints1->isChecked());
    EXPECT_TRUE(form->showtraveltimelines1->isChecked());
    Dialogs().queueFileChoice({dir.file("LINEDATA/shots.PCK")});
    form->LoadTravelTimesClick();
    ASSERT_EQ(AnalysisTravelTimes.Count(), 22);
    EXPECT_EQ(+AnalysisTravelTimes.Pick(1).ShotNumber, 1);
    EXPECT_EQ(+AnalysisTravelTimes.Pick(22).ShotNumber, 2);
    EXPECT_FALSE(form->AnalysisBitmap.isNull());
    EXPECT_GT(TravelTimeAnalysis.DistancePerPixel, 0.0f);
    // The pick of shot 1 at receiver 50 is drawn.
    const QPoint at = AnalysisPickPixel(AnalysisTravelTimes.Pick(6));
    EXPECT_NE(form->AnalysisBitmap.pixel(at) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(TravelTimeAnalysisFormTest, ResetRestoresTheFullRangesAndCopyPutsThePictureOnTheClipboard)
{
    ASSERT_TRUE(form->LoadTravelTimes(dir.file("LINEDATA/shots.PCK")));
    const float fullMax = TravelTimeAnalysis.DistanceMax;
    form->ZoomToPixels(100, 100, 300, 300);
    EXPECT_LT(TravelTimeAnalysis.DistanceMax, fullMax);
    form->HorScrollBar->setMaximum(20);
    TPlotOptions options;
    PlotOptionsTarget = 6;
    options.FormClose();
    EXPECT_FLOAT_EQ(TravelTimeAnalysis.DistanceMax, fullMax);
    EXPECT_EQ(form->HorScrollBar->maximum(), 0);
    EXPECT_FALSE(AnalysisPlotOptionsChanged);
    form->CopyToClipboardButtonClick();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), form->AnalysisBitmap.size());
    PreviewPictureProvider* provider = PreviewPictureSource();
    ASSERT_NE(provider, nullptr);
    provider->CapturePicture(5);
    EXPECT_EQ(provider->Picture().size(), form->AnalysisBitmap.size());
}

TEST_F(TravelTimeAnalysisFormTest, ThePickProjectionItemShowsTheShotsAndReceiversOnTheLineMap)
{
    Dialogs().queueFileChoice({dir.file("LINEDATA/shots.PCK")});
    form->loadtraveltimes1->trigger();
    ASSERT_EQ(AnalysisTravelTimes.Count(), 22);
    MainPicks.Clear(); // the main pick set is not the one the window shows
    EXPECT_FALSE(form->showpickxyprojection1->isChecked());

    form->showpickxyprojection1->trigger();
    ASSERT_NE(IntChoiceForm, nullptr);
    TIntChoiceForm& map = *IntChoiceForm;
    EXPECT_TRUE(map.isVisible());
    EXPECT_EQ(LineMapMode, 6);
    EXPECT_EQ(map.windowTitle().toStdString(), "show pick xy-projection");
    EXPECT_TRUE(map.ShowPicks->Down());
    EXPECT_FALSE(map.PickInterpolation->isChecked());
    EXPECT_FALSE(map.UseTraceHeaderCoordinates->isChecked());
    // Shots at 0 and 100 m, receivers from 0 to 100 m, all on y = 0: the map takes x 0..100 m
    // and 1 m on either side of the line.
    EXPECT_DOUBLE_EQ(LineMapFullExtent.XMin, 0.0);
    EXPECT_DOUBLE_EQ(LineMapFullExtent.XMax, 100.0);
    EXPECT_DOUBLE_EQ(LineMapFullExtent.YMin, -1.0);
    EXPECT_DOUBLE_EQ(LineMapFullExtent.YMax, 1.0);
    // The receivers at 50 m: a red X in the middle of the plot area, halfway up.
    const QImage image = map.Image1->Picture().convertToFormat(QImage::Format_RGB32);
    const int plotWidth = image.width() - MapMarginLeft, plotHeight = image.height() - MapMarginBottom;
    const int px = MapMarginLeft + plotWidth / 2, py = plotHeight / 2;
    int red = 0;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) red += (image.pixel(px + dx, py + dy) & 0xFFFFFF) == 0xFF0000u;
    EXPECT_GE(red, 3);
    // Between two receivers the map is white.
    const int between = MapMarginLeft + static_cast<int>(std::lround(0.55 * plotWidth));
    EXPECT_EQ(image.pixel(between, py) & 0xFFFFFF, 0xFFFFFFu);

    // Closing the map unchecks the item.
    map.close();
    EXPECT_FALSE(form->showpickxyprojection1->isChecked());
}

} // namespace

// The controls whose actions the window does not offer stay disabled with the program's
// tooltip, also after the layer number is set to 0 and "manual combine" is chosen, which
// would make them look usable.
TEST_F(TravelTimeAnalysisFormTest, TheUnofferedPickControlsStayDisabledWithTheirTooltip)
{
    form->CombinePicksGroup->SetItemIndex(1);
    form->LayerNumberEdit->setText("0");
    ReadAnalysisNumbers();
    ShowAnalysisNumbers();
    for (const char* name : {"AssignLayerButton", "AssignShotButton", "CombineForwardButton", "CombineReverseButton",
                             "SpeedChange", "SetRemoveGroup"}) {
        const QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_FALSE(control->isEnabled()) << name;
        EXPECT_EQ(control->toolTip().toStdString(), "The program does not offer this function.") << name;
    }
}

// The window fits a screen 1600 pixels wide: its controls need less width than that, and at
// that width each control lies inside the window.
TEST_F(TravelTimeAnalysisFormTest, TheWindowFitsA1600PixelScreen)
{
    EXPECT_LE(form->minimumSizeHint().width(), 1600);
    form->resize(1600, 900);
    QApplication::processEvents();
    EXPECT_LE(form->width(), 1600);
    for (const char* name : {"CombineReverseButton", "CombineForwardButton", "SetRemoveGroup", "ReverseShotNoEdit"}) {
        const QWidget* control = form->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        const QRect inWindow(control->mapTo(form.get(), QPoint(0, 0)), control->size());
        EXPECT_LE(inWindow.right(), form->width()) << name;
    }
}
