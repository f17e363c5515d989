#include "import/FinishImport.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/SinglePositions.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "processing/ResortSteps.h"
#include "headers/CoordinateConversionMethods.h"
#include "headers/PositionFiles.h"
#include "headers/ShotGeometryFile.h"
#include "headers/TraceHeaderUpdates.h"
#include "import/ImportLineNotes.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/PrecisePositions.h"
#include "import/RecordingUnits.h"
#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepInputName.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <locale>
#include <sstream>
#include <utility>
#include <vector>

namespace {

bool isOneOf(const std::string& text, std::initializer_list<const char*> items)
{
    for (const char* item : items)
        if (text == item) return true;
    return false;
}

// Formats whose readers give the trace increment: the end coordinate follows from it.
bool endFollowsIncrement()
{
    if (NumberOfTraces <= 0 || isOneOf(ImportInputFormat, {"EMR", "DISCO"})) return true;
    return !TraceIncrementNotRead &&
           isOneOf(ImportInputFormat, {"RADAN", "RADAN_ANALOG", "RAMAC", "MALA RD3", "MALA RD7", "MALA RD6", "SEG2",
                                       "SEGY", "SEGY-PRISM", "SEG2-RADAR", "PULSEEKKO", "IDS", "UTSI", "GEOSCAN32",
                                       "GEOSCANNERS_GSF", "VIY", "FD-total wavefield", "ASCII-3D-KOEHLER",
                                       "ASCII-3COLUMS"});
}

// The axis along which the end coordinate follows the increment.
AxisRange incrementAxis()
{
    const char d = AxisLetter(ProfileDirection);
    if (d == 'X' || DataType == 1 || DataType == 2) return AxisRangeOf('X');
    if (d == 'Y' || DataType == 5 || DataType == 6) return AxisRangeOf('Y');
    return AxisRangeOf('Z');
}

void coordinatesFromIncrement(bool flipped)
{
    const double length = (NumberOfTraces - 1) * static_cast<double>(TraceIncrement);
    const AxisRange axis = incrementAxis();
    double& s = *axis.start;
    double& e = *axis.end;
    if (flipped || e >= s) {
        if (FixEndCoordinateChecked)
            s = e - length;
        else
            e = s + length;
    } else {
        e = s - length; // a profile that runs backwards
    }
}

// The report names the coordinates of the output that the user did not enter for its file
// (those the window carried, with the source it has them from) and a trace spacing that
// follows from them.
void noteCarriedCoordinates(bool spacingFromCoordinates)
{
    const auto valueOf = [](const std::string& name) -> const double* {
        const AxisRange axis = AxisRangeOf(name[0]);
        return name.compare(1, std::string::npos, "Start") == 0 ? axis.start : axis.end;
    };
    const auto carried = [](const std::string& name) -> const ImportCarriedCoordinate* {
        for (const ImportCarriedCoordinate& c : ImportCarriedCoordinates)
            if (c.name == name) return &c;
        return nullptr;
    };
    // By source, in the order of the coordinates.
    std::vector<std::pair<std::string, std::string>> kept; // source, names with values
    for (const ImportCarriedCoordinate& c : ImportCarriedCoordinates) {
        const double* now = valueOf(c.name);
        if (!now || std::fabs(*now - c.value) > 1e-9 * std::max(1.0, std::fabs(c.value))) continue;
        auto group = std::find_if(kept.begin(), kept.end(), [&c](const auto& k) { return k.first == c.source; });
        if (group == kept.end()) group = kept.insert(kept.end(), {c.source, ""});
        group->second += (group->second.empty() ? "" : ", ") + c.name + " " + ImportNumberText(c.value, 10);
    }
    for (const auto& [source, names] : kept) AddImportHeaderNote("", "coordinates taken from " + source + ": " + names);

    char d = AxisLetter(ProfileDirection);
    if (d != 'X' && d != 'Y') d = 'Z';
    const std::string start = std::string(1, d) + "Start", end = std::string(1, d) + "End";
    const AxisRange axis = AxisRangeOf(d);
    const ImportCarriedCoordinate* from = carried(start) ? carried(start) : carried(end);
    if (!spacingFromCoordinates || !axis.start || TraceIncrement <= 0.0f || *axis.start == *axis.end || !from) return;
    AddImportHeaderNote("", "trace spacing taken from " + from->source + ": " + ImportNumberText(TraceIncrement, 7) +
                                " (" + start + " " + ImportNumberText(*axis.start, 10) + ", " + end + " " +
                                ImportNumberText(*axis.end, 10) + " over " + std::to_string(NumberOfTraces) +
                                " traces) - enter the coordinates of the line for its own spacing");
}

// --- The processing sequences run over the output file ------------------------------------

// The label of the automatic flip, "" when the profile needs none; p4 of "XFlip-3DFile".
std::string automaticFlipLabel(float& p4)
{
    if (ConversionSequence == "combine lines/shots") {
        if (!MeanderingChecked) return "";
        p4 = ProfileStartPosition > ProfileEndPosition ? 2.0f : 1.0f;
        return "XFlip-3DFile";
    }
    const char d = AxisLetter(ProfileDirection);
    const bool backwards = (d == 'X' && XEnd < XStart) || (d == 'Y' && YEnd < YStart) || (d == 'Z' && ZEnd < ZStart);
    if (backwards || (ImportInputFormat == "IDS" && IdsReverseDirection)) return "XFlipProfile";
    return "";
}

// Flips the output in place; true when it was flipped.
bool flipOutput(const std::string& label, float p4)
{
    SlotFileName[1] = ImportDataFilePath;
    SecondParameterFilePath = ImportParameterFilePath;
    StepResultDataFilePath = ImportDataFilePath;
    StepResultParameterFilePath = ImportParameterFilePath;
    ProgressClearLines();
    ProgressBegin(NumberOfTraces, StepProgressInterval);
    StepParameterCells cells;
    if (label == "XFlip-3DFile") cells.P4 = p4;
    bool error = false;
    ResortDataFile(false, error, label, cells);
    if (error) return false;
    // The step has recorded itself in the history; the current step names it too.
    CurrentStepParameters = StepParameters{};
    ProcessingLabel = label;
    if (label == "XFlip-3DFile") CurrentStepParameters.p4 = p4;
    return true;
}

void removeFile(const std::string& name)
{
    std::error_code ec;
    std::filesystem::remove(ResolveExistingPath(name), ec);
}

// The pair under which the sequence over the output leaves its result: beside the output, named
// as it with ".~new-", eight random letters and digits, ".DAT" / ".PAR", both made new and empty
// for this import alone (a file or link planted there refuses it). False, with what failed in
// `failure`, when either cannot be made; then none is left.
bool makeResultPair(std::string& data, std::string& header, std::string& failure)
{
    const std::string stem = UniqueWorkName(ImportDataFilePath + ".~new-");
    data = stem + ".DAT";
    header = stem + ".PAR";
    for (std::string* file : {&data, &header}) {
        RecordFile made;
        if (made.createNew(*file, 1) && made.close()) continue;
        failure = "error during creating the work file " + *file + " - " + OpenFailureText(*file, LastIOResult);
        ClearIOResult();
        made.close();
        if (file == &header) removeFile(data);
        data.clear();
        header.clear();
        return false;
    }
    return true;
}

// The sequences the import runs over an output: the user's import processing flow, or the
// import's own sequence of a format.
struct OutputSequence {
    const char* run;    // the run as its messages call it
    const char* report; // what the report says was not applied when the run stopped
    bool own;           // the import's own steps (named by label), not the user's flow
};
constexpr OutputSequence ImportFlowRun{"the import processing flow", "importprocessingflow.pfl", false};
constexpr OutputSequence GeotomcgRun{"the import of ASCII-GEOTOMCG", "XY-Exchange and YFlipProfile", true};

// Runs ProcessingSequence over the output and puts its result in the output's place: the
// output keeps its name and carries the processed data and the history of the run. Its messages
// name the output by the name it takes once written (not the work name it is written under);
// a run that stops or whose result cannot take the output's place says so in the import report
// too, with the output left unprocessed.
void runSequenceOverOutput(const OutputSequence& sequence)
{
    SlotFileName[1] = ImportDataFilePath;
    SecondParameterFilePath = ImportParameterFilePath;
    const std::string output = WithoutWorkNameTails(ImportDataFilePath);
    const auto reportUnprocessed = [&sequence](const std::string& why) {
        AddImportHeaderNote("", std::string(sequence.report) + " " + why + " - the file has not been processed");
    };
    // The result is this import's own: the flow's output names in PROCDATA may hold what the
    // user made of the line before, which an import never replaces or removes.
    std::string resultData, resultHeader, unmade;
    if (!makeResultPair(resultData, resultHeader, unmade)) {
        ShowErrorOK(WithoutWorkNameTails(unmade) + " - " + sequence.run + " over " + output + " stopped");
        reportUnprocessed("was not run (no work file could be made)");
        return;
    }
    const ScopedFileRemoval resultPair{resultData, resultHeader};
    const std::string outputData = StepResultDataFilePath, outputHeader = StepResultParameterFilePath;
    const auto restoreOutputNames = [&] {
        StepResultDataFilePath = outputData;
        StepResultParameterFilePath = outputHeader;
    };
    StepResultDataFilePath = resultData;
    StepResultParameterFilePath = resultHeader;
    bool nameReady = false, spare = false, stop = false, abort = false;
    {
        const SequenceWording wording(sequence.run, output, sequence.own);
        RunProcessingSequence(nameReady, spare, stop, abort, false, 0, 1);
    }
    if (stop || abort) {
        SlotFileName[1] = ImportDataFilePath;
        restoreOutputNames();
        reportUnprocessed(SequenceStopStep > 0 ? "stopped at step " + std::to_string(SequenceStopStep) + " (" +
                                                     SequenceStopLabel + ")"
                                               : "stopped before its first step");
        return;
    }
    SlotFileName[1] = resultData;
    SecondParameterFilePath = resultHeader;
    ReadParameterFile(1, 2, 3);
    const bool inPlace = SameDataFile(resultData, ImportDataFilePath);
    // The result's data and header are written beside the output and take its place together.
    const std::string newData = inPlace ? std::string() : ReplacementFileName(ImportDataFilePath);
    const std::string newHeader = ReplacementFileName(ImportParameterFilePath);
    bool replaced = !ParameterReadFailed && (inPlace || CopyDataFile(resultData, newData, true, 1.0f, 1.0f));
    if (replaced) {
        StepResultParameterFilePath = inPlace ? ImportParameterFilePath : newHeader;
        replaced = WriteParameterFile(false) &&
                   (inPlace || ReplaceDataFilePair(newData, newHeader, ImportDataFilePath, ImportParameterFilePath));
    }
    restoreOutputNames();
    if (!replaced) {
        // The output keeps its own data and header; the result is removed with its pair.
        if (!newData.empty()) removeFile(newData);
        removeFile(newHeader);
        ShowErrorOK("processing result of " + std::string(sequence.report) + " could not replace " + output +
                    " - the file keeps its unprocessed data");
        reportUnprocessed("ran, but its result could not replace the file");
        SecondParameterFilePath = ImportParameterFilePath;
        ReadParameterFile(1, 2, 3);
        SlotFileName[1] = ImportDataFilePath;
        return;
    }
    // The result pair is erased as the procedure ends (resultPair), now that the output holds it.
    StepResultParameterFilePath = ImportParameterFilePath;
    SecondParameterFilePath = ImportParameterFilePath;
    SlotFileName[1] = ImportDataFilePath;
    ImportFileProcessed = true;
}

void setGeotomcgSequence()
{
    const char* labels[] = {"XY-Exchange", "YFlipProfile"};
    for (std::size_t k = 0; k < 2; ++k) {
        SetStepLabel(ProcessingSequence.Steps[k], labels[k]);
        ProcessingSequence.Steps[k].GroupCode = 10;
    }
    ProcessingSequence.StepCount = 2;
}

// --- Position files of the trace-header update ---------------------------------------------

bool canOpen(const std::string& name) { return FileCanBeOpened(name); }

// The first name that can be opened, else the last.
std::string firstExisting(const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        if (canOpen(name)) return name;
    return names.back();
}

std::string withCharAt(std::string text, std::size_t position, char c)
{
    if (position >= 1 && position <= text.size()) text[position - 1] = c;
    return text;
}

std::string trimmedBase(std::string base)
{
    TrimTrailingUnderscores(base);
    return base;
}

// base + ext, else (when that cannot be opened) base without trailing "_" + ext.
std::string lookedFor(const std::string& folder, const std::string& base, const std::string& ext)
{
    const std::string name = folder + base + ext;
    return canOpen(name) ? name : folder + trimmedBase(base) + ext;
}

std::string wsktransFile(const std::string& folder, const std::string& base)
{
    if (!GPSReadFromoneSingleFileChecked)
        return firstExisting({folder + base + ".utm", folder + base + ".ut", folder + trimmedBase(base) + ".utm"});
    if (ImportFileCounter == 1) {
        FileDialogRequest request;
        request.kind = FileDialogKind::Open;
        request.filter = "gps utm-file|*.utm|gps file|*.*";
        request.initialDirectory = ProjectDirectory + "/ASCII";
        const std::vector<std::string> chosen = ShowFileDialog(request);
        GPSOpenDialogFileName = chosen.empty() ? std::string() : chosen.front();
    }
    return GPSOpenDialogFileName;
}

std::string idsGpsFile(const std::string& folder, const std::string& base)
{
    const std::string second = withCharAt(base, 4, '1');
    return firstExisting(
        {folder + base + ".gps", folder + second + ".gps", folder + trimmedBase(withCharAt(second, 3, '0')) + ".gps"});
}

std::string gpsTimesFile(const std::string& folder, const std::string& base)
{
    const std::string trimmed = trimmedBase(base);
    const std::string third = withCharAt(trimmed, 4, '1');
    return firstExisting({folder + base + ".gps", folder + trimmed + ".gps", folder + third + ".gps",
                          folder + withCharAt(third, 3, '0') + ".gps"});
}

// The position file of items 2 to 15 as the update looks for it in `folder`; empty when
// none was chosen (WSKTRANS-GPS read from one file, its dialog cancelled).
std::string positionFileOf(int item, const std::string& folder, const std::string& base)
{
    switch (item) {
    case 5: return wsktransFile(folder, base);
    case 7: return idsGpsFile(folder, base);
    case 10:
    case 11: return gpsTimesFile(folder, base);
    default: return lookedFor(folder, base, PositionFileExtension(item));
    }
}

// What the position-file update of items 2 to 15 did.
struct PositionUpdate {
    bool updated = false; // the file gave the traces their positions
    std::string failure;  // why it did not, when it was tried and failed; empty otherwise
    bool told = false;    // the failure's message was shown by the reader of the file
    HeldMessage warning;  // the first message of a reader that succeeded, shown afterwards
};

PositionUpdate updateFailure(std::string why)
{
    PositionUpdate update;
    update.failure = std::move(why);
    return update;
}

// The messages of the position steps, which name the file they work on, name the output as the
// user knows it rather than its work name.
std::string namingTheOutput(std::string text)
{
    const std::string& work = ImportDataFilePath;
    const std::string output = WithoutWorkNameTails(work);
    if (work.empty() || output == work) return text;
    for (std::size_t at = text.find(work); at != std::string::npos; at = text.find(work, at + output.size()))
        text.replace(at, work.size(), output);
    return text;
}

// An output of "combine lines/shots" holds the traces of every recording chosen (each its own
// ensemble); the update looks for the position file of the last recording alone, which cannot
// place the traces of another. Where an earlier recording has a position file of its own, it
// would not be used and its traces would be placed on the last one's track: the update is not
// done, and why names those files. "" where no such file is found.
std::string combinedPositionFilesUnused(int item, const std::string& folder, const std::string& base,
                                        const std::string& file)
{
    if (ConversionSequence != "combine lines/shots" || (item == 5 && GPSReadFromoneSingleFileChecked)) return {};
    std::vector<std::string> unused;
    const std::size_t chosen = std::min(ChosenInputFileNames.size(), static_cast<std::size_t>(std::max(ChosenInputFileCount, 0)));
    for (std::size_t k = 0; k < chosen; ++k) {
        std::string other = ExtractUpperFileName(ChosenInputFileNames[k]);
        RemoveExtension(other);
        if (other == base) continue;
        const std::string otherFile = positionFileOf(item, folder, other);
        if (!otherFile.empty() && otherFile != file && canOpen(otherFile))
            unused.push_back(otherFile + " (of " + ChosenInputFileNames[k] + ")");
    }
    if (unused.empty()) return {};
    std::string list;
    for (std::size_t k = 0; k < unused.size(); ++k)
        list += (k == 0 ? "" : k + 1 == unused.size() ? " and " : ", ") + unused[k];
    return "the recordings combined have position files of their own: " + list + (unused.size() == 1 ? " is" : " are") +
           " not used by the update, which reads " + file + " alone - no recording's traces are placed from another's "
           "file";
}

// Items 2 to 15 of the import window's trace-header update. A file that is missing or cannot
// be opened is not handed to its worker: the update fails with the reason named. What the
// worker says goes into the import report as well.
PositionUpdate updateFromPositionFile(int item, const std::string& folder)
{
    std::string base = ExtractUpperFileName(ImportInputFileName);
    RemoveExtension(base);
    const std::string file = positionFileOf(item, folder, base);
    if (file.empty()) return updateFailure("no position file chosen");
    if (const std::string unused = combinedPositionFilesUnused(item, folder, base, file); !unused.empty())
        return updateFailure(unused);
    if (!canOpen(file)) {
        std::error_code ec;
        const bool exists = std::filesystem::exists(ResolveExistingPath(file), ec);
        return updateFailure("position file " + file + (exists ? " cannot be opened" : " not found"));
    }
    const std::string& out = ImportDataFilePath;
    const bool noDegree = NoDegreeConversionChecked;
    const bool blanks = ConsiderBlankGPSLinesChecked;
    const int latitude = GPSLatitudeCoordinateIndex;
    bool failed = false;
    const MessageWording naming([](MessageKind, const std::string& text) { return namingTheOutput(text); });
    MessageTrail said;
    // The reader's messages name the import's work file: a failure is told once, by the caller,
    // naming the recording, the position file and the reason; a warning of a reader that
    // succeeded is shown as it said it.
    MessageHold hold;
    PositionFileFinding.clear();
    PositionFilePlaced.clear();
    ShotGeometryOriginFinding.clear();
    switch (item) {
    case 2:
    case 3: AssignShotGeometryFile(failed, out, file, true, item == 3); break;
    case 4: AssignGpsAsciiLines(failed, out, file, true, true, false, 0, latitude, 0); break;
    case 5: AssignGpsAsciiLines(failed, out, file, true, true, false, 1, latitude, 0); break;
    case 6: AssignGpsAsciiLines(failed, out, file, true, true, noDegree, 2, latitude, 0); break;
    case 7:
        AssignGpsToMarkedTraces(failed, out, file, true, true, noDegree, blanks, 0, latitude, ImportTraceOffset);
        break;
    case 10:
    case 11: {
        if (item == 10) {
            const bool ignoreTimes = IgnoreTimeCollectChecked;
            IgnoreTimeCollectChecked = false;
            InterpolateTraceHeaders(out, false, true, false, failed, 2);
            IgnoreTimeCollectChecked = ignoreTimes;
        }
        AssignGpsByTimes(failed, out, file, true, true, noDegree, 0, true, false, false, blanks, latitude);
        break;
    }
    case 12: AssignGpsAsciiLines(failed, out, file, true, true, false, 4, latitude, 0); break;
    default: // 8, 9, 13, 14, 15: the GPS logs of marked traces
        AssignGpsToMarkedTraces(failed, out, file, true, true, noDegree, blanks,
                                item == 8 ? 1 : item == 9 ? 4 : item == 13 ? 2 : item == 14 ? 3 : 5, latitude,
                                ImportTraceOffset);
        break;
    }
    if (failed) {
        const std::string why = !PositionFileFinding.empty() ? PositionFileFinding
                                : hold.message().Held        ? hold.message().Text
                                                             : "the update from " + file + " failed";
        return updateFailure(why);
    }
    const HeldMessage warning = hold.message();
    for (const std::string& text : said.texts()) AddImportHeaderNote("", text);
    if (!PositionFilePlaced.empty()) AddImportHeaderNote("", "position file " + PositionFilePlaced);
    PositionUpdate update;
    update.updated = item >= 4;
    update.warning = warning;
    return update;
}

// Offsets per channel 0..64 from the project's "ASCII/CorrectOffset.txt"; false when the file
// cannot be opened. Reading ends at the first line that is not a channel and two numbers.
bool readCorrectOffsets(std::array<std::array<double, 2>, 65>& offsets)
{
    for (auto& pair : offsets) pair = {0.0, 0.0};
    std::ifstream in(ResolveExistingPath(ProjectDirectory + "/ASCII/CorrectOffset.txt"), std::ios::binary);
    if (!in.is_open()) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (IsBlankText(line) || line == "\r") continue;
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        int channel = 0;
        double first = 0.0, second = 0.0;
        if (!(fields >> channel >> first >> second)) break;
        if (channel < 0 || channel > 64) continue;
        offsets[static_cast<std::size_t>(channel)] = {first, second};
    }
    return true;
}

