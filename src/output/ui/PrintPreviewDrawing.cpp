// The print preview's page: the drawing at its three levels (new picture, picture pasted
// again, no picture), the texts to scale, the mouse (boxes made and dragged, the zoom band)
// and the coordinates shown.

#include "output/ui/PrintPreviewForm.h"

#include "base/Geometry.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "display/PlotScale.h"
#include "display/ui/DataShow.h"
#include "display/ui/FormControls.h"
#include "display/ui/MainForms.h"
#include "state/PrintSettings.h"
#include "output/print/PrintOverlays.h"
#include "output/print/PrintPreview.h"
#include "output/print/PrinterCaps.h"
#include "output/print/ProfilePrint.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "state/GlobalSettings.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// "x: " / "y: " and a centimetre value: 1 decimal above 1000, 3 above 10, else 5.
std::string CoordinateText(const char* label, double cm)
{
    // The size is judged without the sign and both limits are exclusive: 7.25 gives "7.25000",
    // 12.5 gives "12.500", 1000 gives "1000.000" and -1500 gives "-1500.0".
    const double a = std::fabs(cm);
    const int decimals = a > 1000 ? 1 : (a > 10 ? 3 : 5);
    char text[64];
    std::snprintf(text, sizeof text, "%s%.*f", label, decimals, cm);
    return text;
}

// The picture of the main window, the source when no other window supplies one: the page
// that the main window's print puts on paper, drawn at the preview's scale.
class PrintedPageSource final : public PreviewPictureProvider {
public:
    void CapturePicture(int) override
    {
        // Cleared first, so an early return leaves a null image, which RedrawPreview tests for and
        // does not draw.
        picture_ = QImage();
        // Without a profile (and no layer show) the print has nothing to show.
        if (SlotFileName[1].empty() && !LayerShowMode) return;
        const PrintProfileRequest request = DataShow ? DataShow->PrintRequest() : PrintProfileRequest{};
        // PreviewZoom is preview pixels per printer pixel, set by RedrawPreview before it asks for
        // the capture. Above 1 the picture is made at printer resolution and enlarged when it is
        // pasted.
        picture_ = PrintedPagePicture(request, std::clamp(double(PreviewZoom), 0.01, 1.0));
    }
    QImage Picture() const override { return picture_; }

private:
    // Kept between captures, so a redraw can paste the picture again without running the print.
    QImage picture_;
};

PreviewPictureProvider& PreviewPictureOrPrintedPage()
{
    // One static object for the whole program run, so the reference returned stays valid and its
    // last picture outlives a single preview window.
    static PrintedPageSource printed;
    PreviewPictureProvider* provider = PreviewShowsMainWindow() ? nullptr : PreviewPictureSource();
    return provider ? *provider : printed;
}

} // namespace

void TPrintPreviewForm::NewImage(int w, int h)
{
    // At least one pixel each way, so the blank picture is never asked for with an empty size. The
    // old drawing is lost, and callers must follow with RedrawPreview.
    w = std::max(w, 1);
    h = std::max(h, 1);
    Image1->NewBlankPicture(w, h);
    Image1->setFixedSize(w, h);
}

// The picture fills the scroll box inside its border, without scroll bars.
QSize TPrintPreviewForm::FittingImageSize() const { return ScrollBox1->maximumViewportSize(); }

void TPrintPreviewForm::RefitImage()
{
    const QSize size = FittingImageSize();
    NewImage(size.width(), size.height());
    RedrawPreview(true, true);
    ResetPlotButton->setDown(false);
}

void TPrintPreviewForm::ComputePreviewTextScale(int box, int line, const std::string& text)
{
    // Boxes and lines count from 1 here, the arrays from 0. Numbers out of range leave
    // PreviewTextScale as it was.
    if (box < 1 || box > MaxCommentBoxes || line < 1 || line > CommentBoxLineCount) return;
    const QFont font = CommentBoxFonts[std::size_t(box - 1)][std::size_t(line - 1)].ToQFont();
    const QString shown = AnsiToQString(text);
    const int onPrinter = PrinterTextWidth(font, shown);
    const int onPreview = QFontMetrics(font, &Image1->Picture()).horizontalAdvance(shown);
    // Corrects for the different text widths on the two devices. At zoom 0.1, a text 3000 pixels
    // wide on the printer and 400 on the preview gives 0.75, so a 12-point font is drawn at 9
    // points. A zero width keeps the previous scale and avoids the division.
    if (onPreview > 0) PreviewTextScale = static_cast<float>(PreviewZoom * onPrinter / double(onPreview));
}

