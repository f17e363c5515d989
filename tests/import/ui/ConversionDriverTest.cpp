// The conversion driver: the format table, the outputs of the conversion sequences, the
// trace limit, the split into continuation files, Cancel, failures on the way (a refused
// file, a read error, a write error), a missing input, and a second start while one runs.

#include "ConversionTestSupport.h"
#include "base/BaseTestSupport.h"
#include "support/PausedRuns.h"
#include "support/WorkFileNames.h"

#include "base/DataFileOperations.h"
#include "display/ui/DataShow.h"
#include "display/ui/MainForms.h"
#include "platform/AnsiText.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"

#include <QLabel>

#include <csignal>
#include <sys/resource.h>

namespace {

// A reader of plain little-endian float traces that fails, or meets a read error, where told.
class ScriptedReader final : public FormatReader {
public:
    // FileIndex and TraceCounter both count from 1, so the default 0 matches no file and no trace
    // and leaves the event switched off. The trace number is that of the trace about to be read:
    // with 4, three traces have been delivered before the event.
    int failInFile = 0, failAtTrace = 0;       // Failed with a message
    int errorInFile = 0, errorAtTrace = 0;     // a read error (I/O result 5)
    bool split = false;
    bool severalFiles = false;
    // Compared with the 1-based TraceCounter, so 0 leaves the end of the input to the file itself.
    int endAfter = 0; // the reader ends its input after this many traces
    int pauseAtTrace = 0;       // `pause` runs once before this trace of the first file is read
    std::function<void()> pause;
    // Not owned: the test's vector must outlive the run. Null records nothing.
    std::vector<std::string>* headerInputs = nullptr;

    // readHeader below sets neither the sample count nor the time increment, so a run uses the
    // values that were set before it started.
    bool timeIncrementFromWindow() const override { return true; }
    bool recordingInSeveralFiles() const override { return severalFiles; }
    bool splitsAtMaxTracesPerFile() const override { return split; }
    // The inputs are bare traces without a header, so no bytes are consumed here. Noting the path
    // lets a test see which files the driver really opened, and in which order.
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        if (headerInputs) headerInputs->push_back(run.InputFilePath);
        return HeaderStepResult::Ok;
    }
    // The scripted events are checked before any bytes are read, so the trace they name is not
    // consumed. Refusal comes first, then the pause, then the read error, and a pause set for the
    // same trace as an error still runs.
    TraceStepResult readTrace(ImportRunState& run) override
    {
        if (run.FileIndex == failInFile && run.TraceCounter == failAtTrace) {
            // The message is shown here, before Failed is returned. The tests expect it as the
            // sole message, so the driver must not add one of its own.
            ShowErrorAbort("scripted reader refuses the file");
            return TraceStepResult::Failed;
        }
        if (pause && run.FileIndex == 1 && run.TraceCounter == pauseAtTrace) {
            // The callback is moved to a local and the member cleared before the call. A
            // moved-from std::function has an unspecified value, so without the explicit nullptr
            // it might run again; the local also keeps the callable alive while it executes.
            const std::function<void()> now = std::move(pause);
            pause = nullptr;
            now();
        }
        if (run.FileIndex == errorInFile && run.TraceCounter == errorAtTrace) {
            // The number must be set before InputError is returned, because the driver's message
            // and report line quote it ("error 5 during reading ...").
            SetIOResult(5);
            return TraceStepResult::InputError;
        }
        if (!ReadRawBytes(run, 0, 4u * SamplesPerTrace)) return TraceStepResult::InputError;
        // Samples are stored from index 1, hence the + 1. With 8 samples, 32 bytes go to
        // TraceSamples[1] to [8]. The raw copy takes the file's little-endian floats as the
        // machine's own.
        std::memcpy(TraceSamples.data() + 1, run.RawBuffer.data(), 4u * SamplesPerTrace);
        CurrentTraceHeader.TraceNumber = run.TraceCounter;
        // The end is flagged while this trace is still returned as Trace, so it is converted too:
        // endAfter = 4 yields four traces, not three.
        if (run.TraceCounter == endAfter) run.EndOfInput = true;
        return TraceStepResult::Trace;
    }
};

} // namespace

class ConversionDriver : public ConversionTest {
protected:
    // Runs the driver with a reader supplied by the test, past the format table's own. The result
    // is the driver's failed flag, so true means the run failed.
    bool runWith(std::unique_ptr<FormatReader> reader, int maxTraces = ImportTraceLimit, int code = 42)
    {
        bool failed = false;
        ConvertImportFilesWithReader(maxTraces, failed, code, std::move(reader));
        return failed;
    }

    // Goes through the format table, so the reader is the one registered for the code. As in
    // runWith, true means failure.
    bool runFormat(int code, int maxTraces = ImportTraceLimit)
    {
        bool failed = false;
        ConvertImportFiles(maxTraces, failed, code);
        return failed;
    }

    static std::string fileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }
};

