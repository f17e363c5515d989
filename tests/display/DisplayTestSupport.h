#pragma once
// Fixture of the display tests: fresh program-wide state before and after each test, and a
// header file pair made by the test.

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "state/MainWindowState.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "support/ProgramState.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

class DisplayStateTest : public ::testing::Test {
protected:

    static void resetAll()
    {
        ResetProgramState();
    }

    // Writes the header of the data file `dataName` (in the test's folder) for a profile of
    // `traces` traces with the given increments; returns the data file's full name.
    std::string MakeProfile(const std::string& dataName, int traces, float traceIncrement, float timeIncrement,
                            const std::string& timeDimension = "ns")
    {
        const std::string data = dir.file(dataName);
        SamplesPerTrace = 100;
        NumberOfTraces = traces;
        TraceIncrement = traceIncrement;
        TimeIncrement = timeIncrement;
        TimeRange = 100 * timeIncrement;
        StartTime = 0;
        TimeDimension = timeDimension;
        DistanceDimension = "METER";
        XStart = 0;
        XEnd = (traces - 1) * double(traceIncrement);
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        SampleFormat = 2;
        ParameterFilePath = DataFilePairRule(data);
        ImportParameterFilePath.clear();
        EXPECT_TRUE(WriteParameterFile(true));
        resetSharedState();
        return data;
    }

    TempDir dir;
};
