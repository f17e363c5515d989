#include "platform/MemoryStatus.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

TEST(MemoryStatus, FiguresOfThisMachine)
{
    const MemoryStatus m = ReadMemoryStatus();
    EXPECT_GT(m.TotalPhysical, 0u);
    EXPECT_LE(m.AvailablePhysical, m.TotalPhysical);
    EXPECT_GE(m.MemoryLoad, 0);
    EXPECT_LE(m.MemoryLoad, 100);
    EXPECT_GT(m.TotalVirtual, 0u);
    EXPECT_LT(m.AvailableVirtual, m.TotalVirtual);

    const std::uint64_t before = HeapBytesAllocated();
    std::vector<std::unique_ptr<char[]>> blocks;
    for (int i = 0; i < 64; ++i) blocks.push_back(std::make_unique<char[]>(64 * 1024));
    EXPECT_GE(HeapBytesAllocated(), before + 64u * 64 * 1024);
}

} // namespace
