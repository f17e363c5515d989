#include "base/TraceMarkerTable.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/WorkerThreads.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/WorkFileMarks.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// What identifies the contents of a file between two plots.
struct FileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    std::int64_t ModifiedNs = 0, ChangedNs = 0;
    std::uint64_t WriteGeneration = 0;
    int Format = 0;
    std::size_t RecordSize = 0;
    bool operator==(const FileStamp&) const = default;
};

bool stampOf(const std::string& path, FileStamp& stamp)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    stamp.Size = st.st_size;
    stamp.ModifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ChangedNs = std::int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.WriteGeneration = RecordFileWriteGeneration;
    stamp.Format = SampleFormat;
    stamp.RecordSize = static_cast<std::size_t>(TraceRecordSize());
    return true;
}

struct KeptTable {
    FileStamp Stamp;
    TraceMarkerTable Table;
};

// One table per file name; a handful of files are on screen at a time.
constexpr std::size_t MaxKeptTables = 8;
std::map<std::string, std::unique_ptr<KeptTable>>& keptTables()
{
    static std::map<std::string, std::unique_ptr<KeptTable>> tables;
    return tables;
}

void extendRun(std::vector<std::pair<int, int>>& runs, int trace)
{
    if (!runs.empty() && runs.back().second == trace - 1)
        runs.back().second = trace;
    else
        runs.emplace_back(trace, trace);
}

// The headers a pass takes from a run of records.
struct HeaderPass {
    std::vector<MarkerTrace> Markers;
    std::vector<std::pair<int, int>> ReceiverXYRuns, ReceiverXYZRuns;

    void take(const unsigned char* record, int trace) { take(record, trace, SampleFormat); }
    void take(const unsigned char* record, int trace, int format)
    {
        TraceHeader header{};
        DecodeTraceHeader(record, format, header);
        if (header.Marker != 0) Markers.push_back({trace, header.Marker, header.Distance});
        if (header.ReceiverX != 0.0 || header.ReceiverY != 0.0) extendRun(ReceiverXYRuns, trace);
        if (header.ReceiverX != 0.0 || header.ReceiverY != 0.0 || header.ReceiverZ != 0.0)
            extendRun(ReceiverXYZRuns, trace);
    }
};

// Reads the file front to back in blocks of whole records and takes each record's header.
bool readTable(const std::string& path, std::size_t recordSize, TraceMarkerTable& table)
{
    RecordFile f;
    ClearIOResult();
    if (!f.openRead(path, recordSize)) {
        ClearIOResult();
        return false;
    }
    const std::int64_t bytes = f.byteSize();
    const auto headerBytes = static_cast<std::size_t>(TraceRecordHeaderSize());
    // At most the records of the file (the last one cut short counts), uncleared: a block
    // holds what was read, and zeros where a last record is cut short.
    const auto fileRecords = static_cast<std::size_t>(std::max<std::int64_t>(bytes, 0)) / recordSize + 1;
    const std::size_t perBlock = std::clamp<std::size_t>((std::size_t(4) << 20) / recordSize, 1, fileRecords);
    ByteBlock block(perBlock * recordSize);
    HeaderPass pass;
    int trace = 0;
    for (std::int64_t at = 0; at < bytes;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(bytes - at, std::int64_t(block.size())));
        const std::size_t got = f.readBytes(block.data(), want);
        if (got == 0) break;
        // A last record cut short reads its missing header bytes as zero, as a trace read does.
        if (got < want || got % recordSize != 0) std::fill(block.begin() + std::ptrdiff_t(got), block.end(), 0);
        const std::size_t records = (got + recordSize - 1) / recordSize;
        for (std::size_t r = 0; r < records; ++r) {
            ++trace;
            if (recordSize >= headerBytes) pass.take(block.data() + r * recordSize, trace);
        }
        at += static_cast<std::int64_t>(got);
        if (got < want) break;
    }
    table.Markers = std::move(pass.Markers);
    table.ReceiverXYRuns = std::move(pass.ReceiverXYRuns);
    table.ReceiverXYZRuns = std::move(pass.ReceiverXYZRuns);
    table.Traces = trace;
    ClearIOResult();
    return true;
}

