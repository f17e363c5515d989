#include "import/readers/SegyReader.h"

#include "import/readers/SampleConversion.h"

#include "base/ByteOrder.h"
#include "base/NumericHelpers.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "headers/MarkerComments.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/RecordingUnits.h"
#include "import/headers/HeaderFields.h"
#include "import/headers/SegyHeaders.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

template <typename T> T littleEndian(const std::uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> T finiteOrZero(T v) { return std::isfinite(v) ? v : T{}; }

// Values of a float code that are no usable sample become 0.
float usable(double v)
{
    const double m = std::fabs(v);
    return (m >= 1e20 || m < 1e-20 || std::isnan(v)) ? 0.0f : static_cast<float>(v);
}

} // namespace

double SegyScalarFactor(double scalar)
{
    if (scalar > 0.0) return scalar;
    if (scalar < 0.0) return 1.0 / std::fabs(scalar);
    return 1.0;
}

SegyTraceFields DecodeSegyTraceHeader(const std::uint8_t* h, bool swap, bool prism, bool unsignedCoordinates)
{
    SegyTraceFields t;
    auto i32 = [&](int byte) { return LongIntFromBytes(h + byte - 1, swap); };
    auto i16 = [&](int byte) { return SmallIntFromBytes(h + byte - 1, swap); };
    auto u16 = [&](int byte) { return WordFromBytes(h + byte - 1, swap); };
    auto coordinate = [&](int byte) {
        return unsignedCoordinates ? static_cast<double>(LongWordFromBytes(h + byte - 1, swap)) : static_cast<double>(i32(byte));
    };
    t.FieldRecord = i32(9);
    t.TraceInRecord = i32(13);
    t.Offset = i32(37);
    t.ReceiverElevation = i32(41);
    t.PrismShotElevation = finiteOrZero(littleEndian<float>(h + 40));
    t.SourceElevation = i32(45);
    t.ReceiverDatum = i32(53);
    t.SourceDatum = i32(57);
    t.ElevationScalar = i16(69);
    t.CoordinateScalar = i16(71);
    t.SourceX = coordinate(73);
    t.SourceY = coordinate(77);
    t.GroupX = coordinate(81);
    t.GroupY = coordinate(85);
    t.CoordinateUnits = i16(89);
    t.Delay = i16(109);
    t.Samples = u16(115);
    t.Interval = u16(117);
    t.Day = i16(159);
    t.Hour = i16(161);
    t.Minute = i16(163);
    t.Second = i16(165);
    t.Microseconds = i32(214);
    if (prism) {
        t.PrismShotX = finiteOrZero(littleEndian<double>(h + 182));
        t.PrismShotY = finiteOrZero(littleEndian<double>(h + 190));
        t.PrismMarkerFlag = i16(237);
        t.PrismMarkerValue = u16(239);
    } else {
        t.Ensemble = i32(185);
        t.MarkerEvent = i32(193);
    }
    return t;
}

int SegySampleBytes(int code)
{
    switch (code) {
    case 3: return 2;
    case 8: return 1;
    case 6: return 8;
    case 7: case 9: case 11: case 12: case 15: case 16: return 0;
    default: return 4;
    }
}

void DecodeSegySamples(const SegySampleCoding& c, const std::uint8_t* raw, float* out, int count)
{
    const bool swap = c.swap;
    switch (c.code) {
    case 3:
        if (c.unsigned16)
            WordsToSamples(raw, out, count, swap, true, -32768, 1.0f);
        else
            WordsToSamples(raw, out, count, swap, false, 0, 1.0f);
        break;
    case 2: LongsToSamples(raw, out, count, swap, c.scaling); break;
    case 8:
        for (int k = 0; k < count; ++k) out[k] = static_cast<float>(static_cast<std::int8_t>(raw[k])) * c.scaling;
        break;
    case 6:
        for (int k = 0; k < count; ++k) {
            std::uint8_t b[8];
            std::memcpy(b, raw + 8 * k, 8);
            if (swap) std::reverse(b, b + 8);
            out[k] = usable(littleEndian<double>(b)) * c.scaling;
        }
        break;
    default: {
        // Code 5 is always IEEE; code 1 and the other four-byte codes are IBM with the "IBM"
        // box, else IEEE, big-endian ones halved.
        FloatWordCoding coding;
        coding.bigEndian = swap;
        coding.ibm = c.code != 5 && c.ibm;
        coding.halved = c.code != 5 && !c.ibm && swap && !c.ieeeAsStored;
        coding.usableOnly = true;
        coding.scaling = c.scaling;
        FloatWordsToSamples(raw, out, count, coding);
        break;
    }
    }
}

