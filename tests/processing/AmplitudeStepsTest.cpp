// The amplitude steps of the file-step runner on small profiles whose expected samples are
// worked out by hand: known gains on known traces, levels of sine traces whose envelope is their
// amplitude, spikes moved to a reference time.

#include "AmplitudeTimeTestSupport.h"

#include "base/BaseTestSupport.h"
#include "display/DisplayGains.h"
#include "platform/SystemWrites.h"
#include "processing/TraceStepDispatcher.h"
#include "base/FileNames.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double Pi = std::numbers::pi;

float dB(double value) { return static_cast<float>(std::pow(10.0, value / 20.0)); }

// A sine of `cycles` whole periods over n samples: its envelope is `amplitude` at every sample.
float sineSample(int k, int n, float amplitude, int cycles = 4)
{
    return amplitude * static_cast<float>(std::sin(2.0 * Pi * cycles * (k - 1) / n));
}

float largestOf(const std::vector<float>& v)
{
    float m = 0.0f;
    for (float x : v) m = std::max(m, std::fabs(x));
    return m;
}

// The sample index (1-based) of the largest sample.
int peakOf(const std::vector<float>& v)
{
    return static_cast<int>(std::max_element(v.begin(), v.end()) - v.begin()) + 1;
}

float recordedP(int entry, int parameter) { return ProcessingHistory[static_cast<std::size_t>(entry)].RealParams[parameter - 4]; }

} // namespace

TEST_F(AmplitudeTimeStepTest, EnergyDecayUndoesAnExponentialDecay)
{
    // Trace i: i e^(-t/25); the gain with p4 = 3 is 3 e^(t/25) at time t.
    const double tau = 25.0;
    writeProfile({6, 200, 1.0f}, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 200; ++k) s[k] = static_cast<float>(i * std::exp(-(k - 1) / tau));
    });
    const Result r = run("energy decay", Params(0, 3.0f));
    ASSERT_FALSE(r.error || r.abort);
    for (int i = 1; i <= 6; ++i) {
        const std::vector<float> s = trace(i);
        for (int k = 1; k <= 200; ++k) {
            const double input = i * std::exp(-(k - 1) / tau);
            EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], input * 3.0 * std::exp((k - 1) / tau), 0.02 * 3.0 * i)
                << i << " " << k;
        }
    }
}

TEST_F(AmplitudeTimeStepTest, ManualGainTakesEightPointsIntoTheHeaderAndAllIntoTheCurve)
{
    writeProfile({2, 120, 0.5f}, [](int, TraceHeader&, float* s) { std::fill_n(s + 1, 120, 1.0f); });
    // Ten (sample, dB) points: samples 10, 20, ..., 100 with 0, 2, ..., 18 dB.
    Ranges points;
    for (int i = 1; i <= 10; ++i) points.push_back({10 * i, 2 * (i - 1)});
    setEditList(points);
    ASSERT_FALSE(run("manual gain (y)", Params(1)).abort);
    EXPECT_EQ(GainValueCount, 8);
    for (std::size_t i = 1; i <= 8; ++i) {
        EXPECT_FLOAT_EQ(GainValues[i], (10.0f * static_cast<float>(i) - 1.0f) * 0.5f) << i;
        EXPECT_FLOAT_EQ(GainValues[i + 8], 2.0f * static_cast<float>(i - 1)) << i;
    }
    EXPECT_EQ(recordedP(0, 4), 0.0f);
    EXPECT_EQ(recordedP(0, 5), 18.0f);
    const std::vector<float> s = trace(2);
    EXPECT_FLOAT_EQ(s[4], 1.0f);       // sample 5: before the first point, 0 dB
    EXPECT_FLOAT_EQ(s[14], dB(1.0));   // sample 15: halfway from 0 to 2 dB
    EXPECT_FLOAT_EQ(s[94], dB(17.0));  // sample 95: between the ninth and tenth points
    EXPECT_FLOAT_EQ(s[109], dB(18.0)); // sample 110: the tenth point, past the header's eight
}

