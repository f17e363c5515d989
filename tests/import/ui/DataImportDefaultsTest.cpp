// Real recordings imported through the import window with its defaults, as a new user does:
// the reading options that choosing a format sets, the output format proposed for float
// samples, automatic names that never replace an earlier import, the values the window carries
// to the next import (only its own, named with their source, never what a recording or another
// window's profile gave), and a coordinate conversion that cannot run refused first.

#include "support/TestPaths.h"
#include "ConversionTestSupport.h"
#include "DataImportTestSupport.h"
#include "Seg2TestFiles.h"
#include "support/PythonScripts.h"

#include "headers/TraceHeaderUpdates.h"
#include "base/FileNames.h"
#include "display/ColourMapping.h"
#include "display/ui/DataShow.h"
#include "display/ui/MainForms.h"
#include "processing/ProcessingSequences.h"
#include "state/HeaderFile.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

namespace {

class DataImportDefaultsTest : public DataImportTest {
protected:
    void SetUp() override
    {
        DataImportTest::SetUp();
        SetProgressReporter(&progress);
        form->LayoutImportOptions();
    }
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        DataImportTest::TearDown();
    }

    // The user starts the conversion and chooses input.
    void start(const std::string& input)
    {
        Dialogs().queueFileChoice({input});
        form->StartConversionClick();
    }

    // A sample recording copied into the test folder (into its subfolder `folder` when given).
    std::string copySample(const std::string& samplePath, const std::string& folder = {})
    {
        if (!folder.empty()) std::filesystem::create_directories(dir.file(folder));
        const std::string target =
            dir.file((folder.empty() ? "" : folder + "/") + std::filesystem::path(samplePath).filename().string());
        std::filesystem::copy_file(std::string(QUODAX_SAMPLES_DIR) + "/" + samplePath, target,
                                   std::filesystem::copy_options::overwrite_existing);
        return target;
    }

