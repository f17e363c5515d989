// The bitmap export (auto size, resampling to the pixel grid, the size limits, the picture
// formats and the world files read by gdalinfo, PCX decoded by ffmpeg) and the KML slice writer
// (xmllint, ogrinfo).

#include "ExportTestSupport.h"

#include "base/BaseTestSupport.h"
#include "display/ColourMapping.h"
#include "display/Palettes.h"
#include "display/PlotScale.h"
#include "output/BitmapExport.h"
#include "platform/OutputPlacement.h"
#include "platform/TempFiles.h"
#include "state/PlotSettings.h"
#include "views3d/AnalysisState.h"
#include "support/CommandOutput.h"
#include "base/FileNames.h"

#include <QImageReader>

#include <fstream>
#include <regex>

namespace {

class BitmapExport : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        TempFileDirectory = dir.file("tmp");
        DefaultPaletteTable(false);
        ResetPlotOptionDefaults();
        CheckDiskSpaceSetting = false;
        PlotMode = "Pointmode";
        PlotScale = 1.0f;
    }
    void TearDown() override
    {
        OutputPutInPlace = nullptr;
        TempFileDirectory.clear();
        ExportTest::TearDown();
    }
    // A profile of `traces` x `samples`, 0.05 m and 0.1 ns apart, in ROHDATA.
    std::string profile(int traces, int samples)
    {
        return input(traces, samples, [](int i, int k) { return float((i * 7 + k * 3) % 200) - 100.0f; });
    }
    bool exportTo(const std::string& in, const std::string& name)
    {
        StepResultDataFilePath = out(name);
        bool abandon = false;
        return ExportBitmap(in, abandon);
    }
    // gdalinfo's "Pixel Size = (a,b)" and "Origin = (x,y)".
    static void gdalGeometry(const std::string& file, double& px, double& py, double& ox, double& oy)
    {
        const std::string info = CommandOutput("gdalinfo '" + file + "'");
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Pixel Size = \(([-0-9.e]+),([-0-9.e]+)\))"))) << info;
        px = std::stod(m[1]), py = std::stod(m[2]);
        ASSERT_TRUE(std::regex_search(info, m, std::regex(R"(Origin = \(([-0-9.e]+),([-0-9.e]+)\))"))) << info;
        ox = std::stod(m[1]), oy = std::stod(m[2]);
    }
};

} // namespace

TEST_F(BitmapExport, WorldFileOfThePartsExample)
{
    NumberOfTraces = 400, TraceIncrement = 0.05f, SamplesPerTrace = 512, TimeIncrement = 0.1f;
    StartTime = 0.0, ProfileStartPosition = 2.0;
    // The single-precision increments count as the decimals they stand for (0.05, 0.1).
    // The upper left pixel is the first trace at the start time; y is the time negated.
    EXPECT_EQ(WorldFileText(800, 512), "        0.0250000000\r\n0.0000000000\r\n0.0000000000\r\n       -0.1000000000\r\n"
                                       "        2.0000000000\r\n        0.0000000000\r\n");
    // Border pixels move the origin by as many pixel sizes: 10 x 0.025 left, 5 x 0.1 up.
    EXPECT_EQ(WorldFileText(800, 512, 10, 5), "        0.0250000000\r\n0.0000000000\r\n0.0000000000\r\n"
                                              "       -0.1000000000\r\n        1.7500000000\r\n        0.5000000000\r\n");
    StartTime = 3.5;
    EXPECT_EQ(WorldFileText(800, 512), "        0.0250000000\r\n0.0000000000\r\n0.0000000000\r\n       -0.1000000000\r\n"
                                       "        2.0000000000\r\n       -3.5000000000\r\n");
    EXPECT_EQ(WorldFileName("/a/LINE.JPG", 1), "/a/LINE.jgw");
    EXPECT_EQ(WorldFileName("/a/LINE.BMP", 0), "/a/LINE.bpw");
    EXPECT_EQ(WorldFileName("/a/LINE.TIF", 2), "/a/LINE.tfw");
}

