#include "filters2d/ProjectReconstruct3D.h"

#include "base/NumericHelpers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/TraceStore.h"
#include "base/Units.h"
#include "base/CacheLines.h"
#include "base/TraceBatches.h"
#include "base/WorkerThreads.h"
#include "filters2d/FkStepSupport.h"
#include "filters2d/VolumeLines.h"
#include "platform/MessageDialogs.h"
#include "processing/ClippedSamples.h"
#include "state/PlotSettings.h"
#include "processing/filters/Spectra.h"
#include "processing/fk/FkArrays.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace {

// Round (halves to even) of a quotient that may be infinite or not a number: limited to the
// int range, NaN as the smallest int.
int roundQuotient(double x)
{
    if (std::isnan(x)) return std::numeric_limits<int>::min();
    return static_cast<int>(std::clamp(std::nearbyint(x), -2147483648.0, 2147483647.0));
}

// Starts (from 1) of the cells of extent c over 1..bound: the bound div c whole cells, and one
// more ending at the bound when they leave a rest.
std::vector<int> cellStarts(int c, int bound)
{
    std::vector<int> starts;
    for (int i = 0; i < bound / c; ++i) starts.push_back(1 + i * c);
    if ((bound / c) * c < bound) starts.push_back(bound - c + 1);
    return starts;
}

// The working data of one run, released on every way out.
class ProjectionWork {
public:
    // The masks of the projections: scratch of one cell at a time (each thread has its own).
    struct Masks {
        std::vector<std::int8_t> time, x, y;
        std::vector<float> sums; // the sums of one cell's projection
    };
    // The threads are counted once, for the whole run.
    ProjectionWork(int S, int nx, int ny) : S_(S), nx_(nx), ny_(ny), threads_(WorkerThreadCount()) {}
    int threads() const { return threads_; }
    // The attribute traces of one call of the worker threads, of `count`: about a million
    // samples (a trace's envelope takes microseconds, so that the threads' start and end in each
    // call do not outweigh the work), at least BatchOfTraces; at least 1.
    int attributeBatch(std::int64_t count) const
    {
        const int most = static_cast<int>(std::min<std::int64_t>(count, 1 << 30));
        return std::min(most, std::max(BatchOfTraces(most, 3 * S_, threads_), (1 << 20) / std::max(S_, 1)));
    }

