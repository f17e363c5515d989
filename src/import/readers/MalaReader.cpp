#include "import/readers/MalaReader.h"

#include "base/FileNames.h"
#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "import/ImportReportList.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "import/headers/MalaHeaders.h"
#include "import/readers/MarkerLists.h"
#include "import/readers/SampleConversion.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "platform/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

QUODAX_AVX2_CLONES void DecodeRamacWords(const std::int16_t* __restrict in,
                                                                          float* __restrict out, int n, int offset)
{
    // In floats (exact for these integers) and in blocks of eight, which the compiler turns
    // into vector instructions.
    const float shift = static_cast<float>(offset);
    const float limit = static_cast<float>(RamacSampleLimit);
    auto one = [&](int k) { out[k] = std::min(std::max(static_cast<float>(in[k]) - shift, -limit), limit); };
    int k = 0;
    for (; k + 8 <= n; k += 8)
        for (int j = 0; j < 8; ++j) one(k + j);
    for (; k < n; ++k) one(k);
}

namespace {

// The name without its extension (the part after the last "." of the file name).
std::string withoutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

constexpr int Rd6FileHeaderSize = 4;
constexpr int Rd6TraceHeaderSize = 4;

} // namespace

bool Rd6HeaderBase(const std::string& rd6Path, std::string& base, bool& alongY)
{
    if (ExtractUpperExtension(rd6Path) != "RD6") return false;
    std::string name = withoutExtension(rd6Path);
    alongY = !name.empty() && name.back() == '1';
    name.resize(name.size() >= 2 ? name.size() - 2 : 0);
    base = name;
    return true;
}

namespace {

class MalaReader final : public FormatReader {
public:
    explicit MalaReader(int code) : code_(code) {}

    bool recordingInSeveralFiles() const override { return true; }
    bool splitsAtMaxTracesPerFile() const override { return true; }
    // The 32-bit samples of ".RD7" (the 16-bit ones are taken as stored).
    bool appliesAmplitudeFactor() const override { return code_ == 8 && ImportInputFormat == "MALA RD7"; }

    void startRun(ImportRunState&) override
    {
        wide_ = code_ == 8 && ImportInputFormat == "MALA RD7";
        baselineOn_ = false;
        if (code_ != 8 || !ReadMarkerEventChecked) return;
        baseline_ = ApplyBaselineCorrection(MeanderingChecked);
        if (baseline_.failed)
            ReadMarkerEventChecked = false; // "correct for baseline" is cleared: converted without it
        else
            baselineOn_ = true;
    }

    std::string inputPath(const std::string& chosenPath) const override
    {
        if (code_ == 33) return chosenPath;
        return ResolveExistingPath(withoutExtension(chosenPath) + (wide_ ? ".RD7" : ".RD3"));
    }

    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;
    bool adjustFinishedHeader(ImportRunState& run) override;

private:
    bool readRadHeader(ImportRunState& run, const std::string& base);
    bool readGridHeader(const std::string& base, bool alongY);

