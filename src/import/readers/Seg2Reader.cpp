#include "import/readers/Seg2Reader.h"

#include "base/ByteOrder.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "import/headers/Seg2Descriptor.h"
#include "import/readers/SampleConversion.h"
#include "import/readers/Seg2TraceDescriptor.h"
#include "import/readers/TraceLengthPrescan.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

namespace {

// IEEE doubles in either byte order.
void DecodeDoubles(const std::uint8_t* raw, float* out, int count, bool swap)
{
    for (int k = 0; k < count; ++k) {
        std::uint64_t bits;
        std::memcpy(&bits, raw + 8 * std::size_t(k), 8);
        if (swap) bits = __builtin_bswap64(bits);
        out[k] = static_cast<float>(std::bit_cast<double>(bits));
    }
}

// The 20-bit floating point groups: exponent word, then four one's-complement mantissas.
void DecodeGroups(const std::uint8_t* raw, float* out, int count, bool swap)
{
    for (int g = 0; g < count / 4; ++g) {
        const std::uint8_t* group = raw + 10 * g;
        const unsigned exponents = WordFromBytes(group, swap);
        for (int j = 0; j < 4; ++j) {
            int mantissa = SmallIntFromBytes(group + 2 + 2 * j, swap);
            if (mantissa < 0) ++mantissa; // one's complement
            const unsigned exponent = (exponents >> (4 * j)) & 15u;
            out[4 * g + j] = static_cast<float>(mantissa) * static_cast<float>(1u << exponent);
        }
    }
}

// Samples decoded per block read.
constexpr int ChunkSamples = 16384;

std::string NameWithoutFolderAndExtension(const std::string& path)
{
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    if (const std::size_t dot = name.find_last_of('.'); dot != std::string::npos) name.resize(dot);
    return name;
}

class Seg2Reader final : public FormatReader {
public:
    void startRun(ImportRunState&) override
    {
        prescanLargest_ = 0;
        firstDelay_ = 0.0;
        if (TraceLengthPrescanWanted())
            prescanLargest_ = LargestInputSampleCount([](RecordFile& input, int& count) {
                return Seg2FirstTraceSampleCount(input, SwapBytes, count);
            });
    }

    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;
    // RECEIVER_LOCATION of each trace.
    bool recordsReceiverPositions() const override { return true; }
    bool appliesAmplitudeFactor() const override { return true; }

private:
    TraceStepResult readSamples(ImportRunState& run);
    void readTracePointers(RecordFile& f, std::int64_t firstDescriptor);
    std::string impossibleDescriptor(RecordFile& f, std::size_t index) const;
    bool readInto(ImportRunState& run, int code, int count, float* out);
    bool moveToNextDescriptor(ImportRunState& run, std::int64_t consumed);
    void readAheadAfterStatedTraces(ImportRunState& run);
    void abortInput(ImportRunState& run) override;

