#pragma once
// The trace-header table: the geometry fields of every trace header of one data file as a
// table of numbers, one row per trace (rows 1..N), and the ways between the table, the data
// file and the file header. Column 0 is the trace number (the row), columns 1..10 are fields
// of the trace header, column 11 the receiver interval of a non-equidistant spread (rows
// 1..1024 only, kept in no file).
//
// A cell holds a number, shown in general format with 12 significant digits. A typed text
// that is no number is kept for its cell only; reading such a cell raises the conversion
// error of the shared text-to-number conversion, so that the command that reads it stops
// there. Values read from the data file are kept exactly as they were stored.

#include "base/SharedState.h"
#include "platform/LargeBuffer.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

enum TableColumn : int {
    TableTraceColumn = 0,
    TableDistanceColumn = 1,
    TableShotXColumn = 2,
    TableShotYColumn = 3,
    TableShotZColumn = 4,
    TableReceiverXColumn = 5,
    TableReceiverYColumn = 6,
    TableReceiverZColumn = 7,
    TableTimeDelayColumn = 8,
    TableGainColumn = 9,
    TableTimeCollectColumn = 10,
    TableReceiverIntervalColumn = 11,
};

// Column titles: "trace-nr.", "distance", ..., "rec.interval".
extern const char* const TableColumnTitles[12];

// Receiver intervals of a non-equidistant spread, entries 1..1024; in no file.
inline constexpr int ReceiverIntervalCapacity = 1024;
inline std::array<double, ReceiverIntervalCapacity + 1> ReceiverIntervals{};

// Who opened the table: 0 the import (the file-header box of shot data is shown), 2 the
// trace-header window.
inline int TableOpenMode = 0;
// The crosshole layout of the table window (nothing sets it).
inline bool CrossholeMode = false;
// "update only shot coord." of the table window.
inline bool UpdateOnlyShotCoordinatesChecked = false;

// Puts the variables of this header back to their program-start values (tests).
void resetTraceHeaderTableState();

// A strict number: any text that is not a number, the empty text too, raises ConversionError.
double StrictTextToFloat(const std::string& text);

// The columns a table has for a sample format: 11 for 2 and 3 (headers with gain and time
// collect), 9 for the others.
int TableColumnsForFormat(int sampleFormat);

class TraceHeaderTable {
public:
    // No rows; `columns` columns (9, 11 or 12).
    void clear(int columns);
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    // 9, 11 or 12 columns; with 12, column 11 of rows 1..1024 shows ReceiverIntervals.
    void setColumns(int columns);

    // The data file's trace headers with the loaded header variables: one row per trace
    // (NumberOfTraces, at most the records the file holds). False, after the message "error
    // during opening input file " + name, when the file cannot be opened; the table is then
    // empty. allReceiversZero: every row's receiver x and y are 0.
    bool load(const std::string& dataFile, bool& allReceiversZero);

    // Writes rows 1..N into the trace headers of the data file (CMP := midpoint of shot and
    // receiver; columns 9 and 10 only when the table has them). Every row is checked first:
    // a text that is no number is reported and nothing is written. The data file is replaced
    // only by a complete work file; false after any failure (reported), the file then as it
    // was. The header file is not written.
    bool write(const std::string& dataFile) const;

    // Whether a cell lies in the table (rows 1..N; column 11 only up to row 1024).
    bool holds(int row, int column) const;
    bool isText(int row, int column) const;
    // The cell's number: a text yields SafeStrToFloat (0 for "", "-", "." and ","; the
    // conversion error for other texts that are no number). Column 0 is the row.
    double value(int row, int column) const;
    // The same, but a cell whose text is no number at all (the empty text too) raises.
    double strictValue(int row, int column) const;
    // The cell as shown: the row number in column 0, a number in general format with at most 12
    // significant digits and no float noise (ShortestStoredValueText), or the kept text; ""
    // outside the table.
    std::string text(int row, int column) const;
    void setValue(int row, int column, double value);
    // A typed text: a number is kept as that number, any other text as it is.
    void setText(int row, int column, const std::string& text);
    // The cell's content (number or text) into another cell.
    void copyCell(int fromRow, int fromColumn, int toRow, int toColumn);

