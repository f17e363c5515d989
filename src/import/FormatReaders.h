#pragma once
// The contract between the conversion driver and the readers of the foreign recording
// formats. One conversion (ConvertImportFiles) creates one ImportRunState and hands it by
// reference to every reader it calls: the header step once per input file before the first
// trace, the trace step once per trace. Readers fill the program-wide header variables
// (FileHeaderState) and the current trace (CurrentTraceHeader with TraceSamples from index
// 1); the driver writes them with the shared writers.
//
// Per input file the driver
//   1. sets StartTime := 0, ScanCounter := 0, clears the processing history and puts the
//      profile-direction start and end back to their values at the start of the run;
//   2. opens the input: binary formats as InputFile (byte file, at byte 0) at the path that
//      the reader's inputPath gives; text formats through their own reader;
//   3. calls readHeader;
//   4. limits the header: SamplesPerTrace of 65001 or more becomes 65000, TimeRange :=
//      SamplesPerTrace x TimeIncrement, a ChannelCount outside 1..8 becomes 1;
//   5. runs the trace loop while the input has data and no Cancel was asked for:
//      TraceCounter and ScanCounter + 1; the trace header's marker, receiver x, y, z and
//      TimeCollect := 0 (every other field keeps the previous trace's value unless the reader
//      sets it); readTrace; the trace is post-processed and written.
//
// A reader never shows a second message for a failure the driver reports, and never touches
// the driver's files (the outputs and the report).
//
// Adding a format: one reader class in src/import/readers/, registered with one line in the
// format table of ConversionDriver.cpp.

#include "base/PairCommits.h"
#include "base/RecordFile.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// How a header step ended.
enum class HeaderStepResult {
    Ok,
    // The input or one of its side files cannot be opened (the reader showed the message):
    // no further input file is converted; the outputs finished so far stay.
    EndFileLoop,
    // The reader refused the file (message shown, the reason given to RefuseForeignFile): the
    // file gives no traces, the report names it, and the run goes on with the next file
    // (ImportFailed is set at the end); outputs finished or combined so far stay.
    Failed,
};

// How a trace step ended.
enum class TraceStepResult {
    // TraceSamples[1..SamplesPerTrace] and the trace header hold the next trace.
    Trace,
    // The record read holds no trace of the output (the reader may have read past it).
    NoTrace,
    // The input ended inside this trace, or a read failed (IOResult tells which): the trace
    // is not written and the file ends with the traces written before it.
    InputError,
    // The reader refused the file (message shown): the run ends with ImportFailed.
    Failed,
};

// How the driver opens an input.
enum class ImportInputKind {
    Binary, // InputFile, a byte file
    Text,   // the reader opens and reads its text file itself
    None,   // nothing to open (the bitmap import)
};

// Where the traces of a multichannel input go when every channel has an output of its own.
enum class ChannelRouting {
    TraceOrder,    // the channels follow each other trace by trace: (TraceCounter - 1) mod ChannelCount
    NamedByReader, // the reader names the channel of each trace (ImportRunState::TraceChannel)
    PairPerRecord, // one record gives channel 0 in TraceSamples and channel 1 in TraceSamples2
};

inline constexpr int MaxImportChannels = 8;
// Raw values of one trace that the run state holds in every coding.
inline constexpr std::size_t MaxRawTraceValues = 65536;

// The working state of one conversion, shared by the driver and the readers. It lives from
// the start to the end of the run; the counters are reset per output file, the per-file
// values per input file, and a value a reader leaves here is still there for its trace steps
// and for the next input file of the run.
struct ImportRunState {
    ImportRunState();

    RecordFile InputFile;      // the current binary input, a byte file
    std::int64_t InputBytes = 0; // its size when it was opened (the input does not change while it is read)
    std::string InputFilePath; // the input file being converted

    int FormatCode = 0;
    int InputSampleCount = 0;  // samples per trace as stored in the input
    int ChannelCount = 1;      // channels stored trace by trace in turn
    // Coding of the samples for decoders shared by several formats: 0 unsigned 16-bit, 1
    // signed 32-bit, 2 floating 16-bit groups, 3 format-specific.
    int InputSampleCode = 0;
    int TraceCounter = 0;      // traces taken from the input since the current output began
    int ScanCounter = 0;       // input records consumed since the current output began
    std::int16_t TraceMarkerCode = 0;
    bool EndOfInput = false;
    int FileIndex = 0;         // 1-based position of the input among the chosen files
    std::int64_t DataStartOffset = 0;
    std::int64_t TracesInFile = 0;
    int WrittenTraceCount = 0; // traces written to the current output
    bool SplitPending = false; // the output was closed at MaxTracesPerFile; the input goes on
    // Per channel of a multichannel input: samples per trace and bits per sample.
    std::array<std::uint16_t, MaxImportChannels> ChannelSamples{};
    std::array<std::uint16_t, MaxImportChannels> ChannelBitsPerSample{};
    // Channel (0-based) whose output receives the trace, for readers that name it.
    int TraceChannel = 0;

    // Values of the SEG-2 trace descriptor last read (ReadSeg2TraceDescriptor). The text
    // readers take the ensemble number, delay and shot and receiver x of their traces from
    // here too; every conversion starts them at 0 (descaling factor and stack at 1).
    std::int32_t Seg2DataBlockSize = 0; // bytes of the trace's data block
    float Seg2Delay = 0.0f;             // milliseconds
    float Seg2SourceX = 0.0f, Seg2SourceY = 0.0f, Seg2SourceZ = 0.0f;
    float Seg2ReceiverX = 0.0f, Seg2ReceiverY = 0.0f, Seg2ReceiverZ = 0.0f;
    float Seg2MidpointX = 0.0f;
    float Seg2DescalingFactor = 1.0f;
    float Seg2Stack = 1.0f;
    int Seg2LineId = 0;
    int Seg2ChannelNumber = 0;
    int Seg2Colour = 0;
    int Seg2FileNumber = 0; // from the digits of the file name

