/*
 * Reads the fixed-size text header in front of a trace for five related layouts, plus a short time
 * record. A read takes the header in one block, optionally copies it raw, cuts it into fields by
 * the member's width table and hands them in ascending order to ApplyField. Results go partly to
 * shared import state such as CurrentTraceHeader, SamplesPerTrace, TimeRange and StartTime, partly
 * to the caller's BgrTraceValues. The order of fields matters, because later ones are computed
 * from values that earlier ones stored.
 */
#include "import/headers/BgrTraceHeaders.h"

#include "base/NumericHelpers.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"

#include <cmath>
#include <string>

namespace {

// Widths exclude the one separator byte after each field. Here the widths add up to 974, and 50
// separators make 1024 bytes.
constexpr std::int16_t EmrWidths[] = {14, 32, 20, 20, 16, 12, 1, 1, 1, 7, 5, 5, 7, 7, 7, 7, 7,
                                      7,  1,  4,  3,  5,  4,  14, 3, 6, 32, 4, 16, 2, 16, 2, 2, 2,
                                      304, 6, 6, 34, 7, 20, 173, 16, 16, 16, 16, 16, 16, 16, 16, 4};
// Splits some fields of EmrWidths in place: 32 becomes 25 + 6, 4 becomes 1 + 2, and 304 becomes
// 267 + 14 + 6 + 14, each with its separators. Later fields therefore keep their byte offsets but
// get higher numbers; start time is field 36 there and 41 here.
constexpr std::int16_t EmrNewWidths[] = {14, 32, 20, 20, 16, 12, 1, 1, 1, 7, 5, 5, 7, 7, 7, 7, 7, 7, 1,
                                         4,  3,  5,  4,  14, 3,  6, 25, 6, 1, 2, 16, 2, 16, 2, 2, 2, 267,
                                         14, 6, 14, 6, 6, 34, 7, 20, 173, 16, 16, 16, 16, 16, 16, 16, 16, 4};
// BGREMRHELI and DMTKR: the first 45 fields of BGREMRNEW, then their own.
constexpr std::int16_t HeliWidths[] = {14, 32, 20, 20, 16, 12, 1, 1, 1, 7, 5, 5, 7, 7, 7, 7, 7, 7, 1, 4,
                                       3,  5,  4,  14, 3,  6, 25, 6, 1, 2, 16, 2, 16, 2, 2, 2, 267, 14, 6, 14,
                                       6,  6,  34, 7,  20, 130, 14, 6, 14, 5, 16, 16, 16, 16, 16, 16, 16, 16, 4};
// Fields 47 to 49 have other widths than in HeliWidths, and ApplyField reads them for EmrHeli
// only.
constexpr std::int16_t DmtkrWidths[] = {14, 32, 20, 20, 16, 12, 1, 1, 1, 7, 5, 5, 7, 7, 7, 7, 7, 7, 1, 4,
                                        3,  5,  4,  14, 3,  6, 25, 6, 1, 2, 16, 2, 16, 2, 2, 2, 267, 14, 6, 14,
                                        6,  6,  34, 7,  20, 34, 12, 6, 12, 5, 116, 16, 16, 16, 16, 16, 16, 16, 4};
// Field 35 is 304 wide and holds 16 gain groups of 19 characters without separators; the 267 of
// the newer layouts holds 14 groups and one spare character.
constexpr std::int16_t BhruWidths[] = {14, 32, 20, 20, 16, 12, 1, 1, 1, 7, 5, 5, 7, 7, 7, 7, 7, 7,
                                       1,  4,  3,  4,  3,  16, 3, 6, 32, 4, 16, 2, 16, 2, 2, 2, 304, 15,
                                       32, 7,  5,  7,  12, 4,  4, 4, 4, 10, 9, 7, 7, 10, 9, 7, 7, 10,
                                       9,  7,  7,  10, 9,  7,  7, 16, 16, 16, 16, 16, 16, 16, 16, 4};

// Counts the separator after the last field too, so the sum is the whole header.
template <std::size_t N> constexpr int HeaderBytes(const std::int16_t (&widths)[N])
{
    int sum = 0;
    for (const std::int16_t w : widths) sum += w + 1;
    return sum;
}
// A wrong width would shift each field behind it, so both field count and total are checked at
// compile time. A change that keeps both but moves a boundary still passes.
static_assert(std::size(EmrWidths) == 50 && HeaderBytes(EmrWidths) == BgrTraceHeaderSize);
static_assert(std::size(EmrNewWidths) == 55 && HeaderBytes(EmrNewWidths) == BgrTraceHeaderSize);
static_assert(std::size(HeliWidths) == 59 && HeaderBytes(HeliWidths) == BgrTraceHeaderSize);
static_assert(std::size(DmtkrWidths) == 59 && HeaderBytes(DmtkrWidths) == BgrTraceHeaderSize);
static_assert(std::size(BhruWidths) == 70 && HeaderBytes(BhruWidths) == BgrTraceHeaderSize);

constexpr int GainGroupLength = 19;
// The six parts add up to GainGroupLength and touch each other, so they can only be cut by
// position.
constexpr int GainGroupWidths[6] = {5, 5, 2, 2, 2, 3};

// A field's number: 0 (and false) when the field does not begin with one.
bool FieldNumber(const std::string& field, double& value)
{
    value = 0.0;
    return LeadingNumber(field, '.', value);
}

double FieldValue(const std::string& field)
{
    double value = 0.0;
    FieldNumber(field, value);
    return value;
}

std::int32_t FieldInteger(const std::string& field)
{
    std::int32_t value = 0;
    LeadingInteger(field, value);
    return value;
}

// Group g starts at g * 19, so group 2 starts at character 38. The position check keeps substr
// from throwing on a short field; a missing part is read as an empty string. With dropMiddle the
// third and fourth parts are stored as 0, but the position still moves past them.
void ReadGainSegments(const std::string& field, int groups, bool dropMiddle, BgrTraceValues& values)
{
    values.GainSegmentCount = groups;
    for (int g = 0; g < groups; ++g) {
        std::size_t pos = static_cast<std::size_t>(g) * GainGroupLength;
        for (int i = 0; i < 6; ++i) {
            const std::string part = pos < field.size() ? field.substr(pos, GainGroupWidths[i]) : std::string();
            values.GainSegments[g][i] = dropMiddle && (i == 2 || i == 3) ? 0 : FieldInteger(part);
            pos += GainGroupWidths[i];
        }
    }
}

// Keeps SamplesPerTrace and the trace header's count equal, so counts should be set through here.
// The 64-bit parameter lets an out-of-range count be seen and noted before it is limited.
void SetSamplesPerTrace(std::int64_t samples, const std::string& fileName)
{
    if (samples < 0 || samples > MaxSamplesPerTrace)
        AddImportHeaderNote(fileName, "trace header sample count " + std::to_string(samples) +
                                          (samples < 0 ? " - set to 0" : " limited to 65000"));
    SamplesPerTrace = LimitedSampleCount(samples);
    CurrentTraceHeader.SamplesInTrace = SamplesPerTrace;
}

// Applies field n (1-based) of a member's header.
void ApplyField(BgrMember member, int n, const std::string& field, BgrTraceValues& values,
                const std::string& fileName)
{
    TraceHeader& trace = CurrentTraceHeader;
    const bool emr = member == BgrMember::Emr;
    const bool bhru = member == BgrMember::Bhru;
    const bool newLayout = !emr && !bhru; // BGREMRNEW, BGREMRHELI, DMTKR
    double value = 0.0;
    switch (n) {
    case 7:
        // The stored number is one higher than the field: 0 gives record 1.
        if (!emr && member != BgrMember::EmrHeli) trace.FieldRecordNo = FieldInteger(field) + 1;
        return;
    case 10: trace.Distance = FieldValue(field); return;
    case 12: ShotReceiverDistance = static_cast<float>(FieldValue(field)); return;
    case 13:
        // Without a number in the field the receiver is placed half the shot-receiver distance
        // ahead of the trace position, and field 16 puts the shot half behind. Distance 10 and
        // spacing 0.5 give 10.25 and 9.75. Fields 10 and 12 must already be applied.
        trace.ReceiverX = FieldNumber(field, value) ? value : trace.Distance + ShotReceiverDistance / 2.0;
        return;
    case 14: trace.ReceiverY = FieldValue(field); return;
    case 15: trace.ShotZ = trace.ReceiverZ = FieldValue(field); return;
    case 16:
        trace.ShotX = FieldNumber(field, value) ? value : trace.Distance - ShotReceiverDistance / 2.0;
        return;
    case 17: trace.ShotY = FieldValue(field); return;
    case 20:
        // The field counts tenths: 125 becomes 12.5.
        if (member == BgrMember::EmrNew || member == BgrMember::Dmtkr || bhru) trace.CMPX = FieldValue(field) * 0.1;
        return;
    case 21: values.StackRate = RoundToIntLimited(FieldValue(field)); return;
    // BGRBHRU's range is scaled by 1000 while its increment in field 23 is taken as it stands; for
    // the others the increment is scaled by 0.001 instead.
    case 22: TimeRange = static_cast<float>(FieldValue(field) * (bhru ? 1000.0 : 1.0)); return;
    case 23:
        if (!bhru) {
            TimeIncrement = static_cast<float>(FieldValue(field) * 0.001);
            return;
        }
        TimeIncrement = static_cast<float>(FieldValue(field));
        // Only BGRBHRU derives the sample count here, from the range set by field 22. A range of
        // 500 with an increment of 0.5 gives 1000 samples; an increment of 0 or less gives 0
        // instead of a division by zero.
        SetSamplesPerTrace(TimeIncrement > 0.0f ? TruncToIndex(std::nearbyint(TimeRange / TimeIncrement)) : 0, fileName);
        return;
    default: break;
    }

    if (emr) {
        if (n == 30) {
            // Any number other than 1 counts as no marker.
            values.MarkerFlag = FieldInteger(field) == 1 ? 1 : 0;
            trace.Marker = static_cast<std::int16_t>(values.MarkerFlag);
        } else if (n == 36) {
            StartTime = FieldValue(field);
            trace.TimeDelay = static_cast<float>(StartTime);
        } else if (n == 37) {
            SetSamplesPerTrace(FieldInteger(field), fileName);
        }
    } else if (newLayout) {
        switch (n) {
        case 29: values.FirstCharFFlag = !field.empty() && (field[0] == 'F' || field[0] == 'f') ? 1 : 0; break;
        case 32: values.GainOffset = FieldValue(field); break;
        case 34: values.ExternalGain = FieldValue(field); break;
        case 37: ReadGainSegments(field, 14, member == BgrMember::Dmtkr, values); break;
        case 38: case 39: case 40: values.Calibration[n - 38] = FieldValue(field); break;
        case 41:
            StartTime = FieldValue(field);
            trace.TimeDelay = static_cast<float>(StartTime);
            break;
        case 42: SetSamplesPerTrace(FieldInteger(field), fileName); break;
        case 47: case 48: case 49:
            if (member == BgrMember::EmrHeli) values.SecondCalibration[n - 47] = FieldValue(field);
            break;
        default: break;
        }
    } else { // BGRBHRU
        switch (n) {
        case 30: values.GainOffset = FieldValue(field); break;
        case 32: values.ExternalGain = FieldValue(field); break;
        case 35: ReadGainSegments(field, 16, false, values); break;
        case 38: {
            // The field is a size in bytes including this header, with two bytes per sample: 2048
            // gives (2048 - 1024) / 2 = 512. It can only lower the count derived from field 23,
            // never raise it.
            const std::int64_t samples = (std::int64_t(FieldInteger(field)) - BgrTraceHeaderSize) / 2;
            if (samples < SamplesPerTrace) SetSamplesPerTrace(samples, fileName);
            break;
        }
        default: break;
        }
    }
}

} // namespace

