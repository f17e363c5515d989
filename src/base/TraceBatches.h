#pragma once
// The frame of the heavy steps that move traces through the worker threads in batches: the
// calling thread reads a batch's input and writes its results in file order, beside the worker
// threads' work on the batch between, so that reading and writing overlap the work.

#include <functional>

// The traces 0..Count-1 go in batches of Batch (the last one shorter); a batch [first,
// first + n) keeps its input and results in buffer `slot` (0 or 1, alternating from 0) from its
// Read to its Write. Per batch:
//   Items(first, n)      the items its work is split into (empty: n, one per trace);
//   Read(first, n, slot)  the calling thread, in batch order: the input that only this thread
//                         may make (records read from a file, shared models), beside the items
//                         of the batch before it, after the Write there (so it may reuse the
//                         slot that Write emptied);
//   Ready(first, n, slot) the calling thread, once Read and the batch before are done and
//                         before the items start (it may hand work to ParallelFor);
//   Work(first, n, item, worker, slot)  every item 0..Items - 1 on Threads threads (worker
//                         below Threads);
//   Write(first, n, slot) the calling thread, in batch order, beside the items of the batch
//                         after it (or after the last); false stops the run (a failed write).
// Any of them but Work may be empty. With UntilCancel, window events run during the items as
// ParallelForBesideUntilCancel lets them, and a Cancel stops the run after that batch's Read
// and the Write before it: the batch and those after it are not written. False when a Cancel
// or a Write stopped the run: no batch is read or written after it.
struct TraceBatches {
    int Count = 0, Batch = 1, Threads = 1;
    bool UntilCancel = false;
    std::function<int(int first, int n)> Items;
    std::function<void(int first, int n, int slot)> Read, Ready;
    std::function<void(int first, int n, int item, int worker, int slot)> Work;
    std::function<bool(int first, int n, int slot)> Write;
};
bool RunTraceBatches(const TraceBatches& frame);
