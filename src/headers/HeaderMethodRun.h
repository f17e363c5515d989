#pragma once
// The frame of the update methods that edit, correct or convert the trace headers one trace
// at a time and may look at other traces of the file: the rewrite engine opens the files
// (WorkFileRewrite), a method prepares itself (queries, side files), changes every trace
// header in order, and the work file replaces the data file only when every trace went
// through. A method that fails ends the run; the data file then stays as it was.

#include "base/SharedState.h"
#include "headers/WorkFileRewrite.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The traces of the file being rewritten as they are in the data file (before any change of
// this run), by 1-based index.
class TraceSource {
public:
    TraceSource(WorkFileRewrite& rewrite, std::int64_t traces);
    std::int64_t count() const { return traces_; }
    // False when i lies outside 1..count() or the record cannot be read.
    bool header(std::int64_t i, TraceHeader& h);

    // The block of records in memory (used by the run).
    void setBlock(std::int64_t first, std::int64_t count, const unsigned char* block);

private:
    WorkFileRewrite& rewrite_;
    std::int64_t traces_;
    std::int64_t blockFirst_ = 0, blockCount_ = 0;
    const unsigned char* block_ = nullptr;
    std::vector<unsigned char> record_;
};

class HeaderMethod {
public:
    virtual ~HeaderMethod() = default;
    // Once, after the files are open and before the first trace. False ends the run (Failed,
    // data file unchanged); the method has reported why, or nothing when the user cancelled.
    virtual bool prepare(TraceSource&) { return true; }
    // Changes trace i (1-based), read into h. False ends the run as above.
    virtual bool apply(std::int64_t i, TraceHeader& h, TraceSource& source) = 0;
    // Once, after every trace went through and the data file was replaced.
    virtual void finished() {}
};

// The method of that name for data file FileName, or nothing when the name is not one of the
// edit, offset-correction or conversion methods. The shifts ("subtract constant value",
// "correct for offset in profile direction") say, once the file is written, where the traces
// whose shot and receiver lay at 0/0 now stand, naming them.
// Param1..Param4 as the caller holds them in double precision (the engine's parameters are single
// floats: a constant of 556465.56 so held would shift every trace by 556465.5625): while set, a
// method takes a parameter from here whose single is the one it was given.
inline const std::array<double, 4>* TypedHeaderMethodParams = nullptr;

std::unique_ptr<HeaderMethod> MakeHeaderMethod(const std::string& name, const std::string& FileName, float Param1,
                                               float Param2, float Param3, float Param4);

// Runs the method over the first `traces` traces of the rewrite (the rest of the file is
// copied unchanged) and replaces the data file; Failed when it did not.
void RunHeaderMethod(WorkFileRewrite& rewrite, std::int64_t traces, HeaderMethod& method, bool& Failed);

// Whether a trace of the source carries a position: a receiver x or y other than 0, or its z
// (withZ), or a shot x or y (withShots). A method that measures or converts positions refuses
// a file without any (a recording without coordinates, a line kept only in the file header):
// it would write the image of 0 over every recorded distance or position.
bool TracesCarryPositions(TraceSource& source, bool withShots, bool withZ);
// That refusal, said: "<file>: no trace carries a position - <notDone>, the trace headers are
// left as they were"; with `where` (traces that all lie at one point other than 0, as
// TrackPoints::where says it) "<file>: no trace carries a position of its own (<where>) - ...".
void ReportNoPositions(const std::string& fileName, const std::string& notDone, const std::string& where = {});

// Whether the traces of a profile, taken one by one, lie along a track: not when every one
// lies at 0 (no positions), nor when two or more all lie at one and the same point (a shift of
// traces without positions puts them all there; distances along such a "track" are all the
// start distance). Receivers are taken with their z (withZ), shots too (withShots).
class TrackPoints {
public:
    TrackPoints(bool withShots, bool withZ) : withShots_(withShots), withZ_(withZ) {}
    void add(const TraceHeader& h);
    bool alongTrack() const { return nonZero_ && (count_ == 1 || spread_); }
    // True once further traces cannot change the judgement (they lie along a track).
    bool settled() const { return nonZero_ && spread_; }
    // The one point all of them lie at, as "every receiver lies at x 0, y -1" (with the shots:
    // "every trace stands at ..." when each shot lies on its receiver); "" when they lie at 0
    // or along a track.
    std::string where() const;

private:
    bool withShots_, withZ_;
    std::int64_t count_ = 0;
    bool nonZero_ = false, spread_ = false;
    double first_[5] = {0, 0, 0, 0, 0};
};

// Traces whose shot and receiver lie at exactly 0/0 among traces whose positions lie far from
// the origin: no positions of the track (a GPS dropout, a part of the profile recorded without
// positions), though each taken alone looks like one. Far means farther than 100 of the
// track's median receiver steps (steps of 0 left out); a first receiver at 0/0 of a local
// survey, next to its neighbours, stays a position. Taken trace by trace in file order.
class OriginDropouts {
public:
    void add(std::int64_t i, const TraceHeader& h);
    // The traces at 0/0 whose nearest traces with a position, before and after (those that
    // exist, one at least), both lie far from the origin; in ascending order. None where fewer
    // than two traces lie off the origin at different points.
    std::vector<std::int64_t> traces() const;

private:
    struct Run {
        std::int64_t trace;
        double before, after; // distances of the neighbours from the origin, -1 where none
    };
    std::vector<Run> runs_;
    std::vector<std::int64_t> pending_;
    std::vector<double> steps_;
    bool placed_ = false;
    double lastX_ = 0, lastY_ = 0, lastR_ = -1;
};

