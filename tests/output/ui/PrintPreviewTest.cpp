// The print preview driven as a user drives it (QTest mouse and clicks): boxes made, picked,
// dragged, deleted and stepped, pages switched, print-header files loaded, added and saved,
// the page count of the measure pass, pictures that cannot be read, and printing the boxes.

#include "../PrintTestSupport.h"
#include "base/DataFileFixture.h"
#include "display/PlotPreparation.h"
#include "display/ui/DialogControls.h"
#include "state/PrintSettings.h"
#include "output/print/PrintHeaderPages.h"
#include "output/print/PrintPreview.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/PrintForm.h"
#include "output/ui/PrintPreviewForm.h"
#include "platform/FontDialogs.h"
#include "platform/PrinterDevice.h"
#include "platform/ui/SystemPrinter.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "support/CommandOutput.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "display/ui/FormControls.h"
#include "state/HeaderTitles.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPageLayout>
#include <QPrintEngine>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

namespace {

std::string Text(const PrintHeaderPage& p, int box, int line)
{
    return ShortStringText(p.Lines[box - 1].Text[line - 1], 255);
}

std::string PdfText(const std::string& pdf)
{
    std::string output;
    if (FILE* p = popen(("pdftotext '" + pdf + "' - 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) output.append(buf, n);
        pclose(p);
    }
    return output;
}

// The bounding box of the pure white pixels: the sheet the preview shows on its grey ground.
QRect WhiteBox(const QImage& image)
{
    return GreyBox(image, [](int grey) { return grey >= 250; });
}

// The longest run of ink (InkBox's darkness) along a row (across) or a column: its start and length.
std::pair<int, int> LongestInkRun(const QImage& image, int at, bool across)
{
    const int n = across ? image.width() : image.height();
    int bestStart = 0, best = 0, start = -1;
    for (int i = 0; i <= n; ++i) {
        const bool ink = i < n && qGray(across ? image.pixel(i, at) : image.pixel(at, i)) < 200;
        if (ink && start < 0) start = i;
        if (!ink && start >= 0) {
            if (i - start > best) {
                bestStart = start;
                best = i - start;
            }
            start = -1;
        }
    }
    return {bestStart, best};
}

// The data area of a plot of one dark colour: the longest run of ink across the middle of the
// inked box, and the longest down the middle of that run (axes, labels and frame lie apart).
QRect DataArea(const QImage& image)
{
    const QRect ink = InkBox(image);
    if (ink.isEmpty()) return {};
    const auto [x, width] = LongestInkRun(image, ink.center().y(), true);
    const auto [y, height] = LongestInkRun(image, x + width / 2, false);
    return {x, y, width, height};
}

class PrintPreviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        TextFont = {"DejaVu Sans", 10};
        NumberFont = {"DejaVu Sans", 8};
        pdf = (dir.path() / "preview.pdf").string();
        Printer().SetOutputFileName(pdf);
        // The measure pass needs a plot range, not a file.
        SlotXMin[1] = 0;
        SlotXMax[1] = 50;
        SlotYMin[1] = 0;
        SlotYMax[1] = 50;
    }
    void TearDown() override
    {
        form.reset();
        SetFontDialogResponder({});
        ResetProgramState();
    }
    TPrintPreviewForm& open()
    {
        form = std::make_unique<TPrintPreviewForm>();
        form->show();
        QApplication::processEvents();
        return *form;
    }
    // Page blocking of 1 m a page over n metres: n print pages.
    static void usePages(int n)
    {
        SlotXMax[1] = float(n);
        PrintSettings.PageBlockingFlag = true;
        PrintSettings.PrintPageLength = 1;
    }
    // A mouse press at `from`, moves to `to` and a release there, on the page.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(form->Image1, Qt::LeftButton, {}, from);
        QTest::mouseMove(form->Image1, (from + to) / 2);
        QTest::mouseMove(form->Image1, to);
        QTest::mouseRelease(form->Image1, Qt::LeftButton, {}, to);
    }
    // A profile LINE.00T of `traces` traces `dx` m apart, loaded into slot 1 for plotting.
    void loadProfile(int traces, float dx, int samples, const TraceFiller& fill)
    {
        LoadPrintProfile((dir.path() / "LINE.00T").string(), traces, dx, samples, fill);
    }
    // Preview pixels per cm (the screen mapping's scale).
    double pxPerCmX() const { return PrinterPixelsPerCmX * PreviewZoom; }
    double pxPerCmY() const { return PrinterPixelsPerCmY * PreviewZoom; }
    // The preview pixel of a paper position, by the mapping's rule (the paper's corner at (0, 0)).
    QPoint at(double xCm, double yCm) const
    {
        const double z = PreviewZoom;
        return {int(std::lround(xCm * PrinterPixelsPerCmX * z)), int(std::lround(yCm * PrinterPixelsPerCmY * z))};
    }
    // Boxes made with the mouse, each 2 x 1 cm, from (2 + 3i, 3) cm on.
    void makeBoxes(int n)
    {
        for (int i = 0; i < n; ++i) drag(at(2 + 3 * i, 3), at(4 + 3 * i, 4));
    }

    TempDir dir;
    std::string pdf;
    std::unique_ptr<TPrintPreviewForm> form;
};

} // namespace