void correctForOffset()
{
    std::array<std::array<double, 2>, 65> offsets{};
    if (!readCorrectOffsets(offsets)) {
        ShowErrorOK("error during reading Correct offset file CorrectOffset.txt");
        return;
    }
    const double rounded = std::nearbyint(ChannelNumber);
    const int channel = rounded >= 0 && rounded <= 64 ? static_cast<int>(rounded) : 1;
    int recordSize = 0;
    LoadTraceHeaders(recordSize, ImportDataFilePath);
    const auto& pair = offsets[static_cast<std::size_t>(channel)];
    bool failed = false;
    ApplyTraceHeaderUpdate(ImportDataFilePath, "correct for offset in profile direction", failed,
                           static_cast<float>(CorrectOffsetSmoothTraces), static_cast<float>(pair[0]),
                           static_cast<float>(pair[1]), static_cast<float>(CorrectOffsetSmoothDirectionIndex), 0);
}

// The methods of the import window's "utm-conversion:" items 1 to 6.
const char* const ConversionMethods[] = {"",
                                         "UTM-conversion",
                                         "UTM-DEGREE-conversion",
                                         "RD-conversion (netherlands)",
                                         "Swiss CH1903",
                                         "Swiss CH1903+_LV95",
                                         "Swiss CH1903+_LV03"};

