#pragma once
// The analysis window's document: the file panel 1 shows and the work the window holds on that
// file (its picks, its adapted hyperbolas, the edits of its trace-header table). That work
// belongs to the file alone. Every path that shows another file in panel 1 passes
// AnalysisFileMayChange first: File > Open, Open 1.-4. Line, a recent file, "second line to
// primary", the line window's choice, a file an import hands to slot 1 and the main window's
// View > Analysis window.

#include "display/ui/UnsavedWork.h"

#include <vector>

class TDataAnalysis;

// The kinds of work the window holds on its file (to be or'ed).
enum AnalysisWorkKind : unsigned {
    AnalysisPicks = 1,
    AnalysisHyperbolas = 2,
    AnalysisTableEdits = 4,
    AnalysisAllWork = AnalysisPicks | AnalysisHyperbolas | AnalysisTableEdits,
};

// What of the `kinds` of work the window holds unsaved now on the file it shows, each item named
// for the question with the save that writes it to that file. Runs in the caller's profile,
// which must be the window's.
std::vector<UnsavedWork> AnalysisUnsavedWork(TDataAnalysis& window, unsigned kinds = AnalysisAllWork);

// Before panel 1 shows another file: one question names everything unsaved, "save before
// another file opens?". Yes saves each item to the file it came from, No gives them up; Cancel,
// or a save that failed, keeps the window with its file and its work as they were (false). When
// true the window holds none of its work on the file any more (no picks, an empty hyperbola list
// with no hyperbola file, its trace-header table closed): the next file starts without it. With
// `picksAskedByAutomaticSave` the picks are left out of the question and kept, for File > Open
// to ask about them itself (the pick dialog's "automatic save"). Runs in the window's profile.
bool AnalysisFileMayChange(TDataAnalysis& window, bool picksAskedByAutomaticSave = false);
