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
// The import window (TDataImport: import) shows as File > Import shows it; the window of one
// processing step (TProcessingStepForm: runstep) shows over the --data file with the step named
// by --file chosen (the first of its list when not given).
// The global settings (TGlobalSettingsForm: settings) and the plot options (TPlotOptions:
// plotoptions; --mode 1 ticks "ManualScaling") show as the main window shows them.
// --background IMAGE puts an image behind the map on its extent; --extract FILE loads the data
// file FILE into the extraction box, shown.
#include "base/SharedState.h"
#include "display/PlotPreparation.h"
#include "display/ui/GlobalSettingsForm.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/ui/WindowOpening.h"
#include "filters2d/Filters2dSteps.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "import/ui/DataImportForm.h"
#include "state/PrintSettings.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/PrintForm.h"
#include "display/PickFiles.h"
#include "picks/ui/IntChoiceForm.h"
#include "processing/ui/ProcessingStepForm.h"
#include "state/PlotSettings.h"
#include "platform/NumberLocale.h"
#include "platform/PrinterDevice.h"
#include "platform/ui/ScreenFit.h"
#include "platform/ui/WindowDialogs.h"
#include "state/SlotHeaderReload.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The synopsis and the names of the windows, on the error output for a wrong call (2), on the
// standard output when asked for by a call without arguments (0).
int Usage(FILE* out = stderr)
{
    std::fprintf(out, "usage: ShowWindow NAME [--project DIR] [--data FILE] [--picks FILE] [--mode N] [--file FILE]\n"
                         "windows: TDataExportForm (export), TQuodaxPrint (print), TPrintPreviewForm (preview),\n"
                         "         TQdx3DAnalysis (3d), TTraceHeaderForm (traceheader), TDataAnalysis (analysis),\n"
                         "         TPickSave (picks), TModellingForm (modelling), TIntChoiceForm (linemap),\n"
                         "         TTravelTimeAnalysisForm (traveltime), TCube3DForm (cube),\n"
                         "         TGlobalSettingsForm (settings), TPlotOptions (plotoptions),\n"
                         "         TDataImport (import), TProcessingStepForm (runstep)\n");
    return out == stderr ? 2 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Alone it lists the windows, without a display.
    if (argc < 2) return Usage(stdout);
    QApplication app(argc, argv);
    UseProgramNumberFormat();
    RegisterFilters2dSteps();
    InstallWindowDialogs();
    InstallScreenFitting();
    // A window opened while the line map or the cube view stays on top opens above it.
    InstallOpeningAboveOnTopWindows();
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
        OpenExportWindow();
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
        if (!file.empty()) Printer().SetOutputFileName(std::filesystem::absolute(file).string());
        RunPrintPreview();
        return 0;
    }
    if (name == "TTraceHeaderForm" || name == "traceheader") {
        TraceHeaderFormFile = data;
        TTraceHeaderForm form;
        form.show();
        return app.exec();
    }
    if (name == "TPickSave" || name == "picks") {
        OpenPickSaveWindow(SlotFileName[1]);
        return app.exec();
    }
    if (name == "TCube3DForm" || name == "cube") {
        OpenCubeView(modeGiven ? mode : 4, data, file);
        return app.exec();
    }
    if (name == "TQdx3DAnalysis" || name == "3d") {
        Open3DWindow(file, data);
        return app.exec();
    }
    if (name == "TDataAnalysis" || name == "analysis") {
        // --data in slot 1 and --file, when given, as the second line.
        bool refused = true;
        if (!data.empty()) PrepareProfilePlot(refused, data, 1);
        OpenAnalysisWindow(refused ? std::string() : file);
        return app.exec();
    }
    if (name == "TModellingForm" || name == "modelling") {
        OpenModellingWindow(file);
        return app.exec();
    }
    if (name == "TTravelTimeAnalysisForm" || name == "traveltime") {
        OpenTravelTimeWindow(file);
        return app.exec();
    }
    if (name == "TIntChoiceForm" || name == "linemap") {
        TIntChoiceForm* form = OpenLineMapWindow(nullptr, mode, data, background, extract);
        QObject::connect(form, &QDialog::finished, &app, &QApplication::quit);
        const int rc = app.exec();
        CloseLineMap();
        return rc;
    }
    if (name == "TGlobalSettingsForm" || name == "settings") {
        GlobalSettingsForm->show();
        return app.exec();
    }
    if (name == "TPlotOptions" || name == "plotoptions") {
        // --mode 1: with "ManualScaling" ticked (the window grows by its range fields).
        PlotOptions->show();
        if (mode == 1 && modeGiven) PlotOptions->ManualScaling->setChecked(true);
        return app.exec();
    }
    if (name == "TDataImport" || name == "import") {
        DataImportForm->show();
        return app.exec();
    }
    if (name == "TProcessingStepForm" || name == "runstep") {
        TProcessingStepForm form(nullptr, data);
        if (!file.empty()) form.LabelBox->setCurrentText(QString::fromLatin1(file));
        form.LabelBoxChange();
        form.show();
        QObject::connect(&form, &QDialog::finished, &app, &QApplication::quit);
        return app.exec();
    }
    std::fprintf(stderr, "ShowWindow: unknown window %s\n", name.c_str());
    return Usage();
}
