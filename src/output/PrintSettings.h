#pragma once
// The print settings: program-wide values of the print dialog that the print driver reads.
// Lengths are centimetres of paper; scales are the n of a relation 1:n between paper and
// profile units. The member initialisers are the start values that start-up sets.

struct PrintSettingsRecord {
    float PrintXScale = 1000.0f;     // x scale, used when XScaleOutputFlag is set
    float PrintYScale = 1000.0f;     // y scale, used when YScaleOutputFlag is set
    float PrintXLengthCm = 10.0f;    // length of the x axis (of one page's block with page blocking)
    float PrintYLengthCm = 8.0f;     // length of the time or depth axis
    float PrintPageLength = 200.0f;  // profile length per page with page blocking
    float PrintLeftBorderCm = 1.5f;
    float PrintUpperBorderCm = 1.0f;
    bool PrintFileCommentFlag = false; // print the comment of the file header
    bool PrintFrameFlag = false;
    bool PrintFileNameFlag = true;
    bool PrintLandscapeFlag = false;
    bool AutoCenterFlag = true;
    bool XScaleOutputFlag = false;   // x length follows from PrintXScale
    bool YScaleOutputFlag = false;
    bool PageBlockingFlag = false;
};
inline PrintSettingsRecord PrintSettings;

// The printer reports no curve capabilities and a zero physical offset (continuous paper);
// the profile print sets ContinuousPrintActive while it prints on such a printer. With both
// set a horizontal axis on the printer starts one tick before its first tick.
inline bool ContinuousPaperPrinter = false;
inline bool ContinuousPrintActive = false;

// Puts every print setting back to its start value (start-up, tests).
inline void resetPrintSettingsState()
{
    PrintSettings = {};
    ContinuousPaperPrinter = false;
    ContinuousPrintActive = false;
}
