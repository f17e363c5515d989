/*
 * Builds the travel-time window, loads pick files into it and keeps its plot in step with the
 * controls. A loaded file goes into AnalysisTravelTimes, ComputeAnalysisRanges derives the axis
 * ranges and shot numbers from it, and RedrawTravelTimes paints the picks into AnalysisBitmap and
 * shows that on Image1. Zoom and reset change the visible range in the shared TravelTimeAnalysis
 * state and then redraw. The free functions reach the window through the global
 * TravelTimeAnalysisForm, so that pointer must be set before they can touch the controls and
 * cleared when the window goes.
 */
#include "modelling/ui/TravelTimeAnalysisForm.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ui/DialogControls.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/ui/WindowProfile.h"
#include "modelling/TravelTimeAnalysis.h"
#include "modelling/ModellingState.h"
#include "modelling/ui/ModellingControls.h"
#include "modelling/ui/ModellingProcedures.h"
#include "display/ui/FormHelpers.h"
#include "picks/ui/IntChoiceForm.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "state/GlobalSettings.h"
#include "state/PlotSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Label and pattern pairs separated by bars, shared by both load commands.
std::string PickFileFilter() { return "pick files(*.pck)|*.pck|all files(*.*)|*.*"; }

} // namespace

// Works in a fixed order: create every control, publish the window in the global pointer, connect
// the handlers, then fill the number edits. Defaults such as the preselected radio items are set
// before the handlers are connected, so they cause no redraw of a half-built window.
TTravelTimeAnalysisForm::TTravelTimeAnalysisForm(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("TravelTimeAnalysisForm"));
    setWindowTitle(QStringLiteral("traveltime analysis"));
    resize(1000, 700);
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    loadtraveltimes1 = NewModellingAction(file, "loadtraveltimes1", "load &traveltimes");
    loadsecondtraveltimes1 = NewModellingAction(file, "loadsecondtraveltimes1", "load &second traveltimes");
    copytoclipboard1 = NewModellingAction(file, "copytoclipboard1", "copy &to clipboard");
    QMenu* view = menuBar()->addMenu(QStringLiteral("&View"));
    showtraveltimepoints1 = NewModellingAction(view, "showtraveltimepoints1", "show traveltimepoints", true, true);
    showtraveltimelines1 = NewModellingAction(view, "showtraveltimelines1", "show traveltimelines", true, true);
    secondtraveltimes1 = NewModellingAction(view, "secondtraveltimes1", "second traveltimes", true, false);
    showcombinedpicks1 = NewModellingAction(view, "showcombinedpicks1", "combined picks", true, true);
    view->addSeparator();
    showpickxyprojection1 = NewModellingAction(view, "showpickxyprojection1", "pick xy-projection", true, false);
    QMenu* plot = menuBar()->addMenu(QStringLiteral("&Plot"));
    Reset1 = NewModellingAction(plot, "Reset1", "&Reset");
    plotoptions1 = NewModellingAction(plot, "plotoptions1", "plot &options");

    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* tools = new QHBoxLayout;
    outer->addLayout(tools);
    auto speed = [central](const char* name, const char* caption, const char* hint, int group) {
        auto* b = new TSpeedButton(QString::fromLatin1(name), QString::fromLatin1(hint), group, central);
        b->setText(QString::fromLatin1(caption));
        return b;
    };
    ResetPlotButton = speed("ResetPlotButton", "reset", "resets the zoom and replots the traveltimes", 0);
    CopyToClipboardButton = speed("CopyToClipboardButton", "copy", "copy traveltimes to clipboard", 3);
    SpeedCombine = speed("SpeedCombine", "combine", "combine forward and reverse curves", 4);
    SpeedAssign = speed("SpeedAssign", "assign", "assign picks to the layer", 5);
    SpeedChange = speed("SpeedChange", "change", "mark picks", 6);
    for (QWidget* w : {static_cast<QWidget*>(ResetPlotButton), static_cast<QWidget*>(CopyToClipboardButton),
                       static_cast<QWidget*>(SpeedCombine), static_cast<QWidget*>(SpeedAssign),
                       static_cast<QWidget*>(SpeedChange)})
        tools->addWidget(w);
    auto edit = [central, tools](const char* name, const char* caption) {
        tools->addWidget(new QLabel(QString::fromLatin1(caption), central));
        QLineEdit* e = NewLineEdit(central, name, "0");
        e->setFixedWidth(50);
        tools->addWidget(e);
        return e;
    };
    LayerNumberEdit = edit("LayerNumberEdit", "layer");
    ForwardShotNoEdit = edit("ForwardShotNoEdit", "forward shot");
    ReverseShotNoEdit = edit("ReverseShotNoEdit", "reverse shot");
    PickUseLayerShowColorsBox = NewCheckBox(central, "PickUseLayerShowColorsBox", "colored");
    ShowOriginalBox = NewCheckBox(central, "ShowOriginalBox", "show original");
    CombinePicksGroup =
        NewRadioGroup(central, "CombinePicksGroup", "combine picks", {"automatic combine", "manual combine"}, 2);
    CombinePicksGroup->SetItemIndex(0);
    SetRemoveGroup = NewRadioGroup(central, "SetRemoveGroup", "", {"set", "remove"}, 2);
    SetRemoveGroup->SetItemIndex(0);
    AssignLayerButton = NewButton(central, "AssignLayerButton", "assign layer");
    AssignShotButton = NewButton(central, "AssignShotButton", "assign shot");
    CombineForwardButton = NewButton(central, "CombineForwardButton", "forward");
    CombineReverseButton = NewButton(central, "CombineReverseButton", "reverse");
    // The picks' controls in a second row: in one row the bar is wider than a 1600-pixel screen.
    tools->addStretch(1);
    auto* pickTools = new QHBoxLayout;
    outer->addLayout(pickTools);
    for (QWidget* w : {static_cast<QWidget*>(PickUseLayerShowColorsBox), static_cast<QWidget*>(ShowOriginalBox),
                       static_cast<QWidget*>(CombinePicksGroup), static_cast<QWidget*>(SetRemoveGroup),
                       static_cast<QWidget*>(AssignLayerButton), static_cast<QWidget*>(AssignShotButton),
                       static_cast<QWidget*>(CombineForwardButton), static_cast<QWidget*>(CombineReverseButton)})
        pickTools->addWidget(w);
    pickTools->addStretch(1);
    auto* grid = new QGridLayout;
    // The stretch of 1 gives the plot the spare height; the two tool rows above keep their own.
    outer->addLayout(grid, 1);
    Image1 = new TImage(central);
    Image1->setObjectName(QStringLiteral("Image1"));
    VerScrollBar = new QScrollBar(Qt::Vertical, central);
    VerScrollBar->setObjectName(QStringLiteral("VerScrollBar"));
    HorScrollBar = new QScrollBar(Qt::Horizontal, central);
    HorScrollBar->setObjectName(QStringLiteral("HorScrollBar"));
    VerScrollBar->setRange(0, 0);
    HorScrollBar->setRange(0, 0);
    grid->addWidget(Image1, 0, 0);
    grid->addWidget(VerScrollBar, 0, 1);
    grid->addWidget(HorScrollBar, 1, 0);

    // Set only now because the free functions use the controls without checking them, and set
    // before the end of the constructor because ShowAnalysisNumbers and ReadAnalysisNumbers return
    // at once while it is null.
    TravelTimeAnalysisForm = this;
    InstallModellingPreviewPictures();

    // Assigning picks to layers and shots, combining forward and reverse curves by hand and
    // marking picks with the mouse are not offered: the window shows the picks as loaded.
    for (QWidget* w : {static_cast<QWidget*>(AssignLayerButton), static_cast<QWidget*>(AssignShotButton),
                       static_cast<QWidget*>(CombineForwardButton), static_cast<QWidget*>(CombineReverseButton),
                       static_cast<QWidget*>(SpeedChange), static_cast<QWidget*>(SetRemoveGroup)})
        DisableUnofferedControl(w);
    ResetPlotButton->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ResetPlotButtonClick(); });
    CopyToClipboardButton->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { CopyToClipboardButtonClick(); });
    // The handler does not look at the button: RedrawTravelTimes reads the Down state of all three
    // through ReadAnalysisSwitches.
    for (TSpeedButton* b : {SpeedCombine, SpeedAssign, SpeedChange}) b->OnClick = OnOwnProfile(this, [](TSpeedButton*) { RedrawTravelTimes(); });
    connect(Reset1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { ResetPlotButtonClick(); }));
    connect(copytoclipboard1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { CopyToClipboardButtonClick(); }));
    connect(loadtraveltimes1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { LoadTravelTimesClick(); }));
    connect(loadsecondtraveltimes1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { LoadSecondTravelTimesClick(); }));
    connect(plotoptions1, &QAction::triggered, this, OnOwnProfileAction(this, [this] {
        if (!PlotOptions) return;
        PlotOptions->FormShow(this);
        PlotOptionsTarget = 6;
        ShowDialogFor(PlotOptions, this);
        CloseWithWindow(PlotOptions, this);
    }));
    // The signal triggered comes from a user's choice, not from setChecked, so code that sets one
    // of these items must redraw by itself, as LoadSecondTravelTimesClick does.
    for (QAction* a : {showtraveltimepoints1, showtraveltimelines1, secondtraveltimes1, showcombinedpicks1})
        connect(a, &QAction::triggered, this, OnOwnProfileAction(this, [] { RedrawTravelTimes(); }));
    connect(showpickxyprojection1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { PickProjectionClick(); }));
    for (QCheckBox* b : {PickUseLayerShowColorsBox, ShowOriginalBox})
        connect(b, &QCheckBox::clicked, this, OnOwnProfile(this, [] { RedrawTravelTimes(); }));
    // Puts the stored numbers back into the edits before the redraw, so a typed number that was
    // not yet taken over is dropped here.
    connect(CombinePicksGroup, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [] {
        ShowAnalysisNumbers();
        RedrawTravelTimes();
    }));
    // editingFinished comes with Enter or when the edit loses focus, not with each key, so a
    // half-typed number is not read. All three edits are read whichever one was finished.
    for (QLineEdit* e : {LayerNumberEdit, ForwardShotNoEdit, ReverseShotNoEdit})
        connect(e, &QLineEdit::editingFinished, this, OnOwnProfile(this, [] {
            ReadAnalysisNumbers();
            RedrawTravelTimes();
        }));
    // Only the left button starts a zoom. The start point is kept in pixels of Image1, and the
    // rubber band is made once, on the first drag, as a child of Image1, which deletes it.
    Image1->OnMouseDown = OnOwnProfile(this, [this](TImage*, Qt::MouseButton button, int x, int y) {
        if (button != Qt::LeftButton) return;
        FZooming = true;
        FZoomStart = QPoint(x, y);
        if (!FRubberBand) FRubberBand = new QRubberBand(QRubberBand::Rectangle, Image1);
        FRubberBand->setGeometry(QRect(FZoomStart, QSize()));
        FRubberBand->show();
    });
    // Normalized, because a drag up or to the left would otherwise give a rectangle of negative
    // size.
    Image1->OnMouseMove = OnOwnProfile(this, [this](TImage*, int x, int y) {
        if (FZooming && FRubberBand) FRubberBand->setGeometry(QRect(FZoomStart, QPoint(x, y)).normalized());
    });
    // FZooming is cleared before the zoom, so later mouse moves no longer change the band. A plain
    // click also arrives here, but ZoomToPixels ignores it as too small.
    Image1->OnMouseUp = OnOwnProfile(this, [this](TImage*, Qt::MouseButton, int x, int y) {
        if (!FZooming) return;
        FZooming = false;
        if (FRubberBand) FRubberBand->hide();
        ZoomToPixels(FZoomStart.x(), FZoomStart.y(), x, y);
    });
    // The order matters: the edits were created with the text "0", so reading them first would
    // overwrite the layer and shot numbers kept in TravelTimeAnalysis with zeros.
    ShowAnalysisNumbers();
    ReadAnalysisNumbers();
}

