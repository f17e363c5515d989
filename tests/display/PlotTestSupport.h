#pragma once
// Fixture of the plot-engine tests: fresh program-wide state, including the plot engine's
// own, and small data files made by the tests.

#include "DisplayTestSupport.h"
#include "base/TraceRecords.h"
#include "display/DisplayGains.h"
#include "display/PlotScale.h"

#include <functional>
#include <string>

class PlotEngineTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        resetPlotEngine();
    }
    void TearDown() override
    {
        resetPlotEngine();
        DisplayStateTest::TearDown();
    }
    static void resetPlotEngine()
    {
        resetDisplayGainsState();
        resetPlotScaleState();
    }

    // A float data file `name` in the test's folder of `traces` traces of `samples` samples,
    // sample i of trace k being value(k, i); the header state describes it afterwards.
    std::string MakeDataFile(const std::string& name, int traces, int samples,
                             const std::function<float(int, int)>& value)
    {
        const std::string file = dir.file(name);
        SampleFormat = 3;
        SamplesPerTrace = static_cast<std::uint16_t>(samples);
        NumberOfTraces = traces;
        TimeIncrement = 1.0f;
        RecordFile f;
        EXPECT_TRUE(f.create(file, static_cast<std::size_t>(TraceRecordSize())));
        for (int k = 1; k <= traces; ++k) {
            ResetTraceHeader();
            for (int i = 1; i <= samples; ++i) TraceSamples[i] = value(k, i);
            bool error = true;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, samples, "", 0, error);
            EXPECT_FALSE(error);
        }
        return file;
    }
};
