#include "processing/ClippedSamples.h"

#include "base/NaNSamples.h"
#include "base/ProcessingHistory.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"

#include <cstdio>
#include <utility>

namespace {

int StepDepth = 0;
// The count of ClippedSixteenBitSamples at which the innermost step's own clipping begins.
std::int64_t StepStart = 0;
// The same for LimitedFloatSamples, NaNSixteenBitSamples and NaNFloatSamples.
std::int64_t LimitedStart = 0;
std::int64_t NaNStart = 0;
std::int64_t NaNFloatStart = 0;
// The same for WrittenStepSamples, NonzeroStepSamples and RoundedToZeroSamples.
std::int64_t WrittenStart = 0, NonzeroStart = 0, RoundedStart = 0;
// The message of the innermost step, shown when it ends.
std::string PendingMessage;
// The word about the next step to run (HoldStepMessage).
std::string HeldStepMessage;

} // namespace

StepClipReport::StepClipReport(const bool& error, const bool& abort) : StepClipReport()
{
    error_ = &error;
    abort_ = &abort;
}

StepClipReport::StepClipReport()
    : outerStart_(StepStart), limitedStart_(LimitedStart), nanStart_(NaNStart), nanFloatStart_(NaNFloatStart),
      writtenStart_(WrittenStart),
      nonzeroStart_(NonzeroStart), roundedStart_(RoundedStart), outerMessage_(std::move(PendingMessage)),
      outerFinite_(FiniteFloatRecords)
{
    FiniteFloatRecords = true;
    ++StepDepth;
    StepStart = ClippedSixteenBitSamples.load();
    LimitedStart = LimitedFloatSamples.load();
    NaNStart = NaNSixteenBitSamples.load();
    NaNFloatStart = NaNFloatSamples.load();
    WrittenStart = WrittenStepSamples.load();
    NonzeroStart = NonzeroStepSamples.load();
    RoundedStart = RoundedToZeroSamples.load();
    PendingMessage.clear();
}

StepClipReport::~StepClipReport()
{
    const std::int64_t limited = LimitedFloatSamples.load() - LimitedStart;
    LimitedStart = limitedStart_ + limited;
    const std::int64_t nanFloat = NaNFloatSamples.load() - NaNFloatStart;
    NaNFloatStart = nanFloatStart_ + nanFloat;
    const std::int64_t written = WrittenStepSamples.load() - WrittenStart;
    const std::int64_t nonzero = NonzeroStepSamples.load() - NonzeroStart;
    // Unless the step has said so already (a window that zeroes the traces, a band beyond the
    // Nyquist frequency).
    const bool saidZeros = PendingMessage.find(" set to zero") != std::string::npos ||
                           PendingMessage.find("- nothing passes") != std::string::npos;
    const bool zeros = written > 0 && nonzero == 0 && !saidZeros;
    // An output of zeros says the samples that were no number with its own word.
    if (limited > 0 && !(zeros && limited == nanFloat))
        AddStepEndMessage(RanStepLabel(CurrentStepParameters.ProcessingLabel) + ": " + std::to_string(limited) +
                          " samples lay beyond the float range or were no number - the output holds +-3.40282e+38 "
                          "(0 for no number) in their place");
    const std::int64_t nan = NaNSixteenBitSamples.load() - NaNStart;
    NaNStart = nanStart_ + nan;
    if (nan > 0)
        AddStepEndMessage(RanStepLabel(CurrentStepParameters.ProcessingLabel) + ": " + std::to_string(nan) +
                          " samples were no number - the 16 bit output holds 0 in their place");
    const std::int64_t rounded = RoundedToZeroSamples.load() - RoundedStart;
    // The outer step's counts go on from where they were: what this step wrote is the outer's too.
    WrittenStart = writtenStart_;
    NonzeroStart = nonzeroStart_;
    RoundedStart = roundedStart_;
    if (zeros)
        AddStepEndMessage(RanStepLabel(CurrentStepParameters.ProcessingLabel) + ": every sample of the output is 0" +
                          (rounded > 0 ? " - " + std::to_string(rounded) +
                                             " samples smaller than 0.5 in magnitude were rounded to 0 in the 16 bit output"
                                       : std::string()) +
                          (nanFloat > 0 ? " - " + std::to_string(nanFloat) + " samples were no number" : std::string()));
    --StepDepth;
    FiniteFloatRecords = outerFinite_;
    // The outer step goes on counting after what this one clipped.
    const std::int64_t inner = ClippedSixteenBitSamples.load() - StepStart;
    StepStart = outerStart_ + inner;
    // A step that failed wrote nothing: what its numbers would have left in an output is not said.
    const bool failed = (error_ && *error_) || (abort_ && *abort_);
    const std::string message = failed ? std::string() : std::move(PendingMessage);
    PendingMessage = std::move(outerMessage_);
    if (!message.empty()) ShowMessageDialog(MessageKind::Warning, message, mbOK);
}

