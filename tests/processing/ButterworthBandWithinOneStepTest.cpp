// The Butterworth band-pass of "bandpassfrequency" (type 2) weights every frequency of its
// transform by 1 when its two corners fall within one frequency step (1 / the transform's
// length): the trace comes back unfiltered but for its zero-frequency and Nyquist terms. The
// step says so, naming the step the transform uses, at the low end of the spectrum, in between
// and across the Nyquist frequency, on radar (ns, MHz) and seismic (µs, kHz) traces, alone and
// in a flow; a band that spans two steps, and type 3, filter and say nothing of the kind.

#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "base/SharedState.h"
#include "display/SyntheticProfile.h"
#include "StepLineRuns.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct BandCase {
    const char* name;
    bool seismic;     // 24 traces of 4000 samples of 250 µs (transform 4096), else 8 of 256 of 0.2 ns
    const char* line; // the step
    const char* said; // the step's notice, "" for none
    bool passesWhole; // the output is the input but for its zero-frequency and Nyquist terms
};
void PrintTo(const BandCase& c, std::ostream* os) { *os << c.name; }

class ButterworthBandWithinOneStep : public BaseStateTest, public ::testing::WithParamInterface<BandCase> {
protected:
    // Traces of tones spread over the whole spectrum (a tone every few frequency steps, none at
    // the zero frequency or at Nyquist), so that a band that filters leaves a trace far from it.
    std::string profile(bool seismic)
    {
        fs::create_directories(dir.path() / "ROHDATA");
        SyntheticProfile p;
        p.Traces = seismic ? 24 : 8;
        p.Samples = seismic ? 4000 : 256;
        p.Format = 3;
        p.TimeIncrement = seismic ? 250.0f : 0.2f;
        p.TimeDimension = seismic ? "\xB5s" : "ns";
        const int n = seismic ? 4096 : 256;
        const std::string data = dir.file(seismic ? "ROHDATA/SHOT10.DAT" : "ROHDATA/LINE2.00T");
        EXPECT_TRUE(WriteSyntheticProfile(data, p, [n](int trace, int sample) {
            double v = 0.0;
            for (int cycles = 3 + trace % 3; cycles < n / 2; cycles += 7)
                v += std::sin(2.0 * std::numbers::pi * cycles * sample / n + 0.3 * cycles) / std::sqrt(cycles);
            return static_cast<float>(1000.0 * v);
        }));
        return data;
    }
};

// The correlation of two equally long series and the ratio of their root mean squares.
std::pair<double, double> likeness(const std::vector<float>& a, const std::vector<float>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += static_cast<double>(a[i]) * b[i];
        aa += static_cast<double>(a[i]) * a[i];
        bb += static_cast<double>(b[i]) * b[i];
    }
    return {ab / std::sqrt(aa * bb), std::sqrt(bb / aa)};
}

} // namespace

TEST_P(ButterworthBandWithinOneStep, SaysWhenEveryFrequencyPasses)
{
    const BandCase& c = GetParam();
    const std::string input = profile(c.seismic);
    const std::vector<std::vector<float>> before = ReadTestTraces(input);
    for (const bool flow : {false, true}) {
        SCOPED_TRACE(flow ? "as a one-step flow" : "alone");
        fs::remove_all(dir.path() / "PROCDATA");
        const FlowRunOutcome r = RunStepLine(input, c.line, flow, "", dir.file("flow.pfl"));
        ASSERT_TRUE(r.Done) << r.Failure;
        const std::vector<std::string> texts = Dialogs().texts();
        const bool anyBandNotice = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("narrower than the frequency step") != std::string::npos;
        });
        if (*c.said) {
            // In a flow the notice names the step it comes from.
            const std::string said = flow ? "bandpassfrequency (step 1): " + std::string(c.said) : std::string(c.said);
            EXPECT_NE(std::find(texts.begin(), texts.end(), said), texts.end()) << testing::PrintToString(texts);
        } else {
            EXPECT_FALSE(anyBandNotice) << testing::PrintToString(texts);
        }
        const std::vector<std::vector<float>> after = ReadTestTraces(r.DataFile);
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t t = 0; t < before.size(); ++t) {
            const auto [correlation, rmsRatio] = likeness(before[t], after[t]);
            if (c.passesWhole) {
                // The zero frequency of the padded trace is removed with the rest of its pair.
                EXPECT_GT(correlation, 0.9999) << "trace " << t + 1;
                EXPECT_NEAR(rmsRatio, 1.0, 1e-3) << "trace " << t + 1;
            } else {
                EXPECT_LT(correlation, 0.9) << "trace " << t + 1;
            }
        }
    }
}

