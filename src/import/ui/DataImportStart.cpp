// The start of a conversion from the import window, and the import report shown in it.

#include "import/ui/DataImportForm.h"

#include "display/ui/WindowProfile.h"

#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/Progress.h"
#include "base/ProfileCoordinates.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "state/HeaderTitles.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "display/Palettes.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "state/PlotSettings.h"
#include "import/ConversionDriver.h"
#include "import/FinishImport.h"
#include "import/GeometryFiles.h"
#include "import/ImportInputList.h"
#include "import/ImportReport.h"
#include "import/ImportReportList.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/InputSampleKind.h"
#include "import/RadarVolumeImport.h"
#include "import/ui/TapeInputForm.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/ChoiceTexts.h"
#include "platform/MessageDialogs.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "base/LastImport.h"
#include "platform/ui/WindowDialogs.h"

#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QGroupBox>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>

namespace {

// Runs `closing` when the scope ends, on every way out.
template <typename F> struct AtScopeEnd {
    F closing;
    ~AtScopeEnd() { closing(); }
};
template <typename F> AtScopeEnd(F) -> AtScopeEnd<F>;

const std::string GeometryFilter = "geometry files|geometry.*";

} // namespace

bool TDataImport::RefusedScaling()
{
    return RefuseZeroImportScaling(ImportFormatAppliesAmplitudeFactor(ImportInputFormat), ImportInputFormat,
                                   QStringToAnsi(InputScalingEdit->text()));
}

bool TDataImport::RefusedUnlistedChoice()
{
    const std::string& format = ImportInputFormat;
    // A name of the list without a reader is told so by the conversion.
    if (format != "3D-Radar" && format != "RADAN_TAPE" && ImportFormatCodeOf(format) == 0 &&
        ItemIndexOf(ImportFormatItems, format) < 0) {
        ShowErrorOK(UnlistedChoiceText(format, "input format"));
        return true;
    }
    const std::pair<const QComboBox*, const char*> boxes[] = {{OutputFormatBox, "output format"},
                                                              {DataTypeBox, "data type"},
                                                              {ConvSequBox, "conversion sequence"},
                                                              {UpdateTraceHeaders, "trace header update"}};
    for (const auto& [box, what] : boxes) {
        // A 3D radar volume takes its GPS positions its own way (the box names it).
        if (box == UpdateTraceHeaders && format == "3D-Radar") continue;
        if (RefusedUnlistedBoxText(box, what)) return true;
    }
    // The axes are read by their first letter, in either case.
    for (const auto& [box, what] : {std::pair{ProfDirBox, "profile direction"}, std::pair{ProfConstBox, "profile constant axis"}}) {
        const std::string text = QStringToAnsi(box->currentText());
        const char axis = AxisLetter(text);
        if (axis != 'X' && axis != 'Y' && axis != 'Z') {
            ShowErrorOK(UnlistedChoiceText(text, what));
            return true;
        }
    }
    return false;
}

