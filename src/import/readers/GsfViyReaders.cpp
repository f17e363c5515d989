#include "import/readers/GsfViyReaders.h"

#include "base/SharedState.h"
#include "base/Units.h"
#include "import/ImportState.h"
#include "import/readers/HeaderLayoutChecks.h"
#include "import/readers/SampleConversion.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

// Traces of SamplesPerTrace integers of type T, each after a trace header of headerBytes that
// is not used; sample := value x the window's amplitude factor.
template <typename T> class IntegerTraceReader : public FormatReader {
public:
    explicit IntegerTraceReader(int headerBytes) : headerBytes_(headerBytes) {}
    bool appliesAmplitudeFactor() const override { return true; }

    TraceStepResult readTrace(ImportRunState& run) override
    {
        const int n = SamplesPerTrace;
        const std::size_t bytes = static_cast<std::size_t>(headerBytes_) + sizeof(T) * static_cast<std::size_t>(n);
        if (!ReadRawBytes(run, 0, bytes)) return TraceStepResult::InputError;
        // The values lie after the trace header in the raw buffer, which is 8-byte aligned;
        // copied out so that every value is read aligned.
        T* values = TraceBufferOf(values_, static_cast<std::size_t>(n));
        std::memcpy(values, run.RawBuffer.data() + headerBytes_, sizeof(T) * static_cast<std::size_t>(n));
        IntegersToSamples(values, TraceSamples.data() + 1, n, 0, ImportAmplitudeFactor);
        CurrentTraceHeader.TraceNumber = run.TraceCounter;
        CurrentTraceHeader.SamplesInTrace = n;
        return TraceStepResult::Trace;
    }

protected:
    // The sample count and the data start of a header: refused when they do not fit the file.
    bool acceptLayout(ImportRunState& run, std::int64_t samples, std::int64_t dataStart)
    {
        return AcceptStatedSampleCount(run.InputFilePath, samples) &&
               AcceptWholeTraces(run, dataStart, headerBytes_ + static_cast<std::int64_t>(sizeof(T)) * samples);
    }

private:
    int headerBytes_;
    std::vector<T> values_; // the trace's values (TraceBufferOf)
};

class GsfReader final : public IntegerTraceReader<std::int16_t> {
public:
    GsfReader() : IntegerTraceReader(GsfTraceHeaderSize) {}

    // ReadGsfHeader
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        std::array<std::uint8_t, GsfHeaderSize> h{};
        if (!ReadStatedHeader(run, h.data(), h.size())) return HeaderStepResult::Failed;
        const int samples = LittleEndianAt<std::uint16_t>(h.data(), 29);
        const int tracesPerUnit = LittleEndianAt<std::int16_t>(h.data(), 31);
        const float timeRange = LittleEndianAt<float>(h.data(), 35);
        const float beforeZero = LittleEndianAt<float>(h.data(), 39);
        if (!acceptLayout(run, samples, GsfHeaderSize) ||
            !AcceptStatedReal(run.InputFilePath, "the time range", timeRange) ||
            !AcceptStatedReal(run.InputFilePath, "the time before time zero", beforeZero))
            return HeaderStepResult::Failed;

        if (tracesPerUnit > 0 && ReadTraceIncFlag) {
            TraceIncrement = 1.0f / static_cast<float>(tracesPerUnit);
            TraceIncrementNotRead = false;
        }
        run.InputSampleCount = samples;
        SamplesPerTrace = static_cast<std::uint16_t>(samples);
        TimeRange = timeRange;
        TimeIncrement = TimeRange / static_cast<float>(SamplesPerTrace);
        NoteMissingTimeWindow(run.InputFilePath);
        if (ReadStartTimeFlag) StartTime = -beforeZero;
        run.InputFile.seek(GsfHeaderSize);
        return HeaderStepResult::Ok;
    }
};

class ViyReader final : public IntegerTraceReader<std::int32_t> {
public:
    ViyReader() : IntegerTraceReader(0) {}

    // ReadViyHeader
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        constexpr std::size_t lead = 15;
        std::vector<std::uint8_t> h(lead);
        if (!ReadStatedHeader(run, h.data(), lead)) return HeaderStepResult::Failed;
        const int n = h[14]; // characters of the text
        const std::size_t size = static_cast<std::size_t>(ViyTimeRangeOffset(n)) + 32;
        h.resize(size);
        if (!ReadStatedHeader(run, h.data() + lead, size - lead, size)) return HeaderStepResult::Failed;
        const std::size_t at = static_cast<std::size_t>(ViyTimeRangeOffset(n));
        const std::int32_t dataOffset = LittleEndianAt<std::int32_t>(h.data(), 8);
        const double timeRange = LittleEndianAt<double>(h.data(), at);
        const int samples = LittleEndianAt<std::int32_t>(h.data(), at + 8) & 0xFFFF;
        const double spacing = LittleEndianAt<double>(h.data(), at + 17);
        const std::int32_t beforeZero = LittleEndianAt<std::int32_t>(h.data(), at + 28);
        if (!AcceptStatedDataOffset(run, dataOffset) || !acceptLayout(run, samples, dataOffset) ||
            !AcceptStatedReal(run.InputFilePath, "the time range", timeRange) ||
            !AcceptStatedReal(run.InputFilePath, "the trace spacing", spacing))
            return HeaderStepResult::Failed;

        TimeRange = static_cast<float>(timeRange);
        run.InputSampleCount = samples;
        SamplesPerTrace = static_cast<std::uint16_t>(samples);
        TimeIncrement = TimeRange / static_cast<float>(SamplesPerTrace);
        NoteMissingTimeWindow(run.InputFilePath);
        if (ReadStartTimeFlag) StartTime = -static_cast<double>(beforeZero) * TimeIncrement;
        const float millimetres = static_cast<float>(spacing);
        if (millimetres != 0.0f && ReadTraceIncFlag) {
            TraceIncrement = 0.001f * millimetres;
            TraceIncrement = TraceIncrement * DistanceUnitsPerMeter();
            TraceIncrementNotRead = false;
        }
        run.InputFile.seek(dataOffset);
        return HeaderStepResult::Ok;
    }
};

} // namespace

std::unique_ptr<FormatReader> MakeGsfReader(int code)
{
    if (code != 45) return nullptr;
    return std::make_unique<GsfReader>();
}

std::unique_ptr<FormatReader> MakeViyReader(int code)
{
    if (code != 46) return nullptr;
    return std::make_unique<ViyReader>();
}
