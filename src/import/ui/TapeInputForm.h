#pragma once
// The tape input window "SCSI-Tape Input": positions a SCSI tape, reads and shows the RADAN
// headers of one or all tape files, lists the tape's directory, shows the traces of a file
// scrolling by as an image and saves chosen files as data file pairs of the project. The work
// is done by a TapeSession (import/TapeSession.h); the window forwards its buttons, shows the
// memo and the image, and disables the tape commands while one runs or when there is no drive.

#include "import/TapeSession.h"

#include <QDialog>

#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TImage;
class TMemo;
class TSpeedButton;

class TSCSITapeInput : public QDialog, public TapeView {
    Q_OBJECT
public:
    explicit TSCSITapeInput(QWidget* owner = nullptr);
    ~TSCSITapeInput() override;

    TMemo* Memo1;
    TImage* Image1;
    QWidget* dpb1;
    TSpeedButton* CancelButton;
    TSpeedButton* GoToFileButton;
    TSpeedButton* CopyToClipboardButton;
    TSpeedButton* ReadDirectory;
    TSpeedButton* ReadHeaderButton;
    TSpeedButton* ReadAllHeadersButton;
    TSpeedButton* RewindButton;
    TSpeedButton* BreakButton;
    TSpeedButton* ShowTape;
    TSpeedButton* SaveFiles;
    TSpeedButton* SaveFile;
    QPushButton* UnloadButton;
    QPushButton* LoadButton;
    QPushButton* FilePlusButton;
    QPushButton* FileMinusButton;
    QPushButton* CloseButton;
    QPushButton* ShowFile;
    QLineEdit* GoToFileEdit;
    QLineEdit* SCSIWaitEdit;
    QLineEdit* SaveFilesEdit;
    QCheckBox* OneHeaderForMulichannelData;
    QCheckBox* Fastread;
    QLabel* DeviceNameLabel;
    QLabel* BlockSizeLabel;
    QLabel* ScsiIdLabel;
    QLabel* ScsiWaitLabel;

    TapeSession& Session() { return session_; }

    // Handlers (also called by tests).
    void FormShow();
    void FormClose();
    void ReadHeaderButtonClick(QObject* sender);
    void ReadAllHeadersButtonClick();
    void ShowTapeClick();
    void SaveFilesClick();
    void ReadDirectoryClick();
    void GoToFileButtonClick();

    // TapeView
    void memoChanged() override;
    void startImage(int rows) override;
    void paintColumn(int x, bool scroll, const std::vector<std::uint8_t>& indices) override;
    int imageWidth() const override;
    int imageHeight() const override;
    void busyChanged(bool busy) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void reject() override;

private:
    // Runs a tape command with the hourglass and its button down; the file number shown after.
    void runCommand(TSpeedButton* button, const std::function<void()>& command);
    void updateControls();

    TapeSession session_;
    int imageRows_ = 0;
};
