#pragma once
// The file-header window (caption "fileheader"): the header of the data file loaded in the
// main window, edited in place of the header variables, and the tools that act on that file:
// moving the profile to a marker, the header coordinates from the trace headers, the nominal
// frequency estimate and the rewrite of data files in another sample format.

#include <QDialog>

#include "platform/MessageDialogs.h"
#include "state/PairDocument.h"

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TMemo;
class TSpeedButton;

class TFileHeader : public QDialog {
    Q_OBJECT
public:
    explicit TFileHeader(QWidget* owner = nullptr);

    // Coordinates and profile geometry.
    QLabel *XStartLabel, *XEndLabel, *YStartLabel, *YEndLabel, *ZStartLabel, *ZEndLabel;
    QLineEdit *XStartEdit, *XEndEdit, *YStartEdit, *YEndEdit, *ZStartEdit, *ZEndEdit;
    QLabel *ProfDirLabel, *ProfConstLabel;
    QComboBox *ProfDirBox, *ProfConstBox, *DistDimBox;
    QLineEdit *NumberEdit, *TraceIncrementEdit, *TraceNumberEdit, *LineIncrementEdit;
    QCheckBox *FixTraceIncrement, *FixEndCoordinate;
    // Time axis.
    QGroupBox* HeaderInput1;
    QLabel *TimeIncrementLabel, *StartTimeLabel, *TimeDim;
    QLineEdit *TimeIncrementEdit, *SampleNumberEdit, *StartTimeEdit;
    QComboBox* TimeDimBox;
    // Shot geometry and frequency.
    QLabel *SRDistanceLabel, *ShotPositionLabel, *ShotOffsetLabel;
    QLineEdit *SRDistanceEdit, *ShotPositionEdit, *ShotOffsetEdit, *NominalFrequencyEdit;
    QPushButton* GetNominalFrequency;
    // Naming (hidden group, still filled and read back).
    QGroupBox* FilenameSpec;
    QLineEdit *FileNameEdit, *FileNameFactorEdit;
    QComboBox* FileNameSpecBox;
    // Comment, data type, format.
    TMemo* CommentMemo;
    QComboBox *DataTypeBox, *OutputFormatBox;
    QLabel *ActDataFormat, *ScansPerSecondLabel, *MultiChannelNumberLabel, *AcquisitionDate, *ActFileNameLabel;
    // Marker relocation.
    QCheckBox* CommentMarker;
    QLineEdit *MarkerRelocateEdit, *MarkerRelocateNumber;
    QPushButton* MarkerRelocate;
    // Control panel.
    QGroupBox* ControlPanel;
    QPushButton *SaveFileHeader, *Cancel, *HelpButton, *ShowTraceHeader, *UpdateFileHeaderFromTraceheader, *GainValues;
    TSpeedButton *SaveDataWithNewFormat, *BatchSaveDataWithNewFormat, *Options1SpeedButton;

    bool DistanceDimensionChanged = false;
    bool TimeDimensionChanged = false;

    void FormActivate();
    void FillFormFromHeader();
    // Reads every control back into the header variables. A number text that does not
    // convert is reported naming its field, and then nothing is changed; false then.
    bool ConvertTextToInput();
    void ValidateHeaderInput(bool& failed);
    void SaveFileHeaderClick();
    // Told when SAVE has written the header (the window that opened the form shows it then).
    std::function<void()> OnHeaderSaved;
    void CancelClick();
    void DataTypeBoxChange();
    void XStartEditExit();
    void TraceIncrementEditExit();
    void FixTraceIncrementClick();
    void DistDimBoxChange();
    void TimeDimBoxChange();
    void CommentMemoChange();
    void GainValuesClick();
    void HelpButtonClick();
    void ShowTraceHeaderClick();
    void Options1SpeedButtonClick();
    void GetNominalFrequencyClick();
    void UpdateFileHeaderFromTraceheaderClick();
    void MarkerRelocateClick();
    void SaveDataWithNewFormatClick();
    void BatchSaveDataWithNewFormatClick();
    void FormKeyPress(int key);

    // Rewrites one data file in the format chosen in OutputFormatBox and shows the new format;
    // false when it was not rewritten.
    bool SaveDataWithNewFormatOf(const std::string& fileName);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // The file the window shows and the pair commit its values were read from.
    const PairDocument& Document() const { return FDocument; }

private:
    void closeTraceHeaderWindow();
    // The header variables read back from the header file, every edit of the form discarded.
    void ReadHeaderBack();
    // Before the batch rewrites a file whose trace positions the chosen format would narrow
    // (NarrowedPositionsQuestion): the user's answer, Yes to rewrite it, No to leave it, Cancel to
    // stop; Yes without asking when nothing is narrowed, No when its pair cannot be read (said).
    MessageButton NarrowingAnswerFor(const std::string& fileName);
    // Runs `write` when the pair is still the one the window shows; otherwise the window shows
    // the header now on disk, says so, and nothing is written.
    bool WriteOverShownPair(const std::function<bool()>& write);
    bool FFilling = false;
    PairDocument FDocument;
};
