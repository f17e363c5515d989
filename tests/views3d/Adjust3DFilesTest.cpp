// Adjusting two 3D files to a common grid: the extent of a file, the ranges and the raster
// proposal shown, the zero traces and lines, the flip of a secondary sorted otherwise, the
// trace coordinates, and ensembles that do not start at 1.

#include "views3d/Adjust3DFiles.h"

#include "Load3DTestSupport.h"
#include "base/DataFileOperations.h"
#include "base/ProcessingHistory.h"
#include "processing/ProcessingSequences.h"
#include "base/FileNames.h"
#include "state/PairDocument.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Adjust3DTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory(dir.file("PROCDATA"));
        fs::create_directory(dir.file("ROHDATA"));
        panel.ShowStatus = [this](const std::vector<std::string>& lines) { status.push_back(lines); };
    }
    // lines of `traces` traces, 1 m apart, starting at x0 (X/Y) or with the roles turned (Y/X);
    // sample 1 of trace i is 1000 + 10 x its position + 1000 x its line, so zeros are padding.
    std::string write(const std::string& name, int lines, int traces, double start, bool xy = true,
                      const std::vector<int>& ensembles = {})
    {
        const std::string file = dir.file("ROHDATA/" + name);
        std::vector<int> e = ensembles;
        if (e.empty()) e = LinesOf(std::vector<int>(static_cast<std::size_t>(lines), traces));
        WriteVolumeFile(file, {.Ensembles = e, .Samples = 3, .Direction = xy ? "X" : "Y", .Constant = xy ? "Y" : "X",
                               .TraceIncrement = 1.0f, .LineIncrement = 1.0f, .TimeIncrement = 0.5f,
                               .XStart = xy ? start : 0.0, .YStart = xy ? 0.0 : start,
                               .Value = [traces](int i, int k) {
                                   const int line = (i - 1) / traces + 1, position = (i - 1) % traces + 1;
                                   return k == 1 ? static_cast<float>(1000 * line + 10 * position) : 1.0f;
                               }});
        ProfileStartPosition = start;
        ProfileEndPosition = start + traces - 1;
        ProfilePosition3 = 0.0;
        ProfilePosition4 = lines - 1;
        StepResultParameterFilePath = DataFilePairRule(file);
        EXPECT_TRUE(WriteParameterFile(false));
        ProjectDirectory = dir.path().string();
        return file;
    }
    // Sample 1 of every trace of a file (its header read first).
    std::vector<float> firstSamples(const std::string& file)
    {
        ParameterFilePath = DataFilePairRule(file);
        ReadParameterFile(1, 1, 0);
        std::vector<float> v;
        for (int i = 1; i <= NumberOfTraces; ++i) {
            std::vector<float> s;
            ReadTestTrace(file, i, &s);
            v.push_back(s[0]);
        }
        return v;
    }
    TempDir dir;
    Adjust3DPanelValues panel;
    std::vector<std::vector<std::string>> status;
};

} // namespace

TEST(AdjustRaster, ProposalFromTheIncrements)
{
    struct Case {
        double trace, line, expected;
    };
    const Case cases[] = {
        {0.05, 2.5, 0.05},  // n = 50
        {0.05, 0.25, 0.05}, // n = 5
        {0.1, 1.5, 0.15},   // n = 15, rounded down to 10
        {1.0, 0.2, 0.2},    // n = 0 becomes 1
    };
    for (const Case& c : cases) EXPECT_NEAR(ProposedRasterIncrement(c.trace, c.line), c.expected, 1e-12) << c.line;
    EXPECT_EQ(AdjustNumberText(0.05), "0.05");
    EXPECT_EQ(AdjustNumberText(149.0), "149");
    EXPECT_EQ(AdjustNumberText(2600000.125), "2600000.125");
}

TEST_F(Adjust3DTest, ExtentOfBothSortings)
{
    File3DExtent e;
    ASSERT_TRUE(Get3DFileExtent(write("A.DAT", 3, 10, 5.0), e));
    EXPECT_EQ(e.NotXY, 0);
    EXPECT_EQ(e.XCount, 10);
    EXPECT_EQ(e.YCount, 3);
    EXPECT_DOUBLE_EQ(e.XMin, 5.0);
    EXPECT_DOUBLE_EQ(e.XMax, 14.0);
    EXPECT_DOUBLE_EQ(e.YMax, 2.0);
    EXPECT_DOUBLE_EQ(e.TEnd, 1.0);
    ASSERT_TRUE(Get3DFileExtent(write("B.DAT", 3, 10, 5.0, false), e));
    EXPECT_EQ(e.NotXY, 1);
    EXPECT_EQ(e.XCount, 3);  // lines along x
    EXPECT_EQ(e.YCount, 10); // traces along y
    EXPECT_DOUBLE_EQ(e.YMin, 5.0);
    EXPECT_DOUBLE_EQ(e.YMax, 14.0);
}

