// The overlay tools of the analysis window: velocity adaptation (the hyperbola list), layer
// show with its second line, cores, the additional 2-column data, the trace-header axis, the
// secondary picks, the borehole view, the CMP tool and the trace editing. Each switches its
// overlay on or off and replots; the drawing itself is part of the panel plot
// (AnalysisPanelPlot.cpp).

#include "views3d/ui/DataAnalysis.h"
#include "base/ProjectDirectory.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/Axes.h"
#include "display/Cores.h"
#include "display/CurveFiles.h"
#include "display/Hyperbolas.h"
#include "display/MouseReadout.h"
#include "display/ui/FormControls.h"
#include "display/PickFiles.h"
#include "display/PlotPreparation.h"
#include "display/PlotTitles.h"
#include "display/ui/DialogControls.h"
#include "picks/ui/BoreholeForm.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "headers/CmpSorting.h"
#include "platform/AnsiText.h"
#include "views3d/AnalysisState.h"
#include "state/SlotHeaderReload.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <functional>
#include <cmath>
#include <string>
#include <vector>

namespace {

// The one file chosen in an open dialog, or empty when it was cancelled.
std::string ChooseFile(const std::string& folder, const std::string& filter)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.initialDirectory = ProjectPath(folder);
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

// The slots as they were before "2.line" took slots 2 to 4 (no replot).
void EndSecondLineView(TDataAnalysis& w)
{
    SlotFileName[2] = w.SecondLineSlotBefore;
    SlotFileName[3].clear();
    SlotFileName[4].clear();
    AnalysisSecondLayerShowFile.clear();
    PanelCount = 2;
    ShowSecondLine = !SlotFileName[2].empty();
    if (ShowSecondLine) {
        bool refused = true;
        PrepareProfilePlot(refused, SlotFileName[2], 2);
        ShowSecondLine = !refused;
    }
    ReloadSlotParameterFile(1);
}

} // namespace

void TDataAnalysis::SpeedVelAdaptationClick(QObject* Sender)
{
    ShowToolPanel(*this, HyperbelPanel, SpeedVelAdaptation->Down(), Sender);
    RefreshEditGrid(*this);
}

void TDataAnalysis::HyperbolaModeClick(QObject*) { RefreshEditGrid(*this); }

bool PanelNumber(QLineEdit* edit, const std::string& field, const char* wanted,
                 const std::function<bool(double)>& valid, double& value)
{
    const std::string text = EditText(edit);
    if (TryTextToFloat(text, DecimalSeparator, value) && valid(value)) return true;
    ShowErrorOK(field + ": '" + text + "' is not " + wanted);
    return false;
}

namespace {

// The values of a hyperbola added or changed, from the panel; false after a message.
bool HyperbolaPanelValues(TDataAnalysis& w, HyperbolaEditRequest& edit)
{
    double velocity = 0.0, radius = 0.0, angle = 0.0, points = 0.0;
    edit.Kind = std::max(0, w.HyperbolaKind->currentIndex());
    // The curve kinds need a velocity; the straight event and the lines take any.
    const bool curve = edit.Kind == 0 || edit.Kind == 1 || edit.Kind == 4;
    auto any = [](double) { return true; };
    if (!PanelNumber(w.HyperbolaVelocity, "velocity", curve ? "a velocity above 0" : "a number",
                             [curve](double v) { return !curve || v > 0.0; }, velocity) ||
        !PanelNumber(w.HyperbolaRadius, "radius", "a number", any, radius) ||
        !PanelNumber(w.HyperbolaAngle, "angle", "a number", any, angle) ||
        !PanelNumber(w.HyperbolaPoints, "points", "a whole number from 0 to 32499",
                             [](double v) { return v >= 0.0 && v <= MaxHyperbolaHalfPoints && v == std::floor(v); },
                             points))
        return false;
    edit.Velocity = static_cast<float>(velocity);
    edit.Radius = static_cast<float>(radius);
    edit.Angle = static_cast<float>(angle);
    edit.HalfPoints = static_cast<int>(points);
    return true;
}

} // namespace

