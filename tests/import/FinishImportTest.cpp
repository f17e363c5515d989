// Finishing an imported profile: coordinates and increments, the automatic flip, the header
// stored as MESSROH.PAR, the cleared history, the import processing flow with its copy-back,
// and the trace-header update chosen in the import window.

#include "support/TestPaths.h"
#include "ImportTestSupport.h"

#include "base/DataFileFixture.h"
#include "base/DataFileOperations.h"
#include "base/ImportNames.h"
#include "base/ProcessingHistory.h"
#include "headers/TraceHeaderUpdates.h"
#include "import/FinishImport.h"
#include "import/ImportSettings.h"
#include "platform/SystemWrites.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "base/FileNames.h"
#include "support/WorkFileNames.h"

#include <cmath>
#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FinishImportTest : public ImportStateTest {
protected:
    void SetUp() override
    {
        ImportStateTest::SetUp();
        resetAllImport();
        ProjectDirectory = dir.path().string();
        RawDataDirectory = dir.file("ROHDATA");
        fs::create_directory(RawDataDirectory);
        fs::create_directory(dir.file("ASCII"));
        ImportDataFilePath = RawDataDirectory + "/LINE1.DAT";
        ImportParameterFilePath = RawDataDirectory + "/LINE1.PAR";
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
    }
    void TearDown() override
    {
        resetAllImport();
        ImportStateTest::TearDown();
    }
    static void resetAllImport()
    {
        resetImportNamesState();
        resetDataFileOperationsState();
        resetProcessingHistoryState();
        resetProcessingSequencesState();
        resetTraceHeaderUpdatesState();
        CheckDiskSpaceSetting = true;
    }
    // The imported output: trace i has samples 10i + k and trace number i.
    void writeOutput(int traces)
    {
        WriteTestDataFile(ImportDataFilePath, 3, traces, 3, [](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 3; ++k) s[k] = static_cast<float>(10 * i + k);
        });
        StepResultParameterFilePath.clear();
    }
    std::vector<int> traceOrder()
    {
        std::vector<int> order;
        for (int i = 1; i <= NumberOfTraces; ++i) {
            std::vector<float> samples;
            const TraceHeader h = ReadTestTrace(ImportDataFilePath, i, &samples);
            EXPECT_EQ(samples[0], 10.0f * h.TraceNumber + 1);
            order.push_back(int(h.TraceNumber));
        }
        return order;
    }
    // Runs a shell command (its output goes to the test's output); its exit code.
    static int runCommand(const std::string& command)
    {
        const int status = std::system(command.c_str());
        return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Reads a header file into the header variables (the name is copied: they are reset first).
    static void readHeader(std::string name)
    {
        resetSharedState();
        ParameterFilePath = name;
        ReadParameterFile(1, 1, 0);
    }
};

} // namespace

TEST_F(FinishImportTest, FlippedSegyOutputGetsItsEndFromTheIncrement)
{
    ImportInputFormat = "SEGY";
    writeOutput(5);
    XStart = 20;
    XEnd = 10;
    YStart = YEnd = 3;
    TraceIncrement = 0.5f;
    SamplesPerTrace = 3;
    TimeRange = 6.0f;
    double start = 0, end = 0;
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    EXPECT_TRUE(ImportFileFlipped);
    EXPECT_EQ(start, 20.0);
    EXPECT_EQ(end, 10.0);
    EXPECT_EQ(traceOrder(), (std::vector<int>{5, 4, 3, 2, 1}));
    EXPECT_EQ(XStart, 10.0);
    EXPECT_EQ(CurrentStepParameters.ProcessingLabel, "XFlipProfile");

    FinishImport(true, ImportFileFlipped, 0);
    EXPECT_EQ(XStart, 10.0);
    EXPECT_EQ(XEnd, 12.0); // XStart + (n - 1) x increment
    EXPECT_EQ(TimeIncrement, 2.0f);
    EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
    EXPECT_EQ(CurrentStepParameters.ProcessingLabel, "");
    EXPECT_TRUE(Dialogs().messages().empty());

    // MESSROH.PAR and the output's header hold the finished header with the flip in its history.
    for (const std::string& name : {RawDataDirectory + "/MESSROH.PAR", ImportParameterFilePath}) {
        readHeader(name);
        EXPECT_FALSE(ParameterReadFailed) << name;
        EXPECT_EQ(XEnd, 12.0) << name;
        EXPECT_EQ(StepLabel(ProcessingHistory[0]), "XFlipProfile") << name;
        EXPECT_EQ(ProcessingHistory[1].LabelLength, 0) << name;
    }
}