TEST_F(ConversionDriver, TheFormatTableHoldsEveryCodeWithItsNames)
{
    // Compared entry by entry, so the order of the table and of the names within an entry counts.
    // The codes have gaps at 43, 44, 48 and 49.
    const std::vector<std::pair<int, std::vector<std::string>>> expected = {
        {1, {"RADAN", "RADAN_ANALOG"}}, {2, {"FREE 8BIT"}}, {3, {"CSP"}}, {4, {"BISON-2"}}, {5, {"PULSEEKKO"}},
        {6, {"TRS2000"}}, {7, {"BGREMR"}}, {8, {"RAMAC", "MALA RD3", "MALA RD7"}}, {9, {"ABEM"}},
        {10, {"GEOSCAN32"}}, {11, {"NWF"}}, {12, {"BGREMRNEW"}}, {13, {"NICOLET"}}, {14, {"UTSI"}},
        {15, {"BGREMRHELI"}}, {16, {"INFRASENSE"}}, {17, {"DMTKR"}}, {18, {"BGRBHRU"}}, {19, {"IDS"}},
        {20, {"SEGY"}}, {21, {"SEG2", "SEG2-RADAR"}}, {22, {"YOKOGAWA"}}, {23, {"FREE 16BIT"}}, {24, {"RADSYS"}},
        {25, {"FREE 32BIT"}}, {26, {"OSU DZ2"}}, {27, {"KGS"}}, {28, {"JSF"}}, {29, {"PS3-Sonne"}},
        {30, {"ASCII-MATRIX"}}, {31, {"ASCII-1COLUM"}}, {32, {"ASCII-1COLUM-ALPS"}}, {33, {"MALA RD6"}},
        {34, {"ASCII-3D-KOEHLER"}}, {35, {"FD-total wavefield"}}, {36, {"SES"}}, {37, {"ASCII-3COLUMS"}},
        {38, {"UWB-MEODAT"}}, {39, {"ASCII-GEOTOMCG"}}, {40, {"HP-network"}}, {41, {"FREE 64BIT FP"}},
        {42, {"FREE 32BIT FP"}}, {45, {"GEOSCANNERS_GSF"}}, {46, {"VIY"}}, {47, {"SEGY-PRISM"}}, {50, {"BITMAP"}},
    };
    const auto& table = ImportFormatTable();
    // An assertion that stops the test, because the loop below indexes the expected list by the
    // table's size.
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].code, expected[i].first);
        EXPECT_EQ(table[i].names, expected[i].second) << table[i].code;
        // Looks up each alias as well, so two formats sharing a name would show up here: the name
        // could give back just one of the two codes.
        for (const std::string& name : expected[i].second) EXPECT_EQ(ImportFormatCodeOf(name), expected[i].first);
    }
    for (int code : {2, 23, 25, 41, 42}) EXPECT_NE(FindImportFormat(code)->makeReader, nullptr) << code;
    for (int code : {43, 44, 48, 49, 0, 51}) EXPECT_EQ(FindImportFormat(code), nullptr) << code;
    // 0 is the answer for an unknown name; it cannot be mistaken for a format, since no entry has
    // code 0.
    EXPECT_EQ(ImportFormatCodeOf("radan"), 0) << "names are compared whole and case-sensitively";
    EXPECT_EQ(ImportFormatCodeOf("3D-Radar"), 0);
}

TEST_F(ConversionDriver, AFormatWithoutItsReaderGivesANoticeNamingIt)
{
    // A format of the table whose reader is not built (the test goes with the table as readers land).
    const ImportFormat* format = nullptr;
    // A format with at least two names is preferred, because then the last name, used first,
    // differs from the first name, used after the mismatch. The loop does not stop at a hit, so
    // the last such format is taken.
    for (const ImportFormat& f : ImportFormatTable())
        if (!f.makeReader && f.names.size() >= 2) format = &f;
    // Fallback when no such format has two names: takes the first one without a reader. Both
    // expected messages then carry the same name.
    for (const ImportFormat& f : ImportFormatTable())
        if (!format && !f.makeReader) format = &f;
    if (!format) GTEST_SKIP() << "every format has its reader";
    writeTraces("A.BIN", 2);
    choose({"A.BIN"});
    // The last alias is used to show that the notice repeats the name the user chose and not the
    // format's first name.
    const std::string name = format->names.back();
    ImportInputFormat = name;
    EXPECT_TRUE(runFormat(format->code));
    EXPECT_EQ(messages(), (std::vector<std::string>{"sorry format " + name + " is not implemented until now"}));
    ImportInputFormat = "SEGY";
    // Clears the first notice, so that the comparison below sees the second run's messages alone.
    Dialogs().reset();
    EXPECT_TRUE(runFormat(format->code)) << "a name of another code: the code's first name is shown";
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"sorry format " + format->names.front() + " is not implemented until now"}));
    EXPECT_FALSE(exists("IMPORT.REP"));
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
}

TEST_F(ConversionDriver, NoChosenFileConvertsNothingWithoutMessage)
{
    // Two forms of "nothing chosen" are tried: an empty list and a list holding one empty name.
    // Both count as failed, yet neither shows a message nor starts a report.
    choose({});
    EXPECT_TRUE(runFormat(42));
    choose({""});
    EXPECT_TRUE(runFormat(42));
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(exists("IMPORT.REP"));
}

TEST_F(ConversionDriver, OneOutputPairWithItsHeaderReportAndSlot)
{
    writeTraces("LINE1.BIN", 5, 1000.0f);
    choose({"LINE1.BIN"});
    EXPECT_FALSE(runFormat(42));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    // The input's stem is filled with underscores to eight characters: LINE1 becomes LINE1___.
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"LINE1___.DAT"}));
    EXPECT_TRUE(filesContaining(".~new-").empty());
    EXPECT_TRUE(exists("MESSROH.PAR"));
    EXPECT_EQ(SlotFileName[1], dir.file("LINE1___.DAT"));
    EXPECT_TRUE(reportHas("Report for digital converion on file " + dir.file("IMPORT.REP")));
    EXPECT_TRUE(reportHas("1.conversion:"));
    EXPECT_TRUE(reportHas("  outputfile: " + dir.file("LINE1___.DAT")));

    // readOutput also loads the file's header into the global parameters, so the checks on
    // NumberOfTraces, SamplesPerTrace and TimeIncrement that follow are checks of what was
    // written. They must come after this call.
    const auto traces = readOutput("LINE1___.DAT");
    EXPECT_EQ(NumberOfTraces, 5);
    EXPECT_EQ(SamplesPerTrace, 8);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.5f);
    ASSERT_EQ(traces.size(), 5u);
    // The test inputs hold base + 100 * trace + sample, both counted from 0: 1000 + 4 * 100 + 7 =
    // 1407.
    EXPECT_EQ(traces[4].samples[7], 1407.0f);
    EXPECT_EQ(progress.maximum, 1000); // a thousand positions a file
    EXPECT_EQ(progress.steps, 1);
    EXPECT_EQ(progress.position, 1000);
    EXPECT_TRUE(progress.showsLine("input file: " + dir.file("LINE1.BIN")));
    EXPECT_TRUE(progress.showsLine("output file: " + dir.file("LINE1___.DAT")));
}