// --- The pass over the headers -----------------------------------------------------------------
// Only the header bytes of each record are wanted. One system call reads the headers of many
// records into a small array and the bytes between them into one scratch block that every
// record shares (records of more than LongRecordBytes are read header by header, skipping
// their samples): the pass holds well under a megabyte whatever the file's size, and on a file
// in the page cache it costs little more than the copy of its bytes. A large file is split into
// a few parts of consecutive records, each read that way by a worker thread, and the parts'
// tables joined in order: the copy is what costs, and a few threads copy faster than one
// (mapping the file in windows instead costs several times the CPU for no earlier table).
// A file cut short while it is read ends the pass; the table is then read the plain way.

constexpr std::size_t LongRecordBytes = std::size_t(32) << 10;
constexpr std::int64_t RecordsPerRead = 512; // two pieces a record, within the system's IOV_MAX
// A file of MarkerTablePartedFromBytes or more is passed over in at most MaxPassParts parts.
constexpr int MaxPassParts = 4;

// What a pass started aside shares with the program: its stop request and the records read.
struct PassControl {
    const std::atomic<bool>* Stop = nullptr;
    std::atomic<std::int64_t>* Done = nullptr;
};

// Takes the headers of the file's records first+1 .. first+records; false when the file ends
// before them, a read fails or `stop` is set.
bool passOverRecords(int fd, std::size_t recordSize, std::size_t headerBytes, int format, std::int64_t first,
                     std::int64_t records, const PassControl& control, HeaderPass& pass)
{
    const std::atomic<bool>* stop = control.Stop;
    const std::size_t gap = recordSize - headerBytes;
    const bool skipSamples = recordSize > LongRecordBytes;
    std::vector<unsigned char> headers(static_cast<std::size_t>(RecordsPerRead) * headerBytes);
    std::vector<unsigned char> scratch(skipSamples ? 0 : gap);
    std::vector<iovec> pieces(static_cast<std::size_t>(2 * RecordsPerRead));
    for (std::int64_t at = first; at < first + records; at += RecordsPerRead) {
        if (stop && stop->load(std::memory_order_relaxed)) return false;
        const auto count = static_cast<std::size_t>(std::min(RecordsPerRead, first + records - at));
        const std::int64_t offset = at * static_cast<std::int64_t>(recordSize);
        if (skipSamples) {
            for (std::size_t r = 0; r < count; ++r) {
                unsigned char* h = headers.data() + r * headerBytes;
                const off_t from = offset + static_cast<off_t>(r * recordSize);
                if (::pread(fd, h, headerBytes, from) != static_cast<ssize_t>(headerBytes)) return false;
            }
        } else {
            // Header, bytes between; ..., the last record's header (its samples are not read).
            std::size_t n = 0, wanted = 0;
            for (std::size_t r = 0; r < count; ++r) {
                pieces[n++] = {headers.data() + r * headerBytes, headerBytes};
                wanted += headerBytes;
                if (r + 1 < count && gap > 0) {
                    pieces[n++] = {scratch.data(), gap};
                    wanted += gap;
                }
            }
            std::size_t got = 0;
            while (got < wanted) {
                // A read cut short goes on where it stopped.
                std::size_t skip = got, i = 0;
                while (skip >= pieces[i].iov_len) skip -= pieces[i++].iov_len;
                iovec saved = pieces[i];
                pieces[i].iov_base = static_cast<unsigned char*>(pieces[i].iov_base) + skip;
                pieces[i].iov_len -= skip;
                const ssize_t part = ::preadv(fd, pieces.data() + i, static_cast<int>(n - i), offset + static_cast<off_t>(got));
                pieces[i] = saved;
                if (part < 0 && errno == EINTR) continue;
                if (part <= 0) return false;
                got += static_cast<std::size_t>(part);
            }
        }
        for (std::size_t r = 0; r < count; ++r)
            pass.take(headers.data() + r * headerBytes, static_cast<int>(at + static_cast<std::int64_t>(r) + 1), format);
        if (control.Done) control.Done->fetch_add(static_cast<std::int64_t>(count), std::memory_order_relaxed);
    }
    return true;
}