TEST_F(Adjust3DTest, RangesShownContainBothFiles)
{
    Volume3DFileName[1] = write("P.DAT", 3, 100, 0.0);
    Volume3DFileName[2] = write("S.DAT", 3, 100, 50.0);
    ASSERT_TRUE(ShowAdjustRanges(panel));
    EXPECT_EQ(panel.PrimaryInfo, (std::vector<std::string>{Volume3DFileName[1], "xmin: 0 / xmax: 99",
                                                           "ymin: 0 / ymax: 2", "xincr: 1 / yincr: 1"}));
    EXPECT_EQ(panel.SecondaryInfo[1], "xmin: 50 / xmax: 149");
    EXPECT_EQ(panel.XStart, "0");
    EXPECT_EQ(panel.XEnd, "149");
    EXPECT_EQ(panel.YStart, "0");
    EXPECT_EQ(panel.YEnd, "2");
    EXPECT_EQ(panel.RasterIncrement, "1");
}

TEST_F(Adjust3DTest, OverlappingFilesGetZeroTracesToOneRectangle)
{
    // Primary x 0..99 and secondary 50..149 at raster 1: the rectangle 0..149, 150 traces per
    // line; 50 zero traces after each primary line and 50 before each secondary line.
    Volume3DFileName[1] = write("P.DAT", 3, 100, 0.0);
    Volume3DFileName[2] = write("S.DAT", 3, 100, 50.0);
    ASSERT_TRUE(ShowAdjustRanges(panel));
    panel.ProcessingLabel = 4;
    bool error = true;
    ASSERT_TRUE(Adjust3DFilesToCommonGrid(panel, error));
    EXPECT_FALSE(error);
    EXPECT_EQ(Volume3DFileName[1], dir.file("PROCDATA/P.04T"));
    EXPECT_EQ(Volume3DFileName[2], dir.file("PROCDATA/S.04T"));
    const std::vector<float> p = firstSamples(Volume3DFileName[1]);
    ASSERT_EQ(p.size(), 450u);
    EXPECT_DOUBLE_EQ(XStart, 0.0);
    EXPECT_DOUBLE_EQ(XEnd, 149.0);
    const std::vector<float> s = firstSamples(Volume3DFileName[2]);
    ASSERT_EQ(s.size(), 450u);
    for (int line = 1; line <= 3; ++line)
        for (int x = 1; x <= 150; ++x) {
            const std::size_t i = static_cast<std::size_t>((line - 1) * 150 + x - 1);
            EXPECT_EQ(p[i], x <= 100 ? static_cast<float>(1000 * line + 10 * x) : 0.0f) << line << " " << x;
            EXPECT_EQ(s[i], x > 50 ? static_cast<float>(1000 * line + 10 * (x - 50)) : 0.0f) << line << " " << x;
        }
    EXPECT_EQ(+ReadTestTrace(Volume3DFileName[2], 151).EnsembleNo, 2);
    EXPECT_FALSE(fs::exists(dir.file("DUMMYDAT.DAT")));
}

