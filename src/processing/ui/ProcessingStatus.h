#pragma once
// The processing-status window: the one progress window of the program. Long operations
// report here through the progress channel (base/Progress.h), which this window implements
// once start-up has installed it: a progress bar, a memo of status lines and a Cancel button
// that sets CancelRequested. The window does nothing on its own except record a cancel
// request and come to the front when a status line changes. While a processing step runs,
// closing the window (its frame, Escape) is its Cancel: the window stays with the step's
// progress until the step has ended.

#include "base/Progress.h"
#include "display/ui/FormControls.h"

#include <QDialog>

class QProgressBar;
class QPushButton;

class TProcessingStatus : public QDialog, public ProgressReporter {
    Q_OBJECT
public:
    explicit TProcessingStatus(QWidget* owner = nullptr);
    ~TProcessingStatus() override;

    QProgressBar* ProgressBar1;
    TMemo* Memo1;
    QPushButton* CancelButton;
    // Units of work between two updates of the bar (the bar's Step).
    int ProgressStep = 1;

    // Advances the bar by ProgressStep, never beyond its maximum.
    void StepIt();

    void FormCreate();
    void CancelButtonClick();
    void Memo1Change();

    // ProgressReporter
    void begin(int maximum, int step) override;
    void setPosition(int position) override;
    void stepIt() override { StepIt(); }
    void clearLines() override;
    void addLine(const std::string& text) override;
    void replaceLine(int index, const std::string& text) override;
    void end() override;
    void processEvents() override;

protected:
    // Closing (the frame, Escape) while a step runs cancels it instead.
    void reject() override;

private:
    // The lines are those of the design or of a run that has ended: the next run's first
    // line or bar start clears them, so that each run starts with empty text.
    bool FLinesOfFormerRun = true;
    // True while end() closes the window.
    bool FEnding = false;
    void StartRunLines();
};
