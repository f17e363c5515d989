#include "base/RecordFile.h"

#include "BaseTestSupport.h"

#include <filesystem>
#include <numeric>

namespace {
std::vector<unsigned char> Pattern(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
    return bytes;
}
class RecordFileTest : public BaseStateTest {};
} // namespace

TEST_F(RecordFileTest, PositionsAndSizesCountWholeRecords)
{
    const std::string name = dir.file("f.dat");
    WriteFileBytes(name, Pattern(10500));
    RecordFile f;
    ASSERT_TRUE(f.openRead(name, 1000));
    EXPECT_EQ(FilePos64(f), 0);
    EXPECT_EQ(FileSize64(f), 10); // the partial last record does not count
    std::vector<unsigned char> rec(1000);
    f.readRecord(rec.data());
    EXPECT_EQ(FilePos64(f), 1);
    SeekRecord64(f, 7);
    EXPECT_EQ(FilePos64(f), 7);
    EXPECT_EQ(IOResult(), 0);
}

TEST_F(RecordFileTest, RecordNumbersAndPositionsAre64Bit)
{
    const std::string name = dir.file("big.dat");
    RecordFile f;
    ASSERT_TRUE(f.create(name, 1000));
    SeekRecord64(f, 3000000);
    std::vector<unsigned char> rec(1000, 0xAB);
    ASSERT_TRUE(f.writeRecord(rec.data()));
    EXPECT_EQ(FilePos64(f), 3000001);
    EXPECT_EQ(FileSize64(f), 3000001);
    EXPECT_EQ(f.byteSize(), 3000001000LL);
    f.close();
    // The record landed at byte 3,000,000,000, beyond 2^31.
    std::ifstream in(name, std::ios::binary);
    in.seekg(3000000000LL - 1);
    char around[2] = {1, 1};
    in.read(around, 2);
    EXPECT_EQ(around[0], 0);
    EXPECT_EQ(static_cast<unsigned char>(around[1]), 0xAB);
}

TEST_F(RecordFileTest, AFileNeverOpenedReportsNotOpen)
{
    RecordFile f;
    EXPECT_EQ(FileSize64(f), 4294967295LL);
    EXPECT_EQ(IOResult(), IoFileNotOpen);
    EXPECT_EQ(FilePos64(f), 4294967295LL);
    EXPECT_EQ(IOResult(), IoFileNotOpen);
    SeekRecord64(f, 1);
    EXPECT_EQ(IOResult(), IoFileNotOpen);
    EXPECT_EQ(IOResult(), 0); // reading the result clears it
}

TEST_F(RecordFileTest, RecordCutShortAtTheEndReadsMissingBytesAsZero)
{
    const std::string name = dir.file("f.dat");
    WriteFileBytes(name, Pattern(250));
    RecordFile f;
    ASSERT_TRUE(f.openRead(name, 100));
    std::vector<unsigned char> rec(100);
    f.readRecord(rec.data());
    f.readRecord(rec.data());
    EXPECT_FALSE(EofFile(f));
    EXPECT_EQ(f.readRecord(rec.data()), 50u);
    EXPECT_EQ(IOResult(), IoReadPastEnd);
    const auto whole = Pattern(250);
    EXPECT_TRUE(std::equal(rec.begin(), rec.begin() + 50, whole.begin() + 200));
    EXPECT_TRUE(std::all_of(rec.begin() + 50, rec.end(), [](unsigned char b) { return b == 0; }));
    EXPECT_TRUE(EofFile(f));
    // Past the end nothing is read and nothing of the last record shows through.
    std::fill(rec.begin(), rec.end(), 0x55);
    EXPECT_EQ(f.readRecord(rec.data()), 0u);
    EXPECT_TRUE(std::all_of(rec.begin(), rec.end(), [](unsigned char b) { return b == 0; }));
}

