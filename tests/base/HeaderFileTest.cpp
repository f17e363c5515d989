/*
 * Checks how the header variables are packed into a fixed-size binary record, written to disk,
 * read back and cleaned up on the way. Most tests set shared globals, call PackParameterRecord,
 * inspect or patch bytes of the record at literal offsets, then call UnpackParameterRecord and
 * compare the globals. The file tests go through WriteParameterFile and ReadParameterFile, which
 * find their files through path globals such as ParameterFilePath, so these must be set before the
 * call. Because input and output share the same globals, several tests overwrite a variable
 * between packing and unpacking, so that a match shows where the value came from.
 */
#include "state/HeaderFile.h"
#include "base/FileNames.h"

#include "BaseTestSupport.h"
#include "support/ScriptedDialogs.h"
#include "state/SlotHeaderReload.h"

#include <filesystem>

namespace {

class HeaderFileTest : public BaseStateTest {
protected:
    // A full set of header variables with distinct values.
    void SetHeaderVariables()
    {
        HeaderFileName = "LINE1";
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        DataTypeText = "const.offset";
        HeaderText84 = "h84";
        AcquisitionDate = "12.03.2021";
        ScanDirectionText1 = "X";
        ScanDirectionText2 = "Y";
        PlotMode = "Wigglemode";
        ShowWiggleText = "LINIE";
        FileNameSpecification = "manual input";
        DistanceDimension = "METER";
        TimeDimension = "ns";
        HeaderText294 = "h294";
        // Longer than the 20 characters a text field holds, so packing has to cut it to "DISTANCE
        // [METER] and", which is exactly 20 characters long.
        UserAxisText1 = "DISTANCE [METER] and more than twenty";
        UserAxisText2 = "TIME [ns]";
        AmplitudeText = "PHASE";
        ManualGainFileName = "gain.txt";
        SamplesPerTrace = 512;
        // Above 64000 on purpose: the field at 424 then holds 64000 while the full count goes to
        // 484.
        NumberOfTraces = 70000;
        WiggleFillMode = -1;
        WiggleScaleTraces = 3;
        HeaderInt436 = 436;
        ProfileNumber = 12;
        WiggleClip = 40;
        SampleFormat = 3;
        HeaderInt456 = 456;
        HeaderInt460 = 1;
        GainValueCount = 2;
        DataType = 0;
        // Negative so that the tests can see the sign being dropped when the record is packed.
        TraceIncrement = -0.05f;
        TimeIncrement = 0.1f;
        // Equals 512 samples times 0.1, the value the reader derives, so the range survives a
        // round trip unchanged.
        TimeRange = 51.2f;
        // One third has no exact binary form, so a detour through float on the way to the record
        // would change the value and fail the exact comparison.
        StartTime = -1.0 / 3.0;
        HeaderReal524 = 5.24f;
        WiggleScale = 0.02f;
        ImportAmplitudeFactor = 2.0f;
        XStart = 1000.125;
        YStart = 2000.1;
        ZStart = 3.3;
        // 3499.95 is 69999 steps of 0.05, the distance from the first to the last of 70000 traces.
        XEnd = 1000.125 + 3499.95;
        YEnd = 2000.1;
        ZEnd = 3.3;
        PlotScale = 0.0625f;
        ShotPosition = 6.04f;
        ShotReceiverDistance = 6.12f;
        NominalFrequency = 400.0f;
        LineIncrement = 0.5f;
        CmpTolerance = 0.25f;
        OffsetTolerance = 0.01f;
        // The array is used from index 1; entries 1 and 16 sit at offsets 652 and 712, so a wrong
        // stride shows up at the far end.
        ClassLimits[1] = {-7, 7};
        ClassLimits[16] = {100, 200};
        CommentLines[1] = "first";
        CommentLines[7] = "seventh";
        CommentLines[12] = "twelfth";
        // Entries from 1 are gain times and entries from 9 are the gains belonging to them, so 2
        // and 10 form one pair: gain 6 at time 10.
        GainValues[1] = 0.0f;
        GainValues[2] = 10.0f;
        GainValues[9] = 3.0f;
        GainValues[10] = 6.0f;
        AmplitudeZeroLevel = 12.5f;
        ShotOffset = 0.75f;
        ScansPerSecond = 64.0f;
        ChannelNumber = 2.0f;
        ProcessingHistory[0].LabelLength = 4;
        // The label is a counted text: its length is set separately above, and no terminating zero
        // is copied.
        std::memcpy(ProcessingHistory[0].Label, "dewo", 4);
        // Index 39 is the last of the 40 history entries and Flags[3] is its last byte, so this
        // pins down the end of the history block.
        ProcessingHistory[39].RealParams[3] = 1.5f;
        ProcessingHistory[39].Flags[3] = 7;
    }

