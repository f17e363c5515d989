// The Stolt migration step: a point diffractor collapses, a dipping reflector takes its
// migrated slope, the velocity doubling, the time extension, the time window, ensembles and
// the refusals.

#include "filters2d/StoltMigrationStep.h"

#include "FkStepTestSupport.h"
#include "base/WorkerThreads.h"
#include "base/ProcessingHistory.h"
#include "processing/fk/FkArrays.h"
#include "processing/fk/StoltMigration.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

using enum StepRunnerKind;

class StoltStepTest : public FkStepTest {
protected:
    std::string out() const { return procFile("STOLT.DAT"); }
    bool migrate(StepParameterCells cells, const std::string& target)
    {
        return run(TraceStep, "fk migration (Stolt)", cells, target);
    }
    bool migrate(StepParameterCells cells) { return migrate(cells, out()); }
};

} // namespace

TEST_F(StoltStepTest, PointDiffractorFocusesAtItsApex)
{
    // v = 0.1 m/ns, dx = 0.05 m, dt = 0.1 ns, traces of 1024 samples; apex at 40 ns (sample
    // 401); a 500 MHz Ricker wavelet on t = sqrt(40^2 + (2 x / v)^2). The traces leave the fk
    // array in batches of 256: the apex in the first, and in the second.
    for (const auto& [traces, apex] : {std::pair{201, 101}, std::pair{300, 280}}) {
        SCOPED_TRACE(apex);
        writeProfile(traces, 1024, [apex = apex](int t, int s) {
            const double x = (t - apex) * 0.05;
            return 1000.0 * Ricker((s - 1) * 0.1 - std::sqrt(40.0 * 40.0 + (2.0 * x / 0.1) * (2.0 * x / 0.1)), 0.5);
        });
        ASSERT_TRUE(migrate({0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}));
        const auto image = readAll(out());
        EXPECT_EQ(NumberOfTraces, traces);
        EXPECT_EQ(SamplesPerTrace, 1024);
        const ImagePeak p = LargestOf(image);
        EXPECT_NEAR(p.trace, apex, 1);
        EXPECT_NEAR(p.sample, 401, 2);
        // The flank is gone: the trace 30 from the apex holds far less than the focus.
        double flank = 0.0;
        for (float v : image[static_cast<std::size_t>(apex - 31)]) flank = std::max(flank, std::fabs(static_cast<double>(v)));
        EXPECT_LT(10.0 * flank, p.value);
        EXPECT_EQ(StepLabel(lastHistoryEntry()), "fk migration (Stolt)");
    }
}

TEST_F(StoltStepTest, DippingReflectorTakesItsMigratedSlope)
{
    // A 30 degree reflector under v = 0.1 m/ns: normal-incidence times t = 30 + 10 x ns
    // (slope 2 sin 30 / v = 10 ns/m); migrated, tau = 2 z / v grows by 2 tan 30 / v =
    // 11.547 ns/m.
    writeProfile(201, 2048, [](int t, int s) {
        const double x = (t - 1) * 0.05;
        return 1000.0 * Ricker((s - 1) * 0.1 - (30.0 + 10.0 * x), 0.5);
    });
    ASSERT_TRUE(migrate({0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}));
    const auto image = readAll(out());
    // Peak time of traces 40..120 (parabola through the largest sample and its neighbours),
    // then the least-squares slope against x.
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    int n = 0;
    for (int t = 40; t <= 120; ++t) {
        const auto& trace = image[static_cast<std::size_t>(t - 1)];
        std::size_t k = 1;
        for (std::size_t s = 1; s + 1 < trace.size(); ++s)
            if (trace[s] > trace[k]) k = s;
        const double a = trace[k - 1], b = trace[k], c = trace[k + 1];
        const double shift = (a - 2 * b + c) != 0.0 ? 0.5 * (a - c) / (a - 2 * b + c) : 0.0;
        const double time = (static_cast<double>(k) + shift) * 0.1, x = (t - 1) * 0.05;
        sx += x, sy += time, sxx += x * x, sxy += x * time, ++n;
    }
    const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
    const double expected = 2.0 * std::tan(std::numbers::pi / 6.0) / 0.1;
    EXPECT_NEAR(slope, expected, 0.03 * expected);
}

TEST_F(StoltStepTest, DoubledVelocitySwitchEqualsTwiceTheVelocity)
{
    writeProfile(40, 256, [](int t, int s) { return 100.0 * Ricker((s - 1) * 0.1 - 8.0 - 0.1 * t, 0.5); });
    ASSERT_TRUE(migrate({0, 0, 0, 1, 1.0f, 0.05f, 0.0f, 0.0f}, procFile("P3.DAT")));
    readHeader(header);
    ASSERT_TRUE(migrate({0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}, procFile("P5.DAT")));
    EXPECT_EQ(FileBytes(procFile("P3.DAT")), FileBytes(procFile("P5.DAT")));
    EXPECT_NE(FileBytes(procFile("P5.DAT")), FileBytes(data));
}

