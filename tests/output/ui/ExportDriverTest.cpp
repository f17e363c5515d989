// The export driver and the export dialog: output names, the header by the pair rule, the
// list lines, the report, the option rules of the dialog and the existing-output question.

#include "support/TestPaths.h"
#include "output/ExportTestSupport.h"

#include "display/Palettes.h"
#include "display/PlotScale.h"
#include "display/WholeProfileBitmap.h"
#include "display/PickFiles.h"
#include "state/PlotSettings.h"
#include "output/ExportDriver.h"
#include "output/ui/DataExportForm.h"
#include "platform/AtomicFile.h"
#include "platform/TempFiles.h"
#include "state/HeaderFile.h"
#include "base/LastImport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QListWidget>
#include <QScrollBar>

#include <cmath>
#include <sstream>

namespace {

std::vector<std::string> ListLines(const QListWidget* list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

} // namespace

class ExportDriver : public ExportTest {
protected:
    // The report asked for, named `name` when the driver asks for its name.
    static void reportAs(TDataExportForm& form, const std::string& name)
    {
        form.GenerateExportReport->setChecked(true);
        form.TextQuery = [name](const std::string&, const std::string&, std::string& value) {
            value = name;
            return true;
        };
    }
    std::string lineInput(const std::string& folder, const std::string& name)
    {
        const std::string path = (dir.path() / folder / name).string();
        TimeDimension = "ms";
        TimeIncrement = 0.5f;
        WriteTestDataFile(path, 3, 4, 8, [](int i, TraceHeader&, float* s) { s[1] = float(i); });
        return path;
    }
};

TEST_F(ExportDriver, HeaderFilesAndBaseNamesFollowThePairRule)
{
    struct Case {
        const char* input;
        const char* addition;
        const char* header;
        const char* base;
    } cases[] = {
        {"/p/ROHDATA/LINE0001.DAT", "_a", "/p/ROHDATA/LINE0001.PAR", "LINE0001_a"},
        {"/p/PROCDATA/line0001.03t", "", "/p/PROCDATA/line0001.03R", "LINE0001"},
        {"/p/ROHDATA/line2.dat", "", "/p/ROHDATA/line2.PAR", "LINE2"},
    };
    for (const Case& c : cases) {
        FileAdditionText = c.addition;
        EXPECT_EQ(ExportHeaderFileName(c.input), c.header);
        EXPECT_EQ(ExportBaseName(c.input), c.base);
    }
}

TEST_F(ExportDriver, FactorsFiltersAndFormatNames)
{
    const std::pair<float, float> factors[] = {{250, 100}, {0.05f, 0.01f}, {0, 0.0001f}, {10, 10}, {-3, 0.0001f},
                                               {1, 1},     {5, 1},         {0.001f, 0.001f}, {20000, 10000}};
    for (auto [in, expected] : factors) EXPECT_FLOAT_EQ(CoordinateFactorPowerOfTen(in), expected) << in;
    EXPECT_EQ(ProcDataFilterFor("*.00T"), "*.??t");
    EXPECT_EQ(ProcDataFilterFor(""), "*.??t");
    EXPECT_EQ(ProcDataFilterFor("*.03t"), "*.03t");
    EXPECT_EQ(ExportFormatOf("SEGY").extension, ".SGY");
    EXPECT_EQ(ExportFormatOf("SEG2").extension, ".SG2");
    EXPECT_EQ(ExportFormatOf("OYO8BIT").extension, ".DAT");
    EXPECT_EQ(ExportFormatOf("DISCO").extension, ".DSK");
    EXPECT_EQ(ExportFormatOf("typed").extension, "");
}

TEST_F(ExportDriver, ASegyExportOfTwoFilesWithReportAndList)
{
    const std::string a = lineInput("ROHDATA", "LINE0001.DAT");
    const std::string b = lineInput("ROHDATA", "LINE0002.DAT");
    TDataExportForm form;
    form.OutputFormatBox->setEditText("SEGY");
    form.FileAdditionEdit->setText("_a");
    form.GenerateExportReport->setChecked(true);
    std::vector<std::string> queries;
    form.TextQuery = [&](const std::string& caption, const std::string&, std::string& value) {
        queries.push_back(caption + "|" + value);
        value = "run1";
        return true;
    };
    Dialogs().queueFileChoice({a, b});
    form.StartButtonClick();
    EXPECT_EQ(queries, std::vector<std::string>{"enter filename for ASCII report|"});
    EXPECT_EQ(Dialogs().fileRequests().at(0).initialDirectory, ProjectDirectory + "/ROHDATA/");
    EXPECT_EQ(Dialogs().fileRequests().at(0).kind, FileDialogKind::OpenMany);
    const auto lines = ListLines(form.ListBox1);
    const std::vector<std::string> expected = {
        "2 data export to SEGY", "", a, out("LINE0001_a.SGY"), "conversion finished - traces: 4  samples: 8",
        "", b, out("LINE0002_a.SGY"), "conversion finished - traces: 4  samples: 8"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(std::filesystem::exists(out("LINE0001_a.SGY")));
    const auto report = FileBytes(ProjectDirectory + "/run1.export.txt");
    const std::string text(report.begin(), report.end());
    EXPECT_EQ(text.find(out("LINE0001_a.SGY") + "\r\n"), 0u);
    EXPECT_NE(text.find("\r\n          3.50000000\r\n                   4\r\n                   8\r\n"), std::string::npos);
}

TEST_F(ExportDriver, CancelOnAnExistingOutputSkipsThatFileOnly)
{
    const std::string a = lineInput("PROCDATA", "line0001.03t");
    const std::string b = lineInput("PROCDATA", "line0002.03t");
    WriteFileAtomically(out("LINE0001.SGY"), "keep");
    TDataExportForm form;
    form.OutputFormatBox->setEditText("SEGY-DOS");
    form.Filepath->setCurrentText("procdata");
    form.FileFilterEdit->setText("*.00T");
    Dialogs().queueFileChoice({a, b});
    Dialogs().queueAnswer(mbCancel);
    form.StartButtonClick();
    EXPECT_EQ(Dialogs().fileRequests().at(0).filter, "procdata - filter |*.??t");
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"outputdatafile " + out("LINE0001.SGY") +
                                                          " already exists - OK replaces it, Cancel keeps it"});
    const auto kept = FileBytes(out("LINE0001.SGY"));
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "keep");
    EXPECT_EQ(FileBytes(out("LINE0002.SGY")).size(), 3600u + 4u * (240u + 32u));
    // The file left out is named, with why.
    EXPECT_EQ(ListLines(form.ListBox1),
              (std::vector<std::string>{"2 data export to SEGY-DOS", "", a,
                                        "not exported: " + out("LINE0001.SGY") + " already exists and is kept (Cancel)", "",
                                        b, out("LINE0002.SGY"), "conversion finished - traces: 4  samples: 8"}));
}

