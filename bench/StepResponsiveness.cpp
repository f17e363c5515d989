// How the threaded steps keep the window alive: for prestack migration (Kirchhoff, smooth and
// semblance options; curved rays fast and slow), Kirchhoff migration, semblance and the 3D
// Kirchhoff migration and diffraction stack on one and on eight threads, the longest time
// between two changes of the progress text, the longest time between two pumps of the window's
// events (a frozen window), and the time from a Cancel click (made at a pump 3 s into the run,
// or at the first pump after a given progress text: the ray tracing, the 3D data's load) to the
// step's return. The window's own promise: progress at least once a second, Cancel honoured
// within a second. Prints one line per step and thread count.

#include "BenchFiles.h"

#include "base/FileNames.h"
#include "base/Progress.h"
#include "base/WorkerThreads.h"
#include "filters2d/KirchhoffMigration.h"
#include "filters2d/KirchhoffMigration3D.h"
#include "filters2d/PrestackMigration.h"
#include "filters2d/SemblanceAnalysis.h"
#include "state/HeaderFile.h"

#include <chrono>
#include <cmath>
#include <string>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;
using namespace bench_files;

double SecondsBetween(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The window as the step sees it: times of the progress changes and of the pumps; a Cancel
// click at the first pump `cancelAfter` seconds into the run, or with `cancelAtText` that many
// seconds after the first progress text that begins with it.
struct Watch : ProgressReporter {
    Watch(double cancelAfter, std::string cancelAtText) : cancelAfter_(cancelAfter), cancelAtText_(std::move(cancelAtText)) {}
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
        if (SecondsBetween(lastPump_, now) > longestFreeze) {
            longestFreeze = SecondsBetween(lastPump_, now);
            frozenAfter = textAtPump_;
        }
        textAtPump_ = lastText_;
        lastPump_ = now;
        const bool due = cancelAtText_.empty() ? SecondsBetween(start, now) >= cancelAfter_
                                               : textSeen_ && SecondsBetween(textAt_, now) >= cancelAfter_;
        if (!cancelled && due) {
            CancelRequested = true;
            cancelled = true;
            cancelAt = now;
        }
    }
    void changed(const std::string& text)
    {
        if (text == lastText_) return;
        lastText_ = text;
        if (!textSeen_ && !cancelAtText_.empty() && text.rfind(cancelAtText_, 0) == 0) {
            textSeen_ = true;
            textAt_ = Clock::now();
        }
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
    std::string frozenAfter; // the progress text shown when the longest freeze began
    bool cancelled = false;
    int moves = 0;

private:
    double cancelAfter_;
    std::string cancelAtText_;
    bool textSeen_ = false;
    Clock::time_point lastPump_, lastMove_, textAt_;
    std::string textAtPump_;
    std::string lastText_;
};

struct Step {
    const char* name;
    Profile profile;
    void (*run)(bool&, const std::string&, StepParameterCells&);
    const char* label;
    StepParameterCells cells;
    int extra1;
    const char* cancelAt = ""; // the progress text the Cancel follows; empty: the run's start
    double cancelDelay = 3.0;  // seconds from there to the Cancel
};

enum class Layout { Line, ShotGathers, Lines3D, VelocityRaster };

// Writes p with its header beside it: a profile; shot gathers of `width` receivers each; a 3D
// file of lines of `width` traces (the ensemble number its line, lines 0.05 m apart); or a
// velocity raster of 0.1 m/ns.
bool MakeWithHeader(const Profile& p, Layout layout, int width = 0)
{
    const bool made = MakeFile(p, [&](int k, TraceHeader& h, FilterArray& s) {
        if (layout == Layout::ShotGathers) {
            const int shot = (k - 1) / width, r = (k - 1) % width;
            h.ShotX = 0.05 * (shot * width / 8);
            h.ReceiverX = 0.05 * r;
            h.EnsembleNo = shot + 1;
        } else if (layout == Layout::Lines3D) {
            h.EnsembleNo = (k - 1) / width + 1;
            h.ShotX = 0.05 * ((k - 1) % width);
        }
        h.Distance = 0.05 * (k - 1);
        for (int i = 1; i <= p.samples; ++i)
            s[static_cast<std::size_t>(i)] =
                layout == Layout::VelocityRaster ? 0.1f : static_cast<float>(1000.0 * std::sin(0.37 * i + 0.11 * k));
    });
    if (!made) return false;
    Describe(p);
    DataType = layout == Layout::ShotGathers ? 1 : 0;
    LineIncrement = layout == Layout::Lines3D ? 0.05f : 0.0f;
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
    Watch watch(BenchSize(step.cancelDelay, 0.0), step.cancelAt);
    SetProgressReporter(&watch);
    CancelRequested = false;
    bool error = false;
    watch.restart();
    step.run(error, step.label, cells);
    const Clock::time_point end = Clock::now();
    SetProgressReporter(nullptr);
    std::printf("%-22s %d thread%s: progress still at most %5.2f s, window frozen at most %5.2f s, Cancel honoured after "
                "%s (%d progress changes, %s; frozen longest after \"%s\")\n",
                step.name, threads, threads == 1 ? " " : "s", watch.longestStill, watch.longestFreeze,
                watch.cancelled ? (std::to_string(SecondsBetween(watch.cancelAt, end)).substr(0, 5) + " s").c_str()
                                : "- (finished first)",
                watch.moves, error ? "stopped" : "finished", watch.frozenAfter.c_str());
    std::fflush(stdout);
    CancelRequested = false;
    MaxWorkerThreads = 0;
}

} // namespace

