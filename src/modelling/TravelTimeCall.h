#pragma once
// The working state of one travel-time call and the engine's procedures that work on it:
// slowness loading, sources and receivers, and the expanding-square scheme. Only the engine's
// own files include this header; callers use TravelTimeEngine.h.

#include "modelling/TravelTimeEngine.h"
#include "base/DataFileOperations.h"
#include "base/PrivateWorkPair.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TravelTimeCall {
public:
    explicit TravelTimeCall(GridTravelTimeArguments& args) : Args(args), Params(args.Params) {}
    // The two ray files of a data-travel-time run (dummy01.nra, dummy02.nra) take their names
    // together: two runs at once leave one run's pair of them.
    ~TravelTimeCall()
    {
        // Put in place here, they are gone when their holders go (which then put nothing in place).
        if (RayWorkFiles.size() == 2 && RayWorkFiles[0]->written() && RayWorkFiles[1]->written() &&
            RayWorkFiles[0]->documented() != RayWorkFiles[1]->documented())
            ReplaceDataFilePair(RayWorkFiles[0]->name(), RayWorkFiles[1]->name(), RayWorkFiles[0]->documented(),
                                RayWorkFiles[1]->documented());
    }
    TravelTimeCall(const TravelTimeCall&) = delete;
    TravelTimeCall& operator=(const TravelTimeCall&) = delete;

    GridTravelTimeArguments& Args;
    RayTracingParameterRecord& Params;

    // Grid sizes and increment.
    int nx = 0;
    int nz = 0;
    double h = 1.0;

    // SlownessGrid: engine-owned, (nx + 2) × (nz + 2).
    TravelTimeGrid Slowness;
    // TravelTimeGrid: the caller's grid; its row count may exceed nz + 2.
    float* tData = nullptr;
    std::int64_t tStride = 0;
    std::int64_t sStride = 0;

    // Node slots 1..MaxNodeSlots: slot 1 the source, 2..NodeCount the receivers.
    std::vector<int> NodeColumns = std::vector<int>(MaxNodeSlots + 1, 0);
    std::vector<int> NodeRows = std::vector<int>(MaxNodeSlots + 1, 0);
    int NodeCount = 1;

    // Expanding-square state.
    std::vector<int> SideFlags;
    int R = 0;
    bool ContinueFlag = false;

    // File names of the call.
    std::string ModelFileName;
    std::string PickFileName;
    std::string RayFileName;
    // The work ray files of a data-travel-time run (ASCII/dummy01.nra and ASCII/dummy02.nra) are
    // written and read back under names of the call's own and take their documented names when
    // the call ends, so that two runs in one project never merge each other's rays. A merge
    // outside a run reads the documented files.
    bool PrivateRayFiles = false;
    std::vector<std::unique_ptr<PrivateWorkFile>> RayWorkFiles;
    // The name the ray file documented as `documented` is read under (empty when this call's work
    // file of it could not be written).
    std::string RayFileToRead(const std::string& documented) const;
    int SavedReceiverStep = 1;
    // Data-travel-time run: true until the second pass starts.
    bool DataTravelTime = false;
    // Earliest receiver time of SeedSecondPass, added by FinishSecondPass.
    double EarliestReceiverTime = 0.0;

    // Works on the travel times of `times` for a grid of columns × rows nodes inside the border.
    void AttachTravelTimes(TravelTimeGrid& times, int columns, int rows)
    {
        nx = columns;
        nz = rows;
        tData = times.data();
        tStride = times.rows();
    }

    float& t(std::int64_t i, std::int64_t j) { return tData[i * tStride + j]; }
    float& S(std::int64_t i, std::int64_t j) { return Slowness.data()[i * sStride + j]; }

    // ---- Slowness loading ----
    // Each false return follows an error message naming the file (and the line).
    bool ReadModelSlownessFile();
    bool ReadVelocityDataSlowness();
    void TakeCallerSlowness();
    void FillSlownessBorder();
    void FillColumnBelowReceivers();
    void FillColumnAboveReceivers();

    // ---- Sources and receivers ----
    // False after the message of the failing check.
    bool SetUpSourceAndReceivers(bool placeSource);
    // Before a further pass: the earliest receiver becomes the source and the receivers are
    // seeded with their times (reflector runs: with zero). Afterwards FinishSecondPass shifts
    // (reflector runs: doubles) every time.
    void SeedSecondPass();
    void FinishSecondPass();

    // ---- Expanding squares ----
    void ResetTravelTimes();
    void StartExpandingSquare(int xs, int zs);
    void ExpandSquareRing(int xs, int zs);
    void RunExpandingSquares(int xs, int zs);

    // ---- Cell-slowness scheme ----
    enum class CellSide { Right, Left, Bottom, Top };
    // Near-source threshold 2.83·h·S[source], set by StartCellScheme for each source.
    double NearSourceLimit = 0.0;
    // Time of node C reached from the known diagonal node O over cell sC; A and B are the known
    // nodes next to both, sA and sB the cells on the other side of the edges A–C and B–C.
    // head: the winner is a head wave along a slowness contrast (cells differing by more than 1 %).
    double CellNodeStencil(double tO, double tA, double tB, double sC, double sA, double sB, bool& head) const;
    double EdgeHeadWave(double time, double s1, double s2) const;
    void StartCellScheme(int xs, int zs);
    // Straight-ray times (slowness integrated along the segment from the source) on the
    // largest square of half-width 3..NearSourceBoxCells around the source whose cells vary by
    // no more than NearSourceBoxContrast and whose nodes are all unreached; returns that
    // half-width, or 0 when no such square exists (the scheme then starts with rings 1 and 2).
    int SeedNearSourceBox(int xs, int zs);
    double StraightRayTime(int xs, int zs, int i, int j);
    void HeadWavesFromMinima(int x1, int x2, int z1, int z2, int newLine);
    void SweepCellSide(CellSide side, int inner, int newLine, int first, int last, bool& head, bool& changed);
    void ExpandCellRing(int xs, int zs);
    void RunCellScheme(int xs, int zs);

    // ---- Rays ----
    // The ray rows of the call: the caller's tables, or in the model run the engine's own.
    RayIntTable* RayColumnRows = nullptr;
    RayIntTable* RayRowRows = nullptr;
    RayIntTable OwnRayColumns;
    RayIntTable OwnRayRows;
    // Per slot element: the points the last trace of this call stored (-1: not known, the
    // whole row is cleared before the next trace).
    std::vector<int> RayPointsStored;
    int RayPointLimit() const;     // 2·(nx + nz) points per ray
    bool TomographyRun() const;    // slowness from the caller (sources 1 and 2)
    void ClearRays();
    void TraceGridRays();
    void TraceExactRays();
    void SmoothStoredRays();
    void StoreRayPoint(int slot, int point, int column, int row);
    void ClampRayPoint(int slot, int point);
    // Ray length given to each end of a step between two nodes (grid units).
    static double HalfStepLength(int c0, int r0, int c1, int r1);
    // The lengths before and after the cell boundary of a segment from P to F (grid units).
    static std::pair<double, double> SplitRaySegment(double px, double pz, double fx, double fz);

    // ---- Run sequence ----
    void RunPass();    // the chosen scheme from the node of slot 1
    void TraceRays();  // the chosen tracer
    // Sizes the ray tables for slots 1..count (with TraceRays); false after a message when
    // their memory is short.
    bool ReallocateRayArrays(int count);
    // The slowness rows, in the model run the travel-time rows of `times` (every node
    // NotReachedTime), the side flags and the ray rows of slots 1..NodeCount; attaches the
    // call to them. False after a message (nothing is kept) when the memory is short.
    bool AllocateTravelTimeGrids(TravelTimeGrid& times, bool modelRun);
    // Releases what AllocateTravelTimeGrids allocated (the caller's travel times stay) and
    // gives status back.
    TravelTimeStatus ReleaseTravelTimeGrids(TravelTimeStatus status);

    // ---- Outputs ----
    // False after an error message naming the file.
    bool WriteCalculatedPickFile();
    bool WriteRayFile();
    bool MergeRayFiles();
    void AccumulateTravelTimeTable();

