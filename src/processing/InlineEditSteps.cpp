#include "processing/InlineEditSteps.h"
#include "processing/AmplitudeSteps.h"
#include "base/SampleNumbers.h"
#include "processing/InlineStepRun.h"
#include "processing/ResamplingSteps.h"
#include "processing/TimeShiftSteps.h"

#include "base/DataFileOperations.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "processing/WholeFileStep.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingRunState.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFiles.h"
#include "processing/filters/FilterBuffers.h"
#include "processing/filters/TraceFilterDispatcher.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string_view>
#include <utility>

namespace {

constexpr std::array<std::string_view, 17> EditLabels = {
    "remove", "remove range", "extract", "interpolate", "duplicate", "insert zero traces", "reverse polarity",
    "swap 2 timeblocks", "set to zero", "move", "create 3D-ensembles", "fix profile length", "remove zero traces", "remove idle traces", "replace", "insert profile", "mix profile",
};

void exchangeRanges(int i, int j)
{
    const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
    std::swap(SelectedRangeStart[ui], SelectedRangeStart[uj]);
    std::swap(SelectedRangeEnd[ui], SelectedRangeEnd[uj]);
    std::swap(SelectedList7[ui], SelectedList7[uj]);
    std::swap(SelectedList9[ui], SelectedList9[uj]);
}

// One run over the input: the reading, the output with its limit, and the step's own rules.

} // namespace

void EditRun::run(const std::string& label)
{
    const StepParameters& s = CurrentStepParameters;
    const int n = SamplesPerTrace;
    const bool counted = label == "remove" || label == "remove range";
    const bool removing = counted || label == "remove zero traces" || label == "remove idle traces";
    int rememberedMarker = 0;
    int ensembleCounter = 0;
    const int fixTarget =
        label == "fix profile length" && TraceIncrement > 0.0f
            ? ClippedSampleNumber(s.p4 / TraceIncrement, 0, std::numeric_limits<int>::max())
            : 0;
    bool forceCopy = false;
    for (int i = 1; i <= traces_ && !ended_; ++i) {
        read(i, In);
        progress(i);
        const int rel = relative(i);
        if (removing) {
            if (inCurrentRange(rel)) {
                // The whole rest of the range is dropped; a marker on it may go to the next trace.
                const int last = std::min(traces_, SelectedRangeEnd[idx()] + (i - rel));
                for (int j = i; j <= last; ++j) {
                    if (j > i) read(j, In);
                    if (CurrentTraceHeader.Marker != 0) rememberedMarker = CurrentTraceHeader.Marker;
                    if (counted) ++added_;
                }
                i = last;
                if (W.EditIndex < SelectedRangeCount) ++W.EditIndex;
                continue;
            }
            int marker = -1;
            if (counted && s.p2 == 1 && rememberedMarker != 0 && CurrentTraceHeader.Marker == 0) {
                marker = rememberedMarker;
                rememberedMarker = 0;
            }
            emit(In, false, marker);
        } else if (label == "extract") {
            if (inCurrentRange(rel)) emit(In);
        } else if (label == "interpolate") {
            if (forceCopy || i == 1 || !inCurrentRange(rel)) {
                forceCopy = false;
                emit(In);
                std::copy_n(In.begin() + 1, n_, Before.begin() + 1);
                beforeTrace_ = i;
                continue;
            }
            const int b = beforeTrace_;
            const int a = std::min(traces_, std::max(i, SelectedRangeEnd[idx()] + 1));
            if (W.EditIndex < SelectedRangeCount) ++W.EditIndex;
            read(a, After);
            for (int j = b + 1; j < a && !ended_; ++j) {
                read(j, In);
                const float w = a - b < 1 ? 0.0f : static_cast<float>(j - b) / static_cast<float>(a - b);
                for (int k = 1; k <= n; ++k) Out[static_cast<std::size_t>(k)] = Before[k] + (After[k] - Before[k]) * w;
                emit(Out);
                ++added_;
            }
            // The trace after the range is copied as real data by the next pass.
            forceCopy = true;
            i = a - 1;
        } else if (label == "duplicate") {
            if (!emit(In)) break;
            if (entryAt(i)) {
                ++W.EditIndex;
                emit(In);
            }
        } else if (label == "insert zero traces") {
            const auto zeros = [&] {
                const int m = TraceIncrement > 0.0f ? RoundToInt(SelectedValues[idx()] / TraceIncrement) : 0;
                for (int z = 0; z < m && !ended_; ++z) emitZero();
            };
            if (i == 1 && SelectedTraceCount >= 1 && SelectedTraces[idx()] == 0) {
                zeros();
                emit(In);
                nextEntry();
                if (entryAt(1)) {
                    zeros();
                    nextEntry();
                }
            } else if (SelectedTraceCount >= 1 && entryAt(i)) {
                emit(In);
                zeros();
                nextEntry();
            } else {
                emit(In);
            }
        } else if (label == "reverse polarity" || label == "set to zero" || label == "swap 2 timeblocks") {
            if (!inCurrentRange(rel)) {
                emit(In);
                continue;
            }
            if (label == "reverse polarity")
                for (int k = 1; k <= n; ++k) Out[static_cast<std::size_t>(k)] = -In[static_cast<std::size_t>(k)];
            else if (label == "set to zero")
                std::fill_n(Out.begin() + 1, n, 0.0f);
            else {
                const int h = n / 2;
                for (int k = 1; k <= h; ++k) Out[static_cast<std::size_t>(k)] = In[static_cast<std::size_t>(k + h)];
                for (int k = h + 1; k <= n; ++k) Out[static_cast<std::size_t>(k)] = In[static_cast<std::size_t>(k - h)];
            }
            emit(Out);
        } else if (label == "move") {
            if (entryAt(i)) {
                const int shift = TimeIncrement > 0.0f ? RoundToInt(SelectedValues[idx()] / TimeIncrement) : 0;
                for (int k = 1; k <= n; ++k) {
                    const int from = k - shift;
                    Out[static_cast<std::size_t>(k)] = from >= 1 && from <= n ? In[static_cast<std::size_t>(from)] : 0.0f;
                }
                nextEntry();
                emit(Out, true);
            } else {
                emit(In, true);
            }
        } else if (label == "create 3D-ensembles") {
            if (s.TypeCode == 0) {
                if ((i - 1) % std::max(1, s.p1) == 0) ++ensembleCounter;
            } else if (i == 1 || inCurrentRange(i)) {
                ++ensembleCounter;
            }
            CurrentTraceHeader.EnsembleNo = ensembleCounter;
            emit(In);
        } else if (label == "fix profile length") {
            if (W.OutputTraceCount < fixTarget) emit(In);
        }
    }
    if (label == "fix profile length" && !ended_ && W.OutputTraceCount == traces_)
        while (W.OutputTraceCount < fixTarget && emitZero()) {}
}