    int code_;
    bool wide_ = false; // ".RD7": 32-bit samples
    int amplitudeOffset_ = 0;
    int traceInFile_ = 0;
    std::string radPath_;      // the ".RAD" header of the current input
    int radSamples_ = 0;       // the samples per trace it states
    int tracesPerLine_ = 1;
    RamacMarkers markers_;
    bool baselineOn_ = false;
    BaselineCorrection baseline_;
    // One trace's raw values, sized at the first trace (at most MaxRawTraceValues).
    std::vector<std::int16_t> words_;
    std::vector<std::int32_t> integers_;
};

bool MalaReader::readRadHeader(ImportRunState& run, const std::string& base)
{
    const std::string radPath = ResolveExistingPath(base + ".RAD");
    std::ifstream rad(radPath, std::ios::binary);
    if (!rad.is_open()) {
        ShowErrorAbort("error during assigning import rad-file " + radPath);
        return false;
    }
    int samples = 0, traceCount = 0;
    ReadMalaRadHeader(rad, samples, traceCount, ReadCoordinatesFlag, ReadTraceIncFlag, radPath);
    radPath_ = radPath;
    radSamples_ = samples;
    run.InputSampleCount = std::max(samples, 0);
    amplitudeOffset_ = 0; // the ".RAD" header states no amplitude offset
    TraceIncrementNotRead = TraceIncrement == 0.0f;
    return true;
}

// The grid of a 3D recording: trace and line increment and the traces of each line.
bool MalaReader::readGridHeader(const std::string& base, bool alongY)
{
    const std::string rhdPath = ResolveExistingPath(base + ".RHD");
    std::ifstream rhd(rhdPath, std::ios::binary);
    if (!rhd.is_open()) {
        ShowErrorAbort("error during assigning import rhd grid-file " + rhdPath);
        return false;
    }
    int line2 = 0, line7 = 0, line8 = 0;
    float line3 = 0.0f, line4 = 0.0f, line5 = 0.0f, line6 = 0.0f;
    ReadMalaRhdHeader(rhd, line2, line7, line8, line3, line4, line5, line6, rhdPath);
    TraceIncrement = line5;
    LineIncrement = line6;
    const int perLine = alongY ? line8 : line7;
    if (perLine < 1)
        AddImportHeaderNote(rhdPath, "traces per line " + std::to_string(perLine) + " - every trace counted as a line");
    tracesPerLine_ = std::max(perLine, 1);
    TracesPer2DLine = tracesPerLine_;
    TraceIncrementNotRead = false;
    return true;
}

HeaderStepResult MalaReader::readHeader(ImportRunState& run)
{
    traceInFile_ = 0;
    std::int64_t dataStart = 0;
    int traceHeader = 0;
    if (code_ == 33) {
        std::string base;
        bool alongY = false;
        if (!Rd6HeaderBase(run.InputFilePath, base, alongY)) {
            ShowErrorAbort("the rd6 file must be chosen");
            return HeaderStepResult::EndFileLoop;
        }
        ScanDirectionText1 = alongY ? "Y" : "X";
        ScanDirectionText2 = alongY ? "X" : "Y";
        markers_.clear();
        if (!readRadHeader(run, base) || !readGridHeader(base, alongY)) return HeaderStepResult::EndFileLoop;
        dataStart = Rd6FileHeaderSize;
        traceHeader = Rd6TraceHeaderSize;
    } else {
        const std::string base = withoutExtension(run.InputFilePath);
        markers_.readSideFiles(base);
        if (!readRadHeader(run, base)) return HeaderStepResult::EndFileLoop;
    }
    markers_.prepare();

    // The time increment is 1000 / the sampling frequency of the .rad header.
    if (!(TimeIncrement > 0.0f) || !std::isfinite(TimeIncrement)) {
        RefuseForeignFile(radPath_, "the sampling frequency gives the time increment " + ShortNumberText(TimeIncrement) +
                                        " ns - no samples of " + run.InputFilePath + " can be read");
        return HeaderStepResult::Failed;
    }
    if (run.InputSampleCount < 1) {
        RefuseForeignFile(radPath_, std::to_string(radSamples_) + " samples per trace - no samples of " +
                                        run.InputFilePath + " can be read");
        return HeaderStepResult::Failed;
    }
    // The traces the file holds, before any buffer is sized from the stated count.
    const std::int64_t record = traceHeader + std::int64_t{run.InputSampleCount} * (wide_ ? 4 : 2);
    run.TracesInFile = (run.InputFile.byteSize() - dataStart) / record;
    if (run.TracesInFile <= 0) {
        RefuseForeignFile(run.InputFilePath,
                          "no complete trace of " + std::to_string(run.InputSampleCount) + " samples in the file");
        return HeaderStepResult::Failed;
    }
    if (NumberOfTraces > 0 && NumberOfTraces != run.TracesInFile)
        AddImportHeaderNote(run.InputFilePath, "the header states " + std::to_string(NumberOfTraces) +
                                                   " traces, the file holds " + std::to_string(run.TracesInFile));
    SkipInputBytes(run, dataStart);
    return HeaderStepResult::Ok;
}

TraceStepResult MalaReader::readTrace(ImportRunState& run)
{
    RecordFile& f = run.InputFile;
    const int n = SamplesPerTrace;
    const std::int64_t width = wide_ ? 4 : 2;
    const std::int64_t rest = (std::int64_t{run.InputSampleCount} - n) * width;
    TraceHeader& h = CurrentTraceHeader;
    ++traceInFile_;
    if (code_ == 33) {
        std::uint8_t traceHeader[Rd6TraceHeaderSize];
        if (f.readBytes(traceHeader, sizeof traceHeader) != sizeof traceHeader) return TraceStepResult::InputError;
        h.EnsembleNo = (traceInFile_ - 1) / tracesPerLine_ + 1;
    }
    const std::size_t bytes = static_cast<std::size_t>(n * width);
    const std::size_t count = static_cast<std::size_t>(n);
    if (wide_ && integers_.size() < count) integers_.resize(count);
    if (!wide_ && words_.size() < count) words_.resize(count);
    void* target = wide_ ? static_cast<void*>(integers_.data()) : static_cast<void*>(words_.data());
    if (f.readBytes(target, bytes) != bytes) return TraceStepResult::InputError;
    if (rest > 0 && !SkipTraceBytes(run, rest)) return TraceStepResult::InputError;
    float* out = TraceSamples.data() + 1;
    if (wide_)
        IntegersToSamples(integers_.data(), out, n, 0, ImportAmplitudeFactor);
    else
        DecodeRamacWords(words_.data(), out, n, amplitudeOffset_);
    h.TraceNumber = run.TraceCounter;
    h.SamplesInTrace = n;
    h.Marker = static_cast<std::int16_t>(markers_.markerOf(traceInFile_));
    return TraceStepResult::Trace;
}

// The baseline correction: the profile starts where its baseline offset puts it.
bool MalaReader::adjustFinishedHeader(ImportRunState& run)
{
    if (!baselineOn_) return false;
    const std::size_t r = static_cast<std::size_t>(run.FileIndex);
    const float offset = r < baseline_.offsets.size() ? baseline_.offsets[r] : 0.0f;
    const bool flipped = r < baseline_.flipped.size() && baseline_.flipped[r];
    double start = 0.0, end = 0.0;
    GetProfileDirectionRange(start, end);
    const double position = baseline_.baselinePosition;
    const double newStart = flipped ? start + position - ((end - start) - offset) : start + (position - offset);
    const double newEnd = newStart + static_cast<double>(NumberOfTraces - 1) * TraceIncrement;
    SetProfileDirectionRange(newStart, newEnd);
    return true;
}

} // namespace

std::unique_ptr<FormatReader> MakeMalaReader(int code)
{
    if (code != 8 && code != 33) return nullptr;
    return std::make_unique<MalaReader>(code);
}
