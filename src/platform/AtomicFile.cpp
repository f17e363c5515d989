#include "platform/AtomicFile.h"

#include "platform/AnsiText.h"
#include "platform/SystemWrites.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(std::string* failure, const std::string& what, const std::string& name, int error)
{
    if (failure) *failure = what + " " + name + ": " + std::strerror(error);
    return false;
}

// Flushes the folder entry of a completed rename; a file system that cannot sync folders is
// no failure.
void syncFolder(const std::string& file)
{
    const std::string folder = std::filesystem::path(file).parent_path().string();
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    SystemFsync(fd);
    ::close(fd);
}

} // namespace

bool ReplaceFileContents(const std::string& target, const void* data, std::size_t size, std::string* failure)
{
    static unsigned counter = 0;
    const std::string temp = target + ".~tmp" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return fail(failure, "creating", temp, errno);
    struct stat existing {};
    if (::stat(target.c_str(), &existing) == 0) ::fchmod(fd, existing.st_mode & 07777);

    const char* what = nullptr;
    int error = 0;
    if (!SystemWriteAll(fd, data, size))
        what = "writing";
    else if (SystemFsync(fd) != 0)
        what = "flushing";
    if (what) error = errno;
    if (::close(fd) != 0 && !what) {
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
    syncFolder(target);
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* failure)
{
    const QString name = AnsiToQString(path);
    if (name.isEmpty()) {
        if (failure) *failure = "no file name";
        return false;
    }
    std::string target = QFile::encodeName(name).toStdString();
    // A link is followed: the file it points to is replaced, the link stays.
    std::error_code ec;
    if (std::filesystem::is_symlink(target, ec)) {
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
        if (!ec) target = resolved.string();
    }
    const std::filesystem::path folder = std::filesystem::absolute(target).parent_path();
    std::filesystem::create_directories(folder, ec);
    return ReplaceFileContents(target, bytes.data(), bytes.size(), failure);
}
