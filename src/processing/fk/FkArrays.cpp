#include "processing/fk/FkArrays.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/Transforms.h"
#include "base/WorkerThreads.h"
#include "platform/MessageDialogs.h"
#include "processing/fk/FkVolume.h"
#include "processing/fk/PolygonMasks.h"
#include "processing/fk/ProfileWindow.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <functional>
#include <new>
#include <string>
#include <vector>

bool ProfileArray::create(int rows, int columns)
{
    release();
    try {
        values_.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0.0f);
    } catch (const std::bad_alloc&) {
        release();
        return false;
    }
    rows_ = rows;
    columns_ = columns;
    generation_ = ++nextGeneration_;
    return true;
}

void ProfileArray::release()
{
    std::vector<float>().swap(values_);
    rows_ = 0;
    columns_ = 0;
    generation_ = ++nextGeneration_;
}

namespace {

constexpr int PollLines = 50;

// One pass of the 2D transform over the lines of the array: transforms, lets finish(line)
// scale or zero each transformed line (on the worker threads, so it touches only its line) and
// takes the largest value it returns into largest, and every 50 lines writes the status line,
// steps the progress bar, pumps and polls Abort (and Cancel). A set Abort ends the pass.
void transformPass(ProfileArray& Array, const ComplexLines& lines, int isign, const std::string& prefix,
                   const std::string& suffix, const std::function<float(int line)>& finish, float& largest,
                   bool& Abort)
{
    std::vector<float> lineLargest(PollLines);
    ComplexFFTLines(Array.data(), lines, isign, PollLines, [&](int first, int count) {
        ParallelFor(count, [&](int i, int) { lineLargest[static_cast<std::size_t>(i)] = finish(first + i); });
        for (int i = 0; i < count; ++i) largest = std::max(largest, lineLargest[static_cast<std::size_t>(i)]);
        const int done = first + count;
        if (done % PollLines != 0) return true;
        ProgressReplaceLine(StatusLineIndex,
                            prefix + std::to_string(done) + " of " + std::to_string(lines.Count) + suffix);
        ProgressStepIt();
        PumpEvents();
        if (CancelRequested) Abort = true;
        return !Abort;
    });
}

ComplexLines rowLines(int NX, int NT) { return {NX, NT, NX, 1}; }
ComplexLines columnLines(int NX, int NT) { return {NT, NX, 1, NX}; }

// Complex value j (0-based) of a row or column line.
std::complex<float>* complexAt(ProfileArray& Array, const ComplexLines& lines, int line, int j)
{
    return reinterpret_cast<std::complex<float>*>(Array.data()) + line * lines.LineDistance + j * lines.ValueStride;
}

float scaleLine(ProfileArray& Array, const ComplexLines& lines, int line, float s)
{
    for (int j = 0; j < lines.Length; ++j) *complexAt(Array, lines, line, j) *= s;
    return 0.0f;
}

} // namespace

void ForwardTransformFk2D(float& MaxAmplitude, int& NX, int& NT, ProfileArray& Array, bool& Abort)
{
    ProgressBegin(NT + NX, PollLines);
    Abort = false;
    MaxAmplitude = 0.0f;
    const ComplexLines rows = rowLines(NX, NT);
    const auto sx = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NX)));
    transformPass(Array, rows, 1, "transform in frequency range - no: ", " points",
                  [&](int l) {
                      *complexAt(Array, rows, l, NX / 2) = 0.0f;
                      return scaleLine(Array, rows, l, sx);
                  },
                  MaxAmplitude, Abort);
    // A stop in the row pass (Abort stays set) lets the column pass run to its first poll.
    const ComplexLines columns = columnLines(NX, NT);
    const auto st = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT)));
    transformPass(Array, columns, 1, "transform in kx range - no: ", " traces",
                  [&](int l) {
                      *complexAt(Array, columns, l, 0) = 0.0f;
                      float largest = 0.0f;
                      for (int j = 0; j < NT; ++j) {
                          std::complex<float>& v = *complexAt(Array, columns, l, j);
                          v *= st;
                          largest = std::max(largest, std::abs(v));
                      }
                      return largest;
                  },
                  MaxAmplitude, Abort);
}

