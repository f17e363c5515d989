// "speckle filter": the filter kinds on hand-made images (means, blends and weights worked by
// hand), the energy scaling, the edge windows, and the step on a file with a stop.

#include "filters2d/SpeckleFilter.h"

#include "StepTestSupport.h"
#include "base/FileNames.h"

#include <cmath>
#include <vector>

namespace {

// Runs the in-memory filter over an N x S image given trace by trace, returns the output
// before (Normalise false) or after the energy scaling.
std::vector<std::vector<float>> filterImage(const std::vector<std::vector<float>>& image, int kind, int h, float nu,
                                            bool normalise = true, bool sums = true)
{
    const int N = static_cast<int>(image.size()), S = static_cast<int>(image[0].size());
    SpeckleWorkData work(N, S, kind, h, nu, sums);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= S; ++j) work.input(i, j) = image[i - 1][j - 1];
    work.PadDataBorders();
    for (int a = 1; a <= N; ++a) work.FilterTrace(a);
    if (normalise) work.NormaliseFilteredEnergy(N);
    std::vector<std::vector<float>> out(image.size(), std::vector<float>(image[0].size()));
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= S; ++j) out[i - 1][j - 1] = work.output(i, j);
    return out;
}

std::vector<std::vector<float>> patch(int N, int S, float (*value)(int, int))
{
    std::vector<std::vector<float>> p(N, std::vector<float>(S));
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= S; ++j) p[i - 1][j - 1] = value(i, j);
    return p;
}

double energy(const std::vector<std::vector<float>>& p)
{
    double e = 0;
    for (const auto& t : p)
        for (float v : t) e += static_cast<double>(v) * v;
    return e;
}

} // namespace

TEST(SpeckleWindow, BoxLowpassOnA7x7PatchGivesTheHandMeans)
{
    // Value 10 i + j; L = 7 (h = 3). The centre (4, 4) has the full 7 x 7 window: its mean is
    // 10 * 4 + 4 = 44. Point (1, 1): window half-width min(3, 2 + 0) = 2, traces -1..3 and
    // samples -1..3; the border repeats trace 1 / sample 1, so trace values are 1,1,1,2,3 and
    // sample values 1,1,1,2,3: mean 10 * 8/5 + 8/5 = 17.6. Point (2, 4): half-width
    // min(3, 2 + 1) = 3, traces -1..5 (1,1,1,2,3,4,5 -> mean 17/7), samples 1..7 (mean 4):
    // 10 * 17/7 + 4.
    const auto in = patch(7, 7, [](int i, int j) { return static_cast<float>(10 * i + j); });
    const auto out = filterImage(in, 6, 3, 1.0f, false);
    EXPECT_NEAR(out[3][3], 44.0, 1e-4);
    EXPECT_NEAR(out[0][0], 17.6, 1e-4);
    EXPECT_NEAR(out[1][3], 10.0 * 17.0 / 7.0 + 4.0, 1e-4);
    // Point-by-point windows give the same.
    const auto plain = filterImage(in, 6, 3, 1.0f, false, false);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 7; ++j) EXPECT_NEAR(plain[i][j], out[i][j], 1e-4) << i << " " << j;
}

