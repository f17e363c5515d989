// The trace-header rewrite engine: positions by method, samples carried bit for bit, and the
// data file surviving every failure.

#include "headers/TraceHeaderUpdates.h"

#include "HeadersTestSupport.h"
#include "base/DataFileOperations.h"
#include "headers/WorkFileRewrite.h"
#include "platform/SystemWrites.h"
#include "base/FileNames.h"
#include "support/WorkFileNames.h"

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Checks the rewriting of trace headers in a data file: a test writes a profile, sets the header
// globals, calls ApplyTraceHeaderUpdate with a method name and four numbers, and reads the traces
// back. The new records go to a work file beside the data, which takes the data file's name by a
// rename at the end, so an error at an earlier step leaves the old file whole. The outcome comes
// back in the failed flag, with a message when it is true. One test drives WorkFileRewrite
// directly, where begin must come before changeHeaders.
class TraceHeaderUpdatesTest : public HeadersTest {};

TEST_F(TraceHeaderUpdatesTest, CirclePlacesTracesAroundTheCentre)
{
    writeProfile(4);
    TraceIncrement = 2;
    // The flag starts at the opposite of the expected outcome, here and in the tests below, so a
    // call that never sets it is caught.
    bool failed = true;
    // 10 is the radius and 100, 200 the centre.
    ApplyTraceHeaderUpdate(data, "circle", failed, 10, 100, 200, 0);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(messages().empty());
    // Trace i at angle i x 90 degrees: sin gives x, cos gives y.
    const double expected[4][2] = {{110, 200}, {100, 190}, {90, 200}, {100, 210}};
    for (int i = 1; i <= 4; ++i) {
        const TraceHeader h = ReadTestTrace(data, i);
        // Trace 1 sits at 90 degrees: x = 100 + 10 x 1 = 110 and y = 200 + 10 x 0 = 200. The
        // tolerance covers the rounding of sine and cosine.
        EXPECT_NEAR(h.ReceiverX, expected[i - 1][0], 1e-4) << i;
        EXPECT_NEAR(h.ReceiverY, expected[i - 1][1], 1e-4) << i;
        EXPECT_EQ(double(h.Distance), 2.0 * (i - 1));
        // Data type 0: the shot lies ShotReceiverDistance (0) away, the CMP between them.
        EXPECT_NEAR(h.CMPX, expected[i - 1][0], 1e-4);
        EXPECT_EQ(double(h.TimeCollect), 1000.0 + i); // untouched fields keep their values
        EXPECT_EQ(double(h.ShotZ), 7.0);
    }
}

TEST_F(TraceHeaderUpdatesTest, FileHeader3DCountsTracesWithinEachLine)
{
    writeProfile(5, 3, {1, 1, 1, 2, 2});
    XStart = 100, YStart = 50;
    ProfileDirection = "X", ProfileConstantAxis = "Y";
    TraceIncrement = 0.5f, LineIncrement = 2;
    bool failed = true;
    ApplyTraceHeaderUpdate(data, "fileheader 3D", failed, 0, 0, 0, 0);
    ASSERT_FALSE(failed);
    // Counter 1,2,3,1,2 along x; lines 1,1,1,2,2 across.
    const double x[5] = {100, 100.5, 101, 100, 100.5};
    const double y[5] = {50, 50, 50, 52, 52};
    for (int i = 1; i <= 5; ++i) {
        const TraceHeader h = ReadTestTrace(data, i);
        EXPECT_EQ(double(h.ReceiverX), x[i - 1]) << i;
        EXPECT_EQ(double(h.ReceiverY), y[i - 1]) << i;
        EXPECT_EQ(int(h.ScanDirection), 1);
    }
}

