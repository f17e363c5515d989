// "2D-Walsh spectrum" and "2D-Walsh filter": the coefficient image of a window, a Walsh
// function landing in its sequency cell, bandpass and notch polygons, and the refusals.

#include "support/TestPaths.h"
#include "filters2d/WalshSteps.h"

#include "FkStepTestSupport.h"
#include "base/ProcessingHistory.h"
#include "processing/fk/FkArrays.h"
#include "base/FileNames.h"
#include "support/CommandOutput.h"

#include <bit>
#include <filesystem>
#include <fstream>
#include <cmath>
#include <numbers>

namespace {

using enum StepRunnerKind;

// The Walsh function of sequency k over n points (n a power of two), found independently of
// the transform: the row of the natural-order Hadamard matrix, (-1)^popcount(r & x), whose
// sign changes k times.
std::vector<int> walshFunction(int k, int n)
{
    for (int r = 0; r < n; ++r) {
        std::vector<int> row(static_cast<std::size_t>(n));
        for (int x = 0; x < n; ++x) row[static_cast<std::size_t>(x)] = std::popcount(static_cast<unsigned>(r & x)) % 2 ? -1 : 1;
        int changes = 0;
        for (int x = 1; x < n; ++x) changes += row[static_cast<std::size_t>(x)] != row[static_cast<std::size_t>(x - 1)];
        if (changes == k) return row;
    }
    return {};
}

void listPolygon(std::initializer_list<std::pair<int, float>> points)
{
    ListImagePolygon(points);
}

class WalshStepTest : public FkStepTest {
protected:
    // 120 traces of 320 samples, a smooth field.
    void writeField()
    {
        writeProfile(120, 320, [](int t, int s) {
            return 100.0 * std::sin(0.07 * t + 0.031 * s) + 30.0 * std::cos(0.013 * t * s);
        }, 0.05f, 0.1f);
        XStart = 2.0;
        XEnd = 2.0 + 119 * 0.05;
        ASSERT_TRUE(WriteParameterFile(false));
    }
    // The field as a project's raw line, ROHDATA/LINE.DAT, for the flow runner.
    void writeFieldInRawData()
    {
        std::filesystem::create_directories(dir.path() / "ROHDATA");
        data = dir.file("ROHDATA/LINE.DAT");
        header = DataFilePairRule(data);
        writeField();
    }
    std::string image() const { return procFile("WALSH.DAT"); }
    std::string filtered() const { return procFile("LINE.03T"); }
    std::vector<std::vector<float>> spectrum(float t1 = 11, float t2 = 110, float s1 = 1, float s2 = 300)
    {
        StepParameterCells cells{0, 0, 0, 0, t1, t2, s1, s2};
        EXPECT_TRUE(run(FileStep, "2D-Walsh spectrum", cells, image()));
        return readAll(image());
    }
    bool filter(StepParameterCells cells)
    {
        readHeader(DataFilePairRule(image()));
        ProcessingLabelNumber = 3;
        return run(FileStep, "2D-Walsh filter", cells, procFile("UNUSED.DAT"), 0, image());
    }
    std::vector<std::vector<float>> window(int t1, int t2, int samples)
    {
        std::vector<std::vector<float>> all = readAll(data), w;
        for (int t = t1; t <= t2; ++t)
            w.emplace_back(all[static_cast<std::size_t>(t - 1)].begin(), all[static_cast<std::size_t>(t - 1)].begin() + samples);
        return w;
    }
};

} // namespace

TEST_F(WalshStepTest, AWindowOf100By300GivesA128By512Image)
{
    writeField();
    StepParameterCells cells{0, 0, 0, 0, 11.0f, 110.0f, 1.0f, 300.0f};
    ASSERT_TRUE(run(FileStep, "2D-Walsh spectrum", cells, image()));
    // The header the step wrote, as it left it (the header reader strips the blanks).
    EXPECT_EQ(DistanceDimension, " ");
    EXPECT_EQ(TimeDimension, " ");
    EXPECT_EQ(+cells.TypeCode, 0); // the window goes to the history entry only
    const auto img = readAll(image());
    EXPECT_EQ(NumberOfTraces, 128);
    EXPECT_EQ(SamplesPerTrace, 512);
    EXPECT_EQ(img.size(), 128u);
    EXPECT_FLOAT_EQ(TimeIncrement, 1.0f);
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f);
    EXPECT_DOUBLE_EQ(StartTime, 0.0);
    EXPECT_EQ(UserAxisText1, "X_Coeff.");
    EXPECT_EQ(UserAxisText2, "Y_Coeff.");
    const ProcessingStepRecord h = lastHistoryEntry();
    EXPECT_EQ(StepLabel(h), "2D-Walsh spectrum");
    EXPECT_EQ(+h.TypeCode, 11);
    EXPECT_EQ(+h.IntParams[0], 110);
    EXPECT_EQ(+h.IntParams[1], 1);
    EXPECT_EQ(+h.IntParams[2], 300);
    EXPECT_TRUE(WalshSpectrumLeft.Valid);
}

