/*
 * Builds pick files byte by byte or as text in a temporary project folder, passes them through the
 * readers and writers, and compares the resulting picks with known sample values. Binary files are
 * made from one header plus records of a chosen size, so the same picks can be read from several
 * record forms; text files go through one parameterised test and a few single ones. Inputs also
 * come from program-wide variables such as the project directory, the trace increment and the
 * pick-saving dialog flags, which must be set before the call they are meant to affect. Messages
 * collect in Dialogs() until reset, so their number and order are part of what is checked.
 */
#include "PickTestSupport.h"

#include "display/PickSetOperations.h"
#include "platform/SystemWrites.h"
#include "support/TempDir.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The bytes of a header-and-records file of one record form.
template <typename Form, typename Convert>
std::string FormFile(PickFileHeader header, int count, std::int32_t storedCount, Convert convert)
{
    // The stored count is separate from the number of records written, so a caller can build a
    // header that contradicts the file's size.
    header.PickCount = storedCount;
    // Header and records are copied as raw memory, so the structs' in-memory layout is the file
    // layout; padding added to one of them would change the file.
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    for (int n = 1; n <= count; ++n) {
        const Form r = convert(n);
        bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
    }
    return bytes;
}

} // namespace

class PickFilesTest : public PickTest {
protected:
    std::string pickPath(const std::string& name) const { return dir.file("LINEDATA/" + name); }

    // Reads a binary pick file into a fresh set; Error must stay clear.
    PickSet read(const std::string& path, bool expectError = false)
    {
        PickSet s;
        // Starts as the opposite of the expected outcome, so a reader that never sets the flag
        // fails the check below.
        bool error = !expectError;
        ReadPickFile(s, error, path, {.NameToDialog = true, .Mode = 1});
        EXPECT_EQ(expectError, error);
        return s;
    }

    // The bytes of every record form with n records, keyed by its record size.
    std::string formBytes(int size, int count, std::int32_t storedCount)
    {
        const PickFileHeader h = SampleSet(0).Header;
        switch (size) {
        case 84:
            return FormFile<PickRecord>(h, count, storedCount, [](int n) { return SamplePick(n); });
        case 80:
            return FormFile<OldFormatPickRecord>(h, count, storedCount, [](int n) {
                const PickRecord p = SamplePick(n);
                // Only the travel time is narrowed from double to float here, which accounts for
                // the 4 bytes between the 84-byte and 80-byte forms.
                return OldFormatPickRecord{p.ShotX,     p.ShotY,     p.ShotZ,       p.ReceiverX,
                                           p.ReceiverY, p.ReceiverZ, p.Distance,    float(p.TravelTime),
                                           p.Amplitude, p.Velocity,  p.TraceNumber, p.PickCode,
                                           p.ShotNumber};
            });
        case 52:
            return FormFile<FloatPickRecord>(h, count, storedCount, [](int n) {
                const PickRecord p = SamplePick(n);
                // Positions, distance and time are all floats here: ten 4-byte floats and three
                // 4-byte integers make 52 bytes.
                return FloatPickRecord{float(p.ShotX),     float(p.ShotY),     float(p.ShotZ),   float(p.ReceiverX),
                                       float(p.ReceiverY), float(p.ReceiverZ), float(p.Distance), float(p.TravelTime),
                                       p.Amplitude,        p.Velocity,         p.TraceNumber,     p.PickCode,
                                       p.ShotNumber};
            });
        default:
            return FormFile<ShortPickRecord>(h, count, storedCount, [](int n) {
                const PickRecord p = SamplePick(n);
                // The field order matches the 52-byte form without the two z values, so 52 - 8 =
                // 44 bytes.
                return ShortPickRecord{float(p.ShotX),    float(p.ShotY),      float(p.ReceiverX),
                                       float(p.ReceiverY), float(p.Distance),  float(p.TravelTime),
                                       p.Amplitude,        p.Velocity,         p.TraceNumber,
                                       p.PickCode,         p.ShotNumber};
            });
        }
    }

    // The picks a form holds: the 44-byte form has no z coordinates.
    static PickRecord expected(int size, int n)
    {
        // Zeroing z only for 44 lets one comparison serve all forms; the other forms must bring
        // the z values back.
        PickRecord p = SamplePick(n);
        if (size == 44) p.ShotZ = p.ReceiverZ = 0;
        return p;
    }
};

