// Semblance analysis: the hyperbola times against hand calculations, the coherence of a
// diffraction hyperbola at its apex (2D and 3D), the one-trace aperture, flat lines, the sign
// of the input, the rescaling, the envelope option's band-pass and envelope, and the files the
// step leaves: the rescaling modes' results held in memory give the bytes of the work file
// they go through when that memory cannot be had, and every output trace keeps its input
// trace's header.

#include "filters2d/SemblanceAnalysis.h"

#include "FkStepTestSupport.h"
#include "base/BaseTestSupport.h"
#include "base/WorkerThreads.h"
#include "platform/AtomicFile.h"
#include "processing/ClippedSamples.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

namespace fs = std::filesystem;

namespace {

using enum StepRunnerKind;

class SemblanceTest : public FkStepTest {
protected:
    void TearDown() override
    {
        SemblanceResultMemoryLimit = 0;
        FkStepTest::TearDown();
    }
    std::string out() const { return procFile("SEMB.DAT"); }
    bool semblance(StepParameterCells cells, const std::string& label = "semblance")
    {
        return run(TraceStep, label, cells, out());
    }
};

// A 2D volume of a diffraction hyperbola of velocity v (m/ns) with its apex at trace `apex`,
// time t0 (ns): a 500 MHz Ricker wavelet on t = sqrt(t0^2 + (2x/v)^2), traces dx apart,
// samples dt apart from 0.
SemblanceVolume hyperbolaVolume(int traces, int samples, int apex, double t0, double v, double dx, double dt)
{
    SemblanceVolume volume;
    EXPECT_TRUE(volume.create(samples, traces, 1));
    for (int b = 1; b <= traces; ++b) {
        const double x = (b - apex) * dx;
        const double t = std::sqrt(t0 * t0 + (2.0 * x / v) * (2.0 * x / v));
        for (int s = 1; s <= samples; ++s)
            volume.trace(b, 1)[s] = static_cast<float>(1000.0 * Ricker((s - 1) * dt - t, 0.5));
    }
    return volume;
}

} // namespace

TEST(SemblanceHyperbolas, TimesFollowTheHyperbolaOfTheVelocity)
{
    // dx = 0.05 m, 3 traces: d = 0.15 m, 2d/v = 3 ns at v = 0.1 m/ns; apex sample 40 at
    // dt = 0.1 ns is 4 ns: t = sqrt(9 + 16) = 5 ns, sample 50.
    SemblanceHyperbolas h;
    ASSERT_TRUE(h.build(5, 5, 100, 0.1, 0.05, 0.05, 1.0, 0.1));
    EXPECT_TRUE(h.tabled());
    std::vector<std::uint16_t> scratch;
    EXPECT_EQ(h.indices(3, 0, scratch)[40], 50);
    EXPECT_EQ(h.indices(-3, 0, scratch)[40], 50);
    // Across lines: 3 traces and 4 lines, d = 0.25 m, 2d/v = 5 ns; apex 12 ns (sample 120 of
    // 200): t = 13 ns, sample 130.
    SemblanceHyperbolas h3;
    ASSERT_TRUE(h3.build(5, 5, 200, 0.1, 0.05, 0.05, 1.0, 0.1));
    EXPECT_EQ(h3.indices(3, 4, scratch)[120], 130);
    // Times beyond the trace point past it; the apex offset is the sample itself.
    EXPECT_EQ(h.indices(5, 5, scratch)[100], 101);
    for (int i = 1; i <= 100; ++i) EXPECT_EQ(h.indices(0, 0, scratch)[i], i);
    // Centimetres: 15 cm are 0.15 m.
    SemblanceHyperbolas cm;
    ASSERT_TRUE(cm.build(5, 0, 100, 0.1, 5.0, 0.0, 100.0, 0.1));
    EXPECT_EQ(cm.indices(3, 0, scratch)[40], 50);
}