TEST_F(FinishImportTest, CoordinateRules)
{
    struct Case {
        const char* format;
        bool notRead, flipped, fixEnd;
        double start, end;
        double wantStart, wantEnd;
        float wantIncrement;
    } cases[] = {
        {"SEGY", false, true, false, 20, 10, 20, 22, 0.5f},
        {"SEGY", false, false, false, 20, 10, 20, 18, 0.5f},  // runs backwards
        {"SEGY", false, false, true, 20, 10, 20, 18, 0.5f},   // whatever the box
        {"SEGY", false, true, true, 20, 10, 8, 10, 0.5f},     // the end stays
        {"SEGY", false, false, true, 0, 10, 8, 10, 0.5f},
        {"DISCO", true, false, false, 0, 10, 0, 2, 0.5f},
        {"SEGY", true, false, false, 0, 8, 0, 8, 2.0f},        // increment from the coordinates
        {"SEGY", true, false, false, 3, 3, 3, 7, 1.0f},        // no line: it runs at the spacing of 1
        {"ASCII", false, false, false, 0, 8, 0, 8, 2.0f},
    };
    for (const Case& c : cases) {
        resetSharedState();
        ImportInputFormat = c.format;
        TraceIncrementNotRead = c.notRead;
        FixEndCoordinateChecked = c.fixEnd;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        NumberOfTraces = 5;
        TraceIncrement = 0.5f;
        XStart = c.start;
        XEnd = c.end;
        FinishImport(false, c.flipped, 0);
        EXPECT_EQ(XStart, c.wantStart) << c.format << c.flipped << c.fixEnd;
        EXPECT_EQ(XEnd, c.wantEnd) << c.format << c.flipped << c.fixEnd;
        EXPECT_EQ(TraceIncrement, c.wantIncrement) << c.format;
    }
}

TEST_F(FinishImportTest, IncrementsByUnitAndSequence)
{
    struct Case {
        const char* dimension;
        const char* sequence;
        float increment;
        float want;
    } cases[] = {{"TRACENR.", "no", 0.25f, 1.0f},        {"SPURNR.", "no", 0.25f, 1.0f},
                 {"METER", "no", 0.0f, 1.0f},            {"METER", "no", 0.25f, 0.25f},
                 {"METER", "3D-file equidistant", 0.25f, 0.75f}};
    for (const Case& c : cases) {
        ImportInputFormat = "DISCO";
        TraceIncrementNotRead = true;
        TraceIncrement3D = 0.75f;
        DistanceDimension = c.dimension;
        ConversionSequence = c.sequence;
        NumberOfTraces = 3;
        TraceIncrement = c.increment;
        FinishImport(false, false, 0);
        EXPECT_EQ(TraceIncrement, c.want) << c.dimension << " " << c.sequence;
    }
}

TEST_F(FinishImportTest, StoringByDataTypeAndOwnHeader)
{
    writeOutput(4);
    ImportInputFormat = "SEGY";
    DataType = 2;
    XStart = 2.5; // the shot spacing typed into the X-start field
    ZStart = 4;
    bool flipped = true;
    double start = -1, end = -1;
    ApplyImportProcessingFlow(flipped, start, end);
    EXPECT_TRUE(flipped); // several shots: untouched, no flip
    EXPECT_EQ(start, -1.0);
    FinishImport(true, false, 3);
    EXPECT_EQ(TraceIncrement, 2.5f);
    EXPECT_EQ(XStart, 1.0);
    EXPECT_EQ(XEnd, 2.0);
    EXPECT_EQ(ZStart, 0.0);
    EXPECT_EQ(ShotPosition, 0.0f);
    EXPECT_EQ(ParameterFilePath, ImportParameterFilePath);
    EXPECT_FALSE(fs::exists(RawDataDirectory + "/MESSROH.PAR"));

    DataType = 5;
    ConversionSequence = "several lines";
    NumberOfTraces = 5;
    XStart = 7;
    XEnd = 9;
    YStart = 0;
    YEnd = 2;
    ZStart = 3;
    ZEnd = 4;
    FinishImport(true, false, 0);
    EXPECT_EQ(ProfileDirection, "Y");
    EXPECT_EQ(ProfileConstantAxis, "X");
    EXPECT_EQ(XEnd, 7.0);
    EXPECT_EQ(ShotPosition, 3.0f);
    EXPECT_EQ(ShotOffset, 4.0f);
    EXPECT_TRUE(fs::exists(RawDataDirectory + "/MESSROH.PAR"));
}

