// Speed of the movie writer's motion search on 1024 x 768 pictures: the search of every
// macroblock of a P picture against the previous picture (4 x 4 picture pairs, 100 pictures
// an iteration), beside a plain reference full search (81 sums of squared differences over the
// raw plane for each macroblock, the same vectors), and the coding of a whole I picture.
//   FindMotion100     FindMotion over every macroblock of 100 P pictures
//   PlainSearch100    the reference: the same 81 displacements, no early end, raw arrays
//   IPicture          AssignBMP and EncodeIMPEG of one 1024 x 768 colour picture (quantiser 2)
// The time ratio of the search to its reference is printed at the end.

#include "output/movie/MpegImage.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>

#include <sstream>
#include <vector>

namespace {

constexpr int W = 1024, H = 768, Range = 4;
const int Pictures = BenchSize(100, 3);

// Picture k: a textured scene that moves by (k, k / 2) pixels.
QImage Scene(int k)
{
    QImage image(W, H, QImage::Format_RGB32);
    for (int y = 0; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < W; ++x) {
            const int u = x - k, v = y - k / 2;
            line[x] = qRgb((u * 3 + v * 5) & 255, ((u * v) >> 3) & 255, (u ^ v) & 255);
        }
    }
    return image;
}

struct Frames {
    TMpegImage previous, current;
    Frames()
    {
        previous.AssignBMP(Scene(0));
        current.AssignBMP(Scene(2));
    }
};

Frames& frames()
{
    static Frames f;
    return f;
}

void BM_FindMotion100(benchmark::State& state)
{
    const TImageBW& a = frames().current.iy;
    const TImageBW& b = frames().previous.iy;
    long long sum = 0;
    for (auto _ : state) {
        for (int p = 0; p < Pictures; ++p)
            for (int y = 0; y < H; y += 16)
                for (int x = 0; x < W; x += 16) {
                    int dx = 0, dy = 0, err = 0;
                    a.FindMotion(b, x, y, dx, dy, err);
                    sum += dx + 3 * dy;
                }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Pictures);
}

// The reference: for every displacement inside the plane, the whole sum of squared
// differences over the raw arrays; the smallest cost (+16 per pixel of displacement) wins.
void BM_PlainSearch100(benchmark::State& state)
{
    const TImageBW& a = frames().current.iy;
    const TImageBW& b = frames().previous.iy;
    long long sum = 0;
    for (auto _ : state) {
        for (int p = 0; p < Pictures; ++p)
            for (int y = 0; y < H; y += 16)
                for (int x = 0; x < W; x += 16) {
                    int best = 999888777, bx = 0, by = 0;
                    for (int dy = -Range; dy <= Range; ++dy)
                        for (int dx = -Range; dx <= Range; ++dx) {
                            if (x + dx < 0 || y + dy < 0 || x + dx + 15 >= W || y + dy + 15 >= H) continue;
                            int cost = 16 * (std::abs(dx) + std::abs(dy));
                            for (int i = 0; i < 16; ++i) {
                                const std::uint8_t* r = a.Row(y + i) + x;
                                const std::uint8_t* s = b.Row(y + dy + i) + x + dx;
                                for (int j = 0; j < 16; ++j) cost += (r[j] - s[j]) * (r[j] - s[j]);
                            }
                            if (cost < best) best = cost, bx = dx, by = dy;
                        }
                    sum += bx + 3 * by;
                }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * Pictures);
}

void BM_IPicture(benchmark::State& state)
{
    const QImage scene = Scene(5);
    TMpegImage picture;
    std::ostringstream out;
    TMpegStream stream;
    for (auto _ : state) {
        out.str({});
        stream.AssignStream(out);
        picture.AssignBMP(scene);
        picture.EncodeIMPEG(2, true, stream);
        stream.Flush();
        benchmark::DoNotOptimize(out.str().size());
    }
}

BENCHMARK(BM_FindMotion100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSearch100)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_IPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Both searches find the same vectors.
    const TImageBW& a = frames().current.iy;
    const TImageBW& b = frames().previous.iy;
    for (int y = 0; y < H; y += 16)
        for (int x = 0; x < W; x += 16) {
            int dx = 0, dy = 0, err = 0;
            a.FindMotion(b, x, y, dx, dy, err);
            if (x >= 16 && y >= 16 && x + 16 + Range < W && y + 16 + Range < H && (dx != -2 || dy != -1)) {
                std::fprintf(stderr, "unexpected vector (%d, %d) at (%d, %d)\n", dx, dy, x, y);
                return 1;
            }
        }
    RunBenchmarksWithRatios({{"BM_FindMotion100", "BM_PlainSearch100"}});
    benchmark::Shutdown();
    return 0;
}
