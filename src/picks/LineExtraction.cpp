/*
 * Lists the shot and receiver coordinates of a data file's traces, selects those belonging to one
 * line and copies their records into a new file pair. LoadExtractGrid comes first, because the
 * trace numbers in its rows address the records that GenerateExtractedLine copies. ExtractRowTaken
 * alone decides about a row. Both passes rely on the globals of the current header, notably
 * NumberOfTraces and the record size, so that header must be the one of the source file.
 */
#include "picks/LineExtraction.h"
#include "base/DataFileOperations.h"
#include "base/ProjectDirectory.h"

#include "state/HeaderFile.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <filesystem>
#include <vector>

bool LoadExtractGrid(const std::string& dataFile, std::vector<ExtractGridRow>& rows)
{
    RecordFile f;
    if (!f.openRead(dataFile, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort("error during assigning datafile " + dataFile);
        return false;
    }
    rows.clear();
    // The smaller of the header's count and the file's record count, so neither a header that
    // promises too much nor surplus records lead to rows without a trace.
    const std::int64_t n = std::min<std::int64_t>(NumberOfTraces, f.size());
    for (std::int64_t i = 1; i <= n; ++i) {
        // Reads on from record to record and leaves the header in CurrentTraceHeader, so row i
        // holds trace i only while the loop starts at the first record and skips none.
        ReadTraceRecord(f, TraceSamples, 0);
        const TraceHeader h = CurrentTraceHeader;
        rows.push_back({true, static_cast<int>(i), h.ShotX, h.ShotY, h.ShotZ, h.ReceiverX, h.ReceiverY, h.ReceiverZ});
        XStart = XEnd = h.ReceiverX;
        YStart = YEnd = h.ReceiverY;
    }
    f.close();
    ClearIOResult();
    return true;
}

bool ExtractRowTaken(const ExtractGridRow& row, double position, double deviation, bool xDirection)
{
    const double a = xDirection ? row.ShotY : row.ShotX;
    const double b = xDirection ? row.ReceiverY : row.ReceiverX;
    const double p = position, d = deviation;
    // Zero counts as positive, so a shot exactly on the line goes with deviations of 0 or more. At
    // position 5, deviation 2 takes shots from 5 to 7, deviation -2 those from 3 to just below 5,
    // and deviation 0 only shots at 5.
    auto sign = [](double v) { return v >= 0.0 ? 1 : -1; };
    // Within 1e-10 as the values read in decimals: a few units of the last place of the
    // operands are allowed beyond it (1.0000000001 lies 1.00000008e-10 from 1 in binary).
    const double slack = 4.0 * std::numeric_limits<double>::epsilon() * std::max({1.0, std::fabs(b), std::fabs(p)});
    return std::fabs(a - p) <= std::fabs(d) && sign(a - p) == sign(d) && std::fabs(b - p) <= 1e-10 + slack;
}

bool GenerateExtractedLine(const std::string& dataFile, const std::vector<ExtractGridRow>& rows, double position,
                           double deviation, bool xDirection, const std::string& name, int& written,
                           std::string* dataPath)
{
    written = 0;
    // Without a name the pair would be the hidden ".DAT" and ".PAR" of the raw-data folder.
    if (name.find_first_not_of(" \t") == std::string::npos) {
        ShowErrorOK("no 2D-filename specified - please enter the name of the new 2D-line (without extension)");
        return false;
    }
    const std::string folder = ProjectPath("ROHDATA", "", true);
    const std::string data = folder + name + ".DAT", header = folder + name + ".PAR";
    // Set before a file is opened, so the caller has the path even when the extraction fails
    // later.
    if (dataPath) *dataPath = data;
    // Written under names of this extraction alone, made new: two extractions of one name never
    // share a work file, and a file or link planted there is never written through.
    const std::string dataWork = OutputWorkName(data), headerWork = OutputWorkName(header);
    const std::size_t recordSize = static_cast<std::size_t>(TraceRecordSize());
    RecordFile in;
    // The source is opened before the folder and the work file are made, so a missing source
    // leaves no trace on disk.
    if (!in.openRead(dataFile, recordSize)) {
        ClearIOResult();
        ShowErrorAbort("error during assigning datafile " + dataFile);
        return false;
    }
    std::error_code ec;
    // The result is not looked at here; a folder that could not be made shows up when createNew
    // fails.
    std::filesystem::create_directories(folder, ec);
    RecordFile out;
    if (!out.createNew(dataWork, recordSize)) {
        ClearIOResult();
        ShowErrorAbort("error during creating datafile " + data);
        return false;
    }
    // The way out of each failure once the work file exists. It closes both files before removing
    // them, since Windows refuses to delete an open file, and returns false so that callers can
    // return its result.
    auto abandon = [&] {
        out.close();
        in.close();
        ClearIOResult();
        std::filesystem::remove(dataWork, ec);
        std::filesystem::remove(headerWork, ec);
        written = 0;
        return false;
    };
    std::vector<unsigned char> record(recordSize);
    const std::int64_t records = in.size();
    CancelRequested = false;
    for (const ExtractGridRow& row : rows) {
        if (!row.HasTrace || !ExtractRowTaken(row, position, deviation, xDirection)) continue;
        // The grid may have been loaded from a longer file; such rows are passed over and not
        // counted.
        if (row.Trace < 1 || row.Trace > records) continue;
        SeekRecord64(in, row.Trace - 1);
        // A Cancel is noticed only after a taken row has been copied, not while rows are being
        // skipped.
        if (in.readRecord(record.data()) != recordSize || !out.writeRecord(record.data()) || CancelRequested) {
            ShowErrorAbort(CancelRequested ? "extraction cancelled - no file written" : "error during writing data " + data);
            return abandon();
        }
        ++written;
    }
    in.close();
    if (!out.close()) {
        ShowErrorAbort("error during writing data " + data);
        return abandon();
    }
    // A position that takes no trace never replaces a line extracted before under that name.
    if (written == 0 && std::filesystem::file_size(data, ec) > 0 && !ec) {
        ShowMessageDialog(MessageKind::Warning,
                          "no trace taken (" + NoExtractedTraceCause(rows, position, deviation, xDirection) +
                              ") - the earlier " + data + " is kept",
                          mbOK);
        return abandon();
    }
    ec.clear();
    ClearIOResult();
    const int traces = NumberOfTraces;
    // The header is written from the globals, so the count is exchanged for the call and put back
    // at once; a failure below then leaves the old count.
    NumberOfTraces = written;
    StepResultParameterFilePath = headerWork;
    const bool headerWritten = WriteParameterFile(false);
    NumberOfTraces = traces;
    std::string failure;
    if (!headerWritten || !ReplaceDataFilePair(dataWork, headerWork, data, header, &failure)) {
        if (!failure.empty()) ShowErrorAbort(failure);
        return abandon();
    }
    // From here the current count is that of the new line. LoadExtractGrid would read no more than
    // this many traces of the source until its header is read again.
    NumberOfTraces = written;
    return true;
}

std::string NoExtractedTraceCause(const std::vector<ExtractGridRow>& rows, double position, double deviation,
                                  bool xDirection)
{
    if (std::none_of(rows.begin(), rows.end(), [](const ExtractGridRow& r) { return r.HasTrace; }))
        return "the grid lists no trace: press \"load 3D-data\" first";
    const std::string axis = xDirection ? "y" : "x";
    const std::string p = ShortNumberText(position), far = ShortNumberText(position + deviation);
    std::string shots = axis + " = " + p;
    if (deviation > 0) shots = axis + " = " + p + " to " + far;
    // The far end is included and the position itself is not, as in ExtractRowTaken: position 5
    // and deviation -2 read "3 to below 5".
    if (deviation < 0) shots = axis + " = " + far + " to below " + p;
    return "no trace of the grid has its receiver at " + axis + " = " + p + " (lateral position) and its shot at " +
           shots + " (max. deviation " + ShortNumberText(deviation) + ")";
}
