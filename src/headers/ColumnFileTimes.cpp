// Acquisition times from a column text file (IDS time files): the lines of the data file's
// channel give clock times of their traces; traces without a line are interpolated.

#include "headers/TraceHeaderUpdates.h"

#include "base/TextNumbers.h"
#include "headers/PositionFiles.h"
#include "headers/ShotGeometryFile.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>

namespace {

// The largest magnitude of a clock time hhmmss.ss taken (a count of days far beyond any
// recording; the whole part stays exact in the integer steps below).
constexpr double ClockValueLimit = 1e12;

// Seconds of the day of a clock time written hhmmss.ss.
double clockSeconds(double v)
{
    const double h = static_cast<double>(static_cast<long long>(std::trunc(v)) / 10000);
    const double r = v - 10000.0 * h;
    const double m = static_cast<double>(static_cast<long long>(std::trunc(r)) / 100);
    const double s = r - 100.0 * m;
    return h * 3600.0 + m * 60.0 + s;
}

std::int32_t wholeWord(const std::string& word)
{
    std::int32_t v = 0;
    return TryTextToInt(word, v) ? v : 0;
}

} // namespace

void AssignTraceTimesFromColumnFile(bool& errorFlag, const std::string& dataFile, const std::string& columnFile,
                                    int headerLines, int traceColumn, int valueColumn, int valueKind,
                                    int selectorValue, int selectorColumn, bool zeroBased)
{
    LoadPositionFileHeader(dataFile);
    errorFlag = false;
    std::vector<std::string> lines;
    if (!ReadTextFileLines(columnFile, lines)) {
        ShowErrorAbort("error during opening coordinate file " + columnFile);
        errorFlag = true;
        return;
    }
    const int n = std::max(NumberOfTraces, 0);
    std::vector<int> marks(static_cast<std::size_t>(n) + 1, 0);
    std::vector<double> values(static_cast<std::size_t>(n) + 1, 0.0);
    std::int32_t selector = selectorValue;
    double value = 0.0;
    for (std::size_t li = static_cast<std::size_t>(std::max(headerLines, 0)); li < lines.size(); ++li) {
        const std::string& line = lines[li];
        int position = 1, column = 0;
        bool traceSeen = false;
        std::int64_t trace = 0;
        std::string word;
        for (;;) {
            ReadNextWord(line, position, word);
            if (word.empty()) break;
            ++column;
            if (column == traceColumn) trace = wholeWord(word), traceSeen = true;
            if (column == selectorColumn) selector = wholeWord(word);
            if (column == valueColumn) {
                double v = 0.0;
                value = TryTextToFloat(word, '.', v) ? v : 0.0;
            }
        }
        // A line without its trace number (an empty line) names no trace.
        if (!traceSeen) continue;
        if (zeroBased) ++trace;
        if (selector != selectorValue || trace < 1 || trace > n) continue;
        // A clock time hhmmss.ss beyond any day count (or no number) has no seconds of the day.
        if (valueKind == 10 && !(std::fabs(value) < ClockValueLimit)) {
            ShowErrorAbort("time value " + ShortNumberText(value) + " in line " + std::to_string(li + 1) + " of " +
                           columnFile + " is no clock time hhmmss.ss - no times assigned");
            errorFlag = true;
            return;
        }
        marks[static_cast<std::size_t>(trace)] = static_cast<int>(trace);
        values[static_cast<std::size_t>(trace)] = value;
    }
    if (valueKind != 10) return;
    if (!InterpolateMarkedValues(marks, values, n)) return;
    errorFlag = !RewriteTraceHeaders(dataFile, [&](std::int64_t i, TraceHeader& h) {
        if (i <= n) h.TimeCollect = clockSeconds(values[static_cast<std::size_t>(i)]);
    });
}
