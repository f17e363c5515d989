/*
 * Applies seventeen labelled amplitude and timing steps to a trace file, one output trace for each
 * input trace. A table turns the label into a step kind. The preparation functions then measure
 * the input or build curves into one shared record, Measured, and write some results back into
 * CurrentStepParameters. The trace loop reads both, so the preparations must have run for the same
 * label. PrepareAmplitudeStep comes first because it resets the record, then the lists and the
 * gain curve, the loop, FinishAmplitudeStep and WarnAmplitudeStep. An unknown label makes each of
 * these do nothing, and the preparations then report success.
 */
#include "processing/AmplitudeSteps.h"

#include "processing/InlineStepRun.h"

#include "base/NumericHelpers.h"
#include "base/SampleNumbers.h"
#include "display/DisplayGains.h"
#include "processing/WholeFileStep.h"
#include "platform/MessageDialogs.h"
#include "processing/AmplitudeGains.h"
#include "processing/ClippedSamples.h"
#include "processing/StepInputName.h"
#include "display/AgcGain.h"
#include "display/GainCurves.h"
#include "display/RunningFilters.h"
#include "processing/filters/PhaseCorrections.h"
#include "processing/filters/Spectra.h"
#include "processing/filters/TimeDependentDecon.h"
#include "state/PlotSettings.h"

#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace {

enum class Step {
    EnergyDecay, ManualGainY, RemoveHeaderGain, ManualGainX, NormalizeProfiles, Normalize3D, WindowGain,
    DistanceDecay, GainFunction, Divergence, Agc, Stripes, DynamicCorrection, TimeCut, TDDecon, MaxPhase,
    MaxPhaseWrap,
};

// One line of the step table. Range and Time let the shared checks run without naming steps. Range
// must stay false where p2 and p3 mean something else: "normalize 3D-file" stores a sample number
// in p2, for example.
struct StepRow {
    std::string_view Label;
    Step Kind;
    bool Range; // the rule of the trace range p2..p3 (x4 = 1) applies
    bool Time;  // a time increment above 0 is needed
};

// Labels are matched exactly, including case. Four of them are repeated as literals in
// PrepareAmplitudeGainCurve and WarnAmplitudeStep, so a changed label has to be changed there too.
constexpr std::array<StepRow, 17> Steps = {{
    {"energy decay", Step::EnergyDecay, true, false},
    {"manual gain (y)", Step::ManualGainY, true, false},
    {"remove header gain", Step::RemoveHeaderGain, true, true},
    {"manual gain (x)", Step::ManualGainX, true, false},
    {"normalize profiles", Step::NormalizeProfiles, false, true},
    {"normalize 3D-file", Step::Normalize3D, false, true},
    {"scaled windowgain(x)", Step::WindowGain, true, true},
    {"x-distance decay(db)", Step::DistanceDecay, true, false},
    {"gain function", Step::GainFunction, true, false},
    {"div. compensation", Step::Divergence, true, false},
    {"AGC-Gain", Step::Agc, true, false},
    {"compensate stripes", Step::Stripes, true, false},
    {"dynamic correction", Step::DynamicCorrection, false, false},
    {"time cut", Step::TimeCut, false, false},
    {"timedependent decon.", Step::TDDecon, true, true},
    {"correct max. phase", Step::MaxPhase, false, true},
    {"corr.max.phase/wrap", Step::MaxPhaseWrap, false, true},
}};

// The pointer leads into the constant table and stays valid. A null result means that the label
// belongs to some other group of steps.
const StepRow* rowOf(const std::string& label)
{
    for (const StepRow& row : Steps)
        if (label == row.Label) return &row;
    return nullptr;
}

