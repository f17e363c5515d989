#include "processing/ClippedSamples.h"

#include "base/NaNSamples.h"
#include "base/ProcessingHistory.h"
#include "base/TraceRecords.h"
#include "platform/MessageDialogs.h"

#include <algorithm>
#include <cmath>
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
// The same for the rounding counts (RoundedNonzeroSamples, RoundedAwaySamples,
// RoundingErrorEnergy, RoundedResultEnergy).
std::int64_t RoundedNonzeroStart = 0, RoundedAwayStart = 0;
double RoundingErrorStart = 0.0, RoundedEnergyStart = 0.0;
// The message of the innermost step, shown when it ends.
std::string PendingMessage;
// The lines of PendingMessage about the values typed (AddTypedValueNotice).
std::vector<std::string> PendingTyped;
// The word about the next step to run (HoldStepMessage).
std::string HeldStepMessage;
// The flow step whose end message names its place (FlowStepNotices): its place, its label as
// typed and the depth of steps it runs at (0 none).
int NamedFlowStep = 0;
int NamedFlowDepth = 0;
std::string NamedFlowLabel;

// A value of the rounding notices in four significant digits ("%.4g").
std::string FourDigitText(double Value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", Value);
    return text;
}

// The range of the results a step rounded, "-0.0123 to 1.452" (four significant digits).
std::string RoundedRangeText(float Low, float High) { return FourDigitText(Low) + " to " + FourDigitText(High); }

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
      outerTyped_(std::move(PendingTyped)), outerFinite_(FiniteFloatRecords),
      outerRounding_{RoundedNonzeroStart, RoundedAwayStart, RoundingErrorStart, RoundedEnergyStart,
                     LowestRoundedResult.exchange(HUGE_VALF), HighestRoundedResult.exchange(-HUGE_VALF)}
{
    RoundedNonzeroStart = RoundedNonzeroSamples.load();
    RoundedAwayStart = RoundedAwaySamples.load();
    RoundingErrorStart = RoundingErrorEnergy.load();
    RoundedEnergyStart = RoundedResultEnergy.load();
    PendingTyped.clear();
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
                          (limited == 1 ? " sample lay beyond the float range or was no number - the output holds "
                                          "+-3.40282e+38 (0 for no number) in its place"
                                        : " samples lay beyond the float range or were no number - the output holds "
                                          "+-3.40282e+38 (0 for no number) in their place"));
    const std::int64_t nan = NaNSixteenBitSamples.load() - NaNStart;
    NaNStart = nanStart_ + nan;
    if (nan > 0)
        AddStepEndMessage(RanStepLabel(CurrentStepParameters.ProcessingLabel) + ": " + std::to_string(nan) +
                          (nan == 1 ? " sample was no number - the 16 bit output holds 0 in its place"
                                    : " samples were no number - the 16 bit output holds 0 in their place"));
    const std::int64_t rounded = RoundedToZeroSamples.load() - RoundedStart;
    // The outer step's counts go on from where they were: what this step wrote is the outer's too.
    WrittenStart = writtenStart_;
    NonzeroStart = nonzeroStart_;
    RoundedStart = roundedStart_;
    // What the rounding into a 16-bit output lost, the step's own: the outer step counts on
    // after it, with the range it had.
    const std::int64_t roundedNonzero = RoundedNonzeroSamples.load() - RoundedNonzeroStart;
    const std::int64_t roundedAway = RoundedAwaySamples.load() - RoundedAwayStart;
    const double roundingError = RoundingErrorEnergy.load() - RoundingErrorStart;
    const double roundedEnergy = RoundedResultEnergy.load() - RoundedEnergyStart;
    const float low = LowestRoundedResult.exchange(outerRounding_.low);
    const float high = HighestRoundedResult.exchange(outerRounding_.high);
    RoundedNonzeroStart = outerRounding_.nonzero + roundedNonzero;
    RoundedAwayStart = outerRounding_.away + roundedAway;
    RoundingErrorStart = outerRounding_.error + roundingError;
    RoundedEnergyStart = outerRounding_.energy + roundedEnergy;
    const std::string& label = CurrentStepParameters.ProcessingLabel;
    // An output of zeros says its rounding with its own word.
    if (zeros)
        AddStepEndMessage(RanStepLabel(label) + ": every sample of the output is 0" +
                          (rounded > 0 ? " - " + std::to_string(rounded) +
                                             " samples smaller than 0.5 in magnitude were rounded to 0 in the 16 bit "
                                             "output (the results lie from " +
                                             RoundedRangeText(low, high) + ") - a 32 bit float input keeps them"
                                       : std::string()) +
                          (nanFloat > 0 ? " - " + std::to_string(nanFloat) + " samples were no number" : std::string()));
    else
        AddStepEndMessage(RoundedSixteenBitOutputNotice(label, roundedNonzero, roundedAway, roundingError,
                                                        roundedEnergy, low, high));
    --StepDepth;
    FiniteFloatRecords = outerFinite_;
    // The outer step goes on counting after what this one clipped.
    const std::int64_t inner = ClippedSixteenBitSamples.load() - StepStart;
    StepStart = outerStart_ + inner;
    // A step that failed wrote nothing: what its numbers would have left in an output is not said,
    // what became of the values typed is.
    const bool failed = (error_ && *error_) || (abort_ && *abort_);
    std::string message;
    if (!failed) message = std::move(PendingMessage);
    else
        for (const std::string& typed : PendingTyped) message += (message.empty() ? "" : "\n") + typed;
    PendingMessage = std::move(outerMessage_);
    PendingTyped = std::move(outerTyped_);
    const int depth = StepDepth + 1;
    if (NamedFlowStep > 0 && depth == NamedFlowDepth && !message.empty()) {
        const std::string& ran = CurrentStepParameters.ProcessingLabel;
        message = NameFlowStepInLines(message, NamedFlowStep, {NamedFlowLabel, RanStepLabel(NamedFlowLabel), ran,
                                                               RanStepLabel(ran)});
    }
    if (!message.empty()) ShowMessageDialog(MessageKind::Warning, message, mbOK);
}

