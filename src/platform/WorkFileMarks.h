#pragma once
// Owner marks: every work file this process makes under a work name it noted (RecordWorkName),
// and the journal of each pair replacement, carries a mark of its run in the file itself (an
// extended attribute naming the process, its start, the boot and the work name), so that a later
// run finds the files of a run that was killed in the project itself, whatever its temporary
// location was or is now (another TMPDIR, an emptied /tmp, a TMPDIR that was refused).

#include <functional>
#include <string>
#include <sys/types.h>

// Marks the file just made as `path` (open as `fd`) when its name begins with one of the
// process's work names; `journal` marks a pair replacement's journal. A file system that takes
// no marks, while the run has no record in a temporary location either, is said once on
// standard error: the work files of this run could not be found again should it be killed.
void MarkWorkFile(const std::string& path, int fd, bool journal = false);
// Opens `path` as ::open(path, flags, mode) does. A file it makes under one of the process's work
// names (or, with `journal`, a pair replacement's journal) never bears that name without its
// owner mark, so that a run killed at any moment leaves no work file that a later run cannot
// find: the file is made without a name in its folder, marked, then linked under its name (a
// name already taken refuses it as O_EXCL does, a link there is never followed). Where the file
// system makes no unnamed files, it is made under its name and marked at once.
int OpenMarkedWorkFile(const std::string& path, int flags, mode_t mode, bool journal = false);
// Called at each point of making a file in OpenMarkedWorkFile (tests stop a run there): 1 the
// file is made, 2 it carries its mark, 3 it has its name.
inline std::function<void(int point, const std::string& path)> WorkFileCreationPoint;
// Takes the mark off a file that has become an output under its own name.
void UnmarkOutputFile(const std::string& path);
// Settles, in `folder` (not below it), what runs that ended without finishing left there by
// their marks: the journals of their pair replacements are settled (under the folder's lock),
// then their work files are removed (files of this user whose name still begins with the marked
// work name). What was done, and every file that could not be removed, goes into the report
// (TakeEndedRunsReport). Marks of processes that still run are left alone.
void SettleMarkedWorkFiles(const std::string& folder);
