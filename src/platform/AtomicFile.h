#pragma once
// Whole-file writes that never leave a half-written file: the bytes go to a temporary file
// beside the target through a checked, unbuffered write loop, are flushed to the disk, and the
// temporary file then replaces the target in one rename. On any failure the temporary file is
// removed and the previous file stays as it was.

#include <cstddef>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

// Writes bytes as the file `path` (8-bit path text), creating its folder when missing.
// A symbolic link at `path` is replaced by the new file; the file it pointed to is not touched.
// False when anything fails; the previous file is then unchanged. `failure`, when given,
// receives what failed ("writing NAME: No space left on device").
bool WriteFileAtomically(const std::string& path, const std::string& bytes, std::string* failure = nullptr);

// The same for a target named in the file system's own encoding, in a folder that exists.
// The replacement keeps the permissions of the file it replaces. A target under a work name of
// the run's own is written without the flushes (as CommitWrittenFile).
bool ReplaceFileContents(const std::string& target, const void* data, std::size_t size,
                         std::string* failure = nullptr);

// Appends bytes to the end of the file `path` (its name as the system takes it), creating the
// file when missing, and flushes it to the disk. All or nothing: when a write or the flush
// fails, the file is cut back to its previous length (a file this call created is removed)
// and `failure` receives what failed.
bool AppendToFile(const std::string& path, const void* data, std::size_t size, std::string* failure = nullptr);

// A work file's name that nobody can foresee: `stem` followed by eight random letters and
// digits (upper case, so that a name of another letter case never meets it), then `ending`.
// Two runs working in one folder at once never share a work file of this name; the file is
// created new (O_EXCL, O_NOFOLLOW), so that a file or link planted at the name refuses it.
std::string UniqueWorkName(const std::string& stem, const std::string& ending = {});
// Eight random letters and digits for work names in several places at once: each of `stems`
// followed by them is noted in the run's record (RecordWorkName) before any file of the name
// exists, so that the files of a run killed meanwhile are found where they were made.
std::string UniqueWorkTail(std::initializer_list<std::string> stems);
// `path` split before the dot of its file name's ending, for a work name that keeps the ending
// ("/p/LINE1.DAT" -> "/p/LINE1" and ".DAT"); a name without an ending (no dot, or only a leading
// one: "/p/.cfg") is all stem.
struct StemAndEnding {
    std::string stem, ending;
};
StemAndEnding SplitAtEnding(const std::string& path);
// The private name under which one writer writes `target` before it takes that name:
// target + ".~new-" and eight random letters and digits (UniqueWorkName). The writer makes the
// file new (RecordFile::createNew, CreateWorkFileStream), so that two writers of one output never
// share it and a file or link planted at the name is never written through; the finished file
// takes the target's name by rename (CommitWrittenFile), a failed one is removed.
std::string OutputWorkName(const std::string& target);
// Opens the work file `work`, made new for its user alone (O_CREAT | O_EXCL | O_NOFOLLOW, 0600),
// as a stream for writing; null (errno set) when the name is taken or cannot be made.
std::FILE* CreateWorkFileStream(const std::string& work);
// When not empty, UniqueWorkName puts this in place of the random characters (tests that put a
// file or link at a work name beforehand).
inline std::string FixedWorkNameTail;

// Removes the work files it names when it goes out of scope, whether the work succeeded or not
// (a name that is empty, or a file that is not there, is passed over).
class ScopedFileRemoval {
public:
    ScopedFileRemoval(std::initializer_list<std::string> files) : files_(files) {}
    explicit ScopedFileRemoval(const std::string& file) : files_{file} {}
    ~ScopedFileRemoval();
    ScopedFileRemoval(const ScopedFileRemoval&) = delete;
    ScopedFileRemoval& operator=(const ScopedFileRemoval&) = delete;

private:
    std::vector<std::string> files_;
};

// Gives a work file, made for its user alone while it is written, the permissions its target
// will have: those of the file it replaces, else those of a new file (0666 less the umask).
void TakeTargetPermissions(const std::string& work, const std::string& target);

// Writes bytes as the work file `work` (its name as the system takes it), which is created new:
// a file or link already at that name is never written through (the call fails with "File
// exists"), and closes it, for a caller that puts it in place later (with CommitWrittenFile or
// a pair replacement). On failure nothing of it is left, and `failure` receives what failed.
bool WriteWorkFile(const std::string& work, const void* data, std::size_t size, std::string* failure = nullptr);

// Gives a file written completely under a work name beside its target (and closed) the
// target's name and permissions: flushes it to the disk, renames it over the target and
// flushes the folder. A target under a work name of the run's own (IsOwnWorkName), which no
// other run knows and which goes with the run's work files, is renamed without the flushes.
// On failure the work file is removed, the target stays as it was, and `failure` receives
// what failed.
bool CommitWrittenFile(const std::string& work, const std::string& target, std::string* failure = nullptr);

// Flushes the folder entry of `file` after a rename; a file system that cannot sync folders
// is no failure.
void SyncFolderOf(const std::string& file);
