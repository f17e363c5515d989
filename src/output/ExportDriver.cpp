#include "output/ExportDriver.h"
#include "base/ProjectDirectory.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/WholeProfileBitmap.h"
#include "state/PlotSettings.h"
#include "output/AsciiExport.h"
#include "output/BinaryExport.h"
#include "output/BitmapExport.h"
#include "output/ExportOptions.h"
#include "display/PickFiles.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "base/LastImport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <vector>

std::string ExportHeaderFileName(const std::string& inputPath)
{
    return DataFilePairRule(inputPath);
}

std::string ExportBaseName(const std::string& inputPath)
{
    std::string base = ExtractUpperFileName(inputPath);
    RemoveExtension(base);
    return base + FileAdditionText;
}

std::vector<std::string> ExportOutputFileNames(const std::string& dataFileName)
{
    if (ExportFormatName == "BGREMR" || dataFileName.empty()) return {};
    if (ExportFormatOf(ExportFormatName).writer == ExportWriterKind::Bitmap) {
        const std::string picture = BitmapOutputName(dataFileName);
        if (!TFWFileChecked) return {picture};
        return {picture, WorldFileName(picture, std::clamp(BitmapFormatItem, 0, 3))};
    }
    if (ExportFormatName == "PULSEEKKO" || ExportFormatName == "MALA RD3" || ExportFormatName == "RAMAC-BOREHOLE")
        return {dataFileName, ExportHeaderFilePath};
    return {dataFileName};
}

namespace {

// "a", "a and b", "a, b and c".
std::string NamesText(const std::vector<std::string>& names)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

} // namespace

std::string ExportReplaceQuestion(const std::vector<std::string>& existing)
{
    const bool one = existing.size() == 1;
    return "outputdatafile " + NamesText(existing) + (one ? " already exists - OK replaces it, Cancel keeps it"
                                                          : " already exist - OK replaces them, Cancel keeps them");
}

namespace {

// A number right-aligned in 20 characters, reals with 8 decimals and the program's separator.
std::string ReportNumber(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%20.8f", v);
    std::string s = buf;
    for (char& c : s)
        if (c == '.' || c == ',') c = DecimalSeparator;
    return s;
}
std::string ReportNumber(int v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%20d", v);
    return buf;
}

// True when `folder` holds a raw data file (".DAT").
bool HoldsRawDataFile(const std::string& folder)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (ExtractUpperExtension(entry.path().string()) == "DAT" && entry.is_regular_file(error)) return true;
    return false;
}

// Where the profiles of the project lie: the folder of the profile shown when it is of the kind
// chosen (raw data: ".DAT"; an import writes its profiles beside the recordings), else the
// project's ROHDATA or PROCDATA folder; for raw data, when the project's ROHDATA holds none, the
// folder the last import wrote its profiles into (`fromLastImport` is then set).
std::string ProfileFolder(bool raw, bool* fromLastImport = nullptr)
{
    const std::string& shown = SlotFileName[1];
    if (!shown.empty() && (ExtractUpperExtension(shown) == "DAT") == raw) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::absolute(shown, error).parent_path();
        if (!error && std::filesystem::is_directory(folder, error)) return folder.string() + "/";
    }
    const std::string project = ProjectPath(raw ? "ROHDATA" : "PROCDATA");
    if (raw && !LastImportFolder.empty() && !HoldsRawDataFile(project) && HoldsRawDataFile(LastImportFolder)) {
        if (fromLastImport) *fromLastImport = true;
        return LastImportFolder + "/";
    }
    return project;
}

FileDialogRequest InputFileRequest()
{
    FileDialogRequest r;
    const bool single = (ExportFormatName == "SEGY" || ExportFormatName == "SEGY-DOS") && SegyLoadOriginalHeaderChecked;
    r.kind = single ? FileDialogKind::Open : FileDialogKind::OpenMany;
    if (ExportFromRawData) {
        bool fromLastImport = false;
        r.initialDirectory = ProfileFolder(true, &fromLastImport);
        // Imports write their profiles beside the recordings: the choice says where it starts.
        if (fromLastImport)
            r.title = "rawdata: the project's ROHDATA holds no data file - the folder of the last import";
        r.filter = "rohdata(*.dat)|*.dat";
    } else {
        ProcDataFileFilter = ProcDataFilterFor(ProcDataFileFilter);
        r.initialDirectory = ProfileFolder(false);
        r.filter = "procdata - filter |" + ProcDataFileFilter;
    }
    return r;
}

FileDialogRequest PickFileRequest()
{
    FileDialogRequest r;
    r.kind = FileDialogKind::OpenMany;
    r.initialDirectory = ProjectPath("LINEDATA");
    r.filter = "pick data (*.PCK,*.TRV)|*.PCK;*.TRV";
    return r;
}

