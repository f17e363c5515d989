#include "base/WorkerThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// Set while a thread works on ParallelFor's items: work it starts inside runs on it alone.
thread_local bool insideParallelWork = false;
} // namespace

int WorkerThreadCount()
{
    if (insideParallelWork) return 1;
    const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return MaxWorkerThreads <= 0 ? cores : std::min(MaxWorkerThreads, cores);
}

int WorkerThreadsFor(int count) { return std::max(1, std::min(WorkerThreadCount(), count)); }

void ParallelFor(int count, const std::function<void(int item, int worker)>& body)
{
    if (count <= 0) return;
    const int threads = WorkerThreadsFor(count);
    if (threads == 1) {
        for (int i = 0; i < count; ++i) body(i, 0);
        return;
    }
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex failureLock;
    const auto work = [&](int worker) {
        const bool outer = insideParallelWork;
        insideParallelWork = true;
        try {
            for (int i = next.fetch_add(1); i < count && !stop.load(std::memory_order_relaxed); i = next.fetch_add(1))
                body(i, worker);
        } catch (...) {
            stop = true;
            const std::lock_guard<std::mutex> guard(failureLock);
            if (!failure) failure = std::current_exception();
        }
        insideParallelWork = outer;
    };
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<std::size_t>(threads - 1));
    try {
        for (int w = 1; w < threads; ++w) helpers.emplace_back(work, w);
    } catch (...) {
        // No more threads to be had: the ones started and the caller share the items.
    }
    work(0);
    for (std::thread& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
}

void resetWorkerThreadsState() { MaxWorkerThreads = 0; }