    // The samples of every trace of an output data file (its header read into the header state).
    static std::vector<std::vector<float>> outputSamples(const std::string& data)
    {
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 0, 0);
        EXPECT_FALSE(ParameterReadFailed) << data;
        std::vector<std::vector<float>> traces;
        RecordFile f;
        if (!f.openRead(data, static_cast<std::size_t>(TraceRecordSize()))) return traces;
        while (!EofFile(f)) {
            ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
            traces.emplace_back(TraceSamples.begin() + 1, TraceSamples.begin() + 1 + SamplesPerTrace);
        }
        return traces;
    }

    bool reportHas(const std::string& part) const { return TextFileHas(dir.file("IMPORT.REP"), part); }

    // A SEG-2 shot of 24 receivers at first, first + 5, ..., first + 115 m (trace t holding t in
    // its 16 samples); name may lie in a subfolder, made when missing.
    std::string writeReceiverShot(const std::string& name, int first = 0)
    {
        std::filesystem::create_directories(std::filesystem::path(dir.file(name)).parent_path());
        std::vector<Seg2TestTrace> traces(24);
        for (int t = 0; t < 24; ++t) {
            traces[std::size_t(t)].strings = {"RECEIVER_LOCATION " + std::to_string(first + 5 * t),
                                              "SOURCE_LOCATION -2.5", "SAMPLE_INTERVAL 0.000125"};
            traces[std::size_t(t)].samples = 16;
            traces[std::size_t(t)].data = Seg2Data(std::vector<float>(16, float(t)));
        }
        const std::vector<std::uint8_t> bytes = Seg2FileBytes(traces);
        std::ofstream(dir.file(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return dir.file(name);
    }

    // A new import window in a program started afresh (the fixture's start).
    void newProgramAndWindow()
    {
        DataImportForm = nullptr;
        form.reset();
        SetProgressReporter(nullptr);
        DataImportTest::TearDown();
        SetUp();
    }

    // A SEG-Y file of code 1 written by an encoder of its own, and the values it holds.
    std::vector<float> writeCodeOneSegy(const std::string& name, const char* order, const char* coding)
    {
        const std::string values = dir.file("values.raw");
        EXPECT_EQ(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../import/segy_code_one.py",
                            {dir.file(name), order, coding, values}),
                  "written\n");
        std::ifstream in(values, std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> v(bytes.size() / 4);
        std::memcpy(v.data(), bytes.data(), v.size() * 4);
        std::filesystem::remove(values);
        return v;
    }

    // The window opened and the float SEG-2 shot converted in it: written as floats in µs, as
    // the report says. The window's own output format before, which is not float.
    std::string convertFloatShot(const std::string& shot)
    {
        form->show();
        const std::string own = text(form->OutputFormatBox);
        EXPECT_NE(own, "new 32 bit floating point");
        chooseFormat("SEG2");
        start(shot);
        EXPECT_FALSE(ImportFailed) << testing::PrintToString(messages());
        // The report is UTF-8: "µs" as its two bytes.
        EXPECT_TRUE(reportHas("time unit: \xC2\xB5s -  sample format: new 32 bit floating point"));
        form->close();
        return own;
    }

    // The open window shows the unit of RADAN and its own output format `own`; the DZT (a
    // 16-bit recording of 512 samples over 48 ns) is written so, and the report says so.
    void convertRadarAsItsOwn(const std::string& dzt, const std::string& own)
    {
        EXPECT_EQ(text(form->OutputFormatBox), own);
        EXPECT_EQ(text(form->TimeDimBox), "ns");
        start(dzt);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        ParameterFilePath = DataFilePairRule(ImportDataFilePath);
        ReadParameterFile(1, 0, 0);
        ASSERT_FALSE(ParameterReadFailed);
        EXPECT_EQ(TimeDimension, "ns");
        EXPECT_EQ(SampleFormat, SampleFormatOfText(own));
        EXPECT_EQ(SamplesPerTrace, 512);
        EXPECT_TRUE(reportHas("time unit: ns -  sample format: " + own));
    }

    RecordingProgress progress;
};

TEST_F(DataImportDefaultsTest, TheSeg2SamplesConvertWithTheOptionsTheFormatSets)
{
    // Recordings of two real SEG-2 writers; the reference values come with them (their samples
    // times DESCALING_FACTOR; "correct ampl." also divides by STACK, which only the first file
    // states: 8; the three-component file's reference is in micrometres per second). Nothing
    // but the format is chosen: the options are those the format sets.
    chooseFormat("SEG2");
    EXPECT_FALSE(form->ControlFormatBoolean->isChecked());
    EXPECT_FALSE(form->SwapBytesBoolean->isChecked());
    EXPECT_FALSE(form->ReadTraceHeader->isChecked()) << "\"ignore blocksize\"";
    EXPECT_TRUE(form->ReadFileHeader->isChecked()) << "\"correct ampl.\"";
    struct Case {
        const char* file;
        const char* reference;
        std::size_t traces;
        int samples;
        double referenceFactor; // reference value x this = the converted sample
        double tolerance;       // relative, for the decimal text of the reference
    } cases[] = {
        {"seg2/20180307_031245000.0.seg2", "seg2/20180307_031245000.0.DAT.gz", 1, 2048, 1.0 / 8.0, 1e-6},
        {"seg2/20130107_103041000.CET.3c.cont.0.seg2", "seg2/20130107_103041000.CET.3c.cont.0.DAT.gz", 3, 2000, 1e-3,
         1e-5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Dialogs().reset();
        start(copySample(c.file));
        EXPECT_FALSE(ImportFailed);
        EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
        EXPECT_EQ(form->OutputFormatBox->currentText().toStdString(), "new 32 bit floating point")
            << "the descaled samples are floats";
        const auto traces = outputSamples(ImportDataFilePath);
        ASSERT_EQ(traces.size(), c.traces);
        EXPECT_EQ(SamplesPerTrace, c.samples);
        EXPECT_EQ(Seg2ReferenceMismatches(c.reference, c.traces, std::size_t(c.samples), c.referenceFactor,
                                          c.tolerance, [&](std::size_t t, std::size_t i) { return traces[t][i]; }),
                  0);
    }
}

TEST_F(DataImportDefaultsTest, AFloatSegyKeepsItsValuesAndTwoImportsGiveTwoFiles)
{
    // A little-endian SEG-Y of IBM floats (code 1), imported twice with the defaults: the
    // samples keep their values (read as IBM floats, written as 32-bit floats), the second
    // import gets a name of its own without an overwrite question, and the line the first
    // output got from its trace count (XEnd 11) is not carried into the second: both have
    // the same line of their own. A coordinate the user typed is carried, named as his entry.
    const std::vector<float> values = writeCodeOneSegy("LSB.SGY", "little", "ibm");
    chooseFormat("SEGY");
    EXPECT_TRUE(form->SwapBytesBoolean->isChecked());
    EXPECT_TRUE(form->IEEEBoolean->isChecked());
    EXPECT_EQ(form->CarriedCoordinatesLabel->text().toStdString(), "");
    std::vector<std::string> outputs;
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        start(dir.file("LSB.SGY"));
        EXPECT_FALSE(ImportFailed);
        EXPECT_TRUE(Dialogs().messages().empty()) << testing::PrintToString(messages());
        outputs.push_back(ImportDataFilePath);
        EXPECT_EQ(SampleFormat, 3);
        const auto traces = outputSamples(ImportDataFilePath);
        ASSERT_EQ(traces.size(), 12u);
        int wrong = 0;
        for (std::size_t t = 0; t < 12; ++t)
            for (std::size_t k = 0; k < 400; ++k) wrong += traces[t][k] != values[t * 400 + k];
        EXPECT_EQ(wrong, 0);
        EXPECT_TRUE(reportHas("sample format code 1 read as IBM floats"));
        // The file holds no trace spacing: each output gets 1 over its 12 traces.
        EXPECT_DOUBLE_EQ(XStart, 0.0);
        EXPECT_DOUBLE_EQ(XEnd, 11.0);
        EXPECT_FLOAT_EQ(TraceIncrement, 1.0f);
        EXPECT_FALSE(reportHas("taken from")) << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
        EXPECT_EQ(form->CarriedCoordinatesLabel->text().toStdString(), "");
        EXPECT_EQ(form->XEndEdit->text().toStdString(), "0");
    }
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_NE(outputs[0], outputs[1]);
    EXPECT_TRUE(std::filesystem::exists(outputs[0]));
    EXPECT_TRUE(std::filesystem::exists(outputs[1]));
    // The report wraps its long lines: the note may end on the next line with the new name.
    const std::string lines = testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
    EXPECT_TRUE(reportHas(outputs[0] + " exists - the output takes line number 1:")) << lines;
    EXPECT_TRUE(reportHas(outputs[1])) << lines;

    // A coordinate the user types is his own: it is no longer named.
    form->XEndEdit->setText("5.5");
    emit form->XEndEdit->textEdited(form->XEndEdit->text());
    EXPECT_EQ(form->CarriedCoordinatesLabel->text().toStdString(), "");

    // The user's choice of the output format stays.
    choose(form->OutputFormatBox, "new 16 bit integer");
    start(dir.file("LSB.SGY"));
    EXPECT_EQ(SampleFormat, 2);
    EXPECT_EQ(form->OutputFormatBox->currentText().toStdString(), "new 16 bit integer");
    EXPECT_FALSE(reportHas("taken from"));

    // The typed end goes on into the next import, named as the user's entry.
    EXPECT_EQ(form->CarriedCoordinatesLabel->text().toStdString(), "from the entry for an earlier import: XEnd 5.5");
    start(dir.file("LSB.SGY"));
    EXPECT_DOUBLE_EQ(XEnd, 5.5);
    EXPECT_TRUE(reportHas("coordinates taken from the entry for an earlier import: XEnd 5.5"))
        << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
    EXPECT_TRUE(reportHas("trace spacing taken from the entry for an earlier import: 0.5 (XStart 0, XEnd 5.5 over 12 "
                          "traces)"));
}

TEST_F(DataImportDefaultsTest, EachFormatSetsItsOwnReadingOptions)
{
    // SEG-2, then SEG-Y, then MALA, each chosen with nothing else changed: no option of the
    // format before is carried over. The MALA recording then converts with the defaults
    // (no baseline file asked for: "correct for baseline" is not left on by SEG-2).
    chooseFormat("SEG2");
    EXPECT_TRUE(form->ReadMarkerEvent->isChecked()) << "\"ignore stringlengths\"";
    form->IEEEBoolean->click();
    EXPECT_TRUE(IEEEBooleanSetByUser);
    form->TimeIncrementInPs->setChecked(true);
    form->CoordSecInDegree->setChecked(true);
    chooseFormat("SEGY");
    EXPECT_FALSE(form->TimeIncrementInPs->isChecked());
    EXPECT_FALSE(form->CoordSecInDegree->isChecked());
    EXPECT_TRUE(form->ControlFormatBoolean->isChecked());
    EXPECT_TRUE(form->SwapBytesBoolean->isChecked());
    EXPECT_TRUE(form->ReadTraceHeader->isChecked());
    EXPECT_FALSE(form->ReadMarkerEvent->isChecked());
    EXPECT_TRUE(form->IEEEBoolean->isChecked());
    EXPECT_FALSE(IEEEBooleanSetByUser) << "choosing a format hands code 1 back to the samples";
    chooseFormat("MALA RD3");
    EXPECT_FALSE(form->SwapBytesBoolean->isChecked());
    EXPECT_FALSE(form->ReadMarkerEvent->isChecked()) << "\"correct for baseline\"";

    copySample("rd3/ten_col.rad");
    start(copySample("rd3/ten_col.rd3"));
    EXPECT_FALSE(ImportFailed);
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_EQ(Dialogs().fileRequests().size(), 1u) << "only the input was asked for";
    EXPECT_EQ(outputSamples(ImportDataFilePath).size(), 10u);
    EXPECT_EQ(SamplesPerTrace, 512);
}

TEST_F(DataImportDefaultsTest, NothingReadFromOneRecordingLandsInTheNextAndTheFilesGeometryIsUsed)
{
    // A GSSI line, then a SEG-Y and a SEG-2 shot, each with the window's defaults, one after
    // the other in the same window. The GSSI header states 100 scans per second (float at byte
    // 10 of the file) and a creation date; neither SEG-Y nor SEG-2 reader reads a date, a scan
    // rate or a frequency, so their outputs hold none.
    chooseFormat("RADAN");
    start(copySample("dzt/FILE____032.DZT"));
    ASSERT_FALSE(ImportFailed);
    const std::string gssi = ImportDataFilePath;
    outputSamples(gssi);
    EXPECT_EQ(ScansPerSecond, 100.0f);
    EXPECT_NE(AcquisitionDate, "");
    const double gssiEnd = XEnd;

    chooseFormat("SEGY");
    start(copySample("segy/small.sgy"));
    ASSERT_FALSE(ImportFailed);
    outputSamples(ImportDataFilePath);
    EXPECT_EQ(AcquisitionDate, "");
    EXPECT_EQ(ScansPerSecond, 0.0f);
    EXPECT_EQ(NominalFrequency, 0.0f);
    // The GSSI line is not carried (small.sgy has no positions: its line is its own).
    EXPECT_NE(XEnd, gssiEnd);
    EXPECT_FALSE(reportHas("taken from")) << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));

    // A SEG-2 shot of 24 receivers at 0, 5, ..., 115 m: its line runs from 0 to 115 m with
    // 5 m spacing.
    const std::string shot = writeReceiverShot("SHOT.SG2");
    chooseFormat("SEG2");
    start(shot);
    ASSERT_FALSE(ImportFailed);
    const auto samples = outputSamples(ImportDataFilePath);
    ASSERT_EQ(samples.size(), 24u);
    EXPECT_EQ(AcquisitionDate, "");
    EXPECT_EQ(ScansPerSecond, 0.0f);
    EXPECT_EQ(NominalFrequency, 0.0f);
    EXPECT_DOUBLE_EQ(XStart, 0.0);
    EXPECT_DOUBLE_EQ(XEnd, 115.0);
    EXPECT_FLOAT_EQ(TraceIncrement, 5.0f);
    EXPECT_TRUE(reportHas("line from the receiver positions of the file: XStart 0, XEnd 115, trace spacing 5"))
        << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
    EXPECT_FALSE(reportHas("enter the coordinates"));
}

