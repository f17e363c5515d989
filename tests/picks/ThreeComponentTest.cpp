// Three-component helpers: the azimuth kernel on synthetic signals whose polarisation is known,
// the polarisation of a file's component group, and the component-number check.
#include "PickTestSupport.h"

#include "base/DataFileFixture.h"
#include "headers/ShotGeometryFile.h"
#include "picks/ThreeComponent.h"

#include <cmath>
#include <limits>

namespace {

// A: s, B: cos(az) s, C: sin(az) s for a sine s, arrays 1-based.
struct Polarised {
    std::vector<float> A, B, C;
    Polarised(int n, double azimuthDegrees)
        : A(std::size_t(n) + 1), B(std::size_t(n) + 1), C(std::size_t(n) + 1)
    {
        const double az = azimuthDegrees * M_PI / 180.0;
        for (int k = 1; k <= n; ++k) {
            const double s = std::sin(2.0 * M_PI * k / 17.0);
            A[std::size_t(k)] = float(s), B[std::size_t(k)] = float(std::cos(az) * s), C[std::size_t(k)] = float(std::sin(az) * s);
        }
    }
};

} // namespace

TEST(ThreeComponentAzimuthTest, LinearPolarisationGivesItsAzimuthAndFullCorrelation)
{
    const int n = 100, w = 11;
    struct Case {
        double azimuth;
        float offset;
        double expected;
    } cases[] = {{30.0, 0.0f, 30.0}, {120.0, 0.0f, 120.0}, {90.0, 0.0f, 90.0}, {30.0, 350.0f, 20.0}};
    for (const Case& c : cases) {
        Polarised s(n, c.azimuth);
        std::vector<float> measure(n + 1), angle(n + 1);
        ThreeComponentAzimuth(n, w, 0, s.A.data(), s.B.data(), s.C.data(), c.offset, measure.data(), angle.data());
        // Window half-width 5: samples 6..95 are valued, the rest 0.
        EXPECT_EQ(0.0f, angle[5]);
        EXPECT_EQ(0.0f, angle[96]);
        for (int k = 6; k <= 95; ++k) {
            ASSERT_NEAR(c.expected, angle[std::size_t(k)], 0.5) << c.azimuth << " sample " << k;
            ASSERT_NEAR(100.0, measure[std::size_t(k)], 0.1) << c.azimuth << " sample " << k;
        }
    }
}

TEST(ThreeComponentAzimuthTest, ConstantTracesGiveTheOffsetAndNoMeasure)
{
    const int n = 20;
    std::vector<float> A(n + 1, 5.0f), B(n + 1, 2.0f), C(n + 1, 0.0f), zero(n + 1, 0.0f);
    std::vector<float> measure(n + 1), angle(n + 1);
    ThreeComponentAzimuth(n, 5, 0, A.data(), B.data(), C.data(), 40.0f, measure.data(), angle.data());
    EXPECT_FLOAT_EQ(40.0f, angle[10]);
    EXPECT_FLOAT_EQ(0.0f, measure[10]);
    // All zero: no direction carries energy, the vertical does not decide: offset + 180.
    ThreeComponentAzimuth(n, 5, 0, zero.data(), zero.data(), zero.data(), 40.0f, measure.data(), angle.data());
    EXPECT_FLOAT_EQ(220.0f, angle[10]);
    EXPECT_FLOAT_EQ(0.0f, measure[10]);
    // Motion along C alone (no cross term): the azimuth is 90 degrees, not 0 or 180.
    Polarised s(n, 90.0);
    ThreeComponentAzimuth(n, 5, 0, s.A.data(), zero.data(), s.C.data(), 0.0f, measure.data(), angle.data());
    EXPECT_NEAR(90.0, angle[10], 1e-4);
    EXPECT_NEAR(100.0, measure[10], 0.1);
}

class ThreeComponentFileTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        TimeDimension = "ns";
        DistanceDimension = "METER";
        data = dir.file("THREEC.DAT");
    }
    // Six traces in two groups, components 1, 2, 3 (or as `component` says), polarised at 30
    // degrees between components 2 and 3 with component 1 the vertical.
    void Write(const std::function<int(int)>& component)
    {
        WriteTestDataFile(data, 3, 6, 60, [&](int i, TraceHeader& h, float* samples) {
            h.FieldRecordNo = component(i);
            h.EnsembleNo = (i + 2) / 3;
            Polarised s(60, 30.0);
            const int c = (i - 1) % 3;
            for (int k = 1; k <= 60; ++k) samples[k] = c == 0 ? s.A[std::size_t(k)] : c == 1 ? s.B[std::size_t(k)] : s.C[std::size_t(k)];
        });
    }
    std::string data;
};

