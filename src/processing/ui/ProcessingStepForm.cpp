#include "processing/ui/ProcessingStepForm.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "import/FinishImport.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "processing/FlowRun.h"
#include "processing/StepFiles.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepChoices.h"
#include "processing/StepParameterRules.h"
#include "processing/StepReference.h"
#include "display/Hyperbolas.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/UserGuide.h"
#include "processing/StepFileNeeds.h"
#include "platform/ui/WindowDialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cstdlib>
#include <initializer_list>

namespace {

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

bool number(const QLineEdit* edit, double& value)
{
    const std::string text = QStringToAnsi(edit->text().trimmed());
    if (text.empty()) {
        value = 0.0;
        return true;
    }
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

FileDialogRequest flowFileRequest(FileDialogKind kind)
{
    FileDialogRequest request;
    request.kind = kind;
    request.title = kind == FileDialogKind::Save ? "save processing flow" : "processing flow";
    request.filter = "processing flow(*.pfl)|*.pfl";
    request.initialDirectory = ProjectDirectory;
    return request;
}

// A field that does not hold what it needs: marked, with the reason as its tip.
void mark(QLineEdit* edit, const std::string& why)
{
    edit->setStyleSheet(why.empty() ? QString() : QStringLiteral("background-color: #ffb4b4"));
    edit->setToolTip(AnsiToQString(why));
}

// The widest a parameter's meaning is shown beside its field.
constexpr int MeaningColumnWidth = 300;

// The label of the step last run through the form, where the next form starts.
std::string LastStepLabel;

// The field a parameter name ("type", "p1".."p7", "x1".."x4", "f1".."f4") is entered in; -1
// for "type", -2 for a name that is none of them.
constexpr const char* ParameterFieldNames[15] = {"p1", "p2", "p3", "p4", "p5", "p6", "p7", "x1",
                                                  "x2", "x3", "x4", "f1", "f2", "f3", "f4"};

int ParameterField(const std::string& name)
{
    if (name == "type") return -1;
    for (int k = 0; k < 15; ++k)
        if (name == ParameterFieldNames[k]) return k;
    return -2;
}

// A field the step reads that was left empty: never taken as 0 (a profile that is not radar
// data gets no proposed time, frequency or velocity, and the user is to type them). The field
// by its name with meaning and unit, as the form shows it. Whether the step reads it follows
// from the other fields (`asTaken`, the step with its empty fields as 0: the bin width of
// "make equidist.traces" only with type 1), or from the label alone when they are no step.
std::string emptyFieldProblem(const std::string& label, const StepParameters* asTaken, const std::string& name,
                              const std::string& shownName, const QLineEdit* edit)
{
    const bool reads = name == "group" || (asTaken ? StepReadsParameter(*asTaken, name) : StepReadsParameter(label, name));
    if (!edit->text().trimmed().isEmpty() || !reads) return {};
    return shownName + " is empty - the step reads it: type a value (an empty field is not taken as 0)";
}

bool wholeNumber(const QLineEdit* edit, int& value)
{
    double v = 0.0;
    if (!number(edit, v) || edit->text().trimmed().isEmpty() || v != static_cast<int>(v)) return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

// --- One step ---------------------------------------------------------------------------

TProcessingStepForm::TProcessingStepForm(QWidget* owner, const std::string& inputFile)
    : QDialog(owner), InputFile(inputFile)
{
    setObjectName(QStringLiteral("ProcessingStepForm"));
    setWindowTitle(QStringLiteral("run one processing step"));
    LabelBox = named(new QComboBox(this), "LabelBox");
    for (const StepChoice& choice : ProcessingStepChoices()) LabelBox->addItem(AnsiToQString(choice.Label));
    GroupEdit = named(new QLineEdit(QStringLiteral("0"), this), "GroupEdit");
    TypeEdit = named(new QLineEdit(QStringLiteral("0"), this), "TypeEdit");
    StepFileLabel = named(new QLabel(QStringLiteral("step file"), this), "StepFileLabel");
    StepFileEdit = named(new QLineEdit(this), "StepFileEdit");
    StepFileNote = named(new QLabel(this), "StepFileNote");
    StepFileNote->setWordWrap(true);
    OutputNumberLabel = named(new QLabel(QStringLiteral("output number (processing label)"), this), "OutputNumberLabel");
    OutputNumberEdit = named(new QLineEdit(this), "OutputNumberEdit");
    OutputFileLabel = named(new QLabel(this), "OutputFileLabel");
    SecondFileLabel = named(new QLabel(QStringLiteral("second profile"), this), "SecondFileLabel");
    SecondFileEdit = named(new QLineEdit(this), "SecondFileEdit");
    SecondFileButton = named(new QPushButton(QStringLiteral("choose..."), this), "SecondFileButton");
    ProblemLabel = named(new QLabel(this), "ProblemLabel");
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setStyleSheet(QStringLiteral("color: #b00000"));
    RunButton = named(new QPushButton(QStringLiteral("Run"), this), "RunButton");
    CancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelButton");
    HelpButton = named(new QPushButton(QStringLiteral("Help"), this), "HelpButton");

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("step"), this), 0, 0);
    grid->addWidget(LabelBox, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("group"), this), 1, 0);
    grid->addWidget(GroupEdit, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("type"), this), 1, 2);
    grid->addWidget(TypeEdit, 1, 3);
    // A field shows a value of ten digits with its sign; the meaning beside it wraps within
    // its column (and is the tip of the field), so that the form fits a 1366-pixel screen.
    const int fieldWidth = fontMetrics().horizontalAdvance(QStringLiteral("-0.000000000")) + 16;
    for (int k = 0; k < 15; ++k) {
        ParameterLabels[k] = new QLabel(this);
        ParameterLabels[k]->setObjectName(QStringLiteral("ParameterLabel%1").arg(k + 1));
        ParameterLabels[k]->setWordWrap(true);
        ParameterLabels[k]->setMaximumWidth(MeaningColumnWidth);
        ParameterEdits[k] = new QLineEdit(QStringLiteral("0"), this);
        ParameterEdits[k]->setObjectName(QStringLiteral("ParameterEdit%1").arg(k + 1));
        ParameterEdits[k]->setMinimumWidth(fieldWidth);
        grid->addWidget(ParameterLabels[k], 2 + k / 2, (k % 2) * 2);
        grid->addWidget(ParameterEdits[k], 2 + k / 2, (k % 2) * 2 + 1);
    }
    grid->addWidget(StepFileLabel, 10, 0);
    grid->addWidget(StepFileEdit, 10, 1, 1, 3);
    grid->addWidget(StepFileNote, 10, 0, 1, 4);
    grid->addWidget(SecondFileLabel, 11, 0);
    grid->addWidget(SecondFileEdit, 11, 1, 1, 2);
    grid->addWidget(SecondFileButton, 11, 3);
    grid->addWidget(OutputNumberLabel, 12, 0);
    grid->addWidget(OutputNumberEdit, 12, 1);
    grid->addWidget(OutputFileLabel, 12, 2, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    buttons->addWidget(RunButton);
    buttons->addWidget(CancelButton);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addWidget(ProblemLabel);
    column->addLayout(buttons);

    // Over a profile: the next free number of that profile, so that every stage is kept.
    const bool overProfile = !InputFile.empty();
    for (QWidget* w : std::initializer_list<QWidget*>{OutputNumberLabel, OutputNumberEdit, OutputFileLabel,
                                                      StepFileLabel, StepFileEdit})
        w->setVisible(overProfile);
    StepFileNote->setVisible(false);
    if (overProfile) {
        const int next = NextFreeProcessingNumber(InputFile);
        OutputNumberEdit->setText(QString::number(next > 0 ? next : 99));
    }

    connect(LabelBox, &QComboBox::currentIndexChanged, this, [this] { LabelBoxChange(); });
    connect(OutputNumberEdit, &QLineEdit::textChanged, this, [this] { showOutputFile(); });
    for (QLineEdit* edit : {TypeEdit, ParameterEdits[0], ParameterEdits[1]})
        connect(edit, &QLineEdit::textChanged, this, [this] { proposeStepFile(); });
    connect(SecondFileButton, &QPushButton::clicked, this, &TProcessingStepForm::SecondFileButtonClick);
    connect(RunButton, &QPushButton::clicked, this, &TProcessingStepForm::RunButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpButton, &QPushButton::clicked, this, &TProcessingStepForm::HelpButtonClick);
    RunButton->setDefault(true);
    const int last = LastStepLabel.empty() ? -1 : LabelBox->findText(AnsiToQString(LastStepLabel));
    if (last > 0) {
        const QSignalBlocker quiet(LabelBox);
        LabelBox->setCurrentIndex(last);
    }
    LabelBoxChange();
    showOutputFile();
}

