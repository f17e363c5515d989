// Every format of the export dialog's list, run through the export dialog: the files it asks
// about before it replaces them, and each loss it can cause named in the list and in the report,
// for a weak profile, a coordinate factor, more traces than SEG-2 holds and more samples than
// RADAN and the signed SEG-Y fields hold. A bitmap of a chosen size in a project without PROCDATA.

#include "output/ExportTestSupport.h"

#include "display/Palettes.h"
#include "display/PlotScale.h"
#include "display/WholeProfileBitmap.h"
#include "output/BitmapExport.h"
#include "output/ExportDriver.h"
#include "output/ui/DataExportForm.h"
#include "platform/AtomicFile.h"
#include "platform/TempFiles.h"
#include "state/PlotSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>

namespace {

// What one format is expected to write and to say. Names are in the project's ASCII folder, for
// the input LINE1.DAT.
struct FormatCase {
    const char* format;
    std::vector<std::string> files;      // asked about before they are replaced
    std::string weak;                    // start of the note on the weak profile's samples, or empty
    std::string samplesLimit;            // a note or refusal for 51,200 samples, or empty
    bool refusesLongTraces = false;      // nothing written for 51,200 samples
};

// The format table's rows, found by grep of the table (src/output/ExportOptions.cpp, formatRows):
// 21 formats with a writer, then OYO8BIT, OYO16BIT and DISCO, which have none.
// The weak profile is 4 traces of 8 samples: 0.3 at the even samples, 4e-7 at the odd ones (16
// each). Every integer format writes all 32 as 0 (|x| < 0.5; GEOTEL's steps of 16 even more so),
// the float formats keep them, the text layouts of 6 decimals (14:6 of the settings), Geosoft's
// 12:3 and ASCIISYNTH's steps of 0.3 / 49999 = 6e-6 write the 16 of 4e-7 as 0.
const std::string Integer32 = "32 of 32 samples rounded to 0 (the profile's largest value is 0.3)";
const std::string Settings16 =
    "16 of 32 samples rounded to 0 by the 6 decimals of the ASCII number format (14:6) (the profile's largest value "
    "is 0.3) - ASCII-GRD and ASCII-3D_DATA keep them (15 significant digits)";
const std::string RadanRefusal = "RADAN holds at most 16384 samples per scan (a 16-bit field): ";
const std::string SegyFields = "SEGY samples per trace 51200 written into the 16-bit fields";

std::vector<FormatCase> FormatCases()
{
    return {
        {"BITMAP", {"LINE1.BMP"}, "", "image size too big - max. size incl. axis in pixels 32768", true},
        {"SEGY", {"LINE1.SGY"}, "", SegyFields},
        {"SEGY-DOS", {"LINE1.SGY"}, "", SegyFields},
        {"SEG2", {"LINE1.SG2"}, "", ""},
        {"RADAN 16Bit", {"LINE1.DZT"}, Integer32, RadanRefusal, true},
        {"RADAN 32Bit", {"LINE1.DZT"}, Integer32, RadanRefusal, true},
        {"PULSEEKKO", {"LINE1.DT1", "LINE1.HD"}, Integer32, ""},
        {"MALA RD3", {"LINE1.RD3", "LINE1.RAD"}, Integer32, ""},
        {"RAMAC-BOREHOLE", {"LINE1.RD3", "LINE1.RAD"}, Integer32, ""},
        {"BGREMR", {}, Integer32, ""}, // files named by the records: ________0001.BIN ...
        {"NWF", {"LINE1"}, Integer32, ""},
        {"GEOTEL", {"LINE1"}, Integer32, ""},
        {"ASCIISYNTH", {"LINE1.PSV"},
         "16 of 32 samples rounded to 0 by ASCIISYNTH's 5 digits (each trace in steps of 1/49999 of its largest value) - "
         "ASCII-GRD and ASCII-3D_DATA keep them (15 significant digits)",
         ""},
        {"ASCII-3COLUMS", {"LINE1.ASC"}, Settings16, ""},
        {"ASCII-4COLUMS", {"LINE1.ASC"}, Settings16, ""},
        {"ASCII-MATRIX(TRACE/ROW)", {"LINE1.ASC"}, Settings16, ""},
        {"ASCII-MATRIX(TRACE/COL)", {"LINE1.ASC"}, Settings16, ""},
        {"ASCII-GEOSOFT_XYZ", {"LINE1.XYZ"},
         "16 of 32 samples rounded to 0 by the 3 decimals of the layout (12:3) (the profile's largest value is 0.3) - "
         "ASCII-GRD and ASCII-3D_DATA keep them (15 significant digits)",
         ""},
        {"ASCII-GRD", {"LINE1.GRD"}, "", ""},
        {"ASCII-3D_DATA", {"LINE1.ASC"}, "", ""},
        {"FREE 32BIT", {"LINE1"}, "", ""},
    };
}

std::vector<std::string> ListLines(const QListWidget* list)
{
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

bool HasLineStarting(const std::vector<std::string>& lines, const std::string& start)
{
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(start, 0) == 0; });
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

} // namespace

