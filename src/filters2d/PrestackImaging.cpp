/*
 * Forms one migrated output trace by summing input samples along traveltimes: for each image row
 * the one-way times of shot and receiver are added and the input sample at that total is stacked.
 * The sums have to be cleared to the output length first, then take one SumPrestackTrace call per
 * input trace, and are turned into means by a single FinishPrestackTrace. Rows and samples count
 * from 1, and a time of zero or less means that the source adds nothing to that row.
 */
#include "filters2d/PrestackMigration.h"

#include "filters2d/KirchhoffKernel.h"
#include "platform/VectorClones.h"

#include <algorithm>
#include <cmath>

void PrestackTraceSums::clear(int samples)
{
    // Rows 1..samples are addressed directly and index 0 is left over, hence two elements more
    // than rows.
    const auto size = static_cast<std::size_t>(std::max(samples, 0)) + 2;
    Out.assign(size, 0.0f);
    Hits.assign(size, 0.0f);
    A1.assign(size, 0.0);
    A2.assign(size, 0.0);
}

namespace {

// The common case: no smoothing and no semblance, one branch-free loop (sample 0 of the input
// is 0 and takes every contribution from outside the trace).
QUODAX_AVX2_CLONES void sumPlain(int S, double n, double t0, double inverseDt, const float* __restrict input,
                                 const float* __restrict shot, const float* __restrict receiver,
                                 const float* __restrict weight, float* __restrict out, float* __restrict hits)
{
    for (int j = 1; j <= S; ++j) {
        const double ts = shot[j], tr = receiver[j];
        // A total time of 30 with t0 = 0 and an increment of 0.5 gives 60 + 1 = sample 61; with n
        // = 60 the index falls back to 0, which adds zero and no hit.
        const double k = RoundHalfEvenFast((ts + tr - t0) * inverseDt) + 1.0;
        double index = k <= n ? k : 0.0;
        index = k >= 1.0 ? index : 0.0;
        index = ts > 0.0 ? index : 0.0;
        index = tr > 0.0 ? index : 0.0;
        const auto i = static_cast<int>(index);
        const float w = weight ? weight[j] : 1.0f;
        out[j] += w * input[i];
        hits[j] += i > 0 ? 1.0f : 0.0f;
    }
}

} // namespace

void SumPrestackTrace(const PrestackSummation& s, const float* input, const float* shot, const float* receiver,
                      const float* weight, PrestackTraceSums& sums)
{
    const int S = s.OutputSamples, n = s.InputSamples;
    const double inverseDt = 1.0 / s.InputIncrement;
    const std::size_t stretchCount = s.Stretch.empty() ? 1 : s.Stretch.size();
    if (stretchCount == 1 && !s.Semblance) {
        sumPlain(S, n, s.InputStart, inverseDt, input, shot, receiver, weight, sums.Out.data(), sums.Hits.data());
        return;
    }
    for (int j = 1; j <= S; ++j) {
        const double ts = shot[j], tr = receiver[j];
        if (!(ts > 0.0) || !(tr > 0.0)) continue;
        const double kd = std::nearbyint((ts + tr - s.InputStart) * inverseDt) + 1.0;
        if (!(kd >= 1.0 && kd <= n)) continue;
        const int k = static_cast<int>(kd);
        const float w = weight ? weight[j] : 1.0f;
        // One hit per input trace, counted for its unshifted sample, however many stretched
        // samples follow.
        sums.Hits[static_cast<std::size_t>(j)] += 1.0f;
        for (std::size_t l = 0; l < stretchCount; ++l) {
            const int kk = k + (s.Stretch.empty() ? 0 : s.Stretch[l]);
            const int jl = j + static_cast<int>(l);
            if (jl <= S && kk >= 1 && kk <= n) sums.Out[static_cast<std::size_t>(jl)] += w * input[kk];
        }
        if (s.Semblance) {
            sums.A1[static_cast<std::size_t>(j)] += input[k];
            sums.A2[static_cast<std::size_t>(j)] += static_cast<double>(input[k]) * input[k];
        }
    }
}

void FinishPrestackTrace(const PrestackSummation& s, int smoothing, PrestackTraceSums& sums)
{
    const int S = s.OutputSamples;
    const auto at = [](auto& v, int j) -> auto& { return v[static_cast<std::size_t>(j)]; };
    std::vector<double> A3, A4;
    // In a row with amplitudes 2, 2, 2 the sum is 6 and the energy 12, so the semblance is 36 / (3
    // * 12) = 1; amplitudes 2 and -2 give 0. Smoothing extends both sums over the following rows.
    if (s.Semblance) {
        A3.assign(static_cast<std::size_t>(S) + 2, 0.0);
        A4.assign(A3.size(), 0.0);
        for (int j = 1; j <= S; ++j)
            for (int l = 0; l <= smoothing && j + l <= S; ++l) {
                at(A3, j) += at(sums.A1, j + l) * at(sums.A1, j + l);
                at(A4, j) += at(sums.A2, j + l);
            }
    }
    for (int j = 1; j <= S; ++j)
        if (at(sums.Hits, j) >= 2.0f) at(sums.Out, j) /= at(sums.Hits, j);
    if (!s.Semblance) return;
    std::vector<double> semblance(static_cast<std::size_t>(S) + 2, 0.0);
    double largest = 0.0;
    for (int j = 1; j <= S; ++j) {
        const double hits = at(sums.Hits, j);
        if (at(A4, j) > 0.0 && hits >= 2.0) at(semblance, j) = std::fabs(at(A3, j) / (hits * at(A4, j)));
        largest = std::max(largest, at(semblance, j));
    }
    // Without a positive semblance the plain means stay, which also avoids a division by zero.
    if (!(largest > 0.0)) return;
    for (int j = 1; j <= S; ++j)
        at(sums.Out, j) = static_cast<float>(at(sums.Out, j) * std::fabs(at(semblance, j) / largest));
}
