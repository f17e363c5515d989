// The start of a conversion from the import window: the input list (files, list files,
// geometry file lists, multicomponent files), its limits, and the routing by format name.

#include "DataImportTestSupport.h"

#include "import/ImportInputList.h"
#include "import/ui/TapeInputForm.h"
#include "platform/ScsiTransport.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <filesystem>

namespace {

std::vector<std::string> Numbered(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back("LINE" + std::to_string(i) + ".DAT");
    return names;
}

TEST_F(DataImportTest, AListFileGivesAtMost5000Inputs)
{
    ConversionSequence = "parallel lines";
    ImportSourceDirectory = dir.path().string();
    // Exactly 5000 names: no warning.
    ASSERT_TRUE(FillImportInputList({writeLines("exact.lst", Numbered(5000))}));
    EXPECT_EQ(ChosenInputFileCount, 5000);
    EXPECT_TRUE(messages().empty());

    // One line more, even an empty one: the warning, and the first 5000 are kept.
    for (const std::string& extra : {std::string("LINE5001.DAT"), std::string()}) {
        Dialogs().reset();
        std::vector<std::string> lines = Numbered(5000);
        lines.push_back(extra);
        ASSERT_TRUE(FillImportInputList({writeLines("more.lst", lines)}));
        EXPECT_EQ(messages(), std::vector<std::string>{"max number of 5000 datasets reached"});
        EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Warning);
        EXPECT_EQ(ChosenInputFileCount, 5000);
        EXPECT_EQ(ChosenInputFileNames.back(), "LINE5000.DAT");
    }

    // Blanks and TABs are removed from the names; empty lines are skipped.
    Dialogs().reset();
    ASSERT_TRUE(FillImportInputList({writeLines("small.LST", {" A 1.DAT", "", "\tB.DAT\t"})}));
    EXPECT_EQ(ChosenInputFileNames, (std::vector<std::string>{"A1.DAT", "B.DAT"}));

    // Under the sequence "no" a list file is converted as data itself.
    ConversionSequence = "no";
    ImportSourceDirectory = dir.path().string();
    ASSERT_TRUE(FillImportInputList({dir.file("small.LST")}));
    EXPECT_EQ(ChosenInputFileNames, std::vector<std::string>{"small.LST"});

    // A list that cannot be opened.
    ConversionSequence = "inline lines";
    Dialogs().reset();
    EXPECT_FALSE(FillImportInputList({dir.file("missing.lst")}));
    EXPECT_EQ(messages(), std::vector<std::string>{"error during assigning list file " + dir.file("missing.lst")});
}

TEST_F(DataImportTest, AnInputNameLongerThan80CharactersIsRefused)
{
    const std::string name81(77, 'N');
    ImportSourceDirectory = dir.path().string();
    const std::string tooLong = "length of original filename (without path) must not exceed 80 characters - please check";
    ChosenInputFileCount = 0;
    // Chosen directly...
    EXPECT_FALSE(FillImportInputList({dir.file(name81 + ".DZT")}));
    EXPECT_EQ(messages(), std::vector<std::string>{tooLong});
    EXPECT_EQ(ChosenInputFileCount, 0);
    // ...or listed; 80 characters are accepted.
    ConversionSequence = "combine lines/shots";
    Dialogs().reset();
    EXPECT_FALSE(FillImportInputList({writeLines("names.lst", {"A.DAT", name81 + ".DAT"})}));
    EXPECT_EQ(messages(), std::vector<std::string>{tooLong});
    Dialogs().reset();
    EXPECT_TRUE(FillImportInputList({writeLines("names.lst", {std::string(76, 'N') + ".DAT"})}));
    EXPECT_TRUE(messages().empty());

    // Through the start button nothing is written.
    ConversionSequence = "no";
    chooseFormat("FREE 16BIT");
    Dialogs().reset();
    const std::string input = writeFile(name81 + ".DAT", std::string(64, '\0'));
    Dialogs().queueFileChoice({input});
    form->StartConversionClick();
    EXPECT_EQ(messages(), std::vector<std::string>{tooLong});
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "IMPORT.REP"));
}

