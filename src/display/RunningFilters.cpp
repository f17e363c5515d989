#include "display/RunningFilters.h"

#include "display/PlotScale.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

constexpr int LastBufferIndex = static_cast<int>(std::tuple_size_v<FilterArray>) - 1;
constexpr int MedianHalfWindow = 1024;

// The input to read: Input itself, or a copy of it when the output overwrites it.
const FilterArray& readableInput(const FilterArray& Input, const FilterArray& Output, std::unique_ptr<FilterArray>& copy)
{
    if (&Input != &Output) return Input;
    copy = std::make_unique<FilterArray>(Input);
    return *copy;
}

// Calls take(i, mean) for i = 1..N with the mean of x over the window of i cut to 1..N (0 when
// no sample of it lies inside): the window of sample 0 first, then one sample out and one in
// per step.
template <typename Take> void forEachRunningMean(const FilterArray& x, int N, int Lower, int Upper, Take take)
{
    if (Lower > Upper) {
        for (int i = 1; i <= N; ++i) take(i, 0.0);
        return;
    }
    const auto inside = [N](long long k) { return k >= 1 && k <= N; };
    double sum = 0.0;
    long long count = 0;
    for (long long k = std::max<long long>(Lower, 1); k <= std::min<long long>(Upper, N); ++k) {
        sum += x[static_cast<std::size_t>(k)];
        ++count;
    }
    for (int i = 1; i <= N; ++i) {
        const long long out = i - 1LL + Lower;
        const long long in = i + static_cast<long long>(Upper);
        if (inside(out)) {
            sum -= x[static_cast<std::size_t>(out)];
            --count;
        }
        if (inside(in)) {
            sum += x[static_cast<std::size_t>(in)];
            ++count;
        }
        take(i, count >= 1 ? sum / static_cast<double>(count) : 0.0);
    }
}

} // namespace

void SubtractRunningMean(const FilterArray& Input, FilterArray& Output, int N, int Lower, int Upper)
{
    N = std::clamp(N, 0, LastBufferIndex);
    if (N == 0) return;
    std::unique_ptr<FilterArray> copy;
    const FilterArray& x = readableInput(Input, Output, copy);
    forEachRunningMean(x, N, Lower, Upper, [&](int i, double mean) { Output[i] = static_cast<float>(x[i] - mean); });
}

void RunningMean(const FilterArray& Input, FilterArray& Output, int N, int Lower, int Upper)
{
    N = std::clamp(N, 0, LastBufferIndex);
    if (N == 0) return;
    std::unique_ptr<FilterArray> copy;
    const FilterArray& x = readableInput(Input, Output, copy);
    forEachRunningMean(x, N, Lower, Upper, [&](int i, double mean) { Output[i] = static_cast<float>(mean); });
}

void MedianFilterSamples(const float* Input, float* Output, int N, int Lower, int Upper, float Threshold)
{
    Lower = std::clamp(Lower, -MedianHalfWindow, 0);
    Upper = std::clamp(Upper, 0, MedianHalfWindow);
    const int length = Upper - Lower + 1;
    const int own = -Lower; // the sample's own place in the sorted window
    std::array<float, 2 * MedianHalfWindow + 1> window;
    for (int i = 1; i <= N; ++i) {
        // With Threshold <= 0 every jump reaches it (and Input[2] is not needed).
        if (Threshold > 0.0f) {
            const float jump = std::fabs(i == 1 ? Input[2] - Input[1] : Input[i] - Input[i - 1]);
            if (jump < Threshold) {
                Output[i] = Input[i];
                continue;
            }
        }
        const int first = i + Lower;
        const int last = i + Upper;
        if (first >= 1 && last <= N) {
            std::copy(Input + first, Input + last + 1, window.begin());
        } else {
            // Positions before or after the trace repeat its edge samples.
            for (int l = 0; l < length; ++l) window[static_cast<std::size_t>(l)] = Input[std::clamp(first + l, 1, N)];
        }
        std::nth_element(window.begin(), window.begin() + own, window.begin() + length);
        Output[i] = window[static_cast<std::size_t>(own)];
    }
}

void MedianFilter(const FilterArray& Input, FilterArray& Output, int N, int Lower, int Upper, float Threshold)
{
    N = std::clamp(N, 0, LastBufferIndex);
    if (N == 0) return;
    std::unique_ptr<FilterArray> copy;
    const FilterArray& x = readableInput(Input, Output, copy);
    MedianFilterSamples(x.data(), Output.data(), N, Lower, Upper, Threshold);
}

void TimeWindowToSamples(float t1, float t2, int& First, int& Last)
{
    if (!(TimeIncrement > 0.0f)) {
        First = 0;
        Last = 0;
        return;
    }
    const int n = SamplesPerTrace;
    First = RoundToInt((static_cast<double>(t1) - StartTime) / TimeIncrement);
    Last = RoundToInt((static_cast<double>(t2) - StartTime) / TimeIncrement);
    if (First <= 0) First = 1;
    if (First > n) First = n;
    if (Last < First) Last = First;
    if (Last > n) Last = n;
}
