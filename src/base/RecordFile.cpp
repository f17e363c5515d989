#include "base/RecordFile.h"
#include "base/TraceMarkerTable.h"

#include "platform/Paths.h"
#include "platform/SystemWrites.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Bytes fetched per system call while a file is read front to back.
constexpr std::size_t ReadBufferSize = 1u << 20;

int systemErrorCode(int err)
{
    if (err == ENOSPC || err == EDQUOT) return IoDiskFull;
    return err != 0 ? err : IoShortWrite;
}
} // namespace

int IOResult()
{
    const int result = LastIOResult;
    LastIOResult = 0;
    return result;
}

RecordFile::~RecordFile() { close(); }

bool RecordFile::open(const std::string& fileName, FileOpenMode mode, std::size_t recordSize)
{
    close();
    if (mode == FileOpenMode::Closed) return false;
    int flags = O_CLOEXEC;
    std::string path;
    switch (mode) {
    case FileOpenMode::Read:
        flags |= O_RDONLY;
        path = ResolveExistingPath(fileName);
        break;
    case FileOpenMode::ReadWrite:
        flags |= O_RDWR;
        path = ResolveExistingPath(fileName);
        break;
    default:
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        path = ResolveExistingPath(fileName); // an existing file of that name in other letter case
        break;
    }
    int fd;
    do {
        fd = ::open(path.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetIOResult(errno);
        return false;
    }
    if (mode == FileOpenMode::Read) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    } else {
        struct stat st {};
        if (::fstat(fd, &st) == 0) ForgetWrittenDistances(st.st_dev, st.st_ino);
    }
    fd_ = fd;
    mode_ = mode;
    recordSize_ = recordSize == 0 ? 1 : recordSize;
    fileName_ = path;
    pos_ = 0;
    bufStart_ = 0;
    bufLen_ = 0;
    lastEnd_ = 0;
    writeLen_ = 0;
    writeError_ = 0;
    return true;
}

bool RecordFile::close()
{
    if (fd_ < 0) return true;
    bool ok = flush();
    writeBuffer_.reset();
    writeAllocated_ = 0;
    writeLen_ = 0;
    // A system error at closing a written file (a delayed write error of the file system)
    // is a write error too.
    if (::close(fd_) != 0 && mode_ != FileOpenMode::Read && ok) ok = failWrite(systemErrorCode(errno));
    if (mode_ != FileOpenMode::Read) ++RecordFileWriteGeneration;
    fd_ = -1;
    mode_ = FileOpenMode::Closed;
    bufLen_ = 0;
    return ok;
}

std::int64_t RecordFile::systemRead(void* target, std::size_t want, std::int64_t offset)
{
    ssize_t got;
    do {
        got = ::pread(fd_, target, want, offset);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        SetIOResult(errno);
        return -1;
    }
    lastEnd_ = offset + got;
    return got;
}

bool RecordFile::refill(std::int64_t offset)
{
    if (bufCapacity_ < ReadBufferSize) {
        // Small files get a buffer of their size: opening many small files (or one reader
        // after another on one input) does not allocate and clear a whole block each time.
        std::int64_t bytes = 0;
        std::size_t want = ReadBufferSize;
        if (querySize(bytes) && bytes - offset < static_cast<std::int64_t>(ReadBufferSize))
            want = std::max<std::size_t>(4096, static_cast<std::size_t>(std::max<std::int64_t>(bytes - offset, 0)));
        if (want > bufCapacity_) {
            buffer_.reset(new unsigned char[want]);
            bufCapacity_ = want;
        }
    }
    bufLen_ = 0;
    bufStart_ = offset;
    const std::int64_t got = systemRead(buffer_.get(), bufCapacity_, offset);
    if (got <= 0) return false;
    bufLen_ = static_cast<std::size_t>(got);
    return true;
}

