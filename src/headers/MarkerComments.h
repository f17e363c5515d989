#pragma once
// The marker comments of the project: COMMENT.FIL holds one comment text per line; line k is
// the comment of marker code 100 + k. Lines are only ever appended, since the codes are stored
// in the trace headers. Code 1 means "no comment"; codes 2..100 are not comment codes.

#include <functional>
#include <string>

inline constexpr int NoCommentCode = 1;
inline constexpr int FirstCommentCode = 101;
inline constexpr int LastCommentCode = 32000;

// The marker code of a comment text: 100 + its line in COMMENT.FIL, the text appended as a
// new line when it is not there yet. Line breaks in the text become blanks and trailing
// blanks are cut (down to one character), in place. Code 1 ("no comment") for an empty text,
// a marker label "f" + digit, the text noCommentText (when not empty), and for a text that
// cannot be stored (disk full with the disk-space check on, or 31900 lines in the file); the
// last case shows its message once while CommentLimitWarning is set.
// Runs that add comments to one project at once (two imports) take turns: the file is read, the
// code chosen and the new line appended under the lock of the project folder (the lock under
// which runs put their pairs in place there), so that no two texts are handed one code. The wait
// for another run's lock is said and can be cancelled (TakeFolderCommitLock); a cancelled wait
// stores nothing and says so (code 1).
void LookupOrAddMarkerComment(std::string& text, int& code, const std::string& noCommentText);

// Called, when set, between the reading of COMMENT.FIL and the appending of a new line (tests
// let another run add its comment there).
inline std::function<void()> MarkerCommentBeforeAppend;