// A position file that gave no positions: the traces keep those of the recording, the steps
// that work on the file's positions are skipped, and the message and the report say so.
void reportPositionFailure(const std::string& why, bool told, bool convert, bool distances)
{
    std::string skipped;
    if (convert) skipped = "\"" + std::string(ConversionMethods[UTMConversionIndex]) + "\"";
    if (distances) skipped += std::string(skipped.empty() ? "" : " and ") + "\"calculate distancies\"";
    const std::string kept = "the traces keep the positions of the recording" +
                             (skipped.empty() ? std::string() : ", " + skipped + " not done");
    AddImportHeaderNote("", "positions not updated: " + why + " - " + kept);
    // A reader that has named the failure itself is not repeated when nothing more is skipped.
    if (!told || !skipped.empty()) {
        ShowMessageDialog(MessageKind::Warning, why + " - positions of " + ImportInputFileName + " not updated: " + kept,
                          mbOK);
    }
}

// True when a trace of the data file has a receiver or shot coordinate other than 0 (or the
// file cannot be scanned: the steps then run and say what they meet).
bool tracesCarryPositions(const std::string& dataFile)
{
    bool any = false;
    const bool scanned = ScanTraceHeaders(dataFile, [&any](std::int64_t, const TraceHeader& h) {
        any = any || h.ReceiverX != 0.0 || h.ReceiverY != 0.0 || h.ShotX != 0.0 || h.ShotY != 0.0;
    });
    return any || !scanned;
}

