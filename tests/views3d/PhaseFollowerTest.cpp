// The phase follower's step on one trace: the half period taken at the mark, and the next
// trace's phase taken, or refused where it jumps, changes its look or its amplitude.

#include "base/SharedState.h"
#include "views3d/PhaseFollower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace {

// A Ricker wavelet of 100 MHz and height 8000 with its peak at `peak` ns: its zero crossings lie
// 1 / (pi f sqrt 2) = 2.25 ns either side of the peak (half a period of 4.5 ns), its minima
// sqrt(1.5) / (pi f) = 3.90 ns either side.
double Ricker(double time, double peak)
{
    const double a = std::pow(std::numbers::pi * 0.1 * (time - peak), 2);
    return 8000.0 * (1.0 - 2.0 * a) * std::exp(-a);
}

// The current trace: 64 samples 1 ns apart from 0 ns.
void SetTrace(const std::function<double(double)>& value)
{
    SamplesPerTrace = 64;
    TimeIncrement = 1.0f;
    StartTime = 0.0;
    for (int s = 1; s <= 64; ++s) TraceSamples[static_cast<std::size_t>(s)] = float(value(s - 1.0));
}

TEST(PhaseFollowerTest, TheMarkTakesHalfAPeriodOfItsPhaseAsTheLargestShift)
{
    SetTrace([](double t) { return Ricker(t, 20.0); });
    const struct {
        PhaseKind kind;
        double at;
        double time;  // of the phase marked
        int polarity;
        int maxShift; // half a period rounded up: 4.5 ns for the peak's lobe; 2 x (3.90 - 2.25) ns for the minimum's
    } cases[] = {{PhaseKind::Maximum, 21.0, 20.0, 1, 5},
                 {PhaseKind::Minimum, 25.0, 24.0, -1, 4},
                 {PhaseKind::ZeroCrossing, 18.0, 20.0 - 2.25, 1, 5}};
    for (const auto& c : cases) {
        PhaseFollowing following{c.kind};
        const std::optional<PhasePick> pick = MarkPhase(following, c.at);
        ASSERT_TRUE(pick) << int(c.kind);
        EXPECT_NEAR(pick->Time, c.time, 0.1) << int(c.kind); // the crossing is interpolated linearly
        EXPECT_EQ(following.Polarity, c.polarity) << int(c.kind);
        EXPECT_EQ(following.MaxShift, c.maxShift) << int(c.kind);
    }
}

TEST(PhaseFollowerTest, TheNextTraceGivesThePhaseOrSaysWhyNot)
{
    SetTrace([](double t) { return Ricker(t, 20.0); });
    PhaseFollowing following{PhaseKind::Maximum};
    const std::optional<PhasePick> mark = MarkPhase(following, 20.0);
    ASSERT_TRUE(mark);
    ASSERT_EQ(following.MaxShift, 5);
    const std::vector<double> look = PhaseLook(following, *mark);

    using Outcome = PhaseStep::Outcome;
    const struct {
        const char* what;
        std::function<double(double)> trace;
        Outcome result;
        double time; // of the phase taken
    } cases[] = {
        {"the phase 1.3 ns later", [](double t) { return Ricker(t, 21.3); }, Outcome::Taken, 21.0},
        {"4 ns later, a spike of another shape 2 ns off",
         [](double t) { return Ricker(t, 24.0) + (t == 18.0 ? 6000.0 : 0.0); }, Outcome::Taken, 24.0},
        {"the phase 7 ns later", [](double t) { return Ricker(t, 27.0); }, Outcome::Jump, 0.0},
        {"an equal event 4 ns below it", [](double t) { return Ricker(t, 20.0) + Ricker(t, 24.0); }, Outcome::Unlike,
         0.0},
        {"three times as strong", [](double t) { return 3.0 * Ricker(t, 20.0); }, Outcome::Amplitude, 0.0},
        {"a third as strong", [](double t) { return Ricker(t, 20.0) / 3.0; }, Outcome::Amplitude, 0.0},
        {"no positive sample", [](double) { return -1.0; }, Outcome::NoPhase, 0.0},
    };
    for (const auto& c : cases) {
        SetTrace(c.trace);
        const PhaseStep step = NextPhase(following, 20.0, look);
        EXPECT_EQ(step.Result, c.result) << c.what;
        if (c.result == Outcome::Taken) {
            EXPECT_DOUBLE_EQ(step.Pick.Time, c.time) << c.what;
            EXPECT_GT(step.Similarity, 0.99) << c.what;
        }
        if (c.result == Outcome::Jump) {
            EXPECT_NEAR(step.Shift, 7.0, 0.5) << c.what;
        }
        if (c.result == Outcome::Unlike) {
            EXPECT_LT(step.Similarity, PhaseSimilarityLimit) << c.what;
        }
        if (c.result == Outcome::Amplitude) {
            EXPECT_NEAR(std::fabs(std::log(step.AmplitudeRatio)), std::log(3.0), 0.01) << c.what;
        }
    }
}

} // namespace