TEST_F(PickFilesTest, RecordsAndHeaderLieAtTheirOffsets)
{
    PickSet s = SampleSet(2);
    bool error = true;
    // The data file extension is replaced by PCK while the case of the base name is kept, so the
    // result is looked up as line1.PCK.
    WritePickFile(s, error, "line1.03t");
    ASSERT_FALSE(error);
    const std::vector<unsigned char> b = FileBytes(pickPath("line1.PCK"));
    ASSERT_EQ(145u + 2 * 84u, b.size());
    // Values are copied out with memcpy because offsets such as 105 and 145 are not aligned for
    // the types being read.
    auto i32 = [&b](std::size_t o) { std::int32_t v; std::memcpy(&v, &b[o], 4); return v; };
    auto f64 = [&b](std::size_t o) { double v; std::memcpy(&v, &b[o], 8); return v; };
    // A text field starts with its length: 7 at offset 0, then the seven characters of "layer A"
    // at offsets 1 to 7. The end pointer of each string below is one past its last character.
    EXPECT_EQ(7, b[0]);
    EXPECT_EQ("layer A", std::string(&b[1], &b[8]));
    EXPECT_EQ(5, b[41]);
    EXPECT_EQ("ns", std::string(&b[63], &b[65]));
    EXPECT_EQ("LINE1", std::string(&b[84], &b[89]));
    EXPECT_EQ(2, i32(105));
    EXPECT_EQ(4, i32(109));
    EXPECT_EQ(0x0000FF, i32(117));
    // The second record starts at 145 + 84 = 229. Checking it rather than the first also proves
    // the record stride.
    const std::size_t r2 = 145 + 84;
    EXPECT_EQ(3.0, f64(r2 + 0));
    EXPECT_EQ(0.5, f64(r2 + 48));
    EXPECT_EQ(14.5, f64(r2 + 56));
    EXPECT_EQ(3, i32(r2 + 72));
    EXPECT_EQ(9, i32(r2 + 76));
    EXPECT_EQ(2, i32(r2 + 80));
}

TEST_F(PickFilesTest, FileWrittenAndReadBackIsIdentical)
{
    PickSet s = SampleSet(5);
    bool error = true;
    WritePickFile(s, error, "LINE1");
    ASSERT_FALSE(error);
    const PickSet back = read(pickPath("LINE1.PCK"));
    ASSERT_EQ(5, back.Count());
    // Compares the header's raw bytes, so bytes behind the end of a short text field must survive
    // the round trip too.
    EXPECT_EQ(0, std::memcmp(&s.Header, &back.Header, sizeof s.Header));
    for (int i = 1; i <= 5; ++i) ExpectSamePick(s.Pick(i), back.Pick(i));

    // The old-format box of the pick-saving dialog writes 80-byte records.
    PickSaveDialogExists = PickSaveOldFormatChecked = true;
    WritePickFile(s, error, "OLD");
    EXPECT_EQ(145u + 5 * 80u, FileBytes(pickPath("OLD.PCK")).size());
    const PickSet old = read(pickPath("OLD.PCK"));
    ASSERT_EQ(5, old.Count());
    for (int i = 1; i <= 5; ++i) ExpectSamePick(s.Pick(i), old.Pick(i));
}

// The new content goes to a file named after the target plus ".~new-" and is renamed over it at
// the end. A failure at any of these steps must leave the old file's bytes, remove the partial
// file and show one message.
TEST_F(PickFilesTest, AFullDiskLeavesTheOldPickFileAndReportsTheError)
{
    PickSet s = SampleSet(2);
    bool error = true;
    WritePickFile(s, error, "LINE1");
    ASSERT_FALSE(error);
    const std::string path = pickPath("LINE1.PCK");
    const auto old = FileBytes(path);
    // 90 picks take 145 + 90 * 84 = 7705 bytes, more than the largest write limit of 4096, so each
    // limit is hit before the file is complete.
    PickSet more = SampleSet(90);
    struct Case {
        std::string what;
        std::function<void()> inject;
        // The message is matched at both ends only, which leaves open what follows ".~new-" in the
        // temporary name.
        std::string begins, ends; // of the one message
    };
    std::vector<Case> cases;
    // The limits fall before the first byte, inside the header, exactly between header and
    // records, and among the records.
    for (std::int64_t n : {0, 1, 145, 4096})
        cases.push_back({"write after " + std::to_string(n) + " bytes",
                         [n] { InjectedWriteFailures.BytesBeforeFailure = n; }, "error during writing " + path + ".~new-",
                         ": No space left on device"});
    cases.push_back({"fsync", [] { InjectedWriteFailures.FailFsync = true; }, "error during flushing " + path + ".~new-",
                     ": Input/output error"});
    cases.push_back({"close", [] { InjectedWriteFailures.ClosesBeforeFailure = 0; },
                     "error during closing " + path + ".~new-", ": Input/output error"});
    // A failed rename names both files, so the expected ending includes the target path as well as
    // the system's error text.
    cases.push_back({"rename", [] { InjectedWriteFailures.FailRename = true; }, "error during renaming " + path + ".~new-",
                     " to " + path + ": Input/output error"});
    for (const Case& c : cases) {
        Dialogs().reset();
        c.inject();
        WritePickFile(more, error, "LINE1");
        // Cleared right after the write, so the injected failure cannot reach the next case, which
        // sets only its own field.
        ResetWriteFailures();
        EXPECT_TRUE(error) << c.what;
        EXPECT_EQ(FileBytes(path), old) << c.what;
        // The folder listing shows that the temporary file is gone as well, which comparing the
        // old file alone would not reveal.
        EXPECT_EQ(FolderEntries(dir.path() / "LINEDATA"), std::vector<std::string>{"LINE1.PCK"}) << c.what;
        ASSERT_EQ(Dialogs().texts().size(), 1u) << c.what;
        const std::string m = Dialogs().texts()[0];
        // rfind with start position 0 can match only at the beginning, so this is a starts-with
        // test.
        EXPECT_EQ(m.rfind(c.begins, 0), 0u) << m;
        // The length is tested first, because the subtraction would wrap around for a message
        // shorter than the ending.
        EXPECT_TRUE(m.size() >= c.ends.size() && m.compare(m.size() - c.ends.size(), c.ends.size(), c.ends) == 0) << m;
    }
}