// Pressing, dragging up and left and releasing makes a box whose corner is the press point
// and whose width and height are negative; a click without a drag makes none.
TEST_F(PrintPreviewTest, ADragMakesABoxAndAClickDoesNot)
{
    open();
    ASSERT_GT(PreviewZoom, 0.0f);
    const QPoint press = at(8, 10);
    drag(press, press + QPoint(-60, -40));
    const PrintHeaderPage& p = CurrentPrintHeaderPage;
    ASSERT_EQ(p.BoxCount, 1);
    EXPECT_EQ(form->SelectedBox(), 1);
    EXPECT_NEAR(p.BoxX[0], 8.0, 0.5 / pxPerCmX());
    EXPECT_NEAR(p.BoxY[0], 10.0, 0.5 / pxPerCmY());
    EXPECT_NEAR(p.BoxWidth[0], -60.0 / pxPerCmX(), 1e-4);
    EXPECT_NEAR(p.BoxHeight[0], -40.0 / pxPerCmY(), 1e-4);
    EXPECT_EQ(p.FramePenWidth[0], 1); // the defaults
    EXPECT_EQ(p.FillColor[0], 0xFFFFFF);
    // The panel shows the new box.
    EXPECT_EQ(EditText(form->WidthEdit), GeneralNumberText(p.BoxWidth[0], 7));

    const QPoint empty = at(3, 20);
    QTest::mouseClick(form->Image1, Qt::LeftButton, {}, empty);
    EXPECT_EQ(p.BoxCount, 1);
    EXPECT_EQ(form->SelectedBox(), 1);
    EXPECT_TRUE(Dialogs().texts().empty());
}

// A press on a box drags it by the mouse's way; the box is selected afterwards.
TEST_F(PrintPreviewTest, ABoxIsDraggedByTheMouse)
{
    open();
    makeBoxes(2);
    const float x = CurrentPrintHeaderPage.BoxX[0], y = CurrentPrintHeaderPage.BoxY[0];
    const QPoint inside = at(3, 3.5);
    drag(inside, inside + QPoint(30, 20));
    EXPECT_EQ(CurrentPrintHeaderPage.BoxCount, 2);
    EXPECT_NEAR(CurrentPrintHeaderPage.BoxX[0], x + 30.0 / pxPerCmX(), 1e-4);
    EXPECT_NEAR(CurrentPrintHeaderPage.BoxY[0], y + 20.0 / pxPerCmY(), 1e-4);
    EXPECT_EQ(form->SelectedBox(), 1);
}

// Of two boxes under the mouse the one whose top-left corner is nearer is picked; on a tie
// the lower number.
TEST_F(PrintPreviewTest, OverlappingBoxesGoToTheNearerCorner)
{
    open();
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    auto put = [&](int k, float x, float y) {
        ResetCommentBox(k);
        p.BoxX[k - 1] = x;
        p.BoxY[k - 1] = y;
        p.BoxWidth[k - 1] = 6;
        p.BoxHeight[k - 1] = 6;
        p.BoxCount = k;
    };
    put(1, 2, 2);
    put(2, 4, 4);
    put(3, 4, 4); // the same corner as box 2
    const double z = PreviewZoom;
    EXPECT_EQ(PreviewBoxAt(at(5, 5).x(), at(5, 5).y(), z), 2); // nearer to (4, 4) than (2, 2), 2 before 3
    EXPECT_EQ(PreviewBoxAt(at(3, 3).x(), at(3, 3).y(), z), 1); // only box 1 holds it
    EXPECT_EQ(PreviewBoxAt(at(9, 9).x(), at(9, 9).y(), z), 2);
    EXPECT_EQ(PreviewBoxAt(at(15, 15).x(), at(15, 15).y(), z), 0);
    // A box drawn up and left holds the points between its corners too.
    p.BoxWidth[0] = -1.5f;
    p.BoxHeight[0] = -1.5f;
    EXPECT_EQ(PreviewBoxAt(at(1, 1).x(), at(1, 1).y(), z), 1);

    // By mouse: the press on the overlap drags box 2.
    const QPoint press = at(5, 5);
    drag(press, press + QPoint(10, 0));
    EXPECT_NEAR(p.BoxX[1], 4 + 10.0 / pxPerCmX(), 1e-4);
    EXPECT_FLOAT_EQ(p.BoxX[2], 4.0f);
}

