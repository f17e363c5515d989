#include "import/headers/SegyHeaders.h"

#include "base/ByteOrder.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportState.h"
#include "import/RecordingUnits.h"
#include "import/headers/HeaderFields.h"
#include "platform/MessageDialogs.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<std::uint8_t, 256> EbcdicTable = {
    0x00, 0x01, 0x02, 0x03, 0x9C, 0x09, 0x86, 0x7F, 0x97, 0x8D, 0x8E, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,
    0x10, 0x11, 0x12, 0x13, 0x9D, 0x85, 0x08, 0x87, 0x18, 0x19, 0x92, 0x8F, 0x1C, 0x1D, 0x1E, 0x1F,
    0x80, 0x81, 0x82, 0x83, 0x84, 0x0A, 0x17, 0x1B, 0x88, 0x89, 0x8A, 0x8B, 0x8C, 0x05, 0x06, 0x07,
    0x90, 0x91, 0x16, 0x93, 0x94, 0x95, 0x96, 0x04, 0x98, 0x99, 0x9A, 0x9B, 0x14, 0x15, 0x9E, 0x1A,
    0x20, 0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xD5, 0x2E, 0x3C, 0x28, 0x2B, 0x7C,
    0x26, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF, 0xB0, 0xB1, 0x21, 0x24, 0x2A, 0x29, 0x3B, 0x5E,
    0x2D, 0x2F, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xE5, 0x2C, 0x25, 0x5F, 0x3E, 0x3F,
    0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0x60, 0x3A, 0x23, 0x40, 0x27, 0x3D, 0x22,
    0xC3, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9,
    0xCA, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F, 0x70, 0x71, 0x72, 0xCB, 0xCC, 0xCD, 0xCE, 0xCF, 0xD0,
    0xD1, 0x7E, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0xD2, 0xD3, 0xD4, 0x5B, 0xD6, 0xD7,
    0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0x5D, 0xE6, 0xE7,
    0x7B, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0xE8, 0xE9, 0xEA, 0xEB, 0xEC, 0xED,
    0x7D, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51, 0x52, 0xEE, 0xEF, 0xF0, 0xF1, 0xF2, 0xF3,
    0x5C, 0x9F, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0xFA, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF,
};

constexpr int TextLineLength = 80;
constexpr int TextLineCount = 40;
const std::string TraceIntervalKey = "TRACE INTERVAL";

// Byte offsets in the binary header of the values used.
constexpr int SampleIntervalOffset = 16; // file bytes 3217-3218
constexpr int SampleCountOffset = 20;    // 3221-3222
constexpr int FormatCodeOffset = 24;     // 3225-3226
constexpr int SweepLengthOffset = 36;    // 3237-3238
constexpr int MeasurementSystemOffset = 54; // 3255-3256: 1 metres, 2 feet

// The number after "TRACE INTERVAL": the text as a number, else the number at its start
// (after blanks, ":" and "="), as in "TRACE INTERVAL: 0.05 M".
bool TraceIntervalValue(const std::string& text, double& value)
{
    if (TryTextToFloat(text, DecimalSeparator, value)) return true;
    const std::size_t start = text.find_first_not_of(" :=");
    return start != std::string::npos && LeadingNumber(text.substr(start), DecimalSeparator, value);
}

} // namespace

double SegyTimeUnitFactor()
{
    const bool fieldHoldsFinerUnit = TimeIncrementInPsChecked;
    if (TimeDimension == "ns") return fieldHoldsFinerUnit ? 1.0 : 1000000.0;
    if (TimeDimension == "\xB5s") return fieldHoldsFinerUnit ? 1.0 : 1000.0;
    if (TimeDimension == "ps") return 1000.0;
    if (TimeDimension == "ms") return fieldHoldsFinerUnit ? 0.001 : 1.0;
    return 1.0;
}

void EbcdicToAscii(std::uint8_t* buffer, int length)
{
    for (int i = 0; i < length; ++i) buffer[i] = EbcdicTable[buffer[i]];
}

