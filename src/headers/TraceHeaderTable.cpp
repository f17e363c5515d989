#include "headers/TraceHeaderTable.h"

#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "base/WorkerThreads.h"
#include "display/MouseReadout.h"
#include "headers/FileHeaderCoordinates.h"
#include "headers/FileHeaderLine.h"
#include "headers/HeaderMethodRun.h"
#include "headers/PositionFiles.h"
#include "platform/MessageDialogs.h"
#include "platform/OutputPlacement.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

const char* const TableColumnTitles[12] = {"trace-nr.", "distance", "shot-x",     "shot-y",
                                           "shot-z",    "rec.-x",   "rec.-y",     "rec.-z",
                                           "time delay", "gain",    "time collect", "rec.interval"};

namespace {

constexpr int Stride = 10; // columns 1..10 of a row

float toSingle(double v)
{
    constexpr double most = std::numeric_limits<float>::max();
    if (std::isnan(v)) return static_cast<float>(v);
    return static_cast<float>(std::clamp(v, -most, most));
}

// Restores the header variables a rewrite reads when the scope ends.
struct HeaderShapeGuard {
    HeaderShapeGuard() : format(SampleFormat), samples(SamplesPerTrace), traces(NumberOfTraces) {}
    ~HeaderShapeGuard()
    {
        SampleFormat = format;
        SamplesPerTrace = samples;
        NumberOfTraces = traces;
    }
    int format;
    std::uint16_t samples;
    int traces;
};

bool boreholeType() { return DataType == 5 || DataType == 6; }

} // namespace

void resetTraceHeaderTableState()
{
    ReceiverIntervals.fill(0.0);
    TableOpenMode = 0;
    CrossholeMode = false;
    UpdateOnlyShotCoordinatesChecked = false;
}

double StrictTextToFloat(const std::string& text)
{
    double v = 0.0;
    if (!TryTextToFloat(text, DecimalSeparator, v))
        throw ConversionError("'" + text + "' is not a valid floating point value");
    return v;
}

int TableColumnsForFormat(int sampleFormat) { return sampleFormat == 2 || sampleFormat == 3 ? 11 : 9; }

// --- Cells ------------------------------------------------------------------------------------

void TraceHeaderTable::clear(int columns)
{
    rows_ = 0;
    values_ = LargeBuffer<double>();
    intervals_.assign(1, 0.0);
    texts_.clear();
    setColumns(columns);
}

void TraceHeaderTable::setColumns(int columns)
{
    columns_ = columns;
    std::erase_if(texts_, [columns](const auto& entry) { return entry.first % 16 >= columns; });
    if (columns == 12)
        for (int i = 1; i < static_cast<int>(intervals_.size()); ++i) intervals_[std::size_t(i)] = ReceiverIntervals[std::size_t(i)];
}

bool TraceHeaderTable::holds(int row, int column) const
{
    if (row < 1 || row > rows_ || column < 0 || column >= columns_) return false;
    return column != TableReceiverIntervalColumn || row <= ReceiverIntervalCapacity;
}

std::size_t TraceHeaderTable::slot(int row, int column) const
{
    return static_cast<std::size_t>(row - 1) * Stride + static_cast<std::size_t>(column - 1);
}

const std::string* TraceHeaderTable::keptText(int row, int column) const
{
    if (texts_.empty()) return nullptr;
    const auto it = texts_.find(key(row, column));
    return it == texts_.end() ? nullptr : &it->second;
}

bool TraceHeaderTable::isText(int row, int column) const { return keptText(row, column) != nullptr; }

double TraceHeaderTable::value(int row, int column) const
{
    if (column == TableTraceColumn) return row;
    if (!holds(row, column)) return 0.0;
    if (const std::string* t = keptText(row, column)) return SafeStrToFloat(*t);
    return column == TableReceiverIntervalColumn ? intervals_[std::size_t(row)] : values_[slot(row, column)];
}

double TraceHeaderTable::strictValue(int row, int column) const
{
    if (const std::string* t = keptText(row, column)) return StrictTextToFloat(*t);
    return value(row, column);
}

std::string TraceHeaderTable::text(int row, int column) const
{
    if (!holds(row, column)) return "";
    if (column == TableTraceColumn) return std::to_string(row);
    if (const std::string* t = keptText(row, column)) return *t;
    return ShortestStoredValueText(value(row, column), 12, GeneralNumberForm);
}

