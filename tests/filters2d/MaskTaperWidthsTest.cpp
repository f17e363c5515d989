// The taper widths of the filters that weight a spectrum image with a polygon ("fk filter",
// "2D-Walsh filter"): p4 widens the taper across the image's samples (frequencies, time
// coefficients), p5 across its traces (wavenumbers, trace coefficients). Equal widths run.

#include "FkStepTestSupport.h"
#include "filters2d/FkFilterSteps.h"
#include "filters2d/WalshSteps.h"

#include <random>

namespace {

using enum StepRunnerKind;

class MaskTaperWidthsTest : public FkStepTest {
protected:
    // 120 traces of 320 samples of white noise: every coefficient of either image is far from 0,
    // so that the rewritten image divided by the image before shows the weight of every cell.
    void writeNoise()
    {
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 100.0);
        std::vector<double> values(120 * 320);
        for (double& v : values) v = noise(random);
        writeProfile(120, 320, [&](int t, int s) { return values[static_cast<std::size_t>((t - 1) * 320 + s - 1)]; });
        ASSERT_TRUE(WriteParameterFile(false));
        ProjectDirectory = dir.path().string();
    }
    std::string image() const { return procFile("IMAGE.DAT"); }

    // The spectrum step of traces 11..110, samples 1..300 into IMAGE.DAT; its image.
    std::vector<std::vector<float>> spectrum(const char* label)
    {
        readHeader(header);
        StepParameterCells cells{0, 0, 0, 0, 11.0f, 110.0f, 1.0f, 300.0f};
        EXPECT_TRUE(run(FileStep, label, cells, image()));
        return readAll(image());
    }

    // The filter passing the image cells of traces t1..t2 and samples s1..s2, with a linear taper
    // of widths p4 and p5; the weight of every cell (the rewritten image over the image before).
    std::vector<std::vector<double>> weights(const char* filter, const std::vector<std::vector<float>>& before, int t1,
                                             int t2, int s1, int s2, float p4, float p5)
    {
        readHeader(DataFilePairRule(image()));
        // The list holds image traces and the image's times: sample s lies at the time that
        // rounds to it.
        const auto time = [](int s) { return static_cast<float>(StartTime + s * TimeIncrement); };
        ListImagePolygon({{t1, time(s1)}, {t1, time(s2)}, {t2, time(s2)}, {t2, time(s1)}});
        ProcessingLabelNumber = 3;
        StepParameterCells cells{0, 0, 0, 1, p4, p5, 0.0f, 0.0f};
        EXPECT_TRUE(run(FileStep, filter, cells, procFile("UNUSED.DAT"), 0, image())) << filter;
        const std::vector<std::vector<float>> after = readAll(image());
        std::vector<std::vector<double>> w(before.size());
        for (std::size_t t = 0; t < before.size(); ++t)
            for (std::size_t s = 0; s < before[t].size(); ++s)
                w[t].push_back(static_cast<double>(after[t][s]) / before[t][s]);
        return w;
    }
};

// Cells of a line of weights that lie in the taper: neither passed nor stopped.
int TaperedCells(const std::vector<double>& line)
{
    int n = 0;
    for (double w : line) n += w > 0.02 && w < 0.98;
    return n;
}

} // namespace

TEST_F(MaskTaperWidthsTest, P4TapersAcrossTheSamplesAndP5AcrossTheTraces)
{
    struct Filter {
        const char* spectrum;
        const char* filter;
        int s1, s2; // the passed samples of its image
    };
    const Filter filters[] = {{"fk spectrum", "fk filter", 60, 120}, {"2D-Walsh spectrum", "2D-Walsh filter", 150, 350}};
    struct Widths {
        float p4, p5;
        bool wideAcrossSamples, wideAcrossTraces;
    };
    // Equal widths (3 and 3, the reference's values) run as well.
    const Widths widths[] = {{10.0f, 1.0f, true, false}, {1.0f, 10.0f, false, true}, {3.0f, 3.0f, false, false}};
    writeNoise();
    for (const Filter& f : filters)
        for (const Widths& c : widths) {
            const std::string where = std::string(f.filter) + " p4 " + std::to_string(c.p4) + " p5 " + std::to_string(c.p5);
            const std::vector<std::vector<float>> before = spectrum(f.spectrum);
            const int t1 = 40, t2 = 90;
            const std::vector<std::vector<double>> w = weights(f.filter, before, t1, t2, f.s1, f.s2, c.p4, c.p5);
            ASSERT_EQ(w.size(), before.size()) << where;
            // Across the samples: the trace in the middle of the passed traces; across the traces:
            // the sample in the middle of the passed samples.
            const std::vector<double>& alongSamples = w[static_cast<std::size_t>((t1 + t2) / 2 - 1)];
            std::vector<double> alongTraces;
            for (const auto& trace : w) alongTraces.push_back(trace[static_cast<std::size_t>((f.s1 + f.s2) / 2 - 1)]);
            // Both edges of the region: a width of 10 tapers at least 6 cells at each, one of 1 or 3
            // at most 4 at each.
            const int samples = TaperedCells(alongSamples), traces = TaperedCells(alongTraces);
            if (c.wideAcrossSamples) EXPECT_GE(samples, 12) << where;
            else EXPECT_LE(samples, 8) << where;
            if (c.wideAcrossTraces) EXPECT_GE(traces, 12) << where;
            else EXPECT_LE(traces, 8) << where;
            // The middle of the region passes.
            EXPECT_NEAR(alongSamples[static_cast<std::size_t>((f.s1 + f.s2) / 2 - 1)], 1.0, 1e-4) << where;
        }
}
