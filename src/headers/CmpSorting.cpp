#include "headers/CmpSorting.h"

#include "base/DataFileOperations.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/RecordFile.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

void TraceGeometryArraysType::resize(int n)
{
    const auto size = static_cast<std::size_t>(std::max(n, 0) + 1);
    for (auto* a : {&ShotX, &ShotY, &ReceiverX, &ReceiverY, &CMPX, &CMPY, &Distance}) a->assign(size, 0.0);
}

namespace {

// True when the points (x, y) run along y: their y extent is larger than their x extent.
bool AlongY(const std::vector<double>& x, const std::vector<double>& y, int n)
{
    if (n < 1) return false;
    const auto [xl, xh] = std::minmax_element(x.begin() + 1, x.begin() + n + 1);
    const auto [yl, yh] = std::minmax_element(y.begin() + 1, y.begin() + n + 1);
    return std::fabs(*xh - *xl) < std::fabs(*yh - *yl);
}

void PutInt32(unsigned char* p, std::int32_t v)
{
    const auto u = static_cast<std::uint32_t>(v);
    for (int k = 0; k < 4; ++k) p[k] = static_cast<unsigned char>(u >> (8 * k));
}

} // namespace

void AssignCmpSortNumbers(bool& Result, bool WriteIndexFile, int& CurrentShot, int& ShotCount, int& CurrentCmp,
                          int& CmpCount, int& CurrentReceiver, int& ReceiverCount, int& CurrentOffset,
                          int& OffsetCount, std::vector<int>& Shot, std::vector<int>& Receiver, std::vector<int>& Cmp,
                          std::vector<int>& Offset, const std::string& IndexFileName,
                          std::array<unsigned char, 20>& Buffer, int& Written)
{
    const TraceGeometryArraysType& g = TraceGeometryArrays;
    const int n = std::max(0, std::min<int>(NumberOfTraces, static_cast<int>(g.Distance.size()) - 1));
    const bool shotsAlongY = AlongY(g.ShotX, g.ShotY, n);
    const bool receiversAlongY = AlongY(g.ReceiverX, g.ReceiverY, n);

    Result = false;
    CurrentShot = CurrentReceiver = CurrentCmp = CurrentOffset = 1;
    ShotCount = ReceiverCount = CmpCount = OffsetCount = 0;
    for (auto* a : {&Shot, &Receiver, &Cmp, &Offset}) {
        if (a->size() < static_cast<std::size_t>(n + 1)) a->resize(static_cast<std::size_t>(n + 1));
        std::fill(a->begin(), a->begin() + n + 1, 0);
    }
    CancelRequested = false;

    StepRunningScope running;
    const int step = n <= 1000 ? 500 : n <= 10000 ? 200 : 50;
    ProgressBegin(n, step);
    ProgressClearLines();
    ProgressAddLine("CMP-sorting numbers are created");
    ProgressAddLine("from nr. 1 to " + std::to_string(n) + " - please wait");
    ProgressAddLine("");
    ProgressAddLine("");
    StatusLineIndex = 4;

    // Along-layout coordinates of the references, taken from the arrays of each key.
    const double* shotAlong = shotsAlongY ? g.ShotY.data() : g.ShotX.data();
    const double* receiverAlong = receiversAlongY ? g.ReceiverY.data() : g.ReceiverX.data();
    const double* cmpAlong = shotsAlongY ? g.CMPY.data() : g.CMPX.data();
    const double* sx = g.ShotX.data();
    const double* sy = g.ShotY.data();
    const double* rx = g.ReceiverX.data();
    const double* ry = g.ReceiverY.data();
    const double* cx = g.CMPX.data();
    const double* cy = g.CMPY.data();
    const double* d = g.Distance.data();
    int* shot = Shot.data();
    int* receiver = Receiver.data();
    int* cmp = Cmp.data();
    int* offset = Offset.data();
    const double cmpRadius = CmpTolerance;
    const double offsetTolerance = OffsetTolerance;

    int nextShot = 1, nextReceiver = 1, nextCmp = 1, nextOffset = 1;
    int start = 1;
    bool cancelled = false;
    for (int pass = 1; pass <= n; ++pass) {
        // The reference of each key: the unnumbered trace lowest along its layout (the last of
        // equal ones).
        double shotRef = 1e20, receiverRef = 1e20, cmpRef = 1e20, offsetRef = 1e20;
        int shotAt = 0, receiverAt = 0, cmpAt = 0;
        for (int i = start; i <= n; ++i) {
            if (shot[i] == 0 && shotAlong[i] <= shotRef) shotRef = shotAlong[i], shotAt = i;
            if (receiver[i] == 0 && receiverAlong[i] <= receiverRef) receiverRef = receiverAlong[i], receiverAt = i;
            if (cmp[i] == 0 && cmpAlong[i] <= cmpRef) cmpRef = cmpAlong[i], cmpAt = i;
            if (offset[i] == 0 && d[i] <= offsetRef) offsetRef = d[i];
        }
        // A reference never found stays at 1e20 in both coordinates.
        const double shotRefX = shotAt ? sx[shotAt] : 1e20, shotRefY = shotAt ? sy[shotAt] : 1e20;
        const double recRefX = receiverAt ? rx[receiverAt] : 1e20, recRefY = receiverAt ? ry[receiverAt] : 1e20;
        const double cmpRefX = cmpAt ? cx[cmpAt] : 1e20, cmpRefY = cmpAt ? cy[cmpAt] : 1e20;

        bool gaveShot = false, gaveReceiver = false, gaveCmp = false, gaveOffset = false;
        for (int i = start; i <= n; ++i) {
            if (shot[i] == 0 && sx[i] == shotRefX && sy[i] == shotRefY) shot[i] = nextShot, gaveShot = true;
            if (receiver[i] == 0 && rx[i] == recRefX && ry[i] == recRefY)
                receiver[i] = nextReceiver, gaveReceiver = true;
            if (cmp[i] == 0) {
                const double ex = cx[i] - cmpRefX, ey = cy[i] - cmpRefY;
                if (std::sqrt(ex * ex + ey * ey) <= cmpRadius) cmp[i] = nextCmp, gaveCmp = true;
            }
            if (offset[i] == 0 && std::fabs(d[i] - offsetRef) <= offsetTolerance)
                offset[i] = nextOffset, gaveOffset = true;
        }
        if (gaveShot) ShotCount = nextShot++;
        if (gaveReceiver) ReceiverCount = nextReceiver++;
        if (gaveCmp) CmpCount = nextCmp++;
        if (gaveOffset) OffsetCount = nextOffset++;
        while (start <= n && shot[start] != 0 && receiver[start] != 0 && cmp[start] != 0 && offset[start] != 0)
            ++start;

        if (pass % step == 0) {
            ProgressReplaceLine(StatusLineIndex, "processing trace no: " + std::to_string(pass) + " of " +
                                                     std::to_string(n) + " ensembles");
            ProgressStepIt();
            PumpEvents();
            if (CancelRequested) {
                cancelled = true;
                break;
            }
        }
    }
    ProgressEnd();
    Written = 0;
    if (WriteIndexFile && !cancelled) WriteCmpSortIndexFile(IndexFileName, Buffer, Written, Shot, Receiver, Cmp, Offset);
    CancelRequested = false;
}

