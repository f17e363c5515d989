#pragma once
// The text header (".HD") of a PulseEkko recording: free text lines, then one entry per line
// with its label in the first 20 characters and its value from column 21 on (trace count,
// points per trace, time zero, time window, start and final position, step, position units,
// frequency, antenna separation). The entries follow each other directly, or with one blank
// line after each; which of the two is told by the line number of the trace-count line.

#include <istream>
#include <string>

// The time axis as the header states it: TOTAL TIME WINDOW and TIMEZERO AT POINT (both 0 when
// the header gives none).
struct PulseEkkoTimeAxis {
    double Window = 0.0;
    double ZeroPoint = 0.0;
};

// Reads the header into the header state: NumberOfTraces, SamplesPerTrace (at most 65000),
// TimeIncrement, TimeRange, StartTime, TraceIncrement, NominalFrequency,
// ShotReceiverDistance, the start and end of the profile-direction axis (with
// readCoordinates) and the free text as CommentLines 1..12. samples returns the count as
// the file states it. fileName names the file in the notes of the import report. Returns the
// stated time axis, from which the time increment and the time zero are computed again when
// another point count than the header's frames the traces.
PulseEkkoTimeAxis ReadPulseEkkoHeader(std::istream& header, int& samples, bool readStartTime, bool readCoordinates,
                                      bool readTraceIncrement, const std::string& fileName);
