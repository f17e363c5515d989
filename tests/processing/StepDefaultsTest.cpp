// Every step label run once with the values its reference suggests, as the step form fills them
// in (RunStepOnInput, as "Run step" runs it), on the example profile: the output must differ from
// the input, must not be all zero and must hold only finite numbers. A few labels cannot do
// anything with their suggested values on this profile by their nature (they need a file, a 3D
// file or a step before them, or the example lacks what they repair); they are listed with the
// reason, and each of them must still do nothing, so that the list cannot outlive its reason.

#include "support/TestPaths.h"
#include "ProcessingTestSupport.h"

#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "processing/FlowRun.h"
#include "processing/StepFiles.h"
#include "support/ScriptedDialogs.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The labels that do nothing with their suggested values on the example, and why.
const std::map<std::string, std::string>& NoOpsByNature()
{
    static const std::map<std::string, std::string> labels = {
        // Refused: they need something besides the profile.
        {"2D-Walsh filter", "filters the spectrum of a \"2D-Walsh spectrum\" just before it in a flow"},
        {"fk filter", "filters the spectrum of an \"fk spectrum\" just before it in a flow"},
        {"3D-fk migration", "needs a 3D file of at least 2 lines"},
        {"3D-Kirchh. 2D-vel.", "needs its velocity model list (the step file)"},
        {"diffraction 2D-veloc", "needs its velocity model list (the step file)"},
        {"Kirchhoff 2D-veloc", "needs its velocity model list (the step file)"},
        {"FD-migration", "needs its velocity model list (the step file)"},
        {"VSP corridor stack", "needs its 1D velocity model (the step file)"},
        {"correct 3Dtopography", "needs its topography file"},
        {"topography migration", "needs its topography file"},
        {"correct picked phase", "needs picks of the profile"},
        {"suppress multiples", "needs picks of the profile"},
        {"shaping", "needs the wavelets designed before it"},
        {"split file", "needs its cut points and asks for the name of its parts"},
        {"sharpen edges xy", "is not offered: every run refuses it"},
        // Unchanged or zero: their edit list or further files are what they apply.
        {"correct for 2 layers", "shifts the traces of its edit list"},
        {"static correction", "shifts the traces of its edit list"},
        {"move", "shifts the traces of its edit list"},
        {"muting", "mutes the traces of its edit list"},
        {"duplicate", "repeats the traces of its edit list"},
        {"insert zero traces", "inserts after the traces of its edit list"},
        {"manual gain (x)", "scales by its edit list; without one it refuses"},
        {"combine files f.CMP", "combines further files named when it runs"},
        {"merge files", "merges further files named when it runs"},
        {"merge in timedir.", "joins further files named when it runs"},
        // Unchanged samples: only headers or the axis change, or the profile is one line.
        {"create 3D-ensembles", "numbers the traces as lines: only the trace headers change"},
        {"timedepth conversion", "with a constant velocity each sample keeps its place; the axis becomes depth"},
        {"Shift-3DFile", "moves the lines of a 3D file along the lines: the positions change"},
        {"shift_3D-cuts", "needs a 3D file and its table of cut shifts"},
        {"normalize 3D-file", "scales each line of a 3D file to the file's level: the profile is one line"},
        // Unchanged: the example lacks what they repair.
        {"correct max. phase", "the example's strongest phases in 0..20 ns lie at one time on every trace"},
        {"declipping", "the example holds no clipped samples"},
        {"remove idle traces", "the example holds no traces recorded without moving"},
        {"remove zero traces", "the example holds no zero traces"},
        {"remove header gain", "the example's header records no gain"},
        {"resort-traceheader", "the example's traces are in distance order already"},
        {"x-distance decay(db)", "a zero-offset profile: every trace gets the factor p4 x p5 = 1"},
    };
    return labels;
}

// The labels of the reference.
std::vector<std::string> ReferenceLabels()
{
    std::vector<std::string> labels;
    for (const StepReferenceEntry& e : StepReferenceTable()) labels.push_back(e.Label);
    return labels;
}

// What a run of a step gave.
enum class Outcome { Changed, Identical, AllZero, NotFinite, Refused };

const char* OutcomeText(Outcome o)
{
    switch (o) {
    case Outcome::Changed: return "changed";
    case Outcome::Identical: return "identical to its input";
    case Outcome::AllZero: return "all zero";
    case Outcome::NotFinite: return "not finite";
    case Outcome::Refused: return "refused";
    }
    return "";
}

using Traces = std::vector<std::vector<float>>;