namespace {

// The magnitudes a float sample may have (the samples outside become 0).
bool usableMagnitude(double m) { return m >= 1e-20 && m < 1e20; }

double ibmWordValue(std::uint32_t w)
{
    const double fraction = static_cast<double>(w & 0xFFFFFFu) / 16777216.0;
    const double v = std::ldexp(fraction, 4 * (static_cast<int>((w >> 24) & 0x7Fu) - 64));
    return (w & 0x80000000u) ? -v : v;
}

bool ibmWordPossible(std::uint32_t w)
{
    return (w & 0xF00000u) != 0 && usableMagnitude(std::fabs(ibmWordValue(w)));
}

double ieeeWordValue(std::uint32_t w) { return static_cast<double>(std::bit_cast<float>(w)); }

bool ieeeWordPossible(std::uint32_t w)
{
    const std::uint32_t exponent = (w >> 23) & 0xFFu;
    return exponent != 0 && exponent != 0xFFu && usableMagnitude(std::fabs(ieeeWordValue(w)));
}

// Sum of squared second differences over sum of squared first differences, over all traces:
// small for traces that run smoothly, large for values that jump or bend; the same for any
// scale and offset of the values.
template <typename Value>
double roughness(const std::vector<std::vector<std::uint32_t>>& traces, Value value)
{
    double second = 0.0, first = 0.0;
    for (const auto& trace : traces) {
        std::vector<double> v(trace.size());
        for (std::size_t i = 0; i < trace.size(); ++i) {
            const double x = value(trace[i]);
            v[i] = std::isfinite(x) && usableMagnitude(std::fabs(x)) ? x : 0.0;
        }
        for (std::size_t i = 1; i < v.size(); ++i) {
            const double d1 = v[i] - v[i - 1];
            first += d1 * d1;
            if (i + 1 < v.size()) {
                const double d2 = v[i + 1] - 2.0 * v[i] + v[i - 1];
                second += d2 * d2;
            }
        }
    }
    return first > 0.0 ? second / first : 0.0;
}

} // namespace

CodeOneReading ChooseCodeOneReading(const std::vector<std::vector<std::uint32_t>>& traces)
{
    long words = 0, ibmImpossible = 0, ieeeImpossible = 0;
    for (const auto& trace : traces)
        for (const std::uint32_t w : trace) {
            if ((w & 0x7FFFFFFFu) == 0) continue; // zero in both readings
            ++words;
            ibmImpossible += !ibmWordPossible(w);
            ieeeImpossible += !ieeeWordPossible(w);
        }
    CodeOneReading r;
    const std::string of = " of " + std::to_string(words) + " values ";
    if (words == 0) {
        r.why = "no non-zero sample tells IBM from IEEE - read as IBM floats";
        return r;
    }
    if (ieeeImpossible > ibmImpossible) {
        r.why = "read as IBM floats: as IEEE singles " + std::to_string(ieeeImpossible) + of + "are no usable numbers";
        return r;
    }
    if (ibmImpossible - ieeeImpossible >= std::max(1L, words / 1000)) {
        r.ibm = false;
        r.why = "read as IEEE singles: as IBM floats " + std::to_string(ibmImpossible) + of +
                "are unnormalised or out of range";
        return r;
    }
    const double ibmRoughness = roughness(traces, ibmWordValue);
    const double ieeeRoughness = roughness(traces, ieeeWordValue);
    r.ibm = !(ieeeRoughness < 0.5 * ibmRoughness);
    // IEEE is taken only when it is clearly (twice) smoother; otherwise format code 1 means IBM.
    const std::string either = ": the samples are valid numbers read either way, ";
    if (!r.ibm)
        r.why = "read as IEEE singles" + either + "but the traces run more than twice as smoothly read as IEEE singles";
    else if (ibmRoughness < 0.9 * ieeeRoughness)
        r.why = "read as IBM floats" + either + "and the traces run more smoothly read as IBM floats";
    else if (ieeeRoughness < 0.9 * ibmRoughness)
        r.why = "read as IBM floats, as the code says" + either +
                "and the traces run only a little more smoothly read as IEEE singles (less than twice)";
    else
        r.why = "read as IBM floats, as the code says" + either + "and the traces run as smoothly either way";
    return r;
}

// --- The readers -----------------------------------------------------------------------------

namespace {

class SegyReader final : public FormatReader {
public:
    explicit SegyReader(bool prism) : prism_(prism) {}

