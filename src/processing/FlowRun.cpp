#include "processing/FlowRun.h"

#include "platform/SystemWrites.h"

#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "base/PrivateWorkPair.h"
#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "display/Hyperbolas.h"
#include "base/Progress.h"
#include "base/TextNumbers.h"
#include "processing/FileCombining.h"
#include "platform/Paths.h"
#include "processing/FileStepDispatcher.h"
#include "processing/ProcessingRunState.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFileNeeds.h"
#include "processing/StepFiles.h"
#include "processing/StepParameterRules.h"
#include "processing/StepReference.h"
#include "processing/StepTable.h"
#include "processing/TraceStepDispatcher.h"
#include "processing/TraceSelection.h"
#include "state/PlotSettings.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace {

bool isNumber(const std::string& t)
{
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return !t.empty() && end && *end == '\0';
}

// The numbers of a full step line in their order; p4..p7 are reals, the flags bytes, the others
// integers.
constexpr const char* StepLineNumberNames[17] = {"group", "type", "p1", "p2", "p3", "p4", "p5", "p6", "p7",
                                                 "x1",    "x2",   "x3", "x4", "f1", "f2", "f3", "f4"};

// Why the k-th number of a step line (0 the group) cannot be held where the step keeps it: a
// whole-number field takes -2147483648 to 2147483647, a flag 0 to 255; empty when it can.
std::string numberFieldProblem(std::size_t k, double v)
{
    if (k >= 5 && k <= 8) return {};
    const bool flag = k >= 13;
    const double low = flag ? 0.0 : -2147483648.0, high = flag ? 255.0 : 2147483647.0;
    if (v >= low && v <= high) return {};
    return std::string(StepLineNumberNames[k]) + " = " + ShortNumberText(v) + " does not fit the step's " +
           (flag ? "flag (0 to 255)" : "whole number (-2147483648 to 2147483647)");
}

// The files of the folders a run writes into, to remove what a run that did not finish began.
class WrittenFiles {
public:
    WrittenFiles() : folders_{ResolveExistingPath(ProjectDirectory + "/PROCDATA"), ProjectDirectory}
    {
        for (const std::string& folder : folders_) list(folder, before_);
    }
    void removeNew() const
    {
        std::set<std::string> now;
        for (const std::string& folder : folders_) list(folder, now);
        std::error_code error;
        // Only what this run made: another program's output or a user's file that came
        // meanwhile stays.
        for (const std::string& name : now)
            if (!before_.count(name) && MadeByThisProcess(name)) fs::remove(name, error);
    }

private:
    static void list(const std::string& folder, std::set<std::string>& names)
    {
        std::error_code error;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder, error))
            if (entry.is_regular_file(error)) names.insert(entry.path().string());
    }
    std::vector<std::string> folders_;
    std::set<std::string> before_;
};

FlowRunOutcome finished(bool failed, bool stopped, const WrittenFiles& written, const std::string& failure)
{
    FlowRunOutcome outcome;
    outcome.Cancelled = CancelRequested && (failed || stopped);
    if (failed || stopped) {
        written.removeNew();
        outcome.Failure = outcome.Cancelled ? "cancelled - no output written" : failure;
        return outcome;
    }
    outcome.Done = true;
    outcome.DataFile = StepResultDataFilePath;
    outcome.ParameterFile = StepResultParameterFilePath;
    return outcome;
}

} // namespace

