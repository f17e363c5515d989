// The commands of the trace-header table window driven through its controls: row commands,
// the interpolation between two chosen cells, the single-column box, the whole-file commands,
// the checks, the coordinate transformation and the graph of one column.

#include "TabellaTestSupport.h"
#include "picks/LineMap.h"
#include "picks/ui/IntChoiceForm.h"

#include "picks/CubeViewData.h"
#include "picks/ui/Cube3DForm.h"
#include "picks/ui/Rot3DView.h"

#include <QCoreApplication>

#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/SingleChartForm.h"
#include "platform/TextQuery.h"
#include "base/PrivateWorkPair.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>
#include <fstream>

namespace {

// Writes a small trace file whose header values follow a formula, opens the table window on it,
// works the controls and compares cells, messages or the stored file with results computed by
// hand. Grid rows and the trace index of the writing lambdas both start at 1, so cell(2, 5)
// belongs to trace 2. Answers, file choices and text replies must be queued or installed before
// the click that asks for them. Commands on the grid are checked through cell() or column(),
// commands on the file by reading the file again, because an edit reaches the disk only when
// something saves it.
class TabellaCommandsTest : public TabellaTest {
protected:
    // Returns the full path, so a call can stand directly inside queueFileChoice. The temporary
    // stream is closed at the end of its statement, which makes the text complete on disk before
    // the path is handed out; binary mode keeps the line ends as given.
    std::string writeText(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // One grid row per pair: source x, source y, target x, target y. These rows count from 0,
    // unlike those of the trace table. The grid takes ownership of the items. QString::number
    // keeps six significant digits by default, so longer coordinates would arrive rounded.
    void setPointPairs(const std::vector<std::array<double, 4>>& pairs)
    {
        for (std::size_t r = 0; r < pairs.size(); ++r)
            for (int c = 0; c < 4; ++c)
                form->ProjectiveTransformationStringGrid->setItem(
                    static_cast<int>(r), c, new QTableWidgetItem(QString::number(pairs[r][std::size_t(c)])));
    }
};

// --- Row commands -------------------------------------------------------------------------------

TEST_F(TabellaCommandsTest, XYExchangeTwiceRestoresTheFile)
{
    // Values such as 0.1 * i and 3.0 / 3 traces on have no exact short decimal form, so a cell
    // text that lost digits would show up in the byte comparison after saving.
    writeTraces(4, [](int i, TraceHeader& h) {
        h.ShotX = 0.1 * i, h.ShotY = 3.0 / i, h.ReceiverX = 512345.678901 + i, h.ReceiverY = -7.25 * i;
    });
    const std::string before = ReadWholeFile(data);
    open();
    form->ExchangeXandYCoordinates->click();
    // Trace 2 had shot y = 3.0 / 2 = 1.5 in column 3 and receiver x = 512345.678901 + 2 in column
    // 5; each now stands in its partner's column.
    EXPECT_EQ(cell(2, 2), "1.5");
    EXPECT_EQ(cell(2, 6), "512347.678901");
    form->ExchangeXandYCoordinates->click();
    form->SaveButton->click();
    EXPECT_EQ(ReadWholeFile(data), before);
}

TEST_F(TabellaCommandsTest, CorrectLateralOffsetTurnsTheReceiverOntoTheLine)
{
    // Receiver (-3, 4) lies sqrt(9 + 16) = 5 from the origin. The expected x is -5, on the same
    // side as the old x, and y becomes the shot's 0.
    writeTraces(1, [](int, TraceHeader& h) { h.ReceiverX = -3, h.ReceiverY = 4, h.ShotY = 0; });
    open();
    form->CorrectForLateralOffset->click();
    EXPECT_EQ(cell(1, 5), "-5");
    EXPECT_EQ(cell(1, 6), "0");
    EXPECT_EQ(cell(1, 3), "0");
    EXPECT_TRUE(form->TableChanged);
}

TEST_F(TabellaCommandsTest, ACellThatIsNoNumberStopsARowCommandWithTheConversionError)
{
    writeTraces(3, [](int i, TraceHeader& h) { h.ShotX = i, h.ShotY = 10 * i; });
    open();
    type(2, 2, "abc");
    form->ExchangeXandYCoordinates->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{"'abc' is not a valid floating point value"}));
    EXPECT_EQ(cell(1, 2), "10"); // row 1 changed before
    // Row 3 keeps its shot x of 3 instead of taking the shot y of 30: the command ends at the bad
    // row rather than skipping it, and row 1 is not rolled back.
    EXPECT_EQ(cell(3, 2), "3");
}

// --- Interpolation between two cells -------------------------------------------------------------

