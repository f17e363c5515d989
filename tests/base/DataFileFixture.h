#pragma once
// Small data file pairs made by the tests of the data-file operations.

#include "BaseTestSupport.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/TraceRecords.h"
#include "support/FileSizeLimit.h"

#include <functional>
#include <string>
#include <vector>

// Fills trace i (1-based): its header (already cleared, TraceNumber set) and samples[1..n].
using TraceFiller = std::function<void(int i, TraceHeader& header, float* samples)>;

// Writes a data file of `traces` traces and `samples` samples in `format`; the header
// variables describe it afterwards. With withHeader its header file is written too.
inline void WriteTestDataFile(const std::string& dataName, int format, int traces, int samples,
                              const TraceFiller& fill, bool withHeader = true)
{
    SampleFormat = format;
    SamplesPerTrace = static_cast<std::uint16_t>(samples);
    NumberOfTraces = traces;
    RecordFile f;
    ASSERT_TRUE(f.create(dataName, static_cast<std::size_t>(TraceRecordSize())));
    for (int i = 1; i <= traces; ++i) {
        ResetTraceHeader();
        CurrentTraceHeader.TraceNumber = i;
        std::fill(TraceSamples.begin(), TraceSamples.end(), 0.0f);
        fill(i, CurrentTraceHeader, TraceSamples.data());
        bool error = false;
        WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, samples, "", 0, error);
        ASSERT_FALSE(error);
    }
    ASSERT_TRUE(f.close());
    if (withHeader) {
        StepResultParameterFilePath = DataFilePairRule(dataName);
        ASSERT_TRUE(WriteParameterFile(false));
    }
}

// Reads trace i (1-based) of a data file with the current header.
inline TraceHeader ReadTestTrace(const std::string& dataName, int i, std::vector<float>* samples = nullptr)
{
    RecordFile f;
    EXPECT_TRUE(f.openRead(dataName, static_cast<std::size_t>(TraceRecordSize())));
    SeekRecord64(f, i - 1);
    ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
    if (samples) samples->assign(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + SamplesPerTrace);
    return CurrentTraceHeader;
}

// Every trace of a written data file, its header first read from its parameter file.
inline std::vector<std::vector<float>> ReadTestTraces(const std::string& dataName)
{
    ParameterFilePath = DataFilePairRule(dataName);
    ReadParameterFile(1, 1, 0);
    std::vector<std::vector<float>> traces;
    for (int i = 1; i <= NumberOfTraces; ++i) {
        std::vector<float> s;
        ReadTestTrace(dataName, i, &s);
        traces.push_back(s);
    }
    return traces;
}

// A progress reporter that records the replaced lines and can press Cancel after some pumps.
class RecordingProgress : public SilentProgress {
public:
    RecordingProgress() { SetProgressReporter(this); }
    ~RecordingProgress() override { SetProgressReporter(nullptr); }
    void addLine(const std::string& text) override { lines.push_back(text); }
    void replaceLine(int, const std::string& text) override { lines.push_back(text); }
    void processEvents() override
    {
        ++pumps;
        if (cancelAfterPumps > 0 && pumps >= cancelAfterPumps) CancelRequested = true;
    }
    std::vector<std::string> lines;
    int pumps = 0;
    int cancelAfterPumps = 0;
};
