// A conversion started from the import window, end to end with the conversion driver and with
// the 3D-Radar volume import: the window's settings reach the conversion, the start button
// refuses a second start while the conversion runs, and the report of the run is shown.

#include "ConversionTestSupport.h"
#include "DataImportTestSupport.h"
#include "RadarVolumeFiles.h"

#include "base/FileNames.h"
#include "base/ProcessingHistory.h"
#include "processing/ProcessingSequences.h"

#include <QListWidget>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

class DataImportConversionTest : public DataImportTest {
protected:
    void SetUp() override
    {
        DataImportTest::SetUp();
        SetProgressReporter(&progress);
    }
    void TearDown() override
    {
        SetProgressReporter(nullptr);
        DataImportTest::TearDown();
    }

    // A FREE 16BIT recording of `traces` traces of 8 samples, without headers.
    std::string writeRecording(const std::string& name, int traces)
    {
        std::string bytes;
        for (int t = 0; t < traces; ++t)
            for (int s = 0; s < 8; ++s) {
                const auto v = static_cast<std::int16_t>(100 * t + s);
                bytes += static_cast<char>(v & 0xFF);
                bytes += static_cast<char>((v >> 8) & 0xFF);
            }
        return writeFile(name, bytes);
    }

    // The window set up by the user for such recordings.
    void setUpFree16()
    {
        chooseHeaderlessFree16();
        form->XEndEdit->setText("19");
    }

    // Starts the conversion of input from the window. While it runs, the start and the
    // options stay disabled, and a second start does nothing, not even ask for files.
    void startAndWatch(const std::string& input)
    {
        std::vector<bool> startEnabled, optionsEnabled;
        std::size_t requestsDuringRun = 0;
        progress.onEvents = [&] {
            startEnabled.push_back(form->StartConversion->isEnabled());
            optionsEnabled.push_back(form->FormatSpecification->isEnabled());
            EXPECT_TRUE(form->Converting());
            const std::size_t before = Dialogs().fileRequests().size();
            form->StartConversionClick();
            requestsDuringRun += Dialogs().fileRequests().size() - before;
        };
        Dialogs().queueFileChoice({input});
        form->StartConversionClick();
        progress.onEvents = nullptr;
        ASSERT_FALSE(startEnabled.empty());
        EXPECT_EQ(startEnabled, std::vector<bool>(startEnabled.size(), false));
        EXPECT_EQ(optionsEnabled, std::vector<bool>(optionsEnabled.size(), false));
        EXPECT_EQ(requestsDuringRun, 0u);
    }

    RecordingProgress progress;
};

TEST_F(DataImportConversionTest, TheStartButtonRefusesASecondStartWhileAConversionRuns)
{
    setUpFree16();
    const std::string input = writeRecording("LINE1.RAW", 20);
    startAndWatch(input);
    EXPECT_FALSE(ImportFailed);
    EXPECT_EQ(ImportFormatCode, 23);
    // After the run the window is usable again and shows the report.
    EXPECT_TRUE(form->StartConversion->isEnabled());
    EXPECT_TRUE(form->FormatSpecification->isEnabled());
    EXPECT_FALSE(form->Converting());
    // The output beside the input, named after it, with every trace.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "LINE1___.DAT"));
    ParameterFilePath = dir.file("LINE1___.PAR");
    ReadParameterFile(1, 0, 0);
    EXPECT_FALSE(ParameterReadFailed);
    EXPECT_EQ(NumberOfTraces, 20);
    EXPECT_EQ(SamplesPerTrace, 8);
    EXPECT_EQ(SampleFormat, 3);
    EXPECT_FALSE(form->ListBox1->isHidden());
    EXPECT_GT(form->ListBox1->count(), 0);
    EXPECT_EQ(ChosenInputFileNames, std::vector<std::string>{"LINE1.RAW"});
}