TEST_F(BitmapExport, AutoSizeDrawsOnePixelPerTraceAndSample)
{
    const std::string in = profile(500, 1000);
    ASSERT_TRUE(exportTo(in, "AUTO")) << testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(BitmapDrawnTraceCount, 500);
    EXPECT_EQ(BitmapXSize, 500);
    EXPECT_EQ(BitmapYSize, 1000);
    const QImage picture(QString::fromStdString(out("AUTO.BMP")));
    EXPECT_EQ(picture.width(), 500 + PlotMarginLeft + PlotMarginRight);
    EXPECT_EQ(picture.height(), 1000 + PlotMarginTop + PlotMarginBottom);
}

TEST_F(BitmapExport, TheAnalysisWindowsTraceHeaderAxisIsWrittenAlongTheTop)
{
    // A uniform profile, so that only the labels change the picture.
    const std::string in = input(200, 600, [](int, int) { return 0.0f; });
    ShowAxis = true;
    ASSERT_TRUE(exportTo(in, "PLAIN")) << testing::PrintToString(Dialogs().texts());
    AnalysisTraceHeaderAxis = {true, false, false, false};
    ASSERT_TRUE(exportTo(in, "LABELS"));
    AnalysisTraceHeaderAxis.AtTheBottom = true;
    ASSERT_TRUE(exportTo(in, "BOTTOM"));
    const QImage plain(QString::fromStdString(out("PLAIN.BMP")));
    const QImage labels(QString::fromStdString(out("LABELS.BMP")));
    const QImage bottom(QString::fromStdString(out("BOTTOM.BMP")));
    ASSERT_EQ(plain.size(), labels.size());
    // Changed pixels in the upper and the lower half of the data area.
    auto changed = [&](const QImage& image, bool upper) {
        const int top = PlotMarginTop, bottomRow = plain.height() - PlotMarginBottom, middle = (top + bottomRow) / 2;
        int n = 0;
        for (int y = upper ? top : middle; y < (upper ? middle : bottomRow); ++y)
            for (int x = PlotMarginLeft; x < plain.width() - PlotMarginRight; ++x) n += image.pixel(x, y) != plain.pixel(x, y);
        return n;
    };
    EXPECT_GT(changed(labels, true), 0);
    EXPECT_EQ(changed(labels, false), 0);
    EXPECT_EQ(changed(bottom, true), 0);
    EXPECT_GT(changed(bottom, false), 0);
}

TEST_F(BitmapExport, AWiderPictureRunsExpandAndLeavesNoWorkFile)
{
    const std::string in = profile(500, 100);
    BitmapAutoSizeChecked = false;
    BitmapXSize = 1000, BitmapYSize = 100;
    ASSERT_TRUE(exportTo(in, "WIDE")) << testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(BitmapXSize, 1000);
    EXPECT_EQ(BitmapDrawnTraceCount, 1000); // "expand" doubled the traces
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".-1"), std::string::npos) << e.path();
    EXPECT_EQ(SlotFileName[1], in);
}