// "apply processing flow" with a flow that stops at its second step: the refusal names the output
// by its name, not the work name it is written under while the flow runs, the output is the
// unprocessed conversion, and IMPORT.REP says at which step the flow stopped.
TEST_F(ConversionDriver, AnImportFlowThatStopsNamesTheOutputAndIsSaidInTheReport)
{
    // Value-initialised, so the entries after the two steps set below are empty.
    ProcessingHistoryType flow{};
    for (const auto& [k, line] : {std::pair{0, "subtract-mean(dewow) 0 0 0 0 0 2 0 0 0"},
                                  std::pair{1, "AGC-Gain 0 0 0 0 0 0 1 100 0"}}) {
        StepParameters step;
        ASSERT_TRUE(ParseStepLine(line, step)) << line;
        // k counts from 0 while the messages count steps from 1: flow[1] is the "step 2" named
        // below.
        flow[static_cast<std::size_t>(k)] = StepRecordOf(step);
    }
    // The driver finds the flow under this fixed name, so the file must be in place before the run
    // starts.
    ASSERT_TRUE(WriteProcessingFlowFile(dir.file("importprocessingflow.pfl"), flow));
    ApplyProcessingFlowChecked = true;
    writeTraces("LINE1.BIN", 5, 1000.0f);
    choose({"LINE1.BIN"});
    // A flow that stops does not make the conversion fail; the output is still committed.
    EXPECT_FALSE(runFormat(42));
    EXPECT_EQ(messages(), std::vector<std::string>{"AGC-Gain (step 2): p4 (window length) = 0 is not valid (valid: above "
                                                   "0) - the step was not run - in the import processing flow over " +
                                                   dir.file("LINE1___.DAT")});
    EXPECT_TRUE(filesContaining(".~new-").empty());
    const auto lines = reportLines();
    // Searches for the whole line, including its two leading spaces, so that the step number and
    // the outcome are checked together.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "  importprocessingflow.pfl stopped at step 2 (AGC-Gain) - the file has not been processed"),
              lines.end())
        << testing::PrintToString(lines);
    // The line for a stopped flow reads "has not been processed", so it cannot match this text by
    // accident.
    EXPECT_FALSE(reportHas("file has been processed"));
    const auto traces = readOutput("LINE1___.DAT");
    ASSERT_EQ(traces.size(), 5u);
    // The first step was valid and came before the refused one, yet no trace of its result may
    // remain: 1000 + 400 + 7.
    EXPECT_EQ(traces[4].samples[7], 1407.0f); // as converted
}

TEST_F(ConversionDriver, SequenceNoWritesAllFilesIntoOneOutputFinishedAfterTheLast)
{
    ConversionSequence = "no";
    // The bases lie 10000 apart, so a sample value tells which file its trace came from.
    writeTraces("A1.BIN", 2, 0.0f);
    writeTraces("A2.BIN", 3, 10000.0f);
    writeTraces("A3.BIN", 1, 20000.0f);
    choose({"A1.BIN", "A2.BIN", "A3.BIN"});
    EXPECT_FALSE(runFormat(42));
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"A1______.DAT"}));
    const auto traces = readOutput("A1______.DAT");
    // 2 + 3 + 1 traces. Index 2 is therefore the first trace of A2 and index 5 the single trace of
    // A3.
    ASSERT_EQ(traces.size(), 6u);
    EXPECT_EQ(traces[2].samples[0], 10000.0f);
    EXPECT_EQ(traces[5].samples[0], 20000.0f);
    EXPECT_EQ(progress.steps, 3);
    // Three files at a thousand positions each, although they share one output.
    EXPECT_EQ(progress.position, 3000);
}

// One large input: the bar moves with the bytes read while its traces are converted, not
// only when the file is done. 100 traces of equal size, the bar set every 10 traces: after
// trace 10k it stands at k tenths of the file.
TEST_F(ConversionDriver, TheProgressFollowsTheTracesOfASingleFile)
{
    writeTraces("LINE1.BIN", 100, 0.0f);
    choose({"LINE1.BIN"});
    EXPECT_FALSE(runFormat(42));
    EXPECT_EQ(progress.maximum, 1000);
    std::vector<int> within;
    // The positions 0 and 1000 are left out, since they would also be set by a bar that moves only
    // at the start and end of a file.
    for (int p : progress.positions)
        if (p > 0 && p < 1000) within.push_back(p);
    // Traces 10, 20, ..., 90 read: 9 positions strictly between the file's start and end
    // (the 100th trace's update may land on the end), rising by a tenth of the file.
    ASSERT_GE(within.size(), 9u);
    // For k = 0 the expected position is 100, for k = 8 it is 900. The tolerance of 15 allows for
    // rounding and for bytes read slightly ahead or behind, but not for a skipped update, which
    // would be off by 100.
    for (std::size_t k = 0; k < 9; ++k) EXPECT_NEAR(within[k], 100 * int(k + 1), 15) << k;
    EXPECT_EQ(progress.position, 1000);
}