TEST_F(DataImportTest, ChosenFilesAreSortedAndMayBeSortedByLength)
{
    ImportSourceDirectory = dir.path().string();
    const std::vector<std::string> chosen = {dir.file("L2.DZT"), dir.file("L10.DZT"), dir.file("l1.DZT")};
    Dialogs().queueAnswer(mbYes);
    ASSERT_TRUE(FillImportInputList(chosen));
    EXPECT_EQ(ChosenInputFileNames, (std::vector<std::string>{"l1.DZT", "L2.DZT", "L10.DZT"}));
    EXPECT_EQ(messages(), std::vector<std::string>{"filenames have different lengths - sorting may be incorrect - "
                                                   "resort based on filenamelengths?"});
    Dialogs().queueAnswer(mbNo);
    ASSERT_TRUE(FillImportInputList(chosen));
    EXPECT_EQ(ChosenInputFileNames, (std::vector<std::string>{"l1.DZT", "L10.DZT", "L2.DZT"}));
    // Names of one length are not asked about.
    Dialogs().reset();
    ASSERT_TRUE(FillImportInputList({dir.file("B.DZT"), dir.file("a.DZT")}));
    EXPECT_EQ(ChosenInputFileNames, (std::vector<std::string>{"a.DZT", "B.DZT"}));
    EXPECT_TRUE(messages().empty());
}

TEST_F(DataImportTest, GeometryListsAndMulticomponentFilesNameTheInputs)
{
    ImportSourceDirectory = dir.path().string();
    ConversionSequence = "geometry filelist";
    ASSERT_TRUE(FillImportInputList({writeLines("geometry.txt", {"A.DAT X Y 0 10 5 5", "   ", "B.DAT X Y 0 10 6 6"})}));
    EXPECT_EQ(ChosenInputFileNames, (std::vector<std::string>{"A.DAT", "B.DAT"}));
    // A line the conversion could not read either stops the start.
    EXPECT_FALSE(FillImportInputList({writeLines("geometry.bad", {"A.DAT X Y 0 10 5 5", "B.DAT X Y zero"})}));
    EXPECT_EQ(messages(), std::vector<std::string>{"error during reading geometry filelist " + dir.file("geometry.bad")});

    ConversionSequence = "multi components";
    writeFile("C1.DAT", "x");
    writeFile("C2.DAT", "x");
    Dialogs().reset();
    ASSERT_TRUE(FillImportInputList({writeLines("multicomponents.txt", {"C1.DAT 0 0 1 90", "C2.DAT 0 0 1 0"})}));
    EXPECT_EQ(ChosenInputFileNames, (std::vector<std::string>{"C1.DAT", "C2.DAT"}));
    EXPECT_EQ(GeometryFileName, dir.file("multicomponents.txt"));
    EXPECT_FALSE(ImportFailed);
    // Every missing data file is reported; nothing is converted.
    EXPECT_FALSE(FillImportInputList({writeLines("multicomponents.2", {"C3.DAT 0 0 1 90", "C4.DAT 0 0 1 0", "C1.DAT 0 0 1 0"})}));
    EXPECT_TRUE(ImportFailed);
    EXPECT_EQ(messages(), std::vector<std::string>(2, "at least one datafile does not exist - please check"));
    Dialogs().reset();
    EXPECT_FALSE(FillImportInputList({writeLines("multicomponents.3", {"C1.DAT 0 0 x"})}));
    EXPECT_EQ(messages(), std::vector<std::string>{"error during reading multicomponent file " + dir.file("multicomponents.3")});
}

// A typed text of a list box that selects what the conversion does, and that is none of its
// choices, is refused naming it before any file is asked for (it would otherwise convert as
// another choice, or as none); an earlier report is no longer shown as this start's.
TEST_F(DataImportTest, ATypedChoiceThatIsNoneOfTheListIsRefusedBeforeAnyFile)
{
    const std::string input = writeFile("LINE1.DAT", std::string(64, '\0'));
    struct Case {
        const char* what;
        QComboBox* TDataImport::*box; // null: the input format itself
        const char* text;
    } cases[] = {
        {"input format", nullptr, "XYZ-FORMAT"},
        {"conversion sequence", &TDataImport::ConvSequBox, "inline line"},
        {"data type", &TDataImport::DataTypeBox, "const offset"},
        {"output format", &TDataImport::OutputFormatBox, "new 16 bit"},
        {"trace header update", &TDataImport::UpdateTraceHeaders, "RAMAC GPS"},
        {"profile direction", &TDataImport::ProfDirBox, "Q"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile("IMPORT.REP", "Report for digital converion on file earlier\r\n");
        form->ShowImportReport();
        chooseFormat(c.box ? "SEGY" : c.text);
        QComboBox* box = c.box ? (*form).*c.box : nullptr;
        const QString before = box ? box->currentText() : QString();
        if (box) choose(box, c.text);
        Dialogs().reset();
        Dialogs().queueFileChoice({input});
        form->StartConversionClick();
        EXPECT_EQ(messages(), std::vector<std::string>{"\"" + std::string(c.text) + "\" is no " + c.what +
                                                       " - please choose one of the list"});
        EXPECT_TRUE(Dialogs().fileRequests().empty());
        EXPECT_TRUE(ImportFailed);
        EXPECT_TRUE(form->ListBox1->isHidden());
        if (box) choose(box, before.toStdString());
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "LINE1.00T"));
}