// The steps by hand. Radar: 256 samples of 0.2 ns, transform 256, a step of 1000 / 51.2 =
// 19.53125 MHz; 100 MHz lies in step 6 (5.12 steps: 97.65625 to 117.1875 MHz), 20 MHz in step
// 2, 2490 MHz in step 128 (127.49 steps), the last below Nyquist 2500 MHz; 115 and 125 MHz lie
// in steps 6 and 7. Seismic: 4000 samples of 250 µs padded to 4096, a step of 1000 / 1024000 =
// 0.0009765625 kHz; 0.001 kHz lies in step 2 (1.024 steps), 0.05 kHz in step 52 (51.2 steps:
// 0.0498046875 to 0.05078125 kHz), 1.9995 kHz in step 2048 (2047.49 steps), the last below
// Nyquist 2 kHz. The numbers are written as single-precision numbers in the fewest digits that
// give them back: 2480.46875 as 2480.4688, 0.0498046875 as 0.049804688, 1.9990234375 as
// 1.9990234.
INSTANTIATE_TEST_SUITE_P(
    Bands, ButterworthBandWithinOneStep,
    ::testing::Values(
        BandCase{"RadarLowEnd", false, "bandpassfrequency 0 2 4 1 1 0 20 30 0",
                 "band 20-30 MHz is narrower than the frequency step 19.53125 MHz of 51.2 ns traces: it lies within "
                 "the step 19.53125-39.0625 MHz - every frequency passes unweighted",
                 true},
        BandCase{"RadarBetween", false, "bandpassfrequency 0 2 4 1 1 0 100 110 0",
                 "band 100-110 MHz is narrower than the frequency step 19.53125 MHz of 51.2 ns traces: it lies "
                 "within the step 97.65625-117.1875 MHz - every frequency passes unweighted",
                 true},
        BandCase{"RadarHalfAMegahertzOrderOne", false, "bandpassfrequency 0 2 1 1 1 0 100 100.5 0",
                 "band 100-100.5 MHz is narrower than the frequency step 19.53125 MHz of 51.2 ns traces: it lies "
                 "within the step 97.65625-117.1875 MHz - every frequency passes unweighted",
                 true},
        BandCase{"RadarAcrossNyquist", false, "bandpassfrequency 0 2 4 1 1 0 2490 5000 0",
                 "band 2490-5000 MHz is narrower than the frequency step 19.53125 MHz of 51.2 ns traces below their "
                 "Nyquist frequency 2500 MHz: it lies within the step 2480.4688-2500 MHz - every frequency passes "
                 "unweighted",
                 true},
        BandCase{"SeismicLowEnd", true, "bandpassfrequency 0 2 4 1 1 0 0.001 0.0019 0",
                 "band 0.001-0.0019 kHz is narrower than the frequency step 0.0009765625 kHz of 1000000 \xB5s traces "
                 "padded to 4096 samples: it lies within the step 0.0009765625-0.001953125 kHz - every frequency "
                 "passes unweighted",
                 true},
        BandCase{"SeismicBetween", true, "bandpassfrequency 0 2 4 1 1 0 0.05 0.0505 0",
                 "band 0.05-0.0505 kHz is narrower than the frequency step 0.0009765625 kHz of 1000000 \xB5s traces "
                 "padded to 4096 samples: it lies within the step 0.049804688-0.05078125 kHz - every frequency "
                 "passes unweighted",
                 true},
        BandCase{"SeismicAcrossNyquist", true, "bandpassfrequency 0 2 4 1 1 0 1.9995 3 0",
                 "band 1.9995-3 kHz is narrower than the frequency step 0.0009765625 kHz of 1000000 \xB5s traces "
                 "padded to 4096 samples below their Nyquist frequency 2 kHz: it lies within the step 1.9990234-2 "
                 "kHz - every frequency passes unweighted",
                 true},
        // A band of 10 MHz across the border of two steps weights them and filters.
        BandCase{"RadarTwoSteps", false, "bandpassfrequency 0 2 4 1 1 0 115 125 0", "", false},
        // The product of a low-pass and a high-pass filters whatever its band.
        BandCase{"RadarTypeThree", false, "bandpassfrequency 0 3 4 1 1 0 100 110 0", "", false},
        BandCase{"SeismicRealBand", true, "bandpassfrequency 0 2 4 1 1 0 0.01 0.06 0", "", false}));
