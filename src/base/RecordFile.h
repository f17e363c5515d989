#pragma once
// Files of fixed-size records with 64-bit record numbers (trace data files, and byte files
// of record size 1), and the program-wide I/O result through which file operations report
// failure instead of throwing.
//
// Reading is buffered: a sequential reader gets many records per system call. Writing is
// buffered too: writes that continue one another are gathered and handed to the system in
// large blocks (write-behind). The gathered bytes go to the system before a read, a size
// query, a seek elsewhere and at close. A write error therefore shows at the write, seek,
// flush or close that hands a block over; from then on the file stays failed: every later
// write, flush and close returns false with the same I/O result, so the error cannot be lost
// by a caller that clears the I/O result before its next write. Writers check close().

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------
// The program-wide I/O result: 0 after success, else the code of the last failure. System
// errors carry the system's error number, except that a full disk is always IoDiskFull.

inline constexpr int IoReadPastEnd = 100;   // a record or block cut short by the end of the file
inline constexpr int IoShortWrite = 101;    // fewer bytes written than asked, without a system error
inline constexpr int IoFileNotOpen = 103;
inline constexpr int IoNotOpenForInput = 104;
inline constexpr int IoNotOpenForOutput = 105;
inline constexpr int IoDiskFull = 112;

inline int LastIOResult = 0;

// Counts the files opened for writing that were closed since the start: tables kept per file
// (the plot's marker table) are made again after the program wrote a file.
inline std::uint64_t RecordFileWriteGeneration = 0;

// Returns the pending I/O result and clears it.
int IOResult();
inline void ClearIOResult() { LastIOResult = 0; }
inline void SetIOResult(int code) { LastIOResult = code; }

// The value that Position and Size return for a file that is not open or a failed query.
inline constexpr std::int64_t InvalidRecordPosition = 4294967295LL;

// Bytes gathered per system call by a writer going front to back.
inline constexpr std::size_t DefaultWriteBuffer = std::size_t(1) << 20;

enum class FileOpenMode { Closed, Read, Write, ReadWrite };

class WrittenMarkerTable;

// An allocator whose elements start uninitialised: a block of bytes that is about to be
// overwritten is not cleared first (a write buffer of 1 MiB per written file).
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
    template <typename U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U>
    void construct(U* p) noexcept
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using ByteBlock = std::vector<unsigned char, UninitialisedAllocator<unsigned char>>;

class RecordFile {
public:
    RecordFile();
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    // Opens an existing file for reading (Read), for reading and writing (ReadWrite), or
    // creates / truncates it for writing (Write, which also allows reading back). The name
    // is the program's path text; where it does not exist, an existing file whose name
    // differs only in letter case is taken. False and the I/O result on failure.
    bool open(const std::string& fileName, FileOpenMode mode, std::size_t recordSize);
    bool openRead(const std::string& fileName, std::size_t recordSize)
    {
        return open(fileName, FileOpenMode::Read, recordSize);
    }
    bool create(const std::string& fileName, std::size_t recordSize)
    {
        return open(fileName, FileOpenMode::Write, recordSize);
    }
    // Creates a file of exactly this name that does not exist yet, by default readable and
    // writable by its user alone (`permissions`, less the umask), never through a symbolic link
    // (a name that is taken fails with EEXIST, a link with ELOOP or EEXIST), opened as create
    // does.
    bool createNew(const std::string& fileName, std::size_t recordSize, unsigned permissions = 0600);
    // Opens the existing file of exactly this name for reading; a symbolic link is not followed
    // (ELOOP).
    bool openReadNoLink(const std::string& fileName, std::size_t recordSize);
    // Hands the gathered bytes over and closes the file. False, with the I/O result, when a
    // write of the file failed (now or before) or the system reported an error at closing.
    bool close();

    bool isOpen() const { return mode_ != FileOpenMode::Closed; }
    FileOpenMode mode() const { return mode_; }
    std::size_t recordSize() const { return recordSize_; }
    const std::string& fileName() const { return fileName_; }

    // Reads one record at the current position into buf and moves on by one record. A record
    // cut short by the end of the file has its missing bytes set to zero and sets
    // IoReadPastEnd; at the end of the file nothing is read. Returns the bytes read.
    std::size_t readRecord(void* buf);
    // The next record straight from the read buffer, moving on by one record, when it can be
    // had whole that way (a reader going front to back); null otherwise, and then nothing
    // has moved: readRecord takes it. The bytes stay valid until the next call on the file.
    const unsigned char* nextBufferedRecord();
    // The same for the next `count` bytes (any record size).
    const unsigned char* nextBufferedBytes(std::size_t count);
    // Writes one record at the current position and moves on by one record; false and the
    // I/O result when not every byte was written.
    bool writeRecord(const void* buf);
    // The place of the next record in the gathered block, for a writer that builds its record
    // there instead of copying it in (a writer going front to back); null when the record
    // cannot be gathered, and then the writer builds it elsewhere and calls writeRecord.
    // commitRecordSlot moves on by the record built there, as writeRecord would have; a slot
    // not committed is dropped by the next call on the file.
    unsigned char* recordSlot();
    void commitRecordSlot();

