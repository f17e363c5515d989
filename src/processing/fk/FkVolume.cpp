/*
 * Holds one complex volume over time, trace and line, and carries it from the profile file to the
 * fk domain, through Stolt migration and back. The loader sizes the volume in powers of two, fills
 * it from the traces in file order, tapers it on request and ends with the forward transform.
 * Migration then remaps each frequency line in place, and the inverse transform undoes the passes
 * in reverse order. All steps work on the shared FkVolume3D; the transforms and the migration
 * return without touching it when the sizes passed to them are not those it was created with.
 */
#include "processing/fk/FkVolume.h"

#include "base/NumericHelpers.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/Transforms.h"
#include "base/TraceBatches.h"
#include "base/WorkerThreads.h"
#include "platform/MemoryStatus.h"
#include "platform/MessageDialogs.h"
#include "processing/fk/FkArrays.h"
#include "processing/fk/ProfileWindow.h"
#include "processing/fk/StoltRemap.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

// The block comes from AllocateArrayValues, so it has to go back through std::free and not through
// delete.
void FkVolume::Release::operator()(std::complex<float>* values) const { std::free(values); }

// Makes an all-zero volume. The loader relies on the zeros: it writes only values the file has,
// and the padding in all three directions is what remains.
bool FkVolume::create(int NT, int NX, int NY)
{
    // The old block goes first, so that two volumes are not held at once. If the allocation then
    // fails, the sizes stay 0 and no transform takes the volume for a usable one.
    release();
    const std::size_t count =
        static_cast<std::size_t>(NT) * static_cast<std::size_t>(NX) * static_cast<std::size_t>(NY);
    values_.reset(static_cast<std::complex<float>*>(AllocateArrayValues(count * sizeof(std::complex<float>))));
    if (!values_) return false;
    // ClearValues counts floats, two for each complex value.
    ClearValues(data(), 2 * count);
    nt_ = NT;
    nx_ = NX;
    ny_ = NY;
    return true;
}

void FkVolume::release()
{
    values_.reset();
    nt_ = nx_ = ny_ = 0;
}

namespace {

// Serves both as the polling interval and as the number of time slices shared out together in the
// x and y passes, so that a poll falls on the end of a full batch.
constexpr int PollSteps = 50;
constexpr float IntegerClip = 32760.0f;

// Every format except 1 and 3 counts as integer here, and its samples are limited to +-IntegerClip
// as they enter the volume.
bool integerSamples() { return SampleFormat != 1 && SampleFormat != 3; }

// With ClearMemo the text becomes the only line of the progress window; otherwise it overwrites
// the current status line and leaves the others.
void statusLine(bool ClearMemo, const std::string& text)
{
    if (ClearMemo) {
        ProgressClearLines();
        ProgressAddLine(text);
    } else {
        ProgressReplaceLine(StatusLineIndex, text);
    }
}

// Every 50 outer steps: status, step, pump, poll. True when the pass may go on.
bool poll(int step, int total, const std::string& prefix, const std::string& suffix, bool ClearMemo, bool& Abort)
{
    // Between the polling steps the answer is true without a look at Abort or at the cancel flag,
    // so a cancel takes effect at the next multiple of 50.
    if (step % PollSteps != 0) return true;
    statusLine(ClearMemo, prefix + std::to_string(step) + " of " + std::to_string(total) + suffix);
    ProgressStepIt();
    PumpEvents();
    if (CancelRequested) Abort = true;
    return !Abort;
}

enum class Axis { T, X, Y };

// How a pass finishes its transformed lines: the value `zeroed` of each line (0, the first;
// 1, the Nyquist n/2; -1, none) := 0, every value scaled by 1/sqrt(n), and the largest
// modulus taken when Largest is set.
struct VolumeLineFinish {
    int zeroed = -1;
    bool Largest = false;
    // Values from .. to - 1 of the `count` lines of n values that start side by side at
    // `line` (stride apart along a line); the largest modulus among them (0 unless Largest).
    float operator()(std::complex<float>* line, int count, std::ptrdiff_t stride, int n, int from, int to) const
    {
        // The scale is applied in both directions, so a forward and an inverse pass together give
        // 1/n: for n = 1024 each contributes 1/32.
        const auto s = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n)));
        // The index counts along the whole line, not from `from`, so when a line is finished in
        // pieces only the piece that contains this value clears it. For n = 128 the Nyquist is
        // value 64.
        const int zero = zeroed == 0 ? 0 : n / 2;
        float largest = 0.0f;
        for (int j = from; j < to; ++j) {
            std::complex<float>* value = line + j * stride;
            for (int l = 0; l < count; ++l) {
                // Cleared before the modulus is taken, so that a removed value cannot become the
                // largest.
                if (zeroed >= 0 && j == zero) value[l] = 0.0f;
                value[l] *= s;
                if (Largest) largest = std::max(largest, std::abs(value[l]));
            }
        }
        return largest;
    }
};

