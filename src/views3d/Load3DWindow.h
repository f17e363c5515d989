#pragma once
// What the loading of a 3D data set does to the 3D window, as an interface the window
// implements (tests use a recording double). The window passes itself to Load3DData; the
// Sender of the command that started the load stays with the window, which hands it to the
// view set-up and the adjustment of two files itself.

#include <functional>
#include <string>

class Load3DWindow {
public:
    virtual ~Load3DWindow() = default;

    // The status memo ScrollMemo: clear it, add a line at its end, delete line `index`
    // (0-based; nothing when there is no such line).
    virtual void ScrollMemoClear() = 0;
    virtual void ScrollMemoAdd(const std::string& line) = 0;
    virtual void ScrollMemoDelete(int index) = 0;

    // The slices view mode (View3DSlices) and the check box DistortionFree.
    virtual bool SlicesViewMode() const = 0;
    virtual bool DistortionFreeChecked() const = 0;
    virtual void SetDistortionFree(bool checked) = 0;

    // The captions of the mode buttons SpeedButton1..3 and the two option pictures.
    virtual void SetModeButtonCaptions(const std::string& first, const std::string& second,
                                       const std::string& third) = 0;
    virtual void SetImage5Visible(bool visible) = 0;
    virtual void SetImage6Visible(bool visible) = 0;
    // Set3DAxisTitles: the axis titles of the views for the cut direction.
    virtual void Set3DAxisTitles() = 0;

    // The menu item Second3DFile (the second view is on).
    virtual bool Second3DFileChecked() const = 0;
    // Second3DFile unchecked, ScrollBox2 with Image2 hidden, Layout3DWindow.
    virtual void HideSecondView() = 0;
    // Second3DFile checked, Image2 and ScrollBox2 shown, Layout3DWindow.
    virtual void ShowSecondView() = 0;
    // After the adjustment of two files: Second3DFile checked and ApplySecond3DFileChoice run
    // with the adjust control as Sender (the volumes reloaded by the check marks, the second
    // view shown, the zoom reset).
    virtual void ApplySecondFileChoice() = 0;

    // The adjustment of two 3D files to a common grid under the processing label:
    // AdjustProcessingSpinEdit := label, WorkingInfo shown, ShowAdjustRanges and
    // AdjustAndReload3DFiles. False when the window cannot adjust files.
    virtual bool AdjustTwo3DFiles(int processingLabel) = 0;

    // The part buttons SpeedButton22 ("next ...") and SpeedButton23 ("pred ...") enabled with
    // these captions.
    virtual void SetPartButtons(const std::string& nextCaption, const std::string& predCaption) = 0;

    // The window's state for the new volume: the origin of View3DWindowRects[26] (0, 0),
    // View3DWindowsContinue false, the six range spin edits Cube3DXMin .. Cube3DZmax at 1 ..
    // Volume3DXCount / Volume3DYCount / Volume3DSampleCount with values 1, 1, 1 and the counts,
    // the individual-cut points IndCutX1 .. IndCutZ3 at minimum 1 and their axis' maximum,
    // CubeCornerIndex 0, Cube3DScaleXEdit .. Cube3DScaleZEdit "1".
    virtual void ResetViewControls() = 0;
    // Setup3DView for the new data (window, new data, layout and window list), window index
    // volumeNo.
    virtual void Setup3DView(int volumeNo) = 0;
    // View3DCubeMode.
    virtual bool CubeMode() const = 0;
    // Plot3DView of Volume3D into window 1 (cut 0, ranges reset, Image1 with Image1Work).
    virtual void Plot3DView() = 0;
    // The cut-normalization controls after ResetNormalize3DCutTable: the six spin edits
    // Normalize3DXCutStartEdit .. Normalize3DZCutEndEdit at 0 .. their axis' count,
    // Normalize3DCutNormalizeMode item 0, entry 1 shown in the spin edits and
    // Normalize3DCutNormalizeFactorEdit.
    virtual void ShowNormalize3DCuts() = 0;
};

// The question "max. 3D-datapoints reached" of the query window: shows the box for
// Volume3DTraceCount, Volume3DLineCount and SamplesPerTrace and sets Volume3DRescale or
// Volume3DSubdivide by the answer (neither for "cancel"). Installed by the windows at
// start-up; while none is installed the question counts as cancelled.
inline std::function<void()> ShowMax3DDataPointsDialog;