TEST_F(ConversionDriver, CombineLinesNumbersTheEnsemblesByFile)
{
    ConversionSequence = "combine lines/shots";
    // Two traces per file, so index 1 is the last trace of the first file and index 2 the first of
    // the second: the ensemble number must change exactly there.
    writeTraces("S1.BIN", 2);
    writeTraces("S2.BIN", 2);
    choose({"S1.BIN", "S2.BIN"});
    EXPECT_FALSE(runFormat(42));
    const auto traces = readOutput("S1______.DAT");
    ASSERT_EQ(traces.size(), 4u);
    EXPECT_EQ(int(traces[1].header.EnsembleNo), 1);
    EXPECT_EQ(int(traces[2].header.EnsembleNo), 2);
}

TEST_F(ConversionDriver, FilesOfOneOutputMustHaveEqualSampleCounts)
{
    ConversionSequence = "no";
    writeTraces("E1.BIN", 2);
    // writeTraces takes its trace length from this global, so it is lowered just for writing
    // E2.BIN and put back before the run.
    SamplesPerTrace = 4;
    writeTraces("E2.BIN", 2);
    SamplesPerTrace = 8;
    choose({"E1.BIN", "E2.BIN"});
    // The second file's header states another sample count.
    class ShorterSecond final : public FormatReader {
    public:
        HeaderStepResult readHeader(ImportRunState& run) override
        {
            // The header step is where the count changes: 8 for the first file, 4 for the next.
            // The driver has to notice it before traces of the second length reach the shared
            // output.
            SamplesPerTrace = run.FileIndex == 1 ? 8 : 4;
            TimeIncrement = 0.5f;
            return HeaderStepResult::Ok;
        }
        TraceStepResult readTrace(ImportRunState& run) override
        {
            // The bytes are read but not copied to TraceSamples; this test looks at trace counts
            // and messages, not at sample values.
            return ReadRawBytes(run, 0, 4u * SamplesPerTrace) ? TraceStepResult::Trace : TraceStepResult::InputError;
        }
    };
    // The second file is refused: the output holds the first file's traces.
    EXPECT_TRUE(runWith(std::make_unique<ShorterSecond>()));
    EXPECT_EQ(messages(), (std::vector<std::string>{"number of samples must be equal for all original files"}));
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"E1______.DAT"}));
    EXPECT_EQ(readOutput("E1______.DAT").size(), 2u);
    // Checked after readOutput, so this is the count in the committed header: the refused file's 4
    // must not have got into it.
    EXPECT_EQ(SamplesPerTrace, 8);
    EXPECT_TRUE(filesContaining(".~new-").empty());
    EXPECT_TRUE(reportHas("not converted: " + dir.file("E2.BIN") +
                          " - number of samples must be equal for all original files"));
}

TEST_F(ConversionDriver, TheTraceLimitFinishesTheOutputWithTheTracesWrittenAndSaysSo)
{
    writeTraces("BIG.BIN", 7);
    writeTraces("NEXT.BIN", 2);
    ConversionSequence = "parallel lines";
    choose({"BIG.BIN", "NEXT.BIN"});
    // A limit of 5 against 7 traces. Reaching it is not a failure: the output is finished and the
    // flag stays false.
    EXPECT_FALSE(runFormat(42, 5));
    EXPECT_EQ(messages(), (std::vector<std::string>{"max. number 5 of traces reached"}));
    const auto traces = readOutput("BIG_____.DAT");
    EXPECT_EQ(NumberOfTraces, 5) << "the header counts the traces written";
    ASSERT_EQ(traces.size(), 5u);
    // The fifth trace of a file with base 0 starts with 4 * 100 = 400, so the traces kept are the
    // first five.
    EXPECT_EQ(traces[4].samples[0], 400.0f);
    EXPECT_FALSE(exists("NEXT____.DAT")) << "the run ends at the limit";
    EXPECT_TRUE(reportHas("max. number 5 of traces reached in " + dir.file("BIG.BIN")));
    EXPECT_TRUE(reportHas("not converted: " + dir.file("NEXT.BIN")));
    EXPECT_EQ(SlotFileName[1], dir.file("BIG_____.DAT"));
}

// The message belongs to traces left over, not to the count itself: with five traces and a limit
// of 5 nothing is cut off, so nothing is said.
TEST_F(ConversionDriver, ExactlyTheLimitIsNoLimit)
{
    writeTraces("FIVE.BIN", 5);
    choose({"FIVE.BIN"});
    EXPECT_FALSE(runFormat(42, 5));
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(readOutput("FIVE____.DAT").size(), 5u);
}

TEST_F(ConversionDriver, CancelDuringFileTwoOfFiveEndsItCleanlyAndLeavesTheRestUntouched)
{
    ConversionSequence = "parallel lines";
    std::vector<std::string> names;
    for (int i = 1; i <= 5; ++i) {
        names.push_back("L" + std::to_string(i) + ".BIN");
        writeTraces(names.back(), 25);
    }
    choose(names);
    // Runs whenever the driver lets events through, as a click on Cancel would. Both lines are
    // asked for, because file 1 shows trace 10 as well. With 25 traces a file, the Cancel falls in
    // the middle of the second.
    progress.onEvents = [this] {
        if (progress.showsLine("file 2 of 5 files") && progress.showsLine("import trace no: 10")) CancelRequested = true;
    };
    // A cancelled run is not a failed one: the output in progress is closed with the traces it has
    // and shown like a complete one.
    EXPECT_FALSE(runFormat(42));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"L1______.DAT", "L2______.DAT"}));
    EXPECT_EQ(readOutput("L1______.DAT").size(), 25u);
    const auto second = readOutput("L2______.DAT");
    EXPECT_EQ(NumberOfTraces, 10) << "the trace that saw the Cancel is the last";
    EXPECT_EQ(second.size(), 10u);
    EXPECT_TRUE(exists("L2______.PAR"));
    EXPECT_TRUE(reportHas("conversion cancelled during file 2 of 5 files"));
    // The names are stored from index 0, so file i is names[i - 1]; files 3 to 5 were never
    // started.
    for (int i = 3; i <= 5; ++i) EXPECT_TRUE(reportHas("not converted: " + dir.file(names[i - 1]))) << i;
    EXPECT_EQ(SlotFileName[1], dir.file("L2______.DAT"));
}

