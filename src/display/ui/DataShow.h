#pragma once
// The main window of the program (form "DataShow"): the menus, the tool bar of speed buttons,
// the plot box with its info line, colour bar, scroll bars and status line, and the mouse
// read-outs. Its creation sets the whole start-up state of the program (DataShowStartup.cpp);
// loading and showing a profile (DataShowLoad.cpp) and the interaction with menus, buttons
// and mouse (DataShowInteraction.cpp) are handlers of this class too.

#include "base/DisplayHelpers.h"
#include "display/ui/DIBPaintBox.h"
#include "display/ui/FormControls.h"
#include "base/ProcessingHistory.h"
#include "output/print/ProfilePrint.h"
#include "platform/FileDialogs.h"
#include "state/PairDocument.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QFrame;
class QKeyEvent;
class QLabel;
class QListWidget;
class QMenu;
class QScrollBar;
class QTimer;

struct ShownProfile;
class ProfileEntry;
class WindowProfile;

class TDataShow : public QMainWindow {
    Q_OBJECT
public:
    // Builds the window and runs its creation handler (FormCreate).
    explicit TDataShow(QWidget* owner = nullptr);
    ~TDataShow() override;

    // --- Controls ---------------------------------------------------------------------
    QWidget* ClientArea;            // the client area below the menu bar
    TImage* Image0;                 // background, the client area below the tool bar
    TImage* Image1;                 // the plot box
    QLabel* Image1Info;             // info line above the plot
    TImage* ColorBarsImage;         // colour bar right of the plot
    QWidget* PaintBox1;             // drawing target handed to the plot engine
    TDIBPaintBox* dpb;              // the 8-bit drawing surfaces of the plot engine (hidden)
    TDIBPaintBox* dpbHelp;
    QLabel* WorkingInfo;            // one-line hints below the plot
    TImage* ImageShowSize;          // small image at the lower left
    TImage* ImagePrint;             // hidden image handed to the print driver
    QScrollBar* ScrollBar1;         // horizontal
    QScrollBar* ScrollBar2;         // vertical
    QFrame* Panel1;                 // the tool bar
    QListWidget* ShowCoordinates;   // "x:", "y:"
    QListWidget* ShowDepthAmplitude; // "A:", "d:"
    TRadioGroup* LegendRadioGroup;  // layer-show legend place
    QCheckBox* LayerShowFill;       // "fill layers"
    TMemo* Memo1;                   // hidden diagnostic memos
    TMemo* Memo2;
    FileDialogRequest OpenFileDialog1; // "single file choice"

    // Speed buttons of Panel1, left to right.
    TSpeedButton* LoadFileButton;    // "load new file"
    TSpeedButton* PrintButton;       // "print actual line"
    TSpeedButton* SpeedButton5;      // "copy file  to clipboard"
    TSpeedButton* EditHeaderButton;  // "edit file header of the actual line"
    TSpeedButton* PlotOptionsButton; // "enter plot options"
    TSpeedButton* SpeedButton2;      // "autoscroll line to left"
    TSpeedButton* SpeedButton3;      // "stop autoscroll"
    TSpeedButton* SpeedButton1;      // "autoscroll line to right"
    TSpeedButton* ReplotButton;      // "replot actual line with actual zoom parameters"
    TSpeedButton* ResetButton;       // reset zoom and replot
    TSpeedButton* SpeedButton8;      // "enable magnifying glass function"
    TSpeedButton* SpeedButton9;      // "enable manual zoom"
    TSpeedButton* SpeedButton12;     // "increase zoom"
    TSpeedButton* SpeedButton13;     // "decrease zoom"