void TDataImport::StartConversionClick()
{
    // A window that was never shown takes the program's header values as its own.
    if (!FWindowHeader) KeepWindowHeader();
    bool editTraceHeaders = false;
    ActOnOwnValues([this, &editTraceHeaders] {
        if (RefusedWhileStepRuns()) return;
        // One conversion at a time: the conversion reads the window's settings while it runs.
        if (FConverting || ConversionRunning() || RadarVolumeImportRunning()) return;
        const std::string format = ImportInputFormat;
        if (format.empty()) {
            ShowErrorOK("no input format specified - please enter wanted input format");
            StartConversion->SetDown(false);
            return;
        }
        if (RefusedUnlistedChoice()) {
            StartConversion->SetDown(false);
            ImportFailed = true;
            ExitListBox1Click(); // an earlier report is not this start's
            return;
        }
        if (format == "RADAN_TAPE") {
            // The tape window reads and converts the recordings itself.
            StoreOrReport();
            StartConversion->SetDown(false);
            if (RefusedScaling()) {
                ImportFailed = true;
                return;
            }
            if (!FTapeInput) FTapeInput = new TSCSITapeInput(this);
            ParameterRecord own;
            PackParameterRecord(own);
            const ShownFiles shownBefore = ShownFileNames();
            ExecModalDialog(FTapeInput);
            TakeBackOwnValues(own, shownBefore);
            return;
        }
        StartConversion->SetDown(false);
        CommitTypedFileNameSpec();

        SetDistanceAxisTitle();
        SetTimeAxisTitle();
        const std::array<std::pair<bool, const std::string*>, 3> userTexts = {
            {{UseUserAxisText1, &XAxisEditText}, {UseUserAxisText2, &YAxisEditText}, {UseUserAxisText3, &DepthAxisEditText}}};
        std::string* axisTexts[] = {&UserAxisText1, &UserAxisText2, &UserAxisText3};
        for (std::size_t i = 0; i < userTexts.size(); ++i)
            if (userTexts[i].first && !userTexts[i].second->empty()) *axisTexts[i] = *userTexts[i].second;

        if (!StoreOrReport()) return;
        CheckImportSettings(ImportFailed);
        if (ImportFailed) return;
        if (RefusedScaling()) {
            ImportFailed = true;
            return;
        }
        if (const std::string problem = ImportUtmConversionProblem(); !problem.empty()) {
            ShowErrorOK(problem);
            ImportFailed = true;
            return;
        }

        if (ConversionSequence == "geometry file") {
            FileDialogRequest request;
            request.initialDirectory = ProjectDirectory + "/ascii/";
            request.filter = GeometryFilter;
            const std::vector<std::string> chosen = ShowFileDialog(request);
            if (chosen.empty()) return;
            GeometryFileName = chosen.front();
        }

        // From here on the window shows its settings again when the action ends.
        AtScopeEnd relayout{[this] { LayoutImportOptions(); }};
        const std::vector<std::string> chosen = ChooseInputFiles();
        if (chosen.empty()) return;
        if (ConversionSequence == "geometry filelist") {
            GeometryFileName = chosen.front();
            ImportSourceDirectory = ProjectDirectory + "/ASCII";
        } else {
            ImportSourceDirectory = ExtractDirectory(chosen.front(), false);
        }

        // The outputs and MESSROH.PAR are written beside the input files; their project (that
        // folder, or the one above a ROHDATA folder) becomes the working folder, as it is for
        // every later load, step, export and pick file of the outputs.
        RawDataDirectory = ImportSourceDirectory;
        ProjectDirectory = ProjectFolderOf(ImportSourceDirectory);
        ParameterFilePath = RawDataDirectory + "/MESSROH.PAR";
        CreateProjectSubdirectories(ProjectDirectory);
        if (ActivePalette >= 1 && ActivePalette <= PaletteCount) {
            const PaletteRecord& palette = PaletteTable[static_cast<std::size_t>(ActivePalette)];
            SetActivePalette(palette.red, palette.green, palette.blue);
        }
        TraceStep = 1;

        if (!FillImportInputList(chosen)) return;
        ProposeOutputFormat(chosen.front());
        // The line of another project's template is its recording's, not these files': it is
        // dropped before they are converted (the line then comes from the recording or the entry).
        ForgetOtherProjectsTemplateCoordinates();
        ImportCarriedCoordinates.clear();
        for (const CarriedCoordinate& c : CarriedCoordinates()) {
            double value = 0.0;
            if (TryTextToFloat(c.text, DecimalSeparator, value)) ImportCarriedCoordinates.push_back({c.name, value, c.source});
        }
        // The start or the end of the line's own axis typed for this conversion.
        const char direction = AxisLetter(ProfileDirection);
        const std::size_t axis = direction == 'X' || ::DataType == 1 || ::DataType == 2   ? 0
                                 : direction == 'Y' || ::DataType == 5 || ::DataType == 6 ? 2
                                                                                          : 4;
        ImportLineGeometryEntered = FCoordinateEntered[axis] || FCoordinateEntered[axis + 1];
        // The window's values as the conversion starts from them: they are the window's again after it.
        ParameterRecord own;
        PackParameterRecord(own);
        const ShownFiles shownBefore = ShownFileNames();
        ImportFailed = false;
        if (ConversionSequence == "geometry file") CheckGeometryFileNames(ImportFailed, GeometryFileName);
        if (!ImportFailed) {
            RunConversion();
            // Its outputs and import template lie there: the next opening of the window and
            // the export's raw data start from them.
            LastImportFolder = RawDataDirectory;
        }

        std::array<double*, 6> coordinates = {&::XStart, &::XEnd, &::YStart, &::YEnd, &::ZStart, &::ZEnd};
        std::array<double, 6> left = {};
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = *coordinates[i];
        TakeBackOwnValues(own, shownBefore);
        if (!ImportFailed) ForgetOtherProjectsTemplateCoordinates();
        if (ConversionSequence == "parallel lines") {
            // The next import of parallel lines goes on from the coordinates this one left.
            StoreOrReport();
            for (std::size_t i = 0; i < left.size(); ++i) {
                if (*coordinates[i] != left[i]) FCoordinateSource[i] = "the end of the last parallel line";
                *coordinates[i] = left[i];
            }
            ParameterFilePath = RawDataDirectory + "/MESSROH.PAR";
            ImportParameterFilePath = ParameterFilePath;
            WriteParameterFile(true);
        }
        // The template as the conversion left it: what wrote it, for the next opening.
        if (!ImportFailed) RememberTemplateOrigin();
        ProgressEnd();
        // What a recording gave its output stays with it: the window keeps what it was given.
        ImportCarriedCoordinates.clear();
        ImportLineGeometryEntered = false;
        ForgetEnteredCoordinates();
        KeepWindowHeader();
        editTraceHeaders = !ImportFailed &&
                           (ConversionSequence == "no" || ConversionSequence == "combine lines/shots") &&
                           (::DataType == 1 || ::DataType == 5 || ::DataType == 6);
    });
    // Shot data: the trace headers and the spread of the file header of the converted profile,
    // the program's now, are shown for editing.
    if (editTraceHeaders) ShowTraceHeaderTabella(this, 0);
}

