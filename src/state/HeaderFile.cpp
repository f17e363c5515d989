/*
 * Turns the shared header variables into a fixed-layout binary record and back, and reads and
 * writes the header files that hold one. Reading goes from the file through readParameterRecord,
 * which also accepts an older, smaller form, to UnpackParameterRecord, which fills the variables;
 * writing packs the variables and replaces the file. The offsets and field tables serve both
 * directions, so a change to them alters reading and writing alike. Unpacking depends on its
 * order, as later values are derived from earlier ones.
 */
#include "state/HeaderFile.h"
#include "state/PairDocument.h"

#include "base/DataFileOperations.h"
#include "base/ProfileCoordinates.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/Units.h"
#include "state/HeaderTitles.h"
#include "state/PlotSettings.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Offsets of the record's fields.
enum : std::size_t {
    // The first 420 bytes are twenty 21-byte texts. Places without a name here, such as 399, are
    // left as zeros by PackParameterRecord.
    OffHeaderFileName = 0,
    OffProfileDirection = 21,
    OffProfileConstantAxis = 42,
    OffDataTypeText = 63,
    OffHeaderText84 = 84,
    OffAcquisitionDate = 105,
    OffScanDirection1 = 126,
    OffScanDirection2 = 147,
    OffPlotMode = 168,
    OffShowWiggleText = 189,
    OffFileNameSpecification = 210,
    OffDistanceDimension = 252,
    OffTimeDimension = 273,
    OffHeaderText294 = 294,
    OffUserAxisText1 = 315,
    OffUserAxisText2 = 336,
    OffAmplitudeText = 357,
    OffManualGainFileName = 378,
    // Sixteen 32-bit integers fill 420 to 483. ConvertOldParameterRecord widens them as one block,
    // so they must stay together.
    OffSamplesPerTrace = 420,
    OffShortTraceCount = 424,
    OffWiggleFillMode = 428,
    OffWiggleScaleTraces = 432,
    OffHeaderInt436 = 436,
    OffProfileNumber = 444,
    OffWiggleClip = 448,
    OffSampleFormat = 452,
    OffHeaderInt456 = 456,
    OffHeaderInt460 = 460,
    OffGainValueCount = 464,
    OffDataType = 468,
    OffTraceCount = 484,
    // Twenty 64-bit reals run from here to 651, though many of the variables behind them are
    // 32-bit.
    OffTraceIncrement = 492,
    OffTimeIncrement = 500,
    OffTimeRange = 508,
    OffStartTime = 516,
    OffHeaderReal524 = 524,
    OffWiggleScale = 532,
    OffImportAmplitudeFactor = 540,
    OffXStart = 548,
    OffYStart = 556,
    OffZStart = 564,
    OffXEnd = 572,
    OffYEnd = 580,
    OffZEnd = 588,
    OffPlotScale = 596,
    OffShotPosition = 604,
    OffShotReceiverDistance = 612,
    OffNominalFrequency = 620,
    OffLineIncrement = 628,
    OffCmpTolerance = 636,
    OffOffsetTolerance = 644,
    OffClassLimits = 652,
    OffCommentLines = 716,
    OffGainTimes = 968,
    OffGainValues = 1000,
    OffAmplitudeZeroLevel = 1032,
    OffShotOffset = 1040,
    OffScansPerSecond = 1048,
    OffChannelNumber = 1056,
    OffProcessingHistory = 1128,
};
// One length byte and up to 20 characters.
constexpr std::size_t StringSize = 21;
constexpr int CommentLineCount = 12;
constexpr int HistoryEntries = 40;

// Copied as bytes because fields are not aligned for their type: the first 64-bit real sits at
// 492, no multiple of 8. There is no bounds check, so offset plus size must stay inside the
// record.
template <typename T> T get(const ParameterRecord& r, std::size_t offset)
{
    T v;
    std::memcpy(&v, r.bytes + offset, sizeof v);
    return v;
}
// The argument's type sets how many bytes are written, so callers name it, as in
// put<std::int32_t>, where the variable may differ in width from its field.
template <typename T> void put(ParameterRecord& r, std::size_t offset, T v)
{
    std::memcpy(r.bytes + offset, &v, sizeof v);
}