TEST_F(PickFilesTest, EveryRecordFormGivesTheSamePicks)
{
    for (int size : {84, 80, 52, 44}) {
        SCOPED_TRACE(size);
        const std::string path = pickPath("FORM.PCK");
        // The stored count is right, so count times record size equals the bytes after the header:
        // for 44 bytes, 4 * 44 = 176.
        WriteBytes(path, formBytes(size, 4, 4));
        const PickSet s = read(path);
        ASSERT_EQ(4, s.Count());
        for (int n = 1; n <= 4; ++n) ExpectSamePick(expected(size, n), s.Pick(n));
        EXPECT_EQ("LINE1", s.Header.DataFileName.Get());
    }
}

TEST_F(PickFilesTest, LargeFilesRoundTripInEveryRecordForm)
{
    // 145 + 20041 x 80 = 1603425 bytes = 25 pick blocks of 64137 bytes: the header's count
    // decides before the block rule. 20042 picks fit no block count.
    ASSERT_EQ(25 * 64137, 145 + 20041 * 80);
    for (int count : {20041, 20042}) {
        const PickSet s = SampleSet(count);
        for (int size : {84, 80, 52, 44}) {
            SCOPED_TRACE(testing::Message() << count << " picks of " << size << " bytes");
            const std::string path = pickPath("LARGE.PCK");
            bool error = true;
            // The writers take a non-const set, so each form starts from its own copy and the
            // sample stays unchanged for the next.
            PickSet written = s;
            // The comparison is evaluated before the assignments, so both flags become true for 80
            // bytes and false for the other sizes. Without this, the 84-byte case would inherit
            // the old-format setting from an earlier pass.
            PickSaveDialogExists = PickSaveOldFormatChecked = size == 80;
            // The 44-byte form is assembled here from raw bytes instead of going through a writer,
            // so its error flag is cleared by hand.
            if (size == 84 || size == 80) WritePickFile(written, error, "LARGE");
            else if (size == 52) WritePickFileFloat(written, error, "LARGE");
            else WriteBytes(path, formBytes(44, count, count)), error = false;
            ASSERT_FALSE(error);
            ASSERT_EQ(std::uintmax_t(145) + std::uintmax_t(count) * size, std::filesystem::file_size(path));
            const PickSet back = read(path);
            ASSERT_EQ(count, back.Count());
            EXPECT_EQ("LINE1", back.Header.DataFileName.Get());
            // Both ends and the middle stand for the whole set. A wrong record size would shift
            // the later picks furthest, so the last two are the most telling.
            for (int n : {1, 2, count / 2, count - 1, count}) ExpectSamePick(expected(size, n), back.Pick(n));
        }
    }
}

TEST_F(PickFilesTest, CountThatDisagreesWithTheFileIsNotTrusted)
{
    struct Case {
        int size, records, storedCount, readAs;
    };
    // A wrong count: the form that makes up the rest; 52 first where several do.
    for (const Case c : {Case{84, 3, 7, 84}, Case{80, 3, 0, 80}, Case{52, 3, 0, 52}, Case{44, 5, 1, 44},
                         Case{84, 13, 2, 52}, Case{84, 0, 9, 84}}) {
        SCOPED_TRACE(testing::Message() << c.size << " x " << c.records << " count " << c.storedCount);
        const std::string path = pickPath("COUNT.PCK");
        WriteBytes(path, formBytes(c.size, c.records, c.storedCount));
        const PickSet s = read(path);
        const int expectedCount = c.records * c.size / c.readAs;
        ASSERT_EQ(expectedCount, s.Count());
        // Bytes taken as another form yield different field values, so for the 1092-byte case only
        // the count of 21 is checked.
        if (c.readAs == c.size)
            for (int n = 1; n <= c.records; ++n) ExpectSamePick(expected(c.size, n), s.Pick(n));
    }
}

