// Outputs written beside their targets under names of their own: two exports of one output name
// at once never share a work file (the committed file is one export whole), and a link planted
// at any name a writer works under, or at the target itself, is never written through.

#include "ExportTestSupport.h"
#include "base/BaseTestSupport.h"
#include "support/PausedRuns.h"
#include "support/WorkFileNames.h"

#include "base/ProjectDirectory.h"
#include "base/Progress.h"
#include "output/AsciiExport.h"
#include "picks/LineExtraction.h"
#include "picks/PickTextOutput.h"
#include "platform/AtomicFile.h"
#include "platform/PrinterDevice.h"

#include <QPainter>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Pauses the run once, when its status line shows `line`.
class PauseAtStatusLine final : public SilentProgress {
public:
    PauseAtStatusLine(std::string line, std::function<void()> pause) : line_(std::move(line)), pause_(std::move(pause)) {}
    void replaceLine(int, const std::string& text) override
    {
        if (!pause_ || text != line_) return;
        const std::function<void()> pause = std::move(pause_);
        pause_ = nullptr;
        pause();
    }

private:
    std::string line_;
    std::function<void()> pause_;
};

float SampleA(int trace, int k) { return 0.25f * float(k) - 3.0f * float(trace); }
float SampleB(int trace, int k) { return 7000.0f - float(trace * k % 911); }

} // namespace

class PrivateOutputNames : public ExportTest {
protected:
    // Line A: 600 traces of 500 samples (its SEG-Y export, 1,344,000 bytes with the headers, is
    // more than a write block: part of it is on the disk when it pauses at trace 500); line B: 300.
    std::string lineA() { return writeInput("LINEA.DAT", 3, 600, 500, fill(SampleA)); }
    std::string lineB() { return writeInput("LINEB.DAT", 3, 300, 500, fill(SampleB)); }
    static TraceFiller fill(float (*value)(int, int))
    {
        return [value](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 500; ++k) s[k] = value(i, k);
        };
    }
    // The bytes of one export run alone (in a process of its own, as the runs at once are);
    // the output is removed again.
    std::vector<unsigned char> alone(const std::function<bool()>& exportLine, const std::string& name)
    {
        EXPECT_TRUE(RunInAnotherProcess(exportLine)) << name;
        const auto bytes = FileBytes(out(name));
        fs::remove(out(name));
        return bytes;
    }
};

