/*
 * Turns SES and UWB-MEODAT recordings into traces, one reader class for each format. The header
 * step must run first: it reads the first record, fixes the channel or sample count and the time
 * axis, and moves the file back so that the first record is read again as a trace. Each trace step
 * then loads a record's header, compares its layout with the remembered one and decodes the
 * samples. An SES record fills up to two channels at once, while a UWB record carries one channel
 * and names it.
 */
#include "import/readers/SesUwbReaders.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportState.h"
#include "import/readers/HeaderLayoutChecks.h"
#include "import/readers/SampleConversion.h"

#include <array>
#include <cstring>

double SesFieldNumber(const std::uint8_t* field, int size)
{
    // Only zero bytes are skipped, wherever they stand in the field, so digits on both sides of
    // one join up; blanks stay in the text.
    std::string text;
    for (int i = 0; i < size; ++i)
        if (field[i] != 0) text += static_cast<char>(field[i]);
    double v = 0.0;
    return TryTextToFloat(text, '.', v) ? v : 0.0;
}

// Takes the raw channel byte, not a count: 2 gives 256 + 2 x 962 = 2180 bytes, any other value 256
// + 962 = 1218.
int SesRecordSize(int channelByte) { return SesTraceHeaderSize + SesChannels(channelByte) * SesBlockSize; }

// With value 50, a divisor of 4 gives 50000 / 4 x 2 = 25000, and a divisor of 0 gives 50000 / 2 x
// 2 = 50000.
double SesTime(std::int32_t value, std::uint16_t divisor)
{
    // Widened before multiplying, since a value of 3,000,000 times 1000 would already overflow 32
    // bits.
    const std::int64_t thousandfold = std::int64_t{value} * 1000;
    return static_cast<double>(thousandfold) / (divisor == 0 ? 2 : divisor) * 2.0;
}

namespace {

// Records whose layout the first record fixes; a later record of another layout ends the file.
class FixedLayoutReader : public FormatReader {
protected:
    // Ends the input at a record of another layout, with a note naming the record.
    TraceStepResult endAtChangedLayout(ImportRunState& run, const std::string& what)
    {
        AddImportHeaderNote(run.InputFilePath, "record " + std::to_string(run.ScanCounter) + " " + what +
                                                   " - the rest of the file was not converted");
        // Set together with NoTrace, so the run finishes as at an ordinary end of input and not
        // with InputError, which stands for a record cut short.
        run.EndOfInput = true;
        return TraceStepResult::NoTrace;
    }
};

class SesReader final : public FixedLayoutReader {
public:
    bool writesChannelOutputs() const override { return true; }
    ChannelRouting channelRouting() const override { return ChannelRouting::PairPerRecord; }
    bool countsWrittenRecords() const override { return true; }

    HeaderStepResult readHeader(ImportRunState& run) override
    {
        std::array<std::uint8_t, SesFileHeaderSize> file{};
        std::array<std::uint8_t, SesTraceHeaderSize> first{};
        if (!ReadStatedHeader(run, file.data(), file.size()) ||
            !ReadStatedHeader(run, first.data(), first.size(), SesFileHeaderSize + SesTraceHeaderSize))
            return HeaderStepResult::Failed;
        channels_ = SesChannels(first[116]);
        if (!AcceptWholeTraces(run, SesFileHeaderSize, SesRecordSize(first[116]))) return HeaderStepResult::Failed;
        run.ChannelCount = channels_;
        SamplesPerTrace = SesSamples;
        run.InputSampleCount = SesSamples;
        const std::uint16_t divisor = LittleEndianAt<std::uint16_t>(first.data(), 238);
        StartTime = SesTime(LittleEndianAt<std::int32_t>(first.data(), 125), divisor);
        TimeRange = static_cast<float>(SesTime(LittleEndianAt<std::int32_t>(first.data(), 129), divisor));
        TimeIncrement = TimeRange / SesSamples;
        NoteMissingTimeWindow(run.InputFilePath);
        // Back to just behind the file header, because the first trace header was read only for
        // its layout and its record is still to be converted.
        run.InputFile.seek(SesFileHeaderSize);
        return HeaderStepResult::Ok;
    }

