#include "processing/RunningFilters.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int LastBufferIndex = static_cast<int>(std::tuple_size_v<FilterArray>) - 1;

} // namespace

void SubtractRunningMean(const FilterArray& Input, FilterArray& Output, int N, int Lower, int Upper)
{
    N = std::clamp(N, 0, LastBufferIndex);
    if (N == 0) return;
    // Output overwrites samples that the window still has to take out of the sum: read a copy.
    std::unique_ptr<FilterArray> copy;
    if (&Input == &Output) copy = std::make_unique<FilterArray>(Input);
    const FilterArray& x = copy ? *copy : Input;
    const auto inside = [N](long long k) { return k >= 1 && k <= N; };

    // The window of sample 0, then one sample out and one in per step.
    double sum = 0.0;
    long long count = 0;
    for (long long k = std::max<long long>(Lower, 1); k <= std::min<long long>(Upper, N); ++k) {
        sum += x[k];
        ++count;
    }
    for (int i = 1; i <= N; ++i) {
        const long long out = i - 1LL + Lower;
        const long long in = i + static_cast<long long>(Upper);
        if (inside(out)) {
            sum -= x[out];
            --count;
        }
        if (inside(in)) {
            sum += x[in];
            ++count;
        }
        const double mean = count >= 1 ? sum / static_cast<double>(count) : 0.0;
        Output[i] = static_cast<float>(x[i] - mean);
    }
}
