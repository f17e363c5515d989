#include "filters2d/PrestackTravelTimes.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/WorkerThreads.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <new>

CurvedRayTables::~CurvedRayTables()
{
    if (work_.isOpen()) work_.close();
    if (!workName_.empty()) {
        std::error_code ec;
        std::filesystem::remove(workName_, ec);
    }
}

std::uint64_t CurvedRayTables::bytesNeeded() const
{
    // Every table as if sized for the larger of the two source counts.
    const std::uint64_t columns = static_cast<std::uint64_t>(s_.Columns) + 1;
    const std::uint64_t rows = static_cast<std::uint64_t>(s_.Rows) + 1;
    const std::uint64_t sources = static_cast<std::uint64_t>(std::max(s_.Columns, s_.Rows)) + 1;
    const int tables = int(s_.Surface) + int(s_.ShotLine) + int(s_.ReceiverLine);
    return 4 * columns * rows * sources * static_cast<std::uint64_t>(std::max(tables, 1));
}

std::int64_t CurvedRayTables::slot(Table t, int source, int column) const
{
    // Tables one after the other, each sized for the larger source count; within one, the
    // columns of one source together.
    const std::int64_t sources = std::max(s_.Columns, s_.Rows);
    return (static_cast<std::int64_t>(t) * sources + (source - 1)) * s_.Columns + (column - 1);
}

