/*
 * Rotates the second and third trace of each group of three in a single pass over the input. The
 * first two traces of a group wait in buffers with their headers until the third brings the angle;
 * then the pair is turned sample by sample and all three records are written in input order. The
 * output is a replacement file that is committed only after the loop, so an early return leaves
 * before the commit.
 */
#include "filters2d/ComponentRotation.h"

#include "base/DataFileOperations.h"
#include "base/Progress.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"
#include "processing/ClippedSamples.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

void RotateTwoComponents(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    ProjectDriveNumber = DriveNumberOf(output);
    if (!CheckSampleCountForTraces(input)) {
        Error = true;
        return;
    }
    const int n = std::max(NumberOfTraces, 0);
    const int samples = SamplesPerTrace;
    RecordFile in;
    if (!OpenStepInput(in, input, n, Error)) return;
    ReplacementOutput out(output);
    if (!out.create(in.recordSize())) {
        ShowErrorOK("error during opening outputdatafile " + output + " - " + out.failure());
        Error = true;
        return;
    }
    out.file.setWriteBuffer(DefaultWriteBuffer);
    Error = false;

    // Samples run from 1 to samples, so the buffers need one element more; element 0 is copied
    // along but never rotated.
    const std::size_t length = static_cast<std::size_t>(samples) + 1;
    std::vector<float> c1(length, 0.0f), c2(length, 0.0f);
    auto h1 = std::make_unique<TraceImage>();
    auto h2 = std::make_unique<TraceImage>();
    int count = 0;
    SeekRecord64(in, 0);
    for (int j = 1; j <= n; ++j) {
        ReadTraceRecord(in, TraceSamples, samples);
        if (j % 3 == 1) {
            std::copy_n(TraceSamples.begin(), length, c1.begin());
            static_cast<TraceHeader&>(*h1) = CurrentTraceHeader;
            continue;
        }
        if (j % 3 == 2) {
            std::copy_n(TraceSamples.begin(), length, c2.begin());
            static_cast<TraceHeader&>(*h2) = CurrentTraceHeader;
            continue;
        }
        // The angle is read from the third trace alone. A value above 360 leaves a negative
        // remainder, which still gives the right turn: 450 becomes -90 degrees, so c is 0 and s is
        // -1, as for 90.
        const float angle = static_cast<float>(CurrentTraceHeader.CMPX);
        // 360 - angle taken into 0..360 first, so that 0 degrees is no turn at all, not a
        // turn by a rounded 2 pi.
        const float b = std::fmod(360.0f - angle, 360.0f) * std::numbers::pi_v<float> / 180.0f;
        const float c = std::cos(b);
        const float s = std::sin(b);
        for (int i = 1; i <= samples; ++i) {
            // Both old values are taken first, because each result needs both and the first
            // assignment overwrites component 2.
            const float x = c2[static_cast<std::size_t>(i)];
            const float y = TraceSamples[static_cast<std::size_t>(i)];
            c2[static_cast<std::size_t>(i)] = c * x + s * y;
            TraceSamples[static_cast<std::size_t>(i)] = -s * x + c * y;
        }
        h1->CMPX = 0.0;
        h2->CMPX = 0.0;
        CurrentTraceHeader.CMPX = 0.0;
        WriteTraceRecord(out.file, c1.data(), *h1, samples, "", 0, Error);
        if (!Error) WriteTraceRecord(out.file, c2.data(), *h2, samples, "", 0, Error);
        if (!Error) WriteTraceRecord(out.file, TraceSamples, CurrentTraceHeader, samples, "", 0, Error);
        if (Error) return; // no half output
        // Only complete groups count: with 8 input traces count ends at 6, and traces 7 and 8 are
        // read but not written.
        count += 3;
        ProgressReplaceLine(StatusLineIndex, "processing trace no: " + std::to_string(count) + " of " +
                                                 std::to_string(n) + " traces");
        ProgressStepIt();
        PumpEvents();
    }
    in.close();
    ClearIOResult();
    // The trace count must be set before the commit, so that it matches the records written and
    // not those read.
    NumberOfTraces = count;
    if (CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); }))
        SayTracesLeftOutOfGroups(Label, n, 3, "station");
}
