// Rotating the second and third component of three-component stations by the angle in the
// CMP x of each station's third trace.

#include "filters2d/ComponentRotation.h"

#include "StepTestSupport.h"
#include "processing/ClippedSamples.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ComponentRotationTest : public StepFileTest {
protected:
    // Trace j of station s = (j - 1) / 3 + 1: component (j - 1) % 3 + 1, samples
    // c x 10 + s x 100 + k x (k odd ? 1 : -1), CMP x of the third trace = the station's angle.
    static float sample(int j, int k)
    {
        const int s = (j - 1) / 3 + 1;
        const int c = (j - 1) % 3 + 1;
        return static_cast<float>(c * 10 + s * 100 + (k % 2 ? k : -k));
    }
    void writeStations(int traces, float angle)
    {
        TimeIncrement = 0.1f;
        WriteTestDataFile(data, 3, traces, 6, [angle](int j, TraceHeader& h, float* s) {
            h.CMPX = j % 3 == 0 ? angle : 55.0;
            h.ReceiverX = j;
            for (int k = 1; k <= 6; ++k) s[k] = sample(j, k);
        });
    }
    bool rotate(const std::string& out)
    {
        pointStepAt(out);
        StepParameterCells cells;
        bool error = false;
        RotateTwoComponents(error, "rotate 2 components", cells);
        return !error;
    }
};

} // namespace

TEST_F(ComponentRotationTest, NinetyDegreesTurnsTheSecondComponentIntoMinusTheThird)
{
    writeStations(6, 90.0f);
    const std::string out = procFile("ROT.DAT");
    ASSERT_TRUE(rotate(out));
    float largest = 0.0f;
    for (int j = 1; j <= 6; ++j)
        for (int k = 1; k <= 6; ++k) largest = std::max(largest, std::fabs(sample(j, k)));
    for (int station = 0; station < 2; ++station) {
        const int j = 3 * station + 1;
        EXPECT_EQ(samplesOf(out, j), (std::vector<float>{sample(j, 1), sample(j, 2), sample(j, 3), sample(j, 4),
                                                         sample(j, 5), sample(j, 6)}));
        const std::vector<float> c2 = samplesOf(out, j + 1);
        const std::vector<float> c3 = samplesOf(out, j + 2);
        for (int k = 1; k <= 6; ++k) {
            EXPECT_NEAR(c2[static_cast<std::size_t>(k - 1)], -sample(j + 2, k), 1e-6 * largest);
            EXPECT_NEAR(c3[static_cast<std::size_t>(k - 1)], sample(j + 1, k), 1e-6 * largest);
        }
        for (int t = j; t <= j + 2; ++t) {
            const TraceHeader h = ReadTestTrace(out, t);
            EXPECT_EQ(double(h.CMPX), 0.0);
            EXPECT_EQ(double(h.ReceiverX), t); // each component keeps its own header
        }
    }
}

TEST_F(ComponentRotationTest, ZeroAndFullTurnChangeOnlyCmpX)
{
    for (float angle : {0.0f, 360.0f}) {
        writeStations(3, angle);
        const std::string out = procFile("ROT.DAT");
        ASSERT_TRUE(rotate(out));
        for (int j = 1; j <= 3; ++j) {
            std::vector<float> s;
            const TraceHeader h = ReadTestTrace(out, j, &s);
            EXPECT_EQ(s, (std::vector<float>{sample(j, 1), sample(j, 2), sample(j, 3), sample(j, 4), sample(j, 5),
                                             sample(j, 6)}))
                << angle;
            EXPECT_EQ(double(h.CMPX), 0.0);
        }
    }
}

// An incomplete last station is not written, and said; whole stations are not.
TEST_F(ComponentRotationTest, AnIncompleteLastStationIsNotWrittenAndSaid)
{
    const struct {
        int traces, written;
        const char* said;
    } cases[] = {
        {7, 6, "rotate 2 components: the last trace (7) is not in the output - it fills no whole station of 3 traces"},
        {8, 6,
         "rotate 2 components: the last 2 traces (7 to 8) are not in the output - they fill no whole station of 3 traces"},
        {9, 9, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.traces);
        writeStations(c.traces, 30.0f);
        const std::string out = procFile("ROT.DAT");
        Dialogs().reset();
        {
            StepClipReport step; // says what the step wants said when it ends
            ASSERT_TRUE(rotate(out));
        }
        EXPECT_EQ(fs::file_size(out), static_cast<std::uintmax_t>(c.written) * TraceRecordSize());
        readHeader(procFile("ROT.PAR"));
        EXPECT_EQ(NumberOfTraces, c.written);
        EXPECT_EQ(StepLabel(ProcessingHistory[0]), "rotate 2 components");
        EXPECT_EQ(Dialogs().texts(), c.said ? std::vector<std::string>{c.said} : std::vector<std::string>{});
        fs::remove(out);
    }
}
