#pragma once
// The worker threads of the heavy steps (migrations, fk transforms, semblance, 3D projection).
// A step splits its work into independent items (output traces, lines, frequencies) and hands
// them to ParallelFor from the thread that runs it; that thread works on items too and reports
// progress and polls Cancel between calls, so a call is kept to a batch that finishes soon.
// Each item is computed by the same code whatever thread takes it, so results do not depend
// on the number of threads unless a step says otherwise.

#include <functional>

// Program-wide cap on the threads of one step: 0 = one per core; 1 = everything on the
// calling thread. The settings window may change it while a step runs (between its batches):
// a step reads it once, at its start, and keeps that count to its end.
inline int MaxWorkerThreads = 0;

// The threads a step may use now: MaxWorkerThreads, or the number of cores when it is 0 or
// more than the cores (at least 1); 1 inside ParallelFor's items (no threads within threads).
int WorkerThreadCount();

// WorkerThreadCount() limited to count (at least 1): the threads a caller that has `count`
// items sizes its buffers for and hands to ParallelFor.
int WorkerThreadsFor(int count);

// Runs body(item, worker) for every item 0..count-1 on at most `threads` threads, of which the
// caller is one (fewer when count is smaller, when the pool has fewer, inside another call's
// items or while another caller has the pool). `threads` is the count the caller took once at
// its start (WorkerThreadCount()) and sized its per-worker buffers for: worker names the
// thread and is always below it (0 .. threads-1; 0 is the caller). Items are taken in rising
// order as threads become free. Returns when all are done; an exception thrown by a body is
// passed on to the caller once all threads have stopped (the items not yet taken are skipped).
void ParallelFor(int count, int threads, const std::function<void(int item, int worker)>& body);

// ParallelFor for a step that honours Cancel and whose items take long: the calling thread
// lets window events run (PumpEvents) after each of its items, at most every
// WorkerPumpInterval milliseconds, so that the window repaints and sees a Cancel click during
// the batch, not only after it; beforePump, when given, runs on the calling thread just before
// each pump (a step shows there how far the batch has come). Once CancelRequested is set that
// way, no further item is started, and items that call ParallelWorkStopped() may end early;
// the result is then false (the batch is incomplete and the step stops), else true. Nested
// inside another call's items it pumps nothing.
bool ParallelForUntilCancel(int count, int threads, const std::function<void(int item, int worker)>& body,
                            const std::function<void()>& beforePump = {});

// ParallelFor whose calling thread first runs `beside` (the writing of the previous batch's
// results, say) while the pool's threads start on the items, and then works on items too: the
// serial part of a step overlaps its parallel part. `beside` must touch nothing the items
// touch. An exception it throws stops the call and is passed on as a body's is. On one thread
// it runs first, then the items.
void ParallelForBeside(int count, int threads, const std::function<void()>& beside,
                       const std::function<void(int item, int worker)>& body);
// The same as ParallelForUntilCancel: `beside` runs to its end whatever Cancel says.
bool ParallelForBesideUntilCancel(int count, int threads, const std::function<void()>& beside,
                                  const std::function<void(int item, int worker)>& body,
                                  const std::function<void()>& beforePump = {});

// The wall-clock seconds the calling threads have spent inside ParallelFor's calls (of any
// kind, not nested) since the program started: a step's time beside it tells what part of
// the step runs on one thread only.
double ParallelForSeconds();
// The same in CPU seconds of the calling threads (on one thread: the CPU time of the items, which
// a loaded machine stretches far less than the wall-clock time).
double ParallelForCpuSeconds();

// The shortest time between two pumps of ParallelForUntilCancel's calling thread, in
// milliseconds (tests set 0: a pump at every chance).
inline int WorkerPumpInterval = 50;

// For an item of ParallelForUntilCancel that is long on its own, between its parts (often
// enough that a part takes well under a second): on the calling thread the same pump as
// between items; on any thread true once Cancel has stopped the call (the item may then end
// at once: its result is not used). False elsewhere.
bool ParallelWorkStopped();

// The output traces of `samples` samples a step computes in one call of ParallelFor, of
// `count` in all: enough to keep `threads` threads busy between two waits (up to 256), few
// enough that a batch's buffers stay near 16 MB; at least 1.
int BatchOfTraces(int count, int samples, int threads);

void resetWorkerThreadsState();
