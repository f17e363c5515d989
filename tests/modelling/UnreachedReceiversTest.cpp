// Receivers that the modelling window's ray tracing does not reach: which ones, and the layer
// that keeps the waves from them, on models whose first arrivals are worked out by hand.

#include "ModelTestSupport.h"
#include "modelling/ModellingRun.h"
#include "modelling/ModellingState.h"
#include "modelling/TravelTimeEngine.h"
#include "display/PickFiles.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

class UnreachedReceiversTest : public ModelTest {
protected:
    // Layer n as a horizontal boundary at depth z over x 0 .. 20 with the parameter p1 (and p2).
    static void FlatLayer(int n, float z, float p1, float p2 = 0.0f)
    {
        Model->layer(n).PointCount = 2;
        Model->layer(n).point(1) = {0, 0, z, {p1, p2, 2}, {}, 0};
        Model->layer(n).point(2) = {20, 0, z, {p1, p2, 2}, {}, 0};
    }
    // A seismic model of x 0 .. 20, z 0 .. 30: 1000 m/s from the surface, 0 from 10 m (no wave
    // travels there), 2000 m/s from 20 m.
    static void ModelWithAStopLayer()
    {
        Model->ModelType = ModelTypeSeismic;
        FlatLayer(1, 0, 1000);
        FlatLayer(2, 10, 0);
        FlatLayer(3, 20, 2000);
        ModelXMin = 0, ModelXMax = 20, ModelZMin = 0, ModelZMax = 30;
    }
    // The ray tracing on a 1 m grid from the shot (sx, sz) to the receiver line (x0, z0) .. (x1, z1).
    static void Run(float sx, float sz, float x0, float z0, float x1, float z1)
    {
        RayParameters = RayTracingParameterRecord{};
        RayParameters.GridIncrement = 1;
        RayParameters.SourceX = sx, RayParameters.SourceZ = sz;
        RayParameters.ReceiverXStart = x0, RayParameters.ReceiverZStart = z0;
        RayParameters.ReceiverXEnd = x1, RayParameters.ReceiverZEnd = z1;
        ASSERT_TRUE(RunModelRayTracing(Request()));
        ASSERT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    }
    static RayRunRequest Request()
    {
        RayRunRequest request;
        request.ModelName = "stop";
        request.PickName = "STOP";
        return request;
    }
    static std::vector<double> Times()
    {
        std::vector<double> times;
        for (const PickRecord& p : CalcTravelTimes.Records) times.push_back(+p.TravelTime);
        return times;
    }
};

} // namespace

// At 1000 m/s a wave needs 1 ms per metre: the surface receivers 0 .. 20 m from the shot at
// (0, 0) get x ms, and nothing is reported.
TEST_F(UnreachedReceiversTest, ReachedReceiversAreNotReported)
{
    ModelWithAStopLayer();
    Run(0, 0, 0, 0, 20, 0);
    ASSERT_EQ(CalcTravelTimes.Count(), 21);
    for (const PickRecord& p : CalcTravelTimes.Records) EXPECT_NEAR(+p.TravelTime, +p.ReceiverX, 1e-3) << +p.ReceiverX;
    EXPECT_EQ(UnreachedReceiversReport(Request()), "");
}

// Below the layer of vp 0 (10 to 20 m) no time is below 10 m x 100000 ms/m, the slowness the
// engine gives a place without a wave, so every receiver at 25 m keeps the mark 999999; the
// report names receivers 1 to 21 and layer 2, met at 10 m on the vertical way to receiver 1.
TEST_F(UnreachedReceiversTest, ReceiversBehindALayerWithoutWavesAreNamedWithIt)
{
    ModelWithAStopLayer();
    Run(0, 0, 0, 25, 20, 25);
    EXPECT_EQ(Times(), std::vector<double>(21, 999999.0));
    EXPECT_EQ(UnreachedReceiversReport(Request()),
              "ray tracing: no ray reached 21 of 21 receivers (their times in the picks are no travel times; 999999 ms "
              "marks a receiver never reached):\n"
              "- receivers 1 to 21 (x 0 to 20, z 25) of shot 1 at x 0, z 0: layer 2 lies between the shot and them, "
              "with vp[m/s] 0 at x 0, z 10 - no wave crosses it");
}

