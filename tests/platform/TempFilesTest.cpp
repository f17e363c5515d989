// The private temporary folder: used only when it is a folder of this user that nobody else may
// enter, never replaced by a shared or fixed folder when it cannot be made, and the folders of
// earlier runs that were killed removed at the next start while those of running programs stay.

#include "platform/TempFiles.h"
#include "platform/AtomicFile.h"
#include "support/TempDir.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// TMPDIR and the folder setting for one test, put back at its end.
class TemporaryLocation {
public:
    explicit TemporaryLocation(const std::string& tmpdir)
        : savedFolder_(TempFileDirectory), hadTmpdir_(std::getenv("TMPDIR") != nullptr),
          savedTmpdir_(hadTmpdir_ ? std::getenv("TMPDIR") : "")
    {
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        TempFileDirectory.clear();
    }
    ~TemporaryLocation()
    {
        if (hadTmpdir_)
            ::setenv("TMPDIR", savedTmpdir_.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        TempFileDirectory = savedFolder_;
    }

private:
    std::string savedFolder_;
    bool hadTmpdir_;
    std::string savedTmpdir_;
};

std::string Contents(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The folder-name prefix of a process that has ended: a child, asked while it still runs.
std::string PrefixOfAnEndedProcess()
{
    int ready[2];
    if (::pipe(ready) != 0) return "";
    const pid_t child = ::fork();
    if (child == 0) {
        char c = 0;
        ::close(ready[1]);
        const ssize_t got = ::read(ready[0], &c, 1);
        ::_exit(got < 0 ? 1 : 0);
    }
    ::close(ready[0]);
    const std::string prefix = TempFolderPrefixOf(child);
    ::close(ready[1]); // the child ends
    int status = 0;
    ::waitpid(child, &status, 0);
    return prefix;
}

} // namespace

TEST(TempFiles, TheDefaultFolderIsNewPrivateAndNamesItsProcess)
{
    TempDir dir;
    const TemporaryLocation location(dir.path().string());
    const std::string folder = TempFileFolder();
    ASSERT_FALSE(folder.empty()) << TempFileFolderFailure();
    EXPECT_EQ(fs::path(folder).parent_path(), dir.path());
    const std::string prefix = TempFolderPrefixOf(::getpid());
    ASSERT_FALSE(prefix.empty());
    EXPECT_EQ(fs::path(folder).filename().string().rfind(prefix, 0), 0u) << folder;
    // The six characters after the prefix are not foreseeable: two runs of this process's
    // name part differ only there.
    EXPECT_EQ(fs::path(folder).filename().string().size(), prefix.size() + 6);
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, ::geteuid());
    EXPECT_EQ(TempFileFolder(), folder) << "one folder for the whole run";
    EXPECT_EQ(PrivateFolderProblem(folder), "");
}

// When the private folder cannot be made there is no folder at all, and the reason says where
// and why; nothing is made in the temporary location (no shared or fixed folder in its place).
TEST(TempFiles, AFolderThatCannotBeMadeGivesNoFolderAndTheReason)
{
    TempDir dir;
    std::ofstream(dir.file("a-file")) << "x";
    struct Case {
        std::string tmpdir, reason;
    } cases[] = {
        {dir.file("a-file"), "the private temporary folder cannot be made in " + dir.file("a-file") + ": Not a directory"},
        {dir.file("missing"),
         "the private temporary folder cannot be made in " + dir.file("missing") + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir);
        const TemporaryLocation location(c.tmpdir);
        EXPECT_EQ(TempFileFolder(), "");
        EXPECT_EQ(TempFileFolderFailure(), c.reason);
        EXPECT_EQ(TempFileDirectory, "");
        EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"a-file"});
        EXPECT_EQ(Contents(dir.file("a-file")), "x");
    }
}

