// Whole-file arrays, amplitude statistics, per-trace tables, nearest-trace searches and the
// two helpers on value lists.

#include "base/DataFileOperations.h"
#include "base/TraceMarkerTable.h"

#include "base/Progress.h"
#include "base/TextNumbers.h"
#include "base/TraceStore.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>
#include <new>

namespace {
// The last trace count that CheckDataFileAgainstHeader brought down to the complete traces of
// a file cut short: a later check of that file judges its layout by the count its header states.
struct TrimmedTraceCount {
    // Compared as it was passed in, without resolving the path, so the same file under another
    // spelling counts as another file.
    std::string file;
    // In trimmedCount, stated exceeds held, for instance 100 stated over 60 held; in
    // surplusNoticed it is the other way round.
    std::int64_t stated = 0, held = 0;
};
TrimmedTraceCount trimmedCount;
// The last file whose surplus traces were noticed: its further checks in a row (a step that
// checks its input again as it opens it, a plot drawn again) say it no more.
TrimmedTraceCount surplusNoticed;
} // namespace

// Opens the file with records of TraceRecordSize() bytes, so record i - 1 is trace i. A failed
// open clears the pending I/O result here, and callers see only the false.
bool OpenTracesOfHeader(RecordFile& f, const std::string& name)
{
    if (f.openRead(name, static_cast<std::size_t>(TraceRecordSize()))) return true;
    ClearIOResult();
    return false;
}

// Traces count from 1 while the tables start at slot 0. An i of 0 gives -1, which the cast turns
// into a huge unsigned number, so the size test rejects it as well.
bool TraceInTable(std::int64_t i, std::size_t size)
{
    return i < TraceTableCapacity && static_cast<std::size_t>(i - 1) < size;
}

// Besides the tables, this drops both remembered counts: the next check of a file takes the
// header's count as it stands and may show its surplus notice again.
void resetDataFileOperationsState()
{
    TraceDistanceTable.clear();
    TraceGains.clear();
    TraceCountNote.clear();
    FieldRecordNumberTable.clear();
    WorkFilePath.clear();
    ReplacementOutputCreated = nullptr;
    trimmedCount = {};
    surplusNoticed = {};
    ForgetMarkerTables();
}

// Gives the number of traces a reader may loop over: the smaller of the stated count and the
// complete records. With 1000-byte records, 8500 bytes hold 8 traces, so 10 stated give 8 and 5
// stated give 5; both leave a note in TraceCountNote. Matching counts leave an earlier note as it
// is. The file must be open with its trace record size, since that is the divisor.
int TracesHeldInFile(RecordFile& f, std::int64_t stated)
{
    const std::int64_t bytes = f.byteSize();
    const auto recordSize = static_cast<std::int64_t>(f.recordSize());
    const std::int64_t held = bytes == InvalidRecordPosition ? 0 : bytes / recordSize;
    ClearIOResult();
    stated = std::max<std::int64_t>(stated, 0);
    if (stated != held)
        TraceCountNote = f.fileName() + ": the header states " + std::to_string(stated) + " traces, the file holds " +
                         std::to_string(held);
    // The cast cannot overflow as long as stated came from an int, because the result is never
    // above it.
    return static_cast<int>(std::min(stated, held));
}

