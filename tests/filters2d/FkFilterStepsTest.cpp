// fk filtering: masks keep the profile real, the outline belongs to the polygon, the fk filter
// after the fk spectrum returns its window, the random-noise power law, and the filter by line
// parts with its half planes and velocity fan.

#include "filters2d/FkFilterSteps.h"

#include "FkStepTestSupport.h"
#include "base/ProcessingHistory.h"
#include "filters2d/FkStepSupport.h"
#include "processing/FileStepDispatcher.h"
#include "processing/fk/PolygonMasks.h"
#include "base/FileNames.h"
#include "base/WorkerThreads.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;

namespace {

using enum StepRunnerKind;

// Puts a closed grid polygon of (trace, sample) points into the list's grid arrays.
int gridPolygon(std::initializer_list<std::pair<int, int>> points)
{
    int n = 0;
    for (const auto& [x, y] : points) {
        ++n;
        SelectedRangeStart[static_cast<std::size_t>(n)] = x;
        SelectedList7[static_cast<std::size_t>(n)] = y;
    }
    ++n;
    SelectedRangeStart[static_cast<std::size_t>(n)] = SelectedRangeStart[1];
    SelectedList7[static_cast<std::size_t>(n)] = SelectedList7[1];
    return n;
}

// Puts a polygon of image traces and frequencies into the list (as picks on the image do).
void imagePolygon(std::initializer_list<std::pair<int, float>> points)
{
    ListImagePolygon(points);
}

class FkMaskTest : public ::testing::Test {};

} // namespace

TEST_F(FkMaskTest, AnyMaskLeavesTheProfileReal)
{
    const int NX = 32, NT = 64;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(ProfileArray2D.create(NT, 2 * NX));
        for (int r = 1; r <= NT; ++r)
            for (int c = 1; c <= NX; ++c) ProfileArray2D(r, 2 * c - 1) = u(rng);
        int nx = NX, nt = NT;
        float amplitude = 0.0f;
        bool abort = false;
        ForwardTransformFk2D(amplitude, nx, nt, ProfileArray2D, abort);
        // Random weights: nothing symmetric about them.
        ASSERT_TRUE(PolygonMask2D.create(NX, NT / 2));
        for (auto& cell : PolygonMask2D.cells()) cell = static_cast<std::uint8_t>(rng() % 256);
        ApplyFkFilterMask(ProfileArray2D, NX, NT);
        if (round == 2) ApplyFkPowerLaw(ProfileArray2D, NX, NT, 0.3);
        InverseTransformFk2D(amplitude, nx, nt, ProfileArray2D, abort);
        float largestReal = 0.0f, largestImaginary = 0.0f;
        for (int r = 1; r <= NT; ++r)
            for (int c = 1; c <= NX; ++c) {
                largestReal = std::max(largestReal, std::fabs(ProfileArray2D(r, 2 * c - 1)));
                largestImaginary = std::max(largestImaginary, std::fabs(ProfileArray2D(r, 2 * c)));
            }
        EXPECT_GT(largestReal, 0.01f);
        EXPECT_LE(largestImaginary, 1e-5f * largestReal) << round;
    }
}

TEST_F(FkMaskTest, OutlineBelongsToThePolygon)
{
    // A square of traces 3..7, samples 2..6 on a grid of 10 x 8 (an image of NT = 16).
    struct Case {
        bool passInside;
        int taper;
        std::uint8_t outline, inside, outside;
    } cases[] = {
        {true, 0, 255, 255, 2},  // bandpass: outline and inside pass; the stop region keeps code 2
        {false, 0, 0, 2, 255},   // notch: outline and inside stop
        {true, 1, 255, 255, 0},  // with a taper the outline passes and the band falls off outside
        {false, 1, 255, 0, 255}, // ... and inside in the notch mode
    };
    for (const Case& c : cases) {
        const int points = gridPolygon({{3, 2}, {3, 6}, {7, 6}, {7, 2}});
        ASSERT_TRUE(BuildFkFilterMask(10, 16, c.taper, 1, 1, c.passInside, points));
        EXPECT_EQ(+PolygonMask2D(3, 2), +c.outline) << c.passInside << c.taper; // corner
        EXPECT_EQ(+PolygonMask2D(5, 6), +c.outline) << c.passInside << c.taper; // edge
        EXPECT_EQ(+PolygonMask2D(5, 4), +c.inside);
        EXPECT_EQ(+PolygonMask2D(9, 8), +c.outside);
    }
}