class ExportFormatTable : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        DefaultPaletteTable(false);
        ResetPlotOptionDefaults();
        CheckDiskSpaceSetting = false;
        PlotMode = "Pointmode";
        TempFileDirectory = dir.file("tmp");
        // BGREMR takes its records from the recording's companion file.
        std::ofstream(dir.file("ROHDATA/LINE1.BGE"), std::ios::binary) << std::string(1024, ' ');
    }
    void TearDown() override
    {
        TempFileDirectory.clear();
        ExportTest::TearDown();
    }
    // LINE1.DAT of `traces` x `samples`, sample k of trace i from value(i, k), of one ensemble.
    std::string line(int traces, int samples, const std::function<float(int, int)>& value, int ensemble = 1)
    {
        return writeInput("LINE1.DAT", 3, traces, samples, [&](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = ensemble;
            h.Distance = 0.05 * (i - 1);
            for (int k = 1; k <= samples; ++k) s[k] = value(i, k);
        });
    }
    // One export of `input` in `format` through the dialog, with a report; the list's lines.
    std::vector<std::string> exportOnce(const std::string& format, const std::string& input, const char* factor = "1")
    {
        TDataExportForm form;
        form.OutputFormatBox->setEditText(QString::fromStdString(format));
        form.ScalingFactorEdit->setText(factor);
        form.GenerateExportReport->setChecked(true);
        form.TextQuery = [](const std::string&, const std::string&, std::string& value) {
            value = "table";
            return true;
        };
        Dialogs().queueFileChoice({input});
        form.StartButtonClick();
        report = ReadWholeFile(ProjectDirectory + "/table.export.txt");
        return ListLines(form.ListBox1);
    }
    void clearAscii()
    {
        for (const auto& e : std::filesystem::directory_iterator(dir.path() / "ASCII")) std::filesystem::remove_all(e.path());
    }
    // Every note after the finishing line is in the report too.
    void expectNotesInReport(const std::vector<std::string>& lines)
    {
        const auto finished = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("conversion finished", 0) == 0;
        });
        if (finished == lines.end()) return;
        for (auto l = finished + 1; l != lines.end(); ++l)
            EXPECT_NE(report.find(*l + "\r\n"), std::string::npos) << "not in the report: " << *l;
    }
    std::string report;
};

// The rows of the format table with a writer are the formats of the list, in list order.
TEST_F(ExportFormatTable, TheTableCoversEveryFormatOfTheList)
{
    int count = 0;
    const char* const* names = ExportFormatNames(count);
    std::vector<std::string> listed(names, names + count), cased;
    for (const FormatCase& c : FormatCases()) cased.push_back(c.format);
    EXPECT_EQ(listed, cased);
    EXPECT_EQ(count, 21);
    // The names the naming step knows without a writer are refused, naming them.
    for (const char* name : {"OYO8BIT", "OYO16BIT", "DISCO"})
        EXPECT_EQ(ExportFormatRefusal(name), "export format " + std::string(name) + " is not written by this program - nothing exported");
}

// Exported twice into one folder: the second export asks about the files the first wrote, by
// their own names (a picture by its extension, the text header beside its data file), and
// Cancel names them in the list as kept. BGREMR names its files by its records: it asks about
// those before it writes any.
TEST_F(ExportFormatTable, EveryFormatAsksAboutTheFilesItWouldReplace)
{
    const std::string in = line(4, 8, [](int i, int k) { return float(100 * k + i); });
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.format);
        clearAscii();
        Dialogs().reset();
        exportOnce(c.format, in);
        std::vector<std::string> names;
        for (const std::string& f : c.files) {
            names.push_back(out(f));
            EXPECT_TRUE(std::filesystem::exists(out(f))) << f;
        }
        Dialogs().reset();
        Dialogs().queueAnswer(mbCancel);
        const auto lines = exportOnce(c.format, in);
        if (names.empty()) {
            // BGREMR: one file per trace, named by the companion file's record (blanks as "_").
            const std::string bgr = out("________0001.BIN") + " and 3 further files of this export";
            EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"outputdatafile " + bgr +
                                                                  " already exist - OK replaces them, Cancel keeps them"});
            EXPECT_EQ(lines.back(), "not exported: " + bgr + " already exist and are kept (Cancel)");
            continue;
        }
        ASSERT_FALSE(Dialogs().messages().empty());
        const std::string both = names.size() == 1 ? names[0] : names[0] + " and " + names[1];
        EXPECT_EQ(Dialogs().texts().front(),
                  "outputdatafile " + both +
                      (names.size() == 1 ? " already exists - OK replaces it, Cancel keeps it"
                                         : " already exist - OK replaces them, Cancel keeps them"));
        EXPECT_EQ(lines.back(), "not exported: " + both +
                                    (names.size() == 1 ? " already exists and is kept (Cancel)"
                                                       : " already exist and are kept (Cancel)"));
    }
}