    // cleared: A starts as zeros (else the caller writes every sample of it), cleared on the
    // worker threads. Both volumes take huge pages where the system has them.
    bool allocate(bool cleared)
    {
        try {
            const std::size_t n = size();
            // C is written completely before it is read.
            A.reset(static_cast<float*>(AllocateArrayValues(n * sizeof(float))));
            C.reset(static_cast<float*>(AllocateArrayValues(n * sizeof(float))));
            if (!A || !C) throw std::bad_alloc();
            if (cleared) ClearValues(A.get(), n);
            sizeMasks(masks);
            thrX.assign(static_cast<std::size_t>(S_) + 1, 0.0f);
            thrY.assign(static_cast<std::size_t>(S_) + 1, 0.0f);
        } catch (const std::bad_alloc&) {
            FreeProjectionWorkArrays();
            return false;
        }
        return true;
    }
    void FreeProjectionWorkArrays()
    {
        A.reset();
        cellEnergy = {};
        C.reset();
        masks.time.assign(1, 1);
        masks.x.assign(1, 1);
        masks.y.assign(1, 1);
    }
    void sizeMasks(Masks& m) const
    {
        m.time.assign(static_cast<std::size_t>(ny_) * static_cast<std::size_t>(nx_), 0);
        m.x.assign(static_cast<std::size_t>(ny_) * static_cast<std::size_t>(S_), 0);
        m.y.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(S_), 0);
        m.sums.assign(static_cast<std::size_t>(S_), 0.0f);
    }
    ~ProjectionWork() { FreeProjectionWorkArrays(); }
    ProjectionWork(const ProjectionWork&) = delete;
    ProjectionWork& operator=(const ProjectionWork&) = delete;

    std::size_t size() const
    {
        return static_cast<std::size_t>(S_) * static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
    }
    // Samples 0..S-1 of trace x (1..nx) of line y (1..ny).
    struct Release {
        void operator()(float* values) const { std::free(values); }
    };
    using Values = std::unique_ptr<float[], Release>;
    float* traceOf(const Values& v, int x, int y) const { return v.get() + offset(x, y); }
    float* amplitudes(int x, int y) { return traceOf(A, x, y); }
    // body(y) for every line 1..ny, the lines shared out over the threads.
    void forEachLine(const std::function<void(int y)>& body) const
    {
        ParallelFor(ny_, threads_, [&](int line, int) { body(line + 1); });
    }

    // The time cells, the energy table and a buffer set per thread for the attribute traces
    // (before attributesAt); false when the memory is not there.
    bool beginAttributes(const ProjectionCellSizes& cells);
    // The energy of each time cell and the envelope of trace x of line y from its amplitudes,
    // with the buffers of `worker`.
    void attributesAt(int x, int y, int worker);
    // Progress of the attribute traces: two counts a trace, of 2 x nx x ny; true when the run is
    // to stop.
    bool countAttributes(int traces, bool& Error);
    // BuildEnergyAndEnvelopeVolumes: the attribute traces of every position that `done` does not
    // mark (every position without it; marks by (y - 1) nx + x - 1), then the thresholds of the
    // lateral projections; false when stopped.
    bool BuildEnergyAndEnvelopeVolumes(const ProjectionCellSizes& cells, bool& Error,
                                       const std::vector<char>* done = nullptr);
    // The cell loop; false when stopped.
    bool reconstruct(const ProjectionCellSizes& cells, int P1, float P6, bool& Error);

    float maxAbs = 0.0f;

private:
    std::size_t offset(int x, int y) const
    {
        return (static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x - 1)) *
               static_cast<std::size_t>(S_);
    }
    float TimeCellEnergyThreshold(std::size_t tc, float P6);
    void ReconstructCell(int y0, int x0, std::size_t tc, const ProjectionCellSizes& cells, int P1, float Tt,
                         Masks& masks);
    // The energy (sum of squared amplitudes) of trace x of line y over time cell tc.
    float& energyOfCell(int x, int y, std::size_t tc)
    {
        return cellEnergy[(static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(nx_) +
                           static_cast<std::size_t>(x - 1)) * timeCells.size() + tc];
    }

    int S_, nx_, ny_;
    int threads_;
    // A thread's buffers for the attribute traces.
    struct AttributeBuffers {
        std::vector<float> energy;
        std::unique_ptr<FilterArray> real, envelope;
    };
    std::vector<AttributeBuffers> attributeBuffers_;
    int fftLength_ = 2, cellT_ = 1;
    std::int64_t attributeCount_ = 0;

public:
    Values A, C;
    // Starts of the time cells and the energy of every trace over each of them.
    std::vector<int> timeCells;
    std::vector<float> cellEnergy;
    Masks masks;
    std::vector<float> thrX, thrY;
    float P7 = 0.0f;
};

// sums[0..n-1] += c[0..n-1].
void addInto(float* __restrict sums, const float* __restrict c, int n)
{
    for (int i = 0; i < n; ++i) sums[i] += c[i];
}

// The sum of v[0..n-1], in four interleaved partial sums.
float sumOf(const float* v, int n)
{
    float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int i = 0;
    for (; i + 4 <= n; i += 4)
        for (int k = 0; k < 4; ++k) p[k] += v[i + k];
    for (; i < n; ++i) p[0] += v[i];
    return (p[0] + p[1]) + (p[2] + p[3]);
}

