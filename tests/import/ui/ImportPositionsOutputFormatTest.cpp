// The import window proposes a new record format while positions are written into the trace
// headers of old-format outputs the user did not choose: a position update, a coordinate
// conversion or "read coordinates" with "old 16 bit integer" gives "new 16 bit integer" (the
// same 16-bit samples, positions in doubles), and IMPORT.REP says so; the proposal goes when
// nothing writes positions any more. The user's own output format stays, unsaid.

#include "support/TestPaths.h"
#include "ConversionTestSupport.h"
#include "DataImportTestSupport.h"
#include "ImportOutputChecks.h"

#include "base/FileNames.h"
#include "state/HeaderFile.h"

#include <QCheckBox>

namespace {

class ImportPositionsOutputFormatTest : public DataImportTest {
protected:
    void SetUp() override
    {
        DataImportTest::SetUp();
        SetProgressReporter(&progress);
        form->LayoutImportOptions();
        chooseFormat("PULSEEKKO");
        choose(form->OutputFormatBox, "old 16 bit integer");
        OutputFormatChosenByUser = false; // the window's own format, not the user's choice
    }
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        DataImportTest::TearDown();
    }
    // The user picks an item of one of the position boxes.
    static void pick(QComboBox* box, const std::string& item)
    {
        choose(box, item);
        Q_EMIT box->activated(box->currentIndex());
    }
    bool reportHas(const std::string& part) const { return TextFileHas(dir.file("IMPORT.REP"), part); }
    std::string output() const { return text(form->OutputFormatBox); }

    RecordingProgress progress;
};

// The report's line (it wraps after this).
const std::string Proposed = "writes trace positions - written as \"new 16 bit integer\" (the same samples,";

TEST_F(ImportPositionsOutputFormatTest, APositionUpdateWithTheWindowsOldFormatProposesTheNewOneAndSaysSo)
{
    pick(form->UpdateTraceHeaders, "fileheader");
    EXPECT_EQ(output(), "new 16 bit integer");
    // Nothing writes positions any more: the window's own format again.
    pick(form->UpdateTraceHeaders, "no");
    EXPECT_EQ(output(), "old 16 bit integer");
    pick(form->UTMConversion, "UTM-conversion");
    EXPECT_EQ(output(), "new 16 bit integer");
    pick(form->UTMConversion, "no");
    EXPECT_EQ(output(), "old 16 bit integer");
    form->ReadCoordinates->setChecked(true);
    Q_EMIT form->ReadCoordinates->clicked(true);
    EXPECT_EQ(output(), "new 16 bit integer");
    form->ReadCoordinates->setChecked(false);
    Q_EMIT form->ReadCoordinates->clicked(false);
    EXPECT_EQ(output(), "old 16 bit integer");

    // Converted with the line from the file header: the new format, said in the report.
    pick(form->UpdateTraceHeaders, "fileheader");
    const std::string line = copySample("dt1/XLINE00.DT1");
    copySample("dt1/XLINE00.HD");
    start(line);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    ParameterFilePath = DataFilePairRule(ImportDataFilePath);
    ReadParameterFile(1, 0, 0);
    EXPECT_EQ(SampleFormat, 2);
    EXPECT_TRUE(reportHas("the trace-header update \"fileheader\" " + Proposed))
        << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
}

TEST_F(ImportPositionsOutputFormatTest, TheUsersOwnOldFormatStaysUnsaid)
{
    choose(form->OutputFormatBox, "new 16 bit integer");
    choose(form->OutputFormatBox, "old 16 bit integer");
    ASSERT_TRUE(OutputFormatChosenByUser);
    pick(form->UpdateTraceHeaders, "fileheader");
    EXPECT_EQ(output(), "old 16 bit integer");
    const std::string line = copySample("dt1/XLINE00.DT1");
    copySample("dt1/XLINE00.HD");
    start(line);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    ParameterFilePath = DataFilePairRule(ImportDataFilePath);
    ReadParameterFile(1, 0, 0);
    EXPECT_EQ(SampleFormat, 0);
    EXPECT_FALSE(reportHas(Proposed));
}

} // namespace