TEST_F(ConversionDriver, AMissingInputGivesAMessageAndLeavesTheMainWindowsFile)
{
    // A name no conversion here would produce, so that any write to the slot is noticed.
    SlotFileName[1] = "/data/shown/PROFILE.DAT";
    choose({"MISSING.BIN"});
    EXPECT_TRUE(runFormat(42)) << "nothing was converted";
    EXPECT_EQ(messages(), (std::vector<std::string>{"error during assigning import file " + dir.file("MISSING.BIN")}));
    EXPECT_EQ(SlotFileName[1], "/data/shown/PROFILE.DAT");
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
    EXPECT_TRUE(reportHas("not converted: " + dir.file("MISSING.BIN")));
}

TEST_F(ConversionDriver, AMissingLaterInputEndsTheRunWithTheEarlierOutputsComplete)
{
    ConversionSequence = "parallel lines";
    writeTraces("P1.BIN", 3);
    writeTraces("P3.BIN", 3);
    // P2.BIN is chosen but was not written. P3.BIN exists and could be converted, which shows that
    // the run stops at the gap and does not skip over it.
    choose({"P1.BIN", "P2.BIN", "P3.BIN"});
    // Not a failure, unlike the missing single input of the test above, because one output was
    // already complete.
    EXPECT_FALSE(runFormat(42));
    EXPECT_EQ(messages(), (std::vector<std::string>{"error during assigning import file " + dir.file("P2.BIN")}));
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"P1______.DAT"}));
    EXPECT_TRUE(reportHas("not converted: " + dir.file("P3.BIN")));
}

TEST_F(ConversionDriver, AReaderFailureRemovesThePartialOutputAndFailsTheRun)
{
    ConversionSequence = "parallel lines";
    writeTraces("G1.BIN", 4);
    writeTraces("G2.BIN", 6);
    choose({"G1.BIN", "G2.BIN"});
    auto reader = std::make_unique<ScriptedReader>();
    // Three traces of the second file are through before the refusal at trace 4, so there is a
    // partial output to remove.
    reader->failInFile = 2;
    reader->failAtTrace = 4;
    // A refusal fails the whole run even though G1 was converted before it and its output stays.
    EXPECT_TRUE(runWith(std::move(reader)));
    EXPECT_EQ(messages(), (std::vector<std::string>{"scripted reader refuses the file"}));
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"G1______.DAT"}));
    EXPECT_FALSE(exists("G2______.PAR"));
    EXPECT_TRUE(filesContaining(".~new-").empty());
    EXPECT_EQ(readOutput("G1______.DAT").size(), 4u);
    EXPECT_TRUE(reportHas("conversion failed: " + dir.file("G2.BIN")));
    EXPECT_TRUE(reportHas("the unfinished outputfile " + dir.file("G2______.DAT") + " has been removed"));
}

TEST_F(ConversionDriver, AFailedOutputLeavesAnEarlierFileOfItsNameAsItWas)
{
    // Fixes the otherwise unforeseeable part of the work name, so that the report line below can
    // be compared in full.
    FixedWorkNameTail = "KEEPWORK";
    writeTraces("KEEP.BIN", 4);
    // Three bytes stand for the user's earlier output; their count is enough to see later that the
    // file was not touched.
    writeInput("KEEP____.DAT", {1, 2, 3});
    // Without the question about overwriting, the run goes straight on to its work file, and only
    // the failure decides what happens to the earlier output.
    CheckExistingFiles = false;
    choose({"KEEP.BIN"});
    auto reader = std::make_unique<ScriptedReader>();
    reader->failInFile = 1;
    reader->failAtTrace = 3;
    EXPECT_TRUE(runWith(std::move(reader)));
    EXPECT_EQ(std::filesystem::file_size(dir.file("KEEP____.DAT")), 3u);
    // The report must not tell the user that the kept file was removed.
    EXPECT_TRUE(reportHas("the unfinished outputfile " + dir.file("KEEP____.~new-KEEPWORK.DAT") +
                          " has been removed - the earlier " + dir.file("KEEP____.DAT") + " is kept as it was"));
}

TEST_F(ConversionDriver, AReadErrorIsReportedAsSuchAndTheFileEndsCleanly)
{
    CheckDiskSpaceSetting = true;
    ConversionSequence = "parallel lines";
    writeTraces("R1.BIN", 6);
    writeTraces("R2.BIN", 2);
    choose({"R1.BIN", "R2.BIN"});
    auto reader = std::make_unique<ScriptedReader>();
    reader->errorInFile = 1;
    // The error comes in place of trace 4, so traces 1 to 3 are kept. This differs from a refusal
    // by the reader: the output is finished, the run does not count as failed, and the next file
    // follows.
    reader->errorAtTrace = 4;
    EXPECT_FALSE(runWith(std::move(reader)));
    EXPECT_EQ(messages(), (std::vector<std::string>{"error 5 during reading import file " + dir.file("R1.BIN")}));
    EXPECT_EQ(readOutput("R1______.DAT").size(), 3u);
    EXPECT_EQ(NumberOfTraces, 3);
    EXPECT_EQ(readOutput("R2______.DAT").size(), 2u) << "the next file is converted";
    EXPECT_TRUE(reportHas("read error 5 after trace 3 - the rest of the file was not converted"));
}