std::size_t RecordFile::readAt(void* out, std::size_t count)
{
    if (writeLen_ > 0) flush();
    auto* dest = static_cast<unsigned char*>(out);
    std::size_t done = 0;
    while (done < count) {
        const std::int64_t offset = pos_ + static_cast<std::int64_t>(done);
        if (offset >= bufStart_ && offset < bufStart_ + static_cast<std::int64_t>(bufLen_)) {
            const std::size_t at = static_cast<std::size_t>(offset - bufStart_);
            const std::size_t n = std::min(bufLen_ - at, count - done);
            std::memcpy(dest + done, buffer_.get() + at, n);
            done += n;
            continue;
        }
        // A read that continues the previous one fills the buffer; a read after a jump
        // (every n-th trace, a single look-up) fetches just what it needs.
        const std::size_t remaining = count - done;
        if (offset == lastEnd_ && remaining < ReadBufferSize / 2) {
            if (!refill(offset)) break;
            continue;
        }
        const std::int64_t got = systemRead(dest + done, remaining, offset);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

const unsigned char* RecordFile::nextBufferedRecord()
{
    if (!isOpen() || recordSize_ >= ReadBufferSize / 2) return nullptr;
    if (writeLen_ > 0) flush();
    const auto size = static_cast<std::int64_t>(recordSize_);
    const std::int64_t bufEnd = bufStart_ + static_cast<std::int64_t>(bufLen_);
    if (pos_ < bufStart_ || pos_ + size > bufEnd) {
        // Only a reader that goes on where it stopped fills the buffer.
        const bool continues = pos_ == lastEnd_ || (bufLen_ > 0 && pos_ >= bufStart_ && pos_ <= bufEnd);
        if (!continues) return nullptr;
        if (!refill(pos_) || static_cast<std::int64_t>(bufLen_) < size) return nullptr;
    }
    const unsigned char* record = buffer_.get() + (pos_ - bufStart_);
    pos_ += size;
    return record;
}

std::size_t RecordFile::readBytes(void* buf, std::size_t count)
{
    if (!isOpen()) {
        SetIOResult(IoFileNotOpen);
        return 0;
    }
    const std::size_t got = readAt(buf, count);
    pos_ += static_cast<std::int64_t>(got);
    if (got < count && LastIOResult == 0) SetIOResult(IoReadPastEnd);
    return got;
}

std::size_t RecordFile::readRecord(void* buf)
{
    if (!isOpen()) {
        SetIOResult(IoFileNotOpen);
        std::memset(buf, 0, recordSize_);
        return 0;
    }
    const std::size_t got = readAt(buf, recordSize_);
    if (got < recordSize_) {
        std::memset(static_cast<unsigned char*>(buf) + got, 0, recordSize_ - got);
        if (LastIOResult == 0) SetIOResult(IoReadPastEnd);
    }
    if (got > 0) pos_ += static_cast<std::int64_t>(recordSize_);
    return got;
}

bool RecordFile::failWrite(int code)
{
    if (writeError_ == 0) writeError_ = code;
    SetIOResult(writeError_);
    return false;
}

bool RecordFile::systemWrite(const unsigned char* src, std::size_t count, std::int64_t offset)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = SystemWrite(fd_, src + done, count - done, offset + static_cast<std::int64_t>(done));
        if (put < 0 && errno == EINTR) continue;
        // A write that takes no byte without a system error is a short write.
        if (put <= 0) return failWrite(put < 0 ? systemErrorCode(errno) : IoShortWrite);
        done += static_cast<std::size_t>(put);
    }
    return true;
}

void RecordFile::setWriteBuffer(std::size_t bytes)
{
    flush();
    writeCapacity_ = bytes;
    writeBuffer_.reset();
    writeAllocated_ = 0;
}

