#pragma once
// Trace headers as text, one line per trace: a free layout of up to fourteen columns in the
// order the user chose them (with a separator and every n-th trace), or the shot geometry
// layout (".dst") that the geometry import reads back. The column layout can be stored in the
// user's configuration folder ("TraceHeaderAsciiFormat.txt") and reloaded.

#include "base/DataFileOperations.h"

#include <array>
#include <memory>
#include <string>

// The fourteen columns, 1-based in this order: trace position, Distance, ShotX, ShotY, ShotZ,
// ReceiverX, ReceiverY, ReceiverZ, CMPX, CMPY, EnsembleNo, FieldRecordNo, Marker, TimeCollect.
inline constexpr int AsciiExportColumns = 14;
using AsciiColumnFlags = std::array<bool, AsciiExportColumns + 1>;  // entry 0 unused
using AsciiColumnPlaces = std::array<int, AsciiExportColumns + 1>;  // 0 = not exported

// Program-wide: the number of chosen columns c, and whether check-box clicks run the placing
// rule (off while a layout is loaded).
inline int AsciiExportColumnCount = 0;
inline bool AsciiExportPlacingEnabled = true;

// The placing rule: in column order, a checked column without a place gets place c + 1 (c
// grows); an unchecked column with place p loses it (c shrinks) and, while columns remain,
// every column at a place >= p moves down by one. So the line order is the order of checking.
void ApplyAsciiPlacingRule(const AsciiColumnFlags& checked, AsciiColumnPlaces& places, int& c);

// The separator characters of the items "Tab", "Blank", "Comma".
char AsciiExportSeparatorChar(int index);

// The layout file in the user's configuration folder.
std::string TraceHeaderAsciiFormatFile();
// Line 1 the separator index, lines 2..15 the places in the 23-character scientific form.
// A file that cannot be written is silently not written.
void StoreAsciiExportLayout(int separatorIndex, const AsciiColumnPlaces& places);
// False (nothing changed) when the file does not exist or cannot be read whole, or a number
// of it lies beyond the whole numbers an index or a place can be.
bool LoadAsciiExportLayout(int& separatorIndex, AsciiColumnPlaces& places);

// What one export writes.
struct AsciiExportSettings {
    AsciiColumnPlaces places{};
    int columnCount = 0;
    char separator = '\t';
    int everyNth = 1;
    bool dstFormat = false;
};

// One line without its line end, for trace position i with header h.
std::string AsciiExportLine(const AsciiExportSettings& s, int i, const TraceHeader& h);

// The output of one export, written beside its name and renamed there when closed complete.
class AsciiExportOutput {
public:
    // False, after "error during opening outputdatafile " + name, when it cannot be created.
    bool open(const std::string& name);
    bool isOpen() const { return out_ != nullptr; }
    // The last open could not create the file.
    bool creationFailed() const { return creationFailed_; }
    bool writeLine(const std::string& line);
    // Completes the file; false (reported) on a write failure, the target then untouched.
    bool close();

private:
    std::unique_ptr<ReplacementOutput> out_;
    std::string name_;
    bool failed_ = false;
    bool creationFailed_ = false;
};

// Writes the lines of DataFile (header read by the name rule) for every trace whose position
// is a multiple of everyNth. With OpenOutput, Output is first created as OutputName; with
// CloseOutput it is closed at the end; otherwise lines go to the open Output. A data file that
// cannot be opened gives "error during opening inputdatafile " + name and false (with
// CloseOutput an open Output is closed, keeping what earlier files wrote).
bool SaveTraceHeaderCoordinates(bool OpenOutput, bool CloseOutput, AsciiExportOutput& Output,
                                const std::string& DataFile, const std::string& OutputName,
                                const AsciiExportSettings& settings);

void resetTraceHeaderAsciiExportState();
