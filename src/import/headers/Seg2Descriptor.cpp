#include "import/headers/Seg2Descriptor.h"

#include "base/ByteOrder.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "state/MainWindowState.h"
#include "import/ImportState.h"
#include "import/RecordingUnits.h"
#include "import/headers/HeaderFields.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <vector>

namespace {

const char* const SamplesKey = "SPR_SAMPLES_PER_SCAN ";
const char* const IntervalKey = "SPR_SAMPLING_INTERVAL ";
const char* const AxisKey = "Y_AXIS ";
const char* const ShaftKey = "SPR_SHAFT_INTERVAL ";
const char* const TriggerKey = "SPR_TRIGGER_MODE ";
const char* const UnitsKey = "UNITS ";
const char* const Keywords[] = {SamplesKey, IntervalKey, AxisKey, ShaftKey, TriggerKey, UnitsKey};

constexpr int SearchLimit = 1000000;
constexpr int UncheckedListLimit = 100001;

void SetDepthAxisTitle()
{
    UserAxisText2 = (EnglishAxisTitles ? "DEPTH [" : "TIEFE [") + TimeDimension + "]";
}

// The value without the NUL or blank padding some writers leave at its end.
std::string TrimmedValue(std::string value)
{
    while (!value.empty() && (value.back() == '\0' || value.back() == ' ')) value.pop_back();
    return value;
}

void ApplyKeyword(const std::string& keyword, const std::string& rawValue, bool& incrementNotRead,
                  const std::string& fileName)
{
    const std::string value = TrimmedValue(rawValue);
    const std::string word = FirstWord(value);
    if (keyword == SamplesKey) {
        std::int32_t samples = 0;
        if (!TryTextToInt(word, samples) || samples < 0) {
            AddImportHeaderNote(fileName, "SPR_SAMPLES_PER_SCAN '" + word + "' is no sample count - not taken");
            return;
        }
        if (samples > MaxSamplesPerTrace)
            AddImportHeaderNote(fileName, "SPR_SAMPLES_PER_SCAN " + word + " limited to 65000");
        SamplesPerTrace = LimitedSampleCount(samples);
    } else if (keyword == IntervalKey) {
        double interval = 0.0;
        if (!TryTextToFloat(word, '.', interval)) {
            AddImportHeaderNote(fileName, "SPR_SAMPLING_INTERVAL '" + word + "' is no number - not taken");
            return;
        }
        TimeIncrement = static_cast<float>(interval);
        if (TimeDimension != DistanceDimension) {
            TimeIncrement *= 0.001f;
            TimeDimension = "ns";
            UserAxisText2 = (EnglishAxisTitles ? "TIME [" : "ZEIT [") + TimeDimension + "]";
        } else {
            SetDepthAxisTitle();
        }
    } else if (keyword == AxisKey) {
        if (value == " DEPTH") {
            TimeDimension = DistanceDimension;
            SetDepthAxisTitle();
        }
    } else if (keyword == ShaftKey) {
        if (!ReadTraceIncFlag) return;
        double metres = 0.0;
        if (!TryTextToFloat(word, '.', metres)) {
            AddImportHeaderNote(fileName, "SPR_SHAFT_INTERVAL '" + word + "' is no number - not taken");
            return;
        }
        TraceIncrement = static_cast<float>(metres * DistanceUnitsPerMeter());
        incrementNotRead = false;
    } else if (keyword == TriggerKey) {
        if (value == " TIMER") incrementNotRead = true;
    } else if (keyword == UnitsKey) {
        // The unit of the file's positions: named in the report beside the unit written.
        NoteRecordingDistanceUnit(word);
    }
}

bool IsKeyword(const std::string& text)
{
    for (const char* key : Keywords)
        if (text == key) return true;
    return false;
}

void RefuseDescriptor(const std::string& fileName, const std::string& what, bool& failed)
{
    RefuseForeignFile(fileName, what);
    failed = true;
}

} // namespace

