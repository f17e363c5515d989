#include "platform/PairCommitJournal.h"

#include "platform/TempFiles.h"
#include "platform/WorkFileMarks.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char* const JournalFirstLine = "quodax pair commit";

struct JournalFileIdentity {
    unsigned long long device = 0, inode = 0;
    bool operator==(const JournalFileIdentity&) const = default;
};

// The identity of the file (not of a link's target) at `name`; false when there is none.
bool journalIdentityOf(const std::string& name, JournalFileIdentity& id)
{
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return false;
    id = {static_cast<unsigned long long>(st.st_dev), static_cast<unsigned long long>(st.st_ino)};
    return true;
}

struct PairJournal {
    PairCommitPlan plan;
    JournalFileIdentity newData, newHeader;
    bool complete = false;
};

bool parseJournal(const std::string& text, PairJournal& j)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != JournalFirstLine) return false;
    while (std::getline(in, line)) {
        const std::size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank), rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "end") {
            j.complete = true;
            break;
        }
        if (key == "newdata" || key == "newheader") {
            JournalFileIdentity id;
            std::istringstream fields(rest);
            std::string path;
            if (!(fields >> id.device >> id.inode) || fields.get() != ' ' || !std::getline(fields, path)) return false;
            (key == "newdata" ? j.newData : j.newHeader) = id;
            (key == "newdata" ? j.plan.NewData : j.plan.NewHeader) = path;
        } else if (key == "data") j.plan.Data = rest;
        else if (key == "header") j.plan.Header = rest;
        else if (key == "keptdata") j.plan.KeptData = rest;
        else if (key == "keptheader") j.plan.KeptHeader = rest;
        else return false;
    }
    return true;
}

// Every name of a journal in the journal's own folder, the second names of the earlier files
// those of their pair: a journal names nothing elsewhere.
bool namesBelongTo(const PairJournal& j, const std::string& journal)
{
    const fs::path folder = fs::path(journal).parent_path();
    const PairCommitPlan& p = j.plan;
    for (const std::string* name : {&p.Data, &p.Header, &p.NewData, &p.NewHeader, &p.KeptData, &p.KeptHeader})
        if (name->empty() || fs::path(*name).parent_path() != folder) return false;
    return p.KeptData.rfind(p.Data + ".~old-", 0) == 0 && p.KeptHeader.rfind(p.Header + ".~old-", 0) == 0 &&
           PairCommitJournalName(p.Header) == journal;
}

// The earlier file back under `name` from its second name `kept`; a name that had no earlier
// file loses the new file `newId` it took. False, errno set, when a rename or removal failed.
bool putBackEarlier(const std::string& name, const std::string& kept, const JournalFileIdentity& newId)
{
    JournalFileIdentity atName, atKept;
    if (journalIdentityOf(kept, atKept)) {
        if (journalIdentityOf(name, atName) && atName == atKept) return ::unlink(kept.c_str()) == 0 || errno == ENOENT;
        return ::rename(kept.c_str(), name.c_str()) == 0;
    }
    if (journalIdentityOf(name, atName) && atName == newId) return ::unlink(name.c_str()) == 0 || errno == ENOENT;
    return true;
}

