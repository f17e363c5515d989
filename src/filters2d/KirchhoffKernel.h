#pragma once
// The summation of the Kirchhoff migration and the diffraction stack. Output sample i of a
// trace at position x_k (time t_i = t0 + (i - 1) dt) collects from each input trace of a
// window of neighbouring traces the sample on the diffraction hyperbola of that point:
//
//   tau = t_i / 2 - dE / v,   T = 2 sqrt(tau^2 + x^2 / v^2),   j = Round((T - t0) / dt) + 1
//
// with x the horizontal distance between the traces, v the velocity (distance units per time
// unit) and dE the elevation difference of a topography (0 without one); tau < 0 or j outside
// 1..n contributes nothing. A contribution is weighted by the obliquity cos(theta),
// theta = arctan(x / z), z = 0.5 t_i v (1 for the diffraction stack and for z <= 0), and by 0
// beyond the largest aperture angle when one is set. Without velocity (v <= 0) only the trace
// itself contributes, at the sample's own time.
//
// Where the contributions come from is kept in tables (one input index, weight and count per
// output sample), filled once per offset where the geometry allows and per trace pair
// otherwise; the summation over a table is one branch-free loop over contiguous arrays.

#include <cstdint>
#include <vector>

// Round to the nearest integer, halves to even (the rounding mode in force), for |x| < 2^51,
// in a form the compiler vectorises; larger values and NaN stay out of any trace's range.
inline double RoundHalfEvenFast(double x)
{
    constexpr double shift = 6755399441055744.0; // 1.5 * 2^52
    return (x + shift) - shift;
}

// The time axis and the weighting shared by every contribution of one migration.
struct KirchhoffAxis {
    int Samples = 0;           // n
    double StartTime = 0.0;    // t0
    double TimeIncrement = 0.0; // dt
    bool Diffraction = false;  // weight 1 instead of the obliquity
    bool AngleLimit = false;   // weight 0 beyond MaxAngle
    double MaxAngle = 0.0;     // radians; its magnitude counts
};

// The input sample of output time t at horizontal distance x, velocity v and elevation
// difference dE (0 when it lies outside the trace).
int DiffractionSampleIndex(const KirchhoffAxis& axis, double t, double x, double v, double dE);

// Per output sample i (First..Last): the input sample index (0 outside the trace), its
// weight (0 outside) and its count (1 inside, 0 outside).
struct ContributionTable {
    std::vector<std::int32_t> Index;
    std::vector<float> Weight;
    std::vector<float> Count;
};

// Fills T for samples first..last of one pair of traces at distance x with elevation
// difference dE: the velocity of sample i is velocities[i] or, without them, v.
void FillContributionTable(const KirchhoffAxis& axis, int first, int last, double x, double dE,
                           const float* velocities, double v, ContributionTable& T);

// out[i] += input[Index[i]] * Weight[i] and count[i] += Count[i] for i = first..last. input[0]
// must be 0 (the sample of every contribution from outside the trace).
void SumContributions(const float* input, const ContributionTable& T, int first, int last, float* out,
                      float* count);
// out[i] += input[Index[i]] * Weight[i] alone (the same sums).
void SumContributions(const float* input, const ContributionTable& T, int first, int last, float* out);
// count[i] += Count[i] for i = first..last.
void CountContributions(const ContributionTable& T, int first, int last, float* count);

// The migrated samples first..last from their sums and counts: 2 sum / c with c the count
// (migration: sqrt(2 count)), c at least 2.
void NormaliseMigratedTrace(float* out, const float* count, int first, int last, bool diffraction);

// The tables of a regular geometry (traces TraceIncrement apart, no topography), one per
// offset |k' - k| = 0..HalfWidth: filled once for a constant velocity, or for the velocity
// function of each output trace.
class OffsetTables {
public:
    OffsetTables(const KirchhoffAxis& axis, int first, int last, int halfWidth, double traceIncrement);
    // Bytes the tables of such a migration take.
    static std::uint64_t BytesNeeded(int samples, int halfWidth);
    // Fills the tables of offsets 0..widest (at most HalfWidth) with a constant velocity or a
    // per-sample one (velocities[1..n]).
    void fill(const float* velocities, double v, int widest);
    // Adds input trace k' = k + offset (samples input[0..n], input[0] = 0) to out and count.
    void add(const float* input, int offset, float* out, float* count) const
    {
        SumContributions(input, tables_[static_cast<std::size_t>(offset < 0 ? -offset : offset)], first_, last_, out,
                         count);
    }
    // The same sums without the counts, and the counts of offsets lo..hi on their own.
    void add(const float* input, int offset, float* out) const
    {
        SumContributions(input, tables_[static_cast<std::size_t>(offset < 0 ? -offset : offset)], first_, last_, out);
    }
    void count(int lo, int hi, float* count) const
    {
        for (int offset = lo; offset <= hi; ++offset)
            CountContributions(tables_[static_cast<std::size_t>(offset < 0 ? -offset : offset)], first_, last_, count);
    }

private:
    KirchhoffAxis axis_;
    int first_, last_, halfWidth_;
    double traceIncrement_;
    std::vector<ContributionTable> tables_;
};
