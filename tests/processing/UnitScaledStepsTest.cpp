// The steps that turn a velocity, a distance or a time typed in the profile's units into samples,
// run as RunFlow runs them on profiles in ns, µs and ms, in metres and in feet. Each result is
// compared with what the step's rule gives when the times are worked out by hand from the
// physics: a path of L distance units at a velocity v typed in the profile's velocity unit (m/ns
// or ft/ns for ns data, m/s or ft/s for µs and ms data) takes L / v seconds of that unit, which
// the profile counts in its own time unit.

#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <tuple>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The units of a profile and the scale of a scene that suits them.
struct Units {
    const char* time;     // TimeDimension
    const char* distance; // DistanceDimension
    double timeSeconds;   // seconds of one time unit of the samples
    double rateSeconds;   // seconds of the time unit of the typed velocities
    // The scene: a time typed in the profile's unit is `timeScale` times the seismic shot's value
    // in µs, a distance `distanceScale` times its value in metres, a velocity `velocityScale`
    // times its value in m/s; the trace times in samples are then those of the seismic shot.
    double timeScale, distanceScale, velocityScale;
    // The time in the profile's time unit of a path of `length` distance units at `velocity`.
    double travelTime(double length, double velocity) const { return length / velocity * rateSeconds / timeSeconds; }
    std::string name() const { return std::string(time == std::string("\xB5s") ? "us" : time) + " " + distance; }
};

// Radar-like profiles in ns (distances a tenth, velocities m/ns, times a thousandth of the shot's)
// and seismic ones in µs and ms, each in metres and in feet.
const Units Profiles[] = {
    {"ns", "METER", 1e-9, 1e-9, 1e-3, 0.1, 1e-4},  {"ns", "FOOT", 1e-9, 1e-9, 1e-3, 0.1, 1e-4},
    {"\xB5s", "METER", 1e-6, 1.0, 1.0, 1.0, 1.0},  {"\xB5s", "FOOT", 1e-6, 1.0, 1.0, 1.0, 1.0},
    {"ms", "METER", 1e-3, 1.0, 1e-3, 1.0, 1.0},    {"ms", "FOOT", 1e-3, 1.0, 1e-3, 1.0, 1.0},
};

// cos^2(pi/2 e / n): the taper weight at e samples from the edge of a muted zone n samples long.
double taper(double e, double n) { return std::pow(std::cos(std::numbers::pi / 2.0 * e / n), 2.0); }

// Round to the nearest integer, halves to even.
long long roundEven(double v) { return static_cast<long long>(std::nearbyint(v)); }

// 1000 times a Ricker wavelet of `frequency` (cycles per time unit) at time t from its peak.
double ricker(double frequency, double t)
{
    const double a = std::pow(std::numbers::pi * frequency * t, 2.0);
    return 1000.0 * (1.0 - 2.0 * a) * std::exp(-a);
}

// The largest magnitude of a section, its trace and sample (from 1), and the largest magnitude of
// trace `beside`.
struct Focus {
    float peak = -1.0f, beside = 0.0f;
    int trace = 0, sample = 0;
};
Focus focusOf(const std::vector<std::vector<float>>& traces, int beside = 0)
{
    Focus f;
    for (std::size_t k = 0; k < traces.size(); ++k)
        for (std::size_t i = 0; i < traces[k].size(); ++i) {
            const float v = std::fabs(traces[k][i]);
            if (v > f.peak) f.peak = v, f.trace = static_cast<int>(k) + 1, f.sample = static_cast<int>(i) + 1;
            if (static_cast<int>(k) + 1 == beside) f.beside = std::max(f.beside, v);
        }
    return f;
}

class UnitScaledStepTest : public BaseStateTest {
public:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.file("ROHDATA"));
    }
    // Writes ROHDATA/LINE.DAT (or `name`) in the profile's units with `samples` samples `dt` apart
    // from time 0, its traces `spacing` apart from 0.
    void writeProfile(const Units& u, int traces, int samples, double dt, const TraceFiller& fill,
                      double spacing = 1.0, const std::string& name = "LINE.DAT")
    {
        ResetTraceHeader();
        TimeDimension = u.time;
        DistanceDimension = u.distance;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        XStart = 0.0;
        XEnd = (traces - 1) * spacing;
        TraceIncrement = static_cast<float>(spacing);
        TimeIncrement = static_cast<float>(dt);
        StartTime = 0.0;
        WriteTestDataFile(dir.file("ROHDATA/" + name), 3, traces, samples, fill);
    }
    // Runs the step line over LINE.DAT as RunFlow --step does; the traces of its output (the
    // header variables then describe the output); `stepFile` is the step's file.
    std::vector<std::vector<float>> run(const std::string& line, const std::string& what, const std::string& stepFile = {})
    {
        Dialogs().reset();
        std::string input = dir.file("ROHDATA/LINE.DAT"), failure;
        EXPECT_TRUE(OpenFlowInput(input, failure)) << failure;
        EXPECT_TRUE(ParseStepLine(line, CurrentStepParameters)) << line;
        const FlowRunOutcome r = RunStepOnInput(stepFile);
        EXPECT_TRUE(r.Done) << what << ": " << r.Failure;
        if (!r.Done) return {};
        return ReadTestTraces(r.DataFile);
    }
    // A file of the test's project.
    std::string file(const std::string& name) const { return dir.file(name); }
};

