#include "import/readers/BgrReader.h"

#include "base/NumericHelpers.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "headers/ThreeComponentEnsembles.h"
#include "import/ConversionDriver.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

void BgrSegmentGains(const BgrTraceValues& values, int segments, float timeIncrement, float* gains, int n)
{
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) * timeIncrement;
        float gain = 1.0f;
        for (int s = 0; s < segments; ++s) {
            const auto& g = values.GainSegments[static_cast<std::size_t>(s)];
            if (static_cast<float>(g[0]) <= t && t <= static_cast<float>(g[1])) {
                gain = DecibelToFactor(static_cast<float>(g[2] + g[3] - g[4]));
                break;
            }
        }
        gains[i - 1] = gain;
    }
}

void RemoveBgrSegmentMeans(const BgrTraceValues& values, int segments, float timeIncrement, float* samples, int n)
{
    if (timeIncrement <= 0.0f) return;
    for (int s = 0; s < segments; ++s) {
        const auto& g = values.GainSegments[static_cast<std::size_t>(s)];
        // A segment's ends in samples, held within the numbers (a tiny increment gives no overflow).
        const std::int64_t first = std::max<std::int64_t>(TruncToIndex(static_cast<float>(g[0]) / timeIncrement) + 1, 1);
        const std::int64_t last = std::min<std::int64_t>(TruncToIndex(static_cast<float>(g[1]) / timeIncrement), n);
        if (last < 1 || last < first) continue;
        double sum = 0.0;
        for (std::int64_t i = first; i <= last; ++i) sum += samples[i - 1];
        const float mean = static_cast<float>(sum / static_cast<double>(last - first + 1));
        for (std::int64_t i = first; i <= last; ++i) samples[i - 1] -= mean;
    }
}

namespace {

enum Code { Emr = 7, EmrNew = 12, Heli = 15, Dmtkr = 17, Bhru = 18 };

// The side file beside an output: its name with the extension "BGE".
std::string sideFileOf(const std::string& output)
{
    return output.substr(0, output.size() >= 3 ? output.size() - 3 : 0) + "BGE";
}

// Copies the file `source` into the work file `work`, made new; false, with what failed in
// `failure`, when it could not be read or written whole (nothing of the copy is left then).
bool copyIntoWorkFile(const std::string& source, const std::string& work, std::string& failure)
{
    std::ifstream in(source, std::ios::binary);
    std::FILE* out = in ? CreateWorkFileStream(work) : nullptr;
    if (!out) {
        failure = (in ? "creating " + work : "reading " + source) + ": " + std::strerror(errno);
        return false;
    }
    std::vector<char> block(1 << 16);
    bool written = true;
    while (written) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got == 0) break;
        written = std::fwrite(block.data(), 1, got, out) == got;
    }
    const bool read = in.eof() && !in.bad();
    written = std::fclose(out) == 0 && written;
    if (read && written) return true;
    failure = (read ? "writing " + work : "reading " + source) + ": " + std::strerror(errno);
    std::error_code ec;
    std::filesystem::remove(work, ec);
    return false;
}

BgrMember memberOf(int code)
{
    switch (code) {
    case Emr: return BgrMember::Emr;
    case EmrNew: return BgrMember::EmrNew;
    case Heli: return BgrMember::EmrHeli;
    case Dmtkr: return BgrMember::Dmtkr;
    default: return BgrMember::Bhru;
    }
}

class BgrReader final : public FormatReader {
public:
    explicit BgrReader(int code) : code_(code), member_(memberOf(code)) {}

    void startRun(ImportRunState& run) override;
    // With the calibration of the file header ("read fileheader"); BGREMR never.
    bool appliesAmplitudeFactor() const override { return code_ != Emr && ReadFileHeaderChecked; }
    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;
    void finishRun(ImportRunState&, const std::string& lastOutput, bool& failed) override
    {
        if (code_ != EmrNew || lastOutput.empty()) return;
        bool ensemblesFailed = false;
        SetThreeComponentEnsembles(lastOutput, ensemblesFailed);
        if (ensemblesFailed) failed = true;
    }
    std::vector<FileToPutInPlace> outputCompanions(ImportRunState&, const std::string& outputPath) override;
    void endRun(ImportRunState&) override { dropSideOutput(); }

private:
    bool alignsInTime() const { return code_ == Emr || code_ == EmrNew; }
    bool readTraceHeader(RecordFile& f, bool copy);
    void calibrate(float* samples, int n);
    void dropSideOutput();

    int code_;
    BgrMember member_;
    BgrTraceValues values_;
    double earliestStartTime_ = 0.0;
    int outputSamples_ = 0;
    // BGREMRHELI: the sample (from 1) from which the second calibration applies (the number
    // of the record's time record); -1 never, -2 always.
    int secondCalibrationFrom_ = -1;
    std::string sideWork_;   // the side file's own name while it is written (made new)
    std::string sideTarget_; // its name beside the first output put in place
    RecordFile side_;
    std::vector<std::int16_t> words_; // the trace's words (TraceBufferOf)
    std::vector<float> gains_;        // the gain of each sample (TraceBufferOf)
};

