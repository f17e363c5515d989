// Filtering every timeslice of a 3D file: lines of different lengths, the unfiltered
// round trip, speckle and Walsh per slice against the filters run on hand-made slices, a stop
// in one slice, and the memory question.

#include "filters2d/TimesliceFilter.h"

#include "StepTestSupport.h"
#include "filters2d/SpeckleFilter.h"
#include "platform/MemoryStatus.h"
#include "base/FileNames.h"

#include "support/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

// Lines of 5, 3 and 5 traces (ensemble numbers 7, 8, 9), 6 samples.
constexpr int LineLength[] = {5, 3, 5};
constexpr int Samples = 6;

float valueAt(int line, int position, int k) { return static_cast<float>(100 * line + 10 * position + k * k); }

// Every test filters the same input of 13 traces. The file stores them as one sequence, and
// traceLine turns a trace number back into the line and position from which valueAt gives the
// expected samples.
class TimesliceTest : public StepFileTest {
protected:
    void SetUp() override
    {
        StepFileTest::SetUp();
        TimeIncrement = 1.0f;
        TraceIncrement = 0.25f;
        LineIncrement = 0.5f;
        StartTime = 0.0;
        std::vector<std::pair<int, int>> where; // line, position of each trace
        for (int l = 1; l <= 3; ++l)
            for (int p = 1; p <= LineLength[l - 1]; ++p) where.emplace_back(l, p);
        WriteTestDataFile(data, 3, 13, Samples, [&](int i, TraceHeader& h, float* s) {
            const auto [l, p] = where[static_cast<std::size_t>(i - 1)];
            h.EnsembleNo = 6 + l;
            h.Distance = p * 0.25;
            for (int k = 1; k <= Samples; ++k) s[k] = valueAt(l, p, k);
        });
        out = procFile("TS.DAT");
        pointStepAt(out);
        traceLine = {};
        for (int l = 1; l <= 3; ++l)
            for (int p = 1; p <= LineLength[l - 1]; ++p) traceLine.emplace_back(l, p);
    }
    // Returns true when the step reports no error. The cells are a copy, so nothing the step
    // changes in them reaches the test.
    bool run(const std::string& label, StepParameterCells cells)
    {
        bool error = false;
        FilterTimeslices3D(error, label, cells);
        return !error;
    }
    // The step works through shared file names. After a run, and also after a stopped one, slot 1
    // must name the input again and the result paths the output, or whatever follows would work on
    // a slice file.
    void expectNamesBack()
    {
        EXPECT_EQ(SlotFileName[1], data);
        EXPECT_EQ(StepResultDataFilePath, out);
        EXPECT_EQ(StepResultParameterFilePath, DataFilePairRule(out));
    }
    std::string out;
    std::vector<std::pair<int, int>> traceLine;
};


} // namespace

TEST_F(TimesliceTest, AnotherLabelReturnsTheInputAndShortLinesHoldZeros)
{
    ASSERT_TRUE(run("average xy-filter", {}));
    expectNamesBack();
    readHeader(DataFilePairRule(out));
    EXPECT_EQ(NumberOfTraces, 13);
    for (int i = 1; i <= 13; ++i) {
        const auto [l, p] = traceLine[static_cast<std::size_t>(i - 1)];
        const std::vector<float> got = samplesOf(out, i);
        for (int k = 1; k <= Samples; ++k) EXPECT_EQ(got[static_cast<std::size_t>(k - 1)], valueAt(l, p, k)) << i;
        EXPECT_EQ(+ReadTestTrace(out, i).EnsembleNo, 6 + l);
    }
    // The slice work pairs were the run's own and went with it.
    for (const std::string& entry : FolderEntries(dir.path())) EXPECT_NE(entry.rfind("DUMMY", 0), 0u) << entry;
}

