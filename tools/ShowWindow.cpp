// Opens one of the windows that the main window does not open from its menus, for trying it:
//
//   ShowWindow NAME [--project DIR] [--data FILE] [--picks FILE] [--mode N] [--file FILE]
//
// NAME is the form's class name or its short alias (TDataExportForm: export, TQuodaxPrint: print,
// TPrintPreviewForm: preview, TQdx3DAnalysis: 3d, TTraceHeaderForm:
// traceheader, which works on the --data file; TPickSave: picks, the pick-saving dialog over the
// --data file with the --picks file in the main pick set; TModellingForm: modelling, which opens
// the model file --file when given; TTravelTimeAnalysisForm: traveltime, which loads the pick
// file --file when given; TCube3DForm: cube, the 3D cube view in mode --mode (4 when not given:
// shot and receiver positions of the --data file; 6: the rays of the ray file --file, coloured
// over the range of their own velocities)). The program's long-lived windows are created
// first, as at start-up; the named window is then created and shown. --project sets the
// project directory.
// The print dialog prints the --data file when PRINT is confirmed; the preview prints it with
// the comment boxes when its print is confirmed; --file names a PDF output.
// The 3D window loads the 3D data file --file (a data file or a ".hd" description file; a
// relative name is taken in the project directory), or else the first data file ("*.DAT", in
// name order) of the project's ROHDATA folder, as the primary volume; --data, when given, is
// then loaded as the second 3D file (a file on another grid starts the adjustment).
// The analysis window (TDataAnalysis: analysis) shows the --data file in panel 1 and the --file
// file, when given, as the second line.
// The line map (TIntChoiceForm: linemap) opens in mode --mode (default 1): mode 1 lists the
// project's PROCDATA files ("show all lines"); mode 2 lists them too and hands the chosen lines
// to a 3D window shown beside it; modes 3, 5 and 7 show the --data file's geometry.
// --background IMAGE puts an image behind the map on its extent; --extract FILE loads the data
// file FILE into the extraction box, shown.
#include "base/HeaderFile.h"
#include "base/SharedState.h"
#include "state/PlotSettings.h"
#include "display/PlotPreparation.h"
#include "output/PrintSettings.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/DataExportForm.h"
#include "output/ui/PrintForm.h"
#include "output/ui/PrintPreviewForm.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "platform/NumberLocale.h"
#include "platform/PrinterDevice.h"
#include "platform/ui/WindowDialogs.h"
#include "picks/PickFiles.h"
#include "picks/CubeViewData.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/LineMapPrint.h"
#include "picks/ui/PickSaveForm.h"
#include "picks/ui/IntChoiceForm.h"
#include "picks/ui/ShowImageForm.h"
#include "display/ui/MainForms.h"
#include "modelling/ModelFiles.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/TravelTimeAnalysisForm.h"
#include "views3d/Load3DData.h"
#include "views3d/SlotHeaderReload.h"
#include "views3d/Volume3D.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DWindowHelpers.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// The synopsis and the names of the windows, on the error output for a wrong call (2), on the
// standard output when asked for by a call without arguments (0).
int Usage(FILE* out = stderr)
{
    std::fprintf(out, "usage: ShowWindow NAME [--project DIR] [--data FILE] [--picks FILE] [--mode N] [--file FILE]\n"
                         "windows: TDataExportForm (export), TQuodaxPrint (print), TPrintPreviewForm (preview),\n"
                         "         TQdx3DAnalysis (3d), TTraceHeaderForm (traceheader), TDataAnalysis (analysis),\n"
                         "         TPickSave (picks), TModellingForm (modelling), TIntChoiceForm (linemap),\n"
                         "         TTravelTimeAnalysisForm (traveltime), TCube3DForm (cube)\n");
    return out == stderr ? 2 : 0;
}