std::string number(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// "surgical muting" type 0 on the seismic shot of 24 receivers 0 - 92 m with the source at -20 m,
// lines of 1500 and 300 m/s, a taper of 5 ms and a zone of 50 ms, 125 µs a sample: between the
// time s2 of the fast line and the time of the slow line moved down by the zone (s1) every
// sample is muted, with a cos^2 taper of n samples inside each edge.
void surgicalMuting(UnitScaledStepTest& t, const Units& u)
{
    const int traces = 24, samples = 16000;
    const double dt = 125.0 * u.timeScale, taperLength = 5000.0 * u.timeScale, zone = 50000.0 * u.timeScale;
    const double fast = 1500.0 * u.velocityScale, slow = 300.0 * u.velocityScale;
    const double shot = -20.0 * u.distanceScale, spacing = 4.0 * u.distanceScale;
    t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
        h.ShotX = shot;
        h.ReceiverX = (i - 1) * spacing;
        h.Distance = h.ReceiverX;
        std::fill_n(s + 1, samples, 1.0f);
    });
    const std::string line = "surgical muting 10 0 0 0 0 " + number(taperLength) + " " + number(zone) + " " +
                             number(fast) + " " + number(slow);
    const auto out = t.run(line, u.name());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces)) << u.name();
    const long long n = roundEven(taperLength / dt), w = roundEven(zone / dt);
    for (int i = 1; i <= traces; ++i) {
        const double x = (i - 1) * spacing - shot;
        const long long s2 = roundEven(u.travelTime(x, fast) / dt);
        const long long s1 = std::max(roundEven(u.travelTime(x, slow) / dt) + w, s2);
        // The zones of the shot in µs, worked out apart: 107 - 933 at 20 m, 341 - 2107 at 64 m
        // and 597 - 3387 at 112 m from the source.
        for (const auto& [trace, from, to] : {std::tuple{1, 107, 933}, {12, 341, 2107}, {24, 597, 3387}}) {
            if (i == trace) {
                EXPECT_TRUE(s2 == from && s1 == to) << u.name() << " trace " << i;
            }
        }
        int wrong = 0;
        for (long long k = 1; k <= samples && wrong < 3; ++k) {
            double weight = 0.0;
            if (k >= s1 || k <= s2) weight = 1.0;
            else if (k >= s1 - n) weight = taper(static_cast<double>(s1 - k), static_cast<double>(n));
            else if (k <= s2 + n) weight = taper(static_cast<double>(k - s2), static_cast<double>(n));
            const float got = out[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)];
            if (std::fabs(got - weight) > 1e-5) {
                ++wrong;
                ADD_FAILURE() << u.name() << " trace " << i << " (" << x << " " << u.distance << " from the source)"
                              << " sample " << k << ": " << got << ", the zone " << s2 << " - " << s1
                              << " gives " << weight;
            }
        }
    }
}

// "dynamic correction" of an offset of 64 m at 1500 m/s: the sample at time t moves to
// sqrt(t^2 - (x / v)^2), so a spike at 60 ms lies at 42.18 ms after the correction (and each
// input sample fills the output samples after the previous one's up to its own).
void dynamicCorrection(UnitScaledStepTest& t, const Units& u)
{
    const int samples = 1000, spike = 481; // 60 ms at 125 µs a sample
    const double dt = 125.0 * u.timeScale;
    const double offset = 64.0 * u.distanceScale, velocity = 1500.0 * u.velocityScale;
    t.writeProfile(u, 2, samples, dt, [&](int, TraceHeader&, float* s) { s[spike] = 1.0f; });
    const auto out = t.run("dynamic correction 0 0 0 0 0 " + number(offset) + " " + number(velocity) + " 0 0", u.name());
    ASSERT_EQ(out.size(), 2u) << u.name();
    const double moveout = u.travelTime(offset, velocity);
    const auto outputSample = [&](int i) {
        const double t = (i - 1) * dt;
        return roundEven(std::sqrt(t * t - moveout * moveout) / dt) + 1;
    };
    const long long first = outputSample(spike - 1) + 1, last = outputSample(spike);
    ASSERT_GE(last, first) << u.name();
    for (int k = 1; k <= samples; ++k)
        EXPECT_EQ(out[1][static_cast<std::size_t>(k - 1)], k >= first && k <= last ? 1.0f : 0.0f)
            << u.name() << " sample " << k << " (the spike belongs at " << first << " - " << last << ")";
}