TEST_F(ConversionDriver, AWriteErrorRemovesThePartialOutputAndFailsTheRun)
{
    CheckDiskSpaceSetting = false;
    SamplesPerTrace = 64;
    ConversionSequence = "parallel lines";
    FixedWorkNameTail = "FULLWORK";
    writeTraces("W1.BIN", 2);
    // Both inputs must be written before the limit is set: this one alone is 100 * 64 * 4 = 25600
    // bytes, above the 20000 allowed later.
    writeTraces("W2.BIN", 100); // 100 records of 418 bytes do not fit the file size limit
    choose({"W1.BIN", "W2.BIN"});
    // Going over the limit raises SIGXFSZ, which by default ends the process. With the signal
    // ignored, the write fails with EFBIG instead, whose text "File too large" the message below
    // carries.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit is lowered, so it may be raised again afterwards. W1 needs 2 * 418 = 836
    // bytes and fits; W2 needs 41800 and can get no further than 47 whole records (19646 bytes).
    small.rlim_cur = 20000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and checked only after the limit is back, so that nothing but the
    // conversion runs under it.
    const bool failed = runWith(std::make_unique<ScriptedReader>());
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"error during writing " + dir.file("W2______.~new-FULLWORK.DAT") + ": File too large"}));
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"W1______.DAT"}));
    EXPECT_TRUE(filesContaining(".~new-").empty());
    EXPECT_FALSE(exists("W2______.PAR"));
    EXPECT_TRUE(reportHas("conversion failed: " + dir.file("W2.BIN")));
}

TEST_F(ConversionDriver, AnOutputNamingAnInputIsRefused)
{
    // With this setting the output takes ImportOutputName and not a name made from the input,
    // which is how it can meet the input itself.
    FileNameSpecification = "manual input";
    ImportOutputName = "SAME____";
    writeTraces("SAME____.DAT", 3);
    // Turns the overwrite question off, so the refusal has to come from comparing the output with
    // the chosen inputs.
    CheckExistingFiles = false;
    choose({"SAME____.DAT"});
    EXPECT_TRUE(runFormat(42));
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("is one of the import files"), std::string::npos);
    EXPECT_EQ(std::filesystem::file_size(dir.file("SAME____.DAT")), 3u * 8u * 4u) << "the input is untouched";
}

TEST_F(ConversionDriver, AnExistingOutputIsReplacedOnlyAfterTheQuestion)
{
    writeTraces("Q.BIN", 2);
    writeInput("Q_______.DAT", {9});
    choose({"Q.BIN"});
    // The answer must be queued before the run, which asks during the conversion. Cancel counts as
    // a failed run and leaves the one-byte file alone.
    Dialogs().queueAnswer(mbCancel);
    EXPECT_TRUE(runFormat(42));
    EXPECT_EQ(messages(), (std::vector<std::string>{" outputfile already exists - overwrite"}));
    EXPECT_EQ(std::filesystem::file_size(dir.file("Q_______.DAT")), 1u);

    // Drops the message of the first run before the second answer is queued.
    Dialogs().reset();
    Dialogs().queueAnswer(mbOK);
    EXPECT_FALSE(runFormat(42));
    EXPECT_EQ(readOutput("Q_______.DAT").size(), 2u);
}

TEST_F(ConversionDriver, LongInputsSplitIntoContinuationFilesAlongTheProfile)
{
    // Ten traces at four per file give outputs of 4, 4 and 2 traces.
    MaxTracesPerFile = 4;
    ProfileNumber = 3;
    TraceIncrement = 1.0f;
    XStart = 0.0;
    XEnd = 100.0;
    writeTraces("LONG.BIN", 10);
    choose({"LONG.BIN"});
    auto reader = std::make_unique<ScriptedReader>();
    // The split depends on the reader as well: MaxTracesPerFile takes effect here because the
    // reader says it may be split.
    reader->split = true;
    EXPECT_FALSE(runWith(std::move(reader)));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    // The list is in character order, where digits come before the underscore, so the first output
    // stands last. The continuations end in their profile numbers, which rise by 10: 3, 13, 23.
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"LONG__13.DAT", "LONG__23.DAT", "LONG____.DAT"}));
    EXPECT_EQ(readOutput("LONG____.DAT").size(), 4u);
    EXPECT_EQ(ProfileNumber, 3);
    // Must be worked out before the next readOutput, which replaces XStart with the continuation's
    // own start. The first output's start of 0 and increment of 1 would give 4.
    const double nextStart = XStart + 4.0 * TraceIncrement;
    const auto second = readOutput("LONG__13.DAT");
    EXPECT_EQ(ProfileNumber, 13);
    EXPECT_DOUBLE_EQ(XStart, nextStart) << "the continuation starts where the first output ends";
    ASSERT_EQ(second.size(), 4u);
    // The fifth trace of the input, 4 * 100: none is lost or repeated at the join. The last trace
    // of the third file is the tenth, 900.
    EXPECT_EQ(second[0].samples[0], 400.0f);
    const auto third = readOutput("LONG__23.DAT");
    EXPECT_EQ(ProfileNumber, 23);
    ASSERT_EQ(third.size(), 2u);
    EXPECT_EQ(third[1].samples[0], 900.0f);
}

TEST_F(ConversionDriver, AnInputEndingOnTheSplitCountStartsNoEmptyOutput)
{
    // Eight traces fill two outputs exactly. A third may be started only when another trace has
    // really been read.
    MaxTracesPerFile = 4;
    writeTraces("EVEN.BIN", 8);
    choose({"EVEN.BIN"});
    auto reader = std::make_unique<ScriptedReader>();
    reader->split = true;
    EXPECT_FALSE(runWith(std::move(reader)));
    EXPECT_EQ(filesEndingIn(".DAT").size(), 2u);
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
}

