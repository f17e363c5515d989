#pragma once
// The 2D data-analysis window (form "DataAnalysis", caption "Zozozor - 2D-dataanalysis"),
// reached through DataAnalysis while it exists. It shows up to four profiles in panels one
// above the other, side by side, overlaid or in a two-by-two grid, with zoom and scrolling,
// and the option panels of its tools. The procedures that act on it are plain functions that
// take the window (AnalysisLayout.cpp, AnalysisPanelPlot.cpp, AnalysisZoom.cpp); the window
// keeps its controls under their names and its click handlers.

#include "display/ui/DIBPaintBox.h"
#include "display/ui/FormControls.h"
#include "output/print/PrintPreview.h"

#include <QMainWindow>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QMenu;
class QRadioButton;
class QScrollBar;
class QSerialPort;
class QSlider;
class QTableWidget;
class TDataAnalysis;
class TTraceHeaderTabellaForm;
struct HyperbolaEditRequest;
struct THyperbolaList;
struct PickSet;

// The window while it exists, else null.
inline TDataAnalysis* DataAnalysis = nullptr;

// The codes of a scroll-bar event: TrackCode while the thumb is being dragged.
enum class ScrollCode { LineUp, LineDown, PageUp, PageDown, Position, TrackCode, Top, Bottom, EndScroll };

class TDataAnalysis : public QMainWindow {
    Q_OBJECT
public:
    explicit TDataAnalysis(QWidget* owner = nullptr);
    ~TDataAnalysis() override;

    // --- Panels -------------------------------------------------------------------------
    QWidget* ClientArea;
    std::array<TImage*, 5> Image{};      // Image1..Image4 (element 0 unused)
    std::array<TImage*, 5> ImageWork{};  // Image1Work..Image4Work
    std::array<QLabel*, 5> ImageInfo{};  // Image1Info..Image4Info
    std::array<QScrollBar*, 5> HorScrollBar{};
    std::array<QScrollBar*, 5> VerScrollBar{};
    TImage *Image1, *Image2, *Image3, *Image4;
    TImage *Image1Work, *Image2Work, *Image3Work, *Image4Work;
    QLabel *Image1Info, *Image2Info, *Image3Info, *Image4Info;
    QScrollBar *HorScrollBar1, *HorScrollBar2, *HorScrollBar3, *HorScrollBar4;
    QScrollBar *VerScrollBar1, *VerScrollBar2, *VerScrollBar3, *VerScrollBar4;
    TImage* ColorBarsImage;
    TDIBPaintBox* Dpb1;
    TDIBPaintBox* Dpb1Help; // the point-mode image at its natural size
    QFrame* WorkingInfoPanel;
    QLabel* WorkingInfo;
    TImage* ImageShowSize;
    QSlider* TrackBar1;
    QTableWidget* EditStringGrid1;
    TImage* Image0;
    TImage* Add2ColumData;

    // --- Tool bar -----------------------------------------------------------------------
    QFrame* Panel1;
    TSpeedButton* SpeedVelAdaptation;
    TSpeedButton* SpeedPick;
    TSpeedButton* SpeedCMPProcessing;
    TSpeedButton* SpeedLayerShow;
    TSpeedButton* Speed3Comp;
    TSpeedButton* SpeedGPSCom;
    TSpeedButton* SpeedButton5;
    TSpeedButton* SpeedButton6;
    TSpeedButton* SpeedButton10;
    TSpeedButton* SpeedButton8;
    TSpeedButton* SpeedButton16;
    TSpeedButton* SpeedButton17;
    TSpeedButton* SpeedButton20;
    TSpeedButton* SpeedButton21;
    TSpeedButton* NoSplit;
    TSpeedButton* OverlaySplit;
    TSpeedButton* VerticalSplit;
    TSpeedButton* HorizontalSplit;
    TSpeedButton* FourSplit1;
    TSpeedButton* FourSplit2;
    TSpeedButton* Load1To4LayerShows;
    QLineEdit* PlotscaleEdit;
    QComboBox* PredefinedPalettes;
    QListWidget* ShowDepthAmplitude;