void InverseTransformFk2D(float& MaxAmplitude, int& NX, int& NT, ProfileArray& Array, bool& Abort)
{
    ProgressBegin(NT + NX, PollLines);
    Abort = false;
    MaxAmplitude = 0.0f;
    const ComplexLines columns = columnLines(NX, NT);
    const auto st = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NT)));
    transformPass(Array, columns, -1, "transform in x range - no: ", " traces",
                  [&](int l) { return scaleLine(Array, columns, l, st); }, MaxAmplitude, Abort);
    const ComplexLines rows = rowLines(NX, NT);
    const auto sx = static_cast<float>(1.0 / std::sqrt(static_cast<double>(NX)));
    transformPass(Array, rows, -1, "transform in time range - no: ", " data points",
                  [&](int l) { return scaleLine(Array, rows, l, sx); }, MaxAmplitude, Abort);
}

void LoadProfileTransformFk2D(int FirstTrace, int LastTrace, int FirstSample, int LastSample, int TraceLimit,
                              float& MaxAmplitude, float& FrequencyIncrement, float& WavenumberIncrement,
                              float& TimeStep, int& NX, int& NT, ProfileArray& Array, bool& Abort, bool Taper,
                              int Mode)
{
    ProfileWindowRequest request{FirstTrace, LastTrace, FirstSample, LastSample, TraceLimit, Mode, true};
    if (!PrepareProfileWindow(request, FrequencyIncrement, WavenumberIncrement, TimeStep, NX, NT, Abort)) return;
    if (NT > MaxFkLineLength || NX > MaxFkLineLength) {
        // The limit tested is 32768; the message has always named 32500.
        ShowErrorOK(NT > MaxFkLineLength ? "max. number of 32500 samples exceeded" : "max. number of 32500 traces exceeded");
        Abort = true;
        return;
    }
    const int workingLastSample = std::min(request.FirstSample + NT - 1, MaxSamplesPerTrace);
    const int nx = NX;
    const int nt = NT;
    const bool read = ReadProfileWindow(
        request, NX, true, [&] { return Array.create(nt, 2 * nx); },
        [&](int k) {
            if (Mode == 10) {
                for (int r = 1; r <= nt; ++r) Array(r, 2 * k + 1) = 1000.0f;
                return;
            }
            const int from = std::max(1, WindowFirstSample);
            const int to = std::min<int>(SamplesPerTrace, WindowLastSample);
            for (int s = from; s <= to; ++s) Array(s - request.FirstSample + 1, 2 * k + 1) = TraceSamples[s];
        },
        Abort);
    if (!read || Mode == 10) return;
    if (Taper)
        ApplyEdgeTaper(NX, workingLastSample - request.FirstSample + 1, [&](int i, int j, double w) {
            Array(j, 2 * i - 1) = static_cast<float>(Array(j, 2 * i - 1) * w);
        });
    ForwardTransformFk2D(MaxAmplitude, NX, NT, Array, Abort);
}

void resetFkArraysState()
{
    ProfileArray2D.release();
    FkSpectrumLeft = FkSpectrumRecord{};
    FkVolume3D.release();
    VolumeFirstTrace = 0;
    VolumeLastTrace = 0;
    VolumeFirstLine = 0;
    VolumeLastLine = 0;
    PolygonMask2D.release();
    PolygonWeights2D.release();
    WindowFirstTrace = 0;
    WindowLastTrace = 0;
    WindowFirstSample = 0;
    WindowLastSample = 0;
    FkTaperSwitch = false;
    FkTaperTraces = 10;
    FkTaperSamples = 10;
}