    bool splitsAtMaxTracesPerFile() const override { return !prism_; }
    // Group (or source) coordinates in metres or feet; not angles (seconds of arc, degrees).
    bool recordsReceiverPositions() const override
    {
        return !prism_ && !CoordSecInDegreeChecked && !ImportRecordingPositionsAngular;
    }
    // Every sample code but the 16-bit integers of code 3.
    bool appliesAmplitudeFactor() const override { return true; }

    void startRun(ImportRunState&) override
    {
        lastMarkerValue_ = 0;
        keptStartTime_ = 0.0;
        swapChosen_ = SwapBytes;
    }

    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;

private:
    bool readTraceHeader(ImportRunState& run, SegyTraceFields& t);
    // Whether the first trace header (at the read position, which is kept) gives a sample interval.
    bool firstTraceGivesInterval(ImportRunState& run);
    void takeFileValues(ImportRunState& run, const SegyTraceFields& t, bool fileLevel);
    void setTraceHeader(ImportRunState& run, const SegyTraceFields& t);
    void setCoordinates(const SegyTraceFields& t);
    void trackReceiverPath(ImportRunState& run);
    void traceIncrementFromDistances(ImportRunState& run);
    int sampleCode(const ImportRunState& run) const;
    struct Framing;
    Framing frameTraces(const ImportRunState& run, std::int64_t dataStart, int firstCount, int fixedCount,
                        int bytes) const;
    bool checkFraming(ImportRunState& run, std::int64_t dataStart, int fileHeaderCount, int bytes);
    void chooseCodeOneReading(ImportRunState& run, std::int64_t dataStart);