    // Menus and their items.
    QMenu* File1;
    QAction* load1;
    QAction* Import1;
    QAction* LoadLayershow1;
    QAction* print1;
    QAction* PrintPreview1;         // "Print preview"
    QAction* Export1;               // "Export"
    QAction* EditFileHeader1;
    QAction* CopyToClipboard1;
    QAction* exit1;
    QAction* RecentFilesSeparator; // the separator after "&Exit"; recent files follow it
    QMenu* Global1;
    QAction* printer1;
    QAction* info1;
    QMenu* fonts1;
    QAction* Textfont1;
    QAction* Numberfont1;
    QAction* SymbolFont1;
    QMenu* language1;
    QAction* english1;
    QAction* german1;
    QAction* globalsettings1;
    QMenu* View1;
    QAction* ShowColorBars;
    QAction* ShowAmplitudes;
    QAction* LineMap1;              // "Line map"
    QAction* CubeView1;             // "3D cube view"
    QAction* Window3D1;             // "3D window"
    QAction* AnalysisWindow1;       // "Analysis window"
    QMenu* Plot1;
    QAction* Options1;
    QAction* Plot2;
    QAction* Reset1;
    QAction* AutoscrollRight1;
    QAction* AutoscrollLeft1;
    QAction* AutoscrollStop1;
    QAction* ManualZoom1;
    QAction* MagnifyingGlass1;
    QMenu* Picks1;
    QAction* SavePicks1;            // "Save picks"
    QMenu* Processing1;
    QAction* RunFlow1;              // "Run flow"
    QAction* RunStep1;              // "Run step"
    QAction* EditFlow1;             // "Edit flow"
    QMenu* Modelling1;
    QAction* ModelTable1;           // "Model table"
    QAction* Modelling2;            // "Modelling"
    QAction* TravelTimeAnalysis1;   // "Travel-time analysis"
    QMenu* Help1;
    QAction* About;
    QAction* Contents1;
    QAction* Search1;
    QAction* exit3; // "&Exit" on the menu bar

    // --- Start-up and life of the window (DataShowStartup.cpp) -------------------------
    void FormCreate();
    void SetInitialValues();
    void SetDefaultOverlayColours();
    // Builds a new application palette from DisplayColourTable into `palette` (the old one is
    // freed) and gives it to both drawing surfaces. `code` is not used.
    void CreateAppPalette(std::unique_ptr<TPalette>& palette, int code);
    // Reads the command line (CommandLineParameters) into the file, layer show and range.
    void ReadCommandLine();
    void FormActivate(QObject* Sender);
    // Writes the settings file; false when that failed (the window closes all the same).
    bool FormClose();
    // The recent-file items after "&Exit" and its separator, rebuilt from RecentFiles.
    void BuildRecentFileMenu();

    // Handlers of the help, about, language and exit commands.
    void info1Click(QObject* Sender);
    void AboutClick(QObject* Sender);
    void Contents1Click(QObject* Sender);
    void Search1Click(QObject* Sender);
    void english1Click(QObject* Sender);
    void german1Click(QObject* Sender);
    void exit3Click(QObject* Sender);

    // --- Layout (DataShow.cpp) ----------------------------------------------------------
    // Lays the plot box and its neighbours out in the client area.
    void GenerateBoxSizes(bool resetBitmap);
    void FormResize(QObject* Sender);

