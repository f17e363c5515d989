#include "filters2d/SemblanceAnalysis.h"

#include "base/DataFileOperations.h"
#include "base/NumericHelpers.h"
#include "base/PrivateWorkPair.h"
#include "base/SinglePositions.h"
#include "base/FileNames.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "base/CacheLines.h"
#include "base/WorkerThreads.h"
#include "filters2d/FkStepSupport.h"
#include "filters2d/VolumeLines.h"
#include "platform/LargeBuffer.h"
#include "platform/MessageDialogs.h"
#include "platform/SystemInfo.h"
#include "state/PlotSettings.h"
#include "processing/filters/BandpassFilters.h"
#include "processing/filters/Spectra.h"
#include "processing/ClippedSamples.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <utility>

namespace {

constexpr int MaxTabledHalfAperture = 128;

} // namespace

bool SemblanceVolume::create(int n, int K, int J)
{
    if (!createUncleared(n, K, J)) return false;
    std::fill_n(values_.data(), size_, 0.0f);
    return true;
}

bool SemblanceVolume::createUncleared(int n, int K, int J)
{
    release();
    if (n < 1 || K < 1 || J < 1) return false;
    const std::size_t size =
        static_cast<std::size_t>(n + 2) * static_cast<std::size_t>(K) * static_cast<std::size_t>(J);
    values_ = LargeFloatBuffer(size);
    if (values_.empty()) return false;
    size_ = size;
    n_ = n;
    K_ = K;
    J_ = J;
    return true;
}

void SemblanceVolume::release()
{
    values_ = LargeFloatBuffer();
    size_ = 0;
    n_ = K_ = J_ = 0;
}

bool SemblanceHyperbolas::build(int R, int W, int n, double dt, double dxStep, double dyStep, double unitsPerBase,
                                double v)
{
    R_ = std::max(R, 0);
    W_ = std::max(W, 0);
    n_ = n;
    dt_ = dt;
    dx_ = dxStep;
    dy_ = dyStep;
    base_ = unitsPerBase != 0.0 ? unitsPerBase : 1.0;
    v_ = v;
    std::vector<std::uint16_t>().swap(table_);
    if (R_ > MaxTabledHalfAperture || W_ > MaxTabledHalfAperture) return true;
    const std::size_t block = static_cast<std::size_t>(n_) + 1;
    try {
        table_.assign(static_cast<std::size_t>(R_ + 1) * static_cast<std::size_t>(W_ + 1) * block, 0);
    } catch (const std::bad_alloc&) {
        std::vector<std::uint16_t>().swap(table_);
        return false;
    }
    for (int dy = 0; dy <= W_; ++dy)
        for (int dx = 0; dx <= R_; ++dx)
            fill(dx, dy, table_.data() + (static_cast<std::size_t>(dy) * static_cast<std::size_t>(R_ + 1) +
                                          static_cast<std::size_t>(dx)) *
                                             block);
    return true;
}

void SemblanceHyperbolas::fill(int dx, int dy, std::uint16_t* entries) const
{
    const double x = dx * dx_, y = dy * dy_;
    const double d = (dy != 0 ? std::sqrt(x * x + y * y) : std::fabs(x)) / base_;
    const double lateral = v_ > 0.0 ? 2.0 * d / v_ : 0.0;
    entries[0] = 0;
    for (int i = 1; i <= n_; ++i) {
        const double t0 = i * dt_;
        const double t = v_ > 0.0 ? std::sqrt(lateral * lateral + t0 * t0) : t0;
        const double q = t / dt_;
        double j = 0.0;
        if (std::fabs(q) < 1.0e6) j = std::nearbyint(q);
        entries[i] = static_cast<std::uint16_t>(std::clamp(j, 0.0, static_cast<double>(n_ + 1)));
    }
}

