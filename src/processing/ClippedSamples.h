#pragma once
// The samples a step's 16-bit output could not hold. Every processing step runs inside a
// StepClipReport (the two step runners open one); the samples WriteTraceRecord clips to
// +-32760 meanwhile belong to that step (those of a step run inside it belong to the inner
// one). When the step records itself in the history, a clipped count adds the history entry
// "clipped samples" after the step's (p4 the count, p5 the limit 32760, p6 the share of the
// output's samples in %), and when the step ends its message says how many were clipped.
// The same message says what else the step wants said once it is done (AddStepEndMessage), and
// how many samples beyond the float range its float output holds as the largest float (or as 0
// for a NaN) in their place, how many samples that were no number its 16-bit output holds
// as 0, and that its output is 0 throughout when every sample it wrote is (naming the samples a
// 16-bit output rounded to 0, and those of a float output that were no number and are 0 as
// written, which then need no word of their own), and what the rounding of its results into a
// 16-bit output lost when that is more than rounding noise (RoundedSixteenBitOutputNotice; an
// output of zeros names its range and the float input in its own word).

#include <cstdint>
#include <string>
#include <vector>

class StepClipReport {
public:
    StepClipReport();
    // `error` and `abort` are the step's failure flags: a step that ends with either set wrote no
    // output, and says nothing of what its output would hold (its refusal has been shown); what
    // it said of the values typed (AddTypedValueNotice) it still says.
    StepClipReport(const bool& error, const bool& abort);
    ~StepClipReport();
    StepClipReport(const StepClipReport&) = delete;
    StepClipReport& operator=(const StepClipReport&) = delete;

private:
    std::int64_t outerStart_;
    std::int64_t limitedStart_;
    std::int64_t nanStart_;
    std::int64_t nanFloatStart_;
    std::int64_t writtenStart_, nonzeroStart_, roundedStart_;
    std::string outerMessage_;
    std::vector<std::string> outerTyped_;
    bool outerFinite_;
    // The rounding counts at which the outer step's own begin, and its range so far.
    struct RoundingMark {
        std::int64_t nonzero = 0, away = 0;
        double error = 0.0, energy = 0.0;
        float low = 0.0f, high = 0.0f;
    } outerRounding_;
    const bool* error_ = nullptr;
    const bool* abort_ = nullptr;
};

// The samples clipped since the innermost running step began (0 outside a step).
std::int64_t ClippedSamplesOfRunningStep();

struct StepParameters;
// When the running step's output clipped samples: Entry := its history entry "clipped
// samples", the step's message for its end is set (Label the step's, Samples the output's
// traces x samples), and true. RecordStepInHistory appends the entry after the step's own.
bool ClippedSamplesEntry(const std::string& Label, std::int64_t Samples, StepParameters& Entry);

// The notice of a step whose results lost more than rounding noise where they were rounded
// into a 16-bit output, which every step's clip report says from its counts: Nonzero the
// results within +-32760 that were not 0, Away those of them written as 0, Error and Energy the
// sums of the squared rounding changes and of the squared results, Low and High the smallest
// and largest result. Said when more than RoundedAwayShare of Nonzero were written as 0 or the
// rms of the changes exceeds RoundingErrorShare of the results' rms (the rounding of ordinary
// radar lines by filters and gains writes up to a tenth of the results that are not 0, near
// zero crossings and in quiet stretches, as 0, with an rms change below 0.5 %: that is the
// rounding noise of a 16-bit profile, not a loss): "integration: the results
// lie from -29.6 to 30.1 and were rounded to integers in the 16 bit output (12.5 % of those not
// 0 written as 0, rms error 6.02 % of their rms) - a 32 bit float input keeps them"; else empty.
inline constexpr double RoundedAwayShare = 0.25;
inline constexpr double RoundingErrorShare = 0.01;
std::string RoundedSixteenBitOutputNotice(const std::string& Label, std::int64_t Nonzero, std::int64_t Away,
                                          double Error, double Energy, float Low, float High);

// The label the user ran for the label a step runs as ("fk filter" for "fk filter-sequence"),
// the name its messages use.
std::string RanStepLabel(const std::string& Label);

// Adds Text, on a line of its own, to the message the innermost running step shows when it
// ends (nothing outside a step).
void AddStepEndMessage(const std::string& Text);

// Adds Text as AddStepEndMessage does, as a notice about the values typed (a frequency above the
// Nyquist frequency, a corner lowered): the step says it when it ends, also when it fails.
void AddTypedValueNotice(const std::string& Text);

// Kept by the sequence runner around each step of a flow a user runs (not one a step runs for
// its own work): every line of the step's end message names the step's place in the flow,
// "multiplication (step 3): every output trace equals ...", as its refusals do. A line that
// begins with the step's label gets the place after it; any other line is led by both.
class FlowStepNotices {
public:
    // `Step` the step's place in the flow (1 the first; 0 names nothing), `Label` its label as typed.
    FlowStepNotices(int Step, const std::string& Label);
    ~FlowStepNotices();
    FlowStepNotices(const FlowStepNotices&) = delete;
    FlowStepNotices& operator=(const FlowStepNotices&) = delete;

private:
    int outerStep_, outerDepth_;
    std::string outerLabel_;
};
// Text with every line named as the step `Step` of a flow whose label is one of Labels (the
// first leads a line that begins with none of them).
std::string NameFlowStepInLines(const std::string& Text, int Step, const std::vector<std::string>& Labels);

// The steps running one inside another (0 outside a step, 1 in a step a user ran, 2 in a step
// that one runs for its own work).
int RunningStepDepth();

// True when the message the innermost running step shows when it ends holds Text.
bool StepEndMessageHolds(const std::string& Text);

// A word about the step that is about to run (what a flow's preparation used in place of what
// was typed), held until a step runner takes the step (SayHeldStepMessage) and said with the
// step's end message. An empty Text lets a held word go unsaid.
void HoldStepMessage(const std::string& Text);
// Adds the held word to the running step's end message and lets it go; the runners call it
// once they know the step is theirs.
void SayHeldStepMessage();

// Says at the step's end which last traces of an input of Traces traces are not in the output
// because they fill no whole group of Group traces (a stack, a station); nothing when they all do.
void SayTracesLeftOutOfGroups(const std::string& Label, std::int64_t Traces, std::int64_t Group,
                              const std::string& GroupName);
