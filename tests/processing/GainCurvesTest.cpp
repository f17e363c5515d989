#include "display/GainCurves.h"

#include "display/PlotTestSupport.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

class GainCurvesTest : public PlotEngineTest {
protected:
    // Sets the points 1..count of the gain list.
    static void SetPoints(const std::vector<std::pair<int, float>>& points)
    {
        SelectedTraceCount = static_cast<int>(points.size());
        for (std::size_t k = 0; k < points.size(); ++k) {
            SelectedSamplePositions[k + 1] = points[k].first;
            SelectedValues2[k + 1] = points[k].second;
        }
    }
};

TEST_F(GainCurvesTest, InterpolationHoldsTheEndsAndIsLinearBetweenPoints)
{
    SamplesPerTrace = 30;
    SetPoints({{10, 2.0f}, {20, 4.0f}});
    auto curve = std::make_unique<FilterArray>();
    curve->fill(-1.0f);
    InterpolateGainCurve(*curve, SelectedSamplePositions, SelectedValues2, false);
    for (int j = 1; j <= 10; ++j) EXPECT_FLOAT_EQ((*curve)[j], 2.0f) << j;
    EXPECT_FLOAT_EQ((*curve)[11], 2.2f);
    EXPECT_FLOAT_EQ((*curve)[15], 3.0f);
    for (int j = 20; j <= 30; ++j) EXPECT_FLOAT_EQ((*curve)[j], 4.0f) << j;
    EXPECT_EQ((*curve)[31], -1.0f); // beyond SamplesPerTrace nothing is written
    EXPECT_EQ((*curve)[0], -1.0f);
}

TEST_F(GainCurvesTest, InterpolationInDecibelsSharedPositionsAndNoPoints)
{
    SamplesPerTrace = 12;
    auto curve = std::make_unique<FilterArray>();
    // Decibel values become factors; two points at sample 4 make a step after it.
    SetPoints({{2, 6.0f}, {4, -20.0f}, {4, 0.0f}, {8, 20.0f}});
    InterpolateGainCurve(*curve, SelectedSamplePositions, SelectedValues2, true);
    EXPECT_NEAR((*curve)[1], 1.9953f, 1e-4);
    EXPECT_NEAR((*curve)[4], 0.1f, 1e-6);
    EXPECT_NEAR((*curve)[6], std::pow(10.0f, 10.0f / 20), 1e-4); // halfway from 0 dB to 20 dB
    EXPECT_NEAR((*curve)[12], 10.0f, 1e-4);
    // Without points every factor is 1.
    SelectedTraceCount = 0;
    InterpolateGainCurve(*curve, SelectedSamplePositions, SelectedValues2, false);
    for (int j = 1; j <= 12; ++j) EXPECT_EQ((*curve)[j], 1.0f);
}

// Amplitudes falling as 1000 / i: the running median of a monotone mean is the mean itself,
// so the gain of sample i is Scale * 1000 / (1000 / i) = Scale * i.
TEST_F(GainCurvesTest, EnergyDecayOfADecayingProfileMatchesTheFormula)
{
    const std::string file = MakeDataFile("LINE.DAT", 3, 50, [](int k, int i) {
        return ((i + k) % 2 ? 1.0f : -1.0f) * 1000.0f / static_cast<float>(i);
    });
    ComputeEnergyDecayGain(file, 2.0f);
    ASSERT_EQ(SelectedTraceCount, 50);
    for (int j = 1; j <= 50; ++j) {
        EXPECT_EQ(SelectedSamplePositions[j], j);
        EXPECT_NEAR(SelectedValues2[j], 2.0f * j, 1e-4f * j) << j;
    }
    EXPECT_EQ(LastIOResult, 0);
    // The curve between the points is the points themselves here.
    auto curve = std::make_unique<FilterArray>();
    InterpolateGainCurve(*curve, SelectedSamplePositions, SelectedValues2, false);
    EXPECT_NEAR((*curve)[25], 50.0f, 1e-2f);
}

