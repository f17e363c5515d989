/*
 * Turns the NWF, CSP and OSU header blocks and the string-based UTSI header into the shared header
 * values, and offers byte skipping and a text search. The block readers fetch their bytes through
 * ReadHeaderBlock, and counts taken from a file pass SampleCountFits before they are narrowed to
 * 16 bits. Header values are stored only after the last check that can refuse the file. Import
 * options such as SwapBytes, ReadTraceIncFlag and TimeDimension are read from shared state, so
 * they must be set before a reader is called.
 */
#include "import/headers/BinaryHeaders.h"

#include "base/ByteOrder.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"

#include <bit>
#include <vector>

namespace {

constexpr int SkipLimit = 200000;

// Reads the whole header block at f's position; false, after refusing the file, when the
// file is too short for it.
bool ReadHeaderBlock(RecordFile& f, std::uint8_t* block, int size, const char* formatName)
{
    // The size is compared with the bytes left from the current position, not with the whole file.
    if (f.byteSize() - f.bytePosition() < size) {
        RefuseForeignFile(f.fileName(), std::string("shorter than the ") + std::to_string(size) + "-byte " +
                                            formatName + " header");
        return false;
    }
    f.readBytes(block, static_cast<std::size_t>(size));
    return true;
}

// Takes 64 bits so that a negative or very large count arrives here unchanged and is refused. The
// callers cast to 16 bits only after true, when the value is known to fit.
bool SampleCountFits(const std::string& fileName, std::int64_t samples)
{
    if (samples >= 1 && samples <= MaxSamplesPerTrace) return true;
    RefuseForeignFile(fileName, std::to_string(samples) + " samples per trace (1 to 65000 can be read)");
    return false;
}

// A number of a UTSI string; an empty string gives false silently, a string that is no
// number gives false and a note.
bool StringNumber(const std::string& text, const char* what, const std::string& fileName, double& value)
{
    if (text.empty()) return false;
    if (TryTextToFloat(text, '.', value)) return true;
    AddImportHeaderNote(fileName, std::string(what) + " '" + text + "' is no number - not taken");
    return false;
}

// The items of an OSU field separated by commas (item 0 before the first comma).
std::string CommaItem(const std::string& field, int item)
{
    std::size_t start = 0;
    for (int i = 0; i < item; ++i) {
        start = field.find(',', start);
        if (start == std::string::npos) return std::string();
        ++start;
    }
    // When no further comma follows, find gives npos and the count still reaches past the end, so
    // the rest is returned: item 3 of "a,b,c,7;" is "7;", with the closing semicolon.
    return field.substr(start, field.find(',', start) - start);
}

} // namespace

bool ReadNwfHeader(RecordFile& f)
{
    std::uint8_t block[NwfHeaderSize];
    if (!ReadHeaderBlock(f, block, NwfHeaderSize, "NWF")) return false;
    const std::int32_t traces = LongIntFromBytes(block, false);
    const std::int32_t samples = LongIntFromBytes(block + 4, false);
    const std::int32_t frequency = LongIntFromBytes(block + 8, false);
    const std::int32_t start = LongIntFromBytes(block + 12, false);

    const std::string& name = f.fileName();
    if (!SampleCountFits(name, samples)) return false;
    // The size is worked out in 64 bits: 65000 samples make 130000 bytes per trace, and 20000 such
    // traces make 2600000000 bytes, more than a 32-bit integer holds. The sum below counts the
    // header from byte 0, so it must lie at the start of the file.
    const std::int64_t traceBytes = std::int64_t(samples) * 2;
    if (traces < 0 || NwfHeaderSize + std::int64_t(traces) * traceBytes > f.byteSize()) {
        RefuseForeignFile(name, std::to_string(traces) + " traces of " + std::to_string(samples) +
                                    " samples do not fit into the file");
        return false;
    }
    NumberOfTraces = traces;
    SamplesPerTrace = static_cast<std::uint16_t>(samples);
    // A frequency of 400 gives an interval of 1000 / 400 = 2.5.
    if (frequency != 0) TimeIncrement = 1000.0f / static_cast<float>(frequency);
    StartTime = start;
    // The header holds a sampling frequency in MHz, so 1000 / f is in ns; it is taken in the
    // time unit chosen for the import, which is right only in ns.
    if (frequency != 0 && TimeDimension != "ns")
        AddImportHeaderNote(name, "NWF holds the interval as a sampling frequency of " + std::to_string(frequency) +
                                      " MHz: 1000 / " + std::to_string(frequency) + " = " + ShortNumberText(TimeIncrement) +
                                      " is the interval in ns, read here as " + ShortNumberText(TimeIncrement) + " " +
                                      std::string(TimeDimension) + " - import it with the time unit ns");
    return true;
}

