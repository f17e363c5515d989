// The run sequence of one travel-time call: checks, file names, source and receivers,
// slowness, the pass of the expanding squares, outputs.

#include "modelling/TravelTimeEngine.h"

#include "base/SharedState.h"
#include "modelling/TravelTimeCall.h"
#include "platform/MemoryStatus.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

namespace {

// The refusals of a call that cannot be run; each gives its message. Nothing is allocated yet.
bool CheckCall(const GridTravelTimeArguments& a, std::int64_t nx, std::int64_t nz)
{
    const RayTracingParameterRecord& p = a.Params;
    // nx counts nodes, one more than CellsX, so 99999 cells still pass and 100000 are refused.
    if (nx > MaxGridPoints) {
        ShowErrorAbort("max. number of " + std::to_string(nx) +
                       " points in x-direction reached - please decrease increment or modelsize");
        return false;
    }
    if (nz > MaxGridPoints) {
        ShowErrorAbort("max. number of " + std::to_string(nz) +
                       " points in z-direction reached - please decrease increment or modelsize");
        return false;
    }
    if (p.CellsX < 1 || p.CellsZ < 1) {
        ShowErrorAbort("model needs at least 1 cell in x- and in z-direction - please check");
        return false;
    }
    // The negated comparison also refuses NaN, for which every comparison is false; isfinite then
    // stops infinity. The increment is a divisor later, so zero must not get through.
    if (!(p.GridIncrement > 0.0f) || !std::isfinite(p.GridIncrement)) {
        ShowErrorAbort("grid increment must be above 0 - please check");
        return false;
    }
    if (a.SlownessSource != 0 && a.SlownessSource != 1 && a.SlownessSource != 2 && a.SlownessSource != 5) {
        ShowErrorAbort("unknown slowness source " + std::to_string(a.SlownessSource) + " - please check");
        return false;
    }
    if (a.PickVerticalFromZ != 0 && a.PickVerticalFromZ != 1) {
        ShowErrorAbort("vertical pick coordinate " + std::to_string(a.PickVerticalFromZ) +
                       " unknown (0: y, 1: z) - please check");
        return false;
    }
    return true;
}

// The bytes of the call's grids must fit into the memory the machine has free.
bool CheckMemory(std::int64_t nx, std::int64_t nz, bool engineSizesTravelTimes)
{
    // The border adds two nodes per axis. The product needs 64 bits: at the permitted maximum it
    // is 100002 x 100002, about 10 billion nodes.
    const std::int64_t nodes = (nx + 2) * (nz + 2);
    // The slowness grid is counted in every run, the time grid only if the engine allocates it. A
    // model run of 1001 x 501 points has 1003 x 503 = 504509 nodes, so 4036072 bytes for both
    // grids.
    const std::uint64_t need = static_cast<std::uint64_t>(nodes) * sizeof(float) * (engineSizesTravelTimes ? 2 : 1);
    const std::uint64_t available = ReadMemoryStatus().AvailablePhysical;
    // A reading of 0 counts as unknown and skips the test; a shortage then shows up as bad_alloc
    // in AllocateTravelTimeGrids.
    if (available != 0 && need > available) {
        ShowErrorAbort("not enough memory for a traveltime grid of " + std::to_string(nx) + " x " +
                       std::to_string(nz) + " points (" + std::to_string(need >> 20) + " MB needed, " +
                       std::to_string(available >> 20) + " MB available)");
        return false;
    }
    return true;
}

} // namespace

std::uint64_t RayArrayBytes(std::int64_t slots, std::int64_t nx, std::int64_t nz)
{
    // Each slot owns two int rows, columns and rows, of 2 * (nx + nz) entries. With nx = 101 and
    // nz = 51 that is 304 entries per row, 2432 bytes per slot with 4-byte ints.
    return static_cast<std::uint64_t>(slots) * static_cast<std::uint64_t>(2 * (nx + nz)) * 2u * sizeof(int);
}

void TravelTimeCall::RunPass()
{
    // Slot 1 holds the source node; the receivers follow from slot 2.
    if (Params.UseCellScheme) RunCellScheme(NodeColumns[1], NodeRows[1]);
    else RunExpandingSquares(NodeColumns[1], NodeRows[1]);
}

void TravelTimeCall::TraceRays()
{
    if (Params.ExactRays) TraceExactRays();
    else TraceGridRays();
}

