// The trace-header table window: what it shows of a file, saving (whole or not at all), the
// file-header box of shot data and its two updates, the close question, the crosshole layout,
// and its two openers (the trace-header window's "tabella" and the import of shot data).

#include "TabellaTestSupport.h"

#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "import/ui/DataImportTestSupport.h"
#include "platform/SystemWrites.h"
#include "base/FileNames.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

namespace {

class TraceHeaderTabellaFormTest : public TabellaTest {};

TEST_F(TraceHeaderTabellaFormTest, ColumnsFollowTheSampleFormat)
{
    struct Case {
        int format, columns;
    };
    for (const Case c : {Case{0, 9}, Case{1, 9}, Case{2, 11}, Case{3, 11}}) {
        writeTraces(3, [](int i, TraceHeader& h) { h.Distance = i; }, c.format);
        open();
        EXPECT_EQ(grid()->columnCount(), c.columns) << c.format;
        EXPECT_EQ(grid()->headerData(c.columns - 1, Qt::Horizontal).toString().toStdString(),
                  c.columns == 9 ? "time delay" : "time collect");
        EXPECT_EQ(cell(2, 1), "2");
        EXPECT_EQ(form->windowTitle().toStdString(), "edit trace header coordinates for " + data);
    }
}

// Cells show a stored value by the shortest text that reads back as it: the single floats of an
// old record without their noise (0.05 so stored is 0.0500000007451 widened), a northing the
// single holds as 5140493.5 as that, and a new record's doubles in their own digits.
TEST_F(TraceHeaderTabellaFormTest, CellsShowStoredValuesWithoutFloatNoise)
{
    struct Case {
        int format;
        const char *distance, *northing, *easting;
    };
    for (const Case c : {Case{0, "0.05", "5140493.5", "556465.5625"}, Case{1, "0.05", "5140493.5", "556465.5625"},
                         Case{3, "0.05", "5140493.63", "556465.56"}}) {
        SCOPED_TRACE(c.format);
        writeTraces(3, [](int i, TraceHeader& h) {
            h.Distance = 0.05 * (i - 1);
            h.ReceiverX = 556465.56, h.ReceiverY = 5140493.63;
        }, c.format);
        open();
        EXPECT_EQ(cell(2, TableDistanceColumn), c.distance);
        EXPECT_EQ(cell(2, TableReceiverYColumn), c.northing);
        EXPECT_EQ(cell(2, TableReceiverXColumn), c.easting);
    }
}

TEST_F(TraceHeaderTabellaFormTest, TheNonEquidistantSpreadAddsTheIntervalColumn)
{
    writeTraces(3, [](int, TraceHeader&) {});
    ReceiverIntervals[2] = 2.5;
    open();
    const int width = form->width();
    form->NonEquidistantSpread->click();
    ASSERT_EQ(grid()->columnCount(), 12);
    EXPECT_EQ(grid()->headerData(11, Qt::Horizontal).toString().toStdString(), "rec.interval");
    EXPECT_EQ(cell(2, 11), "2.5");
    EXPECT_FALSE(form->RecEndEdit->isEnabled());
    EXPECT_GT(form->width(), width);
    // The first receiver has no interval.
    type(1, 11, "7");
    EXPECT_EQ(cell(1, 11), "0");
    form->UpdateOnlyShotCoordinates->click();
    EXPECT_FALSE(form->NonEquidistantSpread->isChecked());
    EXPECT_EQ(grid()->columnCount(), 11);
    EXPECT_FALSE(form->RecStartEdit->isEnabled());
    EXPECT_TRUE(UpdateOnlyShotCoordinatesChecked);
}

TEST_F(TraceHeaderTabellaFormTest, AShortFileShowsBlankRowsAndSavesOnlyItsTraces)
{
    writeTraces(5, [](int i, TraceHeader& h) {
        h.ShotX = i, h.ReceiverX = 10 * i, h.ReceiverY = 4, h.TimeCollect = 100 + i;
    });
    const auto size = std::filesystem::file_size(data);
    open();
    EXPECT_EQ(grid()->rowCount(), 9);
    EXPECT_EQ(cell(5, 0), "5");
    for (int row = 6; row <= 9; ++row) {
        EXPECT_EQ(cell(row, 2), " ") << row;
        EXPECT_FALSE(grid()->flags(at(row, 2)) & Qt::ItemIsEditable);
    }
    EXPECT_FALSE(grid()->flags(at(1, 0)) & Qt::ItemIsEditable);
    type(2, 5, "33.5");
    type(3, 6, "-1");
    EXPECT_TRUE(form->TableChanged);
    form->SaveButton->click();
    EXPECT_FALSE(form->TableChanged);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(std::filesystem::file_size(data), size);
    const TraceHeader h2 = ReadTestTrace(data, 2);
    EXPECT_DOUBLE_EQ(h2.ReceiverX, 33.5);
    EXPECT_DOUBLE_EQ(h2.CMPX, (2 + 33.5) / 2);
    const TraceHeader h3 = ReadTestTrace(data, 3);
    EXPECT_DOUBLE_EQ(h3.ReceiverY, -1);
    EXPECT_DOUBLE_EQ(h3.CMPY, -0.5);
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 5).TimeCollect, 105);
}

