// The shown cut as a data file: the header of an x-cut and of a time slice (worked by hand),
// the trace positions, the read-out in the comment lines, the borrowed header values given back
// exactly, no columns, the refinement, reading the pair back, the export names, and the Surfer
// grid (read by gdalinfo) and KML (xmllint) exports through the work pair.

#include "views3d/CutDataFile.h"

#include "Load3DTestSupport.h"
#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "display/Palettes.h"
#include "output/BitmapExport.h"
#include "state/PlotSettings.h"
#include "output/ExportOptions.h"
#include "support/CommandOutput.h"
#include "views3d/View3DState.h"

#include <QImage>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class CutFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProjectDirectory = dir.path().string();
        fs::create_directory(dir.file("ROHDATA"));
        data = dir.file("CUT.DAT");
        StepResultDataFilePath = data;
        StepResultParameterFilePath = dir.file("CUT.PAR");
        SliceRefineFactors = {1, 1};
        SampleFormat = 3;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        XStart = 2600000.125; // no 32-bit float holds it
        YStart = 1200000.375;
        NumberOfTraces = 77;
        SamplesPerTrace = 55;
        TraceIncrement = 0.25f;
        TimeIncrement = 0.2f;
    }
    // A cut of `columns` x `rows` cells, cell (c, r) = 100 c + r.
    void cut(int columns, int rows, double dx, double dy, double xOrigin, double position)
    {
        View3DColumns = columns;
        View3DRows = rows;
        View3DXIncrement = dx;
        View3DYIncrement = dy;
        View3DXOrigin = xOrigin;
        View3DYOrigin = 0.0;
        View3DWindowCutPosition[1] = position;
        View3DSlice.Clear(std::max(columns, 1), std::max(rows, 1));
        for (int c = 1; c <= columns; ++c)
            for (int r = 1; r <= rows; ++r) View3DSlice(c, r) = 100 * c + r;
    }
    void readBack()
    {
        ParameterFilePath = dir.file("CUT.PAR");
        ReadParameterFile(1, 1, 0);
    }
    TempDir dir;
    std::string data;
};

} // namespace

TEST_F(CutFileTest, XCutHeaderTracesAndBorrowedValues)
{
    View3DXCuts = true;
    View3DYCuts = View3DSlices = false;
    cut(30, 200, 0.5, 0.1, 10.0, 4.5);
    ASSERT_TRUE(WriteCutAsDataFile(View3DSlice, "x: 4.500"));
    // The program's values are back, exactly.
    EXPECT_EQ(XStart, 2600000.125);
    EXPECT_EQ(YStart, 1200000.375);
    EXPECT_EQ(std::string(ProfileDirection), "X");
    EXPECT_EQ(NumberOfTraces, 77);
    EXPECT_EQ(SamplesPerTrace, 55);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.25f);
    EXPECT_EQ(StepResultDataFilePath, data);
    readBack();
    EXPECT_EQ(NumberOfTraces, 30);
    EXPECT_EQ(SamplesPerTrace, 200);
    EXPECT_EQ(std::string(ProfileDirection), "Y");
    EXPECT_EQ(std::string(ProfileConstantAxis), "X");
    EXPECT_DOUBLE_EQ(XStart, 4.5);
    EXPECT_DOUBLE_EQ(XEnd, 4.5);
    EXPECT_DOUBLE_EQ(YStart, 10.0);
    EXPECT_DOUBLE_EQ(YEnd, 24.5); // 10 + 29 x 0.5
    EXPECT_FLOAT_EQ(TraceIncrement, 0.5f);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.1f);
    EXPECT_EQ(DataType, 0);
    std::vector<float> s;
    const TraceHeader h = ReadTestTrace(data, 3, &s);
    EXPECT_DOUBLE_EQ(+h.ShotY, 11.0);
    EXPECT_DOUBLE_EQ(+h.Distance, 11.0);
    EXPECT_DOUBLE_EQ(+h.ShotX, 4.5);
    EXPECT_EQ(+h.EnsembleNo, 3);
    EXPECT_EQ(s[0], 301.0f);
    EXPECT_EQ(s[199], 500.0f);
}