bool BgrReader::readTraceHeader(RecordFile& f, bool copy)
{
    if (member_ == BgrMember::EmrHeli && !ReadHeliTimeRecord(f, secondCalibrationFrom_)) return false;
    return ReadBgrTraceHeader(member_, f, copy && side_.isOpen() ? &side_ : nullptr, values_);
}

// The earliest start time of all chosen recordings (their first trace headers).
void BgrReader::startRun(ImportRunState&)
{
    earliestStartTime_ = 1e20;
    if (!alignsInTime()) return;
    const float timeIncrement = TimeIncrement;
    const double startTime = StartTime;
    for (int i = 0; i < ChosenInputFileCount; ++i) {
        RecordFile f;
        if (!f.openRead(ImportSourceDirectory + "/" + ChosenInputFileNames[static_cast<std::size_t>(i)], 1)) continue;
        if (readTraceHeader(f, false)) earliestStartTime_ = std::min(earliestStartTime_, StartTime);
    }
    ClearIOResult();
    // The headers read here leave nothing behind but the earliest start.
    TimeIncrement = timeIncrement;
    StartTime = startTime;
}

HeaderStepResult BgrReader::readHeader(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    if (alignsInTime() && run.FileIndex == 1 && !side_.isOpen()) {
        const std::string side = sideFileOf(ImportDataFilePath);
        sideWork_ = OutputWorkName(side);
        if (!side_.createNew(sideWork_, 1)) {
            ClearIOResult();
            sideWork_.clear(); // not this import's: left alone
            ShowErrorAbort("error during opening outputdata file " + side);
            return HeaderStepResult::EndFileLoop;
        }
    }
    // The first trace header gives the samples and the times; every trace reads its own.
    const bool read = readTraceHeader(f, false);
    f.seek(0);
    ClearIOResult();
    if (!read) {
        RefuseForeignFile(run.InputFilePath, "the file ends within its first trace header");
        return HeaderStepResult::Failed;
    }
    if (!alignsInTime()) earliestStartTime_ = StartTime;
    run.InputSampleCount = SamplesPerTrace;
    outputSamples_ = SamplesPerTrace;
    if (SamplesPerTrace < 1) {
        RefuseForeignFile(run.InputFilePath, "0 samples per trace");
        return HeaderStepResult::Failed;
    }
    const std::int64_t record = (member_ == BgrMember::EmrHeli ? BgrHeliTimeRecordSize : 0) + BgrTraceHeaderSize +
                                2 * std::int64_t{SamplesPerTrace};
    run.TracesInFile = f.byteSize() / record;
    if (run.TracesInFile <= 0) {
        RefuseForeignFile(run.InputFilePath,
                          "no complete trace of " + std::to_string(SamplesPerTrace) + " samples in the file");
        return HeaderStepResult::Failed;
    }
    if (alignsInTime()) StartTime = earliestStartTime_;
    return HeaderStepResult::Ok;
}

void BgrReader::calibrate(float* samples, int n)
{
    const float factor = ImportAmplitudeFactor;
    const float external = DecibelToFactor(static_cast<float>(-values_.ExternalGain - values_.GainOffset));
    switch (code_) {
    case EmrNew:
        if (!ReadFileHeaderChecked) break;
        if (values_.TimeGainFlag == 1) {
            BgrSegmentGains(values_, 14, TimeIncrement, TraceBufferOf(gains_, static_cast<std::size_t>(n)), n);
            for (int i = 0; i < n; ++i) samples[i] *= gains_[static_cast<std::size_t>(i)] * external * factor;
        } else {
            const auto& p = values_.Calibration;
            for (int i = 0; i < n; ++i)
                samples[i] = static_cast<float>(((samples[i] - p[0]) * p[1] + p[2]) * external * factor);
        }
        break;
    case Heli: {
        if (!ReadFileHeaderChecked) break;
        // The second calibration applies from its sample on (index from 1).
        const int from = secondCalibrationFrom_ == -2 ? 1 : secondCalibrationFrom_ < 1 ? n + 1 : secondCalibrationFrom_;
        const float offsetFactor = DecibelToFactor(static_cast<float>(-values_.GainOffset));
        if (values_.TimeGainFlag == 1) {
            BgrSegmentGains(values_, 14, TimeIncrement, TraceBufferOf(gains_, static_cast<std::size_t>(n)), n);
            for (int i = 0; i < n; ++i) {
                const float gain = gains_[static_cast<std::size_t>(i)];
                const float second = i + 1 >= from ? offsetFactor * gain : 1.0f;
                samples[i] *= gain * second * factor;
            }
        } else {
            for (int i = 0; i < n; ++i) {
                const bool second = i + 1 >= from;
                const auto& c = second ? values_.SecondCalibration : values_.Calibration;
                samples[i] = static_cast<float>(((samples[i] - c[0]) * c[1] + c[2]) * (second ? offsetFactor : 1.0f) *
                                                factor);
            }
        }
        break;
    }
    case Dmtkr:
    case Bhru:
        if (!ReadFileHeaderChecked) break;
        BgrSegmentGains(values_, code_ == Dmtkr ? 14 : 16, TimeIncrement, TraceBufferOf(gains_, static_cast<std::size_t>(n)), n);
        for (int i = 0; i < n; ++i) samples[i] *= gains_[static_cast<std::size_t>(i)] * external * factor;
        break;
    default: // BGREMR
        if (values_.StackRate >= 1 && SwapBytes) {
            const float scale = 16.0f / static_cast<float>(values_.StackRate);
            for (int i = 0; i < n; ++i) samples[i] *= scale;
        }
        break;
    }
    if (code_ != Emr && ReadTraceHeaderChecked) RemoveBgrSegmentMeans(values_, 14, TimeIncrement, samples, n);
}

