// The "Processing" menu as a user drives it over a converted profile: steps one after another,
// each into the next free output number of the profile's project, an existing output replaced
// only after the user confirms, the step form that starts from the reference's values, marks
// a field that is no number and opens the help, "background removal" run with the form's values,
// and the second profile of the steps that read one.
#include "support/TestPaths.h"
#include "DataShowTestSupport.h"

#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/TraceRecords.h"
#include "display/Hyperbolas.h"
#include "display/PickFiles.h"
#include "display/ui/UserGuide.h"
#include "platform/TextQuery.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFiles.h"
#include "processing/ui/ProcessingStepForm.h"
#include "state/HeaderFile.h"
#include "support/CommandOutput.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string FileBytes(const fs::path& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The step form the menu opens, driven by `drive` while it waits for the user.
void WithStepForm(TDataShow& w, std::function<void(TProcessingStepForm&)> drive)
{
    QTimer::singleShot(0, [drive] {
        auto* form = qobject_cast<TProcessingStepForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        drive(*form);
        if (form->isVisible()) form->reject();
    });
    w.RunStep1->trigger();
}

class ProcessingMenu : public MainWindowPlotTest {
protected:
    void TearDown() override
    {
        SetTextQueryResponder({});
        MainWindowPlotTest::TearDown();
    }

    // The example as the import leaves a converted profile: YP000000.DAT / .PAR beside the
    // recordings in the folder "survey", loaded with File > "&Load".
    TDataShow& StartWithConvertedProfile()
    {
        TDataShow& w = startAll();
        w.show();
        QApplication::processEvents();
        survey = dir.path() / "survey";
        fs::create_directories(survey);
        fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / "LINE1.00T", survey / "YP000000.DAT");
        fs::copy_file(fs::path(QUODAX_EXAMPLES_DIR) / "LINE1.00R", survey / "YP000000.PAR");
        Dialogs().queueFileChoice({(survey / "YP000000.DAT").string()});
        w.load1->trigger();
        EXPECT_EQ(SlotFileName[1], (survey / "YP000000.DAT").string());
        return w;
    }

    std::string Output(int number) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "YP000000.%02dT", number);
        return (survey / "PROCDATA" / name).string();
    }

    std::string WriteFlow(const std::vector<std::string>& lines)
    {
        ProcessingHistoryType steps{};
        for (std::size_t k = 0; k < lines.size(); ++k) {
            StepParameters s;
            EXPECT_TRUE(ParseStepLine(lines[k], s)) << lines[k];
            steps[k] = StepRecordOf(s);
        }
        const std::string file = (survey / "flow.pfl").string();
        EXPECT_TRUE(WriteProcessingFlowFile(file, steps));
        return file;
    }

    fs::path survey;
};

} // namespace

