#pragma once
// SEG-2 files built byte by byte by the tests: a file descriptor with its trace pointers and
// no strings, then per trace a descriptor block (identifier, sizes, sample count, code,
// strings with a one-byte NUL terminator, two zero bytes, padded to a multiple of 4) and its
// data block. A first trace without a "SAMPLE_INTERVAL " string gets "SAMPLE_INTERVAL 0.001"
// (the import needs a sample interval).

#include "support/TestPaths.h"
#include "ImportTestSupport.h"
#include "support/CommandOutput.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <cstdint>
#include <string>
#include <vector>

struct Seg2TestTrace {
    std::vector<std::string> strings;
    int code = 4;
    std::int32_t samples = 0;          // the count the descriptor states
    std::vector<std::uint8_t> data;    // the data block
    std::int32_t dataBlockSize = -1;   // -1: the data's size
};

inline void PutSeg2(std::vector<std::uint8_t>& b, std::size_t at, auto v, bool bigEndian)
{
    if (bigEndian)
        PutBE(b, at, v);
    else
        PutLE(b, at, v);
}

// statedTraces < 0: the number of traces given.
inline std::vector<std::uint8_t> Seg2FileBytes(const std::vector<Seg2TestTrace>& traces, bool bigEndian = false,
                                               int statedTraces = -1)
{
    const int stated = statedTraces < 0 ? static_cast<int>(traces.size()) : statedTraces;
    const std::size_t pointerBytes = 4 * std::size_t(std::max(stated, 1));
    std::vector<std::uint8_t> b(32 + pointerBytes, 0);
    PutSeg2(b, 0, std::uint16_t(0x3A55), bigEndian);
    PutSeg2(b, 2, std::uint16_t(1), bigEndian);
    PutSeg2(b, 4, static_cast<std::uint16_t>(pointerBytes), bigEndian);
    PutSeg2(b, 6, static_cast<std::uint16_t>(stated), bigEndian);
    b[8] = 1; // string terminator: one NUL
    b.push_back(0);
    b.push_back(0); // no strings
    for (std::size_t t = 0; t < traces.size(); ++t) {
        const Seg2TestTrace& tr = traces[t];
        const std::size_t start = b.size();
        if (t < std::size_t(stated)) PutSeg2(b, 32 + 4 * t, static_cast<std::uint32_t>(start), bigEndian);
        b.resize(start + 32, 0);
        PutSeg2(b, start, std::uint16_t(0x4422), bigEndian);
        PutSeg2(b, start + 4, tr.dataBlockSize < 0 ? static_cast<std::int32_t>(tr.data.size()) : tr.dataBlockSize,
                bigEndian);
        PutSeg2(b, start + 8, tr.samples, bigEndian);
        b[start + 12] = static_cast<std::uint8_t>(tr.code);
        std::vector<std::string> strings = tr.strings;
        const bool interval = std::any_of(strings.begin(), strings.end(),
                                          [](const std::string& s) { return s.rfind("SAMPLE_INTERVAL ", 0) == 0; });
        if (t == 0 && !interval) strings.insert(strings.begin(), "SAMPLE_INTERVAL 0.001");
        for (const std::string& s : strings) {
            PutSeg2(b, b.size(), static_cast<std::uint16_t>(s.size() + 3), bigEndian);
            AppendText(b, s);
            b.push_back(0);
        }
        b.push_back(0);
        b.push_back(0);
        while ((b.size() - start) % 4 != 0) b.push_back(0);
        PutSeg2(b, start + 2, static_cast<std::uint16_t>(b.size() - start), bigEndian);
        b.insert(b.end(), tr.data.begin(), tr.data.end());
    }
    return b;
}

// Values as the data block of a code: T in the file's byte order.
template <typename T> std::vector<std::uint8_t> Seg2Data(const std::vector<T>& values, bool bigEndian = false)
{
    std::vector<std::uint8_t> b;
    for (const T v : values) PutSeg2(b, b.size(), v, bigEndian);
    return b;
}

// The numbers of a gzip text file of the sample folder (unpacked by the system's gzip).
inline std::vector<double> GzipNumbers(const std::string& samplePath)
{
    std::istringstream in(CommandOutput("gzip -dc '" + std::string(QUODAX_SAMPLES_DIR) + "/" + samplePath + "'"));
    std::vector<double> values;
    for (double v = 0.0; in >> v;) values.push_back(v);
    return values;
}

// The samples of a converted SEG-2 recording that differ from its reference values (gzip text,
// one value per line, the traces interleaved) times factor, beyond the relative tolerance of
// the reference's decimal text. sample(t, i): sample i of trace t, from 0.
template <typename Sample>
int Seg2ReferenceMismatches(const std::string& referencePath, std::size_t traces, std::size_t samples, double factor,
                            double tolerance, Sample sample)
{
    const std::vector<double> reference = GzipNumbers(referencePath);
    if (reference.size() != traces * samples) return -1;
    int wrong = 0;
    for (std::size_t t = 0; t < traces; ++t)
        for (std::size_t i = 0; i < samples; ++i) {
            const double expected = reference[i * traces + t] * factor;
            if (std::fabs(sample(t, i) - expected) > tolerance * std::fabs(expected) + 1e-9) ++wrong;
        }
    return wrong;
}
