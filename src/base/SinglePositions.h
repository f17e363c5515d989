#pragma once
// The coordinates of a trace header that the old record formats (0 and 1) hold as single
// floats: how many a write moves by a thousandth of the distance unit or more (less is the last
// digit of a decimal position, not a position moved), by how much at most, and the first such.
// The conversion counts those of the recording's traces as it writes them; a caller that has
// the trace headers rewritten by a worker (a position file, a coordinate conversion) watches
// the rewrite: each coordinate of a trace counts once, however many passes round it.

#include "base/SharedState.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr double PositionRoundingLimit = 0.001;

// A coordinate of a trace header that a single float moves: its place among the nine (shot x,
// y, z, receiver x, y, z, CMP x, y, distance), its name, its value, what the float holds, and
// the change.
struct RoundedCoordinate {
    int field;
    const char* name;
    double value, stored, change;
};
// Writes into `out` the coordinates of h that a single float moves by PositionRoundingLimit or
// more (x and y by `planarLimit`, a finer one where they are angles); gives their count.
int RoundedCoordinates(const TraceHeader& h, double planarLimit, RoundedCoordinate (&out)[9]);

struct SinglePositionRounding {
    // Adds the coordinates of h, trace `trace` (from 1), that a record of `format` rounds.
    void check(std::int64_t trace, const TraceHeader& h, int format);
    std::int64_t count() const { return count_; }
    // "<count> trace-header coordinates rounded by 0.001 or more to the single floats of the
    // <output> output, by up to <largest> (trace 1: shot y 6074232.9 stored as 6074233)"; ""
    // when none was.
    std::string text(const std::string& output) const;

private:
    std::vector<std::uint16_t> moved_; // per trace, one bit per coordinate counted
    std::int64_t count_ = 0;
    double largest_ = 0.0;
    std::string first_;
};

// While set on a thread, every trace header that a rewrite of trace headers on that thread
// writes (WorkFileRewrite, the header methods) is checked into it.
inline thread_local SinglePositionRounding* SinglePositionWatch = nullptr;
inline void WatchSinglePositions(std::int64_t trace, const TraceHeader& h, int format)
{
    if (SinglePositionWatch) SinglePositionWatch->check(trace, h, format);
}
// Watches the rewrites of this thread while it lives.
class SinglePositionWatching {
public:
    explicit SinglePositionWatching(SinglePositionRounding& rounding) { SinglePositionWatch = &rounding; }
    ~SinglePositionWatching() { SinglePositionWatch = nullptr; }
    SinglePositionWatching(const SinglePositionWatching&) = delete;
    SinglePositionWatching& operator=(const SinglePositionWatching&) = delete;
};