// The largest |v[i]| of v[0..n-1], not-a-number values passed over, in eight lanes (the
// largest does not depend on the order in which the values are compared).
float largestMagnitude(const float* v, int n)
{
    float lane[8] = {};
    int i = 0;
    for (; i + 8 <= n; i += 8)
        for (int k = 0; k < 8; ++k) lane[k] = std::max(lane[k], std::fabs(v[i + k]));
    for (; i < n; ++i) lane[0] = std::max(lane[0], std::fabs(v[i]));
    return *std::max_element(lane, lane + 8);
}

// The largest |v[i]| of v[0..n-1] of 16-bit values, from their largest and smallest (which
// vectorise at 16 bits).
int largestMagnitude(const std::int16_t* v, int n)
{
    std::int16_t high = 0, low = 0;
    for (int i = 0; i < n; ++i) {
        high = std::max(high, v[i]);
        low = std::min(low, v[i]);
    }
    return std::max(static_cast<int>(high), -static_cast<int>(low));
}

// Status line, progress step and pending events; true when the run is to stop.
bool stopRequested(const std::string& text, bool& Error)
{
    ProgressReplaceLine(StatusLineIndex, text);
    ProgressStepIt();
    PumpEvents();
    return Error || CancelRequested;
}

bool ProjectionWork::beginAttributes(const ProjectionCellSizes& cells)
{
    fftLength_ = 2;
    NextPowerOfTwo(S_, fftLength_);
    cellT_ = cells.T;
    attributeCount_ = 0;
    try {
        // Per trace the energy of each time cell and the envelope.
        timeCells = cellStarts(cells.T, S_);
        cellEnergy.assign(static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_) * timeCells.size(), 0.0f);
        attributeBuffers_.resize(static_cast<std::size_t>(threads_));
        for (AttributeBuffers& b : attributeBuffers_) {
            b.energy.resize(static_cast<std::size_t>(S_));
            b.real = std::make_unique<FilterArray>();
            b.envelope = std::make_unique<FilterArray>();
            std::fill(b.real->begin() + 1 + S_, b.real->begin() + 1 + std::max(fftLength_, S_), 0.0f);
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void ProjectionWork::attributesAt(int x, int y, int worker)
{
    AttributeBuffers& b = attributeBuffers_[static_cast<std::size_t>(worker)];
    const float* a = traceOf(A, x, y);
    for (int t = 0; t < S_; ++t) b.energy[static_cast<std::size_t>(t)] = a[t] * a[t];
    for (std::size_t tc = 0; tc < timeCells.size(); ++tc)
        energyOfCell(x, y, tc) = sumOf(b.energy.data() + timeCells[tc] - 1, cellT_);
    std::copy_n(a, S_, b.real->begin() + 1);
    bool skipped = false;
    ComplexTraceAttribute(*b.real, *b.envelope, fftLength_, 1000.0f * TimeIncrement, "envelope", skipped);
    float* c = traceOf(C, x, y);
    if (skipped) std::fill_n(c, S_, 0.0f);
    else std::copy_n(b.envelope->begin() + 1, S_, c);
}

bool ProjectionWork::countAttributes(int traces, bool& Error)
{
    const std::int64_t total = 2 * static_cast<std::int64_t>(nx_) * ny_;
    if (attributeCount_ == 0) ProgressBegin(static_cast<int>(std::min<std::int64_t>(total, std::numeric_limits<int>::max())), 50);
    for (int item = 0; item < 2 * traces; ++item) {
        ++attributeCount_;
        if (attributeCount_ % 50 != 0 && !Error && !CancelRequested) continue;
        if (stopRequested("generating attribute-trace no: " + std::to_string(attributeCount_) + " of " +
                              std::to_string(total) + " traces",
                          Error))
            return true;
    }
    return false;
}

bool ProjectionWork::BuildEnergyAndEnvelopeVolumes(const ProjectionCellSizes& cells, bool& Error,
                                                   const std::vector<char>* done)
{
    // The traces are independent: batches of them are shared out over the threads, each with
    // its own buffers; progress (two counts a trace) follows each batch. Trace q (0-based) of
    // the positions left is position q / ny + 1 of line q % ny + 1.
    std::vector<std::int64_t> left;
    if (done)
        for (std::int64_t q = 0; q < static_cast<std::int64_t>(nx_) * ny_; ++q)
            if (!(*done)[static_cast<std::size_t>(q % ny_) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(q / ny_)])
                left.push_back(q);
    const std::int64_t traceCount = done ? static_cast<std::int64_t>(left.size()) : static_cast<std::int64_t>(nx_) * ny_;
    const int threads = threads_;
    const int batch = std::max(attributeBatch(traceCount), 1);
    for (std::int64_t first = 0; first < traceCount; first += batch) {
        const int count = static_cast<int>(std::min<std::int64_t>(batch, traceCount - first));
        ParallelFor(count, threads, [&](int item, int w) {
            const std::int64_t q = done ? left[static_cast<std::size_t>(first + item)] : first + item;
            attributesAt(static_cast<int>(q / ny_) + 1, static_cast<int>(q % ny_) + 1, w);
        });
        if (countAttributes(count, Error)) return false;
    }
    // Thresholds of the lateral projections from the mean envelope of each timeslice.
    // Each sum runs over the traces in the same order whatever thread takes its block of
    // samples; each block's sums lie on cache lines of their own.
    CacheLineVector<double> slice(static_cast<std::size_t>(S_), 0.0);
    constexpr int SamplesPerBlock = 64;
    ParallelFor((S_ + SamplesPerBlock - 1) / SamplesPerBlock, threads, [&](int block, int) {
        const int t0 = block * SamplesPerBlock, t1 = std::min(S_, t0 + SamplesPerBlock);
        double* sums = slice.data();
        for (int y = 1; y <= ny_; ++y)
            for (int x = 1; x <= nx_; ++x) {
                const float* c = traceOf(C, x, y);
                for (int t = t0; t < t1; ++t) sums[t] += c[t];
            }
    });
    const double traces = static_cast<double>(nx_) * ny_;
    for (int t = 0; t < S_; ++t) {
        const double mean = slice[static_cast<std::size_t>(t)] * P7 / traces;
        thrX[static_cast<std::size_t>(t + 1)] = static_cast<float>(mean * cells.X);
        thrY[static_cast<std::size_t>(t + 1)] = static_cast<float>(mean * cells.Y);
    }
    return true;
}

float ProjectionWork::TimeCellEnergyThreshold(std::size_t tc, float P6)
{
    double sum = 0.0;
    for (int y = 1; y <= ny_; ++y)
        for (int x = 1; x <= nx_; ++x) {
            sum += energyOfCell(x, y, tc);
        }
    return static_cast<float>(sum * P6 / (static_cast<double>(nx_) * ny_));
}

void ProjectionWork::ReconstructCell(int y0, int x0, std::size_t tc, const ProjectionCellSizes& cells, int P1,
                                     float Tt, Masks& masks)
{
    std::vector<std::int8_t>& timeMask = masks.time;
    std::vector<std::int8_t>& xMask = masks.x;
    std::vector<std::int8_t>& yMask = masks.y;
    const int t0 = timeCells[tc];
    const int y1 = y0 + cells.Y - 1, x1 = x0 + cells.X - 1, t1 = t0 + cells.T - 1;
    const auto tm = [&](int y, int x) -> std::int8_t& {
        return timeMask[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x - 1)];
    };
    const auto xm = [&](int y, int t) -> std::int8_t& {
        return xMask[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(S_) + static_cast<std::size_t>(t - 1)];
    };
    const auto ym = [&](int x, int t) -> std::int8_t& {
        return yMask[static_cast<std::size_t>(x - 1) * static_cast<std::size_t>(S_) + static_cast<std::size_t>(t - 1)];
    };
    std::vector<float>& sums = masks.sums; // cells.T <= S values
    // Time projection: energy over the cell's samples of each trace.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            tm(y, x) = energyOfCell(x, y, tc) > Tt ? 1 : 0;
        }
    // x projection: envelope over the cell's traces of each line and sample.
    for (int y = y0; y <= y1; ++y) {
        std::fill_n(sums.begin(), cells.T, 0.0f);
        for (int x = x0; x <= x1; ++x) {
            const float* c = traceOf(C, x, y);
            addInto(sums.data(), c + t0 - 1, cells.T);
        }
        for (int t = t0; t <= t1; ++t)
            xm(y, t) = sums[static_cast<std::size_t>(t - t0)] > thrX[static_cast<std::size_t>(t)] ? 1 : 0;
    }
    // y projection: envelope over the cell's lines of each trace and sample.
    for (int x = x0; x <= x1; ++x) {
        std::fill_n(sums.begin(), cells.T, 0.0f);
        for (int y = y0; y <= y1; ++y) {
            const float* c = traceOf(C, x, y);
            addInto(sums.data(), c + t0 - 1, cells.T);
        }
        for (int t = t0; t <= t1; ++t)
            ym(x, t) = sums[static_cast<std::size_t>(t - t0)] > thrY[static_cast<std::size_t>(t)] ? 1 : 0;
    }
    const float value = 0.8f * maxAbs;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            if (!(tm(y, x) == 1 || P1 == 1)) continue;
            float* a = traceOf(A, x, y);
            for (int t = t0; t <= t1; ++t)
                if ((xm(y, t) == 1 || P1 == 2) && (ym(x, t) == 1 || P1 == 3)) a[t - 1] = value;
        }
}

