#include "import/readers/YokogawaReader.h"

#include "base/SharedState.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/BinaryHeaders.h"
#include "import/headers/HeaderFields.h"
#include "import/readers/HeaderLayoutChecks.h"
#include "import/readers/SampleConversion.h"
#include "platform/Paths.h"

#include <algorithm>
#include <fstream>

namespace {

constexpr std::size_t KeyWidth = 18;
constexpr std::size_t FieldWidth = 15;

// The field of width 15 at 0-based position at of line, blank beyond its end.
std::string FieldAt(const std::string& line, std::size_t at)
{
    return at < line.size() ? line.substr(at, FieldWidth) : std::string();
}

double LeadingValue(const std::string& field)
{
    double v = 0.0;
    LeadingNumber(field, '.', v);
    return v;
}

// The factor of a time in seconds in the header's time unit.
double SecondsInTimeUnit()
{
    if (TimeDimension == "ms") return 1e3;
    if (TimeDimension == "\xB5s") return 1e6;
    if (TimeDimension == "ns") return 1e9;
    if (TimeDimension == "ps") return 1e12;
    return 1.0;
}

bool Starts(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

std::string WithoutExtension(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

} // namespace

YokogawaHeader ReadYokogawaHeader(std::istream& hdr)
{
    YokogawaHeader h;
    h.Scale.fill(1.0f);
    h.Offset.fill(0.0f);
    StartTime = 0.0;
    ShotPosition = 0.0f;
    ShotReceiverDistance = 0.0f;
    NominalFrequency = 0.0f;
    TraceIncrement = 0.0f;
    double increment = TimeIncrement, start = 0.0;
    int scales = 0, offsets = 0;

    // One value per trace of the group into the next free entries of a table.
    auto perTrace = [&h](const std::string& line, std::array<float, YokogawaMaxGroupTraces>& table, int& filled) {
        for (int k = 1; k <= h.TracesPerGroup && filled < YokogawaMaxGroupTraces; ++k)
            table[static_cast<std::size_t>(filled++)] =
                static_cast<float>(LeadingValue(FieldAt(line, FieldWidth * static_cast<std::size_t>(k) + 3)));
    };

    std::string line;
    while (std::getline(hdr, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::string key = line.substr(0, KeyWidth);
        const std::string value = FieldAt(line, KeyWidth);
        if (Starts(key, "$Group21")) break;
        if (key == "TraceTotalNumber  ") {
            h.TraceTotal = static_cast<int>(std::clamp(LeadingValue(value), -1e9, 1e9));
        } else if (key == "TraceNumber       ") {
            h.TracesPerGroup = static_cast<int>(std::clamp(LeadingValue(value), 0.0, 1e9));
        } else if (key == "DataOffset        ") {
            h.DataOffset = static_cast<std::int64_t>(std::clamp(LeadingValue(value), -1e15, 1e15));
        } else if (key == "Endian            ") {
            const std::string word = FirstWord(value);
            // Field recorders write "Ltl" for little-endian.
            if (Starts(word, "Big"))
                SwapBytes = true;
            else if (Starts(word, "Little") || Starts(word, "Ltl"))
                SwapBytes = false;
            increment = 0.0;
        } else if (key == "BlockSize         ") {
            h.BlockSize = static_cast<std::int64_t>(std::clamp(LeadingValue(value), -1e15, 1e15));
        } else if (key == "HResolution       ") {
            increment = LeadingValue(value);
        } else if (key == "HOffset           ") {
            start = LeadingValue(value);
        } else if (key == "VResolution       ") {
            perTrace(line, h.Scale, scales);
        } else if (key == "VOffset           ") {
            perTrace(line, h.Offset, offsets);
        }
    }
    const double f = SecondsInTimeUnit();
    TimeIncrement = static_cast<float>(increment * f);
    StartTime = start * f;
    return h;
}

namespace {

class YokogawaReader final : public FormatReader {
public:
    bool recordingInSeveralFiles() const override { return true; }
    std::string inputPath(const std::string& chosenPath) const override
    {
        return ResolveExistingPath(WithoutExtension(chosenPath) + ".WVF");
    }

    HeaderStepResult readHeader(ImportRunState& run) override;
    TraceStepResult readTrace(ImportRunState& run) override;

private:
    YokogawaHeader header_;
    float gainDivisor_ = 1.0f; // the external gain of the ".WVF" trailer
};

HeaderStepResult YokogawaReader::readHeader(ImportRunState& run)
{
    const std::string hdrPath = ResolveExistingPath(WithoutExtension(run.InputFilePath) + ".HDR");
    std::ifstream hdr(hdrPath, std::ios::binary);
    // Without a ".HDR" file the window's values and those of the last file stay.
    if (hdr.is_open()) {
        header_ = ReadYokogawaHeader(hdr);
        run.InputSampleCount = static_cast<int>(std::clamp<std::int64_t>(header_.BlockSize, -1, 1 << 30));
        run.DataStartOffset = header_.DataOffset;
    } else {
        header_.Scale.fill(1.0f);
        header_.Offset.fill(0.0f);
    }
    // The stated layout must fit the ".WVF" file.
    if (!AcceptStatedSampleCount(run.InputFilePath, run.InputSampleCount) ||
        !AcceptStatedDataOffset(run, run.DataStartOffset) ||
        !AcceptWholeTraces(run, run.DataStartOffset, 2 * std::int64_t{run.InputSampleCount}, header_.TraceTotal))
        return HeaderStepResult::Failed;
    SamplesPerTrace = static_cast<std::uint16_t>(run.InputSampleCount);
    TimeRange = static_cast<float>(SamplesPerTrace) * TimeIncrement;
    NoteMissingTimeWindow(run.InputFilePath);

    // The external gain of the trailer after the samples ("correct ampl.").
    gainDivisor_ = 1.0f;
    if (ReadFileHeaderChecked) {
        const std::int64_t traces = header_.TraceTotal > 0 ? header_.TraceTotal : run.TracesInFile;
        run.InputFile.seek(std::min(run.DataStartOffset + traces * 2 * run.InputSampleCount, run.InputBytes));
        std::int64_t at = 0;
        FindTextInFile(run.InputFile, "EXTGAIN:", at);
        if (at > 0) {
            char text[16] = {};
            const std::size_t got = run.InputFile.readBytes(text, sizeof text);
            double gain = 0.0;
            if (LeadingNumber(std::string(text, got), '.', gain) && gain > 0.0) gainDivisor_ = static_cast<float>(gain);
        }
        ClearIOResult();
    }
    run.InputFile.seek(run.DataStartOffset);
    return HeaderStepResult::Ok;
}

TraceStepResult YokogawaReader::readTrace(ImportRunState& run)
{
    const int n = run.InputSampleCount;
    if (!ReadRawBytes(run, 0, 2 * static_cast<std::size_t>(n))) return TraceStepResult::InputError;
    float* out = TraceSamples.data() + 1;
    WordsToSamples(run.RawBuffer.data(), out, n, SwapBytes, false, 0, 1.0f);
    const float divisor = gainDivisor_;
    for (int k = 0; k < n; ++k) out[k] /= divisor;
    if (run.ScanCounter >= 1 && run.ScanCounter <= YokogawaMaxGroupTraces) {
        const float scale = header_.Scale[static_cast<std::size_t>(run.ScanCounter - 1)];
        const float offset = header_.Offset[static_cast<std::size_t>(run.ScanCounter - 1)];
        for (int k = 0; k < n; ++k) out[k] = out[k] * scale + offset;
    }
    FillPlainTraceHeader(run, run.TraceMarkerCode);
    // The header's trace total ends the file.
    if (header_.TraceTotal > 0 && run.ScanCounter >= header_.TraceTotal) run.EndOfInput = true;
    return TraceStepResult::Trace;
}

} // namespace

std::unique_ptr<FormatReader> MakeYokogawaReader(int code)
{
    if (code != 22) return nullptr;
    return std::make_unique<YokogawaReader>();
}