TEST_F(DataImportDefaultsTest, EachRecordingKeepsItsOwnLineWhileTheMainWindowLoadsOtherProfiles)
{
    // A pulseEKKO line with its .HD (0.6 .. 16.3 m, 0.1 m steps), a SEG-2 shot with receivers at
    // 0 .. 115 m and a GSSI file without positions: imported one after the other in one import
    // window left open, with a profile of another line (3 .. 125.25 m, another date and
    // frequency) loaded in the main window between them and the import window then clicked
    // again. Each output has the line, spacing, date and frequency it gets when imported alone
    // in a new window of a program just started; the report names nothing as carried.
    struct Recording {
        const char* format;
        std::string input;
    };
    const std::vector<Recording> recordings = {{"PULSEEKKO", copySample("dt1/XLINE00.DT1")},
                                               {"SEG2", writeReceiverShot("RECV.SG2")},
                                               {"RADAN", copySample("dzt/FILE____032.DZT")}};
    copySample("dt1/XLINE00.HD");
    struct Line {
        double xStart, xEnd, yStart;
        float increment, frequency;
        std::string date;
        int traces;
    };
    const auto lineOf = [](const std::string& output) {
        ParameterFilePath = DataFilePairRule(output);
        ReadParameterFile(1, 0, 0);
        EXPECT_FALSE(ParameterReadFailed) << output;
        return Line{XStart, XEnd, YStart, TraceIncrement, NominalFrequency, AcquisitionDate, NumberOfTraces};
    };
    std::vector<Line> alone;
    std::string firstOutput;
    for (const Recording& r : recordings) {
        newProgramAndWindow();
        form->show();
        chooseFormat(r.format);
        start(r.input);
        ASSERT_FALSE(ImportFailed) << r.format;
        if (firstOutput.empty()) firstOutput = ImportDataFilePath;
        alone.push_back(lineOf(ImportDataFilePath));
    }
    EXPECT_NEAR(alone[0].xEnd - alone[0].xStart, 16.3, 1e-3) << "163 steps of 0.1 m";
    EXPECT_DOUBLE_EQ(alone[1].xEnd, 115.0);

    // The main window's profile: the first output with a line, date and frequency of its own.
    const std::string other = dir.file("OTHER.DAT");
    std::filesystem::copy_file(firstOutput, other);
    std::filesystem::copy_file(DataFilePairRule(firstOutput), DataFilePairRule(other));
    lineOf(other);
    XStart = 3.0;
    XEnd = 125.25;
    TraceIncrement = 0.75f;
    NominalFrequency = 400.0f;
    AcquisitionDate = "2017-12-16 23:24:26";
    StepResultParameterFilePath = DataFilePairRule(other);
    ASSERT_TRUE(WriteParameterFile(false));

    newProgramAndWindow();
    CreateMainForms();
    ASSERT_NE(DataShow, nullptr);
    form->show();
    for (std::size_t i = 0; i < recordings.size(); ++i) {
        SCOPED_TRACE(recordings[i].format);
        if (i > 0) {
            DataShow->LoadDataFile(other);
            ASSERT_EQ(SlotFileName[1], other);
            ASSERT_NEAR(XEnd, 125.25, 1e-4) << "the main window's profile is the program's";
            form->FormActivate();
            EXPECT_EQ(form->XEndEdit->text().toStdString(), "0");
            EXPECT_NEAR(XEnd, 125.25, 1e-4) << "and stays so";
        }
        chooseFormat(recordings[i].format);
        start(recordings[i].input);
        ASSERT_FALSE(ImportFailed);
        EXPECT_EQ(SlotFileName[1], ImportDataFilePath) << "the main window shows the output";
        EXPECT_FALSE(reportHas("taken from")) << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
        const Line got = lineOf(ImportDataFilePath);
        EXPECT_DOUBLE_EQ(got.xStart, alone[i].xStart);
        EXPECT_DOUBLE_EQ(got.xEnd, alone[i].xEnd);
        EXPECT_DOUBLE_EQ(got.yStart, alone[i].yStart);
        EXPECT_FLOAT_EQ(got.increment, alone[i].increment);
        EXPECT_FLOAT_EQ(got.frequency, alone[i].frequency);
        EXPECT_EQ(got.date, alone[i].date);
        EXPECT_EQ(got.traces, alone[i].traces);
        EXPECT_EQ(form->XEndEdit->text().toStdString(), "0") << "the window keeps its own line";
        EXPECT_EQ(form->CarriedCoordinatesLabel->text().toStdString(), "");
    }
    DestroyMainForms();
}

