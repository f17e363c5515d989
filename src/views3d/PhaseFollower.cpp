// The phase follower's snapping on the current trace.

#include "base/SampleNumbers.h"
#include "views3d/PhaseFollower.h"

#include "base/SharedState.h"
#include "display/PlotScale.h"
#include "display/PickSetOperations.h"

#include <algorithm>
#include <cmath>

namespace {

int SampleNearTime(double time)
{
    const int n = std::max<int>(SamplesPerTrace, 1);
    return TimeIncrement > 0 ? ClippedSampleNumber((time - StartTime) / TimeIncrement, 1, n) : 1;
}

double SampleOfTime(double time) { return TimeIncrement > 0 ? (time - StartTime) / TimeIncrement + 1.0 : 1.0; }

float SampleAt(int s) { return TraceSamples[static_cast<std::size_t>(s)]; }

bool HasSampleOfSign(int sign)
{
    for (int s = 1; s <= SamplesPerTrace; ++s)
        if (SampleSign(SampleAt(s)) == sign) return true;
    return false;
}

// The fraction of a sample before sample `after` where the trace crosses zero between it and
// the sample before.
double CrossingFraction(int after)
{
    const double a = std::fabs(SampleAt(after));
    const double b = std::fabs(SampleAt(after - 1));
    return a + b != 0.0 ? a / (a + b) : 0.0;
}

// The interpolated position of the extremum at sample `i` (a parabola through it and its
// neighbours).
double ExtremumPosition(int i)
{
    if (i < 2 || i >= SamplesPerTrace) return i;
    const double a = SampleAt(i - 1), b = SampleAt(i), c = SampleAt(i + 1);
    const double d = a - 2.0 * b + c;
    if (d == 0.0) return i;
    return i + std::clamp(0.5 * (a - c) / d, -0.5, 0.5);
}

PhasePick ExtremumPick(int i)
{
    PhasePick p;
    p.Index = i;
    p.Amplitude = SampleAt(i);
    p.Time = (i - 1) * double(TimeIncrement) + StartTime;
    p.Position = ExtremumPosition(i);
    return p;
}

// The crossing into the lobe that starts at sample `first`.
PhasePick CrossingPick(int first)
{
    PhasePick p;
    p.Index = first;
    p.Amplitude = SampleAt(first - 1);
    const double fraction = CrossingFraction(first);
    p.Time = (first - 1 - fraction) * double(TimeIncrement) + StartTime;
    p.Position = first - fraction;
    return p;
}

// The largest sample of the lobe of `sign` at or nearest to sample `from`.
std::optional<PhasePick> LobePeak(int from, int sign)
{
    if (SamplesPerTrace < 1 || !HasSampleOfSign(sign)) return std::nullopt;
    int index = from;
    float amplitude = 0.0f;
    double time = 0.0;
    SnapPickToExtremum(false, amplitude, time, TraceSamples.data(), SamplesPerTrace, index, sign);
    PhasePick p = ExtremumPick(index);
    p.Time = time;
    return p;
}

int LobeStart(int index, int sign)
{
    while (index > 1 && SampleSign(SampleAt(index - 1)) == sign) --index;
    return index;
}

// The crossing into the lobe of `polarity` at or nearest to sample `from`.
std::optional<PhasePick> CrossingBeforeLobe(int from, int polarity)
{
    const std::optional<PhasePick> peak = LobePeak(from, polarity);
    if (!peak) return std::nullopt;
    const int first = LobeStart(peak->Index, polarity);
    if (first < 2) return std::nullopt;
    return CrossingPick(first);
}

// Half a period of the phase whose lobe of `sign` holds sample `index`: twice the distance
// from the lobe's largest sample to the nearer of its two zero crossings (a lobe cut by the
// trace's ends counts to the end), rounded up; at least 1.
int HalfPeriod(int index, int sign)
{
    if (index < 1 || index > SamplesPerTrace || SampleSign(SampleAt(index)) != sign) return 1;
    const int first = LobeStart(index, sign);
    int last = index;
    while (last < SamplesPerTrace && SampleSign(SampleAt(last + 1)) == sign) ++last;
    int peak = first;
    for (int s = first; s <= last; ++s)
        if (std::fabs(SampleAt(s)) > std::fabs(SampleAt(peak))) peak = s;
    const double before = first > 1 ? first - CrossingFraction(first) : 0.5;
    const double after = last < SamplesPerTrace ? last + 1 - CrossingFraction(last + 1) : SamplesPerTrace + 0.5;
    const double distance = std::min(ExtremumPosition(peak) - before, after - ExtremumPosition(peak));
    return std::max(1, int(std::ceil(2.0 * distance - 1e-9)));
}

// The trace at fractional sample position x (linear between samples; 0 outside the trace).
double Interpolated(double x)
{
    if (x < 1.0 || x > SamplesPerTrace) return 0.0;
    const int i = std::min(int(std::floor(x)), SamplesPerTrace - 1);
    const double f = x - i;
    return SampleAt(i) * (1.0 - f) + SampleAt(i + 1) * f;
}

double Rms(const std::vector<double>& v)
{
    double sum = 0.0;
    for (double x : v) sum += x * x;
    return v.empty() ? 0.0 : std::sqrt(sum / double(v.size()));
}

// The points of the phase's kind from sample `lo` to `hi`.
std::vector<PhasePick> Candidates(const PhaseFollowing& following, int lo, int hi)
{
    std::vector<PhasePick> found;
    const int n = SamplesPerTrace;
    lo = std::max(lo, 2);
    hi = std::min(hi, n);
    for (int i = lo; i <= hi; ++i) {
        if (following.Kind == PhaseKind::ZeroCrossing) {
            if (SampleSign(SampleAt(i)) == following.Polarity && SampleSign(SampleAt(i - 1)) != following.Polarity)
                found.push_back(CrossingPick(i));
            continue;
        }
        const int sign = following.Kind == PhaseKind::Minimum ? -1 : 1;
        const double v = sign * double(SampleAt(i));
        if (i >= n || SampleSign(SampleAt(i)) != sign) continue;
        if (v >= sign * double(SampleAt(i - 1)) && v >= sign * double(SampleAt(i + 1)) && v > 0.0)
            found.push_back(ExtremumPick(i));
    }
    return found;
}

} // namespace

