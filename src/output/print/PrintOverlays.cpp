#include "output/print/PrintOverlays.h"

#include "base/RecordFile.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/PlotScale.h"
#include "state/PrintSettings.h"
#include "output/print/PrintHeaderPages.h"
#include "output/print/PrintPreview.h"
#include "platform/AnsiText.h"
#include "state/GlobalSettings.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Printable-area pixels of a paper position in centimetres.
int PaperX(double cm) { return RoundToInt(cm * PrinterPixelsPerCmX) - PrinterOffsetX; }
int PaperY(double cm) { return RoundToInt(cm * PrinterPixelsPerCmY) - PrinterOffsetY; }

constexpr int LayerBlock = 25; // records read at once

} // namespace

bool ReadCommentBoxPicture(const std::string& fileName, QImage& picture)
{
    if (fileName.empty()) return false;
    // The name is the record's 8-bit text, as the box panel stored it.
    QImageReader reader(AnsiToQString(fileName));
    QImage image = reader.read();
    if (image.isNull()) return false;
    picture = std::move(image);
    return true;
}

void PrintCommentBoxes(QPainter& Canvas)
{
    const PrintHeaderPage& page = CurrentPrintHeaderPage;
    const int count = std::clamp<int>(page.BoxCount, 0, MaxCommentBoxes);
    Canvas.save();
    for (int k = 0; k < count; ++k) {
        const float x = page.BoxX[k], y = page.BoxY[k], w = page.BoxWidth[k], h = page.BoxHeight[k];
        const int x1 = PaperX(x), y1 = PaperY(y);
        const int x2 = PaperX(double(x) + w), y2 = PaperY(double(y) + h);
        const int penWidth = page.FramePenWidth[k];
        if (penWidth > 0)
            Canvas.setPen(QPen(ColorValueToQColor(static_cast<ColorValue>(page.FrameColor[k])), penWidth, Qt::SolidLine,
                               Qt::SquareCap, Qt::MiterJoin));
        else
            Canvas.setPen(Qt::NoPen);
        if (page.Transparent[k])
            Canvas.setBrush(Qt::NoBrush);
        else
            Canvas.setBrush(ColorValueToQColor(static_cast<ColorValue>(page.FillColor[k])));
        if (std::fabs(w) <= 0.05f || std::fabs(h) <= 0.05f)
            Canvas.drawLine(x1, y1, x2, y2);
        else
            Canvas.drawRect(QRect(x1, y1, x2 - x1, y2 - y1).normalized());

        const CommentBoxLines& lines = page.Lines[k];
        const bool pictureBox = page.PictureBox[k] != 0;
        if (pictureBox) {
            QImage picture;
            if (ReadCommentBoxPicture(ShortStringText(lines.Text[5], 255), picture)) {
                const QRect frame = QRect(x1, y1, x2 - x1, y2 - y1).normalized();
                const QRect inner = frame.adjusted(2, 2, -2, -2);
                if (inner.width() > 0 && inner.height() > 0) Canvas.drawImage(inner, picture);
            }
        }

        Canvas.setBrush(Qt::NoBrush);
        Canvas.setBackgroundMode(Qt::TransparentMode);
        for (int j = 0; j < CommentBoxLineCount; ++j) {
            if (j == CommentBoxLineCount - 1 && pictureBox) continue;
            const std::string text = ShortStringText(lines.Text[j], 255);
            if (text.empty()) continue;
            const PlotFont font = CommentBoxLineFont(page, k + 1, j + 1);
            Canvas.setPen(ColorValueToQColor(font.Color));
            const int tx = PaperX(double(x) + lines.TextX[j]);
            const int ty = PaperY(double(y) + lines.TextY[j]);
            const int rotation = page.TextRotation[k];
            if (rotation < 1) {
                Canvas.setFont(font.ToQFont());
                TextOutAt(Canvas, tx, ty, text);
            } else {
                TextOutRotated(Canvas, CreateRotatedFont(font.ToQFont(), rotation * 10), tx, ty, text);
            }
        }
    }
    Canvas.restore();
    Canvas.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    Canvas.setBrush(QBrush(Qt::white, Qt::NoBrush));
}

