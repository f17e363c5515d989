/*
 * Handles the files around a processing step: it names the output pair, opens the input and a
 * second profile, and looks up edit values and picks for the current trace. Much of the state is
 * global: reading a header replaces values such as SamplesPerTrace and TimeIncrement, so the order
 * of header reads and of the code using those values matters. The state of the running step is in
 * FileStepWorkState, whose trace numbers and EditIndex drive the lookups. MakeProcessedFileNames
 * has to run before the checks that compare a file with the output. Failures are shown as a
 * message and reported through a flag, on which the caller has to stop.
 */
#include "processing/StepFiles.h"

#include "base/SampleNumbers.h"
#include "state/PlotSettings.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "processing/WholeFileStep.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"
#include "processing/ProcessingSequences.h"
#include "processing/TraceSelection.h"
#include "processing/filters/FilterBuffers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// Gives two characters for the file extension: 7 becomes "07", 12 stays "12", and of a longer
// number the first two digits are kept.
std::string numberText(int number)
{
    std::string nn = std::to_string(number);
    while (nn.size() < 2) nn = "0" + nn;
    return nn.substr(0, 2);
}

// Converts a time to a whole number of samples after StartTime: 25 with a start of 5 and an
// increment of 0.5 gives 40. An increment that is not above 0 gives 0 instead of a division.
int shiftOf(float value, bool allowNegative)
{
    if (!(TimeIncrement > 0.0f)) return 0;
    const int shift = RoundToInt((value - StartTime) / TimeIncrement);
    return shift < 0 && !allowNegative ? 0 : shift;
}

// The value at InputTraceNumber of `count` entries (trace(k), value(k)), k from EditIndex on.
template <typename TraceOf, typename ValueOf>
float valueAtTrace(FileStepWorkState& W, int count, TraceOf traceOf, ValueOf valueOf)
{
    // Interpolates linearly between the two entries around the input trace. With entries (10, 2.0)
    // and (20, 4.0), trace 15 gets 2 + 2 * 5/10 = 3.0; trace 5 gets the first value and trace 30
    // the last, as nothing is extrapolated. No entries give 0.
    if (count < 1) return 0.0f;
    // The index is kept in W between calls and only moves forward, so a whole file is served in
    // one pass over the entries. This needs entries in rising trace order and input traces asked
    // for in rising order.
    int& k = W.EditIndex;
    // Brings an index left at 0, or beyond a list that is now shorter, back into the 1-based
    // range.
    k = std::clamp(k, 1, count);
    const int t = W.InputTraceNumber;
    if (traceOf(k) >= t || k >= count) return valueOf(k);
    while (k < count && traceOf(k + 1) < t) ++k;
    if (k >= count) return valueOf(count);
    const int t0 = traceOf(k), t1 = traceOf(k + 1);
    if (t1 == t0) return valueOf(k);
    const float v0 = valueOf(k), v1 = valueOf(k + 1);
    return v0 + (v1 - v0) * (static_cast<float>(t - t0) / static_cast<float>(t1 - t0));
}

} // namespace

// The base name ends at the first dot and is put in upper case: folder "P", input "in/line1.00t"
// and number 3 give "P/LINE1.03". The caller appends the letter that tells data from header.
std::string ProcessedFileStem(const std::string& folder, const std::string& input, int number)
{
    const std::size_t slash = input.find_last_of("/\\");
    const std::string namePart = slash == std::string::npos ? input : input.substr(slash + 1);
    const std::size_t dot = namePart.find('.');
    const std::string base = dot != std::string::npos ? namePart.substr(0, dot)
                                                       : namePart.substr(0, namePart.empty() ? 0 : namePart.size() - 1);
    return folder + "/" + UpperCaseAscii(base) + "." + numberText(number);
}

void MakeProcessedFileNames()
{
    const std::string form = ApplicationMainFormName();
    const bool inProject =
        form == "Prestack_migration_form" || form == "FK_Filter_Form" || form == "crosscorrelation_form";
    const std::string folder = inProject ? ProjectDirectory : ResolveExistingPath(ProjectDirectory + "/PROCDATA");
    const std::string stem = ProcessedFileStem(folder, SlotFileName[1], ProcessingLabelNumber);
    const std::size_t slash = stem.find_last_of('/');
    // The stem has a slash and a dot in any case, as ProcessedFileStem puts both in, so neither
    // search can fail. "P/LINE1.03" gives "LINE1".
    GeneratedVelocityFileName = stem.substr(slash + 1, stem.rfind('.') - slash - 1);
    StepResultDataFilePath = stem + "T";
    StepResultParameterFilePath = stem + "R";
}