void AddTypedValueNotice(const std::string& Text)
{
    if (StepDepth <= 0 || Text.empty()) return;
    AddStepEndMessage(Text);
    if (std::find(PendingTyped.begin(), PendingTyped.end(), Text) == PendingTyped.end()) PendingTyped.push_back(Text);
}

FlowStepNotices::FlowStepNotices(int Step, const std::string& Label)
    : outerStep_(NamedFlowStep), outerDepth_(NamedFlowDepth), outerLabel_(NamedFlowLabel)
{
    NamedFlowStep = Step;
    // The runners' report of the step opens one level below the flow.
    NamedFlowDepth = StepDepth + 1;
    NamedFlowLabel = Label;
}

FlowStepNotices::~FlowStepNotices()
{
    NamedFlowStep = outerStep_;
    NamedFlowDepth = outerDepth_;
    NamedFlowLabel = outerLabel_;
}

std::string NameFlowStepInLines(const std::string& Text, int Step, const std::vector<std::string>& Labels)
{
    if (Step <= 0 || Labels.empty()) return Text;
    const std::string place = " (step " + std::to_string(Step) + ")";
    std::string named;
    std::size_t from = 0;
    while (from <= Text.size()) {
        const std::size_t end = std::min(Text.find('\n', from), Text.size());
        const std::string line = Text.substr(from, end - from);
        std::string out;
        for (const std::string& label : Labels)
            if (!label.empty() && line.compare(0, label.size() + 2, label + ": ") == 0) {
                out = label + place + line.substr(label.size());
                break;
            }
        if (out.empty()) out = Labels.front() + place + ": " + line;
        named += (named.empty() ? "" : "\n") + out;
        from = end + 1;
    }
    return named;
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

std::string RoundedSixteenBitOutputNotice(const std::string& Label, std::int64_t Nonzero, std::int64_t Away,
                                          double Error, double Energy, float Low, float High)
{
    if (Nonzero <= 0 || !(Energy > 0.0) || !(Low <= High)) return {};
    const double away = static_cast<double>(Away) / static_cast<double>(Nonzero);
    const double error = std::sqrt(std::max(Error, 0.0) / Energy);
    if (!(away > RoundedAwayShare || error > RoundingErrorShare)) return {};
    return RanStepLabel(Label) + ": the results lie from " + RoundedRangeText(Low, High) +
           " and were rounded to integers in the 16 bit output (" + FourDigitText(100.0 * away) +
           " % of those not 0 written as 0, rms error " + FourDigitText(100.0 * error) +
           " % of their rms) - a 32 bit float input keeps them";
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
