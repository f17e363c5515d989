#pragma once
// The record of a data file pair (or of any output of several files) being replaced, and the
// folder lock under which such outputs are put in place. A pair (data file and header) is
// replaced by two renames, an output of more files by one rename per file; a run killed between
// them would leave a header that describes other data, or files of two runs side by side. While
// the renames run, a journal beside the first file ("<header>.~commit") names the files, the
// complete new files (with their identity on the disk) and the second names the earlier files
// are kept under. The journal is written before the first rename and removed after the last
// step, all under the lock of the files' folder; a journal found by a run that holds the lock
// was therefore left by a run that ended in between, and SettlePairCommitJournal finishes or
// undoes that replacement, so that what is read next is one run's whole output.

#include <functional>
#include <string>
#include <vector>

// One file of a replacement: its name, the new file (complete, in the same folder) and the
// second name the earlier file is kept under.
struct CommitFileNames {
    std::string Name, New, Kept;
};

// The files of one replacement in the order they take their names: the first names the
// journal (a pair's header), the last completes the replacement (a pair's data file).
struct PairCommitPlan {
    std::vector<CommitFileNames> Files;
};

// The journal of the pair whose header is `header` (of an output of several files: its first
// file): header + ".~commit".
std::string PairCommitJournalName(const std::string& header);

// Writes the journal of `plan` (made new, for its user alone, flushed to the disk) and notes it
// in the run's record of work names, so that a later run settles it when this run ends before
// removing it. False with what failed in `failure`; nothing is left then.
bool WritePairCommitJournal(const PairCommitPlan& plan, std::string& failure);

enum class PairJournalOutcome {
    Finished, // the new files had taken every name: the earlier files' second names are gone
    PutBack,  // the earlier files have their names again (a name that had no file has none)
    Unsettled // it could be neither: the journal stays, `report` says why
};

// Settles the replacement the journal describes; call it only while holding the lock of the
// files' folder. A journal cut short (its run ended while writing it, before anything was renamed)
// is removed. `report` receives what was done ("the pair X / Y that a run left half replaced was
// put back as it was before") or why nothing could be done.
PairJournalOutcome SettlePairCommitJournal(const std::string& journal, std::string& report);

// The exclusive lock of a folder for putting pairs in place. A folder that cannot be opened or
// locked (a file system without locks) gives no lock: lockable() is then false. A lock taken with
// `sharedInside` lets the locks of the folder that the same thread takes while it holds it have it
// at once (they are that lock): a window's write checked under the lock puts its pair in place in
// the folder. The inner locks end before it.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder, bool sharedInside = false);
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
    bool sharedInside_ = false;
};
