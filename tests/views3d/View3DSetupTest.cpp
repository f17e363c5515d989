// The engine half of the 3D window's view set-up: cut geometry, range titles, info line, step
// and window list, track bar, axis titles, several 2D files and their sorting.

#include "Load3DTestSupport.h"

#include "base/TextNumbers.h"
#include "state/PlotSettings.h"
#include "display/MouseReadout.h"
#include "views3d/View3DSetup.h"
#include "views3d/View3DState.h"
#include "View3DTestSupport.h"

#include <array>

namespace {

// 6 traces per line 0.5 apart from 100, 4 lines 2 apart from 300, 10 samples 0.25 apart from 5.
void SmallVolume(const char* direction, const char* constant)
{
    Volume3DFromSingleFile = true;
    ProfileDirection = direction;
    ProfileConstantAxis = constant;
    Volume3DTraceCount = 6;
    Volume3DLineCount = 4;
    SamplesPerTrace = 10;
    TraceIncrement = 0.5f;
    LineIncrement = 2.0f;
    TimeIncrement = 0.25f;
    ProfileStartPosition = 100.0;
    ProfilePosition3 = 300.0;
    StartTime = 5.0;
}

struct GeometryCase {
    Direction direction;
    const char* profileDirection;
    const char* constantAxis;
    int columns, rows, cuts;
    double xIncrement, xOrigin, yIncrement, yOrigin, cutStart, cutIncrement;
};

TEST(Setup3DCutGeometry, FollowsTheCutDirectionAndTheSorting)
{
    const GeometryCase cases[] = {
        // x-cuts of XY sorting cut across the traces: lines across, one cut per trace.
        {Direction::X, "X", "Y", 4, 10, 6, 2.0, 300.0, 0.25, 5.0, 100.0, 0.5},
        {Direction::X, "Y", "X", 6, 10, 4, 0.5, 100.0, 0.25, 5.0, 300.0, 2.0},
        {Direction::Y, "X", "Y", 6, 10, 4, 0.5, 100.0, 0.25, 5.0, 300.0, 2.0},
        {Direction::Y, "Y", "X", 4, 10, 6, 2.0, 300.0, 0.25, 5.0, 100.0, 0.5},
        {Direction::Slices, "Y", "X", 4, 6, 10, 2.0, 300.0, 0.5, 100.0, 5.0, 0.25},
        {Direction::Slices, "X", "Y", 6, 4, 10, 0.5, 100.0, 2.0, 300.0, 5.0, 0.25},
        // The sorting letters in either case, as the volume takes them.
        {Direction::Slices, "x", "y", 6, 4, 10, 0.5, 100.0, 2.0, 300.0, 5.0, 0.25},
    };
    for (const GeometryCase& c : cases) {
        SmallVolume(c.profileDirection, c.constantAxis);
        SetDirection(c.direction);
        Setup3DCutGeometry(2);
        const std::string what = std::string(c.profileDirection) + c.constantAxis + " direction " +
                                 std::to_string(static_cast<int>(c.direction));
        EXPECT_EQ(View3DColumns, c.columns) << what;
        EXPECT_EQ(View3DRows, c.rows) << what;
        EXPECT_EQ(View3DCutCount, c.cuts) << what;
        EXPECT_DOUBLE_EQ(View3DXIncrement, c.xIncrement) << what;
        EXPECT_DOUBLE_EQ(View3DXOrigin, c.xOrigin) << what;
        EXPECT_DOUBLE_EQ(View3DYIncrement, c.yIncrement) << what;
        EXPECT_DOUBLE_EQ(View3DYOrigin, c.yOrigin) << what;
        EXPECT_DOUBLE_EQ(View3DCutStart, c.cutStart) << what;
        EXPECT_DOUBLE_EQ(View3DCutOrigin, c.cutStart) << what;
        EXPECT_DOUBLE_EQ(View3DCutIncrement, c.cutIncrement) << what;
        EXPECT_DOUBLE_EQ(View3DCutEnd, c.cutStart + (c.cuts - 1) * c.cutIncrement) << what;
        EXPECT_DOUBLE_EQ(View3DXExtent, (c.columns - 1) * c.xIncrement) << what;
        EXPECT_DOUBLE_EQ(View3DYExtent, (c.rows - 1) * c.yIncrement) << what;
        // Window 2's range: the cells' edges.
        EXPECT_DOUBLE_EQ(View3DWindowXStart[2], c.xOrigin - c.xIncrement / 2) << what;
        EXPECT_DOUBLE_EQ(View3DWindowXEnd[2], c.xOrigin - c.xIncrement / 2 + c.columns * c.xIncrement) << what;
        EXPECT_DOUBLE_EQ(View3DWindowYStart[2], c.yOrigin - c.yIncrement / 2) << what;
        EXPECT_DOUBLE_EQ(View3DWindowYEnd[2], c.yOrigin - c.yIncrement / 2 + c.rows * c.yIncrement) << what;
        EXPECT_DOUBLE_EQ(View3DWindowXStart[1], 0.0) << what;
    }
}

TEST(Setup3DCutGeometry, SetsTheRefinementForXCutsAndSlicesAndYCutsKeepIt)
{
    SmallVolume("X", "Y");
    SetDirection(Direction::Slices);
    Setup3DCutGeometry(1);
    EXPECT_EQ(SliceRefineFactors, (std::array<int, 2>{4, 8}));
    SetDirection(Direction::Y);
    Setup3DCutGeometry(1);
    EXPECT_EQ(SliceRefineFactors, (std::array<int, 2>{4, 8}));
    SetDirection(Direction::X);
    Setup3DCutGeometry(1);
    EXPECT_EQ(SliceRefineFactors, (std::array<int, 2>{1, 1}));
    SetDirection(Direction::Y);
    Setup3DCutGeometry(1);
    EXPECT_EQ(SliceRefineFactors, (std::array<int, 2>{1, 1}));
}

TEST(Setup3DCutGeometry, DescriptionFileSlicesCountDownFromTheirZStart)
{
    SmallVolume("X", "Y");
    StartTime = 1.0;
    Volume3DFileKind[1] = 1;
    Volume3DZStart[1] = 2.5f;
    SetDirection(Direction::Slices);
    Setup3DCutGeometry(1);
    EXPECT_DOUBLE_EQ(View3DCutStart, 3.5);
    EXPECT_DOUBLE_EQ(View3DCutIncrement, -0.25);
    EXPECT_DOUBLE_EQ(View3DCutEnd, 3.5 - 9 * 0.25);
}

struct StepCase {
    int cuts, step, windows;
};

TEST(SetUp3DWindowList, AtMost25WindowsThroughTheStep)
{
    const StepCase cases[] = {{30, 2, 15}, {25, 1, 25}, {26, 2, 13}, {1, 1, 1}, {60, 3, 20}};
    for (const StepCase& c : cases) {
        View3DWindowsMode = true;
        View3DCutCount = c.cuts;
        View3DCutStart = View3DCutOrigin = 0.0;
        View3DCutIncrement = 1.0;
        View3DCutEnd = c.cuts - 1;
        ResetSmoothingAndStep();
        EXPECT_EQ(View3DSmoothing, 1);
        EXPECT_EQ(View3DStep, c.step) << c.cuts;
        EXPECT_EQ(SetUp3DWindowList(), 0);
        EXPECT_EQ(View3DWindowCount, c.windows) << c.cuts;
    }
    // The scroll and cube arrangements step one cut at a time.
    View3DWindowsMode = false;
    View3DScrollMode = true;
    View3DCutCount = 30;
    ResetSmoothingAndStep();
    EXPECT_EQ(View3DStep, 1);
}

TEST(SetUp3DWindowList, TheFirstCutFollowsTheStartOfTheRange)
{
    View3DCutOrigin = 10.0;
    View3DCutIncrement = 0.5;
    View3DCutStart = 12.0; // cut 5
    View3DCutEnd = 14.0;
    View3DStep = 1;
    EXPECT_EQ(SetUp3DWindowList(), 4);
    EXPECT_EQ(View3DWindowCount, 5);
}

TEST(View3DTrackBarLimits, RangeInStepsAndNeverBelowOne)
{
    View3DCutCount = 20;
    View3DCutOrigin = 0.0;
    View3DCutIncrement = 2.0;
    View3DCutStart = 10.0; // cut 6
    View3DCutEnd = 38.0;   // cut 20
    View3DStep = 1;
    View3DTrackBarRange r = View3DTrackBarLimits();
    EXPECT_EQ(r.Min, 6);
    EXPECT_EQ(r.Max, 20);
    View3DStep = 3;
    r = View3DTrackBarLimits();
    EXPECT_EQ(r.Min, 2);
    EXPECT_EQ(r.Max, 6);
    // A range that starts before cut 1 gives the minimum 1; one beyond the cuts is cut back.
    View3DStep = 1;
    View3DCutStart = -8.0;
    View3DCutEnd = 60.0;
    r = View3DTrackBarLimits();
    EXPECT_EQ(r.Min, 1);
    EXPECT_EQ(r.Max, 20);
}

TEST(View3DTrackBarPosition, NewDataStartsAtTheMinimumAReSetUpKeepsTheCut)
{
    View3DStep = 1;
    const View3DTrackBarRange range{1, 40};
    EXPECT_EQ(View3DTrackBarPosition(true, 17, range), 1);
    EXPECT_EQ(View3DWindowRects[0].Left, 1);
    EXPECT_EQ(View3DWindowRects[0].Top, 1);
    // Position 12 at step 1 is cut 12; at step 2 it is position 6.
    View3DStep = 2;
    EXPECT_EQ(View3DTrackBarPosition(false, 12, {1, 20}), 6);
    EXPECT_EQ(View3DWindowRects[0].Left, 2);
    EXPECT_EQ(View3DWindowRects[0].Top, 6);
}

struct TitleCase {
    const char* kind;
    Direction direction;
    std::array<const char*, 6> titles;
};

TEST(View3DRangeTitles, NameTheRangesOfTheDirectionAndDataKind)
{
    const TitleCase cases[] = {
        {"", Direction::X, {"YStart:", "YEnd:", "TimeStart:", "TimeEnd:", "XStart:", "XEnd:"}},
        {"", Direction::Y, {"XStart:", "XEnd:", "TimeStart:", "TimeEnd:", "YStart:", "YEnd:"}},
        {"", Direction::Slices, {"XStart:", "XEnd:", "YStart:", "YEnd:", "TimeStart:", "TimeEnd:"}},
        {"FD-Snapshots", Direction::X, {"TimeStart:", "TimeEnd:", "ZStart:", "ZEnd:", "XStart:", "XEnd:"}},
        {"FD-Snapshots", Direction::Y, {"XStart:", "XEnd:", "YStart:", "YEnd:", "TimeStart:", "TimeEnd:"}},
        {"FD-Snapshots", Direction::Slices, {"XStart:", "XEnd:", "TimeStart:", "TimeEnd:", "ZStart:", "ZEnd:"}},
        {"xyz-data", Direction::X, {"YStart:", "YEnd:", "ZStart:", "ZEnd:", "XStart:", "XEnd:"}},
        {"xyz-data", Direction::Y, {"XStart:", "XEnd:", "ZStart:", "ZEnd:", "YStart:", "YEnd:"}},
        {"xyz-data", Direction::Slices, {"XStart:", "XEnd:", "YStart:", "YEnd:", "ZStart:", "ZEnd:"}},
    };
    for (const TitleCase& c : cases) {
        DataTypeText = c.kind;
        SetDirection(c.direction);
        const std::array<std::string, 6> titles = View3DRangeTitles();
        for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(titles[i], c.titles[i]) << c.kind << " " << i;
    }
}

TEST(View3DRangeTitles, XyzYCutsPutXInFrontOfTheDistanceTitleOnce)
{
    DataTypeText = "xyz-data";
    SetDirection(Direction::Y);
    UserAxisText1 = "distance [m]";
    View3DRangeTitles();
    EXPECT_EQ(UserAxisText1, "X-distance [m]");
    View3DRangeTitles();
    EXPECT_EQ(UserAxisText1, "X-distance [m]");
}

struct AxisTitleCase {
    const char* kind;
    Direction direction;
    const char* distanceTitle;
    const char* timeTitle;
    bool verticalIsTime, distanceAxes;
};

TEST(Set3DAxisTitles, TitlesByDataKindAndDirection)
{
    const AxisTitleCase cases[] = {
        {"", Direction::X, "dist", "time", true, false},
        {"", Direction::Y, "dist", "time", true, false},
        {"", Direction::Slices, "X-dist", "Y-dist", false, true},
        {"xyz-data", Direction::X, "Y-dist", "time", true, false},
        {"xyz-data", Direction::Y, "X-dist", "time", true, false},
        {"xyz-data", Direction::Slices, "X-dist", "Y-dist", false, true},
        {"FD-Snapshots", Direction::X, "time", "dist", false, false},
        {"FD-Snapshots", Direction::Y, "X-dist", "Z-dist", false, true},
        {"FD-Snapshots", Direction::Slices, "dist", "time", true, false},
    };
    for (const AxisTitleCase& c : cases) {
        Volume3DFromSingleFile = true;
        Volume3DDistanceAxisTitle = "dist";
        Volume3DTimeAxisTitle = "time";
        DataTypeText = c.kind;
        SetDirection(c.direction);
        Set3DAxisTitles();
        const std::string what = std::string(c.kind) + " " + std::to_string(static_cast<int>(c.direction));
        EXPECT_EQ(UserAxisText1, c.distanceTitle) << what;
        EXPECT_EQ(UserAxisText2, c.timeTitle) << what;
        EXPECT_EQ(View3DVerticalIsTime, c.verticalIsTime) << what;
        EXPECT_EQ(View3DDistanceAxes, c.distanceAxes) << what;
    }
}

TEST(Set3DAxisTitles, ThePlotOptionsTitlesOverrideAndSeveralFilesKeepTheirs)
{
    Volume3DFromSingleFile = true;
    Volume3DDistanceAxisTitle = "dist";
    Volume3DTimeAxisTitle = "time";
    XAxisEditText = "my x";
    YAxisEditText = "my y";
    ZAxisEditText = "my z";
    DepthAxisEditText = "my depth";
    UseUserAxisText1 = UseUserAxisText2 = UseUserAxisText3 = ZAxisNameChecked = true;
    SetDirection(Direction::X);
    Set3DAxisTitles();
    EXPECT_EQ(UserAxisText1, "my y");
    EXPECT_EQ(UserAxisText2, "my z");
    EXPECT_EQ(UserAxisText3, "my depth");
    SetDirection(Direction::Y);
    Set3DAxisTitles();
    EXPECT_EQ(UserAxisText1, "my x");
    EXPECT_EQ(UserAxisText2, "my z");
    SetDirection(Direction::Slices);
    Set3DAxisTitles();
    EXPECT_EQ(UserAxisText1, "my x");
    EXPECT_EQ(UserAxisText2, "my y");

    Volume3DFromSingleFile = false;
    UserAxisText1 = "kept";
    View3DDistanceAxes = true;
    Set3DAxisTitles();
    EXPECT_EQ(UserAxisText1, "kept");
    EXPECT_FALSE(View3DDistanceAxes);
    EXPECT_TRUE(View3DVerticalIsTime);
}

TEST(Set3DAxisTitles, CubeModeKeepsTheTimeTitleOfOrdinaryData)
{
    Volume3DFromSingleFile = true;
    Volume3DDistanceAxisTitle = "dist";
    Volume3DTimeAxisTitle = "time";
    View3DCubeMode = true;
    SetDirection(Direction::Slices);
    Set3DAxisTitles();
    EXPECT_EQ(UserAxisText1, "X-dist");
    EXPECT_EQ(UserAxisText2, "time");
}

TEST(View3DInfoLine, NamesFileLinesRangeAndUnit)
{
    DistanceDimension = "METER";
    TimeDimension = "ns";
    EXPECT_EQ(View3DInfoLine(60, 0.0, 5.9, 0.1, false), "");
    Volume3DFileName[1] = "/data/proj/ROHDATA/cube3d.dat";
    SetDirection(Direction::X);
    EXPECT_EQ(View3DInfoLine(60, 0.0, 5.9, 0.1, false), "CUBE3D.DAT: 60 lines from 0 to 5.9 with 0.1 METER");
    SetDirection(Direction::Slices);
    Volume3DFileName[2] = "/data/proj/ROHDATA/second.dat";
    EXPECT_EQ(View3DInfoLine(200, 0.0, 39.8, 0.2, true),
              "CUBE3D.DAT: 200 lines from 0 to 39.8 with 0.2 ns  //  2.file: SECOND.DAT");
}

TEST(View3DShownLineCount, CountsTheRangeInSteps)
{
    View3DCutStart = 2.0;
    View3DCutEnd = 20.0;
    View3DCutIncrement = 2.0;
    View3DStep = 2;
    EXPECT_EQ(View3DShownLineCount(), 5);
    View3DStep = 0;
    EXPECT_EQ(View3DShownLineCount(), 0);
    View3DStep = 1;
    View3DCutIncrement = 0.0;
    EXPECT_EQ(View3DShownLineCount(), 0);
}

TEST(ReadRangeEditText, TakesNumbersAndLeavesTheValueOtherwise)
{
    double value = 7.5;
    EXPECT_TRUE(ReadRangeEditText("", value));
    EXPECT_DOUBLE_EQ(value, 7.5);
    EXPECT_TRUE(ReadRangeEditText("-", value));
    EXPECT_DOUBLE_EQ(value, 7.5);
    EXPECT_FALSE(ReadRangeEditText("abc", value));
    EXPECT_DOUBLE_EQ(value, 7.5);
    EXPECT_TRUE(ReadRangeEditText("-12.25", value));
    EXPECT_DOUBLE_EQ(value, -12.25);
    DecimalSeparator = ',';
    EXPECT_TRUE(ReadRangeEditText("3,5", value));
    EXPECT_DOUBLE_EQ(value, 3.5);
}

struct RangeTextCase {
    double value;
    const char* shown; // the edit's text before
    const char* expected;
};

TEST(NumberFieldText, ARangeShowsTheValueAsTypedOrToSinglePrecision)
{
    // Range ends the program computes from single-precision spacings, in double arithmetic.
    const double xEnd = -0.5 * static_cast<double>(0.2f) + 40 * static_cast<double>(0.2f); // 7.9000001177
    const double cutEnd = 59 * static_cast<double>(0.1f);                                  // 5.9000000879
    const RangeTextCase cases[] = {
        {xEnd, "", "7.9"},
        {xEnd, "3", "7.9"},
        {cutEnd, "0", "5.9"},
        {-0.5 * static_cast<double>(0.2f), "", "-0.1"},
        // A typed value keeps its text, with all its digits.
        {4512345.67, "4512345.67", "4512345.67"},
        {7.9, "7.90", "7.90"},
        // A text that is no longer the value gives way to it.
        {1.5, "7.90", "1.5"},
        {0.0, "-", "0"},
        // A value single precision cannot give in 7 digits is not cut to it.
        {4512345.67, "", "4512345.67"},
    };
    for (const RangeTextCase& c : cases) EXPECT_EQ(NumberFieldText(c.value, c.shown, 10, true), c.expected) << c.value;
    DecimalSeparator = ',';
    EXPECT_EQ(NumberFieldText(3.5, "3,5", 10, true), "3,5");
}

// --- Several 2D files ------------------------------------------------------------------------

// A 2D file of `traces` traces of `samples` samples whose header has the given start and
// constant coordinates.
void Write2DFile(const std::string& name, int traces, int samples, double start, double constant)
{
    VolumeFileSpec spec;
    spec.Ensembles = std::vector<int>(static_cast<std::size_t>(traces), 1);
    spec.Samples = samples;
    spec.XStart = start;
    spec.YStart = constant;
    WriteVolumeFile(name, spec);
}

TEST(Setup3DSeveralFilesGeometry, TakesTheLargestCountsAndOneCutPerFile)
{
    TempDir dir;
    Write2DFile(dir.file("A.DAT"), 5, 8, 0.0, 0.0);
    Write2DFile(dir.file("B.DAT"), 9, 4, 0.0, 0.0);
    resetSharedState();
    View3DFileNames[1] = dir.file("A.DAT");
    View3DFileNames[2] = dir.file("B.DAT");
    View3DShownFileCount = 2;
    Setup3DSeveralFilesGeometry();
    EXPECT_EQ(Volume3DTraceCount, 9);
    EXPECT_EQ(View3DColumns, 9);
    EXPECT_EQ(View3DRows, 8);
    EXPECT_EQ(View3DCutCount, 2);
    EXPECT_DOUBLE_EQ(View3DCutStart, 1.0);
    EXPECT_DOUBLE_EQ(View3DCutEnd, 2.0);
    EXPECT_DOUBLE_EQ(View3DCutIncrement, 1.0);
    EXPECT_DOUBLE_EQ(View3DCutOrigin, 1.0);
    EXPECT_EQ(View3DPlotFileName, dir.file("B.DAT"));
    EXPECT_TRUE(Dialogs().texts().empty());
}

TEST(SortSeveralFiles, ByNameIgnoringCase)
{
    View3DFileNames[1] = "/p/line3.DAT";
    View3DFileNames[2] = "/p/LINE1.DAT";
    View3DFileNames[3] = "/p/Line2.DAT";
    View3DFileNames[4] = "/p/untouched.DAT";
    View3DChosenFileCount = 3;
    SortSeveralFiles(0);
    EXPECT_EQ(View3DFileNames[1], "/p/LINE1.DAT");
    EXPECT_EQ(View3DFileNames[2], "/p/Line2.DAT");
    EXPECT_EQ(View3DFileNames[3], "/p/line3.DAT");
    EXPECT_EQ(View3DFileNames[4], "/p/untouched.DAT");
}

TEST(SortSeveralFiles, ByTheConstantOrTheStartCoordinateOfTheHeaders)
{
    TempDir dir;
    // Start (x) and constant (y) coordinates in opposite orders.
    Write2DFile(dir.file("A.DAT"), 3, 4, 30.0, 5.0);
    Write2DFile(dir.file("B.DAT"), 3, 4, 10.0, 15.0);
    Write2DFile(dir.file("C.DAT"), 3, 4, 20.0, 25.0);
    auto choose = [&dir] {
        View3DFileNames[1] = dir.file("C.DAT");
        View3DFileNames[2] = dir.file("A.DAT");
        View3DFileNames[3] = dir.file("B.DAT");
        View3DChosenFileCount = 3;
    };
    choose();
    SortSeveralFiles(1);
    EXPECT_EQ(View3DFileNames[1], dir.file("A.DAT"));
    EXPECT_EQ(View3DFileNames[2], dir.file("B.DAT"));
    EXPECT_EQ(View3DFileNames[3], dir.file("C.DAT"));
    choose();
    SortSeveralFiles(2);
    EXPECT_EQ(View3DFileNames[1], dir.file("B.DAT"));
    EXPECT_EQ(View3DFileNames[2], dir.file("C.DAT"));
    EXPECT_EQ(View3DFileNames[3], dir.file("A.DAT"));
}

} // namespace
