#pragma once
// One run of the conversion driver (ConvertImportFiles): the steps of the run, of each input
// file, of the trace loop and of the outputs, sharing the run's state. The run is split by
// role into ConversionDriver.cpp (run, input files, traces) and ConversionOutputs.cpp
// (creating, finishing and continuing the outputs).

#include "state/HeaderFile.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/SinglePositions.h"
#include "import/FinishImport.h"
#include "import/FormatReaders.h"
#include "import/MultiComponents.h"
#include "import/PrecisePositions.h"

#include <array>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace conversion {

// How the start of a run ended.
enum class StartOutcome {
    Ok,
    Refused, // nothing to convert, or the user declined: nothing was started
    Failed,  // the run ends at once with ImportFailed
};

// How the conversion of one input file ended.
enum class FileOutcome {
    Next,       // go on with the next file
    EndLoop,    // no further file; the run ends as after its last file
    CommonExit, // a failure: the run ends at once
};

// The outputs are handed to the system in blocks of this size. The records are built in their
// place in the block, so the block need not stay in the processor cache for a second copy; a
// larger block means fewer hand-overs to the file's writer thread (each a wait for it to be
// scheduled on a busy machine), and blocks much larger than this were written more slowly.
inline constexpr std::size_t OutputWriteBuffer = 1u << 20;

// The largest magnitude a 16-bit output holds; larger samples are clipped to it.
inline constexpr float SixteenBitSampleLimit = 32760.0f;
// Positions of the progress bar per input file: the bar follows the bytes read within a file.
inline constexpr int ImportProgressPerFile = 1000;

// New names under which one conversion writes an output pair until it is complete: ".~new-"
// and eight random letters and digits (UniqueWorkName) before each file's extension, the same
// characters in both, so that the data file's work name and its header's follow the pair rule
// (a step that reads the work data file finds its header). Different at each call: two
// conversions of one output never share a work file; the writer makes it new (createNew), so a
// file or link planted at the name is never written through.
struct WorkNames {
    std::string data;
    std::string header;
};
WorkNames WorkNamesOf(const std::string& dataFileName, const std::string& headerFileName);

// The report's line for an output whose writing failed: its unfinished work file (workPath) is
// gone, and a file of the output's name from an earlier conversion stays as it was (the line
// says so, lest the user take it for lost).
std::string UnfinishedOutputNote(const std::string& outputPath, const std::string& workPath);

// The largest magnitude of n samples and whether any of them has a fraction (NaN counts as
// neither): what a 16-bit output would clip or round.
void ScanSixteenBitSamples(const float* v, int n, float& largest, bool& fraction);
// How many of n samples are not 0 and become 0 in a 16-bit output (magnitudes up to 0.5, which
// round to 0 with halves to even).
int SamplesRoundedToZero(const float* v, int n);

// The sequences that give every input file an output of its own; the others write all files
// into the output of the first.
bool IsLineSequence(const std::string& sequence);

// One output data file being written: a single output, or the output of one channel.
struct OutputFile {
    RecordFile file;
    std::string path;       // final data file name
    std::string headerPath; // final header file name
    std::string dataWork;   // this conversion's own names of both while they are written
    std::string headerWork;
    int samples = 0;        // samples per trace of this output
    int recordSize = 0;
    int records = 0;        // trace records written
    // The distance of each record as written, while the records were written front to back.
    std::vector<float> distances;
    bool distancesInOrder = true;
    // The receiver positions of those records (readers whose recordings state them).
    RecordedLinePositions positions;
    // Their coordinates as the reader gave them, where the record narrows them to single floats.
    std::vector<WrittenTracePosition> written;
    // The largest sample magnitude written (float outputs).
    float largest = 0.0f;
};

class Run {
public:
    Run(int maxTraces, int code, std::unique_ptr<FormatReader> reader);
    // The whole run; true when ImportFailed.
    bool run();

private:
    // Start and end of the run (ConversionDriver.cpp).
    StartOutcome startRun();
    void endRun(bool normalEnd);
    void commonExit();
    void reportEarlyEnd(bool loopEnded);

    // One input file and its traces (ConversionDriver.cpp).
    FileOutcome convertFile(int index);
    FileOutcome refuseFile(const std::string& reason);
    bool keepCombinedState();
    bool commitCombinedOutput();
    void checkSixteenBitRounding();
    void reportSixteenBitRounding();
    void checkPositionRounding();
    void reportPositionRounding();
    void takeChannelNumberFromName();
    bool openInput();
    FileOutcome traceLoop();
    bool writeTrace();
    bool writeTo(OutputFile& out, const FilterArray& samples);
    void abortImport();

