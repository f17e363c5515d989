// 3D projection and reconstruction: a compact bright body survives and an event of one line
// goes (thresholds worked by hand), the output's two values, an all-zero input, the cell
// sizes, the frequency refusal, a stop, and the run on a loaded volume in both index orders.

#include "filters2d/ProjectReconstruct3D.h"

#include "FkStepTestSupport.h"
#include "base/WorkerThreads.h"
#include "state/Volume3D.h"
#include "base/FileNames.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

using enum StepRunnerKind;

// A cosine of period 4 samples (1, 0, -1, 0, ...), whose envelope is 1.
double carrier(int s) { return std::cos(0.5 * std::numbers::pi * s); }

class ProjectionTest : public FkStepTest {
protected:
    std::string out() const { return procFile("PROJ.DAT"); }
    bool project(StepParameterCells cells) { return run(FileStep, "3D-project/reconstr.", cells, out()); }
    // ns data, traces and lines 0.5 m apart, 1 ns samples: with k = 1, 100 MHz and 0.1 m/ns the
    // wavelength is 1 m (2 traces, raised to 10) and the period 10 ns (10 samples).
    static constexpr StepParameterCells Cells10{1, 0, 0, 0, 100.0f, 0.1f, 2.0f, 2.0f};
    // Cells10 in direction mode p1 with factors 1 (time cells) and p7 (lateral projections).
    static StepParameterCells modeCells(int p1, float p7)
    {
        StepParameterCells cells = Cells10;
        cells.P1 = p1;
        cells.P6 = 1.0f;
        cells.P7 = p7;
        return cells;
    }
};

} // namespace

TEST_F(ProjectionTest, BrightBlockSurvivesAndAnEventOfOneLineGoes)
{
    // 100 lines of 100 traces, 512 samples. Block: lines 21..30, traces 31..40, samples
    // 201..210, amplitude 1000; event: all traces of line 50, the same samples, amplitude 100.
    // Timeslice 201..210: envelope sum Et = 100 x 100 + 100 x 1000 = 110000, so the lateral
    // thresholds are Et x 10 x 2 / 10000 = 220: a cell sum over lines is 10 x 1000 for the
    // block but 100 for the event. Energy of a trace over the time cell: 5 x 1000^2 (block),
    // 5 x 100^2 (event); threshold (100 x 5e6 + 100 x 5e4) x 2 / 10000 = 101000.
    writeLines(std::vector<int>(100, 100), 512, [](int l, int p, int s) {
        if (s < 201 || s > 210) return 0.0;
        if (l >= 21 && l <= 30 && p >= 31 && p <= 40) return 1000.0 * carrier(s);
        if (l == 50) return 100.0 * carrier(s);
        return 0.0;
    }, 0.5f, 0.5f, 1.0f);
    StepParameterCells cells = Cells10;
    ASSERT_TRUE(project(cells));
    readHeader(DataFilePairRule(out()));
    ASSERT_EQ(NumberOfTraces, 10000);
    int bright = 0;
    for (int i = 1; i <= 10000; ++i) {
        const int l = (i - 1) / 100 + 1, p = (i - 1) % 100 + 1;
        std::vector<float> s;
        const TraceHeader h = ReadTestTrace(out(), i, &s);
        ASSERT_EQ(+h.EnsembleNo, l);
        const bool inBlock = l >= 21 && l <= 30 && p >= 31 && p <= 40;
        for (int k = 1; k <= 512; ++k) {
            const float v = s[static_cast<std::size_t>(k - 1)];
            ASSERT_TRUE(v == 0.0f || v == 800.0f) << i << " " << k << " " << v;
            if (v != 0.0f) {
                ASSERT_TRUE(inBlock && k >= 201 && k <= 210) << i << " " << k;
                ++bright;
            }
        }
    }
    EXPECT_EQ(bright, 1000);
    const ProcessingStepRecord last = lastHistoryEntry();
    EXPECT_EQ(StepLabel(last), "3D-project/reconstr.");
    EXPECT_EQ(+last.TypeCode, 1);
    const float p4 = last.RealParams[0];
    EXPECT_FLOAT_EQ(p4, 100.0f);
}

