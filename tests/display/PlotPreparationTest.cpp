#include "display/PlotPreparation.h"

#include "DisplayTestSupport.h"
#include "base/DamagedOwnPairs.h"
#include "display/SyntheticProfile.h"
#include "support/ScriptedDialogs.h"

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

namespace {
using PlotPreparationTest = DisplayStateTest;
}

TEST_F(PlotPreparationTest, APreparedSlotDrawsItsWholeRange)
{
    const std::string data = MakeProfile("line1.dat", 21, 0.5f, 0.2f);
    XWindowScale = 0;
    YWindowScale = -2;
    bool refused = true;
    PrepareProfilePlot(refused, data, 3);
    EXPECT_FALSE(refused);
    EXPECT_EQ(ParameterFilePath, dir.file("line1.PAR"));
    EXPECT_EQ(TraceIncrement, 0.5f);
    EXPECT_EQ(XWindowScale, 1.0f);
    EXPECT_EQ(YWindowScale, 1.0f);
    EXPECT_FLOAT_EQ(SlotXMin[3], -0.25f); // the header's range
    EXPECT_EQ(SlotPlotXStart[3], SlotXMin[3]);
    EXPECT_EQ(SlotPlotXEnd[3], SlotXMax[3]);
    EXPECT_TRUE(Dialogs().texts().empty());
}

TEST_F(PlotPreparationTest, RefusalsAndTheirMessages)
{
    struct Case {
        const char* what;
        float traceIncrement, timeIncrement;
        const char* timeDimension;
        float xMax;
        bool refused;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {"trace increment 0", 0.0f, 0.0f, "ns", 10, true, {"traceincrement <= 0 in LINE.00T (0)"}},
        {"negative time increment", 1.0f, -0.1f, "ns", 10, true, {"timeincrement <= 0 in LINE.00T (-0.1)"}},
        {"no time unit", 1.0f, 0.1f, "", 10, false,
         {"time dimension not set - please change within edit fileheader"}},
        {"range beyond 1e9 increments", 0.001f, 0.1f, "ns", 2e7f, true, {}},
        {"far but within 1e9 increments", 0.001f, 0.1f, "ns", 9e5f, false, {}},
    };
    ManualPlotRange = true; // the slot keeps the range set here
    for (const Case& c : cases) {
        const std::string data = MakeProfile("LINE.00T", 5, c.traceIncrement, c.timeIncrement, c.timeDimension);
        Dialogs().reset();
        SlotXMax[1] = c.xMax;
        bool refused = !c.refused;
        PrepareProfilePlot(refused, data, 1);
        EXPECT_EQ(refused, c.refused) << c.what;
        std::vector<std::string> messages = c.messages;
        for (std::string& m : messages)
            if (m.find(" in LINE.00T ") != std::string::npos) m.replace(m.find("LINE.00T"), 8, data);
        EXPECT_EQ(Dialogs().texts(), messages) << c.what;
    }

    bool refused = false;
    PrepareProfilePlot(refused, "", 1);
    EXPECT_TRUE(refused);
    PrepareProfilePlot(refused, dir.file("MISSING.00T"), 1);
    EXPECT_TRUE(refused);
}

TEST_F(PlotPreparationTest, CheckProfileLoaded)
{
    bool refused = false;
    CheckProfileLoaded(refused, "LINE1.00T");
    EXPECT_TRUE(refused);
    ParameterFilePath = "LINE1.00R";
    TraceIncrement = 1;
    TimeIncrement = 0;
    CheckProfileLoaded(refused, "LINE1.00T");
    EXPECT_TRUE(refused);
    TimeIncrement = 0.1f;
    CheckProfileLoaded(refused, "LINE1.00T");
    EXPECT_FALSE(refused);
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"no profile loaded", "timeincrement <= 0 in LINE1.00T (0)"}));
}