    // The sequence "multi components" (MultiComponents.cpp).
    bool chooseComponents(FileOutcome& outcome);
    void takeComponent();
    bool writeComponents();

    // Outputs (ConversionOutputs.cpp).
    bool prepareOutput(bool continuing);
    bool openSingleOutput();
    bool openChannelOutputs();
    bool createOutput(OutputFile& out);
    bool outputIsAnInput(const std::string& dataFile);
    bool finishOutputs(bool atSplit);
    bool placeOriginDropouts(OutputFile& out);
    bool finishSingleOutput(bool atSplit);
    bool finishChannelOutputs(bool atSplit);
    bool commitOutput(OutputFile& out, int ownHeader);
    bool closeOutputFile(OutputFile& out);
    void discardOutputs();
    bool continueAfterSplit();
    void showImportProgress(bool withOutputLine);
    // The bar within the current input file: the share of its bytes read so far.
    void showFileProgress(std::int64_t bytesRead, std::int64_t fileBytes);
    // The current input file is done: the bar at its end.
    void fileProgressDone();
    bool applySequenceGeometry();
    void adjustLineGeometryForFile();
    void shiftChannel(int channel);

    // Report.
    void reportLine(const std::string& text);
    void writeReaderNotes();

    int tracesPerOutputUnit() const;
    bool isLastFile() const;
    bool channelOutputsWanted() const;

    ImportRunState run_;
    int maxTraces_;
    std::unique_ptr<FormatReader> reader_;
    bool failed_ = false;
    const std::string sequence_;
    int traceStep_ = 1;

    RecordFile report_;
    std::array<OutputFile, MaxImportChannels> outputs_;
    int outputCount_ = 0;         // outputs open: 0, 1, or one per channel
    bool channelOutputs_ = false; // the open outputs are channel outputs
    int outputSamples_ = 0;       // samples per trace of the open outputs (files they combine must agree)
    int outputFormat_ = 0;
    std::string lastOutput_;      // the last completed single output
    int completedOutputs_ = 0;
    int channelBaseProfile_ = 0; // profile number of channel 0
    int currentChannel_ = 0;     // channel whose coordinates the header state holds

    int fileIndex_ = 0;
    int convertedFiles_ = 0;      // files whose traces went into the outputs
    std::string originalNameBase_;
    std::int64_t tracesOfInput_ = 0; // traces taken from the current input since it began
    int scanDirectionCode_ = 0;
    bool readerStarted_ = false;
    bool cancelSeen_ = false;
    bool limitReached_ = false;
    std::string stopNote_;        // why the file loop ended early (report)
    // The replacements whose journals were left in the folder of the recordings after the start
    // of the run settled what killed runs had left there (InterruptedCommitsIn).
    std::vector<std::string> commitsLeft_;
    bool showOutput_ = true;      // a finished single output is shown in the main window
    bool finishingAtSplit_ = false; // the single output being finished ends at a split
    bool outputSplit_ = false;      // the input of the open output went on into a further one

    // An output that combines files, as it stood after its last complete input: its length,
    // counters and header state (a failure later in the run commits it so).
    bool combinedKept_ = false;
    std::int64_t keptBytes_ = 0;
    int keptTraceCounter_ = 0;
    int keptWrittenTraces_ = 0;
    int keptFiles_ = 0;
    ParameterRecord keptHeader_{};
    ParameterRecord headerBeforeFile_{}; // header state before the current input's header step

    // The single output's distances after it was closed, and the count of written files then:
    // kept for the file's tables when nothing else was written before it took its name.
    std::vector<float> closedDistances_;
    std::uint64_t closedWriteGeneration_ = 0;

    // Float samples going into a 16-bit output: rounded ones, clipped ones, the largest magnitude.
    bool roundedSamples_ = false;
    bool clippedSamples_ = false;
    float largestMagnitude_ = 0.0f;
    std::int64_t zeroedSamples_ = 0;  // samples not 0 written as 0 by a 16-bit output
    std::int64_t scannedSamples_ = 0; // samples written into a 16-bit output
    // Trace-header positions that the single floats of the old trace header (16-bit and old
    // float outputs) round: how many and the largest change.
    SinglePositionRounding positionRounding_;

    // Values of the run's start, put back at its end.
    double runStart_ = 0.0, runEnd_ = 0.0;
    int savedProfileNumber_ = 0;
    float savedLineIncrement_ = 0.0f;
    float savedTraceIncrement3D_ = 0.0f;
    float lineSign_ = 1.0f;
    std::ifstream geometryList_;

    // "multi components": the components of the current input and their traces.
    ComponentChoice components_;
    std::unique_ptr<std::array<FilterArray, 3>> componentTraces_;
};

} // namespace conversion
