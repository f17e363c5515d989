// Picking in the analysis window: the picking and edit modes, difference picking, the reset
// of all picks, the pick-save dialog, the mouse on panel 1, the phase follower; and up to four
// layer shows of the primary line.

#include "views3d/ui/DataAnalysis.h"
#include "base/ProjectDirectory.h"

#include "base/DataFileOperations.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "display/LayerShow.h"
#include "display/MouseReadout.h"
#include "display/PlotPreparation.h"
#include "display/PlotTitles.h"
#include "display/ui/DialogControls.h"
#include "display/PickDrawing.h"
#include "display/PickFiles.h"
#include "display/PickSaveState.h"
#include "display/PickSetOperations.h"
#include "picks/PickSaveNaming.h"
#include "picks/ui/PickSaveForm.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/AnalysisState.h"
#include "views3d/PhaseFollower.h"
#include "state/SlotHeaderReload.h"
#include "display/ui/WindowProfile.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRadioButton>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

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
    if (w.SpeedPick->Down() && PicksShown) DrawPanelPickRange(w, 1, MainPicks, 1, MainPicks.Count(), false);
    w.Image1->update();
}

PhaseKind FollowedPhase(const TDataAnalysis& w)
{
    if (w.PhaseFollowerMinimum->isChecked()) return PhaseKind::Minimum;
    if (w.PhaseFollowerZero->isChecked()) return PhaseKind::ZeroCrossing;
    return PhaseKind::Maximum;
}

// The follower's pick of a trace in the current pick set: the pick of that trace and the
// current pick code takes the new time, else one is added. Its index in the set.
int SetPhasePick(int trace, double time, float amplitude)
{
    for (int i = 1; i <= MainPicks.Count(); ++i) {
        PickRecord& p = MainPicks.Records[static_cast<std::size_t>(i - 1)];
        if (p.TraceNumber == trace && p.PickCode == CurrentPickCode) {
            p.TravelTime = time;
            p.Amplitude = amplitude;
            return i;
        }
    }
    PickRecord p;
    p.TraceNumber = trace;
    p.Distance = (trace - 1) * double(TraceIncrement) + ProfileStartPosition;
    p.TravelTime = time;
    p.Amplitude = amplitude;
    p.PickCode = CurrentPickCode;
    MainPicks.Add(p);
    return MainPicks.Count();
}

// The pick of `trace` nearest in time to `time` (1-based; 0 when the trace has none): among the
// trace's picks of the current pick code when it has such, else among all its picks. The
// first of equally near picks.
int PickNearestInTime(int trace, double time)
{
    bool ofCode = false;
    for (const PickRecord& p : MainPicks.Records)
        if (p.TraceNumber == trace && p.PickCode == CurrentPickCode) ofCode = true;
    int nearest = 0;
    double distance = 0.0;
    for (int i = 1; i <= MainPicks.Count(); ++i) {
        const PickRecord& p = MainPicks.Pick(i);
        if (p.TraceNumber != trace || (ofCode && p.PickCode != CurrentPickCode)) continue;
        const double d = std::fabs(p.TravelTime - time);
        if (nearest == 0 || d < distance) {
            nearest = i;
            distance = d;
        }
    }
    return nearest;
}

// The modes of the "adjust picks" list, in its order.
constexpr int AdjustModes[] = {10, -2, -3, -4, 0, 1, 2, 3, 4};

int ChosenAdjustMode(const TDataAnalysis& w)
{
    const int k = std::clamp(w.AdjustPicksMode->currentIndex(), 0, int(std::size(AdjustModes)) - 1);
    return AdjustModes[k];
}

// The values the chosen mode reads; false after a message.
bool AdjustValues(TDataAnalysis& w, PickAdjustment& a)
{
    double v = 0.0;
    switch (a.Mode) {
    case 0:
    case 2:
    case 3:
        if (!PanelNumber(w.AdjustPicksShift, "adjust picks - shift", "a whole number of samples from 0 on",
                         [](double x) { return x >= 0.0 && x <= 1.0e6 && x == std::floor(x); }, v))
            return false;
        a.MaxShift = int(v);
        return true;
    case -3:
        if (!PanelNumber(w.AdjustPicksThreshold, "adjust picks - threshold", "a time above 0", [](double x) { return x > 0.0; }, v))
            return false;
        a.Threshold = float(v);
        if (!PanelNumber(w.AdjustPicksWidth, "adjust picks - width", "a distance above 0", [](double x) { return x > 0.0; }, v))
            return false;
        a.SmoothWidth = float(v);
        return true;
    case -4:
        if (!PanelNumber(w.AdjustPicksWindow, "adjust picks - window", "a time from 0 on", [](double x) { return x >= 0.0; }, v))
            return false;
        a.AmplitudeWindow = float(v);
        return true;
    case 4:
        if (!UseTraceHeaderElevationsChecked || !(PlotVelocity > 0.0f)) {
            ShowErrorOK("adjust picks - the elevation correction needs \"correct header elevations\" ticked and a "
                        "velocity above 0 in the plot options");
            return false;
        }
        return true;
    default:
        return true;
    }
}