TEST_F(TraceHeaderUpdatesTest, AnyOtherNameActsAsFileheaderAndSamplesStayBitForBit)
{
    writeProfile(3);
    // Samples no arithmetic may touch: a tiny value, a negative zero, a NaN pattern.
    {
        std::vector<unsigned char> bytes = FileBytes(data);
        const std::size_t record = static_cast<std::size_t>(TraceRecordSize());
        PutBytesAt<float>(bytes, 154 + 4, 1e-38f);
        PutBytesAt<float>(bytes, record + 154 + 8, -0.0f);
        PutBytesAt<std::uint32_t>(bytes, 2 * record + 154 + 12, 0x7fc01234u);
        WriteFileBytes(data, bytes);
    }
    const auto before = FileBytes(data);
    XStart = 0, XEnd = 100, YStart = 5, YEnd = 5;
    TraceIncrement = 0.5f;
    // An unknown or empty name is no error. The passes run on the same file one after another, so
    // the samples must also survive repeated rewrites.
    for (const char* name : {"fileheader", "Fileheader", "no such method", ""}) {
        bool failed = true;
        ApplyTraceHeaderUpdate(data, name, failed, 0, 0, 0, 0);
        ASSERT_FALSE(failed) << name;
        const auto after = FileBytes(data);
        ASSERT_EQ(after.size(), before.size());
        const std::size_t record = static_cast<std::size_t>(TraceRecordSize());
        for (int i = 1; i <= 3; ++i) {
            const std::size_t at = static_cast<std::size_t>(i - 1) * record;
            // Bytes are compared, not floats: a NaN is unequal even to itself, and -0 equals 0, so
            // a float comparison would misjudge both.
            EXPECT_TRUE(std::equal(before.begin() + static_cast<long>(at + 154), before.begin() + static_cast<long>(at + record),
                                   after.begin() + static_cast<long>(at + 154)))
                << name << " trace " << i;
            const TraceHeader h = ReadTestTrace(data, i);
            // Positions come from the start and the increment alone. XEnd is 100, yet trace 3 lies
            // at 0.5 x 2 = 1.
            EXPECT_EQ(double(h.ReceiverX), 0.5 * (i - 1)) << name;
            EXPECT_EQ(double(h.ReceiverY), 5.0);
            EXPECT_EQ(double(h.Distance), 0.5 * (i - 1));
        }
    }
}

TEST_F(TraceHeaderUpdatesTest, SingleShotAlongYSwapsShotAndReceiverAxes)
{
    writeProfile(2);
    DataType = 1;
    ProfileDirection = "Y", ProfileConstantAxis = "X";
    XStart = XEnd = 10, YStart = 0, YEnd = 50;
    TraceIncrement = 2;
    ShotPosition = 3, ShotOffset = 4;
    bool failed = true;
    ApplyTraceHeaderUpdate(data, "fileheader", failed, 0, 0, 0, 0);
    ASSERT_FALSE(failed);
    // Trace 2 lies one step along y, at 0 + 2 = 2, with the constant x at 10. The shot takes
    // ShotOffset 4 as x and ShotPosition 3 as y, and the midpoint x is (4 + 2) / 2 = 3.
    const TraceHeader h = ReadTestTrace(data, 2);
    EXPECT_EQ(double(h.ShotX), 4);
    EXPECT_EQ(double(h.ShotY), 3);
    EXPECT_EQ(double(h.ReceiverX), 2); // y of the trace
    EXPECT_EQ(double(h.ReceiverY), 10); // x of the trace
    EXPECT_EQ(double(h.CMPX), 3);
}

TEST_F(TraceHeaderUpdatesTest, AFailedWriteOrCreateLeavesBothFilesUnchanged)
{
    writeProfile(2000);
    const std::string header = DataFilePairRule(data);
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(header);
    TraceIncrement = 1;
    XEnd = 10;
    {
        // The new file cannot grow past half the data.
        FileSizeLimit limit(dataBefore.size() / 2);
        bool failed = false;
        ApplyTraceHeaderUpdate(data, "fileheader", failed, 0, 0, 0, 0);
        EXPECT_TRUE(failed);
    }
    // The work file's name has random characters, which are stripped before comparing.
    EXPECT_EQ(WithoutWorkNameTails(messages()), std::vector<std::string>{"error during writing " + data + ".~new: File too large"});
    EXPECT_EQ(FileBytes(data), dataBefore);
    EXPECT_EQ(FileBytes(header), headerBefore);

    // A write, flush, close or rename that fails says which, naming the file, once.
    const std::string work = data + ".~new"; // and the work file's random characters
    // One entry for each step that can fail, in the order the rewrite takes them. A failed close
    // is reported as a writing error, since data may still be lost at that point.
    struct Failure {
        const char* what;
        std::function<void()> inject;
        std::string message;
    } failures[] = {
        {"write", [] { InjectedWriteFailures.BytesBeforeFailure = 1000; }, "error during writing " + work + ": disk full"},
        {"fsync", [] { InjectedWriteFailures.FailFsync = true; },
         "error during flushing " + work + " to the disk: Input/output error"},
        {"close", [] { InjectedWriteFailures.ClosesBeforeFailure = 0; },
         "error during writing " + work + ": Input/output error"},
        {"rename", [] { InjectedWriteFailures.FailRename = true; },
         "error during renaming " + work + " to " + data + ": Input/output error"},
    };
    for (const Failure& f : failures) {
        Dialogs().reset();
        f.inject();
        bool failed = false;
        ApplyTraceHeaderUpdate(data, "fileheader", failed, 0, 0, 0, 0);
        // Lifted before the files are read, so that the injected failure cannot affect the checks
        // or the next case.
        ResetWriteFailures();
        EXPECT_TRUE(failed) << f.what;
        EXPECT_EQ(WithoutWorkNameTails(messages()), std::vector<std::string>{f.message}) << f.what;
        EXPECT_EQ(FileBytes(data), dataBefore) << f.what;
        EXPECT_EQ(FileBytes(header), headerBefore) << f.what;
        EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{}) << f.what;
    }

    // The new file beside the data file cannot be made.
    Dialogs().reset();
    // With the random part fixed, the test can work out the work file's name and occupy it with a
    // directory.
    FixedWorkNameTail = "PLANTED1"; // a name taken beforehand
    const std::string taken = ReplacementFileName(data);
    fs::create_directory(taken);
    bool failed = false;
    ApplyTraceHeaderUpdate(data, "fileheader", failed, 0, 0, 0, 0);
    // This global would otherwise give later rewrites the same taken name.
    FixedWorkNameTail.clear();
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages(), std::vector<std::string>{"error during opening outputdatafile " + taken + " - creating " + taken +
                                                   ": File exists"});
    EXPECT_EQ(FileBytes(data), dataBefore);
    EXPECT_EQ(FileBytes(header), headerBefore);
}