TEST_F(PickFilesTest, FileWhoseSizeFitsNoFormIsRefused)
{
    MainPicks = SampleSet(2);
    const std::string odd = pickPath("ODD.PCK");
    std::string bytes = formBytes(84, 2, 2);
    bytes.append(5, '\0'); // 173 record bytes: no form's multiple
    WriteBytes(odd, bytes);
    const std::string shortFile = pickPath("SHORT.PCK");
    // 100 bytes are fewer than the 145 of the header, so this file is refused before records could
    // matter.
    WriteBytes(shortFile, std::string(100, '\0'));
    for (const std::string& path : {odd, shortFile}) {
        Dialogs().reset();
        bool error = false;
        ReadPickFile(MainPicks, error, path, {.NameToDialog = true, .Mode = 1});
        EXPECT_TRUE(error);
        ASSERT_EQ(1u, Dialogs().texts().size());
        EXPECT_EQ("pick file size does not fit any pick record form: " + path, Dialogs().texts()[0]);
        // The refusal has to come before the set is touched, since this read would otherwise
        // replace its picks and header.
        EXPECT_EQ(2, MainPicks.Count()); // the set is as it was
        EXPECT_EQ("LINE1", MainPicks.Header.DataFileName.Get());
    }
}

TEST_F(PickFilesTest, HeaderOnlyAndAppendingReads)
{
    const std::string path = pickPath("LINE1.PCK");
    WriteBytes(path, formBytes(84, 3, 3));
    PickSet s = SampleSet(0);
    s.Header.DataFileName.Set("OTHER");
    s.Add(SamplePick(9));
    bool error = true;
    ReadPickFile(s, error, path, {.HeaderOnly = true, .Mode = 1});
    EXPECT_FALSE(error);
    EXPECT_EQ("LINE1", s.Header.DataFileName.Get());
    // The file's header says 3, but the number of picks held stays 1: a header-only read replaces
    // the header and leaves the records alone.
    EXPECT_EQ(1, s.Count());
    // With Replace off, the three picks of the file go behind the one already held, so the file's
    // third pick becomes number 4.
    ReadPickFile(s, error, path, {.Replace = false, .Mode = 1});
    ASSERT_EQ(4, s.Count());
    ExpectSamePick(SamplePick(9), s.Pick(1));
    ExpectSamePick(SamplePick(3), s.Pick(4));
}

TEST_F(PickFilesTest, NameGoesToThePickSavingDialogWhenItExists)
{
    const std::string path = pickPath("line7.pck");
    WriteBytes(path, formBytes(84, 1, 1));
    PickSet s;
    bool error = false;
    ReadPickFile(s, error, path, {.NameToDialog = true, .Mode = 1});
    // NameToDialog alone has no effect while the dialog does not exist; the same read after
    // setting the flag passes on the name in upper case without folder and extension.
    EXPECT_TRUE(PickSaveFileNameText.empty());
    PickSaveDialogExists = true;
    ReadPickFile(s, error, path, {.NameToDialog = true, .Mode = 1});
    EXPECT_EQ("LINE7", PickSaveFileNameText);
}

TEST_F(PickFilesTest, FailuresToOpenAreReported)
{
    PickSet s = SampleSet(1);
    bool error = false;
    // An empty name sets the error flag without showing a message, unlike a name whose file is
    // missing.
    ReadPickFile(s, error, "", {.NameToDialog = true, .Mode = 1});
    EXPECT_TRUE(error);
    EXPECT_TRUE(Dialogs().texts().empty());

    const std::string missing = pickPath("NONE.PCK");
    ReadPickFile(s, error, missing, {.NameToDialog = true, .Mode = 1});
    EXPECT_TRUE(error);
    ReadPickFile(s, error, missing, {.NameToDialog = true, .Mode = 2});
    EXPECT_TRUE(error);
    ReadPickFile(s, error, missing, {.NameToDialog = true, .Mode = 3});
    EXPECT_TRUE(error);
    // The three messages collect because Dialogs() is not reset between the reads. Each mode has
    // its own wording, and the texts are compared letter for letter.
    EXPECT_EQ((std::vector<std::string>{"error during opening pick file " + missing,
                                        "error during opening ASCII pick file " + missing,
                                        "error during assing datafile " + missing}),
              Dialogs().texts());
    EXPECT_EQ(1, s.Count());

    // An empty file is a block file: its amplitude companion must exist.
    const std::string empty = pickPath("EMPTY.PCK");
    // Zero bytes count as a whole number of blocks, so the reader goes on to the file of the same
    // base name with the extension AMP, and the message names that one.
    WriteBytes(empty, "");
    Dialogs().reset();
    ReadPickFile(s, error, empty, {.NameToDialog = true, .Mode = 1});
    EXPECT_TRUE(error);
    EXPECT_EQ(std::vector<std::string>{"error during opening pick file " + pickPath("EMPTY.AMP")}, Dialogs().texts());
}