// One pass of the 3D transform along an axis, each transformed line finished as `finish`
// says; largest := the largest modulus it found (when it looks for one). The outer loop (the
// progress unit) runs over t for the x and y passes and over x for the t pass.
void volumePass(Axis axis, int isign, const std::string& prefix, const std::string& suffix, bool ClearMemo,
                bool& Abort, const VolumeLineFinish& finish, float* largest = nullptr)
{
    FkVolume& v = FkVolume3D;
    const int NT = v.nt(), NX = v.nx(), NY = v.ny();
    auto* values = reinterpret_cast<std::complex<float>*>(v.data());
    // Values in one time slice. Value (t, x, y), 1-based, lies at (t-1)*plane + (x-1)*NY + (y-1):
    // with NX = 4 and NY = 8, value (3, 2, 5) is at 64 + 8 + 4 = 76. Lines along y are therefore
    // contiguous, those along x have stride NY and those along t have stride plane.
    const std::ptrdiff_t plane = static_cast<std::ptrdiff_t>(NX) * NY;
    const int threads = WorkerThreadCount();
    if (axis == Axis::T) {
        // The NY time lines of one trace position lie side by side in every time row: they are
        // finished in pieces of rows, a piece per item on the worker threads.
        const int blockThreads = static_cast<std::int64_t>(NT) * NY >= ThreadedTransformValues ? threads : 1;
        // About two pieces per thread, but at least 8 rows each: NT = 1024 on 8 threads gives 64
        // rows and 16 pieces, while NT = 64 gives 8 rows and 8 pieces.
        const int piece = std::max(8, (NT + 2 * blockThreads - 1) / (2 * blockThreads));
        const int pieces = (NT + piece - 1) / piece;
        std::vector<float> pieceLargest(static_cast<std::size_t>(pieces), 0.0f);
        const ComplexLines lines{NT, NX * NY, 1, plane};
        ComplexFFTSideBySideLines(v.data(), lines, isign, NY, [&](int first, int count) {
            // Each item writes only its own entry of pieceLargest, so no lock is needed. The
            // entries are overwritten for every block and therefore have to be merged into
            // *largest before the next one; the caller sets the starting value.
            ParallelFor(pieces, std::min(blockThreads, pieces), [&](int item, int) {
                pieceLargest[static_cast<std::size_t>(item)] =
                    finish(values + first, count, plane, NT, item * piece, std::min(NT, (item + 1) * piece));
            });
            if (largest)
                for (const float p : pieceLargest) *largest = std::max(*largest, p);
            // A block is the NY lines of one x, so (first + count) / NY is the number of x
            // positions done.
            return poll((first + count) / NY, NX, prefix, suffix, ClearMemo, Abort);
        });
        return;
    }
    // The slices of one time are independent: the 50 of each progress step are shared out over
    // the threads (finish then runs on them: the x and y passes keep no largest value).
    const ComplexLines lines = axis == Axis::Y ? ComplexLines{NY, NX, NY, 1} : ComplexLines{NX, NY, 1, NY};
    for (int batch = 1; batch <= NT; batch += PollSteps) {
        const int count = std::min(PollSteps, NT - batch + 1);
        ParallelFor(count, threads, [&](int item, int) {
            float* slice = v.data() + 2 * (batch + item - 1) * plane;
            ComplexFFTLines(slice, lines, isign, lines.Count);
            auto* first = reinterpret_cast<std::complex<float>*>(slice);
            for (int l = 0; l < lines.Count; ++l)
                finish(first + l * lines.LineDistance, 1, lines.ValueStride, lines.Length, 0, lines.Length);
        });
        // The polls come after the whole batch, on the calling thread, because they pump events.
        // NT = 128 runs as 50, 50 and 28 slices and polls at 50 and 100. A cancel leaves the later
        // slices untransformed.
        for (int t = batch; t < batch + count; ++t)
            if (!poll(t, NT, prefix, suffix, ClearMemo, Abort)) return;
    }
}

