// Opening profiles into the analysis window and replotting its panels: OpenAnalysisProfile
// with its branches by Sender (new primary or second file, 1.-4. lines, the interactive line
// window, second line to primary, an import result, a recent file, the reset and the replot),
// the recent-file list and the two toggles it drives (line map, trace-header table).

#include "views3d/ui/DataAnalysis.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/ProjectDirectory.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/ui/TextDialogs.h"
#include "display/PlotPreparation.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/ui/UnsavedWork.h"
#include "display/ui/WindowProfile.h"
#include "headers/TraceHeaderUpdates.h"
#include "import/ImportState.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "output/ui/CreateMPEGFile.h"
#include "display/PickFiles.h"
#include "display/PickSaveState.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/PickSaveForm.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/GlobalSettings.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/AnalysisState.h"
#include "views3d/ui/AnalysisDocument.h"
#include "state/PairDocument.h"
#include "state/SlotHeaderReload.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

enum class FileKind { Raw, Proc, ProcFilter };

// The pairs of the files an opening shows, each held from its header's reading to the end of
// the opening: the header that sets a panel's ranges and the traces drawn in it are one
// commit's pair, whatever another run puts in place meanwhile.
class OpeningPairs {
public:
    // Takes the pair of `file` and reads its header into slot `slot` (PrepareProfilePlot); false
    // when the pair or the profile was refused.
    bool prepare(const std::string& file, int slot)
    {
        pairs_.push_back(std::make_unique<PairReadScope>(file));
        if (!PairReadTaken(*pairs_.back())) return false;
        bool refused = true;
        PrepareProfilePlot(refused, file, slot);
        if (!refused) pairs_.back()->betweenHeaderAndData();
        return !refused;
    }

private:
    std::vector<std::unique_ptr<PairReadScope>> pairs_;
};

// The plot of a panel for a file just opened (reload: the first plot of panel 1).
void PlotOpenedPanel(TDataAnalysis& w, int k, bool reload)
{
    AnalysisPanelPlot plot;
    plot.HeaderOptions = true;
    plot.Reload = reload && k == 1;
    PlotAnalysisPanel(w, k, SlotFileName[static_cast<std::size_t>(k)], plot);
}

bool NoSplit() { return !SplitVertical && !SplitHorizontal; }

// Three-component analysis and the GPS panel are closed for a new file.
void CloseTools(TDataAnalysis& w)
{
    if (w.Speed3Comp->Down()) {
        w.Speed3Comp->SetDown(false);
        w.Speed3CompClick(w.Speed3Comp);
    }
    if (w.SpeedGPSCom->Down()) {
        w.SpeedGPSCom->SetDown(false);
        w.SpeedGPSComClick(w.SpeedGPSCom);
    }
}

// A folder of the project, in the letter case it has on the disk (the program writes them upper
// case: "LINEDATA", "ASCII").
std::string ProjectFolder(const char* sub) { return ProjectPath(sub); }

// The open dialog's folder and filter for a kind; the name filter of the filtered items is
// asked first. False when the query was cancelled with an empty text is no refusal: the
// plain filter is taken then.
FileDialogRequest OpenRequest(FileKind kind, bool second, FileDialogKind dialog)
{
    FileDialogRequest request;
    request.kind = dialog;
    if (kind == FileKind::Raw) {
        request.initialDirectory = ProjectFolder("rohdata");
        request.filter = "rohdata(*.dat)|*.dat";
        return request;
    }
    request.initialDirectory = ProjectFolder("procdata");
    request.filter = "procdata(*.??t)|*.??t";
    if (kind == FileKind::ProcFilter) {
        std::string& filter = second ? SecondNameFilter : QueryAnswer;
        if (second && filter.empty() && !QueryAnswer.empty()) filter = QueryAnswer;
        if (InputQueryString("name filter", "enter individual name filter", filter) && !filter.empty())
            request.filter = "procdata - filter |" + filter;
    }
    return request;
}

void SetCurrentFileNames(const std::string& path)
{
    CurrentFileName = std::filesystem::path(path).filename().string();
    const std::size_t dot = CurrentFileName.find('.');
    CurrentFileBaseName = dot == std::string::npos ? CurrentFileName : CurrentFileName.substr(0, dot);
}