bool ParseStepLine(const std::string& line, StepParameters& s)
{
    std::vector<std::string> tokens;
    std::vector<std::size_t> starts;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        tokens.push_back(line.substr(start, i - start));
        starts.push_back(start);
    }
    for (std::size_t count : {17u, 13u, 9u}) {
        if (tokens.size() <= count) continue;
        const std::size_t first = tokens.size() - count;
        bool numbers = true;
        for (std::size_t k = first; k < tokens.size(); ++k) numbers = numbers && isNumber(tokens[k]);
        if (!numbers) continue;
        std::string label = line.substr(0, starts[first]);
        while (!label.empty() && label.back() == ' ') label.pop_back();
        std::vector<double> v;
        for (std::size_t k = first; k < tokens.size(); ++k) v.push_back(std::strtod(tokens[k].c_str(), nullptr));
        v.resize(17, 0.0);
        for (std::size_t k = 0; k < v.size(); ++k)
            if (!numberFieldProblem(k, v[k]).empty()) return false;
        // A number that single precision holds as another is quoted with the one typed.
        RoundedTypedValues.clear();
        for (std::size_t k = 5; k <= 8; ++k) NoteRoundedTypedValue(v[k]);
        s = {};
        s.ProcessingLabel = label;
        s.GroupCode = static_cast<int>(v[0]);
        s.TypeCode = static_cast<int>(v[1]);
        s.p1 = static_cast<int>(v[2]);
        s.p2 = static_cast<int>(v[3]);
        s.p3 = static_cast<int>(v[4]);
        s.p4 = static_cast<float>(v[5]);
        s.p5 = static_cast<float>(v[6]);
        s.p6 = static_cast<float>(v[7]);
        s.p7 = static_cast<float>(v[8]);
        s.x1 = static_cast<int>(v[9]);
        s.x2 = static_cast<int>(v[10]);
        s.x3 = static_cast<int>(v[11]);
        s.x4 = static_cast<int>(v[12]);
        s.f1 = static_cast<std::uint8_t>(v[13]);
        s.f2 = static_cast<std::uint8_t>(v[14]);
        s.f3 = static_cast<std::uint8_t>(v[15]);
        s.f4 = static_cast<std::uint8_t>(v[16]);
        return true;
    }
    return false;
}

std::string StepLineCountProblem(const std::string& line)
{
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ') ++i;
        if (i > start) tokens.push_back(line.substr(start, i - start));
    }
    // The longest known label the line begins with, when only numbers follow it.
    std::string label;
    std::size_t numbers = 0;
    for (std::size_t words = 1; words <= tokens.size(); ++words) {
        std::string candidate;
        for (std::size_t k = 0; k < words; ++k) candidate += (k ? " " : "") + tokens[k];
        if (!FindStepReference(candidate)) continue;
        bool onlyNumbers = true;
        for (std::size_t k = words; k < tokens.size(); ++k) onlyNumbers = onlyNumbers && isNumber(tokens[k]);
        if (!onlyNumbers) continue;
        label = candidate;
        numbers = tokens.size() - words;
    }
    if (label.empty()) return {};
    if (numbers == 9 || numbers == 13 || numbers == 17) {
        for (std::size_t k = 0; k < numbers; ++k) {
            const std::string& token = tokens[tokens.size() - numbers + k];
            if (const std::string problem = numberFieldProblem(k, std::strtod(token.c_str(), nullptr)); !problem.empty())
                return label + ": " + problem;
        }
        return {};
    }
    return label + ": " + std::to_string(numbers) + " numbers after the label - a step line has 9, 13 or 17: group "
           "type p1..p7 [x1..x4] [f1..f4]";
}

std::string FlowRecordProblem(const StepParameters& s)
{
    const std::pair<const char*, int> fields[] = {{"group", s.GroupCode}, {"type", s.TypeCode}, {"p1", s.p1},
                                                   {"p2", s.p2},         {"p3", s.p3},         {"x1", s.x1},
                                                   {"x2", s.x2},         {"x3", s.x3},         {"x4", s.x4}};
    for (const auto& [name, value] : fields)
        if (value < -32768 || value > 32767)
            return s.ProcessingLabel + ": " + name + " = " + std::to_string(value) +
                   " does not fit a flow file's whole number (-32768 to 32767)";
    return {};
}

ProcessingStepRecord StepRecordOf(const StepParameters& s)
{
    ProcessingStepRecord r{};
    SetStepLabel(r, s.ProcessingLabel);
    r.GroupCode = static_cast<std::int16_t>(s.GroupCode);
    r.TypeCode = static_cast<std::int16_t>(s.TypeCode);
    const int ints[7] = {s.p1, s.p2, s.p3, s.x1, s.x2, s.x3, s.x4};
    for (int k = 0; k < 7; ++k) r.IntParams[k] = static_cast<std::int16_t>(ints[k]);
    const float reals[4] = {s.p4, s.p5, s.p6, s.p7};
    std::memcpy(r.RealParams, reals, sizeof reals);
    const std::uint8_t flags[4] = {s.f1, s.f2, s.f3, s.f4};
    std::memcpy(r.Flags, flags, sizeof flags);
    return r;
}

