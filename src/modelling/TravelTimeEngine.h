#pragma once
// The grid travel-time engine: first-arrival times from one point source to every node of a
// regular two-dimensional grid (x to the right, z downward) for a slowness model, by Vidale's
// expanding squares (the default) or by the cell scheme with head waves (UseCellScheme; the
// program's callers take it, as the expanding squares give head-wave times several per cent
// off at a velocity contrast). One call per source; the call owns its working state and keeps nothing
// between calls except the cached slowness of the project's velocity data file (see
// ReadVelocityDataSlowness), which gives the same result as reading the file again.
//
// Grids carry a border of one node on each side: columns 0..nx+1 and rows 0..nz+1, with
// nx = CellsX + 1 and nz = CellsZ + 1. Node (i, j) lies at x = XMin + (i - 1)·h and
// z = ZMin + (j - 1)·h.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct PickSet;

inline constexpr int MaxGridPoints = 100000;   // points per axis
inline constexpr int MaxNodeSlots = 50000;     // source slot and at most 49999 receivers
inline constexpr float NotReachedTime = 999999.0f;
inline constexpr float BlockedSlowness = 100000.0f;
inline constexpr double NearSourceFactor = 2.83;
inline constexpr int ModelFieldWidth = 12;     // characters per value in a model file line
inline constexpr int ModelFieldsPerLine = 10;

// The settings of one travel-time run. The unnamed fields are kept for the layout of the
// modelling window's parameters and are not read by the engine.
struct RayTracingParameterRecord {
    float XMin = 0;
    float XMax = 0;              // not read
    float ZMin = 0;
    float ZMax = 0;              // not read
    float Unused1 = 0, Unused2 = 0;
    float GridIncrement = 1;     // h, node spacing in x and z
    int CellsX = 0;              // nx - 1
    int CellsZ = 0;              // nz - 1
    int Unused3 = 0;
    float SourceX = 0, SourceZ = 0;
    float Unused4 = 0;
    float ReceiverXStart = 0, ReceiverZStart = 0;
    float Unused5 = 0;
    float ReceiverXEnd = 0, ReceiverZEnd = 0;
    float Unused6 = 0;
    int OutputMode = 0;          // 2: accumulate into a travel-time table
    int ReceiverStep = 1;        // every n-th receiver into the pick and ray files
    int UnitCode = 0;            // 10 and above seismic, 5 radar velocities or permittivities, else permittivities
    int RayPointStep = 1;
    int CircleFitCells = 1;      // largest accepted |virtual source time - known time| of the circular fit, in h
    int HeadWaveIterations = 1;
    int Unused7 = 0;
    bool UseCellScheme = false;
    bool TraceRays = false;
    bool ExactRays = false;
    bool SmoothRays = false;
    bool OnInterfaces = false;
    std::string ModelName;       // MODEL/<name>.FDP
    std::string PickName;        // base name of the pick and ray files
};

// A float grid of columns × rows held in one block, column after column (the rows of one
// column are neighbours in memory), indexed in 64 bits.
class TravelTimeGrid {
public:
    TravelTimeGrid() = default;
    TravelTimeGrid(std::int64_t columns, std::int64_t rows, float value = 0.0f) { resize(columns, rows, value); }

    // Sizes the grid and sets every node to value.
    void resize(std::int64_t columns, std::int64_t rows, float value = 0.0f)
    {
        data_.assign(static_cast<std::size_t>(columns * rows), value);
        columns_ = columns;
        rows_ = rows;
    }
    void release()
    {
        std::vector<float>().swap(data_);
        columns_ = rows_ = 0;
    }
    std::int64_t columns() const { return columns_; }
    std::int64_t rows() const { return rows_; }
    float& at(std::int64_t column, std::int64_t row) { return data_[static_cast<std::size_t>(column * rows_ + row)]; }
    float at(std::int64_t column, std::int64_t row) const { return data_[static_cast<std::size_t>(column * rows_ + row)]; }
    float* data() { return data_.data(); }
    const float* data() const { return data_.data(); }

private:
    std::vector<float> data_;
    std::int64_t columns_ = 0;
    std::int64_t rows_ = 0;
};