TDataImport::ShownFiles TDataImport::ShownFileNames() { return {SlotFileName[1], SlotFileName[2]}; }

void TDataImport::TakeBackOwnValues(const ParameterRecord& own, const ShownFiles& shownBefore)
{
    // A converted profile the main window now shows is the program's profile after the action.
    if (FProgramHeader && ShownFileNames() != shownBefore) {
        PackParameterRecord(*FProgramHeader);
        FProgramSettings = std::make_shared<const PlotSettingsCopy>();
    }
    UnpackParameterRecord(own, 1, 3);
    if (FWindowSettings) FWindowSettings->Restore();
}

void TDataImport::ShowProposedOutputFormat(int format)
{
    if (FOutputFormatBeforeProposal < 0) FOutputFormatBeforeProposal = SampleFormat;
    SampleFormat = format;
    FShowingSettings = true;
    OutputFormatBox->setCurrentText(AnsiToQString(OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(format))]));
    FShowingSettings = false;
}

void TDataImport::ProposeOutputFormat(const std::string& inputPath)
{
    if (OutputFormatChosenByUser) return;
    if (SampleFormat != 1 && SampleFormat != 3 && InputSamplesAreFloats(ImportInputFormat, inputPath)) {
        FPositionsProposal = false;
        ShowProposedOutputFormat(3);
        if (!inputPath.empty())
            AddImportHeaderNote(inputPath, "the input holds float samples - written as \"new 32 bit floating point\"");
        return;
    }
    ProposePositionsOutputFormat(inputPath);
}

std::string TDataImport::PositionsWritten() const
{
    if (UpdateTraceHeadersIndex > 0)
        return "the trace-header update \"" + UpdateTraceHeadersItems[static_cast<std::size_t>(UpdateTraceHeadersIndex)] + "\"";
    if (UTMConversionIndex > 0) return "\"" + QStringToAnsi(UTMConversion->currentText()) + "\"";
    if (ReadCoordinates->isChecked() && ReadCoordinates->text() == QLatin1String("read coordinates"))
        return "\"read coordinates\"";
    return {};
}

void TDataImport::ProposePositionsOutputFormat(const std::string& inputPath)
{
    if (OutputFormatChosenByUser) return;
    const std::string positions = PositionsWritten();
    if (positions.empty()) {
        // The proposal stands only while positions are written.
        if (FPositionsProposal) ForgetProposedOutputFormat();
        return;
    }
    if (SampleFormat == 0 || SampleFormat == 1) {
        FPositionsProposal = true;
        ShowProposedOutputFormat(SampleFormat == 0 ? 2 : 3);
    }
    if (!FPositionsProposal || inputPath.empty()) return;
    const int before = FOutputFormatBeforeProposal;
    const std::string old = before >= 0 ? OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(before))] : "";
    AddImportHeaderNote(inputPath, positions + " writes trace positions - written as \"" +
                                       OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(SampleFormat))] +
                                       "\" (the same samples, positions in doubles): \"" + old +
                                       "\" holds them as single floats, which step by 0.5 m at a northing of "
                                       "5,000,000 m");
}

