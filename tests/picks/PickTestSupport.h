/*
 * Gives derived test classes a known starting point and helpers for building and comparing picks.
 * Setup resets the globals, then points ProjectDirectory at the test's own temporary folder;
 * teardown resets them again. A derived SetUp therefore calls the base one first and changes
 * globals afterwards. Picks come from SamplePick, directly or through SampleSet, while Append and
 * WriteBytes build raw files.
 */
#pragma once
// Fixture of the pick tests: fresh program-wide state, a project folder with "LINEDATA", and
// pick files made byte by byte.

#include "base/BaseTestSupport.h"
#include "base/DataFileOperations.h"
#include "base/TextNumbers.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "display/PickDrawing.h"
#include "display/PickFiles.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class PickTest : public ::testing::Test {
protected:
    static void resetAll()
    {
        ResetProgramState();
        CheckDiskSpaceSetting = true;
    }
    void SetUp() override
    {
        resetAll();
        ProjectDirectory = dir.path().string();
        std::filesystem::create_directory(dir.path() / "LINEDATA");
    }
    void TearDown() override { resetAll(); }

    // A pick with every field set from n, in values a 32-bit float holds exactly.
    static PickRecord SamplePick(int n)
    {
        PickRecord p;
        p.ShotX = 1.5 * n, p.ShotY = 2.25 * n, p.ShotZ = -0.5 * n;
        p.ReceiverX = 10 + n, p.ReceiverY = 20.5 + n, p.ReceiverZ = 3.75;
        p.Distance = 0.25 * n, p.TravelTime = 12.5 + n;
        p.Amplitude = 100.0f * n, p.Velocity = 0.1f;
        // For n = 3 this gives trace 4, code 10 and shot 0; shot numbers repeat as 1, 2, 0.
        p.TraceNumber = n + 1, p.PickCode = 7 + n, p.ShotNumber = n % 3;
        return p;
    }

    static PickSet SampleSet(int count)
    {
        PickSet s;
        s.Header.GlobalCode.Set("layer A");
        s.Header.DistanceDimension.Set("METER");
        s.Header.TimeDimension.Set("ns");
        s.Header.DataFileName.Set("LINE1");
        s.Header.PickColour = 0x0000FF;
        s.Header.LayerNumber = 4;
        s.Header.MeanVelocity = 0.1f;
        // Counting from 1 gives trace numbers 2 to count + 1; a count of 0 leaves only the header.
        for (int n = 1; n <= count; ++n) s.Add(SamplePick(n));
        return s;
    }

    static void WriteBytes(const std::string& path, const std::string& bytes)
    {
        // Binary mode keeps line ends and appended numbers byte for byte.
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
    }
    template <typename T> static void Append(std::string& bytes, const T& value)
    {
        // Copies the in-memory bytes in host order, so T must be a plain value without pointers.
        bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    }
    static void WriteText(const std::string& path, const std::string& text) { WriteBytes(path, text); }

    static void ExpectSamePick(const PickRecord& a, const PickRecord& b)
    {
        // Compares bytes, not values: 0.0 and -0.0 differ.
        EXPECT_EQ(0, std::memcmp(&a, &b, sizeof a)) << "trace " << a.TraceNumber << " / " << b.TraceNumber;
    }

    TempDir dir;
};
