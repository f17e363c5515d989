// The main window's interaction: mouse read-outs, magnifier and rectangle zoom on the plot,
// zoom steps, scrolling and autoscroll, copying the window to the clipboard, the fonts, the
// keys of the plot window and the menu commands that show other windows.

#include "display/ui/DataShow.h"
#include "display/ui/WindowProfile.h"

#include "base/Progress.h"
#include "base/SharedState.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "display/ui/DataZoomForm.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/GlobalSettingsForm.h"
#include "display/LayerShow.h"
#include "display/ui/MainForms.h"
#include "state/MainWindowState.h"
#include "display/MouseReadout.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "headers/ui/FileHeaderForm.h"
#include "import/ui/DataImportForm.h"
#include "platform/AnsiText.h"
#include "platform/FontDialogs.h"
#include "platform/MessageDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>

#include <cmath>
#include <cstdlib>

namespace {

// The colour of the tool-bar buttons' face, as the colour bar's background on screen.
constexpr ColorValue ButtonFaceColour = 0x8000000Fu;

void SetLine(QListWidget* list, int row, const std::string& text)
{
    if (QListWidgetItem* item = list->item(row)) {
        const QString t = AnsiToQString(text);
        if (item->text() != t) item->setText(t);
    }
}

void SetBarPosition(QScrollBar* bar, int position)
{
    const QSignalBlocker quiet(bar);
    bar->setValue(position);
}

void SetBarMaximum(QScrollBar* bar, int maximum)
{
    const QSignalBlocker quiet(bar);
    bar->setMaximum(std::max(bar->minimum(), maximum));
}

// The start of a layer show's model along the profile (distance) or in depth: the scroll
// offsets of a layer show are positions in the model, scroll position 0 its start.
double LayerShowStart(bool distance)
{
    float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    ReadLayerModelFile(LayerShowFileName, xMin, xMax, yMin, yMax);
    return distance ? xMin : yMin;
}

// The scroll offset of a scroll bar's position: from the profile's start, or in a layer show
// from the model's start.
double OffsetOfPosition(const QScrollBar* bar, double step, bool distance)
{
    const double origin = LayerShowMode ? LayerShowStart(distance) : 0.0;
    return origin + (bar->value() - bar->minimum()) * step;
}

// The data units per scroll-bar position of a layer show's range at the window scale.
double LayerShowScrollStep(double range, float windowScale, const QScrollBar* bar)
{
    const int positions = bar->maximum() - bar->minimum();
    if (positions <= 0 || windowScale <= 0) return 0.0;
    return (range - range / windowScale) / positions;
}

FontDialogFont ToDialogFont(const PlotFont& f)
{
    return {f.Name, f.Size, f.Color, f.Bold, f.Italic, f.Underline, f.StrikeOut};
}

void FromDialogFont(PlotFont& f, const FontDialogFont& d)
{
    f.Name = d.Name;
    f.Size = d.Size;
    f.Color = d.Color;
    f.Bold = d.Bold;
    f.Italic = d.Italic;
    f.Underline = d.Underline;
    f.StrikeOut = d.StrikeOut;
}

} // namespace

void TDataShow::ShowNonModal(QWidget* form)
{
    if (!form) return;
    // The form acts on the main window's profile (the header form on its file's header).
    ShowDialogFor(form, FProfile);
}

// --- Mouse on the plot ------------------------------------------------------------------

void TDataShow::Image1MouseDown(Qt::MouseButton, int x, int y)
{
    if (!ZoomModeActive) return;
    ZoomStartX = ZoomLastX = x;
    ZoomStartY = ZoomLastY = y;
    ZoomDragging = true;
}

