/*
 * Reads the text of position files and carries the positions into the trace headers of a data
 * file. A reader splits a side file into lines and fields, checks its trace numbers for restarts
 * with TraceNumberRuns and enters positions in a GpsAnchorTable; WriteGpsAnchorTable then rewrites
 * the headers in one pass and can interpolate between the traces placed. The scans and the rewrite
 * rely on shared header variables such as NumberOfTraces and SampleFormat, so
 * LoadPositionFileHeader has to run for the data file first. Outcomes are also left in
 * PositionFileFinding and PositionFilePlaced.
 */
#include "headers/PositionFiles.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/TextNumbers.h"
#include "base/WorkerThreads.h"
#include "base/TraceRecords.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/WorkFileRewrite.h"
#include "headers/MarkerComments.h"
#include "platform/MessageDialogs.h"
#include "platform/OutputPlacement.h"
#include "platform/Paths.h"
#include "state/GlobalSettings.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <unistd.h>

void LoadPositionFileHeader(const std::string& dataFile)
{
    // The path goes into shared state first, since the call after it is given none.
    ParameterFilePath = DataFilePairRule(dataFile);
    ReadParameterFile(1, 1, 0);
}

bool ReadTextFileLines(const std::string& fileName, std::vector<std::string>& lines)
{
    // Cleared before the file is opened, so a failure does not leave the lines of an earlier file
    // behind.
    lines.clear();
    std::ifstream in(ResolveExistingPath(fileName), std::ios::binary);
    if (!in.is_open()) return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    std::size_t start = 0;
    const std::size_t n = text.size();
    // Empty lines are kept, but a final line break adds no further one: "a", CR LF, "b", LF gives
    // the two lines "a" and "b".
    while (start < n) {
        std::size_t end = start;
        while (end < n && text[end] != '\r' && text[end] != '\n') ++end;
        lines.emplace_back(text, start, end - start);
        // Steps over the CR of a CR LF pair, which would otherwise yield an additional empty line.
        if (end < n && text[end] == '\r' && end + 1 < n && text[end + 1] == '\n') ++end;
        start = end + 1;
    }
    return true;
}

int NmeaSentenceKind(const std::string& line)
{
    // substr from 0 is valid for shorter lines as well; they just match no identifier.
    const std::string id = line.substr(0, 6);
    if (id == "$GPGGA" || id == "$GNGGA") return 1;
    if (id == "$GPGLL") return 2;
    if (id == "$GPRMC") return 3;
    if (id == "$GPVTG" || id == "$GPGSA") return 4;
    return 0;
}