void MakeProcessedDataFolder()
{
    std::error_code error;
    // The overload with an error code does not throw, and a folder that already exists is no
    // error.
    std::filesystem::create_directories(ResolveExistingPath(ProjectDirectory + "/PROCDATA"), error);
}

void SetInputFileAndReadHeader()
{
    // Without a source name the current input and its header stay as they are.
    if (FkSourceFileName.empty()) return;
    SlotFileName[1] = FkSourceFileName;
    SecondParameterFilePath = FkSourceHeaderName;
    ParameterFilePath = DataFilePairRule(SlotFileName[1]);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, 1, 0);
}

void FillOutputTraceHeader(FileStepWorkState& W)
{
    FillTraceHeaderRecord(*W.OutputTraceRecord, W.OutputTraceCount, CurrentTraceHeader.Marker);
}

// Only the delay, the distance and the coordinates are averaged: distances 2.0 and 3.0 give 2.5.
// Record numbers, marker, gain and times of recording come from A, so the order of the two
// arguments matters. The trace number is the output count, which has to be up to date before the
// call.
void AverageTraceHeaders(FileStepWorkState& W, const TraceHeader& A, const TraceHeader& B)
{
    TraceHeader& r = *W.OutputTraceRecord;
    const auto mean = [](double a, double b) { return (a + b) / 2.0; };
    r.TraceNumber = W.OutputTraceCount;
    r.SamplesInTrace = SamplesPerTrace;
    r.FieldRecordNo = A.FieldRecordNo;
    r.EnsembleNo = A.EnsembleNo;
    r.ExtraInt1 = A.ExtraInt1;
    r.ExtraInt2 = A.ExtraInt2;
    r.ExtraInt3 = A.ExtraInt3;
    r.Marker = A.Marker;
    r.TimeOfDay = A.TimeOfDay;
    r.TimeDelay = static_cast<float>(mean(A.TimeDelay, B.TimeDelay));
    r.Distance = mean(A.Distance, B.Distance);
    r.ShotX = mean(A.ShotX, B.ShotX);
    r.ShotY = mean(A.ShotY, B.ShotY);
    r.ShotZ = mean(A.ShotZ, B.ShotZ);
    r.ReceiverX = mean(A.ReceiverX, B.ReceiverX);
    r.ReceiverY = mean(A.ReceiverY, B.ReceiverY);
    r.ReceiverZ = mean(A.ReceiverZ, B.ReceiverZ);
    r.CMPX = mean(A.CMPX, B.CMPX);
    r.CMPY = mean(A.CMPY, B.CMPY);
    r.Gain = A.Gain;
    r.TimeCollect = A.TimeCollect;
    r.FieldTraceNo = A.FieldTraceNo;
    r.ScanDirection = A.ScanDirection;
}

void FinishAtTraceLimit(FileStepWorkState& W)
{
    // The count has already passed the limit when the step stops, so it is taken back by one:
    // 1048577 becomes 1048576 with the default limit.
    if (W.OutputTraceCount > FileStepOutputTraceLimit) {
        W.OutputTraceCount -= 1;
        ShowErrorAbort("max. traces of " + std::to_string(FileStepOutputTraceLimit) + " reached");
    }
    if (W.Input) W.Input->close();
    if (W.SecondOpened) {
        W.Second.close();
        W.SecondOpened = false;
    }
    ClearIOResult();
    // The header value has to hold the final count before the pair is committed; the input's
    // header values are put back only after that.
    NumberOfTraces = std::max(W.OutputTraceCount, 0);
    bool error = false;
    if (W.Output) CommitStepOutputPair(*W.Output, error);
    // Set even when the commit succeeds: it ends the step's run here, while the traces written so
    // far are kept as output.
    W.ErrorFlag = true;
    RestoreFileHeaderValues();
}