void TDataShow::Image1MouseMove(int x, int y)
{
    // The read-out of the main window's own profile, whatever another window shows.
    const OwnProfileScope own(*this);
    const bool amplitudes = ShowAmplitudes->isChecked();
    const DataPosition p = PixelToDataPosition(x, y, 1, amplitudes, MainPlotGeometry);
    SetLine(ShowCoordinates, 0, CoordinateLineText("x: ", p.Horizontal));
    SetLine(ShowCoordinates, 1, CoordinateLineText("y: ", p.Vertical));
    // A layer show is drawn by depth: its vertical position is the depth itself.
    const float depth = LayerShowMode ? p.Vertical : p.Depth;
    SetLine(ShowDepthAmplitude, 1, ShowDepthAxis ? CoordinateLineText("d: ", depth) : std::string());
    SetLine(ShowDepthAmplitude, 0, amplitudes ? AmplitudeLineText(p.Amplitude) : std::string());

    if (MagnifierActive && DataZoomForm && DataZoomForm->isVisible()) {
        DataZoomForm->raise();
        QImage& zoom = DataZoomForm->Image1->Picture();
        MagnifyInto(zoom, Image1->Picture(),
                    MagnifierSourceRect(Image1->Picture().size(), zoom.size(), MagnifierFactor, x, y));
        DataZoomForm->Image1->update();
    }

    if (ZoomModeActive && ZoomDragging) {
        DrawRubberBand(ZoomStartX, ZoomStartY, ZoomLastX, ZoomLastY); // erases the previous one
        DrawRubberBand(ZoomStartX, ZoomStartY, x, y);
    }
    ZoomLastX = x;
    ZoomLastY = y;
}

void TDataShow::DrawRubberBand(int x1, int y1, int x2, int y2)
{
    // Drawn inverting, so that the same rectangle drawn again restores the picture; a
    // rectangle without extent is never drawn (nor erased).
    QImage& picture = Image1->Picture();
    if ((x1 == x2 && y1 == y2) || picture.isNull()) return;
    if (picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32_Premultiplied)
        picture = picture.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::RasterOp_NotSourceXorDestination);
    painter.setPen(QPen(Qt::black, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(x1, y1), QPoint(x2, y2)).normalized());
    painter.end();
    Image1->update();
}

void TDataShow::Image1MouseUp(Qt::MouseButton, int, int)
{
    if (!ZoomModeActive || !ZoomDragging) return;
    const OwnProfileScope own(*this);
    DrawRubberBand(ZoomStartX, ZoomStartY, ZoomLastX, ZoomLastY);
    ZoomDragging = false;
    ZoomModeActive = false;
    SpeedButton9->SetDown(false);
    WorkingInfo->setText(QString());

    const int dx = std::abs(ZoomLastX - ZoomStartX);
    const int dy = std::abs(ZoomLastY - ZoomStartY);
    if (dx > 0 && dy > 0) {
        // The corner where the new view starts: the left edge, and the top edge (the bottom
        // one when the time axis runs upwards).
        const int cornerX = std::min(ZoomStartX, ZoomLastX);
        const int cornerY = FlipYAxis ? std::max(ZoomStartY, ZoomLastY) : std::min(ZoomStartY, ZoomLastY);
        const DataPosition corner = PixelToDataPosition(cornerX, cornerY, 1, false, MainPlotGeometry);
        const QSize image = Image1->Picture().size();
        const float rhelpx = static_cast<float>(image.width() - PlotMarginLeft - PlotMarginRight) / static_cast<float>(dx);
        const float rhelpy = static_cast<float>(image.height() - PlotMarginTop - PlotMarginBottom) / static_cast<float>(dy);
        GenerateNewPlotScaleAndPlotData(rhelpx, rhelpy, corner.Horizontal, corner.Vertical, true);
    }
    ZoomLastX = 0;
    ZoomLastY = 0;
}

// --- Zoom -------------------------------------------------------------------------------

void TDataShow::SpeedButton9Click(QObject*)
{
    if (PixelPlotMode) {
        ShowMessageDialog(MessageKind::Warning, "manual zooming not allowed for pointmode PixelsPerTrace", mbOK);
        SpeedButton9->SetDown(false);
        return;
    }
    ZoomModeActive = true;
    SpeedButton9->SetDown(true);
    WorkingInfo->setText(QStringLiteral("Choose zoom range in primary line using the left mouse key"));
}

