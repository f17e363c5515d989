// The zoom window: its controls, the choice of the magnification and its life beside the
// main window.

#include "display/ui/DataZoomForm.h"

#include "display/ui/DataShow.h"
#include "display/DataShowState.h"
#include "display/ui/MainForms.h"
#include "display/PlotScale.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// The main form of the program is the main window "DataShow".
bool MainFormIsDataShow() { return DataShow && DataShow->objectName() == QLatin1String("DataShow"); }

} // namespace

// Builds a separate, non-modal window that stays on top, so the main window can be used beside it.
// The connections come after the boxes are filled, so filling them triggers no handler, and
// FormCreate comes last because it needs the finished boxes.
TDataZoomForm::TDataZoomForm(QWidget* owner) : QDialog(owner, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("DataZoomForm"));
    setWindowTitle(QStringLiteral("DataZoom"));
    setModal(false);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(ZoomPanelHeight);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(4, 1, 4, 1);
    row->setSpacing(4);

    // ComboBox1Change depends on this list: "full" must stay first, as index 0 means no
    // magnification, and each other entry must read "* " and a whole number, which is parsed from
    // the text.
    const QStringList factors = {QStringLiteral("full"), QStringLiteral("* 1"),  QStringLiteral("* 2"),
                                 QStringLiteral("* 3"),  QStringLiteral("* 5"),  QStringLiteral("* 7"),
                                 QStringLiteral("* 10"), QStringLiteral("* 15"), QStringLiteral("* 20"),
                                 QStringLiteral("* 40")};
    LabelX = new QLabel(QStringLiteral("x"), Panel1);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems(factors);
    ComboBox1->setToolTip(QStringLiteral(
        "enter the magnification factor in x- direction - within 3D-datainterpretation also for y-direction"));
    LabelY = new QLabel(QStringLiteral("y"), Panel1);
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems(factors);
    ComboBox2->setToolTip(
        QStringLiteral("enter the magnification factor in y- (time) direction - only valid within the 2D-dataanalysis"));
    AutoSize = new QCheckBox(QStringLiteral("AutoSize"), Panel1);
    AutoSize->setObjectName(QStringLiteral("AutoSize"));
    for (QWidget* w : std::initializer_list<QWidget*>{LabelX, ComboBox1, LabelY, ComboBox2, AutoSize})
        row->addWidget(w);
    row->addStretch();
    column->addWidget(Panel1);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // The scroll area fits Image1 to its viewport, so resizing the window resizes the image, which
    // eventFilter then notices.
    ScrollBox1->setWidgetResizable(true);
    Image1 = new TImage;
    Image1->setObjectName(QStringLiteral("Image1"));
    ScrollBox1->setWidget(Image1);
    column->addWidget(ScrollBox1, 1);

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    // clicked reports the user's clicks only; a setChecked from code does not run the handler.
    connect(AutoSize, &QCheckBox::clicked, this, [this] { AutoSizeClick(); });
    Image1->installEventFilter(this);

    resize(ZoomFormDesignWidth, ZoomFormDesignHeight);
    FormCreate();
}

void TDataZoomForm::FormCreate()
{
    if (MainFormIsDataShow()) move(DataShow->Image1->x(), DataShow->Image1->y());
    // "* 2" matches the start factor 0.5; the y box starts at "full".
    {
        // While the blockers live, setting the boxes does not run ComboBox1Change, so opening the
        // window leaves MagnifierFactor as it is.
        const QSignalBlocker quiet1(ComboBox1);
        const QSignalBlocker quiet2(ComboBox2);
        ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("* 2")));
        ComboBox2->setCurrentIndex(0);
    }
}

// MagnifierFactor is the reciprocal of the magnification: the plot pixels shown per zoom pixel. A
// change of the y box also comes here but only sets the x box's factor again.
void TDataZoomForm::ComboBox1Change()
{
    // The y box serves only a data-analysis window; the x box decides here.
    const int index = ComboBox1->currentIndex();
    // Index -1 (nothing selected) and 0 ("full") both give one plot pixel per zoom pixel.
    if (ComboBox1->count() == 0 || index <= 0) {
        MagnifierFactor = 1.0f;
        return;
    }
    const QString item = ComboBox1->itemText(index);
    // "* 5" leaves "5", so the factor becomes 0.2. toInt returns 0 for text that is no number, and
    // the test on n then avoids a division by zero.
    const int n = item.mid(item.indexOf(QLatin1String("* ")) + 2).trimmed().toInt();
    MagnifierFactor = n > 0 ? 1.0f / static_cast<float>(n) : 1.0f;
}

void TDataZoomForm::FormShow()
{
    // The height taken up by neither image nor panel, measured anew at each show.
    ExtraHeight = height() - Image1->height() - Panel1->height();
    if (AutoSize->isChecked()) AutoSizeClick();
}

// The new blank picture matches the image's size, so the section drawn before is gone until the
// next drawing.
void TDataZoomForm::FormResize() { Image1->NewBlankPicture(Image1->width(), Image1->height()); }

void TDataZoomForm::FormClose()
{
    if (MainFormIsDataShow()) DataShow->SpeedButton8->SetDown(false);
}

void TDataZoomForm::AutoSizeClick()
{
    // Ticked it would fit the image to a data-analysis window, which this program has not.
    if (!AutoSize->isChecked()) Panel1->setFixedHeight(ZoomPanelHeight);
}

void TDataZoomForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

// Escape and the title bar's close button both end up here in a QDialog, so the main window's
// speed button is released either way.
void TDataZoomForm::reject()
{
    FormClose();
    QDialog::reject();
}

bool TDataZoomForm::eventFilter(QObject* watched, QEvent* event)
{
    // The widget already has its new size when this event arrives. The event is only observed and
    // passed on, so Image1 still handles it itself.
    if (watched == Image1 && event->type() == QEvent::Resize) FormResize();
    return QDialog::eventFilter(watched, event);
}

// Centres the section on (x, y) and shifts it to stay inside the plot. With a 300 x 200 zoom
// image, factor 0.5, a 1000 x 600 plot and the point (990, 10), the section is 150 x 100; left 915
// is cut to 850 and top -40 raised to 0. The max is outermost so that a section larger than the
// plot starts at 0 and not at a negative position; it then reaches past the plot's far edge.
QRect MagnifierSourceRect(QSize plot, QSize zoomImage, float factor, int x, int y)
{
    const int w = RoundToInt(zoomImage.width() * static_cast<double>(factor));
    const int h = RoundToInt(zoomImage.height() * static_cast<double>(factor));
    const int left = std::max(std::min(x - w / 2, plot.width() - w), 0);
    const int top = std::max(std::min(y - h / 2, plot.height() - h), 0);
    return QRect(left, top, w, h);
}

// Stretches the section over the whole zoom image, so the magnification follows from the two sizes
// alone. With a null image or an empty section, zoom keeps its content.
void MagnifyInto(QImage& zoom, const QImage& plot, const QRect& source)
{
    if (zoom.isNull() || plot.isNull() || source.width() <= 0 || source.height() <= 0) return;
    QPainter painter(&zoom);
    painter.drawImage(zoom.rect(), plot, source);
}