// True when every trace of the data file has receiver x and y of 0.
bool ReceiverCoordinatesAllZero(const std::string& dataFile)
{
    RecordFile file;
    if (!file.openRead(dataFile, static_cast<std::size_t>(TraceRecordSize()))) return false;
    std::vector<unsigned char> record(static_cast<std::size_t>(TraceRecordSize()));
    TraceHeader header{};
    while (file.readRecord(record.data()) >= static_cast<std::size_t>(TraceRecordHeaderSize())) {
        TraceHeaderFromRecord(record.data(), header);
        if (double(header.ReceiverX) != 0.0 || double(header.ReceiverY) != 0.0) return false;
    }
    return true;
}

// While picking: the question for traces without receiver coordinates. The update then rewrites
// the pair the window read, in one step under its folder's lock; when another run replaced the
// pair meanwhile, nothing is written and the window shows the pair now on disk (`shownAgain`).
void ReceiverGeometryQuestion(const std::string& text, const std::function<void()>& shownAgain)
{
    ReloadSlotParameterFile(1);
    PairDocument read;
    read.Take(SlotFileName[1]);
    if (!(DataType == 1 || DataType == 2 || DataType == 5 || DataType == 6)) return;
    if (!ReceiverCoordinatesAllZero(SlotFileName[1])) return;
    if (ShowMessageDialog(MessageKind::Information, text, mbYes | mbNo) != mbYes) return;
    WriteOverReadPair(
        read, "it is shown again",
        [] {
            // The header of the pair written, read under the lock.
            ReloadSlotParameterFile(1);
            bool failed = false;
            ApplyTraceHeaderUpdate(SlotFileName[1], "fileheader", failed, 0, 0, 0, 0, 0);
            return !failed;
        },
        [&] {
            ReloadSlotParameterFile(1);
            shownAgain();
        });
}

std::string UpperBaseOfSlot1()
{
    std::filesystem::path name = std::filesystem::path(SlotFileName[1]).filename();
    std::string base = name.replace_extension().string();
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return base;
}

// The pick file of the automatic loading, and the core file of the global setting.
void AutoLoadPicksAndCores(TDataAnalysis& w)
{
    // The pick and core files of the file are those of its project (where the pick dialog
    // saves them), whichever project the main window has loaded from.
    const ProjectOfDataFile project(SlotFileName[1]);
    const std::string post = QStringToAnsi(w.PickAutoLoadPostPosition->text());
    if (w.SpeedPick->Down() && w.PickAutoLoad->isChecked()) {
        const std::string pickFile = ResolveExistingPath(ProjectFolder("linedata") + UpperBaseOfSlot1() + post + ".PCK");
        bool error = false;
        if (std::ifstream(pickFile).good())
            ReadPickFile(MainPicks, error, pickFile);
        else
            MainPicks.Clear();
        MainPicksDataFile = SlotFileName[1];
    }
    if (CoreAutoLoadChecked) {
        const std::string coreFile = ResolveExistingPath(ProjectFolder("ascii") + UpperBaseOfSlot1() + post + ".COR");
        const bool found = std::ifstream(coreFile).good();
        if (found) AnalysisCoreFile = coreFile;
        w.Coredata1->setChecked(found);
    }
}

void LineMapAfterOpening(TDataAnalysis& w, QObject* Sender)
{
    if (w.profileline1->isChecked() && !w.ActivatePort->Down()) ToggleLineMapWindow(w, Sender);
}

void ReplotPanels(TDataAnalysis& w, bool reset)
{
    AnalysisPanelPlot plot;
    plot.HeaderOptions = reset;
    plot.FlagE = reset;
    plot.FlagG = !reset;
    if (SlotFileName[1].empty()) return;
    PlotAnalysisPanel(w, 1, SlotFileName[1], plot);
    if (!ShowSecondLine) return;
    PlotAnalysisPanel(w, 2, SlotFileName[2], plot);
    if (PanelCount > 2) PlotAnalysisPanel(w, 3, SlotFileName[3], plot);
    if (PanelCount > 3) PlotAnalysisPanel(w, 4, SlotFileName[4], plot);
}