// Deleting box 3 of 5 moves boxes 4 and 5 to places 3 and 4 with their texts and fonts, and
// box 4 is selected.
TEST_F(PrintPreviewTest, DeletingABoxMovesTheOthersDown)
{
    open();
    makeBoxes(5);
    ASSERT_EQ(CurrentPrintHeaderPage.BoxCount, 5);
    for (int k = 1; k <= 5; ++k) {
        form->BoxNumberEdit->setValue(k);
        QTest::keyClicks(form->TextEdit[0], QString("box %1").arg(k));
        SetFontDialogResponder([k](FontDialogFont& f) {
            f.Name = "Font" + std::to_string(k);
            f.Size = 10 + k;
            return true;
        });
        form->TextFont[1]->click();
    }
    form->BoxNumberEdit->setValue(3);
    form->ResetActHeader->click();
    const PrintHeaderPage& p = CurrentPrintHeaderPage;
    ASSERT_EQ(p.BoxCount, 4);
    EXPECT_EQ(form->SelectedBox(), 4);
    const int expected[] = {1, 2, 4, 5};
    for (int k = 1; k <= 4; ++k) {
        const int was = expected[k - 1];
        EXPECT_EQ(Text(p, k, 1), "box " + std::to_string(was));
        EXPECT_NEAR(p.BoxX[k - 1], 2 + 3 * (was - 1), 0.05);
        EXPECT_EQ(ShortStringText(p.Lines[k - 1].FontName[1], 40), "Font" + std::to_string(was));
        EXPECT_EQ(CommentBoxFonts[std::size_t(k - 1)][1].Name, "Font" + std::to_string(was));
        EXPECT_EQ(CommentBoxFonts[std::size_t(k - 1)][1].Size, 10 + was);
    }
    // The place of box 5 is at its defaults again.
    EXPECT_EQ(Text(p, 5, 1), "");
    EXPECT_EQ(ShortStringText(p.Lines[4].FontName[1], 40), TextFont.Name);
    EXPECT_EQ(EditText(form->TextEdit[0]), "box 5"); // the panel shows box 4, formerly 5
}

// With 30 boxes a press beside them makes no 31st box but says why.
TEST_F(PrintPreviewTest, ThirtyBoxesAreTheMost)
{
    open();
    for (int k = 1; k <= 30; ++k) {
        ResetCommentBox(k);
        CurrentPrintHeaderPage.BoxX[k - 1] = 1.0f;
        CurrentPrintHeaderPage.BoxY[k - 1] = 1.0f + 0.1f * k;
        CurrentPrintHeaderPage.BoxWidth[k - 1] = 0.5f;
        CurrentPrintHeaderPage.BoxHeight[k - 1] = 0.05f;
    }
    CurrentPrintHeaderPage.BoxCount = 30;
    drag(at(10, 20), at(12, 22));
    EXPECT_EQ(CurrentPrintHeaderPage.BoxCount, 30);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"max. number 30 of comment boxes reached"});
    EXPECT_EQ(Dialogs().messages().front().buttons, MessageButtons(mbAbort));
}

// The arrows step the selected box's place and size and each line's offsets by the step size.
TEST_F(PrintPreviewTest, TheArrowsStepByTheStepSize)
{
    open();
    makeBoxes(1);
    form->ChangeSizeEdit->clear();
    QTest::keyClicks(form->ChangeSizeEdit, "0.25");
    EXPECT_FLOAT_EQ(PreviewStepSize, 0.25f);
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    const float x = p.BoxX[0], w = p.BoxWidth[0];
    form->XPosUpDown->UpButton->click();
    form->XPosUpDown->UpButton->click();
    EXPECT_FLOAT_EQ(p.BoxX[0], x + 0.5f);
    form->WidthUpDown->DownButton->click();
    EXPECT_FLOAT_EQ(p.BoxWidth[0], w - 0.25f);
    form->YPosUpDownLine[2]->UpButton->click();
    EXPECT_FLOAT_EQ(p.Lines[0].TextY[2], 0.25f);
    form->XPosUpDownLine[5]->DownButton->click();
    EXPECT_FLOAT_EQ(p.Lines[0].TextX[5], -0.25f);
    // The panel follows the record.
    EXPECT_EQ(EditText(form->XposEdit), GeneralNumberText(p.BoxX[0], 7));
    EXPECT_EQ(EditText(form->YPosEditLine[2]), "0.25");
}

// A measure pass of 150 pages gives the preview 100 pages; it says that the profile is not
// shown with several pages.
TEST_F(PrintPreviewTest, OneHundredPagesAreTheMost)
{
    usePages(150);
    open();
    EXPECT_EQ(PrintPageCount, 100);
    EXPECT_EQ(form->PrintPageLabel->text().toStdString(), "page (max.100)");
    EXPECT_EQ(form->PrintPageNumber->maximum(), 100);
    EXPECT_TRUE(form->PrintPageNumber->isEnabled());
    EXPECT_TRUE(form->TakeOver->isEnabled());
    EXPECT_TRUE(PrintHeaderPages[100] != nullptr);
    EXPECT_TRUE(PrintHeaderPages[100]->BoxCount == 0);
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{
                  "number of print pages > 1 - the profile itself is not shown but you only may define the print headers"});
}

