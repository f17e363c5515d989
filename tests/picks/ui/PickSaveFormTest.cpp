// The pick-saving dialog driven through its controls and handlers.
#include "PickTestSupport.h"

#include "base/DataFileFixture.h"
#include "display/ui/FormControls.h"
#include "picks/FreeAsciiLayout.h"
#include "picks/PickSaveNaming.h"
#include "picks/PickSaveValues.h"
#include "picks/ui/PickSaveForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

// Drives the pick-saving form without a user: each test sets controls or globals, calls a handler,
// and then checks the file written, the message texts collected by Dialogs() or the state of the
// controls. The form works on shared globals such as MainPicks, SlotFileName and
// DistanceDimension, so these are set before the handler that uses them runs. Saved pick files are
// mostly read back through the program's own reader, while text formats are compared as exact
// lines. Every test starts with a new form and three sample picks.
class PickSaveFormTest : public PickTest {
protected:
    void SetUp() override
    {
        PickTest::SetUp();
        DistanceDimension = "METER";
        TimeDimension = "ns";
        DataType = 1;
        MainPicks = SampleSet(3);
        form = std::make_unique<TPickSave>();
        form->CheckForShotReceiversPositions->setChecked(false);
    }
    void TearDown() override
    {
        // The form goes first, while what the base fixture set up still stands.
        form.reset();
        PickTest::TearDown();
    }
    // Calls the click handler directly, so the form need not be shown. The name is given without
    // folder or ending: the format decides both, as LINEDATA/LAYER.PCK for the binary picks and
    // ASCII/ZONE.kml for KML.
    void Save(int format, const std::string& name)
    {
        form->FormatGroup->SetItemIndex(format);
        form->FileNameEdit->setText(QString::fromStdString(name));
        form->SaveButtonClick(form->SaveButton);
    }
    std::string Linedata(const std::string& name) const { return (dir.path() / "LINEDATA" / name).string(); }
    std::string Ascii(const std::string& name) const { return (dir.path() / "ASCII" / name).string(); }
    PickSet ReadBack(const std::string& path)
    {
        PickSet s;
        // Starts as true, so a reader that never reports success fails the check below. That check
        // is an EXPECT because a gtest ASSERT cannot be used in a function that returns a value.
        bool error = true;
        ReadPickFile(s, error, path);
        EXPECT_FALSE(error);
        return s;
    }
    std::unique_ptr<TPickSave> form;
};

TEST_F(PickSaveFormTest, LayerNumberRoundsHalvesToEvenAndDashKeepsIt)
{
    struct Case {
        // The order of the cases matters, as they share one form and one pick set: "-" and the
        // empty text expect the 4 that "3.5" left behind. 2.5 giving 2 rules out rounding halves
        // up, and 3.5 giving 4 rules out cutting off the fraction.
        const char* text;
        int expected;
    } cases[] = {{"2.5", 2}, {"3.5", 4}, {"-", 4}, {"", 4}, {"7", 7}};
    for (const Case& c : cases) {
        form->LayerNumberEdit->setText(c.text);
        Save(PickSaveQuodaxWin, "LAYER");
        EXPECT_EQ(c.expected, int(ReadBack(Linedata("LAYER.PCK")).Header.LayerNumber)) << c.text;
        EXPECT_EQ(c.expected, int(MainPicks.Header.LayerNumber)) << c.text;
    }
}

TEST_F(PickSaveFormTest, BackupCopyBesideThePickFile)
{
    form->BackupFile->setChecked(true);
    Save(PickSaveQuodaxWin, "TEST");
    EXPECT_EQ(3, ReadBack(Linedata("TEST.PCK")).Count());
    EXPECT_EQ(3, ReadBack(Linedata("TEST_backup.PCK")).Count());
}

TEST_F(PickSaveFormTest, OnlyPicksOfTheCurrentCodeNoneGivesHeaderOnly)
{
    CurrentPickCode = 99;
    form->SaveOnlyPicksWithActualCode->setChecked(true);
    Save(PickSaveQuodaxWin, "CODE");
    // No sample pick has code 99, so the file consists of the 145 header bytes alone.
    EXPECT_EQ(145u, std::filesystem::file_size(Linedata("CODE.PCK")));
    CurrentPickCode = 9; // SamplePick(2) has code 9
    Save(PickSaveQuodaxWin, "CODE");
    const PickSet s = ReadBack(Linedata("CODE.PCK"));
    ASSERT_EQ(1, s.Count());
    // Sample pick 2 lies at trace 3, so this shows that the right pick was kept and that it moved
    // up to place 1 in the file.
    EXPECT_EQ(3, int(s.Pick(1).TraceNumber));
}