constexpr VolumeLineFinish ZeroNyquist{1};
// The only finish that looks for the largest modulus. It belongs to the last forward pass, since
// only then do the values form the complete spectrum.
constexpr VolumeLineFinish ZeroFirst{0, true};
constexpr VolumeLineFinish ZeroNone{-1};

} // namespace

// Transforms y, then x, then t, clearing the Nyquist of both wavenumber axes and the zero
// frequency of every trace and line position. With sizes that do not match the volume it returns
// with Abort false and MaxAmplitude 0. After a cancel the volume is partly transformed and has to
// be loaded again.
void ForwardTransformFk3D(float& MaxAmplitude, int& NT, int& NX, int& NY, bool& Abort, bool ClearMemo)
{
    ProgressBegin(NT + NX + NY, PollSteps);
    Abort = false;
    MaxAmplitude = 0.0f;
    if (FkVolume3D.nt() != NT || FkVolume3D.nx() != NX || FkVolume3D.ny() != NY) return;
    volumePass(Axis::Y, 1, "transform into ky-range - no: ", " points", ClearMemo, Abort, ZeroNyquist);
    if (Abort) return;
    volumePass(Axis::X, 1, "transform into kx-range - no: ", " points", ClearMemo, Abort, ZeroNyquist);
    if (Abort) return;
    volumePass(Axis::T, 1, "transform into frequency range - no: ", " points", ClearMemo, Abort,
               ZeroFirst, &MaxAmplitude);
}

// Goes back in the order t, x, y with the opposite kernel sign and clears nothing, so the result
// lacks just what the forward transform removed. MaxAmplitude is set to 0 and not measured.
void InverseTransformFk3D(float& MaxAmplitude, int& NT, int& NX, int& NY, bool& Abort, bool ClearMemo)
{
    ProgressBegin(NT + NX + NY, PollSteps);
    Abort = false;
    MaxAmplitude = 0.0f;
    if (FkVolume3D.nt() != NT || FkVolume3D.nx() != NX || FkVolume3D.ny() != NY) return;
    volumePass(Axis::T, -1, "transform into time range - no: ", " points", ClearMemo, Abort, ZeroNone);
    if (Abort) return;
    volumePass(Axis::X, -1, "transform into x range - no: ", " data points", ClearMemo, Abort, ZeroNone);
    if (Abort) return;
    volumePass(Axis::Y, -1, "transform into x range - no: ", " data points", ClearMemo, Abort, ZeroNone);
}

