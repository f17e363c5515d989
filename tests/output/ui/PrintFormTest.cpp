// The print dialog and printing from the main window: settings shown and stored, refused
// number texts, measuring, the system print dialog, single and batch prints to PDF files
// through the QPrinter of the program.

#include "base/DataFileFixture.h"
#include "support/WorkFileNames.h"
#include "display/PlotPreparation.h"
#include "display/LayerShowTestSupport.h"
#include "display/ui/DataShowTestSupport.h"
#include "display/ui/DialogControls.h"
#include "state/PrintSettings.h"
#include "output/print/PrinterCaps.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/PrintForm.h"
#include "platform/FontDialogs.h"
#include "state/MainWindowState.h"
#include "platform/PrinterDevice.h"
#include "platform/ui/SystemPrinter.h"
#include "base/FileNames.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A small profile pair of `traces` traces 0.1 m apart.
std::string WriteProfile(const std::filesystem::path& folder, const std::string& name, int traces)
{
    const std::string path = (folder / name).string();
    TimeDimension = "ns";
    DistanceDimension = "METER";
    TimeIncrement = 0.5f;
    TraceIncrement = 0.1f;
    StartTime = 0.0;
    ProfileStartPosition = 0.0;
    ProfileEndPosition = 0.1 * (traces - 1);
    WriteTestDataFile(path, 3, traces, 60, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 60; ++k) s[k] = 800.0f * std::sin(0.3f * k + 0.1f * i);
    });
    return path;
}

int PdfPages(const std::string& pdf)
{
    std::string info;
    if (FILE* p = popen(("pdfinfo '" + pdf + "' 2>&1").c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) info.append(buf, n);
        pclose(p);
    }
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::find(lines.begin(), lines.end(), text) != lines.end();
}

} // namespace

class PrintFormTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        SetPrinter(MakeSystemPrinter());
        pdf = (dir.path() / "out.pdf").string();
        // The system print dialog: print to the PDF file with 5 mm margins.
        SetPrinterDialogResponder([this](PrinterDialogKind kind, PrinterDevice& printer) {
            ++printerDialogs;
            if (kind != PrinterDialogKind::Print) return false;
            printer.SetOutputFileName(pdf);
            printer.SetMarginsMm(QMarginsF(5, 5, 5, 5));
            return acceptPrint;
        });
    }

    TempDir dir;
    std::string pdf;
    int printerDialogs = 0;
    bool acceptPrint = true;
};

TEST_F(PrintFormTest, ScaleOutputSwitchesTheEditAndKeepsTheEditedLength)
{
    TQuodaxPrint form;
    form.FormActivate(&form);
    EXPECT_EQ(form.XAxisEdit->text(), "10");
    EXPECT_EQ(form.MaxScansPerPartitionEdit->text(), "32000");
    SetEditText(form.XAxisEdit, "12.5");
    form.XScaleOutput->setChecked(true);
    form.XScaleOutputClick(form.XScaleOutput);
    EXPECT_EQ(form.XLength->text(), "x-scale[relation-1:?]");
    EXPECT_EQ(form.XAxisEdit->text(), "1000");
    form.XScaleOutput->setChecked(false);
    form.XScaleOutputClick(form.XScaleOutput);
    EXPECT_EQ(form.XLength->text(), "x-axis length[cm]");
    EXPECT_EQ(form.XAxisEdit->text(), "12.5");
    EXPECT_FLOAT_EQ(PrintSettings.PrintXLengthCm, 12.5f);
}