TEST_F(FinishImportTest, ProfileLengthAndAxesHelpers)
{
    XStart = 0;
    XEnd = 3;
    YStart = 0;
    YEnd = -4;
    TraceIncrementFromProfileLength(5);
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f);
    ProfileConstantAxis = "X";
    TraceIncrementFromProfileLength(3);
    EXPECT_FLOAT_EQ(TraceIncrement, 1.0f);
    TraceIncrementFromProfileLength(0);
    EXPECT_EQ(TraceIncrement, 0.0f);

    DataType = 6;
    XStart = 1;
    ZEnd = 5;
    SetProfileAxesForDataType(false);
    EXPECT_EQ(ProfileDirection, "Y");
    EXPECT_EQ(XEnd, 1.0);
    EXPECT_EQ(ZEnd, 0.0);
}

TEST_F(FinishImportTest, MeanderingCombinedLinesFlipEverySecondLine)
{
    ConversionSequence = "combine lines/shots";
    MeanderingChecked = true;
    WriteTestDataFile(ImportDataFilePath, 3, 6, 3, [](int i, TraceHeader& h, float* s) {
        h.EnsembleNo = (i - 1) / 3 + 1;
        for (int k = 1; k <= 3; ++k) s[k] = static_cast<float>(10 * i + k);
    });
    XStart = 5;
    XEnd = 0;
    double start = 0, end = 0;
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    EXPECT_TRUE(ImportFileFlipped);
    EXPECT_EQ(traceOrder(), (std::vector<int>{3, 2, 1, 4, 5, 6})); // 2.0: odd lines
    EXPECT_EQ(CurrentStepParameters.p4, 2.0f);

    MeanderingChecked = false;
    ImportFileFlipped = false;
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    EXPECT_FALSE(ImportFileFlipped);
}

TEST_F(FinishImportTest, ImportFlowResultReplacesTheOutput)
{
    fs::create_directory(dir.file("PROCDATA"));
    ImportInputFormat = "SEGY";
    ApplyProcessingFlowChecked = true;
    ProcessingHistoryType flow{};
    SetStepLabel(flow[0], "addition");
    flow[0].RealParams[0] = 10.0f;
    SetStepLabel(flow[1], "multiplication");
    flow[1].RealParams[0] = 2.0f;
    flow[1].RealParams[3] = 1e6f;
    std::ofstream(ProjectDirectory + "/importprocessingflow.pfl", std::ios::binary)
        .write(reinterpret_cast<const char*>(flow.data()), sizeof flow);
    const auto freshOutput = [&] {
        writeOutput(4);
        XStart = 0;
        XEnd = 3;
        TraceIncrement = 1.0f;
        TimeRange = 3.0f;
        Dialogs().reset();
    };
    double start = 0, end = 0;

    // The bytes a whole run writes; its last are the copy-back of the result's data and header.
    freshOutput();
    const auto outputBefore = FileBytes(ImportDataFilePath);
    const std::int64_t plenty = std::int64_t{1} << 40;
    InjectedWriteFailures.BytesBeforeFailure = plenty;
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    const std::int64_t written = plenty - InjectedWriteFailures.BytesBeforeFailure;
    ResetWriteFailures();
    ASSERT_TRUE(ImportFileProcessed) << ::testing::PrintToString(messages());

    // A copy-back that fails keeps the output's own data; the result, written under names of
    // this import alone, is removed with them, and nothing is written into PROCDATA.
    freshOutput();
    InjectedWriteFailures.BytesBeforeFailure =
        written - static_cast<std::int64_t>(ParameterRecordSize) - static_cast<std::int64_t>(outputBefore.size() / 2);
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    ResetWriteFailures();
    const std::string resultData = dir.file("PROCDATA/LINE1.00T");
    EXPECT_FALSE(ImportFileProcessed);
    EXPECT_EQ(FileBytes(ImportDataFilePath), outputBefore);
    EXPECT_TRUE(fs::is_empty(dir.file("PROCDATA")));
    EXPECT_EQ(ReplacementFilesOf(ImportDataFilePath), std::vector<std::string>{});
    ASSERT_EQ(messages().size(), 2u) << ::testing::PrintToString(messages());
    EXPECT_EQ(messages()[1], "processing result of importprocessingflow.pfl could not replace " + ImportDataFilePath +
                                 " - the file keeps its unprocessed data");
    EXPECT_EQ(SlotFileName[1], ImportDataFilePath);

    // A copy-back that succeeds: the output keeps its name and carries the result and the
    // history of both steps; MESSROH.PAR keeps the unprocessed header.
    freshOutput();
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    EXPECT_TRUE(ImportFileProcessed);
    EXPECT_TRUE(messages().empty()) << ::testing::PrintToString(messages());
    EXPECT_TRUE(fs::is_empty(dir.file("PROCDATA")));
    EXPECT_EQ(ReplacementFilesOf(ImportDataFilePath), std::vector<std::string>{});
    std::vector<float> samples;
    ReadTestTrace(ImportDataFilePath, 2, &samples);
    EXPECT_EQ(samples, (std::vector<float>{62, 64, 66}));
    readHeader(ImportParameterFilePath);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "addition");
    EXPECT_EQ(StepLabel(ProcessingHistory[1]), "multiplication");
    readHeader(RawDataDirectory + "/MESSROH.PAR");
    EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
}