// The profile resampled to the picture's size is a pair of the export's own in PROCDATA, under
// another name at each export and removed at its end: the pair that another export resamples the
// same profile into at that moment (the profile's name with the number -1) is neither replaced
// nor removed, nor drawn.
TEST_F(BitmapExport, TheResampledProfileIsAPairOfTheExportsOwn)
{
    const std::string in = profile(50, 20);
    const std::string otherData = dir.file("PROCDATA/LINE1.-1T"), otherHeader = dir.file("PROCDATA/LINE1.-1R");
    const std::vector<unsigned char> planted = {'o', 't', 'h', 'e', 'r'};
    WriteFileBytes(otherData, planted);
    WriteFileBytes(otherHeader, planted);
    std::vector<std::string> resampled;
    OutputPutInPlace = [&](const std::string& target) {
        if (target.ends_with("-1T")) resampled.push_back(target);
    };
    BitmapAutoSizeChecked = false;
    for (const char* name : {"A", "B"}) {
        BitmapXSize = 100, BitmapYSize = 20;
        ASSERT_TRUE(exportTo(in, name)) << testing::PrintToString(Dialogs().texts());
        EXPECT_EQ(BitmapDrawnTraceCount, 100) << "the resampled profile is drawn";
    }
    ASSERT_EQ(resampled.size(), 2u);
    EXPECT_NE(resampled[0], resampled[1]);
    for (const std::string& name : resampled) {
        EXPECT_EQ(std::filesystem::path(name).parent_path(), dir.path() / "PROCDATA");
        EXPECT_FALSE(std::filesystem::exists(name));
        EXPECT_FALSE(std::filesystem::exists(DataFilePairRule(name)));
    }
    EXPECT_EQ(FileBytes(otherData), planted);
    EXPECT_EQ(FileBytes(otherHeader), planted);
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path() / "PROCDATA")) ++files;
    EXPECT_EQ(files, 2u) << "nothing of the exports is left in PROCDATA";
}

TEST_F(BitmapExport, TooManyTracesGiveTheMessageAndNoPicture)
{
    const std::string in = profile(40000, 1);
    BitmapAutoSizeChecked = false;
    BitmapXSize = 1000, BitmapYSize = 100;
    bool abandon = false;
    StepResultDataFilePath = out("BIG");
    EXPECT_FALSE(ExportBitmap(in, abandon));
    EXPECT_TRUE(abandon);
    EXPECT_EQ(Dialogs().texts(),
              (std::vector<std::string>{"the max. number of traces or of samples too big - max. size incl. axis-pixels 32760"}));
    EXPECT_FALSE(std::filesystem::exists(out("BIG.BMP")));
}

TEST_F(BitmapExport, WorldFilesAreReadByGdal)
{
    const std::string in = profile(400, 512);
    ProfileDirection = "X", ProfileConstantAxis = "Y";
    XStart = 2.0, XEnd = 2.0 + 399 * 0.05, ProfileStartPosition = 2.0;
    StepResultParameterFilePath = DataFilePairRule(in);
    ASSERT_TRUE(WriteParameterFile(false));
    TFWFileChecked = true;
    BitmapAutoSizeChecked = false;
    BitmapXSize = 800, BitmapYSize = 512;
    struct Case {
        int format;
        const char *name, *world;
    };
    for (const Case& c : {Case{2, "GEO.TIF", "GEO.tfw"}, Case{1, "GEO.JPG", "GEO.jgw"}, Case{0, "GEO.BMP", "GEO.bpw"}}) {
        BitmapFormatItem = c.format;
        BitmapXSize = 800, BitmapYSize = 512;
        ASSERT_TRUE(exportTo(in, c.name)) << c.name << testing::PrintToString(Dialogs().texts());
        ASSERT_TRUE(std::filesystem::exists(out(c.world))) << c.name;
        // GDAL reads the BMP's world file under the name the export gives it, without a copy.
        double px = 0, py = 0, ox = 0, oy = 0;
        gdalGeometry(out(c.name), px, py, ox, oy);
        EXPECT_NEAR(px, 0.025, 1e-9) << c.name;
        EXPECT_NEAR(py, -0.1, 1e-9) << c.name;
        // gdalinfo gives the outer corner: half a pixel beyond the centre the world file names.
        EXPECT_NEAR(ox + px / 2, 2.0, 1e-9) << c.name;
        EXPECT_NEAR(oy + py / 2, 0.0, 1e-9) << c.name;
    }
}

