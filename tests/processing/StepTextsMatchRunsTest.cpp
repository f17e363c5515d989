// What the step reference, the refusals and the notices say of a step, held against what the
// step does: the time-depth conversion judges only the values its type reads; the moving band
// scales a small energy rise back in either direction; a parameter the reference names as read
// only with some type or switch changes nothing otherwise; "markerinterpol" in a flow finds its
// markers by the values the reference names and reads its edit list as distances; the steps
// whose reference says they write floats from 16-bit input do so, said once; a refusal quotes a
// value that single precision holds as another with the one typed; a refused step says nothing
// of an output.

#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "base/SharedState.h"
#include "display/SyntheticProfile.h"
#include "processing/StepChoices.h"
#include "processing/StepParameterRules.h"
#include "processing/StepReference.h"
#include "state/HeaderFile.h"
#include "StepLineRuns.h"
#include "support/TestPaths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

bool Said(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

class StepTextsMatchRuns : public BaseStateTest {
protected:
    // The radar example (400 traces of 256 16-bit samples of 0.2 ns), or its samples as floats.
    std::string example(bool floats = false)
    {
        fs::create_directories(dir.path() / "ROHDATA");
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            if (!fs::exists(dir.path() / "ROHDATA" / name))
                fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, dir.path() / "ROHDATA" / name);
        const std::string data = dir.file("ROHDATA/LINE1.00T");
        if (!floats) return data;
        const std::vector<std::vector<float>> traces = ReadTestTraces(data);
        SyntheticProfile layout = ExampleProfileLayout();
        layout.Format = 3;
        const std::string copy = dir.file("ROHDATA/FLOAT.DAT");
        EXPECT_TRUE(WriteSyntheticProfile(copy, layout, [&traces](int t, int i) { return traces[t - 1][i - 1]; }));
        return copy;
    }
    // The step alone (`flow` false) or as the one step of a flow, its file `file`.
    FlowRunOutcome run(const std::string& input, const std::string& line, bool flow = false, const std::string& file = "")
    {
        fs::remove_all(dir.path() / "PROCDATA");
        return RunStepLine(input, line, flow, file, dir.file("flow.pfl"));
    }
    static void readHeader(const std::string& headerFile)
    {
        ParameterFilePath = headerFile;
        ReadParameterFile(1, 1, 0);
        ASSERT_FALSE(ParameterReadFailed) << headerFile;
    }
};

} // namespace

// With p2 = 1 the conversion sets p1, p4 and p5 itself: whatever was typed for them runs, and
// the depth axis is the whole record at the velocity p6. By hand for the example: 255 intervals
// of 0.2 ns at 0.1 m/ns, two-way, reach 255 x 0.2 x 0.5 x 0.1 = 2.55 m, 0.01 m a sample. With
// p2 not 1 the three are read, and judged.
TEST_F(StepTextsMatchRuns, TimeDepthConversionJudgesOnlyTheValuesItsTypeReads)
{
    struct Case {
        const char* line;
        const char* refusal; // "" when it runs
    };
    const Case cases[] = {
        {"timedepth conversion 0 0 0 1 0 2 1 0.1 0", ""},
        {"timedepth conversion 10 0 7 1 0 -5 -9 0.1 0", ""},
        {"timedepth conversion 10 0 0 1 0 2 1 0 0",
         "timedepth conversion: p6 (constant velocity (p2 = 1)) = 0 is not valid (valid: with p2 = 1: above 0) - the "
         "step was not run"},
        {"timedepth conversion 10 0 1 0 0 2 1 0.1 0",
         "timedepth conversion: p5 (depth of the last output sample (p2 not 1)) = 1 is not above p4 = 2 (valid: p4 < p5) - "
         "the step was not run"},
        {"timedepth conversion 10 0 7 0 0 0 2 0.1 0",
         "timedepth conversion: p1 (velocity source (p2 not 1): 0 model list, 1 hyperbola list, 2 raster of average, 3 "
         "of interval velocities) = 7 is not valid (valid: with p2 not 1: 0 to 3) - the step was not run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FlowRunOutcome r = run(example(), c.line);
        EXPECT_EQ(r.Done, !*c.refusal) << r.Failure;
        if (*c.refusal) {
            EXPECT_EQ(r.Failure, c.refusal);
            continue;
        }
        readHeader(r.ParameterFile);
        EXPECT_EQ(StartTime, 0.0);
        EXPECT_NEAR(TimeIncrement, 0.01, 1e-6);
        StepParameters step;
        ASSERT_TRUE(ParseStepLine(c.line, step));
        for (const char* name : {"p1", "p4", "p5"}) EXPECT_FALSE(StepReadsParameter(step, name)) << name;
        EXPECT_TRUE(StepReadsParameter(step, "p6"));
    }
    const auto entry = FindStepReference("timedepth conversion");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->Purpose.find("With p2 = 1 the step reads only p6"), std::string::npos);
}

