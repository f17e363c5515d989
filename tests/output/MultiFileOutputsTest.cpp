// Exports of more than one file are put in place as one unit: two exports of one output name at
// once, one paused at each seam of its commit (after its first rename, after its second, with its
// journal written) while the other runs whole, leave the files of one export, never one export's
// data beside the other's header or world file; no work file is left.

#include "ExportTestSupport.h"
#include "base/BaseTestSupport.h"
#include "support/PausedRuns.h"
#include "support/WorkFileNames.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "display/Palettes.h"
#include "display/PlotScale.h"
#include "output/BitmapExport.h"
#include "output/VendorWriters.h"
#include "platform/AtomicFile.h"
#include "platform/OutputPlacement.h"
#include "platform/TempFiles.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class MultiFileOutputs : public ExportTest {
protected:
    void TearDown() override
    {
        OutputPutInPlace = nullptr;
        PairReplacementStep = nullptr;
        TempFileDirectory.clear();
        ExportTest::TearDown();
    }
    // Two lines of another shape each: their exports differ in every file (trace counts, time
    // increments and so the text headers and world files). Traces 1 to 3 are ensembles 1 to 3,
    // which the lines' BGREMR companions hold records of (the others are skipped by BGREMR).
    std::string lineA()
    {
        writeBgrEmrCompanion("LINEA.BGE");
        return writeInput("LINEA.DAT", 3, 60, 50, [](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = i <= 3 ? i : 0;
            for (int k = 1; k <= 50; ++k) s[k] = float((i * 7 + k * 3) % 200) - 100.0f;
        }, "ns", 0.1f);
    }
    std::string lineB()
    {
        writeBgrEmrCompanion("LINEB.BGE");
        return writeInput("LINEB.DAT", 3, 30, 50, [](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = i <= 3 ? i : 0;
            for (int k = 1; k <= 50; ++k) s[k] = float((i * 11 + k) % 150) - 60.0f;
        }, "ns", 0.4f);
    }
    // A BGREMR companion in ROHDATA of three records, each naming the files "LINE1___<trace>.BIN".
    void writeBgrEmrCompanion(const std::string& name)
    {
        std::string records(3 * 1024, ' ');
        for (std::size_t r = 0; r < 3; ++r) records.replace(r * 1024, 5, "LINE1");
        std::ofstream(dir.file("ROHDATA/" + name), std::ios::binary) << records;
    }
    // The header of the input to export is the current one.
    static void readHeaderOf(const std::string& input)
    {
        ParameterFilePath = DataFilePairRule(input);
        ReadParameterFile(1, 1, 0);
        ASSERT_FALSE(ParameterReadFailed) << input;
    }
    // The files of each output, by bytes.
    std::vector<std::vector<unsigned char>> filesOf(const std::vector<std::string>& names) const
    {
        std::vector<std::vector<unsigned char>> bytes;
        for (const std::string& name : names) bytes.push_back(FileBytes(out(name)));
        return bytes;
    }
};

// The files in ASCII whose names are work names of a run.
std::vector<std::string> WorkNamesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().find(".~") != std::string::npos) names.push_back(entry.path().string());
    return names;
}

} // namespace

