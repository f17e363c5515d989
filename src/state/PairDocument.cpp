#include "state/PairDocument.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "platform/MessageDialogs.h"
#include "platform/OutputPlacement.h"
#include "platform/PairCommitJournal.h"
#include "platform/Paths.h"

#include <algorithm>
#include <filesystem>
#include <utility>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

PairStamp StampOfStat(const struct stat& st)
{
    PairStamp stamp;
    stamp.Found = true;
    stamp.Device = st.st_dev;
    stamp.Inode = st.st_ino;
    stamp.Size = st.st_size;
    stamp.ModifiedNs = std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return stamp;
}

// The checked writes of this program: the stamp of the pair before and after each. A window that
// read the pair before such a write reads the pair it made (this program wrote it, no other run).
std::vector<std::pair<PairStamp, PairStamp>> OwnWrites;
constexpr std::size_t OwnWritesKept = 256;

PairStamp AfterOwnWrites(PairStamp stamp)
{
    // Each write is followed once at most (the list holds no cycle a second time round).
    for (std::size_t steps = 0; steps < OwnWrites.size(); ++steps) {
        const auto write = std::find_if(OwnWrites.rbegin(), OwnWrites.rend(),
                                        [&](const std::pair<PairStamp, PairStamp>& w) { return w.first == stamp; });
        if (write == OwnWrites.rend()) break;
        stamp = write->second;
    }
    return stamp;
}

void NoteOwnWrite(const PairStamp& before, const PairStamp& after)
{
    if (before == after || !before.Found) return;
    if (OwnWrites.size() >= OwnWritesKept) OwnWrites.erase(OwnWrites.begin());
    OwnWrites.emplace_back(before, after);
}

} // namespace

PairStamp StampOfOpenHeader(int descriptor)
{
    struct stat st {};
    return descriptor >= 0 && ::fstat(descriptor, &st) == 0 ? StampOfStat(st) : PairStamp{};
}

namespace {

// The stamp of the header of `dataFile` on disk, or (`asRead`) of the header a read of it reads
// now: the held one while a reader holds the pair.
PairStamp StampOfHeader(const std::string& dataFile, bool asRead)
{
    struct stat st {};
    const std::string header = ResolveExistingPath(DataFilePairRule(dataFile));
    return ::stat((asRead ? NameForReading(header) : header).c_str(), &st) == 0 ? StampOfStat(st) : PairStamp{};
}

// Called under the lock of the folder of `dataFile`'s pair, right after this program put the pair
// in place itself over the commit `before`: notes the write as its own and gives the stamp of the
// pair now on disk.
PairStamp OwnWriteNoted(const std::string& dataFile, const PairStamp& before)
{
    const PairStamp now = StampOfHeader(dataFile, false);
    NoteOwnWrite(AfterOwnWrites(before), now);
    return now;
}

} // namespace


void PairDocument::Take(const std::string& dataFile)
{
    File = dataFile;
    Stamp = PairStamp{};
    if (dataFile.empty()) return;
    const bool valuesOfIt =
        HeaderReadStamp.Found && HeaderReadFile == ResolveExistingPath(DataFilePairRule(dataFile));
    Stamp = valuesOfIt ? HeaderReadStamp : StampOfHeader(dataFile, true);
}

bool PairDocument::Unchanged(bool asRead) const
{
    return File.empty() || AfterOwnWrites(Stamp) == StampOfHeader(File, asRead);
}

namespace {

// The text said when a window's pair was replaced by another run.
std::string PairReplacedText(const std::string& dataFile, const std::string& shownAgain)
{
    return dataFile + " was replaced by another run since this window read it - " + shownAgain + "; nothing saved";
}

// Runs `body` under the lock of the folder of `dataFile`'s pair, any replacement that a run left
// unfinished settled first. False (said) when the lock or the settling failed.
bool UnderPairLock(const std::string& dataFile, const std::function<void()>& body)
{
    const std::string header = ResolveExistingPath(DataFilePairRule(dataFile));
    const std::string folder = fs::path(header).parent_path().string();
    // Every run puts its pairs in place under this lock: while it is held, the pair stays the one
    // compared, and a write's own replacement of the pair takes it again inside.
    FolderLock lock(folder, true);
    std::string failure;
    if (!TakeFolderCommitLock(lock, folder, failure)) {
        ShowErrorOK(dataFile + " is not written: " + failure);
        return false;
    }
    if (lock.held()) {
        std::string report;
        if (SettlePairCommitJournal(PairCommitJournalName(header), report) == PairJournalOutcome::Unsettled) {
            ShowErrorOK(report);
            return false;
        }
    }
    body();
    return true;
}

} // namespace

bool WriteOverReadPair(PairDocument& document, const std::string& shownAgain, const std::function<bool()>& write,
                       const std::function<void()>& refill)
{
    if (document.File.empty()) return write();
    bool replaced = false, written = false;
    UnderPairLock(document.File, [&] {
        if (!document.Unchanged()) {
            replaced = true;
            return;
        }
        written = write();
        document.Stamp = OwnWriteNoted(document.File, document.Stamp);
    });
    if (replaced) {
        refill();
        ShowErrorOK(PairReplacedText(document.File, shownAgain));
    }
    return written;
}

bool WriteOwnPair(const std::string& dataFile, const std::function<bool()>& write)
{
    bool written = false;
    const bool locked = UnderPairLock(dataFile, [&] {
        const PairStamp before = StampOfHeader(dataFile, false);
        written = write();
        OwnWriteNoted(dataFile, before);
    });
    return locked && written;
}

void resetPairDocumentState()
{
    HeaderReadFile.clear();
    HeaderReadStamp = PairStamp{};
    OwnWrites.clear();
}
