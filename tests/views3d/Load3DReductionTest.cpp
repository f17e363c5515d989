// Data sets above 2048 cells in a direction: the question, rescaling and subdividing.

#include "Load3DTestSupport.h"
#include "base/FileNames.h"
#include "base/WorkerThreads.h"

#include <numeric>

namespace {

class Load3DReduction : public ::testing::Test {
protected:
    void SetUp() override
    {
        ShowMax3DDataPointsDialog = [this] {
            ++questions;
            Volume3DRescale = answer == 'r';
            Volume3DSubdivide = answer == 's';
        };
    }
    TempDir dir;
    RecordingLoadWindow window;
    int questions = 0;
    char answer = 'c'; // r rescale, s subdivide, c cancel
};

TEST_F(Load3DReduction, RescaledSamplesKeepTheLastOfEachStep)
{
    struct Case {
        int samples, step, kept;
    };
    for (const Case& c : {Case{4096, 3, 1365}, Case{5000, 3, 1666}, Case{2049, 2, 1024}}) {
        const std::string name = dir.file("R.DAT");
        WriteVolumeFile(name, {.Ensembles = {1, 1}, .Samples = c.samples, .Value = [](int, int k) {
                                   return static_cast<float>(k);
                               }});
        answer = 'r';
        EXPECT_FALSE(LoadPrimary(window, name));
        EXPECT_EQ(Volume3DSampleStep, c.step);
        EXPECT_EQ(SamplesPerTrace, c.kept);
        EXPECT_EQ(Volume3DSampleCount, c.kept);
        EXPECT_FLOAT_EQ(TimeIncrement, 0.1f * static_cast<float>(c.step));
        EXPECT_EQ(Volume3DTraceStep, 1);
        EXPECT_EQ(Volume3D.length3(), c.kept + 1);
        // Cell sample s holds file sample s x step, the last one of its group.
        EXPECT_EQ(Cell(Volume3D, 1, 1, 1), c.step);
        EXPECT_EQ(Cell(Volume3D, 2, 1, c.kept), c.kept * c.step);
    }
    // 5000 = 3 x 1666 + 2: file samples 4999 and 5000 fall beyond the last cell; cell 1666
    // keeps 4998.
    EXPECT_EQ(questions, 3);
}

TEST_F(Load3DReduction, RescaledTracesAndLines)
{
    // 2050 traces in one line: step 2, 1025 cells, each keeping the second trace of its pair.
    const std::string name = dir.file("T.DAT");
    WriteVolumeFile(name, {.Ensembles = std::vector<int>(2050, 1), .Samples = 1, .Value = [](int t, int) {
                               return static_cast<float>(t);
                           }});
    answer = 'r';
    EXPECT_FALSE(LoadPrimary(window, name));
    EXPECT_EQ(Volume3DTraceCount, 1025);
    EXPECT_EQ(Volume3DTraceStep, 2);
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f);
    EXPECT_EQ(Cell(Volume3D, 1, 1, 1), 2);
    EXPECT_EQ(Cell(Volume3D, 1025, 1, 1), 2050);
    EXPECT_EQ(Volume3DLineStep, 1);
    EXPECT_FLOAT_EQ(LineIncrement, 2.0f);
}

// Rescaled traces and rescaled lines (a line of 2050 traces; 2050 lines of one trace) of 1024
// samples, loaded from the file's pages on one thread, on every core and on 3 and 4: each
// cell keeps the second trace of its pair however the threads share the traces out, as on
// one thread.
TEST_F(Load3DReduction, RescaledLoadsOnSeveralThreadsGiveTheCellsOfOneThread)
{
    std::vector<int> oneLine(2050, 1), linesOfOne(2050);
    std::iota(linesOfOne.begin(), linesOfOne.end(), 1);
    struct Case {
        const char* what;
        const std::vector<int>& ensembles;
        bool lines;
    };
    const std::string name = dir.file("P.DAT");
    answer = 'r';
    for (const Case& c : {Case{"traces", oneLine, false}, Case{"lines", linesOfOne, true}}) {
        SCOPED_TRACE(c.what);
        WriteVolumeFile(name, {.Ensembles = c.ensembles, .Samples = 1024, .Value = [](int t, int k) {
                                   return static_cast<float>(10 * t + k % 7);
                               }});
        std::vector<std::int16_t> oneThread;
        for (const int threads : {1, 0, 3, 4}) {
            SCOPED_TRACE(threads);
            MaxWorkerThreads = threads;
            EXPECT_FALSE(LoadPrimary(window, name));
            ASSERT_EQ(c.lines ? Volume3DLineCount : Volume3DTraceCount, 1025);
            // Cell 513 keeps trace (or line) 1026.
            for (const int s : {1, 2, 1024})
                ASSERT_EQ(c.lines ? Cell(Volume3D, 1, 513, s) : Cell(Volume3D, 513, 1, s), 10 * 1026 + s % 7) << s;
            std::vector<std::int16_t> cells;
            for (int i = 0; i < Volume3D.length1(); ++i)
                for (int j = 0; j < Volume3D.length2(); ++j)
                    for (int k = 0; k < Volume3D.length3(); ++k) cells.push_back(static_cast<std::int16_t>(Cell(Volume3D, i, j, k)));
            if (oneThread.empty()) oneThread = cells;
            else EXPECT_TRUE(cells == oneThread);
        }
    }
    MaxWorkerThreads = 0;
}

