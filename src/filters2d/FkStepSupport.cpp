/*
 * Shared groundwork for the fk steps: checks a step's input, loads a trace and sample window into
 * the global ProfileArray2D, and writes spectra as data files with synthetic trace headers. A
 * spectrum step runs LoadFkWindow first, then sets the global header values to the image's axes,
 * and then passes a fill callback to one of the image writers, which calls it once per output
 * trace. Much of the data travels through globals such as SamplesPerTrace, TimeIncrement and
 * StepResultDataFilePath. Several functions therefore change a global around a call and put it
 * back, and the order of assignments matters.
 */
#include "filters2d/FkStepSupport.h"

#include "processing/StepInputName.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "state/HeaderTitles.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "processing/StepFiles.h"
#include "processing/ProcessingSequences.h"
#include "processing/fk/ProfileWindow.h"
#include "processing/fk/StoltRemap.h"
#include "state/SlotHeaderReload.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

std::string FrequencyUnitOfTime(const std::string& timeDimension)
{
    // Only the first two characters decide, and any unit not matched below, ns included, ends as
    // MHZ.
    const std::string two = timeDimension.substr(0, 2);
    if (two == "MS" || two == "ms") return "HZ";
    // The micro sign is the single byte B5 here, so sign and letter together fill the two
    // characters compared.
    if (two == "\xB5s") return "KHZ";
    if (two == "ps") return "GHZ";
    return "MHZ";
}

std::string WavenumberUnitOfDistance(const std::string& distanceDimension)
{
    return distanceDimension == "INCH" || distanceDimension == "FOOT" ? "1/FOOT" : "1/METER";
}

// Sample count, start position and trace increment come from the globals, so the image's axes must
// be set before the first header is filled. Index counts from 1, which puts trace 1 exactly at
// ProfileStartPosition.
void FillSpectrumTraceHeader(TraceHeader& Header, int index)
{
    std::memset(static_cast<void*>(&Header), 0, sizeof(TraceHeader));
    Header.TraceNumber = index;
    Header.EnsembleNo = index;
    Header.ExtraInt1 = index;
    Header.ExtraInt3 = index;
    Header.FieldRecordNo = 1;
    Header.ExtraInt2 = 1;
    Header.SamplesInTrace = SamplesPerTrace;
    Header.Distance = ProfileStartPosition + (index - 1) * static_cast<double>(TraceIncrement);
}

// Complex values lie in neighbouring columns counted from 1: pair 3 is columns 5 and 6.
float FkModulus(const ProfileArray& Array, int row, int pair)
{
    return std::hypot(Array(row, 2 * pair - 1), Array(row, 2 * pair));
}

// Takes only the first column of the pair, the real part. Rows or pairs outside the array give
// zeros, and samples[0] is left untouched, so the buffer needs Count + 1 values.
void FkArrayTrace(const ProfileArray& Array, int pair, int Count, float* samples)
{
    const bool inside = pair >= 1 && 2 * pair <= Array.columns();
    for (int r = 1; r <= Count; ++r) samples[r] = inside && r <= Array.rows() ? Array(r, 2 * pair - 1) : 0.0f;
}

// The sample format is a global, so it is switched for this one read. Putting it back lets a
// caller alternate between inputs of different formats while its output format stays in force.
void ReadTraceInFormat(RecordFile& in, int format, float* samples, int Count)
{
    const int outputFormat = SampleFormat;
    SampleFormat = format;
    ReadTraceRecord(in, samples, Count);
    SampleFormat = outputFormat;
}

