// 3D fk migration: the line count and the padded sizes, the start-time refusal, a point
// diffractor that focuses, the semblance weighting (history, work files, units).

#include "filters2d/FkMigration3D.h"

#include "FkStepTestSupport.h"
#include "base/BaseTestSupport.h"
#include "base/WorkerThreads.h"
#include "processing/ClippedSamples.h"
#include "processing/fk/FkVolume.h"
#include "base/FileNames.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using enum StepRunnerKind;

class FkMigration3DTest : public FkStepTest {
protected:
    std::string out() const { return procFile("FK3D.DAT"); }
    bool migrate(StepParameterCells& cells, const std::string& target) { return run(TraceStep, "3D-fk migration", cells, target); }
    bool migrate(StepParameterCells& cells) { return migrate(cells, out()); }
    // 24 lines of 32 traces, 256 samples of 0.1 ns, 0.05 m both ways: a point diffractor
    // under trace 16 of line 12 at 8 ns (sample 81), a 500 MHz Ricker wavelet on
    // t = sqrt(t0^2 + (2 r / v)^2), v = 0.1 m/ns (or the same numbers in ms and m/ms).
    void writeDiffractor(const char* time = "ns")
    {
        writeLines(std::vector<int>(24, 32), 256, [](int l, int p, int s) {
            const double x = (p - 16) * 0.05, y = (l - 12) * 0.05;
            const double t = std::sqrt(64.0 + 4.0 * (x * x + y * y) / 0.01);
            return 1000.0 * Ricker((s - 1) * 0.1 - t, 0.5);
        }, 0.05f, 0.05f, 0.1f, time);
    }
};

} // namespace

TEST_F(FkMigration3DTest, LinesOfDifferentLengthsArePaddedToPowersOfTwo)
{
    writeLines({100, 120, 110}, 16, [](int l, int p, int s) { return std::sin(0.3 * s + 0.1 * p + l); });
    StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
    ASSERT_TRUE(migrate(cells));
    EXPECT_EQ(VolumeLastTrace, 128); // M = 120
    EXPECT_EQ(VolumeLastLine, 4);    // L = 3
    EXPECT_EQ(WindowLastSample, 16);
    EXPECT_EQ(cells.P2, 1);
    EXPECT_EQ(cells.P3, 16);
    EXPECT_TRUE(FkVolume3D.empty());
    readHeader(DataFilePairRule(out()));
    EXPECT_EQ(NumberOfTraces, 330);
    EXPECT_EQ(SamplesPerTrace, 16);
    EXPECT_EQ(+ReadTestTrace(out(), 250).EnsembleNo, 3);
    const ProcessingStepRecord last = lastHistoryEntry();
    EXPECT_EQ(StepLabel(last), "3D-fk migration");
    EXPECT_EQ(+last.IntParams[1], 1);
    EXPECT_EQ(+last.IntParams[2], 16);
}

TEST_F(FkMigration3DTest, StartTimeOtherThanZeroIsRefused)
{
    writeLines({4, 4}, 16, [](int, int, int s) { return s; });
    StartTime = 2.0;
    StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
    EXPECT_FALSE(migrate(cells));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"start time within fileheader must be 0"});
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(FkMigration3DTest, OneLineIsRefusedWithTheFileName)
{
    writeLines({40}, 16, [](int, int, int s) { return s; });
    StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
    EXPECT_FALSE(migrate(cells));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"3D-fk migration needs at least 2 lines of at least 2 traces - " +
                                                          data + " has not been processed"});
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(FkMigration3DTest, PointDiffractorFocusesAtItsApex)
{
    writeDiffractor();
    StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
    ASSERT_TRUE(migrate(cells));
    const auto image = readAll(out());
    const ImagePeak p = LargestOf(image);
    const int line = (p.trace - 1) / 32 + 1, position = (p.trace - 1) % 32 + 1;
    EXPECT_NEAR(line, 12, 1);
    EXPECT_NEAR(position, 16, 1);
    // The synthetic hyperbola lacks the time derivative of a true 3D point response, so the
    // focused wavelet comes out turned by 90 degrees (two lobes about the apex time): its time
    // is the centre of its energy within 20 samples of the largest value.
    const auto& focus = image[static_cast<std::size_t>(p.trace - 1)];
    double e = 0.0, es = 0.0;
    for (int s = std::max(1, p.sample - 20); s <= std::min(256, p.sample + 20); ++s) {
        const double v = focus[static_cast<std::size_t>(s - 1)];
        e += v * v;
        es += v * v * s;
    }
    EXPECT_NEAR(es / e, 81.0, 2.0);
    // The hyperbola's flank 8 traces away is far below the focus.
    double flank = 0.0;
    for (float v : image[static_cast<std::size_t>(11 * 32 + 23)]) flank = std::max(flank, std::fabs(static_cast<double>(v)));
    EXPECT_LT(5.0 * flank, p.value);
}

