// Placing the source and the receivers on grid nodes, and the seeding of a further pass.

#include "TravelTimeTestSupport.h"
#include "modelling/TravelTimeCall.h"
#include "display/PickFiles.h"

// Each test sets values in args, then calls Prepare, which builds a fresh call by hand so that
// single steps can run without a whole travel time computation. Placement turns model coordinates
// into 1-based grid nodes, with the source in slot 1 and the receivers from slot 2 on. The seeding
// tests skip placement: they fill the slots and the attached times themselves and check how these
// change. args must be complete before Prepare, and Prepare must come before WithTimes, which
// works on the call it made.
class PlacementTest : public TravelTimeTest {
protected:
    // A call state of 21 × 11 nodes, x and z from 0 (h = 1 unless the case sets another).
    TravelTimeCall& Prepare()
    {
        args.Params.CellsX = 20;
        args.Params.CellsZ = 10;
        call = std::make_unique<TravelTimeCall>(args);
        call->nx = 21;
        call->nz = 11;
        call->h = args.Params.GridIncrement;
        // Slots count from 1, so slot 0 stays unused and the arrays need one element more than the
        // highest slot.
        call->NodeColumns.assign(MaxNodeSlots + 1, 0);
        call->NodeRows.assign(MaxNodeSlots + 1, 0);
        return *call;
    }
    // Travel times `value` at every node and a slowness grid for the prepared call, whose source
    // is node (10, 1).
    TravelTimeGrid& WithTimes(float value)
    {
        // 23 × 13 is the 21 × 11 nodes plus one border node on each side; the stride of 13 set
        // below is the column height with that border.
        times.resize(23, 13, value);
        call->AttachTravelTimes(times, 21, 11);
        call->Slowness.resize(23, 13, 0.0f);
        call->sStride = 13;
        call->NodeColumns[1] = 10, call->NodeRows[1] = 1;
        return times;
    }
    std::vector<std::pair<int, int>> Receivers() const
    {
        // NodeCount includes the source, so a count of 1 gives an empty list.
        std::vector<std::pair<int, int>> nodes;
        for (int k = 2; k <= call->NodeCount; ++k) nodes.emplace_back(call->NodeColumns[k], call->NodeRows[k]);
        return nodes;
    }

    // The call writes back into this object, as the exchanged receiver line shows, so it has to
    // outlive the call. Members are destroyed in reverse order, which the declaration before call
    // ensures.
    GridTravelTimeArguments args;
    std::unique_ptr<TravelTimeCall> call;
    TravelTimeGrid times;
};

struct PlacementCase {
    const char* name;
    std::function<void(GridTravelTimeArguments&)> set;
    int nodeCount;
    std::vector<std::pair<int, int>> receivers; // empty: not compared
    std::pair<int, int> source;
};