std::string getString(const ParameterRecord& r, std::size_t offset)
{
    // Limiting the length byte keeps a damaged text from running into the next field.
    const std::size_t length = std::min<std::size_t>(r.bytes[offset], Str20Length);
    return std::string(reinterpret_cast<const char*>(r.bytes + offset + 1), length);
}
void putString(ParameterRecord& r, std::size_t offset, const std::string& text)
{
    // Longer texts are cut to 20 characters, and the rest of the field is zeroed so that no
    // earlier text remains: "X" is stored as 1, 'X' and 19 zeros.
    const std::size_t length = std::min(text.size(), Str20Length);
    r.bytes[offset] = static_cast<unsigned char>(length);
    std::memset(r.bytes + offset + 1, 0, Str20Length);
    std::memcpy(r.bytes + offset + 1, text.data(), length);
}

// Fields that are read and written as they are.
struct TextField {
    std::size_t offset;
    std::string* variable;
};
// One entry here takes part in both packing and unpacking. Texts that need special care on reading
// are listed in PackParameterRecord instead.
const TextField PlainTexts[] = {
    {OffHeaderFileName, &HeaderFileName},     {OffProfileDirection, &ProfileDirection},
    {OffProfileConstantAxis, &ProfileConstantAxis}, {OffDataTypeText, &DataTypeText},
    {OffHeaderText84, &HeaderText84},         {OffAcquisitionDate, &AcquisitionDate},
    {OffScanDirection1, &ScanDirectionText1}, {OffScanDirection2, &ScanDirectionText2},
    {OffDistanceDimension, &DistanceDimension}, {OffHeaderText294, &HeaderText294},
    {OffManualGainFileName, &ManualGainFileName},
};
struct DoubleField {
    std::size_t offset;
    double* variable;
};
const DoubleField PlainDoubles[] = {
    {OffStartTime, &StartTime}, {OffXStart, &XStart}, {OffYStart, &YStart}, {OffZStart, &ZStart},
    {OffXEnd, &XEnd},           {OffYEnd, &YEnd},     {OffZEnd, &ZEnd},
};
// 32-bit variables kept in 64-bit fields.
struct RealField {
    std::size_t offset;
    float* variable;
};
// Reals with a rule of their own on the way in or out, such as TraceIncrement and TimeRange, are
// handled outside this table.
const RealField PlainReals[] = {
    {OffTimeIncrement, &TimeIncrement},   {OffHeaderReal524, &HeaderReal524},
    {OffShotPosition, &ShotPosition},     {OffShotReceiverDistance, &ShotReceiverDistance},
    {OffNominalFrequency, &NominalFrequency}, {OffLineIncrement, &LineIncrement},
    {OffCmpTolerance, &CmpTolerance},
};

// Inner blanks go as well, so "WIGGLE MODUS" becomes "WIGGLEMODUS", a form that plotModeFromRecord
// knows.
std::string withoutBlanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

float getReal(const ParameterRecord& r, std::size_t offset) { return static_cast<float>(get<double>(r, offset)); }
void putReal(ParameterRecord& r, std::size_t offset, float v) { put(r, offset, static_cast<double>(v)); }
// Comparisons with NaN are false, so NaN is refused just like an infinity or a huge number.
bool finiteBelow1e20(double v) { return v > -1e20 && v < 1e20; }

void rebuildCommentTexts()
{
    CommentText1.clear();
    CommentText2.clear();
    for (int i = 1; i <= 6; ++i) CommentText1 += CommentLines[i];
    for (int i = 7; i <= CommentLineCount; ++i) CommentText2 += CommentLines[i];
}

std::string plotModeFromRecord(const std::string& stored)
{
    if (stored == "WIGGLE-MODUS" || stored == "WIGGLEMODUS" || stored == "Wigglemode") return "Wigglemode";
    return "Pointmode";
}

