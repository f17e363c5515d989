#pragma once
// The line map window (caption "interactive line choice"): the map image in a scroll box, the
// input and output lists, the plane and option controls, the geometry panels of the geometry
// modes, zoom, picks and xy data. The map model and its drawing are picks/LineMap.h.

#include "picks/LineMap.h"

#include <QDialog>
#include <QImage>

#include <string>
#include <vector>

class QCheckBox;
class QKeyEvent;
class QLayout;
class QGroupBox;
class QTableWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRubberBand;
class QScrollArea;
class QWidget;
class TImage;
class TRadioGroup;
class TSpeedButton;

// What the opener passes: the mode and, by mode, the files, counts and extent that the
// opening window would give.
struct LineMapOpening {
    int Mode = 7;
    // Modes 1, 3, 5, 7: the slot files 1..n (full names); mode 2: the 3D window's 2D files.
    std::vector<std::string> Files;
    int LoadedFileCount = 1;          // modes 1, 3, 5: the analysis window's count; mode 7: 1 or 2
    bool SecondFileShown = false;     // modes 3, 5
    int DataType = 0;                 // mode 3: data type 3 checks "use lineparts"
    LineMapBounds Extent;             // mode 4: the 3D window's extent
    const PickSet* Picks = nullptr;   // mode 6: the travel-time window's picks (null: MainPicks)
    std::string LastFilter = "*.??t"; // mode 1
};

class TIntChoiceForm : public QDialog {
    Q_OBJECT
public:
    explicit TIntChoiceForm(QWidget* owner = nullptr);
    ~TIntChoiceForm() override;

    QScrollArea* ScrollBox1;
    TImage* Image1;
    QImage Image1Work;
    QListWidget *InputListBox, *OutputListBox, *DoubleNameBox, *ShowCoordinates;
    TRadioGroup *PlaneGroup, *DirectionGroup, *SetRemoveGroup;
    QLineEdit* FileFilter;
    QComboBox* Filepath;
    QPushButton *ShowAllLines, *ResetChoice, *CloseButton, *PlotProfiles;
    QCheckBox *ShowOnlyProfile, *UseTraceHeaderCoordinates, *ShowMarkersCheck, *DistortionFree, *ShowShotPositions,
        *UseLayerShowColors, *ShowCurrentPicks, *PickInterpolation, *CoordManualScaling;
    TSpeedButton *ShowPicks, *ShowXYData, *LoadBackgroundBitmap, *SpeedButton1, *SpeedButton2, *SpeedButton4,
        *SpeedButton5, *SpeedButton6;
    QWidget *OptionPanel, *ProfileLinePanel, *ProfileLinePanel2, *ChoicePanel;
    QCheckBox *ProfileLineDistortionFree, *ProfileLineUseLineparts, *ProfileLineShowAllCoordinates;
    QPushButton *profileLineShowOtherLines, *profileLineResetOtherLines;
    QRubberBand* ZoomBand;
    // The background image and the manual axis scaling.
    QGroupBox* LoadBackgroundBitmapGroupBox;
    QLineEdit *XMinEdit, *YMinEdit, *XMaxEdit, *YMaxEdit;
    QCheckBox* FlipYAxis;
    QPushButton* CloseBackgroundCoordinates;
    TSpeedButton* ShowCoordinateScalings;
    QGroupBox* CoordScalingGroupBox;
    QLineEdit *XCoordMinEdit, *YCoordMinEdit, *XCoordMaxEdit, *YCoordMaxEdit, *XCoordDXEdit, *YCoordDYEdit;
    QPushButton* CloseCoordScalingsButton;
    // Print and copy.
    TSpeedButton *SpeedButton3, *SpeedButton7, *CopyToClipboardButton;
    // The extraction of a 2D line from 3D data, shown by ExtractFrom3DDataButton.
    TSpeedButton* ExtractFrom3DDataButton;
    QGroupBox* ExtractFrom3DDataBox;
    QTableWidget* StringGrid1;
    QLineEdit *ExtractFrom3DDataLatPos, *ExtractFrom3DDataLatDev, *ExtractFrom3DDataFileName;
    TRadioGroup* ExtractFrom3DDataProfileOrientation;
    QPushButton *ExtractFrom3DDataLoad, *ExtractFrom3DDataGenerate, *ExtractFrom3DDataClose;

