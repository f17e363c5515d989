#include "display/ui/DIBPaintBox.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

TDIBPaintBox::TDIBPaintBox(QWidget* AOwner)
    : QWidget(AOwner), FDIBsurface(std::make_unique<TDIBSurface>(4, 4))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    FDIBsurface->Clear();
    SetBounds(x(), y(), 105, 105);
}

TDIBPaintBox::~TDIBPaintBox() = default;

void TDIBPaintBox::FitSurface(int w, int h)
{
    if (w != FDIBsurface->Width() || h != FDIBsurface->Height()) FDIBsurface->Resize(w, h);
}

void TDIBPaintBox::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    setGeometry(ALeft, ATop, AWidth, AHeight);
    // A hidden widget receives its resize event only when shown; the surface follows now.
    FitSurface(width(), height());
}

void TDIBPaintBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitSurface(event->size().width(), event->size().height());
}

void TDIBPaintBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    FCanvas = &painter;
    struct Unbind {
        QPainter*& canvas;
        ~Unbind() { canvas = nullptr; }
    } unbind{FCanvas};
    if (isVisible()) Paint();
}

void TDIBPaintBox::Paint()
{
    FCanvas->setFont(font());
    FCanvas->setBrush(palette().color(backgroundRole()));
    if (OnPaint) OnPaint(this);
    FDIBsurface->SurfaceToScreen(*FCanvas);
}