// The display settings the header carries (read mode 0 only).
void unpackDisplaySettings(const ParameterRecord& R)
{
    // Set first, because NthTrace and ShowWiggle below depend on it.
    PlotMode = plotModeFromRecord(getString(R, OffPlotMode));
    if (PlotMode == "Wigglemode") NthTrace = 1;
    FirstTrace = 1;
    ShowWiggleText = getString(R, OffShowWiggleText);
    ShowWiggle = !ShowWiggleText.empty() && std::toupper(static_cast<unsigned char>(ShowWiggleText[0])) == 'L' &&
                 PlotMode == "Wigglemode";
    // This field is not stripped of blanks beforehand, so "manual input" comes back from a file
    // unchanged.
    FileNameSpecification = getString(R, OffFileNameSpecification);
    if (FileNameSpecification == "NEIN")
        FileNameSpecification = "manual input";
    else if (FileNameSpecification == "JA")
        FileNameSpecification = "automatic name";
}

void unpackDisplayNumbers(const ParameterRecord& R)
{
    WiggleFillMode = get<std::int32_t>(R, OffWiggleFillMode);
    WiggleScaleTraces = get<std::int32_t>(R, OffWiggleScaleTraces);
    HeaderInt436 = get<std::int32_t>(R, OffHeaderInt436);
    ProfileNumber = get<std::int32_t>(R, OffProfileNumber);
    WiggleClip = get<std::int32_t>(R, OffWiggleClip);
    if (WiggleClip <= 0 || WiggleClip > 100) WiggleClip = 100;
    HeaderInt456 = get<std::int32_t>(R, OffHeaderInt456);
    const float wiggleScale = getReal(R, OffWiggleScale);
    if (wiggleScale != 0.0f) WiggleScale = wiggleScale;
    ImportAmplitudeFactor = getReal(R, OffImportAmplitudeFactor);
    // The negated test also catches NaN, which a plain <= 0 would let through. The PlotScale test
    // below works the same way but accepts negative scales.
    if (!(ImportAmplitudeFactor > 0.0f)) ImportAmplitudeFactor = 1.0f;
    PlotScale = getReal(R, OffPlotScale);
    if (!(std::fabs(PlotScale) > 1e-20f)) PlotScale = 1.0f;
    // An unusable zero level keeps the previous one, as a stored WiggleScale of 0 does above.
    const double zeroLevel = get<double>(R, OffAmplitudeZeroLevel);
    if (finiteBelow1e20(zeroLevel)) AmplitudeZeroLevel = static_cast<float>(zeroLevel);
}

// What the header gives the displayed slot and the axes (all modes but 3).
void deriveFromHeader(int Slot, int Mode)
{
    AdjustCoordinatesForDataType(true);
    DepthAxisTitle(UserAxisText3, !IsLengthUnit(TimeDimension), 1);
    // A slot outside 1..PlotSlotCount, such as 0, leaves the slot tables untouched. A manual range
    // or mode 2 skips setting the limits from the header, yet the extents are still worked out
    // from the limits in place.
    if (Slot >= 1 && Slot <= PlotSlotCount) {
        if (!ManualPlotRange && Mode != 2) SetPlotRangeFromHeader(Slot, SlotFileName[Slot]);
        SlotXExtent[Slot] = SlotXMax[Slot] - SlotXMin[Slot];
        SlotYExtent[Slot] = SlotYMax[Slot] - SlotYMin[Slot];
    }
    VerticalAxisIsTime = !IsLengthUnit(TimeDimension);
}

// Where a header is written: the existing file of that name in any letter case, else the name.
std::string writeTarget(const std::string& name) { return ResolveExistingPath(name); }

// Writes the record to `target` through a temporary file of the same folder that replaces it;
// `failure` receives what failed.
bool writeRecordReplacing(const std::string& target, const ParameterRecord& R, std::string& failure)
{
    return ReplaceFileContents(target, R.bytes, ParameterRecordSize, &failure);
}

// An empty name counts as success, so WriteParameterFile(true) can run with one of its two paths
// unset.
bool writeOneParameterFile(const std::string& name, const ParameterRecord& R)
{
    if (name.empty()) return true;
    // Drive letter to number: 'c' becomes 'C', and 67 - 64 = 3.
    ProjectDriveNumber = static_cast<std::uint8_t>(std::toupper(static_cast<unsigned char>(name[0])) - 64);
    const std::string target = writeTarget(name);
    // The space test comes before anything is touched: the old header stays when it fails.
    if (CheckDiskSpaceSetting && !(FreeDiskSpace(target) > static_cast<std::int64_t>(ParameterRecordSize))) {
        ShowErrorAbort("not enough space on disk for parameter file ");
        return false;
    }
    std::string failure;
    if (writeRecordReplacing(target, R, failure)) return true;
    ShowErrorAbort("error during writing parameterfile " + name + " - " + failure);
    return false;
}

} // namespace

