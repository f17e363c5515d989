/*
 * Holds the helpers the processing steps share: refusing an output that equals the input, showing
 * progress, recording history, writing the output header, checking disk space and copying trace
 * records in a new order. They work on shared path, header and step variables, so a step must set
 * its output paths before calling them.
 */
#include "filters2d/WholeFileStep.h"

#include "base/HeaderFile.h"
#include "base/Progress.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "processing/ProcessingSequences.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Bytes of trace records moved per read.
constexpr std::size_t CopyBlockBytes = 8u << 20;

} // namespace

bool StepOutputIsInput(bool& Error)
{
    if (SlotFileName[1] != StepResultDataFilePath) return false;
    ShowErrorOK("inputfile name = output file name - please change processing label");
    Error = true;
    return true;
}

void ShowStepProgress(std::int64_t i, std::int64_t n)
{
    if (i % StepProgressInterval != 0) return;
    ProgressReplaceLine(StatusLineIndex,
                        "processing trace no: " + std::to_string(i) + " of " + std::to_string(n) + " traces");
    ProgressStepIt();
    PumpEvents();
}

void AddStepHistoryEntry(const std::string& label, const StepParameterCells& cells)
{
    // Starting from the current step parameters keeps the fields that the cells do not carry.
    StepParameters step = CurrentStepParameters;
    step.ProcessingLabel = label;
    step.TypeCode = cells.TypeCode;
    step.p1 = cells.P1;
    step.p2 = cells.P2;
    step.p3 = cells.P3;
    step.p4 = cells.P4;
    step.p5 = cells.P5;
    step.p6 = cells.P6;
    step.p7 = cells.P7;
    RecordStepInHistory(step);
}

bool WriteStepOutputHeader()
{
    ParameterFilePath = ProjectDirectory + "/PROCDATA/PROCESS.PAR";
    return WriteParameterFile(false);
}

bool StepLacksDiskSpace(const std::string& fileName, std::int64_t needed)
{
    // With the setting off, the disk is not queried. Free space exactly equal to the need also
    // counts as too little.
    if (!CheckDiskSpaceSetting || FreeDiskSpace(fileName) > needed) return false;
    ShowErrorOK("not enough disk space available");
    return true;
}

bool CopyTraceRecordsInOrder(RecordFile& in, RecordFile& out, std::int64_t count,
                             const std::function<std::int64_t(std::int64_t)>& sourceOf)
{
    const std::size_t recordSize = in.recordSize();
    // Records of 4096 bytes give 2048 per block; a record larger than the block size still gets a
    // block of one.
    const std::int64_t perBlock = std::max<std::int64_t>(1, static_cast<std::int64_t>(CopyBlockBytes / recordSize));
    std::vector<unsigned char> block(static_cast<std::size_t>(perBlock) * recordSize);
    std::vector<unsigned char> reversed;

    for (std::int64_t i = 1; i <= count;) {
        // The longest run of sources that go up or down by one, within one block.
        const std::int64_t first = sourceOf(i);
        std::int64_t length = 1;
        std::int64_t step = 0;
        if (i < count) {
            // The first two sources decide the direction. Sources 7, 6, 5, 9 give step -1 and a
            // run of three; a jump or a repeated source leaves step 0, and one record is copied.
            const std::int64_t d = sourceOf(i + 1) - first;
            if (d == 1 || d == -1) step = d;
        }
        if (step != 0)
            while (i + length <= count && length < perBlock && sourceOf(i + length) == first + step * length) ++length;
        // A descending run is read from its lowest record upwards: 7, 6, 5 is one read starting at
        // 5.
        const std::int64_t low = step < 0 ? first - (length - 1) : first;
        const std::size_t bytes = static_cast<std::size_t>(length) * recordSize;

        ClearIOResult();
        SeekRecord64(in, low - 1);
        // A source below 1 or a short read, such as one past the end of the file, ends the copy
        // with a message.
        if (low < 1 || in.readBytes(block.data(), bytes) != bytes) {
            ClearIOResult();
            ShowErrorOK("error during reading data file " + in.fileName());
            return false;
        }
        const unsigned char* data = block.data();
        if (step < 0) {
            // Whole records are swapped end for end, the bytes within each staying in order.
            reversed.resize(bytes);
            for (std::int64_t k = 0; k < length; ++k)
                std::memcpy(reversed.data() + static_cast<std::size_t>(k) * recordSize,
                            block.data() + static_cast<std::size_t>(length - 1 - k) * recordSize, recordSize);
            data = reversed.data();
        }
        if (!out.writeBytes(data, bytes)) {
            ReportWriteFailure(IOResult());
            return false;
        }
        // Progress for every multiple of the interval this block passed.
        const std::int64_t last = i + length - 1;
        // Rounds i up to the next multiple of the interval: a block starting at record 101 first
        // reports 150, one starting at 100 reports 100.
        for (std::int64_t k = (i + StepProgressInterval - 1) / StepProgressInterval * StepProgressInterval; k <= last;
             k += StepProgressInterval)
            ShowStepProgress(k, count);
        i = last + 1;
    }
    return true;
}