// For the conversions from geographic coordinates (all but "UTM-DEGREE-conversion"): the range
// of the trace positions that are no latitude (beyond +-90) or longitude (beyond +-180), as
// "120-235"; "" when every position is one (or the file cannot be scanned: the step then runs
// and says what it meets).
std::string positionsBeyondDegrees(const std::string& dataFile)
{
    if (UTMConversionIndex == 2) return {};
    PositionsBeyondDegrees beyond(UTMLatitudeCoordinateIndex == 1, TraceHeaderUTMConversionDegreeIndex == 1);
    ScanTraceHeaders(dataFile, [&beyond](std::int64_t, const TraceHeader& h) {
        beyond.add(h.ReceiverX, h.ReceiverY);
        beyond.add(h.ShotX, h.ShotY);
    });
    return beyond.text();
}

// Why the trace positions are no longitudes and latitudes for the conversions from geographic
// coordinates, "" when nothing says so: the unit of length the recording names for them (when
// `recorded`: no position file replaced them), or the positions beyond +-90 / +-180.
std::string positionsNoDegrees(const std::string& dataFile, bool recorded)
{
    if (UTMConversionIndex == 2) return {};
    if (const std::string seconds = RecordingPositionsInSecondsOfArc(); recorded && !seconds.empty()) return seconds;
    if (const std::string unit = RecordingLengthUnitOfPositions(); recorded && !unit.empty())
        return "the recording names its positions in " + unit + ": they are no longitudes or latitudes";
    const std::string beyond = positionsBeyondDegrees(dataFile);
    return beyond.empty() ? std::string() : "the positions " + beyond + " are no longitudes or latitudes";
}

bool updateTraceHeader(const std::string& method)
{
    bool failed = false;
    ApplyTraceHeaderUpdate(ImportDataFilePath, method, failed, 0, 0, 0, 0, 0);
    return !failed;
}

// The coordinate conversion of the output: what it says goes to the user once, naming the
// recording, and into the report.
bool convertNamingTheFile(const std::string& method)
{
    HeldMessage said;
    bool converted = false;
    {
        MessageHold hold;
        converted = updateTraceHeader(method);
        said = hold.message();
    }
    if (!said.Held) return converted;
    // The conversion names the file it works on, here the output under its work name: the
    // recording is named instead.
    const std::string workName = ImportDataFilePath + ": ";
    if (said.Text.rfind(workName, 0) == 0) said.Text.erase(0, workName.size());
    const std::string what = "\"" + method + "\": " + said.Text;
    AddImportHeaderNote("", what);
    said.Text = ImportInputFileName + ": " + what;
    ShowHeldMessage(said);
    return converted;
}