void WriteCmpSortIndexFile(const std::string& FileName, std::array<unsigned char, 20>& Buffer, int& Written,
                           const std::vector<int>& Shot, const std::vector<int>& Receiver, const std::vector<int>& Cmp,
                           const std::vector<int>& Offset)
{
    Written = 0;
    const int n = std::max(0, NumberOfTraces);
    ProjectDriveNumber = DriveNumberOf(FileName);
    const std::int64_t free = FreeDiskSpace(FileName);
    if (CheckDiskSpaceSetting && free >= 0 && free < 20 * static_cast<std::int64_t>(n) + 1000) {
        ShowErrorAbort("not enough space on disk for saving index file ");
        return;
    }
    const auto number = [](const std::vector<int>& a, int i) {
        return i < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(i)] : 0;
    };
    ReplacementOutput out(FileName);
    if (!out.create(1)) {
        ClearIOResult();
        ShowErrorAbort("error during opening outputdatafile " + FileName + " - " + out.failure());
        return;
    }
    unsigned char count[4];
    PutInt32(count, n);
    bool ok = out.file.writeBytes(count, 4);
    for (int i = 1; ok && i <= n; ++i) {
        PutInt32(Buffer.data(), i);
        PutInt32(Buffer.data() + 4, number(Shot, i));
        PutInt32(Buffer.data() + 8, number(Receiver, i));
        PutInt32(Buffer.data() + 12, number(Cmp, i));
        PutInt32(Buffer.data() + 16, number(Offset, i));
        ok = out.file.writeBytes(Buffer.data(), Buffer.size());
    }
    ok = ok && out.file.flush() && out.commit();
    ClearIOResult();
    if (!ok) {
        ShowErrorOK("error during writing data");
        return;
    }
    Written = n;
}

