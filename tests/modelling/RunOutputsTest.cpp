// The outputs of travel-time runs: the calculated pick file, the ray file, the merge of the
// two passes' ray files, the file names of the run modes, and the travel-time tables.

#include "TravelTimeTestSupport.h"
#include "modelling/FDParameters.h"
#include "modelling/TravelTimeCall.h"
#include "display/PickFiles.h"
#include "platform/AtomicFile.h"
#include "platform/SystemWrites.h"
#include "base/DataFileOperations.h"
#include "platform/OutputPlacement.h"
#include "support/PausedRuns.h"
#include "state/GlobalSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

template <typename T> T At(const std::string& bytes, std::size_t offset)
{
    T v;
    std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

// Rays in a ray file: the "/" lines less the leading one and the two closing ones.
int RayCount(const std::string& text)
{
    int slashes = 0;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) slashes += line == "/";
    return slashes - 3;
}

} // namespace

class RunOutputsTest : public TravelTimeTest {
protected:
    void SetUp() override
    {
        TravelTimeTest::SetUp();
        savedDimension = ModDefDistDimIndex;
        savedType = FDParameters.ModelType;
    }
    void TearDown() override
    {
        ModDefDistDimIndex = savedDimension;
        FDParameters.ModelType = savedType;
    }
    std::string Path(const std::string& relative) const { return ProjectDirectory + "/" + relative; }
    bool Exists(const std::string& relative) const { return std::filesystem::exists(Path(relative)); }

    // A model run on 21 × 11 nodes (h = 1, velocity 1000 m/s everywhere: slowness 1 ms per
    // metre) with the source at (0, 0) and receivers at x = 1..10 on the surface (slots 2..11,
    // also given as the caller's receivers for the first pass of a data-travel-time run), rays
    // traced, pick name L7.
    GridTravelTimeArguments ModelRun(const std::string& model = "M1", double velocity = 1000.0)
    {
        std::string text;
        char field[32];
        for (int i = 1; i <= 21; ++i)
            for (int j = 1; j <= 11; ++j) {
                std::snprintf(field, sizeof field, "%12.4f", velocity);
                text += field;
                if (j % 10 == 0 || j == 11) text += "\r\n";
            }
        WriteText(Path("MODEL/" + model + ".FDP"), text);
        GridTravelTimeArguments a;
        a.Params.CellsX = 20;
        a.Params.CellsZ = 10;
        a.Params.GridIncrement = 1;
        a.Params.UnitCode = 10;
        a.Params.ModelName = model;
        a.Params.PickName = "L7";
        a.Params.ReceiverXStart = 1;
        a.Params.ReceiverXEnd = 10;
        a.Params.TraceRays = true;
        a.TravelTimes = &grid;
        a.NodeCount = 11;
        for (int k = 2; k <= 11; ++k) a.NodeColumns[k] = k, a.NodeRows[k] = 1;
        return a;
    }

    int savedDimension = 0;
    int savedType = 0;
};

