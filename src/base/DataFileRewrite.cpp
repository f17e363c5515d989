// Copies and rewrites of whole data files. Every output is written completely under another
// name beside the file it replaces and renamed over it only then, so that a failure at any
// point leaves the old file as it was.

#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "base/ReplacedFileRelease.h"

#include "base/FileNames.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/ProjectDirectory.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/OutputPlacement.h"
#include "platform/PairCommitJournal.h"
#include "platform/Paths.h"
#include "platform/SystemWrites.h"
#include "platform/TempFiles.h"
#include "platform/WorkFileMarks.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/file.h>
#include <sys/stat.h>
#include <linux/magic.h>
#include <sys/vfs.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// An open descriptor of the existing file `name` when its file system is a local disk one that
// frees a file's blocks at its last close; else (or when there is no such file) -1. A FUSE file
// system keeps an open file that loses its name under a hidden name of its own instead.
int holdBlocks(const std::string& name)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return -1;
    struct statfs info {};
    struct stat st {};
    const bool local = ::fstatfs(fd, &info) == 0 &&
                       (info.f_type == EXT4_SUPER_MAGIC || info.f_type == XFS_SUPER_MAGIC ||
                        info.f_type == BTRFS_SUPER_MAGIC || info.f_type == TMPFS_MAGIC);
    if (!local || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The closes of releaseBlocks that have not returned yet.
std::atomic<int> blockReleases{0};

// Closes a descriptor of holdBlocks on a thread of its own: a replaced file's name is gone at
// once, and the freeing of its blocks (on a disk with discard, milliseconds per ten megabytes)
// is not waited for.
void releaseBlocks(int fd)
{
    if (fd < 0) return;
    blockReleases.fetch_add(1, std::memory_order_relaxed);
    try {
        std::thread([fd] {
            ::close(fd);
            blockReleases.fetch_sub(1, std::memory_order_release);
        }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
        blockReleases.fetch_sub(1, std::memory_order_release);
    }
}

// Flushes a file (or folder) to the disk; false when the system reports a failure.
bool syncPath(const std::string& path, bool directory = false)
{
    const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = SystemFsync(fd) == 0 || errno == EINVAL || errno == EROFS;
    ::close(fd);
    return ok;
}

bool sameFileSystem(const std::string& a, const std::string& b)
{
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev;
}

// The first ensemble: the leading traces that share trace 1's EnsembleNo.
std::int64_t firstEnsembleLength(RecordFile& f, std::int64_t traces)
{
    std::int64_t j = 0;
    std::int32_t previous = 0;
    SeekRecord64(f, 0);
    for (std::int64_t i = 1; i <= traces; ++i) {
        ReadTraceRecord(f, TraceSamples, 0);
        if (i > 1 && CurrentTraceHeader.EnsembleNo != previous) break;
        previous = CurrentTraceHeader.EnsembleNo;
        j = i;
    }
    SeekRecord64(f, 0);
    return j;
}

// The geometry a trace of the first ensemble lends to the traces at its place in the others.
struct TraceGeometry {
    double Distance, TimeCollect, ShotX, ShotY, ShotZ, ReceiverX, ReceiverY, ReceiverZ;
    static TraceGeometry Of(const TraceHeader& h)
    {
        return {h.Distance, h.TimeCollect, h.ShotX, h.ShotY, h.ShotZ, h.ReceiverX, h.ReceiverY, h.ReceiverZ};
    }
    void ApplyTo(TraceHeader& h) const
    {
        h.Distance = Distance;
        h.TimeCollect = TimeCollect;
        h.ShotX = ShotX;
        h.ShotY = ShotY;
        h.ShotZ = ShotZ;
        h.ReceiverX = ReceiverX;
        h.ReceiverY = ReceiverY;
        h.ReceiverZ = ReceiverZ;
    }
};

// Space for a rewrite of `bytes`: the work file and the replacement beside the data file.
bool roomForRewrite(const std::string& dataFile, const std::string& workFile, std::int64_t bytes)
{
    const std::string workFolder = fs::path(workFile).parent_path().string();
    const std::string dataFolder = fs::path(dataFile).parent_path().string();
    const std::int64_t dataFree = FreeDiskSpace(dataFile);
    if (sameFileSystem(workFolder.empty() ? "." : workFolder, dataFolder.empty() ? "." : dataFolder))
        return 2 * bytes < dataFree;
    return bytes < dataFree && bytes < FreeDiskSpace(workFile);
}

// Says a line in the status window and on standard error.
void sayOnBoth(const std::string& text)
{
    ProgressAddLine(text);
    std::fprintf(stderr, "%s\n", text.c_str());
}

void pairReplacementStep(int step)
{
    if (PairReplacementStep) PairReplacementStep(step);
}

} // namespace

ReplacementOutput::ReplacementOutput(const std::string& target)
    : target_(ResolveExistingPath(target)), temp_(ReplacementFileName(target))
{
}

ReplacementOutput::~ReplacementOutput()
{
    file.close();
    if (created_ && !committed_) {
        std::error_code ec;
        fs::remove(temp_, ec);
    }
}

bool ReplacementOutput::create(std::size_t recordSize)
{
    // A data file nobody may write is not replaced, also where the folder would allow it.
    struct stat st {};
    if (::stat(target_.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        failure_ = target_ + " is write-protected";
        return false;
    }
    created_ = file.createNew(temp_, recordSize);
    if (!created_) failure_ = OpenFailureText(temp_, LastIOResult);
    ClearIOResult();
    if (created_ && ReplacementOutputCreated) ReplacementOutputCreated(temp_);
    return created_;
}

bool ReplacementOutput::finish() { return CloseWrittenFile(file, TraceWriteError); }

bool ReplacementOutput::commit()
{
    // The last gathered records are written at closing: a failure there is a write error.
    if (!file.close()) {
        failure_ = WriteFailureText(temp_, IOResult());
        ClearIOResult();
        return false;
    }
    TakeTargetPermissions(temp_, target_);
    // A target under a work name of the run's own takes its name without the flushes, as its
    // pair would (ReplaceDataFilePair).
    const bool own = IsOwnWorkName(target_);
    if (!own && !syncPath(temp_)) {
        failure_ = "flushing " + temp_ + " to the disk: " + std::strerror(errno);
        return false;
    }
    const int earlier = holdBlocks(target_);
    if (SystemRename(temp_.c_str(), target_.c_str()) != 0) {
        failure_ = "renaming " + temp_ + " to " + target_ + ": " + std::strerror(errno);
        if (earlier >= 0) ::close(earlier);
        return false;
    }
    releaseBlocks(earlier);
    committed_ = true;
    const std::string folder = fs::path(target_).parent_path().string();
    if (!own) syncPath(folder.empty() ? "." : folder, true);
    return true;
}

bool ReplacementOutput::commitWithHeader(const std::string& headerWork, const std::string& header)
{
    if (!file.close()) {
        failure_ = WriteFailureText(temp_, IOResult());
        ClearIOResult();
        std::error_code ec;
        fs::remove(headerWork, ec);
        return false;
    }
    if (!ReplaceDataFilePair(temp_, headerWork, target_, header, &failure_)) return false;
    committed_ = true;
    return true;
}

bool TakeFolderCommitLock(FolderLock& lock, const std::string& folder, std::string& failure)
{
    const std::string name = folder.empty() ? std::string(".") : folder;
    // Outside a running step the status window is shown for the wait, so that its Cancel is there.
    bool shown = false;
    const auto waiting = [&] {
        // A Cancel from before the wait belongs to what ran before.
        CancelRequested = false;
        if (!StepRunning) {
            ProgressBegin(0, 1);
            shown = true;
        }
        sayOnBoth("waiting for another run to finish writing into " + name);
    };
    const auto keepWaiting = [] {
        if (FolderLockWaitPoll) FolderLockWaitPoll();
        PumpEvents();
        return !CancelRequested;
    };
    const bool locked = lock.lock(waiting, keepWaiting);
    if (shown) ProgressEnd();
    if (locked || !lock.lockable()) return true;
    failure = "cancelled while waiting for another run to finish writing into " + name;
    return false;
}

PairReadScope::PairReadScope(const std::string& dataFile)
{
    // No file named, no pair: the reader says what it says of an empty name.
    if (dataFile.empty()) return;
    const std::string data = ResolveExistingPath(dataFile);
    header_ = ResolveExistingPath(DataFilePairRule(dataFile));
    // A pair that a scope around this one holds is read as held, the same commit's pair: this
    // one takes no lock and holds nothing of its own (so that the order in which the two end
    // does not matter).
    inner_ = HeldFileDescriptor(header_) >= 0 && HeldFileDescriptor(data) >= 0;
    if (inner_) return;
    const std::string folder = fs::path(header_).parent_path().string();
    FolderLock lock(folder);
    std::string waitFailure;
    if (!TakeFolderCommitLock(lock, folder, waitFailure)) {
        failure_ = header_ + " is not read: " + waitFailure;
        return;
    }
    if (lock.held()) {
        std::string report;
        if (SettlePairCommitJournal(PairCommitJournalName(header_), report) == PairJournalOutcome::Unsettled) {
            failure_ = report;
            return;
        }
        if (!report.empty()) sayOnBoth(report);
    }
    for (const std::string& name : {header_, data}) {
        const int fd = ::open(NameForReading(name).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        held_.push_back({name, fd, HeldFileDescriptor(name)});
        HoldFileForReading(name, fd);
    }
    // The lock goes as the constructor ends: the files are held, and other runs may put their
    // pairs in place while this one reads.
}

PairReadScope::~PairReadScope()
{
    for (auto k = held_.rbegin(); k != held_.rend(); ++k) {
        // A name this process has written meanwhile is not held any more.
        if (HeldFileDescriptor(k->name) == k->fd) {
            if (k->previous >= 0) HoldFileForReading(k->name, k->previous);
            else ReleaseHeldFile(k->name);
        }
        ::close(k->fd);
    }
}

void AnnouncePairReaderBetweenHeaderAndData(const std::string& header)
{
    if (PairReaderBetweenHeaderAndData) PairReaderBetweenHeaderAndData(header);
}

void PairReadScope::betweenHeaderAndData() const
{
    if (!inner_) AnnouncePairReaderBetweenHeaderAndData(header_);
}

bool PairReadTaken(const PairReadScope& pair)
{
    if (pair.failure().empty()) return true;
    ShowErrorOK(pair.failure());
    return false;
}

std::string ErrorDuringText(const std::string& failure)
{
    return failure.rfind("cancelled while waiting for ", 0) == 0 ? failure : "error during " + failure;
}

std::string SettleInterruptedPairCommit(const std::string& headerFile)
{
    const std::string header = ResolveExistingPath(headerFile);
    const std::string journal = PairCommitJournalName(header);
    struct stat st {};
    if (::lstat(journal.c_str(), &st) != 0) return "";
    // A run is putting the pair in place now, or one ended while it did: after the folder's
    // lock, the pair is whole again (or the journal is gone: the run has finished).
    const std::string folder = fs::path(header).parent_path().string();
    FolderLock lock(folder);
    std::string failure;
    if (!TakeFolderCommitLock(lock, folder, failure)) return header + " is not read: " + failure;
    if (!lock.held())
        return header + " and its data file may not belong together: a run ended while replacing them, and the "
               "folder cannot be locked to put them right (the record is " + journal + ")";
    std::string report;
    if (SettlePairCommitJournal(journal, report) == PairJournalOutcome::Unsettled) return report;
    if (!report.empty()) sayOnBoth(report);
    return "";
}

std::vector<std::string> InterruptedCommitsIn(const std::string& folder)
{
    const std::string journalEnd = PairCommitJournalName("");
    std::vector<std::string> firstFiles;
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? std::string(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string path = it->path().string();
        if (path.ends_with(journalEnd)) firstFiles.push_back(path.substr(0, path.size() - journalEnd.size()));
    }
    std::sort(firstFiles.begin(), firstFiles.end());
    return firstFiles;
}

std::string SettleInterruptedCommitsOf(const std::string& file, const std::vector<std::string>& firstFiles)
{
    std::string stem = fs::path(file).filename().string();
    const std::size_t dot = stem.find_last_of('.');
    stem = UpperCaseAscii(dot == std::string::npos ? stem + "." : stem.substr(0, dot + 1));
    for (const std::string& first : firstFiles) {
        const std::string name = fs::path(first).filename().string();
        if (UpperCaseAscii(name.substr(0, stem.size())) != stem) continue;
        if (std::string why = SettleInterruptedPairCommit(first); !why.empty()) return why;
    }
    return "";
}

int BlockReleasesUnderWay() { return blockReleases.load(std::memory_order_acquire); }

std::vector<std::string> ProjectFolders(const std::string& project)
{
    std::vector<std::string> folders{project};
    std::error_code ec;
    for (fs::directory_iterator it(project, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kindError;
        if (it->is_directory(kindError) && !it->is_symlink(kindError)) folders.push_back(it->path().string());
    }
    return folders;
}

std::vector<std::string> SettleEndedRunsIn(const std::vector<std::string>& folders)
{
    RemoveStaleTempFolders();
    // The work files of killed runs are found in the folders themselves too, by the marks their
    // runs put on them: whatever temporary location those runs had, and after it was emptied.
    for (std::size_t k = 0; k < folders.size(); ++k)
        if (!folders[k].empty() && std::find(folders.begin(), folders.begin() + k, folders[k]) == folders.begin() + k)
            SettleMarkedWorkFiles(folders[k]);
    const std::vector<std::string> lines = TakeEndedRunsReport();
    if (lines.empty()) return {};
    std::size_t files = 0, kept = 0;
    for (const std::string& line : lines) {
        files += line.rfind("removed ", 0) == 0;
        kept += line.rfind("could not remove ", 0) == 0;
    }
    // A replacement settled without a work file to remove is said by its own line alone.
    std::vector<std::string> said;
    if (files > 0)
        said.push_back("removed " + std::to_string(files) + " work file" + (files == 1 ? "" : "s") +
                       " that runs which ended without finishing had left");
    if (kept > 0)
        said.push_back(std::to_string(kept) + " work file" + (kept == 1 ? "" : "s") +
                       " that runs which ended without finishing had left could not be removed");
    said.insert(said.end(), lines.begin(), lines.end());
    for (const std::string& line : said) sayOnBoth(line);
    return said;
}

void SettleEndedRuns()
{
    SettleEndedRunsIn(ProjectDirectory.empty() ? std::vector<std::string>{} : ProjectFolders(ProjectDirectory));
}

void SettleEndedRunsAtStart(const std::string& startFile)
{
    SettleEndedRunsIn(ProjectFolders(startFile.empty() ? ProjectFolderOrWorking("") : ProjectFolderOfFile(startFile)));
}

bool ReplaceDataFilePair(const std::string& newData, const std::string& newHeader, const std::string& dataFile,
                         const std::string& headerFile, std::string* failure)
{
    return PutFilesInPlaceTogether({{newHeader, headerFile}, {newData, dataFile}}, failure);
}

bool PutFilesInPlaceTogether(const std::vector<FileToPutInPlace>& given, std::string* failure)
{
    std::vector<FileToPutInPlace> files = given;
    for (FileToPutInPlace& f : files) f.target = ResolveExistingPath(f.target);
    std::error_code ec;
    const auto dropNew = [&] {
        for (const FileToPutInPlace& f : files) fs::remove(f.work, ec);
    };
    if (files.empty()) return true;
    // Names what failed (with errno of the failed call) and drops the new files.
    auto fail = [&](const std::string& step) {
        if (failure) *failure = step + ": " + std::strerror(errno);
        dropNew();
        return false;
    };
    for (const FileToPutInPlace& f : files) TakeTargetPermissions(f.work, f.target);
    // Files under work names of this run's own (a step's output between two steps of a run) are
    // known to no other run, and they go with the run's work files should the run end: they are
    // replaced without the flushes, the commit lock and the journal that keep a shared output
    // whole for other runs and across a crash, and they keep the mark of their run.
    const bool ownFiles =
        std::all_of(files.begin(), files.end(), [](const FileToPutInPlace& f) { return IsOwnWorkName(f.target); });
    if (!ownFiles)
        for (const FileToPutInPlace& f : files)
            if (!syncPath(f.work)) return fail("flushing " + f.work + " to the disk");
    // Two runs that put files of the same names in place at once do it one after the other:
    // the files that come last stand whole, never the data of one beside the header of the
    // other.
    const std::string folder = fs::path(files.back().target).parent_path().string();
    FolderLock commitLock(folder);
    std::string waitFailure;
    if (!ownFiles && !TakeFolderCommitLock(commitLock, folder, waitFailure)) {
        if (failure) *failure = waitFailure;
        dropNew();
        return false;
    }

    // The old files keep a second name until the new files are all in place: a hard link where
    // the file system has them, else (exFAT, FAT refuse links) the old file itself is renamed
    // aside, and its name stays empty until the new file comes in.
    struct Kept {
        std::string name, copy;
        bool linked = false, movedAside = false, newIn = false;
    };
    std::vector<Kept> kept;
    for (const FileToPutInPlace& f : files) kept.push_back({f.target, UniqueWorkName(f.target + ".~old-")});
    // Steps 1 (the journal), then one per file kept, one per file renamed, the folder flushed,
    // the second names removed.
    int step = 1;
    // Under the lock, a journal names the replacement while it runs: a run that ends anywhere
    // in between leaves it, and the next load or replacement of the files finishes or undoes it.
    std::string journal;
    if (commitLock.held()) {
        journal = PairCommitJournalName(files.front().target);
        std::string settled;
        if (SettlePairCommitJournal(journal, settled) == PairJournalOutcome::Unsettled) {
            if (failure) *failure = settled;
            dropNew();
            return false;
        }
        if (!settled.empty()) sayOnBoth(settled);
        PairCommitPlan plan;
        for (std::size_t k = 0; k < files.size(); ++k) plan.Files.push_back({files[k].target, files[k].work, kept[k].copy});
        std::string why;
        if (!WritePairCommitJournal(plan, why)) {
            if (failure) *failure = why;
            dropNew();
            return false;
        }
        pairReplacementStep(step);
    } else if (ownFiles) {
        pairReplacementStep(step);
    }
    auto keep = [&](Kept& k) {
        if (!fs::exists(k.name, ec)) return true;
        // A folder of the output's name is never moved aside to make room for a file.
        if (fs::is_directory(k.name, ec)) {
            errno = EISDIR;
            return false;
        }
        if (SystemLink(k.name.c_str(), k.copy.c_str()) == 0) {
            k.linked = true;
            return true;
        }
        if (SystemRename(k.name.c_str(), k.copy.c_str()) != 0) return false;
        k.movedAside = true;
        return true;
    };
    // The old file back under its name (a name that had none has none again), the second name
    // gone. False, with the name of the kept file in `failure`, when it could not be put back.
    auto putBack = [&](Kept& k) {
        if (k.linked && !k.newIn) {
            fs::remove(k.copy, ec);
            return true;
        }
        if (k.linked || k.movedAside) {
            if (std::rename(k.copy.c_str(), k.name.c_str()) == 0) return true;
            if (failure) *failure += "; the earlier file is kept as " + k.copy;
            return false;
        }
        if (k.newIn) fs::remove(k.name, ec);
        return true;
    };
    // Names what failed (with errno of the failed call), puts the old files back and drops the
    // new ones; the journal stays while the old files could not all be put back.
    auto failAndPutBack = [&](const std::string& what) {
        const int error = errno;
        if (failure) *failure = what + ": " + std::strerror(error);
        bool allBack = true;
        for (auto k = kept.rbegin(); k != kept.rend(); ++k) allBack = putBack(*k) && allBack;
        if (allBack) {
            if (!ownFiles) syncPath(folder.empty() ? "." : folder, true);
            if (!journal.empty()) ::unlink(journal.c_str());
        }
        dropNew();
        return false;
    };
    // Kept from the last to the first, put in from the first to the last (a pair: the data file
    // kept first, the header put in first).
    for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
        if (!keep(*k)) return failAndPutBack("keeping " + k->name + " under " + k->copy);
        pairReplacementStep(++step);
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        if (SystemRename(files[k].work.c_str(), files[k].target.c_str()) != 0)
            return failAndPutBack("renaming " + files[k].work + " to " + files[k].target);
        kept[k].newIn = true;
        AnnounceOutputPutInPlace(files[k].target);
        pairReplacementStep(++step);
    }
    // The new names are on the disk before the earlier files lose their second name: a folder
    // that cannot be flushed may not hold them, and the earlier files are put back.
    if (!ownFiles && !syncPath(folder.empty() ? "." : folder, true))
        return failAndPutBack("flushing the folder " + (folder.empty() ? std::string(".") : folder) + " to the disk");
    pairReplacementStep(++step);
    for (const Kept& k : kept)
        if (k.linked || k.movedAside) {
            const int earlier = holdBlocks(k.copy);
            fs::remove(k.copy, ec);
            releaseBlocks(earlier);
        }
    pairReplacementStep(++step);
    if (!journal.empty()) ::unlink(journal.c_str());
    return true;
}

bool CommitOutputWithCompanion(const std::string& work, const std::string& target, const std::string& companionBytes,
                               const std::string& companion, std::string* failure)
{
    const std::string companionWork = OutputWorkName(ResolveExistingPath(companion));
    std::string why;
    if (!WriteWorkFile(companionWork, companionBytes.data(), companionBytes.size(), &why)) {
        if (failure) *failure = why;
        std::error_code ec;
        fs::remove(work, ec);
        return false;
    }
    return ReplaceDataFilePair(work, companionWork, target, companion, failure);
}

std::string ReplacementFileName(const std::string& Target)
{
    return UniqueWorkName(ReplacementFileStem(Target));
}

std::string RewriteWorkFileName(const std::string& folder)
{
    return UniqueWorkName(NormalisePath((folder.empty() ? std::string(".") : folder) + "/DUMMY-"), ".DAT");
}

std::string ReplacementFileStem(const std::string& Target) { return ResolveExistingPath(Target) + ".~new-"; }

bool SameDataFile(const std::string& a, const std::string& b)
{
    if (a == b) return true;
    std::error_code ec;
    const bool same = fs::equivalent(ResolveExistingPath(a), ResolveExistingPath(b), ec);
    return !ec && same;
}

bool ReplaceDataFileFromWorkFile(const std::string& WorkFile, const std::string& Target, const std::string& NewHeader,
                                 const std::string& Header)
{
    RecordFile in;
    if (!in.openRead(WorkFile, 1)) {
        const int reason = LastIOResult;
        ClearIOResult();
        const std::string loss = MadeFileLoss(WorkFile);
        ShowErrorAbort("error during opening outputdatafile " + WorkFile + " - " +
                       (loss.empty() ? OpenFailureText(WorkFile, reason, false) : loss));
        return false;
    }
    std::error_code ec;
    ReplacementOutput out(Target);
    if (!out.create(1)) {
        if (!NewHeader.empty()) fs::remove(NewHeader, ec);
        ShowErrorAbort("error during replacing " + Target + " - " + out.failure());
        return false;
    }
    // No larger than the file, uncleared (what is read is what is written).
    const std::int64_t size = in.byteSize();
    ByteBlock block(static_cast<std::size_t>(size > 0 ? std::min(size, std::int64_t(1) << 20) : std::int64_t(1) << 20));
    for (;;) {
        const std::size_t got = in.readBytes(block.data(), block.size());
        if (got == 0) break;
        if (!out.file.writeBytes(block.data(), got)) {
            if (!NewHeader.empty()) fs::remove(NewHeader, ec);
            ReportWriteFailure(out.file, IOResult());
            return false;
        }
    }
    ClearIOResult();
    const bool finished = out.finish();
    if (finished && (NewHeader.empty() ? out.commit() : out.commitWithHeader(NewHeader, Header))) return true;
    if (!NewHeader.empty()) fs::remove(NewHeader, ec);
    if (finished) ShowErrorAbort("error during replacing " + Target + " - " + out.failure());
    return false;
}

bool CopyDataFile(const std::string& Source, const std::string& Target, bool Scale, float Numerator,
                  float Denominator)
{
    float factor = 1.0f;
    if (Scale && Denominator != 0.0f) factor = Numerator / Denominator;
    if (SameDataFile(Source, Target)) return false;
    ProjectDriveNumber = DriveNumberOf(Target);
    if (!CheckSampleCountForTraces(Source)) return false;
    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    RecordFile in;
    if (!in.openRead(Source, recordSize)) {
        ClearIOResult();
        TraceWriteError = true;
        ShowErrorAbort(InputOpenFailureText(Source));
        return false;
    }
    ReplacementOutput out(Target);
    if (!out.create(recordSize)) {
        TraceWriteError = true;
        ShowErrorAbort("error during opening outputdatafile " + Target + " - " + out.failure());
        return false;
    }
    const int n = SamplesPerTrace;
    const int traces = TracesHeldInFile(in, NumberOfTraces);
    for (int i = 1; i <= traces; ++i) {
        ReadTraceRecord(in, TraceSamples, n);
        if (Scale)
            for (int s = 1; s <= n; ++s) TraceSamples[static_cast<std::size_t>(s)] *= factor;
        WriteTraceRecord(out.file, TraceSamples, CurrentTraceHeader, n, Target, static_cast<std::int64_t>(recordSize),
                         TraceWriteError);
        if (TraceWriteError) return false;
    }
    if (!out.finish()) return false;
    if (!out.commit()) {
        TraceWriteError = true;
        ShowErrorAbort("error during opening outputdatafile " + Target + " - " + out.failure());
        return false;
    }
    return true;
}

void RewriteDataFileViaWorkFile(const std::string& FileName, bool& Failed)
{
    Failed = true;
    const std::string original = ResolveExistingPath(FileName);
    const std::string folder = ProjectDirectory.empty() ? ExtractDirectory(original, false) : ProjectDirectory;
    WorkFilePath = RewriteWorkFileName(folder);
    ProjectDriveNumber = DriveNumberOf(FileName);

    std::error_code ec;
    const auto bytes = static_cast<std::int64_t>(fs::file_size(original, ec));
    if (ec) {
        ShowErrorAbort(InputOpenFailureText(FileName));
        return;
    }
    if (CheckDiskSpaceSetting && !roomForRewrite(original, WorkFilePath, bytes)) {
        ShowErrorAbort("not enough space on disk");
        return;
    }
    if (!CheckSampleCountForTraces(FileName)) return;
    // The work file must not be the file itself: creating it would empty the data.
    if (SameDataFile(original, WorkFilePath)) {
        ShowErrorAbort("error during opening outputdatafile " + WorkFilePath + " - it is the data file itself");
        return;
    }

    const auto recordSize = static_cast<std::size_t>(TraceRecordSize());
    // The work file holds a whole copy of the data: it goes when the rewrite ends, however.
    struct WorkFileRemoval {
        ~WorkFileRemoval()
        {
            std::error_code ignored;
            fs::remove(WorkFilePath, ignored);
        }
    };
    std::optional<WorkFileRemoval> removal;
    {
        RecordFile in;
        if (!in.openRead(original, recordSize)) {
            ClearIOResult();
            ShowErrorAbort(InputOpenFailureText(FileName));
            return;
        }
        RecordFile work;
        if (!work.createNew(WorkFilePath, recordSize)) {
            const int reason = LastIOResult;
            ClearIOResult();
            ShowErrorAbort("error during opening outputdatafile " + WorkFilePath + " - " +
                           OpenFailureText(WorkFilePath, reason));
            return;
        }
        removal.emplace();

        // Every whole record of the file is rewritten, whatever the header counts.
        const std::int64_t traces = FileSize64(in);
        const std::int64_t j = firstEnsembleLength(in, traces);
        std::vector<TraceGeometry> firstEnsemble(static_cast<std::size_t>(j));
        std::int32_t firstEnsembleNo = 0;
        const int n = SamplesPerTrace;
        CancelRequested = false;
        for (std::int64_t i = 1; i <= traces; ++i) {
            ReadTraceRecord(in, TraceSamples, n);
            if (i == 1) firstEnsembleNo = CurrentTraceHeader.EnsembleNo;
            if (i == 1 || CurrentTraceHeader.EnsembleNo == firstEnsembleNo) {
                if (i <= j) firstEnsemble[static_cast<std::size_t>(i - 1)] = TraceGeometry::Of(CurrentTraceHeader);
            } else {
                firstEnsemble[static_cast<std::size_t>((i - 1) % j)].ApplyTo(CurrentTraceHeader);
            }
            WriteTraceRecord(work, TraceSamples, CurrentTraceHeader, n, WorkFilePath,
                             static_cast<std::int64_t>(recordSize), TraceWriteError);
            if (TraceWriteError || CancelAfterStep(i)) return;
        }
        // Bytes after the last whole record are kept as they are.
        std::vector<unsigned char> rest(static_cast<std::size_t>(bytes - traces * static_cast<std::int64_t>(recordSize)));
        if (!rest.empty()) {
            in.readBytes(rest.data(), rest.size());
            if (!work.writeBytes(rest.data(), rest.size())) {
                ReportWriteFailure(work, IOResult());
                return;
            }
        }
        if (!CloseWrittenFile(work, TraceWriteError)) return;
        ClearIOResult();
    }
    if (!ReplaceDataFileFromWorkFile(WorkFilePath, original)) return;
    Failed = false;
}
