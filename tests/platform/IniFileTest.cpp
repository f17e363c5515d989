#include "platform/IniFile.h"
#include "platform/SystemWrites.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

} // namespace

TEST(IniFile, AMissingFileReadsAsAllKeysMissing)
{
    TempDir dir;
    IniFile ini(dir.file("none.ini"));
    EXPECT_EQ(ini.ReadString("main window", "width", "dflt"), "dflt");
    EXPECT_FALSE(ini.SectionExists("main window"));
    EXPECT_TRUE(ini.ReadSections().empty());
    EXPECT_EQ(ini.Text(), "");
}

TEST(IniFile, SectionsAndKeysMatchWithoutRegardToCase)
{
    TempDir dir;
    const std::string path = dir.file("a.ini");
    writeAll(path, "; made by hand\n[Fonts]\n  textfont Size = 12 \r\ntextfont name=Arial\n\n"
                   "[old files]\nfile 1=\"/data/LINE1.00T\"\nfile 2=\nnot a key\n[\xC4rger]\nK=\xE4\n");
    IniFile ini(path);
    EXPECT_EQ(ini.ReadString("fonts", "textfont size", ""), "12");
    EXPECT_EQ(ini.ReadString("FONTS", "TEXTFONT NAME", ""), "Arial");
    EXPECT_EQ(ini.ReadString("old files", "file 1", ""), "/data/LINE1.00T");
    EXPECT_EQ(ini.ReadString("old files", "file 2", "x"), "");
    EXPECT_TRUE(ini.ValueExists("Old Files", "FILE 2"));
    EXPECT_FALSE(ini.ValueExists("old files", "not a key"));
    EXPECT_EQ(ini.ReadString("\xE4rger", "k", ""), "\xE4"); // Windows-1252 letters fold too
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Fonts", "old files", "\xC4rger"}));
    EXPECT_EQ(ini.ReadSection("fonts"), (std::vector<std::string>{"textfont Size", "textfont name"}));
}

TEST(IniFile, WritingKeepsOrderAndOtherLines)
{
    TempDir dir;
    const std::string path = dir.file("b.ini");
    writeAll(path, "; comment\r\n[fonts]\r\ntextfont size=7\r\ntextfont name=Arial\r\n\r\n[language]\r\naxis=0\r\n");
    IniFile ini(path);
    ini.WriteString("FONTS", "textfont Size", "9");   // in place, with the new spelling
    ini.WriteString("fonts", "numberfont name", "Small"); // end of its section, before the blank line
    ini.WriteString("plot options", "velocity", "0.114"); // a new section at the end
    ini.WriteString("language", "axis", "1");
    const std::string expected = "; comment\r\n[fonts]\r\ntextfont Size=9\r\ntextfont name=Arial\r\n"
                                 "numberfont name=Small\r\n\r\n[language]\r\naxis=1\r\n"
                                 "[plot options]\r\nvelocity=0.114\r\n";
    EXPECT_EQ(ini.Text(), expected);
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadWholeFile(path), expected);
    EXPECT_EQ(IniFile(path).ReadString("Plot Options", "VELOCITY", ""), "0.114");

    ini.DeleteKey("fonts", "TEXTFONT NAME");
    ini.EraseSection("Language");
    EXPECT_EQ(ini.Text(), "; comment\r\n[fonts]\r\ntextfont Size=9\r\nnumberfont name=Small\r\n\r\n"
                          "[plot options]\r\nvelocity=0.114\r\n");
}

TEST(IniFile, AFileFoundUnderAnotherCaseIsReadAndWrittenBack)
{
    TempDir dir;
    writeAll(dir.file("QUODAX.INI"), "[a]\r\nb=1\r\n");
    IniFile ini(dir.file("quodax.ini"));
    EXPECT_EQ(ini.ReadString("A", "B", ""), "1");
    ini.WriteString("a", "b", "2");
    ASSERT_TRUE(ini.UpdateFile());
    EXPECT_EQ(ReadWholeFile(dir.file("QUODAX.INI")), "[a]\r\nb=2\r\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("quodax.ini")));
}

TEST(IniFile, AFileThatCannotBeMadeIsAFailedWrite)
{
    TempDir dir;
    // The folder of the file is a file: nothing can be written there.
    writeAll(dir.file("plain"), "x");
    IniFile blocked(dir.file("plain/settings.ini"));
    blocked.WriteString("a", "b", "c");
    EXPECT_FALSE(blocked.UpdateFile());
}

TEST(IniFile, AFailedWriteLeavesTheOldFileWhole)
{
    // The disk fills up after 5 bytes of the new file.
    TempDir dir;
    const std::string path = dir.file("settings.ini");
    writeAll(path, "[a]\r\nb=old\r\n");
    IniFile ini(path);
    ini.WriteString("a", "b", "new");
    InjectedWriteFailures.BytesBeforeFailure = 5;
    EXPECT_FALSE(ini.UpdateFile());
    ResetWriteFailures();
    EXPECT_EQ(ReadWholeFile(path), "[a]\r\nb=old\r\n");
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"settings.ini"});
}