TEST_F(TabellaCommandsTest, InterpolatingBetweenTwoChosenCellsOfOneColumn)
{
    // The rows around the two end points hold 100 + i, so a row changed by mistake outside 3 to 7
    // would stand out.
    writeTraces(8, [](int i, TraceHeader& h) { h.Distance = i == 3 ? 10 : i == 7 ? 30 : 100 + i; });
    open();
    form->Interpolate->click();
    EXPECT_TRUE(form->InterpolationPending);
    select(3, 1);
    select(7, 1);
    EXPECT_FALSE(form->Interpolate->Down());
    // The step is (30 - 10) / (7 - 3) = 5, which gives 15, 20 and 25 for rows 4 to 6; the chosen
    // cells themselves stay.
    EXPECT_EQ(column(TableDistanceColumn), (std::vector<double>{101, 102, 10, 15, 20, 25, 30, 108}));
    // A second cell in another column changes nothing.
    form->Interpolate->click();
    select(1, 1);
    select(8, 2);
    EXPECT_EQ(messages(), (std::vector<std::string>{"interpolation only allowed within one column"}));
    EXPECT_EQ(column(TableDistanceColumn), (std::vector<double>{101, 102, 10, 15, 20, 25, 30, 108}));
    EXPECT_FALSE(form->Interpolate->Down());
    // Typing the first value while the button is down takes that cell.
    form->Interpolate->click();
    // The second cell may lie above the first: row 8 is now 0 and row 6 holds 25, so row 7 becomes
    // 12.5.
    type(8, 1, "0");
    select(6, 1);
    EXPECT_EQ(cell(7, 1), "12.5");
    // With the mouse, the current cell too can be the first.
    select(1, 1);
    // The cell was made current before the button went down, so choosing it again moves no
    // selection; the mouse click itself has to count. Row 2 then becomes (101 + 10) / 2 = 55.5.
    form->Interpolate->click();
    click(1, 1);
    click(3, 1);
    EXPECT_EQ(cell(2, 1), "55.5");
}

// --- The single-column box -----------------------------------------------------------------------

TEST_F(TabellaCommandsTest, TheRightButtonOpensTheColumnBoxOfTheCell)
{
    writeTraces(5, [](int i, TraceHeader& h) { h.ShotZ = 100 + i; });
    open();
    click(2, 4, Qt::RightButton);
    EXPECT_FALSE(form->Edit2Colums->isHidden());
    EXPECT_EQ(form->Edit2Colums->title().toStdString(), "edit shot-z");
    // The box remembers column and row of the clicked cell; its later commands work on that
    // column, and "take over for all" needs the row too.
    EXPECT_EQ(form->EditColumn, 4);
    EXPECT_EQ(form->EditRow, 2);
    click(1, 1, Qt::LeftButton);
    EXPECT_TRUE(form->Edit2Colums->isHidden());
}

TEST_F(TabellaCommandsTest, ReadFromFileFillsTheColumnFromTwoGivenRows)
{
    writeTraces(5, [](int i, TraceHeader& h) { h.ShotZ = 100 + i; });
    open();
    click(3, 4, Qt::RightButton);
    // Each line of the text is a row number and a value: row 2 gets 4 and row 4 gets 8.
    Dialogs().queueFileChoice({writeText("Z.TXT", "2 4\n4 8\n")});
    form->ReadFromFile2Colums->click();
    // The slope of (8 - 4) / (4 - 2) = 2 per row fills row 3 with 6 and also runs on beyond the
    // given rows, to 2 in row 1 and 10 in row 5; the end values are not held constant.
    EXPECT_EQ(column(TableShotZColumn), (std::vector<double>{2, 4, 6, 8, 10}));
    EXPECT_TRUE(form->Edit2Colums->isHidden());
    EXPECT_TRUE(form->TableChanged);
}

TEST_F(TabellaCommandsTest, AddConstantAndTakeOverForAll)
{
    writeTraces(3, [](int i, TraceHeader& h) { h.ReceiverZ = -i, h.ShotZ = 9; });
    open();
    click(2, 7, Qt::RightButton);
    // With this box checked, a change of the receiver column is carried over to the shot column of
    // the same axis.
    form->SmoothShotCoordinates->setChecked(true);
    std::string prompt;
    SetTextQueryResponder([&](const std::string&, const std::string& p, std::string& value) {
        prompt = p;
        value = "0.5";
        return true;
    });
    form->AddConstantValue->click();
    EXPECT_EQ(prompt, "enter constant value for addition");
    EXPECT_EQ(column(TableReceiverZColumn), (std::vector<double>{-0.5, -1.5, -2.5}));
    // The shot column receives the receiver's results. Had the constant been added to its own
    // values, it would read 9.5.
    EXPECT_EQ(column(TableShotZColumn), (std::vector<double>{-0.5, -1.5, -2.5}));
    // The value taken over is that of row 2, where the right button was pressed: -2 + 0.5 = -1.5.
    form->TakeOverForAll->click();
    EXPECT_EQ(column(TableReceiverZColumn), (std::vector<double>{-1.5, -1.5, -1.5}));
    SetTextQueryResponder([](const std::string&, const std::string&, std::string& value) {
        value = "one";
        return true;
    });
    form->AddConstantValue->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{"'one' is not a valid floating point value"}));
    EXPECT_EQ(column(TableReceiverZColumn), (std::vector<double>{-1.5, -1.5, -1.5}));
}