    int prescanLargest_ = 0;
    double firstDelay_ = 0.0;  // start time of the first file ("combine lines/shots")
    int traceCount_ = 0;       // traces the file descriptor states
    int tracesRead_ = 0;       // traces read from the current file
    int tracesMet_ = 0;        // trace descriptors met in the current file (converted or passed over)
    std::int64_t fileSize_ = 0; // bytes of the current file
    // Where the trace descriptors of the file begin, by its trace pointers (empty when they are
    // not usable: the descriptors are then found one after the other), and the next one to read.
    std::vector<std::int64_t> pointers_;
    std::size_t nextPointer_ = 0;
    float timeIncrement_ = 0.0f; // the output's sample interval, resampling included
    std::vector<float> scratch_ = std::vector<float>(ChunkSamples);
};

HeaderStepResult Seg2Reader::readHeader(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    tracesRead_ = 0;
    tracesMet_ = 0;
    fileSize_ = f.byteSize();
    run.Seg2FileNumber = Seg2FileNumber(run.InputFilePath);
    std::string lastKeyword;
    bool failed = false;
    ReadSeg2FileDescriptor(traceCount_, lastKeyword, f, SwapBytes, failed);
    if (failed) return HeaderStepResult::Failed;

    std::int64_t firstDescriptor = f.bytePosition();
    readTracePointers(f, firstDescriptor);
    // The header step takes its values from the first trace whose descriptor is possible.
    for (std::size_t i = 0; i < pointers_.size(); ++i)
        if (impossibleDescriptor(f, i).empty()) {
            firstDescriptor = pointers_[i] + 2;
            break;
        }
    f.seek(firstDescriptor);
    if (!ReadSeg2TraceDescriptor(run, false)) {
        LastRefusalReason = "the first trace descriptor cannot be read";
        return HeaderStepResult::Failed;
    }
    if (run.InputSampleCount < 1) {
        RefuseForeignFile(run.InputFilePath,
                          "the first trace descriptor states " + std::to_string(run.InputSampleCount) + " samples");
        return HeaderStepResult::Failed;
    }
    // The delay (milliseconds) in the profile's time unit, as the sample interval.
    if (ReadStartTimeFlag) {
        if (run.FileIndex == 1) firstDelay_ = Seg2DelayInTimeUnit(run.Seg2Delay);
        StartTime = ConversionSequence == "combine lines/shots" ? firstDelay_ : Seg2DelayInTimeUnit(run.Seg2Delay);
    }
    f.seek(firstDescriptor);

    const int r = std::max(TimeResamplingFactor, 1);
    const int samples = run.InputSampleCount / r;
    SamplesPerTrace = static_cast<std::uint16_t>(std::min(samples, MaxSamplesPerTrace));
    TimeIncrement *= static_cast<float>(r);
    if (TraceLengthPrescanWanted() && prescanLargest_ > 0)
        SamplesPerTrace = static_cast<std::uint16_t>(std::min(prescanLargest_ / r, MaxSamplesPerTrace));
    timeIncrement_ = TimeIncrement;
    return HeaderStepResult::Ok;
}

// The trace pointers of the file descriptor, when they point at trace descriptors in the
// order of the file, the first at the one the descriptor reader found. Pointers of 0 after the
// last one set are entries of traces the file does not hold.
void Seg2Reader::readTracePointers(RecordFile& f, std::int64_t firstDescriptor)
{
    pointers_.clear();
    nextPointer_ = 0;
    const std::int64_t back = f.bytePosition();
    std::vector<std::uint8_t> table(std::size_t(4) * std::size_t(std::max(traceCount_, 0)));
    f.seek(32);
    const bool read = !table.empty() && f.readBytes(table.data(), table.size()) == table.size();
    ClearIOResult();
    f.seek(back);
    if (!read) return;
    std::size_t used = table.size();
    while (used >= 4 && LongWordFromBytes(table.data() + used - 4, SwapBytes) == 0) used -= 4;
    if (used == 0) return;
    std::vector<std::int64_t> pointers;
    for (std::size_t i = 0; i < used; i += 4) {
        const std::int64_t p = LongWordFromBytes(table.data() + i, SwapBytes);
        if (p + 2 > fileSize_ || (!pointers.empty() && p <= pointers.back())) return;
        pointers.push_back(p);
    }
    if (pointers.front() + 2 != firstDescriptor) return;
    pointers_ = std::move(pointers);
}

// Why the descriptor of trace index (from 0) cannot be a trace descriptor; empty when it can:
// its identifier, its block size within the file and the limits, at least one sample, and
// samples that end before the next trace's descriptor.
std::string Seg2Reader::impossibleDescriptor(RecordFile& f, std::size_t index) const
{
    const std::int64_t p = pointers_[index];
    const std::int64_t back = f.bytePosition();
    std::uint8_t fixed[13] = {};
    f.seek(p);
    const bool read = f.readBytes(fixed, sizeof fixed) == sizeof fixed;
    ClearIOResult();
    f.seek(back);
    if (!read) return "it runs past the end of the file";
    if (WordFromBytes(fixed, SwapBytes) != 0x4422) return "no trace descriptor identifier";
    const int blockSize = SmallIntFromBytes(fixed + 2, SwapBytes);
    if (blockSize < 32 || blockSize > Seg2MaxDescriptorSize || p + blockSize > fileSize_)
        return "block size " + std::to_string(blockSize);
    const std::int32_t samples = LongIntFromBytes(fixed + 8, SwapBytes);
    if (samples < 1) return std::to_string(samples) + " samples";
    if (index + 1 < pointers_.size() &&
        p + blockSize + Seg2SampleBytes(fixed[12], samples) > pointers_[index + 1])
        return std::to_string(samples) + " samples of code " + std::to_string(fixed[12]) +
               " run into the next trace";
    return "";
}

TraceStepResult Seg2Reader::readTrace(ImportRunState& run)
{
    ++tracesMet_;
    if (nextPointer_ < pointers_.size()) {
        // By the trace pointers: a trace whose descriptor is impossible is passed over.
        const std::size_t index = nextPointer_++;
        const std::string why = impossibleDescriptor(run.InputFile, index);
        if (!why.empty()) {
            AddImportHeaderNote(run.InputFilePath, "trace " + std::to_string(index + 1) + " (descriptor at byte " +
                                                       std::to_string(pointers_[index]) + "): " + why +
                                                       " - the trace was not converted");
            if (nextPointer_ == pointers_.size()) run.InputFile.seek(fileSize_);
            return TraceStepResult::NoTrace;
        }
        run.InputFile.seek(pointers_[index] + 2);
    }
    const std::int64_t at = run.InputFile.bytePosition();
    if (!ReadSeg2TraceDescriptor(run, false)) {
        AddImportHeaderNote(run.InputFilePath, "the trace descriptor at byte " + std::to_string(at - 2) +
                                                   " cannot be read - the rest of the file was not converted");
        return TraceStepResult::InputError;
    }
    // The output keeps the sample interval of its header.
    TimeIncrement = timeIncrement_;
    const double delay = Seg2DelayInTimeUnit(run.Seg2Delay);
    if (ReadStartTimeFlag && delay < StartTime) StartTime = delay;
    const TraceStepResult result = readSamples(run);
    const bool lastStated = pointers_.empty() ? ++tracesRead_ == traceCount_ : nextPointer_ == pointers_.size();
    if (result == TraceStepResult::Trace && lastStated) readAheadAfterStatedTraces(run);
    return result;
}

// A file read to its end that holds fewer traces than its descriptor states is noted.
void Seg2Reader::abortInput(ImportRunState& run)
{
    if (!run.EndOfInput || tracesMet_ >= traceCount_) return;
    AddImportHeaderNote(run.InputFilePath, "the file descriptor states " + std::to_string(traceCount_) +
                                               " traces, the file holds " + std::to_string(tracesMet_));
    tracesMet_ = traceCount_;
}

// After the traces the file descriptor states: a further trace of the same length is read,
// anything else ends the file.
void Seg2Reader::readAheadAfterStatedTraces(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    const std::int64_t size = fileSize_;
    const std::int64_t at = f.bytePosition();
    if (at >= size) return;
    std::uint8_t fixed[10];
    const bool sameLength =
        f.readBytes(fixed, sizeof fixed) == sizeof fixed && LongIntFromBytes(fixed + 6, SwapBytes) == run.InputSampleCount;
    ClearIOResult();
    if (sameLength) {
        f.seek(at);
        return;
    }
    AddImportHeaderNote(run.InputFilePath, "the " + std::to_string(size - at) + " bytes after the " +
                                               std::to_string(traceCount_) + " traces of the file were not converted");
    f.seek(size);
}

TraceStepResult Seg2Reader::readSamples(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    const int n = std::max(run.InputSampleCount, 0);
    const int v = std::max(TimeResamplingFactor, 1);
    const int stored = std::min(v < 2 ? n : n / v, MaxSamplesPerTrace);

    TraceHeader& h = CurrentTraceHeader;
    h.Marker = run.TraceMarkerCode;
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = stored;
    h.FieldRecordNo = run.Seg2Colour;
    h.EnsembleNo = run.Seg2LineId;
    h.FieldTraceNo = run.Seg2ChannelNumber;
    h.TimeDelay = static_cast<float>(Seg2DelayInTimeUnit(run.Seg2Delay));
    h.ShotX = run.Seg2SourceX;
    h.ShotY = run.Seg2SourceY;
    h.ShotZ = run.Seg2SourceZ;
    h.ReceiverX = run.Seg2ReceiverX;
    h.ReceiverY = run.Seg2ReceiverY;
    h.ReceiverZ = run.Seg2ReceiverZ;
    h.Distance = run.Seg2ReceiverX;
    h.CMPX = run.Seg2MidpointX;
    h.CMPY = 0.0;

    const int code = run.InputSampleCode;
    const std::int64_t bytes = Seg2SampleBytes(code, n);
    if (bytes > fileSize_ - f.bytePosition()) {
        SetIOResult(IoReadPastEnd);
        return TraceStepResult::InputError;
    }
    // Whole groups of code 3; the samples beyond them are not read.
    const int decoded = bytes == 0 ? 0 : code == 3 ? n / 4 * 4 : n;
    const std::int64_t start = f.bytePosition();
    int written = 0; // samples 1 .. written of TraceSamples hold values of the file
    if (v < 2) {
        written = std::min(decoded, MaxSamplesPerTrace);
        if (!readInto(run, code, written, TraceSamples.data() + 1)) return TraceStepResult::InputError;
    } else {
        // Every v-th sample, as far as the trace holds them.
        const int needed = static_cast<int>(std::min<std::int64_t>(decoded, std::int64_t(MaxSamplesPerTrace) * v));
        written = needed / v;
        for (int first = 0; first < needed; first += ChunkSamples) {
            const int count = std::min(ChunkSamples, needed - first);
            if (!readInto(run, code, count, scratch_.data())) return TraceStepResult::InputError;
            for (int i = (first / v + 1) * v; i <= first + count; i += v)
                TraceSamples[std::size_t(i / v)] = scratch_[std::size_t(i - 1 - first)];
        }
    }
    const int outputSamples = std::max<int>(SamplesPerTrace, stored);
    if (written < outputSamples)
        std::fill(TraceSamples.begin() + 1 + written, TraceSamples.begin() + 1 + outputSamples, 0.0f);
    // The samples not kept are passed over.
    f.seek(start + bytes);
    if (!moveToNextDescriptor(run, bytes)) return TraceStepResult::InputError;

    // InputScaling, and with "correct ampl." DESCALING_FACTOR / STACK, in one pass (the samples
    // not read are 0 either way).
    float factor = ImportAmplitudeFactor;
    if (ReadFileHeaderChecked && run.Seg2Stack > 0.0f && run.Seg2DescalingFactor != 0.0f)
        factor *= run.Seg2DescalingFactor / run.Seg2Stack;
    if (factor != 1.0f)
        for (int i = 1; i <= written; ++i) TraceSamples[std::size_t(i)] *= factor;
    return TraceStepResult::Trace;
}

// Decodes the next count samples of the input into out, reading their bytes in blocks.
bool Seg2Reader::readInto(ImportRunState& run, int code, int count, float* out)
{
    // Little-endian singles are the samples as they are.
    if (code == 4 && !SwapBytes) {
        const std::size_t bytes = 4 * static_cast<std::size_t>(count);
        return run.InputFile.readBytes(out, bytes) == bytes;
    }
    for (int done = 0; done < count;) {
        const int k = std::min(ChunkSamples, count - done);
        const std::size_t bytes = static_cast<std::size_t>(Seg2SampleBytes(code, k));
        if (!ReadRawBytes(run, 0, bytes)) return false;
        DecodeSeg2Samples(code, run.RawBuffer.data(), out + done, k, SwapBytes);
        done += k;
    }
    return true;
}

// Moves the input just past the identifier of the next trace descriptor; without "ignore
// blocksize" no further than 2 bytes past the end of the data block.
bool Seg2Reader::moveToNextDescriptor(ImportRunState& run, std::int64_t consumed)
{
    RecordFile& f = run.InputFile;
    const std::uint8_t firstByte = SwapBytes ? 0x44 : 0x22;
    const std::uint8_t secondByte = SwapBytes ? 0x22 : 0x44;
    const std::int64_t stop = std::int64_t{run.Seg2DataBlockSize} + 2;
    const bool useBlockSize = !ReadTraceHeaderChecked; // "ignore blocksize"
    std::uint8_t previous = 0;
    bool havePrevious = false;
    while (f.bytePosition() < fileSize_) {
        std::uint8_t byte = 0;
        if (f.readBytes(&byte, 1) != 1) return false;
        ++consumed;
        if (havePrevious && previous == firstByte && byte == secondByte) break;
        previous = byte;
        havePrevious = true;
        if (useBlockSize && consumed >= stop) break;
    }
    return true;
}

} // namespace