// The returned table is static, so the caller must not free it. Its length comes back only through
// fieldCount.
const std::int16_t* BgrFieldWidths(BgrMember member, int& fieldCount)
{
    switch (member) {
    case BgrMember::Emr: fieldCount = static_cast<int>(std::size(EmrWidths)); return EmrWidths;
    case BgrMember::EmrNew: fieldCount = static_cast<int>(std::size(EmrNewWidths)); return EmrNewWidths;
    case BgrMember::EmrHeli: fieldCount = static_cast<int>(std::size(HeliWidths)); return HeliWidths;
    case BgrMember::Dmtkr: fieldCount = static_cast<int>(std::size(DmtkrWidths)); return DmtkrWidths;
    case BgrMember::Bhru: break;
    }
    fieldCount = static_cast<int>(std::size(BhruWidths));
    return BhruWidths;
}

// Returns true only for a complete header. After a short read, the fields that were read in full
// have still been applied, so shared state is changed even when the result is false.
bool ReadBgrTraceHeader(BgrMember member, RecordFile& f, RecordFile* copy, BgrTraceValues& values)
{
    // Shared values and the caller's struct are reset first, so that a field absent from this
    // layout or cut off doesn't keep the previous trace's value.
    ClearForeignHeaderValues();
    values = BgrTraceValues{};

    char bytes[BgrTraceHeaderSize] = {};
    const std::size_t got = f.readBytes(bytes, BgrTraceHeaderSize);
    // Copied before the fields are cut and their zero bytes replaced, so the copy receives exactly
    // the bytes read, also after a short read.
    if (copy && got > 0) copy->writeBytes(bytes, got);

    int fieldCount = 0;
    const std::int16_t* widths = BgrFieldWidths(member, fieldCount);
    std::size_t pos = 0;
    // A field is applied only if all its characters were read; its separator isn't required. With
    // 1023 bytes the last field still counts, though the function returns false.
    for (int n = 1; n <= fieldCount && pos + widths[n - 1] <= got; ++n) {
        std::string field(bytes + pos, static_cast<std::size_t>(widths[n - 1]));
        for (char& c : field)
            if (c == '\0') c = ' ';
        ApplyField(member, n, field, values, f.fileName());
        pos += static_cast<std::size_t>(widths[n - 1]) + 1;
    }

    switch (member) {
    case BgrMember::EmrNew:
        // Must follow the loop, since fields 38 to 40 fill the calibration. One value other than
        // zero is enough to clear the flag.
        values.TimeGainFlag = values.Calibration == std::array<double, 3>{} ? 1 : 0;
        break;
    case BgrMember::Dmtkr:
    case BgrMember::Bhru: values.TimeGainFlag = 1; break;
    default: values.TimeGainFlag = 0; break;
    }
    return got == BgrTraceHeaderSize;
}

