#pragma once
// Owner marks: every work file this process makes under a work name it noted (RecordWorkName),
// and the journal of each pair replacement, carries a mark of its run in the file itself (an
// extended attribute naming the process, its start, the boot and the work name), so that a later
// run finds the files of a run that was killed in the project itself, whatever its temporary
// location was or is now (another TMPDIR, an emptied /tmp, a TMPDIR that was refused).

#include <string>

// Marks the file just made as `path` (open as `fd`) when its name begins with one of the
// process's work names; `journal` marks a pair replacement's journal. A file system that takes
// no marks, while the run has no record in a temporary location either, is said once on
// standard error: the work files of this run could not be found again should it be killed.
void MarkWorkFile(const std::string& path, int fd, bool journal = false);
// Takes the mark off a file that has become an output under its own name.
void UnmarkOutputFile(const std::string& path);
// Settles, in `folder` (not below it), what runs that ended without finishing left there by
// their marks: the journals of their pair replacements are settled (under the folder's lock),
// then their work files are removed (files of this user whose name still begins with the marked
// work name). What was done, and every file that could not be removed, goes into the report
// (TakeEndedRunsReport). Marks of processes that still run are left alone.
void SettleMarkedWorkFiles(const std::string& folder);
