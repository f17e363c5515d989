#include "base/ui/ProjectDirectoryForm.h"

#include "BaseTestSupport.h"
#include "base/ProjectDirectory.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ProjectDirectoryFormTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        root = fs::canonical(dir.path()).string();
        ProgramDirectory = root;
    }
    void TearDown() override
    {
        BaseStateTest::TearDown();
    }
    // Answers the next input dialog with text (or cancels it when text is null).
    static void answerInputDialog(const char* text)
    {
        QTimer::singleShot(0, [text] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* input = qobject_cast<QInputDialog*>(w); input && input->isVisible()) {
                    if (text) {
                        input->setTextValue(QString::fromUtf8(text));
                        input->accept();
                    } else {
                        input->reject();
                    }
                }
        });
    }
    std::string root;
};

TEST_F(ProjectDirectoryFormTest, ControlsAndCaptions)
{
    TProjectdirectory form;
    EXPECT_EQ(form.windowTitle(), "Projectdirectory");
    EXPECT_EQ(form.findChild<QPushButton*>("HelpButton")->text(), "&help");
    EXPECT_EQ(form.findChild<QPushButton*>("CreateNewDir")->text(), "&new project");
    EXPECT_EQ(form.findChild<QPushButton*>("ConfirmProjectButton")->text(), "&confirm project");
    for (const char* name : {"Actdirectory", "DirectoryListBox1", "ControlPanel", "DriveComboBox1"})
        EXPECT_NE(form.findChild<QWidget*>(name), nullptr) << name;
}

// The working folder, not the program's folder (where the program file lies).
TEST_F(ProjectDirectoryFormTest, OpensAtTheWorkingFolderFirst)
{
    fs::create_directory(root + "/work");
    fs::create_directory(root + "/bin");
    ProgramDirectory = root + "/bin";
    const fs::path before = fs::current_path();
    fs::current_path(root + "/work");
    TProjectdirectory form;
    form.FormActivate();
    fs::current_path(before);
    EXPECT_EQ(ProjectParentDirectory, root + "/work");
    EXPECT_EQ(form.CurrentDirectory(), root + "/work");
    EXPECT_EQ(form.Actdirectory->text().toStdString(), "act.project: " + root + "/work");
}

// Started inside a project's ROHDATA folder, the window opens at the project; confirming the
// ROHDATA folder itself says that it is the project's folder first, and No makes nothing.
TEST_F(ProjectDirectoryFormTest, StartedInsideROHDATAItOpensAtTheProjectAndAsksBeforeAProjectInside)
{
    fs::create_directory(root + "/survey");
    CreateProjectSubdirectories(root + "/survey");
    const fs::path before = fs::current_path();
    fs::current_path(root + "/survey/ROHDATA");
    TProjectdirectory form;
    form.FormActivate();
    fs::current_path(before);
    EXPECT_EQ(form.CurrentDirectory(), root + "/survey");

    form.ShowDirectory(root + "/survey/ROHDATA");
    Dialogs().queueAnswer(mbNo);
    form.ConfirmProjectButtonClick();
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text, root + "/survey/ROHDATA is the ROHDATA folder of the project " + root +
                                                 "/survey - make it a project of its own (Yes), or choose the "
                                                 "project " +
                                                 root + "/survey (No)?");
    EXPECT_EQ(Dialogs().messages()[0].buttons, static_cast<MessageButtons>(mbYes | mbNo));
    EXPECT_FALSE(fs::exists(root + "/survey/ROHDATA/PROCDATA"));
    EXPECT_NE(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.CurrentDirectory(), root + "/survey");
    // The project itself is confirmed without a question.
    Dialogs().reset();
    form.ConfirmProjectButtonClick();
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_EQ(ProjectDirectory, root + "/survey");
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // Yes: the folder becomes a project of its own.
    form.setResult(QDialog::Rejected);
    form.ShowDirectory(root + "/survey/ROHDATA");
    Dialogs().queueAnswer(mbYes);
    Dialogs().queueAnswer(mbYes);
    form.ConfirmProjectButtonClick();
    EXPECT_EQ(ProjectDirectory, root + "/survey/ROHDATA");
    EXPECT_TRUE(fs::is_directory(root + "/survey/ROHDATA/PROCDATA"));
}

TEST_F(ProjectDirectoryFormTest, ConfirmingAProjectAsksForMissingSubfolders)
{
    fs::create_directory(root + "/LINE1");
    TProjectdirectory form;
    form.ShowDirectory(root + "/LINE1");

    Dialogs().queueAnswer(mbNo);
    form.ConfirmProjectButtonClick();
    EXPECT_EQ(ProjectDirectory, root + "/LINE1");
    EXPECT_EQ(ProjectParentDirectory, root);
    EXPECT_EQ(AsciiDirectory, root + "/LINE1/ASCII/");
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text, "Zozozor subdirectories not present - do you want to install them?");
    EXPECT_EQ(Dialogs().messages()[0].buttons, static_cast<MessageButtons>(mbYes | mbNo));
    EXPECT_FALSE(fs::exists(root + "/LINE1/ROHDATA"));
    EXPECT_EQ(form.result(), QDialog::Rejected);

    Dialogs().queueAnswer(mbYes);
    form.ConfirmProjectButtonClick();
    EXPECT_TRUE(fs::is_directory(root + "/LINE1/MODEL"));
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // A complete project is confirmed without a question.
    Dialogs().reset();
    form.setResult(QDialog::Rejected);
    form.ConfirmProjectButtonClick();
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(ProjectDirectoryFormTest, NewProjectIsCreatedWithItsSubfolders)
{
    TProjectdirectory form;
    form.ShowDirectory(root);
    answerInputDialog("NEWPROJ");
    form.CreateNewDirClick();
    EXPECT_EQ(ProjectDirectory, root + "/NEWPROJ");
    EXPECT_EQ(AsciiDirectory, root + "/NEWPROJ/ASCII/");
    EXPECT_TRUE(fs::is_directory(root + "/NEWPROJ/PROCDATA"));
    EXPECT_EQ(form.result(), QDialog::Accepted);

    // The same name again: the creation error, and the window stays open.
    form.setResult(QDialog::Rejected);
    form.ShowDirectory(root);
    answerInputDialog("NEWPROJ");
    form.CreateNewDirClick();
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text, "error during creating new project directory - please check");
    EXPECT_EQ(form.result(), QDialog::Rejected);

    // Cancel and an empty name do nothing.
    answerInputDialog(nullptr);
    form.CreateNewDirClick();
    answerInputDialog("");
    form.CreateNewDirClick();
    EXPECT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

} // namespace