void PrintLayerShowColumn(LayerShowPrintRun& run, bool FillPass)
{
    QPainter& c = *run.Canvas;
    const LayerShowPrintPage& page = run.Page;
    const PrintSettingsRecord& s = PrintSettings;
    const bool previousColumn = run.LastPx > 0;
    for (int i = 1; i <= LayerShowLayers; ++i) {
        const LayerPoint& point = run.Record.Points[i - 1];
        const std::size_t n = std::size_t(i);
        // A value that is no finite number is a gap, as 0 is.
        const float p = std::isfinite(point.Time) ? point.Time : 0.0f;
        const float q = std::isfinite(point.Depth) ? point.Depth : 0.0f;

        if (p != 0.0f && run.PickedLines && s.PrintLineChecked && !FillPass) {
            const int y = RoundToInt((p - page.YMin) / run.YPerPx) + page.PlotTop;
            if (y < page.PlotBottom && run.PreviousY[n] < page.PlotBottom && previousColumn && run.PreviousY[n] > 0) {
                const ColorValue colour = run.LayerColourLines ? LayerColours[n] : SymbolFont.Color;
                c.setPen(QPen(ColorValueToQColor(colour), ThickLineWidth, Qt::SolidLine, Qt::RoundCap));
                c.drawLine(run.LastPx, run.PreviousY[n], run.Px, y);
            }
            run.PreviousY[n] = y;
        } else if (!FillPass) {
            run.PreviousY[n] = 0;
        }

        const bool interpretation = q != 0.0f && s.PrintLayerShowChecked;
        if (interpretation) {
            const int width = (LayerThickLine[n] ? ThickLineWidth : 1) * PrinterLineWidthFactor;
            c.setPen(QPen(Qt::black, width, LayerDashedLine[n] ? Qt::DashLine : Qt::SolidLine, Qt::FlatCap));
            const int y2 = RoundToInt((q - page.YMin * page.DepthFactor) / run.DepthYPerPx) + page.PlotTop;
            if (previousColumn && run.PreviousY2[n] > 0 && y2 < page.PlotBottom && run.PreviousY2[n] < page.PlotBottom)
                c.drawLine(run.LastPx, run.PreviousY2[n], run.Px, y2);
            if (!FillPass) run.PreviousY2[n] = y2;
        } else if (!FillPass) {
            run.PreviousY2[n] = 0;
        }

        if (!FillPass && run.Codes && (p != 0.0f || interpretation)) LayerCodeAt(i, run.LegendCode[n], *run.Codes, run.X);
    }
}