// Rows of ray points per receiver slot (element slot - 1).
using RayIntTable = std::vector<std::vector<int>>;
using RayFloatTable = std::vector<std::vector<float>>;

// The arguments of one call, in the order and with the names of the engine's interface.
// Params is read and written (ReceiverStep below 1 becomes 1; a receiver line given from
// its end is exchanged); NodeColumns and NodeRows are copied and never changed.
struct GridTravelTimeArguments {
    RayTracingParameterRecord Params;
    int ShotNumber = 0;
    std::vector<int> SurfaceRows;           // by grid column 1..nx (element 0 unused); a missing entry is 0
    std::vector<int> SourceInterfaceRows;   // the same, with OnInterfaces
    std::vector<int> ReceiverInterfaceRows;
    float* TimeOffset = nullptr;            // accumulation mode
    bool UseFirstTable = true;
    int PickVerticalInZ = 0;
    // The travel-time grid. With SlownessSource 1 and 2 it carries the caller's slowness on
    // entry; with 1, 2 and 5 the caller sizes it to at least (nx + 2) × (nz + 2); in the model
    // run (0) the engine sizes it.
    TravelTimeGrid* TravelTimes = nullptr;
    std::vector<int> NodeColumns = std::vector<int>(MaxNodeSlots + 1, 0); // slots 1..50000
    std::vector<int> NodeRows = std::vector<int>(MaxNodeSlots + 1, 0);
    std::vector<float>* RayLengths = nullptr;
    RayIntTable* RayColumns = nullptr;
    RayIntTable* RayRows = nullptr;
    RayFloatTable* RaySegmentLengths = nullptr;
    int NodeCount = 1;
    int SlownessSource = 0;   // 0 model file, 1 and 2 caller's slowness, 5 velocity data file
    int PickFileNumber = 0;   // above 0: data-travel-time run with a second pass
    int SeedMode = 0;         // 3 and 4: reflector runs
    int ReceiversFromPicks = 0;
    int FirstPick = 0;
    int LastPick = 0;
    int PickVerticalFromZ = 0; // 0: a pick receiver's model z is its receiver y; 1: its receiver z
    const PickSet* Picks = nullptr;
};

// The modelling window's travel-time tables, [grid column][grid row]; an entry 0 is empty. The
// window sizes them for its grid before it asks for an accumulation (OutputMode 2); nodes
// beyond their size are left out.
inline std::vector<std::vector<float>> TravelTimeTable1;
inline std::vector<std::vector<float>> TravelTimeTable2;

enum class TravelTimeStatus {
    Ok,       // the travel times are complete
    Refused,  // a check failed before anything was computed; a message said why
    Failed,   // a file could not be read or memory was short; a message said why
};

// The whole run of one source. Every refusal and failure is shown as an error dialog with an
// Abort button before the call returns. A caller running sources on worker threads holds the
// messages there (MessageHold) and shows one on its own thread.
TravelTimeStatus ComputeGridTravelTimes(GridTravelTimeArguments& Args);

// The slowness that a run with SlownessSource 5 takes from the velocity data file `file` (the
// engine's own runs read <project>/VELOC0001.DAT; the prestack migration names its own) for a grid
// of nx x nz nodes (unit code unitCode), into grid.at(i, j), i = 1..nx, j = 1..nz: the caller's
// slowness of runs with SlownessSource 1 on that grid, which give the same times and may run on
// several threads at once (they read no file and no program-wide value). The grid is sized to
// (nx + 2) x (nz + 2). False after the message of a file that cannot be read.
bool ReadVelocityDataSlownessGrid(const std::string& file, int nx, int nz, int unitCode, TravelTimeGrid& grid);

// Forgets the cached slowness of the velocity data file and resets the model state of the
// subsystem: the 2D model and its FD and tomography parameters (tests, program reset).
void resetTravelTimeEngineState();
