/*
 * Wraps write, fsync, rename, link and close so that tests can inject failures, and remembers
 * which files this process made and which descriptors stand in for a path when reading. A write
 * passes the call count and then the byte allowance before it reaches the kernel; SystemWriteAll
 * repeats this until all bytes are out. NoteMadeFile stores a file's device and inode under its
 * resolved path, SystemRename carries that entry to the new name, and MadeByThisProcess and
 * MadeFileLoss compare it with the disk. Each of the two maps has its own mutex.
 */
#include "platform/SystemWrites.h"
#include "platform/OutputPlacement.h"
#include "platform/WorkFileMarks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The files made by this process, by their absolute path without links.
struct MadeFile {
    dev_t Device = 0;
    ino_t Inode = 0;
};
std::mutex MadeFilesLock;
std::map<std::string, MadeFile> MadeFiles;

std::string madeFileKey(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return {};
    const std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    // weakly_canonical also accepts a path whose last parts do not exist yet. If links cannot be
    // resolved, the key is the absolute path tidied as text; it is empty only when no absolute
    // path can be formed.
    return error ? absolute.lexically_normal().string() : resolved.string();
}

// Takes up to `count` of the bytes the seam still lets through (all of them without a limit);
// -1 when the limit is reached.
std::int64_t claimBytes(std::size_t count)
{
    std::atomic<std::int64_t>& left = InjectedWriteFailures.BytesBeforeFailure;
    std::int64_t now = left.load();
    for (;;) {
        if (now < 0) return static_cast<std::int64_t>(count);
        if (count > 0 && now == 0) return -1;
        const std::int64_t claimed = std::min<std::int64_t>(static_cast<std::int64_t>(count), now);
        // On failure the exchange reloads `now`, so the checks above run again on the fresh value
        // and two threads cannot claim the same bytes.
        if (left.compare_exchange_weak(now, now - claimed)) return claimed;
    }
}

// Takes one pass of a count that lets `n` further calls pass (-1: all); false when none is
// left.
template <typename Count>
bool claimPass(std::atomic<Count>& n)
{
    Count now = n.load();
    for (;;) {
        if (now < 0) return true;
        if (now == 0) return false;
        if (n.compare_exchange_weak(now, now - 1)) return true;
    }
}

} // namespace

ssize_t SystemWrite(int fd, const void* data, std::size_t count, std::int64_t offset)
{
    ++SystemWriteCalls.Writes;
    if (!claimPass(InjectedWriteFailures.WritesBeforeFailure)) {
        errno = ENOSPC;
        return -1;
    }
    const bool limited = InjectedWriteFailures.BytesBeforeFailure.load() >= 0;
    const std::int64_t claimed = limited ? claimBytes(count) : static_cast<std::int64_t>(count);
    if (claimed < 0) {
        errno = ENOSPC;
        return -1;
    }
    // The claim may be smaller than the request: with 100 bytes left, a write of 250 puts out 100
    // and returns 100, and the next one fails with ENOSPC.
    count = static_cast<std::size_t>(claimed);
    ssize_t put;
    do {
        put = offset < 0 ? ::write(fd, data, count) : ::pwrite(fd, data, count, static_cast<off_t>(offset));
    } while (put < 0 && errno == EINTR);
    // Bytes claimed but not written go back.
    if (limited && std::int64_t(std::max<ssize_t>(put, 0)) < claimed)
        InjectedWriteFailures.BytesBeforeFailure += claimed - std::max<ssize_t>(put, 0);
    return put;
}

bool SystemWriteAll(int fd, const void* data, std::size_t count, std::int64_t offset)
{
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < count) {
        // After a short write of 100 from offset 1000, the next call starts at byte 100 and offset
        // 1100. Without an offset, -1 is passed on and the file position advances by itself.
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
    ++SystemWriteCalls.Fsyncs;
    // FailFsync is tested first, so while it is set no pass is taken from the count.
    if (InjectedWriteFailures.FailFsync || !claimPass(InjectedWriteFailures.FsyncsBeforeFailure)) {
        errno = EIO;
        return -1;
    }
    return ::fsync(fd);
}