TraceStepResult BgrReader::readTrace(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    const int n = outputSamples_;
    if (!readTraceHeader(f, true)) return TraceStepResult::InputError;
    if (SamplesPerTrace != n) {
        // A trace of another length cannot go into this output: the file ends before it.
        AddImportHeaderNote(run.InputFilePath, "trace " + std::to_string(run.ScanCounter) + " states " +
                                                   std::to_string(SamplesPerTrace) + " samples instead of " +
                                                   std::to_string(n) + " - the rest of the file was not converted");
        SamplesPerTrace = static_cast<std::uint16_t>(n);
        f.seek(f.byteSize());
        return TraceStepResult::NoTrace;
    }
    const std::size_t bytes = 2 * static_cast<std::size_t>(n);
    if (f.readBytes(TraceBufferOf(words_, static_cast<std::size_t>(n)), bytes) != bytes) return TraceStepResult::InputError;

    // Time alignment on the earliest start of the run, in whole samples.
    int shift = 0;
    if (alignsInTime() && TimeIncrement > 0.0f && StartTime > earliestStartTime_)
        shift = RoundToIntLimited((StartTime - earliestStartTime_) / TimeIncrement);
    shift = std::clamp(shift, 0, n);
    float* out = TraceSamples.data() + 1;
    std::fill(out, out + shift, 0.0f);
    const std::int16_t* w = words_.data();
    const int kept = n - shift;
    if (code_ == Bhru) {
        for (int k = 0; k < kept; ++k) {
            const auto u = static_cast<std::uint16_t>(__builtin_bswap16(static_cast<std::uint16_t>(w[k])));
            out[shift + k] = static_cast<float>(static_cast<int>(static_cast<std::int16_t>(u)) + 32768);
        }
    } else if (SwapBytes && code_ != Emr) {
        for (int k = 0; k < kept; ++k)
            out[shift + k] = static_cast<float>(
                static_cast<std::int16_t>(__builtin_bswap16(static_cast<std::uint16_t>(w[k]))));
    } else {
        for (int k = 0; k < kept; ++k) out[shift + k] = static_cast<float>(w[k]);
    }
    calibrate(out, n);

    TraceHeader& h = CurrentTraceHeader;
    h.EnsembleNo = run.TraceCounter;
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = n;
    if (code_ == Emr) {
        run.TraceMarkerCode = static_cast<std::int16_t>(values_.MarkerFlag);
        h.Marker = run.TraceMarkerCode;
    }
    if (alignsInTime()) {
        StartTime = earliestStartTime_;
        h.TimeDelay = static_cast<float>(earliestStartTime_);
    }
    return TraceStepResult::Trace;
}

// Every output of the run (in the first one's folder) takes its name together with a copy of the
// side file as it stands then (the trace headers of the outputs so far), under the side file's
// name beside the first output: whatever output is in place, the side file beside it is of the
// same run, and after the last one it holds the trace headers of all.
std::vector<FileToPutInPlace> BgrReader::outputCompanions(ImportRunState&, const std::string& outputPath)
{
    if (!side_.isOpen()) return {};
    if (sideTarget_.empty()) sideTarget_ = sideFileOf(outputPath);
    namespace fs = std::filesystem;
    if (fs::path(sideTarget_).parent_path() != fs::path(outputPath).parent_path()) return {};
    const std::string copy = OutputWorkName(sideTarget_);
    std::string failure = "writing " + sideWork_;
    const bool flushed = side_.flush() && side_.writeError() == 0;
    ClearIOResult();
    if (flushed && copyIntoWorkFile(sideWork_, copy, failure)) return {{copy, sideTarget_}};
    ShowErrorOK("error during writing " + sideTarget_ + ": " + failure);
    return {};
}

// The side file itself is not left: what of it belongs to an output was put in place with it.
void BgrReader::dropSideOutput()
{
    if (!side_.isOpen()) return;
    side_.close();
    ClearIOResult();
    std::error_code ec;
    std::filesystem::remove(sideWork_, ec);
}

} // namespace

std::unique_ptr<FormatReader> MakeBgrReader(int code)
{
    switch (code) {
    case Emr:
    case EmrNew:
    case Heli:
    case Dmtkr:
    case Bhru: return std::make_unique<BgrReader>(code);
    default: return nullptr;
    }
}
