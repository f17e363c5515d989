// The line map's background: drawing an 8000 x 8000 PNG site plan into a 1000 x 800 map (the
// image read once, then kept while its file is unchanged) beside QImage::scaled of the same
// image to that size, in the same run.

#include "BenchFiles.h"
#include "BenchRatios.h"
#include "picks/LineMap.h"
#include "picks/LineMapPrint.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

namespace {

const int Side = BenchSize(8000, 200);

QImage plan()
{
    QImage image(Side, Side, QImage::Format_RGB32);
    for (int y = 0; y < Side; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        // Red and green are ramps that repeat every 256 pixels, blue a chequerboard of 64-pixel
        // squares. Pixel (70, 10) gets red 70, green 10 and blue 200, as 1 + 0 is odd.
        for (int x = 0; x < Side; ++x) row[x] = qRgb(x % 256, y % 256, (x / 64 + y / 64) % 2 ? 200 : 40);
    }
    return image;
}

bool makePlan()
{
    // QImage::save does not create folders, so the folder has to exist first.
    std::filesystem::create_directories(bench_files::Folder());
    return plan().save(QString::fromStdString(bench_files::PathOf("plan.png")));
}

void BM_DrawBackground(benchmark::State& state)
{
    LineMapExtent = {0, 0, 1000, 1000};
    MapMarginLeft = 60, MapMarginBottom = 40, MapMarginTop = 0;
    // Map units per pixel: the 1000 x 1000 extent fills 940 x 760 pixels, the image less its
    // margins. The plan gets the same bounds below, so it covers the whole plot area.
    LineMapScaleX = 1000.0 / 940, LineMapScaleY = 1000.0 / 760;
    LineMapBackground.FileName = bench_files::PathOf("plan.png");
    LineMapBackground.XMin = 0, LineMapBackground.YMin = 0, LineMapBackground.XMax = 1000, LineMapBackground.YMax = 1000;
    LineMapBackground.FlipYAxis = true;
    QImage map(1000, 800, QImage::Format_RGB32);
    // Fetching the image here keeps the reading and decoding of the PNG out of the timed loop.
    if (LineMapBackgroundImage().isNull()) state.SkipWithError("the plan cannot be read");
    for (auto _ : state) {
        map.fill(Qt::white);
        QPainter painter(&map);
        ShowBackgroundBitmap(painter, false);
        painter.end();
        benchmark::DoNotOptimize(map.constBits());
    }
}

void BM_QImageScaled(benchmark::State& state)
{
    const QImage image = LineMapBackgroundImage();
    for (auto _ : state) {
        // The target is the plot area of the drawing benchmark, 940 x 760. FastTransformation
        // scales without smoothing, and the aspect ratio is ignored because the square plan is
        // stretched to fit.
        const QImage scaled = image.scaled(940, 760, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
}

BENCHMARK(BM_DrawBackground)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_QImageScaled)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Set before the application object exists, since its constructor loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return bench_files::RunFileBenchmarks(argc, argv, makePlan, {{"BM_DrawBackground", "BM_QImageScaled"}});
}
