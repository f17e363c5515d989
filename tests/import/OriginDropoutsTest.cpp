// Traces at 0/0 among positions far from the origin are placed between their neighbours (or
// on the line of the nearest two at an end) and the path distances summed again; a local
// survey keeps its receiver at 0/0.

#include "import/OriginDropouts.h"

#include "ImportTestSupport.h"
#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Receivers and shots at x[i], y[i]; distances as given (empty: all 0).
ProfilePositions profile(const std::vector<double>& x, const std::vector<double>& y, std::vector<double> d = {})
{
    ProfilePositions p;
    p.receiverX = p.shotX = x;
    p.receiverY = p.shotY = y;
    p.distance = d.empty() ? std::vector<double>(x.size(), 0.0) : d;
    return p;
}

// A line of `traces` receivers 0.02 m apart along x from `start`, each position rounded to
// whole metres as an export with coordinate factor 1 keeps it (halves away from 0, as std::round).
std::vector<double> roundedLine(int traces, double start)
{
    std::vector<double> x;
    for (int i = 0; i < traces; ++i) x.push_back(std::round(start + 0.02 * i));
    return x;
}

} // namespace

TEST(OriginDropouts, TracesAtTheOriginAmongMapPositionsArePlacedAndSaid)
{
    const double N = 5140000.0;
    struct Case {
        const char* name;
        ProfilePositions p;
        std::vector<std::string> said;
        bool pathDistances;
        std::vector<double> x, distance; // receiver x and distance after, by hand
    } cases[] = {
        {"one dropout, path distances",
         profile({500000, 500010, 0, 500030, 500040}, {N, N, 0, N, N}, {0, 10, 5164272.774, 10328537.485, 10328547.485}),
         {"trace 3 at 0/0 among map positions: placed between traces 2 and 4"},
         true,
         {500000, 500010, 500020, 500030, 500040},
         {0, 10, 20, 30, 40}},
        {"two dropouts side by side, distances from another source",
         profile({500000, 500010, 0, 0, 500040}, {N, N, 0, 0, N}, {5, 6, 0, 0, 9}),
         {"traces 3-4 at 0/0 among map positions: placed between traces 2 and 5"},
         false,
         {500000, 500010, 500020, 500030, 500040},
         {5, 6, 7, 8, 9}},
        {"at the end", profile({500000, 500010, 500020, 0, 0}, {N, N, N, 0, 0}),
         {"traces 4-5 at 0/0 among map positions: placed on the line of traces 2 and 3"},
         false,
         {500000, 500010, 500020, 500030, 500040},
         {0, 0, 0, 0, 0}},
        {"at the start", profile({0, 500010, 500020, 500030}, {0, N, N, N}),
         {"trace 1 at 0/0 among map positions: placed on the line of traces 2 and 3"},
         false,
         {500000, 500010, 500020, 500030},
         {0, 0, 0, 0}},
        // 100 median steps of 10 m: 1000 m from the origin is not farther.
        {"a local survey starting at 0/0", profile({0, 10, 20, 30}, {0, 0, 0, 0}, {0, 10, 20, 30}), {}, false,
         {0, 10, 20, 30}, {0, 10, 20, 30}},
        {"a local survey across 0/0", profile({-20, -10, 0, 10, 20}, {0, 0, 0, 0, 0}), {}, false,
         {-20, -10, 0, 10, 20}, {0, 0, 0, 0, 0}},
        {"neighbours just within 100 steps", profile({990, 1000, 0, 1010}, {0, 0, 0, 0}), {}, false,
         {990, 1000, 0, 1010}, {0, 0, 0, 0}},
        {"neighbours just beyond 100 steps", profile({1000, 1010, 0, 1020}, {0, 0, 0, 0}),
         {"trace 3 at 0/0 among map positions: placed between traces 2 and 4"}, false,
         {1000, 1010, 1015, 1020}, {0, 0, 0, 0}},
        {"no positions at all", profile({0, 0, 0}, {0, 0, 0}), {}, false, {0, 0, 0}, {0, 0, 0}},
        {"one positioned trace", profile({0, 500000, 0}, {0, N, 0}), {}, false, {0, 500000, 0}, {0, 0, 0}},
        // Rounded positions repeat: the steps between distinct ones (1 m) give the reach, 100 m.
        // A local line from 0/0 of 451 traces 0 - 9 m rounded to metres: traces 1-25 at 0/0
        // (0 - 0.48 m), trace 26 at 0.5 m rounded to 1, beside them: a local line, kept.
        {"a local line from 0/0 whose rounded positions repeat", profile(roundedLine(451, 0), std::vector<double>(451, 0)),
         {}, false, roundedLine(451, 0), std::vector<double>(451, 0)},
        // All positioned traces at one point: no step between distinct positions, no dropout.
        {"every positioned trace at one point", profile({0, 7, 7, 7}, {0, 0, 0, 0}), {}, false, {0, 7, 7, 7},
         {0, 0, 0, 0}},
        // A map line rounded to metres repeats its positions too; its dropout at 0/0 is placed.
        {"a dropout among map positions that repeat",
         profile({500000, 500000, 500001, 0, 500001, 500002}, {N, N, N, 0, N, N}),
         {"trace 4 at 0/0 among map positions: placed between traces 3 and 5"}, false,
         {500000, 500000, 500001, 500001, 500001, 500002}, {0, 0, 0, 0, 0, 0}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool path = false;
        const std::vector<OriginDropout> found = PlaceOriginDropouts(c.p, path);
        std::vector<std::string> said;
        for (const OriginDropout& d : found) said.push_back(OriginDropoutText(d));
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(path, c.pathDistances);
        for (std::size_t i = 0; i < c.x.size(); ++i) {
            EXPECT_NEAR(c.p.receiverX[i], c.x[i], 1e-6) << "trace " << i + 1;
            EXPECT_NEAR(c.p.shotX[i], c.x[i], 1e-6) << "trace " << i + 1;
            EXPECT_NEAR(c.p.distance[i], c.distance[i], 1e-6) << "trace " << i + 1;
            // Every trace of these lines lies at one y: the placed ones too.
            if (!found.empty()) {
                EXPECT_EQ(c.p.receiverY[i], c.p.receiverY[static_cast<std::size_t>(found[0].before - 1)]) << i + 1;
            }
        }
    }
}

// The import's pass over its output: a RADAN line of 451 traces 0 - 9 m exported as SEG-Y with
// coordinate factor 1 (receivers rounded to whole metres) and imported again in the old record
// format. Traces 1-25 at 0/0 begin the local line: nothing is placed or said, the file and
// its trace spacing (9 m / 450) stay; a dropout at 0/0 of a map line rounded the same way is
// still placed and said.
TEST_F(ImportStateTest, TheImportKeepsALocalLineFromTheOriginWhoseRoundedPositionsRepeat)
{
    struct Case {
        const char* name;
        double x0, y;  // the line from x0 along x at y; 0/0 where x rounds to 0 at y 0
        int dropout;   // a trace at 0/0 among the others (0: none)
        bool placed;
    } cases[] = {
        {"a local line from 0/0", 0.0, 0.0, 0, false},
        {"a map line with a dropout at trace 200", 500000.0, 5140000.0, 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t earlier = messages().size();
        const std::string data = dir.file(std::string(c.placed ? "MAP" : "LOCAL") + ".DAT");
        TraceIncrement = 0.02f;
        WriteTestDataFile(data, 0, 451, 4, [&](int i, TraceHeader& h, float*) {
            if (i == c.dropout) return;
            h.ReceiverX = h.ShotX = h.CMPX = std::round(c.x0 + 0.02 * (i - 1));
            h.ReceiverY = h.ShotY = h.CMPY = c.y;
            h.Distance = 0.02 * (i - 1);
        });
        const std::vector<unsigned char> before = FileBytes(data);
        bool placed = true;
        ASSERT_TRUE(PlaceImportOriginDropouts(data, "LINE.SGY", placed));
        EXPECT_EQ(placed, c.placed);
        EXPECT_EQ(TraceIncrement, 0.02f);
        if (!c.placed) {
            EXPECT_EQ(messages().size(), earlier) << testing::PrintToString(messages());
            EXPECT_EQ(FileBytes(data), before);
            continue;
        }
        ASSERT_EQ(messages().size(), earlier + 1);
        EXPECT_EQ(messages().back(), "LINE.SGY: trace 200 at 0/0 among map positions: placed between traces 199 and 201");
        // Between 500004 (trace 199) and 500004 (trace 201).
        EXPECT_EQ(double{ReadTestTrace(data, 200).ReceiverX}, 500004.0);
    }
}