// What the preparations measure before the trace loop, for the loop.
struct AmplitudeRun {
    // Filled before the loop by the gain-curve steps, but refilled during the loop by "normalize
    // 3D-file" at each new ensemble. The normalisations also use it as the buffer in which a curve
    // is smoothed.
    FilterArray FactorCurve{};        // gain curve, or the envelope of the current ensemble
    // Scratch only: smoothByMedian overwrites Work, so nothing that must survive a smoothing may
    // be kept there.
    FilterArray Work{}, Envelope{};   // traces read ahead and their envelopes
    std::vector<double> MeanEnvelope; // 1-based
    std::vector<float> EnsembleMean;  // "scaled windowgain(x)" type 1: mean of ensemble 0..65000
    // Offsets of the median window around a sample, both inclusive; set by measureNormalisation
    // and used again for each ensemble.
    int MedianLower = 0, MedianUpper = 0;
    float Reference = 0.0f; // of the phase steps
    bool PolarityChanged = false;
    TDDeconDesign Decon;
    // Set to 0 before a run and then handed to TDDeconApply with every trace, so that it lasts for
    // the whole run and not for one trace.
    float DeconScale = 0.0f;
};
AmplitudeRun Measured;

// The median smoothing of the normalisations (threshold 0) over the first n entries of Curve.
void smoothByMedian(FilterArray& Curve, int n)
{
    Measured.Work = Curve;
    MedianFilter(Measured.Work, Curve, n, Measured.MedianLower, Measured.MedianUpper, 0.0f);
}

// Gives a fractional sample number, with StartTime at 0: for a start of 0 and an increment of 0.5,
// t = 10 gives 20. It divides by TimeIncrement, so only steps whose Time flag has refused an
// increment of 0 may call it.
double sampleOfTime(double t) { return (t - StartTime) / TimeIncrement; }

// The mean of Values[first..last] (0 for an empty range).
template <typename Values> double meanOf(const Values& v, int first, int last)
{
    if (last < first) return 0.0;
    double sum = 0.0;
    for (int k = first; k <= last; ++k) sum += v[static_cast<std::size_t>(k)];
    return sum / (last - first + 1);
}

// The measurements of the two normalisations over the whole input.
void measureNormalisation(Step kind)
{
    StepParameters& s = CurrentStepParameters;
    const int n = std::min<int>(SamplesPerTrace, MaxSamplesPerTrace);
    if (kind == Step::Normalize3D) {
        s.p1 = ClippedSampleNumber(sampleOfTime(s.p5), 0, n + 1);
        s.p2 = ClippedSampleNumber(sampleOfTime(s.p6), 0, n + 1);
        s.p2 = std::min(s.p2, n);
        s.p1 = std::max(s.p1, 1);
        // Done last, so that a reversed window shrinks to one sample: 400 and 300 become 400..400.
        s.p2 = std::max(s.p2, s.p1);
    }
    // Here p5 is a length and not a time on the axis, so StartTime is not subtracted. With p5 = 10
    // and an increment of 0.5, w is 20 and the offsets are -10..10, which is 21 samples; w = 1
    // gives 0..0 and no smoothing.
    const int w = ClippedSampleNumber(s.p5 / TimeIncrement, 1, 2048);
    Measured.MedianLower = -(w / 2);
    Measured.MedianUpper = w / 2;
    // The kind has to be tested as well as p1: for "normalize 3D-file" p1 has just become a sample
    // number, and 1 is an ordinary value for it.
    if (kind == Step::NormalizeProfiles && s.p1 == 1)
        MeanEnvelopeOfTraces(SlotFileName[1], Measured.MeanEnvelope, 0, false, s.p2, s.p3);
    else
        MeanEnvelopeOfTraces(SlotFileName[1], Measured.MeanEnvelope, 0, false, 1, NumberOfTraces);
    // MeanEnvelopeOfTraces may return more entries than needed, or leave the vector as it was when
    // there is nothing to read. The fixed size n + 1 makes indices 1..n valid for the loops below
    // and for the trace loop.
    Measured.MeanEnvelope.resize(static_cast<std::size_t>(n) + 1, 0.0);
    // The file's level, recorded with the step.
    if (kind == Step::Normalize3D && s.TypeCode == 0) s.p7 = static_cast<float>(meanOf(Measured.MeanEnvelope, s.p1, s.p2));
    // The median filter works on a FilterArray, so the curve goes through FactorCurve and back.
    // What remains in FactorCurve is not used: the 3D form clears it for each ensemble and the
    // profile form does not read it.
    if (s.TypeCode != 0) {
        for (int k = 1; k <= n; ++k) Measured.FactorCurve[k] = static_cast<float>(Measured.MeanEnvelope[static_cast<std::size_t>(k)]);
        smoothByMedian(Measured.FactorCurve, n);
        for (int k = 1; k <= n; ++k) Measured.MeanEnvelope[static_cast<std::size_t>(k)] = Measured.FactorCurve[k];
    }
}

