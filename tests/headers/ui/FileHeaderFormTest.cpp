// The file-header window: filling and reading back, the checks before saving, the marker
// relocation and the sample-format rewrite.

#include "headers/ui/FileHeaderForm.h"

#include "HeadersTestSupport.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "display/ui/FormControls.h"
#include "platform/SystemWrites.h"
#include "state/PlotSettings.h"
#include "support/WorkFileNames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class FileHeaderFormTest : public HeadersTest {
protected:
    void SetUp() override
    {
        HeadersTest::SetUp();
        ProfileDirection = "X", ProfileConstantAxis = "Y";
        DistanceDimension = "METER", TimeDimension = "ns";
        XStart = 1.25, XEnd = 99.5, YStart = -3, YEnd = 7, ZStart = 0.5, ZEnd = 2;
        TraceIncrement = 0.25f, LineIncrement = 1.5f, TimeIncrement = 0.1f;
        StartTime = 12.5, ShotReceiverDistance = 1, ShotPosition = 2, ShotOffset = 3, NominalFrequency = 400;
        ProfileNumber = 7;
        writeProfile(5);
        SlotFileName[1] = data;
        SecondParameterFilePath = DataFilePairRule(data);
        ParameterFilePath = SecondParameterFilePath;
    }
    void readBack()
    {
        ParameterFilePath = SecondParameterFilePath;
        ReadParameterFile(1, 1, 0);
    }
};

TEST_F(FileHeaderFormTest, FillingAndReadingBackKeepsTheHeader)
{
    CommentLines[1] = "first";
    CommentLines[7] = "second";
    TFileHeader form;
    form.FillFormFromHeader();
    EXPECT_EQ(form.XStartEdit->text(), "1.25");
    EXPECT_EQ(form.TraceNumberEdit->text(), "5");
    EXPECT_EQ(form.CommentMemo->Line(0), "first");
    EXPECT_EQ(form.OutputFormatBox->currentText(), "new 32 bit floating point");
    EXPECT_EQ(form.ActDataFormat->text(), "actual dataformat: new 32 bit floating point");
    XStart = XEnd = YStart = 0, TraceIncrement = 0, NumberOfTraces = 0, StartTime = 0, ProfileDirection = "";
    ASSERT_TRUE(form.ConvertTextToInput());
    EXPECT_EQ(XStart, 1.25);
    EXPECT_EQ(XEnd, 99.5);
    EXPECT_EQ(YStart, -3);
    EXPECT_EQ(TraceIncrement, 0.25f);
    EXPECT_EQ(NumberOfTraces, 5);
    EXPECT_EQ(StartTime, 12.5);
    EXPECT_EQ(ProfileDirection, "X");
    EXPECT_EQ(CommentLines[1], "first");
    EXPECT_EQ(CommentLines[7], "second");
    EXPECT_EQ(DataType, 0);

    // Format codes and their items.
    for (auto [code, item] : {std::pair{2, 0}, {3, 1}, {0, 2}, {1, 3}, {7, 0}}) {
        SampleFormat = code;
        form.FillFormFromHeader();
        EXPECT_EQ(form.OutputFormatBox->currentIndex(), item) << code;
    }
}

TEST_F(FileHeaderFormTest, ANumberThatDoesNotConvertChangesNothing)
{
    TFileHeader form;
    form.FillFormFromHeader();
    form.XStartEdit->setText("2");
    form.SRDistanceEdit->setText("1,2,3");
    EXPECT_FALSE(form.ConvertTextToInput());
    EXPECT_EQ(XStart, 1.25);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("shot-receiver distance"), std::string::npos) << messages()[0];
}

