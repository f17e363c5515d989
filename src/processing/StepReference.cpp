#include "processing/StepReference.h"

#include "processing/StepParameterRules.h"
#include "processing/StepTable.h"
#include "processing/FileStepDispatcher.h"
#include "processing/TraceStepDispatcher.h"
#include "processing/filters/TraceFilterDispatcher.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>
#include <string_view>

namespace {

using Params = std::vector<StepParameterInfo>;

// Units, as the reference names them.
const char* const Time = StepTimeUnit;          // the file's time unit (ns for radar data)
const char* const Frequency = StepFrequencyUnit; // MHz for ns data, Hz for ms data
const char* const Distance = StepDistanceUnit;
const char* const Velocity = StepVelocityUnit;   // m/ns for ns data in metres
const char* const Traces = StepTracesUnit;
const char* const Samples = StepSamplesUnit;
const char* const Code = "code";
const char* const Factor = "factor";
const char* const Amplitude = StepAmplitudeUnit;
const char* const Percent = "%";

StepParameterInfo param(const char* name, const char* meaning, const char* unit, const char* value)
{
    StepParameterInfo p;
    p.Name = name;
    p.Meaning = meaning;
    p.Unit = unit;
    p.Default = value;
    return p;
}

// A parameter the step reads only while `name` has one of `values` (`except`: none of them).
StepParameterInfo readWhen(StepParameterInfo p, const char* name, std::vector<int> values, bool except = false)
{
    p.ReadWhen = {name, std::move(values), except};
    return p;
}
StepParameterInfo readUnless(StepParameterInfo p, const char* name, std::vector<int> values)
{
    return readWhen(std::move(p), name, std::move(values), true);
}

// The trace range of many trace filters and inline steps: with x4 = 1 only traces p2..p3 change.
Params withRange(Params p)
{
    p.push_back(readWhen(param("p2", "first trace that changes (with x4 = 1)", Traces, "1"), "x4", {1}));
    p.push_back(readWhen(param("p3", "last trace that changes (with x4 = 1)", Traces, "1"), "x4", {1}));
    p.push_back(param("x4", "1: only traces p2..p3 change, the others pass unchanged", Code, "0"));
    return p;
}

// The four corners of a band pass.
Params band()
{
    return {param("p4", "lowest frequency of the band (start of the rising flank)", Frequency, "50"),
            param("p5", "end of the rising flank", Frequency, "100"),
            param("p6", "start of the falling flank", Frequency, "600"),
            param("p7", "highest frequency of the band (end of the falling flank)", Frequency, "800")};
}

Params timeWindow(const char* first, const char* second, const char* a, const char* b)
{
    return {param(first, "start of the time window", Time, a), param(second, "end of the time window", Time, b)};
}

Params editList(Params p, const char* what)
{
    p.insert(p.begin(), param("file", what, "step file", "-"));
    return p;
}

struct Description {
    const char* Label;
    std::string Purpose;
    Params Parameters;
};

// The descriptions, by label.
std::vector<Description> descriptions()
{
    // The further files of the steps that join their input with them; without them the step
    // is refused.
    const char* const furtherFiles = "list of further files: a text file naming one data file a line, joined to the "
                                     "input in the list's order (RunFlow --file; the Run step window's step file)";
    const char* const editRanges = "edit list: lines \"first last\", each a range of trace numbers (RunFlow --file)";
    const Params kirchhoff = {
        readWhen(param("p1", "largest aperture angle (with x1 = 1)", "degrees", "45"), "x1", {1}),
        param("p4", "summation width", Traces, "40"),
        param("p5", "migration velocity", Velocity, "0.1"),
        param("p6", "start of the migrated time window", Time, "0"),
        param("p7", "end of the migrated time window", Time, "50"),
        param("x1", "1: contributions beyond the angle p1 get no weight", Code, "0"),
    };
    const Params kirchhoff2D = {
        param("p1", "velocity source: 0 the 2D model list, 1 the hyperbola list, 2 a raster of average velocities, "
                    "3 a raster of interval velocities",
              Code, "0"),
        param("p4", "summation width", Traces, "40"),
        param("p6", "start of the migrated time window", Time, "0"),
        param("p7", "end of the migrated time window", Time, "50"),
    };
    const Params kirchhoff3D = {
        param("p4", "summation width (across traces and lines)", Distance, "2"),
        param("p5", "migration velocity", Velocity, "0.1"),
        param("p6", "start of the migrated time window", Time, "0"),
        param("p7", "end of the migrated time window", Time, "50"),
    };
    const Params semblance = {
        param("type",
              "coherence: 0 semblance per trace, 1 cross-product sum (both rescaled by p3), 2 semblance summed over "
              "all traces, not rescaled",
              Code, "0"),
        param("p1", "1: the coherence is low-pass filtered and replaced by its envelope", Code, "0"),
        param("p2", "1: three-dimensional aperture (across lines too)", Code, "0"),
        readWhen(param("p3",
                       "types 0 and 1 are rescaled: with 1 the output's largest value is 1, else the input's largest "
                       "amplitude (type 2 is not rescaled: its coherence stays as computed)",
                       Code, "1"),
                 "type", {0, 1}),
        param("p4", "velocity of the hyperbolas", StepDistancePerTimeUnit, "0.1"),
        param("p5", "aperture width", Distance, "1"),
        readWhen(param("p6", "frequency of the envelope (with p1 = 1)", Frequency, "100"), "p1", {1}),
    };
    const Params xyFilter = {
        param("p4", "width of the window", Traces, "5"),
        param("p5", "height of the window", Samples, "5"),
        param("p6", "start of the filtered time range", Time, "0"),
        param("p7", "end of the filtered time range", Time, "50"),
    };
    const Params morphology = {
        param("type", "neighbours across the traces: 0 to 2 three traces, 3 and 4 five, 5 seven, other values "
                      "none (0 only fills a gap between, or lowers a peak above, two opposite neighbours)",
              Code, "1"),
        param("p6", "start of the filtered time range", Time, "0"),
        param("p7", "end of the filtered time range", Time, "50"),
    };
    const Params compressing = {
        param("p4", "trace step: every p4-th trace is kept", Traces, "2"),
        param("p5", "sample step: every p5-th sample is kept", Samples, "1"),
        param("p6", "which trace of each group of p4 is kept", Traces, "1"),
        param("p7", "which sample of each group of p5 is kept", Samples, "1"),
    };
    const Params fkWindow = {
        param("p4", "first trace of the window", Traces, "1"),
        param("p5", "last trace of the window", Traces, "100"),
        param("p6", "first sample of the window", Samples, "1"),
        param("p7", "last sample of the window", Samples, "256"),
    };
    const Params fkMask = {
        param("p2", "0 the region passes (band pass), other values it is removed (notch)", Code, "0"),
        param("p3", "taper of the mask edge: 0 none, 1 linear, 2 Hanning, 3 Hanning squared", Code, "2"),
        param("p4", "taper width across frequencies", "cells", "3"),
        param("p5", "taper width across wavenumbers", "cells", "3"),
    };
    const Params walshMask = {
        param("p2", "0 the region passes (band pass), other values it is removed (notch)", Code, "0"),
        param("p3", "taper of the mask edge: 0 none, 1 linear, 2 Hanning, 3 Hanning squared", Code, "2"),
        param("p4", "taper width across the time coefficients (Y_Coeff.)", "cells", "3"),
        param("p5", "taper width across the trace coefficients (X_Coeff.)", "cells", "3"),
    };
    const Params lineParts = [&] {
        Params p = {param("type", "recorded only (at least 1)", Code, "1"),
                    param("p1", "traces per line part", Traces, "100")};
        p.insert(p.end(), fkMask.begin(), fkMask.end());
        p.push_back(readWhen(param("p7", "velocity of the fan (x1 = 4) or exponent (x1 = 5)", "-", "1"), "x1", {4, 5}));
        p.push_back(param("x1", "region: 2 negative kx, 3 positive kx, 4 one velocity, 5 random-noise "
                                "suppression, other values the polygon file",
                          Code, "2"));
        return p;
    }();
    const Params phase = {
        param("type", "how the phase is found: 1 the largest positive sample in p4..p5, -1 the largest negative "
                      "one, 0 the first lobe above the threshold p4",
              Code, "1"),
        param("p1", "file group: 1 moves the start time by the reference time, 2 by the reference minus p6", Code,
              "0"),
        param("p2", "1: no trace moves (each trace's phase is taken to lie at the reference time); file group: 2 "
                    "one shift per ensemble, by the median phase of its traces",
              Code, "0"),
        param("p3", "1: the onset of the phase instead of its peak", Code, "0"),
        param("p4", "start of the search window (type 0: amplitude threshold)", Time, "0"),
        param("p5", "end of the search window (type 0: a frequency in the frequency unit; a running mean of one "
                    "period is removed before the onset is searched)",
              Time, "20"),
        param("p6", "time added to the start time with p1 = 2", Time, "0"),
        param("p7", "file group: traces of the running median (2 or more)", Traces, "0"),
    };
    const Params complexTrace = band();
    const Params mergeModes = {param(
        "type",
        "0 attach profiles by position (zero traces fill a gap, traces where the profiles overlap are dropped), 1 merge "
        "inline (the traces of all files interleaved by position), 2 3D files (each line of the first file, then the "
        "same line of every further file), 3 as 2 with every second line taken from the last file back to the first "
        "(meandering survey); the further files follow",
        Code, "0")};

    return {
        // --- Single-trace filters -------------------------------------------------------------
        {"meanfilter", "Running mean along each trace.",
         withRange({param("p4", "window length", Samples, "5")})},
        {"medianfilter", "Running median along each trace.",
         withRange({param("p4", "window length", Samples, "5"),
                    param("p5", "threshold, of the file's largest jump between neighbours: only a sample that "
                                "jumps that far from the one before is replaced (0: every one)",
                          Percent, "0")})},
        {"subtract-mean(dewow)", "Subtracts the running mean of each trace (removes the low-frequency wow).",
         withRange({param("p4", "window length", Time, "5")})},
        {"subtract-DC-shift", "Subtracts the mean of a time window from each trace.",
         withRange(timeWindow("p4", "p5", "0", "50"))},
        {"bandpassfrequency", "Band pass by weighting the spectrum.",
         withRange([&] {
             return Params{
                 param("type", "flanks: 0 cosine, 1 squared sine, 2 Butterworth band pass, 3 Butterworth low and "
                               "high pass",
                       Code, "0"),
                 param("p1", "order of the Butterworth types", "-", "4"),
                 param("p4", "types 0 and 1: lowest frequency of the band (start of the rising flank); not read by "
                             "types 2 and 3",
                       Frequency, "50"),
                 param("p5", "types 0 and 1: end of the rising flank; types 2 and 3: lower corner frequency (-3 dB)",
                       Frequency, "100"),
                 param("p6", "types 0 and 1: start of the falling flank; types 2 and 3: upper corner frequency (-3 dB)",
                       Frequency, "600"),
                 param("p7", "types 0 and 1: highest frequency of the band (end of the falling flank); not read by "
                             "types 2 and 3",
                       Frequency, "800")};
         }())},
        {"add random noise", "Adds random noise.",
         {param("type", "noise spectrum: 0 flat up to 2 x p5 and cut off there (p5 = 500 MHz gives noise up to "
                        "1000 MHz), 1 Gaussian, 2 and 3 falling above p5, other values white",
                Code, "0"),
          param("p4", "noise level, in % of the file's largest amplitude", Percent, "5"),
          param("p5", "noise frequency: type 0 noise reaches 2 x p5, types 1 to 3 fall off above p5", Frequency,
                "500")}},
        {"resampling", "New sample interval.",
         {param("type", "0 linear interpolation, other values Fourier (1: the ratio of the intervals becomes a power "
                        "of two)",
                Code, "0"),
          param("p4", "new sample interval", Time, "0.4")}},
        {"spectral whitening", "Flattens the amplitude spectrum in a band.",
         {param("p4", "lowest frequency of the band", Frequency, "50"),
          param("p5", "highest frequency of the band", Frequency, "800"),
          param("p6", "scale of the output", Factor, "1")}},
        {"trace-spectrum", "Amplitude spectrum of each trace (the output's samples are frequencies).",
         {param("type", "zero-padding factor (1 none)", Factor, "1"),
          param("p4", "start of the analysed time window", Time, "0"),
          param("p5", "end of the analysed time window", Time, "50"),
          param("p6", "taper length at both ends of the window", Time, "2"),
          param("p7", "highest frequency kept", Frequency, "1000")}},
        {"trace phase-spectrum", "Phase spectrum of each trace (the output's samples are frequencies).",
         {param("type", "zero-padding factor (1 none)", Factor, "1"),
          param("p4", "start of the analysed time window", Time, "0"),
          param("p5", "end of the analysed time window", Time, "50"),
          param("p6", "taper length at both ends of the window", Time, "2"),
          param("p7", "highest frequency kept", Frequency, "1000")}},
        {"AGC-Gain", "Automatic gain control: each sample scaled by the mean amplitude around it.",
         {param("p4", "window length", Time, "8"), param("p5", "scale (0 is taken as 1)", Factor, "1"),
          param("p6", "largest gain", Factor, "100"),
          readWhen(param("p7", "largest magnitude of the output (with x1 = 1)", Amplitude, "0"), "x1", {1}),
          param("x1", "1: the output is rescaled to the magnitude p7", Code, "0")}},
        {"correct max. phase", "Aligns the strongest phase of every trace to the file's mean time.", phase},
        {"corr.max.phase/wrap", "As \"correct max. phase\", with the reference time a quarter of the file's mean "
                                "phase time; the samples shifted out come back at the other end.",
         phase},
        {"dynamic correction", "Normal-moveout correction for one offset and velocity.",
         {param("p4", "offset between transmitter and receiver", Distance, "1"),
          param("p5", "velocity", Velocity, "0.1")}},
        {"time cut", "Cuts (or extends) the traces to a new time range.",
         {param("p4", "new time range (length of the trace)", Time, "30"),
          param("p5", "0 fills an extension with zeros, other values with the trace's last sample", Code, "0")}},
        {"timedependent decon.", "Deconvolution with filters that follow the attenuation along the trace.",
         {param("type", "white-noise level epsilon, in units of 0.000001 (file group 0.0001)", Code, "1"),
          param("p1", "0 minimum-phase filters, other values zero phase", Code, "0"),
          param("p2", "1: operators a quarter as long", Code, "0"),
          param("p3", "taper of the spectrum: 1 bell, 2 flat middle half, other values none", Code, "1"),
          param("p4", "highest frequency", Frequency, "800"),
          param("p5", "decay: velocity factor of the travel time (above 0)", Factor, "1"),
          param("p6", "decay: attenuation independent of frequency, per ns for ns and ps data, per second for us "
                      "and ms data",
                StepTimeRateUnit, "0"),
          param("p7", "quality factor Q (above 0)", Factor, "50")}},
        {"energy decay", "Gain curve from the mean amplitude decay of the file.",
         withRange({param("p4", "gain at the strongest sample", Factor, "1")})},
        {"manual gain (y)", "Gain curve along the time axis from the step's edit list (time, gain in dB).",
         withRange(editList({}, "edit list: lines \"time gain(dB)\", times in the time unit on the trace's time "
                                "axis (counted with its start time), ascending; the gain runs linearly in dB from "
                                "one time to the next, before the first time it is the first gain and after the "
                                "last time the last; of two gains at one time the first is kept (RunFlow --file)"))},
        {"move starttime", "Moves every trace down by a time; the start time becomes 0.",
         {param("type", "0 in a flow: the shift is the input's start time instead of p4 (the run says so), so that "
                        "the samples keep their times (a single run always shifts by p4)",
                Code, "1"),
          param("p4", "shift (positive inserts zeros ahead of the trace, negative drops samples)", Time, "2")}},
        {"remove header gain", "Undoes the gain recorded in the file's header and leaves the output's header "
                               "without a gain table, so that a second removal finds none; a header without gain "
                               "points leaves the traces as they were, which the step says.",
         {}},
        {"scaled windowgain(x)", "Scales each trace by the mean amplitude of a time window.",
         {param("type", "file group: 1 the mean of each ensemble, other values the file's mean", Code, "0"),
          param("p4", "start of the window", Time, "0"), param("p5", "end of the window", Time, "50"),
          param("p6", "mean amplitude after the step (file group with x1 = 0: measured)", Amplitude, "1000"),
          param("x1", "file group: 0 measures the mean of the file first", Code, "0")}},
        {"gain function", "Linear and exponential gain from a start time.",
         {param("p4", "start of the gain", Time, "0"),
          param("p5", "linear gain per period of the nominal frequency (else of the first trace's strongest "
                      "lobe)",
                Factor, "0"),
          param("p6", "exponential gain (attenuation): per 10 time units for ns and ps data, per time unit for us "
                      "and ms data",
                StepGainRateUnit, "0.5"),
          param("p7", "largest factor", Factor, "1000")}},
        {"div. compensation", "Compensates the geometric spreading.",
         {param("type", "0 linear in time, other values square root of time", Code, "0"),
          param("p4", "factor", Factor, "1")}},
        {"x-distance decay(db)", "Scales each trace by its shot-receiver distance.",
         withRange({param("p4", "factor per distance unit", Factor, "1"),
                    param("p5", "smallest distance used", Distance, "1")})},
        {"envelope", "Envelope of the band-limited trace.", complexTrace},
        {"instant.frequency", "Instantaneous frequency of the band-limited trace, median-smoothed over p4 samples.",
         complexTrace},
        {"instant.phase/2Pi", "Instantaneous phase of the band-limited trace, in radians folded into -pi/2..pi/2.",
         complexTrace},
        {"instant.phase/cont.", "Unwrapped instantaneous phase of the band-limited trace, in radians (pi added at "
                                "every jump of more than pi/2).",
         complexTrace},
        {"bandpassbutterworth", "Recursive Butterworth band pass.",
         withRange({param("p4", "lower corner frequency", Frequency, "100"),
                    param("p5", "upper corner frequency", Frequency, "600")})},
        {"walsh bandpass",
         "Band pass in the Walsh (sequency) domain: the sequency positions p4 to p5 pass, with cosine flanks of p6 "
         "positions below p4 and p7 positions above p5; the positions below the lower flank and those above the "
         "upper flank up to the trace's sample count are removed, the positions beyond the sample count (the "
         "transform is as long as the next power of two, at least 256) are kept.",
         {param("p4", "first position of the pass band", "sequency", "4"),
          param("p5", "last position of the pass band", "sequency", "64"),
          param("p6", "width of the flank below p4 (0: none)", "sequency", "2"),
          param("p7", "width of the flank above p5 (0: none)", "sequency", "32")}},
        {"filter/timedependent", "Butterworth band pass whose corners move along the trace. A trace that comes out "
                                 "with up to a tenth more energy than it went in with is scaled back to its input's "
                                 "energy (the run says so); more is refused as a band that rings as it moves. Where the "
                                 "moving band leaves in a quarter of a trace more than twice the energy that the "
                                 "fixed band of that quarter passes there (and more than a thousandth of the trace's "
                                 "energy), the run names the quarter and the trace as ringing of the moving filter, "
                                 "whatever the other traces do.",
         withRange({param("p4", "lower corner at the start", Frequency, "100"),
                    param("p5", "upper corner at the start", Frequency, "800"),
                    param("p6", "lower corner at the end", Frequency, "50"),
                    param("p7", "upper corner at the end", Frequency, "400")})},
        {"notchfilter/frequ.", "Band stop: removes the band between p5 and p6.",
         withRange({param("p4", "start of the falling flank", Frequency, "45"),
                    param("p5", "start of the removed band", Frequency, "48"),
                    param("p6", "end of the removed band", Frequency, "52"),
                    param("p7", "end of the rising flank", Frequency, "55")})},
        {"deconvolution", "Spiking deconvolution designed on a time window of each trace.",
         withRange({param("p4", "start of the design window", Time, "0"),
                    param("p5", "end of the design window", Time, "50"),
                    param("p6", "filter length, counted like a time from the start time: trunc((p6 - start time) "
                                "/ time increment) + 1 samples (0 or beyond the window: the window's length)",
                          Time, "5"),
                    param("p7", "white noise", Percent, "1")})},
        {"autocorrelation", "Normalised autocorrelation of a time window.",
         {param("p4", "start of the window", Time, "0"), param("p5", "end of the window", Time, "50"),
          param("p6", "scale of the output", Factor, "1")}},
        {"crosscorrelation", "Correlates each trace with a reference trace.",
         {param("type", "1: the reference trace is written too", Code, "0"),
          param("p1", "1 by FFT, other values directly", Code, "1"),
          param("p2", "1: a new reference in each ensemble", Code, "0"),
          param("p4", "start of the reference window", Time, "0"), param("p5", "end of the reference window", Time, "10"),
          param("p6",
                "reference trace; with type 0 it is left out of the output (one trace fewer, with p2 = 1 one per "
                "ensemble); 0 takes trace 1 and keeps every trace",
                Traces, "1")}},
        {"shaping", "Not offered: it convolves each trace with the shaping filter of wavelets that a design window "
                    "makes, and the program has no such window, so every run is refused (\"no wavelets for shaping "
                    "designed\").",
         {param("p4", "filter length", Time, "5"), param("p5", "output delay: the output moves earlier by it", Time, "0"),
          param("p6", "scale of the output", Factor, "1")}},
        {"remove jitter", "Stretches the first quarter of a time window and compresses the rest.",
         {param("p4", "start of the window, counted from the first sample (the start time is not subtracted)", Time,
                "0"),
          param("p5", "length of the window", Time, "10")}},
        {"addition", "Adds a constant to every sample.", {param("p4", "value added", Amplitude, "100")}},
        {"multiplication", "Multiplies the samples of a time window by a factor.",
         {readUnless(param("p2", "first trace (with x4 not 0)", Traces, "1"), "x4", {0}),
          readUnless(param("p3", "last trace (with x4 not 0)", Traces, "1"), "x4", {0}),
          param("p4", "factor", Factor, "2"), param("p6", "start of the window", Time, "0"),
          param("p7", "end of the window", Time, "50"),
          param("x4", "not 0: only traces p2..p3 change", Code, "0")}},
        {"square", "Squares every sample, keeping its sign.", {}},
        {"conv. v to epsilon", "Turns velocities (m/ns) into relative permittivities, or back.",
         {param("p4", "0 velocity to permittivity, 1 permittivity to velocity", Code, "0")}},
        {"root", "Square root of every sample, keeping its sign.", {}},
        {"natural log", "Natural logarithm of every sample's magnitude, keeping its sign.", {}},
        {"absolute", "Magnitude of every sample.", {}},
        {"exp x", "Raises every sample's magnitude to a power, keeping its sign.",
         {param("p4", "exponent", "-", "0.5")}},
        {"reciprocal (1/value)", "1 / sample (0 stays 0).", {}},
        {"set ampl.range to 0", "Sets the samples of an amplitude range to 0.",
         {param("p4", "lowest amplitude set to 0", Amplitude, "-10"),
          param("p5", "highest amplitude set to 0", Amplitude, "10")}},
        {"integration", "Integrates each trace in the frequency domain. The output keeps the input's sample format: a 16-bit "
                          "output whose values lie within +-1000 (as p5 = 1 may give) holds them rounded to few "
                          "integers, and the step says their range and the rounding - a 32 bit float input keeps "
                          "them.",
         {param("p4", "number of passes", "-", "1"),
          param("p5", "1: by the angular frequency 2*pi*f, f in the file's frequency unit (MHz for ns data, kHz for "
                      "us data, Hz for ms data); other values by the frequency index, scaled to the input's size",
                Code, "0")}},
        {"differentiation", "Differentiates each trace in the frequency domain. The output keeps the input's sample format: a 16-bit "
                          "output whose values lie within +-1000 (as p5 = 1 may give) holds them rounded to few "
                          "integers, and the step says their range and the rounding - a 32 bit float input keeps "
                          "them.",
         {param("p4", "number of passes", "-", "1"),
          param("p5", "1: by the angular frequency 2*pi*f, f in the file's frequency unit (MHz for ns data, kHz for "
                      "us data, Hz for ms data); other values by the frequency index, scaled to the input's size",
                Code, "0")}},
        {"declipping", "Rebuilds clipped samples (\"declipping/threshold\": the threshold variant).",
         {param("p4", "scale of the output", Factor, "1"),
          param("p5", "clip level: equal samples reaching it are rebuilt", Amplitude, "32000")}},
        {"YFlipProfile", "Reverses each trace in time.", {}},
        {"background removal", "Subtracts a mean (background) trace.",
         {param("type", "0 mean of the whole profile, 1 of each ensemble, 2 of the traces between p6 and p7, 3 "
                        "the same and only those traces change, 4 the designed desired wavelet (not offered: the program has "
                        "no window that designs it, so type 4 is refused)",
                Code, "0"),
          readWhen(param("p4", "start of the time window of the mean (types 0 to 3; samples outside the window do "
                               "not change)",
                         Time, "0"),
                   "type", {0, 1, 2, 3}),
          readWhen(param("p5", "end of the time window of the mean (types 0 to 3; a time after the trace's end takes "
                               "it to the last sample)",
                         Time, "10000"),
                   "type", {0, 1, 2, 3}),
          readWhen(param("p6", "position of the first trace of the mean (types 2 and 3)", Distance, "0"), "type", {2, 3}),
          readWhen(param("p7", "position of the last trace of the mean (types 2 and 3)", Distance, "10"), "type",
                   {2, 3})}},

        // --- Whole-file steps of the trace group ------------------------------------------------
        {"mov.window spectrum", "Time-frequency picture: spectra of a window moving down each trace.",
         {param("type", "1 one output file per trace, other values one averaged file", Code, "0"),
          readUnless(param("p2", "first trace (with x4 not 0)", Traces, "1"), "x4", {0}),
          readUnless(param("p3", "last trace (with x4 not 0)", Traces, "1"), "x4", {0}),
          param("p4", "window length", Time, "10"), param("p5", "step between windows", Samples, "4"),
          param("p6", "start of the analysed time range, counted from the first sample (the start time is not "
                      "subtracted)",
                Time, "0"),
          param("p7", "end of the analysed time range, counted from the first sample", Time, "50"),
          param("x4", "0 the whole file, other values traces p2..p3", Code, "0")}},
        {"extract wavelet", "Averages a time and distance window into one trace.",
         {param("p4", "start time", Time, "0"), param("p5", "end time", Time, "10"),
          param("p6", "start distance", Distance, "0"), param("p7", "end distance", Distance, "20")}},
        {"running average", "Running mean across traces.",
         {param("p4", "traces in the window (odd)", Traces, "5"), param("p5", "start of the filtered time range", Time, "0"),
          param("p6", "end of the filtered time range", Time, "50")}},
        {"subtracting average", "Subtracts a running mean across traces (removes horizontal bands).",
         {param("type", "0 the running mean, 1 a smoothed mean, 2 the median of a window (p7 samples high)", Code,
                "0"),
          param("p4", "traces in the window", Traces, "51"), param("p5", "start of the filtered time range", Time, "0"),
          param("p6", "end of the filtered time range", Time, "50"),
          param("p7", "type 2: height of the window", Samples, "1")}},
        {"average xy-filter", "Mean over a window of traces and samples.", xyFilter},
        {"median xy-filter", "Median over a window of traces and samples.", xyFilter},
        {"sharpen edges xy", "Not offered: no operator is defined for it, so every run refuses it.", {}},
        {"dilation xy-filter",
         "Grey-value dilation across neighbouring traces at the same time: each sample of the time range becomes the "
         "sample of largest magnitude, its sign kept, among itself and the neighbouring traces' samples of its time "
         "(type 0: only a sample lying in a gap between two larger opposite neighbours, which a sample of the first or "
         "last trace never does: the trace beyond the profile counts as 0).",
         morphology},
        {"erosion xy-filter",
         "Grey-value erosion across neighbouring traces at the same time: each sample of the time range becomes the "
         "sample of smallest magnitude, its sign kept, among itself and the neighbouring traces' samples of its time "
         "(type 0: only a sample standing out between two smaller opposite neighbours; the trace beyond the profile "
         "counts as 0, so that a sample of the first or last trace is lowered to its one neighbour where that is "
         "smaller in magnitude).",
         morphology},
        {"constrain borders", "Clears the data around zero samples (borders of a data area).",
         {param("p4", "half width of the cleared block", Traces, "1"),
          param("p5", "half height of the cleared block", Samples, "2")}},
        {"compress", "Keeps every p4-th trace and p5-th sample.", compressing},
        {"compress 3D-file", "Keeps every p4-th trace of each line and every p5-th line.",
         {param("p4", "trace step within each line", Traces, "2"), param("p5", "line step", "lines", "1"),
          param("p6", "which trace of each group of p4 is kept", Traces, "1"),
          param("p7", "which line of each group of p5 is kept", "lines", "1")}},
        {"expand", "Interpolates traces and samples in between.",
         {param("p4", "output traces per input trace", Traces, "2"),
          param("p5", "output samples per input sample", Samples, "1")}},
        {"stack traces", "Stacks groups of traces.", {param("p4", "traces per stack", Traces, "2")}},
        {"subtract traces", "Replaces each group of p4 + 1 neighbouring traces by the first minus the others, "
                            "divided by p4 + 1: the profile keeps one trace of every p4 + 1, that many times as "
                            "far apart.",
         {param("p4", "traces subtracted from the first of each group", Traces, "1")}},
        {"expand 3D-file", "Interpolates traces and lines in between in a 3D file. Every output trace carries "
                           "the last input trace's field trace number, field record number, acquisition time and "
                           "marker; with nothing to expand the step says which of them it set.",
         {param("p4", "traces per input trace interval", Traces, "2"),
          param("p5", "lines per input line interval", "lines", "2")}},
        {"Kirchhoff migration", "Kirchhoff migration with one velocity.", kirchhoff},
        {"diffraction stack", "Diffraction stack with one velocity.", kirchhoff},
        {"Kirchhoff 2D-veloc", "Kirchhoff migration with velocities varying along the profile (the step's file: "
                               "model list, hyperbola file or raster).",
         kirchhoff2D},
        {"diffraction 2D-veloc", "Diffraction stack with velocities varying along the profile (the step's file).",
         kirchhoff2D},
        {"topography migration", "Kirchhoff migration from an uneven surface (the step's file: the topography).",
         {param("p2", "topography interpolation: 1 by 1/d^2, other values by 1/d", Code, "0"),
          param("p3", "elevations: 2 the receiver z of the trace headers, 3 the same negated, 1 the file negated, "
                      "other values the file",
                Code, "0"),
          param("p4", "summation width", Traces, "40"), param("p5", "migration velocity", Velocity, "0.1"),
          param("p6", "start of the migrated time window", Time, "0"),
          param("p7", "end of the migrated time window", Time, "50"),
          param("x2", "1: trace positions from the receiver x and y of the trace headers", Code, "0")}},
        {"FD-migration", "Finite-difference migration (the step's file: the velocities).",
         {param("p1", "velocity source (see \"Kirchhoff 2D-veloc\")", Code, "0"),
          param("p4", "main frequency of the data", Frequency, "400")}},
        {"timedepth conversion", "Turns the time axis into a depth axis. With p2 = 1 the step reads only p6: it "
                                 "sets p1 := 4, p4 := 0 and p5 := the depth of the last sample at the velocity p6, "
                                 "and the values typed for p1, p4 and p5 are neither read nor judged.",
         {readUnless(param("p1", "velocity source (p2 not 1): 0 model list, 1 hyperbola list, 2 raster of average, 3 "
                                 "of interval velocities",
                           Code, "0"),
                     "p2", {1}),
          param("p2", "1: the constant velocity p6 over the whole record", Code, "1"),
          readUnless(param("p4", "depth of the first output sample (p2 not 1)", Distance, "0"), "p2", {1}),
          readUnless(param("p5", "depth of the last output sample (p2 not 1)", Distance, "2"), "p2", {1}),
          readWhen(param("p6", "constant velocity (p2 = 1)", Velocity, "0.1"), "p2", {1})}},
        {"prestack migration", "Migration of common-shot data before stacking.",
         {param("type", "travel times: 0 constant velocity, 1 2D velocity, 2 curved rays fast, 3 curved rays slow",
                Code, "0"),
          param("p1", "velocity source: 0 model list, 1 hyperbola list, 2 raster, 3 raster averaged", Code, "0"),
          param("p2", "0 depth migration, 1 time migration", Code, "0"),
          param("p3", "offsets: 0 offset 1, 1 offset 2, 2 both", Code, "0"),
          param("p4", "depth of the migrated section", Distance, "5"), param("p5", "constant velocity", Velocity, "0.1"),
          param("p6", "smallest offset used", Distance, "0"), param("p7", "largest offset used", Distance, "100"),
          param("x1", "option bits: 1 Kirchhoff weights, 2 smoothing, 4 semblance", Code, "0"),
          param("x2", "1: migration width limited by the angle x3", Code, "0"),
          param("x3", "largest angle", "degrees", "45"),
          param("x4", "topography: 0 none, 1 altitudes from file, 2 depths from file, 3 altitudes from headers, "
                      "4 depths from headers",
                Code, "0")}},
        {"3D-diffraction stack", "Diffraction stack of a 3D file with one velocity.", kirchhoff3D},
        {"3D-Kirchh. migration", "Kirchhoff migration of a 3D file with one velocity.", kirchhoff3D},
        {"3D-Kirchh. 2D-vel.", "Kirchhoff migration of a 3D file with velocities of the model or hyperbola list.",
         {param("p1", "0 the model list at each trace, 1 the hyperbola list at each trace, 2 and 3 the same once "
                      "at the profile start",
                Code, "0"),
          param("p4", "summation width (across traces and lines)", Distance, "2"),
          param("p6", "start of the migrated time window", Time, "0"),
          param("p7", "end of the migrated time window", Time, "50")}},
        {"fk migration (Stolt)", "Stolt migration in the frequency-wavenumber domain.",
         {param("type", "1 each ensemble alone, other values the whole profile", Code, "0"),
          param("p3", "1: the velocity is doubled", Code, "0"), param("p4", "time extension factor", Factor, "1"),
          param("p5", "migration velocity", Velocity, "0.1"), param("p6", "start of the migrated time window", Time, "0"),
          param("p7", "end of the migrated time window", Time, "50")}},
        {"3D-fk migration", "Stolt migration of a 3D file (trace and line increments above 0, start time 0).",
         {param("p1", "1: weighted by the 3D semblance", Code, "0"), param("p4", "time extension factor", Factor, "1"),
          param("p5", "migration velocity", Velocity, "0.1"),
          readWhen(param("p6", "aperture width of the semblance (p1 = 1)", Distance, "1"), "p1", {1}),
          readWhen(param("p7", "envelope frequency of the semblance (p1 = 1)", Frequency, "100"), "p1", {1})}},
        {"semblance",
         "Coherence along diffraction hyperbolas. The output is written in sample format 1 (\"old 32 bit floating "
         "point\"), whose trace headers hold positions as single floats (map positions to about 0.5 m): the step "
         "says how far they were rounded.",
         semblance},
        {"3D-semblance",
         "Coherence along diffraction hyperbolas of a 3D file. The output is written in sample format 1 (\"old 32 "
         "bit floating point\"), whose trace headers hold positions as single floats (map positions to about 0.5 "
         "m): the step says how far they were rounded.",
         semblance},
        {"rotate 2 components", "Rotates the two horizontal components of each station.", {}},
        {"deconvolution/shap.", "Wiener deconvolution or shaping designed on a time window.",
         {param("type", "desired output: 1 spike, 2 spike at the lag, 3 the shaping wavelet, 4 zero-phase and 5 "
                        "minimum-phase wavelet from the autocorrelation, 6 predictive deconvolution; type 3 is not offered: "
                        "the program has no window that designs the shaping wavelet, so it is refused",
                Code, "1"),
          param("p1", "1: the input's amplitude spectrum is put back after each pass", Code, "0"),
          param("p2", "1: one filter from the mean autocorrelation of all traces", Code, "0"),
          param("p3", "passes (1..99)", "-", "1"), param("p4", "start of the design window", Time, "0"),
          param("p5", "end of the design window", Time, "50"), param("p6", "filter length", Time, "5"),
          param("p7", "lag", Time, "0.4")}},
        {"spectrum spikes", "Suppresses narrow peaks of the amplitude spectrum.",
         {param("type", "0 against the file's mean spectrum, 1 the raw spectrum", Code, "0"),
          param("p4", "passes per trace", "-", "3"), param("p5", "threshold", Percent, "200"),
          param("p6", "band width of a peak", Frequency, "10")}},

        // --- The file group's own steps ---------------------------------------------------------
        {"normalize profiles", "Scales the whole profile by one factor, so that the mean envelope of its traces "
                               "(with p1 = 1 of traces p2..p3) over the window p5..p6 reaches the level p7: the "
                               "levels of the traces keep their ratios to each other. Other types scale sample by "
                               "sample to the second file's curve.",
         {param("type", "0 to the level p7, other values sample by sample to the second file's curve", Code, "0"),
          param("p1", "1: the level measured over traces p2..p3 only", Code, "0"),
          readWhen(param("p2", "first trace measured (p1 = 1)", Traces, "1"), "p1", {1}),
          readWhen(param("p3", "last trace measured (p1 = 1)", Traces, "1"), "p1", {1}),
          param("p5", "start of the level window (and smoothing length)", Time, "0"),
          param("p6", "end of the level window", Time, "50"), param("p7", "level after the step", Amplitude, "1000")}},
        {"normalize 3D-file", "Scales every ensemble of a 3D file to a common level.",
         {param("type", "0 to the file's level, other values sample by sample", Code, "0"),
          param("p5", "start of the level window (and smoothing length)", Time, "0"),
          param("p6", "end of the level window", Time, "50")}},
        {"correct picked phase", "Moves the picks of the input's pick file (in a flow, the flow's input's) to one time.",
         {param("type", "0 every pick to the latest pick's time, 1 relative shifts, 3 down by the pick, 4 up to the "
                        "pick with start time 0",
                Code, "0"),
          readWhen(param("p4", "time of the aligned picks on the new axis (type 0)", Time, "10"), "type", {0})}},
        {"static correction", "Shifts each trace by its value of the edit list.",
         editList({param("type", "0 up, 1 relative to the largest shift, 2 down", Code, "0"),
                   param("p1", "1: the edit list from the project's file \"correct.<NAME>\" (in a flow, <NAME> of the flow's input)", Code, "0"),
                   param("p2", "1: the time delays of the traces are kept", Code, "0")},
                  "edit list: lines \"position time\": a position along the profile in the distance unit (the "
                  "trace there; the traces between two positions take the time interpolated linearly) and a time "
                  "in the time unit on the trace's time axis, counted with its start time; type 0 moves that time "
                  "to the top of the trace (the output is shorter by the smallest time), 2 moves the trace down by "
                  "it, 1 lines the times up with the largest (RunFlow --file)")},
        {"replace", "Replaces the traces of the edit list's ranges by the traces of the same numbers of a second file "
                    "(of the same time increment). Traces of a range beyond the second file's last trace are "
                    "kept.",
         editList({}, "two files: the second profile (a data file with its header) and the edit list, lines "
                      "\"first last\", each a range of trace numbers (RunFlow --file twice)")},
        {"insert profile", "Inserts the traces of a second file (of the same time increment) into the profile.",
         editList({param("p1", "where, without an edit list: 0 after the last trace, 1 at the second file's own "
                               "position along the profile (zero traces fill a gap, before the first trace when it "
                               "starts earlier)",
                         Code, "0")},
                  "the second profile (a data file with its header); as a second file an edit list whose first "
                  "line \"trace 0\" names the trace it follows")},
        {"mix profile", "Combines each trace with the trace of the same number of a second file (of the same time "
                        "increment). Beyond the second file's last trace, sum and difference keep the profile's "
                        "traces, while product, quotient and the larger magnitude go on with the second file's last "
                        "trace.",
         editList({param("type", "0 sum, 1 difference, 2 product, 3 quotient (0 where the second is 0), 4 the larger "
                                 "magnitude; 2 and 3 give 32-bit float output for 16-bit input",
                         Code, "0")},
                  "the second profile (a data file with its header)")},
        {"traceincr-resampling", "Resamples the profile to a new trace increment.",
         {param("type", "1 the traces are kept and only get the new increment", Code, "0"),
          param("p4", "new trace increment", Distance, "0.1")}},
        {"remove range", "Removes a length at the start and at the end of the profile.",
         {param("p4", "length removed at the start", Distance, "1"),
          param("p5", "length removed at the end", Distance, "1"),
          param("p2", "1: the marker of a removed trace goes to the next kept trace that has none", Code, "0"),
          param("p6", "0: the profile start moves by p4", Code, "0")}},
        {"Traceinterpol-3DFile",
         "Gives every line of a 3D file Round(p5 / p4) traces of the trace increment p4, whatever its length: "
         "every line becomes p5 long (with p5 = 10 and p4 = 0.05 every line gets 200 traces 0.05 apart: a line of "
         "5.9 m is stretched, one of 14 m squeezed).",
         {param("type", "1 the traces of a line are kept as they are: a shorter line is filled up with zero traces, "
                        "a longer one cut after Round(p5 / p4) traces; other values resample each line, the input "
                        "trace nearest to each output trace picked or repeated",
                Code, "0"),
          param("p4", "new trace increment", Distance, "0.05"),
          param("p5", "length every line gets (every type): Round(p5 / p4) traces a line", Distance, "10")}},
        {"Shift-3DFile", "Shifts the lines of a 3D file along the lines.",
         {param("p4", "lines shifted: 0 every line, 1 lines with an even number, 2 with an odd number", Code, "1"),
          param("p5", "shift", Distance, "0.1")}},
        {"create 3D-ensembles", "Numbers the traces as lines (ensembles) of a 3D file.",
         editList({param("type", "0 a new line every p4 traces, other values at the edit list's ranges", Code, "0"),
                   readWhen(param("p4", "traces per line (type 0)", Traces, "50"), "type", {0})},
                  "edit list of the line ranges (type not 0)")},
        {"markerinterpol",
         "Interpolates the traces between markers to a fixed trace increment. Alone, the edit list names the "
         "markers: each line a marker's trace and the distance from it to the next marker (without a list every "
         "marker lies p5 before the next). In a flow the markers are found in the input (the run says so): where its "
         "header says its trace headers hold markers, the traces with a marker of at most 100 (and with p1 = 1 the "
         "comment markers above 100); else by a scan of the samples between the times p6 and p7, a marker where a "
         "trace differs from the traces before it by more than p3 times the mean difference and crosses zero at "
         "least p2 times there. Either way a marker closer than type + 1 traces to the one before is left out, and "
         "the edit list gives only the distances, line by line in the order of the markers found.",
         editList({param("type", "1 the markers are kept (in a flow also the spacing of the markers found: one "
                                 "within type traces after the one before is left out)",
                         Code, "0"),
                   param("p1", "in a flow: 1 takes comment markers (above 100) as markers too", Code, "0"),
                   param("p2", "in a flow: the fewest zero crossings of a marker trace in the scanned window", "-",
                         "0"),
                   param("p3", "in a flow: a marker trace differs by more than p3 times the mean difference", Factor,
                         "3"),
                   param("p4", "new trace increment", Distance, "0.05"),
                   param("p5", "distance between markers (without a list)", Distance, "1"),
                   param("p6", "markers added: 1 at the last trace, 2 at the first, 3 both (in a flow also the start "
                               "time of the scanned window)",
                         Code, "3"),
                   param("p7", "1: the profile start is computed back from its end (in a flow also the end time of "
                               "the scanned window)",
                         Code, "0")},
                  "edit list: lines \"trace distance\", a marker's trace and the distance from it to the next "
                  "marker (in a flow only the distances are read, line by line)")},
        {"muting", "Mutes above (or below) the time of each trace in the edit list.",
         editList({param("type", "0 the zone of width p5 above the time, 1 the zone below it", Code, "0"),
                   param("p4", "taper length: the samples within p4 of the time fade in (0: a hard mute)", Time, "2"),
                   param("p5", "width of the muted zone", Time, "10")},
                  "edit list: lines \"position time\": a position along the profile in the distance unit (the trace "
                  "there; the traces between two positions take the time interpolated linearly) and the time of the "
                  "mute in the time unit on the trace's time axis; every trace changes (there is no trace range)")},
        {"fix profile length", "Cuts or pads the profile to a length.",
         {param("p4", "length of the profile", Distance, "20")}},
        {"remove zero traces", "Removes traces whose samples are all zero.", {}},
        {"remove idle traces", "Removes runs of traces recorded without moving.", {}},
        {"extract", "Keeps only the traces of the edit list's ranges.",
         editList({param("p1", "1: the ranges count within each ensemble", Code, "0"),
                   param("p2", "1: the profile start moves to the first kept trace", Code, "0"),
                   param("p4", "in a flow without an edit list: smallest receiver x of the kept traces", Distance, "0"),
                   param("p5", "in a flow without an edit list: largest receiver x", Distance, "0"),
                   param("p6", "in a flow without an edit list: smallest receiver y", Distance, "0"),
                   param("p7", "in a flow without an edit list: largest receiver y", Distance, "0")},
                  editRanges)},
        {"extract_2D", "Keeps only the traces of the edit list's ranges, as \"extract\" does (and is recorded as "
                       "\"extract\"); in a flow it never takes the receiver window.",
         editList({param("p1", "1: the ranges count within each ensemble", Code, "0"),
                   param("p2", "1: the profile start moves to the first kept trace", Code, "0")},
                  editRanges)},
        {"remove", "Removes the traces of the edit list's ranges.",
         editList({param("p1", "1: the ranges count within each ensemble", Code, "0"),
                   param("p2", "1: the marker of a removed trace goes to the next kept trace that has none", Code,
                         "0")},
                  editRanges)},
        {"reverse polarity", "Negates the traces of the edit list's ranges.",
         editList({param("p1", "1: the ranges count within each ensemble", Code, "0")}, editRanges)},
        {"compensate stripes", "Evens out stripes of differing amplitude: multiplies a repeating pattern of samples "
                               "or of whole traces by factors.",
         {param("type", "first sample that changes", Samples, "1"),
          param("p1", "last sample that changes (a number past the trace's end: to its last sample)", Samples,
                "32767"),
          param("p2", "first trace that changes", Traces, "1"),
          param("p3", "last trace that changes (a number past the file's end: to its last trace)", Traces, "32767"),
          param("p4", "factor of the pattern (patterns 6 and 7: of its first set)", Factor, "0.5"),
          param("p5", "second factor (patterns 6 and 7)", Factor, "1"),
          param("p6", "third factor (patterns 6 and 7)", Factor, "1"),
          param("p7", "pattern, its sign the direction (above 0 along the samples, below 0 across the traces): 1 "
                      "every second one (even numbers), 2 to 5 two of every four, 6 and 7 patterns of four and "
                      "eight with the factors p5 and p6 too, 0 none",
                Code, "-1")}},
        {"shift_3D-cuts", "Shifts the lines of a 3D file by the table of cut shifts.", {}},
        {"interpolate", "Replaces the traces of the edit list's ranges by interpolated ones. Run alone it needs "
                        "the edit list; in a flow the edit list is not used (the run says so): with p5 above p4 the "
                        "traces of p4 to p5 are interpolated, otherwise the runs of zero traces of the input.",
         editList({param("p4", "in a flow with p5 above p4: first position of the traces to interpolate", Distance, "0"),
                   param("p5", "in a flow: last position (not above p4: the runs of zero traces instead)", Distance, "0"),
                   param("p6", "in a flow with p5 above p4: step from one range's first trace to the next", Distance,
                         "0"),
                   param("p7", "in a flow with p5 above p4: from each range's first trace to its last", Distance, "0")},
                  editRanges)},
        {"manual gain (x)", "Scales each trace by its value of the edit list.",
         withRange(editList({}, "edit list: lines \"position factor\": a position along the profile in the "
                                "distance unit (the trace there; the traces between two positions take the factor "
                                "interpolated linearly) and the factor the trace is multiplied by (RunFlow --file)"))},
        {"correct for 2 layers", "Shifts each trace for a second layer of another velocity: a trace whose time of "
                                 "the edit list is t moves up by (t - p4) x (1 - p5 / p6).",
         editList({param("p4", "reference time", Time, "0"), param("p5", "velocity of the upper layer", Velocity, "0.1"),
                   param("p6", "velocity of the lower layer", Velocity, "0.1")},
                  "edit list: lines \"position time\": a position along the profile in the distance unit (the "
                  "trace there; the traces between two positions take the time interpolated linearly) and a time "
                  "in the time unit")},
        {"surgical muting", "Mutes along lines of constant velocity through the shot point.",
         withRange({param("type", "0 mutes between the two lines (the later one moved down by p5), 1 a band p5 wide "
                                  "above the later line, 2 a band p5 wide below it, 3 bands of p5 on both sides of "
                                  "each line, 4 mutes above the earlier and below the later line",
                          Code, "0"),
                    param("p4", "taper length", Time, "2"), param("p5", "width of the muted band", Time, "10"),
                    param("p6", "velocity of the first line", Velocity, "0.3"),
                    param("p7", "velocity of the second line", Velocity, "0.1")})},
        {"duplicate", "Writes the traces of the edit list twice.",
         editList({}, "edit list: lines \"trace 0\", the number of a trace written twice (RunFlow --file)")},
        {"insert zero traces", "Inserts zero traces after the traces of the edit list.",
         editList({}, "edit list: lines \"trace length(distance unit)\"")},
        {"swap 2 timeblocks", "Exchanges the two halves of the traces of the edit list's ranges.",
         editList({}, editRanges)},
        {"set to zero", "Sets the traces of the edit list's ranges to zero.", editList({}, editRanges)},
        {"move", "Shifts the traces of the edit list in time.", editList({}, "edit list: lines \"trace shift\": a trace number and its shift in the time unit; a "
                      "positive shift moves the trace down, a negative one up (RunFlow --file)")},

        // --- Whole-file steps of the file group -------------------------------------------------
        {"XFlipProfile", "Reverses the order of the traces.", {}},
        {"XFlip-3DFile", "Reverses the trace order of lines of a 3D file.",
         {param("p4", "lines: 1 even numbers, 2 odd numbers, 3 lines starting with field record 32000, other values "
                      "every line",
                Code, "0")}},
        {"resort-traceheader", "Sorts the traces by a key of their trace headers.",
         {param("type", "key: 1 the acquisition time, other values the distance", Code, "0")}},
        {"resort-group", "Interleaves groups of traces.",
         {param("p4", "number of groups", "-", "2"),
          param("p5", "traces per group: the file's trace count / p4 (the groups hold every trace; the default fits "
                      "400 traces)",
                Traces, "200")}},
        {"XY-Exchange", "Exchanges traces and samples (transposes the profile).", {}},
        {"split file", "Splits the file at the traces of the step's file.",
         editList({param("p6", "ends added to the cut points: 1 the last trace, 2 trace 1, 3 both", Code, "3")},
                  "cut points: one trace number a line")},
        {"Yo-Yo section", "Picks the traces at one position of a Yo-Yo survey.",
         {param("p4", "target position", Distance, "0"), param("p5", "tolerance of the position", Distance, "0.1"),
          param("p6", "traces per line part of the fk filter", Traces, "100"), param("p7", "velocity", Velocity, "0.1")}},
        {"VSP corridor stack", "Stacks a corridor after the first arrival of VSP data (the step's file: its 1D "
                               "model).",
         {param("type", "0 the corridor stack, 1 every aligned trace", Code, "0"),
          param("p1", "0 zeroes the samples before the first arrival", Code, "0"),
          readWhen(param("p2", "copies of the stack trace (type 0)", Traces, "1"), "type", {0}), param("p4", "corridor length", Time, "20"),
          param("p5", "taper length", Time, "2"), param("x1", "1: an fk line-part filter first", Code, "0")}},
        {"suppress multiples", "Subtracts multiples of a picked event (the input's pick file; in a flow, the flow's input's).",
         {param("type", "1 starts with the event itself (order 0)", Code, "0"),
          param("p4", "length of the subtraction window", Time, "10"),
          param("p5", "start of the window before the event", Time, "2"), param("p6", "last order", "-", "2"),
          param("p7", "traces of the running average", Traces, "11")}},
        {"combine files f.CMP", "Combines further files for CMP processing.",
         editList({param("p4", "mode: 0 single shots, 1 zero-offset lines", Code, "0")}, furtherFiles)},
        {"correct 3Dtopography", "Moves the traces of a 3D file for the topography (the step's file).",
         {param("type", "positions: 1 from the trace headers, other values from the file header", Code, "0"),
          param("p1", "elevations: 1 from the trace headers, other values the topography file", Code, "0"),
          param("p2", "interpolation: 1 by 1/d^2, other values by 1/d", Code, "0"),
          param("p3", "1 delays by the height above the lowest point, other values below the highest", Code, "0"),
          param("p4", "offset subtracted from the topography's x", Distance, "0"),
          param("p5", "offset subtracted from the topography's y", Distance, "0"),
          readWhen(param("p6", "reference elevation (x4 = 1)", Distance, "0"), "x4", {1}), param("p7", "velocity", Velocity, "0.1"),
          param("x1", "1: the profile is first projected on the x or y axis", Code, "0"),
          param("x2", "1 (with x1): equidistant traces afterwards", Code, "0"),
          param("x3", "1: no time shift (only the projection and header work)", Code, "0"),
          param("x4", "1: the reference elevation is p6", Code, "0")}},
        {"merge files", "Merges further files into one.", editList(mergeModes, furtherFiles)},
        {"merge in timedir.", "Joins files one below the other in time.",
         editList({param("type", "1 the files of the list, other values the files found by name (LINE0..LINE9; in a "
                                 "flow by the flow's input)",
                         Code, "0")},
                  "type 1: list of further files: a text file naming one data file a line, joined below the input "
                  "in the list's order (RunFlow --file; the Run step window's step file)")},
        {"make equidist.traces", "Interpolates (or stacks) traces to equal distances. In a flow the output range is "
                                 "the input's smallest to largest trace distance in place of p5 and p6 (the run says "
                                 "so).",
         {param("type", "1 stacks the traces within a bin, other values interpolate", Code, "0"),
          param("p1", "1: traces shifted by their time delays first", Code, "0"),
          param("p4", "new trace increment", Distance, "0.05"), param("p5", "first output position", Distance, "0"),
          param("p6", "last output position", Distance, "20"), readWhen(param("p7", "bin width (type 1)", Distance, "0.05"), "type", {1})}},
        {"fk filter", "fk filter of the profile with the polygon of the fk filter file.",
         [&] {
             Params p = fkMask;
             p.push_back(readWhen(param("p7", "exponent (x1 = 5)", "-", "1"), "x1", {5}));
             p.push_back(param("x1", "5 random-noise suppression, other values the polygon", Code, "0"));
             return p;
         }()},
        {"fk filter-lineparts", "fk filter of the profile in parts of p1 traces.", lineParts},
        {"fk filter-sequence", "fk filter of the profile in parts of p1 traces. In a flow it runs as \"fk filter\" "
                               "over the whole profile, p1 the input's trace count (the run says so).",
         lineParts},
        {"fk spectrum", "fk spectrum of a window of the profile. Its output is the spectrum image: an \"fk filter\" "
                        "after it in one flow filters that image, not the profile.",
         fkWindow},
        {"dispersion curve", "Phase velocity against frequency.",
         {param("p4", "smallest velocity", Velocity, "0.05"), param("p5", "largest velocity", Velocity, "0.3"),
          param("p6", "velocity step", Velocity, "0.005"), param("p7", "highest frequency", Frequency, "1000"),
          param("x1", "0 from the fk spectrum, 1 from trace spectra (slowness axis)", Code, "0")}},
        {"2D-Walsh spectrum", "Two-dimensional Walsh spectrum of a window of the profile.", fkWindow},
        {"fk-antenna char.", "Antenna characteristic in the fk domain.",
         {param("type", "0 shows the spectrum, 1 multiplies the data, 2 divides them", Code, "0"),
          param("p1", "1: linear interpolation of the angle", Code, "0"), param("p4", "velocity", Velocity, "0.1")}},
        {"3D-project/reconstr.", "Projects a 3D file on three planes and rebuilds it from the strong parts.",
         {param("type", "cell size in wavelengths (1..10)", "-", "4"),
          param("p1", "projections: 0 all three, 1 x,y, 2 x,time, 3 y,time", Code, "0"),
          param("p4", "nominal frequency", Frequency, "400"), param("p5", "velocity", Velocity, "0.1"),
          param("p6", "threshold of the time projection", Factor, "2"),
          param("p7", "threshold of the lateral projections", Factor, "2")}},
        {"2D-Walsh filter", "Walsh filter with the polygon of the step's file (lines \"column time\" of the "
                            "coefficient image): it runs on the coefficient image of a \"2D-Walsh spectrum\" just "
                            "before it and writes the window that step transformed (or filters every timeslice of a "
                            "3D file).",
         [&] {
             Params p = walshMask;
             p.push_back(param("x3", "1: every timeslice of a 3D file (its line increment above 0)", Code, "0"));
             return p;
         }()},
        {"speckle filter", "Speckle filter of the profile (or of every timeslice of a 3D file).",
         {param("type", "filter kind (0..6)", Code, "0"), param("p4", "window length", "points", "5"),
          param("p5", "noise scale: the noise's coefficient of variation is taken as 0.04 x p5^2 (0 or less: "
                      "0.01)",
                Factor, "5"),
          param("x3", "1: every timeslice of a 3D file", Code, "0")}},
    };
}

bool lessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

void addOnce(std::vector<std::string>& labels, const std::string& label)
{
    if (std::find(labels.begin(), labels.end(), label) == labels.end()) labels.push_back(label);
}

// Every label of the runners, once.
std::vector<std::string> runnerLabels()
{
    std::vector<std::string> labels = RunnerStepLabels(0);
    for (const std::string& label : RunnerStepLabels(10)) addOnce(labels, label);
    return labels;
}

const std::map<std::string, Description>& descriptionsByLabel()
{
    static const std::map<std::string, Description> byLabel = [] {
        std::map<std::string, Description> m;
        for (Description& d : descriptions()) m.emplace(d.Label, std::move(d));
        return m;
    }();
    return byLabel;
}

int parameterOrder(const std::string& name)
{
    static const std::vector<std::string> order = {"file", "type", "p1", "p2", "p3", "p4", "p5", "p6", "p7",
                                                   "x1",   "x2",   "x3", "x4", "f1", "f2", "f3", "f4"};
    const auto at = std::find(order.begin(), order.end(), name);
    return static_cast<int>(at - order.begin());
}

// The steps whose output is float samples also from a 16-bit input: the trace filters whose
// results 16-bit samples cannot hold (FilterOutputSampleFormat) and the whole-file steps that
// write their results as floats.
bool writesFloatFromIntegers(const std::string& label)
{
    return FilterOutputSampleFormat(label, 0, 0) != 0 || label == "semblance" || label == "3D-semblance" ||
           label == "2D-Walsh spectrum";
}

std::vector<StepReferenceEntry> buildTable()
{
    std::vector<StepReferenceEntry> table;
    for (const std::string& label : runnerLabels()) {
        StepReferenceEntry e;
        e.Label = label;
        if (TraceStepRunsLabel(label)) e.GroupCodes.push_back(0);
        if (FileStepKnowsLabel(label)) e.GroupCodes.push_back(10);
        e.GroupCode = e.GroupCodes.front();
        const auto d = descriptionsByLabel().find(label);
        if (d != descriptionsByLabel().end()) {
            e.Purpose = d->second.Purpose;
            if (writesFloatFromIntegers(label)) e.Purpose += " " + std::string(StepFloatOutputText);
            e.Parameters = d->second.Parameters;
            std::stable_sort(e.Parameters.begin(), e.Parameters.end(),
                             [](const StepParameterInfo& a, const StepParameterInfo& b) {
                                 return parameterOrder(a.Name) < parameterOrder(b.Name);
                             });
        }
        table.push_back(std::move(e));
    }
    std::sort(table.begin(), table.end(),
              [](const StepReferenceEntry& a, const StepReferenceEntry& b) { return lessIgnoringCase(a.Label, b.Label); });
    return table;
}

std::string groupText(const StepReferenceEntry& e)
{
    std::string text;
    for (int g : e.GroupCodes) text += (text.empty() ? "" : " or ") + std::to_string(g);
    return text;
}

// A text as Markdown shows it literally (no tags, emphasis, links or table cells).
std::string markdownText(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (std::string_view("\\`*_[]<>|").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string unitText(const StepParameterInfo& p) { return p.Unit == "-" || p.Unit.empty() ? "" : " [" + p.Unit + "]"; }

} // namespace

std::vector<std::string> RunnerStepLabels(int GroupCode)
{
    std::vector<std::string> labels;
    const StepRunnerKind kind = GroupCode == 10 ? StepRunnerKind::FileStep : StepRunnerKind::TraceStep;
    if (GroupCode == 10) {
        for (const std::string& label : FileStepFrameLabels()) addOnce(labels, label);
    } else {
        for (const std::string& label : TraceFilterLabels())
            if (TraceStepRunsLabel(label)) addOnce(labels, label);
        for (const std::string& label : TraceStepWholeFileLabels()) addOnce(labels, label);
    }
    for (const StepTableRow& row : WholeFileStepTable())
        if (row.Runner == kind) addOnce(labels, row.Label);
    return labels;
}

const std::vector<StepReferenceEntry>& StepReferenceTable()
{
    static const std::vector<StepReferenceEntry> table = buildTable();
    return table;
}

std::optional<StepReferenceEntry> FindStepReference(const std::string& Label)
{
    for (const StepReferenceEntry& e : StepReferenceTable())
        if (e.Label == Label) return e;
    return std::nullopt;
}

std::vector<std::string> UndescribedStepLabels()
{
    std::vector<std::string> missing;
    for (const std::string& label : runnerLabels())
        if (!descriptionsByLabel().count(label)) missing.push_back(label);
    return missing;
}

std::vector<std::string> UnknownDescribedLabels()
{
    const std::vector<std::string> known = runnerLabels();
    std::vector<std::string> unknown;
    for (const auto& [label, d] : descriptionsByLabel())
        if (std::find(known.begin(), known.end(), label) == known.end()) unknown.push_back(label);
    return unknown;
}

std::string StepReferenceListing()
{
    std::ostringstream out;
    for (const StepReferenceEntry& e : StepReferenceTable()) {
        out << e.Label << "  group " << groupText(e) << "\n";
        out << "    " << e.Purpose << "\n";
        if (e.Parameters.empty()) out << "    (no parameters)\n";
        for (const StepParameterInfo& p : e.Parameters) {
            const std::string valid = StepParameterRangeText(e.Label, p.Name);
            out << "    " << p.Name << "  " << p.Meaning << unitText(p) << " (default: " << p.Default
                << (valid.empty() ? "" : "; valid: " + valid) << ")\n";
        }
        for (const std::string& rule : StepParameterOrderTexts(e.Label)) out << "    order: " << rule << "\n";
    }
    return out.str();
}

std::string StepReferenceMarkdown()
{
    std::ostringstream out;
    out << "# Processing steps\n\n"
           "Generated by `RunFlow --list --markdown` from the step runners' tables; do not edit.\n\n"
           "A step line of a flow (`RunFlow --write`, `RunFlow --step`) is\n\n"
           "    label group type p1 p2 p3 p4 p5 p6 p7 [x1 x2 x3 x4] [f1 f2 f3 f4]\n\n"
           "`group` is 0 (trace steps) or 10 (file steps): a label that both runners know runs under the "
           "one its group names first. `type` is the step's type code; p1..p3 and x1..x4 are integers, "
           "p4..p7 real numbers, f1..f4 bytes. Parameters a step does not read are written as 0. Times are in "
           "the file's time unit (ns for radar data), frequencies in the matching unit (MHz for ns data, kHz for "
           "us data, Hz for ms data, GHz for ps data), distances and velocities in the file's units (m, m/ns). \"file\" is what the step reads from "
           "the file named with `--file`. The defaults are values to start from. \"valid\" is what the step "
           "can use and \"Order\" how some numbers must follow each other: a step with a number outside them is "
           "refused, naming the number and its value, before it writes anything. p4..p7 of every step are "
           "finite numbers (\"inf\" or \"nan\" is refused), and so is a header value of the input that no "
           "record holds (a count of 0 or fewer traces, an increment, start or coordinate that is no finite "
           "number or beyond single precision). A step whose 16-bit output "
           "cannot hold some samples (magnitudes above 32760) clips them and says how many, in its message and "
           "in the history of the output's header (an entry \"clipped samples\": p4 the count, p5 the limit, "
           "p6 the share in %). A step that runs but leaves its output as its input says so when it ends "
           "(\"traces copied unchanged\": a window that holds one sample or none, a start after the last "
           "sample, a gain of 1, no noise, a diffraction stack whose every output trace is its input trace), "
           "and so does a band filter whose band lies wholly above the Nyquist "
           "frequency or below the lowest frequency of the traces (1 / their length): \"band 0.01-0.2 Hz lies "
           "below the lowest frequency 1 Hz of 1000 ms traces - nothing passes\" (the band-passes write 0, "
           "the band stop removes nothing, the whitening passes the trace unwhitened). The Butterworth band-pass "
           "(\"bandpassfrequency\" of type 2) says so too when its corners p5 and p6 fall within one frequency "
           "step of its transform (1 / the trace's length, padded to a power of two): \"band 100-110 MHz is "
           "narrower than the frequency step 19.53125 MHz of 51.2 ns traces: it lies within the step "
           "97.65625-117.1875 MHz - every frequency passes unweighted\".\n\n"
           "For example, a dewow over 5 ns followed by an AGC over 8 ns:\n\n"
           "    subtract-mean(dewow) 0 0 0 0 0 5 0 0 0\n"
           "    AGC-Gain 0 0 0 0 0 8 1 100 0\n\n";
    for (const StepReferenceEntry& e : StepReferenceTable()) {
        out << "## " << markdownText(e.Label) << "\n\n";
        out << "Group " << groupText(e) << ". " << markdownText(e.Purpose) << "\n\n";
        if (e.Parameters.empty()) {
            out << "No parameters.\n\n";
            continue;
        }
        out << "| parameter | meaning | unit | default | valid |\n|---|---|---|---|---|\n";
        for (const StepParameterInfo& p : e.Parameters)
            out << "| " << p.Name << " | " << markdownText(p.Meaning) << " | " << markdownText(p.Unit) << " | "
                << markdownText(p.Default) << " | " << markdownText(StepParameterRangeText(e.Label, p.Name)) << " |\n";
        out << "\n";
        for (const std::string& rule : StepParameterOrderTexts(e.Label))
            out << "Order: " << markdownText(rule) << ".\n\n";
    }
    return out.str();
}
