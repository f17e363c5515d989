#include "import/RadarVolumeImport.h"

#include "base/ByteOrder.h"
#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/ProfileCoordinates.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ConversionDriver.h"
#include "base/TraceRecords.h"
#include "headers/ShotGeometryFile.h"
#include "import/ConversionRun.h"
#include "import/FinishImport.h"
#include "import/GeometryFiles.h"
#include "import/ImportDisplay.h"
#include "import/ImportReport.h"
#include "import/ImportState.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

namespace {

bool importRunning = false;

constexpr int RadarReportWidth = 80;
constexpr int MaxNavChannels = 1024;
constexpr std::int64_t FixedHeaderBytes = 60; // fifteen big-endian integers
constexpr std::int64_t HeaderTextStart = 68;  // the header text count starts here
constexpr int ProgressPositions = 1000;

// The values of the binary header that are used.
struct RadarHeader {
    std::int32_t headerLength = 0; // byte offset of the first sample
    std::int32_t samples = 0;      // per scan
    std::int32_t channels = 0;
    std::int32_t scans = 0;        // per channel
    std::int32_t bitsPerSample = 0;
    int valuesPerSample() const { return bitsPerSample == 32 ? 1 : 2; }
};

void removeFile(const std::string& name)
{
    std::error_code ec;
    std::filesystem::remove(name, ec);
}

// Reads the next line of the navigation file (LF ends it; a CR before it is dropped).
bool readNavLine(std::istream& nav, std::string& line)
{
    if (!std::getline(nav, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

class RadarVolumeImport {
public:
    explicit RadarVolumeImport(bool& failed) : failed_(failed) {}
    void run();

private:
    bool openInput();
    bool readRadarBinaryHeader();
    void readRadarHeaderText();
    bool checkCounts();
    void readRadarChannelOffsets();
    void writeCorrectOffsets() const;
    bool openOutput(int channel);
    bool readRadarScan();
    void placeScan();
    bool finishOutput(int channel);
    void discardOutput();
    void showRadarImportProgress(bool existed) const;
    void reportLine(const std::string& text);
    bool convertChannels();

    bool& failed_;
    bool parallelLines_ = false;
    std::string chosenName_;
    std::string inputPath_;
    RecordFile input_;
    std::int64_t inputBytes_ = 0;
    std::ifstream nav_;
    bool navPresent_ = false;
    RadarHeader h_;
    std::int64_t scanBytes_ = 0;
    std::int64_t scansHeld_ = 0; // complete scans in the file, over all channels
    // One scan as read, where its samples cannot go straight into the trace.
    std::vector<std::uint8_t> scan_;

    std::vector<double> transverseOffsets_, relativeScanTimes_;
    double meanSpeed_ = 0.0;

    RecordFile report_;
    RecordFile out_;
    std::string outPath_, outHeaderPath_;
    std::string outWork_, outHeaderWork_; // this import's own names of both while they are written
    std::string lastOutput_;
    std::vector<std::string> written_; // the outputs completed so far
    int traceCount_ = 0;
    std::int64_t tracesDone_ = 0, tracesToDo_ = 0;
    bool cancelled_ = false;
};

// --- The volume ------------------------------------------------------------------------------

bool RadarVolumeImport::openInput()
{
    if (!input_.openRead(inputPath_, 1)) {
        ClearIOResult();
        ShowErrorAbort("error during assigning import file " + inputPath_);
        return false;
    }
    inputBytes_ = input_.byteSize();
    // The scans are read front to back: the next block is fetched while this one is decoded.
    if (inputBytes_ > std::int64_t(1) << 20) input_.setBackgroundTransfer(true);
    return true;
}

bool RadarVolumeImport::readRadarBinaryHeader()
{
    if (inputBytes_ < FixedHeaderBytes) return false;
    std::int32_t values[17] = {};
    for (int k = 0; k < 15; ++k) ReadLongIntSwap(values[k], input_, true);
    h_.headerLength = values[1];
    h_.samples = values[2];
    h_.channels = values[3];
    h_.scans = values[4];
    h_.bitsPerSample = values[5];
    if (h_.headerLength > FixedHeaderBytes) {
        ReadLongIntSwap(values[15], input_, true);
        ReadLongIntSwap(values[16], input_, true);
    }
    ClearIOResult();
    return true;
}

// The header text up to the first sample: "DeltaZ=" gives the sample interval in seconds.
void RadarVolumeImport::readRadarHeaderText()
{
    TimeIncrement = 1.0f;
    SamplesPerTrace = h_.samples;
    const std::int64_t textBytes = std::max<std::int64_t>(h_.headerLength - HeaderTextStart, 0);
    constexpr std::size_t LongestLine = 64u << 10;
    std::string line;
    const auto take = [&line] {
        double seconds = 0.0;
        if (ReadRadarTaggedNumber(line, "DeltaZ=\"", seconds)) TimeIncrement = static_cast<float>(seconds * 1e9);
        line.clear();
    };
    std::vector<char> block(64u << 10);
    for (std::int64_t left = textBytes; left > 0;) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t(block.size())));
        const std::size_t got = input_.readBytes(block.data(), want);
        for (std::size_t i = 0; i < got; ++i) {
            if (block[i] == '\n')
                take();
            else if (line.size() < LongestLine)
                line += block[i];
        }
        left -= static_cast<std::int64_t>(want);
        if (got < want) break;
    }
    take();
    ClearIOResult();
    input_.seek(h_.headerLength);
}

// The counts of the header against the file: the scans it holds whole are converted.
bool RadarVolumeImport::checkCounts()
{
    std::string wrong;
    if (h_.samples < 1 || h_.samples > MaxSamplesPerTrace)
        wrong = std::to_string(h_.samples) + " samples per scan (1 to " + std::to_string(MaxSamplesPerTrace) + ")";
    else if (h_.channels < 1)
        wrong = std::to_string(h_.channels) + " channels";
    else if (h_.scans < 1)
        wrong = std::to_string(h_.scans) + " scans per channel";
    else if (h_.headerLength < FixedHeaderBytes || h_.headerLength > inputBytes_)
        wrong = "a header length of " + std::to_string(h_.headerLength) + " bytes in a file of " +
                std::to_string(inputBytes_) + " bytes";
    if (!wrong.empty()) {
        const std::string text = "3D-Radar file " + inputPath_ + " states " + wrong + " - the file was not converted";
        ShowErrorAbort(text);
        reportLine(text);
        return false;
    }
    scanBytes_ = std::int64_t{h_.samples} * h_.valuesPerSample() * 4;
    scan_.resize(static_cast<std::size_t>(scanBytes_));
    const std::int64_t stated = std::int64_t{h_.channels} * h_.scans;
    scansHeld_ = std::min(stated, (inputBytes_ - h_.headerLength) / scanBytes_);
    if (scansHeld_ < stated) {
        failed_ = true;
        reportLine("3D-Radar file " + inputPath_ + " holds " + std::to_string(scansHeld_) + " complete scans of the " +
                   std::to_string(stated) + " its header states (" + std::to_string(h_.channels) + " channels x " +
                   std::to_string(h_.scans) + " scans) - the missing scans were not converted");
    }
    if (scansHeld_ == 0) {
        ShowErrorAbort("3D-Radar file " + inputPath_ + " holds no complete scan - the file was not converted");
        return false;
    }
    return true;
}

// --- Navigation ------------------------------------------------------------------------------

void RadarVolumeImport::readRadarChannelOffsets()
{
    if (!navPresent_) return;
    double speedSum = 0.0;
    int speedCount = 0;
    std::string line;
    while (static_cast<int>(transverseOffsets_.size()) < MaxNavChannels && readNavLine(nav_, line)) {
        double v = 0.0;
        if (ReadRadarTaggedNumber(line, "SampleSpacingX=\"", v)) TraceIncrement = static_cast<float>(v);
        if (ReadRadarTaggedNumber(line, "TransverseOffset=\"", v)) {
            double time = 0.0;
            ReadRadarTaggedNumber(line, "RelativeScanTime=\"", time);
            transverseOffsets_.push_back(v);
            relativeScanTimes_.push_back(time);
        }
        if (ReadRadarTaggedNumber(line, "Lat=\"", v) && ReadRadarTaggedNumber(line, "Velocity\"", v)) {
            speedSum += v;
            ++speedCount;
        }
    }
    if (speedCount > 0) meanSpeed_ = speedSum / speedCount;
    const std::size_t n = transverseOffsets_.size();
    if (n > 1)
        LineIncrement = static_cast<float>(std::fabs(transverseOffsets_.front() - transverseOffsets_.back()) /
                                           static_cast<double>(n - 1));
    nav_.clear();
    nav_.seekg(0);
    writeCorrectOffsets();
}

// CorrectOffset.txt of the project's ASCII folder: per channel its along-track offset (relative
// scan time x mean speed) and its transverse offset. Written beside, then put in place.
void RadarVolumeImport::writeCorrectOffsets() const
{
    const std::string target = ProjectDirectory + "/ASCII/CorrectOffset.txt";
    std::string text;
    for (std::size_t j = 0; j < transverseOffsets_.size(); ++j)
        text += std::to_string(j + 1) + ' ' + ScientificText23(relativeScanTimes_[j] * meanSpeed_) + ' ' +
                ScientificText23(transverseOffsets_[j]) + "\r\n";
    WriteFileAtomically(target, text);
}

// --- Outputs ---------------------------------------------------------------------------------

void RadarVolumeImport::showRadarImportProgress(bool existed) const
{
    ProgressClearLines();
    ProgressAddLine("data-import");
    ProgressAddLine("file 1 of " + std::to_string(ChosenInputFileCount) + " files");
    ProgressAddLine("input file: " + inputPath_);
    ProgressAddLine("output file: " + ImportDataFilePath + (existed ? " file exists" : ""));
    StatusLineIndex = 4;
}

// The output of channel (1-based; 1 for the file of all channels), named from the chosen
// name (with "parallel lines" its stem and the channel number - 1 in three digits).
bool RadarVolumeImport::openOutput(int channel)
{
    std::string base = chosenName_;
    if (parallelLines_) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%03d", std::min(channel - 1, 999));
        // The naming takes the name up to its first ".": the digits go before it.
        base = base.substr(0, base.find('.')) + digits;
    }
    ImportInputFileName = base;
    BuildImportFileNames(false, FileNameFactor);
    ImportInputFileName = inputPath_;
    outPath_ = ImportDataFilePath;
    outHeaderPath_ = ImportParameterFilePath;
    if (std::find(written_.begin(), written_.end(), outPath_) != written_.end()) {
        // Two channels under one name: the second would replace the first.
        ShowErrorAbort("outputfile " + outPath_ + " has been written for another channel of this file - please "
                       "choose another filename specification or a line increment");
        failed_ = true;
        return false;
    }
    const bool existed = FileCanBeOpened(outPath_);
    showRadarImportProgress(false);
    if (CheckExistingFiles && existed &&
        ShowMessageDialog(MessageKind::Confirmation, " outputfile already exists - overwrite", mbOK | mbCancel) !=
            mbOK) {
        failed_ = true;
        ImportDataFilePath.clear();
        return false;
    }
    const conversion::WorkNames work = conversion::WorkNamesOf(outPath_, outHeaderPath_);
    outWork_ = work.data;
    outHeaderWork_ = work.header;
    if (!out_.createNew(outWork_, static_cast<std::size_t>(TraceRecordSize()))) {
        const int result = IOResult();
        ClearIOResult();
        outWork_.clear(); // not this import's: left alone
        outHeaderWork_.clear();
        ShowErrorAbort("error " + std::to_string(result) + " during opening outputdata file " + outPath_);
        failed_ = true;
        return false;
    }
    out_.setWriteBuffer(conversion::OutputWriteBuffer);
    // Written beside the reading and decoding.
    out_.setBackgroundTransfer(true);
    showRadarImportProgress(existed);
    traceCount_ = 0;
    return true;
}

