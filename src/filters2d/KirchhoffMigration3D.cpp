#include "filters2d/KirchhoffMigration3D.h"

#include "base/NumericHelpers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/TraceStore.h"
#include "base/CacheLines.h"
#include "base/TraceBatches.h"
#include "base/WorkerThreads.h"
#include "filters2d/KirchhoffKernel.h"
#include "filters2d/KirchhoffMigration.h"
#include "display/VelocityModels.h"
#include "filters2d/VelocityRaster.h"
#include "platform/MessageDialogs.h"
#include "processing/ClippedSamples.h"
#include "processing/ShortWindowNotices.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

namespace {

constexpr int MaxHalfWidth = 128;
// Neighbouring positions migrated together: at most this many, and few enough that each thread
// takes at least RunsPerThread runs of a batch (the threads end a batch together).
constexpr int MaxRunWidth = 8, RunsPerThread = 8;
constexpr float IntegerLimit = 32760.0f;

// The load's progress after trace k of `total` reads: "<p> % finished" on the status line in
// steps of 10 %, and every 50 traces the bar's position (k of total over the step's bar) and the
// window's events. False once Cancel has been pressed.
class LoadProgress {
public:
    explicit LoadProgress(std::int64_t total) : total_(std::max<std::int64_t>(total, 1)) {}
    bool at(std::int64_t k)
    {
        const int percent = static_cast<int>(std::nearbyint(static_cast<double>(k) / static_cast<double>(total_) * 10.0)) * 10;
        const bool shows = percent != shown_;
        if (shows) {
            shown_ = percent;
            ProgressReplaceLine(StatusLineIndex, std::to_string(percent) + " % finished");
        }
        if (shows || k % StepProgressInterval == 0) {
            ProgressSetPosition(static_cast<int>(static_cast<double>(k) / static_cast<double>(total_) *
                                                 std::max(NumberOfTraces, 0)));
            PumpEvents();
        }
        return !CancelRequested;
    }

private:
    std::int64_t total_;
    int shown_ = 0;
};

} // namespace

