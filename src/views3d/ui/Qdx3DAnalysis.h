#pragma once
// The 3D window (form "Qdx3DAnalysis", caption "Zozozor - 3D-datainterpretation"), reached
// through Viewer3D while it exists. It shows the loaded 3D volumes as x-cuts, y-cuts or time
// slices, one cut at a time (scroll), many in a grid of windows, three side by side (xyz) or
// as a cube. Its controls carry the names the view procedures use; the procedures themselves
// are plain functions that take the window (View3DWindowSetup.h, View3DWindowHelpers.h). The
// loading of a 3D data set acts on the window through the Load3DWindow interface.
//
// The client area: the tool panel Panel1 at the top, below it the options column
// (ScrollGroupBox, or Cube3DOptions in cube mode) on the left, and the view area, whose
// controls the layout places itself (Layout3DWindow, LayoutXYZWindows).

#include "display/ui/DIBPaintBox.h"
#include "display/ui/FormControls.h"
#include "views3d/Load3DWindow.h"

#include <QMainWindow>
#include <QSlider>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QScrollBar;
class QSpinBox;
class QTextEdit;
class TQdx3DAnalysis;
class TQdx3dEffectsForm;

// The 3D window while it exists, else null.
inline TQdx3DAnalysis* Viewer3D = nullptr;

// A track bar with a selected range (SelStart..SelEnd) beside its position.
class TTrackBar : public QSlider {
    Q_OBJECT
public:
    explicit TTrackBar(const QString& objectName, QWidget* parent = nullptr);
    int SelStart = 0, SelEnd = 0;
};

class TQdx3DAnalysis : public QMainWindow, public Load3DWindow {
    Q_OBJECT
public:
    explicit TQdx3DAnalysis(QWidget* owner = nullptr);
    ~TQdx3DAnalysis() override;

    // --- View windows and images -------------------------------------------------------
    QWidget* ClientArea;
    QScrollArea* ScrollBox1;
    QScrollArea* ScrollBox2;
    QScrollArea* ScrollBox3;
    TImage* Image1;
    TImage* Image2;
    TImage* Image3;
    TImage* Image1Work;
    TImage* Image2Work;
    TImage* Image3Work;
    QWidget* PaintBox1;
    TDIBPaintBox* dpb;
    TImage* ColorBarsImage;
    TImage* CubeImage;
    TImage* CubeImageXYZ;
    TImage* Image5;
    TImage* Image6;
    TImage* ImageEnView1; // work surface of the image effects and exports
    QLabel* Image1Info;
    QLabel* WorkingInfo;
    // The adjust panel of two 3D files (shown while they are adjusted).
    QGroupBox* AdjustPanel;
    TMemo* AdjustPrimaryFileInfo;
    TMemo* AdjustSecondaryFileInfo;
    TMemo* AdjustStatusMemo;
    QLineEdit* AdjustXStartEdit;
    QLineEdit* AdjustXEndEdit;
    QLineEdit* AdjustYStartEdit;
    QLineEdit* AdjustYEndEdit;
    QLineEdit* AdjustRasterIncrementEdit;
    QSpinBox* AdjustProcessingSpinEdit;
    QCheckBox* AdjustUpdateTraceheaderCoordinates;
    QFrame* CentredPanel;
    QGroupBox* IndCutGroupBox;
    QSpinBox* IndCutX1;
    QSpinBox* IndCutY1;
    QSpinBox* IndCutZ1;
    QSpinBox* IndCutX2;
    QSpinBox* IndCutY2;
    QSpinBox* IndCutZ2;
    QSpinBox* IndCutX3;
    QSpinBox* IndCutY3;
    QSpinBox* IndCutZ3;
    QSpinBox* IndCutTolerance; // cells a voxel may lie off the plane
    QPushButton* GenerateIndCut;
    QGroupBox* KMLGroupBox; // options of the KML export, shown while ExportItems is "KML"
    TRadioGroup* KMLCreateBox;
    TRadioGroup* KMLLatitudeCoordinate;
    QCheckBox* KMLUseTraceHeaderCoordinates;
    QCheckBox* KMLIgnoreZeroValues;
    QSpinBox* KLMIconSize;
    QCheckBox* KMLUtmToDegreeConversion;
    QComboBox* KMLUtmToDegreeZoneCombo;

