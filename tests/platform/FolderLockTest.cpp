// The lock of a folder under which pairs are put in place: a lock taken to be shared inside is
// the lock of the locks its thread takes while holding it (a window's write checked under the
// lock puts its pair in place there); any other lock of the folder waits as another run's does.

#include "platform/PairCommitJournal.h"
#include "support/TempDir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Whether another process could take the folder's lock now (asked of the system itself).
bool AnotherProcessCanLock(const std::string& folder)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
        ::_exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

TEST(FolderLocks, ALockSharedInsideIsTheLockOfTheLocksItsThreadTakesInsideIt)
{
    TempDir dir;
    const std::string folder = dir.path().string();
    {
        FolderLock outer(folder, true);
        ASSERT_TRUE(outer.tryLock());
        EXPECT_FALSE(AnotherProcessCanLock(folder));
        {
            FolderLock inner(folder);
            EXPECT_TRUE(inner.tryLock()) << "the inner lock waits for the lock its own thread holds";
            EXPECT_TRUE(inner.held());
            FolderLock innermost(folder);
            EXPECT_TRUE(innermost.tryLock());
        }
        EXPECT_FALSE(AnotherProcessCanLock(folder)) << "the end of the inner locks let the folder go";
        // Another thread of the process is another holder: it does not share the lock.
        bool otherThreadLocked = true;
        std::thread([&] {
            FolderLock other(folder);
            otherThreadLocked = other.tryLock();
        }).join();
        EXPECT_FALSE(otherThreadLocked);
    }
    EXPECT_TRUE(AnotherProcessCanLock(folder)) << "the folder stays locked after its lock ended";

    // A lock not shared inside is not the locks' taken inside: they wait for it, as for another run.
    FolderLock plain(folder);
    ASSERT_TRUE(plain.tryLock());
    FolderLock inner(folder);
    EXPECT_FALSE(inner.tryLock());
}