TEST_F(AmplitudeTimeStepTest, RemoveHeaderGainUndoesTheTableAndEmptiesIt)
{
    // Gain points (0 ns, 0 dB) and (100 ns, 20 dB) in the input header.
    GainValueCount = 2;
    GainValues[1] = 0.0f;
    GainValues[2] = 100.0f;
    GainValues[9] = 0.0f;
    GainValues[10] = 20.0f;
    writeProfile({2, 150, 1.0f}, [](int, TraceHeader&, float* s) { std::fill_n(s + 1, 150, 1.0f); });
    // Afterwards the input's header, gain table included, is current again.
    CurrentStepParameters = Params(0);
    ProcessingLabel = "remove header gain";
    pointStepAt(procFile("LINE.02T"));
    bool error = false, abort = false, handled = false;
    RunFileProcessingStep(error, abort, handled, false, true);
    ASSERT_FALSE(error || abort);
    EXPECT_EQ(GainValueCount, 2);
    EXPECT_EQ(GainValues[10], 20.0f);
    ASSERT_FALSE(run("remove header gain", Params(0)).abort);
    const std::vector<float> s = trace(1);
    EXPECT_FLOAT_EQ(s[100], 0.1f);     // the sample at 100 ns (sample 101)
    EXPECT_FLOAT_EQ(s[0], 1.0f);       // sample 1 lies at 0 ns, the first point: 0 dB
    EXPECT_FLOAT_EQ(s[50], dB(-10.0)); // sample 51 at 50 ns, halfway
    EXPECT_FLOAT_EQ(s[149], 0.1f);
    EXPECT_EQ(GainValueCount, 0);
    for (float v : GainValues) EXPECT_EQ(v, 0.0f);
}

TEST_F(AmplitudeTimeStepTest, RemoveHeaderGainAfterManualGain)
{
    // Manual gain puts point p at time (p - 1) dt; its removal reads the time back as sample
    // Round(t / dt) + 1 = p, so a flat list and a ramp are both undone exactly.
    const struct {
        const char* name;
        Ranges points;
        float below101, from101;
    } cases[] = {
        {"flat 6 dB", {{1, 6}, {50, 6}, {100, 6}}, 1.0f, 1.0f},
        {"ramp 0..20 dB", {{1, 0}, {101, 20}}, 1.0f, 1.0f},
    };
    const auto input = [](int i, int k) { return static_cast<float>(i) + 0.5f * static_cast<float>(std::sin(0.1 * k)); };
    for (const auto& c : cases) {
        writeProfile({3, 150, 1.0f}, [&](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 150; ++k) s[k] = input(i, k);
        });
        setEditList(c.points);
        ASSERT_FALSE(run("manual gain (y)", Params(1)).abort) << c.name;
        SlotFileName[1] = out();
        SecondParameterFilePath = DataFilePairRule(out());
        const std::string restored = procFile("LINE.02T");
        ASSERT_FALSE(run("remove header gain", Params(0), restored).abort) << c.name;
        EXPECT_EQ(GainValueCount, 0);
        for (int i = 1; i <= 3; ++i) {
            const std::vector<float> s = trace(i, restored);
            for (int k = 1; k <= 150; ++k) {
                const float factor = k < 101 ? c.below101 : c.from101;
                EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], input(i, k) * factor, 1e-5f * static_cast<float>(i + 1))
                    << c.name << " " << i << " " << k;
            }
        }
    }
}

