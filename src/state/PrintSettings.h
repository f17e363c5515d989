#pragma once
// The print settings: program-wide values of the print dialog that the print driver reads.
// Lengths are centimetres of paper; scales are the n of a relation 1:n between paper and
// profile units. The member initialisers are the start values that start-up sets; nothing is
// kept in the settings file.

#include <string>

struct PrintSettingsRecord {
    float PrintXScale = 1000.0f;     // x scale, used when XScaleOutputFlag is set
    float PrintYScale = 1000.0f;     // y scale, used when YScaleOutputFlag is set
    float PrintXLengthCm = 10.0f;    // length of the x axis (of one page's block with page blocking)
    float PrintYLengthCm = 8.0f;     // length of the time or depth axis
    float PrintPageLength = 200.0f;  // profile length per page with page blocking
    float PrintLeftBorderCm = 1.5f;
    float PrintUpperBorderCm = 1.0f;
    bool PrintFileCommentFlag = false;    // print the comment of the file header
    bool PrintGeneralCommentFlag = false; // print the general comment text
    bool PrintFrameFlag = false;
    bool PrintFileNameFlag = true;
    bool PrintLandscapeFlag = false;
    bool AutoCenterFlag = true;
    bool XScaleOutputFlag = false;   // x length follows from PrintXScale
    bool YScaleOutputFlag = false;
    bool PageBlockingFlag = false;
    bool PrintHeaderBoxesFlag = false;    // print the comment boxes of the print-header pages
    bool PrintAcceptedFlag = false;       // the user confirmed printing in the system print dialog
    bool PrintToFileFlag = false;         // first state of the system dialog's print-to-file option
    int MaxTracesPerPrintBitmap = 32000;  // largest number of traces in one print bitmap

    // Controls of the dialog that the driver and the main window read.
    bool FastPrintChecked = true;                 // "fast print"
    std::string GeneralCommentText = "general comment"; // GeneralCommentEdit
    bool PrintSeveralFilesChecked = false;        // "print several files"
    bool PrintUseActualScrollChecked = false;     // "use current zoom" (created disabled)
    bool PrintUseActualScrollEnabled = false;
    bool PrintLineChecked = true;                 // "print profile" (layer-show group)
    bool PrintLayerShowChecked = true;            // "print interpretation"
};
inline PrintSettingsRecord PrintSettings;

// Results of the last page layout (CheckPrintPageSize): the total picture size with axes,
// colour bar, comment and frame, the page count and the length it was derived from.
inline float PrintTotalSizeXCm = 0.0f;
inline float PrintTotalSizeYCm = 0.0f;
inline int PrintPageCount = 0;
inline float PrintPageCountBasis = 0.0f;

// The window that opened the print dialog (1 the main window).
inline int PrintSourceWindow = 1;

// The current printer, read by ReadPrinterCaps before each print. Printer pixels, except
// where a unit is named.
inline int PrinterDpiX = 0, PrinterDpiY = 0;
inline int PrinterPrintableWidth = 0, PrinterPrintableHeight = 0;
inline int PrinterPaperWidth = 0, PrinterPaperHeight = 0;
inline int PrinterOffsetX = 0, PrinterOffsetY = 0;  // unprintable margin at the left and top
inline int PrinterRightMargin = 0, PrinterBottomMargin = 0;
inline float PrinterPixelsPerCmX = 0.0f, PrinterPixelsPerCmY = 0.0f;
inline float PrinterPrintableWidthCm = 0.0f, PrinterPrintableHeightCm = 0.0f;
inline int PrinterLineWidthFactor = 1; // pen-width multiplier of printed lines

// The printer prints on endless paper (banner print). No printer driver of this platform says
// so, so it is a setting, off unless a caller sets it. BannerFollowPage is set while the print
// driver prints the second and later pages of a banner print; with both set a horizontal axis
// on the printer starts one tick before its first tick.
inline bool BannerPrint = false;
inline bool BannerFollowPage = false;

// Puts every print setting back to its start value (start-up, tests).
inline void resetPrintSettingsState()
{
    PrintSettings = {};
    PrintTotalSizeXCm = PrintTotalSizeYCm = 0.0f;
    PrintPageCount = 0;
    PrintPageCountBasis = 0.0f;
    PrintSourceWindow = 1;
    PrinterDpiX = PrinterDpiY = 0;
    PrinterPrintableWidth = PrinterPrintableHeight = 0;
    PrinterPaperWidth = PrinterPaperHeight = 0;
    PrinterOffsetX = PrinterOffsetY = 0;
    PrinterRightMargin = PrinterBottomMargin = 0;
    PrinterPixelsPerCmX = PrinterPixelsPerCmY = 0.0f;
    PrinterPrintableWidthCm = PrinterPrintableHeightCm = 0.0f;
    PrinterLineWidthFactor = 1;
    BannerPrint = false;
    BannerFollowPage = false;
}
