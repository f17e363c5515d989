// Services of the 3D window around its views: amplitude scale, window grid, chosen file
// header, view image export, image effects and the palette of the drawing surface.

#include "base/SharedState.h"
#include "display/DIBSurface.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "views3d/View3DHelpers.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <QColor>
#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

// One plot mode with normalizing on or off, and the text expected for it.
struct ScaleCase {
    const char* mode;
    bool normalize;
    const char* text;
};

TEST(AmplitudeScaleText, ShowsTheScaleOfThePlotMode)
{
    // The four scales have different values, so a text taken from the wrong variable shows at
    // once.
    PlotScale = 2.5f;
    NormalizedPlotScale = 0.75f;
    // The float nearest to 0.01 is about 0.0099999998, so the expected "0.01" also checks that the
    // text is rounded to a short form.
    WiggleScale = 0.01f;
    WiggleScaleTraces = 4;
    const ScaleCase cases[] = {
        {"Pointmode", false, "2.5"},
        {"Pointmode", true, "0.75"},
        {"Wigglemode", false, "0.01"},
        {"Wigglemode", true, "4"},
    };
    for (const ScaleCase& c : cases) {
        PlotMode = c.mode;
        TraceNormalize = c.normalize;
        EXPECT_EQ(AmplitudeScaleText(), c.text) << c.mode << c.normalize;
    }
}

// Items and chosen are written as columns/rows, so "2/3" goes with 2 columns and 3 rows.
struct GridCase {
    int count;
    std::vector<std::string> items;
    const char* chosen;
    int columns, rows;
};

// The counts 5 and 3 also get arrangements with one cell to spare, 2/3 and 2/2, and these are
// picked over a single row or column. The items are in text order, not number order: for 12,
// "12/1" comes before "2/6".
TEST(ChooseWindowGridItems, OffersEveryArrangementAndPicksTheSquarest)
{
    const GridCase cases[] = {
        {6, {"1/6", "2/3", "3/2", "6/1"}, "2/3", 2, 3},
        {5, {"1/5", "2/3", "3/2", "5/1"}, "2/3", 2, 3},
        {3, {"1/3", "2/2", "3/1"}, "2/2", 2, 2},
        {1, {"1/1"}, "1/1", 1, 1},
        {12, {"1/12", "12/1", "2/6", "3/4", "4/3", "6/2"}, "3/4", 3, 4},
    };
    for (const GridCase& c : cases) {
        View3DWindowGridChoice choice;
        ASSERT_TRUE(ChooseWindowGridItems(c.count, choice));
        EXPECT_EQ(choice.Items, c.items) << c.count;
        EXPECT_EQ(choice.Chosen, c.chosen) << c.count;
        EXPECT_EQ(choice.Columns, c.columns) << c.count;
        EXPECT_EQ(choice.Rows, c.rows) << c.count;
    }
    // A count of 0 must return false and leave the caller's structure alone; "x" and 7 are marks
    // that would vanish if it were cleared or filled.
    View3DWindowGridChoice kept;
    kept.Items = {"x"};
    kept.Columns = 7;
    EXPECT_FALSE(ChooseWindowGridItems(0, kept));
    EXPECT_EQ(kept.Items, std::vector<std::string>{"x"});
    EXPECT_EQ(kept.Columns, 7);
}

TEST(ReadChosenFileHeader, DerivesTheHeaderNameOfTheChosenFile)
{
    // The test looks at the derived names only, not at values read from a header.
    ShowParameterReadErrors = false;
    View3DFileNames[1] = "/nowhere/LINE01.DAT";
    View3DFileNames[2] = "/nowhere/LINE01.HD";
    ReadChosenFileHeader(1, 1);
    EXPECT_EQ(View3DPlotFileName, "/nowhere/LINE01.DAT");
    // The header's extension depends on that of the data file: .DAT leads to .PAR, while .HD leads
    // to .HR.
    EXPECT_EQ(ParameterFilePath, "/nowhere/LINE01.PAR");
    EXPECT_EQ(SecondParameterFilePath, "/nowhere/LINE01.PAR");
    ReadChosenFileHeader(2, 1);
    EXPECT_EQ(ParameterFilePath, "/nowhere/LINE01.HR");
    // An empty entry changes only the plotted file's name.
    ReadChosenFileHeader(3, 1);
    EXPECT_EQ(View3DPlotFileName, "");
    EXPECT_EQ(ParameterFilePath, "/nowhere/LINE01.HR");
}

TEST(ViewImageExportPath, NamesTheFileByTheVolumeAndTheCut)
{
    ProjectDirectory = "/data/proj";
    Volume3DFileName[1] = "/data/proj/ROHDATA/cube3d.dat";
    View3DCutLabel = "x: 12.500";
    // The volume's name loses its extension and is put in capitals, and the folder comes from the
    // project, not from ROHDATA. In the cut label the colon with its blank becomes one underscore
    // and the decimal point another, so "x: 12.500" gives x_12_500.
    EXPECT_EQ(ViewImageExportPath(), "/data/proj/ASCII/CUBE3D_x_12_500.png");
}