void ReadSeg2String(std::uint8_t terminatorSize, char terminator1, char terminator2, bool& incrementNotRead,
                    bool swap, bool& isString, std::string& keyword, RecordFile& f, std::int64_t end)
{
    const std::int64_t start = f.bytePosition();
    keyword.clear();
    isString = false;
    auto giveUp = [&] {
        ClearIOResult();
        f.seek(start);
    };

    std::uint8_t lengthBytes[2];
    if (f.readBytes(lengthBytes, 2) != 2) return giveUp();
    const int length = SmallIntFromBytes(lengthBytes, swap);
    const int textBytes = length - terminatorSize - 2;
    // A length that leaves no room for its terminator, or runs past the end of the file (or past
    // `end`, where the first trace descriptor begins), is no string.
    if (length <= 0 || textBytes < 0 || start + length > (end >= 0 ? std::min(end, f.byteSize()) : f.byteSize()))
        return giveUp();

    std::vector<std::uint8_t> text(static_cast<std::size_t>(textBytes));
    if (f.readBytes(text.data(), text.size()) != text.size()) return giveUp();
    std::string value;
    bool keywordComplete = false;
    for (const std::uint8_t byte : text) {
        if (!keywordComplete) {
            keyword += static_cast<char>(byte);
            keywordComplete = IsKeyword(keyword);
            if (keywordComplete) value += static_cast<char>(byte);
        } else {
            value += static_cast<char>(byte);
        }
    }
    if (keywordComplete) ApplyKeyword(keyword, value, incrementNotRead, f.fileName());

    std::uint8_t terminator[2] = {};
    const std::size_t got = f.readBytes(terminator, terminatorSize);
    if (got == terminatorSize && terminatorSize >= 1) {
        const char expected = terminatorSize == 1 ? terminator1 : terminator2;
        isString = static_cast<char>(terminator[terminatorSize - 1]) == expected;
    }
    if (!isString) giveUp();
}