// A folder that is set (or the default's name, when another user or a link took it) is used only
// when it is a folder of this user with mode 0700; otherwise nothing is written into it.
TEST(TempFiles, AFolderOfAnotherOwnerModeOrKindIsRefused)
{
    TempDir dir;
    const std::string saved = TempFileDirectory;
    const std::string folder = dir.file("tmp");
    fs::create_directories(dir.path() / "private");
    ::chmod(dir.file("private").c_str(), 0700);
    // The folder with a mode, and an owner when given (the tests run as the super-user, who may
    // give a folder away).
    auto makeFolder = [&](mode_t mode, uid_t owner = ::geteuid()) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
        ASSERT_EQ(::chown(folder.c_str(), owner, owner == ::geteuid() ? ::getegid() : owner), 0);
    };
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string reason;
    } cases[] = {
        {"mode 0755", [&] { makeFolder(0755); },
         "the temporary folder " + folder + " is not private: its mode is 0755, 0700 is needed"},
        {"mode 0770", [&] { makeFolder(0770); },
         "the temporary folder " + folder + " is not private: its mode is 0770, 0700 is needed"},
        {"mode 0777 with the sticky bit", [&] { makeFolder(01777); },
         "the temporary folder " + folder + " is not private: its mode is 0777, 0700 is needed"},
        {"another owner", [&] { makeFolder(0700, 65534); },
         "the temporary folder " + folder + " is not private: it belongs to user 65534, not to user " +
             std::to_string(::geteuid())},
        {"a link to a private folder", [&] { fs::create_directory_symlink(dir.path() / "private", folder); },
         "the temporary folder " + folder + " is not private: it is a symbolic link"},
        {"a file", [&] { std::ofstream(folder) << "x"; }, "the temporary folder " + folder + " is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        c.make();
        TempFileDirectory = folder;
        EXPECT_EQ(TempFileFolder(), "");
        EXPECT_EQ(TempFileFolderFailure(), c.reason);
        EXPECT_EQ(PrivateFolderProblem(folder), c.reason);
        EXPECT_TRUE(fs::is_empty(dir.path() / "private"));
    }
    // A folder set that does not exist yet is made private.
    fs::remove_all(folder);
    TempFileDirectory = folder + "/below";
    EXPECT_EQ(TempFileFolder(), folder + "/below");
    EXPECT_EQ(PrivateFolderProblem(folder + "/below"), "");
    TempFileDirectory = saved;
}

// The private folder is made only in a temporary location whose other users cannot move it
// away: one of another user that others may write into without the sticky bit is refused with
// the reason, and nothing is made in it; the usual shared kinds (sticky, or not writable by
// others, or this user's own) are used.
TEST(TempFiles, ATemporaryLocationOthersMayRearrangeIsRefused)
{
    TempDir dir;
    const std::string parent = dir.file("shared");
    struct Case {
        mode_t mode;
        uid_t owner;
        bool refused;
    } cases[] = {
        {0777, 65534, true}, {0775, 65534, true}, {0757, 65534, true},
        {01777, 65534, false}, {0755, 65534, false}, {0777, ::geteuid(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " of user " + std::to_string(c.owner));
        fs::remove_all(parent);
        ASSERT_EQ(::mkdir(parent.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(parent.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(parent.c_str(), c.owner, ::getegid()), 0);
        const TemporaryLocation location(parent);
        const std::string folder = TempFileFolder();
        if (c.refused) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.mode));
            EXPECT_EQ(folder, "");
            EXPECT_EQ(TempFileFolderFailure(),
                      "the temporary location " + parent + " is not used: it belongs to user 65534 and others may "
                      "write into it without the sticky bit (mode " + mode +
                      "), so they could move the program's private folder away - set TMPDIR to a folder of your own");
            EXPECT_TRUE(fs::is_empty(parent));
        } else {
            EXPECT_EQ(fs::path(folder).parent_path(), fs::path(parent)) << TempFileFolderFailure();
        }
    }
}