std::int64_t Seg2SampleBytes(int code, std::int64_t n)
{
    if (n <= 0) return 0;
    switch (code) {
    case 1: return 2 * n;
    case 2: return 4 * n;
    case 3: return 10 * (n / 4);
    case 4: return 4 * n;
    case 5: return 8 * n;
    default: return 0;
    }
}

void DecodeSeg2Samples(int code, const std::uint8_t* raw, float* out, int count, bool swap)
{
    switch (code) {
    case 1: WordsToSamples(raw, out, count, swap, false, 0, 1.0f); break;
    case 2: LongsToSamples(raw, out, count, swap, 1.0f); break;
    case 3: DecodeGroups(raw, out, count, swap); break;
    case 4: {
        // IEEE singles at their value in either byte order.
        FloatWordCoding coding;
        coding.bigEndian = swap;
        FloatWordsToSamples(raw, out, count, coding);
        break;
    }
    case 5: DecodeDoubles(raw, out, count, swap); break;
    default: break;
    }
}

int Seg2FileNumber(const std::string& path)
{
    const std::string digits = KeepDigits(NameWithoutFolderAndExtension(path));
    if (digits.empty() || digits.size() >= 5) return 0;
    return std::stoi(digits);
}

bool Seg2FirstTraceSampleCount(RecordFile& input, bool swap, int& count)
{
    const std::int64_t size = input.byteSize();
    std::uint8_t fixed[36];
    input.seek(0);
    if (size < 36 || input.readBytes(fixed, sizeof fixed) != sizeof fixed) return false;
    if (WordFromBytes(fixed, swap) != 0x3A55 || WordFromBytes(fixed + 6, swap) < 1) return false;
    const std::int64_t pointer = LongWordFromBytes(fixed + 32, swap);
    if (pointer + 12 > size) return false;
    std::uint8_t descriptor[12];
    input.seek(pointer);
    if (input.readBytes(descriptor, sizeof descriptor) != sizeof descriptor) return false;
    if (WordFromBytes(descriptor, swap) != 0x4422) return false;
    count = LongIntFromBytes(descriptor + 8, swap);
    return true;
}

std::unique_ptr<FormatReader> MakeSeg2Reader(int code)
{
    if (code != 21) return nullptr;
    return std::make_unique<Seg2Reader>();
}