TTravelTimeAnalysisForm::~TTravelTimeAnalysisForm()
{
    // Must come before the removal below, which keeps the preview source as long as either window
    // pointer is set. The comparison leaves the pointer alone if it refers to another window.
    if (TravelTimeAnalysisForm == this) TravelTimeAnalysisForm = nullptr;
    RemoveModellingPreviewPictures();
}

void TTravelTimeAnalysisForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Deferred until control returns to the event loop, so that the layout has settled and Image1
    // has the size the redraw reads. With this window as its context, the timer does not fire once
    // the window is destroyed.
    QTimer::singleShot(0, this, OnOwnProfile(this, [] { RedrawTravelTimes(); }));
}

bool TTravelTimeAnalysisForm::LoadTravelTimes(const std::string& fileName)
{
    // Reads into a local set, so a failed read leaves the current picks, ranges and plot as they
    // were.
    PickSet picks;
    bool error = false;
    ReadPickFile(picks, error, fileName);
    if (error) return false;
    AnalysisTravelTimes = std::move(picks);
    TravelTimeAnalysis.ReductionVelocity = AnalysisReductionVelocity();
    // This call also numbers the shots and redraws, so callers need no redraw of their own.
    ComputeAnalysisRanges(AnalysisTravelTimes, true);
    return true;
}

