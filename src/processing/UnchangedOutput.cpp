#include "processing/UnchangedOutput.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "processing/ClippedSamples.h"
#include "processing/ShortWindowNotices.h"
#include "processing/StepChoices.h"
#include "state/HeaderFile.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// The words of the steps' own notices that say why their traces pass as they were (a window too
// short, an AGC without gain, a notch that removes nothing, a band that passes the trace
// unfiltered or unwhitened): a step that said one needs no second word.
constexpr const char* SaidWhyUnchanged[] = {"copied unchanged", "copied without gain", "- nothing is removed",
                                            "passes unfiltered", "passes unwhitened"};

// The largest block of records read at once from each file.
constexpr std::size_t LargestBlockBytes = std::size_t{4} << 20;

struct RecordLayout {
    std::size_t Record = 0, Header = 0, Width = 0;
    explicit RecordLayout(int Format, int Samples)
        : Record(static_cast<std::size_t>(TraceRecordSizeFor(Format, Samples))),
          Width(static_cast<std::size_t>(TraceRecordSizeFor(Format, 1) - TraceRecordSizeFor(Format, 0)))
    {
        Header = static_cast<std::size_t>(TraceRecordSizeFor(Format, 0)) - Width;
    }
    // Sample k (1-based) of a record.
    float sample(const unsigned char* record, int k) const
    {
        const unsigned char* at = record + Header + Width * static_cast<std::size_t>(k);
        if (Width == 4) {
            float v;
            std::memcpy(&v, at, sizeof v);
            return v;
        }
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return static_cast<float>(v);
    }
};

// Records of the two layouts, Count of each, hold equal traces (their samples by value).
bool recordsEqual(const unsigned char* a, const RecordLayout& la, const unsigned char* b, const RecordLayout& lb,
                  std::size_t Count, int Samples)
{
    const bool headers = la.Header == lb.Header;
    for (std::size_t r = 0; r < Count; ++r, a += la.Record, b += lb.Record) {
        if (headers && std::memcmp(a, b, la.Header) != 0) return false;
        for (int k = 1; k <= Samples; ++k)
            if (!(la.sample(a, k) == lb.sample(b, k))) return false;
    }
    return true;
}

} // namespace

bool DataFilesHoldEqualTraces(const std::string& A, int FormatA, const std::string& B, int FormatB, int Samples,
                              std::int64_t Traces)
{
    if (Samples < 0 || Traces < 1) return false;
    const RecordLayout la(FormatA, Samples), lb(FormatB, Samples);
    RecordFile fa, fb;
    const bool opened = fa.openRead(A, la.Record) && fb.openRead(B, lb.Record);
    bool equal = opened && fa.byteSize() >= Traces * static_cast<std::int64_t>(la.Record) &&
                 fb.byteSize() >= Traces * static_cast<std::int64_t>(lb.Record);
    // One trace first: a step that changed anything has mostly changed its first trace.
    std::size_t block = 1;
    const std::size_t largest = std::max<std::size_t>(1, LargestBlockBytes / std::max(la.Record, lb.Record));
    std::vector<unsigned char> ba, bb;
    for (std::int64_t done = 0; equal && done < Traces;) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(static_cast<std::int64_t>(block), Traces - done));
        ba.resize(count * la.Record);
        bb.resize(count * lb.Record);
        equal = fa.readBytes(ba.data(), ba.size()) == ba.size() && fb.readBytes(bb.data(), bb.size()) == bb.size() &&
                (FormatA == FormatB ? std::memcmp(ba.data(), bb.data(), ba.size()) == 0
                                    : recordsEqual(ba.data(), la, bb.data(), lb, count, Samples));
        done += static_cast<std::int64_t>(count);
        block = std::min(block * 4, largest);
    }
    fa.close();
    fb.close();
    ClearIOResult();
    return equal;
}

