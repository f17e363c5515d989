// The import's trace-header update from a position file beside the recordings: a conversion
// started from the import window ends with the positions of the file in the new data file.

#include "import/ui/DataImportTestSupport.h"

#include "base/DataFileFixture.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/Progress.h"

#include <filesystem>

namespace {

class ImportPositionUpdateTest : public DataImportTest {};

TEST_F(ImportPositionUpdateTest, RamacGpsFromTheDataFolder)
{
    chooseHeaderlessFree16();
    form->XEndEdit->setText("19");
    choose(form->UpdateTraceHeaders, "RAMAC-GPS");
    form->UpdateTraceheadersImportDir->setChecked(true);

    std::filesystem::create_directories(dir.file("field"));
    std::string bytes;
    for (int t = 0; t < 20; ++t)
        for (int s = 0; s < 8; ++s) {
            const auto v = static_cast<std::int16_t>(100 * t + s);
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>((v >> 8) & 0xFF);
        }
    const std::string input = writeFile("field/LINE1.RAW", bytes);
    // Traces 5 and 15 fixed; the rest on the line through them.
    writeFile("field/LINE1.COR", "5\t2020-01-01\t10:00:00\t50.5\tN\t7.25\tE\t100.0\tM\t0.8\r\n"
                                 "15\t2020-01-01\t10:00:05\t51.5\tN\t8.25\tE\t110.0\tM\t0.8\r\n");
    Dialogs().queueFileChoice({input});
    form->StartConversionClick();
    ASSERT_FALSE(ImportFailed);
    EXPECT_TRUE(messages().empty());
    const std::string output = dir.file("field/LINE1___.DAT");
    ASSERT_TRUE(std::filesystem::exists(output));
    ParameterFilePath = DataFilePairRule(output);
    ReadParameterFile(1, 1, 0);
    ASSERT_EQ(NumberOfTraces, 20);
    for (int i = 1; i <= 20; ++i) {
        const TraceHeader h = ReadTestTrace(output, i);
        EXPECT_NEAR(h.ReceiverX, 50.5 + 0.1 * (i - 5), 1e-9) << i;
        EXPECT_NEAR(h.ShotY, 7.25 + 0.1 * (i - 5), 1e-9) << i;
        EXPECT_NEAR(h.ReceiverZ, 100.0 + (i - 5), 1e-9) << i;
        EXPECT_EQ(int(h.TraceNumber), i);
    }
}

} // namespace
