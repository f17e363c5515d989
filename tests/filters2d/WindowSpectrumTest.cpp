// The moving-window spectrum: window slots and the output's time axis, the shortest window,
// the frequency unit, the peak of a sine, and one file per trace.

#include "filters2d/WindowSpectrum.h"

#include "StepTestSupport.h"

#include <cmath>
#include <filesystem>
#include <numbers>

namespace {

class WindowSpectrumTest : public StepFileTest {
protected:
    // `traces` traces of `samples` samples 1 ns apart: a sine of `cycles` periods per 64
    // samples, scaled by the trace number.
    void writeProfile(int traces, int samples, double cycles)
    {
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        TimeDimension = "ns";
        ProfileDirection = "X";
        WriteTestDataFile(data, 3, traces, samples, [&](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= samples; ++k)
                s[k] = static_cast<float>(i * std::sin(2.0 * std::numbers::pi * cycles * k / 64.0));
        });
    }
    bool run(StepParameterCells& cells)
    {
        out = procFile("MWS.DAT");
        pointStepAt(out);
        bool error = false;
        MovingWindowSpectrum(error, "mov.window spectrum", cells);
        return !error;
    }
    std::string out;
};

} // namespace

TEST_F(WindowSpectrumTest, CentresFillTheirSlots)
{
    writeProfile(2, 16, 8.0);
    // Window 8 samples, step 3, samples 1..10.
    StepParameterCells cells{0, 0, 0, 0, 8.0f, 3.0f, 1.0f, 10.0f};
    ASSERT_TRUE(run(cells));
    readHeader(procFile("MWS.PAR"));
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_EQ(NumberOfTraces, 4); // n = 8
    EXPECT_FLOAT_EQ(TimeIncrement, 3.0f);
    EXPECT_DOUBLE_EQ(StartTime, 0.0);
    EXPECT_FLOAT_EQ(TraceIncrement, 125.0f); // 1000 / (8 x 1 ns)
    EXPECT_EQ(std::string(DistanceDimension), "MHZ");
    // 8 periods per 64 samples lie at 1/8 of the sampling rate: pair 2 of an 8-point FFT.
    const std::vector<float> peak = samplesOf(out, 2);
    for (int slot = 0; slot < 3; ++slot) EXPECT_GT(peak[static_cast<std::size_t>(slot)], 0.1f) << slot;
    for (int f = 1; f <= 4; ++f) EXPECT_EQ(samplesOf(out, f)[3], 0.0f) << f;
}

TEST_F(WindowSpectrumTest, AWindowBelowTwoSamplesGivesOneFrequency)
{
    writeProfile(1, 16, 4.0);
    StepParameterCells cells{0, 0, 0, 0, 0.4f, 1.0f, 1.0f, 16.0f};
    ASSERT_TRUE(run(cells));
    readHeader(procFile("MWS.PAR"));
    EXPECT_EQ(NumberOfTraces, 1);
    EXPECT_FLOAT_EQ(TraceIncrement, 500.0f); // n = 2
}

TEST_F(WindowSpectrumTest, FrequencyUnitFollowsTheTimeUnit)
{
    const std::pair<const char*, const char*> units[] = {
        {"ps", "GHZ"}, {"ns", "MHZ"}, {"ms", "HZ"}, {"MS", "HZ"}, {"\xB5s", "KHZ"}};
    for (const auto& [time, frequency] : units) {
        writeProfile(1, 16, 4.0);
        TimeDimension = time;
        ASSERT_TRUE(WriteParameterFile(false));
        StepParameterCells cells{0, 0, 0, 0, 4.0f, 1.0f, 1.0f, 16.0f};
        ASSERT_TRUE(run(cells));
        readHeader(procFile("MWS.PAR"));
        EXPECT_EQ(std::string(DistanceDimension), frequency) << time;
    }
}

TEST_F(WindowSpectrumTest, ASinePeaksAtItsFrequency)
{
    // n = 64, df = 1000/64 MHz; 20 periods per 64 samples lie at 20 df, output trace 21.
    writeProfile(1, 256, 20.0);
    StepParameterCells cells{0, 0, 0, 0, 64.0f, 1.0f, 128.0f, 128.0f};
    ASSERT_TRUE(run(cells));
    readHeader(procFile("MWS.PAR"));
    ASSERT_EQ(NumberOfTraces, 32);
    int best = 0;
    float bestValue = -1.0f;
    for (int f = 1; f <= 32; ++f) {
        const float v = samplesOf(out, f)[0];
        if (v > bestValue) {
            bestValue = v;
            best = f;
        }
    }
    EXPECT_NEAR(best, 21, 1);
}

TEST_F(WindowSpectrumTest, OneFilePerTraceNamedByTraceNumber)
{
    SetTextQueryResponder([](const std::string&, const std::string&, std::string& value) {
        value = "SPEC";
        return true;
    });
    writeProfile(8, 16, 8.0);
    CurrentStepParameters.x4 = 1;
    ClearProcessingHistory(ProcessingHistory);
    StepParameterCells cells{1, 0, 5, 7, 8.0f, 1.0f, 1.0f, 16.0f};
    ASSERT_TRUE(run(cells));
    std::vector<float> previous;
    for (int t = 5; t <= 7; ++t) {
        const std::string name = dir.file("PROCDATA/SPEC000" + std::to_string(t));
        ASSERT_TRUE(std::filesystem::exists(name + ".00t")) << t;
        readHeader(name + ".00r");
        int steps = 0;
        CountProcessingSteps(ProcessingHistory, steps);
        EXPECT_EQ(steps, 1) << t;
        // Each file holds its own trace's spectrum: amplitudes grow with the trace number.
        const std::vector<float> peak = samplesOf(name + ".00t", 2);
        if (!previous.empty()) {
            EXPECT_NEAR(peak[8] / previous[8], t / (t - 1.0), 1e-3) << t;
        }
        previous = peak;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("PROCDATA/SPEC0004.00t")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("PROCDATA/SPEC0008.00t")));
}

TEST_F(WindowSpectrumTest, OneFilePerTraceWithoutANameEndsAsCancelledWritingNothing)
{
    writeProfile(4, 16, 8.0);
    CurrentStepParameters.x4 = 0;
    for (const bool ok : {false, true}) {
        // Cancel, and OK on an empty name.
        SetTextQueryResponder([ok](const std::string&, const std::string&, std::string& value) {
            value.clear();
            return ok;
        });
        Dialogs().reset();
        CancelRequested = false;
        StepParameterCells cells{1, 0, 0, 0, 8.0f, 1.0f, 1.0f, 16.0f};
        EXPECT_FALSE(run(cells)) << ok;
        EXPECT_TRUE(CancelRequested) << ok;
        EXPECT_TRUE(Dialogs().messages().empty()) << ok;
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("PROCDATA"))) << ok;
    }
    CancelRequested = false;
}
