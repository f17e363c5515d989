// Source and receiver nodes of a travel-time call: the source position and the receiver line
// of the parameters (or the receivers of a pick set) become node columns and rows, with the
// topography and interface rules and the range checks.

#include "modelling/TravelTimeCall.h"
#include "display/PickFiles.h"
#include "platform/MessageDialogs.h"

#include <cmath>
#include <string>
#include <utility>

namespace {

// A row from a per-column table (element c for column c); a column the table does not hold
// gives 0, as an unset row does.
int TableRow(const std::vector<int>& rows, std::int64_t column)
{
    // Tables are indexed by the 1-based column itself, so a shorter table simply reads as "no row
    // set" for the columns past its end.
    return column >= 0 && column < static_cast<std::int64_t>(rows.size()) ? rows[static_cast<std::size_t>(column)] : 0;
}

} // namespace

// Slot 1 takes the source and slots 2..NodeCount the receivers, each as a 1-based node. On a false
// return the slots filled before the failing check keep their new values.
bool TravelTimeCall::SetUpSourceAndReceivers(bool placeSource)
{
    const auto inColumns = [this](std::int64_t c) { return c >= 1 && c <= nx; };
    const auto inRows = [this](std::int64_t r) { return r >= 1 && r <= nz; };
    // XMin falls on column 1, and halves round to the even index: an offset of 2.5 h gives 2 and
    // column 3, one of 3.5 h gives 4 and column 5. NaN or far-off positions become a huge index
    // that inColumns and inRows reject.
    const auto column = [this](double x) { return NearestGridIndex((x - Params.XMin) / h) + 1; };
    const auto row = [this](double z) { return NearestGridIndex((z - Params.ZMin) / h) + 1; };

    if (placeSource) {
        const std::int64_t xs = column(Params.SourceX);
        std::int64_t zs = row(Params.SourceZ);
        // A table row of 0 means no interface in this column, and the source keeps its own depth.
        // Otherwise row 12 puts it on node row 13.
        if (Params.OnInterfaces && inColumns(xs) && TableRow(Args.SourceInterfaceRows, xs) > 0)
            zs = TableRow(Args.SourceInterfaceRows, xs) + 1;
        // This only moves the source down: surface row 4 turns zs 3 into 5 but leaves zs 8 alone.
        // With surface row 0 the lowest result is still 1, so a source above the grid lands on row
        // 1.
        if (inColumns(xs) && TableRow(Args.SurfaceRows, xs) + 1 > zs) zs = TableRow(Args.SurfaceRows, xs) + 1;
        // Checked after the two moves, because an interface or surface row can itself lie too deep
        // for the grid.
        if (!inColumns(xs) || !inRows(zs)) {
            ShowErrorAbort("source outside model - please check");
            return false;
        }
        NodeColumns[1] = static_cast<int>(xs);
        NodeRows[1] = static_cast<int>(zs);
    }

    // Slots 2 and up are not written here in this run; only their count is taken over.
    if (DataTravelTime) {
        NodeCount = Args.NodeCount;
        return true;
    }

    // Params refers to the caller's record, so the exchanged ends stay exchanged after the call.
    // From here on ex and ez are not negative.
    if (Params.ReceiverXStart > Params.ReceiverXEnd) std::swap(Params.ReceiverXStart, Params.ReceiverXEnd);
    if (Params.ReceiverZStart > Params.ReceiverZEnd) std::swap(Params.ReceiverZStart, Params.ReceiverZEnd);
    const double ex = static_cast<double>(Params.ReceiverXEnd) - Params.ReceiverXStart;
    const double ez = static_cast<double>(Params.ReceiverZEnd) - Params.ReceiverZStart;
    double stepX, stepZ;
    std::int64_t count;
    // The longer axis advances one increment per receiver and the shorter one by the slope, so the
    // step never exceeds h on either axis. The count includes the source slot and both ends:
    // length 10 with h 2 gives 5 + 2 = 7, which is six receivers.
    if (ez > ex) {
        const double slope = ez > 0.0 ? ex / ez : 0.0;
        count = NearestGridIndex(std::fabs(ez) / h) + 2;
        stepZ = h;
        stepX = h * slope;
    } else {
        // When both ends coincide the slope stays 0 instead of dividing by zero, and the count of
        // 2 leaves one receiver.
        const double slope = ex > 0.0 ? ez / ex : 0.0;
        count = NearestGridIndex(std::fabs(ex) / h) + 2;
        stepX = h;
        stepZ = h * slope;
    }

    if (Args.ReceiversFromPicks == 1) {
        // Replaces the count of the receiver line. Picks 5 to 8 give 8 - 5 + 2 = 5, so slots 2..5
        // hold them; the 64-bit difference cannot overflow.
        count = static_cast<std::int64_t>(Args.LastPick) - Args.FirstPick + 2;
        if (count > MaxNodeSlots) {
            ShowErrorAbort("max. number of " + std::to_string(MaxNodeSlots) +
                           " receivers reached - please decrease number of picks per shot");
            return false;
        }
        // A last pick below the first leaves only the source slot, and the loop does not run.
        NodeCount = static_cast<int>(std::max<std::int64_t>(count, 1));
        for (int k = 2; k <= NodeCount; ++k) {
            const std::int64_t m = static_cast<std::int64_t>(k) - 2 + Args.FirstPick;
            if (Args.Picks == nullptr || m < 1 || m > Args.Picks->Count()) {
                ShowErrorAbort("pick " + std::to_string(m) + " is not in the pick set - please check");
                return false;
            }
            const PickRecord& pick = Args.Picks->Pick(static_cast<int>(m));
            const std::int64_t c = column(pick.ReceiverX);
            const std::int64_t r = row(Args.PickVerticalFromZ == 1 ? pick.ReceiverZ : pick.ReceiverY);
            if (!inColumns(c) || !inRows(r)) {
                ShowErrorAbort("xz-location of a data traveltime(s) outside model range");
                return false;
            }
            NodeColumns[static_cast<std::size_t>(k)] = static_cast<int>(c);
            NodeRows[static_cast<std::size_t>(k)] = static_cast<int>(r);
        }
        return true;
    }

    // Tested before the cast to int, since a tiny h can make the count far larger than an int
    // holds.
    if (count > MaxNodeSlots) {
        ShowErrorAbort("max. number of " + std::to_string(MaxNodeSlots) +
                       " receivers reached - please decrease increment or receiver line");
        return false;
    }
    NodeCount = static_cast<int>(count);
    for (int k = 2; k <= NodeCount; ++k) {
        // Each position is computed from k rather than added up, so rounding errors do not grow
        // along the line.
        const double x = (k - 2) * stepX + Params.ReceiverXStart;
        const double z = (k - 2) * stepZ + Params.ReceiverZStart;
        const std::int64_t c = column(x);
        std::int64_t r = row(z);
        // Same order as for the source: the interface row first, then the surface as upper limit,
        // then the range check.
        if (Params.OnInterfaces && inColumns(c) && TableRow(Args.ReceiverInterfaceRows, c) > 0)
            r = TableRow(Args.ReceiverInterfaceRows, c) + 1;
        if (inColumns(c) && TableRow(Args.SurfaceRows, c) + 1 > r) r = TableRow(Args.SurfaceRows, c) + 1;
        if (!inColumns(c) || !inRows(r)) {
            ShowErrorAbort("receiver outside model - please check");
            return false;
        }
        NodeColumns[static_cast<std::size_t>(k)] = static_cast<int>(c);
        NodeRows[static_cast<std::size_t>(k)] = static_cast<int>(r);
    }
    return true;
}

