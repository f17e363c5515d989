#pragma once
// Buffers in which several threads write side by side, each its own part (a trace of a batch,
// a worker's sums): every part starts on a cache line of its own, so that no two threads write
// into one line. A line written by two cores goes back and forth between them on every write,
// which can cost more than the work itself.

#include <cstddef>
#include <new>
#include <vector>

inline constexpr std::size_t CacheLineBytes = 64;

// The elements of a part of `count` elements of T rounded up to whole cache lines: the distance
// between the starts of two parts.
template <typename T> constexpr std::size_t CacheLineStride(std::size_t count)
{
    constexpr std::size_t perLine = CacheLineBytes / sizeof(T);
    static_assert(perLine * sizeof(T) == CacheLineBytes, "T must divide a cache line");
    return (count + perLine - 1) / perLine * perLine;
}

// Storage that starts on a cache line.
template <typename T> struct CacheLineAllocator {
    using value_type = T;
    CacheLineAllocator() = default;
    template <typename U> CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), std::align_val_t{CacheLineBytes})); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, std::align_val_t{CacheLineBytes}); }
    template <typename U> bool operator==(const CacheLineAllocator<U>&) const noexcept { return true; }
};

// A vector whose parts, CacheLineStride apart, each start on a cache line.
template <typename T> using CacheLineVector = std::vector<T, CacheLineAllocator<T>>;
