// Drawing of the rotatable 3D point view: a rotate-and-redraw of 50,000 one-pixel marks (new
// view angle, projection of every mark, box and axes, marks) into an 800 x 800 image, beside
// plain QPainter drawing of the same 50,000 points at fixed pixels into the same image, in the
// same run. The time ratio is printed at the end.

#include "picks/ui/Rot3DView.h"

#include "BenchRatios.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>
#include <cmath>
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

BENCHMARK(BM_PlainPoints)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20))->UseRealTime();
BENCHMARK(BM_RotateAndRedraw)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(20))->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RunBenchmarksWithRatios({{"BM_RotateAndRedraw", "BM_PlainPoints"}});
    benchmark::Shutdown();
    return 0;
}