// The band moving from 50-400 to 100-2499 MHz over the float example lets a trace come out with
// about 3 % more energy than it went in with, the other way with 0.06 %: both are the moving
// design's own and scaled back to the input's energy, and the run says so. No trace keeps more
// energy than its input (no filter adds energy).
TEST_F(StepTextsMatchRuns, TheMovingBandScalesASmallRiseBackEitherWay)
{
    const std::string input = example(true);
    const std::vector<double> before = TraceEnergies(ReadTestTraces(input));
    for (const char* line :
         {"filter/timedependent 0 0 0 1 1 50 400 100 2499", "filter/timedependent 0 0 0 1 1 100 2499 50 400"}) {
        SCOPED_TRACE(line);
        const FlowRunOutcome r = run(input, line);
        ASSERT_TRUE(r.Done) << r.Failure << testing::PrintToString(Dialogs().texts());
        EXPECT_TRUE(Said(Dialogs().texts(), " times the energy of the input trace - each scaled back to its input's energy"))
            << testing::PrintToString(Dialogs().texts());
        const std::vector<double> after = TraceEnergies(ReadTestTraces(r.DataFile));
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t t = 0; t < after.size(); ++t) EXPECT_LE(after[t], before[t] * (1.0 + 1e-5)) << "trace " << t + 1;
    }
    const auto entry = FindStepReference("filter/timedependent");
    ASSERT_TRUE(entry);
    EXPECT_NE(entry->Purpose.find("up to a tenth more energy than it went in with is scaled back"), std::string::npos);
}

