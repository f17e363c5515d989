#pragma once
// Whole-file steps that change the trace or sample spacing of a profile.
//
// CompressExpandStackTraces serves five labels, with K := Round(P4) (kept as the type code),
// S := Round(P5) (kept in P1), T0 := Round(P6) (P2) and s0 := Round(P7) (P3), halves to even:
//   "compress"          keeps trace T0 of every K traces and sample s0 of every S samples;
//   "compress 3D-file"  keeps trace T0 of every K traces within a line (ensemble number) and
//                       line s0 of every S lines;
//   "expand"            writes K traces per input trace and S samples per input sample,
//                       linearly interpolated towards the next trace and sample;
//   "stack traces"      writes the mean of every K traces (a last incomplete group is dropped);
//   "subtract traces"   writes (first - the other K traces) / (K + 1) for every K + 1 traces.
// A factor below 1 becomes 1 (for "subtract traces" K below 0). The output trace carries the
// first non-zero marker met since the last output trace.

#include "processing/WholeFileStep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

void CompressExpandStackTraces(bool& Error, const std::string& Label, StepParameterCells& Cells);

// "make equidist.traces": the traces of an irregular profile resampled onto the positions
// P5, P5 + P4, ... up to P6 (Round((P6 - P5) / P4) + 1 traces, at most 1048576), from the
// trace-header distances. Type code 1 stacks every trace within +-P7/2 of a position (zeros
// where none lies); any other code interpolates linearly between the nearest traces on
// either side (a trace at the position itself is taken unchanged). P1 = 1 first shifts the
// traces by the differences of their time delays. The output header's trace increment is
// P4 and its profile range P5..P6.
void MakeEquidistantTraces(bool& Error, const std::string& Label, StepParameterCells& Cells);

// The traces of a profile ordered by distance, to find the neighbours of a position
// (indices from 0, -1 for none). Traces whose distance is not a number are never found.
class TraceDistanceIndex {
public:
    explicit TraceDistanceIndex(const std::vector<float>& distances);
    // The nearest trace at or after x (right) and the nearest before x (left); of traces at
    // an equal distance the first in file order.
    std::int64_t right(double x) const;
    std::int64_t left(double x) const;
    // The trace nearest to x; of equally near traces the last in file order.
    std::int64_t nearest(double x) const;
    // Calls visit(index) for every trace with |distance - x| <= halfWidth (or < with
    // Strict), in order of distance.
    template <class Visit>
    void forEachWithin(double x, double halfWidth, bool strict, Visit visit) const
    {
        auto p = std::lower_bound(order_.begin(), order_.end(), x - halfWidth,
                                  [&](std::int64_t j, double v) { return distance(j) < v; });
        for (; p != order_.end(); ++p) {
            const double dx = std::fabs(distance(*p) - x);
            if (distance(*p) > x + halfWidth) break;
            if (strict ? dx < halfWidth : dx <= halfWidth) visit(*p);
        }
    }
    double distance(std::int64_t j) const { return distances_[static_cast<std::size_t>(j)]; }

private:
    // Position in order_ of the first trace whose distance is not below v.
    std::size_t firstNotBelow(double v) const;
    const std::vector<float>& distances_;
    std::vector<std::int64_t> order_; // by distance, then by file order
};
