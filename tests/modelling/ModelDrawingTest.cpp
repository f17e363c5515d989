// The model image of the modelling window: pixel mapping, layer colours, value labels, the
// adaptation bar and the tomography rays, checked on the pixels of a drawn image.

#include "modelling/ModelDrawing.h"

#include "ModelTestSupport.h"
#include "display/ColourMapping.h"
#include "display/Palettes.h"
#include "modelling/ModellingState.h"
#include "state/PlotSettings.h"

#include <QImage>
#include <QPainter>

#include <fstream>

namespace {

class ModelDrawingTest : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        // 200 x 100 pixels show x 0..200, z 0..100: one model unit per pixel.
        ModelXMin = ViewXMin = 0;
        ModelXMax = ViewXMax = 200;
        ModelZMin = ViewZMin = 0;
        ModelZMax = ViewZMax = 100;
        ModelPlotWidth = 200;
        ModelPlotHeight = 100;
        ViewScaleX = ViewScaleZ = 1;
        PlotOffsetLeft = PlotOffsetTop = 0;
        image = QImage(200, 100, QImage::Format_RGB32);
        image.fill(QColor(128, 128, 128));
    }

    void Draw(const ModelDrawOptions& options = {})
    {
        QPainter canvas(&image);
        DrawModel(canvas, image.width(), image.height(), options);
    }

    QRgb At(int x, int y) const { return image.pixel(x, y) & 0xFFFFFF; }

    QImage image;
};

TEST_F(ModelDrawingTest, ModelPositionsMapToPixelsWithHalvesToEven)
{
    ViewXMin = 10;
    ViewScaleX = 2;   // x = 13 is 1.5 pixels in: 2; x = 15 is 2.5 pixels in: 2
    ViewZMin = 0;
    ViewScaleZ = 0.5; // z = 0.25 is half a pixel: 0; z = 0.75 is 1.5: 2
    PlotOffsetLeft = 40;
    PlotOffsetTop = 30;
    EXPECT_EQ(ModelColumn(13), 42);
    EXPECT_EQ(ModelColumn(15), 42);
    EXPECT_EQ(ModelColumn(17), 44);
    EXPECT_EQ(ModelRow(0.25), 30);
    EXPECT_EQ(ModelRow(0.75), 32);
}

TEST_F(ModelDrawingTest, ActualLayerIsRedAndTheOthersBlack)
{
    SetLayer(1, {{0, 20}, {200, 20}});
    SetLayer(2, {{0, 60}, {200, 60}});
    ActualLayer = 2;
    ModelDrawOptions options;
    options.ShowPoints = false;
    Draw(options);
    EXPECT_EQ(At(100, 20), 0x000000u);
    EXPECT_EQ(At(100, 60), 0xFF0000u);
    EXPECT_EQ(At(100, 40), 0x808080u);
}

