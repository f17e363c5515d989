#pragma once
// The in-memory trace store: all traces of a data file held as one block per trace, each a
// TraceHeader followed by sample slots 0..n in the int16 layout (156 + 2n bytes) or the float
// layout (158 + 4n bytes), n = min(SamplesPerTrace, 65000), addressed through tables indexed
// from 1. CopyTraceHeaderForFormat (TraceRecords.h) takes a trace out again. At most
// MaxTracesInMemory traces are loaded. Also the question every whole-profile array asks
// before it takes more than 80 % of the physical memory.

#include "base/TraceRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

inline constexpr int MaxTracesInMemory = 262144;

struct TraceStore {
    // Blocks 1..NumberOfTraces of one layout (entry 0 is null); the other table stays empty.
    std::vector<TraceImage*> IntTable;
    std::vector<FloatTraceImage*> FloatTable;
    int BlockSize = 0;
    std::unique_ptr<unsigned char[]> Memory; // the blocks, one after the other
    void Clear();
};

// True when `bytes` may be taken: at most 80 % of the physical memory, or the user answers Yes
// to "needed memory of <kB> kybte exceeds 80 % of physical memory - do you want to proceed
// nevertheless?" (Unit replaces " kybte" in the question, and the need is counted in units of
// Divisor bytes: 1048576 for " Mbyte").
bool ConfirmMemoryNeed(std::uint64_t bytes, const char* Unit = " kybte", std::uint64_t Divisor = 1024);

// Loads all traces of the data file of the current header into Store: the float layout for
// SampleFormat 1 and 3, else the int16 layout (samples rounded, halves to even). Loaded is
// false for an empty name, more than MaxTracesInMemory traces, too little memory (after the
// question), a file that cannot be opened, or a Cancel; Store is then empty. With
// ShowProgress every 500th trace rewrites status line StatusLineIndex with
// "reading data into RAM - trace no: <j> of <n> traces".
void LoadDataIntoMemory(const std::string& FileName, bool& Loaded, TraceStore& Store, bool ShowProgress);
// The same, always in the float layout, with progress every 50 traces (100 above 1000
// traces, 250 above 10000, 500 above 50000).
void LoadDataIntoMemorySimple(const std::string& FileName, bool& Loaded, TraceStore& Store, bool ShowProgress);
