#include "import/readers/NicoletReader.h"

#include "base/SharedState.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "import/readers/TraceLengthPrescan.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Widths of the 21 fields, in order.
constexpr std::array<int, 21> FieldWidths = {8, 12, 126, 12, 12, 24, 24, 24, 11, 24, 24,
                                             357, 3, 171, 12, 12, 12, 156, 12, 24, 24};
static_assert([] {
    int sum = 0;
    for (int w : FieldWidths) sum += w;
    return sum == NicoletHeaderSize;
}());

// Field k (1-based) of the header, NUL bytes as blanks.
std::string Field(const std::uint8_t* bytes, int k)
{
    int at = 0;
    for (int i = 1; i < k; ++i) at += FieldWidths[std::size_t(i - 1)];
    std::string text(reinterpret_cast<const char*>(bytes + at), std::size_t(FieldWidths[std::size_t(k - 1)]));
    std::replace(text.begin(), text.end(), '\0', ' ');
    return text;
}

std::int32_t IntegerField(const std::uint8_t* bytes, int k)
{
    std::int32_t v = 0;
    LeadingInteger(Field(bytes, k), v);
    return v;
}

float RealField(const std::uint8_t* bytes, int k)
{
    double v = 0.0;
    LeadingNumber(Field(bytes, k), '.', v);
    return static_cast<float>(v);
}

bool ReadHeaderBytes(RecordFile& f, std::array<std::uint8_t, NicoletHeaderSize>& bytes)
{
    f.seek(0);
    return f.byteSize() >= NicoletHeaderSize && f.readBytes(bytes.data(), bytes.size()) == bytes.size();
}

class NicoletReader final : public FormatReader {
public:
    bool appliesAmplitudeFactor() const override { return true; }
    void startRun(ImportRunState&) override
    {
        prescanLargest_ = 0;
        if (TraceLengthPrescanWanted())
            prescanLargest_ = LargestInputSampleCount([](RecordFile& input, int& count) {
                std::array<std::uint8_t, NicoletHeaderSize> bytes;
                if (!ReadHeaderBytes(input, bytes)) return false;
                count = ParseNicoletHeader(bytes.data()).Samples;
                return true;
            });
    }

    HeaderStepResult readHeader(ImportRunState& run) override
    {
        RecordFile& f = run.InputFile;
        ClearForeignHeaderValues();
        std::array<std::uint8_t, NicoletHeaderSize> bytes;
        if (!ReadHeaderBytes(f, bytes)) {
            RefuseForeignFile(run.InputFilePath, "shorter than the 1084 bytes of the NICOLET header");
            return HeaderStepResult::Failed;
        }
        header_ = ParseNicoletHeader(bytes.data());
        run.InputSampleCode = header_.SampleCoding;
        run.InputSampleCount = header_.Samples;
        if (header_.Samples < 1) {
            RefuseForeignFile(run.InputFilePath, "the header states " + std::to_string(header_.Samples) + " samples");
            return HeaderStepResult::Failed;
        }
        const std::int64_t size = fileSize_ = f.byteSize();
        if (header_.DataOffset < 0 || header_.DataOffset > size) {
            RefuseForeignFile(run.InputFilePath, "the first sample at byte " + std::to_string(header_.DataOffset) +
                                                     " lies outside the file of " + std::to_string(size) + " bytes");
            return HeaderStepResult::Failed;
        }
        f.seek(header_.DataOffset);
        SamplesPerTrace = LimitedSampleCount(header_.Samples);
        if (TraceLengthPrescanWanted() && prescanLargest_ > 0) SamplesPerTrace = LimitedSampleCount(prescanLargest_);
        TimeIncrement = NicoletTimeIncrement(header_.SampleInterval);
        return HeaderStepResult::Ok;
    }

    TraceStepResult readTrace(ImportRunState& run) override
    {
        RecordFile& f = run.InputFile;
        const int n = SamplesPerTrace;
        const int stored = run.InputSampleCount;
        const int taken = std::min(stored, n);
        const std::int64_t traceBytes = 2 * std::int64_t{stored};
        if (traceBytes > fileSize_ - f.bytePosition()) {
            SetIOResult(IoReadPastEnd);
            return TraceStepResult::InputError;
        }
        const std::int64_t start = f.bytePosition();
        if (f.readBytes(TraceBufferOf(words_, std::size_t(taken)), 2 * std::size_t(taken)) != 2 * std::size_t(taken))
            return TraceStepResult::InputError;
        f.seek(start + traceBytes);
        const float offset = header_.AmplitudeOffset;
        const float factor = header_.AmplitudeFactor * ImportAmplitudeFactor;
        float* out = TraceSamples.data() + 1;
        for (int k = 0; k < taken; ++k) out[k] = (static_cast<float>(words_[std::size_t(k)]) - offset) * factor;
        std::fill(out + taken, out + n, 0.0f);
        CurrentTraceHeader.TraceNumber = run.TraceCounter;
        CurrentTraceHeader.SamplesInTrace = n;
        return TraceStepResult::Trace;
    }

private:
    NicoletHeader header_;
    int prescanLargest_ = 0;
    std::int64_t fileSize_ = 0;
    std::vector<std::int16_t> words_; // the trace's words (TraceBufferOf)
};

} // namespace

NicoletHeader ParseNicoletHeader(const std::uint8_t* bytes)
{
    NicoletHeader h;
    h.DataOffset = IntegerField(bytes, 2);
    h.Field4 = IntegerField(bytes, 4);
    h.AmplitudeOffset = RealField(bytes, 5);
    h.AmplitudeFactor = RealField(bytes, 6);
    h.SampleCoding = IntegerField(bytes, 13);
    h.Field15 = IntegerField(bytes, 15);
    h.Samples = IntegerField(bytes, 16);
    double interval = 0.0;
    LeadingNumber(Field(bytes, 20), '.', interval);
    h.SampleInterval = interval;
    h.Field21 = RealField(bytes, 21);
    return h;
}

float NicoletTimeIncrement(double seconds)
{
    double t = seconds * 1000.0;
    if (TimeDimension == "\xB5s" && !TimeIncrementInPsChecked)
        t *= 1000.0;
    else if (TimeDimension == "ps")
        t *= 1000.0;
    else if (TimeDimension == "ns")
        t *= 1000000.0;
    else if (TimeDimension == "ms" && TimeIncrementInPsChecked)
        t *= 0.001;
    return static_cast<float>(t);
}

std::unique_ptr<FormatReader> MakeNicoletReader(int code)
{
    if (code != 13) return nullptr;
    return std::make_unique<NicoletReader>();
}