const std::uint16_t* SemblanceHyperbolas::indices(int dx, int dy, std::vector<std::uint16_t>& scratch) const
{
    dx = std::abs(dx);
    dy = std::abs(dy);
    const std::size_t block = static_cast<std::size_t>(n_) + 1;
    if (!table_.empty())
        return table_.data() + (static_cast<std::size_t>(dy) * static_cast<std::size_t>(R_ + 1) +
                                static_cast<std::size_t>(dx)) *
                                   block;
    scratch.resize(block);
    fill(dx, dy, scratch.data());
    return scratch.data();
}

void SemblanceTrace(const SemblanceVolume& Volume, const SemblanceHyperbolas& Hyperbolas, int b, int k, int R, int W,
                    int Mode, const float* input, float* out, std::vector<double>& Numerator,
                    std::vector<double>& Denominator)
{
    const int n = Volume.samples();
    const int b0 = std::max(1, b - R), b1 = std::min(Volume.traces(), b + R);
    const int k0 = std::max(1, k - W), k1 = std::min(Volume.lines(), k + W);
    // Each thread's sums, kept from trace to trace.
    thread_local std::vector<float> s1, s2;
    thread_local std::vector<std::uint16_t> scratch;
    s1.assign(static_cast<std::size_t>(n) + 1, 0.0f);
    s2.assign(s1.size(), 0.0f);
    int count = 0;
    for (int kk = k0; kk <= k1; ++kk)
        for (int bb = b0; bb <= b1; ++bb) {
            const std::uint16_t* j = Hyperbolas.indices(bb - b, kk - k, scratch);
            const float* trace = Volume.trace(bb, kk);
            float* S1 = s1.data();
            float* S2 = s2.data();
            for (int i = 1; i <= n; ++i) {
                const float a = trace[j[i]];
                S1[i] += a;
                S2[i] += a * a;
            }
            ++count;
        }
    const double N = count > 0 ? count : 1;
    for (int i = 1; i <= n; ++i) {
        const double a = s1[static_cast<std::size_t>(i)], a2 = s2[static_cast<std::size_t>(i)];
        double value = 0.0;
        if (Mode == 1) {
            value = (a * a - a2) / N;
        } else if (Mode == 0) {
            value = a2 != 0.0 ? a * a / a2 / N : 0.0;
        } else {
            Numerator[static_cast<std::size_t>(i)] += a * a;
            Denominator[static_cast<std::size_t>(i)] += a2;
            const double den = Denominator[static_cast<std::size_t>(i)];
            value = den != 0.0 ? Numerator[static_cast<std::size_t>(i)] / den / N : 0.0;
        }
        value = std::fabs(value);
        out[i] = static_cast<float>(input[i] < 0.0f ? -value : value);
    }
}

void SemblanceEnvelope(float* Trace, int n, float TimeStep, float Frequency, SemblanceEnvelopeArrays& Work)
{
    int L = 2;
    NextPowerOfTwo(n, L);
    // The filter and the envelope read and write entries 0 .. L + 1 of the arrays: those start at
    // 0 as in new arrays, whatever an earlier trace left.
    const std::size_t used = std::min<std::size_t>(static_cast<std::size_t>(std::max(L, 0)) + 2, Work.Input.size());
    for (FilterArray* a : {&Work.Input, &Work.Filtered, &Work.Envelope}) std::fill_n(a->begin(), used, 0.0f);
    std::copy_n(Trace + 1, n, Work.Input.begin() + 1);
    const float interval = 1000.0f * TimeStep;
    BandpassFilterTrace(Work.Input, Work.Filtered, L, interval, 0.0f, 0.0f, 2.0f * Frequency, 3.0f * Frequency, false, 0,
                        0);
    bool skipped = false;
    ComplexTraceAttribute(Work.Filtered, Work.Envelope, L, interval, "envelope", skipped);
    if (!skipped) std::copy_n(Work.Envelope.begin() + 1, n, Trace + 1);
}

