// Marker comments added to one project by two runs at once: each marker keeps its own text.

#include "HeadersTestSupport.h"

#include "base/DataFileOperations.h"
#include "base/TraceHelpers.h"
#include "headers/MarkerComments.h"

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

namespace {

class MarkerCommentRunsTest : public HeadersTest {
protected:
    void TearDown() override
    {
        MarkerCommentBeforeAppend = nullptr;
        FolderLockWaitPoll = nullptr;
    }
    std::string commentFile() const { return dir.file("COMMENT.FIL"); }
};

} // namespace

// One import has read COMMENT.FIL and chosen the code of its text when another import of the
// same project adds its own comment (run on a thread of its own); the held import then appends.
// Each code reads back the text it was handed for, whether the file was there before or not.
TEST_F(MarkerCommentRunsTest, AnImportHeldAtTheAppendKeepsItsOwnCode)
{
    struct Case {
        const char* name;
        const char* before; // nullptr: no COMMENT.FIL yet
        int firstCode, secondCode;
    };
    const Case cases[] = {
        {"COMMENT.FIL not there yet", nullptr, 101, 102},
        {"COMMENT.FIL holds two comments", "sand\r\nclay\r\n", 103, 104},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(commentFile());
        if (c.before) std::ofstream(commentFile(), std::ios::binary) << c.before;

        std::mutex mutex;
        std::condition_variable changed;
        bool otherWaitsOrEnded = false;
        const auto say = [&] {
            {
                const std::lock_guard<std::mutex> guard(mutex);
                otherWaitsOrEnded = true;
            }
            changed.notify_all();
        };
        std::string second = "F1";
        int secondCode = 0;
        std::thread other;
        bool held = false;
        // The other import waits for the held one's lock (and says so at its polls), or, were the
        // file not locked, adds its line at once.
        FolderLockWaitPoll = say;
        MarkerCommentBeforeAppend = [&] {
            if (held) return;
            held = true;
            other = std::thread([&] {
                LookupOrAddMarkerComment(second, secondCode, "");
                say();
            });
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return otherWaitsOrEnded; });
        };
        std::string first = "Merge Point";
        int firstCode = 0;
        LookupOrAddMarkerComment(first, firstCode, "");
        ASSERT_TRUE(other.joinable());
        other.join();
        MarkerCommentBeforeAppend = nullptr;
        FolderLockWaitPoll = nullptr;

        EXPECT_EQ(firstCode, c.firstCode);
        EXPECT_EQ(secondCode, c.secondCode);
        std::string firstBack, secondBack;
        ReadCommentText(firstBack, firstCode);
        ReadCommentText(secondBack, secondCode);
        EXPECT_EQ(firstBack, "Merge Point");
        EXPECT_EQ(secondBack, "F1");
        EXPECT_EQ(FileText(commentFile()), std::string(c.before ? c.before : "") + "Merge Point\r\nF1\r\n");
    }
}
