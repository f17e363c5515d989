// The command-line flow runner. So far one mode:
//
//   RunFlow --step "label group type p1..p7 [x1..x4] [f1..f4]" DATAFILE [--file PATH]
//
// runs one step over a data file of a project (the folder above the data file's folder) and
// prints the output pair. --file PATH is the step's file: an edit-value list read into the
// trace selection list (for "split file" the cut points, one trace number a line). The
// output pair is <project>/PROCDATA/<name>.01T / .01R; "split file" names its parts itself
// after asking for a name in its box.

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/HeaderFile.h"
#include "base/ProcessingHistory.h"
#include "state/PlotSettings.h"
#include "filters2d/StepTable.h"
#include "platform/Paths.h"
#include "platform/ui/WindowDialogs.h"
#include "processing/ProcessingRunState.h"
#include "processing/ProcessingSequences.h"
#include "processing/TraceSelection.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: RunFlow --step \"label group type p1..p7 [x1..x4] [f1..f4]\" DATAFILE [--file PATH]\n");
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

// Labels before which the runner only clears the status lines.
bool clearsOnly(const std::string& label)
{
    return label == "split file" || label == "XFlipProfile" || label == "XFlip-3DFile" ||
           label == "resort-traceheader" || label == "resort-group" || label == "XY-Exchange";
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::string stepLine, dataFile, stepFile;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--step" && i + 1 < argc) stepLine = argv[++i];
        else if (a == "--file" && i + 1 < argc) stepFile = argv[++i];
        else if (dataFile.empty()) dataFile = a;
        else return usage();
    }
    if (stepLine.empty() || dataFile.empty() || !parseStep(stepLine, CurrentStepParameters)) return usage();
    InstallWindowDialogs();

    dataFile = fs::absolute(dataFile).lexically_normal().string();
    std::string subdir;
    ProjectDirectory = fs::path(dataFile).parent_path().parent_path().string();
    SplitDataPath(dataFile, ProjectDirectory, subdir);
    if (!ReadHeaderOfDataFile(dataFile)) {
        std::fprintf(stderr, "RunFlow: no header of %s\n", dataFile.c_str());
        return 1;
    }
    SlotFileName[1] = dataFile;
    if (!stepFile.empty() && !ReadStaticCorrectionFile(stepFile)) return 1;

    // The output pair <project>/PROCDATA/<name>.01T / .01R.
    const std::string procdata = ResolveExistingPath(ProjectDirectory + "/PROCDATA");
    fs::create_directories(procdata);
    const std::string base = (fs::path(procdata) / fs::path(dataFile).stem()).string();
    StepResultDataFilePath = base + ".01T";
    StepResultParameterFilePath = base + ".01R";

    const std::string label = CurrentStepParameters.ProcessingLabel;
    const StepRunnerKind first =
        CurrentStepParameters.GroupCode == 10 ? StepRunnerKind::FileStep : StepRunnerKind::TraceStep;
    const StepRunnerKind second = first == StepRunnerKind::FileStep ? StepRunnerKind::TraceStep : StepRunnerKind::FileStep;
    const StepRunnerKind runner = FindStepTableRow(first, label) ? first : second;
    if (!FindStepTableRow(runner, label)) {
        std::fprintf(stderr, "RunFlow: unknown processing label %s\n", label.c_str());
        return 1;
    }

    // What the runners do around a step.
    ProgressBegin(NumberOfTraces, 50);
    SaveFileHeaderValues();
    ParameterFilePath = ProjectDirectory + "/PROCDATA/PROCESS.PAR";
    bool error = false;
    if (runner == StepRunnerKind::FileStep && label != "split file" && SlotFileName[1] == StepResultDataFilePath) {
        std::fprintf(stderr, "RunFlow: inputfile name = output file name\n");
        return 1;
    }
    if (clearsOnly(label)) {
        ProgressClearLines();
        StatusLineIndex = 0;
    } else {
        ShowProcessingFiles(true);
    }
    RunStepFromTable(runner, label, error);
    RestoreFileHeaderValues();
    ProgressEnd();
    if (error) {
        std::fprintf(stderr, "RunFlow: %s failed\n", label.c_str());
        return 1;
    }
    std::printf("%s\n%s\n", StepResultDataFilePath.c_str(), StepResultParameterFilePath.c_str());
    return 0;
}
