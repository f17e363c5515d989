#include "display/AgcGain.h"

#include "base/NumericHelpers.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A float sample format keeps the gained value; the 16-bit formats store it rounded, and a
// magnitude of 32000 or more as +-32000.
float StoredAgcSample(float y, int format)
{
    if (format == 1 || format == 3) return y;
    if (std::fabs(y) < 32000.0f) return std::nearbyint(y);
    return SingleSign(y) * 32000.0f;
}

} // namespace

void ApplyAgcGain(const FilterArray& Input, FilterArray& Output, float WindowLength, float& Scale, int n,
                  float MaxGain, float RescaleTo, int Rescale, int OutputFormat)
{
    n = std::clamp(n, 0, FilterBufferLast);
    if (TimeIncrement <= 0.0f) {
        std::copy_n(Input.begin() + 1, n, Output.begin() + 1);
        return;
    }
    if (Scale == 0.0f) Scale = 1.0f;
    const double windowSamples = std::nearbyint(static_cast<double>(WindowLength) / TimeIncrement);
    if (n == 0 || !(windowSamples >= 2.0)) {
        std::copy_n(Input.begin() + 1, n, Output.begin() + 1);
    } else {
        // Half a window longer than the buffer reads nothing but padding beyond it.
        const int h = static_cast<int>(std::min(windowSamples, 2.0 * FilterBufferLast + 1.0)) / 2;
        const auto magnitude = [&](int k) { return static_cast<double>(std::fabs(Input[std::min(k, n)])); };
        double meanBefore = 0.0; // the value of every sample before 1
        for (int k = 1; k <= 1 + h; ++k) meanBefore += magnitude(k);
        meanBefore /= 1.0 + h;
        const auto padded = [&](int k) { return k < 1 ? meanBefore : magnitude(k); };

        // Window sums: the window of sample 1, then one sample out and one in per step.
        std::vector<double> S(static_cast<std::size_t>(n) + 1, 0.0);
        double sum = 0.0;
        for (int k = 1 - h; k <= 1 + h; ++k) sum += padded(k);
        S[1] = sum;
        for (int i = 2; i <= n; ++i) {
            sum += padded(i + h) - padded(i - h - 1);
            S[i] = sum;
        }
        const double largest = *std::max_element(S.begin() + 1, S.end()) * Scale;
        for (int i = 1; i <= n; ++i) {
            float y = 0.0f;
            if (S[i] > 0.0) y = Input[i] * std::min(MaxGain, static_cast<float>(largest / S[i]));
            Output[i] = StoredAgcSample(y, OutputFormat);
        }
    }
    if (Rescale == 1) {
        float largest = 0.0f;
        for (int i = 1; i <= n; ++i) largest = std::max(largest, std::fabs(Output[i]));
        if (largest > 0.0f)
            for (int i = 1; i <= n; ++i) Output[i] = Output[i] * RescaleTo / largest;
    }
}