// How far from the origin the positioned neighbours of a trace at 0/0 must lie for it to be no
// position of the track: 100 of the track's median step between traces, taken over the steps
// between distinct positions (steps of 0, as rounded positions repeat, left out). Where no step
// is left the reach is 0 and marks no dropout: the function then gives infinity, which no
// neighbour lies beyond (the import, the header methods and the export notes all judge so).
double OriginDropoutReach(std::vector<double> steps);
// Positions kept as single floats (the trace headers of the old record formats 0 and 1): the
// spacing of singles at the largest coordinate that changes along the receivers (x 1, y 2 in
// `axis`), and the reach it is judged against: a tenth of the smaller of the trace increment
// (when above 0) and the median step between distinct receiver positions (in the positions' own
// unit: a track in degrees is judged by its steps in degrees).
struct SinglePositionGrain {
    double grain = 0.0, at = 0.0, spacing = 0.0;
    int axis = 0; // 0: no coordinate changes, or no spacing to judge by
    bool increment = false; // the spacing is the trace increment
    bool coarse() const { return axis != 0 && grain > spacing / 10.0; }
};
SinglePositionGrain SinglePositionGrainOf(const std::vector<double>& x, const std::vector<double>& y,
                                          double traceIncrement);
// Said where the positions of a file of the old record formats are held coarser than that:
// "<file>: its record format "old 16 bit integer" holds the trace positions as single floats,
// at y 5097087 to steps of 0.5 - coarser than a tenth of the trace spacing 0.25 METER: <what>;
// the formats "new 16 bit integer" and "new 32 bit floating point" keep positions at full
// precision"; "" for another format or a grain fine enough.
std::string SinglePositionsText(const std::string& fileName, int format, const SinglePositionGrain& grain,
                                const std::string& what);
// The grain the receiver positions are held to, judged by the positions themselves, whatever
// the file's format: a coordinate that stays at one value between some neighbouring traces and
// moves between others only by whole multiples of its smallest step, that step coarser than a
// tenth of the spacing (the trace increment when above 0, else the median step between
// distinct positions), is held on a staircase, as positions once held as single floats are (a
// northing near 5,140,000 m steps by 0.5 m; a staircase carried into small numbers by a shift
// or into a new format keeps its steps). Neighbours of different ensembles (the lines of a 3D
// data set) are not compared.
struct PositionStaircase {
    int axis = 0; // 0: none; x 1, y 2 (the coarser)
    double step = 0.0, at = 0.0, spacing = 0.0;
    bool increment = false;       // the spacing is the trace increment
    std::int64_t repeated = 0;    // neighbours at one and the same position
    std::int64_t neighbours = 0;  // neighbours compared
    bool coarse() const { return axis != 0; }
};
PositionStaircase PositionStaircaseOf(const std::vector<double>& x, const std::vector<double>& y,
                                      const std::vector<std::int32_t>& ensembles, double traceIncrement);
// "<file>: its trace positions step by 0.5 in y (at 5140493.5; 239 of 399 neighbouring traces
// at one position) - coarser than a tenth of the trace spacing 0.025 METER, as positions once
// held as single floats are: <what>"; "" when not coarse.
std::string PositionStaircaseText(const std::string& fileName, const PositionStaircase& staircase,
                                  const std::string& what);
// What the receiver positions the data file holds now (its header read anew) are said to be: the
// text of SinglePositionsText for a file of the old formats whose singles are coarse at their
// magnitude, else PositionStaircaseText in any format; "" when neither.
std::string SinglePositionsOfFileText(const std::string& fileName, const std::string& what);
// What a method of the trace-header list (or a table command running it) does with receiver
// positions held on a staircase (single floats of the old record formats coarser than a tenth
// of the trace spacing, or such a staircase carried into small numbers or a new format), said
// once it ran (the `what` of SinglePositionsOfFileText); "" for a method that does not work
// along the positions it reads. What a method writes into single floats it asks first.
std::string SinglePositionsConsequence(const std::string& method);

// Whether the receivers of a data file (its header read anew) may be degrees: every one lies within
// 90 of 0 in one coordinate and within 180 in the other, as latitudes and longitudes do. Not a
// local line: none whose first receiver lies at 0/0, nor one along an axis (x or y 0 at every
// trace). `range` then gives the receivers' extent ("x 46 - 46.000353, y 11.5 - 11.5005075").
bool ReceiversMayBeDegrees(const std::string& fileName, std::string& range);
// The same for receivers given by their x and y.
bool PositionsMayBeDegrees(const std::vector<double>& x, const std::vector<double>& y, std::string* range = nullptr);

// Those traces refused, said: "<file>: trace 3 lies at 0/0 (shot and receiver) among positions
// far from it, no position of the track - <notDone>, the trace headers are left as they were".
void ReportOriginDropouts(const std::string& fileName, const std::vector<std::int64_t>& traces,
                          const std::string& notDone);
// A method that measures or converts positions along the track refuses a file with such traces:
// the track would run through the origin. True when the file has none; otherwise says so.
bool RefuseOriginDropouts(TraceSource& source, const std::string& fileName, const std::string& notDone);

// The traces of a list of 1-based indices in ascending order, as a message names them:
// "trace 3", "traces 3-4", "traces 1-2, 5 and 7-9".
std::string TraceListText(const std::vector<std::int64_t>& traces);
// A position's coordinate as a message gives it: in fixed notation rounded to a millionth,
// without trailing zeros ("2600072.39", "-5", "0" for a noise of -6e-17).
std::string CoordinateText(double value);

// Midpoint CMP of a trace: halfway between its shot and its receiver.
void SetMidpointCMP(TraceHeader& h);