    // --- Loading and showing a profile (DataShowLoad.cpp) -------------------------------
    void load1Click(QObject* Sender);
    // Shows a finished import output: its info line, then loads it (the import's viewer).
    void ShowImportedFile(const std::string& infoText);
    void OldFilesClick(QObject* Sender);
    // Moves `name` to the front of RecentFiles and rebuilds the recent-file menu.
    void OldFileAct(const std::string& name);
    // Loads `name` into file slot 1 as a choice of the user does (without the recent list);
    // a file whose header the plot preparation refuses leaves the previous profile in place.
    // False when the file was refused (the profile shown before stays).
    bool LoadDataFile(const std::string& name);
    // Prepares, lays out and plots file slot 1 and shows the info line, as a load does; false
    // when the preparation refused the file.
    bool PlotSlot1Profile(bool headerOptions);
    // The info line: the file of slot 1 with its trace and sample counts.
    void ShowInfoLine();
    // Draws file slot 1 into the plot box with the plot engine (request flags as the callers
    // pass them: keep scroll, redraw only, new scale, a fourth unread flag; headerOptions:
    // read the header with its stored display options).
    void PlotMainWindow(int keepScroll, int redrawOnly, int newScale, int unused, bool headerOptions);
    // The same for another data file in slot 1 (the output of an import).
    void PlotMainWindowFile(std::string& fileName, int keepScroll, int redrawOnly, int newScale, int unused,
                            bool headerOptions);
    // While one lives, the program's current profile is the main window's own (its file,
    // header, range, plot settings, project and picks as its last action left them), also when
    // another window has put its own there since; afterwards the other window's is back
    // (the window's ProfileEntry, WindowProfile.h).
    class OwnProfileScope {
    public:
        explicit OwnProfileScope(TDataShow& window);
        ~OwnProfileScope();
        OwnProfileScope(const OwnProfileScope&) = delete;
        OwnProfileScope& operator=(const OwnProfileScope&) = delete;

    private:
        std::unique_ptr<ProfileEntry> entry_;
    };
    // The main window's own profile.
    WindowProfile* Profile() const { return FProfile; }
    // The full plot-scale set-up of the main window (slot 1 in Image1 with both scroll bars).
    void SetupMainPlotScale(bool keepScroll);
    void ResetAndPlotLayerShow(bool readRange);
    void FormPaint();
    void print1Click(QObject* Sender);
    // What the main window's print passes to the print driver (its screen width, colour bar
    // and legend choice); the print preview shows the page of the same print.
    PrintProfileRequest PrintRequest() const;

    // --- The further windows (DataShowWindows.cpp) --------------------------------------
    // Each opens its window over the shown profile, its project directory and the current
    // plot settings (WindowOpening.h); those that need a profile refuse without one.
    void PrintPreview1Click(QObject* Sender);
    void Export1Click(QObject* Sender);
    void SavePicks1Click(QObject* Sender);
    void LineMap1Click(QObject* Sender);
    void CubeView1Click(QObject* Sender);
    void Window3D1Click(QObject* Sender);
    void AnalysisWindow1Click(QObject* Sender);
    void ModelTable1Click(QObject* Sender);
    void Modelling2Click(QObject* Sender);
    void TravelTimeAnalysis1Click(QObject* Sender);

    // --- Processing (DataShowProcessing.cpp) ---------------------------------------------
    // "Run flow": a flow file chosen in the project over the shown profile. A flow file names no
    // files: the second profile of a step that reads one and the file of each step that reads
    // one are asked for before the output number.
    void RunFlow1Click(QObject* Sender);
    // "Run step": one step chosen by label, its parameters entered by name.
    void RunStep1Click(QObject* Sender);
    // "Edit flow": the flow editor (load, change and save flow files, the import flow too).
    void EditFlow1Click(QObject* Sender);
    // Runs the flow file over the shown profile into the output of processing label `number`
    // (0: the next free one of the profile) and shows its output pair; false when the run was
    // refused, stopped or cancelled (the profile stays shown). `files`: the file step N reads.
    bool RunFlowOnProfile(const std::string& flowFile, int number = 0,
                          const std::vector<std::pair<int, std::string>>& files = {});
    // The same for the step in `step` with its step file (may be empty).
    bool RunStepOnProfile(const StepParameters& step, const std::string& stepFile, int number = 0);

