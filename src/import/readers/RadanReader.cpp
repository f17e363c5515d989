#include "import/readers/RadanReader.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "state/PlotSettings.h"
#include "import/ImportReport.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "import/readers/SampleConversion.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <unordered_map>

namespace {

// Header fields (byte offsets).
enum : std::size_t {
    OffDataOffset = 2,
    OffSamples = 4,
    OffBits = 6,
    OffScansPerSecond = 10,
    OffScansPerMetre = 14,
    OffMetresPerMark = 18,
    OffPosition = 22,
    OffRange = 26,
    OffCreated = 32,
    OffGainOffset = 40,
    OffGainSize = 42,
    OffTextOffset = 44,
    OffTextSize = 46,
    OffProcOffset = 48,
    OffProcSize = 50,
    OffChannels = 52,
};

constexpr int CommentLineWidth = 20;
constexpr int TextBlockLines = 10;
constexpr int KeptGainPoints = 8;
constexpr int ProcessingGainLimit = 20;
constexpr int TmfRecordSize = 40;
constexpr int TmfEntrySize = 8;

std::uint16_t wordAt(const std::uint8_t* p)
{
    std::uint16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::int16_t smallIntAt(const std::uint8_t* p)
{
    std::int16_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::int32_t longIntAt(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A float of the header; a value that is no finite number reads as 0.
float floatAt(const std::uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return std::isfinite(v) ? v : 0.0f;
}

double doubleAt(const std::uint8_t* p)
{
    double v;
    std::memcpy(&v, p, sizeof v);
    return std::isfinite(v) ? v : 0.0;
}

// One gain point: the count grows, the first eight gains are kept.
void addGainPoint(RadanRunState& state, float gain)
{
    ++state.GainPointCount;
    if (state.GainPointCount <= KeptGainPoints) GainValues[KeptGainPoints + state.GainPointCount] = gain;
}

// The blocks between byte 128 and the data offset: gain points, the text and, when the
// range-gain block gave no gain, the gains of the processing history. block[i] is header
// byte RadanHeaderFixedSize + i.
void ReadHeaderBlocks(RadanRunState& s, const std::vector<std::uint8_t>& block)
{
    const int end = s.DataOffset;
    const int available = RadanHeaderFixedSize + static_cast<int>(block.size());
    int pos = RadanHeaderFixedSize;
    auto has = [&](int bytes) { return pos + bytes <= available; };
    auto at = [&](int p) { return block.data() + (p - RadanHeaderFixedSize); };

    while (pos < end && pos < available) {
        if (pos == s.GainOffset) {
            pos += 2; // the block's own count
            const int blockEnd = s.GainOffset + s.GainSize;
            while (pos < end && pos < blockEnd && has(4)) {
                addGainPoint(s, floatAt(at(pos)));
                pos += 4;
            }
        }
        if (pos == s.ProcOffset) {
            const int blockEnd = s.ProcOffset + s.ProcSize;
            while (pos < end && pos < blockEnd && s.GainPointCount == 0 && has(1)) {
                const std::uint8_t c = *at(pos);
                ++pos;
                if (c != ';') continue;
                if (!has(2)) break;
                const int n = std::abs(int{smallIntAt(at(pos))});
                pos += 2;
                while (s.GainPointCount < n && n < ProcessingGainLimit && pos < end && pos < blockEnd && has(4)) {
                    addGainPoint(s, floatAt(at(pos)));
                    pos += 4;
                }
                break;
            }
        }
        if (pos == s.TextOffset) {
            int line = 1;
            int chars = 0;
            CommentLines[1].clear();
            const int blockEnd = std::min(s.TextOffset + s.TextSize, end);
            for (; pos < blockEnd && has(1); ++pos) {
                const std::uint8_t c = *at(pos);
                CommentLines[line] += c <= 33 ? ' ' : static_cast<char>(c);
                if (++chars % CommentLineWidth == 0) {
                    line = std::min(line + 1, TextBlockLines);
                    CommentLines[line].clear();
                }
            }
        }
        if (pos < end) ++pos;
    }
    s.HeaderPosition = static_cast<std::uint16_t>(std::min(pos, 65535));
}

// The marker range of the scans, adjusted to the sample width.
void AdjustMarkerRange()
{
    if (ForeignBitsPerSample == 8) {
        if (MarkerRangeLow >= 10001 && MarkerRangeLow <= 32767) {
            MarkerRangeLow = 90;
            MarkerRangeHigh = 127;
        } else if (MarkerRangeLow >= 32768) {
            MarkerRangeLow = 220;
            MarkerRangeHigh = 239;
        }
    } else if (MarkerRangeLow < 128) {
        MarkerRangeLow = 20000;
        MarkerRangeHigh = 30000;
    } else if (MarkerRangeLow <= 256) {
        MarkerRangeLow = 57471;
        MarkerRangeHigh = 61184;
    }
}

std::string withoutExtension(const std::string& path)
{
    std::string name = path;
    RemoveExtension(name);
    return name;
}

std::string fixed10(double v)
{
    char text[64];
    std::snprintf(text, sizeof text, "%10.2f", v);
    return text;
}

} // namespace

// --- Header ----------------------------------------------------------------------------------

RadanHeaderResult ReadRadanHeader(RecordFile& f, RadanRunState& s, bool firstHeader, int& channelCount)
{
    const bool singleHeader = SwapBytes;
    if (!firstHeader && singleHeader) return RadanHeaderResult::Kept;
    StartTime = 0.0;
    ShotPosition = 0.0f;
    ShotReceiverDistance = 0.0f;
    HeaderReal524 = 0.0f; // metres per mark
    GainValueCount = 0;
    s.GainPointCount = 0;

    const std::string& name = f.fileName();
    std::uint8_t h[RadanHeaderFixedSize] = {};
    const std::int64_t headerStart = f.bytePosition();
    if (f.readBytes(h, sizeof h) != sizeof h) {
        ClearIOResult();
        RefuseForeignFile(name, "the header of channel at byte " + std::to_string(headerStart) +
                                    " is cut short by the end of the file");
        return RadanHeaderResult::Refused;
    }
    s.StatedDataOffset = wordAt(h + OffDataOffset);
    s.DataOffset = s.StatedDataOffset;
    const std::uint16_t samples = wordAt(h + OffSamples);
    if (samples == 0 || samples > MaxSamplesPerTrace) {
        RefuseForeignFile(name, std::to_string(samples) + " samples per scan");
        return RadanHeaderResult::Refused;
    }
    const std::uint16_t bits = wordAt(h + OffBits);
    if (bits != 8 && bits != 16 && bits != 32) {
        RefuseForeignFile(name, std::to_string(bits) + " bits per sample");
        return RadanHeaderResult::Refused;
    }
    SamplesPerTrace = samples;
    ForeignBitsPerSample = bits;
    ScansPerSecond = floatAt(h + OffScansPerSecond);

    if (firstHeader || !ReadFileHeaderChecked) {
        const float scansPerMetre = floatAt(h + OffScansPerMetre);
        if (scansPerMetre > 0.0f && ReadTraceIncFlag) {
            TraceIncrement = 1.0f / scansPerMetre * DistanceUnitsPerMeter();
            TraceIncrementNotRead = false;
        } else {
            TraceIncrement = 1.0f;
            TraceIncrementNotRead = true;
        }
    }
    HeaderReal524 = floatAt(h + OffMetresPerMark);
    if (ReadStartTimeFlag) StartTime = floatAt(h + OffPosition);
    // The refusal shows the range as the file states it (floatAt reads a NaN as 0).
    float statedRange = 0.0f;
    std::memcpy(&statedRange, h + OffRange, sizeof statedRange);
    TimeRange = floatAt(h + OffRange);
    if (!std::isfinite(statedRange) || !(statedRange > 0.0f)) {
        RefuseForeignFile(name, "range " + ShortNumberText(statedRange) + " ns in the header of channel at byte " +
                                    std::to_string(headerStart));
        return RadanHeaderResult::Refused;
    }
    TimeIncrement = TimeRange / static_cast<float>(SamplesPerTrace);
    PackedDateTimeToText(h + OffCreated);
    s.GainOffset = wordAt(h + OffGainOffset);
    s.GainSize = wordAt(h + OffGainSize);
    s.TextOffset = wordAt(h + OffTextOffset);
    s.TextSize = wordAt(h + OffTextSize);
    s.ProcOffset = wordAt(h + OffProcOffset);
    s.ProcSize = wordAt(h + OffProcSize);
    if (firstHeader) channelCount = wordAt(h + OffChannels);

    s.HeaderPosition = RadanHeaderFixedSize;
    CommentLines[1].clear();
    CommentLines[2].clear();
    s.WideOffsetFlag = bits == 32 && s.DataOffset < RadanKilobyte;
    if (s.WideOffsetFlag) s.DataOffset = RadanKilobyte;

    if (s.DataOffset > RadanHeaderFixedSize) {
        std::vector<std::uint8_t> block(s.DataOffset - RadanHeaderFixedSize);
        block.resize(f.readBytes(block.data(), block.size()));
        ClearIOResult();
        ReadHeaderBlocks(s, block);
    }
    GainValueCount = std::min(s.GainPointCount, KeptGainPoints);
    if (s.GainPointCount > 1) {
        const float step = TimeRange / static_cast<float>(s.GainPointCount - 1);
        for (int k = 1; k <= GainValueCount; ++k)
            GainValues[k] = static_cast<float>(StartTime + (k - 1) * static_cast<double>(step));
    }
    if (s.GainPointCount > KeptGainPoints)
        AddImportHeaderNote(name, std::to_string(s.GainPointCount) + " range-gain points - the first " +
                                      std::to_string(KeptGainPoints) + " are kept");
    AdjustMarkerRange();
    return RadanHeaderResult::Read;
}

// --- Side files ------------------------------------------------------------------------------

void ReadSidecarLine(std::istream& f, std::string& line)
{
    bool lineFeedSeen = false;
    ReadLineText(f, line, lineFeedSeen);
    if (!lineFeedSeen) SkipRestOfLine(f);
}

bool ReadTaggedNumber(const std::string& line, const std::string& tag, double& value)
{
    int last = 0;
    if (!ContainsCharsInOrder(line, tag, last)) return false;
    std::string text;
    for (std::size_t i = static_cast<std::size_t>(last); i < line.size(); ++i) {
        const char c = line[i];
        if (!(std::strchr("+-.,eE", c) || (c >= '0' && c <= '9'))) break;
        text += c;
    }
    if (text.empty()) return false;
    CommaToPoint(text);
    double v = 0.0;
    const bool ok = TryTextToFloat(text, '.', v);
    value = ok ? v : 0.0;
    return ok;
}

void ReadRadanUserMarks(const std::string& inputPath, RadanRunState& s)
{
    s.UserMarkCount = 0;
    s.UserMarksFound = false;
    s.UserMarkScans.clear();
    std::ifstream f(ResolveExistingPath(withoutExtension(inputPath) + ".DZX"), std::ios::binary);
    s.SideFileStatus = f.is_open() ? 0 : 2;
    if (!f.is_open()) return;
    HeaderInt460 = 1;
    std::string line;
    while (!TextEof(f) && s.UserMarkCount < RadanMaxUserMarks) {
        ReadSidecarLine(f, line);
        double scan = 0.0;
        if (!ReadTaggedNumber(line, "<scan>", scan)) continue;
        ReadSidecarLine(f, line);
        int last = 0;
        if (!ContainsCharsInOrder(line, "User", last)) continue;
        if (!(std::fabs(scan) < 2147483647.0)) continue;
        s.UserMarkScans.push_back(static_cast<std::int32_t>(std::nearbyint(scan)));
        s.UserMarksFound = true;
        ++s.UserMarkCount;
    }
}

bool ReadRadanTimeFile(const std::string& path, RadanGpsTimes& t)
{
    t = RadanGpsTimes{};
    std::ifstream f(ResolveExistingPath(path), std::ios::binary);
    if (!f.is_open()) return false;
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (bytes.size() < 2 * TmfRecordSize) {
        AddImportHeaderNote(path, "shorter than its two records of " + std::to_string(TmfRecordSize) +
                                      " bytes - GPS times not used");
        return false;
    }
    auto record = [](const std::uint8_t* p) {
        RadanGpsRecord r;
        r.ScanTime = longIntAt(p + 4);
        DegMinToDegrees(r.Latitude, doubleAt(p + 8));
        DegMinToDegrees(r.Longitude, doubleAt(p + 16));
        HhmmssToSeconds(r.TimeOfDay, doubleAt(p + 32));
        return r;
    };
    const std::size_t n = (bytes.size() - 2 * TmfRecordSize) / TmfEntrySize;
    t.Start = record(bytes.data());
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t* p = bytes.data() + TmfRecordSize + i * TmfEntrySize;
        t.Scans.push_back(longIntAt(p));
        t.Times.push_back(longIntAt(p + 4));
    }
    t.End = record(bytes.data() + TmfRecordSize + n * TmfEntrySize);
    t.Present = true;
    return true;
}

// --- Marker painting -------------------------------------------------------------------------

namespace {

// The seconds from one millisecond count of a ".TMF" file to another (any two 32-bit counts).
double secondsBetween(std::int32_t from, std::int32_t to) { return static_cast<double>(std::int64_t{to} - from) * 0.001; }

template <typename T> void paintTraceMark(T* scan, int samples, int sign, int half, int top)
{
    if (HeaderInt460 == 1) return;
    for (int k = 1; k <= samples / 10; ++k) {
        if (k % 10 == 0) sign = -sign;
        scan[k] = static_cast<T>(std::clamp(int{scan[k]} + sign * half, 0, top));
    }
}

} // namespace

void PaintTraceMark8(std::uint8_t* scan, int samples, int sign) { paintTraceMark(scan, samples, sign, 128, 255); }
void PaintTraceMark16(std::uint16_t* scan, int samples, int sign) { paintTraceMark(scan, samples, sign, 32768, 65535); }

// --- The reader ------------------------------------------------------------------------------

namespace {

class RadanReader final : public FormatReader {
public:
    bool splitsAtMaxTracesPerFile() const override { return true; }
    bool writesChannelOutputs() const override { return true; }
    // 8- and 32-bit scans (16-bit scans are taken as stored).
    bool appliesAmplitudeFactor() const override { return true; }

    void startRun(ImportRunState&) override
    {
        state_ = RadanRunState{};
        // The scan buffers grow to the scans read (scanRoom): a run over short scans never
        // clears room for the longest.
        words_.clear();
        bytes_.clear();
        ints_.clear();
    }

    HeaderStepResult readHeader(ImportRunState& run) override;
    HeaderStepResult prepareChannel(ImportRunState& run, int channel) override;
    TraceStepResult readTrace(ImportRunState& run) override;

private:
    void readTimeFile(const std::string& inputPath);
    bool takeChannel(ImportRunState& run, int channel);
    void positionScans(ImportRunState& run);
    std::int16_t decode8(ImportRunState& run, int samples, bool firstOfInput);
    std::int16_t decode16(ImportRunState& run, int samples, bool firstOfInput);
    std::int16_t decode32(ImportRunState& run, int samples);
    std::int16_t markTrace(int kind, int sign);
    std::int16_t detectMark(unsigned m, unsigned plus, unsigned minus1, unsigned minus2, bool endPending,
                            const std::function<void()>& paint);
    void applyGpsTimes(ImportRunState& run, int samples, int bytesPerSample);
    bool userMarkAt(std::int64_t scan);

    RadanRunState state_;
    RadanGpsTimes gps_;
    std::unordered_map<std::int32_t, std::int32_t> gpsEntries_; // scan -> time in ms
    std::vector<std::uint16_t> words_;                          // raw 16-bit scan, [1] = first
    std::vector<std::uint8_t> bytes_;                           // raw 8-bit scan, [1] = first
    std::vector<std::int32_t> ints_;                            // raw 32-bit scan, [0] = first

    // Per input.
    std::int64_t inputBytes_ = 0;
    std::int64_t scanStart_ = 0;      // where the scans start
    bool scansPositioned_ = false;
    std::int64_t tracesOfInput_ = 0;  // traces taken from the input since it began
    std::vector<std::int32_t> userMarks_; // sorted scan numbers of the user marks
    std::size_t nextUserMark_ = 0;

    // Marker state: pending mark, its sign, the marker of the scan's first channel.
    bool pending_ = false;
    int sign_ = 1;
    std::int16_t scanMarker_ = 0;
};

void RadanReader::readTimeFile(const std::string& inputPath)
{
    gpsEntries_.clear();
    const std::string path = withoutExtension(inputPath) + ".TMF";
    if (!ReadRadanTimeFile(path, gps_)) return;
    const std::size_t n = gps_.Scans.size();
    for (std::size_t i = 0; i < n; ++i) gpsEntries_.emplace(gps_.Scans[i], gps_.Times[i]);
    if (gps_.End.TimeOfDay == 0.0 && (n < 2 || !ReadTraceHeaderChecked) && gps_.Start.TimeOfDay > 0.0) {
        AddImportHeaderNote("", "gps-end time not available - has been created automatically");
        if (gps_.Start.ScanTime < gps_.End.ScanTime)
            gps_.End.TimeOfDay = secondsBetween(gps_.Start.ScanTime, gps_.End.ScanTime) + gps_.Start.TimeOfDay;
    }
    AddImportHeaderNote("", "gps-start time " + fixed10(gps_.Start.TimeOfDay) + " gps-end time " +
                                fixed10(gps_.End.TimeOfDay));
    if (n >= 1) {
        AddImportHeaderNote("", "first scan " + std::to_string(gps_.Scans.front()) + " at time " +
                                    std::to_string(gps_.Times.front()));
        AddImportHeaderNote("", "last scan " + std::to_string(gps_.Scans.back()) + " at time " +
                                    std::to_string(gps_.Times.back()));
    }
}

HeaderStepResult RadanReader::readHeader(ImportRunState& run)
{
    ReadRadanUserMarks(run.InputFilePath, state_);
    userMarks_ = state_.UserMarkScans;
    std::sort(userMarks_.begin(), userMarks_.end());
    nextUserMark_ = 0;
    readTimeFile(run.InputFilePath);

    inputBytes_ = run.InputFile.byteSize();
    int channels = 1;
    if (ReadRadanHeader(run.InputFile, state_, true, channels) != RadanHeaderResult::Read)
        return HeaderStepResult::Failed;
    run.ChannelCount = channels;
    if (ForeignBitsPerSample == 32) SampleFormat = 3;
    run.ChannelSamples.fill(SamplesPerTrace);
    run.ChannelBitsPerSample.fill(ForeignBitsPerSample);
    PlotScale = ForeignBitsPerSample == 8 ? 1.0f : 0.0625f;

    // Where the scans start: after the headers of all channels, or at the stated kilobyte.
    const int usedChannels = channels >= 1 && channels <= MaxImportChannels ? channels : 1;
    const bool ownHeaders = usedChannels > 1 && !SwapBytes;
    scanStart_ = state_.WideOffsetFlag ? std::int64_t{state_.StatedDataOffset} * RadanKilobyte
                                       : run.InputFile.bytePosition() +
                                             (ownHeaders ? (usedChannels - 1) * std::int64_t{state_.DataOffset} : 0);
    scansPositioned_ = false;
    if (scanStart_ > inputBytes_) {
        RefuseForeignFile(run.InputFilePath, "the scans should start at byte " + std::to_string(scanStart_) +
                                                 " beyond the end of the file");
        return HeaderStepResult::Failed;
    }
    const std::int64_t scanBytes =
        std::int64_t{SamplesPerTrace} * usedChannels * (ForeignBitsPerSample / 8);
    run.TracesInFile = TraceIncrementNotRead && scanBytes > 0 ? (inputBytes_ - scanStart_) / scanBytes : 0;
    if (usedChannels == 1) positionScans(run);

    tracesOfInput_ = 0;
    pending_ = false;
    sign_ = 1;
    scanMarker_ = 0;
    return HeaderStepResult::Ok;
}

// Moves the input to the first scan once all headers are read.
void RadanReader::positionScans(ImportRunState& run)
{
    if (run.InputFile.bytePosition() != scanStart_) run.InputFile.seek(scanStart_);
    scansPositioned_ = true;
}

HeaderStepResult RadanReader::prepareChannel(ImportRunState& run, int channel)
{
    if (!takeChannel(run, channel)) return HeaderStepResult::Failed;
    if (channel == run.ChannelCount - 1 && !scansPositioned_) positionScans(run);
    return HeaderStepResult::Ok;
}

// The header values of a channel: read from its own header when its output is first opened;
// later outputs of a split input take the values kept then.
bool RadanReader::takeChannel(ImportRunState& run, int channel)
{
    const std::size_t c = static_cast<std::size_t>(channel);
    if (channel == 0 || scansPositioned_) {
        SamplesPerTrace = run.ChannelSamples[c];
        ForeignBitsPerSample = run.ChannelBitsPerSample[c];
        TimeIncrement = SamplesPerTrace > 0 ? TimeRange / static_cast<float>(SamplesPerTrace) : 0.0f;
        return true;
    }
    int unused = 0;
    switch (ReadRadanHeader(run.InputFile, state_, false, unused)) {
    case RadanHeaderResult::Refused: return false;
    case RadanHeaderResult::Kept: break;
    case RadanHeaderResult::Read:
        run.ChannelSamples[c] = SamplesPerTrace;
        run.ChannelBitsPerSample[c] = ForeignBitsPerSample;
        break;
    }
    SamplesPerTrace = run.ChannelSamples[c];
    ForeignBitsPerSample = run.ChannelBitsPerSample[c];
    if (ForeignBitsPerSample == 32) SampleFormat = 3;
    return true;
}

TraceStepResult RadanReader::readTrace(ImportRunState& run)
{
    if (!scansPositioned_) positionScans(run);
    const int channels = std::max(run.ChannelCount, 1);
    const std::size_t channel = static_cast<std::size_t>((run.TraceCounter - 1) % channels);
    const int samples = run.ChannelSamples[channel];
    const int bytesPerSample = run.ChannelBitsPerSample[channel] / 8;
    if (!ReadRawBytes(run, 0, static_cast<std::size_t>(samples) * static_cast<std::size_t>(bytesPerSample)))
        return TraceStepResult::InputError;
    ++tracesOfInput_;
    const bool firstOfInput = tracesOfInput_ == 1;
    const bool firstChannel = channel == 0;

    std::int16_t marker = 0;
    switch (bytesPerSample) {
    case 1: marker = decode8(run, samples, firstOfInput); break;
    case 2: marker = decode16(run, samples, firstOfInput); break;
    default: marker = decode32(run, samples); break;
    }
    // The channels of one scan share the marker of its first channel.
    if (firstChannel)
        scanMarker_ = marker;
    else
        marker = scanMarker_;
    const std::int64_t scan = (tracesOfInput_ - 1) / channels + 1;
    if (userMarkAt(scan)) marker = RadanUserMarkCode;
    CurrentTraceHeader.Marker = marker;

    if (bytesPerSample == 4) {
        const float third = samples >= 3 ? TraceSamples[3] : 0.0f;
        TraceSamples[1] = third;
        if (samples >= 2) TraceSamples[2] = third;
    } else {
        TraceSamples[1] = 0.0f;
        if (samples >= 2) TraceSamples[2] = 0.0f;
    }
    if (gps_.Present) applyGpsTimes(run, samples, bytesPerSample);
    if (SwapBytes && firstOfInput) {
        bool alternating = false;
        DetectAlternatingSeries(TraceSamples.data(), samples, alternating);
        if (alternating)
            ShowMessageDialog(MessageKind::Warning,
                              "strange values for first trace of first channel - please check if single header is correct",
                              mbOK);
    }
    return TraceStepResult::Trace;
}

bool RadanReader::userMarkAt(std::int64_t scan)
{
    while (nextUserMark_ < userMarks_.size() && userMarks_[nextUserMark_] < scan) ++nextUserMark_;
    return nextUserMark_ < userMarks_.size() && userMarks_[nextUserMark_] == scan;
}

// 8-bit scans: the marker byte is the scan's second byte.
std::int16_t RadanReader::decode8(ImportRunState& run, int samples, bool firstOfInput)
{
    std::uint8_t* scan = TraceBufferOf(bytes_, static_cast<std::size_t>(samples) + 1);
    std::memcpy(scan + 1, run.RawBuffer.data(), static_cast<std::size_t>(samples));
    const std::uint8_t m = samples >= 2 ? scan[2] : 0;
    if (firstOfInput && ReadMarkerEventChecked) {
        if (m == 0) {
            MarkerRangeLow = 90;
            MarkerRangeHigh = 127;
        } else if (m < MarkerRangeLow || m > MarkerRangeHigh) {
            MarkerRangeLow = 220;
            MarkerRangeHigh = 239;
        }
    }
    const std::int16_t marker = detectMark(m, 0xE1, 0xD9, 0xE5, run.TraceCounter % std::max(run.ChannelCount, 1) == 0,
                                           [&] { PaintTraceMark8(scan, samples, sign_); });
    IntegersToSamples(scan + 1, TraceSamples.data() + 1, samples, -128, 16.0f * ImportAmplitudeFactor);
    return marker;
}

// 16-bit scans: the marker word is the scan's second word.
std::int16_t RadanReader::decode16(ImportRunState& run, int samples, bool firstOfInput)
{
    std::uint16_t* scan = TraceBufferOf(words_, static_cast<std::size_t>(samples) + 1);
    std::memcpy(scan + 1, run.RawBuffer.data(), 2 * static_cast<std::size_t>(samples));
    const std::uint16_t m = samples >= 2 ? scan[2] : 0;
    if (firstOfInput && ReadMarkerEventChecked) {
        const bool inRange = m >= MarkerRangeLow && m <= MarkerRangeHigh;
        if (m == 0 || m == 0x7FFF || (m >= 20000 && m <= 30000)) {
            MarkerRangeLow = 20000;
            MarkerRangeHigh = 30000;
        } else if (!inRange) {
            MarkerRangeLow = 57471;
            MarkerRangeHigh = 61184;
        }
    }
    const std::int16_t marker =
        detectMark(m, 0xE100, 0xE500, 0xD900, true, [&] { PaintTraceMark16(scan, samples, sign_); });
    IntegersToSamples(scan + 1, TraceSamples.data() + 1, samples, -32768, 1.0f);
    return marker;
}

// 32-bit scans: a non-zero second integer is a mark, unless it is one of the system's wheel
// marks and those are to be ignored.
std::int16_t RadanReader::decode32(ImportRunState& run, int samples)
{
    const std::uint8_t* raw = run.RawBuffer.data();
    const std::uint32_t m = samples >= 2 ? static_cast<std::uint32_t>(longIntAt(raw + 4)) : 0u;
    const bool wheelMark = m == 0xE2000000u || m == 0xE4000000u || m == 0xE6000000u;
    std::int16_t marker = 0;
    if (m != 0 && !(wheelMark && Ignore32BitWheelMarkerChecked)) marker = markTrace(2, -1);
    std::int32_t* values = TraceBufferOf(ints_, static_cast<std::size_t>(samples) + 1);
    std::memcpy(values, raw, 4 * static_cast<std::size_t>(samples));
    float* out = TraceSamples.data() + 1;
    const float factor = ImportAmplitudeFactor;
    for (int k = 0; k < samples; ++k) out[k] = static_cast<float>(values[k]) * factor;
    return marker;
}

std::int16_t RadanReader::markTrace(int kind, int sign)
{
    sign_ = sign;
    pending_ = true;
    return static_cast<std::int16_t>(kind);
}

// The mark of an 8 or 16-bit scan by its marker value m: inside the marker range or the plus
// mark gives marker 1 (painted upwards), a minus mark marker 2 (downwards); both stay pending,
// so that the following scan is painted once more, after which the mark ends (endPending).
std::int16_t RadanReader::detectMark(unsigned m, unsigned plus, unsigned minus1, unsigned minus2, bool endPending,
                                     const std::function<void()>& paint)
{
    std::int16_t marker = 0;
    if ((m >= MarkerRangeLow && m <= MarkerRangeHigh) || m == plus)
        marker = markTrace(1, +1);
    else if (m == minus1 || m == minus2)
        marker = markTrace(2, -1);
    else if (!pending_)
        return 0;
    paint();
    if (marker == 0 && endPending) pending_ = false;
    return marker;
}

// GPS times of the ".TMF" file: start and end record on the first and the last scan, or, with
// "GPS mark/times" and two or more entries, the entry times on the scans they name.
void RadanReader::applyGpsTimes(ImportRunState& run, int samples, int bytesPerSample)
{
    const int channels = std::max(run.ChannelCount, 1);
    TraceImage& h = CurrentTraceHeader;
    if (ReadTraceHeaderChecked && gps_.Scans.size() >= 2) {
        const auto it = gpsEntries_.find(static_cast<std::int32_t>((tracesOfInput_ - 1) / channels));
        if (it != gpsEntries_.end())
            h.TimeCollect = secondsBetween(gps_.Start.ScanTime, it->second) + gps_.Start.TimeOfDay;
        return;
    }
    if (run.TraceCounter <= channels) {
        h.ReceiverX = gps_.Start.Latitude;
        h.ReceiverY = gps_.Start.Longitude;
        h.TimeCollect = gps_.Start.TimeOfDay;
    }
    const std::int64_t restOfScan = std::int64_t{channels - 1} * bytesPerSample * samples;
    if (run.InputFile.bytePosition() < inputBytes_ - restOfScan) return;
    if (gps_.End.TimeOfDay == 0.0 && gps_.Start.TimeOfDay > 0.0 && ScansPerSecond > 0.0f) {
        const double scans = static_cast<double>((tracesOfInput_ - 1) / channels + 1);
        gps_.End.TimeOfDay = scans / ScansPerSecond + gps_.Start.TimeOfDay;
        AddImportHeaderNote("", "calculated from no of scans - gps-start time " + fixed10(gps_.Start.TimeOfDay) +
                                    " gps-end time " + fixed10(gps_.End.TimeOfDay));
    }
    h.ReceiverX = gps_.End.Latitude;
    h.ReceiverY = gps_.End.Longitude;
    h.TimeCollect = gps_.End.TimeOfDay;
}

} // namespace

std::unique_ptr<FormatReader> MakeRadanReader(int code)
{
    if (code != 1) return nullptr;
    return std::make_unique<RadanReader>();
}
