// The 3D window's tools: the replot button, the individual cut, the pick mode with its pick
// codes and their projection on the line map, the line map's choice of 2D files, the
// magnifying glass, the next and previous file of the directory, the cube view of points and
// the autoscroll through the cuts.

#include "views3d/ui/Qdx3DAnalysis.h"

#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "display/ui/DataZoomForm.h"
#include "display/ui/MainForms.h"
#include "display/ui/WindowProfile.h"
#include "picks/CubeViewData.h"
#include "display/PickFiles.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/IntChoiceForm.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "views3d/CubeGeometry.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/ui/View3DViews.h"
#include "views3d/ui/View3DWindowHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// Works byte by byte and serves as the key for comparisons that ignore letter case. The cast to
// unsigned char is needed because std::toupper is undefined for negative char values, which bytes
// above 127 can be.
std::string UpperText(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The files of the directory of `file` with its extension (letter case ignored), sorted by name.
std::vector<std::string> FilesOfKind(const std::string& file)
{
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    const fs::path path(file);
    const std::string extension = UpperText(path.extension().string());
    std::error_code ec;
    // A bare file name has an empty parent path, so "." is listed instead. The error_code
    // overloads keep a missing or unreadable directory from throwing: the loop ends, and the names
    // found so far, perhaps none, are returned.
    for (fs::directory_iterator it(path.parent_path().empty() ? fs::path(".") : path.parent_path(), ec), end;
         !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (UpperText(it->path().extension().string()) == extension) names.push_back(it->path().string());
    }
    // This order decides what "next" and "previous" mean in PartFileClick. Comparing upper-cased
    // names puts a.dat, B.dat, c.dat in that order, where a plain comparison would put B.dat
    // first.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return UpperText(fs::path(a).filename().string()) < UpperText(fs::path(b).filename().string());
    });
    return names;
}

} // namespace

void TQdx3DAnalysis::PlotButtonClick(QObject* Sender)
{
    VolumesStillLoadedPairs(*this);
    Redraw3DViews(*this, Sender);
}

// Serves both the toggle SpeedButton24 and the button GenerateIndCut. The latter presses the
// toggle first, so the box is shown and the plane computed whatever the state before. Switching
// off hides the box and leaves IndividualCutPlane with its last values.
void TQdx3DAnalysis::IndividualCutClick(QObject* Sender)
{
    const bool generate = Sender == GenerateIndCut;
    if (generate) SpeedButton24->SetDown(true);
    const bool on = SpeedButton24->Down();
    IndCutGroupBox->setVisible(on);
    if (on) {
        IndCutGroupBox->raise();
        const std::array<double, 3> p1{double(IndCutX1->value()), double(IndCutY1->value()), double(IndCutZ1->value())};
        const std::array<double, 3> p2{double(IndCutX2->value()), double(IndCutY2->value()), double(IndCutZ2->value())};
        const std::array<double, 3> p3{double(IndCutX3->value()), double(IndCutY3->value()), double(IndCutZ3->value())};
        // Computed afresh from the nine coordinates whenever the cut is on. Points such as
        // (0,0,0), (1,1,1), (2,2,2) give a = b = c = 0; the message about it comes for the
        // generate button, not when the toggle alone is pressed.
        IndividualCutPlane = PlaneThroughPoints(p1, p2, p3, IndCutTolerance->value());
        // Points on one line give no plane; every voxel then passes, as without the cut.
        if (generate && IndividualCutPlane.a == 0 && IndividualCutPlane.b == 0 && IndividualCutPlane.c == 0)
            ShowErrorAbort("the three points of the individual cut lie on one line - please choose other points");
    }
    Redraw3DViews(*this, Sender);
}

void TQdx3DAnalysis::PickModeClick(QObject* Sender)
{
    CubeCodeColours = UsePickCode->isChecked();
    if (Sender == SpeedPick) {
        // The palette is copied, changed and set back, since the label hands out its palette
        // read-only.
        QPalette palette = ActPickCode->palette();
        palette.setColor(QPalette::WindowText, ColorValueToQColor(PickColor));
        ActPickCode->setPalette(palette);
        ActPickCode->setText(QStringLiteral("pickcode %1").arg(CurrentPickCode));
        PickPanel->setVisible(SpeedPick->Down());
        // The list of codes hangs below the pick panel, so it has to go when the panel goes.
        if (!SpeedPick->Down()) PickCodeRichEdit->setVisible(false);
        FormResize(); // the view area moves by the pick panel, and the views are redrawn
        return;
    }
    Redraw3DViews(*this, Sender);
}

