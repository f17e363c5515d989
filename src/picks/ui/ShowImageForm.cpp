/*
 * Shows the section file held in profile slot 6 in a single reused window, replotted to fit the
 * scroll area. The entry functions store the file name in the slot, set caption and view mode,
 * show the window and force Redraw, which prepares the slot, plots a bitmap and hands it to
 * Image1. Plotting works through program-wide display values, so those changed for this view are
 * put back afterwards. RedrawEnabled holds back plots while the window is being placed.
 */
#include "picks/ui/ShowImageForm.h"

#include "base/SharedState.h"
#include "display/PlotPreparation.h"
#include "display/WholeProfileBitmap.h"
#include "display/ui/FormControls.h"
#include "picks/LineMap.h"
#include "picks/SectionImageHooks.h"
#include "picks/ui/IntChoiceForm.h"
#include "platform/AnsiText.h"
#include "state/PlotSettings.h"
#include "state/SlotHeaderReload.h"
#include "display/ui/WindowProfile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QTransform>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace {

// Each entry function overwrites this slot's file name, so the window follows whichever file was
// shown last.
constexpr int SectionSlot = 6;

// Only the first letter counts, and an empty direction is treated as not along y.
bool alongY() { return !ProfileDirection.empty() && (ProfileDirection[0] == 'Y' || ProfileDirection[0] == 'y'); }

} // namespace

TShowImageForm::TShowImageForm(QWidget* owner) : QDialog(owner)
{
    setObjectName("ShowImageForm");
    setWindowTitle("ShowImageForm");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // Closing only hides the window, so SectionImageView stays valid and the next call reuses it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* panel = new QWidget(this);
    auto* row = new QHBoxLayout(panel);
    row->addWidget(new QLabel("plotscale:", panel));
    PlotscaleEdit = new QLineEdit("1", panel);
    PlotscaleEdit->setObjectName("PlotscaleEdit");
    PlotscaleEdit->setToolTip("enter multiplication factor for the color-amplitude assignment or enter "
                              "multiplication factor for the wiggle size");
    PlotscaleEdit->setMaximumWidth(80);
    row->addWidget(PlotscaleEdit);
    Label1 = new QLabel(panel);
    Label1->setObjectName("Label1");
    row->addWidget(Label1, 1);
    layout->addWidget(panel);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    Image1 = new TImage;
    Image1->setObjectName("Image1");
    // The scroll area takes ownership of Image1, which was created without a parent.
    ScrollBox1->setWidget(Image1);
    layout->addWidget(ScrollBox1, 1);
    resize(400, 300);
    // A changed plot scale replots.
    connect(PlotscaleEdit, &QLineEdit::editingFinished, this, [this] {
        bool ok = false;
        const double f = PlotscaleEdit->text().toDouble(&ok);
        // Text that is no number, or a factor of zero or less, leaves the former factor in force.
        // The redraw is forced because the viewport size has not changed.
        if (ok && f > 0.0) {
            PlotScaleFactor = static_cast<float>(f);
            Redraw(true);
        }
    });
}

TShowImageForm::~TShowImageForm()
{
    // Also runs when the owner deletes the window, so the global pointer does not dangle and a
    // later call can create a new view.
    if (SectionImageView == this) SectionImageView = nullptr;
}

void TShowImageForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Redraw(false);
}