TEST_F(RecordFileTest, BufferedReadsFollowSeeksAndWrites)
{
    const std::string name = dir.file("f.dat");
    constexpr std::size_t Size = 37;
    constexpr int Count = 60000; // more than one read buffer
    auto bytes = Pattern(Size * Count);
    WriteFileBytes(name, bytes);
    RecordFile f;
    ASSERT_TRUE(f.open(name, FileOpenMode::ReadWrite, Size));
    std::vector<unsigned char> rec(Size);
    auto expectRecord = [&](int k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(FilePos64(f), k);
        f.readRecord(rec.data());
        EXPECT_TRUE(std::equal(rec.begin(), rec.end(), bytes.begin() + k * Size));
    };
    for (int k = 0; k < Count; ++k) expectRecord(k);
    EXPECT_TRUE(EofFile(f));
    for (int k : {5, 4, 59999, 30000, 30001, 100, 40000, 40001, 40002}) {
        SeekRecord64(f, k);
        expectRecord(k);
    }
    // Read a run, write into its middle, read again: the new bytes are seen.
    SeekRecord64(f, 1000);
    expectRecord(1000);
    std::vector<unsigned char> changed(Size, 0xEE);
    SeekRecord64(f, 1001);
    ASSERT_TRUE(f.writeRecord(changed.data()));
    std::copy(changed.begin(), changed.end(), bytes.begin() + 1001 * Size);
    SeekRecord64(f, 1000);
    expectRecord(1000);
    expectRecord(1001);
    expectRecord(1002);
    EXPECT_EQ(IOResult(), 0);
}

TEST_F(RecordFileTest, RecordsCanBeTakenStraightFromTheReadBuffer)
{
    const std::string name = dir.file("f.dat");
    constexpr std::size_t Size = 1000;
    constexpr int Count = 2500; // several read buffers, the last record cut short
    const auto bytes = Pattern(Size * Count - 10);
    WriteFileBytes(name, bytes);
    RecordFile f;
    ASSERT_TRUE(f.openRead(name, Size));
    std::vector<unsigned char> rec(Size);
    for (int k = 0; k < Count; ++k) {
        SCOPED_TRACE(k);
        const unsigned char* view = f.nextBufferedRecord();
        if (!view) {
            // Only where a record straddles the end of the buffer or the file.
            ASSERT_EQ(FilePos64(f), k);
            f.readRecord(rec.data());
            view = rec.data();
        }
        const std::size_t whole = std::min(Size, bytes.size() - k * Size);
        ASSERT_TRUE(std::equal(view, view + whole, bytes.begin() + k * Size));
    }
    EXPECT_TRUE(EofFile(f));
    // After a jump a record is read alone; going on from there uses the buffer again.
    SeekRecord64(f, 17);
    EXPECT_EQ(f.nextBufferedRecord(), nullptr);
    EXPECT_EQ(FilePos64(f), 17);
    f.readRecord(rec.data());
    const unsigned char* next = f.nextBufferedRecord();
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(std::equal(next, next + Size, bytes.begin() + 18 * Size));
    EXPECT_EQ(FilePos64(f), 19);
}

TEST_F(RecordFileTest, OpeningForReadingFindsANameInOtherLetterCase)
{
    WriteFileBytes(dir.file("line1.par"), Pattern(10));
    RecordFile f;
    EXPECT_TRUE(f.openRead(dir.file("LINE1.PAR"), 1));
    EXPECT_FALSE(RecordFile().openRead(dir.file("none.par"), 1));
    EXPECT_NE(IOResult(), 0);
    // Writing that name replaces the existing file instead of adding a second one.
    f.close();
    ASSERT_TRUE(f.create(dir.file("LINE1.PAR"), 1));
    f.close();
    EXPECT_FALSE(std::filesystem::exists(dir.file("LINE1.PAR")));
    EXPECT_EQ(std::filesystem::file_size(dir.file("line1.par")), 0u);
}