TEST_F(DataImportConversionTest, A3DRadarVolumeIsImportedWithTheStartDisabledWhileItRuns)
{
    chooseFormat("3D-Radar");
    choose(form->FileNameSpecBox, "original name");
    form->FileNameSpecBoxChange();
    Volume v;
    v.scans = 15;
    const auto bytes = v.bytes();
    const std::string input = writeFile("SWATH1.vol", std::string(bytes.begin(), bytes.end()));
    startAndWatch(input);
    EXPECT_FALSE(ImportFailed) << testing::PrintToString(messages());
    EXPECT_TRUE(form->StartConversion->isEnabled());
    ParameterFilePath = dir.file("SWATH1__.PAR");
    ReadParameterFile(1, 0, 0);
    EXPECT_FALSE(ParameterReadFailed);
    EXPECT_EQ(NumberOfTraces, 30);
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_EQ(SampleFormat, 3);
    EXPECT_FLOAT_EQ(TimeIncrement, 0.117f);
    EXPECT_EQ(SlotFileName[1], dir.file("SWATH1__.DAT"));
    EXPECT_FALSE(form->ListBox1->isHidden()) << "the report is shown";
}

// An import into either file slot, with and without "apply processing flow" (a flow of one
// addition): once the output pair has taken its names, every name the program keeps names that
// pair (or what it named before the import), never one of the output's work files, and no
// message names a work file. The primary slot keeps the earlier import when the new one goes
// into the secondary slot.
TEST_F(DataImportConversionTest, AfterAnImportEveryKeptNameIsTheCommittedPairs)
{
    ProcessingHistoryType flow{};
    SetStepLabel(flow[0], "addition");
    flow[0].RealParams[0] = 10.0f;
    std::ofstream(dir.file("importprocessingflow.pfl"), std::ios::binary)
        .write(reinterpret_cast<const char*>(flow.data()), sizeof flow);
    for (const bool withFlow : {false, true})
        for (const int slot : {1, 2}) {
            SCOPED_TRACE(std::string(withFlow ? "with" : "without") + " the flow, slot " + std::to_string(slot));
            TearDown();
            SetUp();
            setUpFree16();
            form->ApplyProcessingFlow->setChecked(withFlow);
            Dialogs().reset();
            // The earlier import into the primary slot.
            start(writeRecording("first.dat", 4));
            ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
            const std::string first = SlotFileName[1];
            ASSERT_FALSE(first.empty());
            (slot == 1 ? form->PrimaryFile : form->SecondaryFile)->click();
            ASSERT_EQ(ImportTargetSlot, slot);
            start(writeRecording("second.dat", 5));
            ASSERT_FALSE(ImportFailed) << testing::PrintToString(messages());
            const std::string output = SlotFileName[static_cast<std::size_t>(slot)];
            ASSERT_NE(output, first);
            ASSERT_TRUE(std::filesystem::exists(output)) << output;
            const std::set<std::string> pairs = {output, DataFilePairRule(output), first, DataFilePairRule(first)};
            if (slot == 2) {
                EXPECT_EQ(SlotFileName[1], first);
            }
            const std::pair<const char*, const std::string*> kept[] = {
                {"SlotFileName[1]", &SlotFileName[1]},
                {"SlotFileName[2]", &SlotFileName[2]},
                {"ParameterFilePath", &ParameterFilePath},
                {"SecondParameterFilePath", &SecondParameterFilePath},
                {"StepResultDataFilePath", &StepResultDataFilePath},
                {"StepResultParameterFilePath", &StepResultParameterFilePath},
                {"ImportDataFilePath", &ImportDataFilePath},
                {"ImportParameterFilePath", &ImportParameterFilePath},
            };
            for (const auto& [name, value] : kept) {
                EXPECT_EQ(value->find(".~"), std::string::npos) << name << " names a work file: " << *value;
                // Names of the project's data files are those of the two pairs.
                if (!value->empty() && (std::filesystem::path(*value).extension() == ".DAT" ||
                                        std::filesystem::path(*value).extension() == ".PAR") &&
                    std::filesystem::path(*value).filename() != "MESSROH.PAR") {
                    EXPECT_TRUE(pairs.count(*value)) << name << " = " << *value;
                }
            }
            for (const std::string& message : messages()) {
                EXPECT_EQ(message.find(".~"), std::string::npos) << message;
            }
            // The secondary slot's header as the plot options read it: the output's.
            ParameterFilePath = DataFilePairRule(output);
            ReadParameterFile(1, 0, 0);
            EXPECT_FALSE(ParameterReadFailed);
            EXPECT_EQ(NumberOfTraces, 5);
        }
}

} // namespace
