#pragma once
// Whole-file operations on the program's data files that many subsystems share: copying a
// file (optionally scaling its amplitudes), rewriting a file through the work file while
// repeating the geometry of its first ensemble, reading all samples into an array, the 2-GB
// notice, per-trace tables of distances, markers and field-record numbers, nearest-trace
// searches, and two helpers on value lists. All of them work on the current header variables,
// which the caller has read before (the operations that read a header themselves, or take slot
// 1's file, are in state/HeaderDataFiles.h).
//
// A file is never half replaced: every output is written completely under another name and
// only then renamed over the file it replaces. On any failure the old file stays as it was
// and the failure is reported.

#include "base/SharedState.h"
#include "base/TraceRecords.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// --- Program-wide tables --------------------------------------------------------------------

// Traces whose distance, gain or marker the per-trace tables hold: 1..TraceTableCapacity - 1.
inline constexpr int TraceTableCapacity = 1048576;
// Distance of each trace, trace i at index i - 1: the traces the header of the file loaded last
// states (at most TraceTableCapacity), 0 for those its data file does not hold.
inline std::vector<float> TraceDistanceTable;
// Gain of each trace of slot 1's file, trace i at index i - 1. Its user (the display's trace
// gain) sizes it to NumberOfTraces before ReadTraceGains fills it; empty means not present.
inline std::vector<float> TraceGains;
// FieldRecordNo of each trace, trace i at index i - 1; one entry per trace read (NumberOfTraces,
// at most the records the file holds).
inline std::vector<std::int32_t> FieldRecordNumberTable;
// The last disagreement between a header's trace count and the records its data file holds,
// found by a loop over the traces ("NAME: the header states N traces, the file holds M").
// Every such loop reads only the records there are.
inline std::string TraceCountNote;
// The work file of the last in-place rewrite: RewriteWorkFileName(ProjectDirectory).
inline std::string WorkFilePath;

// Puts the variables of this header back to their program-start values (tests).
void resetDataFileOperationsState();

// The traces a loop over the open data file f reads: the stated count (the header's), but no
// more than the complete records f holds (a record cut short by the end is not read). A
// disagreement is noted in TraceCountNote.
int TracesHeldInFile(RecordFile& f, std::int64_t stated);

// Whether the header variables describe the data file `dataFile` they came with, checked
// before a trace of it is read: a sample count of 1..65000, a sample format of 0..3, values that a
// record can hold (HeaderValueBeyondRecord; the time increment also above 0 with timeAxis), a
// stated trace count above 0, and a file of whole records of that layout.
// Refused, after the error message "<file>: <what and its value> - file not read", when any of
// these fails, when the file holds no complete record, and when its size divides into the
// stated traces by another record size (a header of another sample count or format). A file
// that holds fewer complete records than the header states (cut inside a trace, or short)
// is taken: NumberOfTraces := its complete records, after the notice "<file>: ... - the <k>
// complete traces are used". A file that holds more traces than its header states is read as
// the header says, after the notice "<file>: the header states <n> traces, the file holds <m> -
// the <m - n> traces after trace <n> are left out" (once for the same file and counts in a
// row). True when the file can be read.
bool CheckDataFileAgainstHeader(const std::string& dataFile, bool timeAxis = true);
// The first header value that no record of the program can hold, as "<name> <value> <why>":
// a start time, profile start or end, x/y/z start or end, line, time or trace increment that is
// no finite number or beyond single precision, or a time (trace) increment whose samples (traces)
// span beyond it. Empty when every value can be held.
std::string HeaderValueBeyondRecord();
// The refusals of CheckDataFileAgainstHeader alone: false after the message; otherwise
// completeTraces := the complete records the file holds (the caller decides about a file that
// holds fewer than its header states; of one that holds more, the notice on the traces left
// out is given here).
bool DataFileFramedByHeader(const std::string& dataFile, bool timeAxis, std::int64_t& completeTraces);
// The notice "<file>: the header states <stated> traces, the file holds <held> [and ends inside
// the next one] - the <held> complete traces are used".
void NoticeCompleteTracesUsed(const std::string& dataFile, std::int64_t stated, std::int64_t held);

// Lets pending window events run every 32 steps of a long loop; true when Cancel was pressed.
bool CancelAfterStep(std::int64_t step);