namespace {
// One name for one template file, however its folder was written.
std::string templateKey(const std::string& file)
{
    std::error_code ec;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
    return ec ? file : canonical.string();
}

// Where the origin of an import template is kept for a program started later: a file of its
// own beside the template, so that whatever reads the template reads it as before.
std::string templateOriginFile(const std::string& templateFile) { return templateFile + ".origin"; }

// The template's bytes as a 64-bit FNV-1a hash (16 hex digits; empty when it cannot be read):
// an origin belongs to the template only while it is the one the conversion wrote, not one
// another conversion or a tape session wrote since.
std::string templateFingerprint(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    std::uint64_t hash = 14695981039346656037ull;
    std::array<char, 4096> buffer{};
    for (;;) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const std::streamsize n = in.gcount();
        if (n <= 0) break;
        for (std::streamsize i = 0; i < n; ++i) {
            hash ^= static_cast<unsigned char>(buffer[static_cast<std::size_t>(i)]);
            hash *= 1099511628211ull;
        }
    }
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = digits[hash & 0xF];
    return text;
}

// The origin file's text: "name=value" lines.
std::string originText(const ImportTemplateOrigin& origin)
{
    return "input format=" + origin.inputFormat + "\nwindow sample format=" +
           std::to_string(origin.windowSampleFormat) + "\ntemplate=" + origin.templateFingerprint + "\n";
}

// The origin kept beside a template; none when the file is missing, incomplete or not the
// template's.
std::optional<ImportTemplateOrigin> readTemplateOrigin(const std::string& templateFile)
{
    std::ifstream in(templateOriginFile(templateFile), std::ios::binary);
    if (!in) return std::nullopt;
    ImportTemplateOrigin origin;
    bool format = false, sampleFormat = false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = line.substr(0, eq), value = line.substr(eq + 1);
        if (name == "input format") {
            origin.inputFormat = value;
            format = true;
        } else if (name == "window sample format") {
            try {
                std::size_t used = 0;
                origin.windowSampleFormat = std::stoi(value, &used);
                sampleFormat = used == value.size() && origin.windowSampleFormat >= -1;
            } catch (const std::exception&) {
                sampleFormat = false;
            }
        } else if (name == "template") {
            origin.templateFingerprint = value;
        }
    }
    if (!format || !sampleFormat || origin.templateFingerprint.empty()) return std::nullopt;
    return origin;
}
} // namespace

void TDataImport::ForgetOtherProjectsTemplateCoordinates()
{
    const std::string prefix = "the import template ";
    std::array<double*, 6> coordinates = {&::XStart, &::XEnd, &::YStart, &::YEnd, &::ZStart, &::ZEnd};
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        const std::string& source = FCoordinateSource[i];
        if (source.rfind(prefix, 0) != 0) continue;
        const std::string folder = ExtractDirectory(source.substr(prefix.size()), false);
        if (templateKey(ProjectFolderOf(folder)) == templateKey(ProjectDirectory)) continue;
        *coordinates[i] = 0.0;
        FCoordinateSource[i].clear();
        // So is its trace increment, which belongs to that line (several shots keep their spacing in XStart).
        TraceIncrement = 0.0f;
    }
    MirrorSettings();
}

void TDataImport::RememberTemplateOrigin()
{
    if (LastImportFolder.empty()) return;
    const std::string file = ResolveExistingPath(LastImportFolder + "/MESSROH.PAR");
    if (!PathExists(file)) return;
    // The window's own values are back: its sample format is the one before any recording's
    // choice, unless the window proposed the float output for this input itself.
    const int before = FOutputFormatBeforeProposal >= 0 ? FOutputFormatBeforeProposal : SampleFormat;
    const ImportTemplateOrigin origin{ImportInputFormat, OutputFormatChosenByUser ? -1 : before,
                                      templateFingerprint(file)};
    ImportTemplateOrigins[templateKey(file)] = origin;
    // Kept for a later run too; without it that run reads the template as it did before.
    if (!origin.templateFingerprint.empty()) WriteFileAtomically(templateOriginFile(file), originText(origin));
}

void TDataImport::TakeOverTemplateOrigin(const std::string& templateFile)
{
    // This run's conversion, else one of an earlier run; either only while the template is the
    // one it wrote.
    std::optional<ImportTemplateOrigin> origin;
    if (const auto kept = ImportTemplateOrigins.find(templateKey(templateFile)); kept != ImportTemplateOrigins.end())
        origin = kept->second;
    else
        origin = readTemplateOrigin(templateFile);
    if (!origin || origin->templateFingerprint != templateFingerprint(templateFile)) return;
    const int windowFormat = origin->windowSampleFormat;
    if (origin->inputFormat == ImportInputFormat) {
        // The same input format: the template's values stand, and a sample format its
        // recording chose is given up, as the window's own proposal is, when the format changes.
        if (windowFormat >= 0 && windowFormat != SampleFormat) FOutputFormatBeforeProposal = windowFormat;
        return;
    }
    // Written for another input format: its time unit and a sample format its recording chose
    // are not this format's.
    OriginalFormatTimeUnit();
    if (windowFormat >= 0) SampleFormat = windowFormat;
    ProposeOutputFormat("");
}