void TTravelTimeAnalysisForm::PickProjectionClick()
{
    // The item also triggers when the user unchecks it; only checking it opens the map.
    if (!showpickxyprojection1->isChecked()) return;
    LineMapOpening opening;
    opening.Mode = 6;
    // Hands over the address of the shared set, not a copy made here.
    opening.Picks = &AnalysisTravelTimes;
    OpenLineMap(this, opening);
}

void TTravelTimeAnalysisForm::LoadTravelTimesClick()
{
    const std::vector<std::string> files =
        ShowFileDialog({FileDialogKind::Open, "load traveltimes", PickFileFilter(), ProjectDirectory, ""});
    // An empty list means no file was chosen. The result is not needed: on failure the old plot
    // simply stays.
    if (!files.empty()) LoadTravelTimes(files.front());
}

void TTravelTimeAnalysisForm::LoadSecondTravelTimesClick()
{
    const std::vector<std::string> files =
        ShowFileDialog({FileDialogKind::Open, "load second traveltimes", PickFileFilter(), ProjectDirectory, ""});
    if (files.empty()) return;
    PickSet picks;
    bool error = false;
    ReadPickFile(picks, error, files.front());
    if (error) return;
    // Replaced only after a successful read. No ranges are computed for this set, so it is plotted
    // on the axes derived from the first one.
    SecondTravelTimes = std::move(picks);
    // Checked before the redraw, which copies the state of this item into the SecondSet switch.
    secondtraveltimes1->setChecked(true);
    RedrawTravelTimes();
}

