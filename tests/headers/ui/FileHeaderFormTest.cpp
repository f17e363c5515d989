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

namespace {

// Every value the form shows of the header variables (the hidden naming group aside, whose
// fields no user edits and whose factor no header file keeps).
std::vector<std::string> ShownHeaderTexts(TFileHeader& form)
{
    std::vector<std::string> texts;
    for (QLineEdit* e : {form.XStartEdit, form.XEndEdit, form.YStartEdit, form.YEndEdit, form.ZStartEdit,
                         form.ZEndEdit, form.NumberEdit, form.TraceIncrementEdit, form.TraceNumberEdit,
                         form.LineIncrementEdit, form.TimeIncrementEdit, form.SampleNumberEdit, form.StartTimeEdit,
                         form.SRDistanceEdit, form.ShotPositionEdit, form.ShotOffsetEdit, form.NominalFrequencyEdit,
                         form.FileNameEdit})
        texts.push_back(e->objectName().toStdString() + " " + e->text().toStdString());
    for (QComboBox* b : {form.ProfDirBox, form.ProfConstBox, form.DistDimBox, form.TimeDimBox, form.DataTypeBox})
        texts.push_back(b->objectName().toStdString() + " " + b->currentText().toStdString());
    texts.push_back("CommentMemo " + form.CommentMemo->Line(0) + "|" + form.CommentMemo->Line(1));
    return texts;
}

} // namespace