void PrintLayerShow(QPainter& Canvas, const LayerShowPrintPage& Page, const std::string& LayerFileName,
                    LayerCodeTable& Codes, float XPerPx, float YPerPx, float DepthYPerPx, bool PickedLines,
                    bool LayerColourLines, bool& Error)
{
    if (LayerFileName.empty()) return;
    Error = false;
    // A missing code file leaves the table as it stands.
    ReadLayerCodeFile(LayerCodeFileName(LayerFileName), Codes);
    ClearIOResult();

    RecordFile f;
    if (!f.openRead(LayerFileName, 1)) {
        ClearIOResult();
        Error = true;
        return;
    }
    LayerShowHeader header{};
    const bool headerRead = f.readBytes(&header, sizeof header) == sizeof header;
    ClearIOResult();
    if (!headerRead || !(header.RecordIncrement > 0.0f) || !std::isfinite(header.XOffset) ||
        !(XPerPx > 0.0f) || !(YPerPx > 0.0f) || !(DepthYPerPx > 0.0f)) {
        f.close();
        ClearIOResult();
        Error = true;
        return;
    }
    const bool newRecords = header.NewRecords != 0;
    const std::int64_t recordSize = newRecords ? std::int64_t(sizeof(LayerShowRecord)) : std::int64_t(sizeof(OldLayerShowRecord));
    const std::int64_t records = std::max<std::int64_t>(0, (f.byteSize() - LayerShowHeaderSize) / recordSize);
    const float spacing = header.RecordIncrement;

    // Every page runs through the records of the whole plot range and draws the columns that
    // fall inside its plot area.
    const std::int64_t first = 0;
    const double wanted = std::nearbyint((double(SlotXMax[1]) - SlotXMin[1]) / spacing) + 1.0 +
                          (BannerPrint && BannerFollowPage ? 1.0 : 0.0);
    const std::int64_t end = std::isfinite(wanted) ? std::int64_t(std::clamp(wanted, 0.0, double(records))) : 0;
    f.seek(LayerShowHeaderSize + first * recordSize);
    if (LastIOResult != 0) {
        f.close();
        ClearIOResult();
        Error = true;
        return;
    }

    Canvas.save();
    Canvas.setPen(QPen(ColorValueToQColor(NumberFont.Color), ThickLineWidth));
    if (LegendRows < 1) LegendRows = 3;

    LayerShowPrintRun run;
    run.Canvas = &Canvas;
    run.Page = Page;
    run.Codes = &Codes;
    run.YPerPx = YPerPx;
    run.DepthYPerPx = DepthYPerPx;
    run.PickedLines = PickedLines;
    run.LayerColourLines = LayerColourLines;

    std::vector<unsigned char> block;
    std::int64_t blockFirst = -1, blockCount = 0;
    int previousPx = 0;
    bool havePrevious = false;
    for (std::int64_t index = first; index < end; ++index) {
        const std::int64_t counted = index - first;
        if (counted % LayerBlock == 0) {
            // A block of 25 records at once while 25 remain; the rest one by one.
            blockCount = records - index >= LayerBlock ? LayerBlock : 1;
            blockFirst = index;
        } else if (blockCount == 1) {
            blockFirst = index;
        }
        if (index == blockFirst) {
            block.assign(std::size_t(blockCount * recordSize), 0);
            const std::size_t got = f.readBytes(block.data(), block.size());
            ClearIOResult();
            if (got < block.size()) {
                // The file ended: only whole records are used.
                blockCount = std::int64_t(got) / recordSize;
                if (blockCount == 0) break;
            }
        }
        const std::int64_t inBlock = index - blockFirst;
        if (inBlock >= blockCount) break;
        const unsigned char* bytes = block.data() + inBlock * recordSize;
        if (newRecords) {
            std::memcpy(&run.Record, bytes, sizeof(LayerShowRecord));
        } else {
            OldLayerShowRecord old{};
            std::memcpy(&old, bytes, sizeof old);
            ConvertOldLayerRecord(old, run.Record);
        }

        run.X = run.Record.X + header.XOffset;
        // A record without a usable position is a gap in every layer.
        if (!std::isfinite(run.X)) {
            run.LastPx = 0;
            havePrevious = false;
            continue;
        }
        int px = RoundToInt((run.X - Page.PageStart) / XPerPx) + Page.PlotLeft;
        if (BannerPrint) {
            // The layers run to the page edges of a banner print.
            if (px > Page.PlotRight && havePrevious && previousPx < Page.PlotRight) px = Page.PlotRight;
            if (px < Page.PlotLeft && px + spacing / XPerPx > Page.PlotLeft) px = Page.PlotLeft + 1;
        }
        if (Page.PlotLeft <= px && px <= Page.PlotRight && (!havePrevious || px != previousPx)) {
            run.Px = px;
            PrintLayerShowColumn(run, false);
            run.LastPx = px;
        }
        previousPx = px;
        havePrevious = true;
    }
    f.close();
    ClearIOResult();
    Canvas.restore();
    Canvas.setPen(QPen(ColorValueToQColor(NumberFont.Color), 1));
}