bool ProjectionWork::reconstruct(const ProjectionCellSizes& cells, int P1, float P6, bool& Error)
{
    forEachLine([&](int y) { std::fill_n(traceOf(A, 1, y), static_cast<std::size_t>(nx_) * S_, 0.0f); });
    const std::vector<int> lineCells = cellStarts(cells.Y, ny_), traceCells = cellStarts(cells.X, nx_);
    const int wholeT = S_ / cells.T, wholeY = ny_ / cells.Y;
    const int total = wholeT * wholeY;
    ProgressBegin(total, 1);
    // The cells of a time cell are shared out over the threads, each with its own masks. The
    // last cell of a row or column, which overlaps the one before it, is in the same item as
    // that one, so that no two items set samples at the same place; cells only set samples to
    // one value, so the order in which they run does not matter.
    const int threads = threads_;
    std::vector<Masks> own(static_cast<std::size_t>(threads - 1));
    for (Masks& m : own) sizeMasks(m);
    const auto masksOf = [&](int w) -> Masks& { return w == 0 ? masks : own[static_cast<std::size_t>(w - 1)]; };
    // The first and last cell of each item's run of cell starts (of extent c).
    const auto runsOf = [](const std::vector<int>& starts, int c) {
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            if (i > 0 && starts[i] < starts[i - 1] + c) runs.back().second = i;
            else runs.emplace_back(i, i);
        }
        return runs;
    };
    const auto lineRuns = runsOf(lineCells, cells.Y), traceRuns = runsOf(traceCells, cells.X);
    const int perRow = static_cast<int>(traceRuns.size());
    const int rows = static_cast<int>(lineCells.size());
    int n = 0;
    for (std::size_t tc = 0; tc < timeCells.size(); ++tc) {
        const float Tt = TimeCellEnergyThreshold(tc, P6);
        for (int yc = 0; yc < rows; ++yc)
            if (static_cast<int>(tc) < wholeT && yc < wholeY &&
                stopRequested("processing cell no: " + std::to_string(++n) + " of " + std::to_string(total) + " cells",
                              Error))
                return false;
        ParallelFor(static_cast<int>(lineRuns.size()) * perRow, threads, [&](int item, int w) {
            const auto [firstLine, lastLine] = lineRuns[static_cast<std::size_t>(item / perRow)];
            const auto [firstTrace, lastTrace] = traceRuns[static_cast<std::size_t>(item % perRow)];
            for (std::size_t yc = firstLine; yc <= lastLine; ++yc)
                for (std::size_t xc = firstTrace; xc <= lastTrace; ++xc)
                    ReconstructCell(lineCells[yc], traceCells[xc], tc, cells, P1, Tt, masksOf(w));
        });
    }
    return true;
}

