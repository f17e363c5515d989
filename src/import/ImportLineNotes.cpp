#include "import/ImportLineNotes.h"

#include "base/ImportNames.h"
#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "headers/PositionFiles.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

namespace {

struct StatedLine {
    std::string fileName;
    double start = 0.0, final = 0.0;
};
std::optional<StatedLine> statedLine;

// The header's line along its direction (the axis of the data type, as the import places it).
AxisRange lineAxis()
{
    const char d = AxisLetter(ProfileDirection);
    if (d == 'X' || DataType == 1 || DataType == 2) return AxisRangeOf('X');
    if (d == 'Y' || DataType == 5 || DataType == 6) return AxisRangeOf('Y');
    return AxisRangeOf('Z');
}

std::string numberText(double v) { return ImportNumberText(v, 10); }

// Two files of one recording: the same path but for the extension and the letter case.
bool sameRecording(const std::string& a, const std::string& b)
{
    const auto stem = [](const std::string& path) {
        const std::size_t dot = path.find_last_of('.'), slash = path.find_last_of('/');
        std::string s = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? path.substr(0, dot) : path;
        for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return s;
    };
    return stem(a) == stem(b);
}

} // namespace

void NoteRecordingStatedLine(const std::string& fileName, double start, double final)
{
    statedLine = StatedLine{fileName, start, final};
}

void NoteLineBesideTraceDistances()
{
    const std::optional<StatedLine> stated = statedLine;
    statedLine.reset();
    // Only the header of this output's recording (another import may have read one before).
    if (!stated || !sameRecording(stated->fileName, ImportInputFileName)) return;
    if (NumberOfTraces < 1 || DataType == 3 || DataType == 4) return;
    // Distances from a position file or summed along the positions are no longer the recording's.
    if ((UpdateTraceHeadersIndex >= 2 && UpdateTraceHeadersIndex <= 15) ||
        (CalculateDistanciesEnabled && CalculateDistanciesChecked))
        return;
    const AxisRange axis = lineAxis();
    if (!axis.start || !axis.end) return;
    // Trace i of the header's line, as the profile is drawn and exported.
    const double start = *axis.start, step = (*axis.end >= start ? 1.0 : -1.0) * double(TraceIncrement);
    const double tolerance = 0.01 * std::fabs(double(TraceIncrement));
    double first = 0.0, last = 0.0, apart = 0.0;
    bool distances = false;
    ScanTraceHeaders(ImportDataFilePath, [&](std::int64_t i, const TraceHeader& h) {
        const double distance = h.Distance;
        if (i == 1) first = distance;
        last = distance;
        distances = distances || distance != 0.0;
        const double along = start + double(i - 1) * step;
        const double off = std::fabs(distance - along);
        if (off > tolerance + 1e-6 * std::max(std::fabs(distance), std::fabs(along))) apart = std::max(apart, off);
    });
    if (!distances || apart == 0.0) return;
    std::string what = "the traces hold distances " + numberText(first) + " to " + numberText(last) +
                       " while the line runs " + numberText(*axis.start) + " to " + numberText(*axis.end) +
                       " (up to " + ShortNumberText(apart) + " " + DistanceDimension + " apart)";
    if (!ReadCoordinatesFlag)
        what += " - \"read coordinates\" takes the line from the recording (STARTING POSITION " +
                numberText(stated->start) + ", FINAL POSITION " + numberText(stated->final) + " in " +
                stated->fileName + ")";
    AddImportHeaderNote("", what);
}
