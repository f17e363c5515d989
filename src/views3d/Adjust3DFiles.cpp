/*
 * Brings two 3D files onto one x/y grid and loads the results as the primary and secondary volume.
 * The panel first gets both extents; the adjustment then reads its edits back as text, resamples
 * both files to the raster, pads each to the rectangle and loads them. The steps share
 * program-wide header values such as TraceIncrement and ProfileStartPosition, which a header read
 * replaces, so one file's values must be used before the next file is read. Padding must follow
 * resampling, because it applies the trace increment to both directions.
 */
#include "views3d/Adjust3DFiles.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "state/PairDocument.h"
#include "base/FileNames.h"
#include "platform/AtomicFile.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "display/MouseReadout.h"
#include "filters2d/VolumeLines.h"
#include "headers/TraceHeaderUpdates.h"
#include "platform/MessageDialogs.h"
#include "processing/UnchangedOutput.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFiles.h"
#include "state/PlotSettings.h"
#include "views3d/FlipXYSorting.h"
#include "views3d/Load3DData.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace {

bool sortingIsXY()
{
    const auto upper = [](const std::string& s) { return s.empty() ? '\0' : std::toupper(static_cast<unsigned char>(s[0])); };
    return upper(ProfileDirection) == 'X' && upper(ProfileConstantAxis) == 'Y';
}

// Halves go to the even neighbour in the default rounding mode, so 2.5 gives 2 and 3.5 gives 4.
// Infinite and NaN quotients give 0, and the clamp keeps the cast inside the int range, outside
// which it is undefined.
int roundToInt(double x)
{
    if (!std::isfinite(x)) return 0;
    return static_cast<int>(std::clamp(std::nearbyint(x), -2.0e9, 2.0e9));
}

// A number of an adjust edit: empty gives 0; false (after the message) for a text that is
// not a number.
bool editNumber(const std::string& text, double& value)
{
    value = 0.0;
    try {
        StrToDoubleVar(text, value);
    } catch (const ConversionError&) {
        ShowErrorAbort(text + " is not a number - the 3D-files are not adjusted");
        return false;
    }
    return true;
}

// Zero traces before (b) and after (a) a run of n within N, from the distances to the
// rectangle's ends in increments, balanced so that n + b + a = N where it can be.
void balance(int n, int N, int& b, int& a)
{
    b = std::max(b, 0);
    a = std::max(a, 0);
    // At most one trace comes off the front, the rest of an excess off the back: n = 5, N = 6 and
    // b = a = 1 end with b = 0. When n alone exceeds N the sum stays too large, and the caller
    // cuts the surplus while copying.
    if (n + b + a > N && b >= 1) --b;
    while (n + b + a > N && a >= 1) --a;
    // A shortage is filled alternately, front first: n = 5, N = 8, b = a = 1 gives b = 2 and a =
    // 1.
    while (n + b + a < N) {
        ++b;
        if (n + b + a < N) ++a;
    }
}

} // namespace

std::string AdjustNumberText(double value) { return GeneralNumberForm(value, 10); }

// Increments 0.1 and 2.5 give a ratio of 25, which becomes 20 and proposes 0.125. Dividing the
// line increment by a whole number lets the existing lines fall on raster points. A trace
// increment of 0 proposes the line increment itself.
double ProposedRasterIncrement(double TraceIncrement, double LineIncrement)
{
    int n = TraceIncrement != 0.0 ? roundToInt(LineIncrement / TraceIncrement) : 1;
    if (n > 10) n = n / 10 * 10;
    if (n < 1) n = 1;
    return LineIncrement / n;
}

