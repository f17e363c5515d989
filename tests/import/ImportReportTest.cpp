// The import report IMPORT.REP (fixed-length lines), marker comments of COMMENT.FIL, packed
// DOS dates and the header extent taken from trace positions.

#include "ImportTestSupport.h"

#include "base/ImportNames.h"
#include "base/TraceHelpers.h"
#include "headers/MarkerComments.h"
#include "import/ImportReport.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/SystemWrites.h"
#include "support/WorkFileNames.h"

#include <filesystem>
#include <functional>
#include <iterator>

namespace {

// Reads the whole file byte for byte. A file that can't be opened gives an empty string, so the
// caller's comparison fails rather than this helper.
std::string FileText(const std::string& path)
{
    // Binary mode keeps CR LF as written on each platform; ReportLines and the COMMENT.FIL checks
    // compare both bytes.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The report's lines without their padding; every line must be exactly width + CR LF.
std::vector<std::string> ReportLines(const std::string& text, int width)
{
    std::vector<std::string> lines;
    const std::size_t size = static_cast<std::size_t>(width) + 2;
    // EXPECT, because ASSERT can't be used in a function that returns a value. The loop therefore
    // still runs after a wrong size and drops an incomplete last record. With a width of 160 a
    // record is 162 bytes.
    EXPECT_EQ(text.size() % size, 0u);
    for (std::size_t at = 0; at + size <= text.size(); at += size) {
        std::string line = text.substr(at, size);
        EXPECT_EQ(line.substr(static_cast<std::size_t>(width)), "\r\n");
        // The line end goes first, since the padding stands before it. Only trailing blanks are
        // cut, so the tests still see the indentation, and an all-blank record becomes "".
        line.resize(static_cast<std::size_t>(width));
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

class ImportReportTest : public ImportStateTest {
protected:
    void SetUp() override
    {
        ImportStateTest::SetUp();
        // Makes the test folder the project directory, so commentFile() names the same COMMENT.FIL
        // that the marker lookups use.
        ProjectDirectory = dir.path().string();
        CheckDiskSpaceSetting = true;
    }
    void TearDown() override
    {
        ImportStateTest::TearDown();
    }
    std::string commentFile() const { return dir.file("COMMENT.FIL"); }

    // The report's lines after `write` added its part to a started report.
    std::vector<std::string> reportWith(const std::function<void(RecordFile&, std::string&)>& write)
    {
        // The lines go to a work file that gets the report's name by a rename, so the report is
        // read only after FinishImportReport. StartImportReport has already written the title and
        // a blank line, so the part added by `write` begins at index 2.
        RecordFile report;
        EXPECT_TRUE(StartImportReport(report, ImportReportWidth));
        std::string line;
        write(report, line);
        std::string failure;
        EXPECT_TRUE(FinishImportReport(report, failure)) << failure;
        return ReportLines(FileText(ImportReportFileName()), ImportReportWidth);
    }
    // `fileNumber` is the number shown before ".conversion:"; for combined files it is the last
    // number of the range.
    std::vector<std::string> writeReport(int fileNumber)
    {
        return reportWith([fileNumber](RecordFile& report, std::string& line) {
            WriteImportReport(report, fileNumber, ImportReportWidth, line);
        });
    }
};

} // namespace

// A note longer than a report line goes on in further lines, broken at blanks and indented,
// every word kept; each line still of the report's fixed length.
TEST_F(ImportReportTest, ALongNoteGoesOnInFurtherLines)
{
    std::string words;
    for (int i = 1; i <= 60; ++i) words += " word" + std::to_string(i);
    // The note has 619 characters: 7 for "  note:", 411 for the words, one blank and 200 x. The
    // run of x is longer than a line of 160 and has no blank, so it must be cut inside the word.
    const std::string note = "  note:" + words + " " + std::string(200, 'x');
    std::vector<std::string> lines = reportWith([&note](RecordFile& report, std::string& line) {
        WriteImportReportText(report, ImportReportWidth, line, note);
    });
    // 619 characters at 160 a line need at least four lines.
    ASSERT_GE(lines.size(), 2u + 4u); // the title and a blank line, then the note
    lines.erase(lines.begin(), lines.begin() + 2);
    EXPECT_EQ(lines[0].rfind("  note: word1 word2 ", 0), 0u);
    std::string joined = lines[0];
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].rfind("    ", 0), 0u) << lines[i];
        EXPECT_NE(lines[i][4], ' ') << lines[i];
        // Puts back what the break took out: one blank between words, nothing where the run of x
        // was cut. If the run starts on a new line, `joined` still ends in a digit and the blank
        // is added.
        joined += (lines[i][4] == 'x' && joined.back() == 'x' ? "" : " ") + lines[i].substr(4);
    }
    EXPECT_EQ(joined, note);
}