TEST_F(TraceHeaderTabellaFormTest, TypedTextThatIsNoNumberStopsTheSave)
{
    writeTraces(3, [](int i, TraceHeader& h) { h.Distance = i; });
    const std::string before = ReadWholeFile(data);
    open();
    type(2, 1, "1,5x");
    EXPECT_EQ(cell(2, 1), "1,5x");
    form->SaveButton->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{"'1,5x' is not a valid floating point value"}));
    EXPECT_EQ(ReadWholeFile(data), before);
    EXPECT_TRUE(form->TableChanged);
}

TEST_F(TraceHeaderTabellaFormTest, AFailedSaveKeepsTheFileAndTheTableChanged)
{
    writeTraces(5, [](int i, TraceHeader& h) { h.ReceiverX = i; });
    const std::string before = ReadWholeFile(data);
    open();
    type(4, 5, "99");
    InjectedWriteFailures.BytesBeforeFailure = 500;
    form->SaveButton->click();
    ResetWriteFailures();
    EXPECT_FALSE(messages().empty());
    EXPECT_EQ(ReadWholeFile(data), before);
    EXPECT_TRUE(form->TableChanged);
    // A command that saves first stops there: the update is not run on the stored file.
    std::vector<std::string> methods;
    TraceHeaderWorkers.ApplyTraceHeaderUpdate = [&](const std::string&, const std::string& m, bool&, float, float,
                                                    float, float, int) { methods.push_back(m); };
    InjectedWriteFailures.BytesBeforeFailure = 500;
    form->UpdateDistancies->click();
    ResetWriteFailures();
    EXPECT_TRUE(methods.empty());
    EXPECT_EQ(cell(4, 5), "99");
    // Saved for real, the update runs.
    form->UpdateDistancies->click();
    EXPECT_EQ(methods, (std::vector<std::string>{"calculate distancies"}));
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 4).ReceiverX, 99);
}

TEST_F(TraceHeaderTabellaFormTest, ReloadAsksAndReadsTheFileAgain)
{
    writeTraces(3, [](int i, TraceHeader& h) { h.ShotZ = -i; });
    open();
    type(1, 4, "5");
    Dialogs().queueAnswer(mbNo);
    form->ReloadButton->click();
    EXPECT_EQ(cell(1, 4), "5");
    Dialogs().queueAnswer(mbYes);
    form->ReloadButton->click();
    EXPECT_EQ(cell(1, 4), "-1");
    EXPECT_FALSE(form->TableChanged);
    EXPECT_EQ(messages().back(),
              "do you wish to reload the coordinates from the traceheaders? - actual coordinates will be lost");
}

// --- The file-header box of shot data ------------------------------------------------------------

class ShotDataTest : public TabellaTest {
protected:
    // Single shot at x 0 recorded by receivers 10, 20, ... 100; the header says so.
    void writeShot(int type = 1)
    {
        DataType = type;
        ShotPosition = 0, ShotOffset = 0;
        XStart = 10, XEnd = 100, YStart = 0, YEnd = 0;
        writeTraces(10, [](int i, TraceHeader& h) { h.ReceiverX = 10.0 * i; });
    }
};