void TProcessingStepForm::proposeStepFile()
{
    // The file the step reads follows from its codes alone: fields still empty count as 0 here.
    StepParameters step;
    std::string failure;
    const bool taken = takeStep(step, failure, true);
    if (InputFile.empty()) {
        const StepFileNeed need = taken ? StepFileNeedOf(step) : StepFileNeed{};
        StepFileNote->setText(need.What.empty() ? QString()
                                                : AnsiToQString("a flow keeps no file: Run flow asks for this step's " +
                                                                need.What + " when it starts"));
        StepFileNote->setVisible(!need.What.empty());
        KeepWrappedLabelHeight(StepFileNote);
        return;
    }
    // What the field is for, where the step reads a file: named beside it ("list of further
    // files"), and described in it while it is empty and as its tip.
    const std::string need = taken ? StepFileNeedOf(step).What : std::string();
    StepFileLabel->setText(AnsiToQString(need.empty() ? std::string("step file") : need));
    const QString what = AnsiToQString(taken ? StepFileDescription(step) : std::string());
    StepFileEdit->setPlaceholderText(what);
    StepFileEdit->setToolTip(what);
    const bool hyperbolas = taken && StepReadsHyperbolaFile(step);
    const QString typed = StepFileEdit->text().trimmed();
    const bool ours = typed.isEmpty() || typed == ProposedStepFile;
    if (!ours) return;
    ProposedStepFile = hyperbolas ? AnsiToQString(HyperbolaFileName) : QString();
    StepFileEdit->setText(ProposedStepFile);
}

