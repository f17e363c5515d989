#include "display/RunningFilters.h"

#include "ProcessingTestSupport.h"
#include "base/SharedState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::unique_ptr<FilterArray> Trace(const std::vector<float>& samples)
{
    auto t = std::make_unique<FilterArray>();
    for (std::size_t i = 0; i < samples.size(); ++i) (*t)[i + 1] = samples[i];
    return t;
}

std::vector<float> Samples(const FilterArray& t, int n) { return {t.begin() + 1, t.begin() + 1 + n}; }

// Runs filter(Input, Output, N) over `input` into a fresh output and returns samples 1..N;
// the output beyond N must stay untouched.
template <typename Filter> std::vector<float> Filtered(const std::vector<float>& input, Filter filter)
{
    auto in = Trace(input);
    auto out = Trace(std::vector<float>(input.size() + 2, 99.0f));
    const int n = static_cast<int>(input.size());
    filter(*in, *out, n);
    EXPECT_EQ((*out)[n + 1], 99.0f) << "sample beyond N";
    return Samples(*out, n);
}

// The filter run on Input itself, its result then copied to Output.
template <typename Filter, typename... Args> void InPlace(FilterArray& in, FilterArray& out, int n, Filter filter, Args... args)
{
    filter(in, in, n, args...);
    std::copy(in.begin() + 1, in.begin() + 1 + n, out.begin() + 1);
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], expected[i], 1e-5) << "sample " << i + 1;
}

struct RunningMeanCase {
    const char* name;
    std::vector<float> input;
    int lower, upper;
    std::vector<float> expected;
};

void PrintTo(const RunningMeanCase& c, std::ostream* os) { *os << c.name; }

class SubtractRunningMeanTable : public ::testing::TestWithParam<RunningMeanCase> {};