// --- "fk filter" after "fk spectrum" ----------------------------------------------------------

namespace {

class FkFilterProfileTest : public FkStepTest {
protected:
    // 120 traces of 320 samples; the window of traces 11..110 and samples 1..300 loads samples
    // up to its padded length (1..320): a field without a zero frequency (whole periods over
    // 320 samples) and without the Nyquist wavenumber (whole periods over 100 traces), so that
    // nothing of it is lost in the transforms.
    void writeField()
    {
        writeProfile(120, 320, [](int t, int s) {
            const double x = (t - 11) / 100.0, y = (s - 1) / 320.0;
            return 100.0 * (std::sin(2.0 * std::numbers::pi * (12.0 * y - 3.0 * x)) +
                            0.5 * std::cos(2.0 * std::numbers::pi * (20.0 * y + 5.0 * x)));
        }, 0.05f, 0.1f);
        XStart = 2.0;
        XEnd = 2.0 + 119 * 0.05;
        ASSERT_TRUE(WriteParameterFile(false));
        ProjectDirectory = dir.path().string();
    }
    // The spectrum of traces 11..110, samples 1..300, into FK.DAT, and its image.
    std::vector<std::vector<float>> spectrum()
    {
        StepParameterCells cells{0, 0, 0, 0, 11.0f, 110.0f, 1.0f, 300.0f};
        EXPECT_TRUE(run(FileStep, "fk spectrum", cells, image()));
        return readAll(image());
    }
    // The filter with the cells given on the image (header read); the output name is made from
    // the profile.
    bool filter(StepParameterCells cells, int extra1 = 0)
    {
        readHeader(procFile("FK.PAR"));
        ProcessingLabelNumber = 3;
        return run(FileStep, "fk filter", cells, procFile("UNUSED.DAT"), extra1, image());
    }
    // The largest |value| of a whole file.
    static double largest(const std::vector<std::vector<float>>& traces)
    {
        double m = 0.0;
        for (const auto& t : traces)
            for (float v : t) m = std::max(m, std::fabs(static_cast<double>(v)));
        return m;
    }
    std::string image() const { return procFile("FK.DAT"); }
    std::string filtered() const { return procFile("LINE.03T"); }
    // The window of the input, traces 11..110, samples 1..300.
    std::vector<std::vector<float>> inputWindow()
    {
        std::vector<std::vector<float>> all = readAll(data);
        std::vector<std::vector<float>> window;
        for (int t = 11; t <= 110; ++t)
            window.emplace_back(all[static_cast<std::size_t>(t - 1)].begin(),
                                all[static_cast<std::size_t>(t - 1)].begin() + 300);
        return window;
    }
};

} // namespace