TEST_F(PickSaveFormTest, NumberFieldThatIsNoNumberWritesNothing)
{
    form->MeanVelocityEdit->setText("abc");
    Save(PickSaveQuodaxWin, "BAD");
    EXPECT_FALSE(std::filesystem::exists(Linedata("BAD.PCK")));
    ASSERT_EQ(1u, Dialogs().texts().size());
    // The one message has to quote the rejected text, so that the user can find the field.
    EXPECT_NE(std::string::npos, Dialogs().texts()[0].find("abc"));
}

TEST_F(PickSaveFormTest, AutomaticNameAndObjectNumber)
{
    EXPECT_EQ("LINE_01", AutomaticPickFileName("C:\\P\\ROHDATA\\line_01.DAT"));
    // The object number ends at the underscore; a name without one, as in the next line, is taken
    // whole. Both kinds of path separator have to work.
    EXPECT_EQ("AB12", ObjectNumberOfDataFile("C:\\P\\ROHDATA\\AB12_X01.DAT"));
    EXPECT_EQ("PROFIL12", ObjectNumberOfDataFile("/p/ROHDATA/PROFIL12.DAT"));
    SlotFileName[1] = (dir.path() / "ROHDATA" / "AB12_X01.DAT").string();
    form->AutomaticName->setChecked(true);
    // Showing the form fills in the names, so slot 1 and the check box have to be set before this
    // call.
    form->FormShow();
    EXPECT_EQ("AB12_X01", form->FileNameEdit->text().toStdString());
    EXPECT_EQ("AB12", form->KS1ONREdit->text().toStdString());
}

TEST_F(PickSaveFormTest, ExistingFileFoundWhateverTheCase)
{
    std::filesystem::create_directory(dir.path() / "ASCII");
    WriteText(Ascii("THERE.kml"), "x");
    // The format is chosen before the name because the ending looked for depends on it. Nothing is
    // saved here: changing the name is enough to update the label.
    form->FormatGroup->SetItemIndex(PickSaveKml);
    form->FileNameEdit->setText("THERE");
    EXPECT_EQ("filename: - file already exists", form->FileNameLabel->text().toStdString());
    form->FileNameEdit->setText("ELSEWHERE");
    EXPECT_EQ("filename:", form->FileNameLabel->text().toStdString());
}

TEST_F(PickSaveFormTest, KmlNeedsAZoneForUtm)
{
    form->KMLUtmToDegreeConversion->setChecked(true);
    Save(PickSaveKml, "NOZONE");
    ASSERT_EQ(1u, Dialogs().texts().size());
    EXPECT_EQ("no valid UTM-zone chosen", Dialogs().texts()[0]);
    EXPECT_FALSE(std::filesystem::exists(Ascii("NOZONE.kml")));
    // The same form saves once a zone is chosen, so the refused attempt leaves nothing behind that
    // blocks the next.
    form->KMLUtmToDegreeZoneCombo->setCurrentText("utm32n");
    Save(PickSaveKml, "ZONE");
    EXPECT_TRUE(std::filesystem::exists(Ascii("ZONE.kml")));
}

TEST_F(PickSaveFormTest, CentimetresWarnForTomographyAndStillWrite)
{
    const std::string data = dir.file("LINE1.DAT");
    // The two factors differ, so a swap of shot and receiver would show in the line checked below.
    WriteTestDataFile(data, 3, 4, 10, [](int i, TraceHeader& h, float*) { h.ShotX = i, h.ReceiverX = 10 * i; });
    SlotFileName[1] = data;
    DistanceDimension = "CM";
    ASSERT_TRUE(WriteParameterFile(false));
    Save(PickSaveTomography2D, "TOMO");
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ("distance dimension must be METER OR FOOT for a subsequent tomography", Dialogs().texts()[0]);
    std::ifstream in(Ascii("TOMO.TOM"));
    std::string first;
    std::getline(in, first);
    // Pick 1 lies at trace 2: shot x 2, receiver x 20 from its trace header.
    EXPECT_EQ("     13.500000         8      2.000000      0.000000     20.000000      0.000000\r", first);
}