// Each loss of the weak profile named in the list and the report, the formats that keep the
// samples saying nothing of them; the coordinate factor named by the one layout it multiplies.
TEST_F(ExportFormatTable, WeakSamplesAndTheCoordinateFactorAreNamedInListAndReport)
{
    const std::string in = line(4, 8, [](int i, int k) { return (k % 2 == 0 ? 0.3f : 4e-7f) * (i % 2 ? 1.0f : -1.0f); });
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.format);
        clearAscii();
        Dialogs().reset();
        auto lines = exportOnce(c.format, in);
        ASSERT_TRUE(HasLineStarting(lines, "conversion finished")) << Joined(lines);
        if (c.weak.empty()) {
            for (const std::string& l : lines) EXPECT_EQ(l.find("rounded to 0"), std::string::npos) << l;
        } else {
            EXPECT_TRUE(HasLineStarting(lines, c.weak)) << Joined(lines);
            EXPECT_TRUE(report.find("\r\n" + c.weak) != std::string::npos) << report;
        }
        expectNotesInReport(lines);

        clearAscii();
        lines = exportOnce(c.format, in, "100");
        const bool geosoft = std::string(c.format) == "ASCII-GEOSOFT_XYZ";
        const std::string factorNote = "every sample multiplied by the coordinate factor 100";
        EXPECT_EQ(HasLineStarting(lines, factorNote), geosoft) << Joined(lines);
        EXPECT_EQ(report.find(factorNote) != std::string::npos, geosoft) << report;
        expectNotesInReport(lines);
        // The Geosoft values with the factor: 0.3 x 100 = 30.000, 4e-7 x 100 = 4e-5 still 0.000.
        if (geosoft) {
            const std::string xyz = ReadWholeFile(out("LINE1.XYZ"));
            EXPECT_NE(xyz.find("      30.000\r\n"), std::string::npos) << xyz.substr(0, 200);
            EXPECT_NE(xyz.find("       0.000\r\n"), std::string::npos) << xyz.substr(0, 200);
        }
    }
}

