#include "import/readers/InfrasenseReader.h"

#include "base/SharedState.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "import/readers/HeaderLayoutChecks.h"

#include <array>
#include <string>

void DecodeInfrasenseGroup(const std::uint8_t group[3], float& channel1, float& channel2)
{
    int first = (group[1] & 0x0F) * 256 + group[0];
    if (first & 0x800) first -= 0x1000;
    channel1 = static_cast<float>(first);
    channel2 = static_cast<float>(static_cast<std::int16_t>(static_cast<std::uint16_t>(group[2] << 8 | (group[1] & 0xF0))));
}

namespace {

class InfrasenseReader final : public FormatReader {
public:
    bool writesChannelOutputs() const override { return true; }
    ChannelRouting channelRouting() const override { return ChannelRouting::PairPerRecord; }
    bool countsWrittenRecords() const override { return true; }

    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;

private:
    std::int32_t startCount_ = 0;
    float countsPerUnit_ = 0.0f;
    bool started_ = false;
    bool blank_ = false; // the last record was blank
    double startPosition_ = 0.0, endPosition_ = 0.0;
};

HeaderStepResult InfrasenseReader::readHeader(ImportRunState& run)
{
    std::array<std::uint8_t, InfrasenseHeaderSize> h{};
    if (!ReadStatedHeader(run, h.data(), h.size()) ||
        !AcceptWholeTraces(run, InfrasenseHeaderSize, InfrasenseRecordSize))
        return HeaderStepResult::Failed;
    startCount_ = LittleEndianAt<std::int32_t>(h.data(), 105);
    countsPerUnit_ = LittleEndianAt<float>(h.data(), 109);
    if (!AcceptStatedReal(run.InputFilePath, "the position counts per unit", countsPerUnit_))
        return HeaderStepResult::Failed;
    double range = 0.0;
    LeadingNumber(std::string(reinterpret_cast<const char*>(h.data() + 126), 6), '.', range);
    SamplesPerTrace = InfrasenseSamples;
    run.InputSampleCount = InfrasenseSamples;
    TimeRange = static_cast<float>(range);
    TimeIncrement = TimeRange / InfrasenseSamples;
    NoteMissingTimeWindow(run.InputFilePath);
    run.ChannelCount = SwapBytes ? 2 : 1; // "read 2.channel"
    started_ = false;
    blank_ = false;
    run.InputFile.seek(InfrasenseHeaderSize);
    return HeaderStepResult::Ok;
}

TraceStepResult InfrasenseReader::readTrace(ImportRunState& run)
{
    if (!ReadRawBytes(run, 0, InfrasenseRecordSize)) return TraceStepResult::InputError;
    const std::uint8_t* r = run.RawBuffer.data();
    TraceHeader& h = CurrentTraceHeader;
    if (blank_) h.Marker = 1;
    bool skip = false;
    blank_ = true;
    for (int i = 0; i < InfrasenseSamples; ++i) {
        float& one = TraceSamples[static_cast<std::size_t>(i + 1)];
        DecodeInfrasenseGroup(r + 3 * i, one, TraceSamples2[static_cast<std::size_t>(i + 1)]);
        if (i >= 2 && one != 0.0f) blank_ = false;
    }
    const std::int32_t count = LittleEndianAt<std::int32_t>(r, 3 * InfrasenseSamples);
    if (count != 0) blank_ = false;
    if (countsPerUnit_ != 0.0f) h.Distance = static_cast<double>(count) / countsPerUnit_;
    const double distance = h.Distance;
    if (count == startCount_ && !started_ && !blank_) {
        started_ = true;
        startPosition_ = distance;
    } else if (started_ || !ReadCoordinatesFlag) {
        endPosition_ = distance;
    } else {
        skip = true; // before the start: not written when coordinates are read
    }
    if (blank_ && ReadCoordinatesFlag) skip = true;
    if (ReadCoordinatesFlag) {
        SetAxisStartEnd(HeaderCoordinateAxis(), startPosition_, endPosition_);
        TraceIncrement = 0.0f;
    }
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = InfrasenseSamples;
    return skip ? TraceStepResult::NoTrace : TraceStepResult::Trace;
}

} // namespace

std::unique_ptr<FormatReader> MakeInfrasenseReader(int code)
{
    if (code != 16) return nullptr;
    return std::make_unique<InfrasenseReader>();
}
