// A step whose output holds every trace of its input as it was says so when it ends, whatever its
// label, alone and as each step of a flow; the comparison of the two data files behind it.

#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/UnchangedOutput.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class UnchangedOutputTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.file("ROHDATA"));
    }
    std::string rawFile(const std::string& name) const { return dir.file("ROHDATA/" + name); }

    // A profile of 16-bit samples (format 2) along x, 1 m apart, of 1 ns samples; sample k of
    // trace i is 10 i + k; its traces are numbered from firstTrace on, each header holding the
    // trace's sample count as the program writes it.
    void writeProfile(const std::string& name, int traces = 6, int samples = 12, int firstTrace = 1)
    {
        ResetTraceHeader();
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        XStart = 0.0;
        XEnd = traces - 1;
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        TraceIncrement = 1.0f;
        WriteTestDataFile(rawFile(name), 2, traces, samples, [&](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1;
            h.TraceNumber = firstTrace + i - 1;
            h.SamplesInTrace = samples;
            for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(10 * i + k);
        });
    }
    // The messages of a step line run alone over the profile, as RunFlow --step runs it.
    std::vector<std::string> runStep(const std::string& line, bool& done)
    {
        Dialogs().reset();
        std::string data = rawFile("LINE.DAT"), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        done = RunStepOnInput({}).Done;
        return Dialogs().texts();
    }
    // The messages of the steps run as one flow over the profile.
    std::vector<std::string> runFlow(const std::vector<std::string>& lines, bool& done)
    {
        ProcessingHistoryType steps{};
        for (std::size_t k = 0; k < lines.size(); ++k) {
            StepParameters s;
            EXPECT_TRUE(ParseStepLine(lines[k], s)) << lines[k];
            steps[k] = StepRecordOf(s);
        }
        const std::string flow = dir.file("FLOW.PFL");
        EXPECT_TRUE(WriteProcessingFlowFile(flow, steps));
        Dialogs().reset();
        std::string data = rawFile("LINE.DAT"), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        done = RunFlowOnInput(flow, {}).Done;
        return Dialogs().texts();
    }
};

// The lines of the messages that say the step's traces passed as they were.
std::vector<std::string> copiedLines(const std::vector<std::string>& texts)
{
    std::vector<std::string> lines;
    for (const std::string& text : texts) {
        std::size_t start = 0;
        while (start <= text.size()) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            if (line.find("copied unchanged") != std::string::npos || line.find("not possible") != std::string::npos)
                lines.push_back(line);
            start = end + 1;
        }
    }
    return lines;
}

