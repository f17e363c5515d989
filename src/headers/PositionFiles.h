#pragma once
// What the readers of position files (shot geometry, GPS logs and GPS text lines) share: the
// loading of the data file's header, the reading of a side file as lines, the NMEA field
// readers, the per-trace table of positions (GpsAnchorTable) and the pass that writes such a
// table into the data file, and a block-wise rewrite of every trace header of a data file.

#include "base/SharedState.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The value of a table entry that was not given.
inline constexpr double UnsetCoordinate = 1e-10;

// Header variables of a data file from its header file (the data-file-pair rule).
void LoadPositionFileHeader(const std::string& dataFile);

// All lines of a text file (CR LF, LF or CR line ends), its name matched without regard to
// letter case. False when it cannot be opened or read.
bool ReadTextFileLines(const std::string& fileName, std::vector<std::string>& lines);

// --- NMEA fields ------------------------------------------------------------------------

// 1 "$GPGGA"/"$GNGGA", 2 "$GPGLL", 3 "$GPRMC", 4 "$GPVTG"/"$GPGSA", 0 anything else; by the
// first six characters.
int NmeaSentenceKind(const std::string& line);
// From 1-based position: skips the separator, blanks and TABs, then collects up to the next
// separator, blank, TAB or the end; position is left on the character that ended the field.
// Runs of separators count as one. An empty field means the line is exhausted.
void NextGpsField(const std::string& line, int& position, char separator, std::string& field);
// The same with the separators "<", ">", blank and TAB.
void NextBracketField(const std::string& line, int& position, std::string& field);
// The fields of an NMEA sentence, split at every single comma and trimmed of blanks and TABs
// (an empty field keeps its place); entry 0 is the sentence identifier. A sentence without
// time and position (characters 7 to 10 are ",,,,") gives no fields.
std::vector<std::string> NmeaFields(const std::string& line);
// An angle written as degrees and minutes (DDMM.mmm or DDDMM.mmm by degreeDigits), or taken as
// it stands with noDegreeConversion. error is set for an empty field or a bad number; value
// is then unchanged.
void ParseNmeaAngle(const std::string& field, int degreeDigits, double& value, bool noDegreeConversion, bool& error);
// DDMM.mmm to degrees.
void DegMinValueToDegrees(double& x);
// A number as the position files write it: the whole field must be a number ("." decimal).
bool PositionNumber(const std::string& text, double& value);
// A whole number (a number field rounded to the nearest integer is not one).
bool PositionWholeNumber(const std::string& text, std::int64_t& value);

// Why the last position file written by WriteGpsAnchorTable gave no trace a position: its
// path and what it held (".../XLINE000.GPS: 198 GPS blocks, none with a position"); a caller that
// names the failure itself clears it before and reads it after.
inline std::string PositionFileFinding;
// What the last table written by WriteGpsAnchorTable placed: "<Source>: 103 positions on 531
// traces" (the traces the file named, of the traces of the profile, which interpolation or the
// nearest position fill in); a caller that reports it clears it before and reads it after.
inline std::string PositionFilePlaced;

// --- Trace numbers that start again ----------------------------------------------------

// The trace (or scan) numbers a position file names, in file order, in runs: the numbers start
// again where one falls below the number before and lies at or below the first of its run or
// was named in the run already (a merged line's file: each recording numbered from 1 again).
// A file whose numbers start again is taken as the recordings of a merged line, one after the
// other, when the last numbers of its runs add up to the traces of the profile: the numbers of
// a run then follow the last numbers of the runs before. Otherwise no run can be told from
// another, and nothing of the file is placed.
class TraceNumberRuns {
public:
    // Notes the next number named (numbers below 1 name no trace and are not counted) and
    // gives the run it belongs to, 0 for the first.
    int add(std::int64_t number);
    int runs() const { return static_cast<int>(std::max<std::size_t>(last_.size(), 1)); }
    // True when there is one run, or when the last numbers of the runs add up to `traces`.
    bool addUpTo(std::int64_t traces) const;
    // The trace of the merged line for `number` of run `run` (after addUpTo).
    std::int64_t merged(int run, std::int64_t number) const;
    // "the trace numbers of <file> start again after trace 464: taken as traces 465 - 1246 of
    // the merged line"
    std::string mergedText(const std::string& file) const;
    // "the trace numbers of <file> start again after trace 41"; `noun` names the numbers
    // ("trace", "field record").
    std::string restartText(const std::string& file, const std::string& noun = "trace") const;
    // The same with why its runs are no merged line of `traces` traces: " - its runs end at
    // traces 41 and 161: 202 traces, the profile has 164".
    std::string notAddingUpText(const std::string& file, std::int64_t traces) const;

private:
    bool named(std::int64_t number); // named in the current run already