// The headers of the file's first `records` records, in parts on worker threads when the file
// is large; false as for passOverRecords.
bool passOverParts(int fd, std::size_t recordSize, std::size_t headerBytes, int format, std::int64_t records,
                   const PassControl& control, HeaderPass& all)
{
    const std::int64_t bytes = records * static_cast<std::int64_t>(recordSize);
    const int threads = std::min(MaxPassParts, WorkerThreadCount());
    const auto parts = static_cast<int>(std::clamp<std::int64_t>(
        std::min<std::int64_t>(bytes / std::max<std::int64_t>(MarkerTablePartedFromBytes, 1), records / RecordsPerRead), 1, threads));
    if (parts == 1) return passOverRecords(fd, recordSize, headerBytes, format, 0, records, control, all);
    std::vector<HeaderPass> passes(static_cast<std::size_t>(parts));
    std::vector<char> done(static_cast<std::size_t>(parts), 0);
    const std::int64_t perPart = (records + parts - 1) / parts;
    ParallelFor(parts, parts, [&](int part, int) {
        const std::int64_t first = part * perPart;
        const std::int64_t count = std::min(perPart, records - first);
        const auto k = static_cast<std::size_t>(part);
        done[k] = count <= 0 || passOverRecords(fd, recordSize, headerBytes, format, first, count, control, passes[k]);
    });
    if (std::find(done.begin(), done.end(), 0) != done.end()) return false;
    // Joined in order; a run that goes on across a part's border is one run.
    const auto join = [](std::vector<std::pair<int, int>>& runs, const std::vector<std::pair<int, int>>& more) {
        auto from = more.begin();
        if (from != more.end() && !runs.empty() && runs.back().second + 1 == from->first) runs.back().second = (from++)->second;
        runs.insert(runs.end(), from, more.end());
    };
    for (HeaderPass& pass : passes) {
        all.Markers.insert(all.Markers.end(), pass.Markers.begin(), pass.Markers.end());
        join(all.ReceiverXYRuns, pass.ReceiverXYRuns);
        join(all.ReceiverXYZRuns, pass.ReceiverXYZRuns);
    }
    return true;
}

// The table of the file: the headers of its whole records and of a last record cut short read
// on its own; false when the file cannot be opened or read that way, or `stop` is set. It reads
// nothing of the program's state, so it may run aside while the program goes on.
bool passOverHeaders(const std::string& path, std::size_t recordSize, int format, const PassControl& control,
                     TraceMarkerTable& table)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const auto headerBytes = static_cast<std::size_t>(TraceRecordHeaderSizeOf(format));
    struct stat st {};
    HeaderPass all;
    std::int64_t records = 0;
    bool built = ::fstat(fd, &st) == 0 && recordSize >= headerBytes;
    if (built) {
        records = st.st_size / static_cast<std::int64_t>(recordSize);
        if (MarkerTablePassStarts) MarkerTablePassStarts();
        if (control.Stop && MarkerTablePassHold) MarkerTablePassHold(*control.Stop);
        built = records == 0 || passOverParts(fd, recordSize, headerBytes, format, records, control, all);
    }
    if (const std::int64_t tail = st.st_size - records * static_cast<std::int64_t>(recordSize); built && tail > 0) {
        // Its missing header bytes read as zero, as a trace read does.
        std::vector<unsigned char> record(recordSize, 0);
        built = ::pread(fd, record.data(), static_cast<std::size_t>(tail), st.st_size - tail) == tail;
        all.take(record.data(), static_cast<int>(++records), format);
    }
    ::close(fd);
    if (!built) return false;
    table.Markers = std::move(all.Markers);
    table.ReceiverXYRuns = std::move(all.ReceiverXYRuns);
    table.ReceiverXYZRuns = std::move(all.ReceiverXYZRuns);
    table.Traces = static_cast<int>(records);
    return true;
}

// The table of the file by a pass over its headers, or, where that fails, the file read front
// to back.
bool buildTable(const std::string& path, std::size_t recordSize, TraceMarkerTable& table)
{
    return passOverHeaders(path, recordSize, SampleFormat, PassControl{}, table) || readTable(path, recordSize, table);
}

// --- Tables stored in the cache folder ---------------------------------------------------------
// A stored table is one file named after the data file's device and inode: a fixed head with
// the file's stamp and the counts, the marker traces, the two run lists, and an FNV-1a sum of
// everything before it. It is written under a work name and renamed, and it is only a copy of
// what a pass over the data file gives, so it is not flushed to the disk: a damaged one is
// passed over.

constexpr char StoredTableMagic[8] = {'Q', 'V', 'M', 'T', 'A', 'B', '1', '\n'};

std::filesystem::path storeFolder()
{
    if (!MarkerTableStoreFolder.empty()) return MarkerTableStoreFolder;
    const char* cache = std::getenv("XDG_CACHE_HOME");
    std::filesystem::path base;
    if (cache && *cache == '/') {
        base = cache;
    } else {
        const char* home = std::getenv("HOME");
        if (!home || *home != '/') return {};
        base = std::filesystem::path(home) / ".cache";
    }
    return base / "quodax-vezorore" / "marker-tables";
}