// A parameter that the reference says a step reads only with some type or switch changes
// nothing when the step runs without it: two runs that differ only in it write the same
// samples. With the type or switch that reads it, the same change changes the output.
TEST_F(StepTextsMatchRuns, AParameterReadOnlyWithSomeValuesChangesNothingWithoutThem)
{
    struct Case {
        const char* name; // the parameter
        const char* first;
        const char* second; // the same step with another value of `name`
        bool read;
    };
    const Case cases[] = {
        {"p7", "make equidist.traces 10 0 0 0 0 0.1 0 19.9 0.05", "make equidist.traces 10 0 0 0 0 0.1 0 19.9 0.5",
         false},
        {"p7", "make equidist.traces 10 1 0 0 0 0.1 0 19.9 0.05", "make equidist.traces 10 1 0 0 0 0.1 0 19.9 0.5",
         true},
        {"p6", "background removal 0 0 0 0 0 0 10000 0 10", "background removal 0 0 0 0 0 0 10000 5 7", false},
        {"p7", "background removal 0 0 0 0 0 0 10000 0 10", "background removal 0 0 0 0 0 0 10000 0 3", false},
        {"p7", "background removal 0 2 0 0 0 0 10000 0 10", "background removal 0 2 0 0 0 0 10000 0 3", true},
        {"p6", "semblance 10 0 0 0 1 0.1 1 100 0", "semblance 10 0 0 0 1 0.1 1 400 0", false},
        {"p6", "semblance 10 0 1 0 1 0.1 1 100 0", "semblance 10 0 1 0 1 0.1 1 400 0", true},
        {"p4", "timedepth conversion 10 0 0 1 0 0 2 0.1 0", "timedepth conversion 10 0 3 1 0 1 5 0.1 0", false},
        {"p7", "AGC-Gain 0 0 0 0 0 8 1 100 0", "AGC-Gain 0 0 0 0 0 8 1 100 500", false},
        {"p7", "AGC-Gain 0 0 0 0 0 8 1 100 200 1 0 0 0", "AGC-Gain 0 0 0 0 0 8 1 100 500 1 0 0 0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        StepParameters step;
        ASSERT_TRUE(ParseStepLine(c.second, step));
        EXPECT_EQ(StepReadsParameter(step, c.name), c.read);
        EXPECT_TRUE(StepReadsParameter(step.ProcessingLabel, c.name));
        const FlowRunOutcome a = run(example(), c.first);
        ASSERT_TRUE(a.Done) << a.Failure;
        const std::vector<std::vector<float>> first = ReadTestTraces(a.DataFile);
        const FlowRunOutcome b = run(example(), c.second);
        ASSERT_TRUE(b.Done) << b.Failure;
        EXPECT_EQ(ReadTestTraces(b.DataFile) == first, !c.read);
    }
}

// "markerinterpol" in a flow: the markers of the trace headers (the input's header says it has
// them) at traces 1, 11 and 31, every marker 1 m before the next and a new trace increment of
// 0.5 m: two output traces a segment (Round(1 / 0.5)) and the last marker's trace. The marker of
// trace 11 as a comment marker (150) counts only with p1 = 1; a spacing (type) of 15 leaves out
// the marker 10 traces after the first; the edit list's values are the distances line by line
// (its trace numbers are not read): 2 m a segment gives four traces each.
TEST_F(StepTextsMatchRuns, MarkerinterpolInAFlowFindsItsMarkersByTheValuesTheReferenceNames)
{
    struct Case {
        const char* line;
        int comment; // the marker of trace 11: 1, or 150 (a comment marker)
        const char* list;
        int traces;
    };
    const Case cases[] = {
        {"markerinterpol 10 0 0 0 0 0.5 1 0 0", 1, "", 5},
        {"markerinterpol 10 0 0 0 0 0.5 1 0 0", 150, "", 3},
        {"markerinterpol 10 0 1 0 0 0.5 1 0 0", 150, "", 5},
        {"markerinterpol 10 15 0 0 0 0.5 1 0 0", 1, "", 3},
        {"markerinterpol 10 0 0 0 0 0.5 1 0 0", 1, "7 2\n7 2\n", 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " marker " + std::to_string(c.comment) + " list " + c.list);
        fs::create_directories(dir.path() / "ROHDATA");
        SyntheticProfile p;
        p.Traces = 40;
        p.Samples = 16;
        p.TraceIncrement = 0.1f;
        p.TimeIncrement = 0.2f;
        const std::string data = dir.file("ROHDATA/MARK.00T");
        HeaderInt460 = 1;
        ASSERT_TRUE(WriteSyntheticProfile(
            data, p, [](int t, int i) { return static_cast<float>(100 * t + i); },
            [&c](int t, TraceHeader& h) { h.Marker = static_cast<std::int16_t>(t == 1 || t == 31 ? 1 : t == 11 ? c.comment : 0); }));
        std::string list;
        if (*c.list) {
            list = dir.file("MARKERS.TXT");
            std::ofstream(list) << c.list;
        }
        const FlowRunOutcome r = run(data, c.line, true, list);
        ASSERT_TRUE(r.Done) << r.Failure << testing::PrintToString(Dialogs().texts());
        EXPECT_EQ(static_cast<int>(ReadTestTraces(r.DataFile).size()), c.traces);
    }
    const auto entry = FindStepReference("markerinterpol");
    ASSERT_TRUE(entry);
    for (const char* text : {"the distance from it to the next marker", "with p1 = 1 the comment markers above 100",
                             "between the times p6 and p7", "more than p3 times the mean difference",
                             "at least p2 times", "closer than type + 1 traces", "the edit list gives only the distances"})
        EXPECT_NE(entry->Purpose.find(text), std::string::npos) << text;
}

// The steps whose reference says they write floats from a 16-bit input do so on the 16-bit
// example, and every reference says it once.
TEST_F(StepTextsMatchRuns, FloatOutputIsSaidOnceAndWritten)
{
    for (const StepReferenceEntry& e : StepReferenceTable()) {
        const std::size_t first = e.Purpose.find(StepFloatOutputText);
        if (first != std::string::npos) {
            EXPECT_EQ(e.Purpose.find(StepFloatOutputText, first + 1), std::string::npos) << e.Label;
        }
    }
    for (const char* line : {"instant.phase/2Pi 0 0 0 0 0 50 100 600 800", "instant.phase/cont. 0 0 0 0 0 50 100 600 800",
                             "envelope 0 0 0 0 0 50 100 600 800"}) {
        SCOPED_TRACE(line);
        StepParameters step;
        ASSERT_TRUE(ParseStepLine(line, step));
        const auto entry = FindStepReference(step.ProcessingLabel);
        ASSERT_TRUE(entry);
        const bool saysFloats = entry->Purpose.find(StepFloatOutputText) != std::string::npos;
        const FlowRunOutcome r = run(example(), line);
        ASSERT_TRUE(r.Done) << r.Failure;
        readHeader(r.ParameterFile);
        EXPECT_EQ(SampleFormat == 3, saysFloats) << SampleFormat;
    }
}

// p4..p7 are held in single precision: a typed 2147483647 is 2147483648, and a refusal that
// quotes it says what was typed. A number held as it is written (16777215, 2147483648, 1e+30)
// is quoted as it is.
TEST_F(StepTextsMatchRuns, ARefusalSaysWhenATypedValueWasRounded)
{
    struct Case {
        const char* line;
        const char* refusal;
    };
    const Case cases[] = {
        {"differentiation 0 0 0 0 0 2147483647 0 0 0",
         "differentiation: p4 (number of passes) = 2147483648 (2147483647 as typed, rounded to single precision) is "
         "not valid (valid: 0 to 100) - the step was not run"},
        {"differentiation 0 0 0 0 0 2147483648 0 0 0",
         "differentiation: p4 (number of passes) = 2147483648 is not valid (valid: 0 to 100) - the step was not run"},
        {"differentiation 0 0 0 0 0 16777215 0 0 0",
         "differentiation: p4 (number of passes) = 16777215 is not valid (valid: 0 to 100) - the step was not run"},
        {"differentiation 0 0 0 0 0 16777217 0 0 0",
         "differentiation: p4 (number of passes) = 16777216 (16777217 as typed, rounded to single precision) is not "
         "valid (valid: 0 to 100) - the step was not run"},
        {"timedepth conversion 10 0 0 0 0 2147483647 1 0 0",
         "timedepth conversion: p5 (depth of the last output sample (p2 not 1)) = 1 is not above p4 = 2147483648 "
         "(2147483647 as typed, rounded to single precision) (valid: p4 < p5) - the step was not run"},
        {"meanfilter 0 0 0 0 0 -2147483647 0 0 0",
         "meanfilter: p4 (window length) = -2147483648 (-2147483647 as typed, rounded to single precision) is not "
         "valid (valid: above 0) - the step was not run"},
        {"meanfilter 0 0 0 0 0 -1e30 0 0 0",
         "meanfilter: p4 (window length) = -1e+30 is not valid (valid: above 0) - the step was not run"},
        // Seven digits that single precision gives back as typed are quoted as typed, without a
        // note (the float nearest 101.2345 is 101.234497..., which 101.2345 names); nine digits
        // it holds as 101.234566 (101.2345657...) are quoted with every digit typed.
        {"differentiation 0 0 0 0 0 101.2345 0 0 0",
         "differentiation: p4 (number of passes) = 101.2345 is not valid (valid: 0 to 100) - the step was not run"},
        {"differentiation 0 0 0 0 0 101.23456789 0 0 0",
         "differentiation: p4 (number of passes) = 101.234566 (101.23456789 as typed, rounded to single precision) "
         "is not valid (valid: 0 to 100) - the step was not run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FlowRunOutcome r = run(example(), c.line);
        EXPECT_FALSE(r.Done);
        EXPECT_EQ(r.Failure, c.refusal);
    }
}

// A step refused while it runs writes nothing, and says nothing of what its output holds: the
// flow's "fk filter-sequence" without a polygon does not say how it would have filtered the
// profile. A flow that runs still says what its preparation used.
TEST_F(StepTextsMatchRuns, ARefusedStepSaysNothingOfAnOutput)
{
    FlowRunOutcome r = run(example(), "fk filter-sequence 10 1 100 0 0 0 0 0 0", true);
    EXPECT_FALSE(r.Done);
    EXPECT_TRUE(Said(Dialogs().texts(), "no fk filter polygon in the trace selection list - processing step fk "
                                        "filter-sequence not possible"))
        << testing::PrintToString(Dialogs().texts());
    EXPECT_FALSE(Said(Dialogs().texts(), "in a flow the profile is filtered")) << testing::PrintToString(Dialogs().texts());
    r = run(example(), "make equidist.traces 10 0 0 0 0 0.05 0 20 0", true);
    ASSERT_TRUE(r.Done) << r.Failure;
    EXPECT_TRUE(Said(Dialogs().texts(), "make equidist.traces (step 1): in a flow the output range is the input's 0-19.95 m"))
        << testing::PrintToString(Dialogs().texts());
}