bool LoadFkWindow(const std::string& Label, int FirstTrace, int LastTrace, int FirstSample, int LastSample, int Mode,
                  FkWindowLoad& Load, bool& Error, bool OnlyFirstTrace, bool HalfSpectrum, bool RowsOnly)
{
    Error = false;
    // The lower limits count as at least 1 for this test only; the load below gets them unchanged.
    // Traces 0 to 1 are refused, since 1 >= 1, while 1 to 2 pass.
    if (std::max(FirstTrace, 1) >= LastTrace || std::max(FirstSample, 1) >= LastSample) {
        ShowErrorOK("trace or sample window of " + SlotFileName[1] + " holds less than 2 traces or samples - " +
                    "processing step " + Label + " not possible");
        Error = true;
        return false;
    }
    if (FkDistanceStep(TraceIncrement, true) <= 0.0f) {
        ShowErrorOK("trace increment of " + StepInputNameForMessages() + " is not above 0 - processing step " + Label +
                    " not possible");
        Error = true;
        return false;
    }
    // Time slices and depth sections: the sample step in thousandths of a metre.
    const float timeIncrement = TimeIncrement;
    // A step of 0.05 METER becomes 50, and so does one of 5 CM. The increments returned in Load
    // follow from this scaled step.
    if (TimeDimension == "METER") TimeIncrement = timeIncrement * 1000.0f;
    else if (TimeDimension == "CM") TimeIncrement = timeIncrement * 10.0f;
    const int typeCode = CurrentStepParameters.TypeCode;
    if (OnlyFirstTrace) CurrentStepParameters.TypeCode = 1;
    LoadProfileTransformFk2D(FirstTrace, LastTrace, FirstSample, LastSample, OnlyFirstTrace ? 1 : 0, Load.MaxAmplitude,
                             Load.FrequencyIncrement, Load.WavenumberIncrement, Load.TimeStep, Load.NX, Load.NT,
                             ProfileArray2D, Error, FkTaperSwitch, Mode, HalfSpectrum, RowsOnly);
    // Both globals are put back before Error is looked at, so a failed load leaves them as they
    // were too.
    CurrentStepParameters.TypeCode = typeCode;
    TimeIncrement = timeIncrement;
    // After success the array stays filled and the caller has to release it.
    if (Error) ProfileArray2D.release();
    return !Error;
}

bool CreateNamedStepOutput(ReplacementOutput& out, const std::string& file, int traces, bool& Error)
{
    const std::string target = StepResultDataFilePath;
    StepResultDataFilePath = file;
    const bool created = CreateStepOutput(out, traces, Error);
    StepResultDataFilePath = target;
    return created;
}

namespace {

// The records of a spectral image into the created output `out`.
bool writeSpectrumRecords(ReplacementOutput& out, int traces, const SpectrumTraceFill& fill, bool& Error)
{
    const int samples = SamplesPerTrace;
    const auto record = std::make_unique<TraceImage>();
    std::vector<float> trace(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f);
    ProgressBegin(traces, StepProgressInterval);
    for (int h = 1; h <= traces; ++h) {
        // Cleared for every trace because a fill may skip samples, as the dispersion image does
        // for wavenumbers outside the array; otherwise values of the previous trace would remain.
        // Samples start at index 1.
        std::fill_n(trace.begin(), samples + 1, 0.0f);
        fill(h, trace.data());
        FillSpectrumTraceHeader(*record, h);
        WriteTraceRecord(out.file, trace.data(), *record, samples, "", 0, Error);
        if (Error) return false;
        ShowStepProgress(h, traces);
    }
    return true;
}

} // namespace

bool WriteSpectrumImage(const std::string& file, int traces, const SpectrumTraceFill& fill, bool& Error)
{
    ReplacementOutput out(file);
    if (!CreateNamedStepOutput(out, file, traces, Error)) return false;
    ProjectDriveNumber = DriveNumberOf(file);
    // The commit is reached only when every record was written.
    return writeSpectrumRecords(out, traces, fill, Error) && CommitStepOutput(out, Error);
}

bool WriteSpectrumImagePair(int traces, const SpectrumTraceFill& fill, bool& Error,
                            const std::function<void()>& recordStep)
{
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return false;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    if (!writeSpectrumRecords(out, traces, fill, Error)) return false;
    NumberOfTraces = traces;
    return CommitStepOutputPair(out, Error, recordStep);
}

int SetWindowHeaderValues(int t1, int t2, int s1, int s2)
{
    // Limits are inclusive and count from 1; a reversed window still gives one trace.
    const int traces = std::clamp(t2 - t1 + 1, 1, 1048576);
    SamplesPerTrace = static_cast<std::uint16_t>(std::clamp(s2 - s1 + 1, 1, MaxSamplesPerTrace));
    NumberOfTraces = traces;
    // Moves the current start, so a second call for the same window would shift it again.
    StartTime += (s1 - 1) * static_cast<double>(TimeIncrement);
    // Needs the new sample count and start: samples 101 to 200 at 0.5 from start 0 give start 50
    // and end 99.5.
    TimeRange = static_cast<float>((SamplesPerTrace - 1) * static_cast<double>(TimeIncrement) + StartTime);
    // The start coordinate of the profile direction (X, Y, or Z for any other letter).
    const char axis = AxisLetter(ProfileDirection);
    AxisRange range = AxisRangeOf(axis == 'X' || axis == 'Y' ? axis : 'Z');
    *range.start += (t1 - 1) * static_cast<double>(TraceIncrement);
    *range.end = *range.start + (traces - 1) * static_cast<double>(TraceIncrement);
    return traces;
}