// Checks the window and its size, asks about memory, reads the file and transforms. The window
// variables are set before several of these checks, so they may have changed even when Abort comes
// back true.
void LoadVolumeTransformFk3D(int FirstSample, int LastSample, int FirstTrace, int LastTrace, int FirstLine,
                             int LastLine, int /*Reserved*/, float& MaxAmplitude, float& FrequencyIncrement,
                             float& WavenumberIncrementX, float& WavenumberIncrementY, float& TimeStep, int& NT,
                             int& NX, int& NY, bool& Abort, bool Taper, int Mode)
{
    Abort = false;
    TimeStep = TimeIncrement;
    float dx = FkDistanceStep(TraceIncrement, true);
    float dy = FkDistanceStep(LineIncrement, true);
    // Mode 1 scales both the distances and u by 0.001, so the wavenumber increments keep their
    // numbers and only the frequency increment changes. With NX = 64 and dx = 20 both ways give
    // 0.78125; with NT = 1000 and TimeStep = 0.5 the frequency increment is 2, or 0.002 in mode 1.
    if (Mode == 1) {
        dx *= 0.001f;
        dy *= 0.001f;
        if (StartTime != 0.0) {
            Abort = true;
            StepResultDataFilePath.clear();
            StepResultParameterFilePath.clear();
            return;
        }
    }
    OutputSamplesPerTrace = SamplesPerTrace;
    SavedNumberOfTraces = NumberOfTraces;
    FirstTrace = std::max(FirstTrace, 1);
    FirstLine = std::max(FirstLine, 1);
    FirstSample = std::max(FirstSample, 1);
    // Tested after the lower bounds were raised to 1. Each direction needs at least two values.
    if (!(LastSample > FirstSample && LastTrace > FirstTrace && LastLine > FirstLine)) {
        Abort = true;
        return;
    }
    VolumeFirstTrace = FirstTrace;
    VolumeFirstLine = FirstLine;
    WindowFirstSample = FirstSample;
    NextPowerOfTwo(std::abs(LastSample + 1 - FirstSample), NT);
    NextPowerOfTwo(std::abs(LastTrace + 1 - FirstTrace), NX);
    NextPowerOfTwo(std::abs(LastLine + 1 - FirstLine), NY);
    // The last bounds are those of the padded size, and the reading below goes by them. For traces
    // 1 to 100 NX is 128, so traces 101 to 128 are loaded too where the file has them; zeros
    // remain only where it has none.
    WindowLastSample = FirstSample + NT - 1;
    VolumeLastTrace = FirstTrace + NX - 1;
    VolumeLastLine = FirstLine + NY - 1;
    // Keeps the divisions of the increments below from meeting a zero or negative step.
    if (TimeStep <= 0.0f || dx <= 0.0f || dy <= 0.0f || NT <= 0 || NX <= 0 || NY <= 0) {
        Abort = true;
        return;
    }
    const float u = Mode == 1 ? 1.0f : 1000.0f;
    FrequencyIncrement = u / (static_cast<float>(NT) * TimeStep);
    WavenumberIncrementX = u / (static_cast<float>(NX) * dx);
    WavenumberIncrementY = u / (static_cast<float>(NY) * dy);
    // Names only the first axis that is too long, in the order samples, traces, lines, and does so
    // before the file is opened or memory requested.
    const char* tooLong = NT > MaxFkLineLength   ? " samples exceeded"
                          : NX > MaxFkLineLength ? " traces exceeded"
                          : NY > MaxFkLineLength ? " lines exceeded"
                                                 : nullptr;
    if (tooLong) {
        ShowErrorOK(std::string("max. number of 32500") + tooLong);
        Abort = true;
        return;
    }

    RecordFile f;
    if (!OpenProfileInput(f, Abort)) return;
    f.setBackgroundTransfer(true);
    // Kilobytes at 8 bytes per complex value, since 8/1024 = 1/128. The added ones make it a
    // little high: 1024 x 128 x 64 gives 67145 where the values take 65536. The product is formed
    // in 64 bits because it can exceed an int.
    const std::int64_t needed = (static_cast<std::int64_t>(NT + 1) * (NX + 1) / 128) * (NY + 1);
    ProgressAddLine("needed memory: " + std::to_string(needed) + " kybte");
    // Moves on to the line just added, so that the messages that follow replace the memory figure
    // and not the line above it.
    ++StatusLineIndex;
    const auto limit = static_cast<std::int64_t>(std::llround(0.8 * static_cast<double>(ReadMemoryStatus().TotalPhysical) / 1024.0));
    if (needed > limit &&
        ShowMessageDialog(MessageKind::Confirmation,
                          "needed memory of " + std::to_string(needed) +
                              " kybte exceeds 80 % of physical memory - do you want to proceed nevertheless?",
                          mbYes | mbNo) != mbYes) {
        f.close();
        Abort = true;
        return;
    }
    ProgressReplaceLine(StatusLineIndex, "array will be created - please wait ");
    if (!FkVolume3D.create(NT, NX, NY)) {
        Abort = true;
        return;
    }
    // The traces are read in turn into a batch (their samples of the window and their place in
    // the volume) while the worker threads put the batch before into the volume, a piece of
    // time rows per item: every value goes where the reading order puts it, whatever thread.
    const int samples = std::max(std::min<int>(SamplesPerTrace, WindowLastSample) - FirstSample + 1, 0);
    // About 2 MiB of samples per batch, within 16 to 1024 traces: 1000 samples give 524 traces,
    // 40000 samples give the minimum of 16.
    const int batchTraces =
        std::clamp(static_cast<int>((std::size_t(2) << 20) / (sizeof(float) * static_cast<std::size_t>(std::max(samples, 1)))), 16, 1024);
    struct TraceBatch {
        ProfileArray samples; // a trace per row
        std::vector<std::size_t> places; // of the value at time row 1
        // Two batches, so that one can be filled from the file while the other is being put into
        // the volume; the slot number tells which.
        int count = 0;
    } batches[2];
    for (TraceBatch& b : batches) {
        if (!b.samples.createTouched(batchTraces, samples)) {
            FkVolume3D.release();
            Abort = true;
            return;
        }
        b.places.resize(static_cast<std::size_t>(batchTraces));
    }
    // These counters run on from batch to batch, so the batches have to be read one after another
    // in file order.
    int line = 1, position = 0, ensemble = 0, t = 0;
    // A batch of the next batchTraces traces of the file: those inside the window.
    const auto readBatch = [&](TraceBatch& b) {
        b.count = 0;
        // Traces outside the window are read as well, because a trace gets its line and position
        // only by counting those before it.
        for (const int last = std::min(t + batchTraces, NumberOfTraces); t < last;) {
            ++t;
            if (t % 50 == 0)
                ProgressReplaceLine(StatusLineIndex, "read trace no: " + std::to_string(t) + " of " +
                                                         std::to_string(NumberOfTraces) + " traces");
            ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
            const int number = CurrentTraceHeader.EnsembleNo;
            if (t > 1 && number != ensemble) {
                ++line;
                position = 1;
            } else {
                ++position;
            }
            ensemble = number;
            if (position < FirstTrace || position > VolumeLastTrace || line < FirstLine || line > VolumeLastLine) continue;
            b.places[static_cast<std::size_t>(b.count)] =
                static_cast<std::size_t>(position - FirstTrace) * static_cast<std::size_t>(NY) +
                static_cast<std::size_t>(line - FirstLine);
            if (samples > 0)
                std::copy_n(&TraceSamples[static_cast<std::size_t>(FirstSample)], samples,
                            b.samples.data() + static_cast<std::ptrdiff_t>(b.count) * samples);
            ++b.count;
        }
    };
    const bool clip = integerSamples();
    const int threads = WorkerThreadCount();
    // Rows per item, by the same rule as in the t pass. With samples = 0 there are no pieces, and
    // the traces are only read and counted.
    const int piece = std::max(8, (samples + 2 * threads - 1) / (2 * threads));
    const int pieces = (samples + piece - 1) / piece;
    const std::size_t plane = static_cast<std::size_t>(NX) * static_cast<std::size_t>(NY);
    auto* volume = reinterpret_cast<std::complex<float>*>(FkVolume3D.data());
    TraceBatches frame;
    frame.Count = NumberOfTraces;
    frame.Batch = batchTraces;
    frame.Threads = threads;
    frame.Read = [&](int, int, int slot) { readBatch(batches[slot]); };
    frame.Items = [&](int, int) { return pieces; };
    frame.Work = [&](int, int, int item, int, int slot) {
        const TraceBatch& full = batches[slot];
        // An item writes only its own time rows, so no two threads reach the same value. The
        // pointer steps by samples, from one trace to the next at a fixed time.
        for (int r = item * piece; r < std::min(samples, (item + 1) * piece); ++r) {
            std::complex<float>* row = volume + static_cast<std::size_t>(r) * plane;
            const float* value = full.samples.data() + r;
            for (int i = 0; i < full.count; ++i, value += samples)
                row[full.places[static_cast<std::size_t>(i)]] =
                    clip ? std::clamp(*value, -IntegerClip, IntegerClip) : *value;
        }
    };
    RunTraceBatches(frame);
    f.close();
    ClearIOResult();
    // The weight depends on trace position and sample alone, so all NY lines get the same one and
    // the edges in the line direction are not tapered. The row count stops at MaxSamplesPerTrace
    // even if NT reaches beyond it.
    if (Taper)
        ApplyEdgeTaper(NX, std::min(FirstSample + NT - 1, MaxSamplesPerTrace) - FirstSample + 1,
                       [&](int i, int j, double w) {
                           for (int y = 1; y <= NY; ++y) FkVolume3D(j, i, y) *= static_cast<float>(w);
                       });
    ForwardTransformFk3D(MaxAmplitude, NT, NX, NY, Abort, false);
}