TEST_F(ImportReportTest, CommentCodes)
{
    // A comment's code is 100 plus its line number in COMMENT.FIL, so these five lines have the
    // codes 101 to 105. New texts are appended and get 106, 107 and so on, which makes the order
    // of the cases below matter.
    std::ofstream(commentFile(), std::ios::binary) << "sand\r\nclay\r\ngravel\r\nstone\r\nroot\r\n";
    struct Case {
        std::string text;
        // Code 1 means no comment: for an empty text, for the text passed as third argument
        // ("none") and for "f3". "Stone" differs from "stone" by case alone and still counts as
        // new.
        int code;
    } cases[] = {{"f3", 1}, {"stone   ", 104}, {"sand", 101}, {"", 1}, {"none", 1}, {"Stone", 106}, {"pipe", 107}};
    for (const Case& c : cases) {
        std::string text = c.text;
        // No case expects -5, so a lookup that leaves the code unset is noticed.
        int code = -5;
        LookupOrAddMarkerComment(text, code, "none");
        EXPECT_EQ(code, c.code) << c.text;
    }
    // Only the two unknown texts were added; the ones with code 1 left no line behind.
    EXPECT_EQ(FileText(commentFile()), "sand\r\nclay\r\ngravel\r\nstone\r\nroot\r\nStone\r\npipe\r\n");
    std::string trimmed = "stone   ";
    int code = 0;
    // The text is an in-out argument: the lookup hands it back without the trailing blanks.
    LookupOrAddMarkerComment(trimmed, code, "");
    EXPECT_EQ(trimmed, "stone");
    std::string back;
    ReadCommentText(back, 107);
    EXPECT_EQ(back, "pipe");
}

TEST_F(ImportReportTest, FirstCommentCreatesTheFile)
{
    std::string text = "wet spot";
    int code = 0;
    LookupOrAddMarkerComment(text, code, "");
    EXPECT_EQ(code, 101);
    EXPECT_EQ(FileText(commentFile()), "wet spot\r\n");
}

TEST_F(ImportReportTest, LineBreakInCommentKeepsLaterCodes)
{
    std::string first = "two\r\nlines";
    int code = 0;
    LookupOrAddMarkerComment(first, code, "");
    EXPECT_EQ(code, 101);
    EXPECT_EQ(first, "two  lines");
    std::string second = "next";
    LookupOrAddMarkerComment(second, code, "");
    EXPECT_EQ(code, 102);
    std::string back;
    ReadCommentText(back, 102);
    EXPECT_EQ(back, "next");
}

