// Work that would use a thread of its own when the system refuses to start one (a limit on
// processes or memory): the work is done on the calling thread, nothing waits forever and
// nothing ends the program.

#include "base/RecordFile.h"
#include "base/TraceMarkerTable.h"
#include "base/Transforms.h"
#include "base/WorkerThreads.h"

#include "DataFileFixture.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cerrno>
#include <dlfcn.h>
#include <pthread.h>
#include <tuple>

namespace {

std::atomic<bool> refuseThreadStarts{false};
std::atomic<int> refusedThreadStarts{0};

} // namespace

// Every thread of this test program starts here, std::thread and std::async included: while a
// test refuses them, the start fails as it does when the system has no thread to give.
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept
{
    if (refuseThreadStarts.load()) {
        ++refusedThreadStarts;
        return EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto create = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
    return create(thread, attributes, start, argument);
}

namespace {

class ThreadStartFailureTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        ForgetMarkerTables();
        refusedThreadStarts = 0;
        refuseThreadStarts = true;
    }
    void TearDown() override
    {
        refuseThreadStarts = false;
        ForgetMarkerTables();
        BaseStateTest::TearDown();
    }
};

std::vector<unsigned char> pattern(std::size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 13 + i / 241);
    return bytes;
}

} // namespace

// Writes handed on block after block (far more than the two the writer thread may have
// waiting) and the reads fetched ahead, each with no thread to take them.
TEST_F(ThreadStartFailureTest, TransfersBesideTheCallerAreDoneByTheCaller)
{
    constexpr std::size_t Size = 29;
    constexpr int Count = 400;
    const std::vector<unsigned char> bytes = pattern(Size * Count);
    const std::string name = dir.file("transfer.dat");
    {
        RecordFile f;
        ASSERT_TRUE(f.create(name, Size));
        f.setWriteBuffer(100); // a hand-over every few records
        f.setBackgroundTransfer(true);
        for (int k = 0; k < Count; ++k) ASSERT_TRUE(f.writeRecord(bytes.data() + Size * static_cast<std::size_t>(k)));
        EXPECT_TRUE(f.flush());
        EXPECT_TRUE(f.close());
    }
    EXPECT_EQ(FileBytes(name), bytes);
    RecordFile f;
    ASSERT_TRUE(f.openRead(name, Size));
    f.setBackgroundTransfer(true);
    std::vector<unsigned char> read(bytes.size());
    for (int k = 0; k < Count; ++k) f.readRecord(read.data() + Size * static_cast<std::size_t>(k));
    EXPECT_EQ(read, bytes);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(IOResult(), 0);
    EXPECT_GT(refusedThreadStarts.load(), 0);
}

// A written file asks for its thread at its first full block: a file that fits in one block
// never asks (it is written at its close), a longer one asks once and goes on without.
TEST_F(ThreadStartFailureTest, AWrittenFileAsksForItsThreadAtItsFirstFullBlock)
{
    constexpr std::size_t Size = 29;
    const std::vector<unsigned char> bytes = pattern(Size * 40);
    struct Case {
        int records;
        int asked;
    };
    for (const Case c : {Case{3, 0}, Case{4, 1}, Case{40, 1}}) { // the block holds 100 bytes: 3 records
        SCOPED_TRACE(c.records);
        refusedThreadStarts = 0;
        const std::string name = dir.file("short.dat");
        RecordFile f;
        ASSERT_TRUE(f.create(name, Size));
        f.setWriteBuffer(100);
        f.setBackgroundTransfer(true);
        for (int k = 0; k < c.records; ++k) ASSERT_TRUE(f.writeRecord(bytes.data() + Size * static_cast<std::size_t>(k)));
        EXPECT_TRUE(f.close());
        EXPECT_EQ(refusedThreadStarts.load(), c.asked);
        EXPECT_EQ(FileBytes(name), std::vector<unsigned char>(bytes.begin(), bytes.begin() + Size * static_cast<std::size_t>(c.records)));
    }
}

// The pass over a file's headers, started aside as the plot starts it and then made where it
// is needed.
TEST_F(ThreadStartFailureTest, TheMarkerTableIsMadeOnTheCallingThread)
{
    const std::string data = dir.file("LINE.DAT");
    WriteTestDataFile(data, 3, 3000, 4, [](int i, TraceHeader& h, float*) {
        if (i % 1000 == 7) h.Marker = static_cast<std::int16_t>(100 + i / 1000);
        h.Distance = 0.5 * i;
    });
    ForgetMarkerTables();
    StartMarkerTable(data);
    const TraceMarkerTable* t = MarkerTableOf(data);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Traces, 3000);
    std::vector<std::tuple<int, int, double>> markers;
    for (const MarkerTrace& m : t->Markers) markers.emplace_back(m.Trace, m.Marker, m.Distance);
    EXPECT_EQ(markers, (std::vector<std::tuple<int, int, double>>{{7, 100, 3.5}, {1007, 101, 503.5}, {2007, 102, 1003.5}}));
    EXPECT_GT(refusedThreadStarts.load(), 0);
}

// FFTW's threaded transforms of many lines (as the fk steps make them on long profiles): with
// no new thread to be had (FFTW's own would wait for them forever) they are done on the
// program's worker threads, with the values of one thread.
TEST_F(ThreadStartFailureTest, ThreadedTransformsOfManyLinesAreDoneOnTheThreadsThereAre)
{
    const int length = 256, lines = 64;
    std::vector<float> expected(2 * static_cast<std::size_t>(length * lines) + 1);
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<float>((i * 37) % 101) - 50.0f;
    std::vector<float> threaded = expected;
    // One line after the other on the calling thread.
    for (int l = 0; l < lines; ++l) ComplexFFT(expected.data() + 2 * static_cast<std::size_t>(l * length), length, 1);
    // The program's worker threads, started before the system refuses more (the pool is started
    // once for the program's life: the other tests of this program want it whole).
    refuseThreadStarts = false;
    ParallelFor(64, WorkerThreadCount(), [](int, int) {});
    refuseThreadStarts = true;
    const std::int64_t threshold = ThreadedTransformValues;
    const int maxThreads = MaxWorkerThreads;
    ThreadedTransformValues = 1;
    MaxWorkerThreads = 4;
    const bool done = ComplexFFTLines(threaded.data() + 1, {length, lines, length, 1}, 1, lines);
    ThreadedTransformValues = threshold;
    MaxWorkerThreads = maxThreads;
    EXPECT_TRUE(done);
    float largest = 0.0f;
    for (const float v : expected) largest = std::max(largest, std::fabs(v));
    for (std::size_t i = 1; i < expected.size(); ++i) ASSERT_NEAR(threaded[i], expected[i], 1e-5f * largest) << i;
}