// Returns the text for the first header value that fails, or an empty string when all of them
// pass. The text carries no file name; DataFileFramedByHeader puts it in front.
std::string HeaderValueBeyondRecord()
{
    const double largest = std::numeric_limits<float>::max();
    const auto value = [](const char* name, double v) { return std::string(name) + " " + ShortNumberText(v); };
    // A start, end or coordinate: a finite number within single precision, as the trace windows,
    // positions and plots take them. Increments and starts first: the ends follow from them.
    const auto held = [&](const std::pair<const char*, double>& named) -> std::string {
        const auto& [name, v] = named;
        // Tested before the magnitude, because a comparison with NaN is false and would let it
        // through.
        if (!std::isfinite(v)) return value(name, v) + " not a finite number";
        if (std::fabs(v) > largest)
            return value(name, v) + " beyond the single-precision range (" + ShortNumberText(largest) + ")";
        return "";
    };
    for (const auto& named : {std::pair<const char*, double>{"time increment", TimeIncrement},
                              {"trace increment", TraceIncrement}, {"line increment", LineIncrement},
                              {"start time", StartTime}, {"profile start", ProfileStartPosition}})
        if (std::string beyond = held(named); !beyond.empty()) return beyond;
    // The time range (samples x time increment) and the profile's length (traces x trace
    // increment) are held in single precision too.
    const double samples = std::max<int>(SamplesPerTrace, 1), traces = std::max(NumberOfTraces, 1);
    // Worked out in double, so the product can exceed the float limit without overflowing. An
    // increment of 1e35 passes on its own, but over 10000 samples it spans 1e39, above the limit
    // of about 3.4e38. Taking at least 1 sample tests the increment even when the count is 0.
    if (samples * std::fabs(static_cast<double>(TimeIncrement)) + std::fabs(StartTime) > largest)
        return value("time increment", TimeIncrement) + " too large: " + ShortNumberText(samples) +
               " samples of it span beyond the single-precision range (" + ShortNumberText(largest) + ")";
    if (traces * std::fabs(static_cast<double>(TraceIncrement)) + std::fabs(ProfileStartPosition) > largest)
        return value("trace increment", TraceIncrement) + " too large: " + ShortNumberText(traces) +
               " traces of it span beyond the single-precision range (" + ShortNumberText(largest) + ")";
    for (const auto& named : {std::pair<const char*, double>{"profile end", ProfileEndPosition}, {"x start", XStart},
                              {"y start", YStart}, {"z start", ZStart}, {"x end", XEnd}, {"y end", YEnd}, {"z end", ZEnd}})
        if (std::string beyond = held(named); !beyond.empty()) return beyond;
    return "";
}

// Checks the header values before the file, then compares the file's bytes with the layout they
// give. With 1000-byte records and 100 stated traces, 100500 bytes are refused, as they are
// exactly 100 records of 1005 bytes; 100540 bytes pass as 100 complete traces and a remainder. On
// refusal the user is told and completeTraces stays 0. NumberOfTraces is not changed here.
bool DataFileFramedByHeader(const std::string& dataFile, bool timeAxis, std::int64_t& completeTraces)
{
    completeTraces = 0;
    auto refuse = [&](const std::string& what) {
        ShowErrorAbort(dataFile + ": " + what + " - file not read");
        return false;
    };
    // The sample count and format are checked before TraceRecordSize() is used below.
    if (SamplesPerTrace < 1 || SamplesPerTrace > MaxSamplesPerTrace)
        return refuse("samples per trace " + std::to_string(SamplesPerTrace) + " not between 1 and 65000");
    if (SampleFormat < 0 || SampleFormat > 3) return refuse("sample format " + std::to_string(SampleFormat) + " unknown");
    if (const std::string beyond = HeaderValueBeyondRecord(); !beyond.empty()) return refuse(beyond);
    if (timeAxis && !(TimeIncrement > 0.0f))
        return refuse("time increment " + ShortNumberText(TimeIncrement) + " not above 0");
    RecordFile f;
    // Opened with records of one byte, so that the size does not depend on the layout being
    // tested.
    if (!f.openRead(dataFile, 1)) {
        ClearIOResult();
        return refuse("cannot be opened");
    }
    const std::int64_t bytes = f.byteSize();
    f.close();
    ClearIOResult();
    const std::int64_t recordSize = TraceRecordSize();
    std::int64_t stated = std::max(NumberOfTraces, 0);
    // A count already brought down to the complete traces divides the cut file by chance.
    if (dataFile == trimmedCount.file && stated == trimmedCount.held) stated = trimmedCount.stated;
    const std::int64_t held = std::max<std::int64_t>(bytes, 0) / recordSize;
    const std::string layout = std::to_string(SamplesPerTrace) + " samples per trace (records of " +
                               std::to_string(recordSize) + " bytes)";
    if (held < 1) return refuse("no complete trace of " + layout + " in its " + std::to_string(bytes) + " bytes");
    // A header that states no trace over a file of traces describes another file.
    if (NumberOfTraces < 1)
        return refuse("the header states " + std::to_string(NumberOfTraces) + " traces, the file holds " +
                      std::to_string(held));
    // The stated traces fill the file with records of another size: the header describes
    // another layout.
    if (bytes % recordSize != 0 && stated > 0 && bytes % stated == 0)
        return refuse(layout + " do not frame the file: its " + std::to_string(bytes) + " bytes are " +
                      std::to_string(stated) + " records of " + std::to_string(bytes / stated) + " bytes");
    // May be above or below the header's count; the caller decides what to do about a shortage.
    completeTraces = held;
    // The header's count holds: the traces after it are not read, and the user is told.
    if (held > stated && !(dataFile == surplusNoticed.file && stated == surplusNoticed.stated &&
                           held == surplusNoticed.held)) {
        surplusNoticed = {dataFile, stated, held};
        ShowNotice(dataFile + ": the header states " + std::to_string(stated) + " traces, the file holds " +
                   std::to_string(held) + " - the " + std::to_string(held - stated) + " traces after trace " +
                   std::to_string(stated) + " are left out");
    } else if (dataFile != surplusNoticed.file) {
        // Checking another file ends the run, so a return to the first file shows its notice
        // again. A repeated check of the same file also gets here but fails the name test, which
        // keeps the memory.
        surplusNoticed = {};
    }
    return true;
}