TEST(SemblanceHyperbolas, WideAperturesComputeTheSameTimes)
{
    SemblanceHyperbolas tabled, wide;
    ASSERT_TRUE(tabled.build(128, 2, 300, 0.1, 0.05, 0.1, 1.0, 0.12));
    ASSERT_TRUE(wide.build(129, 2, 300, 0.1, 0.05, 0.1, 1.0, 0.12));
    EXPECT_TRUE(tabled.tabled());
    EXPECT_FALSE(wide.tabled());
    std::vector<std::uint16_t> a, b;
    for (int dx : {0, 1, 7, 128})
        for (int dy : {0, 2}) {
            const std::uint16_t* x = tabled.indices(dx, dy, a);
            const std::vector<std::uint16_t> kept(x, x + 301);
            const std::uint16_t* y = wide.indices(dx, dy, b);
            for (int i = 1; i <= 300; ++i) ASSERT_EQ(kept[static_cast<std::size_t>(i)], y[i]) << dx << " " << dy;
        }
}

TEST(SemblanceHyperbolas, NoVelocityGivesFlatLines)
{
    for (float v : {0.0f, -0.1f}) {
        SemblanceHyperbolas h;
        ASSERT_TRUE(h.build(3, 0, 50, 0.1, 0.05, 0.0, 1.0, v));
        std::vector<std::uint16_t> scratch;
        for (int i = 1; i <= 50; ++i) ASSERT_EQ(h.indices(3, 0, scratch)[i], i);
    }
}

TEST(SemblanceKernel, HyperbolaOfTheVelocityIsCoherentAtItsApex)
{
    // Apex at trace 51, 20 ns (sample 201); aperture 10 traces either side.
    const SemblanceVolume volume = hyperbolaVolume(101, 512, 51, 20.0, 0.1, 0.05, 0.1);
    SemblanceHyperbolas h;
    ASSERT_TRUE(h.build(10, 0, 512, 0.1, 0.05, 0.0, 1.0, 0.1));
    std::vector<float> out(513, 0.0f);
    std::vector<double> num(513, 0.0), den(513, 0.0);
    SemblanceTrace(volume, h, 51, 1, 10, 0, 0, volume.trace(51, 1), out.data(), num, den);
    EXPECT_GE(out[201], 0.95f);
    // A wrong velocity is far less coherent there.
    SemblanceHyperbolas slow;
    ASSERT_TRUE(slow.build(10, 0, 512, 0.1, 0.05, 0.0, 1.0, 0.05));
    std::vector<float> other(513, 0.0f);
    SemblanceTrace(volume, slow, 51, 1, 10, 0, 0, volume.trace(51, 1), other.data(), num, den);
    EXPECT_LT(other[201], 0.5f);
}

TEST(SemblanceKernel, AFlatEventIsFullyCoherentWithoutVelocity)
{
    // Equal values along sample 30 of 9 traces: S1^2 / S2 / N = (9a)^2 / (9a^2) / 9 = 1; mode 1
    // gives (S1^2 - S2) / N = (81 - 9) a^2 / 9 = 8 a^2.
    SemblanceVolume volume;
    ASSERT_TRUE(volume.create(60, 9, 1));
    for (int b = 1; b <= 9; ++b) volume.trace(b, 1)[30] = 2.0f;
    SemblanceHyperbolas h;
    ASSERT_TRUE(h.build(4, 0, 60, 0.1, 0.05, 0.0, 1.0, 0.0));
    std::vector<float> out(61, 0.0f);
    std::vector<double> num(61, 0.0), den(61, 0.0);
    SemblanceTrace(volume, h, 5, 1, 4, 0, 0, volume.trace(5, 1), out.data(), num, den);
    EXPECT_FLOAT_EQ(out[30], 1.0f);
    EXPECT_EQ(out[29], 0.0f);
    SemblanceTrace(volume, h, 5, 1, 4, 0, 1, volume.trace(5, 1), out.data(), num, den);
    EXPECT_FLOAT_EQ(out[30], 32.0f);
}

