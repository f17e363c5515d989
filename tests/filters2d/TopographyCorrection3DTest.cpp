// The 3D topography correction: time shifts of known samples from trace-header elevations
// and from a topography file (worked by hand), the switch that leaves the traces alone, and
// the projection of a profile running along y.

#include "filters2d/TopographyCorrection3D.h"

#include "StepTestSupport.h"
#include "processing/FileCombining.h"
#include "base/ProfileCoordinates.h"
#include "base/FileNames.h"

#include "VelocityTestSupport.h"
#include "support/TempDir.h"
#include "platform/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace {

class TopographyCorrectionTest : public StepFileTest {
protected:
    // Traces of 50 samples (sample k = k), 1 ns, headers: shot and receiver z per trace,
    // receiver x = shot x = trace position (or y for a profile along y).
    void writeProfile(const std::vector<double>& z, bool alongY = false)
    {
        TimeIncrement = 1.0f;
        TraceIncrement = 1.0f;
        ProfileDirection = alongY ? "Y" : "X";
        ProfileConstantAxis = alongY ? "X" : "Y";
        ProfileStartPosition = 0;
        ProfileEndPosition = static_cast<double>(z.size()) - 1;
        SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
        SetProfileConstantRange(0, 0);
        WriteTestDataFile(data, 3, static_cast<int>(z.size()), 50, [&](int i, TraceHeader& h, float* s) {
            h.ShotZ = h.ReceiverZ = z[static_cast<std::size_t>(i - 1)];
            h.Distance = i - 1;
            (alongY ? h.ReceiverY : h.ReceiverX) = i - 1;
            (alongY ? h.ShotY : h.ShotX) = i - 1;
            for (int k = 1; k <= 50; ++k) s[k] = static_cast<float>(k);
        });
        readHeader(header);
    }
    bool run(int typeCode, int p1, int x1 = 0, int x3 = 0, float p4 = 0.0f)
    {
        out = procFile("OUT.DAT");
        pointStepAt(out);
        CurrentStepParameters.x1 = x1;
        CurrentStepParameters.x3 = x3;
        StepParameterCells cells;
        cells.TypeCode = typeCode;
        cells.P1 = p1;
        cells.P7 = 0.1f;
        cells.P4 = p4;
        bool error = false;
        CorrectTopography3D(error, "correct 3Dtopography", cells);
        if (!error) readHeader(DataFilePairRule(out));
        return !error;
    }
    // A trace of 50 samples delayed by `delay` samples within `length` samples.
    static std::vector<float> delayed(int delay, int length)
    {
        std::vector<float> s(static_cast<std::size_t>(length), 0.0f);
        for (int k = 1; k <= 50 && k + delay <= length; ++k) s[static_cast<std::size_t>(k + delay - 1)] = static_cast<float>(k);
        return s;
    }
    std::string out;
};

} // namespace

TEST_F(TopographyCorrectionTest, HeaderElevationsDelayTheLowerTrace)
{
    // z 10 and 12 m, v 0.1 m/ns, dt 1 ns: tmin 200, tmax 240 ns, E = 40.
    writeProfile({10.0, 12.0});
    ASSERT_TRUE(run(1, 1));
    ASSERT_EQ(SamplesPerTrace, 90);
    std::vector<float> s;
    const TraceHeader lower = ReadTestTrace(out, 1, &s);
    EXPECT_EQ(s, delayed(40, 90));
    EXPECT_DOUBLE_EQ(+lower.ReceiverZ, 12.0);
    EXPECT_DOUBLE_EQ(+lower.ShotZ, 12.0);
    const TraceHeader higher = ReadTestTrace(out, 2, &s);
    EXPECT_EQ(s, delayed(0, 90));
    EXPECT_DOUBLE_EQ(+higher.ReceiverZ, 12.0);
}

TEST_F(TopographyCorrectionTest, NoShiftLeavesSamplesAndElevations)
{
    writeProfile({10.0, 12.0});
    ASSERT_TRUE(run(1, 1, 0, 1));
    ASSERT_EQ(SamplesPerTrace, 50);
    std::vector<float> s;
    EXPECT_DOUBLE_EQ(+ReadTestTrace(out, 1, &s).ReceiverZ, 10.0);
    EXPECT_EQ(s, delayed(0, 50));
}