void ClearParameterRecord(ParameterRecord& R)
{
    std::memset(R.bytes, 0, sizeof R.bytes);
    putString(R, OffProfileDirection, "X");
    putString(R, OffProfileConstantAxis, "Y");
    for (int i = 2; i <= 15; ++i) {
        // Neighbouring classes share a limit: i = 2 gives -1995 to -1710, i = 3 starts at -1710,
        // and i = 15 ends at 1995. Entries 1 and 16 stay 0.
        const std::size_t at = OffClassLimits + 4 * static_cast<std::size_t>(i - 1);
        put(R, at, static_cast<std::int16_t>(285 * i - 2565));
        put(R, at + 2, static_cast<std::int16_t>(285 * i - 2280));
    }
    // This tests and sets the shared variables, not R. PackParameterRecord copies the texts after
    // clearing, so its record gets the resulting ProfileDirection.
    const char axis = AxisLetter(ProfileConstantAxis);
    if (axis != 'X' && axis != 'Y' && axis != 'Z') ProfileDirection = "X";
}

void PackParameterRecord(ParameterRecord& R)
{
    // Clearing first gives the unnamed fields zeros; the default class limits are overwritten
    // further down.
    ClearParameterRecord(R);
    for (const TextField& f : PlainTexts) putString(R, f.offset, *f.variable);
    const std::pair<std::size_t, const std::string*> strings[] = {
        {OffPlotMode, &PlotMode},
        {OffShowWiggleText, &ShowWiggleText},
        {OffFileNameSpecification, &FileNameSpecification},
        {OffTimeDimension, &TimeDimension},
        {OffUserAxisText1, &UserAxisText1},
        {OffUserAxisText2, &UserAxisText2},
        {OffAmplitudeText, &AmplitudeText},
    };
    for (const auto& [offset, text] : strings) putString(R, offset, *text);

    // The limit is applied to the shared variable itself. Packing can thus change the current
    // header, as it also does with PlotScale, StoredTraceCount and the joined comment texts.
    if (SamplesPerTrace > MaxSamplesPerTrace) SamplesPerTrace = MaxSamplesPerTrace;
    put<std::int32_t>(R, OffSamplesPerTrace, SamplesPerTrace);
    // 70000 traces are stored as 64000 here, to fit 16 bits, and in full at OffTraceCount.
    put<std::int32_t>(R, OffShortTraceCount, static_cast<std::uint16_t>(std::min(NumberOfTraces, 64000)));
    put<std::int32_t>(R, OffWiggleFillMode, WiggleFillMode);
    put<std::int32_t>(R, OffWiggleScaleTraces, WiggleScaleTraces);
    put<std::int32_t>(R, OffHeaderInt436, HeaderInt436);
    put<std::int32_t>(R, OffProfileNumber, ProfileNumber);
    put<std::int32_t>(R, OffWiggleClip, WiggleClip);
    put<std::int32_t>(R, OffSampleFormat, SampleFormat);
    put<std::int32_t>(R, OffHeaderInt456, HeaderInt456);
    put<std::int32_t>(R, OffHeaderInt460, HeaderInt460);
    put<std::int32_t>(R, OffGainValueCount, GainValueCount);
    put<std::int32_t>(R, OffDataType, DataType);
    StoredTraceCount = NumberOfTraces;
    put<std::int32_t>(R, OffTraceCount, NumberOfTraces);

    if (!(std::fabs(PlotScale) > 1e-20f)) PlotScale = 1.0f;
    for (const DoubleField& f : PlainDoubles) put(R, f.offset, *f.variable);
    for (const RealField& f : PlainReals) putReal(R, f.offset, *f.variable);
    // Only the magnitude is stored, so the sign of TraceIncrement does not survive in the file.
    putReal(R, OffTraceIncrement, std::fabs(TraceIncrement));
    putReal(R, OffTimeRange, TimeRange);
    putReal(R, OffWiggleScale, WiggleScale);
    putReal(R, OffImportAmplitudeFactor, ImportAmplitudeFactor);
    putReal(R, OffPlotScale, PlotScale);
    putReal(R, OffOffsetTolerance, OffsetTolerance);
    for (int i = 1; i <= 16; ++i) {
        const std::size_t at = OffClassLimits + 4 * static_cast<std::size_t>(i - 1);
        put(R, at, ClassLimits[i].Low);
        put(R, at + 2, ClassLimits[i].High);
    }
    for (int i = 1; i <= CommentLineCount; ++i)
        putString(R, OffCommentLines + StringSize * static_cast<std::size_t>(i - 1), CommentLines[i]);
    rebuildCommentTexts();
    for (int i = 1; i <= 8; ++i) {
        // GainValues 1 to 8 go to the first block and 9 to 16 to the second; entry i pairs with
        // entry i + 8.
        put(R, OffGainTimes + 4 * static_cast<std::size_t>(i - 1), GainValues[i]);
        put(R, OffGainValues + 4 * static_cast<std::size_t>(i - 1), GainValues[i + 8]);
    }
    putReal(R, OffAmplitudeZeroLevel, AmplitudeZeroLevel);
    putReal(R, OffShotOffset, ShotOffset);
    putReal(R, OffScansPerSecond, ScansPerSecond);
    putReal(R, OffChannelNumber, ChannelNumber);
    // A raw copy of the array, so the memory layout of its entries is the file format; changing
    // the entry type would make existing headers unreadable here.
    std::memcpy(R.bytes + OffProcessingHistory, ProcessingHistory.data(), sizeof ProcessingHistory);
}

