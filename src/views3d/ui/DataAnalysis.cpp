// The analysis window: creation and the handlers of its own controls.

#include "views3d/ui/DataAnalysis.h"
#include "display/ui/WindowProfile.h"

#include "base/TextNumbers.h"
#include "display/Axes.h"
#include "display/DataShowState.h"
#include "display/Hyperbolas.h"
#include "display/Palettes.h"
#include "display/PickFiles.h"
#include "display/PickSaveState.h"
#include "display/ui/DialogControls.h"
#include "display/ui/UnsavedWork.h"
#include "views3d/ui/AnalysisDocument.h"
#include "output/ui/CreateMPEGFile.h"
#include "display/PickDrawing.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/AnalysisState.h"

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSerialPort>
#include <QSignalBlocker>

#include <algorithm>

namespace {
// Builds the 2D analysis window, connects its controls and withdraws it from the shared state when
// it is destroyed. Scroll bar and edit signals go through OnOwnProfile to the handlers, which
// typically change a shared setting and then ask for a new plot. SpeedButton6Click keeps the zoom,
// Reset1Click returns to full view, and FormResize follows a change in the height of the option
// panels. Scrolling stores an offset per panel before drawing, and the rotated display exchanges
// the roles of x and y.
constexpr int DesignWidth = 1100;
constexpr int DesignHeight = 760;
} // namespace

TDataAnalysis::TDataAnalysis(QWidget* owner) : QMainWindow(owner)
{
    setObjectName(QStringLiteral("DataAnalysis"));
    setWindowTitle(QStringLiteral("Zozozor - 2D-dataanalysis"));
    // Free functions such as AnalysisPlotOptionsClosed reach the window through this pointer and
    // test it for null. The destructor clears it again.
    DataAnalysis = this;
    // Every action of the window runs in its own profile (WindowProfile.h).
    new WindowProfile(this, WindowProfile::Start::OpenerProfile);
    // What the window holds unsaved, asked for before the program ends (in the window's profile).
    // (The table asks for its own edits as it closes.)
    TrackUnsavedWork(this, [this] { return AnalysisUnsavedWork(*this, AnalysisPicks | AnalysisHyperbolas); });
    // The window opens at its own full view, whatever zoom another window has.
    AnalysisWindowZoom = FullViewZoom();
    ClientArea = new QWidget(this);
    ClientArea->setObjectName(QStringLiteral("ClientArea"));
    setCentralWidget(ClientArea);
    AnalysisPickView.Exists = true;
    // A source that is already installed is kept.
    if (!PreviewPictureSource()) SetPreviewPictureSource(std::make_unique<AnalysisPreviewPicture>());

    // HyperbolasUnsaved compares the current list with this copy and dereferences it without a
    // test, so it has to exist as long as the window does.
    HyperbolasSaved = std::make_unique<THyperbolaList>(EmptyHyperbolaList());
    BuildMenus();
    BuildToolBar();
    BuildOptionPanels();
    BuildPanels();
    // The connections follow the Build calls because they need the controls to exist.
    ConnectScrollBars();
    connect(PlotscaleEdit, &QLineEdit::editingFinished, this, OnOwnProfile(this, [this] { PlotscaleEditDone(); }));
    connect(PredefinedPalettes, &QComboBox::activated, this, OnOwnProfile(this, [this](int index) { PredefinedPalettesChange(index); }));
    connect(VelocityEdit, &QLineEdit::editingFinished, this, OnOwnProfile(this, [this] { ReadVelocityEdit(*this); }));

    // The design size is cut to the screen, with 40 pixels of height left over: 1024 by 768
    // available gives 1024 by 728. Without a primary screen the design size stands.
    QSize size(DesignWidth, DesignHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size() - QSize(0, 40));
    resize(size);
    if (!AppPalette) SetAnalysisPalette(*this, AppPalette);
    WriteVelocityEdit(*this);
    UpdateAnalysisToolbar(*this, this);
}

TDataAnalysis::~TDataAnalysis()
{
    if (Serial1->isOpen()) Serial1->close();
    // The registration refers to this object and must not outlive it.
    UnregisterMovieFrameSource(this);
    // The cast limits the removal to a source of this window's kind; another kind of source stays
    // installed.
    if (dynamic_cast<AnalysisPreviewPicture*>(PreviewPictureSource())) SetPreviewPictureSource(nullptr);
    // If another analysis window has meanwhile taken over the pointer, the shared state belongs to
    // that one and is left alone.
    if (DataAnalysis == this) {
        DataAnalysis = nullptr;
        AnalysisPickView.Exists = false;
        AnalysisTraceHeaderAxis = TraceHeaderAxisChoice{};
    }
}