// Which coordinate a conversion from degrees of the recording's own positions took as the
// latitude, in the report; a SEG-Y, which holds the longitude in x, is warned when x was taken.
void noteLatitudeTaken(const std::string& method)
{
    const bool yLatitude = UTMLatitudeCoordinateIndex == 1;
    std::string what = "\"" + method + "\" of the recording's positions: " + (yLatitude ? "y" : "x") +
                       " taken as the latitude, " + (yLatitude ? "x" : "y") + " as the longitude (\"latitude: " +
                       (yLatitude ? "y-coord" : "x-coord") + "\")";
    const bool segy = ImportInputFormat == "SEGY" || ImportInputFormat == "SEGY-PRISM";
    if (segy && !yLatitude) what += " - a SEG-Y holds the longitude in x and the latitude in y: for that choose "
                                    "\"y-coord\" under \"latitude\"";
    AddImportHeaderNote("", what);
    if (segy && !yLatitude) ShowMessageDialog(MessageKind::Warning, ImportInputFileName + ": " + what, mbOK);
}

} // namespace

void RecordedLinePositions::add(double x, double y)
{
    if (x == 0.0 && y == 0.0) ++atOrigin;
    if (count > 0) {
        path += std::hypot(x - lastX, y - lastY);
        constantY = constantY && y == firstY;
        xNeverFalls = xNeverFalls && x >= lastX;
    } else {
        firstX = x;
        firstY = y;
    }
    lastX = x;
    lastY = y;
    ++count;
}

bool TakeRecordedLinePositions(const RecordedLinePositions& positions, LinePositionSource source)
{
    if (positions.count < 2 || !(positions.path > 0.0) || !std::isfinite(positions.path)) return false;
    const bool track = source == LinePositionSource::GpsTrack;
    const bool alongX =
        !track && positions.constantY && positions.xNeverFalls && positions.lastX > positions.firstX;
    // Receiver positions that go back and forth (several shots over one spread) are no line.
    const double straight = std::hypot(positions.lastX - positions.firstX, positions.lastY - positions.firstY);
    if (!track && !alongX && straight < 0.5 * positions.path) {
        // Where the reader summed their path ("calculate tracincr."), the spacing is its mean
        // step over the positions as they stand now (a dropout placed), not as they were read.
        if (ReadCoordinatesFlag && ImportInputFormat == "SEGY" && !ImportRecordingPositionsAngular) {
            TraceIncrement = static_cast<float>(positions.path / (positions.count - 1));
            TraceIncrementNotRead = false;
        }
        return false;
    }
    const AxisRange axis = incrementAxis();
    *axis.start = alongX ? positions.firstX : 0.0;
    *axis.end = alongX ? positions.lastX : positions.path;
    TraceIncrement = static_cast<float>(positions.path / (positions.count - 1));
    TraceIncrementNotRead = false;
    NoteLineFromRecordedPositions();
    const char letter = axis.start == &XStart ? 'X' : axis.start == &YStart ? 'Y' : 'Z';
    // A line along x keeps the y it runs at.
    const bool keepsY = alongX && letter == 'X';
    if (keepsY) YStart = YEnd = positions.firstY;
    AddImportHeaderNote("", std::string(track ? "line along the GPS track of the traces: "
                                              : "line from the receiver positions of the file: ") +
                                letter + "Start " + ImportNumberText(*axis.start, 10) + ", " + letter + "End " +
                                ImportNumberText(*axis.end, 10) + ", trace spacing " +
                                ImportNumberText(TraceIncrement, 7) +
                                (keepsY ? ", at YStart = YEnd " + ImportNumberText(YStart, 10) : std::string()));
    return true;
}

bool ReadRecordedLinePositions(const std::string& dataFile, RecordedLinePositions& positions)
{
    positions = {};
    const int recordSize = TraceRecordSize();
    RecordFile f;
    if (NumberOfTraces <= 0 || !f.openRead(dataFile, static_cast<std::size_t>(recordSize))) {
        ClearIOResult();
        return false;
    }
    std::vector<unsigned char> record(static_cast<std::size_t>(recordSize));
    for (int i = 0; i < NumberOfTraces; ++i) {
        if (f.readRecord(record.data()) != record.size()) break;
        TraceHeader h;
        TraceHeaderFromRecord(record.data(), h);
        positions.add(h.ReceiverX, h.ReceiverY);
    }
    f.close();
    ClearIOResult();
    if (positions.count == NumberOfTraces) return true;
    positions = {};
    return false;
}

void FitPlotScaleToLargestAmplitude(float largest)
{
    if (!(largest > 0.0f) || !std::isfinite(largest)) return;
    const double reach = (static_cast<double>(largest) + std::fabs(AmplitudeZeroLevel)) * std::fabs(PlotScale);
    if (reach >= 32.0 && reach <= 65536.0) return;
    PlotScale = 2048.0f / largest;
    AmplitudeZeroLevel = 0.0f;
    AddImportHeaderNote("", "plot scale " + ImportNumberText(PlotScale, 7) + " fitted to the largest amplitude " +
                                ImportNumberText(largest, 7));
}

void SetProfileAxesForDataType(bool setShot)
{
    if (DataType == 5 || DataType == 6) {
        ProfileDirection = "Y";
        ProfileConstantAxis = "X";
        XEnd = XStart;
        if (DataType == 6) ZEnd = 0.0;
    } else {
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        YEnd = YStart;
    }
    if (setShot) {
        ShotPosition = static_cast<float>(ZStart);
        ShotOffset = static_cast<float>(ZEnd);
    }
    if (ConversionSequence == "several lines" && NumberOfTraces >= 2) {
        if (DataType == 1 && XEnd > XStart)
            TraceIncrement = static_cast<float>((XEnd - XStart) / (NumberOfTraces - 1));
        else if ((DataType == 5 || DataType == 6) && YEnd > YStart)
            TraceIncrement = static_cast<float>((YEnd - YStart) / (NumberOfTraces - 1));
    }
}

void ResetProfileCoordinates(bool setShot)
{
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    if (setShot) TraceIncrement = static_cast<float>(XStart);
    XStart = 1.0;
    XEnd = 2.0;
    YStart = YEnd = ZStart = ZEnd = 0.0;
    if (setShot) {
        ShotPosition = 0.0f;
        ShotOffset = 0.0f;
    }
}

void TraceIncrementFromProfileLength(int intervals)
{
    // The length over intervals + 1 traces is the length over `intervals` trace intervals.
    TraceIncrementFromCoordinates(intervals > 0 ? intervals + 1 : 0);
}