void TPrintPreviewForm::DropUnreadablePicture(int k)
{
    ShowErrorOK("picture could not be loaded - please check format");
    // As when the picture check is unticked: no picture, line 6 empty.
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    // Clearing the mark also stops the next redraw from trying the file again and repeating the
    // message.
    p.PictureBox[k - 1] = 0;
    SetShortString(p.Lines[k - 1].Text[CommentBoxLineCount - 1], 255, "");
    if (k == SelectedBox()) ShowBoxControls();
}

void TPrintPreviewForm::DrawBoxTexts(QPainter& canvas, int k, double z)
{
    const PrintHeaderPage& p = CurrentPrintHeaderPage;
    const int i = k - 1;
    const CommentBoxLines& lines = p.Lines[i];
    for (int j = 1; j <= CommentBoxLineCount; ++j) {
        // In a picture box the last line holds the picture's file name, which is not a text to
        // print.
        if (j == CommentBoxLineCount && p.PictureBox[i]) continue;
        const std::string text = ShortStringText(lines.Text[j - 1], 255);
        if (text.empty()) continue;
        // Sets the global PreviewTextScale that the point size below uses, so it must run for each
        // line before the font is built.
        ComputePreviewTextScale(k, j, text);
        const PlotFont& stored = CommentBoxFonts[std::size_t(i)][std::size_t(j - 1)];
        QFont font = stored.ToQFont();
        // Qt accepts only point sizes above 0, so tiny scales end at 1 point.
        font.setPointSize(std::max(1, RoundToInt(stored.Size * PreviewTextScale)));
        canvas.setPen(ColorValueToQColor(stored.Color));
        // Text positions are centimetre offsets from the box's corner, so the texts move along
        // when the box is dragged.
        const int x = PreviewPixelX(double(p.BoxX[i]) + lines.TextX[j - 1], z);
        const int y = PreviewPixelY(double(p.BoxY[i]) + lines.TextY[j - 1], z);
        if (p.TextRotation[i] < 1) {
            canvas.setFont(font);
            TextOutAt(canvas, x, y, text);
        } else {
            TextOutRotated(canvas, CreateRotatedFont(font, p.TextRotation[i] * 10), x, y, text);
        }
    }
}

