#pragma once
// The plot options window (form "PlotOptions"), in which the user changes the plot settings
// (state/PlotSettings.h). Created once at start-up, after the settings file was read, and
// shown non-modally by the main window. Its controls keep the program-wide copies of their
// values (the ...EditText and ...Checked variables of PlotSettings.h) up to date as they
// change; ApplyPlotSettings takes those into the settings when the window closes, loses the
// focus and on a few handlers. The palette list, palette bar and palette editor of the
// "Pointmode attributes" group are here too (PlotOptionsPalette.cpp, engine in
// display/PaletteEditor.h).
//
// Files: PlotOptionsForm.cpp builds the window, PlotOptionsHandlers.cpp holds its events and
// control handlers, PlotOptionsPalette.cpp the palette controls.

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class TColourButton;
class TImage;
class TRadioGroup;
class TSpeedButton;
struct WindowZoom;

// The window the plot options act on: 0 the main window. Set when the plot options are opened;
// an open plot options window keeps the target of its opening (a change takes effect at the
// next opening) and makes it the program's while it acts.
inline int PlotOptionsTarget = 0;

class TPlotOptions : public QDialog {
    Q_OBJECT
public:
    // Builds the window and runs its creation handler (FormCreate).
    explicit TPlotOptions(QWidget* owner = nullptr);
    ~TPlotOptions() override;

    // --- "Plotsettings" ---------------------------------------------------------------
    QGroupBox* Plotsettings;
    QComboBox* PlotmodeBox;            // "Pointmode", "Wigglemode"
    QGroupBox* ScaleGroupBox;
    QLabel* XScaleLabel;               // "XScale:"
    QLabel* YScaleLabel;               // "YScale:"
    QLineEdit* XScaleEdit;
    QLineEdit* YScaleEdit;
    TRadioGroup* PointmodeScale;       // "XYScaledPlot", "PixelPerSample", "PixelsPerTrace"
    QCheckBox* Tracenormalize;
    // "Wiggleattributes"
    QGroupBox* WiggleGroupBox;
    TColourButton* WiggleColorPanel;   // "color"
    TColourButton* SecWiggleColorPanel; // "sec.color"
    TColourButton* WiggleFillPanel;    // "fill color"
    QLineEdit* WiggleClipEdit;
    QLineEdit* NthTraceEdit;
    QLineEdit* FirstTraceEdit;
    QLineEdit* WiggleScaleEdit;
    QComboBox* FillBox;                // "no", "positive", "negative", "colors", "pos./neg."
    QCheckBox* ShowWiggle;
    QCheckBox* ShowAllDataPoints;
    QCheckBox* ShowSinglePoints;
    QCheckBox* UseLayerShowColors;     // "use layershow col."
    QCheckBox* UseSecColorForIkomp2;   // "ikomp"
    TColourButton* BackgroundColorPanel; // "back color"
    // "Gain"
    QGroupBox* Gain;
    QCheckBox* AGCGain;
    QCheckBox* EnergyDecay;
    QCheckBox* Dewow;
    QCheckBox* TraceGain;              // "tracegain"
    QLabel* AGCWindowLabel;            // "Window:"
    QLabel* DataScaleLabel;            // "Scale: "
    QLabel* DewowLabel;                // "timerange: "
    QLineEdit* AGCWindowEdit;
    QLineEdit* DataScaleEdit;
    QLineEdit* DewowEdit;
    TRadioGroup* LoadFromFileHeader;   // "no", "each primary file", "always each file"
    QCheckBox* ProfileNormalize;       // "Profilenormalize"
    // "isolines"
    QGroupBox* Isolines;
    QCheckBox* ShowIsolines;           // "show"
    QCheckBox* ShowIsolineValues;      // "show labels"
    QLineEdit* IsolinesIncrementEdit;
    QLineEdit* IsolinesStartEdit;
    QLineEdit* IsolinesEndEdit;
    QLineEdit* IsolineValuesIncrementEdit;
    // Axis scaling
    QGroupBox* AxisScalingGroupBox;
    QCheckBox* ManualAxisIncrements;   // "man."
    QLineEdit* DxEdit;
    QLineEdit* dyEdit;
    QLineEdit* DzEdit;
    QLineEdit* TickNumberEdit;
    TRadioGroup* SecondaryZoomBox;     // "zoom sec.files"
    QGroupBox* GroupBox2;              // "manual scaling"
    QFrame* ManXYMinMaxPanel;
    QLineEdit* XminEdit;
    QLineEdit* YMinEdit;
    QLineEdit* XmaxEdit;
    QLineEdit* YMaxEdit;
    QCheckBox* ManualScaling;          // sets ManualPlotRange