// Slots 2..11 at columns 2..11 of row 3, source (6, 6); XMin 100, ZMin 10, h 2: receiver x is
// 100 + 2·(k − 1) and z 14, so with the line starting at (100, 14) the profile distance is
// hypot(x − 100, 0) + 100 = x.
TEST_F(RunOutputsTest, PickFileHoldsEveryReceiverStepFromTheHeaderOn)
{
    ModDefDistDimIndex = 1;
    FDParameters.ModelType = 12;
    auto a = CallerSlownessCall(20, 20, 2.0, [](double, double) { return 0.5; }, 6, 6);
    a.SlownessSource = 2;
    a.Params.PickName = "P";
    a.Params.XMin = 100;
    a.Params.ZMin = 10;
    a.Params.ReceiverXStart = 100, a.Params.ReceiverZStart = 14;
    a.Params.ReceiverXEnd = 200, a.Params.ReceiverZEnd = 14;
    a.Params.ReceiverStep = 3;
    a.PickFileNumber = 0;
    a.ShotNumber = 17;
    a.NodeCount = 11;
    for (int k = 2; k <= 11; ++k) a.NodeColumns[k] = k, a.NodeRows[k] = 3;
    RunOk(a);
    const std::string bytes = ReadAll(Path("LINEDATA/P.PCK"));
    ASSERT_EQ(145u + 4 * 84, bytes.size());
    EXPECT_EQ(4, At<std::int32_t>(bytes, 105));
    EXPECT_EQ(4, bytes[41]);
    EXPECT_EQ("FOOT", bytes.substr(42, 4));
    EXPECT_EQ(2, bytes[62]);
    EXPECT_EQ("ms", bytes.substr(63, 2));
    for (std::size_t o : {0u, 46u, 65u, 83u, 104u, 109u, 113u, 117u, 121u, 125u, 129u, 133u, 144u})
        EXPECT_EQ(0, bytes[o]) << o;
    const int slots[] = {2, 5, 8, 11};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const std::size_t r = 145 + 84 * static_cast<std::size_t>(n);
        const int k = slots[n];
        EXPECT_EQ(100.0 + 2 * 5, At<double>(bytes, r + 0));
        EXPECT_EQ(10.0 + 2 * 5, At<double>(bytes, r + 8));
        EXPECT_EQ(0.0, At<double>(bytes, r + 16));
        EXPECT_EQ(100.0 + 2 * (k - 1), At<double>(bytes, r + 24));
        EXPECT_EQ(14.0, At<double>(bytes, r + 32));
        EXPECT_EQ(0.0, At<double>(bytes, r + 40));
        EXPECT_EQ(100.0 + 2 * (k - 1), At<double>(bytes, r + 48));
        EXPECT_EQ(static_cast<double>(grid.at(k, 3)), At<double>(bytes, r + 56));
        EXPECT_GT(At<double>(bytes, r + 56), 0.0);
        EXPECT_EQ(0.0f, At<float>(bytes, r + 64));
        EXPECT_EQ(0.0f, At<float>(bytes, r + 68));
        EXPECT_EQ(k - 1, At<std::int32_t>(bytes, r + 72));
        EXPECT_EQ(0, At<std::int32_t>(bytes, r + 76));
        EXPECT_EQ(17, At<std::int32_t>(bytes, r + 80));
    }
    PickSet picks;
    bool error = true;
    ReadPickFile(picks, error, Path("LINEDATA/P.PCK"), {.Replace = true});
    ASSERT_FALSE(error);
    ASSERT_EQ(4, picks.Count());
    EXPECT_EQ(7, int(picks.Pick(3).TraceNumber));
    EXPECT_EQ("FOOT", picks.Header.DistanceDimension.Get());
}

TEST_F(RunOutputsTest, PickFileOfNoReceiverIsTheHeaderAlone)
{
    FDParameters.ModelType = 3;
    ModDefDistDimIndex = 0;
    auto a = CallerSlownessCall(10, 10, 1.0, [](double, double) { return 0.5; }, 6, 6);
    a.SlownessSource = 2;
    a.Params.PickName = "P";
    a.NodeCount = 1;
    RunOk(a);
    const std::string bytes = ReadAll(Path("LINEDATA/P.PCK"));
    ASSERT_EQ(145u, bytes.size());
    EXPECT_EQ(0, At<std::int32_t>(bytes, 105));
    EXPECT_EQ("METER", bytes.substr(42, 5));
    EXPECT_EQ("ns", bytes.substr(63, 2));
}

