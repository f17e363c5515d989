// The reach beyond which a trace at 0/0 is no position of the track, as the header methods,
// the import and the export notes take it: 100 median steps between distinct positions.

#include "headers/HeaderMethodRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(OriginDropoutReach, IsTakenFromTheStepsBetweenDistinctPositions)
{
    struct Case {
        const char* name;
        std::vector<double> steps;
        double reach; // by hand; infinity: no trace is a dropout
    } cases[] = {
        {"steps of 10 m", {10, 10, 10}, 1000},
        {"the median of three", {1, 2, 30}, 200},
        // A local line of 0.02 m steps rounded to metres: 50 steps of 0 for one of 1 m.
        {"rounded positions repeating", [] {
             std::vector<double> s;
             for (int i = 0; i < 450; ++i) s.push_back(i % 50 == 25 ? 1.0 : 0.0);
             return s;
         }(),
         100},
        {"every step 0: no two positions apart", {0, 0, 0}, HUGE_VAL},
        {"no step", {}, HUGE_VAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OriginDropoutReach(c.steps), c.reach);
    }
}

// The header methods' judgement over whole profiles: a local line from 0/0 whose rounded
// positions repeat keeps its first traces; a dropout among map positions that repeat is named.
TEST(OriginDropoutReach, HeaderMethodsKeepALocalLineFromTheOriginAndNameADropout)
{
    struct Case {
        const char* name;
        std::vector<double> x, y;
        std::vector<std::int64_t> dropouts;
    } cases[] = {
        {"a local line from 0/0 rounded to metres", [] {
             std::vector<double> x;
             for (int i = 0; i < 451; ++i) x.push_back(std::round(0.02 * i));
             return x;
         }(),
         std::vector<double>(451, 0.0), {}},
        {"a dropout among map positions rounded to metres",
         {500000, 500000, 500000, 500001, 0, 500001, 500001, 500002},
         {5140000, 5140000, 5140000, 5140000, 0, 5140000, 5140000, 5140000}, {5}},
        {"every positioned trace at one point", {0, 7, 7, 7}, {0, 0, 0, 0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OriginDropouts dropouts;
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            TraceHeader h{};
            h.ReceiverX = h.ShotX = c.x[i];
            h.ReceiverY = h.ShotY = c.y[i];
            dropouts.add(static_cast<std::int64_t>(i) + 1, h);
        }
        EXPECT_EQ(dropouts.traces(), c.dropouts);
    }
}