    // TraceHeaderTabellaSetTextForOneRow: row i (1..N) from the header's fields; column 11
    // from ReceiverIntervals when the table has it.
    void setRow(int row, const TraceHeader& h);
    // TableRowToTraceHeader: columns 1..8 (9 and 10 when the table has them) into h, CMP as the
    // midpoint of shot and receiver; the other fields are left. Raises the conversion error.
    void rowToTraceHeader(int row, TraceHeader& h) const;

    // The sample format and count of the file when it was loaded.
    int loadedFormat() const { return format_; }

private:
    std::size_t slot(int row, int column) const;
    static std::int64_t key(int row, int column) { return std::int64_t(row) * 16 + column; }
    const std::string* keptText(int row, int column) const;

    int rows_ = 0;
    int columns_ = 9;
    int format_ = 0;
    std::uint16_t samples_ = 0;
    // Columns 1..10 of each row, row-major: values_[(row - 1) * 10 + column - 1].
    LargeBuffer<double> values_;
    // Column 11 of rows 1..1024 (index = row).
    std::vector<double> intervals_;
    std::unordered_map<std::int64_t, std::string> texts_;
};

// --- The file-header box of shot data ------------------------------------------------------

// True for the data types whose file header describes a shot and its receiver spread: 1, 5, 6.
bool ShotDataType(int dataType);
// The five box values in the order shot position, shot offset, receiver start, receiver end,
// receiver offset, from the header variables by data type (ShowHeaderCoordinates).
std::array<double, 5> HeaderCoordinateValues();
// The label of the box: "data type: single shot", ".../borehole", ".../VSP"; "" otherwise.
std::string HeaderCoordinateDataTypeText();
// ReadHeaderCoordinates: the five box texts (strict numbers; a text that is no number raises
// and nothing changes) into the header variables, then the dependent values. "" when they
// were taken; else why not (a receiver end that is not beyond its start gives a trace
// increment the program cannot show), and nothing changes. With endFromIntervals the end is
// not checked: the receiver intervals of a non-equidistant spread will set it.
std::string ReadHeaderCoordinateTexts(const std::array<std::string, 5>& texts, bool endFromIntervals = false);

// "update from fileheader": every row from the file header (shot at ShotPosition/ShotOffset,
// receivers along the spread); with onlyShot the receivers stay. With nonEquidistant the
// receivers follow each other by the intervals of column 11 (stored in ReceiverIntervals)
// and the end of the spread and TraceIncrement come from them: true then (the header is to
// be written); when they end the spread at or before its start the header is left as it was
// and *refusal (when given) says why. Raises the conversion error at a row whose cell is no
// number.
bool TableRowsFromFileHeader(TraceHeaderTable& table, bool onlyShot, bool nonEquidistant,
                             std::string* refusal = nullptr);

// "update fileheader": the file header's spread and shot from the rows (receiver range on the
// spread axis, lateral offset and shot of row 1), by the rule of FileHeaderLineFromTraces.
// "" when the header variables were set; else the message of the refusal (fileName is the
// table's data file), and the header variables are as they were. Raises the conversion error.
std::string FileHeaderFromTable(const TraceHeaderTable& table, const std::string& fileName);

// Whether row 1's shot lies elsewhere than the file header's shot (x against ShotPosition for
// single shot, y against ShotOffset for types 5 and 6, compared as the header stores them).
bool TableShotDiffersFromHeader(const TraceHeaderTable& table);

// The receiver x, y and z of rows 1..N as the table holds them (full precision, before a
// record narrows them). Raises the conversion error at a cell that is no number.
std::vector<std::array<double, 3>> TableReceivers(const TraceHeaderTable& table);

// What a command that works along the table's receivers does where they are held on a staircase
// (PositionStaircaseOf: positions once held as single floats, however the table holds them now):
// the text of PositionStaircaseText naming the file; "" for positions held fine enough and for
// a table with a cell that is no number (its save names it).
std::string TablePositionStaircaseText(const TraceHeaderTable& table, const std::string& fileName,
                                       const std::string& what);
// Whether the table's receivers may be degrees (PositionsMayBeDegrees); false for a table with a
// cell that is no number.
bool TableReceiversMayBeDegrees(const TraceHeaderTable& table);
