// A time slice of a cube of slices as a work data file pair the caller names (here DUMMYDAT.DAT / .PAR).

#include "base/DataFileFixture.h"
#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "platform/SystemWrites.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "filters2d/SliceDataFile.h"

#include <gtest/gtest.h>

namespace {

// A cube of 3 slices, 10 traces, 4 lines: element [k][t][l] = 1000 (k + 1) + 10 (t + 1) + l + 1.
T3DSingleArray makeCube()
{
    // The sizes 3, 10 and 4 all differ and no two elements share a value, so a swapped index or a
    // wrong slice shows in the samples: cube[1][9][3] is 2000 + 100 + 4 = 2104.
    T3DSingleArray cube(3, std::vector<std::vector<float>>(10, std::vector<float>(4)));
    for (int k = 0; k < 3; ++k)
        for (int t = 0; t < 10; ++t)
            for (int l = 0; l < 4; ++l) cube[k][t][l] = static_cast<float>(1000 * (k + 1) + 10 * (t + 1) + l + 1);
    return cube;
}

// GoogleTest builds a new fixture object for each test, so the folder starts empty and a test may
// cut the cube without touching the others.
class SliceDataFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sizes, increments, start values and axes set here differ from those of the slice
        // written, so a value that the write leaves behind in the shared state fails
        // expectHeaderAsBefore.
        ProjectDirectory = dir.path().string();
        // The header of the file the caller works on.
        NumberOfTraces = 77;
        SamplesPerTrace = 33;
        TraceIncrement = 0.125f;
        TimeIncrement = 0.8f;
        StartTime = 12.5;
        SampleFormat = 3;
        ProfileDirection = "Y";
        ProfileConstantAxis = "X";
        // This needs a double: floats near 2.6 million are 0.25 apart, so a detour through single
        // precision would lose the .125.
        XStart = 2600000.125;
        YStart = 1200000.375;
        ResetTraceHeader();
        // Set after the reset so that it stays; the traces written are expected to carry this
        // marker and gain.
        CurrentTraceHeader.Marker = 5;
        CurrentTraceHeader.Gain = 3.0f;
    }
    void expectHeaderAsBefore()
    {
        EXPECT_EQ(NumberOfTraces, 77);
        EXPECT_EQ(SamplesPerTrace, 33);
        EXPECT_EQ(TraceIncrement, 0.125f);
        EXPECT_EQ(TimeIncrement, 0.8f);
        EXPECT_EQ(StartTime, 12.5);
        EXPECT_EQ(SampleFormat, 3);
        EXPECT_EQ(ProfileDirection, "Y");
        EXPECT_EQ(ProfileConstantAxis, "X");
        EXPECT_EQ(XStart, 2600000.125);
        EXPECT_EQ(YStart, 1200000.375);
    }
    void write(int kind, int slice = 2)
    {
        // Slices count from 1 here, so slice 2 is cube[1]. The 0.5 comes back as the trace
        // increment, 2.0 as the line increment, 350 as XStart and 40 as the first line's position.
        WriteSliceAsDummyDataFile(cube, 10, 4, 0.5f, 2.0f, 0.1f, 350.0f, 40.0f, 7.0f, 200, slice, kind, dir.file("DUMMYDAT.DAT"));
    }
    TempDir dir;
    T3DSingleArray cube = makeCube();
};