void PhaseTrack::Start(double time)
{
    times_[0] = time;
    count_ = 1;
}

double PhaseTrack::Expected() const
{
    if (count_ < 1) return 0.0;
    const double last = times_[count_ - 1];
    if (count_ < 2) return last;
    return last + (last - times_[0]) / (count_ - 1);
}

void PhaseTrack::Add(double time)
{
    if (count_ == 5) {
        for (int i = 0; i < 4; ++i) times_[i] = times_[i + 1];
        count_ = 4;
    }
    times_[count_++] = time;
}

// The phase marked on the current trace, without its half period.
static std::optional<PhasePick> MarkPhaseOnTrace(PhaseFollowing& following, double time);

std::optional<PhasePick> MarkPhase(PhaseFollowing& following, double time)
{
    std::optional<PhasePick> pick = MarkPhaseOnTrace(following, time);
    // The lobe of the phase (for a crossing the lobe after it) gives the half period.
    if (pick) following.MaxShift = HalfPeriod(pick->Index, following.Polarity);
    return pick;
}

static std::optional<PhasePick> MarkPhaseOnTrace(PhaseFollowing& following, double time)
{
    if (SamplesPerTrace < 1) return std::nullopt;
    const int at = SampleNearTime(time);
    switch (following.Kind) {
    case PhaseKind::Maximum:
        following.Polarity = 1;
        return LobePeak(at, 1);
    case PhaseKind::Minimum:
        following.Polarity = -1;
        return LobePeak(at, -1);
    case PhaseKind::ZeroCrossing: {
        float amplitude = SampleAt(at);
        double crossing = 0.0;
        int index = at;
        SnapPickToZeroCrossing(amplitude, crossing, index, SampleSign(SampleAt(at)));
        if (index < 2 || SampleSign(SampleAt(index)) == SampleSign(SampleAt(index - 1))) return std::nullopt;
        following.Polarity = SampleSign(SampleAt(index));
        PhasePick p = CrossingPick(index);
        p.Index = index;
        p.Amplitude = amplitude;
        return p;
    }
    }
    return std::nullopt;
}

