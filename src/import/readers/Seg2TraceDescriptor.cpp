#include "import/readers/Seg2TraceDescriptor.h"

#include "base/ByteOrder.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "platform/MessageDialogs.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace {

constexpr int FixedPartSize = 32;
// Characters of a text read without its length ("ignore stringlengths").
constexpr std::size_t UnsizedTextLimit = 1000;

enum class Key { None, Delay, Source, Receiver, Descaling, Stack, Marker, LineId, Channel, Colour, Interval, StackCount };

struct Keyword {
    const char* text;
    Key key;
};
const Keyword Keywords[] = {
    {"DELAY ", Key::Delay},
    {"SOURCE_LOCATION ", Key::Source},
    {"SHOT_LOCATION ", Key::Source},
    {"RECEIVER_LOCATION ", Key::Receiver},
    {"DESCALING_FACTOR ", Key::Descaling},
    {"STACK ", Key::Stack},
    {"SPR_MARKER ", Key::Marker},
    {"LINE_ID ", Key::LineId},
    {"CHANNEL_NUMBER ", Key::Channel},
    {"COLOUR ", Key::Colour},
    {"SAMPLE_INTERVAL ", Key::Interval},
    {"STACK_COUNT ", Key::StackCount},
};

Key KeyOf(const std::string& text)
{
    for (const Keyword& k : Keywords)
        if (text == k.text) return k.key;
    return Key::None;
}

double NumberOf(const std::string& value)
{
    double v = 0.0;
    return TryTextToFloat(FirstWord(value), '.', v) ? v : 0.0;
}

int IntegerOf(const std::string& value)
{
    std::int32_t v = 0;
    return TryTextToInt(FirstWord(value), v) ? v : 0;
}

// Up to three numbers separated by blanks, TABs, "," or ";": those present are set.
void SetLocation(const std::string& value, float& x, float& y, float& z)
{
    float* targets[] = {&x, &y, &z};
    int pos = 1;
    for (float* target : targets) {
        std::string word;
        ReadNextWord(value, pos, word);
        if (word.empty()) return;
        *target = static_cast<float>(NumberOf(word));
    }
}

// Splits one string's text into keyword and value and applies the value; true for
// "STACK_COUNT ", after which nothing more of the block is read.
bool ApplyString(ImportRunState& run, const std::uint8_t* text, std::size_t length)
{
    std::string collected, value;
    Key key = Key::None;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = static_cast<char>(text[i]);
        if (c == '\0') continue;
        if (key != Key::None) {
            value += c;
            continue;
        }
        collected += c;
        if (c == ' ') key = KeyOf(collected); // every keyword ends in its blank
        if (key != Key::None) value.push_back(' '); // the blank that completed the keyword
    }
    switch (key) {
    case Key::None: break;
    case Key::Delay: run.Seg2Delay = static_cast<float>(NumberOf(value) * 1000.0); break;
    case Key::Source: SetLocation(value, run.Seg2SourceX, run.Seg2SourceY, run.Seg2SourceZ); break;
    case Key::Receiver: SetLocation(value, run.Seg2ReceiverX, run.Seg2ReceiverY, run.Seg2ReceiverZ); break;
    case Key::Descaling: run.Seg2DescalingFactor = static_cast<float>(NumberOf(value)); break;
    case Key::Stack: run.Seg2Stack = static_cast<float>(NumberOf(value)); break;
    case Key::Marker: {
        const int marker = IntegerOf(value);
        run.TraceMarkerCode = static_cast<std::int16_t>(marker >= 3 && marker <= 5 ? marker : 0);
        break;
    }
    case Key::LineId: run.Seg2LineId = IntegerOf(value); break;
    case Key::Channel: run.Seg2ChannelNumber = IntegerOf(value); break;
    case Key::Colour: run.Seg2Colour = IntegerOf(value); break;
    case Key::Interval: TimeIncrement = Seg2SampleInterval(NumberOf(value)); break;
    case Key::StackCount: return true;
    }
    return false;
}

void ClearDescriptorValues(ImportRunState& run)
{
    run.InputSampleCount = 0;
    run.Seg2LineId = 0;
    run.Seg2ChannelNumber = 0;
    run.TraceMarkerCode = 0;
    run.Seg2SourceX = run.Seg2SourceY = run.Seg2SourceZ = 0.0f;
    run.Seg2ReceiverX = run.Seg2ReceiverY = run.Seg2ReceiverZ = 0.0f;
    run.Seg2Delay = 0.0f;
    run.Seg2DescalingFactor = 1.0f;
    run.Seg2Stack = 1.0f;
}