    // --- Interaction (DataShowInteraction.cpp) ------------------------------------------
    void Image1MouseDown(Qt::MouseButton button, int x, int y);
    void Image1MouseMove(int x, int y);
    void Image1MouseUp(Qt::MouseButton button, int x, int y);
    void ScrollBar1Change(int position);
    void ScrollBar2Change(int position);
    void Options1Click(QObject* Sender);
    void Plot2Click(QObject* Sender);
    void Reset1Click(QObject* Sender);
    void SpeedButton1Click(QObject* Sender);
    void SpeedButton2Click(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void SpeedButton5Click(QObject* Sender);
    void SpeedButton8Click(QObject* Sender);
    void SpeedButton9Click(QObject* Sender);
    void SpeedButton12Click(QObject* Sender);
    void Textfont1Click(QObject* Sender);
    void Numberfont1Click(QObject* Sender);
    void SymbolFont1Click(QObject* Sender);
    void ShowColorBarsClick(QObject* Sender);
    void ShowAmplitudesClick(QObject* Sender);
    void printer1Click(QObject* Sender);
    void Import1Click(QObject* Sender);
    void EditFileHeader1Click(QObject* Sender);
    void globalsettings1Click(QObject* Sender);
    void LoadLayershow1Click(QObject* Sender);
    // F7 keeps the zoom settings, F8 brings them back, ">" and "<" raise and lower the
    // amplitude plot scale; true when the key was one of them.
    bool FormKeyDown(int key, const QString& text);

    // A new zoom and scroll position, then a replot: with GenerateNewActValues the window
    // scales are multiplied by rhelpx and rhelpy and the view starts at the data position
    // (ActX, ActY); otherwise ActX and ActY are the scroll offsets to keep.
    void GenerateNewPlotScaleAndPlotData(float rhelpx, float rhelpy, float ActX, float ActY,
                                         bool GenerateNewActValues);

    // True while the markers of the shown file wait for the pass over its headers.
    bool MarkersPending() const { return !FMarkersFile.empty(); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildMenus();
    void BuildToolBar();
    void BuildControls();
    // The menu item with its handler.
    QAction* AddItem(QMenu* menu, const char* name, const char* caption, void (TDataShow::*handler)(QObject*));
    TSpeedButton* AddSpeedButton(const char* name, const char* text, const char* hint, int group,
                                 void (TDataShow::*handler)(QObject*));
    // Resizes the window and lays its client area out at once.
    void ApplyWindowSize(int w, int h);
    // Places Panel1 and Image0 in the client area.
    void PlaceFrame();
    // Widens the window, within the screen, until the tool bar holds all its visible controls.
    void WidenForToolBar();

    // Interaction helpers (DataShowInteraction.cpp).
    QScrollBar* ProfileScrollBar() const; // the scroll bar along the profile
    void ScrollAlongProfile(QScrollBar* bar);
    void ScrollInTime(QScrollBar* bar);
    void Autoscroll(int direction);
    void DrawRubberBand(int x1, int y1, int x2, int y2);
    void DrawMainColourBar(ColorValue background);
    // Shows a long-lived window non-modally.
    void ShowNonModal(QWidget* form);
    void StepPlotScale(float factor);
    // True (after the message) when no profile is shown.
    bool RefusedWithoutProfile();
    // Shows the output of a processing run, or why there is none; true when shown.
    bool ShowProcessingOutcome(const struct FlowRunOutcome& outcome, const std::string& directoryBefore);

    // The main window's own profile as its last plot left it.
    void KeepOwnProfile();
    WindowProfile* FProfile = nullptr;

    // The header markers of the file last plotted in the main window while the pass over its
    // headers runs: the picture is shown without them, and the timer draws them when the pass
    // ends (with a progress line in the status line meanwhile).
    void WatchPendingMarkers(const std::string& fileName);
    // Forgets the pending markers; with stopPass the pass over the headers is stopped too.
    void StopPendingMarkers(bool stopPass = true);
    void PendingMarkersTick();
    std::string FMarkersFile; // the file whose markers are pending; empty when none
    QTimer* FMarkersTimer = nullptr;
    QString FMarkersText; // the progress line shown

    // The shown file and the pair commit its picture was drawn from: a redraw that finds the
    // pair replaced by another run draws the whole picture from the pair now on disk.
    PairDocument FShownPair;

    bool FShownOnce = false;
    bool FWideningForToolBar = false; // a resize of WidenForToolBar only lays the window out
    bool FAutoscrollRunning = false; // one autoscroll loop at a time
};