void ReadSegyTextHeader(std::string& line, RecordFile& f, bool& found)
{
    found = false;
    for (int n = 0; n < TextLineCount; ++n) {
        std::uint8_t bytes[TextLineLength] = {};
        const std::size_t got = f.readBytes(bytes, TextLineLength);
        if (got == 0) break;
        EbcdicToAscii(bytes, static_cast<int>(got));
        line = UpperCaseAscii(std::string(reinterpret_cast<const char*>(bytes), got));
        if (!ReadTraceIncFlag) continue;
        const std::size_t key = line.find(TraceIntervalKey);
        if (key == std::string::npos) continue;
        double value = 0.0;
        if (TraceIntervalValue(line.substr(key + TraceIntervalKey.size()), value)) {
            TraceIncrement = static_cast<float>(value);
            TraceIncrementNotRead = false;
            found = true;
        } else {
            AddImportHeaderNote(f.fileName(), "text header line " + std::to_string(n + 1) +
                                                  ": no number after TRACE INTERVAL - line ignored");
        }
    }
    ClearIOResult(); // a short file is met by the trace reader
}

void ReadSegyBinaryHeader(RecordFile& f, bool& failed, bool& swap, int& samples, int& formatCode,
                          bool tryOtherOrder)
{
    failed = false;
    std::uint8_t header[SegyBinaryHeaderSize] = {};
    f.readBytes(header, SegyBinaryHeaderSize); // a file ending early leaves the rest at 0
    ClearIOResult();

    const std::uint16_t interval = WordFromBytes(header + SampleIntervalOffset, swap);
    const std::uint16_t fileSamples = WordFromBytes(header + SampleCountOffset, swap);
    const std::int16_t sweepLength = SmallIntFromBytes(header + SweepLengthOffset, swap);
    formatCode = SmallIntFromBytes(header + FormatCodeOffset, swap);
    // The unit of the file's lengths (its positions, unless its traces give them as angles).
    const std::int16_t measurement = SmallIntFromBytes(header + MeasurementSystemOffset, swap);
    if (measurement == 1 || measurement == 2) NoteRecordingDistanceUnit(measurement == 1 ? "METER" : "FOOT");

    TimeIncrement = interval * 0.001f;
    if (UseSweepLengthChecked && TimeIncrement > 0.0f)
        samples = static_cast<int>(std::nearbyint(sweepLength / TimeIncrement));
    else
        samples = fileSamples;
    if (ManualSampleNumberChecked) samples = SamplesPerTrace;
    TimeIncrement = static_cast<float>(TimeIncrement * SegyTimeUnitFactor());

    SamplesPerTrace = LimitedSampleCount(samples);
    TimeRange = SamplesPerTrace * TimeIncrement;

    if (ControlFormatFlag && (samples < 1 || samples > 160000 || formatCode > 100 || formatCode < 0)) {
        failed = true;
        if (tryOtherOrder)
            swap = !swap;
        else
            RefuseForeignFile(f.fileName(), std::to_string(samples) + " samples per trace and data sample format code " +
                                                std::to_string(formatCode) + " in the binary header - please check format");
    }
}

int SegyBytesPerSample(int formatCode)
{
    switch (formatCode) {
    case 1: case 2: case 4: case 5: case 10: return 4;
    case 3: case 11: return 2;
    case 6: case 9: case 12: return 8;
    case 7: case 15: return 3;
    case 8: case 16: return 1;
    default: return 0;
    }
}

bool ReadSegyFileHeaders(RecordFile& f, bool& swap, int& samples, int& formatCode)
{
    const std::string& name = f.fileName();
    const std::int64_t fileBytes = f.byteSize();
    if (fileBytes < SegyFileHeadersSize) {
        RefuseForeignFile(name, "shorter than the 3600 bytes of the SEG-Y file headers");
        return false;
    }
    const bool swapBefore = swap;
    std::string line;
    bool found = false;
    bool failed = false;
    f.seek(0);
    ReadSegyTextHeader(line, f, found);
    ReadSegyBinaryHeader(f, failed, swap, samples, formatCode, true);
    if (failed) {
        f.seek(0);
        ReadSegyTextHeader(line, f, found);
        ReadSegyBinaryHeader(f, failed, swap, samples, formatCode, false);
        if (failed) return false;
    }
    if (swap != swapBefore) SwapBytes = swap;

    if (samples < 1) {
        RefuseForeignFile(name, std::to_string(samples) + " samples per trace");
        return false;
    }
    const int sampleBytes = SegyBytesPerSample(formatCode);
    if (sampleBytes > 0 &&
        SegyFileHeadersSize + SegyTraceHeaderSize + std::int64_t(samples) * sampleBytes > fileBytes) {
        RefuseForeignFile(name, "no complete trace of " + std::to_string(samples) + " samples in the file");
        return false;
    }
    if (TimeIncrement <= 0.0f) AddImportHeaderNote(name, "sample interval 0 in the binary header");
    return true;
}