bool ReturnToSpectrumSource(const std::string& source, bool& Error)
{
    // The output named after the image (the filter run on the image alone) is named after the
    // profile; one a flow gave the step (a work pair, or the flow's output named after its
    // input) stays.
    const std::string givenData = StepResultDataFilePath, givenHeader = StepResultParameterFilePath,
                      givenBase = GeneratedVelocityFileName;
    // Must run while slot 1 still names the image: the names it generates show whether the given
    // output was merely derived from the image. It overwrites the globals, hence the copies taken
    // above.
    MakeProcessedFileNames();
    const bool namedAfterImage = SameDataFile(StepResultDataFilePath, givenData);
    StepResultDataFilePath = givenData, StepResultParameterFilePath = givenHeader;
    GeneratedVelocityFileName = givenBase;
    SlotFileName[1] = source;
    ReloadSlotParameterFile(1);
    ParameterFilePath = ProjectDirectory + "/PROCDATA/PROCESS.PAR";
    if (ParameterReadFailed) {
        Error = true;
        return false;
    }
    // Slot 1 now holds the profile, so new names derive from it. Within a running sequence, a name
    // not derived from the image is kept.
    if (namedAfterImage || !SequenceRunning) MakeProcessedFileNames();
    if (StepOutputIsInput(Error)) return false;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    return true;
}

bool WriteFkAmplitudeImage(const FkWindowLoad& Load, bool& Error, const std::function<void()>& recordStep)
{
    const int NX = Load.NX, NT = Load.NT;
    const float dk = Load.WavenumberIncrement;
    // Both units are derived from the profile's dimensions, which are overwritten further down.
    const std::string frequencyUnit = FrequencyUnitOfTime(TimeDimension);
    const std::string wavenumberUnit = WavenumberUnitOfDistance(DistanceDimension);
    NumberOfTraces = NX;
    SamplesPerTrace = static_cast<std::uint16_t>(NT / 2);
    TimeIncrement = Load.FrequencyIncrement;
    TraceIncrement = dk;
    StartTime = 0.0;
    // With NX = 8 and dk = 0.5, half is 2 and the axis runs from -2 to 1.5, with zero at trace 5.
    const float half = dk * static_cast<float>(NX / 2);
    SetProfileDirectionRangeFromSingle(-half, static_cast<float>(NX - 1) * dk - half);
    DistanceDimension = wavenumberUnit;
    UserAxisText1 = "KX [" + wavenumberUnit + "]";
    TimeDimension = frequencyUnit;
    SetFrequencyAxisTitle(false);
    return WriteSpectrumImagePair(NX, [&](int h, float* samples) {
        const int pair = FkImageColumnPair(h, NX);
        for (int m = 1; m <= NT / 2; ++m) samples[m] = FkModulus(ProfileArray2D, FkImageRow(m, NT), pair);
    }, Error, recordStep);
}

// Returns true when the step must stop, with an accepted velocity left in Velocity otherwise.
bool StoltStepRefused(const std::string& Label, const StepParameterCells& Cells, bool Doubled, double& Velocity,
                      bool& Error)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return true;
    if (StartTime != 0.0) {
        ShowErrorOK("start time within fileheader must be 0");
        Error = true;
        return true;
    }
    // The remapping reads the velocity of the running step.
    if (Doubled) CurrentStepParameters.p3 = Cells.P3;
    // Has to precede StoltVelocity, which is not handed the cells.
    CurrentStepParameters.p5 = Cells.P5;
    if (!StoltVelocity(Doubled, Velocity)) {
        ShowErrorOK("velocity <= 0");
        Error = true;
        return true;
    }
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    Error = false;
    return false;
}
