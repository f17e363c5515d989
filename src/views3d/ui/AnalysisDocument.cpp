// The analysis window's work on the file it shows, and the one question before another file
// takes the file's place.

#include "views3d/ui/AnalysisDocument.h"

#include "display/Hyperbolas.h"
#include "display/PickFiles.h"
#include "display/PickSaveState.h"
#include "display/ui/WindowProfile.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "state/PlotSettings.h"
#include "views3d/ui/DataAnalysis.h"

#include <QTimer>

#include <string>

std::vector<UnsavedWork> AnalysisUnsavedWork(TDataAnalysis& w, unsigned kinds)
{
    std::vector<UnsavedWork> unsaved;
    if ((kinds & AnalysisPicks) && MainPicksUnsaved())
        unsaved.push_back({"the picks of " + (MainPicksDataFile.empty() ? SlotFileName[1] : MainPicksDataFile),
                           [&w] { return SaveAnalysisPicks(w); }});
    if ((kinds & AnalysisHyperbolas) && w.HyperbolasUnsaved())
        unsaved.push_back({"the adapted hyperbolas", [&w] { return w.SaveHyperbolas(); }});
    TTraceHeaderTabellaForm* table = AnalysisTraceHeaderTable(w);
    if ((kinds & AnalysisTableEdits) && table && table->TableChanged)
        // The table writes the file it shows, in the profile of the window that opened it.
        unsaved.push_back({"the edited trace headers of " + table->TableFile, [&w, table] {
                               const ProfileEntry own(&w);
                               return table->SaveButtonClick();
                           }});
    return unsaved;
}

namespace {

// The window gives up the `kinds` of work it holds on the file it shows, saved or not.
void LeaveAnalysisDocument(TDataAnalysis& w, unsigned kinds)
{
    if (kinds & AnalysisPicks) {
        MainPicks.Clear();
        MainPicksDataFile.clear();
    }
    if (kinds & AnalysisHyperbolas) {
        HyperbolaList = EmptyHyperbolaList();
        *w.HyperbolasSaved = HyperbolaList;
        w.HyperbolaFile.clear();
        if (w.SpeedVelAdaptation->Down()) RedrawHyperbolas(w, HyperbolaEditRequest{});
    }
    TTraceHeaderTabellaForm* table = AnalysisTraceHeaderTable(w);
    if ((kinds & AnalysisTableEdits) && table && table->isVisible()) {
        table->TableChanged = false;
        // The table of the file closes once the opening has run: its close closes the line map,
        // whose choice may be what hands the next file over.
        QTimer::singleShot(0, table, [&w] {
            const ProfileEntry own(&w);
            ToggleTraceHeaderTable(w, false);
        });
    }
}

} // namespace

bool AnalysisFileMayChange(TDataAnalysis& w, bool picksAskedByAutomaticSave)
{
    const ProfileEntry own(&w);
    const unsigned kinds = picksAskedByAutomaticSave ? AnalysisAllWork & ~unsigned(AnalysisPicks) : AnalysisAllWork;
    if (!UnsavedWorkAllowsOpen(AnalysisUnsavedWork(w, kinds))) return false;
    LeaveAnalysisDocument(w, kinds);
    return true;
}