// Reads the second header into the globals, copies what is needed to W, opens the data file and
// then reads the input's header again. Each refusal shows a message and sets AbortFlag. The checks
// after the second read compare the globals, now the input's, with the copies in W.
void OpenSecondDataFile(FileStepWorkState& W)
{
    W.SecondTraceCursor = 1;
    if (!SecondDataFileName.empty() && SameDataFile(SecondDataFileName, StepResultDataFilePath)) {
        ShowErrorAbort("error second datafile = output datafile");
        W.AbortFlag = true;
        return;
    }
    if (SecondDataFileName.empty()) {
        ShowErrorAbort("no second datafile choosen");
        W.AbortFlag = true;
        return;
    }
    // The second profile's header read and its data file opened are one commit's pair.
    const PairReadScope pair(SecondDataFileName);
    if (!pair.failure().empty()) {
        ShowErrorAbort(pair.failure());
        W.AbortFlag = true;
        return;
    }
    // Kept so that the later ReadParameterFile calls find the input's header again.
    const std::string kept = SecondParameterFilePath;
    SecondParameterFilePath =
        SecondHeaderFileName.empty() ? DataFilePairRule(SecondDataFileName) : SecondHeaderFileName;
    ReadParameterFile(1, 1, 3);
    if (!ParameterReadFailed) pair.betweenHeaderAndData();
    W.SecondSampleCount = SamplesPerTrace;
    W.SecondTraceCount = NumberOfTraces;
    W.SecondTimeIncrement = TimeIncrement;
    W.SecondStartTime = static_cast<float>(StartTime);
    W.SecondSampleFormat = SampleFormat;
    // The first letter of the profile direction picks the start coordinate; an empty direction, or
    // a letter other than X and Y, takes ZStart.
    const char axis = ProfileDirection.empty() ? 'Z' : ProfileDirection[0];
    W.SecondStartPosition = static_cast<float>(axis == 'X' ? XStart : axis == 'Y' ? YStart : ZStart);
    // Has to be computed while the globals still describe the second profile, whose record length
    // can differ from the input's.
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());

    SecondParameterFilePath = kept;
    ClearIOResult();
    const std::string second = ResolveExistingPath(SecondDataFileName);
    if (ParameterReadFailed || !W.Second.openRead(second, recordSize)) {
        ClearIOResult();
        // The input's header is put back on failure too, before the message, so the globals do not
        // keep the second profile's values.
        ReadParameterFile(1, 1, 3);
        ShowErrorAbort("error during opening second datafile " + SecondDataFileName);
        W.AbortFlag = true;
        return;
    }
    W.SecondOpened = true;
    ReadParameterFile(1, 1, 3);

    const std::string& label = ProcessingLabel;
    if (label == "mix profile" || label == "insert profile") {
        std::fill(SelectedTraces.begin() + 2, SelectedTraces.end(), 0);
        // The input trace at which the second profile joins. With a second start of 12, a profile
        // start of 2 and an increment of 0.5 it is 20; a start before the profile gives 0. Without
        // positioning, or with no trace increment, it is the input's last trace.
        SelectedTraces[1] = W.InsertAtSecondPosition && TraceIncrement != 0.0f
                                ? std::max(RoundToInt((W.SecondStartPosition - ProfileStartPosition) / TraceIncrement), 0)
                                : NumberOfTraces;
    }
    // The tolerance is 0.1 % of the input's increment: for 0.5, a second increment of 0.5004
    // passes and 0.501 is refused. The second file is already open at this point, with
    // SecondOpened set.
    if (std::fabs(TimeIncrement - W.SecondTimeIncrement) > 0.001f * TimeIncrement) {
        ShowErrorAbort("timeincrements of the original and second profile are not identical - use processingstep "
                       "resampling");
        W.AbortFlag = true;
        return;
    }
    // Lays both profiles on one time axis that begins at the earlier start. The offset of the
    // profile that starts later is its delay in samples, the other offset is 0, and the axis ends
    // with the later starter.
    if (label == "mix profile" && TimeIncrement > 0.0f) {
        const double dt = TimeIncrement;
        const int n = SamplesPerTrace;
        const double t0 = StartTime;
        if (W.SecondStartTime < t0) {
            W.CombinedStartTime = W.SecondStartTime;
            // With 100 samples of 0.5, an input start of 10 and a second start of 5, this gives
            // (50 + 10 - 5) / 0.5 = 110 samples and an input offset of 10.
            W.CombinedSampleCount = RoundToInt((n * dt + t0 - W.CombinedStartTime) / dt);
            W.InputSampleOffset = RoundToInt((t0 - W.CombinedStartTime) / dt);
            W.SecondSampleOffset = 0;
        } else if (W.SecondStartTime > t0) {
            W.CombinedStartTime = static_cast<float>(t0);
            W.CombinedSampleCount = RoundToInt((W.SecondSampleCount * dt + W.SecondStartTime - t0) / dt);
            W.InputSampleOffset = 0;
            W.SecondSampleOffset = RoundToInt((W.SecondStartTime - t0) / dt);
        } else {
            W.CombinedStartTime = static_cast<float>(t0);
            W.CombinedSampleCount = n;
            W.InputSampleOffset = 0;
            W.SecondSampleOffset = 0;
        }
        if (W.CombinedSampleCount > MaxSamplesPerTrace) {
            ShowErrorAbort("resulting number of samples too big");
            W.AbortFlag = true;
        }
    }
}