    // --- Option panels ------------------------------------------------------------------
    QFrame* HyperbelPanel;
    // Velocity-adaptation panel: the values of a hyperbola added or changed with the mouse
    // (kind 0..5, velocity, object radius and angle - for the line kinds the second point's x
    // and t - and the curve points each side), and the two mode buttons: both up, a left click
    // on panel 1 or 2 adds a hyperbola there; "change" down, it gives the nearest hyperbola the
    // clicked place and the panel's values; "delete" down, it deletes the nearest one. While
    // one of the two is down the grid lists the hyperbolas.
    QComboBox* HyperbolaKind;
    QLineEdit* HyperbolaVelocity;
    QLineEdit* HyperbolaRadius;
    QLineEdit* HyperbolaAngle;
    QLineEdit* HyperbolaPoints;
    TSpeedButton* HyperbolaChange;
    TSpeedButton* HyperbolaDelete;
    // "save" writes the hyperbola list as a hyperbola file (the step file of the velocity steps
    // with the hyperbola list as their source); "load" replaces the list by a file's.
    QPushButton* HyperbolaSave;
    QPushButton* HyperbolaLoad;
    QFrame* CMPProcessingPanel;
    QFrame* PickPanel;
    QFrame* LayerShowPanel;
    QFrame* CommentMarkerPanel;
    QFrame* ThreeCompPanel;
    QFrame* GPSSynchronizationPanel;
    // Pick panel.
    QRadioButton* PhaseFollower;
    QRadioButton* ContinuousPick;
    QRadioButton* ManualPick;
    QRadioButton* DifferencePick;
    QRadioButton* ChangeButton;
    QRadioButton* RemoveButton;
    QRadioButton* SetButton;
    TSpeedButton* PhaseFollowerActive;
    TSpeedButton* LoadSecPicks;
    QCheckBox* SecPicksPlotOnlyOnSecondaryLines;
    QCheckBox* PickAutoLoad;
    QLineEdit* PickAutoLoadPostPosition;
    // "adjust picks": moves the picks onto the data of panel 1's file in the chosen way (the
    // mode's values beside it), over all picks or those of the current pick code, then redraws.
    QComboBox* AdjustPicksMode;
    QLineEdit* AdjustPicksShift;     // samples the extremum may lie from the pick (modes 0, 2, 3)
    QLineEdit* AdjustPicksThreshold; // time a pick may differ from the median (mode -3)
    QLineEdit* AdjustPicksWidth;     // distance of the median window (mode -3)
    QLineEdit* AdjustPicksWindow;    // time window of the amplitude search (mode -4)
    QCheckBox* AdjustPicksCurrentCode;
    QPushButton* AdjustPicksButton;
    // Layer-show panel.
    QLineEdit* VelocityEdit;
    TSpeedButton* LoadSecLineAndLayerShow;
    // Three-component panel.
    QComboBox* ThreeCompSortBox;
    QComboBox* ThreeCompView;
    QCheckBox* ThreeCompPolarisation; // the check box kept for the polarisation procedures
    // CMP panel.
    TRadioGroup* ShowCMPGeometry;
    TRadioGroup* CMPSortingGroup;
    TRadioGroup* ShowSecondAxis;
    // Shows the shot and receiver positions of slot 1's CMP numbering on the line map while down.
    TSpeedButton* ShowShotReceiverGeometry;
    // What the trace headers gave the CMP tables (or why they stay empty).
    QLabel* CMPNumbersInfo;
    // GPS panel.
    TSpeedButton* ActivatePort;
    QSerialPort* Serial1;

