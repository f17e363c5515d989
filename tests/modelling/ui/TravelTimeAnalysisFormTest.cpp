// The travel-time analysis window: loading a pick file, the plot, the reset after the plot
// options and the clipboard copy.

#include "modelling/ui/TravelTimeAnalysisForm.h"

#include "base/SharedState.h"
#include "display/ui/PlotOptionsForm.h"
#include "modelling/TravelTimeAnalysis.h"
#include "output/print/PrintPreview.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QApplication>
#include <QClipboard>
#include <QScrollBar>

#include <gtest/gtest.h>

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

} // namespace
