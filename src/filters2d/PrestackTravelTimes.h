#pragma once
// The curved-ray travel times of the prestack migration: first-arrival times on the grid of
// the migrated section (N columns dx apart from xmin, depth rows dx apart from the surface)
// through a velocity grid (the step's own, documented as <project>/VELOC0001.DAT), computed once for every source before
// the migration. Sources lie at the surface of every output position, or, for shots
// (receivers) along a borehole or line, at every depth row of that line's column.
//
// The times are held in memory, or for "curved ray fast" when they do not fit, in the work
// file the step names (its own, documented as <project>/DUMMYFILE.TIM: one record of nz times
// per source and column), made new and removed when the tables go.

#include "base/RecordFile.h"
#include "modelling/TravelTimeEngine.h"

#include <cstdint>
#include <mutex>
#include <memory>
#include <string>
#include <vector>

class CurvedRayTables {
public:
    enum Table { Surface = 0, ShotLine = 1, ReceiverLine = 2 };
    struct Setup {
        int Columns = 0;          // N
        int Rows = 0;             // nz: depth rows below the local surface
        int GridRows = 0;         // rows of the velocity grid (nz plus the topography's relief)
        double Increment = 1.0;   // dx
        double XMin = 0.0;
        int UnitCode = 5;
        bool Slow = false;        // "curved ray slow": row k from the grid cut below row k
        bool Surface = true;      // sources at the surface of every column
        bool ShotLine = false;    // shots along the column ShotColumn
        bool ReceiverLine = false;
        int ShotColumn = 1, ReceiverColumn = 1;
        std::vector<int> SurfaceRows; // 1..N, the grid row of the local surface (empty: row 1)
        int Threads = 0;          // the step's worker threads (0: WorkerThreadCount() at build())
        std::string VelocityGrid; // the velocity grid's data file (its header by the pair rule)
    };
    explicit CurvedRayTables(Setup setup) : s_(std::move(setup)) {}
    ~CurvedRayTables();
    CurvedRayTables(const CurvedRayTables&) = delete;
    CurvedRayTables& operator=(const CurvedRayTables&) = delete;

    // Bytes of the tables in memory.
    std::uint64_t bytesNeeded() const;
    // Holds the tables in memory (false when that memory cannot be had), or in the work file.
    bool allocate();
    // Made new: a file or link already at the name refuses it.
    bool useWorkFile(const std::string& fileName);
    // Runs the engine for every source; progress lines and Cancel as the step's. False when a
    // run failed (after the engine's message) or a Cancel came.
    bool build();
    // The one-way times of depth rows 1..nz at column `column` from source `source` of table
    // t into out[1..nz]. Threads may ask at once.
    void column(Table t, int column, int source, float* out);
    int sources(Table t) const { return t == Surface ? s_.Columns : s_.Rows; }

private:
    // The times from one source into `times` on the grid's top gridRows rows.
    bool trace(int sourceColumn, int sourceRow, int gridRows, TravelTimeGrid& times) const;
    void store(Table t, int source, int column, const float* rows);
    std::int64_t slot(Table t, int source, int column) const;
    bool buildSurface();
    bool buildLine(Table t, int lineColumn, const std::string& message);

    Setup s_;
    std::unique_ptr<float[]> memory_; // the tables in memory (allocate)
    RecordFile work_;
    std::mutex workLock_; // one reader of the work file at a time
    std::string workName_;
    TravelTimeGrid times_, slowness_;
    std::vector<float> rowBuffer_;
};