// The 3D data file to show: the given one, else the first "*.DAT" of PROJECT/ROHDATA (any
// letter case); empty when there is none.
std::string Chosen3DFile(const std::string& given)
{
    namespace fs = std::filesystem;
    if (!given.empty()) {
        const fs::path p(given);
        return (p.is_absolute() ? p : fs::path(ProjectDirectory) / p).lexically_normal().string();
    }
    std::vector<std::string> names;
    std::error_code error;
    for (const char* folder : {"ROHDATA", "rohdata"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ProjectDirectory) / folder, error)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::toupper);
            if (extension == ".DAT" && entry.is_regular_file()) names.push_back(entry.path().string());
        }
        if (!names.empty()) break;
    }
    std::sort(names.begin(), names.end());
    return names.empty() ? std::string() : names.front();
}

// The primary volume of the 3D window from a file, as the file choice loads one.
void Load3DFile(TQdx3DAnalysis& window, std::string file)
{
    std::string extension = std::filesystem::path(file).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    const int kind = extension == ".hd" ? 1 : 0;
    Volume3DFileName[1] = file;
    Volume3DFileKind[1] = kind;
    Volume3DPreparation[1] = 0;
    Volume3DFromSingleFile = true;
    window.SpeedButton18->setText(kind == 1 ? QStringLiteral("VozuVoz3i") : QStringLiteral("3D-file"));
    Load3DData(window, file, Volume3DNotLoaded, 1, Volume3D, kind, false);
    Update3DPaletteLabels(window, &window);
}

} // namespace

