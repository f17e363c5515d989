/*
 * Checks how file names are taken apart, how project folders are found from them, and how files
 * are opened, measured against free disk space and deleted in pairs. The name tests work on plain
 * strings with both kinds of separator and touch no disk. The others use a temporary directory,
 * and they also look at the messages shown and at the pending I/O result, which is shared state a
 * call must not leave set.
 */
#include "base/FileNames.h"

#include "base/RecordFile.h"

#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace fs = std::filesystem;

// An extension has at most three characters and comes back in upper case, so HTML counts as none.
// A dot in a folder name, as in C:\D.XY\FILE, does not start one.
TEST(FileNames, Extensions)
{
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {{"profil01.dat", "DAT"},  {"README", ""},          {"page.HTML", ""},
                 {"name.", ""},            {"C:\\P\\F.03t", "03T"}, {"C:\\D.XY\\FILE", ""},
                 {"/d.x/a", ""},           {"a.b.c", "C"}};
    for (const Case& c : cases) EXPECT_EQ(ExtractUpperExtension(c.name), c.ext) << c.name;

    // A numbered extension is two digits and a letter in either case: 3T is too short, and in 0AT
    // the second character is no digit.
    EXPECT_TRUE(IsNumberedDataExtension("X.03T"));
    EXPECT_TRUE(IsNumberedDataExtension("x.03t"));
    EXPECT_FALSE(IsNumberedDataExtension("X.DAT"));
    EXPECT_FALSE(IsNumberedDataExtension("X.3T"));
    EXPECT_FALSE(IsNumberedDataExtension("X.0AT"));

    // The subfolder decides which extension fits: rohdata takes DAT, procdata the numbered ones.
    // Either separator may surround the name.
    EXPECT_TRUE(IsDataFileForSubdir("a.dat", "\\rohdata\\"));
    EXPECT_TRUE(IsDataFileForSubdir("a.dat", "/rohdata/"));
    EXPECT_FALSE(IsDataFileForSubdir("a.00T", "\\rohdata\\"));
    EXPECT_FALSE(IsDataFileForSubdir("a.dat", "\\ROHDATA\\")); // compared exactly
    EXPECT_TRUE(IsDataFileForSubdir("a.00T", "\\procdata\\"));
    EXPECT_FALSE(IsDataFileForSubdir("a.dat", "\\procdata\\"));
}

TEST(FileNames, CutExtensionsAndUnderscores)
{
    // Only the last extension goes, and only one that counts as an extension, so A.HTML keeps its
    // name.
    std::string n = "A.B.DAT";
    RemoveExtension(n);
    EXPECT_EQ(n, "A.B");
    n = "A.HTML";
    RemoveExtension(n);
    EXPECT_EQ(n, "A.HTML");
    n = "LINE1___";
    TrimTrailingUnderscores(n);
    EXPECT_EQ(n, "LINE1");
    n = "A_B";
    TrimTrailingUnderscores(n);
    EXPECT_EQ(n, "A_B");
}

// The flag of ExtractDirectory says whether the closing separator stays. A name without a folder
// gives an empty string either way, not a lone separator.
TEST(FileNames, FileNameAndDirectory)
{
    EXPECT_EQ(ExtractUpperFileName("C:\\P\\R\\f.dat"), "F.DAT");
    EXPECT_EQ(ExtractUpperFileName("/home/u/line1.00t"), "LINE1.00T");
    EXPECT_EQ(ExtractUpperFileName("bare.dat"), "BARE.DAT");
    EXPECT_EQ(ExtractUpperFileName(""), "");
    EXPECT_EQ(ExtractDirectory("C:\\P\\R\\F.DAT", false), "C:\\P\\R");
    EXPECT_EQ(ExtractDirectory("C:\\P\\R\\F.DAT", true), "C:\\P\\R\\");
    EXPECT_EQ(ExtractDirectory("/home/u/F.DAT", false), "/home/u");
    EXPECT_EQ(ExtractDirectory("", true), "");
    EXPECT_EQ(ExtractDirectory("F.DAT", true), "");
}

// One closing PROCDATA or ROHDATA is cut off, in any case and with or without a separator behind
// it. The whole folder name must match, so PROCDATAX and LINEDATA stay.
TEST(FileNames, ProjectFolderOfAWorkingDirectory)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/proj/PROCDATA", "/home/u/proj"}, {"/home/u/proj/rohdata", "/home/u/proj"},
        {"/home/u/proj/ProcData/", "/home/u/proj"}, {"/home/u/proj", "/home/u/proj"},
        {"/home/u/proj/LINEDATA", "/home/u/proj/LINEDATA"}, {"/home/u/PROCDATAX", "/home/u/PROCDATAX"},
    };
    for (const auto& [directory, project] : cases) EXPECT_EQ(ProjectFolderOf(directory), project) << directory;
}

// The one project of a profile: a converted profile beside its recordings and its processed
// outputs in that folder's PROCDATA belong to the same folder.
TEST(FileNames, ProjectFolderOfADataFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/home/u/survey/YP000000.DAT", "/home/u/survey"},
        {"/home/u/survey/PROCDATA/YP000000.01T", "/home/u/survey"},
        {"/home/u/survey/ROHDATA/LINE1.00T", "/home/u/survey"},
        {"/home/u/survey/procdata/LINE1.02T", "/home/u/survey"},
        {"/home/u/survey/line2/LINE2.DAT", "/home/u/survey/line2"},
    };
    // An ordinary subfolder such as line2 is a project of its own; only the two data folders lead
    // up to their parent.
    for (const auto& [file, project] : cases) EXPECT_EQ(ProjectFolderOfFile(file), project) << file;
}

