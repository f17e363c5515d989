// The Run step window blocks on an empty field only where the step, with the type and switches
// typed beside it, reads that field (the reference's "bin width (type 1)"; the line length of
// "Traceinterpol-3DFile", which every type reads); and its step-file field says what file the
// chosen step reads: for the steps that join further files, their list; a number typed in it
// reaches the step with all its digits.

#include "base/BaseTestSupport.h"
#include "base/SharedState.h"
#include "processing/FlowRun.h"
#include "processing/ui/ProcessingStepForm.h"
#include "support/ScriptedDialogs.h"
#include "support/TestPaths.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class RunStepReadFields : public BaseStateTest {
protected:
    // The radar example, current as the main window has it when it opens the form.
    std::string openExample()
    {
        fs::create_directories(dir.path() / "ROHDATA");
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            if (!fs::exists(dir.path() / "ROHDATA" / name))
                fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / name, dir.path() / "ROHDATA" / name);
        std::string data = dir.file("ROHDATA/LINE1.00T"), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        return data;
    }
    // The field of "type", "p1".."p7".
    static QLineEdit* field(TProcessingStepForm& form, const std::string& name)
    {
        if (name == "type") return form.TypeEdit;
        return form.ParameterEdits[static_cast<std::size_t>(name[1] - '1')];
    }
};

} // namespace

TEST_F(RunStepReadFields, AnEmptyFieldBlocksOnlyWhereTheTypedStepReadsIt)
{
    struct Case {
        const char* label;
        std::vector<std::pair<const char*, const char*>> typed; // fields typed as
        std::vector<const char*> cleared;                      // fields left empty
        const char* blocked;                                   // the field named as empty, "" when none
    };
    const Case cases[] = {
        {"make equidist.traces", {{"type", "0"}, {"p4", "5"}, {"p5", "0"}, {"p6", "19"}}, {"p7"}, ""},
        {"make equidist.traces", {{"type", "1"}, {"p4", "5"}, {"p5", "0"}, {"p6", "19"}}, {"p7"}, "p7"},
        {"background removal", {{"type", "0"}}, {"p6", "p7"}, ""},
        {"background removal", {{"type", "4"}}, {"p4", "p5", "p6", "p7"}, ""},
        {"background removal", {{"type", "2"}}, {"p7"}, "p7"},
        {"semblance", {{"p1", "0"}}, {"p6"}, ""},
        {"semblance", {{"p1", "1"}}, {"p6"}, "p6"},
        {"3D-semblance", {{"p1", "0"}}, {"p6"}, ""},
        {"3D-fk migration", {{"p1", "0"}}, {"p6", "p7"}, ""},
        {"3D-fk migration", {{"p1", "1"}}, {"p7"}, "p7"},
        {"Traceinterpol-3DFile", {{"type", "0"}}, {"p5"}, "p5"},
        {"Traceinterpol-3DFile", {{"type", "1"}}, {"p5"}, "p5"},
        {"timedepth conversion", {{"p2", "1"}}, {"p1", "p4", "p5"}, ""},
        {"timedepth conversion", {{"p2", "0"}}, {"p4"}, "p4"},
        {"timedepth conversion", {{"p2", "0"}}, {"p6"}, ""},
    };
    const std::string input = openExample();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + (*c.blocked ? " blocks on " + std::string(c.blocked) : " runs"));
        TProcessingStepForm form(nullptr, input);
        form.LabelBox->setCurrentText(QString::fromLatin1(c.label));
        for (const auto& [name, value] : c.typed) field(form, name)->setText(QString::fromLatin1(value));
        for (const char* name : c.cleared) field(form, name)->clear();
        form.RunButton->click();
        const std::string problem = form.ProblemLabel->text().toStdString();
        EXPECT_EQ(form.result() == QDialog::Accepted, !*c.blocked) << problem;
        for (const char* name : c.cleared)
            EXPECT_EQ(field(form, name)->styleSheet().isEmpty(), std::string(name) != c.blocked) << name;
        if (*c.blocked) {
            EXPECT_EQ(problem.rfind(std::string(c.blocked) + " ", 0), 0u) << problem;
            EXPECT_NE(problem.find(" is empty - the step reads it: type a value (an empty field is not taken as 0)"),
                      std::string::npos)
                << problem;
        }
        StepParameters step;
        std::string failure;
        EXPECT_EQ(form.TakeStep(step, failure), !*c.blocked) << failure;
    }
}

TEST_F(RunStepReadFields, TheStepFileFieldSaysWhatTheStepReads)
{
    struct Case {
        const char* label;
        const char* type;
        const char* said; // the start of the field's text while it is empty; "" for a step without a file
    };
    const Case cases[] = {
        {"merge files", "0", "list of further files: a text file naming one data file a line"},
        {"combine files f.CMP", "0", "list of further files: a text file naming one data file a line"},
        {"merge in timedir.", "1", "type 1: list of further files: a text file naming one data file a line"},
        {"merge in timedir.", "0", ""},
        {"meanfilter", "0", ""},
    };
    const std::string input = openExample();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " type " + c.type);
        TProcessingStepForm form(nullptr, input);
        form.LabelBox->setCurrentText(QString::fromLatin1(c.label));
        form.TypeEdit->setText(QString::fromLatin1(c.type));
        const std::string shown = form.StepFileEdit->placeholderText().toStdString();
        EXPECT_EQ(shown.rfind(c.said, 0), 0u) << shown;
        EXPECT_EQ(shown.empty(), !*c.said) << shown;
        EXPECT_EQ(form.StepFileEdit->toolTip().toStdString(), shown);
        EXPECT_EQ(form.StepFileLabel->text().toStdString(), *c.said ? "list of further files" : "step file");
    }
}

// A number typed in the window reaches the step as typed: a refusal of a value that single
// precision holds as another quotes the one typed, all its digits.
TEST_F(RunStepReadFields, ARefusalQuotesTheNumberTypedInTheWindow)
{
    const std::string input = openExample();
    TProcessingStepForm form(nullptr, input);
    form.LabelBox->setCurrentText(QStringLiteral("differentiation"));
    field(form, "p4")->setText(QStringLiteral("2147483647"));
    StepParameters step;
    std::string failure;
    ASSERT_TRUE(form.TakeStep(step, failure)) << failure;
    CurrentStepParameters = step;
    const FlowRunOutcome r = RunStepOnInput(form.StepFile());
    EXPECT_FALSE(r.Done);
    EXPECT_EQ(r.Failure, "differentiation: p4 (number of passes) = 2147483648 (2147483647 as typed, rounded to single "
                         "precision) is not valid (valid: 0 to 100) - the step was not run");
}
