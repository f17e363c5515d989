#include "views3d/MappedRecords.h"

#include "platform/Paths.h"

#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <mutex>
#include <unistd.h>

namespace {

// Where the bus error of a missing page of the part being visited goes.
thread_local sigjmp_buf* visitJump = nullptr;
thread_local const unsigned char* visitBegin = nullptr;
thread_local std::size_t visitLength = 0;

void onBusError(int signal, siginfo_t* info, void*)
{
    const auto* at = static_cast<const unsigned char*>(info->si_addr);
    if (visitJump && at >= visitBegin && at < visitBegin + visitLength) siglongjmp(*visitJump, 1);
    // Not a page of the part: the error's own action.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// The handler is the program's while any visit runs, on whichever thread: the first visit
// to start puts it in place, the last to end gives the previous action back.
std::mutex handlerLock;
int visitsRunning = 0;
struct sigaction actionBeforeVisits {};

void enterVisit()
{
    const std::lock_guard<std::mutex> guard(handlerLock);
    if (visitsRunning++ > 0) return;
    struct sigaction action {};
    action.sa_sigaction = onBusError;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, &actionBeforeVisits);
}

void leaveVisit()
{
    const std::lock_guard<std::mutex> guard(handlerLock);
    if (--visitsRunning == 0) ::sigaction(SIGBUS, &actionBeforeVisits, nullptr);
}

} // namespace

MappedRecordFile::MappedRecordFile(const std::string& fileName, std::int64_t recordSize)
    : fd_(::open(ResolveExistingPath(fileName).c_str(), O_RDONLY | O_CLOEXEC)), recordSize_(recordSize > 0 ? recordSize : 1)
{
    struct stat st {};
    if (fd_ >= 0 && ::fstat(fd_, &st) == 0) bytes_ = static_cast<std::int64_t>(st.st_size);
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
    const std::int64_t begin = first * recordSize_ / page * page;
    const auto length = static_cast<std::size_t>((first + count) * recordSize_ - begin);
    void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd_, static_cast<off_t>(begin));
    if (mapped == MAP_FAILED) return false;
    ::madvise(mapped, length, headerPages && recordSize_ >= 4 * page ? MADV_RANDOM : MADV_SEQUENTIAL);
    const auto* map = static_cast<const unsigned char*>(mapped);

    enterVisit();
    sigjmp_buf jump;
    bool complete = true;
    if (sigsetjmp(jump, 1) == 0) {
        visitJump = &jump;
        visitBegin = map;
        visitLength = length;
        for (std::int64_t i = first; i < first + count; ++i) visitor(context, map + i * recordSize_ - begin, i);
    } else {
        complete = false;
    }
    visitJump = nullptr;
    leaveVisit();
    ::munmap(mapped, length);
    return complete;
}
