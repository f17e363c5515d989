/*
 * Points both shared parameter-file paths at one slot's header, then has it read again.
 */
#include "state/SlotHeaderReload.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/SharedState.h"
#include "state/PlotSettings.h"

void ReloadSlotParameterFile(int slot)
{
    // The range tests come first, so SlotFileName is never indexed outside its bounds.
    if (slot < 1 || slot > PlotSlotCount || SlotFileName[slot].empty()) return;
    ParameterFilePath = DataFilePairRule(SlotFileName[slot]);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(slot, 1, 0);
}
