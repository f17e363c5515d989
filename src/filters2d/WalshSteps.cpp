/*
 * Turns a window of the profile into Walsh coefficients, stores them as an image, weights them by
 * a polygon and transforms them back into filtered traces. The spectrum step leaves its
 * coefficients in the shared ProfileArray2D and describes them in WalshSpectrumLeft; the filter
 * step accepts them only if array, size and image still match, so the two must run one after the
 * other. On a timeslice the filter does load, weighting and back transform in one call and needs
 * no earlier spectrum. The header variables are shared state that changes between these stages, so
 * values needed later are copied to locals first.
 */
#include "filters2d/WalshSteps.h"

#include "base/SampleNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "filters2d/FkFilterSteps.h"
#include "filters2d/FkStepSupport.h"
#include "platform/MessageDialogs.h"
#include "processing/StepFiles.h"
#include "processing/fk/PolygonMasks.h"
#include "processing/fk/WalshArrays.h"
#include "state/PlotSettings.h"
#include "state/SlotHeaderReload.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Loads and transforms traces t1..t2, samples s1..s2 of slot 1 into ProfileArray2D.
bool loadWalshWindow(const std::string& Label, int t1, int t2, int s1, int s2, int& NX, int& NT, bool ShowStatus,
                     bool& Error)
{
    Error = false;
    // The starts are raised to 1 before the comparison, so traces 0..1 count as a single trace and
    // are refused.
    if (std::max(t1, 1) >= t2 || std::max(s1, 1) >= s2) {
        ShowErrorOK("trace or sample window of " + SlotFileName[1] + " holds less than 2 traces or samples - " +
                    "processing step " + Label + " not possible");
        Error = true;
        return false;
    }
    float amplitude = 0.0f, sampleStep = 0.0f, traceStep = 0.0f, timeStep = 0.0f;
    LoadProfileTransformWalsh2D(t1, t2, s1, s2, 0, amplitude, sampleStep, traceStep, timeStep, NX, NT, ProfileArray2D,
                                Error, false, 0, ShowStatus);
    // A failed load drops the array, so that no partly filled coefficients stay in memory.
    if (Error) ProfileArray2D.release();
    return !Error;
}

// Weights coefficient [h - 1, p - 1] of the NX x NT array by mask(h, p) / 255, the mask made
// from the polygon of the list: image time T0 + (p - 1) dt is sample p.
bool weightWithPolygon(const std::string& Label, int NX, int NT, double T0, double dt, const StepParameterCells& Cells,
                       bool& Error)
{
    // Fewer than three vertices enclose no area.
    if (SelectedTraceCount < 3) {
        ShowErrorOK("no Walsh filter polygon in the trace selection list - processing step " + Label +
                    " not possible");
        Error = true;
        return false;
    }
    // One place of the list is kept back for the closing vertex written at count + 1 below.
    const int count = std::min(SelectedTraceCount, TraceSelectionCapacity - 1);
    for (int i = 1; i <= count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Vertices outside the image are pulled to its edge: with NX = 64 a vertex at trace 70
        // becomes trace 64.
        SelectedRangeStart[k] = std::clamp(SelectedTraces[k], 1, NX);
        SelectedList7[k] = ClippedSampleNumber((SelectedValues[k] - T0) / dt, 1, NT);
    }
    // Repeating the first vertex closes the outline, which is why the mask is built from count + 1
    // points.
    SelectedRangeStart[static_cast<std::size_t>(count + 1)] = SelectedRangeStart[1];
    SelectedList7[static_cast<std::size_t>(count + 1)] = SelectedList7[1];
    // The mask over NX traces of NT samples (the fk mask of an image of 2 NT rows).
    const bool built = BuildFkFilterMask(NX, 2 * NT, Cells.P3, RoundStepValue(Cells.P5), RoundStepValue(Cells.P4),
                                         Cells.P2 == 0, count + 1);
    if (built) {
        // Without a taper the mask holds labels besides the pass value: all of them stop.
        if (Cells.P3 <= 0)
            for (std::uint8_t& cell : PolygonMask2D.cells())
                if (cell != 255) cell = 0;
        // The mask counts from 1, the array from 0. A cell of 255 leaves its coefficient
        // unchanged, 0 removes it, and a taper value such as 51 keeps 51 / 255 = 0.2 of it.
        for (int h = 1; h <= NX; ++h)
            for (int p = 1; p <= NT; ++p)
                ProfileArray2D.at(h - 1, p - 1) *= static_cast<float>(PolygonMask2D(h, p)) / 255.0f;
    }
    // The weights are now part of the coefficients, so the mask arrays are given back whether or
    // not the mask was built.
    PolygonMask2D.release();
    PolygonWeights2D.release();
    if (!built) {
        ProfileArray2D.release();
        Error = true;
    }
    return built;
}

