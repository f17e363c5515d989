#include "base/ProjectDirectory.h"
#include "platform/SystemInfo.h"

#include "BaseTestSupport.h"
#include "state/MainWindowState.h"
#include "support/ScriptedDialogs.h"


#include <filesystem>

namespace fs = std::filesystem;

namespace {

class ProjectDirectoryTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
    }
    void TearDown() override
    {
        BaseStateTest::TearDown();
    }
    std::string project() const { return dir.file("SURVEY"); }
    bool present(const char* name) const { return fs::is_directory(fs::path(project()) / name); }
};

TEST_F(ProjectDirectoryTest, CreatesTheFiveSubfoldersAndAcceptsAnExistingProject)
{
    fs::create_directory(project());
    const fs::path workingFolder = fs::current_path();
    bool missing = false;
    CheckProjectSubdirectories(project(), missing);
    EXPECT_TRUE(missing);

    CreateProjectSubdirectories(project());
    for (const char* name : {"ROHDATA", "PROCDATA", "ASCII", "LINEDATA", "MODEL"}) EXPECT_TRUE(present(name)) << name;
    CheckProjectSubdirectories(project(), missing);
    EXPECT_FALSE(missing);

    // An existing project is accepted as it is: its files stay.
    WriteFileBytes(project() + "/ROHDATA/A.DAT", {1, 2, 3});
    CreateProjectSubdirectories(project());
    EXPECT_EQ(FileBytes(project() + "/ROHDATA/A.DAT"), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(std::distance(fs::directory_iterator(project()), fs::directory_iterator()), 5);
    EXPECT_EQ(fs::current_path(), workingFolder); // the process's folder is not changed
}

TEST_F(ProjectDirectoryTest, OnlyTheMissingFolderIsCreatedAndCaseDoesNotMatter)
{
    fs::create_directories(project() + "/rohdata");
    for (const char* name : {"PROCDATA", "Ascii", "LINEDATA"}) fs::create_directory(fs::path(project()) / name);
    bool missing = false;
    CheckProjectSubdirectories(project(), missing);
    EXPECT_TRUE(missing); // MODEL
    CreateProjectSubdirectories(project());
    EXPECT_TRUE(present("MODEL"));
    EXPECT_FALSE(present("ROHDATA")); // "rohdata" serves
    EXPECT_FALSE(present("ASCII"));
    CheckProjectSubdirectories(project(), missing);
    EXPECT_FALSE(missing);
}

TEST_F(ProjectDirectoryTest, FailuresToCreateAreIgnored)
{
    // A file in the way of a subfolder: nothing is created there, nothing is reported.
    fs::create_directory(project());
    WriteFileBytes(project() + "/MODEL", {0});
    CreateProjectSubdirectories(project());
    EXPECT_TRUE(present("ROHDATA"));
    EXPECT_FALSE(present("MODEL"));
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_EQ(LastIOResult, 0);
    bool missing = false;
    CheckProjectSubdirectories(project(), missing);
    EXPECT_TRUE(missing);
}

TEST_F(ProjectDirectoryTest, RawDataPrefixFollowsTheMainForm)
{
    fs::create_directory(project());
    CreateProjectSubdirectories(project());
    EXPECT_EQ(RawDataDirectoryPrefix, ""); // no main form yet
    SetApplicationMainFormName("Prestack_migration_form");
    CreateProjectSubdirectories(project());
    EXPECT_EQ(RawDataDirectoryPrefix, "");
    SetApplicationMainFormName("DataShow");
    CreateProjectSubdirectories(project());
    EXPECT_EQ(RawDataDirectoryPrefix, project() + "/ROHDATA/");
    SetApplicationMainFormName(std::string());
}

TEST_F(ProjectDirectoryTest, ParentOfAProject)
{
    EXPECT_EQ(ProjectParentOf("/survey/line1"), "/survey");
    EXPECT_EQ(ProjectParentOf("/survey"), "/");
    EXPECT_EQ(ProjectParentOf("/"), "/");
    EXPECT_EQ(ProjectParentOf("\\\\data\\line1"), "//data");
}

TEST_F(ProjectDirectoryTest, DisplayCapsAndDelayLoop)
{
    bool flag = true;
    ReadDisplayCaps(flag);
    EXPECT_FALSE(flag);
    EXPECT_EQ(DisplayPlanes, 1);
    EXPECT_GT(DisplayBitsPerPixel, 0);
    EXPECT_GT(ScreenWidth, 0);
    EXPECT_GT(ScreenHeight, 0);
    EXPECT_EQ(DisplayColourCount, DisplayBitsPerPixel <= 8 ? 1 << DisplayBitsPerPixel : -1);

    std::int64_t rounds = 0;
    CalibrateDelayLoop(rounds);
    EXPECT_GT(rounds, 0);
    // Short waits run the calibrated count, long ones watch the clock.
    EXPECT_EQ(BusyWaitMilliseconds(30, 1000), 3000);
    EXPECT_EQ(BusyWaitMilliseconds(0, 1000), 0);
    EXPECT_EQ(BusyWaitMilliseconds(51, 1000), 0);
}

} // namespace