TEST_F(AmplitudeTimeStepTest, NormalizeProfilesToALevelOrTheDisplayCurve)
{
    // Sine traces of amplitude 4: the mean envelope is 4 at every sample.
    const struct {
        const char* name;
        int type;
        float p7;
        float reference; // the display's second curve
        float factor;
    } cases[] = {
        {"level 0 keeps the traces", 0, 0.0f, 0.0f, 1.0f},
        {"level 2 halves amplitude 4", 0, 2.0f, 0.0f, 0.5f},
        {"no display curve keeps the traces", 1, 0.0f, 0.0f, 1.0f},
        {"display curve 8 doubles amplitude 4", 1, 0.0f, 8.0f, 2.0f},
    };
    for (const auto& c : cases) {
        writeProfile({3, 64, 1.0f}, [](int, TraceHeader&, float* s) {
            for (int k = 1; k <= 64; ++k) s[k] = sineSample(k, 64, 4.0f);
        });
        std::fill(EnergyDecayCurves[2].begin(), EnergyDecayCurves[2].end(), c.reference);
        ASSERT_FALSE(run("normalize profiles", Params(c.type, 0.0f, 10.0f, 50.0f, c.p7)).abort) << c.name;
        for (int i = 1; i <= 3; ++i) {
            const std::vector<float> s = trace(i);
            for (int k = 1; k <= 64; ++k) {
                const float expected = sineSample(k, 64, 4.0f) * c.factor;
                if (c.factor == 1.0f) EXPECT_EQ(s[static_cast<std::size_t>(k - 1)], expected) << c.name << " " << k;
                else EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], expected, 1e-4f) << c.name << " " << k;
            }
        }
    }
}

// One factor for the whole profile: sine traces of amplitudes 1, 2.2 and 2.8 have the mean
// envelope (1 + 2.2 + 2.8) / 3 = 2, so level 4 doubles every trace and their ratios stay.
TEST_F(AmplitudeTimeStepTest, NormalizeProfilesScalesTheWholeProfileByOneFactor)
{
    const float amplitudes[] = {1.0f, 2.2f, 2.8f};
    writeProfile({3, 64, 1.0f}, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 64; ++k) s[k] = sineSample(k, 64, amplitudes[i - 1]);
    });
    ASSERT_FALSE(run("normalize profiles", Params(0, 0.0f, 10.0f, 50.0f, 4.0f)).abort);
    for (int i = 1; i <= 3; ++i) {
        const std::vector<float> s = trace(i);
        for (int k = 1; k <= 64; ++k)
            EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], sineSample(k, 64, 2.0f * amplitudes[i - 1]), 1e-4f)
                << i << " " << k;
    }
}

TEST_F(AmplitudeTimeStepTest, Normalize3DMeasuresEachEnsembleOverItsOwnTraces)
{
    // Ensemble 1 (traces 1..4) of amplitude 2, ensemble 2 (traces 5..8) of amplitude 8: the
    // file's level over samples 1..64 is 5, and each ensemble is brought to it by its own level.
    const auto amplitude = [](int i) { return i <= 4 ? 2.0f : 8.0f; };
    writeProfile({8, 64, 1.0f}, [&](int i, TraceHeader& h, float* s) {
        h.EnsembleNo = i <= 4 ? 1 : 2;
        for (int k = 1; k <= 64; ++k) s[k] = sineSample(k, 64, amplitude(i));
    });
    ASSERT_FALSE(run("normalize 3D-file", Params(0, 0.0f, 0.0f, 63.0f)).abort);
    EXPECT_NEAR(recordedP(0, 7), 5.0f, 1e-4f);
    EXPECT_EQ(int(ProcessingHistory[0].IntParams[0]), 1);
    EXPECT_EQ(int(ProcessingHistory[0].IntParams[1]), 64);
    for (int i = 1; i <= 8; ++i) {
        const std::vector<float> s = trace(i);
        for (int k = 1; k <= 64; ++k)
            EXPECT_NEAR(s[static_cast<std::size_t>(k - 1)], sineSample(k, 64, 5.0f), 2e-4f) << i << " " << k;
    }
}