// Each page keeps its own boxes and fonts when the page on display changes.
TEST_F(PrintPreviewTest, SwitchingPagesKeepsEachPagesBoxesAndFonts)
{
    usePages(3);
    open();
    ASSERT_EQ(PrintPageCount, 3);
    makeBoxes(2);
    form->BoxNumberEdit->setValue(2);
    QTest::keyClicks(form->TextEdit[0], "page one");
    SetFontDialogResponder([](FontDialogFont& f) {
        f.Name = "Page One Font";
        return true;
    });
    form->TextFont[0]->click();

    form->PrintPageNumber->setValue(2);
    EXPECT_EQ(PreviewPageNumber, 2);
    EXPECT_EQ(CurrentPrintHeaderPage.BoxCount, 0);
    makeBoxes(1);
    QTest::keyClicks(form->TextEdit[0], "page two");
    EXPECT_EQ(CommentBoxFonts[0][0].Name, TextFont.Name);

    form->PrintPageNumber->setValue(1);
    ASSERT_EQ(CurrentPrintHeaderPage.BoxCount, 2);
    EXPECT_EQ(Text(CurrentPrintHeaderPage, 2, 1), "page one");
    EXPECT_EQ(CommentBoxFonts[1][0].Name, "Page One Font");
    EXPECT_EQ(CommentBoxFonts[0][0].Name, TextFont.Name);
    form->BoxNumberEdit->setValue(2);
    EXPECT_EQ(EditText(form->TextEdit[0]), "page one");
    form->PrintPageNumber->setValue(2);
    ASSERT_EQ(CurrentPrintHeaderPage.BoxCount, 1);
    EXPECT_EQ(Text(CurrentPrintHeaderPage, 1, 1), "page two");

    // "copy to all pages": every page gets the page on display.
    form->TakeOver->click();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(Text(*PrintHeaderPages[i], 1, 1), "page two");
}

// Pages saved as a ".hea" file and loaded again write the same bytes; a file of more records
// than pages fills only the pages; a font name of 45 characters is stored as 40.
TEST_F(PrintPreviewTest, HeaderFilesRoundTripByteForByte)
{
    usePages(2);
    open();
    ASSERT_EQ(PrintPageCount, 2);
    makeBoxes(2);
    form->BoxNumberEdit->setValue(1);
    QTest::keyClicks(form->TextEdit[0], "first page");
    SetFontDialogResponder([](FontDialogFont& f) {
        f.Name = std::string(45, 'N');
        f.Size = 14;
        f.Bold = true;
        return true;
    });
    form->TextFont[2]->click();
    EXPECT_EQ(CurrentPrintHeaderPage.Lines[0].FontName[2][0], 40);
    EXPECT_EQ(ShortStringText(CurrentPrintHeaderPage.Lines[0].FontName[2], 40), std::string(40, 'N'));
    EXPECT_EQ(CommentBoxFonts[0][2].Name, std::string(40, 'N'));
    form->PrintPageNumber->setValue(2);
    makeBoxes(3);
    form->DegreeEdit->setValue(90);

    const std::string first = (dir.path() / "boxes").string(); // the dialog adds ".HEA"
    Dialogs().queueFileChoice({first});
    form->SaveHeader->click();
    const std::vector<unsigned char> bytes = FileBytes(first + ".HEA");
    ASSERT_EQ(bytes.size(), 2u * 59404u);
    EXPECT_EQ(Dialogs().fileRequests().back().filter, "header-files(*.hea)|*.hea");

    // Loaded into emptied pages and saved again: the same bytes; page 1 on display.
    form->resetAllHeaders->click();
    form->PrintPageNumber->setValue(1);
    form->resetAllHeaders->click();
    Dialogs().queueFileChoice({first + ".HEA"});
    form->LoadHeader->click();
    EXPECT_EQ(PreviewPageNumber, 1);
    EXPECT_EQ(form->PrintPageNumber->value(), 1);
    EXPECT_EQ(CurrentPrintHeaderPage.BoxCount, 2);
    EXPECT_EQ(CommentBoxFonts[0][2].Name, std::string(40, 'N'));
    const std::string again = (dir.path() / "again.hea").string();
    Dialogs().queueFileChoice({again});
    form->SaveHeader->click();
    EXPECT_EQ(FileBytes(again), bytes);

    // One page only: the file's second record finds no page.
    form.reset();
    SlotXMax[1] = 1;
    open();
    ASSERT_EQ(PrintPageCount, 1);
    Dialogs().queueFileChoice({first + ".HEA"});
    form->LoadHeader->click();
    EXPECT_EQ(CurrentPrintHeaderPage.BoxCount, 2);
    EXPECT_TRUE(PrintHeaderPages[2] == nullptr);
    const std::string single = (dir.path() / "single.hea").string();
    Dialogs().queueFileChoice({single});
    form->SaveHeader->click();
    EXPECT_EQ(FileBytes(single), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 59404));

    // A file that cannot be written is reported.
    const std::string blocked = (dir.path() / "a-file").string();
    std::ofstream(blocked) << "not a folder";
    Dialogs().reset();
    Dialogs().queueFileChoice({blocked + "/boxes.hea"});
    form->SaveHeader->click();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during writing header-file " + blocked + "/boxes.hea"});
}