// The traces of slot 1's file, read into TraceSamples with the header of slot 1.
class SlotOneTraces {
public:
    SlotOneTraces()
    {
        ReloadSlotParameterFile(1);
        if (file_.openRead(SlotFileName[1], static_cast<std::size_t>(TraceRecordSize())))
            count_ = TracesHeldInFile(file_, NumberOfTraces);
        ClearIOResult();
    }
    int Count() const { return count_; }
    bool Read(int trace)
    {
        if (trace < 1 || trace > count_) return false;
        file_.seek(trace - 1);
        ReadTraceRecord(file_, TraceSamples, SamplesPerTrace);
        ClearIOResult();
        return true;
    }

private:
    RecordFile file_;
    int count_ = 0;
};

// Why the follower stops at `trace`; empty when it goes on.
QString PhaseStopText(const PhaseStep& step, int trace, int maxShift)
{
    const QString at = QStringLiteral("phase follower stopped at trace %1: ").arg(trace);
    const QString again = QStringLiteral(" - mark it again to go on");
    switch (step.Result) {
    case PhaseStep::Outcome::Taken:
        return {};
    case PhaseStep::Outcome::NoPhase:
        return at + QStringLiteral("the trace has no such phase") + again;
    case PhaseStep::Outcome::Jump:
        return at +
               QStringLiteral("the phase jumps %1 samples, more than half its period (%2)")
                   .arg(step.Shift, 0, 'f', 1)
                   .arg(maxShift) +
               again;
    case PhaseStep::Outcome::Unlike:
        return at +
               QStringLiteral("the phase changes its shape (likeness %1 < %2: a crossing event)")
                   .arg(step.Similarity, 0, 'f', 2)
                   .arg(PhaseSimilarityLimit, 0, 'f', 2) +
               again;
    case PhaseStep::Outcome::Amplitude:
        return at +
               QStringLiteral("the amplitude changes by a factor of %1 (at most %2)")
                   .arg(step.AmplitudeRatio >= 1.0 ? step.AmplitudeRatio : 1.0 / step.AmplitudeRatio, 0, 'f', 1)
                   .arg(PhaseAmplitudeFactorLimit, 0, 'f', 0) +
               again;
    }
    return {};
}

// A left click in phase-follower mode: the phase of the chosen kind at (trace, time) is
// picked and becomes the one that "active" follows.
void MarkPhaseAt(TDataAnalysis& w, int trace, double time)
{
    SlotOneTraces traces;
    PhaseFollowing following{FollowedPhase(w), 1};
    const std::optional<PhasePick> pick = traces.Read(trace) ? MarkPhase(following, time) : std::nullopt;
    if (!pick) {
        w.WorkingInfo->setText(QStringLiteral("no such phase on trace %1").arg(trace));
        return;
    }
    SetPhasePick(trace, pick->Time, pick->Amplitude);
    w.PhaseFollowerStopText.clear();
    w.PhaseMarked = true;
    w.PhaseMarkTrace = trace;
    w.PhaseMarkTime = pick->Time;
    w.PhaseMarkPolarity = following.Polarity;
    w.PhaseMarkMaxShift = following.MaxShift;
    w.PhaseFollowerActive->setEnabled(true);
    PicksShown = true;
    RedrawPicks(w);
}

} // namespace

