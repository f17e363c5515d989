#pragma once
// The frame every whole-file processing step shares. A step reads the data file of slot 1
// (SlotFileName[1], whose header the caller has read into the header variables), writes its
// output pair StepResultDataFilePath / StepResultParameterFilePath, appends itself to the
// processing history and writes the output header. Progress goes to the status lines:
// "processing trace no: <i> of <n> traces" after every 50th trace.
//
// An output is written completely beside its target and only then takes the target's place,
// so a step that fails leaves the file it would have replaced as it was; this is what lets
// a step write over its own input.

#include "base/DataFileOperations.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"

#include <cstdint>
#include <functional>
#include <string>

class QImage;

// The parameters a step receives and may change: its type code, three integer and four real
// parameters. The history records them as the step leaves them.
struct StepParameterCells {
    int TypeCode = 0;
    int P1 = 0, P2 = 0, P3 = 0;
    float P4 = 0.0f, P5 = 0.0f, P6 = 0.0f, P7 = 0.0f;
};

inline constexpr int StepProgressInterval = 50;

// A step parameter rounded to a whole number, halves to even, kept within the range of int
// (NaN gives the smallest int).
int RoundStepValue(float x);

// The output data file is the input (exact names): the error box "inputfile name = output
// file name - please change processing label", Error := true, and true is returned.
bool StepOutputIsInput(bool& Error);

// A step that cannot run: the error box `text`, Error := true; gives false.
bool RefuseStep(const std::string& text, bool& Error);

// After trace i of n, when i is a multiple of 50: the status line StatusLineIndex becomes
// "processing trace no: <i> of <n> traces", the bar steps, pending events run.
void ShowStepProgress(std::int64_t i, std::int64_t n);

// Records the step in ProcessingHistory (RecordStepInHistory) with the label, the type code
// and p1..p7 of the step's own arguments, and the group code, x1..x4 and flags of
// CurrentStepParameters.
void AddStepHistoryEntry(const std::string& label, const StepParameterCells& cells);

// ParameterFilePath := ProjectDirectory + "/PROCDATA/PROCESS.PAR" (so that no header of the
// input is written by accident), then the header variables go to StepResultParameterFilePath.
// False when the header was not written.
bool WriteStepOutputHeader();

// Creates the step's output StepResultDataFilePath for `traces` records of the current
// header's size, after the disk-space check; false, with Error set and after the message,
// when it cannot be made.
bool CreateStepOutput(ReplacementOutput& out, std::int64_t traces, bool& Error);
// The same for a work file `name` of the step (written in place, not put anywhere; made new, so
// that a file or link already at the name refuses it): after the
// disk-space check, the message "error during opening outputdatafile <name> - <reason>" when
// it cannot be made.
bool CreateStepWorkFile(RecordFile& file, const std::string& name, std::int64_t traces, bool& Error);

// Closes the input and, unless `failed`, records the step in the history and puts the output
// pair in place with NumberOfTraces := traces (CommitStepOutputPair); Error tells whether all
// of it succeeded.
void FinishStepOutput(RecordFile& in, ReplacementOutput& out, bool failed, std::int64_t traces,
                      const std::string& Label, const StepParameterCells& Cells, bool& Error);

// True, after the message "not enough disk space available", when the check-disk-space
// setting is on and the folder of fileName has less than `needed` bytes free.
bool StepLacksDiskSpace(const std::string& fileName, std::int64_t needed);

// Hands the output's gathered bytes to the system and renames it over its target. False,
// after the message ("disk full" or "error during writing data") and with Error set, when
// that failed; the target is then as it was.
bool CommitStepOutput(ReplacementOutput& out, bool& Error);

// Puts the step's output pair in place: the data file is closed (its last bytes written, a
// failure reported against it), the header variables go to a work file beside
// StepResultParameterFilePath, then the data file and that header replace the old pair
// together (ReplacementOutput::commitWithHeader), so an earlier output pair stays whole
// when anything fails. False, after the message "error during <what failed, naming the
// file>" and with Error set, when the pair was not put in place. An output of no trace, or
// whose header holds a value no record holds (HeaderValueBeyondRecord), is not put in place
// ("<output>: ... - the output was not written").
bool CommitStepOutputPair(ReplacementOutput& out, bool& Error);
// The same, recording the step first (recordStep adds its history entry): the entry goes into
// the new header, and stays in ProcessingHistory only when the pair was put in place.
bool CommitStepOutputPair(ReplacementOutput& out, bool& Error, const std::function<void()>& recordStep);

