#include "platform/AtomicFile.h"

#include "platform/AnsiText.h"
#include "platform/SystemWrites.h"
#include "platform/OutputPlacement.h"
#include "platform/TempFiles.h"
#include "platform/WorkFileMarks.h"

#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(std::string* failure, const std::string& what, const std::string& name, int error)
{
    if (failure) *failure = what + " " + name + ": " + std::strerror(error);
    return false;
}

// Writes all bytes to fd and, with `flush`, flushes them to the disk: nullptr, or what failed
// (with its errno in `error`).
const char* writeAndSync(int fd, const void* data, std::size_t size, int& error, bool flush = true)
{
    const char* what = !SystemWriteAll(fd, data, size) ? "writing" : flush && SystemFsync(fd) != 0 ? "flushing" : nullptr;
    error = what ? errno : 0;
    return what;
}

// The permission bits the process's umask takes from a new file (read from the system, which
// leaves the umask itself untouched for the other threads).
mode_t processUmask()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
    return 022;
}

} // namespace

void TakeTargetPermissions(const std::string& work, const std::string& target)
{
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : (0666 & ~processUmask());
    ::chmod(work.c_str(), mode);
}

void SyncFolderOf(const std::string& file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SystemFsync(fd);
    ::close(fd);
}

bool CommitWrittenFile(const std::string& work, const std::string& target, std::string* failure)
{
    // A target under a work name of the run's own is known to no other run and goes with the
    // run's work files should the run end: it takes its name without the flushes.
    const bool own = IsOwnWorkName(target);
    const int fd = own ? -1 : ::open(work.c_str(), O_RDONLY | O_CLOEXEC);
    const char* what = !own && fd < 0 ? "opening" : nullptr;
    int error = !own && fd < 0 ? errno : 0;
    if (fd >= 0) {
        if (SystemFsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
            what = "flushing";
            error = errno;
        }
        ::close(fd);
    }
    if (what) {
        ::unlink(work.c_str());
        return fail(failure, what, work, error);
    }
    TakeTargetPermissions(work, target);
    if (SystemRename(work.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(work.c_str());
        return fail(failure, "renaming " + work + " to", target, error);
    }
    if (!own) SyncFolderOf(target);
    AnnounceOutputPutInPlace(target);
    return true;
}

void AnnounceOutputPutInPlace(const std::string& target)
{
    // A file under a work name of the run's own stays a work file of the run.
    if (!IsOwnWorkName(target)) UnmarkOutputFile(target);
    if (OutputPutInPlace) OutputPutInPlace(target);
}

std::string UniqueWorkTail(std::initializer_list<std::string> stems)
{
    std::string tail = FixedWorkNameTail;
    if (tail.empty()) {
        static const char letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        unsigned char bytes[8];
        if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
            std::random_device device;
            for (unsigned char& b : bytes) b = static_cast<unsigned char>(device());
        }
        for (const unsigned char b : bytes) tail += letters[b % 36];
    }
    // Noted before any file of the name exists: a run killed at any moment leaves nothing unnamed.
    for (const std::string& stem : stems) RecordWorkName(stem + tail);
    return tail;
}

std::string UniqueWorkName(const std::string& stem, const std::string& ending)
{
    return stem + UniqueWorkTail({stem}) + ending;
}

StemAndEnding SplitAtEnding(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || dot <= start) return {path, {}};
    return {path.substr(0, dot), path.substr(dot)};
}

std::string OutputWorkName(const std::string& target) { return UniqueWorkName(target + ".~new-"); }

std::FILE* CreateWorkFileStream(const std::string& work)
{
    const int fd = OpenMarkedWorkFile(work, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    NoteMadeFile(work, fd);
    std::FILE* stream = ::fdopen(fd, "wb");
    if (stream) return stream;
    const int error = errno;
    ::close(fd);
    ::unlink(work.c_str());
    errno = error;
    return nullptr;
}

ScopedFileRemoval::~ScopedFileRemoval()
{
    for (const std::string& file : files_) {
        if (file.empty()) continue;
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    }
}

bool WriteWorkFile(const std::string& work, const void* data, std::size_t size, std::string* failure)
{
    const int fd = OpenMarkedWorkFile(work, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return fail(failure, "creating", work, errno);
    NoteMadeFile(work, fd);
    const char* what = SystemWriteAll(fd, data, size) ? nullptr : "writing";
    int error = what ? errno : 0;
    if (SystemClose(fd) != 0 && !what) {
        what = "closing";
        error = errno;
    }
    if (!what) return true;
    ::unlink(work.c_str());
    return fail(failure, what, work, error);
}

bool ReplaceFileContents(const std::string& target, const void* data, std::size_t size, std::string* failure)
{
    // A work name of this run's own (noted in its record, so that the file of a run killed
    // meanwhile is found and removed), made new: a file or link planted there refuses it.
    const std::string temp = OutputWorkName(target);
    const int fd = OpenMarkedWorkFile(temp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return fail(failure, "creating", temp, errno);
    NoteMadeFile(temp, fd);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

    // A target under a work name of the run's own takes its name without the flushes (as in
    // CommitWrittenFile).
    const bool own = IsOwnWorkName(target);
    int error = 0;
    const char* what = writeAndSync(fd, data, size, error, !own);
    if (SystemClose(fd) != 0 && !what) {
        what = "closing";
        error = errno;
    }
    if (!what && SystemRename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return fail(failure, "renaming " + temp + " to", target, errno);
    }
    if (what) {
        ::unlink(temp.c_str());
        return fail(failure, what, temp, error);
    }
    if (!own) SyncFolderOf(target);
    AnnounceOutputPutInPlace(target);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* failure)
{
    const QString name = AnsiToQString(path);
    if (name.isEmpty()) {
        if (failure) *failure = "no file name";
        return false;
    }
    const std::string target = QFile::encodeName(name).toStdString();
    // A link at the name is replaced itself, as any file there: the file it points to, which may
    // lie outside the project and belong to anyone, is never written.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(target).parent_path();
    std::filesystem::create_directories(folder, ec);
    return ReplaceFileContents(target, bytes.data(), bytes.size(), failure);
}

bool AppendToFile(const std::string& path, const void* data, std::size_t size, std::string* failure)
{
    bool created = false;
    // A link at the name is never followed: the file it points to may lie outside the project.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = OpenMarkedWorkFile(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        created = fd >= 0;
        if (created) NoteMadeFile(path, fd);
    }
    if (fd < 0) return fail(failure, "opening", path, errno);
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;

    int error = 0;
    const char* what = writeAndSync(fd, data, size, error);
    if (what) {
        // Nothing of a failed append stays: a half line would shift what the file's lines mean.
        if (!created && sized && ::ftruncate(fd, before.st_size) == 0) SystemFsync(fd);
    }
    if (SystemClose(fd) != 0 && !what) {
        what = "closing";
        error = errno;
    }
    if (!what) {
        if (created) SyncFolderOf(path);
        return true;
    }
    if (created) ::unlink(path.c_str());
    return fail(failure, what, path, error);
}