void NoticeCompleteTracesUsed(const std::string& dataFile, std::int64_t stated, std::int64_t held)
{
    // The error code form does not throw. If the size cannot be read, the notice merely omits that
    // the file ends inside a trace.
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(ResolveExistingPath(dataFile), ec);
    const bool cut = !ec && static_cast<std::int64_t>(bytes) != held * TraceRecordSize();
    ShowNotice(dataFile + ": the header states " + std::to_string(stated) + " traces, the file holds " +
               std::to_string(held) + (cut ? " and ends inside the next one" : "") + " - the " +
               std::to_string(held) + " complete traces are used");
}

// Call this before reading with the current header: for a short file it lowers the global
// NumberOfTraces to the complete traces, and later loops and table sizes follow that count.
// Surplus traces leave the count alone.
bool CheckDataFileAgainstHeader(const std::string& dataFile, bool timeAxis)
{
    std::int64_t held = 0;
    if (!DataFileFramedByHeader(dataFile, timeAxis, held)) return false;
    // Taken from the current count, not from the remembered one: after a trim it equals held, so a
    // second check returns below without repeating the notice.
    const std::int64_t stated = std::max(NumberOfTraces, 0);
    if (held >= stated) return true;
    NoticeCompleteTracesUsed(dataFile, stated, held);
    NumberOfTraces = static_cast<int>(held);
    // Only the latest trimmed file is remembered; trimming another one replaces it.
    trimmedCount = {dataFile, stated, held};
    return true;
}

bool CancelAfterStep(std::int64_t step)
{
    // Events are handled at steps 0, 32, 64 and so on, which keeps their cost out of most turns of
    // a loop, while the flag is tested at every call.
    if (step % 32 == 0) PumpEvents();
    return CancelRequested;
}

// --- Whole-file arrays and statistics -------------------------------------------------------