private:
    double EdgeStencil(double t0, double s0, double t1, double s1, double t2, double s2, double s) const;
    double PlaneWaveStencil(double t0, double s0, double t1, double s1, double t2, double s2, double s) const;
    bool CircleFitStencil(double t0, double t1, double t2, double s, double& result) const;
    double CornerStencil(double t0, double s0, double t1, double s1, double t2, double s2, double s) const;
    void MarkSideExtrema(int x1, int x2, int z1, int z2);
    void StartSideAtMinima(int x1, int x2, int z1, int z2, int newLine);
    void SweepSide(int x1, int x2, int z1, int z2, int newLine);
    void UpdateRingCorners(int xs, int zs);
    // Slowness of cell (i, j); an index outside the grid is taken from the nearest border cell.
    float CellS(int i, int j) { return S(std::clamp(i, 0, nx + 1), std::clamp(j, 0, nz + 1)); }
    // MarkSideExtrema of the inner line over first..last, then HeadWavesFromMinima to the new line.
    void StartCellLine(bool columns, int inner, int newLine, int first, int last);
    void CellSidePasses(CellSide side, int line, int first, int last, bool head, int xs, int zs);
    bool IsMinimum(int position, int first, int last) const
    {
        return position >= first && position <= last && SideFlags[static_cast<std::size_t>(position - first + 1)] == -1;
    }
};

// Back-and-forth passes of the cell scheme run so far in this process, and the number of sides
// that started passes (tests count them).
extern std::atomic<int> CellSchemePassCount;
extern std::atomic<int> CellSchemePassSeries;

// Bytes of the column and row tables of the rays of `slots` node slots on nx × nz nodes.
std::uint64_t RayArrayBytes(std::int64_t slots, std::int64_t nx, std::int64_t nz);

// Lines of the first-pass ray file a merge can hold.
inline constexpr std::size_t MaxMergeLines = 1000000;

// ProjectDirectory/<folder>/<name>, the folder found case-insensitively.
std::string ProjectOutputPath(const std::string& folder, const std::string& name);

// Grid index of a coordinate offset in increments: nearest integer, halves to the even one.
// Values beyond ±2^40 (and NaN) come back as a huge value that no range check passes.
inline std::int64_t NearestGridIndex(double v)
{
    if (!(std::fabs(v) < 1099511627776.0)) return INT64_C(1) << 41;
    return static_cast<std::int64_t>(std::nearbyint(v));
}
