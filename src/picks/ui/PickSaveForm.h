#pragma once
// The pick-saving dialog "save picks": stores the main pick set in one of ten formats (binary
// pick file, free ASCII, KML, ASCII columns, 2D and 3D tomography, GeoTomCG, pick difference,
// K+S and K+S migration). It shows the option group of the chosen format, builds the output
// name, fills the pick-file header from its fields and hands the set to the format's writer.
// The values the writers read are kept in step in PickSaveValues, the free-ASCII layout in
// the layout values of FreeAsciiLayout.h.

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QComboBox;
class QTableWidget;
class QToolButton;
class QWidget;
class TRadioGroup;

class TPickSave : public QDialog {
    Q_OBJECT
public:
    explicit TPickSave(QWidget* parent = nullptr);
    ~TPickSave() override;

    // Control panel.
    QWidget* ControlPanel;
    QLabel* FileNameLabel;
    QLineEdit* FileNameEdit;
    QCheckBox* AutomaticName;
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QCheckBox* BackupFile;
    QCheckBox* AutoSaveCheck;
    QWidget* AutoSavePanel;
    QCheckBox* AutoSaveZozozoRin;
    QCheckBox* AutoSaveAsciiColumns;
    QCheckBox* CloseAfterSaving;
    QPushButton* SetOutputPath;
    QLabel* KsMigOutputPath;
    QListWidget* ListBox1;
    QPushButton* ExitListBox1;
    TRadioGroup* FormatGroup;

    // Format 0.
    QGroupBox* QuodaxGroupBox;
    QLineEdit* GlobalCodeEdit;
    QLineEdit* LayerNumberEdit;
    QLineEdit* MeanVelocityEdit;
    QCheckBox* CheckForShotReceiversPositions;
    QCheckBox* SaveOnlyPicksWithActualCode;
    QCheckBox* OldFormat;

    // ASCII panel (formats 1, 3, 7) and the columns (3, 7).
    QWidget* AsciiPanel;
    QLabel* NthPick;
    QSpinBox* NThPickEdit;
    QLabel* VelocityLabel;
    QLineEdit* VelocityEdit;
    QCheckBox* ExportSeveralPickFiles;
    TRadioGroup* SeparatorGroupBox;
    QGroupBox* ColumsGroupBox;
    QCheckBox* CheckTraceNumber;
    QCheckBox* CheckDepths;
    QCheckBox* CheckAmplitudes;
    QCheckBox* CheckXYZReccoordinates;
    QCheckBox* CheckXYZShotReccoordinates;
    QCheckBox* CheckTimes;
    QCheckBox* CheckPickCodes;
    QCheckBox* CheckDataFileName;
    QCheckBox* ExchangeDirAndConst;
    QCheckBox* CheckAngles;
    QCheckBox* UsePickVelocitiesAsciiColums;

    // Free-ASCII layout (format 1): the sixteen column boxes and their place labels in layout order.
    QGroupBox* Ascii_FreeFormat_GroupBox;
    std::array<QCheckBox*, 16> FreeAsciiBoxes{};
    std::array<QLabel*, 16> FreeAsciiPlaceLabels{};
    QCheckBox* UsePickVelocities;
    QCheckBox* UseTraceHeaderElevations;
    QLabel* ElevationReferenceLabel;
    QLineEdit* ElevationReferenceEdit;
    QPushButton* ResetFreeAsciiFormat;
    QToolButton* SaveAsciiFreeParameters;
    QToolButton* GetAsciiFreeParameters;

    // Tomography (formats 4, 5, 6).
    QGroupBox* TomographyGroupBox;
    TRadioGroup* TomographyGroup;
    QCheckBox* ExportSeveralPickFiles1;
    QCheckBox* TomoUseYAsZCoord;

    // KML (format 2).
    QGroupBox* KMLGroupBox;
    TRadioGroup* KMLLatitudeCoordinate;
    QCheckBox* KMLUtmToDegreeConversion;
    QComboBox* KMLUtmToDegreeZoneCombo;
    QSpinBox* KLMIconSize;
    QLineEdit* KMLNthPick;
    QCheckBox* KMLMinMaxMedValue;
    TRadioGroup* KMLCoordinateWaypoints;
    QCheckBox* KMLViewPicksWithCoordinates;
    QLabel* KMLNthKMLPickLabel;
    QSpinBox* KMLNthKMLPickEdit;
    TRadioGroup* KMLCoordinateWaypointsStyle;
    QSpinBox* KMLWaypointsDecimalPlaces;
    TRadioGroup* KMLDepths;
    QLabel* KLMVelocityLabel;
    QLineEdit* KMLVelocity;
    QCheckBox* UsePickVelocitiesAsciiKml;
    QLabel* KMLElevationReferenceLabel;
    QLineEdit* KMLElevationReferenceEdit;
    QCheckBox* KMLUseTraceHeaderElevations;