void TDataAnalysis::PhaseFollowerActiveClick(QObject*)
{
    // Released while it runs: the run sees it and stops.
    if (!PhaseFollowerActive->Down()) return;
    if (!PhaseMarked || !PhaseFollower->isChecked() || !SpeedPick->Down()) {
        PhaseFollowerActive->SetDown(false);
        return;
    }
    QPointer<TDataAnalysis> alive(this);
    SlotOneTraces traces;
    const PhaseFollowing following{FollowedPhase(*this), PhaseMarkPolarity, PhaseMarkMaxShift};
    PhaseFollowerStopRequested = false;
    PicksShown = true;
    WorkingInfo->setText(QStringLiteral("phase follower running - stop phase follower using escape key"));
    // The phase is looked for where the picks so far lead, within half its period, and taken
    // where it still looks as on the trace before; a crossing event (a diffraction, a fault)
    // breaks one or the other, and the follower stops there saying why.
    PhaseTrack track;
    track.Start(PhaseMarkTime);
    std::vector<double> look;
    if (traces.Read(PhaseMarkTrace))
        if (const std::optional<PhasePick> from = FollowPhase(following, PhaseMarkTime)) look = PhaseLook(following, *from);
    QString stopped;
    for (int t = PhaseMarkTrace + 1; traces.Read(t); ++t) {
        const PhaseStep step = NextPhase(following, track.Expected(), look);
        stopped = PhaseStopText(step, t, following.MaxShift);
        if (step.Result != PhaseStep::Outcome::Taken) break;
        look = step.Look;
        track.Add(step.Pick.Time);
        const int index = SetPhasePick(t, step.Pick.Time, step.Pick.Amplitude);
        // A further run goes on from here.
        PhaseMarkTrace = t;
        PhaseMarkTime = step.Pick.Time;
        DrawPanelPickRange(*this, 1, MainPicks, index, index, false);
        Image1->update();
        // Escape, the button, a mode change or a reset can stop it meanwhile.
        QCoreApplication::processEvents();
        if (!alive) return;
        if (PhaseFollowerStopRequested || !PhaseFollowerActive->Down() || !isVisible()) break;
    }
    PhaseFollowerStopRequested = false;
    PhaseFollowerActive->SetDown(false);
    PhaseFollowerStopText = stopped;
    WorkingInfo->setText(stopped.isEmpty() ? QStringLiteral("mark the wanted phase by the left mouse key - stop "
                                                            "phase follower using escape key")
                                           : stopped);
    RedrawPicks(*this);
}

void TDataAnalysis::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && PhaseFollowerActive->Down()) {
        PhaseFollowerStopRequested = true;
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void TDataAnalysis::closeEvent(QCloseEvent* event)
{
    const ProfileEntry own(this);
    if (!AnalysisWindowMayClose(*this)) {
        event->ignore();
        return;
    }
    PhaseFollowerStopRequested = true;
    QMainWindow::closeEvent(event);
}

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
    PhaseFollowerStopText.clear();
    PhaseFollowerActive->SetDown(false);
    PhaseMarked = false;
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
    PhaseFollowerStopText.clear();
    PhaseFollowerActive->SetDown(false);
    PhaseMarked = false;
    BlitImageToImage(Image1Work->Picture(), Image1->Picture(), QPainter::CompositionMode_Source);
    Image1->update();
    SetButtonClick(SetButton);
    if ((SpeedVelAdaptation->Down() && SpeedPick->Down()) ||
        (Speed3Comp->Down() && ThreeCompSortBox->currentIndex() == 1))
        SpeedButton6Click(Sender);
    if (Coredata1->isChecked()) RedrawAnalysisCores(*this);
}

void ShowPickSaveDialog(TDataAnalysis& w, QObject*)
{
    PickColor = AnalysisPickView.CurrentPickColour;
    MainPicks.Header.PickColour = static_cast<std::int32_t>(PickColor);
    if (!PickSave) PickSave = new TPickSave(&w);
    PickSave->ProposeNameFor(SlotFileName[1]);
    ShowDialogFor(PickSave, &w);
}

bool SaveAnalysisPicks(TDataAnalysis& w)
{
    ShowPickSaveDialog(w, nullptr);
    PickSave->FormatGroup->SetItemIndex(PickSaveQuodaxWin);
    PickSave->SaveButtonClick();
    return !MainPicksUnsaved();
}

void AnalysisPanelMouseMove(TDataAnalysis& w, int x, int y)
{
    // The window's own scales (the plot's per-pixel values are those of the window in scope).
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // The follower's own messages stay while it runs.
    if (w.PhaseFollowerActive->Down() || SlotFileName[1].empty() || !(SlotXPerPixel[1] > 0.0f)) return;
    const DataPosition at = PixelToDataPosition(x, y, 1, false, PanelPlotGeometry[1]);
    const double distance = Rotate90 ? at.Vertical : at.Horizontal;
    const double time = Rotate90 ? at.Horizontal : at.Vertical;
    if (!(TraceIncrement > 0.0f) || !(TimeIncrement > 0.0f)) return;
    const long long trace = std::llround((distance - ProfileStartPosition) / TraceIncrement) + 1;
    const long long sample = std::llround((time - StartTime) / TimeIncrement) + 1;
    if (trace < 1 || trace > NumberOfTraces || sample < 1 || sample > SamplesPerTrace) {
        w.WorkingInfo->setText(QStringLiteral("sample:     trace:    "));
        return;
    }
    const QString stopped = w.PhaseFollowerStopText.isEmpty() ? QString() : "   -   " + w.PhaseFollowerStopText;
    w.WorkingInfo->setText(QStringLiteral("sample: %1   trace: %2").arg(sample).arg(trace) + stopped);
}