// Used both for the reference time and in the trace loop, so that the reference and the single
// traces are searched by the same criteria.
PhaseSearch phaseSearch()
{
    const StepParameters& s = CurrentStepParameters;
    PhaseSearch search;
    search.Mode = s.TypeCode;
    search.Threshold = s.p4;
    search.Frequency = s.p5;
    search.Onset = s.p3 == 1;
    return search;
}

} // namespace

bool IsAmplitudeStepLabel(const std::string& Label) { return rowOf(Label) != nullptr; }

// Clears what an earlier run left before anything can be refused, then makes the measurements that
// need the whole input. The input is SlotFileName[1]. Steps without such a measurement pass
// through the default case.
bool PrepareAmplitudeStep(const std::string& Label, bool& /*ErrorFlag*/, bool& AbortFlag)
{
    const StepRow* row = rowOf(Label);
    if (!row) return true;
    StepParameters& s = CurrentStepParameters;
    Measured.Decon = TDDeconDesign{};
    Measured.DeconScale = 0.0f;
    Measured.PolarityChanged = false;
    Measured.EnsembleMean.clear();
    std::fill(Measured.FactorCurve.begin(), Measured.FactorCurve.end(), 0.0f);
    if (row->Time && StepTimeIncrementRefused(Label, AbortFlag)) return false;
    const std::string& input = SlotFileName[1];
    switch (row->Kind) {
    case Step::EnergyDecay: {
        // The gain points pass through the selection list, whose entries the step does not use.
        const int listed = SelectedTraceCount;
        ComputeEnergyDecayGain(input, s.p4);
        InterpolateGainCurve(Measured.FactorCurve, SelectedSamplePositions, SelectedValues2, false);
        SelectedTraceCount = listed;
        break;
    }
    case Step::NormalizeProfiles:
    case Step::Normalize3D: measureNormalisation(row->Kind); break;
    case Step::WindowGain:
        // With x1 set, p6 stays the target that was entered. Otherwise the measured file mean
        // overwrites p6, for type 1 too, where it serves traces whose ensemble number is outside
        // 0..65000.
        if (s.x1 != 0) break;
        if (s.TypeCode == 1) MeanWindowAmplitudeByEnsemble(input, s.p6, Measured.EnsembleMean, s.p4, s.p5);
        else MeanWindowAmplitude(input, s.p6, s.p4, s.p5);
        break;
    case Step::MaxPhase:
    case Step::MaxPhaseWrap:
        MeanMaxPhaseTime(input, phaseSearch(), Measured.Reference, false, row->Kind == Step::MaxPhaseWrap);
        break;
    default: break;
    }
    return true;
}

// Has to follow PrepareAmplitudeStep, which would otherwise empty the operators designed here.
// Returning false stops the step before an output exists.
bool PrepareAmplitudeLists(const std::string& Label)
{
    const StepRow* row = rowOf(Label);
    if (!row) return true;
    const StepParameters& s = CurrentStepParameters;
    if (row->Kind == Step::TimeCut) {
        // The output length, as every trace sets it.
        TimeCut(Measured.Work, Measured.Envelope, s.p4, s.p5);
    } else if (row->Kind == Step::TDDecon) {
        // The type code counts in units of 0.0001, so 5 gives 0.0005; 0 or less falls back to
        // 0.00001.
        const float epsilon = s.TypeCode >= 1 ? static_cast<float>(s.TypeCode) * 0.0001f : 0.00001f;
        std::string refusal;
        if (!DesignTDDecon(Measured.Decon, epsilon, s.p1, s.p3, s.p4, s.p5, s.p6, s.p7, refusal)) {
            ShowErrorOK(refusal + " - processing step " + Label + " not possible");
            return false;
        }
        AddStepEndMessage(TDDeconZeroNotice(Measured.Decon));
        Measured.DeconScale = 0.0f;
    }
    return true;
}

