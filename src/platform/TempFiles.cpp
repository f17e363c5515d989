#include "platform/TempFiles.h"

#include "platform/PairCommitJournal.h"
#include "platform/WorkFileMarks.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <set>
#include <sys/file.h>
#include <sys/xattr.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* const TempFolderStem = "QuodaxVezoRore-";

// The default folders this process made (one per temporary location it was given), removed when
// the program ends (by the process that made them only: a child made by fork that ends leaves
// them to its parent).
struct OwnTempFolders {
    std::vector<std::string> paths;
    pid_t maker = ::getpid();
    ~OwnTempFolders()
    {
        if (maker != ::getpid()) return;
        for (const std::string& path : paths) {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    }
};

OwnTempFolders& ownTempFolders()
{
    static OwnTempFolders folders;
    return folders;
}

std::string& tempFolderFailure()
{
    static std::string text;
    return text;
}

// The system's temporary location ($TMPDIR, else /tmp), without a trailing "/".
std::string systemTempLocation()
{
    const char* set = std::getenv("TMPDIR");
    std::string folder = set && *set ? set : "/tmp";
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool allDigits(const std::string& s)
{
    if (s.empty()) return false;
    for (const char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// A folder set by name that does not exist yet: its parents as usual, itself for its user alone.
bool makePrivateFolder(const std::string& folder, std::string& failure)
{
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(folder).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        failure = "the temporary folder " + folder + " cannot be made: " + std::strerror(errno);
        return false;
    }
    return true;
}

// Guards the list of own folders, which the record of work names (any thread) also uses.
std::mutex& ownFoldersLock()
{
    static std::mutex lock;
    return lock;
}

// This process's default folder in the temporary location `parent`: the one it made there,
// while it is there and private (a cleaner of the temporary location may have removed it), else
// a new one. Empty, with the reason in `failure`, when none can be made.
std::string ownFolderIn(const std::string& parent, std::string& failure)
{
    const std::lock_guard<std::mutex> guard(ownFoldersLock());
    OwnTempFolders& own = ownTempFolders();
    // A child made by fork has folders of its own (its parent's stay its parent's).
    if (own.maker != ::getpid()) {
        own.paths.clear();
        own.maker = ::getpid();
    }
    for (const std::string& path : own.paths)
        if (std::filesystem::path(path).parent_path() == parent && PrivateFolderProblem(path).empty()) return path;
    const std::string prefix = TempFolderPrefixOf(::getpid());
    std::string name = parent + "/" + (prefix.empty() ? std::string(TempFolderStem) : prefix) + "XXXXXX";
    // A name nobody can foresee, made new (never an existing folder), for this user alone.
    if (!::mkdtemp(name.data())) {
        failure = "the private temporary folder cannot be made in " + parent + ": " + std::strerror(errno);
        return "";
    }
    own.paths.push_back(name);
    return name;
}

// The record of the work names this process takes, in its default folder: one line each,
// "W <name>" for a work name (the files whose names begin with it are work files) and
// "J <journal>" for the journal of a pair replacement. The file is locked while the process
// lives, so that a later run can tell it from that of a process that still runs.
const char* const WorkNameRecordFile = "work-names";

struct WorkNameRecord {
    std::mutex lock;
    pid_t owner = 0;
    int fd = -1;
    std::string file;
    // Why the process has no record now (its temporary location refused); empty while it has one.
    std::string unusable;
    // The work names the process took, for the owner marks of the files made under them.
    std::set<std::string> workNames;
    bool unmarkableSaid = false;
};

WorkNameRecord& workNameRecord()
{
    // Never destroyed: names may still be noted while the program ends.
    static WorkNameRecord* record = new WorkNameRecord;
    return *record;
}

void noteInRecord(char kind, const std::string& name)
{
    std::error_code ec;
    const std::string path = std::filesystem::absolute(name, ec).lexically_normal().string();
    if (ec || path.find('\n') != std::string::npos) return;
    WorkNameRecord& r = workNameRecord();
    const std::lock_guard<std::mutex> guard(r.lock);
    if (r.owner != ::getpid()) {
        // A child made by fork: the record it inherited is its parent's.
        if (r.fd >= 0) ::close(r.fd);
        r.fd = -1;
        r.owner = ::getpid();
        r.workNames.clear();
        r.unmarkableSaid = false;
    }
    if (kind == 'W') r.workNames.insert(path);
    struct stat st {};
    if (r.fd >= 0 && ::lstat(r.file.c_str(), &st) != 0) {
        ::close(r.fd);
        r.fd = -1;
    }
    if (r.fd < 0) {
        const std::string parent = systemTempLocation();
        std::string failure = SharedTempLocationProblem(parent);
        const std::string folder = failure.empty() ? ownFolderIn(parent, failure) : std::string();
        r.unusable = failure;
        if (folder.empty()) return;
        r.file = folder + "/" + WorkNameRecordFile;
        r.fd = ::open(r.file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (r.fd < 0) {
            r.unusable = "the record " + r.file + " cannot be made: " + std::strerror(errno);
            return;
        }
        r.unusable.clear();
        ::flock(r.fd, LOCK_EX | LOCK_NB);
    }
    const std::string line = std::string(1, kind) + " " + path + "\n";
    [[maybe_unused]] const ssize_t written = ::write(r.fd, line.data(), line.size());
}

std::vector<std::string>& endedRunsReport()
{
    static std::vector<std::string> lines;
    return lines;
}

// Settles what the ended run of the record `recordFile` was working on: the pair replacements
// it left unfinished are finished or undone, then its work files are removed (files of this
// user only; the second names of earlier files only through their journal). What was done goes
// into the report. False when a process still holds the record (nothing is done then) or a
// journal it names is not settled yet.
bool settleEndedRun(const std::string& recordFile)
{
    const int fd = ::open(recordFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        ::close(fd);
        return false;
    }
    std::string text;
    char buffer[65536];
    for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    ::close(fd);
    std::vector<std::string> journals;
    std::map<std::string, std::vector<std::string>> workNames; // by folder
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.size() < 3 || line[1] != ' ') continue;
        const std::string name = line.substr(2);
        if (line[0] == 'J') journals.push_back(name);
        else if (line[0] == 'W') workNames[std::filesystem::path(name).parent_path().string()].push_back(name);
    }
    std::vector<std::string>& report = endedRunsReport();
    // A journal whose folder another run has locked now, or that cannot be settled, keeps the
    // record for a later run.
    bool settled = true;
    for (const std::string& journal : journals) {
        FolderLock lock(std::filesystem::path(journal).parent_path().string());
        std::string what;
        if (!lock.tryLock()) settled = settled && !lock.lockable();
        else if (SettlePairCommitJournal(journal, what) == PairJournalOutcome::Unsettled) settled = false;
        if (!what.empty()) report.push_back(what);
    }
    for (const auto& [folder, names] : workNames) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string path = it->path().string();
            // The journals and the earlier files' second names go only by settling.
            if (path.find(".~old-") != std::string::npos || path.find(".~commit") != std::string::npos) continue;
            bool work = false;
            for (const std::string& name : names) work = work || path.rfind(name, 0) == 0;
            struct stat st {};
            if (!work || ::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
            if (::unlink(path.c_str()) == 0)
                report.push_back("removed " + path + " (" + std::to_string(S_ISREG(st.st_mode) ? st.st_size : 0) + " bytes)");
        }
    }
    return settled;
}

} // namespace