// Prepares the ray tables for count slots, the source slot included, which is why the message says
// count - 1 receivers. It runs again whenever SetUpSourceAndReceivers has set up the nodes anew
// for a second or reflector pass. RayColumnRows and RayRowRows must already point to their tables.
bool TravelTimeCall::ReallocateRayArrays(int count)
{
    if (!Params.TraceRays) return true;
    const std::uint64_t need = RayArrayBytes(count, nx, nz);
    const std::uint64_t available = ReadMemoryStatus().AvailablePhysical;
    const auto refuse = [&] {
        ShowErrorAbort("not enough memory for the rays of " + std::to_string(count - 1) + " receivers (" +
                       std::to_string(need >> 20) + " MB needed, " + std::to_string(available >> 20) +
                       " MB available)");
        return false;
    };
    // Tested before the old tables are touched, so this refusal leaves them as they were.
    if (available != 0 && need > available) return refuse();
    try {
        RayPointsStored.assign(static_cast<std::size_t>(count), -1);
        for (RayIntTable* table : {RayColumnRows, RayRowRows}) {
            const bool own = table == &OwnRayColumns || table == &OwnRayRows;
            // The engine's old rows are freed before new ones are allocated, so both sets never
            // occupy memory together.
            if (own) RayIntTable().swap(*table);
            // A caller's table only grows here: surplus rows stay, and the lengths and contents of
            // existing rows are left alone.
            if (table->size() < static_cast<std::size_t>(count)) table->resize(static_cast<std::size_t>(count));
            // The engine's rows start zeroed at their full length.
            if (own)
                for (auto& row : *table) row.assign(static_cast<std::size_t>(RayPointLimit()), 0);
        }
        // The counts become 0 only if both tables belong to the engine; with a caller's table in
        // use they stay at -1.
        if (RayColumnRows == &OwnRayColumns && RayRowRows == &OwnRayRows) RayPointsStored.assign(static_cast<std::size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        return refuse();
    }
    return true;
}

// Allocates the working storage once nx, nz and NodeCount are final. On failure it has already
// released what it took and a message has been shown, so the caller just returns.
bool TravelTimeCall::AllocateTravelTimeGrids(TravelTimeGrid& times, bool modelRun)
{
    try {
        Slowness.resize(nx + 2, nz + 2, 0.0f);
        // Outside the model run the grid belongs to the caller and may still carry the slowness
        // for this run; resizing would overwrite it.
        if (modelRun) times.resize(nx + 2, nz + 2, NotReachedTime);
        SideFlags.assign(static_cast<std::size_t>(2 * (std::max(nx, nz) + 4)), 0);
    } catch (const std::bad_alloc&) {
        ReleaseTravelTimeGrids(TravelTimeStatus::Failed);
        ShowErrorAbort("not enough memory for a traveltime grid of " + std::to_string(nx) + " x " +
                       std::to_string(nz) + " points");
        return false;
    }
    // Distance in the slowness block between neighbouring columns. It must equal the row count
    // given to resize, nz + 2; being 64 bits wide, it keeps column * stride from wrapping on large
    // grids.
    sStride = static_cast<std::int64_t>(nz) + 2;
    // Attached after the resize, since that can move the grid's storage.
    AttachTravelTimes(times, nx, nz);
    // The choice has to precede ReallocateRayArrays, which compares these pointers with the
    // engine's own tables to decide what it may free and zero.
    RayColumnRows = Args.RayColumns != nullptr ? Args.RayColumns : &OwnRayColumns;
    RayRowRows = Args.RayRows != nullptr ? Args.RayRows : &OwnRayRows;
    if (ReallocateRayArrays(NodeCount)) return true;
    ReleaseTravelTimeGrids(TravelTimeStatus::Failed);
    return false;
}

// Frees the working storage and hands the status back, so an exit can release and return in one
// statement. The travel-time grid and a caller's ray tables are not touched. Swapping with an
// empty vector gives up the capacity, which clear() would keep.
TravelTimeStatus TravelTimeCall::ReleaseTravelTimeGrids(TravelTimeStatus status)
{
    Slowness.release();
    std::vector<int>().swap(SideFlags);
    RayIntTable().swap(OwnRayColumns);
    RayIntTable().swap(OwnRayRows);
    return status;
}

TravelTimeStatus ComputeGridTravelTimes(GridTravelTimeArguments& Args)
{
    RayTracingParameterRecord& Params = Args.Params;
    // Widened before the addition, so the largest int cell count cannot overflow; CheckCall then
    // limits the value before it is narrowed to int below.
    const std::int64_t nx = static_cast<std::int64_t>(Params.CellsX) + 1;
    const std::int64_t nz = static_cast<std::int64_t>(Params.CellsZ) + 1;
    if (Params.ReceiverStep < 1) Params.ReceiverStep = 1;
    // A step below 1 would never advance along a ray.
    if (Params.RayPointStep < 1) Params.RayPointStep = 1;
    if (!CheckCall(Args, nx, nz)) return TravelTimeStatus::Refused;

    TravelTimeCall call(Args);
    call.NodeColumns = Args.NodeColumns;
    call.NodeRows = Args.NodeRows;
    // Slots count from 1, so index MaxNodeSlots must exist; a shorter list from the caller is
    // filled up with zeros.
    call.NodeColumns.resize(MaxNodeSlots + 1, 0);
    call.NodeRows.resize(MaxNodeSlots + 1, 0);
    call.nx = static_cast<int>(nx);
    call.nz = static_cast<int>(nz);
    call.h = Params.GridIncrement;
    // Saved after the lower limit is applied but before a data-travel-time run halves the step;
    // the second pass gets this value back.
    call.SavedReceiverStep = Params.ReceiverStep;
    call.DataTravelTime = Args.PickFileNumber > 0;
    // A separate flag, because DataTravelTime is cleared before the last pass while WriteRayFile
    // must go on using private work files until MergeRayFiles has read them.
    call.PrivateRayFiles = call.DataTravelTime;

    const std::string& PD = ProjectDirectory;
    call.ModelFileName =
        Args.SlownessSource == 5 ? PD + "/VELOC0001.DAT" : PD + "/MODEL/" + Params.ModelName + ".FDP";
    if (call.DataTravelTime && Args.SeedMode == 4) {
        call.PickFileName = ProjectOutputPath("LINEDATA", "dummy01.PCK");
        call.RayFileName = ProjectOutputPath("ASCII", "dummy01.nra");
    } else if (call.DataTravelTime) {
        call.PickFileName =
            ProjectOutputPath("LINEDATA", Params.PickName + "R" + std::to_string(Args.PickFileNumber) + ".PCK");
        call.RayFileName = ProjectOutputPath("ASCII", Args.SeedMode == 3 ? "dummy02.nra" : "dummy01.nra");
        // The first pass uses a denser step: 6 becomes 3, 5 becomes 2, and 1 becomes 0, which is
        // raised to 1 again. SmoothRays forces every receiver.
        Params.ReceiverStep /= 2;
        if (Params.SmoothRays) Params.ReceiverStep = 1;
        if (Params.ReceiverStep < 1) Params.ReceiverStep = 1;
    } else {
        call.PickFileName = ProjectOutputPath("LINEDATA", Params.PickName + ".PCK");
        call.RayFileName = ProjectOutputPath("ASCII", Params.PickName + ".NRA");
    }

    const bool modelRun = Args.SlownessSource == 0;
    if (modelRun) {
        if (!call.SetUpSourceAndReceivers(true)) return TravelTimeStatus::Refused;
    } else {
        // The count includes the source slot, so 1 means a source without receivers.
        call.NodeCount = Args.NodeCount < 1 ? 1 : Args.NodeCount;
        if (call.NodeCount > MaxNodeSlots) {
            ShowErrorAbort("max. number of " + std::to_string(MaxNodeSlots) +
                           " receivers reached - please decrease increment or receiver line");
            return TravelTimeStatus::Refused;
        }
        // Only inner nodes are accepted; columns 0 and nx + 1 and rows 0 and nz + 1 are the
        // border.
        const auto outside = [&](int slot) {
            const int c = call.NodeColumns[static_cast<std::size_t>(slot)], r = call.NodeRows[static_cast<std::size_t>(slot)];
            return c < 1 || c > nx || r < 1 || r > nz;
        };
        if (outside(1)) {
            ShowErrorAbort("source outside model - please check");
            return TravelTimeStatus::Refused;
        }
        for (int k = 2; k <= call.NodeCount; ++k)
            if (outside(k)) {
                ShowErrorAbort("receiver outside model - please check");
                return TravelTimeStatus::Refused;
            }
    }

    TravelTimeGrid* times = Args.TravelTimes;
    if (times == nullptr && modelRun) {
        ShowErrorAbort("no traveltime grid given - please check");
        return TravelTimeStatus::Refused;
    }
    // Together with the test above this ensures that times is not null when it is dereferenced for
    // the allocation.
    if (!modelRun && (times == nullptr || times->columns() < nx + 2 || times->rows() < nz + 2)) {
        ShowErrorAbort("traveltime grid smaller than the model of " + std::to_string(nx + 2) + " x " +
                       std::to_string(nz + 2) + " nodes - please check");
        return TravelTimeStatus::Refused;
    }
    if (!CheckMemory(nx, nz, modelRun)) return TravelTimeStatus::Refused;
    // Kept because the pick file takes the shot position from slot 1, which is put back after the
    // second pass.
    const int sourceColumn = call.NodeColumns[1], sourceRow = call.NodeRows[1];

    if (!call.AllocateTravelTimeGrids(*times, modelRun)) return TravelTimeStatus::Failed;

    bool loaded = true;
    if (Args.SlownessSource == 0) loaded = call.ReadModelSlownessFile();
    else if (Args.SlownessSource == 5) loaded = call.ReadVelocityDataSlowness();
    else call.TakeCallerSlowness();
    if (!loaded) return call.ReleaseTravelTimeGrids(TravelTimeStatus::Failed);
    // The receiver columns of a data-travel-time run are filled towards the receiver line.
    bool upwardFill = false;
    if (call.DataTravelTime && (Args.SlownessSource == 0 || Args.SlownessSource == 5)) {
        // Rows grow downward, so a first receiver (slot 2) with a smaller row than the start of
        // the receiver line lies above it. The second pass reuses this direction.
        upwardFill = call.NodeRows[2] < NearestGridIndex((Params.ReceiverZStart - Params.ZMin) / call.h);
        if (upwardFill) call.FillColumnAboveReceivers();
        else call.FillColumnBelowReceivers();
    }

    // Must follow the loading of the slowness: with sources 1 and 2 the same grid brings the
    // slowness in, and a reset before TakeCallerSlowness would lose it.
    call.ResetTravelTimes();
    const bool reflector = Args.SeedMode == 3 || Args.SeedMode == 4;
    if (reflector) {
        call.SeedSecondPass();
        // With the flag cleared the two-pass block below is skipped, so a reflector run makes a
        // single, seeded pass.
        call.DataTravelTime = false;
        if (!call.SetUpSourceAndReceivers(false) || !call.ReallocateRayArrays(call.NodeCount))
            return call.ReleaseTravelTimeGrids(TravelTimeStatus::Refused);
    }
    call.RunPass();
    if (reflector) call.FinishSecondPass();

    bool written = true;
    if (call.DataTravelTime) {
        if (Params.TraceRays) {
            // The first-pass rays are traced and written now, while the grid still holds the
            // first-pass times.
            call.TraceRays();
            // WriteRayFile stands first so that it runs even after an earlier write has failed;
            // the failure itself stays recorded in written.
            if (Args.SlownessSource != 1 && Args.SlownessSource != 5) written = call.WriteRayFile() && written;
            // Later rays go to the second name; MergeRayFiles reads the first and second pass
            // under these two names.
            call.RayFileName = ProjectOutputPath("ASCII", "dummy02.nra");
        }
        call.SeedSecondPass();
        call.DataTravelTime = false;
        Params.ReceiverStep = std::max(call.SavedReceiverStep, 1);
        loaded = Args.SlownessSource == 5 ? call.ReadVelocityDataSlowness() : call.ReadModelSlownessFile();
        if (!loaded) return call.ReleaseTravelTimeGrids(TravelTimeStatus::Failed);
        if (upwardFill) call.FillColumnAboveReceivers();
        else call.FillColumnBelowReceivers();
        // The receivers are set up first because the ray arrays are sized by the NodeCount that
        // results.
        if (!call.SetUpSourceAndReceivers(false) || !call.ReallocateRayArrays(call.NodeCount))
            return call.ReleaseTravelTimeGrids(TravelTimeStatus::Refused);
        call.RunPass();
        call.FinishSecondPass();
        // Restored before the outputs, so the calculated picks carry the position of the real
        // source.
        call.NodeColumns[1] = sourceColumn;
        call.NodeRows[1] = sourceRow;
    }

    // Accumulation replaces the final pick and ray output; no rays are traced after the last pass
    // in this mode.
    if (Params.OutputMode == 2) {
        call.AccumulateTravelTimeTable();
    } else {
        const bool files = Args.SlownessSource != 1 && Args.SlownessSource != 5;
        if (files) written = call.WriteCalculatedPickFile() && written;
        if (Params.TraceRays) {
            call.TraceRays();
            if (Params.SmoothRays && Args.PickFileNumber == 0) call.SmoothStoredRays();
            if (files) {
                written = call.WriteRayFile() && written;
                // The merge needs the file just written. If that write failed, RayFileToRead gives
                // no usable name and the merge reports an error instead of joining rays from an
                // older file.
                if (Args.PickFileNumber != 0) written = call.MergeRayFiles() && written;
            }
        }
    }
    // A failed output gives Failed even though the times are already complete in the caller's
    // grid.
    return call.ReleaseTravelTimeGrids(written ? TravelTimeStatus::Ok : TravelTimeStatus::Failed);
}