// "add" appends record n's boxes to page n; what does not fit in 30 is dropped and counted.
TEST_F(PrintPreviewTest, AddingAppendsEachRecordToItsPage)
{
    usePages(2);
    open();
    // A file: record 1 with 4 boxes, record 2 with 1.
    for (int i = 1; i <= 2; ++i) {
        ResetPrintHeaderPage(CurrentPrintHeaderPage);
        for (int k = 1; k <= (i == 1 ? 4 : 1); ++k) {
            ResetCommentBox(k);
            SetShortString(CurrentPrintHeaderPage.Lines[k - 1].Text[0], 255, "file " + std::to_string(i) + "." + std::to_string(k));
            CurrentPrintHeaderPage.BoxCount = k;
        }
        *PrintHeaderPages[i] = CurrentPrintHeaderPage;
    }
    const std::string file = (dir.path() / "add.hea").string();
    ASSERT_TRUE(WritePrintHeaderFile(file, 2));

    // Page 1 holds 28 boxes, page 2 one.
    ResetPrintHeaderPage(*PrintHeaderPages[2]);
    PrintHeaderPages[2]->BoxCount = 1;
    ResetPrintHeaderPage(CurrentPrintHeaderPage);
    CurrentPrintHeaderPage.BoxCount = 28;
    PreviewPageNumber = 1;
    Dialogs().reset();
    Dialogs().queueFileChoice({file});
    form->AddHeader->click();
    EXPECT_EQ(CurrentPrintHeaderPage.BoxCount, 30);
    EXPECT_EQ(Text(CurrentPrintHeaderPage, 29, 1), "file 1.1");
    EXPECT_EQ(Text(CurrentPrintHeaderPage, 30, 1), "file 1.2");
    ASSERT_EQ(PrintHeaderPages[2]->BoxCount, 2);
    EXPECT_EQ(Text(*PrintHeaderPages[2], 2, 1), "file 2.1");
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "max. number 30 of comment boxes reached - 2 boxes of header-file " + file + " not added");

    // A file that cannot be opened changes nothing.
    Dialogs().reset();
    Dialogs().queueFileChoice({(dir.path() / "none.hea").string()});
    form->LoadHeader->click();
    EXPECT_EQ(CurrentPrintHeaderPage.BoxCount, 30);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during assigning header-file " +
                                                          (dir.path() / "none.hea").string()});
}

// A picture that cannot be read is reported once and the box becomes a text box again; a
// readable one is drawn inside the box.
TEST_F(PrintPreviewTest, AnUnreadablePictureIsReportedAndDropped)
{
    open();
    makeBoxes(1);
    const std::string bad = (dir.path() / "not-a-picture.png").string();
    std::ofstream(bad) << "no picture";
    Dialogs().queueFileChoice({bad});
    form->BoxPCXFileBox->click();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"picture could not be loaded - please check format"});
    EXPECT_EQ(CurrentPrintHeaderPage.PictureBox[0], 0);
    EXPECT_EQ(Text(CurrentPrintHeaderPage, 1, 6), "");
    EXPECT_FALSE(form->BoxPCXFileBox->isChecked());
    form->PlotButton->click(); // no second message
    EXPECT_EQ(Dialogs().texts().size(), 1u);

    const std::string good = (dir.path() / "logo.png").string();
    QImage logo(8, 8, QImage::Format_RGB32);
    logo.fill(qRgb(0, 160, 0));
    ASSERT_TRUE(logo.save(QString::fromStdString(good)));
    Dialogs().queueFileChoice({good});
    form->BoxPCXFileBox->click();
    EXPECT_EQ(CurrentPrintHeaderPage.PictureBox[0], 1);
    EXPECT_EQ(Text(CurrentPrintHeaderPage, 1, 6), good);
    EXPECT_TRUE(form->TextEdit[5]->isReadOnly());
    const QPoint middle = at(3, 3.5);
    EXPECT_EQ(form->Image1->Picture().pixel(middle), qRgb(0, 160, 0));

    // Cancelling the picture dialog leaves a text box.
    form->BoxPCXFileBox->click(); // unticked: line 6 emptied
    EXPECT_EQ(Text(CurrentPrintHeaderPage, 1, 6), "");
    form->BoxPCXFileBox->click(); // ticked, the dialog cancelled
    EXPECT_FALSE(form->BoxPCXFileBox->isChecked());
    EXPECT_EQ(CurrentPrintHeaderPage.PictureBox[0], 0);
}

// The preview's print stores the page on display and asks for the boxes; the print that
// follows carries the boxes just edited.
TEST_F(PrintPreviewTest, PrintingCarriesTheEditedBoxes)
{
    loadProfile(101, 0.1f, 60, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 60; ++k) s[k] = 800.0f * std::sin(0.3f * k + 0.1f * i);
    });
    SetPrinterDialogResponder([](PrinterDialogKind kind, PrinterDevice&) { return kind == PrinterDialogKind::Print; });

    open();
    makeBoxes(1);
    QTest::keyClicks(form->TextEdit[0], "edited just now");
    form->PrintButton->click();
    EXPECT_TRUE(PrintSettings.PrintAcceptedFlag);
    EXPECT_TRUE(PrintSettings.PrintHeaderBoxesFlag);
    EXPECT_FALSE(form->isVisible());
    ASSERT_TRUE(PrintHeaderPages[1] != nullptr);
    EXPECT_EQ(Text(*PrintHeaderPages[1], 1, 1), "edited just now");

    PrintProfileRequest r;
    r.PrintHeaderBoxes = PrintSettings.PrintHeaderBoxesFlag;
    PrintProfile(r);
    EXPECT_NE(PdfText(pdf).find("edited just now"), std::string::npos) << PdfText(pdf);
}

