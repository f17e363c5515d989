#include "platform/MemoryStatus.h"

#include "platform/SystemInfo.h"

#include <cstddef>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

// Under AddressSanitizer or ThreadSanitizer the sanitizer's allocator serves every allocation
// and the C library's figures stay 0; the sanitizer then gives the figure.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUODAX_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define QUODAX_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef QUODAX_SANITIZER_ALLOCATOR
// Declared here because g++ ships no allocator header; the runtime of both compilers has it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
// The value in kB of a "Name:   1234 kB" line of a /proc file, in bytes; 0 when missing.
std::uint64_t procValueBytes(const char* file, const std::string& name)
{
    std::ifstream in(file);
    std::string key;
    std::uint64_t value = 0;
    while (in >> key) {
        if (key == name + ":") {
            in >> value;
            return value * 1024;
        }
        in.ignore(1 << 12, '\n');
    }
    return 0;
}

// The user part of a 64-bit address space on this platform (47 bits).
constexpr std::uint64_t UserAddressSpace = std::uint64_t{1} << 47;
} // namespace

MemoryStatus ReadMemoryStatus()
{
    MemoryStatus m;
    m.TotalPhysical = PhysicalMemoryBytes();
    m.AvailablePhysical = AvailablePhysicalMemoryBytes();
    if (PhysicalMemoryOverride > 0) {
        m.TotalPhysical = PhysicalMemoryOverride;
        if (m.AvailablePhysical > m.TotalPhysical) m.AvailablePhysical = m.TotalPhysical;
    }
    if (m.TotalPhysical > 0 && m.AvailablePhysical <= m.TotalPhysical)
        m.MemoryLoad = static_cast<int>((m.TotalPhysical - m.AvailablePhysical) * 100 / m.TotalPhysical);

    m.TotalVirtual = UserAddressSpace;
    struct rlimit limit {};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < m.TotalVirtual)
        m.TotalVirtual = limit.rlim_cur;
    const std::uint64_t used = procValueBytes("/proc/self/status", "VmSize");
    m.AvailableVirtual = used < m.TotalVirtual ? m.TotalVirtual - used : 0;
    return m;
}

std::uint64_t HeapBytesAllocated()
{
#ifdef QUODAX_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