// Two profiles of one line whose names differ only in the extension give one output name: the
// second asks before it replaces the first, and after Cancel the list says which file was left
// out and that the first input wrote that output in this export.
TEST_F(ExportDriver, TwoInputsOfOneOutputNameAreBothNamedInTheList)
{
    const std::string a = lineInput("PROCDATA", "yyline3_.01t");
    const std::string b = lineInput("PROCDATA", "yyline3_.03t");
    TDataExportForm form;
    form.OutputFormatBox->setEditText("SEGY");
    form.Filepath->setCurrentText("procdata");
    Dialogs().queueFileChoice({a, b});
    Dialogs().queueAnswer(mbCancel);
    form.StartButtonClick();
    EXPECT_EQ(ListLines(form.ListBox1),
              (std::vector<std::string>{"2 data export to SEGY", "", a, out("YYLINE3_.SGY"),
                                        "conversion finished - traces: 4  samples: 8", "", b,
                                        "not exported: " + out("YYLINE3_.SGY") + " was written from " + a +
                                            " in this export and is kept (Cancel) - two inputs give this output name: "
                                            "\"file addition:\" or \"manual outputfilename\" gives them two"}));
}

TEST_F(ExportDriver, FormatsWithoutWriterWriteNothing)
{
    const std::string a = lineInput("ROHDATA", "LINE0001.DAT");
    TDataExportForm form;
    // A vendor format writes its data file and its text header.
    form.OutputFormatBox->setEditText("PULSEEKKO");
    Dialogs().queueFileChoice({a});
    form.StartButtonClick();
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_TRUE(std::filesystem::exists(out("LINE0001.DT1")));
    EXPECT_TRUE(std::filesystem::exists(out("LINE0001.HD")));
    for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ASCII")) std::filesystem::remove(e.path());
    // A name known without a writer is refused: no "conversion finished" for a file not written.
    form.OutputFormatBox->setEditText("OYO8BIT");
    Dialogs().queueFileChoice({a});
    form.StartButtonClick();
    const std::string refusal = "export format OYO8BIT is not written by this program - nothing exported";
    EXPECT_EQ(ListLines(form.ListBox1), std::vector<std::string>{refusal});
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{refusal}));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "ASCII"));
}