    std::string WriteHeader(const std::string& name)
    {
        // The import path is cleared because WriteParameterFile(true) writes to that path as well;
        // this way just the named file is produced. The path returned is the full one, ready to be
        // put into ParameterFilePath again.
        ParameterFilePath = dir.file(name);
        ImportParameterFilePath.clear();
        EXPECT_TRUE(WriteParameterFile(true));
        return ParameterFilePath;
    }
};

// Reads a counted text: the byte at the offset is the length and the characters follow it. A field
// takes 21 bytes, one for the length and 20 for text, which is why neighbouring offsets such as 0,
// 21 and 42 lie 21 apart.
std::string StringAt(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    return std::string(reinterpret_cast<const char*>(bytes.data() + offset + 1), bytes[offset]);
}

// Turns patched bytes back into a record. It clears the record first, so a vector shorter than the
// record leaves the rest cleared, and bytes beyond the record size are ignored.
ParameterRecord RecordOf(const std::vector<unsigned char>& bytes)
{
    ParameterRecord r;
    ClearParameterRecord(r);
    std::memcpy(r.bytes, bytes.data(), std::min(bytes.size(), sizeof r.bytes));
    return r;
}

std::vector<unsigned char> BytesOf(const ParameterRecord& r) { return {r.bytes, r.bytes + sizeof r.bytes}; }

} // namespace

TEST_F(HeaderFileTest, HeaderNamesFollowTheDataFileNames)
{
    // An extension ending in T such as 03T keeps its digits and gets R as its last letter; the
    // other extensions here become PAR. Folder and name keep their letter case.
    EXPECT_EQ(DataFilePairRule("LINE1.03T"), "LINE1.03R");
    EXPECT_EQ(DataFilePairRule("line1.dat"), "line1.PAR");
    EXPECT_EQ(DataFilePairRule("X.DA1"), "X.PAR");
    EXPECT_EQ(DataFilePairRule("/p/ROHDATA/YP012305.DAT"), "/p/ROHDATA/YP012305.PAR");
}

