// Copies and rewrites of whole data files: results, and the old file surviving every failure.

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"

#include "DataFileFixture.h"
#include "platform/SystemWrites.h"
#include "support/ScriptedDialogs.h"
#include "base/FileNames.h"
#include "base/ReplacedFileRelease.h"
#include "support/WorkFileNames.h"

#include <algorithm>
#include <filesystem>
#include <thread>

namespace fs = std::filesystem;

namespace {

class DataFileRewriteTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        ProjectDirectory = dir.path().string();
        data = dir.file("LINE.DAT");
    }
    void TearDown() override
    {
        BaseStateTest::TearDown();
    }
    // 3000 traces in three ensembles of 1000; the geometry fields tell the trace apart.
    void writeThreeEnsembles(int format = 3)
    {
        WriteTestDataFile(data, format, 3000, 4, [](int i, TraceHeader& h, float* s) {
            h.EnsembleNo = (i - 1) / 1000 + 1;
            h.Marker = static_cast<std::int16_t>(i % 7);
            h.Distance = 0.5 * i;
            h.TimeCollect = 100.0 + i;
            h.ShotX = i + 0.25;
            h.ShotY = -i;
            h.ShotZ = 2.0 * i;
            h.ReceiverX = i + 0.75;
            h.ReceiverY = 3.0 * i;
            h.ReceiverZ = -2.0 * i;
            for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(i * 10 + k);
        });
    }
    std::string data;
};

TEST_F(DataFileRewriteTest, LaterEnsemblesTakeTheGeometryOfTheFirst)
{
    writeThreeEnsembles();
    const auto sizeBefore = fs::file_size(data);
    bool failed = true;
    RewriteDataFileViaWorkFile(data, failed);
    ASSERT_FALSE(failed);
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_EQ(fs::file_size(data), sizeBefore);
    EXPECT_EQ(WithoutWorkNameTails(WorkFilePath), dir.file("DUMMY.DAT"));
    EXPECT_FALSE(fs::exists(WorkFilePath)); // the whole copy does not stay behind
    EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{});

    std::vector<float> samples;
    const TraceHeader t1500 = ReadTestTrace(data, 1500, &samples);
    EXPECT_EQ(double(t1500.Distance), 0.5 * 500);
    EXPECT_EQ(double(t1500.TimeCollect), 600.0);
    EXPECT_EQ(double(t1500.ShotX), 500.25);
    EXPECT_EQ(double(t1500.ShotY), -500.0);
    EXPECT_EQ(double(t1500.ShotZ), 1000.0);
    EXPECT_EQ(double(t1500.ReceiverX), 500.75);
    EXPECT_EQ(double(t1500.ReceiverY), 1500.0);
    EXPECT_EQ(double(t1500.ReceiverZ), -1000.0);
    // Everything else of the trace is its own.
    EXPECT_EQ(int(t1500.TraceNumber), 1500);
    EXPECT_EQ(int(t1500.EnsembleNo), 2);
    EXPECT_EQ(int(t1500.Marker), 1500 % 7);
    EXPECT_EQ(samples, (std::vector<float>{15001, 15002, 15003, 15004}));

    const TraceHeader t1000 = ReadTestTrace(data, 1000);
    EXPECT_EQ(double(t1000.Distance), 500.0);
    const TraceHeader t3000 = ReadTestTrace(data, 3000);
    EXPECT_EQ(double(t3000.ReceiverY), 3000.0); // trace 1000's
}