// Goes through all traces, because lines are told apart by the ensemble numbers in the trace
// headers. The header values of FileName stay in the program-wide variables afterwards, and
// ShowAdjustRanges relies on that.
bool Get3DFileExtent(const std::string& FileName, File3DExtent& Extent)
{
    if (!ReadHeaderOfDataFile(FileName)) return false;
    if (LineIncrement == 0.0f) LineIncrement = TraceIncrement;
    RecordFile f;
    if (!f.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(FileName));
        return false;
    }
    const int traces = TracesHeldInFile(f, NumberOfTraces);
    LineWalker walk;
    int longest = 0;
    for (int i = 1; i <= traces; ++i) {
        ReadTraceRecord(f, TraceSamples, 0);
        walk.next(CurrentTraceHeader.EnsembleNo);
        // Lines may differ in length; the longest sets the extent, and IncludeZeroTraces3DFile
        // later fills up the shorter ones.
        longest = std::max(longest, walk.position);
    }
    f.close();
    ClearIOResult();
    Volume3DTraceCount = longest;
    Volume3DLineCount = walk.line;
    File3DExtent& e = Extent;
    const double dx = TraceIncrement, dy = LineIncrement;
    if (sortingIsXY()) {
        e.XMin = ProfileStartPosition;
        e.XMax = e.XMin + (longest - 1) * dx;
        e.YMin = ProfilePosition3;
        e.YMax = e.YMin + (walk.line - 1) * dy;
        e.XCount = longest;
        e.YCount = walk.line;
        e.XIncrement = dx;
        e.YIncrement = dy;
        e.NotXY = 0;
    } else {
        e.XMin = ProfilePosition3;
        e.XMax = e.XMin + (walk.line - 1) * dy;
        e.YMin = ProfileStartPosition;
        e.YMax = e.YMin + (longest - 1) * dx;
        e.XCount = walk.line;
        e.YCount = longest;
        e.XIncrement = dy;
        e.YIncrement = dx;
        e.NotXY = 1;
    }
    e.TStart = StartTime;
    e.TEnd = e.TStart + (SamplesPerTrace - 1) * static_cast<double>(TimeIncrement);
    e.SampleCount = SamplesPerTrace;
    e.TimeIncrement = TimeIncrement;
    return true;
}

// The first pass sets the edits to the primary's rectangle, and the second moves just the bounds
// the secondary exceeds: x 0..10 and -2..8 give -2..10. A failure on the secondary leaves the
// primary's values in the panel.
bool ShowAdjustRanges(Adjust3DPanelValues& Panel)
{
    File3DExtent first;
    for (int v = 1; v <= 2; ++v) {
        File3DExtent e;
        const std::string& name = Volume3DFileName[static_cast<std::size_t>(v)];
        if (!Get3DFileExtent(name, e)) return false;
        std::vector<std::string>& info = v == 1 ? Panel.PrimaryInfo : Panel.SecondaryInfo;
        info.clear();
        info.push_back(name);
        info.push_back("xmin: " + AdjustNumberText(e.XMin) + " / xmax: " + AdjustNumberText(e.XMax));
        info.push_back("ymin: " + AdjustNumberText(e.YMin) + " / ymax: " + AdjustNumberText(e.YMax));
        info.push_back("xincr: " + AdjustNumberText(e.XIncrement) + " / yincr: " + AdjustNumberText(e.YIncrement));
        if (v == 1) {
            first = e;
            Panel.XStart = AdjustNumberText(e.XMin);
            Panel.XEnd = AdjustNumberText(e.XMax);
            Panel.YStart = AdjustNumberText(e.YMin);
            Panel.YEnd = AdjustNumberText(e.YMax);
            // Belongs in the first pass: TraceIncrement and LineIncrement hold the primary's
            // values here and the secondary's after the next Get3DFileExtent.
            Panel.RasterIncrement = AdjustNumberText(ProposedRasterIncrement(TraceIncrement, LineIncrement));
        } else {
            if (e.XMin < first.XMin) Panel.XStart = AdjustNumberText(e.XMin);
            if (e.XMax > first.XMax) Panel.XEnd = AdjustNumberText(e.XMax);
            if (e.YMin < first.YMin) Panel.YStart = AdjustNumberText(e.YMin);
            if (e.YMax > first.YMax) Panel.YEnd = AdjustNumberText(e.YMax);
        }
    }
    return true;
}

