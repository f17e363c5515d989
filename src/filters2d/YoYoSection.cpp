// "Yo-Yo section" (declared in SubSequenceSteps.h).

#include "filters2d/SubSequenceSteps.h"

#include "base/PrivateWorkPair.h"
#include "base/ProfileCoordinates.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int YoYoMaxTraces = 65000;
constexpr int YoYoMaxSamples = 65000;

int roundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

struct ShotReceiver {
    double ShotX = 0.0, ShotY = 0.0, ReceiverX = 0.0, ReceiverY = 0.0;
};

} // namespace

void YoYoJoinTrace(const float* Up, const float* Down, int S, int o, float* Out)
{
    const int total = 2 * S - o;
    const int h = o / 2;
    const auto at = [&](int index) -> float& { return Out[std::clamp(index, 1, total)]; };
    std::fill(Out + 1, Out + total + 1, 0.0f);
    const double o2 = double(o) * o;
    for (int s = 1; s <= S; ++s) {
        const double u = double(S - s + 1);
        const double argUp = u * u - o2;
        const int lu = std::clamp(argUp < 0.0 ? 0 : roundEven(std::sqrt(argUp)), 1, S - h);
        at(S - h - lu) = Up[S - s + 1];
        const double argDown = double(s) * s - o2;
        const int ld = std::clamp(argDown < 0.0 ? 0 : roundEven(std::sqrt(argDown)), 1, S);
        at(ld + S - h) = Down[s];
    }
    for (int s = 2; s <= total - 1; ++s)
        if (Out[s] == 0.0f) Out[s] = 0.5f * (Out[s - 1] + Out[s + 1]);
}

void MakeYoYoSection(bool& Error, const std::string& Label, StepParameterCells& Cells)
{
    Error = false;
    if (NumberOfTraces > YoYoMaxTraces) {
        ShowErrorOK("max. traces for yoyo-section restricted to " + std::to_string(YoYoMaxTraces));
        Error = true;
        return;
    }
    if (StepTimeIncrementRefused(Label, Error) || StepOutputIsInput(Error)) return;
    const std::string input = SlotFileName[1];
    const std::string inputHeader = SecondParameterFilePath;
    // The two parts are the run's own pairs while the step runs (another run in the project never
    // reads them, nor this one another's); they stay as DUMMYUP.DAT / .PAR and DUMMYDown.DAT /
    // DUMMYDOWN.PAR afterwards.
    PrivateWorkPair upPair(ProjectDirectory + "/DUMMYUP.DAT", ProjectDirectory + "/DUMMYUP.PAR");
    PrivateWorkPair downPair(ProjectDirectory + "/DUMMYDown.DAT", ProjectDirectory + "/DUMMYDOWN.PAR");
    const std::string& up = upPair.data();
    const std::string& down = downPair.data();
    float distFactor = 1.0f, timeFactor = 1.0f;
    UnitScaleFactors(distFactor, timeFactor, VelocityUnitText, true);
    const double v = double(Cells.P7) * distFactor;

    const int n = std::max(NumberOfTraces, 0);
    const int S = SamplesPerTrace;
    RecordFile in;
    if (!OpenStepInput(in, input, n, Error)) return;
    std::vector<ShotReceiver> geometry(static_cast<std::size_t>(n) + 1);
    SeekRecord64(in, 0);
    std::vector<float> buffer(static_cast<std::size_t>(S) + 1, 0.0f);
    for (int t = 1; t <= n; ++t) {
        ReadTraceRecord(in, buffer.data(), S);
        geometry[static_cast<std::size_t>(t)] = {CurrentTraceHeader.ShotX, CurrentTraceHeader.ShotY,
                                                 CurrentTraceHeader.ReceiverX, CurrentTraceHeader.ReceiverY};
    }
    in.close();

    std::vector<int> picked{0};
    double lastShotY = -1e20;
    for (int t = 1; t <= n; ++t) {
        const ShotReceiver& g = geometry[static_cast<std::size_t>(t)];
        if (std::fabs(g.ShotY - lastShotY) > 1e-6 && std::fabs((g.ShotY + g.ReceiverY) * 0.5 - Cells.P4) <= Cells.P5) {
            picked.push_back(t);
            lastShotY = g.ShotY;
        }
    }
    const int count = static_cast<int>(picked.size()) - 1;
    int o = 0;
    if (count >= 1 && v > 0.0) {
        const ShotReceiver& g = geometry[static_cast<std::size_t>(picked[1])];
        o = roundEven(std::fabs(g.ShotX - g.ReceiverX) / v / TimeIncrement);
    }
    const long long total = 2LL * S - o;
    if (total > YoYoMaxSamples || total < 1) {
        ShowErrorOK("yoyo-section of " + std::to_string(total) + " samples not possible (1.." +
                    std::to_string(YoYoMaxSamples) + ")");
        Error = true;
        return;
    }

    const int partTraces = RoundStepValue(Cells.P6);
    if (!RunSubSequence({{"fk filter-lineparts", 10, 1, partTraces, 3}}, input, inputHeader, up, upPair.header()) ||
        !RunSubSequence({{"fk filter-lineparts", 10, 1, partTraces, 2}}, input, inputHeader, down,
                        downPair.header())) {
        Error = true;
        return;
    }
    upPair.keepAtEnd();
    downPair.keepAtEnd();
    AnnounceStepWorkFileReading(up);
    RecordFile upFile, downFile;
    if (!OpenStepInput(upFile, up, n, Error) || !OpenStepInput(downFile, down, n, Error)) return;
    SamplesPerTrace = static_cast<std::uint16_t>(total);
    ReplacementOutput out(StepResultDataFilePath);
    if (!CreateStepOutput(out, count, Error)) return;
    std::vector<float> upTrace(static_cast<std::size_t>(S) + 1, 0.0f), downTrace(upTrace);
    std::vector<float> joined(static_cast<std::size_t>(total) + 1, 0.0f);
    for (int k = 1; k <= count; ++k) {
        const int mine = picked[static_cast<std::size_t>(k)];
        const int opposite = picked[static_cast<std::size_t>(count - k + 1)];
        const ShotReceiver& g = geometry[static_cast<std::size_t>(mine)];
        const bool forward = g.ShotX - g.ReceiverX > 0.0;
        SeekRecord64(upFile, (forward ? opposite : mine) - 1);
        ReadTraceRecord(upFile, upTrace.data(), S);
        SeekRecord64(downFile, (forward ? mine : opposite) - 1);
        ReadTraceRecord(downFile, downTrace.data(), S); // its header goes with the output trace
        YoYoJoinTrace(upTrace.data(), downTrace.data(), S, o, joined.data());
        WriteTraceRecord(out.file, joined.data(), CurrentTraceHeader, static_cast<int>(total), "", 0, Error);
        if (Error) return;
        ShowStepProgress(k, count);
    }
    upFile.close();
    downFile.close();
    if (v > 0.0) StartTime = double(Cells.P4) * 2.0 / v - double(total) * 0.5 * TimeIncrement;
    NumberOfTraces = count;
    DataType = 0;
    if (count >= 2 && n >= 1) {
        const ShotReceiver& first = geometry[1];
        TraceIncrement = static_cast<float>(std::fabs(first.ShotX - first.ReceiverX) / (count - 1));
        const double start = std::min(first.ShotX, first.ReceiverX);
        SetProfileDirectionRange(start, start + (count - 1) * double(TraceIncrement));
    }
    CommitStepOutputPair(out, Error, [&] { AddStepHistoryEntry(Label, Cells); });
}
