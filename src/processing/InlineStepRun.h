#pragma once
// One run of an inline step of the file-step runner over its input: reading any input trace,
// the output with its limit, and the steps' own rules (the edit steps and the resampling steps
// live in their own files, as do the amplitude steps and the time shifts).

#include "base/Progress.h"
#include "base/TraceRecords.h"
#include "processing/WholeFileStep.h"
#include "processing/InlineEditSteps.h"
#include "processing/ProcessingRunState.h"
#include "processing/StepFiles.h"
#include "processing/filters/FilterBuffers.h"

#include <algorithm>
#include <functional>
#include <string>

class EditRun {
public:
    EditRun(FileStepWorkState& w, RecordFile& in, ReplacementOutput& out, std::string output, int traces)
        : W(w), in_(in), out_(out), output_(std::move(output)), traces_(traces)
    {
        recordSize_ = TraceRecordSize();
        inputSamples_ = std::min(OutputSamplesPerTrace, MaxSamplesPerTrace);
        n_ = ClampToFilterBuffer(std::max<int>(inputSamples_, SamplesPerTrace));
    }

    bool ended() const { return ended_; }
    bool limitReached() const { return limit_; }
    int typeCodeAdded() const { return added_; }

    // Reads input trace j (1-based) into samples and CurrentTraceHeader.
    void read(int j, FilterArray& samples)
    {
        in_.seek(j - 1);
        std::fill_n(samples.begin() + 1, n_, 0.0f);
        ReadTraceRecord(in_, samples, inputSamples_);
        W.InputTraceNumber = j;
        if (CurrentTraceHeader.Marker != 0) LastMarker = CurrentTraceHeader.Marker;
    }

    // Counts and writes one output trace with the input header of CurrentTraceHeader; false
    // when the step has to end (limit or write error).
    bool emit(const FilterArray& samples, bool keepInputNumber = false, int marker = -1,
              const std::function<void()>& fillHeader = {})
    {
        if (ended_) return false;
        if (W.OutputTraceCount + 1 > FileStepOutputTraceLimit) {
            W.OutputTraceCount += 1;
            limit_ = true;
            ended_ = true;
            return false;
        }
        ++W.OutputTraceCount;
        if (fillHeader)
            fillHeader();
        else
            FillOutputTraceHeader(W);
        if (keepInputNumber) W.OutputTraceRecord->TraceNumber = CurrentTraceHeader.TraceNumber;
        if (marker >= 0) W.OutputTraceRecord->Marker = static_cast<std::int16_t>(marker);
        bool error = false;
        const int inputFormat = SampleFormat;
        SampleFormat = outputFormat_;
        WriteTraceRecord(out_.file, samples, *W.OutputTraceRecord, SamplesPerTrace, output_, recordSize_, error);
        SampleFormat = inputFormat;
        if (error) {
            writeFailed_ = true;
            ended_ = true;
            return false;
        }
        return true;
    }
    bool emitZero(int marker = -1)
    {
        std::fill_n(Zero.begin() + 1, n_, 0.0f);
        return emit(Zero, false, marker);
    }
    bool writeFailed() const { return writeFailed_; }
    // The output's records are written in sample format f (the input's by default).
    void writeInFormat(int f) { outputFormat_ = f; }

    void progress(int loop)
    {
        if (loop % StepProgressInterval != 0) return;
        ProgressReplaceLine(StatusLineIndex,
                            "process trace no: " + std::to_string(loop) + " of " + std::to_string(NumberOfTraces));
        ProgressStepIt();
        PumpEvents();
    }

    void run(const std::string& label);
    // The resampling steps and the 3D-file steps.
    void runResampling(const std::string& label);
    void runLineShift(const std::string& label);
    // The steps with a second data file (opened in W.Second).
    void runWithSecondFile(const std::string& label);
    void insertSecond(TraceHeader& second);
    // The amplitude steps (AmplitudeSteps.cpp) and the time shifts and mutes (TimeShiftSteps.cpp).
    void runAmplitude(const std::string& label);
    void runTimeShift(const std::string& label);
    // "normalize 3D-file": the mean envelope of the ensemble that starts at input trace first.
    void measureEnsembleEnvelope(int first);

    FilterArray In{}, Out{}, Before{}, After{}, Zero{};
    int LastMarker = 0; // the last marker read since the last written trace
    // Segment state of the resampling steps.
    int SegmentTarget = 0;
    // "markerinterpol": the output count the control points predict, and the count their total
    // distance gives.
    std::int64_t ExpectedTotal = 0; // a sum of counts each up to the int range
    int CountFromTotal = 0;

protected:
    // The current range for the relative trace position rel: ranges that end before it are
    // passed by; true when rel lies inside the current one.
    bool inCurrentRange(int rel)
    {
        while (W.EditIndex < SelectedRangeCount && SelectedRangeEnd[idx()] < rel) ++W.EditIndex;
        return W.EditIndex <= SelectedRangeCount && SelectedRangeStart[idx()] <= rel && rel <= SelectedRangeEnd[idx()];
    }
    // The current edit-list entry after passing entries of traces already behind.
    bool entryAt(int trace)
    {
        while (W.EditIndex < SelectedTraceCount && SelectedTraces[idx()] > 0 && SelectedTraces[idx()] < trace)
            ++W.EditIndex;
        return W.EditIndex <= SelectedTraceCount && SelectedTraces[idx()] == trace;
    }
    void nextEntry()
    {
        if (W.EditIndex < SelectedTraceCount) ++W.EditIndex;
    }
    std::size_t idx() const { return static_cast<std::size_t>(W.EditIndex); }
    int relative(int i)
    {
        // Ensemble-relative ranges: the list given for the first ensemble applies to each.
        if (!ensembleRelative_) return i;
        if (!ensembleSeen_ || CurrentTraceHeader.EnsembleNo != lastEnsemble_) {
            if (ensembleSeen_) {
                W.EditIndex = 1;
                ensembleStart_ = i;
            }
            lastEnsemble_ = CurrentTraceHeader.EnsembleNo;
            ensembleSeen_ = true;
        }
        return i - ensembleStart_ + 1;
    }

    FileStepWorkState& W;
    RecordFile& in_;
    ReplacementOutput& out_;
    std::string output_;
    int traces_ = 0;
    std::int64_t recordSize_ = 0;
    int outputFormat_ = SampleFormat;
    int inputSamples_ = 0;
    int n_ = 0;
    bool ended_ = false, limit_ = false, writeFailed_ = false;
    int added_ = 0;
    int beforeTrace_ = 1;

public:
    bool ensembleRelative_ = false;

protected:
    int lastEnsemble_ = 0, ensembleStart_ = 1;
    bool ensembleSeen_ = false;
};

// The edit-list part of the common preparation: the range table (PrepareRangeTable);
// "markerinterpol" completes its control points; the list is sorted by trace number, its
// smallest and largest values go to EditValueMinimum and EditValueMaximum, "muting" moves a
// repeated trace number to the next trace, and repeated trace numbers are removed.
void PrepareEditList(const std::string& Label, int Traces);

// The preparation every inline step runs after its input is open and before its output is
// created, in this order: the lists of "traceincr-resampling", "remove range",
// "Traceinterpol-3DFile" and "Shift-3DFile"; PrepareEditList; the segments of the resampling
// steps and the lists of the amplitude and time steps; TimeRange; their gain curves; p1 of
// "create 3D-ensembles"; the ranges of "remove zero traces" and "remove idle traces" from a scan
// of the input. False when the step cannot run.
bool PrepareInlineStep(const std::string& Label, EditRun& Run, int Traces);