TEST(SemblanceKernel, SummingModeKeepsItsAccumulatorsOverTraces)
{
    // Two traces, aperture 0. Trace 1 sample 1: a = 1; trace 2 sample 1: a = 3. Mode 2 on
    // trace 2 after trace 1: (1 + 9) / (1 + 9) / 1 = 1; sample 2 only in trace 2: 9 / 9 = 1;
    // sample 3 nowhere: 0.
    SemblanceVolume volume;
    ASSERT_TRUE(volume.create(3, 2, 1));
    volume.trace(1, 1)[1] = 1.0f;
    volume.trace(2, 1)[1] = -3.0f;
    volume.trace(2, 1)[2] = 3.0f;
    SemblanceHyperbolas h;
    ASSERT_TRUE(h.build(0, 0, 3, 0.1, 0.05, 0.0, 1.0, 0.1));
    std::vector<float> out(4, 0.0f);
    std::vector<double> num(4, 0.0), den(4, 0.0);
    SemblanceTrace(volume, h, 1, 1, 0, 0, 2, volume.trace(1, 1), out.data(), num, den);
    SemblanceTrace(volume, h, 2, 1, 0, 0, 2, volume.trace(2, 1), out.data(), num, den);
    EXPECT_DOUBLE_EQ(num[1], 1.0 + 9.0);
    EXPECT_DOUBLE_EQ(den[1], 1.0 + 9.0);
    EXPECT_FLOAT_EQ(out[1], -1.0f); // the sign of the input sample
    EXPECT_FLOAT_EQ(out[2], 1.0f);
    EXPECT_EQ(out[3], 0.0f);
}

TEST(SemblanceKernel, EnvelopeOptionPassesBelowTwiceAndRemovesAboveThreeTimesTheFrequency)
{
    // 1024 samples of 0.1 ns (102.4 ns): 10 cycles are 97.66 MHz, 50 cycles 488.3 MHz. With
    // 100 MHz the pass band ends at 200 MHz and the flank at 300 MHz: the low cosine stays, the
    // high one goes, and the envelope of the low one is its amplitude.
    std::vector<float> trace(1025, 0.0f);
    for (int s = 1; s <= 1024; ++s) {
        const double t = (s - 1) / 1024.0;
        trace[static_cast<std::size_t>(s)] = static_cast<float>(
            200.0 * std::cos(2.0 * std::numbers::pi * 10.0 * t) + 200.0 * std::cos(2.0 * std::numbers::pi * 50.0 * t));
    }
    SemblanceEnvelope(trace.data(), 1024, 0.1f, 100.0f);
    for (int s = 100; s <= 924; ++s) ASSERT_NEAR(trace[static_cast<std::size_t>(s)], 200.0f, 2.0f) << s;
}

TEST_F(SemblanceTest, StepFindsTheApexAndNormsToOne)
{
    writeProfile(101, 512, [](int t, int s) {
        const double x = (t - 51) * 0.05;
        return 1000.0 * Ricker((s - 1) * 0.1 - std::sqrt(20.0 * 20.0 + (2.0 * x / 0.1) * (2.0 * x / 0.1)), 0.5);
    });
    ASSERT_TRUE(semblance({0, 0, 0, 1, 0.1f, 1.0f, 0.0f, 0.0f}));
    const auto image = readAll(out());
    EXPECT_EQ(SampleFormat, 1);
    EXPECT_EQ(NumberOfTraces, 101);
    const ImagePeak p = LargestOf(image);
    EXPECT_NEAR(p.trace, 51, 1);
    EXPECT_NEAR(p.sample, 201, 2);
    EXPECT_NEAR(p.value, 1.0, 1e-6);
    EXPECT_EQ(StepLabel(lastHistoryEntry()), "semblance");
    EXPECT_FALSE(fs::exists(dir.file("DUMMYDA1.DAT")));
    EXPECT_FALSE(fs::exists(dir.file("DUMMYDA1.PAR")));
}