void TraceHeaderTable::setValue(int row, int column, double v)
{
    if (column == TableTraceColumn || !holds(row, column)) return;
    if (!texts_.empty()) texts_.erase(key(row, column));
    if (column == TableReceiverIntervalColumn)
        intervals_[std::size_t(row)] = v;
    else
        values_[slot(row, column)] = v;
}

void TraceHeaderTable::setText(int row, int column, const std::string& t)
{
    if (column == TableTraceColumn || !holds(row, column)) return;
    double v = 0.0;
    if (TryTextToFloat(t, DecimalSeparator, v))
        setValue(row, column, v);
    else
        texts_[key(row, column)] = t;
}

void TraceHeaderTable::copyCell(int fromRow, int fromColumn, int toRow, int toColumn)
{
    if (const std::string* t = keptText(fromRow, fromColumn)) {
        const std::string kept = *t;
        if (holds(toRow, toColumn) && toColumn != TableTraceColumn) texts_[key(toRow, toColumn)] = kept;
        return;
    }
    setValue(toRow, toColumn, value(fromRow, fromColumn));
}

// --- Rows and trace headers -------------------------------------------------------------------

void TraceHeaderTable::setRow(int row, const TraceHeader& h)
{
    if (row < 1 || row > rows_) return;
    const double fields[Stride] = {h.Distance, h.ShotX,     h.ShotY,    h.ShotZ, h.ReceiverX,
                                   h.ReceiverY, h.ReceiverZ, h.TimeDelay, h.Gain, h.TimeCollect};
    for (int c = 1; c <= Stride; ++c) setValue(row, c, fields[c - 1]);
    if (row <= ReceiverIntervalCapacity) {
        if (!texts_.empty()) texts_.erase(key(row, TableReceiverIntervalColumn));
        intervals_[std::size_t(row)] = ReceiverIntervals[std::size_t(row)];
    }
}

void TraceHeaderTable::rowToTraceHeader(int row, TraceHeader& h) const
{
    double v[Stride + 1] = {};
    const int last = columns_ > 9 ? TableTimeCollectColumn : TableTimeDelayColumn;
    for (int c = 1; c <= last; ++c) v[c] = value(row, c);
    h.Distance = v[TableDistanceColumn];
    h.ShotX = v[TableShotXColumn];
    h.ShotY = v[TableShotYColumn];
    h.ShotZ = v[TableShotZColumn];
    h.ReceiverX = v[TableReceiverXColumn];
    h.ReceiverY = v[TableReceiverYColumn];
    h.ReceiverZ = v[TableReceiverZColumn];
    h.TimeDelay = toSingle(v[TableTimeDelayColumn]);
    if (columns_ > 9) {
        h.Gain = toSingle(v[TableGainColumn]);
        h.TimeCollect = v[TableTimeCollectColumn];
    }
    h.CMPX = (h.ShotX + h.ReceiverX) * 0.5;
    h.CMPY = (h.ShotY + h.ReceiverY) * 0.5;
}

// --- The data file ----------------------------------------------------------------------------

bool TraceHeaderTable::load(const std::string& dataFile, bool& allReceiversZero)
{
    clear(columns_);
    format_ = SampleFormat;
    samples_ = SamplesPerTrace;
    allReceiversZero = true;
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(NameForReading(ResolveExistingPath(dataFile)), ec);
    const std::int64_t held = ec ? 0 : static_cast<std::int64_t>(bytes) / TraceRecordSize();
    const std::int64_t expected = std::min<std::int64_t>(std::max(NumberOfTraces, 0), held);
    // Filled row by row as the headers are read (a million rows take 80 MB: not cleared first).
    values_ = LargeBuffer<double>(static_cast<std::size_t>(expected) * Stride);
    if (values_.empty()) {
        ShowErrorAbort("not enough memory for the trace headers of " + dataFile);
        clear(columns_);
        return false;
    }
    std::int64_t count = 0;
    const LargeBlockPrefault prefault(values_.data(), static_cast<std::size_t>(expected) * Stride * sizeof(double));
    // Blocks of rows filled by several threads; each notes receivers off zero for itself.
    const int threads = WorkerThreadCount();
    std::vector<char> receiversOffZero(static_cast<std::size_t>(threads), 0);
    const bool opened = ScanTraceHeadersInParallel(
        dataFile, threads,
        [&](int worker, std::int64_t i, const TraceHeader& h) {
            if (i > expected) return;
            double* row = values_.data() + (i - 1) * Stride;
            row[0] = h.Distance, row[1] = h.ShotX, row[2] = h.ShotY, row[3] = h.ShotZ, row[4] = h.ReceiverX;
            row[5] = h.ReceiverY, row[6] = h.ReceiverZ, row[7] = h.TimeDelay, row[8] = h.Gain, row[9] = h.TimeCollect;
            if (h.ReceiverX != 0.0 || h.ReceiverY != 0.0) receiversOffZero[static_cast<std::size_t>(worker)] = 1;
        },
        count);
    count = std::min(count, expected);
    allReceiversZero = std::find(receiversOffZero.begin(), receiversOffZero.end(), 1) == receiversOffZero.end();
    if (!opened) {
        clear(columns_);
        ShowErrorAbort(InputOpenFailureText(dataFile, "error during opening input file "));
        return false;
    }
    rows_ = static_cast<int>(count);
    intervals_.assign(static_cast<std::size_t>(std::min(rows_, ReceiverIntervalCapacity)) + 1, 0.0);
    for (int i = 1; i < static_cast<int>(intervals_.size()); ++i) intervals_[std::size_t(i)] = ReceiverIntervals[std::size_t(i)];
    return true;
}