// Every step a user runs alone: an output equal to its input is said once, with the values that
// made it so, by the step's own word where it has one (a window too short, every phase at its
// time) and else by the common one; an output that differs is not. A background of the designed
// wavelet with none designed is refused.
TEST_F(UnchangedOutputTest, EveryStepThatLeavesItsTracesAsTheyWereSaysSo)
{
    writeProfile("LINE.DAT");
    struct Case {
        const char* line;
        bool done;
        std::vector<std::string> said;
    } cases[] = {
        {"multiplication 0 0 0 0 0 1 0 0 50",
         true,
         {"multiplication: every output trace equals its input trace - traces copied unchanged (group 0, p2 = 0, "
          "p3 = 0, p4 = 1, p6 = 0, p7 = 50, x4 = 0)"}},
        {"multiplication 0 0 0 0 0 2 0 0 50", true, {}},
        // Group 10: the file-step runner hands it to the trace-step runner.
        {"multiplication 10 0 0 0 0 1 0 0 50",
         true,
         {"multiplication: every output trace equals its input trace - traces copied unchanged (group 10, p2 = 0, "
          "p3 = 0, p4 = 1, p6 = 0, p7 = 50, x4 = 0)"}},
        {"add random noise 0 3 0 0 0 5 1e-30 0 0",
         true,
         {"add random noise: every output trace equals its input trace - traces copied unchanged (group 0, type 3, "
          "p4 = 5, p5 = 1e-30)"}},
        // The window of 1 sample: the step's own word alone.
        {"meanfilter 0 0 0 0 0 1 0 0 0", true, {"meanfilter window 1 sample is shorter than 1.5 samples: traces copied unchanged"}},
        {"background removal 0 4 0 0 0 0 10000 0 10",
         false,
         {"no wavelets for shaping designed - processing step background removal not possible"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool done = false;
        const std::vector<std::string> texts = runStep(c.line, done);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(copiedLines(texts), c.said) << testing::PrintToString(texts);
    }
}

// In a flow each step is judged on its own input: the factor of 1 after a factor of 2 is said,
// and so is one before it, though the flow's output differs from its input; each named by its
// place in the flow.
TEST_F(UnchangedOutputTest, EachStepOfAFlowIsJudgedOnItsOwnInput)
{
    writeProfile("LINE.DAT");
    const std::string one = "multiplication 0 0 0 0 0 1 0 0 50", two = "multiplication 0 0 0 0 0 2 0 0 50";
    const auto said = [](int step) {
        return "multiplication (step " + std::to_string(step) +
               "): every output trace equals its input trace - traces copied unchanged (group 0, p2 = 0, p3 = 0, "
               "p4 = 1, p6 = 0, p7 = 50, x4 = 0)";
    };
    struct Case {
        std::vector<std::string> steps;
        std::vector<std::string> said;
    } cases[] = {
        {{one}, {said(1)}},
        {{one, two}, {said(1)}},
        {{two, one}, {said(2)}},
        {{two, two}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.steps));
        bool done = false;
        const std::vector<std::string> texts = runFlow(c.steps, done);
        EXPECT_TRUE(done);
        EXPECT_EQ(copiedLines(texts), c.said) << testing::PrintToString(texts);
    }
}

// The comparison of two data files of 4 traces of 5 samples: byte for byte in one format, by the
// samples' values (and the trace headers where both are of one kind) across formats; a
// difference anywhere, in the last sample of the last trace or in a trace header, or a file
// shorter than its traces, is no equality.
TEST_F(UnchangedOutputTest, DataFilesAreComparedTraceByTrace)
{
    const int traces = 4, samples = 5;
    const auto value = [](int i, int k) { return static_cast<float>(100 * i - 7 * k); };
    const auto write = [&](const std::string& name, int format, float lastSample, double distance) {
        WriteTestDataFile(dir.file(name), format, traces, samples, [&](int i, TraceHeader& h, float* s) {
            h.Distance = i == 2 ? distance : i;
            for (int k = 1; k <= samples; ++k) s[k] = value(i, k);
            if (i == traces) s[samples] = lastSample;
        }, false);
    };
    const float last = value(traces, samples);
    write("A2.DAT", 2, last, 2.0);
    write("A3.DAT", 3, last, 2.0);
    write("A0.DAT", 0, last, 2.0);
    write("LAST.DAT", 3, last + 0.5f, 2.0);
    write("LAST2.DAT", 2, last + 1.0f, 2.0);
    write("HEAD.DAT", 3, last, 2.5);
    write("SHORT.DAT", 3, last, 2.0);
    fs::resize_file(dir.file("SHORT.DAT"), fs::file_size(dir.file("SHORT.DAT")) - 1);
    struct Case {
        const char* a;
        int formatA;
        const char* b;
        int formatB;
        bool equal;
    } cases[] = {
        {"A3.DAT", 3, "A3.DAT", 3, true},      {"A2.DAT", 2, "A3.DAT", 3, true},
        {"A0.DAT", 0, "A3.DAT", 3, true},      {"A3.DAT", 3, "LAST.DAT", 3, false},
        {"A2.DAT", 2, "LAST2.DAT", 2, false},  {"A2.DAT", 2, "LAST.DAT", 3, false},
        {"A3.DAT", 3, "HEAD.DAT", 3, false},   {"A2.DAT", 2, "HEAD.DAT", 3, false},
        {"A3.DAT", 3, "SHORT.DAT", 3, false},  {"A3.DAT", 3, "NONE.DAT", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(DataFilesHoldEqualTraces(dir.file(c.a), c.formatA, dir.file(c.b), c.formatB, samples, traces), c.equal);
    }
}

// The numbers a step sets as it writes its traces one after another do not decide: on a profile
// whose traces are numbered 101-106, a step that hands back every sample and position but numbers
// the traces from 1 says which numbers it set; one that keeps them says its traces equal the
// input's; one that changes a sample says nothing.
TEST_F(UnchangedOutputTest, AStepThatOnlyRenumbersItsTracesSaysWhichNumbersItSet)
{
    writeProfile("LINE.DAT", 6, 12, 101);
    const auto said = [](const std::vector<std::string>& texts, const std::string& text) {
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(text) != std::string::npos; });
    };
    struct Case {
        const char* line;
        const char* said; // "" for no word of unchanged traces
    } cases[] = {
        {"remove zero traces 10 0 0 0 0 0 0 0 0",
         "remove zero traces: every output trace holds its input trace's samples and positions - only the trace "
         "numbers were renumbered 1-6 (group 10"},
        {"multiplication 0 0 0 0 0 1 0 0 50", "multiplication: every output trace equals its input trace - traces "
                                              "copied unchanged (group 0"},
        {"multiplication 0 0 0 0 0 2 0 0 50", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        bool done = false;
        const std::vector<std::string> texts = runStep(c.line, done);
        EXPECT_TRUE(done) << testing::PrintToString(texts);
        if (*c.said) {
            EXPECT_TRUE(said(texts, c.said)) << testing::PrintToString(texts);
        }
        EXPECT_EQ(said(texts, "samples and positions") || said(texts, "equals its input trace"), *c.said != 0)
            << testing::PrintToString(texts);
    }
}

// "expand 3D-file" with nothing to expand (one trace per interval, one line) gives every trace the
// last input trace's header, its positions and numbers aside: on a recording whose traces carry
// field trace numbers 11-16, acquisition times 100.5-105.5 s and a marker at trace 3, it says it
// set those fields (to the last trace's: 16, 105.5 s, no marker) as it says its numbers.
TEST_F(UnchangedOutputTest, AnExpansionWithNothingToExpandSaysTheFieldsItSet)
{
    writeProfile("LINE.DAT", 6, 12, 101);
    WriteTestDataFile(rawFile("LINE.DAT"), 2, 6, 12, [&](int i, TraceHeader& h, float* s) {
        h.Distance = i - 1;
        h.TraceNumber = 100 + i;
        h.SamplesInTrace = 12;
        h.FieldTraceNo = 10 + i;
        h.TimeCollect = 99.5 + i;
        h.Marker = static_cast<std::int16_t>(i == 3 ? 1 : 0);
        for (int k = 1; k <= 12; ++k) s[k] = static_cast<float>(10 * i + k);
    });
    bool done = false;
    const std::vector<std::string> texts = runStep("expand 3D-file 10 0 0 0 0 1 1 0 0", done);
    EXPECT_TRUE(done) << testing::PrintToString(texts);
    ASSERT_EQ(texts.size(), 1u) << testing::PrintToString(texts);
    EXPECT_EQ(texts[0].substr(0, texts[0].find(" (group")),
              "expand 3D-file: every output trace holds its input trace's samples and positions - only the trace "
              "numbers were renumbered 1-6, the ensemble numbers were set to 1, and the field trace numbers, "
              "acquisition times and markers were set to those of the last trace");
    const auto out = ReadTestTraces(dir.file("PROCDATA/LINE.01T"));
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[2][0], 31.0f);
}