// "timedepth conversion" with the constant velocity p6 (p2 = 1): the whole record becomes depths
// from 0, a sample's depth half the path it travels in its two-way time at p6.
void timeDepthConversion(UnitScaledStepTest& t, const Units& u)
{
    const int samples = 200, spike = 81;
    const double dt = 125.0 * u.timeScale, velocity = 1500.0 * u.velocityScale;
    t.writeProfile(u, 2, samples, dt, [&](int, TraceHeader&, float* s) { s[spike] = 1.0f; });
    const auto out = t.run("timedepth conversion 0 0 0 1 0 0 0 " + number(velocity) + " 0", u.name());
    ASSERT_EQ(out.size(), 2u) << u.name();
    // Depth per sample: half of v times the sample interval, in the profile's distance unit.
    const double dz = 0.5 * velocity * dt * u.timeSeconds / u.rateSeconds;
    EXPECT_NEAR(TimeIncrement, dz, 1e-5 * dz) << u.name();
    EXPECT_EQ(TimeDimension, DistanceDimension) << u.name();
    EXPECT_EQ(out[1][spike - 1], 1.0f) << u.name();
}

// "diffraction stack" at 1500 m/s over 21 traces 4 m apart: the samples of a diffraction
// hyperbola of that velocity, T = 2 sqrt((t/2)^2 + (x/v)^2) from its apex at 50 ms (sample k at
// (k - 1) dt), are summed into the apex, whose output is then 2 x the sum / the count of the 21
// samples of value 1: 2.
void diffractionStack(UnitScaledStepTest& t, const Units& u)
{
    const int traces = 21, samples = 800, apexTrace = 11, apexSample = 401;
    const double dt = 125.0 * u.timeScale, spacing = 4.0 * u.distanceScale, velocity = 1500.0 * u.velocityScale;
    const double apexTime = (apexSample - 1) * dt;
    const auto hyperbolaSample = [&](int trace) {
        const double moveout = u.travelTime((trace - apexTrace) * spacing, velocity);
        return roundEven(2.0 * std::sqrt(apexTime * apexTime / 4.0 + moveout * moveout) / dt) + 1;
    };
    t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
        h.Distance = (i - 1) * spacing;
        s[hyperbolaSample(i)] = 1.0f;
    }, spacing);
    const auto out = t.run("diffraction stack 0 0 0 0 0 20 " + number(velocity) + " 0 " + number((samples - 1) * dt),
                           u.name());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces)) << u.name();
    EXPECT_NEAR(out[apexTrace - 1][apexSample - 1], 2.0f, 1e-5f)
        << u.name() << ": the hyperbola's first sample lies at " << hyperbolaSample(1);
}

// "correct 3Dtopography" with the shot and receiver elevations of the trace headers (p1 = 1) and
// 1500 m/s: every trace is delayed by E - s samples, E the time of the elevation range of the
// file and s that of the trace's elevation above the lowest, so that a spike at sample 101 of a
// trace whose receiver lies d above the lowest one moves to 101 + E - s.
void topographyCorrection(UnitScaledStepTest& t, const Units& u)
{
    const int traces = 24, samples = 600, spike = 101;
    const double dt = 125.0 * u.timeScale, velocity = 1500.0 * u.velocityScale;
    const double shotZ = 100.0 * u.distanceScale, rise = 2.0 * u.distanceScale;
    t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
        h.ShotZ = shotZ;
        h.ReceiverZ = shotZ + (i - 1) * rise;
        h.ReceiverX = h.Distance = (i - 1);
        s[spike] = 1.0f;
    });
    const auto out = t.run("correct 3Dtopography 10 1 1 0 0 0 0 0 " + number(velocity), u.name());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces)) << u.name();
    const double lowest = 2.0 * shotZ, highest = 2.0 * shotZ + (traces - 1) * rise;
    const long long E = roundEven((u.travelTime(highest, velocity) - u.travelTime(lowest, velocity)) / dt);
    for (int i = 1; i <= traces; ++i) {
        const double Z = 2.0 * shotZ + (i - 1) * rise;
        const long long s = roundEven((u.travelTime(Z, velocity) - u.travelTime(lowest, velocity)) / dt);
        const long long at = spike + E - s;
        ASSERT_EQ(out[static_cast<std::size_t>(i - 1)].size(), static_cast<std::size_t>(samples + E)) << u.name();
        EXPECT_EQ(out[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(at - 1)], 1.0f)
            << u.name() << " trace " << i << ": the spike belongs at " << at;
    }
}