// --- Whole-file commands -------------------------------------------------------------------------

TEST_F(TabellaCommandsTest, ProjectOnXReversesABackwardLineFirst)
{
    // Receiver x runs 40, 30, 20, 10, so the line is backward. TimeCollect holds the original
    // trace number and tells afterwards where each trace came from.
    writeTraces(4, [](int i, TraceHeader& h) { h.ReceiverX = 50 - 10 * i, h.ReceiverY = 1, h.TimeCollect = i; });
    std::vector<std::string> prompts;
    SetTextQueryResponder([&](const std::string&, const std::string& p, std::string& value) {
        prompts.push_back(p);
        value = "0";
        return true;
    });
    open();
    form->ProjectOnXCoord->click();
    std::vector<float> samples;
    // The trace is read from disk because this command rewrites the file. Samples and header are
    // both checked, since a reversal has to move them together.
    const TraceHeader first = ReadTestTrace(data, 1, &samples);
    EXPECT_EQ(samples, (std::vector<float>{41, 42, 43, 44})); // formerly trace 4
    EXPECT_DOUBLE_EQ(first.TimeCollect, 4);
    EXPECT_EQ(prompts.size(), 1u);
    // The grid shows the file as it is now.
    EXPECT_EQ(cell(1, 10), "4");
    EXPECT_EQ(cell(4, 10), "1");
    // The grid was loaded anew from the file, so there is no unsaved edit.
    EXPECT_FALSE(form->TableChanged);
}

TEST_F(TabellaCommandsTest, ProjectOnXLeavesAForwardLineInItsOrder)
{
    // Receiver x rises 10, 20, 30, so trace 1 has to stay in front; its TimeCollect of 1 shows
    // that it did.
    writeTraces(3, [](int i, TraceHeader& h) { h.ReceiverX = 10 * i, h.TimeCollect = i; });
    SetTextQueryResponder([](const std::string&, const std::string&, std::string& value) {
        value = "0";
        return true;
    });
    open();
    form->ProjectOnXCoord->click();
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 1).TimeCollect, 1);
}

TEST_F(TabellaCommandsTest, FileCommandsRunTheirWorkersAndShowTheFileAsItIsThen)
{
    writeTraces(3, [](int i, TraceHeader& h) { h.ShotZ = i; });
    std::vector<std::string> calls;
    // The workers are replaced by recorders, so the test sees which file and switches the window
    // passes on, without the real calculation. They capture local variables by reference and may
    // be called only while this test runs.
    TraceHeaderWorkers.AssignShotGeometryFile = [&](bool&, const std::string& f, const std::string& g, bool write,
                                                    bool interpolate) {
        calls.push_back("geometry " + g + (write && interpolate ? " 1 1" : " ?"));
        EXPECT_EQ(f, data);
    };
    // The five digits are written in parameter order: shot, rec, useX, xz, along. This worker also
    // rewrites the data file with shot z = -i, so cell (3, 4) can read -3 only if the window loads
    // the file again after the call.
    TraceHeaderWorkers.ApplyTopographyFile = [&](bool&, const std::string&, const std::string& g, bool shot, bool rec,
                                                 bool useX, bool xz, bool along) {
        calls.push_back("topography " + g + " " + std::to_string(shot) + std::to_string(rec) + std::to_string(useX) +
                        std::to_string(xz) + std::to_string(along));
        // The file changes behind the table: the table shows it afterwards.
        WriteTestDataFile(data, 3, 3, 4, [](int i, TraceHeader& h, float*) { h.ShotZ = -i; });
    };
    open();
    // After the answer No there must be no geometry call: no file choice is queued for that click,
    // and the list below holds a single geometry entry, the one from the click answered with Yes.
    Dialogs().queueAnswer(mbNo);
    form->LoadFromAsciiFile->click();
    Dialogs().queueAnswer(mbYes);
    Dialogs().queueFileChoice({dir.file("G.DST")});
    form->LoadFromAsciiFile->click();
    // The two topography switches exclude each other. Checking the second clears the first, hence
    // the 1 for xz and the 0 for along at the end of "11110".
    form->TopographyAlongDistance->click();
    form->ApplyXZTopography->click();
    EXPECT_FALSE(form->TopographyAlongDistance->isChecked());
    Dialogs().queueFileChoice({dir.file("T.TOP")});
    form->TopographyXZValues->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"geometry " + dir.file("G.DST") + " 1 1",
                                               "topography " + dir.file("T.TOP") + " 11110"}));
    EXPECT_EQ(cell(3, 4), "-3");
    // The second borehole file is needed.
    Dialogs().queueFileChoice({dir.file("SHOT.TXT")});
    // One choice is queued, for the shot borehole. The request for the receiver borehole file
    // finds none, and the command ends with the message.
    form->Crosshole_ApplyBoreholeDeviations->click();
    EXPECT_EQ(messages().back(), "2 borehole deviation files must be loaded");
    EXPECT_EQ(Dialogs().fileRequests().back().title, "choose receiver borehole file");
    EXPECT_EQ(Dialogs().fileRequests().back().initialDirectory, dir.path().string());
}

