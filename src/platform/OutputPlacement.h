#pragma once
// The moment an output takes its name, and the files of a pair held for reading as one commit's.

#include <functional>
#include <string>

// Called, when set, each time an output has taken its name by rename (CommitWrittenFile,
// ReplaceFileContents, each of the two renames of a pair replacement), with that name (tests
// let another run happen at that moment).
inline std::function<void(const std::string& target)> OutputPutInPlace;
// An output has taken the name `target`: the mark of the run that made it as a work file goes
// (UnmarkOutputFile) unless `target` is a work name of the run's own (IsOwnWorkName), whose file
// stays a work file of the run; OutputPutInPlace is called when set.
void AnnounceOutputPutInPlace(const std::string& target);

// Files held for reading as they were at one moment (a data file pair read as one commit's):
// while `path` is held (its file open as `fd`, which the holder keeps open), a file opened for
// reading under that name (RecordFile) is the one held, whatever took the name meanwhile. A
// rename by this process onto the name lets it go (the process's own output is read from then on).
void HoldFileForReading(const std::string& path, int fd);
void ReleaseHeldFile(const std::string& path);
// The descriptor held for `path`; -1 when it is not held.
int HeldFileDescriptor(const std::string& path);
// The name under which `path` is opened for reading: while it is held, the held file's
// (/proc/self/fd/<descriptor>, a new open of that file with an offset of its own); else `path`.
std::string NameForReading(const std::string& path);