// Branch A: a new primary file (slot 1) or second line (slot 2).
void OpenOneFile(TDataAnalysis& w, QObject* Sender, FileKind kind, bool second)
{
    CloseTools(w);
    PanelCount = 2;
    static const char* const kinds[] = {"raw", "proc", "procf"};
    static const char* const secondKinds[] = {"secondraw", "secondproc", "secondprocf"};
    if (second)
        SecondFileKind = secondKinds[int(kind)];
    else
        w.SpeedButton8->setText(QString::fromLatin1(kinds[int(kind)]));
    w.Image0->setVisible(false);
    const FileDialogRequest request = OpenRequest(kind, second, FileDialogKind::Open);
    const int s = second ? 2 : 1;
    if (!second) {
        if (w.SpeedPick->Down()) {
            if (!PickSave) PickSave = new TPickSave(&w);
            if (PickSave->AutoSaveCheck->isChecked() &&
                ShowMessageDialog(MessageKind::Information,
                                  "do you wish to save the actual picks using the automatic filename?",
                                  mbYes | mbNo) == mbYes) {
                PickSave->AutomaticName->setChecked(true);
                if (PickSave->AutoSaveZozozoRin->isChecked()) {
                    PickSave->FormatGroup->SetItemIndex(0);
                    PickSave->SaveButtonClick();
                }
                if (PickSave->AutoSaveAsciiColumns->isChecked()) {
                    PickSave->FormatGroup->SetItemIndex(3);
                    PickSave->SaveButtonClick();
                }
            }
        }
        MainPicks.Clear();
        ToggleTraceHeaderTable(w, false);
        NumberOfTraces = 0;
        SamplesPerTrace = 0;
    }
    SlotFileName[static_cast<std::size_t>(s)].clear();
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return;
    SlotFileName[static_cast<std::size_t>(s)] = chosen.front();
    SetCurrentFileNames(chosen.front());
    OpeningPairs opening;
    const bool refused = !opening.prepare(SlotFileName[static_cast<std::size_t>(s)], s);
    if (!refused && HeaderPlotOptionsAlways && SplitOverlay && s == 1) ReadParameterFile(1, 0, 0);
    if (refused) return;
    if (second) {
        ShowSecondLine = true;
        if (NoSplit()) {
            (PlotMode == "Pointmode" ? SplitVertical : SplitOverlay) = true;
            w.Reset1Click(Sender);
        } else {
            ReloadSlotParameterFile(1);
            PlotOpenedPanel(w, 2, false);
        }
        return;
    }
    if (NoSplit()) ShowSecondLine = false;
    XWindowScale = YWindowScale = 1.0f;
    ArrangeAnalysisPanels(w, true, Sender);
    WarnFileSizeOver2GB(SlotFileName[1]);
    if (w.SpeedPick->Down())
        ReceiverGeometryQuestion(
            "traceheader receiver geometries are all 0 - automatic acutalizing based on the fileheader coordinates?",
            [] {});
    AutoLoadPicksAndCores(w);
    PlotOpenedPanel(w, 1, true);
    HideZoomTrackBar(w, Sender);
    UpdateAnalysisRecentFiles(w, SlotFileName[1]);
    int recordSize = 0;
    LoadTraceHeadersOfCurrentFile(recordSize);
    LineMapAfterOpening(w, Sender);
    if (ShowSecondLine) PlotOpenedPanel(w, 2, false);
}

// Branch B: 1.-4. lines.
void OpenLines(TDataAnalysis& w, QObject* Sender, FileKind kind)
{
    w.Image3Info->setVisible(true);
    w.Image4Info->setVisible(true);
    CloseTools(w);
    if (PlotOptions) PlotOptions->Rotate90Degree->setEnabled(false);
    Rotate90 = false;
    w.Image0->setVisible(false);
    static const char* const kinds[] = {"raw", "proc", "procf"};
    w.SpeedButton8->setText(QString::fromLatin1(kinds[int(kind)]));
    const FileDialogRequest request = OpenRequest(kind, false, FileDialogKind::OpenMany);
    if (kind == FileKind::Proc) SecondFileKind = "secondproc";
    if (kind == FileKind::ProcFilter) {
        SecondFileKind = "secondprocf";
        SecondNameFilter = QueryAnswer;
    }
    std::vector<std::string> names = ShowFileDialog(request);
    if (names.empty()) return;
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
    });
    const int n = std::min(static_cast<int>(names.size()), 4);
    PanelCount = n < 2 ? 2 : n;
    ShowSecondLine = n >= 2;
    if (NoSplit() && n > 1) SplitVertical = true;
    w.Reset1Click(Sender);
    OpeningPairs opening;
    for (int k = 1; k <= n; ++k) {
        SlotFileName[static_cast<std::size_t>(k)] = names[static_cast<std::size_t>(k - 1)];
        if (!opening.prepare(SlotFileName[static_cast<std::size_t>(k)], k)) continue;
        PlotOpenedPanel(w, k, true);
        if (k == 1) {
            int recordSize = 0;
            LoadTraceHeadersOfCurrentFile(recordSize);
            SetCurrentFileNames(SlotFileName[1]);
            UpdateAnalysisRecentFiles(w, SlotFileName[1]);
        }
    }
    ReloadSlotParameterFile(1);
    LineMapAfterOpening(w, Sender);
}

