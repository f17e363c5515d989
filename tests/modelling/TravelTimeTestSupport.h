#pragma once
// Fixture of the travel-time engine tests: fresh program-wide state, a project folder, and
// calls on a slowness the test gives node by node.

#include "base/DataFileFixture.h"
#include "modelling/TravelTimeEngine.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// Slowness of node (i, j) at x = (i - 1)·h, z = (j - 1)·h.
using SlownessField = std::function<double(double x, double z)>;

class TravelTimeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProjectDirectory = dir.path().string();
        std::filesystem::create_directory(dir.path() / "MODEL");
    }

    // A call on the caller's slowness (source 1) of (cellsX + 1) × (cellsZ + 1) nodes with
    // the source at node (xs, zs). Like the migration's, the caller's grid has a column and a row
    // more than the engine uses (-7 there and on the border on entry).
    GridTravelTimeArguments CallerSlownessCall(int cellsX, int cellsZ, double h, const SlownessField& slowness,
                                               int xs, int zs)
    {
        GridTravelTimeArguments a;
        a.Params.CellsX = cellsX;
        a.Params.CellsZ = cellsZ;
        a.Params.GridIncrement = static_cast<float>(h);
        a.Params.CircleFitCells = 1;
        a.SlownessSource = 1;
        a.NodeColumns[1] = xs;
        a.NodeRows[1] = zs;
        grid.resize(cellsX + 4, cellsZ + 4, -7.0f);
        for (int i = 1; i <= cellsX + 1; ++i)
            for (int j = 1; j <= cellsZ + 1; ++j)
                grid.at(i, j) = static_cast<float>(slowness((i - 1) * h, (j - 1) * h));
        a.TravelTimes = &grid;
        return a;
    }

    // Runs the call and expects it to succeed without any message.
    void RunOk(GridTravelTimeArguments& a)
    {
        ASSERT_EQ(TravelTimeStatus::Ok, ComputeGridTravelTimes(a));
        ASSERT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    }

    // Runs the call and expects one refusal with exactly this text.
    void ExpectRefusal(GridTravelTimeArguments& a, const std::string& text,
                       TravelTimeStatus status = TravelTimeStatus::Refused)
    {
        EXPECT_EQ(status, ComputeGridTravelTimes(a)) << text;
        ASSERT_EQ(1u, Dialogs().texts().size()) << text;
        EXPECT_EQ(text, Dialogs().texts().front());
    }

    TempDir dir;
    TravelTimeGrid grid;
};
