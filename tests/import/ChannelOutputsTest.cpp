// Channel outputs of the conversion driver: a multichannel input gives one output per channel,
// routed by the trace order, by the reader or as two channels per record, each with its own
// sample count, profile number and (in the sequence "multichannel") its place beside channel
// 0; a failure removes every unfinished channel output.

#include "ConversionTestSupport.h"

#include "base/ProcessingHistory.h"
#include "import/ImportState.h"
#include "processing/ProcessingSequences.h"

namespace {

// Channels of float traces: with TraceOrder routing the channels follow each other trace by
// trace; with PairPerRecord one record holds channel 0 and then channel 1.
class ChannelReader final : public FormatReader {
public:
    // Chosen by each test before the run; it also decides how readTrace consumes the input and
    // whether records are counted.
    ChannelRouting routing = ChannelRouting::TraceOrder;
    // Samples per trace of channel 0 and channel 1. The sizes must agree with those given to
    // writeChannels, because the input has no headers by which a wrong read length would show.
    std::array<int, 2> samples{8, 8};
    // Trace at which readTrace gives up. Its counter starts at 1, so the default 0 leaves the
    // failure off.
    int failAtTrace = 0;
    bool split = false;

    bool timeIncrementFromWindow() const override { return true; }
    bool splitsAtMaxTracesPerFile() const override { return split; }
    bool writesChannelOutputs() const override { return true; }
    ChannelRouting channelRouting() const override { return routing; }
    bool countsWrittenRecords() const override { return routing == ChannelRouting::PairPerRecord; }
    HeaderStepResult readHeader(ImportRunState& run) override
    {
        // The header step announces both channels but sets the sample count of channel 0;
        // prepareChannel sets the count again for the channel it is asked for.
        run.ChannelCount = 2;
        SamplesPerTrace = static_cast<std::uint16_t>(samples[0]);
        return HeaderStepResult::Ok;
    }
    HeaderStepResult prepareChannel(ImportRunState&, int channel) override
    {
        SamplesPerTrace = static_cast<std::uint16_t>(samples[static_cast<std::size_t>(channel)]);
        return HeaderStepResult::Ok;
    }
    TraceStepResult readTrace(ImportRunState& run) override
    {
        // Tested before any bytes are read, so the refused trace leaves the input where it was.
        // The message is shown here and Failed merely ends the run, whereas a short read below
        // returns InputError without a message of its own.
        if (run.TraceCounter == failAtTrace) {
            ShowErrorAbort("channel reader refuses the file");
            return TraceStepResult::Failed;
        }
        // The && keeps the order of the file: channel 0 is read first, and channel 1 follows from
        // where that read stopped. A record that breaks off in either channel counts as an input
        // error.
        if (routing == ChannelRouting::PairPerRecord)
            return read(run, TraceSamples, samples[0]) && read(run, TraceSamples2, samples[1])
                       ? TraceStepResult::Trace
                       : TraceStepResult::InputError;
        // Traces 1, 3, 5 belong to channel 0 and traces 2, 4, 6 to channel 1.
        const int channel = (run.TraceCounter - 1) % 2;
        return read(run, TraceSamples, samples[static_cast<std::size_t>(channel)]) ? TraceStepResult::Trace
                                                                                 : TraceStepResult::InputError;
    }

private:
    // Takes the next n floats of the input, 4 bytes each, so 8 samples use 32 bytes. On a short
    // read it returns false and leaves out untouched.
    static bool read(ImportRunState& run, FilterArray& out, int n)
    {
        if (!ReadRawBytes(run, 0, 4u * static_cast<std::size_t>(n))) return false;
        // Samples start at element 1 of the array; element 0 is not written. The bytes are copied
        // unchanged, matching the floats that writeChannels stores.
        std::memcpy(out.data() + 1, run.RawBuffer.data(), 4u * static_cast<std::size_t>(n));
        return true;
    }
};

} // namespace

class ChannelOutputs : public ConversionTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first so that nothing it sets can replace the two values below.
        ConversionTest::SetUp();
        // Gives the outputs their number: channel 0 ends in 05 and channel 1 in 06.
        ProfileNumber = 5;
        // A marker that the first test expects to find unchanged after the run.
        SlotFileName[1] = "/shown/BEFORE.DAT";
    }
    // Records of the two channels in turn: channel c of record r holds 1000 c + 10 r + i.
    void writeChannels(const std::string& name, int records, int samples0, int samples1) const
    {
        std::vector<std::uint8_t> bytes;
        // Each value is written at the current end of the vector, which makes it grow. Sample 7 of
        // record 2 in channel 0 is 0 + 20 + 7 = 27, so a value tells its channel, record and
        // position.
        for (int r = 0; r < records; ++r)
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < (c == 0 ? samples0 : samples1); ++i)
                    PutLE(bytes, bytes.size(), static_cast<float>(1000 * c + 10 * r + i));
        writeInput(name, bytes);
    }
    // Takes over the reader, so a test must set its fields beforehand. Returns the failure flag
    // that the driver sets through its reference argument.
    bool run(std::unique_ptr<ChannelReader> reader)
    {
        bool failed = false;
        ConvertImportFilesWithReader(ImportTraceLimit, failed, 1, std::move(reader));
        return failed;
    }
};