// Branch C: the interactive line window has put its choice into the slots.
void OpenFromLineWindow(TDataAnalysis& w, QObject* Sender)
{
    CloseTools(w);
    w.SpeedButton8->setText(QStringLiteral("int."));
    w.Image0->setVisible(false);
    MainPicks.Clear();
    OpeningPairs opening;
    if (!opening.prepare(SlotFileName[1], 1)) return;
    XWindowScale = YWindowScale = 1.0f;
    if (NoSplit() && ShowSecondLine) (PlotMode == "Pointmode" ? SplitVertical : SplitOverlay) = true;
    ArrangeAnalysisPanels(w, true, Sender);
    PlotOpenedPanel(w, 1, true);
    if (w.SpeedPick->Down())
        ReceiverGeometryQuestion(
            "traceheader receiver geometries are all 0 - automatic acutalizing based on the fileheader coordinates??",
            [&w] { PlotOpenedPanel(w, 1, true); });
    HideZoomTrackBar(w, Sender);
    UpdateAnalysisRecentFiles(w, SlotFileName[1]);
    int recordSize = 0;
    LoadTraceHeadersOfCurrentFile(recordSize);
    LineMapAfterOpening(w, Sender);
    if (!ShowSecondLine) return;
    for (int k = 2; k <= std::min(PanelCount, 4); ++k) {
        const bool slotRefused = !opening.prepare(SlotFileName[static_cast<std::size_t>(k)], k);
        if (k > 2) w.ImageInfo[static_cast<std::size_t>(k)]->setVisible(true);
        if (!slotRefused) PlotOpenedPanel(w, k, false);
    }
    ReloadSlotParameterFile(1);
}

// Branch H: a recent file.
void OpenRecent(TDataAnalysis& w, QObject* Sender, const std::string& path)
{
    CloseTools(w);
    PanelCount = 2;
    std::string project;
    if (!ProjectDirectoryOfRecentFile(path, project)) {
        ShowErrorAbort("the root folder cannot be the project folder - file not opened: " + path);
        return;
    }
    ProjectDirectory = project;
    CreateProjectSubdirectories(ProjectDirectory);
    SlotFileName[1] = path;
    SetCurrentFileNames(path);
    OpeningPairs opening;
    const bool refused = !opening.prepare(SlotFileName[1], 1);
    if (!refused && HeaderPlotOptionsAlways && SplitOverlay) {
        ReadParameterFile(1, 0, 0);
        UpdateAnalysisToolbar(w, Sender);
    }
    MainPicks.Clear();
    if (refused) return;
    XWindowScale = YWindowScale = 1.0f;
    ArrangeAnalysisPanels(w, true, Sender);
    int recordSize = 0;
    LoadTraceHeadersOfCurrentFile(recordSize);
    PlotOpenedPanel(w, 1, true);
    LineMapAfterOpening(w, Sender);
    if (w.SpeedPick->Down())
        ReceiverGeometryQuestion(
            "traceheader receiver geometries are all 0 - automatic acutalizing based on the fileheader coordinates??",
            [&w] { PlotOpenedPanel(w, 1, true); });
    UpdateAnalysisRecentFiles(w, SlotFileName[1]);
    if (ShowSecondLine) PlotOpenedPanel(w, 2, false);
}

} // namespace