// CANCEL discards every edit the header variables took (as an edit's exit or a refused SAVE
// converts them): opened again, the window shows the header file's values, and the next SAVE of
// another edit writes none of the cancelled ones. A refused SAVE's Cancel of its question does
// the same.
TEST_F(FileHeaderFormTest, CancelDiscardsEveryEditAndTheNextSaveWritesNone)
{
    ProfileNumber = 3;
    writeProfile(5);
    CommentLines[1] = "first";
    ASSERT_TRUE(WriteParameterFile(false));
    std::vector<std::string> shown;
    {
        TFileHeader form;
        form.FillFormFromHeader();
        shown = ShownHeaderTexts(form);
    }
    struct Case {
        const char* name;
        std::function<void(TFileHeader&)> edit;
        bool refusedSave; // the edit goes in through a SAVE the checks refuse, then CANCEL
    };
    auto text = [](QLineEdit* TFileHeader::*edit, const char* value) {
        return [edit, value](TFileHeader& form) { (form.*edit)->setText(QString::fromLatin1(value)); };
    };
    auto item = [](QComboBox* TFileHeader::*box, int index) {
        return [box, index](TFileHeader& form) { (form.*box)->setCurrentIndex(index); };
    };
    const Case cases[] = {
        {"profile number", text(&TFileHeader::NumberEdit, "9"), false},
        {"profile number in a refused SAVE",
         [](TFileHeader& form) {
             form.NumberEdit->setText("9");
             form.TraceIncrementEdit->setText("0");
         },
         true},
        {"trace increment 0 refused by SAVE", text(&TFileHeader::TraceIncrementEdit, "0"), true},
        {"XStart", text(&TFileHeader::XStartEdit, "4.5"), false},
        {"XEnd", text(&TFileHeader::XEndEdit, "120"), false},
        {"YStart", text(&TFileHeader::YStartEdit, "8"), false},
        {"YEnd", text(&TFileHeader::YEndEdit, "9"), false},
        {"ZStart", text(&TFileHeader::ZStartEdit, "1"), false},
        {"ZEnd", text(&TFileHeader::ZEndEdit, "3"), false},
        {"trace increment", text(&TFileHeader::TraceIncrementEdit, "0.5"), false},
        {"number of traces", text(&TFileHeader::TraceNumberEdit, "4"), false},
        {"line increment", text(&TFileHeader::LineIncrementEdit, "2"), false},
        {"time increment", text(&TFileHeader::TimeIncrementEdit, "0.2"), false},
        {"samples", text(&TFileHeader::SampleNumberEdit, "3"), false},
        {"start time", text(&TFileHeader::StartTimeEdit, "1"), false},
        {"shot-receiver distance", text(&TFileHeader::SRDistanceEdit, "5"), false},
        {"shot position", text(&TFileHeader::ShotPositionEdit, "6"), false},
        {"shot offset", text(&TFileHeader::ShotOffsetEdit, "7"), false},
        {"nominal frequency", text(&TFileHeader::NominalFrequencyEdit, "200"), false},
        {"file name", text(&TFileHeader::FileNameEdit, "OTHER"), false},
        {"profile direction", item(&TFileHeader::ProfDirBox, 1), false},
        {"constant axis", item(&TFileHeader::ProfConstBox, 2), false},
        {"distance dimension", item(&TFileHeader::DistDimBox, 1), false},
        {"time dimension", item(&TFileHeader::TimeDimBox, 3), false},
        {"data type", item(&TFileHeader::DataTypeBox, 3), false},
        {"comment",
         [](TFileHeader& form) {
             form.CommentMemo->ClearLines();
             form.CommentMemo->AddLine("changed");
         },
         false},
    };
    const auto headerBefore = FileBytes(SecondParameterFilePath);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        {
            TFileHeader form;
            form.FillFormFromHeader();
            c.edit(form);
            if (c.refusedSave) {
                form.SaveFileHeaderClick();
                ASSERT_EQ(messages().size(), 2u) << testing::PrintToString(messages());
                EXPECT_EQ(messages()[1], "traceincrement must not be <= 0");
            } else {
                ASSERT_TRUE(form.ConvertTextToInput()); // as the exit of the edit converts it
            }
            form.CancelClick();
        }
        EXPECT_EQ(FileBytes(SecondParameterFilePath), headerBefore);
        TFileHeader again;
        again.FillFormFromHeader();
        EXPECT_EQ(ShownHeaderTexts(again), shown);
        // The next SAVE, of another edit, writes the file's profile number.
        again.LineIncrementEdit->setText("2.5");
        again.SaveFileHeaderClick();
        int saved = 0;
        ASSERT_TRUE(ReadParameterFileProfileNumber(SecondParameterFilePath, saved));
        EXPECT_EQ(saved, 3);
        readBack();
        EXPECT_EQ(LineIncrement, 2.5f);
        EXPECT_EQ(TraceIncrement, 0.25f);
        // The file as it was, for the next row.
        WriteFileBytes(SecondParameterFilePath, headerBefore);
        readBack();
        ReadParameterFileProfileNumber(SecondParameterFilePath, ProfileNumber);
    }

    // SAVE's question answered Cancel reads the header back as well.
    Dialogs().reset();
    TFileHeader form;
    form.FillFormFromHeader();
    form.NumberEdit->setText("9");
    ASSERT_TRUE(form.ConvertTextToInput());
    Dialogs().queueAnswer(mbCancel);
    form.SaveFileHeaderClick();
    EXPECT_EQ(ProfileNumber, 3);
    EXPECT_EQ(FileBytes(SecondParameterFilePath), headerBefore);
}

