#include "processing/fk/ProfileWindow.h"

#include "base/NumericHelpers.h"
#include "base/ProcessingHistory.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"
#include "processing/fk/FkArrays.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

float FkDistanceStep(float increment, bool feetAndInches)
{
    if (DistanceDimension == "METER") return increment * 1000.0f;
    if (DistanceDimension == "CM") return increment * 10.0f;
    if (feetAndInches && DistanceDimension == "FOOT") return increment * 1000.0f;
    if (feetAndInches && DistanceDimension == "INCH") return increment * 1000.0f / 12.0f;
    return increment;
}

bool PrepareProfileWindow(ProfileWindowRequest& Request, float& SampleStep, float& TraceStep, float& TimeStep,
                          int& NX, int& NT, bool& Abort)
{
    Abort = false;
    float dx = FkDistanceStep(TraceIncrement, Request.FeetAndInchesConverted);
    TimeStep = TimeIncrement;
    if (Request.Mode == 1) {
        dx *= 0.001f;
        if (StartTime != 0.0) {
            Abort = true;
            StepResultDataFilePath.clear();
            StepResultParameterFilePath.clear();
            return false;
        }
    }
    OutputSamplesPerTrace = SamplesPerTrace;
    SavedNumberOfTraces = NumberOfTraces;
    Request.FirstTrace = std::max(Request.FirstTrace, 1);
    Request.FirstSample = std::max(Request.FirstSample, 1);
    if (!(Request.LastSample > Request.FirstSample && Request.LastTrace > Request.FirstTrace)) {
        Abort = true;
        return false;
    }
    WindowFirstTrace = Request.FirstTrace;
    WindowFirstSample = Request.FirstSample;
    NextPowerOfTwo(std::abs(Request.LastSample + 1 - Request.FirstSample), NT);
    NextPowerOfTwo(std::abs(Request.LastTrace + 1 - Request.FirstTrace), NX);
    WindowLastTrace = Request.FirstTrace + NX - 1;
    WindowLastSample = Request.FirstSample + NT - 1;
    if (TimeStep <= 0.0f || dx <= 0.0f || NT <= 0 || NX <= 0) {
        Abort = true;
        return false;
    }
    const float u = Request.Mode == 1 ? 1.0f : 1000.0f;
    SampleStep = u / (static_cast<float>(NT) * TimeStep);
    TraceStep = u / (static_cast<float>(NX) * dx);
    return true;
}

bool OpenProfileInput(RecordFile& f, bool& Abort)
{
    const std::string fileName = SlotFileName[1];
    if (f.openRead(fileName, static_cast<std::size_t>(TraceRecordSize()))) return true;
    ClearIOResult();
    Abort = true;
    ShowErrorOK("error during assigning inputfile " + fileName);
    return false;
}

bool OpenProfileWindow(RecordFile& f, const ProfileWindowRequest& Request, bool ShowStatus,
                       const std::function<bool()>& createArray, bool& Abort)
{
    if (!OpenProfileInput(f, Abort)) return false;
    if (ShowStatus) ProgressReplaceLine(StatusLineIndex, "array will be created - please wait ");
    if (!createArray()) {
        f.close();
        ClearIOResult();
        Abort = true;
        return false;
    }
    if (Request.FirstTrace > 1 && Request.FirstTrace <= NumberOfTraces) SeekRecord64(f, Request.FirstTrace - 1);
    return true;
}

void ReadProfileWindowTrace(RecordFile& f, const ProfileWindowRequest& Request, int NX, int k, bool ShowStatus)
{
    const int t = Request.FirstTrace + k;
    if (ShowStatus && t % 50 == 0)
        ProgressReplaceLine(StatusLineIndex, "read trace no: " + std::to_string(t) + " of " + std::to_string(NX) + " traces");
    if (t <= Request.LastTrace && t <= NumberOfTraces)
        ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
    else
        std::fill(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + SamplesPerTrace, 0.0f);
    if (Request.TraceLimit == 1 && k + 1 > CurrentStepParameters.TypeCode)
        std::fill(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + SamplesPerTrace, 0.0f);
}

bool ReadProfileWindow(const ProfileWindowRequest& Request, int NX, bool ShowStatus,
                       const std::function<bool()>& createArray, const std::function<void(int k)>& storeTrace,
                       bool& Abort)
{
    RecordFile f;
    if (!OpenProfileWindow(f, Request, ShowStatus, createArray, Abort)) return false;
    for (int k = 0; k < NX; ++k) {
        ReadProfileWindowTrace(f, Request, NX, k, ShowStatus);
        storeTrace(k);
    }
    f.close();
    ClearIOResult();
    return true;
}

namespace {

// The raised-cosine weight 0.5 - 0.5 cos(pi i / L).
double cosineRamp(int i, int L) { return 0.5 - 0.5 * std::cos(M_PI * i / L); }

// Shrinks a taper length to a tenth of the extent when the extent holds fewer than ten.
void shrinkTaper(int& length, int extent)
{
    if (length > 0 && extent / length < 10) length = extent / 10;
}

} // namespace

void ApplyEdgeTaper(int Wt, int Ws, const std::function<void(int i, int j, double w)>& weigh)
{
    shrinkTaper(FkTaperTraces, Wt);
    shrinkTaper(FkTaperSamples, Ws);
    const int Lt = FkTaperTraces;
    const int Ls = FkTaperSamples;
    for (int i = 1; i <= Wt; ++i)
        for (int j = 1; j <= Ws; ++j) {
            double w = 1.0;
            if (Ls > 0 && j <= Ls)
                w = cosineRamp(j, Ls);
            else if (Ls > 0 && Ws - j <= Ls)
                w = cosineRamp(Ws - j, Ls);
            else if (Lt > 0 && i <= Lt)
                w = cosineRamp(i, Lt);
            else if (Lt > 0 && Wt - i <= Lt)
                w = cosineRamp(Wt - i, Lt);
            weigh(i, j, w);
        }
}