// Steps one after another from the menu: each output gets the next free number of the profile
// (.DAT gives .01T, .01T gives .02T), all in the PROCDATA folder of the one project, the folder
// of the recordings; the import flow, the picks and the exports of the outputs belong to it too.
TEST_F(ProcessingMenu, StepsRunOneAfterAnotherIntoTheNextNumberOfTheOneProject)
{
    TDataShow& w = StartWithConvertedProfile();
    EXPECT_EQ(ProjectDirectory, survey.string());
    const auto runStep = [&](const char* label, const char* expectedNumber) {
        WithStepForm(w, [&](TProcessingStepForm& form) {
            EXPECT_EQ(form.OutputNumberEdit->text(), expectedNumber);
            form.LabelBox->setCurrentText(label);
            form.RunButton->click();
        });
    };
    runStep("subtract-mean(dewow)", "1");
    EXPECT_EQ(SlotFileName[1], Output(1));
    runStep("AGC-Gain", "2");
    EXPECT_EQ(SlotFileName[1], Output(2));
    runStep("YFlipProfile", "3");
    EXPECT_EQ(SlotFileName[1], Output(3));
    for (const std::string& t : Dialogs().texts()) ADD_FAILURE() << t;
    // Every stage kept, nothing written into the folder above the project.
    for (int n : {1, 2, 3}) EXPECT_TRUE(fs::exists(Output(n))) << n;
    EXPECT_FALSE(fs::exists(dir.path() / "PROCDATA"));
    EXPECT_EQ(ProjectDirectory, survey.string());
    EXPECT_EQ(PickFileOfDataFile(SlotFileName[1]), (survey / "LINEDATA" / "YP000000.PCK").string());

    // The number of an existing output: replaced only after the user confirms. Cancel keeps
    // the form open with the entries; another number runs.
    const std::string second = FileBytes(Output(2));
    WithStepForm(w, [&](TProcessingStepForm& form) {
        EXPECT_EQ(form.OutputNumberEdit->text(), "4");
        form.LabelBox->setCurrentText("AGC-Gain");
        form.ParameterEdits[3]->setText("6");
        form.OutputNumberEdit->setText("2");
        EXPECT_EQ(form.OutputFileLabel->text(), "YP000000.02T");
        Dialogs().queueAnswer(mbCancel);
        form.RunButton->click();
        EXPECT_TRUE(form.isVisible());
        ASSERT_EQ(Dialogs().texts(), std::vector<std::string>{"outputdatafile " + Output(2) + " already exists - OK replaces it, Cancel keeps it"});
        EXPECT_EQ(form.ParameterEdits[3]->text(), "6");
        form.OutputNumberEdit->setText("3");
        // The profile's own number is no output.
        form.RunButton->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_NE(form.ProblemLabel->text().toStdString().find("the profile's own number"), std::string::npos);
        form.OutputNumberEdit->setText("2");
        Dialogs().queueAnswer(mbOK);
        form.RunButton->click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(SlotFileName[1], Output(2));
    EXPECT_NE(FileBytes(Output(2)), second);

    // "Run flow" over the output asks its number (the next free one first) in the same way.
    Dialogs().reset();
    const std::string flow = WriteFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0"});
    std::vector<std::string> offered;
    std::vector<std::string> answers = {"1", "x", "4"};
    SetTextQueryResponder([&](const std::string&, const std::string& prompt, std::string& value) {
        EXPECT_EQ(prompt, "output number (processing label) of YP000000.02T");
        offered.push_back(value);
        value = answers.at(offered.size() - 1);
        return true;
    });
    Dialogs().queueAnswer(mbCancel); // keeps YP000000.01T
    Dialogs().queueFileChoice({flow});
    const std::string first = FileBytes(Output(1));
    w.RunFlow1->trigger();
    EXPECT_EQ(offered, (std::vector<std::string>{"4", "1", "x"}));
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"outputdatafile " + Output(1) + " already exists - OK replaces it, Cancel keeps it",
                                                            "output number: \"x\" is not a number from 1 to 99"}));
    EXPECT_EQ(FileBytes(Output(1)), first);
    EXPECT_EQ(SlotFileName[1], Output(4));
    EXPECT_FALSE(fs::exists(dir.path() / "PROCDATA"));
}

