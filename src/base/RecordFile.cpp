#include "base/RecordFile.h"
#include "base/TraceMarkerTable.h"
#include "base/TraceRecords.h"

#include "platform/Paths.h"
#include "platform/OutputPlacement.h"
#include "platform/SystemWrites.h"
#include "platform/WorkFileMarks.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Bytes fetched per system call while a file is read front to back.
constexpr std::size_t ReadBufferSize = 1u << 20;
// A read this many bytes or fewer beyond the end of the last still counts as going front to
// back (the system reads the pages between anyway).
constexpr std::int64_t ShortReadSkip = 8192;
// The first write-behind block of a file: it doubles, as the bytes gathered need, up to the
// file's capacity, so that a small file (a report, a header) never takes a whole block.
constexpr std::size_t FirstWriteBlock = std::size_t(4) << 10;

int systemErrorCode(int err)
{
    if (err == ENOSPC || err == EDQUOT) return IoDiskFull;
    return err != 0 ? err : IoShortWrite;
}
} // namespace

// --- Transfers beside the caller -------------------------------------------------------------
// One thread per file takes the jobs in order: blocks to write (at most two waiting), and one
// read block fetched ahead. The file's descriptor outlives the thread (close stops it first).

struct RecordFile::Background {
    struct Write {
        ByteBlock bytes;
        std::size_t length = 0;
        std::int64_t offset = 0;
    };
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Write> writes;      // the first is being written while writing is true
    bool writing = false;
    std::vector<ByteBlock> spare; // written blocks, for the next ones
    int error = 0;                 // I/O result of the first failed write
    // The block fetched ahead: wanted, then fetched (got: bytes, or -1 with readErrno).
    bool readWanted = false, readFetched = false;
    std::int64_t readOffset = 0, readGot = 0;
    int readErrno = 0;
    std::unique_ptr<unsigned char[]> readBlock;
    std::size_t readCapacity = 0;
    bool stop = false;
    std::thread worker;

    // Bytes written but possibly not yet on the disk, from sentFrom on.
    std::int64_t sentFrom = 0;
    static constexpr std::int64_t WritebackLag = std::int64_t(8) << 20;