int main(int argc, char** argv)
{
    // Alone it lists the windows, without a display.
    if (argc < 2) return Usage(stdout);
    QApplication app(argc, argv);
    UseProgramNumberFormat();
    InstallWindowDialogs();
    CreateMainForms();
    struct MainForms {
        ~MainForms() { DestroyMainForms(); }
    } mainForms;
    const std::string name = argv[1];
    std::string project, data, picks, file, background, extract;
    int mode = 1;
    bool modeGiven = false;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--project") project = argv[i + 1];
        else if (option == "--data") data = argv[i + 1];
        else if (option == "--picks") picks = argv[i + 1];
        else if (option == "--file") file = argv[i + 1];
        else if (option == "--background") background = std::filesystem::absolute(argv[i + 1]).string();
        else if (option == "--extract") extract = std::filesystem::absolute(argv[i + 1]).string();
        else if (option == "--mode") mode = std::atoi(argv[i + 1]), modeGiven = true;
        else return Usage();
    }
    if (!data.empty()) {
        data = std::filesystem::absolute(data).string();
        SlotFileName[1] = data;
        ReloadSlotParameterFile(1);
        if (project.empty()) project = std::filesystem::path(data).parent_path().string();
    }
    ProjectDirectory = project.empty() ? std::filesystem::current_path().string() : std::filesystem::absolute(project).string();
    if (!picks.empty()) {
        bool error = false;
        ReadPickFile(MainPicks, error, picks);
    }

    if (name == "TDataExportForm" || name == "export") {
        TDataExportForm form;
        form.show();
        return app.exec();
    }
    if (name == "TQuodaxPrint" || name == "print") {
        bool refused = true;
        if (!data.empty()) PrepareProfilePlot(refused, data, 1);
        if (!file.empty()) Printer().SetOutputFileName(std::filesystem::absolute(file).string());
        TQuodaxPrint form;
        PrintSettings.PrintAcceptedFlag = false;
        form.exec();
        if (PrintSettings.PrintAcceptedFlag && !refused) PrintProfile(PrintProfileRequest{});
        return 0;
    }
    if (name == "TPrintPreviewForm" || name == "preview") {
        bool refused = true;
        if (!data.empty()) PrepareProfilePlot(refused, data, 1);
        if (!file.empty()) Printer().SetOutputFileName(std::filesystem::absolute(file).string());
        // The preview is opened by the print dialog, whose print command it runs.
        TQuodaxPrint dialog;
        TPrintPreviewForm preview(&dialog);
        PrintSettings.PrintAcceptedFlag = false;
        preview.exec();
        if (PrintSettings.PrintAcceptedFlag && !refused) {
            PrintProfileRequest request;
            request.PrintHeaderBoxes = PrintSettings.PrintHeaderBoxesFlag;
            PrintProfile(request);
        }
        return 0;
    }
    if (name == "TTraceHeaderForm" || name == "traceheader") {
        TraceHeaderFormFile = data;
        TTraceHeaderForm form;
        form.show();
        return app.exec();
    }
    if (name == "TPickSave" || name == "picks") {
        TPickSave form;
        form.show();
        return app.exec();
    }
    if (name == "TCube3DForm" || name == "cube") {
        CubeViewMode = modeGiven ? mode : 4;
        TCube3DForm form;
        if (CubeViewMode == 6) {
            form.RayFileName = std::filesystem::absolute(file).string();
            std::vector<TomographyRay> rays;
            ReadRayFile(form.RayFileName, rays);
            form.RayLowVelocity = 1e300, form.RayHighVelocity = -1e300;
            for (const TomographyRay& r : rays) {
                form.RayLowVelocity = std::min(form.RayLowVelocity, RayVelocity(r, 0));
                form.RayHighVelocity = std::max(form.RayHighVelocity, RayVelocity(r, 0));
            }
            form.ShowRayColours = true;
        }
        form.show();
        QApplication::processEvents();
        if (CubeViewMode == 4) form.PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(data);
        else form.LoadDataClick();
        return app.exec();
    }
    if (name == "TQdx3DAnalysis" || name == "3d") {
        TQdx3DAnalysis window;
        window.show();
        QApplication::processEvents();
        const std::string volume = Chosen3DFile(file);
        if (!volume.empty()) Load3DFile(window, volume);
        // --data: a second 3D file, loaded by the secondary rules once the window runs.
        if (!volume.empty() && !data.empty())
            QTimer::singleShot(0, &window, [&window, second = Chosen3DFile(data)]() mutable {
                Volume3DFileName[2] = second;
                Volume3DFileKind[2] = 0;
                Load3DData(window, second, Volume3DNotLoaded, 2, Volume3DSecond, 0, false);
            });
        return app.exec();
    }
    if (name == "TDataAnalysis" || name == "analysis") {
        // --data in slot 1 and --file, when given, as the second line.
        TDataAnalysis window;
        window.show();
        QApplication::processEvents();
        bool refused = true;
        if (!data.empty()) PrepareProfilePlot(refused, data, 1);
        if (!refused && !file.empty()) {
            SlotFileName[2] = std::filesystem::absolute(file).string();
            PrepareProfilePlot(refused, SlotFileName[2], 2);
            ShowSecondLine = !refused;
            if (ShowSecondLine && !SplitVertical && !SplitHorizontal)
                (PlotMode == "Pointmode" ? SplitVertical : SplitOverlay) = true;
            ReloadSlotParameterFile(1);
        }
        if (!SlotFileName[1].empty()) window.Reset1Click(window.Reset1);
        return app.exec();
    }
    if (name == "TModellingForm" || name == "modelling") {
        TModellingForm window;
        window.show();
        QApplication::processEvents();
        if (!file.empty()) ReadModelFile(std::filesystem::absolute(file).string(), true, Model.get(), true);
        return app.exec();
    }
    if (name == "TTravelTimeAnalysisForm" || name == "traveltime") {
        TTravelTimeAnalysisForm window;
        window.show();
        QApplication::processEvents();
        if (!file.empty()) window.LoadTravelTimes(std::filesystem::absolute(file).string());
        return app.exec();
    }
    if (name == "TIntChoiceForm" || name == "linemap") {
        InstallSectionImageViewHooks();
        LineMapOpening opening;
        opening.Mode = mode;
        if (!data.empty()) opening.Files = {data};
        opening.LoadedFileCount = data.empty() ? 0 : 1;
        // Mode 2 hands its choice to a 3D window, shown beside the map.
        std::unique_ptr<TQdx3DAnalysis> viewer;
        if (mode == 2) {
            viewer = std::make_unique<TQdx3DAnalysis>();
            viewer->show();
        }
        TIntChoiceForm* form = OpenLineMap(nullptr, opening);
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
        QObject::connect(form, &QDialog::finished, &app, &QApplication::quit);
        const int rc = app.exec();
        CloseLineMap();
        return rc;
    }
    std::fprintf(stderr, "ShowWindow: unknown window %s\n", name.c_str());
    return Usage();
}