TEST_F(BitmapExport, AGeoreferencedTiffReadsAsTheScreenAndGdalsCornersSayTheSame)
{
    // 40 traces 0.05 m apart from 2 m, 60 samples 0.1 ns apart from 1 ns: the first 30 samples
    // strongly positive, the rest strongly negative. On the screen the positive half is on top;
    // so it is in the picture, and gdalinfo's corners put the start time at the top (y = -t):
    // upper left (2 - 0.025, -1 + 0.05), lower right (2 + 39 x 0.05 + 0.025, -(1 + 59 x 0.1) - 0.05).
    const std::string in = input(40, 60, [](int, int k) { return k <= 30 ? 1000.0f : -1000.0f; }); // k from 1
    ProfileDirection = "X", ProfileConstantAxis = "Y";
    XStart = 2.0, XEnd = 2.0 + 39 * 0.05, ProfileStartPosition = 2.0;
    StartTime = 1.0;
    StepResultParameterFilePath = DataFilePairRule(in);
    ASSERT_TRUE(WriteParameterFile(false));

    BitmapFormatItem = 0; // the screen's picture: a BMP without world file
    ASSERT_TRUE(exportTo(in, "SCREEN")) << testing::PrintToString(Dialogs().texts());
    const QImage screen(QString::fromStdString(out("SCREEN.BMP")));
    const QRgb screenTop = screen.pixel(PlotMarginLeft + 20, PlotMarginTop + 2);
    const QRgb screenBottom = screen.pixel(PlotMarginLeft + 20, screen.height() - PlotMarginBottom - 3);
    ASSERT_NE(screenTop, screenBottom);

    TFWFileChecked = true;
    BitmapFormatItem = 2;
    ASSERT_TRUE(exportTo(in, "GEO.TIF")) << testing::PrintToString(Dialogs().texts());
    const QImage tif(QString::fromStdString(out("GEO.TIF")));
    ASSERT_EQ(tif.width(), 40 + PlotMarginLeft + PlotMarginRight);
    ASSERT_EQ(tif.height(), 60 + PlotMarginTop + PlotMarginBottom);
    EXPECT_EQ(tif.pixel(PlotMarginLeft + 20, PlotMarginTop + 2), screenTop);
    EXPECT_EQ(tif.pixel(PlotMarginLeft + 20, PlotMarginTop + 57), screenBottom);

    const std::string info = CommandOutput("gdalinfo '" + out("GEO.TIF") + "'");
    const auto corner = [&info](const char* name, double& x, double& y) {
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex(std::string(name) + R"( *\( *([-0-9.e]+), *([-0-9.e]+)\))")))
            << info;
        x = std::stod(m[1]), y = std::stod(m[2]);
    };
    double x = 0, y = 0;
    corner("Upper Left", x, y);
    EXPECT_NEAR(x, 2.0 - 0.025 - PlotMarginLeft * 0.05, 1e-6);
    EXPECT_NEAR(y, -1.0 + 0.05 + PlotMarginTop * 0.1, 1e-6);
    corner("Lower Right", x, y);
    EXPECT_NEAR(x, 2.0 + 39 * 0.05 + 0.025 + PlotMarginRight * 0.05, 1e-6);
    EXPECT_NEAR(y, -(1.0 + 59 * 0.1) - 0.05 - PlotMarginBottom * 0.1, 1e-6);
}

TEST_F(BitmapExport, PcxDecodedByFfmpegEqualsTheBmp)
{
    QImage image(7, 3, QImage::Format_RGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x) image.setPixel(x, y, qRgb(x < 4 ? 200 : 30 * x, 10 * y, 255 - 20 * x));
    ASSERT_TRUE(SaveExportPicture(image, 3, out("P.PCX")));
    ASSERT_TRUE(SaveExportPicture(image, 0, out("P.BMP")));
    CommandOutput("ffmpeg -y -loglevel error -i '" + out("P.PCX") + "' -f rawvideo -pix_fmt rgb24 '" + out("P.raw") + "'");
    const auto raw = FileBytes(out("P.raw"));
    ASSERT_EQ(raw.size(), 7u * 3 * 3);
    const QImage bmp = QImage(QString::fromStdString(out("P.BMP"))).convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 7; ++x)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(raw[std::size_t((y * 7 + x) * 3 + c)], bmp.constScanLine(y)[3 * x + c]) << x << "," << y;
}

