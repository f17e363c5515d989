/*
 * Opens a record file once, tests in the constructor whether a page of it can be mapped, and then
 * maps a separate range for each visit. A visit changes nothing in the object. The reading loop
 * runs inside ReadMappedPages, whose result the visit returns.
 */
#include "views3d/MappedRecords.h"

#include "base/MappedPages.h"
#include "platform/OutputPlacement.h"
#include "platform/Paths.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries one visit's arguments through the single context pointer of a lambda without captures.
struct PartVisit {
    const unsigned char* map;
    std::int64_t begin, first, count, recordSize;
    MappedRecordFile::Visitor visitor;
    void* context;
};

} // namespace

MappedRecordFile::MappedRecordFile(const std::string& fileName, std::int64_t recordSize)
    : fd_(::open(NameForReading(ResolveExistingPath(fileName)).c_str(), O_RDONLY | O_CLOEXEC)),
      recordSize_(recordSize > 0 ? recordSize : 1)
{
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) bytes_ = static_cast<std::int64_t>(st.st_size);
    // After a failed open bytes_ is still 0, so the probe below never sees a bad descriptor.
    if (bytes_ <= 0 || MappingRefused) return;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* probe = ::mmap(nullptr, page, PROT_READ, MAP_SHARED, fd_, 0);
    mappable_ = probe != MAP_FAILED;
    if (mappable_) ::munmap(probe, page);
}

MappedRecordFile::~MappedRecordFile()
{
    if (fd_ >= 0) ::close(fd_);
}

bool MappedRecordFile::visit(std::int64_t first, std::int64_t count, bool headerPages, Visitor visitor,
                             void* context) const
{
    if (count < 1) return true;
    if (!mappable_ || first < 0 || first + count > records()) return false;
    const std::int64_t page = ::sysconf(_SC_PAGESIZE);
    // mmap needs a page-aligned offset, so the start is rounded down: with 4096-byte pages, record
    // 10 of 1000 bytes (offset 10000) gives begin 8192 and lies 1808 bytes into the map.
    const std::int64_t begin = first * recordSize_ / page * page;
    const auto length = static_cast<std::size_t>((first + count) * recordSize_ - begin);
    void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(begin));
    if (mapped == MAP_FAILED) return false;
    ::madvise(mapped, length, headerPages && recordSize_ >= 4 * page ? MADV_RANDOM : MADV_SEQUENTIAL);
    const auto* map = static_cast<const unsigned char*>(mapped);

    PartVisit part{map, begin, first, count, recordSize_, visitor, context};
    const bool complete = ReadMappedPages(map, length, [](void* context) {
        const auto& p = *static_cast<const PartVisit*>(context);
        for (std::int64_t i = p.first; i < p.first + p.count; ++i) p.visitor(p.context, p.map + i * p.recordSize - p.begin, i);
    }, &part);
    ::munmap(mapped, length);
    // The range is unmapped by now, complete or not, so record pointers must not outlive the
    // visit.
    return complete;
}
