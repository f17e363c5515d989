// Compressing, stacking, subtracting and expanding the traces and samples of a profile: which
// traces and samples are kept, the averaged and interpolated values (worked by hand), the new
// increments, the held marker, and the refusals that write nothing.

#include "filters2d/TraceSpacingSteps.h"

#include "StepTestSupport.h"
#include "processing/ClippedSamples.h"

#include <filesystem>

namespace {

// Sample k of input trace i.
float inputSample(int i, int k) { return static_cast<float>(100 * i + k); }

// The tests pass their cells by reference because the step writes corrected values back into them,
// such as a limited factor or a start value set to 1, and some tests check these.
class TraceSpacingTest : public StepFileTest {
protected:
    // `traces` traces of `samples` samples, 0.5 ns and 1 m apart; trace 1 carries marker 7.
    void writeProfile(int traces, int samples)
    {
        // The expected increments follow from these three: a sample factor of 2 turns 0.5 ns into
        // 1 ns when compressing and into 0.25 ns when expanding.
        TimeIncrement = 0.5f;
        TraceIncrement = 1.0f;
        LineIncrement = 2.0f;
        WriteTestDataFile(data, 3, traces, samples, [samples](int i, TraceHeader& h, float* s) {
            h.Distance = static_cast<float>(i - 1);
            h.EnsembleNo = (i - 1) / 2 + 1; // two traces per line
            if (i == 1) h.Marker = 7;
            for (int k = 1; k <= samples; ++k) s[k] = inputSample(i, k);
        });
    }
    bool run(const std::string& label, StepParameterCells& cells)
    {
        out = procFile("OUT.DAT");
        pointStepAt(out);
        bool error = false;
        CompressExpandStackTraces(error, label, cells);
        return !error;
    }
    std::string out;
};

// Sample 1 comes first, at index 0: traceOf(2, 4) is 201, 202, 203, 204.
std::vector<float> traceOf(int i, int samples)
{
    std::vector<float> s;
    for (int k = 1; k <= samples; ++k) s.push_back(inputSample(i, k));
    return s;
}

// (a·ta + b·tb) / d sample by sample.
std::vector<float> mix(int ta, float a, int tb, float b, float d, int samples)
{
    // mix(1, 1, 2, 1, 2, 4) is the mean of traces 1 and 2: (101 + 201) / 2 = 151, then 152, 153
    // and 154.
    std::vector<float> s;
    for (int k = 1; k <= samples; ++k) s.push_back((a * inputSample(ta, k) + b * inputSample(tb, k)) / d);
    return s;
}

} // namespace