void SemblanceEnvelope(float* Trace, int n, float TimeStep, float Frequency)
{
    const auto work = std::make_unique<SemblanceEnvelopeArrays>();
    SemblanceEnvelope(Trace, n, TimeStep, Frequency, *work);
}

namespace {

// Every result of a run (`values` floats, uncleared: every trace's slots are written before
// they are read), or an empty buffer when they do not fit into the memory available or cannot
// be had.
LargeFloatBuffer holdResults(std::size_t values)
{
    const std::uint64_t bytes = static_cast<std::uint64_t>(values) * sizeof(float);
    const std::uint64_t available =
        SemblanceResultMemoryLimit > 0 ? SemblanceResultMemoryLimit : AvailablePhysicalMemoryBytes();
    if (available > 0 && bytes > available) return LargeFloatBuffer();
    return LargeFloatBuffer(values);
}

// Bytes of the output's records made at once from held results.
constexpr std::size_t HeldBlockBytes = 1u << 20;

// The records of the output, in sample format 1, of the held results (`stride` floats a
// trace) times `factor` as the work file read back would give them, with their headers (each
// as a record of format 1 begins). They are made in blocks on `threads` threads, while the
// calling thread writes the block before. False, after the message, when the output was not
// written.
bool writeHeldResults(const unsigned char* headers, RecordFile& out, const float* held, std::size_t stride, int traces,
                      int n, float factor, int threads)
{
    const std::size_t record = out.recordSize();
    const auto header = static_cast<std::size_t>(TraceRecordHeaderSizeOf(1));
    const int perBlock =
        static_cast<int>(std::clamp<std::size_t>(HeldBlockBytes / record, 1, static_cast<std::size_t>(traces)));
    std::vector<unsigned char> made[2];
    bool failed = false;
    // made[side] with `count` records to the output.
    const auto write = [&](int side, int count) {
        if (count <= 0 || failed) return;
        if (out.writeBytes(made[side].data(), static_cast<std::size_t>(count) * record)) return;
        ReportWriteFailure(out, IOResult());
        failed = true;
    };
    out.setBackgroundTransfer(true);
    int side = 0, pending = 0;
    for (int m0 = 1; m0 <= traces && !failed; m0 += perBlock, side ^= 1) {
        const int count = std::min(perBlock, traces - m0 + 1);
        made[side].resize(static_cast<std::size_t>(count) * record);
        ParallelForBeside(count, threads, [&] { write(side ^ 1, pending); }, [&](int item, int) {
            const std::size_t m = static_cast<std::size_t>(m0 - 1 + item);
            unsigned char* bytes = made[side].data() + static_cast<std::size_t>(item) * record;
            std::memcpy(bytes, headers + m * header, header);
            unsigned char* slots = bytes + header; // slot 0 holds 0, then samples 1..n
            std::memset(slots, 0, sizeof(float));
            const float* result = held + m * stride;
            std::int64_t nonzero = 0;
            for (int i = 1; i <= n; ++i) {
                const float v = FloatSampleAsRead(result[i]) * factor;
                nonzero += v != 0.0f ? 1 : 0;
                std::memcpy(slots + sizeof(float) * static_cast<std::size_t>(i), &v, sizeof v);
            }
            // The record feeds the step's count of written samples, as WriteTraceRecord's do.
            AddWrittenStepSamples(n, nonzero);
        });
        pending = count;
    }
    write(side ^ 1, pending);
    return !failed;
}

} // namespace

SemblanceWorkFiles::SemblanceWorkFiles()
    : data(PrivateWorkName(ProjectDirectory + "/DUMMYDA1.DAT")), header(DataFilePairRule(data))
{
}

SemblanceWorkFiles::~SemblanceWorkFiles()
{
    RemoveWorkFile(data);
    RemoveWorkFile(header);
}