namespace {

// Why others than its owner may rearrange the folder `folder` (another user's, writable by
// others without the sticky bit); empty when they may not or it cannot be examined.
std::string rearrangeableFolderProblem(const std::string& folder, const std::string& parent)
{
    struct stat st {};
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    if (st.st_uid == ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (st.st_mode & S_ISVTX) != 0) return "";
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
    return "the temporary location " + parent + " is not used: " +
           (folder == parent ? std::string("it") : "the folder " + folder + " above it") + " belongs to user " +
           std::to_string(st.st_uid) + " and others may write into it without the sticky bit (mode " + mode +
           "), so they could move the program's private folder away - set TMPDIR to a folder of your own";
}

} // namespace

std::string SharedTempLocationProblem(const std::string& parent)
{
    struct stat st {};
    if (::stat(parent.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    if (std::string problem = rearrangeableFolderProblem(parent, parent); !problem.empty()) return problem;
    // Whoever may rearrange a folder above it may move the whole location away: the folders
    // above it as written, and those above the folder it really is (links resolved).
    std::error_code ec;
    std::vector<std::filesystem::path> paths{std::filesystem::absolute(parent, ec).lexically_normal()};
    if (const std::filesystem::path real = std::filesystem::canonical(parent, ec); !ec) paths.push_back(real);
    std::vector<std::string> above;
    for (const std::filesystem::path& path : paths)
        for (std::filesystem::path p = path; p.has_relative_path(); p = p.parent_path())
            above.push_back(p.parent_path().string());
    for (const std::string& folder : above)
        if (std::string problem = rearrangeableFolderProblem(folder, parent); !problem.empty()) return problem;
    return "";
}

std::string TempFolderPrefixOf(long pid)
{
    // Field 22 of /proc/<pid>/stat, the start time; the fields are counted after the command
    // name in parentheses, which may itself hold blanks and parentheses.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return "";
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return "";
    std::istringstream fields(line.substr(close + 1));
    std::string field;
    for (int k = 3; k <= 22; ++k)
        if (!(fields >> field)) return "";
    if (!allDigits(field)) return "";
    return TempFolderStem + std::to_string(pid) + "-" + field + "-";
}

std::string PrivateFolderProblem(const std::string& folder)
{
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0)
        return "the temporary folder " + folder + " cannot be reached: " + std::strerror(errno);
    if (S_ISLNK(st.st_mode)) return "the temporary folder " + folder + " is not private: it is a symbolic link";
    if (!S_ISDIR(st.st_mode)) return "the temporary folder " + folder + " is not a folder";
    if (st.st_uid != ::geteuid())
        return "the temporary folder " + folder + " is not private: it belongs to user " + std::to_string(st.st_uid) +
               ", not to user " + std::to_string(::geteuid());
    if ((st.st_mode & 0777) != 0700) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 0777));
        return "the temporary folder " + folder + " is not private: its mode is " + mode + ", 0700 is needed";
    }
    return "";
}