TEST_F(DataImportDefaultsTest, TheGroupCoordinatesOfASegyGiveItsLine)
{
    // Written by segyio: GroupX 1000 m + 2.5 m per trace (centimetres, scalar -100) at a fixed
    // GroupY, 10 traces: the line runs from 1000 to 1022.5 m with 2.5 m spacing.
    ASSERT_EQ(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../import/segy_group_coordinates.py",
                        {dir.file("GROUPS.SGY")}),
              "written\n");
    form->XEndEdit->setText("97.5");
    emit form->XEndEdit->textEdited(form->XEndEdit->text());
    chooseFormat("SEGY");
    start(dir.file("GROUPS.SGY"));
    ASSERT_FALSE(ImportFailed);
    ASSERT_EQ(outputSamples(ImportDataFilePath).size(), 10u);
    EXPECT_DOUBLE_EQ(XStart, 1000.0);
    EXPECT_DOUBLE_EQ(XEnd, 1022.5);
    EXPECT_FLOAT_EQ(TraceIncrement, 2.5f);
    EXPECT_TRUE(reportHas("line from the receiver positions of the file: XStart 1000, XEnd 1022.5, trace spacing 2.5"))
        << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
}

TEST_F(DataImportDefaultsTest, AGpsTrackInAGridGivesTheLineUnlessTheLineWasTyped)
{
    // The MALA line of 10 traces with a GPS file beside it ("use data folder"). The WSKTRANS
    // file holds eastings and northings of traces 1, 4 and 10 (in a local grid, exact in the
    // 32-bit coordinates of the 16-bit output); the traces between lie on the straight
    // segments: 60 m (36 east, 48 north), then 60 m north, 120 m over 9 intervals.
    // Latitudes and longitudes (RAMAC, the recording's own .cor) are no distances: the line
    // keeps its coordinates. Nor does a typed line change, nor the neutral line of several shots.
    copySample("rd3/ten_col.rad");
    copySample("rd3/ten_col.cor");
    const std::string rd3 = copySample("rd3/ten_col.rd3");
    writeFile("TEN_COL.utm", "1,1000,2000,100\r\n4,1036,2048,100\r\n10,1036,2108,100\r\n");
    struct Case {
        const char* method;
        const char* typedEnd; // "" when nothing is typed
        const char* dataType;
        bool track;
        const char* note; // "" for none
    };
    const Case cases[] = {
        {"WSKTRANS-GPS", "", "const.offset", true,
         "line along the GPS track of the traces: XStart 0, XEnd 120, trace spacing 13.33333"},
        {"WSKTRANS-GPS", "40", "const.offset", false,
         "the line keeps the coordinates entered - the traces hold their GPS positions"},
        {"RAMAC-GPS", "", "const.offset", false,
         "the GPS positions of the traces are degrees: the line keeps its coordinates - for the line along the GPS "
         "track choose a grid in \"utm-conversion:\""},
        {"WSKTRANS-GPS", "", "several shots", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.method) + " " + c.typedEnd + " " + c.dataType);
        chooseFormat("MALA RD3");
        chooseDataType(c.dataType);
        choose(form->UpdateTraceHeaders, c.method);
        form->UpdateTraceHeadersChange();
        form->UpdateTraceheadersImportDir->setChecked(true);
        // (For several shots the field is the shot spacing.)
        form->XStartEdit->setText(std::string(c.dataType) == "several shots" ? "2.5" : "0");
        if (*c.typedEnd) {
            form->XEndEdit->setText(c.typedEnd);
            emit form->XEndEdit->textEdited(form->XEndEdit->text());
        }
        std::filesystem::remove(dir.file("IMPORT.REP"));
        start(rd3);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        const std::string output = ImportDataFilePath;
        ASSERT_EQ(outputSamples(output).size(), 10u); // reads the output's header
        if (*c.note) {
            EXPECT_TRUE(reportHas(c.note)) << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
        }
        if (c.track) {
            // (The header read back gives the end as 9 x the 32-bit spacing.)
            EXPECT_DOUBLE_EQ(XStart, 0.0);
            EXPECT_NEAR(XEnd, 120.0, 1e-4);
            EXPECT_FLOAT_EQ(TraceIncrement, 120.0f / 9.0f);
            EXPECT_FALSE(reportHas("coordinates taken from the last import"));
            // The import template keeps the line as well.
            ParameterFilePath = RawDataDirectory + "/MESSROH.PAR";
            ReadParameterFile(1, 1, 0);
            EXPECT_NEAR(XEnd, 120.0, 1e-4);
        } else {
            EXPECT_GT(std::fabs(XEnd - 120.0), 1.0);
            EXPECT_FALSE(reportHas("line along the GPS track of the traces"));
        }
        // Trace 7 (half way north from trace 4) holds its GPS position.
        RecordFile f;
        ASSERT_TRUE(f.openRead(output, static_cast<std::size_t>(TraceRecordSize())));
        f.seek(6);
        ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
        if (std::string(c.method) == "WSKTRANS-GPS") {
            EXPECT_DOUBLE_EQ(CurrentTraceHeader.ReceiverX, 1036.0);
            EXPECT_DOUBLE_EQ(CurrentTraceHeader.ReceiverY, 2078.0);
        } else {
            EXPECT_NEAR(CurrentTraceHeader.ReceiverX, 75.63203, 1e-5); // the latitude of trace 7
        }
    }
}

TEST_F(DataImportDefaultsTest, GpsDegreesConvertedIntoUtmGiveTheLineAlongTheTrack)
{
    // RAMAC GPS of traces 1 and 10 at 50.0000 N 10.0000 E and 50.0009 N 10.0012 E, converted by
    // "UTM-conversion" into zone 32. PROJ's cs2cs gives E 571666.4475 N 5539109.8153 and
    // E 571751.1061 N 5539211.0294: 131.9522 m apart, 14.66135 m per trace interval (the
    // traces between lie on the straight track). The 32-bit float output keeps its
    // coordinates in 64 bits.
    copySample("rd3/ten_col.rad");
    const std::string rd3 = copySample("rd3/ten_col.rd3");
    writeFile("TEN_COL.cor", "1,2019-07-26,16:58:43,50.0000,N,10.0000,E,100.0\r\n"
                             "10,2019-07-26,16:58:52,50.0009,N,10.0012,E,100.0\r\n");
    chooseFormat("MALA RD3");
    choose(form->OutputFormatBox, "new 32 bit floating point");
    choose(form->UpdateTraceHeaders, "RAMAC-GPS");
    form->UpdateTraceHeadersChange();
    form->UpdateTraceheadersImportDir->setChecked(true);
    choose(form->UTMConversion, "UTM-conversion");
    start(rd3);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    ASSERT_EQ(outputSamples(ImportDataFilePath).size(), 10u);
    EXPECT_DOUBLE_EQ(XStart, 0.0);
    EXPECT_NEAR(XEnd, 131.9522, 2e-3);
    EXPECT_NEAR(TraceIncrement, 14.66135f, 2e-4f);
    EXPECT_TRUE(reportHas("line along the GPS track of the traces: XStart 0, XEnd 131.95"))
        << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
}