    // Untyped block transfer of count bytes at the current byte position (any record size);
    // the position moves by the bytes transferred. A short read sets IoReadPastEnd.
    std::size_t readBytes(void* buf, std::size_t count);
    bool writeBytes(const void* buf, std::size_t count);

    // The size of the write-behind blocks (DefaultWriteBuffer unless set); 0 hands every
    // write to the system at once.
    void setWriteBuffer(std::size_t bytes);
    // Hands the gathered bytes to the system; false and the I/O result when that failed (or a
    // write of the file failed before).
    bool flush();
    // The I/O result of the first failed write of the file, 0 while none failed.
    int writeError() const { return writeError_; }

    // Transfers beside the caller, for a file read or written front to back while the caller
    // works on its records (a conversion decodes while its input is read and its output
    // written): a thread of the file fetches the next read block while the caller takes
    // records from the current one, and writes each full block of gathered bytes while the
    // caller fills the next; the blocks change hands, they are not copied. The written bytes
    // are sent on to the disk as they go (the flush before a file takes its name then finds
    // little left). Everything else is as without: a write error shows at a later write,
    // flush or close, a flush returns when every byte went to the system. When the system
    // refuses a thread, the file goes on without one. A file opened for writing starts its
    // thread when its first full block is handed over: a file that fits in one block (a short
    // output) is written at its flush or close, without a thread.
    void setBackgroundTransfer(bool on);

    // 64-bit record access. A seek away from the end of the gathered bytes hands them over.
    void seek(std::int64_t record);
    std::int64_t position();
    std::int64_t size();
    // True when no byte of a further record remains after the current position.
    bool atEnd();
    // Byte position and size, for the untyped readers.
    std::int64_t bytePosition() const { return pos_; }
    std::int64_t byteSize();
    // The open file's descriptor (-1 when closed), for what the system says of the file itself.
    int descriptor() const { return fd_; }

private:
    bool openPath(const std::string& path, FileOpenMode mode, std::size_t recordSize, int flags, unsigned permissions);
    void dropBuffer() { bufLen_ = 0; }
    bool querySize(std::int64_t& bytes);
    std::size_t readAt(void* buf, std::size_t count);
    std::int64_t systemRead(void* target, std::size_t want, std::int64_t offset);
    bool refill(std::int64_t offset);
    bool refillAhead(std::int64_t offset);
    // The one place where bytes go to the system.
    bool systemWrite(const unsigned char* src, std::size_t count, std::int64_t offset);
    bool failWrite(int code);
    // The gathered bytes to the background writer (a new block takes their place).
    bool handOver();
    // Makes room for `count` more gathered bytes at the current position (the gathered ones
    // handed over when they do not continue there or the block is full); false on a failure.
    bool gatherRoomFor(std::size_t count);
    bool waitForWrites();
    // The thread of the transfers beside the caller (none when the system refuses one).
    void startBackground();
    void stopBackground();

    int fd_ = -1;
    FileOpenMode mode_ = FileOpenMode::Closed;
    std::size_t recordSize_ = 1;
    std::string fileName_;
    std::int64_t pos_ = 0;        // byte position of the next record
    // Read-ahead block: allocated uncleared at the first sequential read, as large as what is
    // left of the file (at most ReadBufferSize), grown when a longer file needs more.
    std::unique_ptr<unsigned char[]> buffer_;
    std::size_t bufCapacity_ = 0;
    std::int64_t bufStart_ = 0;   // file offset of buffer_[0]
    std::size_t bufLen_ = 0;      // valid bytes in buffer_
    std::int64_t lastEnd_ = 0;    // end of the last transfer: a read from here is sequential
    ByteBlock writeBuffer_; // write-behind: bytes from writeStart_ on
    std::size_t writeCapacity_ = DefaultWriteBuffer; // its size (allocated at the first write)
    std::size_t writeLen_ = 0;
    std::int64_t writeStart_ = 0;
    int writeError_ = 0;
    struct Background;
    std::unique_ptr<Background> background_;
    bool backgroundWanted_ = false; // a written file's thread, started at its first full block
    // The marker table of a new file written front to back (null when unknown).
    std::unique_ptr<WrittenMarkerTable> written_;
    std::int64_t queuedEnd_ = 0; // end of the bytes handed to the background writer
};

// The names every reader and writer of records uses.
inline void SeekRecord64(RecordFile& f, std::int64_t record) { f.seek(record); }
inline std::int64_t FilePos64(RecordFile& f) { return f.position(); }
inline std::int64_t FileSize64(RecordFile& f) { return f.size(); }
inline bool EofFile(RecordFile& f) { return f.atEnd(); }