    // --- Tool panel: modes, arrangement and tools --------------------------------------
    QFrame* Panel1;
    TSpeedButton* SpeedButton1;  // "X-Cuts"
    TSpeedButton* SpeedButton2;  // "Y-Cuts"
    TSpeedButton* SpeedButton3;  // "Slices"
    QLabel* yscansLabel;
    QLabel* XScansLabel;
    TSpeedButton* SpeedButton4;  // "Windows"
    TSpeedButton* SpeedButton5;  // "Scroll"
    TSpeedButton* SpeedButton19; // "3D-cube"
    TSpeedButton* SpeedButton25; // "xyz-cuts"
    TSpeedButton* SpeedButton24; // "indiv. cut"
    TSpeedButton* SpeedButton6;  // "Options"
    TSpeedButton* SpeedButton18; // kind of the loaded data
    TSpeedButton* SpeedButton22; // "next"
    TSpeedButton* SpeedButton23; // "pred"
    TSpeedButton* SpeedButton16; // down while a redraw runs
    TSpeedButton* SpeedButton17; // down while the zoom is reset
    TSpeedButton* StatGlassButton;
    TSpeedButton* StatGlassWinButton;
    TSpeedButton* SpeedPick;
    TSpeedButton* Effects;
    TSpeedButton* SpeedButton0;
    QFrame* SingleFileControl;
    QFrame* NonCubeControl;
    QFrame* NonCubeControl2;
    QComboBox* WindowCombinations;
    QLabel* WindowCombinationLabel;
    TRadioGroup* SortGroup1;
    TRadioGroup* SortGroup2;
    QCheckBox* ShowWindowNames;
    QCheckBox* DistortionFree;
    QComboBox* PredefinedPalettes;
    QLineEdit* AmplScaleEdit;
    TTrackBar* TrackBar2;
    QFrame* Panel5;
    // The autoscroll buttons of Panel5: the track bar stepped through the cuts.
    TSpeedButton* AutoscrollBackward; // "<<"
    TSpeedButton* AutoscrollStop;     // "stop"
    TSpeedButton* AutoscrollForward;  // ">>"
    TMemo* ScrollMemo;
    QFrame* PickPanel;
    QCheckBox* UsePickCode;
    QCheckBox* PickShowXYProjection;
    QLabel* ActPickCode;
    QFrame* PickPanel4;
    QPushButton* PickCodesShow;
    QTextEdit* PickCodeRichEdit;
    QGroupBox* CoreAdaptations;

    // --- Options column ----------------------------------------------------------------
    QScrollArea* ScrollGroupBox;
    QGroupBox* ScrollGroupBox1;
    QLabel* XStartLabel;
    QLabel* XEndLabel;
    QLabel* YStartLabel;
    QLabel* YEndLabel;
    QLabel* ScrollStartLabel;
    QLabel* ScrollEndLabel;
    QLineEdit* XStartEdit;
    QLineEdit* XEndEdit;
    QLineEdit* YStartEdit;
    QLineEdit* YEndEdit;
    QLineEdit* ScrollStartEdit;
    QLineEdit* ScrollEndEdit;
    QSpinBox* SmoothingEdit;
    QLabel* SmoothingText;
    QSpinBox* StepEdit;
    QLabel* StepEditText;
    QPushButton* PlotButton;
    QCheckBox* ShowTimeSliceInAddition;
    QCheckBox* Shift3DCutActive;
    QCheckBox* Normalize3DCutActive;
    QGroupBox* Normalize3DCutPanel;
    QSpinBox* Normalize3DXCutStartEdit;
    QSpinBox* Normalize3DXCutEndEdit;
    QSpinBox* Normalize3DYCutStartEdit;
    QSpinBox* Normalize3DYCutEndEdit;
    QSpinBox* Normalize3DZCutStartEdit;
    QSpinBox* Normalize3DZCutEndEdit;
    TRadioGroup* Normalize3DCutNormalizeMode;
    QLineEdit* Normalize3DCutNormalizeFactorEdit;
    QLineEdit* VelocityEdit;
    QGroupBox* ExportGroupBox;
    QPushButton* ExportManual;
    QCheckBox* ExportAuto;
    TRadioGroup* ExportItems;
    QLabel* ExportInfo; // what the last export of a data file wrote
    QFrame* Panel6;
    QCheckBox* HistogramEqualization;
    QCheckBox* SharpenEdges;
    QCheckBox* MedianFilter;
    QCheckBox* DilationErosionFilter;
    QCheckBox* ContrastStretching;
    QCheckBox* SquareAmplitudes;
    QCheckBox* SquareAmplitudesUseMean;
    TRadioGroup* FilterSize;
    TRadioGroup* SharpenEdgesStrength;
    QGroupBox* XYZCutsGroupBox;
    TTrackBar* XTrackBar;
    TTrackBar* YTrackBar;
    TTrackBar* ZTrackBar;
    QSpinBox* XTrackEdit;
    QSpinBox* YTrackEdit;
    QSpinBox* ZTrackEdit;
    TRadioGroup* XYZCutsGrouping;
    QCheckBox* DistortionFreeXYZ;
    QCheckBox* DepthAxisSizeXYZ;
    QSpinBox* XYZSmoothingEdit;

