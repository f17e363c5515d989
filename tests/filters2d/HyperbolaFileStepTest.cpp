// A hyperbola list saved by the program is the step file of a velocity step with the hyperbola
// list as its source: "Kirchhoff 2D-veloc" with p1 = 1 over the example profile gives the same
// output from the saved file as from a file written here byte by byte from the layout (a 40-byte
// header of two factors, then 500 entries of 56 bytes), and the run leaves the program's own
// list as it was.

#include "support/TestPaths.h"
#include "base/BaseTestSupport.h"
#include "base/FileNames.h"
#include "display/Hyperbolas.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "support/ScriptedDialogs.h"

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Apex {
    float velocity, x, t;
};
// Three diffractions over the example line (20 m, 51 ns).
const std::vector<Apex> Apexes = {{0.1f, 5.0f, 10.0f}, {0.08f, 10.0f, 20.0f}, {0.12f, 15.0f, 30.0f}};

template <typename T> void put(std::vector<unsigned char>& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The file of the three diffractions as the layout describes it: list factor 1 at 0, 1 at 4;
// entry n at 40 + 56 (n - 1): kind at 0, slot at 4, points a side at 8, velocity at 28, x at
// 32, t at 36, radius at 48, angle at 52; the entries after them empty (kind 0, slot 1, 50
// points, angle 90).
std::vector<unsigned char> HandWrittenFile()
{
    std::vector<unsigned char> bytes(28040, 0);
    put<float>(bytes, 0, 1.0f);
    put<float>(bytes, 4, 1.0f);
    for (std::size_t n = 1; n <= 500; ++n) {
        const std::size_t e = 40 + 56 * (n - 1);
        put<std::int32_t>(bytes, e + 4, 1);
        put<std::int32_t>(bytes, e + 8, 50);
        put<float>(bytes, e + 52, 90.0f);
        if (n <= Apexes.size()) {
            put<float>(bytes, e + 28, Apexes[n - 1].velocity);
            put<float>(bytes, e + 32, Apexes[n - 1].x);
            put<float>(bytes, e + 36, Apexes[n - 1].t);
        }
    }
    return bytes;
}

class HyperbolaFileStepTest : public BaseStateTest {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.file("ROHDATA"));
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            fs::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/" + name, dir.file(std::string("ROHDATA/") + name));
    }

    // "Kirchhoff 2D-veloc" with p1 = 1 over the example into output `number`.
    FlowRunOutcome Migrate(const std::string& hyperbolaFile, int number)
    {
        std::string input = dir.file("ROHDATA/LINE1.00T"), failure;
        EXPECT_TRUE(OpenFlowInput(input, failure)) << failure;
        ProcessingLabelNumber = number;
        StepParameters step;
        step.ProcessingLabel = "Kirchhoff 2D-veloc";
        step.p1 = 1;
        step.p4 = 20.0f;
        step.p6 = 0.0f;
        step.p7 = 50.0f;
        CurrentStepParameters = step;
        return RunStepOnInput(hyperbolaFile);
    }
};

TEST_F(HyperbolaFileStepTest, TheSavedListMigratesAsAFileOfTheLayoutAndTheProgramsListStays)
{
    ClearHyperbolaList();
    for (std::size_t i = 0; i < Apexes.size(); ++i) {
        HyperbolaEditRequest add;
        add.Edit = HyperbolaEdit::Add;
        add.Velocity = Apexes[i].velocity;
        add.X = Apexes[i].x;
        add.T = Apexes[i].t;
        EditHyperbolaList(add);
    }
    ASSERT_EQ(HyperbolaList.Count, 3);
    bool failed = true;
    WriteHyperbolaFile(dir.file("LINEDATA/LINE1.HYP"), failed);
    ASSERT_FALSE(failed);
    WriteFileBytes(dir.file("hand.hyp"), HandWrittenFile());

    // The program's list meanwhile holds one other hyperbola.
    ClearHyperbolaList();
    HyperbolaList.Count = 1;
    HyperbolaList.Entries[0].Velocity = 0.05f;
    HyperbolaList.Entries[0].X = 1.0f;
    const THyperbolaList adapted = HyperbolaList;

    const FlowRunOutcome saved = Migrate(dir.file("LINEDATA/LINE1.HYP"), 1);
    ASSERT_TRUE(saved.Failure.empty()) << saved.Failure;
    EXPECT_TRUE(SameHyperbolaEntries(HyperbolaList, adapted));
    const FlowRunOutcome hand = Migrate(dir.file("hand.hyp"), 2);
    ASSERT_TRUE(hand.Failure.empty()) << hand.Failure;
    EXPECT_TRUE(SameHyperbolaEntries(HyperbolaList, adapted));
    EXPECT_TRUE(Dialogs().messages().empty());

    const std::vector<unsigned char> fromSaved = FileBytes(dir.file("PROCDATA/LINE1.01T"));
    const std::vector<unsigned char> fromHand = FileBytes(dir.file("PROCDATA/LINE1.02T"));
    ASSERT_FALSE(fromSaved.empty());
    EXPECT_TRUE(fromSaved == fromHand);
    // Migrated: not the input.
    EXPECT_FALSE(fromSaved == FileBytes(dir.file("ROHDATA/LINE1.00T")));

    // Without a hyperbola in its file the step is refused, and the program's list stays too.
    std::vector<unsigned char> empty = HandWrittenFile();
    for (std::size_t n = 1; n <= 3; ++n) put<float>(empty, 40 + 56 * (n - 1) + 28, 0.0f);
    WriteFileBytes(dir.file("empty.hyp"), empty);
    Dialogs().reset();
    const FlowRunOutcome refused = Migrate(dir.file("empty.hyp"), 3);
    EXPECT_FALSE(refused.Failure.empty());
    EXPECT_TRUE(SameHyperbolaEntries(HyperbolaList, adapted));
    EXPECT_FALSE(fs::exists(dir.file("PROCDATA/LINE1.03T")));
}

} // namespace
