#include "base/TraceMarkerTable.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <csetjmp>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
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

    void take(const unsigned char* record, int trace)
    {
        TraceHeader header{};
        TraceHeaderFromRecord(record, header);
        if (header.Marker != 0) Markers.push_back({trace, header.Marker, header.Distance});
        if (header.ReceiverX != 0.0 || header.ReceiverY != 0.0) extendRun(ReceiverXYRuns, trace);
        if (header.ReceiverX != 0.0 || header.ReceiverY != 0.0 || header.ReceiverZ != 0.0)
            extendRun(ReceiverXYZRuns, trace);
    }
    // Appends the pass of the records that follow this one's.
    void append(const HeaderPass& later)
    {
        Markers.insert(Markers.end(), later.Markers.begin(), later.Markers.end());
        joinRuns(ReceiverXYRuns, later.ReceiverXYRuns);
        joinRuns(ReceiverXYZRuns, later.ReceiverXYZRuns);
    }
    static void joinRuns(std::vector<std::pair<int, int>>& runs, const std::vector<std::pair<int, int>>& later)
    {
        for (const auto& run : later) {
            if (!runs.empty() && runs.back().second == run.first - 1)
                runs.back().second = run.second;
            else
                runs.push_back(run);
        }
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
    const std::size_t perBlock = std::max<std::size_t>(1, (std::size_t(4) << 20) / recordSize);
    std::vector<unsigned char> block(perBlock * recordSize);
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

// --- The pass over a mapped file --------------------------------------------------------------
// The headers are read where the file lies in the page cache, without copying the samples
// around them, by a few threads at once. A file cut short by another program while it is read
// raises SIGBUS at the missing pages: the thread that meets it leaves its part, and the table
// is then read the plain way.

thread_local sigjmp_buf* mappedReadEscape = nullptr;
struct sigaction busActionBefore {};

void onBusError(int signal, siginfo_t* info, void* context)
{
    if (mappedReadEscape) siglongjmp(*mappedReadEscape, 1);
    // Not a read of the pass: what would have happened without it.
    if (busActionBefore.sa_flags & SA_SIGINFO) {
        busActionBefore.sa_sigaction(signal, info, context);
    } else if (busActionBefore.sa_handler != SIG_DFL && busActionBefore.sa_handler != SIG_IGN) {
        busActionBefore.sa_handler(signal);
    } else {
        ::signal(SIGBUS, SIG_DFL);
        ::raise(SIGBUS);
    }
}

// Takes the headers of records first..last - 1 (0-based) of the mapped file; false when a page
// of them is gone.
bool passOverMapped(const unsigned char* file, std::size_t recordSize, std::int64_t first, std::int64_t last,
                    HeaderPass& pass)
{
    sigjmp_buf escape;
    if (sigsetjmp(escape, 0) != 0) {
        mappedReadEscape = nullptr;
        return false;
    }
    mappedReadEscape = &escape;
    for (std::int64_t r = first; r < last; ++r)
        pass.take(file + r * static_cast<std::int64_t>(recordSize), static_cast<int>(r + 1));
    mappedReadEscape = nullptr;
    return true;
}

// The headers of the whole records of the file through a mapping, by up to eight threads; false
// when the file cannot be mapped or was cut short while it was read.
bool passOverMappedFile(int fd, std::int64_t records, std::size_t recordSize, HeaderPass& all)
{
    const auto mapped = static_cast<std::size_t>(records) * recordSize;
    void* address = ::mmap(nullptr, mapped, PROT_READ, MAP_SHARED, fd, 0);
    if (address == MAP_FAILED) return false;
    ::madvise(address, mapped, MADV_SEQUENTIAL);
    const auto* file = static_cast<const unsigned char*>(address);
    if (MarkerTableAfterMapping) MarkerTableAfterMapping();

    const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const int workers = static_cast<int>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(mapped) / std::max<std::int64_t>(MarkerTableBytesPerWorker, 1), 1, std::min(8, cores)));
    std::vector<HeaderPass> passes(static_cast<std::size_t>(workers));
    std::vector<char> complete(static_cast<std::size_t>(workers), 0);
    struct sigaction onBus {};
    onBus.sa_sigaction = onBusError;
    onBus.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&onBus.sa_mask);
    ::sigaction(SIGBUS, &onBus, &busActionBefore);
    const auto part = [&](int w) {
        const auto k = static_cast<std::size_t>(w);
        complete[k] = passOverMapped(file, recordSize, records * w / workers, records * (w + 1) / workers, passes[k]);
    };
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) threads.emplace_back(part, w);
    part(0);
    for (std::thread& t : threads) t.join();
    ::sigaction(SIGBUS, &busActionBefore, nullptr);
    // Taking down the mapping of a large file takes a while: it is done aside.
    std::thread([address, mapped] { ::munmap(address, mapped); }).detach();
    if (std::find(complete.begin(), complete.end(), 0) != complete.end()) return false;
    for (HeaderPass& pass : passes) all.append(pass);
    return true;
}

// The table of the file: its whole records through a mapping and a last record cut short read
// on its own, or, where that fails, the file read front to back.
bool buildTable(const std::string& path, std::size_t recordSize, TraceMarkerTable& table)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return readTable(path, recordSize, table);
    struct stat st {};
    HeaderPass all;
    std::int64_t records = 0;
    bool built = ::fstat(fd, &st) == 0 && recordSize >= static_cast<std::size_t>(TraceRecordHeaderSize());
    if (built) {
        records = st.st_size / static_cast<std::int64_t>(recordSize);
        built = records == 0 || passOverMappedFile(fd, records, recordSize, all);
    }
    if (const std::int64_t tail = st.st_size - records * static_cast<std::int64_t>(recordSize); built && tail > 0) {
        // Its missing header bytes read as zero, as a trace read does.
        std::vector<unsigned char> record(recordSize, 0);
        built = ::pread(fd, record.data(), static_cast<std::size_t>(tail), st.st_size - tail) == tail;
        all.take(record.data(), static_cast<int>(++records));
    }
    ::close(fd);
    if (!built) return readTable(path, recordSize, table);
    table.Markers = std::move(all.Markers);
    table.ReceiverXYRuns = std::move(all.ReceiverXYRuns);
    table.ReceiverXYZRuns = std::move(all.ReceiverXYZRuns);
    table.Traces = static_cast<int>(records);
    return true;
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
    const std::filesystem::path work = name.string() + "." + std::to_string(::getpid()) + ".new";
    const int fd = ::open(work.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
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

} // namespace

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
    const bool storable = stamp.Size >= MarkerTableStoredFromBytes;
    if (!storable || !loadStoredTable(stamp, kept->Table)) {
        if (!buildTable(path, stamp.RecordSize, kept->Table)) {
            tables.erase(path);
            return nullptr;
        }
        // Stored only when the file did not change while it was read.
        FileStamp after;
        if (storable && stampOf(path, after) && sameOnDisk(after, stamp)) storeTable(stamp, kept->Table);
    }
    if (it == tables.end() && tables.size() >= MaxKeptTables) tables.clear();
    auto& slot = tables[path];
    slot = std::move(kept);
    return &slot->Table;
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
    keptTables().clear();
    keptDistances() = KeptDistances{};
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