bool TraceHeaderTable::write(const std::string& dataFile) const
{
    // The first cell (by row, then column) that is written and holds no number stops the
    // save before anything is written.
    const int last = columns_ > 9 ? TableTimeCollectColumn : TableTimeDelayColumn;
    std::int64_t bad = -1;
    for (const auto& [k, t] : texts_) {
        const int row = static_cast<int>(k / 16), column = static_cast<int>(k % 16);
        if (column < 1 || column > last || (bad >= 0 && k > bad)) continue;
        double v = 0;
        if (!IsIncompleteNumberText(t) && !TryTextToFloat(t, DecimalSeparator, v) && row <= rows_) bad = k;
    }
    if (bad >= 0) {
        try {
            (void)value(static_cast<int>(bad / 16), static_cast<int>(bad % 16));
        } catch (const ConversionError& e) {
            ShowErrorOK(e.what());
        }
        return false;
    }
    const HeaderShapeGuard guard;
    SampleFormat = format_;
    SamplesPerTrace = samples_;
    NumberOfTraces = rows_;
    return RewriteTraceHeaders(dataFile, [this](std::int64_t i, TraceHeader& h) {
        rowToTraceHeader(static_cast<int>(i), h);
    });
}

// --- The file-header box ----------------------------------------------------------------------

bool ShotDataType(int dataType) { return dataType == 1 || dataType == 5 || dataType == 6; }

std::array<double, 5> HeaderCoordinateValues()
{
    if (boreholeType()) return {ShotOffset, ShotPosition, YStart, YEnd, XStart};
    return {ShotPosition, ShotOffset, XStart, XEnd, YStart};
}

std::string HeaderCoordinateDataTypeText()
{
    switch (DataType) {
    case 1: return "data type: single shot";
    case 5: return "data type: single shot/borehole";
    case 6: return "data type: single shot/VSP";
    default: return "";
    }
}

std::string ReadHeaderCoordinateTexts(const std::array<std::string, 5>& texts, bool endFromIntervals)
{
    if (!ShotDataType(DataType)) return {};
    std::array<double, 5> v{};
    for (std::size_t k = 0; k < v.size(); ++k) v[k] = StrictTextToFloat(texts[k]);
    const int n = NumberOfTraces;
    if (n > 1 && !endFromIntervals && !TraceIncrementWritable(toSingle((v[3] - v[2]) / (n - 1))))
        return "the receiver start " + ShortNumberText(v[2]) + " and end " + ShortNumberText(v[3]) +
               " give the trace increment " + ShortNumberText((v[3] - v[2]) / (n - 1)) +
               " - the end must lie beyond the start";
    if (DataType == 1) {
        ShotPosition = toSingle(v[0]);
        ShotOffset = toSingle(v[1]);
        XStart = v[2], XEnd = v[3], YStart = v[4];
        YEnd = YStart;
        if (n > 1) TraceIncrement = toSingle((XEnd - XStart) / (n - 1));
    } else {
        ShotOffset = toSingle(v[0]);
        ShotPosition = toSingle(v[1]);
        YStart = v[2], YEnd = v[3], XStart = v[4];
        XEnd = XStart;
        if (n > 1) TraceIncrement = toSingle((YEnd - YStart) / (n - 1));
    }
    ZStart = ShotPosition;
    ZEnd = ShotOffset;
    return {};
}

