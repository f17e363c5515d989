#include "processing/AmplitudeGains.h"

#include "base/NumericHelpers.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "display/RunningFilters.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/Spectra.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

// --- Gain function, divergence and stripes ----------------------------------------------------

namespace {

// 1000 / the length in time of the lobe around the largest |sample| of Input[1..SamplesPerTrace];
// 0 when there is no non-zero sample or the lobe has no length.
float LobeFrequency(const FilterArray& Input)
{
    const int n = std::min<int>(SamplesPerTrace, FilterBufferLast);
    int m = 0;
    float largest = 0.0f;
    for (int i = 1; i <= n; ++i)
        if (std::fabs(Input[i]) > largest) {
            largest = std::fabs(Input[i]);
            m = i;
        }
    if (m == 0) return 0.0f;
    const float sign = SingleSign(Input[m]);
    int k1 = m - 1;
    while (k1 > 1 && SingleSign(Input[k1]) == sign) --k1;
    int k2 = m + 1;
    while (k2 < n && SingleSign(Input[k2]) == sign) ++k2;
    const double c = static_cast<double>(k2 - k1) * TimeIncrement;
    return c > 0.0 ? static_cast<float>(1000.0 / c) : 0.0f;
}

} // namespace

void GainFunctionFactors(const FilterArray& Input, float& AttenuationFactor, float& FrequencyFactor)
{
    AttenuationFactor = GainFunctionAttenuation();
    FrequencyFactor = 1.0f;
    const float F = NominalFrequency <= 0.0f ? LobeFrequency(Input) : 0.0f;
    const bool fine = TimeDimension == "ns" || TimeDimension == "ps";
    const bool coarse = TimeDimension == "ms" || TimeDimension == "\xB5s";
    if (fine || coarse) {
        if (NominalFrequency > 0.0f) FrequencyFactor = NominalFrequency / 1000.0f;
        else if (F > 0.0f) FrequencyFactor = F / 1000.0f;
    }
}

float GainFunctionAttenuation()
{
    const bool fine = TimeDimension == "ns" || TimeDimension == "ps";
    const bool coarse = TimeDimension == "ms" || TimeDimension == "\xB5s";
    if (fine || coarse) return fine ? 0.0115074795f : 0.1150748f;
    return DistanceUnitsPerMeter() > 0.0f ? 1.0f / DistanceUnitsPerMeter() : 1.0f;
}

void GainFunctionCurve(std::vector<double>& Factor, float AttenuationFactor, float FrequencyFactor, float StartGain,
                       float LinearGain, float ExpGain, float MaxFactor)
{
    const int n = std::clamp(OutputSamplesPerTrace, 0, FilterBufferLast);
    Factor.assign(static_cast<std::size_t>(n) + 1, 1.0);
    if (TimeIncrement <= 0.0f) return;
    // In 64 bits: a start far beyond either end of the trace lies beyond the int range.
    const long long i0 = RoundToInt((static_cast<double>(StartGain) - StartTime) / TimeIncrement);
    for (long long i = std::max(i0 + 1, 1LL); i <= n; ++i) {
        const double tau = static_cast<double>(i - i0) * TimeIncrement;
        double g = (1.0 + static_cast<double>(LinearGain) * FrequencyFactor * tau) *
                   std::exp(std::min(static_cast<double>(ExpGain) * AttenuationFactor * tau, 30.0));
        if (g > MaxFactor) g = MaxFactor;
        Factor[static_cast<std::size_t>(i)] = g;
    }
}

void ApplyGainCurve(const FilterArray& Input, FilterArray& Output, const std::vector<double>& Factor)
{
    const int n = std::min(static_cast<int>(Factor.size()) - 1, FilterBufferLast);
    for (int i = 1; i <= n; ++i) {
        const double g = Factor[static_cast<std::size_t>(i)];
        Output[i] = Input[i] == 0.0f || g == 1.0 ? Input[i] : static_cast<float>(Input[i] * g);
    }
}