    // --- Menus --------------------------------------------------------------------------
    QMenu* file1;
    QMenu* Open1;
    QMenu* SecondLine1;
    QMenu* Open14;
    QAction *rohdata1, *procdata1, *procdatafilter1;
    QAction *rohdata2, *procdata2, *procdatafilter2;
    QAction *rohdata14, *procdata14, *procdatafilter14;
    QAction* SecondToPrimary1;
    QAction* CopyToClipBoard1;
    QAction* CopyToFile1;
    QAction* creatempegfile1;
    QAction* exit1;
    QMenu* Plot1;
    QAction* Plot2;
    QAction* Reset1;
    QAction* savezoomvalues1;
    QAction* getzoomvalues1;
    QMenu* View1;
    QAction* ShowColorBars;
    QAction* ImageInfo1;
    QAction* Coredata1;
    QAction* profileline1;
    QAction* linepositions1;
    QAction* add2columdata1;
    QAction* traceheaderaxis1;
    // The choices of the trace-header axis: coordinates or recording times, along the bottom
    // instead of the top, at every trace instead of at the distance axis's ticks.
    QAction* traceheaderaxiscoordinates;
    QAction* traceheaderaxistimecollect;
    QAction* traceheaderaxisatthebottom;
    QAction* traceheaderaxisatmindistance;
    QAction* Borehole1;
    QAction* TraceHeaderTabella1;
    QMenu* Processing1;
    QAction* EditTraces;
    QMenu* Tools1;
    QAction* N3componentanalysis1;
    QAction* GpsComSynchronization;

    // --- Handlers of the Parts ----------------------------------------------------------
    void Reset1Click(QObject* Sender);
    void SpeedButton6Click(QObject* Sender);
    void VerScrollBar1Scroll(QObject* Sender, ScrollCode code, int& position);
    void VerScrollBar2Scroll(QObject* Sender, ScrollCode code, int& position);
    void savezoomvalues1Click(QObject* Sender);
    void getzoomvalues1Click(QObject* Sender);
    void FormResize(QObject* Sender);
    void Speed3CompClick(QObject* Sender);
    void SpeedGPSComClick(QObject* Sender);

    void ManualPickClick(QObject* Sender);
    void SetButtonClick(QObject* Sender);
    void ResetPickClick(QObject* Sender);
    void Load1To4LayerShowsClick(QObject* Sender);
    void creatempegfile1Click(QObject* Sender);

    // --- The window's own handlers ------------------------------------------------------
    // The Open menus, the recent files, the second line to primary.
    void OpenClick(QObject* Sender);
    void SecondToPrimary1Click(QObject* Sender);
    void TraceHeaderTabella1Click(QObject* Sender);
    void profileline1Click(QObject* Sender);
    // The line map of the window's lines drawn from their trace coordinates, shown while the
    // item is checked.
    void linepositions1Click(QObject* Sender);
    // The line map of the shots (red) and receivers (blue) of slot 1's CMP numbering, shown
    // while the button is down.
    void ShowShotReceiverGeometryClick(QObject* Sender);
    void CaptureClick(QObject* Sender);
    // Picking on: the pick panel is shown and the picks drawn.
    void SpeedPickClick(QObject* Sender);
    // A split button: the split flags follow it, then the panels are laid out and replotted.
    void SplitButtonClick(QObject* Sender);
    // Point mode and wiggle mode in turn, then a replot.
    void SpeedButton21Click(QObject* Sender);
    // The scale edit into the plot or wiggle scale in force; a text that is no number is
    // reported with the field's name and changes nothing.
    void PlotscaleEditDone();
    // A palette of the list becomes the active one and the panels are replotted.
    void PredefinedPalettesChange(int index);
    // A horizontal bar moved panel k along the profile.
    void HorScrollBarScroll(int k, ScrollCode code);
    // The zoom buttons: each dimension by the factor (0.5 or 2) around panel 1's origin.
    void ZoomClick(QObject* Sender);
    void ShowColorBarsClick(QObject* Sender);
    void ImageInfo1Click(QObject* Sender);
    // The overlay tools: each on or off, then the panels are replotted. Switching on the layer
    // show, the cores, the 2-column data and the secondary picks first asks for their file
    // (cancelled: the tool stays off).
    void SpeedVelAdaptationClick(QObject* Sender);
    void SpeedLayerShowClick(QObject* Sender);
    void Coredata1Click(QObject* Sender);
    void add2columdata1Click(QObject* Sender);
    void traceheaderaxis1Click(QObject* Sender);
    void LoadSecPicksClick(QObject* Sender);
    // The borehole view (mode 0, the borehole line) shown while the item is checked.
    void Borehole1Click(QObject* Sender);
    // The CMP tool: its option panel, the geometry table chosen in it over the panel area and
    // the sort-key band of a resorted file.
    void SpeedCMPProcessingClick(QObject* Sender);
    // The table choice of the CMP panel while the tool is on.
    void ShowCMPGeometryClick(QObject* Sender);
    // "sorting" or "2.axis" changed: the panels are replotted with the new key band.
    void CMPSortingGroupClick(QObject* Sender);
    // The trace-edit table over panel 1 and the boxes of the selected traces.
    void EditTracesClick(QObject* Sender);
    // "2.line" with the layer show: asks for the second line and its layer-show file and shows
    // it in panel 3 with its layer show.
    void LoadSecLineAndLayerShowClick(QObject* Sender);
    // The mode buttons of the velocity-adaptation panel.
    void HyperbolaModeClick(QObject* Sender);
    // "save": the hyperbola list to a file chosen (proposed: the hyperbola file of the file
    // shown, else LINEDATA/<profile>.HYP). True when it was written.
    bool SaveHyperbolas();
    // "load": the list replaced by a hyperbola file's (after asking when the list holds
    // unsaved changes); a file that is refused leaves the list as it was.
    void HyperbolaLoadClick(QObject* Sender);
    // True when the hyperbola list differs from what was last saved or loaded (an empty list at
    // the start).
    bool HyperbolasUnsaved() const;
    // "adjust picks" of the pick panel.
    void AdjustPicksClick(QObject* Sender);
    // The value fields the chosen adjustment reads are enabled, the others not.
    void AdjustPicksModeChange();
    // "active": follows the marked phase trace by trace until the last trace, Escape, the
    // button's release, a mode change or a reset.
    void PhaseFollowerActiveClick(QObject* Sender);