// A link planted at COMMENT.FIL (to a file outside the project, or to a name where nothing is yet)
// is neither read nor appended to: the file it points to keeps its bytes (or is not made), the
// marker gets no comment code, and the link is named once (not at every marker).
TEST_F(ImportReportTest, ALinkAtTheCommentFileIsNeverFollowed)
{
    TempDir outside;
    struct Case {
        const char* what;
        std::string target;
        bool exists;
    } cases[] = {{"a link to a file outside the project", outside.file("elsewhere.txt"), true},
                 {"a link to a name where nothing is", outside.file("nothing.txt"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // remove() deletes the link of the case before, not the file it points to.
        std::filesystem::remove(commentFile());
        if (c.exists) std::ofstream(c.target, std::ios::binary) << "sand\r\n";
        std::filesystem::create_symlink(c.target, commentFile());
        Dialogs().reset();
        // "sand" is the first line of the linked file, so reading through the link would give 101.
        // The repeated "F1" shows that a second try is refused in the same way.
        for (const char* marker : {"F1", "sand", "F1"}) {
            std::string text = marker;
            int code = -5;
            LookupOrAddMarkerComment(text, code, "");
            EXPECT_EQ(code, NoCommentCode) << marker;
        }
        // Said once for the file: at its first marker of the first case.
        const std::vector<std::string> said = {commentFile() + " is a symbolic link - marker comments are neither read "
                                                               "from it nor added to it"};
        // The state is not reset between the cases, and the message has been given by then, so the
        // second case expects an empty list although the dialogs were cleared.
        EXPECT_EQ(Dialogs().texts(), &c == &cases[0] ? said : std::vector<std::string>{});
        EXPECT_TRUE(std::filesystem::is_symlink(commentFile()));
        EXPECT_EQ(std::filesystem::exists(c.target), c.exists);
        if (c.exists) {
            EXPECT_EQ(FileText(c.target), "sand\r\n");
        }
        // The append itself never follows a link.
        std::string failure;
        EXPECT_FALSE(AppendToFile(commentFile(), "F1\r\n", 4, &failure));
        // This is the system's text for ELOOP, the error of POSIX open() with O_NOFOLLOW when the
        // name is a symbolic link.
        EXPECT_NE(failure.find("Too many levels of symbolic links"), std::string::npos) << failure;
        EXPECT_EQ(std::filesystem::exists(c.target), c.exists);
    }
}

TEST_F(ImportReportTest, LastLineWithoutLineEndIsNotJoined)
{
    std::ofstream(commentFile(), std::ios::binary) << "alpha\nbeta";
    std::string text = "gamma";
    int code = 0;
    LookupOrAddMarkerComment(text, code, "");
    EXPECT_EQ(code, 103);
    std::string back;
    ReadCommentText(back, 102);
    EXPECT_EQ(back, "beta");
    ReadCommentText(back, 103);
    EXPECT_EQ(back, "gamma");
}

TEST_F(ImportReportTest, AFullDiskKeepsTheCommentFileAndGivesNoCode)
{
    // Disk full after N bytes of the append, and a failing flush: the file stays as it was (a
    // half line would shift the codes of every later comment) and no code is handed out.
    const std::string before = "alpha\r\nbeta";
    // The full append is "\r\ngamma\r\n", 9 bytes. The limits stop it before the first byte,
    // inside the joining line end, right after it, within the word, and one byte before the end;
    // -1 sets no limit, so only the flush fails.
    struct Case {
        std::int64_t bytes;
        bool fsync;
    } cases[] = {{0, false}, {1, false}, {2, false}, {5, false}, {8, false}, {-1, true}};
    for (const Case& c : cases) {
        std::ofstream(commentFile(), std::ios::binary) << before;
        std::string text = "gamma";
        int code = 0;
        InjectedWriteFailures.BytesBeforeFailure = c.bytes;
        InjectedWriteFailures.FailFsync = c.fsync;
        LookupOrAddMarkerComment(text, code, "");
        // The injected failures are program-wide and stay on until reset, so they are cleared
        // before the checks and the next case.
        ResetWriteFailures();
        EXPECT_EQ(code, 1) << c.bytes;
        EXPECT_EQ(FileText(commentFile()), before) << c.bytes;
    }
    std::string text = "gamma";
    int code = 0;
    LookupOrAddMarkerComment(text, code, "");
    EXPECT_EQ(code, 103);
    EXPECT_EQ(FileText(commentFile()), before + "\r\ngamma\r\n");

    // The first comment of a project: no file is left behind.
    std::filesystem::remove(commentFile());
    // Without an older file the append is "gamma\r\n", so 3 bytes end inside the word. `code`
    // still holds 103 from the call before and must be set back to 1.
    InjectedWriteFailures.BytesBeforeFailure = 3;
    LookupOrAddMarkerComment(text, code, "");
    ResetWriteFailures();
    EXPECT_EQ(code, 1);
    EXPECT_FALSE(std::filesystem::exists(commentFile()));
}

TEST_F(ImportReportTest, AFailedReportWriteKeepsTheOlderReportAndSaysWhatFailed)
{
    const std::string report = ImportReportFileName();
    const std::string older = "Report for digital converion on file earlier\r\n";
    // WithoutWorkNameTails takes the random characters out of the real message before it is
    // compared with this name.
    const std::string work = report + ".~new"; // and the work file's random characters
    struct Case {
        std::string what;
        std::function<void()> inject;
        std::string failure;
    };
    std::vector<Case> cases;
    // At 162 bytes a record, 161 stops one byte short of the first full line and 1000 falls in the
    // seventh.
    for (std::int64_t n : {0, 1, 161, 1000})
        cases.push_back({"write after " + std::to_string(n) + " bytes", [n] { InjectedWriteFailures.BytesBeforeFailure = n; },
                         "writing " + work + ": disk full"});
    cases.push_back({"fsync", [] { InjectedWriteFailures.FailFsync = true; }, "flushing " + work + ": Input/output error"});
    // 0 lets no close succeed before the failure. An error at close is reported as a failed write,
    // because data may be lost there too.
    cases.push_back({"close", [] { InjectedWriteFailures.ClosesBeforeFailure = 0; },
                     "writing " + work + ": Input/output error"});
    cases.push_back({"rename", [] { InjectedWriteFailures.FailRename = true; },
                     "renaming " + work + " to " + report + ": Input/output error"});
    for (const Case& c : cases) {
        std::ofstream(report, std::ios::binary) << older;
        c.inject();
        RecordFile file;
        std::string line, failure;
        const bool started = StartImportReport(file, ImportReportWidth);
        if (started) WriteImportReport(file, 1, ImportReportWidth, line);
        // Only FinishImportReport fills `failure`, so an error in an earlier write has to be kept
        // until then. This holds even for a limit of 0 bytes, where the first write already fails.
        const bool finished = started && FinishImportReport(file, failure);
        ResetWriteFailures();
        EXPECT_FALSE(finished) << c.what;
        EXPECT_EQ(WithoutWorkNameTails(failure), c.failure) << c.what;
        EXPECT_EQ(FileText(report), older) << c.what;
        // No work file may stay beside the older report, whichever step failed.
        EXPECT_EQ(ReplacementFilesOf(report), std::vector<std::string>{}) << c.what;
    }
}

// 31900 lines use up the codes 101 to 32000, so one more comment would need 32001. New texts then
// get code 1, while texts already in the file are still found.
TEST_F(ImportReportTest, FullCommentFileGivesNoCommentAndWarnsOnce)
{
    {
        // The inner block closes the stream, so all lines are on disk before the size is taken.
        std::ofstream out(commentFile(), std::ios::binary);
        for (int i = 1; i <= 31900; ++i) out << "c" << i << "\r\n";
    }
    const auto sizeBefore = std::filesystem::file_size(commentFile());
    // Two rounds, because the message must come at the first refusal only.
    for (int round = 0; round < 2; ++round) {
        std::string text = "new comment";
        int code = 0;
        LookupOrAddMarkerComment(text, code, "");
        EXPECT_EQ(code, 1);
    }
    std::string text = "c31900";
    int code = 0;
    LookupOrAddMarkerComment(text, code, "");
    EXPECT_EQ(code, 32000);
    EXPECT_EQ(std::filesystem::file_size(commentFile()), sizeBefore);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "max.number of marker codes of 32000 within comment.fil reached - please create a new "
                             "project directory or edit comment.fil file");
    EXPECT_FALSE(CommentLimitWarning);
}

// COMMENT.FIL can't be created in a folder that doesn't exist; the lookup answers with code 1
// instead of a new code.
TEST_F(ImportReportTest, MissingProjectFolderGivesNoComment)
{
    ProjectDirectory = dir.file("nowhere");
    std::string text = "clay";
    int code = 0;
    LookupOrAddMarkerComment(text, code, "");
    EXPECT_EQ(code, 1);
}

TEST_F(ImportReportTest, PackedDosDate)
{
    // Little-endian, time word first. 0x5C6B holds hour 11, minute 35 and 11 two-second steps, so
    // 22 seconds; 0x474A holds year 35 after 1980, month 10 and day 10.
    const std::uint8_t stamp[4] = {0x6B, 0x5C, 0x4A, 0x47};
    PackedDateTimeToText(stamp);
    EXPECT_EQ(AcquisitionDate, "2015-10-10 11:35:22");
    // Month and day 0 are not real dates but are printed as they are; only the year gets its base
    // of 1980.
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    EXPECT_EQ(PackedDateTimeText(zero), "1980-00-00 00:00:00");
}

TEST_F(ImportReportTest, ReportBlockOfOneFile)
{
    ImportInputFileName = "/data/LINE1.DZT";
    ImportDataFilePath = "/proj/ROHDATA/LINE1.DAT";
    // Data type 0 selects the three coordinate lines with begin and end. Each number fills 11
    // characters after its colon, with three decimals for coordinates and four for increments.
    DataType = 0;
    XStart = 12.5;
    XEnd = 37.25;
    YStart = -3;
    YEnd = -3;
    NumberOfTraces = 100;
    TraceIncrement = 0.25f;
    SamplesPerTrace = 512;
    TimeIncrement = 0.1f;
    TimeDimension = "ns";
    DistanceDimension = "FOOT";
    SampleFormat = 0;
    ImportFileFlipped = true;
    ImportFileProcessed = true;
    const auto lines = writeReport(3);
    const std::vector<std::string> expected = {
        "Report for digital converion on file " + ImportReportFileName(),
        "",
        "3.conversion:",
        "  inputfile: /data/LINE1.DZT",
        "  outputfile: /proj/ROHDATA/LINE1.DAT",
        "  XcoordBegin:     12.500 / XCoordEnd:     37.250",
        "  YcoordBegin:     -3.000 / YCoordEnd:     -3.000",
        "  ZcoordBegin:      0.000 / ZCoordEnd:      0.000",
        "  traces: 100 -  traceincrement:     0.2500",
        "  samples: 512 -  timeincrement:     0.1000",
        "  time unit: ns -  sample format: old 16 bit integer",
        "  distance unit: FOOT -  line from the recording",
        "  file has been flipped",
        "  file has been processed based on importprocessingflow.pfl",
        "",
    };
    // Comparing the whole list also catches an extra or missing line, including the blank one that
    // closes the block.
    EXPECT_EQ(lines, expected);
}

TEST_F(ImportReportTest, ReportLinesByDataTypeAndCombinedFiles)
{
    // With combined files one block covers them all: file number 2 with 2 chosen files gives
    // "1.-2.conversion:" and one input line for each name, joined to the source directory.
    ConversionSequence = "combine lines/shots";
    MeanderingChecked = true;
    ImportFileFlipped = true;
    ProfileStartPosition = 5;
    ProfileEndPosition = 1;
    ImportSourceDirectory = "/src";
    ChosenInputFileNames = {"A.SGY", "B.SGY"};
    ChosenInputFileCount = 2;
    DataType = 2;
    auto lines = writeReport(2);
    ASSERT_GE(lines.size(), 12u);
    EXPECT_EQ(lines[2], "1.-2.conversion:");
    EXPECT_EQ(lines[3], "1. inputfile: /src/A.SGY");
    EXPECT_EQ(lines[4], "2. inputfile: /src/B.SGY");
    // Data type 2 has no coordinate lines, but three blank lines keep their place, so the later
    // lines don't move.
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "");
    EXPECT_EQ(lines[13], "  XFlip3D - every 2. file has been flipped starting at 1. file");

    // Without combining there is one input line instead of two, so every later line moves up by
    // one: the coordinates start at index 5 and the flip line is at 12.
    ConversionSequence = "no";
    // Data type 1 prints the same fields with other meanings: X is the receiver range, YStart the
    // receiver's lateral offset, ZStart the shot position and ZEnd the shot's lateral offset.
    DataType = 1;
    XStart = 1;
    XEnd = 2;
    YStart = 3;
    ZStart = 4;
    ZEnd = 5;
    lines = writeReport(1);
    EXPECT_EQ(lines[5], "  rec.start:      1.000 / rec.end:      2.000");
    EXPECT_EQ(lines[6], "  rec. lat.offset:      3.000");
    EXPECT_EQ(lines[7], "  shot pos.:      4.000 / shot lat.offset:      5.000");
    EXPECT_EQ(lines[12], "  file has been flipped");
}