TEST_F(TopographyCorrectionTest, TopographyFileElevationsAtTheReceivers)
{
    // Points at the receivers x = 0 (z 1 m) and x = 1 (z 2 m): tmin 20, tmax 40 ns, E = 20;
    // trace 1 (tz = 2 / 0.1 = 20 ns) moves 20 samples, trace 2 (40 ns) none.
    writeProfile({0.0, 0.0});
    {
        std::ofstream topo(dir.file("TOPO.TXT"));
        topo << "0 0 1\n1 0 2\n";
    }
    TopographyFileName = dir.file("TOPO.TXT");
    ASSERT_TRUE(run(1, 0));
    ASSERT_EQ(SamplesPerTrace, 70);
    EXPECT_EQ(samplesOf(out, 1), delayed(20, 70));
    EXPECT_EQ(samplesOf(out, 2), delayed(0, 70));
}

// An offset p4 that moves the points of the topography file 1e20 m or more away from the
// traces still finds the nearest point of each quadrant: both points lie in the quadrant of
// negative x at the same distance (as floats), the first of them (z 1 m) gives every receiver its
// elevation, and both traces move by 20 ns (tmin 20, tmax 40 ns), as they do for an offset of
// 1e19 m, never to the zeros of an elevation of 0.
TEST_F(TopographyCorrectionTest, TopographyFarAwayByItsOffsetKeepsItsNearestPoints)
{
    for (const float p4 : {1e19f, 1e20f, 1e30f, 3e38f}) {
        SCOPED_TRACE(p4);
        writeProfile({0.0, 0.0});
        {
            std::ofstream topo(dir.file("TOPO.TXT"));
            topo << "0 0 1\n1 0 2\n";
        }
        TopographyFileName = dir.file("TOPO.TXT");
        ASSERT_TRUE(run(1, 0, 0, 0, p4));
        ASSERT_EQ(SamplesPerTrace, 70);
        EXPECT_EQ(samplesOf(out, 1), delayed(20, 70));
        EXPECT_EQ(samplesOf(out, 2), delayed(20, 70));
    }
}

TEST_F(TopographyCorrectionTest, AProfileAlongYProjectsItsYCoordinates)
{
    writeProfile({10.0, 12.0}, true);
    ASSERT_TRUE(run(1, 1, 1));
    // The projection's work file of elevations along the axis lives for the run only.
    EXPECT_FALSE(std::filesystem::exists(dir.file("ASCII/dummy_topography.txt")));
    std::vector<float> s;
    const TraceHeader second = ReadTestTrace(out, 2, &s);
    // The update reads the projected coordinate (y, swapped into x for it) as a distance
    // along the surface: 1 m along a slope rising 2 m per metre lies 1 / sqrt(5) m out; the
    // result is back in y.
    EXPECT_NEAR(+second.ReceiverY, 1.0 / std::sqrt(5.0), 1e-12);
    EXPECT_DOUBLE_EQ(+second.ReceiverX, 0.0);
}

