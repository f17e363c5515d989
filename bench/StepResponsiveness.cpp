// How the threaded steps keep the window alive: for prestack migration (Kirchhoff, smooth and
// semblance options), Kirchhoff migration and semblance on one and on eight threads, the
// longest time between two changes of the progress text, the longest time between two pumps
// of the window's events (a frozen window), and the time from a Cancel click (made at a pump
// 3 s into the run) to the step's return. The window's own promise: progress at least once a
// second, Cancel honoured within a second. Prints one line per step and thread count.

#include "BenchFiles.h"

#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/WorkerThreads.h"
#include "filters2d/KirchhoffMigration.h"
#include "filters2d/PrestackMigration.h"
#include "filters2d/SemblanceAnalysis.h"
#include "state/HeaderFile.h"

#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;
using namespace bench_files;

double SecondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The window as the step sees it: times of the progress changes and of the pumps; a Cancel
// click at the first pump after `cancelAfter` seconds.
struct Watch : ProgressReporter {
    explicit Watch(double cancelAfter) : cancelAfter_(cancelAfter) {}
    void begin(int, int) override { moved(); }
    void setPosition(int) override { moved(); }
    void stepIt() override { moved(); }
    void clearLines() override {}
    void addLine(const std::string& text) override { changed(text); }
    void replaceLine(int, const std::string& text) override { changed(text); }
    void end() override {}
    void processEvents() override
    {
        const Clock::time_point now = Clock::now();
        longestFreeze = std::max(longestFreeze, SecondsBetween(lastPump_, now));
        lastPump_ = now;
        if (!cancelled && SecondsBetween(start, now) >= cancelAfter_) {
            CancelRequested = true;
            cancelled = true;
            cancelAt = now;
        }
    }
    void changed(const std::string& text)
    {
        if (text == lastText_) return;
        lastText_ = text;
        moved();
    }
    void moved()
    {
        const Clock::time_point now = Clock::now();
        // Only while the step works (before the Cancel): the wait after it is measured apart.
        if (!cancelled) longestStill = std::max(longestStill, SecondsBetween(lastMove_, now));
        lastMove_ = now;
        ++moves;
    }
    void restart()
    {
        start = lastPump_ = lastMove_ = Clock::now();
    }
    Clock::time_point start, cancelAt;
    double longestFreeze = 0.0, longestStill = 0.0;
    bool cancelled = false;
    int moves = 0;

private:
    double cancelAfter_;
    Clock::time_point lastPump_, lastMove_;
    std::string lastText_;
};

struct Step {
    const char* name;
    Profile profile;
    void (*run)(bool&, const std::string&, StepParameterCells&);
    const char* label;
    StepParameterCells cells;
    int extra1;
};

// Writes p with its header beside it; shot gathers of `receivers` receivers each when
// receivers > 0.
bool MakeWithHeader(const Profile& p, int receivers)
{
    const bool made = MakeFile(p, [&](int k, TraceHeader& h, FilterArray& s) {
        if (receivers > 0) {
            const int shot = (k - 1) / receivers, r = (k - 1) % receivers;
            h.ShotX = 0.05 * (shot * receivers / 8);
            h.ReceiverX = 0.05 * r;
            h.EnsembleNo = shot + 1;
        }
        h.Distance = 0.05 * (k - 1);
        for (int i = 1; i <= p.samples; ++i)
            s[static_cast<std::size_t>(i)] = static_cast<float>(1000.0 * std::sin(0.37 * i + 0.11 * k));
    });
    if (!made) return false;
    Describe(p);
    DataType = receivers > 0 ? 1 : 0;
    StepResultParameterFilePath = DataFilePairRule(PathOf(p.name));
    return WriteParameterFile(false);
}

void Measure(const Step& step, int threads)
{
    PointStepAt(step.profile);
    SecondParameterFilePath = DataFilePairRule(SlotFileName[1]);
    ReadParameterFile(1, 2, 3);
    MaxWorkerThreads = threads;
    CurrentStepParameters = StepParameters{};
    CurrentStepParameters.ProcessingLabel = step.label;
    CurrentStepParameters.x1 = step.extra1;
    CurrentStepParameters.TypeCode = step.cells.TypeCode;
    StepParameterCells cells = step.cells;
    Watch watch(BenchSize(3.0, 0.0));
    SetProgressReporter(&watch);
    CancelRequested = false;
    bool error = false;
    watch.restart();
    step.run(error, step.label, cells);
    const Clock::time_point end = Clock::now();
    SetProgressReporter(nullptr);
    std::printf("%-22s %d thread%s: progress still at most %5.2f s, window frozen at most %5.2f s, Cancel honoured after "
                "%s (%d progress changes, %s)\n",
                step.name, threads, threads == 1 ? " " : "s", watch.longestStill, watch.longestFreeze,
                watch.cancelled ? (std::to_string(SecondsBetween(watch.cancelAt, end)).substr(0, 5) + " s").c_str()
                                : "- (finished first)",
                watch.moves, error ? "stopped" : "finished");
    std::fflush(stdout);
    CancelRequested = false;
    MaxWorkerThreads = 0;
}

} // namespace

int main()
{
    PrintMessages();
    CheckDiskSpaceSetting = false;
    // 10 shot gathers of 400 receivers into 400 output traces; a zero-offset profile for the
    // other two.
    const Profile shots{"SHOTS.DAT", BenchSize(4000, 80), BenchSize(1000, 50)};
    const Profile line{"LINE.DAT", BenchSize(4000, 60), BenchSize(1000, 50)};
    if (!MakeWithHeader(shots, BenchSize(400, 8)) || !MakeWithHeader(line, 0)) {
        std::fprintf(stderr, "cannot write the bench files in %s\n", Folder().c_str());
        RemoveFolder();
        return 1;
    }
    const Step steps[] = {
        {"prestack migration 7", shots, PrestackMigration, "prestack migration", {0, 2, 0, 0, 4.0f, 0.1f, 0.0f, 1000.0f}, 7},
        {"Kirchhoff migration", line, MigrateKirchhoff, "Kirchhoff migration", {0, 0, 0, 0, 801.0f, 0.1f, 0.0f, 1000.0f}, 0},
        {"semblance", line, SemblanceAnalysis, "semblance", {0, 0, 0, 1, 0.1f, 20.0f, 0.0f, 0.0f}, 0},
    };
    for (const Step& step : steps)
        for (int threads : {1, 8}) Measure(step, threads);
    RemoveFolder();
    return 0;
}