TEST_F(PickSaveFormTest, VisibleGroupsPerFormat)
{
    form->show();
    struct Case {
        int format;
        std::vector<QWidget*> shown;
    };
    TPickSave& f = *form;
    // Every widget whose visibility depends on the format. One that a case doesn't list must be
    // hidden, so a new group belongs here as well as in its cases.
    const std::vector<QWidget*> all = {f.QuodaxGroupBox, f.BackupFile,        f.AsciiPanel,    f.Ascii_FreeFormat_GroupBox,
                                       f.SeparatorGroupBox, f.KMLGroupBox,    f.ColumsGroupBox, f.TomographyGroupBox,
                                       f.KsMigOutputPath, f.SetOutputPath,    f.KSGroupBox,    f.KSMigGroupBox};
    const Case cases[] = {
        {0, {f.QuodaxGroupBox, f.BackupFile}},
        {1, {f.AsciiPanel, f.Ascii_FreeFormat_GroupBox, f.SeparatorGroupBox}},
        {2, {f.KMLGroupBox}},
        {3, {f.ColumsGroupBox, f.AsciiPanel}},
        {4, {f.TomographyGroupBox}},
        {5, {f.TomographyGroupBox}},
        {6, {f.TomographyGroupBox}},
        {7, {f.AsciiPanel, f.ColumsGroupBox, f.KsMigOutputPath, f.SetOutputPath}},
        {8, {f.KSGroupBox}},
        {9, {f.KSMigGroupBox, f.KsMigOutputPath, f.SetOutputPath}},
    };
    // One form passes through all the formats in turn, so a group left over from the format before
    // is noticed.
    for (const Case& c : cases) {
        f.FormatGroup->SetItemIndex(c.format);
        for (QWidget* w : all) {
            const bool expected = std::find(c.shown.begin(), c.shown.end(), w) != c.shown.end();
            EXPECT_EQ(expected, f.OptionShown(w)) << "format " << c.format << " " << w->objectName().toStdString();
        }
        // The three tomography formats share a group box but differ inside it: 4 and 5 offer the
        // export of several pick files, 6 offers the two other controls instead.
        if (c.format >= 4 && c.format <= 6) {
            EXPECT_EQ(c.format != 6, f.OptionShown(f.ExportSeveralPickFiles1)) << c.format;
            EXPECT_EQ(c.format == 6, f.OptionShown(f.TomographyGroup)) << c.format;
            EXPECT_EQ(c.format == 6, f.OptionShown(f.TomoUseYAsZCoord)) << c.format;
        }
    }
}

TEST_F(PickSaveFormTest, FreeAsciiColumnsThroughTheBoxes)
{
    auto click = [&](int column) { form->FreeAsciiBoxes[std::size_t(column)]->click(); };
    // Columns take their places in the order of the clicks: shot x 1, receiver z 2, travel time 3.
    click(FreeAsciiShotX);
    click(FreeAsciiRecZ);
    click(FreeAsciiTravelTimes);
    EXPECT_EQ("place 3", form->FreeAsciiPlaceLabels[FreeAsciiTravelTimes]->text().toStdString());
    // The second click unticks the box and closes the gap, so the travel time moves from place 3
    // to place 2.
    click(FreeAsciiRecZ);
    EXPECT_EQ(2, FreeAsciiColumnCount);
    EXPECT_EQ("place 2", form->FreeAsciiPlaceLabels[FreeAsciiTravelTimes]->text().toStdString());
    // The form is never shown in this test, so isVisible() would be false for every label;
    // isVisibleTo() asks whether the label would show along with the form.
    EXPECT_FALSE(form->FreeAsciiPlaceLabels[FreeAsciiRecZ]->isVisibleTo(form.get()));
    form->SeparatorGroupBox->SetItemIndex(2);
    Save(PickSaveFreeAscii, "FREE");
    // Binary mode keeps the carriage return, which getline leaves at the end of the line.
    std::ifstream in(Ascii("FREE.PCK"), std::ios::binary);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ("      1.500000,     13.500000\r", first); // SamplePick(1): shot x 1.5, time 13.5

    // Save, reset, load: the same layout comes back into the boxes.
    form->SaveAsciiFreeParametersClick();
    form->ResetFreeAsciiFormatClick();
    // With the layout emptied first, the ticks checked below can only come from the stored file.
    EXPECT_EQ(0, FreeAsciiColumnCount);
    form->GetAsciiFreeParametersClick();
    EXPECT_TRUE(form->FreeAsciiBoxes[FreeAsciiShotX]->isChecked());
    EXPECT_TRUE(form->FreeAsciiBoxes[FreeAsciiTravelTimes]->isChecked());
    EXPECT_FALSE(form->FreeAsciiBoxes[FreeAsciiRecZ]->isChecked());
    EXPECT_EQ(2, form->SeparatorGroupBox->ItemIndex());
    // Removed so that no later test loads this layout.
    std::filesystem::remove(FreeAsciiLayoutFileName());
}

