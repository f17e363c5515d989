/*
 * Runs a short list of processing steps as a sequence of its own while another sequence is in
 * progress. The sequence, its parameters and the file names are globals, so RunSubSequence copies
 * them into an OuterRun, overwrites them, re-enters RunProcessingSequence and then puts the copies
 * back.
 */
#include "filters2d/SubSequenceSteps.h"

#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/ProcessingHistory.h"
#include "processing/ProcessingSequences.h"
#include "state/PlotSettings.h"

#include <filesystem>

namespace {

// What a sub-sequence changes of the outer run.
struct OuterRun {
    // The initialisers copy the globals when the object is made, so it has to exist before the
    // first of them is overwritten.
    ProcessingSequenceList sequence = ProcessingSequence;
    StepParameters parameters = CurrentStepParameters;
    std::string input = SlotFileName[1];
    std::string inputHeader = SecondParameterFilePath;
    std::string output = StepResultDataFilePath;
    std::string outputHeader = StepResultParameterFilePath;
    int labelNumber = ProcessingLabelNumber;
    int sampleFormat = SampleFormat;

    void restore() const
    {
        ProcessingSequence = sequence;
        CurrentStepParameters = parameters;
        SlotFileName[1] = input;
        SecondParameterFilePath = inputHeader;
        StepResultDataFilePath = output;
        StepResultParameterFilePath = outputHeader;
        ProcessingLabelNumber = labelNumber;
        SampleFormat = sampleFormat;
    }
};

void removePair(const std::string& data, const std::string& header)
{
    std::error_code ec;
    std::filesystem::remove(data, ec);
    std::filesystem::remove(header, ec);
}

} // namespace

bool RunSubSequence(const std::vector<SubSequenceStep>& Steps, const std::string& Input,
                    const std::string& InputHeader, const std::string& Output, const std::string& OutputHeader)
{
    const OuterRun outer;
    ProcessingSequence = ProcessingSequenceList{};
    for (const SubSequenceStep& step : Steps) {
        if (ProcessingSequence.StepCount >= MaxProcessingSteps) break;
        ProcessingStepRecord& r = ProcessingSequence.Steps[static_cast<std::size_t>(ProcessingSequence.StepCount)];
        // The slot is reset first, so a field that SubSequenceStep doesn't carry keeps its default
        // value.
        r = ProcessingStepRecord{};
        SetStepLabel(r, step.Label);
        r.GroupCode = static_cast<std::int16_t>(step.Group);
        r.TypeCode = static_cast<std::int16_t>(step.Type);
        r.IntParams[0] = static_cast<std::int16_t>(step.P1);
        r.IntParams[3] = static_cast<std::int16_t>(step.Extra1);
        r.RealParams[0] = step.P4;
        r.RealParams[1] = step.P5;
        r.RealParams[2] = step.P6;
        r.RealParams[3] = step.P7;
        ++ProcessingSequence.StepCount;
    }
    SlotFileName[1] = Input;
    SecondParameterFilePath = InputHeader;
    ReadParameterFile(1, 2, 3);
    StepResultDataFilePath = Output;
    StepResultParameterFilePath = OutputHeader;
    bool nameReady = false, spare = false, stop = false, abort = false;
    RunProcessingSequence(nameReady, spare, stop, abort, false, 1, 1);
    // A run without stop or abort still counts as failed when it left no output file.
    const bool ok = !stop && !abort && std::filesystem::exists(Output);
    if (!ok) removePair(Output, OutputHeader);
    // The names go back before the header is read again; the other way round, the sub-sequence's
    // header values would stay current for the outer step.
    outer.restore();
    ReadParameterFile(1, 2, 3);
    return ok;
}

void resetSubSequenceStepsState() { VspVelocityFileName.clear(); }