// The mouse on panel 1 while picking: "set" adds a pick at the trace and time under the
// pointer, "remove" takes away the pick of that trace nearest in time to the pointer, "change"
// moves that pick to the new time (a trace without a pick is left as it is, and the status
// line says so); in phase-follower mode it marks the phase to follow. While the velocity
// adaptation is on it edits the hyperbolas instead.
void AnalysisPanelMouseDown(TDataAnalysis& w, int x, int y)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    if (w.SpeedVelAdaptation->Down()) {
        EditHyperbolaAtPixel(w, 1, x, y);
        return;
    }
    if (!w.SpeedPick->Down() || SlotFileName[1].empty() || !(SlotXPerPixel[1] > 0.0f)) return;
    const DataPosition at = PixelToDataPosition(x, y, 1, false, PanelPlotGeometry[1]);
    const double distance = Rotate90 ? at.Vertical : at.Horizontal;
    const double time = Rotate90 ? at.Horizontal : at.Vertical;
    if (!(TraceIncrement > 0.0f)) return;
    const int trace = std::clamp(static_cast<int>(std::lround((distance - ProfileStartPosition) / TraceIncrement)) + 1, 1,
                                 std::max(1, NumberOfTraces));
    if (w.PhaseFollower->isChecked()) {
        MarkPhaseAt(w, trace, time);
        return;
    }
    if (w.RemoveButton->isChecked() || w.ChangeButton->isChecked()) {
        const bool remove = w.RemoveButton->isChecked();
        const int index = PickNearestInTime(trace, time);
        if (index == 0) {
            w.WorkingInfo->setText(
                QStringLiteral("no pick on trace %1 to %2").arg(trace).arg(remove ? "remove" : "change"));
            return;
        }
        if (remove) MainPicks.Records.erase(MainPicks.Records.begin() + (index - 1));
        else MainPicks.Pick(index).TravelTime = time;
    } else {
        PickRecord p;
        p.TraceNumber = trace;
        p.Distance = (trace - 1) * double(TraceIncrement) + ProfileStartPosition;
        p.TravelTime = time;
        p.PickCode = CurrentPickCode;
        MainPicks.Add(p);
        MainPicksDataFile = SlotFileName[1];
        if (w.ContinuousPick->isChecked()) SortPicksByTraceNumber(false, MainPicks);
    }
    PicksShown = true;
    RedrawPicks(w);
}

void TDataAnalysis::Load1To4LayerShowsClick(QObject* Sender)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    if (!Load1To4LayerShows->Down()) {
        Reset1Click(Sender);
        return;
    }
    if (Sender == Load1To4LayerShows) {
        FileDialogRequest request;
        request.kind = FileDialogKind::OpenMany;
        request.initialDirectory = ProjectPath("LINEDATA");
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

void TDataAnalysis::AdjustPicksModeChange()
{
    const int mode = ChosenAdjustMode(*this);
    AdjustPicksShift->setEnabled(mode == 0 || mode == 2 || mode == 3);
    AdjustPicksThreshold->setEnabled(mode == -3);
    AdjustPicksWidth->setEnabled(mode == -3);
    AdjustPicksWindow->setEnabled(mode == -4);
    AdjustPicksCurrentCode->setEnabled(mode != 10); // its picks take the current code
}

void TDataAnalysis::AdjustPicksClick(QObject*)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    if (SlotFileName[1].empty()) {
        WorkingInfo->setText(QStringLiteral("adjust picks: no profile loaded"));
        return;
    }
    PickAdjustment adjust;
    adjust.Mode = ChosenAdjustMode(*this);
    adjust.HeaderLoaded = false; // the header of panel 1's file
    adjust.OnlyCurrentCode = AdjustPicksCurrentCode->isChecked();
    adjust.PickCode = CurrentPickCode;
    if (adjust.Mode != 10 && MainPicks.Count() == 0) {
        WorkingInfo->setText(QStringLiteral("adjust picks: no picks to adjust"));
        return;
    }
    if (!AdjustValues(*this, adjust)) return;
    const PickSet before = MainPicks;
    AdjustPicksOfCode(SlotFileName[1], MainPicks, adjust);
    ReloadSlotParameterFile(1);
    const int now = MainPicks.Count(), was = before.Count();
    int moved = 0;
    for (int i = 1; i <= std::min(now, was); ++i)
        if (std::memcmp(&MainPicks.Pick(i), &before.Pick(i), sizeof(PickRecord)) != 0) ++moved;
    QString said;
    if (adjust.Mode == 10) {
        if (now > was) MainPicksDataFile = SlotFileName[1];
        said = QStringLiteral("%1 picks added at the marked traces").arg(now - was);
    } else if (adjust.Mode == -2) {
        said = QStringLiteral("%1 picks kept, %2 deleted (no trace at their coordinates)").arg(now).arg(was - now);
    } else {
        said = QStringLiteral("%1 of %2 picks changed").arg(moved).arg(was);
    }
    WorkingInfo->setText(QStringLiteral("adjust picks (") + AdjustPicksMode->currentText() + QStringLiteral("): ") + said);
    PicksShown = true;
    RedrawPicks(*this);
}