// h 3.5, XMin −1.5, ZMin 1, s 1: the receiver at node (2, 1) lies at z 1, x 2 with t 3.5, the
// source at x −1.5 with t 0. The file lands in the project's existing "ascii" folder.
TEST_F(RunOutputsTest, RayFileOfASmallRunMatchesTheGoldenText)
{
    std::filesystem::create_directory(Path("ascii"));
    const auto run = [this](float xMin, float zMin) {
        auto a = CallerSlownessCall(4, 2, 3.5, [](double, double) { return 1.0; }, 1, 1);
        a.SlownessSource = 2;
        a.Params.PickName = "G";
        a.Params.XMin = xMin;
        a.Params.ZMin = zMin;
        a.Params.TraceRays = true;
        a.NodeCount = 2;
        a.NodeColumns[2] = 2, a.NodeRows[2] = 1;
        RunOk(a);
    };
    run(-1.5f, 1.0f);
    EXPECT_EQ("/\n"
              "      1.000000      2.000000      0.000000      3.500000 /\n"
              "      1.000000     -1.500000      0.000000      0.000000 /\n"
              "/\n/\n/\n",
              ReadAll(Path("ascii/G.NRA")));
    // A number wider than 14 characters is cut to its first 14.
    run(1e8f, 0.0f);
    EXPECT_EQ("/\n"
              "      0.000000100000003.5000      0.000000      3.500000 /\n"
              "      0.000000100000000.0000      0.000000      0.000000 /\n"
              "/\n/\n/\n",
              ReadAll(Path("ascii/G.NRA")));
}

TEST_F(RunOutputsTest, DataTravelTimeRunWritesBothPassesAndTheMerge)
{
    auto a = ModelRun();
    a.PickFileNumber = 2;
    RunOk(a);
    for (const char* f : {"LINEDATA/L7R2.PCK", "ASCII/dummy01.nra", "ASCII/dummy02.nra", "ASCII/L7R2.NRA"})
        EXPECT_TRUE(Exists(f)) << f;
    EXPECT_FALSE(Exists("LINEDATA/L7.PCK"));
    EXPECT_EQ(10, RayCount(ReadAll(Path("ASCII/L7R2.NRA"))));
}

// ReceiverStep 5: the first pass writes every second receiver (5 div 2), the pick file and the
// final ray files every fifth (slots 2 and 7).
TEST_F(RunOutputsTest, ReceiverStepIsHalvedForTheFirstPassOnly)
{
    auto a = ModelRun();
    a.PickFileNumber = 2;
    a.Params.ReceiverStep = 5;
    RunOk(a);
    EXPECT_EQ(5, RayCount(ReadAll(Path("ASCII/dummy01.nra"))));
    EXPECT_EQ(2, RayCount(ReadAll(Path("ASCII/dummy02.nra"))));
    EXPECT_EQ(2, RayCount(ReadAll(Path("ASCII/L7R2.NRA"))));
    EXPECT_EQ(2, At<std::int32_t>(ReadAll(Path("LINEDATA/L7R2.PCK")), 105));
    EXPECT_EQ(5, a.Params.ReceiverStep);
}

TEST_F(RunOutputsTest, ReflectorRunWithPickFileUsesTheFixedNamesAndOnePass)
{
    auto a = ModelRun();
    a.SeedMode = 4;
    a.PickFileNumber = 3;
    RunOk(a);
    EXPECT_TRUE(Exists("LINEDATA/dummy01.PCK"));
    EXPECT_TRUE(Exists("ASCII/dummy01.nra"));
    EXPECT_FALSE(Exists("ASCII/dummy02.nra"));
    EXPECT_FALSE(Exists("LINEDATA/L7R3.PCK"));
    EXPECT_EQ(ReadAll(Path("ASCII/dummy01.nra")), ReadAll(Path("ASCII/L7R3.NRA")));
}

// SeedMode 3: every receiver of the surface line starts at 0 and the times are doubled, so a
// node below the line at depth d has twice d (s = 1, the cell scheme's straight head wave);
// the pick file keeps the source column. The start of the scheme stores the nodes within two
// columns of the new source (column 5) directly, so the seeds there give way; the nodes from
// three columns on keep them.
TEST_F(RunOutputsTest, ReflectorRunDoublesTheTimesAndKeepsTheSourceColumn)
{
    auto a = ModelRun();
    a.SeedMode = 3;
    a.Params.SourceX = 4;
    a.Params.UseCellScheme = true;
    RunOk(a);
    for (int c = 8; c <= 11; ++c) {
        EXPECT_EQ(0.0f, grid.at(c, 1)) << c;
        EXPECT_FLOAT_EQ(2.0f * 5.0f, grid.at(c, 6)) << c;
    }
    const std::string bytes = ReadAll(Path("LINEDATA/L7.PCK"));
    ASSERT_GE(bytes.size(), 145u + 84);
    EXPECT_EQ(4.0, At<double>(bytes, 145));
    EXPECT_TRUE(Exists("ASCII/L7.NRA"));
}