void TProcessingStepForm::showOutputFile()
{
    int n = 0;
    OutputFileLabel->setText(!InputFile.empty() && wholeNumber(OutputNumberEdit, n) && n >= 1 && n <= 99
                                 ? AnsiToQString(ExtractUpperFileName(ProcessedDataFileOf(InputFile, n)))
                                 : QString());
}

int TProcessingStepForm::OutputNumber() const
{
    int n = 0;
    return wholeNumber(OutputNumberEdit, n) ? n : 0;
}

std::string TProcessingStepForm::SecondFile() const { return QStringToAnsi(SecondFileEdit->text().trimmed()); }

void TProcessingStepForm::SecondFileButtonClick()
{
    FileDialogRequest request;
    request.title = "second profile";
    request.filter = "data(*.??t)|*.??t|raw data(*.dat)|*.dat";
    request.initialDirectory = InputFile.empty() ? ProjectDirectory : ExtractDirectory(InputFile, false);
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (!chosen.empty() && !chosen.front().empty()) SecondFileEdit->setText(AnsiToQString(chosen.front()));
}

void TProcessingStepForm::HelpButtonClick() { ShowHelpFor(this, LabelBox->currentText()); }

void TProcessingStepForm::RunButtonClick()
{
    std::vector<std::string> problems;
    const auto check = [&problems](QLineEdit* edit, const std::string& why) {
        mark(edit, why);
        if (!why.empty()) problems.push_back(why);
    };
    double value = 0.0;
    const std::string label = QStringToAnsi(LabelBox->currentText());
    // The empty fields the step reads are marked (each with its meaning as its tip) and named
    // together in one line, so that the form keeps its height.
    std::vector<std::string> empty;
    std::string emptyOne;
    StepParameters asTaken;
    std::string unused;
    const bool taken = takeStep(asTaken, unused, true);
    const auto field = [&](QLineEdit* edit, const std::string& name, const std::string& shownName) {
        const std::string emptyProblem = emptyFieldProblem(label, taken ? &asTaken : nullptr, name, shownName, edit);
        if (!emptyProblem.empty()) {
            mark(edit, emptyProblem);
            empty.push_back(name);
            emptyOne = emptyProblem;
        } else {
            check(edit, number(edit, value) ? ""
                                            : name + ": \"" + QStringToAnsi(edit->text()) + "\" is not a number");
        }
    };
    field(GroupEdit, "group", "group");
    field(TypeEdit, "type", "type");
    for (std::size_t k = 0; k < ParameterEdits.size(); ++k)
        field(ParameterEdits[k], ParameterFieldNames[k], QStringToAnsi(ParameterLabels[k]->text()));
    if (empty.size() == 1) {
        problems.insert(problems.begin(), emptyOne);
    } else if (!empty.empty()) {
        std::string names;
        for (std::size_t k = 0; k < empty.size(); ++k)
            names += (k == 0 ? "" : k + 1 == empty.size() ? " and " : ", ") + empty[k];
        problems.insert(problems.begin(), names + " are empty - the step reads them: type a value in each "
                                                  "(an empty field is not taken as 0)");
    }
    std::string output;
    if (!InputFile.empty()) {
        int n = 0;
        const bool valid = wholeNumber(OutputNumberEdit, n) && n >= 1 && n <= 99;
        if (valid) output = ProcessedDataFileOf(InputFile, n);
        check(OutputNumberEdit, !valid ? "output number: \"" + QStringToAnsi(OutputNumberEdit->text()) +
                                             "\" is not a number from 1 to 99"
                                : SameDataFile(output, InputFile)
                                    ? "output number: " + std::to_string(n) + " is the profile's own number"
                                    : "");
        const std::string second = SecondFile();
        std::string secondProblem;
        if (StepNeedsSecondDataFile(label)) {
            if (second.empty()) secondProblem = "second profile: choose the profile that " + label + " reads";
            else if (!FileCanBeOpened(second) || !FileCanBeOpened(DataFilePairRule(second)))
                secondProblem = "second profile: " + second + " is no data file with its header";
        }
        check(SecondFileEdit, secondProblem);
    }
    if (!problems.empty()) {
        std::string text;
        for (const std::string& p : problems) text += (text.empty() ? "" : "\n") + p;
        ProblemLabel->setText(AnsiToQString(text));
        KeepWrappedLabelHeight(ProblemLabel);
        return;
    }
    // Over a profile the step's values are judged by the step's rules before the form closes:
    // a refused value is marked and the form stays with everything entered.
    StepParameters step;
    std::string refusal;
    if (!InputFile.empty() && TakeStep(step, refusal) && !StepParametersUsable(step, refusal)) {
        // The refusal reads "label: name (meaning) = value ...".
        const std::string prefix = step.ProcessingLabel + ": ";
        const std::string rest = refusal.rfind(prefix, 0) == 0 ? refusal.substr(prefix.size()) : std::string();
        const int field = ParameterField(rest.substr(0, rest.find(' ')));
        if (field >= 0) mark(ParameterEdits[static_cast<std::size_t>(field)], refusal);
        else if (field == -1) mark(TypeEdit, refusal);
        ProblemLabel->setText(AnsiToQString(refusal));
        KeepWrappedLabelHeight(ProblemLabel);
        return;
    }
    ProblemLabel->clear();
    KeepWrappedLabelHeight(ProblemLabel);
    if (!output.empty() && FileCanBeOpened(output) &&
        ShowMessageDialog(MessageKind::Confirmation, "outputdatafile " + output + " already exists - OK replaces it, Cancel keeps it",
                          mbOK | mbCancel) != mbOK)
        return;
    LastStepLabel = QStringToAnsi(LabelBox->currentText());
    accept();
}

