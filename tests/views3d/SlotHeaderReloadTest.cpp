// Bringing the header of a file slot back into the header variables.

#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "state/PlotSettings.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "state/SlotHeaderReload.h"

#include <gtest/gtest.h>

namespace {

// Writes a header file whose sample count marks it.
void writeHeader(const std::string& name, int samples)
{
    // The count goes through a 16-bit cast, so a marker above 65535 would wrap and no longer match
    // what a test expects.
    SamplesPerTrace = static_cast<std::uint16_t>(samples);
    StepResultParameterFilePath = name;
    // A failed ASSERT here leaves only this helper, so the calling test runs on and fails again at
    // its own checks.
    ASSERT_TRUE(WriteParameterFile(false));
}

TEST(SlotHeaderReload, TheHeaderOfEachNameByTheNameRule)
{
    struct Case {
        const char *data, *header;
        int samples;
    };
    // A .DAT ending in either case becomes upper-case .PAR while the stem keeps its case; an
    // ending such as .12T only swaps its T for R, giving P.12R.
    const Case cases[] = {
        {"LINE1.DAT", "LINE1.PAR", 11},
        {"line1.dat", "line1.PAR", 12},
        {"x.dat", "x.PAR", 13},
        {"P.12T", "P.12R", 14},
        {"LINE1.03T", "LINE1.03R", 15},
    };
    for (const Case& c : cases) {
        // A new folder per case keeps LINE1.PAR and line1.PAR apart where file names ignore case.
        TempDir folder;
        writeHeader(folder.file(c.header), c.samples);
        // writeHeader left the expected count in this variable, so it is zeroed to make the reload
        // supply it.
        SamplesPerTrace = 0;
        SlotFileName[1] = folder.file(c.data);
        ReloadSlotParameterFile(1);
        EXPECT_EQ(ParameterFilePath, folder.file(c.header)) << c.data;
        EXPECT_EQ(SecondParameterFilePath, folder.file(c.header));
        EXPECT_FALSE(ParameterReadFailed);
        EXPECT_EQ(SamplesPerTrace, c.samples);
    }
}

TEST(SlotHeaderReload, AnotherSlotAndItsValues)
{
    TempDir dir;
    TraceIncrement = 0.25f;
    NumberOfTraces = 40;
    writeHeader(dir.file("B.PAR"), 21);
    // Cleared after writing, so the 40 checked below has to come from the file.
    NumberOfTraces = 0;
    SlotFileName[3] = dir.file("B.DAT");
    PlotMode = "Wigglemode";
    ReloadSlotParameterFile(3);
    EXPECT_EQ(SamplesPerTrace, 21);
    EXPECT_EQ(NumberOfTraces, 40);
    EXPECT_EQ(PlotMode, "Wigglemode"); // read mode 1 keeps the plot mode
}

TEST(SlotHeaderReload, AnEmptySlotLeavesEverythingUntouched)
{
    ParameterFilePath = "first";
    SecondParameterFilePath = "second";
    SamplesPerTrace = 77;
    SlotFileName[1].clear();
    // The three calls share one set of checks, so a failure does not tell which slot number caused
    // it.
    ReloadSlotParameterFile(1);
    ReloadSlotParameterFile(0);
    ReloadSlotParameterFile(13);
    EXPECT_EQ(ParameterFilePath, "first");
    EXPECT_EQ(SecondParameterFilePath, "second");
    EXPECT_EQ(SamplesPerTrace, 77);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST(SlotHeaderReload, AHeaderThatCannotBeReadIsReportedByTheReader)
{
    TempDir dir;
    // No header is written to this folder, so the lookup of GONE.PAR fails.
    SlotFileName[1] = dir.file("GONE.DAT");
    ReloadSlotParameterFile(1);
    EXPECT_TRUE(ParameterReadFailed);
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>{"error during reading parameterfile " + dir.file("GONE.PAR")});
}

} // namespace