TEST_F(CutFileTest, TimeSliceOfOtherDataIsATimeSliceFile)
{
    View3DSlices = true;
    View3DXCuts = View3DYCuts = false;
    DataTypeText = "GPR";
    cut(4, 3, 0.5, 0.5, 1.0, 12.0);
    ASSERT_TRUE(WriteCutAsDataFile(View3DSlice, ""));
    readBack();
    EXPECT_EQ(DataType, 4);
    EXPECT_EQ(std::string(ProfileConstantAxis), "Z");
    EXPECT_DOUBLE_EQ(ZStart, 12.0);
    EXPECT_DOUBLE_EQ(ZEnd, 12.0);
    for (int t = 1; t <= 4; ++t) {
        const TraceHeader h = ReadTestTrace(data, t);
        EXPECT_DOUBLE_EQ(+h.ShotY, 0.0);
        EXPECT_DOUBLE_EQ(+h.ShotZ, 12.0);
        EXPECT_DOUBLE_EQ(+h.ShotX, 1.0 + (t - 1) * 0.5);
    }
    // A time slice of snapshots is written like a y-cut: constant axis Y.
    DataTypeText = "FD-Snapshots";
    ASSERT_TRUE(WriteCutAsDataFile(View3DSlice, ""));
    readBack();
    EXPECT_EQ(std::string(ProfileConstantAxis), "Y");
    EXPECT_DOUBLE_EQ(YStart, 12.0);
}