void ApplyGainFunction(const FilterArray& Input, FilterArray& Output, float AttenuationFactor, float FrequencyFactor,
                       float StartGain, float LinearGain, float ExpGain, float MaxFactor)
{
    std::vector<double> factor;
    GainFunctionCurve(factor, AttenuationFactor, FrequencyFactor, StartGain, LinearGain, ExpGain, MaxFactor);
    ApplyGainCurve(Input, Output, factor);
}

void CompensateDivergence(const FilterArray& Input, FilterArray& Output, int TypeCode, float Factor)
{
    const int n = std::min<int>(SamplesPerTrace, FilterBufferLast);
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) * TimeIncrement;
        const double g = TypeCode == 0 ? t * Factor : std::sqrt(std::max(t, 0.0)) * Factor;
        Output[i] = static_cast<float>(Input[i] * g);
    }
}

namespace {

// The stripe factor of pattern m at index k (see CompensateStripes).
float StripeFactor(int m, long long k, float F1, float F2, float F3)
{
    const long long r4 = k % 4, r8 = k % 8;
    switch (m) {
    case 1: return k % 2 == 0 ? F1 : 1.0f;
    case 2: return r4 == 2 || r4 == 3 ? F1 : 1.0f;
    case 3: return r4 == 1 || r4 == 2 ? F1 : 1.0f;
    case 4: return r4 == 0 || r4 == 1 ? F1 : 1.0f;
    case 5: return r4 == 0 || r4 == 3 ? F1 : 1.0f;
    case 6: return r4 == 2 ? F1 : r4 == 3 ? F2 : r4 == 0 ? F3 : 1.0f;
    case 7:
        if (r8 == 2 || r8 == 7) return F1;
        if (r8 == 3 || r8 == 6) return F2;
        if (r8 == 4 || r8 == 5) return F3;
        return 1.0f;
    default: return 1.0f;
    }
}

} // namespace

void CompensateStripes(const FilterArray& Input, FilterArray& Output, int TraceNumber, int n, int FirstSample,
                       int LastSample, int FirstTrace, int LastTrace, float F1, float F2, float F3, float Pattern)
{
    n = std::clamp(n, 0, FilterBufferLast);
    if (TraceNumber < FirstTrace || TraceNumber > LastTrace) {
        std::copy_n(Input.begin() + 1, n, Output.begin() + 1);
        return;
    }
    const long long rounded = RoundToInt(Pattern);
    const int m = static_cast<int>(std::min<long long>(std::llabs(rounded), 1000));
    const float traceFactor = StripeFactor(m, TraceNumber, F1, F2, F3);
    for (int i = 1; i <= n; ++i) {
        const bool inside = i >= FirstSample && i <= LastSample;
        const float factor = !inside ? 1.0f : Pattern >= 0.0f ? StripeFactor(m, i, F1, F2, F3) : traceFactor;
        Output[i] = inside ? Input[i] * factor : Input[i];
    }
}

// --- Whole-file measurements -------------------------------------------------------------------

