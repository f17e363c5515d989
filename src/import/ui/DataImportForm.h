#pragma once
// The import window "Zozozor dataimport": where the user chooses the input format of foreign
// recordings, the header values the converted files receive, the naming of the outputs, the
// conversion sequence, the output sample format, the format's reading options and the
// position-file update after a conversion, and starts the conversion.
//
// The window keeps its choices in the program-wide import settings (import/ImportSettings.h,
// import/ImportState.h and the header variables): StoreImportSettings copies the fields into
// them, LayoutImportOptions shows them and lays the options out for the format, the data type
// and the conversion sequence. The option boxes that the conversion driver and the readers
// read directly set their variables whenever they change.
//
// The header values of the window are its own: other windows load their profiles into the same
// program-wide header while this one stays open. Every action of the window (its handlers, its
// activation, the start of a conversion) enters through ActOnOwnValues, which puts the window's
// own header values into the program-wide header first and keeps them again afterwards; the
// program's profile is put back unless a conversion hands the header on (one whose output the
// main window now shows). Showing and closing the window and its plot options (which act inside
// ActOnOwnValues while they serve it) leave the program's profile as it was. A conversion
// leaves the window's values as they were before it: what a recording gave its output (its line,
// increments, date, frequency) is no value of the window, only what the user entered, the
// import template and the end of a run of parallel lines carry to the next conversion.
//
// Source files: DataImportForm.cpp (controls, handlers, storing), DataImportLayout.cpp (the
// per-format layout), DataImportStart.cpp (the start of a conversion and the report list).

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct ParameterRecord;
class PlotSettingsCopy;

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QWidget;
class TMemo;
class TRadioGroup;
class TSCSITapeInput;
class TSpeedButton;

class TDataImport : public QDialog {
    Q_OBJECT
public:
    explicit TDataImport(QWidget* owner = nullptr);
    // Hides the window while it is whole: the focus that leaves a field then reaches handlers of
    // a complete window, not of one half destroyed.
    ~TDataImport() override;

    // "Fileheader-coordinates"
    QGroupBox* Coordinates;
    QLabel *DistDim, *DataTypeLabel, *ProfDir, *ProfConst, *NumberLabel;
    QComboBox *DistDimBox, *DataTypeBox, *ProfDirBox, *ProfConstBox;
    QLabel *XStart, *XEnd, *YStart, *YEnd, *ZStart, *ZEnd;
    QLineEdit *XStartEdit, *XEndEdit, *YStartEdit, *YEndEdit, *ZStartEdit, *ZEndEdit, *NumberEdit;
    // The coordinates the next conversion takes from the window without their having been entered
    // for its files, with where the window has them from ("from the import template ...: XEnd
    // 19"); empty when there are none.
    QLabel* CarriedCoordinatesLabel;

    // "format specification"
    QGroupBox* FormatSpecification;
    QLabel *InputFormatLabel, *OutputFormatLabel, *InputScalingLabel;
    QComboBox *InputFormatBox, *OutputFormatBox;
    QLineEdit* InputScalingEdit;

    // "ControlOptions"
    QGroupBox* SpecialInput;
    QCheckBox *ControlFormatBoolean, *ReadTraceInc, *FixEndCoordinate, *ReadCoordinates, *ReadStartTimeBoolean,
        *ManualSampleNumber, *UseSweepLengthInsteadSampleNumber, *ReadMarkerEvent, *SwapBytesBoolean, *IEEEBoolean,
        *UnsignedBoolean, *SwapHeader, *ReadFileHeader, *ReadTraceHeader, *TimeIncrementInPs;
    QGroupBox* SEGYCoordinates;
    QCheckBox *CoordSecInDegree, *IgnoreCoordinateScaler, *UnsignedCoordinates, *SEGYIgnoreGroupCoord;
    QLabel *MinMarkerLabel, *MaxMarkerLabel, *SEGYDataFormatLabel;
    QLineEdit *MinMarkerEdit, *MaxMarkerEdit;
    QCheckBox* Ignore32BitWheelMarker;
    QComboBox* SEGYDataFormat;

    // "filename specification"
    QGroupBox* FilenameSpec;
    QLabel *FileNameSpecLabel, *FileNameLabel, *FileNameFactorLabel;
    QComboBox* FileNameSpecBox;
    QLineEdit *FileNameEdit, *FileNameFactorEdit;

    // "Time and comment specification"
    QGroupBox* HeaderInput;
    QLabel *TimeDim, *SampleNumberLabel, *TimeIncrementLabel, *TimeResamplingLabel, *TimeRangeLabel, *FileHeaderLabel,
        *TraceHeaderLabel;
    QComboBox* TimeDimBox;
    QLineEdit *SampleNumberEdit, *TimeIncrementEdit, *FileHeaderEdit, *TraceHeaderEdit;
    QSpinBox* TimeResamplingEdit;
    TMemo* CommentMemo;

