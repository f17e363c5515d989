#pragma once
// The small routines around the step runners: the output names of a processing step, the
// input switch back to the remembered source of an fk sequence, and the helpers that work
// inside one run of the file-step runner on its working state (the output trace header, the
// mixed header of two traces, the output limit, the second data file, the edit value and
// pick time of a trace, the smoothed pick series and the pick hand-over).

#include "base/DataFileOperations.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "display/PickFiles.h"

#include <memory>
#include <string>

// The most traces an output of the file-step runner holds.
inline int FileStepOutputTraceLimit = 1048576;

// The name of the generated velocity raster, which also keeps the base name of the last step
// output (the file name before its first "."): VelocityFilePath under its other name.
inline std::string& GeneratedVelocityFileName = VelocityFilePath;
// The input of the last fk filter step of a sequence and its header.
inline std::string FkSourceFileName;
inline std::string FkSourceHeaderName;
// The header file of the second data file chosen for a step (SecondDataFileName).
inline std::string SecondHeaderFileName;
// The steps that read a second profile: "replace", "insert profile" and "mix profile".
bool StepNeedsSecondDataFile(const std::string& Label);
// Makes the data file DataFile (any spelling the file system finds) the second profile of
// these steps: SecondDataFileName := DataFile, SecondHeaderFileName := its header by the
// name rule. An empty name clears both (no second profile).
void ChooseSecondDataFile(const std::string& DataFile);
// True when Name is a data file with its header beside it (by the name rule), as opposed to a
// text file such as an edit list.
bool IsDataFileWithHeader(const std::string& Name);
// The step file of a running step that reads a second profile (StepNeedsSecondDataFile):
// the edit list is emptied (no list of an earlier step stays); a data file with its header
// becomes the second profile (ChooseSecondDataFile); any other name is read as the step's
// edit list (ReadStaticCorrectionFile: "first last" trace ranges for "replace", the
// insertion trace for "insert profile"). False when that list cannot be read.
bool PrepareSecondDataFileStep(const std::string& File);

// The per-trace pick set that "markerinterpol" builds and the smoothed pick series of
// "correct picked phase" (the primary pick set is MainPicks).
inline PickSet SecondPicks;
inline PickSet PickSeries;

// The output pair of a step from SlotFileName[1] and ProcessingLabelNumber:
// <project>/PROCDATA/<BASE>.<nn>T and ...R, nn the number's two digits ("07", "12", "-1"),
// BASE the input's file name before its first "." (without its last character when it has no
// "."). Only the new file name is upper-cased; the folders keep their case, and the input's
// name is not changed. Under the main forms of the prestack migration, the fk filter and the
// cross-correlation windows the output lies in the project folder itself.
// GeneratedVelocityFileName := BASE.
void MakeProcessedFileNames();
// Makes the project's PROCDATA folder when it is missing (a folder whose name differs only in
// letter case counts as present), as every run of steps does before it names its output there;
// a failure shows when the output is written.
void MakeProcessedDataFolder();
// folder + "/" + BASE + "." + nn: the output name of a step over `input` without its last
// letter, as MakeProcessedFileNames forms it.
std::string ProcessedFileStem(const std::string& folder, const std::string& input, int number);

// When FkSourceFileName is set: it becomes SlotFileName[1] again and its header (by the name
// rule) the current header.
void SetInputFileAndReadHeader();

// The working state of one run of the file-step runner that its helpers share.
struct FileStepWorkState {
    FileStepWorkState() : OutputTraceRecord(std::make_unique<TraceImage>()) {}

    std::unique_ptr<TraceImage> OutputTraceRecord; // the record written next
    int OutputTraceCount = 0;
    int InputTraceNumber = 0;
    int EditIndex = 1; // cursor into the edit list, never decreases during a run
    RecordFile* Input = nullptr;
    ReplacementOutput* Output = nullptr;
    RecordFile Second;
    bool SecondOpened = false;
    bool ErrorFlag = false;
    bool AbortFlag = false;
    std::string Scratch;
    // Where "insert profile" puts the second file: at its own position along the profile
    // (true) or after the last trace.
    bool InsertAtSecondPosition = true;