// True when `Sender` opens another file into panel 1 in place of the file shown: File > Open,
// Open 1.-4. Line, a recent file and an import handed to slot 1. (The line window and "second
// line to primary" ask in their handlers, before they name the new file.)
static bool OpensAnotherPrimary(const TDataAnalysis& w, const QObject* Sender)
{
    return Sender == w.rohdata1 || Sender == w.procdata1 || Sender == w.procdatafilter1 || Sender == w.rohdata14 ||
           Sender == w.procdata14 || Sender == w.procdatafilter14 || (Sender == w.SpeedButton8 && ImportTargetSlot == 1) ||
           (Sender && Sender->objectName().startsWith(QLatin1String("RecentAnalysisFile")));
}

// With the pick mode on and the pick dialog's "automatic save" ticked, File > Open asks its own
// question about the picks before it empties them.
static bool PicksAskedByAutomaticSave(const TDataAnalysis& w, const QObject* Sender)
{
    return (Sender == w.rohdata1 || Sender == w.procdata1 || Sender == w.procdatafilter1) && w.SpeedPick->Down() &&
           PickSave && PickSave->AutoSaveCheck->isChecked();
}

void OpenAnalysisProfile(TDataAnalysis& w, QObject* Sender)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    if (OpensAnotherPrimary(w, Sender) && !AnalysisFileMayChange(w, PicksAskedByAutomaticSave(w, Sender))) return;
    // Common start.
    if (PlotOptions) PlotOptions->Rotate90Degree->setEnabled(true);
    if (w.SpeedButton20->Down() && Sender != w.Plot2 && Sender != w.Reset1) {
        w.SpeedButton20->SetDown(false);
        w.getzoomvalues1Click(w.SpeedButton20);
    }
    w.Image3Info->clear();
    w.Image4Info->clear();

    const struct {
        QAction* item;
        FileKind kind;
        int mode; // 1 primary, 2 second line, 14 the 1.-4. lines
    } items[] = {{w.rohdata1, FileKind::Raw, 1},   {w.procdata1, FileKind::Proc, 1},   {w.procdatafilter1, FileKind::ProcFilter, 1},
                 {w.rohdata2, FileKind::Raw, 2},   {w.procdata2, FileKind::Proc, 2},   {w.procdatafilter2, FileKind::ProcFilter, 2},
                 {w.rohdata14, FileKind::Raw, 14}, {w.procdata14, FileKind::Proc, 14}, {w.procdatafilter14, FileKind::ProcFilter, 14}};
    bool handled = false;
    for (const auto& item : items) {
        if (Sender != item.item) continue;
        handled = true;
        if (item.mode == 14)
            OpenLines(w, Sender, item.kind);
        else
            OpenOneFile(w, Sender, item.kind, item.mode == 2);
    }
    const bool lineWindow = Sender && Sender->objectName() == QLatin1String("IntChoiceForm");
    if (handled) {
        // An Open item, run above.
    } else if (Sender == w.Reset1 || Sender == w.Plot2) {
        ReplotPanels(w, Sender == w.Reset1);
    } else if (lineWindow) {
        OpenFromLineWindow(w, Sender);
    } else if (Sender == w.SecondToPrimary1) {
        ShowSecondLine = SplitVertical = SplitHorizontal = false;
        OpeningPairs opening;
        const bool refused = !opening.prepare(SlotFileName[1], 1);
        ArrangeAnalysisPanels(w, true, Sender);
        if (!refused) PlotOpenedPanel(w, 1, false);
    } else if (Sender == w.SpeedButton8) {
        // An import or a header update hands its file over: into slot 1 or as the second line.
        CloseTools(w);
        PanelCount = 2;
        const int s = ImportTargetSlot == 1 ? 1 : 2;
        SlotFileName[static_cast<std::size_t>(s)] = ImportedDataFilePath;
        OpeningPairs opening;
        const bool refused = !opening.prepare(ImportedDataFilePath, s);
        if (s == 1) MainPicks.Clear();
        if (!refused) {
            if (s == 2) ReloadSlotParameterFile(1);
            PlotOpenedPanel(w, s, s == 1);
        }
    } else if (auto* action = qobject_cast<QAction*>(Sender)) {
        // A recent item: "&" + number + " " + path.
        OpenRecent(w, Sender, QStringToAnsi(action->text().mid(3)));
    }
    // The window's project is that of the file it shows, whichever path brought it into panel 1
    // (its picks, hyperbolas, captures and movies go there; the other windows keep theirs). A
    // recent file has set it already.
    const bool primaryOpened = handled || lineWindow || Sender == w.SecondToPrimary1 ||
                               (Sender == w.SpeedButton8 && ImportTargetSlot == 1);
    if (primaryOpened && !SlotFileName[1].empty()) ProjectDirectory = ProjectFolderOfFile(SlotFileName[1]);

    // Common end.
    PlotAfterResize = false;
    // An open pick-saving dialog names the pick file of the file now shown: a name kept from the
    // file shown before would write these picks over that file's.
    if (PickSave) PickSave->ProposeNameFor(SlotFileName[1]);
    if (Sender != w.Plot2) UpdateAnalysisToolbar(w, Sender);
    if (w.creatempegfile1->isChecked() && CreateMPEGFile && CreateMPEGFile->MPEGPlay->Down())
        CaptureAnalysisFrame(w, w.creatempegfile1);
}