void RecordFile::growWriteBuffer(std::size_t need)
{
    // Doubled from 64 KiB up to the capacity, uncleared: a small file written whole costs no
    // block of the full size, and the gathered bytes move at most a few times.
    std::size_t bytes = std::max<std::size_t>(writeAllocated_ * 2, std::size_t(1) << 16);
    bytes = std::min(writeCapacity_, std::max(bytes, need));
    std::unique_ptr<unsigned char[]> grown(new unsigned char[bytes]);
    if (writeLen_ > 0) std::memcpy(grown.get(), writeBuffer_.get(), writeLen_);
    writeBuffer_ = std::move(grown);
    writeAllocated_ = bytes;
}

bool RecordFile::flush()
{
    if (writeError_ != 0) return failWrite(writeError_);
    if (writeLen_ == 0) return true;
    const std::size_t count = writeLen_;
    writeLen_ = 0;
    return systemWrite(writeBuffer_.get(), count, writeStart_);
}

bool RecordFile::writeBytes(const void* buf, std::size_t count)
{
    if (!isOpen()) {
        SetIOResult(IoFileNotOpen);
        return false;
    }
    if (mode_ == FileOpenMode::Read) {
        SetIOResult(IoNotOpenForOutput);
        return false;
    }
    if (writeError_ != 0) return failWrite(writeError_);
    dropBuffer();
    const auto* src = static_cast<const unsigned char*>(buf);
    const std::size_t capacity = writeCapacity_;
    bool gathered = false;
    if (capacity > 0) {
        // Only a write that continues the gathered bytes joins them.
        if (writeLen_ > 0 && (pos_ != writeStart_ + static_cast<std::int64_t>(writeLen_) || writeLen_ + count > capacity))
            if (!flush()) return false;
        if (count <= capacity) {
            if (writeLen_ + count > writeAllocated_) growWriteBuffer(writeLen_ + count);
            if (writeLen_ == 0) writeStart_ = pos_;
            std::memcpy(writeBuffer_.get() + writeLen_, src, count);
            writeLen_ += count;
            gathered = true;
        }
    }
    if (!gathered && !systemWrite(src, count, pos_)) return false;
    pos_ += static_cast<std::int64_t>(count);
    lastEnd_ = pos_;
    return true;
}

bool RecordFile::writeRecord(const void* buf) { return writeBytes(buf, recordSize_); }

void RecordFile::seek(std::int64_t record)
{
    if (!isOpen()) {
        SetIOResult(IoFileNotOpen);
        return;
    }
    if (record < 0) {
        SetIOResult(EINVAL);
        return;
    }
    pos_ = record * static_cast<std::int64_t>(recordSize_);
    if (writeLen_ > 0 && pos_ != writeStart_ + static_cast<std::int64_t>(writeLen_)) flush();
}

std::int64_t RecordFile::position()
{
    if (!isOpen()) {
        SetIOResult(IoFileNotOpen);
        return InvalidRecordPosition;
    }
    return pos_ / static_cast<std::int64_t>(recordSize_);
}

bool RecordFile::querySize(std::int64_t& bytes)
{
    if (!isOpen()) {
        SetIOResult(IoFileNotOpen);
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0) {
        SetIOResult(errno);
        return false;
    }
    // Gathered bytes not yet handed over count as written.
    bytes = static_cast<std::int64_t>(st.st_size);
    if (writeLen_ > 0) bytes = std::max(bytes, writeStart_ + static_cast<std::int64_t>(writeLen_));
    return true;
}

std::int64_t RecordFile::byteSize()
{
    std::int64_t bytes = 0;
    return querySize(bytes) ? bytes : InvalidRecordPosition;
}

std::int64_t RecordFile::size()
{
    std::int64_t bytes = 0;
    if (!querySize(bytes)) return InvalidRecordPosition;
    return bytes / static_cast<std::int64_t>(recordSize_);
}

bool RecordFile::atEnd()
{
    if (!isOpen()) {
        SetIOResult(IoFileNotOpen);
        return true;
    }
    std::int64_t bytes = 0;
    return !querySize(bytes) || pos_ >= bytes;
}
