// Picking in the analysis window: the picking and edit modes, difference picking, the reset
// of all picks, the pick-save dialog, the mouse on panel 1; and up to four layer shows of the
// primary line.

#include "views3d/ui/DataAnalysis.h"

#include "base/SharedState.h"
#include "display/LayerShow.h"
#include "display/MouseReadout.h"
#include "display/PlotPreparation.h"
#include "display/PlotTitles.h"
#include "display/ui/DialogControls.h"
#include "display/PickDrawing.h"
#include "display/PickFiles.h"
#include "display/PickSetOperations.h"
#include "picks/ui/PickSaveForm.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "views3d/AnalysisState.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace {

void SetChecked(std::initializer_list<QRadioButton*> buttons, QRadioButton* on)
{
    for (QRadioButton* b : buttons) {
        b->setAutoExclusive(false);
        b->setChecked(b == on);
        b->setAutoExclusive(true);
    }
}

// Panel 1 again from its clean copy, with the current picks over it.
void RedrawPicks(TDataAnalysis& w)
{
    BlitImageToImage(w.Image1Work->Picture(), w.Image1->Picture(), QPainter::CompositionMode_Source);
    if (w.SpeedPick->Down() && PicksShown && MainPicks.Count() > 0) {
        PickImageDrawing drawing;
        drawing.Slot = 1;
        DrawPicksIntoImage(w.Image1->Picture(), MainPicks, 1, MainPicks.Count(), drawing);
    }
    w.Image1->update();
}

} // namespace

void TDataAnalysis::ManualPickClick(QObject* Sender)
{
    LoadSecPicks->setEnabled(true);
    RemoveButton->setEnabled(true);
    for (QCheckBox* b : {PhaseFollowerMaximum, PhaseFollowerMinimum, PhaseFollowerZero}) b->setEnabled(false);
    const auto modes = {PhaseFollower, ContinuousPick, ManualPick, DifferencePick};
    if (Sender == ManualPick) {
        SetChecked(modes, ManualPick);
    } else if (Sender == DifferencePick) {
        if (ShowMessageDialog(MessageKind::Warning,
                              "you want to perform a difference picking? - all picks will be reset and no sorting "
                              "will be done",
                              mbYes | mbNo) == mbYes) {
            // Difference picking is entered even when the reset inside is declined (the picks
            // are kept then).
            ResetPickClick(Sender);
            SetChecked(modes, DifferencePick);
            RemoveButton->setAutoExclusive(false);
            RemoveButton->setChecked(false);
            RemoveButton->setAutoExclusive(true);
            RemoveButton->setEnabled(false);
            LoadSecPicks->setEnabled(false);
            WorkingInfo->setText(QStringLiteral("pick first the reference pick and then the investigation pick"));
        } else {
            // Declined: the mode stays as it was.
            for (QRadioButton* b : modes)
                if (b != DifferencePick && b->isChecked()) SetChecked(modes, b);
            if (!PhaseFollower->isChecked() && !ContinuousPick->isChecked() && !ManualPick->isChecked())
                SetChecked(modes, ManualPick);
        }
    } else if (Sender == ContinuousPick) {
        SetChecked(modes, ContinuousPick);
        AnalysisPickView.DifferencePickMode = false;
        SortPicksByTraceNumber(false, MainPicks);
    } else if (Sender == PhaseFollower) {
        SetChecked(modes, PhaseFollower);
        WorkingInfo->setText(
            QStringLiteral("mark the wanted phase by the left mouse key - stop phase follower using escape key"));
        for (QCheckBox* b : {PhaseFollowerMaximum, PhaseFollowerMinimum, PhaseFollowerZero}) b->setEnabled(true);
    }
    AnalysisPickView.DifferencePickMode = DifferencePick->isChecked();
    PhaseFollowerActive->setEnabled(false);
    PhaseFollowerActive->SetDown(false);
}

void TDataAnalysis::SetButtonClick(QObject* Sender)
{
    for (QRadioButton* b : {SetButton, RemoveButton, ChangeButton})
        if (Sender == b) SetChecked({SetButton, RemoveButton, ChangeButton}, b);
}

void TDataAnalysis::ResetPickClick(QObject* Sender)
{
    if (ShowMessageDialog(MessageKind::Confirmation, "you want to reset all picks ?", mbYes | mbNo) != mbYes) return;
    MainPicks.Clear();
    PhaseFollowerActive->setEnabled(false);
    PhaseFollowerActive->SetDown(false);
    BlitImageToImage(Image1Work->Picture(), Image1->Picture(), QPainter::CompositionMode_Source);
    Image1->update();
    SetButtonClick(SetButton);
    if ((SpeedVelAdaptation->Down() && SpeedPick->Down()) ||
        (Speed3Comp->Down() && ThreeCompSortBox->currentIndex() == 1))
        SpeedButton6Click(Sender);
}