TEST_F(BitmapExport, KmlIconsAndOverlay)
{
    // A 3 x 2 slice with one zero sample.
    const std::string slice = input(3, 2, [](int i, int k) { return i == 2 && k == 1 ? 0.0f : float(10 * i + k); });
    ProfileStartPosition = 10.0, StartTime = 5.0;
    DistanceDimension = "DEGREE"; // the slice's positions are latitudes and longitudes
    StepResultDataFilePath = out("A&B.kml");
    KmlSlice.CreateBox = 1;
    ASSERT_TRUE(WriteSliceKml(slice, "slice.png"));
    const std::string lint = CommandOutput("xmllint --noout '" + out("A&B.kml") + "'");
    EXPECT_TRUE(lint.empty()) << lint;
    const std::string text = ReadWholeFile(out("A&B.kml"));
    EXPECT_NE(text.find("<name>A&amp;B.KML</name>"), std::string::npos);
    const std::string ogr = CommandOutput("ogrinfo -al -so '" + out("A&B.kml") + "'");
    EXPECT_NE(ogr.find("Feature Count: 5"), std::string::npos) << ogr;
    // The colour of a sample: FF, then blue, green and red of its display colour.
    const QColor c = DisplayTableColour(AmplitudeColourIndex(false, 11.0f, 0, 0) + 1);
    char colour[16];
    std::snprintf(colour, sizeof colour, "FF%02X%02X%02X", c.blue(), c.green(), c.red());
    EXPECT_NE(text.find(std::string("<color>") + colour + "</color>"), std::string::npos);
    // The overlay: latitude in x: north/south from the distance range, east/west from the time range.
    KmlSlice.CreateBox = 0;
    StepResultDataFilePath = out("O.kml");
    ASSERT_TRUE(WriteSliceKml(slice, "slice.png"));
    const std::string overlay = ReadWholeFile(out("O.kml"));
    EXPECT_NE(overlay.find("<north>  10.1000000015</north>"), std::string::npos) << overlay;
    EXPECT_NE(overlay.find("<south>  10.0000000000</south>"), std::string::npos);
    EXPECT_NE(overlay.find("<east>   5.1000000015</east>"), std::string::npos);
    EXPECT_NE(overlay.find("<west>   5.0000000000</west>"), std::string::npos);
    EXPECT_TRUE(CommandOutput("xmllint --noout '" + out("O.kml") + "'").empty());
    // The same numbers in metres are local positions, not degrees: refused, nothing written.
    DistanceDimension = "METER";
    StepResultDataFilePath = out("M.kml");
    EXPECT_FALSE(WriteSliceKml(slice, "slice.png"));
    EXPECT_FALSE(std::filesystem::exists(out("M.kml")));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_NE(Dialogs().texts().back().find(out("M.kml")), std::string::npos) << Dialogs().texts().back();
}

TEST_F(BitmapExport, AFailedResamplingWritesNoPicture)
{
    const std::string in = profile(50, 20);
    // The resampled file cannot be written: PROCDATA is a plain file.
    std::filesystem::remove_all(dir.path() / "PROCDATA");
    std::ofstream(dir.file("PROCDATA")) << "x";
    BitmapAutoSizeChecked = false;
    BitmapXSize = 100, BitmapYSize = 20;
    EXPECT_FALSE(exportTo(in, "FAIL"));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(), "resampling of " + in + " to the picture size failed - no bitmap written");
    EXPECT_FALSE(std::filesystem::exists(out("FAIL.BMP")));
}