    bool prism_;
    bool headerSwap_ = false;  // byte order of the trace headers
    bool sampleSwap_ = false;  // byte order of the samples
    bool intervalFound_ = false; // the text header gave the trace interval
    std::int64_t inputBytes_ = 0;
    std::int32_t lastMarkerValue_ = 0;
    double keptStartTime_ = 0.0; // start time of the output, for the next file it combines
    double pathX_ = 0.0, pathY_ = 0.0, pathLength_ = 0.0;
    double firstDistance_ = 0.0;
    bool swapChosen_ = false;  // "swap bytes" as the window set it for the run
    int fixedCount_ = 0;       // > 0: every trace has this many samples, whatever its header states
    std::int64_t endAt_ = 0;   // > 0: the traces of the file end at this byte
    bool postStack_ = false;   // no trace holds receiver coordinates: the receivers take the source's
    bool codeOneIbm_ = true;   // samples of code 1 are IBM floats (else IEEE singles)
    bool codeOneByBox_ = false; // the reading of code 1 is the "IBM" box's, as the user set it
};

// How the traces of a file lie one after the other.
struct SegyReader::Framing {
    std::int64_t traces = 0;    // whole traces in the file up to where the framing stops
    std::int64_t end = 0;       // the byte after the last of them
    bool fits = false;          // the traces end at the end of the file, or leave less than a trace
    int statedCount = 0;        // the first trace-header count that differs from the file header's
    bool disagreeingFirst = false; // a trace before the stop was framed by such a count
    bool disagreementOverruns = false; // the framing stops at a trace whose differing count runs past the end
    int firstCount = 0;         // samples of the first trace
    bool cutShort = false;      // the framing stops at a trace that runs past the end of the file
    bool everyHeaderStates = true; // every trace header read states the count it was framed with
    bool groupCoordinates = false;  // some trace holds receiver (group) coordinates
    bool sourceCoordinates = false; // some trace holds source coordinates
};

// Walks over the trace headers from dataStart as the trace step reads them (each trace of the
// length its header states with "read traceheader", or fixedCount when that is set), reading
// only the headers. fileCount: the file header's count (0 when there is none).
SegyReader::Framing SegyReader::frameTraces(const ImportRunState& run, std::int64_t dataStart, int fileCount,
                                            int fixedCount, int bytes) const
{
    Framing r;
    r.end = dataStart;
    const int fd = ::open(run.InputFilePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return r;
    std::int64_t pos = dataStart;
    int count = fixedCount > 0 ? fixedCount : fileCount;
    // The headers come from blocks of the file read whole: one system call per block, not
    // per trace.
    // Not cleared (what is read is what is looked at), and no larger than the file.
    ByteBlock block(static_cast<std::size_t>(
        std::clamp<std::int64_t>(inputBytes_ - dataStart, SegyTraceHeaderSize, std::int64_t(1) << 20)));
    std::int64_t blockStart = 0, blockBytes = 0;
    const auto headerAt = [&](std::int64_t at) -> const std::uint8_t* {
        if (at < blockStart || at + SegyTraceHeaderSize > blockStart + blockBytes) {
            ssize_t got;
            do {
                got = ::pread(fd, block.data(), block.size(), at);
            } while (got < 0 && errno == EINTR);
            blockStart = at;
            blockBytes = got < 0 ? 0 : got;
            if (blockBytes < SegyTraceHeaderSize) return nullptr;
        }
        return block.data() + (at - blockStart);
    };
    auto overruns = [&](int n) { return n <= 0 || pos + SegyTraceHeaderSize + std::int64_t{n} * bytes > inputBytes_; };
    for (;;) {
        if (inputBytes_ - pos <= SegyTraceHeaderSize) {
            r.fits = true;
            break;
        }
        const std::uint8_t* h = headerAt(pos);
        if (!h) break;
        const SegyTraceFields t = DecodeSegyTraceHeader(h, headerSwap_, prism_, UnsignedCoordinatesChecked);
        if (fixedCount <= 0 && t.Samples > 0 && t.Samples != count &&
            (ReadTraceHeaderChecked || (r.traces == 0 && count <= 0))) {
            const bool differs = fileCount > 0 && t.Samples != fileCount;
            if (overruns(t.Samples)) {
                // Bytes at the end that cannot hold a trace of the count so far are a tail, not a trace.
                r.fits = overruns(count);
                r.disagreementOverruns = !r.fits && differs;
                if (differs && r.statedCount == 0) r.statedCount = t.Samples;
                break;
            }
            if (differs) {
                if (r.statedCount == 0) r.statedCount = t.Samples;
                r.disagreeingFirst = true;
            }
            count = t.Samples;
        }
        if (r.traces == 0) r.firstCount = count;
        r.everyHeaderStates = r.everyHeaderStates && t.Samples == count;
        if (overruns(count)) { // a trace cut short at the end of the file
            r.cutShort = true;
            break;
        }
        r.groupCoordinates = r.groupCoordinates || t.GroupX != 0.0 || t.GroupY != 0.0;
        r.sourceCoordinates = r.sourceCoordinates || t.SourceX != 0.0 || t.SourceY != 0.0;
        ++r.traces;
        pos += SegyTraceHeaderSize + std::int64_t{count} * bytes;
        r.end = pos;
    }
    ::close(fd);
    return r;
}

// Frames the traces of the file before any is read. Trace headers that state a count other
// than the file header's must agree with the length of the file. When they do not and the
// file header's count does, that count holds for every trace. When neither does, the file
// ends before the first trace whose count runs past its end if every trace before it has the
// file header's count; otherwise the file is refused (false). Both ways name both counts, so
// that no trace is read from the wrong place.
bool SegyReader::checkFraming(ImportRunState& run, std::int64_t dataStart, int fileHeaderCount, int bytes)
{
    fixedCount_ = 0;
    endAt_ = 0;
    postStack_ = false;
    Framing f = frameTraces(run, dataStart, fileHeaderCount, 0, bytes);
    const bool disagrees = f.disagreeingFirst || f.disagreementOverruns;
    // A framing that leaves bytes at the end fits less well than one that ends with the file.
    const auto exact = [this](const Framing& g) { return g.fits && g.end == inputBytes_; };
    if (!exact(f) && disagrees && fileHeaderCount > 0 && ReadFileHeaderChecked) {
        const Framing byFileHeader = frameTraces(run, dataStart, fileHeaderCount, fileHeaderCount, bytes);
        const std::string counts = "file header " + std::to_string(fileHeaderCount) + ", trace headers " +
                                   std::to_string(f.statedCount) + " samples per trace";
        if (f.fits && !exact(byFileHeader)) {
            // The trace headers frame the file as well as the file header does: read as they state.
        } else if (!exact(byFileHeader) && f.cutShort && f.traces > 0 && f.everyHeaderStates) {
            // A file cut short inside a trace: every complete trace, and the one cut short, states
            // the count that frames them. The trace cut short ends the file (the driver reports
            // its bytes).
            AddImportHeaderNote(run.InputFilePath, counts + " - the trace headers frame the " +
                                                       std::to_string(f.traces) + " complete traces");
        } else if (byFileHeader.fits) {
            fixedCount_ = fileHeaderCount;
            f = byFileHeader;
            AddImportHeaderNote(run.InputFilePath, counts + " - the file's length fits " +
                                                       std::to_string(fileHeaderCount) + ", read for every trace");
        } else if (f.disagreeingFirst || f.traces == 0) {
            RefuseForeignFile(run.InputFilePath, counts + " - the file's length fits neither");
            return false;
        } else {
            endAt_ = f.end;
            const std::string text = counts + " from trace " + std::to_string(f.traces + 1) +
                                     " on - the file ends after trace " + std::to_string(f.traces);
            ShowErrorOK("error during checking traceheader values - " + run.InputFilePath + ": " + text);
            AddImportHeaderNote(run.InputFilePath, text);
        }
    }
    if (f.firstCount > 0) run.InputSampleCount = f.firstCount;
    if (!prism_ && !SEGYIgnoreGroupCoordChecked && f.traces > 0 && !f.groupCoordinates && f.sourceCoordinates) {
        postStack_ = true;
        AddImportHeaderNote(run.InputFilePath, "no trace holds receiver (group) coordinates - the receivers take the "
                                               "source coordinates");
    }
    return true;
}

// Code 1: IBM floats or IEEE singles. The "IBM" box decides when the user has set it; else
// the samples of the first traces do (ChooseCodeOneReading), and the report says which
// reading was taken and why.
void SegyReader::chooseCodeOneReading(ImportRunState& run, std::int64_t dataStart)
{
    codeOneByBox_ = IEEEBooleanSetByUser;
    if (codeOneByBox_) {
        codeOneIbm_ = IEEEBooleanChecked;
        AddImportHeaderNote(run.InputFilePath, std::string("sample format code 1 read as ") +
                                                   (codeOneIbm_ ? "IBM floats" : "IEEE singles") +
                                                   " as the \"IBM\" box says");
        return;
    }
    constexpr int TracesLooked = 24, SamplesLooked = 4096;
    RecordFile& f = run.InputFile;
    const std::int64_t end = endAt_ > 0 ? endAt_ : inputBytes_;
    std::vector<std::vector<std::uint32_t>> traces;
    std::vector<std::uint8_t> raw;
    std::int64_t pos = dataStart;
    int count = run.InputSampleCount;
    for (int k = 0; k < TracesLooked && pos + SegyTraceHeaderSize < end; ++k) {
        std::uint8_t h[SegyTraceHeaderSize];
        f.seek(pos);
        if (f.readBytes(h, sizeof h) != sizeof h) break;
        const SegyTraceFields t = DecodeSegyTraceHeader(h, headerSwap_, prism_, UnsignedCoordinatesChecked);
        if (fixedCount_ > 0)
            count = fixedCount_;
        else if (k > 0 && ReadTraceHeaderChecked && t.Samples > 0)
            count = t.Samples;
        if (count <= 0 || pos + SegyTraceHeaderSize + 4 * std::int64_t{count} > end) break;
        const int n = std::min(count, SamplesLooked);
        raw.resize(4 * std::size_t(n));
        if (f.readBytes(raw.data(), raw.size()) != raw.size()) break;
        std::vector<std::uint32_t> words(static_cast<std::size_t>(n));
        for (std::size_t i = 0; i < words.size(); ++i) {
            const std::uint8_t* b = raw.data() + 4 * i;
            words[i] = sampleSwap_ ? (std::uint32_t{b[0]} << 24 | std::uint32_t{b[1]} << 16 | std::uint32_t{b[2]} << 8 | b[3])
                                   : (std::uint32_t{b[3]} << 24 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[1]} << 8 | b[0]);
        }
        traces.push_back(std::move(words));
        pos += SegyTraceHeaderSize + 4 * std::int64_t{count};
    }
    ClearIOResult();
    f.seek(dataStart);
    const CodeOneReading reading = ChooseCodeOneReading(traces);
    codeOneIbm_ = reading.ibm;
    AddImportHeaderNote(run.InputFilePath, "sample format code 1 " + reading.why);
}

int SegyReader::sampleCode(const ImportRunState& run) const
{
    if (prism_ || ReadFileHeaderChecked) return run.InputSampleCode;
    static constexpr int WindowCodes[] = {1, 2, 3, 2, 5, 8};
    const int item = SEGYDataFormatIndex;
    return item >= 0 && item < 6 ? WindowCodes[item] : run.InputSampleCode;
}

bool SegyReader::firstTraceGivesInterval(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    const std::int64_t at = f.bytePosition();
    SegyTraceFields t;
    const bool given = readTraceHeader(run, t) && t.Interval > 0;
    f.seek(at);
    ClearIOResult();
    return given;
}

bool SegyReader::readTraceHeader(ImportRunState& run, SegyTraceFields& t)
{
    const std::uint8_t* h = TakeRawBytes(run, SegyTraceHeaderSize);
    if (!h) return false;
    t = DecodeSegyTraceHeader(h, headerSwap_, prism_, UnsignedCoordinatesChecked);
    return true;
}

// The values of the file that a trace header gives: on the first trace of an output (and in
// the header step) the sample count, interval and start time; later a trace's own length.
void SegyReader::takeFileValues(ImportRunState& run, const SegyTraceFields& t, bool fileLevel)
{
    if (fixedCount_ > 0)
        run.InputSampleCount = fixedCount_;
    else if (t.Samples > 0 && (ReadTraceHeaderChecked || (fileLevel && run.InputSampleCount <= 0)))
        run.InputSampleCount = t.Samples;
    if (!fileLevel) return;
    const double factor = SegyTimeUnitFactor();
    if (TimeIncrement <= 0.0f && t.Interval > 0) {
        TimeIncrement = static_cast<float>(t.Interval * 0.001 * factor);
        TimeRange = SamplesPerTrace * TimeIncrement;
    }
    if (ReadStartTimeFlag) StartTime = prism_ ? -t.Delay * 0.001 * factor : t.Delay * factor;
}

HeaderStepResult SegyReader::readHeader(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    inputBytes_ = f.byteSize();
    headerSwap_ = SwapHeaderFlag;
    // A file that continues an output keeps the output's start time.
    const bool continuesOutput = run.TraceCounter > 0;
    if (ReadFileHeaderChecked) {
        const bool notReadBefore = TraceIncrementNotRead;
        TraceIncrementNotRead = true;
        int samples = 0, code = 0;
        if (!ReadSegyFileHeaders(f, headerSwap_, samples, code)) return HeaderStepResult::Failed;
        intervalFound_ = !TraceIncrementNotRead;
        if (!intervalFound_) TraceIncrementNotRead = notReadBefore;
        run.InputSampleCount = samples;
        run.InputSampleCode = code;
        // Checked headers tell the byte order of the whole file.
        sampleSwap_ = ControlFormatFlag ? headerSwap_ : SwapBytes;
    } else {
        intervalFound_ = false;
        run.InputSampleCode = 3;
        sampleSwap_ = SwapBytes;
        SegyTraceFields t;
        if (!readTraceHeader(run, t)) {
            RefuseForeignFile(run.InputFilePath, "no complete trace header of 240 bytes");
            return HeaderStepResult::Failed;
        }
        takeFileValues(run, t, true);
        f.seek(0);
    }
    if (continuesOutput && ReadStartTimeFlag) StartTime = keptStartTime_;
    if (!(TimeIncrement > 0.0f) && !firstTraceGivesInterval(run)) {
        RefuseForeignFile(run.InputFilePath, "sample interval 0 in the binary header and in the first trace header");
        return HeaderStepResult::Failed;
    }
    const int code = sampleCode(run);
    const int bytes = SegySampleBytes(code);
    if (bytes == 0) {
        RefuseForeignFile(run.InputFilePath, "data sample format code " + std::to_string(code) + " is not supported");
        return HeaderStepResult::Failed;
    }
    if (!checkFraming(run, f.bytePosition(), run.InputSampleCount, bytes)) return HeaderStepResult::Failed;
    if (run.InputSampleCount <= 0) {
        RefuseForeignFile(run.InputFilePath, "0 samples per trace");
        return HeaderStepResult::Failed;
    }
    if (code == 1) chooseCodeOneReading(run, f.bytePosition());
    SamplesPerTrace = LimitedSampleCount(run.InputSampleCount);
    const std::int64_t traceBytes = SegyTraceHeaderSize + std::int64_t{run.InputSampleCount} * bytes;
    run.TracesInFile = (inputBytes_ - f.bytePosition()) / traceBytes;
    if (run.TracesInFile == 0) {
        RefuseForeignFile(run.InputFilePath, "no complete trace of " + std::to_string(run.InputSampleCount) +
                                                 " samples in the file");
        return HeaderStepResult::Failed;
    }
    return HeaderStepResult::Ok;
}

TraceStepResult SegyReader::readTrace(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    SegyTraceFields t;
    if (!readTraceHeader(run, t)) return TraceStepResult::InputError;
    takeFileValues(run, t, run.TraceCounter == 1);

    // The samples: a trace that does not fit into the rest of the file is not taken.
    const int n = run.InputSampleCount;
    SegySampleCoding coding;
    coding.code = sampleCode(run);
    coding.swap = sampleSwap_;
    if (coding.code == 1) {
        coding.ibm = codeOneIbm_;
        coding.ieeeAsStored = !codeOneByBox_;
    } else {
        coding.ibm = IEEEBooleanChecked && (sampleSwap_ || !swapChosen_);
    }
    coding.unsigned16 = UnsignedBooleanChecked;
    coding.scaling = ImportAmplitudeFactor;
    const int bytes = SegySampleBytes(coding.code);
    const std::int64_t sampleBytes = std::int64_t{n} * bytes;
    if (bytes == 0 || f.bytePosition() + sampleBytes > inputBytes_) {
        f.seek(inputBytes_);
        SetIOResult(IoReadPastEnd);
        return TraceStepResult::InputError;
    }
    const std::uint8_t* raw = TakeRawBytes(run, static_cast<std::size_t>(sampleBytes));
    if (!raw) return TraceStepResult::InputError;
    const int taken = std::min(n, int{SamplesPerTrace});
    DecodeSegySamples(coding, raw, TraceSamples.data() + 1, taken);
    // A shorter trace is filled with zeros.
    std::fill(TraceSamples.begin() + 1 + taken, TraceSamples.begin() + 1 + SamplesPerTrace, 0.0f);

    setTraceHeader(run, t);
    if (run.TraceCounter == 1) firstDistance_ = CurrentTraceHeader.Distance;
    keptStartTime_ = StartTime;

    if (endAt_ > 0 && f.bytePosition() >= endAt_) {
        f.seek(inputBytes_);
        traceIncrementFromDistances(run);
        return TraceStepResult::Trace;
    }
    const std::int64_t rest = inputBytes_ - f.bytePosition();
    if (rest <= SegyTraceHeaderSize) {
        if (rest > 0)
            AddImportHeaderNote(run.InputFilePath, "the last " + std::to_string(rest) +
                                                       " bytes hold no trace and were not converted");
        f.seek(inputBytes_);
        traceIncrementFromDistances(run);
    }
    return TraceStepResult::Trace;
}

void SegyReader::setTraceHeader(ImportRunState& run, const SegyTraceFields& t)
{
    TraceImage& h = CurrentTraceHeader;
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = SamplesPerTrace;
    const bool fieldRecordUsable = std::abs(t.FieldRecord) < 32000;
    if (fieldRecordUsable) h.FieldRecordNo = t.FieldRecord;
    if (DataType == 2) {
        if (fieldRecordUsable) h.EnsembleNo = t.FieldRecord;
    } else if (prism_) {
        h.EnsembleNo = 0;
    } else if (std::abs(t.Ensemble) < 32000) {
        h.EnsembleNo = t.Ensemble;
    }
    h.FieldTraceNo = t.TraceInRecord;

    // Time of day and acquisition time; values out of range count as 0.
    const int day = std::abs(t.Day) < 32000 ? t.Day : 0;
    auto inRange = [](int v) { return v >= 0 && v <= 254 ? v : 0; };
    const int hour = inRange(t.Hour), minute = inRange(t.Minute), second = inRange(t.Second);
    const int micro = t.Microseconds >= 0 && t.Microseconds <= 999999 ? t.Microseconds : 0;
    h.TimeOfDay = EncodeHundredthsTime(day, hour, minute, second, micro / 10000);
    h.TimeCollect = hour * 3600.0 + minute * 60.0 + second + micro / 1000000.0;

    const double factor = SegyTimeUnitFactor();
    h.TimeDelay = static_cast<float>(t.Delay * factor);
    if (ReadStartTimeFlag && StartTime > h.TimeDelay) StartTime = h.TimeDelay;

    setCoordinates(t);
    if (!prism_) {
        if (t.MarkerEvent != 0 && t.MarkerEvent != lastMarkerValue_ && ReadMarkerEventChecked) {
            std::string text = std::to_string(t.MarkerEvent);
            int code = 0;
            LookupOrAddMarkerComment(text, code, "");
            run.TraceMarkerCode = static_cast<std::int16_t>(code);
            h.Marker = run.TraceMarkerCode;
            lastMarkerValue_ = t.MarkerEvent;
        }
    } else if (t.PrismMarkerFlag == SegyPrismMarkerFlag) {
        h.Marker = static_cast<std::int16_t>(std::min<int>(t.PrismMarkerValue, 32767));
    }
    if (!ReadCoordinatesFlag) return;
    // A path summed over angles would be taken for a length of the distance unit.
    if (ImportRecordingPositionsAngular)
        AddImportHeaderNote("", "\"calculate tracincr.\": the trace positions are angles - no distances or trace "
                                "increment are taken from them");
    else
        trackReceiverPath(run);
}

void SegyReader::setCoordinates(const SegyTraceFields& t)
{
    TraceImage& h = CurrentTraceHeader;
    double coordinateScalar = t.CoordinateScalar;
    double elevationScalar = t.ElevationScalar;
    if (!prism_ && IgnoreCoordinateScalerChecked) {
        coordinateScalar = SegyCoordinateScalar;
        elevationScalar = SegyElevationScalar;
    }
    double cf = SegyScalarFactor(coordinateScalar);
    const double ef = SegyScalarFactor(elevationScalar);
    if (!prism_ && CoordSecInDegreeChecked) cf /= 3600.0;
    // Seconds of arc, degrees or degrees-minutes-seconds: the positions are no lengths.
    if (!prism_ && CoordSecInDegreeChecked)
        NoteRecordingPositionsAngular("degrees");
    else if (!prism_ && t.CoordinateUnits == 2)
        NoteRecordingPositionsAngular("seconds of arc");
    else if (!prism_ && t.CoordinateUnits == 3)
        NoteRecordingPositionsAngular("degrees");
    else if (t.CoordinateUnits >= 2 && t.CoordinateUnits <= 4)
        NoteRecordingPositionsAngular();

    if (prism_) {
        h.ShotZ = t.PrismShotElevation;
        h.ReceiverZ = h.ShotZ;
        if (ReadTraceHeaderChecked) {
            h.ShotX = t.PrismShotX;
            h.ShotY = t.PrismShotY;
        } else {
            h.ShotX = t.SourceX * cf;
            h.ShotY = t.SourceY * cf;
        }
        h.ReceiverX = t.GroupX * cf;
        h.ReceiverY = t.GroupY * cf;
        if (t.CoordinateUnits == 2) {
            // Through locals: the packed trace header's fields may lie unaligned for a reference.
            double x = 0.0, y = 0.0;
            DegMinToDegrees(x, h.ShotX);
            DegMinToDegrees(y, h.ShotY);
            h.ShotX = x;
            h.ShotY = y;
        }
        if (ReadMarkerEventChecked) {
            h.Distance = h.ReceiverX;
            h.ReceiverX = h.ShotX;
            h.ReceiverY = h.ShotY;
        }
    } else {
        h.Distance = t.Offset * cf;
        h.ReceiverZ = t.ReceiverElevation * ef;
        h.ShotZ = t.SourceElevation * ef;
        if (h.ReceiverZ == 0.0 && h.ShotZ == 0.0) {
            h.ReceiverZ = t.ReceiverDatum * ef;
            h.ShotZ = t.SourceDatum * ef;
        }
        h.ShotX = t.SourceX * cf;
        h.ShotY = t.SourceY * cf;
        if (SEGYIgnoreGroupCoordChecked || postStack_) {
            h.ReceiverX = h.ShotX;
            h.ReceiverY = h.ShotY;
        } else {
            h.ReceiverX = t.GroupX * cf;
            h.ReceiverY = t.GroupY * cf;
        }
        if (h.ReceiverZ == 0.0 && h.ShotZ != 0.0) h.ReceiverZ = h.ShotZ;
    }
    h.CMPX = (h.ShotX + h.ReceiverX) * 0.5;
    h.CMPY = (h.ShotY + h.ReceiverY) * 0.5;
}

// "calculate tracincr.": the distance is the receiver path length from the first trace, and
// the trace increment its mean step.
void SegyReader::trackReceiverPath(ImportRunState& run)
{
    TraceImage& h = CurrentTraceHeader;
    if (run.TraceCounter <= 1) {
        pathX_ = h.ReceiverX;
        pathY_ = h.ReceiverY;
        pathLength_ = 0.0;
        h.Distance = 0.0;
        return;
    }
    pathLength_ += std::hypot(h.ReceiverX - pathX_, h.ReceiverY - pathY_);
    pathX_ = h.ReceiverX;
    pathY_ = h.ReceiverY;
    if (pathLength_ > 0.0) {
        TraceIncrement = static_cast<float>(pathLength_ / (run.TraceCounter - 1));
        TraceIncrementNotRead = false;
    }
    h.Distance = pathLength_;
}

// At the end of the file: without a trace interval from the text header, the mean distance
// step of the traces (SEGY with "read traceincr.", SEGY-PRISM with "store X-rec.group on
// distance").
void SegyReader::traceIncrementFromDistances(ImportRunState& run)
{
    const bool wanted = prism_ ? ReadMarkerEventChecked : ReadTraceIncFlag;
    if (intervalFound_ || !wanted || run.TraceCounter < 2) return;
    const double step = (CurrentTraceHeader.Distance - firstDistance_) / (run.TraceCounter - 1);
    if (!(step > 0.0 && step < 100000.0)) return;
    TraceIncrement = static_cast<float>(step);
    TraceIncrementNotRead = false;
}

} // namespace

std::unique_ptr<FormatReader> MakeSegyReader(int code)
{
    if (code != 20 && code != 47) return nullptr;
    return std::make_unique<SegyReader>(code == 47);
}
