#pragma once
// What a window shows is one commit of a data file pair: the file and the stamp of the pair it
// read. A write that starts from what the window read (its header values, its table of trace
// headers) goes to disk only while the pair is still that commit; when another run has put
// another pair in its place meanwhile, nothing is written and the window shows the pair now on
// disk.

#include <cstdint>
#include <functional>
#include <string>

// The identity of a data file pair as one commit put it in place: every commit renames a new
// header (and data file) onto the names, a new file each, so the header's device and inode
// numbers tell commits apart, and its size and modification time a header written again. A
// rewrite of the trace headers in the data file alone keeps the pair's stamp.
struct PairStamp {
    bool Found = false;
    std::uint64_t Device = 0, Inode = 0;
    std::int64_t Size = -1, ModifiedNs = 0;
    bool operator==(const PairStamp&) const = default;
};

// The header file the current header values were read from (ReadParameterFile), and its stamp
// taken as it was read. The values and their stamp travel together (a window's profile keeps
// both, a copy of the header values keeps both).
inline std::string HeaderReadFile;
inline PairStamp HeaderReadStamp;
// The stamp of the header file opened for its read as `descriptor`.
PairStamp StampOfOpenHeader(int descriptor);

// A window's document: the data file it shows and the stamp of the pair commit it read.
struct PairDocument {
    std::string File;
    PairStamp Stamp;

    // The window has filled itself from the current header values, those of `dataFile`: it
    // keeps their stamp (the stamp of the pair a read of it reads now when they are another
    // file's).
    void Take(const std::string& dataFile);
    // True when the pair of File on disk is still the commit the window read (or one that this
    // program's own writes made of it, each put in place under the folder's lock); with
    // `asRead`, the pair a read of File reads now (the one a reader holds while it reads, else
    // the pair on disk).
    bool Unchanged(bool asRead = false) const;
};

// A window's write in one step. Everything that asks or tells the user comes before (questions,
// file choices) or after it: under the folder's lock nothing is shown (what is said there is shown
// once the lock is given back). Runs `write` (true when it wrote), which reads the header it needs
// and writes the pair, only while the pair of `document` is the commit the window read: under the lock of the pair's folder (the lock under which every run puts its pairs in
// place, held while `write` runs, which may put a pair in place itself), the pair's stamp is
// compared with the document's. When another run replaced the pair meanwhile, nothing is
// written: the window refills from the pair now on disk (`refill`) and says
// "<file> was replaced by another run since this window read it - <shownAgain>; nothing saved".
// After a write the document keeps the stamp of the pair as written, noted under the lock as this
// program's own write (the other windows that read the pair before take it as theirs still).
// True when `write` ran and returned true.
bool WriteOverReadPair(PairDocument& document, const std::string& shownAgain, const std::function<bool()>& write,
                       const std::function<void()>& refill);

// Runs `write`, which reads the pair of `dataFile` (or its header) as it is on disk and writes it
// again, under the lock of its folder, as a write of this program: the windows that read the pair
// before it take the pair it writes as theirs still (it is no other run's). True when it wrote.
bool WriteOwnPair(const std::string& dataFile, const std::function<bool()>& write);

void resetPairDocumentState();