TEST_F(HeaderFileTest, PackStoresEveryFieldAtItsOffset)
{
    SetHeaderVariables();
    ParameterRecord r;
    // Packing does more than fill the record: it also updates globals, which the last three
    // expectations of this test check.
    PackParameterRecord(r);
    const auto b = BytesOf(r);
    EXPECT_EQ(StringAt(b, 0), "LINE1");
    EXPECT_EQ(StringAt(b, 21), "X");
    EXPECT_EQ(StringAt(b, 42), "Y");
    EXPECT_EQ(StringAt(b, 63), "const.offset");
    EXPECT_EQ(StringAt(b, 105), "12.03.2021");
    EXPECT_EQ(StringAt(b, 126), "X");
    EXPECT_EQ(StringAt(b, 147), "Y");
    EXPECT_EQ(StringAt(b, 168), "Wigglemode");
    EXPECT_EQ(StringAt(b, 189), "LINIE");
    EXPECT_EQ(StringAt(b, 210), "manual input");
    EXPECT_EQ(StringAt(b, 231), "");
    EXPECT_EQ(StringAt(b, 252), "METER");
    EXPECT_EQ(StringAt(b, 273), "ns");
    EXPECT_EQ(StringAt(b, 315), "DISTANCE [METER] and"); // first 20 characters
    EXPECT_EQ(StringAt(b, 336), "TIME [ns]");
    EXPECT_EQ(StringAt(b, 357), "PHASE");
    EXPECT_EQ(StringAt(b, 378), "gain.txt");
    EXPECT_EQ(BytesAt<std::int32_t>(b, 420), 512);
    // The trace count is stored twice: limited to 64000 here and in full at 484.
    EXPECT_EQ(BytesAt<std::int32_t>(b, 424), 64000);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 428), -1);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 432), 3);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 436), 436);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 444), 12);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 448), 40);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 452), 3);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 456), 456);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 460), 1);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 464), 2);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 484), 70000);
    EXPECT_EQ(BytesAt<double>(b, 492), static_cast<double>(0.05f)); // absolute value
    // The variable is a float but the field is a double, so the expected value is the widened
    // float; the double literal 0.1 would not compare equal.
    EXPECT_EQ(BytesAt<double>(b, 500), static_cast<double>(0.1f));
    EXPECT_EQ(BytesAt<double>(b, 516), -1.0 / 3.0); // bit for bit
    EXPECT_EQ(BytesAt<double>(b, 524), static_cast<double>(5.24f));
    EXPECT_EQ(BytesAt<double>(b, 532), static_cast<double>(0.02f));
    EXPECT_EQ(BytesAt<double>(b, 540), 2.0);
    EXPECT_EQ(BytesAt<double>(b, 556), 2000.1);
    EXPECT_EQ(BytesAt<double>(b, 588), 3.3);
    EXPECT_EQ(BytesAt<double>(b, 596), 0.0625);
    EXPECT_EQ(BytesAt<double>(b, 620), 400.0);
    EXPECT_EQ(BytesAt<double>(b, 644), static_cast<double>(0.01f));
    EXPECT_EQ(BytesAt<std::int16_t>(b, 652), -7);
    // Each class limit is a pair of 16-bit values, low then high, so entry 16 starts at 652 + 60 =
    // 712 and its high part is at 714.
    EXPECT_EQ(BytesAt<std::int16_t>(b, 652 + 4 * 15 + 2), 200);
    EXPECT_EQ(StringAt(b, 716), "first");
    EXPECT_EQ(StringAt(b, 716 + 21 * 11), "twelfth");
    EXPECT_EQ(BytesAt<float>(b, 972), 10.0f);
    // Gain values are 4-byte floats starting at 968, so entry 10 is at 968 + 4 * 9 = 1004.
    EXPECT_EQ(BytesAt<float>(b, 1004), 6.0f);
    EXPECT_EQ(BytesAt<double>(b, 1032), 12.5);
    EXPECT_EQ(BytesAt<double>(b, 1040), 0.75);
    EXPECT_EQ(BytesAt<double>(b, 1048), 64.0);
    EXPECT_EQ(BytesAt<double>(b, 1056), 2.0);
    EXPECT_EQ(StringAt(b, 1128), "dewo");
    // History entries take 61 bytes. The last one starts at 1128 + 2379 = 3507; its fourth real
    // parameter is 53 bytes in, and the flag byte checked next is the final byte of the entry.
    EXPECT_EQ(BytesAt<float>(b, 1128 + 61 * 39 + 53), 1.5f);
    EXPECT_EQ(b[1128 + 61 * 40 - 1], 7);
    EXPECT_EQ(StoredTraceCount, 70000);
    EXPECT_EQ(CommentText1, "first");
    // The lines are joined without a separator and empty lines add nothing.
    EXPECT_EQ(CommentText2, "seventhtwelfth");
}