void TravelTimeCall::SeedSecondPass()
{
    const bool reflector = Args.SeedMode == 3 || Args.SeedMode == 4;
    // The slowness grid serves as the store for the first-pass times, so its slowness values are
    // lost here except in reflector runs.
    if (!reflector)
        for (int i = 0; i <= nx + 1; ++i)
            for (int j = 0; j <= nz + 1; ++j) S(i, j) = t(i, j);
    double e = 0.0;
    int chosenRow = NodeRows[1], chosenColumn = NodeColumns[1];
    int largestColumn = NodeColumns[1];
    for (int k = 2; k <= NodeCount; ++k) {
        const int c = NodeColumns[static_cast<std::size_t>(k)], r = NodeRows[static_cast<std::size_t>(k)];
        const double v = t(c, r);
        const bool first = k == 2;
        if (!reflector) {
            // Equal times do not skip, so the last of several earliest receivers is chosen.
            if (v > e && !first) continue;
            if (v < e || first) e = v;
            chosenRow = r;
            chosenColumn = c;
        } else {
            // Reflector runs keep the row of the last receiver and the largest receiver column,
            // whatever the times are.
            if (v < e || first) e = v;
            chosenRow = r;
            if (first || c > largestColumn) largestColumn = c;
        }
    }
    // The copy into S and the search above read t, so they must come before the reset, and the
    // seeds after it.
    ResetTravelTimes();
    for (int k = 2; k <= NodeCount; ++k) {
        const int c = NodeColumns[static_cast<std::size_t>(k)], r = NodeRows[static_cast<std::size_t>(k)];
        // Receiver times 12, 10 and 15 become seeds 2, 0 and 5, so the next pass starts with the
        // delays between the receivers.
        t(c, r) = reflector ? 0.0f : static_cast<float>(S(c, r) - e);
    }
    if (Args.SeedMode == 4) {
        if (NodeCount >= 2) NodeColumns[1] = largestColumn, NodeRows[1] = chosenRow;
    } else if (Args.SeedMode == 3) {
        // Mode 3 keeps the source column and changes only its row; without receivers that row is
        // the old one.
        NodeRows[1] = chosenRow;
    } else {
        NodeColumns[1] = chosenColumn, NodeRows[1] = chosenRow;
    }
    EarliestReceiverTime = reflector ? 0.0 : e;
}

void TravelTimeCall::FinishSecondPass()
{
    const bool reflector = Args.SeedMode == 3 || Args.SeedMode == 4;
    // Covers the border nodes too. With an earliest time of 10, a node reached at 3 in the second
    // pass ends at 13; a reflector run doubles it to 6. SeedMode must be the same as in
    // SeedSecondPass.
    for (int i = 0; i <= nx + 1; ++i)
        for (int j = 0; j <= nz + 1; ++j) {
            float& v = t(i, j);
            v = reflector ? 2.0f * v : static_cast<float>(v + EarliestReceiverTime);
        }
}