void ShowPickSaveDialog(TDataAnalysis& w, QObject*)
{
    PickColor = AnalysisPickView.CurrentPickColour;
    MainPicks.Header.PickColour = static_cast<std::int32_t>(PickColor);
    if (!PickSave) PickSave = new TPickSave(&w);
    PickSave->show();
    PickSave->raise();
}

// The mouse on panel 1 while picking: "set" adds a pick at the trace and time under the
// pointer, "remove" takes away the pick of that trace, "change" moves it to the new time.
void AnalysisPanelMouseDown(TDataAnalysis& w, int x, int y)
{
    if (!w.SpeedPick->Down() || SlotFileName[1].empty() || !(SlotXPerPixel[1] > 0.0f)) return;
    const DataPosition at = PixelToDataPosition(x, y, 1, false, PanelPlotGeometry[1]);
    const double distance = Rotate90 ? at.Vertical : at.Horizontal;
    const double time = Rotate90 ? at.Horizontal : at.Vertical;
    if (!(TraceIncrement > 0.0f)) return;
    const int trace = std::clamp(static_cast<int>(std::lround((distance - ProfileStartPosition) / TraceIncrement)) + 1, 1,
                                 std::max(1, NumberOfTraces));
    auto same = std::find_if(MainPicks.Records.begin(), MainPicks.Records.end(),
                             [trace](const PickRecord& p) { return p.TraceNumber == trace; });
    if (w.RemoveButton->isChecked()) {
        if (same != MainPicks.Records.end()) MainPicks.Records.erase(same);
    } else if (w.ChangeButton->isChecked() && same != MainPicks.Records.end()) {
        same->TravelTime = time;
    } else {
        PickRecord p;
        p.TraceNumber = trace;
        p.Distance = (trace - 1) * double(TraceIncrement) + ProfileStartPosition;
        p.TravelTime = time;
        p.PickCode = CurrentPickCode;
        MainPicks.Add(p);
        if (w.ContinuousPick->isChecked()) SortPicksByTraceNumber(false, MainPicks);
    }
    PicksShown = true;
    RedrawPicks(w);
}

void TDataAnalysis::Load1To4LayerShowsClick(QObject* Sender)
{
    if (!Load1To4LayerShows->Down()) {
        Reset1Click(Sender);
        return;
    }
    if (Sender == Load1To4LayerShows) {
        FileDialogRequest request;
        request.kind = FileDialogKind::OpenMany;
        request.initialDirectory = ProjectDirectory + "/LINEDATA/";
        request.filter = "layer show (*.LAY)|*.LAY";
        LayerShowChoice = ShowFileDialog(request);
    }
    std::vector<std::string> names = LayerShowChoice;
    if (!names.empty() && !SlotFileName[1].empty()) {
        std::sort(names.begin(), names.end());
        const int n = std::min(static_cast<int>(names.size()), 4);
        PanelCount = n < 2 ? 1 : n;
        ShowSecondLine = n >= 2;
        if (n >= 2 && !SplitVertical && !SplitHorizontal) SplitVertical = true;
        Reset1Click(Sender);
        Load1To4LayerShows->SetDown(true);
        // Each file over the primary line in its own panel, with the line's ranges and scales.
        LayerCodeTable codes{};
        for (int i = 1; i <= n; ++i) {
            const auto s = static_cast<std::size_t>(i);
            bool refused = true;
            PrepareProfilePlot(refused, SlotFileName[1], i);
            if (refused) continue;
            for (auto* values : {&SlotXMin, &SlotXMax, &SlotYMin, &SlotYMax}) (*values)[s] = (*values)[1];
            SlotXPerPixel[s] = SlotXPerPixel[1];
            SlotYPerPixel[s] = SlotYPerPixel[1];
            bool failed = false;
            DrawLayerShow(names[s - 1], Image[s]->Picture(), i, i, codes, 0, false, failed);
            ImageWork[s]->SetPicture(Image[s]->Picture());
            Image[s]->setVisible(true);
            Image[s]->update();
            if (ImageInfo1->isChecked()) {
                ImageInfo[s]->setText(AnsiToQString(names[s - 1]));
                ImageInfo[s]->setVisible(true);
            }
        }
    }
    PanelCount = 2;
}