// The first flag asks the provider for a new picture, the second pastes the one it holds. New
// image sizes use both, a finished drag only pastes, and a drag in progress uses neither to stay
// quick.
void TPrintPreviewForm::RedrawPreview(bool capture, bool picture)
{
    if (PrinterPaperWidth <= 0 || PrinterPaperHeight <= 0) return;
    QImage& image = Image1->Picture();
    if (image.isNull()) return;
    QPainter c(&image);
    c.fillRect(image.rect(), QColor(0x80, 0x80, 0x80));
    // The smaller ratio lets the whole sheet fit. Paper of 4960 by 7016 printer pixels in a 600 by
    // 600 image gives about 0.0855, a sheet of 424 by 600 pixels, and the rest stays grey.
    const double z = std::min(double(image.width()) / PrinterPaperWidth, double(image.height()) / PrinterPaperHeight);
    PreviewZoom = static_cast<float>(z);
    // The whole sheet, as the print comes out on it: a plot is measured against the paper's
    // edges. The printable area within it is marked by a light dashed line.
    c.fillRect(QRect(0, 0, RoundToInt(PrinterPaperWidth * z), RoundToInt(PrinterPaperHeight * z)), Qt::white);
    FPrintableArea = QRect(RoundToInt(PrinterOffsetX * z), RoundToInt(PrinterOffsetY * z),
                           RoundToInt(PrinterPrintableWidth * z), RoundToInt(PrinterPrintableHeight * z));
    c.setPen(QPen(QColor(0xD8, 0xD8, 0xD8), 1, Qt::DashLine));
    c.setBrush(Qt::NoBrush);
    // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height,
    // hence the reduction.
    c.drawRect(FPrintableArea.adjusted(0, 0, -1, -1));

    // A new picture first: printing it lays the page out again.
    PreviewPictureProvider& provider = PreviewPictureOrPrintedPage();
    const bool showPicture = picture && PrintPageCount == 1;
    if (showPicture && capture) provider.CapturePicture(PrintSourceWindow);
    // Borders and total size are read only after the capture, since they may have changed with the
    // new layout. At 118.11 pixels per cm and zoom 0.1, a 20 cm plot becomes 236 pixels wide.
    const int left = PreviewPixelX(PrintSettings.PrintLeftBorderCm, z);
    const int top = PreviewPixelY(PrintSettings.PrintUpperBorderCm, z);
    const int right = left + RoundToInt(PrintTotalSizeXCm * PrinterPixelsPerCmX * z);
    const int bottom = top + RoundToInt(PrintTotalSizeYCm * PrinterPixelsPerCmY * z);
    const QRect plot(left, top, right - left, bottom - top);
    if (showPicture) {
        const QImage shown = provider.Picture();
        if (!shown.isNull() && plot.width() > 0 && plot.height() > 0) c.drawImage(plot, shown);
    }
    c.setPen(QPen(Qt::black, 1));
    c.setBrush(Qt::NoBrush);
    c.drawRect(plot);

    PrintHeaderPage& p = CurrentPrintHeaderPage;
    // The arrays hold MaxCommentBoxes entries, so a count outside that range must not drive the
    // loop.
    const int count = std::clamp<int>(p.BoxCount, 0, MaxCommentBoxes);
    for (int k = 1; k <= count; ++k) {
        const int i = k - 1;
        const int x1 = PreviewPixelX(p.BoxX[i], z), y1 = PreviewPixelY(p.BoxY[i], z);
        const int x2 = PreviewPixelX(double(p.BoxX[i]) + p.BoxWidth[i], z);
        const int y2 = PreviewPixelY(double(p.BoxY[i]) + p.BoxHeight[i], z);
        // The frame thins with the zoom and reaches full width from zoom 0.5 on. Pen width 4 gives
        // 0.8, cut to 0, plus 1 at zoom 0.1, and 5 at zoom 0.5.
        const int t = static_cast<int>(std::trunc(p.FramePenWidth[i] * std::min(2.0 * z, 1.0))) + 1;
        const int width = k == SelectedBox() ? 3 : t;
        // A box with pen width 0 still gets a dashed outline here, so it can be seen and grabbed.
        c.setPen(QPen(ColorValueToQColor(static_cast<ColorValue>(p.FrameColor[i])), width,
                      p.FramePenWidth[i] > 0 ? Qt::SolidLine : Qt::DashLine));
        if (p.Transparent[i])
            c.setBrush(Qt::NoBrush);
        else
            c.setBrush(ColorValueToQColor(static_cast<ColorValue>(p.FillColor[i])));
        // A box with no width or no height is drawn as a line. Others are normalized, because
        // dragging up or left while creating gives negative sizes.
        if (x1 == x2 || y1 == y2)
            c.drawLine(x1, y1, x2, y2);
        else
            c.drawRect(QRect(x1, y1, x2 - x1, y2 - y1).normalized());
        c.setPen(QPen(ColorValueToQColor(static_cast<ColorValue>(p.FrameColor[i])), 1));
        if (p.PictureBox[i]) {
            QImage shown;
            if (ReadCommentBoxPicture(ShortStringText(p.Lines[i].Text[CommentBoxLineCount - 1], 255), shown)) {
                // Inset by the frame width, so the picture does not cover the frame.
                const QRect inner = QRect(x1, y1, x2 - x1, y2 - y1).normalized().adjusted(t, t, -t, -t);
                if (inner.width() > 0 && inner.height() > 0) c.drawImage(inner, shown);
            } else {
                DropUnreadablePicture(k);
            }
        }
        // The box's brush stays: an opaque box paints the text background in its fill.
        c.setBackgroundMode(p.Transparent[i] ? Qt::TransparentMode : Qt::OpaqueMode);
        c.setBackground(ColorValueToQColor(static_cast<ColorValue>(p.FillColor[i])));
        DrawBoxTexts(c, k, z);
        c.setBackgroundMode(Qt::TransparentMode);
    }
    c.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    c.setBrush(Qt::white);
    c.end();
    Image1->update();
}

