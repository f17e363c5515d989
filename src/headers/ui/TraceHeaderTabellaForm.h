#pragma once
// The trace-header table window (caption "edit trace header coordinates"): every trace header
// of the file of the window that opened it (its slot-1 file when shown, TableFile) as an
// editable table, with the commands that change it row by row, check and smooth it, transform
// its coordinates or rewrite the whole file, the file-header coordinates of shot data, and the
// graph of one column (TSingleChartForm). The data file is written by "save changes" (and by
// the commands that save first); the engine work lies in headers/TraceHeaderTable.h and
// headers/TraceHeaderTableCommands.h. Every command runs in the profile of the window that
// opened the table and acts on TableFile, whatever file another window loads meanwhile.

#include "headers/TraceHeaderTable.h"
#include "state/PairDocument.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTableView;
class QTableWidget;
class TMemo;
class TRadioGroup;
class TSingleChartForm;
class TSpeedButton;
class TTraceHeaderTabellaForm;

// The table's cells for the grid: the data rows, and blank rows below a file of fewer than
// nine traces. Typed text goes to the window's StringGrid1SetEditText.
class TTraceHeaderTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    TTraceHeaderTableModel(TTraceHeaderTabellaForm* form, TraceHeaderTable& table);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // The table was loaded anew (rows or columns may differ).
    void Reload();
    // Cells changed; rows and columns are the same.
    void Changed();

private:
    TTraceHeaderTabellaForm* FForm;
    TraceHeaderTable& FTable;
};

class TTraceHeaderTabellaForm : public QDialog {
    Q_OBJECT
public:
    explicit TTraceHeaderTabellaForm(QWidget* owner = nullptr);
    ~TTraceHeaderTabellaForm() override;

    TraceHeaderTable Table;
    TTraceHeaderTableModel* Model;

    QTableView* StringGrid1;
    QWidget* ControlPanel;
    QPushButton *ReloadButton, *SaveButton, *CloseButton, *ActualizeFromFileheader, *ActualizeFileHeader;
    // File-header coordinates of shot data.
    QGroupBox* FileheaderCoordinates;
    QLineEdit *ShotPosEdit, *ShotOffsEdit, *RecStartEdit, *RecEndEdit, *RecOffsetEdit;
    QLabel *ShotPosLabel, *ShotOffsLabel, *RecStartLabel, *RecEndLabel, *RecOffsetLabel, *DataType;
    QCheckBox *NonEquidistantSpread, *UpdateOnlyShotCoordinates;
    // Edit commands.
    QGroupBox* EditGroupBox;
    QPushButton *ExchangeSourceReceiver, *ExchangeXandYCoordinates, *ExchangeYandZCoordinates, *CopyReceiverToSource,
        *CorrectForLateralOffset, *UpdateDistancies, *ProjectOnXCoord, *LoadFromAsciiFile, *SaveOnAsciiFile,
        *TopographyXZValues, *Crosshole_ApplyBoreholeDeviations, *SmoothReceiverCoordinates;
    TSpeedButton *Interpolate, *Borehole_3DView;
    QCheckBox *InterpolateAll, *SmoothShotCoordinates;
    QSpinBox* SmoothReceiverCoordinatesEdit;
    QGroupBox* TopographyGroupBox;
    QCheckBox *TopographyShot, *TopographyReceiver, *TopographyUseXReceiverCoordinates, *ApplyXZTopography,
        *TopographyAlongDistance;
    // Checks.
    QGroupBox* CheckGroupBox;
    QPushButton *CheckRecCoordinates, *ViewGeometry, *CheckSortingByTimes;
    QSpinBox* CheckRecCoordinatesFactor;
    QListWidget* ListBox1;
    QPushButton* ExitListBox1;
    // The single-column box.
    QGroupBox* Edit2Colums;
    QPushButton *AddConstantValue, *TakeOverForAll, *ReadFromFile2Colums, *Close2Colums;
    TSpeedButton* ViewColumn;
    // Coordinate transformation.
    TSpeedButton* CoordinateTransformation;
    QGroupBox* CoordinateTransformationGroupBox;
    TRadioGroup* TransformationRadioGroup1;
    QGroupBox* UTMPanel;
    TRadioGroup *UTMConversionZone, *UTMConversionDegree, *UTMLatitudeCoordinate;
    QComboBox* UTMComboBox;
    QLabel* UTMActZone;
    QGroupBox* ProjectiveTransformationGroupBox;
    TMemo* ProjectiveTransformationLegend;
    QPushButton* ProjectiveTransformationLoadPoints;
    QTableWidget* ProjectiveTransformationStringGrid;
    QPushButton* StartCoordinateTransformation;
    // The crosshole layout.
    QGroupBox* CrossholeGroupBox;
    QLineEdit *StartTimeEdit, *NominalFrequencyEdit, *TimeIncrementEdit, *TraceIncEdit;
    QComboBox* TimeDimBox;
    QPushButton* GetNominalFrequency;
    QLabel *CrossholeTraceNumber, *CrossholeSampleNumber;