void SelectTracesByKeyNumber(int& Wanted, int& Rows, int n, const std::vector<int>& Shot,
                             const std::vector<int>& Receiver, const std::vector<int>& Cmp,
                             const std::vector<int>& Offset, bool ByCmp, bool ByReceiver, bool ByShot, bool ByOffset,
                             GatherTableType& Gather)
{
    const auto at = [](const std::vector<int>& a, int i) {
        return i < static_cast<int>(a.size()) ? a[static_cast<std::size_t>(i)] : 0;
    };
    for (auto* a : {&Gather.Trace, &Gather.Shot, &Gather.Receiver, &Gather.Cmp, &Gather.Offset}) a->assign(1, 0);
    Rows = 0;
    for (int i = 1; i <= n; ++i) {
        const bool match = (ByCmp && at(Cmp, i) == Wanted) || (ByReceiver && at(Receiver, i) == Wanted) ||
                           (ByShot && at(Shot, i) == Wanted) || (ByOffset && at(Offset, i) == Wanted);
        if (!match) continue;
        ++Rows;
        Gather.Trace.push_back(i);
        Gather.Shot.push_back(at(Shot, i));
        Gather.Receiver.push_back(at(Receiver, i));
        Gather.Cmp.push_back(at(Cmp, i));
        Gather.Offset.push_back(at(Offset, i));
    }
    Gather.Rows = Rows;
}

void SortTracesByKey(int& Rows, bool ByCmp, bool ByReceiver, bool ByShot, bool ByOffset, GatherTableType& Gather)
{
    const std::vector<int>* key = (ByCmp || ByShot) ? &Gather.Receiver : ByReceiver ? &Gather.Shot
                                  : ByOffset                            ? &Gather.Cmp
                                                                        : nullptr;
    const int rows = std::min<int>(Rows, static_cast<int>(Gather.Trace.size()) - 1);
    if (!key || rows < 2) return;
    // A stable sort: rows with equal keys keep their order.
    std::vector<int> order(static_cast<std::size_t>(rows));
    std::iota(order.begin(), order.end(), 1);
    std::stable_sort(order.begin(), order.end(), [key](int a, int b) {
        return (*key)[static_cast<std::size_t>(a)] < (*key)[static_cast<std::size_t>(b)];
    });
    for (auto* column : {&Gather.Trace, &Gather.Shot, &Gather.Receiver, &Gather.Cmp, &Gather.Offset}) {
        std::vector<int> sorted(column->begin(), column->begin() + rows + 1);
        for (int r = 1; r <= rows; ++r) sorted[static_cast<std::size_t>(r)] = (*column)[static_cast<std::size_t>(order[static_cast<std::size_t>(r - 1)])];
        std::copy(sorted.begin(), sorted.end(), column->begin());
    }
}

