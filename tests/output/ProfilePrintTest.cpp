// The profile print driver: page layout, page blocking, refusals before any job, measure mode
// and partitioned colour images, checked on the PDF the printer writes.

#include "PrintTestSupport.h"

#include "display/DataShowState.h"
#include "display/DiskBitmaps.h"
#include "platform/TempFiles.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace {

bool HasMessage(const std::string& text)
{
    const auto texts = Dialogs().texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace

TEST_F(PrintTest, FiftyMetresWithFrameFitOnePageCentredOnThePaper)
{
    loadProfile(501);
    PrintSettings.PrintFrameFlag = true;
    print();
    ASSERT_TRUE(pdfExists()) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_TRUE(ReplacementFilesOf(pdf).empty());
    EXPECT_EQ(PrintPageCount, 1);
    EXPECT_EQ(PdfPageCount(pdf), 1);

    // 150 dpi raster of A4: 1240 x 1754 pixels. The frame encloses all that is printed.
    const QImage page = PdfPageRaster(pdf, 1, 150);
    ASSERT_NEAR(page.width(), 1240, 1);
    ASSERT_NEAR(page.height(), 1754, 1);
    const QRect ink = InkBox(page);
    ASSERT_TRUE(ink.isValid());
    const int left = ink.left(), right = page.width() - 1 - ink.right();
    const int top = ink.top(), bottom = page.height() - 1 - ink.bottom();
    EXPECT_NEAR(left, right, 1);
    EXPECT_NEAR(top, bottom, 1);
    // The frame is the picture's size: 10 cm plus axis margins and 0.4 cm of frame.
    EXPECT_NEAR(ink.width() / (150 / 2.54), PrintTotalSizeXCm, 0.05);
    EXPECT_NEAR(ink.height() / (150 / 2.54), PrintTotalSizeYCm, 0.05);
    // The borders now hold the centred ones: half the free paper (21 cm wide, 29.7 cm high).
    EXPECT_NEAR(PrintSettings.PrintLeftBorderCm, (21.0 - PrintTotalSizeXCm) / 2, 0.01);
    EXPECT_NEAR(PrintSettings.PrintUpperBorderCm, (29.7 - PrintTotalSizeYCm) / 2, 0.01);
}

struct PageBlockingCase {
    int traces;        // 0.1 m apart
    int pages;
};

class PageBlockingTest : public PrintTest, public ::testing::WithParamInterface<PageBlockingCase> {};

TEST_P(PageBlockingTest, TwentyMetresPerPage)
{
    const PageBlockingCase c = GetParam();
    loadProfile(c.traces);
    // The profile from its first to its last trace (the plot adds half a trace each side).
    SlotXMin[1] = 0;
    SlotXMax[1] = 0.1f * (c.traces - 1);
    PrintSettings.PageBlockingFlag = true;
    PrintSettings.PrintPageLength = 20;
    print();
    ASSERT_TRUE(pdfExists());
    EXPECT_EQ(PrintPageCount, c.pages);
    EXPECT_EQ(PdfPageCount(pdf), c.pages);
    // The last page ends at the profile end: n pages of 20 m from 0, the last one shortened.
    const PrintLayoutValues& lay = LastPrintLayout();
    EXPECT_NEAR(lay.PageStart, 20.0 * (c.pages - 1), 1e-3);
    EXPECT_NEAR(lay.PageEnd, 0.1 * (c.traces - 1), 1e-3);
    // The same scale on every page: 10 cm for 20 m.
    EXPECT_NEAR(lay.PageX / lay.PageLength, 10.0 / 20.0, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Profiles, PageBlockingTest,
                         ::testing::Values(PageBlockingCase{501, 3},   // 50 m: 2 x 20 < 50
                                           PageBlockingCase{401, 2})); // 40 m: 2 x 20 >= 40

TEST_F(PrintTest, PageBlockingWithoutCentringOnAShortProfileUsesTheSetLength)
{
    loadProfile(101); // 10 m, less than one page of 20 m
    PrintSettings.PageBlockingFlag = true;
    PrintSettings.PrintPageLength = 20;
    PrintSettings.AutoCenterFlag = false;
    print();
    EXPECT_FALSE(HasMessage("printer points <= 0"));
    ASSERT_TRUE(pdfExists());
    EXPECT_EQ(PdfPageCount(pdf), 1);
    EXPECT_FLOAT_EQ(LastPrintLayout().PageX, 10.0f);
}

TEST_F(PrintTest, RefusalsLeaveNoFile)
{
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string message;
    };
    const Case cases[] = {
        {"flip-x over two pages",
         [] {
             FlipXAxisChecked = true;
             PrintSettings.PageBlockingFlag = true;
             PrintSettings.PrintPageLength = 20;
         },
         "flipXAxis only allowed for printing on one single page"},
        {"30 cm high", [] { PrintSettings.PrintYLengthCm = 30; }, "print size in y-direction too big - abort"},
        {"page length 0",
         [] {
             PrintSettings.PageBlockingFlag = true;
             PrintSettings.PrintPageLength = 0;
         },
         "page blocking activated - profile length / page <= 0"},
        {"x scale 0",
         [] {
             PrintSettings.XScaleOutputFlag = true;
             PrintSettings.PrintXScale = 0;
         },
         "X-Scale <= 0"},
        // Lengths typed by mistake: refused before the job, so no blank page is written.
        {"x length -5", [] { PrintSettings.PrintXLengthCm = -5; }, "x-axis length[cm] -5 is not above 0 - not printed"},
        {"y length 0", [] { PrintSettings.PrintYLengthCm = 0; }, "y-axis length[cm] 0 is not above 0 - not printed"},
        // 1e11 cm for the profile's 500 trace spacings: pages far shorter than one spacing
        // (the print would run through a million pages).
        {"x length 1e11", [] { PrintSettings.PrintXLengthCm = 1e11f; }, "x-axis length[cm] "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetProgramState();
        ResetPlotOptionDefaults();
        ShowAxis = true;
        Printer().SetOutputFileName(pdf);
        loadProfile(501);
        c.set();
        print();
        if (c.message == "x-axis length[cm] ") {
            ASSERT_EQ(Dialogs().texts().size(), 1u) << ::testing::PrintToString(Dialogs().texts());
            const std::string text = Dialogs().texts().front();
            EXPECT_EQ(text.rfind(c.message, 0), 0u) << text;
            EXPECT_NE(text.find(" pages of "), std::string::npos) << text;
            EXPECT_NE(text.find("less than the trace spacing - not printed"), std::string::npos) << text;
        } else {
            EXPECT_TRUE(HasMessage(c.message)) << ::testing::PrintToString(Dialogs().texts());
        }
        EXPECT_TRUE(nothingWritten());
        Dialogs().reset();
    }
}

TEST_F(PrintTest, MeasureModeWithoutAFileGivesTheSizeAndColourBarsAddThreeCm)
{
    // No file: the ranges of a plot that was shown.
    SlotXMin[1] = 0;
    SlotXMax[1] = 50;
    SlotYMin[1] = 0;
    SlotYMax[1] = 50;
    print(false, true);
    const float width = PrintTotalSizeXCm, height = PrintTotalSizeYCm;
    EXPECT_TRUE(Dialogs().texts().empty()) << ::testing::PrintToString(Dialogs().texts());
    // 10 x 8 cm and the axis margins, which are a few text lines (well under 2 cm).
    EXPECT_GT(width, 10.0f);
    EXPECT_LT(width, 12.0f);
    EXPECT_GT(height, 8.0f);
    EXPECT_LT(height, 10.0f);
    print(true, true);
    EXPECT_FLOAT_EQ(PrintTotalSizeXCm, width + 3.0f);
    EXPECT_FLOAT_EQ(PrintTotalSizeYCm, height);
    EXPECT_TRUE(nothingWritten());
}

TEST_F(PrintTest, MeasureModeReportsAPictureTooHighButStartsNoJob)
{
    SlotXMax[1] = 50;
    SlotYMax[1] = 50;
    PrintSettings.PrintYLengthCm = 30;
    print(false, true);
    EXPECT_TRUE(HasMessage("print size in y-direction too big - abort"));
    EXPECT_TRUE(nothingWritten());
}

TEST_F(PrintTest, PartitionedColourImageMatchesTheWholeImage)
{
    loadProfile(350);
    print();
    ASSERT_TRUE(pdfExists());
    EXPECT_EQ(LastPrintLayout().Partitions, 0);
    const QImage whole = PdfPageRaster(pdf, 1, 150);
    std::filesystem::remove(pdf);

    PrintSettings.MaxTracesPerPrintBitmap = 100;
    print();
    ASSERT_TRUE(pdfExists());
    EXPECT_EQ(LastPrintLayout().Partitions, 4); // 350 traces by 100: 3 and a rest
    const QImage parts = PdfPageRaster(pdf, 1, 150);
    ASSERT_EQ(whole.size(), parts.size());
    std::int64_t differ = 0, inked = 0;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x) {
            const QRgb a = whole.pixel(x, y), b = parts.pixel(x, y);
            if (qGray(a) < 250) ++inked;
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) > 48)
                ++differ;
        }
    EXPECT_GT(inked, 100000); // the colour image is there
    EXPECT_LT(double(differ) / double(whole.width() * whole.height()), 0.01);
}