TEST_F(ShotDataTest, OnlyTheImportShowsTheBoxOfShotData)
{
    writeShot(5);
    open(2);
    EXPECT_TRUE(form->FileheaderCoordinates->isHidden());
    EXPECT_FALSE(form->CheckGroupBox->isHidden());
    open(0);
    EXPECT_FALSE(form->FileheaderCoordinates->isHidden());
    EXPECT_TRUE(form->CheckGroupBox->isHidden());
    EXPECT_EQ(form->DataType->text().toStdString(), "data type: single shot/borehole");
    EXPECT_EQ(form->RecStartEdit->text().toStdString(), "0");  // YStart for borehole data
    EXPECT_EQ(form->RecOffsetEdit->text().toStdString(), "10"); // XStart
    // Filling the box changed its texts.
    EXPECT_TRUE(form->HeaderCoordinatesEdited);
}

TEST_F(ShotDataTest, UpdateFileheaderTakesTheSpreadFromTheTableAndCloses)
{
    writeShot();
    XStart = 0, XEnd = 1; // the stored header does not know the spread
    StepResultParameterFilePath = DataFilePairRule(data);
    WriteParameterFile(false);
    open(0);
    ASSERT_TRUE(form->isVisible());
    form->ActualizeFileHeader->click();
    EXPECT_FALSE(form->isVisible());
    XStart = XEnd = -1, TraceIncrement = -1;
    readStoredHeader();
    EXPECT_DOUBLE_EQ(XStart, 10);
    EXPECT_DOUBLE_EQ(XEnd, 100);
    EXPECT_FLOAT_EQ(TraceIncrement, 10);
}

TEST_F(ShotDataTest, UpdateFromFileheaderWritesTheEditedBoxAndRebuildsTheRows)
{
    writeShot();
    open(0);
    form->ShotPosEdit->setText("-5");
    form->RecStartEdit->setText("2");
    form->RecEndEdit->setText("20");
    EXPECT_TRUE(form->HeaderCoordinatesEdited);
    form->ActualizeFromFileheader->click();
    EXPECT_EQ(cell(1, 2), "-5");
    EXPECT_EQ(cell(1, 5), "2");
    EXPECT_EQ(cell(10, 5), "20");
    EXPECT_TRUE(form->TableChanged);
    readStoredHeader();
    EXPECT_FLOAT_EQ(ShotPosition, -5);
    EXPECT_DOUBLE_EQ(XStart, 2);
    EXPECT_FLOAT_EQ(TraceIncrement, 2);
    // A box text that is no number stops the update.
    form->RecEndEdit->setText("x");
    form->ActualizeFromFileheader->click();
    EXPECT_EQ(messages().back(), "'x' is not a valid floating point value");
}

TEST_F(ShotDataTest, ClosingWithReceiversAllZeroUpdatesAndWritesTheTraceHeaders)
{
    DataType = 1;
    ShotPosition = 3, XStart = 10, XEnd = 40, TraceIncrement = 10;
    writeTraces(4, [](int, TraceHeader& h) { h.ShotX = 3; });
    open(0);
    EXPECT_TRUE(form->AllReceiversZero);
    form->CloseButton->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{"receiver positions all zero - traceheaders updated from fileheader"}));
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 4).ReceiverX, 40);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ShotDataTest, ClosingWithAnotherShotInTheTableUpdatesTheFileHeader)
{
    writeShot();
    open(0);
    type(1, 2, "7");
    Dialogs().queueAnswer(mbOK); // save the change
    form->CloseButton->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "changes have not been saved yet - do you wish to save the changes?",
                              "shotposition in fileheader and traceheader not equal - filheader actualized from traceheader"}));
    readStoredHeader();
    EXPECT_FLOAT_EQ(ShotPosition, 7);
    EXPECT_DOUBLE_EQ(ReadTestTrace(data, 1).ShotX, 7);
}

// --- Closing ------------------------------------------------------------------------------------

TEST_F(TraceHeaderTabellaFormTest, ClosingAsksOnlyAfterAChangeOrAClick)
{
    writeTraces(3, [](int i, TraceHeader& h) { h.Distance = i; });
    const std::string before = ReadWholeFile(data);
    open();
    form->CloseButton->click();
    EXPECT_TRUE(messages().empty());
    open();
    click(2, 1);
    EXPECT_TRUE(form->TableChanged);
    Dialogs().queueAnswer(mbCancel);
    form->CloseButton->click();
    EXPECT_EQ(messages(), (std::vector<std::string>{"changes have not been saved yet - do you wish to save the changes?"}));
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadWholeFile(data), before);
}

// --- The crosshole layout --------------------------------------------------------------------------