TEST_F(FileHeaderFormTest, SavingChecksTheIncrementAndTheDirection)
{
    struct Case {
        const char* increment;
        const char* xEnd;
        int dataType;
        std::string message;
    };
    const Case cases[] = {
        {"0", "99.5", 0, "traceincrement must not be <= 0"},
        {"-1", "99.5", 3, "traceincrement must not be <= 0"},
        {"0.25", "1.25", 0, "endcoordinate in profile direction must not be smaller than startcoordinate"},
        {"0.25", "1", 4, "endcoordinate in profile direction must not be smaller than startcoordinate"},
        {"0.25", "1", 3, ""}, // 3D data sets skip the direction check
    };
    const auto headerBefore = FileBytes(SecondParameterFilePath);
    for (const Case& c : cases) {
        TFileHeader form;
        DataType = c.dataType;
        form.FillFormFromHeader();
        form.TraceIncrementEdit->setText(c.increment);
        form.XEndEdit->setText(c.xEnd);
        Dialogs().reset();
        form.SaveFileHeaderClick();
        const auto texts = messages();
        ASSERT_GE(texts.size(), 1u);
        EXPECT_EQ(texts[0], "you want to save the new fileheader - values");
        if (c.message.empty()) {
            EXPECT_EQ(texts.size(), 1u);
        } else {
            EXPECT_EQ(texts, (std::vector<std::string>{texts[0], c.message}));
            EXPECT_EQ(FileBytes(SecondParameterFilePath), headerBefore);
        }
    }
}

TEST_F(FileHeaderFormTest, SingleShotSavesAlongXWithTheLateralOffsetKept)
{
    DataType = 1;
    ProfileDirection = "Y", ProfileConstantAxis = "X";
    TFileHeader form;
    form.FillFormFromHeader();
    EXPECT_TRUE(form.YEndEdit->isHidden());
    EXPECT_EQ(form.XStartLabel->text(), "rec.start");
    EXPECT_TRUE(form.ProfDirBox->isHidden());
    form.YStartEdit->setText("4");
    form.YEndEdit->setText("9");
    form.SaveFileHeaderClick();
    readBack();
    EXPECT_EQ(DataType, 1);
    EXPECT_EQ(ProfileDirection, "X");
    EXPECT_EQ(ProfileConstantAxis, "Y");
    EXPECT_EQ(YStart, 4);
    EXPECT_EQ(YEnd, 4);
}

TEST_F(FileHeaderFormTest, CommentLinesKeep120Characters)
{
    TFileHeader form;
    form.FillFormFromHeader();
    std::string line;
    for (int i = 0; i < 130; ++i) line += static_cast<char>('a' + i % 26);
    form.CommentMemo->ClearLines();
    form.CommentMemo->AddLine(line);
    form.CommentMemo->AddLine("two");
    form.CommentMemo->AddLine("three");
    EXPECT_EQ(form.CommentMemo->LineCount(), 2);
    ASSERT_TRUE(form.ConvertTextToInput());
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(CommentLines[static_cast<std::size_t>(k)], line.substr(20 * (k - 1), 20));
    EXPECT_EQ(CommentLines[7], "two");
    EXPECT_EQ(CommentText1, line.substr(0, 120));
}

TEST_F(FileHeaderFormTest, RelocationUsesTheLastMarkerWhenFewerExist)
{
    // Header markers on traces 2, 3 and 5 of 5 (3 is too close to 2: the markers are 2 and 5).
    HeaderInt460 = 1;
    WriteTestDataFile(data, 3, 8, 4, [](int i, TraceHeader& h, float*) {
        h.Marker = static_cast<std::int16_t>(i == 2 || i == 3 || i == 7 || i == 8 ? 1 : 0);
    });
    TraceIncrement = 0.5f;
    TFileHeader form;
    form.FillFormFromHeader();
    form.MarkerRelocateEdit->setText("100");
    form.MarkerRelocateNumber->setText("5");
    form.MarkerRelocateClick();
    // Markers 2 and 7 (3 and 8 lie within 4 traces): marker 2 is trace 7, so start = 100 - 6 x 0.5.
    EXPECT_EQ(ProfileStartPosition, 97);
    EXPECT_EQ(XStart, 97);
    EXPECT_EQ(XEnd, 100.5);
    EXPECT_EQ(form.XStartEdit->text(), "97");

    // No marker: nothing moves.
    WriteTestDataFile(data, 3, 8, 4, [](int, TraceHeader&, float*) {});
    XStart = 1;
    form.MarkerRelocateClick();
    EXPECT_EQ(XStart, 1);
}