TEST_F(FkMigration3DTest, SemblanceWeightingRunsFirstAndLeavesNoWorkFiles)
{
    writeDiffractor();
    StepParameterCells plain{0, 0, 0, 0, 1.0f, 0.1f, 0.3f, 500.0f};
    ASSERT_TRUE(migrate(plain, procFile("PLAIN.DAT")));
    const auto unweighted = readAll(procFile("PLAIN.DAT"));
    readHeader(header);
    // A pair of the documented work names that this run did not make (another run's) is
    // neither read nor removed: the run's work pair is its own.
    const std::vector<unsigned char> others = {'o', 't', 'h', 'e', 'r'};
    WriteFileBytes(dir.file("DUMMYDA1.DAT"), others);
    WriteFileBytes(dir.file("DUMMYDA1.PAR"), others);
    StepParameterCells cells{0, 1, 0, 0, 1.0f, 0.1f, 0.3f, 500.0f};
    ASSERT_TRUE(migrate(cells));
    EXPECT_EQ(FileBytes(dir.file("DUMMYDA1.DAT")), others);
    EXPECT_EQ(FileBytes(dir.file("DUMMYDA1.PAR")), others);
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().rfind("DUMMYDA1-", 0), std::string::npos) << entry.path();
    const auto weighted = readAll(out());
    EXPECT_EQ(SampleFormat, 3);
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    ASSERT_GE(count, 2);
    EXPECT_EQ(StepLabel(ProcessingHistory[static_cast<std::size_t>(count - 2)]), "3D-semblance");
    EXPECT_EQ(StepLabel(ProcessingHistory[static_cast<std::size_t>(count - 1)]), "3D-fk migration");
    // Weights of at most 1: nowhere larger than the unweighted migration, and different.
    EXPECT_GT(RelativeRmsDifference(weighted, unweighted), 0.01);
    for (std::size_t t = 0; t < weighted.size(); ++t)
        for (std::size_t s = 0; s < weighted[t].size(); ++s)
            ASSERT_LE(std::fabs(weighted[t][s]), std::fabs(unweighted[t][s]) * (1.0f + 1e-5f) + 1e-3f);
}

TEST_F(FkMigration3DTest, MillisecondDataGiveTheSameWeightsAsNanosecondData)
{
    // The same numbers: ns with m/ns (0.1) and 500 MHz, ms with m/s (100) and 500 Hz.
    writeDiffractor("ns");
    StepParameterCells ns{0, 1, 0, 0, 1.0f, 0.1f, 0.3f, 500.0f};
    ASSERT_TRUE(migrate(ns, procFile("NS.DAT")));
    const auto inNs = readAll(procFile("NS.DAT"));
    writeDiffractor("ms");
    StepParameterCells ms{0, 1, 0, 0, 1.0f, 100.0f, 0.3f, 500.0f};
    ASSERT_TRUE(migrate(ms, procFile("MS.DAT")));
    const auto inMs = readAll(procFile("MS.DAT"));
    EXPECT_LT(RelativeRmsDifference(inMs, inNs), 1e-5);
}

TEST_F(FkMigration3DTest, AStopAfterTheSemblanceLeavesNoOutputAndNoWorkFiles)
{
    writeDiffractor();
    CancellingProgress stop("perform migration for ky");
    SetProgressReporter(&stop);
    StepParameterCells cells{0, 1, 0, 0, 1.0f, 0.1f, 0.3f, 500.0f};
    EXPECT_FALSE(migrate(cells));
    SetProgressReporter(nullptr);
    EXPECT_FALSE(fs::exists(out()));
    EXPECT_FALSE(fs::exists(DataFilePairRule(out())));
    for (const auto& entry : fs::directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().filename().string().find("DUMMYDA1"), std::string::npos) << entry.path();
    for (const auto& entry : fs::directory_iterator(dir.file("PROCDATA")))
        EXPECT_EQ(entry.path().string().find("~"), std::string::npos) << entry.path();
}