void PrepareRangeTable(const std::string& Label)
{
    const int count = std::clamp(SelectedTraceCount, 0, TraceSelectionCapacity);
    for (int i = 1; i <= count; ++i) {
        const auto u = static_cast<std::size_t>(i);
        const int start = SelectedTraces[u];
        if (Label == "create 3D-ensembles") SelectedValues[u] = static_cast<float>(start);
        const int end = RoundToInt(SelectedValues[u]);
        SelectedRangeStart[u] = std::min(start, end);
        SelectedRangeEnd[u] = std::max(start, end);
    }
    SelectedRangeCount = Label == "correct picked phase" ? 0 : count;
    for (int i = 1; i < SelectedRangeCount; ++i)
        for (int j = i + 1; j <= SelectedRangeCount; ++j) {
            const auto ui = static_cast<std::size_t>(i), uj = static_cast<std::size_t>(j);
            if (SelectedRangeStart[uj] < SelectedRangeStart[ui] && SelectedRangeStart[ui] >= 1 &&
                SelectedRangeStart[uj] >= 1)
                exchangeRanges(i, j);
        }
    int i = 2;
    while (i <= SelectedRangeCount) {
        const auto u = static_cast<std::size_t>(i);
        if (SelectedRangeEnd[u - 1] >= SelectedRangeStart[u] && SelectedRangeEnd[u] >= 1) {
            SelectedRangeEnd[u - 1] = std::max(SelectedRangeEnd[u - 1], SelectedRangeEnd[u]);
            for (int k = i; k < SelectedRangeCount; ++k) exchangeRanges(k, k + 1);
            const auto last = static_cast<std::size_t>(SelectedRangeCount);
            SelectedRangeStart[last] = SelectedRangeEnd[last] = SelectedList7[last] = SelectedList9[last] = 0;
            --SelectedRangeCount;
        } else {
            ++i;
        }
    }
}

bool IsInlineEditLabel(const std::string& Label)
{
    return std::find(EditLabels.begin(), EditLabels.end(), Label) != EditLabels.end() || IsResamplingLabel(Label) ||
           IsAmplitudeStepLabel(Label) || IsTimeShiftLabel(Label);
}