TEST(SpeckleWindow, LeeOn3x3GivesTheHandBlend)
{
    // 5 x 5 image of 10 with the centre 19, L = 3 (h = 1): the centre's window holds eight 10s
    // and one 19. mu = 99 / 9 = 11; squares about mu 8 * 1 + 64 = 72; sigma = sqrt(72 / 8) = 3.
    // nu = 5: K = 25 * 3 / (11 * 25) = 0.2727, 1 - 1/K^2 < 0 -> w = 0: out = mu = 11.
    // nu = 1: K = 75 / 11 = 6.81818, w = 1 - 1/K^2 = 0.978489, out = w 19 + (1 - w) 11 = 18.82791.
    auto in = patch(5, 5, [](int, int) { return 10.0f; });
    in[2][2] = 19.0f;
    EXPECT_NEAR(filterImage(in, 1, 1, 5.0f, false)[2][2], 11.0, 1e-4);
    EXPECT_NEAR(filterImage(in, 1, 1, 1.0f, false)[2][2], 18.82791, 1e-4);
    // Kuan: w = 0.5 * 0.978489 -> 14.913956.
    EXPECT_NEAR(filterImage(in, 3, 1, 1.0f, false)[2][2], 14.913956, 1e-4);
    // enhanced Lee, Gamma and cos with K = 6.82 (above their upper limits) keep X ...
    for (int kind : {2, 4, 7}) EXPECT_NEAR(filterImage(in, kind, 1, 1.0f, false)[2][2], 19.0, 1e-4) << kind;
    // ... and with K = 0.27 (at most 1) give mu.
    for (int kind : {2, 4, 7}) EXPECT_NEAR(filterImage(in, kind, 1, 5.0f, false)[2][2], 11.0, 1e-4) << kind;
    // p5 <= 0 acts as 0.01: K huge, enhanced Lee keeps X.
    EXPECT_NEAR(filterImage(in, 2, 1, 0.01f, false)[2][2], 19.0, 1e-4);
}

TEST(SpeckleWindow, CosAndGammaBlendsBetweenTheirLimits)
{
    // Same window, nu^2 = 5: K = 75 / 55 = 1.363636.
    // cos: w = (cos(3.14159 K) + 1) / 2 = 0.292329, out = w 19 + (1 - w) 11 = 13.338327.
    // Gamma (1 < K <= 1.414): alpha = 2 / (K^2 - 1) = 2.326923, D = 121 (alpha - 2)^2 +
    // 4 alpha 11 = 115.316938, out = (sqrt(D) + (alpha - 2) 11) / (2 alpha) = 3.080189.
    auto in = patch(5, 5, [](int, int) { return 10.0f; });
    in[2][2] = 19.0f;
    const float nu = std::sqrt(5.0f);
    EXPECT_NEAR(filterImage(in, 7, 1, nu, false)[2][2], 13.338327, 1e-3);
    EXPECT_NEAR(filterImage(in, 4, 1, nu, false)[2][2], 3.080189, 1e-3);
}

TEST(SpeckleWindow, IdentityZeroAndEnergyCases)
{
    const auto noisy = patch(9, 12, [](int i, int j) { return static_cast<float>(((i * 7 + j * 13) % 11) + 3); });
    // h = 0 (L below 3): the output is the input.
    for (int kind = 1; kind <= 7; ++kind) {
        const auto out = filterImage(noisy, kind, 0, 1.0f);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 12; ++j) ASSERT_EQ(out[i][j], noisy[i][j]) << kind;
    }
    // EPOS with h = 1 never enters the sector loop.
    {
        const auto out = filterImage(noisy, 5, 1, 1.0f);
        for (int i = 0; i < 9; ++i)
            for (int j = 0; j < 12; ++j) ASSERT_EQ(out[i][j], noisy[i][j]);
    }
    // The energy is kept; all zero stays zero.
    const auto zero = patch(6, 6, [](int, int) { return 0.0f; });
    for (int kind = 1; kind <= 7; ++kind) {
        EXPECT_NEAR(energy(filterImage(noisy, kind, 3, 1.0f)) / energy(noisy), 1.0, 1e-5) << kind;
        EXPECT_EQ(energy(filterImage(zero, kind, 3, 1.0f)), 0.0) << kind;
    }
}