namespace {

// Calls Visit(trace samples, ensemble number) for every trace of FileName held in the file, up
// to NumberOfTraces; false when the file could not be opened.
template <typename VisitTrace> bool ForEachTrace(const std::string& FileName, VisitTrace Visit)
{
    RecordFile F;
    const int n = std::min<int>(SamplesPerTrace, MaxSamplesPerTrace);
    if (!F.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return false;
    }
    const std::int64_t recordSize = TraceRecordSize();
    const std::int64_t stored = (F.byteSize() + recordSize - 1) / recordSize;
    const std::int64_t traces = std::min<std::int64_t>(NumberOfTraces, stored);
    for (std::int64_t t = 1; t <= traces; ++t) {
        ReadTraceRecord(F, TraceSamples, n);
        Visit(TraceSamples, CurrentTraceHeader.EnsembleNo);
    }
    F.close();
    ClearIOResult();
    return true;
}

void MeasureWindowAmplitude(const std::string& FileName, float& Mean, std::vector<float>* EnsembleMean, float t1,
                            float t2)
{
    SelectedTraceCount = 0;
    if (FileName.empty() || NumberOfTraces <= 0 || TimeIncrement <= 0.0f || SamplesPerTrace < 1) return;
    int first = 0, last = 0;
    TimeWindowToSamples(std::min(t1, t2), std::max(t1, t2), first, last);
    const double length = last - first + 1;
    constexpr int LastEnsemble = 65000;
    std::vector<double> ensembleSum, ensembleCount;
    if (EnsembleMean) {
        ensembleSum.assign(LastEnsemble + 1, 0.0);
        ensembleCount.assign(LastEnsemble + 1, 0.0);
    }
    double total = 0.0;
    if (!ForEachTrace(FileName, [&](const FilterArray& trace, std::int32_t ensemble) {
            double sum = 0.0;
            for (int i = first; i <= last; ++i) sum += std::fabs(trace[i]);
            total += sum;
            if (EnsembleMean && ensemble >= 0 && ensemble <= LastEnsemble) {
                ensembleSum[ensemble] += sum;
                ensembleCount[ensemble] += 1.0;
            }
        }))
        return;
    Mean = static_cast<float>(total / (NumberOfTraces * length));
    if (EnsembleMean) {
        EnsembleMean->assign(LastEnsemble + 1, 0.0f);
        for (int e = 0; e <= LastEnsemble; ++e)
            if (ensembleCount[e] > 0.0) (*EnsembleMean)[e] = static_cast<float>(ensembleSum[e] / (ensembleCount[e] * length));
    }
}

} // namespace

void MeanWindowAmplitude(const std::string& FileName, float& Mean, float t1, float t2)
{
    MeasureWindowAmplitude(FileName, Mean, nullptr, t1, t2);
}

void MeanWindowAmplitudeByEnsemble(const std::string& FileName, float& Mean, std::vector<float>& EnsembleMean,
                                   float t1, float t2)
{
    MeasureWindowAmplitude(FileName, Mean, &EnsembleMean, t1, t2);
}

void MeanEnvelopeOfTraces(const std::string& FileName, std::vector<double>& Mean, int Ensemble, bool OnlyEnsemble,
                          int FirstTrace, int LastTrace)
{
    const int n = std::min<int>(SamplesPerTrace, MaxSamplesPerTrace);
    if (Mean.size() < static_cast<std::size_t>(n) + 1) Mean.resize(static_cast<std::size_t>(n) + 1);
    std::fill_n(Mean.begin() + 1, n, 0.0);
    if (FileName.empty() || NumberOfTraces <= 0 || n < 1) return;
    FirstTrace = std::max(FirstTrace, 1);
    LastTrace = std::min(LastTrace, NumberOfTraces);
    if (LastTrace < FirstTrace) return;

    RecordFile F;
    if (!F.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return;
    }
    int N = 0;
    NextPowerOfTwo(n, N);
    auto work = std::make_unique<FilterArray>();
    auto envelope = std::make_unique<FilterArray>();
    int taken = 0;
    // The records the file holds (a last one cut short counts), taken once.
    const std::int64_t bytes = F.byteSize();
    const auto recordSize = static_cast<std::int64_t>(F.recordSize());
    const std::int64_t held = bytes == InvalidRecordPosition ? 0 : (bytes + recordSize - 1) / recordSize;
    LastTrace = static_cast<int>(std::min<std::int64_t>(LastTrace, held));
    F.seek(FirstTrace - 1);
    for (int t = FirstTrace; t <= LastTrace; ++t) {
        work->fill(0.0f);
        ReadTraceRecord(F, *work, n);
        if (OnlyEnsemble && CurrentTraceHeader.EnsembleNo != Ensemble) continue;
        bool skipped = false;
        ComplexTraceAttribute(*work, *envelope, N, TimeIncrement * 1000.0f, "envelope", skipped);
        if (skipped) continue;
        for (int i = 1; i <= n; ++i) Mean[i] += std::fabs((*envelope)[i]);
        ++taken;
    }
    F.close();
    ClearIOResult();
    if (taken > 0)
        for (int i = 1; i <= n; ++i) Mean[i] /= taken;
}
