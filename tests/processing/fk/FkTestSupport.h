#pragma once
// The fixture of the fk and Walsh array tests: a data file LINE.DAT in a scratch folder as the
// primary file (slot 1), in metres and nanoseconds, and the program's start state.

#include "../ProcessingTestSupport.h"
#include "base/DataFileFixture.h"
#include "processing/fk/FkArrays.h"
#include "support/ScriptedDialogs.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Pseudo-random samples in [-1000, 1000), the same for every run.
inline double ProfileNoise(int t, int s)
{
    std::uint32_t h = static_cast<std::uint32_t>(t) * 2654435761u ^ static_cast<std::uint32_t>(s) * 40503u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<double>(h % 20000u) * 0.1 - 1000.0;
}

class FkFileTest : public ProcessingStateTest {
protected:
    void SetUp() override
    {
        ProcessingStateTest::SetUp();
        data = dir.file("LINE.DAT");
    }
    // A float-sample file of `traces` x `samples`, sample s of trace t = value(t, s); dx 0.05 m, dt 0.5 ns.
    template <typename Value> void writeProfile(int traces, int samples, Value value, int format = 3)
    {
        WriteTestDataFile(
            data, format, traces, samples,
            [&](int t, TraceHeader&, float* s) {
                for (int j = 1; j <= samples; ++j) s[j] = static_cast<float>(value(t, j));
            },
            false);
        DistanceDimension = "METER";
        TimeDimension = "ns";
        TraceIncrement = 0.05f;
        TimeIncrement = 0.5f;
        StartTime = 0.0;
        SlotFileName[1] = data;
    }
    struct Load {
        float maxAmplitude = -1.0f, df = 0.0f, dk = 0.0f, dt = 0.0f;
        int nx = 0, nt = 0;
        bool abort = false;
    };
    Load load(int firstTrace, int lastTrace, int firstSample, int lastSample, int mode = 0, bool taper = false,
              int traceLimit = 0, bool halfSpectrum = false, bool rowsOnly = false)
    {
        Load l;
        LoadProfileTransformFk2D(firstTrace, lastTrace, firstSample, lastSample, traceLimit, l.maxAmplitude, l.df,
                                 l.dk, l.dt, l.nx, l.nt, ProfileArray2D, l.abort, taper, mode, halfSpectrum, rowsOnly);
        return l;
    }

    TempDir dir;
    std::string data;
};