TEST_F(PickSaveFormTest, AutomaticSaveWritesTheChosenFormatsAndEmptiesThePicks)
{
    SlotFileName[1] = (dir.path() / "ROHDATA" / "line_01.DAT").string();
    form->AutoSaveCheck->setChecked(true);
    form->AutoSaveZozozoRin->setChecked(true);
    form->AutoSaveAsciiColumns->setChecked(true);
    // Zeros in these two fields give way to defaults: the velocity comes from PlotVelocity (0.12)
    // and the layer number becomes 1, as the header read back shows.
    form->MeanVelocityEdit->setText("0");
    form->LayerNumberEdit->setText("0");
    PlotVelocity = 0.12f;
    // Queued beforehand, because AutomaticSave asks its question before it writes.
    Dialogs().queueAnswer(mbYes);
    form->AutomaticSave();
    const PickSet s = ReadBack(Linedata("LINE_01.PCK"));
    EXPECT_EQ(3, s.Count());
    EXPECT_EQ(1, int(s.Header.LayerNumber));
    EXPECT_FLOAT_EQ(0.12f, float(s.Header.MeanVelocity));
    // Both formats use the same file name and ending; only the folder keeps them apart.
    EXPECT_TRUE(std::filesystem::exists(Ascii("LINE_01.PCK")));
    EXPECT_EQ(0, MainPicks.Count());
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ("do you wish to save the actual picks using the automatic filename?", Dialogs().texts()[0]);
}

TEST_F(PickSaveFormTest, CloseAfterSavingIsKeptForTheNextForm)
{
    form->show();
    form->CloseAfterSaving->setChecked(true);
    EXPECT_TRUE(CloseAfterSavingFlag);
    Save(PickSaveQuodaxWin, "CLOSE");
    EXPECT_FALSE(form->isVisible());
    // The new form is built before the old one is destroyed. Its box takes the tick from
    // CloseAfterSavingFlag, which outlives both.
    form = std::make_unique<TPickSave>();
    EXPECT_TRUE(form->CloseAfterSaving->isChecked());
}

TEST_F(PickSaveFormTest, ReaderNameReachesTheFileNameField)
{
    bool error = true;
    WritePickFile(MainPicks, error, "FROMREADER");
    PickSet s;
    PickFileReading reading;
    // Asks the reader to pass the file's name, without folder and ending, to the form that is open
    // at the time.
    reading.NameToDialog = true;
    ReadPickFile(s, error, Linedata("FROMREADER.PCK"), reading);
    EXPECT_EQ("FROMREADER", form->FileNameEdit->text().toStdString());
}

// A set without picks saved under the name of a file that holds picks (the main window's empty
// set over an earlier save, say) leaves that file as it is and says so.
TEST_F(PickSaveFormTest, NoPicksSavedOverAFileWithPicksLeaveItsPicks)
{
    Save(PickSaveQuodaxWin, "KEEP");
    // Without three picks in the file at this point, the same count after the second save would
    // prove nothing.
    ASSERT_EQ(3, ReadBack(Linedata("KEEP.PCK")).Count());
    MainPicks.Clear();
    // Drops the messages of the first save, so the text checked at the end comes from the second.
    Dialogs().reset();
    Save(PickSaveQuodaxWin, "KEEP");
    EXPECT_EQ(3, ReadBack(Linedata("KEEP.PCK")).Count());
    ASSERT_FALSE(Dialogs().texts().empty());
    EXPECT_EQ(Dialogs().texts().back(), "no picks to save - " + Linedata("KEEP.PCK") + " keeps the picks it holds");
}
