// Whole-file replacement on a disk that fills up, a flush that fails and a rename that fails:
// the old file stays byte for byte, the failure is told, and nothing is left beside it.

#include "platform/AtomicFile.h"
#include "platform/SystemWrites.h"
#include "support/TempDir.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const std::string OldText = "old content of the file\r\n";

// 8545 bytes: more than one page, so that a buffered writer would hand some over and keep
// the rest.
std::string newText()
{
    std::string text;
    for (int i = 0; text.size() < 8545; ++i) text += "line " + std::to_string(i) + "\r\n";
    text.resize(8545);
    return text;
}

class AtomicFileTest : public ::testing::Test {
protected:
    void SetUp() override { std::ofstream(target, std::ios::binary) << OldText; }
    void TearDown() override { ResetWriteFailures(); }
    TempDir dir;
    std::string target = dir.file("picks.PCK");
};

} // namespace

TEST_F(AtomicFileTest, AFullDiskAtAnyPointLeavesTheOldFile)
{
    const std::string text = newText();
    for (std::int64_t n : {std::int64_t{0}, std::int64_t{1}, std::int64_t{4096}, std::int64_t{8544}}) {
        InjectedWriteFailures.BytesBeforeFailure = n;
        std::string failure;
        EXPECT_FALSE(WriteFileAtomically(target, text, &failure)) << n;
        ResetWriteFailures();
        EXPECT_EQ(ReadWholeFile(target), OldText) << n;
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"picks.PCK"}) << n;
        EXPECT_NE(failure.find("writing " + target + ".~new-"), std::string::npos) << failure;
        EXPECT_NE(failure.find("No space left on device"), std::string::npos) << failure;
    }
    // Room for exactly the file: it is written.
    InjectedWriteFailures.BytesBeforeFailure = 8545;
    EXPECT_TRUE(WriteFileAtomically(target, text));
    EXPECT_EQ(ReadWholeFile(target), text);
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"picks.PCK"});
}

TEST_F(AtomicFileTest, AFailedFlushOrRenameLeavesTheOldFile)
{
    struct Case {
        bool fsync, rename;
        std::string what;
    };
    for (const Case& c : {Case{true, false, "flushing "}, Case{false, true, "renaming "}}) {
        InjectedWriteFailures.FailFsync = c.fsync;
        InjectedWriteFailures.FailRename = c.rename;
        std::string failure;
        EXPECT_FALSE(WriteFileAtomically(target, "new", &failure)) << c.what;
        ResetWriteFailures();
        EXPECT_EQ(ReadWholeFile(target), OldText) << c.what;
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"picks.PCK"}) << c.what;
        EXPECT_EQ(failure.rfind(c.what, 0), 0u) << failure;
    }
}

// A file written under a work name takes the target's name only when it is on the disk; a
// failed flush or rename, or a work file that is not there, leaves the target and removes the
// work file.
TEST_F(AtomicFileTest, AWrittenFileIsCommittedOrRemoved)
{
    const std::string work = target + ".partial";
    struct Case {
        const char* name;
        bool writeWork, fsync, rename;
        std::string failure; // empty: committed
    };
    const Case cases[] = {
        {"committed", true, false, false, ""},
        {"flush fails", true, true, false, "flushing " + work + ": Input/output error"},
        {"rename fails", true, false, true, "renaming " + work + " to " + target + ": Input/output error"},
        {"no work file", false, false, false, "opening " + work + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(target, std::ios::binary) << OldText;
        if (c.writeWork) std::ofstream(work, std::ios::binary) << "new";
        InjectedWriteFailures.FailFsync = c.fsync;
        InjectedWriteFailures.FailRename = c.rename;
        std::string failure;
        const bool ok = CommitWrittenFile(work, target, &failure);
        ResetWriteFailures();
        EXPECT_EQ(ok, c.failure.empty());
        EXPECT_EQ(failure, c.failure);
        EXPECT_EQ(ReadWholeFile(target), c.failure.empty() ? "new" : OldText);
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"picks.PCK"});
    }
}

TEST_F(AtomicFileTest, TheReplacementKeepsThePermissionsAndMakesTheFolder)
{
    ::chmod(target.c_str(), 0640);
    ASSERT_TRUE(WriteFileAtomically(target, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // A link at the name is replaced itself: the file it points to keeps its bytes.
    const std::string link = dir.file("link.PCK");
    const std::string before = ReadWholeFile(target);
    std::filesystem::create_symlink(target, link);
    ASSERT_TRUE(WriteFileAtomically(link, "not through the link"));
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(link), "not through the link");
    EXPECT_EQ(ReadWholeFile(target), before);

    const std::string deeper = dir.file("a/b/c.ini");
    ASSERT_TRUE(WriteFileAtomically(deeper, "x"));
    EXPECT_EQ(ReadWholeFile(deeper), "x");
}

// Work names keep a file name's ending after their own part: the split takes the last dot of the
// file name only, never one of a folder, and a name with only a leading dot has no ending.
TEST(WorkNameEndings, AreSplitAtTheLastDotOfTheFileName)
{
    const struct {
        std::string path, stem, ending;
    } cases[] = {
        {"/p/LINE1.DAT", "/p/LINE1", ".DAT"},         {"/p/LINE1.01T", "/p/LINE1", ".01T"},
        {"/p/a.b.nra", "/p/a.b", ".nra"},             {"/p/NOENDING", "/p/NOENDING", ""},
        {"/p.d/NOENDING", "/p.d/NOENDING", ""},       {"/p/.hidden", "/p/.hidden", ""},
        {"LINE1.PAR", "LINE1", ".PAR"},               {".PAR", ".PAR", ""},
        {"/p/TRAIL.", "/p/TRAIL", "."},
    };
    for (const auto& c : cases) {
        const StemAndEnding split = SplitAtEnding(c.path);
        EXPECT_EQ(split.stem, c.stem) << c.path;
        EXPECT_EQ(split.ending, c.ending) << c.path;
    }
}