void TProcessingStepForm::LabelBoxChange()
{
    const std::string label = QStringToAnsi(LabelBox->currentText());
    for (const StepChoice& choice : ProcessingStepChoices())
        if (choice.Label == label) GroupEdit->setText(QString::number(choice.GroupCode));
    const std::vector<std::string> names = StepParameterNames(label);
    for (std::size_t k = 0; k < ParameterLabels.size(); ++k) {
        ParameterLabels[k]->setText(k < names.size() ? AnsiToQString(names[k]) : QString());
        ParameterLabels[k]->setToolTip(ParameterLabels[k]->text());
        // A long meaning takes its lines; the form grows by them instead of cutting them.
        KeepWrappedLabelHeight(ParameterLabels[k]);
    }
    // The reference's values to start from; 0 for a number the step does not read, nothing for
    // a time, frequency or velocity of a profile whose time unit is not ns.
    // Over a profile a count of traces above its traces is lowered to them, a sample number
    // above its samples per trace to them.
    const int traces = InputFile.empty() ? 0 : NumberOfTraces;
    const int samples = InputFile.empty() ? 0 : SamplesPerTrace;
    const auto start = [&label, traces, samples](const std::string& name) {
        return AnsiToQString(StepParameterProposal(label, name, traces, samples));
    };
    TypeEdit->setText(start("type"));
    for (std::size_t k = 0; k < ParameterEdits.size(); ++k) ParameterEdits[k]->setText(start(ParameterFieldNames[k]));
    for (QLineEdit* edit : ParameterEdits) mark(edit, "");
    for (QLineEdit* edit : {GroupEdit, TypeEdit, SecondFileEdit}) mark(edit, "");
    ProblemLabel->clear();
    KeepWrappedLabelHeight(ProblemLabel);
    // The second profile of the steps that read one (over a profile; a flow asks when it runs).
    const bool second = !InputFile.empty() && StepNeedsSecondDataFile(label);
    for (QWidget* w : std::initializer_list<QWidget*>{SecondFileLabel, SecondFileEdit, SecondFileButton})
        w->setVisible(second);
    proposeStepFile();
    fitToContents();
}