TEST_F(Adjust3DTest, SecondarySortedOtherwiseIsFlippedAndTheSameSortingIsNot)
{
    for (const bool otherSorting : {true, false}) {
        Volume3DFileName[1] = write("P.DAT", 3, 4, 0.0);
        // Y/X: 4 lines along x (0..3), 3 traces along y (0..2), the same rectangle.
        Volume3DFileName[2] = otherSorting ? write("S.DAT", 4, 3, 0.0, false) : write("S.DAT", 3, 4, 0.0);
        ASSERT_TRUE(ShowAdjustRanges(panel));
        panel.ProcessingLabel = 2;
        bool error = true;
        ASSERT_TRUE(Adjust3DFilesToCommonGrid(panel, error)) << otherSorting;
        ParameterFilePath = DataFilePairRule(Volume3DFileName[2]);
        ReadParameterFile(1, 1, 0);
        EXPECT_EQ(std::string(ProfileDirection), "X") << otherSorting;
        EXPECT_EQ(std::string(ProfileConstantAxis), "Y") << otherSorting;
        EXPECT_EQ(NumberOfTraces, 12);
        int count = 0;
        CountProcessingSteps(ProcessingHistory, count);
        EXPECT_EQ(StepLabel(ProcessingHistory[static_cast<std::size_t>(count - 1)]) == "flipXYSorting_3D",
                  otherSorting);
        bool flipShown = false;
        for (const auto& lines : status) flipShown |= !lines.empty() && lines[0] == "flip xy sorting for";
        EXPECT_EQ(flipShown, otherSorting);
        status.clear();
        for (const char* name : {"PROCDATA/DUMMYDAT.02T", "PROCDATA/DUMMYDAT.02R", "DUMMYDAT.DAT"})
            EXPECT_FALSE(fs::exists(dir.file(name))) << name;
        // Nor any work file of the call's own (their names begin "DUMMY").
        for (const char* folder : {"", "PROCDATA"})
            for (const auto& entry : fs::directory_iterator(dir.file(folder)))
                EXPECT_NE(entry.path().filename().string().rfind("DUMMY", 0), 0u) << entry.path();
    }
}

TEST_F(Adjust3DTest, TraceCoordinatesFollowTheHeaderOnlyWhenAsked)
{
    for (const bool update : {true, false}) {
        std::string file = write("P.DAT", 2, 5, 0.0);
        // Distances that no header rule gives.
        {
            RecordFile f;
            ASSERT_TRUE(f.open(file, FileOpenMode::ReadWrite, static_cast<std::size_t>(TraceRecordSize())));
            for (int i = 0; i < 10; ++i) {
                SeekRecord64(f, i);
                ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
                CurrentTraceHeader.ReceiverX = 777.0;
                SeekRecord64(f, i);
                bool e = false;
                WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, SamplesPerTrace, "", 0, e);
            }
            ASSERT_TRUE(f.close());
        }
        panel.XStart = "0";
        panel.XEnd = "6";
        panel.YStart = "0";
        panel.YEnd = "1";
        panel.UpdateTraceheaderCoordinates = update;
        // A window that shows the file.
        ParameterFilePath = DataFilePairRule(file);
        ReadParameterFile(1, 1, 0);
        PairDocument shown;
        shown.Take(file);
        bool error = true;
        ASSERT_TRUE(IncludeZeroTraces3DFile(file, error, false, panel));
        // The adjusted pair is this program's own write, not another run's.
        EXPECT_TRUE(shown.Unchanged());
        ParameterFilePath = DataFilePairRule(file);
        ReadParameterFile(1, 1, 0);
        ASSERT_EQ(NumberOfTraces, 14);
        const double x = ReadTestTrace(file, 2).ReceiverX;
        if (update) EXPECT_NE(x, 777.0);
        else EXPECT_EQ(x, 777.0);
    }
}

TEST_F(Adjust3DTest, EnsemblesStartingAt101KeepTheirTraces)
{
    std::vector<int> ensembles;
    for (int l = 0; l < 3; ++l)
        for (int t = 0; t < 4; ++t) ensembles.push_back(101 + l);
    std::string file = write("E.DAT", 3, 4, 0.0, true, ensembles);
    panel.XStart = "0";
    panel.XEnd = "5";
    panel.YStart = "0";
    panel.YEnd = "2";
    panel.UpdateTraceheaderCoordinates = false;
    bool error = true;
    ASSERT_TRUE(IncludeZeroTraces3DFile(file, error, false, panel));
    const std::vector<float> v = firstSamples(file);
    ASSERT_EQ(v.size(), 18u);
    for (int line = 1; line <= 3; ++line)
        for (int x = 1; x <= 6; ++x) {
            EXPECT_EQ(v[static_cast<std::size_t>((line - 1) * 6 + x - 1)],
                      x <= 4 ? static_cast<float>(1000 * line + 10 * x) : 0.0f)
                << line << " " << x;
            EXPECT_EQ(+ReadTestTrace(file, (line - 1) * 6 + x).EnsembleNo, line);
        }
}

