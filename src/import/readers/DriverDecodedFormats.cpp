#include "import/readers/DriverDecodedFormats.h"

#include "base/FileNames.h"
#include "base/NumericHelpers.h"
#include "base/SharedState.h"
#include "headers/MarkerComments.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/BinaryHeaders.h"
#include "import/headers/HeaderFields.h"
#include "import/headers/RadsysHeader.h"
#include "import/headers/TextHeaders.h"
#include "import/readers/SampleConversion.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

enum Code { Csp = 3, Bison = 4, Trs2000 = 6, Abem = 9, Nwf = 11, Utsi = 14, Radsys = 24, Osu = 26 };

constexpr int AbemDataStart = 2048;
constexpr int AbemTrailerSize = 48;
constexpr int OsuTraceHeaderSize = 24;
constexpr int BisonGroupBytes = 10;

// The name up to (without) the "." of its extension; the whole name when it has none.
std::string upToExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// The name with its last three characters replaced.
std::string lastThreeReplaced(const std::string& path, const char* by)
{
    return path.substr(0, path.size() >= 3 ? path.size() - 3 : 0) + by;
}

} // namespace

void DecodeBisonGroups(const std::uint8_t* groups, float* out, int count, float factor)
{
    const int n = count / 4;
    for (int g = 0; g < n; ++g) {
        const std::uint8_t* p = groups + static_cast<std::size_t>(g) * BisonGroupBytes;
        std::int16_t m[4];
        std::memcpy(m, p, sizeof m);
        const std::uint8_t e1Byte = p[8], e2Byte = p[9];
        const int e[4] = {16 - (e2Byte >> 4), 16 - (e2Byte & 15), 16 - (e1Byte >> 4), 16 - (e1Byte & 15)};
        for (int j = 0; j < 4; ++j)
            out[4 * g + j] = factor * static_cast<float>(m[j]) * std::ldexp(1.0f, e[j]);
    }
}

void Trs2000FileNames(const std::string& chosenPath, bool indexFromFolder, std::string& dataPath,
                      std::string& indexPath)
{
    const std::string ext = ExtractUpperExtension(chosenPath);
    if (indexFromFolder) {
        dataPath = lastThreeReplaced(chosenPath, "DAT");
        // The first index file of the folder, in name order.
        const std::string folder = ExtractDirectory(chosenPath, false);
        std::vector<std::string> found;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder.empty() ? "." : folder, ec))
            if (ExtractUpperExtension(e.path().filename().string()) == "IXC") found.push_back(e.path().string());
        std::sort(found.begin(), found.end());
        indexPath = found.empty() ? folder + "/*.IXC" : found.front();
    } else if (ext == "PRO" || ext == "FPC") {
        dataPath = lastThreeReplaced(chosenPath, "DAT");
        indexPath = lastThreeReplaced(chosenPath, "IXC");
    } else if (ext == "IXC") {
        indexPath = chosenPath;
        dataPath = lastThreeReplaced(chosenPath, "DAT");
    } else {
        dataPath = chosenPath;
        indexPath = upToExtension(chosenPath) + ".IXC";
    }
    dataPath = ResolveExistingPath(dataPath);
    indexPath = ResolveExistingPath(indexPath);
}

void UtsiFileNames(const std::string& chosenPath, std::string& dataPath, std::string& headerPath)
{
    if (ExtractUpperExtension(chosenPath) == "HDR") {
        headerPath = chosenPath;
        dataPath = lastThreeReplaced(chosenPath, "DAT");
    } else {
        dataPath = chosenPath;
        headerPath = upToExtension(chosenPath) + ".HDR";
    }
    dataPath = ResolveExistingPath(dataPath);
    headerPath = ResolveExistingPath(headerPath);
}

namespace {

class DriverDecodedReader final : public FormatReader {
public:
    explicit DriverDecodedReader(int code) : code_(code) {}

    bool recordingInSeveralFiles() const override { return code_ == Trs2000 || code_ == Utsi; }
    // BISON-2 integers and gain groups.
    bool appliesAmplitudeFactor() const override { return code_ == Bison; }