// Turns gain points into FactorCurve, by which the trace loop multiplies. The edit list must
// already be sorted, since its first and last entries are taken as the first and last gain.
void PrepareAmplitudeGainCurve(const std::string& Label)
{
    StepParameters& s = CurrentStepParameters;
    if (Label == "manual gain (y)") {
        // The edit list holds (sample, dB) points: the first 8 go into the header's gain table.
        GainValueCount = 0;
        // Entries 1..8 of the table are times and 9..16 the gains belonging to them; unused places
        // are set to 0. Sample 1 lies at StartTime, so with an increment of 0.5 and a start of 0,
        // sample 21 gets the time 10.
        for (int i = 1; i <= 8; ++i) {
            const auto u = static_cast<std::size_t>(i);
            GainValues[u] = 0.0f;
            GainValues[u + 8] = 0.0f;
            if (i <= SelectedTraceCount) {
                GainValues[u] = static_cast<float>((SelectedTraces[u] - 1) * static_cast<double>(TimeIncrement) + StartTime);
                GainValues[u + 8] = SelectedValues[u];
                GainValueCount = i;
            }
        }
        if (SelectedTraceCount >= 1) {
            s.p4 = SelectedValues[1];
            s.p5 = SelectedValues[static_cast<std::size_t>(std::min(SelectedTraceCount, TraceSelectionCapacity))];
        }
        InterpolateGainCurve(Measured.FactorCurve, SelectedTraces, SelectedValues, true);
    } else if (Label == "remove header gain") {
        // The table has room for eight points, so a count from the header outside 0..8 must not
        // reach the loop, where u + 8 would leave the table.
        GainValueCount = std::clamp(GainValueCount, 0, 8);
        SelectedTraceCount = GainValueCount;
        for (int i = 1; i <= GainValueCount; ++i) {
            const auto u = static_cast<std::size_t>(i);
            SelectedTraces[u] = GainSampleAtTime(GainValues[u]);
            // The sign is turned so that multiplying by the curve cancels the gain: a point of 6
            // dB becomes -6 dB.
            SelectedValues[u] = -GainValues[u + 8];
        }
        // Without gain points there is no gain to undo: every factor is 1 (the curve of an empty
        // list would be 1 dB).
        if (GainValueCount == 0) {
            std::fill(Measured.FactorCurve.begin(), Measured.FactorCurve.end(), 1.0f);
            AddStepEndMessage(NoHeaderGainNotice(Label));
        } else {
            InterpolateGainCurve(Measured.FactorCurve, SelectedTraces, SelectedValues, true);
        }
        // Only now, because the loop above still reads the times and gains from the table.
        ClearHeaderGainTable();
    }
}

std::string NoHeaderGainNotice(const std::string& Label)
{
    return Label + ": the header of " + StepInputNameForMessages() + " holds no gain points: traces copied unchanged";
}

void ClearHeaderGainTable()
{
    std::fill(GainValues.begin(), GainValues.end(), 0.0f);
    GainValueCount = 0;
}

// Must run after the last trace, as it moves StartTime for the whole file. With a start of 0, a
// reference of 12 and p6 = 2, p1 = 1 gives -12 and p1 = 2 gives -10; any other p1 leaves the start
// alone.
void FinishAmplitudeStep(const std::string& Label)
{
    const StepRow* row = rowOf(Label);
    if (!row) return;
    const StepParameters& s = CurrentStepParameters;
    if (row->Kind == Step::MaxPhase || row->Kind == Step::MaxPhaseWrap) {
        if (s.p1 == 1) StartTime -= Measured.Reference;
        else if (s.p1 == 2) StartTime = StartTime - Measured.Reference + s.p6;
    }
    Measured.Decon = TDDeconDesign{};
}

// The flag is set only where each trace is aligned alone, so the running median and the shift per
// ensemble give no warning. It outlasts FinishAmplitudeStep and is cleared by the next
// preparation.
void WarnAmplitudeStep(const std::string& Label)
{
    if ((Label == "correct max. phase" || Label == "corr.max.phase/wrap") && Measured.PolarityChanged)
        ShowMessageDialog(MessageKind::Warning,
                          "the phase polarities for the automatically determined first onsets are different", mbOK);
}

