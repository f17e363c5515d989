#pragma once
// The export dialog: the user picks an export format and its options, presses "start" and
// chooses the input data files; the export driver (output/ExportDriver) does the rest and the
// list shows its progress. The options are program-wide (output/ExportOptions): the dialog
// copies them into its edits (UpdateExportPanels) and back (ReadExportOptions), and its check
// boxes mirror themselves into them as they change.

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;
class TRadioGroup;

class TDataExportForm : public QDialog {
    Q_OBJECT
public:
    explicit TDataExportForm(QWidget* parent = nullptr);

    QListWidget* ListBox1;
    QWidget* ControlPanel;
    QComboBox* OutputFormatBox;
    QComboBox* Filepath;
    QLineEdit* FileFilterEdit;
    QLabel* FileAdditionLabel;
    QLineEdit* FileAdditionEdit;
    QCheckBox* ManualOutputName;
    QCheckBox* GenerateExportReport;
    QPushButton* StartButton;
    QPushButton* CloseButton;
    // The folder "start" writes into (the ASCII folder of the project of the window the export
    // serves), shown before it is pressed.
    QLabel* OutputFolderLabel;
    void ShowOutputFolder();
    QGroupBox* SegyGroupBox;
    QCheckBox* SEGY_Ibm_format;
    QCheckBox* TimeIncrementInPs;
    QCheckBox* StorePickValues;
    QCheckBox* Segy_LoadOriginalHeader;
    QLabel* ScalingFactorLabel;
    QLineEdit* ScalingFactorEdit;
    QLabel* InputScaling;
    QLineEdit* InputScalingEdit;
    TRadioGroup* AsciiColums;
    TRadioGroup* ASCIIGrdSorting;
    QGroupBox* AsciiOutput;
    QCheckBox* CheckDepths;
    QLabel* VelocityLabel;
    QGroupBox* AsciiGeosoft;
    QLineEdit* ThresholdEdit;
    QLineEdit* XScaleEdit;
    QLineEdit* YScaleEdit;
    QGroupBox* BitmapInput;
    TRadioGroup* BitmapFormatGroup;
    QCheckBox* AutoSize;
    QCheckBox* ScaleRelationship;
    QCheckBox* AutoInterpolation;
    QCheckBox* TFWFile;
    QLabel* XSizeLabel;
    QLineEdit* XSizeEdit;
    QLabel* YSizeLabel;
    QLineEdit* YSizeEdit;
    QLabel* XSizeInCm;
    QCheckBox* ShowFileName;
    QCheckBox* ShowPicksBox;

    // The single-line text query of the report and output names (the standard input dialog;
    // tests answer instead).
    std::function<bool(const std::string& caption, const std::string& prompt, std::string& value)> TextQuery;

    void FormCreate();
    void FormActivate();
    void OutputFormatBoxChange();
    void FileFilterEditChange();
    void ManualOutputNameClick();
    void XSizeEditChange();
    void CloseButtonClick();
    void StartButtonClick();

    void ShowBitmapSizeInCm();
    void UpdateExportPanels();
    void ReadExportOptions();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void mirrorCheckBoxes();
    bool creating_ = false;
    bool activated_ = false;
};