TEST_F(FkFilterProfileTest, WholeImageBandpassReturnsTheWindow)
{
    writeField();
    const auto expected = inputWindow();
    readHeader(header);
    // Corners beyond the image are moved onto its border; no taper.
    imagePolygon({{-5, -10.0f}, {-5, 1e6f}, {500, 1e6f}, {500, -10.0f}});
    const auto before = spectrum();
    ASSERT_TRUE(filter({0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(SelectedTraceCount, 0);
    // The rewritten image: every weight 1.
    EXPECT_LT(RelativeRmsDifference(readAll(image()), before), 1e-6);
    const auto out = readAll(filtered());
    EXPECT_EQ(NumberOfTraces, 100);
    EXPECT_EQ(SamplesPerTrace, 300);
    EXPECT_LT(RelativeRmsDifference(out, expected), 1e-4);
    EXPECT_NEAR(XStart, 2.0 + 10 * 0.05, 1e-6);
    EXPECT_DOUBLE_EQ(StartTime, 0.0);
    EXPECT_EQ(StepLabel(lastHistoryEntry()), "fk filter");
    const TraceHeader h = ReadTestTrace(filtered(), 4);
    EXPECT_EQ(+h.TraceNumber, 4);
    EXPECT_NEAR(+h.Distance, 13 * 0.05, 1e-6); // the header of input trace 14
    EXPECT_FALSE(FkSpectrumLeft.Valid);
    EXPECT_EQ(ProfileArray2D.rows(), 0);
}

TEST_F(FkFilterProfileTest, TheFileRunnerRunsSpectrumAndFilter)
{
    writeField();
    const auto expected = inputWindow();
    readHeader(header);
    const auto runStep = [&](const char* label, const std::string& input, const std::string& output) {
        SlotFileName[1] = input;
        StepResultDataFilePath = output;
        StepResultParameterFilePath = DataFilePairRule(output);
        ProcessingLabel = label;
        bool error = false, abort = false, handled = false;
        RunFileProcessingStep(error, abort, handled, false, true);
        EXPECT_TRUE(handled);
        return !error && !abort;
    };
    CurrentStepParameters.p4 = 11.0f, CurrentStepParameters.p5 = 110.0f;
    CurrentStepParameters.p6 = 1.0f, CurrentStepParameters.p7 = 300.0f;
    ASSERT_TRUE(runStep("fk spectrum", data, image()));
    // The runner gives the input's header values back.
    EXPECT_EQ(NumberOfTraces, 120);
    readHeader(procFile("FK.PAR"));
    CurrentStepParameters = StepParameters{};
    imagePolygon({{1, 0.0f}, {1, 1e6f}, {128, 1e6f}, {128, 0.0f}});
    ProcessingLabelNumber = 4;
    ASSERT_TRUE(runStep("fk filter", image(), procFile("ANY.DAT")));
    EXPECT_LT(RelativeRmsDifference(readAll(procFile("LINE.04T")), expected), 1e-4);
    EXPECT_EQ(NumberOfTraces, 100);
}

TEST_F(FkFilterProfileTest, NotchOverTheWholeImageLeavesNothing)
{
    writeField();
    readHeader(header);
    imagePolygon({{1, 0.0f}, {1, 1e6f}, {128, 1e6f}, {128, 0.0f}});
    const double before = largest(spectrum());
    ASSERT_TRUE(filter({0, 0, 1, 0, 1.0f, 1.0f, 0.0f, 0.0f}));
    // The stop region keeps the mask code 2: 2/255 of the field at most, in the profile and in
    // the rewritten image.
    EXPECT_LT(largest(readAll(filtered())), 150.0 * 2.0 / 255.0 * 1.01);
    EXPECT_LT(largest(readAll(image())), before * 2.0 / 255.0 * 1.0001);
}

TEST_F(FkFilterProfileTest, RandomNoiseWithExponentOneChangesNothing)
{
    writeField();
    const auto expected = inputWindow();
    readHeader(header);
    const auto before = spectrum();
    ASSERT_TRUE(filter({0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 1.0f}, 5));
    const auto out = readAll(filtered());
    EXPECT_EQ(+SampleFormat, 3);
    EXPECT_NEAR(AbsoluteSumRatio(expected, out), 1.0, 1e-5);
    EXPECT_LT(RelativeRmsDifference(out, expected), 1e-4);
    // The output went through the work file, which lives for the step only.
    EXPECT_FALSE(fs::exists(dir.file("DUMMYDA1.DAT")));
    // The image keeps the amplitudes before the power law.
    EXPECT_LT(RelativeRmsDifference(readAll(image()), before), 1e-6);
}

TEST_F(FkFilterProfileTest, RefusedWithoutTheSpectrumOfItsInput)
{
    writeField();
    // No spectrum in memory.
    readHeader(header);
    imagePolygon({{1, 0.0f}, {1, 100.0f}, {50, 100.0f}});
    StepParameterCells cells{};
    EXPECT_FALSE(run(FileStep, "fk filter", cells, procFile("OUT.DAT")));
    EXPECT_FALSE(fs::exists(procFile("OUT.DAT")));
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "no fk spectrum of " + data +
                                        " in memory - processing step fk filter needs the step fk spectrum just before it");
    // A spectrum, then another fk load replaces the array.
    StepParameterCells spectrum{0, 0, 0, 0, 11.0f, 110.0f, 1.0f, 300.0f};
    ASSERT_TRUE(run(FileStep, "fk spectrum", spectrum, image()));
    const auto imageBytes = FileBytes(image());
    readHeader(header);
    StepParameterCells dispersion{0, 0, 0, 0, 0.05f, 0.15f, 0.01f, 300.0f};
    ASSERT_TRUE(run(FileStep, "dispersion curve", dispersion, procFile("D.DAT")));
    readHeader(procFile("FK.PAR"));
    Dialogs().reset();
    EXPECT_FALSE(run(FileStep, "fk filter", cells, procFile("OUT.DAT"), 0, image()));
    EXPECT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(FileBytes(image()), imageBytes);
    EXPECT_FALSE(fs::exists(procFile("OUT.DAT")));
}

// --- "fk filter-lineparts" -------------------------------------------------------------------

namespace {

class FkLinePartsTest : public FkStepTest {
protected:
    // Ricker events of `frequency` on 128 traces (dx 0.05 m) of 512 samples dt apart, tapered
    // towards both ends of the profile: time = t0 + slope x (trace - 64).
    double frequency = 0.5, dt = 0.1, t0 = 25.0;
    int samples = 512;
    double event(int t, int s, double slope) const
    {
        const double taper = std::pow(std::sin(std::numbers::pi * (t - 0.5) / 128.0), 2.0);
        return 1000.0 * taper * Ricker((s - 1) * dt - t0 - slope * (t - 64), frequency);
    }
    void writeEvents(double slopeA, double slopeB, int traces = 128)
    {
        writeProfile(traces, samples, [&](int t, int s) { return event(t, s, slopeA) + event(t, s, slopeB); }, 0.05f,
                     static_cast<float>(dt));
    }
    // Least-squares weights of the two single events in the output: out ~ a A + b B.
    std::pair<double, double> weightsOf(const std::vector<std::vector<float>>& out, double slopeA, double slopeB)
    {
        double aa = 0, ab = 0, bb = 0, ao = 0, bo = 0;
        for (std::size_t t = 0; t < out.size(); ++t)
            for (std::size_t s = 0; s < out[t].size(); ++s) {
                const double A = event(static_cast<int>(t) + 1, static_cast<int>(s) + 1, slopeA);
                const double B = event(static_cast<int>(t) + 1, static_cast<int>(s) + 1, slopeB);
                aa += A * A, ab += A * B, bb += B * B, ao += A * out[t][s], bo += B * out[t][s];
            }
        const double det = aa * bb - ab * ab;
        return {(ao * bb - bo * ab) / det, (bo * aa - ao * ab) / det};
    }
    static double dB(double ratio) { return 20.0 * std::log10(std::fabs(ratio)); }
    std::string out() const { return procFile("LP.DAT"); }
};

} // namespace

TEST_F(FkLinePartsTest, RegionsKeepOneEventAndRemoveTheOther)
{
    struct Case {
        const char* what;
        int region;
        float p7;
        double slopeKept, slopeRemoved; // ns per trace of 0.05 m
        double frequency, dt, t0;
        int samples;
    } cases[] = {
        // "pos. kx": time growing with x lies at kx > 0, time falling with x at kx < 0.
        {"pos. kx", 3, 0.0f, 0.25, -0.25, 0.5, 0.1, 25.0, 512},
        // "single velocity" 0.1 m/ns: a flat event inside the fan, one of 0.05 m/ns (1 ns per
        // trace; 150 MHz to stay below the wavenumber Nyquist) outside it. A stale frequency
        // unit of another file does not change the fan.
        {"fan", 4, 0.1f, 0.0, 1.0, 0.15, 0.25, 128.0, 1024},
    };
    for (const Case& c : cases) {
        frequency = c.frequency, dt = c.dt, t0 = c.t0, samples = c.samples;
        // p2 = 1 turns the filter round.
        for (int p2 : {0, 1}) {
            writeEvents(c.slopeKept, c.slopeRemoved);
            FrequencyUnitText = "HZ";
            StepParameterCells cells{0, 128, p2, 0, 1.0f, 1.0f, 0.0f, c.p7};
            ASSERT_TRUE(run(FileStep, "fk filter-lineparts", cells, out(), c.region));
            const auto [a, b] = weightsOf(readAll(out()), c.slopeKept, c.slopeRemoved);
            const double kept = p2 == 0 ? a : b, removed = p2 == 0 ? b : a;
            EXPECT_LT(std::fabs(dB(kept)), 1.0) << c.what << " " << p2;
            EXPECT_LT(dB(removed), -20.0) << c.what << " " << p2;
        }
    }
}

TEST_F(FkLinePartsTest, PartsCoverEveryTraceOnce)
{
    // 250 traces in parts of 100 (the last of 50), and parts of one trace (p1 = 0 acts as 1):
    // a bandpass over the whole image returns every trace with its header.
    for (const int p1 : {100, 0}) {
        // Pairs of equal traces: nothing at the wavenumber Nyquist of any part.
        const auto value = [](int t, int s) {
            return (1 + (t - 1) / 2 % 5) * 10.0 * std::sin(2.0 * std::numbers::pi * 5.0 * (s - 1) / 64.0);
        };
        writeProfile(250, 64, value, 0.05f, 0.1f);
        SelectedTraceCount = 4;
        const float kx[] = {-1e6f, -1e6f, 1e6f, 1e6f}, f[] = {-1.0f, 1e6f, 1e6f, -1.0f};
        for (int i = 1; i <= 4; ++i) {
            SelectedValues2[static_cast<std::size_t>(i)] = kx[i - 1];
            SelectedValues[static_cast<std::size_t>(i)] = f[i - 1];
        }
        StepParameterCells cells{0, p1, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f};
        ASSERT_TRUE(run(FileStep, "fk filter-sequence", cells, out(), 0));
        EXPECT_EQ(cells.P1, p1 == 0 ? 1 : 100);
        EXPECT_EQ(+cells.TypeCode, 1);
        const auto traces = readAll(out());
        EXPECT_EQ(NumberOfTraces, 250);
        const ProcessingStepRecord r = lastHistoryEntry();
        EXPECT_EQ(StepLabel(r), "fk filter");
        EXPECT_EQ(+r.IntParams[0], cells.P1);
        EXPECT_EQ(+ReadTestTrace(out(), 250).TraceNumber, 250);
        EXPECT_NEAR(+ReadTestTrace(out(), 250).Distance, 249 * 0.05, 1e-5);
        // The traces come back (a sine of whole periods has no zero frequency); with one trace
        // per part the wavenumber Nyquist of the pair of the trace and a zero trace is lost:
        // half of every trace.
        const double expected = p1 == 0 ? 0.5 : 1.0;
        for (int t : {1, 100, 101, 200, 249, 250})
            for (int s = 1; s <= 64; ++s)
                ASSERT_NEAR(traces[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(s - 1)],
                            expected * value(t, s), 1e-3)
                    << t << " " << s;
    }
}

TEST_F(FkLinePartsTest, RandomNoiseWithExponentOneKeepsTheProfile)
{
    // Pairs of equal traces, sines of whole periods (three in 64 samples: rounded to integers
    // they still have no mean): the transforms lose nothing of them. The output is in floats
    // whatever the input's format; 16-bit input is read as 16-bit, every part of it.
    const auto value = [](int t, int s) {
        const int pair = (t - 1) / 2;
        return (1 + pair % 7) * 10.0 * std::sin(2.0 * std::numbers::pi * (3.0 * (s - 1) / 64.0 + 0.1 * pair));
    };
    for (const int format : {3, 2}) {
        writeProfile(100, 64, value);
        if (format == 2) {
            WriteTestDataFile(data, 2, 100, 64, [&](int t, TraceHeader& h, float* s) {
                h.Distance = (t - 1) * 0.05;
                for (int k = 1; k <= 64; ++k) s[k] = static_cast<float>(value(t, k));
            });
            readHeader(header);
        }
        const auto input = readAll(data);
        readHeader(header);
        StepParameterCells cells{0, 50, 0, 0, 1.0f, 1.0f, 0.0f, 1.0f};
        ASSERT_TRUE(run(FileStep, "fk filter-lineparts", cells, out(), 5)) << format;
        const auto output = readAll(out());
        EXPECT_EQ(+SampleFormat, 3);
        EXPECT_NEAR(AbsoluteSumRatio(input, output), 1.0, 1e-5) << format;
        EXPECT_LT(RelativeRmsDifference(output, input), 1e-5) << format;
    }
}

// Parts after the first go side by side, one per thread, while their arrays are small: 15
// parts of 50 traces (the last of 30) of 300 samples under a half plane with a Hanning taper,
// the single-velocity fan and the noise power law (through the float work file, scaled at the
// end) come out byte for byte as the one-part route makes them, on one, three and all threads.
TEST_F(FkLinePartsTest, PartsSideBySideGiveTheOnePartRouteOnAnyThreadCount)
{
    const struct {
        const char* what;
        int region, p3;
        float p7;
    } cases[] = {{"pos. kx, Hanning taper", 3, 2, 0.0f}, {"fan", 4, 0, 0.1f}, {"random noise", 5, 0, 0.5f}};
    const std::int64_t sideBySideValues = FkPartsSideBySideValues;
    const auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const auto& c : cases) {
        std::vector<std::string> outputs;
        for (const auto& [sideBySide, threads] : {std::pair{false, 1}, {true, 1}, {true, 3}, {true, 0}}) {
            writeProfile(730, 300, [](int t, int s) { return std::fmod(t * 7919.0 + s * 104729.0, 2003.0) - 1000.0; });
            FkPartsSideBySideValues = sideBySide ? sideBySideValues : 0;
            MaxWorkerThreads = threads;
            StepParameterCells cells{0, 50, 0, c.p3, 3.0f, 3.0f, 0.0f, c.p7};
            const bool ran = run(FileStep, "fk filter-lineparts", cells, out(), c.region);
            FkPartsSideBySideValues = sideBySideValues;
            MaxWorkerThreads = 0;
            ASSERT_TRUE(ran) << c.what << " " << threads;
            EXPECT_EQ(NumberOfTraces, 730);
            outputs.push_back(bytesOf(out()));
        }
        ASSERT_GT(outputs[0].size(), 730u * 300u * 4u);
        for (std::size_t i = 1; i < outputs.size(); ++i) EXPECT_TRUE(outputs[i] == outputs[0]) << c.what << " " << i;
    }
}

// While parts go side by side, the status line names the trace and part written, and the bar
// counts the parts: full at the end.
TEST_F(FkLinePartsTest, PartsSideBySideShowTheirProgress)
{
    writeProfile(730, 300, [](int t, int s) { return std::fmod(t * 7919.0 + s * 104729.0, 2003.0) - 1000.0; });
    struct Bar : ProgressReporter {
        int maximum = 0, value = 0, step = 0;
        std::vector<std::string> lines;
        void begin(int m, int s) override { maximum = m, value = 0, step = s; }
        void setPosition(int p) override { value = std::clamp(p, 0, maximum); }
        void stepIt() override { value = std::min(value + step, maximum); }
        void clearLines() override {}
        void addLine(const std::string&) override {}
        void replaceLine(int, const std::string& text) override { lines.push_back(text); }
        void end() override {}
        void processEvents() override {}
    } bar;
    SetProgressReporter(&bar);
    StepParameterCells cells{0, 50, 0, 0, 1.0f, 1.0f, 0.0f, 1.0f};
    const bool ran = run(FileStep, "fk filter-lineparts", cells, out(), 5);
    SetProgressReporter(nullptr);
    ASSERT_TRUE(ran);
    EXPECT_EQ(bar.maximum, 15);
    EXPECT_EQ(bar.value, 15);
    const std::string line = "processing trace no: 700 of 730 traces - line part 14 of 15";
    EXPECT_NE(std::find(bar.lines.begin(), bar.lines.end(), line), bar.lines.end());
}

// A stop while parts go side by side (after 150 of 730 traces written) ends the step without
// output: the older file stays, and no work file is left.
TEST_F(FkLinePartsTest, CancelAmongPartsSideBySideLeavesTheOlderFile)
{
    writeProfile(730, 300, [](int t, int s) { return std::fmod(t * 7919.0 + s * 104729.0, 2003.0) - 1000.0; });
    {
        std::ofstream old(out());
        old << "the older file";
    }
    CancellingProgress stop("processing trace no: 150 ");
    SetProgressReporter(&stop);
    StepParameterCells cells{0, 50, 0, 0, 1.0f, 1.0f, 0.0f, 0.5f};
    const bool ran = run(FileStep, "fk filter-lineparts", cells, out(), 5);
    SetProgressReporter(nullptr);
    CancelRequested = false;
    EXPECT_FALSE(ran);
    std::ifstream in(out());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the older file");
    EXPECT_FALSE(fs::exists(dir.file("DUMMYDA1.DAT")));
}

TEST_F(FkLinePartsTest, AWriteErrorEndsTheStepWithoutOutput)
{
    writeEvents(0.25, -0.25);
    const std::string before = "the older file";
    {
        std::ofstream old(out());
        old << before;
    }
    StepParameterCells cells{0, 32, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f};
    bool ok = true;
    {
        FileSizeLimit limit(200000);
        ok = run(FileStep, "fk filter-lineparts", cells, out(), 3);
    }
    EXPECT_FALSE(ok);
    EXPECT_FALSE(Dialogs().texts().empty());
    std::ifstream in(out());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
}

TEST_F(FkLinePartsTest, ManualPolygonIsRequired)
{
    writeEvents(0.25, -0.25);
    StepParameterCells cells{0, 128, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f};
    EXPECT_FALSE(run(FileStep, "fk filter-lineparts", cells, out(), 0));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"no fk filter polygon in the trace selection list - "
                                                          "processing step fk filter-lineparts not possible"});
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(FkLinePartsTest, StoredFkFilterRunsOnTheWholeProfile)
{
    // In a stored sequence "fk filter" runs as "fk filter-sequence" over all traces, with the
    // polygon of its step file (wavenumber, frequency per line): here the whole image.
    const auto value = [](int t, int s) {
        return (1 + (t - 1) / 2 % 3) * 10.0 * std::sin(2.0 * std::numbers::pi * 4.0 * (s - 1) / 64.0);
    };
    writeProfile(40, 64, value);
    const std::string polygon = dir.file("POLYGON.TXT");
    {
        std::ofstream f(polygon);
        f << "-1e6 -1\n-1e6 1e6\n1e6 1e6\n1e6 -1\n";
    }
    ClearProcessingHistory(ProcessingSequence.Steps);
    ProcessingSequence.StepFileNames = {};
    ProcessingStepRecord& r = ProcessingSequence.Steps[0];
    SetStepLabel(r, "fk filter");
    r.GroupCode = 10;
    r.RealParams[0] = 1.0f;
    r.RealParams[1] = 1.0f;
    ProcessingSequence.StepFileNames[0] = polygon;
    ProcessingSequence.StepCount = 1;
    ParameterFilePath = header;
    SecondParameterFilePath = header;
    SlotFileName[1] = data;
    ProcessingLabelNumber = 1;
    bool nameReady = false, spare = false, stop = false, abort = false;
    RunProcessingSequence(nameReady, spare, stop, abort, true, 0, 1);
    EXPECT_FALSE(stop);
    EXPECT_FALSE(abort);
    EXPECT_TRUE(Dialogs().texts().empty());
    const auto traces = readAll(procFile("LINE.01T"));
    ASSERT_EQ(NumberOfTraces, 40);
    for (int t = 1; t <= 40; ++t)
        for (int s = 1; s <= 64; ++s)
            ASSERT_NEAR(traces[static_cast<std::size_t>(t - 1)][static_cast<std::size_t>(s - 1)], value(t, s), 1e-3);
    const ProcessingStepRecord last = lastHistoryEntry();
    EXPECT_EQ(StepLabel(last), "fk filter");
    EXPECT_EQ(+last.TypeCode, 1);
    EXPECT_EQ(+last.IntParams[0], 40);
    // No work pair is left in the project.
    for (const char* name : {"DUMMYDAT.DAT", "DUMMYDAT.PAR", "DUMMYDATB.DAT", "DUMMYDATB.PAR", "DUMMYDA1.DAT"})
        EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
}