TEST_F(TraceSpacingTest, OutputTracesPerLabel)
{
    struct Case {
        const char* label;
        // These fill the last four cells in this order: trace factor, sample factor, first trace,
        // first sample. Compress keeps one trace in k, a stack averages k traces, expand writes k
        // traces for each input trace, and subtract takes the next k traces from the first and
        // divides by k + 1, so its groups have k + 1 traces.
        float k, s, t0, s0;
        int inTraces;
        // Samples rise evenly from trace to trace, so a stack of traces 1 to 3 equals trace 2:
        // (101 + 201 + 301) / 3 = 201. A stack of four lies midway between traces 2 and 3, at 251.
        // Expand has no trace after the last to interpolate towards, so it repeats the last one.
        // Subtract with k = 0 has groups of one trace, which come out with their sign reversed.
        std::vector<std::vector<float>> traces; // expected output traces of 4 samples
        float traceIncrement;
        // The factor the step reports back after cutting it to a whole number and limiting it: 2.5
        // becomes 2, and 20 becomes 4 for an input of 4 traces.
        int typeCode;
        const char* said = ""; // at the step's end: the last traces that fill no whole group
    } cases[] = {
        {"compress", 2, 1, 2, 1, 7, {traceOf(2, 4), traceOf(4, 4), traceOf(6, 4)}, 2.0f, 2},
        {"compress", 2.5f, 1, 1.5f, 1, 5, {traceOf(2, 4), traceOf(4, 4)}, 2.0f, 2}, // 2.5 -> 2, 1.5 -> 2
        {"stack traces", 3, 1, 0, 0, 10, {traceOf(2, 4), traceOf(5, 4), traceOf(8, 4)}, 3.0f, 3,
         "stack traces: the last trace (10) is not in the output - it fills no whole stack of 3 traces"},
        {"stack traces", 3, 1, 0, 0, 11, {traceOf(2, 4), traceOf(5, 4), traceOf(8, 4)}, 3.0f, 3,
         "stack traces: the last 2 traces (10 to 11) are not in the output - they fill no whole stack of 3 traces"},
        {"stack traces", 20, 1, 0, 0, 4, {mix(2, 1, 3, 1, 2, 4)}, 4.0f, 4}, // K limited to the trace count
        {"subtract traces", 1, 1, 0, 0, 5, {mix(1, 1, 2, -1, 2, 4), mix(3, 1, 4, -1, 2, 4)}, 2.0f, 1,
         "subtract traces: the last trace (5) is not in the output - it fills no whole group of 2 traces"},
        {"subtract traces", 2, 1, 0, 0, 6, {{}, {}} /* (t1 - t2 - t3) / 3, (t4 - t5 - t6) / 3: below */, 3.0f, 2},
        {"subtract traces", 0, 1, 0, 0, 2, {mix(1, -1, 1, 0, 1, 4), mix(2, -1, 2, 0, 1, 4)}, 1.0f, 0},
        {"expand", 2, 1, 0, 0, 3,
         {traceOf(1, 4), mix(1, 1, 2, 1, 2, 4), traceOf(2, 4), mix(2, 1, 3, 1, 2, 4), traceOf(3, 4), traceOf(3, 4)},
         0.5f, 2},
    };
    // Row 6 is the subtract case with three traces to a group, which mix cannot express because it
    // takes two. The index counts the rows above, so it must change when a row is put in before
    // it. The first sample is -401 / 3, about -133.67.
    cases[6].traces[0] = {(101.f - 201.f - 301.f) / 3, (102.f - 202.f - 302.f) / 3, (103.f - 203.f - 303.f) / 3,
                          (104.f - 204.f - 304.f) / 3};
    cases[6].traces[1] = {(401.f - 501.f - 601.f) / 3, (402.f - 502.f - 602.f) / 3, (403.f - 503.f - 603.f) / 3,
                          (404.f - 504.f - 604.f) / 3};
    for (const Case& c : cases) {
        writeProfile(c.inTraces, 4);
        Dialogs().reset();
        StepParameterCells cells{0, 0, 0, 0, c.k, c.s, c.t0, c.s0};
        {
            StepClipReport step; // says what the step wants said when it ends
            ASSERT_TRUE(run(c.label, cells)) << c.label << " " << c.k;
        }
        // Checked after the block has closed, because the remark about left-over traces is made
        // when the report object ends. Cases without a remark must leave the list empty.
        EXPECT_EQ(Dialogs().texts(), *c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{})
            << c.label << " " << c.inTraces;
        EXPECT_EQ(int(cells.TypeCode), c.typeCode) << c.label;
        readHeader(procFile("OUT.PAR"));
        // Stops the test on a wrong count, so the loop below does not ask for traces the output
        // lacks.
        ASSERT_EQ(NumberOfTraces, static_cast<int>(c.traces.size())) << c.label << " " << c.k;
        EXPECT_FLOAT_EQ(TraceIncrement, c.traceIncrement) << c.label;
        EXPECT_EQ(SamplesPerTrace, 4);
        for (std::size_t t = 0; t < c.traces.size(); ++t) {
            const std::vector<float> got = samplesOf(out, static_cast<int>(t + 1));
            ASSERT_EQ(got.size(), 4u);
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(got[static_cast<std::size_t>(k)], c.traces[t][static_cast<std::size_t>(k)], 1e-3)
                    << c.label << " " << c.k << " trace " << t + 1 << " sample " << k + 1;
            // Output traces are numbered from 1 without gaps, whichever input traces they came
            // from.
            EXPECT_EQ(int(ReadTestTrace(out, static_cast<int>(t + 1)).TraceNumber), static_cast<int>(t + 1));
        }
    }
}

TEST_F(TraceSpacingTest, CompressKeepsEverySthSampleAndHoldsTheFirstMarker)
{
    writeProfile(6, 7);
    // Empties the history so that the record of this step is the one at index 0.
    ClearProcessingHistory(ProcessingHistory);
    StepParameterCells cells{0, 0, 0, 0, 2, 2, 2, 1};
    ASSERT_TRUE(run("compress", cells));
    const ProcessingStepRecord& h = ProcessingHistory[0];
    EXPECT_EQ(StepLabel(h), "compress");
    EXPECT_EQ(int(h.TypeCode), 2);
    EXPECT_EQ(int(h.IntParams[0]), 2);
    EXPECT_EQ(int(h.IntParams[1]), 2);
    EXPECT_EQ(int(h.IntParams[2]), 1);
    readHeader(procFile("OUT.PAR"));
    EXPECT_EQ(SamplesPerTrace, 3); // 7 div 2
    EXPECT_FLOAT_EQ(TimeIncrement, 1.0f);
    ASSERT_EQ(NumberOfTraces, 3);
    // The start is trace 2, sample 1, with both factors 2, so output trace 1 holds samples 1, 3
    // and 5 of trace 2. Sample 7 also lies on that grid but is dropped, since the length is 7 div
    // 2 = 3.
    EXPECT_EQ(samplesOf(out, 1), (std::vector<float>{201, 203, 205}));
    EXPECT_EQ(samplesOf(out, 3), (std::vector<float>{601, 603, 605}));
    // Trace 1's marker is held until trace 2 is written.
    EXPECT_EQ(int(ReadTestTrace(out, 1).Marker), 7);
    // The marker goes to the first trace written and is then cleared, so it appears once.
    EXPECT_EQ(int(ReadTestTrace(out, 2).Marker), 0);
}