// Export A pauses in the middle of its trace loop (its output file partly written) while export
// B of another line to the same output name runs whole: B's committed file is B's whole export,
// and when A goes on, A's commit replaces it whole (the last commit wins). No work file is left.
TEST_F(PrivateOutputNames, TwoExportsOfOneOutputNameCommitOneWholeExport)
{
    struct Case {
        const char* what;
        std::string name;
        std::function<bool(const std::string& input, const std::string& name)> run;
        std::string pauseLine; // the status line at which A pauses
    };
    const Case cases[] = {
        {"SEG-Y", "LINE1.SGY",
         [this](const std::string& input, const std::string& name) { return exportTo(input, name, ExportModeSegy); },
         "export trace no: 500 of 600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto exportA = [&] { return c.run(lineA(), c.name); };
        const auto exportB = [&] { return c.run(lineB(), c.name); };
        const auto expectedA = alone(exportA, c.name), expectedB = alone(exportB, c.name);
        ASSERT_FALSE(expectedA.empty());
        ASSERT_FALSE(expectedB.empty());
        ASSERT_NE(expectedA, expectedB);

        std::vector<unsigned char> committedByB;
        const PausedRunsOutcome runs = RunOneWhileTheOtherIsPaused(
            [&](const std::function<void()>& pause) {
                PauseAtStatusLine progress(c.pauseLine, pause);
                SetProgressReporter(&progress);
                const bool done = exportA();
                SetProgressReporter(nullptr);
                return done;
            },
            exportB, [&] { committedByB = FileBytes(out(c.name)); });
        ASSERT_TRUE(runs.paused);
        EXPECT_TRUE(runs.secondDone);
        EXPECT_TRUE(committedByB == expectedB) << "B's committed file is B's whole export";
        EXPECT_TRUE(runs.firstDone);
        EXPECT_TRUE(FileBytes(out(c.name)) == expectedA) << "the last commit replaces it whole";
        EXPECT_EQ(ReplacementFilesOf(out(c.name)), std::vector<std::string>{});
        fs::remove(out(c.name));
    }
}

// A link planted at a name a writer used to work under (the same name for every run: "<output>
// .partial", "<output>.part") or at the name it works under now (made foreseeable here), and a
// link at the target itself: the file the link points to keeps its bytes. A writer whose own
// work name is taken is refused and leaves the earlier output as it was.
TEST_F(PrivateOutputNames, ALinkAtAWorkNameIsNeverWrittenThrough)
{
    TempDir outside;
    const std::string victim = outside.file("victim");
    const std::vector<unsigned char> victimBytes = {'k', 'e', 'e', 'p'};
    WriteFileBytes(victim, victimBytes);
    const std::string lineFile = lineB();
    struct Writer {
        const char* what;
        std::vector<std::string> targets; // the files it writes
        std::vector<std::string> oldWorkNames;
        bool ownWorkNames; // works under OutputWorkName (a whole-file write: a ".~new-" name of its own)
        std::function<bool()> write;
    };
    const auto pickText = [] {
        PickTextFile f;
        if (!f.Create(ProjectPath("ASCII", "PICKS.txt"))) return false;
        f.WriteLine("1 2 3");
        return f.Finish();
    };
    const auto printToFile = [] {
        std::unique_ptr<PrinterDevice> printer = MakePdfPrinter();
        printer->SetOutputFileName(ProjectPath("ASCII", "PAGE.pdf"));
        QPainter* painter = printer->BeginJob();
        if (!painter) return false;
        painter->drawLine(0, 0, 100, 100);
        return printer->EndJob();
    };
    const auto extractLine = [&] {
        std::vector<ExtractGridRow> rows(4);
        for (int i = 0; i < 4; ++i) rows[std::size_t(i)] = {true, i + 1, 0, 0, 0, 0, 0, 0};
        int written = 0;
        return GenerateExtractedLine(lineFile, rows, 0.0, 1.0, true, "CUT", written);
    };
    const std::vector<Writer> writers = {
        {"SEG-Y export", {out("LINE1.SGY")}, {out("LINE1.SGY.partial")}, true,
         [&] { return exportTo(lineFile, "LINE1.SGY", ExportModeSegy); }},
        {"ASCII export", {out("LINE1.ASC")}, {out("LINE1.ASC.partial")}, true,
         [&] {
             StepResultDataFilePath = out("LINE1.ASC");
             return ExportAsciiFormat(lineFile, AsciiModeColumns3);
         }},
        {"pick text", {out("PICKS.txt")}, {out("PICKS.txt.partial")}, true, pickText},
        {"print to file", {out("PAGE.pdf")}, {out("PAGE.pdf.partial")}, true, printToFile},
        {"3D line extraction", {dir.file("ROHDATA/CUT.DAT"), dir.file("ROHDATA/CUT.PAR")},
         {dir.file("ROHDATA/CUT.DAT.part"), dir.file("ROHDATA/CUT.PAR.part")}, true, extractLine},
        {"whole-file write", {out("TEXT.txt")}, {}, false, [&] { return WriteFileAtomically(out("TEXT.txt"), "text"); }},
    };
    const auto plant = [&](const std::string& name) {
        fs::create_symlink(victim, name);
        return name;
    };
    const auto victimKept = [&](const std::vector<std::string>& links, const char* what) {
        EXPECT_EQ(FileBytes(victim), victimBytes) << what;
        for (const std::string& link : links) EXPECT_TRUE(fs::is_symlink(link)) << what << " " << link;
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.what);
        // At the names every run used to share: the writer writes beside them.
        std::vector<std::string> links;
        for (const std::string& name : w.oldWorkNames) links.push_back(plant(name));
        ASSERT_TRUE(w.write());
        victimKept(links, "shared work names");
        for (const std::string& target : w.targets) EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target))) << target;
        EXPECT_NE(FileBytes(w.targets.front()), victimBytes);

        // At the target: the link is replaced itself.
        for (const std::string& target : w.targets) {
            fs::remove(target);
            plant(target);
        }
        ASSERT_TRUE(w.write());
        victimKept({}, "the target");
        for (const std::string& target : w.targets) EXPECT_FALSE(fs::is_symlink(target)) << target;
        const std::vector<unsigned char> written = FileBytes(w.targets.front());
        EXPECT_NE(written, victimBytes);

        // At the writer's own work name, made foreseeable: refused, the output as it was.
        std::vector<std::string> own;
        if (w.ownWorkNames) {
            FixedWorkNameTail = "PLANTED1";
            for (const std::string& target : w.targets) own.push_back(plant(target + ".~new-PLANTED1"));
            Dialogs().reset();
            EXPECT_FALSE(w.write());
            victimKept(own, "its own work name");
            EXPECT_EQ(FileBytes(w.targets.front()), written);
        }
        FixedWorkNameTail.clear();
        for (const std::string& link : links) fs::remove(link);
        for (const std::string& link : own) fs::remove(link);
        for (const std::string& target : w.targets) {
            fs::remove(target);
            EXPECT_EQ(ReplacementFilesOf(target), std::vector<std::string>{}) << target;
        }
    }
}