void SemblanceAnalysis(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    Error = false;
    const std::string input = SlotFileName[1];
    const int traces = std::max(NumberOfTraces, 0), n = SamplesPerTrace;
    const bool threeD = Cells.P2 == 1;
    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    const auto buffer = std::make_unique<FilterArray>();

    // Line and position of every trace.
    std::vector<std::pair<int, int>> place(static_cast<std::size_t>(traces) + 1);
    int K = traces, J = 1;
    if (threeD) {
        LineWalker walk;
        K = 0;
        for (int m = 1; m <= traces; ++m) {
            ReadTraceRecord(in, *buffer, n);
            walk.next(CurrentTraceHeader.EnsembleNo);
            place[static_cast<std::size_t>(m)] = {walk.position, walk.line};
            K = std::max(K, walk.position);
        }
        J = std::max(walk.line, 1);
        SeekRecord64(in, 0);
    } else {
        for (int m = 1; m <= traces; ++m) place[static_cast<std::size_t>(m)] = {m, 1};
    }
    SemblanceVolume volume;
    if (traces < 1 || n < 1 || !volume.createUncleared(n, std::max(K, 1), J)) {
        in.close();
        ClearIOResult();
        ShowErrorOK("not enough memory for the volume of " + input + " - processing step " + Label + " not possible");
        Error = true;
        return;
    }
    // The last trace of each line; the places no trace fills hold 0.
    std::vector<int> lastOfLine(static_cast<std::size_t>(J) + 1, 0);
    for (int m = 1; m <= traces; ++m) lastOfLine[static_cast<std::size_t>(place[static_cast<std::size_t>(m)].second)] = m;
    for (int k = 1; k <= J; ++k) {
        const int last = lastOfLine[static_cast<std::size_t>(k)];
        for (int b = last > 0 ? place[static_cast<std::size_t>(last)].first + 1 : 1; b <= volume.traces(); ++b)
            std::fill_n(volume.trace(b, k), n + 2, 0.0f);
    }

    const double dt = TimeIncrement;
    const int R = std::clamp(RoundStepValue(static_cast<float>(Cells.P5 * 0.5 / TraceIncrement)), 0, std::max(K - 1, 0));
    const int W = threeD ? std::clamp(RoundStepValue(static_cast<float>(Cells.P5 * 0.5 / LineIncrement)), 0, J - 1) : 0;
    SemblanceHyperbolas hyperbolas;
    if (!hyperbolas.build(R, W, n, dt, TraceIncrement, LineIncrement, DistanceUnitsPerBaseUnit(), Cells.P4)) {
        in.close();
        ClearIOResult();
        ShowErrorOK("not enough memory for the hyperbolas of " + input + " - processing step " + Label +
                    " not possible");
        Error = true;
        return;
    }

    // The input's samples go into the volume in file order as far as the traces computed next
    // reach (those of their aperture): the first ones before, the others beside the computing.
    // The header of each trace is kept as the output writes it (sample format 1).
    const int inputFormat = SampleFormat;
    const auto headerBytes = static_cast<std::size_t>(TraceRecordHeaderSizeOf(1));
    std::vector<unsigned char> headers;
    try {
        headers.resize(static_cast<std::size_t>(traces) * headerBytes);
    } catch (const std::bad_alloc&) {
        in.close();
        ClearIOResult();
        ShowErrorOK("not enough memory for the volume of " + input + " - processing step " + Label + " not possible");
        Error = true;
        return;
    }
    float inputMax = 0.0f;
    int read = 0;
    // The coordinates of a new-format input that the output's single floats round are said.
    SinglePositionRounding narrowed;
    const auto readUpTo = [&](int last, bool report) {
        for (; read < last; ++read) {
            const auto [b, k] = place[static_cast<std::size_t>(read + 1)];
            float* trace = volume.trace(b, k);
            trace[0] = trace[n + 1] = 0.0f;
            ReadTraceInFormat(in, inputFormat, trace, n);
            if (inputFormat >= 2) narrowed.check(read + 1, CurrentTraceHeader, 1);
            EncodeTraceHeader(CurrentTraceHeader, 1, headers.data() + static_cast<std::size_t>(read) * headerBytes);
            for (int i = 1; i <= n; ++i) inputMax = std::max(inputMax, std::fabs(trace[i]));
            if (report && (read + 1) % StepProgressInterval == 0)
                ProgressReplaceLine(StatusLineIndex, "read trace no: " + std::to_string(read + 1) + " of " +
                                                         std::to_string(traces) + " traces");
        }
    };
    // The traces to read before trace m is computed: to the aperture's last trace, in 3D to the
    // end of its last line.
    const auto reach = [&](int m) {
        return threeD ? lastOfLine[static_cast<std::size_t>(std::min(J, place[static_cast<std::size_t>(m)].second + W))]
                      : std::min(traces, m + R);
    };

    const int mode = Cells.TypeCode;
    const bool rescale = mode == 0 || mode == 1;
    const SemblanceWorkFiles work;
    SampleFormat = 1;
    const std::size_t stride = CacheLineStride<float>(static_cast<std::size_t>(n) + 2);
    // The rescaling modes keep every result (as much memory as the input volume), each trace on
    // cache lines of its own, and write the output once, with the factor, when all are done.
    // When that memory cannot be had, they write the work file, which is read back with the
    // factor into the output and deleted; it is not flushed to the disk as an output is. The
    // summing mode writes its output directly.
    LargeFloatBuffer held = rescale ? holdResults(static_cast<std::size_t>(traces) * stride) : LargeFloatBuffer();
    const bool inMemory = !held.empty();
    const bool viaWorkFile = rescale && !inMemory;
    ReplacementOutput out(StepResultDataFilePath);
    RecordFile workFile;
    if (viaWorkFile ? !CreateStepWorkFile(workFile, work.data, traces, Error) : !CreateStepOutput(out, traces, Error)) {
        in.close();
        ClearIOResult();
        return;
    }
    RecordFile& output = viaWorkFile ? workFile : out.file;
    // The traces are computed in batches, each on its own (on any thread, as on one; the summing
    // mode in order on the calling thread); the calling thread writes and reports progress of
    // each batch and reads the input on, while the other threads compute the next one.
    const int threads = WorkerThreadCount();
    const int batch = BatchOfTraces(traces, n, threads);
    std::vector<std::vector<double>> numerators(static_cast<std::size_t>(threads),
                                                std::vector<double>(static_cast<std::size_t>(n) + 1, 0.0));
    std::vector<std::vector<double>> denominators = numerators;
    // Without the held results, each trace on lines of its own; the results of two batches: one
    // is written while the next is computed.
    const std::size_t batchValues = inMemory ? 0 : static_cast<std::size_t>(batch) * stride;
    CacheLineVector<float> resultsOf[2] = {CacheLineVector<float>(batchValues), CacheLineVector<float>(batchValues)};
    // The largest |result| each worker has computed, on lines of their own.
    const std::size_t maxStride = CacheLineStride<float>(1);
    CacheLineVector<float> largestOf(static_cast<std::size_t>(threads) * maxStride, 0.0f);
    const float envelopeTimeStep = TimeIncrement;
    // The envelope option's arrays, one set per worker, made by the worker at its first trace.
    std::vector<std::unique_ptr<SemblanceEnvelopeArrays>> envelopeArrays(static_cast<std::size_t>(threads));
    int written = 0;
    bool failed = false;
    ProgressBegin(traces, StepProgressInterval);
    // The batch of `count` traces from m0 whose results are done, written in file order (held
    // results only reported).
    struct Done {
        int m0 = 0, count = 0;
        const float* results = nullptr;
    } done;
    const auto write = [&] {
        for (int item = 0; item < done.count && !failed; ++item) {
            const int m = done.m0 + item;
            if (!inMemory) {
                DecodeTraceHeader(headers.data() + static_cast<std::size_t>(m - 1) * headerBytes, 1, CurrentTraceHeader);
                WriteTraceRecord(output, done.results + static_cast<std::size_t>(item) * stride, CurrentTraceHeader, n, "", 0,
                                 failed);
                if (!failed) ++written;
            }
            ShowStepProgress(m, traces);
        }
        done = Done{};
    };
    CancelRequested = false;
    readUpTo(reach(std::min(batch, traces)), true);
    for (int m0 = 1, parity = 0; m0 <= traces && !failed; m0 += batch, parity ^= 1) {
        const int count = std::min(batch, traces - m0 + 1);
        // Beside the computing: the previous batch written, the input the next one needs read.
        const auto beside = [&] {
            write();
            readUpTo(reach(std::min(m0 + count - 1 + batch, traces)), false);
        };
        float* const results =
            inMemory ? held.data() + static_cast<std::size_t>(m0 - 1) * stride : resultsOf[parity].data();
        std::atomic<int> computed{0};
        const auto compute = [&](int item, int w) {
            const auto [b, k] = place[static_cast<std::size_t>(m0 + item)];
            float* result = results + static_cast<std::size_t>(item) * stride;
            std::fill(result, result + stride, 0.0f);
            SemblanceTrace(volume, hyperbolas, b, k, R, W, mode, volume.trace(b, k), result,
                           numerators[static_cast<std::size_t>(w)], denominators[static_cast<std::size_t>(w)]);
            if (Cells.P1 == 1) {
                auto& arrays = envelopeArrays[static_cast<std::size_t>(w)];
                if (!arrays) arrays = std::make_unique<SemblanceEnvelopeArrays>();
                SemblanceEnvelope(result, n, envelopeTimeStep, Cells.P6, *arrays);
            }
            float& largest = largestOf[static_cast<std::size_t>(w) * maxStride];
            for (int i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(result[i]));
            computed.fetch_add(1, std::memory_order_relaxed);
        };
        // The window's events run within the batch (a Cancel click stops it), with the traces done.
        const auto showDone = [&] {
            ProgressReplaceLine(StatusLineIndex, "processing trace no: " +
                                                     std::to_string(m0 - 1 + computed.load(std::memory_order_relaxed)) +
                                                     " of " + std::to_string(traces) + " traces");
        };
        // The summing mode carries its sums from trace to trace: one thread, in file order.
        if (CancelRequested ||
            !ParallelForBesideUntilCancel(count, rescale ? threads : 1, beside, compute, showDone)) {
            failed = true;
            break;
        }
        done = Done{m0, count, results};
    }
    if (!failed) write();
    volume.release();
    if (!failed && SemblanceHeadersWritten && narrowed.count() > 0)
        AddStepEndMessage(RanStepLabel(Label) + ": the output is written in sample format 1 (\"old 32 bit floating point\"): " +
                          narrowed.text("old 32 bit floating point"));
    if (!rescale) {
        FinishStepOutput(in, out, failed, written, Label, Cells, Error);
        return;
    }
    float outputMax = 0.0f;
    for (int w = 0; w < threads; ++w) outputMax = std::max(outputMax, largestOf[static_cast<std::size_t>(w) * maxStride]);
    const float target = Cells.P3 == 1 ? 1.0f : inputMax;
    if (inMemory) {
        if (!failed) failed = !writeHeldResults(headers.data(), out.file, held.data(), stride, traces, n,
                                                outputMax != 0.0f ? target / outputMax : 1.0f, threads);
        if (!failed) written = traces;
        FinishStepOutput(in, out, failed, written, Label, Cells, Error);
        return;
    }
    in.close();
    ClearIOResult();
    if (failed || !CloseWrittenFile(workFile, Error)) {
        Error = true;
        return;
    }
    NumberOfTraces = written;
    AnnounceStepWorkFileReading(work.data);
    if (!CopyWorkFileToStepOutputPair(work.data, written, true, target, outputMax, Error,
                                      [&] { AddStepHistoryEntry(Label, Cells); }))
        Error = true;
}
