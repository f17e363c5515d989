#include "processing/UnchangedOutput.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/RecordFile.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "platform/Paths.h"
#include "processing/ClippedSamples.h"
#include "processing/ShortWindowNotices.h"
#include "processing/StepChoices.h"
#include "state/HeaderFile.h"
#include "state/PlotSettings.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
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
    int Format = 0;
    // The trace number at the record's start and the ensemble number at Ensemble, NumberWidth
    // bytes each (2 in the old headers, 4 in the new).
    std::size_t NumberWidth = 0, Ensemble = 0;
    explicit RecordLayout(int Format, int Samples)
        : Record(static_cast<std::size_t>(TraceRecordSizeFor(Format, Samples))),
          Width(static_cast<std::size_t>(TraceRecordSizeFor(Format, 1) - TraceRecordSizeFor(Format, 0))), Format(Format)
    {
        Header = static_cast<std::size_t>(TraceRecordSizeFor(Format, 0)) - Width;
        const bool wide = Header == sizeof(TraceHeader);
        NumberWidth = wide ? sizeof(std::int32_t) : sizeof(std::uint16_t);
        Ensemble = wide ? offsetof(TraceHeader, EnsembleNo) : 3 * sizeof(std::uint16_t);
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
    TraceHeader header(const unsigned char* record) const
    {
        TraceHeader h{};
        DecodeTraceHeader(record, Format, h);
        return h;
    }
};

// The trace headers of two records of one kind agree in every field but the trace and ensemble
// numbers.
bool headersAgreeButNumbers(const unsigned char* a, const unsigned char* b, const RecordLayout& l)
{
    const std::size_t w = l.NumberWidth, e = l.Ensemble;
    return std::memcmp(a + w, b + w, e - w) == 0 && std::memcmp(a + e + w, b + e + w, l.Header - e - w) == 0;
}

// The fields a step may set by the way, in the order of TraceFieldByTheWay, as the notice names them.
struct ByTheWayField {
    const char* Name;
    std::size_t Offset, Size;
};
constexpr std::array<ByTheWayField, TraceFieldsByTheWayCount> ByTheWayFields = {{
    {"field trace numbers", offsetof(TraceHeader, FieldTraceNo), sizeof(TraceHeader::FieldTraceNo)},
    {"field record numbers", offsetof(TraceHeader, FieldRecordNo), sizeof(TraceHeader::FieldRecordNo)},
    {"acquisition times", offsetof(TraceHeader, TimeCollect), sizeof(TraceHeader::TimeCollect)},
    {"times of day", offsetof(TraceHeader, TimeOfDay), sizeof(TraceHeader::TimeOfDay)},
    {"markers", offsetof(TraceHeader, Marker), sizeof(TraceHeader::Marker)},
}};

// The fields the running step sets by the way (SetTraceFieldsByTheWay).
unsigned SetAsideFields = 0;

std::int64_t fieldBytes(const TraceHeader& h, const ByTheWayField& f)
{
    std::int64_t v = 0;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(&h) + f.Offset, f.Size);
    return v;
}

// The decoded headers a and b agree in every field but the numbers and the fields SetAside;
// how those came out goes to Renumbered (output trace Trace).
bool headersAgreeBesides(const TraceHeader& a, const TraceHeader& b, unsigned SetAside, std::int64_t Trace,
                         TraceRenumbering& Renumbered)
{
    TraceHeader aside = b;
    aside.TraceNumber = a.TraceNumber;
    aside.EnsembleNo = a.EnsembleNo;
    for (std::size_t k = 0; k < ByTheWayFields.size(); ++k) {
        if ((SetAside & (1u << k)) == 0) continue;
        const ByTheWayField& f = ByTheWayFields[k];
        const std::int64_t in = fieldBytes(a, f), out = fieldBytes(b, f);
        SetTraceField& field = Renumbered.Fields[k];
        field.Changed = field.Changed || in != out;
        if (Trace == 1) field.First = out;
        field.OneValue = field.OneValue && out == field.First;
        field.LastInput = in;
        std::memcpy(reinterpret_cast<unsigned char*>(&aside) + f.Offset, reinterpret_cast<const unsigned char*>(&a) + f.Offset,
                    f.Size);
    }
    return std::memcmp(&a, &aside, sizeof aside) == 0;
}