// Builds two steps in the shared ProcessingSequence, replacing what it held, and runs them.
// FileName changes only after a run without stop, abort or cancellation, while NotXY is set as
// soon as the input's header has been read.
bool ResampleExpand3DFile(std::string& FileName, int Label, int& NotXY, double Raster, bool& Error,
                          const Adjust3DPanelValues& Panel)
{
    Error = false;
    // The negated comparison also refuses NaN; the division by Raster below relies on a value
    // above 0.
    if (!(Raster > 0.0)) {
        ShowErrorAbort("raster increment <= 0 - the 3D-files are not adjusted");
        Error = true;
        return false;
    }
    Panel.status({"trace resampling and expand 3D-file for", FileName});
    SlotFileName[1] = FileName;
    if (!ReadHeaderOfDataFile(FileName)) {
        Error = true;
        return false;
    }
    NotXY = sortingIsXY() ? 0 : 1;
    ProcessingSequenceList& sequence = ProcessingSequence;
    ClearProcessingHistory(sequence.Steps);
    sequence.StepFileNames.fill({});
    ProcessingStepRecord& resample = sequence.Steps[0];
    SetStepLabel(resample, "traceincr-resampling");
    resample.GroupCode = 10;
    resample.RealParams[0] = static_cast<float>(Raster);
    ProcessingStepRecord& expand = sequence.Steps[1];
    SetStepLabel(expand, "expand 3D-file");
    expand.GroupCode = 0;
    expand.RealParams[0] = 1.0f;
    // The number of raster steps between two lines: a line increment of 1 with a raster of 0.25
    // gives 4. A raster wider than twice the line increment would round to 0, hence the minimum of
    // 1.
    expand.RealParams[1] = static_cast<float>(std::max(roundToInt(LineIncrement / Raster), 1));
    sequence.StepCount = 2;
    DataType = 3;
    ProcessingLabelNumber = Label;
    bool nameReady = false, spare = false, stop = false, abort = false;
    CancelRequested = false;
    // The resampled file goes to PROCDATA, made as for any run of steps.
    MakeProcessedDataFolder();
    {
        // The window's own steps: its messages name the adjustment and the file, not a flow.
        const ProgramComposedSteps ownWork;
        const SequenceWording wording("the automatic adjustment of the two 3D-files", FileName, true);
        RunProcessingSequence(nameReady, spare, stop, abort, true, 1, 1);
    }
    if (stop || abort || CancelRequested) {
        Error = true;
        return false;
    }
    FileName = StepResultDataFilePath;
    return true;
}