TEST_F(HeaderFileTest, WrittenHeaderReadsBackIntoTheSameVariables)
{
    SetHeaderVariables();
    const std::string name = WriteHeader("LINE1.PAR");
    EXPECT_EQ(FileBytes(name).size(), ParameterRecordSize);
    // Both resets must come between writing and reading. Without them the globals would still hold
    // the values set above, and the comparisons would pass even if the read assigned nothing.
    resetSharedState();
    resetPlotSettingsState();
    ParameterFilePath = name;
    ReadParameterFile(1, 0, 0);
    ASSERT_FALSE(ParameterReadFailed);
    EXPECT_EQ(HeaderFileName, "LINE1");
    EXPECT_EQ(DataTypeText, "const.offset");
    EXPECT_EQ(ScanDirectionText1, "X");
    EXPECT_EQ(ScanDirectionText2, "Y");
    EXPECT_EQ(PlotMode, "Wigglemode");
    EXPECT_EQ(NthTrace, 1);
    EXPECT_EQ(FirstTrace, 1);
    EXPECT_TRUE(ShowWiggle);
    EXPECT_EQ(UserAxisText1, "DISTANCE [METER] and");
    EXPECT_EQ(SamplesPerTrace, 512);
    EXPECT_EQ(NumberOfTraces, 70000);
    EXPECT_EQ(WiggleFillMode, -1);
    EXPECT_EQ(WiggleClip, 40);
    EXPECT_EQ(ProfileNumber, 12);
    EXPECT_EQ(SampleFormat, 3);
    EXPECT_EQ(HeaderInt460, 1);
    // Written as -0.05 but stored as an absolute value, so the sign does not come back.
    EXPECT_EQ(TraceIncrement, 0.05f);
    EXPECT_EQ(TimeIncrement, 0.1f);
    EXPECT_EQ(StartTime, -1.0 / 3.0);
    EXPECT_EQ(XStart, 1000.125);
    EXPECT_EQ(PlotScale, 0.0625f);
    EXPECT_EQ(WiggleScale, 0.02f);
    EXPECT_EQ(AmplitudeZeroLevel, 12.5f);
    EXPECT_EQ(OffsetTolerance, 0.01f);
    EXPECT_EQ(ClassLimits[16].High, 200);
    EXPECT_EQ(CommentLines[7], "seventh");
    EXPECT_EQ(GainValueCount, 2);
    EXPECT_EQ(GainValues[10], 6.0f);
    EXPECT_EQ(ProcessingHistory[39].Flags[3], 7);
    // The derived values of a full read.
    EXPECT_EQ(TimeRange, 51.2f);
    // The profile position starts at XStart because the profile runs along X.
    EXPECT_EQ(ProfileStartPosition, 1000.125);
    EXPECT_TRUE(VerticalAxisIsTime);
    EXPECT_EQ(VelocityUnitText, "m/ns");
    // The slot minimum is expected with one decimal: 1000.125 becomes 1000.1, while XStart itself
    // keeps the full value.
    EXPECT_FLOAT_EQ(SlotXMin[1], 1000.1f);
    EXPECT_FLOAT_EQ(SlotXExtent[1], SlotXMax[1] - SlotXMin[1]);
    EXPECT_FLOAT_EQ(SlotYExtent[1], 51.2f);
    // Writing what was read gives the same bytes but for the derived end of the profile.
    auto first = FileBytes(name);
    // Writes over the same file, so its earlier bytes have to be taken before this call.
    WriteHeader("LINE1.PAR");
    auto again = FileBytes(name);
    // The reader recomputes the end as start plus (70000 - 1) increments. The increment is a
    // widened float, so the result differs slightly from the end stored the first time.
    EXPECT_EQ(BytesAt<double>(again, 572), 1000.125 + 69999 * static_cast<double>(0.05f));
    // Blanking the one field that may differ in both copies lets the whole remainder be compared
    // byte for byte.
    PutBytesAt<double>(first, 572, 0.0);
    PutBytesAt<double>(again, 572, 0.0);
    EXPECT_EQ(again, first);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(HeaderFileTest, TraceAndSampleCountsBeyondTheirFields)
{
    // 65535 samples are stored as 65000 and the variable follows.
    SamplesPerTrace = 65535;
    NumberOfTraces = 70000;
    ParameterRecord r;
    PackParameterRecord(r);
    // The limit is applied to the global itself, not just to the stored field, so a caller sees a
    // changed SamplesPerTrace after packing.
    EXPECT_EQ(SamplesPerTrace, 65000);
    auto b = BytesOf(r);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 420), 65000);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 424), 64000);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 484), 70000);
    UnpackParameterRecord(RecordOf(b), 1, 3);
    // The full count at 484 wins over the limited 64000 at 424.
    EXPECT_EQ(NumberOfTraces, 70000);

    // Without a valid full count the 16-bit field counts, read unsigned.
    PutBytesAt<std::int32_t>(b, 484, 0);
    // A full count of 0 is not accepted, so the reader falls back to the field at 424.
    PutBytesAt<std::int32_t>(b, 424, 0xFFFF);
    UnpackParameterRecord(RecordOf(b), 1, 3);
    EXPECT_EQ(NumberOfTraces, 65535);
    EXPECT_EQ(StoredTraceCount, 65535);
    PutBytesAt<std::int32_t>(b, 484, 9999999);
    // Writes two bytes only; the upper two are still 0 from the write before. The bits of -1 read
    // unsigned give 65535. The full count of 9999999 is rejected just as 0 was.
    PutBytesAt<std::int16_t>(b, 424, -1);
    UnpackParameterRecord(RecordOf(b), 1, 3);
    EXPECT_EQ(NumberOfTraces, 65535);
}

