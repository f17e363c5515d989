#include "display/ColourMapping.h"

#include "DisplayTestSupport.h"
#include "display/DisplayGains.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <limits>

namespace {

class ColourMappingTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        PlotScale = 1.0f;
        AmplitudeZeroLevel = 0.0f;
        NormalizedPlotScale = 1.0f;
    }
    void TearDown() override
    {
        DisplayStateTest::TearDown();
    }
};

TEST_F(ColourMappingTest, PlainScaleOneMapsBandsOf32Amplitudes)
{
    struct Case {
        float amplitude;
        int index;
    };
    const Case cases[] = {{0, 64},     {31, 64},     {32, 65},     {-1, 63},     {-32, 63},    {-33, 62},
                          {2015, 126}, {2016, 127},  {1e6f, 127},  {-2047, 0},   {-2048, 0},   {-1e6f, 0},
                          {15.5f, 64}, {-0.4f, 64},  {-0.6f, 63}};
    for (const Case& c : cases) {
        EXPECT_EQ(AmplitudeColourIndex(false, c.amplitude, 0, 0), c.index) << c.amplitude;
        PlotTrace[7] = c.amplitude;
        EXPECT_EQ(SampleColourIndex(5, 3, 0, 0, false), c.index) << c.amplitude;
    }
    // The zero level moves the middle colour; the scale widens the bands.
    AmplitudeZeroLevel = 100.0f;
    EXPECT_EQ(AmplitudeColourIndex(false, 100.0f, 0, 0), 64);
    EXPECT_EQ(AmplitudeColourIndex(false, 99.0f, 0, 0), 63);
    PlotScale = 2.0f;
    EXPECT_EQ(AmplitudeColourIndex(false, 116.0f, 0, 0), 65);
}

TEST_F(ColourMappingTest, NormalisedTracesAndTheirZeroLevel)
{
    TraceNormalize = true;
    EXPECT_EQ(AmplitudeColourIndex(false, 1.0f, 0, 0), 127); // 128, clamped
    EXPECT_EQ(AmplitudeColourIndex(false, 0.5f, 0, 0), 96);
    EXPECT_EQ(AmplitudeColourIndex(false, -1.0f, 0, 0), 0);
    NormalizedPlotScale = 0.5f;
    EXPECT_EQ(AmplitudeColourIndex(false, 0.5f, 0, 0), 80);
    // The zero level is divided by the trace's normalisation divisor.
    NormalizedPlotScale = 1.0f;
    AmplitudeZeroLevel = 10.0f;
    TraceNormFactor = 20.0f;
    EXPECT_EQ(AmplitudeColourIndex(false, 0.5f, 0, 0), 64);
    TraceNormFactor = 0.0f;
    EXPECT_EQ(AmplitudeColourIndex(false, 0.5f, 0, 0), 0);
}

TEST_F(ColourMappingTest, RangeModeAndItsFallback)
{
    EXPECT_EQ(AmplitudeColourIndex(true, -50.0f, -50, 50), 0);
    EXPECT_EQ(AmplitudeColourIndex(true, 0.0f, -50, 50), 64);
    EXPECT_EQ(AmplitudeColourIndex(true, 25.0f, -50, 50), 96);
    EXPECT_EQ(AmplitudeColourIndex(true, 50.0f, -50, 50), 127); // 128, clamped
    EXPECT_EQ(AmplitudeColourIndex(true, -80.0f, -50, 50), 0);
    // Max equal to (or below) Min: the zero-level rule.
    EXPECT_EQ(AmplitudeColourIndex(true, 40.0f, 7, 7), 65);
    EXPECT_EQ(AmplitudeColourIndex(true, -1.0f, 9, 3), 63);
}

TEST_F(ColourMappingTest, HugeAndInvalidAmplitudesStayInTheTable)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    PlotScale = 1e30f;
    EXPECT_EQ(AmplitudeColourIndex(false, 3e38f, 0, 0), 127);
    EXPECT_EQ(AmplitudeColourIndex(false, -3e38f, 0, 0), 0);
    EXPECT_EQ(AmplitudeColourIndex(false, inf, 0, 0), 127);
    EXPECT_EQ(AmplitudeColourIndex(false, nan, 0, 0), 64);
    EXPECT_EQ(AmplitudeColourIndex(true, 1e38f, -1e-38f, 1e-38f), 127);
    // Positions outside the buffer read 0.
    EXPECT_EQ(SampleColourIndex(70000, 1, 0, 0, false), 64);
    EXPECT_EQ(SampleColourIndex(-5, 1, 0, 0, false), 64);
}

