#include "output/print/PrintPreview.h"

#include "base/Geometry.h"
#include "display/PlotScale.h"
#include "state/PrintSettings.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::unique_ptr<PreviewPictureProvider>& Provider()
{
    static std::unique_ptr<PreviewPictureProvider> provider;
    return provider;
}

} // namespace

void resetPrintPreviewState()
{
    PreviewPageNumber = 1;
    PreviewZoom = 0.0f;
    PreviewTextScale = 1.0f;
    PreviewStepSize = 0.1f;
    CommentBoxFonts = {};
    Provider().reset();
}

PlotFont CommentBoxLineFont(const PrintHeaderPage& page, int box, int line)
{
    PlotFont font;
    if (box < 1 || box > MaxCommentBoxes || line < 1 || line > CommentBoxLineCount) return font;
    const CommentBoxLines& lines = page.Lines[box - 1];
    const int j = line - 1;
    font.Name = ShortStringText(lines.FontName[j], CommentBoxFontNameLength);
    font.Size = lines.FontSize[j];
    font.Color = static_cast<ColorValue>(lines.FontColor[j]);
    const std::uint8_t style = lines.FontStyle[j];
    font.Bold = (style & 1) != 0;
    font.Italic = (style & 2) != 0;
    font.Underline = (style & 4) != 0;
    font.StrikeOut = (style & 8) != 0;
    return font;
}

void LoadCommentBoxFonts()
{
    for (int k = 1; k <= MaxCommentBoxes; ++k)
        for (int j = 1; j <= CommentBoxLineCount; ++j)
            CommentBoxFonts[std::size_t(k - 1)][std::size_t(j - 1)] = CommentBoxLineFont(CurrentPrintHeaderPage, k, j);
}

void StoreCommentBoxFont(int box, int line, const PlotFont& font)
{
    if (box < 1 || box > MaxCommentBoxes || line < 1 || line > CommentBoxLineCount) return;
    CommentBoxLines& lines = CurrentPrintHeaderPage.Lines[box - 1];
    const int j = line - 1;
    SetShortString(lines.FontName[j], CommentBoxFontNameLength, font.Name);
    lines.FontSize[j] = font.Size;
    lines.FontColor[j] = static_cast<std::int32_t>(font.Color);
    lines.FontStyle[j] = static_cast<std::uint8_t>((font.Bold ? 1 : 0) | (font.Italic ? 2 : 0) |
                                                   (font.Underline ? 4 : 0) | (font.StrikeOut ? 8 : 0));
    CommentBoxFonts[std::size_t(box - 1)][std::size_t(j)] = CommentBoxLineFont(CurrentPrintHeaderPage, box, line);
}

int PreviewPixelX(double cm, double z) { return RoundToInt(cm * PrinterPixelsPerCmX * z); }
int PreviewPixelY(double cm, double z) { return RoundToInt(cm * PrinterPixelsPerCmY * z); }

double PreviewCmX(int px, double z)
{
    const double scale = PrinterPixelsPerCmX * z;
    return scale > 0 ? px / scale : 0.0;
}

double PreviewCmY(int py, double z)
{
    const double scale = PrinterPixelsPerCmY * z;
    return scale > 0 ? py / scale : 0.0;
}

int PreviewBoxAt(int x, int y, double z)
{
    const PrintHeaderPage& p = CurrentPrintHeaderPage;
    const int count = std::clamp<int>(p.BoxCount, 0, MaxCommentBoxes);
    int best = 0;
    long bestDistance = 0;
    for (int k = 1; k <= count; ++k) {
        const int i = k - 1;
        const int x1 = PreviewPixelX(p.BoxX[i], z), y1 = PreviewPixelY(p.BoxY[i], z);
        const int x2 = PreviewPixelX(double(p.BoxX[i]) + p.BoxWidth[i], z);
        const int y2 = PreviewPixelY(double(p.BoxY[i]) + p.BoxHeight[i], z);
        if (!PointInRectXY(x1, y1, x2, y2, x, y)) continue;
        const long distance = std::labs(long(x) - std::min(x1, x2)) + std::labs(long(y) - std::min(y1, y2));
        if (best == 0 || distance < bestDistance) {
            best = k;
            bestDistance = distance;
        }
    }
    return best;
}

PrintHeaderPage& PreviewPageRecord(int n)
{
    n = std::clamp(n, 1, MaxPrintHeaderPages);
    if (!PrintHeaderPages[n]) {
        PrintHeaderPages[n] = std::make_unique<PrintHeaderPage>();
        ResetPrintHeaderPage(*PrintHeaderPages[n]);
    }
    return *PrintHeaderPages[n];
}

void StorePreviewPage() { PreviewPageRecord(PreviewPageNumber) = CurrentPrintHeaderPage; }

int AppendCommentBoxes(PrintHeaderPage& target, const PrintHeaderPage& source)
{
    const int count = std::clamp<int>(source.BoxCount, 0, MaxCommentBoxes);
    int dropped = 0;
    for (int b = 0; b < count; ++b) {
        if (target.BoxCount < 0) target.BoxCount = 0;
        if (target.BoxCount >= MaxCommentBoxes) {
            ++dropped;
            continue;
        }
        CopyCommentBoxBetween(target, target.BoxCount + 1, source, b + 1);
        ++target.BoxCount;
    }
    return dropped;
}

int ReadPreviewHeaderFile(const std::string& path, int pageCount, bool add)
{
    std::vector<PrintHeaderPage> records;
    if (!ReadPrintHeaderRecords(path, std::max(pageCount, 0), records)) return -1;
    StorePreviewPage();
    int dropped = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        PrintHeaderPage& page = PreviewPageRecord(int(i) + 1);
        if (add)
            dropped += AppendCommentBoxes(page, records[i]);
        else
            page = records[i];
    }
    if (dropped > 0)
        ShowErrorOK("max. number 30 of comment boxes reached - " + std::to_string(dropped) +
                    (dropped == 1 ? " box" : " boxes") + " of header-file " + path + " not added");
    return static_cast<int>(records.size());
}

PreviewPictureProvider* PreviewPictureSource() { return Provider().get(); }

void SetPreviewPictureSource(std::unique_ptr<PreviewPictureProvider> provider) { Provider() = std::move(provider); }

namespace {
bool mainWindowPreview = false;
} // namespace

MainWindowPreview::MainWindowPreview() : outer_(mainWindowPreview) { mainWindowPreview = true; }
MainWindowPreview::~MainWindowPreview() { mainWindowPreview = outer_; }
bool PreviewShowsMainWindow() { return mainWindowPreview; }