void ReadDataFileToArray(const std::string& FileName, FilterArray2D& A)
{
    const int traces = NumberOfTraces;
    const int n = SamplesPerTrace;
    // Zeroed before the file is opened, so a missing or short file leaves zeros and not the
    // samples of an earlier read. The min on the row size keeps an empty row from being stepped
    // past.
    for (int t = 1; t <= traces && static_cast<std::size_t>(t) < A.size(); ++t) {
        std::vector<float>& row = A[static_cast<std::size_t>(t)];
        std::fill(row.begin() + std::min<std::size_t>(1, row.size()),
                  row.begin() + std::min<std::size_t>(static_cast<std::size_t>(n) + 1, row.size()), 0.0f);
    }
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return;
    const int held = TracesHeldInFile(f, traces);
    for (int t = 1; t <= held && static_cast<std::size_t>(t) < A.size(); ++t) {
        ReadTraceRecord(f, TraceSamples, n);
        std::vector<float>& row = A[static_cast<std::size_t>(t)];
        const std::size_t last = std::min<std::size_t>(static_cast<std::size_t>(n) + 1, row.size());
        for (std::size_t s = 1; s < last; ++s) row[s] = TraceSamples[s];
    }
}

// Unlike ReadDataFileToArray, this sizes the array itself and counts from 0: sample 1 of trace 1
// lands in V[0][0]. V stays empty if the file cannot be opened or memory is refused; only the
// memory cases set CancelRequested, which lets a caller tell them apart.
void ReadDataFileToVariant(const std::string& FileName, FilterArray2D& V)
{
    V.clear();
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return;
    const auto traces = static_cast<std::size_t>(TracesHeldInFile(f, NumberOfTraces));
    const std::size_t n = SamplesPerTrace;
    // The product is formed in 64 bits: 50000 traces of 20000 samples need 4,000,000,000 bytes,
    // more than a signed 32-bit number holds.
    if (!ConfirmMemoryNeed(static_cast<std::uint64_t>(traces) * n * sizeof(float))) {
        CancelRequested = true;
        return;
    }
    try {
        V.assign(traces, std::vector<float>(n, 0.0f));
    } catch (const std::bad_alloc&) {
        // The swap gives back the memory of the rows already built, which clear() need not do for
        // the outer vector.
        FilterArray2D().swap(V);
        CancelRequested = true;
        return;
    }
    for (std::vector<float>& row : V) {
        ReadTraceRecord(f, TraceSamples, static_cast<int>(n));
        std::copy(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + static_cast<std::ptrdiff_t>(n), row.begin());
    }
}

void WarnFileSizeOver2GB(const std::string& FileName)
{
    RecordFile f;
    if (!f.openRead(FileName, 100)) {
        ClearIOResult();
        return;
    }
    // The size is counted in records of 100 bytes, hence the factor: 21474837 records give
    // 2147483700 and bring the notice, 21474836 give 2147483600 and do not.
    if (FileSize64(f) * 100 > 2147483647LL && FilePos64(f) == 0)
        ShowNotice("filesize exceeds 2GByte - many processing and interpretation options do not work correctly");
}

// --- Per-trace tables -----------------------------------------------------------------------

int ReadDistances(RecordFile& F, std::vector<float>& Distances, int Count, int SampleCount)
{
    SeekRecord64(F, 0);
    const int traces = TracesHeldInFile(F, Count);
    for (int i = 1; i <= traces; ++i) {
        ReadTraceRecord(F, TraceSamples, SampleCount);
        if (TraceInTable(i, Distances.size()))
            Distances[static_cast<std::size_t>(i - 1)] = static_cast<float>(CurrentTraceHeader.Distance);
    }
    SeekRecord64(F, 0);
    return traces;
}

int ReadDistancesAndMarkers(RecordFile& F, std::vector<float>& Distances, std::vector<std::int16_t>& Markers,
                            int SampleCount, int Count)
{
    SeekRecord64(F, 0);
    const int traces = TracesHeldInFile(F, Count);
    for (int i = 1; i <= traces; ++i) {
        ReadTraceRecord(F, TraceSamples, SampleCount);
        // The two tables are tested separately, since they may differ in length.
        if (TraceInTable(i, Distances.size()))
            Distances[static_cast<std::size_t>(i - 1)] = static_cast<float>(CurrentTraceHeader.Distance);
        if (TraceInTable(i, Markers.size())) Markers[static_cast<std::size_t>(i - 1)] = CurrentTraceHeader.Marker;
    }
    SeekRecord64(F, 0);
    return traces;
}

