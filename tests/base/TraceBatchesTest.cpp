// The batch frame of the heavy steps: the calling thread reads and writes the batches in file
// order, each batch's Read after the Write of the batch that left its buffer, so that two
// buffers carry every trace through unmixed on any number of threads; a Cancel during a later
// batch, or a failed write, leaves the batches before written and nothing after.

#include "base/TraceBatches.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/WorkerThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// The window's events as a step lets them run: counts them and runs `onPump` in each.
class BatchWindowEvents : public SilentProgress {
public:
    void processEvents() override
    {
        ++pumps;
        if (onPump) onPump();
    }
    std::atomic<int> pumps{0};
    std::function<void()> onPump;
};

// Ten traces in batches of four (the last of two): every trace's input is read into its batch's
// buffer, each item doubles its trace there, and the buffer's results are kept in the order
// written; the calling thread's calls are logged.
struct TenTraces {
    static constexpr int Traces = 10, Batch = 4;
    std::vector<int> buffer[2];
    std::vector<int> file;
    std::vector<std::string> log;
    std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> foreignCalls{0};
    std::atomic<int> workedInBatch[3] = {};

    TraceBatches frame(int threads)
    {
        for (auto& b : buffer) b.assign(Batch, -1);
        const auto note = [this](const char* what, int first, int n, int slot) {
            if (std::this_thread::get_id() != caller) ++foreignCalls;
            log.push_back(std::string(what) + std::to_string(first) + "+" + std::to_string(n) + "@" +
                          std::to_string(slot));
        };
        TraceBatches f;
        f.Count = Traces;
        f.Batch = Batch;
        f.Threads = threads;
        f.Read = [this, note](int first, int n, int slot) {
            note("R", first, n, slot);
            for (int i = 0; i < n; ++i) buffer[slot][static_cast<std::size_t>(i)] = 100 + first + i;
        };
        f.Ready = [note](int first, int n, int slot) { note("Y", first, n, slot); };
        f.Work = [this](int first, int, int item, int, int slot) {
            ++workedInBatch[first / Batch];
            buffer[slot][static_cast<std::size_t>(item)] *= 2;
        };
        f.Write = [this, note](int first, int n, int slot) {
            note("W", first, n, slot);
            for (int i = 0; i < n; ++i) file.push_back(buffer[slot][static_cast<std::size_t>(i)]);
            return true;
        };
        return f;
    }
};

class TraceBatchesTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        CancelRequested = false;
        WorkerPumpInterval = 50;
    }
};

// Batch b's Read comes beside the items of batch b - 1, after the Write of batch b - 2 that
// emptied its buffer; every trace comes out of its own input, in file order, on 1 and 3 threads.
TEST_F(TraceBatchesTest, BatchesAreReadAndWrittenInOrderThroughTwoBuffers)
{
    const std::vector<std::string> order = {"R0+4@0", "Y0+4@0", "R4+4@1", "Y4+4@1", "W0+4@0",
                                            "R8+2@0", "Y8+2@0", "W4+4@1", "W8+2@0"};
    const std::vector<int> doubled = {200, 202, 204, 206, 208, 210, 212, 214, 216, 218};
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        TenTraces t;
        EXPECT_TRUE(RunTraceBatches(t.frame(threads)));
        EXPECT_EQ(t.log, order);
        EXPECT_EQ(t.file, doubled);
        EXPECT_EQ(t.foreignCalls.load(), 0);
    }
}

// A Cancel seen during the second batch: the first is still written beside it and the third
// read, but nothing is worked on or written after; the result says so. A frame that does not honour
// Cancel lets no window events run and writes everything.
TEST_F(TraceBatchesTest, CancelDuringALaterBatchWritesTheBatchesBeforeAndNothingAfter)
{
    WorkerPumpInterval = 0;
    for (const int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        BatchWindowEvents window;
        SetProgressReporter(&window);
        CancelRequested = false;
        TenTraces t;
        // The click comes once the second batch is ready: in the pump before its items.
        window.onPump = [&t] {
            if (!t.log.empty() && t.log.back() == "Y4+4@1") CancelRequested = true;
        };
        TraceBatches f = t.frame(threads);
        f.UntilCancel = true;
        EXPECT_FALSE(RunTraceBatches(f));
        const std::vector<std::string> order = {"R0+4@0", "Y0+4@0", "R4+4@1", "Y4+4@1", "W0+4@0", "R8+2@0"};
        EXPECT_EQ(t.log, order);
        EXPECT_EQ(t.file, (std::vector<int>{200, 202, 204, 206}));
        EXPECT_EQ(t.workedInBatch[2].load(), 0);
        EXPECT_GT(window.pumps.load(), 0);

        window.pumps = 0;
        CancelRequested = false;
        TenTraces all;
        window.onPump = [] { CancelRequested = true; };
        EXPECT_TRUE(RunTraceBatches(all.frame(threads)));
        EXPECT_EQ(all.file.size(), 10u);
        EXPECT_EQ(window.pumps.load(), 0);
        SetProgressReporter(nullptr);
    }
}

// A write that fails stops the run: the batch after it is neither read nor worked on, and no
// later batch is written.
TEST_F(TraceBatchesTest, AFailedWriteStopsTheRun)
{
    TenTraces t;
    TraceBatches f = t.frame(2);
    const auto write = f.Write;
    f.Write = [&write](int first, int n, int slot) { return write(first, n, slot) && first != 4; };
    EXPECT_FALSE(RunTraceBatches(f));
    const std::vector<std::string> order = {"R0+4@0", "Y0+4@0", "R4+4@1", "Y4+4@1",
                                            "W0+4@0", "R8+2@0", "Y8+2@0", "W4+4@1"};
    EXPECT_EQ(t.log, order);
    EXPECT_EQ(t.file.size(), 8u);

    TenTraces first;
    f = first.frame(1);
    f.Write = [&first](int at, int, int) {
        first.log.push_back("W" + std::to_string(at));
        return false;
    };
    EXPECT_FALSE(RunTraceBatches(f));
    EXPECT_EQ(first.log, (std::vector<std::string>{"R0+4@0", "Y0+4@0", "R4+4@1", "Y4+4@1", "W0"}));
    EXPECT_EQ(first.workedInBatch[2].load(), 0);
}

} // namespace