// "semblance" reads its velocity in distance units per time unit of the samples (m/µs on µs
// data): along the hyperbola t = sqrt((2x / v)^2 + (i dt)^2) of 1500 m/s through 21 traces 4 m
// apart the samples of value 1 are fully coherent at its apex (1 after the scaling to 1), and
// nowhere else on the apex trace.
void semblance(UnitScaledStepTest& t, const Units& u)
{
    const int traces = 21, samples = 800, apexTrace = 11, apexSample = 400;
    const double dt = 125.0 * u.timeScale, spacing = 4.0 * u.distanceScale, velocity = 1500.0 * u.velocityScale;
    const auto hyperbolaSample = [&](int trace) {
        const double moveout = 2.0 * u.travelTime((trace - apexTrace) * spacing, velocity);
        return roundEven(std::sqrt(moveout * moveout + apexSample * dt * apexSample * dt) / dt);
    };
    t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
        h.Distance = (i - 1) * spacing;
        s[hyperbolaSample(i)] = 1.0f;
    }, spacing);
    // The velocity in distance units per time unit of the samples.
    const double typed = velocity * u.timeSeconds / u.rateSeconds;
    const auto out = t.run("semblance 0 0 0 0 1 " + number(typed) + " " + number(20.0 * spacing) + " 100 0", u.name());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces)) << u.name();
    const std::vector<float>& apex = out[apexTrace - 1];
    EXPECT_NEAR(apex[apexSample - 1], 1.0f, 1e-5f) << u.name();
    for (int k = 1; k <= samples; ++k)
        if (k != apexSample) {
            EXPECT_LT(apex[static_cast<std::size_t>(k - 1)], 0.9f) << u.name() << " sample " << k;
        }
}

// The zero-offset section of a point diffractor for the migrations: the hyperbola
// t = sqrt(t0^2 + (2x/v)^2) of a Ricker wavelet of 20 samples a period, its apex at 40 ms on
// trace 101 of 201 traces 0.5 m apart, 1024 samples of 100 µs.
struct Diffractor {
    static constexpr int Traces = 201, Samples = 1024, ApexTrace = 101, ApexSample = 401;
    double dt, spacing;
    explicit Diffractor(const Units& u) : dt(100.0 * u.timeScale), spacing(0.5 * u.distanceScale) {}
    // Writes the section of the diffractor in a medium of `velocity` as LINE.DAT.
    void write(UnitScaledStepTest& t, const Units& u, double velocity) const
    {
        const double apexTime = (ApexSample - 1) * dt;
        t.writeProfile(u, Traces, Samples, dt, [&](int i, TraceHeader& h, float* s) {
            h.Distance = (i - 1) * spacing;
            const double moveout = 2.0 * u.travelTime((i - ApexTrace) * spacing, velocity);
            const double arrival = std::sqrt(apexTime * apexTime + moveout * moveout);
            for (int k = 1; k <= Samples; ++k) s[k] = static_cast<float>(ricker(frequency(), (k - 1) * dt - arrival));
        }, spacing);
    }
    // Cycles per time unit of the wavelet.
    double frequency() const { return 0.05 / dt; }
};

// "fk migration (Stolt)" at 1500 m/s collapses the diffractor's hyperbola of that velocity into
// its apex: the largest output lies there and the trace 30 from the apex keeps less than a tenth
// of it.
void stoltMigration(UnitScaledStepTest& t, const Units& u)
{
    const double velocity = 1500.0 * u.velocityScale;
    Diffractor(u).write(t, u, velocity);
    const auto out = t.run("fk migration (Stolt) 0 0 0 0 0 1 " + number(velocity) + " 0 0", u.name());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(Diffractor::Traces)) << u.name();
    const Focus f = focusOf(out, Diffractor::ApexTrace - 30);
    EXPECT_NEAR(f.trace, Diffractor::ApexTrace, 1) << u.name();
    EXPECT_NEAR(f.sample, Diffractor::ApexSample, 2) << u.name();
    EXPECT_LT(10.0f * f.beside, f.peak) << u.name();
}

// "correct for 2 layers" with the edit time 20 ms on every trace, no reference time and layers of
// 1500 and 3000 m/s: each trace moves up by 20 ms x (1 - 1500 / 3000) = 10 ms, 80 samples of
// 125 µs, whatever the units (the two velocities only enter as their ratio).
void correctionForTwoLayers(UnitScaledStepTest& t, const Units& u)
{
    const int traces = 4, samples = 400;
    const double dt = 125.0 * u.timeScale, spacing = 4.0 * u.distanceScale, time = 20000.0 * u.timeScale;
    const double upper = 1500.0 * u.velocityScale, lower = 3000.0 * u.velocityScale;
    t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
        h.Distance = (i - 1) * spacing;
        for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(k);
    }, spacing);
    const std::string edits = t.file("edits.txt");
    std::ofstream(edits) << "0 " << number(time) << "\n" << number((traces - 1) * spacing) << " " << number(time) << "\n";
    const auto out = t.run("correct for 2 layers 10 0 0 0 0 0 " + number(upper) + " " + number(lower) + " 0", u.name(), edits);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces)) << u.name();
    const long long shift = roundEven(time * (1.0 - upper / lower) / dt);
    EXPECT_EQ(shift, 80) << u.name();
    for (int i = 1; i <= traces; ++i)
        for (int k = 1; k <= samples; ++k)
            EXPECT_EQ(out[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(k - 1)],
                      k + shift <= samples ? static_cast<float>(k + shift) : 0.0f)
                << u.name() << " trace " << i << " sample " << k;
}