// Copies the traces line by line into a work file, adds the zero traces around them and then swaps
// the finished pair in for FileName. Error starts as true and is cleared just before the
// successful return, so the early returns need not set it.
bool IncludeZeroTraces3DFile(std::string& FileName, bool& Error, bool Flip, const Adjust3DPanelValues& Panel)
{
    Error = true;
    Panel.status({"include zero traces for", FileName});
    double AX0 = 0, AX1 = 0, AY0 = 0, AY1 = 0;
    if (!editNumber(Panel.XStart, AX0) || !editNumber(Panel.XEnd, AX1) || !editNumber(Panel.YStart, AY0) ||
        !editNumber(Panel.YEnd, AY1))
        return false;
    File3DExtent e;
    if (!Get3DFileExtent(FileName, e) || !ReadHeaderOfDataFile(FileName)) return false;
    const double inc = TraceIncrement;
    if (!(inc > 0.0)) {
        ShowErrorAbort("trace increment of " + FileName + " is not above 0 - the 3D-files are not adjusted");
        return false;
    }
    // Both ends count: 0 to 10 at 0.5 makes 21.
    const int NX = roundToInt((AX1 - AX0) / inc) + 1, NY = roundToInt((AY1 - AY0) / inc) + 1;
    if (NX < 1 || NY < 1) {
        ShowErrorAbort("the rectangle of the adjustment is empty - the 3D-files are not adjusted");
        return false;
    }
    // For a rectangle 0..10 and a file 2..8 at 0.5 both distances are 4, and 4 + 13 + 4 gives the
    // 21 wanted. Distances rounded one by one can miss that sum, which balance corrects.
    int bx = roundToInt((e.XMin - AX0) / inc), ax = roundToInt((AX1 - e.XMax) / inc);
    int by = roundToInt((e.YMin - AY0) / inc), ay = roundToInt((AY1 - e.YMax) / inc);
    balance(e.XCount, NX, bx, ax);
    balance(e.YCount, NY, by, ay);
    const bool xy = e.NotXY == 0;
    const int perLine = xy ? NX : NY, lineCount = xy ? NY : NX;
    const int before = xy ? bx : by;      // zero traces before each line
    const int linesBefore = xy ? by : bx; // zero lines before the first line
    // The start and end positions run along the traces, positions 3 and 4 across the lines, so the
    // sorting decides which edits go where. Setting them before the header read above would lose
    // them.
    if (xy) {
        ProfileStartPosition = AX0;
        ProfileEndPosition = AX1;
        ProfilePosition3 = AY0;
        ProfilePosition4 = AY1;
    } else {
        ProfileStartPosition = AY0;
        ProfileEndPosition = AY1;
        ProfilePosition3 = AX0;
        ProfilePosition4 = AX1;
    }

    // The work pair is this call's own (a link or file of another run never meets it) and goes
    // when the call ends, however.
    const std::string work = UniqueWorkName(ProjectDirectory + "/DUMMYDAT-", ".DAT"), workHeader = DataFilePairRule(work);
    const ScopedFileRemoval removeWorkPair{work, workHeader};
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    RecordFile in;
    if (!in.openRead(FileName, recordSize)) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(FileName));
        return false;
    }
    ProjectDriveNumber = DriveNumberOf(work);
    ReplacementOutput out(work);
    if (!out.create(recordSize)) {
        in.close();
        ShowErrorAbort("error during opening outputdatafile " + work + " - " + out.failure());
        return false;
    }
    out.file.setWriteBuffer(8u << 20);
    const int S = SamplesPerTrace;
    const auto samples = std::make_unique<FilterArray>();
    const auto zeros = std::make_unique<FilterArray>();
    zeros->fill(0.0f);
    int line = 0, written = 0, inLine = 0;
    bool failed = false;
    // Writes one trace under the current trace header, with the output line as its ensemble
    // number. After a failed write it does nothing, so the loops run out without another attempt.
    // Added zero traces carry the header last read from the input.
    const auto put = [&](const FilterArray& s) {
        if (failed) return;
        CurrentTraceHeader.EnsembleNo = line;
        WriteTraceRecord(out.file, s, CurrentTraceHeader, S, work, 0, failed);
        if (!failed) ++written, ++inLine;
    };
    const auto zeroTraces = [&](int count) {
        for (int k = 0; k < count; ++k) put(*zeros);
    };
    const auto newLine = [&]() {
        ++line;
        inLine = 0;
    };
    const int traces = TracesHeldInFile(in, NumberOfTraces);
    // The header of the first trace for the zero lines before it.
    if (traces > 0) {
        ReadTraceRecord(in, *samples, S);
        // Back to the first record, so that the main loop copies this trace too.
        SeekRecord64(in, 0);
    }
    for (int k = 0; k < linesBefore && line < lineCount; ++k) {
        newLine();
        zeroTraces(perLine);
    }
    LineWalker walk;
    bool lineOpen = false;
    for (int i = 1; i <= traces && !failed; ++i) {
        if (i % 100 == 0)
            Panel.status({"include zero traces for", FileName,
                          "act trace: " + std::to_string(i) + " from " + std::to_string(NumberOfTraces) + " traces"});
        ReadTraceRecord(in, *samples, S);
        // Must come before put, which overwrites the ensemble number that shows where a new line
        // starts.
        walk.next(CurrentTraceHeader.EnsembleNo);
        if (walk.position == 1) {
            // A line is known to be complete only once the first trace of the next one has been
            // read, so its missing traces are added here. A count of zero or less adds nothing.
            if (lineOpen) zeroTraces(perLine - inLine); // the rest of the line before
            lineOpen = line < lineCount;
            if (lineOpen) {
                newLine();
                zeroTraces(before);
            }
        }
        // With perLine 21 and before 4, positions up to 17 are copied and a longer line is cut
        // there. Input lines beyond lineCount find lineOpen false and are read without being
        // written.
        if (lineOpen && before + walk.position <= perLine) put(*samples);
    }
    if (lineOpen) zeroTraces(perLine - inLine);
    while (line < lineCount && !failed) {
        newLine();
        zeroTraces(perLine);
    }
    in.close();
    ClearIOResult();
    if (failed || !out.commit()) {
        if (!failed) ShowErrorAbort("error during writing outputdata file " + work);
        return false;
    }
    // WriteParameterFile is passed no header values, so the counts and ranges of the filled file
    // must be in the program-wide variables before it runs, and StepResultParameterFilePath must
    // name the target.
    Volume3DTraceCount = perLine;
    Volume3DLineCount = lineCount;
    NumberOfTraces = written;
    SetProfileDirectionRange(ProfileStartPosition, ProfileEndPosition);
    SetProfileConstantRange(ProfilePosition3, ProfilePosition4);
    StepResultParameterFilePath = workHeader;
    if (!WriteParameterFile(false)) return false;

    std::string temporary = work;
    // The flip gets the work file after its header has been written. From here on temporary names
    // the file to install, either the work file or the flipped one.
    if (Flip) {
        Panel.status({"flip xy sorting for", FileName});
        ProcessingLabelNumber = Panel.ProcessingLabel;
        bool flipError = false;
        std::string flipped;
        if (!FlipXYSortingOfFile(work, flipped, flipError)) return false;
        std::error_code ec;
        fs::remove(work, ec);
        temporary = flipped;
    }

    Panel.status({"save processing data into", FileName});
    UserAxisText2 = Volume3DTimeAxisTitle;
    UserAxisText1 = Volume3DDistanceAxisTitle;
    const std::string header = DataFilePairRule(FileName);
    // The new header goes under a replacement name first, so the header of FileName stays in place
    // until data and header are swapped together.
    const std::string headerWork = ReplacementFileName(header);
    StepResultParameterFilePath = headerWork;
    const bool headerWritten = WriteParameterFile(false);
    StepResultParameterFilePath = header;
    // The adjusted pair put in place and its trace positions set in one step under the folder's
    // lock, as this program's own write: no other run's pair comes between them.
    bool replaced = false, updateFailed = false;
    WriteOwnPair(FileName, [&] {
        replaced = headerWritten && ReplaceDataFileFromWorkFile(temporary, FileName, headerWork, header);
        // The update works on the installed file and therefore waits for a successful replacement.
        // Its failure goes into updateFailed, since the lambda returns just whether the pair was
        // replaced.
        if (replaced && Panel.UpdateTraceheaderCoordinates)
            ApplyTraceHeaderUpdate(FileName, "fileheader 3D", updateFailed, 0.0f, 0.0f, 0.0f, 0.0f);
        return replaced;
    });
    std::error_code ec;
    // The error code form does not throw. A flipped file's header is removed separately, because
    // removeWorkPair covers the work pair alone.
    fs::remove(temporary, ec);
    if (temporary != work) fs::remove(DataFilePairRule(temporary), ec);
    if (!replaced) {
        fs::remove(headerWork, ec);
        return false;
    }
    if (updateFailed) return false;
    Error = false;
    return true;
}