// The import flow over a line that was processed before: whatever output number the flow
// runner used last, the line's processed pairs in PROCDATA (made by Run step or Run flow) stay
// as they were, byte for byte, and the imported output carries the flow's result.
TEST_F(FinishImportTest, TheImportFlowLeavesTheLinesProcessedFilesAsTheyWere)
{
    fs::create_directory(dir.file("PROCDATA"));
    ImportInputFormat = "SEGY";
    ApplyProcessingFlowChecked = true;
    ProcessingHistoryType flow{};
    SetStepLabel(flow[0], "addition");
    flow[0].RealParams[0] = 10.0f;
    std::ofstream(ProjectDirectory + "/importprocessingflow.pfl", std::ios::binary)
        .write(reinterpret_cast<const char*>(flow.data()), sizeof flow);
    std::vector<std::pair<std::string, std::vector<unsigned char>>> processed;
    for (const char* name : {"LINE1.01T", "LINE1.01R", "LINE1.02T", "LINE1.02R", "LINE1.03T", "LINE1.03R"}) {
        std::vector<unsigned char> bytes(64 + processed.size(), static_cast<unsigned char>(processed.size() + 1));
        WriteFileBytes(dir.file(std::string("PROCDATA/") + name), bytes);
        processed.emplace_back(dir.file(std::string("PROCDATA/") + name), bytes);
    }
    for (int number : {0, 1, 2, 3}) {
        SCOPED_TRACE(number);
        writeOutput(4);
        XStart = 0;
        XEnd = 3;
        TraceIncrement = 1.0f;
        TimeRange = 3.0f;
        Dialogs().reset();
        ProcessingLabelNumber = number; // the output number the flow runner used last
        double start = 0, end = 0;
        ApplyImportProcessingFlow(ImportFileFlipped, start, end);
        EXPECT_TRUE(ImportFileProcessed) << ::testing::PrintToString(messages());
        EXPECT_EQ(ProcessingLabelNumber, number);
        std::vector<float> samples;
        ReadTestTrace(ImportDataFilePath, 2, &samples);
        EXPECT_EQ(samples, (std::vector<float>{31, 32, 33})); // 10 i + k + 10
        for (const auto& [file, bytes] : processed) EXPECT_EQ(FileBytes(file), bytes) << file;
        std::size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.file("PROCDATA"))) ++files;
        EXPECT_EQ(files, processed.size()) << "nothing else is written into PROCDATA";
        EXPECT_EQ(ReplacementFilesOf(ImportDataFilePath), std::vector<std::string>{});
    }
}

TEST_F(FinishImportTest, FlowWithAnUnknownLabelKeepsTheOutput)
{
    fs::create_directory(dir.file("PROCDATA"));
    writeOutput(3);
    TimeRange = 3.0f;
    const auto before = FileBytes(ImportDataFilePath);
    ApplyProcessingFlowChecked = true;
    double start = 0, end = 0;
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    EXPECT_TRUE(messages().empty()); // no flow file: skipped

    ProcessingHistoryType flow{};
    SetStepLabel(flow[0], "some step");
    std::ofstream(ProjectDirectory + "/importprocessingflow.pfl", std::ios::binary)
        .write(reinterpret_cast<const char*>(flow.data()), sizeof flow);
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    EXPECT_FALSE(ImportFileProcessed);
    EXPECT_EQ(FileBytes(ImportDataFilePath), before);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "some step (step 1): unknown processing label some step - in the import processing flow over " +
                                ImportDataFilePath);
}