// "save data" writes the header with the data: only values SAVE accepts. A trace increment SAVE
// has just refused is refused again (nothing written); after CANCEL the file's own values go.
TEST_F(FileHeaderFormTest, SaveDataWritesOnlyValuesSaveAccepts)
{
    const auto dataBefore = FileBytes(data);
    const auto headerBefore = FileBytes(SecondParameterFilePath);
    TFileHeader form;
    form.FillFormFromHeader();
    form.TraceIncrementEdit->setText("0");
    form.SaveFileHeaderClick();
    form.OutputFormatBox->setCurrentIndex(0); // new 16 bit integer
    form.SaveDataWithNewFormatClick();
    EXPECT_EQ(messages(), (std::vector<std::string>{"you want to save the new fileheader - values",
                                                    "traceincrement must not be <= 0",
                                                    "you want to save the data using a new dataformat",
                                                    "traceincrement must not be <= 0"}));
    EXPECT_EQ(FileBytes(data), dataBefore);
    EXPECT_EQ(FileBytes(SecondParameterFilePath), headerBefore);

    // An end below the start, which SAVE refuses, is refused too.
    Dialogs().reset();
    form.CancelClick();
    form.FillFormFromHeader();
    form.XEndEdit->setText("1");
    form.OutputFormatBox->setCurrentIndex(0);
    form.SaveDataWithNewFormatClick();
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "you want to save the data using a new dataformat",
                              "endcoordinate in profile direction must not be smaller than startcoordinate"}));
    EXPECT_EQ(FileBytes(data), dataBefore);

    // Cancelled, the window writes the file's own values with the data.
    Dialogs().reset();
    form.CancelClick();
    form.FillFormFromHeader();
    form.OutputFormatBox->setCurrentIndex(0);
    form.SaveDataWithNewFormatClick();
    EXPECT_EQ(messages(), std::vector<std::string>{"you want to save the data using a new dataformat"});
    readBack();
    EXPECT_EQ(SampleFormat, 2);
    EXPECT_EQ(TraceIncrement, 0.25f);
    EXPECT_EQ(XEnd, 99.5);
}

namespace {

// A line of 400 traces 0.025 m apart along x in map coordinates (E 556465.56 to 556475.535,
// N 5140493.63), in `format`, its header trace increment 0.025 m.
void WriteMapLine(const std::string& data, int format)
{
    TraceIncrement = 0.025f;
    WriteTestDataFile(data, format, 400, 4, [](int i, TraceHeader& h, float* s) {
        h.ReceiverX = h.ShotX = 556465.56 + 0.025 * (i - 1);
        h.ReceiverY = h.ShotY = 5140493.63;
        for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(i + k);
    });
}

// A line of 400 traces 0.025 m apart along x from 0 (local coordinates), in `format`.
void WriteLocalLine(const std::string& data, int format)
{
    TraceIncrement = 0.025f;
    WriteTestDataFile(data, format, 400, 4, [](int i, TraceHeader& h, float* s) {
        h.ReceiverX = h.ShotX = 0.025 * (i - 1);
        for (int k = 1; k <= 4; ++k) s[k] = static_cast<float>(i + k);
    });
}

// The question for the map line narrowed into `output`, its numbers counted here: every y (shot
// and receiver) moves by 0.13 (5140493.63 held as 5140493.5, the singles there 0.5 apart), and
// each x that lies 0.001 or more from its single (0.0625 apart at 556465).
std::string MapLineQuestion(const std::string& data, const std::string& output)
{
    int moved = 0;
    for (int i = 1; i <= 400; ++i) {
        const double x = 556465.56 + 0.025 * (i - 1);
        const double nearest = std::round(x / 0.0625) * 0.0625;
        if (std::fabs(nearest - x) >= 0.001) moved += 2; // shot x and receiver x
        moved += 2;                                       // shot y and receiver y
    }
    return data + ": the format \"" + output +
           "\" holds the trace positions as single floats, coarser than a tenth of the trace spacing of this "
           "profile - " +
           std::to_string(moved) + " trace-header coordinates rounded by 0.001 or more to the single floats of the \"" +
           output +
           "\" output, by up to 0.13 (trace 1: shot x 556465.56 stored as 556465.5625); the formats \"new 16 bit "
           "integer\" and \"new 32 bit floating point\" keep positions at full precision. Save the data in \"" +
           output + "\" all the same?";
}

} // namespace