void TProcessingStepForm::fitToContents()
{
    // The window takes the size of the chosen step's fields, smaller as well as larger: the
    // layout first settles the columns' widths with the meanings unwrapped (up to their
    // column's width), then each meaning takes the lines it needs at its width.
    for (QLabel* meaning : ParameterLabels) meaning->setMinimumHeight(0);
    for (int pass = 0; pass < 3; ++pass) {
        layout()->activate();
        resize(sizeHint());
        for (QLabel* meaning : ParameterLabels) KeepWrappedLabelHeight(meaning);
        layout()->activate();
        if (size() == sizeHint()) break;
    }
}

bool TProcessingStepForm::TakeStep(StepParameters& step, std::string& failure) const
{
    return takeStep(step, failure, false);
}

bool TProcessingStepForm::takeStep(StepParameters& step, std::string& failure, bool emptyAsZero) const
{
    const std::string label = QStringToAnsi(LabelBox->currentText());
    std::string line = label;
    StepParameters asTaken;
    std::string unused;
    const bool taken = !emptyAsZero && takeStep(asTaken, unused, true);
    const StepParameters* reading = taken ? &asTaken : nullptr;
    for (const QLineEdit* edit : {GroupEdit, TypeEdit}) {
        double value = 0.0;
        const std::string name = edit == GroupEdit ? "group" : "type";
        if (const std::string empty = emptyAsZero ? std::string() : emptyFieldProblem(label, reading, name, name, edit);
            !empty.empty()) {
            failure = empty;
            return false;
        }
        if (!number(edit, value)) {
            failure = (edit == GroupEdit ? "group: " : "type: ") + QStringToAnsi(edit->text()) + " is not a number";
            return false;
        }
        line += " " + QStringToAnsi(QString::number(value, 'g', 17));
    }
    for (std::size_t k = 0; k < ParameterEdits.size(); ++k) {
        double value = 0.0;
        const std::string empty = emptyAsZero ? std::string()
                                              : emptyFieldProblem(label, reading, ParameterFieldNames[k],
                                                                  QStringToAnsi(ParameterLabels[k]->text()), ParameterEdits[k]);
        if (!empty.empty()) {
            failure = empty;
            return false;
        }
        if (!number(ParameterEdits[k], value)) {
            failure = QStringToAnsi(ParameterLabels[k]->text()) + ": " + QStringToAnsi(ParameterEdits[k]->text()) +
                      " is not a number";
            return false;
        }
        line += " " + QStringToAnsi(QString::number(value, 'g', 17));
    }
    if (!ParseStepLine(line, step)) {
        const std::string problem = StepLineCountProblem(line);
        failure = problem.empty() ? "not a step: " + line : problem;
        return false;
    }
    return true;
}

std::string TProcessingStepForm::StepFile() const { return QStringToAnsi(StepFileEdit->text().trimmed()); }

// --- The flow editor ----------------------------------------------------------------------