namespace {

// Whether the update chosen writes positions or distances into the trace headers.
bool positionStepsChosen()
{
    return UpdateTraceHeadersIndex != 0 || (UTMConversionEnabled && UTMConversionIndex >= 1 && UTMConversionIndex <= 6) ||
           (CalculateDistanciesEnabled && CalculateDistanciesChecked) || CorrectForOffsetChecked;
}

// The line of an output from the positions its traces hold once the trace-header update is
// done (`held`, read before any narrowing): the track of the positions a GPS file gave, or the
// recording's own positions that "utm-conversion:" turned into a grid. Not where the user typed
// the line (GPS), the positions are degrees or the distances are trace numbers; only a profile
// of one line from its first trace on (not 3D data, files combined into one, or the later parts
// of a recording split into several outputs). True when taken.
bool takeLineFromHeldPositions(const RecordedLinePositions& held, bool gps)
{
    if (DistanceDimension == "SPURNR." || DistanceDimension == "TRACENR.") return false;
    if (ImportTraceOffset != 0 ||
        isOneOf(ConversionSequence, {"combine lines/shots", "3D-file equidistant", "multi components"}))
        return false;
    const bool fromFile = UpdateTraceHeadersIndex >= 2 && UpdateTraceHeadersIndex <= 15;
    if (!gps) {
        // The recording's positions converted into a grid: the line follows them as it follows
        // positions the recording states in a unit of length.
        const bool converted = ImportRecordingPositionsConverted && !fromFile && UTMConversionIndex != 2;
        return converted && DataType != 2 && DataType != 3 && TakeRecordedLinePositions(held);
    }
    if (DataType != 0) return false;
    if (ImportLineGeometryEntered) {
        AddImportHeaderNote("", "the line keeps the coordinates entered - the traces hold their GPS positions");
        return false;
    }
    if (!ImportGpsPositionsInGrid()) {
        AddImportHeaderNote("", "the GPS positions of the traces are degrees: the line keeps its coordinates - for the "
                                "line along the GPS track choose a grid in \"utm-conversion:\"");
        return false;
    }
    return TakeRecordedLinePositions(held, LinePositionSource::GpsTrack);
}

// A single shot: the source position its traces record, where the header's shot pos. (the
// window's entry) differs from it. The trace-header table's close takes the recorded one over
// into the header; "update traceheaders: fileheader" replaces it in every trace by the header's.
void noteRecordedSource()
{
    ImportRecordedSourceNote.clear();
    if (DataType != 1) return;
    const bool alongX = AxisLetter(ProfileDirection) != 'Y';
    double low = 0.0, high = 0.0;
    bool any = false;
    ScanTraceHeaders(ImportDataFilePath, [&](std::int64_t, const TraceHeader& h) {
        const double source = alongX ? h.ShotX : h.ShotY;
        low = any ? std::min(low, source) : source;
        high = any ? std::max(high, source) : source;
        any = true;
    });
    const double header = static_cast<float>(ZStart);
    if (!any || (low == high && static_cast<float>(low) == header)) return;
    const std::string recorded =
        low == high ? ImportNumberText(low, 10) : ImportNumberText(low, 10) + " to " + ImportNumberText(high, 10);
    const std::string shot = ImportNumberText(header, 10);
    if (UpdateTraceHeadersIndex == 1 && ImportInputFormat != "3D-Radar") {
        const std::string what = "update traceheaders \"fileheader\": the recorded source positions (" + recorded +
                                 ") are replaced by the header's shot pos. " + shot + " in every trace";
        AddImportHeaderNote("", what);
        ShowMessageDialog(MessageKind::Warning, ImportInputFileName + ": " + what, mbOK);
        return;
    }
    ImportRecordedSourceNote = "the recording's source lies at " + recorded + "; the header's shot pos. is " + shot +
                               " until the trace-header table's close takes it over";
}

// The header once more, where FinishImport stored it (the GPS workers load the output's header
// and name it ParameterFilePath).
bool storeHeaderAgain(int ownHeader)
{
    ParameterFilePath = ownHeader != 0 ? ImportParameterFilePath : RawDataDirectory + "/" + ImportSettingsFileName;
    return WriteParameterFile(true);
}

// A line without positions runs at the spacing it gets; where the traces hold positions that
// the reader takes the line from only when asked, the report says how.
void noteLineFromSpacing()
{
    const AxisRange axis = incrementAxis();
    const std::string placed = "the traces are placed " + ImportNumberText(TraceIncrement, 7) + " apart, from " +
                               ImportNumberText(*axis.start, 10) + " to " + ImportNumberText(*axis.end, 10);
    const bool segy = ImportInputFormat == "SEGY" || ImportInputFormat == "SEGY-PRISM";
    if (segy && !ReadCoordinatesFlag && (!ImportRecordingPositionsAngular || ImportRecordingPositionsConverted) &&
        tracesCarryPositions(ImportDataFilePath)) {
        AddImportHeaderNote("", "the traces hold positions: tick \"calculate tracincr.\" to take the line from them - " +
                                    placed);
        return;
    }
    AddImportHeaderNote("", "no line of positions: " + placed);
}

} // namespace

bool FinishImport(bool store, bool flipped, int ownHeader)
{
    bool stored = true;
    const bool spacingFromCoordinates = !endFollowsIncrement();
    if (spacingFromCoordinates)
        TraceIncrementFromCoordinates(NumberOfTraces);
    else
        coordinatesFromIncrement(flipped);
    if (ConversionSequence == "3D-file equidistant" && TraceIncrementNotRead) TraceIncrement = TraceIncrement3D;
    const bool noSpacing = !(TraceIncrement > 0.0f);
    if (noSpacing || DistanceDimension == "SPURNR." || DistanceDimension == "TRACENR.")
        TraceIncrement = 1.0f;
    // A line without length (a recording without positions, no line typed) runs at the
    // spacing it gets, as the profile is then drawn and exported: the header says so too.
    bool lineFromSpacing = spacingFromCoordinates && noSpacing && DataType != 3 && NumberOfTraces >= 2;
    bool lineTaken = false;
    if (lineFromSpacing) coordinatesFromIncrement(flipped);
    if (SamplesPerTrace != 0) TimeIncrement = TimeRange / static_cast<float>(SamplesPerTrace);

    if (store) {
        ParameterFilePath = ownHeader != 0 ? ImportParameterFilePath : RawDataDirectory + "/" + ImportSettingsFileName;
        if (DataType == 1 || DataType == 5 || DataType == 6)
            SetProfileAxesForDataType(true);
        else if (DataType == 2)
            ResetProfileCoordinates(true);
        noteRecordedSource();
        stored = WriteParameterFile(true);
        if (stored) {
            // The line follows the positions the traces end up holding, at full precision.
            RecordedLinePositions held;
            const bool gps = UpdateImportTraceHeaders(&held);
            lineTaken = takeLineFromHeldPositions(held, gps);
            lineFromSpacing = lineFromSpacing && !lineTaken;
            if (lineTaken) stored = storeHeaderAgain(ownHeader);
        }
    }
    if (lineFromSpacing) noteLineFromSpacing();
    NoteLineBesideTraceDistances();
    // Named as the output keeps them (the positions may have given the line).
    noteCarriedCoordinates(spacingFromCoordinates && !lineFromSpacing && !lineTaken);
    ClearProcessingHistory(ProcessingHistory);
    CurrentStepParameters = StepParameters{};
    return stored;
}

