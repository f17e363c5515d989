// The cube display of the 3D window: the front faces of a 512^3 volume and the full display
// (every z cut) of a 256^3 volume, each set beside a plain pass that reads the same voxels once
// in the same run.

#include "BenchRatios.h"

#include "base/SharedState.h"
#include "display/DIBSurface.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "views3d/CubeDisplay.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Leaves the shared volume alone when its x count is already n, so the two benchmarks of a pair
// fill it once between them. Only that count is compared, which works because all three sides are
// always n here. Indices start at 1, hence the n + 1 cells allocated per axis.
void makeVolume(int n)
{
    if (Volume3DXCount == n) return;
    Volume3D.allocate(n + 1, n + 1, n + 1);
    Volume3DXCount = Volume3DYCount = Volume3DSampleCount = n;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            std::int16_t* t = Volume3D.trace(i, j);
            // The remainder of 0 to 2000 is shifted to -1000 to 1000, which fits 16 bits; cell (1,
            // 1, 1) gives 15 - 1000 = -985.
            for (int k = 1; k <= n; ++k) t[k] = static_cast<std::int16_t>((i * 7 + j * 5 + k * 3) % 2001 - 1000);
        }
}

// Everything but Draw3DCube is set up before the timed loop. The view and the target hold plain
// pointers to the locals declared here, so these must outlive the loop.
void Draw(benchmark::State& state, int n, CubePlaneMode mode)
{
    makeVolume(n);
    QImage target, work, bar(40, 100, QImage::Format_RGB32);
    TDIBSurface surface(1, 1);
    SlicePlotWindow view;
    view.Target = &target, view.Work = &work, view.ColourBar = &bar, view.Surface = &surface;
    view.ScrollBoxWidth = view.ScrollBoxHeight = 1204;
    CubeDisplayTarget t;
    t.View = &view, t.Surface = &surface;
    CubeDisplayControls c;
    c.Geometry.XTo = c.Geometry.YTo = c.Geometry.ZTo = n;
    c.Mode = mode;
    c.FullDirection = 2;
    c.ShowAxis = false;
    Cube3DArguments a;
    a.Target = &t;
    a.Volume = &Volume3D;
    a.KeepCoordinates = false;
    CubeAngleX = 30, CubeAngleY = 0, CubeAngleZ = 20;
    for (auto _ : state) Draw3DCube(c, a);
}

// The volumes' sides (tiny in the smoke run).
const int FacesSide = BenchSize(512, 32), FullSide = BenchSize(256, 32);

void FrontFaces512(benchmark::State& state) { Draw(state, FacesSide, CubePlaneMode::Front); }
void FullDisplay256(benchmark::State& state) { Draw(state, FullSide, CubePlaneMode::Full); }

// The voxels of the three front faces (x, y and z planes through the first cells) read once.
void PlainFaces512(benchmark::State& state)
{
    makeVolume(FacesSide);
    for (auto _ : state) {
        std::int64_t sum = 0;
        // Each pass of the inner loop reads one voxel per face, 3 x 512 x 512 = 786,432 reads at
        // full size.
        for (int i = 1; i <= FacesSide; ++i)
            for (int k = 1; k <= FacesSide; ++k) sum += Volume3D(i, 1, k) + Volume3D(1, i, k) + Volume3D(i, k, 1);
        benchmark::DoNotOptimize(sum);
    }
}

void PlainVolume256(benchmark::State& state)
{
    makeVolume(FullSide);
    for (auto _ : state) {
        // 256^3 voxels of magnitude up to 1000 can add up to about 1.7e10, more than 32 bits hold.
        std::int64_t sum = 0;
        for (int i = 1; i <= FullSide; ++i)
            for (int j = 1; j <= FullSide; ++j) {
                const std::int16_t* t = Volume3D.trace(i, j);
                for (int k = 1; k <= FullSide; ++k) sum += t[k];
            }
        // Marks the sum as used; otherwise the compiler could drop the loops being timed.
        benchmark::DoNotOptimize(sum);
    }
}

// Benchmarks run in the order registered, so keeping the two of equal side adjacent avoids
// refilling the volume. The ratio list in main repeats these names as strings.
BENCHMARK(PlainFaces512)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(FrontFaces512)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(PlainVolume256)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3))->UseRealTime();
BENCHMARK(FullDisplay256)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(1))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the application object is constructed, so this has to come
    // first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons buttons) {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        // Isolates the lowest set flag as the answer: buttons of 6 (binary 110) give 2.
        return static_cast<MessageButton>(buttons & -buttons);
    });
    ResetPlotOptionDefaults();
    Volume3DFromSingleFile = true;
    Volume3DXIncrement = Volume3DYIncrement = Volume3DTimeIncrement = 1.0f;
    XWindowScale = YWindowScale = 1.0f;
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"FrontFaces512", "PlainFaces512"}, {"FullDisplay256", "PlainVolume256"}});
    benchmark::Shutdown();
    return 0;
}
