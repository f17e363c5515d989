#pragma once
// What the fk steps share: the unit texts of spectral output, the synthetic trace header of
// spectral images, the layout of the fk amplitude image over the fk array, the window load
// with the steps' meaning of its arguments, and the writing of an image file.
//
// Image layout. The fk array (ProfileArray2D, rows 1..NT, column pairs 1..NX) holds after the
// forward transform frequency index row - 1 and wavenumber index pair - 1, indices above half
// the length standing for negative ones. The amplitude image shows NX traces of NT/2 samples:
// image trace h is wavenumber (h - 1 - NX/2) x dk, image sample m is frequency (m - 1) x df of
// the half of the spectrum that holds exp(+i omega t) (frequency index -(m - 1)). Partners
// under the Hermitian symmetry of real data: row j and row NT - j + 2, column pair c and pair
// NX - c + 2 (row 1 and pair 1 are their own).

#include "base/SharedState.h"
#include "processing/WholeFileStep.h"
#include "processing/fk/FkArrays.h"

#include <cstdint>
#include <functional>
#include <string>

// The frequency unit of spectra of data in a time unit, from its first two letters: "MS" or
// "ms" "HZ", "µs" "KHZ", "ps" "GHZ", anything else "MHZ".
std::string FrequencyUnitOfTime(const std::string& timeDimension);
// The wavenumber unit of a distance unit: "1/FOOT" for "INCH" and "FOOT", else "1/METER".
std::string WavenumberUnitOfDistance(const std::string& distanceDimension);

// The header of spectral output trace `index` (1-based): trace number, ensemble number and the
// spare integers at offsets 16 and 24 := index; field record number and the spare integer at
// offset 20 := 1; samples := SamplesPerTrace; distance := ProfileStartPosition + (index - 1) x
// TraceIncrement; every other field 0 (the gain too).
void FillSpectrumTraceHeader(TraceHeader& Header, int index);

// Row of the fk array that image sample m (1..NT/2) shows.
inline int FkImageRow(int m, int NT) { return m == 1 ? 1 : NT - m + 2; }
// Column pair of the fk array that image trace h (1..NX) shows.
inline int FkImageColumnPair(int h, int NX) { return h <= NX / 2 ? h + NX / 2 : h - NX / 2; }
// The image trace of the opposite wavenumber.
inline int FkMirrorImageTrace(int h, int NX) { return h == 1 ? 1 : NX - h + 2; }
// The Hermitian partners of a row and of a column pair.
inline int FkPartnerRow(int j, int NT) { return j == 1 ? 1 : NT - j + 2; }
inline int FkPartnerColumnPair(int c, int NX) { return c == 1 ? 1 : NX - c + 2; }
// |element| of row `row`, column pair `pair`.
float FkModulus(const ProfileArray& Array, int row, int pair);

// The sizes and increments of one load.
struct FkWindowLoad {
    int NX = 0, NT = 0;
    float FrequencyIncrement = 0.0f, WavenumberIncrement = 0.0f, TimeStep = 0.0f, MaxAmplitude = 0.0f;
};

// Loads traces FirstTrace..LastTrace, samples FirstSample..LastSample of SlotFileName[1] into
// ProfileArray2D and transforms it (LoadProfileTransformFk2D, no trace limit, taper
// FkTaperSwitch). The time step of data whose time axis is a distance ("METER", "CM": time
// slices, depth sections) is taken in thousandths of a metre, so that frequencies come out per
// metre as wavenumbers do. A window without two traces and two samples and a trace increment
// not above 0 are refused with a message naming the step; false (Error set) when the load
// failed. With OnlyFirstTrace, window traces after the first load as zeros; HalfSpectrum and
// RowsOnly as LoadProfileTransformFk2D takes them.
bool LoadFkWindow(const std::string& Label, int FirstTrace, int LastTrace, int FirstSample, int LastSample, int Mode,
                  FkWindowLoad& Load, bool& Error, bool OnlyFirstTrace = false, bool HalfSpectrum = false,
                  bool RowsOnly = false);