namespace {

// The numbers of a key given anew from 1 in the order of the file's numbers (a number below 1
// stays 0, not numbered), so that the gathers run 1..count however the file numbered them;
// returns the count.
int NumberFromOne(std::vector<int>& numbers)
{
    std::vector<int> distinct;
    for (std::size_t i = 1; i < numbers.size(); ++i)
        if (numbers[i] > 0) distinct.push_back(numbers[i]);
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    for (std::size_t i = 1; i < numbers.size(); ++i)
        numbers[i] = numbers[i] > 0 ? 1 + static_cast<int>(std::lower_bound(distinct.begin(), distinct.end(), numbers[i]) - distinct.begin()) : 0;
    return static_cast<int>(distinct.size());
}

} // namespace

HeaderSortNumbers FillSortNumbersFromTraceHeaders(const std::string& DataFile)
{
    TraceGeometryArrays = {};
    SortNumberTable = {};
    RecordFile f;
    if (!OpenTracesOfHeader(f, DataFile)) return HeaderSortNumbers::Unreadable;
    const int n = TracesHeldInFile(f, NumberOfTraces);
    TraceGeometryArraysType g;
    g.resize(n);
    SortNumberTableType s;
    for (auto* a : {&s.Shot, &s.Receiver, &s.Cmp, &s.Offset}) a->assign(static_cast<std::size_t>(n + 1), 0);
    std::vector<unsigned char> record(static_cast<std::size_t>(TraceRecordSize()));
    bool numbered = false;
    TraceHeader h{};
    for (int t = 1; t <= n; ++t) {
        if (f.readRecord(record.data()) < static_cast<std::size_t>(TraceRecordHeaderSize())) break;
        TraceHeaderFromRecord(record.data(), h);
        const auto i = static_cast<std::size_t>(t);
        g.ShotX[i] = h.ShotX, g.ShotY[i] = h.ShotY, g.ReceiverX[i] = h.ReceiverX, g.ReceiverY[i] = h.ReceiverY;
        g.CMPX[i] = h.CMPX, g.CMPY[i] = h.CMPY, g.Distance[i] = h.Distance;
        s.Cmp[i] = h.ExtraInt1, s.Shot[i] = h.ExtraInt2, s.Receiver[i] = h.ExtraInt3;
        numbered = numbered || h.ExtraInt1 > 0 || h.ExtraInt2 > 0 || h.ExtraInt3 > 0;
    }
    if (!numbered) return HeaderSortNumbers::NoNumbers;
    // Offset classes: the smallest distance not yet in a class opens the next one, which takes
    // every distance within the tolerance of it.
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 1);
    // A distance that is no number sorts last and gets a class of its own.
    auto key = [&g](int t) {
        const double d = g.Distance[static_cast<std::size_t>(t)];
        return std::isnan(d) ? HUGE_VAL : d;
    };
    std::stable_sort(order.begin(), order.end(), [&key](int a, int b) { return key(a) < key(b); });
    double reference = 0.0;
    for (int t : order) {
        const double d = g.Distance[static_cast<std::size_t>(t)];
        if (s.OffsetCount == 0 || !(std::fabs(d - reference) <= double(OffsetTolerance))) {
            ++s.OffsetCount;
            reference = d;
        }
        s.Offset[static_cast<std::size_t>(t)] = s.OffsetCount;
    }
    s.ShotCount = NumberFromOne(s.Shot);
    s.ReceiverCount = NumberFromOne(s.Receiver);
    s.CmpCount = NumberFromOne(s.Cmp);
    s.ShotCurrent = s.ReceiverCurrent = s.CmpCurrent = s.OffsetCurrent = 1;
    TraceGeometryArrays = std::move(g);
    SortNumberTable = std::move(s);
    return HeaderSortNumbers::Filled;
}

void resetCmpSortingState()
{
    TraceGeometryArrays = {};
    SortNumberTable = {};
}