// 16,800 traces: SEG-2 writes the first 16,383 and its list and report say so, with the count
// written; segyio reads all 16,800 of the SEG-Y export; BGREMR's traces without a record are
// named and not counted as written. 51,200 samples per trace: RADAN refuses
// them naming only SEG-2, DT1 and RD3, SEG-Y names its 16-bit fields, the bitmap its size limit,
// each in the list (a refusal has no report lines).
TEST_F(ExportFormatTable, TraceAndSampleCountsPastTheLimitsAreNamed)
{
    // Ensemble 0 has no record in the BGREMR companion file: BGREMR writes none of the traces
    // (one file per trace would be 16,800 files) and says so; the other formats keep them all.
    const std::string many = line(16800, 4, [](int i, int k) { return float(100 * k + i % 7); }, 0);
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.format);
        clearAscii();
        Dialogs().reset();
        const auto lines = exportOnce(c.format, many);
        const bool seg2 = std::string(c.format) == "SEG2", bgr = std::string(c.format) == "BGREMR";
        const std::string written = seg2 ? "16383" : bgr ? "0" : "16800";
        ASSERT_TRUE(HasLineStarting(lines, "conversion finished - traces: " + written + "  samples: 4")) << Joined(lines);
        const std::string note =
            seg2 ? "SEG-2 holds at most 16383 traces here: only the first 16383 of 16800 traces were written - SEGY holds them all"
                 : "16800 traces skipped: no record of their ensemble in " + ProjectDirectory +
                       "/ROHDATA/LINE1.BGE (first: trace 1, ensemble 0)";
        EXPECT_EQ(HasLineStarting(lines, note), seg2 || bgr) << Joined(lines);
        EXPECT_EQ(report.find(note + "\r\n") != std::string::npos, seg2 || bgr) << report;
        EXPECT_NE(report.find(std::string(20 - written.size(), ' ') + written + "\r\n"), std::string::npos) << report;
        expectNotesInReport(lines);
        if (std::string(c.format) == "SEGY") {
            const std::string raw = dir.file("raw.f32");
            const std::string info = RunPython(ScriptPath("segy_read.py"), {out("LINE1.SGY"), "big", "1", raw});
            EXPECT_NE(info.find("traces 16800"), std::string::npos) << info;
        }
    }

    const std::string longTraces = line(1, 51200, [](int, int k) { return float(k % 1000); });
    for (const FormatCase& c : FormatCases()) {
        SCOPED_TRACE(c.format);
        clearAscii();
        Dialogs().reset();
        const auto lines = exportOnce(c.format, longTraces);
        EXPECT_EQ(HasLineStarting(lines, "conversion finished"), !c.refusesLongTraces) << Joined(lines);
        if (!c.samplesLimit.empty()) {
            EXPECT_TRUE(HasLineStarting(lines, c.samplesLimit)) << Joined(lines);
        }
        if (c.samplesLimit == RadanRefusal) {
            const auto refusal = std::find_if(lines.begin(), lines.end(),
                                              [](const std::string& l) { return l.rfind(RadanRefusal, 0) == 0; });
            ASSERT_NE(refusal, lines.end());
            EXPECT_TRUE(refusal->ends_with("samples per trace - nothing written; SEG-2, PULSEEKKO (.DT1) and MALA RD3 "
                                           "(.RD3) hold them"))
                << *refusal;
        }
        expectNotesInReport(lines);
    }
}

// A picture of a chosen size is drawn from the profile resampled to the pixels, a work file of
// PROCDATA: a project without that folder (an import writes its profiles beside the recordings)
// gets it, and the picture is written.
TEST_F(ExportFormatTable, ABitmapOfAChosenSizeInAProjectWithoutProcdata)
{
    const std::string in = line(50, 20, [](int i, int k) { return float((i * 7 + k * 3) % 200) - 100.0f; });
    std::filesystem::remove_all(dir.path() / "PROCDATA");
    TDataExportForm form;
    form.OutputFormatBox->setEditText("BITMAP");
    form.AutoSize->setChecked(false);
    form.XSizeEdit->setText("100");
    form.YSizeEdit->setText("40");
    Dialogs().queueFileChoice({in});
    form.StartButtonClick();
    const auto lines = ListLines(form.ListBox1);
    EXPECT_TRUE(Dialogs().texts().empty()) << testing::PrintToString(Dialogs().texts());
    EXPECT_TRUE(HasLineStarting(lines, "finished - x-pixels:100  y-pixels:40")) << Joined(lines);
    EXPECT_TRUE(std::filesystem::exists(out("LINE1.BMP")));
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".-1"), std::string::npos) << e.path();
}

// A georeferenced picture asks about its world file too, and only about the picture's own
// files: another format's extension-less file of the base name is left alone.
TEST_F(ExportFormatTable, ABitmapAsksAboutItsPictureAndWorldFileOnly)
{
    const std::string in = line(20, 10, [](int i, int k) { return float(i + k); });
    WriteFileAtomically(out("LINE1"), "a GEOTEL export");
    TDataExportForm form;
    form.OutputFormatBox->setEditText("BITMAP");
    form.TFWFile->setChecked(true);
    Dialogs().queueFileChoice({in});
    form.StartButtonClick();
    EXPECT_TRUE(Dialogs().texts().empty()) << testing::PrintToString(Dialogs().texts());
    EXPECT_EQ(ReadWholeFile(out("LINE1")), "a GEOTEL export");
    ASSERT_TRUE(std::filesystem::exists(out("LINE1.bpw")));
    // Only the world file left: asked about by its name.
    std::filesystem::remove(out("LINE1.BMP"));
    Dialogs().queueFileChoice({in});
    Dialogs().queueAnswer(mbCancel);
    form.StartButtonClick();
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"outputdatafile " + out("LINE1.bpw") +
                                                          " already exists - OK replaces it, Cancel keeps it"});
    EXPECT_EQ(ListLines(form.ListBox1).back(), "not exported: " + out("LINE1.bpw") + " already exists and is kept (Cancel)");
    EXPECT_FALSE(std::filesystem::exists(out("LINE1.BMP")));
}
