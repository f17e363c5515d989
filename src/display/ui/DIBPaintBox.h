#pragma once
// A control that owns an 8-bit drawing surface and shows it. Its surface follows the
// control's size; a paint first lets the OnPaint handler run, then copies the surface over
// the whole control, so handlers draw into the surface, not onto the canvas.

#include "display/DIBSurface.h"

#include <QWidget>

#include <functional>
#include <memory>

class QPainter;

class TDIBPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TDIBPaintBox(QWidget* AOwner = nullptr);
    ~TDIBPaintBox() override;

    TDIBSurface& DIBSurface() { return *FDIBsurface; }
    const TDIBSurface& DIBSurface() const { return *FDIBsurface; }

    // The painter of the paint in progress; null outside a paint.
    QPainter* Canvas() const { return FCanvas; }

    // Places and sizes the control; the surface is resized when the size changes.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);

    std::function<void(TDIBPaintBox* sender)> OnPaint;

protected:
    virtual void Paint();
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FitSurface(int w, int h);

    std::unique_ptr<TDIBSurface> FDIBsurface;
    QPainter* FCanvas = nullptr;
};
