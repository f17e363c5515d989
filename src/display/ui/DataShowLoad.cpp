// Loading and showing a profile in the main window: the file choice, the recent files, the
// layout and plot of file slot 1, the layer show and the repaint.

#include "display/ui/DataShow.h"
#include "base/ProjectDirectory.h"

#include "base/PairCommits.h"
#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "display/DataShowState.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/ShownProfile.h"
#include "display/ui/WindowProfile.h"
#include "import/ImportSettings.h"
#include "platform/MessageDialogs.h"
#include "state/MainWindowState.h"
#include "display/PlotPreparation.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "display/ProfilePlot.h"
#include "base/TraceMarkerTable.h"
#include "platform/AnsiText.h"
#include "state/SlotHeaderReload.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>

namespace {

PlotScrollBar ScrollBarState(const QScrollBar* bar) { return {bar->minimum(), bar->maximum(), bar->value()}; }

// The plot scale's range and position back into the control, without running its handler.
void SetScrollBar(QScrollBar* bar, const PlotScrollBar& state)
{
    const QSignalBlocker quiet(bar);
    bar->setRange(state.Min, std::max(state.Min, state.Max));
    bar->setValue(state.Position);
}

} // namespace

void TDataShow::KeepOwnProfile() { FProfile->Keep(); }

TDataShow::OwnProfileScope::OwnProfileScope(TDataShow& window)
    : entry_(std::make_unique<ProfileEntry>(window.FProfile))
{
}

TDataShow::OwnProfileScope::~OwnProfileScope() = default;

void TDataShow::load1Click(QObject* Sender)
{
    if (RefusedWhileStepRuns()) return;
    if (Sender == load1 || Sender == LoadFileButton) {
        OpenFileDialog1.filter = "data(*.??t)|*.??t";
        // The folder of the shown profile (its project's PROCDATA, say), else the project.
        OpenFileDialog1.initialDirectory =
            SlotFileName[1].empty() ? ProjectPath("") : ExtractDirectory(SlotFileName[1], false);
        const std::vector<std::string> chosen = ShowFileDialog(OpenFileDialog1);
        if (chosen.empty() || chosen.front().empty()) return;
        // Only a profile that was shown joins the recent files.
        if (LoadDataFile(chosen.front())) OldFileAct(chosen.front());
    } else if (Sender == print1) {
        // Each file of a batch print: its header, checks and picture of one commit's pair.
        const PairReadScope pair(SlotFileName[1]);
        if (!PairReadTaken(pair)) return;
        bool refused = false;
        if (!LayerShowMode) PrepareProfilePlot(refused, SlotFileName[1], 1);
        GenerateBoxSizes(true);
        if (refused) return;
        pair.betweenHeaderAndData();
        PlotMainWindow(0, 0, 1, 0, false);
        ShowInfoLine();
    } else if (Sender == Reset1) {
        if (LayerShowMode)
            ResetAndPlotLayerShow(true);
        else
            PlotMainWindow(0, 0, 1, 0, false);
    } else if (Sender == Import1) {
        // The end of an import, which has prepared the plot of its output file (a new pair, also
        // where it took the name of the one shown).
        ProjectDirectory = ProjectFolderOfFile(SlotFileName[1]);
        FShownPair = PairDocument{};
        PlotMainWindowFile(ImportDataFilePath, 0, 0, 1, 0, true);
    } else if (const auto* item = qobject_cast<const QAction*>(Sender)) {
        // A recent-file item: its file, loaded without reordering the list.
        const std::string name = QStringToAnsi(item->data().toString());
        if (!name.empty()) LoadDataFile(name);
    }
}

void TDataShow::OldFilesClick(QObject* Sender) { load1Click(Sender); }