TEST_F(Adjust3DTest, NoRasterIsRefused)
{
    Volume3DFileName[1] = write("P.DAT", 2, 4, 0.0);
    Volume3DFileName[2] = write("S.DAT", 2, 4, 2.0);
    panel.RasterIncrement = "0";
    bool error = false;
    EXPECT_FALSE(Adjust3DFilesToCommonGrid(panel, error));
    EXPECT_TRUE(error);
    EXPECT_EQ(MessageTexts(), std::vector<std::string>{"raster increment <= 0 - the 3D-files are not adjusted"});
    EXPECT_EQ(Volume3DFileName[1], dir.file("ROHDATA/P.DAT"));
}

TEST_F(Adjust3DTest, AdjustedFilesAreLoadedTogether)
{
    Volume3DFileName[1] = write("P.DAT", 3, 10, 0.0);
    Volume3DFileName[2] = write("S.DAT", 2, 10, 5.0);
    ASSERT_TRUE(ShowAdjustRanges(panel));
    RecordingLoadWindow window;
    ASSERT_TRUE(AdjustAndReload3DFiles(window, panel));
    EXPECT_EQ(Volume3DFileName[2], dir.file("PROCDATA/S.01T"));
    EXPECT_EQ(Volume3D.length1(), 16); // 15 traces of x 0..14, from 1
    EXPECT_EQ(Volume3D.length2(), 4);  // 3 lines
    EXPECT_EQ(Volume3DSecond.length1(), Volume3D.length1());
    EXPECT_EQ(Volume3DSecond.length2(), Volume3D.length2());
    EXPECT_EQ(Cell(Volume3DSecond, 6, 1, 1), 1010); // x = 5: the secondary's first trace
    EXPECT_EQ(Cell(Volume3DSecond, 5, 1, 1), 0);
    EXPECT_EQ(Cell(Volume3DSecond, 6, 3, 1), 0);    // its third line is padding
    EXPECT_TRUE(window.called("ApplySecondFileChoice"));
    EXPECT_TRUE(panel.XStart.empty());
    EXPECT_EQ(status.back(), std::vector<std::string>{"data are loaded into RAM"});
}

// The adjustment is the window's own action, not a flow the user ran: in a project without
// PROCDATA it makes the folder, as a run of steps does, and writes the adjusted files there; a
// step of it that fails (PROCDATA is a file here) says so as the adjustment's, by the step's label
// and the file adjusted, never as a flow, a place in one or a work file.
TEST_F(Adjust3DTest, TheAdjustmentMakesProcdataAndSpeaksAsTheWindowsAction)
{
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "PROCDATA is a file" : "no PROCDATA");
        fs::remove_all(dir.file("PROCDATA"));
        if (blocked) std::ofstream(dir.file("PROCDATA")) << "not a folder";
        Dialogs().reset();
        const std::string cube = write("CUBE3D.DAT", 3, 10, 0.0);
        Volume3DFileName[1] = cube;
        Volume3DFileName[2] = write("S.DAT", 2, 10, 5.0);
        ASSERT_TRUE(ShowAdjustRanges(panel));
        panel.ProcessingLabel = 5;
        RecordingLoadWindow window;
        const bool done = AdjustAndReload3DFiles(window, panel);
        const std::vector<std::string> texts = MessageTexts();
        if (!blocked) {
            EXPECT_TRUE(done) << ::testing::PrintToString(texts);
            EXPECT_EQ(Volume3DFileName[1], dir.file("PROCDATA/CUBE3D.05T"));
            EXPECT_EQ(Volume3DFileName[2], dir.file("PROCDATA/S.05T"));
            EXPECT_TRUE(fs::exists(dir.file("PROCDATA/CUBE3D.05T")));
            EXPECT_EQ(texts, std::vector<std::string>{});
            continue;
        }
        EXPECT_FALSE(done);
        ASSERT_FALSE(texts.empty());
        const std::string over = " - in the automatic adjustment of the two 3D-files over " + cube;
        EXPECT_EQ(texts.front().rfind("expand 3D-file: ", 0), 0u) << texts.front();
        for (const std::string& text : texts) {
            EXPECT_GE(text.size(), over.size());
            EXPECT_EQ(text.substr(text.size() - std::min(text.size(), over.size())), over) << text;
            for (const char* unsaid : {"(step", "flow", ".~new-", "DUMMYDAT"})
                EXPECT_EQ(text.find(unsaid), std::string::npos) << unsaid << " in " << text;
        }
    }
}