    // "ConversionMode"
    QGroupBox* ConversionMode;
    QLabel *ConvSequLabel, *MaxTracesLineLabel, *LineDistanceLabel, *TraceNrPer2DLineLabel, *TraceIncrementLabel;
    QComboBox* ConvSequBox;
    QLineEdit *MaxTracesLineEdit, *LineDistanceEdit, *TraceNrPer2DLineEdit, *TraceIncrementEdit;
    QCheckBox *Meandering, *CheckTraceLength, *MoveReceivers, *MoveShots;

    // "update traceheaders/gps coordinates"
    QGroupBox* UpdateTraceHeaderGroupBox;
    QCheckBox *UpdateTraceheadersImportDir, *GPSReadFromoneSingleFile, *ConsiderBlankGPSLines, *NoDegreeConversion,
        *CalculateDistancies, *OffsetOnXPostition, *CorrectForOffset;
    QLabel *UpdateTraceHeadersLabel, *UTMConversionLabel;
    QLabel* PositionFileFolderLabel; // where the position file of the chosen update is looked for
    QComboBox *UpdateTraceHeaders, *UTMConversion;
    TRadioGroup *GPSLatitudeCoordinate, *UTMLatitudeCoordinate;

    // "ControlPanel"
    QGroupBox* ControlPanel;
    TSpeedButton* StartConversion;
    QCheckBox *ApplyProcessingFlow, *CheckExistingFilesButton, *CheckDataForNANValues;
    QRadioButton *PrimaryFile, *SecondaryFile;
    QPushButton *EndButton, *Help, *HeaderInfo;
    TSpeedButton* Options1SpeedButton;

    // The report list, hidden until a conversion shows the report.
    QListWidget* ListBox1;
    QPushButton *ExitListBox1, *SaveListBox1;
    TMemo* Memo1;

    // --- Settings ---
    void SetFormatDefaults();
    // The reading options a format needs, set when the user chooses the format: "control
    // format", "swap bytes", "IBM", the SEG-2 options and the others its layout shows.
    void SetFormatOptions();
    // The coordinate fields not entered since the last conversion that hold a value, by
    // their names ("XStart" .. "ZEnd") with their texts and where the window has them from.
    struct CarriedCoordinate {
        std::string name, text, source;
    };
    std::vector<CarriedCoordinate> CarriedCoordinates() const;
    void LayoutImportOptions();
    // Copies the fields into the settings; throws ConversionError (the fields stored before
    // the one that is no number keep their new values).
    void StoreImportSettings();
    void UpdateTimeRange();

    // --- Handlers ---
    void InputFormatBoxChange();
    void ConvSequBoxChange();
    void DataTypeBoxChange();
    void ManualSampleNumberClick();
    void FileNameSpecBoxChange();
    void FileNameEditChange();
    void DistDimBoxChange();
    void ProfDirBoxChange();
    void ProfConstBoxChange();
    void TimeDimBoxChange();
    void TimeIncrementEditChange();
    void SampleNumberEditChange();
    void ReadTraceIncClick();
    void ReadCoordinatesClick();
    void SwapBytesBooleanClick();
    void ReadFileHeaderClick();
    void IgnoreCoordinateScalerClick();
    void UpdateTraceHeadersChange();
    void UTMConversionChange();
    void ChooseSegyLatitudeLayout();
    void ShowPositionFileFolder();
    void UTMLatitudeCoordinateClick();
    void PrimaryFileClick(QObject* Sender);
    void Options1SpeedButtonClick();
    void HelpClick();
    void EndButtonClick();
    void StartConversionClick();
    void ExitListBox1Click();
    void SaveListBox1Click();

    // --- Report list ---
    void ShowImportReport();
    void SaveImportReportAs();

    // --- Form events ---
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();

    // The entry of every action of the window (see above). leaveInProgram: the window's values
    // stay in the program-wide header after the action.
    void ActOnOwnValues(const std::function<void()>& action, bool leaveInProgram = false);

