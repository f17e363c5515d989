// The inline steps with a second data file: replace, insert profile and mix profile.

#include "InlineStepTestSupport.h"

#include "platform/MessageDialogs.h"
#include "processing/StepFiles.h"
#include "base/FileNames.h"

#include <filesystem>
#include <functional>

namespace {

// Runs the steps that combine an input profile with a second data file and compares the output
// traces with values worked by hand. The second file is written before the input: both writers set
// the same globals for the time increment, start time and trace increment, and these must be left
// describing the input when the step starts.
class SecondFileStepTest : public InlineEditStepTest {
protected:
    // The second file SECOND.DAT; sample k of trace i is value(i, k), distance 1000 + i.
    void writeSecond(int traces, int samples, double start, float dt, const std::function<float(int, int)>& value)
    {
        const std::string second = dir.file("SECOND.DAT");
        TimeIncrement = dt;
        StartTime = start;
        TraceIncrement = 1.0f;
        // Traces and samples count from 1, so the first sample goes to s[1].
        WriteTestDataFile(second, 3, traces, samples, [&](int i, TraceHeader& h, float* s) {
            h.Distance = 1000 + i;
            for (int k = 1; k <= samples; ++k) s[k] = value(i, k);
        });
        SecondDataFileName = second;
        SecondHeaderFileName = DataFilePairRule(second);
    }
    // The input: traces of samples given per trace.
    void writeInput(const std::vector<std::vector<float>>& traces)
    {
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        TraceIncrement = 1.0f;
        // The first trace sets the sample count for all: there must be one, and no later trace may
        // be shorter, since the indexing below is unchecked.
        const int n = static_cast<int>(traces[0].size());
        WriteTestDataFile(data, 3, static_cast<int>(traces.size()), n, [&](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            for (int k = 1; k <= n; ++k) s[k] = traces[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
        });
        ParameterFilePath = header;
        SecondParameterFilePath = header;
        SlotFileName[1] = data;
    }
};

} // namespace

TEST_F(SecondFileStepTest, MixCombinesSampleBySample)
{
    // Input 2, -3, 4 and second 4, 6, 0 over the same window, by hand.
    const struct {
        // Types 0 to 3 add, subtract the second from the input, multiply and divide; 4 / 0 is
        // expected as 0. Type 4 gives the larger of each pair.
        int type;
        std::vector<float> mixed;
    } cases[] = {
        {0, {6, 3, 4}}, {1, {-2, -9, 4}}, {2, {8, -18, 0}}, {3, {0.5f, -0.5f, 0}}, {4, {4, 6, 4}},
    };
    for (const auto& c : cases) {
        writeSecond(1, 3, 0.0, 1.0f, [](int, int k) { return std::vector<float>{4, 6, 0}[static_cast<std::size_t>(k - 1)]; });
        writeInput({{2, -3, 4}});
        StepParameters p;
        p.TypeCode = c.type;
        const Result r = run("mix profile", {}, p);
        EXPECT_FALSE(r.error || r.abort) << c.type;
        // Exact comparison works because every expected value, 0.5 included, is exact in binary.
        EXPECT_EQ(samplesOf(out(), 1), c.mixed) << c.type;
    }
}

TEST_F(SecondFileStepTest, MixWritesTheCombinedTimeWindow)
{
    // The second file starts 10 samples earlier: the output starts with it and is 10 longer.
    writeSecond(2, 4, -10.0, 1.0f, [](int, int k) { return static_cast<float>(k); });
    writeInput({{101, 102, 103, 104}, {201, 202, 203, 204}});
    run("mix profile", {});
    // The second file covers times -10 to -7 and the input 0 to 3, so the joint window -10 to 3
    // has 14 samples.
    EXPECT_EQ(int(SamplesPerTrace), 14);
    EXPECT_DOUBLE_EQ(StartTime, -10.0);
    // The six zeros are times -6 to -1, where neither file has samples.
    EXPECT_EQ(samplesOf(out(), 2), (std::vector<float>{1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 201, 202, 203, 204}));
    EXPECT_FLOAT_EQ(float(ReadTestTrace(out(), 1).TimeDelay), -10.0f);
}

TEST_F(SecondFileStepTest, DifferentTimeIncrementsWriteNothing)
{
    // writeInput sets the global increment back to 1, so the 2 remains only with the second file.
    writeSecond(2, 4, 0.0, 2.0f, [](int, int) { return 1.0f; });
    writeInput({{1, 2, 3, 4}});
    setEditList({});
    CurrentStepParameters = StepParameters{};
    ProcessingLabel = "mix profile";
    pointStepAt(out());
    Result r;
    RunFileProcessingStep(r.error, r.abort, r.handled, false, true);
    EXPECT_TRUE(r.abort);
    EXPECT_FALSE(std::filesystem::exists(out()));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(),
              "timeincrements of the original and second profile are not identical - use processingstep resampling");
}

TEST_F(SecondFileStepTest, ReplaceTakesTheSecondTracesInsideTheRange)
{
    const struct {
        int secondTraces;
        Ranges list;
        // Sources 1 to 5 are the input's traces, 90 + i is trace i of the second file: its samples
        // begin at 9201 for i = 2, hence 92.
        std::vector<int> traces;
        // The history's type code is the number of traces replaced; range 2 to 5 with a two-trace
        // second file replaces only trace 2, so 1.
        int typeCode;
    } cases[] = {
        {5, {{2, 3}}, {1, 92, 93, 4, 5}, 2},
        {5, {{4, 5}, {1, 1}}, {91, 2, 3, 94, 95}, 3},
        // Past the second file's last trace the input's own trace stays (neither a stale
        // second trace nor its samples under the input's header).
        {2, {{2, 5}}, {1, 92, 3, 4, 5}, 1},
    };
    for (const auto& c : cases) {
        writeSecond(c.secondTraces, 4, 0.0, 1.0f, [](int i, int k) { return static_cast<float>(9000 + 100 * i + k); });
        writeProfile(5);
        const Result r = run("replace", c.list);
        EXPECT_FALSE(r.error || r.abort);
        EXPECT_EQ(sources(), c.traces);
        for (int i = 1; i <= 5; ++i) {
            const int source = c.traces[static_cast<std::size_t>(i - 1)];
            // The header comes with the samples: source 92 has distance 1000 + 92 - 90 = 1002.
            EXPECT_EQ(double(ReadTestTrace(out(), i).Distance), source > 90 ? 1000.0 + source - 90 : source) << i;
        }
        int steps = 0;
        CountProcessingSteps(ProcessingHistory, steps);
        ASSERT_GE(steps, 1);
        EXPECT_EQ(int(ProcessingHistory[static_cast<std::size_t>(steps - 1)].TypeCode), c.typeCode);
    }
}

TEST_F(SecondFileStepTest, InsertProfileAtTheListedTraceOrTheEnd)
{
    const struct {
        Ranges list;
        // The second file goes in after the listed trace, or after the last without a list.
        // Position 5 in a three-trace input first fills traces 4 and 5, shown as source 0.
        std::vector<int> traces;
    } cases[] = {
        {{}, {1, 2, 3, 91, 92}},
        {{{2, 0}}, {1, 2, 91, 92, 3}},
        {{{5, 0}}, {1, 2, 3, 0, 0, 91, 92}},
    };
    for (const auto& c : cases) {
        writeSecond(2, 4, 0.0, 1.0f, [](int i, int k) { return static_cast<float>(9000 + 100 * i + k); });
        writeProfile(3);
        run("insert profile", c.list);
        EXPECT_EQ(sources(), c.traces);
    }
}
