#include "base/Units.h"
#include "state/HeaderTitles.h"

#include "BaseTestSupport.h"

namespace {
class UnitsTest : public BaseStateTest {};
} // namespace

TEST_F(UnitsTest, VelocityFactorsAndUnitTexts)
{
    struct Case {
        const char* time;
        const char* distance;
        float distFactor; // with Invert
        float timeFactor;
        const char* unit;
        const char* frequency;
    };
    const Case cases[] = {
        {"ns", "CM", 100.0f, 1.0f, "m/ns", "MHZ"},
        {"NSEC", "METER", 1.0f, 1.0f, "m/ns", "MHZ"},
        {"ps", "FOOT", 0.001f, 1000.0f, "ft/ns", "GHZ"},
        {"ms", "INCH", 0.012f, 1000.0f, "ft/s", "HZ"},
        {"MSEK", "MM", 1.0f, 1000.0f, "m/s", "HZ"},
        {"\xB5s", "CM", 0.0001f, 1000000.0f, "m/s", "KHZ"},
        {"HZ", "1/CM", 0.01f, 1.0f, "m/s", "HZ"},
        {"MHZ", "1/INCH", 83.333336f, 1.0f, "ft/ns", "MHZ"},
        {"METER", "METER", 1.0f, 1.0f, "m/s", "1/km"},
        {"FOOT", "FOOT", 1.0f, 1.0f, "m/s", "25/m"},
        {"sec", "METER", 1.0f, 1.0f, "old", "old"},
    };
    for (const Case& c : cases) {
        TimeDimension = c.time;
        DistanceDimension = c.distance;
        VelocityUnitText = "old";
        FrequencyUnitText = "old";
        float d = 0, t = 0;
        UnitScaleFactors(d, t, VelocityUnitText, true);
        EXPECT_FLOAT_EQ(d, c.distFactor) << c.time << " " << c.distance;
        EXPECT_FLOAT_EQ(t, c.timeFactor) << c.time;
        EXPECT_EQ(VelocityUnitText, c.unit) << c.time << " " << c.distance;
        EXPECT_EQ(FrequencyUnitText, c.frequency) << c.time;
        UnitScaleFactors(d, t, VelocityUnitText, false);
        EXPECT_FLOAT_EQ(d, 1.0f / c.distFactor);
    }
}

TEST_F(UnitsTest, SlownessUnitsAreTheInverseTexts)
{
    const std::pair<const char*, const char*> cases[][2] = {
        {{"ns", "METER"}, {"ns/m", ""}}, {{"ps", "INCH"}, {"ns/ft", ""}},
        {{"ms", "CM"}, {"s/m", ""}},     {{"ms", "FOOT"}, {"s/ft", ""}}};
    for (const auto& c : cases) {
        TimeDimension = c[0].first;
        DistanceDimension = c[0].second;
        float d = 0, t = 0;
        SlownessUnitFactors(d, t, true);
        EXPECT_EQ(VelocityUnitText, c[1].first) << c[0].first << " " << c[0].second;
    }
    // Depth data has no slowness row: the text stays.
    TimeDimension = "METER";
    DistanceDimension = "METER";
    VelocityUnitText = "keep";
    float d = 0, t = 0;
    SlownessUnitFactors(d, t, true);
    EXPECT_EQ(VelocityUnitText, "keep");
    EXPECT_EQ(d, 1.0f);
}

TEST_F(UnitsTest, SingleFactorsOfTheDimensions)
{
    for (const auto& [unit, perMeter, perBase] : {std::tuple{"MM", 1000.0f, 1000.0f}, std::tuple{"CM", 100.0f, 100.0f},
                                                  std::tuple{"INCH", 39.37008f, 12.0f},
                                                  std::tuple{"FOOT", 3.28084f, 1.0f}, std::tuple{"METER", 1.0f, 1.0f}}) {
        DistanceDimension = unit;
        EXPECT_EQ(DistanceUnitsPerMeter(), perMeter) << unit;
        EXPECT_EQ(DistanceUnitsPerBaseUnit(), perBase) << unit;
    }
    for (const auto& [unit, perBase, major, velocity] :
         {std::tuple{"ms", 1000.0f, 1.0f, 1.0f}, std::tuple{"MSEC", 1000.0f, 1.0f, 1.0f},
          std::tuple{"\xB5s", 1000000.0f, 0.001f, 0.001f}, std::tuple{"ps", 1000.0f, 0.001f, 1.0f},
          std::tuple{"NSEK", 1.0f, 1.0f, 1000.0f}, std::tuple{"ns", 1.0f, 1.0f, 1000.0f}}) {
        TimeDimension = unit;
        EXPECT_EQ(TimeUnitsPerBaseUnit(), perBase) << unit;
        EXPECT_EQ(TimeUnitToMajorFactor(), major) << unit;
        EXPECT_EQ(TimeUnitVelocityFactor(), velocity) << unit;
    }
    EXPECT_EQ(ThousandFactor(), 1000.0f);
}