TEST_F(TraceHeaderUpdatesTest, RefusalsLeaveTheFileAlone)
{
    writeProfile(3);
    const auto before = FileBytes(data);
    struct Case {
        std::string file, method, message;
    };
    const Case cases[] = {
        {"", "fileheader", "no file loaded"},
        {dir.file("NONE.DAT"), "fileheader", "error during opening inputdatafile " + dir.file("NONE.DAT")},
        {dir.file("NONE.DAT"), "UTM-conversion", "error during opening inputdatafile " + dir.file("NONE.DAT")},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        bool failed = false;
        // The missing file gives the same opening error for both methods, so the method name does
        // not change this refusal.
        ApplyTraceHeaderUpdate(c.file, c.method, failed, 1, 2, 3, 4);
        EXPECT_TRUE(failed) << c.method;
        EXPECT_EQ(messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(FileBytes(data), before);
    }
}

TEST_F(TraceHeaderUpdatesTest, AFileWithoutTracesIsRewrittenEmpty)
{
    WriteTestDataFile(data, 3, 0, 4, [](int, TraceHeader&, float*) {});
    bool failed = true;
    ApplyTraceHeaderUpdate(data, "circle", failed, 1, 0, 0, 0);
    // No traces is a valid profile, not a refusal: the flag is cleared and the file stays at zero
    // bytes.
    EXPECT_FALSE(failed);
    EXPECT_TRUE(FileBytes(data).empty());
}

TEST_F(TraceHeaderUpdatesTest, RecordsBeforeAnUnreadableBlockAreKept)
{
    writeProfile(5);
    const auto record = static_cast<std::size_t>(TraceRecordSize());
    const auto before = FileBytes(data);
    WorkFileRewrite rewrite;
    ASSERT_TRUE(rewrite.begin(data));
    // The file loses the end of trace 4 and trace 5 after the rewrite has begun: the one
    // block of five records reads three whole ones.
    fs::resize_file(data, 3 * record + 10);
    TraceHeader h{};
    std::vector<std::int64_t> changed;
    // The callback gets the trace number from 1 and a header it may change in place. It must run
    // only for records read whole, so the cut trace 4 never reaches it.
    ASSERT_TRUE(rewrite.changeHeaders(rewrite.traces(), h, [&](std::int64_t i, TraceHeader& t) {
        changed.push_back(i);
        t.ShotZ = 9.0;
    }));
    EXPECT_EQ(changed, (std::vector<std::int64_t>{1, 2, 3}));
    // Traces 1 to 3 changed, their samples as they were, then the 10 bytes that were left.
    const auto after = FileBytes(data);
    // The data file is already replaced when changeHeaders returns. The broken tail is carried
    // over, not dropped.
    ASSERT_EQ(after.size(), 3 * record + 10);
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ(double(ReadTestTrace(data, i).ShotZ), 9.0) << i;
        const std::size_t at = (i - 1) * record + sizeof(TraceHeader);
        EXPECT_TRUE(std::equal(after.begin() + at, after.begin() + i * record, before.begin() + at)) << i;
    }
    EXPECT_TRUE(std::equal(after.end() - 10, after.end(), before.begin() + 3 * record));
}

TEST(TimeCollectHours, HoursMinutesSeconds)
{
    // 3725.5 = 1 x 3600 + 2 x 60 + 5.5. The parts are not padded with zeros, and whole seconds
    // show no decimals.
    EXPECT_EQ(TimeCollectHoursText(3725.5), "1:2:5.5");
    EXPECT_EQ(TimeCollectHoursText(59), "0:0:59");
    EXPECT_EQ(TimeCollectHoursText(7200), "2:0:0");
}

} // namespace