TEST_F(TraceSpacingTest, CompressStartOutsideTheGroupIsSetToOneWithOneMessage)
{
    writeProfile(7, 4);
    StepParameterCells cells{0, 0, 0, 0, 3, 1, 0, 1};
    ASSERT_TRUE(run("compress", cells));
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"start value > compress factor or <= 0 - start value has been set to 1"});
    // The corrected start value is handed back to the caller as well as used.
    EXPECT_EQ(cells.P2, 1);
    readHeader(procFile("OUT.PAR"));
    // The trace count follows the start value and not a plain division: trace 7 is kept although 7
    // div 3 is 2.
    ASSERT_EQ(NumberOfTraces, 3); // traces 1, 4 and 7
    EXPECT_EQ(samplesOf(out, 1), traceOf(1, 4));
    EXPECT_EQ(samplesOf(out, 2), traceOf(4, 4));
    EXPECT_EQ(samplesOf(out, 3), traceOf(7, 4));
}

TEST_F(TraceSpacingTest, Compress3DKeepsTracesWithinLinesAndEverySthLine)
{
    writeProfile(8, 4); // lines 1..4 of two traces each
    // For this label the second factor and the last start value apply to lines, not samples: each
    // trace keeps its 4 samples, while the line increment goes from 2 to 4.
    StepParameterCells cells{0, 0, 0, 0, 2, 2, 2, 1};
    ASSERT_TRUE(run("compress 3D-file", cells));
    EXPECT_TRUE(Dialogs().messages().empty());
    readHeader(procFile("OUT.PAR"));
    EXPECT_FLOAT_EQ(LineIncrement, 4.0f);
    EXPECT_EQ(SamplesPerTrace, 4);
    // Trace 2 of lines 1 and 3: input traces 2 and 6, renumbered lines 1 and 2.
    EXPECT_EQ(samplesOf(out, 1), traceOf(2, 4));
    EXPECT_EQ(samplesOf(out, 2), traceOf(6, 4));
    EXPECT_EQ(int(ReadTestTrace(out, 2).EnsembleNo), 2);
}

TEST_F(TraceSpacingTest, ExpandInterpolatesSamples)
{
    writeProfile(1, 2); // 101, 102
    StepParameterCells cells{0, 0, 0, 0, 1, 2, 0, 0};
    ASSERT_TRUE(run("expand", cells));
    readHeader(procFile("OUT.PAR"));
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.25f);
    // The sample between 101 and 102 is their mean. The last sample has no successor, so it is
    // repeated and the length is exactly 2 x 2.
    EXPECT_EQ(samplesOf(out, 1), (std::vector<float>{101, 101.5f, 102, 102}));
}

TEST_F(TraceSpacingTest, RefusalsWriteNothing)
{
    // The first case would need 1000 x 70 = 70000 samples per trace, above the limit of 65000. The
    // second is refused for its sample factor alone.
    struct Case {
        const char* label;
        int samples;
        float k, s;
        std::string message;
    } cases[] = {
        {"expand", 1000, 1, 70, "max. number of samples 65000 reached"},
        {"stack traces", 4, 2, 2,
         "stack traces with a sample factor of 2 or more is not possible - please set the sample factor to 1"},
    };
    for (const Case& c : cases) {
        writeProfile(3, c.samples);
        Dialogs().reset();
        // Clears any earlier output so that the checks below speak for this run; removing a file
        // that does not exist is no error.
        std::filesystem::remove(procFile("OUT.DAT"));
        StepParameterCells cells{0, 0, 0, 0, c.k, c.s, 0, 0};
        EXPECT_FALSE(run(c.label, cells));
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(std::filesystem::exists(procFile("OUT.DAT")));
        EXPECT_FALSE(std::filesystem::exists(procFile("OUT.PAR")));
    }
}