// Reads the header file of an input into FileHeaderState; false when it was not read.
bool ReadExportInputHeader(const std::string& inputPath)
{
    const std::string saved = ParameterFilePath;
    ParameterFilePath = ExportHeaderFileName(inputPath);
    ReadParameterFile(1, 1, 0);
    ParameterFilePath = saved;
    return !ParameterReadFailed;
}

} // namespace

void RunExportDriver(const ExportDriverHooks& hooks)
{
    const bool savedFlip = FlipYAxis, savedAxis = ShowAxis, savedDepthAxis = ShowDepthAxis;
    hooks.clearList();
    const ExportFormatInfo format = ExportFormatOf(ExportFormatName);
    // A name that is no format (a typing mistake in the editable box), or one the program has
    // no writer for, exports nothing: refused before any file is asked for or written.
    if (const std::string refusal = ExportFormatRefusal(ExportFormatName); !refusal.empty()) {
        hooks.addListLine(refusal);
        ShowErrorOK(refusal);
        return;
    }

    // The pick files the whole-profile bitmaps draw; a cancelled choice draws none.
    ExportPickFiles.clear();
    if (format.writer == ExportWriterKind::Bitmap && ShowPicksBoxChecked)
        ExportPickFiles = ShowFileDialog(PickFileRequest());

    ExportFileCount = 0;
    const std::vector<std::string> inputs = ShowFileDialog(InputFileRequest());
    ExportFileCount = static_cast<int>(inputs.size());
    // Before any file was loaded there is no working directory: the outputs go into the
    // project of the first input (the folder above its data folder), not below the root.
    if (ProjectDirectory.empty() && !inputs.empty())
        ProjectDirectory = ProjectFolderOf(std::filesystem::absolute(inputs.front()).parent_path().string());
    ExportOutputDirectory = ProjectPath("ASCII", "", true);
    ExportOutputDirectory.pop_back();
    hooks.addListLine(std::to_string(ExportFileCount) + " data export to " + ExportFormatName);
    // What runs that were killed left unfinished in the folders read and written is settled
    // first, so that no output is written beside, and no input read from, a half replaced pair.
    if (!inputs.empty()) {
        std::vector<std::string> folders{ExportOutputDirectory};
        for (const std::string& input : inputs)
            folders.push_back(std::filesystem::absolute(input).parent_path().string());
        for (const std::string& line : SettleEndedRunsIn(folders)) hooks.addListLine(line);
    }

    std::string reportName, reportPath, report;
    if (GenerateExportReportChecked) {
        hooks.askText("enter filename for ASCII report", "", reportName);
        reportPath = ProjectPath("", reportName + ".export.txt");
        std::ofstream probe(reportPath, std::ios::app);
        if (!probe) {
            ShowErrorAbort("error during opening output file " + reportName);
            return;
        }
    }

    // The outputs written so far, by the input they were written from.
    std::map<std::string, std::string> writtenFrom;
    std::size_t reached = 0;
    for (const std::string& input : inputs) {
        ++reached;
        const std::string displayName = ExtractUpperFileName(input);
        std::string base = displayName;
        RemoveExtension(base);
        if (StorePickValuesChecked) {
            bool error = false;
            ReadPickFile(MainPicks, error, ProjectDirectory + "/LINEDATA/" + base + ".PCK");
        }
        base += FileAdditionText;
        if (ManualOutputNameChecked)
            hooks.askText("enter filename (without path and extension)", "for " + displayName, base);
        StepResultDataFilePath = ExportOutputDirectory + "/" + base + format.extension;
        if (ExportFormatName == "PULSEEKKO") ExportHeaderFilePath = ExportOutputDirectory + "/" + base + ".HD";
        if (ExportFormatName == "MALA RD3" || ExportFormatName == "RAMAC-BOREHOLE")
            ExportHeaderFilePath = ExportOutputDirectory + "/" + base + ".RAD";
        if (ExportFormatName == "BGREMR") StepResultDataFilePath.clear();
        // Every file the export would replace is named: a picture by its own extension, the
        // text header beside a data file, a world file beside a picture.
        const std::vector<std::string> outputs = ExportOutputFileNames(StepResultDataFilePath);
        std::vector<std::string> existing;
        for (const std::string& name : outputs)
            if (FileCanBeOpened(name)) existing.push_back(name);
        if (!existing.empty() &&
            ShowMessageDialog(MessageKind::Confirmation, ExportReplaceQuestion(existing), mbOK | mbCancel) != mbOK) {
            // Every file of the count is named in the list: this one with why it was left out.
            const auto earlier = writtenFrom.find(outputs.front());
            const bool one = existing.size() == 1;
            hooks.addListLine("");
            hooks.addListLine(input);
            hooks.addListLine("not exported: " + NamesText(existing) +
                              (earlier != writtenFrom.end()
                                   ? std::string(one ? " was" : " were") + " written from " + earlier->second +
                                         " in this export and " + (one ? "is" : "are") +
                                         " kept (Cancel) - two inputs give this output name: \"file addition:\" or "
                                         "\"manual outputfilename\" gives them two"
                                   : std::string(one ? " already exists and is" : " already exist and are") +
                                         " kept (Cancel)"));
            continue;
        }
        // The header read and the data exported are one commit's pair, whatever another run
        // puts in place while the input is exported.
        const PairReadScope pair(input);
        if (!PairReadTaken(pair)) continue;
        // A header that does not describe its data file exports nothing.
        if (!ReadExportInputHeader(input)) continue;
        pair.betweenHeaderAndData();
        if (!CheckDataFileAgainstHeader(input, false)) continue;
        hooks.addListLine("");
        hooks.addListLine(input);
        // Every file the format writes, with its extension: the data file, the text header of
        // pulseEKKO and MALA, a picture and its world file, the one file per trace of BGREMR.
        if (outputs.empty()) hooks.addListLine(ExportOutputDirectory + "/*.BIN (one file per trace)");
        for (const std::string& name : outputs) hooks.addListLine(name);

        bool finished = true, abandonAll = false;
        ExportNotes.clear();
        ExportTracesWritten = -1;
        if (format.writer == ExportWriterKind::Binary) {
            SegyBigEndian = ExportFormatName == "SEGY";
            std::error_code ec;
            std::filesystem::create_directories(ExportOutputDirectory, ec);
            finished = ExportBinaryFormat(input, format.mode);
        } else if (format.writer == ExportWriterKind::Ascii) {
            std::error_code ec;
            std::filesystem::create_directories(ExportOutputDirectory, ec);
            finished = ExportAsciiFormat(input, format.mode);
        } else if (format.writer == ExportWriterKind::Bitmap) {
            std::error_code ec;
            std::filesystem::create_directories(ExportOutputDirectory, ec);
            const int ySize = BitmapYSize;
            finished = ExportBitmap(input, abandonAll);
            if (finished)
                hooks.addListLine("finished - x-pixels:" + std::to_string(BitmapXSize) +
                                  "  y-pixels:" + std::to_string(BitmapYSize));
            // A size that follows from the scale is worked out anew for every file.
            if (ScaleRelationshipChecked) BitmapYSize = ySize;
        }
        if (!finished) {
            hooks.addListLine("conversion not finished");
            // A refusal says why in the list too.
            for (const std::string& note : ExportNotes) hooks.addListLine(note);
            // The picture-size limits end the whole export: the files not reached are named.
            if (abandonAll) {
                const std::size_t left = inputs.size() - reached;
                if (left > 0)
                    hooks.addListLine("export ended: the other " + std::to_string(left) + " of " +
                                      std::to_string(inputs.size()) + " files not exported");
                break;
            }
            continue;
        }
        if (!outputs.empty()) writtenFrom[outputs.front()] = input;
        // Traces the format could not hold are not counted as written (SEG-2 holds 16383).
        const int tracesWritten = ExportTracesWritten >= 0 ? ExportTracesWritten : NumberOfTraces;
        hooks.addListLine("conversion finished - traces: " + std::to_string(tracesWritten) +
                          "  samples: " + std::to_string(SamplesPerTrace));
        for (const std::string& note : ExportNotes) hooks.addListLine(note);
        if (GenerateExportReportChecked) {
            report += StepResultDataFilePath + "\r\n";
            report += ReportNumber(ProfileStartPosition) + "\r\n";
            report += ReportNumber(ProfileEndPosition) + "\r\n";
            report += ReportNumber(StartTime) + "\r\n";
            report += ReportNumber((SamplesPerTrace - 1) * double(TimeIncrement) + StartTime) + "\r\n";
            report += ReportNumber(tracesWritten) + "\r\n";
            report += ReportNumber(int(SamplesPerTrace)) + "\r\n";
            for (const std::string& note : ExportNotes) report += note + "\r\n";
        }
    }

    // The report is a text file of today: in UTF-8 (the notes name "µs").
    if (GenerateExportReportChecked && !WriteFileAtomically(reportPath, AnsiToUtf8(report)))
        ShowErrorAbort("error during writing output file " + reportName);
    ExportPickFiles.clear();
    FlipYAxis = savedFlip;
    ShowAxis = savedAxis;
    ShowDepthAxis = savedDepthAxis;
}
