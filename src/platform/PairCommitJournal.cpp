#include "platform/PairCommitJournal.h"

#include "platform/MessageDialogs.h"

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
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const JournalFirstLine = "quodax pair commit";
// A journal of more bytes is none of the program's (one of thousands of files stays far below).
constexpr off_t MaxJournalSize = off_t{64} << 20;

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
    std::vector<JournalFileIdentity> newIds; // of each file's new file
    bool complete = false;
};

// "<device> <inode> <path>" of a new file.
bool parseNewFile(const std::string& rest, JournalFileIdentity& id, std::string& path)
{
    std::istringstream fields(rest);
    return (fields >> id.device >> id.inode) && fields.get() == ' ' && std::getline(fields, path);
}

// A journal names each file by "file", "new" and "kept" lines, in the order the files take their
// names. (A pair's journal of the program's earlier versions names its two files by "data",
// "header", "newdata", "newheader", "keptdata" and "keptheader": read as the header, then the data.)
bool parseJournal(const std::string& text, PairJournal& j)
{
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != JournalFirstLine) return false;
    CommitFileNames pairFiles[2]; // the header, the data file
    JournalFileIdentity pairIds[2];
    bool pairForm = false;
    auto& files = j.plan.Files;
    while (std::getline(in, line)) {
        // A line without its line end: the run ended while writing the journal.
        if (in.eof()) return true;
        const std::size_t blank = line.find(' ');
        const std::string key = line.substr(0, blank), rest = blank == std::string::npos ? "" : line.substr(blank + 1);
        if (key == "end") {
            j.complete = true;
            break;
        }
        if (key == "file") {
            files.push_back({rest, {}, {}});
            j.newIds.emplace_back();
        } else if ((key == "new" || key == "kept") && !files.empty()) {
            if (key == "kept") files.back().Kept = rest;
            else if (!parseNewFile(rest, j.newIds.back(), files.back().New)) return false;
        } else {
            const bool data = key.ends_with("data"), header = key.ends_with("header");
            if (!data && !header) return false;
            const std::size_t k = data ? 1 : 0;
            const std::string kind = key.substr(0, key.size() - (data ? 4 : 6));
            if (kind == "") pairFiles[k].Name = rest;
            else if (kind == "kept") pairFiles[k].Kept = rest;
            else if (kind != "new" || !parseNewFile(rest, pairIds[k], pairFiles[k].New)) return false;
            pairForm = true;
        }
    }
    if (pairForm && files.empty()) {
        files.assign(pairFiles, pairFiles + 2);
        j.newIds.assign(pairIds, pairIds + 2);
    }
    return !pairForm || files.size() == 2;
}

// Every name of a journal in the journal's own folder, the second names of the earlier files
// those of their files, the journal that of the first file: a journal names nothing elsewhere.
bool namesBelongTo(const PairJournal& j, const std::string& journal)
{
    const fs::path folder = fs::path(journal).parent_path();
    const auto& files = j.plan.Files;
    if (files.empty() || PairCommitJournalName(files.front().Name) != journal) return false;
    for (const CommitFileNames& f : files) {
        for (const std::string* name : {&f.Name, &f.New, &f.Kept})
            if (name->empty() || fs::path(*name).parent_path() != folder) return false;
        if (f.Kept.rfind(f.Name + ".~old-", 0) != 0) return false;
    }
    return true;
}