    // --- Cube options ------------------------------------------------------------------
    QScrollArea* Cube3DOptions;
    QScrollBar* SBAngX;
    QScrollBar* SBAngY;
    QScrollBar* SBAngZ;
    QLabel* NLabAlpha;
    QLabel* NLabBeta;
    QLabel* NLabGamma;
    QSpinBox* Cube3DScaleXEdit;
    QSpinBox* Cube3DScaleYEdit;
    QSpinBox* Cube3DScaleZEdit;
    QSpinBox* Cube3DMagn;
    QSpinBox* Cube3DXMin;
    QSpinBox* Cube3DYMin;
    QSpinBox* Cube3DZmin;
    QSpinBox* Cube3DXmax;
    QSpinBox* Cube3DYmax;
    QSpinBox* Cube3DZmax;
    TSpeedButton* Cube3DFrontPlanes;
    TSpeedButton* Cube3DBackPlanes;
    TSpeedButton* Cube3DScrollPlanes;
    TSpeedButton* Cube3DSinglePlanes;
    TSpeedButton* Cube3DFullPlanes;
    QFrame* Cube3DSingleBox;
    QLineEdit* Cube3DXcutsEdit;
    QLineEdit* Cube3DycutsEdit;
    QLineEdit* Cube3DZCutsEdit;
    QSpinBox* Cube3DStepEdit;
    QLabel* Cube3DXCutsMax;
    QLabel* Cube3DYCutsMax;
    QLabel* Cube3DZCutsMax;
    QLabel* Cube3DScrollLabel;
    QSpinBox* Cube3DScrollEdit;
    QCheckBox* Cube3DScrollSwitchMode;
    QGroupBox* Cube3DCutBox;
    QFrame* Cube3DFullBox;
    TRadioGroup* Cube3DFullInterpolBox;
    TRadioGroup* Cube3DFullShadingBox;
    TRadioGroup* Cube3DFullColorBox;
    QSpinBox* Cube3DFullIntensityChange;
    QLabel* Cube3DFullIntensityChangeLabel;
    QCheckBox* Cube3DShading;
    QCheckBox* Cube3DFullShowBox;
    QFrame* Cube3DFillScalePanel;
    QSpinBox* Cube3DScale;
    QCheckBox* Cube3DHide;
    QCheckBox* Cube3DActualize;
    QCheckBox* Cube3DShowBorder;
    TRadioGroup* Cube3DValueRangeBox;
    QLineEdit* Cube3DMinValueEdit;
    QLineEdit* Cube3DMaxValueEdit;
    QCheckBox* FlipZAxis;
    QCheckBox* BlackBackground;
    QCheckBox* DisplayRotationAxisBox;
    QCheckBox* Cube3DCutActive;
    QCheckBox* CubeCutKeepCornerPoint;
    QSpinBox* CubeCutSizeX; // the box cut away at the nearest corner, in cells
    QSpinBox* CubeCutSizeY;
    QSpinBox* CubeCutSizeZ;