std::filesystem::path storedTableName(const FileStamp& stamp)
{
    const std::filesystem::path folder = storeFolder();
    if (folder.empty()) return {};
    char name[64];
    std::snprintf(name, sizeof name, "%llx-%llx.tbl", static_cast<unsigned long long>(stamp.Device),
                  static_cast<unsigned long long>(stamp.Inode));
    return folder / name;
}

std::uint64_t fnv1a(const unsigned char* bytes, std::size_t size)
{
    std::uint64_t sum = 0xcbf29ce484222325ULL;
    for (std::size_t i = 0; i < size; ++i) sum = (sum ^ bytes[i]) * 0x100000001b3ULL;
    return sum;
}

// The fields of the head, in this order, each as an 8-byte integer.
std::vector<std::int64_t> storedHead(const FileStamp& stamp, const TraceMarkerTable& table)
{
    return {static_cast<std::int64_t>(stamp.Device), static_cast<std::int64_t>(stamp.Inode), stamp.Size,
            stamp.ModifiedNs, stamp.ChangedNs, stamp.Format, static_cast<std::int64_t>(stamp.RecordSize),
            table.Traces, static_cast<std::int64_t>(table.Markers.size()),
            static_cast<std::int64_t>(table.ReceiverXYRuns.size()), static_cast<std::int64_t>(table.ReceiverXYZRuns.size())};
}
constexpr std::size_t StoredHeadFields = 11;
constexpr std::size_t StoredMarkerBytes = 16, StoredRunBytes = 8;

template <typename T> void put(std::vector<unsigned char>& bytes, T value)
{
    const auto at = bytes.size();
    bytes.resize(at + sizeof value);
    std::memcpy(bytes.data() + at, &value, sizeof value);
}
template <typename T> T take(const unsigned char*& at)
{
    T value;
    std::memcpy(&value, at, sizeof value);
    at += sizeof value;
    return value;
}

// Removes the stored tables beyond the newest MaxStoredMarkerTables.
void trimStore(const std::filesystem::path& folder)
{
    std::error_code error;
    std::vector<std::pair<std::filesystem::file_time_type, std::filesystem::path>> stored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().extension() == ".tbl") stored.emplace_back(entry.last_write_time(error), entry.path());
    if (stored.size() <= static_cast<std::size_t>(MaxStoredMarkerTables)) return;
    std::sort(stored.begin(), stored.end());
    for (std::size_t i = 0; i + static_cast<std::size_t>(MaxStoredMarkerTables) < stored.size(); ++i)
        std::filesystem::remove(stored[i].second, error);
}