void TShowImageForm::Redraw(bool force)
{
    // A hidden window is not plotted; the entry functions therefore show it before they call
    // Redraw.
    if (!RedrawEnabled || SlotFileName[SectionSlot].empty() || !isVisible()) return;
    const QSize size = ScrollBox1->viewport()->size();
    if (!force && size == LastSize) return;
    const bool depthAxis = ShowDepthAxis;
    // The caption decides here, so this text must match the one ShowFilteredFkSection passes. The
    // flag is restored at the end, on the refused path too.
    if (windowTitle() == "filtered fk-section") ShowDepthAxis = false;
    // Recorded before the outcome is known: after a refusal the same size is tried again only when
    // forced.
    LastSize = size;
    bool refused = false;
    PrepareProfilePlot(refused, SlotFileName[SectionSlot], SectionSlot);
    if (!refused) {
        const bool turn = ViewMode == 8 && alongY();
        PlotImage image, colourBar;
        image.Repaint = [this] { Image1->update(); };
        ProfileBitmapPlot plot;
        plot.FileName = SlotFileName[SectionSlot];
        plot.Slot = SectionSlot;
        plot.Mode = PlotQuietly;
        // A section along y is plotted lying down and then turned: for a viewport of 300 by 500 it
        // is plotted into 500 by 300, and the quarter turn makes it fit.
        plot.Container = turn ? QSize(size.height(), size.width()) : size;
        // Before any profile was plotted the section takes its header's display values, as
        // the main window's load would; the program's values stay as they were.
        std::optional<LoadDisplayValuesScope> unplotted;
        if (PlotScale == 0.0f) {
            unplotted.emplace();
            TakeLoadDisplayValues(plot.FileName, SectionSlot);
        }
        // Read after the header values may have been taken. The factor applies to this one plot: a
        // scale of 1.5 with factor 2 plots at 3 and returns to 1.5. Without the restore, repeated
        // redraws would multiply it again.
        const float plotScale = PlotScale;
        PlotScale *= PlotScaleFactor;
        const bool plotted = PlotProfileBitmap(image, colourBar, plot);
        PlotScale = plotScale;
        // When plotting fails, the previous picture stays.
        if (plotted) {
            Image1->SetPicture(image.Picture);
            Image1->setFixedSize(image.Picture.size());
            if (turn) Rotate(true);
        }
        Label1->setText(AnsiToQString(SlotFileName[SectionSlot] + " / traces: " + std::to_string(NumberOfTraces) +
                                      " / samples: " + std::to_string(SamplesPerTrace)));
    }
    ShowDepthAxis = depthAxis;
    ReloadSlotParameterFile(1);
}

// Turns the present picture by a quarter. Redraw passes fromSelf = true, which stops the two
// methods from calling each other endlessly; other callers get a fresh plot afterwards.
void TShowImageForm::Rotate(bool fromSelf)
{
    if (!alongY()) return;
    const QImage turned = Image1->Picture().transformed(QTransform().rotate(90), Qt::FastTransformation);
    Image1->SetPicture(turned);
    Image1->setFixedSize(turned.size());
    RedrawEnabled = true;
    if (!fromSelf) Redraw(true);
}

TShowImageForm* EnsureSectionImageView(QWidget* owner)
{
    // The owner matters only for the call that creates the window; later calls return the existing
    // one.
    if (!SectionImageView) SectionImageView = new TShowImageForm(owner);
    return SectionImageView;
}

void SectionImageViewRedraw(TShowImageForm* view, bool force)
{
    if (view) view->Redraw(force);
}

void SectionImageViewRotate(TShowImageForm* view, bool fromSelf)
{
    if (view) view->Rotate(fromSelf);
}

