#include "headers/MarkerComments.h"

#include "base/DataFileOperations.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/PairCommitJournal.h"
#include "platform/Paths.h"

#include <fstream>
#include <sys/stat.h>

void LookupOrAddMarkerComment(std::string& text, int& code, const std::string& noCommentText)
{
    // A line break would split the comment over two lines of the file and shift every later code.
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    while (text.size() > 1 && text.back() == ' ') text.pop_back();

    code = NoCommentCode;
    const bool markerLabel = text.size() >= 2 && text[0] == 'f' && text[1] >= '0' && text[1] <= '9';
    if (text.empty() || markerLabel || (!noCommentText.empty() && text == noCommentText)) return;

    ProjectDriveNumber = DriveNumberOf(ProjectDirectory);
    const std::string name = ProjectDirectory + "/COMMENT.FIL";
    // Another run reading the file before this one appends would hand its own text the same
    // code: the reading and the append go under the project folder's lock.
    const std::string folder = ProjectDirectory.empty() ? std::string(".") : ProjectDirectory;
    FolderLock lock(folder);
    std::string waitFailure;
    if (!TakeFolderCommitLock(lock, folder, waitFailure)) {
        ShowErrorOK("the marker comment \"" + text + "\" is not added to " + name + " - " + waitFailure);
        return;
    }
    const auto beforeAppend = [] {
        if (MarkerCommentBeforeAppend) MarkerCommentBeforeAppend();
    };
    const std::string path = ResolveExistingPath(name);
    // A link at the name is neither read nor appended to: its codes would be those of a file
    // outside the project, and the append would write into that file.
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        static std::string saidFor;
        if (saidFor != path)
            ShowErrorOK(path + " is a symbolic link - marker comments are neither read from it nor added to it");
        saidFor = path;
        return;
    }

    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        // An existing file that cannot be read is never replaced: its codes are in use.
        if (PathExists(path)) return;
        const std::string line = text + "\r\n";
        beforeAppend();
        if (AppendToFile(name, line.data(), line.size())) code = FirstCommentCode;
        ClearIOResult();
        return;
    }

    int lineCode = 100;
    bool endsWithLineBreak = true;
    std::string line;
    while (std::getline(in, line)) {
        endsWithLineBreak = !in.eof();
        ++lineCode;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == text) {
            code = lineCode;
            return;
        }
    }
    in.close();

    if (lineCode >= LastCommentCode) {
        if (CommentLimitWarning) {
            ShowErrorOK("max.number of marker codes of 32000 within comment.fil reached - please create a new "
                        "project directory or edit comment.fil file");
            CommentLimitWarning = false;
        }
        return;
    }
    if (CheckDiskSpaceSetting && FreeDiskSpace(path) <= 100) return;

    // A last line without its line end would otherwise take the new text into itself.
    const std::string lines = (endsWithLineBreak ? "" : "\r\n") + text + "\r\n";
    beforeAppend();
    // The code is handed out only when its line is on the disk: trace headers keep it.
    if (AppendToFile(path, lines.data(), lines.size())) code = lineCode + 1;
    ClearIOResult();
}
