#include "DisplayTestSupport.h"

#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "display/DiskBitmaps.h"
#include "display/DisplayGains.h"
#include "state/GlobalSettings.h"
#include "display/Isolines.h"
#include "display/PlotScale.h"
#include "display/WholeProfileBitmap.h"
#include "display/PickDrawing.h"
#include "display/PickFiles.h"
#include "platform/TempFiles.h"
#include "support/ScriptedDialogs.h"
#include "base/FileNames.h"

#include <QImage>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

std::uint32_t U32At(const std::vector<unsigned char>& b, std::size_t o)
{
    std::uint32_t v = 0;
    std::memcpy(&v, &b[o], 4);
    return v;
}

// The pixel byte of a disk bitmap at column x and row y counted from the top.
int DiskPixel(const std::vector<unsigned char>& b, int x, int yFromTop)
{
    const int width = int(U32At(b, 18)), height = int(U32At(b, 22));
    const int rowBytes = (width + 3) / 4 * 4;
    return b[std::size_t(1078 + (height - 1 - yFromTop) * rowBytes + x)];
}

} // namespace

class WholeProfileBitmapTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        TempFileDirectory = dir.file("tmp");
        ProjectDirectory = dir.path().string();
        std::filesystem::create_directories(dir.path() / "LINEDATA");
        std::filesystem::create_directories(dir.path() / "PROCDATA");
        DefaultPaletteTable(false);
        ResetPlotOptionDefaults();
        CheckDiskSpaceSetting = false;
    }
    void TearDown() override
    {
        TempFileDirectory.clear();
        ProfileGrid.clear();
        CheckDiskSpaceSetting = true;
        DisplayStateTest::TearDown();
    }

    // A profile of `traces` traces of `samples` samples, 1 m and 1 ns apart from 0: by default
    // trace 2 holds 32 everywhere, trace 3 holds 32 k at sample k, the others 0. Slot 1 shows
    // it all.
    std::string makeProfile(int traces, int samples, TraceFiller fill = {})
    {
        const std::string name = dir.file("PROCDATA/LINE1.03T");
        TraceIncrement = 1.0f;
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        TimeDimension = "ns";
        DistanceDimension = "METER";
        ProfileDirection = "X";
        if (!fill)
            fill = [samples](int t, TraceHeader&, float* s) {
                for (int k = 1; k <= samples; ++k) s[k] = t == 2 ? 32.0f : t == 3 ? 32.0f * float(k) : 0.0f;
            };
        WriteTestDataFile(name, 3, traces, samples, fill);
        resetSharedState();
        ProjectDirectory = dir.path().string();
        SlotFileName[1] = name;
        SlotPlotXStart[1] = 0;
        SlotPlotXEnd[1] = float(traces - 1);
        SlotYMin[1] = 0;
        SlotYMax[1] = float(samples - 1);
        PlotScale = 1.0f;
        AmplitudeZeroLevel = 0.0f;
        ManualPlotRange = true; // the header read keeps the slot's range
        return name;
    }

    bool plot(int mode = 0, QSize container = QSize(404, 304))
    {
        return PlotProfileBitmap(image, colourBar, {.FileName = SlotFileName[1], .Mode = mode, .Container = container});
    }

    std::vector<unsigned char> slotBitmap() const { return FileBytes(SlotDiskBitmapPath(1)); }

    PlotImage image;
    PlotImage colourBar;
};

TEST_F(WholeProfileBitmapTest, PointModeWritesTheColourIndicesIntoTheDiskBitmap)
{
    makeProfile(100, 256);
    int repaints = 0;
    image.Repaint = [&repaints] { ++repaints; };
    ASSERT_TRUE(plot());
    EXPECT_GT(repaints, 0);
    const std::vector<unsigned char> b = slotBitmap();
    ASSERT_EQ(1078u + 25600u, b.size());
    EXPECT_EQ(100u, U32At(b, 18));
    EXPECT_EQ(256u, U32At(b, 22));
    EXPECT_EQ(25600u, U32At(b, 34));
    EXPECT_EQ(64, DiskPixel(b, 0, 0));
    EXPECT_EQ(65, DiskPixel(b, 1, 0));   // trace 2: 32 → 64 + 1
    EXPECT_EQ(65, DiskPixel(b, 2, 0));   // trace 3, sample 1
    EXPECT_EQ(74, DiskPixel(b, 2, 9));   // sample 10: 320
    EXPECT_EQ(127, DiskPixel(b, 2, 255)); // limited to 127
    // The image: white picture with the stretched colour image in the plot area.
    ASSERT_EQ(QSize(400, 300), image.Picture.size());
    EXPECT_EQ(50, PlotMarginLeft);
    EXPECT_EQ(40, PlotMarginTop);
    EXPECT_FLOAT_EQ(99.0f / 350.0f, SlotXPerPixel[1]);
    EXPECT_FLOAT_EQ(255.0f / 260.0f, SlotYPerPixel[1]);
    const QList<QRgb> colours = DiskBitmapColours();
    EXPECT_EQ(colours[64], image.Picture.pixel(52, 200));
    EXPECT_EQ(colours[65], image.Picture.pixel(55, 200));
}