// The output complete: header, trace-header update, then the final names.
bool RadarVolumeImport::finishOutput(int channel)
{
    bool writeError = false;
    if (!CloseWrittenFile(out_, writeError) || writeError) {
        discardOutput();
        failed_ = true;
        return false;
    }
    const std::string dataWork = outWork_;
    const std::string headerWork = outHeaderWork_;
    if (traceCount_ == 0) {
        removeFile(dataWork);
        return true;
    }
    NumberOfTraces = traceCount_;
    if (parallelLines_) ChannelNumber = static_cast<float>(channel);
    ImportDataFilePath = dataWork;
    ImportParameterFilePath = headerWork;
    const bool stored = WriteParameterFile(true);
    if (stored) UpdateImportTraceHeaders();
    ImportDataFilePath = outPath_;
    ImportParameterFilePath = outHeaderPath_;
    // What failed names its file (the header's flush or rename names the header) and the reason.
    std::string failure;
    if (stored && ReplaceDataFilePair(dataWork, headerWork, outPath_, outHeaderPath_, &failure)) {
        KeepCommittedOutputNames(dataWork, headerWork, outPath_, outHeaderPath_);
        lastOutput_ = outPath_;
        written_.push_back(outPath_);
        return true;
    }
    if (stored) ShowErrorAbort("error during writing outputdata file " + outPath_ + " - " + failure);
    removeFile(dataWork);
    removeFile(headerWork);
    reportLine("the outputfile " + outPath_ + " could not be written");
    failed_ = true;
    return false;
}

