#pragma once
// The trace-header window (caption "trace header"): the trace header of one trace of the data
// file TraceHeaderFormFile, and the place from which the coordinate updates of that file's
// trace headers are started. The option controls set the program-wide values the workers
// read (headers/TraceHeaderUpdates.h). The window lives for the whole run.

#include <QDialog>

#include <array>

#include "state/PairDocument.h"

#include <functional>
#include <vector>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TRadioGroup;

// The zone list of the UTM conversions: "utm01n", "utm01s", ... "utm60s", showing "zone",
// disabled until a distinct zone is chosen.
QComboBox* NewUTMZoneBox(QWidget* parent);

// The 37 update methods of the method box, in its order.
extern const char* const TraceHeaderUpdateMethods[37];

// Fills CurrentTraceHeader with the header of trace n of FileName (header read by the name
// rule). Nothing happens for an empty name; a file that cannot be opened is reported.
void LoadTraceHeaderForDisplay(const std::string& FileName, int n, int Source);

class TTraceHeaderForm : public QDialog {
    Q_OBJECT
public:
    explicit TTraceHeaderForm(QWidget* owner = nullptr);

    // Group "coordinates".
    QGroupBox* CoordinatesGroup;
    QSpinBox* TraceNumberSpinEdit;
    QLineEdit *DistanceEdit, *ShotXEdit, *ShotYEdit, *ShotZEdit, *RecXEdit, *RecYEdit, *RecZEdit, *CMPXEdit, *CMPYEdit;
    QLineEdit *EnsembleNoEdit, *RecordNoEdit, *ScanDirectionEdit, *TimeDelayEdit, *TimeCollectEdit;
    QLabel* TimeCollectHours;
    QPushButton* SaveOnAscii;
    // Group "Create(3D)Ensembles".
    TRadioGroup* Create3DEnsemblesRadioGroup;
    QSpinBox* Create3DTraces;
    QLabel* Create3DTracesLabel;
    QPushButton* Create3DButton;
    // Group "Update".
    QGroupBox* Actualize;
    QComboBox* TypeEdit;
    QPushButton *ActualizeButton, *ProjectYToXZ, *ProjectZToXY;
    QGroupBox* CirclePanel;
    QLabel *RadiusLabel, *XMidLabel, *YMidLabel;
    QLineEdit *RadiusEdit, *XMidEdit, *YMidEdit;
    QGroupBox* UTMPanel;
    TRadioGroup *UTMConversionZone, *UTMConversionDegree, *UTMLatitudeCoordinate, *NationalConversionBox;
    QComboBox* UTMComboBox;
    QLabel* UTMActZone;
    QGroupBox* CalculateDistanciesPanel;
    QLineEdit* StartDistanceEdit;
    QCheckBox* CalculateDistanciesUseZCoordinate;
    QGroupBox* CorrectOffsetPanel;
    QLabel *CorrectOffsetLabel, *CorrectLatOffsetLabel, *CorrectOffsetSmoothTracesLabel;
    QLineEdit *CorrectOffsetEdit, *CorrectLatOffsetEdit;
    QCheckBox* CorrectOffsetReadFromFile;
    QSpinBox* CorrectOffsetSmoothTraces;
    TRadioGroup* CorrectOffsetSmoothDirection;
    QGroupBox* Interpolation0DataPanel;
    QCheckBox* IgnoreTimeCollect;
    QGroupBox* TopographyPanel;
    QCheckBox *TopographyShot, *TopographyReceiver, *TopographyUseXReceiverCoordinates, *ApplyXZTopography;
    QGroupBox* GPSTimesPanel;
    TRadioGroup* GPSTimesFormat;
    QCheckBox *GPSTimesLinearInterpolation, *GPSTimesCheckAccelerations, *GPSTimesCheckUseLineParts, *CheckDeviation;
    QGroupBox* GPSTraceDelayBox;
    QSpinBox* GPSTraceDelay;
    QCheckBox *NoDegreeConversion, *ConsiderBlankGPSLines, *AsciiInterpolUseDistancies;
    // Group "ControlPanel".
    QGroupBox* ControlPanel;
    QPushButton *ApplyButton, *CloseButton, *Button1;

    int ShownTraceNumber = 1;
    int TraceHeaderSource = 0;
    bool TraceHeaderEdited = false;
    float Param1 = 0, Param2 = 0, Param3 = 0, Param4 = 0;

    void FormShow();
    void FormActivate();
    void ShowPanelsAndHeader();
    // Reads the circle and start-distance edits and the header edits; false (message shown,
    // nothing changed) when a text is no number.
    bool ReadEdits();
    void TraceNumberSpinEditChange();
    void TypeEditChange();
    void ActualizeButtonClick();
    void ApplyButtonClick();
    void CloseButtonClick();
    void Button1Click();
    void SaveOnAsciiClick();
    // Numbers ensembles by the radio group, or by components of three when called for the
    // three-component check of the interpretation views.
    void Create3DButtonClick(bool ThreeComponentSender = false);
    // Sender ProjectYToXZ projects onto the xz-plane, any other onto the xy-plane.
    void ProjectYToXZClick(QObject* Sender);
    void UTMConversionZoneClick();
    void UTMLatitudeCoordinateClick();
    void GPSTimesFormatClick();
    void GPSTimesLinearInterpolationClick();
    void ConsiderBlankGPSLinesClick();
    void CorrectOffsetReadFromFileClick();
    void Create3DEnsemblesRadioGroupClick();
    void FormKeyPress(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The header and trace `n` of the window's file, read as one commit's pair; the window's
    // document is that pair.
    void LoadShownTrace(int n);
    // Runs `rewrite` (a rewrite of the window's file, which asks nothing) under the lock of the
    // file's folder when the pair is still the one the window shows; otherwise the window shows
    // the pair now on disk and says so. True when it ran.
    bool RewriteShownPair(const std::function<void()>& rewrite);
    // What "update" writes, gathered while it asks: the workers' rewrites in their order, run
    // in one step under the folder's lock, and what the window shows of them afterwards.
    struct ShownPairUpdate {
        std::vector<std::function<void()>> writes;
        std::vector<std::function<void()>> after;
        // Param1..Param4 as typed, in double precision (the engine's are single floats).
        std::array<double, 4> typed{};
    };
    // Asks what the method needs (questions, file choices, the edits) and gathers its rewrites;
    // writes nothing itself.
    void ActualizeShownFile(ShownPairUpdate& update, bool& failed);
    void refresh();
    // "calculate distancies" on file F: false when the positions are angles this window wrote
    // (refused, said) or the user does not take positions that may be degrees as lengths.
    bool DistancesFromLengths(const std::string& F);
    bool planeTest(const std::string& method);
    bool confirm(const std::string& text);
    std::string chooseFile(const std::string& folder, const std::string& filter);
    void setTraceNumberText(int n);
    bool FFilling = false;
    PairDocument FDocument;
};