TEST_F(SemblanceTest, OneTraceApertureGivesOneWhereverTheInputIsNotZero)
{
    std::mt19937 random(7);
    std::uniform_int_distribution<int> u(-3, 3);
    std::vector<int> values(20 * 40);
    for (int& v : values) v = u(random);
    writeProfile(20, 40, [&](int t, int s) { return 10.0 * values[static_cast<std::size_t>((t - 1) * 40 + s - 1)]; });
    // Aperture 0.04 m below the trace increment 0.05 m: R = 0.
    ASSERT_TRUE(semblance({0, 0, 0, 1, 0.1f, 0.04f, 0.0f, 0.0f}));
    const auto image = readAll(out());
    for (int t = 1; t <= 20; ++t)
        for (int s = 1; s <= 40; ++s) {
            const int v = values[static_cast<std::size_t>((t - 1) * 40 + s - 1)];
            ASSERT_EQ(image[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(s - 1)],
                      v == 0 ? 0.0f : (v < 0 ? -1.0f : 1.0f))
                << t << " " << s;
        }
}

TEST_F(SemblanceTest, AllNegativeTraceGivesNoPositiveCoherence)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    writeProfile(15, 64, [&](int t, int) { return t == 8 ? -1.0f - std::fabs(u(random)) : u(random); });
    ASSERT_TRUE(semblance({0, 0, 0, 0, 0.1f, 0.3f, 0.0f, 0.0f}));
    const auto image = readAll(out());
    for (float v : image[7]) EXPECT_LE(v, 0.0f);
    // The input's largest |sample| is the output's (p3 = 0).
    double inputMax = 0.0;
    for (const auto& t : readAll(data))
        for (float v : t) inputMax = std::max(inputMax, std::fabs(static_cast<double>(v)));
    EXPECT_NEAR(LargestOf(readAll(out())).value, inputMax, 1e-3 * inputMax);
}

TEST_F(SemblanceTest, ThreeDimensionalApertureFindsThePointDiffractor)
{
    // 9 lines of 21 traces, 0.05 m apart both ways; apex at trace 11 of line 5, 10 ns.
    writeLines(std::vector<int>(9, 21), 256, [](int l, int p, int s) {
        const double r2 = ((p - 11) * 0.05) * ((p - 11) * 0.05) + ((l - 5) * 0.05) * ((l - 5) * 0.05);
        return 1000.0 * Ricker((s - 1) * 0.1 - std::sqrt(100.0 + 4.0 * r2 / 0.01), 0.5);
    });
    ASSERT_TRUE(semblance({0, 0, 1, 1, 0.1f, 0.4f, 0.0f, 0.0f}, "3D-semblance"));
    const auto image = readAll(out());
    const ImagePeak p = LargestOf(image);
    EXPECT_EQ(p.trace, 4 * 21 + 11);
    EXPECT_NEAR(p.sample, 101, 2);
    EXPECT_EQ(StepLabel(lastHistoryEntry()), "3D-semblance");
}

TEST_F(SemblanceTest, SummingModeWritesDirectlyWithoutRescaling)
{
    // Aperture 0, sample t of trace t is 5: sample s of trace t sums the numerators and
    // denominators of traces 1..t, so it is 25 / 25 = 1 for s <= t and 0 after; written as
    // it is.
    writeProfile(3, 8, [](int t, int s) { return s == t ? 5.0 : 0.0; });
    ASSERT_TRUE(semblance({2, 0, 0, 0, 0.1f, 0.0f, 0.0f, 0.0f}));
    const auto image = readAll(out());
    for (int t = 1; t <= 3; ++t)
        for (int s = 1; s <= 8; ++s)
            EXPECT_EQ(image[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(s - 1)], s <= t ? 1.0f : 0.0f);
}

TEST_F(SemblanceTest, RefusesToWriteOverItsInput)
{
    writeProfile(3, 8, [](int, int) { return 1.0; });
    pointStepAt(data);
    bool error = false;
    StepParameterCells cells{0, 0, 0, 1, 0.1f, 0.1f, 0.0f, 0.0f};
    SemblanceAnalysis(error, "semblance", cells);
    EXPECT_TRUE(error);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"inputfile name = output file name - please change processing label"});
}