TEST_F(DataFileRewriteTest, LaterTraceOfTheFirstEnsembleKeepsItsValues)
{
    // Ensembles 1, 1, 2, 1, 2: trace 4 carries the first number and keeps its own geometry.
    const int ensembles[] = {1, 1, 2, 1, 2};
    WriteTestDataFile(data, 2, 5, 3, [&](int i, TraceHeader& h, float* s) {
        h.EnsembleNo = ensembles[i - 1];
        h.Distance = 10.0 * i;
        s[1] = static_cast<float>(i);
    });
    bool failed = true;
    RewriteDataFileViaWorkFile(data, failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(double(ReadTestTrace(data, 3).Distance), 10.0); // (3 - 1) mod 2 + 1 = trace 1
    EXPECT_EQ(double(ReadTestTrace(data, 4).Distance), 40.0);
    EXPECT_EQ(double(ReadTestTrace(data, 5).Distance), 10.0); // (5 - 1) mod 2 + 1 = trace 1
}

TEST_F(DataFileRewriteTest, AWriteFailureHalfWayLeavesTheFilePairUntouched)
{
    writeThreeEnsembles();
    const std::string header = DataFilePairRule(data);
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(header);
    bool failed = false;
    {
        FileSizeLimit limit(dataBefore.size() / 2);
        RewriteDataFileViaWorkFile(data, failed);
    }
    EXPECT_TRUE(failed);
    EXPECT_EQ(FileBytes(data), dataBefore);
    EXPECT_EQ(FileBytes(header), headerBefore);
    // The work file being written is named, with the system's reason.
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text.rfind("error during writing ", 0), 0u) << Dialogs().messages()[0].text;
    EXPECT_NE(Dialogs().messages()[0].text.find(fs::path(data).parent_path().string()), std::string::npos);
    EXPECT_NE(Dialogs().messages()[0].text.find(": File too large"), std::string::npos);
    EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{});
}

TEST_F(DataFileRewriteTest, AReplacementThatCannotBeWrittenLeavesTheFileUntouched)
{
    writeThreeEnsembles();
    const auto before = FileBytes(data);
    FixedWorkNameTail = "PLANTED1"; // a name taken beforehand
    const std::string taken = ReplacementFileName(data);
    fs::create_directory(taken); // in the way of the replacement
    bool failed = false;
    RewriteDataFileViaWorkFile(data, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(FileBytes(data), before);
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text,
              "error during replacing " + data + " - creating " + data + ".~new-PLANTED1: File exists");
    EXPECT_FALSE(fs::exists(WorkFilePath));
    EXPECT_TRUE(fs::is_directory(taken));
    FixedWorkNameTail.clear();
}

TEST_F(DataFileRewriteTest, AFailedFlushOrRenameIsNamedAndLeavesTheFileUntouched)
{
    writeThreeEnsembles();
    const auto before = FileBytes(data);
    const std::string temp = data + ".~new";
    struct Case {
        bool fsync, rename;
        std::string text;
    };
    const Case cases[] = {
        {true, false, "error during replacing " + data + " - flushing " + temp + " to the disk: Input/output error"},
        {false, true, "error during replacing " + data + " - renaming " + temp + " to " + data + ": Input/output error"},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        InjectedWriteFailures.FailFsync = c.fsync;
        InjectedWriteFailures.FailRename = c.rename;
        bool failed = false;
        RewriteDataFileViaWorkFile(data, failed);
        ResetWriteFailures();
        EXPECT_TRUE(failed);
        EXPECT_EQ(WithoutWorkNameTails(Dialogs().texts()), std::vector<std::string>{c.text});
        EXPECT_EQ(FileBytes(data), before);
        EXPECT_EQ(ReplacementFilesOf(data), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(WorkFilePath));
    }
}