TEST_F(TimesliceTest, TheSliceWorkPairsAreTheRunsOwnAndNeverWriteThroughALink)
{
    // Links at the shared work names of older versions lead to a file of the user's: each
    // filter writes its slices beside them, gives the result it gives without them, and leaves
    // no work pair of its own.
    const std::string victim = dir.file("KEEP.TXT");
    { std::ofstream(victim) << "the user's own\n"; }
    const std::vector<std::string> planted = {"DUMMYDAT.DAT", "DUMMYDAT.PAR", "DUMMYDA1.DAT", "DUMMYDA1.PAR"};
    for (const std::string& name : planted) std::filesystem::create_symlink(victim, dir.file(name));
    const StepParameterCells speckle{0, 0, 0, 0, 3.0f, 0.5f, 0.0f, 0.0f};
    // Each filter runs twice, with the links in place and with them moved aside, and both outputs
    // must match byte for byte. The first result is read into memory because the second run writes
    // to the same path.
    for (const auto& [label, cells] : {std::pair{std::string("average xy-filter"), StepParameterCells{}},
                                       std::pair{std::string("speckle filter"), speckle}}) {
        ASSERT_TRUE(run(label, cells)) << label;
        const std::string result = ReadWholeFile(out);
        // Renaming moves the link itself and leaves the file it leads to alone.
        for (const std::string& name : planted) std::filesystem::rename(dir.file(name), dir.file(name + ".aside"));
        ASSERT_TRUE(run(label, cells)) << label;
        EXPECT_EQ(ReadWholeFile(out), result) << label;
        // The links must be back before the folder is listed: a name such as DUMMYDAT.DAT.aside
        // starts with DUMMY but is not in the planted list, so it would count as a leftover.
        for (const std::string& name : planted) std::filesystem::rename(dir.file(name + ".aside"), dir.file(name));
        EXPECT_EQ(ReadWholeFile(victim), "the user's own\n") << label;
        // Looks at the link and not at its target, so a link replaced by an ordinary file is
        // noticed even though the user's file is unchanged.
        for (const std::string& name : planted) EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name))) << label << " " << name;
        for (const std::string& entry : FolderEntries(dir.path()))
            EXPECT_TRUE(std::find(planted.begin(), planted.end(), entry) != planted.end() || entry.rfind("DUMMY", 0) != 0)
                << label << " " << entry;
    }
}

TEST_F(TimesliceTest, SpeckleOnEverySliceEqualsTheFilterOnEachSlice)
{
    StepParameterCells cells{0, 0, 0, 0, 3.0f, 0.5f, 0.0f, 0.0f}; // Lee, h = 1, nu = 0.5
    ASSERT_TRUE(run("speckle filter", cells));
    expectNamesBack();
    // Each slice by hand: 5 positions x 3 lines, zeros where line 2 stops.
    std::vector<std::vector<std::vector<float>>> expected(Samples + 1);
    for (int k = 1; k <= Samples; ++k) {
        // New work data for each slice, so no slice sees values of the one before. The first index
        // is the position along the line, the second the line.
        SpeckleWorkData work(5, 3, 1, 1, 0.5f);
        for (int p = 1; p <= 5; ++p)
            for (int l = 1; l <= 3; ++l) work.input(p, l) = p <= LineLength[l - 1] ? valueAt(l, p, k) : 0.0f;
        RunSpeckleFilter(work, 5, {});
        expected[k].assign(6, std::vector<float>(4, 0.0f));
        for (int p = 1; p <= 5; ++p)
            for (int l = 1; l <= 3; ++l) expected[k][p][l] = work.output(p, l);
    }
    readHeader(DataFilePairRule(out));
    ASSERT_EQ(NumberOfTraces, 13);
    // Guards against an empty success: if the filter returned its input, both sides would agree
    // above, so at least one sample has to differ from the input.
    bool changed = false;
    for (int i = 1; i <= 13; ++i) {
        const auto [l, p] = traceLine[static_cast<std::size_t>(i - 1)];
        const std::vector<float> got = samplesOf(out, i);
        for (int k = 1; k <= Samples; ++k) {
            EXPECT_FLOAT_EQ(got[static_cast<std::size_t>(k - 1)], expected[k][p][l]) << i << " " << k;
            changed |= got[static_cast<std::size_t>(k - 1)] != valueAt(l, p, k);
        }
    }
    EXPECT_TRUE(changed);
}