void TTravelTimeAnalysisForm::ZoomToPixels(int x1, int y1, int x2, int y2)
{
    TravelTimeAnalysisState& a = TravelTimeAnalysis;
    // Written as a negated "greater than" test so that a NaN scale is refused as well as zero or a
    // negative one. Drags under 3 pixels in either direction are ignored, which keeps a click from
    // zooming to almost nothing.
    if (!(a.DistancePerPixel > 0 && a.TimePerPixel > 0) || std::abs(x2 - x1) < 3 || std::abs(y2 - y1) < 3) return;
    // Pixel to distance within the range now visible, so zooms can be nested. With DistanceMin
    // 100, LeftMargin 50 and 0.5 per pixel, a drag from x = 150 to 350 gives the distances 150 to
    // 250.
    const auto distance = [&](int x) { return a.DistanceMin + float(x - a.LeftMargin) * a.DistancePerPixel; };
    const auto time = [&](int y) {
        int r = y - a.TopMargin;
        // With the axis flipped, time grows upwards, so the row is counted from the bottom of the
        // plot: with PlotHeight 400 and TopMargin 0, y = 100 becomes 300.
        if (FlipYAxis) r = a.PlotHeight - r;
        return a.TimeMin + float(r) * a.TimePerPixel;
    };
    // All four limits are computed before any is stored, because the lambdas read DistanceMin and
    // TimeMin through the reference; storing d1 first would shift d2.
    const float d1 = distance(std::min(x1, x2)), d2 = distance(std::max(x1, x2));
    const float t1 = time(y1), t2 = time(y2);
    a.DistanceMin = d1;
    a.DistanceMax = d2;
    // Which of the two times is smaller depends on the drag direction and on FlipYAxis, so they
    // are sorted here. The Full ranges stay untouched for the reset.
    a.TimeMin = std::min(t1, t2);
    a.TimeMax = std::max(t1, t2);
    RedrawTravelTimes();
}

