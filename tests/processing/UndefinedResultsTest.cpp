// Phases and frequencies of silence: where a trace's spectrum, or the trace and its quadrature
// trace, are 0, a phase spectrum or an instantaneous phase or frequency has no value to compute.
// The steps still write the value their rule gives (pi/2 for a phase, 0 for a frequency) and
// say where they did.

#include "base/DataFileFixture.h"
#include "base/TraceRecords.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/Spectra.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float HalfPi = static_cast<float>(std::numbers::pi / 2);

bool Contains(const std::vector<std::string>& texts, const std::string& part)
{
    return std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return t.find(part) != std::string::npos; });
}

std::unique_ptr<FilterArray> Buffer() { return std::make_unique<FilterArray>(); }

class UndefinedResults : public BaseStateTest {
protected:
    // Four traces of 256 float samples `dt` apart in `unit`; the traces listed in `silent` are 0
    // throughout.
    std::string writeProfile(const char* unit, float dt, std::vector<int> silent)
    {
        fs::create_directories(dir.path() / "ROHDATA");
        ResetTraceHeader();
        ProfileDirection = "X";
        XStart = 0.0;
        XEnd = 3.0;
        TraceIncrement = 1.0f;
        TimeIncrement = dt;
        TimeDimension = unit;
        StartTime = 0.0;
        const std::string data = dir.file("ROHDATA/SILENT.DAT");
        WriteTestDataFile(data, 3, 4, 256, [&](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1.0;
            const bool quiet = std::find(silent.begin(), silent.end(), i) != silent.end();
            for (int k = 1; k <= 256; ++k)
                s[k] = quiet ? 0.0f : static_cast<float>(1000.0 * std::sin(0.37 * k + i) + 300.0 * std::cos(0.05 * k * k));
        });
        return data;
    }
    FlowRunOutcome run(std::string input, const std::string& line)
    {
        std::string failure;
        EXPECT_TRUE(OpenFlowInput(input, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        return RunStepOnInput("");
    }
};

} // namespace

// The counts by hand: a silent trace of n = 64 points has no amplitude at any pair, so every
// pair 2..Counted is undefined (pair 1, removed from every spectrum, is not counted); an impulse
// has amplitude 2/n at every pair. The quadrature trace of silence is silence: every sample's
// phase is undefined, and the frequency of samples 2..n - 1.
TEST(UndefinedPhases, CountedByTheTransforms)
{
    struct Case {
        const char* what;
        bool impulse;
        const char* attribute; // nullptr: the phase spectrum
        int counted, undefined;
    };
    for (const Case& c : {Case{"silence", false, nullptr, 32, 31}, Case{"silence", false, nullptr, 10, 9},
                          Case{"silence", false, nullptr, 1, 0}, Case{"silence", false, nullptr, 0, 0},
                          Case{"impulse", true, nullptr, 32, 0},
                          Case{"silence", false, "instant.phase/2Pi", 40, 40},
                          Case{"silence", false, "instant.phase/cont.", 64, 64},
                          Case{"silence", false, "instant.frequency", 40, 39},
                          Case{"silence", false, "instant.frequency", 64, 62},
                          Case{"silence", false, "envelope", 64, 0},
                          // The discrete Hilbert transform of an impulse is 0 at every even lag:
                          // samples 3, 5, .., 63 are 0 with their quadrature.
                          Case{"impulse", true, "instant.phase/2Pi", 64, 31},
                          Case{"impulse", true, "instant.phase/2Pi", 10, 4}}) {
        auto in = Buffer();
        auto out = Buffer();
        if (c.impulse) (*in)[1] = 1.0f;
        float df = 0.0f;
        bool skipped = true;
        const int undefined = c.attribute ? ComplexTraceAttribute(*in, *out, 64, 1000.0f, c.attribute, skipped, c.counted)
                                          : PhaseSpectrum(*in, *out, 64, 1.0f, df, c.counted);
        EXPECT_EQ(undefined, c.undefined) << c.what << " " << (c.attribute ? c.attribute : "phase spectrum") << " "
                                          << c.counted;
        // The value the rule writes for silence: pi/2 for a phase, 0 for a frequency.
        if (!c.impulse && (!c.attribute || std::string(c.attribute) == "instant.phase/2Pi")) {
            for (int k = 1; k <= 32; ++k) EXPECT_FLOAT_EQ((*out)[k], HalfPi) << k;
        }
    }
}

// A profile with a silent trace, or a spectrum window that holds no sample: the step names the
// traces whose phases or frequencies it could not compute, and writes the rule's values.
TEST_F(UndefinedResults, StepsSayWhereTheyHaveNoValue)
{
    struct Case {
        const char* unit;
        float dt;
        std::vector<int> silent;
        const char* line;
        const char* said;
        float written; // in every sample of the first silent trace
    };
    const std::vector<Case> cases = {
        {"ns", 0.2f, {2}, "trace phase-spectrum 0 1 0 0 0 0 1000 0 2000",
         "trace phase-spectrum: 1 trace holds no signal in the window - their spectrum is 0 at every frequency, whose "
         "phase is undefined and written as 1.5708 (pi/2) throughout",
         HalfPi},
        // The window 10-20 µs lies within the first interval of 250 µs: no sample of any trace.
        {"\xB5s", 250.0f, {}, "trace phase-spectrum 0 1 0 0 0 10 20 0 1",
         "trace phase-spectrum: 4 traces hold no signal in the window - their spectrum is 0 at every frequency, whose "
         "phase is undefined and written as 1.5708 (pi/2) throughout",
         HalfPi},
        {"ns", 0.2f, {2, 4}, "instant.phase/2Pi 0 0 0 0 0 50 100 600 800",
         "instant.phase/2Pi: 2 traces hold no signal after the band-pass - their phase is undefined and taken as "
         "1.5708 (pi/2) throughout",
         HalfPi},
        // The continued phase takes pi at the first sample (pi/2 lies more than pi/2 from the 0 it
        // starts from) and keeps it: 3 pi/2 throughout.
        {"ns", 0.2f, {2}, "instant.phase/cont. 0 0 0 0 0 50 100 600 800",
         "instant.phase/cont.: 1 trace holds no signal after the band-pass - their phase is undefined and written as "
         "4.71239 (3 pi/2: pi/2 and the offset pi of the first sample) throughout",
         3 * HalfPi},
        // 256 samples of 0.2 ns: the spectrum's first frequency is 1000 / (256 x 0.2) = 19.53 MHz;
        // below it the output keeps the zero frequency alone.
        {"ns", 0.2f, {}, "trace phase-spectrum 0 1 0 0 0 0 1000 0 0.1",
         "trace phase-spectrum: p7 = 0.1 MHz (highest frequency kept) lies below the first frequency 19.53125 MHz of "
         "the spectrum - the output keeps the zero frequency alone, whose phase is undefined and written as 1.5708 "
         "(pi/2)",
         HalfPi},
        {"ns", 0.2f, {}, "trace-spectrum 0 1 0 0 0 0 1000 0 0.1",
         "trace-spectrum: p7 = 0.1 MHz (highest frequency kept) lies below the first frequency 19.53125 MHz of the "
         "spectrum - the output keeps the zero frequency alone, which no spectrum holds (0)",
         0.0f},
        {"ns", 0.2f, {3}, "instant.frequency 0 0 0 0 0 50 100 600 800",
         "instant.frequency: 1 trace holds no signal after the band-pass - their frequency is undefined and written as "
         "0 throughout",
         0.0f},
    };
    for (const Case& c : cases) {
        fs::remove_all(dir.path() / "PROCDATA");
        Dialogs().reset();
        const std::string input = writeProfile(c.unit, c.dt, c.silent);
        const FlowRunOutcome r = run(input, c.line);
        ASSERT_TRUE(r.Done) << c.line << " " << r.Failure;
        const std::vector<std::string> texts = Dialogs().texts();
        EXPECT_TRUE(Contains(texts, c.said)) << c.line << " " << testing::PrintToString(texts);
        const std::vector<std::vector<float>> out = ReadTestTraces(r.DataFile);
        const std::size_t silent = c.silent.empty() ? 0 : static_cast<std::size_t>(c.silent.front() - 1);
        ASSERT_GT(out.size(), silent);
        for (std::size_t k = 0; k < out[silent].size(); ++k) EXPECT_FLOAT_EQ(out[silent][k], c.written) << c.line << " " << k;
    }
    // Traces with signal throughout: nothing to say.
    Dialogs().reset();
    fs::remove_all(dir.path() / "PROCDATA");
    const FlowRunOutcome r = run(writeProfile("ns", 0.2f, {}), "instant.phase/2Pi 0 0 0 0 0 50 100 600 800");
    ASSERT_TRUE(r.Done) << r.Failure;
    EXPECT_FALSE(Contains(Dialogs().texts(), "undefined")) << testing::PrintToString(Dialogs().texts());
}
