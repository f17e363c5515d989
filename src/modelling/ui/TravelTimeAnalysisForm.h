#pragma once
// The travel-time analysis window (form "TravelTimeAnalysisForm", caption "traveltime
// analysis"): the picks of seismic shots as a distance-time plot (TravelTimeAnalysis.h), with
// load commands for the travel times and a second set, zoom by a dragged rectangle, reset and
// clipboard copy.

#include "display/ui/FormControls.h"
#include "display/PickFiles.h"

#include <QMainWindow>

class QAction;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRubberBand;
class QScrollBar;
class TTravelTimeAnalysisForm;

// The travel-time analysis window while it exists, else null.
inline TTravelTimeAnalysisForm* TravelTimeAnalysisForm = nullptr;
// Set when the plot options close for this window: the reset then derives the ranges anew.
inline bool AnalysisPlotOptionsChanged = false;

class TTravelTimeAnalysisForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TTravelTimeAnalysisForm(QWidget* owner = nullptr);
    ~TTravelTimeAnalysisForm() override;

    TImage* Image1;
    QImage AnalysisBitmap; // the drawn picture, copied onto Image1
    QScrollBar* HorScrollBar;
    QScrollBar* VerScrollBar;
    TSpeedButton* ResetPlotButton;
    TSpeedButton* CopyToClipboardButton;
    TSpeedButton* SpeedCombine;  // "combine"
    TSpeedButton* SpeedAssign;   // "assign": layer-marking mode
    TSpeedButton* SpeedChange;   // "change": pick-marking mode (not offered)
    QLineEdit* LayerNumberEdit;
    QLineEdit* ForwardShotNoEdit;
    QLineEdit* ReverseShotNoEdit;
    QCheckBox* PickUseLayerShowColorsBox; // "colored"
    QCheckBox* ShowOriginalBox;           // "show original"
    TRadioGroup* CombinePicksGroup;       // "combine picks": "automatic combine", "manual combine"
    // Not offered, shown disabled: marking picks ("change", "set"/"remove"), assigning them
    // to a layer or a shot and combining curves by hand.
    TRadioGroup* SetRemoveGroup;          // "set", "remove"
    QPushButton* AssignLayerButton;
    QPushButton* AssignShotButton;
    QPushButton* CombineForwardButton;
    QPushButton* CombineReverseButton;

    QAction* loadtraveltimes1;
    QAction* loadsecondtraveltimes1;
    QAction* copytoclipboard1;
    QAction* showtraveltimepoints1;   // "show traveltimepoints"
    QAction* showtraveltimelines1;    // "show traveltimelines"
    QAction* secondtraveltimes1;      // "second traveltimes"
    QAction* showcombinedpicks1;      // "combined picks"
    QAction* showpickxyprojection1;   // "pick xy-projection": the picks' positions on the line map
    QAction* Reset1;
    QAction* plotoptions1;

    void ResetPlotButtonClick(QObject* Sender = nullptr);
    void CopyToClipboardButtonClick(QObject* Sender = nullptr);
    void LoadTravelTimesClick();
    void LoadSecondTravelTimesClick();
    // Loads a pick file as the travel times (with the ranges and shot numbers derived anew).
    bool LoadTravelTimes(const std::string& fileName);
    // showpickxyprojection1 checked: the line map shows the shot and receiver positions of the
    // travel times; closing the map unchecks the item.
    void PickProjectionClick();
    // Zooms to the rectangle between two pixels of the image.
    void ZoomToPixels(int x1, int y1, int x2, int y2);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QRubberBand* FRubberBand = nullptr;
    QPoint FZoomStart;
    bool FZooming = false;
};

// The procedures of the plot on the window (nothing while it does not exist).
void ComputeAnalysisRanges(PickSet& picks, bool reset);
void RedrawTravelTimes();
void ReadAnalysisNumbers();
void ShowAnalysisNumbers();
// The switches of TravelTimeAnalysisView from the window's controls.
void ReadAnalysisSwitches();