    void run(int fd)
    {
        std::unique_lock<std::mutex> guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return stop || !writes.empty() || readWanted; });
            if (!writes.empty()) {
                Write& w = writes.front();
                writing = true;
                const bool failedBefore = error != 0;
                guard.unlock();
                int code = 0;
                if (!failedBefore) code = writeBlock(fd, w);
                guard.lock();
                if (code != 0 && error == 0) error = code;
                spare.push_back(std::move(w.bytes));
                writes.pop_front();
                writing = false;
                changed.notify_all();
                continue;
            }
            if (readWanted) {
                const std::int64_t offset = readOffset;
                guard.unlock();
                ssize_t got;
                do {
                    got = ::pread(fd, readBlock.get(), readCapacity, offset);
                } while (got < 0 && errno == EINTR);
                const int err = errno;
                guard.lock();
                readGot = got;
                readErrno = got < 0 ? err : 0;
                readWanted = false;
                readFetched = true;
                changed.notify_all();
                continue;
            }
            if (stop) return;
        }
    }

    // Writes one block; 0 or the I/O result of the failure. The block is sent on to the disk,
    // and what was sent WritebackLag before it is waited for: the dirty bytes of the file stay
    // few, and the disk works while the caller does.
    int writeBlock(int fd, const Write& w)
    {
        std::size_t done = 0;
        while (done < w.length) {
            const ssize_t put = SystemWrite(fd, w.bytes.data() + done, w.length - done,
                                            w.offset + static_cast<std::int64_t>(done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return put < 0 ? systemErrorCode(errno) : IoShortWrite;
            done += static_cast<std::size_t>(put);
        }
        const std::int64_t end = w.offset + static_cast<std::int64_t>(w.length);
        ::sync_file_range(fd, w.offset, static_cast<off_t>(w.length), SYNC_FILE_RANGE_WRITE);
        if (w.offset < sentFrom) sentFrom = w.offset; // a block written again
        if (end - sentFrom > 2 * WritebackLag) {
            const std::int64_t upTo = end - WritebackLag;
            ::sync_file_range(fd, sentFrom, static_cast<off_t>(upTo - sentFrom),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            sentFrom = upTo;
        }
        return 0;
    }
};

void RecordFile::setBackgroundTransfer(bool on)
{
    backgroundWanted_ = on && isOpen() && mode_ != FileOpenMode::Read;
    if (on == (background_ != nullptr) || !isOpen()) return;
    if (!on) {
        stopBackground();
        return;
    }
    if (backgroundWanted_) return; // started by the first full block (gatherRoomFor)
    flush();
    startBackground();
}

void RecordFile::startBackground()
{
    backgroundWanted_ = false; // started, or refused once
    background_ = std::make_unique<Background>();
    background_->sentFrom = writeLen_ > 0 ? writeStart_ : pos_;
    try {
        background_->worker = std::thread([b = background_.get(), fd = fd_] { b->run(fd); });
    } catch (const std::system_error&) {
        background_.reset(); // no thread to be had: the caller transfers its blocks itself
    }
}

void RecordFile::stopBackground()
{
    if (!background_) return;
    waitForWrites();
    {
        std::lock_guard<std::mutex> guard(background_->lock);
        background_->stop = true;
    }
    background_->changed.notify_all();
    background_->worker.join();
    background_.reset();
}

bool RecordFile::handOver()
{
    Background& b = *background_;
    std::unique_lock<std::mutex> guard(b.lock);
    b.changed.wait(guard, [&] { return b.writes.size() < 2 || b.error != 0; });
    if (b.error != 0) {
        const int code = b.error;
        guard.unlock();
        writeLen_ = 0;
        return failWrite(code);
    }
    ByteBlock next;
    if (!b.spare.empty()) {
        next = std::move(b.spare.back());
        b.spare.pop_back();
    }
    queuedEnd_ = std::max(queuedEnd_, writeStart_ + static_cast<std::int64_t>(writeLen_));
    b.writes.push_back({std::move(writeBuffer_), writeLen_, writeStart_});
    writeBuffer_ = std::move(next);
    writeLen_ = 0;
    guard.unlock();
    b.changed.notify_all();
    return true;
}

bool RecordFile::waitForWrites()
{
    if (!background_) return true;
    Background& b = *background_;
    std::unique_lock<std::mutex> guard(b.lock);
    b.changed.wait(guard, [&] { return b.writes.empty(); });
    const int code = b.error;
    guard.unlock();
    return code == 0 || failWrite(code);
}

int IOResult()
{
    const int result = LastIOResult;
    LastIOResult = 0;
    return result;
}

RecordFile::RecordFile() = default;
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
    return openPath(path, mode, recordSize, flags, 0666);
}

bool RecordFile::createNew(const std::string& fileName, std::size_t recordSize, unsigned permissions)
{
    close();
    return openPath(fileName, FileOpenMode::Write, recordSize, O_CLOEXEC | O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW,
                    permissions);
}

bool RecordFile::openReadNoLink(const std::string& fileName, std::size_t recordSize)
{
    close();
    return openPath(fileName, FileOpenMode::Read, recordSize, O_CLOEXEC | O_RDONLY | O_NOFOLLOW, 0);
}

bool RecordFile::openPath(const std::string& path, FileOpenMode mode, std::size_t recordSize, int flags, unsigned permissions)
{
    // A file held for reading (a pair read as one commit's) is opened as held: a new open of the
    // same file, with an offset of its own.
    const std::string name = mode == FileOpenMode::Read ? NameForReading(path) : path;
    if (name != path) flags &= ~O_NOFOLLOW;
    const int fd = OpenMarkedWorkFile(name, flags, static_cast<mode_t>(permissions));
    if (fd < 0) {
        SetIOResult(errno);
        return false;
    }
    if (flags & O_CREAT) NoteMadeFile(path, fd);
    if (mode == FileOpenMode::Read) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    } else {
        struct stat st {};
        if (::fstat(fd, &st) == 0) ForgetWrittenDistances(st.st_dev, st.st_ino);
    }
    written_.reset();
    // A new file's trace headers are gathered as they are written.
    if (mode == FileOpenMode::Write && recordSize >= static_cast<std::size_t>(TraceRecordHeaderSizeOf(SampleFormat)))
        written_ = std::make_unique<WrittenMarkerTable>(recordSize, SampleFormat);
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
    if (background_) {
        // A fetch ahead that is under way ends before the descriptor goes.
        std::unique_lock<std::mutex> guard(background_->lock);
        background_->changed.wait(guard, [&] { return !background_->readWanted; });
        guard.unlock();
        stopBackground();
    }
    queuedEnd_ = 0;
    if (written_ && ok && mode_ != FileOpenMode::Read) {
        // What was written front to back is the file's whole content: its table is known.
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && st.st_size == written_->end())
            KeepWrittenMarkerTable(st.st_dev, st.st_ino, st.st_size,
                                   std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                                   written_->format(), written_->recordSize(), written_->finish());
    }
    written_.reset();
    writeBuffer_.clear();
    writeBuffer_.shrink_to_fit();
    writeLen_ = 0;
    // A system error at closing a written file (a delayed write error of the file system)
    // is a write error too.
    if ((mode_ == FileOpenMode::Read ? ::close(fd_) : SystemClose(fd_)) != 0 && mode_ != FileOpenMode::Read && ok) ok = failWrite(systemErrorCode(errno));
    if (mode_ != FileOpenMode::Read) ++RecordFileWriteGeneration;
    fd_ = -1;
    mode_ = FileOpenMode::Closed;
    backgroundWanted_ = false;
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
    if (background_ && mode_ == FileOpenMode::Read) return refillAhead(offset);
    const std::int64_t got = systemRead(buffer_.get(), bufCapacity_, offset);
    if (got <= 0) return false;
    bufLen_ = static_cast<std::size_t>(got);
    return true;
}