    // True while a conversion started from this window runs.
    bool Converting() const { return FConverting; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void CreateControls();
    void ConnectControls();
    void PlaceReportList();
    // StoreImportSettings; a field that is no number is reported and gives false.
    bool StoreOrReport();
    // FileNameSpecBoxChange for a text typed into the naming box and not yet taken.
    void CommitTypedFileNameSpec();
    // The layout steps of LayoutImportOptions.
    void MirrorSettings();
    void LayoutDataType();
    void LayoutFileName();
    void LayoutHeaderlessFormats();
    void ResetOptionControls();
    void LayoutFormatOptions();
    void LayoutSequence();
    void LayoutComment();
    // The input files of a conversion chosen by the user (empty: cancelled).
    std::vector<std::string> ChooseInputFiles();
    void RunConversion();

    bool FConverting = false;
    // The tape input window, created on first use and kept.
    TSCSITapeInput* FTapeInput = nullptr;
    // MinMarkerEdit and MaxMarkerEdit show the marker range (RADAN formats).
    bool FMarkerFieldsShowRange = false;
    // Which coordinate fields (XStart .. ZEnd) the user has typed into since the last conversion,
    // and where each field's value comes from when it was not typed for the next conversion
    // (empty: nowhere named; a value of 0 is none).
    bool FCoordinateEntered[6] = {};
    std::string FCoordinateSource[6];
    // True while the window shows a setting in a control itself (not the user's change).
    bool FShowingSettings = false;
    void ShowCarriedCoordinates();
    void ForgetEnteredCoordinates();
    // The header values of the window as it was closed or as its last conversion left them:
    // shown again when it is opened without an import template, so that it never takes the
    // values of a profile loaded in the main window meanwhile. Empty before either.
    std::shared_ptr<const ParameterRecord> FWindowHeader;
    // The plot settings of the window (its amplitude scale, plot mode, ...: the header record's
    // display fields, which UnpackWithNumber leaves alone), kept and put back with the header.
    std::shared_ptr<const PlotSettingsCopy> FWindowSettings;
    void KeepWindowHeader();
    // Makes `header` (the window's own or the program's) the header values, its line number
    // included, which the main window's load changes too.
    static void UnpackWithNumber(const ParameterRecord& header);
    // While an action runs: how deeply actions are nested, and the program's header to be put
    // back when the outermost ends (a conversion replaces it by the header of the profile it
    // showed); null while it is to stay as the action leaves it.
    int FActionDepth = 0;
    std::shared_ptr<ParameterRecord> FProgramHeader;
    std::shared_ptr<const PlotSettingsCopy> FProgramSettings;
    // The files shown in the program's slots 1 and 2.
    using ShownFiles = std::array<std::string, 2>;
    static ShownFiles ShownFileNames();
    // After a conversion started from the window values own: the window's values are own again,
    // and a profile that the conversion showed (other shownBefore) stays the program's.
    void TakeBackOwnValues(const ParameterRecord& own, const ShownFiles& shownBefore);
    // The header values of the window opened without template and without values of its own:
    // the shown profile's line and recording are none of the import's.
    void ForgetShownProfile();
    // A factor of 0 in "scaling:" for a format that multiplies its samples by it: refused with
    // the error naming the field and its text (true).
    bool RefusedScaling();
    // A list box of the window whose typed text is none of its choices: refused, naming it.
    bool RefusedUnlistedChoice();
    // Proposes the output format (not after the user chose one): "new 32 bit floating point" for
    // the float samples of an input; else, while positions are written into the trace headers
    // (PositionsWritten), the new format of the same samples for an old one, whose single floats
    // would put map positions on steps of up to 0.5 m. With an input, IMPORT.REP says so.
    void ProposeOutputFormat(const std::string& inputPath);
    void ProposePositionsOutputFormat(const std::string& inputPath);
    void ShowProposedOutputFormat(int format);
    // What writes positions into the outputs' trace headers ("the trace-header update
    // \"PulseEkko-GPS\"", "\"UTM-conversion\"", "\"read coordinates\""); "" when nothing does.
    std::string PositionsWritten() const;
    // The proposed format is the one for the positions.
    bool FPositionsProposal = false;
    // The output format the window had before a recording's float samples chose 32-bit floats
    // (-1: none chosen so): a change of the input format returns to it, unless the user has
    // chosen an output format himself.
    int FOutputFormatBeforeProposal = -1;
    // The last item of the list that "output format:" showed: what a typed name that is no
    // format of the list gives way to.
    std::string FListedOutputFormat;
    // What the last conversion left in the import template for the next opening: its input
    // format and the window's sample format before a recording chose one.
    void RememberTemplateOrigin();
    // After a conversion into another project than that of the import template the window's
    // coordinates came from: those coordinates belong to the lines of the template's project and
    // are not carried on (0, and no note names them).
    void ForgetOtherProjectsTemplateCoordinates();
    // The template's time unit and a recording's sample format, for another input format, are
    // the window's format's (the unit of the format, the window's sample format).
    void TakeOverTemplateOrigin(const std::string& templateFile);
    void ForgetProposedOutputFormat();
};

// Shows the import report in the import window (the conversion driver calls it when a run
// ends); nothing happens while the window does not exist.
void ShowImportReport();

// The import template the window opens with (an existing MESSROH.PAR): that of the project's
// ROHDATA folder, else the one the last conversion of the run wrote beside its recordings;
// empty when there is none (the window then starts from the header in memory).
std::string ImportTemplateFile();