TEST_F(PickFilesTest, WritingNeedsANameAndAProject)
{
    PickSet s = SampleSet(1);
    bool error = false;
    // Only an extension is given, so no base name is left to build a file name from.
    WritePickFile(s, error, ".PCK");
    EXPECT_TRUE(error);
    // Without a project directory nothing is written.
    ProjectDirectory.clear();
    WritePickFile(s, error, "LINE1");
    EXPECT_TRUE(error);
    EXPECT_EQ((std::vector<std::string>{"file name not specified", "error during opening pick file /LINEDATA/LINE1.PCK"}),
              Dialogs().texts());
}

TEST_F(PickFilesTest, FloatWriterKeepsTheHeaderCount)
{
    PickSet s = SampleSet(3);
    // Deliberately differs from the three picks held, to show that this writer stores the header's
    // count unchanged.
    s.Header.PickCount = 11;
    bool error = true;
    WritePickFileFloat(s, error, "FLOAT.03T");
    ASSERT_FALSE(error);
    const std::vector<unsigned char> b = FileBytes(pickPath("FLOAT.PCK"));
    ASSERT_EQ(145u + 3 * 52u, b.size());
    std::int32_t count = 0;
    std::memcpy(&count, &b[105], 4);
    EXPECT_EQ(11, count);
    // A count of 11 does not fit, so the reader falls back on the size: 156 record bytes divide by
    // 52 but not by 84, 80 or 44.
    const PickSet back = read(pickPath("FLOAT.PCK"));
    ASSERT_EQ(3, back.Count());
    for (int n = 1; n <= 3; ++n) ExpectSamePick(SamplePick(n), back.Pick(n));
}

TEST_F(PickFilesTest, LegacyRecordFile)
{
    std::string bytes;
    Append(bytes, OldPickRecord{1.0f, 2.0f, -3.0f, 1.0f, 0.0f, 7.5f, 4, 2});
    Append(bytes, OldPickRecord{0.0f, 0.0f, 3.0f, 4.0f, 0.0f, 8.5f, -1, 0});
    const std::string path = pickPath("OLD.TRV");
    WriteBytes(path, bytes);
    const PickSet s = read(path);
    ASSERT_EQ(2, s.Count());
    // The distance comes from the receiver position alone: (-3, 1) gives the root of 9 + 1,
    // negative here where x is negative. The shot at (1, 2) plays no part, or the root would be
    // that of 17. The second record gives 5 from (3, 4).
    EXPECT_FLOAT_EQ(-std::sqrt(10.0f), float(s.Pick(1).Distance));
    EXPECT_EQ(5.0, double(s.Pick(2).Distance));
    EXPECT_EQ(1.0, double(s.Pick(1).ShotX));
    EXPECT_EQ(-3.0, double(s.Pick(1).ReceiverX));
    EXPECT_EQ(7.5, double(s.Pick(1).TravelTime));
    EXPECT_EQ(4, int(s.Pick(1).PickCode));
    EXPECT_EQ(2, int(s.Pick(1).ShotNumber));
    // The legacy record has no trace number and no z, so these fields end up as zero.
    EXPECT_EQ(0, int(s.Pick(1).TraceNumber));
    EXPECT_EQ(0.0, double(s.Pick(1).ShotZ));
}

TEST_F(PickFilesTest, BlockFileTakesItsCountAcrossBlocks)
{
    // The arrays are allocated on the heap because each block is 64137 bytes, and make_unique
    // value-initialises them.
    auto blocks = std::make_unique<PickBlock[]>(2);
    auto amplitudes = std::make_unique<PickBlock[]>(2);
    PickBlockHead& head = blocks[0].Head;
    head.DataFileName.Set("LINE1");
    head.TimeDimension.Set("ns");
    head.TotalPickCount = 5000;
    head.LayerNumber = 3;
    // The block head's Field111 arrives in the set's header as Field113, as checked below.
    head.Field111 = 17;
    head.PickColour = 255;
    head.MeanVelocity = 0.12f;
    blocks[1].Head.TotalPickCount = 99; // only the first head counts
    for (int b = 0; b < 2; ++b)
        for (int e = 0; e < PickBlockEntries; ++e) {
            // The running number continues from one block to the next, so a pick's values show
            // which entry it was read from.
            const int n = b * PickBlockEntries + e + 1;
            blocks[b].Entries[e] = PickBlockEntry{0.5f * n, 10.0f + n, 0.1f, static_cast<std::uint16_t>(n), 2};
            // The companion file uses the same block layout, with the amplitude in the slot that
            // holds the travel time in the main file.
            amplitudes[b].Entries[e].TravelTime = -1.0f * n;
        }
    WriteBytes(pickPath("BLOCK.PCK"), std::string(reinterpret_cast<const char*>(blocks.get()), 2 * sizeof(PickBlock)));
    WriteBytes(pickPath("BLOCK.AMP"),
               std::string(reinterpret_cast<const char*>(amplitudes.get()), 2 * sizeof(PickBlock)));
    const PickSet s = read(pickPath("BLOCK.PCK"));
    ASSERT_EQ(5000, s.Count());
    EXPECT_EQ("LINE1", s.Header.DataFileName.Get());
    EXPECT_EQ(5000, int(s.Header.PickCount));
    EXPECT_EQ(3, int(s.Header.LayerNumber));
    EXPECT_EQ(17, int(s.Header.Field113));
    EXPECT_EQ(255, int(s.Header.PickColour));
    EXPECT_FLOAT_EQ(0.12f, s.Header.MeanVelocity);
    // Entry 5000 gives distance 0.5 * 5000 = 2500 and time 10 + 5000 = 5010, while its amplitude
    // of -5000 comes from the matching entry of the companion file.
    const PickRecord& last = s.Pick(5000);
    EXPECT_EQ(2500.0, double(last.Distance));
    EXPECT_EQ(5010.0, double(last.TravelTime));
    EXPECT_EQ(5000, int(last.TraceNumber));
    EXPECT_EQ(-5000.0f, float(last.Amplitude));
    EXPECT_EQ(0.0, double(last.ShotX));
}