// Stores the table of a file that had `stamp` before and after its pass. Any failure leaves
// nothing behind: the table is made anew next time.
void storeTable(const FileStamp& stamp, const TraceMarkerTable& table)
{
    const std::filesystem::path name = storedTableName(stamp);
    if (name.empty()) return;
    std::vector<unsigned char> bytes(StoredTableMagic, StoredTableMagic + sizeof StoredTableMagic);
    for (std::int64_t field : storedHead(stamp, table)) put(bytes, field);
    for (const MarkerTrace& m : table.Markers) {
        put(bytes, std::int32_t(m.Trace));
        put(bytes, std::int16_t(m.Marker));
        put(bytes, std::int16_t(0));
        put(bytes, m.Distance);
    }
    for (const auto* runs : {&table.ReceiverXYRuns, &table.ReceiverXYZRuns})
        for (const auto& [first, last] : *runs) {
            put(bytes, std::int32_t(first));
            put(bytes, std::int32_t(last));
        }
    put(bytes, fnv1a(bytes.data(), bytes.size()));

    std::error_code error;
    std::filesystem::create_directories(name.parent_path(), error);
    // A work file of this store alone, made new: two stores of one table (two threads, two
    // processes) never write into one file, and a link at the name is never written through.
    const std::filesystem::path work = OutputWorkName(name.string());
    const int fd = OpenMarkedWorkFile(work.string(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<std::size_t>(put);
    }
    const bool written = ::close(fd) == 0 && done == bytes.size();
    if (!written || ::rename(work.c_str(), name.c_str()) != 0) {
        ::unlink(work.c_str());
        return;
    }
    trimStore(name.parent_path());
}

bool validRuns(const std::vector<std::pair<int, int>>& runs, int traces)
{
    int after = 0;
    for (const auto& [first, last] : runs) {
        if (first <= after || last < first || last > traces) return false;
        after = last + 1; // runs neither touch nor overlap
    }
    return true;
}

// The stored table of a file with `stamp`, when there is one that matches it in every point.
bool loadStoredTable(const FileStamp& stamp, TraceMarkerTable& table)
{
    const std::filesystem::path name = storedTableName(stamp);
    if (name.empty()) return false;
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    std::vector<unsigned char> bytes;
    const std::size_t least = sizeof StoredTableMagic + 8 * StoredHeadFields + 8;
    if (::fstat(fd, &st) == 0 && st.st_size >= static_cast<off_t>(least) && st.st_size <= (off_t(1) << 31)) {
        bytes.resize(static_cast<std::size_t>(st.st_size));
        if (::pread(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) bytes.clear();
    }
    ::close(fd);
    if (bytes.size() < least || std::memcmp(bytes.data(), StoredTableMagic, sizeof StoredTableMagic) != 0)
        return false;
    const unsigned char* at = bytes.data() + bytes.size() - 8;
    if (take<std::uint64_t>(at) != fnv1a(bytes.data(), bytes.size() - 8)) return false;

    at = bytes.data() + sizeof StoredTableMagic;
    std::vector<std::int64_t> head(StoredHeadFields);
    for (std::int64_t& field : head) field = take<std::int64_t>(at);
    TraceMarkerTable stored;
    const std::int64_t traces = head[7], markers = head[8], xyRuns = head[9], xyzRuns = head[10];
    const auto records = (stamp.Size + static_cast<std::int64_t>(stamp.RecordSize) - 1) / static_cast<std::int64_t>(stamp.RecordSize);
    if (traces != records || markers < 0 || markers > traces || xyRuns < 0 || xyRuns > traces || xyzRuns < 0 ||
        xyzRuns > traces)
        return false;
    stored.Traces = static_cast<int>(traces);
    // The stamp's own fields must be those of the file now; the counts must fill the file.
    stored.Markers.resize(static_cast<std::size_t>(markers));
    stored.ReceiverXYRuns.resize(static_cast<std::size_t>(xyRuns));
    stored.ReceiverXYZRuns.resize(static_cast<std::size_t>(xyzRuns));
    if (storedHead(stamp, stored) != head) return false;
    const auto expected = least + static_cast<std::size_t>(markers) * StoredMarkerBytes +
                          static_cast<std::size_t>(xyRuns + xyzRuns) * StoredRunBytes;
    if (bytes.size() != expected) return false;
    int after = 0;
    for (MarkerTrace& m : stored.Markers) {
        m.Trace = take<std::int32_t>(at);
        m.Marker = take<std::int16_t>(at);
        take<std::int16_t>(at);
        m.Distance = take<double>(at);
        if (m.Trace <= after || m.Trace > stored.Traces || m.Marker == 0) return false;
        after = m.Trace;
    }
    for (auto* runs : {&stored.ReceiverXYRuns, &stored.ReceiverXYZRuns}) {
        for (auto& [first, last] : *runs) {
            first = take<std::int32_t>(at);
            last = take<std::int32_t>(at);
        }
        if (!validRuns(*runs, stored.Traces)) return false;
    }
    table = std::move(stored);
    return true;
}

// Whether two stamps are of the same file contents as another run of the program sees them.
bool sameOnDisk(FileStamp a, const FileStamp& b)
{
    a.WriteGeneration = b.WriteGeneration;
    return a == b;
}

// --- Tables of the files the program wrote -----------------------------------------------------

struct WrittenTable {
    FileStamp Stamp; // the write generation not counted
    TraceMarkerTable Table;
};
constexpr std::size_t MaxWrittenTables = 8;

std::vector<WrittenTable>& writtenTables()
{
    static std::vector<WrittenTable> tables;
    return tables;
}
// Files may be written and closed by several threads at once.
std::mutex writtenTablesLock;

// The table written with the file of `stamp`, when there is one.
bool takeWrittenTable(const FileStamp& stamp, TraceMarkerTable& table)
{
    const std::lock_guard<std::mutex> guard(writtenTablesLock);
    auto& tables = writtenTables();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        FileStamp written = it->Stamp;
        // Giving the file its name changes its status-change time, nothing else.
        written.ChangedNs = stamp.ChangedNs;
        written.WriteGeneration = stamp.WriteGeneration;
        if (!(written == stamp)) continue;
        table = std::move(it->Table);
        tables.erase(it);
        return true;
    }
    return false;
}

void forgetWrittenTable(dev_t device, ino_t inode)
{
    const std::lock_guard<std::mutex> guard(writtenTablesLock);
    auto& tables = writtenTables();
    std::erase_if(tables, [&](const WrittenTable& t) { return t.Stamp.Device == device && t.Stamp.Inode == inode; });
}

} // namespace