class MergeTest : public RunOutputsTest {
protected:
    std::string Merge(const std::string& first, const std::string& second, int seedMode = 0)
    {
        std::filesystem::create_directory(Path("ASCII"));
        WriteText(Path("ASCII/dummy01.nra"), first);
        WriteText(Path("ASCII/dummy02.nra"), second);
        args.Params.PickName = "L7";
        args.PickFileNumber = 2;
        args.SeedMode = seedMode;
        TravelTimeCall call(args);
        EXPECT_TRUE(call.MergeRayFiles());
        return ReadAll(Path("ASCII/L7R2.NRA"));
    }
    GridTravelTimeArguments args;
};

TEST_F(MergeTest, RaysThatNeverMeetGiveTheSecondPassFile)
{
    const std::string second = "/\nB\nC\n/\nD\n/\n/\n/\n";
    EXPECT_EQ(second, Merge("/\nA\n/\n/\n/\n", second));
}

// X, then Q meets the first-pass ray P Q R: R follows, the rest of that second-pass ray
// (Y) is dropped; Z stays alone. CR LF lines read like LF ones.
TEST_F(MergeTest, MeetingRayFollowsTheFirstPassRay)
{
    EXPECT_EQ("/\nX\nQ\nR\n/\nZ\n/\n/\n/\n", Merge("/\r\nP\r\nQ\r\nR\r\n/\r\n/\r\n/\r\n", "/\nX\nQ\nY\n/\nZ\n/\n/\n/\n"));
}

TEST_F(MergeTest, ReflectorModesCopyOrSkip)
{
    EXPECT_EQ("/\nA\n/\n/\n/\n", Merge("/\nA\n/\n/\n/\n", "/\nB\n/\n/\n/\n", 4));
    std::filesystem::remove(Path("ASCII/L7R2.NRA"));
    std::filesystem::create_directory(Path("ASCII"));
    WriteText(Path("ASCII/dummy01.nra"), "/\n");
    args.SeedMode = 3;
    TravelTimeCall call(args);
    EXPECT_TRUE(call.MergeRayFiles());
    EXPECT_FALSE(Exists("ASCII/L7R2.NRA"));
}

TEST_F(MergeTest, TooLongFirstPassFileIsReportedNotMerged)
{
    std::filesystem::create_directory(Path("ASCII"));
    std::string big;
    big.reserve(2 * (MaxMergeLines + 2));
    for (std::size_t i = 0; i < MaxMergeLines + 1; ++i) big += "/\n";
    WriteText(Path("ASCII/dummy01.nra"), big);
    WriteText(Path("ASCII/dummy02.nra"), "/\n/\n/\n");
    args.Params.PickName = "L7";
    args.PickFileNumber = 2;
    TravelTimeCall call(args);
    EXPECT_FALSE(call.MergeRayFiles());
    ASSERT_EQ(1u, Dialogs().texts().size());
    EXPECT_NE(std::string::npos, Dialogs().texts()[0].find("rays not merged"));
    EXPECT_FALSE(Exists("ASCII/L7R2.NRA"));
}

