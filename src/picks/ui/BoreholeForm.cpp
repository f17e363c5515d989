/*
 * Draws the borehole picture to fit its window, again whenever the window is shown, resized or
 * given a new mode. ShowBoreholeView reuses the view that the BoreholeForm pointer names, which
 * constructor and destructor keep up to date, or makes one. The last size outlives the window in
 * file-level variables.
 */
#include "picks/ui/BoreholeForm.h"

#include "base/TextNumbers.h"
#include "display/ui/FormControls.h"
#include "picks/BoreholeDrawing.h"
#include "picks/PickTextOutput.h"
#include "picks/PickSaveValues.h"
#include "picks/ui/PickSaveForm.h"
#include "platform/AnsiText.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "views3d/ui/DataAnalysis.h"
#include "display/ui/WindowProfile.h"

#include <QAction>
#include <QCloseEvent>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The size of the window at its last close (0 until the first close).
int KeptWidth = 0, KeptHeight = 0;

} // namespace

TBoreholeForm::TBoreholeForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName("BoreholeForm");
    setWindowTitle("borehole");
    resize(500, 400);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    Image1 = new TImage(this);
    Image1->setObjectName("Image1");
    l->addWidget(Image1);
    BoreholeForm = this;
}

TBoreholeForm::~TBoreholeForm()
{
    // Cleared only when it names this window, so that the pointer to another view is not lost.
    if (BoreholeForm == this) BoreholeForm = nullptr;
}

std::string TBoreholeForm::KszFileName() const
{
    if (!PickSave) return std::string();
    return FolderFile(PickSave->OutputPath(), QStringToAnsi(PickSave->FileNameEdit->text()) + ".KSZ");
}

void TBoreholeForm::Draw()
{
    // At least 1 by 1 pixel, so a collapsed window still has a picture to draw on.
    Image1->NewBlankPicture(std::max(1, Image1->width()), std::max(1, Image1->height()));
    DrawBoreholeImage(Image1->Picture(), BoreholeViewMode, BoreholeLineFileName, KszFileName(), SlotXMin[1], SlotXMax[1]);
    Image1->update();
}

void TBoreholeForm::FormShow()
{
    int w = KeptWidth > 0 ? KeptWidth : width(), h = KeptHeight > 0 ? KeptHeight : height();
    const QRect screen = this->screen()->availableGeometry();
    const int maxWidth = ScreenWidth > 0 ? ScreenWidth : screen.width();
    const int maxHeight = ScreenHeight > 0 ? ScreenHeight : screen.height();
    resize(std::min(w, maxWidth), std::min(h, maxHeight));
    Draw();
}

void TBoreholeForm::FormResize() { Draw(); }

void TBoreholeForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TBoreholeForm::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A size set before the window is visible draws nothing; showEvent draws then.
    if (isVisible()) FormResize();
}

void TBoreholeForm::closeEvent(QCloseEvent* event)
{
    // Kept outside the object, because WA_DeleteOnClose frees the window after closing.
    KeptWidth = width(), KeptHeight = height();
    if (DataAnalysis) DataAnalysis->Borehole1->setChecked(false);
    QWidget::closeEvent(event);
}

void ShowBoreholeView(QWidget* owner, int mode)
{
    if (!BoreholeForm) {
        auto* view = new TBoreholeForm(owner);
        view->setAttribute(Qt::WA_DeleteOnClose);
    }
    // Set before showing, because showEvent draws at once.
    BoreholeForm->BoreholeViewMode = mode;
    if (owner)
        ShowDialogFor(BoreholeForm, static_cast<const QObject*>(owner));
    else
        ShowDialogFor(BoreholeForm, WindowProfile::Acting());
    // A window already visible gets no show event, so this call redraws it in the new mode.
    BoreholeForm->FormShow();
}