void TDataAnalysis::ConnectScrollBars()
{
    // A moved thumb reports TrackCode while it is held and Position when it is let go; a move
    // by the arrows, a page click or a key reports Position. The program sets positions with
    // the bars' signals blocked.
    auto code = [](const QScrollBar* bar) { return bar->isSliderDown() ? ScrollCode::TrackCode : ScrollCode::Position; };
    for (int k = 1; k <= 4; ++k) {
        QScrollBar* ver = VerScrollBar[k];
        QScrollBar* hor = HorScrollBar[k];
        // The handlers take the position by reference, but they read the bar itself, so the local
        // copy only fills the parameter.
        auto vertical = [this, k, ver](ScrollCode c) {
            int position = ver->value();
            if (k == 1) VerScrollBar1Scroll(ver, c, position);
            else if (k == 2) VerScrollBar2Scroll(ver, c, position);
        };
        connect(ver, &QScrollBar::valueChanged, this, OnOwnProfile(this, [ver, vertical, code] { vertical(code(ver)); }));
        // Needed besides valueChanged: during a drag the changes arrive as TrackCode, which the
        // handlers ignore, and letting go need not change the value again. Without this connection
        // a drag would have no effect on the plot.
        connect(ver, &QScrollBar::sliderReleased, this, OnOwnProfile(this, [vertical] { vertical(ScrollCode::Position); }));
        connect(hor, &QScrollBar::valueChanged, this, OnOwnProfile(this, [this, k, hor, code] { HorScrollBarScroll(k, code(hor)); }));
        connect(hor, &QScrollBar::sliderReleased, this, OnOwnProfile(this, [this, k] { HorScrollBarScroll(k, ScrollCode::Position); }));
    }
}

void TDataAnalysis::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormResize(this);
}

void TDataAnalysis::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The panel area is measured once the window has its size.
    MeasureOptionPanelsHeight(*this, OptionPanelsHeight);
    // The old plot size is dropped before FormResize, because the option panels may have changed
    // the room left for the plot.
    PlotHeight = PlotWidth = 0;
    FormResize(this);
}

void TDataAnalysis::SplitButtonClick(QObject* Sender)
{
    auto* button = qobject_cast<TSpeedButton*>(Sender);
    // A click on a button that is already down would release it; this keeps the chosen split
    // pressed. Senders that are not speed buttons give a null cast and are skipped.
    if (button) button->SetDown(true);
    // The three flags are derived from the sender, so at most one is set, and a sender not named
    // here clears them all.
    SplitVertical = Sender == VerticalSplit;
    SplitHorizontal = Sender == HorizontalSplit;
    SplitOverlay = Sender == OverlaySplit || Sender == FourSplit1;
    Reset1Click(Sender);
}

void TDataAnalysis::SpeedButton21Click(QObject* Sender)
{
    // PlotscaleEditDone compares this text with "Wigglemode", so the spelling has to agree in both
    // places.
    PlotMode = SpeedButton21->Down() ? "Wigglemode" : "Pointmode";
    UpdateAnalysisToolbar(*this, Sender);
    SpeedButton6Click(Sender);
}

void TDataAnalysis::PlotscaleEditDone()
{
    const std::string text = EditText(PlotscaleEdit);
    const bool wiggle = PlotMode == "Wigglemode";
    double value = 0.0;
    // Text that is only the beginning of a number is left in the field without a message or a
    // replot.
    if (IsIncompleteNumberText(text)) return;
    // The parse comes first, since value means nothing until it succeeds. Zero and negative scales
    // are refused.
    if (!TryTextToFloat(text, DecimalSeparator, value) || !(value > 0.0)) {
        ShowErrorOK("plot scale: '" + text + "' is not a valid positive number");
        UpdateAnalysisToolbar(*this, PlotscaleEdit);
        return;
    }
    // One field serves four settings, chosen by the plot mode and TraceNormalize. The normalized
    // wiggle scale is a whole number of at least 1: 2.7 becomes 2, and 0.4 becomes 0 and is raised
    // to 1.
    if (wiggle) {
        if (TraceNormalize)
            WiggleScaleTraces = std::max(1, static_cast<int>(value));
        else
            WiggleScale = static_cast<float>(value);
    } else if (TraceNormalize) {
        NormalizedPlotScale = static_cast<float>(value);
    } else {
        PlotScale = static_cast<float>(value);
        // Only the plain point scale updates the colour range; the other three settings leave it.
        UpdateColourRange(false);
    }
    SpeedButton6Click(PlotscaleEdit);
}