// Traces are computed on several threads in batches (the summing mode, which carries its sums
// from trace to trace, in order), each batch written and the input the next one reaches read
// while it is computed: every mode, 2D and 3D and the envelope, gives the image of one thread
// to the last bit.
TEST_F(SemblanceTest, ThreadsGiveTheImageOfOneThread)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    std::vector<float> values(9 * 70 * 64);
    for (float& v : values) v = u(random);
    struct Case {
        const char* label;
        int mode, threeD, envelope;
        int lines = 7, perLine = 9;
    } cases[] = {{"semblance", 0, 0, 0}, {"semblance", 1, 0, 0}, {"semblance", 2, 0, 0},
                 {"semblance", 0, 0, 1}, {"3D-semblance", 0, 1, 0}, {"3D-semblance", 2, 1, 0},
                 {"semblance", 0, 0, 0, 70}, {"3D-semblance", 0, 1, 0, 70}, {"3D-semblance", 2, 1, 0, 70},
                 {"3D-semblance", 0, 1, 0, 2, 315}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 100 + c.threeD * 10 + c.envelope);
        SCOPED_TRACE(c.lines);
        // 7 lines of 9 traces: 63 traces leave a short last batch with 3 threads; 70 lines:
        // 630 traces in batches of 256, the last short; 2 lines of 315: the first batch reaches
        // into the second line from its first trace on.
        writeLines(std::vector<int>(static_cast<std::size_t>(c.lines), c.perLine), 64, [&](int l, int p, int s) {
            return values[static_cast<std::size_t>(((l - 1) * c.perLine + p - 1) * 64 + s - 1)];
        });
        std::vector<std::vector<std::vector<float>>> images;
        for (int threads : {1, 3, 0}) {
            MaxWorkerThreads = threads;
            readHeader(header); // the input's header variables, not the last output's
            ASSERT_TRUE(semblance({c.mode, c.envelope, c.threeD, 1, 0.1f, 0.2f, 100.0f, 0.0f}, c.label)) << threads;
            images.push_back(readAll(out()));
        }
        EXPECT_EQ(images[1], images[0]);
        EXPECT_EQ(images[2], images[0]);
    }
}

// A Cancel while the traces are computed stops the step within the batch, on one thread and on
// several: the step fails, the count shown stays below the profile's traces, and the earlier
// output is left byte for byte as it was. The profile is one batch, so that only a Cancel taken
// while it is computed (not one seen when its traces are written) can stop the step.
TEST_F(SemblanceTest, CancelStopsTheStepWithinABatchAndKeepsTheEarlierOutput)
{
    // 20 lines of 9 traces: 180 traces, one batch.
    writeLines(std::vector<int>(20, 9), 64, [](int l, int p, int s) { return 100.0 * std::sin(0.3 * l + 0.7 * p + 0.11 * s); });
    ASSERT_TRUE(semblance({0, 0, 0, 1, 0.1f, 0.2f, 100.0f, 0.0f}));
    const auto earlierData = FileBytes(out()), earlierHeader = FileBytes(DataFilePairRule(out()));
    struct LastCount : CancellingProgress {
        void replaceLine(int, const std::string& text) override
        {
            int k = 0, n = 0;
            if (std::sscanf(text.c_str(), "processing trace no: %d of %d", &k, &n) == 2) shown = k;
        }
        int shown = -1;
    };
    WorkerPumpInterval = 0; // the first chance to pump takes the Cancel, whatever the speed
    for (int threads : {1, 3, 0}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        readHeader(header);
        LastCount stop;
        SetProgressReporter(&stop);
        EXPECT_FALSE(semblance({0, 0, 0, 1, 0.1f, 0.4f, 100.0f, 0.0f}));
        SetProgressReporter(nullptr);
        EXPECT_GE(stop.shown, 0) << "the traces done are shown while the batch runs";
        EXPECT_LT(stop.shown, 180);
        EXPECT_EQ(FileBytes(out()), earlierData);
        EXPECT_EQ(FileBytes(DataFilePairRule(out())), earlierHeader);
    }
    MaxWorkerThreads = 0;
    WorkerPumpInterval = 50;
}