    // The graph of one column, while "view graph" is down.
    TSingleChartForm* SingleChartForm = nullptr;

    // The data file the table shows (its last load): "save changes" and every command that
    // rewrites the file write there, whichever file the program shows meanwhile.
    std::string TableFile;
    bool TableChanged = false;
    bool HeaderCoordinatesEdited = false;
    bool AllReceiversZero = false;
    // The cell of the last right click.
    int EditColumn = 1, EditRow = 1;
    // The first cell of an interpolation: pending until chosen.
    bool InterpolationPending = false;
    int InterpolationColumn = 0, InterpolationRow = 0;
    double InterpolationValue = 0.0;

    // --- The table and the file (TraceHeaderTabellaForm.cpp) ---
    void FormShow();
    void FormActivate();
    // Header by the name rule, then the rows; false when the file could not be read.
    bool LoadTraceHeaderTable(const std::string& fileName);
    // WriteTableToDataFile; false (reported) when the data file was not replaced.
    bool WriteTableToDataFile(const std::string& fileName);
    void ResetTableGrid();
    void ShowHeaderCoordinates();
    // False (conversion error shown) when a box text is no number; nothing then changes.
    bool ReadHeaderCoordinates();
    // True when it updated the file header from the table.
    bool CheckHeaderAgainstTable();
    // The close question and the header check; the window then closes.
    void FormCloseQuery();
    void FormClose();
    void ReloadButtonClick();
    // "save changes" into TableFile: true when it was written; TableChanged stays set otherwise.
    bool SaveButtonClick();
    void CloseButtonClick();
    void StringGrid1Click();
    void ActualizeFromFileheaderClick();
    // "update fileheader": true when the header was written (the window then closes); a line
    // the program could not load again is refused with a message and nothing is written.
    bool ActualizeFileHeaderClick();
    void ShotPosEditChange();
    void NonEquidistantSpreadClick();
    void UpdateOnlyShotCoordinatesClick();
    void StartTimeEditChange();
    void NominalFrequencyEditChange();
    void TimeDimBoxChange();
    void TimeIncrementEditChange();
    void TraceIncEditChange();
    void GetNominalFrequencyClick();