int SystemRename(const char* from, const char* to)
{
    ++SystemWriteCalls.Renames;
    if (InjectedWriteFailures.FailRename || !claimPass(InjectedWriteFailures.RenamesBeforeFailure)) {
        errno = EIO;
        return -1;
    }
    // Taken before the rename, while `from` still exists and its links can be resolved.
    const std::string key = madeFileKey(from);
    const int result = std::rename(from, to);
    // A descriptor held for `to` belongs to the file just replaced; forgetting it makes
    // NameForReading give the path, and so the new content, again.
    if (result == 0) ReleaseHeldFile(to);
    if (result == 0 && !key.empty()) {
        const std::lock_guard<std::mutex> guard(MadeFilesLock);
        const auto made = MadeFiles.find(key);
        if (made != MadeFiles.end()) {
            // Copied out because erase invalidates the iterator. A rename keeps device and inode,
            // so the identity stays valid under the new key.
            const MadeFile identity = made->second;
            MadeFiles.erase(made);
            MadeFiles[madeFileKey(to)] = identity;
        }
    }
    return result;
}

void NoteMadeFile(const std::string& path, int fd)
{
    // A work file carries the mark of its run, so that a later run finds it should this one be killed.
    MarkWorkFile(path, fd);
    struct stat st {};
    // Asks the descriptor, not the path, so the identity is that of the opened file even if its
    // name has since been given to another.
    if (::fstat(fd, &st) != 0) return;
    const std::string key = madeFileKey(path);
    if (key.empty()) return;
    const std::lock_guard<std::mutex> guard(MadeFilesLock);
    MadeFiles[key] = MadeFile{st.st_dev, st.st_ino};
}

bool MadeByThisProcess(const std::string& path)
{
    struct stat st {};
    // lstat does not follow a final link, while the key does: a symbolic link to a made file has
    // its own inode and so does not count as made here.
    if (::lstat(path.c_str(), &st) != 0) return false;
    const std::string key = madeFileKey(path);
    const std::lock_guard<std::mutex> guard(MadeFilesLock);
    const auto made = MadeFiles.find(key);
    return made != MadeFiles.end() && made->second.Device == st.st_dev && made->second.Inode == st.st_ino;
}

int SystemLink(const char* existing, const char* second)
{
    if (InjectedWriteFailures.FailLink) {
        errno = EPERM;
        return -1;
    }
    return ::link(existing, second);
}

int SystemClose(int fd)
{
    ++SystemWriteCalls.Closes;
    // The real close comes first, so the descriptor is released even when a failure is then
    // reported.
    const int result = ::close(fd);
    if (!claimPass(InjectedWriteFailures.ClosesBeforeFailure)) {
        errno = EIO;
        return -1;
    }
    return result;
}

std::string MadeFileLoss(const std::string& path)
{
    const std::string key = madeFileKey(path);
    MadeFile identity{};
    {
        // The lock covers only the lookup and the copy; the file system is asked after it is
        // released.
        const std::lock_guard<std::mutex> guard(MadeFilesLock);
        const auto made = MadeFiles.find(key);
        if (key.empty() || made == MadeFiles.end()) return "";
        identity = made->second;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return errno == ENOENT ? "this run made it, and another run or program removed it meanwhile" : "";
    if (st.st_dev != identity.Device || st.st_ino != identity.Inode)
        return "this run made it, and another run or program replaced it meanwhile";
    return "";
}

namespace {

std::mutex HeldFilesLock;
std::map<std::string, int> HeldFiles;

} // namespace

void HoldFileForReading(const std::string& path, int fd)
{
    const std::string key = madeFileKey(path);
    if (key.empty()) return;
    const std::lock_guard<std::mutex> guard(HeldFilesLock);
    HeldFiles[key] = fd;
}

void ReleaseHeldFile(const std::string& path)
{
    const std::lock_guard<std::mutex> guard(HeldFilesLock);
    // With nothing held, this spares resolving the path on disk at each rename.
    if (HeldFiles.empty()) return;
    HeldFiles.erase(madeFileKey(path));
}

int HeldFileDescriptor(const std::string& path)
{
    const std::lock_guard<std::mutex> guard(HeldFilesLock);
    if (HeldFiles.empty()) return -1;
    const auto held = HeldFiles.find(madeFileKey(path));
    return held == HeldFiles.end() ? -1 : held->second;
}

std::string NameForReading(const std::string& path)
{
    const int held = HeldFileDescriptor(path);
    // Opening this name on Linux reaches the file behind the descriptor, even after its path was
    // removed or replaced; it works only while that descriptor stays open.
    return held >= 0 ? "/proc/self/fd/" + std::to_string(held) : path;
}