void KeepWrittenMarkerTable(dev_t device, ino_t inode, off_t size, std::int64_t modifiedNs, int format,
                            std::size_t recordSize, TraceMarkerTable table)
{
    forgetWrittenTable(device, inode);
    const std::lock_guard<std::mutex> guard(writtenTablesLock);
    auto& tables = writtenTables();
    if (tables.size() >= MaxWrittenTables) tables.erase(tables.begin());
    WrittenTable t;
    t.Stamp.Device = device;
    t.Stamp.Inode = inode;
    t.Stamp.Size = size;
    t.Stamp.ModifiedNs = modifiedNs;
    t.Stamp.Format = format;
    t.Stamp.RecordSize = recordSize;
    t.Table = std::move(table);
    tables.push_back(std::move(t));
}

struct WrittenMarkerTable::Headers : HeaderPass {};

WrittenMarkerTable::WrittenMarkerTable(std::size_t recordSize, int format)
    : recordSize_(recordSize), headerBytes_(static_cast<std::size_t>(TraceRecordHeaderSizeOf(format))), format_(format),
      header_(headerBytes_, 0), headers_(std::make_unique<Headers>())
{
}

WrittenMarkerTable::~WrittenMarkerTable() = default;

void WrittenMarkerTable::take(const unsigned char* bytes, std::size_t count)
{
    while (count > 0) {
        const auto inRecord = static_cast<std::size_t>(end_ % static_cast<std::int64_t>(recordSize_));
        std::size_t n;
        if (inRecord < headerBytes_) {
            n = std::min(count, headerBytes_ - inRecord);
            std::memcpy(header_.data() + inRecord, bytes, n);
            if (inRecord + n == headerBytes_)
                headers_->take(header_.data(), static_cast<int>(end_ / static_cast<std::int64_t>(recordSize_) + 1), format_);
        } else {
            n = std::min(count, recordSize_ - inRecord);
        }
        bytes += n;
        count -= n;
        end_ += static_cast<std::int64_t>(n);
    }
}

TraceMarkerTable WrittenMarkerTable::finish()
{
    const auto size = static_cast<std::int64_t>(recordSize_);
    const auto inRecord = static_cast<std::size_t>(end_ % size);
    if (inRecord > 0 && inRecord < headerBytes_) {
        std::fill(header_.begin() + static_cast<std::ptrdiff_t>(inRecord), header_.end(), 0);
        headers_->take(header_.data(), static_cast<int>(end_ / size + 1), format_);
    }
    TraceMarkerTable table;
    table.Markers = std::move(headers_->Markers);
    table.ReceiverXYRuns = std::move(headers_->ReceiverXYRuns);
    table.ReceiverXYZRuns = std::move(headers_->ReceiverXYZRuns);
    table.Traces = static_cast<int>((end_ + size - 1) / size);
    return table;
}

namespace {

// The table of a file of `stamp` that needs no pass over it: the one gathered while the
// program wrote the file (then also stored for later runs, as a pass would store it), or the
// one stored by an earlier pass.
bool tableAtHand(const FileStamp& stamp, TraceMarkerTable& table)
{
    const bool storable = stamp.Size >= MarkerTableStoredFromBytes;
    if (takeWrittenTable(stamp, table)) {
        if (storable) storeTable(stamp, table);
        return true;
    }
    return storable && loadStoredTable(stamp, table);
}

const TraceMarkerTable* keepTable(const std::string& path, std::unique_ptr<KeptTable> kept)
{
    auto& tables = keptTables();
    if (tables.find(path) == tables.end() && tables.size() >= MaxKeptTables) tables.clear();
    auto& slot = tables[path];
    slot = std::move(kept);
    return &slot->Table;
}

// The pass over one file's headers started ahead of the table's first use (at most one).
struct AsidePass {
    AsidePass() = default;
    AsidePass(AsidePass&&) = default;
    AsidePass& operator=(AsidePass&&) = default;
    // The program ending does not wait for the whole pass.
    ~AsidePass()
    {
        if (Stop) Stop->store(true);
    }
    std::string Path;
    FileStamp Stamp;
    std::shared_ptr<std::atomic<bool>> Stop;
    std::shared_ptr<std::atomic<std::int64_t>> Done; // records read
    std::future<std::optional<TraceMarkerTable>> Table; // nothing when the pass failed
};

AsidePass& asidePass()
{
    static AsidePass pass;
    return pass;
}

// Stops the pass started aside, if any, and forgets it.
void dropAsidePass()
{
    AsidePass& aside = asidePass();
    if (aside.Table.valid()) {
        aside.Stop->store(true);
        aside.Table.wait();
    }
    aside = AsidePass{};
}

// The table of the pass started aside over `path`, waited for, when the file still has the
// stamp it had then; an aside pass over the file as it was before is dropped.
bool takeAsidePass(const std::string& path, const FileStamp& stamp, TraceMarkerTable& table)
{
    AsidePass& aside = asidePass();
    if (!aside.Table.valid() || aside.Path != path) return false;
    if (!(aside.Stamp == stamp)) {
        dropAsidePass();
        return false;
    }
    std::optional<TraceMarkerTable> made = aside.Table.get();
    aside = AsidePass{};
    if (!made) return false;
    table = std::move(*made);
    return true;
}

} // namespace

