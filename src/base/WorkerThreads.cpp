#include "base/WorkerThreads.h"

#include "base/Progress.h"
#include "base/SharedState.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Set while a thread works on ParallelFor's items: work it starts inside runs on it alone.
thread_local bool insideParallelWork = false;

struct Job;

// The CPU time of the calling thread.
std::int64_t threadCpuNanoseconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}
// The call whose items this thread works on, and its worker number there.
thread_local Job* currentJob = nullptr;
thread_local int currentWorker = 0;

int coreCount() { return std::max(1, static_cast<int>(std::thread::hardware_concurrency())); }

// The items of one ParallelFor call, shared by the threads that work on them.
struct Job {
    const std::function<void(int, int)>* body = nullptr;
    int count = 0;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    // ParallelForUntilCancel from the step's own thread: worker 0 pumps and takes Cancel.
    bool pumps = false;
    const std::function<void()>* beforePump = nullptr;
    std::atomic<bool> cancelled{false};
    std::chrono::steady_clock::time_point lastPump{};
    // ParallelForBeside: the caller's own task before its items, and the time it took.
    const std::function<void()>* beside = nullptr;
    std::chrono::steady_clock::duration besideTime{};
    std::int64_t besideCpu = 0; // nanoseconds

    // On the calling thread of a pumping call: the events, when the last pump is long enough
    // ago, and a Cancel among them stops the call (which then lets no more events run).
    void poll(int worker)
    {
        if (!pumps || worker != 0 || cancelled) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - lastPump < std::chrono::milliseconds(WorkerPumpInterval)) return;
        lastPump = now;
        if (beforePump && *beforePump) (*beforePump)();
        PumpEvents();
        if (CancelRequested) {
            cancelled = true;
            stop = true;
        }
    }

    // The calling thread's part: the task beside the items, then items.
    void callerWork()
    {
        if (beside && *beside) {
            const auto start = std::chrono::steady_clock::now();
            const std::int64_t startCpu = threadCpuNanoseconds();
            try {
                (*beside)();
            } catch (...) {
                stop = true;
                const std::lock_guard<std::mutex> guard(failureLock);
                if (!failure) failure = std::current_exception();
            }
            besideTime = std::chrono::steady_clock::now() - start;
            besideCpu = threadCpuNanoseconds() - startCpu;
        }
        work(0);
    }

    void work(int worker)
    {
        const bool outer = insideParallelWork;
        Job* const outerJob = currentJob;
        const int outerWorker = currentWorker;
        insideParallelWork = true;
        currentJob = this;
        currentWorker = worker;
        try {
            for (int i = next.fetch_add(1); i < count && !stop.load(std::memory_order_relaxed); i = next.fetch_add(1)) {
                (*body)(i, worker);
                poll(worker);
            }
        } catch (...) {
            stop = true;
            const std::lock_guard<std::mutex> guard(failureLock);
            if (!failure) failure = std::current_exception();
        }
        insideParallelWork = outer;
        currentJob = outerJob;
        currentWorker = outerWorker;
    }
};

// Threads started on first use and kept for the program's life (one fewer than the cores: the
// caller is the last), so that a step's many short calls do not each start threads. Each call
// wakes as many as it uses and waits until they have left its items.
class Pool {
public:
    static Pool& instance()
    {
        static Pool* pool = new Pool(coreCount() - 1); // never destroyed: threads outlive statics
        return *pool;
    }
    int helpers() const { return static_cast<int>(threads_.size()); }

    // Runs job on the caller and `helpers` pool threads (false when another call is running).
    bool run(Job& job, int helpers)
    {
        std::unique_lock<std::mutex> busy(callLock_, std::try_to_lock);
        if (!busy.owns_lock()) return false;
        {
            const std::lock_guard<std::mutex> guard(lock_);
            job_ = &job;
            wanted_ = std::min(helpers, this->helpers());
            joined_ = 0;
            left_ = 0;
            ++generation_;
        }
        wake_.notify_all();
        job.callerWork();
        std::unique_lock<std::mutex> guard(lock_);
        // Helpers that have not joined yet are not waited for: they find no job left. While
        // the last items run on helpers, a pumping caller goes on pumping (and taking Cancel).
        const auto helpersDone = [&] { return left_ == joined_; };
        while (!helpersDone()) {
            if (!job.pumps) {
                done_.wait(guard, helpersDone);
                break;
            }
            if (done_.wait_for(guard, std::chrono::milliseconds(10), helpersDone)) break;
            guard.unlock();
            job.poll(0);
            guard.lock();
        }
        job_ = nullptr;
        wanted_ = 0;
        return true;
    }

private:
    explicit Pool(int count)
    {
        for (int w = 1; w <= count; ++w) {
            try {
                threads_.emplace_back([this] { loop(); });
            } catch (...) {
                break; // fewer threads to be had: the ones started share the work
            }
        }
        for (std::thread& t : threads_) t.detach();
    }
    void loop()
    {
        std::uint64_t seen = 0;
        std::unique_lock<std::mutex> guard(lock_);
        for (;;) {
            wake_.wait(guard, [&] { return generation_ != seen; });
            seen = generation_;
            if (job_ == nullptr || joined_ >= wanted_) continue;
            Job* job = job_;
            const int worker = ++joined_; // 1 .. wanted, as the caller sized its buffers
            guard.unlock();
            job->work(worker);
            guard.lock();
            ++left_;
            done_.notify_all();
        }
    }

