// Throughput of the conversion driver: a 1 GiB "FREE 32BIT FP" recording (512 samples per
// trace, 256-byte trace headers) converted into a format-3 data file pair, big-endian SEG-Y
// files of IBM and of IEEE floats of the same size and values, and a "MALA RD3" recording (512
// 16-bit samples per trace, ".RAD" header beside it) converted into a format-2 pair, and a SEG-2
// file of 16383 traces of 16369 IEEE singles (data format code 4, descriptor blocks with the
// usual strings) converted into a format-3 pair. Each is set
// beside, in the same run and on the same file (page cache warm):
//   PlainRead...        `cat file > /dev/null`;
//   PlainCopy           `cp` of the file: reading it and writing its bytes once;
//   PlainCopySynced     `cp` and `sync` of the copy: also flushing them to the disk, as every
//                       conversion flushes its outputs before it gives them their names;
//   ReferenceSegy...    a minimal serial converter of the SEG-Y files (ReferenceConverter.h:
//                       1 MiB reads, the same decoding, 1 MiB writes, fsync and rename);
//   SegyioRead...       segyio (python3) reading the same SEG-Y file's traces in chunks of
//                       4096 into arrays of floats (where Debian's python3-segyio is installed).
// MB/s count the bytes of the input. Every conversion writes its outputs anew, as a first import
// does. The time ratios are printed at the end (a ratio of 2 is half the throughput of the
// reference). A SEG-Y line with map positions converted into "old 16 bit integer" with "calculate
// distancies" is set beside the same conversion without the distances and beside the same two
// into "new 16 bit integer". The files lie in a folder of the system's temporary folder, deleted at the end.

#include "base/ByteOrder.h"
#include "base/ImportNames.h"
#include "base/SharedState.h"
#include "import/ConversionDriver.h"
#include "import/ImportState.h"
#include "platform/MessageDialogs.h"

#include "BenchFiles.h"
#include "ReferenceConverter.h"

#include <benchmark/benchmark.h>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int Samples = 512;
constexpr int TraceHeaderBytes = 256;
const std::int64_t InputBytes = BenchSize(std::int64_t(1) << 30, std::int64_t(1) << 20);
constexpr std::int64_t TraceBytes = TraceHeaderBytes + 4 * Samples;

using bench_files::Folder;

std::string inputFile() { return (Folder() / "LINE.F32").string(); }

// The recording: whole traces up to 1 GiB.
void writeInput()
{
    if (std::filesystem::exists(inputFile())) return;
    std::filesystem::create_directories(Folder());
    std::vector<char> trace(static_cast<std::size_t>(TraceBytes), 0);
    std::ofstream f(inputFile(), std::ios::binary);
    for (std::int64_t k = 0; k < InputBytes / TraceBytes; ++k) {
        for (int i = 0; i < Samples; ++i) {
            const float v = static_cast<float>((k + i) % 200 - 100) * 0.25f;
            std::memcpy(trace.data() + TraceHeaderBytes + 4 * i, &v, 4);
        }
        f.write(trace.data(), static_cast<std::streamsize>(trace.size()));
    }
}

std::int64_t inputSize() { return static_cast<std::int64_t>(std::filesystem::file_size(inputFile())); }

std::string ramacFile() { return (Folder() / "RAMAC.RD3").string(); }
constexpr std::int64_t RamacTraceBytes = 2 * Samples;

// The RAMAC recording: whole traces up to 1 GiB and its ".RAD" header.
void writeRamacInput()
{
    if (std::filesystem::exists(ramacFile())) return;
    std::filesystem::create_directories(Folder());
    std::ofstream((Folder() / "RAMAC.RAD").string(), std::ios::binary)
        << "SAMPLES:" << Samples << "\r\nFREQUENCY:1000\r\n";
    std::vector<std::int16_t> trace(Samples);
    std::ofstream f(ramacFile(), std::ios::binary);
    for (std::int64_t k = 0; k < InputBytes / RamacTraceBytes; ++k) {
        for (int i = 0; i < Samples; ++i)
            trace[static_cast<std::size_t>(i)] = static_cast<std::int16_t>((k * 7 + i * 13) % 4000 - 2000);
        f.write(reinterpret_cast<const char*>(trace.data()), static_cast<std::streamsize>(RamacTraceBytes));
    }
}

std::int64_t ramacSize() { return static_cast<std::int64_t>(std::filesystem::file_size(ramacFile())); }

