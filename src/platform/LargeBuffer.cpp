#include "platform/LargeBuffer.h"

#include <cstdlib>
#include <sys/mman.h>

namespace {
constexpr std::size_t HugePage = std::size_t{2} << 20;
}

LargeFloatBuffer::LargeFloatBuffer(std::size_t count)
{
    if (count == 0) count = 1;
    if (count > static_cast<std::size_t>(-1) / sizeof(float) - HugePage) return;
    const std::size_t bytes = (count * sizeof(float) + HugePage - 1) / HugePage * HugePage;
    void* p = std::aligned_alloc(HugePage, bytes);
    if (!p) return;
    madvise(p, bytes, MADV_HUGEPAGE); // a hint: without huge pages the block works the same
    data_ = static_cast<float*>(p);
}

LargeFloatBuffer::~LargeFloatBuffer() { std::free(data_); }