// A folder of one's own is no safer than the folders above it: below a folder of another user
// that others may write into without the sticky bit (who could rename the folders inside it),
// the location is refused, naming that folder, also when it is reached through a link from a
// safe place; below a sticky one it is used.
TEST(TempFiles, ALocationBelowAFolderOthersMayRearrangeIsRefused)
{
    if (::geteuid() != 0) GTEST_SKIP() << "a folder of another user needs the super-user (the CI runs as root)";
    TempDir dir;
    const std::string shared = dir.file("shared"), own = shared + "/own", deeper = own + "/deeper";
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(deeper.c_str(), 0700), 0);
    ASSERT_EQ(::chown(shared.c_str(), 65534, 65534), 0);
    fs::create_directory_symlink(own, dir.file("link"));
    struct Case {
        std::string location;
        mode_t sharedMode;
        bool refused;
    } cases[] = {
        {own, 0777, true}, {deeper, 0777, true}, {dir.file("link"), 0777, true}, {own, 0770, true},
        {own, 01777, false}, {deeper, 0755, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.location + " below mode " + std::to_string(c.sharedMode));
        ASSERT_EQ(::chmod(shared.c_str(), c.sharedMode), 0);
        const TemporaryLocation location(c.location);
        const std::string folder = TempFileFolder();
        if (c.refused) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(c.sharedMode));
            EXPECT_EQ(folder, "");
            EXPECT_EQ(TempFileFolderFailure(),
                      "the temporary location " + c.location + " is not used: the folder " + shared +
                          " above it belongs to user 65534 and others may write into it without the sticky bit (mode " +
                          mode + "), so they could move the program's private folder away - set TMPDIR to a folder of "
                          "your own");
        } else {
            EXPECT_EQ(fs::path(folder).parent_path(), fs::path(c.location)) << TempFileFolderFailure();
            fs::remove_all(folder);
        }
    }
    for (const std::string& folder : {own, deeper})
        for (const auto& entry : fs::directory_iterator(folder))
            EXPECT_EQ(entry.path().filename().string().rfind("QuodaxVezoRore-", 0), std::string::npos) << entry.path();
}