TEST_F(RecordFileTest, WriteErrorsAreReported)
{
    // A full device, every write handed over at once: each fails with the disk-full result.
    RecordFile full;
    if (full.create("/dev/full", 16)) {
        full.setWriteBuffer(0);
        std::vector<unsigned char> rec(16, 1);
        EXPECT_FALSE(full.writeRecord(rec.data()));
        EXPECT_EQ(IOResult(), IoDiskFull);
    }
    // A file open for reading only cannot be written.
    WriteFileBytes(dir.file("r.dat"), Pattern(32));
    RecordFile f;
    ASSERT_TRUE(f.openRead(dir.file("r.dat"), 16));
    std::vector<unsigned char> rec(16, 1);
    EXPECT_FALSE(f.writeRecord(rec.data()));
    EXPECT_EQ(IOResult(), IoNotOpenForOutput);
}

TEST_F(RecordFileTest, WriteBehindGathersContinuingWritesAndKeepsEveryByte)
{
    const std::string name = dir.file("wb.dat");
    const std::vector<unsigned char> bytes = Pattern(100 * 37);
    RecordFile f;
    ASSERT_TRUE(f.create(name, 37));
    f.setWriteBuffer(256); // smaller than the whole, larger than a record
    for (int k = 0; k < 100; ++k) ASSERT_TRUE(f.writeRecord(bytes.data() + 37 * k));
    EXPECT_EQ(FileSize64(f), 100) << "a size query sees the gathered records";
    // A write elsewhere and a read back hand the gathered bytes over in order.
    std::vector<unsigned char> patch(37, 0xEE);
    SeekRecord64(f, 3);
    ASSERT_TRUE(f.writeRecord(patch.data()));
    std::vector<unsigned char> back(37);
    SeekRecord64(f, 3);
    f.readRecord(back.data());
    EXPECT_EQ(back, patch);
    SeekRecord64(f, 100);
    ASSERT_TRUE(f.writeRecord(patch.data()));
    EXPECT_TRUE(f.flush());
    f.close();
    std::vector<unsigned char> expected = bytes;
    std::copy(patch.begin(), patch.end(), expected.begin() + 3 * 37);
    expected.insert(expected.end(), patch.begin(), patch.end());
    std::ifstream in(name, std::ios::binary);
    const std::vector<unsigned char> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(onDisk, expected);
    EXPECT_EQ(IOResult(), 0);
}

TEST_F(RecordFileTest, WriteBehindReportsAFailedHandOverAtFlush)
{
    RecordFile full;
    if (!full.create("/dev/full", 16)) GTEST_SKIP() << "no /dev/full";
    full.setWriteBuffer(1024);
    std::vector<unsigned char> rec(16, 1);
    EXPECT_TRUE(full.writeRecord(rec.data())) << "gathered, not yet handed over";
    EXPECT_FALSE(full.flush());
    EXPECT_EQ(IOResult(), IoDiskFull);
}

