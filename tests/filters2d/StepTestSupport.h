#pragma once
// The fixture of the whole-file step tests: a project folder with PROCDATA, an input data
// file LINE.DAT in it, and helpers to point a step at its names (the test main resets the
// program-wide state before every test).

#include "base/DataFileFixture.h"
#include "base/DataFileOperations.h"
#include "base/ProcessingHistory.h"
#include "base/Progress.h"
#include "processing/WholeFileStep.h"
#include "platform/TextQuery.h"
#include "processing/ProcessingSequences.h"
#include "support/ScriptedDialogs.h"
#include "base/FileNames.h"

#include <filesystem>
#include <string>
#include <vector>

class StepFileTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        ProjectDirectory = dir.path().string();
        std::filesystem::create_directory(dir.file("PROCDATA"));
        data = dir.file("LINE.DAT");
        header = DataFilePairRule(data);
    }
    // Slot 1 is the input; the step writes outData and its header.
    void pointStepAt(const std::string& outData)
    {
        SlotFileName[1] = data;
        StepResultDataFilePath = outData;
        StepResultParameterFilePath = DataFilePairRule(outData);
    }
    std::string procFile(const std::string& name) const { return dir.file("PROCDATA/" + name); }
    // Samples of trace i of a file described by the current header variables.
    static std::vector<float> samplesOf(const std::string& name, int i)
    {
        std::vector<float> s;
        ReadTestTrace(name, i, &s);
        return s;
    }
    // Reads a header file into the header variables.
    static void readHeader(const std::string& headerName)
    {
        ParameterFilePath = headerName;
        ReadParameterFile(1, 1, 0);
    }

    std::string data, header;
};

// A progress display that asks to stop (CancelRequested): at the first pump of events when
// StopAtLine is empty, else when a status line beginning with it is written.
class CancellingProgress : public SilentProgress {
public:
    explicit CancellingProgress(std::string StopAtLine = {}) : stopAt_(std::move(StopAtLine)) {}
    void replaceLine(int, const std::string& text) override
    {
        if (!stopAt_.empty() && text.rfind(stopAt_, 0) == 0) CancelRequested = true;
    }
    void processEvents() override
    {
        if (stopAt_.empty()) CancelRequested = true;
    }

private:
    std::string stopAt_;
};