void RadarVolumeImport::discardOutput()
{
    out_.close();
    ClearIOResult();
    removeFile(outWork_);
    removeFile(outHeaderWork_);
    reportLine(conversion::UnfinishedOutputNote(outPath_, outWork_));
}

void RadarVolumeImport::reportLine(const std::string& text)
{
    if (!report_.isOpen()) return;
    std::string line = "  " + text;
    bool tooLong = false;
    PadLineWithCRLF(line, RadarReportWidth, tooLong);
    report_.writeBytes(line.data(), line.size());
    ClearIOResult();
}

// --- Scans -----------------------------------------------------------------------------------

// One scan of the current channel into TraceSamples (the first value of each sample, scaled).
// Little-endian singles, one a sample, are read straight into the trace.
bool RadarVolumeImport::readRadarScan()
{
    const float factor = ImportAmplitudeFactor;
    float* samples = TraceSamples.data() + 1;
    const auto bytes = static_cast<std::size_t>(scanBytes_);
    if (std::endian::native == std::endian::little && h_.valuesPerSample() == 1) {
        if (input_.readBytes(samples, bytes) != bytes) return false;
        for (int i = 0; i < h_.samples; ++i) samples[i] *= factor;
    } else {
        if (input_.readBytes(scan_.data(), bytes) != bytes) return false;
        const std::size_t stride = 4u * static_cast<std::size_t>(h_.valuesPerSample());
        const std::uint8_t* raw = scan_.data();
        for (int i = 0; i < h_.samples; ++i, raw += stride) {
            std::uint32_t bits;
            std::memcpy(&bits, raw, 4);
            if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
            samples[i] = std::bit_cast<float>(bits) * factor;
        }
    }
    placeScan();
    return true;
}