TEST_F(ChannelOutputs, EachChannelGoesIntoItsOwnOutputWithItsSampleCount)
{
    writeChannels("CH.BIN", 3, 8, 4);
    choose({"CH.BIN"});
    auto reader = std::make_unique<ChannelReader>();
    // Unequal counts make one record 8 + 4 floats; a wrong count for either channel would shift
    // all later samples.
    reader->samples = {8, 4};
    EXPECT_FALSE(run(std::move(reader)));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    const auto outputs = filesEndingIn(".DAT");
    ASSERT_EQ(outputs, (std::vector<std::string>{"CH____05.DAT", "CH____06.DAT"}));
    EXPECT_TRUE(filesContaining(".~new-").empty());
    EXPECT_TRUE(exists("CH____05.PAR"));
    EXPECT_TRUE(exists("MESSROH.PAR"));

    // readOutput also loads the output's parameters into the globals, so the checks on them must
    // stand before the next readOutput.
    const auto first = readOutput("CH____05.DAT");
    EXPECT_EQ(SamplesPerTrace, 8);
    EXPECT_EQ(NumberOfTraces, 3);
    EXPECT_EQ(ProfileNumber, 5);
    EXPECT_EQ(ChannelNumber, 1.0f);
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[2].samples[7], 27.0f);
    const auto second = readOutput("CH____06.DAT");
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_EQ(NumberOfTraces, 3);
    EXPECT_EQ(ProfileNumber, 6);
    EXPECT_EQ(ChannelNumber, 2.0f);
    ASSERT_EQ(second.size(), 3u);
    EXPECT_EQ(second[1].samples, (std::vector<float>{1010.0f, 1011.0f, 1012.0f, 1013.0f}));

    EXPECT_EQ(SlotFileName[1], "/shown/BEFORE.DAT") << "channel outputs are not shown";
    EXPECT_TRUE(reportHas("outputfile: " + dir.file("CH____06.DAT")));
}

TEST_F(ChannelOutputs, MultichannelPutsEveryChannelBesideTheFirst)
{
    ConversionSequence = "multichannel";
    // The distance between channels: channel 1 is expected at 2.0 + 1 x 0.5 = 2.5, while channel 0
    // stays at 2.0.
    TraceIncrement3D = 0.5f;
    YStart = 2.0;
    YEnd = 2.0;
    writeChannels("MC.BIN", 2, 8, 8);
    choose({"MC.BIN"});
    EXPECT_FALSE(run(std::make_unique<ChannelReader>()));
    readOutput("MC____05.DAT");
    EXPECT_DOUBLE_EQ(YStart, 2.0);
    readOutput("MC____06.DAT");
    EXPECT_DOUBLE_EQ(YStart, 2.5);
    EXPECT_EQ(ProfileNumber, 6);
}

TEST_F(ChannelOutputs, TwoChannelsPerRecordCountRecords)
{
    writeChannels("PAIR.BIN", 4, 8, 8);
    choose({"PAIR.BIN"});
    auto reader = std::make_unique<ChannelReader>();
    reader->routing = ChannelRouting::PairPerRecord;
    EXPECT_FALSE(run(std::move(reader)));
    const auto first = readOutput("PAIR__05.DAT");
    // The file holds eight traces, but two go into each record, so each output counts four.
    EXPECT_EQ(NumberOfTraces, 4);
    ASSERT_EQ(first.size(), 4u);
    EXPECT_EQ(first[3].samples[0], 30.0f);
    const auto second = readOutput("PAIR__06.DAT");
    ASSERT_EQ(second.size(), 4u);
    EXPECT_EQ(second[3].samples[0], 1030.0f);
}

TEST_F(ChannelOutputs, AFailureRemovesEveryUnfinishedChannelOutput)
{
    writeChannels("BAD.BIN", 4, 8, 8);
    choose({"BAD.BIN"});
    auto reader = std::make_unique<ChannelReader>();
    // Trace 5 is channel 0 of the third record. Both channels have received two traces by then, so
    // there are two unfinished outputs to remove.
    reader->failAtTrace = 5;
    EXPECT_TRUE(run(std::move(reader)));
    EXPECT_EQ(messages(), (std::vector<std::string>{"channel reader refuses the file"}));
    EXPECT_TRUE(filesEndingIn(".DAT").empty());
    EXPECT_TRUE(filesContaining(".~new-").empty());
    EXPECT_FALSE(exists("BAD___05.PAR"));
    EXPECT_FALSE(exists("BAD___06.PAR"));
    EXPECT_TRUE(reportHas("the unfinished outputfile " + dir.file("BAD___06.DAT") + " has been removed"));
}