    TraceStepResult readTrace(ImportRunState& run) override
    {
        if (!ReadRawBytes(run, 0, SesTraceHeaderSize)) return TraceStepResult::InputError;
        const std::uint8_t* r = run.RawBuffer.data();
        const int channels = SesChannels(r[116]);
        if (channels != channels_)
            return endAtChangedLayout(run, "has " + std::to_string(channels) + " channels, the first had " +
                                               std::to_string(channels_));
        TraceHeader& h = CurrentTraceHeader;
        // The coordinates must be taken before the sample blocks are read, as that read reuses the
        // raw buffer from offset 0 and overwrites the header r points to.
        h.ReceiverX = h.ShotX = SesFieldNumber(r + 92, 12);
        h.ReceiverY = h.ShotY = SesFieldNumber(r + 104, 12);
        if (!ReadRawBytes(run, 0, static_cast<std::size_t>(channels * SesBlockSize))) return TraceStepResult::InputError;
        decodeBlock(run.RawBuffer.data(), TraceSamples);
        if (channels == 2) decodeBlock(run.RawBuffer.data() + SesBlockSize, TraceSamples2);
        return TraceStepResult::Trace;
    }

private:
    // Samples are stored from index 1: i = 0 takes bytes 2-3 into out[1], i = 479 takes bytes
    // 960-961, the last of the block. The shift maps 65535 to 32767.
    static void decodeBlock(const std::uint8_t* block, FilterArray& out)
    {
        for (int i = 0; i < SesSamples; ++i)
            out[static_cast<std::size_t>(i + 1)] = static_cast<float>(LittleEndianAt<std::uint16_t>(block, 2 + 2 * i) >> 1);
    }

    int channels_ = 1;
};

class UwbMeodatReader final : public FixedLayoutReader {
public:
    bool appliesAmplitudeFactor() const override { return true; }
    bool writesChannelOutputs() const override { return true; }
    ChannelRouting channelRouting() const override { return ChannelRouting::NamedByReader; }

    HeaderStepResult readHeader(ImportRunState& run) override
    {
        std::array<std::uint8_t, UwbRecordHeaderSize> first{};
        if (!ReadStatedHeader(run, first.data(), first.size())) return HeaderStepResult::Failed;
        samples_ = LittleEndianAt<std::uint16_t>(first.data(), 8);
        run.ChannelCount = 2;
        if (!AcceptStatedSampleCount(run.InputFilePath, samples_) ||
            !AcceptWholeTraces(run, 0, UwbRecordHeaderSize + 4 * std::int64_t{samples_}))
            return HeaderStepResult::Failed;
        // The cast loses nothing, as the count comes from a 16-bit field.
        SamplesPerTrace = static_cast<std::uint16_t>(samples_);
        run.InputSampleCount = samples_;
        TimeIncrement = 0.1f;
        TimeRange = static_cast<float>(samples_) * TimeIncrement;
        run.InputFile.seek(0);
        run.TracesInFile = run.InputBytes / (2 * std::int64_t{samples_} * 4);
        return HeaderStepResult::Ok;
    }

    TraceStepResult readTrace(ImportRunState& run) override
    {
        if (!ReadRawBytes(run, 0, UwbRecordHeaderSize)) return TraceStepResult::InputError;
        const int samples = LittleEndianAt<std::uint16_t>(run.RawBuffer.data(), 8);
        // Channel and sample count are copied out here because reading the samples overwrites the
        // header in the raw buffer.
        const int channel = run.RawBuffer[13];
        if (samples != samples_)
            return endAtChangedLayout(run, "has " + std::to_string(samples) + " samples, the first had " +
                                               std::to_string(samples_));
        if (!ReadRawBytes(run, 0, 4 * static_cast<std::size_t>(samples))) return TraceStepResult::InputError;
        FloatWordCoding coding;
        coding.scaling = ImportAmplitudeFactor;
        FloatWordsToSamples(run.RawBuffer.data(), TraceSamples.data() + 1, samples, coding);
        run.TraceChannel = channel - 1; // the record names its channel from 1
        return TraceStepResult::Trace;
    }

private:
    int samples_ = 0;
};

} // namespace

std::unique_ptr<FormatReader> MakeSesReader(int code)
{
    if (code != 36) return nullptr;
    return std::make_unique<SesReader>();
}

std::unique_ptr<FormatReader> MakeUwbMeodatReader(int code)
{
    if (code != 38) return nullptr;
    return std::make_unique<UwbMeodatReader>();
}
