// Reading mapped pages of a file that is cut short meanwhile: the read that meets a missing page
// ends with false on every thread that meets one, the others finish, and the bus-error action
// of the program is the one it had before once the last reader is done.

#include "base/MappedPages.h"

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/mman.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

struct Sum {
    const unsigned char* from;
    std::size_t bytes;
    volatile long total = 0;
};

void addBytes(void* context)
{
    auto& s = *static_cast<Sum*>(context);
    for (std::size_t i = 0; i < s.bytes; ++i) s.total = s.total + s.from[i];
}

void markerHandler(int) {}

class MappedFile {
public:
    MappedFile(const std::string& name, std::size_t bytes) : bytes_(bytes)
    {
        fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        const std::vector<unsigned char> ones(bytes, 1);
        EXPECT_EQ(::write(fd_, ones.data(), bytes), static_cast<ssize_t>(bytes));
        map_ = static_cast<const unsigned char*>(::mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd_, 0));
    }
    ~MappedFile()
    {
        ::munmap(const_cast<unsigned char*>(map_), bytes_);
        ::close(fd_);
    }
    void cutTo(std::size_t bytes) { ASSERT_EQ(::ftruncate(fd_, static_cast<off_t>(bytes)), 0); }
    const unsigned char* map() const { return map_; }
    std::size_t bytes() const { return bytes_; }

private:
    int fd_ = -1;
    std::size_t bytes_;
    const unsigned char* map_ = nullptr;
};

} // namespace

TEST(MappedPages, ReadsOfACutFileEndFalseOnEveryThreadAndTheActionBeforeComesBack)
{
    struct sigaction before {};
    before.sa_handler = markerHandler;
    sigemptyset(&before.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(::sigaction(SIGBUS, &before, &saved), 0);

    TempDir dir;
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    MappedFile file(dir.file("cut.dat"), 8 * page);
    ASSERT_NE(file.map(), MAP_FAILED);

    // Whole file present: every thread reads all of it.
    Sum whole{file.map(), file.bytes()};
    EXPECT_TRUE(ReadMappedPages(file.map(), file.bytes(), addBytes, &whole));
    EXPECT_EQ(whole.total, static_cast<long>(8 * page));

    // Cut to three pages: the pages after them are gone. Readers of the first pages finish,
    // readers of the whole mapping end false, several at once and under one long-lived guard.
    file.cutTo(3 * page);
    {
        const MappedPageReads pass;
        std::atomic<int> ended{0}, finished{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 6; ++t) {
            threads.emplace_back([&, t] {
                Sum s{file.map(), t % 2 == 0 ? file.bytes() : 2 * page};
                if (ReadMappedPages(file.map(), file.bytes(), addBytes, &s)) {
                    finished++;
                    EXPECT_EQ(s.total, static_cast<long>(2 * page));
                } else {
                    ended++;
                    EXPECT_EQ(s.total, static_cast<long>(3 * page)) << "the read ends at the first missing page";
                }
            });
        }
        for (auto& t : threads) t.join();
        EXPECT_EQ(ended.load(), 3);
        EXPECT_EQ(finished.load(), 3);
    }

    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGBUS, nullptr, &now), 0);
    EXPECT_FALSE(now.sa_flags & SA_SIGINFO);
    EXPECT_EQ(now.sa_handler, &markerHandler);
    ::sigaction(SIGBUS, &saved, nullptr);
}
