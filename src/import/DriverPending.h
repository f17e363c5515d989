#pragma once
// TEMPORARY: names of the conversion driver that is landing; removed when it has landed.
#include <string>
inline int TraceHeaderSize = 256;
inline int MaxTracesPerFile = 0;
inline int TraceStep = 1;
inline int TracesPer2DLine = 0;
inline bool CheckExistingFiles = true;
inline int ImportTargetSlot = 1;
inline bool IEEEBooleanChecked = true;
inline bool CheckTraceLengthChecked = false;
inline bool CheckDataForNANValuesChecked = false;
inline constexpr int ImportTraceLimit = 1048576;
void ConvertImportFiles(int maxTraces, bool& ImportFailed, int formatCode);
bool ConversionRunning();
int ImportFormatCodeOf(const std::string& name);