void TDataImport::ForgetProposedOutputFormat()
{
    const int before = FOutputFormatBeforeProposal;
    FOutputFormatBeforeProposal = -1;
    FPositionsProposal = false;
    if (before < 0 || OutputFormatChosenByUser) return;
    SampleFormat = before;
    FShowingSettings = true;
    OutputFormatBox->setCurrentText(AnsiToQString(OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(before))]));
    FShowingSettings = false;
}

std::vector<std::string> TDataImport::ChooseInputFiles()
{
    const std::string& format = ImportInputFormat;
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = ImportFileFilter(format);
    request.initialDirectory = ImportSourceDirectory;
    if (ConversionSequence == "multi components") {
        request.filter = "multi components geometry files|multicomponents.*";
    } else if (ConversionSequence == "geometry filelist") {
        request.initialDirectory = ProjectDirectory + "/ascii/";
        request.filter = GeometryFilter;
    } else if (ConversionSequence != "no" && format != "3D-Radar") {
        request.kind = FileDialogKind::OpenMany;
        request.filter += "|file list|*.lst";
    }
    return ShowFileDialog(request);
}

void TDataImport::RunConversion()
{
    const std::string& format = ImportInputFormat;
    const bool radarVolume = format == "3D-Radar";
    const int code = radarVolume ? 0 : ImportFormatCodeOf(format);
    if (!radarVolume && code == 0) {
        ShowMessageDialog(MessageKind::Warning, "sorry format " + format + " is not implemented until now", mbOK);
        ImportFailed = true;
        ExitListBox1Click();
        return;
    }
    if (format == "JSF") SwapBytes = false;
    if (!radarVolume) ImportFormatCode = code;

    // The window's settings stay as they are while the conversion runs: only the progress
    // window's Cancel acts on it.
    FConverting = true;
    const std::array<QWidget*, 7> groups = {Coordinates, FormatSpecification, SpecialInput, FilenameSpec,
                                            HeaderInput, ConversionMode, UpdateTraceHeaderGroupBox};
    for (QWidget* group : groups) group->setEnabled(false);
    StartConversion->setEnabled(false);
    AtScopeEnd enable{[this, groups] {
        for (QWidget* group : groups) group->setEnabled(true);
        StartConversion->setEnabled(true);
        FConverting = false;
    }};
    if (radarVolume) {
        Import3DRadarVolume(ImportFailed);
        // A converted 3D data set goes to the 3D window while it exists.
        if (!ImportFailed && Viewer3D && !ImportDataFilePath.empty()) Viewer3D->ShowImported3DFile(ImportDataFilePath);
    } else
        ConvertImportFiles(ImportTraceLimit, ImportFailed, code);
    ShowImportReport();
}

// --- The report list ----------------------------------------------------------------------

void TDataImport::ShowImportReport()
{
    const std::string report = ResolveExistingPath(ImportReportFileName());
    ProgressClearLines();
    ListBox1->clear();
    if (!std::ifstream(report, std::ios::binary)) return;
    const QFontMetrics metrics(ListBox1->font());
    const int width = ListBox1->width();
    const auto tooWide = [&metrics, width](const std::string& line) {
        return metrics.horizontalAdvance(AnsiToQString(line)) > width;
    };
    for (const std::string& item : ImportReportListItems(report, tooWide)) ListBox1->addItem(AnsiToQString(item));
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, ExitListBox1, SaveListBox1}) {
        w->show();
        w->raise();
    }
}

void TDataImport::SaveImportReportAs()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.initialDirectory = ProjectDirectory + "/ASCII/";
    request.filter = "text file(*.txt)|*.txt";
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return;
    std::string target = chosen.front();
    if (ExtractUpperExtension(target).empty() && target.find('.', target.find_last_of('/') + 1) == std::string::npos)
        target += ".TXT";
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    const std::string stamp = QStringToAnsi(locale.toString(now.date(), QLocale::ShortFormat) + " " +
                                            locale.toString(now.time(), QLocale::ShortFormat));
    SaveImportReportCopy(ResolveExistingPath(ImportReportFileName()), target, stamp);
}

void TDataImport::ExitListBox1Click()
{
    ListBox1->clear();
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, ExitListBox1, SaveListBox1}) w->hide();
}

void TDataImport::SaveListBox1Click()
{
    SaveImportReportAs();
    ExitListBox1Click();
}

void ShowImportReport()
{
    if (DataImportForm) DataImportForm->ShowImportReport();
}