// The time lines run on FFTW's threads, the slices and the remapping on the worker threads: a
// volume large enough for both gives the image of one thread to the last bit.
TEST_F(FkMigration3DTest, ThreadsGiveTheImageOfOneThread)
{
    writeLines(std::vector<int>(16, 30), 1000,
               [](int l, int p, int s) { return std::fmod(l * 7919.0 + p * 104729.0 + s * 1299709.0, 2003.0) - 1000.0; });
    std::vector<std::vector<std::vector<float>>> images;
    for (int threads : {1, 3, 0}) {
        MaxWorkerThreads = threads;
        readHeader(header); // the input's header variables, not the last output's
        StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
        ASSERT_TRUE(migrate(cells)) << threads;
        images.push_back(readAll(out()));
    }
    EXPECT_EQ(images[1], images[0]);
    EXPECT_EQ(images[2], images[0]);
}

// A velocity or a time increment far beyond the volume's scale moves every wavenumber but 0
// beyond the frequency band (every trace becomes the mean trace); a trace increment far below
// it every wavenumber along the lines (the traces of a line become one).
TEST_F(FkMigration3DTest, ScalesBeyondTheVolumeLeaveTheMeanTraces)
{
    const struct {
        float velocity, dt, dx;
    } cases[] = {{1e7f, 0.1f, 0.05f}, {1e9f, 0.1f, 0.05f}, {0.1f, 1e8f, 0.05f}, {0.1f, 0.1f, 1e-12f}};
    for (const auto& c : cases) {
        writeLines(std::vector<int>(4, 8), 64, [](int l, int p, int s) {
            return 100.0 * std::sin(0.3 * s + l) + std::fmod(p * 7919.0 + s * 104729.0 + l * 1299709.0, 201.0);
        }, c.dx, 0.05f, c.dt);
        const auto input = readAll(data);
        readHeader(header);
        StepParameterCells cells{0, 0, 0, 0, 1.0f, c.velocity, 0.0f, 0.0f};
        ASSERT_TRUE(migrate(cells)) << c.velocity << " " << c.dt << " " << c.dx;
        const auto image = readAll(out());
        if (c.dx < 1e-6f) {
            for (std::size_t line = 0; line < 4; ++line) {
                const auto& first = image[line * 8];
                ExpectTracesEqual(image, line * 8, 8, std::vector<double>(first.begin(), first.end()), 1e-3);
            }
            EXPECT_GT(RelativeRmsDifference(image, input), 0.01);
        } else {
            ExpectTracesEqual(image, 0, 32, ZeroWavenumberTrace(input, 0, 32), 1e-3);
        }
    }
}

TEST_F(FkMigration3DTest, ASpacingNotAbove0IsNamedWithTheFile)
{
    // The wavenumbers need both spacings; either one at 0 is named, with its value and file.
    const struct {
        float dx, dy;
        const char* text;
    } cases[] = {
        {0.05f, 0.0f, "line increment of "},
        {0.0f, 0.05f, "trace increment of "},
        {0.05f, -0.05f, "line increment of "},
    };
    for (const auto& c : cases) {
        Dialogs().reset();
        writeLines({4, 4}, 16, [](int, int, int s) { return s; }, c.dx, c.dy);
        StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
        EXPECT_FALSE(migrate(cells));
        const float value = c.dx > 0.0f ? c.dy : c.dx;
        EXPECT_EQ(Dialogs().texts(),
                  std::vector<std::string>{c.text + data + " is not above 0 (" + (value < 0.0f ? "-0.05" : "0") +
                                           ") - processing step 3D-fk migration not possible"})
            << c.dx << " " << c.dy;
        EXPECT_FALSE(fs::exists(out()));
    }
}