std::string TempFileFolder()
{
    std::string& failure = tempFolderFailure();
    failure.clear();
    if (TempFileDirectory.empty()) {
        static bool cleaned = false;
        if (!cleaned) {
            cleaned = true;
            RemoveStaleTempFolders();
        }
        const std::string parent = systemTempLocation();
        failure = SharedTempLocationProblem(parent);
        if (!failure.empty()) return "";
        TempFileDirectory = ownFolderIn(parent, failure);
        if (TempFileDirectory.empty()) return "";
    }
    while (TempFileDirectory.size() > 1 && TempFileDirectory.back() == '/') TempFileDirectory.pop_back();
    struct stat st {};
    if (::lstat(TempFileDirectory.c_str(), &st) != 0 && errno == ENOENT) {
        // The own folder gone: a new one; a folder set by name: made.
        const std::vector<std::string>& own = ownTempFolders().paths;
        if (std::find(own.begin(), own.end(), TempFileDirectory) != own.end()) {
            TempFileDirectory.clear();
            return TempFileFolder();
        }
        if (!makePrivateFolder(TempFileDirectory, failure)) return "";
    }
    failure = PrivateFolderProblem(TempFileDirectory);
    return failure.empty() ? TempFileDirectory : std::string();
}

const std::string& TempFileFolderFailure() { return tempFolderFailure(); }

int RemoveStaleTempFolders(const std::string& parent)
{
    const std::string folder = parent.empty() ? systemTempLocation() : parent;
    const std::string stem = TempFolderStem;
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // "QuodaxVezoRore-<pid>-<start>-<six characters>"
        if (name.rfind(stem, 0) != 0) continue;
        const std::string rest = name.substr(stem.size());
        const std::size_t a = rest.find('-');
        const std::size_t b = a == std::string::npos ? a : rest.find('-', a + 1);
        if (b == std::string::npos || rest.size() != b + 7) continue;
        const std::string pid = rest.substr(0, a), start = rest.substr(a + 1, b - a - 1);
        if (!allDigits(pid) || !allDigits(start) || pid.size() > 9) continue;
        struct stat st {};
        const std::string path = it->path().string();
        if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) continue;
        // The process of that number still runs and started at that time: its folder stays.
        if (TempFolderPrefixOf(std::stol(pid)) == stem + pid + "-" + start + "-") continue;
        // What the ended run was working on is settled first; a record that a process still
        // holds keeps the folder.
        if (!settleEndedRun(path + "/" + WorkNameRecordFile)) continue;
        std::error_code removeError;
        std::filesystem::remove_all(path, removeError);
        if (!removeError) ++removed;
    }
    return removed;
}

void RecordWorkName(const std::string& name) { noteInRecord('W', name); }

void RecordPairCommitJournal(const std::string& journal) { noteInRecord('J', journal); }