TEST(SpeckleWindow, SectorTableFollowsTheAngles)
{
    SpeckleWorkData work(3, 3, 5, 2, 1.0f);
    // i along the traces, j along the samples.
    EXPECT_EQ(work.sector(1, 1), 1);   // 45 degrees
    EXPECT_EQ(work.sector(1, 2), 2);   // 63.4
    EXPECT_EQ(work.sector(0, 1), 2);   // 90
    EXPECT_EQ(work.sector(-1, 1), 3);  // 135
    EXPECT_EQ(work.sector(-1, 0), 4);  // 180
    EXPECT_EQ(work.sector(-1, -1), 5); // 225
    EXPECT_EQ(work.sector(0, -1), 6);  // 270 (i >= 0: asin(-1) + 360)
    EXPECT_EQ(work.sector(1, -1), 7);  // 315
    EXPECT_EQ(work.sector(1, 0), 8);   // 360
}

namespace {

class SpeckleStepTest : public StepFileTest {
protected:
    void writeProfile(int traces, int samples)
    {
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        WriteTestDataFile(data, 3, traces, samples, [&](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= samples; ++k) s[k] = static_cast<float>(((i * 7 + k * 13) % 11) + 3);
        });
    }
};


} // namespace

TEST_F(SpeckleStepTest, WritesTheFilteredProfileWithTheInputHeaders)
{
    writeProfile(25, 16);
    const std::string out = procFile("SPK.DAT");
    pointStepAt(out);
    StepParameterCells cells{5, 0, 0, 0, 3.0f, 1.0f, 0.0f, 0.0f}; // Box-lowpass, h = 1
    bool error = false;
    SpeckleFilter(error, "speckle filter", cells, false);
    ASSERT_FALSE(error);
    readHeader(DataFilePairRule(out));
    EXPECT_EQ(NumberOfTraces, 25);
    // Trace 5, sample 5: the 3 x 3 mean of ((7 i + 13 k) mod 11) + 3, then the energy scale;
    // compare the ratio of two interior points against the hand means instead.
    double m55 = 0, m66 = 0;
    for (int i = -1; i <= 1; ++i)
        for (int k = -1; k <= 1; ++k) {
            m55 += ((7 * (5 + i) + 13 * (5 + k)) % 11) + 3;
            m66 += ((7 * (6 + i) + 13 * (6 + k)) % 11) + 3;
        }
    const auto t5 = samplesOf(out, 5), t6 = samplesOf(out, 6);
    EXPECT_NEAR(t5[4] / t6[5], m55 / m66, 1e-5);
    EXPECT_EQ(int(ReadTestTrace(out, 7).TraceNumber), 7);
}

TEST_F(SpeckleStepTest, AStopKeepsTheTracesDoneAndSetsTheError)
{
    writeProfile(25, 8);
    const std::string out = procFile("SPK.DAT");
    pointStepAt(out);
    CancellingProgress stop;
    SetProgressReporter(&stop);
    StepParameterCells cells{0, 0, 0, 0, 5.0f, 1.0f, 0.0f, 0.0f};
    bool error = false;
    SpeckleFilter(error, "speckle filter", cells, true);
    SetProgressReporter(nullptr);
    EXPECT_TRUE(error);
    readHeader(DataFilePairRule(out));
    EXPECT_EQ(NumberOfTraces, 10); // the first pump of events comes after trace 10
}

TEST_F(SpeckleStepTest, NoiseScaleNotAbove0ActsAs001)
{
    writeProfile(12, 10);
    const auto runWith = [&](float p5, const std::string& name) {
        const std::string out = procFile(name);
        pointStepAt(out);
        StepParameterCells cells{0, 0, 0, 0, 5.0f, p5, 0.0f, 0.0f}; // Lee, h = 2
        bool error = false;
        SpeckleFilter(error, "speckle filter", cells, false);
        EXPECT_FALSE(error);
        std::vector<std::vector<float>> all;
        for (int i = 1; i <= 12; ++i) all.push_back(samplesOf(out, i));
        return all;
    };
    const auto reference = runWith(0.01f, "A.DAT");
    EXPECT_EQ(runWith(0.0f, "B.DAT"), reference);
    EXPECT_EQ(runWith(-3.0f, "C.DAT"), reference);
    EXPECT_NE(runWith(1.0f, "D.DAT"), reference);
}