    // --- Menus -------------------------------------------------------------------------
    QMenu* File1;
    QMenu* Primary3DFile1;
    QAction* rohdata1;
    QAction* procdata1;
    QAction* procdatafilter1;
    QAction* vozuVoz3I1;
    QAction* N3Dfile1;
    QMenu* Secondary3DFile1;
    QAction* rohdata2;
    QAction* procdata2;
    QAction* procdatafilter2;
    QAction* VozuVoz3I2;
    QMenu* Several2DFiles1;
    QAction* rohdata3;
    QAction* procdata3;
    QAction* procdatafilter3;
    QAction* intchoice3; // the line map's 2D-line choice
    QAction* Import3DFile;
    QAction* CopyToClipboard1;
    QAction* CopyToFile1;
    QAction* Image1ToClipboard1;
    QAction* createMPEGfile1;
    QMenu* View1;
    QAction* Second3DFile;
    QAction* overlaid3Dfile1;
    QAction* Picksfor3Dfile1;
    QAction* Coredata1;
    QAction* N3Dcube1; // the cube view of points (Cube3DForm) shown
    QAction* ShowColorBars;
    QAction* MagnifyingGlass2;
    QMenu* Plot1;
    QAction* Options1;
    QAction* RedrawMenuItem;
    QAction* WindowsRedrawMenuItem;

    // --- Handlers ----------------------------------------------------------------------
    // The cut direction (SpeedButton1..3) and the arrangement (SpeedButton4, 5, 19, 25): the
    // view variables follow the buttons, the views are set up anew and redrawn.
    void CutDirectionClick(QObject* Sender);
    void ArrangementClick(QObject* Sender);
    // SpeedButton6: the options column shown or hidden, the views laid out again.
    void SpeedButton6Click(QObject* Sender);
    // The track bar chose another cut.
    void TrackBar2Change(int position);
    void StepEditChange(int value);
    void SmoothingEditChange(int value);
    void WindowCombinationsChange(const QString& text);
    void SortGroup1Click(int index);
    void ShowWindowNamesClick(bool checked);
    void ShowColorBarsClick(QObject* Sender);
    // A cube option: the option controls refreshed; the cube redrawn when Cube3DActualize
    // ("update") is checked; Picksfor3Dfile1 and Coredata1 redraw the views (they draw picks
    // and cores over cuts and cube).
    void CubeOptionClick(QObject* Sender);
    // SortGroup2: the several 2D files sorted anew and shown in that order.
    void SortGroup2Click(int index);
    // VelocityEdit: PlotVelocity for the depth read-out (a text that is no number is given
    // back as the velocity in use).
    void VelocityEditDone();
    // The normalization range, mode and factor edited: the shown entry of the cut
    // normalization table and its mode take them (a factor that is no number is given back).
    void Normalize3DCutEditChange(QObject* Sender);
    void EffectsClick(QObject* Sender);
    void Options1Click(QObject* Sender);
    void PredefinedPalettesChange(int index);
    void DepthAxisSizeXYZClick(bool checked);
    // The file choice (the items of the three file menus, Import3DFile, ShowTimeSliceInAddition).
    void FileChoiceClick(QObject* Sender);
    // A 3D data set the import has converted becomes the primary volume (Choose3DFile with
    // Import3DFile after Volume3DFileName[1] := fileName).
    void ShowImported3DFile(const std::string& fileName);
    // Second3DFile and overlaid3Dfile1: the second file in window 2 or overlaid into window 1.
    void SecondFileClick(QObject* Sender);
    // The copies of the view (SpeedButton0, CopyToClipboard1, CopyToFile1, Image1ToClipboard1).
    void CaptureClick(QObject* Sender);
    void MovieClick(QObject* Sender);
    void MagnifierClick(QObject* Sender);
    // RedrawMenuItem, WindowsRedrawMenuItem, SpeedButton16; SpeedButton17.
    void RedrawClick(QObject* Sender);
    void ResetZoomClick(QObject* Sender);
    // PlotButton ("1/1 Replot"): the views redrawn.
    void PlotButtonClick(QObject* Sender);
    // SpeedButton24 ("indiv. cut"): the individual-cut box shown while it is down, the plane
    // through its three points taken (GenerateIndCut, the points and the tolerance do the
    // same), the views redrawn.
    void IndividualCutClick(QObject* Sender);
    // SpeedPick: the pick panel shown while it is down, the views redrawn with the picks.
    void PickModeClick(QObject* Sender);
    // PickShowXYProjection: checked, the line map shows the xy-projection of the picks over
    // the window's extent (the map's pick-projection mode); the views are redrawn either way.
    void PickProjectionClick(QObject* Sender);
    // intchoice3: the line map's 2D-line choice over the project's lines, with the window's
    // 2D files chosen; its "plot chosen lines" and "close" hand the choice back to the file
    // choice.
    void LineMapChoiceClick(QObject* Sender);
    // AutoscrollBackward, AutoscrollForward: the track bar stepped by one towards its start or
    // end, with a redraw at each step, until "stop" (AutoscrollStop), an end of the track bar,
    // a change of the cut direction or the arrangement, or the other direction. StopAutoscroll
    // ends a running autoscroll.
    void AutoscrollClick(QObject* Sender);
    void StopAutoscroll();
    // PickCodesShow: the list of the pick codes in their colours shown or hidden.
    void PickCodesShowClick(QObject* Sender);
    // StatGlassButton: the zoom window shown while it is down; it follows the mouse over the
    // views (as it does for StatGlassWinButton).
    void GlassClick(QObject* Sender);
    void ViewMouseMove(TImage* Sender, int x, int y);
    // SpeedButton22, SpeedButton23: the next or previous file of the directory of the
    // primary 3D file becomes the primary file.
    void PartFileClick(QObject* Sender);
    // N3Dcube1: the cube view of points shown (mode 0, the volume's samples above the
    // threshold; mode 1, the current picks, while SpeedPick is down) or closed.
    void CubeViewClick(QObject* Sender);
    // A cube option that changes the picture (magnification): the cube redrawn at once.
    void CubePictureOptionChange(QObject* Sender);