void TDataShow::SpeedButton12Click(QObject* Sender)
{
    const OwnProfileScope own(*this);
    const double a = Sender == SpeedButton13 ? -1.0 : 1.0;
    if (PixelPlotMode) {
        PixelsPerTraceFactor = static_cast<float>(PixelsPerTraceFactor + PixelsPerTraceFactor * a * 0.1);
    } else {
        XWindowScale = static_cast<float>(XWindowScale + XWindowScale * a * 0.1);
        YWindowScale = static_cast<float>(YWindowScale + YWindowScale * a * 0.1);
    }
    XWindowScale = std::max(XWindowScale, 1.0f);
    YWindowScale = std::max(YWindowScale, 1.0f);
    GenerateNewPlotScaleAndPlotData(0.0f, 0.0f, static_cast<float>(MainPlotGeometry.ScrollOffsetX),
                                    static_cast<float>(MainPlotGeometry.ScrollOffsetY), false);
    SpeedButton12->SetDown(false);
    SpeedButton13->SetDown(false);
}

void TDataShow::GenerateNewPlotScaleAndPlotData(float rhelpx, float rhelpy, float ActX, float ActY,
                                                bool GenerateNewActValues)
{
    PlotViewState& view = MainPlotGeometry;
    if (GenerateNewActValues) {
        view.ScrollOffsetX = 0;
        SetBarPosition(ScrollBar1, 0);
        view.ScrollOffsetY = 0;
        SetBarPosition(ScrollBar2, 0);
    }
    const bool rotated = Rotate90 && !LayerShowMode;
    // Along the profile and in time: the scroll bars swap with a rotated display.
    QScrollBar* alongBar = rotated ? ScrollBar2 : ScrollBar1;
    QScrollBar* timeBar = rotated ? ScrollBar1 : ScrollBar2;
    if (GenerateNewActValues) {
        XWindowScale *= rotated ? rhelpy : rhelpx;
        YWindowScale *= rotated ? rhelpx : rhelpy;
    }
    SetBarMaximum(alongBar, RoundToInt(ScrollSize * static_cast<double>(XWindowScale)));
    // The data position of the new view's corner: distance and time whatever the orientation.
    const float distance = rotated ? ActY : ActX;
    const float time = rotated ? ActX : ActY;

    if (LayerShowMode) {
        // A layer show keeps positions in the model as its scroll offsets.
        view.ScrollOffsetX = ActX;
        view.ScrollOffsetY = ActY;
        float xMin = 0, xMax = 0, yMin = 0, yMax = 0;
        ReadLayerModelFile(LayerShowFileName, xMin, xMax, yMin, yMax);
        view.ScrollStepX = LayerShowScrollStep(double(xMax) - xMin, XWindowScale, ScrollBar1);
        if (view.ScrollStepX > 0)
            SetBarPosition(ScrollBar1, RoundToInt((ActX - xMin) / view.ScrollStepX) + ScrollBar1->minimum());
        view.ScrollStepY = LayerShowScrollStep(double(yMax) - yMin, YWindowScale, ScrollBar2);
        if (view.ScrollStepY > 0)
            SetBarPosition(ScrollBar2, RoundToInt((ActY - yMin) / view.ScrollStepY) + ScrollBar2->minimum());
        ResetAndPlotLayerShow(false);
        return;
    }
    SetupMainPlotScale(false);
    if (view.ScrollStepX > 0) {
        view.ScrollOffsetX = GenerateNewActValues ? distance - SlotPlotXStart[1] : ActX;
        SetBarPosition(alongBar, RoundToInt(view.ScrollOffsetX / view.ScrollStepX) + alongBar->minimum());
    }
    if (view.ScrollStepY > 0) {
        view.ScrollOffsetY = GenerateNewActValues ? time - SlotYMin[1] : ActY;
        SetBarPosition(timeBar, RoundToInt(view.ScrollOffsetY / view.ScrollStepY) + timeBar->minimum());
    }
    PlotMainWindow(1, 0, 0, 0, false);
}