// The line and position of every trace of the open input, and the counts, from the trace
// headers alone.
void walkLines(RecordFile& in, int traces, std::vector<std::pair<int, int>>& place, int& nx, int& ny)
{
    std::vector<unsigned char> stage(in.recordSize());
    TraceHeader header{};
    LineWalker walk;
    place.assign(static_cast<std::size_t>(traces) + 1, {0, 0});
    nx = 0;
    for (int i = 1; i <= traces; ++i) {
        const unsigned char* record = in.nextBufferedRecord();
        if (!record) {
            std::fill(stage.begin(), stage.end(), static_cast<unsigned char>(0));
            in.readRecord(stage.data());
            record = stage.data();
        }
        TraceHeaderFromRecord(record, header);
        walk.next(header.EnsembleNo);
        place[static_cast<std::size_t>(i)] = {walk.position, walk.line};
        nx = std::max(nx, walk.position);
    }
    ny = walk.line;
    ClearIOResult();
    SeekRecord64(in, 0);
}

bool frequencyRefused(const ProjectionSettings& s, bool& Error)
{
    if (s.P4 > 0.0f) return false;
    ShowErrorOK("nominal frequency <= 0");
    Error = true;
    return true;
}

// Envelope volumes (of the positions `done` does not mark) and reconstruction; false when
// stopped.
bool runCore(ProjectionWork& work, const ProjectionSettings& s, const ProjectionCellSizes& cells, bool& Error,
             const std::vector<char>* done = nullptr)
{
    work.P7 = s.P7;
    if (!work.BuildEnergyAndEnvelopeVolumes(cells, Error, done)) return false;
    return work.reconstruct(cells, s.P1, s.P6, Error);
}

} // namespace