void TDataAnalysis::PredefinedPalettesChange(int index)
{
    // The box counts from 0, the palette table from 1. An index of -1, with nothing selected,
    // gives place 0 and is refused.
    const int place = index + 1;
    if (place < 1 || place > PaletteCount) return;
    ActivePalette = place;
    const PaletteRecord& p = PaletteTable[static_cast<std::size_t>(place)];
    // The chosen colours are made active before the window is given AppPalette and replotted.
    SetActivePalette(p.red, p.green, p.blue);
    SetAnalysisPalette(*this, AppPalette);
    SpeedButton6Click(PredefinedPalettes);
}

void TDataAnalysis::HorScrollBarScroll(int k, ScrollCode code)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    // Nothing moves while the thumb is held; the release comes in again as Position.
    if (code == ScrollCode::TrackCode || k < 1 || k > 4) return;
    const std::size_t s = static_cast<std::size_t>(k);
    QScrollBar* bar = HorScrollBar[s];
    // In the rotated display the horizontal bar runs in time, so it works with the y step and the
    // y offset.
    const double offset = (bar->value() - bar->minimum()) * (Rotate90 ? YScrollStep[s] : XScrollStep[s]);
    (Rotate90 ? YScrollOffset[s] : XScrollOffset[s]) = offset;
    // Panel 1 takes the panels along that follow its x zoom.
    const int choice = SecondaryZoomChoice();
    const bool follow = k == 1 && (choice == int(SecondaryZoom::Yes) || choice == int(SecondaryZoom::X));
    if (follow && ShowSecondLine) {
        for (int j = 2; j <= std::min(PanelCount, 4); ++j) {
            const std::size_t t = static_cast<std::size_t>(j);
            // Blocking the signal keeps the panels carried along from calling this handler for
            // themselves.
            QSignalBlocker block(HorScrollBar[t]);
            HorScrollBar[t]->setValue(bar->value());
            (Rotate90 ? YScrollOffset[t] : XScrollOffset[t]) =
                (HorScrollBar[t]->value() - HorScrollBar[t]->minimum()) * (Rotate90 ? YScrollStep[t] : XScrollStep[t]);
        }
    }
    // Panel 1 replots the whole profile, and so does panel 2 when there is no split and no more
    // than two panels. Otherwise only the panel that was scrolled is drawn.
    if (k == 1 || !(SplitVertical || SplitHorizontal || PanelCount > 2))
        OpenAnalysisProfile(*this, Plot2);
    else
        DirectPlotOfPanel(*this, k);
}

void TDataAnalysis::ZoomClick(QObject* Sender)
{
    const WindowZoomScope ownZoom(&AnalysisWindowZoom);
    const float factor = Sender == ZoomIn ? 2.0f : 0.5f;
    // The button is released before the test for a file, so it does not stay down when there is
    // nothing to zoom.
    if (auto* button = qobject_cast<TSpeedButton*>(Sender)) button->SetDown(false);
    if (SlotFileName[1].empty()) return;
    // Zoom out stops at the whole profile.
    const float fx = std::max(factor, 1.0f / std::max(XWindowScale, 1.0f));
    // At scale 1.5, zooming out uses 1/1.5 instead of 0.5 and ends at exactly 1; at scale 4 it
    // uses 0.5 and ends at 2. Zooming in always uses 2, as the limit is at most 1.
    const float fy = std::max(factor, 1.0f / std::max(YWindowScale, 1.0f));
    ApplyZoomAroundPoint(*this, true, 1, fx, fy, SlotPlotXStart[1] + XScrollOffset[1], SlotYMin[1] + YScrollOffset[1]);
}

void TDataAnalysis::CaptureClick(QObject* Sender) { CaptureAnalysisFrame(*this, Sender); }

void TDataAnalysis::SpeedPickClick(QObject* Sender)
{
    // The flag and the panel both follow the button. The panel is shown or hidden before the
    // height is measured, so that the measurement takes in the change.
    PicksShown = SpeedPick->Down();
    PickPanel->setVisible(SpeedPick->Down());
    MeasureOptionPanelsHeight(*this, OptionPanelsHeight);
    PlotHeight = 0;
    FormResize(Sender);
}

void TDataAnalysis::ShowColorBarsClick(QObject* Sender)
{
    MeasureOptionPanelsHeight(*this, OptionPanelsHeight);
    FormResize(Sender);
}

void TDataAnalysis::ImageInfo1Click(QObject* Sender)
{
    // The option area is measured again before the resize, which then lays out the plot with the
    // new height.
    MeasureOptionPanelsHeight(*this, OptionPanelsHeight);
    PlotHeight = 0;
    FormResize(Sender);
}
