#pragma once
// The 3D window's file choice (Choose3DFile) and its switch of the second 3D file between a
// second window and an overlay (ApplySecond3DFileChoice), on the window as an interface: its
// check marks in one plain struct, its loads, dialogs and redraws as calls. The window
// implements it over its controls; tests use a recording double.

#include <string>
#include <vector>

// The directory of the chosen 2D files (without a trailing separator) and the name of the
// chosen 3D file up to its first point.
inline std::string InputFileDirectory;
inline std::string DataFileStem;

// The check marks the choice reads and sets.
struct View3DChoiceMarks {
    bool Second3DFile = false;           // menu item: the second file in window 2
    bool Overlaid3DFile = false;         // menu item overlaid3Dfile1
    bool ShowTimeSliceInAddition = false;
    bool Picks1 = false;                 // pick files drawn over the cuts
    bool N3Dcube1 = false;
    bool Normalize3DCutActive = false;
    bool Shift3DCutActive = false;
    bool SortByConstantCoordinate = false; // SortGroup2 item 1 ("const.coord.")
};

// What started the choice.
enum class ChoiceSender {
    rohdata1, procdata1, procdatafilter1, vozuVoz3I1, N3Dfile1,      // primary file
    rohdata2, procdata2, procdatafilter2, VozuVoz3I2,                // secondary file
    ShowTimeSliceInAddition,                                         // secondary from the primary file
    Import3DFile,                                                    // reload of the primary file
    rohdata3, procdata3, procdatafilter3,                            // several 2D files
    IntChoiceForm,                                                   // 2D files of the line choice
    overlaid3Dfile1, EnterScan3D, Options1,
    Other
};

class View3DChoiceWindow {
public:
    virtual ~View3DChoiceWindow() = default;
    View3DChoiceMarks Marks;

    // The data-kind caption of SpeedButton18.
    virtual void SetDataKindCaption(const std::string& caption) = 0;
    // SpeedButton22 and SpeedButton23 disabled, captioned "next" and "pred".
    virtual void DisablePartButtons() = 0;
    // The name-filter question ("name filter", "enter individual name filter") on QueryAnswer;
    // true when confirmed.
    virtual bool AskNameFilter() = 0;
    // The 3D processing window shown modally with its primary and secondary groups.
    virtual void ShowProcessingForm(bool primaryGroup, bool secondaryGroup) = 0;
    // Load3DData of Volume3DFileName[fileIndex] into Volume3D (secondVolume false) or
    // Volume3DSecond, with VolumeNo volumeNo and kind Volume3DFileKind[kindIndex] (kindIndex 0:
    // kind 0).
    virtual void Load(int fileIndex, bool secondVolume, int volumeNo, int kindIndex) = 0;
    // Image2 and ScrollBox2 take the visibility of Marks.Second3DFile, the layout follows.
    virtual void SecondViewFollowsMarks() = 0;
    virtual void ResetViewZoom() = 0;
    virtual void SetImage1Visible(bool visible) = 0;
    // The views set up for several 2D files (new data, layout and window list, window 1) and
    // the header of file 1 read.
    virtual void SetUpSeveralFiles() = 0;
    // SortSeveralFiles by the constant coordinate.
    virtual void SortSeveralFiles() = 0;
    // Update3DPaletteLabels.
    virtual void UpdatePaletteLabels() = 0;
};

// The choice for Sender (see the window's menu items): a primary or secondary 3D file, the
// secondary volume from the primary file, a reload, several 2D files.
void Choose3DFile(View3DChoiceWindow& Window, ChoiceSender Sender);

// The volumes reloaded after the second file was switched on or off, or between the second
// window and the overlay (Sender overlaid3Dfile1 or EnterScan3D; others count as neither).
// The files from the main program (SlotFileName 1 and 2) are taken only with EnterScan3D.
void ApplySecond3DFileChoice(View3DChoiceWindow& Window, ChoiceSender Sender);

// Puts DataFileStem and InputFileDirectory back to empty (tests).
void resetView3DFileChoiceState();