TEST_F(TabellaCommandsTest, SaveOnAsciiFileWritesAShotGeometryFile)
{
    writeTraces(2, [](int i, TraceHeader& h) { h.Distance = i; });
    open();
    Dialogs().queueFileChoice({dir.file("OUT.TXT")});
    form->SaveOnAsciiFile->click();
    // The chosen name was OUT.TXT, but the text is written to OUT.dst: the extension is replaced.
    const std::string text = ReadWholeFile(dir.file("OUT.dst"));
    // The 26 characters are the leading 1, two blanks, the value with 14 decimals and a four-digit
    // exponent, and a blank.
    EXPECT_EQ(text.substr(0, 26), "1  1.00000000000000E+0000 ");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(TabellaCommandsTest, ViewGeometryOpensTheLineMapAndTheCubeView)
{
    writeTraces(3, [](int i, TraceHeader& h) { h.ReceiverX = i; });
    open();
    // This edit is not saved. It separates the table from the stored file, so the copy must hold
    // 20 while the data file keeps 2.
    type(2, 5, "20");
    form->ViewGeometry->click();
    // The line map opens in its geometry mode on the copy; no receiver lies at (0, 0).
    EXPECT_TRUE(messages().empty());
    ASSERT_NE(IntChoiceForm, nullptr);
    EXPECT_EQ(LineMapMode, 7);
    EXPECT_EQ(IntChoiceForm->windowTitle().toStdString(), "show shot/receiver geometry");
    ASSERT_EQ(LineMapInputList.size(), 1u);
    EXPECT_EQ(LineMapInputList[0].Name, "DUMMYDAT.DAT");
    // The copy holds the table, the data file is as stored.
    EXPECT_DOUBLE_EQ(ReadTestTrace(dir.file("DUMMYDAT.DAT"), 2).ReceiverX, 20);
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 2).ReceiverX, 2);
    EXPECT_EQ(SlotFileName[1], data);
    // "3D-view of boreholes" opens the cube view with a shot and a receiver mark per trace.
    form->Borehole_3DView->click();
    ASSERT_NE(Cube3DForm, nullptr);
    EXPECT_TRUE(form->Borehole_3DView->Down());
    EXPECT_EQ(CubeViewMode, 4);
    EXPECT_EQ(Cube3DForm->Rot3D->MarkCount(), 6);
    // Closing the view releases the button; the view is freed.
    Cube3DForm->close();
    EXPECT_FALSE(form->Borehole_3DView->Down());
    // Closing only posts the deletion of the form. No event loop runs in the test, so the posted
    // deletions are delivered by hand before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Cube3DForm, nullptr);
    // Releasing the button closes the view.
    form->Borehole_3DView->click();
    ASSERT_NE(Cube3DForm, nullptr);
    form->Borehole_3DView->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Cube3DForm, nullptr);
}

