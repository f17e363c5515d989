/*
 * Follows a processing step from the global CurrentStepParameters through RecordStepInHistory into
 * a packed 61-byte history record, on to a 2440-byte flow file, and back through
 * ReadProcessingFlowFile and LoadStepParameters. Written files are decoded by a separate Python
 * script, so a layout error shared by the program's own writer and reader still shows. Further
 * tests cover flow files that must be refused without touching the loaded sequence, the limits of
 * the history and its records, and the order in which a group code calls the two dispatchers. The
 * tests work on program globals, which the base fixture resets before and after each of them.
 */
#include "support/TestPaths.h"
#include "processing/ProcessingSequences.h"

#include "state/HeaderFile.h"
#include "base/ProcessingHistory.h"
#include "base/SharedState.h"
#include "state/PlotSettings.h"
#include "ProcessingTestSupport.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// A file that can't be opened gives an empty vector, not an error, so two missing files would
// compare equal; callers assert first that the write succeeded.
std::vector<unsigned char> FileBytes(const std::string& name)
{
    std::ifstream f(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Binary mode keeps the byte count exact, which matters because the refusal cases depend on a file
// of precisely 2439 or 2440 bytes.
void WriteBytes(const std::string& name, const std::vector<unsigned char>& bytes)
{
    std::ofstream f(name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The fields of entry `entry` (0-based) of a flow file, unpacked by Python's struct module at
// the record layout's offsets: name -> value text.
std::map<std::string, std::string> UnpackWithPython(const std::string& file, int entry)
{
    // An entry starts at 61 x entry: a length byte, up to 20 label characters, ten 16-bit integers
    // from offset 21, four floats from 41 and four bytes from 57. The '<' in the format means
    // little-endian without padding. Blanks in the label become underscores because the reader
    // below takes one word as the value.
    const std::string script =
        "import struct,sys\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "base=61*int(sys.argv[2])\n"
        "print('size',len(b))\n"
        "n=b[base]\n"
        "print('label',b[base+1:base+1+n].decode('latin-1').replace(' ','_'))\n"
        "for name,off,fmt in [('TypeCode',21,'h'),('p1',23,'h'),('p2',25,'h'),('p3',27,'h'),"
        "('x1',29,'h'),('x2',31,'h'),('x3',33,'h'),('x4',35,'h'),('reserved',37,'h'),('GroupCode',39,'h'),"
        "('p4',41,'f'),('p5',45,'f'),('p6',49,'f'),('p7',53,'f'),"
        "('f1',57,'B'),('f2',58,'B'),('f3',59,'B'),('f4',60,'B')]:\n"
        "    print(name,repr(struct.unpack_from('<'+fmt,b,base+off)[0]))\n";
    const std::string scriptFile = file + ".py";
    // The temporary stream closes at the end of this statement, so the script is completely on
    // disk before python3 opens it.
    std::ofstream(scriptFile) << script;
    std::map<std::string, std::string> fields;
    const std::string command = "python3 '" + scriptFile + "' '" + file + "' " + std::to_string(entry);
    // The deleter calls pclose on every return path, which also waits for the child process to
    // end.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    // An empty map is the sign that nothing could be read; the tests check for it before they
    // compare fields.
    if (!pipe) return fields;
    char line[256];
    while (std::fgets(line, sizeof line, pipe.get())) {
        std::istringstream words(line);
        std::string name, value;
        // An empty label prints a line with no second word, so value stays empty and the field is
        // still entered, as "".
        words >> name >> value;
        fields[name] = value;
    }
    return fields;
}

// The three fixtures add nothing to the base; they only group the tests by name in the report.
class FlowFile : public ProcessingStateTest {};
class StepRecords : public ProcessingStateTest {};
class GroupCodeOrder : public ProcessingStateTest {};

// Fills entries from index 0 and leaves those after the last label as they were. An empty string
// in the list makes a gap, which ends the step count there. The list must not be longer than the
// 40 entries of a history.
void AddSteps(ProcessingHistoryType& steps, const std::vector<std::string>& labels)
{
    for (std::size_t k = 0; k < labels.size(); ++k) SetStepLabel(steps[k], labels[k]);
}

// Goes the full round: parameters to history, history to file, file to sequence, sequence to a
// second file, and sequence back to parameters.
TEST_F(FlowFile, WrittenStepReadsBackByteIdenticalAndAtTheRecordOffsets)
{
    TempDir dir;
    // The step as a running step leaves it, recorded the way every step records itself.
    CurrentStepParameters.ProcessingLabel = "AGC-Gain";
    CurrentStepParameters.GroupCode = 10;
    CurrentStepParameters.TypeCode = 2;
    CurrentStepParameters.p2 = -5;
    CurrentStepParameters.p4 = 0.25f;
    CurrentStepParameters.x4 = 1;
    CurrentStepParameters.f3 = 1;
    RecordStepInHistory();
    const std::string flow = dir.file("steps.pfl");
    ASSERT_TRUE(WriteProcessingFlowFile(flow, ProcessingHistory));

    const std::map<std::string, std::string> f = UnpackWithPython(flow, 0);
    ASSERT_FALSE(f.empty()) << "python3 did not run";
    // The size 2440 is 40 entries of 61 bytes: unused entries are written too. Python's repr
    // prints floats with a decimal point, hence "0.0" for p5 but "0" for p1. The whole map is
    // compared, so a missing or additional field fails as well.
    const std::map<std::string, std::string> expected = {
        {"size", "2440"}, {"label", "AGC-Gain"}, {"TypeCode", "2"}, {"p1", "0"},   {"p2", "-5"},  {"p3", "0"},
        {"x1", "0"},      {"x2", "0"},           {"x3", "0"},       {"x4", "1"},   {"reserved", "0"},
        {"GroupCode", "10"}, {"p4", "0.25"},     {"p5", "0.0"},     {"p6", "0.0"}, {"p7", "0.0"},
        {"f1", "0"},      {"f2", "0"},           {"f3", "1"},       {"f4", "0"}};
    EXPECT_EQ(f, expected);
    // The second entry is empty.
    EXPECT_EQ(UnpackWithPython(flow, 1).at("label"), "");

    ASSERT_TRUE(ReadProcessingFlowFile(flow));
    EXPECT_EQ(ProcessingSequence.StepCount, 1);
    const std::string again = dir.file("again.pfl");
    ASSERT_TRUE(WriteProcessingFlowFile(again, ProcessingSequence.Steps));
    // Equal bytes mean that reading and writing lose nothing, including the unused entries and the
    // reserved field.
    EXPECT_EQ(FileBytes(again), FileBytes(flow));

    // Loaded back, the step has its values again.
    CurrentStepParameters = StepParameters{};
    LoadStepParameters(ProcessingSequence.Steps[0]);
    EXPECT_EQ(ProcessingLabel, "AGC-Gain");
    EXPECT_EQ(CurrentStepParameters.p2, -5);
    EXPECT_EQ(CurrentStepParameters.p4, 0.25f);
    EXPECT_EQ(CurrentStepParameters.x4, 1);
    EXPECT_EQ(CurrentStepParameters.f3, 1);
    EXPECT_EQ(+CurrentStepParameters.GroupCode, 10);
}

TEST_F(FlowFile, CommandLineRunnerWritesOneStepALine)
{
    TempDir dir;
    const std::string flow = dir.file("lines.pfl");
    // A label with blanks and digits, every field given; then a step with p1..p7 only.
    const std::string lines = "corr.max.phase/wrap 10 2 3 -4 5 0.5 -1.25 7 8 1 2 3 4 5 6 0 255\\n"
                              "\\n"
                              "fk filter 0 1 2 3 4 5.5 6 7 8\\n";
    const std::string runner = QUODAX_RUNFLOW;
    // The doubled backslash leaves \n for the shell's printf to turn into a line end. The exit
    // status of the pipeline is that of its last command, the runner.
    ASSERT_EQ(std::system(("printf '" + lines + "' | '" + runner + "' --write '" + flow + "'").c_str()), 0);
    const std::map<std::string, std::string> first = UnpackWithPython(flow, 0);
    ASSERT_FALSE(first.empty()) << "python3 did not run";
    const std::map<std::string, std::string> expected = {
        {"size", "2440"}, {"label", "corr.max.phase/wrap"}, {"GroupCode", "10"}, {"TypeCode", "2"},
        {"p1", "3"},      {"p2", "-4"},     {"p3", "5"},      {"p4", "0.5"},     {"p5", "-1.25"},
        {"p6", "7.0"},    {"p7", "8.0"},    {"x1", "1"},      {"x2", "2"},       {"x3", "3"},
        {"x4", "4"},      {"reserved", "0"}, {"f1", "5"},     {"f2", "6"},       {"f3", "0"},
        {"f4", "255"}};
    EXPECT_EQ(first, expected);
    // The blank input line takes up no entry, so "fk filter" is entry 1 and entry 2 is empty. Its
    // omitted x1 reads as 0.
    const std::map<std::string, std::string> second = UnpackWithPython(flow, 1);
    EXPECT_EQ(second.at("label"), "fk_filter");
    EXPECT_EQ(second.at("GroupCode"), "0");
    EXPECT_EQ(second.at("TypeCode"), "1");
    EXPECT_EQ(second.at("p4"), "5.5");
    EXPECT_EQ(second.at("p7"), "8.0");
    EXPECT_EQ(second.at("x1"), "0");
    EXPECT_EQ(UnpackWithPython(flow, 2).at("label"), "");

    // A line that is no step writes no file.
    const std::string refused = dir.file("refused.pfl");
    // Two numbers after the label are too few for a step. The runner must both return a nonzero
    // status and leave no file behind.
    EXPECT_NE(std::system(("printf 'fk filter 1 2\\n' | '" + runner + "' --write '" + refused + "' 2>/dev/null").c_str()),
              0);
    EXPECT_FALSE(std::ifstream(refused).good());
}

TEST_F(FlowFile, CountEndsAtTheFirstEmptyLabelAndTheImportFilesAreNamed)
{
    TempDir dir;
    ProjectDirectory = dir.path().string();
    ProcessingHistoryType steps{};
    // The empty label at index 3 ends the count at 3, although a labelled step follows it at index
    // 4.
    AddSteps(steps, {"manual gain (y)", "bandpass", "static correction", "", "AGC-Gain"});
    const std::string flow = dir.file("importprocessingflow.pfl");
    ASSERT_TRUE(WriteProcessingFlowFile(flow, steps));
    // Leftovers from an earlier load: the name at index 1 must be cleared because "bandpass" gets
    // no import file, while the one at index 4 lies past the count and must stay.
    ProcessingSequence.StepFileNames[1] = "earlier file";
    ProcessingSequence.StepFileNames[4] = "beyond the count";

    ASSERT_TRUE(ReadProcessingFlowFile(flow));
    EXPECT_EQ(ProcessingSequence.StepCount, 3);
    EXPECT_EQ(ProcessingSequence.StepFileNames[0], ProjectDirectory + "/ygain.import");
    EXPECT_EQ(ProcessingSequence.StepFileNames[1], "");
    EXPECT_EQ(ProcessingSequence.StepFileNames[2], ProjectDirectory + "/correct.import");
    EXPECT_EQ(ProcessingSequence.StepFileNames[4], "beyond the count");
    // All entries are taken over from the file, even those after the empty label that ended the
    // count.
    EXPECT_EQ(StepLabel(ProcessingSequence.Steps[4]), "AGC-Gain");
    EXPECT_TRUE(Dialogs().texts().empty());
}

// One damaged flow file and the start of the error it must produce. Size 0 stands for a missing
// file, so the "Empty" case uses a single zero byte.
struct RefusedFlowCase {
    const char* name;
    std::size_t size;        // bytes written (0: no file)
    int longLabelEntry;      // entry (0-based) whose length byte says 21, or -1
    const char* message;     // start of the message, followed by the file name
};

// GoogleTest finds this by argument-dependent lookup and shows a case by its name; otherwise it
// would print the struct's raw bytes.
void PrintTo(const RefusedFlowCase& c, std::ostream* os) { *os << c.name; }

class RefusedFlowFile : public ProcessingStateTableTest<RefusedFlowCase> {};

TEST_P(RefusedFlowFile, IsReportedByNameAndLoadsNothing)
{
    const RefusedFlowCase& c = GetParam();
    TempDir dir;
    const std::string flow = dir.file("bad.pfl");
    if (c.size > 0) {
        std::vector<unsigned char> bytes(c.size, 0);
        // Makes the first entry a valid step labelled "new", so a reader that copied entries
        // before checking the file would visibly replace "kept step". The one-byte file has no
        // room for it.
        if (bytes.size() >= 4) {
            bytes[0] = 3;
            std::memcpy(&bytes[1], "new", 3);
        }
        // 21 is one more than a label can hold. For entry 39 the byte lies at 61 x 39 = 2379,
        // still inside 2440; a case with a long label needs a size that reaches its entry.
        if (c.longLabelEntry >= 0) bytes[61 * static_cast<std::size_t>(c.longLabelEntry)] = 21;
        WriteBytes(flow, bytes);
    }
    SetStepLabel(ProcessingSequence.Steps[0], "kept step");
    ProcessingSequence.StepFileNames[0] = "kept file";
    ProcessingSequence.StepCount = 1;
    // The comparison copy is taken after the sequence got its own step, file name and count, so a
    // refused read must preserve real contents, not just an empty state.
    const ProcessingSequenceList before = ProcessingSequence;

    EXPECT_FALSE(ReadProcessingFlowFile(flow));
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Error);
    EXPECT_NE(Dialogs().messages()[0].text.find(c.message), std::string::npos) << Dialogs().messages()[0].text;
    EXPECT_NE(Dialogs().messages()[0].text.find(flow), std::string::npos);
    EXPECT_EQ(std::memcmp(ProcessingSequence.Steps.data(), before.Steps.data(), ProcessingSequenceBlockSize), 0);
    EXPECT_EQ(ProcessingSequence.StepFileNames, before.StepFileNames);
    EXPECT_EQ(ProcessingSequence.StepCount, 1);
}

// Entry 39 lies far behind the single step of the file, so that case requires the label check to
// cover entries beyond the step count. The lambda makes the name the test's suffix, which
// GoogleTest restricts to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFlowFile,
    ::testing::Values(RefusedFlowCase{"Missing", 0, -1, "error during reading flow file "},
                      RefusedFlowCase{"OneByteShort", 2439, -1, " is shorter than 2440 bytes"},
                      RefusedFlowCase{"Empty", 1, -1, " is shorter than 2440 bytes"},
                      RefusedFlowCase{"LongLabelInFirstStep", 2440, 0, " holds a step label longer than 20"},
                      RefusedFlowCase{"LongLabelAfterTheSteps", 2440, 39, " holds a step label longer than 20"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StepRecords, LoadingSignExtendsTheRecordFields)
{
    // A record laid out by hand at the documented offsets.
    unsigned char bytes[61] = {};
    bytes[0] = 8;
    std::memcpy(&bytes[1], "fk filter", 9); // one character beyond the length: not part of the label
    // Stores the low byte first. For -5, 0xFFFB is laid down as FB FF, and the loader must widen
    // it with its sign instead of giving 65531.
    const auto put16 = [&](int off, std::uint16_t v) {
        bytes[off] = static_cast<unsigned char>(v & 0xFF);
        bytes[off + 1] = static_cast<unsigned char>(v >> 8);
    };
    put16(21, 0xFFFF);  // TypeCode -1
    put16(23, 0x7FFF);  // p1 32767
    put16(25, 0xFFFB);  // p2 -5
    put16(27, 0x8000);  // p3 -32768
    put16(29, 1);       // x1
    put16(31, 0xFFFE);  // x2 -2
    put16(33, 3);       // x3
    put16(35, 0xFFFC);  // x4 -4
    put16(37, 0x1234);  // reserved: not loaded
    put16(39, 10);      // GroupCode
    const unsigned char quarter[4] = {0x00, 0x00, 0x80, 0x3E}; // 0.25f
    const unsigned char minusTwo[4] = {0x00, 0x00, 0x00, 0xC0}; // -2.0f
    std::memcpy(&bytes[41], quarter, 4);
    std::memcpy(&bytes[53], minusTwo, 4);
    bytes[57] = 1;
    bytes[60] = 255;
    ProcessingStepRecord step;
    // Copying the bytes avoids the record's own setters, so the test depends on the layout alone.
    std::memcpy(&step, bytes, sizeof bytes);

    LoadStepParameters(step);
    const StepParameters& s = CurrentStepParameters;
    EXPECT_EQ(s.ProcessingLabel, "fk filte");
    EXPECT_EQ(int(s.TypeCode), -1);
    EXPECT_EQ(s.p1, 32767);
    EXPECT_EQ(s.p2, -5);
    EXPECT_EQ(s.p3, -32768);
    EXPECT_EQ(s.x1, 1);
    EXPECT_EQ(s.x2, -2);
    EXPECT_EQ(s.x3, 3);
    EXPECT_EQ(s.x4, -4);
    EXPECT_EQ(int(s.GroupCode), 10);
    EXPECT_EQ(s.p4, 0.25f);
    EXPECT_EQ(s.p5, 0.0f);
    EXPECT_EQ(s.p7, -2.0f);
    EXPECT_EQ(s.f1, 1);
    // The f fields are unsigned bytes: 255 stays 255, whereas the all-ones 16-bit TypeCode above
    // becomes -1.
    EXPECT_EQ(s.f4, 255);
}

// Parameters are plain ints while a step runs; only the record narrows them. Code that needs a
// large value must therefore take it from the parameters, not from the history.
TEST_F(StepRecords, AStepKeepsFullIntegersAndTheHistoryTheirLow16Bits)
{
    CurrentStepParameters.ProcessingLabel = "resampling";
    CurrentStepParameters.p1 = 70000;
    CurrentStepParameters.x2 = -70000;
    CurrentStepParameters.GroupCode = 65536 + 10;
    EXPECT_EQ(CurrentStepParameters.p1, 70000);
    RecordStepInHistory();
    EXPECT_EQ(CurrentStepParameters.p1, 70000);
    // The int() makes a copy of the field, which lies at an odd offset in the packed record.
    // IntParams runs p1, p2, p3, x1, x2, so index 4 below is x2.
    EXPECT_EQ(int(ProcessingHistory[0].IntParams[0]), 4464);   // 70000 - 65536
    EXPECT_EQ(int(ProcessingHistory[0].IntParams[4]), -4464);  // -70000 + 65536
    EXPECT_EQ(int(ProcessingHistory[0].GroupCode), 10);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "resampling");
    // The record the step built is the entry appended.
    EXPECT_EQ(std::memcmp(&CurrentStepRecord, &ProcessingHistory[0], sizeof CurrentStepRecord), 0);
}

TEST_F(StepRecords, AFullHistoryKeepsFortyEntriesWithTheLastReplaced)
{
    // Fills exactly the 40 entries the history has; the next recording finds no free one.
    for (int k = 1; k <= 40; ++k) {
        CurrentStepParameters.ProcessingLabel = "step " + std::to_string(k);
        CurrentStepParameters.p1 = k;
        RecordStepInHistory();
    }
    const ProcessingHistoryType before = ProcessingHistory;
    CurrentStepParameters.ProcessingLabel = "one more step";
    CurrentStepParameters.p1 = 41;
    RecordStepInHistory();
    int count = 0;
    CountProcessingSteps(ProcessingHistory, count);
    EXPECT_EQ(count, 40);
    // The first 39 entries must be untouched, so a full history neither shifts nor drops its
    // oldest step.
    EXPECT_EQ(std::memcmp(ProcessingHistory.data(), before.data(), 39 * sizeof(ProcessingStepRecord)), 0);
    EXPECT_EQ(StepLabel(ProcessingHistory[39]), "one more step");
    EXPECT_EQ(int(ProcessingHistory[39].IntParams[0]), 41);
}

TEST_F(StepRecords, ALabelOfMoreThan20CharactersIsRecordedCut)
{
    CurrentStepParameters.ProcessingLabel = "a label of twenty-five ch";
    RecordStepInHistory();
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "a label of twenty-fi");
}

// For a given group code, the dispatcher calls expected in order, each written as name and trace
// count, and the expected stop flag. firstHandles has no effect where no dispatcher is called.
struct GroupCodeCase {
    const char* name;
    int groupCode;
    bool firstHandles;
    std::vector<std::string> calls;
    bool stop;
};

void PrintTo(const GroupCodeCase& c, std::ostream* os) { *os << c.name; }

class GroupCodeRule : public ProcessingStateTableTest<GroupCodeCase> {};

TEST_P(GroupCodeRule, ChoosesTheDispatcherOrder)
{
    const GroupCodeCase& c = GetParam();
    TempDir dir;
    // The step's input header: 12 traces.
    NumberOfTraces = 12;
    SamplesPerTrace = 8;
    TimeIncrement = 1.0f;
    TraceIncrement = 1.0f;
    StepResultParameterFilePath = dir.file("INPUT.PAR");
    // Saves the 12-trace header to the file that the three parameter paths then share, so there is
    // a header on disk to restore between two dispatchers.
    ASSERT_TRUE(WriteParameterFile(false));
    SecondParameterFilePath = StepResultParameterFilePath;
    ParameterFilePath = StepResultParameterFilePath;

    CurrentStepParameters.GroupCode = c.groupCode;
    std::vector<std::string> calls;
    const auto standIn = [&](const std::string& name) {
        // The name is captured by value because the returned function outlives the string passed
        // to standIn; the other captures refer to locals of the test that live until its end.
        return [&, name](bool& Stop, bool& Handled) {
            Handled = true;
            // Each call sees the input's header, not what an earlier dispatcher left.
            calls.push_back(name + " " + std::to_string(NumberOfTraces));
            // Spoils the trace count on purpose: if the header weren't restored before the second
            // call, the list would show "file 99" instead of "file 12".
            NumberOfTraces = 99;
            // Only the first call may decline the step; the second then accepts it, whichever
            // dispatcher it is.
            if (calls.size() == 1 && !c.firstHandles) Handled = false;
            (void)Stop;
        };
    };
    bool stop = false;
    NumberOfTraces = 12;
    DispatchStepByGroupCode(standIn("trace"), standIn("file"), stop);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(stop, c.stop);
}

// Code 0 tries the trace dispatcher first and code 10 the file dispatcher, each falling back to
// the other. Any other code tested, 7 or -1, calls neither and sets stop.
INSTANTIATE_TEST_SUITE_P(
    Codes, GroupCodeRule,
    ::testing::Values(GroupCodeCase{"TraceGroupHandled", 0, true, {"trace 12"}, false},
                      GroupCodeCase{"TraceGroupHandedOn", 0, false, {"trace 12", "file 12"}, false},
                      GroupCodeCase{"FileGroupHandled", 10, true, {"file 12"}, false},
                      GroupCodeCase{"FileGroupHandedOn", 10, false, {"file 12", "trace 12"}, false},
                      GroupCodeCase{"OtherCodeStops", 7, true, {}, true},
                      GroupCodeCase{"NegativeCodeStops", -1, true, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupCodeOrder, AFailedFirstDispatcherLeavesItsStopSet)
{
    CurrentStepParameters.GroupCode = 10;
    bool stop = false;
    int calls = 0;
    // Reports the step as handled and failed at once. The same function serves as both
    // dispatchers, so a count of 1 proves that the fallback didn't run.
    const StepDispatcher failing = [&](bool& Stop, bool& Handled) {
        ++calls;
        Handled = true;
        Stop = true;
    };
    DispatchStepByGroupCode(failing, failing, stop);
    EXPECT_TRUE(stop);
    EXPECT_EQ(calls, 1);
}

} // namespace