TEST_F(CutFileTest, ReadoutFillsCommentLinesSevenToTwelve)
{
    View3DXCuts = true;
    for (int l = 1; l <= 12; ++l) CommentLines[static_cast<std::size_t>(l)] = "old " + std::to_string(l);
    cut(2, 2, 1.0, 1.0, 0.0, 0.0);
    const std::string readout = "abcdefghijklmnopqrstABCDEFGHIJKLMNOPQRST12345"; // 45 characters
    ASSERT_TRUE(WriteCutAsDataFile(View3DSlice, readout));
    for (int l = 1; l <= 12; ++l) CommentLines[static_cast<std::size_t>(l)] = "";
    readBack();
    EXPECT_EQ(std::string(CommentLines[1]), "old 1");
    EXPECT_EQ(std::string(CommentLines[6]), "old 6");
    EXPECT_EQ(std::string(CommentLines[7]), "abcdefghijklmnopqrst");
    EXPECT_EQ(std::string(CommentLines[8]), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(std::string(CommentLines[9]), "12345");
    for (int l = 10; l <= 12; ++l) EXPECT_EQ(std::string(CommentLines[static_cast<std::size_t>(l)]), "") << l;
}

TEST_F(CutFileTest, NoColumnsWriteTheHeaderAndAnEmptyDataFile)
{
    View3DXCuts = true;
    cut(0, 10, 1.0, 1.0, 0.0, 0.0);
    ASSERT_TRUE(WriteCutAsDataFile(View3DSlice, ""));
    EXPECT_TRUE(fs::exists(dir.file("CUT.PAR")));
    ASSERT_TRUE(fs::exists(data));
    EXPECT_EQ(fs::file_size(data), 0u);
}

TEST_F(CutFileTest, RefinementBlendsColumnsAndRows)
{
    // fx = 2, fy = 2 over 2 x 2 cells: traces 1 (column 1), 2 (halfway), 3 (column 2);
    // samples: row 1, halfway, row 2, row 2 again.
    View3DXCuts = true;
    cut(2, 2, 1.0, 1.0, 0.0, 0.0);
    SliceRefineFactors = {2, 2};
    ASSERT_TRUE(WriteCutAsDataFile(View3DSlice, ""));
    readBack();
    ASSERT_EQ(NumberOfTraces, 3);
    ASSERT_EQ(SamplesPerTrace, 4);
    const std::vector<std::vector<float>> expected = {
        {101, 101.5f, 102, 102}, {151, 151.5f, 152, 152}, {201, 201.5f, 202, 202}};
    for (int t = 1; t <= 3; ++t) {
        std::vector<float> s;
        ReadTestTrace(data, t, &s);
        EXPECT_EQ(s, expected[static_cast<std::size_t>(t - 1)]) << t;
    }
}

TEST_F(CutFileTest, ExportStemsAndTheRawDataExport)
{
    Volume3DFileName[1] = "/somewhere/line3d.dat";
    View3DCutLabel = "x: 12.500";
    EXPECT_EQ(CutExportStem(false), "LINE3D_x_12_500");
    View3DCutLabel = "t: 12.5 / d: 0.625";
    EXPECT_EQ(CutExportStem(false), "LINE3D_t_12_5_d_0_625");
    struct Case {
        std::size_t name, label, kept;
    };
    // 70 + 12 + 1 > 76: the name is cut to 75 - 12 = 63; 70 + 5 + 1 = 76: nothing is cut.
    for (const Case c : {Case{70, 12, 63}, Case{70, 5, 70}}) {
        Volume3DFileName[1] = "/p/" + std::string(c.name, 'A') + ".DAT";
        View3DCutLabel = std::string(c.label, 'b');
        EXPECT_EQ(CutExportStem(true), std::string(c.kept, 'A') + "_" + std::string(c.label, 'b'));
    }
    Volume3DFileName[1] = dir.file("DATA3D.DAT");
    View3DCutLabel = "x: 10.000";
    View3DXCuts = true;
    cut(5, 8, 1.0, 1.0, 0.0, 10.0);
    ASSERT_TRUE(ExportSliceAsDataFile("x: 10.000"));
    EXPECT_EQ(StepResultDataFilePath, data);
    const std::string exported = dir.file("ROHDATA/DATA3D_x_10_000.DAT");
    ASSERT_TRUE(fs::exists(exported));
    ASSERT_TRUE(ReadHeaderOfDataFile(exported));
    EXPECT_EQ(NumberOfTraces, 5);
    std::vector<float> s;
    ReadTestTrace(exported, 5, &s);
    EXPECT_EQ(s[7], 508.0f);
}

TEST_F(CutFileTest, GridExportOfAnXCutIsReadByGdal)
{
    Volume3DFileName[1] = dir.file("DATA3D.DAT");
    View3DCutLabel = "x: 10.000";
    View3DXCuts = true;
    View3DYCuts = View3DSlices = false;
    cut(30, 20, 0.5, 0.1, 10.0, 10.0); // cell (c, r) = 100 c + r
    ParameterFilePath = dir.file("MAIN.PAR");
    AsciiGrdSortingItem = 0; // the data export's own choice, time first
    const std::string grd = dir.file("ASCII/DATA3D_x_10_000.GRD");

    // The program's header values of the 3D data set, which the work pair's header replaces
    // while it is converted.
    ProfileStartPosition = 30.0, ProfilePosition3 = 7.5, LineIncrement = 0.2f, DataType = 5;
    XEnd = 12.5, ZStart = 3.0, UserAxisText1 = "line", DistanceDimension = "METER";

    // No ASCII folder: the export makes it.
    ASSERT_FALSE(fs::exists(dir.file("ASCII")));
    ASSERT_TRUE(ExportSliceAscii(false, "x: 10.000 m"));
    EXPECT_TRUE(MessageTexts().empty());
    ASSERT_TRUE(fs::exists(grd));
    EXPECT_FALSE(fs::exists(dir.file("DUMMYDAT.DAT"))); // the work pair served the conversion only
    EXPECT_FALSE(fs::exists(dir.file("DUMMYDAT.PAR")));
    const std::string info = CommandOutput("gdalinfo -stats '" + grd + "'");
    EXPECT_NE(info.find("Driver: GSAG"), std::string::npos) << info;
    EXPECT_NE(info.find("Size is 30, 20"), std::string::npos) << info;
    EXPECT_NE(info.find("Pixel Size = (0.500000000000000,"), std::string::npos) << info;
    EXPECT_NE(info.find("Minimum=101.000"), std::string::npos) << info;
    EXPECT_NE(info.find("Maximum=3020.000"), std::string::npos) << info;
    // Rows along the distance, the grid's top row the cut's last row: pixel (0, 0) is column 1,
    // row 20; pixel (29, 19) column 30, row 1.
    EXPECT_EQ(CommandOutput("gdallocationinfo -valonly '" + grd + "' 0 0"), "120\n");
    EXPECT_EQ(CommandOutput("gdallocationinfo -valonly '" + grd + "' 29 19"), "3001\n");

    // The program's names, the export's sorting and the header values as before.
    EXPECT_EQ(StepResultDataFilePath, data);
    EXPECT_EQ(ParameterFilePath, dir.file("MAIN.PAR"));
    EXPECT_EQ(AsciiGrdSortingItem, 0);
    EXPECT_EQ(XStart, 2600000.125);
    EXPECT_EQ(NumberOfTraces, 77);
    EXPECT_EQ(+SamplesPerTrace, 55);
    EXPECT_EQ(TraceIncrement, 0.25f);
    EXPECT_EQ(std::string(ProfileDirection), "X");
    EXPECT_EQ(ProfileStartPosition, 30.0);
    EXPECT_EQ(ProfilePosition3, 7.5);
    EXPECT_EQ(LineIncrement, 0.2f);
    EXPECT_EQ(DataType, 5);
    EXPECT_EQ(XEnd, 12.5);
    EXPECT_EQ(ZStart, 3.0);
    EXPECT_EQ(UserAxisText1, "line");

    // A plain file where the folder belongs: refused with a message naming it, nothing written.
    fs::remove_all(dir.file("ASCII"));
    { std::ofstream(dir.file("ASCII")) << "x"; }
    fs::remove(dir.file("DUMMYDAT.DAT"));
    EXPECT_FALSE(ExportSliceAscii(false, "x: 10.000 m"));
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find(dir.file("ASCII")), std::string::npos) << MessageTexts()[0];
    EXPECT_FALSE(fs::exists(dir.file("DUMMYDAT.DAT")));
}