ProjectionCellSizes ComputeProjectionCellSizes(int CellSize, int P1, float P4, float P5, int nx, int ny, int S)
{
    const double k = CellSize;
    const double lambda = static_cast<double>(TimeUnitVelocityFactor()) * P5 / P4 * DistanceUnitsPerBaseUnit();
    const double period = 1000.0 / P4;
    ProjectionCellSizes c;
    c.X = std::max(roundQuotient(k * lambda / TraceIncrement), 10);
    c.Y = std::max(roundQuotient(k * lambda / LineIncrement), 10);
    c.T = std::max(roundQuotient(k * period / TimeIncrement), 10);
    if (P1 == 1) c.T = 1;
    if (P1 == 2) c.Y = 1;
    if (P1 == 3) c.X = 1;
    c.X = std::max(std::min(c.X, nx), 1);
    c.Y = std::max(std::min(c.Y, ny), 1);
    c.T = std::max(std::min(c.T, S), 1);
    return c;
}

void ProjectAndReconstruct3D(bool& Error, const std::string& Label, const ProjectionSettings& Settings,
                             bool VolumeMode, int NY, int NX, int VolumeChoice, int IndexOrder)
{
    if (frequencyRefused(Settings, Error)) return;

    if (VolumeMode) {
        T3DSmallIntArray& volume = VolumeChoice == 1 ? Volume3D : Volume3DSecond;
        if (volume.empty()) {
            Error = true;
            return;
        }
        const bool lineFirst = IndexOrder == 1;
        const int S = std::min<int>(SamplesPerTrace, static_cast<int>(volume.length3() - 1));
        const int nx = std::min<int>(NX, static_cast<int>((lineFirst ? volume.length2() : volume.length1()) - 1));
        const int ny = std::min<int>(NY, static_cast<int>((lineFirst ? volume.length1() : volume.length2()) - 1));
        if (S < 1 || nx < 1 || ny < 1) {
            Error = true;
            return;
        }
        const auto cell = [&](int x, int y) { return lineFirst ? volume.trace(y, x) : volume.trace(x, y); };
        ProjectionWork work(S, nx, ny);
        const ProjectionCellSizes cells = ComputeProjectionCellSizes(Settings.CellSize, Settings.P1, Settings.P4,
                                                                     Settings.P5, nx, ny, S);
        if (!work.allocate(false) || !work.beginAttributes(cells)) {
            ShowErrorOK("not enough memory for 3D-project/reconstr. of the 3D-data - the 3D-data are shown without it");
            Error = true;
            return;
        }
        // The largest magnitude of each line, then of all (the same whatever the order).
        std::vector<int> largest(static_cast<std::size_t>(ny) + 1, 0);
        work.forEachLine([&](int y) {
            int m = 0;
            for (int x = 1; x <= nx; ++x) {
                const std::int16_t* v = cell(x, y);
                float* a = work.amplitudes(x, y);
                std::copy_n(v + 1, S, a);
                m = std::max(m, largestMagnitude(v + 1, S));
            }
            largest[static_cast<std::size_t>(y)] = m;
        });
        work.maxAbs = static_cast<float>(*std::max_element(largest.begin(), largest.end()));
        CancelRequested = false;
        if (!runCore(work, Settings, cells, Error)) {
            Error = true;
            return;
        }
        // Every sample is 0 or the one reconstructed value.
        const auto value = static_cast<std::int16_t>(std::clamp(std::nearbyint(0.8f * work.maxAbs), -32767.0f, 32767.0f));
        work.forEachLine([&](int y) {
            for (int x = 1; x <= nx; ++x) {
                std::int16_t* v = cell(x, y);
                const float* a = work.amplitudes(x, y);
                for (int s = 1; s <= S; ++s) v[s] = a[s - 1] != 0.0f ? value : std::int16_t{0};
            }
        });
        return;
    }

    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const int traces = std::max(NumberOfTraces, 0), S = SamplesPerTrace;
    RecordFile in;
    if (!OpenStepInput(in, input, traces, Error)) return;
    // Read front to back three times: the next block comes while the records of one are taken.
    in.setBackgroundTransfer(true);
    std::vector<std::pair<int, int>> place;
    int nx = 0, ny = 0;
    walkLines(in, traces, place, nx, ny);
    const std::uint64_t need = static_cast<std::uint64_t>(nx) * static_cast<std::uint64_t>(S) *
                               static_cast<std::uint64_t>(ny) * 24u;
    ProgressAddLine("needed memory: " + std::to_string(need / 1024) + " kybte");
    ++StatusLineIndex;
    if (!ConfirmMemoryNeed(need)) {
        in.close();
        ClearIOResult();
        Error = true;
        return;
    }
    ProjectionWork work(S, nx, ny);
    const ProjectionCellSizes cellSizes =
        ComputeProjectionCellSizes(Settings.CellSize, Settings.P1, Settings.P4, Settings.P5, nx, ny, S);
    // The headers of the input's traces, written again with the output's samples; the
    // positions that a trace fills (the others stay 0).
    std::vector<ReadAheadHeader> headers;
    std::vector<char> filled;
    bool held = traces >= 1 && S >= 1;
    try {
        if (held) {
            headers.resize(static_cast<std::size_t>(traces));
            filled.assign(static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny), 0);
        }
    } catch (const std::bad_alloc&) {
        held = false;
    }
    if (!held || !work.allocate(true) || !work.beginAttributes(cellSizes)) {
        in.close();
        ClearIOResult();
        ShowErrorOK("not enough memory for the volume of " + input + " - processing step " + Label + " not possible");
        Error = true;
        return;
    }
    Error = false;
    CancelRequested = false;
    // The traces are read in batches; the worker threads take the largest magnitude and the
    // attribute traces of one batch while the calling thread reads the next into its places.
    const int threads = work.threads();
    std::vector<float> largest(static_cast<std::size_t>(threads), 0.0f);
    const auto buffer = std::make_unique<FilterArray>();
    TraceBatches frame;
    frame.Count = traces;
    frame.Threads = threads;
    frame.Batch = work.attributeBatch(traces);
    // An input sample that is no number (or infinite) would spread through every sum and
    // projection of the volume: it is taken as 0, and the step says how many were.
    std::int64_t nonFinite = 0;
    frame.Read = [&](int first, int n, int) {
        for (int i = first + 1; i <= first + n; ++i) {
            ReadTraceRecord(in, *buffer, S);
            for (int s = 1; s <= S; ++s)
                if (!std::isfinite((*buffer)[s])) {
                    (*buffer)[s] = 0.0f;
                    ++nonFinite;
                }
            headers[static_cast<std::size_t>(i - 1)].take();
            const auto [x, y] = place[static_cast<std::size_t>(i)];
            std::copy_n(buffer->begin() + 1, S, work.amplitudes(x, y));
            filled[static_cast<std::size_t>(y - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x - 1)] = 1;
            if (i % StepProgressInterval == 0)
                ProgressReplaceLine(StatusLineIndex, "read trace no: " + std::to_string(i) + " of " +
                                                         std::to_string(traces) + " traces");
        }
    };
    frame.Work = [&](int first, int, int item, int worker, int) {
        const auto [x, y] = place[static_cast<std::size_t>(first + item + 1)];
        float& m = largest[static_cast<std::size_t>(worker)];
        m = std::max(m, largestMagnitude(work.amplitudes(x, y), S));
        work.attributesAt(x, y, worker);
    };
    frame.Write = [&](int, int n, int) { return !work.countAttributes(n, Error); };
    const bool read = RunTraceBatches(frame);
    if (nonFinite > 0)
        AddStepEndMessage(Label + ": " + std::to_string(nonFinite) +
                          " input samples were no number or infinite - they were taken as 0");
    work.maxAbs = *std::max_element(largest.begin(), largest.end());
    if (!read || !runCore(work, Settings, cellSizes, Error, &filled)) {
        in.close();
        ClearIOResult();
        Error = true;
        return;
    }

    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) {
        in.close();
        ClearIOResult();
        return;
    }
    out.file.setBackgroundTransfer(true);
    ProgressBegin(traces, StepProgressInterval);
    bool failed = false;
    for (int i = 1; i <= traces && !failed; ++i) {
        headers[static_cast<std::size_t>(i - 1)].putBack();
        const auto [x, y] = place[static_cast<std::size_t>(i)];
        std::copy_n(work.amplitudes(x, y), S, buffer->begin() + 1);
        WriteTraceRecord(out.file, *buffer, CurrentTraceHeader, S, "", 0, failed);
        ShowStepProgress(i, traces);
    }
    work.FreeProjectionWorkArrays();
    const StepParameterCells cells{Settings.CellSize, Settings.P1, Settings.P2, Settings.P3,
                                   Settings.P4,       Settings.P5, Settings.P6, Settings.P7};
    FinishStepOutput(in, out, failed, traces, Label, cells, Error);
}

void ProjectAndReconstruct3DStep(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    const ProjectionSettings settings{Cells.TypeCode, Cells.P1, Cells.P2, Cells.P3,
                                      Cells.P4,       Cells.P5, Cells.P6, Cells.P7};
    ProjectAndReconstruct3D(Error, Label, settings, false, 0, 0, 0, 0);
}
