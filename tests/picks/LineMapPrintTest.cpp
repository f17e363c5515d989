// The line map's background image placement and its print to scale: layout rooms, the
// "too big" tests, centring on the physical page, an unusable printer, and a PDF measured
// with pdftoppm.

#include "LineMapTestSupport.h"

#include "output/PrintTestSupport.h"
#include "picks/LineMapPrint.h"

namespace {

class LineMapPrintTest : public LineMapTest {
protected:
    void SetUp() override
    {
        LineMapTest::SetUp();
        PrintSettings = PrintSettingsRecord{};
        DistanceDimension = "METER";
    }
    void TearDown() override
    {
        SetPrinter(nullptr);
        LineMapTest::TearDown();
    }
    // A map of the extent in mode 6 (no widening), drawn once on the screen image.
    void mapOf(double x0, double y0, double x1, double y1)
    {
        LineMapMode = 6;
        LineMapFullExtent = {x0, y0, x1, y1};
        ASSERT_TRUE(RebuildLineMap(true, false, "X", "Y", 0, 360, 270));
        draw(400, 300);
    }
    // A printer of 100 pixels per cm: paper 2100 x 2970, offsets 50, printable 2000 x 2870.
    static void printerFigures(float printableHeightCm = 28.7f)
    {
        PrinterPixelsPerCmX = PrinterPixelsPerCmY = 100.0f;
        PrinterPaperWidth = 2100, PrinterPaperHeight = 2970;
        PrinterOffsetX = PrinterOffsetY = 50;
        PrinterRightMargin = PrinterBottomMargin = 50;
        PrinterPrintableWidthCm = 20.0f;
        PrinterPrintableHeightCm = printableHeightCm;
    }
};

QImage twoRows(QRgb top, QRgb bottom)
{
    QImage image(4, 2, QImage::Format_RGB32);
    for (int x = 0; x < 4; ++x) image.setPixel(x, 0, top), image.setPixel(x, 1, bottom);
    return image;
}

} // namespace

TEST_F(LineMapPrintTest, AnImageOnTheExtentsEdgesFillsThePlotArea)
{
    mapOf(0, 0, 100, 50);
    const QRgb green = qRgb(0, 200, 0);
    QImage source(7, 5, QImage::Format_RGB32);
    source.fill(green);
    ASSERT_TRUE(source.save(QString::fromStdString(dir.file("plan.png"))));
    LineMapBackground.FileName = dir.file("plan.png");
    LineMapBackground.XMin = 0, LineMapBackground.XMax = 100, LineMapBackground.YMin = 0, LineMapBackground.YMax = 50;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ShowBackgroundBitmap(painter, false);
    }
    // The plot area: columns 40..399, rows 0..269.
    EXPECT_EQ(countColour(image, green, QRect(40, 0, 360, 270)), 360 * 270);
    EXPECT_EQ(countColour(image, green, image.rect()), 360 * 270);
}