// The geometry copy is written and read back under names of the window's own and put in place in
// the project as a whole pair: another window writing the copy meanwhile (a seam just before the
// table goes into it) changes nothing of this window's copy, and links planted at the copy's names
// are replaced themselves, their targets kept. No work file of the window is left.
TEST_F(TabellaCommandsTest, TheGeometryCopyIsTheWindowsOwnAndNeverWrittenThroughALink)
{
    // Receiver x equals the trace number, so no receiver lies at 0 and the check for zero
    // coordinates adds no message.
    writeTraces(3, [](int i, TraceHeader& h) { h.ReceiverX = i; });
    const std::string victim = writeText("outside.txt", "keep");
    // Both names of the pair lead to the same outside file; writing through either link would
    // change its text.
    for (const char* name : {"DUMMYDAT.DAT", "DUMMYDAT.PAR"}) std::filesystem::create_symlink(victim, dir.file(name));
    open();
    type(2, 5, "20");
    int seams = 0;
    // Called when the window's work file is about to be read, which is the moment another window
    // could get in between.
    StepWorkFileReading = [&](const std::string& work) {
        ++seams;
        EXPECT_NE(work, dir.file("DUMMYDAT.DAT"));
        // The link has to go before the text is written. An output stream follows links, so
        // without this line the test itself would overwrite the outside file.
        std::filesystem::remove(dir.file("DUMMYDAT.DAT"));
        writeText("DUMMYDAT.DAT", "another window's copy");
    };
    form->ViewGeometry->click();
    // The hook is global and refers to local variables of this test, so it is cleared before they
    // go out of scope.
    StepWorkFileReading = nullptr;
    // Proves that the interference took place; without the count the test could pass with the hook
    // never called.
    EXPECT_EQ(seams, 1);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(ReadWholeFile(victim), "keep");
    for (const char* name : {"DUMMYDAT.DAT", "DUMMYDAT.PAR"})
        EXPECT_FALSE(std::filesystem::is_symlink(dir.file(name))) << name;
    EXPECT_DOUBLE_EQ(ReadTestTrace(dir.file("DUMMYDAT.DAT"), 2).ReceiverX, 20);
    EXPECT_DOUBLE_EQ(ReadTestTrace(dir.file("DUMMYDAT.DAT"), 3).ReceiverX, 3);
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = entry.path().filename().string();
        // Names with a tilde or beginning with "DUMMYDAT-" count as work files. The finished pair
        // has a dot after DUMMYDAT and is not matched.
        if (name.find("~") != std::string::npos || name.rfind("DUMMYDAT-", 0) == 0) left.push_back(name);
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

// --- Checks and smoothing -------------------------------------------------------------------------

TEST_F(TabellaCommandsTest, CheckReceiversFlagsBreakoutsAndRepairsThemOnYes)
{
    // Trace 4 is the one off the line. The steps into and out of it are 28 and 26, against 1
    // elsewhere.
    writeReceivers({0, 1, 2, 30, 4, 5});
    open(2);
    form->CheckRecCoordinatesFactor->setValue(2);
    std::vector<std::string> listed;
    Dialogs().queueAnswer(mbYes);
    form->CheckRecCoordinates->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{"do you wish to interpolate the found coordinates"}));
    // One heading and one line for each of the two reported traces.
    EXPECT_EQ(form->ListBox1->count(), 3);
    EXPECT_EQ(form->ListBox1->item(0)->text().toStdString(), "2 wrong coordinates found for tracenumber: ");
    EXPECT_TRUE(form->ListBox1->isHidden());
    // Trace 4 is put back on the line between its neighbours, (2 + 4) / 2 = 3, and the good values
    // come out unchanged.
    EXPECT_EQ(column(TableReceiverXColumn), (std::vector<double>{0, 1, 2, 3, 4, 5}));
    EXPECT_TRUE(form->TableChanged);
}

TEST_F(TabellaCommandsTest, SmoothingKeepsAStraightTrackAndShowsTheGeometryCopy)
{
    // With equal steps the mean of a symmetric window is the middle value itself, so smoothing
    // must leave the track as it is, the rows at both ends included.
    writeReceivers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    open();
    form->SmoothReceiverCoordinatesEdit->setValue(4);
    form->SmoothReceiverCoordinates->click();
    EXPECT_EQ(column(TableReceiverXColumn), (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The map shows the smoothed copy beside the stored one; trace 1 lies at (0, 0).
    EXPECT_EQ(messages(), (std::vector<std::string>{"0 values for traceheadercoordinates found"}));
    EXPECT_EQ(LineMapInputList.size(), 2u);
    EXPECT_EQ(CurrentLineCount, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("DUMMYDA1.DAT")));
    EXPECT_EQ(SlotFileName[2], dir.file("DUMMYDA1.DAT"));
    // Spin 1: a window of one row changes nothing, a zigzag included.
    writeReceivers({0, 3, 0, 3, 0});
    // The file was written again, but the grid still holds the ten former receivers; opening anew
    // loads the five of the zigzag.
    open();
    form->SmoothReceiverCoordinatesEdit->setValue(1);
    form->SmoothReceiverCoordinates->click();
    EXPECT_EQ(column(TableReceiverXColumn), (std::vector<double>{0, 3, 0, 3, 0}));
}

TEST_F(TabellaCommandsTest, TimeSortingReportsOneEntryAndZeroesItsRows)
{
    // The times are 1, 3, 2, with a single descent from trace 2 to trace 3.
    writeTraces(3, [](int i, TraceHeader& h) { h.TimeCollect = i == 2 ? 3 : i == 3 ? 2 : 1; });
    open();
    Dialogs().queueAnswer(mbYes);
    form->CheckSortingByTimes->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{"1 entries not in ascending order - set to 0?"}));
    // The message counts the one descent, but both rows of it are set to 0, since the order alone
    // does not tell which of the two times is wrong.
    EXPECT_EQ(column(TableTimeCollectColumn), (std::vector<double>{1, 0, 0}));
}

// --- Coordinate transformation ----------------------------------------------------------------------

