#include "display/PlotPreparation.h"

#include "DisplayTestSupport.h"
#include "base/DamagedOwnPairs.h"
#include "support/ScriptedDialogs.h"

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
        } else if (c.refusal.find("time increment") != std::string::npos) {
            // A plot's time axis asks for the increment first.
            EXPECT_TRUE(refused) << c.what;
            EXPECT_EQ(message.rfind("timeincrement <= 0 in " + data + " (", 0), 0u) << message;
        } else {
            EXPECT_TRUE(refused) << c.what;
            EXPECT_EQ(message, data + ": " + c.refusal + " - file not read");
        }
    }
}
