#pragma once
// The query window (form "InputQueryForm"): one window with two question panels stacked at
// its top left corner, both hidden at design. A caller creates the window, makes one panel
// visible, shows it modally and frees it:
// - PickTraceCheck: the trace numbers of a pick file do not match the profile; the picks'
//   trace numbers or distances are recomputed (the caller gives the two recomputations);
// - Max3DDataPointsGroupBox: a 3D volume exceeds 2048 points in a direction; the answer goes
//   to Volume3DRescale or Volume3DSubdivide (state/Volume3D.h).

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;

class TInputQueryForm : public QDialog {
    Q_OBJECT
public:
    explicit TInputQueryForm(QWidget* owner = nullptr);
    ~TInputQueryForm() override;

    QGroupBox* PickTraceCheck;
    QLabel* PickTraceCheckLabel;
    QPushButton* PickTraceCheckUpdateTraceNo;  // "update trace numbers"
    QPushButton* PickTraceCheckUpdateDistance; // "update distancies"
    QPushButton* PickTraceCheckCancel;         // "cancel"

    QGroupBox* Max3DDataPointsGroupBox;
    QLabel* Max3DXLabel;
    QLabel* Max3DYLabel;
    QLabel* Max3DZLabel;
    QPushButton* Max3DRescale;   // "rescale"
    QPushButton* Max3DSubdivide; // "subdivide"
    QPushButton* Max3DCancel;    // "cancel"

    // The recomputations of the current pick set that the two update buttons run: trace
    // numbers from distances, and distances from trace numbers. The pick-file reader sets them.
    std::function<void()> UpdatePickTraceNumbers;
    std::function<void()> UpdatePickDistances;

    // The labels of the 3D panel from the volume's counts (runs for every panel).
    void FormShow();
    // Fits the window to the 3D panel: the client area ends 2 pixels right of and below it.
    void FormActivate();

    void PickTraceCheckUpdateTraceNoClick();
    void PickTraceCheckUpdateDistanceClick();
    void PickTraceCheckCancelClick();
    void Max3DRescaleClick();
    void Max3DSubdivideClick();
    void Max3DCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
};

// The window while a question is asked; null between questions.
inline TInputQueryForm* InputQueryForm = nullptr;

// The two questions, each in a window of its own, owned by the main window, shown modally and
// freed afterwards:
// - the picks of MainPicks do not match the profile's trace numbers: their trace numbers or
//   their distances are recomputed, or they stay as read (start-up installs this as the pick
//   files' ShowPickTraceCheck);
// - a 3D volume is too large: Volume3DRescale and Volume3DSubdivide are cleared, then set by
//   the answer.
void AskPickTraceCheck();
void AskMax3DDataPoints();