void EditHyperbolaAtPixel(TDataAnalysis& w, int k, int x, int y)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    if (!w.SpeedVelAdaptation->Down() || k < 1 || k > 2) return;
    const auto s = static_cast<std::size_t>(k);
    const QImage& picture = w.Image[s]->Picture();
    if (SlotFileName[s].empty() || !(SlotXPerPixel[s] > 0.0f) || !(SlotYPerPixel[s] > 0.0f)) return;
    // Only a click on the data, not on the axes around them.
    if (x < PlotMarginLeft || x > picture.width() - PlotMarginRight || y < PlotMarginTop ||
        y > picture.height() - PlotMarginBottom)
        return;
    HyperbolaEditRequest edit;
    edit.Edit = w.HyperbolaChange->Down()   ? HyperbolaEdit::Change
                : w.HyperbolaDelete->Down() ? HyperbolaEdit::Delete
                                            : HyperbolaEdit::Add;
    if (edit.Edit != HyperbolaEdit::Delete && !HyperbolaPanelValues(w, edit)) return;
    const DataPosition at = PixelToDataPosition(x, y, k, false, PanelPlotGeometry[s]);
    edit.Slot = k;
    edit.X = Rotate90 ? at.Vertical : at.Horizontal;
    edit.T = Rotate90 ? at.Horizontal : at.Vertical;
    RedrawHyperbolas(w, edit);
}

namespace {

// Where the hyperbola file dialogs open and the name they propose: the hyperbola file of the
// file shown, else LINEDATA/<profile>.HYP of the window's project (never the hyperbola file of a
// file shown before, which these hyperbolas would replace).
void ProposeHyperbolaFile(const TDataAnalysis& w, FileDialogRequest& request)
{
    request.filter = "hyperbolas (*.HYP)|*.HYP|all files (*.*)|*.*";
    if (!w.HyperbolaFile.empty()) {
        request.initialDirectory = ExtractDirectory(w.HyperbolaFile, false);
        request.initialFileName = w.HyperbolaFile.substr(ExtractDirectory(w.HyperbolaFile, true).size());
        return;
    }
    request.initialDirectory = ProjectPath("LINEDATA");
    std::string name = SlotFileName[1].empty() ? std::string("HYPERBOLAS") : ExtractUpperFileName(SlotFileName[1]);
    RemoveExtension(name);
    request.initialFileName = name + ".HYP";
}

} // namespace

void RedrawHyperbolas(TDataAnalysis& w, const HyperbolaEditRequest& edit)
{
    // The panels from their clean copies, the edit, the list drawn again.
    for (int panel = 1; panel <= 2; ++panel) {
        const auto p = static_cast<std::size_t>(panel);
        BlitImageToImage(w.ImageWork[p]->Picture(), w.Image[p]->Picture(), QPainter::CompositionMode_Source);
    }
    DrawAnalysisHyperbolas(w, edit);
    if (w.EditGridShows == TDataAnalysis::EditGridContent::Hyperbolas) ShowHyperbolaGrid(w);
}

bool TDataAnalysis::HyperbolasUnsaved() const { return !SameHyperbolaEntries(HyperbolaList, *HyperbolasSaved); }

bool TDataAnalysis::SaveHyperbolas()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.title = "save hyperbolas";
    ProposeHyperbolaFile(*this, request);
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty() || chosen.front().empty()) return false;
    std::string file = chosen.front();
    const std::size_t slash = file.find_last_of('/');
    if (file.find('.', slash == std::string::npos ? 0 : slash + 1) == std::string::npos) file += ".HYP";
    bool failed = false;
    WriteHyperbolaFile(file, failed);
    if (failed) return false;
    *HyperbolasSaved = HyperbolaList;
    HyperbolaFileName = HyperbolaFile = file;
    WorkingInfo->setText(QStringLiteral("%1 hyperbolas saved in %2").arg(HyperbolaList.Count).arg(AnsiToQString(file)));
    return true;
}

void TDataAnalysis::HyperbolaLoadClick(QObject*)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.title = "load hyperbolas";
    ProposeHyperbolaFile(*this, request);
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty() || chosen.front().empty()) return;
    const std::string file = chosen.front();
    if (HyperbolasUnsaved() &&
        ShowMessageDialog(MessageKind::Confirmation,
                          "the hyperbolas are not saved - replace them by those of " + file + "?",
                          mbYes | mbNo) != mbYes)
        return;
    // A file that is refused leaves the list as it was.
    const THyperbolaList before = HyperbolaList;
    bool failed = false;
    float factor = 1.0f;
    ReadHyperbolaFile(file, failed, factor, true);
    if (failed) {
        HyperbolaList = before;
        return;
    }
    *HyperbolasSaved = HyperbolaList;
    HyperbolaFileName = HyperbolaFile = file;
    if (SpeedVelAdaptation->Down()) RedrawHyperbolas(*this, HyperbolaEditRequest{});
    WorkingInfo->setText(QStringLiteral("%1 hyperbolas loaded from %2").arg(HyperbolaList.Count).arg(AnsiToQString(file)));
}

