#pragma once
// The record of a data file pair being replaced, and the folder lock under which pairs are put
// in place. A pair (data file and header) is replaced by two renames; a run killed between them
// would leave a header that describes other data. While the renames run, a journal beside the
// header ("<header>.~commit") names the pair, the complete new files (with their identity on the
// disk) and the second names the earlier files are kept under. The journal is written before the
// first rename and removed after the last step, all under the lock of the pair's folder; a
// journal found by a run that holds the lock was therefore left by a run that ended in between,
// and SettlePairCommitJournal finishes or undoes that replacement, so that the pair read next is
// one run's whole pair.

#include <functional>
#include <string>

// The names of one pair replacement.
struct PairCommitPlan {
    std::string Data, Header;        // the pair's names
    std::string NewData, NewHeader;  // the new files, complete, in the pair's folder
    std::string KeptData, KeptHeader; // the second names of the earlier files
};

// The journal of the pair whose header is `header`: header + ".~commit".
std::string PairCommitJournalName(const std::string& header);

// Writes the journal of `plan` (made new, for its user alone, flushed to the disk) and notes it
// in the run's record of work names, so that a later run settles it when this run ends before
// removing it. False with what failed in `failure`; nothing is left then.
bool WritePairCommitJournal(const PairCommitPlan& plan, std::string& failure);

enum class PairJournalOutcome {
    Finished, // the new pair had taken both names: the earlier files' second names are gone
    PutBack,  // the earlier pair has its names again (a name that had no file has none)
    Unsettled // it could be neither: the journal stays, `report` says why
};

// Settles the replacement the journal describes; call it only while holding the lock of the
// pair's folder. A journal cut short (its run ended while writing it, before anything was renamed)
// is removed. `report` receives what was done ("the pair X / Y that a run left half replaced was
// put back as it was before") or why nothing could be done.
PairJournalOutcome SettlePairCommitJournal(const std::string& journal, std::string& report);

// The exclusive lock of a folder for putting pairs in place. A folder that cannot be opened or
// locked (a file system without locks) gives no lock: lockable() is then false.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Takes the lock without waiting; true when it is held now.
    bool tryLock();
    // Takes the lock, waiting while another run holds it: `waiting` is called once when the
    // wait begins, `keepWaiting` between short pauses (false gives the wait up). True when the
    // lock is held; false when the wait was given up or the folder cannot be locked.
    bool lock(const std::function<void()>& waiting, const std::function<bool()>& keepWaiting);
    bool held() const { return held_; }
    bool lockable() const { return lockable_; }

private:
    int fd_ = -1;
    bool held_ = false;
    bool lockable_ = false;
};