std::string StepLineOf(const ProcessingStepRecord& r)
{
    std::string line = StepLabel(r);
    const auto add = [&line](const char* format, auto value) {
        char text[48];
        std::snprintf(text, sizeof text, format, value);
        line += ' ';
        line += text;
    };
    add("%d", int(r.GroupCode));
    add("%d", int(r.TypeCode));
    for (int k = 0; k < 3; ++k) add("%d", int(r.IntParams[k]));
    float reals[4];
    std::memcpy(reals, r.RealParams, sizeof reals);
    for (float v : reals) add("%.9g", double(v));
    for (int k = 3; k < 7; ++k) add("%d", int(r.IntParams[k]));
    for (std::uint8_t f : r.Flags) add("%d", int(f));
    return line;
}

int ProcessingNumberOfFile(const std::string& dataFile)
{
    if (!IsNumberedDataExtension(dataFile)) return 0;
    const std::string extension = ExtractUpperExtension(dataFile);
    return (extension[0] - '0') * 10 + (extension[1] - '0');
}

std::string ProcessedDataFileOf(const std::string& dataFile, int number)
{
    const std::string file = fs::absolute(dataFile).lexically_normal().string();
    const std::string folder = ResolveExistingPath(ProjectFolderOfFile(file) + "/PROCDATA");
    return ProcessedFileStem(folder, file, number) + "T";
}

int NextFreeProcessingNumber(const std::string& dataFile)
{
    for (int number = ProcessingNumberOfFile(dataFile) + 1; number <= 99; ++number)
        if (!FileCanBeOpened(ProcessedDataFileOf(dataFile, number))) return number;
    return 0;
}

namespace {

// The input pair of the run, held from its header's reading to the end of the run: the header
// read and the data the steps read are one commit's pair, whatever another run puts in place
// meanwhile.
std::unique_ptr<PairReadScope>& flowInputHold()
{
    static std::unique_ptr<PairReadScope> hold;
    return hold;
}

// The run ends: its input is read as any file again.
struct FlowInputRelease {
    ~FlowInputRelease() { flowInputHold().reset(); }
};

} // namespace

void ReleaseFlowInput() { flowInputHold().reset(); }

bool OpenFlowInput(std::string& dataFile, std::string& failure)
{
    flowInputHold().reset();
    dataFile = fs::absolute(dataFile).lexically_normal().string();
    ProjectDirectory = ProjectFolderOfFile(dataFile);
    // What runs that were killed left behind goes first, and the run says what it was.
    SettleEndedRuns();
    // The header with its display values: the outputs keep those of their input, whichever
    // program runs the flow.
    ParameterFilePath = DataFilePairRule(dataFile);
    SecondParameterFilePath = ParameterFilePath;
    flowInputHold() = std::make_unique<PairReadScope>(dataFile);
    if (!flowInputHold()->failure().empty()) {
        failure = flowInputHold()->failure();
        flowInputHold().reset();
        return false;
    }
    ReadParameterFile(1, 0, 0);
    if (ParameterReadFailed) {
        flowInputHold().reset();
        failure = "no header of " + dataFile;
        return false;
    }
    AnnouncePairReaderBetweenHeaderAndData(ParameterFilePath);
    SlotFileName[1] = dataFile;
    MakeProcessedDataFolder();
    ProcessingLabelNumber = 1;
    return true;
}

FlowRunOutcome RunFlowOnInput(const std::string& flowFile, const std::vector<std::pair<int, std::string>>& files)
{
    const FlowInputRelease release;
    if (!ReadProcessingFlowFile(flowFile)) {
        FlowRunOutcome outcome;
        outcome.Failure = "the flow file " + flowFile + " was not read";
        return outcome;
    }
    // A flow file names no files: those given here, and where none is given the import flow's
    // (ReadProcessingFlowFile: "manual gain (y)" reads <project>/ygain.import, "static
    // correction" <project>/correct.import). A step that reads a second profile takes a data
    // file as that profile and a text file as its edit list.
    for (int k = 0; k < ProcessingSequence.StepCount; ++k)
        if (StepFileNeedOf(StepParametersOf(ProcessingSequence.Steps[static_cast<std::size_t>(k)])).What.empty())
            ProcessingSequence.StepFileNames[static_cast<std::size_t>(k)].clear();
    for (const auto& [n, path] : files) {
        if (n < 1 || n > MaxProcessingSteps) continue;
        const auto k = static_cast<std::size_t>(n - 1);
        const std::string name = fs::absolute(path).string();
        const bool second = StepNeedsSecondDataFile(StepLabel(ProcessingSequence.Steps[k])) && IsDataFileWithHeader(name);
        (second ? ProcessingSequence.SecondFileNames : ProcessingSequence.StepFileNames)[k] = name;
    }
    SecondParameterFilePath = ParameterFilePath;
    const WrittenFiles written;
    CancelRequested = false;
    ProgressBegin(NumberOfTraces, 50);
    bool nameReady = false, spare = false, stop = false, abort = false;
    RunProcessingSequence(nameReady, spare, stop, abort, true, 1, 1);
    ProgressEnd();
    return finished(false, stop || abort, written, "the flow " + flowFile + " stopped");
}