std::optional<PhasePick> FollowPhase(const PhaseFollowing& following, double time)
{
    if (SamplesPerTrace < 1) return std::nullopt;
    const int at = SampleNearTime(time);
    if (following.Kind == PhaseKind::ZeroCrossing) return CrossingBeforeLobe(at, following.Polarity);
    return LobePeak(at, following.Kind == PhaseKind::Minimum ? -1 : 1);
}

std::vector<double> PhaseLook(const PhaseFollowing& following, const PhasePick& pick)
{
    const int reach = std::max(2, following.MaxShift);
    std::vector<double> look;
    look.reserve(static_cast<std::size_t>(2 * reach + 1));
    for (int k = -reach; k <= reach; ++k) look.push_back(Interpolated(pick.Position + k));
    return look;
}

double LookSimilarity(const std::vector<double>& a, const std::vector<double>& b)
{
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        ab += a[i] * b[i];
        aa += a[i] * a[i];
        bb += b[i] * b[i];
    }
    return aa > 0.0 && bb > 0.0 ? ab / std::sqrt(aa * bb) : 0.0;
}

PhaseStep NextPhase(const PhaseFollowing& following, double expectedTime, const std::vector<double>& lookBefore)
{
    PhaseStep step;
    if (SamplesPerTrace < 1) return step;
    const double expected = SampleOfTime(expectedTime);
    const int limit = following.MaxShift > 0 ? following.MaxShift : SamplesPerTrace;
    const int at = SampleNearTime(expectedTime);
    std::vector<PhasePick> candidates = Candidates(following, at - limit, at + limit + 1);
    std::erase_if(candidates, [&](const PhasePick& p) { return std::fabs(p.Position - expected) > limit; });
    if (candidates.empty()) {
        // Nothing within reach: how far the nearest phase of the kind lies.
        const std::optional<PhasePick> nearest = FollowPhase(following, expectedTime);
        if (!nearest) return step;
        step.Result = PhaseStep::Outcome::Jump;
        step.Pick = *nearest;
        step.Shift = std::fabs(nearest->Position - expected);
        return step;
    }
    // The candidate that looks most like the phase before (of equals the nearer one).
    double bestSimilarity = -2.0;
    for (const PhasePick& c : candidates) {
        std::vector<double> look = PhaseLook(following, c);
        const double similarity = LookSimilarity(look, lookBefore);
        const bool nearer = std::fabs(c.Position - expected) < std::fabs(step.Pick.Position - expected);
        if (similarity > bestSimilarity + 1e-9 || (similarity > bestSimilarity - 1e-9 && nearer)) {
            bestSimilarity = similarity;
            step.Pick = c;
            step.Look = std::move(look);
        }
    }
    step.Similarity = bestSimilarity;
    const double before = Rms(lookBefore);
    step.AmplitudeRatio = before > 0.0 ? Rms(step.Look) / before : 1.0;
    if (step.Similarity < PhaseSimilarityLimit)
        step.Result = PhaseStep::Outcome::Unlike;
    else if (step.AmplitudeRatio > PhaseAmplitudeFactorLimit || step.AmplitudeRatio * PhaseAmplitudeFactorLimit < 1.0)
        step.Result = PhaseStep::Outcome::Amplitude;
    else
        step.Result = PhaseStep::Outcome::Taken;
    return step;
}