void TTravelTimeAnalysisForm::ResetPlotButtonClick(QObject*)
{
    TravelTimeAnalysisState& a = TravelTimeAnalysis;
    // Takes over what is typed in the edits first, as ShowAnalysisNumbers below rewrites them from
    // the stored values.
    ReadAnalysisNumbers();
    a.DistanceMin = a.FullDistanceMin;
    a.DistanceMax = a.FullDistanceMax;
    a.TimeMin = a.FullTimeMin;
    a.TimeMax = a.FullTimeMax;
    ShowAnalysisNumbers();
    ResetPlotButton->SetDown(false);
    HorScrollBar->setMaximum(0);
    VerScrollBar->setMaximum(0);
    // After a change of plot options the stored full range may no longer fit, so the reduction
    // velocity is fetched again and the ranges are derived anew from the picks. The flag is then
    // cleared, and later resets just restore the full range.
    if (AnalysisPlotOptionsChanged) {
        a.ReductionVelocity = AnalysisReductionVelocity();
        ComputeAnalysisRanges(AnalysisTravelTimes, true);
        AnalysisPlotOptionsChanged = false;
    }
    RedrawTravelTimes();
}

void TTravelTimeAnalysisForm::CopyToClipboardButtonClick(QObject*)
{
    CopyToClipboardButton->SetDown(true);
    // Copies the last drawn picture, not the screen, so it has the size of Image1 at the last
    // redraw. The print preview calls this method too and reads the image back from the clipboard.
    QGuiApplication::clipboard()->setImage(AnalysisBitmap);
    CopyToClipboardButton->SetDown(false);
}

// ---------------------------------------------------------------------------------------

void ReadAnalysisSwitches()
{
    TTravelTimeAnalysisForm* f = TravelTimeAnalysisForm;
    if (!f) return;
    TravelTimeAnalysisSwitches& v = TravelTimeAnalysisView;
    v.Crosses = f->showtraveltimepoints1->isChecked();
    v.Lines = f->showtraveltimelines1->isChecked();
    v.SecondSet = f->secondtraveltimes1->isChecked();
    v.CombinedPicks = f->showcombinedpicks1->isChecked();
    v.ColourByShot = f->PickUseLayerShowColorsBox->isChecked();
    v.CombineMode = f->SpeedCombine->Down();
    // Index 1 is "manual combine", the second item given to NewRadioGroup, and index 0 of
    // SetRemoveGroup below is "set"; reordering those captions would change what these switches
    // mean.
    v.ManualCombine = f->CombinePicksGroup->ItemIndex() == 1;
    v.ShowOriginal = f->ShowOriginalBox->isChecked();
    v.LayerMarking = f->SpeedAssign->Down();
    v.PickMarking = f->SpeedChange->Down();
    v.SetMarks = f->SetRemoveGroup->ItemIndex() == 0;
}

void ComputeAnalysisRanges(PickSet& picks, bool reset)
{
    // These two steps run even without a window; only the redraw needs one. It comes last so that
    // it uses the new ranges, and it draws AnalysisTravelTimes whatever set was passed in.
    ComputeAnalysisRangeValues(picks, reset);
    NumberShots(picks, reset, ModUseCodeForTravelTimeDiscrimationChecked);
    RedrawTravelTimes();
}

