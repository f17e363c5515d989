#pragma once
// The phase follower of the analysis window: a phase marked on one trace (its maximum, its
// minimum or the zero crossing before it) is found again on the next trace near the time of
// the pick before, and so on trace by trace.
//
// The rule, on the current trace (TraceSamples, 1..SamplesPerTrace, with the header's
// StartTime and TimeIncrement):
// - maximum / minimum: from the sample nearest to the time of the previous pick, the nearest
//   sample of that sign (positive / negative) and then the largest of its lobe (the run of
//   samples of that sign around it): SnapPickToExtremum, not exact, without a limit inside
//   the lobe;
// - zero crossing: the crossing into a lobe of the phase's polarity (the sign of the samples
//   after the crossing marked): the lobe of that sign nearest to the time of the previous
//   pick, found as for the extremum, and the crossing before its first sample, its time
//   interpolated between the two samples around it (SnapPickToZeroCrossing).
// A trace without a sample of the sign looked for (or, for the crossing, a lobe that starts at
// the first sample) gives no pick.

#include <optional>

enum class PhaseKind { Maximum = 0, Minimum = 1, ZeroCrossing = 2 };

struct PhasePick {
    int Index = 0;       // the sample taken (for a crossing, the first sample after it)
    double Time = 0.0;
    float Amplitude = 0.0f;
};

struct PhaseFollowing {
    PhaseKind Kind = PhaseKind::Maximum;
    int Polarity = 1;    // sign of the samples of the phase (after the crossing for a crossing)
    // The largest shift, in samples, of the phase from where the traces before lead it to:
    // half a period of the marked phase, the width of its lobe at the mark (at least 1); 0 for
    // no limit.
    int MaxShift = 0;
};

// Where the phase is looked for on the next trace and how far it may lie from there: the
// picks so far continue their dip (the mean shift of the last four steps).
class PhaseTrack {
public:
    void Start(double time);
    // The time the phase is expected at on the next trace.
    double Expected() const;
    void Add(double time);

private:
    double times_[5] = {};
    int count_ = 0;
};

// The phase marked at `time` on the current trace (following.MaxShift := half its period): for an extremum the lobe of its sign at or
// nearest to that time; for a crossing the crossing the zero-crossing snap finds from the
// sample there (the next sample's crossing when it has the other sign, else the crossing that
// starts the lobe), whose after-sample gives the polarity followed. Empty when the trace gives
// none.
std::optional<PhasePick> MarkPhase(PhaseFollowing& following, double time);

// The phase on the current trace near `previousTime` (the rule above).
std::optional<PhasePick> FollowPhase(const PhaseFollowing& following, double previousTime);