TEST_F(ProjectionTest, AllZeroInputGivesZeros)
{
    writeLines({12, 12, 7}, 30, [](int, int, int) { return 0.0; }, 0.5f, 0.5f, 1.0f);
    StepParameterCells cells = Cells10;
    ASSERT_TRUE(project(cells));
    const auto image = readAll(out());
    ASSERT_EQ(image.size(), 31u);
    for (const auto& t : image)
        for (float v : t) ASSERT_EQ(v, 0.0f);
}

TEST_F(ProjectionTest, CellSizesFromWavelengthPeriodAndDirections)
{
    // lambda = 1000 x 0.1 / 100 = 1 m, period 10 ns; k = 4: 40 traces of 0.1 m, 16 lines of
    // 0.25 m, 80 samples of 0.5 ns; limited to 100 traces, 12 lines, 60 samples.
    TimeDimension = "ns";
    DistanceDimension = "METER";
    TraceIncrement = 0.1f;
    LineIncrement = 0.25f;
    TimeIncrement = 0.5f;
    struct Case {
        int k, p1, nx, ny, S;
        ProjectionCellSizes expected;
    };
    const Case cases[] = {
        {4, 0, 100, 30, 100, {40, 16, 80}},
        {4, 0, 100, 12, 60, {40, 12, 60}},
        {4, 1, 100, 30, 100, {40, 16, 1}},
        {4, 2, 100, 30, 100, {40, 1, 80}},
        {4, 3, 100, 30, 100, {1, 16, 80}},
        {4, 7, 100, 30, 100, {40, 16, 80}},
        {1, 0, 100, 30, 100, {10, 10, 20}}, // 10 traces, 4 lines raised to 10, 20 samples
        {1, 0, 6, 3, 8, {6, 3, 8}},         // raised to 10, then cut to the volume
    };
    for (const Case& c : cases) {
        const ProjectionCellSizes got = ComputeProjectionCellSizes(c.k, c.p1, 100.0f, 0.1f, c.nx, c.ny, c.S);
        EXPECT_EQ(got.X, c.expected.X) << c.k << " " << c.p1;
        EXPECT_EQ(got.Y, c.expected.Y) << c.k << " " << c.p1;
        EXPECT_EQ(got.T, c.expected.T) << c.k << " " << c.p1;
    }
    // Centimetres: a wavelength of 100 cm over traces of 10 cm.
    DistanceDimension = "CM";
    TraceIncrement = 10.0f;
    EXPECT_EQ(ComputeProjectionCellSizes(4, 0, 100.0f, 0.1f, 100, 30, 100).X, 40);
}

TEST_F(ProjectionTest, NoNominalFrequencyIsRefusedWithItsMessage)
{
    writeLines({12, 12}, 30, [](int, int p, int s) { return p * s; }, 0.5f, 0.5f, 1.0f);
    StepParameterCells cells = Cells10;
    cells.P4 = 0.0f;
    EXPECT_FALSE(project(cells));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"nominal frequency <= 0"});
    EXPECT_FALSE(fs::exists(out()));
}

TEST_F(ProjectionTest, AStopWritesNothing)
{
    writeLines({30, 30}, 30, [](int, int p, int s) { return p * s; }, 0.5f, 0.5f, 1.0f);
    CancellingProgress stop("generating attribute-trace no: ");
    SetProgressReporter(&stop);
    StepParameterCells cells = Cells10;
    EXPECT_FALSE(project(cells));
    SetProgressReporter(nullptr);
    EXPECT_FALSE(fs::exists(out()));
}