// Count records of the two layouts, the traces from Trace on, hold equal traces (their samples
// by value, or by their bytes where the layouts are one), the numbers aside, which go to
// Renumbered.
bool recordsEqual(const unsigned char* a, const RecordLayout& la, const unsigned char* b, const RecordLayout& lb,
                  std::size_t Count, int Samples, std::int64_t Trace, TraceRenumbering& Renumbered, unsigned SetAside)
{
    const bool headers = la.Header == lb.Header;
    const bool sameLayout = la.Format == lb.Format;
    const std::size_t sampleBytes = la.Width * static_cast<std::size_t>(std::max(Samples, 0));
    for (std::size_t r = 0; r < Count; ++r, a += la.Record, b += lb.Record, ++Trace) {
        if (headers && SetAside == 0 && !headersAgreeButNumbers(a, b, la)) return false;
        if (headers && SetAside != 0 && !headersAgreeBesides(la.header(a), lb.header(b), SetAside, Trace, Renumbered))
            return false;
        if (sameLayout) {
            if (std::memcmp(a + la.Header + la.Width, b + lb.Header + lb.Width, sampleBytes) != 0) return false;
        } else {
            for (int k = 1; k <= Samples; ++k)
                if (!(la.sample(a, k) == lb.sample(b, k))) return false;
        }
        const TraceHeader ha = la.header(a), hb = lb.header(b);
        Renumbered.TraceNumbers.add(Trace, ha.TraceNumber, hb.TraceNumber);
        Renumbered.EnsembleNumbers.add(Trace, ha.EnsembleNo, hb.EnsembleNo);
    }
    return true;
}

// "the trace numbers were renumbered 1-400"; empty when none changed.
std::string renumberedText(const char* Name, const RenumberedField& f)
{
    if (!f.Changed) return {};
    const std::string what = std::string("the ") + Name + " numbers were ";
    if (f.OneValue) return what + "set to " + std::to_string(f.First);
    if (f.CountsUp) return what + "renumbered " + std::to_string(f.First) + "-" + std::to_string(f.Last);
    return what + "changed";
}

} // namespace

void RenumberedField::add(std::int64_t t, std::int64_t Input, std::int64_t Output)
{
    Changed = Changed || Input != Output;
    if (t == 1) First = Output;
    OneValue = OneValue && Output == First;
    CountsUp = CountsUp && Output == First + (t - 1);
    Last = Output;
}

std::string TraceRenumberingText(const TraceRenumbering& Renumbered)
{
    std::vector<std::string> clauses;
    for (std::string clause : {renumberedText("trace", Renumbered.TraceNumbers),
                               renumberedText("ensemble", Renumbered.EnsembleNumbers)})
        if (!clause.empty()) clauses.push_back(std::move(clause));
    // "the field trace numbers, acquisition times and markers were set to those of the last trace"
    std::vector<const char*> names;
    bool toLast = true;
    for (std::size_t k = 0; k < ByTheWayFields.size(); ++k) {
        const SetTraceField& f = Renumbered.Fields[k];
        if (!f.Changed) continue;
        names.push_back(ByTheWayFields[k].Name);
        toLast = toLast && f.OneValue && f.First == f.LastInput;
    }
    if (!names.empty()) {
        std::string fields = std::string("the ") + names.front();
        for (std::size_t k = 1; k < names.size(); ++k)
            fields += (k + 1 == names.size() ? " and " : ", ") + std::string(names[k]);
        clauses.push_back(fields + (toLast ? " were set to those of the last trace" : " were changed"));
    }
    // "A", "A and B", "A, B, and C" (the last clause may list fields of its own).
    std::string text;
    for (std::size_t k = 0; k < clauses.size(); ++k)
        text += (k == 0 ? "" : clauses.size() == 2 ? " and " : k + 1 == clauses.size() ? ", and " : ", ") + clauses[k];
    return text;
}

void SetTraceFieldsByTheWay(unsigned Fields) { SetAsideFields = Fields; }

bool DataFilesHoldEqualTraces(const std::string& A, int FormatA, const std::string& B, int FormatB, int Samples,
                              std::int64_t Traces, TraceRenumbering* Renumbered, unsigned SetAside)
{
    TraceRenumbering renumbered;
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
                recordsEqual(ba.data(), la, bb.data(), lb, count, Samples, done + 1, renumbered, SetAside);
        done += static_cast<std::int64_t>(count);
        block = std::min(block * 4, largest);
    }
    fa.close();
    fb.close();
    ClearIOResult();
    if (equal && Renumbered) *Renumbered = renumbered;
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
      output_(StepResultDataFilePath), outputBefore_(stampOf(StepResultDataFilePath)), step_(CurrentStepParameters),
      outerSetAside_(SetAsideFields)
{
    SetAsideFields = 0;
}

UnchangedOutputCheck::~UnchangedOutputCheck()
{
    // The check reads files only: nothing it meets may end the step's run.
    try {
        check();
    } catch (...) {
    }
    SetAsideFields = outerSetAside_;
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
    TraceRenumbering renumbered;
    if (!DataFilesHoldEqualTraces(input_, RecordSampleFormat(in), output, RecordSampleFormat(out),
                                  RecordSamplesPerTrace(in), RecordTraceCount(in), &renumbered, SetAsideFields))
        return;
    for (const char* said : SaidWhyUnchanged)
        if (StepEndMessageHolds(said)) return;
    AddStepEndMessage(UnchangedTracesNotice(RanStepLabel(step_.ProcessingLabel), TraceRenumberingText(renumbered)) +
                      " (" + StepValuesText(step_) + ")");
}
