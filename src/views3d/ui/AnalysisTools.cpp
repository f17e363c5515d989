// The overlay tools of the analysis window: velocity adaptation (the hyperbola list), layer
// show, cores, the additional 2-column data, the trace-header axis, the secondary picks and
// the borehole view. Each switches its overlay on or off and replots; the drawing itself is
// part of the panel plot (AnalysisPanelPlot.cpp).

#include "views3d/ui/DataAnalysis.h"

#include "base/SharedState.h"
#include "display/Axes.h"
#include "display/Cores.h"
#include "display/CurveFiles.h"
#include "display/ui/FormControls.h"
#include "display/PickFiles.h"
#include "picks/ui/BoreholeForm.h"
#include "platform/FileDialogs.h"
#include "state/PlotSettings.h"
#include "views3d/AnalysisState.h"

#include <QAction>
#include <QFrame>

#include <string>
#include <vector>

namespace {

// The one file chosen in an open dialog, or empty when it was cancelled.
std::string ChooseFile(const std::string& folder, const std::string& filter)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.initialDirectory = ProjectDirectory + "/" + folder + "/";
    request.filter = filter;
    const std::vector<std::string> chosen = ShowFileDialog(request);
    return chosen.empty() ? std::string() : chosen.front();
}

// An option panel shown while its tool is on; the panel area shrinks or grows and the panels
// are replotted.
void ShowToolPanel(TDataAnalysis& w, QWidget* panel, bool shown, QObject* Sender)
{
    panel->setVisible(shown);
    MeasureOptionPanelsHeight(w, OptionPanelsHeight);
    PlotHeight = 0;
    w.FormResize(Sender);
}

} // namespace

void TDataAnalysis::SpeedVelAdaptationClick(QObject* Sender)
{
    ShowToolPanel(*this, HyperbelPanel, SpeedVelAdaptation->Down(), Sender);
}

void TDataAnalysis::SpeedLayerShowClick(QObject* Sender)
{
    if (SpeedLayerShow->Down()) {
        const std::string file = ChooseFile("LINEDATA", "layer show (*.LAY)|*.LAY");
        if (file.empty()) {
            SpeedLayerShow->SetDown(false);
            return;
        }
        AnalysisLayerShowFile = file;
        LayerShowPanel->setEnabled(true); // the three-component analysis disables it
    }
    ShowToolPanel(*this, LayerShowPanel, SpeedLayerShow->Down(), Sender);
}

namespace {

// A View item that draws the file it names: checking it asks for the file; false when that
// was cancelled (the item is unchecked again and nothing changes).
bool ChooseItemFile(QAction* item, const std::string& folder, const std::string& filter, std::string& file)
{
    if (!item->isChecked()) return true;
    const std::string chosen = ChooseFile(folder, filter);
    if (chosen.empty()) {
        item->setChecked(false);
        return false;
    }
    file = chosen;
    return true;
}

} // namespace

void TDataAnalysis::Coredata1Click(QObject* Sender)
{
    if (!ChooseItemFile(Coredata1, "ASCII", "core data (*.COR)|*.COR", AnalysisCoreFile)) return;
    // The cores are loaded at once: while the velocity adaptation or the layer show is on, the
    // plot draws the cores loaded without reading the file again.
    if (Coredata1->isChecked()) ReadCoreFile(AnalysisCoreFile, SlotFileName[1]);
    SpeedButton6Click(Sender);
}

void TDataAnalysis::add2columdata1Click(QObject* Sender)
{
    // The data are drawn in their own strip above panel 1.
    if (ChooseItemFile(add2columdata1, "ASCII", "2-column data (*.*)|*.*", CurveFileName))
        ShowToolPanel(*this, Add2ColumData, add2columdata1->isChecked(), Sender);
}

void TDataAnalysis::traceheaderaxis1Click(QObject* Sender)
{
    AnalysisTraceHeaderAxis = {traceheaderaxis1->isChecked(), traceheaderaxistimecollect->isChecked(),
                               traceheaderaxisatthebottom->isChecked(), traceheaderaxisatmindistance->isChecked()};
    SpeedButton6Click(Sender);
}

void TDataAnalysis::LoadSecPicksClick(QObject* Sender)
{
    if (LoadSecPicks->Down()) {
        const std::string file = ChooseFile("LINEDATA", "pick data (*.PCK,*.TRV)|*.PCK;*.TRV");
        bool error = file.empty();
        if (!error) ReadPickFile(SecondaryPicks, error, file);
        if (error) {
            LoadSecPicks->SetDown(false);
            return;
        }
    }
    SpeedButton6Click(Sender);
}

void TDataAnalysis::Borehole1Click(QObject*)
{
    if (!Borehole1->isChecked()) {
        if (BoreholeForm) BoreholeForm->close();
        return;
    }
    ShowBoreholeView(this, 0);
}