void LoadTraceHeaders(int& RecordSize, const std::string& FileName)
{
    // Set before the open, so the caller gets the record size even when the file cannot be opened;
    // the distances are then all 0.
    RecordSize = TraceRecordSize();
    // As long as the file's stated traces: no distance of a file loaded before stays in it, and
    // a short file does not cost a table for the longest.
    TraceDistanceTable.assign(static_cast<std::size_t>(std::clamp(NumberOfTraces, 0, TraceTableCapacity)), 0.0f);
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return;
    // Distances the program has just written need no pass over the file.
    const std::vector<float>* written = WrittenDistancesOf(FileName);
    const int traces = written ? TracesHeldInFile(f, NumberOfTraces) : 0;
    // A written list shorter than the file's traces would leave zeros at the end of the table, so
    // in that case the file is read after all.
    if (written && written->size() >= static_cast<std::size_t>(traces)) {
        const std::size_t n = std::min<std::size_t>({static_cast<std::size_t>(traces), TraceDistanceTable.size()});
        std::copy_n(written->begin(), n, TraceDistanceTable.begin());
        return;
    }
    ReadDistances(f, TraceDistanceTable, NumberOfTraces, SamplesPerTrace);
}

void ReadFieldRecordNumbers(const std::string& FileName)
{
    FieldRecordNumberTable.clear();
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return;
    // Sized by the traces really held, so each entry comes from a record and none is padding.
    FieldRecordNumberTable.assign(static_cast<std::size_t>(TracesHeldInFile(f, NumberOfTraces)), 0);
    for (std::int32_t& number : FieldRecordNumberTable) {
        // Zero samples are asked for, as only the trace header is used.
        ReadTraceRecord(f, TraceSamples, 0);
        number = CurrentTraceHeader.FieldRecordNo;
    }
}

// Comparing each trace with the first is enough, and the pass ends at the first difference. No
// trace, a single trace or a file that cannot be opened gives false.
bool TracesHoldSeveralEnsembles(const std::string& FileName)
{
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return false;
    const int n = TracesHeldInFile(f, NumberOfTraces);
    std::int32_t first = 0;
    for (int t = 1; t <= n; ++t) {
        ReadTraceRecord(f, TraceSamples, 0);
        if (t == 1)
            first = CurrentTraceHeader.EnsembleNo;
        else if (CurrentTraceHeader.EnsembleNo != first)
            return true;
    }
    return false;
}

// Reads the one trace nearest to Position into Samples[1..SampleCount], so the buffer needs
// SampleCount + 1 elements. Record size, format and increment are arguments because the file may
// differ from the current header. If nothing can be read, the samples stay 0.
void ReadDataWindow(const std::string& FileName, int RecordSize, int Format, float* Samples, double TraceIncrementOfFile,
                    double StartPosition, double Position, int SampleCount, int TraceCount)
{
    for (int s = 1; s <= SampleCount; ++s) Samples[s] = 0.0f;
    RecordFile f;
    if (RecordSize <= 0 || !f.openRead(FileName, static_cast<std::size_t>(RecordSize))) {
        ClearIOResult();
        return;
    }
    const int last = std::max(TraceCount, 1);
    const double x = (Position - StartPosition) / TraceIncrementOfFile;
    // With start 10 and increment 0.5, position 12.2 gives x = 4.4, rounded to 4, hence trace 5.
    // The inner clamp comes before the cast because converting an out-of-range or infinite double
    // to int is undefined; a zero increment can give infinity, or NaN for 0 / 0, which falls back
    // to trace 1.
    const int trace = std::isnan(x) ? 1 : std::clamp(static_cast<int>(std::nearbyint(std::clamp(x, -1.0, double(last)))) + 1, 1, last);
    SeekRecord64(f, trace - 1);
    const int savedFormat = SampleFormat;
    // ReadTraceRecord takes no format argument, so the global is switched for this one read and
    // must be put back before returning.
    SampleFormat = Format;
    if (!EofFile(f)) ReadTraceRecord(f, Samples, SampleCount);
    SampleFormat = savedFormat;
    ClearIOResult();
}