// The first failure in the chain skips the remaining steps. Both files are resampled first because
// the flip needs both NotXY values: 0 for the primary and 1 for the secondary flips the secondary.
// The rectangle is in x and y whatever the sorting, so one set of edits serves both files.
bool Adjust3DFilesToCommonGrid(Adjust3DPanelValues& Panel, bool& Error)
{
    Error = true;
    double raster = 0.0;
    if (!editNumber(Panel.RasterIncrement, raster)) return false;
    if (!(raster > 0.0)) {
        ShowErrorAbort("raster increment <= 0 - the 3D-files are not adjusted");
        return false;
    }
    Volume3DPreparation[1] = Volume3DPreparation[2] = 0;
    Volume3DOverlayActive = Volume3DOverlayLoading = false;
    std::string first = Volume3DFileName[1], second = Volume3DFileName[2];
    int notXY1 = 0, notXY2 = 0;
    if (!ResampleExpand3DFile(first, Panel.ProcessingLabel, notXY1, raster, Error, Panel) ||
        !ResampleExpand3DFile(second, Panel.ProcessingLabel, notXY2, raster, Error, Panel) ||
        !IncludeZeroTraces3DFile(first, Error, false, Panel) ||
        !IncludeZeroTraces3DFile(second, Error, notXY1 != notXY2, Panel)) {
        Error = true;
        return false;
    }
    Volume3DFileName[1] = first;
    Volume3DFileName[2] = second;
    Error = false;
    return true;
}

// The panel is emptied only after both loads have succeeded, so its edits keep their values after
// a failure.
bool AdjustAndReload3DFiles(Load3DWindow& Window, Adjust3DPanelValues& Panel)
{
    bool error = false;
    if (!Adjust3DFilesToCommonGrid(Panel, error)) return false;
    Volume3DOverlayActive = false;
    Panel.status({"data are loaded into RAM"});
    std::string first = Volume3DFileName[1], second = Volume3DFileName[2];
    bool notLoaded = false;
    Load3DData(Window, first, notLoaded, 1, Volume3D, 0, false);
    if (notLoaded) return false;
    Load3DData(Window, second, notLoaded, 1, Volume3DSecond, 0, false);
    if (notLoaded) return false;
    Volume3DFileName[1] = first;
    Volume3DFileName[2] = second;
    Window.ApplySecondFileChoice();
    Panel.PrimaryInfo.clear();
    Panel.SecondaryInfo.clear();
    Panel.XStart = Panel.XEnd = Panel.YStart = Panel.YEnd = Panel.RasterIncrement = "";
    return true;
}
