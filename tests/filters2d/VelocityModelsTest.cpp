#include "display/VelocityModels.h"

#include "base/SharedState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

namespace {

class VelocityModelsTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        resetSharedState();
        resetVelocityModelsState();
    }

    std::string writeFile(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    TempDir dir;
};

} // namespace

TEST_F(VelocityModelsTest, ReadsTheHeaderLinesAndEveryPair)
{
    DistanceDimension = "METER";
    struct Case {
        const char* text;
        int count;
    };
    // A closing empty line or none: every pair counts (CR LF or LF line ends).
    const Case cases[] = {
        {"model A\nMETER\n12.5 7\n0 0.1\n2.5 0.08\n4 0.12\n\n", 3},
        {"model A\nMETER\n12.5 7\n0 0.1\n2.5 0.08\n4 0.12\n", 3},
        {"model A\r\nMETER\r\n12.5 7\r\n0 0.1\r\n2.5 0.08\r\n4 0.12", 3},
        {"model A\nMETER\n12.5 7\n0 0.1\n2.5 0.08\n\n4 0.12\n", 2}, // an empty line ends the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        VelocityFunction1D model;
        bool notFound = true;
        ReadVelocityFile1D(writeFile("m.vel", c.text), model, notFound, false);
        EXPECT_FALSE(notFound);
        EXPECT_EQ(model.NameLine, "model A");
        EXPECT_EQ(model.Dimension, "METER");
        EXPECT_EQ(model.Position, 12.5f);
        EXPECT_EQ(model.SecondValue, 7.0f);
        ASSERT_EQ(model.Count, c.count);
        EXPECT_EQ(model.Depths[2], 2.5f);
        EXPECT_EQ(model.Velocities[2], 0.08f);
        EXPECT_EQ(model.Depths[c.count + 1], 0.0f);
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(VelocityModelsTest, UnitsConversionAndVelocitiesNotAboveZero)
{
    const std::string file = writeFile("m.vel", "n\na dimension text longer than twenty\n0 0\n1 -3\n2 0\n3 1500\n\n");
    VelocityFunction1D model;
    bool notFound = false;
    DistanceDimension = "CM";
    TimeDimension = "ms";
    ReadVelocityFile1D(file, model, notFound, false);
    EXPECT_EQ(model.Dimension, "a dimension text lon");
    EXPECT_EQ(model.Depths[1], 100.0f); // metres into the header's unit
    EXPECT_EQ(model.Velocities[1], 0.001f);
    EXPECT_EQ(model.Velocities[2], 0.001f);
    EXPECT_EQ(model.Velocities[3], 1500.0f); // no conversion asked
    ReadVelocityFile1D(file, model, notFound, true);
    EXPECT_FLOAT_EQ(model.Velocities[3], 1.5f);
    EXPECT_FLOAT_EQ(model.Velocities[1], 0.000001f);
    TimeDimension = "\xB5s";
    ReadVelocityFile1D(file, model, notFound, true);
    EXPECT_FLOAT_EQ(model.Velocities[3], 0.0015f);
    TimeDimension = "ns";
    ReadVelocityFile1D(file, model, notFound, true);
    EXPECT_EQ(model.Velocities[3], 1500.0f);
}

TEST_F(VelocityModelsTest, KeepsTheFirst1024Pairs)
{
    std::string text = "n\nMETER\n0 0\n";
    for (int i = 1; i <= 1100; ++i) text += std::to_string(i) + " " + std::to_string(i) + "\n";
    VelocityFunction1D model;
    bool notFound = false;
    ReadVelocityFile1D(writeFile("m.vel", text), model, notFound, false);
    EXPECT_EQ(model.Count, 1024);
    EXPECT_EQ(model.Depths[1024], 1024.0f);
    EXPECT_EQ(model.Velocities[1024], 1024.0f);
}

TEST_F(VelocityModelsTest, AMissingFileIsReportedAndGivesZeroVelocities)
{
    VelocityFunction1D model;
    model.Count = 5;
    model.Velocities[3] = 7;
    bool notFound = false;
    const std::string name = dir.file("none.vel");
    ReadVelocityFile1D(name, model, notFound, false);
    EXPECT_TRUE(notFound);
    EXPECT_EQ(model.Count, 0);
    EXPECT_EQ(model.Velocities[3], 0.0f);
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text, "1D-velocityfile " + name + " not found - velocities set to 0");
    EXPECT_EQ(Dialogs().messages()[0].buttons, MessageButtons(mbOK));
}

TEST_F(VelocityModelsTest, LayerAccumulationAverageAndRms)
{
    struct Layer {
        double thickness, velocity;
    };
    const std::vector<Layer> layers = {{10, 2}, {30, 3}, {5, 0}};
    // Layer times 5, 10 and 0 (a velocity of 0 adds no time).
    const double average[] = {2.0, 40.0 / 15.0, 40.0 / 15.0};
    const double rms[] = {2.0, std::sqrt(110.0 / 15.0), std::sqrt(110.0 / 15.0)};
    for (const int mode : {1, 0}) {
        double timeSum = 0, weightedSum = 0, layerTime = 0, result = 0;
        for (std::size_t i = 0; i < layers.size(); ++i) {
            AccumulateLayerVelocity(timeSum, layerTime, result, layers[i].velocity, layers[i].thickness,
                                    weightedSum, mode);
            EXPECT_DOUBLE_EQ(result, mode ? average[i] : rms[i]) << "mode " << mode << " layer " << i;
        }
        EXPECT_DOUBLE_EQ(timeSum, 15.0);
        EXPECT_EQ(layerTime, 0.0);
    }
    // No time yet: the layer's own velocity.
    double timeSum = 0, weightedSum = 0, layerTime = 0, result = 9;
    AccumulateLayerVelocity(timeSum, layerTime, result, 0.0, 4, weightedSum, 1);
    EXPECT_EQ(result, 0.0);
}

TEST_F(VelocityModelsTest, SampleVelocitiesInterpolateTheModel)
{
    VelocityArray velocities{}, depths{};
    depths[1] = 0;
    velocities[1] = 1;
    depths[2] = 2;
    velocities[2] = 3;
    std::vector<float> out(5, -1.0f);
    // Time mode, samples at 0, 1, 2: interval velocities 1, 2, 3 with layer times 0, 1/2, 1/3.
    ComputeSampleVelocities1D(velocities, depths, 2, 1, 3, 0.0, 1.0f, false, false, out, 1);
    EXPECT_FLOAT_EQ(out[1], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 2.0f);
    EXPECT_FLOAT_EQ(out[3], 2.4f);
    EXPECT_EQ(out[4], -1.0f);
    ComputeSampleVelocities1D(velocities, depths, 2, 1, 3, 0.0, 1.0f, false, false, out, 0);
    EXPECT_FLOAT_EQ(out[2], 2.0f);
    EXPECT_FLOAT_EQ(out[3], std::sqrt(6.0f));

    // Depth mode with a constant model: the average is that velocity at every sample; the
    // output span bounds what is written.
    TimeDimension = "ns";
    DistanceDimension = "METER";
    velocities[1] = velocities[2] = 0.1f;
    std::vector<float> small(3, -1.0f);
    ComputeSampleVelocities1D(velocities, depths, 2, 1, 100, 0.0, 0.5f, true, true, small, 1);
    EXPECT_FLOAT_EQ(small[1], 0.1f);
    EXPECT_FLOAT_EQ(small[2], 0.1f);
    EXPECT_EQ(small[0], -1.0f);

    // Above the model's first point the interval velocity is 0.
    depths[1] = 5;
    depths[2] = 10;
    ComputeSampleVelocities1D(velocities, depths, 2, 1, 3, 0.0, 1.0f, false, false, out, 1);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_EQ(out[3], 0.0f);

    // A model whose depths are not in order: every pair at or above the coordinate is taken in
    // turn, the last one wins.
    depths[1] = 0, velocities[1] = 1;
    depths[2] = 5, velocities[2] = 3;
    depths[3] = 2, velocities[3] = 2;
    ComputeSampleVelocities1D(velocities, depths, 3, 1, 1, 3.0, 1.0f, false, false, out, 1);
    EXPECT_FLOAT_EQ(out[1], 2.0f);
    depths[2] = 2, velocities[2] = 2;
    depths[3] = 5, velocities[3] = 3;
    ComputeSampleVelocities1D(velocities, depths, 3, 1, 1, 3.0, 1.0f, false, false, out, 1);
    EXPECT_FLOAT_EQ(out[1], 2.0f + 1.0f / 3.0f);
}