TEST_F(PrintTest, LandscapeSwapsThePaperAndPutsTheOrientationBack)
{
    loadProfile(501);
    PrintSettings.PrintLandscapeFlag = true;
    print();
    ASSERT_TRUE(pdfExists());
    const QImage page = PdfPageRaster(pdf, 1, 150);
    EXPECT_NEAR(page.width(), 1754, 1);
    EXPECT_NEAR(page.height(), 1240, 1);
    EXPECT_FALSE(Printer().Landscape());
}

TEST_F(PrintTest, WithoutAFileNothingIsPrinted)
{
    SlotXMax[1] = 50;
    SlotYMax[1] = 50;
    print();
    EXPECT_TRUE(HasMessage("no primary file loaded"));
    EXPECT_TRUE(nothingWritten());
}

// A banner printer (endless paper): the picture runs on over as many sheets as its width
// needs. 50 cm of profile without axes on sheets 20 cm printable (21 cm less 2 x 5 mm):
// Trunc(50 / 20) + 1 = 3 pages. Centring, page blocking and the frame are refused with a
// warning and switched off, the left border becomes 0; the depth axis, left out of the layout
// of the sheets before the last, is on again afterwards.
TEST_F(PrintTest, ABannerPrintRunsOverThreeSheetsAndClearsWhatItCannotDo)
{
    loadProfile(501);
    BannerPrint = true;
    ShowAxis = false;
    ShowDepthAxis = true;
    PrintSettings.PrintXLengthCm = 50;
    PrintSettings.PrintFrameFlag = true;
    print(true);
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"banner print - no automatic center,no page blocking and no print frame",
                                                           "banner print - left boundary is set to 0"}));
    ASSERT_TRUE(pdfExists());
    EXPECT_EQ(PrintPageCount, 3);
    EXPECT_EQ(PdfPageCount(pdf), 3);
    EXPECT_FALSE(PrintSettings.AutoCenterFlag);
    EXPECT_FALSE(PrintSettings.PrintFrameFlag);
    EXPECT_FALSE(PrintSettings.PageBlockingFlag);
    EXPECT_EQ(PrintSettings.PrintLeftBorderCm, 0.0f);
    EXPECT_FALSE(BannerFollowPage);
    EXPECT_TRUE(ShowDepthAxis);
    // The last page ends at the profile's end.
    EXPECT_NEAR(LastPrintLayout().PageEnd, SlotXMax[1], 0.06);
    // Sheet 1 is printed up to its printable edge; the last one ends short of its edge with the
    // colour bar.
    const QImage first = PdfPageRaster(pdf, 1, 50), last = PdfPageRaster(pdf, 3, 50);
    const QRect ink1 = InkBox(first), ink3 = InkBox(last);
    EXPECT_GE(ink1.right(), first.width() - 1 - 12); // within the 5 mm margin (10 px at 50 dpi)
    EXPECT_LT(ink3.right(), last.width() - 40);
}