// The attribute traces and the cells are computed on several threads (the last cell of a row
// or column, which overlaps, with the one before it): every direction mode gives the output of
// one thread to the last bit, on a block whose sides leave such cells.
TEST_F(ProjectionTest, ThreadsGiveTheOutputOfOneThread)
{
    std::vector<double> values(23 * 27 * 64);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = std::fmod(i * 7919.0, 2003.0) - 1000.0;
    writeLines(std::vector<int>(23, 27), 64,
               [&](int l, int p, int s) { return values[static_cast<std::size_t>(((l - 1) * 27 + p - 1) * 64 + s - 1)]; },
               0.5f, 0.5f, 1.0f);
    for (int p1 : {0, 1, 2, 3}) {
        SCOPED_TRACE(p1);
        const StepParameterCells cells = modeCells(p1, 1.0f);
        std::vector<std::vector<std::vector<float>>> outputs;
        for (int threads : {1, 3, 0}) {
            MaxWorkerThreads = threads;
            readHeader(header); // the input's header variables, not the last output's
            ASSERT_TRUE(project(cells)) << threads;
            outputs.push_back(readAll(out()));
        }
        EXPECT_EQ(outputs[1], outputs[0]);
        EXPECT_EQ(outputs[2], outputs[0]);
        // Some samples pass and some do not.
        int set = 0;
        for (const auto& t : outputs[0]) set += static_cast<int>(std::count_if(t.begin(), t.end(), [](float v) { return v != 0.0f; }));
        EXPECT_GT(set, 0);
        EXPECT_LT(set, 23 * 27 * 64);
    }
}

namespace {

// A loaded volume of 30 traces per line and 20 lines, 64 samples: a block of traces 11..20,
// lines 1..10, samples 21..30 of amplitude 1001 (0.8 x 1001 = 800.8, stored as 801).
class ProjectionVolumeTest : public ProjectionTest {
protected:
    void load(bool lineFirst)
    {
        TimeDimension = "ns";
        DistanceDimension = "METER";
        TraceIncrement = LineIncrement = 0.5f;
        TimeIncrement = 1.0f;
        SamplesPerTrace = 64;
        ASSERT_TRUE(lineFirst ? Volume3D.allocate(21, 31, 65) : Volume3D.allocate(31, 21, 65));
        for (int x = 1; x <= 30; ++x)
            for (int y = 1; y <= 20; ++y)
                for (int s = 21; s <= 30; ++s)
                    if (x >= 11 && x <= 20 && y <= 10)
                        cell(lineFirst, x, y, s) = static_cast<std::int16_t>(std::lround(1001.0 * carrier(s)));
    }
    static std::int16_t& cell(bool lineFirst, int x, int y, int s)
    {
        return lineFirst ? Volume3D(y, x, s) : Volume3D(x, y, s);
    }
    static constexpr ProjectionSettings Settings{1, 0, 0, 0, 100.0f, 0.1f, 2.0f, 2.0f};
};

} // namespace

TEST_F(ProjectionVolumeTest, ReconstructsInPlaceInBothIndexOrders)
{
    for (const bool lineFirst : {false, true}) {
        load(lineFirst);
        bool error = false;
        ProjectAndReconstruct3D(error, "", Settings, true, 20, 30, 1, lineFirst ? 1 : 0);
        ASSERT_FALSE(error);
        int bright = 0;
        for (int x = 1; x <= 30; ++x)
            for (int y = 1; y <= 20; ++y)
                for (int s = 1; s <= 64; ++s) {
                    const std::int16_t v = cell(lineFirst, x, y, s);
                    const bool inBlock = x >= 11 && x <= 20 && y <= 10 && s >= 21 && s <= 30;
                    ASSERT_EQ(v, inBlock ? 801 : 0) << lineFirst << " " << x << " " << y << " " << s;
                    bright += v != 0;
                }
        EXPECT_EQ(bright, 1000);
        EXPECT_TRUE(Dialogs().messages().empty());
        Volume3D.release();
    }
}