// "save data" into an old format, whose trace headers hold positions as single floats, asks
// first where the profile's positions would lie coarser than a tenth of the trace spacing so,
// naming what is lost: No leaves the pair as it was, Yes rewrites it. Positions that singles keep
// (local coordinates, or a file of an old format already) and the new formats ask nothing.
TEST_F(FileHeaderFormTest, SaveDataIntoAnOldFormatAsksBeforeNarrowingMapPositions)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&, int)> write;
        int format, item;
        bool asked;
        MessageButton answer;
        int formatAfter;
    };
    const Case cases[] = {
        {"map line into old 16 bit integer, No", WriteMapLine, 3, 2, true, mbNo, 3},
        {"map line into old 16 bit integer, Yes", WriteMapLine, 3, 2, true, mbYes, 0},
        {"map line into old 32 bit floating point, No", WriteMapLine, 2, 3, true, mbNo, 2},
        {"map line into new 16 bit integer", WriteMapLine, 3, 0, false, mbYes, 2},
        {"old-format map line into old 32 bit floating point", WriteMapLine, 0, 3, false, mbYes, 1},
        {"local line into old 16 bit integer", WriteLocalLine, 3, 2, false, mbYes, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        c.write(data, c.format);
        const auto dataBefore = FileBytes(data);
        const auto headerBefore = FileBytes(SecondParameterFilePath);
        TFileHeader form;
        form.FillFormFromHeader();
        form.OutputFormatBox->setCurrentIndex(c.item);
        const std::string output = form.OutputFormatBox->currentText().toStdString();
        Dialogs().queueAnswer(mbOK);
        Dialogs().queueAnswer(c.answer);
        form.SaveDataWithNewFormatClick();
        std::vector<std::string> expected = {"you want to save the data using a new dataformat"};
        if (c.asked) expected.push_back(MapLineQuestion(data, output));
        EXPECT_EQ(messages(), expected);
        if (c.asked && Dialogs().messages().size() > 1) {
            EXPECT_EQ(Dialogs().messages()[1].buttons, mbYes | mbNo);
        }
        readBack();
        EXPECT_EQ(SampleFormat, c.formatAfter);
        if (c.formatAfter == c.format) {
            EXPECT_EQ(FileBytes(data), dataBefore);
            EXPECT_EQ(FileBytes(SecondParameterFilePath), headerBefore);
        }
    }
}

// "batch save data" asks the same for each file it would narrow so: No leaves that file and goes
// on with the next, Cancel leaves the files still to come as well.
TEST_F(FileHeaderFormTest, BatchSaveDataAsksForEachFileItWouldNarrow)
{
    const std::string map = dir.file("MAP.01T"), local = dir.file("LOCAL.01T"), map2 = dir.file("MAP2.01T");
    struct Case {
        const char* name;
        std::vector<MessageButton> answers;
        std::vector<int> formatsAfter; // MAP, LOCAL, MAP2
    };
    const Case cases[] = {
        {"No, then Yes", {mbNo, mbYes}, {3, 0, 0}},
        {"Yes, then No", {mbYes, mbNo}, {0, 0, 3}},
        {"Cancel", {mbCancel}, {3, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dialogs().reset();
        WriteMapLine(map, 3);
        WriteLocalLine(local, 3);
        WriteMapLine(map2, 3);
        writeProfile(5);
        TFileHeader form;
        form.FillFormFromHeader();
        form.OutputFormatBox->setCurrentIndex(2); // old 16 bit integer
        Dialogs().queueFileChoice({map, local, map2});
        for (MessageButton a : c.answers) Dialogs().queueAnswer(a);
        form.BatchSaveDataWithNewFormatClick();
        std::vector<std::string> expected = {MapLineQuestion(map, "old 16 bit integer")};
        if (c.answers.size() > 1) expected.push_back(MapLineQuestion(map2, "old 16 bit integer"));
        EXPECT_EQ(messages(), expected);
        ASSERT_FALSE(Dialogs().messages().empty());
        EXPECT_EQ(Dialogs().messages()[0].buttons, mbYes | mbNo | mbCancel);
        const std::string files[] = {map, local, map2};
        for (std::size_t k = 0; k < 3; ++k) {
            int format = -1;
            ParameterRecord record;
            ASSERT_TRUE(ReadParameterRecordQuietly(DataFilePairRule(files[k]), record));
            format = RecordSampleFormat(record);
            EXPECT_EQ(format, c.formatsAfter[k]) << files[k];
        }
        // The loaded file's header is read back.
        EXPECT_EQ(NumberOfTraces, 5);
    }
}