void UnpackParameterRecord(const ParameterRecord& R, int Slot, int Mode)
{
    // Blanks are removed from the short identifying texts first.
    ParameterRecord r = R;
    // Only the copy r is changed, not the caller's record. The comparisons below rely on this
    // step: " NS" has to match "NS". The user axis texts are left out, because a field of twenty
    // blanks has a meaning of its own further down. 231 is the 21-byte field after
    // FileNameSpecification.
    for (std::size_t offset : std::initializer_list<std::size_t>{OffHeaderFileName, OffProfileDirection, OffProfileConstantAxis, OffDataTypeText,
                               OffHeaderText84, OffScanDirection1, OffScanDirection2, OffPlotMode,
                               OffShowWiggleText, 231, OffDistanceDimension, OffTimeDimension})
        putString(r, offset, withoutBlanks(getString(r, offset)));

    for (const TextField& f : PlainTexts) *f.variable = getString(r, f.offset);
    if (Mode == 0) unpackDisplaySettings(r);
    TimeDimension = getString(r, OffTimeDimension);
    // Letter case matters: "NSEC" becomes "ns", while a text that is already "ns" is kept as it
    // stands.
    if (startsWith(TimeDimension, "NS"))
        TimeDimension = "ns";
    else if (startsWith(TimeDimension, "MS"))
        TimeDimension = "ms";

    const std::string twentyBlanks(Str20Length, ' ');
    // Twenty blanks in the file ask for a title made by the program. With UseUserAxisText1 set,
    // the current title stays and the file's is ignored.
    if (!UseUserAxisText1) {
        UserAxisText1 = getString(r, OffUserAxisText1);
        if (UserAxisText1 == twentyBlanks) SetDistanceAxisTitle();
    }
    if (!UseUserAxisText2) {
        UserAxisText2 = getString(r, OffUserAxisText2);
        if (UserAxisText2 == twentyBlanks) SetTimeAxisTitle();
    }
    if (Mode == 0) AmplitudeText = getString(r, OffAmplitudeText);

    // Takes the low 16 bits only. readParameterRecord has refused larger counts by then, but a
    // record from another source gets no such check here.
    SamplesPerTrace = static_cast<std::uint16_t>(get<std::uint32_t>(r, OffSamplesPerTrace) & 0xFFFFu);
    // A full count of 1 to 9999998 is used. Anything else falls back to the 16-bit count, and only
    // then is StoredTraceCount set.
    const std::int32_t traces = get<std::int32_t>(r, OffTraceCount);
    if (traces > 0 && traces < 9999999) {
        NumberOfTraces = traces;
    } else {
        NumberOfTraces = get<std::uint16_t>(r, OffShortTraceCount);
        StoredTraceCount = NumberOfTraces;
    }
    if (Mode == 0) unpackDisplayNumbers(r);

    SampleFormat = get<std::int32_t>(r, OffSampleFormat);
    HeaderInt460 = get<std::int32_t>(r, OffHeaderInt460);
    // There are eight gain pairs, so the stated count is held to that. The loop over the pairs
    // below may raise it again.
    GainValueCount = std::clamp(get<std::int32_t>(r, OffGainValueCount), 0, 8);
    DataType = get<std::int32_t>(r, OffDataType);
    for (const DoubleField& f : PlainDoubles) *f.variable = get<double>(r, f.offset);
    for (const RealField& f : PlainReals) *f.variable = getReal(r, f.offset);
    TraceIncrement = getReal(r, OffTraceIncrement);
    TimeRange = getReal(r, OffTimeRange);
    // Needs SamplesPerTrace and TimeIncrement, both read above: 512 samples at 0.2 give 511 * 0.2
    // = 102.2.
    if (TimeRange == 0.0f) TimeRange = static_cast<float>((SamplesPerTrace - 1) * static_cast<double>(TimeIncrement));
    OffsetTolerance = getReal(r, OffOffsetTolerance);
    // Smaller, negative and NaN values are raised to the least tolerance; ChannelNumber below is
    // held above 0 in the same way.
    if (!(OffsetTolerance >= 0.0001f)) OffsetTolerance = 0.0001f;
    const double shotOffset = get<double>(r, OffShotOffset);
    // Unlike the zero level, an unusable offset or scan rate becomes 0 and does not keep the value
    // of the header read before.
    ShotOffset = finiteBelow1e20(shotOffset) ? static_cast<float>(shotOffset) : 0.0f;
    const double scansPerSecond = get<double>(r, OffScansPerSecond);
    ScansPerSecond = finiteBelow1e20(scansPerSecond) ? static_cast<float>(scansPerSecond) : 0.0f;
    ChannelNumber = getReal(r, OffChannelNumber);
    if (!(ChannelNumber >= 1e-10f)) ChannelNumber = 1e-10f;
    for (int i = 1; i <= 16; ++i) {
        const std::size_t at = OffClassLimits + 4 * static_cast<std::size_t>(i - 1);
        ClassLimits[i] = {get<std::int16_t>(r, at), get<std::int16_t>(r, at + 2)};
    }
    std::memcpy(static_cast<void*>(ProcessingHistory.data()), r.bytes + OffProcessingHistory,
                sizeof ProcessingHistory);
    for (int i = 1; i <= CommentLineCount; ++i)
        CommentLines[i] = getString(r, OffCommentLines + StringSize * static_cast<std::size_t>(i - 1));
    rebuildCommentTexts();

    for (int i = 1; i <= 8; ++i) {
        GainValues[i] = get<float>(r, OffGainTimes + 4 * static_cast<std::size_t>(i - 1));
        GainValues[i + 8] = get<float>(r, OffGainValues + 4 * static_cast<std::size_t>(i - 1));
        // Raises the count to the last pair that is not zero in both parts: a stated 2 with data
        // in pair 5 becomes 5.
        if (GainValues[i] != 0.0f || GainValues[i + 8] != 0.0f) GainValueCount = std::max(GainValueCount, i);
    }
    // Comes last, as it builds on the values just read. Mode 3 stops at filling the variables and
    // leaves the slots and axes alone.
    if (Mode != 3) deriveFromHeader(Slot, Mode);
}

