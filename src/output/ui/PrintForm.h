#pragma once
// The print dialog (form "QuodaxPrint"): how a profile is put on paper — scales or lengths of
// both axes, borders, page blocking, landscape, the texts printed with the profile and the
// fonts. The settings are program-wide (state/PrintSettings.h): the dialog shows them when
// activated (ShowPrintSettings) and stores its edits when closed (StorePrintSettings). PRINT
// runs the system print dialog; PrintAcceptedFlag tells the caller whether to print.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

struct PlotFont;
// A plot font through the font dialog (name, size, style, colour); true when the user confirmed.
bool ChoosePrintFont(PlotFont& font);

class TQuodaxPrint : public QDialog {
    Q_OBJECT
public:
    explicit TQuodaxPrint(QWidget* owner = nullptr);

    QWidget* ControlPanel;
    QCheckBox* AutomaticCenter;
    QCheckBox* XScaleOutput;
    QCheckBox* YScaleOutput;
    QCheckBox* PageBlocking;
    QCheckBox* PrintLandscape;
    QCheckBox* PrintUseActualScroll;
    QLabel* XLength;
    QLabel* YLength;
    QLabel* UpperBorder;
    QLabel* LeftBorder;
    QLabel* PageBlockingLabel;
    QLineEdit* XAxisEdit;
    QLineEdit* YAxisEdit;
    QLineEdit* UpperBorderEdit;
    QLineEdit* LeftBorderEdit;
    QLineEdit* PageBlockingEdit;
    QPushButton* GetTotalPrintSize;
    QLabel* TotalPrintSizeXY;
    QPushButton* TextFontButton;
    QPushButton* NumberFontButton;
    QPushButton* SymbolFontButton;
    QCheckBox* ControlFontsize;
    QCheckBox* FastPrint;
    QCheckBox* PrintGeneralComment;
    QLineEdit* GeneralCommentEdit;
    QCheckBox* PrintComment;
    QCheckBox* PrintFrame;
    QCheckBox* PrintFileName;
    QCheckBox* PrintSeveralFiles;
    QCheckBox* PrintHeaderBoxes;
    QGroupBox* LayerShowGroupBox;
    QCheckBox* PrintLine;
    QCheckBox* PrintLayerShow;
    QLabel* MaxScansPerPartitionLabel;
    QLineEdit* MaxScansPerPartitionEdit;
    QPushButton* PrinterSetup;
    QToolButton* HelpButton;
    QPushButton* PreviewButton;
    QPushButton* CancelPrintButton;
    QPushButton* PrintButton;

    // Copies the edits into the print settings. A text that is not a number gives a message
    // naming its field and changes no setting; false then.
    bool StorePrintSettings();
    // Copies the print settings into the controls; labels, visibility and enabling.
    void ShowPrintSettings();

    void FormActivate(QObject* Sender);
    void FormClose(QObject* Sender);
    void PrintButtonClick(QObject* Sender);
    void CancelPrintButtonClick(QObject* Sender);
    void PreviewButtonClick(QObject* Sender);
    void PrinterSetupClick(QObject* Sender);
    void HelpButtonClick(QObject* Sender);
    void GetTotalPrintSizeClick(QObject* Sender);
    void TextFontButtonClick(QObject* Sender);
    void NumberFontButtonClick(QObject* Sender);
    void SymbolFontButtonClick(QObject* Sender);
    void AutomaticCenterClick(QObject* Sender);
    void XScaleOutputClick(QObject* Sender);
    void YScaleOutputClick(QObject* Sender);
    void PageBlockingClick(QObject* Sender);
    void PrintCommentClick(QObject* Sender);
    void PrintGeneralCommentClick(QObject* Sender);
    void PrintFrameClick(QObject* Sender);
    void PrintFileNameClick(QObject* Sender);
    void PrintLandscapeClick(QObject* Sender);
    void PrintUseActualScrollClick(QObject* Sender);

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    // A click handler that stores the edits, sets a flag from its box and shows the settings.
    void StoreAndShow(bool& flag, const QCheckBox* box);
    bool closing_ = false;
};