TEST_F(ConversionDriver, AStartWhileAConversionRunsIsRefused)
{
    writeTraces("OUTER.BIN", 30);
    choose({"OUTER.BIN"});
    int innerRuns = 0;
    bool innerFailed = false;
    // Starts a second conversion from inside the first one, as a click during event handling
    // could. The captured locals must live until the outer run returns, and they do, being
    // declared before it.
    progress.onEvents = [&] {
        ++innerRuns;
        EXPECT_TRUE(ConversionRunning());
        ConvertImportFiles(ImportTraceLimit, innerFailed, 42);
    };
    EXPECT_FALSE(runFormat(42));
    // Without this the test would also pass if the callback had never run and no second start had
    // been tried.
    EXPECT_GT(innerRuns, 0);
    EXPECT_TRUE(innerFailed);
    EXPECT_FALSE(ConversionRunning());
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"OUTER___.DAT"}));
    // The refused start must not disturb the globals of the running conversion: all 30 traces
    // arrive.
    EXPECT_EQ(readOutput("OUTER___.DAT").size(), 30u);
}

TEST_F(ConversionDriver, NanSamplesBecomeZeroWhenAsked)
{
    SamplesPerTrace = 2;
    std::vector<std::uint8_t> bytes;
    // Gives the traces {1, NaN} and {NaN, 2}, so the replacement is tried on the last sample of a
    // trace and on the first.
    for (float v : {1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 2.0f})
        PutLE(bytes, bytes.size(), v);
    writeInput("NAN.BIN", bytes);
    choose({"NAN.BIN"});
    CheckDataForNANValuesChecked = true;
    EXPECT_FALSE(runFormat(42));
    const auto traces = readOutput("NAN_____.DAT");
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].samples, (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(traces[1].samples, (std::vector<float>{0.0f, 2.0f}));
}

TEST_F(ConversionDriver, EveryTraceStepThTraceIsWritten)
{
    // Of five traces the second and fourth are written, not the first, third and fifth. Their
    // first samples are 100 and 300, and the header counts 2.
    TraceStep = 2;
    writeTraces("STEP.BIN", 5);
    choose({"STEP.BIN"});
    EXPECT_FALSE(runFormat(42));
    const auto traces = readOutput("STEP____.DAT");
    EXPECT_EQ(NumberOfTraces, 2);
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].samples[0], 100.0f);
    EXPECT_EQ(traces[1].samples[0], 300.0f);
}

TEST_F(ConversionDriver, TheFinishedOutputIsShownInTheMainWindow)
{
    // The window has to exist before the run, since the driver fills its label and loads the new
    // file into it.
    CreateMainForms();
    ASSERT_NE(DataShow, nullptr);
    writeTraces("SHOW.BIN", 3);
    choose({"SHOW.BIN"});
    EXPECT_FALSE(runFormat(42));
    const std::string output = dir.file("SHOW____.DAT");
    EXPECT_EQ(QStringToAnsi(DataShow->Image1Info->text()), output + " / traces: 3 / samples: 8");
    EXPECT_EQ(SlotFileName[1], output);
    ASSERT_FALSE(TraceDistanceTable.empty()) << "the trace headers of the new file are loaded";
    DestroyMainForms();
}

TEST_F(ConversionDriver, OneRecordingChosenInSeveralFilesIsConvertedOnceByItsLastName)
{
    writeTraces("LINE01.HD", 1);
    writeTraces("LINE01.DT1", 3);
    writeTraces("LINE02.DT1", 2);
    // LINE01.HD and LINE01.DT1 differ only in the extension and count as one recording, so three
    // chosen names come down to two inputs.
    choose({"LINE01.HD", "LINE01.DT1", "LINE02.DT1"});
    ConversionSequence = "parallel lines";
    std::vector<std::string> inputs;
    auto reader = std::make_unique<ScriptedReader>();
    reader->severalFiles = true;
    reader->headerInputs = &inputs;
    EXPECT_FALSE(runWith(std::move(reader)));
    // The header step ran once per recording, for LINE01 with the name chosen last.
    EXPECT_EQ(inputs, (std::vector<std::string>{dir.file("LINE01.DT1"), dir.file("LINE02.DT1")}));
    EXPECT_EQ(ChosenInputFileCount, 2);
    // The bar is scaled after the names have been merged: 2 * 1000, not 3 * 1000.
    EXPECT_EQ(progress.maximum, 2000);
}

TEST_F(ConversionDriver, AReaderMayEndItsInputBeforeTheFileEnds)
{
    writeTraces("STATED.BIN", 6);
    choose({"STATED.BIN"});
    auto reader = std::make_unique<ScriptedReader>();
    // The file holds six traces; the two after the stated end are left out without a message or a
    // failure.
    reader->endAfter = 4;
    EXPECT_FALSE(runWith(std::move(reader)));
    EXPECT_EQ(readOutput("STATED__.DAT").size(), 4u);
}