void syncJournalFolder(const std::string& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

std::string PairCommitJournalName(const std::string& header) { return header + ".~commit"; }

bool WritePairCommitJournal(const PairCommitPlan& plan, std::string& failure)
{
    const std::string journal = PairCommitJournalName(plan.Header);
    JournalFileIdentity newData, newHeader;
    if (!journalIdentityOf(plan.NewData, newData) || !journalIdentityOf(plan.NewHeader, newHeader)) {
        failure = "the new files " + plan.NewData + " / " + plan.NewHeader + " are gone: " + std::strerror(errno);
        return false;
    }
    for (const std::string* name : {&plan.Data, &plan.Header, &plan.NewData, &plan.NewHeader, &plan.KeptData,
                                    &plan.KeptHeader})
        if (name->find('\n') != std::string::npos) {
            failure = "the name " + *name + " holds a line break";
            return false;
        }
    std::ostringstream text;
    text << JournalFirstLine << "\ndata " << plan.Data << "\nheader " << plan.Header << "\nnewdata " << newData.device
         << ' ' << newData.inode << ' ' << plan.NewData << "\nnewheader " << newHeader.device << ' ' << newHeader.inode
         << ' ' << plan.NewHeader << "\nkeptdata " << plan.KeptData << "\nkeptheader " << plan.KeptHeader << "\nend\n";
    const std::string bytes = text.str();
    RecordPairCommitJournal(journal);
    const int fd = ::open(journal.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        failure = "creating " + journal + ": " + std::strerror(errno);
        return false;
    }
    MarkWorkFile(journal, fd, true);
    // Written past the program's write seam: tests that make the n-th write or flush fail mean the
    // data's.
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
                         (::fsync(fd) == 0 || errno == EINVAL);
    const int error = errno;
    ::close(fd);
    if (written) return true;
    ::unlink(journal.c_str());
    failure = "writing " + journal + ": " + std::strerror(error);
    return false;
}

PairJournalOutcome SettlePairCommitJournal(const std::string& journal, std::string& report)
{
    report.clear();
    const int fd = ::open(journal.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    const int openError = errno;
    if (fd < 0 && openError == ENOENT) return PairJournalOutcome::Finished;
    struct stat st {};
    std::string text;
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size < 65536) {
        text.resize(static_cast<std::size_t>(st.st_size));
        if (::read(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) text.clear();
    }
    if (fd >= 0) ::close(fd);
    PairJournal j;
    // An empty journal of this user's: its run ended right after making it, before any name changed.
    const bool ownEmpty = fd >= 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size == 0;
    if (!ownEmpty && (text.empty() || !parseJournal(text, j) || (j.complete && !namesBelongTo(j, journal)))) {
        // Whatever is at the journal's name and is no journal of this user's runs (a link or a
        // file planted there) is named; no run is blamed for it.
        const std::string header = journal.substr(0, journal.size() - PairCommitJournalName("").size());
        struct stat at {};
        std::string what;
        if (::lstat(journal.c_str(), &at) == 0 && S_ISLNK(at.st_mode)) what = "a symbolic link";
        else if (fd < 0) what = std::string("a name that cannot be opened (") + std::strerror(openError) + ")";
        else if (!S_ISREG(st.st_mode)) what = "no plain file";
        else if (st.st_uid != ::geteuid()) what = "a file of user " + std::to_string(st.st_uid);
        else what = "a file whose text is no such record";
        report = header + " and its data file are neither read nor replaced while " + journal + " is there: it is " +
                 what + ", not the record of a pair replacement that this user's runs write - remove it when no run "
                 "of the program is replacing the pair";
        return PairJournalOutcome::Unsettled;
    }
    const std::string folder = fs::path(journal).parent_path().string();
    // Cut short: its run ended while writing it, before any name changed.
    if (!j.complete) {
        ::unlink(journal.c_str());
        return PairJournalOutcome::PutBack;
    }
    const PairCommitPlan& p = j.plan;
    const std::string pair = p.Data + " / " + p.Header;
    JournalFileIdentity atData;
    // The header goes in first, the data last: the new data at its name completes the pair.
    const bool finished = journalIdentityOf(p.Data, atData) && atData == j.newData;
    if (finished) {
        for (const std::string* kept : {&p.KeptData, &p.KeptHeader}) ::unlink(kept->c_str());
        syncJournalFolder(folder);
        ::unlink(journal.c_str());
        report = "completed the replacement of " + pair + " that a run had left unfinished";
        return PairJournalOutcome::Finished;
    }
    if (!putBackEarlier(p.Header, p.KeptHeader, j.newHeader) || !putBackEarlier(p.Data, p.KeptData, j.newData)) {
        report = pair + " may not belong together: a run ended while replacing them, and putting back the earlier "
                 "files failed: " + std::strerror(errno) + " (the record is kept as " + journal + ")";
        return PairJournalOutcome::Unsettled;
    }
    for (const auto& [work, id] : {std::pair{&p.NewData, j.newData}, std::pair{&p.NewHeader, j.newHeader}}) {
        JournalFileIdentity at;
        if (journalIdentityOf(*work, at) && at == id) ::unlink(work->c_str());
    }
    syncJournalFolder(folder);
    ::unlink(journal.c_str());
    report = "put back " + pair + " as they were before a run that ended while replacing them";
    return PairJournalOutcome::PutBack;
}

FolderLock::FolderLock(const std::string& folder)
    : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), lockable_(fd_ >= 0)
{
}

FolderLock::~FolderLock()
{
    if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::tryLock()
{
    if (held_) return true;
    if (fd_ < 0) return false;
    int result;
    while ((result = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) return held_ = true;
    if (errno != EWOULDBLOCK) lockable_ = false;
    return false;
}

bool FolderLock::lock(const std::function<void()>& waiting, const std::function<bool()>& keepWaiting)
{
    if (tryLock()) return true;
    if (!lockable_) return false;
    if (waiting) waiting();
    auto pause = std::chrono::milliseconds(5);
    for (;;) {
        if (keepWaiting && !keepWaiting()) return false;
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(100));
        if (tryLock()) return true;
        if (!lockable_) return false;
    }
}