void OpenRecentAnalysisFile(TDataAnalysis& w, QObject* Sender) { OpenAnalysisProfile(w, Sender); }

void UpdateAnalysisRecentFiles(TDataAnalysis& w, const std::string& fileName)
{
    UpdateRecentAnalysisList(RecentAnalysisFiles, fileName);
    const QList<QAction*> actions = w.file1->actions();
    const qsizetype exit = actions.indexOf(w.exit1);
    if (exit >= 0)
        for (qsizetype i = exit + 2; i < actions.size(); ++i) {
            // The item may be the one whose click runs this: freed once the click is over.
            w.file1->removeAction(actions[i]);
            actions[i]->setObjectName(QString());
            actions[i]->deleteLater();
        }
    for (int i = 1; i <= 4; ++i) {
        const std::string& entry = RecentAnalysisFiles[static_cast<std::size_t>(i)];
        if (entry.empty()) continue;
        auto* item = new QAction(QStringLiteral("&%1 ").arg(i) + AnsiToQString(entry), &w);
        item->setObjectName(QStringLiteral("RecentAnalysisFile%1").arg(i));
        QObject::connect(item, &QAction::triggered, &w, OnOwnProfileAction(&w, [&w, item] { OpenRecentAnalysisFile(w, item); }));
        w.file1->addAction(item);
    }
}

namespace {

// What the window hands the line map: its lines (slots 1..4 in use) and their count.
LineMapOpening AnalysisLineMapOpening(int mode)
{
    LineMapOpening opening;
    opening.Mode = mode;
    for (int k = 1; k <= std::max(1, std::min(PanelCount, 4)); ++k)
        if (!SlotFileName[static_cast<std::size_t>(k)].empty()) opening.Files.push_back(SlotFileName[static_cast<std::size_t>(k)]);
    opening.LoadedFileCount = ShowSecondLine ? std::max(2, PanelCount) : 1;
    opening.SecondFileShown = ShowSecondLine;
    return opening;
}

// The line map in a geometry mode (3: the lines' positions, 5: the shots and receivers) when
// `show`, else closed. A map open in another mode is closed first, which releases the control
// that opened it. Without a file in slot 1 nothing opens. True when the map is shown.
bool ShowGeometryLineMap(TDataAnalysis& w, int mode, bool show)
{
    if (IntChoiceForm) {
        IntChoiceForm->close();
        CloseLineMap();
    }
    if (!show || SlotFileName[1].empty()) return false;
    ReloadSlotParameterFile(1);
    LineMapOpening opening = AnalysisLineMapOpening(mode);
    opening.DataType = DataType;
    OpenLineMap(&w, opening);
    // The map reads the headers of its lines: slot 1's is the current one again.
    ReloadSlotParameterFile(1);
    WarnLineMapZeroCoordinates();
    return true;
}

} // namespace

void TDataAnalysis::linepositions1Click(QObject*)
{
    linepositions1->setChecked(ShowGeometryLineMap(*this, 3, linepositions1->isChecked()));
}

void TDataAnalysis::ShowShotReceiverGeometryClick(QObject*)
{
    const bool show = ShowShotReceiverGeometry->Down();
    if (show) LoadCmpSortNumbers(*this);
    ShowShotReceiverGeometry->SetDown(ShowGeometryLineMap(*this, 5, show));
}