bool StepNeedsSecondDataFile(const std::string& Label)
{
    return Label == "replace" || Label == "insert profile" || Label == "mix profile";
}

void ChooseSecondDataFile(const std::string& DataFile)
{
    SecondDataFileName = DataFile;
    // Set together with the data name, because OpenSecondDataFile prefers a header name that is
    // not empty and would otherwise use the one of an earlier choice.
    SecondHeaderFileName = DataFilePairRule(DataFile);
}

bool IsDataFileWithHeader(const std::string& Name)
{
    const std::string header = DataFilePairRule(Name);
    std::error_code error;
    // The header name must differ from the data name, or a file that the pair rule maps to itself
    // would count as its own header.
    return !Name.empty() && header != Name && std::filesystem::is_regular_file(ResolveExistingPath(Name), error) &&
           std::filesystem::is_regular_file(ResolveExistingPath(header), error);
}

bool PrepareSecondDataFileStep(const std::string& File)
{
    // Cleared first so that entries of an earlier step are not applied when File is empty or a
    // data file. An empty File counts as success; a file that is no data file with header is read
    // as static corrections, and that result is returned.
    SelectedTraceCount = 0;
    if (!IsDataFileWithHeader(File)) return File.empty() || ReadStaticCorrectionFile(File);
    ChooseSecondDataFile(File);
    return true;
}

void EditValueAtTrace(FileStepWorkState& W, float& Value, int& Shift, bool AllowNegative)
{
    // The entries are used from index 1 on, and the count is held to the capacity so the lookup
    // cannot leave the arrays.
    const int count = std::clamp(SelectedTraceCount, 0, TraceSelectionCapacity);
    Value = valueAtTrace(
        W, count, [](int k) { return SelectedTraces[static_cast<std::size_t>(k)]; },
        [](int k) { return SelectedValues[static_cast<std::size_t>(k)]; });
    Shift = shiftOf(Value, AllowNegative);
}

// Works as EditValueAtTrace does, with picks as entries: their distances are converted to trace
// numbers, so the picks have to lie in the profile's direction. Both share W.EditIndex. Without a
// trace increment each pick counts as trace 1, and a later input trace gets the last pick's time.
void PickTimeAtTrace(FileStepWorkState& W, float& Value, int& Shift, bool AllowNegative)
{
    const int count = std::clamp(SelectedTraceCount, 0, MainPicks.Count());
    const auto traceOf = [](int k) {
        const double d = MainPicks.Pick(k).Distance;
        return TraceIncrement != 0.0f ? ClippedSampleNumber((d - ProfileStartPosition) / TraceIncrement,
                                                            std::numeric_limits<int>::min(), std::numeric_limits<int>::max())
                                      : 1;
    };
    Value = valueAtTrace(W, count, traceOf, [](int k) { return static_cast<float>(MainPicks.Pick(k).TravelTime); });
    Shift = shiftOf(Value, AllowNegative);
}