// The SEG-2 recording (written by writeSeg2 below).
std::string seg2File() { return (Folder() / "SHOT.SG2").string(); }

void report(benchmark::State& state, std::int64_t bytes) { bench_files::ReportMegabytes(state, bytes); }

void settings()
{
    const std::string dir = Folder().string();
    ImportSourceDirectory = dir;
    RawDataDirectory = dir;
    ProjectDirectory = dir;
    ChosenInputFileNames = {"LINE.F32"};
    ChosenInputFileCount = 1;
    ConversionSequence = "no";
    FileNameSpecification = "original name";
    ImportInputFormat = "FREE 32BIT FP";
    TimeDimension = "ns";
    DistanceDimension = "METER";
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 0.0;
    XEnd = 100.0;
    TimeIncrement = 0.1f;
    SamplesPerTrace = Samples;
    SampleFormat = 3;
    FileHeaderSize = 0;
    TraceHeaderSize = TraceHeaderBytes;
    SwapBytes = false;
    // The import window's "scaling:" of a first import: the samples as recorded.
    ImportAmplitudeFactor = 1.0f;
    CheckExistingFiles = false;
}

void PlainRead(benchmark::State& state)
{
    writeInput();
    bench_files::CatFile(state, inputFile());
}

std::string mapLineFile();

// Removes what an earlier conversion wrote, so that every run writes its files anew as a
// first import does.
void removeOutputs()
{
    for (const auto& e : std::filesystem::directory_iterator(Folder()))
        if (e.path() != inputFile() && e.path().extension() != ".SGY" && e.path() != ramacFile() &&
            e.path().extension() != ".RAD" && e.path() != seg2File() && e.path() != mapLineFile())
            std::filesystem::remove(e.path());
}

// The conversion of the input format `formatCode` as `setUp` chooses it over the settings of a
// first import, once per iteration, each writing its outputs anew; false (the run an error)
// when one fails.
bool convertEach(benchmark::State& state, int formatCode, const std::function<void()>& setUp)
{
    for (auto _ : state) {
        state.PauseTiming();
        removeOutputs();
        state.ResumeTiming();
        settings();
        setUp();
        bool failed = true;
        ConvertImportFiles(ImportTraceLimit, failed, formatCode);
        if (failed) {
            state.SkipWithError("the conversion failed");
            return false;
        }
    }
    return true;
}

// A plain copy of a file (`cp`), and with `sync` of the copy: the cost of writing the bytes once
// and of flushing them, for comparison.
void copyFile(benchmark::State& state, const std::string& file, bool synced)
{
    const std::string copy = (Folder() / "COPY.BIN").string();
    std::string command = "cp '" + file + "' '" + copy + "'";
    if (synced) command += " && sync '" + copy + "'";
    for (auto _ : state) {
        state.PauseTiming();
        removeOutputs();
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("cp failed");
    }
    removeOutputs();
    report(state, static_cast<std::int64_t>(std::filesystem::file_size(file)));
}

void PlainCopy(benchmark::State& state)
{
    writeInput();
    copyFile(state, inputFile(), false);
}

void PlainCopySynced(benchmark::State& state)
{
    writeInput();
    copyFile(state, inputFile(), true);
}

void ConvertFree32BitFloat(benchmark::State& state)
{
    writeInput();
    if (!convertEach(state, 42, [] {})) return;
    report(state, inputSize());
    state.counters["traces/s"] = benchmark::Counter(
        static_cast<double>(inputSize() / TraceBytes * static_cast<std::int64_t>(state.iterations())),
        benchmark::Counter::kIsRate);
}

// A big-endian SEG-Y file of whole traces up to 1 GiB, with samples of code 1 (IBM floats) or
// code 5 (IEEE floats), the same values as the FREE file.
std::string segyFile(int code) { return (Folder() / (code == 1 ? "LINEIBM.SGY" : "LINEIEEE.SGY")).string(); }

void put16(std::vector<char>& b, std::size_t at, int v)
{
    b[at] = static_cast<char>(v >> 8);
    b[at + 1] = static_cast<char>(v);
}

// The text and binary file headers of a SEG-Y file of `Samples` samples of 0.1 ms a trace in the
// data format `code`.
std::vector<char> segyFileHeader(int code)
{
    std::vector<char> head(3600, 0x40);
    std::fill(head.begin() + 3200, head.end(), 0);
    put16(head, 3216, 100); // 0.1 ms
    put16(head, 3220, Samples);
    put16(head, 3224, code);
    return head;
}

