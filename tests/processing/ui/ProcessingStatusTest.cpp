#include "processing/ProcessingRunState.h"
#include "processing/ui/ProcessingStatus.h"

#include "base/SharedState.h"
#include "state/PlotSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ProcessingStatusWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        StatusLineIndex = 0;
        SetProgressReporter(&window);
    }
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        StatusLineIndex = 0;
    }
    std::vector<std::string> lines() const { return window.Memo1->Lines(); }

    TProcessingStatus window;
};

TEST_F(ProcessingStatusWindow, HasItsControlsAndShrinksAroundThemAtCreation)
{
    EXPECT_EQ(window.objectName(), "ProcessingStatus");
    EXPECT_EQ(window.windowTitle(), "ProcessingStatus");
    EXPECT_EQ(window.findChild<QProgressBar*>("ProgressBar1"), window.ProgressBar1);
    EXPECT_EQ(window.findChild<TMemo*>("Memo1"), window.Memo1);
    EXPECT_EQ(window.findChild<QPushButton*>("CancelButton"), window.CancelButton);
    EXPECT_EQ(window.CancelButton->text(), "Cancel");
    EXPECT_EQ(window.ProgressBar1->minimum(), 0);
    EXPECT_EQ(window.ProgressBar1->maximum(), 100);
    EXPECT_EQ(lines(), (std::vector<std::string>{"Memo", "1"}));
    // The client area ends 2 pixels right of the memo and 2 pixels below the Cancel button.
    EXPECT_EQ(window.width(), 472);
    EXPECT_EQ(window.height(), 217);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ProcessingStatusWindow, CancelSetsTheFlagAndNothingElse)
{
    window.Memo1->ClearLines();
    window.Memo1->AddLine("working");
    CancelRequested = false;
    window.CancelButton->click();
    EXPECT_TRUE(CancelRequested);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(lines(), (std::vector<std::string>{"working"}));
    // A click while nothing runs stays until an operation clears the flag.
    window.CancelButton->click();
    EXPECT_TRUE(CancelRequested);
}

TEST_F(ProcessingStatusWindow, AnOperationDrivesBarAndStatusLinesThroughTheProgressChannel)
{
    ProgressBegin(120, 50);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.ProgressBar1->maximum(), 120);
    EXPECT_EQ(window.ProgressBar1->value(), 0);

    ProgressClearLines();
    ProgressAddLine("heading");
    StatusLineIndex = 1;
    ProgressReplaceLine(StatusLineIndex, "process trace no: 50 of 120");
    ProgressStepIt();
    ProgressReplaceLine(StatusLineIndex, "process trace no: 100 of 120");
    ProgressStepIt();
    EXPECT_EQ(lines(), (std::vector<std::string>{"heading", "process trace no: 100 of 120"}));
    EXPECT_EQ(window.ProgressBar1->value(), 100);
    ProgressStepIt(); // never beyond the maximum
    EXPECT_EQ(window.ProgressBar1->value(), 120);
    ProgressSetPosition(7);
    EXPECT_EQ(window.ProgressBar1->value(), 7);

    // A Cancel click is seen at the next pump.
    CancelRequested = false;
    QMetaObject::invokeMethod(window.CancelButton, "click", Qt::QueuedConnection);
    EXPECT_FALSE(CancelRequested);
    PumpEvents();
    EXPECT_TRUE(CancelRequested);

    ProgressEnd();
    EXPECT_FALSE(window.isVisible());
}

// Each run starts with empty text: neither the form's design text nor the last run's lines
// stay when a run begins; lines written before the bar starts belong to the run.
TEST_F(ProcessingStatusWindow, EachRunStartsWithEmptyText)
{
    ProgressBegin(10, 1);
    EXPECT_TRUE(lines().empty());
    ProgressAddLine("first run");
    ProgressEnd();
    EXPECT_EQ(lines(), (std::vector<std::string>{"first run"}));

    ProgressAddLine("heading of the second run");
    ProgressBegin(10, 1);
    ProgressAddLine("trace 1");
    EXPECT_EQ(lines(), (std::vector<std::string>{"heading of the second run", "trace 1"}));
    ProgressEnd();

    ProgressBegin(10, 1);
    EXPECT_TRUE(lines().empty());
    ProgressEnd();
}

TEST_F(ProcessingStatusWindow, ProgressLinesDeletingTheLastLineReplaceTheHeadingsLastLine)
{
    ProgressClearLines();
    ProgressAddLine("a");
    ProgressAddLine("b");
    window.Memo1->DeleteLine(window.Memo1->LineCount() - 1);
    ProgressAddLine("progress 1");
    EXPECT_EQ(lines(), (std::vector<std::string>{"a", "progress 1"}));
    // Deleting a line that does not exist deletes nothing.
    ProgressReplaceLine(5, "progress 2");
    EXPECT_EQ(lines(), (std::vector<std::string>{"a", "progress 1", "progress 2"}));
}

TEST_F(ProcessingStatusWindow, ShowProcessingFilesWritesTheThreeLineHeading)
{
    ProcessingLabel = "12345678901234567890"; // 20 characters stand whole
    SlotFileName[1] = "/p/ROHDATA/LINE1.DAT";
    StepResultDataFilePath = "/p/PROCDATA/LINE1.03T";

    window.Memo1->ClearLines();
    StatusLineIndex = 4;
    ShowProcessingFiles(false);
    EXPECT_EQ(lines(), (std::vector<std::string>{"data-processing: 12345678901234567890",
                                                 "input file: /p/ROHDATA/LINE1.DAT",
                                                 "output file: /p/PROCDATA/LINE1.03T"}));
    EXPECT_EQ(StatusLineIndex, 7);

    // The sequence runner's line first, then the heading below it.
    window.Memo1->ClearLines();
    ProgressAddLine("processing file 1 of 2 files");
    StatusLineIndex = 1;
    ShowProcessingFiles(false);
    EXPECT_EQ(window.Memo1->LineCount(), 4);
    EXPECT_EQ(window.Memo1->Line(1), "data-processing: 12345678901234567890");
    EXPECT_EQ(StatusLineIndex, 4);

    ShowProcessingFiles(true);
    EXPECT_EQ(window.Memo1->LineCount(), 3);
    EXPECT_EQ(StatusLineIndex, 3);
}

TEST(ProcessingStatusChannel, TheWindowUninstallsItselfWhenFreed)
{
    {
        TProcessingStatus window;
        SetProgressReporter(&window);
        EXPECT_EQ(&Progress(), &window);
    }
    EXPECT_NO_THROW(ProgressAddLine("after the window"));
}

} // namespace

// While a step runs, closing the window (its frame or Escape) cancels the step, and the window
// stays with the step's progress until the step ends; outside a step it closes as before.
TEST_F(ProcessingStatusWindow, ClosingTheWindowDuringAStepCancelsIt)
{
    struct Case {
        const char* name;
        bool step;
        bool escape; // else the frame's close
    } cases[] = {{"frame during a step", true, false},
                 {"Escape during a step", true, true},
                 {"frame outside a step", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CancelRequested = false;
        const bool stepBefore = StepRunning;
        StepRunning = c.step;
        window.begin(10, 1);
        ASSERT_TRUE(window.isVisible());
        if (c.escape) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&window, &escape);
        } else {
            window.close();
        }
        EXPECT_EQ(CancelRequested, c.step);
        EXPECT_EQ(window.isVisible(), c.step);
        // The step's end closes the window.
        window.end();
        EXPECT_FALSE(window.isVisible());
        StepRunning = stepBefore;
        CancelRequested = false;
    }
}