// Source (1, 1), s = 1: t(2, 1) = 1, t(3, 1) = 2, t(4, 1) = 3; with the offset 3 the values
// 4, 5 and 6 meet the entries 5, 0 and 5.
TEST_F(RunOutputsTest, AccumulationKeepsTheSmallerNonEmptyEntry)
{
    TravelTimeTable1.assign(12, std::vector<float>(12, 0.0f));
    TravelTimeTable1[2][1] = 5.0f;
    TravelTimeTable1[4][1] = 5.0f;
    float offset = 3.0f;
    auto a = CallerSlownessCall(10, 10, 1.0, [](double, double) { return 1.0; }, 1, 1);
    a.SlownessSource = 2;
    a.Params.OutputMode = 2;
    a.Params.TraceRays = true;
    a.Params.PickName = "P";
    a.TimeOffset = &offset;
    RunOk(a);
    EXPECT_EQ(4.0f, TravelTimeTable1[2][1]);
    EXPECT_EQ(5.0f, TravelTimeTable1[3][1]);
    EXPECT_EQ(5.0f, TravelTimeTable1[4][1]);
    EXPECT_EQ(3.0f, TravelTimeTable1[1][1]);
    EXPECT_FALSE(Exists("LINEDATA"));
    EXPECT_FALSE(Exists("ASCII"));
    TravelTimeTable1.clear();
}

// A disk that takes no byte: every output of a data-travel-time run fails with a message that
// names its file, the run says Failed, and the files of an earlier run stay as they were with
// nothing written beside them.
TEST_F(RunOutputsTest, OutputsThatCannotBeWrittenAreReportedAndLeaveEarlierFilesWhole)
{
    auto a = ModelRun();
    a.PickFileNumber = 2;
    std::filesystem::create_directories(Path("LINEDATA"));
    std::filesystem::create_directories(Path("ASCII"));
    WriteText(Path("LINEDATA/L7R2.PCK"), "earlier picks");
    WriteText(Path("ASCII/L7R2.NRA"), "earlier rays");
    InjectedWriteFailures.BytesBeforeFailure = 0;
    const TravelTimeStatus status = ComputeGridTravelTimes(a);
    ResetWriteFailures();
    EXPECT_EQ(TravelTimeStatus::Failed, status);
    const std::vector<std::string> named = {Path("ASCII/dummy01.nra"), Path("LINEDATA/L7R2.PCK"),
                                            Path("ASCII/dummy02.nra"), Path("ASCII/dummy01.nra")};
    ASSERT_EQ(named.size(), Dialogs().texts().size());
    for (std::size_t m = 0; m < named.size(); ++m)
        EXPECT_NE(std::string::npos, Dialogs().texts()[m].find(named[m])) << Dialogs().texts()[m];
    EXPECT_EQ("earlier picks", ReadAll(Path("LINEDATA/L7R2.PCK")));
    EXPECT_EQ("earlier rays", ReadAll(Path("ASCII/L7R2.NRA")));
    std::vector<std::string> files;
    for (const char* folder : {"LINEDATA", "ASCII"})
        for (const auto& e : std::filesystem::directory_iterator(Path(folder))) files.push_back(e.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string>{"L7R2.NRA", "L7R2.PCK"}), files);
}

namespace {

// Work files of a run left in the project: names with "-" and eight random letters and digits,
// or a replacement's work name.
std::vector<std::string> WorkFilesLeft(const std::filesystem::path& project)
{
    static const std::regex workName(".*-[0-9A-Z]{8}(\\..*)?$|.*~new-.*");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(project))
        if (std::regex_match(entry.path().filename().string(), workName)) left.push_back(entry.path().string());
    return left;
}

} // namespace