namespace {
// Runs the step loaded in CurrentStepParameters, its files prepared, over the opened input.
FlowRunOutcome runPreparedStep();
FlowRunOutcome runStepOnInput(const std::string& stepFile);
} // namespace

FlowRunOutcome RunStepOnInput(const std::string& stepFile)
{
    const FlowInputRelease release;
    // A step that throws ends with a message; what it wrote is removed.
    const WrittenFiles written;
    FlowRunOutcome outcome;
    if (!RunStepGuarded(CurrentStepParameters.ProcessingLabel, SlotFileName[1],
                        [&] { outcome = runStepOnInput(stepFile); }, outcome.Failure, false)) {
        ProgressEnd();
        written.removeNew();
        outcome.Done = false;
    }
    return outcome;
}

namespace {

FlowRunOutcome runStepOnInput(const std::string& stepFile)
{
    // A step's hyperbola file is the run's list; the list adapted in the windows stays.
    const HyperbolaListKeeper adaptedHyperbolas;
    FlowRunOutcome refused;
    // Numbers the step cannot use refuse it before it reads or writes anything.
    if (!StepRulesInputFramed(CurrentStepParameters, SlotFileName[1])) {
        refused.Failure = CurrentStepParameters.ProcessingLabel + " failed";
        return refused;
    }
    if (!StepParametersUsable(CurrentStepParameters, refused.Failure)) return refused;
    refused.Failure = MissingStepFileProblem(CurrentStepParameters, stepFile, 0);
    if (!refused.Failure.empty()) return refused;
    // The step's trace list comes from its own file or its own preparation: the list an earlier
    // step or window left (ranges removed, control points of a resampling) is not this run's.
    SelectedTraceCount = 0;
    // A step that reads a second profile: its step file is that profile, or its edit list
    // beside a profile chosen before (ChooseSecondDataFile).
    if (StepNeedsSecondDataFile(CurrentStepParameters.ProcessingLabel))
        return PrepareSecondDataFileStep(stepFile) ? runPreparedStep() : refused;
    bool velocityStep = false;
    CancelRequested = false;
    // The velocity raster generated for the step is this run's own until the step ends.
    const VelocityRasterOfRun raster;
    if (!PrepareVelocityStepFileOfRun(stepFile, velocityStep)) {
        // A Cancel while the velocity file was generated: an earlier velocity file stays.
        refused.Cancelled = CancelRequested;
        if (refused.Cancelled) refused.Failure = "cancelled - no output written";
        return refused;
    }
    bool joiningStep = false;
    if (!velocityStep && !PrepareJoiningStepFile(stepFile, joiningStep)) return refused;
    if (!velocityStep && !joiningStep && !stepFile.empty() && !ReadStaticCorrectionFile(stepFile)) return refused;
    return runPreparedStep();
}

FlowRunOutcome runPreparedStep()
{
    MakeProcessedFileNames();
    const std::string label = CurrentStepParameters.ProcessingLabel;
    const WrittenFiles written;
    CancelRequested = false;
    ProgressBegin(NumberOfTraces, 50);
    bool error = false, abort = false, handled = true, nonAmplitude = false;
    const auto traceStep = [&] { RunTraceProcessingStep(error, abort, handled, nonAmplitude, false, true); };
    const auto fileStep = [&] { RunFileProcessingStep(error, abort, handled, false, true); };
    if (CurrentStepParameters.GroupCode == 10) fileStep();
    else traceStep();
    if (!handled) {
        ReadParameterFile(1, 2, 3);
        if (CurrentStepParameters.GroupCode == 10) traceStep();
        else fileStep();
    }
    ProgressEnd();
    if (!handled) {
        FlowRunOutcome outcome;
        outcome.Failure = "unknown processing label " + label;
        return outcome;
    }
    return finished(error || abort, false, written, label + " failed");
}

} // namespace