bool TableRowsFromFileHeader(TraceHeaderTable& table, bool onlyShot, bool nonEquidistant, std::string* refusal)
{
    const bool alongX = DataType == 1;
    const int n = table.rows();
    double P = 0.0;
    bool headerChanged = false;
    for (int i = 1; i <= n; ++i) {
        double x = 0, y = 0, distance = 0;
        TraceCoordinatesFromFileHeader(i, 1, x, y, distance, ProfileDirection, ProfileConstantAxis, false);
        if (onlyShot) {
            x = table.value(i, TableReceiverXColumn);
            y = table.value(i, TableReceiverYColumn);
        }
        if (nonEquidistant) {
            const double interval = i <= ReceiverIntervalCapacity ? table.value(i, TableReceiverIntervalColumn) : 0.0;
            if (i <= ReceiverIntervalCapacity) ReceiverIntervals[std::size_t(i)] = interval;
            double& onSpread = alongX ? x : y;
            if (i == 1)
                P = onSpread;
            else
                P += interval, onSpread = P;
            distance = P;
            if (i == n && n > 1) {
                const double start = alongX ? XStart : YStart;
                const double increment = (P - start) / (n - 1);
                if (TraceIncrementWritable(toSingle(increment))) {
                    (alongX ? XEnd : YEnd) = P;
                    TraceIncrement = toSingle(increment);
                    headerChanged = true;
                } else if (refusal) {
                    *refusal = "the receiver intervals end the spread at " + ShortNumberText(P) + ", from its start " +
                               ShortNumberText(start) + ", so the trace increment would be " +
                               ShortNumberText(increment) + " - the end must lie beyond the start";
                }
            }
            table.setValue(i, TableReceiverIntervalColumn, interval);
        }
        table.setValue(i, TableDistanceColumn, distance);
        table.setValue(i, TableShotXColumn, ShotPosition);
        table.setValue(i, TableShotYColumn, ShotOffset);
        table.setValue(i, TableReceiverXColumn, x);
        table.setValue(i, TableReceiverYColumn, y);
    }
    return headerChanged;
}

std::string FileHeaderFromTable(const TraceHeaderTable& table, const std::string& fileName)
{
    const int n = table.rows();
    FileHeaderLineFromTraces line(n);
    for (int i = 1; i <= n; ++i) {
        TraceHeader h{};
        table.rowToTraceHeader(i, h);
        line.add(h);
    }
    if (std::string refusal = line.refusal("update fileheader", fileName); !refusal.empty()) return refusal;
    line.apply();
    return {};
}

bool TableShotDiffersFromHeader(const TraceHeaderTable& table)
{
    if (table.rows() < 1) return false;
    if (DataType == 1) return toSingle(table.value(1, TableShotXColumn)) != ShotPosition;
    if (boreholeType()) return toSingle(table.value(1, TableShotYColumn)) != ShotOffset;
    return false;
}

std::vector<std::array<double, 3>> TableReceivers(const TraceHeaderTable& table)
{
    std::vector<std::array<double, 3>> receivers;
    for (int row = 1; row <= table.rows(); ++row)
        receivers.push_back({table.value(row, TableReceiverXColumn), table.value(row, TableReceiverYColumn),
                             table.value(row, TableReceiverZColumn)});
    return receivers;
}

namespace {
// The receivers' x and y of rows 1..N; false for a table with a cell that is no number.
bool tableReceiverXY(const TraceHeaderTable& table, std::vector<double>& x, std::vector<double>& y)
{
    try {
        for (const std::array<double, 3>& r : TableReceivers(table)) x.push_back(r[0]), y.push_back(r[1]);
    } catch (const ConversionError&) {
        return false;
    }
    return true;
}
} // namespace

std::string TablePositionStaircaseText(const TraceHeaderTable& table, const std::string& fileName,
                                       const std::string& what)
{
    std::vector<double> x, y;
    if (!tableReceiverXY(table, x, y)) return {};
    return PositionStaircaseText(fileName, PositionStaircaseOf(x, y, {}, TraceIncrement), what);
}

bool TableReceiversMayBeDegrees(const TraceHeaderTable& table)
{
    std::vector<double> x, y;
    return tableReceiverXY(table, x, y) && PositionsMayBeDegrees(x, y);
}
