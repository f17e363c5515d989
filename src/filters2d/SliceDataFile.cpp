/*
 * Turns one time slice of an in-memory cube into a trace-data file pair, the cube's lines becoming
 * the samples of each trace. The request is checked first; then a guard object saves the global
 * header values, the function fills them with the slice's geometry, and the header and trace
 * writers work from those globals. The header goes out before the traces, and the final swap comes
 * only after the data file has been finished. The guard gives the borrowed values back on each
 * return after its construction.
 */
#include "filters2d/SliceDataFile.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"

#include <filesystem>
#include <string>

namespace {

// The cube holds samples 1..lines of traces 1..traces of slice `slice`.
bool cubeHolds(const T3DSingleArray& cube, int slice, int traces, int lines)
{
    // Slices count from 1 here and from 0 in the cube, so the range test must come before the
    // element access.
    if (slice < 1 || static_cast<std::size_t>(slice) > cube.size()) return false;
    const auto& plane = cube[static_cast<std::size_t>(slice - 1)];
    if (traces > 0 && plane.size() < static_cast<std::size_t>(traces)) return false;
    // Each trace has a length of its own, so all the requested ones are tested; longer ones pass
    // and their surplus is ignored.
    for (int t = 0; t < traces; ++t)
        if (plane[static_cast<std::size_t>(t)].size() < static_cast<std::size_t>(lines)) return false;
    return true;
}

// The header values the writer borrows, given back on every way out.
class BorrowedHeader {
public:
    BorrowedHeader()
        : direction_(ProfileDirection), constant_(ProfileConstantAxis), xStart_(XStart), yStart_(YStart)
    {
        SaveFileHeaderValues();
    }
    ~BorrowedHeader()
    {
        // The general restore runs first, so that the exact copies kept here have the last word
        // for these four values.
        RestoreFileHeaderValues();
        ProfileDirection = direction_;
        ProfileConstantAxis = constant_;
        XStart = xStart_;
        YStart = yStart_;
    }
    // A copy would write the saved values back a second time, at the end of its own life.
    BorrowedHeader(const BorrowedHeader&) = delete;
    BorrowedHeader& operator=(const BorrowedHeader&) = delete;

private:
    Str20 direction_, constant_;
    double xStart_, yStart_;
};

} // namespace

void WriteSliceAsDummyDataFile(const T3DSingleArray& Cube, int TracesPerLine, int LineCount, float TraceIncrementValue,
                               float LineIncrementValue, float /*TimeIncrementValue*/, float FirstTracePosition,
                               float FirstLinePosition, float /*FirstSampleTime*/, std::uint16_t /*SampleCount*/,
                               int SliceIndex, int Kind, const std::string& Data)
{
    const std::string& data = Data;
    const std::string header = DataFilePairRule(data);
    // Both refusals stand before the first header value is changed, so a refused call has nothing
    // to give back.
    if (Kind != 3) {
        ShowErrorAbort("slice kind " + std::to_string(Kind) + " cannot be written - only time slices (kind 3) - " +
                       data + " not written");
        return;
    }
    // LineCount is tested before cubeHolds casts it to an unsigned size, where a negative count
    // would become huge. The upper bound also covers the narrowing to 16 bits below.
    if (LineCount < 1 || LineCount > MaxSamplesPerTrace || !cubeHolds(Cube, SliceIndex, TracesPerLine, LineCount)) {
        ShowErrorAbort("the slice cube does not hold slice " + std::to_string(SliceIndex) + " of " +
                       std::to_string(TracesPerLine) + " traces and " + std::to_string(LineCount) + " lines - " + data +
                       " not written");
        return;
    }

    // Declared before the output object and therefore destroyed after it, so the slice's header
    // values stay in force until the output has been cleaned up.
    BorrowedHeader borrowed;
    // These globals must be set before TraceRecordSize and WriteParameterFile, which are given no
    // geometry as arguments.
    NumberOfTraces = TracesPerLine;
    SamplesPerTrace = static_cast<std::uint16_t>(LineCount);
    TraceIncrement = TraceIncrementValue;
    TimeIncrement = LineIncrementValue;
    XStart = FirstTracePosition;
    StartTime = FirstLinePosition;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    StepResultDataFilePath = data;
    StepResultParameterFilePath = header;

    // Data and header are written beside the old pair and take its place together.
    const std::size_t recordSize = static_cast<std::size_t>(TraceRecordSize());
    ReplacementOutput out(data);
    if (!out.create(recordSize)) {
        ShowErrorAbort("error during opening outputdatafile " + data + " - " + out.failure());
        return;
    }
    // Every record goes to the disk at once, so that a failing write ends the loop there.
    out.file.setWriteBuffer(0);
    const std::string headerWork = ReplacementFileName(header);
    // WriteParameterFile is given no path, so the global one points to the working name for this
    // call and goes back to the final name whether or not the write succeeded.
    StepResultParameterFilePath = headerWork;
    const bool headerWritten = WriteParameterFile(false);
    StepResultParameterFilePath = header;
    // The output object learns of the header's working file only at the commit, so the failure
    // exits from here on remove it themselves. The error_code form keeps a failed removal from
    // throwing.
    auto dropHeaderWork = [&] {
        std::error_code ec;
        std::filesystem::remove(headerWork, ec);
    };
    if (!headerWritten) return dropHeaderWork();

    const auto& plane = Cube[static_cast<std::size_t>(SliceIndex - 1)];
    for (int t = 1; t <= NumberOfTraces; ++t) {
        TraceHeader& h = CurrentTraceHeader;
        h.TraceNumber = t;
        h.SamplesInTrace = SamplesPerTrace;
        h.FieldRecordNo = 0;
        h.EnsembleNo = t;
        h.ExtraInt1 = h.ExtraInt2 = h.ExtraInt3 = 0;
        h.TimeDelay = 0.0f;
        // Positions count from the first trace, whose own place is kept in XStart only: with an
        // increment of 0.5, trace 3 gets 1.0.
        const double x = static_cast<double>(t - 1) * static_cast<double>(TraceIncrement);
        h.Distance = h.ShotX = h.ReceiverX = h.CMPX = x;
        h.ShotY = h.ReceiverY = h.CMPY = h.ShotZ = h.ReceiverZ = 0.0;
        const auto& column = plane[static_cast<std::size_t>(t - 1)];
        for (int l = 1; l <= SamplesPerTrace; ++l)
            TraceSamples[static_cast<std::size_t>(l)] = column[static_cast<std::size_t>(l - 1)];
        WriteTraceRecord(out.file, TraceSamples, CurrentTraceHeader, SamplesPerTrace, data,
                         static_cast<std::int64_t>(recordSize), TraceWriteError);
        if (TraceWriteError) return dropHeaderWork();
    }
    if (!out.finish()) return dropHeaderWork();
    if (!out.commitWithHeader(headerWork, header)) {
        dropHeaderWork();
        ShowErrorAbort("error during writing data - " + data + " not written");
    }
    ClearIOResult();
}