// The import window's set-up of the big-endian SEG-Y file `file` with its file header (IBM
// floats where `ibm`).
void segySettings(const std::string& file, bool ibm)
{
    ChosenInputFileNames = {std::filesystem::path(file).filename().string()};
    ImportInputFormat = "SEGY";
    SwapBytes = true;
    IEEEBooleanChecked = ibm;
    TimeIncrement = 0.0f;
}

void writeSegy(int code)
{
    if (std::filesystem::exists(segyFile(code))) return;
    std::filesystem::create_directories(Folder());
    const std::vector<char> head = segyFileHeader(code);
    std::ofstream f(segyFile(code), std::ios::binary);
    f.write(head.data(), static_cast<std::streamsize>(head.size()));
    constexpr std::int64_t SegyTraceBytes = 240 + 4 * Samples;
    std::vector<char> trace(static_cast<std::size_t>(SegyTraceBytes), 0);
    put16(trace, 114, Samples);
    put16(trace, 116, 100);
    for (std::int64_t k = 0; k < (InputBytes - 3600) / SegyTraceBytes; ++k) {
        for (int i = 0; i < Samples; ++i) {
            const float v = static_cast<float>((k + i) % 200 - 100) * 0.25f;
            std::uint8_t raw[4];
            if (code == 1) {
                DoubleToIbmBytes(v, raw);
            } else {
                const std::uint32_t bits = __builtin_bswap32(std::bit_cast<std::uint32_t>(v));
                std::memcpy(raw, &bits, 4);
            }
            std::memcpy(trace.data() + 240 + 4 * i, raw, 4);
        }
        f.write(trace.data(), static_cast<std::streamsize>(trace.size()));
    }
}

// Conversions of the SEG-Y files as the import window sets them up for a SEG-Y file with its
// file header; the same file read by `cat` just before sets the reference.
void PlainReadSegy(benchmark::State& state, int code)
{
    writeSegy(code);
    bench_files::CatFile(state, segyFile(code));
}

void ConvertSegy(benchmark::State& state, int code)
{
    writeSegy(code);
    if (!convertEach(state, 20, [code] { segySettings(segyFile(code), code == 1); })) return;
    report(state, static_cast<std::int64_t>(std::filesystem::file_size(segyFile(code))));
}

void PlainCopySyncedSegy(benchmark::State& state, int code)
{
    writeSegy(code);
    copyFile(state, segyFile(code), true);
}

// The reference converter on the same file, writing its output anew each time.
void ReferenceSegy(benchmark::State& state, int code)
{
    writeSegy(code);
    const std::string out = (Folder() / "REFERENCE.BIN").string();
    for (auto _ : state) {
        state.PauseTiming();
        removeOutputs();
        state.ResumeTiming();
        if (!reference_converter::ConvertSegy(segyFile(code), out, Samples, code == 1))
            state.SkipWithError("the reference conversion failed");
    }
    removeOutputs();
    report(state, static_cast<std::int64_t>(std::filesystem::file_size(segyFile(code))));
}

// segyio reading every trace of the file in chunks.
void SegyioRead(benchmark::State& state, int code)
{
    writeSegy(code);
    const std::string command =
        "/usr/bin/python3 -c \"import segyio, sys\n"
        "with segyio.open(sys.argv[1], ignore_geometry=True) as f:\n"
        "    n = f.tracecount\n"
        "    s = 0.0\n"
        "    for i in range(0, n, 4096): s += float(f.trace.raw[i:min(i + 4096, n)][:, 1].sum())\n"
        "\" '" + segyFile(code) + "'";
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("segyio failed (python3-segyio installed?)");
    report(state, static_cast<std::int64_t>(std::filesystem::file_size(segyFile(code))));
}

// A SEG-Y line of 16-bit samples (code 3) with map positions in its trace headers (coordinate
// scalar -100: centimetres; x = 556000 m + 0.25 m a trace, y = 5140000 m), as a surveyed radar
// or seismic line arrives; 20,000 traces of 512 samples.
const std::int64_t MapLineTraces = BenchSize(20000, 64);
std::string mapLineFile() { return (Folder() / "MAPLINE.SGY").string(); }

void put32(std::vector<char>& b, std::size_t at, std::int32_t v)
{
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}