// A typed name that is no format (the box is editable) exports nothing and says which name it
// refused: no file is asked for, no report is created, nothing is written, nothing "finished".
TEST_F(ExportDriver, ANameThatIsNoFormatIsRefusedNamingIt)
{
    const std::string a = lineInput("ROHDATA", "LINE0001.DAT");
    for (const char* name : {"SEGYSEGY", "segy", "SEGY ", ""}) {
        SCOPED_TRACE(std::string("\"") + name + "\"");
        Dialogs().reset();
        TDataExportForm form;
        form.OutputFormatBox->setEditText(name);
        form.GenerateExportReport->setChecked(true);
        bool asked = false;
        form.TextQuery = [&](const std::string&, const std::string&, std::string& value) {
            asked = true;
            value = "run";
            return true;
        };
        Dialogs().queueFileChoice({a});
        form.StartButtonClick();
        const std::string refusal = "\"" + std::string(name) + "\" is no export format - please choose one of the list - nothing exported";
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{refusal});
        EXPECT_EQ(ListLines(form.ListBox1), std::vector<std::string>{refusal});
        EXPECT_TRUE(Dialogs().fileRequests().empty());
        EXPECT_FALSE(asked);
        EXPECT_FALSE(std::filesystem::exists(ProjectDirectory + "/run.export.txt"));
        EXPECT_TRUE(std::filesystem::is_empty(dir.path() / "ASCII"));
        // A typed name does not join the list of formats.
        EXPECT_EQ(form.OutputFormatBox->findText(QString::fromStdString(name)), -1);
    }
}

