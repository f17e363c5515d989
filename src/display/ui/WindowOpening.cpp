// Opening the program's further windows over the current profile, project and plot settings.

#include "display/ui/WindowOpening.h"

#include "base/PairCommits.h"

#include "base/FileNames.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "display/PickFiles.h"
#include "display/PlotPreparation.h"
#include "display/ui/DataShow.h"
#include "display/ui/MainForms.h"
#include "display/ui/WindowProfile.h"
#include "modelling/ModelFiles.h"
#include "modelling/ui/ModelTableForm.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "state/PrintSettings.h"
#include "display/WindowZoom.h"
#include "platform/AnsiText.h"
#include "output/print/PrintPreview.h"
#include "platform/MessageDialogs.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/DataExportForm.h"
#include "output/ui/PrintForm.h"
#include "output/ui/PrintPreviewForm.h"
#include "picks/CubeViewData.h"
#include "picks/LineMapPrint.h"
#include "picks/PickSaveNaming.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/PickSaveForm.h"
#include "picks/ui/ShowImageForm.h"
#include "state/PlotSettings.h"
#include "views3d/Load3DData.h"
#include "state/SlotHeaderReload.h"
#include "state/Volume3D.h"
#include "views3d/ui/AnalysisDocument.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DWindowHelpers.h"
#include "platform/ui/WindowDialogs.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace {

namespace fs = std::filesystem;

// An open window brought to the front. A window without a profile of its own acts on the
// profile of the window whose action opens it (its last opener).
template <typename Form>
Form* ToFront(Form* form)
{
    ShowDialogFor(form, WindowProfile::Acting());
    return form;
}

// A new window, deleted when it closes, shown as ToFront shows it.
template <typename Form>
Form* ShowNew(Form* form)
{
    form->setAttribute(Qt::WA_DeleteOnClose);
    ToFront(form);
    QApplication::processEvents();
    return form;
}

} // namespace

TDataExportForm* OpenExportWindow()
{
    return ShowNew(new TDataExportForm);
}

bool RunPrintPreview()
{
    bool refused = true;
    // The header, its checks, the display values taken from the data and the pages printed are
    // one commit's pair.
    std::optional<PairReadScope> pair;
    if (!SlotFileName[1].empty()) {
        pair.emplace(SlotFileName[1]);
        if (PairReadTaken(*pair)) PrepareProfilePlot(refused, SlotFileName[1], 1);
        if (!refused) pair->betweenHeaderAndData();
    }
    std::optional<LoadDisplayValuesScope> unplotted;
    if (!refused && PlotScale == 0.0f) {
        unplotted.emplace();
        TakeLoadDisplayValues(SlotFileName[1], 1);
    }
    // The preview is opened by the print dialog, whose print command it runs.
    std::unique_ptr<TQuodaxPrint> ownDialog;
    TQuodaxPrint* dialog = QuodaxPrint;
    if (!dialog) {
        ownDialog = std::make_unique<TQuodaxPrint>();
        dialog = ownDialog.get();
    }
    // The main window's page, whatever another window shows: the preview and the print draw
    // the same page.
    const MainWindowPreview ownPage;
    TPrintPreviewForm preview(dialog);
    PrintSettings.PrintAcceptedFlag = false;
    ExecModalDialog(&preview);
    if (!PrintSettings.PrintAcceptedFlag || refused) return false;
    PrintProfileRequest request = DataShow ? DataShow->PrintRequest() : PrintProfileRequest{};
    request.PrintHeaderBoxes = PrintSettings.PrintHeaderBoxesFlag;
    PrintProfile(request);
    return true;
}

TPickSave* OpenPickSaveWindow(const std::string& shownFile)
{
    // The dialog saves the picks of the window that opened it last, into its project.
    TPickSave* form = PickSave ? ToFront(PickSave) : ShowNew(new TPickSave);
    // The pick file of the profile shown.
    form->ProposeNameFor(shownFile);
    return form;
}