void ApplyImportProcessingFlow(bool& flipped, double& startPos, double& endPos, int ownHeader, bool& finished,
                               bool& stored)
{
    ImportFileProcessed = false;
    finished = false;
    if (DataType == 2) return;

    flipped = false;
    const std::string savedSlotFile = SlotFileName[1];
    GetProfileDirectionRange(startPos, endPos);
    ProfileStartPosition = startPos;
    ProfileEndPosition = endPos;
    float p4 = 0.0f;
    const std::string label = automaticFlipLabel(p4);
    if (!label.empty()) flipped = flipOutput(label, p4);
    SlotFileName[1] = savedSlotFile;

    const bool geotomcg = ImportInputFormat == "ASCII-GEOTOMCG";
    const std::string flowFile = ProjectDirectory + "/" + ImportFlowFileName;
    const bool flow = ApplyProcessingFlowChecked && FileCanBeOpened(flowFile);
    if (ApplyProcessingFlowChecked && !flow)
        AddImportHeaderNote("", "\"apply processing flow\" is ticked, but no import flow " + flowFile +
                                    " was found - the file is not processed");
    if (!geotomcg && !flow) return;
    // Finished once, before any sequence: the steps see the settled header.
    stored = FinishImport(true, ImportFileFlipped, ownHeader);
    finished = true;
    if (geotomcg) {
        setGeotomcgSequence();
        runSequenceOverOutput(GeotomcgRun);
    }
    if (flow && ReadProcessingFlowFile(flowFile))
        runSequenceOverOutput(ImportFlowRun);
    else if (flow)
        AddImportHeaderNote("", "importprocessingflow.pfl could not be read - the file has not been processed");
    // The next output starts without this one's history.
    ClearProcessingHistory(ProcessingHistory);
    CurrentStepParameters = StepParameters{};
}

void KeepCommittedOutputNames(const std::string& dataWork, const std::string& headerWork, const std::string& data,
                              const std::string& header)
{
    const auto follow = [&](std::string& name) {
        if (name.empty()) return;
        if (name == dataWork) name = data;
        else if (name == headerWork) name = header;
    };
    for (std::string& name : SlotFileName) follow(name);
    for (std::string* name : {&ParameterFilePath, &SecondParameterFilePath, &StepResultDataFilePath,
                              &StepResultParameterFilePath, &ImportDataFilePath, &ImportParameterFilePath})
        follow(*name);
}

const char* PositionFileExtension(int item)
{
    switch (item) {
    case 2:
    case 3: return ".dst";
    case 4: return ".cor";
    case 5: return ".utm";
    case 6: return ".csv";
    case 12: return ".nwi";
    case 13: return ".log";
    case 14: return ".dzg";
    default: return item >= 7 && item <= 15 ? ".gps" : "";
    }
}

std::string PositionFileFolder()
{
    return UpdateTraceheadersImportDirChecked ? ImportSourceDirectory + "/" : ProjectDirectory + "/ASCII/";
}