void TDataAnalysis::SpeedLayerShowClick(QObject* Sender)
{
    if (!SpeedLayerShow->Down() && LoadSecLineAndLayerShow->Down()) {
        LoadSecLineAndLayerShow->SetDown(false);
        EndSecondLineView(*this);
    }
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

void TDataAnalysis::LoadSecLineAndLayerShowClick(QObject* Sender)
{
    if (!LoadSecLineAndLayerShow->Down()) {
        EndSecondLineView(*this);
        Reset1Click(Sender);
        return;
    }
    // The second line and its layer show are chosen in turn; either cancelled, or a line the
    // plot refuses, leaves the view as it was.
    std::string line, layers;
    if (SpeedLayerShow->Down() && !SlotFileName[1].empty()) {
        line = ChooseFile("PROCDATA", "data (*.??t,*.dat)|*.??t;*.dat");
        if (!line.empty()) layers = ChooseFile("LINEDATA", "layer show (*.LAY)|*.LAY");
    }
    if (line.empty() || layers.empty()) {
        LoadSecLineAndLayerShow->SetDown(false);
        return;
    }
    SecondLineSlotBefore = ShowSecondLine ? SlotFileName[2] : std::string();
    // Panel 1 and 2 show the primary line, panel 3 and 4 the second one; the layer shows go
    // over panels 1 and 3, the info lines of panels 2 and 4 name them.
    SlotFileName[2] = SlotFileName[1];
    SlotFileName[3] = SlotFileName[4] = line;
    for (int k = 2; k <= 4; ++k) {
        bool refused = true;
        PrepareProfilePlot(refused, SlotFileName[static_cast<std::size_t>(k)], k);
        if (refused) {
            LoadSecLineAndLayerShow->SetDown(false);
            EndSecondLineView(*this);
            Reset1Click(Sender);
            return;
        }
    }
    ReloadSlotParameterFile(1);
    AnalysisSecondLayerShowFile = layers;
    PanelCount = 4;
    ShowSecondLine = true;
    Reset1Click(Sender);
}

void TDataAnalysis::SpeedCMPProcessingClick(QObject* Sender)
{
    const bool down = SpeedCMPProcessing->Down();
    CMPProcessingPanel->setVisible(down);
    // The band of the sort keys belongs to a file sorted into ensembles.
    if (down && !SlotFileName[1].empty()) ReloadSlotParameterFile(1);
    SortKeyAxisShown = down && !SlotFileName[1].empty() && TracesHoldSeveralEnsembles(SlotFileName[1]);
    MeasureOptionPanelsHeight(*this, OptionPanelsHeight);
    PlotHeight = 0;
    FormResize(SpeedCMPProcessing);
    ShowCMPGeometryClick(Sender);
}

void LoadCmpSortNumbers(TDataAnalysis& w)
{
    const std::string& file = SlotFileName[1];
    std::string note;
    if (file.empty()) {
        resetCmpSortingState();
        note = "no file opened: the CMP tables are empty";
    } else {
        ReloadSlotParameterFile(1);
        const std::string name = file.substr(ExtractDirectory(file, true).size());
        switch (FillSortNumbersFromTraceHeaders(file)) {
        case HeaderSortNumbers::Filled: {
            const SortNumberTableType& t = SortNumberTable;
            note = name + ": " + std::to_string(t.ShotCount) + " shots, " + std::to_string(t.ReceiverCount) +
                   " receivers, " + std::to_string(t.CmpCount) + " CMPs, " + std::to_string(t.OffsetCount) +
                   " offset classes from the trace headers";
            break;
        }
        case HeaderSortNumbers::NoNumbers:
            note = name + " has no CMP, shot or receiver numbers in its trace headers: the CMP tables are empty";
            break;
        case HeaderSortNumbers::Unreadable:
            note = name + " cannot be read: the CMP tables are empty";
            break;
        }
    }
    w.CMPNumbersInfo->setText(AnsiToQString(note));
    w.CMPNumbersInfo->setToolTip(AnsiToQString(note));
}

void TDataAnalysis::CMPSortingGroupClick(QObject* Sender)
{
    if (SpeedCMPProcessing->Down() && EditGridShows != EditGridContent::Geometry) SpeedButton6Click(Sender);
}

void TDataAnalysis::ShowCMPGeometryClick(QObject* Sender)
{
    if (SpeedCMPProcessing->Down()) LoadCmpSortNumbers(*this);
    RefreshEditGrid(*this);
    // Without a table the panels are shown, with the band of the sort keys.
    if (SpeedCMPProcessing->Down() && EditGridShows != EditGridContent::Geometry) SpeedButton6Click(Sender);
}

void TDataAnalysis::EditTracesClick(QObject* Sender)
{
    RefreshEditGrid(*this);
    SpeedButton6Click(Sender);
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