// The views are redrawn for both states of the check box; the line map opens just when it has been
// checked.
void TQdx3DAnalysis::PickProjectionClick(QObject* Sender)
{
    Redraw3DViews(*this, Sender);
    if (!PickShowXYProjection->isChecked()) return;
    LineMapOpening opening;
    opening.Mode = 4;
    // Both start values come first, then both end values: x start, y start, x end, y end.
    opening.Extent = {Volume3DXStart, Volume3DYStart, Volume3DXEnd, Volume3DYEnd};
    LineMapOptions.PickCodeColours3D = UsePickCode->isChecked();
    OpenLineMap(this, opening);
}

void TQdx3DAnalysis::LineMapChoiceClick(QObject*)
{
    // The file names are counted from 1, and the shown count is capped at View3DMaxWindows. Empty
    // names are skipped, so opening.Files can be shorter than the count or stay empty.
    LineMapOpening opening;
    opening.Mode = 2;
    // The 2D files the window shows come chosen; a single 3D file is none of them.
    if (!Volume3DFromSingleFile)
        for (int i = 1; i <= std::min(View3DShownFileCount, View3DMaxWindows); ++i)
            if (!View3DFileNames[static_cast<std::size_t>(i)].empty())
                opening.Files.push_back(View3DFileNames[static_cast<std::size_t>(i)]);
    OpenLineMap(this, opening);
}

// Steps the cut position by moving TrackBar2 in a loop that handles events after each step. The
// other autoscroll buttons therefore re-enter this method while the loop runs and steer it through
// FAutoscrollDirection: 1 forward, -1 backward, 0 stop.
void TQdx3DAnalysis::AutoscrollClick(QObject* Sender)
{
    if (Sender == AutoscrollStop) {
        StopAutoscroll();
        return;
    }
    FAutoscrollDirection = Sender == AutoscrollForward ? 1 : -1;
    (FAutoscrollDirection > 0 ? AutoscrollForward : AutoscrollBackward)->SetDown(true);
    // A loop already running takes the new direction; loops are never nested.
    if (FAutoscrollRunning) return;
    FAutoscrollRunning = true;
    // Cleared at the start, or a cancel left from earlier work would end the scroll after its
    // first step.
    CancelRequested = false;
    // The window may be destroyed while events are handled. The guarded pointer is then null, and
    // the method must return without touching a member.
    const QPointer<TQdx3DAnalysis> self(this);
    while (FAutoscrollDirection != 0) {
        // Read again on each pass, because the user may move the bar between steps. With a maximum
        // of 10 and position 9, forward sets 10, and the next pass finds 10 >= 10 and leaves the
        // loop.
        const int position = TrackBar2->value();
        const bool forward = FAutoscrollDirection > 0;
        if (TrackBar2->isHidden() || !isVisible() ||
            (forward ? position >= TrackBar2->maximum() : position <= TrackBar2->minimum()))
            break;
        TrackBar2->setValue(position + FAutoscrollDirection); // the track bar's change redraws the views
        // Lets "stop", the other direction, a mode button and Cancel run.
        PumpEvents();
        if (!self) return;
        if (CancelRequested) break;
    }
    FAutoscrollRunning = false;
    // Needed when the loop ends at a limit, on a hidden bar or window, or by a cancel: the
    // direction is then still set and a direction button still down.
    StopAutoscroll();
}

// Does not end the loop itself: AutoscrollClick sees the 0 once its event handling returns. Until
// then FAutoscrollRunning stays true, so a direction pressed in between carries on the same loop.
void TQdx3DAnalysis::StopAutoscroll()
{
    FAutoscrollDirection = 0;
    AutoscrollStop->SetDown(true);
}

// Works as a toggle. The list is filled anew at each opening, so the star marks the pick code
// current at that moment.
void TQdx3DAnalysis::PickCodesShowClick(QObject*)
{
    if (!PickCodeRichEdit->isHidden()) {
        PickCodeRichEdit->setVisible(false);
        return;
    }
    PickCodeRichEdit->clear();
    for (int code = 0; code < 100; ++code) {
        // The colour has to be set before append, which gives the new line the current text
        // format. CodeColorIndex turns the code into a place in the colour table; the code itself
        // is not the index.
        PickCodeRichEdit->setTextColor(ColorValueToQColor(CodeColorTable[static_cast<std::size_t>(CodeColorIndex(code))]));
        PickCodeRichEdit->append(QStringLiteral("pickcode %1%2").arg(code).arg(code == CurrentPickCode ? " *" : ""));
    }
    PickCodeRichEdit->setReadOnly(true);
    // Appending leaves the cursor at the end; this brings the list back to code 0.
    PickCodeRichEdit->moveCursor(QTextCursor::Start);
    PickCodeRichEdit->move(PickPanel4->x() + PickCodesShow->x(), PickPanel->y() + PickPanel->height());
    PickCodeRichEdit->setVisible(true);
    PickCodeRichEdit->raise();
}