TEST_F(WalshStepTest, AWalshFunctionLandsInItsSequencyCell)
{
    struct Case {
        int kx, kt;
    } cases[] = {{0, 0}, {3, 5}, {31, 1}, {17, 62}};
    for (const Case& c : cases) {
        const std::vector<int> wx = walshFunction(c.kx, 32), wt = walshFunction(c.kt, 64);
        writeProfile(32, 64, [&](int t, int s) {
            return 7.0 * wx[static_cast<std::size_t>(t - 1)] * wt[static_cast<std::size_t>(s - 1)];
        });
        const auto img = spectrum(1, 32, 1, 64);
        ASSERT_EQ(img.size(), 32u);
        for (int h = 0; h < 32; ++h)
            for (int p = 0; p < 64; ++p)
                ASSERT_NEAR(img[h][p], h == c.kx && p == c.kt ? 7.0 : 0.0, 1e-4) << c.kx << " " << c.kt << " " << h << " " << p;
    }
}

TEST_F(WalshStepTest, BandpassOverTheWholeImageReturnsTheWindow)
{
    writeField();
    const auto expected = window(11, 110, 300);
    readHeader(header);
    spectrum();
    listPolygon({{-5, -10.0f}, {-5, 1e6f}, {500, 1e6f}, {500, -10.0f}});
    ASSERT_TRUE(filter({0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(SelectedTraceCount, 0);
    const auto out = readAll(filtered());
    EXPECT_EQ(NumberOfTraces, 100);
    EXPECT_EQ(SamplesPerTrace, 300);
    EXPECT_LT(RelativeRmsDifference(out, expected), 1e-5);
    EXPECT_NEAR(XStart, 2.0 + 10 * 0.05, 1e-6);
    EXPECT_NEAR(+ReadTestTrace(filtered(), 4).Distance, 13 * 0.05, 1e-6);
    EXPECT_EQ(StepLabel(lastHistoryEntry()), "2D-Walsh filter");
    EXPECT_FALSE(WalshSpectrumLeft.Valid);
}

TEST_F(WalshStepTest, NotchOverTheUpperSequenciesZeroesExactlyThem)
{
    writeField();
    readHeader(header);
    const auto before = spectrum();
    // Image times 256 .. beyond: samples 257..512 of every trace.
    listPolygon({{1, 256.0f}, {1, 1e6f}, {200, 1e6f}, {200, 256.0f}});
    ASSERT_TRUE(filter({0, 0, 1, 0, 1.0f, 1.0f, 0.0f, 0.0f}));
    readHeader(DataFilePairRule(image()));
    const auto after = readAll(image());
    ASSERT_EQ(after.size(), 128u);
    for (int h = 0; h < 128; ++h)
        for (int p = 0; p < 512; ++p)
            ASSERT_EQ(after[h][p], p >= 256 ? 0.0f : before[h][p]) << h << " " << p;
    EXPECT_EQ(+ReadTestTrace(image(), 5).TraceNumber, 0); // cleared headers
}

TEST_F(WalshStepTest, TheFilterRefusesWithoutTheSpectrumOfThisImage)
{
    writeField();
    readHeader(header);
    spectrum();
    listPolygon({{1, 0.0f}, {1, 1e6f}, {200, 1e6f}, {200, 0.0f}});
    ProfileArray2D.release(); // the array is gone
    EXPECT_FALSE(filter({0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(std::filesystem::exists(filtered()));
}

// The flow runner gives the filter its polygon as the step's file, lines "column time" of the
// coefficient image: a polygon round the whole image passes the window unchanged (the Walsh
// transform and its inverse), and without the file the filter is refused before it writes.
TEST_F(WalshStepTest, TheFlowRunnerReadsThePolygonFromTheStepFile)
{
    writeFieldInRawData();
    const auto expected = window(11, 110, 300);
    const std::string flow = dir.file("walsh.pfl");
    const std::string write = "printf '2D-Walsh spectrum 10 0 0 0 0 11 110 1 300\\n2D-Walsh filter 10 0 0 0 0 1 100 1 256\\n' | '" +
                              std::string(QUODAX_RUNFLOW) + "' --write '" + flow + "'";
    ASSERT_EQ(CommandOutput(write), "");
    std::ofstream(dir.file("POLYGON.TXT")) << "-5 -10\n-5 1000000\n500 1000000\n500 -10\n";
    struct Case {
        const char* file;
        const char* printed; // the start of what the run prints
    } cases[] = {
        {"POLYGON.TXT", ""},
        {"", "2D-Walsh filter (step 2): no Walsh filter polygon in the trace selection list - processing step 2D-Walsh "
             "filter not possible - in the flow over "},
    };
    const std::string output = dir.file("PROCDATA/LINE.01T");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove(output);
        std::string run = "'" + std::string(QUODAX_RUNFLOW) + "' '" + flow + "' '" + data + "'";
        if (*c.file) run += " --file 2 '" + dir.file(c.file) + "'";
        const std::string printed = CommandOutput(run);
        if (!*c.printed) {
            ASSERT_EQ(printed, output + "\n" + dir.file("PROCDATA/LINE.01R") + "\n");
            const auto out = readAll(output);
            ASSERT_EQ(out.size(), 100u);
            EXPECT_LT(RelativeRmsDifference(out, expected), 1e-5);
        } else {
            EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << printed;
            EXPECT_FALSE(std::filesystem::exists(output));
        }
    }
}

// The pair in a flow among other steps: the filtered window goes on to the next step, and the
// flow's output is named after the flow's input, wherever the pair stands. Expected: the window
// of the field (the polygon round the whole image passes it), times 2 for each "multiplication"
// by 2 before or after the pair.
TEST_F(WalshStepTest, ThePairRunsAmongOtherStepsOfAFlow)
{
    writeFieldInRawData();
    const auto window100 = window(11, 110, 300);
    std::ofstream(dir.file("POLYGON.TXT")) << "-5 -10\n-5 1000000\n500 1000000\n500 -10\n";
    const std::string spectrumLine = "2D-Walsh spectrum 10 0 0 0 0 11 110 1 300",
                      filterLine = "2D-Walsh filter 10 0 0 0 0 1 100 1 256",
                      twice = "multiplication 0 0 0 0 0 2 0 0 100";
    const struct Case {
        const char* name;
        std::vector<std::string> lines;
        int filterStep;  // the place of the filter, whose file the polygon is
        float factor;
    } cases[] = {
        {"a step after the pair", {spectrumLine, filterLine, twice}, 2, 2.0f},
        {"a step before the pair", {twice, spectrumLine, filterLine}, 3, 2.0f},
        {"steps before and after", {twice, spectrumLine, filterLine, twice}, 3, 4.0f},
    };
    const std::string output = dir.file("PROCDATA/LINE.01T");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(dir.path() / "PROCDATA");
        const std::string flow = dir.file("walsh.pfl");
        std::string lines;
        for (const std::string& l : c.lines) lines += l + "\\n";
        ASSERT_EQ(CommandOutput("printf '" + lines + "' | '" + std::string(QUODAX_RUNFLOW) + "' --write '" + flow + "'"), "");
        const std::string printed = CommandOutput("'" + std::string(QUODAX_RUNFLOW) + "' '" + flow + "' '" + data +
                                                  "' --file " + std::to_string(c.filterStep) + " '" +
                                                  dir.file("POLYGON.TXT") + "'");
        ASSERT_EQ(printed, output + "\n" + dir.file("PROCDATA/LINE.01R") + "\n");
        auto expected = window100;
        for (auto& t : expected)
            for (float& v : t) v *= c.factor;
        const auto out = readAll(output);
        ASSERT_EQ(out.size(), 100u);
        EXPECT_LT(RelativeRmsDifference(out, expected), 1e-5);
        // No other pair is left in the project's folders.
        std::vector<std::string> left;
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "PROCDATA"))
            if (e.path() != output && e.path() != dir.file("PROCDATA/LINE.01R")) left.push_back(e.path().string());
        EXPECT_EQ(left, std::vector<std::string>{});
    }
}