bool Load3DDataForMigration(const std::string& FileName, bool Differentiate, MigrationBlock& Block)
{
    Block = MigrationBlock{};
    if (FileName.empty()) {
        ShowErrorAbort("no file loaded");
        return false;
    }
    const int n = SamplesPerTrace;
    const std::int64_t traces = std::max(NumberOfTraces, 0);
    ProgressAddLine("reading 3D-data");
    ProgressAddLine("0 % finished");
    StatusLineIndex += 2;
    RecordFile f;
    if (!f.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort("error during reading file");
        return false;
    }
    // Lines and their longest length from the ensemble numbers.
    LoadProgress progress(2 * traces);
    std::vector<unsigned char> record(static_cast<std::size_t>(TraceRecordSize()));
    std::vector<int> lineOf(static_cast<std::size_t>(traces) + 1, 0), positionOf(lineOf.size(), 0);
    int lines = 0, longest = 0, run = 0, previous = 0;
    for (std::int64_t k = 1; k <= traces; ++k) {
        if (f.readRecord(record.data()) < static_cast<std::size_t>(TraceRecordHeaderSize())) {
            ShowErrorAbort("error during reading file");
            return false;
        }
        TraceHeader h{};
        TraceHeaderFromRecord(record.data(), h);
        const int ensemble = h.EnsembleNo & 0xFFFF;
        if (k == 1 || ensemble != previous) {
            ++lines;
            run = 0;
        }
        previous = ensemble;
        ++run;
        longest = std::max(longest, run);
        lineOf[static_cast<std::size_t>(k)] = lines;
        positionOf[static_cast<std::size_t>(k)] = run;
        if (!progress.at(k)) return false;
    }
    const std::string limit = std::to_string(Max3DMigrationSize);
    if (n > Max3DMigrationSize) {
        ShowErrorAbort("max. sample points of " + limit + " reached in time direction - use 2D-filter compress");
        return false;
    }
    if (longest > Max3DMigrationSize) {
        ShowErrorAbort("max. traces of " + limit + " reached in line drection - use 2D-filter compress");
        return false;
    }
    if (lines > Max3DMigrationSize) {
        ShowErrorAbort("max. lines of " + limit + " reached perpendicular to line drection - too many lines choosen");
        return false;
    }
    if (lines == 0 || longest == 0 || n == 0) {
        ShowErrorAbort("error");
        return false;
    }
    const std::size_t stride = static_cast<std::size_t>(n) + 1;
    try {
        // Not cleared here: every slot is read into or cleared below, with the window's events
        // running (clearing hundreds of megabytes at once would hold the window for seconds).
        Block.Values.reset(new float[static_cast<std::size_t>(lines) * static_cast<std::size_t>(longest) * stride]);
        Block.Records.assign(static_cast<std::size_t>(lines) * static_cast<std::size_t>(longest), -1);
    } catch (const std::bad_alloc&) {
        Block = MigrationBlock{};
        ShowErrorOK("not enough RAM");
        return false;
    }
    Block.Lines = lines;
    Block.Positions = longest;
    Block.Samples = n;
    int length = 2;
    NextPowerOfTwo(n, length);
    const bool integer = SampleFormat == 0 || SampleFormat == 2;
    f.seek(0);
    std::vector<std::size_t> slots(static_cast<std::size_t>(traces));
    for (std::int64_t k = 1; k <= traces; ++k) {
        const std::size_t slot = Block.slot(lineOf[static_cast<std::size_t>(k)], positionOf[static_cast<std::size_t>(k)]);
        float* into = Block.Values.get() + slot * stride;
        ReadTraceRecord(f, into, n);
        into[0] = 0.0f;
        Block.Records[slot] = k - 1;
        slots[static_cast<std::size_t>(k - 1)] = slot;
        if (!progress.at(traces + k)) {
            Block = MigrationBlock{};
            return false;
        }
    }
    // Positions that no trace filled hold zeros.
    for (std::size_t slot = 0; slot < Block.Records.size(); ++slot)
        if (Block.Records[slot] < 0) std::fill_n(Block.Values.get() + slot * stride, stride, 0.0f);
    // The steps that follow count their traces on the bar from its start.
    ProgressSetPosition(0);
    // Each trace differentiated and limited on its own, on the worker threads.
    if (!Differentiate && !integer) return true;
    const int threads = WorkerThreadsFor(static_cast<int>(std::min<std::int64_t>(traces, 1 << 30)));
    std::vector<std::unique_ptr<FilterArray>> work(Differentiate ? static_cast<std::size_t>(threads) : 0);
    for (auto& w : work) w = std::make_unique<FilterArray>();
    const bool done = ParallelForUntilCancel(static_cast<int>(traces), threads, [&](int item, int worker) {
        float* into = Block.Values.get() + slots[static_cast<std::size_t>(item)] * stride;
        if (Differentiate) DifferentiateTraceSamples(into, n, length, *work[static_cast<std::size_t>(worker)]);
        if (integer)
            for (int i = 1; i <= n; ++i) into[i] = std::clamp(into[i], -IntegerLimit, IntegerLimit);
    });
    if (!done) Block = MigrationBlock{};
    return done;
}