TEST_F(PickFilesTest, FullSetEndsWithTheLastPickGiven)
{
    PickSet s;
    // One place is left: the first Add fills it, and the next two each overwrite the last pick
    // instead of growing the set. Pick numbers start at 1, so the last is MaxPickCount.
    s.Records.resize(MaxPickCount - 1);
    s.Add(SamplePick(1));
    s.Add(SamplePick(2));
    s.Add(SamplePick(3));
    ASSERT_EQ(MaxPickCount, s.Count());
    ExpectSamePick(PickRecord{}, s.Pick(MaxPickCount - 1));
    ExpectSamePick(SamplePick(3), s.Pick(MaxPickCount));
}

TEST_F(PickFilesTest, TraceCheckAfterABinaryFile)
{
    TraceIncrement = 0.25f;
    ProfileStartPosition = 0.0;
    const std::string path = pickPath("LINE1.PCK");
    WriteBytes(path, formBytes(84, 3, 3)); // distance 0.25 n at trace n + 1: all match
    int shown = 0;
    // Replaces the action that shows the trace check with a counter, so the test can tell whether
    // a read asked for it.
    ShowPickTraceCheck = [&shown] { ++shown; };
    PickSet s;
    bool error = false;
    ReadPickFile(s, error, path, {.NameToDialog = true, .Mode = 1, .CheckTraces = true});
    EXPECT_EQ(0, shown);
    // Pick 1 at distance 0.25 now gives round(0.5) + 1 = 1, as halves go to the even number, but
    // its stored trace is 2. One read reports once, however many picks differ.
    TraceIncrement = 0.5f;
    ReadPickFile(s, error, path, {.NameToDialog = true, .Mode = 1, .CheckTraces = true});
    EXPECT_EQ(1, shown);
    ReadPickFile(s, error, path, {.NameToDialog = true, .Mode = 1});
    EXPECT_EQ(1, shown);
}

// ---- ASCII layouts ----------------------------------------------------------------------

struct AsciiCase {
    // Passed to ReadPickFile as its Mode, which selects the layout used to interpret the text.
    int mode;
    std::string text;
    // Trace numbers are left out here, because the test derives them from the distances.
    std::vector<PickRecord> picks; // the fields the layout fills
};

class AsciiPickFilesTest : public PickTest, public ::testing::WithParamInterface<AsciiCase> {};

PickRecord Pick(double distance, double time, int code = 0)
{
    // Fields a layout does not mention keep their defaults, so the comparison also catches a
    // reader that fills them wrongly.
    PickRecord p;
    p.Distance = distance, p.TravelTime = time, p.PickCode = code;
    return p;
}

PickRecord WithShot(PickRecord p, double x, double y, double z)
{
    p.ShotX = x, p.ShotY = y, p.ShotZ = z;
    return p;
}

PickRecord WithReceiver(PickRecord p, double x, double y, double z)
{
    p.ReceiverX = x, p.ReceiverY = y, p.ReceiverZ = z;
    return p;
}

PickRecord WithAmplitude(PickRecord p, float a)
{
    p.Amplitude = a;
    return p;
}

TEST_P(AsciiPickFilesTest, LayoutGivesItsPicks)
{
    const AsciiCase& c = GetParam();
    TraceIncrement = 0.5f; // trace numbers follow from the distances
    const std::string path = dir.file("picks.txt");
    WriteText(path, c.text);
    PickSet s;
    bool error = true;
    ReadPickFile(s, error, path, {.Mode = c.mode});
    EXPECT_FALSE(error);
    ASSERT_EQ(c.picks.size(), std::size_t(s.Count()));
    for (std::size_t i = 0; i < c.picks.size(); ++i) {
        PickRecord want = c.picks[i];
        // With positions counted from 0, distance 1.5 gives 1.5 / 0.5 + 1 = trace 4.
        want.TraceNumber = static_cast<std::int32_t>(std::nearbyint(want.Distance / 0.5)) + 1;
        ExpectSamePick(want, s.Pick(int(i) + 1));
    }
    EXPECT_EQ("ms", TimeDimension);
    EXPECT_EQ("METER", DistanceDimension);
    EXPECT_EQ("ms", s.Header.TimeDimension.Get());
}