// Reads each trace, fills Out by the rule of the step and emits it once, until the traces are used
// up or ended_ is set. Whatever is the same for all traces is worked out before the loop; whatever
// belongs to an ensemble is worked out at its first trace and kept until the number changes.
void EditRun::runAmplitude(const std::string& label)
{
    const StepRow* row = rowOf(label);
    if (!row) return;
    StepParameters& s = CurrentStepParameters;
    const Step kind = row->Kind;
    const int nIn = inputSamples_;
    const int nOut = ClampToFilterBuffer(SamplesPerTrace);
    // Input and output lengths can differ, as after "time cut", so clearing and copying cover the
    // longer of the two within the buffer.
    const int touched = ClampToFilterBuffer(std::max(nIn, nOut));
    const FilterArray& curve = Measured.FactorCurve;
    const auto scale = [&](int count, auto factorAt) {
        for (int k = 1; k <= count; ++k) Out[static_cast<std::size_t>(k)] = In[static_cast<std::size_t>(k)] * factorAt(k);
    };

    // The unit factors of "gain function" are those of the first trace, so its factors are
    // those of every trace.
    std::vector<double> gain;
    if (kind == Step::GainFunction) {
        float attenuation = 1.0f, frequency = 1.0f;
        if (traces_ >= 1) {
            // This extra read makes trace 1 current, which does no harm because the loop starts by
            // reading it again. Without traces both factors stay 1.
            read(1, In);
            GainFunctionFactors(In, attenuation, frequency);
        }
        GainFunctionCurve(gain, attenuation, frequency, s.p4, s.p5, s.p6, s.p7);
    }
    // "normalize profiles" with type code 0: one factor for every trace.
    float level = 1.0f;
    if (kind == Step::NormalizeProfiles && s.TypeCode == 0) {
        const int s1 = ClippedSampleNumber(sampleOfTime(s.p5), 1, nOut + 1);
        // The upper limit also respects the length of MeanEnvelope. If the window ends up empty,
        // the mean is 0 and the level stays 1; otherwise p7 = 100 and a mean of 25 give a level of
        // 4.
        const int s2 = ClippedSampleNumber(sampleOfTime(s.p6), 0,
                                           std::min<int>(nOut, static_cast<int>(Measured.MeanEnvelope.size()) - 1));
        const double L = meanOf(Measured.MeanEnvelope, s1, s2);
        level = L != 0.0 && s.p7 != 0.0f ? static_cast<float>(s.p7 / L) : 1.0f;
    }
    const FilterArray& reference = EnergyDecayCurves[2];
    const PhaseSearch search = phaseSearch();
    const bool wrap = kind == Step::MaxPhaseWrap;
    const int medianWindow = RoundToInt(s.p7);
    int lastPolarity = 0;
    bool ensembleSeen = false;
    int ensemble = 0;
    float ensembleShift = 0.0f;

    for (int i = 1; i <= traces_ && !ended_; ++i) {
        read(i, In);
        progress(i);
        // Several steps write only nIn or nOut samples, and without this the rest would still hold
        // the previous trace.
        std::fill_n(Out.begin() + 1, touched, 0.0f);
        const int number = W.OutputTraceCount + 1; // the number this trace is written under
        // Both ends of p2..p3 belong to the range, and it is compared with the output number, not
        // with i.
        if (row->Range && s.x4 == 1 && (number < s.p2 || number > s.p3)) {
            std::copy_n(In.begin() + 1, touched, Out.begin() + 1);
            emit(Out);
            continue;
        }
        switch (kind) {
        case Step::EnergyDecay:
        case Step::ManualGainY:
        case Step::RemoveHeaderGain: scale(nOut, [&](int k) { return curve[k]; }); break;
        case Step::ManualGainX: {
            float value = 0.0f;
            int shift = 0;
            EditValueAtTrace(W, value, shift, false);
            scale(nIn, [&](int) { return value; });
            break;
        }
        case Step::NormalizeProfiles:
            if (s.TypeCode == 0) {
                scale(nOut, [&](int) { return level; });
            } else {
                for (int k = 1; k <= nOut; ++k) {
                    const double m = Measured.MeanEnvelope[static_cast<std::size_t>(k)];
                    // Brings the mean envelope to the reference curve sample by sample: a
                    // reference of 50 over a mean of 20 multiplies by 2.5. Where either is 0 the
                    // sample is copied, which also avoids a division by 0.
                    Out[k] = reference[k] != 0.0f && m != 0.0 ? static_cast<float>(In[k] * reference[k] / m) : In[k];
                }
            }
            break;
        case Step::Normalize3D: {
            // ensembleSeen is needed because the first ensemble may itself have the number 0. Only
            // neighbouring traces form an ensemble: a number that comes back later is measured
            // again over its new group.
            if (!ensembleSeen || CurrentTraceHeader.EnsembleNo != ensemble) {
                ensembleSeen = true;
                ensemble = CurrentTraceHeader.EnsembleNo;
                measureEnsembleEnvelope(i);
            }
            if (s.TypeCode != 0) {
                for (int k = 1; k <= nOut; ++k)
                    Out[k] = curve[k] != 0.0f ? static_cast<float>(In[k] * Measured.MeanEnvelope[static_cast<std::size_t>(k)] / curve[k])
                                              : In[k];
            } else {
                // The curve now holds the envelope of this ensemble, so its traces share one
                // factor and keep their amplitudes relative to each other.
                const double E = meanOf(curve, s.p1, std::min(s.p2, nOut));
                const float factor = E != 0.0 ? static_cast<float>(s.p7 / E) : 1.0f;
                scale(nOut, [&](int) { return factor; });
            }
            break;
        }
        case Step::WindowGain: {
            // The window in either order, as the file's mean is measured.
            int first = 0, last = 0;
            TimeWindowToSamples(std::min(s.p4, s.p5), std::max(s.p4, s.p5), first, last);
            double sum = 0.0;
            for (int k = std::max(first, 1); k <= last; ++k) sum += std::fabs(In[k]);
            const double m = last >= first ? sum / (last - first + 1) : sum;
            // The factor is target / mean, for example 50 / 20 = 2.5. A window holding only zeros
            // gives g = 0, and the whole trace comes out as zeros.
            const float g = m > 0.0 ? static_cast<float>(1.0 / m) : 0.0f;
            const int e = CurrentTraceHeader.EnsembleNo;
            // Without a measured ensemble mean (x1 set) type 1 takes p6 like the others.
            const float target = s.TypeCode == 1 && !Measured.EnsembleMean.empty() && e >= 0 && e <= 65000
                                     ? Measured.EnsembleMean[static_cast<std::size_t>(e)]
                                     : s.p6;
            scale(nIn, [&](int) { return g * target; });
            break;
        }
        case Step::DistanceDecay: {
            const double dx = CurrentTraceHeader.ShotX - CurrentTraceHeader.ReceiverX;
            const double dy = CurrentTraceHeader.ShotY - CurrentTraceHeader.ReceiverY;
            double d = std::sqrt(dx * dx + dy * dy);
            // p5 is the smallest distance used. The factor p4 * d is linear in the distance:
            // offsets of 3 and 4 give d = 5 and, with p4 = 0.1, the factor 0.5; with p5 = 10 it
            // would be 1.
            if (d <= s.p5) d = s.p5;
            for (int k = 1; k <= nOut; ++k) Out[k] = static_cast<float>(In[k] * s.p4 * d);
            break;
        }
        case Step::GainFunction: ApplyGainCurve(In, Out, gain); break;
        case Step::Divergence: CompensateDivergence(In, Out, s.TypeCode, s.p4); break;
        case Step::Agc: ApplyAgcGain(In, Out, s.p4, s.p5, SamplesPerTrace, s.p6, s.p7, s.x1, outputFormat_); break;
        case Step::Stripes:
            // The parameters have their own meaning here: the type code and p1 are the first and
            // last sample, p2 and p3 the traces, p4 to p6 the factors and p7 the pattern. The
            // trace limits therefore hold even when x4 is not 1.
            CompensateStripes(In, Out, number, nIn, s.TypeCode, s.p1, s.p2, s.p3, s.p4, s.p5, s.p6, s.p7);
            break;
        case Step::DynamicCorrection: DynamicCorrection(In, Out, s.p4, s.p5); break;
        case Step::TimeCut: TimeCut(In, Out, s.p4, s.p5); break;
        case Step::TDDecon:
            TDDeconApply(In, Out, Measured.Decon.Operators, Measured.Decon.N, Measured.Decon.K, s.p2, Measured.DeconScale);
            break;
        case Step::MaxPhase:
        case Step::MaxPhaseWrap: {
            // Kept because the median searches and the look-ahead below read other traces, which
            // changes the current header. It is put back before the trace is emitted.
            const TraceHeader header = CurrentTraceHeader;
            if (medianWindow >= 2 && s.p2 != 1 && s.p2 != 2) {
                // A running median over the traces around this one.
                float meanShift = 0.0f;
                // Integer division makes the window symmetrical: for trace 10, both p7 = 4 and p7
                // = 5 take traces 8..12.
                const int half = medianWindow / 2;
                AlignMaxPhaseMedian(in_, Out, search, Measured.Reference, meanShift, i, i - half, i + half, true);
            } else if (s.p2 != 2) {
                int polarity = 0;
                AlignMaxPhase(In, Out, search, s.p2, Measured.Reference, polarity, wrap);
                // The first trace has no predecessor; compared with the initial 0 it could raise
                // the warning without a real change.
                if (i > 1 && polarity != lastPolarity) Measured.PolarityChanged = true;
                lastPolarity = polarity;
            } else {
                // One shift for every trace of an ensemble: that of its median phase.
                if (!ensembleSeen || header.EnsembleNo != ensemble) {
                    ensembleSeen = true;
                    ensemble = header.EnsembleNo;
                    int last = i;
                    // Looks ahead for the last trace of the ensemble. The samples go to Before, so
                    // In still holds trace i for the shift that follows.
                    while (last < traces_) {
                        read(last + 1, Before);
                        if (CurrentTraceHeader.EnsembleNo != ensemble) break;
                        ++last;
                    }
                    // The middle trace is the centre of the search: for traces 11..16 it is 13.
                    // Only the resulting shift is kept; the samples written to Before are not
                    // used.
                    AlignMaxPhaseMedian(in_, Before, search, Measured.Reference, ensembleShift, i + (last - i) / 2, i,
                                        last, false);
                    W.InputTraceNumber = i;
                }
                ShiftTraceByTime(In, Out, ensembleShift);
            }
            static_cast<TraceHeader&>(CurrentTraceHeader) = header;
            break;
        }
        }
        emit(Out);
    }
}