TEST_F(DataImportDefaultsTest, AFloatProfileIsVisibleOnItsFirstViewAndASixteenBitOneKeepsItsScale)
{
    // The template's plot scale 1 shows amplitudes up to 2048 in distinct colours. A 16-bit
    // GSSI line keeps the scale its reader gives 16-bit data (1/16), as before.
    PlotScale = 1.0f;
    AmplitudeZeroLevel = 0.0f;
    chooseFormat("RADAN");
    start(copySample("dzt/FILE____032.DZT"));
    ASSERT_FALSE(ImportFailed);
    outputSamples(ImportDataFilePath);
    EXPECT_EQ(PlotScale, 0.0625f);
    EXPECT_FALSE(reportHas("plot scale "));

    // The segyio file's samples are sines of amplitude 1: with scale 1 every sample would have
    // the middle colour; the header of the output holds a scale that spreads them over the bar.
    ASSERT_EQ(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../import/segy_group_coordinates.py",
                        {dir.file("GROUPS.SGY")}),
              "written\n");
    chooseFormat("SEGY");
    start(dir.file("GROUPS.SGY"));
    ASSERT_FALSE(ImportFailed);
    const auto traces = outputSamples(ImportDataFilePath); // its header, display values included
    ASSERT_EQ(traces.size(), 10u);
    std::set<int> colours;
    for (const auto& trace : traces)
        for (float v : trace) colours.insert(AmplitudeColourIndex(false, v, 0.0f, 0.0f));
    EXPECT_GE(colours.size(), 64u); // of 128
    EXPECT_TRUE(reportHas("plot scale ")) << testing::PrintToString(TextFileLines(dir.file("IMPORT.REP")));
}

TEST_F(DataImportDefaultsTest, DegreesFromUtmNeedTheZoneChosenInTheTraceHeaderWindow)
{
    // Without a zone the conversion cannot run: refused before any file is asked for. With the
    // zone the trace-header window shows, the import converts in it (as that window does).
    chooseFormat("SEGY");
    form->UTMConversion->setCurrentIndex(2);
    ASSERT_EQ(form->UTMConversion->currentText().toStdString(), "UTM-DEGREE-conversion");
    TraceHeaderUTMZoneText = "zone";
    start(dir.file("ANY.SGY"));
    EXPECT_TRUE(ImportFailed);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(messages()[0].rfind("UTM-DEGREE-conversion: no valid UTM-zone chosen (\"zone\")", 0), 0u) << messages()[0];
    EXPECT_TRUE(Dialogs().fileRequests().empty());
    for (const char* zone : {"utm32n", "utm5s", "utm60s"}) {
        TraceHeaderUTMZoneText = zone;
        EXPECT_EQ(ImportUtmConversionProblem(), "") << zone;
    }
    for (const char* zone : {"utm61n", "utm32", "utm3x", "32n", "utm"}) {
        TraceHeaderUTMZoneText = zone;
        EXPECT_NE(ImportUtmConversionProblem(), "") << zone;
    }
}

} // namespace

// The import window takes its values once, when it opens: from the import template where the
// last conversion wrote it (beside its recordings), not from the profile loaded in the main
// window; in a program started afresh (no conversion known yet) from the profile loaded then.
// A profile loaded while it is open changes none of them.
TEST_F(DataImportDefaultsTest, TheWindowOpensWithTheImportTemplateAndALoadElsewhereChangesNone)
{
    namespace fs = std::filesystem;
    const std::string input = copySample("dt1/XLINE00.DT1");
    copySample("dt1/XLINE00.HD");
    form->show();
    chooseFormat("PULSEEKKO");
    start(input);
    ASSERT_FALSE(ImportFailed);
    const std::string output = ImportDataFilePath;
    const std::string templateFile = dir.file("MESSROH.PAR");
    ASSERT_TRUE(fs::exists(templateFile)) << "the conversion writes the template beside the recordings";
    form->close();
    // The template with a line number and time increment of its own.
    const auto rewriteHeader = [](const std::string& header, int number, float timeIncrement) {
        ParameterFilePath = header;
        ReadParameterFile(1, 0, 0);
        ASSERT_FALSE(ParameterReadFailed) << header;
        ProfileNumber = number;
        TimeIncrement = timeIncrement;
        StepResultParameterFilePath = header;
        ASSERT_TRUE(WriteParameterFile(false));
    };
    rewriteHeader(templateFile, 5, 0.25f);
    // Profiles of another project with numbers and increments of their own.
    fs::create_directories(dir.path() / "other");
    const auto otherProfile = [&](const std::string& name, int number, float timeIncrement) {
        const std::string data = dir.file("other/" + name + ".DAT");
        fs::copy_file(output, data, fs::copy_options::overwrite_existing);
        fs::copy_file(DataFilePairRule(output), DataFilePairRule(data), fs::copy_options::overwrite_existing);
        rewriteHeader(DataFilePairRule(data), number, timeIncrement);
        return data;
    };
    const std::string other77 = otherProfile("OTHER77", 77, 0.5f);
    const std::string other88 = otherProfile("OTHER88", 88, 0.75f);
    // The header values the window shows: samples, time increment and line number.
    const auto shown = [this] {
        return std::make_tuple(form->SampleNumberEdit->text().toStdString(), form->TimeIncrementEdit->text().toStdString(),
                               form->NumberEdit->text().toStdString());
    };

    // The same run: the window opened again after a load in the main window.
    CreateMainForms();
    DataShow->LoadDataFile(other77);
    ASSERT_EQ(ProfileNumber, 77);
    form->show();
    const auto fromTemplate = shown();
    EXPECT_EQ(std::get<1>(fromTemplate), "0.25") << "not the template's time increment";
    EXPECT_EQ(std::get<2>(fromTemplate), "5") << "not the template's line number";
    DataShow->LoadDataFile(other88);
    form->FormActivate();
    EXPECT_EQ(shown(), fromTemplate) << "a load in the main window changed the open import window";
    EXPECT_EQ(ProfileNumber, 88) << "the window's line number became the program's";
    DestroyMainForms();

    // A program started afresh: the profile loaded when the window opens, and no later load.
    newProgramAndWindow();
    CreateMainForms();
    DataShow->LoadDataFile(other77);
    form->show();
    const auto fromProfile = shown();
    EXPECT_EQ(std::get<1>(fromProfile), "0.5") << "not the time increment of the profile loaded";
    EXPECT_EQ(std::get<2>(fromProfile), "77") << "not the line number of the profile loaded";
    DataShow->LoadDataFile(other88);
    form->FormActivate();
    EXPECT_EQ(shown(), fromProfile) << "a load in the main window changed the open import window";
    DestroyMainForms();
}

