// The command-line flow runner:
//
//   RunFlow FLOW.pfl DATAFILE [--file N PATH]...
//       runs the flow file over a data file of a project (the folder above the data file's
//       folder) and prints the output pair <project>/PROCDATA/<NAME>.01T / .01R. --file N PATH
//       is the file step N reads (a model list, an edit-value list, a raster); a flow file
//       carries no file names.
//   RunFlow --write FLOW.pfl
//       writes a flow file from lines on standard input, one step a line:
//       "label group type p1..p7 [x1..x4] [f1..f4]".
//   RunFlow --list [--markdown]
//       prints every step label with its group, what it does and the meaning, unit and a
//       value to start from of each parameter it reads (with --markdown as the page
//       docs/steps.md).
//   RunFlow --step "label group type p1..p7 [x1..x4] [f1..f4]" DATAFILE [--file PATH]
//       runs one step (its file PATH: an edit-value list, for "split file" the cut points, for a
//       velocity step its model list, hyperbola file or raster, for "topography migration" the
//       topography, for "VSP corridor stack" its 1D model) and prints the output pair; "split
//       file" names its parts itself after asking for a name.
//
// The runner has no windows: messages go to the error output (a question takes its first
// button) and a name a step asks for is read from standard input.

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/HeaderFile.h"
#include "base/ProcessingHistory.h"
#include "base/Progress.h"
#include "state/PlotSettings.h"
#include "filters2d/FileCombining.h"
#include "filters2d/StepTable.h"
#include "filters2d/VelocityRaster.h"
#include "platform/Paths.h"
#include "platform/MessageDialogs.h"
#include "platform/TextQuery.h"
#include "processing/ProcessingRunState.h"
#include "processing/FileStepDispatcher.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepReference.h"
#include "processing/TraceStepDispatcher.h"
#include "processing/TraceSelection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: RunFlow FLOW.pfl DATAFILE [--file N PATH]...\n"
                         "       RunFlow --write FLOW.pfl   (steps from standard input)\n"
                         "       RunFlow --list [--markdown]   (every step and its parameters)\n"
                         "       RunFlow --step \"label group type p1..p7 [x1..x4] [f1..f4]\" DATAFILE [--file PATH]\n");
    return 2;
}

bool isNumber(const std::string& t)
{
    char* end = nullptr;
    std::strtod(t.c_str(), &end);
    return !t.empty() && end && *end == '\0';
}

// The step line: the label is the text before the last 9, 13 or 17 numbers.
bool parseStep(const std::string& line, StepParameters& s)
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

// The step record of a step line.
ProcessingStepRecord recordOf(const StepParameters& s)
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

int writeFlow(const std::string& flowFile)
{
    ProcessingHistoryType steps{};
    std::string line;
    int count = 0;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        StepParameters s;
        if (!parseStep(line, s) || count >= MaxProcessingSteps) {
            std::fprintf(stderr, "RunFlow: not a step line: %s\n", line.c_str());
            return 2;
        }
        steps[static_cast<std::size_t>(count++)] = recordOf(s);
    }
    return WriteProcessingFlowFile(flowFile, steps) ? 0 : 1;
}

// Makes the data file's project current and reads its header; false when there is none.
bool openDataFile(std::string& dataFile)
{
    dataFile = fs::absolute(dataFile).lexically_normal().string();
    std::string subdir;
    ProjectDirectory = fs::path(dataFile).parent_path().parent_path().string();
    SplitDataPath(dataFile, ProjectDirectory, subdir);
    if (!ReadHeaderOfDataFile(dataFile)) {
        std::fprintf(stderr, "RunFlow: no header of %s\n", dataFile.c_str());
        return false;
    }
    SlotFileName[1] = dataFile;
    fs::create_directories(ResolveExistingPath(ProjectDirectory + "/PROCDATA"));
    ProcessingLabelNumber = 1;
    return true;
}

// One step over the data file: the runners in the order of its group code.
int runStep(const std::string& stepFile)
{
    bool velocityStep = false;
    if (!PrepareVelocityStepFile(stepFile, velocityStep)) return 1;
    bool joiningStep = false;
    if (!velocityStep && !PrepareJoiningStepFile(stepFile, joiningStep)) return 1;
    if (!velocityStep && !joiningStep && !stepFile.empty() && !ReadStaticCorrectionFile(stepFile)) return 1;
    MakeProcessedFileNames();
    const std::string label = CurrentStepParameters.ProcessingLabel;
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
        std::fprintf(stderr, "RunFlow: unknown processing label %s\n", label.c_str());
        return 1;
    }
    if (error || abort) {
        std::fprintf(stderr, "RunFlow: %s failed\n", label.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", StepResultDataFilePath.c_str(), StepResultParameterFilePath.c_str());
    return 0;
}

int runFlow(const std::string& flowFile, const std::vector<std::pair<int, std::string>>& files)
{
    if (!ReadProcessingFlowFile(flowFile)) return 1;
    // A flow file names no files: only those given here.
    for (std::string& name : ProcessingSequence.StepFileNames) name.clear();
    for (const auto& [n, path] : files) {
        if (n < 1 || n > MaxProcessingSteps) return usage();
        ProcessingSequence.StepFileNames[static_cast<std::size_t>(n - 1)] = fs::absolute(path).string();
    }
    SecondParameterFilePath = ParameterFilePath;
    ProgressBegin(NumberOfTraces, 50);
    bool nameReady = false, spare = false, stop = false, abort = false;
    RunProcessingSequence(nameReady, spare, stop, abort, true, 1, 1);
    ProgressEnd();
    if (stop || abort) {
        std::fprintf(stderr, "RunFlow: the flow %s stopped\n", flowFile.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", StepResultDataFilePath.c_str(), StepResultParameterFilePath.c_str());
    return 0;
}

// A name a step asks for (caption, prompt): one line of standard input; none cancels.
bool askOnTerminal(const std::string& caption, const std::string& prompt, std::string& value)
{
    std::fprintf(stderr, "%s - %s: ", caption.c_str(), prompt.c_str());
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    value = line;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        if (argc == 2) std::fputs(StepReferenceListing().c_str(), stdout);
        else if (argc == 3 && std::strcmp(argv[2], "--markdown") == 0) std::fputs(StepReferenceMarkdown().c_str(), stdout);
        else return usage();
        return 0;
    }
    std::string stepLine, dataFile, stepFile, flowFile, writeFile;
    std::vector<std::pair<int, std::string>> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--step" && i + 1 < argc) stepLine = argv[++i];
        else if (a == "--write" && i + 1 < argc) writeFile = argv[++i];
        else if (a == "--file" && !stepLine.empty() && i + 1 < argc) stepFile = argv[++i];
        else if (a == "--file" && i + 2 < argc) {
            files.emplace_back(std::atoi(argv[i + 1]), argv[i + 2]);
            i += 2;
        } else if (stepLine.empty() && flowFile.empty() && writeFile.empty()) flowFile = a;
        else if (dataFile.empty()) dataFile = a;
        else return usage();
    }
    if (!writeFile.empty()) return flowFile.empty() && dataFile.empty() ? writeFlow(writeFile) : usage();
    if (dataFile.empty()) return usage();
    if (!stepLine.empty() && !parseStep(stepLine, CurrentStepParameters)) return usage();
    if (stepLine.empty() && flowFile.empty()) return usage();
    SetTextQueryResponder(askOnTerminal);
    if (!flowFile.empty()) flowFile = fs::absolute(flowFile).string();
    if (!openDataFile(dataFile)) return 1;
    return stepLine.empty() ? runFlow(flowFile, files) : runStep(stepFile);
}