TEST_F(CutFileTest, KmlExportOverlaysTheCutPictureWrittenBesideIt)
{
    Volume3DFileName[1] = dir.file("DATA&3D.DAT"); // an ampersand, escaped in the document
    View3DCutLabel = "t: 11.800";
    View3DSlices = true;
    View3DXCuts = View3DYCuts = false;
    View3DDistanceAxes = true;
    DistanceDimension = "DEGREE"; // the positions are longitudes and latitudes
    DefaultPaletteTable(false);
    ResetPlotOptionDefaults();
    // Latitude along the 4 columns 2.0 .. 3.5, longitude along the 3 rows 0 .. 0.5; one bright
    // cell at the last column and the first row: the north-west corner of the map.
    cut(4, 3, 0.5, 0.25, 2.0, 11.8);
    for (int c = 1; c <= 4; ++c)
        for (int r = 1; r <= 3; ++r) View3DSlice(c, r) = 0;
    View3DSlice(4, 1) = 30000;
    ASSERT_TRUE(ExportSliceAscii(true, ""));
    const std::string kml = dir.file("ASCII/DATA&3D_t_11_800.KML");
    ASSERT_TRUE(fs::exists(kml));
    const std::string lint = CommandOutput("xmllint --noout '" + kml + "'");
    EXPECT_TRUE(lint.empty()) << lint;
    const std::string text = ReadWholeFile(kml);
    EXPECT_NE(text.find("<name>DATA&amp;3D_T_11_800.KML</name>"), std::string::npos) << text;
    // The href names the picture beside the document.
    std::string href = CommandOutput("xmllint --xpath 'string(//*[local-name()=\"href\"])' '" + kml + "'");
    while (!href.empty() && href.back() == '\n') href.pop_back();
    EXPECT_EQ(href, "DATA&3D_t_11_800_overlay.png");
    EXPECT_NE(text.find("<href>DATA&amp;3D_t_11_800_overlay.png</href>"), std::string::npos) << text;
    const QImage picture(QString::fromStdString(dir.file("ASCII/" + href)));
    ASSERT_FALSE(picture.isNull()) << href;
    EXPECT_EQ(picture.size(), QSize(3, 4)); // longitude across, latitude up
    EXPECT_NE(picture.pixel(0, 0), picture.pixel(1, 0));
    for (int v = 0; v < 4; ++v)
        for (int u = 0; u < 3; ++u)
            if (u || v) {
                EXPECT_EQ(picture.pixel(u, v), picture.pixel(2, 3)) << u << "," << v;
            }
    EXPECT_NE(text.find("<north>   3.5000000000</north>"), std::string::npos) << text;
    EXPECT_NE(text.find("<south>   2.0000000000</south>"), std::string::npos);
    EXPECT_NE(text.find("<east>   0.5000000000</east>"), std::string::npos);
    EXPECT_NE(text.find("<west>   0.0000000000</west>"), std::string::npos);
    EXPECT_EQ(StepResultDataFilePath, data);
    EXPECT_TRUE(MessageTexts().empty());
}