TEST_F(StoltStepTest, TimeExtensionTransformsLongerAndWritesTheTraceLength)
{
    writeProfile(16, 500, [](int t, int s) { return std::sin(0.2 * s + t); });
    ASSERT_TRUE(migrate({0, 0, 0, 0, 1.5f, 0.1f, 0.0f, 0.0f}));
    EXPECT_EQ(WindowLastSample, 1024); // 750 samples padded to 1024
    readHeader(procFile("STOLT.PAR"));
    EXPECT_EQ(SamplesPerTrace, 500);
    EXPECT_EQ(NumberOfTraces, 16);
    EXPECT_EQ(samplesOf(out(), 16).size(), 500u);
}

TEST_F(StoltStepTest, TimeWindowKeepsTheInputOutsideIt)
{
    writeProfile(32, 128, [](int t, int s) { return 100.0 * Ricker((s - 1) * 0.1 - 4.0 - 0.05 * t, 0.5); });
    const auto input = readAll(data);
    readHeader(header);
    // Samples at 2.0 .. 9.0 ns (samples 21..91) are migrated.
    ASSERT_TRUE(migrate({0, 0, 0, 0, 1.0f, 0.1f, 2.0f, 9.0f}));
    const auto output = readAll(out());
    int changed = 0;
    for (std::size_t t = 0; t < output.size(); ++t)
        for (std::size_t s = 0; s < output[t].size(); ++s) {
            if (s < 20 || s > 90) ASSERT_EQ(output[t][s], input[t][s]) << t << " " << s;
            else changed += output[t][s] != input[t][s];
        }
    EXPECT_GT(changed, 1000);
}

TEST_F(StoltStepTest, EnsemblesMigrateApartAndASingleTraceIsCopied)
{
    // Ensembles of traces 1..20, 21 (alone) and 22..40.
    writeProfile(40, 128, [](int t, int s) { return 100.0 * Ricker((s - 1) * 0.1 - 4.0 - 0.05 * t, 0.5); }, 0.05f,
                 0.1f, "ns", "METER", [](int t) { return t <= 20 ? 1 : (t == 21 ? 2 : 3); });
    const auto input = readAll(data);
    readHeader(header);
    ASSERT_TRUE(migrate({1, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}));
    const auto byEnsemble = readAll(out());
    EXPECT_EQ(byEnsemble[20], input[20]);
    EXPECT_NE(byEnsemble[5], input[5]);
    EXPECT_EQ(+ReadTestTrace(out(), 21).EnsembleNo, 2);
    // The first ensemble alone is what the whole migration of its traces gives.
    readHeader(header);
    ASSERT_TRUE(migrate({0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}, procFile("WHOLE.DAT")));
    const auto whole = readAll(procFile("WHOLE.DAT"));
    EXPECT_NE(whole[5], byEnsemble[5]);
}

// A velocity, a time increment or a trace increment far beyond the profile's scale moves every
// wavenumber but 0 beyond the frequency band: every trace becomes the mean trace.
TEST_F(StoltStepTest, ScalesBeyondTheProfileLeaveTheMeanTrace)
{
    const struct {
        float velocity, dt, dx;
    } cases[] = {{1e7f, 0.1f, 0.05f}, {1e9f, 0.1f, 0.05f}, {0.1f, 1e8f, 0.05f}, {0.1f, 0.1f, 1e-12f}};
    for (const auto& c : cases) {
        writeProfile(32, 64, [](int t, int s) { return 100.0 * std::sin(0.3 * s) + std::fmod(t * 7919.0 + s * 104729.0, 201.0); },
                     c.dx, c.dt);
        const auto input = readAll(data);
        readHeader(header);
        ASSERT_TRUE(migrate({0, 0, 0, 0, 1.0f, c.velocity, 0.0f, 0.0f})) << c.velocity << " " << c.dt << " " << c.dx;
        ExpectTracesEqual(readAll(out()), 0, 32, ZeroWavenumberTrace(input, 0, 32), 1e-3);
    }
}

TEST_F(StoltStepTest, RefusalsWriteNothing)
{
    struct Case {
        double startTime;
        float p5;
        int p3;
        const char* message;
    } cases[] = {
        {10.0, 0.1f, 0, "start time within fileheader must be 0"},
        {0.0, 0.0f, 0, "velocity <= 0"},
        {0.0, -0.1f, 1, "velocity <= 0"},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        writeProfile(8, 64, [](int t, int s) { return t * s; });
        StartTime = c.startTime;
        EXPECT_FALSE(migrate({0, 0, 0, c.p3, 1.0f, c.p5, 0.0f, 0.0f}));
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{c.message});
        EXPECT_FALSE(fs::exists(out()));
    }
}

