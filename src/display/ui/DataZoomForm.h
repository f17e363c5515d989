#pragma once
// The zoom window (form "DataZoomForm", caption "DataZoom"): the magnifying glass of the main
// window. It stays on top of the other windows and shows an enlarged part of the main plot
// around the mouse while the magnifier is on; the main window copies that part into its
// image at every mouse move. Its combo box chooses how much is enlarged (MagnifierFactor).

#include "display/ui/FormControls.h"

#include <QDialog>
#include <QImage>
#include <QRect>
#include <QSize>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QScrollArea;

class TDataZoomForm : public QDialog {
    Q_OBJECT
public:
    explicit TDataZoomForm(QWidget* owner = nullptr);

    // --- Controls ---
    QFrame* Panel1;        // tool panel, 27 pixels high
    QLabel* LabelX;        // "x"
    QComboBox* ComboBox1;  // magnification in x (the one this program uses)
    QLabel* LabelY;        // "y"
    QComboBox* ComboBox2;  // magnification in y (only for a data-analysis window)
    QCheckBox* AutoSize;   // "AutoSize"
    QScrollArea* ScrollBox1;
    TImage* Image1;        // the magnified picture

    // --- Handlers ---
    void FormCreate();
    void FormShow();
    void FormResize();
    void FormClose();
    void ComboBox1Change();
    void AutoSizeClick();

    // Window height beside the image and the tool panel, noted when shown.
    int ExtraHeight = 0;

protected:
    void showEvent(QShowEvent* event) override;
    // The close box, Esc and close() all end here.
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

inline constexpr int ZoomPanelHeight = 27;
inline constexpr int ZoomFormDesignWidth = 336;
inline constexpr int ZoomFormDesignHeight = 522;

// The part of a plot image of size `plot` that the magnifier copies: round(factor x) the zoom
// image's size, centred on (x, y) and pushed inside the plot (never left of or above 0).
QRect MagnifierSourceRect(QSize plot, QSize zoomImage, float factor, int x, int y);

// Stretch-copies `source` of `plot` over the whole of `zoom` (nothing for an empty source).
void MagnifyInto(QImage& zoom, const QImage& plot, const QRect& source);
