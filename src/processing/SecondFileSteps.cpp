// The inline steps with a second data file: "replace", "insert profile" and "mix profile".

#include "processing/InlineStepRun.h"

#include <cmath>

namespace {

// Reads the next trace of the second file into Samples and SecondHeader (its own sample format
// for the read); the current trace header is left as it was.
void readSecondTrace(FileStepWorkState& W, FilterArray& Samples, TraceHeader& SecondHeader)
{
    const TraceHeader input = CurrentTraceHeader;
    const int format = SampleFormat;
    SampleFormat = W.SecondSampleFormat;
    std::fill(Samples.begin(), Samples.end(), 0.0f);
    W.Second.seek(W.SecondTraceCursor - 1);
    ReadTraceRecord(W.Second, Samples, std::min(W.SecondSampleCount, MaxSamplesPerTrace));
    SampleFormat = format;
    ++W.SecondTraceCursor;
    SecondHeader = CurrentTraceHeader;
    static_cast<TraceHeader&>(CurrentTraceHeader) = input;
}

} // namespace

void EditRun::runWithSecondFile(const std::string& label)
{
    const StepParameters& s = CurrentStepParameters;
    TraceHeader second{};
    FilterArray& secondSamples = After;
    bool secondRead = false;
    for (int i = 1; i <= traces_ && !ended_; ++i) {
        read(i, In);
        progress(i);
        const bool hasSecond = i <= W.SecondTraceCount;
        if (label == "replace") {
            if (hasSecond) readSecondTrace(W, secondSamples, second);
            if (hasSecond && inCurrentRange(i)) {
                // The second file's trace with its own header in the place of the input's.
                const TraceHeader input = CurrentTraceHeader;
                static_cast<TraceHeader&>(CurrentTraceHeader) = second;
                emit(secondSamples);
                static_cast<TraceHeader&>(CurrentTraceHeader) = input;
                ++added_;
            } else {
                emit(In);
            }
        } else if (label == "mix profile") {
            float sign = 0.0f;
            if (hasSecond) {
                readSecondTrace(W, secondSamples, second);
                secondRead = true;
                sign = s.TypeCode == 1 ? -1.0f : 1.0f;
            }
            const int d1 = W.InputSampleOffset, d2 = W.SecondSampleOffset;
            for (int k = 1; k <= SamplesPerTrace; ++k) {
                const int ka = k - d1, kb = k - d2;
                const float a = ka >= 1 && ka <= OutputSamplesPerTrace ? In[static_cast<std::size_t>(ka)] : 0.0f;
                float o = a;
                if (secondRead && kb >= 1 && kb <= W.SecondSampleCount) {
                    const float b = secondSamples[static_cast<std::size_t>(kb)];
                    switch (s.TypeCode) {
                    case 2: o = a * b; break;
                    case 3: o = b == 0.0f ? 0.0f : a / b; break;
                    case 4: o = std::fabs(b) > std::fabs(a) ? b : a; break;
                    default: o = a + sign * b; break;
                    }
                }
                Out[static_cast<std::size_t>(k)] = o;
            }
            const TraceHeader input = CurrentTraceHeader;
            emit(Out, false, -1, [&] {
                if (hasSecond)
                    AverageTraceHeaders(W, input, second);
                else
                    FillOutputTraceHeader(W);
                W.OutputTraceRecord->TimeDelay = W.CombinedStartTime;
            });
        } else if (label == "insert profile") {
            // A second file that starts before the profile comes before its first trace.
            if (i == 1 && SelectedTraces[1] < 1) insertSecond(second);
            if (emit(In) && i == SelectedTraces[1]) insertSecond(second);
        }
    }
    if (label != "insert profile" || ended_ || SelectedTraces[1] <= traces_) return;
    // An insertion trace beyond the input's end: zero traces up to it first.
    for (int t = traces_; t < SelectedTraces[1] && !ended_; ++t) emitZero(0);
    insertSecond(second);
}

void EditRun::insertSecond(TraceHeader& second)
{
    const TraceHeader input = CurrentTraceHeader;
    for (int k = 1; k <= W.SecondTraceCount && !ended_; ++k) {
        readSecondTrace(W, After, second);
        static_cast<TraceHeader&>(CurrentTraceHeader) = second;
        emit(After);
        ++added_;
    }
    static_cast<TraceHeader&>(CurrentTraceHeader) = input;
}