// Opens a data file with the record size of the current header; false (and no pending I/O
// result) when it cannot be opened.
bool OpenTracesOfHeader(RecordFile& f, const std::string& name);
// Whether trace i (1-based) has a place in a table of `size` entries.
bool TraceInTable(std::int64_t i, std::size_t size);

// True when both names lead to one file (also under another spelling of its name).
bool SameDataFile(const std::string& a, const std::string& b);

// --- Copies and rewrites --------------------------------------------------------------------

// Copies the NumberOfTraces traces of Source to Target, samples multiplied by Numerator /
// Denominator when Scale is set and Denominator is not 0. Nothing happens when both name the
// same file. A write error ends the copy (TraceWriteError set, message shown) and leaves an
// existing Target unchanged. True when Target was written.
bool CopyDataFile(const std::string& Source, const std::string& Target, bool Scale, float Numerator,
                  float Denominator);

// Repeats the geometry of the first ensemble (the leading traces sharing the first trace's
// EnsembleNo) over the whole file: trace i of a later ensemble takes Distance, TimeCollect
// and the shot and receiver coordinates of trace ((i - 1) mod j) + 1, j being the first
// ensemble's length. The result is written to the work file WorkFilePath and replaces
// FileName only when complete. Failed on any error, which is reported; FileName is then
// unchanged.
void RewriteDataFileViaWorkFile(const std::string& FileName, bool& Failed);

// Replaces Target by a copy of the complete work file: the copy is written beside Target and
// then renamed over it; Target keeps its permissions and the work file stays. With a header
// (its new version written completely as NewHeader), the two replace Target and Header
// together, header first (ReplaceDataFilePair). False, with a message, when Target could not
// be replaced; Target (and Header) are then unchanged, and NewHeader is gone.
bool ReplaceDataFileFromWorkFile(const std::string& WorkFile, const std::string& Target,
                                 const std::string& NewHeader = {}, const std::string& Header = {});
// A new name under which a replacement of Target is written beside it: ReplacementFileStem
// followed by eight random letters and digits, different at each call (UniqueWorkName), so that
// two runs writing one output at once never share a work file.
std::string ReplacementFileName(const std::string& Target);
// What every name of ReplacementFileName(Target) begins with: Target + ".~new-".
std::string ReplacementFileStem(const std::string& Target);
// A new name for the work file of an in-place rewrite in `folder`: "DUMMY-", eight random
// letters and digits, ".DAT" (UniqueWorkName); the work file is created new under it.
std::string RewriteWorkFileName(const std::string& folder);

// An output written beside its target under ReplacementFileName(target), created new for its
// user alone (a file or link planted at the name is never written through); commit renames it
// over the target, whose permissions it takes. Until then, and when anything fails, the target
// is not touched; an uncommitted output is removed.
// Called, when set, with the work name each time a ReplacementOutput has created its file, before
// anything is written to it (tests let another run happen at that moment).
inline std::function<void(const std::string& work)> ReplacementOutputCreated;

class ReplacementOutput {
public:
    explicit ReplacementOutput(const std::string& target);
    ~ReplacementOutput();
    ReplacementOutput(const ReplacementOutput&) = delete;
    ReplacementOutput& operator=(const ReplacementOutput&) = delete;

    // False when the target is write-protected or the temporary file cannot be made.
    bool create(std::size_t recordSize);
    // Closes the output, writing its last gathered records: a failure is reported as a write
    // error ("disk full" or "error during writing data") and sets TraceWriteError.
    bool finish();
    // Closes the output (when finish did not) and renames it over the target, which keeps its
    // permissions. False, without a message, when either failed.
    bool commit();
    // The same for a data file and its header, written completely under headerWork: both
    // take their places together (ReplaceDataFilePair). headerWork is gone afterwards.
    bool commitWithHeader(const std::string& headerWork, const std::string& header);
    // What made create, commit or commitWithHeader fail ("renaming A to B: ...").
    const std::string& failure() const { return failure_; }
    // The name the output is written under.
    const std::string& workName() const { return temp_; }

    RecordFile file;

private:
    std::string target_;
    std::string temp_;
    std::string failure_;
    bool created_ = false;
    bool committed_ = false;
};