// In mode 2 the distance is also expected as receiver x, while in mode 3 the distance of 4 is
// taken from receiver x. In the mode 5 matrix the first two lines give the shots' x and z, a
// decimal comma is accepted ("1,5" is 1.5), and a leading word such as "rec" is skipped. Each
// later line is one receiver with a time per shot, so the picks run through the shots before
// moving to the next receiver.
INSTANTIATE_TEST_SUITE_P(
    Modes, AsciiPickFilesTest,
    ::testing::Values(
        // Distance and time; an empty line ends the file.
        AsciiCase{2, "1.5 20\r\n2 21.5\r\n\r\n3 22\r\n",
                  {WithReceiver(Pick(1.5, 20), 1.5, 0, 0), WithReceiver(Pick(2, 21.5), 2, 0, 0)}},
        // Eight columns: time, code, shot and receiver positions.
        AsciiCase{3, "7.5 3 1 2 3 4 5 6\n",
                  {WithReceiver(WithShot(Pick(4, 7.5, 3), 1, 2, 3), 4, 5, 6)}},
        // Six columns are told apart from eight by the first line.
        AsciiCase{3, "7.5 3 1 2 4 5\n", {WithReceiver(WithShot(Pick(4, 7.5, 3), 1, 2, 0), 4, 5, 0)}},
        // A matrix of shots: two shots, two receivers.
        AsciiCase{5, "0 10\n1,5 2\nrec 4 0.5 20 30\n6 0.25 21 31\n",
                  {WithReceiver(WithShot(Pick(4, 20), 0, 0, 1.5), 4, 0, 0.5),
                   WithReceiver(WithShot(Pick(4, 30), 10, 0, 2), 4, 0, 0.5),
                   WithReceiver(WithShot(Pick(6, 21), 0, 0, 1.5), 6, 0, 0.25),
                   WithReceiver(WithShot(Pick(6, 31), 10, 0, 2), 6, 0, 0.25)}},
        // The export's columns with 6, 9 and 12 numbers; the code is rounded.
        AsciiCase{6, "2 0 30 1 5 4.6\n", {WithAmplitude(Pick(2, 30, 5), 5)}},
        AsciiCase{6, "2 0 4 5 6 30 1 5 8\n", {WithAmplitude(WithReceiver(Pick(2, 30, 8), 4, 5, 6), 5)}},
        AsciiCase{6, "2 0 1 2 3 4 5 6 30 1 5 9\n",
                  {WithAmplitude(WithReceiver(WithShot(Pick(2, 30, 9), 1, 2, 3), 4, 5, 6), 5)}},
        // Pick differences: two picks from seven numbers, with zero coordinates.
        AsciiCase{7, "3 1 0 0 20 25 4\n", {Pick(2, 20, 4), Pick(3, 25, 4)}},
        // A piece that is no number ends the reading; the picks so far stay.
        AsciiCase{2, "1 2\nx 3\n4 5\n", {WithReceiver(Pick(1, 2), 1, 0, 0)}}));

TEST_F(PickTest, AsciiDimensionsComeFromTheSetOrTheProgram)
{
    const std::string path = dir.file("picks.txt");
    WriteText(path, "1 2\n");
    PickSet s;
    s.Header.TimeDimension.Set("ns");
    TimeDimension = "ms";
    DistanceDimension = "CM";
    bool error = false;
    ReadPickFile(s, error, path, {.Mode = 2});
    // The set's own time unit wins and is copied to the program. The distance unit, which the test
    // leaves unset in the set, becomes METER and not the program's CM.
    EXPECT_EQ("ns", TimeDimension);
    EXPECT_EQ("METER", DistanceDimension);
    EXPECT_EQ("METER", s.Header.DistanceDimension.Get());

    PickSet t;
    t.Header.DistanceDimension.Set("FOOT");
    TimeDimension = "ms";
    ReadPickFile(t, error, path, {.Mode = 2});
    // In the other direction, a set without a time unit takes the program's, while its own FOOT
    // replaces the program's distance unit.
    EXPECT_EQ("ms", t.Header.TimeDimension.Get());
    EXPECT_EQ("FOOT", DistanceDimension);
}