TEST_F(PlotPreparationTest, ADamagedPairIsRefusedOrShowsItsCompleteTraces)
{
    const std::string data = dir.file("LINE.DAT");
    for (const DamagedOwnPair& c : DamagedOwnPairs()) {
        WriteOwnPair(data, c.statedTraces);
        c.damage(data);
        Dialogs().reset();
        bool refused = false;
        PrepareProfilePlot(refused, data, 1);
        ASSERT_EQ(Dialogs().texts().size(), 1u) << c.what;
        const std::string message = Dialogs().texts()[0];
        if (c.refusal.empty()) {
            EXPECT_FALSE(refused) << c.what;
            EXPECT_EQ(NumberOfTraces, c.traces) << c.what;
            EXPECT_EQ(message.rfind(data + ": the header states 10 traces, the file holds " + std::to_string(c.traces), 0),
                      0u)
                << message;
        } else if (c.refusal.find("increment nan") != std::string::npos ||
                   c.refusal.find("not above 0") != std::string::npos) {
            // A plot's axes ask for increments above 0 first.
            EXPECT_TRUE(refused) << c.what;
            const std::string axis = c.refusal.rfind("time", 0) == 0 ? "timeincrement" : "traceincrement";
            EXPECT_EQ(message.rfind(axis + " <= 0 in " + data + " (", 0), 0u) << message;
        } else {
            EXPECT_TRUE(refused) << c.what;
            EXPECT_EQ(message, data + ": " + c.refusal + " - file not read");
        }
    }
}

namespace {

// A profile of `traces` traces of 64 samples in sample format 2 (16-bit) or 3 (float) whose
// header stores the amplitude scale `stored` and the zero level 0, as another program or an
// older import may have written it.
std::string WriteStoredScaleProfile(const std::string& data, int format, int traces, double stored,
                                    const std::function<float(int, int)>& value)
{
    SyntheticProfile p;
    p.Traces = traces;
    p.Samples = 64;
    p.Format = format;
    EXPECT_TRUE(WriteSyntheticProfile(data, p, value));
    std::fstream header(DataFilePairRule(data), std::ios::in | std::ios::out | std::ios::binary);
    const double zero = 0.0;
    header.seekp(596);
    header.write(reinterpret_cast<const char*>(&stored), sizeof stored);
    header.seekp(1032);
    header.write(reinterpret_cast<const char*>(&zero), sizeof zero);
    EXPECT_TRUE(header.good());
    resetSharedState();
    return data;
}

// Every residue 0..30 of (7 k + 3 i) mod 31 occurs over traces k and samples i (3 is invertible
// mod 31 and i runs through 64 values): amplitudes base + step (r - 15) span base - 15 step to
// base + 15 step.
std::function<float(int, int)> Ramp(float base, float step)
{
    return [base, step](int k, int i) { return base + step * float((7 * k + 3 * i) % 31 - 15); };
}

} // namespace