// The traces come out of the volume in batches of 256, the input of the batch after the next
// read and the batch before written beside them: 40 lines of 30 and 25 traces in turn (five
// batches) give every trace its own header and the real parts of its line in the volume that
// the load, the remapping and the inverse leave, to the last bit, on one thread and on three.
TEST_F(FkMigration3DTest, BatchesOfTracesKeepTheirHeadersAndTakeTheirLinesOfTheVolume)
{
    std::vector<int> lengths;
    for (int l = 0; l < 40; ++l) lengths.push_back(l % 2 ? 25 : 30);
    writeLines(lengths, 200,
               [](int l, int p, int s) { return std::fmod(l * 7919.0 + p * 104729.0 + s * 1299709.0, 2003.0) - 1000.0; });
    // The volume's traces, from the steps the migration is made of.
    SlotFileName[1] = data;
    CurrentStepParameters = StepParameters{};
    CurrentStepParameters.p5 = 0.1f;
    float amplitude = 0.0f, df = 0.0f, dkx = 0.0f, dky = 0.0f, dt = 0.0f;
    int nt = 0, nx = 0, ny = 0;
    bool abort = false;
    LoadVolumeTransformFk3D(1, 200, 1, 30, 1, 40, 0, amplitude, df, dkx, dky, dt, nt, nx, ny, abort, false, 1);
    ASSERT_FALSE(abort);
    StoltMigrateFk3D(nt, nx, ny, dt, dkx, dky, df);
    InverseTransformFk3D(amplitude, nt, nx, ny, abort, false);
    ASSERT_FALSE(abort);
    std::vector<std::vector<float>> migrated;
    for (int l = 1; l <= 40; ++l)
        for (int p = 1; p <= lengths[static_cast<std::size_t>(l - 1)]; ++p) {
            migrated.emplace_back(200);
            for (int s = 1; s <= 200; ++s) migrated.back()[static_cast<std::size_t>(s - 1)] = FkVolume3D(s, p, l).real();
        }
    FkVolume3D.release();

    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        MaxWorkerThreads = threads;
        readHeader(header);
        StepParameterCells cells{0, 0, 0, 0, 1.0f, 0.1f, 0.0f, 0.0f};
        ASSERT_TRUE(migrate(cells));
        const auto output = readAll(out());
        ASSERT_EQ(output.size(), migrated.size());
        for (std::size_t t = 0; t < output.size(); ++t) {
            const TraceHeader h = ReadTestTrace(out(), static_cast<int>(t) + 1);
            ASSERT_EQ(h.EnsembleNo, static_cast<int>((t / 55) * 2 + (t % 55 >= 30 ? 2 : 1))) << t;
            ASSERT_EQ(output[t], migrated[t]) << t;
        }
    }
    MaxWorkerThreads = 0;
}

// With the semblance weighting every output trace keeps its own header from the new-format
// input: map positions to the millimetre (single floats would move them by up to 0.25 m at
// 5.7e6 m) and its own acquisition time and field trace number.
TEST_F(FkMigration3DTest, SemblanceWeightingKeepsEachTracesOwnHeader)
{
    const int lines = 6, perLine = 8, samples = 64;
    TimeDimension = "ns";
    DistanceDimension = "METER";
    TraceIncrement = 0.05f;
    LineIncrement = 0.2f;
    TimeIncrement = 0.1f;
    StartTime = 0.0;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    const auto xOf = [](int p) { return 512345.678 + 0.05 * (p - 1); };
    const auto yOf = [](int l) { return 5712345.678 + 0.2 * (l - 1); };
    WriteTestDataFile(data, 3, lines * perLine, samples, [&](int t, TraceHeader& h, float* s) {
        const int l = (t - 1) / perLine + 1, p = (t - 1) % perLine + 1;
        h.EnsembleNo = l;
        h.Distance = 0.05 * (p - 1);
        h.ReceiverX = h.ShotX = h.CMPX = xOf(p);
        h.ReceiverY = h.ShotY = h.CMPY = yOf(l);
        h.TimeCollect = 1000.0 + 0.5 * t;
        h.FieldTraceNo = 700 + t;
        for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(std::sin(0.2 * k + 0.3 * p + l) * 100.0);
    });
    readHeader(header);
    StepParameterCells cells{0, 1, 0, 0, 1.0f, 0.1f, 0.3f, 500.0f};
    Dialogs().reset();
    {
        // As the step runners run it: what it says is shown when it ends.
        const bool error = false, abort = false;
        const StepClipReport report(error, abort);
        ASSERT_TRUE(migrate(cells));
    }
    // The weights' own single-float headers are not the output's: nothing is said of them.
    for (const std::string& text : Dialogs().texts()) EXPECT_EQ(text.find("sample format 1"), std::string::npos) << text;
    for (int t = 1; t <= lines * perLine; ++t) {
        const int l = (t - 1) / perLine + 1, p = (t - 1) % perLine + 1;
        const TraceHeader h = ReadTestTrace(out(), t);
        ASSERT_NEAR(double{h.ReceiverX}, xOf(p), 1e-6) << t;
        ASSERT_NEAR(double{h.ReceiverY}, yOf(l), 1e-6) << t;
        ASSERT_NEAR(double{h.ShotY}, yOf(l), 1e-6) << t;
        ASSERT_EQ(double{h.TimeCollect}, 1000.0 + 0.5 * t) << t;
        ASSERT_EQ(std::int32_t{h.FieldTraceNo}, 700 + t) << t;
    }
}