TEST_F(CutFileTest, KmlExportRefusesCoordinatesThatAreNoDegrees)
{
    fs::create_directory(dir.file("ASCII"));
    Volume3DFileName[1] = dir.file("DATA3D.DAT");
    View3DCutLabel = "t: 11.800";
    const std::string kml = dir.file("ASCII/DATA3D_t_11_800.KML");
    const std::string picture = dir.file("ASCII/DATA3D_t_11_800_overlay.png");

    // An x-cut has a time axis: nothing to place on a map.
    View3DXCuts = true;
    View3DYCuts = View3DSlices = false;
    View3DDistanceAxes = false;
    cut(4, 3, 0.5, 0.25, 2.0, 11.8);
    EXPECT_FALSE(ExportSliceAscii(true, ""));
    ASSERT_EQ(MessageTexts().size(), 1u);
    EXPECT_NE(MessageTexts()[0].find("DATA3D_t_11_800"), std::string::npos) << MessageTexts()[0];

    // A time slice in local metres without the conversion from a UTM zone.
    View3DSlices = true;
    View3DXCuts = false;
    View3DDistanceAxes = true;
    DistanceDimension = "METER";
    EXPECT_FALSE(ExportSliceAscii(true, ""));
    ASSERT_EQ(MessageTexts().size(), 2u);
    EXPECT_NE(MessageTexts()[1].find("METER"), std::string::npos) << MessageTexts()[1];
    EXPECT_FALSE(fs::exists(kml));
    EXPECT_FALSE(fs::exists(picture));

    // UTM metres of zone 32 north: northing 5,200,000 .. 5,200,030 along the columns (latitude),
    // easting 500,000 .. 500,020 along the rows; the zone's central meridian is 9 degrees east.
    KmlSlice.UtmToDegreeConversion = true;
    KmlSlice.UtmZone = "utm32n";
    cut(4, 3, 10.0, 10.0, 5200000.0, 11.8);
    View3DYOrigin = 500000.0;
    ASSERT_TRUE(ExportSliceAscii(true, ""));
    EXPECT_EQ(MessageTexts().size(), 2u);
    const std::string text = ReadWholeFile(kml);
    EXPECT_NE(text.find("<west>   9.0000000000</west>"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(picture));

    // Easting far outside the zone gives no geographic position.
    View3DYOrigin = 1.0e9;
    EXPECT_FALSE(ExportSliceAscii(true, ""));
    EXPECT_EQ(MessageTexts().size(), 3u);
}