// The SEG-Y interval read back by segyio: 0.8 ns as 800 ps; 100 ns, which neither 16-bit ps
// nor whole µs hold, as the whole µs it rounds to (0), not wrapped (100000 ps would be 34464,
// or negative as a signed field), with a line of the list and of the report saying so. The
// expected intervals come from the profile's header as the driver reads it.
TEST_F(ExportDriver, SegyioReadsTheIntervalAndTheListSaysWhichUnitHoldsIt)
{
    struct Case {
        const char* name;
        float dt;         // ns
        bool picoseconds; // the interval expected in ps, else in whole µs
    } cases[] = {{"PS.DAT", 0.8f, true}, {"WIDE.DAT", 100.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        const std::string input = writeInput(c.name, 3, 3, 16, [](int i, TraceHeader&, float* s) { s[2] = float(i); },
                                             "ns", c.dt);
        // The expected interval from the header file of the profile.
        ParameterFilePath = ExportHeaderFileName(input);
        ReadParameterFile(1, 1, 0);
        ASSERT_FALSE(ParameterReadFailed);
        const long expected = std::lround(c.picoseconds ? 1000.0 * TimeIncrement : 0.001 * TimeIncrement);
        TDataExportForm form;
        form.OutputFormatBox->setEditText("SEGY");
        form.TimeIncrementInPs->setChecked(true);
        reportAs(form, "interval");
        Dialogs().queueFileChoice({input});
        form.StartButtonClick();
        std::string base = c.name;
        base.resize(base.size() - 4);
        const std::string sgy = out(base + ".SGY");
        const std::string fields = RunPython(ScriptPath("segy_positions.py"), {sgy, "big"});
        EXPECT_NE(fields.find("interval " + std::to_string(expected) + "\n"), std::string::npos) << fields;
        EXPECT_NE(fields.find("trace_interval " + std::to_string(expected) + "\n"), std::string::npos) << fields;
        const auto lines = ListLines(form.ListBox1);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(lines[4], "conversion finished - traces: 3  samples: 16");
        const auto report = FileBytes(ProjectDirectory + "/interval.export.txt");
        const std::string text(report.begin(), report.end());
        if (c.picoseconds) {
            // The list and the report say that the field holds ps, which readers take as µs.
            ASSERT_EQ(lines.size(), 6u) << lines.back();
            const std::string note = "SEGY sample interval written in ps (" + std::to_string(expected) +
                                     ") - standard readers take it as \u00B5s; import it with 'ps/ns timeincr.' "
                                     "ticked and ns chosen";
            EXPECT_EQ(lines[5], note);
            EXPECT_NE(text.find("\r\n" + note + "\r\n"), std::string::npos) << text;
        } else {
            ASSERT_EQ(lines.size(), 6u);
            const std::string note =
                "SEGY sample interval 100 ns is held neither in ps (at most 32767 ps) nor in whole \u00B5s: written as 0 \u00B5s";
            EXPECT_EQ(lines[5], note);
            EXPECT_NE(text.find("\r\n" + note + "\r\n"), std::string::npos) << text;
        }
    }
}

// A line 0.25 m apart exported with the coordinate factor 1 (the dialog's default) keeps the
// layout of the trace header, whole numbers, but the list and the report say that the factor
// rounds the positions and which factor keeps them; with that factor segyio reads every
// coordinate with its decimals through the scalar -100, and bytes 37-40 hold 100 times the
// distance (no scalar applies there). Expected values are those of the profile's trace headers.
TEST_F(ExportDriver, AFactorThatRoundsPositionsIsNamedWithTheFactorThatKeepsThem)
{
    const auto position = [](int i, TraceHeader& h) {
        h.Distance = 0.25 * (i - 1);
        h.ReceiverX = h.ShotX = 100.0 + 0.25 * (i - 1);
        h.ReceiverY = h.ShotY = 20.75;
    };
    const std::string input = writeInput("QUARTER.DAT", 3, 8, 16, [&](int i, TraceHeader& h, float* s) {
        position(i, h);
        s[1] = 1;
    });
    for (const char* factor : {"1", "100"}) {
        SCOPED_TRACE(std::string("factor ") + factor);
        Dialogs().reset();
        TDataExportForm form;
        form.OutputFormatBox->setEditText("SEGY");
        form.ScalingFactorEdit->setText(factor);
        reportAs(form, "positions");
        std::filesystem::remove(out("QUARTER.SGY"));
        Dialogs().queueFileChoice({input});
        form.StartButtonClick();
        const auto lines = ListLines(form.ListBox1);
        ASSERT_GE(lines.size(), 5u);
        const auto report = FileBytes(ProjectDirectory + "/positions.export.txt");
        const std::string text(report.begin(), report.end());
        const std::string fields = RunPython(ScriptPath("segy_positions.py"), {out("QUARTER.SGY"), "big"});
        std::istringstream in(fields);
        std::string word;
        std::vector<std::vector<double>> traces;
        while (in >> word)
            if (word == "trace") {
                std::vector<double> v(6);
                for (double& x : v) in >> x;
                traces.push_back(v);
            }
        ASSERT_EQ(traces.size(), 8u) << fields;
        // The 0.1 ns interval goes in ps: the list's first note says so.
        ASSERT_GE(lines.size(), 6u);
        EXPECT_EQ(lines[5].rfind("SEGY sample interval written in ps (100)", 0), 0u) << lines[5];
        if (std::string(factor) == "1") {
            ASSERT_EQ(lines.size(), 7u);
            EXPECT_EQ(lines[6], "coordinate factor 1 rounds the positions of 8 of 8 traces to steps of 1 (trace 1: "
                                "ShotY 20.75 written as 21) - coordinate factor 100 keeps them");
            EXPECT_NE(text.find("\r\n" + lines[6] + "\r\n"), std::string::npos) << text;
            // The layout stays: whole metres and the scalar 1.
            EXPECT_EQ(traces[1][0], 1.0);
            EXPECT_EQ(traces[1][5], 0.0); // 0.25 m rounds to the even 0
        } else {
            EXPECT_EQ(lines.size(), 6u) << lines.back();
            for (int i = 1; i <= 8; ++i) {
                TraceHeader h{};
                position(i, h);
                const std::vector<double>& t = traces[std::size_t(i - 1)];
                EXPECT_EQ(t[0], -100.0);
                EXPECT_NEAR(t[1], h.ShotX, 1e-9) << i;
                EXPECT_NEAR(t[2], h.ShotY, 1e-9) << i;
                EXPECT_NEAR(t[3], h.ReceiverX, 1e-9) << i;
                EXPECT_NEAR(t[4], h.ReceiverY, 1e-9) << i;
                EXPECT_EQ(t[5], 100.0 * h.Distance) << i;
            }
        }
    }
}

TEST_F(ExportDriver, ShowPicksAsksForThePickFilesAndTheBitmapDrawsThem)
{
    // 40 traces 0.05 m apart from 0 m, 50 samples 0.1 ns apart, all of one grey.
    DefaultPaletteTable(false);
    ResetPlotOptionDefaults();
    CheckDiskSpaceSetting = false;
    PlotMode = "Pointmode";
    TempFileDirectory = dir.file("tmp");
    const std::string line = input(40, 50, [](int, int) { return 0.0f; });
    // One pick of the line at trace 21 (1.0 m), 2.0 ns, in pure green.
    PickSet picks;
    picks.Header.DataFileName.Set("LINE1.DAT");
    picks.Header.PickColour = 0x00FF00;
    PickRecord p{};
    p.TraceNumber = 21;
    p.Distance = 1.0;
    p.TravelTime = 2.0;
    picks.Add(p);
    bool error = false;
    WritePickFile(picks, error, "LINE1");
    ASSERT_FALSE(error);
    const std::string pickFile = (dir.path() / "LINEDATA" / "LINE1.PCK").string();

    TDataExportForm form;
    form.OutputFormatBox->setEditText("BITMAP");
    form.ShowPicksBox->setChecked(true);
    Dialogs().queueFileChoice({pickFile});
    Dialogs().queueFileChoice({line});
    form.StartButtonClick();
    ASSERT_EQ(Dialogs().fileRequests().size(), 2u);
    const FileDialogRequest& pickRequest = Dialogs().fileRequests()[0];
    EXPECT_EQ(pickRequest.kind, FileDialogKind::OpenMany);
    EXPECT_EQ(pickRequest.initialDirectory, ProjectDirectory + "/LINEDATA/");
    EXPECT_EQ(pickRequest.filter, "pick data (*.PCK,*.TRV)|*.PCK;*.TRV");
    EXPECT_TRUE(ExportPickFiles.empty()); // the choice lasts one export
    const QImage withPicks(QString::fromStdString(out("LINE1.BMP")));
    ASSERT_FALSE(withPicks.isNull()) << testing::PrintToString(Dialogs().texts());
    // One pixel per trace and per sample: trace 21 is column 20 of the data area, 2.0 ns row 20.
    const QPoint pick(PlotMarginLeft + 20, PlotMarginTop + 20);
    EXPECT_EQ(withPicks.pixel(pick) & 0xFFFFFF, 0x00FF00u);

    // Without the box no pick file is asked for and the pixel keeps the data's colour.
    std::filesystem::remove(out("LINE1.BMP"));
    Dialogs().reset();
    form.ShowPicksBox->setChecked(false);
    Dialogs().queueFileChoice({line});
    form.StartButtonClick();
    EXPECT_EQ(Dialogs().fileRequests().size(), 1u);
    const QImage without(QString::fromStdString(out("LINE1.BMP")));
    ASSERT_FALSE(without.isNull());
    EXPECT_NE(without.pixel(pick) & 0xFFFFFF, 0x00FF00u);
    TempFileDirectory.clear();
}

TEST_F(ExportDriver, TheDialogsOptionRules)
{
    TDataExportForm form;
    EXPECT_EQ(form.OutputFormatBox->currentText().toStdString(), "");
    form.OutputFormatBox->setEditText("SEGY");
    EXPECT_EQ(ExportFormatName, "SEGY");
    EXPECT_FALSE(form.SegyGroupBox->isHidden());
    EXPECT_TRUE(form.ScalingFactorEdit->isEnabled());
    form.ScalingFactorEdit->setText("250");
    form.InputScalingEdit->setText("-2");
    form.ReadExportOptions();
    EXPECT_FLOAT_EQ(CoordinateScalingFactor, 100.0f);
    EXPECT_FLOAT_EQ(InputScalingFactor, 1.0f);
    EXPECT_EQ(form.InputScalingEdit->text().toStdString(), "1");
    form.OutputFormatBox->setEditText("RADAN 16Bit");
    EXPECT_TRUE(form.SegyGroupBox->isHidden());
    EXPECT_FALSE(form.InputScalingEdit->isHidden());
    EXPECT_FALSE(form.ScalingFactorEdit->isEnabled());
    form.OutputFormatBox->setEditText("BITMAP");
    form.XSizeEdit->setText("960");
    EXPECT_EQ(form.XSizeInCm->text().toStdString(), "size in cm (96 dpi): 25.4");
    form.SEGY_Ibm_format->setChecked(false);
    EXPECT_FALSE(SegyIbmFormatChecked);
    form.ManualOutputName->setChecked(true);
    EXPECT_FALSE(form.FileAdditionEdit->isEnabled());
}

TEST_F(ExportDriver, CloseReadsTheHeaderOfTheLoadedProfileAgain)
{
    const std::string shown = lineInput("ROHDATA", "SHOWN.DAT");
    const std::string other = (dir.path() / "ROHDATA" / "OTHER.DAT").string();
    WriteTestDataFile(other, 3, 9, 16, [](int, TraceHeader&, float*) {});
    SlotFileName[1] = shown;
    TDataExportForm form;
    form.CloseButtonClick();
    EXPECT_EQ(NumberOfTraces, 4);
    EXPECT_EQ(SamplesPerTrace, 8);
}

// The example profile (0.1 ns apart) exported to SEG-Y with the dialog as it opens: the box
// "ps timeincr." is ticked, so the file carries its time axis in ps without a warning; the
// interval is read from the binary and trace headers at their public offsets and by segyio.
TEST_F(ExportDriver, ADefaultSegyExportOfTheExampleHasItsIntervalInPs)
{
    const std::string data = (dir.path() / "PROCDATA" / "LINE1.00T").string();
    std::filesystem::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/LINE1.00T", data);
    std::filesystem::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/LINE1.00R", dir.path() / "PROCDATA" / "LINE1.00R");
    // The profile as the main window has it loaded.
    ParameterFilePath = (dir.path() / "PROCDATA" / "LINE1.00R").string();
    ReadParameterFile(1, 0, 0);
    ASSERT_FALSE(ParameterReadFailed);
    ASSERT_EQ(TimeDimension, "ns");
    ASSERT_LT(TimeIncrement, 0.5f);
    const int ps = int(std::nearbyint(1000.0 * TimeIncrement));
    SlotFileName[1] = data;
    TDataExportForm form;
    EXPECT_TRUE(form.TimeIncrementInPs->isChecked());
    form.OutputFormatBox->setEditText("SEGY");
    form.Filepath->setCurrentText("procdata");
    Dialogs().queueFileChoice({data});
    form.StartButtonClick();
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts()[0];
    const auto b = FileBytes(out("LINE1.SGY"));
    ASSERT_EQ(b.size(), 3600u + 400u * (240u + 2u * 256u));
    EXPECT_EQ(BigShort(b, 3216), ps);
    EXPECT_EQ(BigShort(b, 3600 + 116), ps);
    const std::string fields = RunPython(ScriptPath("segy_read.py"), {out("LINE1.SGY"), "big", "1", dir.file("x.raw")});
    EXPECT_NE(fields.find("interval " + std::to_string(ps) + "\n"), std::string::npos) << fields;
    EXPECT_NE(fields.find("TRACE_SAMPLE_INTERVAL " + std::to_string(ps) + "\n"), std::string::npos) << fields;
}

// "rawdata" starts in the project's ROHDATA folder; when it holds no data file (an import
// writes its profiles beside the recordings), in the folder of the last import, and the file
// choice says so.
TEST_F(ExportDriver, RawDataStartsInTheFolderOfTheLastImportWhenRohdataHoldsNone)
{
    const std::string survey = (dir.path() / "survey").string();
    std::filesystem::create_directories(dir.path() / "ROHDATA");
    std::filesystem::create_directories(dir.path() / "survey");
    lineInput("survey", "YP000000.DAT");
    const std::string note = "rawdata: the project's ROHDATA holds no data file - the folder of the last import";
    struct Case {
        const char* name;
        bool rohdataHoldsOne;
        std::string lastImport;
        std::string startsIn, title;
    };
    for (const Case& c : {Case{"ROHDATA empty, an import before", false, survey, survey + "/", note},
                          Case{"ROHDATA empty, no import before", false, "", ProjectDirectory + "/ROHDATA/", ""},
                          Case{"ROHDATA holds a data file", true, survey, ProjectDirectory + "/ROHDATA/", ""}}) {
        SCOPED_TRACE(c.name);
        if (c.rohdataHoldsOne) lineInput("ROHDATA", "LINE0001.DAT");
        LastImportFolder = c.lastImport;
        Dialogs().reset();
        TDataExportForm form;
        form.OutputFormatBox->setEditText("SEGY");
        form.StartButtonClick(); // the file choice cancelled
        ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
        EXPECT_EQ(Dialogs().fileRequests()[0].initialDirectory, c.startsIn);
        EXPECT_EQ(Dialogs().fileRequests()[0].title, c.title);
    }
}

// The list names every file a format writes with its extension (pulseEKKO's ".HD" beside the
// ".DT1"), keeps long lines whole, and carries the writers' notes: the ms profile's times in the
// ns fields, the title units of three columns that the program's ASCII import does not read,
// and a SEG-Y position rounded by the coordinate factor printed with its decimals (the data
// file holds positions as singles: 499999.375 is one of them).
TEST_F(ExportDriver, TheListNamesEveryFileAndEveryNoteInFull)
{
    DistanceDimension = "METER";
    const std::string a = lineInput("ROHDATA", "LINE0001.DAT");
    TDataExportForm form;
    EXPECT_EQ(form.ListBox1->textElideMode(), Qt::ElideNone);
    form.OutputFormatBox->setEditText("PULSEEKKO");
    Dialogs().queueFileChoice({a});
    form.StartButtonClick();
    auto lines = ListLines(form.ListBox1);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[3], out("LINE0001.DT1"));
    EXPECT_EQ(lines[4], out("LINE0001.HD"));
    EXPECT_EQ(lines[5], "conversion finished - traces: 4  samples: 8");
    EXPECT_EQ(lines[6], "times written in ns, as the format holds them: the profile's interval of 0.5 ms as 500000 ns");

    form.OutputFormatBox->setEditText("ASCII-3COLUMS");
    Dialogs().queueFileChoice({a});
    form.StartButtonClick();
    lines = ListLines(form.ListBox1);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[5], "the units of the title line (distance[METER] time[ms]) are not read back by the program's "
                        "ASCII import: set them in the import window");

    const std::string far = writeInput("FAR.DAT", 3, 2, 8, [](int i, TraceHeader& h, float* s) {
        h.ShotX = h.ReceiverX = i == 1 ? 499999.375 : 500001.5;
        s[1] = 1;
    });
    form.OutputFormatBox->setEditText("SEGY");
    Dialogs().queueFileChoice({far});
    form.StartButtonClick();
    lines = ListLines(form.ListBox1);
    ASSERT_EQ(lines.size(), 7u) << lines.back(); // the 0.1 ns interval in ps, then the positions
    EXPECT_NE(lines[6].find("(trace 1: ShotX 499999.375 written as 499999)"), std::string::npos) << lines[6];
}