// Both "dispersion curve" images of one plane wave of 1000 m/s (a Ricker wavelet of 150 Hz on
// 256 traces 0.5 m apart, 250 µs a sample): summed over 60 - 300 Hz, the image is largest at
// the wave's velocity, sample 10 of the velocities 500 - 1500 m/s by 50 (x1 = 0), and at its
// slowness on the slowness axis from 1 / 1500 to 1 / 500 s/m (x1 = 1).
void dispersionCurves(UnitScaledStepTest& t, const Units& u)
{
    for (const int slowness : {0, 1}) {
        const std::string what = u.name() + (slowness ? " slowness" : " velocity");
        const int traces = 256, samples = 1024;
        const double dt = 250.0 * u.timeScale, spacing = 0.5 * u.distanceScale, velocity = 1000.0 * u.velocityScale;
        const double frequency = 0.15e-3 / u.timeScale; // cycles per time unit
        const double start = 20000.0 * u.timeScale;
        t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
            h.Distance = (i - 1) * spacing;
            const double arrival = start + u.travelTime((i - 1) * spacing, velocity);
            for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(ricker(frequency, (k - 1) * dt - arrival));
        }, spacing);
        // The frequency unit of the image: MHz for ns data, kHz for µs, Hz for ms.
        const double highest = 400.0e-3 / u.timeScale;
        const auto out = t.run("dispersion curve 10 0 0 0 0 " + number(0.5 * velocity) + " " + number(1.5 * velocity) +
                                   " " + number(0.05 * velocity) + " " + number(highest) + " " +
                                   std::to_string(slowness) + " 0 0 0",
                               what);
        ASSERT_GE(out.size(), 77u) << what;
        // The image's traces are frequencies 1000 / (1024 x 250 µs) = 3.9 Hz apart: 60 - 300 Hz
        // are traces 16 - 77.
        std::vector<double> sum(out.front().size(), 0.0);
        for (std::size_t q = 16; q <= 77; ++q)
            for (std::size_t w = 0; w < sum.size(); ++w) sum[w] += out[q - 1][w];
        const auto peak = static_cast<double>(std::max_element(sum.begin(), sum.end()) - sum.begin());
        const double s0 = 1.0 / 1.5, ds = (1.0 / 0.5 - s0) / 20.0; // in 1 / the wave's velocity
        EXPECT_NEAR(peak, slowness ? (1.0 - s0) / ds : 10.0, 1.0) << what;
    }
}

// "fk-antenna char." shows its weights (p1 = 0, 1000 times the pattern) against frequency and
// wavenumber: where the apparent velocity f / k of an element lies below half the velocity
// p4 = 1000 m/s the wave is evanescent and the weight is the pattern's 0.01 at 90 degrees;
// where it lies beyond 50 times that half the angle is below 1.2 degrees and the weight is near
// the 0.471 at 0 degrees. 64 traces 0.5 m apart, 256 samples of 100 µs; the image's trace B
// > 33 holds the wavenumber (B - 33) / (64 x 0.5 m), its sample m the frequency (m - 1) / (256 x
// 100 µs).
void antennaCharacteristic(UnitScaledStepTest& t, const Units& u)
{
    const int traces = 64, samples = 256;
    const double dt = 100.0 * u.timeScale, spacing = 0.5 * u.distanceScale, velocity = 1000.0 * u.velocityScale;
    t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
        h.Distance = (i - 1) * spacing;
        s[1] = 1.0f;
    }, spacing);
    const auto out = t.run("fk-antenna char. 10 0 0 0 0 " + number(velocity) + " 0 0 0", u.name());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces)) << u.name();
    int evanescent = 0, steep = 0;
    for (int B = traces / 2 + 2; B <= traces; ++B)
        for (int m = 2; m <= samples / 2; ++m) {
            const int r = B - traces / 2 - 1;
            // The apparent velocity in the typed unit.
            const double q = (m - 1) * traces * spacing / (r * samples * dt) * u.rateSeconds / u.timeSeconds;
            const float got = out[static_cast<std::size_t>(B - 1)][static_cast<std::size_t>(m - 1)];
            if (q < 0.45 * velocity) {
                ++evanescent;
                EXPECT_NEAR(got, 10.0f, 1e-3f) << u.name() << " trace " << B << " sample " << m;
            } else if (q > 25.0 * velocity) {
                ++steep;
                EXPECT_TRUE(got >= 470.9f && got <= 475.0f) << u.name() << " trace " << B << " sample " << m << ": " << got;
            }
        }
    EXPECT_GT(evanescent, 100) << u.name();
    EXPECT_GT(steep, 50) << u.name();
}