class StepDefaults : public BaseStateTest, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.file("ROHDATA"));
        // The second profile of "replace", "insert profile" and "mix profile": the example as
        // it is; the input: the example with the first sample of every trace cleared, as in
        // radar recordings whose first samples hold no data (a step that acts on the first
        // sample alone leaves such a profile unchanged).
        for (const char* name : {"LINE1.00T", "LINE1.00R"}) {
            fs::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/" + name, raw(std::string("SECOND") + (name + 5)));
            fs::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/" + name, raw(name));
        }
        clearFirstSamples(raw("LINE1.00T"));
        input = tracesOf(raw("LINE1.00T"));
    }
    std::string raw(const std::string& name) const { return dir.file("ROHDATA/" + name); }

    // Rewrites every trace of the data file with its first sample 0.
    static void clearFirstSamples(const std::string& data)
    {
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 1, 0);
        const std::string copy = data + ".orig";
        fs::copy_file(data, copy);
        RecordFile in, out;
        ASSERT_TRUE(in.openRead(copy, static_cast<std::size_t>(TraceRecordSize())));
        ASSERT_TRUE(out.create(data, static_cast<std::size_t>(TraceRecordSize())));
        for (int i = 1; i <= NumberOfTraces; ++i) {
            ReadTraceRecord(in, TraceSamples, SamplesPerTrace);
            TraceSamples[1] = 0.0f;
            bool error = false;
            WriteTraceRecord(out, TraceSamples, CurrentTraceHeader, SamplesPerTrace, "", 0, error);
            ASSERT_FALSE(error);
        }
        ASSERT_TRUE(out.close());
        in.close();
        fs::remove(copy);
    }

    // The samples of every trace of a data file (its header read).
    static Traces tracesOf(const std::string& data)
    {
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 1, 0);
        Traces traces;
        for (int i = 1; i <= NumberOfTraces; ++i) {
            std::vector<float> s;
            ReadTestTrace(data, i, &s);
            traces.push_back(s);
        }
        return traces;
    }

    // Whether every sample of a float data file (header read) is a finite number. The samples
    // are the last SamplesPerTrace floats of each record, read from the bytes: reading a trace
    // turns NaN into 0.
    static bool allFinite(const std::string& data)
    {
        if (SampleFormat != 1 && SampleFormat != 3) return true;
        const std::vector<unsigned char> bytes = FileBytes(data);
        const std::size_t record = static_cast<std::size_t>(TraceRecordSize());
        const std::size_t samples = 4 * static_cast<std::size_t>(SamplesPerTrace);
        for (std::size_t end = record; end <= bytes.size(); end += record)
            for (std::size_t at = end - samples; at < end; at += 4)
                if (!std::isfinite(BytesAt<float>(bytes, at))) return false;
        return true;
    }

    // The step file the label reads, where the test has one: the gain list of "manual gain
    // (y)", trace ranges for the steps that change ranges of traces, the second profile.
    std::string stepFile(const std::string& label) const
    {
        const auto text = [this](const std::string& name, const std::string& content) {
            std::ofstream(dir.file(name), std::ios::binary) << content;
            return dir.file(name);
        };
        if (label == "manual gain (y)") return text("gain.txt", "0 0\n24.8 0\n25 20\n51 20\n");
        for (const char* ranges : {"extract", "extract_2D", "remove", "reverse polarity", "set to zero", "swap 2 timeblocks",
                                   "interpolate", "replace"})
            if (label == ranges) {
                if (label == "replace") ChooseSecondDataFile(raw("SECOND.00T"));
                return text("ranges.txt", "100 150\n");
            }
        if (StepNeedsSecondDataFile(label)) return raw("SECOND.00T");
        return {};
    }

    // Runs the label with its suggested values over the input and classifies the output.
    Outcome run(const std::string& label, std::string& note)
    {
        std::string data = raw("LINE1.00T"), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        CurrentStepParameters = ReferenceDefaultStep(label);
        const FlowRunOutcome r = RunStepOnInput(stepFile(label));
        if (!r.Done || !fs::exists(r.DataFile)) {
            note = (r.Done ? "no output written" : r.Failure) + " " + testing::PrintToString(Dialogs().texts());
            return Outcome::Refused;
        }
        const Traces out = tracesOf(r.DataFile);
        if (!allFinite(r.DataFile)) return Outcome::NotFinite;
        bool zero = true;
        for (const auto& trace : out)
            for (float v : trace) zero = zero && v == 0.0f;
        if (zero) return Outcome::AllZero;
        return out == input ? Outcome::Identical : Outcome::Changed;
    }

    Traces input; // 400 traces of 256 samples at 0.2 ns, 16-bit; sample 1 cleared
};

} // namespace

TEST_P(StepDefaults, ChangeTheExampleUnlessTheStepCannotByItsNature)
{
    const std::string& label = GetParam();
    std::string note;
    const Outcome outcome = run(label, note);
    const auto exempt = NoOpsByNature().find(label);
    if (exempt == NoOpsByNature().end()) {
        EXPECT_EQ(OutcomeText(outcome), std::string("changed"))
            << label << " with the reference's values: " << note;
    } else {
        EXPECT_NE(outcome, Outcome::NotFinite) << label;
        EXPECT_TRUE(outcome != Outcome::Changed)
            << label << " changes the example now: its entry (" << exempt->second << ") is out of date";
    }
}

INSTANTIATE_TEST_SUITE_P(EveryLabel, StepDefaults, ::testing::ValuesIn(ReferenceLabels()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name + "_" + std::to_string(info.index);
                         });

TEST(StepDefaultsExemptions, NameLabelsOfTheReference)
{
    for (const auto& [label, reason] : NoOpsByNature()) EXPECT_TRUE(FindStepReference(label)) << label;
}
