// The worker threads of the heavy steps: the worker numbers stay below the count the caller
// sized its buffers for, whatever the setting says meanwhile; every item runs once; a step
// that honours Cancel lets the window's events run from its own thread during a batch and
// stops there.

#include "base/WorkerThreads.h"

#include "base/Progress.h"
#include "base/SharedState.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

bool SeveralCores() { return std::thread::hardware_concurrency() >= 2; }

// Some work of an item (a few microseconds), so that a batch outlasts a thread's wake-up.
double Busy(int item)
{
    double x = item;
    for (int i = 0; i < 20000; ++i) x = x * 0.999999 + 1.0;
    return x;
}

// Waits (at most 10 s) until a pool thread has taken an item too, so that the items run on
// several threads at once.
void AwaitSecondWorker(const std::atomic<int>& helpersSeen)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (helpersSeen.load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}

// Events of the window as a step lets them run: counts the pumps, notes their threads, and
// runs `onPump` in each.
class PumpRecorder : public SilentProgress {
public:
    void processEvents() override
    {
        {
            const std::lock_guard<std::mutex> guard(lock);
            threads.insert(std::this_thread::get_id());
        }
        ++pumps;
        if (onPump) onPump();
    }
    std::mutex lock;
    std::set<std::thread::id> threads;
    std::atomic<int> pumps{0};
    std::function<void()> onPump;
};

class WorkerThreadsTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        MaxWorkerThreads = 0;
        CancelRequested = false;
    }
};

// The worker numbers stay below the caller's count while the setting allows every core, and
// every item runs once.
TEST_F(WorkerThreadsTest, WorkersStayBelowTheCallersCount)
{
    MaxWorkerThreads = 0;
    for (const int threads : {1, 2, 3}) {
        SCOPED_TRACE(threads);
        constexpr int items = 4000;
        std::vector<std::atomic<int>> runs(items);
        std::atomic<int> highest{0}, helpersSeen{0};
        ParallelFor(items, threads, [&](int item, int worker) {
            if (worker > 0) ++helpersSeen;
            if (item == 0 && threads > 1 && SeveralCores()) AwaitSecondWorker(helpersSeen);
            int seen = highest.load();
            while (worker > seen && !highest.compare_exchange_weak(seen, worker)) {
            }
            ++runs[static_cast<std::size_t>(item)];
        });
        EXPECT_LT(highest.load(), threads);
        if (threads > 1 && SeveralCores()) {
            EXPECT_GT(helpersSeen.load(), 0) << "no pool thread took part";
        }
        for (int i = 0; i < items; ++i) ASSERT_EQ(runs[static_cast<std::size_t>(i)].load(), 1) << i;
    }
}

// Inside an item, a call runs on that thread alone, as worker 0.
TEST_F(WorkerThreadsTest, CallsInsideItemsRunOnTheirThread)
{
    std::atomic<int> outside{0};
    ParallelFor(8, 4, [&](int, int) {
        const std::thread::id self = std::this_thread::get_id();
        ParallelFor(50, 4, [&](int, int worker) {
            if (worker != 0 || std::this_thread::get_id() != self) ++outside;
        });
    });
    EXPECT_EQ(outside.load(), 0);
}

// A Cancel seen in a pump during the batch: the pumps come from the calling thread only, no
// item starts after it, and the call says so.
TEST_F(WorkerThreadsTest, CancelDuringABatchStopsItFromTheCallingThread)
{
    PumpRecorder window;
    SetProgressReporter(&window);
    // The first pump comes before the items; the Cancel in the next, during them.
    window.onPump = [&window] {
        if (window.pumps.load() >= 2) CancelRequested = true;
    };
    CancelRequested = false;
    constexpr int items = 20000;
    std::atomic<int> done{0}, stoppedSeen{0}, helpersSeen{0};
    std::atomic<double> sink{0.0};
    const bool finished = ParallelForUntilCancel(items, 4, [&](int item, int worker) {
        if (worker > 0) ++helpersSeen;
        if (item == 0 && SeveralCores()) AwaitSecondWorker(helpersSeen);
        sink = Busy(item);
        if (ParallelWorkStopped()) ++stoppedSeen;
        ++done;
    });
    EXPECT_FALSE(finished);
    EXPECT_LT(done.load(), items);
    EXPECT_GE(window.pumps.load(), 2);
    EXPECT_EQ(window.threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

// Without a Cancel every item runs and the call says so; nested inside another call's items,
// no pump runs (those threads are not the window's).
TEST_F(WorkerThreadsTest, WithoutCancelEveryItemRunsAndNestedCallsDoNotPump)
{
    PumpRecorder window;
    SetProgressReporter(&window);
    CancelRequested = false;
    std::atomic<int> done{0};
    std::atomic<double> sink{0.0};
    EXPECT_TRUE(ParallelForUntilCancel(2000, 3, [&](int item, int) {
        sink = Busy(item);
        ++done;
    }));
    EXPECT_EQ(done.load(), 2000);
    EXPECT_GE(window.pumps.load(), 1);

    window.pumps = 0;
    ParallelFor(6, 3, [&](int, int) { ParallelForUntilCancel(10, 3, [](int, int) { ParallelWorkStopped(); }); });
    EXPECT_EQ(window.pumps.load(), 0);
    EXPECT_FALSE(ParallelWorkStopped()); // outside any call
}

} // namespace

// The task beside the items runs once on the calling thread, before the caller takes an item
// (on one thread: before every item), while the pool's threads work on items; every item runs
// once; an exception of the task reaches the caller after the items have stopped; the time
// inside the calls grows.
TEST_F(WorkerThreadsTest, TheTaskBesideTheItemsRunsOnTheCallingThreadFirst)
{
    for (const int threads : {1, 4}) {
        SCOPED_TRACE(threads);
        std::atomic<int> callerItemsBeforeTask{0}, taskRuns{0};
        std::atomic<bool> taskDone{false};
        std::vector<std::atomic<int>> runs(200);
        const std::thread::id caller = std::this_thread::get_id();
        std::thread::id taskThread;
        const double before = ParallelForSeconds(), cpuBefore = ParallelForCpuSeconds();
        ParallelForBeside(
            200, threads,
            [&] {
                taskThread = std::this_thread::get_id();
                ++taskRuns;
                taskDone = true;
            },
            [&](int item, int worker) {
                if (worker == 0 && !taskDone) ++callerItemsBeforeTask;
                ++runs[static_cast<std::size_t>(item)];
                Busy(item);
            });
        EXPECT_EQ(taskRuns.load(), 1);
        EXPECT_EQ(taskThread, caller);
        EXPECT_EQ(callerItemsBeforeTask.load(), 0);
        for (const auto& r : runs) EXPECT_EQ(r.load(), 1);
        EXPECT_GT(ParallelForSeconds(), before);
        EXPECT_GT(ParallelForCpuSeconds(), cpuBefore);

        std::atomic<int> items{0};
        EXPECT_THROW(ParallelForBeside(
                         50, threads, [] { throw std::runtime_error("task"); }, [&](int, int) { ++items; }),
                     std::runtime_error);
        if (threads == 1) {
            EXPECT_EQ(items.load(), 0); // on one thread nothing runs after the task failed
        }
    }
}