    int HelpContext = 10000; // 17700 while the three-component analysis is on
    // The layer-show files of the last "view 1.-4." choice.
    std::vector<std::string> LayerShowChoice;
    // The three options of the phase follower.
    QCheckBox* PhaseFollowerMaximum;
    QCheckBox* PhaseFollowerMinimum;
    QCheckBox* PhaseFollowerZero;
    TSpeedButton* ZoomIn;
    TSpeedButton* ZoomOut;
    // The phase marked in phase-follower mode: its trace, time and what is followed.
    bool PhaseMarked = false;
    int PhaseMarkTrace = 0;
    double PhaseMarkTime = 0.0;
    int PhaseMarkPolarity = 1;
    int PhaseMarkMaxShift = 0; // half a period of the marked phase, in samples
    // Escape was pressed while the phase follower ran.
    bool PhaseFollowerStopRequested = false;
    // Where and why the follower stopped last: kept beside the mouse read-out until the next
    // mark, run or mode change.
    QString PhaseFollowerStopText;
    // Slot 2's file before "2.line" took slots 2 to 4.
    std::string SecondLineSlotBefore;
    // The hyperbola list as last saved or loaded.
    std::unique_ptr<THyperbolaList> HyperbolasSaved;
    // The hyperbola file the list of the file shown was last saved to or loaded from (empty
    // until then, and again once another file is shown): "save" proposes it.
    std::string HyperbolaFile;
    // What EditStringGrid1 shows.
    enum class EditGridContent { None, Geometry, TraceEdit, Hyperbolas };
    EditGridContent EditGridShows = EditGridContent::None;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildOptionPanels();
    void BuildPanels();
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, void (TDataAnalysis::*handler)(QObject*),
                     bool checkable = false);
    TSpeedButton* AddSpeedButton(QWidget* parent, const char* name, const char* caption, const char* hint, int group,
                                 void (TDataAnalysis::*handler)(QObject*));
    void ConnectScrollBars();
};

// ---- Layout, resize and tool bar (AnalysisLayout.cpp) ----