// Receivers or a shot inside the layer of vp 0 have no travel time whatever the engine wrote.
TEST_F(UnreachedReceiversTest, AShotOrReceiversInALayerWithoutWavesAreNamedWithIt)
{
    struct Case {
        const char* what;
        float sx, sz, z;
        std::string line;
    };
    const Case cases[] = {
        {"receivers at 15 m", 0, 0, 15,
         "- receivers 1 to 21 (x 0 to 20, z 15) of shot 1 at x 0, z 0: they lie in layer 2, whose vp[m/s] is 0 "
         "there - no wave travels where it is not above 0"},
        {"shot at 15 m", 10, 15, 0,
         "- receivers 1 to 21 (x 0 to 20, z 0) of shot 1 at x 10, z 15: the shot lies in layer 2, whose vp[m/s] is 0 "
         "there - no wave leaves where it is not above 0"},
    };
    for (const Case& c : cases) {
        ModelWithAStopLayer();
        Run(c.sx, c.sz, 0, c.z, 20, c.z);
        const std::string report = UnreachedReceiversReport(Request());
        EXPECT_EQ(report.substr(report.find('\n') + 1), c.line) << c.what;
        EXPECT_EQ(report.rfind("ray tracing: no ray reached 21 of 21 receivers", 0), 0u) << c.what;
    }
}

// A velocity typed in the wrong unit: 0.5 m/s is 2000 ms per metre, so from 500 m on the time
// reaches the mark (receivers 501 to 601) while 499 m takes 998000 ms.
TEST_F(UnreachedReceiversTest, ReceiversBeyondTheMarkAreNamedWithTheirLayer)
{
    Model->ModelType = ModelTypeSeismic;
    Model->layer(1).PointCount = 2;
    Model->layer(1).point(1) = {0, 0, 0, {0.5f, 0, 2}, {}, 0};
    Model->layer(1).point(2) = {600, 0, 0, {0.5f, 0, 2}, {}, 0};
    ModelXMin = 0, ModelXMax = 600, ModelZMin = 0, ModelZMax = 4;
    Run(0, 0, 0, 0, 600, 0);
    ASSERT_EQ(CalcTravelTimes.Count(), 601);
    EXPECT_NEAR(CalcTravelTimes.Pick(500).TravelTime, 998000.0, 1.0);
    EXPECT_EQ(+CalcTravelTimes.Pick(501).TravelTime, 999999.0);
    EXPECT_EQ(UnreachedReceiversReport(Request()),
              "ray tracing: no ray reached 101 of 601 receivers (their times in the picks are no travel times; "
              "999999 ms marks a receiver never reached):\n"
              "- receivers 501 to 601 (x 500 to 600, z 0) of shot 1 at x 0, z 0: their travel time in layer 1 "
              "(vp[m/s] 0.5) reaches 999999 ms or more - are the model's values in vp[m/s]?");
}

// An SH model travels with its vs (its vp stays 0, as the model table keeps it): 1000 m/s, the
// surface receivers get x ms.
TEST_F(UnreachedReceiversTest, AnShModelTravelsWithItsShearVelocity)
{
    Model->ModelType = ModelTypeShSeismic;
    FlatLayer(1, 0, 0, 1000);
    ModelXMin = 0, ModelXMax = 20, ModelZMin = 0, ModelZMax = 10;
    Run(0, 0, 0, 0, 20, 0);
    ASSERT_EQ(CalcTravelTimes.Count(), 21);
    for (const PickRecord& p : CalcTravelTimes.Records) EXPECT_NEAR(+p.TravelTime, +p.ReceiverX, 1e-3) << +p.ReceiverX;
    EXPECT_EQ(UnreachedReceiversReport(Request()), "");
}
