/*
 * Checks how the program's settings get from the INI file into global variables and back. A
 * reading test puts raw text in place with writeSettings, calls ReadSettingsFile and compares the
 * globals; a writing test sets globals, calls WriteSettingsFile and compares the bytes, or reads
 * them back through IniFile. Since all values are global, the fixture sets the start values before
 * each test, and loops set again what an earlier round changed. Errors are seen through the texts
 * that the scripted dialogs collect.
 */
#include "display/SettingsFile.h"

#include "DisplayTestSupport.h"
#include "platform/ConfigFolder.h"
#include "platform/IniFile.h"
#include "platform/SystemWrites.h"
#include "support/TempDir.h"
#include "support/ScriptedDialogs.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Fixture that begins each test without a settings file and with the start values that the tests
// expect when a key is missing or refused.
class SettingsFileTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        // A missing file is no error for remove; it just returns false.
        std::filesystem::remove(SettingsFilePath());
        // The start values of the program.
        PlotVelocity = 0.114f;
        ResetPlotOptionDefaults();
        // The table is set up before row 6 of it is handed to SetActivePalette.
        DefaultPaletteTable(false);
        ActivePalette = 6;
        SetActivePalette(PaletteTable[6].red, PaletteTable[6].green, PaletteTable[6].blue);
    }
    void TearDown() override
    {
        // Done before the base class tears down its state, while the path is still the one the
        // test used. An empty folder at that path is removed as well.
        std::filesystem::remove(SettingsFilePath());
        DisplayStateTest::TearDown();
    }

    static void writeSettings(const std::string& text)
    {
        // An ofstream creates a file but no folders, so the folder has to exist first.
        EnsureUserConfigFolder();
        // Binary mode keeps each \r\n as given. The temporary stream closes at the end of the
        // statement, so the text is on disk before the caller reads it.
        std::ofstream(SettingsFilePath(), std::ios::binary) << text;
    }

    static std::string settingsText()
    {
        // Binary again, so that line ends can be compared byte by byte. A file that cannot be
        // opened gives an empty string.
        std::ifstream in(SettingsFilePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

} // namespace

TEST_F(SettingsFileTest, TheFileLiesInTheUsersConfigurationFolder)
{
    EXPECT_EQ(SettingsFilePath(), UserConfigFolder() + "/QuodaxVezoRore.Ini");
    // Needs XDG_CONFIG_HOME to be set, because a std::string must not be built from a null
    // pointer.
    EXPECT_EQ(UserConfigFolder(), std::string(std::getenv("XDG_CONFIG_HOME")));
}

TEST_F(SettingsFileTest, NoFileKeepsTheStartValues)
{
    // Values other than the start values, to show that reading clears them even when there is no
    // file.
    UserAxisText1 = "DISTANCE";
    WiggleColor = 55;
    ScreenWidth = 1920;
    ReadSettingsFile();
    EXPECT_EQ(MainWindowWidth, MainWindowDesignWidth);
    EXPECT_EQ(MainWindowHeight, MainWindowDesignHeight);
    EXPECT_EQ(TextFont.Name, "Arial");
    EXPECT_EQ(TextFont.Size, 7);
    EXPECT_EQ(NumberFont.Name, "Small");
    EXPECT_EQ(AxisLanguage, 0);
    EXPECT_TRUE(EnglishAxisTitles);
    EXPECT_EQ(ActivePalette, 6);
    EXPECT_FLOAT_EQ(PlotVelocity, 0.114f);
    EXPECT_FALSE(ShowHeaderMarkers || ShowDepthAxis || PixelPlotMode || PixelsPerTraceMode);
    EXPECT_EQ(WiggleColor, 0u); // the colours and titles start from nothing
    EXPECT_EQ(UserAxisText1, "");
    EXPECT_EQ(RecentFiles[1], "");
    // A missing file is a normal first start and brings up no message.
    EXPECT_TRUE(Dialogs().texts().empty());
}

TEST_F(SettingsFileTest, KeysAreReadWithoutRegardToCase)
{
    // Sections and keys mix upper and lower case on purpose. The key for file 2 is left out, so
    // its entry must end up empty while file 3 keeps its place.
    writeSettings("[OLD FILES]\r\nFile 1=/data/LINE1.00T\r\nfile 3=/data/LINE3.00T\r\n"
                  "[Main Window]\r\nWIDTH=900\r\nheight=600\r\n"
                  "[fonts]\r\ntextfont Size=12\r\nTextFont Name=Courier\r\nsymbolfont size=9\r\n"
                  "[language]\r\naxis=1\r\n"
                  "[axis labelling]\r\nx-axis=Strecke\r\nY-AXIS=Zeit\r\n"
                  "[import]\r\ninputformat=SEG-Y and a name longer than twenty\r\n"
                  "[plot options]\r\ncolor palette=2\r\nwiggle color=255\r\nWiggle FillColor=-16777201\r\n"
                  "show marker=1\r\ndepth axis=1\r\npixels per trace=1\r\npixels per sample=0\r\n");
    ScreenWidth = 1920;
    // Lower than the stored height of 600, so the height is cut to 500; the width of 900 fits into
    // 1920 and stays.
    ScreenHeight = 500;
    ReadSettingsFile();
    EXPECT_EQ(RecentFiles[1], "/data/LINE1.00T");
    EXPECT_EQ(RecentFiles[2], "");
    EXPECT_EQ(RecentFiles[3], "/data/LINE3.00T");
    EXPECT_EQ(MainWindowWidth, 900);
    EXPECT_EQ(MainWindowHeight, 500); // no taller than the screen
    EXPECT_EQ(TextFont.Name, "Courier");
    EXPECT_EQ(TextFont.Size, 12);
    EXPECT_EQ(SymbolFont.Size, 9);
    EXPECT_EQ(AxisLanguage, 1);
    EXPECT_FALSE(EnglishAxisTitles);
    EXPECT_EQ(UserAxisText1, "Strecke");
    EXPECT_EQ(UserAxisText2, "Zeit");
    // The one stored title goes both to the axis text and to the edit text.
    EXPECT_EQ(XAxisEditText, "Strecke");
    // Cut after 20 characters.
    EXPECT_EQ(ImportInputFormat, "SEG-Y and a name lon");
    EXPECT_EQ(ActivePalette, 2);
    // Checks a colour as well as the number, so that a palette which is noted but not applied is
    // noticed.
    EXPECT_EQ(DisplayColourTable[ColourRowBlue][1], PaletteTable[2].blue[1]);
    EXPECT_EQ(WiggleColor, 255u);
    // Colours are stored as signed 32-bit numbers: 4294967296 - 16777201 = 4278190095, which is
    // 0xFF00000F.
    EXPECT_EQ(WiggleFillColor, 0xFF00000Fu);
    EXPECT_TRUE(ShowHeaderMarkers);
    EXPECT_TRUE(ShowDepthAxis);
    // The key "pixels per trace" sets PixelPlotMode, while "pixels per sample" sets
    // PixelsPerTraceMode.
    EXPECT_TRUE(PixelPlotMode);
    EXPECT_FALSE(PixelsPerTraceMode);
}

TEST_F(SettingsFileTest, ValuesThatDoNotConvertKeepTheirStartValues)
{
    // Mixes text that is no number with numbers out of range: a height of -5 and a font size of 0
    // convert but are still refused.
    writeSettings("[main window]\r\nwidth=abc\r\nheight=-5\r\n"
                  "[fonts]\r\ntextfont size=big\r\nnumberfont size=0\r\n"
                  "[language]\r\naxis=abc\r\n"
                  "[plot options]\r\nwiggle color=red\r\nshow marker=2\r\ndepth axis=x\r\nvelocity=fast\r\n");
    // Set to true so that keeping the value for "x" can be told from reading it as false.
    ShowDepthAxis = true;
    ReadSettingsFile();
    EXPECT_EQ(MainWindowWidth, MainWindowDesignWidth);
    EXPECT_EQ(MainWindowHeight, MainWindowDesignHeight);
    EXPECT_EQ(TextFont.Size, 7);
    EXPECT_EQ(NumberFont.Size, 8);
    EXPECT_EQ(AxisLanguage, 0);
    EXPECT_TRUE(EnglishAxisTitles);
    EXPECT_EQ(WiggleColor, 0u);
    EXPECT_FALSE(ShowHeaderMarkers);
    EXPECT_TRUE(ShowDepthAxis);
    EXPECT_FLOAT_EQ(PlotVelocity, 0.114f);
    EXPECT_TRUE(Dialogs().texts().empty());
}

TEST_F(SettingsFileTest, PaletteNumbersOutsideTheTableTakePalette3)
{
    struct Case {
        const char* value;
        int palette;
    };
    // Numbers that are refused (0, 51, 12) give palette 3, whereas text that is no number leaves
    // palette 6 active.
    const Case cases[] = {{"0", 3}, {"51", 3}, {"12", 3}, {"5", 5}, {"1", 1}, {"xyz", 6}, {"", 6}};
    for (const Case& c : cases) {
        // Without this, "xyz" would find palette 1 from the case before it and not 6.
        ActivePalette = 6;
        SetActivePalette(PaletteTable[6].red, PaletteTable[6].green, PaletteTable[6].blue);
        writeSettings(std::string("[plot options]\r\ncolor palette=") + c.value + "\r\n");
        ReadSettingsFile();
        EXPECT_EQ(ActivePalette, c.palette) << c.value;
        EXPECT_EQ(DisplayColourTable[ColourRowRed][100], PaletteTable[c.palette].red[100]) << c.value;
    }
}

TEST_F(SettingsFileTest, TheWrittenFileHoldsEveryKeyInItsOrder)
{
    RecentFiles[1] = "/data/LINE1.00T";
    RecentFiles[2] = "/data/LINE2.00T";
    MainWindowWidth = 1000;
    MainWindowHeight = 700;
    TextFont = {"Arial", 10};
    AxisLanguage = 1;
    XAxisEditText = "distance";
    YAxisEditText = "time";
    ImportInputFormat = "SEG-Y";
    ActivePalette = 4;
    WiggleColor = 0xFF0000;
    WiggleFillColor = 0x80000005u;
    ShowHeaderMarkers = true;
    PixelsPerTraceMode = true;
    ASSERT_TRUE(WriteSettingsFile());
    // The whole text can be compared because SetUp removed any older file. Empty entries such as
    // file 3 are written too, and 0x80000005 appears as 2147483653 - 4294967296 = -2147483643.
    EXPECT_EQ(settingsText(), "[old files]\r\nfile 1=/data/LINE1.00T\r\nfile 2=/data/LINE2.00T\r\nfile 3=\r\nfile 4=\r\n"
                              "[main window]\r\nwidth=1000\r\nheight=700\r\n"
                              "[fonts]\r\ntextfont name=Arial\r\ntextfont Size=10\r\nnumberfont name=Small\r\n"
                              "numberfont Size=8\r\nsymbolfont name=Arial\r\nsymbolfont Size=7\r\n"
                              "[language]\r\naxis=1\r\n"
                              "[axis labelling]\r\nx-axis=distance\r\ny-axis=time\r\n"
                              "[import]\r\ninputformat=SEG-Y\r\n"
                              "[plot options]\r\ncolor palette=4\r\nwiggle color=16711680\r\n"
                              "wiggle fillcolor=-2147483643\r\nshow marker=1\r\ndepth axis=0\r\n"
                              "pixels per trace=0\r\npixels per sample=1\r\nvelocity=0.114\r\n");
    EXPECT_TRUE(Dialogs().texts().empty());

    // Read back by the next start.
    resetMainWindowState();
    ReadSettingsFile();
    EXPECT_EQ(TextFont.Size, 10);
    EXPECT_EQ(RecentFiles[2], "/data/LINE2.00T");
    EXPECT_EQ(WiggleFillColor, 0x80000005u);
    EXPECT_EQ(ActivePalette, 4);
}

// The velocity is kept with a decimal point whatever separator the user chose, so that the
// next start, which reads before any separator is chosen, gets it back.
TEST_F(SettingsFileTest, TheVelocityIsKeptWithAPointAndComesBackAfterARestart)
{
    DecimalSeparator = ',';
    PlotVelocity = 0.12f;
    ASSERT_TRUE(WriteSettingsFile());
    // Reads the stored text itself, so a comma in the file could not be hidden by a tolerant
    // conversion.
    EXPECT_EQ(IniFile(SettingsFilePath()).ReadString("plot options", "velocity", ""), "0.12");
    DecimalSeparator = '.'; // a new start
    PlotVelocity = 0.114f;
    ReadSettingsFile();
    // Compared exactly, not with a tolerance: the stored text must give back the same float.
    EXPECT_EQ(PlotVelocity, 0.12f);

    PlotVelocity = 0.0765432198f;
    ASSERT_TRUE(WriteSettingsFile());
    // Rounded to seven significant digits.
    EXPECT_EQ(IniFile(SettingsFilePath()).ReadString("plot options", "velocity", ""), "0.07654322");
}

// Files written with a comma by earlier versions read the same, with either separator.
TEST_F(SettingsFileTest, AnOldFileWithADecimalCommaIsRead)
{
    struct Case {
        char separator;
        const char* stored;
    };
    for (const Case& c : {Case{'.', "0,12"}, Case{',', "0,12"}, Case{',', "0.12"}}) {
        SCOPED_TRACE(c.stored);
        DecimalSeparator = c.separator;
        writeSettings(std::string("[plot options]\r\nvelocity=") + c.stored + "\r\n");
        // Set back each round, or the 0.12 of the round before would hide a failed read.
        PlotVelocity = 0.114f;
        ReadSettingsFile();
        EXPECT_EQ(PlotVelocity, 0.12f);
    }
}

TEST_F(SettingsFileTest, AnUnwritableFileIsReportedOnce)
{
    // The settings file's place is taken by a folder.
    std::filesystem::create_directories(SettingsFilePath());
    EXPECT_FALSE(WriteSettingsFile());
    // The message gives the system's reason after the name.
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    const std::string prefix = "Unable to write to " + SettingsFilePath() + " - ";
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // message begins.
    EXPECT_EQ(Dialogs().texts()[0].rfind(prefix, 0), 0u) << Dialogs().texts()[0];
    EXPECT_GT(Dialogs().texts()[0].size(), prefix.size() + 8) << Dialogs().texts()[0];
    std::filesystem::remove(SettingsFilePath());
}

TEST_F(SettingsFileTest, AFullDiskLeavesTheOldFileAndIsReported)
{
    const std::string old = "[plot options]\r\nvelocity=0.1\r\n";
    const auto folder = std::filesystem::path(SettingsFilePath()).parent_path();
    // The number of bytes that can be written before the failure: none, one, 30, which is the
    // length of the old text, and 200.
    for (std::int64_t n : {0, 1, 30, 200}) {
        Dialogs().reset();
        writeSettings(old);
        // Taken before the failing write, so that a temporary file left behind shows up as an
        // extra entry.
        const auto entries = FolderEntries(folder);
        // Set only after writeSettings has put the old file in place.
        InjectedWriteFailures.BytesBeforeFailure = n;
        EXPECT_FALSE(WriteSettingsFile()) << n;
        // Ended before the checks, so that a failed assertion cannot leave the failure switched
        // on.
        ResetWriteFailures();
        EXPECT_EQ(settingsText(), old) << n;
        EXPECT_EQ(FolderEntries(folder), entries) << n;
        ASSERT_EQ(Dialogs().texts().size(), 1u) << n;
        EXPECT_EQ(Dialogs().texts()[0].rfind("Unable to write to " + SettingsFilePath() + " - ", 0), 0u) << n;
        EXPECT_NE(Dialogs().texts()[0].find(std::strerror(ENOSPC)), std::string::npos) << Dialogs().texts()[0];
    }
}

TEST_F(SettingsFileTest, OtherContentOfTheFileIsKept)
{
    writeSettings("; notes of the user\r\n[plot options]\r\nvelocity=0.1\r\n[extra]\r\nmine=1\r\n");
    ASSERT_TRUE(WriteSettingsFile());
    const IniFile ini(SettingsFilePath());
    EXPECT_EQ(ini.ReadString("extra", "mine", ""), "1");
    // The known key is replaced by the start value 0.114, while the foreign section and the note
    // at the top survive.
    EXPECT_EQ(ini.ReadString("plot options", "velocity", ""), "0.114");
    EXPECT_EQ(settingsText().rfind("; notes of the user\r\n", 0), 0u);
}