    std::vector<std::int64_t> last_;   // the last number of each run
    std::int64_t first_ = 0;           // the first number of the current run
    std::vector<std::int64_t> named_;  // the numbers of the current run, sorted
    bool sorted_ = true;
};

// A position file whose numbers start again but cannot be the recordings of a merged line:
// `finding` (TraceNumberRuns::restartText and why) is kept in PositionFileFinding and said
// naming the data file, whose trace headers are left as they were.
void RefuseRestartedNumbers(const std::string& dataFile, const std::string& finding);

// --- Per-trace positions ----------------------------------------------------------------

struct GpsAnchorTable {
    explicit GpsAnchorTable(int traces);
    static bool given(double v);
    // A GPS position of trace t: distance 0, shot = receiver = (x, y), the elevation when
    // withZ.
    void setPosition(int t, double x, double y, bool withZ, double z);
    // Counts trace t as given once more (setPosition does it): a trace given twice is a repeat.
    void countGiven(int t);

    int count = 0;
    std::string Source;       // the position file, named in the warning on repeats
    // What the file held, for the message when it gave no trace a position ("198 GPS blocks,
    // none with a position"): the count of its entries (-1: not counted), their name and how
    // many held one.
    int Entries = -1;
    int EntriesWithPosition = 0;
    std::string EntryName = "lines";
    int RepeatedTraces = 0;   // traces given more than once
    int FirstRepeatedTrace = 0;
    // Entries 1..count; every one starts unset (UnsetCoordinate, flag 0).
    std::vector<double> Distance, ShotX, ShotY, ShotZ, ReceiverX, ReceiverY, ReceiverZ;
    std::vector<int> MarkerFlag; // non-zero asks for the "gps" comment marker
    std::vector<char> Given;     // times each trace was given (up to 2)
};

// Writes the given entries of the table into the data file (a given receiver y recomputes
// the CMP as the midpoint of shot and receiver); flagged traces get the "gps" comment marker
// when "update from GPS ASCII-file" is set. With interpolate, the traces that received a
// distance become the anchors of InterpolateTraceHeaders, which then runs on the file.
// A table whose file gave a trace more than once is warned about first: "<Source> gives trace
// <t> a position more than once[ (and <k> more traces)] - each takes the position given
// last" (a file whose trace numbers start again is read by TraceNumberRuns). False after a failure (reported), and when no trace got a value ("no
// positions found for the traces of <data file> (<finding>) - trace headers not changed", the
// finding kept in PositionFileFinding): the data file is then unchanged.
bool WriteGpsAnchorTable(const std::string& dataFile, const GpsAnchorTable& table, bool interpolate);

// The code of the comment marker "gps", added to the project's comment file when missing.
int GpsCommentMarkerCode();

// Rewrites every trace header of the data file with the loaded header variables: change(i, H)
// for trace i = 1.. in file order. The data file is replaced only by a complete work file.
// False after a failure (reported); the data file is then unchanged.
bool RewriteTraceHeaders(const std::string& dataFile, const std::function<void(std::int64_t, TraceHeader&)>& change);

// look(i, H) for the header of every trace i = 1.. of the data file, with the loaded header
// variables; false when the file cannot be opened.
bool ScanTraceHeaders(const std::string& dataFile, const std::function<void(std::int64_t, const TraceHeader&)>& look);

// The same pass by up to `threads` threads at once (the caller's count, WorkerThreadCount()),
// each taking blocks of traces of its own: look(worker, i, H) with worker 0 .. threads - 1
// naming the thread, for a look that keeps what it finds per trace or per worker. `traces` receives the number of
// traces read from the first on without a gap (fewer than NumberOfTraces where the file ends
// before). False when the file cannot be opened.
bool ScanTraceHeadersInParallel(const std::string& dataFile, int threads,
                                const std::function<void(int worker, std::int64_t, const TraceHeader&)>& look,
                                std::int64_t& traces);
// The Marker of every trace of the data file (entry i - 1 for trace i), with the loaded
// header variables; empty when the file cannot be opened.
std::vector<std::int16_t> ReadTraceMarkers(const std::string& dataFile);