// The block at offset from the fetch ahead when it is that one (the two blocks change places),
// else read now; then the block after it is fetched ahead.
bool RecordFile::refillAhead(std::int64_t offset)
{
    Background& b = *background_;
    std::unique_lock<std::mutex> guard(b.lock);
    b.changed.wait(guard, [&] { return !b.readWanted; });
    std::int64_t got = -1;
    if (b.readFetched && offset >= b.readOffset && offset < b.readOffset + b.readGot &&
        b.readCapacity == bufCapacity_) {
        // The block fetched ahead holds offset (a reader skipping ahead may start past its start).
        std::swap(b.readBlock, buffer_);
        bufStart_ = b.readOffset;
        got = b.readGot;
        lastEnd_ = bufStart_ + got;
    } else if (b.readFetched && b.readOffset == offset && b.readGot < 0) {
        SetIOResult(b.readErrno);
    } else {
        guard.unlock();
        got = systemRead(buffer_.get(), bufCapacity_, offset);
        guard.lock();
    }
    b.readFetched = false;
    if (got > 0) {
        if (b.readCapacity != bufCapacity_) {
            b.readBlock.reset(new unsigned char[bufCapacity_]);
            b.readCapacity = bufCapacity_;
        }
        b.readOffset = bufStart_ + got;
        b.readWanted = true;
        guard.unlock();
        b.changed.notify_all();
    }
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
        // A read that continues the previous one, or skips a few pages ahead of it (the trace
        // headers of a file read one after another), fills the buffer; a read after a jump
        // (every n-th trace, a single look-up) fetches just what it needs.
        const std::size_t remaining = count - done;
        const bool shortSkip = offset >= lastEnd_ && offset - lastEnd_ <= ShortReadSkip;
        if (shortSkip && remaining < ReadBufferSize / 2) {
            if (!refill(offset)) break;
            continue;
        }
        const std::int64_t got = systemRead(dest + done, remaining, offset);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

const unsigned char* RecordFile::nextBufferedRecord() { return nextBufferedBytes(recordSize_); }

const unsigned char* RecordFile::nextBufferedBytes(std::size_t count)
{
    if (!isOpen() || count >= ReadBufferSize / 2) return nullptr;
    if (writeLen_ > 0) flush();
    const auto size = static_cast<std::int64_t>(count);
    const std::int64_t bufEnd = bufStart_ + static_cast<std::int64_t>(bufLen_);
    if (pos_ < bufStart_ || pos_ + size > bufEnd) {
        // Bytes that run on past the block are copied by readBytes: a block read from here
        // would not be the one fetched ahead.
        if (background_ && pos_ >= bufStart_ && pos_ < bufEnd) return nullptr;
        // Only a reader that goes on where it stopped fills the buffer.
        const bool continues = pos_ == lastEnd_ || (bufLen_ > 0 && pos_ >= bufStart_ && pos_ <= bufEnd);
        if (!continues) return nullptr;
        if (!refill(pos_) || pos_ < bufStart_ || pos_ + size > bufStart_ + static_cast<std::int64_t>(bufLen_))
            return nullptr;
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
    writeBuffer_.clear();
    writeBuffer_.shrink_to_fit();
}

bool RecordFile::flush()
{
    if (writeError_ != 0) return failWrite(writeError_);
    if (background_) {
        if (writeLen_ > 0 && !handOver()) return false;
        return waitForWrites();
    }
    if (writeLen_ == 0) return true;
    const std::size_t count = writeLen_;
    writeLen_ = 0;
    return systemWrite(writeBuffer_.data(), count, writeStart_);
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
    if (written_) {
        if (pos_ == written_->end())
            written_->take(static_cast<const unsigned char*>(buf), count);
        else
            written_.reset();
    }
    const auto* src = static_cast<const unsigned char*>(buf);
    bool gathered = false;
    if (writeCapacity_ > 0) {
        if (!gatherRoomFor(count)) return false;
        if (count <= writeCapacity_) {
            std::memcpy(writeBuffer_.data() + writeLen_, src, count);
            writeLen_ += count;
            gathered = true;
        }
    }
    if (!gathered && !(waitForWrites() && systemWrite(src, count, pos_))) return false;
    pos_ += static_cast<std::int64_t>(count);
    lastEnd_ = pos_;
    return true;
}

bool RecordFile::gatherRoomFor(std::size_t count)
{
    const std::size_t capacity = writeCapacity_;
    // Only a write that continues the gathered bytes joins them.
    if (writeLen_ > 0 && (pos_ != writeStart_ + static_cast<std::int64_t>(writeLen_) || writeLen_ + count > capacity)) {
        // A writer going on front to back hands its full block to the background writer.
        const bool continues = pos_ == writeStart_ + static_cast<std::int64_t>(writeLen_);
        if (continues && backgroundWanted_ && !background_) startBackground();
        if (!(background_ && continues ? handOver() : flush())) return false;
    }
    if (count <= capacity) {
        const std::size_t needed = writeLen_ + count;
        if (writeBuffer_.size() < needed) {
            std::size_t size = std::max(writeBuffer_.size(), std::min(FirstWriteBlock, capacity));
            while (size < needed) size *= 2;
            writeBuffer_.resize(std::min(size, capacity));
        }
        if (writeLen_ == 0) writeStart_ = pos_;
    }
    return true;
}

bool RecordFile::writeRecord(const void* buf) { return writeBytes(buf, recordSize_); }

unsigned char* RecordFile::recordSlot()
{
    if (!isOpen() || mode_ == FileOpenMode::Read || writeError_ != 0 || recordSize_ > writeCapacity_) return nullptr;
    if (!gatherRoomFor(recordSize_)) return nullptr;
    return writeBuffer_.data() + writeLen_;
}

void RecordFile::commitRecordSlot()
{
    dropBuffer();
    unsigned char* record = writeBuffer_.data() + writeLen_;
    if (written_) {
        if (pos_ == written_->end())
            written_->take(record, recordSize_);
        else
            written_.reset();
    }
    writeLen_ += recordSize_;
    pos_ += static_cast<std::int64_t>(recordSize_);
    lastEnd_ = pos_;
}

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
    if (background_) bytes = std::max(bytes, queuedEnd_);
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