bool TDataShow::LoadDataFile(const std::string& name)
{
    // A file that exists without a header beside it is no profile of this program: nothing of
    // the shown profile changes (a missing file gets the header reader's message below).
    if (FileCanBeOpened(name) && !FileCanBeOpened(DataFilePairRule(name))) {
        ShowErrorOK(name + " is not a profile of this program" +
                    (IsRecordingFileName(name) ? " - recordings are converted to profiles with File > Import" : ""));
        return false;
    }
    const ShownProfile before;
    const QImage picture = Image1->Picture().copy();
    const QImage colourBar = ColorBarsImage->Picture().copy();
    const QImage overview = ImageShowSize->Picture().copy();
    const PlotScrollBar xBar = ScrollBarState(ScrollBar1);
    const PlotScrollBar yBar = ScrollBarState(ScrollBar2);

    LayerShowMode = false;
    SlotFileName[1] = name;
    ProjectDirectory = ProjectFolderOfFile(name);
    {
        // The header and the data drawn are one commit's pair, whatever another run puts in
        // place while the file is loaded.
        const PairReadScope pair(name);
        if (!pair.failure().empty()) ShowErrorOK(pair.failure());
        else if (PlotSlot1Profile(true)) return true;
    }

    // A refused file changes nothing: the profile (or layer show) shown before is shown
    // again as it was, with its working directory, header, zoom and scroll position.
    before.Restore();
    before.RestoreZoom();
    GenerateBoxSizes(false);
    Image1->Picture() = picture;
    ColorBarsImage->Picture() = colourBar;
    ImageShowSize->Picture() = overview;
    SetScrollBar(ScrollBar1, xBar);
    SetScrollBar(ScrollBar2, yBar);
    Image1->update();
    ColorBarsImage->update();
    ImageShowSize->update();
    return false;
}

void TDataShow::OldFileAct(const std::string& name)
{
    // A move-to-front list of four names, compared exactly.
    if (name != RecentFiles[1]) {
        int from = 4; // a new name (or entry 4) enters at the front, the old entry 4 drops out
        if (name == RecentFiles[2])
            from = 2;
        else if (name == RecentFiles[3])
            from = 3;
        for (int i = from; i > 1; --i) RecentFiles[i] = RecentFiles[i - 1];
        RecentFiles[1] = name;
    }
    BuildRecentFileMenu();
}

bool TDataShow::PlotSlot1Profile(bool headerOptions)
{
    // The header, its checks and the picture are one commit's pair (the start-up's load too).
    const PairReadScope pair(SlotFileName[1]);
    if (!PairReadTaken(pair)) return false;
    bool refused = false;
    PrepareProfilePlot(refused, SlotFileName[1], 1);
    GenerateBoxSizes(true);
    if (refused) return false;
    FShownPair.Take(SlotFileName[1]);
    AnnouncePairReaderBetweenHeaderAndData(DataFilePairRule(SlotFileName[1]));
    PlotMainWindow(0, 0, 1, 0, headerOptions);
    ShowInfoLine();
    return true;
}

void TDataShow::ShowInfoLine()
{
    const std::string info = SlotFileName[1] + " / traces: " + std::to_string(NumberOfTraces) +
                             " / samples: " + std::to_string(SamplesPerTrace) +
                             (PlotVelocityNote.empty() ? std::string() : " / " + PlotVelocityNote);
    const QString text = AnsiToQString(info);
    Image1Info->setText(text);
    Image1Info->resize(Image1Info->fontMetrics().horizontalAdvance(text), Image1Info->height());
    Image1Info->repaint();
}

void TDataShow::SetupMainPlotScale(bool keepScroll)
{
    PlotScrollBar xBar = ScrollBarState(ScrollBar1);
    PlotScrollBar yBar = ScrollBarState(ScrollBar2);
    SetupPlotScale(Image1->Picture().size(), MainPlotBitmap, xBar, SlotFileName[1], 1, keepScroll, MainPlotGeometry,
                   yBar);
    SetScrollBar(ScrollBar1, xBar);
    SetScrollBar(ScrollBar2, yBar);
}

void TDataShow::PlotMainWindow(int keepScroll, int redrawOnly, int newScale, int unused, bool headerOptions)
{
    PlotMainWindowFile(SlotFileName[1], keepScroll, redrawOnly, newScale, unused, headerOptions);
}

namespace {

// The main window's plot objects and request, handed to `draw`; the scroll bars take the plot
// scale's range and position after it.
template <typename Draw>
void DrawMainPlot(TDataShow& w, QImage& bitmap, TPalette& palette, PlotRequest request, Draw draw)
{
    PlotScrollBar xBar = ScrollBarState(w.ScrollBar1);
    PlotScrollBar yBar = ScrollBarState(w.ScrollBar2);
    PlotWindowObjects objects{w.Image1->Picture(),        bitmap,                   xBar,
                              yBar,                       w.dpbHelp->DIBSurface(),  w.dpb->DIBSurface(),
                              palette,                    w.ColorBarsImage->Picture(), w.ImageShowSize->Picture()};
    request.Slot = 1;
    request.ReadHeader = true;
    request.DrawAxes = true;
    request.ShowColourBars = w.ShowColorBars->isChecked();
    request.XMinAll = SlotPlotXStart[1];
    request.XMaxAll = SlotPlotXEnd[1];
    request.YMinAll = SlotYMin[1];
    request.YMaxAll = SlotYMax[1];
    // The picture comes first; markers whose table is still being made follow when it is.
    request.MarkersWhenReady = true;
    draw(objects, request);
    SetScrollBar(w.ScrollBar1, xBar);
    SetScrollBar(w.ScrollBar2, yBar);
    w.Image1->update();
    w.ColorBarsImage->update();
    w.ImageShowSize->update();
}

} // namespace

