#pragma once
// The about box: the program's name and version, figures of the machine at the moment the
// window is opened (memory, free space of the project folder's file system, colour depth of
// the display) and a list of keyboard shortcuts. Created anew for each showing, shown
// modally, freed afterwards.

#include <QDialog>

#include <string>

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);

    QLabel* ProgramIcon;
    QLabel* Label1;
    QFrame* Bevel1;
    QLabel* Label3;
    QLabel* PhysMem;
    QLabel* Label4;
    QLabel* FreeRes;
    QLabel* Label5;
    QLabel* AvailMem;
    QLabel* Label6;
    QLabel* TotalVirt;
    QLabel* Label7;
    QLabel* AvailVirt;
    QLabel* Label11;
    QLabel* FreeDiskSpace;
    QLabel* Label13;
    QLabel* TotalMemoryAllocated;
    QLabel* Label12;
    QLabel* ColorsAvailable;
    QGroupBox* ShortCutsBox;
    QGroupBox* ControlPanel;
    QPushButton* OKButton;

    // Fits the window to its control panel and fills in every figure.
    void FormCreate();
    void OKButtonClick();
};

// bytes / 1024 as a whole number with the digits grouped by the system's thousands
// separator and no digit forced (0 gives the empty text), followed by " KB".
std::string KilobyteText(double bytes);

// The colour-depth text of a display of `bitsPerPixel`: below 8 "16", 8..15 "256",
// 16..23 "High Color", 24 and above "True Color".
std::string ColourDepthText(int bitsPerPixel);