bool CurvedRayTables::allocate()
{
    // Up to the last table the run fills; every slot of a table is stored before it is read, so
    // the memory is not cleared first (which would hold the window for seconds with gigabytes).
    const Table highest = s_.ReceiverLine ? ReceiverLine : s_.ShotLine ? ShotLine : Surface;
    try {
        const std::int64_t slots = slot(highest, std::max(s_.Columns, s_.Rows), s_.Columns) + 1;
        memory_.reset(new float[static_cast<std::size_t>(slots) * static_cast<std::size_t>(s_.Rows)]);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool CurvedRayTables::useWorkFile(const std::string& fileName)
{
    workName_ = fileName;
    if (work_.createNew(fileName, static_cast<std::size_t>(s_.Rows) * sizeof(float))) return true;
    workName_.clear(); // what is at the name is not this run's
    return false;
}

void CurvedRayTables::store(Table t, int source, int column, const float* rows)
{
    const std::int64_t at = slot(t, source, column);
    if (memory_) {
        std::copy(rows, rows + s_.Rows, memory_.get() + at * s_.Rows);
        return;
    }
    work_.seek(at);
    work_.writeRecord(rows);
}

void CurvedRayTables::column(Table t, int column, int source, float* out)
{
    const std::int64_t at = slot(t, source, column);
    if (memory_) {
        std::copy(memory_.get() + at * s_.Rows, memory_.get() + (at + 1) * s_.Rows, out + 1);
        return;
    }
    const std::lock_guard<std::mutex> guard(workLock_);
    work_.seek(at);
    work_.readRecord(out + 1);
}

bool CurvedRayTables::trace(int sourceColumn, int sourceRow, int gridRows, TravelTimeGrid& times) const
{
    GridTravelTimeArguments a;
    a.Params.XMin = static_cast<float>(s_.XMin);
    a.Params.ZMin = 0.0f;
    a.Params.GridIncrement = static_cast<float>(s_.Increment);
    a.Params.CellsX = std::max(s_.Columns - 1, 1);
    a.Params.CellsZ = std::max(gridRows, 2) - 1;
    a.Params.UnitCode = s_.UnitCode;
    // The cell scheme carries head waves along velocity contrasts; the expanding squares give
    // head-wave times several per cent off there.
    a.Params.UseCellScheme = true;
    a.Params.HeadWaveIterations = 1;
    a.SurfaceRows.assign(static_cast<std::size_t>(s_.Columns) + 2, 0);
    // The slowness of the grid's rows, read from the velocity grid once.
    const int nx = a.Params.CellsX + 1, nz = a.Params.CellsZ + 1;
    for (int i = 1; i <= nx; ++i)
        for (int j = 1; j <= nz; ++j) times.at(i, j) = slowness_.at(i, j);
    a.TravelTimes = &times;
    a.NodeColumns[1] = sourceColumn;
    a.NodeRows[1] = sourceRow;
    a.NodeCount = 1;
    a.SlownessSource = 1;
    return ComputeGridTravelTimes(a) == TravelTimeStatus::Ok;
}

bool CurvedRayTables::buildSurface()
{
    const int N = s_.Columns, nz = s_.Rows, G = std::max(s_.GridRows, nz);
    const auto surface = [&](int l) {
        return s_.SurfaceRows.empty() ? 1 : std::clamp(s_.SurfaceRows[static_cast<std::size_t>(l)], 1, G);
    };
    // The sources of a batch are traced on several threads, each into a grid of its own and
    // the gathered rows of its source; the calling thread stores them in source order and
    // reports progress after each batch, and polls Cancel during it. A refused run keeps its
    // message: the calling thread shows the first source's, once, and stops.
    const std::size_t gatheredSize = static_cast<std::size_t>(N + 1) * static_cast<std::size_t>(nz);
    const int threads = s_.Threads > 0 ? s_.Threads : WorkerThreadCount();
    const int batch = std::clamp(static_cast<int>((std::size_t(256) << 20) / (4 * gatheredSize + 1)), 1, 4 * threads);
    std::vector<std::vector<float>> gathered(static_cast<std::size_t>(std::min(batch, N)));
    std::vector<TravelTimeGrid> grids(static_cast<std::size_t>(std::min(threads, batch)));
    try {
        for (std::vector<float>& g : gathered) g.assign(gatheredSize, 0.0f);
        for (TravelTimeGrid& g : grids) g.resize(times_.columns(), times_.rows());
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int i0 = 1; i0 <= N; i0 += batch) {
        const int count = std::min(batch, N - i0 + 1);
        std::vector<char> traced(static_cast<std::size_t>(count), 0);
        std::vector<HeldMessage> refusals(static_cast<std::size_t>(count));
        // The sources traced so far, shown while the batch runs.
        std::atomic<int> done{0};
        int shown = i0 - 1;
        const auto showTraced = [&] {
            const int i = i0 - 1 + done.load(std::memory_order_relaxed);
            if (i == shown) return;
            shown = i;
            ProgressReplaceLine(StatusLineIndex, "performing raytracing for trace no: " + std::to_string(i) + " of " +
                                                     std::to_string(N) + " traces");
        };
        const bool finished = ParallelForUntilCancel(count, threads, [&](int b, int w) {
            const int i = i0 + b;
            const MessageHold hold;
            const auto refused = [&] { refusals[static_cast<std::size_t>(b)] = hold.message(); };
            std::vector<float>& rows = gathered[static_cast<std::size_t>(b)];
            TravelTimeGrid& times = grids[static_cast<std::size_t>(w)];
            const auto keep = [&](int l, int k, float t) {
                rows[static_cast<std::size_t>(l) * static_cast<std::size_t>(nz) + static_cast<std::size_t>(k - 1)] = t;
            };
            std::fill(rows.begin(), rows.end(), 0.0f);
            if (!s_.Slow) {
                if (!trace(i, surface(i), G, times)) return refused();
                // A Cancel within the source leaves its times unfinished.
                if (ParallelWorkStopped()) return;
                for (int l = 1; l <= N; ++l)
                    for (int k = 1; k <= nz && surface(l) + k - 1 <= G; ++k) keep(l, k, times.at(l, surface(l) + k - 1));
            } else {
                // Grid row K from the grid cut below it, so that no path through deeper layers
                // arrives first (never cut above the source).
                for (int K = 1; K <= G; ++K) {
                    if (ParallelWorkStopped()) return;
                    if (!trace(i, surface(i), std::max(K, surface(i)), times)) return refused();
                    for (int l = 1; l <= N; ++l) {
                        const int k = K - surface(l) + 1;
                        if (k >= 1 && k <= nz) keep(l, k, times.at(l, K));
                    }
                }
            }
            traced[static_cast<std::size_t>(b)] = 1;
            ++done;
        }, showTraced);
        if (!finished) return false;
        for (int b = 0; b < count; ++b) {
            const int i = i0 + b;
            if (!traced[static_cast<std::size_t>(b)]) {
                ShowHeldMessage(refusals[static_cast<std::size_t>(b)]);
                return false;
            }
            for (int l = 1; l <= N; ++l)
                store(Surface, i, l,
                      gathered[static_cast<std::size_t>(b)].data() + static_cast<std::size_t>(l) * static_cast<std::size_t>(nz));
            if (i % 2 == 0 || i == N) {
                ProgressReplaceLine(StatusLineIndex, "performing raytracing for trace no: " + std::to_string(i) + " of " +
                                                         std::to_string(N) + " traces");
                ProgressStepIt();
                PumpEvents();
                if (CancelRequested) return false;
            }
        }
    }
    return true;
}

bool CurvedRayTables::buildLine(Table t, int lineColumn, const std::string& message)
{
    const int N = s_.Columns, nz = s_.Rows, G = std::max(s_.GridRows, nz);
    const int column = std::clamp(lineColumn, 1, N);
    rowBuffer_.assign(static_cast<std::size_t>(nz), 0.0f);
    // One run on the whole grid per source row of the line: the line's sources lie in depth, so
    // no cut grid holds them all.
    for (int j = 1; j <= nz; ++j) {
        // As an item of its own, so that the window's events run and Cancel stops it while it
        // works on the whole grid.
        bool traced = false;
        if (!ParallelForUntilCancel(1, 1, [&](int, int) { traced = trace(column, std::min(j, G), G, times_); }) ||
            !traced)
            return false;
        for (int l = 1; l <= N; ++l) {
            for (int k = 1; k <= nz; ++k) rowBuffer_[static_cast<std::size_t>(k - 1)] = times_.at(l, std::min(k, G));
            store(t, j, l, rowBuffer_.data());
        }
        ProgressReplaceLine(StatusLineIndex, message + std::to_string(j) + " of " + std::to_string(nz) + " traces");
        ProgressStepIt();
        PumpEvents();
        if (CancelRequested) return false;
    }
    return true;
}

bool CurvedRayTables::build()
{
    const int G = std::max(s_.GridRows, s_.Rows);
    try {
        times_.resize(static_cast<std::int64_t>(s_.Columns) + 2, static_cast<std::int64_t>(std::max(G, 2)) + 2);
    } catch (const std::bad_alloc&) {
        return false;
    }
    const int nx = std::max(s_.Columns - 1, 1) + 1;
    if (!ReadVelocityDataSlownessGrid(s_.VelocityGrid, nx, std::max(G, 2), s_.UnitCode, slowness_)) return false;
    bool ok = true;
    if (s_.ShotLine) ok = buildLine(ShotLine, s_.ShotColumn, "performing shot raytracing for trace no: ");
    if (ok && s_.ReceiverLine)
        ok = buildLine(ReceiverLine, s_.ReceiverColumn, "performing receiver raytracing for trace no: ");
    if (ok && s_.Surface) ok = buildSurface();
    times_.release();
    slowness_.release();
    if (ok && work_.isOpen()) ok = work_.flush() && work_.writeError() == 0;
    return ok;
}