// New should be cleared beforehand, as readParameterRecord does: bytes for which the older form
// has no source keep what New held.
void ConvertOldParameterRecord(ParameterRecord& New, const OldParameterRecord& Old)
{
    const unsigned char* old = Old.bytes;
    // The second argument only carries the type to read; its value is ignored.
    auto oldGet = [old]<typename T>(std::size_t offset, T) {
        T v;
        std::memcpy(&v, old + offset, sizeof v);
        return v;
    };
    std::memcpy(New.bytes, old, 420);
    // Each 16-bit integer is widened with its sign; the one at old offset 422 goes to 424. Every
    // block after this one therefore sits further back in the new record than in the old.
    for (std::size_t i = 0; i < 16; ++i)
        put<std::int32_t>(New, 420 + 4 * i, oldGet(420 + 2 * i, std::int16_t{}));
    std::memcpy(New.bytes + 484, old + 452, 8);
    // These 32-bit reals become 64-bit ones: the time increment moves from 464 to 500.
    for (std::size_t i = 0; i < 20; ++i)
        put<double>(New, 492 + 8 * i, oldGet(460 + 4 * i, float{}));
    std::memcpy(New.bytes + 652, old + 540, 64);
    std::memcpy(New.bytes + 716, old + 604, 12 * StringSize);
    std::memcpy(New.bytes + 968, old + 856, 64);
    for (std::size_t i = 0; i < 10; ++i)
        put<double>(New, 1032 + 8 * i, oldGet(920 + 4 * i, float{}));
    std::memcpy(New.bytes + 1112, old + 960, 16);
    // Twenty steps come from the older form; the bytes after them are left alone.
    std::memcpy(New.bytes + OffProcessingHistory, old + 976, 20 * sizeof(ProcessingStepRecord));
}

