#pragma once
// TEMPORARY stand-ins for names landing with the import support; removed before landing.

#include "base/SharedState.h"
#include "import/ImportState.h"

inline constexpr const char* ImportSettingsFileName = "MESSROH.PAR";
void SetProfileAxesForDataType(bool setShot);
void ResetProfileCoordinates(bool setShot);
void TraceIncrementFromProfileLength(int intervals);
void FinishImport(bool store, bool flipped, int ownHeader);
void ApplyImportProcessingFlow(bool& flipped, double& startPos, double& endPos);
void resetPendingImportSupport();