// A SEG-2 recording chooses 32-bit float output for its descaled samples; the next format
// chosen in the same window starts from the window's own output format again: a pulseEKKO line
// then converts to the samples, in the format, it gets in a new window of a program just started.
// An output format the user chose himself stays with the window.
TEST_F(DataImportDefaultsTest, AFloatOutputARecordingChoseIsNotTheNextFormats)
{
    const std::string line = copySample("dt1/XLINE00.DT1");
    copySample("dt1/XLINE00.HD");
    chooseFormat("PULSEEKKO");
    const std::string own = form->OutputFormatBox->currentText().toStdString();
    EXPECT_NE(own, "new 32 bit floating point");
    start(line);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    const auto alone = outputSamples(ImportDataFilePath);
    const int aloneFormat = SampleFormat;

    newProgramAndWindow();
    chooseFormat("SEG2");
    start(copySample("seg2/20180307_031245000.0.seg2"));
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    EXPECT_EQ(form->OutputFormatBox->currentText().toStdString(), "new 32 bit floating point");
    chooseFormat("PULSEEKKO");
    EXPECT_EQ(form->OutputFormatBox->currentText().toStdString(), own);
    start(line);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    EXPECT_EQ(outputSamples(ImportDataFilePath), alone);
    EXPECT_EQ(SampleFormat, aloneFormat);

    // The user's own choice is the window's for every format.
    choose(form->OutputFormatBox, "new 32 bit floating point");
    chooseFormat("SEG2");
    chooseFormat("PULSEEKKO");
    EXPECT_EQ(form->OutputFormatBox->currentText().toStdString(), "new 32 bit floating point");
}

// A float SEG-2 shot leaves the import template with its time unit (µs) and the float output
// its samples chose. The window closed and opened again keeps them for SEG-2, gives up the
// float output for another format, and opened with RADAN takes neither: the DZT (a 16-bit
// recording of 512 samples over 48 ns) is written as 16-bit ns, and the report names the unit
// and the sample format of every output.
TEST_F(DataImportDefaultsTest, ATemplateOfAFloatSeismicImportGivesARadarImportNeitherItsUnitNorItsFloats)
{
    const std::string shot = copySample("seg2/20180307_031245000.0.seg2");
    const std::string dzt = copySample("dzt/FILE____032.DZT");
    const std::string own = convertFloatShot(shot);

    // Opened again with SEG-2: the template's values; another format gives the floats up.
    form->show();
    EXPECT_EQ(text(form->OutputFormatBox), "new 32 bit floating point");
    EXPECT_EQ(form->TimeDimBox->currentText(), QString::fromUtf8("\u00B5s"));
    chooseFormat("RADAN");
    EXPECT_EQ(text(form->OutputFormatBox), own);
    EXPECT_EQ(text(form->TimeDimBox), "ns");
    form->close();

    // Opened with RADAN: the unit of the format and the window's own output format.
    form->show();
    convertRadarAsItsOwn(dzt, own);
    form->close();
}