void TDataShow::Reset1Click(QObject*)
{
    const OwnProfileScope own(*this);
    ResetButton->SetDown(true);
    XWindowScale = YWindowScale = PixelsPerTraceFactor = PixelsPerSampleFactor = 1.0f;
    GenerateBoxSizes(true);
    load1Click(Reset1);
    SetBarMaximum(ProfileScrollBar(), RoundToInt(ScrollSize * static_cast<double>(XWindowScale)));
    ResetButton->SetDown(false);
}

void TDataShow::Plot2Click(QObject*)
{
    const OwnProfileScope own(*this);
    ReplotButton->SetDown(true);
    if (LayerShowMode) {
        ResetAndPlotLayerShow(false);
    } else {
        GenerateBoxSizes(false);
        if (PlotOptions && PlotOptions->isVisible())
            PlotMainWindow(0, 0, 1, 0, false);
        else
            PlotMainWindow(1, 0, 0, 0, false);
    }
    ReplotButton->SetDown(false);
}

// --- Scrolling --------------------------------------------------------------------------

QScrollBar* TDataShow::ProfileScrollBar() const { return Rotate90 && !LayerShowMode ? ScrollBar2 : ScrollBar1; }

void TDataShow::ScrollBar1Change(int)
{
    if (ProfileScrollBar() == ScrollBar1)
        ScrollAlongProfile(ScrollBar1);
    else
        ScrollInTime(ScrollBar1);
}

void TDataShow::ScrollBar2Change(int)
{
    if (ProfileScrollBar() == ScrollBar2)
        ScrollAlongProfile(ScrollBar2);
    else
        ScrollInTime(ScrollBar2);
}

void TDataShow::ScrollAlongProfile(QScrollBar* bar)
{
    // While the thumb is dragged nothing is drawn; its release scrolls.
    if (bar->isSliderDown()) return;
    // The main window's own profile, whatever another window has put into slot 1 since.
    const OwnProfileScope own(*this);
    MainPlotGeometry.ScrollOffsetX = OffsetOfPosition(bar, MainPlotGeometry.ScrollStepX, true);
    if (LayerShowMode)
        ResetAndPlotLayerShow(false);
    else
        PlotMainWindow(0, 0, 0, 0, false);
}

void TDataShow::ScrollInTime(QScrollBar* bar)
{
    const OwnProfileScope own(*this);
    MainPlotGeometry.ScrollOffsetY = OffsetOfPosition(bar, MainPlotGeometry.ScrollStepY, false);
    // The visible traces are drawn again for the new time window (composing the old image
    // under the new time axis would show the wrong samples).
    if (LayerShowMode)
        ResetAndPlotLayerShow(false);
    else
        PlotMainWindow(1, 0, 0, 0, false);
}

void TDataShow::SpeedButton1Click(QObject*) { Autoscroll(+1); }

void TDataShow::SpeedButton2Click(QObject*) { Autoscroll(-1); }

void TDataShow::SpeedButton3Click(QObject*)
{
    AutoscrollRight = false;
    AutoscrollLeft = false;
    SpeedButton3->SetDown(true);
}