    std::vector<std::thread> threads_;
    std::mutex callLock_, lock_;
    std::condition_variable wake_, done_;
    Job* job_ = nullptr;
    int wanted_ = 0, joined_ = 0, left_ = 0;
    std::uint64_t generation_ = 0;
};

} // namespace

int WorkerThreadCount()
{
    if (insideParallelWork) return 1;
    const int cores = coreCount();
    return MaxWorkerThreads <= 0 ? cores : std::min(MaxWorkerThreads, cores);
}

int WorkerThreadsFor(int count) { return std::max(1, std::min(WorkerThreadCount(), count)); }

namespace {

// The nanoseconds of the outermost calls, less their tasks beside the items.
std::atomic<std::int64_t> parallelNanoseconds{0}, parallelCpuNanoseconds{0};

// ParallelFor's run; pumps as ParallelForUntilCancel says, runs beside on the calling thread
// as ParallelForBeside says. False when a Cancel stopped it.
bool runItems(int count, int threads, const std::function<void(int item, int worker)>& body, bool pumps,
              const std::function<void()>* beforePump = nullptr, const std::function<void()>* beside = nullptr)
{
    if (count <= 0) {
        if (beside && *beside) (*beside)();
        return true;
    }
    const bool outermost = !insideParallelWork;
    const auto start = std::chrono::steady_clock::now();
    const std::int64_t startCpu = outermost ? threadCpuNanoseconds() : 0;
    Job job;
    job.body = &body;
    job.count = count;
    job.beforePump = beforePump;
    job.beside = beside;
    // Inside another call's items: on this thread alone, and the window's events are not ours.
    job.pumps = pumps && !insideParallelWork;
    threads = insideParallelWork ? 1 : std::clamp(threads, 1, count);
    // A pump before the items too, should the pool's threads take them all.
    job.poll(0);
    // One thread, or the pool busy with another caller's items: all on the calling thread.
    if (threads == 1 || !Pool::instance().run(job, threads - 1)) job.callerWork();
    if (outermost)
        parallelNanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now() - start - job.besideTime)
                                   .count();
    if (outermost) parallelCpuNanoseconds += threadCpuNanoseconds() - startCpu - job.besideCpu;
    if (job.failure) std::rethrow_exception(job.failure);
    return !job.cancelled;
}

} // namespace

void ParallelFor(int count, int threads, const std::function<void(int item, int worker)>& body)
{
    runItems(count, threads, body, false);
}

bool ParallelForUntilCancel(int count, int threads, const std::function<void(int item, int worker)>& body,
                            const std::function<void()>& beforePump)
{
    return runItems(count, threads, body, true, &beforePump);
}

void ParallelForBeside(int count, int threads, const std::function<void()>& beside,
                       const std::function<void(int item, int worker)>& body)
{
    runItems(count, threads, body, false, nullptr, &beside);
}

bool ParallelForBesideUntilCancel(int count, int threads, const std::function<void()>& beside,
                                  const std::function<void(int item, int worker)>& body,
                                  const std::function<void()>& beforePump)
{
    return runItems(count, threads, body, true, &beforePump, &beside);
}

double ParallelForSeconds() { return 1e-9 * static_cast<double>(parallelNanoseconds.load()); }

double ParallelForCpuSeconds() { return 1e-9 * static_cast<double>(parallelCpuNanoseconds.load()); }

bool ParallelWorkStopped()
{
    Job* const job = currentJob;
    if (job == nullptr) return false;
    job->poll(currentWorker);
    return job->cancelled.load(std::memory_order_relaxed);
}

int BatchOfTraces(int count, int samples, int threads)
{
    const std::int64_t bytesPerTrace = 4 * (static_cast<std::int64_t>(std::max(samples, 0)) + 2);
    const auto byMemory = static_cast<int>(std::min<std::int64_t>((std::int64_t(16) << 20) / bytesPerTrace, 256));
    return std::max(1, std::min(count, std::max(byMemory, 4 * threads)));
}

void resetWorkerThreadsState()
{
    MaxWorkerThreads = 0;
    WorkerPumpInterval = 50;
}