void TPrintPreviewForm::ShowPreviewCoordinates(int x, int y)
{
    const double z = PreviewZoom;
    // Rows 0 and 1 of the list must already exist, as they are changed here and not created.
    ShowCoordinates->item(0)->setText(AnsiToQString(CoordinateText("x: ", PreviewCmX(x, z))));
    ShowCoordinates->item(1)->setText(AnsiToQString(CoordinateText("y: ", PreviewCmY(y, z))));
}

// ---- Mouse ----

void TPrintPreviewForm::Image1MouseDown(int x, int y)
{
    FDraggedBox = 0;
    FCreating = false;
    ShowPreviewCoordinates(x, y);
    if (FZoomMode) {
        FBandStart = FBandEnd = QPoint(x, y);
        FDragging = true;
        FBand->setGeometry(QRect(FBandStart, QSize()));
        FBand->show();
        return;
    }
    // Boxes count from 1 and 0 means no hit. The box hit is only remembered here; it becomes the
    // selected one on release.
    const int hit = PreviewBoxAt(x, y, PreviewZoom);
    if (hit > 0) {
        FDraggedBox = hit;
        FDragging = true;
        FAnchor = QPoint(x, y);
        return;
    }
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    if (p.BoxCount >= MaxCommentBoxes) {
        ShowErrorAbort("max. number " + std::to_string(MaxCommentBoxes) + " of comment boxes reached");
        return;
    }
    // The new box goes behind the last one. It is reset before its position is set, so values left
    // from an earlier box with this number do not remain.
    const int k = std::max(0, int(p.BoxCount)) + 1;
    ResetCommentBox(k);
    p.BoxCount = k;
    p.BoxX[k - 1] = static_cast<float>(PreviewCmX(x, PreviewZoom));
    p.BoxY[k - 1] = static_cast<float>(PreviewCmY(y, PreviewZoom));
    p.BoxWidth[k - 1] = p.BoxHeight[k - 1] = 0.0f;
    LoadCommentBoxFonts();
    BoxNumberEdit->setValue(k); // fills the panel from the new box
    FDragging = true;
    FCreating = true;
    FAnchor = QPoint(x, y);
}

void TPrintPreviewForm::Image1MouseMove(int x, int y)
{
    // Moves outside the printable area are ignored, so the coordinates and a dragged box stay at
    // the last position inside it.
    if (!PointInRectXY(FPrintableArea.left(), FPrintableArea.top(), FPrintableArea.left() + FPrintableArea.width(),
                       FPrintableArea.top() + FPrintableArea.height(), x, y))
        return;
    ShowPreviewCoordinates(x, y);
    if (!FDragging) return;
    const double sx = PrinterPixelsPerCmX * PreviewZoom, sy = PrinterPixelsPerCmY * PreviewZoom;
    if (!(sx > 0) || !(sy > 0)) return;
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    if (FZoomMode) {
        FBandEnd = QPoint(x, y);
        FBand->setGeometry(QRect(FBandStart, FBandEnd).normalized());
    } else if (FDraggedBox > 0) {
        // Adds only the step since the last move, and the anchor then follows; with a fixed anchor
        // the same distance would be added repeatedly. At 11.81 pixels per cm a step of 24 pixels
        // moves the box 2.03 cm.
        p.BoxX[FDraggedBox - 1] += static_cast<float>((x - FAnchor.x()) / sx);
        p.BoxY[FDraggedBox - 1] += static_cast<float>((y - FAnchor.y()) / sy);
        FAnchor = QPoint(x, y);
        RedrawPreview(false, false);
        ShowBoxControls();
    } else if (FCreating) {
        const int k = p.BoxCount;
        // Here the anchor stays at the first corner and the size is computed anew from it, so it
        // can shrink again or turn negative.
        p.BoxWidth[k - 1] = static_cast<float>((x - FAnchor.x()) / sx);
        p.BoxHeight[k - 1] = static_cast<float>((y - FAnchor.y()) / sy);
        RedrawPreview(false, false);
        ShowBoxControls();
    }
}