TEST_F(ChannelOutputs, ExistingChannelOutputsAreReplacedOnlyAfterTheQuestion)
{
    writeChannels("OLD.BIN", 2, 8, 8);
    // Only the output of channel 1 exists beforehand, so the question must consider more than the
    // first channel's name. Its single byte lets the size check below show that it was not
    // overwritten.
    writeInput("OLD___06.DAT", {7});
    choose({"OLD.BIN"});
    // The answer has to be queued before the run, which asks the question while converting.
    Dialogs().queueAnswer(mbCancel);
    EXPECT_TRUE(run(std::make_unique<ChannelReader>()));
    EXPECT_EQ(messages(), (std::vector<std::string>{" outputfile(s) already exist(s) - overwrite"}));
    EXPECT_EQ(filesEndingIn(".DAT"), (std::vector<std::string>{"OLD___06.DAT"}));
    EXPECT_EQ(std::filesystem::file_size(dir.file("OLD___06.DAT")), 1u);
    EXPECT_TRUE(progress.showsLine("output file: " + dir.file("OLD___06.DAT") + " file exists"));
}

TEST_F(ChannelOutputs, ALongInputContinuesInAFurtherOutputPerChannel)
{
    // Five records per channel are split into 3 + 2 traces. The continuation raises the profile
    // number by 10, from 05 and 06 to 15 and 16.
    MaxTracesPerFile = 3;
    XStart = 0.0;
    XEnd = 50.0;
    writeChannels("SPL.BIN", 5, 8, 8);
    choose({"SPL.BIN"});
    auto reader = std::make_unique<ChannelReader>();
    reader->split = true;
    EXPECT_FALSE(run(std::move(reader)));
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_EQ(filesEndingIn(".DAT"),
              (std::vector<std::string>{"SPL___05.DAT", "SPL___06.DAT", "SPL___15.DAT", "SPL___16.DAT"}));
    EXPECT_EQ(readOutput("SPL___05.DAT").size(), 3u);
    // Computed while the globals still describe the first output; reading the continuation
    // replaces XStart.
    const double next = XStart + 3.0 * TraceIncrement;
    const auto rest = readOutput("SPL___16.DAT");
    ASSERT_EQ(rest.size(), 2u);
    // The second trace of the continuation is record 4 of channel 1: 1000 + 40 + 0.
    EXPECT_EQ(rest[1].samples[0], 1040.0f);
    EXPECT_EQ(ProfileNumber, 16);
    EXPECT_DOUBLE_EQ(XStart, next) << "the continuation starts where the first outputs end";
    EXPECT_EQ(readOutput("SPL___15.DAT").size(), 2u);
}

TEST_F(ChannelOutputs, EachChannelIsFinishedOnceWithOrWithoutTheFlow)
{
    // The trace-header update (RAMAC-GPS, whose missing position file reports itself) runs
    // once per channel output; the flow processes each output, which keeps its name.
    std::filesystem::create_directory(dir.file("PROCDATA"));
    // A flow of one step that adds 100 to the samples, so a second pass over an output would show
    // as 200.
    ProcessingHistoryType flow{};
    SetStepLabel(flow[0], "addition");
    flow[0].RealParams[0] = 100.0f;
    ASSERT_TRUE(WriteProcessingFlowFile(dir.file("importprocessingflow.pfl"), flow));
    for (bool withFlow : {false, true}) {
        const std::string name = withFlow ? "GF" : "GN";
        writeChannels(name + ".BIN", 2, 8, 8);
        choose({name + ".BIN"});
        UpdateTraceHeadersIndex = 4;
        ApplyProcessingFlowChecked = withFlow;
        // Clears the messages of the previous round, which would otherwise be counted again below.
        Dialogs().reset();
        EXPECT_FALSE(run(std::make_unique<ChannelReader>()));
        int updates = 0;
        // Counts the messages that begin with the text: rfind from position 0 can match only at
        // the start, and each match adds 1.
        for (const std::string& m : messages()) updates += m.rfind("position file ", 0) == 0;
        EXPECT_EQ(updates, 2) << testing::PrintToString(messages());
        for (int c = 0; c < 2; ++c) {
            const std::string output = name + "____0" + std::to_string(5 + c) + ".DAT";
            const auto traces = readOutput(output);
            ASSERT_EQ(traces.size(), 2u) << output;
            // With the flow, channel 1 gives 1000 + 10 + 100 = 1110 for record 1; without it 1010.
            EXPECT_EQ(traces[1].samples[0], 1000.0f * c + 10.0f + (withFlow ? 100.0f : 0.0f)) << output;
            EXPECT_EQ(StepLabel(ProcessingHistory[0]), withFlow ? "addition" : "") << output;
            EXPECT_EQ(ChannelNumber, c + 1.0f) << output;
        }
        // The flow must leave nothing behind in this directory, since the processed data belong in
        // the outputs themselves.
        EXPECT_TRUE(std::filesystem::is_empty(dir.file("PROCDATA")));
        ParameterFilePath = dir.file("MESSROH.PAR");
        // Replaces the history loaded from the last output. The step is recorded with the channel
        // outputs, and MESSROH.PAR must stay without it even in the round with the flow.
        ReadParameterFile(1, 0, 0);
        EXPECT_EQ(ProcessingHistory[0].LabelLength, 0);
    }
}