// Searches either the table or the file's trace headers, without assuming that distances are
// sorted. If no trace is considered, Trace is 1 and Found keeps the caller's value.
void FindNearestTraceByDistance(int& Trace, const std::vector<float>& Table, bool UseTable,
                                const std::string& FileName, float& Found, float X)
{
    double best = 1e20;
    Trace = 1;
    auto consider = [&](int i, float distance) {
        const double d = std::fabs(static_cast<double>(distance) - X);
        // The strict comparison keeps the first of equally near traces, and a NaN distance never
        // wins.
        if (d < best) {
            best = d;
            Trace = i;
            Found = distance;
        }
    };
    if (UseTable) {
        const int count = std::min<std::int64_t>({NumberOfTraces, TraceTableCapacity, static_cast<std::int64_t>(Table.size())});
        for (int i = 1; i <= count; ++i) consider(i, Table[static_cast<std::size_t>(i - 1)]);
        return;
    }
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return;
    const std::int64_t end = f.byteSize(); // the file's size once, not at every trace
    for (int i = 1; i <= NumberOfTraces && f.bytePosition() < end; ++i) {
        ReadTraceRecord(f, TraceSamples, 0);
        consider(i, static_cast<float>(CurrentTraceHeader.Distance));
    }
}

// Searches by straight-line distance between receiver and (X, Y). For a Kind other than 0, or a
// file that cannot be opened, Trace is 1 and the Found values are left unchanged, so the caller
// should set them beforehand.
void FindNearestTraceByPosition(int Kind, int& Trace, double& FoundDistance, const std::string& FileName,
                                double& FoundX, double& FoundY, double X, double Y)
{
    Trace = 1;
    if (Kind != 0) return;
    double best = 1e20;
    RecordFile f;
    if (!OpenTracesOfHeader(f, FileName)) return;
    const std::int64_t end = f.byteSize(); // the file's size once, not at every trace
    for (int i = 1; i <= NumberOfTraces && f.bytePosition() < end; ++i) {
        ReadTraceRecord(f, TraceSamples, 0);
        const TraceHeader& h = CurrentTraceHeader;
        const double d = std::hypot(h.ReceiverX - X, h.ReceiverY - Y);
        if (d < best) {
            best = d;
            Trace = i;
            FoundDistance = h.Distance;
            FoundX = h.ReceiverX;
            FoundY = h.ReceiverY;
        }
    }
}

// --- Value lists ----------------------------------------------------------------------------

void RemoveZeroAndRepeatedValues(ValueList& List)
{
    std::size_t kept = 0; // values kept so far, at 1..kept
    for (std::size_t i = 1; i < List.size(); ++i) {
        const float v = List[i];
        if (v == 0.0f) continue;
        // Compared with the last value kept, not the neighbour, so equal values parted only by
        // zeros merge too. A value that returns after a different one stays.
        if (kept > 0 && v == List[kept]) continue;
        List[++kept] = v;
    }
    std::fill(List.begin() + static_cast<std::ptrdiff_t>(kept) + 1, List.end(), 0.0f);
}

// Values count from 1. With 20 values the flag needs 3 sign changes or 11 repeats; below 10 values
// the integer division gives 0, so one sign change is enough. Fewer than 2 values give false.
void DetectAlternatingSeries(const float* Values, int Count, bool& Flag)
{
    int repeats = 0;
    int signChanges = 0;
    for (int i = 2; i <= Count; ++i) {
        const float v = Values[i];
        const float before = Values[i - 1];
        if (v == before) ++repeats;
        // Zero ranks as positive, and a step up from a negative value to exactly zero is not
        // counted.
        if ((v >= 0.0f) != (before >= 0.0f) && v != 0.0f) ++signChanges;
    }
    Flag = signChanges > Count / 10 || repeats > Count / 2;
}