// The import processing flow runs over the output while it is written under a work name beside
// the name it takes: every message names the output by that name, never the work file, and a
// flow that stops says in the import report at which step, the output being the unprocessed
// conversion; a flow that runs through says that it processed the file.
TEST_F(FinishImportTest, TheImportFlowNamesTheOutputAndTheReportSaysWhereItStopped)
{
    fs::create_directory(dir.file("PROCDATA"));
    const std::string output = RawDataDirectory + "/2001____.DAT";
    const std::string dewow = "subtract-mean(dewow) 0 0 0 0 0 5 0 0 0";
    const std::string agcRefused = "AGC-Gain 0 0 0 0 0 0 1 100 0";
    const std::string refusal = "p4 (window length) = 0 is not valid (valid: above 0) - the step was not run - in the "
                                "import processing flow over " + output;
    const struct {
        std::vector<std::string> lines;
        std::string message; // a message shown
        std::string note;    // what the report says of the flow ("" nothing)
    } rows[] = {
        {{dewow, agcRefused}, "AGC-Gain (step 2): " + refusal,
         "importprocessingflow.pfl stopped at step 2 (AGC-Gain) - the file has not been processed"},
        {{agcRefused, dewow}, "AGC-Gain (step 1): " + refusal,
         "importprocessingflow.pfl stopped at step 1 (AGC-Gain) - the file has not been processed"},
        {{"remove header gain 10 0 0 0 0 0 0 0 0", dewow},
         "remove header gain (step 1): the header of " + output + " holds no gain points: traces copied unchanged", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.lines.front());
        ProcessingHistoryType flow{};
        for (std::size_t k = 0; k < row.lines.size(); ++k) {
            StepParameters step;
            ASSERT_TRUE(ParseStepLine(row.lines[k], step)) << row.lines[k];
            flow[k] = StepRecordOf(step);
        }
        ASSERT_TRUE(WriteProcessingFlowFile(ProjectDirectory + "/importprocessingflow.pfl", flow));
        // The output as the conversion leaves it for the flow: under its work names.
        ImportDataFilePath = RawDataDirectory + "/2001____.~new-MLTD4W7O.DAT";
        ImportParameterFilePath = RawDataDirectory + "/2001____.~new-MLTD4W7O.PAR";
        WriteTestDataFile(ImportDataFilePath, 3, 6, 64, [](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 64; ++k) s[k] = static_cast<float>(50 * std::sin(0.3 * k + i) + 10 * i);
        });
        XStart = 0;
        XEnd = 5;
        TraceIncrement = 1.0f;
        TimeRange = 64.0f;
        ImportInputFormat = "SEG2";
        ApplyProcessingFlowChecked = true;
        ImportHeaderNotes.clear();
        Dialogs().reset();
        const auto before = FileBytes(ImportDataFilePath);
        double start = 0, end = 0;
        ApplyImportProcessingFlow(ImportFileFlipped, start, end);
        const std::vector<std::string> shown = messages();
        EXPECT_NE(std::find(shown.begin(), shown.end(), row.message), shown.end()) << ::testing::PrintToString(shown);
        for (const std::string& m : shown) EXPECT_EQ(m.find(".~new-"), std::string::npos) << m;
        const bool stopped = !row.note.empty();
        EXPECT_EQ(ImportFileProcessed, !stopped);
        if (stopped) {
            EXPECT_EQ(FileBytes(ImportDataFilePath), before);
            EXPECT_NE(std::find(ImportHeaderNotes.begin(), ImportHeaderNotes.end(), row.note), ImportHeaderNotes.end())
                << ::testing::PrintToString(ImportHeaderNotes);
        }
        const auto flowNotes = std::count_if(ImportHeaderNotes.begin(), ImportHeaderNotes.end(), [](const std::string& n) {
            return n.find("importprocessingflow.pfl") != std::string::npos;
        });
        EXPECT_EQ(flowNotes, stopped ? 1 : 0) << ::testing::PrintToString(ImportHeaderNotes);
        EXPECT_EQ(ReplacementFilesOf(ImportDataFilePath), std::vector<std::string>{});
        fs::remove(ImportDataFilePath);
        fs::remove(ImportParameterFilePath);
    }
}

TEST_F(FinishImportTest, OutputIsFinishedOnceWithOrWithoutFlow)
{
    // The finishing of one output, as the conversion driver does it: the trace-header update
    // (a GPS file here, which reports itself) runs once, flow on and off.
    fs::create_directory(dir.file("PROCDATA"));
    ProcessingHistoryType flow{};
    SetStepLabel(flow[0], "addition");
    flow[0].RealParams[0] = 1.0f;
    std::ofstream(ProjectDirectory + "/importprocessingflow.pfl", std::ios::binary)
        .write(reinterpret_cast<const char*>(flow.data()), sizeof flow);
    ImportInputFileName = "/survey/LINE_01_.RD3";
    const std::string project = ProjectDirectory, data = ImportDataFilePath, header = ImportParameterFilePath;
    for (bool withFlow : {false, true}) {
        // readHeader below starts from a reset state.
        ProjectDirectory = project;
        RawDataDirectory = dir.file("ROHDATA");
        ImportDataFilePath = data;
        ImportParameterFilePath = header;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        writeOutput(3);
        XStart = 0;
        XEnd = 2;
        TraceIncrement = 1.0f;
        TimeRange = 3.0f;
        UpdateTraceHeadersIndex = 4; // RAMAC-GPS
        ApplyProcessingFlowChecked = withFlow;
        Dialogs().reset();
        double start = 0, end = 0;
        bool finished = false, stored = false;
        ApplyImportProcessingFlow(ImportFileFlipped, start, end, 0, finished, stored);
        if (!finished) stored = FinishImport(true, ImportFileFlipped, 0);
        EXPECT_TRUE(stored);
        EXPECT_EQ(finished, withFlow);
        EXPECT_EQ(ImportFileProcessed, withFlow) << ::testing::PrintToString(messages());
        int updates = 0;
        for (const std::string& m : messages()) updates += m.rfind("position file ", 0) == 0;
        EXPECT_EQ(updates, 1) << withFlow;
        readHeader(RawDataDirectory + "/MESSROH.PAR");
        EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
        readHeader(header); // the path variables were reset by the read above
        EXPECT_EQ(StepLabel(ProcessingHistory[0]), withFlow ? "addition" : "");
    }
}

