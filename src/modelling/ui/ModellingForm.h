#pragma once
// The modelling window (form "ModellingForm", caption "model generation/modelling"): the 2D
// model in the upper image Image1, the travel times in the lower image Image2, and at the
// right one of three option columns: finite-difference modelling, ray tracing, tomography.
// The window's procedures are plain functions that reach it through ModellingForm
// (ModellingProcedures.h); its controls carry the names those procedures use.
//
// Mouse: in Image1 a left click sets a point of the actual layer (a click near an existing
// point moves it), a right click deletes the nearest point; with the manual zoom button down a
// drag of the left button draws the zoom rectangle.

#include "display/ui/FormControls.h"

#include <QMainWindow>
#include <QStringList>

#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRubberBand;
class QScrollBar;
class QSpinBox;
class QStackedWidget;
class TDIBPaintBox;
class TModellingForm;

// The modelling window while it exists, else null.
inline TModellingForm* ModellingForm = nullptr;

// The file list of an open dialog with multiple selection.
struct TModelFileList {
    std::vector<std::string> Files;
};

class TModellingForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TModellingForm(QWidget* owner = nullptr);
    ~TModellingForm() override;

    // --- Images, paint boxes and scroll bars ----------------------------------------
    TImage* Image1;
    TImage* Image2;
    TDIBPaintBox* Dpb1;
    TDIBPaintBox* dpb1help;
    TImage* ColorBarsImage;
    TImage* ImageShowSize;
    QScrollBar* VerScrollBar1;
    QScrollBar* HorScrollBar1;
    QScrollBar* VerScrollBar2;
    QScrollBar* HorScrollBar2;
    QImage ModellingBitmap;

    // --- Top panel --------------------------------------------------------------------
    QFrame* TopPanel;
    QLineEdit* XMinEdit;
    QLineEdit* XMaxEdit;
    QLineEdit* ZMinEdit;
    QLineEdit* ZMaxEdit;
    QLineEdit* FileNameEdit;
    QComboBox* WaveTypeBox;
    QSpinBox* LayerNumberEdit;
    QCheckBox* TopographyBox;
    QCheckBox* AltitudeBox;
    QLineEdit* AltitudeReferenceEdit;
    QLineEdit* YCoordEdit;
    TRadioGroup* TravelTimeProject;
    TRadioGroup* SecCoordBox;
    TRadioGroup* LayerTypeBox;
    QSpinBox* ViewShotNumberInBold;
    QCheckBox* ViewShotNumberInBoldWithoutOtherShots;
    QFrame* colorrayPanel;
    QSpinBox* colorraySpinEdit;
    QCheckBox* colorraysbasedontraveltimedifferences1;
    TSpeedButton* ManualZoomButton;
    TSpeedButton* ResetPlotButton;
    TSpeedButton* CopyToClipboardButton;
    TSpeedButton* FDButton;
    TSpeedButton* RayButton;
    TSpeedButton* TomoButton;
    TSpeedButton* AdaptActualReflector;
    TSpeedButton* ModelTableButton;

    // --- Menus --------------------------------------------------------------------------
    QMenu* FileMenu;
    QMenu* ViewMenu;
    QMenu* AnalyseMenu;
    QMenu* PlotMenu;
    QMenu* HelpMenu;
    QAction* openmodel1;
    QAction* savemodel1;
    QAction* ModelOldFormat;
    QAction* openadditionalmodels1;
    QAction* open1Dmodels1;
    QAction* copytoclipboard1;
    QAction* loaddatatraveltimes1;
    QAction* ShowColorBars;
    QAction* showmodelpoints1;
    QAction* showmodellayers1;
    QAction* showmodelparameters1;
    QAction* datatraveltimes1;
    QAction* calctraveltimes1;
    QAction* calcrays1;
    QAction* showtraveltimepoints1;
    QAction* showtraveltimepoints2;
    QAction* showtraveltimelines0;
    QAction* showtraveltimelines1;
    QAction* showadditionalmodel1;
    QAction* show1Dmodels1;
    QAction* showadditionalrasterfile1;
    QAction* calculatetraveltimedifferences1;
    QAction* calculatetraveltimedifferencesusingallcoordinates1;
    QAction* exportcalctraveltimestoASCII1;
    QAction* exportdatatraveltimestoASCII1;
    QAction* Reset1;
    QAction* modeltable1;
    QAction* plotoptions1;
    QAction* help1; // Help > "Help": the guide's section on this window
    TModelFileList OpenAdditionalModels;
    TModelFileList Open1DModels;

    // --- Option columns -----------------------------------------------------------------
    QStackedWidget* OptionColumns;

    // Finite-difference column.
    QGroupBox* FDGroup;
    QComboBox* SourceType;
    QComboBox* SignalType;
    QComboBox* BoundaryConditions;
    QComboBox* OutputType;
    QLineEdit* DeltaXEdit;
    QLineEdit* DeltaTEdit;
    QLineEdit* TMaxEdit;
    QLabel* NomFrequencyLabel;
    QLineEdit* NomFrequencyEdit;
    QFrame* FDMinMaxFrequencyPanel;
    QLineEdit* FDMinFrequencyEdit;
    QLineEdit* FDMaxFrequencyEdit;
    QLabel* SourceXLabel;
    QLineEdit* SourceXEdit;
    QLabel* SourceZLabel;
    QLineEdit* SourcezEdit;
    QLabel* RecXStartLabel;
    QLabel* RecZStartlabel;
    QLabel* RecXEndLabel;
    QLabel* RecZEndLabel;
    QLineEdit* RecXStartEdit;
    QLineEdit* RecZStartEdit;
    QLineEdit* RecXEndEdit;
    QLineEdit* RecZEndEdit;
    QLineEdit* TimeScaleEdit;
    QLabel* XZScaleLabel;
    QLineEdit* XZScaleEdit;
    QGroupBox* FD3DBox;
    QCheckBox* FD3DCheckBox;
    QLineEdit* FD3DYMinEdit;
    QLineEdit* FD3DYMaxEdit;
    QLineEdit* FD3DYCoordEdit;
    QGroupBox* EMRExcitation;
    QCheckBox* EXInput;
    QCheckBox* EYInput;
    QCheckBox* EZInput;
    QCheckBox* HXInput;
    QCheckBox* HYInput;
    QCheckBox* HZInput;
    QCheckBox* EXOutput;
    QCheckBox* EYOutput;
    QCheckBox* EZOutput;
    QCheckBox* HXOutput;
    QCheckBox* HYOutput;
    QCheckBox* HZOutput;
    QGroupBox* SeismicExcitation;
    TRadioGroup* SeismicSourceGroup;
    QGroupBox* SeismicOutputBox;
    QCheckBox* VerDisplacement;
    QCheckBox* HorDisplacement;
    QCheckBox* FreeSurfaceCheck;
    QGroupBox* CriticalValuesBox;
    QLabel* DXCrit;
    QLabel* DTCrit;
    QLabel* DTForDXCrit;
    QPushButton* StartFD;

    // Raster-parameter column (part of the finite-difference column).
    QGroupBox* RasterGroup;
    QCheckBox* ElectricLoadIPGrid;
    QLineEdit* EleXIncrementEdit;
    QLineEdit* EleZIncrementEdit;
    QLineEdit* EleYIncrementEdit;
    QLineEdit* EleNXEdit;
    QLineEdit* EleNZEdit;
    QLineEdit* EleNYEdit;
    QLineEdit* Ele3DYMinEdit;
    QLineEdit* Ele3DYMaxEdit;

    // Ray column.
    QGroupBox* RayGroup;
    QComboBox* RayTracingType;
    QLabel* RayOutputTypeLabel;
    QComboBox* RayOutputType;
    QLabel* RayFileNameLabel;
    QLineEdit* RayFileNameEdit;
    QFrame* networkpanel;
    QLineEdit* NetStarSizeEdit;
    QFrame* FDRayPanel;
    QFrame* WaveFrontPanel;
    QLineEdit* RayDXEdit;
    QLabel* RaySourceXLabel;
    QLineEdit* RaySourceXEdit;
    QLabel* RaySourceZLabel;
    QLineEdit* RaySourceZEdit;
    QLabel* RaySourceYLabel;
    QLineEdit* RaySourceYEdit;
    QComboBox* RaySourceZType;
    QLabel* RayRecXSLabel;
    QLineEdit* RayRecXSEdit;
    QLabel* RayRecZSLabel;
    QLineEdit* RayRecZSEdit;
    QLabel* RayRecYSLabel;
    QLineEdit* RayRecYSEdit;
    QLabel* RayRecXELabel;
    QLineEdit* RayRecXEEdit;
    QLabel* RayRecZELabel;
    QLineEdit* RayRecZEEdit;
    QComboBox* RayRecZType;
    QLineEdit* OutputScaleEdit;
    QSpinBox* RayIterationEdit;
    QCheckBox* CalcRaysCheck;
    QCheckBox* Exact_RaysCheck;
    QCheckBox* Smooth_RayCheck;
    QCheckBox* Reflections_check;
    QCheckBox* ReflectionsActLayer;
    QCheckBox* Ray3DCheckBox;
    QLineEdit* Ray3DYMinEdit;
    QLineEdit* Ray3DYMaxEdit;
    QCheckBox* RaySynchronizeDistancies;
    QCheckBox* SingleFileForDataTravelTimes;
    QComboBox* RayScanning; // ray discretization "low", "medium", "high"
    QPushButton* StartRayButton;

    // Tomography column.
    QGroupBox* TomoGroup;
    QLineEdit* YMinEdit;
    QLineEdit* YMaxEdit;
    QLineEdit* TomoSpaceIncEdit;
    QLineEdit* MaxIterationsEdit;
    QLineEdit* ConvergenceSearchEdit;
    QLabel* StartCurvedRayLabel;
    QLineEdit* StartCurvedRayEdit;
    QLineEdit* TomoAverageXEdit;
    QLineEdit* TomoAverageZEdit;
    QLineEdit* DefaultModelChangeEdit;
    QLineEdit* ModelChangeAEdit;
    QLineEdit* ModelChangeBEdit;
    QLineEdit* MaxTimeEdit;
    QLineEdit* ThresholdEdit;
    QLineEdit* DefaultDataVarEdit;
    QCheckBox* StatCriterium;
    QCheckBox* CheckNoRayArea;
    QCheckBox* BeamBox;
    QCheckBox* BeamWeightBox;
    QCheckBox* CurvedRay;
    QCheckBox* ForceIterationCheck;
    QLineEdit* ShowRayMinVelEdit;
    QLineEdit* ShowRayMaxVelEdit;
    QLineEdit* ShowNRayEdit;
    QLineEdit* MaxBeamWidthEdit;
    QLineEdit* TomoMaxVelocityEdit;
    QLineEdit* TomoMinVelocityEdit;
    QCheckBox* FixFirstLayer;
    QCheckBox* MaxChangeForNewBestModel;
    QCheckBox* ShowColorRays;   // colour the tomography rays by velocity; stored as switch 95
    QCheckBox* ShowOnlyShotRec; // draw only the end points of the tomography rays
    QPushButton* StartTomoButton;

    // --- Handlers -----------------------------------------------------------------------
    void ResetPlotButtonClick(QObject* Sender = nullptr);
    void CopyToClipboardButtonClick(QObject* Sender = nullptr);
    void TopographyBoxClick();
    void WaveTypeBoxChange();
    void OpenModelClick();
    void SaveModelClick();
    void OpenAdditionalModelsClick();
    void Open1DModelsClick();
    // Reads a pick file as the data travel times.
    void LoadDataTravelTimesClick();
    // The ray tracing of the model (the ray column's settings).
    void StartRayButtonClick();
    // Opens the plot options for this window (PlotOptionsTarget 7).
    void PlotOptionsClick();
    // Shows the option column of the down button of FDButton, RayButton and TomoButton.
    void OptionColumnClick();
    // A click in the model image at pixel (x, y): with the left button the point of the
    // actual layer nearest within 5 pixels moves there, or a new point is added; with the
    // right button the nearest point of the actual layer is deleted.
    void ModelImageClick(Qt::MouseButton button, int x, int y);
    // Zooms the view to the model rectangle between two pixels of the model image.
    void ZoomToPixels(int x1, int y1, int x2, int y2);
    // Sizes the images to the image area and redraws.
    void LayOutImages();

    // Model position of a pixel of the model image.
    double PixelToModelX(int c) const;
    double PixelToModelZ(int r) const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildControls();
    void BuildTopPanel();
    void BuildMenus();
    void BuildFDColumn(QWidget* column);
    void BuildRayColumn(QWidget* column);
    void BuildTomoColumn(QWidget* column);
    void ScrollView();

    QWidget* FImageArea = nullptr;
    QRubberBand* FRubberBand = nullptr;
    QPoint FZoomStart;
    bool FZooming = false;
};
