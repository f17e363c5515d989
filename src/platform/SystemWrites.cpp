#include "platform/SystemWrites.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

ssize_t SystemWrite(int fd, const void* data, std::size_t count, std::int64_t offset)
{
    WriteFailureSeam& seam = InjectedWriteFailures;
    ++SystemWriteCalls.Writes;
    if (seam.WritesBeforeFailure == 0) {
        errno = ENOSPC;
        return -1;
    }
    if (seam.WritesBeforeFailure > 0) --seam.WritesBeforeFailure;
    if (seam.BytesBeforeFailure >= 0) {
        if (count > 0 && seam.BytesBeforeFailure == 0) {
            errno = ENOSPC;
            return -1;
        }
        count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(count), seam.BytesBeforeFailure));
    }
    ssize_t put;
    do {
        put = offset < 0 ? ::write(fd, data, count) : ::pwrite(fd, data, count, static_cast<off_t>(offset));
    } while (put < 0 && errno == EINTR);
    if (put > 0 && seam.BytesBeforeFailure >= 0) seam.BytesBeforeFailure -= put;
    return put;
}

bool SystemWriteAll(int fd, const void* data, std::size_t count, std::int64_t offset)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = SystemWrite(fd, bytes + done, count - done,
                                        offset < 0 ? -1 : offset + static_cast<std::int64_t>(done));
        if (put < 0) return false;
        if (put == 0) {
            errno = ENOSPC; // a write that takes nothing: the device is full
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

int SystemFsync(int fd)
{
    WriteFailureSeam& seam = InjectedWriteFailures;
    ++SystemWriteCalls.Fsyncs;
    if (seam.FailFsync || seam.FsyncsBeforeFailure == 0) {
        errno = EIO;
        return -1;
    }
    if (seam.FsyncsBeforeFailure > 0) --seam.FsyncsBeforeFailure;
    return ::fsync(fd);
}

int SystemRename(const char* from, const char* to)
{
    WriteFailureSeam& seam = InjectedWriteFailures;
    ++SystemWriteCalls.Renames;
    if (seam.FailRename || seam.RenamesBeforeFailure == 0) {
        errno = EIO;
        return -1;
    }
    if (seam.RenamesBeforeFailure > 0) --seam.RenamesBeforeFailure;
    return std::rename(from, to);
}

int SystemClose(int fd)
{
    WriteFailureSeam& seam = InjectedWriteFailures;
    ++SystemWriteCalls.Closes;
    const int result = ::close(fd);
    if (seam.ClosesBeforeFailure == 0) {
        errno = EIO;
        return -1;
    }
    if (seam.ClosesBeforeFailure > 0) --seam.ClosesBeforeFailure;
    return result;
}