void RedrawTravelTimes()
{
    TTravelTimeAnalysisForm* f = TravelTimeAnalysisForm;
    if (!f) return;
    TravelTimeAnalysisState& a = TravelTimeAnalysis;
    ReadAnalysisSwitches();
    // Cleared on every redraw because ShowAxis and FlipYAxis may have changed since the last one,
    // and only one of the top and bottom margins is set below.
    a.LeftMargin = a.TopMargin = a.BottomMargin = a.RightMargin = 0;
    if (ShowAxis) {
        a.LeftMargin = ModellingAxisMarginX();
        (FlipYAxis ? a.BottomMargin : a.TopMargin) = ModellingAxisMarginY();
    }
    const int w = f->Image1->width(), h = f->Image1->height();
    a.PlotWidth = w - a.RightMargin - a.LeftMargin;
    a.PlotHeight = h - a.TopMargin - a.BottomMargin;
    // Keeps the divisions from a zero or negative size. If the margins leave no room, the old
    // scales and bitmap stay and the old picture is shown again.
    if (a.PlotWidth > 0 && a.PlotHeight > 0) {
        // Units per pixel of the plot area without margins: an image 900 wide with a left margin
        // of 50 leaves 850 pixels, so a range of 0 to 425 gives 0.5.
        a.DistancePerPixel = (a.DistanceMax - a.DistanceMin) / float(a.PlotWidth);
        a.TimePerPixel = (a.TimeMax - a.TimeMin) / float(a.PlotHeight);
        a.FullDistancePerPixel = (a.FullDistanceMax - a.FullDistanceMin) / float(a.PlotWidth);
        a.FullTimePerPixel = (a.FullTimeMax - a.FullTimeMin) / float(a.PlotHeight);
        // A new image each time, since the size may have changed. It must be filled because QImage
        // leaves new pixels uninitialized.
        f->AnalysisBitmap = QImage(w, h, QImage::Format_RGB32);
        f->AnalysisBitmap.fill(Qt::white);
        // The painter ends with this block, before the finished bitmap is handed to Image1.
        QPainter canvas(&f->AnalysisBitmap);
        PlotTravelTimes(canvas, AnalysisTravelTimes, w, h);
    }
    if (!f->AnalysisBitmap.isNull()) f->Image1->SetPicture(f->AnalysisBitmap);
}

void ReadAnalysisNumbers()
{
    TTravelTimeAnalysisForm* f = TravelTimeAnalysisForm;
    if (!f) return;
    TravelTimeAnalysisState& a = TravelTimeAnalysis;
    // A text that is no number keeps its value; the user sees it again in the edit.
    const auto read = [](QLineEdit* e, int& value) {
        try {
            // Converts into a copy, so the stored number changes only after the whole conversion
            // has succeeded. The message names the edit, as the three share this code.
            std::int32_t v = value;
            StrToIntVar(EditText(e), v);
            value = v;
        } catch (const ConversionError& error) {
            ShowErrorAbort(std::string(error.what()) + " (" + e->objectName().toStdString() + ")");
        }
    };
    read(f->LayerNumberEdit, a.LayerNumber);
    read(f->ForwardShotNoEdit, a.ForwardShot);
    read(f->ReverseShotNoEdit, a.ReverseShot);
}

void ShowAnalysisNumbers()
{
    TTravelTimeAnalysisForm* f = TravelTimeAnalysisForm;
    if (!f) return;
    const TravelTimeAnalysisState& a = TravelTimeAnalysis;
    // The reverse of ReadAnalysisNumbers: the stored numbers replace any text in the edits,
    // including text that has not been read yet.
    SetEditText(f->LayerNumberEdit, std::to_string(a.LayerNumber));
    SetEditText(f->ForwardShotNoEdit, std::to_string(a.ForwardShot));
    SetEditText(f->ReverseShotNoEdit, std::to_string(a.ReverseShot));
}