// Two data-travel-time runs in one project at once, of other models, receivers and pick names:
// run A pauses just before it merges its two passes' ray files, run B runs whole meanwhile. Each
// gets the merged rays of its run alone, and the work ray files ASCII/dummy01.nra and dummy02.nra
// left in the project are one run's whole pair (A's, whose run ends last); no work file is left.
TEST_F(RunOutputsTest, TwoDataTravelTimeRunsAtOnceMergeTheirOwnRays)
{
    const auto runA = [this] {
        auto a = ModelRun("MA", 1000.0);
        a.Params.PickName = "A";
        a.PickFileNumber = 2;
        return ComputeGridTravelTimes(a) == TravelTimeStatus::Ok;
    };
    const auto runB = [this] {
        auto b = ModelRun("MB", 400.0);
        b.Params.PickName = "B";
        b.PickFileNumber = 2;
        b.Params.ReceiverStep = 3;
        b.NodeColumns[1] = 21;
        b.NodeRows[1] = 11;
        return ComputeGridTravelTimes(b) == TravelTimeStatus::Ok;
    };
    const std::vector<std::string> outputs = {"ASCII/AR2.NRA", "ASCII/BR2.NRA", "ASCII/dummy01.nra",
                                              "ASCII/dummy02.nra"};
    // Each alone.
    ASSERT_TRUE(runB());
    const std::string aloneB = ReadAll(Path("ASCII/BR2.NRA"));
    ASSERT_TRUE(runA());
    const std::string aloneA = ReadAll(Path("ASCII/AR2.NRA"));
    const std::string firstA = ReadAll(Path("ASCII/dummy01.nra")), secondA = ReadAll(Path("ASCII/dummy02.nra"));
    ASSERT_NE(aloneA, aloneB);
    ASSERT_NE(firstA, "");
    for (const std::string& f : outputs) std::filesystem::remove(Path(f));

    int reads = 0;
    std::string mergedByB;
    const PausedRunsOutcome runs = RunOneWhileTheOtherIsPaused(
        [&](const std::function<void()>& pause) {
            bool ownName = false;
            StepWorkFileReading = [&](const std::string& work) {
                ++reads;
                ownName = work.find("/dummy01-") != std::string::npos;
                pause();
            };
            const bool done = runA();
            StepWorkFileReading = nullptr;
            // A read its rays back once, under a name of its own.
            return done && reads == 1 && ownName;
        },
        runB, [&] { mergedByB = ReadAll(Path("ASCII/BR2.NRA")); });
    ASSERT_TRUE(runs.paused);
    EXPECT_TRUE(runs.secondDone);
    EXPECT_TRUE(runs.firstDone);
    EXPECT_EQ(mergedByB, aloneB);
    EXPECT_EQ(ReadAll(Path("ASCII/AR2.NRA")), aloneA);
    EXPECT_EQ(ReadAll(Path("ASCII/BR2.NRA")), aloneB);
    EXPECT_EQ(ReadAll(Path("ASCII/dummy01.nra")), firstA);
    EXPECT_EQ(ReadAll(Path("ASCII/dummy02.nra")), secondA);
    EXPECT_EQ(WorkFilesLeft(dir.path()), std::vector<std::string>{});
}