TEST_F(ModelDrawingTest, RunsOfEqualValuesAreLabelledOnceAtTheirMiddle)
{
    // Point values along a layer, and which points carry a label.
    struct Case {
        std::vector<float> values;
        std::vector<bool> labelled;
    };
    const Case cases[] = {
        {{5, 5, 5, 5, 5}, {false, false, true, false, false}},
        {{7, 7}, {true, true}},
        {{1, 2, 3}, {true, true, true}},
        {{1, 4, 4, 4, 2}, {true, false, true, false, true}},
        {{3, 3, 3, 3}, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        ModelLayerRecord layer;
        layer.PointCount = static_cast<std::int16_t>(c.values.size());
        for (std::size_t k = 0; k < c.values.size(); ++k) layer.point(int(k) + 1).Parameter[0] = c.values[k];
        for (std::size_t k = 0; k < c.values.size(); ++k)
            EXPECT_EQ(ModelValueLabelDrawn(layer, int(k) + 1, 0), c.labelled[k]) << "point " << k + 1;
    }
}

// Whether any pixel of the columns x0..x1 below row y0 differs from the background.
bool InkIn(const QImage& image, int x0, int x1, int y0)
{
    for (int x = x0; x <= x1; ++x)
        for (int y = y0; y < image.height(); ++y)
            if ((image.pixel(x, y) & 0xFFFFFF) != 0x808080u) return true;
    return false;
}

TEST_F(ModelDrawingTest, FiveEqualValuesDrawOneLabelUnderTheThirdPoint)
{
    SetLayer(2, {{20, 50}, {60, 50}, {100, 50}, {140, 50}, {180, 50}});
    for (int k = 1; k <= 5; ++k) Model->layer(2).point(k).Parameter[0] = 2500;
    ModelDrawOptions options;
    options.ShowPoints = options.ShowLayers = false;
    options.ShowParameters = true;
    Draw(options);
    EXPECT_TRUE(InkIn(image, 85, 115, 51));
    EXPECT_FALSE(InkIn(image, 0, 75, 0));
    EXPECT_FALSE(InkIn(image, 125, 199, 0));
}

TEST_F(ModelDrawingTest, ALabelAtTheRightEdgeEndsAtThePlotEdge)
{
    ModelPlotWidth = 150; // the plot area ends at column 150
    SetLayer(2, {{20, 50}, {148, 50}});
    Model->layer(2).point(1).Parameter[0] = 1;
    Model->layer(2).point(2).Parameter[0] = 123456;
    ModelDrawOptions options;
    options.ShowPoints = options.ShowLayers = false;
    options.ShowParameters = true;
    Draw(options);
    EXPECT_TRUE(InkIn(image, 140, 149, 51));
    EXPECT_FALSE(InkIn(image, 150, 199, 51));
}

TEST_F(ModelDrawingTest, ValueTextsTakeTheirDecimalsFromTheMagnitude)
{
    const std::pair<float, const char*> cases[] = {
        {1500.0f, "1500"}, {150.25f, "150.2"}, {12.5f, "12.50"}, {1.5f, "1.500"}, {0.25f, "0.25000"}, {-250.5f, "-250.5"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(ModelValueText(value), text) << value;
}

TEST_F(ModelDrawingTest, ALabelNearAnEdgeStaysInsideThePlotArea)
{
    PlotOffsetLeft = 50;
    ModelPlotWidth = 300;
    EXPECT_EQ(ModelValueLabelX(200, 40), 180);       // centred
    EXPECT_EQ(ModelValueLabelX(340, 40), 350 - 40);  // ends at the plot edge 350
    EXPECT_EQ(ModelValueLabelX(55, 40), 50);         // starts at the left offset
}

TEST_F(ModelDrawingTest, NoModelAreaDrawsNothingButTheMargins)
{
    ViewScaleX = ViewScaleZ = 0;
    SetLayer(2, {{0, 60}, {200, 60}});
    Draw();
    for (int x = 0; x < 200; x += 10) EXPECT_EQ(At(x, 60), 0x808080u);
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST_F(ModelDrawingTest, AdaptationBarShadesTheCountsFromWhiteToBlack)
{
    WriteText(dir.file("MODEL/ADAPTATION.REP"), "adaptation\nsome line\np x count\n100 0\n180 8\n");
    RayParameters.GridIncrement = 0;
    ModelDrawOptions options;
    options.AdaptationBar = true;
    Draw(options);
    const int row = 100 - 20 + 5;
    EXPECT_EQ(At(50, row), 0xFFFFFFu);  // 0 .. 100: count 0
    EXPECT_EQ(At(150, row), 0x000000u); // 100 .. 180: the largest count
    EXPECT_EQ(At(190, row), 0x808080u);
    EXPECT_EQ(At(150, 100 - 20 - 1), 0x808080u); // 12 rows high
    EXPECT_EQ(At(150, 100 - 20 + 12), 0x808080u);
    EXPECT_EQ(AdaptationGrey(4, 8), 128); // 127.5, halves to even
}

TEST_F(ModelDrawingTest, AdaptationReportWithOnlyZeroCountsDrawsNoBar)
{
    WriteText(dir.file("MODEL/ADAPTATION.REP"), "adaptation\np\n100 0\n180 0\n");
    ModelDrawOptions options;
    options.AdaptationBar = true;
    Draw(options);
    EXPECT_EQ(At(50, 85), 0x808080u);
}

TEST_F(ModelDrawingTest, AdaptationReportKeepsItsFirst50000DataLines)
{
    std::string text = "title\np\n";
    for (int i = 0; i < MaxAdaptationLines + 3; ++i) text += std::to_string(i) + " 1\n";
    WriteText(dir.file("MODEL/ADAPTATION.REP"), text);
    AdaptationReport report;
    ASSERT_TRUE(ReadAdaptationReport(AdaptationReportPath(), report));
    EXPECT_EQ(report.Lines.size(), std::size_t(MaxAdaptationLines));
    EXPECT_TRUE(report.Truncated);
    EXPECT_EQ(report.Lines.back().first, float(MaxAdaptationLines - 1));
}

TEST_F(ModelDrawingTest, ReversedVelocityRangeColoursEveryRayWithTheFirstDataColour)
{
    for (int e = 0; e <= 128; ++e) {
        DisplayColourTable[ColourRowRed][std::size_t(e)] = std::uint8_t(e * 2);
        DisplayColourTable[ColourRowGreen][std::size_t(e)] = 7;
        DisplayColourTable[ColourRowBlue][std::size_t(e)] = 9;
    }
    // A ray of length 80 in time 1 (velocity 80) along z = 50.
    WriteText(dir.file("rays.txt"), "1 1 10 0 50 90 0 50\n\n");
    TomographyRayFileName = dir.file("rays.txt");
    Model->ModelType = 0;
    ModelDrawOptions options;
    options.TomographyRays = true;
    options.ColouredTomographyRays = true;
    options.ShowPoints = options.ShowLayers = false;

    TomographyParameters.RayMinVelocity = 0;
    TomographyParameters.RayMaxVelocity = 128;
    Draw(options);
    EXPECT_EQ(At(50, 50), DisplayTableColour(81).rgb() & 0xFFFFFFu);

    TomographyParameters.RayMinVelocity = 200;
    TomographyParameters.RayMaxVelocity = 100;
    Draw(options);
    EXPECT_EQ(At(50, 50), DisplayTableColour(1).rgb() & 0xFFFFFFu);
    EXPECT_EQ(TomographyRayColourIndex(1e6f, 200, 100), 0);
}

} // namespace