TEST_F(TabellaCommandsTest, FourPointPairsMoveTheShotsAndReceivers)
{
    writeTraces(2, [](int i, TraceHeader& h) { h.ShotX = 0.5, h.ShotY = 0.5, h.ReceiverX = i - 1, h.ReceiverY = 1; });
    open();
    form->CoordinateTransformation->click();
    EXPECT_FALSE(form->CoordinateTransformationGroupBox->isHidden());
    // The third choice works with point pairs, so their box appears and the UTM settings
    // disappear.
    form->TransformationRadioGroup1->SetItemIndex(2);
    EXPECT_FALSE(form->ProjectiveTransformationGroupBox->isHidden());
    EXPECT_TRUE(form->UTMPanel->isHidden());
    // The unit square goes to a square of side 2 at (10, 20), that is x' = 10 + 2x and y' = 20 +
    // 2y. The shot (0.5, 0.5) lands on (11, 21) and the second receiver (1, 1) on (12, 22).
    setPointPairs({{0, 0, 10, 20}, {1, 0, 12, 20}, {1, 1, 12, 22}, {0, 1, 10, 22}});
    form->StartCoordinateTransformation->click();
    EXPECT_EQ(cell(1, 2), "11");
    EXPECT_EQ(cell(1, 3), "21");
    EXPECT_EQ(cell(2, 5), "12");
    EXPECT_EQ(cell(2, 6), "22");
    EXPECT_TRUE(form->CoordinateTransformationGroupBox->isHidden());
    EXPECT_FALSE(form->CoordinateTransformation->Down());
}

TEST_F(TabellaCommandsTest, CollinearReferencePointsChangeNothing)
{
    writeTraces(1, [](int, TraceHeader& h) { h.ShotX = 0.5, h.ShotY = 0.5; });
    open();
    form->CoordinateTransformation->click();
    form->TransformationRadioGroup1->SetItemIndex(2);
    // The sources (0, 0), (1, 1) and (2, 2) lie on one line. A plane projective transformation
    // needs four points of which no three are collinear.
    setPointPairs({{0, 0, 10, 20}, {1, 1, 12, 20}, {2, 2, 12, 22}, {0, 1, 10, 22}});
    form->StartCoordinateTransformation->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "plane projective transformation could not be performed - please check the 4 reference points"}));
    EXPECT_EQ(cell(1, 2), "0.5");
    // After a failure the box stays open with its points, whereas a successful run closes it and
    // releases the button.
    EXPECT_FALSE(form->CoordinateTransformationGroupBox->isHidden());
}

TEST_F(TabellaCommandsTest, PointPairsLoadFromAFile)
{
    writeTraces(1, [](int, TraceHeader&) {});
    open();
    form->TransformationRadioGroup1->SetItemIndex(2);
    Dialogs().queueFileChoice({writeText("PAIRS.TXT", "0 0 10 20\n1 0 12.5 20\n")});
    form->ProjectiveTransformationLoadPoints->click();
    EXPECT_EQ(form->ProjectiveTransformationStringGrid->item(1, 2)->text().toStdString(), "12.5");
    // The file has two lines, which fill rows 0 and 1; the next row gets no items at all, so the
    // grid returns a null pointer for it.
    EXPECT_EQ(form->ProjectiveTransformationStringGrid->item(2, 0), nullptr);
}

TEST_F(TabellaCommandsTest, UTMConversionsRunOnTheFileWithTheBoxsSettings)
{
    writeTraces(2, [](int i, TraceHeader& h) { h.ReceiverX = 47 + i; });
    std::vector<std::string> methods;
    // Records the method name and checks the settings at the moment of the call. The settings
    // reach the worker through globals, so they must be set before it runs; the checks apply to
    // both conversions below.
    TraceHeaderWorkers.ApplyTraceHeaderUpdate = [&](const std::string& f, const std::string& m, bool&, float, float,
                                                    float, float, int) {
        methods.push_back(m);
        EXPECT_EQ(f, data);
        EXPECT_EQ(TraceHeaderUTMConversionZoneIndex, 1);
        EXPECT_EQ(TraceHeaderUTMZoneText, "utm32n");
        EXPECT_EQ(TraceHeaderUTMLatitudeIndex, 1);
        EXPECT_EQ(TraceHeaderUTMConversionDegreeIndex, 1);
        // The grid was saved before.
        EXPECT_DOUBLE_EQ(ReadTestTrace(data, 1).ReceiverX, 7);
        TraceHeaderUTMZoneText = "utm33n";
    };
    open();
    // Stays unsaved until the conversion starts. The worker reads the file, so the window has to
    // store the grid first or the 7 would be lost.
    type(1, 5, "7");
    form->CoordinateTransformation->click();
    form->TransformationRadioGroup1->SetItemIndex(1);
    // This choice sets the zone selector to 1 and locks it. Going back to choice 0 unlocks it but
    // leaves the 1 in place.
    EXPECT_EQ(form->UTMConversionZone->ItemIndex(), 1);
    EXPECT_FALSE(form->UTMConversionZone->isEnabled());
    form->UTMComboBox->setEditText("utm32n");
    form->UTMLatitudeCoordinate->SetItemIndex(1);
    form->UTMConversionDegree->SetItemIndex(1);
    form->StartCoordinateTransformation->click();
    form->CoordinateTransformation->click();
    form->TransformationRadioGroup1->SetItemIndex(0);
    EXPECT_TRUE(form->UTMConversionZone->isEnabled());
    EXPECT_EQ(form->UTMConversionZone->ItemIndex(), 1);
    form->StartCoordinateTransformation->click();
    EXPECT_EQ(methods, (std::vector<std::string>{"UTM-DEGREE-conversion", "UTM-conversion"}));
    // The zone the conversion used.
    EXPECT_EQ(form->UTMComboBox->currentText().toStdString(), "utm33n");
    EXPECT_FALSE(form->TableChanged);
}