void TDataShow::Autoscroll(int direction)
{
    AutoscrollRight = direction > 0;
    AutoscrollLeft = direction < 0;
    (direction > 0 ? SpeedButton1 : SpeedButton2)->SetDown(true);
    // A loop already running takes the new direction; loops are never nested.
    if (FAutoscrollRunning) return;
    if (SlotFileName[1].empty() && !LayerShowMode) {
        // Nothing shown, nothing to scroll.
        AutoscrollRight = AutoscrollLeft = false;
        SpeedButton3->SetDown(true);
        return;
    }
    FAutoscrollRunning = true;
    CancelRequested = false;
    const QPointer<TDataShow> self(this);
    while (AutoscrollRight || AutoscrollLeft) {
        QScrollBar* bar = ProfileScrollBar();
        const bool forward = AutoscrollRight;
        if (forward ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum()) break;
        SetBarPosition(bar, bar->value() + (forward ? 1 : -1));
        ScrollAlongProfile(bar);
        // Lets the stop button, the other direction and Cancel run.
        PumpEvents();
        if (!self) return;
        if (CancelRequested) break;
    }
    AutoscrollRight = false;
    AutoscrollLeft = false;
    FAutoscrollRunning = false;
    SpeedButton3->SetDown(true);
}

// --- Magnifier --------------------------------------------------------------------------

void TDataShow::SpeedButton8Click(QObject* Sender)
{
    if (Sender == MagnifyingGlass1) {
        // The menu item switches the button.
        SpeedButton8->click();
        return;
    }
    MagnifierActive = SpeedButton8->Down();
    if (!DataZoomForm) return;
    if (MagnifierActive) {
        ShowDialogFor(DataZoomForm, this);
        DataZoomForm->Image1->NewBlankPicture(DataZoomForm->Image1->width(), DataZoomForm->Image1->height());
    } else {
        DataZoomForm->close();
    }
}

// --- Copy to the clipboard --------------------------------------------------------------

void TDataShow::DrawMainColourBar(ColorValue background)
{
    QImage& bar = ColorBarsImage->Picture();
    if (bar.isNull()) return;
    if (bar.format() != QImage::Format_RGB32) bar = bar.convertToFormat(QImage::Format_RGB32);
    QPainter painter(&bar);
    DrawColourBar(painter, background, 0, 0, bar.width(), bar.height(), "AMPLITUDE");
    painter.end();
    ColorBarsImage->repaint();
}

void TDataShow::SpeedButton5Click(QObject* Sender)
{
    if (Sender == CopyToClipboard1) {
        // The menu item copies as the button does.
        SpeedButton5->SetDown(true);
        Sender = SpeedButton5;
    }
    if (Sender != SpeedButton5) return;
    const bool colourBar = ShowColorBars->isChecked();
    if (colourBar) DrawMainColourBar(0xFFFFFFu);

    // The window without tool bar and scroll bars, on white.
    ScrollBar1->hide();
    ScrollBar2->hide();
    Panel1->hide();
    const QPalette facePalette = ClientArea->palette();
    const bool filled = ClientArea->autoFillBackground();
    QPalette white = facePalette;
    white.setColor(QPalette::Window, Qt::white);
    ClientArea->setPalette(white);
    ClientArea->setAutoFillBackground(true);

    const QImage form = ClientArea->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const int top = Panel1->height() / 2;
    const int height = std::max(form.height() - top - ScrollBar1->height(), 0);
    QApplication::clipboard()->setImage(form.copy(0, top, form.width(), height));

    ScrollBar1->show();
    ScrollBar2->show();
    Panel1->show();
    SpeedButton5->SetDown(false);
    ClientArea->setPalette(facePalette);
    ClientArea->setAutoFillBackground(filled);
    if (colourBar) DrawMainColourBar(ButtonFaceColour);
}

// --- Fonts ------------------------------------------------------------------------------

namespace {

void ChooseFont(PlotFont& font)
{
    FontDialogFont chosen = ToDialogFont(font);
    if (ShowFontDialog(chosen)) FromDialogFont(font, chosen);
}

} // namespace

void TDataShow::Textfont1Click(QObject*)
{
    ChooseFont(TextFont);
    ComputeAxisMargins(Image1, TextFont.ToQFont(), NumberFont.ToQFont(), StartTime, AxisBandWidth, AxisBandHeight,
                       ColorBarWidth);
}