// The rescaling modes keep their results in memory and write the output once, when all are
// done; when that memory cannot be had they go through the work file and read it back with the
// factor. Both give the same bytes, data and header, on one thread and on several, also for
// results that a float record gives back as 0: -0 (mode 1 on a one-trace aperture at negative
// samples of line 3) and magnitudes below 1e-30 (the cross products of the tiny line 2).
TEST_F(SemblanceTest, ResultsHeldInMemoryGiveTheBytesOfTheWorkFile)
{
    std::mt19937 random(13);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    std::vector<float> values(6 * 9 * 64);
    for (float& v : values) v = u(random);
    writeLines(std::vector<int>(6, 9), 64, [&](int l, int p, int s) {
        const double v = values[static_cast<std::size_t>(((l - 1) * 9 + p - 1) * 64 + s - 1)];
        if (l == 2) return 1e-14 * v;   // cross products below 1e-30
        if (l == 3) return std::round(0.5 * v); // squares exact in float: mode 1 gives 0 on one trace
        return s % 7 == 0 ? 0.0 : v;
    });
    struct Case {
        int mode, envelope, threeD, normToOne;
        float aperture; // 0.04 m: the trace alone
    } cases[] = {{0, 0, 0, 1, 0.2f}, {1, 0, 0, 0, 0.2f}, {1, 0, 0, 1, 0.04f}, {0, 1, 0, 1, 0.2f},
                 {0, 0, 1, 0, 0.2f}, {1, 0, 1, 1, 0.2f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode * 1000 + c.envelope * 100 + c.threeD * 10 + c.normToOne);
        SCOPED_TRACE(c.aperture);
        std::vector<std::vector<unsigned char>> data, headers;
        for (int threads : {1, 0})
            for (std::uint64_t limit : {std::uint64_t{1}, std::uint64_t{0}}) {
                MaxWorkerThreads = threads;
                SemblanceResultMemoryLimit = limit;
                readHeader(header);
                ASSERT_TRUE(semblance({c.mode, c.envelope, c.threeD, c.normToOne, 0.1f, c.aperture, 100.0f, 0.0f},
                                      c.threeD ? "3D-semblance" : "semblance"))
                    << threads << " " << limit;
                data.push_back(FileBytes(out()));
                headers.push_back(FileBytes(DataFilePairRule(out())));
                EXPECT_FALSE(fs::exists(dir.file("DUMMYDA1.DAT")));
                EXPECT_FALSE(fs::exists(dir.file("DUMMYDA1.PAR")));
            }
        for (std::size_t i = 1; i < data.size(); ++i) {
            EXPECT_EQ(data[i], data[0]) << i;
            EXPECT_EQ(headers[i], headers[0]) << i;
        }
    }
    MaxWorkerThreads = 0;
}

// A profile whose output takes several blocks of records (1 MB each) gives the same bytes
// from memory as through the work file, on one thread and on several.
TEST_F(SemblanceTest, ALongProfileHeldInMemoryGivesTheBytesOfTheWorkFile)
{
    std::mt19937 random(17);
    std::uniform_real_distribution<float> u(-100.0f, 100.0f);
    // 7001 traces of 320-byte records: three blocks, the last short.
    writeProfile(7001, 64, [&](int, int) { return u(random); });
    std::vector<std::vector<unsigned char>> data;
    for (int threads : {1, 0})
        for (std::uint64_t limit : {std::uint64_t{1}, std::uint64_t{0}}) {
            MaxWorkerThreads = threads;
            SemblanceResultMemoryLimit = limit;
            readHeader(header);
            ASSERT_TRUE(semblance({0, 0, 0, 1, 0.1f, 0.2f, 0.0f, 0.0f})) << threads << " " << limit;
            data.push_back(FileBytes(out()));
        }
    ASSERT_EQ(data[0].size(), 7001u * (64 + 4 * 64));
    for (std::size_t i = 1; i < data.size(); ++i) EXPECT_TRUE(data[i] == data[0]) << i;
    MaxWorkerThreads = 0;
}