void TPrintPreviewForm::Image1MouseUp(int x, int y)
{
    const double sx = PrinterPixelsPerCmX * PreviewZoom, sy = PrinterPixelsPerCmY * PreviewZoom;
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    if (FZoomMode && FDragging) {
        FBand->hide();
        FDragging = false;
        FZoomMode = false;
        // A band without width or height is a plain click and changes no zoom.
        if (FBandEnd.x() != FBandStart.x() && FBandEnd.y() != FBandStart.y()) Zoom();
        ZoomButton->setChecked(false);
    } else if (FDraggedBox > 0 && sx > 0 && sy > 0) {
        // Adds what remains since the last accepted move. The release is not checked against the
        // printable area, so the box can end up beyond it.
        p.BoxX[FDraggedBox - 1] += static_cast<float>((x - FAnchor.x()) / sx);
        p.BoxY[FDraggedBox - 1] += static_cast<float>((y - FAnchor.y()) / sy);
        SelectBoxQuietly(FDraggedBox);
        ShowBoxControls();
        RedrawPreview(false, true);
    } else if (FCreating && sx > 0 && sy > 0) {
        const int k = p.BoxCount;
        p.BoxWidth[k - 1] = static_cast<float>((x - FAnchor.x()) / sx);
        p.BoxHeight[k - 1] = static_cast<float>((y - FAnchor.y()) / sy);
        // A click without a drag makes no box.
        if (p.BoxWidth[k - 1] == 0.0f && p.BoxHeight[k - 1] == 0.0f) DropLastBox();
        ShowBoxControls();
        RedrawPreview(false, true);
    }
    FDragging = false;
    FCreating = false;
    FDraggedBox = 0;
}

void TPrintPreviewForm::Zoom()
{
    // Taken before the redraw below replaces PreviewZoom; the band was drawn at the old zoom.
    const double z = PreviewZoom;
    const double sx = PrinterPixelsPerCmX * z, sy = PrinterPixelsPerCmY * z;
    const int bandWidth = std::abs(FBandEnd.x() - FBandStart.x());
    const int bandHeight = std::abs(FBandEnd.y() - FBandStart.y());
    if (!(sx > 0) || !(sy > 0) || bandWidth == 0 || bandHeight == 0) return;
    // The band's upper left corner is kept in centimetres, which stay valid at the new zoom.
    const double cx = std::min(FBandStart.x(), FBandEnd.x()) / sx;
    const double cy = std::min(FBandStart.y(), FBandEnd.y()) / sy;
    // The factor makes the band fill the viewport: with an image 1200 wide, a viewport of 600 and
    // a band of 150, it is 8, the new image is 4800 wide and the band's share of it is 600.
    const double fx = double(Image1->width()) / bandWidth;
    const double fy = double(Image1->height()) / bandHeight;
    const QSize fitting = FittingImageSize();
    int w = RoundToInt(fitting.width() * fx);
    int h = RoundToInt(fitting.height() * fy);
    // Before the global settings are derived no bitmap limit is set: the program's default holds.
    if (MaxBitmapPixels <= 0) SetBitmapSizeKb(BitmapSizeLimit / 1024);
    if (LimitGridToMaxPoints(w, h)) ShowNotice("choosen zoom range too small - range has been automatically enlarged");
    NewImage(w, h);
    RedrawPreview(true, true);
    // Uses the PreviewZoom set by the redraw: 5 cm at 118.11 pixels per cm and zoom 0.4 scrolls to
    // 236.
    ScrollBox1->horizontalScrollBar()->setValue(RoundToInt(cx * PrinterPixelsPerCmX * PreviewZoom));
    ScrollBox1->verticalScrollBar()->setValue(RoundToInt(cy * PrinterPixelsPerCmY * PreviewZoom));
    ZoomButton->setChecked(false);
}