// The work ray files of a data-travel-time run (ASCII/dummy01.nra, ASCII/dummy02.nra) are one
// result and take their names as one unit: run A paused at each seam of putting them in place
// (after the first took its name, after the second, with the journal written), run B whole
// meanwhile: the two files left are one run's pair, never A's dummy01 beside B's dummy02.
TEST_F(RunOutputsTest, TwoDataTravelTimeRunsAtOnceLeaveOneRunsPairOfWorkRayFiles)
{
    const auto runA = [this] {
        auto a = ModelRun("MA", 1000.0);
        a.Params.PickName = "A";
        a.PickFileNumber = 2;
        return ComputeGridTravelTimes(a) == TravelTimeStatus::Ok;
    };
    const auto runB = [this] {
        auto b = ModelRun("MB", 400.0);
        b.Params.PickName = "B";
        b.PickFileNumber = 2;
        b.Params.ReceiverStep = 3;
        b.NodeColumns[1] = 21;
        b.NodeRows[1] = 11;
        return ComputeGridTravelTimes(b) == TravelTimeStatus::Ok;
    };
    const auto pair = [this] { return std::pair{ReadAll(Path("ASCII/dummy01.nra")), ReadAll(Path("ASCII/dummy02.nra"))}; };
    ASSERT_TRUE(RunInAnotherProcess(runA));
    const auto pairA = pair();
    ASSERT_TRUE(RunInAnotherProcess(runB));
    const auto pairB = pair();
    ASSERT_NE(pairA.first, pairB.first);
    ASSERT_NE(pairA.second, pairB.second);
    struct Seam {
        const char* what;
        int rename, step;
    };
    for (const Seam& seam : {Seam{"after the first rename", 1, 0}, Seam{"after the second rename", 2, 0},
                             Seam{"journal written", 0, 1}}) {
        SCOPED_TRACE(seam.what);
        for (const char* f : {"ASCII/dummy01.nra", "ASCII/dummy02.nra"}) std::filesystem::remove(Path(f));
        const PausedRunsOutcome runs = RunOneAtTheOthersSeam(
            [&](const std::function<void()>& pause) {
                int renames = 0;
                OutputPutInPlace = [&](const std::string& target) {
                    if (target.find("/dummy0") != std::string::npos && ++renames == seam.rename) pause();
                };
                PairReplacementStep = [&](int step) {
                    if (step == seam.step) pause();
                };
                return runA();
            },
            runB);
        ASSERT_TRUE(runs.paused);
        EXPECT_TRUE(runs.firstDone);
        EXPECT_TRUE(runs.secondDone);
        const auto left = pair();
        EXPECT_TRUE(left == pairA || left == pairB)
            << "dummy01.nra is " << (left.first == pairA.first ? "A's" : left.first == pairB.first ? "B's" : "neither's")
            << ", dummy02.nra " << (left.second == pairA.second ? "A's" : left.second == pairB.second ? "B's" : "neither's");
        EXPECT_EQ(WorkFilesLeft(dir.path()), std::vector<std::string>{});
    }
}

// A link planted at each name the travel-time runs write (the work ray files, the reflector run's
// fixed pick file, the outputs) is replaced itself: the file it points to keeps its bytes. A link
// at the run's own work name (made foreseeable here) refuses that file, naming it, and is kept.
TEST_F(RunOutputsTest, ALinkAtAnyNameARunWritesIsNeverWrittenThrough)
{
    TempDir outside;
    const std::string victim = outside.file("victim");
    WriteText(victim, "keep");
    std::filesystem::create_directories(Path("ASCII"));
    std::filesystem::create_directories(Path("LINEDATA"));
    const auto plant = [&](const std::string& relative) {
        std::filesystem::remove(Path(relative));
        std::filesystem::create_symlink(victim, Path(relative));
    };
    const struct {
        const char* what;
        int seedMode;
        std::vector<std::string> names;
    } cases[] = {
        {"data travel times", 0, {"ASCII/dummy01.nra", "ASCII/dummy02.nra", "LINEDATA/L7R2.PCK", "ASCII/L7R2.NRA"}},
        {"reflector with picks", 4, {"ASCII/dummy01.nra", "LINEDATA/dummy01.PCK", "ASCII/L7R2.NRA"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : c.names) plant(name);
        auto a = ModelRun();
        a.SeedMode = c.seedMode;
        a.PickFileNumber = 2;
        RunOk(a);
        EXPECT_EQ(ReadAll(victim), "keep");
        for (const std::string& name : c.names) {
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(Path(name)))) << name;
            EXPECT_NE(ReadAll(Path(name)), "keep") << name;
        }
    }
    // The run's own name for the first pass's rays, taken by a link.
    FixedWorkNameTail = "PLANTED1";
    plant("ASCII/dummy01-PLANTED1.nra");
    auto a = ModelRun();
    a.PickFileNumber = 2;
    const TravelTimeStatus status = ComputeGridTravelTimes(a);
    FixedWorkNameTail.clear();
    EXPECT_EQ(status, TravelTimeStatus::Failed);
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_NE(Dialogs().texts()[0].find("error during writing file " + Path("ASCII/dummy01.nra")), std::string::npos)
        << Dialogs().texts()[0];
    EXPECT_TRUE(std::filesystem::is_symlink(Path("ASCII/dummy01-PLANTED1.nra")));
    EXPECT_EQ(ReadAll(victim), "keep");
}