// --- The graph of one column ----------------------------------------------------------------------

class SingleChartTest : public TabellaCommandsTest {
protected:
    // The right click in row 1 chooses the column, and the button then opens its graph. EXPECT is
    // used because googletest allows ASSERT only in functions that return void. The reference ends
    // with the form, once the button is released and the posted deletion has run.
    TSingleChartForm& openGraph(int graphColumn)
    {
        click(1, graphColumn, Qt::RightButton);
        form->ViewColumn->click();
        EXPECT_NE(form->SingleChartForm, nullptr);
        return *form->SingleChartForm;
    }
};

TEST_F(SingleChartTest, TheGraphShowsTheColumnAgainstThePosition)
{
    writeTraces(5, [](int i, TraceHeader& h) { h.ReceiverZ = i * i; });
    open();
    TSingleChartForm& chart = openGraph(7);
    EXPECT_TRUE(chart.isVisible());
    EXPECT_EQ(chart.windowTitle().toStdString(), "view graph traceheader coordinate");
    EXPECT_EQ(chart.ActualChart->chart()->title().toStdString(), "rec.-z");
    // Six values for five traces: index 0 is a filler, so that ColumnValues[i] belongs to trace i.
    EXPECT_EQ(chart.ColumnValues, (std::vector<double>{0, 1, 4, 9, 16, 25}));
    EXPECT_TRUE(form->TableChanged);
    // Takes chart coordinates, not pixels, so the text can be compared exactly.
    chart.ActualChartMouseMoveInChart(1.25, 3.5);
    EXPECT_EQ(chart.MouseCoordinates->text().toStdString(), "x: 1.25   y: 3.5");
    // Releasing the button closes the graph.
    form->ViewColumn->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(form->SingleChartForm, nullptr);
}

TEST_F(SingleChartTest, APickedLineGoesIntoTheTable)
{
    writeTraces(6, [](int, TraceHeader& h) { h.ShotX = 9; });
    open();
    TSingleChartForm& chart = openGraph(2);
    chart.Interpolate->click();
    // Chart position 0 is trace 1. The picks (0, 1) and (3, 4) therefore mean traces 1 and 4, and
    // the line between them writes 1, 2, 3, 4; traces 5 and 6 keep their 9.
    chart.ActualChartMouseDown(Qt::LeftButton, 0, 1);
    EXPECT_EQ(chart.InterpolateGroupBox->ItemIndex(), 1);
    chart.ActualChartMouseDown(Qt::LeftButton, 3, 4);
    EXPECT_EQ(column(TableShotXColumn), (std::vector<double>{1, 2, 3, 4, 9, 9}));
    EXPECT_EQ(chart.InterpolateGroupBox->ItemIndex(), 0);
    EXPECT_FALSE(chart.Interpolate->Down());
    // Two picks in one trace write nothing.
    chart.Interpolate->click();
    // Both positions are cut down to 4, which is trace 5. Rounding would send 4.6 to trace 6 and
    // make two different traces of them.
    chart.ActualChartMouseDown(Qt::LeftButton, 4.1, 0);
    chart.ActualChartMouseDown(Qt::LeftButton, 4.6, 100);
    EXPECT_EQ(column(TableShotXColumn), (std::vector<double>{1, 2, 3, 4, 9, 9}));
}

TEST_F(SingleChartTest, PicksWithTheMouseOnTheChart)
{
    writeTraces(6, [](int, TraceHeader& h) { h.ShotY = 10; });
    open();
    TSingleChartForm& chart = openGraph(3);
    // The column is 10 throughout and would leave the value axis without a useful range. The
    // change is made in the chart's own values, and the chart is drawn again before any pixel
    // position is computed from it.
    chart.ColumnValues[1] = 0; // a range to pick in
    chart.ShowSingleChart();
    chart.Interpolate->click();
    // A graphics view receives its mouse events through the viewport, so the clicks are sent there
    // and not to the view itself.
    QWidget* view = chart.ActualChart->viewport();
    QTest::mouseClick(view, Qt::LeftButton, {}, chart.ActualChart->PixelAt({0.2, 2}));
    QTest::mouseClick(view, Qt::LeftButton, {}, chart.ActualChart->PixelAt({4.2, 6}));
    // Positions 0.2 and 4.2 fall in traces 1 and 5, with values 2 and 6, so trace i gets about 1 +
    // i. The tolerance covers the rounding of the clicks to whole pixels.
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(number(i, TableShotYColumn), 1.0 + i, 0.2) << i;
    EXPECT_DOUBLE_EQ(number(6, TableShotYColumn), 10);
}