TEST_F(HeaderFileTest, AHeaderWithTooManySamplesIsRefusedNamingTheFile)
{
    // The count as the file states it: 70000 is not read as its low 16 bits (4464), -1 not as
    // 65535.
    const struct {
        std::int32_t stated;
        std::string message;
    } cases[] = {
        {65001, "samples per trace 65001 above 65000"},
        {70000, "samples per trace 70000 above 65000"},
        {-1, "samples per trace -1 below 0"},
    };
    for (const auto& c : cases) {
        ParameterRecord r;
        PackParameterRecord(r);
        auto b = BytesOf(r);
        // The count is patched in after packing because PackParameterRecord limits the sample
        // count and would never produce such a header itself.
        PutBytesAt<std::int32_t>(b, 420, c.stated);
        const std::string name = dir.file("BIG.PAR");
        WriteFileBytes(name, b);
        // A marker value: if the reader took anything from the header before refusing it, this
        // would change.
        SamplesPerTrace = 100;
        ParameterFilePath = name;
        // Clears the messages of the previous case so that the comparison below sees exactly one
        // text.
        Dialogs().reset();
        ReadParameterFile(1, 1, 0);
        EXPECT_TRUE(ParameterReadFailed) << c.stated;
        EXPECT_EQ(SamplesPerTrace, 100); // nothing taken from the refused header
        EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{c.message + " in parameterfile " + name});
    }
}

TEST_F(HeaderFileTest, TimeRangeOfTheHeaderAndOfTheSamples)
{
    SamplesPerTrace = 512;
    TimeIncrement = 0.1f;
    TimeRange = 0.0f;
    ParameterRecord r;
    PackParameterRecord(r);
    UnpackParameterRecord(r, 1, 3);
    // With a stored range of 0, mode 3 counts the intervals between samples: 511 * 0.1 = 51.1.
    // Modes 0 to 2 below count the samples instead: 512 * 0.1 = 51.2.
    EXPECT_FLOAT_EQ(TimeRange, 51.1f);
    for (int mode : {0, 1, 2}) {
        // Any value other than the expected one will do; it shows that each mode really assigns
        // the range.
        TimeRange = 7.0f;
        UnpackParameterRecord(r, 1, mode);
        EXPECT_FLOAT_EQ(TimeRange, 51.2f) << mode;
    }
}

TEST_F(HeaderFileTest, StoredTextsAreNormalisedOnReading)
{
    struct Case {
        const char* storedPlotMode;
        const char* plotMode;
    };
    // The comparison is case-sensitive: "wigglemode" is not recognised and ends as Pointmode, just
    // like an empty text.
    for (const Case c : {Case{"PUNKT MODUS", "Pointmode"}, Case{"PUNKT-MODUS", "Pointmode"}, Case{"", "Pointmode"},
                         Case{"WIGGLE MODUS", "Wigglemode"}, Case{"WIGGLE-MODUS", "Wigglemode"},
                         Case{"Wigglemode", "Wigglemode"}, Case{"wigglemode", "Pointmode"}}) {
        PlotMode = c.storedPlotMode;
        ParameterRecord r;
        PackParameterRecord(r);
        // Cleared so that the mode found afterwards can only come from the record, which still
        // holds the old spelling.
        PlotMode.clear();
        UnpackParameterRecord(r, 1, 0);
        EXPECT_EQ(PlotMode, c.plotMode) << c.storedPlotMode;
    }
    struct Dimension {
        const char* stored;
        const char* read;
    };
    for (const Dimension d : {Dimension{"NSEC", "ns"}, Dimension{"NS", "ns"}, Dimension{"MSEK", "ms"},
                              Dimension{"ps", "ps"}, Dimension{"N SEC", "ns"}}) {
        TimeDimension = d.stored;
        ParameterRecord r;
        PackParameterRecord(r);
        UnpackParameterRecord(r, 1, 1);
        // Old spellings, with or without a blank, become the short unit; a unit already in short
        // form such as "ps" stays as it is.
        EXPECT_EQ(TimeDimension, d.read) << d.stored;
    }
    // The old yes/no answers become mode names: NEIN gives manual input and JA gives the automatic
    // name.
    for (const auto& [stored, read] : {std::pair{"NEIN", "manual input"}, std::pair{"JA", "automatic name"}}) {
        FileNameSpecification = stored;
        ParameterRecord r;
        PackParameterRecord(r);
        UnpackParameterRecord(r, 1, 0);
        EXPECT_EQ(FileNameSpecification, read);
    }
}

TEST_F(HeaderFileTest, ModesOtherThanZeroLeaveTheDisplaySettingsAlone)
{
    PlotMode = "Wigglemode";
    PlotScale = 0.5f;
    WiggleScale = 0.3f;
    ParameterRecord r;
    PackParameterRecord(r);
    // The globals now differ from the record, so the two calls below can be told apart: mode 1
    // must keep these values and mode 0 must replace them.
    PlotMode = "Pointmode";
    PlotScale = 2.0f;
    WiggleScale = 0.01f;
    UnpackParameterRecord(r, 1, 1);
    EXPECT_EQ(PlotMode, "Pointmode");
    EXPECT_EQ(PlotScale, 2.0f);
    EXPECT_EQ(WiggleScale, 0.01f);
    UnpackParameterRecord(r, 1, 0);
    EXPECT_EQ(PlotMode, "Wigglemode");
    EXPECT_EQ(PlotScale, 0.5f);
    EXPECT_EQ(WiggleScale, 0.3f);
}