    std::string inputPath(const std::string& chosenPath) const override
    {
        std::string data;
        if (code_ == Trs2000) {
            Trs2000FileNames(chosenPath, IxcFileFlag, data, sidePath_);
            return data;
        }
        if (code_ == Utsi) {
            UtsiFileNames(chosenPath, data, sidePath_);
            return data;
        }
        return chosenPath;
    }

    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;

private:
    bool readAbemHeader(ImportRunState& run);
    bool readSideFileHeader(ImportRunState& run);
    // Bytes of one stored trace (all of it: samples beyond 65000 included).
    std::int64_t recordBytes(const ImportRunState& run) const;
    bool readBlock(ImportRunState& run, void* target, std::size_t bytes, std::int64_t skipAfter);

    int code_;
    mutable std::string sidePath_; // the header file of a recording kept in two files
    int traceInFile_ = 0;
    int statedTraces_ = 0;          // BISON-2: the traces its header announces
    int valueBytes_ = 2;            // bytes per stored sample
    float amplitudeFactor_ = 1.0f;  // OSU
    float abemShot_ = 0.0f, abemFirst_ = 0.0f, abemLast_ = 0.0f;
    int abemReceivers_ = 0;
    // The trace's stored values (TraceBufferOf).
    std::vector<std::uint8_t> bytes_;
    std::vector<std::int16_t> words_;
    std::vector<std::int32_t> integers_;
};

bool DriverDecodedReader::readAbemHeader(ImportRunState& run)
{
    std::ifstream text(ResolveExistingPath(run.InputFilePath), std::ios::binary);
    int channels = 0;
    ReadAbemHeader(text, abemShot_, abemFirst_, abemLast_, channels, run.InputFilePath);
    abemReceivers_ = channels;
    run.InputFile.seek(AbemDataStart);
    return true;
}

// The header of a recording kept in two files: a side file that cannot be opened ends the run.
bool DriverDecodedReader::readSideFileHeader(ImportRunState& run)
{
    if (code_ == Trs2000) {
        std::ifstream index(sidePath_, std::ios::binary);
        if (!index.is_open()) {
            ShowErrorAbort("error during assigning import file " + sidePath_);
            return false;
        }
        int samples = 0;
        ReadTrs2000Index(index, samples, sidePath_);
        run.InputSampleCount = samples;
        return true;
    }
    RecordFile header;
    if (!header.openRead(sidePath_, 1)) {
        ClearIOResult();
        ShowErrorAbort("error during assigning import file " + sidePath_);
        return false;
    }
    TraceIncrementNotRead = true;
    const bool read = ReadUtsiHeader(header);
    ClearIOResult();
    if (!read) return false;
    run.InputSampleCount = SamplesPerTrace;
    return true;
}

HeaderStepResult DriverDecodedReader::readHeader(ImportRunState& run)
{
    traceInFile_ = 0;
    valueBytes_ = 2;
    RecordFile& f = run.InputFile;
    bool read = true;
    switch (code_) {
    case Csp:
        read = ReadCspHeader(f);
        run.InputSampleCount = SamplesPerTrace;
        valueBytes_ = 4;
        break;
    case Nwf:
        read = ReadNwfHeader(f);
        run.InputSampleCount = SamplesPerTrace;
        break;
    case Osu:
        read = ReadOsuHeader(f, amplitudeFactor_);
        run.InputSampleCount = SamplesPerTrace;
        break;
    case Bison: {
        int wordType = 0, byteCount = 0, samples = 0;
        read = ReadBisonHeader(wordType, byteCount, samples, f);
        run.InputSampleCode = wordType;
        run.InputSampleCount = samples;
        statedTraces_ = NumberOfTraces;
        valueBytes_ = wordType == 1 ? 4 : 2;
        if (read) f.seek(byteCount);
        break;
    }
    case Abem:
        readAbemHeader(run);
        run.InputSampleCount = SamplesPerTrace;
        break;
    case Radsys: {
        int samples = 0;
        read = ReadRadsysHeader(f, samples);
        run.InputSampleCount = samples;
        TraceIncrementNotRead = true;
        break;
    }
    case Trs2000:
    case Utsi:
        if (!readSideFileHeader(run)) {
            if (code_ == Utsi && !LastRefusalReason.empty()) return HeaderStepResult::Failed;
            return HeaderStepResult::EndFileLoop;
        }
        if (code_ == Utsi) valueBytes_ = ForeignBitsPerSample == 32 ? 4 : 2;
        break;
    default: break;
    }
    ClearIOResult();
    if (!read) return HeaderStepResult::Failed;

    // Nothing is sized from a count the file cannot hold.
    if (run.InputSampleCount < 1) {
        RefuseForeignFile(run.InputFilePath, std::to_string(run.InputSampleCount) + " samples per trace");
        return HeaderStepResult::Failed;
    }
    // Packed groups are read whole, so their count must fit the trace buffer.
    if (code_ == Bison && run.InputSampleCode == 2 &&
        (run.InputSampleCount < 4 || run.InputSampleCount > static_cast<int>(MaxRawTraceValues) - 1)) {
        RefuseForeignFile(run.InputFilePath, std::to_string(run.InputSampleCount) +
                                                 " samples per trace in packed groups (4 to 65535 can be read)");
        return HeaderStepResult::Failed;
    }
    const std::int64_t record = recordBytes(run);
    run.TracesInFile = (f.byteSize() - f.bytePosition()) / record;
    if (run.TracesInFile <= 0) {
        RefuseForeignFile(run.InputFilePath,
                          "no complete trace of " + std::to_string(run.InputSampleCount) + " samples in the file");
        return HeaderStepResult::Failed;
    }
    if (code_ == Bison && statedTraces_ > run.TracesInFile)
        AddImportHeaderNote(run.InputFilePath, "the header states " + std::to_string(statedTraces_) +
                                                   " traces, the file holds " + std::to_string(run.TracesInFile));
    return HeaderStepResult::Ok;
}

std::int64_t DriverDecodedReader::recordBytes(const ImportRunState& run) const
{
    const std::int64_t n = run.InputSampleCount;
    switch (code_) {
    case Abem: return 2 * n + AbemTrailerSize;
    case Osu: return OsuTraceHeaderSize + 2 * n;
    case Utsi: return valueBytes_ * n + 1;
    case Bison: return run.InputSampleCode == 2 ? BisonGroupBytes * (n / 4) : valueBytes_ * n;
    default: return valueBytes_ * n;
    }
}

// Reads bytes into target and moves past skipAfter more; false when the trace is cut short.
bool DriverDecodedReader::readBlock(ImportRunState& run, void* target, std::size_t bytes, std::int64_t skipAfter)
{
    RecordFile& f = run.InputFile;
    if (f.readBytes(target, bytes) != bytes) return false;
    return skipAfter <= 0 || SkipTraceBytes(run, skipAfter);
}

TraceStepResult DriverDecodedReader::readTrace(ImportRunState& run)
{
    const int n = SamplesPerTrace;
    float* out = TraceSamples.data() + 1;
    TraceHeader& h = CurrentTraceHeader;
    const std::int64_t rest = std::int64_t{run.InputSampleCount} - n;
    const std::size_t words = 2 * static_cast<std::size_t>(n);
    const auto count = static_cast<std::size_t>(n);

    if (code_ == Bison && traceInFile_ >= statedTraces_) {
        // The traces the header announces are converted; the rest of the file is not read.
        run.InputFile.seek(run.InputFile.byteSize());
        return TraceStepResult::NoTrace;
    }
    ++traceInFile_;
    switch (code_) {
    case Csp:
        if (!readBlock(run, TraceBufferOf(integers_, count), 4 * count, 4 * rest))
            return TraceStepResult::InputError;
        IntegersToSamples(integers_.data(), out, n, 0, 1.0f);
        break;
    case Osu: {
        std::uint8_t traceHeader[OsuTraceHeaderSize];
        if (run.InputFile.readBytes(traceHeader, sizeof traceHeader) != sizeof traceHeader ||
            !readBlock(run, TraceBufferOf(words_, count), words, 2 * rest))
            return TraceStepResult::InputError;
        for (int k = 0; k < n; ++k)
            out[k] = static_cast<float>((words_[static_cast<std::size_t>(k)] & 255) - 128) * amplitudeFactor_;
        break;
    }
    case Abem:
        if (!readBlock(run, TraceBufferOf(words_, count), words, 2 * rest + AbemTrailerSize))
            return TraceStepResult::InputError;
        IntegersToSamples(words_.data(), out, n, 0, 1.0f);
        if (ReadCoordinatesFlag) {
            const double shot = abemShot_;
            const double receiver =
                abemReceivers_ > 1 ? (static_cast<double>(abemLast_) - abemFirst_) * (traceInFile_ - 1) /
                                             (abemReceivers_ - 1) + abemFirst_
                                   : static_cast<double>(abemFirst_);
            h.ShotX = shot;
            h.ReceiverX = receiver;
            h.CMPX = (receiver - shot) * 0.5 + shot;
            h.Distance = receiver;
        }
        break;
    case Utsi: {
        std::uint8_t marker = 0;
        const std::size_t bytes = static_cast<std::size_t>(valueBytes_) * static_cast<std::size_t>(n);
        void* target = valueBytes_ == 4 ? static_cast<void*>(TraceBufferOf(integers_, count))
                                        : static_cast<void*>(TraceBufferOf(words_, count));
        if (!readBlock(run, target, bytes, valueBytes_ * rest) || run.InputFile.readBytes(&marker, 1) != 1)
            return TraceStepResult::InputError;
        // The first value of a trace is no sample: sample 1 keeps its value.
        if (n > 1) {
            if (valueBytes_ == 4)
                IntegersToSamples(integers_.data() + 1, out + 1, n - 1, 0, 1.0f);
            else
                IntegersToSamples(words_.data() + 1, out + 1, n - 1, 0, 1.0f);
        }
        int code = 0;
        if (marker != 0) {
            std::string text(1, static_cast<char>(marker));
            LookupOrAddMarkerComment(text, code, MinMarkerEditText);
        }
        run.TraceMarkerCode = static_cast<std::int16_t>(code);
        static_cast<TraceHeader&>(CurrentTraceHeader) = TraceHeader{};
        h.TraceNumber = run.TraceCounter;
        h.SamplesInTrace = n;
        h.EnsembleNo = 1;
        h.Marker = run.TraceMarkerCode;
        h.Gain = 1.0f;
        break;
    }
    case Bison:
        switch (run.InputSampleCode) {
        case 0: {
            if (!readBlock(run, TraceBufferOf(words_, count), words, 2 * rest)) return TraceStepResult::InputError;
            IntegersToSamples(reinterpret_cast<const std::uint16_t*>(words_.data()), out, n, 0, 1.0f);
            break;
        }
        case 1:
            if (!readBlock(run, TraceBufferOf(integers_, count), 4 * count, 4 * rest))
                return TraceStepResult::InputError;
            IntegersToSamples(integers_.data(), out, n, 0, ImportAmplitudeFactor);
            break;
        default: {
            const std::size_t bytes = static_cast<std::size_t>(recordBytes(run));
            if (!readBlock(run, TraceBufferOf(bytes_, bytes), bytes, 0)) return TraceStepResult::InputError;
            // All groups are decoded (the trace buffer holds them); those past the trace are not kept.
            DecodeBisonGroups(bytes_.data(), out, run.InputSampleCount, ImportAmplitudeFactor);
            const int groupSamples = std::min(4 * (run.InputSampleCount / 4), n);
            std::fill(out + groupSamples, out + n, 0.0f);
            break;
        }
        }
        break;
    default: // NWF, TRS2000, RADSYS: signed words
        if (!readBlock(run, TraceBufferOf(words_, count), words, 2 * rest)) return TraceStepResult::InputError;
        IntegersToSamples(words_.data(), out, n, 0, 1.0f);
        break;
    }
    if (code_ != Utsi) {
        h.TraceNumber = run.TraceCounter;
        h.SamplesInTrace = n;
    }
    return TraceStepResult::Trace;
}

} // namespace

std::unique_ptr<FormatReader> MakeDriverDecodedReader(int code)
{
    switch (code) {
    case Csp:
    case Bison:
    case Trs2000:
    case Abem:
    case Nwf:
    case Utsi:
    case Radsys:
    case Osu: return std::make_unique<DriverDecodedReader>(code);
    default: return nullptr;
    }
}
