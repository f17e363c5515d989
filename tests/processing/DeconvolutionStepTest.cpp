// "deconvolution/shap.": spike deconvolution undoes a minimum-phase wavelet, the passes are
// limited and recorded, wrong parameters and the same input and output write nothing, and the
// predictive type keeps the samples before its gap.

#include "processing/DeconvolutionStep.h"

#include "base/ProcessingHistory.h"
#include "filters2d/StepTestSupport.h"
#include "processing/ProcessingSequences.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr int Samples = 256;

// Spikes at 30, 90 and 150 (amplitudes 1, -0.7, 0.5), different per trace in scale.
float spike(int trace, int k)
{
    const float scale = 1.0f + 0.25f * static_cast<float>(trace - 1);
    if (k == 30) return scale;
    if (k == 90) return -0.7f * scale;
    if (k == 150) return 0.5f * scale;
    return 0.0f;
}

class DeconvolutionStepTest : public StepFileTest {
protected:
    // The spikes convolved with the minimum-phase wavelet (1, -0.5), 1 ns apart from 0.
    void writeProfile()
    {
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        WriteTestDataFile(data, 3, 3, Samples, [](int i, TraceHeader& h, float* s) {
            h.Distance = i;
            for (int k = 1; k <= Samples; ++k) s[k] = spike(i, k) - 0.5f * spike(i, k - 1);
        });
    }
    bool run(StepParameterCells& cells)
    {
        pointStepAt(procFile("LINE.01T"));
        SaveFileHeaderValues();
        bool error = false;
        Deconvolution(error, "deconvolution/shap.", cells);
        return !error;
    }
};

} // namespace

TEST_F(DeconvolutionStepTest, SpikeDeconvolutionRecoversTheSpikes)
{
    for (int shared : {0, 1}) {
        writeProfile();
        // Window 0..255 ns, filter 20 ns, lag 0 (one sample), one pass.
        StepParameterCells cells{1, 0, shared, 0, 0.0f, 255.0f, 20.0f, 0.0f};
        ASSERT_TRUE(run(cells)) << ::testing::PrintToString(Dialogs().texts());
        readHeader(procFile("LINE.01R"));
        for (int t = 1; t <= 3; ++t) {
            const std::vector<float> out = samplesOf(procFile("LINE.01T"), t);
            float peak = 0.0f;
            for (float v : out) peak = std::max(peak, std::fabs(v));
            ASSERT_GT(peak, 0.0f);
            const float top = spike(t, 30);
            for (int k = 1; k <= Samples; ++k)
                EXPECT_NEAR(out[static_cast<std::size_t>(k - 1)] / peak, spike(t, k) / top, 0.05) << t << " " << k;
            EXPECT_DOUBLE_EQ(ReadTestTrace(procFile("LINE.01T"), t).Distance, t);
        }
        const ProcessingStepRecord& h = ProcessingHistory[0];
        EXPECT_EQ(StepLabel(h), "deconvolution/shap.");
        EXPECT_EQ(int(h.IntParams[2]), 1); // p3 0 runs one pass and is recorded as 1
        ClearProcessingHistory(ProcessingHistory);
    }
}

TEST_F(DeconvolutionStepTest, PassesAreLimited)
{
    writeProfile();
    StepParameterCells cells{1, 0, 0, 150, 0.0f, 255.0f, 20.0f, 0.0f};
    ASSERT_TRUE(run(cells));
    EXPECT_EQ(cells.P3, 99);
}

TEST_F(DeconvolutionStepTest, WrongParametersWriteNothing)
{
    struct Case {
        float p4, p5, p6, p7;
        const char* reason;
    } cases[] = {
        {0.0f, 10.0f, 20.0f, 0.0f, "filterlength must be smaller than correlationlength"},
        {0.0f, 255.0f, 0.0f, 0.0f, "lag must be smaller than filterlength"},
        {0.0f, 255.0f, 20.0f, 30.0f, "lag must be smaller than filterlength"},
    };
    for (const Case& c : cases) {
        writeProfile();
        StepParameterCells cells{1, 0, 0, 0, c.p4, c.p5, c.p6, c.p7};
        EXPECT_FALSE(run(cells));
        // The reason, and on a line of its own the lengths in samples.
        const std::string said = Dialogs().texts().back();
        EXPECT_EQ(said.substr(0, said.find('\n')), std::string("wrong input parameters - ") + c.reason);
        EXPECT_NE(said.find("\nfilter length p6 = "), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(procFile("LINE.01T")));
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("PROCDATA")), fs::directory_iterator()), 0);
    }
    // The same file as input and output.
    writeProfile();
    const auto bytes = FileBytes(data);
    SlotFileName[1] = data;
    StepResultDataFilePath = data;
    bool error = false;
    StepParameterCells cells{1, 0, 0, 0, 0.0f, 255.0f, 20.0f, 0.0f};
    Deconvolution(error, "deconvolution/shap.", cells);
    EXPECT_TRUE(error);
    EXPECT_EQ(FileBytes(data), bytes);
}

TEST_F(DeconvolutionStepTest, PredictiveTypeKeepsTheSamplesBeforeItsGap)
{
    writeProfile();
    // Gap: p7 = 40 ns gives Lc = 41 samples.
    StepParameterCells cells{6, 0, 0, 1, 0.0f, 255.0f, 60.0f, 40.0f};
    ASSERT_TRUE(run(cells)) << ::testing::PrintToString(Dialogs().texts());
    readHeader(procFile("LINE.01R"));
    for (int t = 1; t <= 3; ++t) {
        const std::vector<float> in = samplesOf(data, t);
        const std::vector<float> out = samplesOf(procFile("LINE.01T"), t);
        // The energy balance scales the whole trace by one factor.
        const float f = out[29] / in[29];
        for (int k = 1; k <= 41; ++k)
            EXPECT_NEAR(out[static_cast<std::size_t>(k - 1)], f * in[static_cast<std::size_t>(k - 1)], 1e-5) << k;
    }
}
