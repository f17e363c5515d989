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
// The line of the output was taken from the positions its traces record.
bool lineFromPositions = false;

// The axis of the header's line along its direction (of the data type, as the import places it).
char lineLetter()
{
    const char d = AxisLetter(ProfileDirection);
    if (d == 'X' || DataType == 1 || DataType == 2) return 'X';
    if (d == 'Y' || DataType == 5 || DataType == 6) return 'Y';
    return 'Z';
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

void NoteLineFromRecordedPositions() { lineFromPositions = true; }

void NoteLineBesideTraceDistances()
{
    std::optional<StatedLine> stated = statedLine;
    statedLine.reset();
    const bool fromPositions = lineFromPositions;
    lineFromPositions = false;
    // Only the header of this output's recording (another import may have read one before).
    if (stated && !sameRecording(stated->fileName, ImportInputFileName)) stated.reset();
    // A SEG-Y states no line: a line of traces (data type 0) runs where the window puts it,
    // beside the distances its traces hold (bytes 37-40; with "read coordinates" the path of
    // the receivers from 0).
    const bool segy = ImportInputFormat == "SEGY" || ImportInputFormat == "SEGY-PRISM";
    if (!stated && !(segy && DataType == 0 && !ReadCoordinatesFlag)) return;
    if (NumberOfTraces < 1 || DataType == 3 || DataType == 4) return;
    // Distances from a position file or summed along the positions are no longer the recording's.
    if ((UpdateTraceHeadersIndex >= 2 && UpdateTraceHeadersIndex <= 15) ||
        (CalculateDistanciesEnabled && CalculateDistanciesChecked))
        return;
    const char letter = lineLetter();
    const AxisRange axis = AxisRangeOf(letter);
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
    // Without a stated line: distances along a line of their own (rising) from elsewhere than
    // the header's line (a line from 0 beside traces from 17 m), not offsets or a line shifted
    // within the rounding.
    const double firstOff = std::fabs(first - start);
    if (!stated && (!(last > first) || !(firstOff > tolerance + 1e-6 * std::max(std::fabs(first), std::fabs(start)))))
        return;
    std::string what = "the traces hold distances " + numberText(first) + " to " + numberText(last) +
                       " while the line runs " + numberText(*axis.start) + " to " + numberText(*axis.end) +
                       " (up to " + ShortNumberText(apart) + " " + DistanceDimension + " apart)";
    if (!stated)
        what += fromPositions ? std::string(" - the line runs along the receiver positions of the file")
                              : std::string(" - SEG-Y holds no line: it runs from ") + letter +
                                    "Start of the import window";
    else if (!ReadCoordinatesFlag)
        what += " - \"read coordinates\" takes the line from the recording (STARTING POSITION " +
                numberText(stated->start) + ", FINAL POSITION " + numberText(stated->final) + " in " +
                stated->fileName + ")";
    AddImportHeaderNote("", what);
}