bool ReadError()
{
    if (IOResult() == 0) SetIOResult(IoReadPastEnd);
    ShowErrorAbort("error during reading traceheader");
    return false;
}

// The strings of a block whose bytes from offset 32 on are in strings[0 .. blockSize - 33].
void ReadStrings(ImportRunState& run, const std::uint8_t* strings, int blockSize)
{
    const bool swap = SwapBytes;
    const int terminator = Seg2TerminatorSize;
    auto at = [&](int pos) { return strings + (pos - FixedPartSize); };
    int pos = FixedPartSize;
    while (pos < blockSize - 1) {
        const int start = pos;
        const int length = SmallIntFromBytes(at(pos), swap);
        pos += 2;
        if (length == 0 && ReadMarkerEventChecked) {
            // "ignore stringlengths": zero bytes, then a text up to the next zero byte.
            while (pos < blockSize && *at(pos) == 0) ++pos;
            const int textStart = pos;
            while (pos < blockSize && *at(pos) != 0 && std::size_t(pos - textStart) < UnsizedTextLimit) ++pos;
            const int textEnd = pos;
            if (pos < blockSize && *at(pos) == 0) ++pos;
            if (ApplyString(run, at(textStart), std::size_t(textEnd - textStart))) return;
            continue;
        }
        if (length == 0) continue; // an empty string
        // A string that leaves no room for its terminator, or runs past the block, ends the
        // strings of the block.
        if (length < 2 + terminator || start + length > blockSize) return;
        if (ApplyString(run, at(pos), std::size_t(length - 2 - terminator))) return;
        pos = start + length;
    }
}

} // namespace

namespace {

// Time units of the header per millisecond: 1000000 for "ns", 1000000000 for "ps", 1000 for
// "µs", else 1 (milliseconds).
double TimeUnitsPerMillisecond()
{
    if (TimeDimension == "ns") return 1000000.0;
    if (TimeDimension == "ps") return 1000000000.0;
    if (TimeDimension == "\xB5s") return 1000.0;
    return 1.0;
}

} // namespace

float Seg2SampleInterval(double seconds)
{
    double interval = seconds;
    if (TimeDimension != DistanceDimension) {
        interval *= 1000.0;
        interval *= TimeUnitsPerMillisecond();
    }
    if (std::fabs(interval - 0.031) <= 1e-8) interval = 0.03125;
    if (std::fabs(interval - 0.016) <= 1e-8) interval = 0.015625;
    return static_cast<float>(interval);
}

double Seg2DelayInTimeUnit(double milliseconds)
{
    if (TimeDimension == DistanceDimension) return milliseconds / 1000.0;
    return milliseconds * TimeUnitsPerMillisecond();
}

bool ReadSeg2TraceDescriptor(ImportRunState& run, bool fixedPartOnly)
{
    ClearDescriptorValues(run);
    RecordFile& f = run.InputFile;
    const bool swap = SwapBytes;
    std::array<std::uint8_t, FixedPartSize - 2> fixed{};
    const std::size_t fixedBytes = fixedPartOnly ? 10 : fixed.size();
    if (f.readBytes(fixed.data(), fixedBytes) != fixedBytes) return ReadError();
    const int blockSize = SmallIntFromBytes(fixed.data(), swap);
    run.Seg2DataBlockSize = LongIntFromBytes(fixed.data() + 2, swap);
    run.InputSampleCount = LongIntFromBytes(fixed.data() + 6, swap);
    if (fixedPartOnly) return true;
    run.InputSampleCode = fixed[10];

    if (blockSize < FixedPartSize || blockSize > Seg2MaxDescriptorSize) {
        RefuseForeignFile(f.fileName(), "trace descriptor block of " + std::to_string(blockSize) +
                                            " bytes - please check format");
        return false;
    }
    std::array<std::uint8_t, Seg2MaxDescriptorSize> strings;
    const std::size_t stringBytes = static_cast<std::size_t>(blockSize - FixedPartSize);
    if (f.readBytes(strings.data(), stringBytes) != stringBytes) return ReadError();
    ReadStrings(run, strings.data(), blockSize);
    run.Seg2MidpointX = (run.Seg2SourceX + run.Seg2ReceiverX) * 0.5f;
    return true;
}