// The scan's position from the navigation file: its next "Lat=" line.
void RadarVolumeImport::placeScan()
{
    if (!navPresent_) return;
    double latitude = 0.0, longitude = 0.0;
    std::string line;
    while (readNavLine(nav_, line)) {
        double v = 0.0;
        if (ReadRadarTaggedNumber(line, "SampleSpacingX=\"", v)) TraceIncrement = static_cast<float>(v);
        if (ReadRadarTaggedNumber(line, "Lat=\"", latitude)) {
            ReadRadarTaggedNumber(line, "Lon=\"", longitude);
            break;
        }
    }
    TraceHeader& t = CurrentTraceHeader;
    if (UTMLatitudeCoordinateIndex == 0) {
        t.ShotX = latitude;
        t.ShotY = longitude;
    } else {
        t.ShotX = longitude;
        t.ShotY = latitude;
    }
    t.ReceiverX = t.ShotX;
    t.ReceiverY = t.ShotY;
}

bool RadarVolumeImport::convertChannels()
{
    const int channelsHeld = static_cast<int>(std::min<std::int64_t>(h_.channels, (scansHeld_ + h_.scans - 1) / h_.scans));
    tracesToDo_ = scansHeld_;
    std::int64_t scansLeft = scansHeld_;
    for (int c = 1; c <= channelsHeld && !cancelled_; ++c) {
        if (navPresent_) {
            nav_.clear();
            nav_.seekg(0);
        }
        if (parallelLines_ && c > 1) {
            std::string line;
            bool error = false;
            ApplySequenceGeometry("parallel lines", GeometryFileName, chosenName_, line, error, LineIncrement);
            if (!openOutput(c)) return false;
        }
        CurrentTraceHeader.EnsembleNo = c;
        // With "check disk space" every record must fit into the free space of the output's disk.
        const std::string diskName = CheckDiskSpaceSetting ? outPath_ : std::string();
        const std::int64_t recordSize = TraceRecordSize();
        const std::int64_t scans = std::min<std::int64_t>(h_.scans, scansLeft);
        scansLeft -= scans;
        for (std::int64_t s = 1; s <= scans; ++s) {
            std::string stop;
            if (traceCount_ == std::numeric_limits<std::int32_t>::max())
                stop = "an output holds at most " + std::to_string(traceCount_) + " traces - the rest of " +
                       inputPath_ + " was not converted";
            else if (!readRadarScan()) // the file changed while it was read
                stop = "3D-Radar file " + inputPath_ + " ended while it was read - the rest was not converted";
            if (!stop.empty()) {
                // What was written stays.
                reportLine(stop);
                failed_ = true;
                finishOutput(c);
                return false;
            }
            ++traceCount_;
            ++tracesDone_;
            CurrentTraceHeader.TraceNumber = traceCount_;
            CurrentTraceHeader.SamplesInTrace = h_.samples;
            CurrentTraceHeader.Marker = 0;
            bool writeError = false;
            WriteTraceRecord(out_, TraceSamples, CurrentTraceHeader, h_.samples, diskName, recordSize, writeError);
            if (writeError) {
                discardOutput();
                failed_ = true;
                return false;
            }
            if (traceCount_ % 10 == 0) {
                ProgressReplaceLine(StatusLineIndex, "import trace no: " + std::to_string(traceCount_));
                ProgressSetPosition(static_cast<int>(tracesDone_ * ProgressPositions / std::max<std::int64_t>(tracesToDo_, 1)));
                PumpEvents();
                if (CancelRequested) {
                    cancelled_ = true;
                    break;
                }
            }
        }
        if (parallelLines_ && !finishOutput(c)) return false;
    }
    if (!parallelLines_ && !finishOutput(1)) return false;
    if (cancelled_) {
        failed_ = true;
        reportLine("conversion cancelled after " + std::to_string(tracesDone_) + " traces");
    }
    return true;
}

