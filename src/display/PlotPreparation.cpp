#include "display/PlotPreparation.h"

#include "base/DataFileOperations.h"
#include "base/HeaderFile.h"
#include "base/TextNumbers.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <string>

namespace {

// Tests shared by both checks; false after the message, which names the file and the value.
bool incrementsUsable(const std::string& dataFileName)
{
    if (!(TraceIncrement > 0)) {
        ShowErrorAbort("traceincrement <= 0 in " + dataFileName + " (" + ShortNumberText(TraceIncrement) + ")");
        return false;
    }
    if (!(TimeIncrement > 0)) {
        ShowErrorAbort("timeincrement <= 0 in " + dataFileName + " (" + ShortNumberText(TimeIncrement) + ")");
        return false;
    }
    return true;
}

} // namespace

void CheckProfileLoaded(bool& Refused, const std::string& dataFileName)
{
    Refused = true;
    if (dataFileName.empty() || ParameterFilePath.empty()) {
        ShowErrorAbort("no profile loaded");
        return;
    }
    Refused = !incrementsUsable(dataFileName);
}

void PrepareProfilePlot(bool& Refused, const std::string& dataFileName, int slot)
{
    Refused = true;
    if (dataFileName.empty() || slot < 1 || slot > PlotSlotCount) return;
    ClearIOResult();
    if (!(XWindowScale > 0)) XWindowScale = 1.0f;
    if (!(YWindowScale > 0)) YWindowScale = 1.0f;

    ParameterFilePath = DataFilePairRule(dataFileName);
    ReadParameterFile(slot, 1, 0);
    if (ParameterReadFailed || !incrementsUsable(dataFileName)) return;
    // The header is checked against its data file before anything of it is drawn (a missing
    // data file is met by the readers of its traces).
    if (PathExists(ResolveExistingPath(dataFileName)) && !CheckDataFileAgainstHeader(dataFileName)) return;
    if (TimeDimension.empty())
        ShowMessageDialog(MessageKind::Warning, "time dimension not set - please change within edit fileheader",
                          mbOK);

    // Ranges that lie more than 1e9 increments beyond the start cannot be drawn.
    const float traces = (SlotXMax[slot] - float(ProfileStartPosition)) / TraceIncrement;
    if (traces > 1e9f) return;
    const float samples = (SlotYMax[slot] - float(StartTime)) / TimeIncrement;
    if (samples > 1e9f) return;

    SlotPlotXStart[slot] = SlotXMin[slot];
    SlotPlotXEnd[slot] = SlotXMin[slot] + (SlotXMax[slot] - SlotXMin[slot]);
    Refused = false;
}
