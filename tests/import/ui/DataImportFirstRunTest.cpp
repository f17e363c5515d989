// A new user's first import: the program started with an empty settings folder and no import
// template anywhere, the import window opened from the main window and a recording converted
// with the window's defaults, as the README tells.

#include "support/TestPaths.h"
#include "base/FileNames.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "display/ui/DataShow.h"
#include "display/ui/MainForms.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/ui/DataImportForm.h"
#include "platform/AnsiText.h"
#include "state/HeaderFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QComboBox>
#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class DataImportFirstRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((home.path() / "config").string()));
        // The shipped palette file beside the program, as installed.
        std::filesystem::copy_file(std::string(QUODAX_FIXTURES_DIR) + "/../../share/PALETTE.FIL", palette(),
                                   std::filesystem::copy_options::overwrite_existing);
        CreateMainForms();
    }
    void TearDown() override
    {
        DestroyMainForms();
        fs::remove(palette());
        qputenv("XDG_CONFIG_HOME", oldConfig);
    }
    static fs::path palette() { return fs::path(QStringToAnsi(QCoreApplication::applicationDirPath())) / "PALETTE.FIL"; }

    // A sample recording copied into the user's survey folder.
    std::string copySample(const std::string& samplePath)
    {
        fs::create_directories(home.path() / "survey");
        const fs::path target = home.path() / "survey" / fs::path(samplePath).filename();
        fs::copy_file(std::string(QUODAX_SAMPLES_DIR) + "/" + samplePath, target, fs::copy_options::overwrite_existing);
        return target.string();
    }

    static std::string shown(const QComboBox* box) { return box->currentText().toStdString(); }

    TempDir home;
    QByteArray oldConfig;
};

} // namespace

TEST_F(DataImportFirstRunTest, TheWindowsDefaultsConvertARecording)
{
    ASSERT_FALSE(fs::exists(home.path() / "config" / "QuodaxVezoRore.Ini"));
    DataShow->Import1Click(DataShow);
    TDataImport& window = *DataImportForm;
    ASSERT_TRUE(window.isVisible());
    // Units and axes a profile of the program needs, shown as the window will use them (the
    // time unit is the chosen format's).
    EXPECT_EQ(shown(window.DistDimBox), "METER");
    EXPECT_EQ(shown(window.ProfDirBox), "X");
    EXPECT_EQ(shown(window.ProfConstBox), "Y");
    window.InputFormatBox->setCurrentText("PULSEEKKO");
    window.InputFormatBoxChange();
    EXPECT_EQ(shown(window.TimeDimBox), "ns");

    copySample("dt1/XLINE00.HD");
    Dialogs().queueFileChoice({copySample("dt1/XLINE00.DT1")});
    window.StartConversionClick();
    EXPECT_FALSE(ImportFailed);
    EXPECT_TRUE(Dialogs().texts().empty()) << testing::PrintToString(Dialogs().texts());

    // The output's header holds the units, and so does the import template of its folder.
    for (const std::string& header : {DataFilePairRule(ImportDataFilePath), RawDataDirectory + "/MESSROH.PAR"}) {
        DistanceDimension = TimeDimension = "";
        ParameterFilePath = header;
        ReadParameterFile(1, 1, 0);
        ASSERT_FALSE(ParameterReadFailed) << header;
        EXPECT_EQ(DistanceDimension, "METER") << header;
        EXPECT_EQ(TimeDimension, "ns") << header;
        EXPECT_EQ(NumberOfTraces, 164) << header;
    }
}

TEST_F(DataImportFirstRunTest, AStoredTemplateKeepsItsOwnUnits)
{
    // A project whose import template says centimetres and picoseconds: those are shown and
    // used, the defaults of a first run do not replace them.
    const std::string project = (home.path() / "project").string();
    fs::create_directories(project + "/ROHDATA");
    DistanceDimension = "CM";
    TimeDimension = "ps";
    ProfileDirection = "Y";
    ProfileConstantAxis = "X";
    ParameterFilePath = project + "/ROHDATA/MESSROH.PAR";
    ImportParameterFilePath.clear();
    ASSERT_TRUE(WriteParameterFile(true));
    DistanceDimension = TimeDimension = ProfileDirection = ProfileConstantAxis = "";
    ProjectDirectory = project;

    DataShow->Import1Click(DataShow);
    EXPECT_EQ(shown(DataImportForm->DistDimBox), "CM");
    EXPECT_EQ(shown(DataImportForm->TimeDimBox), "ps");
    // The window's own values (the program's stay those of the profile shown).
    DataImportForm->ActOnOwnValues([] {
        EXPECT_EQ(DistanceDimension, "CM");
        EXPECT_EQ(TimeDimension, "ps");
        EXPECT_EQ(ProfileDirection, "Y");
        EXPECT_EQ(ProfileConstantAxis, "X");
    });
}
