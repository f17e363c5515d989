#include "base/TraceBatches.h"

#include "base/WorkerThreads.h"

#include <algorithm>

bool RunTraceBatches(const TraceBatches& f)
{
    if (f.Count <= 0) return true;
    const int batch = std::max(f.Batch, 1);
    const auto sizeOf = [&](int first) { return std::min(batch, f.Count - first); };
    if (f.Read) f.Read(0, sizeOf(0), 0);
    int waiting = -1; // the first trace of the batch worked on and not yet written
    bool written = true;
    int slot = 0;
    for (int first = 0; first < f.Count; first += batch, slot ^= 1) {
        const int n = sizeOf(first), next = first + n;
        if (f.Ready) f.Ready(first, n, slot);
        // The batch before leaves slot ^ 1 as it is written; the batch after takes it.
        const std::function<void()> beside = [&] {
            if (waiting >= 0 && f.Write) written = f.Write(waiting, sizeOf(waiting), slot ^ 1);
            if (written && next < f.Count && f.Read) f.Read(next, sizeOf(next), slot ^ 1);
        };
        const std::function<void(int, int)> body = [&](int item, int worker) { f.Work(first, n, item, worker, slot); };
        const int items = f.Items ? f.Items(first, n) : n;
        bool finished = true;
        if (f.UntilCancel)
            finished = ParallelForBesideUntilCancel(items, f.Threads, beside, body);
        else
            ParallelForBeside(items, f.Threads, beside, body);
        if (!finished || !written) return false;
        waiting = first;
    }
    return !f.Write || f.Write(waiting, sizeOf(waiting), slot ^ 1);
}