TEST_F(AmplitudeTimeStepTest, ScaledWindowGainByTheWindowMean)
{
    // Trace i holds the constant value v(i); the window mean of a trace is v(i) itself.
    const float values[] = {1.0f, 3.0f, 10.0f, 0.0f};
    const struct {
        const char* name;
        int type, x1;
        float p6;
        std::vector<float> expected;
    } cases[] = {
        // x1 = 1: no measurement, every trace to p6 (the zero trace stays zero).
        {"to p6", 0, 1, 3.0f, {3, 3, 3, 0}},
        // x1 = 0: p6 := the file's window mean (1 + 3 + 10 + 0) / 4 = 3.5.
        {"to the file mean", 0, 0, 0.0f, {3.5f, 3.5f, 3.5f, 0}},
        // Type 1: each trace to the mean of its ensemble: (1 + 3) / 2 and (10 + 0) / 2.
        {"to the ensemble mean", 1, 0, 0.0f, {2, 2, 5, 0}},
    };
    for (const auto& c : cases) {
        writeProfile({4, 30, 1.0f}, [&](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = i <= 2 ? 1 : 2;
            std::fill_n(s + 1, 30, values[i - 1]);
        });
        StepParameters p = Params(c.type, 5.0f, 15.0f, c.p6);
        p.x1 = c.x1;
        ASSERT_FALSE(run("scaled windowgain(x)", p).abort) << c.name;
        for (int i = 1; i <= 4; ++i)
            for (float v : trace(i)) EXPECT_FLOAT_EQ(v, c.expected[static_cast<std::size_t>(i - 1)]) << c.name << " " << i;
    }
}

TEST_F(AmplitudeTimeStepTest, DistanceDecayTakesOneFactorUpToP5)
{
    // Shot-receiver distances 2, 5, 10 and 20 (receiver at 12, 16); p4 0.5, p5 10.
    const double rx[] = {2, 5, 10, 12}, ry[] = {0, 0, 0, 16};
    writeProfile({4, 10, 1.0f}, [&](int i, TraceHeader& h, float* s) {
        h.ReceiverX = rx[i - 1];
        h.ReceiverY = ry[i - 1];
        std::fill_n(s + 1, 10, 1.0f);
    });
    ASSERT_FALSE(run("x-distance decay(db)", Params(0, 0.5f, 10.0f)).abort);
    const float expected[] = {5, 5, 5, 10};
    for (int i = 1; i <= 4; ++i)
        for (float v : trace(i)) EXPECT_FLOAT_EQ(v, expected[i - 1]) << i;
}

TEST_F(AmplitudeTimeStepTest, FactorsByHandOnConstantTraces)
{
    // Five traces of ten samples holding 1, two nanoseconds apart.
    StepParameters stripes = Params(1, 3.0f, 1.0f, 1.0f, -2.0f);
    stripes.p1 = 10;
    stripes.p2 = 1;
    stripes.p3 = 8;
    const struct {
        const char* label;
        StepParameters p;
        Ranges list;
        std::function<float(int i, int k)> expected;
    } cases[] = {
        // The edit value of trace i between (1: 2) and (5: 4).
        {"manual gain (x)", Params(0), {{1, 2}, {5, 4}}, [](int i, int) { return 2.0f + 0.5f * static_cast<float>(i - 1); }},
        // Across traces: numbers with remainder 2 or 3 by 4 take p4.
        {"compensate stripes", stripes, {}, [](int i, int) { return i % 4 == 2 || i % 4 == 3 ? 3.0f : 1.0f; }},
        // Type 0: sample k times k dt p4 = k 2 0.5.
        {"div. compensation", Params(0, 0.5f), {}, [](int, int k) { return static_cast<float>(k); }},
    };
    for (const auto& c : cases) {
        writeProfile({5, 10, 2.0f}, [](int, TraceHeader&, float* s) { std::fill_n(s + 1, 10, 1.0f); });
        setEditList(c.list);
        ASSERT_FALSE(run(c.label, c.p).abort) << c.label;
        for (int i = 1; i <= 5; ++i) {
            const std::vector<float> s = trace(i);
            for (int k = 1; k <= 10; ++k) EXPECT_FLOAT_EQ(s[static_cast<std::size_t>(k - 1)], c.expected(i, k)) << c.label << " " << i << " " << k;
        }
    }
}

TEST_F(AmplitudeTimeStepTest, RangeRulePassesTracesOutsideP2P3)
{
    writeProfile({5, 10, 1.0f}, [](int i, TraceHeader&, float* s) { std::fill_n(s + 1, 10, static_cast<float>(i)); });
    StepParameters p = Params(0, 0.5f, 1.0f);
    p.x4 = 1;
    p.p2 = 2;
    p.p3 = 4;
    ASSERT_FALSE(run("x-distance decay(db)", p).abort);
    // Distance 0 counts as p5 = 1: traces 2..4 are halved, 1 and 5 kept.
    const float expected[] = {1, 1, 1.5f, 2, 5};
    for (int i = 1; i <= 5; ++i) EXPECT_FLOAT_EQ(trace(i)[3], expected[i - 1]) << i;
}