// An export format typed into the import (no import format of that name) is refused by
// name, as an error, before any file is asked for; no earlier report stays shown as this start's.
TEST_F(DataImportTest, AFormatNameWithoutConversionIsRefusedByName)
{
    const std::string input = writeFile("LINE1.DAT", std::string(64, '\0'));
    const std::string name = "GEOTEL";
    writeFile("IMPORT.REP", "Report for digital converion on file earlier\r\n");
    form->ShowImportReport();
    ASSERT_GT(form->ListBox1->count(), 0);
    Dialogs().reset();
    chooseFormat(name);
    Dialogs().queueFileChoice({input});
    form->StartConversionClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"\"" + name + "\" is no input format - please choose one of the list"});
    EXPECT_EQ(Dialogs().messages().back().kind, MessageKind::Error);
    EXPECT_TRUE(ImportFailed);
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_TRUE(form->ListBox1->isHidden());
    EXPECT_TRUE(Dialogs().fileRequests().empty());
}

TEST_F(DataImportTest, TheStartRefusesWhatItCannotConvert)
{
    // No format.
    form->StartConversionClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"no input format specified - please enter wanted input format"});
    EXPECT_TRUE(Dialogs().fileRequests().empty());

    // Settings that fail their checks: no file is asked for.
    Dialogs().reset();
    chooseFormat("FREE 16BIT");
    choose(form->ProfConstBox, "X");
    form->ProfConstBoxChange();
    form->StartConversionClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"profile direction = profile constant - please change"});
    EXPECT_TRUE(Dialogs().fileRequests().empty());

    // The tape has a window of its own (here without a SCSI driver: it says so and closes);
    // the 3D-Radar volumes an import of their own.
    choose(form->ProfConstBox, "Y");
    form->ProfConstBoxChange();
    chooseFormat("RADAN_TAPE");
    Dialogs().reset();
    ScsiSysfsRoot = dir.file("nosys");
    bool tapeWindowShown = false;
    QTimer::singleShot(0, [&] {
        if (auto* w = qobject_cast<TSCSITapeInput*>(QApplication::activeModalWidget())) {
            tapeWindowShown = w->windowTitle() == "SCSI-Tape Input";
            w->CloseButton->click();
        }
    });
    form->StartConversionClick();
    EXPECT_TRUE(tapeWindowShown);
    EXPECT_EQ(messages(), std::vector<std::string>{"ASPI-Manager not found"});
    EXPECT_FALSE(form->StartConversion->Down());

    chooseFormat("3D-Radar");
    Dialogs().reset();
    const std::string input = writeFile("CUBE.VOL", "x");
    Dialogs().queueFileChoice({input});
    form->StartConversionClick();
    const std::string refusal = "3D-Radar file " + input + " is shorter than its header of 60 bytes - the file was "
                                "not converted";
    EXPECT_EQ(messages(), std::vector<std::string>{refusal});
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "3D-Radar volume files|*.vol|original data|*.*");
    EXPECT_EQ(Dialogs().fileRequests()[0].kind, FileDialogKind::Open);

    // A cancelled choice converts nothing and says nothing.
    chooseFormat("SEGY");
    chooseSequence("inline lines");
    Dialogs().reset();
    form->StartConversionClick();
    EXPECT_TRUE(messages().empty());
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].kind, FileDialogKind::OpenMany);
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "SEGY-files|*.sgy;*.seg;*.segy|original data|*.*|file list|*.lst");
}