// samples[1..Count] := the real parts of rows 1..Count of column pair `pair` (0 beyond the
// array's rows or pairs): one trace of the profile after the inverse transform.
void FkArrayTrace(const ProfileArray& Array, int pair, int Count, float* samples);

// Reads the next record of `in` (records of sample format `format`) into CurrentTraceHeader and
// samples[1..Count], whatever SampleFormat says for the output.
void ReadTraceInFormat(RecordFile& in, int format, float* samples, int Count);

// The header of a trace read ahead of its output: CurrentTraceHeader as a read left it (the
// header fields and sample slot 0) is taken, and put back before the output record is written
// from it, so that the record is the one written right after the read (the rest of a record
// is its samples).
struct ReadAheadHeader {
    TraceHeader Fields{};
    std::int16_t SlotZero = 0;
    void take()
    {
        Fields = CurrentTraceHeader;
        SlotZero = CurrentTraceHeader.IntSamples[0];
    }
    void putBack() const
    {
        static_cast<TraceHeader&>(CurrentTraceHeader) = Fields;
        CurrentTraceHeader.IntSamples[0] = SlotZero;
    }
};

// Creates `out` for `file` (CreateStepOutput with that name) for `traces` records of the current
// header's size.
bool CreateNamedStepOutput(ReplacementOutput& out, const std::string& file, int traces, bool& Error);

// Fills samples[1..SamplesPerTrace] (cleared before) of image trace `trace`.
using SpectrumTraceFill = std::function<void(int trace, float* samples)>;

// Writes `traces` traces of the current header's SamplesPerTrace and SampleFormat to `file`
// (beside it, then in its place), each with the synthetic spectral header, progress every 50
// traces: an image rewritten under its own, unchanged header. False, with Error set and after
// the message, when it could not be written; an older file of the name stays as it was.
bool WriteSpectrumImage(const std::string& file, int traces, const SpectrumTraceFill& fill, bool& Error);
// The same for the step's output StepResultDataFilePath, which takes its place together with
// its header (NumberOfTraces := traces, the step recorded by recordStep): CommitStepOutputPair.
bool WriteSpectrumImagePair(int traces, const SpectrumTraceFill& fill, bool& Error,
                            const std::function<void()>& recordStep);

// Header values of the window of traces t1..t2 and samples s1..s2 of the current header's
// profile: SamplesPerTrace within 1..65000, NumberOfTraces within 1..1048576 (returned), start
// time moved by s1 - 1 time increments, TimeRange recomputed, start coordinate of the profile
// direction moved by t1 - 1 trace increments and its end at the last trace.
int SetWindowHeaderValues(int t1, int t2, int s1, int s2);

// Back to the profile a spectrum image was made of: `source` becomes the data file of slot 1,
// its header is read and output names made from the image are made from it (names a flow gave
// the step stay). False, with Error set, when the
// header could not be read or the output would be the input (after the frame's message).
bool ReturnToSpectrumSource(const std::string& source, bool& Error);

// The fk amplitude image of ProfileArray2D after a load (image layout above) written to
// StepResultDataFilePath: NX traces of NT/2 samples, increments dk and df, profile from
// -dk NX/2, wavenumber and frequency units and axis titles, put in place with its header
// (WriteSpectrumImagePair, the step recorded by recordStep). False (Error set) when the pair
// was not put in place.
bool WriteFkAmplitudeImage(const FkWindowLoad& Load, bool& Error, const std::function<void()>& recordStep);

// The start of the Stolt steps: the frame's checks (time increment, output name), start time 0
// ("start time within fileheader must be 0") and a velocity p5 above 0 ("velocity <= 0"), which
// the running step takes over (with p3 where Doubled: p3 = 1 doubles it); Velocity := the
// velocity in the file's velocity unit. True, with Error set, when the step is refused;
// otherwise Error is cleared and the output's drive noted.
bool StoltStepRefused(const std::string& Label, const StepParameterCells& Cells, bool Doubled, double& Velocity,
                      bool& Error);