    // --- "Plotsuboptions" ---------------------------------------------------------------
    QGroupBox* Plotsuboptions;
    TColourButton* GridColorPanel;     // "grid color"
    QCheckBox* ShowHeadermarker;       // "ShowMarker"
    QCheckBox* Grid;
    QCheckBox* Showaxis;               // "ShowAxis"
    QCheckBox* TraceHeaderDist;        // "TraceHeaderDist."
    QCheckBox* AutoInterpolation;
    QCheckBox* ShowSecondLine;
    QCheckBox* Rotate90Degree;
    QCheckBox* XAxisName;
    QCheckBox* AxisWithExponent;
    QCheckBox* YAxisName;
    QCheckBox* FlipYAxis;
    QCheckBox* UseReductionVelocity;   // "reduction velocity"
    QCheckBox* ShowCommentMarker;      // "commentmarker"
    QCheckBox* FlipXAxis;
    QCheckBox* IgnoreMinColorForAutointerpolation; // "no interp.f.min.color"
    QCheckBox* ZAxisName;
    QLineEdit* XAxisEdit;
    QLineEdit* YAxisEdit;
    QLineEdit* ZAxisEdit;
    TRadioGroup* DisplaySplitBox;      // "Ver.Split", "Hor.Split", "overlay", "no "
    QFrame* DepthAxisPanel;
    QLabel* VelocityLabel;             // "v[m/ns]:"
    QLabel* ElevationReferenceLabel;
    QCheckBox* UseDepthAxis3D;         // "time/depth conv."
    QCheckBox* Depthaxis;              // "DepthAxis"
    QCheckBox* NonLinearDepthAxis;     // "non linear depth axis"
    QCheckBox* ElevationAxis;          // "elevation"
    QCheckBox* UseTraceHeaderEvalationLevel;
    QCheckBox* DepthAxisNameBox;       // "depthaxisname"
    QCheckBox* DepthAxisShowVelocity;  // "show velocity"
    QCheckBox* UseTraceHeaderElevations; // "correct header elevations"
    QLineEdit* VelocityEdit;
    QLineEdit* ElevationReferenceEdit;
    QLineEdit* DepthAxisEdit;

    // --- "Pointmode attributes" -----------------------------------------------------------
    QGroupBox* ChooseColors;
    QLabel* PlotscaleLabel;            // "Amplitudescale:"
    QLabel* AmplitudeZeroLevelLabel;   // "zero level:"
    QLabel* PointMinValueLabel;        // "min.value: "
    QLabel* PointMaxValueLabel;        // "max.: "
    QLineEdit* PlotscaleEdit;
    QLineEdit* AmplitudeZeroLevelEdit;
    QLineEdit* PointMinValueEdit;
    QLineEdit* PointMaxValueEdit;
    QCheckBox* AutoScale;              // "autom.scale"
    QCheckBox* AutoScaleSymmetry;      // "auto 0-symmetry"
    QCheckBox* ManualColorBarSign;     // "manual colorbar sign"
    QLineEdit* ManualColorBarSignEdit;
    QComboBox* PredefinedPalettes;     // "act.Palette"
    QLabel* OverlayPaletteLabel;       // "overlay Pal."
    QComboBox* OverlayPredefinedPalettes;
    QPushButton* NewPaletteButton;     // "NewPalette"
    QPushButton* ResetAllPalettes;     // "ResetAllPalettes"
    QPushButton* SavePalette;          // "SaveAct.Palette"
    TSpeedButton* LoadAllPalettesFromFile;
    TSpeedButton* SaveAllPalettesOnFile;
    QRadioButton* RemoveColor;
    QRadioButton* ChangeColor;
    QRadioButton* InterpolateColors;
    QRadioButton* DragColors;
    QSlider* DragColorsTrackBar;       // 0..10, 5 the middle
    TImage* ColorsImage;               // the palette bar
    QGroupBox* DragColorsGroupBox;     // "drag colors"
    TImage* DragColorImage;

    // --- "ControlPanel" -------------------------------------------------------------------
    QGroupBox* ControlPanel;
    QPushButton* PlotButton;           // "PLOT", hidden
    QPushButton* ClosePlotOptions;     // "Close"
    QPushButton* HelpButton;           // "Help"
    QPushButton* SaveWithinFileheader; // "save in fileheader"

