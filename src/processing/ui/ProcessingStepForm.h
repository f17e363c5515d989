#pragma once
// The main window's processing dialogs: "run one processing step" (a step chosen by its label,
// its group and type codes and its parameter fields entered by name) and "edit processing
// flow" (a flow as step lines, one step a line, loaded from and saved to flow files, the
// project's import flow among them).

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
    explicit TProcessingStepForm(QWidget* owner = nullptr);

    QComboBox* LabelBox;
    QLineEdit* GroupEdit;
    QLineEdit* TypeEdit;
    std::array<QLabel*, 15> ParameterLabels{};
    std::array<QLineEdit*, 15> ParameterEdits{};
    QLineEdit* StepFileEdit;
    QPushButton* RunButton;
    QPushButton* CancelButton;

    // The chosen label's group code and parameter names into the form.
    void LabelBoxChange();
    // The step the form describes; false with `failure` naming the field that is no number.
    bool TakeStep(StepParameters& step, std::string& failure) const;
    std::string StepFile() const;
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
