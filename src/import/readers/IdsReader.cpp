#include "import/readers/IdsReader.h"

#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "headers/MarkerComments.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "import/readers/HeaderLayoutChecks.h"
#include "import/readers/SampleConversion.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <map>
#include <vector>

bool IdsWordIsTag(const std::uint8_t word[4], const char* tag)
{
    for (int k = 0; k < 4; ++k) {
        const char c = word[k] <= 9 ? static_cast<char>('0' + word[k]) : static_cast<char>(word[k]);
        if (c != tag[k]) return false;
    }
    return true;
}

std::int32_t NormaliseIdsRecordWord(std::int32_t word)
{
    if (word > 0x300000) {
        word -= 0x300000;
        if (word > 0x3000) word -= 0x3000;
    }
    return word;
}

std::string IdsMarkerFileName(const std::string& dataPath)
{
    const std::size_t slash = dataPath.find_last_of('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t end = dataPath.find_last_of('.');
    if (end == std::string::npos || end < nameStart) end = dataPath.size();
    if (end - nameStart < 8) return "";
    return dataPath.substr(0, end - 8) + "mark" + dataPath.substr(end - 4, 4) + ".txt";
}

namespace {

constexpr std::int64_t TagSearchLimit = 999999; // bytes one tag search reads at the most
constexpr int AntennaCount = 8;
constexpr std::size_t DataHeaderWords = 11;
constexpr std::size_t DataHeaderTextSize = 160;
constexpr int MaxListedTraces = 65000; // entries of the marker file and of the GPS marks

// Record marks (after normalisation).
enum RecordMark : std::int32_t {
    PlainTrace = 0x52,
    MarkerTrace = 0x652,
    SecondMarkerTrace = 0x852,
    CommentTrace = 0x952,
    GpsTrace = 0x752,
    LongPlainTrace = 0x60152,
};

bool isRecordMark(std::int32_t w)
{
    return w == PlainTrace || w == MarkerTrace || w == SecondMarkerTrace || w == CommentTrace || w == GpsTrace ||
           w == LongPlainTrace;
}

// Marker values of the record marks before they become comment codes.
constexpr int CommentMarker = 101;
constexpr int GpsMarker = 102;

// x, y, z and a fourth value of one antenna.
using AntennaRecord = std::array<double, 4>;

struct IdsGeometry {
    double startPosition = 0.0;
    double crossLine = 0.0;
    std::array<AntennaRecord, AntennaCount + 1> transmitters{}; // 1..8
    std::array<AntennaRecord, AntennaCount + 1> receivers{};
    int transmitterIndex = 0;
    int receiverIndex = 0;

    bool antennasUsable() const
    {
        return transmitterIndex >= 1 && transmitterIndex <= AntennaCount && receiverIndex >= 1 &&
               receiverIndex <= AntennaCount;
    }
    // The mean of the chosen transmitter's and receiver's value `axis` (0 x, 1 y); 0 without them.
    double antennaOffset(int axis) const
    {
        if (!antennasUsable()) return 0.0;
        return (transmitters[static_cast<std::size_t>(transmitterIndex)][static_cast<std::size_t>(axis)] +
                receivers[static_cast<std::size_t>(receiverIndex)][static_cast<std::size_t>(axis)]) /
               2.0;
    }
};

// Reads four-byte words from the position of f until one reads as tag; false at the end of
// the file, at a read error or after TagSearchLimit bytes. f is left after the tag.
bool FindIdsTag(RecordFile& f, const char* tag)
{
    std::uint8_t w[4];
    for (std::int64_t scanned = 0; scanned <= TagSearchLimit; scanned += 4) {
        if (f.readBytes(w, 4) != 4) {
            ClearIOResult();
            return false;
        }
        if (IdsWordIsTag(w, tag)) return true;
    }
    return false;
}

// A number written as text in a field of `width` characters (zero bytes dropped); value is
// left as it is when the field holds none.
void ReadIdsNumber(RecordFile& f, double& value, std::size_t width)
{
    std::string text(width, '\0');
    text.resize(f.readBytes(text.data(), width));
    ClearIOResult();
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    LeadingNumber(text, '.', value);
}

// The next blank- or tab-separated word of text from pos (0-based); empty at its end.
std::string NextIdsWord(const std::string& text, std::size_t& pos)
{
    auto separator = [](char c) { return c == ' ' || c == '\t'; };
    while (pos < text.size() && separator(text[pos])) ++pos;
    const std::size_t start = pos;
    while (pos < text.size() && !separator(text[pos])) ++pos;
    return text.substr(start, pos - start);
}

class IdsReader final : public FormatReader {
public:
    bool splitsAtMaxTracesPerFile() const override { return true; }

    // The reader's state of a run starts empty.
    void startRun(ImportRunState&) override
    {
        GpsMarkCount = 0;
        MarkerNumberList.clear();
        commentCodes_.clear();
    }
    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;

private:
    void readMarkerFile(const ImportRunState& run);
    // Refuses the file when tag is not found from the position of the input.
    bool requireTag(ImportRunState& run, const char* tag);
    bool readGeometry(ImportRunState& run, IdsGeometry& g);
    void readAntennas(RecordFile& f, std::array<AntennaRecord, AntennaCount + 1>& table, int count);
    bool readDataHeader(ImportRunState& run, const IdsGeometry& g, bool geometryRead);
    int markerOf(std::int32_t mark);
    int commentCode(const std::string& text);

    bool IdsFieldRecordFlag = false;
    // Trace numbers of the marker file, ascending.
    std::vector<float> MarkerTraceList;
    // Traces that carried a GPS mark in channel 1, in order; read back for the other channels.
    std::vector<int> MarkerNumberList;
    int GpsMarkCount = 0;
    int GpsMarkNext = 0; // 0-based index into MarkerNumberList
    int traceInFile_ = 0;
    std::map<std::string, int> commentCodes_;
    std::vector<std::int32_t> integers_; // the trace's values (TraceBufferOf)
    std::vector<std::int16_t> words_;
};

void IdsReader::readMarkerFile(const ImportRunState& run)
{
    MarkerTraceList.clear();
    if (!ReadMarkerEventChecked) return;
    const std::string name = IdsMarkerFileName(run.InputFilePath);
    std::ifstream text(name.empty() ? name : ResolveExistingPath(name), std::ios::binary);
    if (!text.is_open()) {
        AddImportHeaderNote(run.InputFilePath, "marker file " + (name.empty() ? std::string("(none)") : name) +
                                                   " not found - no markers read from file");
        return;
    }
    HeaderInt460 = 1;
    std::string line;
    std::getline(text, line); // a title line
    while (static_cast<int>(MarkerTraceList.size()) < MaxListedTraces && std::getline(text, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        int pos = 1;
        std::string word;
        ReadNextWord(line, pos, word);
        ReadNextWord(line, pos, word);
        double trace = 0.0;
        LeadingNumber(word, '.', trace);
        MarkerTraceList.push_back(static_cast<float>(trace));
    }
    std::sort(MarkerTraceList.begin(), MarkerTraceList.end());
}

bool IdsReader::requireTag(ImportRunState& run, const char* tag)
{
    if (FindIdsTag(run.InputFile, tag)) return true;
    RefuseForeignFile(run.InputFilePath, std::string("the block \"") + tag + "\" was not found");
    return false;
}

void IdsReader::readAntennas(RecordFile& f, std::array<AntennaRecord, AntennaCount + 1>& table, int count)
{
    for (int k = 1; k <= count; ++k) {
        AntennaRecord& a = table[static_cast<std::size_t>(k)];
        a = {};
        ReadIdsNumber(f, a[0], 16);
        ReadIdsNumber(f, a[1], 16);
        ReadIdsNumber(f, a[2], 16);
        ReadIdsNumber(f, a[3], 5);
    }
}

bool IdsReader::readGeometry(ImportRunState& run, IdsGeometry& g)
{
    RecordFile& f = run.InputFile;
    std::uint8_t offsetBytes[2];
    f.seek(4);
    if (!ReadStatedHeader(run, offsetBytes, 2, 6)) return false;
    const std::int64_t block = LittleEndianAt<std::int16_t>(offsetBytes, 0);
    if (block < 0 || 3 * block > f.byteSize()) {
        RefuseForeignFile(run.InputFilePath, "block offset " + std::to_string(block) + " outside the file");
        return false;
    }
    f.seek(block);
    double field = 0.0;
    if (FindIdsTag(f, "FI00")) {
        ReadIdsNumber(f, field, 16);
        IdsFieldRecordFlag = field == 1.0;
    }
    f.seek(block);
    if (!requireTag(run, "C000")) return false;
    f.seek(2 * block);
    if (!requireTag(run, "FX00")) return false;
    ReadIdsNumber(f, g.startPosition, 16);
    f.seek(3 * block);
    if (!requireTag(run, "FQ00") || !requireTag(run, "FM00")) return false;
    const std::int64_t afterFm = f.bytePosition();
    if (!FindIdsTag(f, "AC10")) {
        f.seek(afterFm);
        if (!requireTag(run, "AC20")) return false;
    }
    std::uint8_t indices[16] = {};
    f.readBytes(indices, sizeof indices);
    ClearIOResult();
    g.transmitterIndex = LittleEndianAt<std::int32_t>(indices, 4);
    g.receiverIndex = LittleEndianAt<std::int32_t>(indices, 12);

    if (!requireTag(run, "AM00")) return false;
    std::uint8_t letter = 0;
    f.readBytes(&letter, 1);
    ClearIOResult();
    const bool along = std::toupper(letter) == 'L';
    if (ProfileDirection.empty()) {
        ProfileDirection = along ? "X" : "Y";
        ProfileConstantAxis = along ? "Y" : "X";
    }
    double a = 0.0, b = 0.0;
    ReadIdsNumber(f, a, 16);
    ReadIdsNumber(f, b, 16);
    g.crossLine = along ? a : b;

    f.seek(0);
    if (FindIdsTag(f, "ATX0")) {
        readAntennas(f, g.transmitters, AntennaCount);
        f.seek(0);
        if (!requireTag(run, "ARX0")) return false;
        readAntennas(f, g.receivers, AntennaCount);
    } else {
        f.seek(0);
        if (!requireTag(run, "ATR0")) return false;
        readAntennas(f, g.transmitters, 1);
        readAntennas(f, g.receivers, 1);
        g.transmitterIndex = g.receiverIndex = 1;
    }
    f.seek(0);
    return requireTag(run, "AA00");
}

bool IdsReader::readDataHeader(ImportRunState& run, const IdsGeometry& g, bool geometryRead)
{
    RecordFile& f = run.InputFile;
    static const std::uint8_t binaryMark[4] = {'H', 0x15, 0x04, 0x00};
    std::uint8_t w[4];
    for (;;) {
        if (f.readBytes(w, 4) != 4) {
            ClearIOResult();
            RefuseForeignFile(run.InputFilePath, "no data header (mark \"H000\") in the file");
            return false;
        }
        if (std::equal(w, w + 4, binaryMark) || IdsWordIsTag(w, "H000")) break;
    }
    std::uint8_t words[4 * DataHeaderWords];
    std::string text(DataHeaderTextSize, '\0');
    if (!ReadStatedHeader(run, words, sizeof words, sizeof words + DataHeaderTextSize) ||
        !ReadStatedHeader(run, reinterpret_cast<std::uint8_t*>(text.data()), DataHeaderTextSize,
                          sizeof words + DataHeaderTextSize))
        return false;
    auto word = [&](int k) { return LittleEndianAt<std::int32_t>(words, 4 * static_cast<std::size_t>(k - 1)); };
    const std::int32_t traces = word(2);
    const std::int32_t samples = word(3);
    const std::int32_t spacingMode = word(9);
    const std::int32_t spacingCount = word(10);
    if (!AcceptStatedSampleCount(run.InputFilePath, samples)) return false;

    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    std::array<double, 10> numbers{}; // words 1..9 of the text
    std::size_t pos = 0;
    for (std::size_t k = 1; k < numbers.size(); ++k) LeadingNumber(NextIdsWord(text, pos), '.', numbers[k]);
    const double spacing = spacingMode == 1 && spacingCount > 0 ? spacingCount * numbers[9] : numbers[8];
    if (!AcceptStatedReal(run.InputFilePath, "the time window", numbers[4]) ||
        !AcceptStatedReal(run.InputFilePath, "the trace spacing", spacing))
        return false;

    run.InputSampleCount = samples;
    SamplesPerTrace = static_cast<std::uint16_t>(samples);
    TimeRange = static_cast<float>(numbers[4] * 1e9);
    TimeIncrement = TimeRange / static_cast<float>(SamplesPerTrace);
    NoteMissingTimeWindow(run.InputFilePath);
    TraceIncrement = 0.0f;

    const bool antennas = SwapBytes; // "anten.array-coord."
    if (geometryRead) {
        TraceIncrement = static_cast<float>(spacing);
        const double start = g.startPosition + (antennas ? g.antennaOffset(1) : 0.0);
        SetAxisStartEnd(HeaderCoordinateAxis(), start, start + static_cast<double>(traces - 1) * TraceIncrement);
        if (DataType != 1 && DataType != 2) {
            const double cross = g.crossLine + (antennas ? g.antennaOffset(0) : 0.0);
            SetAxisStartEnd(AxisLetter(ProfileConstantAxis), cross, cross);
        }
    } else if (ReadTraceIncFlag) {
        TraceIncrement = static_cast<float>(spacing);
    }
    TraceIncrementNotRead = TraceIncrement == 0.0f;
    return true;
}

HeaderStepResult IdsReader::readHeader(ImportRunState& run)
{
    IdsFieldRecordFlag = false;
    traceInFile_ = 0;
    GpsMarkNext = 0;
    readMarkerFile(run);
    IdsGeometry g;
    const bool geometry = SwapBytes || ReadCoordinatesFlag;
    if (geometry && !readGeometry(run, g)) return HeaderStepResult::Failed;
    if (!readDataHeader(run, g, geometry)) return HeaderStepResult::Failed;
    return HeaderStepResult::Ok;
}

// The COMMENT.FIL code of a marker text (looked up once per run).
int IdsReader::commentCode(const std::string& text)
{
    const auto it = commentCodes_.find(text);
    if (it != commentCodes_.end()) return it->second;
    std::string t = text;
    int code = 0;
    LookupOrAddMarkerComment(t, code, "");
    commentCodes_.emplace(text, code);
    return code;
}

int IdsReader::markerOf(std::int32_t mark)
{
    int marker = 0;
    switch (mark) {
    case MarkerTrace:
    case SecondMarkerTrace: marker = 1; break;
    case CommentTrace: marker = CommentMarker; break;
    case GpsTrace: marker = GpsMarker; break;
    default:
        if (std::binary_search(MarkerTraceList.begin(), MarkerTraceList.end(), static_cast<float>(traceInFile_)))
            marker = 1;
        break;
    }
    // The GPS marks of channel 1 go to the same traces of the other channels. Entries of traces
    // passed already (which carried a mark of their own) are stepped over.
    if (ConversionSequence == "multichannel" && ChannelNumber != 1.0f) {
        while (GpsMarkNext < GpsMarkCount && MarkerNumberList[static_cast<std::size_t>(GpsMarkNext)] < traceInFile_)
            ++GpsMarkNext;
        if (GpsMarkNext < GpsMarkCount && MarkerNumberList[static_cast<std::size_t>(GpsMarkNext)] == traceInFile_) {
            ++GpsMarkNext;
            if (marker == 0) marker = GpsMarker;
        }
    }
    if (marker == CommentMarker) return commentCode("c");
    if (marker == GpsMarker) {
        if (ChannelNumber == 1.0f && GpsMarkCount < MaxListedTraces) {
            MarkerNumberList.push_back(traceInFile_);
            ++GpsMarkCount;
        }
        return commentCode("gps");
    }
    return marker;
}

TraceStepResult IdsReader::readTrace(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    std::int32_t mark = 0;
    for (;;) {
        std::uint8_t w[4];
        if (f.readBytes(w, 4) != 4) {
            // No further record: the file ends here (a read error is reported by the driver).
            if (LastIOResult != 0 && LastIOResult != IoReadPastEnd) return TraceStepResult::InputError;
            ClearIOResult();
            run.EndOfInput = true;
            return TraceStepResult::NoTrace;
        }
        mark = NormaliseIdsRecordWord(LittleEndianAt<std::int32_t>(w, 0));
        if (isRecordMark(mark)) break;
    }
    const int n = SamplesPerTrace;
    const bool sixteenBit = ReadTraceHeaderChecked; // "16 bit data"
    const std::size_t bytes = static_cast<std::size_t>(n) * (sixteenBit ? 2 : 4);
    const auto count = static_cast<std::size_t>(n);
    void* target = sixteenBit ? static_cast<void*>(TraceBufferOf(words_, count))
                              : static_cast<void*>(TraceBufferOf(integers_, count));
    if (f.readBytes(target, bytes) != bytes) return TraceStepResult::InputError;
    float* out = TraceSamples.data() + 1;
    if (sixteenBit)
        IntegersToSamples(words_.data(), out, n, 0, 1.0f);
    else
        IntegersToSamples(integers_.data(), out, n, 0, 1.0f);

    ++traceInFile_;
    const int marker = markerOf(mark);
    run.TraceMarkerCode = static_cast<std::int16_t>(marker);

    TraceHeader& h = CurrentTraceHeader;
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = n;
    h.FieldRecordNo = ConversionSequence == "combine lines/shots" && IdsFieldRecordFlag ? 32000 : 0;
    h.EnsembleNo = 1;
    h.ExtraInt1 = h.ExtraInt2 = h.ExtraInt3 = 0;
    h.Marker = static_cast<std::int16_t>(marker);
    h.TimeDelay = 0.0f;
    h.Distance = h.ShotX = h.ShotY = h.ShotZ = 0.0;
    h.ReceiverX = h.ReceiverY = h.ReceiverZ = h.CMPX = h.CMPY = 0.0;
    return TraceStepResult::Trace;
}

} // namespace

std::unique_ptr<FormatReader> MakeIdsReader(int code)
{
    if (code != 19) return nullptr;
    return std::make_unique<IdsReader>();
}