void SmoothPickTimes(bool& Failed)
{
    // Stays true for fewer than two picks or for picks that all share one distance, since no
    // window width can be derived then; PickSeries is left untouched.
    Failed = true;
    const int n = MainPicks.Count();
    if (n <= 1) return;
    double spacing = 0.0;
    for (int k = 2; k <= n; ++k) spacing += std::fabs(MainPicks.Pick(k).Distance - MainPicks.Pick(k - 1).Distance);
    spacing /= (n - 1);
    if (!(spacing > 0.0)) return;
    // p5 is a distance, turned into a number of picks by their mean spacing: p5 = 10 with picks 2
    // apart gives 5, so the window reaches from two picks before to two after.
    const int w = RoundToInt(CurrentStepParameters.p5 / spacing);
    // Copies whole records so the fields other than the time are kept. The mean is read from
    // MainPicks and written to PickSeries, so smoothed times never enter later windows.
    PickSeries.Records = MainPicks.Records;
    Failed = false;
    const int lo = -(w / 2);
    const int hi = std::max(w / 2, 0);
    // The window of pick 0 starts the running sum; each step moves it on by one pick.
    const auto pickTime = [n](int j) { return j >= 1 && j <= n ? MainPicks.Pick(j).TravelTime : 0.0; };
    double sum = 0.0;
    int count = 0;
    for (int j = lo; j <= hi; ++j)
        if (j >= 1 && j <= n) {
            sum += pickTime(j);
            ++count;
        }
    for (int k = 1; k <= n; ++k) {
        // This pick was the first of the previous window. Near the ends, positions outside 1..n
        // are skipped and the count shrinks with them: with a reach of two, pick 1 is the mean of
        // picks 1 to 3.
        const int leaving = k - 1 + lo;
        const int entering = k + hi;
        if (leaving >= 1 && leaving <= n) {
            sum -= pickTime(leaving);
            --count;
        }
        if (entering >= 1 && entering <= n) {
            sum += pickTime(entering);
            ++count;
        }
        const double smoothed = count > 0 ? sum / count : 0.0;
        // Type 1 keeps the deviation from the mean, moved to the start time: 30 with a mean of 28
        // and a start of 5 gives 7.
        PickSeries.Pick(k).TravelTime = CurrentStepParameters.TypeCode == 1
                                            ? MainPicks.Pick(k).TravelTime - smoothed + StartTime
                                            : smoothed;
    }
}

void HandOverPicksToTrace(FileStepWorkState& W)
{
    // A trace without a pick still hands over a record with default values. When several picks
    // have the input trace's number, the last one wins.
    PickRecord record;
    for (const PickRecord& p : MainPicks.Records)
        if (p.TraceNumber == W.InputTraceNumber) record = p;
    record.TraceNumber = W.OutputTraceCount;
    // Trace 1 lies at the profile start: output trace 11 with a start of 2 and an increment of 0.5
    // gets distance 7.
    record.Distance = ProfileStartPosition + (W.OutputTraceCount - 1) * static_cast<double>(TraceIncrement);
    SecondPicks.Add(record);
}

// With the names cleared, SetInputFileAndReadHeader does nothing and OpenSecondDataFile refuses
// until they are set again.
void resetStepFilesState()
{
    FileStepOutputTraceLimit = 1048576;
    GeneratedVelocityFileName.clear();
    FkSourceFileName.clear();
    FkSourceHeaderName.clear();
    SecondDataFileName.clear();
    SecondHeaderFileName.clear();
    SecondPicks.Clear();
    PickSeries.Clear();
}

// Has to be asked before the output is opened, since writing would destroy the input being read.
// Error is left as it was when the files differ.
bool StepOutputIsStepInput(bool& Error)
{
    if (!SameDataFile(SlotFileName[1], StepResultDataFilePath)) return false;
    ShowErrorOK("inputfile name = output file name - please change processing label");
    Error = true;
    return true;
}

bool OpenRunnerInput(RecordFile& in, const std::string& name, bool& ErrorFlag)
{
    // The sample count is checked before the record size is computed from it. On true the file is
    // open; each false comes with ErrorFlag set.
    if (!CheckSampleCountForTraces(name)) {
        ErrorFlag = true;
        return false;
    }
    ClearIOResult();
    if (in.openRead(name, static_cast<std::size_t>(TraceRecordSize()))) {
        // A header that does not describe its data file is refused (the trace windows of the
        // runners are times: also a time increment not above 0); of a file that holds fewer
        // traces than its header states, the complete traces are processed (TracesHeldInFile).
        std::int64_t held = 0;
        if (!DataFileFramedByHeader(name, true, held)) {
            in.close();
            ErrorFlag = true;
            return false;
        }
        // Fewer traces than stated are no failure: a header of 100 and a file holding 80 give a
        // notice, and the step runs.
        if (held < SavedNumberOfTraces) NoticeCompleteTracesUsed(name, SavedNumberOfTraces, held);
        return true;
    }
    ClearIOResult();
    ShowErrorAbort("error during reading file " + name);
    ErrorFlag = true;
    return false;
}
