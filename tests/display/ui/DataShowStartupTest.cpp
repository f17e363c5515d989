/*
 * Checks how the main window comes up: which command-line words it takes as range, data file or
 * layer show, which start values it sets, and how the palette is found. Creating the window only
 * stores these things; the first FormActivate loads the named file and clears FirstActivation.
 * Tests that need input write it through the same program-wide variables the program reads, and
 * reset them before the start so that the values compared later can only come from the files. The
 * tests that load a file create all long-lived windows with startAll, the others just the main
 * window.
 */
#include "support/TestPaths.h"
#include "DataShowTestSupport.h"
#include "LayerShowTestSupport.h"

#include "state/HeaderFile.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/SyntheticProfile.h"
#include "platform/AnsiText.h"
#include "platform/ConfigFolder.h"

#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QLabel>

namespace {

TEST_F(MainWindowTest, CommandLineNamesTheFileTheLayerShowAndTheRange)
{
    struct Case {
        std::vector<std::string> parameters;
        bool rangeSet;
        float xMin, xMax;
        std::string dataFile;
        std::string layerShow;
    };
    // The range counts as set only when both limits were read, but a single limit is stored all
    // the same: "xmin5" alone leaves 5 and 0 with the flag false. Text that is no number leaves 0.
    // The first data file wins over later ones, while the later of two layer shows is kept, and a
    // layer show named after a data file is ignored.
    const Case cases[] = {
        {{"xmin5", "xmax100", "L.00T"}, true, 5, 100, absolute("L.00T"), ""},
        {{"L.00T", "xmax100", "xmin5"}, true, 5, 100, absolute("L.00T"), ""},
        {{"xmax100"}, false, 0, 100, "", ""},
        {{"xmin5"}, false, 5, 0, "", ""},
        {{"xminabc", "xmax100"}, false, 0, 100, "", ""},
        {{"xmin-2.5", "xmax7"}, true, -2.5f, 7, "", ""},
        {{"XMIN5", "XMAX100"}, false, 0, 0, "", ""}, // the prefixes are case-sensitive
        {{"a.00T", "b.00T"}, false, 0, 0, absolute("a.00T"), ""},
        {{"line1.00t", "model.lay"}, false, 0, 0, absolute("line1.00t"), ""},
        {{"model.lay", "line1.00t"}, false, 0, 0, absolute("line1.00t"), absolute("model.lay")},
        {{"a.lay", "b.LAY"}, false, 0, 0, "", absolute("b.LAY")},
        {{"/data/PROCDATA/LINE1.00T"}, false, 0, 0, "/data/PROCDATA/LINE1.00T", ""},
        {{"readme.doc", "notes"}, false, 0, 0, "", ""},
        {{"readme.txt"}, false, 0, 0, absolute("readme.txt"), ""}, // the last letter alone counts
    };
    for (const Case& c : cases) {
        // The range and the file names live outside the window, so without this reset a case could
        // pass or fail on the values of the one before it.
        resetDataShowState();
        // start() builds the new window before the pointer lets go of the previous one, so from
        // the second case on two windows exist for a moment.
        start(c.parameters);
        const std::string label = c.parameters.front();
        EXPECT_EQ(CommandLineRangeSet, c.rangeSet) << label;
        EXPECT_FLOAT_EQ(CommandLineXMin, c.xMin) << label;
        EXPECT_FLOAT_EQ(CommandLineXMax, c.xMax) << label;
        EXPECT_EQ(SlotFileName[1], c.dataFile) << label;
        EXPECT_EQ(LayerShowFileName, c.layerShow) << label;
        // Memo2 holds the words as they were typed, before a folder is put in front of a file
        // name.
        EXPECT_EQ(window->Memo2->Line(0), c.parameters[0]);
        EXPECT_EQ(window->Memo2->Line(1), c.parameters.size() > 1 ? c.parameters[1] : "");
    }
}

TEST_F(MainWindowTest, CreationSetsTheStartValues)
{
    start();
    EXPECT_TRUE(MainFormCreated);
    // Creation alone does not activate the window, so the flag is still set here.
    EXPECT_TRUE(FirstActivation);
    EXPECT_FALSE(LayerShowMode);
    EXPECT_EQ(LayerColours[1], 0x008000u);  // green
    EXPECT_EQ(LayerColours[2], 0xFF0000u);  // blue (red + 256 green + 65536 blue)
    EXPECT_EQ(LayerColours[3], 0xFF00FFu);  // fuchsia
    EXPECT_EQ(LayerColours[4], 0x0000FFu);  // red
    EXPECT_EQ(LayerColours[10], 0x000000u); // black
    EXPECT_EQ(LegendColumnChars, 20);
    EXPECT_FLOAT_EQ(PrintSettings.PrintXScale, 1000.0f);
    EXPECT_FLOAT_EQ(PrintSettings.PrintLeftBorderCm, 1.5f);
    EXPECT_TRUE(PrintSettings.PrintFileNameFlag);
    EXPECT_TRUE(PrintSettings.AutoCenterFlag);
    EXPECT_FALSE(PrintSettings.PageBlockingFlag);
    EXPECT_EQ(AxisLanguage, 0);
    EXPECT_EQ(VelocityUnitText, "m/ns");
    EXPECT_FLOAT_EQ(PlotVelocity, 0.114f);
    EXPECT_FLOAT_EQ(ImportAmplitudeFactor, 1.0f);
    EXPECT_EQ(PlotMode, "Pointmode");
    EXPECT_FLOAT_EQ(MagnifierFactor, 0.5f);
    EXPECT_EQ(ProcessingRunState.StepCounter, 1);
    EXPECT_TRUE(MainBitmapReset);
    EXPECT_FALSE(ProgramDirectory.empty());
    // Without a slash at the end, the help file's path below gets exactly one.
    EXPECT_NE(ProgramDirectory.back(), '/');
    EXPECT_EQ(ApplicationHelpFile, ProgramDirectory + "/QuodaxVezoRore.HLP");
    EXPECT_EQ(window->Memo1->Line(0), "DataShow Height: " + std::to_string(window->height()));
    EXPECT_EQ(ActivePalette, 6);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(MainWindowTest, WithoutAPaletteFileOneNoticeTheBuiltInPalettesAndTheFileWritten)
{
    // SetUp has provided a palette file, so it must be removed to bring about the notice.
    std::filesystem::remove(PaletteFilePath());
    start();
    ASSERT_EQ(Dialogs().texts(), (std::vector<std::string>{
                                     "error during reading color palette file - default values are assumed"}));
    EXPECT_EQ(ActivePalette, 6);
    EXPECT_EQ(PaletteTable[6].name, "BlueGrayRed");
    EXPECT_TRUE(std::filesystem::exists(UserConfigFile("PALETTE.FIL")));
    // The next start reads it without a word.
    window.reset();
    Dialogs().reset();
    // The table in memory is cleared as well, so the second start has to take its palettes from
    // the file the first one wrote.
    resetPaletteState();
    start();
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_EQ(ActivePalette, 6);
}

TEST_F(MainWindowTest, TheApplicationPaletteShowsTheColourTableBetweenWhiteEnds)
{
    start();
    ASSERT_TRUE(AppPalette);
    const auto& entries = AppPalette->LogPalette.palEntry;
    // These are the outer and inner edges of the two white ranges, 0 to 9 and 246 to 255.
    for (int i : {0, 9, 246, 255}) {
        EXPECT_EQ(entries[i].peRed, 255);
        EXPECT_EQ(entries[i].peBlue, 255);
    }
    // Colour index c is drawn as entry c + 10 and shows table index c + 1, as a disk bitmap's
    // palette and the colour bar do.
    for (int i : {10, 74, 138, 245}) {
        // Entry i belongs to colour index i - 10 and so to table index i - 9: entry 74 is colour
        // index 64 and shows table index 65.
        const auto k = static_cast<std::size_t>(i - 9);
        EXPECT_EQ(entries[i].peRed, DisplayColourTable[ColourRowRed][k]) << i;
        EXPECT_EQ(entries[i].peGreen, DisplayColourTable[ColourRowGreen][k]) << i;
        EXPECT_EQ(entries[i].peBlue, DisplayColourTable[ColourRowBlue][k]) << i;
        EXPECT_EQ(entries[i].peFlags, PaletteEntryReserved);
    }
    // Both drawing surfaces show it.
    EXPECT_EQ(window->dpb->DIBSurface().ColorTable(), AppPalette->ColorTable());
    EXPECT_EQ(window->dpbHelp->DIBSurface().ColorTable(), AppPalette->ColorTable());
}

TEST_F(MainWindowTest, FirstActivationTicksTheLanguageAndLoadsNothingWithoutAFile)
{
    start();
    window->FormActivate(window.get());
    EXPECT_TRUE(window->english1->isChecked());
    EXPECT_FALSE(window->german1->isChecked());
    EXPECT_TRUE(Dialogs().messages().empty());
    window->german1->trigger();
    EXPECT_EQ(AxisLanguage, 1);
    // The menu command changes AxisLanguage; the ticks are compared after another activation,
    // which must bring them in line with it.
    window->FormActivate(window.get());
    EXPECT_FALSE(window->english1->isChecked());
    EXPECT_TRUE(window->german1->isChecked());
}

TEST_F(MainWindowTest, ALayerShowNamedWithADataFileIsNotShown)
{
    // A readable layer show named before a readable data file: the data file is shown.
    std::vector<layershow_test::ModelRecord> records;
    // Eleven records at positions 0 to 10 make a valid layer show, so it cannot be missing from
    // the screen merely because it failed to load.
    for (int i = 0; i <= 10; ++i) records.push_back({float(i), {{1, 2.0f}}});
    const std::string model = dir.file("model.LAY");
    layershow_test::writeLayerShow(model, records);
    const std::string data = dir.file("L.00T");
    SyntheticProfile p;
    p.Traces = 20;
    p.Samples = 32;
    ASSERT_TRUE(WriteSyntheticProfile(data, p, [](int k, int i) { return float(k * 10 - i); }));
    // Writing the profile goes through shared state; the reset makes sure that the 20 traces found
    // below were read from the file.
    resetSharedState();

    startAll({model, data});
    Dialogs().reset();
    DataShow->FormActivate(DataShow);
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_FALSE(LayerShowMode);
    EXPECT_EQ(SlotFileName[1], data);
    EXPECT_EQ(NumberOfTraces, 20);
    // rfind with position 0 tests whether the text begins with the file name; the trace and sample
    // counts may follow it.
    EXPECT_EQ(DataShow->Image1Info->text().toStdString().rfind(data, 0), 0u);
    EXPECT_FALSE(FirstActivation);
}

TEST_F(MainWindowTest, FirstActivationWithARangeReadsTheHeaderAndTicksManualScaling)
{
    // A header L.00R beside the data file named on the command line.
    ParameterFilePath = dir.file("L.00R");
    SamplesPerTrace = 100;
    NumberOfTraces = 50;
    TraceIncrement = 0.5f;
    TimeIncrement = 0.2f;
    ProfileDirection = "X";
    ProfileConstantAxis = "Y";
    XStart = 0.0;
    XEnd = 24.5;
    // The header is written from the variables set above. They agree with each other: 50 traces at
    // a step of 0.5 run from 0 to 49 * 0.5 = 24.5.
    ASSERT_TRUE(WriteParameterFile(true));
    resetSharedState();

    // Only the header L.00R has been written, no L.00T, so this covers the header and the range,
    // not the picture. startAll is needed because the tick compared below sits in the PlotOptions
    // window.
    startAll({"xmin5", "xmax100", dir.file("L.00T")});
    Dialogs().reset();
    DataShow->FormActivate(DataShow);

    EXPECT_EQ(ParameterFilePath, dir.file("L.00R"));
    EXPECT_EQ(NumberOfTraces, 50);
    EXPECT_TRUE(PlotOptions->ManualScaling->isChecked());
    EXPECT_TRUE(ManualPlotRange);
    EXPECT_FLOAT_EQ(SlotXMin[1], 5.0f);
    // The limits are kept as typed, although 100 lies far beyond the profile's end at 24.5.
    EXPECT_FLOAT_EQ(SlotXMax[1], 100.0f);
    EXPECT_FLOAT_EQ(AxisIncrementX[1], 10.0f); // from the header's range 0 .. 24.5
    EXPECT_FALSE(FirstActivation);
    // A second activation loads nothing again.
    const auto messages = Dialogs().messages().size();
    DataShow->FormActivate(DataShow);
    EXPECT_EQ(Dialogs().messages().size(), messages);
}

TEST_F(MainWindowTest, AFirstStartShowsTheExampleProfileWithNoMessageBeforeIt)
{
    // A fresh install: no settings folder of the user yet, the shipped PALETTE.FIL beside the
    // program (here the test program), the example profile on the command line.
    TempDir home;
    const std::string config = (home.path() / "config").string();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // The variable must point to the new folder before the windows are created, as the palette
    // file is looked for during creation. The folder itself is not made here, which is what a
    // fresh install looks like.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
    const std::string source = std::string(QUODAX_FIXTURES_DIR) + "/../..";
    const std::filesystem::path beside =
        std::filesystem::path(QStringToAnsi(QCoreApplication::applicationDirPath())) / "PALETTE.FIL";
    std::filesystem::copy_file(source + "/share/PALETTE.FIL", beside,
                               std::filesystem::copy_options::overwrite_existing);
    // A destructor does the clean-up so that it also runs when the test is left early. The object
    // is declared after home and therefore destroyed before it, so the variable is set back while
    // the temporary folder still exists.
    struct Restore {
        std::filesystem::path file;
        QByteArray config;
        ~Restore()
        {
            std::filesystem::remove(file);
            qputenv("XDG_CONFIG_HOME", config);
        }
    } restore{beside, oldConfig};
    // SetUp has already filled the palette table; cleared, it can only be filled again by this
    // start.
    resetPaletteState();

    // canonical removes the ".." parts, so the path can be compared letter by letter with the
    // window's text. It throws if the example is not there.
    const std::string example = std::filesystem::canonical(source + "/examples/LINE1.00T").string();
    startAll({example});
    DataShow->FormActivate(DataShow);

    // The streamed text is evaluated only when the check fails, and then there is at least one
    // message for front() to return.
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();
    EXPECT_FALSE(FirstActivation);
    EXPECT_EQ(DataShow->Image1Info->text().toStdString(), example + " / traces: 400 / samples: 256");
    EXPECT_EQ(ActivePalette, 6);
    EXPECT_EQ(PaletteTable[6].name, "BlueGrayRed");
    EXPECT_FALSE(std::filesystem::exists(config + "/PALETTE.FIL")); // nothing had to be rebuilt
}

} // namespace
