#include "AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Replaces the program's operator new and delete (this test program only): every allocation
// goes to malloc as before; while a watch lives, the sizes are watched.

namespace {
std::atomic<bool> watching{false};
std::atomic<std::size_t> largestRequest{0};
std::atomic<std::size_t> ceilingBytes{0};

void* allocate(std::size_t size, bool throwing)
{
    if (watching.load(std::memory_order_relaxed)) {
        std::size_t seen = largestRequest.load(std::memory_order_relaxed);
        while (size > seen && !largestRequest.compare_exchange_weak(seen, size)) {
        }
        if (size > ceilingBytes.load(std::memory_order_relaxed)) {
            if (throwing) throw std::bad_alloc();
            return nullptr;
        }
    }
    void* p = std::malloc(size == 0 ? 1 : size);
    if (!p && throwing) throw std::bad_alloc();
    return p;
}
} // namespace

AllocationWatch::AllocationWatch(std::size_t ceiling)
{
    largestRequest = 0;
    ceilingBytes = ceiling;
    watching = true;
}

AllocationWatch::~AllocationWatch() { watching = false; }

std::size_t AllocationWatch::largest() const { return largestRequest.load(); }

void* operator new(std::size_t size) { return allocate(size, true); }
void* operator new[](std::size_t size) { return allocate(size, true); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, false); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return allocate(size, false); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