TFlowEditForm::TFlowEditForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FlowEditForm"));
    setWindowTitle(QStringLiteral("edit processing flow"));
    StepLines = named(new QPlainTextEdit(this), "StepLines");
    StepLines->setPlaceholderText(QStringLiteral("label group type p1..p7 [x1..x4] [f1..f4] - one step a line"));
    FlowFileLabel = named(new QLabel(this), "FlowFileLabel");
    LoadButton = named(new QPushButton(QStringLiteral("load flow"), this), "LoadButton");
    AddStepButton = named(new QPushButton(QStringLiteral("add step"), this), "AddStepButton");
    SaveButton = named(new QPushButton(QStringLiteral("save flow"), this), "SaveButton");
    SaveImportFlowButton =
        named(new QPushButton(QStringLiteral("save as import flow"), this), "SaveImportFlowButton");
    CloseButton = named(new QPushButton(QStringLiteral("close"), this), "CloseButton");
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {LoadButton, AddStepButton, SaveButton, SaveImportFlowButton, CloseButton})
        buttons->addWidget(b);
    auto* column = new QVBoxLayout(this);
    column->addWidget(FlowFileLabel);
    column->addWidget(StepLines);
    column->addLayout(buttons);
    resize(640, 360);

    connect(LoadButton, &QPushButton::clicked, this, &TFlowEditForm::LoadButtonClick);
    connect(AddStepButton, &QPushButton::clicked, this, &TFlowEditForm::AddStepButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TFlowEditForm::SaveButtonClick);
    connect(SaveImportFlowButton, &QPushButton::clicked, this, &TFlowEditForm::SaveImportFlowButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
}

bool TFlowEditForm::LoadFlow(const std::string& fileName)
{
    if (!ReadProcessingFlowFile(fileName)) return false;
    QStringList lines;
    for (int k = 0; k < ProcessingSequence.StepCount; ++k)
        lines << AnsiToQString(StepLineOf(ProcessingSequence.Steps[static_cast<std::size_t>(k)]));
    StepLines->setPlainText(lines.join(QLatin1Char('\n')));
    FlowFileLabel->setText(AnsiToQString(fileName));
    return true;
}

bool TFlowEditForm::FlowSteps(ProcessingHistoryType& steps, std::string& failure) const
{
    steps = {};
    int count = 0;
    for (const QString& text : StepLines->toPlainText().split(QLatin1Char('\n'))) {
        const std::string line = QStringToAnsi(text.trimmed());
        if (line.empty()) continue;
        StepParameters step;
        if (!ParseStepLine(line, step)) {
            failure = "not a step line: " + line;
            return false;
        }
        if (count >= MaxProcessingSteps) {
            failure = "a flow holds at most " + std::to_string(MaxProcessingSteps) + " steps";
            return false;
        }
        if (failure = FlowRecordProblem(step); !failure.empty()) return false;
        steps[static_cast<std::size_t>(count++)] = StepRecordOf(step);
    }
    return true;
}

bool TFlowEditForm::SaveFlow(const std::string& fileName)
{
    ProcessingHistoryType steps;
    std::string failure;
    if (!FlowSteps(steps, failure)) {
        ShowErrorAbort(failure + " - " + fileName + " was not written");
        return false;
    }
    if (!WriteProcessingFlowFile(fileName, steps)) return false;
    FlowFileLabel->setText(AnsiToQString(fileName));
    return true;
}

void TFlowEditForm::LoadButtonClick()
{
    const std::vector<std::string> chosen = ShowFileDialog(flowFileRequest(FileDialogKind::Open));
    if (!chosen.empty() && !chosen.front().empty()) LoadFlow(chosen.front());
}

void TFlowEditForm::AddStepButtonClick()
{
    TProcessingStepForm form(this);
    form.setWindowTitle(QStringLiteral("add processing step"));
    form.RunButton->setText(QStringLiteral("Add"));
    if (ExecModalDialog(&form) != QDialog::Accepted) return;
    StepParameters step;
    std::string failure;
    if (!form.TakeStep(step, failure)) {
        ShowErrorAbort(failure);
        return;
    }
    if (failure = FlowRecordProblem(step); !failure.empty()) {
        ShowErrorAbort(failure + " - the step was not added");
        return;
    }
    StepLines->appendPlainText(AnsiToQString(StepLineOf(StepRecordOf(step))));
}

void TFlowEditForm::SaveButtonClick()
{
    const std::vector<std::string> chosen = ShowFileDialog(flowFileRequest(FileDialogKind::Save));
    if (chosen.empty() || chosen.front().empty()) return;
    // A flow is listed by "Run flow" under its extension ".pfl".
    std::string file = chosen.front();
    if (ExtractUpperExtension(file) != "PFL") file += ".pfl";
    SaveFlow(file);
}

void TFlowEditForm::SaveImportFlowButtonClick()
{
    // The import reads it in the project folder (the one above the data folders).
    SaveFlow(ProjectFolderOf(ProjectDirectory) + "/" + ImportFlowFileName);
}