TEST_F(PickTest, AsciiColumnsFollowTheProfileDirection)
{
    const std::string path = dir.file("picks.txt");
    WriteText(path, "7.5 3 1 2 3 4 5 6\n");
    // The receiver is at (4, 5, 6), so the direction decides which coordinate becomes the
    // distance; lower case is accepted as well.
    for (const auto& [direction, distance] : std::vector<std::pair<std::string, double>>{{"y", 5}, {"Z", 6}, {"X", 4}}) {
        ProfileDirection = direction;
        PickSet s;
        bool error = false;
        ReadPickFile(s, error, path, {.Mode = 3, .CheckTraces = true});
        ASSERT_EQ(1, s.Count());
        EXPECT_EQ(distance, double(s.Pick(1).Distance)) << direction;
    }
}

TEST_F(PickTest, FreeAsciiLayoutFromTheLayoutFile)
{
    // The reader looks for FreeAsciiFormat.txt in the program directory, so this must point at the
    // temporary folder before the mode 8 read.
    ProgramDirectory = dir.path().string();
    // Separator blank; places: trace number 2, travel time 1, profile distance 3, depth 4.
    std::string layout = "1\r\n";
    for (int kind = 0; kind < FreeAsciiColumnKinds; ++kind) {
        // Places count columns from 1, and 0 marks a kind that is not in the file. The layout has
        // one line per kind in index order, each holding the place in exponent form.
        const int place = kind == FreeAsciiTraceNumber       ? 2
                          : kind == FreeAsciiTravelTimes     ? 1
                          : kind == FreeAsciiProfileDistance ? 3
                          : kind == FreeAsciiDepths          ? 4
                                                             : 0;
        layout += " " + std::to_string(place) + ".00000000000000E+0000\r\n";
    }
    WriteText(dir.file("FreeAsciiFormat.txt"), layout);
    const std::string path = dir.file("free.txt");
    WriteText(path, "12.5, 7 3.5 0\n13 8 4 0 extra\n");
    PickSet s;
    bool error = false;
    ReadPickFile(s, error, path, {.Mode = 8});
    // Four kinds have a place, so a line is expected to hold four pieces.
    EXPECT_EQ(4, FreeAsciiColumnCount);
    // The second line has a fifth piece, "extra", yet still gives a pick, and the comma after 12.5
    // is not taken as part of the number.
    ASSERT_EQ(2, s.Count());
    EXPECT_EQ(12.5, double(s.Pick(1).TravelTime));
    EXPECT_EQ(3.5, double(s.Pick(1).Distance));
    EXPECT_EQ(4.0, double(s.Pick(2).Distance));
    // The trace numbers follow from the distances (no increment here: they stay as read).
    EXPECT_EQ(7, int(s.Pick(1).TraceNumber));
    // Only a mismatch in the first line is told.
    EXPECT_TRUE(Dialogs().texts().empty());
    // The same kinds of line in the opposite order: now the first one has five pieces, which
    // brings up the message.
    WriteText(path, "13 8 4 0 extra\n12.5 7 3.5 0 more\n");
    ReadPickFile(s, error, path, {.Mode = 8});
    EXPECT_EQ(std::vector<std::string>{"number of parameters within one line of ASCII-pck file does not coincide "
                                       "with actual settings within the pick save menu"},
              Dialogs().texts());
}

TEST_F(PickTest, FreeAsciiDepthGivesTheTimeWithoutATimeColumn)
{
    // The places are set directly here, without a layout file, so the count of used columns has to
    // be set to match them.
    FreeAsciiPlaces.fill(0);
    FreeAsciiPlaces[FreeAsciiDepths] = 1;
    FreeAsciiPlaces[FreeAsciiPickCodes] = 2;
    FreeAsciiColumnCount = 2;
    PlotVelocity = 0.125f; // the plot options' velocity, taken over by that window
    TimeDimension = "ns";
    DistanceDimension = "METER";
    PickRecord p;
    bool mismatch = true;
    ReadFreeAsciiPickLine("2.5\t4", p, mismatch);
    EXPECT_FALSE(mismatch);
    EXPECT_DOUBLE_EQ(40.0, p.TravelTime); // 2 * 2.5 m / 0.125 m/ns
    EXPECT_EQ(4, int(p.PickCode));
    // One piece where two columns are expected sets the flag, which the call before had cleared.
    ReadFreeAsciiPickLine("2.5", p, mismatch);
    EXPECT_TRUE(mismatch);
}

TEST_F(PickTest, PickFileOfADataFile)
{
    ProjectDirectory = "/data/project";
    // Only the base name of the data file is used, in upper case; its own folder is replaced by
    // the project's LINEDATA.
    EXPECT_EQ("/data/project/LINEDATA/LINE1.PCK", PickFileOfDataFile("/data/project/procdata/line1.03t"));
    // Codes above 100 wrap, so 107 gives 7, and 200, which would leave 0, gives 100. Zero and
    // negative codes give 100 too, so no index here falls below 1.
    EXPECT_EQ(100, CodeColorIndex(0));
    EXPECT_EQ(100, CodeColorIndex(-3));
    EXPECT_EQ(100, CodeColorIndex(200));
    EXPECT_EQ(7, CodeColorIndex(107));
}