// The print dialog keeps Preview and "print header boxes" hidden; its Preview handler opens
// the preview all the same, and the preview's print runs the dialog's print command.
TEST_F(PrintPreviewTest, ThePrintDialogOpensThePreview)
{
    SetPrinterDialogResponder([](PrinterDialogKind kind, PrinterDevice&) { return kind == PrinterDialogKind::Print; });
    TQuodaxPrint dialog;
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.PreviewButton->isVisible());
    EXPECT_FALSE(dialog.PrintHeaderBoxes->isVisible());
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* preview = dialog.findChild<TPrintPreviewForm*>("PrintPreviewForm");
        ASSERT_NE(preview, nullptr);
        opened = preview->isVisible() && preview->windowTitle() == "print preview";
        preview->PrintButton->click();
    });
    dialog.PreviewButtonClick(dialog.PreviewButton);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(PrintSettings.PrintAcceptedFlag);
    EXPECT_TRUE(PrintSettings.PrintHeaderBoxesFlag);
    EXPECT_EQ(dialog.findChild<TPrintPreviewForm*>("PrintPreviewForm"), nullptr); // freed
}

// A zoom band makes the page larger and the coordinates follow the mouse.
TEST_F(PrintPreviewTest, TheZoomBandEnlargesThePage)
{
    open();
    const int before = form->Image1->width();
    const double zBefore = PreviewZoom;
    form->ZoomButton->click();
    EXPECT_TRUE(form->ZoomMode());
    drag(at(5, 5), at(10, 10));
    EXPECT_FALSE(form->ZoomMode());
    EXPECT_FALSE(form->ZoomButton->isChecked());
    EXPECT_EQ(CurrentPrintHeaderPage.BoxCount, 0);
    EXPECT_GT(form->Image1->width(), 2 * before);
    EXPECT_GT(PreviewZoom, 2 * zBefore);
    QTest::mouseMove(form->Image1, at(7, 8));
    EXPECT_EQ(form->ShowCoordinates->item(0)->text().left(3).toStdString(), "x: ");
    EXPECT_NEAR(form->ShowCoordinates->item(0)->text().mid(3).toDouble(), 7.0, 0.01);
    EXPECT_NEAR(form->ShowCoordinates->item(1)->text().mid(3).toDouble(), 8.0, 0.01);
    form->ResetPlotButton->click();
    EXPECT_EQ(form->Image1->width(), before);
}