TEST_F(RecordFileTest, WritesAreGatheredUntilClose)
{
    // 12000 bytes, and 900000 bytes in records of 1000 (the gathering block grows on the way
    // and keeps what it holds): both less than one block of 1 MiB.
    const struct {
        std::size_t record;
        int count;
    } cases[] = {{12, 1000}, {1000, 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        const std::string name = dir.file("gathered" + std::to_string(c.record) + ".dat");
        const std::vector<unsigned char> bytes = Pattern(c.record * static_cast<std::size_t>(c.count));
        RecordFile f;
        ASSERT_TRUE(f.create(name, c.record));
        for (int k = 0; k < c.count; ++k) ASSERT_TRUE(f.writeRecord(bytes.data() + c.record * static_cast<std::size_t>(k)));
        EXPECT_EQ(std::filesystem::file_size(name), 0u) << "less than one block";
        EXPECT_EQ(FileSize64(f), c.count);
        EXPECT_TRUE(f.close());
        std::ifstream in(name, std::ios::binary);
        const std::vector<unsigned char> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(onDisk, bytes);
        EXPECT_EQ(IOResult(), 0);
    }
}

// Where the gathered bytes of a full device are handed over, and that the failure stays with
// the file even when the caller clears the I/O result before its next write.
TEST_F(RecordFileTest, AFailedHandOverIsAWriteErrorUntilClose)
{
    const std::vector<unsigned char> rec(16, 1);
    struct Case {
        const char* handOver;
        bool (*act)(RecordFile&);
    };
    const Case cases[] = {
        {"close", [](RecordFile& f) { return f.close(); }},
        {"flush", [](RecordFile& f) { return f.flush(); }},
        {"seek elsewhere", [](RecordFile& f) {
             SeekRecord64(f, 0);
             return f.writeError() == 0;
         }},
    };
    for (const Case& c : cases) {
        RecordFile full;
        if (!full.create("/dev/full", 16)) GTEST_SKIP() << "no /dev/full";
        ClearIOResult();
        ASSERT_TRUE(full.writeRecord(rec.data())) << c.handOver;
        ASSERT_TRUE(full.writeRecord(rec.data())) << c.handOver;
        EXPECT_FALSE(c.act(full)) << c.handOver;
        EXPECT_EQ(IOResult(), IoDiskFull) << c.handOver;
        if (!full.isOpen()) continue; // close: nothing further to write
        EXPECT_EQ(full.writeError(), IoDiskFull) << c.handOver;
        EXPECT_FALSE(full.writeRecord(rec.data())) << c.handOver;
        EXPECT_EQ(IOResult(), IoDiskFull) << c.handOver;
        EXPECT_FALSE(full.close()) << c.handOver;
        EXPECT_EQ(IOResult(), IoDiskFull) << c.handOver;
    }
}

// Records built in their place in the gathered block, between records written the usual way,
// through many block hand-overs (with and without the writer thread), and a record built in a
// slot but not committed: the file holds exactly the committed records in order.
TEST_F(RecordFileTest, RecordsBuiltInTheirSlotsAreWrittenLikeWrittenRecords)
{
    constexpr std::size_t Size = 37;
    constexpr int Count = 500;
    const std::vector<unsigned char> bytes = Pattern(Size * Count);
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background);
        const std::string name = dir.file(background ? "slots_bg.dat" : "slots.dat");
        RecordFile f;
        ASSERT_TRUE(f.create(name, Size));
        f.setWriteBuffer(256); // a hand-over every few records
        f.setBackgroundTransfer(background);
        for (int k = 0; k < Count; ++k) {
            const unsigned char* rec = bytes.data() + Size * static_cast<std::size_t>(k);
            if (k % 3 == 0) {
                ASSERT_TRUE(f.writeRecord(rec));
                continue;
            }
            if (k % 7 == 0) {
                unsigned char* dropped = f.recordSlot();
                ASSERT_NE(dropped, nullptr);
                std::fill(dropped, dropped + Size, 0xEE); // never committed
            }
            unsigned char* slot = f.recordSlot();
            ASSERT_NE(slot, nullptr);
            std::copy(rec, rec + Size, slot);
            f.commitRecordSlot();
            ASSERT_EQ(FilePos64(f), k + 1);
        }
        EXPECT_TRUE(f.close());
        std::ifstream in(name, std::ios::binary);
        const std::vector<unsigned char> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(onDisk, bytes);
        EXPECT_EQ(IOResult(), 0);
    }
    // On a full device the failed hand-over gives no slot, and the write the caller then makes
    // reports the failure.
    RecordFile full;
    if (!full.create("/dev/full", 16)) GTEST_SKIP() << "no /dev/full";
    full.setWriteBuffer(32);
    for (int k = 0; k < 2; ++k) {
        unsigned char* slot = full.recordSlot();
        ASSERT_NE(slot, nullptr);
        full.commitRecordSlot();
    }
    EXPECT_EQ(full.recordSlot(), nullptr);
    EXPECT_EQ(IOResult(), IoDiskFull);
    const std::vector<unsigned char> rec(16, 1);
    EXPECT_FALSE(full.writeRecord(rec.data()));
    EXPECT_EQ(IOResult(), IoDiskFull);
}