// The same in a program started afresh: the float SEG-2 shot imported in the project's ROHDATA
// leaves the template with its µs and float output; the program ends, and in a new run the window
// opens from that template. A RADAN conversion is written as 16-bit ns all the same, and the
// report names the unit and the sample format. The template itself is the one the conversion
// wrote: what the window keeps about it lies in a file beside it.
TEST_F(DataImportDefaultsTest, ATemplateOfAFloatSeismicImportOfAnEarlierRunGivesARadarImportNeitherItsUnitNorItsFloats)
{
    namespace fs = std::filesystem;
    const std::string shot = copySample("seg2/20180307_031245000.0.seg2", "ROHDATA");
    const std::string dzt = copySample("dzt/FILE____032.DZT", "ROHDATA");
    const std::string own = convertFloatShot(shot);
    const std::string templateFile = dir.file("ROHDATA/MESSROH.PAR");
    ASSERT_TRUE(fs::exists(templateFile));
    const auto bytesOf = [](const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string written = bytesOf(templateFile);
    EXPECT_TRUE(fs::exists(templateFile + ".origin"));

    // A new run: nothing of the last one in memory; the window opens with the template.
    newProgramAndWindow();
    ASSERT_TRUE(ImportTemplateOrigins.empty());
    form->show();
    EXPECT_EQ(bytesOf(templateFile), written) << "the window changed the template";
    chooseFormat("RADAN");
    EXPECT_EQ(text(form->OutputFormatBox), own);
    EXPECT_EQ(text(form->TimeDimBox), "ns");
    form->close();

    // Opened again in that run with RADAN, and the DZT converted.
    form->show();
    EXPECT_EQ(text(form->InputFormatBox), "RADAN");
    convertRadarAsItsOwn(dzt, own);
    form->close();
}

// The window opened in project A takes XEnd 92 from A's import template and says so. After a
// conversion in A it still carries it; after one into project B it carries it no further, nor
// names it: it belongs to A's lines.
TEST_F(DataImportDefaultsTest, ATemplatesCoordinateIsNotCarriedOnAfterAnImportIntoAnotherProject)
{
    const std::string inA = copySample("dt1/XLINE00.DT1", "A/ROHDATA");
    copySample("dt1/XLINE00.HD", "A/ROHDATA");
    const std::string inB = copySample("dt1/XLINE00.DT1", "B/ROHDATA");
    copySample("dt1/XLINE00.HD", "B/ROHDATA");
    ProjectDirectory = dir.file("A");
    // The header of a line of 93 traces 1 m apart, from 0 to 92 m.
    ::XStart = 0.0;
    ::XEnd = 92.0;
    NumberOfTraces = 93;
    TraceIncrement = 1.0f;
    ParameterFilePath = dir.file("A/ROHDATA/MESSROH.PAR");
    WriteParameterFile(true);
    const std::string note = "from the import template " + ParameterFilePath + ": XEnd 92";
    ::XEnd = 0.0;

    form->show();
    chooseFormat("PULSEEKKO");
    EXPECT_EQ(text(form->CarriedCoordinatesLabel), note);
    start(inA);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    EXPECT_EQ(text(form->CarriedCoordinatesLabel), note) << "a conversion in the template's project";
    EXPECT_EQ(text(form->XEndEdit), "92");

    start(inB);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    EXPECT_EQ(text(form->CarriedCoordinatesLabel), "");
    EXPECT_EQ(text(form->XEndEdit), "0");
    form->close();
}

namespace {

// The notes of the report of the project in `folder` of the test folder (a note that goes on in
// further lines joined again) that hold part.
bool folderReportHas(const TempDir& dir, const std::string& folder, const std::string& part)
{
    for (const std::string& note : ImportReportNotes(dir.file(folder + "/IMPORT.REP")))
        if (note.find(part) != std::string::npos) return true;
    return false;
}

std::string folderReport(const TempDir& dir, const std::string& folder)
{
    return testing::PrintToString(ImportReportNotes(dir.file(folder + "/IMPORT.REP")));
}

// The header of trace t (from 1) of a data file whose header is read.
TraceHeader TraceHeaderOf(const std::string& data, int t)
{
    RecordFile f;
    EXPECT_TRUE(f.openRead(data, static_cast<std::size_t>(TraceRecordSize())));
    SeekRecord64(f, t - 1);
    ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
    return CurrentTraceHeader;
}

std::vector<unsigned char> HeaderFileBytes(const std::string& dataFile)
{
    std::ifstream in(DataFilePairRule(dataFile), std::ios::binary);
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace

// Every field of the header an import writes, by its place in the header file: a pulseEKKO line
// imported in its own folder after a SEG-2 shot of receivers at 120-235 m in another gets the
// header it gets imported alone, in a program started afresh: nothing of the shot (its line,
// trace increment, positions, units of its template) is in it. Only the window's own running
// line number and the file name built from it may differ.
TEST_F(DataImportDefaultsTest, ARecordingImportedAfterOneInAnotherFolderGetsNoneOfItsValues)
{
    const std::string alone = copySample("dt1/XLINE00.DT1", "alone/line00");
    copySample("dt1/XLINE00.HD", "alone/line00");
    const std::string line = copySample("dt1/XLINE00.DT1", "line00");
    copySample("dt1/XLINE00.HD", "line00");

    form->show();
    chooseFormat("PULSEEKKO");
    start(alone);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    const std::vector<unsigned char> own = HeaderFileBytes(ImportDataFilePath);
    form->close();

    newProgramAndWindow();
    form->show();
    chooseFormat("SEG2");
    start(writeReceiverShot("shot/10.dat", 120));
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    form->close();
    // Opened again: the window shows the shot's line, from the template beside the shot.
    form->show();
    EXPECT_EQ(text(form->XStartEdit), "120");
    EXPECT_NE(text(form->CarriedCoordinatesLabel).find("the import template " + dir.file("shot/MESSROH.PAR")),
              std::string::npos)
        << text(form->CarriedCoordinatesLabel);
    chooseFormat("PULSEEKKO");
    start(line);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    const std::vector<unsigned char> after = HeaderFileBytes(ImportDataFilePath);
    ASSERT_EQ(after.size(), own.size());
    form->close();

    // The fields of the header record (the places the header writer puts them) and whether the
    // window's running line number sets them.
    struct Field {
        const char* name;
        std::size_t offset, size;
        bool lineNumber;
    };
    const Field fields[] = {
        {"HeaderFileName", 0, 21, true},        {"ProfileDirection", 21, 21, false},
        {"ProfileConstantAxis", 42, 21, false}, {"DataTypeText", 63, 21, false},
        {"HeaderText84", 84, 21, false},        {"AcquisitionDate", 105, 21, false},
        {"ScanDirectionText1", 126, 21, false}, {"ScanDirectionText2", 147, 21, false},
        {"PlotMode", 168, 21, false},           {"ShowWiggleText", 189, 21, false},
        {"FileNameSpecification", 210, 21, false}, {"bytes 231-251", 231, 21, false},
        {"DistanceDimension", 252, 21, false},  {"TimeDimension", 273, 21, false},
        {"HeaderText294", 294, 21, false},      {"UserAxisText1", 315, 21, false},
        {"UserAxisText2", 336, 21, false},      {"AmplitudeText", 357, 21, false},
        {"ManualGainFileName", 378, 21, false}, {"bytes 399-419", 399, 21, false},
        {"SamplesPerTrace", 420, 4, false},     {"ShortTraceCount", 424, 4, false},
        {"WiggleFillMode", 428, 4, false},      {"WiggleScaleTraces", 432, 4, false},
        {"HeaderInt436", 436, 4, false},        {"bytes 440-443", 440, 4, false},
        {"ProfileNumber", 444, 4, true},        {"WiggleClip", 448, 4, false},
        {"SampleFormat", 452, 4, false},        {"HeaderInt456", 456, 4, false},
        {"HeaderInt460", 460, 4, false},        {"GainValueCount", 464, 4, false},
        {"DataType", 468, 4, false},            {"bytes 472-483", 472, 12, false},
        {"NumberOfTraces", 484, 8, false},      {"TraceIncrement", 492, 8, false},
        {"TimeIncrement", 500, 8, false},       {"TimeRange", 508, 8, false},
        {"StartTime", 516, 8, false},           {"HeaderReal524", 524, 8, false},
        {"WiggleScale", 532, 8, false},         {"ImportAmplitudeFactor", 540, 8, false},
        {"XStart", 548, 8, false},              {"YStart", 556, 8, false},
        {"ZStart", 564, 8, false},              {"XEnd", 572, 8, false},
        {"YEnd", 580, 8, false},                {"ZEnd", 588, 8, false},
        {"PlotScale", 596, 8, false},           {"ShotPosition", 604, 8, false},
        {"ShotReceiverDistance", 612, 8, false}, {"NominalFrequency", 620, 8, false},
        {"LineIncrement", 628, 8, false},       {"CmpTolerance", 636, 8, false},
        {"OffsetTolerance", 644, 8, false},     {"ClassLimits", 652, 64, false},
        {"CommentLines", 716, 252, false},      {"GainTimes", 968, 32, false},
        {"GainValues", 1000, 32, false},        {"AmplitudeZeroLevel", 1032, 8, false},
        {"ShotOffset", 1040, 8, false},         {"ScansPerSecond", 1048, 8, false},
        {"ChannelNumber", 1056, 8, false},      {"bytes 1064-1127", 1064, 64, false},
        {"ProcessingHistory", 1128, own.size() - 1128, false},
    };
    for (const Field& f : fields) {
        ASSERT_LE(f.offset + f.size, own.size()) << f.name;
        if (f.lineNumber) continue;
        const std::vector<unsigned char> a(own.begin() + std::ptrdiff_t(f.offset),
                                           own.begin() + std::ptrdiff_t(f.offset + f.size));
        const std::vector<unsigned char> b(after.begin() + std::ptrdiff_t(f.offset),
                                           after.begin() + std::ptrdiff_t(f.offset + f.size));
        EXPECT_EQ(b, a) << f.name << " differs from the line's own";
    }
    // The line as its recording gives it: 164 traces 0.1 apart from 0, and the report says so.
    EXPECT_DOUBLE_EQ(XStart, 0.0);
    EXPECT_NEAR(XEnd, 16.3, 1e-6);
    EXPECT_TRUE(folderReportHas(dir, "line00", "distance unit: METER -  line from the recording"))
        << folderReport(dir, "line00");
    EXPECT_FALSE(folderReportHas(dir, "line00", "import template")) << folderReport(dir, "line00");
}

// The distance unit written, named in the report, with a note where the recording names another:
// a pulseEKKO header in feet imported as METER, the METERS of a SEG-2 descriptor imported as
// FOOT; a unit the recording names as written gives no note.
TEST_F(DataImportDefaultsTest, TheReportNamesTheDistanceUnitWrittenAndTheRecordingsOwn)
{
    const std::string feet = copySample("dt1/XLINE00.DT1", "feet");
    std::filesystem::copy_file(std::string(QUODAX_FIXTURES_DIR) + "/feet/XLINE00.HD", dir.file("feet/XLINE00.HD"));
    const std::string metres = copySample("dt1/XLINE00.DT1", "metres");
    copySample("dt1/XLINE00.HD", "metres");
    const std::string shot = copySample("seg2/20180307_031245000.0.seg2", "seismic");
    const std::string shot2 = copySample("seg2/20180307_031245000.0.seg2", "seismic2");

    struct Case {
        const char* folder;
        std::string input;
        const char* format;
        const char* unit;
        std::string line; // the line of the report
    };
    const Case cases[] = {
        {"feet", feet, "PULSEEKKO", "METER",
         "distance unit: METER (the recording names its positions in ft: their numbers are written as they are, in "
         "METER)"},
        {"metres", metres, "PULSEEKKO", "METER", "distance unit: METER -  line from"},
        {"seismic", shot, "SEG2", "FOOT",
         "distance unit: FOOT (the recording names its positions in METERS: their numbers are written as they are, "
         "in FOOT)"},
        {"seismic2", shot2, "SEG2", "METER", "distance unit: METER -  line from"},
    };
    form->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        chooseFormat(c.format);
        choose(form->DistDimBox, c.unit);
        form->DistDimBoxChange();
        start(c.input);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        ParameterFilePath = DataFilePairRule(ImportDataFilePath);
        ReadParameterFile(1, 0, 0);
        EXPECT_EQ(DistanceDimension, c.unit);
        EXPECT_TRUE(folderReportHas(dir, c.folder, c.line)) << folderReport(dir, c.folder);
        EXPECT_EQ(folderReportHas(dir, c.folder, "the recording names"), c.line.find("names") != std::string::npos);
    }
    form->close();
}

// Receivers at 120-235 m with "UTM-conversion" ticked: one message naming the recording and why,
// the same in the report, and the positions kept.
TEST_F(DataImportDefaultsTest, LocalPositionsAreNotConvertedAsDegreesAndTheReportSaysWhy)
{
    const std::string shot = writeReceiverShot("local/10.dat", 120);
    form->show();
    chooseFormat("SEG2");
    choose(form->UTMConversion, "UTM-conversion");
    start(shot);
    ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
    const std::string why = "the positions 120-235 are no longitudes or latitudes - no UTM conversion, positions kept";
    const std::vector<std::string> said = messages();
    EXPECT_EQ(std::count(said.begin(), said.end(), shot + ": " + why), 1) << testing::PrintToString(said);
    for (const std::string& m : said) EXPECT_EQ(m.find("No conversion can be done"), std::string::npos) << m;
    EXPECT_TRUE(folderReportHas(dir, "local", why)) << folderReport(dir, "local");
    ParameterFilePath = DataFilePairRule(ImportDataFilePath);
    ReadParameterFile(1, 0, 0);
    for (int t : {1, 24}) EXPECT_DOUBLE_EQ(TraceHeaderOf(ImportDataFilePath, t).ReceiverX, 120.0 + 5 * (t - 1));
    form->close();
}

// UTM positions of a SEG-Y (northing 6074232.90 m, in centimetres) in the single floats of the
// old trace header: every northing becomes 6074233.0, 0.1 m off; the eastings (multiples of
// 0.25 m) stay. The report says how many and by how much; a new output format keeps them.
TEST_F(DataImportDefaultsTest, PositionsRoundedByTheSixteenBitOutputAreCountedInTheReport)
{
    std::filesystem::create_directories(dir.file("utm"));
    ASSERT_EQ(RunPython(std::string(QUODAX_FIXTURES_DIR) + "/../import/segy_utm_positions.py", {dir.file("utm/UTM.SGY")}),
              "written\n");
    form->show();
    chooseFormat("SEGY");
    for (const char* output : {"old 16 bit integer", "new 32 bit floating point"}) {
        SCOPED_TRACE(output);
        choose(form->OutputFormatBox, output);
        start(dir.file("utm/UTM.SGY"));
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        ParameterFilePath = DataFilePairRule(ImportDataFilePath);
        ReadParameterFile(1, 0, 0);
        // Northings of the receivers and shots, and of the midpoints where the reader gives them.
        const TraceHeader first = TraceHeaderOf(ImportDataFilePath, 1);
        const bool old = std::string(output) == "old 16 bit integer";
        EXPECT_EQ(double{first.ReceiverY}, old ? 6074233.0 : 6074232.90) << "as stored";
        const int perTrace = 2 + (first.CMPY != 0.0 ? 1 : 0);
        const std::string line = std::to_string(10 * perTrace) +
                                 " trace-header coordinates rounded by 0.001 or more to the single floats of the old "
                                 "16 bit integer output, by up to 0.1 (trace 1: shot y 6074232.9 stored as 6074233)";
        EXPECT_EQ(folderReportHas(dir, "utm", line), old) << folderReport(dir, "utm");
        EXPECT_EQ(folderReportHas(dir, "utm", "trace-header coordinates rounded"), old) << folderReport(dir, "utm");
    }
    form->close();
}

// "apply processing flow" ticked in a project without its import flow: the recording is imported
// as it is, and the report says that no import flow was found, naming the file it looked for. With
// the flow in the project, or the box not ticked, the report says nothing of it.
TEST_F(DataImportDefaultsTest, TheReportSaysWhenTheTickedImportFlowIsMissing)
{
    const std::string flow = dir.file("flow/importprocessingflow.pfl");
    const std::string missing =
        "\"apply processing flow\" is ticked, but no import flow " + flow + " was found - the file is not processed";
    struct Case {
        const char* what;
        bool ticked, flowThere, said;
    };
    const Case cases[] = {
        {"ticked, no flow", true, false, true},
        {"ticked, the flow there", true, true, false},
        {"not ticked", false, false, false},
    };
    const std::string dzt = copySample("dzt/FILE____032.DZT", "flow");
    form->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(dir.file("flow/IMPORT.REP"));
        std::filesystem::remove(flow);
        if (c.flowThere) {
            ProcessingHistoryType steps{};
            SetStepLabel(steps[0], "addition");
            steps[0].RealParams[0] = 10.0f;
            std::ofstream(flow, std::ios::binary).write(reinterpret_cast<const char*>(steps.data()), sizeof steps);
        }
        chooseFormat("RADAN");
        form->ApplyProcessingFlow->setChecked(c.ticked);
        start(dzt);
        ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
        EXPECT_EQ(folderReportHas(dir, "flow", missing), c.said) << folderReport(dir, "flow");
        EXPECT_EQ(folderReportHas(dir, "flow", "no import flow"), c.said) << folderReport(dir, "flow");
    }
    form->close();
}