TEST_F(TraceHeaderTabellaFormTest, TheCrossholeLayoutEditsTheTimeAxisOfTheHeader)
{
    StartTime = 1.5, NominalFrequency = 100;
    writeTraces(4, [](int, TraceHeader&) {});
    CrossholeMode = true;
    open(0);
    EXPECT_FALSE(form->CrossholeGroupBox->isHidden());
    for (QWidget* w : std::initializer_list<QWidget*>{form->TopographyGroupBox, form->ViewGeometry, form->ProjectOnXCoord,
                                                      form->UpdateDistancies, form->ActualizeFileHeader,
                                                      form->ActualizeFromFileheader})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(form->StartTimeEdit->text().toStdString(), "1.5");
    EXPECT_EQ(form->CrossholeTraceNumber->text().toStdString(), "trace number: 4");
    EXPECT_EQ(form->CrossholeSampleNumber->text().toStdString(), "sample number: 4");
    form->StartTimeEdit->setText("-");
    form->StartTimeEdit->setText("-2.25");
    form->TimeIncrementEdit->setText("0.125");
    StartTime = 0, TimeIncrement = 0;
    readStoredHeader();
    EXPECT_DOUBLE_EQ(StartTime, -2.25);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.125f);
}

// --- The openers --------------------------------------------------------------------------------------

// While it lives: runs `look` on the table window when it is shown modally, then closes it.
class TableWatcher {
public:
    explicit TableWatcher(std::function<void(TTraceHeaderTabellaForm&)> look) : look_(std::move(look))
    {
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* table = qobject_cast<TTraceHeaderTabellaForm*>(QApplication::activeModalWidget());
            if (!table || table->isHidden()) return;
            ++shown;
            look_(*table);
            table->CloseButton->click();
        });
        timer_.start();
    }
    int shown = 0;

private:
    std::function<void(TTraceHeaderTabellaForm&)> look_;
    QTimer timer_;
};

TEST_F(TraceHeaderTabellaFormTest, TabellaInTheTraceHeaderWindowOpensTheTable)
{
    writeTraces(6, [](int i, TraceHeader& h) { h.Distance = 2 * i; });
    TraceHeaderFormFile = data;
    TTraceHeaderForm headerForm;
    headerForm.FormShow();
    headerForm.TypeEdit->setEditText("tabella");
    TableWatcher watcher([&](TTraceHeaderTabellaForm& table) {
        EXPECT_EQ(TraceHeaderTabellaForm, &table);
        EXPECT_EQ(TableOpenMode, 2);
        EXPECT_TRUE(table.ActualizeFileHeader->isHidden());
        EXPECT_TRUE(table.ActualizeFromFileheader->isHidden());
        EXPECT_EQ(table.Table.rows(), 6);
        EXPECT_DOUBLE_EQ(table.Table.value(6, TableDistanceColumn), 12);
    });
    headerForm.ActualizeButton->click();
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_EQ(TraceHeaderTabellaForm, nullptr);
    EXPECT_TRUE(messages().empty());
}

class TabellaAfterImportTest : public DataImportTest {};

TEST_F(TabellaAfterImportTest, AnImportOfShotDataOpensTheTable)
{
    RecordingProgress progress;
    chooseHeaderlessFree16();
    chooseDataType("single shot");
    const std::string input = writeFile("SHOT1.RAW", std::string(12 * 8 * 2, '\0'));
    int rows = -1;
    TableWatcher watcher([&](TTraceHeaderTabellaForm& table) {
        EXPECT_EQ(TableOpenMode, 0);
        EXPECT_FALSE(table.ActualizeFileHeader->isHidden());
        EXPECT_FALSE(table.ActualizeFromFileheader->isHidden());
        EXPECT_FALSE(table.FileheaderCoordinates->isHidden());
        rows = table.Table.rows();
    });
    Dialogs().queueFileChoice({input});
    form->StartConversionClick();
    EXPECT_FALSE(ImportFailed);
    EXPECT_EQ(rows, 12);
    EXPECT_EQ(watcher.shown, 1);
    EXPECT_EQ(TraceHeaderTabellaForm, nullptr);

    // Other data types do not open it.
    chooseDataType("const.offset");
    Dialogs().queueFileChoice({input});
    form->StartConversionClick();
    EXPECT_FALSE(ImportFailed);
    EXPECT_EQ(watcher.shown, 1);
}

} // namespace