TEST_F(HeaderFileTest, ValueRulesOfTheReader)
{
    ParameterRecord r;
    PackParameterRecord(r);
    auto b = BytesOf(r);
    PutBytesAt<std::int32_t>(b, 448, 0);        // clip at most 0 -> 100
    PutBytesAt<double>(b, 540, -2.0);           // amplitude factor at most 0 -> 1
    PutBytesAt<double>(b, 596, 1e-21);          // tiny plot scale -> 1
    PutBytesAt<double>(b, 1032, 1e21);          // zero level out of range: not taken
    PutBytesAt<double>(b, 644, 0.0);            // offset tolerance at least 0.0001
    PutBytesAt<double>(b, 1040, -1e20);         // shot offset out of range -> 0
    PutBytesAt<double>(b, 1056, 0.0);           // channel number at least 1e-10
    PutBytesAt<std::int32_t>(b, 464, 12);       // gain count at most 8
    PutBytesAt<float>(b, 968 + 4, 10.0f);       // gain time 2 set, all gains 0
    // Seeded with nonzero values to separate two outcomes: an out-of-range zero level keeps the
    // old 3, whereas an out-of-range shot offset overwrites the 5 with 0.
    AmplitudeZeroLevel = 3.0f;
    ShotOffset = 5.0f;
    UnpackParameterRecord(RecordOf(b), 1, 0);
    EXPECT_EQ(WiggleClip, 100);
    EXPECT_EQ(ImportAmplitudeFactor, 1.0f);
    EXPECT_EQ(PlotScale, 1.0f);
    EXPECT_EQ(AmplitudeZeroLevel, 3.0f);
    EXPECT_EQ(OffsetTolerance, 0.0001f);
    EXPECT_EQ(ShotOffset, 0.0f);
    EXPECT_EQ(ChannelNumber, 1e-10f);
    EXPECT_EQ(GainValueCount, 8);
    PutBytesAt<std::int32_t>(b, 464, 0);
    UnpackParameterRecord(RecordOf(b), 1, 0);
    // With a stored count of 0 the reader works the count out from the table. Time 2 is the last
    // one set, so the result is 2 although its gain is 0.
    EXPECT_EQ(GainValueCount, 2);
}

TEST_F(HeaderFileTest, BlankAxisTitlesAreBuiltFromTheUnits)
{
    DistanceDimension = "METER";
    // Twenty blanks fill the text field completely. Such a title is replaced by one built from the
    // unit, while the empty second title stays empty.
    UserAxisText1 = std::string(20, ' ');
    UserAxisText2 = "";
    ParameterRecord r;
    PackParameterRecord(r);
    UnpackParameterRecord(r, 1, 1);
    EXPECT_EQ(UserAxisText1, "DISTANCE [METER]");
    EXPECT_EQ(UserAxisText2, "");
    // A user title in use is not overwritten.
    UseUserAxisText1 = true;
    UserAxisText1 = "mine";
    UnpackParameterRecord(r, 1, 1);
    // The record still carries the blank title, so without the flag set above this text would be
    // replaced by the built one.
    EXPECT_EQ(UserAxisText1, "mine");
}