namespace {

// Whether the coordinate conversion chosen did not convert the positions of the output being
// finished (refused, or failed): they are then as the file gave them.
bool conversionNotDone = false;

// The update of the trace headers chosen in the import window (UpdateImportTraceHeaders).
bool updateImportTraceHeaders()
{
    conversionNotDone = false;
    const std::string folder = PositionFileFolder();
    bool gps = false;
    std::string positionFailure; // why the position file gave no positions
    bool failureTold = false;
    if (ImportInputFormat != "3D-Radar") {
        bool failed = false;
        if (ImportInputFormat == "IDS" && IdsReadTimesFromFileChecked)
            AssignTraceTimesFromColumnFile(failed, ImportDataFilePath,
                                           ProjectDirectory + "/ASCII/INFO" +
                                               ExtractUpperFileName(ImportInputFileName).substr(4, 4) + ".txt",
                                           1, 2, 8, 10, static_cast<int>(std::nearbyint(ChannelNumber)), 1, true);
        const int item = UpdateTraceHeadersIndex;
        if (item == 1) {
            const std::string direction = ProfileDirection;
            if (DataType == 1 && OffsetOnXPostitionChecked) ProfileDirection = "Y";
            updateTraceHeader(DataType == 3 ? "fileheader 3D" : "fileheader");
            ProfileDirection = direction;
        } else if (item >= 2 && item <= 15) {
            if (ImportFileFlipped) {
                ShowMessageDialog(MessageKind::Warning, "file has been flipped - update traceheaders not allowed any more",
                                  mbOK);
                UpdateTraceHeadersIndex = 0;
                return false;
            }
            const PositionUpdate update = updateFromPositionFile(item, folder);
            gps = update.updated;
            positionFailure = update.failure;
            failureTold = update.told;
            ShowHeldMessage(update.warning);
        }
    }
    // The positions are the recording's own when no position file replaced them.
    const bool recorded = !(UpdateTraceHeadersIndex >= 2 && UpdateTraceHeadersIndex <= 15);
    // The coordinate conversion and the distances work on the positions of the position file:
    // without them they would turn the recording's own positions into false ones.
    bool convert = UTMConversionEnabled && UTMConversionIndex >= 1 && UTMConversionIndex <= 6;
    const bool distances = CalculateDistanciesEnabled && CalculateDistanciesChecked;
    // Nor do they run over traces that carry no position at all (no position file, a recording
    // without coordinates): every trace would get the image of 0/0 and a distance of 0.
    if (positionFailure.empty() && !gps && (convert || distances) && !tracesCarryPositions(ImportDataFilePath))
        positionFailure = "no trace carries a position";
    if (!positionFailure.empty()) reportPositionFailure(positionFailure, failureTold, convert, distances);

    if (convert && positionFailure.empty()) {
        if (const std::string why = positionsNoDegrees(ImportDataFilePath, recorded); !why.empty()) {
            const std::string method = ConversionMethods[UTMConversionIndex];
            const std::string what = why + " - no " +
                                     (UTMConversionIndex == 1 ? std::string("UTM conversion") : "\"" + method + "\"") +
                                     ", positions kept";
            AddImportHeaderNote("", what);
            ShowMessageDialog(MessageKind::Warning, ImportInputFileName + ": " + what, mbOK);
            convert = false;
        }
    }
    if (convert && positionFailure.empty()) {
        TraceHeaderUTMLatitudeIndex = UTMLatitudeCoordinateIndex;
        // Degrees from a grid need its zone: the one chosen in the trace-header window.
        TraceHeaderUTMConversionZoneIndex = UTMConversionIndex == 2 ? 1 : 0;
        const std::string method = ConversionMethods[UTMConversionIndex];
        const bool converted = convertNamingTheFile(method);
        conversionNotDone = !converted;
        if (converted && recorded && UTMConversionIndex != 2) {
            noteLatitudeTaken(method);
            NoteRecordingPositionsConverted();
        }
    } else {
        conversionNotDone = true;
    }
    if (CorrectForOffsetChecked) correctForOffset();
    // Distances summed over angles the import did not convert would be taken for lengths.
    const bool recordedAngles = ImportRecordingPositionsAngular && !ImportRecordingPositionsConverted && recorded;
    // So would distances over the degrees of a GPS file.
    const bool gpsAngles = gps && !ImportGpsPositionsInGrid();
    if (distances && positionFailure.empty() && (recordedAngles || gpsAngles)) {
        const std::string angles = gpsAngles ? std::string("the degrees of the GPS file") : RecordingAngleText();
        const std::string what = "\"calculate distancies\" not done: the trace positions are " + angles +
                                 ", no lengths - convert them with \"utm-conversion:\" for distances";
        AddImportHeaderNote("", what);
        ShowMessageDialog(MessageKind::Warning, ImportInputFileName + ": " + what, mbOK);
    } else if (distances && positionFailure.empty()) {
        StartDistanceForDistances = 0.0;
        CalculateDistanciesUseZCoordinate = false;
        // What it says names the output and goes into the report; a refusal over positions that
        // a geometry file placed at 0/0 says what the update wrote there.
        const std::string written = UpdateTraceHeadersIndex == 2 || UpdateTraceHeadersIndex == 3
                                        ? ShotGeometryOriginFinding
                                        : std::string();
        MessageTrail said;
        {
            const MessageWording naming([&written](MessageKind, const std::string& text) {
                std::string t = namingTheOutput(text);
                const std::string left = ", the trace headers are left as they were";
                if (const std::size_t at = t.find(left); !written.empty() && at != std::string::npos)
                    t.replace(at, left.size(), " - the trace headers keep the positions the update wrote: " + written);
                return t;
            });
            updateTraceHeader("calculate distancies");
        }
        for (const std::string& text : said.texts()) AddImportHeaderNote("", "\"calculate distancies\": " + text);
    }
    if (DataType == 3 && (ConversionSequence == "no" || ConversionSequence == "3D-file equidistant") &&
        ImportInputFormat == "GEOSCAN32")
        updateTraceHeader("generate scandirection");
    return gps;
}

// Traces the interpolation placed beyond the first or the last position on the line through the
// nearest two, and how far from that position the farthest of them lies (in the positions' own
// unit: degrees of GPS positions not converted into a grid), as the output holds them.
void noteExtrapolatedTraces(const AnchorExtrapolation& e)
{
    if (e.before <= 0 && e.after <= 0) return;
    const std::int64_t wanted[] = {e.firstAnchor, 1, e.lastAnchor, e.lastAnchor + e.after};
    double x[4] = {}, y[4] = {};
    ScanTraceHeaders(ImportDataFilePath, [&](std::int64_t i, const TraceHeader& h) {
        for (int k = 0; k < 4; ++k)
            if (i == wanted[k]) x[k] = h.ReceiverX, y[k] = h.ReceiverY;
    });
    const bool degrees = UpdateTraceHeadersIndex >= 4 && !ImportGpsPositionsInGrid();
    const std::string unit = degrees ? "degrees" : DistanceDimension;
    const auto note = [&](std::int64_t count, const char* side, std::int64_t anchor, std::int64_t farthest, double far) {
        AddImportHeaderNote("", std::to_string(count) + (count == 1 ? " trace " : " traces ") + side +
                                    " position (trace " + std::to_string(anchor) + ") extrapolated on the line "
                                    "through the two positions nearest to it, up to " + ShortNumberText(far) + " " +
                                    unit + " from it (trace " + std::to_string(farthest) + ")");
    };
    if (e.before > 0) note(e.before, "before the first", e.firstAnchor, 1, std::hypot(x[1] - x[0], y[1] - y[0]));
    if (e.after > 0)
        note(e.after, "after the last", e.lastAnchor, e.lastAnchor + e.after, std::hypot(x[3] - x[2], y[3] - y[2]));
}

} // namespace

bool UpdateImportTraceHeaders(RecordedLinePositions* held)
{
    // What the update writes into the single floats of an old trace header is watched; its
    // steps work on the output held at full precision, narrowed once they are done.
    SinglePositionRounding rounding;
    LastAnchorExtrapolation = {};
    bool gps = false;
    PrecisePositions precise(positionStepsChosen());
    {
        const SinglePositionWatching watching(rounding);
        gps = updateImportTraceHeaders();
    }
    if (held && !ReadRecordedLinePositions(ImportDataFilePath, *held)) *held = {};
    noteExtrapolatedTraces(LastAnchorExtrapolation);
    precise.finish(&rounding);
    const std::string rounded =
        rounding.text(OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(SampleFormat))]);
    if (!rounded.empty())
        AddImportHeaderNote("", "positions written by the trace-header update: " + rounded + " - " + KeepingOutputFormats);
    return gps;
}

bool ImportGpsPositionsInGrid()
{
    if (UTMConversionEnabled && UTMConversionIndex >= 1 && UTMConversionIndex <= 6)
        return UTMConversionIndex != 2 && !conversionNotDone;
    return UpdateTraceHeadersIndex == 5; // WSKTRANS-GPS: eastings and northings of a ".utm" file
}

std::string ImportUtmConversionProblem()
{
    if (!UTMConversionEnabled || UTMConversionIndex != 2) return "";
    const std::string& zone = TraceHeaderUTMZoneText;
    const std::size_t digits = zone.size() - 4;
    bool valid = zone.size() >= 5 && zone.size() <= 6 && zone.compare(0, 3, "utm") == 0 &&
                 (zone.back() == 'n' || zone.back() == 's');
    int number = 0;
    for (std::size_t i = 3; valid && i < 3 + digits; ++i) {
        valid = std::isdigit(static_cast<unsigned char>(zone[i])) != 0;
        number = 10 * number + (zone[i] - '0');
    }
    if (valid && number >= 1 && number <= 60) return "";
    return "UTM-DEGREE-conversion: no valid UTM-zone chosen (\"" + zone +
           "\") - choose the zone of the coordinates as \"distinct zone\" in the trace-header window, or set "
           "utm-conversion to \"no\"";
}