// A new pair takes the places of the old one together; a failure at any step (the flush, the
// header's rename, the data's rename after the header's) leaves the old pair byte for byte,
// or no pair where there was none, and no work or kept file.
TEST_F(DataFileRewriteTest, APairIsReplacedWholeOrNotAtAll)
{
    const std::string header = dir.file("LINE.PAR");
    const std::string newData = dir.file("LINE.partial.DAT"), newHeader = dir.file("LINE.partial.PAR");
    const std::vector<unsigned char> oldData(100, 1), oldHeader(50, 2), dataBytes(300, 3), headerBytes(60, 4);
    auto writeNew = [&] {
        WriteFileBytes(newData, dataBytes);
        WriteFileBytes(newHeader, headerBytes);
    };
    auto folderNames = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    struct Case {
        const char* name;
        bool fsync;
        int renamesBefore; // renames that pass before one fails; -1 none fails
        bool oldPair;
    };
    const Case cases[] = {
        {"committed over an old pair", false, -1, true}, {"committed as a new pair", false, -1, false},
        {"flush fails", true, -1, true},                 {"header rename fails", false, 0, true},
        {"data rename fails", false, 1, true},           {"data rename fails, no old pair", false, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
        if (c.oldPair) {
            WriteFileBytes(data, oldData);
            WriteFileBytes(header, oldHeader);
        }
        writeNew();
        InjectedWriteFailures.FailFsync = c.fsync;
        InjectedWriteFailures.RenamesBeforeFailure = c.renamesBefore;
        const bool ok = ReplaceDataFilePair(newData, newHeader, data, header);
        ResetWriteFailures();
        const bool fails = c.fsync || c.renamesBefore >= 0;
        EXPECT_EQ(ok, !fails);
        if (!fails) {
            EXPECT_EQ(FileBytes(data), dataBytes);
            EXPECT_EQ(FileBytes(header), headerBytes);
            EXPECT_EQ(folderNames(), (std::vector<std::string>{"LINE.DAT", "LINE.PAR"}));
        } else if (c.oldPair) {
            EXPECT_EQ(FileBytes(data), oldData);
            EXPECT_EQ(FileBytes(header), oldHeader);
            EXPECT_EQ(folderNames(), (std::vector<std::string>{"LINE.DAT", "LINE.PAR"}));
        } else {
            EXPECT_EQ(folderNames(), std::vector<std::string>{});
        }
    }
}

// On a file system without hard links (exFAT, FAT: link fails with EPERM) the old files are
// renamed aside instead: a failure at every rename in turn (aside, back in, header, data) and
// at the flush leaves the old pair byte for byte, or no pair where there was none, and no
// work or kept file; without a failure the new pair is in place.
TEST_F(DataFileRewriteTest, WithoutHardLinksAPairIsReplacedWholeOrNotAtAll)
{
    const std::string header = dir.file("LINE.PAR");
    const std::string newData = dir.file("LINE.partial.DAT"), newHeader = dir.file("LINE.partial.PAR");
    const std::vector<unsigned char> oldData(100, 1), oldHeader(50, 2), dataBytes(300, 3), headerBytes(60, 4);
    auto folderNames = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir.path())) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    for (bool oldPair : {true, false}) {
        // Two renames aside (an old pair only), then the header's and the data's.
        const int renames = oldPair ? 4 : 2;
        for (int before = -2; before <= renames; ++before) {
            const bool fsync = before == -2;
            SCOPED_TRACE(std::string(oldPair ? "old pair" : "no old pair") + ", renames passing " +
                         std::to_string(before));
            for (const auto& e : fs::directory_iterator(dir.path())) fs::remove_all(e.path());
            if (oldPair) {
                WriteFileBytes(data, oldData);
                WriteFileBytes(header, oldHeader);
            }
            WriteFileBytes(newData, dataBytes);
            WriteFileBytes(newHeader, headerBytes);
            InjectedWriteFailures.FailLink = true;
            InjectedWriteFailures.FailFsync = fsync;
            InjectedWriteFailures.RenamesBeforeFailure = fsync ? -1 : before;
            std::string failure;
            const bool ok = ReplaceDataFilePair(newData, newHeader, data, header, &failure);
            ResetWriteFailures();
            const bool fails = fsync || (before >= 0 && before < renames);
            EXPECT_EQ(ok, !fails) << failure;
            if (!fails) {
                EXPECT_EQ(FileBytes(data), dataBytes);
                EXPECT_EQ(FileBytes(header), headerBytes);
                EXPECT_EQ(folderNames(), (std::vector<std::string>{"LINE.DAT", "LINE.PAR"}));
            } else if (oldPair) {
                EXPECT_EQ(FileBytes(data), oldData);
                EXPECT_EQ(FileBytes(header), oldHeader);
                EXPECT_EQ(folderNames(), (std::vector<std::string>{"LINE.DAT", "LINE.PAR"}));
                EXPECT_NE(failure.find("Input/output error"), std::string::npos) << failure;
            } else {
                EXPECT_EQ(folderNames(), std::vector<std::string>{});
            }
        }
    }
}