TEST_F(AmplitudeTimeStepTest, RoutineStepsGiveTheSamplesOfTheTraceRoute)
{
    // The same wavelet at different amplitudes, so that the unit factors of "gain function"
    // measured on any trace are those of the first.
    const auto sample = [](int i, int k) {
        return static_cast<float>((1.0 + 0.5 * i) * std::sin(0.3 * k) * std::exp(-k / 100.0) + (k == 90 ? 3.0 * i : 0.0));
    };
    const struct {
        const char* label;
        StepParameters p;
    } cases[] = {
        {"AGC-Gain", Params(0, 2.0f, 1.0f, 100.0f, 0.0f)},
        {"gain function", Params(0, 5.0f, 0.5f, 10.0f, 1000.0f)},
        {"div. compensation", Params(1, 2.0f)},
        {"dynamic correction", Params(0, 10.0f, 0.1f)},
        {"time cut", Params(0, 80.0f, 1.0f)},
        {"time cut", Params(0, 30.0f, 0.0f)},
    };
    for (const auto& c : cases) {
        writeProfile({6, 300, 0.2f}, [&](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 300; ++k) s[k] = sample(i, k);
        });
        ASSERT_FALSE(run(c.label, c.p).abort) << c.label;
        const int samples = SamplesPerTrace, traces = NumberOfTraces;
        std::vector<std::vector<float>> fileRoute;
        for (int i = 1; i <= traces; ++i) fileRoute.push_back(trace(i));

        readHeader(header);
        SlotFileName[1] = data;
        CurrentStepParameters = c.p;
        ProcessingLabel = c.label;
        pointStepAt(procFile("LINE.02T"));
        bool error = false, abort = false, handled = false, nonAmplitude = false;
        RunTraceProcessingStep(error, abort, handled, nonAmplitude, false, true);
        ASSERT_TRUE(handled && !error && !abort) << c.label;
        readHeader(procFile("LINE.02R"));
        EXPECT_EQ(SamplesPerTrace, samples) << c.label;
        ASSERT_EQ(NumberOfTraces, traces) << c.label;
        for (int i = 1; i <= traces; ++i) EXPECT_EQ(trace(i, procFile("LINE.02T")), fileRoute[static_cast<std::size_t>(i - 1)]) << c.label << " " << i;
    }
}

TEST_F(AmplitudeTimeStepTest, TimeDependentDeconKeepsTheScaleOfTheFirstTrace)
{
    // Trace 3 is the sum of traces 1 and 2, of different shapes. The deconvolution is linear:
    // with the one scale set on the first trace, the third output is the sum of the first two
    // (a scale per trace would give each trace its own largest magnitude instead).
    const auto first = [](int k) {
        return static_cast<float>(std::sin(0.8 * k) * std::exp(-0.05 * k) + (k == 40 ? 1.0 : 0.0));
    };
    const auto second = [](int k) {
        return static_cast<float>(std::cos(0.3 * k) * std::exp(-0.02 * k) + (k == 80 ? 5.0 : 0.0));
    };
    writeProfile({3, 128, 0.1f}, [&](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 128; ++k) s[k] = i == 1 ? first(k) : i == 2 ? second(k) : first(k) + second(k);
    });
    StepParameters p = Params(100, 400.0f, 1.0f, 0.01f, 20.0f);
    p.p3 = 1;
    ASSERT_FALSE(run("timedependent decon.", p).abort);
    const std::vector<float> a = trace(1), b = trace(2), c = trace(3);
    // The first trace keeps its largest magnitude: that is the scale the step sets on it.
    std::vector<float> in(128);
    for (int k = 1; k <= 128; ++k) in[static_cast<std::size_t>(k - 1)] = first(k);
    ASSERT_GT(largestOf(a), 0.0f);
    EXPECT_NEAR(largestOf(a), largestOf(in), 1e-4f);
    for (std::size_t k = 0; k < 128; ++k) EXPECT_NEAR(c[k], a[k] + b[k], 1e-4f * largestOf(c)) << k;
}