    // The second data file.
    int SecondSampleCount = 0;
    int SecondTraceCount = 0;
    float SecondTimeIncrement = 0.0f;
    float SecondStartTime = 0.0f;
    int SecondSampleFormat = 0;
    float SecondStartPosition = 0.0f;
    int SecondTraceCursor = 0;
    // "mix profile": the combined trace and where both traces start inside it.
    float CombinedStartTime = 0.0f;
    int CombinedSampleCount = 0;
    int InputSampleOffset = 0;
    int SecondSampleOffset = 0;
};

// The header part of the output record := CurrentTraceHeader, with trace number :=
// OutputTraceCount and samples := SamplesPerTrace; the six spare integers keep their values.
void FillOutputTraceHeader(FileStepWorkState& W);

// "mix profile": the output header takes trace number, samples, field record, ensemble, the
// three spare integers after them, marker and time of day from A; the time delay, distance,
// shot, receiver and CMP coordinates are the means of A and B; gain, acquisition time, field
// trace number and scan direction come from A.
void AverageTraceHeaders(FileStepWorkState& W, const TraceHeader& A, const TraceHeader& B);

// Ends a run at the output limit: above FileStepOutputTraceLimit traces the last count is taken back and "max.
// traces of <limit> reached" is shown; the files are closed (the output committed), the
// output header written with NumberOfTraces := OutputTraceCount (no history entry), ErrorFlag
// set and the input's header values restored.
void FinishAtTraceLimit(FileStepWorkState& W);

// Opens SecondDataFileName (as spelt: the name is not upper-cased; its header
// SecondHeaderFileName, or the one the name rule gives when that is empty) for "replace",
// "insert profile" and "mix profile" and records its layout; AbortFlag with a message when it
// is the output, empty, unopenable, of another time increment, or (mix) too long combined.
// For "insert profile" and "mix profile" SelectedTraces[1] := the insertion trace: with
// InsertAtSecondPosition the trace after which the second file's start position lies along
// the profile, Round((SecondStartPosition - ProfileStartPosition) / TraceIncrement), at least
// 0 (0: before the first trace); otherwise NumberOfTraces (after the last trace). The input's
// header is current again afterwards.
void OpenSecondDataFile(FileStepWorkState& W);

// The edit list (SelectedTraces ascending, SelectedValues; SelectedTraceCount entries) read as a
// piecewise linear function of the trace number, at InputTraceNumber; EditIndex moves on.
// Shift := Round((Value - StartTime) / TimeIncrement) (0 for a negative result unless
// AllowNegative; 0 without a positive time increment).
void EditValueAtTrace(FileStepWorkState& W, float& Value, int& Shift, bool AllowNegative);
// The same over the picks of MainPicks (entry k: the trace of its distance, its travel time),
// SelectedTraceCount of them.
void PickTimeAtTrace(FileStepWorkState& W, float& Value, int& Shift, bool AllowNegative);

// The running mean of the pick times over p5 distance units into PickSeries (with TypeCode 1
// the residual time - mean + StartTime). Failed when there are fewer than two picks or no
// spacing.
void SmoothPickTimes(bool& Failed);

// "markerinterpol": SecondPicks grows by one pick, which takes the last primary pick of the
// input trace, the output trace number and its distance.
void HandOverPicksToTrace(FileStepWorkState& W);

// Start values of this header (tests).
void resetStepFilesState();

// The step's output is its input (the same file, under whatever spelling): the error box
// "inputfile name = output file name - please change processing label", Error := true and
// true is returned.
bool StepOutputIsStepInput(bool& Error);

// Opens a runner's input `name` with the record size of the current header. Otherwise (also
// for an impossible sample count) the message ("error during reading file " + name),
// ErrorFlag := true and false.
bool OpenRunnerInput(RecordFile& in, const std::string& name, bool& ErrorFlag);
