// The phase follower's snapping on the current trace.

#include "views3d/PhaseFollower.h"

#include "base/SharedState.h"
#include "display/PlotScale.h"
#include "display/PickSetOperations.h"

#include <algorithm>

namespace {

int SampleNearTime(double time)
{
    const int n = std::max<int>(SamplesPerTrace, 1);
    const int s = TimeIncrement > 0 ? RoundToInt((time - StartTime) / TimeIncrement) + 1 : 1;
    return std::clamp(s, 1, n);
}

float SampleAt(int s) { return TraceSamples[static_cast<std::size_t>(s)]; }

bool HasSampleOfSign(int sign)
{
    for (int s = 1; s <= SamplesPerTrace; ++s)
        if (SampleSign(SampleAt(s)) == sign) return true;
    return false;
}

// The largest sample of the lobe of `sign` at or nearest to sample `from`.
std::optional<PhasePick> LobePeak(int from, int sign)
{
    if (SamplesPerTrace < 1 || !HasSampleOfSign(sign)) return std::nullopt;
    PhasePick p;
    p.Index = from;
    SnapPickToExtremum(false, p.Amplitude, p.Time, TraceSamples.data(), SamplesPerTrace, p.Index, sign);
    return p;
}

// The crossing into the lobe of `polarity` at or nearest to sample `from`.
std::optional<PhasePick> CrossingBeforeLobe(int from, int polarity)
{
    const std::optional<PhasePick> peak = LobePeak(from, polarity);
    if (!peak) return std::nullopt;
    int first = peak->Index;
    while (first > 1 && SampleSign(SampleAt(first - 1)) == polarity) --first;
    if (first < 2) return std::nullopt;
    // From the last sample before the lobe the snap steps onto the lobe's first sample and
    // interpolates the crossing between the two.
    PhasePick p;
    p.Index = first - 1;
    p.Amplitude = SampleAt(p.Index);
    SnapPickToZeroCrossing(p.Amplitude, p.Time, p.Index, SampleSign(SampleAt(p.Index)));
    return p;
}

// The number of samples of the lobe of `sign` that holds sample `index`.
int LobeWidth(int index, int sign)
{
    if (index < 1 || index > SamplesPerTrace || SampleSign(SampleAt(index)) != sign) return 0;
    int first = index, last = index;
    while (first > 1 && SampleSign(SampleAt(first - 1)) == sign) --first;
    while (last < SamplesPerTrace && SampleSign(SampleAt(last + 1)) == sign) ++last;
    return last - first + 1;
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
    // The lobe of the phase (for a crossing the lobe after it) is half a period.
    if (pick) following.MaxShift = std::max(1, LobeWidth(pick->Index, following.Polarity));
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
        PhasePick p;
        p.Index = at;
        p.Amplitude = SampleAt(at);
        SnapPickToZeroCrossing(p.Amplitude, p.Time, p.Index, SampleSign(SampleAt(at)));
        if (p.Index < 2 || SampleSign(SampleAt(p.Index)) == SampleSign(SampleAt(p.Index - 1))) return std::nullopt;
        following.Polarity = SampleSign(SampleAt(p.Index));
        return p;
    }
    }
    return std::nullopt;
}

std::optional<PhasePick> FollowPhase(const PhaseFollowing& following, double previousTime)
{
    if (SamplesPerTrace < 1) return std::nullopt;
    const int at = SampleNearTime(previousTime);
    if (following.Kind == PhaseKind::ZeroCrossing) return CrossingBeforeLobe(at, following.Polarity);
    return LobePeak(at, following.Kind == PhaseKind::Minimum ? -1 : 1);
}