TEST_F(ColourMappingTest, BarLabelsTitleAndStep)
{
    // Plain scale: the labels run from the lower to the upper limit of the colours.
    PlotScale = 2.0f;
    AmplitudeZeroLevel = 100.0f;
    EXPECT_DOUBLE_EQ(ColourBarLabelValue(0), -924.0);
    EXPECT_DOUBLE_EQ(ColourBarLabelValue(64), 100.0);
    EXPECT_DOUBLE_EQ(ColourBarLabelValue(128), 1124.0);
    // Normalised: no zero level.
    TraceNormalize = true;
    NormalizedPlotScale = 2.0f;
    EXPECT_DOUBLE_EQ(ColourBarLabelValue(0), -0.5);
    EXPECT_DOUBLE_EQ(ColourBarLabelValue(96), 0.25);

    struct Case {
        bool normalised;
        float scale;
        double value;
        const char* text;
    };
    const Case cases[] = {{false, 10, 1234.5678, "1235"},      {false, 60, 1234.5678, "1234.6"},
                          {false, 600, 1234.5678, "1234.57"},   {false, 600, 98765.4321, "98765.40"},   {false, 6000, 1.25, "1.250"},
                          {false, 60000, -0.5, "-0.5000"},      {false, 6e5f, 1234567.0, "1.23457E6"},
                          {true, 0.01f, -0.00001, "0"},         {true, 0.1f, 0.25, "0.3"},
                          {true, 1, 0.125, "0.13"},             {true, 1000, 2.5e-7, "2.5E-7"}};
    for (const Case& c : cases) {
        TraceNormalize = c.normalised;
        (c.normalised ? NormalizedPlotScale : PlotScale) = c.scale;
        EXPECT_EQ(ColourBarLabelText(c.value), c.text) << c.scale << " " << c.value;
    }
    NormalizedPlotScale = 0.1f;
    DecimalSeparator = ',';
    EXPECT_EQ(ColourBarLabelText(0.25), "0,3");

    EXPECT_EQ(ColourBarTitle("AMPLITUDE"), "AMPLITUDE");
    AmplitudeText = "PHASE";
    EXPECT_EQ(ColourBarTitle("AMPLITUDE"), "PHASE");
    EXPECT_EQ(ColourBarTitle("VELOCITY"), "VELOCITY");
    EXPECT_EQ(ColourBarTitle("A TITLE OF MORE THAN TWENTY"), "A TITLE OF MORE THAN");
    ManualColorBarSignChecked = true;
    ManualColorBarSignEditText = "mV";
    EXPECT_EQ(ColourBarTitle("AMPLITUDE"), "mV");

    // 17 labels when 16 label heights fit below the head room, else 9.
    EXPECT_EQ(ColourBarLabelStep(4 * 12 + 10 + 16 * 15, 12), 8);
    EXPECT_EQ(ColourBarLabelStep(4 * 12 + 10 + 16 * 15 - 1, 12), 16);
}

TEST_F(ColourMappingTest, BarShowsTheDataColoursTopToBottom)
{
    for (int e = 0; e <= 128; ++e) {
        DisplayColourTable[ColourRowRed][e] = static_cast<std::uint8_t>(2 * e);
        DisplayColourTable[ColourRowGreen][e] = 7;
        DisplayColourTable[ColourRowBlue][e] = static_cast<std::uint8_t>(255 - e);
    }
    QImage image(120, 800, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        DrawColourBar(painter, 0x00FF00 /* blue in the stored order */, 10, 20, 90, 700, "AMPLITUDE");
    }
    const int textHeight = QFontMetrics(NumberFont.ToQFont(), &image).height();
    const int barTop = 20 + (4 * textHeight + 10) / 2;
    const float entry = static_cast<float>(700 - (4 * textHeight + 10)) / 128.0f;
    const auto rowOf = [&](int e) { return barTop + static_cast<int>(std::nearbyint((e - 0.5f) * entry)); };
    EXPECT_EQ(image.pixelColor(20, rowOf(1)), DisplayTableColour(1));
    EXPECT_EQ(image.pixelColor(20, rowOf(64)), DisplayTableColour(64));
    EXPECT_EQ(image.pixelColor(20, rowOf(128)), DisplayTableColour(128));
    EXPECT_EQ(image.pixelColor(5, 100), QColor(Qt::black));         // outside the area
    EXPECT_EQ(image.pixelColor(10, rowOf(64)), QColor(0, 0xFF, 0)); // the column left of the colours
    EXPECT_EQ(image.pixelColor(98, 718), QColor(0, 0xFF, 0));       // background in the corner
}

} // namespace
