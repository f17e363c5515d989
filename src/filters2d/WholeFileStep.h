#pragma once
// The frame every whole-file processing step shares. A step reads the data file of slot 1
// (SlotFileName[1], whose header the caller has read into the header variables), writes its
// output pair StepResultDataFilePath / StepResultParameterFilePath, appends itself to the
// processing history and writes the output header. Progress goes to the status lines:
// "processing trace no: <i> of <n> traces" after every 50th trace.
//
// An output is written completely beside its target and only then takes the target's place,
// so a step that fails leaves the file it would have replaced as it was; this is what lets
// a step write over its own input.

#include "base/RecordFile.h"
#include "base/SharedState.h"

#include <cstdint>
#include <functional>
#include <string>

// The parameters a step receives and may change: its type code, three integer and four real
// parameters. The history records them as the step leaves them.
struct StepParameterCells {
    int TypeCode = 0;
    int P1 = 0, P2 = 0, P3 = 0;
    float P4 = 0.0f, P5 = 0.0f, P6 = 0.0f, P7 = 0.0f;
};

inline constexpr int StepProgressInterval = 50;

// The output data file is the input (exact names): the error box "inputfile name = output
// file name - please change processing label", Error := true, and true is returned.
bool StepOutputIsInput(bool& Error);

// After trace i of n, when i is a multiple of 50: the status line StatusLineIndex becomes
// "processing trace no: <i> of <n> traces", the bar steps, pending events run.
void ShowStepProgress(std::int64_t i, std::int64_t n);

// Records the step in ProcessingHistory (RecordStepInHistory) with the label, the type code
// and p1..p7 of the step's own arguments, and the group code, x1..x4 and flags of
// CurrentStepParameters.
void AddStepHistoryEntry(const std::string& label, const StepParameterCells& cells);

// ParameterFilePath := ProjectDirectory + "/PROCDATA/PROCESS.PAR" (so that no header of the
// input is written by accident), then the header variables go to StepResultParameterFilePath.
// False when the header was not written.
bool WriteStepOutputHeader();

// True, after the message "not enough disk space available", when the check-disk-space
// setting is on and the folder of fileName has less than `needed` bytes free.
bool StepLacksDiskSpace(const std::string& fileName, std::int64_t needed);

// Writes `count` trace records to `out` in a new order: output record i (1-based) is input
// record sourceOf(i), copied byte for byte. Runs of consecutive sources (forwards or
// backwards) are read as one block. Progress as ShowStepProgress. False, after the message,
// when a record cannot be read or written.
bool CopyTraceRecordsInOrder(RecordFile& in, RecordFile& out, std::int64_t count,
                             const std::function<std::int64_t(std::int64_t)>& sourceOf);