TEST_F(DataImportTest, AScalingOf0IsRefusedWhereTheFormatMultipliesItsSamplesByIt)
{
    // "scaling:" holding 0: the formats whose samples are multiplied by the factor are refused
    // before any file is asked for (every sample would be 0); the formats that take their
    // samples as stored go on to the file choice (cancelled here).
    struct Case {
        const char* format;
        bool refused;
    };
    const Case cases[] = {
        {"SEGY", true},        {"SEG2", true},          {"RADAN", true},       {"NICOLET", true},
        {"GEOSCANNERS_GSF", true}, {"VIY", true},       {"HP-network", true},  {"JSF", true},
        {"KGS", true},         {"BITMAP", true},        {"MALA RD7", true},    {"3D-Radar", true},
        {"RADAN_TAPE", true},  {"ASCII-MATRIX", true},  {"PULSEEKKO", false},  {"MALA RD3", false},
        {"GEOSCAN32", false},  {"IDS", false},          {"FREE 16BIT", false}, {"PS3-Sonne", false},
        {"ASCII-GEOTOMCG", false},
    };
    for (const Case& c : cases) {
        chooseFormat(c.format);
        form->InputScalingEdit->setText("0");
        Dialogs().reset();
        ImportFailed = false;
        ScsiSysfsRoot = dir.file("nosys");
        // A tape window that a wrong answer opens is closed again.
        QTimer::singleShot(0, [] {
            if (QWidget* w = QApplication::activeModalWidget()) w->close();
        });
        form->StartConversionClick();
        if (c.refused) {
            EXPECT_EQ(messages(), std::vector<std::string>{std::string("the factor 0 in \"scaling:\" would make every "
                                                                       "sample of the ") +
                                                           c.format +
                                                           " recording 0 - enter the factor the samples are multiplied "
                                                           "by (1 keeps them as recorded)"})
                << c.format;
            EXPECT_TRUE(Dialogs().fileRequests().empty()) << c.format;
            EXPECT_TRUE(ImportFailed) << c.format;
        } else {
            EXPECT_TRUE(messages().empty()) << c.format << ": " << testing::PrintToString(messages());
            EXPECT_EQ(Dialogs().fileRequests().size(), 1u) << c.format;
        }
    }
    // The factor 1 is taken by all of them.
    chooseFormat("SEGY");
    form->InputScalingEdit->setText("1");
    Dialogs().reset();
    form->StartConversionClick();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(Dialogs().fileRequests().size(), 1u);
}

TEST_F(DataImportTest, ParallelLinesKeepTheirHeaderForTheNextImportAfterEveryRun)
{
    chooseSequence("parallel lines");
    chooseFormat("SEGY"); // the 1-byte input is refused by its reader: the run fails
    const std::string input = writeFile("P1.DAT", "x");
    Dialogs().queueFileChoice({input});
    form->StartConversionClick();
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "MESSROH.PAR"));
    EXPECT_EQ(ImportParameterFilePath, dir.file("MESSROH.PAR"));
}

TEST_F(DataImportTest, TheReportOfARunIsShownAndClosed)
{
    // A report of long and short lines (padded as the conversion writes them).
    std::string longLine(300, 'w');
    writeFile("IMPORT.REP", "Report" + std::string(154, ' ') + "\r\n" + longLine + "\r\n");
    form->resize(800, 600);
    ShowImportReport();
    ASSERT_FALSE(form->ListBox1->isHidden());
    EXPECT_FALSE(form->ExitListBox1->isHidden());
    EXPECT_FALSE(form->SaveListBox1->isHidden());
    // The long line (a word without blanks) in pieces that each fit the list, together the line.
    const int count = form->ListBox1->count();
    ASSERT_GE(count, 3);
    EXPECT_EQ(form->ListBox1->item(0)->text().toStdString(), "Report");
    std::string joined;
    const QFontMetrics metrics(form->ListBox1->font());
    for (int i = 1; i < count; ++i) {
        joined += form->ListBox1->item(i)->text().toStdString();
        EXPECT_LE(metrics.horizontalAdvance(form->ListBox1->item(i)->text()), form->ListBox1->width());
    }
    EXPECT_EQ(joined, longLine);
    // Shown again, it is not doubled.
    ShowImportReport();
    EXPECT_EQ(form->ListBox1->count(), count);

    // Saved as a text file with the date of the saving in its first line.
    Dialogs().queueFileChoice({dir.file("ascii/report")});
    form->SaveListBox1->click();
    EXPECT_TRUE(form->ListBox1->isHidden());
    EXPECT_EQ(form->ListBox1->count(), 0);
    std::ifstream saved(dir.file("ascii/report.TXT"), std::ios::binary);
    std::string first;
    std::getline(saved, first);
    EXPECT_EQ(first.rfind("Report for digital converion from ", 0), 0u);
    EXPECT_EQ(Dialogs().fileRequests().back().initialDirectory, dir.path().string() + "/ASCII/");

    // No report: nothing is shown.
    std::filesystem::remove(dir.path() / "IMPORT.REP");
    ShowImportReport();
    EXPECT_TRUE(form->ListBox1->isHidden());
}

} // namespace