void ToggleLineMapWindow(TDataAnalysis& w, QObject*)
{
    w.profileline1->setChecked(!w.profileline1->isChecked());
    if (!w.profileline1->isChecked()) {
        if (IntChoiceForm) IntChoiceForm->close();
        return;
    }
    // A line window that is open is made anew for the window's files; one open in another
    // mode releases its control first.
    if (IntChoiceForm) {
        if (LineMapMode != 1) IntChoiceForm->close();
        CloseLineMap();
    }
    w.profileline1->setChecked(true);
    TIntChoiceForm* map = OpenLineMap(&w, AnalysisLineMapOpening(1));
    w.profileline1->setChecked(true);
    if (map) map->WidenInputList();
    WarnLineMapZeroCoordinates();
}

// Marks the analysis window's own trace-header table among the dialogs it holds.
static constexpr const char* AnalysisTableProperty = "AnalysisOwnTable";

void ToggleTraceHeaderTable(TDataAnalysis& w, bool show)
{
    const bool before = w.TraceHeaderTabella1->isChecked();
    w.TraceHeaderTabella1->setChecked(show && !SlotFileName[1].empty());
    TTraceHeaderTabellaForm* table = AnalysisTraceHeaderTable(w);
    if (!w.TraceHeaderTabella1->isChecked()) {
        if (before && table) table->close();
        return;
    }
    PlotOptionsTarget = 1;
    DisplayTraceGain = true;
    w.SpeedButton6Click(w.TraceHeaderTabella1);
    if (!table) {
        // The window's own table: another window's table (the trace-header dialog's) is never it.
        table = new TTraceHeaderTabellaForm(&w);
        table->setProperty(AnalysisTableProperty, true);
        // The table closed by itself takes the menu item's check mark with it.
        // The window being destroyed closes its table too: the menu item is then gone with it.
        const QObject* window = &w;
        QObject::connect(table, &QDialog::finished, &w, OnOwnProfile(&w, [&w, window] {
                             if (!window->metaObject()->inherits(&TDataAnalysis::staticMetaObject)) return;
                             w.TraceHeaderTabella1->setChecked(false);
                         }));
    }
    // The table the line map links to.
    TraceHeaderTabellaForm = table;
    for (QPushButton* b : {table->ActualizeFileHeader, table->ActualizeFromFileheader, table->SaveOnAsciiFile})
        b->setVisible(false);
    table->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    ShowDialogFor(table, &w);
    table->FormShow();
    ReloadSlotParameterFile(1);
}

void TDataAnalysis::OpenClick(QObject* Sender) { OpenAnalysisProfile(*this, Sender); }

void TDataAnalysis::SecondToPrimary1Click(QObject* Sender)
{
    if (SlotFileName[2].empty() || !ShowSecondLine) {
        ShowNotice("no second line is shown - open one with \"Open Second Line\" first");
        return;
    }
    // The second line replaces the primary as File > Open does: the work on the primary is
    // asked for first.
    if (!AnalysisFileMayChange(*this)) return;
    SlotFileName[1] = SlotFileName[2];
    OpenAnalysisProfile(*this, Sender);
}

void TDataAnalysis::TraceHeaderTabella1Click(QObject*)
{
    // The menu item has toggled itself: the toggle compares with the state before the click.
    const bool show = TraceHeaderTabella1->isChecked();
    TraceHeaderTabella1->setChecked(!show);
    ToggleTraceHeaderTable(*this, show);
}

TTraceHeaderTabellaForm* AnalysisTraceHeaderTable(const TDataAnalysis& w)
{
    for (auto* table : w.findChildren<TTraceHeaderTabellaForm*>(QString(), Qt::FindDirectChildrenOnly))
        if (table->property(AnalysisTableProperty).toBool()) return table;
    return nullptr;
}

bool AnalysisWindowMayClose(TDataAnalysis& w)
{
    TTraceHeaderTabellaForm* table = AnalysisTraceHeaderTable(w);
    // When the program ends, the user has answered for the picks and hyperbolas already; the
    // table then asks its own question as it closes.
    if (!ProgramEndAnswered()) {
        const ProfileEntry own(&w);
        if (!UnsavedWorkAllowsClose(AnalysisUnsavedWork(w))) return false;
        // Saved, or given up by the answer: the table closes without asking again.
        if (table) table->TableChanged = false;
    }
    if (table && table->isVisible()) table->close();
    return true;
}

void TDataAnalysis::profileline1Click(QObject* Sender)
{
    // The menu item has toggled itself; the toggle inverts it once more.
    profileline1->setChecked(!profileline1->isChecked());
    ToggleLineMapWindow(*this, Sender);
}