void RunInlineEditStep(bool& ErrorFlag, bool& AbortFlag, bool ClearStatus)
{
    StepParameters& s = CurrentStepParameters;
    const std::string label = ProcessingLabel;
    const std::string input = SlotFileName[1];
    const std::string output = StepResultDataFilePath;
    FileStepWorkState W;
    RecordFile in;
    const bool secondFile = label == "replace" || label == "insert profile" || label == "mix profile";
    if (secondFile) {
        if (label == "replace" && SelectedTraceCount < 1) {
            ShowErrorAbort("no trace ranges for replace - the step's edit list names them (lines \"first last\")");
            AbortFlag = true;
            return;
        }
        // The insertion trace is the first entry of the edit list; without one p1 chooses: 0
        // after the last trace, 1 at the second file's own position along the profile.
        const int insertAt = SelectedTraceCount >= 1 ? SelectedTraces[1] : 0;
        W.InsertAtSecondPosition = s.p1 == 1;
        OpenSecondDataFile(W);
        if (W.AbortFlag) {
            if (W.SecondOpened) W.Second.close();
            AbortFlag = true;
            return;
        }
        if (insertAt >= 1) SelectedTraces[1] = insertAt;
    }
    // The files and measurements of the amplitude and time steps, before the input is opened.
    if (!PrepareAmplitudeStep(label, ErrorFlag, AbortFlag) || !PrepareTimeShiftStep(label, ErrorFlag, AbortFlag))
        return;
    if (!OpenRunnerInput(in, input, ErrorFlag)) {
        if (W.SecondOpened) W.Second.close();
        return;
    }
    // "mix profile" writes the combined time window of both files.
    if (label == "mix profile" && W.CombinedSampleCount > 0) {
        SamplesPerTrace = static_cast<std::uint16_t>(W.CombinedSampleCount);
        StartTime = W.CombinedStartTime;
    }
    ShowProcessingFiles(ClearStatus);
    const int traces = TracesHeldInFile(in, SavedNumberOfTraces);
    ReplacementOutput out(output);
    auto run = std::make_unique<EditRun>(W, in, out, output, traces);

    // A refusal of the preparation (it has said why) opens no output.
    if (!PrepareInlineStep(label, *run, traces)) {
        in.close();
        if (W.SecondOpened) W.Second.close();
        AbortFlag = true;
        return;
    }

    // Results that 16-bit samples cannot hold are written as floats.
    const int inputFormat = SampleFormat;
    const int outputFormat = FilterOutputSampleFormat(label, inputFormat, s.TypeCode);
    SampleFormat = outputFormat;
    const auto outputRecordSize = static_cast<std::size_t>(TraceRecordSize());
    SampleFormat = inputFormat;
    run->writeInFormat(outputFormat);
    // An output whose size the segments give is refused with that size before it is begun when the
    // disk cannot hold it.
    if (const std::string refusal =
            ResamplingOutputSizeRefusal(label, *run, traces, static_cast<std::int64_t>(outputRecordSize));
        !refusal.empty()) {
        in.close();
        if (W.SecondOpened) W.Second.close();
        ShowErrorAbort(refusal);
        AbortFlag = true;
        return;
    }
    if (!out.create(outputRecordSize)) {
        in.close();
        if (W.SecondOpened) W.Second.close();
        ShowErrorAbort("error during opening output file " + output + " - " + out.failure());
        ErrorFlag = true;
        return;
    }
    ProjectDriveNumber = DriveNumberOf(output);
    if (label == "extract" && s.p2 == 1 && SelectedRangeCount >= 1) {
        double start = 0.0, end = 0.0;
        GetProfileDirectionRange(start, end);
        start += (SelectedRangeStart[1] - 1) * static_cast<double>(TraceIncrement);
        SetProfileDirectionRange(start, start + (NumberOfTraces - 1) * static_cast<double>(TraceIncrement));
    }
    W.Input = &in;
    W.Output = &out;
    run->ensembleRelative_ =
        s.p1 == 1 && (label == "remove" || label == "extract" || label == "reverse polarity");
    if (secondFile)
        run->runWithSecondFile(label);
    else if (label == "Shift-3DFile" || label == "shift_3D-cuts")
        run->runLineShift(label);
    else if (IsResamplingLabel(label))
        run->runResampling(label);
    else if (IsAmplitudeStepLabel(label))
        run->runAmplitude(label);
    else if (IsTimeShiftLabel(label))
        run->runTimeShift(label);
    else
        run->run(label);
    SampleFormat = outputFormat; // the output header describes the records written
    if (run->limitReached()) {
        FinishAtTraceLimit(W);
        ErrorFlag = W.ErrorFlag;
        return;
    }
    in.close();
    if (W.SecondOpened) W.Second.close();
    W.SecondOpened = false;
    ClearIOResult();
    W.Input = nullptr;
    W.Output = nullptr;
    if (run->writeFailed()) {
        // The traces written so far are kept, with a header that counts them.
        AbortFlag = true;
        bool error = false;
        NumberOfTraces = W.OutputTraceCount;
        CommitStepOutputPair(out, error);
        return;
    }
    if (label == "extract" && DataType == 3) {
        if (XStart < s.p4) XStart = s.p4;
        if (YStart < s.p6) YStart = s.p6;
    }
    NumberOfTraces = W.OutputTraceCount;
    FinishResampling(label);
    FinishAmplitudeStep(label);
    FinishTimeShiftStep(label);
    StepParameters recorded = s;
    recorded.TypeCode += run->typeCodeAdded();
    CheckProfileConstantCoordinates(false);
    if (!CommitStepOutputPair(out, AbortFlag, [&] { RecordStepInHistory(recorded); })) return;
    WarnResamplingCount(label, *run);
    WarnAmplitudeStep(label);
}