TEST_F(UnitsTest, AxisTitlesInEnglishAndGerman)
{
    DistanceDimension = "METER";
    TimeDimension = "ns";
    SetDistanceAxisTitle();
    SetTimeAxisTitle();
    EXPECT_EQ(UserAxisText1, "DISTANCE [METER]");
    EXPECT_EQ(UserAxisText2, "TIME [ns]");
    EXPECT_EQ(DefaultTimeAxisTitle, "TIME [ns]");
    AxisLanguage = 1;
    SetDistanceAxisTitle();
    SetTimeAxisTitle();
    EXPECT_EQ(UserAxisText1, "ENTFERNUNG [METER]");
    EXPECT_EQ(UserAxisText2, "ZEIT [ns]");
    DataTypeText = "AKUSTIKLOG";
    SetDistanceAxisTitle();
    EXPECT_EQ(UserAxisText1, "TIEFE [METER]");
    DistanceDimension = "SPURNR.";
    SetDistanceAxisTitle();
    EXPECT_EQ(UserAxisText1, "LOKATIONSNUMMER");
    AxisLanguage = 0;
    SetDistanceAxisTitle();
    EXPECT_EQ(UserAxisText1, "LOCATIONNUMBER");
    // Depth data: the time axis is a z axis.
    DistanceDimension = "CM";
    TimeDimension = "CM";
    SetTimeAxisTitle();
    EXPECT_EQ(UserAxisText2, "Z [CM]");
    // Time slices put the axis letters in front.
    DataType = 4;
    DataTypeText.clear();
    SetDistanceAxisTitle();
    EXPECT_EQ(UserAxisText1, "X-DISTANCE [CM]");
    DefaultTimeAxisTitle = "kept";
    SetTimeAxisTitle();
    EXPECT_EQ(UserAxisText2, "Y-DISTANCE [CM]");
    EXPECT_EQ(DefaultTimeAxisTitle, "kept");
}

TEST_F(UnitsTest, FrequencyTitles)
{
    DistanceDimension = "1/METER";
    TimeDimension = "MHZ";
    SetFrequencyAxisTitle(true);
    SetFrequencyAxisTitle(false);
    EXPECT_EQ(UserAxisText1, "FREQUENCY [1/METER]");
    EXPECT_EQ(UserAxisText2, "FREQUENCY [MHZ]");
    AxisLanguage = 1;
    SetFrequencyAxisTitle(false);
    EXPECT_EQ(UserAxisText2, "FREQUENZ [MHZ]");
    AxisLanguage = 2;
    SetFrequencyAxisTitle(true);
    EXPECT_EQ(UserAxisText1, "FREQUENCY [1/METER]");
}

TEST_F(UnitsTest, TimeUnitAndScaleOfAnImportedFormat)
{
    for (const auto& [format, unit] : {std::pair{"NICOLET", "\xB5s"}, std::pair{"YOKOGAWA", "ms"},
                                       std::pair{"SEGY-PRISM", "ns"}, std::pair{"RADAN", "ns"},
                                       std::pair{"SEGY", "\xB5s"}}) {
        ImportInputFormat = format;
        OriginalFormatTimeUnit();
        EXPECT_EQ(TimeDimension, unit) << format;
        EXPECT_EQ(UserAxisText2, std::string("TIME [") + unit + "]");
    }
    UseUserAxisText2 = true;
    YAxisEditText = "two-way time";
    OriginalFormatTimeUnit();
    EXPECT_EQ(UserAxisText2, "two-way time");

    for (const auto& [format, scale] : {std::pair{"PULSEEKKO", 0.0625f}, std::pair{"PS3-Sonne", 0.0625f},
                                        std::pair{"RADAN", 1.0f}}) {
        ImportInputFormat = format;
        AmplitudeZeroLevel = 5;
        DefaultScaleForOriginalFormat();
        EXPECT_EQ(PlotScale, scale) << format;
        EXPECT_EQ(AmplitudeZeroLevel, 0.0f);
    }
}
