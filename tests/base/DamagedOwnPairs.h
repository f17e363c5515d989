#pragma once
// Damaged data-file pairs of the program's own format, for every reader of such a pair: a
// header whose sample count does not frame its data file, an unknown sample format, a time
// increment that is no number or not above 0, header values that no record holds (a count of 0
// traces, increments and starts that are no number or beyond single precision), a data
// file cut inside a trace. Each case writes
// 10 traces of 256 int16 samples (format 2: records of 154 + 2 x 257 = 668 bytes, 6680 bytes)
// and damages header or data file; `refusal` is what follows "<data file>: " in the message of
// a refusal, empty for a pair whose complete traces are taken (`traces` of them). (A file cut
// to a size that the stated trace count divides would be taken for a header of another sample
// count and refused: the cut below leaves 6579 bytes.)

#include "base/DataFileFixture.h"
#include "base/FileNames.h"

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

struct DamagedOwnPair {
    const char* what;
    int statedTraces; // the traces written (and stated) before the damage
    std::function<void(const std::string& data)> damage;
    std::string refusal; // "" when the complete traces are taken
    int traces = 0;
    bool timeAxisOnly = false; // refused only by readers that need a time axis
};

// Rewrites the header of `data` with the current header variables.
inline void RewriteTestHeader(const std::string& data)
{
    StepResultParameterFilePath = DataFilePairRule(data);
    ASSERT_TRUE(WriteParameterFile(false));
}

// Writes the undamaged pair: sample k of trace i is 10 i + k, time increment 0.5 ns.
inline void WriteOwnPair(const std::string& data, int traces)
{
    TimeIncrement = 0.5f;
    TimeDimension = "ns";
    StartTime = 0.0;
    TraceIncrement = 1.0f;
    ProfileStartPosition = ProfileEndPosition = 0.0;
    XStart = YStart = ZStart = XEnd = YEnd = ZEnd = 0.0;
    LineIncrement = 0.0f;
    WriteTestDataFile(data, 2, traces, 256, [](int i, TraceHeader& h, float* s) {
        h.Distance = i - 1;
        for (int k = 1; k <= 256; ++k) s[k] = static_cast<float>(10 * i + k);
    });
}

inline std::vector<DamagedOwnPair> DamagedOwnPairs()
{
    auto header = [](std::function<void()> change) {
        return [change](const std::string& data) {
            change();
            RewriteTestHeader(data);
        };
    };
    return {
        {"65000 samples over 10 traces of 256", 10, header([] { SamplesPerTrace = 65000; }),
         "no complete trace of 65000 samples per trace (records of 130156 bytes) in its 6680 bytes"},
        {"65000 samples over 400 traces of 256", 400, header([] { SamplesPerTrace = 65000; }),
         "65000 samples per trace (records of 130156 bytes) do not frame the file: its 267200 bytes are 400 "
         "records of 668 bytes"},
        {"sample format 99", 10, header([] { SampleFormat = 99; }), "sample format 99 unknown"},
        {"time increment NaN", 10, header([] { TimeIncrement = std::numeric_limits<float>::quiet_NaN(); }),
         "time increment nan not a finite number"},
        {"time increment 0", 10, header([] { TimeIncrement = 0.0f; }), "time increment 0 not above 0", 0, true},
        {"time increment -0.5", 10, header([] { TimeIncrement = -0.5f; }), "time increment -0.5 not above 0", 0, true},
        // Header values no record holds: counts, increments, starts.
        {"trace increment NaN", 10, header([] { TraceIncrement = std::numeric_limits<float>::quiet_NaN(); }),
         "trace increment nan not a finite number"},
        {"start time NaN", 10, header([] { StartTime = std::numeric_limits<double>::quiet_NaN(); }),
         "start time nan not a finite number"},
        {"time increment inf", 10, header([] { TimeIncrement = std::numeric_limits<float>::infinity(); }),
         "time increment inf not a finite number"},
        {"time increment 1e38", 10, header([] { TimeIncrement = 1e38f; }),
         "time increment 1e+38 too large: 256 samples of it span beyond the single-precision range (3.4028235e+38)"},
        {"trace increment 1e38", 10, header([] { TraceIncrement = 1e38f; }),
         "trace increment 1e+38 too large: 10 traces of it span beyond the single-precision range (3.4028235e+38)"},
        {"y end -inf", 10, header([] { YEnd = -std::numeric_limits<double>::infinity(); }),
         "y end -inf not a finite number"},
        {"z start 1e300", 10, header([] { ZStart = 1e300; }), "z start 1e+300 beyond the single-precision range (3.4028235e+38)"},
        // (A negative count is not stored: the header then gives its 16-bit count.)
        {"0 traces stated over 400", 400, header([] { NumberOfTraces = 0; }),
         "the header states 0 traces, the file holds 400"},
        {"data file cut inside trace 10", 10,
         [](const std::string& data) { std::filesystem::resize_file(data, 6680 - 101); }, "", 9},
        {"data file of 7 traces under a header of 10", 10,
         [](const std::string& data) { std::filesystem::resize_file(data, 7 * 668); }, "", 7},
    };
}