// "gain function" with only its exponential gain p6, in dB per 10 time units on ns data and per
// time unit on µs and ms data: sample i of a trace of ones, tau = i dt after the start, is
// raised by p6 x tau / 10 (ns) or p6 x tau dB; p6 is chosen so that the last sample gains 6 dB.
void gainFunction(UnitScaledStepTest& t, const Units& u)
{
    const int samples = 200;
    const double dt = 125.0 * u.timeScale;
    const double per = std::string(u.time) == "ns" ? 10.0 : 1.0; // time units of the typed rate
    const double rate = 6.0 / (samples * dt / per);
    t.writeProfile(u, 2, samples, dt, [&](int, TraceHeader&, float* s) { std::fill_n(s + 1, samples, 1.0f); });
    const auto out = t.run("gain function 0 0 0 0 0 0 0 " + number(rate) + " 1000000", u.name());
    ASSERT_EQ(out.size(), 2u) << u.name();
    for (int i = 1; i <= samples; ++i) {
        const double dB = rate * i * dt / per;
        EXPECT_NEAR(out[1][static_cast<std::size_t>(i - 1)], std::pow(10.0, dB / 20.0), 2e-3)
            << u.name() << " sample " << i;
    }
}

// "Yo-Yo section" of shots 100 m from their receivers at 1000 m/s (p7): the offset time of
// 100 ms is o = 800 samples of 125 µs, the joined traces hold 2 S - o samples and start at
// 2 p4 / v - (2 S - o) dt / 2, p4 = 20 m the position picked.
void yoYoSection(UnitScaledStepTest& t, const Units& u)
{
    const int traces = 8, samples = 1000;
    const double dt = 125.0 * u.timeScale, velocity = 1000.0 * u.velocityScale;
    const double offset = 100.0 * u.distanceScale, position = 20.0 * u.distanceScale;
    t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
        h.ShotX = 0.0;
        h.ReceiverX = offset;
        h.ShotY = position + i * u.distanceScale;
        h.ReceiverY = position - i * u.distanceScale;
        h.Distance = i - 1;
        for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(std::sin(0.3 * k + i));
    });
    const auto out = t.run("Yo-Yo section 10 0 0 0 0 " + number(position) + " " + number(0.5 * u.distanceScale) +
                               " 4 " + number(velocity),
                           u.name());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces)) << u.name();
    const long long o = roundEven(u.travelTime(offset, velocity) / dt);
    EXPECT_EQ(o, 800) << u.name();
    EXPECT_EQ(SamplesPerTrace, 2 * samples - o) << u.name();
    const double start = 2.0 * u.travelTime(position, velocity) - (2 * samples - o) * 0.5 * dt;
    EXPECT_NEAR(StartTime, start, 1e-4 * std::fabs(start)) << u.name();
}

// "prestack migration" of five shot gathers of a point scatterer 20 m below x = 50 m (1000 m/s,
// 48 receivers 2 m apart from 2 m, shots at 10, 30, .. 90 m, Ricker wavelets of 500 Hz on
// (|s - P| + |P - r|) / v, 100 µs a sample), with the constant velocity (type 0) and on curved
// rays through a raster of that velocity (types 2 and 3): the section focuses at trace 25 (50 m),
// in depth (p2 = 0, to 40.92 m) at sample 501 (20 m), in time (p2 = 1, straight rays) at sample
// 401 (40 ms).
void prestackMigration(UnitScaledStepTest& t, const Units& u)
{
    for (const auto& [type, inTime] : {std::pair{0, 0}, {2, 0}, {3, 0}, {0, 1}}) {
        const std::string what = u.name() + " type " + std::to_string(type) + (inTime ? " in time" : " in depth");
        const int receivers = 48, samples = 1024;
        const double dt = 100.0 * u.timeScale, spacing = 2.0 * u.distanceScale;
        const double velocity = 1000.0 * u.velocityScale, frequency = 0.5e-3 / u.timeScale;
        const double px = 50.0 * u.distanceScale, pz = 20.0 * u.distanceScale;
        // The raster of the velocity, on the gathers' geometry.
        t.writeProfile(u, 60, samples, dt,
                       [&](int, TraceHeader&, float* s) { std::fill_n(s + 1, samples, static_cast<float>(velocity)); },
                       spacing, "VRASTER.DAT");
        DataType = 1;
        t.writeProfile(u, 5 * receivers, samples, dt, [&](int k, TraceHeader& h, float* s) {
            const int shot = (k - 1) / receivers, r = (k - 1) % receivers;
            h.ShotX = (10.0 + 20.0 * shot) * u.distanceScale;
            h.ReceiverX = (r + 1) * spacing;
            h.EnsembleNo = shot + 1;
            const double path = std::hypot(h.ShotX - px, pz) + std::hypot(h.ReceiverX - px, pz);
            const double arrival = u.travelTime(path, velocity);
            for (int i = 1; i <= samples; ++i) s[i] = static_cast<float>(ricker(frequency, (i - 1) * dt - arrival));
        }, spacing);
        const auto out = t.run("prestack migration 0 " + std::to_string(type) + " 2 " + std::to_string(inTime) + " 0 " +
                                   number((inTime ? 40.0 : 40.92) * u.distanceScale) +
                                   " " + number(velocity) + " 0 " + number(1000.0 * u.distanceScale),
                               what, type == 0 ? std::string() : t.file("ROHDATA/VRASTER.DAT"));
        ASSERT_EQ(out.size(), static_cast<std::size_t>(receivers)) << what;
        const Focus f = focusOf(out);
        EXPECT_NEAR(f.trace, 25, 1) << what;
        EXPECT_NEAR(f.sample, inTime ? 401 : 501, 4) << what;
    }
}

