#pragma once
// TEMPORARY stand-ins for names landing with the import support; removed before landing.

#include "base/RecordFile.h"
#include "base/SharedState.h"

#include <string>
#include <vector>

inline Str20 ConversionSequence = "no";
inline std::string ImportSourceDirectory;
inline std::vector<std::string> ChosenInputFileNames;
inline int ChosenInputFileCount = 0;
inline std::string GeometryFileName;
inline float TraceIncrement3D = 0.0f;
inline bool MeanderingChecked = false;
inline int ImportFileCounter = 0;
inline int ImportTraceOffset = 0;
inline bool ImportFileFlipped = false;
inline bool ImportFileProcessed = false;

inline constexpr int ImportReportWidth = 160;
std::string ImportReportFileName();
bool StartImportReport(RecordFile& report, int width);
void WriteImportReport(RecordFile& report, int fileNumber, int width, std::string& line);
void UpdateHeaderExtentFromTrace(int traceNumber);
void ApplySequenceGeometry(const std::string& sequence, const std::string& geometryFile,
                           const std::string& currentName, std::string& line, bool& error, float shift);

void TraceIncrementFromProfileLength(int& intervals);
void FinishImport(bool store, bool flipped, int ownHeader);
void ApplyImportProcessingFlow(bool& flipped, double& startPos, double& endPos);
void ClearProcessingHistory(ProcessingHistoryType& History);
void resetPendingImportSupport();
