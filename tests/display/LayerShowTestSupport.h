#pragma once
// Layer-show and code files written byte by byte at their documented offsets, for the tests
// of the layer show and of the main window's layer-show mode.

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace layershow_test {

template <typename T> void put(std::vector<char>& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

inline void putShortString(std::vector<char>& bytes, std::size_t offset, const std::string& text)
{
    bytes[offset] = static_cast<char>(text.size());
    std::memcpy(bytes.data() + offset + 1, text.data(), text.size());
}

inline void writeBytes(const std::string& file, const std::vector<char>& bytes)
{
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// One boundary of a record.
struct Boundary {
    int layer;
    float depth;
    float time = 0.0f;
};
struct ModelRecord {
    float x;
    std::vector<Boundary> boundaries;
};

// A layer-show file: newRecords selects the 2808-byte records (else the old 168-byte ones,
// which hold layers 1..10 only).
inline void writeLayerShow(const std::string& file, const std::vector<ModelRecord>& records, bool newRecords = true,
                           float increment = 1.0f, float xOffset = 0.0f, const std::string& unit = "METER")
{
    const std::size_t recordSize = newRecords ? 2808 : 168;
    const std::size_t pointSize = newRecords ? 28 : 16;
    std::vector<char> bytes(155 + records.size() * recordSize, 0);
    put<std::uint16_t>(bytes, 4, newRecords ? 1 : 0);
    put<float>(bytes, 10, increment);
    put<float>(bytes, 14, xOffset);
    putShortString(bytes, 50, unit);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::size_t at = 155 + i * recordSize;
        put<float>(bytes, at, records[i].x);
        for (const Boundary& b : records[i].boundaries) {
            const std::size_t point = at + 8 + pointSize * std::size_t(b.layer - 1);
            put<float>(bytes, point, b.time);
            put<float>(bytes, point + 4, b.depth);
        }
    }
    writeBytes(file, bytes);
}

struct Code {
    int block;
    int layer;
    std::string name;
    float xMin;
    float xMax;
};

// A code file of `size` bytes (50000 for the full table, 5000 for the old one of ten entries
// a block).
inline void writeCodeFile(const std::string& file, const std::vector<Code>& codes, std::size_t size = 50000)
{
    const std::size_t blockSize = size == 5000 ? 500 : 5000;
    std::vector<char> bytes(size, 0);
    for (const Code& c : codes) {
        const std::size_t at = blockSize * std::size_t(c.block - 1) + 50 * std::size_t(c.layer - 1);
        if (at + 50 > size) continue;
        putShortString(bytes, at, c.name);
        put<float>(bytes, at + 42, c.xMin);
        put<float>(bytes, at + 46, c.xMax);
    }
    writeBytes(file, bytes);
}

} // namespace layershow_test