TEST_F(StoltStepTest, TooManyEnsemblesAreRefused)
{
    writeProfile(65000, 2, [](int, int s) { return s; }, 0.05f, 0.1f, "ns", "METER", [](int t) { return t; });
    EXPECT_FALSE(migrate({1, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"number of ensembles too big"});
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(StoltStepTest, AWriteErrorEndsTheStepWithoutOutput)
{
    writeProfile(64, 512, [](int t, int s) { return std::sin(0.1 * s + t); });
    {
        std::ofstream old(out());
        old << "older";
    }
    bool ok = true;
    {
        FileSizeLimit limit(60000);
        ok = migrate({0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f});
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Dialogs().texts().empty());
    std::ifstream in(out());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "older");
}

// The transforms, the remapping and the traces' way out of the array (in batches of 256, the
// writing of one beside the next) run on the worker threads: a profile whose rows and columns
// are long enough gives the image of one thread to the last bit, whole and by ensembles
// (traces 1..280, 281 alone, 282..300) with a time window.
TEST_F(StoltStepTest, ThreadsGiveTheImageOfOneThread)
{
    const struct {
        StepParameterCells cells;
        int (*ensemble)(int);
    } cases[] = {{{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f}, [](int) { return 1; }},
                 {{1, 0, 0, 0, 1.0f, 0.1f, 2.0f, 60.0f}, [](int t) { return t <= 280 ? 1 : (t == 281 ? 2 : 3); }}};
    for (const auto& c : cases) {
        writeProfile(300, 1000, [](int t, int s) { return std::fmod(t * 7919.0 + s * 104729.0, 2003.0) - 1000.0; },
                     0.05f, 0.1f, "ns", "METER", c.ensemble);
        std::vector<std::vector<std::vector<float>>> images;
        const std::int64_t threadedValues = ThreadedTransformValues;
        ThreadedTransformValues = 1; // the threads take part in every block of lines
        for (int threads : {1, 3, 0}) {
            MaxWorkerThreads = threads;
            readHeader(header); // the input's header variables, not the last output's
            ASSERT_TRUE(migrate(c.cells)) << threads;
            images.push_back(readAll(out()));
        }
        ThreadedTransformValues = threadedValues;
        ASSERT_EQ(images[0].size(), 300u);
        EXPECT_EQ(images[1], images[0]);
        EXPECT_EQ(images[2], images[0]);
    }
}

// The traces come out of the array in batches of 256, the input of the batch after the next
// read and the batch before written beside them: a profile of four batches with a time window
// gives every trace its own header, its own samples outside the window and inside it the
// migrated profile that the load, the remapping and the inverse leave in the array, to the
// last bit, on one thread and on three.
TEST_F(StoltStepTest, BatchesOfTracesKeepTheirHeadersAndTakeTheirColumnsOfTheArray)
{
    constexpr int traces = 800, samples = 300;
    writeProfile(traces, samples, [](int t, int s) { return std::fmod(t * 7919.0 + s * 104729.0, 2003.0) - 1000.0; });
    const auto input = readAll(data);
    readHeader(header);
    // The array's profile, from the steps the migration is made of.
    SlotFileName[1] = data;
    CurrentStepParameters = StepParameters{};
    CurrentStepParameters.p5 = 0.1f;
    float amplitude = 0.0f, df = 0.0f, dk = 0.0f, dt = 0.0f;
    int nx = 0, nt = 0;
    bool abort = false;
    LoadProfileTransformFk2D(1, traces, 1, samples, 0, amplitude, df, dk, dt, nx, nt, ProfileArray2D, abort, false, 1,
                             true);
    ASSERT_FALSE(abort);
    StoltMigrateFk2D(nx, nt, dt, dk, df, StoltPartners::Hermitian, true);
    InverseTransformHermitianFk2D(amplitude, nx, nt, ProfileArray2D, abort);
    ASSERT_FALSE(abort);
    std::vector<std::vector<float>> migrated(traces, std::vector<float>(samples));
    for (int t = 1; t <= traces; ++t)
        for (int s = 1; s <= samples; ++s) migrated[t - 1][s - 1] = ProfileArray2D(s, 2 * t - 1);
    ProfileArray2D.release();

    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        readHeader(header);
        // Samples at 2.0 .. 20.0 ns (samples 21..201) are migrated.
        ASSERT_TRUE(migrate({0, 0, 0, 0, 1.0f, 0.1f, 2.0f, 20.0f}));
        const auto output = readAll(out());
        ASSERT_EQ(output.size(), static_cast<std::size_t>(traces));
        for (int t = 0; t < traces; ++t) {
            const TraceHeader h = ReadTestTrace(out(), t + 1);
            ASSERT_NEAR(h.Distance, t * 0.05, 1e-4) << t;
            for (int s = 0; s < samples; ++s)
                ASSERT_EQ(output[t][s], s < 20 || s > 200 ? input[t][s] : migrated[t][s]) << t << " " << s;
        }
    }
    MaxWorkerThreads = 0;
}