    // Zoom state.
    bool ManualZoomArmed = false, ZoomDragging = false;
    int ZoomX0 = 0, ZoomY0 = 0, ZoomX1 = 0, ZoomY1 = 0;

    // Sets the mode and fills the lists as the opener asks, then shows the window.
    void FormShow(const LineMapOpening& opening);
    void FormActivate();
    void PlaneGroupClick();

    // The rebuild and the redraw.
    void UpdateInteractiveChoice(bool resetProfileNumber, bool onlyPlaneNormal, float planeNormal = 0.0f);
    void RedrawLineMap();
    // The reset of the view: an image of the scroll box's size, rebuilt.
    void ResetView();
    // The input list at twice its width: its column and the window grow by as much, so that
    // nothing of the column is cut.
    void WidenInputList();
    // The window lies on its screen's free area, shrunk to it where it is larger, and moved
    // into it where it reaches beyond an edge.
    void KeepOnScreen();
    void ActualizeActPosition(double x, double y, bool resetImage, ColorValue colour, int size);
    void ActualizeCurrentPicks(bool resetImage, ColorValue colour, int size);

    // Choosing.
    void ShowAllLinesClick(bool reset = false);
    void ChooseLineAtPointClick(double y, double x);
    void InputListBoxClickCheck(int index);
    void DoubleNameBoxClickCheck(int index);
    void OutputListBoxKeyDown(int key);
    void CloseButtonClick();
    void PlotProfilesClick();
    // The choice into the window that opened the map: in mode 1 the analysis window's slots,
    // which it then opens; in mode 2 the 3D window's list of 2D files, which it then shows.
    void HandOverChoice();
    void profileLineShowOtherLinesClick();
    void profileLineResetOtherLinesClick();

    // Mouse on the map (pixels of Image1) and zoom.
    void Image1MouseDown(int px, int py);
    void Image1MouseMove(int px, int py);
    void Image1MouseUp(int px, int py);
    void SpeedButton6Click();

    // Picks and xy data.
    void ShowPicksClick();
    void ShowXYDataClick();

    // Background and manual scaling (IntChoiceFormExtras.cpp).
    void LoadBackgroundBitmapClick();
    void CloseBackgroundCoordinatesClick();
    // Ctrl+V: a clipboard bitmap becomes the background; true when the key was taken.
    bool PasteBackground(QKeyEvent* event);
    void ShowCoordinateScalingsClick();
    void CloseCoordScalingsButtonClick();
    void ShowCoordinateScalingValues();
    // The six edits into the extent and tick steps while "manual scaling" is checked; false
    // (message shown) for a text that is no number.
    bool ReadCoordinateScalingValues();
    // The four edge edits into LineMapBackground; false (message shown) for a text that is no number.
    bool ReadBackgroundCoordinates();
    // Print and copy.
    void SpeedButton3Click();
    void CopyToClipboardButtonClick();
    // Extraction.
    void ExtractFrom3DDataButtonClick();
    void InitExtractGrid();
    void SetExtractGridRow(int row, const struct ExtractGridRow& values);
    struct ExtractGridRow GetExtractGridRow(int row) const;
    void ExtractFrom3DDataLoadClick();
    void ExtractFrom3DDataGenerateClick();

    // The window's controls into LineMapOptions.
    void ReadOptions();
    // The lists and the read-out from the map state.
    void ShowLists();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void buildExtraControls(QLayout* tools, QLayout* right);
    void setModePanels(bool optionPanel, bool geometry1, bool geometry2);
    void setMargins();
    // The left margin in which every number of the map's vertical axis (a northing of six or
    // seven digits) is shown whole: at least the profile display's.
    int leftMarginForLabels(int plotHeight) const;
    void newBlankImage(int w, int h);
    void tableLink(double x, double y);
    void showChosenSection();

    bool FFilling = false;
    bool FInitialised = false;
};

// The window while it exists.
inline TIntChoiceForm* IntChoiceForm = nullptr;

// Creates the window when needed (owned by owner), sets it up as the opener asks and shows it.
TIntChoiceForm* OpenLineMap(QWidget* owner, const LineMapOpening& opening);
// Frees the window (the trace-header table does when it closes).
void CloseLineMap();
// After the map was opened: the warning that a drawn trace has receiver coordinates 0
// (ZeroCoordinatesFound), shown over the map, which stays on top.
void WarnLineMapZeroCoordinates();