TEST_F(PlacementTest, SourceAndReceiverLinesBecomeNodes)
{
    std::vector<std::pair<int, int>> line0to10;
    for (int c = 1; c <= 11; ++c) line0to10.emplace_back(c, 1);
    // x = 4 is column 5 and z = 2..7 are rows 3..8, six receivers and the source.
    std::vector<std::pair<int, int>> vertical;
    for (int r = 3; r <= 8; ++r) vertical.emplace_back(5, r);
    const PlacementCase cases[] = {
        {"line 0..10", [](auto& a) { a.Params.ReceiverXEnd = 10; }, 12, line0to10, {1, 1}},
        {"line given from its end", [](auto& a) { a.Params.ReceiverXStart = 10; }, 12, line0to10, {1, 1}},
        {"vertical line", [](auto& a) { a.Params.ReceiverXStart = a.Params.ReceiverXEnd = 4, a.Params.ReceiverZStart = 2,
                                        a.Params.ReceiverZEnd = 7; },
         7, vertical, {1, 1}},
        // (x - XMin)/h = 2.5 goes to index 2, 3.5 to index 4 (columns 3 and 5).
        {"halfway to even", [](auto& a) { a.Params.SourceX = 2.5f, a.Params.SourceZ = 3.5f,
                                          a.Params.ReceiverXStart = a.Params.ReceiverXEnd = 3.5f,
                                          a.Params.ReceiverZStart = a.Params.ReceiverZEnd = 2.5f; },
         2, {{5, 3}}, {3, 5}},
        {"source above the topography", [](auto& a) { a.Params.SourceX = 6, a.Params.SourceZ = 1;
                                                      // The row tables are indexed by column but hold rows
                                                      // counted from 0: the source at x = 6, z = 1 would
                                                      // be node (7, 2), and the entry 4 for column 7 puts
                                                      // it on row 5.
                                                      a.SurfaceRows.assign(22, 0), a.SurfaceRows[7] = 4; },
         2, {{1, 1}}, {7, 5}},
        {"receivers below the topography", [](auto& a) { a.Params.ReceiverXEnd = 2; a.SurfaceRows = {0, 2, 0, 3}; },
         4, {{1, 3}, {2, 1}, {3, 4}}, {1, 3}},
        {"on interfaces", [](auto& a) { a.Params.OnInterfaces = true, a.Params.SourceX = 1, a.Params.ReceiverXEnd = 1;
                                        // Entry 6 for column 2 puts the source on row 7, entry 4
                                        // for column 1 the first receiver on row 5; the second
                                        // receiver's entry 0 is row 1.
                                        a.SourceInterfaceRows = {0, 0, 6}; a.ReceiverInterfaceRows = {0, 4, 0}; },
         3, {{1, 5}, {2, 1}}, {2, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from defaults, since both the settings of the last case and an exchanged receiver
        // line would otherwise carry over.
        args = GridTravelTimeArguments{};
        c.set(args);
        auto& call = Prepare();
        ASSERT_TRUE(call.SetUpSourceAndReceivers(true));
        EXPECT_EQ(c.nodeCount, call.NodeCount);
        EXPECT_EQ(c.receivers, Receivers());
        EXPECT_EQ(c.source, std::make_pair(call.NodeColumns[1], call.NodeRows[1]));
        EXPECT_LE(args.Params.ReceiverXStart, args.Params.ReceiverXEnd);
        EXPECT_TRUE(Dialogs().texts().empty());
    }
}

TEST_F(PlacementTest, ReversedLineIsExchangedInTheParameters)
{
    args.Params.ReceiverXStart = 10, args.Params.ReceiverXEnd = 0;
    args.Params.ReceiverZStart = 3, args.Params.ReceiverZEnd = 1;
    ASSERT_TRUE(Prepare().SetUpSourceAndReceivers(true));
    // Read from args, not from the call: the exchange has to reach the caller's parameters.
    EXPECT_EQ(0.0f, args.Params.ReceiverXStart);
    EXPECT_EQ(10.0f, args.Params.ReceiverXEnd);
    EXPECT_EQ(1.0f, args.Params.ReceiverZStart);
    EXPECT_EQ(3.0f, args.Params.ReceiverZEnd);
}

struct PlacementRefusal {
    const char* name;
    std::function<void(GridTravelTimeArguments&)> set;
    std::string text;
};

TEST_F(PlacementTest, EachFailingCheckGivesItsMessage)
{
    // Static so that the lambdas below, which capture nothing, can name it. It therefore outlives
    // the test and is cleared at both ends.
    static PickSet picks;
    picks.Clear();
    // 49999 receivers and the source take exactly 50000 slots, so one more pick is refused.
    for (int n = 0; n < 49999; ++n) {
        PickRecord p;
        // As model z, the receiver y of 2 lies inside the 10 deep model and the receiver z of 40
        // below it, so only the case that takes z is refused.
        p.ReceiverX = 3, p.ReceiverY = 2, p.ReceiverZ = 40;
        picks.Add(p);
    }
    // Several cases also fix the order of the checks. With an increment of 1e-4 the line to 20
    // would need about 200000 nodes and also leaves the model, yet the count is reported. Picks 1
    // to 50000 are refused by their number before the absent pick 50000 is noticed; picks 49999 to
    // 50000 are only two, so there the lookup fails.
    const PlacementRefusal cases[] = {
        {"source left", [](auto& a) { a.Params.SourceX = -0.6f; }, "source outside model - please check"},
        {"source below", [](auto& a) { a.Params.SourceZ = 10.6f; }, "source outside model - please check"},
        {"receiver beyond", [](auto& a) { a.Params.ReceiverXEnd = 21; }, "receiver outside model - please check"},
        {"too many receivers", [](auto& a) { a.Params.GridIncrement = 1e-4f, a.Params.ReceiverXEnd = 20; },
         "max. number of 50000 receivers reached - please decrease increment or receiver line"},
        {"picks per shot", [](auto& a) { a.ReceiversFromPicks = 1, a.FirstPick = 1, a.LastPick = 50000, a.Picks = &picks; },
         "max. number of 50000 receivers reached - please decrease number of picks per shot"},
        {"pick receiver z", [](auto& a) { a.ReceiversFromPicks = 1, a.FirstPick = 2, a.LastPick = 3, a.Picks = &picks,
                                          a.PickVerticalFromZ = 1; },
         "xz-location of a data traveltime(s) outside model range"},
        {"pick beyond the set", [](auto& a) { a.ReceiversFromPicks = 1, a.FirstPick = 49999, a.LastPick = 50000,
                                              a.Picks = &picks; },
         "pick 50000 is not in the pick set - please check"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        args = GridTravelTimeArguments{};
        c.set(args);
        auto& call = Prepare();
        EXPECT_FALSE(call.SetUpSourceAndReceivers(true));
        // Exactly one message per refusal; the assertion also guards the access to the first text.
        ASSERT_EQ(1u, Dialogs().texts().size());
        EXPECT_EQ(c.text, Dialogs().texts()[0]);
    }

    // 49999 picks fill every slot; the model z is the receiver y.
    Dialogs().reset();
    args = GridTravelTimeArguments{};
    args.ReceiversFromPicks = 1, args.FirstPick = 1, args.LastPick = 49999, args.Picks = &picks;
    auto& call = Prepare();
    ASSERT_TRUE(call.SetUpSourceAndReceivers(true));
    EXPECT_EQ(50000, call.NodeCount);
    // Receiver x = 3 and y = 2 become column 4 and row 3.
    EXPECT_EQ(4, call.NodeColumns[50000]);
    EXPECT_EQ(3, call.NodeRows[50000]);
    picks.Clear();
}

// Receiver times 5, 3, 3, 7: the earliest is 3, and of the two the later receiver (slot 4)
// becomes the source; its seed is 0, the others their time less 3, and the pass afterwards
// adds 3 back.
TEST_F(PlacementTest, SecondPassStartsAtTheEarliestReceiver)
{
    auto& call = Prepare();
    TravelTimeGrid& times = WithTimes(1.0f);
    const int columns[] = {2, 4, 6, 8}, times0[] = {5, 3, 3, 7};
    // Four receivers in slots 2 to 5; the source in slot 1 comes from WithTimes.
    call.NodeCount = 5;
    for (int k = 2; k <= 5; ++k) {
        call.NodeColumns[k] = columns[k - 2], call.NodeRows[k] = 2;
        times.at(columns[k - 2], 2) = static_cast<float>(times0[k - 2]);
    }
    call.SeedSecondPass();
    EXPECT_EQ(std::make_pair(6, 2), std::make_pair(call.NodeColumns[1], call.NodeRows[1]));
    // 5 - 3 = 2, and 7 - 3 = 4 for the last receiver.
    EXPECT_EQ(2.0f, times.at(2, 2));
    EXPECT_EQ(0.0f, times.at(4, 2));
    EXPECT_EQ(0.0f, times.at(6, 2));
    EXPECT_EQ(4.0f, times.at(8, 2));
    // The old source is no receiver, so its time of the first pass is wiped like that of other
    // nodes to be calculated anew.
    EXPECT_EQ(NotReachedTime, times.at(10, 1));
    // Takes no argument: the 3 subtracted while seeding is kept in the call, so both steps must
    // run on the same one. It is added to unreached nodes too.
    call.FinishSecondPass();
    EXPECT_EQ(5.0f, times.at(2, 2));
    EXPECT_EQ(NotReachedTime + 3.0f, times.at(10, 1));
}

// The reflector runs seed every receiver with 0 and move the source: SeedMode 3 keeps its
// column and takes the row of the last receiver, SeedMode 4 takes the largest receiver column
// and that row; without receivers the source stays where it is in every mode.
TEST_F(PlacementTest, ReflectorSeedsMoveTheSourceByTheirMode)
{
    struct Case {
        int seedMode;
        // 1 means the source alone, without receivers.
        int nodeCount;
        std::pair<int, int> source;
    };
    // Receivers on a sloping line: (3, 2), (9, 4), (6, 6), slots 2..4; source (10, 1).
    const Case cases[] = {{3, 4, {10, 6}}, {4, 4, {9, 6}}, {3, 1, {10, 1}}, {4, 1, {10, 1}}, {0, 1, {10, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seedMode) + " with " + std::to_string(c.nodeCount - 1) + " receivers");
        args.SeedMode = c.seedMode;
        auto& call = Prepare();
        TravelTimeGrid& times = WithTimes(4.0f);
        // The largest column, 9, and the last row, 6, belong to different receivers, so SeedMode 4
        // ends at (9, 6), a node that no receiver holds.
        const std::pair<int, int> receivers[] = {{3, 2}, {9, 4}, {6, 6}};
        call.NodeCount = c.nodeCount;
        for (int k = 2; k <= c.nodeCount; ++k)
            call.NodeColumns[k] = receivers[k - 2].first, call.NodeRows[k] = receivers[k - 2].second;
        call.SeedSecondPass();
        EXPECT_EQ(c.source, std::make_pair(call.NodeColumns[1], call.NodeRows[1]));
        for (int k = 2; k <= c.nodeCount; ++k) EXPECT_EQ(0.0f, times.at(call.NodeColumns[k], call.NodeRows[k])) << k;
        // Node (1, 1) is neither source nor receiver in these cases; it is reset even when there
        // are no receivers to seed.
        EXPECT_EQ(NotReachedTime, times.at(1, 1));
    }
}