// The files of a journal as its reports name them: a pair "data / header", more files from the
// last to the first, many by the last and their count.
std::string filesText(const PairCommitPlan& plan)
{
    const auto& files = plan.Files;
    if (files.size() > 3) return files.back().Name + " and " + std::to_string(files.size() - 1) + " further files";
    std::string text;
    for (auto f = files.rbegin(); f != files.rend(); ++f) text += (text.empty() ? "" : " / ") + f->Name;
    return text;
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
    if (plan.Files.empty()) {
        failure = "no file to put in place";
        return false;
    }
    const std::string journal = PairCommitJournalName(plan.Files.front().Name);
    std::ostringstream text;
    text << JournalFirstLine << '\n';
    for (const CommitFileNames& f : plan.Files) {
        JournalFileIdentity id;
        if (!journalIdentityOf(f.New, id)) {
            failure = "the new file " + f.New + " is gone: " + std::strerror(errno);
            return false;
        }
        for (const std::string* name : {&f.Name, &f.New, &f.Kept})
            if (name->find('\n') != std::string::npos) {
                failure = "the name " + *name + " holds a line break";
                return false;
            }
        text << "file " << f.Name << "\nnew " << id.device << ' ' << id.inode << ' ' << f.New << "\nkept " << f.Kept
             << '\n';
    }
    text << "end\n";
    const std::string bytes = text.str();
    RecordPairCommitJournal(journal);
    const int fd = OpenMarkedWorkFile(journal, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600, true);
    if (fd < 0) {
        failure = "creating " + journal + ": " + std::strerror(errno);
        return false;
    }
    // Written past the program's write seam: tests that make the n-th write or flush fail mean the
    // data's.
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put > 0) done += static_cast<std::size_t>(put);
        else if (put == 0 || errno != EINTR) break;
    }
    const bool written = done == bytes.size() && (::fsync(fd) == 0 || errno == EINVAL);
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
    if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_size < MaxJournalSize) {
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
    const auto& files = j.plan.Files;
    const std::string pair = filesText(j.plan);
    JournalFileIdentity atLast;
    // The files go in in their order: the last one's new file at its name completes the output.
    const bool finished = journalIdentityOf(files.back().Name, atLast) && atLast == j.newIds.back();
    if (finished) {
        for (const CommitFileNames& f : files) ::unlink(f.Kept.c_str());
        syncJournalFolder(folder);
        ::unlink(journal.c_str());
        report = "completed the replacement of " + pair + " that a run had left unfinished";
        return PairJournalOutcome::Finished;
    }
    for (std::size_t k = 0; k < files.size(); ++k)
        if (!putBackEarlier(files[k].Name, files[k].Kept, j.newIds[k])) {
            report = pair + " may not belong together: a run ended while replacing them, and putting back the "
                     "earlier files failed: " + std::strerror(errno) + " (the record is kept as " + journal + ")";
            return PairJournalOutcome::Unsettled;
        }
    for (std::size_t k = 0; k < files.size(); ++k) {
        JournalFileIdentity at;
        if (journalIdentityOf(files[k].New, at) && at == j.newIds[k]) ::unlink(files[k].New.c_str());
    }
    syncJournalFolder(folder);
    ::unlink(journal.c_str());
    report = "put back " + pair + " as they were before a run that ended while replacing them";
    return PairJournalOutcome::PutBack;
}

namespace {

// The folders whose lock this thread holds shared with the locks taken inside, each with the
// number of FolderLock objects that hold it: a lock taken inside (a write that checks its pair
// under the lock and then puts a pair in place) is the one already held, not a second lock that
// would wait for the first.
struct HeldFolderLock {
    dev_t device;
    ino_t inode;
    int holders;
};
thread_local std::vector<HeldFolderLock> HeldFolderLocks;

HeldFolderLock* heldFolderLock(int fd)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) return nullptr;
    for (HeldFolderLock& h : HeldFolderLocks)
        if (h.device == st.st_dev && h.inode == st.st_ino) return &h;
    return nullptr;
}

} // namespace

FolderLock::FolderLock(const std::string& folder, bool sharedInside)
    : fd_(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), lockable_(fd_ >= 0),
      sharedInside_(sharedInside)
{
}

FolderLock::~FolderLock()
{
    if (held_) {
        if (HeldFolderLock* h = heldFolderLock(fd_); h && --h->holders == 0) {
            const auto at = HeldFolderLocks.begin() + (h - HeldFolderLocks.data());
            HeldFolderLocks.erase(at);
        }
    }
    if (fd_ >= 0) ::close(fd_);
    // The lock is given back: what was said under it is shown now.
    if (held_) EndMessagesAfterLock();
}

bool FolderLock::tryLock()
{
    if (held_) return true;
    if (fd_ < 0) return false;
    if (HeldFolderLock* h = heldFolderLock(fd_)) {
        ++h->holders;
        BeginMessagesAfterLock();
        return held_ = true;
    }
    int result;
    while ((result = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        struct stat st {};
        if (sharedInside_ && ::fstat(fd_, &st) == 0) HeldFolderLocks.push_back({st.st_dev, st.st_ino, 1});
        BeginMessagesAfterLock();
        return held_ = true;
    }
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