TEST_F(GainCurvesTest, EnergyDecayMedianRemovesSpikesAndMutedSamplesGetTheScale)
{
    // Flat amplitude 10 with a spike at 20 and a muted band 40..70.
    const std::string file = MakeDataFile("LINE.DAT", 2, 100, [](int, int i) {
        if (i == 20) return 5000.0f;
        return (i >= 40 && i <= 70) ? 0.0f : 10.0f;
    });
    ComputeEnergyDecayGain(file, 3.0f);
    ASSERT_EQ(SelectedTraceCount, 100);
    EXPECT_FLOAT_EQ(SelectedValues2[20], 3.0f);  // the spike is no larger than its neighbours
    EXPECT_FLOAT_EQ(SelectedValues2[5], 3.0f);
    EXPECT_FLOAT_EQ(SelectedValues2[55], 3.0f); // median 0: Scale, not a division by zero
    EXPECT_FALSE(std::isinf(SelectedValues2[45]));
}

TEST_F(GainCurvesTest, EnergyDecayPointStepFollowsTheSampleCount)
{
    struct Case {
        int samples, count, secondPosition, lastPosition;
    };
    // Below 64000 samples every sample is a point, the 32000th entry taking all later ones;
    // from 64000 on every second sample.
    for (const Case c : {Case{1000, 1000, 2, 1000}, Case{40000, 32000, 2, 40000}, Case{64000, 32000, 4, 64000}}) {
        const std::string file = MakeDataFile("LINE.DAT", 1, c.samples, [](int, int) { return 1.0f; });
        ComputeEnergyDecayGain(file, 1.0f);
        EXPECT_EQ(SelectedTraceCount, c.count) << c.samples;
        EXPECT_EQ(SelectedSamplePositions[2], c.secondPosition) << c.samples;
        EXPECT_EQ(SelectedSamplePositions[c.count], c.lastPosition) << c.samples;
        if (c.samples == 40000) {
            EXPECT_EQ(SelectedSamplePositions[31999], 31999);
        }
    }
}

TEST_F(GainCurvesTest, EnergyDecayDewowOfOneSampleGivesTheScaleEverywhere)
{
    const std::string file = MakeDataFile("LINE.DAT", 2, 40, [](int, int i) { return 100.0f / static_cast<float>(i); });
    DisplayDewow = true;
    DewowTimeRange = 1.4f; // w = 1, h = 0: each sample minus itself
    ComputeEnergyDecayGain(file, 7.0f);
    ASSERT_EQ(SelectedTraceCount, 40);
    for (int j = 1; j <= 40; ++j) EXPECT_EQ(SelectedValues2[j], 7.0f) << j;
    // The dewow is left out when its time range is 0.
    DewowTimeRange = 0.0f;
    ComputeEnergyDecayGain(file, 7.0f);
    EXPECT_NEAR(SelectedValues2[40], 7.0f * 40, 1e-2);
}

TEST_F(GainCurvesTest, EnergyDecayWithoutDataGivesAnEmptyList)
{
    SelectedTraceCount = 5;
    ComputeEnergyDecayGain("", 1.0f);
    EXPECT_EQ(SelectedTraceCount, 0);

    const std::string file = MakeDataFile("LINE.DAT", 2, 20, [](int, int) { return 1.0f; });
    NumberOfTraces = 0;
    SelectedTraceCount = 5;
    ComputeEnergyDecayGain(file, 1.0f);
    EXPECT_EQ(SelectedTraceCount, 0);

    NumberOfTraces = 2;
    SelectedTraceCount = 5;
    ComputeEnergyDecayGain(dir.file("MISSING.DAT"), 1.0f);
    EXPECT_EQ(SelectedTraceCount, 0);
    EXPECT_EQ(LastIOResult, 0);
}

} // namespace