bool StartMarkerTable(const std::string& fileName)
{
    const std::string path = ResolveExistingPath(fileName);
    FileStamp stamp;
    if (!stampOf(path, stamp) || stamp.RecordSize == 0) return false;
    if (const auto it = keptTables().find(path); it != keptTables().end() && it->second->Stamp == stamp) return true;
    AsidePass& aside = asidePass();
    if (aside.Table.valid() && aside.Path == path && aside.Stamp == stamp) return true;
    auto kept = std::make_unique<KeptTable>();
    kept->Stamp = stamp;
    if (tableAtHand(stamp, kept->Table)) {
        keepTable(path, std::move(kept));
        return true;
    }
    dropAsidePass();
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto done = std::make_shared<std::atomic<std::int64_t>>(0);
    try {
        aside.Table = std::async(std::launch::async, [path, stamp, stop, done]() -> std::optional<TraceMarkerTable> {
            TraceMarkerTable table;
            if (!passOverHeaders(path, stamp.RecordSize, stamp.Format, PassControl{stop.get(), done.get()}, table))
                return std::nullopt;
            return table;
        });
    } catch (const std::system_error&) {
        return false; // no thread to spare: the table is made when it is needed
    }
    aside.Path = path;
    aside.Stamp = stamp;
    aside.Stop = std::move(stop);
    aside.Done = std::move(done);
    return true;
}

void StopMarkerTable() { dropAsidePass(); }

