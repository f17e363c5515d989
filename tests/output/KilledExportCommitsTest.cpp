// An export killed while it puts its data file and text header in place leaves the replacement's
// journal, its new files and the earlier files' second names, perhaps one export's header beside
// another's data. Whatever runs next in that project settles it as a processing run does: another
// export, an import (of the pair itself, or of a 3D-Radar volume beside it) and the program's
// start each leave one export's whole pair and none of the killed run's files, and say what they
// did; the import never reads the half replaced pair.

#include "ExportTestSupport.h"
#include "base/BaseTestSupport.h"
#include "support/ImportFolderSettings.h"
#include "support/PausedRuns.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/Progress.h"
#include "import/ConversionDriver.h"
#include "import/ImportReport.h"
#include "import/ImportState.h"
#include "import/RadarVolumeFiles.h"
#include "import/RadarVolumeImport.h"
#include "output/ExportDriver.h"
#include "output/VendorWriters.h"
#include "platform/PairCommitJournal.h"
#include "platform/WorkFileMarks.h"
#include "state/HeaderFile.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The lines the status window would show.
class StatusLines : public SilentProgress {
public:
    void addLine(const std::string& text) override { lines.push_back(text); }
    void replaceLine(int, const std::string& text) override { lines.push_back(text); }
    std::vector<std::string> lines;
};

// The code of the pulseEKKO import.
constexpr int PulseEkkoImportCode = 5;

class KilledExportCommits : public ExportTest {
protected:
    void SetUp() override
    {
        ExportTest::SetUp();
        // The runs that follow keep their records in a temporary location of the test's own, and
        // the killed runs in another: what a killed run left is found in the project itself.
        for (const char* name : {"tmp", "killed-tmp"}) {
            fs::create_directory(dir.path() / name);
            ::chmod(dir.file(name).c_str(), 0700);
        }
        const char* tmpdir = std::getenv("TMPDIR");
        hadTmpdir_ = tmpdir != nullptr;
        if (tmpdir) savedTmpdir_ = tmpdir;
        ::setenv("TMPDIR", dir.file("tmp").c_str(), 1);
        a_ = writeLine("ROHDATA/LINE1.00T", 6, 0.05f, 1.0f);
        b_ = writeLine("PROCDATA/LINE1.01T", 3, 0.2f, -2.0f);
    }
    void TearDown() override
    {
        PairReplacementStep = nullptr;
        SetProgressReporter(nullptr);
        if (hadTmpdir_) ::setenv("TMPDIR", savedTmpdir_.c_str(), 1);
        else ::unsetenv("TMPDIR");
        ExportTest::TearDown();
    }