TEST_F(ThreeComponentFileTest, ThreeComponentModeOfAFileGroup)
{
    Write([](int i) { return (i - 1) % 3 + 1; });
    std::vector<float> angle, measure;
    PolarizationChoice choice;
    choice.ThreeComponents = true;
    ComputeTracePolarization(data, nullptr, 9.0f, 5, 2, angle, measure, false, choice);
    ASSERT_EQ(61u, angle.size());
    for (int k = 5; k <= 56; ++k) {
        EXPECT_NEAR(30.0, angle[std::size_t(k)], 0.5) << k;
        EXPECT_NEAR(100.0, measure[std::size_t(k)], 0.1) << k;
    }
}

TEST_F(ThreeComponentFileTest, ZeroWindowLeftOutComponentAndMissingFileGiveZeros)
{
    Write([](int i) { return (i - 1) % 3 + 1; });
    std::vector<float> angle, measure;
    PolarizationChoice choice; // pair 0: components 2 and 1, component 3 left out
    auto allZero = [&] {
        for (std::size_t k = 0; k < angle.size(); ++k)
            if (angle[k] != 0.0f || measure[k] != 0.0f) return false;
        return angle.size() == 61u;
    };
    ComputeTracePolarization(data, nullptr, 0.4f, 2, 2, angle, measure, false, choice); // w = round(0.4) = 0
    EXPECT_TRUE(allZero());
    ComputeTracePolarization(data, nullptr, 9.0f, 3, 3, angle, measure, false, choice);
    EXPECT_TRUE(allZero());
    ComputeTracePolarization(data, nullptr, 9.0f, 3, 3, angle, measure, true, choice); // forced
    EXPECT_FALSE(allZero());
    ComputeTracePolarization(dir.file("NONE.DAT"), nullptr, 9.0f, 2, 2, angle, measure, false, choice);
    EXPECT_TRUE(allZero());
}

// A window far longer than the trace (typed in the export's or the pick window's field) is the
// whole trace wherever it is placed: in three-component mode no sample has a full window (zeros),
// with two components every sample measures the whole trace (one value throughout), and the
// result is that of any other window longer than twice the trace.
TEST_F(ThreeComponentFileTest, AWindowFarLongerThanTheTraceMeasuresTheWholeTrace)
{
    Write([](int i) { return (i - 1) % 3 + 1; });
    for (const bool three : {true, false}) {
        PolarizationChoice choice;
        choice.ThreeComponents = three;
        choice.Placement = 1;
        std::vector<float> angle0, measure0;
        ComputeTracePolarization(data, nullptr, 130.0f, 5, 2, angle0, measure0, true, choice);
        ASSERT_EQ(61u, angle0.size());
        for (int k = 1; k <= 60; ++k) {
            EXPECT_EQ(three ? 0.0f : angle0[1], angle0[std::size_t(k)]) << three << " " << k;
            EXPECT_EQ(three ? 0.0f : measure0[1], measure0[std::size_t(k)]) << three << " " << k;
        }
        for (const float window : {2147483647.0f, 1e30f, 3.4e38f, std::numeric_limits<float>::infinity()}) {
            std::vector<float> angle, measure;
            ComputeTracePolarization(data, nullptr, window, 5, 2, angle, measure, true, choice);
            EXPECT_EQ(angle, angle0) << three << " " << window;
            EXPECT_EQ(measure, measure0) << three << " " << window;
        }
    }
}

TEST_F(ThreeComponentFileTest, UnorderedFileIsRenumbered)
{
    Write([](int i) { return i == 2 ? 3 : i == 3 ? 2 : (i - 1) % 3 + 1; });
    CheckThreeComponentHeaders(data);
    ASSERT_EQ(1u, Dialogs().texts().size());
    EXPECT_EQ("3component traceheader values (ensembleno and component) have been automatically set",
              Dialogs().texts()[0]);
    for (int i = 1; i <= 6; ++i) {
        const TraceHeader h = ReadTestTrace(data, i);
        EXPECT_EQ((i - 1) % 3 + 1, int(h.FieldRecordNo)) << i;
        EXPECT_EQ((i + 2) / 3, int(h.EnsembleNo)) << i;
    }
    Dialogs().reset();
    CheckThreeComponentHeaders(data); // in order now: nothing to say
    EXPECT_TRUE(Dialogs().texts().empty());
}