TCube3DForm* OpenCubeView(int mode, const std::string& dataFile, const std::string& rayFile)
{
    // A view open for another window (the 3D window's cube) shows the caller's profile from now
    // on: it is drawn anew.
    TCube3DForm* shown = Cube3DForm;
    CubeViewMode = mode;
    auto* form = shown ? shown : new TCube3DForm;
    if (CubeViewMode == 6) {
        form->RayFileName = fs::absolute(rayFile).string();
        std::vector<TomographyRay> rays;
        ReadRayFile(form->RayFileName, rays);
        form->RayLowVelocity = 1e300, form->RayHighVelocity = -1e300;
        for (const TomographyRay& r : rays) {
            form->RayLowVelocity = std::min(form->RayLowVelocity, RayVelocity(r, 0));
            form->RayHighVelocity = std::max(form->RayHighVelocity, RayVelocity(r, 0));
        }
        form->ShowRayColours = true;
    }
    if (shown)
        ToFront(form);
    else
        ShowNew(form);
    if (CubeViewMode == 4) form->PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(dataFile);
    else form->LoadDataClick();
    return form;
}

std::string Chosen3DFile(const std::string& given)
{
    if (!given.empty()) {
        const fs::path p(given);
        return (p.is_absolute() ? p : fs::path(ProjectDirectory) / p).lexically_normal().string();
    }
    std::vector<std::string> names;
    std::error_code error;
    const fs::path project = ProjectFolderOrWorking(ProjectDirectory);
    for (const char* folder : {"ROHDATA", "rohdata"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(project / folder, error)) {
            if (ExtractUpperExtension(entry.path().string()) == "DAT" && entry.is_regular_file())
                names.push_back(entry.path().string());
        }
        if (!names.empty()) break;
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string() : names.front();
}

void Load3DFile(TQdx3DAnalysis& window, const std::string& fileName)
{
    std::string file = fileName;
    std::string extension = fs::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    const int kind = extension == ".hd" ? 1 : 0;
    // The window's project is that of its file (its movies, captures and exports go there).
    ProjectDirectory = ProjectFolderOfFile(file);
    Volume3DFileName[1] = file;
    Volume3DFileKind[1] = kind;
    Volume3DPreparation[1] = 0;
    Volume3DFromSingleFile = true;
    // The load works with the 3D window's own zoom, its full view.
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    XWindowScale = YWindowScale = 1.0f;
    window.SpeedButton18->setText(kind == 1 ? QStringLiteral("VozuVoz3i") : QStringLiteral("3D-file"));
    Load3DData(window, file, Volume3DNotLoaded, 1, Volume3D, kind, false);
    Update3DPaletteLabels(window, &window);
}

TQdx3DAnalysis* Open3DWindow(const std::string& volumeFile, const std::string& secondFile)
{
    if (Viewer3D) return ToFront(Viewer3D);
    // The window starts with the project of the window that opens it and a profile of its own
    // (WindowProfile::Start::OwnData); it is shown and laid out in that profile, and its load
    // makes the file its own.
    auto* window = new TQdx3DAnalysis;
    const ProfileEntry own(window);
    ShowNew(window);
    const std::string volume = Chosen3DFile(volumeFile);
    if (!volume.empty()) {
        Load3DFile(*window, volume);
    } else if (volumeFile.empty()) {
        // Nothing to show: the user is told so and may choose a 3D file of the project.
        const std::string project = ProjectFolderOrWorking(ProjectDirectory);
        if (ShowMessageDialog(MessageKind::Confirmation,
                              "no 3D-file found in the project " + project + " - choose a 3D-file?",
                              mbYes | mbNo) == mbYes)
            window->FileChoiceClick(window->N3Dfile1);
    }
    // A second 3D file, loaded by the secondary rules once the window runs.
    if (!volume.empty() && !secondFile.empty())
        QTimer::singleShot(0, window, [window, second = Chosen3DFile(secondFile)]() mutable {
            const ProfileEntry own(window);
            Volume3DFileName[2] = second;
            Volume3DFileKind[2] = 0;
            const WindowZoomScope ownZoom(&View3DWindowZoom);
            Load3DData(*window, second, Volume3DNotLoaded, 2, Volume3DSecond, 0, false);
        });
    return window;
}

TDataAnalysis* OpenAnalysisWindow(const std::string& secondLine)
{
    // The window opens on the current profile (that of the window whose action opens it). An
    // open analysis window showing another file shows this one instead, once the user has
    // answered for the work it holds on the other file.
    if (DataAnalysis) {
        WindowProfile* own = WindowProfile::Of(DataAnalysis);
        std::string shown;
        if (own && !own->Current()) {
            const ProfileEntry in(own);
            shown = SlotFileName[1];
        }
        if (shown.empty() || shown == SlotFileName[1] || SlotFileName[1].empty()) return ToFront(DataAnalysis);
        if (!AnalysisFileMayChange(*DataAnalysis)) return ToFront(DataAnalysis);
    }
    // Picks made on another file (another profile, the 3D cube) are not this profile's.
    if (!MainPicksDataFile.empty() && MainPicksDataFile != SlotFileName[1]) {
        MainPicks.Clear();
        MainPicksDataFile.clear();
    }
    TDataAnalysis* window = DataAnalysis ? ToFront(DataAnalysis) : ShowNew(new TDataAnalysis);
    WindowProfile* own = WindowProfile::Of(window);
    if (own) own->Keep();
    const ProfileEntry in(own);
    if (!SlotFileName[1].empty() && !secondLine.empty()) {
        bool refused = true;
        SlotFileName[2] = fs::absolute(secondLine).string();
        PrepareProfilePlot(refused, SlotFileName[2], 2);
        ShowSecondLine = !refused;
        if (ShowSecondLine && !SplitVertical && !SplitHorizontal)
            (PlotMode == "Pointmode" ? SplitVertical : SplitOverlay) = true;
        ReloadSlotParameterFile(1);
    }
    if (!SlotFileName[1].empty()) window->Reset1Click(window->Reset1);
    return window;
}

TModellingForm* OpenModellingWindow(const std::string& modelFile)
{
    TModellingForm* window = ModellingForm ? ToFront(ModellingForm) : ShowNew(new TModellingForm);
    if (!modelFile.empty()) ReadModelFile(fs::absolute(modelFile).string(), true, Model.get(), true);
    return window;
}

TModelTableForm* OpenModelTable()
{
    OpenModellingWindow(std::string());
    return &ShowModelTableForm();
}

TTravelTimeAnalysisForm* OpenTravelTimeWindow(const std::string& pickFile)
{
    TTravelTimeAnalysisForm* window =
        TravelTimeAnalysisForm ? ToFront(TravelTimeAnalysisForm) : ShowNew(new TTravelTimeAnalysisForm);
    if (!pickFile.empty()) window->LoadTravelTimes(fs::absolute(pickFile).string());
    return window;
}

TIntChoiceForm* OpenLineMapWindow(QWidget* owner, int mode, const std::string& dataFile,
                                  const std::string& background, const std::string& extract)
{
    InstallSectionImageViewHooks();
    LineMapOpening opening;
    opening.Mode = mode;
    if (!dataFile.empty()) opening.Files = {dataFile};
    opening.LoadedFileCount = dataFile.empty() ? 0 : 1;
    TIntChoiceForm* form = nullptr;
    WindowProfile* opener = WindowProfile::Acting();
    if (mode == 2) {
        // Mode 2 hands its choice to a 3D window, whose own item opens the map beside it.
        Open3DWindow(std::string(), std::string())->intchoice3->trigger();
        form = IntChoiceForm;
    } else {
        form = OpenLineMap(owner, opening);
        LinkToProfile(form, opener);
    }
    if (mode == 1) form->ShowAllLines->click();
    if (!background.empty()) {
        LineMapBackground.FileName = background;
        LineMapBackground.Shown = true;
        form->LoadBackgroundBitmap->SetDown(true);
        form->XMinEdit->setText(QString::number(LineMapExtent.XMin));
        form->XMaxEdit->setText(QString::number(LineMapExtent.XMax));
        form->YMinEdit->setText(QString::number(LineMapExtent.YMin));
        form->YMaxEdit->setText(QString::number(LineMapExtent.YMax));
        form->LoadBackgroundBitmapGroupBox->show();
        form->ResetView();
    }
    if (!extract.empty()) {
        SlotFileName[1] = extract;
        ReloadSlotParameterFile(1);
        form->ExtractFrom3DDataButton->SetDown(true);
        form->ExtractFrom3DDataBox->show();
        form->ExtractFrom3DDataLoad->click();
    }
    return form;
}