std::string StepValuesText(const StepParameters& Step)
{
    std::string text = "group " + std::to_string(Step.GroupCode);
    const auto add = [&](const char* name, double value) {
        if (!StepReadsParameter(Step.ProcessingLabel, name)) return;
        text += std::string(", ") + name + (std::strcmp(name, "type") == 0 ? " " : " = ") + ShortNumberText(value);
    };
    add("type", Step.TypeCode);
    const int ints[3] = {Step.p1, Step.p2, Step.p3};
    const char* const intNames[3] = {"p1", "p2", "p3"};
    for (int k = 0; k < 3; ++k) add(intNames[k], ints[k]);
    const float reals[4] = {Step.p4, Step.p5, Step.p6, Step.p7};
    const char* const realNames[4] = {"p4", "p5", "p6", "p7"};
    for (int k = 0; k < 4; ++k) add(realNames[k], reals[k]);
    const int extras[4] = {Step.x1, Step.x2, Step.x3, Step.x4};
    const char* const extraNames[4] = {"x1", "x2", "x3", "x4"};
    for (int k = 0; k < 4; ++k) add(extraNames[k], extras[k]);
    const int flags[4] = {Step.f1, Step.f2, Step.f3, Step.f4};
    const char* const flagNames[4] = {"f1", "f2", "f3", "f4"};
    for (int k = 0; k < 4; ++k) add(flagNames[k], flags[k]);
    return text;
}

namespace {
int ComposedStepsDepth = 0;
} // namespace

ProgramComposedSteps::ProgramComposedSteps() { ++ComposedStepsDepth; }
ProgramComposedSteps::~ProgramComposedSteps() { --ComposedStepsDepth; }

UnchangedOutputCheck::UnchangedOutputCheck(const bool& Error, const bool& Abort)
    : error_(Error), abort_(Abort), outermost_(RunningStepDepth() <= 1 && ComposedStepsDepth == 0),
      input_(SlotFileName[1]),
      output_(StepResultDataFilePath), outputBefore_(stampOf(StepResultDataFilePath)), step_(CurrentStepParameters)
{
}

UnchangedOutputCheck::~UnchangedOutputCheck()
{
    // The check reads files only: nothing it meets may end the step's run.
    try {
        check();
    } catch (...) {
    }
}

UnchangedOutputCheck::FileStamp UnchangedOutputCheck::stampOf(const std::string& File)
{
    FileStamp stamp;
    struct stat s {};
    if (File.empty() || ::stat(ResolveExistingPath(File).c_str(), &s) != 0) return stamp;
    stamp.Exists = true;
    stamp.Device = static_cast<std::uint64_t>(s.st_dev);
    stamp.Inode = static_cast<std::uint64_t>(s.st_ino);
    stamp.Size = static_cast<std::int64_t>(s.st_size);
    stamp.ModifiedNs = static_cast<std::int64_t>(s.st_mtim.tv_sec) * 1000000000 + s.st_mtim.tv_nsec;
    return stamp;
}

void UnchangedOutputCheck::check() const
{
    if (!outermost_ || error_ || abort_ || CancelRequested || input_.empty()) return;
    const std::string output = StepResultDataFilePath;
    // Only an output this step wrote: a refused or failed step leaves the one that lay there.
    const FileStamp now = stampOf(output);
    if (!now.Exists || (output == output_ && now == outputBefore_) || SameDataFile(input_, output)) return;
    ParameterRecord in, out;
    if (!ReadParameterRecordQuietly(DataFilePairRule(input_), in) ||
        !ReadParameterRecordQuietly(StepResultParameterFilePath, out) || !RecordsPlaceTracesAlike(in, out))
        return;
    if (!DataFilesHoldEqualTraces(input_, RecordSampleFormat(in), output, RecordSampleFormat(out),
                                  RecordSamplesPerTrace(in), RecordTraceCount(in)))
        return;
    for (const char* said : SaidWhyUnchanged)
        if (StepEndMessageHolds(said)) return;
    AddStepEndMessage(UnchangedTracesNotice(RanStepLabel(step_.ProcessingLabel)) + " (" + StepValuesText(step_) + ")");
}