// A path longer than a line is kept whole: it goes on in the next lines.
TEST_F(ImportReportTest, ALongPathGoesOnInTheNextLines)
{
    ImportDataFilePath = "/" + std::string(300, 'p') + ".DAT";
    const auto lines = writeReport(1);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[4], "  outputfile:");
    // The path has 305 characters. After four blanks of indent, 156 fit on the first line and 149
    // go on the next; the label stands alone because no part of the path is put beside it.
    EXPECT_EQ(lines[5].size(), 160u);
    EXPECT_EQ(lines[5].substr(0, 4) + lines[6].substr(0, 4), "        ");
    EXPECT_EQ(lines[5].substr(4) + lines[6].substr(4), ImportDataFilePath);
}

TEST_F(ImportReportTest, HeaderExtentFromTracePositions)
{
    struct Pos {
        double rx, ry, sx, sy;
    } traces[] = {{5, 1, 100, 2}, {3, 4, 7, 7}, {8, -2, 9, 9}};
    for (int i = 0; i < 3; ++i) {
        CurrentTraceHeader.ReceiverX = traces[i].rx;
        CurrentTraceHeader.ReceiverY = traces[i].ry;
        CurrentTraceHeader.ShotX = traces[i].sx;
        CurrentTraceHeader.ShotY = traces[i].sy;
        // Trace numbers count from 1. Trace 1 has to set the extent rather than widen it: a 0 left
        // from before would keep XStart at 0 instead of 3.
        UpdateHeaderExtentFromTrace(i + 1);
    }
    EXPECT_EQ(XStart, 3);
    EXPECT_EQ(XEnd, 8);
    EXPECT_EQ(YStart, -2);
    EXPECT_EQ(YEnd, 4);
    // The shot comes from the first trace alone; the later shots (7, 7) and (9, 9) change nothing.
    // Z holds the shot's position and offset here, the same values as ShotPosition and ShotOffset.
    EXPECT_EQ(ZStart, 100);
    EXPECT_EQ(ZEnd, 2);
    EXPECT_EQ(ShotPosition, 100.0f);
    EXPECT_EQ(ShotOffset, 2.0f);
}