// Without page blocking a picture wider than the paper is cut into pages as wide as the
// printable area: 40 cm for 50 m on sheets of 20 cm printable width (less the axis margin)
// gives pages of 50 x (20 - L) / 40 m, three of them, all at the scale of 40 cm for 50 m.
TEST_F(PrintTest, APictureWiderThanThePaperIsCutIntoPagesOfThePrintableWidth)
{
    loadProfile(501);
    SlotXMin[1] = 0;
    SlotXMax[1] = 50;
    PrintSettings.PrintXLengthCm = 40;
    print();
    ASSERT_TRUE(pdfExists());
    const PrintLayoutValues& lay = LastPrintLayout();
    const double printableCm = PrinterPrintableWidthCm;
    EXPECT_NEAR(printableCm, 20.0, 0.03);
    EXPECT_NEAR(PrintSettings.PrintPageLength, 50.0 * (printableCm - lay.L) / 40.0, 1e-3);
    EXPECT_EQ(PrintPageCount, 3);
    EXPECT_EQ(PdfPageCount(pdf), 3);
    EXPECT_NEAR(lay.PageX / lay.PageLength, 40.0 / 50.0, 1e-4);
    EXPECT_NEAR(lay.PageEnd, 50.0, 0.06);
}

// The file comment and the general comment go on the first page only, and on every page
// with page blocking (read back from the PDF's text with pdftotext).
TEST_F(PrintTest, CommentsOnTheFirstPageOnlyUnlessPagesAreBlocked)
{
    struct Case {
        bool pageBlocking;
        std::vector<bool> commentOnPage;
    };
    for (const Case& c : {Case{false, {true, false, false}}, Case{true, {true, true, true}}}) {
        SCOPED_TRACE(c.pageBlocking);
        ResetProgramState();
        ResetPlotOptionDefaults();
        ShowAxis = true;
        Printer().SetOutputFileName(pdf);
        CommentLines[1] = "FIRSTLINE comment";
        loadProfile(501);
        SlotXMin[1] = 0;
        SlotXMax[1] = 50;
        PrintSettings.PrintFileCommentFlag = true;
        PrintSettings.PrintGeneralCommentFlag = true;
        PrintSettings.GeneralCommentText = "GENERALTEXT";
        if (c.pageBlocking) {
            PrintSettings.PageBlockingFlag = true;
            PrintSettings.PrintPageLength = 20;
        } else {
            PrintSettings.PrintXLengthCm = 40;
        }
        print();
        ASSERT_EQ(PdfPageCount(pdf), 3);
        for (int page = 1; page <= 3; ++page) {
            const std::string text = CommandOutput("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) +
                                                   " '" + pdf + "' -");
            EXPECT_EQ(text.find("FIRSTLINE") != std::string::npos, c.commentOnPage[std::size_t(page - 1)]) << page;
            EXPECT_EQ(text.find("GENERALTEXT") != std::string::npos, c.commentOnPage[std::size_t(page - 1)]) << page;
        }
        std::filesystem::remove(pdf);
    }
}