// A pair of the documented work names "DUMMYDA1.DAT" / ".PAR" that the run did not make
// (another run's) survives it, whether the results are held in memory or go through the run's
// own work file, in 2D and 3D; the run leaves no work file of its own.
TEST_F(SemblanceTest, APairOfTheWorkNamesThatTheRunDidNotMakeSurvivesIt)
{
    struct Case {
        const char* label;
        StepParameterCells cells;
        std::uint64_t memoryLimit;
    };
    const Case cases[] = {
        {"semblance", {0, 0, 0, 1, 0.1f, 0.2f, 0.0f, 0.0f}, 0},
        {"semblance", {1, 0, 0, 1, 0.1f, 0.2f, 0.0f, 0.0f}, 1},
        {"3D-semblance", {0, 0, 1, 1, 0.1f, 0.2f, 0.0f, 0.0f}, 1},
        {"semblance", {2, 0, 0, 1, 0.1f, 0.2f, 0.0f, 0.0f}, 0},
    };
    writeProfile(12, 32, [](int t, int s) { return std::sin(0.4 * t + 0.3 * s); });
    const std::vector<unsigned char> data = {'d', 'a', 't', 'a'}, par = {'p', 'a', 'r'};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " type " + std::to_string(c.cells.TypeCode));
        WriteFileBytes(dir.file("DUMMYDA1.DAT"), data);
        WriteFileBytes(dir.file("DUMMYDA1.PAR"), par);
        SemblanceResultMemoryLimit = c.memoryLimit;
        readHeader(header);
        EXPECT_TRUE(semblance(c.cells, c.label));
        EXPECT_EQ(FileBytes(dir.file("DUMMYDA1.DAT")), data);
        EXPECT_EQ(FileBytes(dir.file("DUMMYDA1.PAR")), par);
        for (const auto& entry : fs::directory_iterator(dir.path()))
            EXPECT_EQ(entry.path().filename().string().rfind("DUMMYDA1-", 0), std::string::npos) << entry.path();
    }
}

// Without the memory for the results the step goes through its work file: one that cannot be
// made stops the step with the message naming it, and the earlier output stays as it was; with
// the memory the same run writes its output.
TEST_F(SemblanceTest, WithoutTheMemoryForItsResultsTheStepNeedsItsWorkFile)
{
    writeProfile(12, 32, [](int t, int s) { return std::sin(0.4 * t + 0.3 * s); });
    ASSERT_TRUE(semblance({0, 0, 0, 1, 0.1f, 0.2f, 0.0f, 0.0f}));
    const auto earlier = FileBytes(out());
    // The work file is made new under the run's own name: a folder (or file, or link) at it
    // refuses it.
    FixedWorkNameTail = "TAKEN000";
    fs::create_directory(dir.file("DUMMYDA1-TAKEN000.DAT"));
    SemblanceResultMemoryLimit = 1;
    readHeader(header);
    const std::size_t shown = Dialogs().texts().size();
    EXPECT_FALSE(semblance({1, 0, 0, 1, 0.1f, 0.2f, 0.0f, 0.0f}));
    FixedWorkNameTail.clear();
    const std::vector<std::string> texts = Dialogs().texts();
    ASSERT_EQ(texts.size(), shown + 1);
    EXPECT_EQ(texts.back().rfind("error during opening outputdatafile " + dir.file("DUMMYDA1-TAKEN000.DAT") + " - ", 0),
              0u)
        << texts.back();
    EXPECT_TRUE(fs::is_directory(dir.file("DUMMYDA1-TAKEN000.DAT")));
    EXPECT_EQ(FileBytes(out()), earlier);
    SemblanceResultMemoryLimit = 0;
    readHeader(header);
    EXPECT_TRUE(semblance({1, 0, 0, 1, 0.1f, 0.2f, 0.0f, 0.0f}));
    EXPECT_NE(FileBytes(out()), earlier);
}

