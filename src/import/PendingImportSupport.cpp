#include "import/PendingImportSupport.h"

#include "base/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/ProfileCoordinates.h"
#include "base/TextNumbers.h"

#include <cmath>


void TraceIncrementFromProfileLength(int intervals)
{
    double s = 0, e = 0;
    GetProfileDirectionRange(s, e);
    TraceIncrement = intervals > 0 ? static_cast<float>(std::fabs(e - s) / intervals) : 0.0f;
}

void FinishImport(bool store, bool, int)
{
    if (TraceIncrement <= 0) TraceIncrement = 1;
    if (SamplesPerTrace != 0) TimeIncrement = TimeRange / SamplesPerTrace;
    double s = 0, e = 0;
    GetProfileDirectionRange(s, e);
    SetProfileDirectionRange(s, s + (NumberOfTraces - 1) * static_cast<double>(TraceIncrement));
    if (store) {
        ParameterFilePath = RawDataDirectory + "/MESSROH.PAR";
        WriteParameterFile(true);
    }
    ProcessingHistory = {};
}

void ApplyImportProcessingFlow(bool& flipped, double& startPos, double& endPos)
{
    flipped = false;
    ImportFileProcessed = false;
    GetProfileDirectionRange(startPos, endPos);
}

void resetPendingImportSupport() {}
void SetProfileAxesForDataType(bool) {}
void ResetProfileCoordinates(bool) {}
