#include "processing/RunningFilters.h"

#include <gtest/gtest.h>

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
    auto in = Trace(c.input);
    auto out = Trace(std::vector<float>(c.input.size() + 2, 99.0f));
    const int n = static_cast<int>(c.input.size());
    SubtractRunningMean(*in, *out, n, c.lower, c.upper);
    const std::vector<float> got = Samples(*out, n);
    ASSERT_EQ(got.size(), c.expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.expected[i], 1e-5) << "sample " << i + 1;
    // Samples beyond N are not touched.
    EXPECT_EQ((*out)[n + 1], 99.0f);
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

} // namespace