TEST_F(AmplitudeTimeStepTest, TimeDependentDeconRefusedBeforeTheOutput)
{
    const struct {
        float p5, p7;
    } cases[] = {{0.0f, 20.0f}, {1.0f, -1.0f}};
    for (const auto& c : cases) {
        writeProfile({2, 64, 0.1f}, [](int, TraceHeader&, float* s) { s[10] = 1.0f; });
        const std::vector<unsigned char> earlier = {'o', 'l', 'd'};
        WriteFileBytes(out(), earlier);
        Dialogs().reset();
        const Result r = run("timedependent decon.", Params(100, 400.0f, c.p5, 0.01f, c.p7));
        EXPECT_TRUE(r.abort);
        ASSERT_EQ(Dialogs().texts().size(), 1u);
        const std::string text = Dialogs().texts()[0];
        EXPECT_EQ(text.rfind("timedependent decon.: p5 and p7 must be positive", 0), 0u) << text;
        EXPECT_TRUE(text.ends_with(" - processing step timedependent decon. not possible")) << text;
        EXPECT_EQ(FileBytes(out()), earlier);
        EXPECT_FALSE(std::filesystem::exists(procFile("LINE.01R")));
    }
}

TEST_F(AmplitudeTimeStepTest, CorrectMaxPhaseModes)
{
    // A spike of 10 at samples 10, 10, 30, 10, 10: phase times 9, 9, 29, 9, 9, mean 13.
    const int spikes[] = {10, 10, 30, 10, 10};
    const struct {
        const char* name;
        int p1, p2;
        float p6, p7;
        std::vector<int> peaks;
        double startTime;
    } cases[] = {
        // Each trace alone: every spike to time 13, sample 14.
        {"each trace", 0, 0, 0.0f, 0.0f, {14, 14, 14, 14, 14}, 0.0},
        // Round(1.5) = Round(2.5) = 2: a median over 3 traces; trace 3's median phase is 9, so it
        // moves by 4 samples like the others and its spike ends at 34.
        {"median of 1.5 traces", 0, 0, 0.0f, 1.5f, {14, 14, 34, 14, 14}, 0.0},
        {"median of 2.5 traces", 0, 0, 0.0f, 2.5f, {14, 14, 34, 14, 14}, 0.0},
        // p2 = 1 keeps the median off and does not shift: the start time moves by the mean.
        {"reference only", 1, 1, 0.0f, 2.0f, {10, 10, 30, 10, 10}, -13.0},
        {"reference and p6", 2, 1, 4.0f, 0.0f, {10, 10, 30, 10, 10}, -9.0},
    };
    for (const auto& c : cases) {
        writeProfile({5, 64, 1.0f}, [&](int i, TraceHeader&, float* s) { s[spikes[i - 1]] = 10.0f; });
        StepParameters p = Params(1, 0.0f, 63.0f, c.p6, c.p7);
        p.p1 = c.p1;
        p.p2 = c.p2;
        ASSERT_FALSE(run("correct max. phase", p).abort) << c.name;
        for (int i = 1; i <= 5; ++i) {
            const std::vector<float> s = trace(i);
            EXPECT_EQ(peakOf(s), c.peaks[static_cast<std::size_t>(i - 1)]) << c.name << " " << i;
            EXPECT_NEAR(largestOf(s), 10.0f, 1e-4f) << c.name << " " << i;
        }
        EXPECT_DOUBLE_EQ(StartTime, c.startTime) << c.name;
    }
}