TEST_F(WholeProfileBitmapTest, PadsAndColumnsBeyondTheFileHoldTheZeroLevel)
{
    makeProfile(10, 20);
    SlotPlotXEnd[1] = 100; // 101 traces, 91 beyond the file
    ASSERT_TRUE(plot());
    const std::vector<unsigned char> b = slotBitmap();
    ASSERT_EQ(101u, U32At(b, 18));
    ASSERT_EQ(1078u + 104u * 20u, b.size());
    for (int row = 0; row < 20; ++row) {
        for (int x = 101; x < 104; ++x) EXPECT_EQ(64, b[std::size_t(1078 + row * 104 + x)]);
        for (int x = 10; x < 101; ++x) EXPECT_EQ(64, DiskPixel(b, x, row)) << x;
    }
    EXPECT_EQ(65, DiskPixel(b, 1, 0));
}

TEST_F(WholeProfileBitmapTest, WideProfilesAreWrittenInBandsOfTraces)
{
    makeProfile(2500, 3, [](int t, TraceHeader&, float* s) {
        for (int k = 1; k <= 3; ++k) s[k] = 32.0f * float((t + k) % 60);
    });
    ASSERT_TRUE(plot());
    const std::vector<unsigned char> b = slotBitmap();
    ASSERT_EQ(2500u, U32At(b, 18));
    for (int t : {1, 1023, 1024, 1025, 2048, 2049, 2500})
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(64 + (t + k) % 60, DiskPixel(b, t - 1, k - 1)) << t << " " << k;
}

TEST_F(WholeProfileBitmapTest, RotatedBitmapHasOneRowPerTrace)
{
    makeProfile(5, 8);
    Rotate90 = true;
    ASSERT_TRUE(plot());
    const std::vector<unsigned char> b = slotBitmap();
    EXPECT_EQ(8u, U32At(b, 18));
    EXPECT_EQ(5u, U32At(b, 22));
    EXPECT_EQ(65, DiskPixel(b, 0, 1)); // trace 2 in the second row from the top
    EXPECT_EQ(67, DiskPixel(b, 2, 2)); // trace 3, sample 3
    EXPECT_EQ(64, DiskPixel(b, 0, 0));
}

TEST_F(WholeProfileBitmapTest, PicksOfTheProfileAtTheirPixels)
{
    makeProfile(10, 20);
    PickSet picks;
    picks.Header.PickColour = 0x00FF00; // green
    picks.Header.DataFileName.Set("LINE1");
    for (const auto& [d, t] : std::vector<std::pair<double, double>>{{4.5, 9.5}, {1.0, 3.0}}) {
        PickRecord p;
        p.Distance = d, p.TravelTime = t;
        picks.Add(p);
    }
    bool error = true;
    WritePickFile(picks, error, "LINE1");
    ASSERT_FALSE(error);
    ASSERT_TRUE(plot(PlotOwnPickFile));
    EXPECT_EQ(2, MainPicks.Count());
    for (const PickRecord& p : picks.Records) {
        const int x = PlotMarginLeft + int(std::nearbyint((p.Distance - SlotPlotXStart[1]) / SlotXPerPixel[1]));
        const int y = PlotMarginTop + int(std::nearbyint((p.TravelTime - SlotYMin[1]) / SlotYPerPixel[1]));
        EXPECT_EQ(qRgb(0, 255, 0), image.Picture.pixel(x, y)) << p.Distance;
    }
    EXPECT_EQ(225, PlotMarginLeft + int(std::nearbyint(4.5 / SlotXPerPixel[1])));
    EXPECT_EQ(170, PlotMarginTop + int(std::nearbyint(9.5 / SlotYPerPixel[1])));

    // Without the mode the picks are not drawn; the current set is drawn with mode 2.
    ASSERT_TRUE(plot());
    EXPECT_NE(qRgb(0, 255, 0), image.Picture.pixel(225, 170));
    ASSERT_TRUE(plot(PlotCurrentPicks));
    EXPECT_EQ(qRgb(0, 255, 0), image.Picture.pixel(225, 170));
}