TEST_F(PrintFormTest, ATextThatIsNoNumberNamesItsFieldAndChangesNothing)
{
    TQuodaxPrint form;
    form.FormActivate(&form);
    SetEditText(form.XAxisEdit, "11");
    SetEditText(form.YAxisEdit, "abc");
    SetEditText(form.MaxScansPerPartitionEdit, "500");
    EXPECT_FALSE(form.StorePrintSettings());
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "y-axis length[cm]: 'abc' is not a valid floating point value");
    EXPECT_FLOAT_EQ(PrintSettings.PrintXLengthCm, 10.0f); // the field before it is not stored either
    EXPECT_EQ(PrintSettings.MaxTracesPerPrintBitmap, 32000);

    // An empty or "-" partition count keeps the value.
    SetEditText(form.YAxisEdit, "8");
    SetEditText(form.MaxScansPerPartitionEdit, "-");
    EXPECT_TRUE(form.StorePrintSettings());
    EXPECT_EQ(PrintSettings.MaxTracesPerPrintBitmap, 32000);
    EXPECT_FLOAT_EQ(PrintSettings.PrintXLengthCm, 11.0f);
}

TEST_F(PrintFormTest, CentringDisablesTheBordersAndShowsTheCentredOnesAfterAMeasurement)
{
    const std::string file = WriteProfile(dir.path(), "LINE.00T", 501);
    SlotFileName[1] = file;
    bool refused = true;
    PrepareProfilePlot(refused, file, 1);
    ASSERT_FALSE(refused);
    TQuodaxPrint form;
    form.FormActivate(&form);
    EXPECT_FALSE(form.LeftBorderEdit->isEnabled());
    EXPECT_FALSE(form.UpperBorder->isEnabled());
    EXPECT_FALSE(form.PageBlockingEdit->isEnabled());
    EXPECT_TRUE(form.PreviewButton->isHidden());
    EXPECT_TRUE(form.PrintHeaderBoxes->isHidden());
    form.PrintFrame->setChecked(true);
    form.PrintFrameClick(form.PrintFrame);
    form.GetTotalPrintSizeClick(form.GetTotalPrintSize);
    const auto rounded = [](float v) { return std::to_string(std::lround(std::nearbyint(v))); };
    EXPECT_EQ(form.TotalPrintSizeXY->text().toStdString(),
              rounded(PrintTotalSizeXCm) + "*" + rounded(PrintTotalSizeYCm) + " cm");
    // The borders shown are the centred ones: half of what the picture leaves of the paper.
    PrinterPageMetrics m;
    ASSERT_TRUE(Printer().Metrics(m));
    const double paperCm = m.Paper.width() / (m.DpiX / 2.54);
    EXPECT_NEAR(std::stod(form.LeftBorderEdit->text().toStdString()), (paperCm - PrintTotalSizeXCm) / 2, 0.01);
}

TEST_F(PrintFormTest, PageBlockingAsksForManualAxisLabelling)
{
    TQuodaxPrint form;
    form.FormActivate(&form);
    Dialogs().queueAnswer(mbNo);
    form.PageBlocking->setChecked(true);
    form.PageBlockingClick(form.PageBlocking);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"you should activate the manual axis labelling (option man.) "
                                                          "within the plotoptions for page blocking"});
    EXPECT_TRUE(PrintSettings.PageBlockingFlag);
    EXPECT_TRUE(form.PageBlockingEdit->isEnabled());
}

TEST_F(PrintFormTest, PrintAcceptedOnlyWhenTheSystemDialogPrints)
{
    TQuodaxPrint form;
    form.CancelPrintButtonClick(form.CancelPrintButton);
    EXPECT_FALSE(PrintSettings.PrintAcceptedFlag);
    EXPECT_EQ(printerDialogs, 0);
    acceptPrint = false;
    form.PrintButtonClick(form.PrintButton);
    EXPECT_FALSE(PrintSettings.PrintAcceptedFlag);
    acceptPrint = true;
    form.PrintButtonClick(form.PrintButton);
    EXPECT_TRUE(PrintSettings.PrintAcceptedFlag);
}