// "VSP corridor stack" of three receivers 100.3, 200.3 and 300.3 m down a borehole below the
// shot, its model (the step's file) 2000 m/s from 0 to 1000 m, 250 µs a sample: the first
// arrival is the first sample j whose time j dt reaches d / v, and with nothing muted (p1 = 1)
// and type 1 the aligned trace starts with input sample 1 right after it.
void vspCorridorStack(UnitScaledStepTest& t, const Units& u)
{
    const int traces = 3, samples = 800;
    const double dt = 250.0 * u.timeScale, velocity = 2000.0 * u.velocityScale;
    const auto depthOf = [&](int i) { return (100.0 * i + 0.3) * u.distanceScale; };
    t.writeProfile(u, traces, samples, dt, [&](int i, TraceHeader& h, float* s) {
        h.ShotZ = 0.0;
        h.ReceiverZ = depthOf(i);
        h.Distance = i - 1;
        for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(k);
    });
    const std::string model = t.file("VSP.vel");
    std::ofstream(model) << "model\n" << u.distance << "\n0 0\n0 " << number(velocity) << "\n"
                         << number(1000.0 * u.distanceScale) << " " << number(velocity) << "\n\n";
    const auto out = t.run("VSP corridor stack 10 1 1 0 0 " + number(1.0e6 * u.timeScale) + " 0 0 0", u.name(), model);
    ASSERT_EQ(out.size(), static_cast<std::size_t>(traces)) << u.name();
    for (int i = 1; i <= traces; ++i) {
        const auto arrival = static_cast<long long>(std::ceil(u.travelTime(depthOf(i), velocity) / dt));
        EXPECT_EQ(arrival, 200 * i + 1) << u.name();
        const std::vector<float>& trace = out[static_cast<std::size_t>(i - 1)];
        const auto first = std::find_if(trace.begin(), trace.end(), [](float v) { return v != 0.0f; }) - trace.begin();
        EXPECT_EQ(first, arrival) << u.name() << " trace " << i;
        EXPECT_EQ(trace[static_cast<std::size_t>(arrival)], 1.0f) << u.name() << " trace " << i;
    }
}

// "3D-diffraction stack" at 1500 m/s over 11 lines of 11 traces, traces and lines 4 m apart:
// the samples of the diffraction hyperboloid T = 2 sqrt((t/2)^2 + (x^2 + y^2) / v^2) from its
// apex at 50 ms in the middle are summed into the apex, whose output is then 2 x the sum / the
// count of the 121 samples of value 1: 2.
void diffractionStack3D(UnitScaledStepTest& t, const Units& u)
{
    const int side = 11, samples = 800, apex = 6, apexSample = 401;
    const double dt = 125.0 * u.timeScale, spacing = 4.0 * u.distanceScale, velocity = 1500.0 * u.velocityScale;
    const double apexTime = (apexSample - 1) * dt;
    LineIncrement = static_cast<float>(spacing);
    t.writeProfile(u, side * side, samples, dt, [&](int k, TraceHeader& h, float* s) {
        const int line = (k - 1) / side + 1, trace = (k - 1) % side + 1;
        h.EnsembleNo = line;
        h.Distance = (trace - 1) * spacing;
        const double moveout = u.travelTime(std::hypot(trace - apex, line - apex) * spacing, velocity);
        s[roundEven(2.0 * std::sqrt(apexTime * apexTime / 4.0 + moveout * moveout) / dt) + 1] = 1.0f;
    }, spacing);
    const auto out = t.run("3D-diffraction stack 0 0 0 0 0 " + number(10.0 * spacing) + " " + number(velocity) + " 0 " +
                               number((samples - 1) * dt),
                           u.name());
    ASSERT_EQ(out.size(), static_cast<std::size_t>(side * side)) << u.name();
    EXPECT_NEAR(out[static_cast<std::size_t>((apex - 1) * side + apex - 1)][apexSample - 1], 2.0f, 1e-5f) << u.name();
}

