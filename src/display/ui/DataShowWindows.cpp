// The main window's items that open the program's further windows over the shown profile.

#include "display/ui/DataShow.h"

#include "base/Progress.h"
#include "display/DataShowState.h"
#include "display/ui/WindowOpening.h"
#include "picks/ui/IntChoiceForm.h"
#include "platform/MessageDialogs.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "views3d/ui/DataAnalysis.h"

bool TDataShow::RefusedWithoutProfile()
{
    if (!SlotFileName[1].empty() && !LayerShowMode) return false;
    ShowErrorAbort("no profile loaded");
    return true;
}

void TDataShow::PrintPreview1Click(QObject*)
{
    if (RefusedWhileStepRuns() || RefusedWithoutProfile()) return;
    const OwnProfileScope own(*this);
    RunPrintPreview();
}

void TDataShow::Export1Click(QObject*)
{
    if (RefusedWhileStepRuns()) return;
    OpenExportWindow();
}

void TDataShow::SavePicks1Click(QObject*)
{
    if (RefusedWhileStepRuns() || RefusedWithoutProfile()) return;
    // The main window's own profile, whatever another window shows now.
    const OwnProfileScope own(*this);
    OpenPickSaveWindow(SlotFileName[1]);
}

void TDataShow::LineMap1Click(QObject*)
{
    if (RefusedWhileStepRuns()) return;
    // The geometry of the shown profile; without one, the lines of the project.
    const bool profile = !SlotFileName[1].empty() && !LayerShowMode;
    OpenLineMapWindow(this, profile ? 7 : 1, profile ? SlotFileName[1] : std::string(), std::string(), std::string());
}

void TDataShow::CubeView1Click(QObject*)
{
    if (RefusedWhileStepRuns() || RefusedWithoutProfile()) return;
    OpenCubeView(4, SlotFileName[1], std::string());
}

void TDataShow::Window3D1Click(QObject*)
{
    if (RefusedWhileStepRuns()) return;
    Open3DWindow(std::string(), std::string());
}

void TDataShow::AnalysisWindow1Click(QObject*)
{
    if (RefusedWhileStepRuns() || RefusedWithoutProfile()) return;
    // The analysis window opens on the main window's own profile; one open on another file
    // shows this one instead (OpenAnalysisWindow).
    const OwnProfileScope own(*this);
    OpenAnalysisWindow(std::string());
}

void TDataShow::ModelTable1Click(QObject*)
{
    if (RefusedWhileStepRuns()) return;
    OpenModelTable();
}

void TDataShow::Modelling2Click(QObject*)
{
    if (RefusedWhileStepRuns()) return;
    OpenModellingWindow(std::string());
}

void TDataShow::TravelTimeAnalysis1Click(QObject*)
{
    if (RefusedWhileStepRuns()) return;
    OpenTravelTimeWindow(std::string());
}
