#pragma once
// The global settings window (form "GlobalSettingsForm"): program-wide settings that belong to
// no single window: picks, cores, CMP-velocity curves, layer-show line styles, comment markers,
// the modelling distance unit, scroll size, number format, bitmap size and disk-space checking.
// Created at start-up, shown non-modally, never freed. Its controls set the program-wide
// values of state/GlobalSettings.h (and the decimal separator, "check disk space", the
// bitmap pixel limit and the scroll size kept beside them) whenever they change; every
// activation fills the controls from those values again.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TColourButton;
class TRadioGroup;
class TSpeedButton;

class TGlobalSettingsForm : public QDialog {
    Q_OBJECT
public:
    // Builds the window and runs its creation handler (FormCreate).
    explicit TGlobalSettingsForm(QWidget* owner = nullptr);

    // "core parameters"
    QGroupBox* CoreGroupBox;
    QLineEdit* CoreBarSizeEdit;          // "bar size"
    QCheckBox* SaveCoreFile;             // "save corefile"
    QCheckBox* SaveVLAFile;              // "save VLA-file"
    QCheckBox* ShowCoreBorder;           // "show border"
    QCheckBox* ShowCoreLabel;            // "show label"
    QCheckBox* CoreAutoLoad;             // "autom.load"
    TRadioGroup* CoreQuality;            // "quality factor"
    QCheckBox* CoreUseXYTraceHeaderCoordinates; // "use xy-traceh.coord."

    // "pick parameters"
    QGroupBox* PickGroupBox;
    QLineEdit* PickStepEdit;             // "display every n.pick"
    QLineEdit* PickCorrectTracesEdit;    // "pickcorrect traces:"
    TSpeedButton* PlotPicksOnSecondLine; // "plot on 2.line"
    QSpinBox* DecimalPointNumberEdit;    // "decimal places: "
    QSpinBox* PointNumberEdit;           // "places: "
    QSpinBox* PickXYBinEdit;             // "corr.xy-coord.bin(%)"
    TColourButton* PickColorButton;      // "color"
    TRadioGroup* PickSymbols;            // "* sym", "- sym", "line"
    QGroupBox* PickDifferencesGroupBox;
    QCheckBox* ShowPickDifferences;      // "show pickdifferences"
    QCheckBox* UsePickDiffDistance;      // "keep distance"

    // "CMP-velocity parameters"
    QGroupBox* CmpGroupBox;
    QSpinBox* ModelScaleEdit;            // "model scale"
    QLineEdit* CurvesSizeEdit;           // "curves size"
    QLineEdit* PenSizeEdit;              // "pen size: "
    QSpinBox* NMOScaleEdit;              // "NMO scale"
    QSpinBox* AnalysisScaleEdit;         // "analysis scale"
    TColourButton* CmpColorPanel;        // "color"
    QCheckBox* RepaintImages;            // "repaint images"
    QCheckBox* CmpUpdate;                // "update"

    // The general group
    QGroupBox* GeneralGroupBox;
    QComboBox* ScrollSizeBox;            // "ScrollSize:"
    QLineEdit* DelayValueEdit;           // "delay value:"
    QLineEdit* DecimalSeparatorEdit;     // "decimal separator:"
    QSpinBox* BitmapSizeEdit;            // "bitmap size[kb]: "
    QSpinBox* WorkerThreadsEdit;         // "threads (0 = all):", MaxWorkerThreads
    QCheckBox* SynchronizeScrolling;     // "synchronize scrolling"
    QCheckBox* CompletePlotByScrolling;  // "complete plot by scrolling"
    QCheckBox* CheckDiskSpace;           // "check disk space"
    QCheckBox* KeepExistingParFiles;     // "read exist.par.-files for direct import"

    // "LayerShow parameters"
    QGroupBox* LayerShowGroupBox;
    QSpinBox* LayerNumberEdit;           // "number"
    TColourButton* LayerColorPanel;      // "color"
    QCheckBox* LayerThick;               // "thick"
    QCheckBox* LayerDash;                // "dash"
    QSpinBox* ThickLineEdit;             // "thick line"

    // "Modelling and traveltimeanalysis"
    QGroupBox* ModellingGroupBox;
    QLineEdit* MaxDiffTravelTimeLinesEdit; // "max.diff. for traveltimelines"
    TRadioGroup* ModDefDistDim;            // "def.dist.dim."
    QCheckBox* ModUseCodeForTravelTimeDiscrimation; // "use code f.discr."
    QCheckBox* ModUseShotForTravelTimeDiscrimation; // "use shot f.discr."

    // The comment-marker group
    QGroupBox* CommentMarkerGroupBox;
    QLineEdit* CommentMarkerEdit;        // "construction change marker: "
    QCheckBox* CommentMarkerTransparent; // "transp. comm.marker"
    TRadioGroup* MarkerType;             // "rectangle", "dashed line"
    QCheckBox* CommentMarkerUpdateGPSFile; // "update from GPS ASCII-file"

    // "ScsiTape parameters", never shown
    QGroupBox* ScsiGroupBox;
    QLineEdit* ScsiIdEdit;               // "SCSI-ID:"
    QLineEdit* ScsiWaitEdit;             // "SCSIWait(ms):"

    QPushButton* CloseButton;            // "&close"

    void FormCreate();
    // Fills the controls from the values (every time the window becomes active).
    void FormActivate();
    // Escape closes the window.
    void FormKeyPress(int key);
    void CloseButtonClick();
    // The style of the layer in "number": colour, thick and dashed line.
    void UpdateLayerStyleControls();

    void PickColorButtonClick();
    void CmpColorPanelClick();
    void LayerColorPanelClick();
    void CoreUseXYTraceHeaderCoordinatesClick();

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildControls();
    void ConnectHandlers();
};
