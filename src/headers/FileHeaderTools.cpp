/*
 * Rewrites a data file in another sample format and builds the question asked when that format
 * would coarsen the trace positions. The rewrite reads each trace in the old format, writes it to
 * a work file in the new one, and exchanges data file and header only after everything is on disk.
 * The record routines take the format from the shared SampleFormat, so the code switches that
 * variable back and forth and restores the input format on failure. The question is a separate
 * step that changes no file.
 */
#include "headers/FileHeaderTools.h"

#include "base/DataFileOperations.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/SinglePositions.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "headers/HeaderMethodRun.h"
#include "headers/PositionFiles.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {
// Indexed by the item of the format box; OutputItemOfSampleFormat is the inverse and must be
// changed together with it.
constexpr std::array<int, 4> ItemCodes = {2, 3, 0, 1};
} // namespace

// An item outside 0 to 3, such as -1 for no selection, gives code 2, the code of item 0.
int SampleFormatOfOutputItem(int item) { return item >= 0 && item < 4 ? ItemCodes[static_cast<std::size_t>(item)] : 2; }

int OutputItemOfSampleFormat(int code)
{
    switch (code) {
    case 3: return 1;
    case 0: return 2;
    case 1: return 3;
    default: return 0;
    }
}

bool SaveDataWithNewFormat(const std::string& FileName, int NewCode)
{
    // Kept because SampleFormat is overwritten below; the failure paths after that put this value
    // back.
    const int inputFormat = SampleFormat;
    if (!CheckSampleCountForTraces(FileName)) return false;
    RecordFile in;
    if (!in.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(FileName));
        return false;
    }
    const std::string original = ResolveExistingPath(FileName);
    const std::string folder = ProjectDirectory.empty() ? fs::path(original).parent_path().string() : ProjectDirectory;
    WorkFilePath = RewriteWorkFileName(folder);
    ProjectDriveNumber = DriveNumberOf(FileName);

    // The format has to change before the record size is asked again: TraceRecordSize takes no
    // argument, and the work file needs the size of the new format.
    SampleFormat = NewCode;
    const auto outSize = static_cast<std::size_t>(TraceRecordSize());
    RecordFile work;
    // Creating the work file over the data file would destroy the input, so this is tested first
    // and createNew is then not reached.
    const bool itself = SameDataFile(original, WorkFilePath);
    if (itself || !work.createNew(WorkFilePath, outSize)) {
        const std::string failure = itself ? "it is the data file itself" : OpenFailureText(WorkFilePath, LastIOResult);
        ClearIOResult();
        SampleFormat = inputFormat;
        ShowErrorAbort("error during opening outputdatafile " + WorkFilePath + " - " + failure);
        return false;
    }
    work.setWriteBuffer(1u << 20);
    const int n = SamplesPerTrace;
    // The loop stops at the smaller of the header's trace count and the count from the file size,
    // so a header that promises too much does not lead to reads past the end. A negative header
    // count becomes 0.
    const std::int64_t traces = std::min<std::int64_t>(std::max(NumberOfTraces, 0), FileSize64(in));
    bool error = false;
    for (std::int64_t i = 1; i <= traces && !error; ++i) {
        // Reading and writing follow the same shared variable, so it is set before each of the two
        // calls.
        SampleFormat = inputFormat;
        ReadTraceRecord(in, TraceSamples, n);
        SampleFormat = NewCode;
        WriteTraceRecord(work, TraceSamples, CurrentTraceHeader, n, WorkFilePath, static_cast<std::int64_t>(outSize),
                         error);
    }
    // The last gathered records go to the system at the flush; the system may still report a
    // write failure at closing.
    if (!error && (!work.flush() || !work.close())) {
        error = true;
        ShowErrorOK(IOResult() == IoDiskFull ? "disk full" : "error during writing data");
    }
    in.close();
    work.close();
    ClearIOResult();
    // Back to the input format before the error test, so that a failed rewrite leaves the
    // description matching the untouched data file.
    SampleFormat = inputFormat;
    if (error) {
        std::error_code ec;
        fs::remove(WorkFilePath, ec);
        return false;
    }

    // The new header is written completely first; then the new data file, written beside the
    // old one, and the new header take the places of the old pair together, so that a new data
    // file never stands beside an old header. The whole copy (the work file) goes in any case.
    const std::string header = DataFilePairRule(original);
    const std::string newHeader = ReplacementFileName(header);
    SampleFormat = NewCode;
    // WriteParameterFile is given no path; the target is set here so that the new header lands
    // beside the old one instead of over it.
    StepResultParameterFilePath = newHeader;
    std::error_code ec;
    const bool replaced =
        WriteParameterFile(false) && ReplaceDataFileFromWorkFile(WorkFilePath, original, newHeader, header);
    // If the replacement took place the work file is no longer needed, and if not it is useless,
    // so it goes either way; the error code is ignored.
    fs::remove(WorkFilePath, ec);
    if (!replaced) {
        fs::remove(newHeader, ec);
        SampleFormat = inputFormat;
        return false;
    }
    // From here the shared paths name the final header again, not the temporary one.
    ParameterFilePath = header;
    SecondParameterFilePath = header;
    StepResultParameterFilePath = header;
    return true;
}

std::string NarrowedPositionsQuestion(const std::string& FileName, int NewCode, const std::string& output)
{
    // Codes 0 and 1 are the formats that narrow positions; for the others no scan of the file is
    // needed.
    if (NewCode != 0 && NewCode != 1) return {};
    const std::string quoted = "\"" + output + "\"";
    SinglePositionRounding rounding;
    std::vector<double> x, y;
    if (!ScanTraceHeaders(FileName, [&](std::int64_t trace, const TraceHeader& h) {
            rounding.check(trace, h, NewCode);
            // The detour through float gives the value the new format would hold. Near 5,140,000
            // floats lie 0.5 apart, so 5140000.3 becomes 5140000.5. A failed scan ends in an empty
            // text, which means no question.
            x.push_back(double{static_cast<float>(h.ReceiverX)});
            y.push_back(double{static_cast<float>(h.ReceiverY)});
        }))
        return {};
    // The receiver positions judged as the new format would hold them.
    if (rounding.count() == 0 || !SinglePositionGrainOf(x, y, TraceIncrement).coarse()) return {};
    return FileName + ": the format " + quoted +
           " holds the trace positions as single floats, coarser than a tenth of the trace spacing of this "
           "profile - " +
           rounding.text(quoted) +
           "; the formats \"new 16 bit integer\" and \"new 32 bit floating point\" keep positions at full "
           "precision. Save the data in " +
           quoted + " all the same?";
}