void writeMapLine()
{
    if (std::filesystem::exists(mapLineFile())) return;
    std::filesystem::create_directories(Folder());
    const std::vector<char> head = segyFileHeader(3);
    std::ofstream f(mapLineFile(), std::ios::binary);
    f.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::vector<char> trace(static_cast<std::size_t>(240 + 2 * Samples), 0);
    put16(trace, 114, Samples);
    put16(trace, 116, 100);
    put16(trace, 70, -100);
    for (std::int64_t k = 0; k < MapLineTraces; ++k) {
        put32(trace, 0, static_cast<std::int32_t>(k + 1));
        const auto x = static_cast<std::int32_t>(55600000 + 25 * k);
        put32(trace, 72, x);
        put32(trace, 76, 514000000);
        put32(trace, 80, x);
        put32(trace, 84, 514000000);
        for (int i = 0; i < Samples; ++i) put16(trace, 240 + 2 * std::size_t(i), static_cast<int>((k * 7 + i * 13) % 4000) - 2000);
        f.write(trace.data(), static_cast<std::streamsize>(trace.size()));
    }
}

void PlainCopySyncedMapLine(benchmark::State& state)
{
    writeMapLine();
    copyFile(state, mapLineFile(), true);
}

// The map line converted into `format` ("old 16 bit integer" 0 or "new 16 bit integer" 2), with
// "calculate distancies" or without. In the new format the distances rewrite the output once,
// beside it. In the old format the trace headers are held beside the output at full precision
// (a pair of one sample a trace) while the distances are summed, and go back into the output's
// records in place: one pass over the output to take them, one to put them back, with the
// changed headers of a block written together. The extra of the old format's distances
// (ConvertMapLineOldDistances - ConvertMapLineOld) is to stay near that of the new format's
// (ConvertMapLineNewDistances - ConvertMapLineNew). Medians of 24 runs (4 processes x 6
// repetitions, alternated with the earlier build; two such runs, 1-minute load 2.9 of 8 cores):
//   old 53 - 61 ms, old with distances 86 - 95 ms (extra 32 - 35 ms); new 64 - 72 ms, new with
//   distances 106 - 114 ms (extra 41 - 42 ms). The earlier build, which wrote the headers back
//   a record at a time (20,000 system calls), side by side: old 52 - 57 ms, old with distances
//   130 - 155 ms (extra 78 - 98 ms).
void ConvertMapLine(benchmark::State& state, int format, bool distances)
{
    writeMapLine();
    const bool converted = convertEach(state, 20, [format, distances] {
        segySettings(mapLineFile(), false);
        SampleFormat = format;
        CalculateDistanciesEnabled = distances;
        CalculateDistanciesChecked = distances;
    });
    if (!converted) return;
    CalculateDistanciesEnabled = true;
    CalculateDistanciesChecked = false;
    report(state, static_cast<std::int64_t>(std::filesystem::file_size(mapLineFile())));
}

void ConvertMapLineOld(benchmark::State& state) { ConvertMapLine(state, 0, false); }
void ConvertMapLineOldDistances(benchmark::State& state) { ConvertMapLine(state, 0, true); }
void ConvertMapLineNew(benchmark::State& state) { ConvertMapLine(state, 2, false); }
void ConvertMapLineNewDistances(benchmark::State& state) { ConvertMapLine(state, 2, true); }

void ReferenceSegyIbm(benchmark::State& state) { ReferenceSegy(state, 1); }
void ReferenceSegyIeee(benchmark::State& state) { ReferenceSegy(state, 5); }
void SegyioReadIbm(benchmark::State& state) { SegyioRead(state, 1); }
void SegyioReadIeee(benchmark::State& state) { SegyioRead(state, 5); }
void PlainReadSegyIbm(benchmark::State& state) { PlainReadSegy(state, 1); }
void PlainCopySyncedSegyIbm(benchmark::State& state) { PlainCopySyncedSegy(state, 1); }
void PlainCopySyncedSegyIeee(benchmark::State& state) { PlainCopySyncedSegy(state, 5); }
void ConvertSegyIbm(benchmark::State& state) { ConvertSegy(state, 1); }
void PlainReadSegyIeee(benchmark::State& state) { PlainReadSegy(state, 5); }
void ConvertSegyIeee(benchmark::State& state) { ConvertSegy(state, 5); }

void PlainReadRd3(benchmark::State& state)
{
    writeRamacInput();
    bench_files::CatFile(state, ramacFile());
}