TEST_F(LineMapPrintTest, FlipYAxisDrawsTheRowsInReverse)
{
    mapOf(0, 0, 100, 50);
    const QRgb red = qRgb(255, 0, 0), blue = qRgb(0, 0, 255);
    ASSERT_TRUE(twoRows(red, blue).save(QString::fromStdString(dir.file("rows.bmp"))));
    LineMapBackground.FileName = dir.file("rows.bmp");
    LineMapBackground.XMin = 0, LineMapBackground.XMax = 100, LineMapBackground.YMin = 0, LineMapBackground.YMax = 50;
    for (bool flip : {true, false}) {
        LineMapBackground.FlipYAxis = flip;
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        ShowBackgroundBitmap(painter, false);
        painter.end();
        EXPECT_EQ(image.pixel(200, 10) & 0xFFFFFF, (flip ? blue : red) & 0xFFFFFF) << flip;
        EXPECT_EQ(image.pixel(200, 260) & 0xFFFFFF, (flip ? red : blue) & 0xFFFFFF) << flip;
    }
    // Edges inside the extent: the image covers only their pixels.
    LineMapBackground.XMin = 50, LineMapBackground.YMax = 25;
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    ShowBackgroundBitmap(painter, false);
    painter.end();
    EXPECT_EQ(image.pixel(LineMapPixelX(40), 200) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(image.pixel(LineMapPixelX(60), LineMapPixelY(30)) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_NE(image.pixel(LineMapPixelX(60), LineMapPixelY(20)) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(LineMapPrintTest, LayoutRefusesWhatDoesNotFitYFirst)
{
    mapOf(0, 0, 500, 100);
    PrintSettings.PrintXLengthCm = 10.0f;
    PrintSettings.PrintYLengthCm = 8.0f;
    // Rooms of text height 20 and number height 10 at 100 px/cm: left 0.4 + 0.3, bottom 0.4 + 0.2.
    printerFigures(8.6f);
    LineMapPrintLayout l;
    ASSERT_TRUE(LayoutLineMapPrint(l, 20, 10));
    EXPECT_FLOAT_EQ(l.LeftRoom, 0.7f);
    EXPECT_FLOAT_EQ(l.BottomRoom, 0.6f);
    EXPECT_FLOAT_EQ(l.TotalHeight, 8.6f);
    // A frame adds 0.2 cm: the height that just fitted is refused.
    PrintSettings.PrintFrameFlag = true;
    EXPECT_FALSE(LayoutLineMapPrint(l, 20, 10));
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"print size in y-direction too big - abort"}));
    // Both too big: the y test comes first; only x: the x message.
    PrintSettings.PrintXLengthCm = 30.0f;
    EXPECT_FALSE(LayoutLineMapPrint(l, 20, 10));
    EXPECT_EQ(Dialogs().texts().back(), "print size in y-direction too big - abort");
    PrintSettings.PrintFrameFlag = false;
    EXPECT_FALSE(LayoutLineMapPrint(l, 20, 10));
    EXPECT_EQ(Dialogs().texts().back(), "print size in x-direction too big - abort");
}

TEST_F(LineMapPrintTest, AutomaticCenterCentresOnThePhysicalPage)
{
    mapOf(0, 0, 500, 100);
    PrintSettings.PrintXLengthCm = 10.0f;
    PrintSettings.PrintYLengthCm = 8.0f;
    printerFigures();
    LineMapPrintLayout l;
    ASSERT_TRUE(LayoutLineMapPrint(l, 0, 0));
    // Paper 2100 px, 1000 px wide: left border 5.5 cm, x0 = 550 - 50; height 800 of 2970:
    // upper border 10.85 cm, y0 = 1085 - 50.
    EXPECT_EQ(l.X0, 500);
    EXPECT_EQ(l.Y0, 1035);
    EXPECT_EQ(l.Plot, QRect(500, 1035, 1000, 800));
    // Without: the borders as set, less the offsets.
    PrintSettings.AutoCenterFlag = false;
    PrintSettings.PrintLeftBorderCm = 1.5f, PrintSettings.PrintUpperBorderCm = 1.0f;
    ASSERT_TRUE(LayoutLineMapPrint(l, 0, 0));
    EXPECT_EQ(l.X0, 100);
    EXPECT_EQ(l.Y0, 50);
    EXPECT_EQ(l.Plot.topLeft(), QPoint(100, 50));
}

TEST_F(LineMapPrintTest, AMapOf500MetresAt1To5000PrintsTenCentimetresWide)
{
    mapOf(0, 0, 500, 100);
    PrintSettings.XScaleOutputFlag = true;
    PrintSettings.PrintXScale = 5000.0f;
    PrintSettings.PrintYLengthCm = 4.0f;
    const std::string pdf = dir.file("map.pdf");
    Printer().SetOutputFileName(pdf);
    ASSERT_TRUE(PrintLineMap("X", "Y"));
    EXPECT_TRUE(Dialogs().texts().empty());
    // 254 dpi: 100 pixels per centimetre. The horizontal axis line spans the plot width.
    const QImage raster = PdfPageRaster(pdf, 1, 254, "-aa no -aaVector no");
    ASSERT_FALSE(raster.isNull());
    int longest = 0;
    for (int y = 0; y < raster.height(); ++y) {
        int run = 0;
        for (int x = 0; x < raster.width(); ++x) {
            run = qGray(raster.pixel(x, y)) < 128 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_NEAR(longest, 1000, 3);
    // The screen's margins and scales are back.
    EXPECT_EQ(MapMarginLeft, 40);
    EXPECT_DOUBLE_EQ(LineMapScaleX, 500.0 / 360.0);
}

TEST_F(LineMapPrintTest, APrinterWithoutCapabilitiesIsAnError)
{
    mapOf(0, 0, 500, 100);
    SetPrinter(std::make_unique<MutePrinter>());
    PrintSettings.PrintLandscapeFlag = true;
    EXPECT_FALSE(PrintLineMap("X", "Y"));
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"error in printer device"}));
    EXPECT_FALSE(Printer().Landscape());
}
