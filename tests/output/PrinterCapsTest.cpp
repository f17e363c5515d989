// The printer capabilities read from the current printer: an A4 PDF page at 600 dpi, with the
// margins of a page set-up, in both orientations. Expected values by hand: 1 mm is
// 600 / 25.4 = 23.622 printer pixels, so the sheet is 4961 x 7016 pixels (210 x 297 mm). A PDF
// page is measured in whole points (A4 is 595 x 842 pt, 1 pt = 8.33 pixels at 600 dpi), so the
// figures are checked within half a point.

#include "state/PrintSettings.h"
#include "PrintTestSupport.h"
#include "output/print/PrinterCaps.h"
#include "platform/PrinterDevice.h"
#include "support/ProgramState.h"

#include <gtest/gtest.h>

namespace {

class PrinterCapsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProgramState(); }
    void TearDown() override { ResetProgramState(); }
};

TEST_F(PrinterCapsTest, AnA4PageAt600DpiWithItsMargins)
{
    struct Case {
        const char* what;
        bool landscape;
        QMarginsF marginsMm; // left, top, right, bottom
        int paperWidth, paperHeight;
        int offsetX, offsetY, rightMargin, bottomMargin;
        float printableWidthCm, printableHeightCm;
    };
    const Case cases[] = {
        // 5 mm = 118.1 pixels each side.
        {"portrait, 5 mm", false, {5, 5, 5, 5}, 4961, 7016, 118, 118, 118, 118, 20.0f, 28.7f},
        // 20, 10, 5 and 15 mm: 472.4, 236.2, 118.1 and 354.3 pixels.
        {"portrait, uneven", false, {20, 10, 5, 15}, 4961, 7016, 472, 236, 118, 354, 18.5f, 27.2f},
        {"landscape, 5 mm", true, {5, 5, 5, 5}, 7016, 4961, 118, 118, 118, 118, 28.7f, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Printer().SetLandscape(c.landscape);
        Printer().SetMarginsMm(c.marginsMm);
        bool error = true;
        ReadPrinterCaps(error);
        EXPECT_FALSE(error);
        EXPECT_EQ(PrinterDpiX, 600);
        EXPECT_EQ(PrinterDpiY, 600);
        constexpr int HalfPoint = 5;
        EXPECT_NEAR(PrinterPaperWidth, c.paperWidth, HalfPoint);
        EXPECT_NEAR(PrinterPaperHeight, c.paperHeight, HalfPoint);
        EXPECT_NEAR(PrinterOffsetX, c.offsetX, HalfPoint);
        EXPECT_NEAR(PrinterOffsetY, c.offsetY, HalfPoint);
        EXPECT_NEAR(PrinterRightMargin, c.rightMargin, HalfPoint);
        EXPECT_NEAR(PrinterBottomMargin, c.bottomMargin, HalfPoint);
        // The four parts of each direction add up to the sheet exactly.
        EXPECT_EQ(PrinterOffsetX + PrinterPrintableWidth + PrinterRightMargin, PrinterPaperWidth);
        EXPECT_EQ(PrinterOffsetY + PrinterPrintableHeight + PrinterBottomMargin, PrinterPaperHeight);
        EXPECT_FLOAT_EQ(PrinterPixelsPerCmX, 600 / 2.54f);
        EXPECT_FLOAT_EQ(PrinterPixelsPerCmY, 600 / 2.54f);
        EXPECT_NEAR(PrinterPrintableWidthCm, c.printableWidthCm, 0.03);
        EXPECT_NEAR(PrinterPrintableHeightCm, c.printableHeightCm, 0.03);
        EXPECT_FLOAT_EQ(PrinterPrintableWidthCm, PrinterPrintableWidth / PrinterPixelsPerCmX);
        EXPECT_EQ(PrinterLineWidthFactor, 2); // 600 / 300
    }
}

// A printer that cannot report its page is unusable: Error, and the figures read before stay.
TEST_F(PrinterCapsTest, APrinterWithoutFiguresIsAnError)
{
    SetPrinter(std::make_unique<MutePrinter>());
    PrinterPrintableWidthCm = 19.0f;
    bool error = false;
    ReadPrinterCaps(error);
    EXPECT_TRUE(error);
    EXPECT_EQ(PrinterPrintableWidthCm, 19.0f);
}

} // namespace