std::vector<std::string> TakeEndedRunsReport()
{
    std::vector<std::string> lines;
    lines.swap(endedRunsReport());
    return lines;
}

namespace {

const char* const OwnerMarkName = "user.quodaxvezorore.run";

// The identity of this boot (a process number and start time repeat after a reboot).
const std::string& bootIdentity()
{
    static const std::string id = [] {
        std::ifstream in("/proc/sys/kernel/random/boot_id");
        std::string line;
        std::getline(in, line);
        return line;
    }();
    return id;
}

// "QuodaxVezoRore-<pid>-<start>-" of this process (one per process: a child made by fork has its own).
std::string ownRunPrefix()
{
    static pid_t cachedFor = 0;
    static std::string prefix;
    if (cachedFor != ::getpid()) {
        cachedFor = ::getpid();
        prefix = TempFolderPrefixOf(::getpid());
    }
    return prefix;
}

// Whether the run of the mark `prefix` (made in the boot `boot`) still runs.
bool runStillRuns(const std::string& prefix, const std::string& boot)
{
    if (boot != bootIdentity()) return false;
    const std::string stem = TempFolderStem;
    if (prefix.rfind(stem, 0) != 0) return true; // not understood: kept
    const std::string rest = prefix.substr(stem.size());
    const std::size_t dash = rest.find('-');
    const std::string pid = rest.substr(0, dash);
    if (!allDigits(pid) || pid.size() > 9) return true;
    return TempFolderPrefixOf(std::stol(pid)) == prefix;
}

// A name of the forms work files have: with a "~" (".~new-", ".~old-", ".~commit") or eight
// capital letters and digits after a "-" (the private work names).
bool hasWorkNameForm(const std::string& name)
{
    if (name.find('~') != std::string::npos) return true;
    for (std::size_t at = name.find('-'); at != std::string::npos; at = name.find('-', at + 1)) {
        std::size_t k = at + 1, n = 0;
        while (k < name.size() && n < 8 && ((name[k] >= '0' && name[k] <= '9') || (name[k] >= 'A' && name[k] <= 'Z')))
            ++k, ++n;
        if (n == 8) return true;
    }
    return false;
}

struct OwnerMark {
    std::string prefix, boot, name;
    char kind = 'W';
};

bool readOwnerMark(const std::string& path, OwnerMark& mark)
{
    char value[4096];
    const ssize_t got = ::lgetxattr(path.c_str(), OwnerMarkName, value, sizeof value);
    if (got <= 0) return false;
    std::istringstream fields(std::string(value, static_cast<std::size_t>(got)));
    std::string kind;
    if (!std::getline(fields, mark.prefix) || !std::getline(fields, mark.boot) || !std::getline(fields, kind) ||
        kind.size() != 1 || !std::getline(fields, mark.name))
        return false;
    mark.kind = kind[0];
    return true;
}

// The work name of this process that the full name `file` begins with (the shortest); empty
// when there is none. The caller holds the record's lock.
std::string ownWorkStemOf(const WorkNameRecord& r, const std::string& file)
{
    for (std::size_t length = file.find_last_of('/') + 1; length <= file.size(); ++length)
        if (r.workNames.count(file.substr(0, length))) return file.substr(0, length);
    return {};
}

} // namespace

bool IsOwnWorkName(const std::string& path)
{
    std::error_code ec;
    const std::string file = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec) return false;
    WorkNameRecord& r = workNameRecord();
    const std::lock_guard<std::mutex> guard(r.lock);
    // A child made by fork has taken no name yet: those it inherited are its parent's.
    return r.owner == ::getpid() && !ownWorkStemOf(r, file).empty();
}

void MarkWorkFile(const std::string& path, int fd, bool journal)
{
    std::error_code ec;
    const std::string file = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (ec || file.find('\n') != std::string::npos) return;
    WorkNameRecord& r = workNameRecord();
    std::string stem;
    {
        const std::lock_guard<std::mutex> guard(r.lock);
        stem = journal ? file : ownWorkStemOf(r, file);
    }
    if (stem.empty()) return;
    const std::string value = ownRunPrefix() + "\n" + bootIdentity() + "\n" + (journal ? "J" : "W") + "\n" + stem;
    if (::fsetxattr(fd, OwnerMarkName, value.data(), value.size(), 0) == 0) return;
    const int error = errno;
    const std::lock_guard<std::mutex> guard(r.lock);
    if (r.fd >= 0 || r.unmarkableSaid) return;
    r.unmarkableSaid = true;
    const std::string folder = std::filesystem::path(file).parent_path().string();
    std::fprintf(stderr, "%s\n",
                 ("the work files of this run cannot be found again should it be killed: " + folder +
                  " takes no marks of their run (" + std::strerror(error) + ") and " +
                  (r.unusable.empty() ? std::string("the run has no record in a temporary location") : r.unusable))
                     .c_str());
}