// Remaps the frequency line of each wavenumber pair in place, in groups of ten y-wavenumbers. An
// unusable velocity or size ends it with the volume unchanged. There is no Abort: after a cancel
// CancelRequested stays set, and the volume is migrated only for the groups already done.
void StoltMigrateFk3D(int& NT, int& NX, int& NY, float& TimeStep, float& WavenumberIncrementX,
                      float& WavenumberIncrementY, float& FrequencyIncrement, StoltPartners Partners)
{
    CancelRequested = false;
    const int NYh = NY / 2;
    ProgressBegin(NYh, 10);
    double velocity = 0.0;
    if (!StoltVelocity(false, velocity) || NT <= 0 || TimeStep <= 0.0f) return;
    if (FkVolume3D.nt() != NT || FkVolume3D.nx() != NX || FkVolume3D.ny() != NY) return;
    const StoltMapping map{velocity, 2.0 / (NT * static_cast<double>(TimeStep) * velocity), FrequencyIncrement,
                           Partners};
    // The line columns of each y-wavenumber magnitude.
    std::vector<std::vector<int>> linesOf(static_cast<std::size_t>(NYh) + 1);
    for (int y = 1; y <= NY; ++y) {
        const int index = StoltWavenumberIndex(y, NY, Partners);
        // Columns with a negative index, or one from NYh up, are not listed and keep their
        // spectrum as it is.
        if (index >= 0 && index < NYh) linesOf[index].push_back(y);
    }
    // Every (x, y) line is remapped on its own. The lines of the ten y-wavenumbers between two
    // polls are shared out over the threads, an item a run of lines side by side in y at one x
    // (each time row of the run read and written together: whole cache lines).
    constexpr int PollKy = 10;
    const int threads = WorkerThreadCount();
    using Line = std::vector<std::complex<float>>;
    std::vector<std::vector<Line>> in(static_cast<std::size_t>(threads)), out(in.size());
    for (int w = 0; w < threads; ++w) {
        // Ten magnitudes with a positive and a negative column each give at most 20 lines in a
        // run, hence the buffers per thread. The lines are filled from element 1, so they hold NT
        // + 1 values.
        in[static_cast<std::size_t>(w)].assign(PollKy * 2, Line(static_cast<std::size_t>(NT) + 1));
        out[static_cast<std::size_t>(w)].assign(PollKy * 2, Line(static_cast<std::size_t>(NT) + 1));
    }
    std::complex<float>* volume = reinterpret_cast<std::complex<float>*>(FkVolume3D.data());
    const std::size_t plane = static_cast<std::size_t>(NX) * static_cast<std::size_t>(NY);
    for (int first = 1; first <= NYh; first += PollKy) {
        const int last = std::min(first + PollKy - 1, NYh);
        // The lines of y-wavenumbers first .. last in runs of neighbours: (first y, count).
        std::vector<int> ys;
        for (int ky = first; ky <= last; ++ky) ys.insert(ys.end(), linesOf[ky - 1].begin(), linesOf[ky - 1].end());
        std::sort(ys.begin(), ys.end());
        // Magnitudes 10 to 19 with NY = 64, both signs included, are columns 11 to 20 and 46 to
        // 55, which become the runs (11, 10) and (46, 10).
        std::vector<std::pair<int, int>> runs;
        for (const int y : ys) {
            if (!runs.empty() && runs.back().first + runs.back().second == y) ++runs.back().second;
            else runs.push_back({y, 1});
        }
        const int items = static_cast<int>(runs.size()) * NX;
        ParallelFor(items, threads, [&](int item, int worker) {
            // An item number combines run and x: with NX = 32, item 70 is run 2 at x = 7.
            const auto [y0, count] = runs[static_cast<std::size_t>(item / NX)];
            const int x = item % NX + 1;
            const int ix = StoltWavenumberIndex(x, NX, Partners);
            // Ends this item only; the lines at this x stay unmigrated.
            if (ix < 0) return;
            std::vector<Line>& from = in[static_cast<std::size_t>(worker)];
            std::vector<Line>& to = out[static_cast<std::size_t>(worker)];
            const double kxv = 2.0 * M_PI * ix * WavenumberIncrementX;
            std::complex<float>* start = volume + static_cast<std::size_t>(x - 1) * static_cast<std::size_t>(NY) + (y0 - 1);
            for (int l = 1; l <= NT; ++l) {
                const std::complex<float>* row = start + static_cast<std::size_t>(l - 1) * plane;
                for (int i = 0; i < count; ++i) from[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)] = row[i];
            }
            for (int i = 0; i < count; ++i) {
                const int ky = StoltWavenumberIndex(y0 + i, NY, Partners) + 1;
                const double kyv = 2.0 * M_PI * (ky - 1) * WavenumberIncrementY;
                // Only the sum of the squared wavenumbers enters, so the sign of either does not
                // matter. Input and output are separate lines because the remapping takes its
                // values from other frequencies of the same line.
                StoltRemapLine(from[static_cast<std::size_t>(i)], to[static_cast<std::size_t>(i)], NT, kxv * kxv + kyv * kyv,
                               map);
            }
            for (int l = 1; l <= NT; ++l) {
                std::complex<float>* row = start + static_cast<std::size_t>(l - 1) * plane;
                for (int i = 0; i < count; ++i) row[i] = to[static_cast<std::size_t>(i)][static_cast<std::size_t>(l)];
            }
        });
        // A shorter last group does not poll: NYh = 32 ends groups at 10, 20, 30 and 32 and polls
        // at the first three.
        if (last % PollKy == 0) {
            ProgressReplaceLine(StatusLineIndex, "perform migration for ky: " + std::to_string(last) + " of " +
                                                     std::to_string(NYh) + " data points");
            ProgressStepIt();
            PumpEvents();
            if (CancelRequested) return;
        }
    }
}
