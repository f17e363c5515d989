#pragma once
// The positions of an imported file's traces at full precision through the steps that finish
// it. The old trace header (output formats "old 16 bit integer" and "old 32 bit floating
// point") holds positions and distances as single floats: a northing near 5,000,000 m to half a
// metre. The position steps of the import (a GPS or position file, the coordinate conversion,
// the distances) run one after the other over the written output; each reading back what the
// one before narrowed would sum distances in steps of the rounding. While they run, the output's
// trace headers are held beside it in the layout of the new trace header (in doubles, without the
// samples), with the positions the conversion gave the traces before narrowing them; the line of
// the file header is taken from those positions, and only the last write narrows them to the
// format chosen, in the output's records, counting what it rounds.

#include "base/SinglePositions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A trace's coordinates as the reader gave them, before the record narrowed them.
struct WrittenTracePosition {
    double receiverX = 0, receiverY = 0, shotX = 0, shotY = 0, distance = 0;
};
// Those of the output being finished (entry i - 1 for trace i, in the order written); empty
// when they were not kept (the output keeps them as they are, or the traces were not written
// in order). The conversion sets them before it finishes an output and clears them after.
inline std::vector<WrittenTracePosition> ImportWrittenPositions;

// While it lives, the trace headers of the output ImportDataFilePath (of the current header
// variables) are held beside it when its format is an old one and `wanted`: a pair of work files
// in the layout of the new trace header, one sample a trace, which every step that loads the
// header reads as the output (ImportDataFilePath and ImportParameterFilePath name it, the
// sample format and SamplesPerTrace are its own). The samples are not copied: a step over the
// headers reads and writes only them. A trace coordinate whose single float is the one the
// reader gave is taken at the reader's full value again (unless the output was flipped).
// finish() (or the end of its life) writes the held headers into the output's records in the
// format chosen, in place, and the output's header file again; the coordinates the steps changed
// that the single floats round by 0.001 or more are counted in `rounding`.
class PrecisePositions {
public:
    explicit PrecisePositions(bool wanted);
    ~PrecisePositions();
    PrecisePositions(const PrecisePositions&) = delete;
    PrecisePositions& operator=(const PrecisePositions&) = delete;
    // True while the headers are held.
    bool held() const { return held_; }
    // The headers back into the output. False (said) when they could not be written there.
    bool finish(SinglePositionRounding* rounding = nullptr);

private:
    struct Coordinates {
        double v[9];
    };
    void restoreOutput();
    bool held_ = false;
    int format_ = 0;
    int samples_ = 0;
    std::int64_t records_ = 0;
    std::string output_, outputHeader_, heldData_, heldHeader_;
    std::vector<Coordinates> before_; // per trace, as held once the headers were taken
};
