// The command-line flow runner:
//
//   RunFlow FLOW.pfl DATAFILE [--file N PATH]...
//       runs the flow file over a data file of a project (the folder above the data file's
//       folder) and prints the output pair <project>/PROCDATA/<NAME>.01T / .01R. --file N PATH
//       is the file step N reads (a model list, an edit-value list, a raster, the second
//       profile of "replace", "insert profile" and "mix profile", the list of further files of
//       "combine files f.CMP", "merge files" and "merge in timedir." of type 1: a text file
//       naming one data file a line, which those steps cannot run without); a flow file carries no file
//       names. Those three steps take two files, a data file as their second profile and a
//       text file as their edit list (--file N twice). A "manual gain (y)" step given no file
//       reads <project>/ygain.import, a "static correction" step <project>/correct.import (the
//       import flow's files); any other step that needs a file and is given none stops the flow.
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
//       topography, for "VSP corridor stack" its 1D model, for the steps that join further files
//       their list of further files, for "replace", "insert profile" and
//       "mix profile" the second profile, a data file, and their edit list as a second --file)
//       and prints the output pair; "split file" names its parts itself after asking for a name.
//
// --threads N (anywhere) caps the threads of a heavy step at N (0, the default, one per core;
// 1 everything on one thread).
//
// The runner has no windows: messages go to the error output; a question (a memory need, an
// output that exists) is asked at standard input when that is a terminal, else it takes its safe
// answer, No or Cancel, and says so; a name a step asks for is read from standard input.

#include "base/ProcessingHistory.h"
#include "base/TextNumbers.h"
#include "base/WorkerThreads.h"
#include "filters2d/Filters2dSteps.h"
#include "platform/AnsiText.h"
#include "platform/TextQuery.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFiles.h"
#include "processing/StepReference.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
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
                         "       RunFlow --step \"label group type p1..p7 [x1..x4] [f1..f4]\" DATAFILE [--file PATH]...\n"
                         "       --threads N   (with a flow or a step: at most N threads a step, 0 = one per core)\n"
                         "--file gives the file a step reads: its edit list, velocity model, raster or second profile,\n"
                         "or for \"combine files f.CMP\", \"merge files\" and \"merge in timedir.\" (type 1) the list of\n"
                         "further files, a text file naming one data file a line (RunFlow --list names each step's file).\n");
    return 2;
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
        if (const std::string problem = StepLineCountProblem(line); !problem.empty()) {
            std::fprintf(stderr, "RunFlow: %s\n", problem.c_str());
            return 2;
        }
        if (!ParseStepLine(line, s) || count >= MaxProcessingSteps) {
            std::fprintf(stderr, "RunFlow: not a step line: %s\n", line.c_str());
            return 2;
        }
        if (const std::string problem = FlowRecordProblem(s); !problem.empty()) {
            std::fprintf(stderr, "RunFlow: %s - %s was not written\n", problem.c_str(), flowFile.c_str());
            return 2;
        }
        steps[static_cast<std::size_t>(count++)] = StepRecordOf(s);
    }
    return WriteProcessingFlowFile(flowFile, steps) ? 0 : 1;
}

// The output pair, or the reason why there is none, on the error output.
int report(const FlowRunOutcome& outcome)
{
    if (!outcome.Done) {
        if (!outcome.Failure.empty()) std::fprintf(stderr, "RunFlow: %s\n", AnsiToUtf8(outcome.Failure).c_str());
        return 1;
    }
    std::printf("%s\n%s\n", outcome.DataFile.c_str(), outcome.ParameterFile.c_str());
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
    RegisterFilters2dSteps();
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) {
        if (argc == 2) std::fputs(StepReferenceListing().c_str(), stdout);
        else if (argc == 3 && std::strcmp(argv[2], "--markdown") == 0) std::fputs(StepReferenceMarkdown().c_str(), stdout);
        else return usage();
        return 0;
    }
    std::string stepLine, dataFile, flowFile, writeFile;
    std::vector<std::string> stepFiles;
    std::vector<std::pair<int, std::string>> files;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--threads") {
            std::int32_t n = -1;
            if (i + 1 >= argc || !TryTextToInt(argv[++i], n) || n < 0) return usage();
            MaxWorkerThreads = n;
        } else if (a == "--step" && i + 1 < argc) stepLine = argv[++i];
        else if (a == "--write" && i + 1 < argc) writeFile = argv[++i];
        else if (a == "--file" && !stepLine.empty() && i + 1 < argc) stepFiles.emplace_back(argv[++i]);
        else if (a == "--file" && i + 2 < argc) {
            files.emplace_back(std::atoi(argv[i + 1]), argv[i + 2]);
            i += 2;
        } else if (stepLine.empty() && flowFile.empty() && writeFile.empty()) flowFile = a;
        else if (dataFile.empty()) dataFile = a;
        else return usage();
    }
    if (!writeFile.empty()) return flowFile.empty() && dataFile.empty() ? writeFlow(writeFile) : usage();
    if (dataFile.empty()) return usage();
    if (const std::string problem = StepLineCountProblem(stepLine); !stepLine.empty() && !problem.empty()) {
        std::fprintf(stderr, "RunFlow: %s\n", problem.c_str());
        return 2;
    }
    if (!stepLine.empty() && !ParseStepLine(stepLine, CurrentStepParameters)) return usage();
    if (stepLine.empty() && flowFile.empty()) return usage();
    SetTextQueryResponder(askOnTerminal);
    if (!flowFile.empty()) flowFile = fs::absolute(flowFile).string();
    for (const auto& file : files)
        if (file.first < 1 || file.first > MaxProcessingSteps) return usage();
    // A step that reads a second profile takes it and its edit list as two files.
    std::string stepFile, secondFile;
    for (const std::string& file : stepFiles) {
        if (stepFiles.size() == 2 && secondFile.empty() && StepNeedsSecondDataFile(CurrentStepParameters.ProcessingLabel) &&
            IsDataFileWithHeader(file))
            secondFile = fs::absolute(file).string();
        else if (stepFile.empty())
            stepFile = file;
        else
            return usage();
    }
    std::string failure;
    if (!OpenFlowInput(dataFile, failure)) {
        std::fprintf(stderr, "RunFlow: %s\n", AnsiToUtf8(failure).c_str());
        return 1;
    }
    if (!secondFile.empty()) ChooseSecondDataFile(secondFile);
    return report(stepLine.empty() ? RunFlowOnInput(flowFile, files) : RunStepOnInput(stepFile));
}