// Every export of more than one file (found by the writers that write a companion beside the data:
// the text headers of PULSEEKKO, MALA RD3 and RAMAC-BOREHOLE, the world file of a BITMAP in each of
// its picture formats; and BGREMR's file per trace), run A paused at each seam of its commit, run B
// whole.
TEST_F(MultiFileOutputs, TwoExportsOfOneNameAtOnceLeaveOneExportsWholeFiles)
{
    struct Format {
        const char* what;
        std::vector<std::string> files; // the data file first
        std::function<bool(const std::string& input)> run;
    };
    const auto binary = [this](const char* format, int mode, const std::string& data, const std::string& header) {
        return [this, format, mode, data, header](const std::string& input) {
            readHeaderOf(input);
            ExportHeaderFilePath = out(header);
            return run(input, format, mode, data);
        };
    };
    const auto bitmap = [this](int pictureFormat, const std::string& picture) {
        return [this, pictureFormat, picture](const std::string& input) {
            readHeaderOf(input);
            TempFileDirectory = dir.file("tmp");
            DefaultPaletteTable(false);
            ResetPlotOptionDefaults();
            CheckDiskSpaceSetting = false;
            PlotMode = "Pointmode";
            PlotScale = 1.0f;
            TFWFileChecked = true;
            BitmapAutoSizeChecked = true;
            BitmapFormatItem = pictureFormat;
            StepResultDataFilePath = out(picture);
            bool abandon = false;
            return ExportBitmap(input, abandon);
        };
    };
    const std::vector<Format> formats = {
        {"PULSEEKKO", {"LINE1.DT1", "LINE1.HD"}, binary("PULSEEKKO", ExportModePulseEkko, "LINE1.DT1", "LINE1.HD")},
        {"MALA RD3", {"LINE1.RD3", "LINE1.RAD"}, binary("MALA RD3", ExportModeMala, "LINE1.RD3", "LINE1.RAD")},
        {"RAMAC-BOREHOLE", {"LINE1.RD3", "LINE1.RAD"}, binary("RAMAC-BOREHOLE", ExportModeMala, "LINE1.RD3", "LINE1.RAD")},
        {"BITMAP bmp", {"LINE1.BMP", "LINE1.bpw"}, bitmap(0, "LINE1.BMP")},
        {"BITMAP jpg", {"LINE1.JPG", "LINE1.jgw"}, bitmap(1, "LINE1.JPG")},
        {"BITMAP tif", {"LINE1.TIF", "LINE1.tfw"}, bitmap(2, "LINE1.TIF")},
        {"BITMAP pcx", {"LINE1.PCX", "LINE1.tfw"}, bitmap(3, "LINE1.PCX")},
        {"BGREMR", {"LINE1___0001.BIN", "LINE1___0002.BIN", "LINE1___0003.BIN"},
         [this](const std::string& input) {
             readHeaderOf(input);
             return run(input, "BGREMR", ExportModeBgrEmr, "");
         }},
    };
    // The seams: after the first file took its name, after the second, and with the journal of the
    // replacement written (the lock held, nothing renamed yet).
    struct Seam {
        const char* what;
        int rename, step;
    };
    const Seam seams[] = {{"after the first rename", 1, 0}, {"after the second rename", 2, 0}, {"journal written", 0, 1}};
    const std::string a = lineA(), b = lineB();
    for (const Format& f : formats) {
        SCOPED_TRACE(f.what);
        ASSERT_TRUE(RunInAnotherProcess([&] { return f.run(a); }));
        const auto expectedA = filesOf(f.files);
        for (const std::string& name : f.files) fs::remove(out(name));
        ASSERT_TRUE(RunInAnotherProcess([&] { return f.run(b); }));
        const auto expectedB = filesOf(f.files);
        for (const std::string& name : f.files) fs::remove(out(name));
        for (std::size_t k = 0; k < f.files.size(); ++k) {
            ASSERT_FALSE(expectedA[k].empty()) << f.files[k];
            ASSERT_NE(expectedA[k], expectedB[k]) << f.files[k];
        }
        for (const Seam& seam : seams) {
            SCOPED_TRACE(seam.what);
            const PausedRunsOutcome runs = RunOneAtTheOthersSeam(
                [&](const std::function<void()>& pause) {
                    int renames = 0;
                    OutputPutInPlace = [&](const std::string& target) {
                        const bool ours = std::find_if(f.files.begin(), f.files.end(), [&](const std::string& name) {
                                              return target == out(name);
                                          }) != f.files.end();
                        if (ours && ++renames == seam.rename) pause();
                    };
                    PairReplacementStep = [&](int step) {
                        if (step == seam.step) pause();
                    };
                    return f.run(a);
                },
                [&] { return f.run(b); });
            ASSERT_TRUE(runs.paused);
            EXPECT_TRUE(runs.firstDone);
            EXPECT_TRUE(runs.secondDone);
            const auto committed = filesOf(f.files);
            EXPECT_TRUE(committed == expectedA || committed == expectedB)
                << "the files are " << (committed[0] == expectedA[0] ? "A's" : committed[0] == expectedB[0] ? "B's" : "neither's")
                << " data beside " << (committed[1] == expectedA[1] ? "A's" : committed[1] == expectedB[1] ? "B's" : "neither's")
                << " " << f.files[1];
            EXPECT_EQ(WorkNamesIn(dir.path() / "ASCII"), std::vector<std::string>{});
            for (const std::string& name : f.files) fs::remove(out(name));
        }
    }
}