// "FD-migration" through a raster of 1000 m/s (the step's file) with the main frequency p4 of the
// data, 500 Hz in the frequency unit of the profile (the diffractor's wavelet): the diffractor's
// hyperbola of that velocity collapses to its apex, and the trace 15 m beside it keeps less than
// a fifth of it.
void finiteDifferenceMigration(UnitScaledStepTest& t, const Units& u)
{
    const double velocity = 1000.0 * u.velocityScale;
    const Diffractor scene(u);
    t.writeProfile(u, Diffractor::Traces, Diffractor::Samples, scene.dt,
                   [&](int, TraceHeader&, float* s) { std::fill_n(s + 1, Diffractor::Samples, static_cast<float>(velocity)); },
                   scene.spacing, "VRASTER.DAT");
    scene.write(t, u, velocity);
    // The frequency unit (MHz, kHz, Hz) is a thousandth of a cycle per time unit of the samples.
    const auto out = t.run("FD-migration 0 1 2 0 0 " + number(1000.0 * scene.frequency()) + " 0 0 0", u.name(),
                           t.file("ROHDATA/VRASTER.DAT"));
    ASSERT_EQ(out.size(), static_cast<std::size_t>(Diffractor::Traces)) << u.name();
    const Focus f = focusOf(out, Diffractor::ApexTrace + 30);
    EXPECT_NEAR(f.trace, Diffractor::ApexTrace, 2) << u.name();
    EXPECT_NEAR(f.sample, Diffractor::ApexSample, 3) << u.name();
    EXPECT_GE(f.peak, 5.0f * f.beside) << u.name();
}

// "timedependent decon." takes its highest frequency p4 in the frequency unit of the profile
// and its decay p6 per ns (ns data) or per second (µs and ms data): one scene (two wavelets in
// samples 100 µs apart, 800 Hz, a decay of 10 per second, Q 50) typed in the profile's units
// gives the samples of the scene on the ns profile in metres, whose numbers are the reference's.
void timeDependentDeconvolution(UnitScaledStepTest& t, const Units& u)
{
    const int samples = 512;
    const auto scene = [&](const Units& of) {
        const double dt = 100.0 * of.timeScale;
        t.writeProfile(of, 2, samples, dt, [&](int, TraceHeader&, float* s) {
            for (int k = 1; k <= samples; ++k)
                s[k] = static_cast<float>(ricker(0.06 / dt, (k - 1) * dt - 40.0 * dt) +
                                          0.5 * ricker(0.06 / dt, (k - 1) * dt - 200.0 * dt));
        });
        // 0.08 cycles a sample in the frequency unit, a thousandth of a cycle per time unit; the
        // decay per ns on ns data, per second else (the scene's 0.01 per ns is 10 per second).
        const double highest = 1000.0 * 0.08 / dt;
        const double decay = std::string(of.time) == "ns" ? 0.01 : 10.0;
        return t.run("timedependent decon. 0 1 0 0 1 " + number(highest) + " 1 " + number(decay) + " 50", of.name());
    };
    const auto reference = scene(Profiles[0]);
    const auto out = scene(u);
    ASSERT_EQ(reference.size(), 2u);
    ASSERT_EQ(out.size(), 2u) << u.name();
    float largest = 0.0f;
    for (float v : reference[1]) largest = std::max(largest, std::fabs(v));
    ASSERT_GT(largest, 0.0f);
    for (int k = 1; k <= samples; ++k)
        EXPECT_NEAR(out[1][static_cast<std::size_t>(k - 1)], reference[1][static_cast<std::size_t>(k - 1)], 1e-4f * largest)
            << u.name() << " sample " << k;
}

// Every step that turns a velocity, distance or time typed in the profile's units into samples,
// in the order of the checks above.
const struct {
    const char* step;
    void (*check)(UnitScaledStepTest&, const Units&);
} UnitScaledSteps[] = {
    {"surgical muting", surgicalMuting},
    {"dynamic correction", dynamicCorrection},
    {"timedepth conversion", timeDepthConversion},
    {"diffraction stack", diffractionStack},
    {"correct 3Dtopography", topographyCorrection},
    {"semblance", semblance},
    {"fk migration (Stolt)", stoltMigration},
    {"correct for 2 layers", correctionForTwoLayers},
    {"dispersion curve", dispersionCurves},
    {"fk-antenna char.", antennaCharacteristic},
    {"gain function", gainFunction},
    {"Yo-Yo section", yoYoSection},
    {"prestack migration", prestackMigration},
    {"VSP corridor stack", vspCorridorStack},
    {"3D-diffraction stack", diffractionStack3D},
    {"FD-migration", finiteDifferenceMigration},
    {"timedependent decon.", timeDependentDeconvolution},
};

} // namespace

// Each step of the table on each profile of the table, its result against the computation of
// its rule from the physics of the scene.
TEST_F(UnitScaledStepTest, EachStepGivesItsResultOnNsUsAndMsProfilesInMetresAndFeet)
{
    for (const auto& member : UnitScaledSteps)
        for (const Units& u : Profiles) {
            SCOPED_TRACE(std::string(member.step) + " on " + u.name());
            member.check(*this, u);
        }
}