TEST_F(FileHeaderFormTest, RewritingAFloatFileAsSixteenBitClipsAndUpdatesTheHeader)
{
    WriteTestDataFile(data, 3, 3, 4, [](int i, TraceHeader& h, float* s) {
        h.ReceiverX = 5.0 * i;
        s[1] = 40000, s[2] = -50000, s[3] = 1.4f, s[4] = -2.5f;
    });
    TFileHeader form;
    form.FillFormFromHeader();
    form.OutputFormatBox->setCurrentIndex(0);
    form.SaveDataWithNewFormatClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"you want to save the data using a new dataformat"});
    EXPECT_EQ(form.ActDataFormat->text(), "actual dataformat: new 16 bit integer");
    EXPECT_EQ(FileBytes(data).size(), 3u * (156 + 2 * 4));
    readBack();
    EXPECT_EQ(SampleFormat, 2);
    std::vector<float> samples;
    EXPECT_EQ(double(ReadTestTrace(data, 3, &samples).ReceiverX), 15);
    EXPECT_EQ(samples, (std::vector<float>{32760, -32760, 1, -2}));
}

TEST_F(FileHeaderFormTest, AFailedFormatRewriteKeepsThePair)
{
    writeProfile(3000);
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(SecondParameterFilePath);
    TFileHeader form;
    form.FillFormFromHeader();
    form.OutputFormatBox->setCurrentIndex(3); // old 32 bit floating point
    {
        FileSizeLimit limit(dataBefore.size() / 3);
        form.SaveDataWithNewFormatOf(data);
    }
    EXPECT_EQ(messages(), std::vector<std::string>{"error during writing data"});
    EXPECT_EQ(FileBytes(data), dataBefore);
    EXPECT_EQ(FileBytes(SecondParameterFilePath), headerBefore);
    EXPECT_EQ(SampleFormat, 3);
}

// The new data file and the new header take the old pair's places together: a failed flush
// or rename at any step leaves the old pair byte for byte, and neither a work copy nor a new
// file stays behind; after a rewrite that succeeds no work copy stays either.
TEST_F(FileHeaderFormTest, AFormatRewriteReplacesThePairTogether)
{
    writeProfile(300);
    const std::string header = SecondParameterFilePath;
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(header);
    const fs::path folder = fs::path(data).parent_path();
    auto leftOver = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (name.find('~') != std::string::npos || name.find("partial") != std::string::npos ||
                name.rfind("DUMMY", 0) == 0)
                names.push_back(name);
        }
        return names;
    };
    struct Case {
        const char* name;
        bool fsync;
        int renamesBefore;
        std::string message;
    };
    const std::string headerWriteFails = "error during writing parameterfile " + header + ".~new";
    const std::string replacing = "error during replacing " + data + " - renaming ";
    const Case cases[] = {
        // The new header under its work name is flushed once, when the pair is put in place.
        {"flush fails", true, -1, "error during replacing " + data + " - flushing " + header + ".~new"},
        {"the new header's own rename fails", false, 0, headerWriteFails},
        {"the header's rename over the old one fails", false, 1,
         replacing + header + ".~new to " + header + ": Input/output error"},
        {"the data's rename after the header's fails", false, 2,
         replacing + data + ".~new to " + data + ": Input/output error"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        TFileHeader form;
        form.FillFormFromHeader();
        form.OutputFormatBox->setCurrentIndex(3); // old 32 bit floating point
        InjectedWriteFailures.FailFsync = c.fsync;
        InjectedWriteFailures.RenamesBeforeFailure = c.renamesBefore;
        form.SaveDataWithNewFormatOf(data);
        ResetWriteFailures();
        // The message names the file and ends with the system's reason.
        ASSERT_EQ(messages().size(), 1u) << testing::PrintToString(messages());
        EXPECT_EQ(WithoutWorkNameTails(messages()[0]).substr(0, c.message.size()), c.message) << messages()[0];
        EXPECT_NE(messages()[0].find("Input/output error"), std::string::npos) << messages()[0];
        EXPECT_EQ(FileBytes(data), dataBefore);
        EXPECT_EQ(FileBytes(header), headerBefore);
        EXPECT_EQ(leftOver(), std::vector<std::string>{});
        EXPECT_EQ(SampleFormat, 3);
    }
    Dialogs().reset();
    TFileHeader form;
    form.FillFormFromHeader();
    form.OutputFormatBox->setCurrentIndex(3);
    form.SaveDataWithNewFormatOf(data);
    EXPECT_EQ(SampleFormat, 1);
    EXPECT_NE(FileBytes(data), dataBefore);
    EXPECT_EQ(leftOver(), std::vector<std::string>{});
}