void MigrateKirchhoff3D(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    // A header that does not frame its data file is refused naming the file and its value; of a
    // file cut short the complete traces are migrated.
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error) || StepInputRefused(Error)) return;
    const std::string input = SlotFileName[1];
    const bool diffraction = Label == "3D-diffraction stack";
    const bool varying = Label == "3D-Kirchh. 2D-vel.";
    if (!(TraceIncrement > 0.0f)) return void(RefuseStep("traceincrement smaller/equal 0", Error));
    if (LineIncrement == 0.0f) {
        // For this run only: the input's header stays as it is.
        ShowMessageDialog(MessageKind::Warning, "attention - profile increment = 0 - was set to traceincrement", mbOK);
        LineIncrement = TraceIncrement;
    }
    if (!(LineIncrement > 0.0f)) return void(RefuseStep("profileincrement smaller/equal 0", Error));
    const double v = static_cast<double>(Cells.P5) * VelocityDistanceFactor();
    if (!varying && !(v > 0.0)) return void(RefuseStep("velocity smaller/equal 0", Error));
    const auto halfWidth = [&](double increment) {
        const double count = std::nearbyint(Cells.P4 / increment);
        return count < 1.0 || !std::isfinite(count) ? 0 : static_cast<int>(std::min(count, 1e6)) / 2;
    };
    const int hx = halfWidth(TraceIncrement), hy = halfWidth(LineIncrement);
    if (hx >= MaxHalfWidth || hy >= MaxHalfWidth || TraceHeaderDistances)
        return void(RefuseStep("summation width too large - please decrease", Error));

    const int n = SamplesPerTrace;
    VelocityRaster raster;
    const int source = Cells.P1 == 0 || Cells.P1 == 2 ? 0 : 1;
    if (varying && !VelocitySourceReady(source, Label, raster)) {
        Error = true;
        return;
    }
    const bool perTrace = varying && (Cells.P1 == 0 || Cells.P1 == 1);
    std::unique_ptr<KirchhoffVelocityFunction> velocity;
    std::vector<float> startVelocities;
    if (varying) {
        velocity = std::make_unique<KirchhoffVelocityFunction>(source, n, raster);
        const float* start = velocity->at(ProfileStartPosition);
        startVelocities.assign(start, start + n + 2);
    }

    KirchhoffAxis axis;
    axis.Samples = n;
    axis.StartTime = StartTime;
    axis.TimeIncrement = TimeIncrement;
    axis.Diffraction = diffraction;
    const auto windowSample = [&](double t) {
        const double s = std::nearbyint((t - StartTime) / TimeIncrement);
        return std::isfinite(s) ? static_cast<int>(std::clamp(s, -1.0, n + 1.0)) : 0;
    };
    const int first = std::max(1, windowSample(Cells.P6)), last = std::min(n, windowSample(Cells.P7));
    if (first > last)
        AddStepEndMessage(EmptyTimeWindowNotice(Label, "p6", Cells.P6, "p7", Cells.P7, StartTime + TimeIncrement));

    const std::uint64_t tableBytes = OffsetTables::BytesNeeded(n, 0) * static_cast<std::uint64_t>(hy + 1) *
                                     static_cast<std::uint64_t>(hx + 1);
    const std::uint64_t blockBytes =
        static_cast<std::uint64_t>(std::max(NumberOfTraces, 0)) * (static_cast<std::uint64_t>(n) + 1) * sizeof(float);
    if (!ConfirmMemoryNeed(tableBytes + blockBytes)) {
        Error = true;
        return;
    }
    MigrationBlock block;
    // Cancel counts from here on: during the load as during the migration.
    CancelRequested = false;
    if (!Load3DDataForMigration(input, !diffraction, block)) {
        Error = true;
        return;
    }
    const int NL = block.Lines, NT = block.Positions;

    // The tables of every offset (|iy|, |ix|) from the start velocities or the constant one.
    std::vector<ContributionTable> tables;
    const auto distance = [&](int ay, int ax) { return std::hypot(ax * double(TraceIncrement), ay * double(LineIncrement)); };
    const auto table = [&](int ay, int ax) -> ContributionTable& {
        return tables[static_cast<std::size_t>(ay) * static_cast<std::size_t>(hx + 1) + static_cast<std::size_t>(ax)];
    };
    try {
        tables.resize(static_cast<std::size_t>(hy + 1) * static_cast<std::size_t>(hx + 1));
    } catch (const std::bad_alloc&) {
        return void(RefuseStep("not enough RAM", Error));
    }
    for (int ay = 0; ay <= hy; ++ay)
        for (int ax = 0; ax <= hx; ++ax)
            FillContributionTable(axis, first, last, distance(ay, ax), 0.0, varying ? startVelocities.data() : nullptr, v,
                                  table(ay, ax));

    RecordFile in;
    const int total = NL * NT;
    if (!OpenStepInput(in, input, std::max(NumberOfTraces, 0), Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, total, Error)) return;
    // The output goes on to the disk as it is written, beside the threads' migrating, so that
    // less is left for its flush at the end.
    out.file.setBackgroundTransfer(true);

    // Output positions are migrated in batches, each on its own (on any thread, the same sums in
    // the same order as on one); while the threads migrate a batch, the calling thread writes the
    // one before (with the unmigrated samples it reads) and makes the velocity functions of the
    // one after, and polls Cancel. The tables a velocity function rewrites per position are each
    // thread's own.
    const bool cross = Cells.TypeCode == 1;
    const std::uint64_t ownTableBytes = perTrace ? std::max<std::uint64_t>(tableBytes, 1) : 0;
    const int threads =
        perTrace ? static_cast<int>(std::clamp<std::uint64_t>(Kirchhoff3DOwnTablesLimit / ownTableBytes, 1, WorkerThreadCount()))
                 : WorkerThreadCount();
    const int batch = BatchOfTraces(total, n, threads);
    const std::size_t size = static_cast<std::size_t>(n) + 2, slot = CacheLineStride<float>(size);
    std::vector<std::vector<ContributionTable>> own(perTrace ? static_cast<std::size_t>(threads) : 0);
    // The batch's traces, slot apart; the sums and the velocity functions of two batches: one is
    // written while the next is computed.
    CacheLineVector<float> sumsOf[2], velocityOf[2];
    std::vector<float> raw(size, 0.0f);
    try {
        for (auto& o : own) o.resize(tables.size());
        for (auto& sums : sumsOf) sums.assign(static_cast<std::size_t>(batch) * slot, 0.0f);
        if (perTrace)
            for (auto& v : velocityOf) v.assign(sumsOf[0].size(), 0.0f);
    } catch (const std::bad_alloc&) {
        return void(RefuseStep("not enough RAM", Error));
    }
    const auto positionOf = [&](int q0) { return std::pair<int, int>{(q0 - 1) / NT + 1, (q0 - 1) % NT + 1}; };
    // Position q (1-based, line after line) into slot b of the batch, on worker w.
    const auto migrate = [&](int q0, std::size_t b, int w, float* sums, const float* velocityFunctions) {
        // Named values, not a structured binding: the lambdas below capture them.
        const std::pair<int, int> position = positionOf(q0);
        const int L = position.first, T = position.second;
        float* sum = sums + b * slot;
        std::fill(sum, sum + size, 0.0f);
        const int l0 = std::max(1, L - hy), l1 = std::min(NL, L + hy);
        const int t0 = std::max(1, T - hx), t1 = std::min(NT, T + hx);
        std::vector<ContributionTable>& mine = perTrace ? own[static_cast<std::size_t>(w)] : tables;
        const auto ownTable = [&](int ay, int ax) -> ContributionTable& {
            return mine[static_cast<std::size_t>(ay) * static_cast<std::size_t>(hx + 1) + static_cast<std::size_t>(ax)];
        };
        if (perTrace) {
            const float* velocities = velocityFunctions + b * slot;
            // The rectangle recomputes its tables; the cross keeps the start tables' indices and
            // weights by the trace's own velocities.
            for (int ay = 0; ay <= std::max(L - l0, l1 - L); ++ay)
                for (int ax = 0; ax <= std::max(T - t0, t1 - T); ++ax) {
                    if (cross && ay != 0 && ax != 0) continue;
                    FillContributionTable(axis, first, last, distance(ay, ax), 0.0, velocities, 0.0, ownTable(ay, ax));
                }
        }
        const auto add = [&](int Lp, int Tp) {
            const int ay = std::abs(Lp - L), ax = std::abs(Tp - T);
            const float* samples = block.samples(Lp, Tp);
            if (perTrace && cross) {
                const ContributionTable& t = table(ay, ax);
                const ContributionTable& weights = ownTable(ay, ax);
                for (int i = first; i <= last; ++i) {
                    const auto j = static_cast<std::size_t>(t.Index[static_cast<std::size_t>(i)]);
                    sum[i] += samples[j] * std::clamp(weights.Weight[static_cast<std::size_t>(i)], 0.0f, 1.0f);
                }
                return;
            }
            SumContributions(samples, ownTable(ay, ax), first, last, sum);
        };
        if (first <= last) {
            if (cross) {
                for (int Lp = l0; Lp <= l1; ++Lp) add(Lp, T);
                for (int Tp = t0; Tp <= t1; ++Tp) add(L, Tp);
            } else {
                for (int Lp = l0; Lp <= l1; ++Lp)
                    for (int Tp = t0; Tp <= t1; ++Tp) add(Lp, Tp);
            }
        }
    };

    // With tables shared by every position (a constant velocity, or the velocities of the start),
    // a rectangle's neighbouring positions of a line are migrated together: each input trace of
    // their windows is added to every one of them whose window holds it while it is at hand,
    // instead of the whole window being streamed again for each. Each sum still takes its
    // contributions in the order of the position's own window (line after line, position after
    // position), so the sums are those of one position at a time. A run starts at every
    // runWidth-th position of a line and at the start of a batch; runs are kept short enough
    // that each thread takes several in a batch.
    const bool runs = !perTrace && !cross;
    const int runWidth = std::clamp(batch / (RunsPerThread * threads), 1, MaxRunWidth);
    // Positions q0 .. q0 + count - 1 of one line into slots b .. b + count - 1.
    const auto migrateRun = [&](int q0, std::size_t b, int count, float* sums) {
        const std::pair<int, int> position = positionOf(q0);
        const int L = position.first, T = position.second;
        for (int g = 0; g < count; ++g) std::fill_n(sums + (b + static_cast<std::size_t>(g)) * slot, size, 0.0f);
        if (first > last) return;
        const int l0 = std::max(1, L - hy), l1 = std::min(NL, L + hy);
        const int t0 = std::max(1, T - hx), t1 = std::min(NT, T + count - 1 + hx);
        for (int Lp = l0; Lp <= l1; ++Lp) {
            const int ay = std::abs(Lp - L);
            for (int Tp = t0; Tp <= t1; ++Tp) {
                const float* samples = block.samples(Lp, Tp);
                // The positions T + g whose window T + g - hx .. T + g + hx holds Tp.
                const int g0 = std::max(0, Tp - hx - T), g1 = std::min(count - 1, Tp + hx - T);
                for (int g = g0; g <= g1; ++g)
                    SumContributions(samples, table(ay, std::abs(Tp - T - g)), first, last,
                                     sums + (b + static_cast<std::size_t>(g)) * slot);
            }
        }
    };

    const auto record = std::make_unique<TraceImage>();
    bool failed = CancelRequested;
    // The output traces that come out as the unprocessed traces of their positions.
    int unchanged = 0;
    TraceBatches frame;
    frame.Count = total;
    frame.Batch = batch;
    frame.Threads = threads;
    frame.UntilCancel = true;
    // The frame's traces are the positions q = 1.. (trace i is q = i + 1); their velocity functions
    // read shared models: made here, one after another.
    if (perTrace)
        frame.Read = [&](int item, int count, int side) {
            for (int b = 0; b < count; ++b) {
                const auto [L, T] = positionOf(item + 1 + b);
                const double x = ((L - 1) * static_cast<double>(NT) + (T - 1)) * TraceIncrement + ProfileStartPosition;
                std::copy_n(velocity->at(x), n + 2, velocityOf[side].data() + static_cast<std::size_t>(b) * slot);
            }
        };
    frame.Work = [&](int first, int n, int b, int w, int side) {
        const int item = first + b;
        if (!runs) return migrate(item + 1, static_cast<std::size_t>(b), w, sumsOf[side].data(), velocityOf[side].data());
        // The item that starts a run migrates it; the others are done there.
        const int T = positionOf(item + 1).second, along = (T - 1) % runWidth;
        if (b != 0 && along != 0) return;
        const int count = std::min({runWidth - along, NT - T + 1, first + n - item});
        migrateRun(item + 1, static_cast<std::size_t>(b), count, sumsOf[side].data());
    };
    frame.Write = [&](int item, int count, int side) {
        for (int b = 0; b < count && !failed; ++b) {
            const int q = item + 1 + b;
            const auto [L, T] = positionOf(q);
            float* sum = sumsOf[side].data() + static_cast<std::size_t>(b) * slot;
            const int l0 = std::max(1, L - hy), l1 = std::min(NL, L + hy);
            const int t0 = std::max(1, T - hx), t1 = std::min(NT, T + hx);
            const int contributions =
                std::max(cross ? (t1 - t0 + 1) + (l1 - l0 + 1) : (t1 - t0 + 1) * (l1 - l0 + 1), 1);
            const float factor = diffraction ? 2.0f / static_cast<float>(contributions)
                                             : 1.0f / std::sqrt(static_cast<float>(contributions));
            // The header and the unprocessed samples of the trace at this position; a position
            // no trace filled takes the header of the nearest trace of its line.
            long long rec = block.Records[block.slot(L, T)];
            std::fill(raw.begin(), raw.end(), 0.0f);
            if (rec >= 0) {
                in.seek(rec);
                ReadTraceRecord(in, raw.data(), n);
            } else {
                for (int d = 1; d < NT && rec < 0; ++d) {
                    if (T - d >= 1) rec = block.Records[block.slot(L, T - d)];
                    if (rec < 0 && T + d <= NT) rec = block.Records[block.slot(L, T + d)];
                }
                std::vector<float> ignored(size, 0.0f);
                in.seek(std::max(rec, 0LL));
                ReadTraceRecord(in, ignored.data(), n);
                CurrentTraceHeader.TraceNumber = q;
                CurrentTraceHeader.EnsembleNo = L;
            }
            for (int i = 1; i <= n; ++i) {
                const std::size_t k = static_cast<std::size_t>(i);
                sum[k] = i >= first && i <= last ? sum[k] * factor : raw[k];
            }
            unchanged += SameRecordSamples(sum + 1, raw.data() + 1, n);
            static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
            WriteTraceRecord(out.file, sum, *record, n, "", 0, failed);
            ShowStepProgress(q, total);
            if (CancelRequested) failed = true;
        }
        return !failed;
    };
    if (!RunTraceBatches(frame)) failed = true;
    // An empty time window has said so already.
    if (!failed && first <= last && total > 0 && unchanged == total) AddStepEndMessage(UnchangedTracesNotice(Label));
    FinishStepOutput(in, out, failed, total, Label, Cells, Error);
}