// The step form starts from the reference's values; a field that is no number is marked, the
// form stays open with the other entries kept; Help shows the step's section.
TEST_F(ProcessingMenu, TheStepFormStartsFromTheReferenceAndMarksAFieldThatIsNoNumber)
{
    TDataShow& w = StartWithConvertedProfile();
    WithStepForm(w, [](TProcessingStepForm& form) {
        form.LabelBox->setCurrentText("bandpassfrequency");
        const auto fields = [&form] {
            std::vector<std::string> v = {form.TypeEdit->text().toStdString()};
            for (QLineEdit* e : form.ParameterEdits) v.push_back(e->text().toStdString());
            return v;
        };
        // type, p1..p7, x1..x4, f1..f4 as docs/steps.md gives them.
        EXPECT_EQ(fields(), (std::vector<std::string>{"0", "4", "1", "1", "50", "100", "600", "800", "0", "0", "0",
                                                      "0", "0", "0", "0", "0"}));
        form.ParameterEdits[4]->setText("1OO");
        form.ParameterEdits[5]->setText("700");
        form.RunButton->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.ParameterEdits[4]->styleSheet().isEmpty());
        EXPECT_TRUE(form.ParameterEdits[5]->styleSheet().isEmpty());
        EXPECT_EQ(form.ProblemLabel->text(), "p5: \"1OO\" is not a number");
        EXPECT_EQ(form.ParameterEdits[4]->text(), "1OO");
        EXPECT_EQ(form.ParameterEdits[5]->text(), "700");
        EXPECT_EQ(form.ParameterEdits[3]->text(), "50");

        // Help: the guide at the step's section, usable while the form waits.
        form.HelpButton->click();
        TUserGuide* guide = form.findChild<TUserGuide*>();
        ASSERT_NE(guide, nullptr);
        EXPECT_TRUE(guide->isVisible());
        EXPECT_EQ(guide->GuideText->textCursor().block().text(), "bandpassfrequency");
        guide->close();

        form.ParameterEdits[4]->setText("100");
        form.RunButton->click();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(form.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    EXPECT_EQ(SlotFileName[1], Output(1));
}

// A value the step's rules refuse (the band's corners out of order) is marked with the reason
// and the form stays with every entry; once valid the step runs, and the next form starts at
// that step. Every step's form fits a 1366-pixel screen with each field wide enough for its value.
TEST_F(ProcessingMenu, ARefusedValueKeepsTheFormAndTheFormsFitASmallScreen)
{
    TDataShow& w = StartWithConvertedProfile();
    WithStepForm(w, [](TProcessingStepForm& form) {
        for (int i = 0; i < form.LabelBox->count(); ++i) {
            form.LabelBox->setCurrentIndex(i);
            const std::string label = form.LabelBox->currentText().toStdString();
            EXPECT_LE(form.sizeHint().width(), 1366) << label;
            form.resize(form.sizeHint());
            QApplication::processEvents();
            for (QLineEdit* e : form.ParameterEdits)
                EXPECT_GE(e->width(), e->fontMetrics().horizontalAdvance(e->text()) + 4)
                    << label << " " << e->objectName().toStdString() << " " << e->text().toStdString();
        }
        form.LabelBox->setCurrentText("bandpassfrequency");
        form.ParameterEdits[4]->setText("40"); // p5 below p4 = 50
        form.ParameterEdits[6]->setText("750");
        form.RunButton->click();
        EXPECT_TRUE(form.isVisible());
        EXPECT_FALSE(form.ParameterEdits[4]->styleSheet().isEmpty());
        EXPECT_TRUE(form.ParameterEdits[3]->styleSheet().isEmpty());
        EXPECT_EQ(form.ProblemLabel->text().toStdString().rfind("bandpassfrequency: p5", 0), 0u)
            << form.ProblemLabel->text().toStdString();
        EXPECT_EQ(form.ParameterEdits[4]->text(), "40");
        EXPECT_EQ(form.ParameterEdits[6]->text(), "750");
        form.ParameterEdits[4]->setText("100");
        form.RunButton->click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_TRUE(Dialogs().texts().empty()) << Dialogs().texts().front();
    EXPECT_EQ(SlotFileName[1], Output(1));
    WithStepForm(w, [](TProcessingStepForm& form) {
        EXPECT_EQ(form.LabelBox->currentText().toStdString(), "bandpassfrequency");
        EXPECT_EQ(form.ParameterEdits[3]->text(), "50"); // the reference's values
    });
}

// The form keeps every meaning whole when the user goes from step to step in it: each label
// has the height of the lines it wraps to and lies over no other label or field.
TEST_F(ProcessingMenu, EveryStepsMeaningsShowWholeAsTheStepChanges)
{
    TDataShow& w = StartWithConvertedProfile();
    WithStepForm(w, [](TProcessingStepForm& form) {
        for (int i = 0; i < form.LabelBox->count(); ++i) {
            form.LabelBox->setCurrentIndex(i);
            // The labels' new heights and the layout they ask for, as the running program settles them.
            for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
            const std::string label = form.LabelBox->currentText().toStdString();
            std::vector<QWidget*> cells;
            for (std::size_t k = 0; k < form.ParameterLabels.size(); ++k) {
                cells.push_back(form.ParameterLabels[k]);
                cells.push_back(form.ParameterEdits[k]);
                const QLabel* meaning = form.ParameterLabels[k];
                EXPECT_GE(meaning->height(), meaning->heightForWidth(meaning->width()))
                    << label << " " << meaning->text().toStdString();
            }
            for (std::size_t a = 0; a < cells.size(); ++a)
                for (std::size_t b = a + 1; b < cells.size(); ++b)
                    EXPECT_FALSE(cells[a]->geometry().intersects(cells[b]->geometry()))
                        << label << " " << cells[a]->objectName().toStdString() << " "
                        << cells[b]->objectName().toStdString();
        }
    });
}

// A flow saved under a name without extension gets ".pfl", under which "Run flow" lists it.
TEST_F(ProcessingMenu, ASavedFlowGetsTheFlowExtension)
{
    startAll();
    TFlowEditForm form;
    form.StepLines->setPlainText("AGC-Gain 0 0 0 0 0 8 1 100 0");
    Dialogs().queueFileChoice({(dir.path() / "gain").string()});
    form.SaveButton->click();
    EXPECT_TRUE(fs::exists(dir.path() / "gain.pfl"));
    EXPECT_FALSE(fs::exists(dir.path() / "gain"));
    Dialogs().queueFileChoice({(dir.path() / "second.PFL").string()});
    form.SaveButton->click();
    EXPECT_TRUE(fs::exists(dir.path() / "second.PFL"));
}

// "insert profile", "mix profile" and "replace" read a second profile: the step form asks for
// it (a file choice) and refuses to run without it; a flow that holds one asks as it starts.
// "background removal" run with the values the form starts from subtracts the mean trace of the
// whole profile: the mean over the traces of every output sample is 0, within the rounding of
// the 16-bit output, where the example's is up to hundreds (a window of the first sample alone
// left all the others as they were).
TEST_F(ProcessingMenu, BackgroundRemovalWithTheFormsValuesLeavesNoMeanTrace)
{
    TDataShow& w = StartWithConvertedProfile();
    WithStepForm(w, [](TProcessingStepForm& form) {
        form.LabelBox->setCurrentText("background removal");
        form.RunButton->click();
    });
    for (const std::string& t : Dialogs().texts()) ADD_FAILURE() << t;
    const auto meanTrace = [](const std::string& data) {
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 1, 0);
        std::vector<double> mean(SamplesPerTrace, 0.0);
        RecordFile f;
        EXPECT_TRUE(f.openRead(data, static_cast<std::size_t>(TraceRecordSize()))) << data;
        for (int i = 1; i <= NumberOfTraces; ++i) {
            ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
            for (int k = 1; k <= SamplesPerTrace; ++k) mean[k - 1] += TraceSamples[k] / NumberOfTraces;
        }
        return mean;
    };
    const std::vector<double> before = meanTrace((survey / "YP000000.DAT").string());
    const std::vector<double> after = meanTrace(Output(1));
    ASSERT_EQ(after.size(), 256u);
    int background = 0, left = 0;
    double largest = 0.0;
    for (std::size_t k = 0; k < after.size(); ++k) {
        background += std::fabs(before[k]) > 10.0;
        left += std::fabs(after[k]) > 0.5;
        largest = std::max(largest, std::fabs(after[k]));
    }
    EXPECT_GT(background, 100) << "samples of the example whose mean over the traces is above 10";
    EXPECT_EQ(left, 0) << "samples whose mean over the traces is above 0.5 after the step (largest " << largest << ")";
}

TEST_F(ProcessingMenu, TheStepsOfASecondProfileGetItFromAFileChoice)
{
    TDataShow& w = StartWithConvertedProfile();
    const std::string second = (survey / "YP000000.DAT").string();
    for (const char* label : {"insert profile", "mix profile", "replace"}) {
        SecondDataFileName.clear(), SecondHeaderFileName.clear();
        Dialogs().reset();
        WithStepForm(w, [&](TProcessingStepForm& form) {
            form.LabelBox->setCurrentText("AGC-Gain");
            EXPECT_TRUE(form.SecondFileEdit->isHidden());
            form.LabelBox->setCurrentText(label);
            EXPECT_FALSE(form.SecondFileEdit->isHidden());
            form.RunButton->click();
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.ProblemLabel->text().toStdString(),
                      std::string("second profile: choose the profile that ") + label + " reads");
            Dialogs().queueFileChoice({second});
            form.SecondFileButton->click();
            EXPECT_EQ(form.SecondFileEdit->text().toStdString(), second);
            form.RunButton->click();
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(SecondDataFileName, second) << label;
        EXPECT_EQ(SecondHeaderFileName, (survey / "YP000000.PAR").string()) << label;
    }
    // A step that reads no second profile leaves none chosen for the steps after it.
    Dialogs().reset();
    WithStepForm(w, [&](TProcessingStepForm& form) {
        form.LabelBox->setCurrentText("AGC-Gain");
        form.RunButton->click();
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(SecondDataFileName, "");
    EXPECT_EQ(SecondHeaderFileName, "");

    SecondDataFileName.clear(), SecondHeaderFileName.clear();
    Dialogs().reset();
    SetTextQueryResponder([](const std::string&, const std::string&, std::string&) { return true; });
    Dialogs().queueFileChoice({WriteFlow({"AGC-Gain 0 0 0 0 0 8 1 100 0", "mix profile 10 0 0 0 0 0 0 0 0"})});
    Dialogs().queueFileChoice({second});
    w.RunFlow1->trigger();
    ASSERT_EQ(Dialogs().fileRequests().size(), 2u);
    EXPECT_EQ(Dialogs().fileRequests()[1].title, "second profile of mix profile");
    EXPECT_EQ(SecondDataFileName, second);
    EXPECT_EQ(SecondHeaderFileName, (survey / "YP000000.PAR").string());
}

// A user's trial: a four-step flow from "Run flow" onto an output the profile already has,
// whose third step refuses (no pick file for "correct picked phase"). The user confirms the
// replacement, the flow says why it stopped, and the earlier output keeps its bytes, loads
// again and shows the same picture; no work pair is left in the project.
TEST_F(ProcessingMenu, AFlowWhoseThirdStepRefusesLeavesTheEarlierOutputAsItWas)
{
    TDataShow& w = StartWithConvertedProfile();
    SetTextQueryResponder([](const std::string&, const std::string&, std::string& value) {
        value = "1";
        return true;
    });
    Dialogs().queueFileChoice({WriteFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "AGC-Gain 0 0 0 0 0 8 1 100 0",
                                          "YFlipProfile 10 0 0 0 0 0 0 0 0", "subtract-mean(dewow) 0 0 0 0 0 9 0 0 0"})});
    w.RunFlow1->trigger();
    for (const std::string& t : Dialogs().texts()) ADD_FAILURE() << t;
    ASSERT_EQ(SlotFileName[1], Output(1));
    const std::string earlierData = FileBytes(Output(1)), earlierHeader = FileBytes(DataFilePairRule(Output(1)));
    const auto loadOutput = [&] {
        Dialogs().queueFileChoice({Output(1)});
        w.load1->trigger();
        QApplication::processEvents();
        EXPECT_EQ(SlotFileName[1], Output(1));
        return std::make_pair(w.Image1->Picture().copy(), w.Image1Info->text().toStdString());
    };
    const auto shown = loadOutput();

    // The profile again, and the flow with the refusing step onto output 1.
    Dialogs().reset();
    Dialogs().queueFileChoice({(survey / "YP000000.DAT").string()});
    w.load1->trigger();
    Dialogs().queueAnswer(mbOK); // replace output 1
    Dialogs().queueFileChoice({WriteFlow({"subtract-mean(dewow) 0 0 0 0 0 5 0 0 0", "AGC-Gain 0 0 0 0 0 8 1 100 0",
                                          "correct picked phase 10 0 0 0 0 0 0 0 0", "YFlipProfile 10 0 0 0 0 0 0 0 0"})});
    w.RunFlow1->trigger();
    const std::vector<std::string> texts = Dialogs().texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], "outputdatafile " + Output(1) + " already exists - OK replaces it, Cancel keeps it");
    EXPECT_NE(texts[1].find((survey / "LINEDATA" / "YP000000.TRV").string()), std::string::npos) << texts[1];
    EXPECT_EQ(FileBytes(Output(1)), earlierData);
    EXPECT_EQ(FileBytes(DataFilePairRule(Output(1))), earlierHeader);
    for (const char* work : {"DUMMYDAT.DAT", "DUMMYDAT.PAR", "DUMMYDATB.DAT", "DUMMYDATB.PAR"})
        EXPECT_FALSE(fs::exists(survey / work)) << work;
    const auto again = loadOutput();
    EXPECT_EQ(again.second, shown.second);
    EXPECT_TRUE(again.first == shown.first);
}

// A user's trial of a velocity step in a flow: hyperbolas saved, a flow of the flow editor with
// "Kirchhoff 2D-veloc" p1 = 1 ("add step" keeps no file and says that Run flow asks for it),
// run from the menu over the profile. Run flow asks for the step's hyperbola file, proposing the
// one saved last, and its output is byte for byte that of "Run step" with the same file. A
// Cancel at the question runs nothing; a flow that reaches the runner without the file stops,
// naming the step and the file.
TEST_F(ProcessingMenu, AFlowsVelocityStepGetsItsFileWhenAskedAndEqualsRunStep)
{
    TDataShow& w = StartWithConvertedProfile();
    fs::create_directories(survey / "LINEDATA");
    fs::create_directories(survey / "ROHDATA"); // the velocity raster's folder
    const std::string hyperbolas = (survey / "LINEDATA" / "YP000000.HYP").string();
    ClearHyperbolaList();
    HyperbolaList.Count = 1;
    HyperbolaList.Entries[0].Velocity = 0.1f;
    HyperbolaList.Entries[0].X = 10.0f;
    HyperbolaList.Entries[0].T = 20.0f;
    bool failed = false;
    WriteHyperbolaFile(hyperbolas, failed);
    ASSERT_FALSE(failed);
    HyperbolaFileName = hyperbolas;

    TFlowEditForm editor;
    QTimer::singleShot(0, [] {
        auto* form = qobject_cast<TProcessingStepForm*>(QApplication::activeModalWidget());
        ASSERT_NE(form, nullptr);
        form->LabelBox->setCurrentText("subtract-mean(dewow)");
        EXPECT_TRUE(form->StepFileNote->isHidden());
        form->LabelBox->setCurrentText("Kirchhoff 2D-veloc");
        form->ParameterEdits[0]->setText("1");
        EXPECT_TRUE(form->StepFileEdit->isHidden());
        EXPECT_FALSE(form->StepFileNote->isHidden());
        EXPECT_EQ(form->StepFileNote->text().toStdString(),
                  "a flow keeps no file: Run flow asks for this step's hyperbola file when it starts");
        form->RunButton->click();
        if (form->isVisible()) form->reject();
    });
    editor.AddStepButton->click();
    const std::string flow = (survey / "migration.pfl").string();
    Dialogs().queueFileChoice({flow});
    editor.SaveButton->click();
    ASSERT_TRUE(fs::exists(flow));

    SetTextQueryResponder([](const std::string&, const std::string&, std::string&) { return true; });
    Dialogs().reset();
    Dialogs().queueFileChoice({flow});
    Dialogs().queueFileChoice({hyperbolas});
    w.RunFlow1->trigger();
    for (const std::string& t : Dialogs().texts()) ADD_FAILURE() << t;
    ASSERT_EQ(Dialogs().fileRequests().size(), 2u);
    const FileDialogRequest& asked = Dialogs().fileRequests()[1];
    EXPECT_EQ(asked.title, "hyperbola file of step 1: Kirchhoff 2D-veloc");
    EXPECT_EQ(asked.initialDirectory, (survey / "LINEDATA").string());
    EXPECT_EQ(asked.initialFileName, "YP000000.HYP");
    ASSERT_EQ(SlotFileName[1], Output(1));
    const std::string flowData = FileBytes(Output(1));

    // The same step with the same file from "Run step", over the profile again.
    Dialogs().queueFileChoice({(survey / "YP000000.DAT").string()});
    w.load1->trigger();
    WithStepForm(w, [&](TProcessingStepForm& form) {
        form.LabelBox->setCurrentText("Kirchhoff 2D-veloc");
        form.ParameterEdits[0]->setText("1");
        EXPECT_EQ(form.StepFileEdit->text().toStdString(), hyperbolas);
        EXPECT_EQ(form.OutputNumberEdit->text(), "2");
        form.RunButton->click();
    });
    for (const std::string& t : Dialogs().texts()) ADD_FAILURE() << t;
    ASSERT_EQ(SlotFileName[1], Output(2));
    EXPECT_EQ(FileBytes(Output(2)), flowData);
    EXPECT_NE(FileBytes(survey / "YP000000.DAT").size(), 0u);

    // Cancel at the question: nothing runs, nothing is said.
    Dialogs().reset();
    Dialogs().queueFileChoice({(survey / "YP000000.DAT").string()});
    w.load1->trigger();
    Dialogs().queueFileChoice({flow});
    w.RunFlow1->trigger();
    EXPECT_EQ(Dialogs().fileRequests().size(), 3u);
    EXPECT_TRUE(Dialogs().texts().empty());
    EXPECT_FALSE(fs::exists(Output(3)));
    // The runner without the file: the step and the file named, nothing written.
    EXPECT_FALSE(w.RunFlowOnProfile(flow, 3));
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts()[0], "Kirchhoff 2D-veloc (step 1) needs its hyperbola file (p1 = 1) - none was given - in "
                                    "the flow over " + (survey / "YP000000.DAT").string());
    EXPECT_FALSE(fs::exists(Output(3)));
    EXPECT_EQ(SlotFileName[1], (survey / "YP000000.DAT").string());
}

// The project's import flow run from the menu: Run flow proposes ygain.import of the project for
// its "manual gain (y)" step, and the output equals that of RunFlow with the list given as
// --file (the engine's RunFlowOnInput, which RunFlow calls).
TEST_F(ProcessingMenu, TheImportFlowFromTheMenuReadsItsGainList)
{
    TDataShow& w = StartWithConvertedProfile();
    const std::string gain = (survey / "ygain.import").string();
    std::ofstream(gain, std::ios::binary) << "0 0\n24.8 0\n25 20\n51 20\n";
    ProcessingHistoryType steps{};
    StepParameters step;
    ASSERT_TRUE(ParseStepLine("manual gain (y) 10 0 0 0 0 0 0 0 0", step));
    steps[0] = StepRecordOf(step);
    const std::string flow = (survey / "importprocessingflow.pfl").string();
    ASSERT_TRUE(WriteProcessingFlowFile(flow, steps));

    SetTextQueryResponder([](const std::string&, const std::string&, std::string&) { return true; });
    Dialogs().reset();
    Dialogs().queueFileChoice({flow});
    Dialogs().queueFileChoice({gain});
    w.RunFlow1->trigger();
    for (const std::string& t : Dialogs().texts()) ADD_FAILURE() << t;
    ASSERT_EQ(Dialogs().fileRequests().size(), 2u);
    EXPECT_EQ(Dialogs().fileRequests()[1].title, "edit list of step 1: manual gain (y)");
    EXPECT_EQ(Dialogs().fileRequests()[1].initialDirectory, survey.string());
    EXPECT_EQ(Dialogs().fileRequests()[1].initialFileName, "ygain.import");
    ASSERT_EQ(SlotFileName[1], Output(1));

    std::string input = (survey / "YP000000.DAT").string(), failure;
    ASSERT_TRUE(OpenFlowInput(input, failure)) << failure;
    ProcessingLabelNumber = 2;
    const FlowRunOutcome withFile = RunFlowOnInput(flow, {{1, gain}});
    ASSERT_TRUE(withFile.Done) << withFile.Failure;
    EXPECT_EQ(FileBytes(Output(1)), FileBytes(withFile.DataFile));
    EXPECT_NE(FileBytes(Output(1)), FileBytes(input));
}

// Run step's list (and the step form of the flow editor's "add step") offers every label
// `RunFlow --list` names, each with the group that list gives it first: "deconvolution/shap."
// and "spectrum spikes" among them, and "manual gain (y)" in group 10, which "add step" writes.
TEST_F(ProcessingMenu, RunStepAndAddStepOfferEveryLabelTheStepListNames)
{
    TDataShow& w = StartWithConvertedProfile();
    // The list's lines "label  group G" (or "G or H").
    std::istringstream listing(CommandOutput("'" + std::string(QUODAX_RUNFLOW) + "' --list"));
    std::vector<std::pair<std::string, int>> listed;
    for (std::string line; std::getline(listing, line);) {
        const std::size_t at = line.rfind("  group ");
        if (line.empty() || line[0] == ' ' || at == std::string::npos) continue;
        listed.emplace_back(line.substr(0, at), std::atoi(line.c_str() + at + 8));
    }
    ASSERT_GT(listed.size(), 100u);
    for (const char* label : {"deconvolution/shap.", "spectrum spikes", "manual gain (y)"})
        EXPECT_NE(std::find_if(listed.begin(), listed.end(), [&](const auto& l) { return l.first == label; }),
                  listed.end())
            << label;
    WithStepForm(w, [&listed](TProcessingStepForm& form) {
        QStringList offered;
        for (int i = 0; i < form.LabelBox->count(); ++i) offered << form.LabelBox->itemText(i);
        EXPECT_EQ(offered.size(), static_cast<int>(listed.size()));
        for (const auto& [label, group] : listed) {
            const QString text = QString::fromLatin1(label);
            ASSERT_TRUE(offered.contains(text)) << label;
            form.LabelBox->setCurrentText(text);
            form.LabelBoxChange();
            EXPECT_EQ(form.GroupEdit->text().toInt(), group) << label;
        }
    });
    // "add step" of the flow editor writes the step line with that group.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<TFlowEditForm*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        QTimer::singleShot(0, [] {
            auto* form = qobject_cast<TProcessingStepForm*>(QApplication::activeModalWidget());
            ASSERT_NE(form, nullptr);
            form->LabelBox->setCurrentText(QStringLiteral("manual gain (y)"));
            form->LabelBoxChange();
            form->RunButton->click();
            if (form->isVisible()) form->reject();
        });
        editor->AddStepButton->click();
        const QString lines = editor->StepLines->toPlainText();
        EXPECT_TRUE(lines.startsWith(QStringLiteral("manual gain (y) 10 "))) << lines.toStdString();
        editor->accept();
    });
    w.EditFlow1->trigger();
}