std::int64_t ClippedSamplesOfRunningStep()
{
    return StepDepth > 0 ? ClippedSixteenBitSamples.load() - StepStart : 0;
}

bool ClippedSamplesEntry(const std::string& Label, std::int64_t Samples, StepParameters& Entry)
{
    const std::int64_t clipped = ClippedSamplesOfRunningStep();
    if (clipped <= 0) return false;
    const double share = Samples > 0 ? 100.0 * static_cast<double>(clipped) / static_cast<double>(Samples) : 0.0;
    Entry = StepParameters{};
    Entry.ProcessingLabel = "clipped samples";
    Entry.GroupCode = CurrentStepParameters.GroupCode;
    Entry.p4 = static_cast<float>(clipped);
    Entry.p5 = 32760.0f;
    Entry.p6 = static_cast<float>(share);
    char percent[32];
    std::snprintf(percent, sizeof percent, "%.2f", share);
    AddStepEndMessage(RanStepLabel(Label) + ": " + std::to_string(clipped) + " samples (" + percent +
                     " % of the output) lay beyond +-32760 and were clipped in the 16 bit output - the history "
                     "of its header records them (\"clipped samples\")");
    return true;
}

std::string RanStepLabel(const std::string& Label)
{
    // "fk filter" runs as the line-part filter over the whole profile.
    return Label == "fk filter-sequence" ? std::string("fk filter") : Label;
}

void AddStepEndMessage(const std::string& Text)
{
    if (StepDepth <= 0 || Text.empty()) return;
    // Said once, however often the step records itself.
    if (("\n" + PendingMessage + "\n").find("\n" + Text + "\n") != std::string::npos) return;
    if (!PendingMessage.empty()) PendingMessage += '\n';
    PendingMessage += Text;
}

int RunningStepDepth() { return StepDepth; }

bool StepEndMessageHolds(const std::string& Text)
{
    return StepDepth > 0 && PendingMessage.find(Text) != std::string::npos;
}

void HoldStepMessage(const std::string& Text) { HeldStepMessage = Text; }

void SayHeldStepMessage()
{
    AddStepEndMessage(HeldStepMessage);
    HeldStepMessage.clear();
}

void SayTracesLeftOutOfGroups(const std::string& Label, std::int64_t Traces, std::int64_t Group,
                              const std::string& GroupName)
{
    if (Group < 1 || Traces < 1) return;
    const std::int64_t left = Traces % Group;
    if (left == 0) return;
    const std::string whole = "no whole " + GroupName + " of " + std::to_string(Group) + " traces";
    if (left == 1)
        AddStepEndMessage(Label + ": the last trace (" + std::to_string(Traces) + ") is not in the output - it fills " +
                          whole);
    else
        AddStepEndMessage(Label + ": the last " + std::to_string(left) + " traces (" + std::to_string(Traces - left + 1) +
                          " to " + std::to_string(Traces) + ") are not in the output - they fill " + whole);
}