TEST_F(DataFileRewriteTest, AWriteProtectedDataFileIsNotReplaced)
{
    // The folder may be written; the file says no (and binds the super-user here too).
    writeThreeEnsembles();
    const auto before = FileBytes(data);
    fs::permissions(data, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    bool failed = false;
    RewriteDataFileViaWorkFile(data, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during replacing " + data + " - " + data +
                                                          " is write-protected"});
    EXPECT_EQ(FileBytes(data), before);
    EXPECT_FALSE(fs::exists(WorkFilePath));

    Dialogs().reset();
    const std::string copy = dir.file("COPY.DAT");
    WriteTestDataFile(copy, 2, 3, 4, [](int, TraceHeader&, float*) {});
    const auto copyBefore = FileBytes(copy);
    fs::permissions(copy, fs::perms::owner_read);
    EXPECT_FALSE(CopyDataFile(data, copy, false, 1.0f, 1.0f));
    EXPECT_EQ(FileBytes(copy), copyBefore);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during opening outputdatafile " + copy + " - " +
                                                          copy + " is write-protected"});
}

TEST_F(DataFileRewriteTest, RefusalsLeaveTheFileUntouched)
{
    // The work file itself (a name taken beforehand), a file that is not there, and a Cancel
    // during the rewrite.
    FixedWorkNameTail = "ITSELF00";
    const std::string work = dir.file("DUMMY-ITSELF00.DAT");
    writeThreeEnsembles();
    fs::copy_file(data, work);
    const auto before = FileBytes(work);
    bool failed = false;
    RewriteDataFileViaWorkFile(work, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(FileBytes(work), before);
    ASSERT_EQ(Dialogs().texts(),
              std::vector<std::string>{"error during opening outputdatafile " + work + " - it is the data file itself"});
    FixedWorkNameTail.clear();

    Dialogs().reset();
    RewriteDataFileViaWorkFile(dir.file("NONE.DAT"), failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during opening inputdatafile " + dir.file("NONE.DAT")});

    Dialogs().reset();
    RecordingProgress progress;
    progress.cancelAfterPumps = 3;
    RewriteDataFileViaWorkFile(data, failed);
    EXPECT_TRUE(failed);
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_EQ(FileBytes(data), before);
}

TEST_F(DataFileRewriteTest, TooLittleDiskSpaceIsReportedBeforeAnyWrite)
{
    writeThreeEnsembles();
    std::error_code ec;
    fs::resize_file(data, 1ULL << 42, ec); // a sparse 4-TB file
    if (ec) GTEST_SKIP() << "no sparse files here";
    bool failed = false;
    RewriteDataFileViaWorkFile(data, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"not enough space on disk"});
    EXPECT_EQ(Dialogs().messages()[0].buttons, static_cast<MessageButtons>(mbAbort));
    for (const auto& e : fs::directory_iterator(dir.path())) // no work file is left
        EXPECT_NE(e.path().filename().string().rfind("DUMMY", 0), 0u) << e.path();
}

TEST_F(DataFileRewriteTest, CopyScalesAndRefusesToCopyAFileOntoItself)
{
    WriteTestDataFile(data, 3, 3, 2, [](int i, TraceHeader& h, float* s) {
        h.Distance = i;
        s[1] = 4.0f * i;
        s[2] = -8.0f;
    });
    const std::string target = dir.file("COPY.DAT");
    ASSERT_TRUE(CopyDataFile(data, target, true, 1.0f, 4.0f));
    std::vector<float> samples;
    EXPECT_EQ(double(ReadTestTrace(target, 3, &samples).Distance), 3.0);
    EXPECT_EQ(samples, (std::vector<float>{3.0f, -2.0f}));

    // A denominator of 0 copies unscaled.
    ASSERT_TRUE(CopyDataFile(data, target, true, 1.0f, 0.0f));
    EXPECT_EQ(FileBytes(target), FileBytes(data));

    // The same file under the same or another spelling: nothing happens, the data stay.
    const auto before = FileBytes(data);
    fs::create_symlink(data, dir.file("link.DAT"));
    for (const std::string& same : {data, dir.path().string() + "/./LINE.DAT", dir.file("link.DAT")}) {
        EXPECT_FALSE(CopyDataFile(data, same, true, 2.0f, 1.0f)) << same;
        EXPECT_EQ(FileBytes(data), before) << same;
    }
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(DataFileRewriteTest, AFailedCopyKeepsTheOldTarget)
{
    WriteTestDataFile(data, 3, 400, 100, [](int i, TraceHeader&, float* s) { s[1] = static_cast<float>(i); });
    const std::string target = dir.file("OLD.DAT");
    WriteFileBytes(target, std::vector<unsigned char>(100, 7));
    bool ok = true;
    {
        FileSizeLimit limit(fs::file_size(data) / 2);
        ok = CopyDataFile(data, target, false, 1.0f, 1.0f);
    }
    EXPECT_FALSE(ok);
    EXPECT_TRUE(TraceWriteError);
    EXPECT_EQ(FileBytes(target), std::vector<unsigned char>(100, 7));
    EXPECT_EQ(WithoutWorkNameTails(Dialogs().texts()),
              std::vector<std::string>{"error during writing " + target + ".~new: File too large"});
    EXPECT_EQ(ReplacementFilesOf(target), std::vector<std::string>{});
}

TEST_F(DataFileRewriteTest, ResamplingOntoANewGrid)
{
    // 10 traces, increment 1 from position 0; 8 samples, 1 ns from 0.
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    TraceIncrement = 1.0f;
    TimeIncrement = 1.0f;
    XStart = 0;
    XEnd = 9;
    WriteTestDataFile(data, 3, 10, 8, [](int i, TraceHeader& h, float* s) {
        h.Distance = i - 1;
        for (int k = 1; k <= 8; ++k) s[k] = static_cast<float>(100 * i + k);
    });
    const std::string target = dir.file("LINE.05T");
    resetSharedState();
    ASSERT_TRUE(RewriteDataFileWithNewRange(data, target, 5, 4, 2.0f, 2.0f, 0.0f, 1.0f));
    EXPECT_EQ(SavedNumberOfTraces, 10);
    EXPECT_EQ(OutputSamplesPerTrace, 8);

    // Trace p comes from source trace 2p, sample s from source sample 2s - 1.
    ASSERT_TRUE(ReadHeaderOfDataFile(target));
    EXPECT_EQ(NumberOfTraces, 5);
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_EQ(TraceIncrement, 2.0f);
    EXPECT_EQ(TimeIncrement, 2.0f);
    EXPECT_EQ(XStart, 1.0);
    EXPECT_EQ(XEnd, 9.0);
    std::vector<float> samples;
    const TraceHeader t3 = ReadTestTrace(target, 3, &samples);
    EXPECT_EQ(int(t3.TraceNumber), 6);
    EXPECT_EQ(int(t3.SamplesInTrace), 4);
    EXPECT_EQ(samples, (std::vector<float>{601, 603, 605, 607}));
    EXPECT_EQ(int(ReadTestTrace(target, 5).TraceNumber), 10);

    // The source grid itself gives the file back; positions beyond the source are limited.
    const std::string same = dir.file("LINE.06T");
    ASSERT_TRUE(RewriteDataFileWithNewRange(data, same, 12, 8, 1.0f, 1.0f, 0.0f, 0.0f));
    for (int p = 1; p <= 10; ++p) EXPECT_EQ(int(ReadTestTrace(same, p).TraceNumber), p);
    EXPECT_EQ(int(ReadTestTrace(same, 12).TraceNumber), 10);

    // Onto itself: nothing.
    const auto before = FileBytes(data);
    EXPECT_FALSE(RewriteDataFileWithNewRange(data, data, 5, 4, 2.0f, 2.0f, 0.0f, 1.0f));
    EXPECT_EQ(FileBytes(data), before);
}

TEST_F(DataFileRewriteTest, ANewRangeReplacesAnOlderPairWholeOrNotAtAll)
{
    // The new data are complete before the header is written (3568 bytes): a limit between
    // the two fails the header, a smaller one the data; the older pair stays either way.
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    TraceIncrement = 1.0f;
    TimeIncrement = 1.0f;
    XStart = 0;
    XEnd = 9;
    WriteTestDataFile(data, 3, 10, 8, [](int i, TraceHeader&, float* s) { s[1] = static_cast<float>(i); });
    const std::string target = dir.file("LINE.05T");
    const std::string header = DataFilePairRule(target);
    const auto newData = static_cast<std::uint64_t>(5 * TraceRecordSizeFor(3, 4));
    ASSERT_LT(newData + 100, ParameterRecordSize);
    for (std::uint64_t limit : {newData / 2, newData + 100}) {
        SCOPED_TRACE(limit);
        Dialogs().reset();
        WriteFileBytes(target, std::vector<unsigned char>(100, 7));
        WriteFileBytes(header, std::vector<unsigned char>(ParameterRecordSize, 9));
        bool ok = true;
        {
            FileSizeLimit small(limit);
            ok = RewriteDataFileWithNewRange(data, target, 5, 4, 2.0f, 2.0f, 0.0f, 1.0f);
        }
        EXPECT_FALSE(ok);
        EXPECT_FALSE(Dialogs().texts().empty());
        EXPECT_EQ(FileBytes(target), std::vector<unsigned char>(100, 7));
        EXPECT_EQ(FileBytes(header), std::vector<unsigned char>(ParameterRecordSize, 9));
        for (const auto& e : fs::directory_iterator(dir.path()))
            EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();
    }
}

} // namespace

namespace {

int openDescriptors()
{
    int count = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

} // namespace

// The earlier file of a replacement is held open only until its blocks are freed: replacing a
// pair and a single file many times leaves no descriptor open for good.
TEST_F(DataFileRewriteTest, AReplacedFileIsLetGoOfOnceItIsReplaced)
{
    const std::string header = dir.file("LINE.PAR");
    const std::string newData = dir.file("LINE.partial.DAT"), newHeader = dir.file("LINE.partial.PAR");
    const std::vector<unsigned char> bytes(4096, 7);
    WriteFileBytes(data, bytes);
    WriteFileBytes(header, bytes);
    const auto replaceBoth = [&](int k) {
        WriteFileBytes(newData, bytes);
        WriteFileBytes(newHeader, bytes);
        ASSERT_TRUE(ReplaceDataFilePair(newData, newHeader, data, header)) << k;
        ReplacementOutput out(data);
        ASSERT_TRUE(out.create(1)) << k;
        ASSERT_TRUE(out.file.writeBytes(bytes.data(), bytes.size())) << k;
        ASSERT_TRUE(out.commit()) << k;
    };
    // The descriptors are closed on threads of their own: counted once every one of those
    // closes has returned (however long a loaded machine takes to run them). A first round
    // opens what the process keeps open for all runs (the record of its work names).
    const auto descriptorsLeft = [] {
        while (BlockReleasesUnderWay() > 0) std::this_thread::yield();
        return openDescriptors();
    };
    replaceBoth(0);
    const int before = descriptorsLeft();
    for (int k = 1; k <= 20; ++k) replaceBoth(k);
    EXPECT_EQ(descriptorsLeft(), before);
    EXPECT_EQ(FileBytes(data), bytes);
}