TEST(FileNames, SplitDataPath)
{
    struct Case {
        const char* path;
        const char* projectDir;
        const char* subdir;
    } cases[] = {
        {"C:\\DATA\\LINE1\\ROHDATA\\PROFIL01.DAT", "C:\\DATA\\LINE1", "ROHDATA"},
        {"C:\\X\\", "C:\\X", ""},
        {"PROFIL01.DAT", "", ""},
        {"/home/u/proj/procdata/line.03t", "/home/u/proj", "PROCDATA"},
        {"rohdata/a.dat", "", "ROHDATA"},
    };
    for (const Case& c : cases) {
        // Both outputs start with old text, so an empty result has to be written and cannot just
        // be left over.
        std::string projectDir = "old", subdir = "old";
        SplitDataPath(c.path, projectDir, subdir);
        EXPECT_EQ(projectDir, c.projectDir) << c.path;
        EXPECT_EQ(subdir, c.subdir) << c.path;
    }
    // An empty path is a special case: the project directory stays as it was and only the
    // subfolder is cleared.
    std::string projectDir = "kept", subdir = "x";
    SplitDataPath("", projectDir, subdir);
    EXPECT_EQ(projectDir, "kept");
    EXPECT_EQ(subdir, "");
}

TEST(FileNames, FileCanBeOpened)
{
    TempDir dir;
    std::ofstream(dir.file("Line1.dat")) << "x";
    EXPECT_TRUE(FileCanBeOpened(dir.file("Line1.dat")));
    EXPECT_TRUE(FileCanBeOpened(dir.file("LINE1.DAT"))); // the name differs only in case
    EXPECT_FALSE(FileCanBeOpened(dir.file("missing.dat")));
    EXPECT_FALSE(FileCanBeOpened(dir.path().string())); // a folder is no file
    EXPECT_FALSE(FileCanBeOpened(""));
    // An error is left pending on purpose, to show that the check clears it even when the file is
    // missing.
    SetIOResult(IoReadPastEnd);
    EXPECT_FALSE(FileCanBeOpened(dir.file("missing.dat")));
    EXPECT_EQ(IOResult(), 0); // no pending I/O result is left
}

TEST(FileNames, EnoughDiskSpace)
{
    TempDir dir;
    const std::string name = dir.file("out.dat");
    // No disk has this much room, so the answer does not depend on the machine running the test.
    const std::int64_t huge = std::numeric_limits<std::int64_t>::max();
    // With false the space is not tested, and even the impossible size passes.
    EXPECT_TRUE(EnoughDiskSpace(name, huge, false));
    EXPECT_TRUE(EnoughDiskSpace(name, 1000, true));
    EXPECT_TRUE(Dialogs().messages().empty());
    // Sizes beyond 32 bits are compared as they are.
    EXPECT_FALSE(EnoughDiskSpace(name, huge, true));
    ASSERT_EQ(Dialogs().messages().size(), 1u);
    EXPECT_EQ(Dialogs().messages()[0].text, "not enough space on disk for file " + name);
    EXPECT_EQ(Dialogs().messages()[0].kind, MessageKind::Error);
    EXPECT_EQ(Dialogs().messages()[0].buttons, unsigned(mbAbort));
}

// The header file is found from the data file's extension: 03R belongs to 03T, and PAR to DAT.
// Another profile with the same extension must not be touched.
TEST(FileNames, DeleteDataFilePair)
{
    TempDir dir;
    fs::create_directories(dir.path() / "PROCDATA");
    const auto touch = [&](const std::string& name) { std::ofstream(dir.file(name)) << "x"; };
    touch("PROCDATA/F.03T");
    touch("PROCDATA/F.03R");
    touch("PROCDATA/G.03T"); // must stay
    DeleteDataFilePair(dir.file("PROCDATA/F.03T"));
    EXPECT_FALSE(fs::exists(dir.file("PROCDATA/F.03T")));
    EXPECT_FALSE(fs::exists(dir.file("PROCDATA/F.03R")));
    EXPECT_TRUE(fs::exists(dir.file("PROCDATA/G.03T")));

    touch("line1.dat");
    touch("line1.par"); // written on a system that ignored case
    DeleteDataFilePair(dir.file("line1.dat"));
    EXPECT_FALSE(fs::exists(dir.file("line1.dat")));
    EXPECT_FALSE(fs::exists(dir.file("line1.par")));

    touch("LONE.DAT"); // no header file: the data file goes, nothing is reported
    DeleteDataFilePair(dir.file("LONE.DAT"));
    EXPECT_FALSE(fs::exists(dir.file("LONE.DAT")));
    // Deleting a pair that does not exist is no error: the pending result is cleared and no
    // message appears.
    SetIOResult(IoReadPastEnd);
    DeleteDataFilePair(dir.file("NONE.DAT"));
    EXPECT_EQ(IOResult(), 0);
    EXPECT_TRUE(Dialogs().messages().empty());
}