TEST_F(HeaderFileTest, OldHeadersAreConvertedToTheNewLayout)
{
    // Builds an old record by hand, with fields at their old offsets. The old layout uses 16-bit
    // integers and floats where the new one has 32-bit integers and doubles, so everything behind
    // offset 420 moves.
    std::vector<unsigned char> old(OldParameterRecordSize, 0);
    old[21] = 1;
    old[22] = 'Y';
    PutBytesAt<std::int16_t>(old, 420, 256);     // samples
    // Old integer number 8, counted from 0, lies at 436 and moves to 420 + 4 * 8 = 452.
    PutBytesAt<std::int16_t>(old, 420 + 2 * 8, 2); // sample format at 452 after widening
    PutBytesAt<std::int16_t>(old, 420 + 2 * 6, -5); // profile number, sign-extended
    PutBytesAt<std::int32_t>(old, 452, 120);     // trace count
    // 0.25 and 0.5 are exact in float and double alike, so the widened values can be compared with
    // plain literals below.
    PutBytesAt<float>(old, 460, 0.25f);          // trace increment
    PutBytesAt<float>(old, 464, 0.5f);           // time increment
    PutBytesAt<std::int16_t>(old, 540, 11);      // class limit 1
    old[604] = 3;
    std::memcpy(&old[605], "abc", 3);            // comment line 1
    PutBytesAt<float>(old, 856, 4.0f);           // gain time 1
    PutBytesAt<float>(old, 920, 9.5f);           // amplitude zero level
    old[976] = 5;
    std::memcpy(&old[977], "gain1", 5);          // history entry 1
    // The old history has 20 entries; this one starts at 2135 and ends right before 2196, the
    // smallest file size tried below.
    old[976 + 61 * 19] = 2;                      // history entry 20
    OldParameterRecord o;
    std::memcpy(o.bytes, old.data(), old.size());
    ParameterRecord r;
    // The record must be cleared before the conversion: the loop further down expects zeros in
    // history entries 21 to 40, for which the old record has no data.
    ClearParameterRecord(r);
    ConvertOldParameterRecord(r, o);
    const auto b = BytesOf(r);
    EXPECT_EQ(StringAt(b, 21), "Y");
    EXPECT_EQ(BytesAt<std::int32_t>(b, 420), 256);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 444), -5);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 452), 2);
    EXPECT_EQ(BytesAt<std::int32_t>(b, 484), 120);
    EXPECT_EQ(BytesAt<double>(b, 492), 0.25);
    EXPECT_EQ(BytesAt<double>(b, 500), 0.5);
    EXPECT_EQ(BytesAt<std::int16_t>(b, 652), 11);
    EXPECT_EQ(StringAt(b, 716), "abc");
    EXPECT_EQ(BytesAt<float>(b, 968), 4.0f);
    EXPECT_EQ(BytesAt<double>(b, 1032), 9.5);
    EXPECT_EQ(StringAt(b, 1128), "gain1");
    EXPECT_EQ(b[1128 + 61 * 19], 2);
    for (std::size_t i = 1128 + 61 * 20; i < ParameterRecordSize; ++i) ASSERT_EQ(b[i], 0) << i;

    // Files up to 2198 bytes are read in the old form, longer ones in the new.
    for (std::size_t size : {std::size_t(2196), std::size_t(2197), std::size_t(2198)}) {
        auto file = old;
        file.resize(size, 0);
        WriteFileBytes(dir.file("OLD.PAR"), file);
        ParameterFilePath = dir.file("OLD.PAR");
        ReadParameterFile(1, 1, 0);
        EXPECT_EQ(NumberOfTraces, 120) << size;
        EXPECT_EQ(SampleFormat, 2) << size;
    }
    auto longer = b;
    // One byte past the limit is enough to select the new layout, although the file is still
    // shorter than a full new record. The count of 77 tells this read apart from the 120 of the
    // old files.
    longer.resize(2199);
    PutBytesAt<std::int32_t>(longer, 484, 77);
    WriteFileBytes(dir.file("OLD.PAR"), longer);
    ReadParameterFile(1, 1, 0);
    EXPECT_EQ(NumberOfTraces, 77);
}

TEST_F(HeaderFileTest, ReadingFailuresAndTheirMessages)
{
    // No header name: failure without a message.
    ReadParameterFile(1, 1, 0);
    EXPECT_TRUE(ParameterReadFailed);
    // The chosen name is empty: nothing read, no failure.
    ParameterFilePath = dir.file("A.PAR");
    // The last argument chooses which path variable is used. With 3 or 9 the path just set is not
    // tried, since A.PAR does not exist and would cause a failure. The call also takes back the
    // failure flag left by the first read.
    ReadParameterFile(1, 1, 3);
    EXPECT_FALSE(ParameterReadFailed);
    ReadParameterFile(1, 1, 9);
    EXPECT_FALSE(ParameterReadFailed);
    EXPECT_TRUE(Dialogs().messages().empty());
    // A missing file.
    CommentLimitWarning = false;
    ReadParameterFile(1, 1, 0);
    EXPECT_TRUE(ParameterReadFailed);
    // A failed read also switches this warning on, which is why it is set to false beforehand.
    EXPECT_TRUE(CommentLimitWarning);
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text, "error during reading parameterfile " + dir.file("A.PAR"));
    EXPECT_EQ(Dialogs().messages()[0].buttons, unsigned(mbAbort));
    ShowParameterReadErrors = false;
    ReadParameterFile(1, 1, 0);
    EXPECT_TRUE(ParameterReadFailed);
    // Still one message: the switch silences the dialog, but the failure flag is set all the same.
    EXPECT_EQ(Dialogs().messages().size(), 1u);
}