// Every output trace has the header of its input trace (number, ensemble, distance), whatever
// the input's sample format and whichever way the output is written.
TEST_F(SemblanceTest, OutputTracesKeepTheHeadersOfTheirInputTraces)
{
    writeLines({4, 3}, 16, [](int l, int p, int s) { return 10.0 * l + p + 0.01 * s; }, 0.25f);
    for (int mode : {0, 1, 2})
        for (std::uint64_t limit : {std::uint64_t{0}, std::uint64_t{1}}) {
            SCOPED_TRACE(mode * 10 + static_cast<int>(limit));
            SemblanceResultMemoryLimit = limit;
            readHeader(header);
            ASSERT_TRUE(semblance({mode, 0, 1, 1, 0.1f, 0.5f, 0.0f, 0.0f}, "3D-semblance"));
            readHeader(DataFilePairRule(out()));
            ASSERT_EQ(NumberOfTraces, 7);
            for (int t = 1; t <= 7; ++t) {
                const int line = t <= 4 ? 1 : 2, position = t <= 4 ? t : t - 4;
                const TraceHeader h = ReadTestTrace(out(), t);
                EXPECT_EQ(h.TraceNumber, t);
                EXPECT_EQ(h.EnsembleNo, line) << t;
                EXPECT_FLOAT_EQ(static_cast<float>(h.Distance), 0.25f * static_cast<float>(position - 1)) << t;
            }
        }
}

// The output is written in sample format 1, whose trace headers hold single floats: map
// positions of a new-format input that they round are said when the step ends; a local line
// whose positions they keep says nothing.
TEST_F(SemblanceTest, MapPositionsRoundedByTheSingleFloatOutputAreSaid)
{
    struct Case {
        double x0, y0;
        bool said;
    };
    for (const Case c : {Case{556465.56, 5140493.63, true}, Case{0.0, 0.0, false}}) {
        SCOPED_TRACE(c.x0);
        TimeDimension = "ns";
        DistanceDimension = "METER";
        TraceIncrement = 0.05f;
        TimeIncrement = 0.1f;
        StartTime = 0.0;
        ProfileDirection = "X";
        WriteTestDataFile(data, 3, 21, 64, [&](int t, TraceHeader& h, float* s) {
            h.EnsembleNo = 1;
            h.Distance = 0.05 * (t - 1);
            h.ReceiverX = h.ShotX = h.CMPX = c.x0 + 0.05 * (t - 1);
            h.ReceiverY = h.ShotY = h.CMPY = c.y0;
            for (int k = 1; k <= 64; ++k) s[k] = static_cast<float>(std::sin(0.3 * k + 0.1 * t) * 100.0);
        });
        readHeader(header);
        Dialogs().reset();
        {
            // As the step runners run it: what it says is shown when it ends.
            const bool error = false, abort = false;
            const StepClipReport report(error, abort);
            ASSERT_TRUE(semblance({0, 0, 0, 1, 0.1f, 0.2f, 0.0f, 0.0f}));
        }
        const std::vector<std::string> texts = Dialogs().texts();
        const auto said = std::find_if(texts.begin(), texts.end(), [](const std::string& t) {
            return t.find("semblance: the output is written in sample format 1 (\"old 32 bit floating point\"): ") !=
                   std::string::npos;
        });
        EXPECT_EQ(said != texts.end(), c.said) << ::testing::PrintToString(texts);
        if (c.said && said != texts.end()) {
            EXPECT_NE(said->find("(trace 1: shot x 556465.56 stored as 556465.5625)"), std::string::npos) << *said;
        }
    }
}
