#pragma once
// The program-wide state of the print preview and the parts of it that need no window: the
// drawing fonts of the comment boxes, the mapping between paper centimetres and preview
// pixels, the choice of the box under the mouse, the page records of the pages edited, and
// the reading of print-header files into them (load and add).
//
// The preview shows the picture of the window that opened the print dialog. That picture
// comes through a provider (in place of a clipboard between the two windows); none of the
// windows that would supply one exists in this program, so by default there is none and the
// page shows its comment boxes only.

#include "output/print/PrintHeaderPages.h"
#include "state/MainWindowState.h"

#include <QImage>

#include <array>
#include <memory>
#include <string>

// The page on display (1-based).
inline int PreviewPageNumber = 1;
// Preview pixels per printer pixel.
inline float PreviewZoom = 0.0f;
// The last text scale of the preview: preview size over printer size of a text.
inline float PreviewTextScale = 1.0f;
// The step of the up/down arrows (cm).
inline float PreviewStepSize = 0.1f;
// The drawing font of each box (1..30) and line (1..6), element [box - 1][line - 1]: always
// the line's font fields of CurrentPrintHeaderPage.
// (Default-constructed without braces: clang 14, which builds the fuzz programs, crashes on them.)
inline std::array<std::array<PlotFont, CommentBoxLineCount>, MaxCommentBoxes> CommentBoxFonts;

// Start values of everything above and no picture provider (start-up, tests).
void resetPrintPreviewState();

// The font fields of line `line` (1..6) of box `box` (1..30) of a page.
PlotFont CommentBoxLineFont(const PrintHeaderPage& page, int box, int line);
// Every entry of CommentBoxFonts from the font fields of CurrentPrintHeaderPage.
void LoadCommentBoxFonts();
// Stores a chosen font as line `line` of box `box` of CurrentPrintHeaderPage (the name cut to
// 40 characters) and makes the drawing font equal to what was stored.
void StoreCommentBoxFont(int box, int line, const PlotFont& font);

// The screen mapping: a paper position in cm to preview pixels with zoom z, the paper's
// corner at (0, 0) (the preview shows the whole sheet, as it prints); and a preview pixel back
// to paper cm.
int PreviewPixelX(double cm, double z);
int PreviewPixelY(double cm, double z);
double PreviewCmX(int px, double z);
double PreviewCmY(int py, double z);

// The box under the preview pixel (x, y) with zoom z: of the boxes whose rectangle holds the
// point (edges included, corners in any order) the one whose top-left corner is nearest
// (|dx| + |dy|), the lower number on a tie; 0 for none.
int PreviewBoxAt(int x, int y, double z);

// The page record of page n (1..100), made as an empty page when missing.
PrintHeaderPage& PreviewPageRecord(int n);
// CurrentPrintHeaderPage stored as the record of PreviewPageNumber.
void StorePreviewPage();

// Appends the boxes of `source` to `target` while it holds fewer than 30; returns how many
// boxes of `source` found no place.
int AppendCommentBoxes(PrintHeaderPage& target, const PrintHeaderPage& source);

// Reads the print-header file `path` into the page records 1, 2, ... (at most pageCount):
// load replaces page n by record n; add appends the boxes of record n to page n (what does not
// fit in 30 is dropped with a message naming the count). The page on display is stored
// first. A file that cannot be opened or is refused changes nothing (reported). Returns the
// number of records taken, -1 when refused.
int ReadPreviewHeaderFile(const std::string& path, int pageCount, bool add);

// The source of the picture that the preview shows in its plot rectangle.
class PreviewPictureProvider {
public:
    virtual ~PreviewPictureProvider() = default;
    // Renders the picture of the window `sourceWindow` (PrintSourceWindow) anew.
    virtual void CapturePicture(int sourceWindow) = 0;
    // The picture last captured (null when there is none).
    virtual QImage Picture() const = 0;
};
// The current provider (null: none).
PreviewPictureProvider* PreviewPictureSource();
void SetPreviewPictureSource(std::unique_ptr<PreviewPictureProvider> provider);

// While one lives, the preview shows the main window's own print, whichever other window
// provides a picture (the main window's File > "Print preview").
class MainWindowPreview {
public:
    MainWindowPreview();
    ~MainWindowPreview();
    MainWindowPreview(const MainWindowPreview&) = delete;
    MainWindowPreview& operator=(const MainWindowPreview&) = delete;

private:
    bool outer_;
};
// True while a MainWindowPreview lives.
bool PreviewShowsMainWindow();