// The image file rewritten with the coefficients, every trace with a cleared header.
bool rewriteImage(const std::string& image, int NX, int NT, bool& Error)
{
    // The image is replaced only by the commit at the end; a failure before it returns with the
    // output uncommitted.
    ReplacementOutput out(image);
    if (!CreateNamedStepOutput(out, image, NX, Error)) return false;
    ResetTraceHeader();
    const auto record = std::make_unique<TraceImage>();
    // One record with the cleared header serves all NX traces, because only the sample values
    // differ between them.
    static_cast<TraceHeader&>(*record) = CurrentTraceHeader;
    record->SamplesInTrace = NT;
    // Sample numbers start at 1, so the buffer has one element more than NT and element 0 stays
    // unused.
    std::vector<float> trace(static_cast<std::size_t>(NT) + 1, 0.0f);
    for (int h = 1; h <= NX; ++h) {
        for (int p = 1; p <= NT; ++p) trace[static_cast<std::size_t>(p)] = ProfileArray2D.at(h - 1, p - 1);
        WriteTraceRecord(out.file, trace.data(), *record, NT, "", 0, Error);
        if (Error) return false;
    }
    return CommitStepOutput(out, Error);
}

// The input of the output traces, opened with the header values of the input.
struct WindowInput {
    RecordFile file;
    int format = 0, samples = 0;
    bool open(const std::string& name, bool& Error)
    {
        // Format and sample count are kept here because SamplesPerTrace later describes the
        // output. For a window of samples 101..356 of a 1000-sample profile, records are still
        // read with 1000 samples but written with 256. Call open while the header variables still
        // describe the input.
        format = SampleFormat;
        samples = SamplesPerTrace;
        return OpenStepInput(file, name, NumberOfTraces, Error);
    }
};

// Writes `traces` traces of SamplesPerTrace samples from rows 0.. of the array, headers from
// input traces firstTrace.., numbered from 1, and puts the output in place with its header (the
// step recorded by recordStep).
bool writeWindow(WindowInput& input, int firstTrace, int traces, bool ShowProgress, bool& Error,
                 const std::function<void()>& recordStep)
{
    RecordFile& in = input.file;
    const int inputFormat = input.format, inputSamples = input.samples;
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, traces, Error)) return false;
    const int samples = SamplesPerTrace;
    const auto record = std::make_unique<TraceImage>();
    std::vector<float> buffer(static_cast<std::size_t>(MaxSamplesPerTrace) + 2, 0.0f),
        trace(buffer.size(), 0.0f);
    for (int k = 1; k <= traces; ++k) {
        // The seek position counts from 0: with firstTrace = 11, output trace 1 reads record 10,
        // which is trace 11 of the input.
        SeekRecord64(in, firstTrace + k - 2);
        ReadTraceInFormat(in, inputFormat, buffer.data(), inputSamples);
        // Only the header of the input trace is used; the samples come from the array. Rows and
        // columns beyond the window are padding and are not written.
        for (int s = 1; s <= samples; ++s) trace[static_cast<std::size_t>(s)] = ProfileArray2D.at(k - 1, s - 1);
        FillTraceHeaderRecord(*record, k, CurrentTraceHeader.Marker);
        record->SamplesInTrace = samples;
        WriteTraceRecord(out.file, trace.data(), *record, samples, "", 0, Error);
        if (Error) return false;
        if (ShowProgress) ShowStepProgress(k, traces);
    }
    in.close();
    ClearIOResult();
    // The trace count must be set before the commit, which writes the header from the header
    // variables.
    NumberOfTraces = traces;
    return CommitStepOutputPair(out, Error, recordStep);
}

// Filters a whole file in one pass: load, weight, transform back, write. SelectedTraceCount is
// left alone, so the same polygon can serve the next slice.
void filterSlice(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepOutputIsInput(Error) || StepInputRefused(Error)) return;
    // The counts of the file are kept apart from the padded sizes: 100 traces may be transformed
    // as NX = 128, but only 100 are written back.
    const int n = NumberOfTraces, m = SamplesPerTrace;
    const double T0 = StartTime, dt = TimeIncrement;
    int NX = 0, NT = 0;
    if (!loadWalshWindow(Label, 1, n, 1, m, NX, NT, false, Error)) return;
    if (!weightWithPolygon(Label, NX, NT, T0, dt, Cells, Error)) return;
    WalshTransform2D(ProfileArray2D, NX, NT, 1);
    WindowInput input;
    const bool ok = input.open(SlotFileName[1], Error) &&
                    writeWindow(input, 1, n, false, Error, [&] { AddStepHistoryEntry(Label, Cells); });
    ProfileArray2D.release();
    if (!ok) Error = true;
}

} // namespace