// A folder whose name tells of an ended process, but whose record of work names a process still
// holds (a number given again, a clock set back): the record's lock alone keeps the folder and
// the work files the record names; once the lock is let go, the next sweep removes both.
TEST(TempFiles, ARecordStillHeldKeepsItsFolderAndWorkFiles)
{
    TempDir dir;
    const fs::path parent = dir.path();
    const std::string ended = PrefixOfAnEndedProcess();
    ASSERT_FALSE(ended.empty());
    const fs::path folder = parent / (ended + "Hold01");
    fs::create_directories(folder);
    ::chmod(folder.c_str(), 0700);
    fs::create_directories(parent / "project");
    const std::string work = (parent / "project" / "DUMMYDAT-HOLD").string();
    std::ofstream(work + "ABCD.DAT") << "work";
    std::ofstream(folder / "work-names") << "W " << work << "\n";
    const int held = ::open((folder / "work-names").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(RemoveStaleTempFolders(parent.string()), 0);
    EXPECT_TRUE(fs::exists(folder / "work-names"));
    EXPECT_TRUE(fs::exists(work + "ABCD.DAT"));
    ::close(held);
    EXPECT_EQ(RemoveStaleTempFolders(parent.string()), 1);
    EXPECT_FALSE(fs::exists(folder));
    EXPECT_FALSE(fs::exists(work + "ABCD.DAT"));
    TakeEndedRunsReport();
}

// A run that makes work files of one name in several folders (a copy beside the data, another
// in the project, picks in LINEDATA) and is killed leaves none of them behind: the record names
// each folder, not the folder the program was started in. Other files there stay.
TEST(TempFiles, WorkFilesOfOneNameInSeveralFoldersGoWhenTheRunWasKilled)
{
    TempDir dir;
    const fs::path parent = dir.path() / "tmp", data = dir.path() / "project" / "ROHDATA",
                   picks = dir.path() / "project" / "LINEDATA";
    for (const fs::path& folder : {parent, data, picks}) fs::create_directories(folder);
    ::chmod(parent.c_str(), 0700);
    const std::string kept = (data / "LINE1.DAT").string();
    std::ofstream(kept) << "data";
    int made[2];
    ASSERT_EQ(::pipe(made), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", parent.c_str(), 1);
        TempFileDirectory.clear();
        const std::string tail = UniqueWorkTail({(data / "work-").string(), (picks / "work-").string()});
        std::ofstream((data / ("work-" + tail + ".DAT")).string()) << "copy";
        std::ofstream((data / ("work-" + tail + ".PAR")).string()) << "header";
        std::ofstream((picks / ("work-" + tail + ".PCK")).string()) << "picks";
        const std::string name = tail + "\n";
        [[maybe_unused]] const ssize_t put = ::write(made[1], name.data(), name.size());
        ::_exit(0); // killed: nothing removed
    }
    ::close(made[1]);
    char buffer[32] = {};
    ASSERT_GT(::read(made[0], buffer, sizeof buffer - 1), 0);
    ::close(made[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    const std::string tail(buffer, std::string(buffer).find('\n'));
    ASSERT_EQ(tail.size(), 8u);
    ASSERT_TRUE(fs::exists(picks / ("work-" + tail + ".PCK")));
    EXPECT_EQ(RemoveStaleTempFolders(parent.string()), 1);
    for (const char* name : {".DAT", ".PAR"}) EXPECT_FALSE(fs::exists(data / ("work-" + tail + name))) << name;
    EXPECT_FALSE(fs::exists(picks / ("work-" + tail + ".PCK")));
    EXPECT_TRUE(fs::exists(kept));
    TakeEndedRunsReport();
}

// The folders that runs of this user left when they were killed go at the next start: the
// folder names its process by number and start time, so that a folder of a program that still
// runs stays, also where the number has since been given to another process.
TEST(TempFiles, StaleFoldersOfEndedRunsAreRemovedAtTheNextStart)
{
    TempDir dir;
    const fs::path parent = dir.path();
    const std::string ended = PrefixOfAnEndedProcess();
    ASSERT_FALSE(ended.empty());
    const std::string running = TempFolderPrefixOf(::getpid());
    // This process's number with another start time: an earlier process of the same number.
    const std::string pid = std::to_string(::getpid());
    const std::string start = running.substr(running.find('-', std::string("QuodaxVezoRore-").size()) + 1);
    const std::string reused = "QuodaxVezoRore-" + pid + "-" + std::to_string(std::stoll(start) + 1) + "-";

    auto folderWithFile = [&](const std::string& name) {
        fs::create_directories(parent / name / "inner");
        std::ofstream(parent / name / "inner" / "dummy1.bmp") << "bitmap";
        ::chmod((parent / name).c_str(), 0700);
    };
    folderWithFile(ended + "Ab12Cd");                   // killed run: goes
    folderWithFile(reused + "Ef34Gh");                   // killed run, number reused: goes
    folderWithFile(running + "Ij56Kl");                  // a running program: stays
    folderWithFile(ended + "Mn78Op");                    // of another user: stays
    ASSERT_EQ(::chown((parent / (ended + "Mn78Op")).c_str(), 65534, 65534), 0);
    folderWithFile("QuodaxVezoRore-Qr90St");             // no process in its name: stays
    folderWithFile("QuodaxVezoRore");                    // stays
    folderWithFile("victim");                            // a link named like a stale folder leads here
    fs::create_directory_symlink(parent / "victim", parent / (ended + "Uv12Wx"));

    const std::vector<std::string> kept = {ended + "Mn78Op", ended + "Uv12Wx", "QuodaxVezoRore",
                                           "QuodaxVezoRore-Qr90St", running + "Ij56Kl", "victim"};
    auto sorted = [](std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(RemoveStaleTempFolders(parent.string()), 2);
    EXPECT_EQ(FolderEntries(parent), sorted(kept));
    EXPECT_EQ(Contents(parent / "victim" / "inner" / "dummy1.bmp"), "bitmap");
    EXPECT_EQ(Contents(parent / (running + "Ij56Kl") / "inner" / "dummy1.bmp"), "bitmap");

    // A program that starts with this temporary location removes them at its start, before it
    // makes its own folder there (the test program, started anew, names its folder).
    folderWithFile(ended + "Yz34Ab");
    const std::string answer = dir.file("answer.txt");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("TMPDIR", parent.c_str(), 1);
        ::setenv("QUODAX_PRINT_TEMP_FOLDER", answer.c_str(), 1);
        ::execl("/proc/self/exe", "test_platform", "--gtest_filter=TempFiles.EachRunningProgramHasAFolderOfItsOwn",
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    std::ifstream in(answer);
    std::string theirs;
    std::getline(in, theirs);
    EXPECT_EQ(fs::path(theirs).parent_path(), parent) << theirs;
    std::vector<std::string> left = FolderEntries(parent);
    // (The answer, and the runtime folder the child's Qt makes in a temporary location without one.)
    for (const char* other : {"answer.txt", "runtime-root"}) left.erase(std::remove(left.begin(), left.end(), other), left.end());
    EXPECT_EQ(left, sorted(kept)) << "the ended run's folder went, the program's own went at its end";
}