void PlainCopySyncedRd3(benchmark::State& state)
{
    writeRamacInput();
    copyFile(state, ramacFile(), true);
}

void ConvertRamacRd3(benchmark::State& state)
{
    writeRamacInput();
    const bool converted = convertEach(state, 8, [] {
        ChosenInputFileNames = {"RAMAC.RD3"};
        ImportInputFormat = "MALA RD3";
        SampleFormat = 2;
    });
    if (!converted) return;
    report(state, ramacSize());
    state.counters["traces/s"] = benchmark::Counter(
        static_cast<double>(ramacSize() / RamacTraceBytes * static_cast<std::int64_t>(state.iterations())),
        benchmark::Counter::kIsRate);
}

// The SEG-2 file: the file descriptor with its 16383 trace pointers (the most it holds), then
// per trace a descriptor block with the strings of a seismograph's traces and the samples.
const int Seg2Traces = BenchSize(16383, 16);
const int Seg2Samples = BenchSize(16369, 64);

template <typename T> void putLE(std::vector<char>& b, std::size_t at, T v)
{
    if (b.size() < at + sizeof v) b.resize(at + sizeof v);
    std::memcpy(b.data() + at, &v, sizeof v);
}

std::vector<char> seg2Descriptor(int trace)
{
    std::vector<char> b(32, 0);
    putLE(b, 0, std::uint16_t(0x4422));
    putLE(b, 4, std::int32_t(4 * Seg2Samples));
    putLE(b, 8, std::int32_t(Seg2Samples));
    b[12] = 4;
    for (const std::string& text : {"CHANNEL_NUMBER " + std::to_string(trace), std::string("DELAY 0.000"),
                                    std::string("DESCALING_FACTOR 1.0"), std::string("SAMPLE_INTERVAL 0.000125"),
                                    "RECEIVER_LOCATION " + std::to_string(trace) + ".0",
                                    std::string("SOURCE_LOCATION 0.0")}) {
        putLE(b, b.size(), static_cast<std::uint16_t>(text.size() + 3));
        b.insert(b.end(), text.begin(), text.end());
        b.push_back(0);
    }
    b.resize((b.size() + 2 + 3) / 4 * 4, 0);
    putLE(b, 2, static_cast<std::uint16_t>(b.size()));
    return b;
}

void writeSeg2()
{
    if (std::filesystem::exists(seg2File())) return;
    std::filesystem::create_directories(Folder());
    std::vector<char> head(32 + 4 * Seg2Traces + 2, 0);
    putLE(head, 0, std::uint16_t(0x3A55));
    putLE(head, 2, std::uint16_t(1));
    putLE(head, 4, static_cast<std::uint16_t>(4 * Seg2Traces));
    putLE(head, 6, static_cast<std::uint16_t>(Seg2Traces));
    head[8] = 1;
    std::uint32_t at = static_cast<std::uint32_t>(head.size());
    for (int t = 1; t <= Seg2Traces; ++t) {
        putLE(head, 32 + 4 * std::size_t(t - 1), at);
        at += static_cast<std::uint32_t>(seg2Descriptor(t).size() + 4 * std::size_t(Seg2Samples));
    }
    std::ofstream f(seg2File(), std::ios::binary);
    f.write(head.data(), static_cast<std::streamsize>(head.size()));
    std::vector<float> data(Seg2Samples);
    for (int t = 1; t <= Seg2Traces; ++t) {
        const std::vector<char> d = seg2Descriptor(t);
        for (int i = 0; i < Seg2Samples; ++i) data[std::size_t(i)] = static_cast<float>((t + i) % 200 - 100) * 0.25f;
        f.write(d.data(), static_cast<std::streamsize>(d.size()));
        f.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(4 * std::size_t(Seg2Samples)));
    }
}

std::int64_t seg2Size() { return static_cast<std::int64_t>(std::filesystem::file_size(seg2File())); }

void PlainReadSeg2(benchmark::State& state)
{
    writeSeg2();
    bench_files::CatFile(state, seg2File());
}

void PlainCopySyncedSeg2(benchmark::State& state)
{
    writeSeg2();
    copyFile(state, seg2File(), true);
}