TEST_F(FileHeaderFormTest, BatchRewriteReadsTheLoadedHeaderBackEvenWhenCancelled)
{
    TFileHeader form;
    XStart = -77;
    form.BatchSaveDataWithNewFormatClick();
    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "procdata(*.??t)|*.??t");
    EXPECT_EQ(XStart, 1.25);
}

TEST_F(FileHeaderFormTest, DataTypesRelabelTheRows)
{
    TFileHeader form;
    form.DataTypeBox->setCurrentIndex(7);
    form.DataTypeBoxChange();
    EXPECT_EQ(DataType, 7);
    EXPECT_EQ(ProfileDirection, "Z");
    EXPECT_EQ(form.ZStartLabel->text(), "rec.start");
    EXPECT_EQ(form.ShotPositionLabel->text(), "shot offset: ");
    EXPECT_TRUE(form.YStartEdit->isHidden());
    form.DataTypeBox->setCurrentIndex(4);
    form.DataTypeBoxChange();
    EXPECT_EQ(form.HeaderInput1->title(), "y-specification");
    EXPECT_TRUE(form.TimeDimBox->isHidden());
    EXPECT_FALSE(form.ProfDirBox->isHidden());
}

} // namespace

// An end computed from a single trace increment (399 x 0.05 m) carries the increment's binary
// noise: the form shows it as the user means it (19.95, not 19.9500003), keeps a text that
// still reads as the value, and saving the form unchanged keeps every value to the last bit.
TEST_F(FileHeaderFormTest, ValuesShowWithoutSingleNoiseAndSaveUnchanged)
{
    XStart = 0, TraceIncrement = 0.05f, TimeIncrement = 0.1f, StartTime = 0.3;
    XEnd = 399 * double(0.05f); // 19.9500002861
    YStart = 4512345.67;        // a coordinate that needs its double digits
    TFileHeader form;
    form.FillFormFromHeader();
    EXPECT_EQ(form.XEndEdit->text(), "19.95");
    EXPECT_EQ(form.TraceIncrementEdit->text(), "0.05");
    EXPECT_EQ(form.TimeIncrementEdit->text(), "0.1");
    EXPECT_EQ(form.StartTimeEdit->text(), "0.3");
    EXPECT_EQ(form.YStartEdit->text(), "4512345.67");
    const double xEnd = XEnd, yStart = YStart;
    XEnd = YStart = 0;
    ASSERT_TRUE(form.ConvertTextToInput());
    EXPECT_EQ(XEnd, xEnd);
    EXPECT_EQ(YStart, yStart);
    // A text typed by the user is taken as typed, and shown so while it reads as the value.
    form.XEndEdit->setText("19.950");
    ASSERT_TRUE(form.ConvertTextToInput());
    EXPECT_EQ(XEnd, 19.95);
    form.FillFormFromHeader();
    EXPECT_EQ(form.XEndEdit->text(), "19.950");
}