    // --- Edit commands (TraceHeaderTabellaCommands.cpp) ---
    void StringGrid1SelectCell(int column, int row);
    void StringGrid1SetEditText(int column, int row, const std::string& text);
    void StringGrid1MouseDown(Qt::MouseButton button, const QPoint& position);
    void ExchangeSourceReceiverClick();
    void ExchangeXandYCoordinatesClick();
    void ExchangeYandZCoordinatesClick();
    void CopyReceiverToSourceClick();
    void CorrectForLateralOffsetClick();
    void InterpolateClick();
    void UpdateDistanciesClick();
    void ProjectOnXCoordClick();
    void LoadFromAsciiFileClick();
    void SaveOnAsciiFileClick();
    void TopographyXZValuesClick();
    void ApplyXZTopographyClick();
    void TopographyAlongDistanceClick();
    void Crosshole_ApplyBoreholeDeviationsClick();
    void Borehole_3DViewClick();
    // "view rec. geometry"; withStoredCopy when "smooth rec. xy-coord." calls it.
    void ViewGeometryClick(bool withStoredCopy = false);
    void Close2ColumsClick();
    void AddConstantValueClick();
    void TakeOverForAllClick();
    void ReadFromFile2ColumsClick();
    void ViewColumnClick();
    void CheckRecCoordinatesClick();
    void ExitListBox1Click();
    void SmoothReceiverCoordinatesClick();
    void CheckSortingByTimesClick();
    void CoordinateTransformationClick();
    void TransformationRadioGroup1Click();
    void UTMConversionZoneClick();
    void UTMLatitudeCoordinateClick();
    void ProjectiveTransformationLoadPointsClick();
    void StartCoordinateTransformationClick();

    // The graph writes values[first..last] into the column it shows (shot z follows receiver z
    // with "smooth shot coord.").
    void SetGraphColumnValues(int first, int last, const std::vector<double>& values);
    // The graph window closed: "view graph" is released and the window freed.
    void SingleChartClosed(TSingleChartForm* chart);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFileHeaderBox();
    void buildEditBox();
    void buildCheckBox();
    void buildColumnBox();
    void buildTransformationBox();
    void buildCrossholeBox();
    // Runs a command on the table; a conversion error is shown and stops it. Cells change
    // in place, so the grid is refreshed in every case.
    void RunTableCommand(const std::function<void()>& command);
    // The same for a command that changes the table: TableChanged is set.
    void ChangeTable(const std::function<void()>& command);
    // Reads the header of the current file by the name rule.
    void LoadCurrentHeader();
    // The grid again from the file, after a command rewrote it.
    void ReloadAfterFileCommand();
    // A command that rewrites the table's file (asked before: nothing it runs asks) in one step
    // over the pair the table read: under the folder's lock, the table's edits written first
    // (`withEdits`), the header read, the command run; then the grid again from the file. False
    // when nothing ran (the table's write failed, or another run replaced the pair: the table
    // shows it and says so). A write that would round positions into the single floats of an
    // old record format asks first, naming `what` (the command; "" asks nothing: a command
    // that writes no x, y or distance); `staircase` (when given) says
    // what the command does with receivers the table holds on a staircase, once it ran.
    bool RunFileCommand(bool withEdits, const std::function<void()>& command, const std::string& what,
                        const std::string& staircase = {});
    std::string ChooseFile(const std::string& title, const std::string& folder, const std::string& filter);
    void WriteCrossholeHeader();
    // A crosshole edit's number handed to take, then the header written; nothing while the
    // window fills the edits, before the layout is shown, or for a text that is no number.
    void crossholeValue(QLineEdit* edit, const std::function<void(double)>& take);
    void CloseSingleChart();
    // Runs `write` when the table's pair is still the one the table was read from; otherwise the
    // table shows the pair now on disk, says so, and nothing is written.
    bool WriteOverTablePair(const std::function<bool()>& write);
    // The header values written to the header of the table's file.
    bool WriteOwnHeader();
    // The table (and its header) again from the pair on disk; the user's edits go.
    void RefillFromPairOnDisk();

    bool FShown = false;
    bool FActivated = false;
    bool FClosing = false;
    bool FFilling = false;
    std::string FReadFromFileFolder;
    std::string FReadFromFileFilter;
    // The table's file and the pair commit the table was read from.
    PairDocument FDocument;
};

// The window while it is open.
inline TTraceHeaderTabellaForm* TraceHeaderTabellaForm = nullptr;

// Creates the window (owned by owner), shows or hides its two file-header buttons, sets
// TableOpenMode, shows it modally and frees it.
void ShowTraceHeaderTabella(QWidget* owner, int openMode);
