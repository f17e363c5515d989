#pragma once
// The main window's processing dialogs: "run one processing step" (a step chosen by its label,
// its group and type codes and its parameter fields entered by name, starting from the step
// reference's values; over a profile also the output number and, for the steps that read one,
// the second profile) and "edit processing flow" (a flow as step lines, one step a line, loaded
// from and saved to flow files, the project's import flow among them).

#include "base/ProcessingHistory.h"

#include <QDialog>

#include <array>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class TProcessingStepForm : public QDialog {
    Q_OBJECT
public:
    // `inputFile`: the profile the step runs over (the output number and the second profile
    // are asked for it); empty for a step of a flow.
    explicit TProcessingStepForm(QWidget* owner = nullptr, const std::string& inputFile = {});

    QComboBox* LabelBox;
    QLineEdit* GroupEdit;
    QLineEdit* TypeEdit;
    std::array<QLabel*, 15> ParameterLabels{};
    std::array<QLineEdit*, 15> ParameterEdits{};
    QLabel* StepFileLabel;       // "step file" (over a profile)
    QLineEdit* StepFileEdit;
    QLabel* StepFileNote;        // for a step of a flow that reads a file: Run flow asks for it
    QLabel* OutputNumberLabel;   // "output number (processing label)"
    QLineEdit* OutputNumberEdit; // the two digits of the output's extension, the next free one first
    QLabel* OutputFileLabel;     // the output data file that number gives
    QLabel* SecondFileLabel;     // "second profile": "insert profile", "mix profile", "replace"
    QLineEdit* SecondFileEdit;
    QPushButton* SecondFileButton;
    QLabel* ProblemLabel;        // why the form is not taken (the marked fields)
    QPushButton* RunButton;
    QPushButton* CancelButton;
    QPushButton* HelpButton;

    // The chosen label's group code, parameter names and the reference's values into the form.
    void LabelBoxChange();
    // Takes the form when every field holds what it needs (numbers; an output number 1..99,
    // an existing output replaced only after the user confirms; the second profile of the
    // steps that read one); else marks the fields that do not, says why and stays open.
    void RunButtonClick();
    // A file choice of the second profile.
    void SecondFileButtonClick();
    // The guide at the chosen step's section.
    void HelpButtonClick();
    // The step the form describes; false with `failure` naming the field that is no number or
    // a field the step reads that is empty.
    bool TakeStep(StepParameters& step, std::string& failure) const;
    std::string StepFile() const;
    int OutputNumber() const;
    std::string SecondFile() const;

private:
    bool takeStep(StepParameters& step, std::string& failure, bool emptyAsZero) const;
    void showOutputFile();
    // A step that reads a hyperbola file (a velocity step with the hyperbola list as its source)
    // gets the hyperbola file last saved or loaded as its step file, unless another was typed.
    // A step of a flow has no step file (a flow keeps none): the note says what Run flow asks.
    void proposeStepFile();
    // The window at the size of its contents (after a label change: its fields' meanings).
    void fitToContents();
    std::string InputFile;
    QString ProposedStepFile;
};

class TFlowEditForm : public QDialog {
    Q_OBJECT
public:
    explicit TFlowEditForm(QWidget* owner = nullptr);

    QPlainTextEdit* StepLines;
    QLabel* FlowFileLabel;
    QPushButton* LoadButton;
    QPushButton* AddStepButton;
    QPushButton* SaveButton;
    QPushButton* SaveImportFlowButton;
    QPushButton* CloseButton;

    // Shows the steps of a flow file; false (reported) when it cannot be read.
    bool LoadFlow(const std::string& fileName);
    // Writes the step lines as a flow file; false (reported) for a line that is no step or a
    // failed write.
    bool SaveFlow(const std::string& fileName);
    // The step lines as flow records; false with `failure` naming the first line that is none.
    bool FlowSteps(ProcessingHistoryType& steps, std::string& failure) const;

    void LoadButtonClick();
    void AddStepButtonClick();
    void SaveButtonClick();
    void SaveImportFlowButtonClick();
};