TEST_F(ProjectionVolumeTest, AStopKeepsTheVolume)
{
    load(false);
    std::vector<std::int16_t> before(Volume3D.data(), Volume3D.data() + 31 * 21 * 65);
    CancellingProgress stop("processing cell no: ");
    SetProgressReporter(&stop);
    bool error = false;
    ProjectAndReconstruct3D(error, "", Settings, true, 20, 30, 1, 0);
    SetProgressReporter(nullptr);
    EXPECT_TRUE(error);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), Volume3D.data()));
}

TEST_F(ProjectionVolumeTest, SecondVolumeAndCountsBeyondTheVolume)
{
    // The secondary volume is taken for choice 2; counts larger than the volume are cut.
    load(false);
    Volume3D.swap(Volume3DSecond);
    bool error = false;
    ProjectAndReconstruct3D(error, "", Settings, true, 500, 500, 2, 0);
    ASSERT_FALSE(error);
    EXPECT_EQ(Volume3DSecond(15, 5, 25), 801);
    EXPECT_EQ(Volume3DSecond(25, 5, 25), 0);
    Volume3DSecond.release();
}

namespace {

// FNV-1a over bytes, 64 bits.
std::uint64_t checksumOf(const void* data, std::size_t n, std::uint64_t h = 14695981039346656037ull)
{
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

// An irregular field (no value repeats along a trace, line or sample) with a brighter body.
double fieldValue(int l, int p, int s)
{
    const double body = (l >= 4 && l <= 14 && p >= 6 && p <= 19 && s >= 20 && s <= 44) ? 900.0 : 0.0;
    return std::fmod(l * 7919.0 + p * 104729.0 + s * 1299709.0, 2003.0) - 1000.0 + body * carrier(s);
}

} // namespace

// The volumes and files of the run before its passes were shared out over the threads, to the
// last bit: the checksums were taken from that run (all four direction modes, a block whose
// sides leave overlapping cells, lines of unequal length in the file).
TEST_F(ProjectionTest, OutputsKeepTheirChecksums)
{
    const std::uint64_t volumeSums[] = {0x897ba2e154c68ad9ull, 0xc4747acab35756b0ull, 0xaf703657dca4767dull,
                                        0xaf703657dca4767dull};
    const std::uint64_t fileSums[] = {0x4f66b001024179f3ull, 0xc11e1abd657c4efdull, 0xa97ccb962f279d25ull,
                                      0xa97ccb962f279d25ull};
    const bool print = std::getenv("QUODAX_PRINT_PROJECTION_CHECKSUMS") != nullptr;
    std::vector<int> lengths(19, 26);
    lengths[5] = 21, lengths[18] = 9;
    writeLines(lengths, 64, [](int l, int p, int s) { return fieldValue(l, p, s); }, 0.5f, 0.5f, 1.0f);
    for (int p1 : {0, 1, 2, 3}) {
        SCOPED_TRACE(p1);
        const StepParameterCells cells = modeCells(p1, 1.2f);
        readHeader(header);
        ASSERT_TRUE(project(cells));
        std::uint64_t h = 14695981039346656037ull;
        for (const auto& t : readAll(out())) h = checksumOf(t.data(), t.size() * sizeof(float), h);
        if (print) std::printf("file %d 0x%016llxull\n", p1, static_cast<unsigned long long>(h));
        else EXPECT_EQ(h, fileSums[p1]);

        TimeDimension = "ns";
        DistanceDimension = "METER";
        TraceIncrement = LineIncrement = 0.5f;
        TimeIncrement = 1.0f;
        SamplesPerTrace = 64;
        ASSERT_TRUE(Volume3D.allocate(27, 20, 65));
        for (int x = 1; x <= 26; ++x)
            for (int y = 1; y <= 19; ++y)
                for (int s = 1; s <= 64; ++s) Volume3D(x, y, s) = static_cast<std::int16_t>(std::lround(fieldValue(y, x, s)));
        const ProjectionSettings settings{1, p1, 0, 0, 100.0f, 0.1f, 1.0f, 1.2f};
        bool error = false;
        ProjectAndReconstruct3D(error, "", settings, true, 19, 26, 1, 0);
        ASSERT_FALSE(error);
        const std::uint64_t v = checksumOf(Volume3D.data(), Volume3D.bytes());
        // Some samples pass and some do not.
        const auto set = std::count_if(Volume3D.data(), Volume3D.data() + Volume3D.bytes() / 2,
                                       [](std::int16_t a) { return a != 0; });
        EXPECT_GT(set, 0);
        EXPECT_LT(set, 26 * 19 * 64);
        if (print) std::printf("volume %d 0x%016llxull\n", p1, static_cast<unsigned long long>(v));
        else EXPECT_EQ(v, volumeSums[p1]);
        Volume3D.release();
    }
}

namespace {

// The bytes of a file.
std::vector<char> fileBytes(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

} // namespace

// A file of several read batches (lines of unequal length, so that positions stay empty, and
// cells that overlap at every side), in every record layout, headers varying from trace to
// trace: the output file, headers and all, is the same to the byte on one thread, three and
// every core, and the same as before the reading went beside the worker threads (the checksums
// were taken from that run).
TEST_F(ProjectionTest, ManyBatchesKeepEveryByteOfTheOutput)
{
    const int formats[] = {0, 1, 2, 3};
    const std::uint64_t sums[] = {0xaf9e01731a719501ull, 0xb4272546d8fc7c1dull, 0xc9727f65043e9dcbull, 0x8bc15d18329a8d1bull};
    const bool print = std::getenv("QUODAX_PRINT_PROJECTION_CHECKSUMS") != nullptr;
    std::vector<std::pair<int, int>> where; // line and position of each trace
    for (int l = 1; l <= 37; ++l)
        for (int p = 1; p <= 20 + (l * 7) % 12; ++p) where.emplace_back(l, p);
    // Traces of 4096 samples go 256 to a read batch: more than three batches.
    constexpr int S = 4096;
    ASSERT_GT(where.size(), 3u * 256u);
    for (int f = 0; f < 4; ++f) {
        const int format = formats[f];
        SCOPED_TRACE(format);
        TimeDimension = "ns";
        DistanceDimension = "METER";
        TraceIncrement = LineIncrement = 0.5f;
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        WriteTestDataFile(data, format, static_cast<int>(where.size()), S, [&](int t, TraceHeader& h, float* s) {
            const auto [l, p] = where[static_cast<std::size_t>(t - 1)];
            h.EnsembleNo = l;
            h.Distance = 0.5 * (p - 1);
            h.ShotX = 3.25 * t;
            for (int k = 1; k <= S; ++k) s[k] = static_cast<float>(fieldValue(l, p, k));
        });
        readHeader(header);
        const StepParameterCells cells = modeCells(0, 1.2f);
        std::vector<std::vector<char>> outputs;
        for (int threads : {1, 3, 0}) {
            MaxWorkerThreads = threads;
            readHeader(header);
            ASSERT_TRUE(project(cells)) << threads;
            outputs.push_back(fileBytes(out()));
        }
        MaxWorkerThreads = 0;
        ASSERT_FALSE(outputs[0].empty());
        EXPECT_TRUE(outputs[1] == outputs[0]);
        EXPECT_TRUE(outputs[2] == outputs[0]);
        const std::uint64_t h = checksumOf(outputs[0].data(), outputs[0].size());
        if (print) std::printf("batches %d 0x%016llxull\n", format, static_cast<unsigned long long>(h));
        else EXPECT_EQ(h, sums[f]);
        // Some samples pass and some do not, and the input's own headers come out again.
        const auto image = readAll(out());
        int set = 0;
        for (const auto& t : image) set += static_cast<int>(std::count_if(t.begin(), t.end(), [](float v) { return v != 0.0f; }));
        EXPECT_GT(set, 0);
        EXPECT_LT(set, static_cast<int>(where.size()) * S);
        for (int t : {1, 300, static_cast<int>(where.size())})
            EXPECT_EQ(static_cast<double>(ReadTestTrace(out(), t).ShotX), 3.25 * t) << t;
    }
}