// PlotHeight := the client height; h := the height the window's frame, the tool bar and the
// visible option panels take.
void MeasureOptionPanelsHeight(TDataAnalysis& window, int& h);
// Places panels, work images, scroll bars, info lines and the colour bar for the split in
// force; with resizeBitmaps the panel bitmaps are replaced by blank ones of the panel size.
void ArrangeAnalysisPanels(TDataAnalysis& window, bool resizeBitmaps, QObject* Sender);
void PlaceEditGrid(TDataAnalysis& window, QObject* Sender);
// The grid at the trace-edit table's place: half of panel 1, from its right edge.
void PlaceTraceEditGrid(TDataAnalysis& window);
// The area under the tool bar and the visible option panels, above the status line.
QRect AnalysisPanelArea(const TDataAnalysis& window);
// EditStringGrid1 with what the tools ask for: the CMP tool's geometry table, else the
// trace-edit table, else the hyperbola list while a mode button of the velocity adaptation
// is down; hidden when none asks.
void RefreshEditGrid(TDataAnalysis& window);
// The tool bar mirrors the plot settings: palette list, scale edit, wiggle button, split
// buttons.
void UpdateAnalysisToolbar(TDataAnalysis& window, QObject* Sender);

// ---- Panel plot and overlays (AnalysisPanelPlot.cpp) ----

// One plot of a panel. The flags pass through to the plot engine: A redraws the present
// bitmap only, B uses the colour range, C reads the slot's header first, D leaves out the
// axes, E sets the scale up anew, F is not used by this engine, G keeps the scroll position.
struct AnalysisPanelPlot {
    bool HeaderOptions = false;
    bool FlagA = false, FlagB = false, FlagC = true, FlagD = false, FlagE = true, FlagF = false, FlagG = false;
    bool Reload = false;
};
// Plots panel k (1..4) from fileName with the slot's ranges and draws its overlays.
void PlotAnalysisPanel(TDataAnalysis& window, int k, const std::string& fileName, const AnalysisPanelPlot& plot);
// The plot of panel k for a zoom or scroll: its own file, no header options, flags C and G.
void DirectPlotOfPanel(TDataAnalysis& window, int k);
void ShowPanelInfoLine(TDataAnalysis& window, QLabel* label, TImage* image, int k, const std::string& name);
// Picks first..last of a set drawn into panel k where the panel shows them (zoomed and
// scrolled as it is), in the current pick colour or the second one.
void DrawPanelPickRange(TDataAnalysis& window, int k, const PickSet& picks, int first, int last, bool secondColour);
// The cores of the core file drawn again over panel 1 and, when the second line has its own
// panel, over panel 2, with slot 1's header read again; the work images keep them.
void RedrawAnalysisCores(TDataAnalysis& window);
// The hyperbola list of the velocity adaptation over panels 1 (entries of slot 1) and 2 (the
// others), each with its slot's ranges and scales.
void DrawAnalysisHyperbolas(TDataAnalysis& window);
// The same after one edit of the list (with the slot's ranges in force for the nearest entry).
void DrawAnalysisHyperbolas(TDataAnalysis& window, const HyperbolaEditRequest& edit);
// The window's 256-entry palette: 0..9 and 246..255 white, 10..245 the display colours.
void SetAnalysisPalette(TDataAnalysis& window, std::unique_ptr<TPalette>& palette);
// The velocity edit into the layer-show velocity; false (with a message naming the field)
// when the text is no number, which leaves the velocity as it was.
bool ReadVelocityEdit(TDataAnalysis& window);
void WriteVelocityEdit(TDataAnalysis& window);
void DrawSortKeyAxis(TDataAnalysis& window, TImage* image, int firstTrace, int lastTrace, const std::string& fileName);
void DrawSelectedTraceBoxes(TDataAnalysis& window, QObject* Sender);

// ---- Opening and replotting (AnalysisOpen.cpp, AnalysisZoom.cpp) ----