TEST_F(PrintTest, WigglePdfIsReadWithoutComplaint)
{
    // Small samples between large ones: many lobes round to no deflection (a line or a point).
    loadProfile("W.00T", 200, 0.1f, 100, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 100; ++k) s[k] = (k % 7 == 0 ? 1000.0f : 1.0f) * std::sin(0.9f * k + 0.05f * i);
    });
    PlotMode = "Wigglemode";
    ShowWiggle = true;
    for (const int fill : {1, -1, 2, 0}) {
        WiggleFillMode = fill;
        std::filesystem::remove(pdf);
        print();
        ASSERT_TRUE(pdfExists()) << fill;
        // pdftoppm's complaints alone (its picture goes nowhere).
        const std::string complaints =
            CommandOutput("{ pdftoppm -r 72 -png '" + pdf + "' 2>&1 >/dev/null; }");
        EXPECT_EQ(complaints, "") << fill;
        EXPECT_GT(InkBox(PdfPageRaster(pdf, 1, 72)).width(), 100) << fill; // the picture is there
    }
}

TEST_F(PrintTest, PrintingShowsAndKeepsTheScreensPlotMode)
{
    // The header of COLOUR.00T stores the colour mode (its display settings taken with the
    // file); the screen then shows wiggles. The print is the print of a file whose header
    // stores the wiggles, and the screen keeps them.
    const auto printOf = [this](const std::string& name, const char* storedMode) {
        PlotMode = storedMode;
        ShowWiggle = false;
        loadProfile(30, 1.0f, 100, name);
        HeaderPlotOptionsPrimary = true;
        PlotMode = "Wigglemode";
        ShowWiggle = true;
        WiggleFillMode = 1;
        std::filesystem::remove(pdf);
        print();
        EXPECT_EQ(PlotMode, "Wigglemode") << name;
        EXPECT_TRUE(ShowWiggle) << name;
        return PdfPageRaster(pdf, 1, 100);
    };
    const QImage fromColourHeader = printOf("COLOUR.00T", "Pointmode");
    const QImage fromWiggleHeader = printOf("WIGGLE.00T", "Wigglemode");
    ASSERT_FALSE(fromColourHeader.isNull());
    ASSERT_EQ(fromColourHeader.size(), fromWiggleHeader.size());
    std::int64_t differ = 0, white = 0;
    for (int y = 0; y < fromColourHeader.height(); ++y)
        for (int x = 0; x < fromColourHeader.width(); ++x) {
            const int a = qGray(fromColourHeader.pixel(x, y)), b = qGray(fromWiggleHeader.pixel(x, y));
            differ += std::abs(a - b) > 48;
            white += a > 250;
        }
    // The file names differ in two letters of the printed name; nothing else.
    EXPECT_LT(differ, 400);
    EXPECT_GT(white, fromColourHeader.width() * fromColourHeader.height() / 2);
}