void RadarVolumeImport::run()
{
    failed_ = false;
    if (ChosenInputFileCount < 1 || ChosenInputFileNames.empty() || ChosenInputFileNames[0].empty()) {
        failed_ = true;
        return;
    }
    chosenName_ = ChosenInputFileNames[0];
    parallelLines_ = ConversionSequence == "parallel lines";
    inputPath_ = ImportSourceDirectory + "/" + chosenName_;
    ImportInputFileName = inputPath_;
    if (inputPath_.size() > 5) {
        nav_.open(ResolveExistingPath(inputPath_.substr(0, inputPath_.size() - 5) + ".nav"), std::ios::binary);
        navPresent_ = nav_.is_open();
    }
    if (!openInput()) {
        failed_ = true;
        return;
    }

    SampleFormat = 3;
    if (!readRadarBinaryHeader()) {
        ShowErrorAbort("3D-Radar file " + inputPath_ + " is shorter than its header of " +
                       std::to_string(FixedHeaderBytes) + " bytes - the file was not converted");
        failed_ = true;
        return;
    }
    TraceIncrement = 1.0f;
    const bool countsFit = h_.samples >= 1 && h_.samples <= MaxSamplesPerTrace &&
                           h_.headerLength >= FixedHeaderBytes && h_.headerLength <= inputBytes_;
    if (countsFit) readRadarHeaderText();
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    StartTime = 0.0;

    ProgressClearLines();
    // What runs that were killed left unfinished where the volume is read and its profiles are
    // written is settled (and said) before anything is written there.
    SettleEndedRunsIn({ImportSourceDirectory, RawDataDirectory});
    ProgressAddLine(" read in timedomain data");
    ProgressAddLine("please wait");
    PumpEvents();
    ResetTraceHeader();
    for (std::size_t i = 1; i < GainValues.size(); ++i) GainValues[i] = 0.0f;
    GainValueCount = 0;

    double start = 0.0, end = 0.0;
    GetProfileDirectionRange(start, end);
    if (parallelLines_ && MeanderingChecked && start == end &&
        ShowMessageDialog(MessageKind::Warning,
                          "startcoordinate = endcoordinate, no meandering will be done - for performing meandering "
                          "the profiledirection for the 1.profile must be given (enter an approximate endcoordinate "
                          "which is not equal startcoordinate)",
                          mbOK | mbCancel) != mbOK) {
        failed_ = true;
        return;
    }

    if (!StartImportReport(report_, RadarReportWidth))
        ShowErrorOK("error during opening report file " + ImportReportFileName());
    ClearIOResult();
    ProgressBegin(ProgressPositions, 1);
    CancelRequested = false;

    if (!checkCounts() || !openOutput(1)) {
        failed_ = true;
    } else {
        readRadarChannelOffsets();
        if (!convertChannels()) failed_ = true;
    }
    if (!lastOutput_.empty()) {
        ProgressAddLine("plotting data");
        SlotFileName[ImportTargetSlot] = lastOutput_;
        ImportDataFilePath = lastOutput_;
        bool refused = false;
        ShowImportedOutput(refused);
        if (refused) failed_ = true;
    }
    // A report that could not be written is a failure of the run: the older report stays.
    std::string failure;
    if (!FinishImportReport(report_, failure)) {
        ShowErrorOK("error during " + failure);
        failed_ = true;
    }
    input_.close();
    ClearIOResult();
    PumpEvents();
}

} // namespace

bool ReadRadarTaggedNumber(const std::string& line, const std::string& tag, double& value)
{
    int last = 0;
    if (!ContainsCharsInOrder(line, tag, last)) return false;
    std::size_t end = static_cast<std::size_t>(last);
    while (end < line.size() && std::strchr("+-.0123456789Ee", line[end]) && line[end] != '\0') ++end;
    const std::string number = line.substr(static_cast<std::size_t>(last), end - static_cast<std::size_t>(last));
    double v = 0.0;
    if (number.empty() || !TryTextToFloat(number, '.', v)) return false;
    value = v;
    return true;
}

void Import3DRadarVolume(bool& Failed)
{
    Failed = true;
    // Every sample is multiplied by the factor of "scaling:".
    if (importRunning || RefuseZeroImportScaling(true, "3D-Radar")) return;
    importRunning = true;
    struct Guard {
        ~Guard() { importRunning = false; }
    } guard;
    RadarVolumeImport(Failed).run();
}

bool RadarVolumeImportRunning() { return importRunning; }