// Puts a data file and its header, each written completely under another name in the folder
// of its target, in the places of dataFile and headerFile: the header first, then the data.
// An older pair of those names stays whole until both are in place and is put back when
// either step fails; then false, and neither new file is left. Both new files take the
// permissions of the files they replace (of a new file where there is none). Pairs put in place
// in one folder at once by several runs go in one after the other (a lock on the folder). The
// older files are kept under a second name (name + ".~old-" and random characters): a hard
// link, or where the file system has none (exFAT, FAT) the file itself renamed aside, so that
// between the two renames the name is briefly free.
// Both new files are flushed to the disk first, the folder after both renames; a folder that
// cannot be flushed fails the replacement (the earlier pair is put back). `failure`, when
// given, receives what failed.
// While the renames run, a journal beside the header names them (PairCommitJournal.h): a run
// that ends at any moment in between leaves it, and the next load or replacement of the pair
// puts the earlier pair back or completes the new one. A journal that a run which ended left
// and that cannot be settled refuses the replacement, naming it. The wait for the folder's lock
// is said and can be cancelled (TakeFolderCommitLock).
// A pair whose two names are work names of this run's own (IsOwnWorkName: a step's output
// between two steps of a run) is replaced without the flushes, the lock and the journal, which
// guard a pair that other runs know; its files keep the mark of the run (WorkFileMarks.h), so
// that they go with the run's work files should it end.
bool ReplaceDataFilePair(const std::string& newData, const std::string& newHeader, const std::string& dataFile,
                         const std::string& headerFile, std::string* failure = nullptr);

// Called, when set, at each step of ReplaceDataFilePair once it holds the folder's lock or
// replaces a pair of the run's own (tests end the process there): 1 its journal written (a pair
// of the run's own has none: nothing is moved yet), 2 the earlier data kept under its second
// name, 3 the earlier header kept, 4 the new header in place, 5 the new data in place, 6 the
// folder flushed (not for a pair of the run's own), 7 the second names removed (the journal goes
// next). For an output of n files (PutFilesInPlaceTogether): 1 the journal, 2 .. n + 1 the
// earlier files kept (the last file's first), n + 2 .. 2n + 1 the new files in place (in their
// order), 2n + 2 the folder flushed (not for files of the run's own), 2n + 3 the second names
// removed.
inline std::function<void(int step)> PairReplacementStep;
// Called, when set, between the pauses of a run that waits for another run's folder lock (tests
// press Cancel there).
inline std::function<void()> FolderLockWaitPoll;

class FolderLock;
// Takes the lock under which pairs are put in place in `folder`. While another run holds it,
// "waiting for another run to finish writing into <folder>" is said in the status window and on
// standard error, and the status window's Cancel (CancelRequested) ends the wait: false then,
// with "cancelled while waiting for another run to finish writing into <folder>" in `failure`.
// A folder that cannot be locked (a file system without locks) is gone through unlocked (true).
bool TakeFolderCommitLock(FolderLock& lock, const std::string& folder, std::string& failure);

// Before the header `headerFile` is read: a replacement of its pair that is running now is
// waited for (TakeFolderCommitLock), and one that a run left unfinished when it ended is finished
// or undone (said in the status window and on standard error), so that the pair read is one
// run's whole pair. Empty when the pair may be read; otherwise why not, naming the files (the
// earlier pair could not be put back, or the wait was cancelled).
std::string SettleInterruptedPairCommit(const std::string& headerFile);

// The first files of the replacements whose journals ("<first file>.~commit") lie in `folder`:
// replacements that runs are making now or that runs left unfinished.
std::vector<std::string> InterruptedCommitsIn(const std::string& folder);
// Before `file` is read when it may have been written as one of several files put in place as
// one unit (an export's data file and text header): each replacement of `firstFiles`
// (InterruptedCommitsIn the file's folder) of a file of its name (the same name before the last
// ".", in any case) is settled as SettleInterruptedPairCommit does. Empty when the file may be
// read; otherwise why not, naming the files and the journal.
std::string SettleInterruptedCommitsOf(const std::string& file, const std::vector<std::string>& firstFiles);

// The folders in which runs put the files of the project `project`: the project folder and
// the folders in it (not links to folders).
std::vector<std::string> ProjectFolders(const std::string& project);