TEST_F(FinishImportTest, ImportFlowEqualsTheFlowRunOverTheUnprocessedOutput)
{
    fs::create_directory(dir.file("PROCDATA"));
    // The flow written with the command-line runner, one step a line.
    const std::string flowFile = ProjectDirectory + "/importprocessingflow.pfl";
    ASSERT_EQ(runCommand("printf 'subtract-mean(dewow) 0 0 0 0 0 5 0 0 0\\nAGC-Gain 0 0 0 0 0 8 1 100 0\\n' | '" +
                         std::string(QUODAX_RUNFLOW) + "' --write '" + flowFile + "'"),
              0);
    // The output: 6 traces of 64 samples, 1 ns apart.
    WriteTestDataFile(ImportDataFilePath, 3, 6, 64, [](int i, TraceHeader&, float* s) {
        for (int k = 1; k <= 64; ++k) s[k] = static_cast<float>(50 * std::sin(0.3 * k + i) + 10 * i + (k > 30 ? 40 : 0));
    });
    XStart = 0;
    XEnd = 5;
    TraceIncrement = 1.0f;
    TimeRange = 64.0f;
    ImportInputFormat = "SEGY";
    // The same import without the flow, finished as the driver does.
    const std::string copy = RawDataDirectory + "/COPY.DAT";
    const std::string data = ImportDataFilePath, header = ImportParameterFilePath;
    fs::copy_file(data, copy);
    ApplyProcessingFlowChecked = false;
    ImportDataFilePath = copy;
    ImportParameterFilePath = RawDataDirectory + "/COPY.PAR";
    fs::copy_file(header, ImportParameterFilePath);
    ASSERT_TRUE(FinishImport(true, false, 1));
    ImportDataFilePath = data;
    ImportParameterFilePath = header;

    ApplyProcessingFlowChecked = true;
    double start = 0, end = 0;
    ApplyImportProcessingFlow(ImportFileFlipped, start, end);
    ASSERT_TRUE(ImportFileProcessed) << ::testing::PrintToString(messages());

    // The command-line runner over the unprocessed copy.
    const std::string result = dir.file("PROCDATA/COPY.01T");
    ASSERT_EQ(runCommand("'" + std::string(QUODAX_RUNFLOW) + "' '" + flowFile + "' '" + copy + "'"), 0);
    readHeader(DataFilePairRule(result));
    ASSERT_EQ(NumberOfTraces, 6);
    for (int t = 1; t <= 6; ++t) {
        std::vector<float> expected, got, input;
        ReadTestTrace(result, t, &expected);
        ReadTestTrace(data, t, &got);
        ReadTestTrace(copy, t, &input);
        EXPECT_EQ(got, expected) << t;
        EXPECT_NE(got, input) << t;
    }
    readHeader(header);
    EXPECT_EQ(StepLabel(ProcessingHistory[0]), "subtract-mean(dewow)");
    EXPECT_EQ(StepLabel(ProcessingHistory[1]), "AGC-Gain");
    EXPECT_EQ(ProcessingHistory[2].LabelLength, 0);
    readHeader(RawDataDirectory + "/MESSROH.PAR");
    EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
}

TEST_F(FinishImportTest, TraceHeaderUpdateLooksForThePositionFile)
{
    writeOutput(2);
    ImportInputFileName = "/survey/LINE_01_.RD3";
    UpdateTraceHeadersIndex = 4; // RAMAC-GPS
    const std::string ascii = ProjectDirectory + "/ASCII/";
    UpdateImportTraceHeaders();
    std::ofstream(ascii + "LINE_01_.cor") << "1\n";
    UpdateImportTraceHeaders();
    ImportSourceDirectory = dir.file("source");
    UpdateTraceheadersImportDirChecked = true;
    UpdateImportTraceHeaders();
    // A missing file is not handed to the reader; a file without positions is named with what
    // it held, in one message that names the recording, not the output's work file.
    const std::string kept = " - positions of " + ImportInputFileName + " not updated: the traces keep the positions "
                                                                        "of the recording";
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"position file " + ascii + "LINE_01.cor not found" + kept,
                                        ascii + "LINE_01_.cor: 1 line, none with a position" + kept,
                                        "position file " + dir.file("source") + "/LINE_01.cor not found" + kept}));
    for (const auto& m : Dialogs().messages()) EXPECT_EQ(m.buttons, MessageButtons{mbOK}) << m.text;
    EXPECT_EQ(PositionFileFolder(), dir.file("source") + "/");
    UpdateTraceheadersImportDirChecked = false;
    EXPECT_EQ(PositionFileFolder(), ascii);
}