// Two conversions at once whose outputs have one name (one recording's name in two folders):
// conversion A pauses after its output file was made and part of it written, conversion B runs
// whole meanwhile. B's committed pair is B's whole output; A then commits its own whole (the
// last commit wins). No work file of either is left.
TEST_F(ConversionDriver, TwoConversionsOfOneOutputNameCommitOneWholeOutput)
{
    std::filesystem::create_directory(dir.path() / "other");
    writeTraces("LINE1.BIN", 40, 1000.0f);
    // A negative base and another trace count make B's bytes differ from A's in size and content,
    // so a mixture of the two could not pass for either.
    writeTraces("other/LINE1.BIN", 25, -7000.0f);
    CheckExistingFiles = false;
    choose({"LINE1.BIN"});
    // Kept because convert overwrites the directory, and A must be run again from here after B.
    const std::string source = ImportSourceDirectory;
    // Turns the failed flag round: true means success here, as the process helpers take it. Only
    // the source folder changes, so both conversions aim at the same output in the test folder.
    const auto convert = [this](const std::string& from, std::unique_ptr<ScriptedReader> reader) {
        ImportSourceDirectory = from;
        return !runWith(std::move(reader));
    };
    const auto convertB = [&] { return convert(dir.file("other"), std::make_unique<ScriptedReader>()); };
    const auto pair = [this] { return std::make_pair(FileBytes(dir.file("LINE1___.DAT")), FileBytes(dir.file("LINE1___.PAR"))); };
    // Makes the reference bytes of one undisturbed conversion. It runs in another process, so the
    // globals it changes do not carry over, and the pair is removed so that the next conversion
    // starts without an earlier output.
    const auto alone = [&](const std::function<bool()>& conversion) {
        EXPECT_TRUE(RunInAnotherProcess(conversion));
        const auto bytes = pair();
        std::filesystem::remove(dir.file("LINE1___.DAT"));
        std::filesystem::remove(dir.file("LINE1___.PAR"));
        return bytes;
    };
    const auto expectedA = alone([&] { return convert(source, std::make_unique<ScriptedReader>()); });
    const auto expectedB = alone(convertB);
    // Multiplied crosswise to avoid knowing the record size r: 40r * 25 equals 25r * 40. It would
    // also hold for two empty files, which the next line rules out.
    ASSERT_EQ(expectedA.first.size() * 25u, expectedB.first.size() * 40u); // 40 and 25 records
    ASSERT_FALSE(expectedA.first.empty());

    std::pair<std::vector<unsigned char>, std::vector<unsigned char>> committedByB;
    const PausedRunsOutcome runs = RunOneWhileTheOtherIsPaused(
        [&](const std::function<void()>& pause) {
            auto reader = std::make_unique<ScriptedReader>();
            // A stops with 29 of its 40 traces read, far enough in to have a work file that B
            // could damage.
            reader->pauseAtTrace = 30;
            reader->pause = pause;
            return convert(source, std::move(reader));
        },
        convertB, [&] { committedByB = pair(); });
    // If the pause was never reached, the two runs did not overlap and the comparisons below would
    // prove nothing.
    ASSERT_TRUE(runs.paused);
    EXPECT_TRUE(runs.secondDone);
    EXPECT_TRUE(committedByB == expectedB) << "B's committed pair is B's whole output";
    EXPECT_TRUE(runs.firstDone);
    EXPECT_TRUE(pair() == expectedA) << "the last commit replaces it whole";
    EXPECT_EQ(filesContaining(".~new-"), std::vector<std::string>{});
}

// Links planted at the work names of a conversion's pair - those every conversion of the name
// used to share ("<name>.partial.<ext>") and the one it works under now (made foreseeable here) -
// and at the output itself: the file they point to keeps its bytes. A conversion whose own work
// name is taken is refused and leaves the earlier pair as it was.
TEST_F(ConversionDriver, ALinkAtAConversionsWorkNameIsNeverWrittenThrough)
{
    // The target lies in a folder of its own, so it can be reached from the conversion's folder
    // only through the links.
    TempDir outside;
    const std::string victim = outside.file("victim");
    const std::vector<unsigned char> victimBytes = {'k', 'e', 'e', 'p'};
    WriteFileBytes(victim, victimBytes);
    writeTraces("LINE1.BIN", 6, 1000.0f);
    CheckExistingFiles = false;
    choose({"LINE1.BIN"});
    const auto plant = [&](const std::string& name) {
        std::filesystem::create_symlink(victim, dir.file(name));
        return dir.file(name);
    };
    struct Case {
        const char* where;
        std::vector<std::string> links;
        // The value expected from runWith: true where the conversion must give up because its work
        // name is taken.
        bool refused;
    } cases[] = {
        {"the shared work names", {"LINE1___.partial.DAT", "LINE1___.partial.PAR"}, false},
        {"the output pair", {"LINE1___.DAT", "LINE1___.PAR"}, false},
        {"its own work names", {"LINE1___.~new-PLANTED1.DAT", "LINE1___.~new-PLANTED1.PAR"}, true},
    };
    std::vector<unsigned char> converted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const auto before = std::filesystem::exists(dir.file("LINE1___.DAT")) ? FileBytes(dir.file("LINE1___.DAT"))
                                                                              : std::vector<unsigned char>{};
        // The earlier pair is cleared where the conversion should succeed, also because
        // create_symlink throws if the name exists. In the refused case it stays, since its
        // survival is what is tested.
        if (!before.empty() && !c.refused) {
            std::filesystem::remove(dir.file("LINE1___.DAT"));
            std::filesystem::remove(dir.file("LINE1___.PAR"));
        }
        std::vector<std::string> links;
        for (const std::string& name : c.links) links.push_back(plant(name));
        // Makes the conversion choose exactly the planted work names. It is cleared right after
        // the run, so that a later one does not take them.
        if (c.refused) FixedWorkNameTail = "PLANTED1";
        Dialogs().reset();
        EXPECT_EQ(runWith(std::make_unique<ScriptedReader>()), c.refused);
        FixedWorkNameTail.clear();
        EXPECT_EQ(FileBytes(victim), victimBytes);
        for (const std::string& link : links) {
            // Links at the output names are not expected to last, since a successful commit puts
            // regular files in their place. The others must still be links: neither replaced nor
            // removed.
            if (c.refused || link.find(".partial.") != std::string::npos) {
                EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
            }
        }
        EXPECT_FALSE(std::filesystem::is_symlink(dir.file("LINE1___.DAT")));
        EXPECT_FALSE(std::filesystem::is_symlink(dir.file("LINE1___.PAR")));
        const auto now = FileBytes(dir.file("LINE1___.DAT"));
        // The first case sets the reference. The input is the same in all cases, so each must end
        // with these same bytes, the refused one because the earlier output stayed.
        if (converted.empty()) converted = now;
        EXPECT_EQ(now, converted);
        if (c.refused) {
            EXPECT_EQ(now, before);
        }
        // Only what is still a link is removed. After the second case the same paths are the real
        // output pair, which the last case needs as its earlier output.
        for (const std::string& link : links)
            if (std::filesystem::is_symlink(link)) std::filesystem::remove(link);
    }
}
