#pragma once
// The fixture of the amplitude, time-shift and mute step tests: a small profile LINE.DAT whose
// traces a test describes sample by sample, a run of one step of the file-step runner into
// PROCDATA/LINE.01T, and the samples and header of what it wrote.

#include "InlineStepTestSupport.h"
#include "base/FileNames.h"

#include <filesystem>
#include <string>
#include <vector>

namespace amplitude_time {

class AmplitudeTimeStepTest : public StepFileTest {
protected:
    struct Layout {
        int traces = 4;
        int samples = 40;
        float dt = 1.0f;
        double start = 0.0;
        int format = 3;
    };
    // Writes LINE.DAT and its header: fill(i, header, samples[1..n]) describes trace i; the trace
    // increment is 1 m from 0, times in ns.
    void writeProfile(const Layout& l, const TraceFiller& fill)
    {
        TimeIncrement = l.dt;
        StartTime = l.start;
        TraceIncrement = 1.0f;
        ProfileStartPosition = 0.0;
        ProfileDirection = "X";
        TimeDimension = "ns";
        DistanceDimension = "METER";
        ClearProcessingHistory(ProcessingHistory);
        WriteTestDataFile(data, l.format, l.traces, l.samples, fill);
        ParameterFilePath = header;
        SecondParameterFilePath = header;
        SlotFileName[1] = data;
    }
    struct Result {
        bool error = false, abort = false, handled = false;
    };
    // Runs Label with p over slot 1 into `output` (PROCDATA/LINE.01T unless given); afterwards
    // the header variables are those of the output when it was written.
    Result run(const char* label, const StepParameters& p, const std::string& output = "")
    {
        CurrentStepParameters = p;
        ProcessingLabel = label;
        const std::string target = output.empty() ? out() : output;
        StepResultDataFilePath = target;
        StepResultParameterFilePath = DataFilePairRule(target);
        Result r;
        RunFileProcessingStep(r.error, r.abort, r.handled, false, true);
        if (std::filesystem::exists(StepResultParameterFilePath)) readHeader(StepResultParameterFilePath);
        return r;
    }
    std::string out() const { return procFile("LINE.01T"); }
    // Samples of trace i of the output (the header variables describe it).
    std::vector<float> trace(int i, const std::string& file = "") { return samplesOf(file.empty() ? out() : file, i); }
};

// Step parameters in the order a test names them.
inline StepParameters Params(int type, float p4 = 0, float p5 = 0, float p6 = 0, float p7 = 0)
{
    StepParameters p;
    p.TypeCode = type;
    p.p4 = p4;
    p.p5 = p5;
    p.p6 = p6;
    p.p7 = p7;
    return p;
}

} // namespace amplitude_time
using namespace amplitude_time;