    // One trace's raw bytes: ReadRawBytes grows it to what a reader asks for (a run over short
    // traces never holds room for the longest). Not cleared: every reader reads into it what
    // it then takes.
    ByteBlock RawBuffer;
};

// A reader of one foreign format (or of a family of formats sharing one code).
class FormatReader {
public:
    virtual ~FormatReader() = default;

    virtual ImportInputKind inputKind() const { return ImportInputKind::Binary; }
    // The time increment and the sample count come from the import window (the input has no
    // header giving them): the driver does not clear TimeIncrement at the start of a run.
    virtual bool timeIncrementFromWindow() const { return false; }
    // One recording is kept in several files (header and data): of the chosen names only one
    // per recording is converted.
    virtual bool recordingInSeveralFiles() const { return false; }
    // A long recording is split into outputs of at most MaxTracesPerFile traces.
    virtual bool splitsAtMaxTracesPerFile() const { return false; }
    // With ChannelCount >= 2 every channel goes into an output of its own, routed so.
    virtual bool writesChannelOutputs() const { return false; }
    virtual ChannelRouting channelRouting() const { return ChannelRouting::TraceOrder; }
    // The trace count of an output is the count of records written (readers that give
    // several channels per record), not the traces taken over the channels.
    virtual bool countsWrittenRecords() const { return false; }
    // The trace headers' receiver x and y are positions the recording states: the line of an
    // output converted from one recording follows them.
    virtual bool recordsReceiverPositions() const { return false; }
    // The trace headers' receiver x and y are GPS positions of a track in a grid (eastings and
    // northings, not degrees): the line of an output converted from one recording runs along
    // that track, unless the user typed the line.
    virtual bool recordsGpsTrack() const { return false; }
    // The samples are multiplied by the import window's factor ImportAmplitudeFactor
    // ("scaling:"), as the format and the options chosen for it read them; a factor of 0 would
    // make every sample 0.
    virtual bool appliesAmplitudeFactor() const { return false; }

    // Once per run, before the first input: run-wide preparations (settings taken from the
    // window, scans over all inputs).
    virtual void startRun(ImportRunState&) {}
    // The file the driver opens as the input for a chosen file (a header file may be chosen
    // for a recording whose data lie beside it).
    virtual std::string inputPath(const std::string& chosenPath) const { return chosenPath; }
    // Side files and the file header of the current input (opened by the driver).
    virtual HeaderStepResult readHeader(ImportRunState& run) = 0;
    // Before the output of channel c (0-based) is created: the header values of that channel
    // (its sample count and time range where the channels differ).
    virtual HeaderStepResult prepareChannel(ImportRunState&, int /*channel*/) { return HeaderStepResult::Ok; }
    // The next trace of the input.
    virtual TraceStepResult readTrace(ImportRunState& run) = 0;
    // After the header of a finished single output was stored (not at a split): moves the
    // header's coordinates; true when they changed and the header is to be stored again.
    virtual bool adjustFinishedHeader(ImportRunState&) { return false; }
    // The files the reader wrote beside the output `outputPath` (each complete, under a work
    // name in the output's folder) that take their names with the output's pair as one unit;
    // asked when the output is put in place. The driver owns them from then on (it removes
    // those not put in place).
    virtual std::vector<FileToPutInPlace> outputCompanions(ImportRunState&, const std::string& /*outputPath*/)
    {
        return {};
    }
    // Closes the files the reader opened itself (the driver closes InputFile), when an input
    // is done or abandoned.
    virtual void abortInput(ImportRunState&) {}
    // After the last input, on every way out of the run, with the last output completed
    // (empty when none): whole-file work on it; failed set when that fails.
    virtual void finishRun(ImportRunState&, const std::string& /*lastOutput*/, bool& /*failed*/) {}
    // After the last input, on every way out of the run: what the run changed that must be
    // put back (settings taken from the window), side outputs closed.
    virtual void endRun(ImportRunState&) {}
};

// Reads count bytes of the input at its position into the run's raw buffer (after offset
// bytes of it); false when fewer came (IOResult then tells why).
bool ReadRawBytes(ImportRunState& run, std::size_t offset, std::size_t count);
// The next count bytes of the input, moving past them: straight from the input's read block
// where they lie whole in it, else read into RawBuffer; null when the input ends before them.
// The bytes stay valid until the next read of the input.
const std::uint8_t* TakeRawBytes(ImportRunState& run, std::size_t count);
// Moves the input past count bytes (count <= 0: nothing).
void SkipInputBytes(ImportRunState& run, std::int64_t count);
// The first count values of a reader's own trace buffer, which grows (never shrinks) to the
// longest trace read: a buffer sized and cleared for the longest trace possible would cost
// every conversion of short traces its clearing. Values beyond those a reader put there are
// not to be read.
template <typename T> T* TraceBufferOf(std::vector<T>& buffer, std::size_t count)
{
    if (buffer.size() < count || buffer.empty()) buffer.resize(count > 0 ? count : 1);
    return buffer.data();
}
// Moves the input past count bytes of the current trace (the values beyond those converted);
// false, with IoReadPastEnd, when the trace runs past the end of the input (its size as it was
// opened: no system call per trace).
bool SkipTraceBytes(ImportRunState& run, std::int64_t count);
// The trace header of a record that states no position: trace number := TraceCounter, samples
// := SamplesPerTrace, field record 0, ensemble 1, the spare integers 0, the marker, time delay
// 0, distance and every coordinate 0.
void FillPlainTraceHeader(const ImportRunState& run, std::int16_t marker);