TEST_F(TopographyCorrectionTest, TheProjectionsWorkFilesAreItsOwnAndNeverWriteThroughALink)
{
    // Links at the work names of other runs (and of older versions of the program) lead to a
    // file of the user's; the projection writes beside them, the result is the same as without
    // them (the y projection above), and the step leaves none of its own work files.
    writeProfile({10.0, 12.0}, true);
    const std::string victim = WriteTextFile(dir.file("KEEP.TXT"), "the user's own\n");
    std::filesystem::create_directory(dir.file("ASCII"));
    const std::vector<std::string> planted = {"DUMMYDAT.DAT", "DUMMYDAT.PAR", "DUMMYDA1.DAT", "DUMMYDA1.PAR",
                                              "ASCII/dummy_topography.txt"};
    for (const std::string& name : planted) std::filesystem::create_symlink(victim, dir.file(name));
    ASSERT_TRUE(run(1, 1, 1));
    EXPECT_NEAR(+ReadTestTrace(out, 2).ReceiverY, 1.0 / std::sqrt(5.0), 1e-12);
    EXPECT_EQ(ReadWholeFile(victim), "the user's own\n");
    for (const std::string& name : planted) EXPECT_TRUE(std::filesystem::is_symlink(dir.file(name))) << name;
    std::vector<std::string> left = FolderEntries(dir.path());
    for (const std::string& entry : FolderEntries(dir.file("ASCII"))) left.push_back("ASCII/" + entry);
    for (const std::string& entry : left)
        EXPECT_TRUE(std::find(planted.begin(), planted.end(), entry) != planted.end() ||
                    (entry.rfind("DUMMY", 0) != 0 && entry.rfind("ASCII/dummy", 0) != 0))
            << entry;

    // A link at the very name of this run's work file refuses the step; the file it leads to
    // is left alone.
    readHeader(header);
    FixedWorkNameTail = "TAKEN000";
    std::filesystem::create_symlink(victim, dir.file("DUMMYDAT-TAKEN000.DAT"));
    EXPECT_FALSE(run(1, 1, 1));
    FixedWorkNameTail.clear();
    EXPECT_EQ(ReadWholeFile(victim), "the user's own\n");
    EXPECT_EQ(Dialogs().texts().back().rfind("error during opening outputdatafile " + dir.file("DUMMYDAT-TAKEN000.DAT") + " - ", 0), 0u)
        << Dialogs().texts().back();
}

// A shift between 10 and 12 m of more samples than a trace may hold: the traces are cut at
// 65000 samples, with the warning, and keep their delays: the higher trace its samples at their
// times, the lower one moved past the cut (delayed by 100000 samples at 0.00004 m/ns, by more
// than an int holds at 1e-30 m/ns).
TEST_F(TopographyCorrectionTest, TracesLongerThanTheSampleLimitAreCutAndKeepTheirDelays)
{
    for (const float v : {4e-5f, 1e-30f}) {
        SCOPED_TRACE(v);
        writeProfile({10.0, 12.0});
        out = procFile("OUT.DAT");
        pointStepAt(out);
        StepParameterCells cells;
        cells.TypeCode = 1;
        cells.P1 = 1;
        cells.P7 = v;
        bool error = false;
        Dialogs().reset();
        CorrectTopography3D(error, "correct 3Dtopography", cells);
        ASSERT_FALSE(error);
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"max. number of samples 65000 reached"});
        readHeader(DataFilePairRule(out));
        ASSERT_EQ(SamplesPerTrace, 65000);
        std::vector<float> s;
        ReadTestTrace(out, 2, &s);
        EXPECT_EQ(s, delayed(0, 65000));
        ReadTestTrace(out, 1, &s);
        EXPECT_EQ(s, std::vector<float>(65000, 0.0f));
    }
}

TEST_F(TopographyCorrectionTest, AVelocityNotAboveZeroIsRefused)
{
    writeProfile({10.0, 12.0});
    out = procFile("OUT.DAT");
    pointStepAt(out);
    StepParameterCells cells;
    cells.P1 = 1;
    bool error = false;
    CorrectTopography3D(error, "correct 3Dtopography", cells);
    EXPECT_TRUE(error);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"velocity <= 0"});
}

TEST_F(TopographyCorrectionTest, TheStepFileNamesTheTopographyOrTheStepIsRefused)
{
    CurrentStepParameters.ProcessingLabel = "correct 3Dtopography";
    CurrentStepParameters.p1 = 0;
    bool handled = false;
    EXPECT_TRUE(PrepareJoiningStepFile(dir.file("TOPO.TXT"), handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ(TopographyFileName, dir.file("TOPO.TXT"));
    EXPECT_FALSE(PrepareJoiningStepFile("", handled));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"no topography file loaded"});
    CurrentStepParameters.p1 = 1; // elevations from the trace headers need no file
    EXPECT_TRUE(PrepareJoiningStepFile("", handled));
    CurrentStepParameters.ProcessingLabel = "merge files";
    EXPECT_TRUE(PrepareJoiningStepFile(dir.file("LIST.TXT"), handled));
    EXPECT_EQ(FurtherFileListName, dir.file("LIST.TXT"));
    CurrentStepParameters.ProcessingLabel = "AGC-Gain";
    PrepareJoiningStepFile("", handled);
    EXPECT_FALSE(handled);
    FurtherFileListName.clear();
}