QImage Pattern(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    // Each channel follows its own formula, so a shifted picture or swapped channels would show in
    // a comparison. Pixel (10, 5) becomes red 425 % 256 = 169, green 50 and blue 65.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * 5) % 256, (y * 13) % 256));
    return image;
}

TEST(ExportViewImage, WritesThePictureAsPngWithTheColourBarBeside)
{
    TempDir dir;
    ProjectDirectory = dir.path().string();
    Volume3DFileName[1] = dir.file("CUBE.DAT");
    View3DCutLabel = "t: 4.0000";
    const QImage view = Pattern(50, 40);
    ASSERT_TRUE(ExportViewImage(view, nullptr));
    const std::string file = dir.file("ASCII/CUBE_t_4_0000.png");
    EXPECT_EQ(StepResultDataFilePath, file);
    QImageReader reader(QString::fromStdString(file));
    EXPECT_EQ(reader.format(), "png");
    // QImage comparison also takes the pixel format into account, so the picture read back is
    // first brought to the format of the original.
    const QImage back = reader.read().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(back, view);

    // With a colour bar of 20 x 30: 50 + 20 + 20 wide, the bar at x = 70, y = 5.
    QImage bar(20, 30, QImage::Format_RGB32);
    // The bar starts entirely black, so the white pixels counted at the end can only come from the
    // call, which draws into the caller's image through the pointer.
    bar.fill(Qt::black);
    const QImage composed = ComposeViewExportImage(view, &bar);
    EXPECT_EQ(composed.size(), QSize(90, 40));
    EXPECT_EQ(composed.copy(0, 0, 50, 40), view);
    EXPECT_EQ(composed.copy(70, 5, 20, 30), bar);
    // Column 60 lies in the gap of 20 pixels between the view, which ends at 49, and the bar,
    // which begins at 70.
    EXPECT_EQ(composed.pixelColor(60, 20), QColor(Qt::white));
    // The bar was drawn again on a white background.
    int white = 0;
    for (int y = 0; y < bar.height(); ++y)
        for (int x = 0; x < bar.width(); ++x) white += bar.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 0);
}

TEST(ExportViewImage, AFileThatCannotBeWrittenIsReportedWithItsName)
{
    TempDir dir;
    // A file where the ASCII folder should be.
    std::filesystem::create_directories(dir.path());
    { std::ofstream(dir.file("ASCII")) << "x"; }
    ProjectDirectory = dir.path().string();
    Volume3DFileName[1] = dir.file("CUBE.DAT");
    View3DCutLabel = "x: 1";
    // A folder cannot be created under a name that a plain file already holds, so the export must
    // return false.
    EXPECT_FALSE(ExportViewImage(Pattern(10, 10), nullptr));
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    // The folder cannot be made: the message names it.
    EXPECT_NE(Dialogs().texts()[0].find("creating folder " + dir.file("ASCII")), std::string::npos) << Dialogs().texts()[0];
}

// The 3 x 3 emboss of the Part, by hand, at (x, y) of the picture: kernel rows (-1 0 1),
// (-1 1 1), (-1 0 1), border pixels repeated.
QRgb Embossed(const QImage& part, int x, int y)
{
    // The weights add up to 1, so an area of one colour keeps it, while changes from left to right
    // are strengthened.
    const int kernel[3][3] = {{-1, 0, 1}, {-1, 1, 1}, {-1, 0, 1}};
    int sum[3] = {0, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // Coordinates are limited to the part itself, so at x = 0 the left neighbour is column
            // 0 again and not the pixel that lies outside the plot rectangle.
            const int px = std::clamp(x + c - 1, 0, part.width() - 1);
            const int py = std::clamp(y + r - 1, 0, part.height() - 1);
            const QRgb v = part.pixel(px, py);
            sum[0] += kernel[r][c] * qRed(v);
            sum[1] += kernel[r][c] * qGreen(v);
            sum[2] += kernel[r][c] * qBlue(v);
        }
    // Limiting comes after the whole sum, which can run from -765 to 1020; limiting each term
    // would give other colours.
    return qRgb(std::clamp(sum[0], 0, 255), std::clamp(sum[1], 0, 255), std::clamp(sum[2], 0, 255));
}