    // A profile of `traces` 16-bit traces of 40 samples, `spacing` m apart.
    std::string writeLine(const std::string& name, int traces, float spacing, float scale)
    {
        const std::string path = dir.file(name);
        TimeDimension = "ns";
        DistanceDimension = "METER";
        TimeIncrement = 0.2f;
        TraceIncrement = spacing;
        WriteTestDataFile(path, 2, traces, 40, [scale](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 40; ++k) s[k] = scale * float((i * 13 + k * 7) % 50 - 25);
        });
        return path;
    }

    // The pulseEKKO export of `input` as ASCII/LINE1.DT1 and LINE1.HD.
    bool exportPulseEkko(const std::string& input)
    {
        ParameterFilePath = DataFilePairRule(input);
        ReadParameterFile(1, 1, 0);
        if (ParameterReadFailed) return false;
        ExportHeaderFilePath = out("LINE1.HD");
        return run(input, "PULSEEKKO", ExportModePulseEkko, "LINE1.DT1");
    }

    // The pulseEKKO export of `input` whole in another process, which keeps its record where the
    // killed runs keep theirs (a record names the journals of its run, and a journal of the same
    // name is settled through it).
    std::vector<std::vector<unsigned char>> exportedPair(const std::string& input)
    {
        EXPECT_TRUE(RunInAnotherProcess([&] {
            ::setenv("TMPDIR", dir.file("killed-tmp").c_str(), 1);
            return exportPulseEkko(input);
        }));
        return pair();
    }

    // The pulseEKKO export of A in another process, killed (SIGKILL) when its commit reaches
    // `step`; it keeps its record in a temporary location of its own.
    void killedExportOfA(int step)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::setenv("TMPDIR", dir.file("killed-tmp").c_str(), 1);
            PairReplacementStep = [step](int reached) {
                if (reached == step) ::raise(SIGKILL);
            };
            exportPulseEkko(a_);
            ::_exit(3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the export did not reach step " << step;
    }

    std::vector<std::vector<unsigned char>> pair() const { return {FileBytes(out("LINE1.DT1")), FileBytes(out("LINE1.HD"))}; }
    void putPair(const std::vector<std::vector<unsigned char>>& files) const
    {
        WriteFileBytes(out("LINE1.DT1"), files[0]);
        WriteFileBytes(out("LINE1.HD"), files[1]);
    }

    // The work files in the project: journals, new files, earlier files' second names.
    std::vector<std::string> workFiles() const
    {
        std::vector<std::string> found;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            const std::string path = entry.path().string();
            if (path.rfind(dir.file("tmp"), 0) == 0 || path.rfind(dir.file("killed-tmp"), 0) == 0) continue;
            if (entry.path().filename().string().find(".~") != std::string::npos) found.push_back(path);
        }
        return found;
    }

    // The pulseEKKO import of ASCII/LINE1.HD (and so LINE1.DT1) into ASCII, the report into the
    // project; true when it failed. `imported_` names its data file.
    bool importLine1()
    {
        SetImportSettingsForFolder(dir.file("ASCII"));
        ProjectDirectory = dir.path().string();
        ChosenInputFileNames = {"LINE1.HD"};
        ChosenInputFileCount = 1;
        ImportInputFormat = FindImportFormat(PulseEkkoImportCode)->names.front();
        bool failed = true;
        ConvertImportFiles(ImportTraceLimit, failed, PulseEkkoImportCode);
        imported_ = ImportDataFilePath;
        return failed;
    }
    // The lines of the import's report, without line ends and padding.
    static std::vector<std::string> importReport()
    {
        std::ifstream in(ImportReportFileName(), std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
            lines.push_back(line);
        }
        return lines;
    }
    // The header of the profile the import wrote (into the header variables), then the profile gone.
    void readAndRemoveImported()
    {
        ParameterFilePath = DataFilePairRule(imported_);
        ReadParameterFile(1, 0, 0);
        EXPECT_FALSE(ParameterReadFailed);
        fs::remove(imported_);
        fs::remove(DataFilePairRule(imported_));
    }

    // What runs next in the project, each returning the lines it said (its list, its report, the
    // status window): a SEGY export of LINE1, a pulseEKKO import of the pair, the program's start.
    struct Follower {
        const char* what;
        std::function<std::vector<std::string>()> run;
    };
    std::vector<Follower> followers()
    {
        return {
            {"a SEGY export of LINE1",
             [this] {
                 ProjectDirectory = dir.path().string();
                 ExportFormatName = "SEGY";
                 Dialogs().queueFileChoice({a_});
                 std::vector<std::string> list;
                 ExportDriverHooks hooks{[] {}, [&](const std::string& line) { list.push_back(line); },
                                         [](const std::string&, const std::string&, std::string&) { return true; }};
                 RunExportDriver(hooks);
                 EXPECT_TRUE(std::find(list.begin(), list.end(), "conversion finished - traces: 6  samples: 40") !=
                             list.end())
                     << testing::PrintToString(list);
                 fs::remove(out("LINE1.SGY"));
                 return list;
             }},
            {"a pulseEKKO import of LINE1.HD",
             [this] {
                 EXPECT_FALSE(importLine1());
                 return importReport();
             }},
            {"a 3D-Radar import of a volume beside the pair",
             [this] {
                 SetImportSettingsForFolder(dir.file("ASCII"));
                 ProjectDirectory = dir.path().string();
                 ParameterFilePath = dir.file("ASCII/MESSROH.PAR");
                 ImportInputFormat = "3D-Radar";
                 ImportAmplitudeFactor = 1.0f;
                 CheckExistingFiles = false;
                 const std::vector<std::uint8_t> volume = Volume{}.bytes();
                 std::ofstream(dir.file("ASCII/CUBE1.vol"), std::ios::binary)
                     .write(reinterpret_cast<const char*>(volume.data()), static_cast<std::streamsize>(volume.size()));
                 ChosenInputFileNames = {"CUBE1.vol"};
                 ChosenInputFileCount = 1;
                 StatusLines status;
                 SetProgressReporter(&status);
                 bool failed = true;
                 Import3DRadarVolume(failed);
                 SetProgressReporter(nullptr);
                 EXPECT_FALSE(failed);
                 return status.lines;
             }},
            {"the program's start",
             [this] {
                 StatusLines status;
                 SetProgressReporter(&status);
                 testing::internal::CaptureStderr();
                 SettleEndedRunsAtStart(a_);
                 testing::internal::GetCapturedStderr();
                 SetProgressReporter(nullptr);
                 return status.lines;
             }},
        };
    }

    std::string a_, b_;
    std::string imported_; // the data file the import wrote
    bool hadTmpdir_ = false;
    std::string savedTmpdir_;
};