TEST_F(SliceDataFile, ATimeSliceBecomesTracesOfTheLines)
{
    write(3);
    EXPECT_TRUE(Dialogs().messages().empty());
    // This has to come before ReadParameterFile below, which loads the pair's header into the same
    // globals.
    expectHeaderAsBefore();
    EXPECT_EQ(StepResultDataFilePath, dir.file("DUMMYDAT.DAT"));
    EXPECT_EQ(StepResultParameterFilePath, dir.file("DUMMYDAT.PAR"));
    // The current trace header is not put back as the file header is: it stays at the last trace
    // written.
    EXPECT_EQ(+CurrentTraceHeader.TraceNumber, 10);
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"DUMMYDAT.DAT", "DUMMYDAT.PAR"}));

    // The header of the pair.
    ParameterFilePath = dir.file("DUMMYDAT.PAR");
    ReadParameterFile(1, 0, 0);
    EXPECT_EQ(NumberOfTraces, 10);
    EXPECT_EQ(SamplesPerTrace, 4);
    EXPECT_EQ(TraceIncrement, 0.5f);
    // Each line becomes one sample of a trace, so the line axis takes the place of the time axis
    // in the header.
    EXPECT_EQ(TimeIncrement, 2.0f); // the line increment
    EXPECT_EQ(StartTime, 40.0);     // the first line's position
    EXPECT_EQ(XStart, 350.0);
    EXPECT_EQ(ProfileDirection, "X");
    EXPECT_EQ(ProfileConstantAxis, "Y");
    EXPECT_EQ(SampleFormat, 3);

    // Trace t holds the cube values of slice 2, trace t, lines 1..4.
    for (int t = 1; t <= 10; ++t) {
        std::vector<float> samples;
        const TraceHeader h = ReadTestTrace(dir.file("DUMMYDAT.DAT"), t, &samples);
        // For trace 1 these are 2011 to 2014; whole numbers this small are exact in a float, so
        // plain equality holds.
        EXPECT_EQ(samples, (std::vector<float>{2001.0f + 10 * t, 2002.0f + 10 * t, 2003.0f + 10 * t, 2004.0f + 10 * t}));
        EXPECT_EQ(+h.TraceNumber, t);
        EXPECT_EQ(+h.EnsembleNo, t);
        EXPECT_EQ(+h.SamplesInTrace, 4);
        EXPECT_EQ(+h.FieldRecordNo, 0);
        // Positions count from the first trace, 0 to 4.5 for trace 10; the 350 stands only in the
        // header's XStart.
        EXPECT_EQ(+h.Distance, 0.5 * (t - 1));
        EXPECT_EQ(+h.ShotX, 0.5 * (t - 1));
        EXPECT_EQ(+h.ReceiverX, 0.5 * (t - 1));
        EXPECT_EQ(+h.CMPX, 0.5 * (t - 1));
        EXPECT_EQ(+h.ShotY, 0.0);
        EXPECT_EQ(+h.ReceiverZ, 0.0);
        EXPECT_EQ(+h.Marker, 5);
        EXPECT_EQ(+h.Gain, 3.0f);
    }
}

TEST_F(SliceDataFile, AWriteErrorStopsTheLoopAndKeepsTheOldPair)
{
    // The old pair holds slice 1, with values from 1011, so any byte taken over from the failed
    // write of slice 2 would show below.
    write(3, 1);
    const std::string oldData = ReadWholeFile(dir.file("DUMMYDAT.DAT"));
    const std::string oldHeader = ReadWholeFile(dir.file("DUMMYDAT.PAR"));
    // The header (3568 bytes) and five records of 158 + 4 x 4 bytes go through; the sixth fails.
    InjectedWriteFailures.BytesBeforeFailure = 3568 + 5 * 174 + 20;
    // The limit is 4458 bytes and the sixth record starts at 4438, so the write breaks off 20
    // bytes into that record.
    write(3, 2);
    ResetWriteFailures();
    EXPECT_EQ(Dialogs().messages().size(), 1u);
    // The number stays at the record that failed; going on to trace 10 would change it, and
    // probably add messages.
    EXPECT_EQ(+CurrentTraceHeader.TraceNumber, 6);
    expectHeaderAsBefore();
    EXPECT_EQ(ReadWholeFile(dir.file("DUMMYDAT.DAT")), oldData);
    EXPECT_EQ(ReadWholeFile(dir.file("DUMMYDAT.PAR")), oldHeader);
    EXPECT_EQ(FolderEntries(dir.path()), (std::vector<std::string>{"DUMMYDAT.DAT", "DUMMYDAT.PAR"}));
}

TEST_F(SliceDataFile, KindsThatWouldWriteNoSamplesAreRefused)
{
    for (int kind : {1, 2, 0, 4}) {
        // Clears the previous kind's message, so that the count of one and texts()[0] belong to
        // this kind.
        Dialogs().reset();
        write(kind);
        ASSERT_EQ(Dialogs().messages().size(), 1u) << kind;
        EXPECT_EQ(Dialogs().texts()[0], "slice kind " + std::to_string(kind) +
                                            " cannot be written - only time slices (kind 3) - " + dir.file("DUMMYDAT.DAT") +
                                            " not written");
        expectHeaderAsBefore();
        EXPECT_TRUE(FolderEntries(dir.path()).empty());
    }
}

TEST_F(SliceDataFile, ASliceTheCubeDoesNotHoldIsRefused)
{
    // These are the nearest numbers outside the valid range 1 to 3.
    for (int slice : {0, 4}) {
        Dialogs().reset();
        write(3, slice);
        EXPECT_EQ(Dialogs().messages().size(), 1u);
        expectHeaderAsBefore();
    }
    // The gap is in the very last trace, yet not even a partial file may remain in the folder.
    cube[1][9].resize(3); // trace 10 of slice 2 lacks line 4
    write(3, 2);
    EXPECT_TRUE(FolderEntries(dir.path()).empty());
}

} // namespace