// Copies the `traces` records of the complete work file `work` (records of the current header's
// size) into the step's output StepResultDataFilePath, the samples times numerator / denominator
// with `scale` (and a denominator not 0), and puts the output pair in place as
// CommitStepOutputPair does (recordStep adds the step's history entry). False, after the
// message and with Error set, when the pair was not put in place; an earlier pair stays whole.
bool CopyWorkFileToStepOutputPair(const std::string& work, std::int64_t traces, bool scale, float numerator,
                                  float denominator, bool& Error, const std::function<void()>& recordStep);

// Steps on a time axis: a TimeIncrement not above 0 gives the message "time increment of
// <input> is not above 0 (<value>) - processing step <label> not possible" (one that is no finite number
// "<input>: time increment <value> not a finite number - processing step <label> not
// possible"), Error := true, and true is returned, so that the sequence stops before anything
// is written.
bool StepTimeIncrementRefused(const std::string& label, bool& Error);

// The step's input SlotFileName[1] checked against the current header (CheckDataFileAgainstHeader,
// before a step that reads the file by itself; its time increment too with timeAxis): true, with
// Error set and after the message, when it is refused; of a file cut short NumberOfTraces becomes
// its complete traces.
bool StepInputRefused(bool& Error, bool timeAxis = true);

// Opens the step's input `name` with the record size of the current header and checks that it
// holds `traces` records. Otherwise the message "error during opening inputdatafile " + name
// (or, for a file shorter than its header says, "data file <name> holds fewer traces than its
// header file - file not processed"), Error := true and false: nothing is written from a file
// that is not there.
bool OpenStepInput(RecordFile& in, const std::string& name, std::int64_t traces, bool& Error);

// Copies CurrentTraceHeader into Record for a trace a step creates: TraceNumber :=
// traceNumber, SamplesInTrace := SamplesPerTrace, Marker := marker; every other field is
// copied except the six spare integers, which keep what Record held.
void FillTraceHeaderRecord(TraceHeader& Record, int traceNumber, std::int16_t marker);

// The scale of a preview trace: with ComputeMax, MaxAbs := the largest absolute value of
// Samples[1..Count] (0 for no sample), halved with Halve. With an Image (only a processing
// window with live previews passes one) the image is cleared to cyan and the trace drawn as
// one polyline of at most 15000 points, amplitude across and time along the trace (Vertical
// turns it: amplitude up, time across), both scaled by MaxAbs, with a margin of 5 pixels.
void ScaleAndPreviewTrace(const float* Samples, QImage* Image, int Count, float& MaxAbs, bool ComputeMax, bool Halve,
                          int Slot, bool Vertical, float Increment, float Start);

// "extract wavelet": the mean trace of a time and distance window. P4..P5 is the time window,
// P6..P7 the distance window; the type code and P1..P3 receive the window as first and last
// sample and first and last trace (Round, halves to even, limited to the file). Writes one
// trace of last sample - first sample + 1 samples: the mean of the window's traces (zeros
// when the last trace lies before the first), with the trace header of the last trace read.
void ExtractTimeDistanceWindow(bool& Error, const std::string& Label, StepParameterCells& Cells);

// Writes `count` trace records to `out` in a new order: output record i (1-based) is input
// record sourceOf(i), copied byte for byte, then handed to `patch` (when given) with i to
// change header fields. Runs of consecutive sources (forwards or backwards) are read as one
// block. Progress as ShowStepProgress. False, after the message, when a record cannot be read
// or written.
using TraceRecordPatch = std::function<void(std::int64_t i, unsigned char* record)>;
bool CopyTraceRecordsInOrder(RecordFile& in, RecordFile& out, std::int64_t count,
                             const std::function<std::int64_t(std::int64_t)>& sourceOf,
                             const TraceRecordPatch& patch = {});