TEST_F(SingleChartTest, SmoothingTheGraphSmoothsTheColumn)
{
    writeTraces(5, [](int i, TraceHeader& h) { h.ReceiverZ = i % 2 ? 0 : 3, h.ShotZ = 8; });
    open();
    form->SmoothShotCoordinates->setChecked(true);
    TSingleChartForm& chart = openGraph(7);
    chart.SmoothFactorValue->setValue(2);
    chart.Smooth->click();
    // The input is 0, 3, 0, 3, 0 and the end rows stay. The mean of three takes the already
    // smoothed value of the row before: (0 + 3 + 0) / 3 = 1, then (1 + 0 + 3) / 3 = 4/3, then (4/3
    // + 3 + 0) / 3 = 13/9. Means of the original values alone would give 1, 2, 1.
    const double expected[] = {0, 1, 4.0 / 3, 13.0 / 9, 0};
    for (int i = 1; i <= 5; ++i) {
        EXPECT_NEAR(number(i, TableReceiverZColumn), expected[i - 1], 1e-12) << i;
        EXPECT_NEAR(number(i, TableShotZColumn), expected[i - 1], 1e-12) << i;
    }
}

} // namespace

// --- The line map of "view rec. geometry" --------------------------------------------------------

TEST_F(TabellaCommandsTest, MapClicksSelectAndInterpolateTableRows)
{
    writeTraces(6, [](int i, TraceHeader& h) {
        h.ReceiverX = 10.0 * (i - 1), h.ReceiverY = 5, h.Distance = i;
    });
    open();
    type(2, TableShotZColumn, "1");
    type(5, TableShotZColumn, "2.5");
    type(5, TableReceiverYColumn, "8");
    // Lies between the two rows clicked later, so the interpolation has to overwrite it with 6.
    type(3, TableReceiverYColumn, "99");
    form->ViewGeometry->click();
    ASSERT_NE(IntChoiceForm, nullptr);
    // The pixel functions used below depend on the map's scale, which is set once the map has been
    // drawn.
    ASSERT_GT(LineMapScaleX, 0.0);
    // Without the interpolation a click only selects the nearest receiver's row (x 30: row 4).
    IntChoiceForm->Image1MouseDown(LineMapPixelX(31), LineMapPixelY(5));
    QModelIndexList rows = form->StringGrid1->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    // The selection model counts from 0, so index 3 is table row 4.
    EXPECT_EQ(rows.front().row(), 3);
    // The table's interpolation: first click row 2, second click row 5.
    form->InterpolateAll->setChecked(true);
    form->Interpolate->click();
    ASSERT_TRUE(form->InterpolationPending);
    IntChoiceForm->Image1MouseDown(LineMapPixelX(10), LineMapPixelY(5));
    EXPECT_FALSE(form->InterpolationPending);
    // InterpolationRow counts from 1 like the table rows; the first click stores it and ends the
    // waiting state.
    EXPECT_EQ(form->InterpolationRow, 2);
    IntChoiceForm->Image1MouseDown(LineMapPixelX(40), LineMapPixelY(8));
    // cell(c, h) = cell(c, 2) + (cell(c, 5) - cell(c, 2)) (h - 2) / 3.
    EXPECT_EQ(column(TableReceiverYColumn), (std::vector<double>{5, 5, 6, 7, 8, 5}));
    // From 1 in row 2 to 2.5 in row 5 the step is 1.5 / 3 = 0.5; rows 1 and 6 lie outside and keep
    // their 0.
    EXPECT_EQ(column(TableShotZColumn), (std::vector<double>{0, 1, 1.5, 2, 2.5, 0}));
    // Receiver x and distance are interpolated as well, but they already rise evenly and so come
    // out the same.
    EXPECT_EQ(column(TableReceiverXColumn), (std::vector<double>{0, 10, 20, 30, 40, 50}));
    EXPECT_EQ(column(TableDistanceColumn), (std::vector<double>{1, 2, 3, 4, 5, 6}));
    EXPECT_FALSE(form->Interpolate->Down());
    EXPECT_TRUE(form->TableChanged);
    // The map was opened again on the rewritten copy.
    EXPECT_DOUBLE_EQ(ReadTestTrace(dir.file("DUMMYDAT.DAT"), 3).ReceiverY, 6);
}