void OpenAnalysisProfile(TDataAnalysis& window, QObject* Sender);
void OpenRecentAnalysisFile(TDataAnalysis& window, QObject* Sender);
void UpdateAnalysisRecentFiles(TDataAnalysis& window, const std::string& fileName);
void ToggleLineMapWindow(TDataAnalysis& window, QObject* Sender);
void ToggleTraceHeaderTable(TDataAnalysis& window, bool show);
// The trace-header table the window opened, while it exists.
TTraceHeaderTabellaForm* AnalysisTraceHeaderTable(const TDataAnalysis& window);
// Before the window closes: the question about what it holds unsaved (its picks, adapted
// hyperbolas and the edits of its trace-header table), then its table closes. False when the
// user keeps the window open (Cancel, or a save that failed).
bool AnalysisWindowMayClose(TDataAnalysis& window);
void HideZoomTrackBar(TDataAnalysis& window, QObject* Sender);
void ApplyZoomAroundPoint(TDataAnalysis& window, bool reset, int slot, float factor1, float factor2,
                          double position1, double position2);
// The secondary-zoom choice of the plot options ("yes" while they do not exist).
int SecondaryZoomChoice();
// ---- Capture, picks and the geometry table (AnalysisCapture.cpp, AnalysisPicks.cpp,
// AnalysisGeometryTable.cpp) ----

// The panel area of the window as one picture, to the clipboard (SpeedButton5,
// CopyToClipBoard1), a picture file (CopyToFile1) or the running movie (creatempegfile1).
void CaptureAnalysisFrame(TDataAnalysis& window, QObject* Sender);
void CopyAnalysisPanelToClipboard(TDataAnalysis& window, QObject* Sender);
void ShowPickSaveDialog(TDataAnalysis& window, QObject* Sender);
// Saves the window's picks as its pick dialog does in the program's format, under the name it
// proposes for the file shown; true when they are saved (nothing unsaved is left).
bool SaveAnalysisPicks(TDataAnalysis& window);
// A left click on panel 1 while picking, at pixel (x, y) of its picture; while the velocity
// adaptation is on, a hyperbola edit on panel 1 instead.
void AnalysisPanelMouseDown(TDataAnalysis& window, int x, int y);
// The sample and trace under the mouse on panel 1 in the status line (not while the phase
// follower runs).
void AnalysisPanelMouseMove(TDataAnalysis& window, int x, int y);
// A left click on panel k (1 or 2) while the velocity adaptation is on: the edit of the mode
// buttons at that place, then the hyperbolas drawn again and the grid's list refreshed.
void EditHyperbolaAtPixel(TDataAnalysis& window, int k, int x, int y);
// The number in a field of an option panel; false after a message naming the field, its text
// and what it must be, when it is no number or `valid` refuses it.
bool PanelNumber(QLineEdit* edit, const std::string& field, const char* wanted,
                 const std::function<bool(double)>& valid, double& value);
// Panels 1 and 2 from their clean copies, the edit of the list, the list drawn again and the
// grid's list refreshed.
void RedrawHyperbolas(TDataAnalysis& window, const HyperbolaEditRequest& edit);
// The hyperbola list in EditStringGrid1, one row per entry.
void ShowHyperbolaGrid(TDataAnalysis& window);
// The trace-edit table in EditStringGrid1: the selected traces with their values.
void ShowTraceEditGrid(TDataAnalysis& window);
// The shot table ("geometry") or the index table ("index file") of the CMP numbering in
// EditStringGrid1; progress and Cancel above 500 rows.
void FillGeometryTable(TDataAnalysis& window, QObject* Sender);
// The CMP tables of slot 1's file from its trace headers (FillSortNumbersFromTraceHeaders);
// the CMP panel says what they hold or why they stay empty.
void LoadCmpSortNumbers(TDataAnalysis& window);

// The print preview's picture of the window: its panel area (or panel 1 alone for a split
// display of one line) through the clipboard.
class AnalysisPreviewPicture : public PreviewPictureProvider {
public:
    void CapturePicture(int sourceWindow) override;
    QImage Picture() const override { return FPicture; }

private:
    QImage FPicture;
};

// Runs the window's part of closing the plot options (target 1): the palette, the reset and
// the replot.
void AnalysisPlotOptionsClosed();