bool SaysPart(const std::vector<std::string>& lines, const std::string& part)
{
    // A report line broken at a blank goes on in the next line.
    std::string all;
    for (const std::string& line : lines) {
        const std::size_t lead = line.find_first_not_of(' ');
        all += " " + (lead == std::string::npos ? std::string() : line.substr(lead));
    }
    return all.find(part) != std::string::npos;
}

} // namespace

// A's pulseEKKO export killed at each step of its commit over B's (1 the journal written, 2 and 3
// the earlier data file and header kept under second names, 4 A's header in place beside B's data,
// 5 A's data in place, 6 the folder flushed, 7 the second names removed), then each follower.
TEST_F(KilledExportCommits, WhateverRunsNextLeavesOneExportsWholePairAndNothingOfTheKilledRun)
{
    const auto pairOfA = exportedPair(a_), pairOfB = exportedPair(b_);
    ASSERT_NE(pairOfA[0], pairOfB[0]);
    ASSERT_NE(pairOfA[1], pairOfB[1]);
    const std::string pairText = out("LINE1.DT1") + " / " + out("LINE1.HD");

    for (const Follower& follower : followers()) {
        SCOPED_TRACE(follower.what);
        for (int step = 1; step <= 7; ++step) {
            SCOPED_TRACE("killed at step " + std::to_string(step));
            Dialogs().reset();
            putPair(pairOfB);
            killedExportOfA(step);
            ASSERT_TRUE(fs::exists(PairCommitJournalName(out("LINE1.HD"))));
            if (step == 4) {
                ASSERT_EQ(pair(), (std::vector<std::vector<unsigned char>>{pairOfB[0], pairOfA[1]}));
                ASSERT_EQ(workFiles().size(), 4u) << testing::PrintToString(workFiles());
            }

            imported_.clear();
            const std::vector<std::string> said = follower.run();
            const bool completed = step >= 5;
            EXPECT_TRUE(pair() == (completed ? pairOfA : pairOfB))
                << (pair()[0] == pairOfA[0] ? "A's" : "B's") << " data beside " << (pair()[1] == pairOfA[1] ? "A's" : "B's")
                << " header";
            EXPECT_EQ(workFiles(), std::vector<std::string>{});
            EXPECT_TRUE(SaysPart(said, completed ? "completed the replacement of " + pairText
                                                 : "put back " + pairText + " as they were before"))
                << testing::PrintToString(said);
            EXPECT_FALSE(SaysPart(said, "removed 0 ")) << testing::PrintToString(said);
            if (!imported_.empty()) {
                // The import read one export's pair: its traces, at their spacing, and no doubt.
                EXPECT_FALSE(SaysPart(said, "the header states")) << testing::PrintToString(said);
                readAndRemoveImported();
                EXPECT_EQ(NumberOfTraces, completed ? 6 : 3);
                EXPECT_FLOAT_EQ(TraceIncrement, completed ? 0.05f : 0.2f);
            }
        }
    }
}

// The import reads a pair of the program's export only as one export's: a replacement whose journal
// the settling of killed runs cannot find (its mark lost) is settled before the recording is read,
// and whatever else stands at the journal's name refuses the recording, naming it.
TEST_F(KilledExportCommits, TheImportNeverReadsAHalfReplacedPair)
{
    const auto pairOfA = exportedPair(a_), pairOfB = exportedPair(b_);
    const std::string journal = PairCommitJournalName(out("LINE1.HD"));

    // Killed after A's header took its name, the journal's mark lost: B's pair is read.
    putPair(pairOfB);
    killedExportOfA(4);
    UnmarkOutputFile(journal);
    Dialogs().reset();
    EXPECT_FALSE(importLine1());
    EXPECT_EQ(pair(), pairOfB);
    EXPECT_EQ(workFiles(), std::vector<std::string>{});
    readAndRemoveImported();
    EXPECT_EQ(NumberOfTraces, 3);
    EXPECT_FLOAT_EQ(TraceIncrement, 0.2f);

    // A file of other text at the journal's name beside A's header and B's data: refused.
    putPair({pairOfB[0], pairOfA[1]});
    std::ofstream(journal) << "nothing of a journal\n";
    const std::string refusal = out("LINE1.HD") + " and its data file are neither read nor replaced while " + journal +
                                " is there: it is a file whose text is no such record, not the record of a pair "
                                "replacement that this user's runs write - remove it when no run of the program is "
                                "replacing the pair";
    Dialogs().reset();
    EXPECT_TRUE(importLine1());
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{refusal});
    EXPECT_TRUE(SaysPart(importReport(), "not converted: " + out("LINE1.DT1") + " - " + refusal))
        << testing::PrintToString(importReport());
    EXPECT_FALSE(fs::exists(out("LINE1.DAT")));
    EXPECT_EQ(pair(), (std::vector<std::vector<unsigned char>>{pairOfB[0], pairOfA[1]}));
    EXPECT_TRUE(fs::exists(journal));
}