// A fast colour print draws through a bitmap in the private temporary folder. When that folder
// cannot be made, the print is refused with the reason before any job starts: no PDF, no bitmap
// and no folder anywhere in the temporary location. A print that needs no bitmap (wiggles) runs.
TEST_F(PrintTest, WithoutAPrivateTemporaryFolderAFastColourPrintIsRefused)
{
    const std::string savedFolder = TempFileDirectory;
    const char* savedTmpdir = std::getenv("TMPDIR");
    const std::string tmpdirBefore = savedTmpdir ? savedTmpdir : "";
    // The temporary location refuses every new folder: a file stands where its folder would be.
    const std::string blocked = (dir.path() / "blocked").string();
    std::ofstream(blocked) << "x";
    ::setenv("TMPDIR", blocked.c_str(), 1);
    TempFileDirectory.clear();
    loadProfile(501);
    const std::vector<std::string> before = FolderEntries(dir.path());
    PlotMode = "Pointmode";
    PrintSettings.FastPrintChecked = true;
    print();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"the private temporary folder cannot be made in " + blocked +
                                                          ": Not a directory - the print was not made"});
    EXPECT_TRUE(nothingWritten());
    EXPECT_EQ(FolderEntries(dir.path()), before);

    Dialogs().reset();
    PlotMode = "Wigglemode";
    print();
    EXPECT_TRUE(Dialogs().texts().empty()) << ::testing::PrintToString(Dialogs().texts());
    EXPECT_TRUE(pdfExists());

    if (savedTmpdir)
        ::setenv("TMPDIR", tmpdirBefore.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
    TempFileDirectory = savedFolder;
}