TEST_F(PrintFormTest, FilePrintPrintsTheProfileShownToThePdf)
{
    const std::string file = WriteProfile(dir.path(), "LINE.00T", 501);
    TDataShow& show = startAll({file});
    show.FormActivate(&show);
    ASSERT_EQ(SlotFileName[1], file);
    QTimer::singleShot(0, [] { QuodaxPrint->PrintButton->click(); });
    show.print1Click(show.print1);
    ASSERT_TRUE(std::filesystem::exists(pdf));
    EXPECT_EQ(PdfPages(pdf), 1);
}

TEST_F(PrintFormTest, ClosingTheDialogPrintsNothing)
{
    const std::string file = WriteProfile(dir.path(), "LINE.00T", 101);
    TDataShow& show = startAll({file});
    show.FormActivate(&show);
    QTimer::singleShot(0, [] { QuodaxPrint->CancelPrintButton->click(); });
    show.print1Click(show.print1);
    EXPECT_EQ(printerDialogs, 0);
    EXPECT_TRUE(Dialogs().fileRequests().empty());
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintFormTest, BatchOfThreeGivesThreePdfsAndCancelEndsAfterTheFileBeingPrinted)
{
    std::vector<std::string> files;
    for (const char* name : {"A.00T", "B.00T", "C.00T"}) files.push_back(WriteProfile(dir.path(), name, 101));
    TDataShow& show = startAll();
    show.FormActivate(&show);
    auto batch = [&](int cancelAfterPumps) {
        RecordingProgress progress;
        progress.cancelAfterPumps = cancelAfterPumps;
        Dialogs().queueFileChoice(files);
        QTimer::singleShot(0, [] {
            QuodaxPrint->PrintSeveralFiles->setChecked(true);
            QuodaxPrint->PrintButton->click();
        });
        show.print1Click(show.print1);
        return progress.lines;
    };
    const auto lines = batch(0);
    for (const char* line : {"file 1 of 3 files", "file 2 of 3 files", "file 3 of 3 files"})
        EXPECT_TRUE(Contains(lines, line)) << line;
    for (const char* name : {"A.00T", "B.00T", "C.00T"}) {
        const std::string out = (dir.path() / ("out_" + std::string(name) + ".pdf")).string();
        EXPECT_TRUE(std::filesystem::exists(out)) << out;
        EXPECT_EQ(PdfPages(out), 1) << out;
        std::filesystem::remove(out);
    }
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_EQ(SlotFileName[1], files[2]); // the main window shows the last file printed

    // Cancel pressed while file 2 is being loaded (the third time events run): file 2 is
    // still printed, file 3 not.
    const auto cancelled = batch(3);
    EXPECT_TRUE(Contains(cancelled, "batch printing cancelled - actual printing is still completed"));
    EXPECT_FALSE(Contains(cancelled, "file 3 of 3 files"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out_A.00T.pdf"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "out_B.00T.pdf"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out_C.00T.pdf"));
}

// "PrinterSetup" in the print dialog and Global > "printersetup" both open the page set-up of
// the program's printer; the margins chosen there are the unprintable margins of the next
// print.
TEST_F(PrintFormTest, PageSetupFromTheDialogAndTheGlobalMenuSetsTheMargins)
{
    std::vector<PrinterDialogKind> kinds;
    double left = 0, top = 0;
    SetPrinterDialogResponder([&](PrinterDialogKind kind, PrinterDevice& printer) {
        kinds.push_back(kind);
        printer.SetMarginsMm(QMarginsF(left, top, 5, 5));
        return true;
    });
    TDataShow& show = startAll();
    left = 20;
    top = 10;
    QuodaxPrint->PrinterSetup->click();
    bool error = true;
    ReadPrinterCaps(error);
    ASSERT_FALSE(error);
    // Within half a point (a PDF page is measured in points).
    const double halfPoint = PrinterDpiX / 144.0;
    EXPECT_NEAR(PrinterOffsetX, 2.0 * PrinterPixelsPerCmX, halfPoint);
    EXPECT_NEAR(PrinterOffsetY, 1.0 * PrinterPixelsPerCmY, halfPoint);

    left = 30;
    top = 25;
    show.printer1->trigger();
    ReadPrinterCaps(error);
    EXPECT_NEAR(PrinterOffsetX, 3.0 * PrinterPixelsPerCmX, halfPoint);
    EXPECT_NEAR(PrinterOffsetY, 2.5 * PrinterPixelsPerCmY, halfPoint);
    EXPECT_EQ(kinds, (std::vector<PrinterDialogKind>{PrinterDialogKind::PageSetup, PrinterDialogKind::PageSetup}));
    EXPECT_TRUE(Dialogs().messages().empty()); // no notice instead of the dialog
}