void TDataShow::PlotMainWindowFile(std::string& fileName, int keepScroll, int redrawOnly, int newScale, int,
                                   bool headerOptions)
{
    // Another run replaced the shown pair since its picture was drawn: a redraw of a part of it
    // (a scroll) would join two versions in one picture, so the whole picture comes from the pair
    // now on disk, with its header in the info line.
    if (!LayerShowMode && fileName == SlotFileName[1] && FShownPair.File == fileName && !FShownPair.Unchanged(true)) {
        FShownPair = PairDocument{};
        PlotSlot1Profile(false);
        return;
    }
    if (!AppPalette) CreateAppPalette(AppPalette, 0);
    if (ImageShowSize->Picture().size() != ImageShowSize->size())
        ImageShowSize->NewBlankPicture(ImageShowSize->width(), ImageShowSize->height());
    // The markers of another file are not wanted any more.
    if (FMarkersFile != fileName) StopPendingMarkers();

    PlotRequest request;
    request.HeaderOptions = headerOptions;
    request.NewScale = newScale != 0;
    request.KeepScroll = keepScroll != 0;
    request.RedrawOnly = redrawOnly != 0;
    DrawMainPlot(*this, MainPlotBitmap, *AppPalette, request, [&](PlotWindowObjects& objects, const PlotRequest& r) {
        PlotProfileWindow(objects, fileName, r, MainPlotGeometry);
    });
    // A file drawn anew without a load (an import's output): the pair its picture was drawn from.
    if (FShownPair.File != fileName && fileName == SlotFileName[1]) FShownPair.Take(fileName);
    KeepOwnProfile();
    if (ShowHeaderMarkers && MarkerPassRunning(fileName))
        WatchPendingMarkers(fileName);
    else if (!request.RedrawOnly)
        StopPendingMarkers();
}

void TDataShow::WatchPendingMarkers(const std::string& fileName)
{
    FMarkersFile = fileName;
    if (!FMarkersTimer) {
        FMarkersTimer = new QTimer(this);
        FMarkersTimer->setInterval(100);
        connect(FMarkersTimer, &QTimer::timeout, this, OnOwnProfile(this, [this] { PendingMarkersTick(); }));
    }
    FMarkersTimer->start();
    PendingMarkersTick();
}

void TDataShow::StopPendingMarkers(bool stopPass)
{
    if (FMarkersFile.empty()) return;
    // The pass over the file's headers ends with it.
    if (stopPass) StopMarkerTable();
    FMarkersFile.clear();
    if (FMarkersTimer) FMarkersTimer->stop();
    if (WorkingInfo->text() == FMarkersText) WorkingInfo->clear();
    FMarkersText.clear();
}

void TDataShow::PendingMarkersTick()
{
    const OwnProfileScope own(*this);
    if (FMarkersFile.empty() || LayerShowMode || !ShowHeaderMarkers) {
        StopPendingMarkers();
        return;
    }
    double done = 0.0;
    if (MarkerPassRunning(FMarkersFile, &done)) {
        // Clear of the small picture of the visible part at the line's left end.
        const QString text =
            QStringLiteral("      reading the trace headers for the markers: %1 %").arg(static_cast<int>(done * 100.0));
        // Another message of the status line stays.
        if (WorkingInfo->text().isEmpty() || WorkingInfo->text() == FMarkersText) WorkingInfo->setText(text);
        FMarkersText = text;
        return;
    }
    bool drawn = false;
    DrawMainPlot(*this, MainPlotBitmap, *AppPalette, PlotRequest{}, [&](PlotWindowObjects& objects, const PlotRequest& r) {
        drawn = ComposeReadyMarkers(objects, FMarkersFile, r, MainPlotGeometry);
    });
    // A pass that another window's plot stopped runs again.
    if (!drawn && StartMarkerTable(FMarkersFile) && MarkerPassRunning(FMarkersFile)) return;
    StopPendingMarkers(false);
}

void TDataShow::FormPaint() { CreateAppPalette(AppPalette, 0); }