TEST_F(TimesliceTest, WalshBandpassOverEverySliceKeepsTheData)
{
    int n = 0;
    // The corners go round a rectangle, each sharing a coordinate with the next so that the sides
    // don't cross. It reaches far beyond the 5 positions and 3 lines of a slice, so the band holds
    // everything and the data should return, to within 1e-3 for the rounding of the transform.
    // Slot 0 of the selection arrays is not used.
    for (const auto& [trace, time] : std::initializer_list<std::pair<int, float>>{{-5, -10.0f}, {-5, 1e6f}, {500, 1e6f}, {500, -10.0f}}) {
        ++n;
        SelectedTraces[static_cast<std::size_t>(n)] = trace;
        SelectedValues[static_cast<std::size_t>(n)] = time;
    }
    SelectedTraceCount = n;
    ASSERT_TRUE(run("2D-Walsh filter", {0, 0, 0, 0, 1.0f, 1.0f, 0.0f, 0.0f}));
    EXPECT_EQ(SelectedTraceCount, 4); // a slice keeps the polygon
    readHeader(DataFilePairRule(out));
    for (int i = 1; i <= 13; ++i) {
        const auto [l, p] = traceLine[static_cast<std::size_t>(i - 1)];
        const std::vector<float> got = samplesOf(out, i);
        for (int k = 1; k <= Samples; ++k) EXPECT_NEAR(got[static_cast<std::size_t>(k - 1)], valueAt(l, p, k), 1e-3) << i;
    }
}

TEST_F(TimesliceTest, AStopInSliceThreeWritesNothing)
{
    CancellingProgress stop("processing timeslice no: 3 of");
    SetProgressReporter(&stop);
    StepParameterCells cells{0, 0, 0, 0, 3.0f, 0.5f, 0.0f, 0.0f};
    // An EXPECT and not an ASSERT, so a failure still reaches the next line. The reporter is a
    // local object, and its pointer must be withdrawn before the object ends.
    EXPECT_FALSE(run("speckle filter", cells));
    SetProgressReporter(nullptr);
    EXPECT_FALSE(std::filesystem::exists(out));
    expectNamesBack();
    EXPECT_EQ(NumberOfTraces, 13); // the input's header again
    // A slice has the 3 lines as its samples, so a slice header left behind in the shared
    // variables would show here as 3 instead of 6.
    EXPECT_EQ(SamplesPerTrace, Samples);
}

TEST_F(TimesliceTest, MemoryQuestionAnsweredNoWritesNothing)
{
    // The volume counts the filled-up lines: 5 positions x 3 lines x 6 samples x 4 bytes = 360.
    PhysicalMemoryOverride = 100; // the volume's 360 bytes exceed 80 bytes
    Dialogs().queueAnswer(mbNo);
    EXPECT_FALSE(run("speckle filter", {0, 0, 0, 0, 3.0f, 0.5f, 0.0f, 0.0f}));
    EXPECT_FALSE(std::filesystem::exists(out));
    // An ASSERT, because back() on an empty list is undefined. The 360 bytes are less than one
    // kilobyte, so the message gives them as 0.
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(),
              "needed memory of 0 kybte exceeds 80 % of physical memory - do you want to proceed nevertheless?");
}

TEST_F(TimesliceTest, ALineIncrementNotAbove0IsNamedWithTheInput)
{
    // The line increment is the sample step of every timeslice: the input is named, not the
    // slice file of the project.
    for (const char* label : {"2D-Walsh filter", "speckle filter"}) {
        Dialogs().reset();
        // SetUp wrote the input with 0.5; here only the variable in memory changes. It is set in
        // each pass so that the second label starts from 0 whatever the first run left.
        LineIncrement = 0.0f;
        EXPECT_FALSE(run(label, {0, 0, 0, 0, 3.0f, 0.5f, 0.0f, 0.0f}));
        EXPECT_FALSE(std::filesystem::exists(out));
        // Compares the whole list, so a second message would fail too. Resetting the dialogs at
        // the top of the pass keeps the other label's message out.
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"line increment of " + data + " is not above 0 (0) - " +
                                                              "processing step " + label + " on its timeslices not possible"});
    }
}