void ConvertSeg2Floats(benchmark::State& state)
{
    writeSeg2();
    const bool converted = convertEach(state, 21, [] {
        ChosenInputFileNames = {"SHOT.SG2"};
        ImportInputFormat = "SEG2";
        TimeDimension = "ms";
        ControlFormatFlag = false;
    });
    if (!converted) return;
    report(state, seg2Size());
    state.counters["traces/s"] = benchmark::Counter(static_cast<double>(Seg2Traces) * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}

} // namespace

void inSeconds(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime(); }

BENCHMARK(PlainRead)->Apply(inSeconds);
BENCHMARK(PlainCopy)->Apply(inSeconds);
BENCHMARK(PlainCopySynced)->Apply(inSeconds);
BENCHMARK(ConvertFree32BitFloat)->Apply(inSeconds);
BENCHMARK(PlainReadSegyIbm)->Apply(inSeconds);
BENCHMARK(PlainCopySyncedSegyIbm)->Apply(inSeconds);
BENCHMARK(ReferenceSegyIbm)->Apply(inSeconds);
BENCHMARK(ConvertSegyIbm)->Apply(inSeconds);
BENCHMARK(PlainReadSegyIeee)->Apply(inSeconds);
BENCHMARK(PlainCopySyncedSegyIeee)->Apply(inSeconds);
BENCHMARK(ReferenceSegyIeee)->Apply(inSeconds);
BENCHMARK(ConvertSegyIeee)->Apply(inSeconds);
BENCHMARK(PlainReadRd3)->Apply(inSeconds);
BENCHMARK(PlainCopySyncedRd3)->Apply(inSeconds);
BENCHMARK(ConvertRamacRd3)->Apply(inSeconds);
BENCHMARK(PlainReadSeg2)->Apply(inSeconds);
BENCHMARK(PlainCopySyncedSeg2)->Apply(inSeconds);
BENCHMARK(ConvertSeg2Floats)->Apply(inSeconds);
BENCHMARK(PlainCopySyncedMapLine)->Apply(inSeconds);
BENCHMARK(ConvertMapLineOld)->Apply(inSeconds);
BENCHMARK(ConvertMapLineOldDistances)->Apply(inSeconds);
BENCHMARK(ConvertMapLineNew)->Apply(inSeconds);
BENCHMARK(ConvertMapLineNewDistances)->Apply(inSeconds);

int main(int argc, char** argv)
{
    bench_files::PrintMessages();
    // segyio's read is measured where Debian's python3-segyio is installed.
    if (std::system("/usr/bin/python3 -c 'import segyio' > /dev/null 2>&1") == 0) {
        benchmark::RegisterBenchmark("SegyioReadIbm", SegyioReadIbm)->Apply(inSeconds);
        benchmark::RegisterBenchmark("SegyioReadIeee", SegyioReadIeee)->Apply(inSeconds);
    } else {
        std::printf("python3-segyio is not installed: no ratios to segyio's read\n");
    }
    return bench_files::RunInFolder(argc, argv, [] { return true; },
                                    {{"ConvertFree32BitFloat", "PlainRead"},
                                     {"ConvertFree32BitFloat", "PlainCopySynced"},
                                     {"PlainCopy", "PlainRead"},
                                     {"PlainCopySynced", "PlainRead"},
                                     {"ConvertSegyIbm", "PlainReadSegyIbm"},
                                     {"ConvertSegyIbm", "PlainCopySyncedSegyIbm"},
                                     {"ConvertSegyIbm", "ReferenceSegyIbm"},
                                     {"ConvertSegyIbm", "SegyioReadIbm"},
                                     {"ConvertSegyIeee", "PlainReadSegyIeee"},
                                     {"ConvertSegyIeee", "PlainCopySyncedSegyIeee"},
                                     {"ConvertSegyIeee", "ReferenceSegyIeee"},
                                     {"ConvertSegyIeee", "SegyioReadIeee"},
                                     {"ConvertRamacRd3", "PlainReadRd3"},
                                     {"ConvertRamacRd3", "PlainCopySyncedRd3"},
                                     {"ConvertSeg2Floats", "PlainReadSeg2"},
                                     {"ConvertSeg2Floats", "PlainCopySyncedSeg2"},
                                     {"ConvertMapLineOld", "PlainCopySyncedMapLine"},
                                     {"ConvertMapLineOldDistances", "ConvertMapLineOld"},
                                     {"ConvertMapLineOldDistances", "ConvertMapLineNewDistances"},
                                     {"ConvertMapLineNewDistances", "ConvertMapLineNew"}});
}