namespace {

// Works on a 1-based position that the caller keeps between calls. For "a,,b" with a comma, the
// calls give "a" (position 2), "b" (position 5) and then an empty field, so an empty field in the
// middle of a line is lost; NmeaFields is the one that keeps it.
void nextField(const std::string& line, int& position, const std::string& separators, std::string& field)
{
    field.clear();
    const int n = static_cast<int>(line.size());
    auto isSeparator = [&](char c) { return c == ' ' || c == '\t' || separators.find(c) != std::string::npos; };
    if (position < 1) position = 1;
    while (position <= n && isSeparator(line[static_cast<std::size_t>(position - 1)])) ++position;
    while (position <= n && !isSeparator(line[static_cast<std::size_t>(position - 1)])) {
        field += line[static_cast<std::size_t>(position - 1)];
        ++position;
    }
}

std::string trimmed(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

} // namespace

void NextGpsField(const std::string& line, int& position, char separator, std::string& field)
{
    nextField(line, position, std::string(1, separator), field);
}

void NextBracketField(const std::string& line, int& position, std::string& field)
{
    nextField(line, position, "<>", field);
}

std::vector<std::string> NmeaFields(const std::string& line)
{
    std::vector<std::string> fields;
    // The size test has to come before compare, which throws when its start lies beyond the end of
    // the string.
    if (line.empty() || (line.size() >= 10 && line.compare(6, 4, ",,,,") == 0)) return fields;
    std::size_t start = 0;
    // Splitting at every comma keeps the field numbers fixed: "$GPGGA,,N" gives three entries, the
    // second empty, and a trailing comma gives an empty last entry. A checksum is not split off
    // and stays attached to the last field.
    for (;;) {
        const std::size_t comma = line.find(',', start);
        fields.push_back(trimmed(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return fields;
}

bool PositionNumber(const std::string& text, double& value)
{
    // Blanks are refused here, so a caller has to trim the field beforehand.
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    return TryTextToFloat(text, '.', value);
}

bool PositionWholeNumber(const std::string& text, std::int64_t& value)
{
    if (text.empty()) return false;
    std::size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // At most 18 characters, sign included, always fit into 64 bits, so stoll below cannot
    // overflow. A lone sign is refused, and value stays untouched on each refusal.
    if (i == text.size() || text.size() > 18) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    value = std::stoll(text);
    return true;
}

void ParseNmeaAngle(const std::string& field, int degreeDigits, double& value, bool noDegreeConversion, bool& error)
{
    // error is only ever set here, not cleared, so a caller can parse several fields and test it
    // once, provided it starts out false.
    if (field.empty()) {
        error = true;
        return;
    }
    double v = 0.0;
    if (noDegreeConversion) {
        if (PositionNumber(field, v)) value = v;
        return;
    }
    const std::size_t d = static_cast<std::size_t>(degreeDigits);
    double degrees = 0.0, minutes = 0.0;
    // At least one character must follow the degree digits. "4807.038" with two digits splits into
    // 48 and 07.038, which gives 48 + 7.038 / 60 = 48.1173.
    if (field.size() <= d || !PositionNumber(field.substr(0, d), degrees) || !PositionNumber(field.substr(d), minutes)) {
        error = true;
        return;
    }
    value = degrees + minutes / 60.0;
}

void DegMinValueToDegrees(double& x)
{
    // A value that is no number gives 0; the magnitude is limited to 1e15 (no position comes
    // near it) so that the whole-number conversion is defined for any value.
    if (!std::isfinite(x)) {
        x = 0.0;
        return;
    }
    // The integer division by 100 truncates toward zero, so degrees and minutes keep the same
    // sign: -4807.038 gives -48 and -7.038 / 60, together -48.1173.
    const auto d = static_cast<long long>(std::clamp(std::nearbyint(x), -1e15, 1e15)) / 100;
    x = static_cast<double>(d) + (x - 100.0 * static_cast<double>(d)) / 60.0;
}

// --- Trace numbers that start again ----------------------------------------------------

int TraceNumberRuns::add(std::int64_t number)
{
    // runs() is at least 1, so this gives run 0 even before a number has been counted.
    if (number < 1) return runs() - 1;
    if (last_.empty() || (number < last_.back() && (number <= first_ || named(number)))) {
        last_.push_back(number);
        first_ = number;
        named_.clear();
        sorted_ = true;
    }
    last_.back() = number;
    // The comparison needs the previous back element and so must come before the push_back.
    sorted_ = sorted_ && (named_.empty() || named_.back() <= number);
    named_.push_back(number);
    return runs() - 1;
}

bool TraceNumberRuns::named(std::int64_t number)
{
    // Sorting waits until a lookup needs it. Numbers that arrive in ascending order never trigger
    // it, while binary_search would give wrong answers on an unsorted list.
    if (!sorted_) {
        std::sort(named_.begin(), named_.end());
        sorted_ = true;
    }
    return std::binary_search(named_.begin(), named_.end(), number);
}

bool TraceNumberRuns::addUpTo(std::int64_t traces) const
{
    // A single run is accepted whatever the trace count is; the sum matters only once the numbers
    // have started again.
    if (last_.size() <= 1) return true;
    std::int64_t sum = 0;
    for (std::int64_t last : last_) sum += last;
    return sum == traces;
}

std::int64_t TraceNumberRuns::merged(int run, std::int64_t number) const
{
    if (number < 1) return number;
    // Adds the last numbers of all runs before this one: with a first run ending at 464, number 5
    // of run 1 becomes trace 469. The second bound keeps a run index that is too large inside the
    // list.
    for (int k = 0; k < run && k < static_cast<int>(last_.size()); ++k) number += last_[static_cast<std::size_t>(k)];
    return number;
}

std::string TraceNumberRuns::restartText(const std::string& file, const std::string& noun) const
{
    std::string after;
    // The last run is left out, because nothing starts again after it.
    for (std::size_t k = 0; k + 1 < last_.size(); ++k)
        after += (k == 0 ? "" : k + 2 == last_.size() ? " and " : ", ") + std::to_string(last_[k]);
    return "the " + noun + " numbers of " + file + " start again after " + noun + " " + after;
}

std::string TraceNumberRuns::notAddingUpText(const std::string& file, std::int64_t traces) const
{
    std::string ends;
    std::int64_t sum = 0;
    for (std::size_t k = 0; k < last_.size(); ++k) {
        ends += (k == 0 ? "" : k + 1 == last_.size() ? " and " : ", ") + std::to_string(last_[k]);
        sum += last_[k];
    }
    return restartText(file) + " - its runs end at traces " + ends + ": " + std::to_string(sum) +
           " traces, the profile has " + std::to_string(traces) + ", so they are no recordings of one merged line";
}

std::string TraceNumberRuns::mergedText(const std::string& file) const
{
    std::string taken;
    std::int64_t before = 0;
    for (std::size_t k = 0; k < last_.size(); ++k) {
        // The first run keeps its own numbers and is not listed. Runs ending at 41, 161 and 20
        // read "42 - 202 and 203 - 222".
        if (k > 0)
            taken += (k == 1 ? "" : k + 1 == last_.size() ? " and " : ", ") + std::to_string(before + 1) + " - " +
                     std::to_string(before + last_[k]);
        before += last_[k];
    }
    return restartText(file) + ": taken as traces " + taken + " of the merged line";
}

void RefuseRestartedNumbers(const std::string& dataFile, const std::string& finding)
{
    // Stored as well as shown, so that a caller can pick the reason up for its own report.
    PositionFileFinding = finding;
    ShowMessageDialog(MessageKind::Warning,
                      finding + " - no position written, the trace headers of " + dataFile + " are left as they were",
                      mbOK);
}

// --- Per-trace positions ----------------------------------------------------------------

GpsAnchorTable::GpsAnchorTable(int traces) : count(std::max(traces, 0))
{
    // One entry more than there are traces, since trace numbers index the vectors directly and
    // entry 0 is unused.
    const std::size_t n = static_cast<std::size_t>(count) + 1;
    for (auto* v : {&Distance, &ShotX, &ShotY, &ShotZ, &ReceiverX, &ReceiverY, &ReceiverZ}) v->assign(n, UnsetCoordinate);
    MarkerFlag.assign(n, 0);
    Given.assign(n, 0);
}

// Zero counts as given: it differs from the marker value 1e-10 by far more than 1e-15. A NaN
// compares false and so counts as not given.
bool GpsAnchorTable::given(double v) { return std::fabs(v - UnsetCoordinate) > 1e-15; }

// The count stops at 2, so a trace given three times still adds only one to RepeatedTraces. t must
// lie within 0 to count, as the index is not checked.
void GpsAnchorTable::countGiven(int t)
{
    char& given = Given[static_cast<std::size_t>(t)];
    if (given == 1) {
        ++RepeatedTraces;
        if (FirstRepeatedTrace == 0) FirstRepeatedTrace = t;
    }
    given = static_cast<char>(std::min(given + 1, 2));
}

void GpsAnchorTable::setPosition(int t, double x, double y, bool withZ, double z)
{
    countGiven(t);
    const auto i = static_cast<std::size_t>(t);
    // A distance of 0 is a given value, and that is what makes the trace an anchor when
    // WriteGpsAnchorTable interpolates.
    Distance[i] = 0.0;
    ShotX[i] = ReceiverX[i] = x;
    ShotY[i] = ReceiverY[i] = y;
    // Without an elevation, one entered earlier for this trace remains.
    if (withZ) ShotZ[i] = ReceiverZ[i] = z;
}

int GpsCommentMarkerCode()
{
    // A local copy is needed because the lookup takes the text by reference and may edit it.
    std::string text = "gps";
    int code = 1;
    LookupOrAddMarkerComment(text, code, "");
    return code;
}

bool RewriteTraceHeaders(const std::string& dataFile, const std::function<void(std::int64_t, TraceHeader&)>& change)
{
    WorkFileRewrite rewrite;
    if (!rewrite.begin(dataFile)) return false;
    // One header object serves the whole pass.
    TraceHeader h{};
    return rewrite.changeHeaders(rewrite.traces(), h, change);
}

bool WriteGpsAnchorTable(const std::string& dataFile, const GpsAnchorTable& t, bool interpolate)
{
    // A file that gave no trace a value leaves the data file as it is.
    bool any = false;
    // The search skips entry 0, which belongs to no trace.
    for (const auto* v : {&t.Distance, &t.ShotX, &t.ShotY, &t.ShotZ, &t.ReceiverX, &t.ReceiverY, &t.ReceiverZ})
        any = any || std::any_of(v->begin() + 1, v->end(), GpsAnchorTable::given);
    if (!any) {
        // For a single entry the last letter of EntryName is cut, "lines" becoming "1 line", so
        // the name has to be a plural in s.
        std::string held = t.Entries < 0    ? "no position for a trace 1 .. " + std::to_string(t.count) + " of the profile"
                           : t.Entries == 0 ? "no " + t.EntryName
                           : t.Entries == 1 ? "1 " + t.EntryName.substr(0, t.EntryName.size() - 1)
                                            : std::to_string(t.Entries) + " " + t.EntryName;
        if (t.Entries > 0 && t.EntriesWithPosition == 0) held += ", none with a position";
        if (t.EntriesWithPosition > 0)
            held += ", " + std::to_string(t.EntriesWithPosition) + " with a position, none for a trace 1 .. " +
                    std::to_string(t.count) + " of the profile";
        PositionFileFinding = (t.Source.empty() ? std::string() : t.Source + ": ") + held;
        ShowNotice("no positions found for the traces of " + dataFile + " (" + PositionFileFinding +
                   ") - trace headers not changed");
        return false;
    }
    int placed = 0;
    for (std::size_t i = 1; i <= static_cast<std::size_t>(t.count); ++i) {
        // A trace counts once, however many of its seven values were given.
        bool given = false;
        for (const auto* v : {&t.Distance, &t.ShotX, &t.ShotY, &t.ShotZ, &t.ReceiverX, &t.ReceiverY, &t.ReceiverZ})
            given = given || GpsAnchorTable::given((*v)[i]);
        placed += given ? 1 : 0;
    }
    PositionFilePlaced = (t.Source.empty() ? std::string() : t.Source + ": ") + std::to_string(placed) +
                         (placed == 1 ? " position on " : " positions on ") + std::to_string(t.count) +
                         (t.count == 1 ? " trace" : " traces");
    if (t.RepeatedTraces > 0)
        ShowMessageDialog(MessageKind::Warning,
                          t.Source + " gives trace " + std::to_string(t.FirstRepeatedTrace) + " a position more than once" +
                              (t.RepeatedTraces > 1 ? " (and " + std::to_string(t.RepeatedTraces - 1) + " more traces)"
                                                    : std::string()) +
                              " - each takes the position given last",
                          mbOK);
    const bool markers = CommentMarkerUpdateGPSFileChecked &&
                         std::any_of(t.MarkerFlag.begin(), t.MarkerFlag.end(), [](int f) { return f != 0; });
    // The code is looked up only when a marker will be written, because the lookup can append a
    // line to the project's comment file.
    const int gpsCode = markers ? GpsCommentMarkerCode() : 0;
    const bool written = RewriteTraceHeaders(dataFile, [&](std::int64_t i, TraceHeader& h) {
        // Traces beyond the table are left unchanged, and the return also keeps the indexing below
        // in range.
        if (i > t.count) return;
        const auto k = static_cast<std::size_t>(i);
        // TraceNumber serves as the anchor flag for the interpolation: it is cleared for each
        // trace of the table and set to 1 where a distance was given, which replaces the numbers
        // held there before.
        if (interpolate) h.TraceNumber = 0;
        if (GpsAnchorTable::given(t.Distance[k])) {
            h.Distance = t.Distance[k];
            if (interpolate) h.TraceNumber = 1;
        }
        if (GpsAnchorTable::given(t.ShotX[k])) h.ShotX = t.ShotX[k];
        if (GpsAnchorTable::given(t.ShotY[k])) h.ShotY = t.ShotY[k];
        if (GpsAnchorTable::given(t.ShotZ[k])) h.ShotZ = t.ShotZ[k];
        if (GpsAnchorTable::given(t.ReceiverX[k])) h.ReceiverX = t.ReceiverX[k];
        if (GpsAnchorTable::given(t.ReceiverZ[k])) h.ReceiverZ = t.ReceiverZ[k];
        // Comes after the other coordinates because the midpoint needs their new values: ShotX 10
        // and ReceiverX 20 give CMPX 15. A table that gives only an x leaves the CMP as it was.
        if (GpsAnchorTable::given(t.ReceiverY[k])) {
            h.ReceiverY = t.ReceiverY[k];
            h.CMPX = (h.ShotX + h.ReceiverX) / 2.0;
            h.CMPY = (h.ShotY + h.ReceiverY) / 2.0;
        }
        if (markers && t.MarkerFlag[k] != 0) h.Marker = static_cast<std::int16_t>(gpsCode);
    });
    if (!written) return false;
    if (!interpolate) return true;
    bool failed = false;
    // The interpolation works on the data file itself, so the anchors must have been written by
    // then.
    InterpolateTraceHeaders(dataFile, true, false, false, failed, 0);
    return !failed;
}

bool ScanTraceHeaders(const std::string& dataFile, const std::function<void(std::int64_t, const TraceHeader&)>& look)
{
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    RecordFile f;
    if (recordSize == 0 || !f.openRead(ResolveExistingPath(dataFile), recordSize)) {
        ClearIOResult();
        return false;
    }
    const auto traces = static_cast<std::size_t>(std::max(NumberOfTraces, 0));
    // At most the traces stated, uncleared: only the records read are looked at.
    const std::size_t perBlock = std::clamp<std::size_t>((std::size_t(1) << 20) / recordSize, 1, std::max<std::size_t>(traces, 1));
    ByteBlock block(perBlock * recordSize);
    TraceHeader h{};
    std::size_t done = 0;
    while (done < traces) {
        const std::size_t want = std::min(perBlock, traces - done);
        // The division drops an incomplete record at the end of the file.
        const std::size_t got = f.readBytes(block.data(), want * recordSize) / recordSize;
        for (std::size_t r = 0; r < got; ++r) {
            DecodeTraceHeader(block.data() + r * recordSize, SampleFormat, h);
            look(static_cast<std::int64_t>(++done), h);
        }
        // A file that ends early stops the pass, yet the result is still true; a caller that needs
        // the full count has to count the calls of look.
        if (got < want) break;
    }
    ClearIOResult();
    return true;
}

// The calls of look overlap in time and come in no fixed order, so it may write only to places of
// its own trace or worker.
bool ScanTraceHeadersInParallel(const std::string& dataFile, int threads,
                                const std::function<void(int worker, std::int64_t, const TraceHeader&)>& look,
                                std::int64_t& traces)
{
    traces = 0;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    const int fd = recordSize == 0 ? -1 : ::open(NameForReading(ResolveExistingPath(dataFile)).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::int64_t wanted = std::max(NumberOfTraces, 0);
    const auto perBlock = static_cast<std::int64_t>(std::max<std::size_t>(1, (std::size_t(1) << 20) / recordSize));
    // Rounded up, so that the remainder gets a block: 600 traces at 256 per block make 3 blocks,
    // the last with 88.
    const int blocks = static_cast<int>(std::min<std::int64_t>((wanted + perBlock - 1) / perBlock, INT_MAX));
    const int format = SampleFormat;
    // Records read of each block: a block cut short by the end of the file ends the traces.
    std::vector<std::int64_t> got(static_cast<std::size_t>(blocks), 0);
    threads = std::max(threads, 1);
    // One buffer per worker, reused from block to block, so threads do not share memory while
    // reading.
    std::vector<std::vector<unsigned char>> buffers(static_cast<std::size_t>(threads));
    ParallelFor(blocks, threads, [&](int block, int worker) {
        std::vector<unsigned char>& buffer = buffers[static_cast<std::size_t>(worker)];
        const std::int64_t first = std::int64_t(block) * perBlock;
        const auto count = static_cast<std::size_t>(std::min(perBlock, wanted - first));
        buffer.resize(count * recordSize);
        std::size_t bytes = 0;
        while (bytes < buffer.size()) {
            // pread takes its own offset and leaves the file position alone, which lets all
            // threads use one descriptor. It may deliver less than asked, hence the loop; an
            // interrupted call is repeated, while an error or the end of the file ends the block.
            const ssize_t part = ::pread(fd, buffer.data() + bytes, buffer.size() - bytes,
                                         static_cast<off_t>(first * static_cast<std::int64_t>(recordSize)) + static_cast<off_t>(bytes));
            if (part < 0 && errno == EINTR) continue;
            if (part <= 0) break;
            bytes += static_cast<std::size_t>(part);
        }
        TraceHeader h{};
        const std::size_t records = bytes / recordSize;
        for (std::size_t r = 0; r < records; ++r) {
            DecodeTraceHeader(buffer.data() + r * recordSize, format, h);
            look(worker, first + static_cast<std::int64_t>(r) + 1, h);
        }
        // Each block writes its own slot, so no lock is needed.
        got[static_cast<std::size_t>(block)] = static_cast<std::int64_t>(records);
    });
    ::close(fd);
    // Only the stretch without a gap counts: with 256 per block, results of 256, 100 and 88 give
    // 356 traces. look may already have been called for traces of the later block, and a caller
    // should disregard what it found beyond the count.
    for (int block = 0; block < blocks; ++block) {
        traces += got[static_cast<std::size_t>(block)];
        if (got[static_cast<std::size_t>(block)] < perBlock) break;
    }
    traces = std::min(traces, wanted);
    return true;
}

std::vector<std::int16_t> ReadTraceMarkers(const std::string& dataFile)
{
    std::vector<std::int16_t> markers;
    // The sequential scan delivers traces in file order, which push_back relies on for the entry
    // of trace i to be i - 1. A file that ends early gives a shorter list.
    ScanTraceHeaders(dataFile, [&](std::int64_t, const TraceHeader& h) { markers.push_back(std::int16_t(h.Marker)); });
    return markers;
}