// The list of a shown dialog needs no sideways scroll: every line, the long notes and the paths of
// a long input name among them, lies within the list's width (a line that cannot wrap would make
// its item wider), and a long note takes more than one line. The start time that the SEG-Y delay
// rounds (-52.584 ns to -53 ns) is said in the list and the report, besides its message box.
TEST_F(ExportDriver, ListLinesWrapAtTheListsWidthAndTheRoundedStartTimeIsListed)
{
    const std::string name = "PROFILE_OF_THE_NORTHERN_FIELD_MEASURED_ON_THE_FIFTEENTH_WITH_THE_LONGER_ANTENNA";
    StartTime = -52.584;
    const std::string in = writeInput(name + ".DAT", 3, 3, 8, [](int i, TraceHeader&, float* s) { s[1] = float(i); },
                                      "ns", 0.25f);
    TDataExportForm form;
    form.show();
    form.OutputFormatBox->setEditText("SEGY");
    reportAs(form, "delay");
    Dialogs().queueFileChoice({in});
    form.StartButtonClick();
    QApplication::processEvents();
    const auto lines = ListLines(form.ListBox1);
    const std::string note = "SEGY delay recording time holds whole ns: start time -52.584 ns written as -53 ns";
    ASSERT_NE(std::find(lines.begin(), lines.end(), note), lines.end()) << lines.back();
    const auto report = FileBytes(ProjectDirectory + "/delay.export.txt");
    EXPECT_NE(std::string(report.begin(), report.end()).find("\r\n" + note + "\r\n"), std::string::npos);

    QListWidget* list = form.ListBox1;
    const int width = list->viewport()->width();
    ASSERT_GT(width, 100);
    int noteHeight = 0, pathHeight = 0, shortHeight = 0;
    for (int i = 0; i < list->count(); ++i) {
        const QRect r = list->visualItemRect(list->item(i));
        EXPECT_LE(r.right(), width) << lines[std::size_t(i)] << " in " << width;
        if (lines[std::size_t(i)] == note) noteHeight = r.height();
        if (lines[std::size_t(i)] == in) pathHeight = r.height();
        if (lines[std::size_t(i)] == "1 data export to SEGY") shortHeight = r.height();
    }
    ASSERT_GT(shortHeight, 0);
    // The long lines wrap: each is more than one line high.
    const QFontMetrics metrics(list->font());
    ASSERT_GT(metrics.horizontalAdvance(QString::fromStdString(in)), width) << "the path is longer than the list";
    EXPECT_GT(pathHeight, shortHeight);
    if (metrics.horizontalAdvance(QString::fromStdString(note)) > width) {
        EXPECT_GT(noteHeight, shortHeight);
    }
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
}
