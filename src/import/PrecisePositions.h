#pragma once
// The positions of an imported file's traces at full precision through the steps that finish
// it. The old trace header (output formats "old 16 bit integer" and "old 32 bit floating
// point") holds positions and distances as single floats: a northing near 5,000,000 m to half a
// metre. The position steps of the import (a GPS or position file, the coordinate conversion,
// the distances) run one after the other over the written output; each reading back what the
// one before narrowed would sum distances in steps of the rounding. While they run, the output
// is held in the layout of the new trace header (the same samples, the trace header in doubles),
// with the positions the conversion gave the traces before narrowing them; the line of the file
// header is taken from those positions, and only the last write narrows them to the format
// chosen, counting what it rounds.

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

// While it lives, the output ImportDataFilePath (of the current header variables) is held in the
// layout of the new trace header when its format is an old one and `wanted`: its header file
// names that format, so that every step that loads the header reads the records as they are.
// A trace coordinate whose single float is the one the reader gave is taken at the reader's
// full value again (unless the output was flipped). finish() (or the end of its life) writes the
// output in the format chosen again, with its header file; the coordinates the steps changed
// that the single floats round by 0.001 or more are counted in `rounding`.
class PrecisePositions {
public:
    explicit PrecisePositions(bool wanted);
    ~PrecisePositions();
    PrecisePositions(const PrecisePositions&) = delete;
    PrecisePositions& operator=(const PrecisePositions&) = delete;
    // True while the output is held in the new layout.
    bool held() const { return held_; }
    // Back to the format chosen. False (said) when the output could not be written so; it then
    // stays in the new layout, which its header names.
    bool finish(SinglePositionRounding* rounding = nullptr);

private:
    struct Coordinates {
        double v[9];
    };
    bool held_ = false;
    int format_ = 0;
    std::vector<Coordinates> before_; // per trace, as held once the layout changed
};

// Rewrites the records of `dataFile` (`traces` of them, of SamplesPerTrace samples) from the
// layout of sample format `from` into that of `to`, the samples byte for byte; change(i, h) sees
// each trace header (i from 1) between. The new file is written beside the old one and takes
// its place once complete. False (nothing changed) on any failure; `failure` says why.
bool RewriteTraceLayout(const std::string& dataFile, int from, int to,
                        const std::function<void(std::int64_t i, TraceHeader& h)>& change, std::string& failure);