// Computes the coefficients, describes them in the header variables as an image with unit
// increments, writes that image, and only then fills in WalshSpectrumLeft for the filter.
void WalshSpectrum2D(bool& Error, const std::string& Label, StepParameterCells& Cells, bool ShowProgress)
{
    // Cleared first, so that any early return below leaves no record the filter could accept.
    WalshSpectrumLeft = WalshSpectrumRecord{};
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error) || StepInputRefused(Error)) return;
    ProjectDriveNumber = DriveNumberOf(StepResultDataFilePath);
    // The history gets a copy holding the window limits as clamped to the file; the caller's cells
    // stay unchanged. P4 = 0 and P5 = 500 on a file of 200 traces are recorded as 1 and 200.
    StepParameterCells recorded = Cells;
    recorded.TypeCode = std::max(RoundStepValue(Cells.P4), 1);
    recorded.P1 = std::min(RoundStepValue(Cells.P5), NumberOfTraces);
    recorded.P2 = std::max(RoundStepValue(Cells.P6), 1);
    recorded.P3 = std::min(RoundStepValue(Cells.P7), static_cast<int>(SamplesPerTrace));
    const std::string source = SlotFileName[1];
    int NX = 0, NT = 0;
    if (!loadWalshWindow(Label, recorded.TypeCode, recorded.P1, RoundStepValue(Cells.P6), RoundStepValue(Cells.P7),
                         NX, NT, ShowProgress, Error))
        return;

    NumberOfTraces = NX;
    // NT is a power of two and SamplesPerTrace has 16 bits, so 65536 would turn into 0 without the
    // limit.
    SamplesPerTrace = static_cast<std::uint16_t>(std::min(NT, MaxSamplesPerTrace));
    TimeIncrement = 1.0f;
    TraceIncrement = 1.0f;
    StartTime = 0.0;
    ProfileStartPosition = 0.0;
    SetProfileDirectionRangeFromSingle(0.0f, static_cast<float>(NX - 1));
    DistanceDimension = " ";
    TimeDimension = " ";
    UserAxisText1 = "X_Coeff.";
    UserAxisText2 = "Y_Coeff.";
    // Coefficients are fractions of the data's amplitudes: the image holds them as floats.
    SampleFormat = 3;
    const int samples = SamplesPerTrace;
    const bool written = WriteSpectrumImagePair(NX, [&](int h, float* s) {
        for (int p = 1; p <= samples; ++p) s[p] = ProfileArray2D.at(h - 1, p - 1);
    }, Error, [&] { AddStepHistoryEntry(Label, recorded); });
    if (!written) {
        ProfileArray2D.release();
        return;
    }
    // The array is not released here, since the filter works on it. Its generation number is
    // stored so that the filter can tell whether it was made anew in between.
    WalshSpectrumLeft = WalshSpectrumRecord{true, ProfileArray2D.generation(), NX, NT, recorded.TypeCode, recorded.P1,
                                            recorded.P2, recorded.P3, source, StepResultDataFilePath};
}

void WalshSpectrumStep(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    WalshSpectrum2D(Error, Label, Cells, true);
}

// Weights the coefficients in memory, rewrites the image with them, then goes back to the profile
// the spectrum came from and writes its filtered window.
void WalshFilter2D(bool& Error, const std::string& Label, StepParameterCells& Cells, bool OnSlice)
{
    if (StepTimeIncrementRefused(Label, Error)) return;
    if (OnSlice) {
        filterSlice(Error, Label, Cells);
        return;
    }
    // The input is the coefficient image.
    const std::string image = SlotFileName[1];
    // Taken now, because returning to the source profile below replaces the header values of the
    // image.
    const int NX = NumberOfTraces, NT = SamplesPerTrace;
    const double T0 = StartTime, dt = TimeIncrement;
    // A copy by value, as the shared record is reset before its fields are used for the last time.
    const WalshSpectrumRecord left = WalshSpectrumLeft;
    if (!left.Valid || left.ArrayGeneration != ProfileArray2D.generation() || left.NX != NX || left.NT != NT ||
        !SameDataFile(left.ImageData, image)) {
        ShowErrorOK("no 2D-Walsh spectrum of " + image + " in memory - processing step " + Label +
                    " needs the step 2D-Walsh spectrum just before it");
        Error = true;
        return;
    }
    Error = false;
    // The weighting changes the array in place, so the record is withdrawn first; a second filter
    // run needs a new spectrum.
    WalshSpectrumLeft = WalshSpectrumRecord{};
    if (!weightWithPolygon(Label, NX, NT, T0, dt, Cells, Error)) return;
    const bool imageWritten = rewriteImage(image, NX, NT, Error);
    // The polygon belongs to the image just handled and is dropped, even when rewriting failed.
    SelectedTraceCount = 0;
    if (!imageWritten) {
        ProfileArray2D.release();
        return;
    }

    if (!ReturnToSpectrumSource(left.SourceData, Error)) {
        ProfileArray2D.release();
        return;
    }
    // This comes after the image is rewritten, because it overwrites the coefficients with profile
    // samples.
    WalshTransform2D(ProfileArray2D, NX, NT, 1);

    WindowInput input;
    if (!input.open(left.SourceData, Error)) {
        ProfileArray2D.release();
        return;
    }
    const int t1 = left.FirstTrace, s1 = left.FirstSample;
    // The window values are set after the input is opened, which relies on the header of the full
    // profile.
    const int traces = SetWindowHeaderValues(t1, left.LastTrace, s1, left.LastSample);
    const bool ok = writeWindow(input, t1, traces, true, Error, [&] { AddStepHistoryEntry(Label, Cells); });
    ProfileArray2D.release();
    if (!ok) Error = true;
}

void WalshFilterStep(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    WalshFilter2D(Error, Label, Cells, false);
}