TEST_F(WholeProfileBitmapTest, ExportDrawsIsolinesAndTheChosenPickFilesOfThisProfile)
{
    makeProfile(10, 20);
    PickSet picks;
    picks.Header.PickColour = 0x00FF00;
    picks.Header.DataFileName.Set("LINE1.03T");
    PickRecord p;
    p.Distance = 4.5, p.TravelTime = 9.5;
    picks.Add(p);
    bool error = true;
    WritePickFile(picks, error, "MINE");
    ASSERT_FALSE(error);
    picks.Header.DataFileName.Set("OTHER");
    picks.Pick(1).Distance = 1.0;
    WritePickFile(picks, error, "OTHER");
    ASSERT_FALSE(error);
    ExportShowPicksChecked = true;
    ExportPickFiles = {dir.file("LINEDATA/MINE.PCK"), dir.file("LINEDATA/OTHER.PCK")};
    SymbolFont.Color = 0x0000FF;
    ShowIsolinesChecked = true;
    IsolineIncrement = EditNumberOf("1000");
    IsolineStart = EditNumberOf("100");
    IsolineEnd = EditNumberOf("100");
    ASSERT_TRUE(plot(PlotForExport));
    EXPECT_EQ(qRgb(0, 255, 0), image.Picture.pixel(225, 170));
    const int otherX = PlotMarginLeft + int(std::nearbyint(1.0 / SlotXPerPixel[1]));
    EXPECT_NE(qRgb(0, 255, 0), image.Picture.pixel(otherX, 170));
    // Level 100 crosses trace 3 (32 k) between samples 3 and 4.
    bool isoline = false;
    for (int x = PlotMarginLeft; x < image.Picture.width(); ++x)
        for (int y = PlotMarginTop; y < image.Picture.height(); ++y) isoline |= image.Picture.pixel(x, y) == qRgb(255, 0, 0);
    EXPECT_TRUE(isoline);
    EXPECT_EQ(1u, ProfileGrid.size()); // released
}

TEST_F(WholeProfileBitmapTest, WiggleModeSavesTheImageAsTheDiskBitmap)
{
    makeProfile(10, 20);
    PlotMode = "Wigglemode";
    ShowWiggle = true;
    WiggleColor = 0x000000;
    ASSERT_TRUE(plot());
    const std::vector<unsigned char> b = slotBitmap();
    EXPECT_EQ(351u, U32At(b, 18));
    EXPECT_EQ(261u, U32At(b, 22));
    // The wiggle of trace 3 (x = 50 + 2 / (9 / 350)) is drawn in black.
    bool ink = false;
    for (int y = 40; y < 300; ++y)
        for (int x = 120; x < 140; ++x) ink |= image.Picture.pixel(x, y) == qRgb(0, 0, 0);
    EXPECT_TRUE(ink);
}

TEST_F(WholeProfileBitmapTest, RefusedPlots)
{
    struct Case {
        std::function<void()> set;
        std::string message;
    };
    const std::vector<Case> cases = {
        {[] { SlotPlotXEnd[1] = -5; }, "plot range <= 0"},
        // 70000 x 70000 pixels: the size is computed in 64 bits (in 32 bits it would pass).
        {[] { SlotPlotXEnd[1] = 69999; SlotYMax[1] = 69999; }, "bitmap too big - decrease plot size"},
        {[] { PixelPlotMode = true; SlotPlotXEnd[1] = 40000; }, "trace number > 32767"},
        {[] { XWindowScale = 100; }, "image size too big - max XScale-value: 80"},
        {[] { ShowAxis = false; PixelPlotMode = true; PixelsPerTraceFactor = 0; },
         "image size in x-direction <= 0 - please check font size and/or window size"},
        {[] { TimeIncrement = 0; }, "timeincrement <= 0 in "},
    };
    for (const Case& c : cases) {
        makeProfile(10, 20);
        Dialogs().reset();
        c.set();
        std::string message = c.message;
        if (c.message == "timeincrement <= 0 in ") {
            message += SlotFileName[1] + " (0)";
            // A header whose time increment is 0.
            ReadHeaderOfDataFile(SlotFileName[1]);
            TimeIncrement = 0;
            StepResultParameterFilePath = DataFilePairRule(SlotFileName[1]);
            ASSERT_TRUE(WriteParameterFile(false));
        }
        EXPECT_FALSE(plot());
        EXPECT_EQ(std::vector<std::string>{message}, Dialogs().texts());
        ResetPlotOptionDefaults();
    }
    // Pixel mode sizes the image itself: a container without height is too small.
    makeProfile(10, 20);
    Dialogs().reset();
    PixelPlotMode = true;
    EXPECT_FALSE(plot(0, QSize(0, 0)));
    EXPECT_EQ(std::vector<std::string>{"window too small"}, Dialogs().texts());
}