TEST(Apply3DViewEffects, EmbossingPutsTheFilteredRectangleThreePixelsRight)
{
    View3DEffects.Embossing = true;
    const QImage original = Pattern(60, 40);
    QImage image = original;
    // Plot rectangle (10, 5)..(30, 25): 20 x 20.
    Apply3DViewEffects(View3DRect{10, 5, 30, 25}, image, true);
    // Taken from the untouched original, because the shifted result overwrites columns that the
    // filter still needs as input.
    const QImage part = original.copy(10, 5, 20, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(image.pixel(13 + x, 5 + y), Embossed(part, x, y)) << x << "," << y;
    // The strip left of it keeps the picture; so does everything outside.
    for (int y = 5; y < 25; ++y)
        for (int x = 10; x < 13; ++x) ASSERT_EQ(image.pixel(x, y), original.pixel(x, y));
    // The result is 20 wide and starts at column 13, so it covers columns 13 to 32 and passes the
    // rectangle's right edge at 30. Column 33 is the first one untouched.
    EXPECT_EQ(image.pixel(33, 10), original.pixel(33, 10));
    EXPECT_EQ(image.pixel(20, 4), original.pixel(20, 4));
    // Bottom is exclusive: row 24 is the last one filtered and row 25 already lies outside.
    EXPECT_EQ(image.pixel(20, 25), original.pixel(20, 25));
}

TEST(Apply3DViewEffects, SmallRectanglesAndEffectsOffLeaveThePicture)
{
    View3DEffects.Embossing = true;
    View3DEffects.Dilation = true;
    const QImage original = Pattern(60, 40);
    // The rectangles are 5 x 20, 20 x 5 and 2 x 2, so one side under six pixels is enough to skip
    // the effects.
    for (const View3DRect& r : {View3DRect{10, 5, 15, 25}, View3DRect{10, 5, 30, 10}, View3DRect{10, 5, 12, 7}}) {
        QImage image = original;
        Apply3DViewEffects(r, image, true);
        EXPECT_EQ(image, original);
    }
    QImage image = original;
    // The rectangle is large enough and both effects are on, so only the last argument can keep
    // the picture unchanged here.
    Apply3DViewEffects(View3DRect{10, 5, 30, 25}, image, false);
    EXPECT_EQ(image, original);
    // Six pixels are enough.
    Apply3DViewEffects(View3DRect{10, 5, 16, 11}, image, true);
    EXPECT_NE(image, original);
}

TEST(Apply3DViewEffects, DilationSpreadsABrightPixelInPlace)
{
    View3DEffects.Dilation = true;
    // A window of 1 reaches one pixel to each side, so the single white pixel grows to a 3 x 3
    // block.
    View3DEffects.ErosionDilationWindow = 1;
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(15, 15, qRgb(255, 255, 255));
    Apply3DViewEffects(View3DRect{5, 5, 25, 25}, image, true);
    // The loop goes one pixel beyond the expected block on every side, so it catches a spread that
    // is too wide as well as a shift like that of the embossing.
    for (int y = 13; y <= 17; ++y)
        for (int x = 13; x <= 17; ++x) {
            const bool inside = std::abs(x - 15) <= 1 && std::abs(y - 15) <= 1;
            EXPECT_EQ(image.pixel(x, y), inside ? qRgb(255, 255, 255) : qRgb(0, 0, 0)) << x << "," << y;
        }
}

TEST(Set3DViewPalette, BlackAtOneWhiteAroundAndTheColourTableFromTen)
{
    // Red rises and green falls with the index, so a table entry reveals which row it came from.
    // Entry 10 + k takes row k: entry 245 is row 235, with red 235 and green 255 - 235 = 20.
    for (int k = 0; k < 257; ++k) {
        DisplayColourTable[ColourRowRed][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(k);
        DisplayColourTable[ColourRowGreen][static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(255 - k % 256);
        DisplayColourTable[ColourRowBlue][static_cast<std::size_t>(k)] = 7;
    }
    TDIBSurface surface(8, 8);
    std::unique_ptr<TPalette> palette = TPalette::Create();
    // The handle is kept as a number because the call may replace the palette object behind the
    // pointer, which is passed by reference.
    const std::uint32_t oldHandle = palette->Handle();
    Set3DViewPalette(surface, palette, 0);
    ASSERT_TRUE(palette);
    EXPECT_NE(palette->Handle(), oldHandle);
    const QList<QRgb> table = surface.ColorTable();
    // The size is asserted, not just expected, because the lines below index up to 255.
    ASSERT_EQ(table.size(), 256);
    EXPECT_EQ(table[1], qRgb(0, 0, 0));
    EXPECT_EQ(table[0], qRgb(255, 255, 255));
    for (int i = 2; i <= 9; ++i) EXPECT_EQ(table[i], qRgb(255, 255, 255)) << i;
    EXPECT_EQ(table[10], qRgb(0, 255, 7));
    EXPECT_EQ(table[11], qRgb(1, 254, 7));
    EXPECT_EQ(table[245], qRgb(235, 20, 7));
    // The system colours stay at the top.
    EXPECT_EQ(table[255], qRgb(SystemPaletteEntries()[255].peRed, SystemPaletteEntries()[255].peGreen,
                               SystemPaletteEntries()[255].peBlue));
    for (int i = 0; i <= 245; ++i) EXPECT_EQ(palette->LogPalette.palEntry[static_cast<std::size_t>(i)].peFlags, 1) << i;
}

} // namespace
