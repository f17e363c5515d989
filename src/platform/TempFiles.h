#pragma once
// The program's folder of temporary files: the disk bitmaps of the plots ("dummy.bmp",
// "dummy" + slot + ".bmp"). By default a folder of the running program's own in the system's
// temporary location ($TMPDIR, else /tmp), made with a name nobody can foresee and removed when
// the program ends. Its name begins "QuodaxVezoRore-<process id>-<process start>-", so that a
// later start of the program can tell a folder left by a run that was killed (its process is
// gone) from the folder of another program running at the same time.
//
// A folder is only used when it is private: a folder (not a link to one) of the program's user
// that nobody else may enter (mode 0700). There is no fallback to a shared or fixed name: when
// the private folder cannot be made or is not private, TempFileFolder gives no folder, and the
// work that needs it is refused with the reason.

#include <string>
#include <vector>

// The folder as set (tests may point it elsewhere); empty means the default. A folder set here
// is made (mode 0700) when it does not exist, and used only when it is private.
inline std::string TempFileDirectory;

// The folder in use, without a trailing "/": TempFileDirectory, or the default, which is then
// stored in TempFileDirectory. Empty when there is no private folder; TempFileFolderFailure
// then says why.
std::string TempFileFolder();
// Why the last TempFileFolder gave no folder, e.g. "the private temporary folder cannot be made
// in /tmp: No space left on device"; empty after it gave one.
const std::string& TempFileFolderFailure();

// Why `folder` is not a private folder of this user (a missing name, a link, no folder, another
// owner, a mode other than 0700); empty when it is one.
std::string PrivateFolderProblem(const std::string& folder);

// Why the temporary location `parent` may not hold the private folder: it belongs to another
// user and others than its owner may write into it without the sticky bit (so that they could
// rename or remove what others put there); empty when it may.
std::string SharedTempLocationProblem(const std::string& parent);

// Removes, from the folder `parent` (by default the system's temporary location), the default
// folders of earlier runs of this user whose process has ended (a run that was killed left
// them). A folder whose process still runs, one of another user, a link and any other name are
// kept. Returns how many were removed.
int RemoveStaleTempFolders(const std::string& parent = {});

// The beginning of the default folder's name for the process `pid`: "QuodaxVezoRore-<pid>-<start
// time of the process in clock ticks since boot>-"; empty when the process does not exist.
std::string TempFolderPrefixOf(long pid);

// The record of what a run works on. Every work name the process takes (UniqueWorkName) is noted
// in a file of its default folder, which the process holds locked while it lives; when a run is
// killed, RemoveStaleTempFolders (at the next start, and at the start of every flow run) settles
// what the record names before removing the folder: the pair replacements it left unfinished
// are finished or undone (their journals, PairCommitJournal.h), and the files whose names begin
// with one of its work names are removed (this user's files only; never a folder). Nothing of a
// process that still runs is touched. Without a usable temporary location nothing is noted.
void RecordWorkName(const std::string& name);
// Whether `path` begins with a work name this process took (RecordWorkName): a name of this run's
// own, with its random tail, that no other run can know.
bool IsOwnWorkName(const std::string& path);
// Notes the journal of a pair replacement (PairCommitJournal.h) in the record.
void RecordPairCommitJournal(const std::string& journal);
// What the removals of ended runs' folders did since the last call ("removed <file> (<n> bytes)",
// "put back <data> / <header> as they were before ..."), one line each; the list is then empty.
std::vector<std::string> TakeEndedRunsReport();