int main()
{
    PrintMessages();
    CheckDiskSpaceSetting = false;
    // 10 shot gathers of 400 receivers into 400 output traces (the curved rays in a raster of
    // 400 traces); a zero-offset profile for the next two; 200 lines of 200 traces for the 3D steps.
    const Profile shots{"SHOTS.DAT", BenchSize(4000, 80), BenchSize(1000, 50)};
    const Profile line{"LINE.DAT", BenchSize(4000, 60), BenchSize(1000, 50)};
    const Profile block{"BLOCK3D.DAT", BenchSize(40000, 64), BenchSize(1000, 50)};
    const Profile raster{"VRASTER.DAT", BenchSize(400, 8), BenchSize(200, 20)};
    if (!MakeWithHeader(raster, Layout::VelocityRaster) || !MakeWithHeader(shots, Layout::ShotGathers, BenchSize(400, 8)) ||
        !MakeWithHeader(line, Layout::Line) || !MakeWithHeader(block, Layout::Lines3D, BenchSize(200, 8))) {
        std::fprintf(stderr, "cannot write the bench files in %s\n", Folder().c_str());
        RemoveFolder();
        return 1;
    }
    SecondDataFileName = PathOf(raster.name);
    const StepParameterCells curved{2, 2, 0, 0, 4.0f, 0.1f, 0.0f, 1000.0f}, slow{3, 2, 0, 0, 4.0f, 0.1f, 0.0f, 1000.0f};
    const StepParameterCells threeD{0, 0, 0, 0, 0.3f, 0.1f, 0.0f, 1000.0f};
    const Step steps[] = {
        {"prestack migration 7", shots, PrestackMigration, "prestack migration", {0, 2, 0, 0, 4.0f, 0.1f, 0.0f, 1000.0f}, 7},
        {"prestack curved fast", shots, PrestackMigration, "prestack migration", curved, 0, "performing raytracing"},
        {"prestack curved slow", shots, PrestackMigration, "prestack migration", slow, 0, "performing raytracing"},
        {"Kirchhoff migration", line, MigrateKirchhoff, "Kirchhoff migration", {0, 0, 0, 0, 801.0f, 0.1f, 0.0f, 1000.0f}, 0},
        {"semblance", line, SemblanceAnalysis, "semblance", {0, 0, 0, 1, 0.1f, 20.0f, 0.0f, 0.0f}, 0},
        {"3D-Kirchh. migr. load", block, MigrateKirchhoff3D, "3D-Kirchh. migration", threeD, 0, "50 % finished", 0.0},
        {"3D-diffr. stack load", block, MigrateKirchhoff3D, "3D-diffraction stack", threeD, 0, "50 % finished", 0.0},
        {"3D-Kirchh. migration", block, MigrateKirchhoff3D, "3D-Kirchh. migration", threeD, 0},
    };
    for (const Step& step : steps)
        for (int threads : {1, 8}) Measure(step, threads);
    RemoveFolder();
    return 0;
}
