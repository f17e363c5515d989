#pragma once
// The phase follower of the analysis window: a phase marked on one trace (its maximum, its
// minimum or the zero crossing before it) is found again on the next trace near the time the
// picks so far lead to, and so on trace by trace.
//
// The rule, on the current trace (TraceSamples, 1..SamplesPerTrace, with the header's
// StartTime and TimeIncrement):
// - the candidates are the points of the phase's kind within the largest shift (half a period
//   of the marked phase) of the expected time: the local maxima of positive samples, the
//   local minima of negative samples, or the crossings into a lobe of the phase's polarity
//   (the sign of the samples after the crossing marked, its time interpolated between the two
//   samples around it);
// - of these the one whose look (the samples around it, aligned at its interpolated position)
//   is most like the phase's look on the trace before is taken;
// - the follower stops where no candidate lies within the largest shift (the nearest phase of
//   the kind jumps further: another event), where the best candidate no longer looks like the
//   phase (a crossing event merges with it), or where its amplitude changes by more than a
//   factor of two.
// Extremum picks lie on the sample (as SnapPickToExtremum, not exact, gives them).

#include <optional>
#include <vector>

enum class PhaseKind { Maximum = 0, Minimum = 1, ZeroCrossing = 2 };

struct PhasePick {
    int Index = 0;       // the sample taken (for a crossing, the first sample after it)
    double Time = 0.0;
    float Amplitude = 0.0f;
    double Position = 0.0; // the phase's interpolated position in samples (1 = the first sample)
};

struct PhaseFollowing {
    PhaseKind Kind = PhaseKind::Maximum;
    int Polarity = 1;    // sign of the samples of the phase (after the crossing for a crossing)
    // The largest shift, in samples, of the phase from where the traces before lead it to:
    // half a period of the marked phase (at least 1); 0 for no limit.
    int MaxShift = 0;
};

// Where the phase is looked for on the next trace: the picks so far continue their dip (the
// mean shift of the last four steps).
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

// The phase marked at `time` on the current trace (following.MaxShift := half its period,
// twice the time from its lobe's peak to the nearer end of the lobe): for an extremum the lobe
// of its sign at or nearest to that time; for a crossing the crossing the zero-crossing snap
// finds from the sample there (the next sample's crossing when it has the other sign, else the
// crossing that starts the lobe), whose after-sample gives the polarity followed. Empty when
// the trace gives none.
std::optional<PhasePick> MarkPhase(PhaseFollowing& following, double time);

// The phase of the kind nearest to `time` on the current trace, without a limit (the largest
// sample of the lobe there, or the crossing into it).
std::optional<PhasePick> FollowPhase(const PhaseFollowing& following, double time);

// The look of a phase on the current trace: the samples from following.MaxShift (at least 2)
// before its position to as far after, interpolated at its position.
std::vector<double> PhaseLook(const PhaseFollowing& following, const PhasePick& pick);

// The similarity of two looks: their normalised correlation (1 for the same shape, whatever the
// amplitude).
double LookSimilarity(const std::vector<double>& a, const std::vector<double>& b);

struct PhaseStep {
    enum class Outcome { Taken, NoPhase, Jump, Unlike, Amplitude };
    Outcome Result = Outcome::NoPhase;
    PhasePick Pick;            // the phase taken (Taken) or the best candidate (Unlike, Amplitude)
    std::vector<double> Look;  // its look
    double Shift = 0.0;        // samples from the expected time to the nearest phase (Jump)
    double Similarity = 0.0;   // of the best candidate's look to the look before
    double AmplitudeRatio = 1.0; // the best candidate's amplitude (RMS of its look) to the one before
};

// The smallest similarity to the phase's look on the trace before that still continues it, and
// the largest factor its amplitude may change by from one trace to the next.
inline constexpr double PhaseSimilarityLimit = 0.8;
inline constexpr double PhaseAmplitudeFactorLimit = 2.0;

// The next step of the follower on the current trace (the rule above): the phase expected at
// `expectedTime` whose look on the trace before was `lookBefore`.
PhaseStep NextPhase(const PhaseFollowing& following, double expectedTime, const std::vector<double>& lookBefore);
