#include "import/PendingImportSupport.h"

#include "base/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/ProfileCoordinates.h"
#include "base/TextNumbers.h"

#include <cmath>

namespace {
void put(RecordFile& r, int width, const std::string& text)
{
    std::string line = text;
    bool tooLong = false;
    PadLineWithCRLF(line, width, tooLong);
    r.writeBytes(line.data(), line.size());
}
} // namespace

std::string ImportReportFileName() { return ProjectDirectory + "/IMPORT.REP"; }

bool StartImportReport(RecordFile& report, int width)
{
    if (!report.create(ImportReportFileName(), 1)) return false;
    put(report, width, "Report for digital converion on file " + ImportReportFileName());
    put(report, width, "  ");
    return true;
}

void WriteImportReport(RecordFile& report, int fileNumber, int width, std::string& line)
{
    put(report, width, std::to_string(fileNumber) + ".conversion:");
    put(report, width, "  inputfile: " + ImportInputFileName);
    put(report, width, "  outputfile: " + ImportDataFilePath);
    put(report, width, "  traces: " + std::to_string(NumberOfTraces));
    put(report, width, "  samples: " + std::to_string(SamplesPerTrace));
    line = "  ";
    put(report, width, line);
}

void UpdateHeaderExtentFromTrace(int) {}
void ApplySequenceGeometry(const std::string&, const std::string&, const std::string&, std::string&, bool& error,
                           float)
{
    error = false;
}
void TraceIncrementFromProfileLength(int& intervals)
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
void ClearProcessingHistory(ProcessingHistoryType& History) { History = {}; }

void resetPendingImportSupport()
{
    ConversionSequence = "no";
    ImportSourceDirectory.clear();
    ChosenInputFileNames.clear();
    ChosenInputFileCount = 0;
    GeometryFileName.clear();
    TraceIncrement3D = 0;
    MeanderingChecked = false;
    ImportFileCounter = 0;
    ImportTraceOffset = 0;
    ImportFileFlipped = false;
    ImportFileProcessed = false;
}