TEST_F(AmplitudeTimeStepTest, CorrectMaxPhaseShiftsAnEnsembleByOneShift)
{
    // Ensemble 1: spikes at times 9 and 11 (mean 10); ensemble 2: 19 and 21 (mean 20); the file
    // mean is 15, a quarter of it (3.75) for the wrap variant. Each ensemble moves as a whole by
    // its mean minus that reference: -5 and +5 samples, or 6.25 and 16.25 (6 and 16) earlier.
    const int spikes[] = {10, 12, 20, 22};
    const struct {
        const char* label;
        std::vector<int> peaks;
    } cases[] = {
        {"correct max. phase", {15, 17, 15, 17}},
        {"corr.max.phase/wrap", {4, 6, 4, 6}},
    };
    for (const auto& c : cases) {
        writeProfile({4, 64, 1.0f}, [&](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = i <= 2 ? 1 : 2;
            s[spikes[i - 1]] = 10.0f;
        });
        StepParameters p = Params(1, 0.0f, 63.0f);
        p.p2 = 2;
        ASSERT_FALSE(run(c.label, p).abort) << c.label;
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(peakOf(trace(i)), c.peaks[static_cast<std::size_t>(i - 1)]) << c.label << " " << i;
    }
}

TEST_F(AmplitudeTimeStepTest, CorrectMaxPhaseWarnsOfChangingPolarity)
{
    // Type 0 takes the first sample of at least 5: its sign is the polarity of the trace.
    const struct {
        float second;
        bool warned;
    } cases[] = {{10.0f, false}, {-10.0f, true}};
    for (const auto& c : cases) {
        writeProfile({3, 64, 1.0f}, [&](int i, TraceHeader&, float* s) { s[20] = i == 2 ? c.second : 10.0f; });
        Dialogs().reset();
        ASSERT_FALSE(run("correct max. phase", Params(0, 5.0f, 0.0f)).abort);
        const std::vector<std::string> warning = {
            "the phase polarities for the automatically determined first onsets are different"};
        EXPECT_EQ(Dialogs().texts(), c.warned ? warning : std::vector<std::string>{}) << c.second;
        EXPECT_TRUE(std::filesystem::exists(procFile("LINE.01R")));
    }
}

TEST_F(AmplitudeTimeStepTest, WriteFailureKeepsTheEarlierOutput)
{
    // 80 traces of 4000 samples: more than one write-behind block, so the failure surfaces in
    // the trace loop, and one when the output is finished.
    const struct {
        const char* label;
        Ranges list;
        std::int64_t bytes;
    } cases[] = {
        {"energy decay", {}, 100000},
        {"gain function", {}, 100000},
        {"gain function", {}, 1100000},
        {"muting", {{1, 20}}, 100000},
        {"static correction", {{1, 4}}, 100000},
    };
    for (const auto& c : cases) {
        writeProfile({80, 4000, 1.0f}, [](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 4000; ++k) s[k] = static_cast<float>(i + k % 7);
        });
        const std::vector<unsigned char> earlier = {'o', 'l', 'd'};
        WriteFileBytes(out(), earlier);
        Dialogs().reset();
        setEditList(c.list);
        InjectedWriteFailures.BytesBeforeFailure = c.bytes;
        const Result r = run(c.label, Params(0, 2.0f, 1.0f, 1.0f, 100.0f));
        ResetWriteFailures();
        EXPECT_TRUE(r.abort || r.error) << c.label;
        EXPECT_FALSE(Dialogs().texts().empty()) << c.label;
        EXPECT_EQ(FileBytes(out()), earlier) << c.label;
        EXPECT_FALSE(std::filesystem::exists(procFile("LINE.01R"))) << c.label;
    }
}

TEST_F(AmplitudeTimeStepTest, TimeStepsRefuseAHeaderWithoutTimeIncrement)
{
    for (const char* label : {"normalize profiles", "correct max. phase", "static correction", "muting"}) {
        writeProfile({2, 10, 0.0f}, [](int, TraceHeader&, float* s) { s[1] = 1.0f; });
        Dialogs().reset();
        const Result r = run(label, Params(0));
        EXPECT_TRUE(r.abort) << label;
        EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"time increment of " + data +
                                                               " is not above 0 (0) - processing step " + label +
                                                               " not possible"}));
        EXPECT_FALSE(std::filesystem::exists(out())) << label;
    }
}