    // K+S (format 8) and K+S migration (format 9).
    QGroupBox* KSGroupBox;
    QLineEdit* KS1ONREdit;
    QCheckBox* LuftTriggerung;
    QLineEdit* KS1VelocityEdit;
    QLineEdit* KS1RichtungEdit;
    QLineEdit* AmplitudeClassEdit;
    QLineEdit* ReferenceAmpEdit;
    QGroupBox* KSMigGroupBox;
    QLineEdit* KS2VelocityEdit;
    QTableWidget* KS2AngleStringGrid;
    QSpinBox* SpinEdit1; // "resolution"
    QSpinBox* SpinEdit3; // "min.code"
    QSpinBox* SpinEdit4; // "max.code"
    QSpinBox* SpinEdit5; // "extrapol.:"
    QSpinBox* SpinEdit2; // "stop.crit.1"
    QSpinBox* SpinEdit8; // start and end picks per run
    QCheckBox* CheckBox1; // "stop.crit.2"
    QSpinBox* SpinEdit6;
    QCheckBox* KSAllcode;
    QCheckBox* KSProjection;
    QCheckBox* KSSwitchAngles;
    QCheckBox* KSUseRotationAroundZ;
    QCheckBox* KS3DView;
    QPushButton* KS2LoadAngles;
    QPushButton* KS2SaveAngles;
    QPushButton* KS2ResetAngles;
    QPushButton* KS2ActualizeAngleColors;

    void FormShow();
    void FormatGroupClick();
    void FileNameEditChange();
    void AutomaticNameClick();
    void SetOutputPathClick();
    // The save; Sender == AutoSaveZozozoRin runs it as the automatic save.
    void SaveButtonClick(QObject* Sender = nullptr);
    void CancelButtonClick();
    void ExitListBox1Click();
    void AutoSaveCheckClick();
    void CloseAfterSavingClick();
    void ExportSeveralPickFilesClick();
    void CheckXYZShotReccoordinatesClick();
    void CheckXYZReccoordinatesClick();
    void CheckTimesClick();
    void KMLCoordinateWaypointsClick();
    void KMLDepthsClick();
    void KMLUseTraceHeaderElevationsClick();
    void UpdateColumnOptions();
    // Free-ASCII layout.
    void TraceNumberClick();
    void ResetFreeAsciiFormatClick();
    void SaveAsciiFreeParametersClick();
    void GetAsciiFreeParametersClick();
    // The free-ASCII line of pick PickIndex of the main set (without line end).
    std::string SavePicksOnFreeAsciiFormat(int PickIndex, float ProfileConstant, float Velocity,
                                           const std::string& FileName) const;
    // The angle table of the K+S migration.
    void FillAngleGrid();
    void KS2SaveAnglesClick();
    void KS2LoadAnglesClick();
    void KS2ResetAnglesClick();
    void KS2ActualizeAngleColorsClick();
    // The 400 angles of the grid (each cell's number rounded; 0 for a cell without a number).
    std::array<int, 400> GridAngles() const;
    // The ".KSA" file of the output path and name.
    std::string AngleFileName() const;
    // The automatic save the analysis window runs when it opens another profile: asks, then
    // saves with the automatic name in the chosen formats and empties the main pick set.
    void AutomaticSave();

    // The shown output path (with a trailing separator).
    std::string OutputPath() const;
    // Proposes the pick file of dataFile, the profile shown, when the name shown was proposed
    // for another profile (or none): a name kept from another file would overwrite its picks.
    void ProposeNameFor(const std::string& dataFile);
    // The visible option groups of the current format (for the per-format table).
    bool OptionShown(const QWidget* w) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowFormatControls(int format);
    void HideOptionArea();
    void RefreshFreeAsciiControls();
    // Copies the controls into PickSaveValues; with strict a number text that does not
    // convert throws ConversionError, otherwise it is left out.
    void StoreControlValues(bool strict);
    void SetAutomaticName();
    void StoreMigrationSettings();
    // Format 9: question, velocity, angles, borehole line, migration, the views.
    void RunKsMigration(const std::string& name, double velocity, bool velocityGiven);
    bool closingForSave_ = false;
    std::string proposedFor_; // the profile whose pick file the name field was proposed for
};

// The form instance, while it exists.
inline TPickSave* PickSave = nullptr;