TEST_F(HeaderFileTest, TheHeaderOfADataFileIsFoundInAnyLetterCase)
{
    SamplesPerTrace = 99;
    // The file on disk ends in lower-case par, whereas the naming rule turns line1.dat into
    // line1.PAR.
    WriteHeader("line1.par");
    SamplesPerTrace = 0;
    SlotFileName[1] = dir.file("line1.dat");
    ReloadSlotParameterFile(1);
    EXPECT_FALSE(ParameterReadFailed);
    // The path globals keep the spelling given by the rule, not the one found on disk, so writing
    // has to look for the existing file again.
    EXPECT_EQ(ParameterFilePath, dir.file("line1.PAR"));
    EXPECT_EQ(SecondParameterFilePath, dir.file("line1.PAR"));
    EXPECT_EQ(SamplesPerTrace, 99);
    // Writing that header again replaces the existing file rather than adding a second one.
    SamplesPerTrace = 98;
    WriteParameterFile(true);
    // Meaningful where file names are case-sensitive: there the two spellings would be two
    // separate files.
    EXPECT_FALSE(std::filesystem::exists(dir.file("line1.PAR")));
    EXPECT_EQ(BytesAt<std::int32_t>(FileBytes(dir.file("line1.par")), 420), 98);
    // An empty slot changes nothing.
    SlotFileName[2].clear();
    ParameterFilePath = "unchanged";
    ReloadSlotParameterFile(2);
    EXPECT_EQ(ParameterFilePath, "unchanged");
}

TEST_F(HeaderFileTest, WritingGoesToTheNamedFilesOnly)
{
    NumberOfTraces = 5;
    ParameterFilePath = dir.file("A.PAR");
    ImportParameterFilePath = dir.file("B.PAR");
    // This path is used when WriteParameterFile gets false; with true it is left alone, as the
    // check after the first write shows.
    StepResultParameterFilePath = dir.file("C.03R");
    EXPECT_TRUE(WriteParameterFile(true));
    EXPECT_EQ(FileBytes(dir.file("A.PAR")).size(), ParameterRecordSize);
    EXPECT_EQ(FileBytes(dir.file("B.PAR")), FileBytes(dir.file("A.PAR")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("C.03R")));
    EXPECT_TRUE(WriteParameterFile(false));
    EXPECT_EQ(FileBytes(dir.file("C.03R")), FileBytes(dir.file("A.PAR")));
    // No temporary files are left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3);
}

TEST_F(HeaderFileTest, AFailedWriteLeavesTheOldHeaderAndReportsIt)
{
    // The target names a folder: the new record cannot replace it.
    std::filesystem::create_directories(dir.path() / "LINE.PAR" / "x");
    StepResultParameterFilePath = dir.file("LINE.PAR");
    EXPECT_FALSE(WriteParameterFile(false));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "LINE.PAR" / "x"));
    // A folder that does not exist.
    ParameterFilePath = dir.file("missing/LINE.PAR");
    ImportParameterFilePath.clear();
    EXPECT_FALSE(WriteParameterFile(true));
    // Each message names the header and says why (the system's reason).
    ASSERT_EQ(Dialogs().texts().size(), 2u);
    // Only the beginning is compared, since the name that follows is not part of what is promised.
    // The word "renaming" shows that the record was first written to another file and failed when
    // taking the final name; for a missing folder the failure comes earlier, at "creating".
    const std::string first = "error during writing parameterfile " + dir.file("LINE.PAR") + " - renaming ";
    const std::string second = "error during writing parameterfile " + dir.file("missing/LINE.PAR") + " - creating ";
    EXPECT_EQ(Dialogs().texts()[0].substr(0, first.size()), first) << Dialogs().texts()[0];
    EXPECT_NE(Dialogs().texts()[0].find(": Is a directory"), std::string::npos) << Dialogs().texts()[0];
    EXPECT_EQ(Dialogs().texts()[1].substr(0, second.size()), second) << Dialogs().texts()[1];
    EXPECT_NE(Dialogs().texts()[1].find(": No such file or directory"), std::string::npos) << Dialogs().texts()[1];
    // Only the LINE.PAR folder is left, so the file written before the failed renaming has been
    // removed again.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}
