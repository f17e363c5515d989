#pragma once
// What the plot needs of the traces it does not draw: which traces carry a marker (with its
// code and distance) and which have receiver coordinates. A data file that the program wrote
// front to back has its table from the writing (RecordFile gathers the headers it writes);
// any other file's table is built by one pass over its trace headers (only the header bytes
// of each record are copied, out of windows of a few megabytes of the file mapped one after
// another, or read in large strided reads where the file cannot be mapped, by up to eight
// threads at once; the file is never mapped whole). A table is kept until the file changes: another file under the name,
// another size or modification time, or a file written by the program since. The table is
// read in the current SampleFormat and record size.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

struct MarkerTrace {
    int Trace;            // 1-based trace number
    std::int16_t Marker;  // the header's marker code, not 0
    double Distance;      // the header's distance
};

struct TraceMarkerTable {
    std::vector<MarkerTrace> Markers; // every trace whose marker code is not 0, in trace order
    // Runs of consecutive traces (first, last) whose receiver x or y is not 0, and whose
    // receiver x, y or z is not 0.
    std::vector<std::pair<int, int>> ReceiverXYRuns, ReceiverXYZRuns;
    int Traces = 0;                   // records in the file (a last one cut short counts)

    // Whether a trace of first..last lies in one of the runs.
    static bool AnyIn(const std::vector<std::pair<int, int>>& runs, int first, int last);
    // The marker traces of first..last: [begin, end) of Markers.
    std::pair<std::size_t, std::size_t> MarkersIn(int first, int last) const;
};

// The table of the data file `fileName`, built when missing or out of date; null when the
// file cannot be read. The pointer stays valid until the next call.
const TraceMarkerTable* MarkerTableOf(const std::string& fileName);
// Starts the pass over the headers of `fileName` in the background when its table is not at
// hand (kept, written by the program or stored), so that the pass runs while the caller goes
// on; MarkerTableOf waits for it and takes its table while the file is unchanged. One file at
// a time: starting another file's pass stops the one before. True when the table is at hand
// or its pass runs; false when the file cannot be read or no thread could be started (the
// table is then made by MarkerTableOf).
bool StartMarkerTable(const std::string& fileName);
// Stops the pass started aside, if any, and forgets it (another file shown, the window
// closed); its table is not kept.
void StopMarkerTable();
// Whether the pass started aside over `fileName`, as the file is now, is still running; `done`
// (when given) gets the part of the file's records read, 0 to 1.
bool MarkerPassRunning(const std::string& fileName, double* done = nullptr);
// The table of `fileName` without waiting: kept, at hand, or made by the pass started aside
// that has ended; null while that pass runs and when no pass was started. The pointer stays
// valid as MarkerTableOf's does.
const TraceMarkerTable* MarkerTableIfReady(const std::string& fileName);

// A data file's trace distances as the program has just written them (entry i - 1 of trace i),
// kept with the file's stamp so that loading its tables right after the write needs no pass
// over the file. The writer keeps them only when no other file was written since it closed
// this one.
void KeepWrittenDistances(const std::string& fileName, std::vector<float> distances);
// The kept distances of `fileName`, or null when the file is not the one kept or has changed
// in any way since.
const std::vector<float>* WrittenDistancesOf(const std::string& fileName);
// Called whenever the program opens a file for writing: a kept table of that file is dropped
// (a change within the file system's time resolution would not show in its stamp).
void ForgetWrittenDistances(dev_t device, ino_t inode);

// The table of a file of at least this many bytes is also stored in the user's cache folder
// (MarkerTableStoreFolder, or "quodax-vezorore/marker-tables" in $XDG_CACHE_HOME or
// ~/.cache), so that opening the file again, in this or a later run of the program, needs no
// pass over it. A stored table counts only while the file has the same device, inode, size,
// modification and status-change times, sample format and record size; a damaged or foreign
// stored table is passed over and made anew. At most MaxStoredMarkerTables are kept.
inline std::int64_t MarkerTableStoredFromBytes = std::int64_t(64) << 20;
inline std::string MarkerTableStoreFolder;
constexpr int MaxStoredMarkerTables = 64;
// A pass over a file of at least this many bytes is split into parts read by worker threads.
inline std::int64_t MarkerTablePartedFromBytes = std::int64_t(64) << 20;
// Called when a pass over a file's headers starts (tests count the passes and change the file
// there).
inline std::function<void()> MarkerTablePassStarts;
// Called on the thread of a pass started aside before it reads, with the pass's stop request
// (tests hold the pass there until they release it or the pass is stopped).
inline std::function<void(const std::atomic<bool>& stop)> MarkerTablePassHold;

// The table of the records a RecordFile wrote front to back from the start of a new file, as
// a pass over the file would make it, handed over when the file is closed: the first table of
// that file (the same device, inode, size and modification time, sample format and record
// size, and no opening for writing since) is taken from it. At most a few are kept.
void KeepWrittenMarkerTable(dev_t device, ino_t inode, off_t size, std::int64_t modifiedNs, int format,
                            std::size_t recordSize, TraceMarkerTable table);

// Gathers the table of a data file while it is written front to back. take() gets the bytes
// written at the end of the file; a write elsewhere makes the table unknown.
class WrittenMarkerTable {
public:
    WrittenMarkerTable(std::size_t recordSize, int format);
    ~WrittenMarkerTable();
    void take(const unsigned char* bytes, std::size_t count);
    std::int64_t end() const { return end_; }
    // The table of the bytes taken (a last record cut short counts, its missing header bytes
    // as zero).
    TraceMarkerTable finish();
    int format() const { return format_; }
    std::size_t recordSize() const { return recordSize_; }

private:
    struct Headers;
    std::size_t recordSize_, headerBytes_;
    int format_;
    std::int64_t end_ = 0;
    std::vector<unsigned char> header_;
    std::unique_ptr<Headers> headers_;
};

// Drops every kept table (tests, and the program's state reset).
void ForgetMarkerTables();

// Whether the plot shows the marker of a trace with this code: 101 and above (comments), or
// any code but 0 while the header integer HeaderInt460 is 1.
bool IsShownMarkerCode(int code);

// The number of shown markers among traces first..last, counting stops at `limit`.
int CountShownMarkers(const TraceMarkerTable& table, int first, int last, int limit);

// Calls draw(trace) for every shown marker of traces first..last in trace order, with the
// Marker and Distance of CurrentTraceHeader set to that trace's; both are put back after.
void ForEachShownMarker(const TraceMarkerTable& table, int first, int last, const std::function<void(int trace)>& draw);
