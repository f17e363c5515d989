#pragma once
// Small helpers of the base tests: a fixture with fresh program-wide state, and file bytes.

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "state/PlotSettings.h"
#include "platform/Paths.h"
#include "support/TempDir.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

class BaseStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CheckDiskSpaceSetting = true;
        ClearIOResult();
    }
    void TearDown() override
    {
        CheckDiskSpaceSetting = true;
    }
    TempDir dir;
};

inline std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

template <typename T> T BytesAt(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    T v{};
    if (offset + sizeof v <= bytes.size()) std::memcpy(&v, bytes.data() + offset, sizeof v);
    return v;
}

template <typename T> void PutBytesAt(std::vector<unsigned char>& bytes, std::size_t offset, T v)
{
    if (bytes.size() < offset + sizeof v) bytes.resize(offset + sizeof v);
    std::memcpy(bytes.data() + offset, &v, sizeof v);
}
