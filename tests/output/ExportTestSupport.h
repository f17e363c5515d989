#pragma once
// A project folder with data files to export, the peer tools that read the exports back, and
// file bytes.

#include "support/TestPaths.h"
#include "base/DataFileFixture.h"
#include "output/BinaryExport.h"
#include "output/ExportOptions.h"
#include "support/PythonScripts.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        ProjectDirectory = dir.path().string();
        for (const char* sub : {"ROHDATA", "PROCDATA", "ASCII", "LINEDATA"})
            std::filesystem::create_directories(dir.path() / sub);
    }
    void TearDown() override { ResetProgramState(); }

    // A data file pair in ROHDATA; its header describes the file afterwards.
    std::string writeInput(const std::string& name, int format, int traces, int samples, const TraceFiller& fill,
                           const std::string& timeUnit = "ns", float dt = 0.1f)
    {
        const std::string path = (dir.path() / "ROHDATA" / name).string();
        TimeDimension = timeUnit;
        DistanceDimension = "METER";
        TimeIncrement = dt;
        TraceIncrement = 0.05f;
        WriteTestDataFile(path, format, traces, samples, fill);
        return path;
    }
    // A format-3 input in ROHDATA: sample k of trace i from value(i, k), header fields by header(i, h).
    std::string input(int traces, int samples, const std::function<float(int, int)>& value,
                      const std::function<void(int, TraceHeader&)>& header = {})
    {
        return writeInput("LINE1.DAT", 3, traces, samples, [&](int i, TraceHeader& h, float* s) {
            if (header) header(i, h);
            for (int k = 1; k <= samples; ++k) s[k] = value(i, k);
        });
    }
    // Exports an input (its header in force) to ASCII/name with a mode.
    bool exportTo(const std::string& input, const std::string& name, int mode)
    {
        StepResultDataFilePath = (dir.path() / "ASCII" / name).string();
        return ExportBinaryFormat(input, mode);
    }
    // Exports an input under a named export format (the vendor formats read the name).
    bool run(const std::string& input, const std::string& format, int mode, const std::string& name)
    {
        ExportFormatName = format;
        ExportOutputDirectory = (dir.path() / "ASCII").string();
        return exportTo(input, name, mode);
    }
    std::string out(const std::string& name) const { return (dir.path() / "ASCII" / name).string(); }

    TempDir dir;
};

inline std::string ScriptPath(const std::string& name) { return std::string(QUODAX_FIXTURES_DIR) + "/../output/" + name; }

inline std::int32_t BigLong(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::int32_t>((std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) |
                                     (std::uint32_t(b[at + 2]) << 8) | b[at + 3]);
}
inline std::int16_t BigShort(const std::vector<unsigned char>& b, std::size_t at)
{
    return static_cast<std::int16_t>((b[at] << 8) | b[at + 1]);
}
inline std::int32_t LittleLong(const std::vector<unsigned char>& b, std::size_t at)
{
    std::int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}
inline std::int16_t LittleShort(const std::vector<unsigned char>& b, std::size_t at)
{
    std::int16_t v;
    std::memcpy(&v, b.data() + at, 2);
    return v;
}
