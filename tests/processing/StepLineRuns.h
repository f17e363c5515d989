#pragma once
// One step line run over a data file as RunFlow runs it: alone (RunFlow --step) or as the one
// step of a flow file (RunFlow FLOW.pfl), with its step file; and what tests measure of traces.

#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// The radar example (400 traces of 256 16-bit samples of 0.2 ns) copied into the folder ROHDATA of
// the project `project` (once); its data file.
inline std::string CopyExampleInto(const std::filesystem::path& project)
{
    namespace fs = std::filesystem;
    fs::create_directories(project / "ROHDATA");
    for (const char* name : {"LINE1.00T", "LINE1.00R"})
        if (!fs::exists(project / "ROHDATA" / name))
            fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, project / "ROHDATA" / name);
    return (project / "ROHDATA" / "LINE1.00T").string();
}

// Runs `line` over `input` alone, or written to the flow file `flowFile` and run as a flow;
// `file` is the step's file ("" for none). The scripted dialogs start empty.
inline FlowRunOutcome RunStepLine(std::string input, const std::string& line, bool flow, const std::string& file,
                                  const std::string& flowFile)
{
    Dialogs().reset();
    std::string failure;
    EXPECT_TRUE(OpenFlowInput(input, failure)) << failure;
    StepParameters step;
    EXPECT_TRUE(ParseStepLine(line, step)) << line;
    if (!flow) {
        CurrentStepParameters = step;
        return RunStepOnInput(file);
    }
    ProcessingHistoryType steps{};
    steps[0] = StepRecordOf(step);
    EXPECT_TRUE(WriteProcessingFlowFile(flowFile, steps));
    std::vector<std::pair<int, std::string>> files;
    if (!file.empty()) files.emplace_back(1, file);
    return RunFlowOnInput(flowFile, files);
}

// The energy of each trace: the sum of the squares of its samples.
inline std::vector<double> TraceEnergies(const std::vector<std::vector<float>>& traces)
{
    std::vector<double> e;
    for (const auto& t : traces) {
        double sum = 0.0;
        for (float v : t) sum += static_cast<double>(v) * v;
        e.push_back(sum);
    }
    return e;
}