// Before a run reads or writes files in `folders`: removes what runs of this user that ended
// without finishing (killed) left behind, found through their temporary locations
// (RemoveStaleTempFolders) and by the marks on their files in each folder
// (SettleMarkedWorkFiles): their work files removed, their unfinished replacements finished or
// put back. Says what was done in the status window and on standard error ("removed 3 work files
// that runs which ended without finishing had left", then one line per file or replacement) and
// returns those lines (none when nothing was left).
std::vector<std::string> SettleEndedRunsIn(const std::vector<std::string>& folders);

// At the start of a processing run: SettleEndedRunsIn the folders of the project
// (ProjectDirectory; only the temporary locations without one).
void SettleEndedRuns();

// At the program's start: SettleEndedRunsIn the folders of the project of `startFile`, the file
// the program was started with (without one, of the working directory).
void SettleEndedRunsAtStart(const std::string& startFile);

// --- Whole-file arrays and statistics -------------------------------------------------------

// A[t][s] := sample s of trace t (1-based) for the traces and samples of the current header
// that A holds; the rest of that range is 0.
void ReadDataFileToArray(const std::string& FileName, FilterArray2D& A);
// V := all samples as [trace - 1][sample - 1]. When the memory cannot (or may not) be taken,
// CancelRequested := true and V is left empty.
void ReadDataFileToVariant(const std::string& FileName, FilterArray2D& V);

// The information "filesize exceeds 2GByte - many processing and interpretation options do not
// work correctly" for a file of more than 2147483647 bytes.
void WarnFileSizeOver2GB(const std::string& FileName);

// --- Per-trace tables -----------------------------------------------------------------------

// From record 0 of the open file F: Distance (and Marker) of Count traces read with
// SampleCount samples into entry i - 1 (for i < TraceTableCapacity and within the table);
// F is left at record 0. Count is limited to the records F holds; returns the records read.
int ReadDistances(RecordFile& F, std::vector<float>& Distances, int Count, int SampleCount);
int ReadDistancesAndMarkers(RecordFile& F, std::vector<float>& Distances, std::vector<std::int16_t>& Markers,
                            int SampleCount, int Count);
// TraceDistanceTable of FileName with the current header; RecordSize := its record size.
void LoadTraceHeaders(int& RecordSize, const std::string& FileName);
// FieldRecordNumberTable := FieldRecordNo of every trace of FileName.
void ReadFieldRecordNumbers(const std::string& FileName);
// True when the traces of FileName (described by the header variables) carry more than one
// EnsembleNo, as a file sorted into ensembles does; the reading stops at the first change. A
// file that cannot be opened gives false.
bool TracesHoldSeveralEnsembles(const std::string& FileName);

// Samples[1..SampleCount] := the trace of another file nearest to Position (trace
// round((Position - StartPosition) / TraceIncrement) + 1, limited to 1..TraceCount), read with
// that file's record size and sample format; zeros when it cannot be read.
void ReadDataWindow(const std::string& FileName, int RecordSize, int Format, float* Samples, double TraceIncrement,
                    double StartPosition, double Position, int SampleCount, int TraceCount);

// The trace whose Distance is nearest to X, from Table (traces 1..min(NumberOfTraces,
// TraceTableCapacity)) or, without it, from the file; the first of equally near traces wins.
void FindNearestTraceByDistance(int& Trace, const std::vector<float>& Table, bool UseTable,
                                const std::string& FileName, float& Found, float X);
// The trace whose receiver position is nearest to (X, Y); its Distance and receiver position.
// Kind 0 is the only kind.
void FindNearestTraceByPosition(int Kind, int& Trace, double& FoundDistance, const std::string& FileName,
                                double& FoundX, double& FoundY, double X, double Y);

// --- Value lists ----------------------------------------------------------------------------

// A list of values used from index 1 to 65000.
using ValueList = std::array<float, 65001>;
// The non-zero values in their order without equal neighbours, followed by zeros.
void RemoveZeroAndRepeatedValues(ValueList& List);
// Flag := more sign changes than Count div 10 or more repeats than Count div 2 among
// Values[1..Count].
void DetectAlternatingSeries(const float* Values, int Count, bool& Flag);