TEST_F(Load3DReduction, SubdividedLinesKeepTheirFirstPart)
{
    struct Case {
        int traces, parts, perPart;
        const char *next, *pred;
    };
    const Case cases[] = {{2049, 2, 1024, "next 1 of 2", "pred 1 of 2"}, {5000, 3, 1666, "next 1 of 3", "pred 1 of 3"}};
    for (const Case& c : cases) {
        const std::string name = dir.file("D.DAT");
        WriteVolumeFile(name, {.Ensembles = std::vector<int>(static_cast<std::size_t>(c.traces), 1), .Samples = 1,
                               .Value = [](int t, int) { return static_cast<float>(t); }});
        answer = 's';
        window.partButtons.clear();
        EXPECT_FALSE(LoadPrimary(window, name));
        EXPECT_EQ(Volume3DPartCount, c.parts);
        EXPECT_EQ(Volume3DPart, 1);
        EXPECT_EQ(Volume3DTraceCount, c.perPart);
        EXPECT_FLOAT_EQ(TraceIncrement, 0.5f);
        EXPECT_EQ(window.partButtons, (std::vector<std::string>{c.next, c.pred}));
        EXPECT_EQ(Cell(Volume3D, c.perPart, 1, 1), c.perPart);
        EXPECT_EQ(Volume3D.length1(), c.perPart + 1);
    }
}

TEST_F(Load3DReduction, TheSecondPartOfASubdividedLine)
{
    const std::string name = dir.file("D.DAT");
    WriteVolumeFile(name, {.Ensembles = std::vector<int>(2049, 1), .Samples = 1,
                           .Value = [](int t, int) { return static_cast<float>(t); }});
    answer = 's';
    EXPECT_FALSE(LoadPrimary(window, name));
    // A part move: no question, part 2 holds traces 1025..2048 from 100 + 1024 x 0.5.
    Volume3DPart = 2;
    std::string file = name;
    bool notLoaded = false;
    Load3DData(window, file, notLoaded, 1, Volume3D, 0, true);
    EXPECT_FALSE(notLoaded);
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(Volume3DTraceCount, 1024);
    EXPECT_EQ(Cell(Volume3D, 1, 1, 1), 1025);
    EXPECT_EQ(Cell(Volume3D, 1024, 1, 1), 2048);
    EXPECT_DOUBLE_EQ(Volume3DXStart, 100.0 + 1024 * 0.5);
}

TEST_F(Load3DReduction, NoQuestionUpTo2048AndACancelledQuestionRefuses)
{
    const std::string small = dir.file("A.DAT");
    WriteVolumeFile(small, {.Ensembles = LinesOf({2, 2})});
    EXPECT_FALSE(LoadPrimary(window, small));

    const std::string exact = dir.file("B.DAT");
    WriteVolumeFile(exact, {.Ensembles = std::vector<int>(2048, 1), .Samples = 2048, .Format = 2,
                            .Value = [](int, int) { return 20.0f; }});
    EXPECT_FALSE(LoadPrimary(window, exact));
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(Volume3DTraceCount, 2048);
    EXPECT_EQ(SamplesPerTrace, 2048);

    // Back to the small volume, then a cancelled question: the small volume stays.
    EXPECT_FALSE(LoadPrimary(window, small));
    const std::string large = dir.file("C.DAT");
    WriteVolumeFile(large, {.Ensembles = {1}, .Samples = 2049});
    // The header state of the small volume, as the window keeps it between loads.
    ParameterFilePath = DataFilePairRule(small);
    ReadParameterFile(1, 0, 0);
    answer = 'c';
    const std::size_t callsBefore = window.calls.size();
    EXPECT_TRUE(LoadPrimary(window, large));
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(MessageTexts().empty());
    EXPECT_EQ(Volume3DTraceCount, 2);
    EXPECT_EQ(Volume3DLineCount, 2);
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_EQ(Volume3D.length1(), 3);
    EXPECT_EQ(Cell(Volume3D, 2, 2, 4), 404);
    for (std::size_t i = callsBefore; i < window.calls.size(); ++i) EXPECT_NE(window.calls[i], "Setup3DView 1");
}

TEST_F(Load3DReduction, TheStepRule)
{
    struct Case {
        int n, step;
    };
    for (const Case& c : {Case{1, 1}, Case{2048, 1}, Case{2049, 2}, Case{4095, 2}, Case{4096, 3}, Case{6143, 3},
                          Case{6144, 4}})
        EXPECT_EQ(Volume3DReductionStep(c.n), c.step) << c.n;
}

} // namespace