// The preview shows the page that prints: its picture inside the plot rectangle equals the
// printed PDF as pdftoppm rasterises it at the preview's scale, pixel for pixel within 3
// pixels of shift, for a colour image and for filled wiggles.
TEST_F(PrintPreviewTest, ThePictureIsThePrintedPage)
{
    ShowAxis = true;
    PrintSettings.PrintFrameFlag = true;
    for (const char* mode : {"Pointmode", "Wigglemode"}) {
        SCOPED_TRACE(mode);
        loadProfile(26, 2.0f, 100, [](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 100; ++k) s[k] = 1000.0f * std::sin(0.2f * k + 0.3f * i);
        });
        PlotMode = mode;
        ShowWiggle = PlotMode == "Wigglemode";
        WiggleFillMode = 1;
        WiggleScale = 1000.0f; // lobes as wide as the clip (100 printer pixels)
        WiggleClip = 100;

        open();
        const QImage preview = form->Image1->Picture().convertToFormat(QImage::Format_RGB32);
        const double z = PreviewZoom;
        const QRect plot(QPoint(PreviewPixelX(PrintSettings.PrintLeftBorderCm, z), PreviewPixelY(PrintSettings.PrintUpperBorderCm, z)),
                         QSize(int(std::lround(PrintTotalSizeXCm * PrinterPixelsPerCmX * z)),
                               int(std::lround(PrintTotalSizeYCm * PrinterPixelsPerCmY * z))));
        form.reset();

        std::filesystem::remove(pdf);
        PrintProfile(PrintProfileRequest{});
        ASSERT_TRUE(std::filesystem::exists(pdf));
        // The sheet at the preview's scale; the preview's (0, 0) is the paper's corner.
        const std::string png = (dir.path() / "sheet").string();
        CommandOutput("pdftoppm -singlefile -png -scale-to-x " +
                      std::to_string(std::lround(PrinterPaperWidth * z)) + " -scale-to-y " +
                      std::to_string(std::lround(PrinterPaperHeight * z)) + " '" + pdf + "' '" + png + "'");
        const QImage sheet = QImage(QString::fromStdString(png + ".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(sheet.isNull());

        // A pixel matches when the other picture has one of like grey within 2 pixels.
        const auto grey = [](const QImage& image, QPoint p) {
            return image.rect().contains(p) ? qGray(image.pixel(p)) : 255;
        };
        const auto near = [&](const QImage& image, QPoint p, int g) {
            for (int dy = -3; dy <= 3; ++dy)
                for (int dx = -3; dx <= 3; ++dx)
                    if (std::abs(grey(image, p + QPoint(dx, dy)) - g) <= 60) return true;
            return false;
        };
        std::int64_t inked = 0, missing = 0, extra = 0, pixels = 0;
        for (int y = plot.top() + 2; y < plot.bottom() - 1; ++y)
            for (int x = plot.left() + 2; x < plot.right() - 1; ++x) {
                const QPoint p(x, y);
                const int shown = grey(preview, p), printed = grey(sheet, p);
                ++pixels;
                inked += printed < 200;
                missing += !near(preview, p, printed);
                extra += !near(sheet, p, shown);
            }
        // An empty frame misses about half the picture; the two renderers may round a lobe's
        // edge a pixel apart along its whole length.
        EXPECT_GT(inked, pixels / 5); // the page has a picture to show
        EXPECT_LT(double(missing) / double(pixels), 0.03);
        EXPECT_LT(double(extra) / double(pixels), 0.03);
    }
}

// The preview shows the sheet as it prints: its white page is the whole paper, and the plot
// on it, its data area and everything inked (axes, file name, frame), has the place and size
// relative to the page that it has on the printed page. A profile of one dark grey makes the
// data area a plain rectangle. The printed PDF (its paper read by pdfinfo) is rasterised by
// pdftoppm to the size of the preview's page; the two agree within 2.5 pixels or 0.5 %, and the
// printed data area is the 12 x 9 cm set. Both printers of the program (the PDF writer and the
// system printer), on A4 with axes, frame and file name and without, a print dialog that sets
// other margins after the preview was drawn, one that makes the printer a file printer anew
// (as choosing "Print to File" after a printer does) while the printer's paper was the
// system's choice (a default printer's Letter), and the program run in the locales en_US
// (whose paper is Letter) and C.
TEST_F(PrintPreviewTest, TheDataAreaHasThePrintedSize)
{
    struct Case {
        const char* name;
        bool systemPrinter;
        double dialogMarginsMm; // < 0: the dialog leaves the margins
        bool landscape;
        bool systemLetter = false; // the printer's paper Letter, set by the system, not the program
        const char* locale = nullptr; // the program run in this locale (LANG, LC_ALL) of its own
        bool a4 = false;   // the paper A4: set on the system printer, the PDF writer's own
        bool axes = false; // axes, frame and file name printed
    };
    // The cases of another locale run in a test program started in it, which runs only those.
    const QString ownLocale = qEnvironmentVariable("QUODAX_TEST_PRINT_LOCALE");
    std::set<std::string> localesRun;
    for (const Case& c : {Case{"pdf writer", false, -1, false}, Case{"system printer", true, -1, false},
                          Case{"system printer, dialog margins", true, 12, false},
                          Case{"system printer, landscape", true, -1, true},
                          Case{"system printer, the system's Letter paper, the dialog makes a file printer", true, -1,
                               false, true},
                          Case{"pdf writer, locale en_US", false, -1, false, false, "en_US.UTF-8"},
                          Case{"system printer, locale en_US", true, -1, false, false, "en_US.UTF-8"},
                          Case{"system printer, landscape, locale en_US", true, -1, true, false, "en_US.UTF-8"},
                          Case{"system printer, locale C", true, -1, false, false, "C"},
                          Case{.name = "pdf writer, A4, axes, frame and file name", .systemPrinter = false,
                               .dialogMarginsMm = -1, .landscape = false, .a4 = true, .axes = true},
                          Case{.name = "system printer, A4, axes, frame and file name", .systemPrinter = true,
                               .dialogMarginsMm = -1, .landscape = false, .a4 = true, .axes = true},
                          Case{.name = "system printer, A4 landscape, axes, frame and file name", .systemPrinter = true,
                               .dialogMarginsMm = -1, .landscape = true, .a4 = true, .axes = true}}) {
        SCOPED_TRACE(c.name);
        if (ownLocale != QString::fromLatin1(c.locale ? c.locale : "")) {
            if (!ownLocale.isEmpty() || !c.locale || !localesRun.insert(c.locale).second) continue;
            QProcess run;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            for (const char* name : {"LANG", "LC_ALL", "LC_PAPER", "LC_MEASUREMENT", "QUODAX_TEST_PRINT_LOCALE"})
                environment.insert(QString::fromLatin1(name), QString::fromLatin1(c.locale));
            run.setProcessEnvironment(environment);
            run.setProcessChannelMode(QProcess::MergedChannels);
            run.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=PrintPreviewTest.TheDataAreaHasThePrintedSize")});
            ASSERT_TRUE(run.waitForFinished(120000));
            EXPECT_EQ(run.exitCode(), 0) << run.readAll().toStdString();
            continue;
        }
        if (c.locale) {
            const QLocale system = QLocale::system();
            ASSERT_EQ(system.measurementSystem() == QLocale::ImperialUSSystem, std::string(c.locale) == "en_US.UTF-8");
        }
        if (c.systemPrinter) SetPrinter(MakeSystemPrinter());
        else SetPrinter(nullptr);
        Printer().SetOutputFileName(pdf);
        if (c.a4 && c.systemPrinter) SystemPrinterOf(Printer())->setPageSize(QPageSize(QPageSize::A4));
        if (c.systemLetter) {
            // As a default printer's paper comes: from the print engine, not chosen by the program.
            QPrinter* system = SystemPrinterOf(Printer());
            ASSERT_NE(system, nullptr);
            QPageLayout letter = system->pageLayout();
            letter.setPageSize(QPageSize(QPageSize::Letter));
            system->printEngine()->setProperty(QPrintEngine::PPK_QPageLayout, QVariant::fromValue(letter));
            ASSERT_EQ(system->pageLayout().pageSize().id(), QPageSize::Letter);
        }
        SetPrinterDialogResponder([&](PrinterDialogKind, PrinterDevice& printer) {
            if (c.systemLetter) {
                // The dialog's "Print to File" after a printer gives the printer a new print
                // engine; without a printer of the system here, a new PDF version does.
                QPrinter* system = SystemPrinterOf(printer);
                system->setPdfVersion(system->pdfVersion() == QPrinter::PdfVersion_1_6 ? QPrinter::PdfVersion_1_4
                                                                                      : QPrinter::PdfVersion_1_6);
            }
            printer.SetOutputFileName(pdf);
            if (c.dialogMarginsMm >= 0)
                printer.SetMarginsMm(QMarginsF(c.dialogMarginsMm, c.dialogMarginsMm, c.dialogMarginsMm, c.dialogMarginsMm));
            return true;
        });
        ShowAxis = c.axes;
        PrintSettings.PrintFrameFlag = c.axes;
        PrintSettings.PrintFileNameFlag = c.axes;
        PrintSettings.PrintLandscapeFlag = c.landscape;
        PrintSettings.PrintXLengthCm = 12;
        PrintSettings.PrintYLengthCm = 9;
        loadProfile(40, 1.0f, 200, [](int, TraceHeader&, float* s) {
            for (int k = 1; k <= 200; ++k) s[k] = -30000.0f;
        });
        PlotMode = "Pointmode";

        open();
        // The preview's page: the white sheet on the grey ground.
        const QImage preview = form->Image1->Picture().convertToFormat(QImage::Format_RGB32);
        const QImage page = preview.copy(WhiteBox(preview));
        ASSERT_FALSE(page.isNull());
        // The paper the preview shows, in points.
        const double paperWidthPt = PrinterPaperWidth * 72.0 / PrinterDpiX;
        const double paperHeightPt = PrinterPaperHeight * 72.0 / PrinterDpiY;
        if (c.systemLetter) {
            EXPECT_NEAR(paperWidthPt, 612, 1);
            EXPECT_NEAR(paperHeightPt, 792, 1);
        }
        // The preview's print: the system print dialog, then the print.
        std::filesystem::remove(pdf);
        form->PrintButton->click();
        QApplication::processEvents();
        form.reset();
        ASSERT_TRUE(PrintSettings.PrintAcceptedFlag);
        PrintProfile(PrintProfileRequest{});
        ASSERT_TRUE(std::filesystem::exists(pdf));
        // The printed page is the preview's paper (pdfinfo: "Page size: w x h pts").
        const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
        double printedWidthPt = 0, printedHeightPt = 0;
        const std::size_t sizeAt = info.find("Page size:");
        ASSERT_NE(sizeAt, std::string::npos) << info;
        ASSERT_EQ(std::sscanf(info.c_str() + sizeAt, "Page size: %lf x %lf", &printedWidthPt, &printedHeightPt), 2) << info;
        EXPECT_NEAR(printedWidthPt, paperWidthPt, 1.0) << "the print came out on other paper than the preview showed";
        EXPECT_NEAR(printedHeightPt, paperHeightPt, 1.0);
        if (c.a4) {
            EXPECT_NEAR(printedWidthPt, c.landscape ? 842 : 595, 1.0);
            EXPECT_NEAR(printedHeightPt, c.landscape ? 595 : 842, 1.0);
        }
        // The printed sheet at the size of the preview's page.
        const std::string png = (dir.path() / "sheet").string();
        CommandOutput("pdftoppm -singlefile -png -scale-to-x " + std::to_string(page.width()) + " -scale-to-y " +
                      std::to_string(page.height()) + " '" + pdf + "' '" + png + "'");
        const QImage sheet = QImage(QString::fromStdString(png + ".png")).convertToFormat(QImage::Format_RGB32);
        ASSERT_FALSE(sheet.isNull());
        // The printed data area from the settings alone: 12 x 9 cm of the sheet's pixels per cm.
        // The rasteriser may add a smoothed row at either edge of the print, in both checks.
        const QRect printedData = DataArea(sheet);
        EXPECT_NEAR(printedData.width(), 12 * page.width() / (printedWidthPt / 72 * 2.54), 2.5);
        EXPECT_NEAR(printedData.height(), 9 * page.height() / (printedHeightPt / 72 * 2.54), 2.5);
        const auto agree = [](double a, double b) { return std::fabs(a - b) <= std::max(2.5, 0.005 * b); };
        for (const auto& [what, shown, printed] : {std::tuple{"data area", DataArea(page), printedData},
                                                   std::tuple{"inked box", InkBox(page), InkBox(sheet)}}) {
            SCOPED_TRACE(what);
            const auto text = [&] {
                return QString("preview %1 x %2 at %3, %4 on a page of %5 x %6; printed %7 x %8 at %9, %10")
                    .arg(shown.width()).arg(shown.height()).arg(shown.left()).arg(shown.top())
                    .arg(page.width()).arg(page.height())
                    .arg(printed.width()).arg(printed.height()).arg(printed.left()).arg(printed.top())
                    .toStdString();
            };
            EXPECT_TRUE(agree(shown.left(), printed.left())) << text();
            EXPECT_TRUE(agree(shown.top(), printed.top())) << text();
            EXPECT_TRUE(agree(shown.width(), printed.width())) << text();
            EXPECT_TRUE(agree(shown.height(), printed.height())) << text();
        }
        SetPrinterDialogResponder({});
    }
    SetPrinter(nullptr);
}