bool MarkerPassRunning(const std::string& fileName, double* done)
{
    const AsidePass& aside = asidePass();
    if (!aside.Table.valid() || aside.Table.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return false;
    FileStamp stamp;
    const std::string path = ResolveExistingPath(fileName);
    if (aside.Path != path || !stampOf(path, stamp) || !(stamp == aside.Stamp)) return false;
    if (done) {
        const auto records = static_cast<double>(stamp.Size / static_cast<off_t>(stamp.RecordSize));
        *done = records > 0 ? std::min(1.0, static_cast<double>(aside.Done->load(std::memory_order_relaxed)) / records) : 0.0;
    }
    return true;
}

const TraceMarkerTable* MarkerTableIfReady(const std::string& fileName)
{
    const std::string path = ResolveExistingPath(fileName);
    FileStamp stamp;
    if (!stampOf(path, stamp) || stamp.RecordSize == 0) return nullptr;
    if (const auto it = keptTables().find(path); it != keptTables().end() && it->second->Stamp == stamp)
        return &it->second->Table;
    // A pass over the file as it is now that has ended (a failed one gives way to the plain read).
    const AsidePass& aside = asidePass();
    if (aside.Table.valid() && aside.Path == path && aside.Stamp == stamp &&
        aside.Table.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        return MarkerTableOf(fileName);
    return nullptr;
}

const TraceMarkerTable* MarkerTableOf(const std::string& fileName)
{
    const std::string path = ResolveExistingPath(fileName);
    FileStamp stamp;
    auto& tables = keptTables();
    if (!stampOf(path, stamp) || stamp.RecordSize == 0) {
        tables.erase(path);
        return nullptr;
    }
    auto it = tables.find(path);
    if (it != tables.end() && it->second->Stamp == stamp) return &it->second->Table;
    auto kept = std::make_unique<KeptTable>();
    kept->Stamp = stamp;
    if (!tableAtHand(stamp, kept->Table)) {
        if (!takeAsidePass(path, stamp, kept->Table) && !buildTable(path, stamp.RecordSize, kept->Table)) {
            tables.erase(path);
            return nullptr;
        }
        // Stored only when the file did not change while it was read.
        FileStamp after;
        if (stamp.Size >= MarkerTableStoredFromBytes && stampOf(path, after) && sameOnDisk(after, stamp))
            storeTable(stamp, kept->Table);
    }
    return keepTable(path, std::move(kept));
}

bool TraceMarkerTable::AnyIn(const std::vector<std::pair<int, int>>& runs, int first, int last)
{
    // The first run that ends at or after `first` must start at or before `last`.
    const auto it = std::lower_bound(runs.begin(), runs.end(), first,
                                     [](const std::pair<int, int>& run, int t) { return run.second < t; });
    return it != runs.end() && it->first <= last;
}

std::pair<std::size_t, std::size_t> TraceMarkerTable::MarkersIn(int first, int last) const
{
    const auto byTrace = [](const MarkerTrace& m, int t) { return m.Trace < t; };
    const auto begin = std::lower_bound(Markers.begin(), Markers.end(), first, byTrace);
    const auto end = std::lower_bound(begin, Markers.end(), last + 1, byTrace);
    return {static_cast<std::size_t>(begin - Markers.begin()), static_cast<std::size_t>(end - Markers.begin())};
}

namespace {

struct KeptDistances {
    std::string Path;
    FileStamp Stamp;
    std::vector<float> Distances;
};

KeptDistances& keptDistances()
{
    static KeptDistances kept;
    return kept;
}

} // namespace

void KeepWrittenDistances(const std::string& fileName, std::vector<float> distances)
{
    KeptDistances& kept = keptDistances();
    kept.Path = ResolveExistingPath(fileName);
    if (!stampOf(kept.Path, kept.Stamp)) {
        kept = KeptDistances{};
        return;
    }
    kept.Distances = std::move(distances);
}

const std::vector<float>* WrittenDistancesOf(const std::string& fileName)
{
    const KeptDistances& kept = keptDistances();
    if (kept.Path.empty() || ResolveExistingPath(fileName) != kept.Path) return nullptr;
    FileStamp stamp;
    if (!stampOf(kept.Path, stamp)) return nullptr;
    // Other files written since do not matter; a write of this one forgets the table.
    stamp.WriteGeneration = kept.Stamp.WriteGeneration;
    return stamp == kept.Stamp ? &kept.Distances : nullptr;
}

void ForgetWrittenDistances(dev_t device, ino_t inode)
{
    forgetWrittenTable(device, inode);
    KeptDistances& kept = keptDistances();
    if (!kept.Path.empty() && kept.Stamp.Device == device && kept.Stamp.Inode == inode) kept = KeptDistances{};
    // A stored table of the file goes too: a write within the file system's time resolution
    // would not show in its stamp.
    FileStamp stamp;
    stamp.Device = device;
    stamp.Inode = inode;
    if (const std::filesystem::path name = storedTableName(stamp); !name.empty()) ::unlink(name.c_str());
}

void ForgetMarkerTables()
{
    dropAsidePass();
    keptTables().clear();
    keptDistances() = KeptDistances{};
    const std::lock_guard<std::mutex> guard(writtenTablesLock);
    writtenTables().clear();
}

bool IsShownMarkerCode(int code) { return code >= 101 || (code != 0 && HeaderInt460 == 1); }

int CountShownMarkers(const TraceMarkerTable& table, int first, int last, int limit)
{
    const auto [begin, end] = table.MarkersIn(first, last);
    int count = 0;
    for (std::size_t i = begin; i < end && count < limit; ++i)
        if (IsShownMarkerCode(table.Markers[i].Marker)) ++count;
    return count;
}

void ForEachShownMarker(const TraceMarkerTable& table, int first, int last, const std::function<void(int trace)>& draw)
{
    const auto [begin, end] = table.MarkersIn(first, last);
    const std::int16_t savedMarker = CurrentTraceHeader.Marker;
    const double savedDistance = CurrentTraceHeader.Distance;
    for (std::size_t i = begin; i < end; ++i) {
        const MarkerTrace& m = table.Markers[i];
        if (!IsShownMarkerCode(m.Marker)) continue;
        CurrentTraceHeader.Marker = m.Marker;
        CurrentTraceHeader.Distance = m.Distance;
        draw(m.Trace);
    }
    CurrentTraceHeader.Marker = savedMarker;
    CurrentTraceHeader.Distance = savedDistance;
}