// The copy file must exist even when copyOn is false, because it is passed by reference; it is
// then left untouched.
bool ReadBgrEmrTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values)
{
    return ReadBgrTraceHeader(BgrMember::Emr, f, copyOn ? &copy : nullptr, values);
}

bool ReadBgrEmrNewTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values)
{
    return ReadBgrTraceHeader(BgrMember::EmrNew, f, copyOn ? &copy : nullptr, values);
}

bool ReadBgrHeliTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values)
{
    return ReadBgrTraceHeader(BgrMember::EmrHeli, f, copyOn ? &copy : nullptr, values);
}

bool ReadDmtkrTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values)
{
    return ReadBgrTraceHeader(BgrMember::Dmtkr, f, copyOn ? &copy : nullptr, values);
}

bool ReadBgrBhruTraceHeader(RecordFile& f, RecordFile& copy, bool copyOn, BgrTraceValues& values)
{
    return ReadBgrTraceHeader(BgrMember::Bhru, f, copyOn ? &copy : nullptr, values);
}

// Two-digit numbers stand at columns 0, 3, 6 and 9, and the trace number follows at column 11
// without a separator. 12:30:15.25 gives a TimeCollect of 45015.25 seconds. The time is stored
// even if the record is short, so the return value has to be checked.
bool ReadHeliTimeRecord(RecordFile& f, int& traceNumber)
{
    char bytes[BgrHeliTimeRecordSize] = {};
    const bool complete = f.readBytes(bytes, BgrHeliTimeRecordSize) == BgrHeliTimeRecordSize;
    const std::string record(bytes, BgrHeliTimeRecordSize);
    auto twoDigits = [&](std::size_t at) { return FieldInteger(record.substr(at, 2)); };
    const std::int32_t hours = twoDigits(0), minutes = twoDigits(3), seconds = twoDigits(6),
                       hundredths = twoDigits(9);
    CurrentTraceHeader.TimeOfDay = EncodeHundredthsTime(0, hours, minutes, seconds, hundredths);
    CurrentTraceHeader.TimeCollect = hours * 3600.0 + minutes * 60.0 + seconds + hundredths / 100.0;

    // The number after its leading zeros; a number of one digit counts too (00005 is 5).
    std::string number = record.substr(11, 5);
    // A field of only zeros and blanks leaves nothing here and yields -1, not trace 0; 00120
    // yields 120.
    const std::size_t first = number.find_first_not_of("0 ");
    number = first == std::string::npos ? std::string() : number.substr(first);
    std::int32_t value = -1;
    traceNumber = !number.empty() && LeadingInteger(number, value) ? value : -1;
    return complete;
}