    // --- Events (PlotOptionsHandlers.cpp) ---------------------------------------------------
    void FormCreate();
    // The main window's call before it shows the window.
    void FormShow(QObject* Sender);
    void FormActivate();
    void FormDeactivate();
    void FormClose();
    void FormKeyPress(int key);
    void ClosePlotOptionsClick();
    void HelpButtonClick();
    void SaveWithinFileheaderClick();

    // The values the options serve when their opener keeps header values of its own beside its
    // window's profile (the import window): the options' events and handlers act inside this
    // scope. FormShow, each opener's first call, clears it.
    std::function<void(const std::function<void()>&)> OwnValuesScope;

    // The settings into the controls.
    void UpdatePlotOptionsControls();
    // ApplyPlotSettings for this window: a field that is no number is reported and shows its
    // setting again, which keeps its value; every other field is applied. False after such
    // a message.
    bool ApplySettings();

    // Control handlers.
    void PlotmodeBoxChange();
    void PointmodeScaleClick();
    void TracenormalizeClick();
    void PlotscaleEditExit();
    void AmplitudeZeroLevelEditExit();
    void PointMinValueEditExit();
    void PointMaxValueEditExit();
    void ShowWiggleClick();
    void FillBoxChange();
    void ShowHeadermarkerClick();
    void GridClick();
    void ShowaxisClick();
    void DepthaxisClick();
    void NonLinearDepthAxisClick();
    void AutoInterpolationClick();
    void FlipYAxisClick();
    void FlipXAxisClick();
    void UseReductionVelocityClick();
    void TraceHeaderDistClick();
    void ShowSecondLineClick();
    void DisplaySplitBoxClick();
    void ManualScalingClick();
    void XAxisNameClick();
    void YAxisNameClick();
    void DepthAxisNameBoxClick();
    void AGCGainClick();
    void EnergyDecayClick();
    void DewowClick();
    void LoadFromFileHeaderClick();
    void AutoScaleClick();
    void ManualColorBarSignClick();
    void ShowIsolinesClick();
    // The colour buttons of the wiggles and the grid: the chosen colour becomes the button's.
    void ColourButtonClick(TColourButton* button);
    void BackgroundColorPanelClick();

    // --- Palette editor (PlotOptionsPalette.cpp) ---------------------------------------------
    void FillPaletteList();
    void FillOverlayPaletteList();
    void PredefinedPalettesChange(int index);
    void OverlayPredefinedPalettesChange(int index);
    // Draws the palette bar; when not redrawOnly it first applies a click at height y of the
    // bar to the current editing mode. When the palette changed the main window is recoloured.
    void DrawPaletteBar(bool redrawOnly, int y, bool paletteChanged);
    void ColorsImageMouseDown(int y);
    // The handler of the four mode buttons.
    void RemoveColorClick(QRadioButton* Sender);
    void NewPaletteButtonClick();
    void SavePaletteClick();
    void ResetAllPalettesClick();
    void DragColorsTrackBarChange(int position);
    void DragColorImageMouseMove(int x, int y);
    void DrawDragColorsImage();
    void SaveAllPalettesOnFileClick();
    void LoadAllPalettesFromFileClick();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildPlotSettingsGroup();
    void BuildSubOptionsGroup();
    void BuildColoursGroup();
    void BuildControlPanel();
    void ConnectControlCopies();
    void ConnectHandlers();
    void ConnectPaletteHandlers();
    void SetElevationAxisEnabled(bool enabled);
    // Runs `action` on the values the options serve: the profile of the window that opened them,
    // whatever window has the focus meanwhile, and the opener's own values where it keeps some.
    void ActForOpener(const std::function<void()>& action);
    // Hides the drag controls and unchecks DragColors.
    void HideDragControls();
    // Shows the new colours on the main window.
    void RecolourMainWindow();
    // Writes the palette table to the user's palette file; false after a message.
    bool WritePaletteFile(const std::string& fileName);

    // The zoom of the window the options serve (PlotOptionsTarget): the analysis window's and
    // the 3D window's are their own (state/WindowZoom.h), null the main window's.
    static WindowZoom* TargetZoom();
    // The scale fields as last shown: a field the user has not changed since (in the same
    // point mode) leaves the zoom of the window served as it is, also when that window or the
    // window served has changed since.
    struct ShownScales {
        bool PixelMode = false;
        QString X, Y;
    } FShownScales;

    bool FApplying = false;
    bool FCreated = false;
    // The PlotOptionsTarget of the window's opening.
    int FTarget = 0;
};