namespace {

// Reads the record of the header file `name`, the older form converted; the failure's message,
// empty when the record was read.
std::string readParameterRecord(const std::string& name, ParameterRecord& record, PairStamp* stamp = nullptr)
{
    ClearParameterRecord(record);
    // A pair being replaced, or left half replaced by a run that ended, is made whole first.
    if (std::string mismatch = SettleInterruptedPairCommit(name); !mismatch.empty()) return mismatch;
    RecordFile f;
    if (!f.openRead(name, 1)) return "error during reading parameterfile " + name;
    // The stamp of the very file read (the held one while a reader holds the pair).
    if (stamp) *stamp = StampOfOpenHeader(f.descriptor());
    // The file's length alone decides which form it is read as.
    const bool oldForm = !(f.byteSize() > static_cast<std::int64_t>(OldParameterFileLimit));
    if (!oldForm) {
        f.readBytes(record.bytes, ParameterRecordSize);
    } else {
        OldParameterRecord old{};
        f.readBytes(old.bytes, OldParameterRecordSize);
        ConvertOldParameterRecord(record, old);
    }
    f.close();
    // The count is refused with the file's own value, not the 16 bits it would be taken as.
    // (The older form holds it in 16 bits, which the conversion has widened with their sign.)
    const std::int32_t stated = get<std::int32_t>(record, OffSamplesPerTrace);
    // An older count of 40000 arrives as -25536, and the mask gives 40000 back. In the newer form
    // 70000 stays 70000 and is refused below, where 16 bits would have made it 4464.
    const std::int32_t samples = oldForm ? static_cast<std::int32_t>(stated & 0xFFFF) : stated;
    if (samples < 0 || samples > MaxSamplesPerTrace)
        return "samples per trace " + std::to_string(samples) + (samples < 0 ? " below 0" : " above 65000") +
               " in parameterfile " + name;
    return {};
}

} // namespace

void ReadParameterFile(int Slot, int Mode, int Which)
{
    ParameterReadFailed = false;
    CommentLimitWarning = true;
    // ParameterFilePath must be set even when Which picks one of the other paths.
    if (ParameterFilePath.empty()) {
        ParameterReadFailed = true;
        return;
    }
    const std::string* names[] = {&ParameterFilePath, &ImportParameterFilePath, &ParameterFilePath3,
                                  &SecondParameterFilePath};
    // Nothing is read in this case, and ParameterReadFailed stays false.
    if (Which < 0 || Which > 3 || names[Which]->empty()) return;
    const std::string name = *names[Which];
    ParameterRecord record;
    PairStamp stamp;
    if (const std::string failure = readParameterRecord(name, record, &stamp); !failure.empty()) {
        // On failure the unpacking is skipped, and HeaderReadFile and HeaderReadStamp keep their
        // earlier values. The message depends on ShowParameterReadErrors, but the flag is set
        // either way.
        if (ShowParameterReadErrors) ShowErrorAbort(failure);
        ParameterReadFailed = true;
        ClearIOResult();
        return;
    }
    UnpackParameterRecord(record, Slot, Mode);
    // The values read carry the stamp of their header (a window's document takes it).
    HeaderReadFile = ResolveExistingPath(name);
    HeaderReadStamp = stamp;
    ClearIOResult();
}