// Averages the envelopes of the traces from first up to the next change of ensemble number,
// smooths the mean and leaves it in FactorCurve. The traces go through Work, so the caller's In is
// untouched, and the reading position and header are put back at the end.
void EditRun::measureEnsembleEnvelope(int first)
{
    const TraceHeader header = CurrentTraceHeader;
    const int ensemble = header.EnsembleNo;
    const int nIn = inputSamples_;
    int N = 2;
    NextPowerOfTwo(nIn, N);
    N = ClampToFilterBuffer(N);
    FilterArray& sum = Measured.FactorCurve;
    // The curve still holds the previous ensemble, which would otherwise be added to this one.
    std::fill_n(sum.begin() + 1, ClampToFilterBuffer(std::max<int>(nIn, SamplesPerTrace)), 0.0f);
    int count = 0;
    for (int j = first; j <= traces_; ++j) {
        // Clears the whole transform length before reading, so that samples behind a shorter trace
        // act as zero padding: 1000 samples are transformed over 1024 points.
        std::fill_n(Measured.Work.begin() + 1, N, 0.0f);
        read(j, Measured.Work);
        if (CurrentTraceHeader.EnsembleNo != ensemble) break;
        bool skipped = false;
        ComplexTraceAttribute(Measured.Work, Measured.Envelope, N, TimeIncrement * 1000.0f, "envelope", skipped);
        for (int k = 1; k <= nIn; ++k) sum[k] += std::fabs(Measured.Envelope[k]);
        ++count;
    }
    if (count > 0)
        for (int k = 1; k <= nIn; ++k) sum[k] /= static_cast<float>(count);
    // Only after the loop, because the smoothing overwrites Work, the buffer the traces are read
    // into.
    smoothByMedian(sum, SamplesPerTrace);
    // Back at the trace being processed.
    static_cast<TraceHeader&>(CurrentTraceHeader) = header;
    W.InputTraceNumber = first;
}