// Printing from the layer-show mode first resets the zoom (and draws the whole layer show
// again), before the print dialog opens; closing the dialog then prints nothing.
TEST_F(PrintFormTest, PrintingALayerShowResetsTheZoomFirst)
{
    std::vector<layershow_test::ModelRecord> records;
    for (int i = 0; i <= 100; ++i) records.push_back({float(i), {{1, 2.0f}}});
    const std::string model = (dir.path() / "model.LAY").string();
    layershow_test::writeLayerShow(model, records, true, 1.0f, 100.0f, "METER");
    TDataShow& show = startAll({model});
    show.FormActivate(&show);
    ASSERT_TRUE(LayerShowMode);
    const float xMax = SlotXMax[1];
    show.SpeedButton12Click(show.SpeedButton12);
    show.SpeedButton12Click(show.SpeedButton12);
    ASSERT_LT(SlotXMax[1], xMax); // zoomed in

    float xMaxWhenTheDialogOpened = 0, scaleWhenTheDialogOpened = 0;
    QTimer::singleShot(0, [&] {
        xMaxWhenTheDialogOpened = SlotXMax[1];
        scaleWhenTheDialogOpened = XWindowScale;
        QuodaxPrint->CancelPrintButton->click();
    });
    show.print1Click(show.print1);
    EXPECT_FLOAT_EQ(xMaxWhenTheDialogOpened, xMax);
    EXPECT_FLOAT_EQ(scaleWhenTheDialogOpened, 1.0f);
    EXPECT_EQ(printerDialogs, 0);
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

// A batch file whose header is refused is reported and skipped: no PDF for it, the files
// before and after it are printed.
TEST_F(PrintFormTest, ARefusedFileOfABatchLeavesNoPdfAndTheOthersArePrinted)
{
    std::vector<std::string> files;
    for (const char* name : {"A.00T", "B.00T", "C.00T"}) files.push_back(WriteProfile(dir.path(), name, 101));
    // B's header without a trace increment.
    ParameterFilePath = DataFilePairRule(files[1]);
    ReadParameterFile(1, 0, 0);
    TraceIncrement = 0.0f;
    ImportParameterFilePath.clear();
    ASSERT_TRUE(WriteParameterFile(true));
    TDataShow& show = startAll();
    show.FormActivate(&show);
    RecordingProgress progress;
    Dialogs().queueFileChoice(files);
    QTimer::singleShot(0, [] {
        QuodaxPrint->PrintSeveralFiles->setChecked(true);
        QuodaxPrint->PrintButton->click();
    });
    show.print1Click(show.print1);
    EXPECT_TRUE(Contains(Dialogs().texts(), "traceincrement <= 0 in " + files[1] + " (0)"))
        << ::testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(PdfPages((dir.path() / "out_A.00T.pdf").string()), 1);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out_B.00T.pdf"));
    EXPECT_TRUE(ReplacementFilesOf((dir.path() / "out_B.00T.pdf").string()).empty());
    EXPECT_EQ(PdfPages((dir.path() / "out_C.00T.pdf").string()), 1);
    EXPECT_TRUE(Contains(progress.lines, "file 3 of 3 files"));
}

// The font buttons of the print dialog edit the program's fonts through the font dialog;
// after the text and number fonts (confirmed or not) the main window's axis margins follow
// the fonts; the symbol font leaves them.
TEST_F(PrintFormTest, TheFontButtonsChangeTheFontsAndTheAxisMargins)
{
    startAll();
    bool accept = true;
    std::vector<std::string> offered;
    SetFontDialogResponder([&](FontDialogFont& f) {
        offered.push_back(f.Name + " " + std::to_string(f.Size));
        if (!accept) return false;
        f.Name = "DejaVu Sans";
        f.Size = 20;
        f.Italic = true;
        return true;
    });
    TQuodaxPrint& form = *QuodaxPrint;
    const int band = AxisBandHeight, width = AxisBandWidth;
    form.TextFontButton->click();
    EXPECT_EQ(TextFont.Name, "DejaVu Sans");
    EXPECT_EQ(TextFont.Size, 20);
    EXPECT_TRUE(TextFont.Italic);
    EXPECT_GT(AxisBandHeight, band);
    EXPECT_GT(AxisBandWidth, width);

    // A number font set elsewhere: the cancelled dialog still measures the margins anew.
    accept = false;
    NumberFont = {"DejaVu Sans", 30};
    const int bandBefore = AxisBandHeight;
    form.NumberFontButton->click();
    EXPECT_EQ(NumberFont.Size, 30);
    EXPECT_GT(AxisBandHeight, bandBefore);

    accept = true;
    const int bandAfter = AxisBandHeight, widthAfter = AxisBandWidth;
    form.SymbolFontButton->click();
    EXPECT_EQ(SymbolFont.Size, 20);
    EXPECT_EQ(AxisBandHeight, bandAfter);
    EXPECT_EQ(AxisBandWidth, widthAfter);
    EXPECT_EQ(offered.size(), 3u);
    SetFontDialogResponder({});
}

// Printing to a file proposes a file named after the shown profile in its project folder (the
// folder above PROCDATA), never the home folder; a profile of another project gets its own
// proposal, while a file the user chose in the dialog stays chosen.
TEST_F(PrintFormTest, PrintToFileProposesTheProfilesNameInItsProject)
{
    QPrinter* qprinter = SystemPrinterOf(Printer());
    ASSERT_NE(qprinter, nullptr);
    qprinter->setOutputFormat(QPrinter::PdfFormat); // no printer on paper chosen
    qprinter->setOutputFileName(QString());
    std::string seen;
    std::string chosen; // what the user types in the dialog (empty: the proposal is kept)
    SetPrinterDialogResponder([&](PrinterDialogKind, PrinterDevice& printer) {
        seen = printer.OutputFileName();
        if (!chosen.empty()) printer.SetOutputFileName(chosen);
        return false;
    });
    struct Case {
        const char* project;
        const char* file;
        const char* typed;
        const char* proposed; // relative to the temporary folder
    };
    for (const Case& c : {Case{"survey1", "survey1/PROCDATA/LINE.00T", "", "survey1/LINE.00T.pdf"},
                          Case{"survey2", "survey2/PROCDATA/PROFIL.03T", "", "survey2/PROFIL.03T.pdf"},
                          Case{"survey2", "survey2/PROCDATA/PROFIL.03T", "mine.pdf", "survey2/PROFIL.03T.pdf"},
                          Case{"survey1", "survey1/PROCDATA/LINE.00T", "", "mine.pdf"}}) {
        SCOPED_TRACE(c.file);
        std::filesystem::create_directories(dir.path() / c.project / "PROCDATA");
        ProjectDirectory = (dir.path() / c.project).string();
        SlotFileName[1] = (dir.path() / c.file).string();
        chosen = *c.typed ? (dir.path() / c.typed).string() : std::string();
        TQuodaxPrint form;
        form.PrintButtonClick(form.PrintButton);
        EXPECT_EQ(seen, (dir.path() / c.proposed).string());
    }
    SetPrinterDialogResponder({});
}