bool ReadCspHeader(RecordFile& f)
{
    std::uint8_t block[CspHeaderSize];
    if (!ReadHeaderBlock(f, block, CspHeaderSize, "CSP")) return false;
    // Offset 14 is not aligned for a float, so the four bytes are first assembled into an integer
    // whose bits are then reinterpreted.
    const float interval = std::bit_cast<float>(LongWordFromBytes(block + 14, false));
    const std::uint16_t samples = WordFromBytes(block + 26, false);
    const std::int16_t delay = SmallIntFromBytes(block + 28, false);
    if (!SampleCountFits(f.fileName(), samples)) return false;
    TimeIncrement = interval * 1000.0f;
    SamplesPerTrace = samples;
    // The delay is a signed number of samples and needs the new TimeIncrement: -20 samples at 0.5
    // give -10.
    StartTime = delay * TimeIncrement;
    return true;
}

void ReadLengthPrefixedString(RecordFile& f, std::string& s)
{
    s.clear();
    std::uint8_t length = 0;
    if (f.readBytes(&length, 1) != 1) return;
    s.resize(length);
    // The first resize makes room for the stated length, at most 255; this one cuts the string to
    // the bytes that really arrived.
    s.resize(f.readBytes(s.data(), length));
    RemoveBlanksTabsNulls(s);
}

bool ReadUtsiHeader(RecordFile& f)
{
    const std::string& name = f.fileName();
    // Values are taken only when the whole header could be read.
    std::uint16_t samples = 256;
    std::uint16_t bits = 16;
    float separation = 0.0f;
    float traceIncrement = 0.0f;
    bool traceIncrementRead = false;
    // Starts from the current value, so storing it at the end changes nothing unless string 16 was
    // taken. The antenna separation, in contrast, falls back to 0.
    double startTime = StartTime;

    std::string s[21]; // strings 1..20
    auto readStrings = [&](int first, int last) {
        for (int i = first; i <= last; ++i) ReadLengthPrefixedString(f, s[i]);
    };
    auto atEnd = [&] { return f.atEnd(); };

    readStrings(1, 6);
    std::uint8_t bytes[5] = {};
    f.readBytes(bytes, 5);
    // The second of the five single bytes gives the time range unless string 8 holds a number: a
    // byte of 4 makes 20 * 4 + 20 = 100.
    float timeRange = 20.0f * bytes[1] + 20.0f;
    double value = 0.0;

    // Each group from here on is read only while bytes remain, so a header may end early and the
    // values of the later groups keep their defaults. The last string of a group carries the
    // value.
    if (!atEnd()) {
        readStrings(7, 8);
        if (StringNumber(s[8], "time range", name, value)) timeRange = static_cast<float>(value);
    }
    if (!atEnd()) {
        readStrings(9, 12);
        if (ReadTraceIncFlag && StringNumber(KeepNumberChars(s[12]), "trace spacing", name, value)) {
            // The spacing is scaled from thousandths of a metre to the distance unit in use: 50
            // becomes 0.05 with 1 unit per metre and 5 with 100.
            traceIncrement = static_cast<float>(value * DistanceUnitsPerMeter() / 1000.0);
            traceIncrementRead = true;
        }
    }
    if (!atEnd()) {
        readStrings(13, 14);
        if (StringNumber(s[14], "antenna separation", name, value)) separation = static_cast<float>(value);
    }
    if (!atEnd()) {
        readStrings(15, 16);
        // The sign is turned round: "12.5" in the header becomes a start time of -12.5.
        if (ReadStartTimeFlag && StringNumber(s[16], "start time", name, value)) startTime = -value;
    }
    std::int32_t count = 0;
    if (!atEnd()) {
        readStrings(17, 18);
        if (!s[18].empty()) {
            if (!TryTextToInt(s[18], count)) {
                RefuseForeignFile(name, "samples per trace '" + s[18] + "' is no number");
                return false;
            }
            // A stated 0 means the default count and has to be replaced before the range check,
            // which would refuse it.
            if (count == 0) count = 256;
            if (!SampleCountFits(name, count)) return false;
            samples = static_cast<std::uint16_t>(count);
        }
    }
    if (!atEnd()) {
        readStrings(19, 20);
        if (!s[20].empty()) {
            if (!TryTextToInt(s[20], count) || (count != 16 && count != 32)) {
                RefuseForeignFile(name, "bits per sample '" + s[20] + "' (16 or 32 can be read)");
                return false;
            }
            bits = static_cast<std::uint16_t>(count);
        }
    }
    // Running into the end of the file is accepted here, so an I/O result left by a short read
    // must not reach the caller.
    ClearIOResult();

    StoreCommentText(s[4] + " " + s[5] + " " + s[6]);
    TimeRange = timeRange;
    if (traceIncrementRead) {
        TraceIncrement = traceIncrement;
        // A spacing of 0 or below is stored but does not count as read.
        if (TraceIncrement > 0.0f) TraceIncrementNotRead = false;
    }
    StartTime = startTime;
    ShotReceiverDistance = separation;
    SamplesPerTrace = samples;
    ForeignBitsPerSample = bits;
    // Uses the values stored just above; the sample count is at least 1 here. A range of 100 over
    // 256 samples gives 0.390625.
    TimeIncrement = TimeRange / SamplesPerTrace;
    return true;
}

