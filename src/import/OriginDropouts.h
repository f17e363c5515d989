#pragma once
// Traces a recording puts at exactly 0/0 among positions far from the origin: a receiver
// (GPS) that gave no fix is written as 0/0, and taken as a position it would put the line
// through the origin, thousands of kilometres from the other traces. Such a trace is no
// position of the track: it is placed between the traces beside it, and the distances the
// recording summed along the receivers are summed again without the jump. A local survey
// whose receiver stands at 0/0 keeps it: its neighbours lie near the origin.

#include <cstdint>
#include <string>
#include <vector>

// The receiver and shot positions and the distance of the traces of one profile, in file
// order (entry i - 1 for trace i).
struct ProfilePositions {
    std::vector<double> receiverX, receiverY, shotX, shotY, distance;
};

// A run of traces (first .. last, 1-based) at 0/0 and where they were placed: between the
// traces `before` and `after`, or, at an end of the profile, on the line of the two traces
// `before` and `after` beyond it (both on one side).
struct OriginDropout {
    std::int64_t first = 0, last = 0;
    std::int64_t before = 0, after = 0;
    bool between = true;
};

// The dropouts of the profile, placed in `p` (receiver, shot when it stands at 0/0 too,
// distance); `pathDistances` tells whether the distances were the receivers' path from the
// first trace, which then is summed again over the placed positions. Nothing changes when no
// trace is a dropout.
std::vector<OriginDropout> PlaceOriginDropouts(ProfilePositions& p, bool& pathDistances);

// "trace 30 at 0/0 among map positions: placed between traces 29 and 31".
std::string OriginDropoutText(const OriginDropout& d);

// The pass over the data file of an import (with the loaded header variables): the dropouts
// placed in its trace headers (their CMP the midpoint again), and, where the distances were
// the receivers' path, every distance and the trace increment summed anew. Each run is said
// in the import report and, once, in a warning naming `recording`. False when the file could
// not be rewritten (reported; the file is then unchanged); `placed` tells whether a trace was.
bool PlaceImportOriginDropouts(const std::string& dataFile, const std::string& recording, bool& placed);