// The load's display values: a stored amplitude scale that shows the profile in more than two
// colours stays; one stored as 0 (read as 1), no number, negative, infinite or one under which
// the whole profile shows in one or two colours gives way to the automatic scale, zero level
// (low + high) / 2 and scale 2048 / (zero level - low).
TEST_F(PlotPreparationTest, AStoredScaleThatCannotShowTheProfileGivesWayToTheAutomaticOne)
{
    struct Case {
        const char* what;
        int format;
        double stored;
        float base, step;
        float scale, zero; // expected, worked out from the range base -+ 15 step
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        // -0.02 .. 0.01: zero level -0.005, scale 2048 / 0.015.
        {"float, scale 0", 3, 0.0, -0.005f, 0.001f, 2048.0f / 0.015f, -0.005f},
        {"float, scale no number", 3, std::nan(""), -0.005f, 0.001f, 2048.0f / 0.015f, -0.005f},
        {"float, negative scale", 3, -2.0, -0.005f, 0.001f, 2048.0f / 0.015f, -0.005f},
        {"float, infinite scale", 3, inf, -0.005f, 0.001f, 2048.0f / 0.015f, -0.005f},
        {"float, scale 0.25", 3, 0.25, -0.005f, 0.001f, 2048.0f / 0.015f, -0.005f},
        // 32-bit values around 1e6 (999400 .. 1000600) under scale 1: all of colour 127.
        {"offset 32-bit values, scale 1", 3, 1.0, 1.0e6f, 40.0f, 2048.0f / 600.0f, 1.0e6f},
        // -1500 .. 1500 under 1: colours 17 .. 110 (floor(-1500 / 32) + 64, floor(1500 / 32) + 64).
        {"16-bit, scale 0 read as 1", 2, 0.0, 0.0f, 100.0f, 1.0f, 0.0f},
        {"16-bit, scale 0.5", 2, 0.5, 0.0f, 100.0f, 0.5f, 0.0f},
        // -30 .. 30 under 0.0625: -2 and 2 round to colours 63 and 64 only.
        {"weak 16-bit, scale 0.0625", 2, 0.0625, 0.0f, 2.0f, 2048.0f / 30.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const std::string data =
            WriteStoredScaleProfile(dir.file("LINE.00T"), c.format, 20, c.stored, Ramp(c.base, c.step));
        PlotScale = 7.0f; // the profile shown before
        AmplitudeZeroLevel = 3.0f;
        ASSERT_TRUE(TakeLoadDisplayValues(data, 1)) << c.what;
        EXPECT_NEAR(PlotScale, c.scale, 1e-4 * c.scale) << c.what;
        EXPECT_NEAR(AmplitudeZeroLevel, c.zero, 1e-6 + 1e-6 * std::fabs(c.zero)) << c.what;
    }
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
}

// The check reads 64 traces spread over a longer profile; a scale they alone would not show
// stays when the whole profile shows in more colours (trace 100 of 200 is not among them), and
// "autom.scale" or trace normalisation leave the stored scale to the plot.
TEST_F(PlotPreparationTest, TheWholeProfileDecidesAndTheAutomaticOrNormalisedPlotIsLeftAlone)
{
    const auto weakButOne = [](int k, int i) { return k == 100 ? float((i % 2) ? 1500 : -1500) : float(i % 3 - 1); };
    const std::string strong = WriteStoredScaleProfile(dir.file("STRONG.00T"), 2, 200, 1.0, weakButOne);
    ASSERT_TRUE(TakeLoadDisplayValues(strong, 1));
    EXPECT_EQ(PlotScale, 1.0f);
    EXPECT_EQ(AmplitudeZeroLevel, 0.0f);

    // Amplitudes -1 .. 1 everywhere: one colour under 1, the automatic scale 2048.
    const std::string weak =
        WriteStoredScaleProfile(dir.file("WEAK.00T"), 2, 200, 1.0, [](int, int i) { return float(i % 3 - 1); });
    ASSERT_TRUE(TakeLoadDisplayValues(weak, 1));
    EXPECT_EQ(PlotScale, 2048.0f);
    EXPECT_EQ(AmplitudeZeroLevel, 0.0f);

    TraceNormalize = true;
    ASSERT_TRUE(TakeLoadDisplayValues(weak, 1));
    EXPECT_EQ(PlotScale, 1.0f);
    TraceNormalize = false;
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
}

// The plot velocity's number is in the velocity unit of the profile it was given for: a profile
// of other units takes it converted into its own, and the note says from what to what. Loaded
// in turn: a seismic shot in µs (m/s), a radar line in feet and ns (ft/ns), the shot again.
TEST_F(PlotPreparationTest, ThePlotVelocityIsConvertedIntoTheUnitsOfTheProfileShown)
{
    const std::string shot = MakeProfile("SHOT.DAT", 5, 1.0f, 0.125f, "\xB5s");
    const std::string line = MakeProfile("LINE.DAT", 5, 0.1f, 0.2f, "ns");
    ParameterFilePath = DataFilePairRule(line);
    ReadParameterFile(1, 1, 0);
    DistanceDimension = "FOOT";
    ImportParameterFilePath.clear();
    ASSERT_TRUE(WriteParameterFile(true));

    PlotVelocity = 0.114f; // the program's start: a radar velocity in m/ns
    PlotVelocityUnit = "m/ns";
    struct Step {
        const std::string* file;
        float typed;           // the velocity the user gave before the load (0: none)
        double expected;       // by hand: 1 ft = 0.3048 m, 1 s = 1e9 ns
        const char* unit;
        const char* note;      // "" for none
    };
    const Step steps[] = {
        {&shot, 0.0f, 0.114e9, "m/s", "v 0.114 [m/ns] converted to 1.14E8 [m/s]"},
        {&line, 2000.0f, 2000.0 / 0.3048e9, "ft/ns", "v 2000 [m/s] converted to 6.56168E-6 [ft/ns]"},
        {&shot, 0.0f, 2000.0, "m/s", "[ft/ns] converted to 2000"},
        {&shot, 0.0f, 2000.0, "m/s", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(*s.file + " to " + s.unit);
        if (s.typed > 0.0f) PlotVelocity = s.typed;
        bool refused = true;
        PrepareProfilePlot(refused, *s.file, 1);
        ASSERT_FALSE(refused);
        EXPECT_NEAR(PlotVelocity, s.expected, s.expected * 1e-5);
        EXPECT_EQ(PlotVelocityUnit, s.unit);
        if (*s.note == '\0')
            EXPECT_EQ(PlotVelocityNote, "");
        else
            EXPECT_NE(PlotVelocityNote.find(s.note), std::string::npos) << PlotVelocityNote;
    }
}
