// Drawing of the rotatable 3D point view: a rotate-and-redraw of 50,000 one-pixel marks (new
// view angle, projection of every mark, box and axes, marks) into an 800 x 800 image, beside
// plain QPainter drawing of the same 50,000 points at fixed pixels into the same image, in the
// same run. The time ratio is printed at the end.
//
// The marks of a volume's points: a shot of 24 traces of 16,000 samples shown as 24 lines of one
// trace (16,008 x 16,000 x 16,000 display cells, 4.1e12) and a radar line of 3,200 traces of
// 256 samples shown as 1,600 lines of two traces, beside one plain read of the same samples.

#include "picks/CubeViewData.h"
#include "picks/ui/Rot3DView.h"

#include "BenchRatios.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

const int Marks = BenchSize(50000, 500);

// Points on a twisted surface inside the box.
double Coordinate(int i, int axis)
{
    return 450.0 * std::sin(0.37 * i + axis * 1.3) * std::cos(0.011 * i * (axis + 1));
}

void BM_PlainPoints(benchmark::State& state)
{
    QImage image(800, 800, QImage::Format_RGB32);
    std::vector<QPointF> points;
    for (int i = 0; i < Marks; ++i) points.emplace_back(400 + 0.6 * Coordinate(i, 0), 400 + 0.6 * Coordinate(i, 1));
    for (auto _ : state) {
        QPainter painter(&image);
        painter.fillRect(image.rect(), Qt::white);
        painter.setPen(Qt::blue);
        for (const QPointF& p : points) painter.drawPoint(p);
    }
}

void BM_RotateAndRedraw(benchmark::State& state)
{
    QImage image(800, 800, QImage::Format_RGB32);
    Rot3DView view;
    view.resize(800, 800);
    view.CentreX = view.CentreY = 400;
    view.SetColorData(Qt::blue);
    for (int i = 0; i < Marks; ++i) view.MarkAt(Coordinate(i, 0), Coordinate(i, 1), Coordinate(i, 2), 1);
    for (auto _ : state) {
        view.AngleY += 1.0;
        QPainter painter(&image);
        view.Render(painter, image.width(), image.height());
    }
}

// A volume of k1 x k2 traces of k3 samples (indices from 1) of a wave whose peaks exceed 1000.
T3DSmallIntArray MakeVolume(int k1, int k2, int k3)
{
    T3DSmallIntArray v;
    v.allocate(k1 + 1, k2 + 1, k3 + 1);
    for (int i = 1; i <= k1; ++i)
        for (int j = 1; j <= k2; ++j) {
            std::int16_t* t = v.trace(i, j);
            for (int h = 1; h <= k3; ++h) t[h] = std::int16_t(3000.0 * std::sin(0.05 * h + 0.3 * i + 0.7 * j));
        }
    return v;
}

struct VolumeShape {
    int k1, k2, k3;
};
const VolumeShape Shot{24, 1, BenchSize(16000, 400)}, RadarLine{BenchSize(1600, 40), 2, BenchSize(256, 32)};

void VolumeMarks(benchmark::State& state, const VolumeShape& s)
{
    const T3DSmallIntArray v = MakeVolume(s.k1, s.k2, s.k3);
    const CubeCellGeometry G = CubeCells(s.k1, s.k2, s.k3);
    CubeVolumeChoice choice;
    choice.Threshold = 1000, choice.MaxPoints = 25000;
    std::size_t marks = 0;
    for (auto _ : state) marks = CubeVolumeMarks(v, G, choice).size();
    state.counters["marks"] = double(marks);
    state.counters["samples/s"] =
        benchmark::Counter(double(s.k1) * s.k2 * s.k3, benchmark::Counter::kIsIterationInvariantRate);
}

// The samples of the same volume read once, with the same test of each.
void PlainRead(benchmark::State& state, const VolumeShape& s)
{
    const T3DSmallIntArray v = MakeVolume(s.k1, s.k2, s.k3);
    for (auto _ : state) {
        std::int64_t passing = 0;
        for (int i = 1; i <= s.k1; ++i)
            for (int j = 1; j <= s.k2; ++j) {
                const std::int16_t* t = v.trace(i, j);
                for (int h = 1; h <= s.k3; ++h) passing += std::abs(int(t[h])) > 1000;
            }
        benchmark::DoNotOptimize(passing);
    }
}

void BM_VolumeMarksShot(benchmark::State& state) { VolumeMarks(state, Shot); }
void BM_PlainReadShot(benchmark::State& state) { PlainRead(state, Shot); }
void BM_VolumeMarksRadarLine(benchmark::State& state) { VolumeMarks(state, RadarLine); }
void BM_PlainReadRadarLine(benchmark::State& state) { PlainRead(state, RadarLine); }

BENCHMARK(BM_PlainPoints)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20))->UseRealTime();
BENCHMARK(BM_RotateAndRedraw)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20))->UseRealTime();
BENCHMARK(BM_PlainReadShot)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20))->UseRealTime();
BENCHMARK(BM_VolumeMarksShot)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20))->UseRealTime();
BENCHMARK(BM_PlainReadRadarLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20))->UseRealTime();
BENCHMARK(BM_VolumeMarksRadarLine)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"BM_RotateAndRedraw", "BM_PlainPoints"},
                             {"BM_VolumeMarksShot", "BM_PlainReadShot"},
                             {"BM_VolumeMarksRadarLine", "BM_PlainReadRadarLine"}});
    benchmark::Shutdown();
    return 0;
}
