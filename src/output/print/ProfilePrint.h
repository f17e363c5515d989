#pragma once
// The profile print driver: PrintProfile puts the profile of file slot 1 on the printer. It
// turns the print settings into a page layout (CheckPrintPageSize), decides whether the
// picture fits on one sheet or is cut into pages (automatically, or by page blocking), and
// prints each page: the profile image (in partitions when large), axes, file name, comments,
// colour bar, frame and the comment boxes of the print-header pages; a layer show shown
// instead of a profile is printed with its axes. Measure mode only computes the layout. The
// layout is always made before the print job starts, so a print refused by it leaves nothing
// behind.

#include <QImage>

#include <string>

// Arguments of one print.
struct PrintProfileRequest {
    QImage* PrintImage = nullptr;   // receives each print bitmap before it is copied
    bool ShowColourBars = false;    // the colour bar at the right of the picture
    std::string FileNameText;       // printed as the file name; empty: the primary file's name
    std::string SecondFileNameText; // not printed by the main window
    int ScreenWidth = 0;            // width of the plot on screen (screen-to-printer factor)
    int LegendChoice = 0;           // legend place of a printed layer show
    bool MeasureOnly = false;
    bool PrintHeaderBoxes = false;  // the comment boxes of PrintHeaderPages on each page (after the preview)
};

void PrintProfile(const PrintProfileRequest& Request);

// The file the print dialog proposes for printing to a file: the shown profile's name with
// ".pdf" ("LINE.00T.pdf"), or "print.pdf" without a profile, in the current project's folder.
std::string PrintToFileProposal();

// The picture that the print of `Request` puts on its first page, as the print preview shows
// it: the print runs on a PicturePrinter of the current printer (Scale picture pixels per
// printer pixel), and the picture is the part of that page inside the layout's frame
// (FrameLeft, FrameTop, TotalXPx x TotalYPx). Nothing goes to the printer. Null when the print
// was refused or drew nothing.
QImage PrintedPagePicture(const PrintProfileRequest& Request, double Scale);

// The working values of the last layout (tests and the preview read them).
struct PrintLayoutValues {
    float L = 0, R = 0, T = 0, C = 0, CB = 0; // axis margins, comment band, colour bar (cm)
    float W = 0, H = 0;                       // total picture size (cm)
    int TotalXPx = 0, TotalYPx = 0;
    int FrameLeft = 0, FrameTop = 0;          // picture corner in printable-area pixels
    float AvailableX = 0;
    float PageX = 0;                          // x-axis length of the page's block (cm)
    float PageFrameX = 0;                     // page picture width (cm)
    int PageFrameXPx = 0;
    float PageLength = 0;                     // profile length of one page
    bool OnePage = true;
    float PageStart = 0, PageEnd = 0;         // profile range of the last page printed
    int Partitions = 0;                       // partitions of the last page's colour image (0: none)
};
const PrintLayoutValues& LastPrintLayout();

// The layout step; with AdjustPages it sets PrintPageCount too. Error: refused (reported).
void CheckPrintPageSize(bool AdjustPages, bool& Error);

// Ends a print: the printer's orientation back, the status window closed, the banner state
// cleared.
void EndPrintJob();