TEST_F(FinishImportTest, APositionFileThatFailsLeavesTheRecordingsPositionsUnconvertedAndSaysSo)
{
    // Every kind of position file, missing, with "UTM-conversion" and "calculate distancies"
    // on: the traces keep the positions the recording gave (latitude 48.35, longitude -121.05
    // in degrees, distances 0, 2.5, 5), neither converted nor made into distances, and the
    // message and the report say why.
    ImportInputFileName = "/survey/LINE1.DT1";
    UTMConversionIndex = 1;
    CalculateDistanciesChecked = true;
    const std::string ascii = ProjectDirectory + "/ASCII/";
    for (int item = 2; item <= 15; ++item) {
        SCOPED_TRACE(UpdateTraceHeadersItems[std::size_t(item)]);
        WriteTestDataFile(ImportDataFilePath, 3, 3, 3, [](int i, TraceHeader& h, float*) {
            h.ReceiverX = h.ShotX = 48.35;
            h.ReceiverY = h.ShotY = -121.05 + 0.001 * i;
            h.Distance = 2.5 * (i - 1);
        });
        StepResultParameterFilePath.clear();
        const auto bytes = FileBytes(ImportDataFilePath);
        Dialogs().reset();
        ImportHeaderNotes.clear();
        UpdateTraceHeadersIndex = item;
        EXPECT_FALSE(UpdateImportTraceHeaders());
        EXPECT_EQ(FileBytes(ImportDataFilePath), bytes);
        ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(messages());
        const std::string why = messages()[0].substr(0, messages()[0].find(" not found - ") + 10);
        EXPECT_EQ(why.rfind("position file " + ascii + "L", 0), 0u) << why;
        EXPECT_EQ(messages()[0], why + " - positions of " + ImportInputFileName +
                                     " not updated: the traces keep the positions of the recording, "
                                     "\"UTM-conversion\" and \"calculate distancies\" not done");
        EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
        EXPECT_EQ(Dialogs().messages()[0].buttons, MessageButtons{mbOK});
        EXPECT_EQ(ImportHeaderNotes,
                  std::vector<std::string>{"positions not updated: " + why +
                                           " - the traces keep the positions of the recording, \"UTM-conversion\" "
                                           "and \"calculate distancies\" not done"});
    }

    // The same file there: the update, conversion and distances run.
    Dialogs().reset();
    UpdateTraceHeadersIndex = 4; // RAMAC-GPS: trace, date, time, latitude, longitude, elevation
    std::ofstream(ascii + "LINE1.cor") << "1\t2024-01-01\t10:00:00\t48.3486\tN\t121.0461\tW\t100\tM\t0.8\n"
                                          "3\t2024-01-01\t10:00:01\t48.3487\tN\t121.0461\tW\t100\tM\t0.8\n";
    EXPECT_TRUE(UpdateImportTraceHeaders());
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    // cs2cs EPSG:4326 EPSG:32610: (48.3486, -121.0461) is E 644764.2852, N 5356891.5610;
    // (48.3487, -121.0461) is E 644764.0019, N 5356902.6755, 11.1181 m from it.
    const TraceHeader first = ReadTestTrace(ImportDataFilePath, 1), last = ReadTestTrace(ImportDataFilePath, 3);
    EXPECT_NEAR(double(first.ReceiverX), 5356891.5610, 0.01);
    EXPECT_NEAR(double(first.ReceiverY), 644764.2852, 0.01);
    EXPECT_EQ(double(first.Distance), 0.0);
    EXPECT_NEAR(double(last.Distance), 11.1181, 0.01);
}

TEST_F(FinishImportTest, TraceHeaderUpdateOfAFlippedFileIsRefused)
{
    ImportInputFileName = "LINE.DZT";
    UpdateTraceHeadersIndex = 14;
    ImportFileFlipped = true;
    CalculateDistanciesChecked = true;
    UpdateImportTraceHeaders();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0], "file has been flipped - update traceheaders not allowed any more");
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
    EXPECT_EQ(UpdateTraceHeadersIndex, 0);
}

