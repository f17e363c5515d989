#pragma once
// Outputs of several files put in place as one unit, and data file pairs read as one commit's pair.

#include <functional>
#include <string>
#include <vector>

// A file of an output of several files: written completely (and closed) as `work` in the folder
// of `target`, whose name it takes.
struct FileToPutInPlace {
    std::string work, target;
};

// Puts the files of one output in place as one unit, as ReplaceDataFilePair does for a pair (a
// pair is the header, then the data file): under the lock of their folder, with a journal beside
// the first file, each earlier file kept under a second name until all new files have their
// names, the files renamed in their order (the last one completes the output). Two runs writing
// one output at once leave one run's whole output; a run that ends anywhere in between is
// settled by the next one (the earlier files back, or the new ones completed). False, with what
// failed in `failure`, when they could not all be put in place: the earlier files then stay as
// they were, and no new file is left. All files lie in one folder.
bool PutFilesInPlaceTogether(const std::vector<FileToPutInPlace>& files, std::string* failure = nullptr);

// An output of two files put in place as one unit: the file written completely (and closed)
// under the work name `work` beside `target`, and the companion `companion` (a text header, a
// world file) of the bytes `companionBytes`, which is written under a work name of its own
// (OutputWorkName) beside it; both take their names together (ReplaceDataFilePair: the companion
// first, under the folder's lock, with its journal), so that two runs writing one output at once
// leave one run's whole output. False, with what failed in `failure`, when either could not be
// written or put in place: the earlier files then stay as they were, and neither work file is left.
bool CommitOutputWithCompanion(const std::string& work, const std::string& target, const std::string& companionBytes,
                               const std::string& companion, std::string* failure = nullptr);

// The message of a failed replacement whose `failure` is said after "error during ": the
// failure itself when it is a Cancel of the wait for another run's lock ("cancelled while
// waiting for ..."), which is no error of the writing.
std::string ErrorDuringText(const std::string& failure);

// A data file pair read as one commit's pair while the scope lasts. Under the lock of the pair's
// folder (TakeFolderCommitLock: a replacement under way is waited for, one that a run left
// unfinished is settled) its header and data file are opened and held (HoldFileForReading): until
// the scope ends, every read of either name (RecordFile) reads those two files, so that a header
// read and a data file opened later belong together even when another run puts a new pair in
// place in between. A replacement by this process itself is read as usual from then on. The
// lock is held only while the files are opened, not while they are read. A scope of a pair that
// another scope holds already (a reader called by another reader of the pair) reads the pair
// held, taking no lock. failure() says why the pair is not read (a cancelled wait, a journal
// that cannot be settled); a file that cannot be opened is left to the reader's own message.
class PairReadScope {
public:
    explicit PairReadScope(const std::string& dataFile);
    ~PairReadScope();
    PairReadScope(const PairReadScope&) = delete;
    PairReadScope& operator=(const PairReadScope&) = delete;
    const std::string& failure() const { return failure_; }
    // Said by the reader between its reading of the header and its opening of the data file:
    // PairReaderBetweenHeaderAndData, when set, is called with the header's name. A scope inside
    // another one of the same pair says nothing (the pair was held before this reader began).
    void betweenHeaderAndData() const;

private:
    struct Held {
        std::string name;
        int fd = -1, previous = -1;
    };
    std::vector<Held> held_;
    std::string header_;
    bool inner_ = false;
    std::string failure_;
};

// True when `pair` holds its files; otherwise its failure, which names the header, is shown as
// the reader's error message (ShowErrorOK) and the reader reads nothing of the pair.
bool PairReadTaken(const PairReadScope& pair);

// Called, when set, by a reader of a pair between its reading of the header and its opening of
// the data file (the flow runner's input, the main window's load, the readers that take their
// pair with PairReadScope), with the header's name (tests let another run replace the pair at
// that moment).
inline std::function<void(const std::string& header)> PairReaderBetweenHeaderAndData;
void AnnouncePairReaderBetweenHeaderAndData(const std::string& header);