namespace {

void creationPoint(int point, const std::string& path)
{
    if (WorkFileCreationPoint) WorkFileCreationPoint(point, path);
}

int openRetried(const std::string& path, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::open(path.c_str(), flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

// Makes `path` new, marked before it has its name. -1 with errno as ::open with O_EXCL would
// set it; -2 when the file system makes no unnamed files (or they cannot be named here).
int createMarkedUnnamed(const std::string& path, int flags, mode_t mode, bool journal)
{
    const int access = flags & O_ACCMODE;
    if (access != O_WRONLY && access != O_RDWR) return -2;
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int fd = openRetried(folder.empty() ? "." : folder, O_TMPFILE | access | (flags & (O_APPEND | O_CLOEXEC)), mode);
    if (fd < 0) return errno == EISDIR || errno == EOPNOTSUPP || errno == EINVAL ? -2 : -1;
    creationPoint(1, path);
    MarkWorkFile(path, fd, journal);
    creationPoint(2, path);
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        // No /proc to name it by: made under its name instead.
        return error == ENOENT && ::access("/proc/self/fd", F_OK) != 0 ? -2 : -1;
    }
    creationPoint(3, path);
    return fd;
}

} // namespace

int OpenMarkedWorkFile(const std::string& path, int flags, mode_t mode, bool journal)
{
    if (!(flags & O_CREAT) || (!journal && !IsOwnWorkName(path))) return openRetried(path, flags, mode);
    const bool exclusive = (flags & O_EXCL) != 0;
    for (;;) {
        if (!exclusive) {
            // A file already there is opened as it is.
            const int fd = openRetried(path, flags & ~O_CREAT, mode);
            if (fd >= 0 || errno != ENOENT) return fd;
        }
        const int fd = createMarkedUnnamed(path, flags, mode, journal);
        if (fd == -2) break;
        if (fd >= 0 || errno != EEXIST || exclusive) return fd;
    }
    const int fd = openRetried(path, flags, mode);
    if (fd < 0) return fd;
    creationPoint(1, path);
    MarkWorkFile(path, fd, journal);
    creationPoint(2, path);
    creationPoint(3, path);
    return fd;
}

void UnmarkOutputFile(const std::string& path) { ::lremovexattr(path.c_str(), OwnerMarkName); }

void SettleMarkedWorkFiles(const std::string& folder)
{
    std::vector<std::pair<std::string, OwnerMark>> journals, works;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!hasWorkNameForm(name)) continue;
        const std::string path = it->path().string();
        OwnerMark mark;
        if (!readOwnerMark(path, mark) || runStillRuns(mark.prefix, mark.boot)) continue;
        // Only under the name it was marked for: a file that has become an output keeps its name.
        std::error_code absError;
        const std::string file = std::filesystem::absolute(path, absError).lexically_normal().string();
        if (absError || file.rfind(mark.name, 0) != 0) continue;
        (mark.kind == 'J' ? journals : works).emplace_back(path, mark);
    }
    if (journals.empty() && works.empty()) return;
    std::vector<std::string>& report = endedRunsReport();
    bool settled = true;
    if (!journals.empty()) {
        FolderLock lock(folder);
        // A folder another run writes into now is settled by a later run.
        if (!lock.tryLock()) settled = false;
        for (const auto& journal : journals) {
            if (!settled) break;
            std::string what;
            if (SettlePairCommitJournal(journal.first, what) == PairJournalOutcome::Unsettled) settled = false;
            if (!what.empty()) report.push_back(what);
        }
    }
    // The new files of a replacement that is not settled yet stay for it.
    if (!settled) return;
    for (const auto& work : works) {
        const std::string& path = work.first;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (::unlink(path.c_str()) == 0)
            report.push_back("removed " + path + " (" + std::to_string(st.st_size) + " bytes)");
        else if (errno != ENOENT)
            report.push_back("could not remove " + path + ": " + std::strerror(errno));
    }
}