bool ReadOsuHeader(RecordFile& f, float& amplitudeFactor)
{
    amplitudeFactor = 16.0f;
    f.seek(0);
    std::uint8_t block[OsuHeaderSize];
    if (!ReadHeaderBlock(f, block, OsuHeaderSize, "OSU")) return false;
    const std::string& name = f.fileName();

    // Fields 1..13, each ended by ";" (which belongs to the field), within the header.
    const std::string header(reinterpret_cast<const char*>(block), OsuHeaderSize);
    std::string field;
    std::size_t start = 0;
    // After a full run field holds the thirteenth field. If the header has fewer, field is
    // cleared, both items below come out empty and the defaults stay.
    for (int n = 1; n <= 13; ++n) {
        const std::size_t end = header.find(';', start);
        if (end == std::string::npos) {
            AddImportHeaderNote(name, "fewer than 13 header fields - default scaling and time range");
            field.clear();
            break;
        }
        field = header.substr(start, end + 1 - start);
        start = end + 1;
    }

    const std::string a = KeepFloatChars(CommaItem(field, 2));
    const std::string b = KeepFloatChars(CommaItem(field, 3));
    double value = 0.0;
    if (!a.empty() && SwapBytes && StringNumber(a, "amplitude scale", name, value)) {
        // A scale of 0.5 gives a step of 0.256 / 5 = 0.0512 and a factor of 19.53125; a negative
        // scale gives a negative step and so falls back to 16.
        const double step = 0.256 / (10.0 * value);
        amplitudeFactor = step > 0.0 ? static_cast<float>(1.0 / step) : 16.0f;
    }
    // An item of 5e-9 gives a range of 5e-9 * 20 * 1e9 = 100, and over 500 samples an interval of
    // 0.2. Without the item the range already set is used.
    if (!b.empty() && StringNumber(b, "time range", name, value)) TimeRange = static_cast<float>(value * 20.0 * 1e9);
    SamplesPerTrace = OsuSamplesPerTrace;
    TimeIncrement = TimeRange / OsuSamplesPerTrace;
    f.seek(OsuHeaderSize);
    return true;
}

void SkipHeaderBytes(RecordFile& f, int count)
{
    if (count <= 0 || count > SkipLimit) return;
    std::vector<std::uint8_t> discard(static_cast<std::size_t>(count));
    f.readBytes(discard.data(), discard.size());
}

void FindTextInFile(RecordFile& f, const std::string& text, std::int64_t& position)
{
    position = 0;
    const std::size_t m = text.size();
    if (m == 0) return;
    // Longest proper prefix of text[0..i] that is also its suffix: where a partial match
    // goes on after a mismatch.
    std::vector<std::size_t> fallback(m, 0);
    // For "ABAC" the table is 0, 0, 1, 0. In "ABABAC" the second B breaks the match after "ABA";
    // the table keeps its last A as a new beginning, so the text is still found without reading
    // any byte twice.
    for (std::size_t i = 1, k = 0; i < m; ++i) {
        while (k > 0 && text[i] != text[k]) k = fallback[k - 1];
        if (text[i] == text[k]) ++k;
        fallback[i] = k;
    }
    // Kept outside the block loop, so a text that straddles two blocks is found as well.
    std::size_t matched = 0;
    auto feed = [&](char c) {
        while (matched > 0 && c != text[matched]) matched = fallback[matched - 1];
        if (c == text[matched]) ++matched;
        return matched == m;
    };

    std::int64_t offset = f.bytePosition();
    std::vector<char> block(65536);
    for (;;) {
        const std::size_t got = f.readBytes(block.data(), block.size());
        for (std::size_t i = 0; i < got; ++i) {
            if (feed(block[i])) {
                position = offset + static_cast<std::int64_t>(i) + 1;
                // The block holding the match may have been a short read, and the file stands
                // behind the whole block, so the I/O result is cleared before the file is set back
                // to the match.
                ClearIOResult();
                f.seek(position);
                return;
            }
        }
        offset += static_cast<std::int64_t>(got);
        if (got < block.size()) break;
    }
    ClearIOResult();
    // At most m - 1 blanks are tried, as at least one character must come from the file. For "GAIN
    // " a file of 100 bytes ending in "GAIN" gives position 101, one past its size.
    for (std::size_t i = 0; i + 1 < m && matched > 0; ++i) {
        if (feed(' ')) {
            position = offset + static_cast<std::int64_t>(i) + 1;
            return;
        }
    }
}
