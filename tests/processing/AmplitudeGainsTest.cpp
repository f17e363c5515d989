#include "processing/AmplitudeGains.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

class ApplyAgcGainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TimeIncrement = 1.0f;
        SampleFormat = 3;
    }
    void TearDown() override { resetSharedState(); }

    // AGC of `input` with the display's arguments unless told otherwise.
    std::vector<float> Agc(const std::vector<float>& input, float window, float scale = 1.0f, float maxGain = 10000.0f,
                           float rescaleTo = 0.0f, int rescale = 0)
    {
        auto in = std::make_unique<FilterArray>();
        auto out = std::make_unique<FilterArray>();
        out->fill(-77.0f);
        for (std::size_t i = 0; i < input.size(); ++i) (*in)[i + 1] = input[i];
        lastScale = scale;
        ApplyAgcGain(*in, *out, window, lastScale, static_cast<int>(input.size()), maxGain, rescaleTo, rescale);
        EXPECT_EQ((*out)[input.size() + 1], -77.0f) << "a sample beyond n was written";
        return {out->begin() + 1, out->begin() + 1 + static_cast<long>(input.size())};
    }
    float lastScale = 0.0f;
};

// Trace 2, -4, 0, 0, 0, 8 with a 3-sample window (h = 1): the sample before 1 reads the mean
// of |2| and |-4| = 3, the one after 6 reads |8|. S = 9, 6, 4, 0, 8, 16; the largest is 16.
const std::vector<float> HandTrace{2, -4, 0, 0, 0, 8};

TEST_F(ApplyAgcGainTest, FloatFormatMatchesTheWindowSums)
{
    const std::vector<float> got = Agc(HandTrace, 3.0f);
    const std::vector<float> expected{2.0f * 16 / 9, -4.0f * 16 / 6, 0, 0, 0, 8};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(got[i], expected[i]) << "sample " << i + 1;
}

TEST_F(ApplyAgcGainTest, IntegerFormatsRoundAndLimitTo32000)
{
    SampleFormat = 2;
    EXPECT_EQ(Agc(HandTrace, 3.0f), (std::vector<float>{4, -11, 0, 0, 0, 8}));
    // -30000, 0, 0, 0, 30000: S = 45000, 30000, 0, 30000, 60000; the first sample gains 4/3.
    EXPECT_EQ(Agc({-30000, 0, 0, 0, 30000}, 3.0f), (std::vector<float>{-32000, 0, 0, 0, 30000}));
    SampleFormat = 0;
    EXPECT_EQ(Agc({30000, 0, 0, 0, -30000}, 3.0f), (std::vector<float>{32000, 0, 0, 0, -30000}));
    SampleFormat = 1;
    EXPECT_FLOAT_EQ(Agc({-30000, 0, 0, 0, 30000}, 3.0f)[0], -40000.0f);
}

TEST_F(ApplyAgcGainTest, ScaleMaxGainAndRescale)
{
    // Scale 2 doubles every gain; a largest gain of 2 caps them.
    const std::vector<float> scaled = Agc(HandTrace, 3.0f, 2.0f);
    EXPECT_FLOAT_EQ(scaled[0], 2.0f * 32 / 9);
    EXPECT_FLOAT_EQ(scaled[5], 16.0f);
    const std::vector<float> capped = Agc(HandTrace, 3.0f, 1.0f, 2.0f);
    EXPECT_FLOAT_EQ(capped[0], 2.0f * 16 / 9); // 16 / 9 is below the cap
    EXPECT_FLOAT_EQ(capped[1], -8.0f);         // 16 / 6 is capped at 2
    EXPECT_FLOAT_EQ(capped[5], 8.0f);
    // Scale 0 counts as 1 and is set to 1 in the caller's variable.
    EXPECT_EQ(Agc(HandTrace, 3.0f, 0.0f), Agc(HandTrace, 3.0f, 1.0f));
    Agc(HandTrace, 3.0f, 0.0f);
    EXPECT_EQ(lastScale, 1.0f);
    // Rescale = 1: the largest magnitude (-4 * 16 / 6) becomes 5.
    const std::vector<float> rescaled = Agc(HandTrace, 3.0f, 1.0f, 10000.0f, 5.0f, 1);
    EXPECT_FLOAT_EQ(rescaled[1], -5.0f);
    EXPECT_FLOAT_EQ(rescaled[5], 8.0f * 5.0f / (4.0f * 16 / 6));
}

TEST_F(ApplyAgcGainTest, ShortWindowsCopyAndEvenWindowsWiden)
{
    // Below 1.5 sample intervals the window is under 2 samples: a copy, normalised with Rescale.
    EXPECT_EQ(Agc(HandTrace, 1.4f), HandTrace);
    EXPECT_EQ(Agc(HandTrace, 1.4f, 1.0f, 10000.0f, 4.0f, 1), (std::vector<float>{1, -2, 0, 0, 0, 4}));
    // A window of 4 samples and one of 5 both span 5 samples.
    const std::vector<float> trace{1, -3, 2, 7, -5, 0, 4, 1, -2, 6};
    EXPECT_EQ(Agc(trace, 4.0f), Agc(trace, 5.0f));
    EXPECT_NE(Agc(trace, 3.0f), Agc(trace, 5.0f));
}

TEST_F(ApplyAgcGainTest, DeadStretchStaysZero)
{
    const std::vector<float> got = Agc({5, 0, 0, 0, 0, 0, 0, 5}, 3.0f);
    for (float v : got) EXPECT_FALSE(std::isnan(v));
    EXPECT_EQ(std::vector<float>(got.begin() + 1, got.end() - 1), std::vector<float>(6, 0.0f));
}

TEST_F(ApplyAgcGainTest, NoTimeIncrementCopiesAndKeepsScale)
{
    TimeIncrement = 0.0f;
    EXPECT_EQ(Agc(HandTrace, 3.0f, 0.0f), HandTrace);
    EXPECT_EQ(lastScale, 0.0f);
}

} // namespace