// The judgement of two data files of 4 traces of 5 samples whose input traces are numbered
// 101-104 in ensemble 0: the trace and ensemble numbers aside, every field and sample decides,
// in the new headers, the old ones and across formats; how the numbers came out is worded as a
// user reads them.
TEST_F(UnchangedOutputTest, TraceAndEnsembleNumbersAreJudgedApart)
{
    const int traces = 4, samples = 5;
    using Change = std::function<void(int, TraceHeader&, float*)>;
    const auto write = [&](const std::string& name, int format, const Change& change) {
        WriteTestDataFile(dir.file(name), format, traces, samples, [&](int i, TraceHeader& h, float* s) {
            h.TraceNumber = 100 + i;
            h.EnsembleNo = 0;
            h.Distance = 0.5 * i;
            h.ReceiverX = 10.0 + i;
            h.TimeDelay = 2.0f;
            h.FieldTraceNo = 10 * i;
            h.TimeCollect = 100.0 + i;
            h.Marker = static_cast<std::int16_t>(i == 4 ? 1 : 0);
            for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(100 * i - 7 * k);
            if (change) change(i, h, s);
        }, false);
    };
    for (const int format : {0, 2, 3}) write("IN" + std::to_string(format) + ".DAT", format, {});
    struct Case {
        const char* name;
        int format;
        Change change;
        bool equal;
        const char* renumbered;
        unsigned aside = 0; // the fields the step sets by the way (SetTraceFieldsByTheWay)
    } cases[] = {
        {"SAME", 3, {}, true, ""},
        {"FROM1", 3, [](int i, TraceHeader& h, float*) { h.TraceNumber = i; }, true,
         "the trace numbers were renumbered 1-4"},
        {"ENSEMBLE1", 3, [](int, TraceHeader& h, float*) { h.EnsembleNo = 1; }, true, "the ensemble numbers were set to 1"},
        {"BOTH", 3, [](int i, TraceHeader& h, float*) { h.TraceNumber = i; h.EnsembleNo = 1; }, true,
         "the trace numbers were renumbered 1-4 and the ensemble numbers were set to 1"},
        {"ZEROS", 3, [](int, TraceHeader& h, float*) { h.TraceNumber = 0; }, true, "the trace numbers were set to 0"},
        {"BACKWARDS", 3, [](int i, TraceHeader& h, float*) { h.TraceNumber = 5 - i; }, true,
         "the trace numbers were changed"},
        {"ENSEMBLES", 3, [](int i, TraceHeader& h, float*) { h.EnsembleNo = 7 + i; }, true,
         "the ensemble numbers were renumbered 8-11"},
        {"OLD", 0, [](int i, TraceHeader& h, float*) { h.TraceNumber = i; }, true, "the trace numbers were renumbered 1-4"},
        {"ACROSS", 2, [](int i, TraceHeader& h, float*) { h.TraceNumber = i; }, true,
         "the trace numbers were renumbered 1-4"},
        // What a user reads as data decides, beside a renumbering too.
        {"DELAY", 3, [](int i, TraceHeader& h, float*) { h.TraceNumber = i; if (i == 4) h.TimeDelay = 2.5f; }, false, ""},
        {"POSITION", 3, [](int i, TraceHeader& h, float*) { if (i == 3) h.ReceiverX = 13.25; }, false, ""},
        {"DISTANCE", 0, [](int i, TraceHeader& h, float*) { h.TraceNumber = i; if (i == 1) h.Distance = 0.75; }, false, ""},
        {"MARKER", 3, [](int i, TraceHeader& h, float*) { if (i == 2) h.Marker = 3; }, false, ""},
        {"RECORD", 3, [](int i, TraceHeader& h, float*) { if (i == 2) h.FieldRecordNo = 9; }, false, ""},
        {"LAST", 3, [](int i, TraceHeader& h, float* s) { h.EnsembleNo = 1; if (i == 4) s[5] += 1.0f; }, false, ""},
        // Fields a step sets by the way on every trace are named as the numbers are: set to
        // those of the last input trace (4: field trace 40, acquired at 104 s, marker 1), or
        // changed otherwise; fields it does not set that way still decide.
        {"SETLAST", 3, [](int, TraceHeader& h, float*) { h.EnsembleNo = 1; h.FieldTraceNo = 40; h.TimeCollect = 104.0; h.Marker = 1; },
         true,
         "the ensemble numbers were set to 1 and the field trace numbers, acquisition times and markers were set to "
         "those of the last trace",
         FieldTraceNumbers | FieldRecordNumbers | AcquisitionTimes | TimesOfDay | TraceMarkers},
        {"SETMARKS", 3, [](int, TraceHeader& h, float*) { h.Marker = 2; }, true, "the markers were changed",
         TraceMarkers | FieldTraceNumbers},
        {"ASIDEONLY", 3, [](int, TraceHeader& h, float*) { h.Marker = 1; h.FieldRecordNo = 9; }, false, "", TraceMarkers},
        {"ASIDEPOS", 3, [](int i, TraceHeader& h, float*) { h.Marker = 1; if (i == 3) h.ReceiverX = 13.25; }, false, "",
         TraceMarkers},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = std::string(c.name) + ".DAT";
        write(out, c.format, c.change);
        const int inFormat = c.name == std::string("ACROSS") ? 3 : c.format;
        TraceRenumbering renumbered;
        EXPECT_EQ(DataFilesHoldEqualTraces(dir.file("IN" + std::to_string(inFormat) + ".DAT"), inFormat, dir.file(out),
                                           c.format, samples, traces, &renumbered, c.aside),
                  c.equal);
        if (c.equal) {
            EXPECT_EQ(TraceRenumberingText(renumbered), c.renumbered);
        }
    }
}

} // namespace
