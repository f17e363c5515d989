#pragma once
// The program's lowest write calls: every byte the program writes to a file goes through
// SystemWrite, and every replacement through SystemFsync, SystemRename and SystemLink. They behave as the
// system calls do, and carry one seam through which tests make them fail the way a full disk
// or a failing device does, also where permissions cannot (a test running as the super-user).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <sys/types.h>

// Failures to inject. BytesBeforeFailure >= 0: that many further bytes are written, then
// every write fails with ENOSPC (a write that crosses the limit is cut short there, as on a
// file system that fills up); -1 writes everything. FailFsync / FailRename make those calls
// fail with EIO; RenamesBeforeFailure >= 0 lets that many further renames pass first.
// ClosesBeforeFailure >= 0 lets that many further closes of written files pass, then every
// one reports EIO (the delayed write error of a network or failing file system; the file is
// closed all the same).
// FailLink makes SystemLink fail with EPERM, as on a file system without hard links (exFAT,
// FAT).
// WritesBeforeFailure >= 0 lets that many further write calls pass, then every one fails with
// ENOSPC; FsyncsBeforeFailure >= 0 the same for fsync with EIO. The counts are taken by every thread that writes (a record file's
// background writer and the calling thread at once) without a lock: each write, rename or
// close takes its share in one step.
struct WriteFailureSeam {
    std::atomic<std::int64_t> BytesBeforeFailure{-1};
    std::atomic<bool> FailFsync{false};
    std::atomic<bool> FailRename{false};
    std::atomic<int> RenamesBeforeFailure{-1};
    std::atomic<int> ClosesBeforeFailure{-1};
    std::atomic<std::int64_t> WritesBeforeFailure{-1};
    std::atomic<int> FsyncsBeforeFailure{-1};
    std::atomic<bool> FailLink{false};
};

inline WriteFailureSeam InjectedWriteFailures;

// The calls made since the last reset: they tell a test how many a run makes.
struct SystemWriteCallCounts {
    std::atomic<std::int64_t> Writes{0}, Fsyncs{0}, Renames{0}, Closes{0};
};
inline SystemWriteCallCounts SystemWriteCalls;

inline void ResetWriteFailures()
{
    InjectedWriteFailures.BytesBeforeFailure = -1;
    InjectedWriteFailures.FailFsync = false;
    InjectedWriteFailures.FailRename = false;
    InjectedWriteFailures.RenamesBeforeFailure = -1;
    InjectedWriteFailures.ClosesBeforeFailure = -1;
    InjectedWriteFailures.WritesBeforeFailure = -1;
    InjectedWriteFailures.FsyncsBeforeFailure = -1;
    InjectedWriteFailures.FailLink = false;
    SystemWriteCalls.Writes = SystemWriteCalls.Fsyncs = SystemWriteCalls.Renames = SystemWriteCalls.Closes = 0;
}

// write(2) when offset < 0, else pwrite(2) at offset; EINTR is retried.
ssize_t SystemWrite(int fd, const void* data, std::size_t count, std::int64_t offset = -1);
// Writes all count bytes; false with errno set (ENOSPC for a full disk) when not.
bool SystemWriteAll(int fd, const void* data, std::size_t count, std::int64_t offset = -1);
int SystemFsync(int fd);
int SystemRename(const char* from, const char* to);
// link(2): a second name of a file.
int SystemLink(const char* existing, const char* second);
// close(2) of a file the program wrote.
int SystemClose(int fd);

// The files this process has made: opened with O_CREAT (the open's descriptor given), or
// renamed by SystemRename from such a file. A file counts as made here while it keeps both its
// name and its identity (device and inode), so that a run that failed removes what it wrote and
// nothing another program or the user put into its folders meanwhile.
void NoteMadeFile(const std::string& path, int fd);
bool MadeByThisProcess(const std::string& path);
// Why a file this process made is no longer its own (for the message of a step that cannot open
// its work file again): "this run made it, and another run or program removed it meanwhile" (or
// "replaced it"); empty when the process did not make it or it is still the one it made.
std::string MadeFileLoss(const std::string& path);