void TQdx3DAnalysis::GlassClick(QObject*)
{
    if (!DataZoomForm) return;
    if (!StatGlassButton->Down()) {
        DataZoomForm->close();
        return;
    }
    ShowDialogFor(DataZoomForm, this);
    // ViewMouseMove draws into this picture in place and gives up when it is null, so a blank one
    // of the image's present size must exist first.
    DataZoomForm->Image1->NewBlankPicture(DataZoomForm->Image1->width(), DataZoomForm->Image1->height());
    DataZoomForm->Image1->setVisible(true);
}

// Called with the view under the mouse as Sender, so the magnifier shows whichever view the
// pointer is over. Either glass button is enough, but the zoom window must exist and be visible.
void TQdx3DAnalysis::ViewMouseMove(TImage* Sender, int x, int y)
{
    if (!(StatGlassButton->Down() || StatGlassWinButton->Down()) || !DataZoomForm || !DataZoomForm->isVisible()) return;
    // Held by reference, so MagnifyInto changes the zoom window's own picture; the update() below
    // is what gets it repainted.
    QImage& zoom = DataZoomForm->Image1->Picture();
    if (zoom.isNull() || Sender->Picture().isNull()) return;
    MagnifyInto(zoom, Sender->Picture(), MagnifierSourceRect(Sender->Picture().size(), zoom.size(), MagnifierFactor, x, y));
    DataZoomForm->Image1->update();
}

// The directory is read again at each click, so files added or removed meanwhile count. With
// a.dat, b.dat, c.dat and b.dat loaded, next opens c.dat and previous a.dat; next from c.dat does
// nothing, as there is no wrap-around.
void TQdx3DAnalysis::PartFileClick(QObject* Sender)
{
    if (Volume3DFileName[1].empty()) return;
    const std::vector<std::string> files = FilesOfKind(Volume3DFileName[1]);
    const std::string current = UpperText(std::filesystem::path(Volume3DFileName[1]).filename().string());
    // Compares file names without their directory, because the paths in the list are built from
    // the listed directory and may be written differently, for instance with "./" in front.
    const auto at = std::find_if(files.begin(), files.end(), [&](const std::string& f) {
        return UpperText(std::filesystem::path(f).filename().string()) == current;
    });
    if (at == files.end()) return;
    const bool next = Sender == SpeedButton22;
    if (next ? at + 1 == files.end() : at == files.begin()) return; // no file beyond this one
    ShowImported3DFile(next ? *(at + 1) : *(at - 1));
}

void TQdx3DAnalysis::CubeViewClick(QObject*)
{
    if (!N3Dcube1->isChecked()) {
        if (Cube3DForm) Cube3DForm->close();
        return;
    }
    if (!Cube3DForm) {
        // The pointer is not assigned to Cube3DForm here; the lines below rely on the constructor
        // having done that. The form deletes itself on closing, so a later call builds a new one.
        auto* view = new TCube3DForm(this);
        view->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Closing the view unchecks the item (and does what another opener asked for).
    std::function<void()> before = Cube3DForm->OnClosed;
    // The earlier handler is copied before it is replaced, and runs first. The menu item is
    // touched just when Viewer3D is still this window.
    Cube3DForm->OnClosed = OnOwnProfile(this, [this, before] {
        if (before) before();
        if (Viewer3D == this) N3Dcube1->setChecked(false);
    });
    // The mode and the colour choice are put in place before the form is shown and loads its data.
    CubeViewMode = SpeedPick->Down() ? 1 : 0;
    CubeCodeColours = UsePickCode->isChecked();
    ShowDialogFor(Cube3DForm, this);
    Cube3DForm->LoadDataClick();
}

void TQdx3DAnalysis::CubePictureOptionChange(QObject* Sender)
{
    if (View3DCubeMode && !FSettingUp) Redraw3DViews(*this, Sender);
}
