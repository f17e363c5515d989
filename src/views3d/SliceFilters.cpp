#include "views3d/SliceFilters.h"

#include "base/SharedState.h"
#include "processing/TraceSelectionScans.h"
#include "views3d/View3DState.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

struct Offset {
    int di, dj;
};

// The largest |di| + |dj| of a neighbourhood and its extent; 0 for an unknown size.
bool Neighbourhood(int size, int& reach, int& largestSum)
{
    switch (size) {
    case 0:
    case 1: reach = 1; largestSum = 1; return true;
    case 2: reach = 1; largestSum = 2; return true;
    case 3: reach = 2; largestSum = 2; return true;
    default: return false;
    }
}

bool Inside(int i, int j) { return i >= 1 && i <= View3DColumns && j >= 1 && j <= View3DRows; }

void CopyCutToWork()
{
    for (int i = 1; i <= View3DColumns; ++i)
        for (int j = 1; j <= View3DRows; ++j) View3DSliceWork(i, j) = View3DSlice(i, j);
}

// Dilation and erosion by the line rule at cell (i, j).
std::int32_t LineRule(int i, int j, bool dilation, const Offset* offsets, int count)
{
    const std::int32_t c = View3DSliceWork(i, j);
    std::int32_t e = c;
    const auto mag = [](std::int32_t v) { return std::abs(static_cast<std::int64_t>(v)); };
    for (int k = 0; k < count; ++k) {
        const int ni = i + offsets[k].di, nj = j + offsets[k].dj;
        const int oi = i - offsets[k].di, oj = j - offsets[k].dj;
        if (!Inside(ni, nj) || !Inside(oi, oj)) continue;
        const std::int32_t n = View3DSliceWork(ni, nj), o = View3DSliceWork(oi, oj);
        if (dilation) {
            if (mag(c) < mag(n) && mag(c) < mag(o) && mag(e) < mag(n)) e = n;
        } else {
            if (mag(c) > mag(n) && mag(c) > mag(o) && mag(e) > mag(n)) e = n;
        }
    }
    return e;
}

int RoundValue(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::nearbyint(std::clamp(v, -2.0e9, 2.0e9)));
}

} // namespace

void FilterSlice(int Kind, int Size)
{
    int reach = 0, largestSum = 0;
    if (Kind < SliceMedian || Kind > SliceErosion || !Neighbourhood(Size, reach, largestSum)) return;
    if (View3DColumns <= 0 || View3DRows <= 0) return;
    // The offsets by column offset, then row offset, both ascending.
    Offset offsets[25];
    int count = 0;
    for (int di = -reach; di <= reach; ++di)
        for (int dj = -reach; dj <= reach; ++dj)
            if (std::abs(di) + std::abs(dj) <= largestSum) offsets[count++] = {di, dj};

    CopyCutToWork();
    float* values = TraceSamples2.data(); // values[1..l]
    for (int i = 1; i <= View3DColumns; ++i) {
        for (int j = 1; j <= View3DRows; ++j) {
            if (Size == 0 && Kind != SliceMedian) {
                View3DSlice(i, j) = LineRule(i, j, Kind == SliceDilation, offsets, count);
                continue;
            }
            int l = 0;
            for (int k = 0; k < count; ++k) {
                const int ni = i + offsets[k].di, nj = j + offsets[k].dj;
                if (Inside(ni, nj)) values[++l] = static_cast<float>(View3DSliceWork(ni, nj));
            }
            float result = 0.0f;
            if (Kind == SliceMedian) {
                ShellSortSingles(values, l);
                result = values[l / 2 + 1];
            } else {
                result = values[1];
                for (int k = 2; k <= l; ++k) {
                    const int m = RoundValue(std::fabs(values[k])), r = RoundValue(std::fabs(result));
                    if (Kind == SliceDilation ? m > r : m < r) result = values[k];
                }
            }
            View3DSlice(i, j) = RoundValue(result);
        }
    }
}

float SliceGradient(int row, int column, int Mode)
{
    if (Mode != 0 && Mode != 1) return 0.0f;
    const double centre = View3DSliceWork(column, row);
    const int neighbours[4][2] = {{column, row - 1}, {column, row + 1}, {column - 1, row}, {column + 1, row}};
    double sum = 0.0, largest = 0.0;
    int n = 0;
    for (const auto& nb : neighbours) {
        if (!Inside(nb[0], nb[1])) continue;
        const double d = std::fabs(View3DSliceWork(nb[0], nb[1]) - centre);
        sum += d;
        largest = std::max(largest, d);
        ++n;
    }
    if (Mode == 1) return static_cast<float>(largest);
    return n == 0 ? 0.0f : static_cast<float>(n == 1 ? sum : sum / n);
}

void TransformSliceAmplitudes(int Mode)
{
    if (View3DColumns <= 0 || View3DRows <= 0) return;
    CopyCutToWork();
    double gradientSum = 0.0, amplitudeSum = 0.0, amax = 0.0;
    for (int i = 1; i <= View3DColumns; ++i)
        for (int j = 1; j <= View3DRows; ++j) {
            gradientSum += SliceGradient(j, i, Mode);
            const double a = std::fabs(static_cast<double>(View3DSliceWork(i, j)));
            amplitudeSum += a;
            amax = std::max(amax, a);
        }
    const double cells = static_cast<double>(View3DColumns) * View3DRows;

    if (Mode == 10 || Mode == 11) {
        const double mean = amplitudeSum / cells;
        const double divisor = Mode == 10 ? amax : mean;
        const double q = divisor == 0.0 ? 1.0 : 1.0 / divisor;
        for (int i = 1; i <= View3DColumns; ++i)
            for (int j = 1; j <= View3DRows; ++j) {
                const double v = View3DSliceWork(i, j);
                const double s = std::clamp(v * std::fabs(v) * q, -32000.0, 32000.0);
                View3DSlice(i, j) = RoundValue(s);
            }
        return;
    }

    const double gm = gradientSum / cells;
    double newSum = 0.0;
    for (int i = 1; i <= View3DColumns; ++i)
        for (int j = 1; j <= View3DRows; ++j) {
            const int v = gm == 0.0 ? 0 : RoundValue(View3DSliceWork(i, j) * SliceGradient(j, i, Mode) / gm);
            View3DSlice(i, j) = v;
            newSum += std::abs(static_cast<double>(v));
        }
    if (newSum <= 0.0) return;
    const double keep = amplitudeSum / newSum;
    for (int i = 1; i <= View3DColumns; ++i)
        for (int j = 1; j <= View3DRows; ++j) View3DSlice(i, j) = RoundValue(View3DSlice(i, j) * keep);
}