TEST_F(FinishImportTest, TraceHeaderUpdateStepsByFormatAndOptions)
{
    // 3D-Radar: only the conversion, offset, distance and scan-direction steps. Both traces at
    // the old observatory of Bern, latitude in y: LV95 east 2600072.39, north 1200147.06.
    WriteTestDataFile(ImportDataFilePath, 3, 2, 3, [](int, TraceHeader& h, float*) {
        h.ReceiverX = h.ShotX = 7.4395833;
        h.ReceiverY = h.ShotY = 46.9524056;
        h.Distance = 4;
    });
    StepResultParameterFilePath.clear();
    ImportInputFormat = "3D-Radar";
    UpdateTraceHeadersIndex = 1;
    UTMConversionIndex = 5;
    UTMLatitudeCoordinateIndex = 1;
    CalculateDistanciesChecked = true;
    StartDistanceForDistances = 9;
    UpdateImportTraceHeaders();
    // Both receivers lie at one point: no track to measure distances along.
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind(ImportDataFilePath + ": no trace carries a position of its own (every receiver lies "
                                                       "at x 2600072.3", 0),
              0u)
        << messages()[0];
    EXPECT_NE(messages()[0].find(") - distances not calculated, the trace headers are left as they were"),
              std::string::npos);
    EXPECT_EQ(TraceHeaderUTMLatitudeIndex, 1);
    EXPECT_EQ(StartDistanceForDistances, 0.0);
    for (int i = 1; i <= 2; ++i) {
        const TraceHeader h = ReadTestTrace(ImportDataFilePath, i);
        EXPECT_NEAR(h.ReceiverX, 2600072.39, 0.05);
        EXPECT_NEAR(h.ReceiverY, 1200147.06, 0.05);
        EXPECT_EQ(double(h.Distance), 0.0); // the distances start again at 0
    }

    // File header update of a 3D file (it runs), missing offset file, GEOSCAN32 scan direction.
    Dialogs().reset();
    writeOutput(2);
    ImportInputFormat = "GEOSCAN32";
    DataType = 3;
    UTMConversionEnabled = false;
    CalculateDistanciesChecked = false;
    CorrectForOffsetChecked = true;
    UpdateImportTraceHeaders();
    EXPECT_EQ(messages(), std::vector<std::string>{"error during reading Correct offset file CorrectOffset.txt"});
    EXPECT_EQ(int(ReadTestTrace(ImportDataFilePath, 2).ScanDirection), 2);

    // An offset file: channel 70 lies beyond the import's 64 channels, so channel 1's offsets
    // (0.5, 0.25) apply: the traces (all at 0, 0) move by (-0.5, -0.25), which is said.
    Dialogs().reset();
    DataType = 0;
    UpdateTraceHeadersIndex = 0;
    ChannelNumber = 70;
    std::ofstream(ProjectDirectory + "/ASCII/CorrectOffset.txt") << "1 0.5 0.25 rest\n70 9 9\n2 1.5 x\n3 7 7\n";
    writeOutput(2);
    UpdateImportTraceHeaders();
    EXPECT_EQ(messages(), std::vector<std::string>{ImportDataFilePath + ": no trace carried a position - every trace "
                                                                        "now stands at x -0.5, y -0.25"});
    EXPECT_NEAR(ReadTestTrace(ImportDataFilePath, 2).ReceiverX, -0.5, 1e-9);
    EXPECT_NEAR(ReadTestTrace(ImportDataFilePath, 2).ShotY, -0.25, 1e-9);
}

TEST_F(FinishImportTest, DegreesFromUtmTakeTheZoneOfTheTraceHeaderWindow)
{
    // Easting 500000, northing 5200000 in zone 32 north (latitude in y) is 9 E, 46.953529202 N
    // (cs2cs EPSG:32632 -> EPSG:4326). The import takes the zone the trace-header window shows,
    // as that window's own conversion does, and leaves the zone choice as it was.
    WriteTestDataFile(ImportDataFilePath, 3, 2, 3, [](int, TraceHeader& h, float*) {
        h.ReceiverX = h.ShotX = 500000.0;
        h.ReceiverY = h.ShotY = 5200000.0;
    });
    StepResultParameterFilePath.clear();
    ImportInputFormat = "SEGY";
    UTMConversionIndex = 2;
    UTMLatitudeCoordinateIndex = 1;
    TraceHeaderUTMZoneText = "utm32n";
    ASSERT_EQ(ImportUtmConversionProblem(), "");
    UpdateImportTraceHeaders();
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_EQ(TraceHeaderUTMZoneText, "utm32n");
    for (int i = 1; i <= 2; ++i) {
        const TraceHeader h = ReadTestTrace(ImportDataFilePath, i);
        EXPECT_NEAR(h.ReceiverX, 9.0, 1e-8);
        EXPECT_NEAR(h.ReceiverY, 46.953529202, 1e-8);
        EXPECT_NEAR(h.ShotY, 46.953529202, 1e-8);
    }
}