void TDataShow::Numberfont1Click(QObject*)
{
    ChooseFont(NumberFont);
    ComputeAxisMargins(Image1, TextFont.ToQFont(), NumberFont.ToQFont(), StartTime, AxisBandWidth, AxisBandHeight,
                       ColorBarWidth);
}

void TDataShow::SymbolFont1Click(QObject*) { ChooseFont(SymbolFont); }

// --- Keys -------------------------------------------------------------------------------

void TDataShow::keyPressEvent(QKeyEvent* event)
{
    if (FormKeyDown(event->key(), event->text()))
        event->accept();
    else
        QMainWindow::keyPressEvent(event);
}

void TDataShow::StepPlotScale(float factor)
{
    if (TraceNormalize)
        NormalizedPlotScale *= factor;
    else
        PlotScale *= factor;
    UpdateColourRange(false);
}

bool TDataShow::FormKeyDown(int key, const QString& text)
{
    const OwnProfileScope own(*this);
    const bool shown = !SlotFileName[1].empty() && !LayerShowMode;
    if (key == Qt::Key_F7) {
        KeptZoom.Kept = true;
        KeptZoom.XWindowScale = XWindowScale;
        KeptZoom.YWindowScale = YWindowScale;
        KeptZoom.PixelsPerTraceFactor = PixelsPerTraceFactor;
        KeptZoom.PixelsPerSampleFactor = PixelsPerSampleFactor;
        KeptZoom.ScrollOffsetX = MainPlotGeometry.ScrollOffsetX;
        KeptZoom.ScrollOffsetY = MainPlotGeometry.ScrollOffsetY;
        return true;
    }
    if (key == Qt::Key_F8) {
        if (!KeptZoom.Kept) return true;
        XWindowScale = KeptZoom.XWindowScale;
        YWindowScale = KeptZoom.YWindowScale;
        PixelsPerTraceFactor = KeptZoom.PixelsPerTraceFactor;
        PixelsPerSampleFactor = KeptZoom.PixelsPerSampleFactor;
        if (shown)
            GenerateNewPlotScaleAndPlotData(0.0f, 0.0f, static_cast<float>(KeptZoom.ScrollOffsetX),
                                            static_cast<float>(KeptZoom.ScrollOffsetY), false);
        return true;
    }
    if (text == QLatin1String(">") || text == QLatin1String("<")) {
        // Each press doubles or halves the amplitude scale of the colours and wiggles.
        StepPlotScale(text == QLatin1String(">") ? 2.0f : 0.5f);
        if (shown) PlotMainWindow(1, 0, 0, 0, false);
        return true;
    }
    return false;
}

// --- Windows and other commands ---------------------------------------------------------

void TDataShow::Options1Click(QObject*)
{
    // The options are refreshed from the settings before they are shown.
    if (PlotOptions) PlotOptions->FormShow(this);
    ShowNonModal(PlotOptions);
}
void TDataShow::Import1Click(QObject*) { ShowNonModal(DataImportForm); }
void TDataShow::globalsettings1Click(QObject*) { ShowNonModal(GlobalSettingsForm); }

void TDataShow::EditFileHeader1Click(QObject* Sender)
{
    if (RefusedWhileStepRuns()) return;
    if (LayerShowMode) {
        if (auto* button = qobject_cast<TSpeedButton*>(Sender)) button->SetDown(false);
        return;
    }
    // The header saved there is shown at once: axes, ranges and traces of the file as saved.
    if (FileHeaderForm)
        FileHeaderForm->OnHeaderSaved = OnOwnProfile(this, [this] {
            if (!SlotFileName[1].empty() && !LayerShowMode) Reset1Click(Reset1);
        });
    ShowNonModal(FileHeaderForm);
}

// The View items tick themselves when chosen.
void TDataShow::ShowColorBarsClick(QObject*) { FormResize(ShowColorBars); }
void TDataShow::ShowAmplitudesClick(QObject*) {}