// Shows the newest entry of LineMapOutputList and lays the window along its line on the map.
// mapLeft and mapTop are added to the map's pixel positions to place it.
void ShowChosenLineSection(int mapLeft, int mapTop)
{
    if (LineMapOutputList.empty()) return;
    TShowImageForm* view = EnsureSectionImageView(IntChoiceForm);
    SlotFileName[SectionSlot] = LineMapOutputList.back();
    view->PlotScaleFactor = 1.0f;
    view->PlotscaleEdit->setText("1");
    bool refused = false;
    PrepareProfilePlot(refused, SlotFileName[SectionSlot], SectionSlot);
    if (refused) return;
    // Moving and showing the window cause resize events, each of which would plot. They are
    // ignored until the one forced redraw at the end.
    view->RedrawEnabled = false;
    view->setWindowTitle("interactive choice file");
    view->ViewMode = 8;
    // Placement along the line on the map.
    const std::string full = SlotFileName[SectionSlot];
    const bool turn = alongY();
    double s = 0, e = 0;
    // The search does not stop at a hit, so the last line with this name sets the ends.
    for (int k = 1; k <= static_cast<int>(LineMapLines.size()); ++k)
        if (LineMapFullName(k) == full) {
            const LineMapLine& l = LineMapLines[static_cast<std::size_t>(k - 1)];
            s = turn ? l.VStart : l.HStart;
            e = turn ? l.VEnd : l.HEnd;
        }
    const int frameW = view->frameGeometry().width() - view->width();
    // Height taken by everything but the viewport, added so that the picture rather than the whole
    // window spans the line.
    const int extra = view->height() - view->ScrollBox1->viewport()->height();
    QRect g = view->geometry();
    if (turn) {
        // The larger coordinate is taken as the upper end, whichever way the line was measured.
        // Pixels 120 and 320 with mapTop 50 and extra 30 give a top of 140 and a height of 230.
        const int top = mapTop + LineMapPixelY(std::max(s, e));
        const int bottom = mapTop + LineMapPixelY(std::min(s, e));
        g.setTop(top - extra);
        // Has to follow setTop, which keeps the bottom edge and so changes the height.
        g.setHeight(std::max(1, bottom - top) + extra);
    } else {
        const int left = mapLeft + LineMapPixelX(std::min(s, e));
        const int right = mapLeft + LineMapPixelX(std::max(s, e));
        g.setLeft(left - frameW / 2);
        g.setWidth(std::max(1, right - left) + frameW);
    }
    // Applies in both directions: a line along y of only 40 pixels also gets a 300 pixel window.
    if (g.height() < 100) g.setHeight(300);
    view->setGeometry(g);
    ShowDialogFor(view, WindowProfile::Acting());
    view->RedrawEnabled = true;
    view->Redraw(true);
}

namespace {

// Caption and view mode must be set before the redraw, which reads both. The plot scale factor is
// left as last entered.
void showSlot6(const std::string& caption, int viewMode, const std::string& fileName)
{
    TShowImageForm* view = EnsureSectionImageView();
    SlotFileName[SectionSlot] = fileName;
    view->setWindowTitle(AnsiToQString(caption));
    view->ViewMode = viewMode;
    view->RedrawEnabled = true;
    ShowDialogFor(view, WindowProfile::Acting());
    view->Redraw(true);
}

} // namespace

void ShowVelocityFile2D(int showMode, const std::string& fileName)
{
    // These copies are put back after the view has used the display values. In modes 0 and 2 that
    // happens only once the window is closed; otherwise the call returns with the window still
    // open, and later redraws use the restored values.
    const std::string plotMode = PlotMode;
    const float plotScale = PlotScale, zero = AmplitudeZeroLevel;
    const int format = SampleFormat;
    showSlot6("2D-velocity file", 4, fileName);
    // Modes 0 and 2 wait for the view to close.
    if (showMode == 0 || showMode == 2) ExecDialogFor(SectionImageView, WindowProfile::Acting());
    PlotMode = plotMode, PlotScale = plotScale, AmplitudeZeroLevel = zero, SampleFormat = format;
}

void ShowFilteredFkSection(const std::string& fileName) { showSlot6("filtered fk-section", 0, fileName); }

void CloseSectionImageView()
{
    // Unlike closing the window, this destroys it, so the next request builds a new one. Deleting
    // a null pointer does nothing.
    delete SectionImageView;
    SectionImageView = nullptr;
}

// Must run before code that opens these views through the hooks can reach this window.
void InstallSectionImageViewHooks()
{
    OfferFilteredFkSection = ShowFilteredFkSection;
    OfferVelocityFile2D = ShowVelocityFile2D;
}