    // The usable client area (View3DClientWidth, View3DClientHeight) from the window's size
    // and the views laid out for it.
    void FormResize();

    // The image effects window, made on first use.
    TQdx3dEffectsForm* EffectsForm();

    // --- Load3DWindow --------------------------------------------------------------------
    void ScrollMemoClear() override;
    void ScrollMemoAdd(const std::string& line) override;
    void ScrollMemoDelete(int index) override;
    bool SlicesViewMode() const override;
    bool DistortionFreeChecked() const override;
    void SetDistortionFree(bool checked) override;
    void SetModeButtonCaptions(const std::string& first, const std::string& second, const std::string& third) override;
    void SetImage5Visible(bool visible) override;
    void SetImage6Visible(bool visible) override;
    void Set3DAxisTitles() override;
    bool Second3DFileChecked() const override;
    void HideSecondView() override;
    void ShowSecondView() override;
    void ApplySecondFileChoice() override;
    bool AdjustTwo3DFiles(int processingLabel) override;
    void SetPartButtons(const std::string& nextCaption, const std::string& predCaption) override;
    void ResetViewControls() override;
    void Setup3DView(int volumeNo) override;
    bool CubeMode() const override;
    void Plot3DView() override;
    void ShowNormalize3DCuts() override;

    // True once the window has set up views of data it loaded or chose itself. Until then
    // the volume in memory is not the window's (another 3D window left it, with its own
    // scale), and a resize or show lays the window out without drawing it.
    bool ShowsOwnData = false;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildMenus();
    void BuildToolPanel();
    void BuildViewArea();
    void BuildOptionsColumn();
    void BuildCubeOptions();
    void BuildAdjustPanel();
    void ConnectHandlers();
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, void (TQdx3DAnalysis::*handler)(QObject*),
                     bool checkable = false);
    TSpeedButton* AddSpeedButton(QWidget* parent, const char* name, const char* caption, const char* hint, int group,
                                 void (TQdx3DAnalysis::*handler)(QObject*));
    // The views set up anew for the current direction and arrangement, then redrawn.
    void SetUpAndRedraw(QObject* Sender, bool newData);
    // The options column and the cube options at the left of the view area.
    void PlaceLeftColumn();
    // The normalization range edits reach 0 .. the volume's count of their axis.
    void SetNormalize3DCutRanges();

    TQdx3dEffectsForm* FEffectsForm = nullptr;
    int FAutoscrollDirection = 0; // +1 forward, -1 backward, 0 none (the stop flag)
    bool FAutoscrollRunning = false;
    bool FSettingUp = false; // controls set by the set-up do not run their handlers
};