int RecordProfileNumber(const ParameterRecord& R) { return get<std::int32_t>(R, OffProfileNumber); }

// On failure number keeps the caller's value. The record is not unpacked, so the current header's
// counts and increments stay in force.
bool ReadParameterFileProfileNumber(const std::string& name, int& number)
{
    ParameterRecord record;
    const bool read = readParameterRecord(name, record).empty();
    ClearIOResult();
    if (read) number = RecordProfileNumber(record);
    return read;
}

// When this returns false, record may hold cleared defaults or a header refused for its sample
// count.
bool ReadParameterRecordQuietly(const std::string& name, ParameterRecord& record)
{
    const bool read = readParameterRecord(name, record).empty();
    ClearIOResult();
    return read;
}

int RecordSamplesPerTrace(const ParameterRecord& R)
{
    return static_cast<int>(get<std::uint32_t>(R, OffSamplesPerTrace) & 0xFFFFu);
}

int RecordSampleFormat(const ParameterRecord& R) { return get<std::int32_t>(R, OffSampleFormat); }

// Follows the same rule as UnpackParameterRecord. The two must change together, or a record and
// the variables read from it could state different counts.
int RecordTraceCount(const ParameterRecord& R)
{
    const std::int32_t traces = get<std::int32_t>(R, OffTraceCount);
    return traces > 0 && traces < 9999999 ? traces : get<std::uint16_t>(R, OffShortTraceCount);
}

// Numbers are compared bit for bit, so 0 and -0 differ. The two longer ranges cover the trace and
// time increments (492 to 507) and the six coordinates (548 to 595). Texts are compared over their
// stated length, so bytes behind it do not matter, but blanks within it do.
bool RecordsPlaceTracesAlike(const ParameterRecord& A, const ParameterRecord& B)
{
    const auto same = [&](std::size_t offset, std::size_t bytes) {
        return std::memcmp(A.bytes + offset, B.bytes + offset, bytes) == 0;
    };
    const auto sameText = [&](std::size_t offset) { return getString(A, offset) == getString(B, offset); };
    // The time range is left out: a header that holds none has it worked out as it is read.
    return RecordSamplesPerTrace(A) == RecordSamplesPerTrace(B) && RecordTraceCount(A) == RecordTraceCount(B) &&
           sameText(OffDistanceDimension) && sameText(OffTimeDimension) && sameText(OffAmplitudeText) &&
           same(OffTraceIncrement, OffTimeRange - OffTraceIncrement) && same(OffStartTime, sizeof(double)) &&
           same(OffXStart, OffPlotScale - OffXStart);
}

// Packs the same record as WriteParameterFile, with the same effects on the shared variables, but
// stores it under the caller's work name and passes failure on for the reason.
bool WriteParameterWorkFile(const std::string& work, std::string* failure)
{
    ParameterRecord record;
    PackParameterRecord(record);
    return WriteWorkFile(work, record.bytes, ParameterRecordSize, failure);
}

bool WriteParameterFile(bool Both)
{
    ParameterRecord record;
    PackParameterRecord(record);
    // StepResultParameterFilePath is the sole target here, which lets RewriteDataFileWithNewRange
    // direct the header to a work file first.
    if (!Both) return writeOneParameterFile(StepResultParameterFilePath, record);
    const bool first = writeOneParameterFile(ParameterFilePath, record);
    // Tried even when the first write failed, so one bad path does not hold back the other; the
    // result is true only if both succeed.
    const bool second = writeOneParameterFile(ImportParameterFilePath, record);
    return first && second;
}