TEST_P(SubtractRunningMeanTable, SubtractsTheMeanOfTheWindowCutToTheTrace)
{
    const RunningMeanCase& c = GetParam();
    ExpectNear(Filtered(c.input, [&](auto& in, auto& out, int n) { SubtractRunningMean(in, out, n, c.lower, c.upper); }),
               c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, SubtractRunningMeanTable,
    ::testing::Values(
        // One-sample window: every sample minus itself.
        RunningMeanCase{"SingleSample", {3, -1, 7, 2}, 0, 0, {0, 0, 0, 0}},
        // Means 1.5, 2, 3, 4, 4.5 at the cut ends.
        RunningMeanCase{"ThreeSamples", {1, 2, 3, 4, 5}, -1, 1, {-0.5f, 0, 0, 0, 0.5f}},
        // A window longer than the trace takes the mean of the whole trace everywhere.
        RunningMeanCase{"LongerThanTrace", {1, 2, 3, 4, 5}, -10, 10, {-2, -1, 0, 1, 2}},
        RunningMeanCase{"Constant", {4, 4, 4, 4, 4, 4}, -2, 2, {0, 0, 0, 0, 0, 0}},
        // No sample of the window inside the trace: nothing is subtracted.
        RunningMeanCase{"WindowOutside", {1, 2, 3}, 5, 9, {1, 2, 3}},
        // One-sided window: sample i minus the mean of i..i+1.
        RunningMeanCase{"Forward", {2, 4, 8}, 0, 1, {-1, -2, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SubtractRunningMean, SameBufferGivesTheSameResultAsTwoBuffers)
{
    const std::vector<float> input{5, -3, 8, 1, 0, 6, -2, 9};
    auto a = Trace(input);
    auto b = Trace(input);
    auto separate = std::make_unique<FilterArray>();
    SubtractRunningMean(*a, *separate, 8, -2, 2);
    SubtractRunningMean(*b, *b, 8, -2, 2);
    EXPECT_EQ(Samples(*b, 8), Samples(*separate, 8));
}

TEST(SubtractRunningMean, CountsBeyondTheBufferAreLimited)
{
    auto in = std::make_unique<FilterArray>();
    in->fill(1.0f);
    auto out = std::make_unique<FilterArray>();
    SubtractRunningMean(*in, *out, 1 << 30, -3, 3);
    EXPECT_EQ((*out)[65536], 0.0f);
    SubtractRunningMean(*in, *out, -5, -3, 3); // nothing to do
}


class RunningMeanTable : public ::testing::TestWithParam<RunningMeanCase> {};

TEST_P(RunningMeanTable, AveragesTheWindowCutToTheTrace)
{
    const RunningMeanCase& c = GetParam();
    const std::vector<float> got =
        Filtered(c.input, [&](auto& in, auto& out, int n) { RunningMean(in, out, n, c.lower, c.upper); });
    ExpectNear(got, c.expected);
    // In place gives the same.
    EXPECT_EQ(Filtered(c.input, [&](auto& in, auto& out, int n) { InPlace(in, out, n, RunningMean, c.lower, c.upper); }),
              got);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, RunningMeanTable,
    ::testing::Values(
        RunningMeanCase{"ThreeSamples", {1, 2, 3, 4, 5}, -1, 1, {1.5f, 2, 3, 4, 4.5f}},
        RunningMeanCase{"SingleSample", {3, -1, 7, 2}, 0, 0, {3, -1, 7, 2}},
        // Constant stays constant, also where the window is cut at the ends.
        RunningMeanCase{"Constant", {4, 4, 4, 4, 4, 4}, -2, 2, {4, 4, 4, 4, 4, 4}},
        RunningMeanCase{"LongerThanTrace", {1, 2, 3, 4, 5}, -10, 10, {3, 3, 3, 3, 3}},
        // Means of 1..3, 1..4, 1..5, 2..5, 3..5.
        RunningMeanCase{"FiveSamples", {1, 2, 3, 4, 5}, -2, 2, {2, 2.5f, 3, 3.5f, 4}},
        RunningMeanCase{"WindowOutside", {1, 2, 3}, 5, 9, {0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct MedianCase {
    const char* name;
    std::vector<float> input;
    int lower, upper;
    float threshold;
    std::vector<float> expected;
};

void PrintTo(const MedianCase& c, std::ostream* os) { *os << c.name; }

class MedianFilterTable : public ::testing::TestWithParam<MedianCase> {};

TEST_P(MedianFilterTable, ReplacesSamplesThatJumpByTheirWindowMedian)
{
    const MedianCase& c = GetParam();
    EXPECT_EQ(Filtered(c.input, [&](auto& in, auto& out, int n) { MedianFilter(in, out, n, c.lower, c.upper, c.threshold); }),
              c.expected);
    EXPECT_EQ(Filtered(c.input,
                       [&](auto& in, auto& out, int n) { InPlace(in, out, n, MedianFilter, c.lower, c.upper, c.threshold); }),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, MedianFilterTable,
    ::testing::Values(
        // Samples 3 and 4 jump by 9: their medians (0, 0, 9) and (9, 0, 0) are 0.
        MedianCase{"SpikeRemoved", {0, 0, 9, 0, 0}, -1, 1, 5, {0, 0, 0, 0, 0}},
        MedianCase{"JumpBelowThreshold", {0, 0, 9, 0, 0}, -1, 1, 10, {0, 0, 9, 0, 0}},
        // Threshold 0 replaces every sample; the ends repeat the first and last sample:
        // (5 5 1) (5 1 3) (1 3 9) (3 9 7) (9 7 7).
        MedianCase{"EverySampleWithEdges", {5, 1, 3, 9, 7}, -1, 1, 0, {5, 3, 3, 7, 7}},
        // Five wide: (5 5 5 4 3) (5 5 4 3 2) (5 4 3 2 9) (4 3 2 9 9) (3 2 9 9 9); the last
        // sample's median is 9 with Input[N] repeated (a window cut at the end gives 3).
        MedianCase{"LastSampleRepeated", {5, 4, 3, 2, 9}, -2, 2, 0, {5, 4, 4, 4, 9}},
        // The first sample's jump is that to the second: 9 -> 0 reaches 5; its window
        // (9 9 0) has the median 9, so a first-sample spike stays.
        MedianCase{"FirstSampleJumpToTheSecond", {9, 0, 0}, -1, 1, 5, {9, 0, 0}},
        // A one-sided window takes the value at the sample's own place: the largest of
        // the two before and itself.
        MedianCase{"OwnPlaceOfAOneSidedWindow", {1, 5, 2}, -2, 0, 0, {1, 5, 5}},
        MedianCase{"SingleSampleWindow", {3, 8, 1}, 0, 0, 0, {3, 8, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MedianFilter, AgreesWithTheExchangeSortOfTheWindowOnALongTrace)
{
    // The window sorted with the exchange sort, the value taken at the sample's place.
    const int n = 600, lower = -7, upper = 7;
    std::vector<float> x(n);
    unsigned seed = 12345;
    for (float& v : x) {
        seed = seed * 1103515245u + 12345u;
        v = static_cast<float>((seed >> 8) % 1000) - 500.0f;
    }
    auto in = Trace(x);
    auto out = std::make_unique<FilterArray>();
    MedianFilter(*in, *out, n, lower, upper, 0.0f);
    for (int i = 1; i <= n; ++i) {
        float v[15];
        for (int l = lower; l <= upper; ++l) v[l - lower] = x[static_cast<std::size_t>(std::clamp(i + l, 1, n) - 1)];
        for (int a = 0; a < 14; ++a)
            for (int b = a + 1; b < 15; ++b)
                if (v[a] > v[b]) std::swap(v[a], v[b]);
        ASSERT_EQ((*out)[i], v[-lower]) << "sample " << i;
    }
}

struct TimeWindowCase {
    const char* name;
    double startTime;
    float dt;
    int samples;
    float t1, t2;
    int first, last;
};

void PrintTo(const TimeWindowCase& c, std::ostream* os) { *os << c.name; }

class TimeWindowTable : public ProcessingStateTableTest<TimeWindowCase> {};

TEST_P(TimeWindowTable, TurnsTimesIntoSampleNumbers)
{
    const TimeWindowCase& c = GetParam();
    StartTime = c.startTime;
    TimeIncrement = c.dt;
    SamplesPerTrace = static_cast<std::uint16_t>(c.samples);
    int first = -99, last = -99;
    TimeWindowToSamples(c.t1, c.t2, first, last);
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(last, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, TimeWindowTable,
    ::testing::Values(
        TimeWindowCase{"Plain", 0, 0.5f, 100, 1, 3, 2, 6},
        TimeWindowCase{"ReversedGivesLastFirst", 0, 0.5f, 100, 3, 1, 6, 6},
        TimeWindowCase{"NoIncrement", 0, 0.0f, 100, 1, 3, 0, 0},
        TimeWindowCase{"NegativeIncrement", 0, -1.0f, 100, 1, 3, 0, 0},
        TimeWindowCase{"ClampedToTheTrace", 0, 0.5f, 100, -5, 1000, 1, 100},
        TimeWindowCase{"BothBeyondTheEnd", 0, 0.5f, 100, 200, 300, 100, 100},
        // 2.5 -> 2 and 3.5 -> 4: halves to even.
        TimeWindowCase{"HalvesToEven", 0, 0.5f, 100, 1.25f, 1.75f, 2, 4},
        TimeWindowCase{"StartTimeSubtracted", 10, 0.5f, 100, 10.5f, 12, 1, 4}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