void ReadSeg2FileDescriptor(int& traceCount, std::string& lastKeyword, RecordFile& f, bool swap, bool& failed)
{
    failed = false;
    traceCount = 12;
    const std::string& name = f.fileName();
    const std::int64_t fileBytes = f.byteSize();
    if (fileBytes < Seg2FixedPartSize)
        return RefuseDescriptor(name, "shorter than the 32 bytes of the SEG-2 file descriptor", failed);

    std::uint8_t fixed[Seg2FixedPartSize] = {};
    f.seek(0);
    f.readBytes(fixed, Seg2FixedPartSize);
    const int pointerBytes = WordFromBytes(fixed + 4, swap);
    traceCount = WordFromBytes(fixed + 6, swap);
    const std::uint8_t terminatorSize = fixed[8];
    const char terminator1 = static_cast<char>(fixed[9]);
    const char terminator2 = static_cast<char>(fixed[10]);

    // The first trace pointer, when it leads to a trace descriptor block (its identifier) behind
    // the pointers: the strings of the file descriptor end there.
    std::int64_t tableEnd = Seg2FixedPartSize + 4 * std::int64_t(std::max(traceCount, 0));
    std::int64_t firstDescriptor = -1;
    auto pointerAt = [&](std::int64_t entry) -> std::int64_t {
        std::uint8_t bytes[4] = {};
        f.seek(entry);
        return f.readBytes(bytes, 4) == 4 ? LongWordFromBytes(bytes, swap) : -1;
    };
    auto leadsToDescriptor = [&](std::int64_t pointer) {
        std::uint8_t identifier[2] = {};
        if (pointer < Seg2FixedPartSize + 4 || pointer + 2 > fileBytes) return false;
        f.seek(pointer);
        return f.readBytes(identifier, 2) == 2 && WordFromBytes(identifier, swap) == 0x4422;
    };
    if (traceCount >= 1 && Seg2FixedPartSize + 4 <= fileBytes) {
        const std::int64_t firstPointer = pointerAt(Seg2FixedPartSize);
        if (leadsToDescriptor(firstPointer)) {
            if (firstPointer >= tableEnd) {
                firstDescriptor = firstPointer;
            } else {
                // The stated count's pointers would reach into the first trace: the traces are the
                // entries before it whose pointers lead to trace descriptors.
                int found = 1;
                while (found < traceCount && Seg2FixedPartSize + 4 * std::int64_t(found + 1) <= firstPointer &&
                       leadsToDescriptor(pointerAt(Seg2FixedPartSize + 4 * std::int64_t(found))))
                    ++found;
                AddImportHeaderNote(name, "the file descriptor states " + std::to_string(traceCount) +
                                              " traces, whose pointers would reach into the first trace (byte " +
                                              std::to_string(firstPointer) + "): " + std::to_string(found) +
                                              " trace pointers lead to trace descriptors - " + std::to_string(found) +
                                              " traces read");
                traceCount = found;
                tableEnd = Seg2FixedPartSize + 4 * std::int64_t(found);
                firstDescriptor = firstPointer;
            }
        }
        ClearIOResult();
    }
    // The strings follow the trace pointer block. A block stated larger than the file gives it
    // (the first trace pointer leads to a trace descriptor inside it, or the file ends inside it)
    // ends after the pointers.
    const std::int64_t blockEnd = Seg2FixedPartSize + std::int64_t(pointerBytes);
    const bool overstated = firstDescriptor >= 0 && firstDescriptor < blockEnd;
    const std::int64_t stringStart = overstated ? tableEnd : blockEnd;
    if (stringStart > fileBytes)
        return RefuseDescriptor(name, "the trace pointer block of " + std::to_string(pointerBytes) +
                                          " bytes runs past the end of the file - please check format or set change option swap bytes",
                                failed);
    if (4 * traceCount > pointerBytes)
        return RefuseDescriptor(name, "the trace pointer block of " + std::to_string(pointerBytes) +
                                          " bytes cannot hold " + std::to_string(traceCount) + " traces", failed);
    if (terminatorSize != 1 && terminatorSize != 2)
        return RefuseDescriptor(name, "string terminator size " + std::to_string(terminatorSize), failed);
    Seg2TerminatorSize = terminatorSize;
    if (overstated)
        AddImportHeaderNote(name, "the trace pointer block of " + std::to_string(pointerBytes) +
                                      " bytes reaches into the first trace (byte " + std::to_string(firstDescriptor) +
                                      ") - the strings were read after its " + std::to_string(traceCount) +
                                      " trace pointers");

    f.seek(stringStart);
    int counter = 0;
    auto listBroken = [&] {
        return ControlFormatFlag ? counter > pointerBytes + 34 : counter >= UncheckedListLimit;
    };
    auto reportBrokenList = [&] {
        RefuseDescriptor(name, "no end of the file descriptor's strings within " + std::to_string(counter) +
                                   " entries after the trace pointer block of " + std::to_string(pointerBytes) +
                                   " bytes - please check format", failed);
    };

    bool isString = true;
    std::string keyword;
    while (true) {
        ReadSeg2String(terminatorSize, terminator1, terminator2, TraceIncrementNotRead, swap, isString, keyword, f,
                       firstDescriptor);
        if (!isString) break;
        lastKeyword = keyword;
        ++counter;
        if (listBroken()) return reportBrokenList();
    }

    // The first trace descriptor block starts with the identifier 4422h in the file's order.
    const std::uint8_t first = swap ? 0x44 : 0x22;
    const std::uint8_t second = swap ? 0x22 : 0x44;
    std::uint8_t previous = 0;
    bool havePrevious = false;
    for (int searched = 0; searched < SearchLimit; ++searched) {
        std::uint8_t byte = 0;
        if (f.readBytes(&byte, 1) != 1) break; // the identifier is not in the file
        if (havePrevious && previous == first && byte == second) return;
        previous = byte;
        havePrevious = true;
        ++counter;
        if (listBroken()) return reportBrokenList();
    }
    ClearIOResult();
    RefuseDescriptor(name, "no trace descriptor block (identifier 4422h) after the trace pointer block of " +
                               std::to_string(pointerBytes) + " bytes - please check format or set change option swap bytes",
                     failed);
}
