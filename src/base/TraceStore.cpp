/*
 * Copies every trace of a data file into one contiguous allocation and builds a 1-based table of
 * pointers into it. Both public loaders run the same routine and differ only in whether the float
 * layout is forced and how often progress is shown. SampleFormat, SamplesPerTrace and
 * NumberOfTraces must already describe the file, since block size, record size and trace count
 * come from them. Each trace passes through CurrentTraceHeader and TraceSamples, so a load
 * overwrites both.
 */
#include "base/TraceStore.h"

#include "base/DataFileOperations.h"
#include "base/Progress.h"
#include "platform/MessageDialogs.h"
#include "platform/SystemInfo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// Header bytes 0..129 go into a block; the rest of its header is cleared.
constexpr std::size_t StoredHeaderBytes = offsetof(TraceHeader, Spare);

int progressInterval(bool simple)
{
    // The bounds are strict: 1000 traces still report every 50, 1001 every 100.
    if (!simple) return 500;
    if (NumberOfTraces > 50000) return 500;
    if (NumberOfTraces > 10000) return 250;
    if (NumberOfTraces > 1000) return 100;
    return 50;
}

void load(const std::string& FileName, bool& Loaded, TraceStore& Store, bool ShowProgress, bool simple)
{
    Loaded = false;
    Store.Clear();
    if (FileName.empty()) return;
    const bool floatLayout = simple || SampleFormat == 1 || SampleFormat == 3;
    const int n = std::min<int>(SamplesPerTrace, MaxSamplesPerTrace);
    // This is the 154-byte header plus n + 1 slots: for n = 1000, 4158 bytes as float and 2156 as
    // int16.
    Store.BlockSize = floatLayout ? 158 + 4 * n : 156 + 2 * n;
    const int traces = NumberOfTraces;
    if (traces > MaxTracesInMemory || traces < 0) return;

    // The product needs 64 bits: 262144 traces of 65000 float samples take about 68 GB.
    const std::uint64_t need = static_cast<std::uint64_t>(traces) * static_cast<std::uint64_t>(Store.BlockSize);
    if (!ConfirmMemoryNeed(need)) return;
    RecordFile f;
    // Opened with the record size on disk, which differs from BlockSize when the float layout is
    // forced on 16-bit data.
    if (!f.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        return;
    }
    try {
        // The memory starts uninitialised; the loop below writes every byte of each block. With no
        // traces one byte is allocated and the load still succeeds.
        Store.Memory = std::make_unique_for_overwrite<unsigned char[]>(std::max<std::uint64_t>(need, 1));
        if (floatLayout)
            Store.FloatTable.assign(static_cast<std::size_t>(traces) + 1, nullptr);
        else
            Store.IntTable.assign(static_cast<std::size_t>(traces) + 1, nullptr);
    } catch (const std::bad_alloc&) {
        Store.Clear();
        return;
    }

    // ReadTraceRecord leaves slot 0 alone, yet slot 0 is copied into each block, so it is zeroed
    // here.
    std::fill(TraceSamples.begin(), TraceSamples.begin() + n + 1, 0.0f);
    CancelRequested = false;
    const int interval = progressInterval(simple);
    for (int j = 1; j <= traces; ++j) {
        ReadTraceRecord(f, TraceSamples, n);
        unsigned char* block = Store.Memory.get() + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(Store.BlockSize);
        std::memcpy(block, &CurrentTraceHeader, StoredHeaderBytes);
        std::memset(block + StoredHeaderBytes, 0, sizeof(TraceHeader) - StoredHeaderBytes);
        auto* header = reinterpret_cast<TraceHeader*>(block);
        header->SamplesInTrace = SamplesPerTrace;
        unsigned char* slots = block + sizeof(TraceHeader);
        if (floatLayout) {
            // Slots begin at byte 154, not a multiple of 4, hence the byte copy.
            std::memcpy(slots, TraceSamples.data(), 4 * static_cast<std::size_t>(n + 1));
            Store.FloatTable[static_cast<std::size_t>(j)] = reinterpret_cast<FloatTraceImage*>(block);
        } else {
            for (int i = 0; i <= n; ++i) {
                const std::int16_t v = SampleToInt16(TraceSamples[static_cast<std::size_t>(i)]);
                std::memcpy(slots + 2 * static_cast<std::size_t>(i), &v, 2);
            }
            Store.IntTable[static_cast<std::size_t>(j)] = reinterpret_cast<TraceImage*>(block);
        }
        if (ShowProgress && j % interval == 0)
            ProgressReplaceLine(StatusLineIndex, "reading data into RAM - trace no: " + std::to_string(j) + " of " +
                                                     std::to_string(traces) + " traces");
        if (CancelAfterStep(j)) {
            Store.Clear();
            return;
        }
    }
    Loaded = true;
}

} // namespace

void TraceStore::Clear()
{
    // The table entries point into Memory, so they go together with it; BlockSize keeps its last
    // value.
    IntTable.clear();
    FloatTable.clear();
    Memory.reset();
}

bool ConfirmMemoryNeed(std::uint64_t bytes, const char* Unit, std::uint64_t Divisor)
{
    const double limit = std::nearbyint(0.8 * static_cast<double>(PhysicalMemoryBytes()));
    if (static_cast<double>(bytes) <= limit) return true;
    // The division rounds down: 41580000 bytes are shown as 40605 kybte. A Divisor of 0 counts as
    // 1.
    return ShowMessageDialog(MessageKind::Confirmation,
                             "needed memory of " + std::to_string(bytes / std::max<std::uint64_t>(Divisor, 1)) + Unit +
                                 " exceeds 80 % of physical memory - do you want to proceed nevertheless?",
                             mbYes | mbNo) == mbYes;
}

void LoadDataIntoMemory(const std::string& FileName, bool& Loaded, TraceStore& Store, bool ShowProgress)
{
    load(FileName, Loaded, Store, ShowProgress, false);
}

void LoadDataIntoMemorySimple(const std::string& FileName, bool& Loaded, TraceStore& Store, bool ShowProgress)
{
    load(FileName, Loaded, Store, ShowProgress, true);
}