// A plot's image is made through the blank disk bitmap and its colour image built in the slot's
// disk bitmap: without a private temporary folder the plot is refused with the folder's reason,
// in colour and in wiggles, and nothing is written into the folder.
TEST_F(WholeProfileBitmapTest, WithoutAPrivateFolderAPlotIsRefusedWithTheReason)
{
    namespace fs = std::filesystem;
    makeProfile(10, 20);
    fs::create_directories(dir.path() / "tmp");
    fs::permissions(dir.path() / "tmp", fs::perms::owner_all | fs::perms::group_all);
    for (const char* mode : {"Pointmode", "Wigglemode"}) {
        SCOPED_TRACE(mode);
        PlotMode = mode;
        Dialogs().reset();
        EXPECT_FALSE(plot());
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"the temporary folder " + dir.file("tmp") +
                                                              " is not private: its mode is 0770, 0700 is needed - "
                                                              "the plot was not made"});
        EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));
    }
}

TEST_F(WholeProfileBitmapTest, ReuseStartsFromThePreviousPixels)
{
    const std::string name = makeProfile(10, 20);
    ASSERT_TRUE(plot());
    const std::vector<unsigned char> first = slotBitmap();
    // The data change; a plot that reuses the disk bitmap draws no traces.
    WriteTestDataFile(name, 3, 10, 20, [](int, TraceHeader&, float* s) { s[1] = 3200; });
    ASSERT_TRUE(PlotProfileBitmap(image, colourBar,
                                  {.FileName = name, .Container = QSize(404, 304), .ReuseDiskBitmap = true}));
    EXPECT_EQ(first, slotBitmap());
    ASSERT_TRUE(plot());
    EXPECT_EQ(127, DiskPixel(slotBitmap(), 0, 0));
    EXPECT_FALSE(PathExists(SlotDiskBitmapPath(1) + ".previous"));
}

TEST_F(WholeProfileBitmapTest, AxesAndColourBar)
{
    makeProfile(10, 20);
    colourBar.Picture = QImage(60, 200, QImage::Format_RGB32);
    colourBar.Picture.fill(Qt::black);
    int barRepaints = 0;
    colourBar.Repaint = [&barRepaints] { ++barRepaints; };
    ASSERT_TRUE(PlotProfileBitmap(
        image, colourBar, {.FileName = SlotFileName[1], .Container = QSize(404, 304), .ShowColourBar = true}));
    EXPECT_EQ(1, barRepaints);
    EXPECT_NE(qRgb(0, 0, 0), colourBar.Picture.pixel(59, 5));
    // The bands are white with a black edge; the axes draw their ticks in them.
    EXPECT_EQ(qRgb(0, 0, 0), image.Picture.pixel(0, 0));
    EXPECT_EQ(qRgb(255, 255, 255), image.Picture.pixel(10, 10));
    EXPECT_GT(AxisIncrementX[1], 0.0f);
    EXPECT_GT(AxisIncrementY[1], 0.0f);
}

// The elevation axes count down from the number in the reference edit: a reference of 100
// gives other labels than one of 0, on the rotated distance axis and on the depth axis of
// an export.
TEST_F(WholeProfileBitmapTest, ElevationAxesReadTheReferenceEdit)
{
    struct Case {
        const char* name;
        bool rotate;
        int mode;
    };
    for (const Case& c : {Case{"rotated distance axis", true, 0}, Case{"depth axis of an export", false, PlotForExport}}) {
        SCOPED_TRACE(c.name);
        makeProfile(10, 20);
        ElevationAxisChecked = ElevationAxisEnabled = true;
        ShowDepthAxis = !c.rotate;
        PlotVelocity = 0.1f;
        // level: what the elevation statics of an earlier plot left.
        auto picture = [&](const char* reference, float level) {
            Rotate90 = c.rotate;
            ElevationReference = std::stod(reference); // as the plot options window takes it over
            ElevationReferenceLevel = level;
            EXPECT_TRUE(plot(c.mode));
            return image.Picture.copy();
        };
        const QImage atZero = picture("0", 0.0f);
        EXPECT_NE(atZero, picture("100", 0.0f));
        EXPECT_EQ(atZero, picture("0", 100.0f));
    }
}
