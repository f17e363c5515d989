#include "import/readers/NetworkSweepReader.h"

#include "base/ByteOrder.h"
#include "base/NumericHelpers.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/Transforms.h"
#include "import/headers/HeaderFields.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr std::int64_t StartFrequencyAt = 1344;
constexpr std::int64_t StopFrequencyAt = 1408;
constexpr std::int64_t PointsAt = 1600;
constexpr std::int64_t SweepsAt = 2048;

// A text field of the header without blanks, TABs and NULs.
std::string TextField(RecordFile& f, std::int64_t at, std::size_t length)
{
    std::string text(length, '\0');
    f.seek(at);
    text.resize(f.readBytes(text.data(), length));
    RemoveBlanksTabsNulls(text);
    return text;
}

double NumberField(RecordFile& f, std::int64_t at, std::size_t length)
{
    double v = 0.0;
    return TryTextToFloat(TextField(f, at, length), '.', v) ? v : 0.0;
}

// Reads two bytes at a time until they are "#A" (true) or the file ends (false).
bool MoveToNextSweep(RecordFile& f, std::int64_t size)
{
    while (f.bytePosition() + 2 <= size) {
        char pair[2];
        if (f.readBytes(pair, 2) != 2) break;
        if (pair[0] == '#' && pair[1] == 'A') return true;
    }
    ClearIOResult();
    f.seek(size);
    return false;
}

class NetworkSweepReader final : public FormatReader {
public:
    bool appliesAmplitudeFactor() const override { return true; }
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        RecordFile& f = run.InputFile;
        size_ = f.byteSize();
        if (size_ < SweepsAt) {
            RefuseForeignFile(run.InputFilePath, "shorter than the 2048 bytes of the header");
            return HeaderStepResult::Failed;
        }
        const double f0 = NumberField(f, StartFrequencyAt, 8);
        const double f1 = NumberField(f, StopFrequencyAt, 8);
        const double points = NumberField(f, PointsAt, 4);
        const int n = static_cast<int>(std::clamp(std::trunc(points), -1.0, 1e6));
        const bool fits = NetworkSweepLayoutOf(f0, f1, n, layout_);
        SamplesPerTrace = static_cast<std::uint16_t>(std::min(layout_.FftLength, MaxSamplesPerTrace));
        if (!fits) {
            RefuseForeignFile(run.InputFilePath,
                              layout_.Step == 0.0
                                  ? "frequencies " + TextField(f, StartFrequencyAt, 8) + " to " +
                                        TextField(f, StopFrequencyAt, 8) + " in " + std::to_string(n) +
                                        " points give no frequency step"
                                  : std::to_string(layout_.Samples) + " samples per sweep exceed the 65000 of a trace");
            return HeaderStepResult::Failed;
        }
        TimeIncrement = static_cast<float>(0.5 / f1 * layout_.Samples / layout_.FftLength);
        TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
        f.seek(SweepsAt);
        if (!MoveToNextSweep(f, size_)) {
            RefuseForeignFile(run.InputFilePath, "no sweep (\"#A\") after byte 2048");
            return HeaderStepResult::Failed;
        }
        return HeaderStepResult::Ok;
    }

    TraceStepResult readTrace(ImportRunState& run) override
    {
        RecordFile& f = run.InputFile;
        std::uint8_t count[2];
        if (f.readBytes(count, 2) != 2) return TraceStepResult::InputError;
        const std::size_t bytes = WordFromBytes(count, true);
        if (f.bytePosition() + std::int64_t(bytes) > size_) {
            SetIOResult(IoReadPastEnd);
            return TraceStepResult::InputError;
        }
        if (!ReadRawBytes(run, 0, bytes)) return TraceStepResult::InputError;
        // Three values per point; a sweep of more bytes keeps those of its N points.
        const int points = layout_.Points;
        const std::size_t values = std::min<std::size_t>(bytes / 2, 3 * std::size_t(points));
        const int m = layout_.FftLength;
        std::fill(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + m, 0.0f);
        auto value = [&](std::size_t k) {
            return k < values ? static_cast<float>(SmallIntFromBytes(run.RawBuffer.data() + 2 * k, true)) : 0.0f;
        };
        for (int r = 1; r <= points; ++r) {
            const std::size_t at = 2 * std::size_t(r + layout_.LeadingPoints);
            TraceSamples[at - 1] = value(3 * std::size_t(r - 1));
            TraceSamples[at] = value(3 * std::size_t(r - 1) + 1);
        }
        MoveToNextSweep(f, size_);
        RealFFT(TraceSamples.data(), m, -1);
        const float factor = ImportAmplitudeFactor / std::sqrt(static_cast<float>(m));
        for (int i = 1; i <= m; ++i) TraceSamples[std::size_t(i)] *= factor;
        CurrentTraceHeader.TraceNumber = run.TraceCounter;
        CurrentTraceHeader.SamplesInTrace = SamplesPerTrace;
        return TraceStepResult::Trace;
    }

private:
    NetworkSweepLayout layout_;
    std::int64_t size_ = 0;
};

} // namespace

bool NetworkSweepLayoutOf(double f0, double f1, int points, NetworkSweepLayout& layout)
{
    layout = NetworkSweepLayout{};
    layout.StartFrequency = f0;
    layout.StopFrequency = f1;
    layout.Points = points;
    if (points < 2 || f1 <= 0.0 || f1 <= f0 || f0 < 0.0) return false;
    layout.Step = (f1 - f0) / (points - 1);
    const double leading = std::trunc(f0 / layout.Step);
    const double samples = 2.0 * (points + leading);
    if (samples > MaxSamplesPerTrace) {
        layout.Samples = static_cast<int>(std::min(samples, 2e9));
        return false;
    }
    layout.LeadingPoints = static_cast<int>(leading);
    layout.Samples = static_cast<int>(samples);
    NextPowerOfTwo(layout.Samples, layout.FftLength);
    return true;
}

std::unique_ptr<FormatReader> MakeNetworkSweepReader(int code)
{
    if (code != 40) return nullptr;
    return std::make_unique<NetworkSweepReader>();
}
