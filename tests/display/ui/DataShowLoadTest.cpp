#include "support/TestPaths.h"
#include "DataShowTestSupport.h"

#include "state/HeaderFile.h"
#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "support/PausedRuns.h"
#include "base/FileNames.h"
#include "base/Progress.h"
#include "display/DisplayGains.h"
#include "state/MainWindowState.h"
#include "display/PlotScale.h"
#include "display/ProfilePlot.h"
#include "display/SettingsFile.h"
#include "display/SyntheticProfile.h"
#include "base/RecordFile.h"
#include "base/TraceMarkerTable.h"
#include "base/TraceRecords.h"

#include "display/ui/PlotOptionsForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>

#include <atomic>
#include <iterator>
#include <chrono>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include <QCoreApplication>

namespace {

class MainWindowLoad : public MainWindowPlotTest {
protected:
    // A profile of 20 traces of 64 samples in the test's folder (or one below it).
    std::string MakeProfile(const std::string& name, float traceIncrement = 0.5f, int samples = 64)
    {
        const std::filesystem::path file = dir.path() / name;
        std::filesystem::create_directories(file.parent_path());
        SyntheticProfile p;
        p.Traces = 20;
        p.Samples = samples;
        p.TraceIncrement = traceIncrement;
        EXPECT_TRUE(WriteSyntheticProfile(file.string(), p, [](int k, int i) { return float((k * 90 + i * 40) % 3000 - 1500); }));
        resetSharedState();
        return file.string();
    }

    // Chooses `file` in the open dialog of File > "&Load".
    void LoadFromMenu(const std::string& file)
    {
        Dialogs().queueFileChoice({file});
        window->load1->trigger();
    }

    static bool AllWhite(const QImage& image)
    {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != qRgb(255, 255, 255)) return false;
        return true;
    }

    std::vector<std::string> Recent() const { return {RecentFiles[1], RecentFiles[2], RecentFiles[3], RecentFiles[4]}; }
};

} // namespace

TEST_F(MainWindowLoad, ALoadShowsTheProfileWithInfoLineWorkingDirectoryAndRecentEntry)
{
    TDataShow& w = start();
    const std::string file = MakeProfile("PROCDATA/LINE1.00T");
    LoadFromMenu(file);

    ASSERT_EQ(Dialogs().fileRequests().size(), 1u);
    EXPECT_EQ(Dialogs().fileRequests()[0].filter, "data(*.??t)|*.??t");
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();
    EXPECT_EQ(w.Image1Info->text().toStdString(), file + " / traces: 20 / samples: 64");
    // The working directory is the profile's project: the folder above its PROCDATA folder.
    EXPECT_EQ(ProjectDirectory, dir.path().string());
    EXPECT_EQ(SlotFileName[1], file);
    EXPECT_EQ(Recent(), (std::vector<std::string>{file, "", "", ""}));
    // The profile is drawn: the data area is the plot bitmap, the margins hold the axes.
    const QImage& shown = w.Image1->Picture();
    ASSERT_FALSE(MainPlotBitmap.isNull());
    EXPECT_EQ(shown.copy(PlotMarginLeft, PlotMarginTop, MainPlotBitmap.width(), MainPlotBitmap.height()),
              MainPlotBitmap);
    EXPECT_FALSE(AllWhite(MainPlotBitmap));
    EXPECT_FALSE(AllWhite(shown.copy(0, 0, shown.width(), PlotMarginTop)));
}

TEST_F(MainWindowLoad, TheSpeedButtonLoadsAsTheMenuDoesAndACancelledChoiceChangesNothing)
{
    TDataShow& w = start();
    const std::string file = MakeProfile("A.00T");
    w.LoadFileButton->click(); // nothing queued: the dialog is cancelled
    EXPECT_TRUE(SlotFileName[1].empty());
    EXPECT_TRUE(ProjectDirectory.empty());
    EXPECT_EQ(Recent(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_TRUE(Dialogs().messages().empty());

    Dialogs().queueFileChoice({file});
    w.LoadFileButton->click();
    EXPECT_EQ(SlotFileName[1], file);
    EXPECT_EQ(Recent()[0], file);
}

TEST_F(MainWindowLoad, TheRecentListMovesALoadedFileToTheFrontAndKeepsFour)
{
    start();
    std::vector<std::string> files;
    for (const char* name : {"A.00T", "B.00T", "C.00T", "D.00T", "E.00T"}) files.push_back(MakeProfile(name));
    for (const std::string& f : files) LoadFromMenu(f);
    EXPECT_EQ(Recent(), (std::vector<std::string>{files[4], files[3], files[2], files[1]}));
    LoadFromMenu(files[2]);
    EXPECT_EQ(Recent(), (std::vector<std::string>{files[2], files[4], files[3], files[1]}));
    LoadFromMenu(files[2]);
    EXPECT_EQ(Recent(), (std::vector<std::string>{files[2], files[4], files[3], files[1]}));
}

TEST_F(MainWindowLoad, ARecentFileItemLoadsItsFileWithoutReorderingTheList)
{
    TDataShow& w = start();
    const std::string a = MakeProfile("A&B.00T");
    const std::string b = MakeProfile("B.00T", 0.25f);
    LoadFromMenu(a);
    LoadFromMenu(b);
    ASSERT_EQ(Recent(), (std::vector<std::string>{b, a, "", ""}));
    QAction* second = w.File1->actions().back();
    second->trigger();
    EXPECT_EQ(SlotFileName[1], a);
    EXPECT_EQ(w.Image1Info->text().toStdString(), a + " / traces: 20 / samples: 64");
    EXPECT_EQ(Recent(), (std::vector<std::string>{b, a, "", ""}));
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(MainWindowLoad, ARefusedHeaderGivesItsMessageAndLeavesTheShownProfileAsItWas)
{
    TDataShow& w = start();
    w.FormActivate(&w); // past the first activation: a resize draws again
    const std::string good = MakeProfile("GOOD/LINE1.00T");
    // No trace increment, and more samples than the shown profile.
    const std::string bad = MakeProfile("BAD/LINE2.00T", 0.0f, 67);
    LoadFromMenu(good);
    const std::string info = w.Image1Info->text().toStdString();
    const QImage shown = w.Image1->Picture().copy();
    ASSERT_FALSE(AllWhite(shown));
    const int scroll = w.ScrollBar1->maximum();

    LoadFromMenu(bad);
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"traceincrement <= 0 in " + bad + " (0)"}));
    EXPECT_EQ(w.Image1->Picture(), shown);
    EXPECT_EQ(SlotFileName[1], good);
    EXPECT_EQ(ProjectDirectory, (dir.path() / "GOOD").string());
    EXPECT_EQ(w.Image1Info->text().toStdString(), info);
    EXPECT_EQ(TraceIncrement, 0.5f); // the shown profile's header
    EXPECT_EQ(SamplesPerTrace, 64);
    EXPECT_EQ(ParameterFilePath, DataFilePairRule(good));
    EXPECT_EQ(w.ScrollBar1->maximum(), scroll);
    // A refused file does not enter the recent list.
    EXPECT_EQ(Recent(), (std::vector<std::string>{good, "", "", ""}));

    // A replot and a later resize draw the shown profile as before.
    Dialogs().reset();
    w.ReplotButton->click();
    EXPECT_EQ(w.Image1->Picture(), shown);
    w.resize(w.width() + 40, w.height() + 30);
    w.FormResize(&w);
    EXPECT_FALSE(AllWhite(w.Image1->Picture()));
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(MainWindowLoad, ARefusedFirstLoadLeavesTheBoxAndTheInfoLineEmpty)
{
    TDataShow& w = start();
    w.FormActivate(&w);
    const std::string bad = MakeProfile("BAD/LINE2.00T", 0.0f);
    LoadFromMenu(bad);
    EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{"traceincrement <= 0 in " + bad + " (0)"}));
    EXPECT_TRUE(w.Image1Info->text().isEmpty());
    EXPECT_TRUE(AllWhite(w.Image1->Picture()));
    EXPECT_TRUE(SlotFileName[1].empty());
}

// Global > language > "german": a profile loaded afterwards whose header holds no axis
// titles (twenty blanks each) gets the German titles of its units; stored titles stay.
TEST_F(MainWindowLoad, GermanGivesTheDefaultTitlesOfAHeaderWithoutTitlesInGerman)
{
    TDataShow& w = start();
    w.FormActivate(&w);
    const std::string file = MakeProfile("LINE1.00T");
    ParameterFilePath = DataFilePairRule(file);
    ReadParameterFile(1, 0, 0);
    UserAxisText1 = UserAxisText2 = std::string(20, ' ');
    ASSERT_TRUE(WriteParameterFile(true));
    resetSharedState();

    w.german1->trigger();
    LoadFromMenu(file);
    EXPECT_TRUE(Dialogs().messages().empty());
    EXPECT_EQ(UserAxisText1, "ENTFERNUNG [METER]");
    EXPECT_EQ(UserAxisText2, "ZEIT [ns]");
    w.english1->trigger();
    LoadFromMenu(file);
    EXPECT_EQ(UserAxisText1, "DISTANCE [METER]");
    EXPECT_EQ(UserAxisText2, "TIME [ns]");
}

TEST_F(MainWindowLoad, TheCommandLineFileIsShownAtTheFirstActivation)
{
    const std::string file = MakeProfile("LINE1.00T");
    TDataShow& w = start({file});
    w.FormActivate(&w);
    EXPECT_EQ(w.Image1Info->text().toStdString(), file + " / traces: 20 / samples: 64");
    EXPECT_FALSE(AllWhite(w.Image1->Picture()));
    EXPECT_EQ(Recent()[0], file);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(MainWindowLoad, WithTheColourBarShownTheBarIsDrawnBesideANarrowerPlot)
{
    TDataShow& w = start();
    const std::string file = MakeProfile("A.00T");
    w.ShowColorBars->setChecked(true);
    w.FormResize(w.ShowColorBars);
    LoadFromMenu(file);
    EXPECT_EQ(w.Image1->width(), MainBoxWidth - ColorBarWidth - BoxRight);
    EXPECT_TRUE(w.ColorBarsImage->isVisibleTo(&w));
    EXPECT_FALSE(AllWhite(w.ColorBarsImage->Picture()));
}

TEST_F(MainWindowLoad, ThePrintResetAndImportRoadsPlotWithoutTouchingTheRecentList)
{
    TDataShow& w = start();
    const std::string shown = MakeProfile("PROCDATA/LINE1.00T");
    const std::string imported = MakeProfile("ROHDATA/LINE2.00T", 0.25f);
    LoadFromMenu(shown);
    const std::vector<std::string> recent = Recent();

    // Print: prepared, laid out, plotted, with the info line.
    w.Image1Info->clear();
    w.load1Click(w.print1);
    EXPECT_EQ(w.Image1Info->text().toStdString(), shown + " / traces: 20 / samples: 64");
    EXPECT_FALSE(AllWhite(w.Image1->Picture()));

    // Reset: plotted again, no info line.
    w.Image1Info->clear();
    w.Image1->NewBlankPicture(w.Image1->width(), w.Image1->height());
    w.load1Click(w.Reset1);
    EXPECT_TRUE(w.Image1Info->text().isEmpty());
    EXPECT_FALSE(AllWhite(w.Image1->Picture()));

    // The end of an import: its output file is plotted, the working directory is the shown
    // file's project.
    ImportDataFilePath = imported;
    ProjectDirectory.clear();
    w.Image1->NewBlankPicture(w.Image1->width(), w.Image1->height());
    w.load1Click(w.Import1);
    EXPECT_EQ(ProjectDirectory, dir.path().string());
    EXPECT_EQ(TraceIncrement, 0.25f);
    EXPECT_FALSE(AllWhite(w.Image1->Picture()));

    EXPECT_EQ(Recent(), recent);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(MainWindowLoad, NoLoadWhileAProcessingStepRuns)
{
    TDataShow& w = start();
    const std::string file = MakeProfile("A.00T");
    Dialogs().queueFileChoice({file});
    {
        StepRunningScope running;
        w.LoadFileButton->click();
    }
    EXPECT_TRUE(Dialogs().fileRequests().empty());
    EXPECT_EQ(Dialogs().texts(),
              std::vector<std::string>{"a processing step is running - please wait until it has finished"});
    EXPECT_TRUE(SlotFileName[1].empty());
    // Afterwards the load works again.
    w.LoadFileButton->click();
    EXPECT_EQ(SlotFileName[1], file);
}

// A file chosen in the load dialog that is no profile (no header beside it) is refused with a
// message naming it, not its missing header; a recording is pointed to File > Import. The shown
// profile stays.
TEST_F(MainWindowLoad, AFileThatIsNoProfileIsRefusedNamingItAndARecordingPointsToTheImport)
{
    const std::string hint = " - recordings are converted to profiles with File > Import";
    const std::filesystem::path samples = QUODAX_SAMPLES_DIR;
    struct Case {
        std::string name;
        std::filesystem::path copyOf; // empty: a short text file
        bool recording;
    };
    const std::vector<Case> cases = {
        {"notes.txt", {}, false},
        {"FILE____032.DZT", samples / "dzt" / "FILE____032.DZT", true},
        {"small.sgy", samples / "segy" / "small.sgy", true},
        {"shot.seg2", samples / "seg2" / "20180307_031245000.0.seg2", true},
        {"XLINE00.DT1", samples / "dt1" / "XLINE00.DT1", true},
    };
    TDataShow& w = start();
    const std::string good = MakeProfile("GOOD/LINE1.00T");
    LoadFromMenu(good);
    const QImage shown = w.Image1->Picture().copy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = dir.path() / "FIELD" / c.name;
        std::filesystem::create_directories(file.parent_path());
        if (c.copyOf.empty())
            std::ofstream(file) << "line 7: wet meadow, repeat after rain\n";
        else
            std::filesystem::copy_file(c.copyOf, file, std::filesystem::copy_options::overwrite_existing);
        Dialogs().reset();
        LoadFromMenu(file.string());
        EXPECT_EQ(Dialogs().texts(), (std::vector<std::string>{file.string() + " is not a profile of this program" +
                                                               (c.recording ? hint : "")}));
        EXPECT_EQ(SlotFileName[1], good);
        EXPECT_EQ(ProjectDirectory, (dir.path() / "GOOD").string());
        EXPECT_EQ(ParameterFilePath, DataFilePairRule(good));
        EXPECT_EQ(w.Image1->Picture(), shown);
        // A refused file does not join the recent files.
        EXPECT_EQ(RecentFiles[1], good);
        EXPECT_NE(RecentFiles[2], file.string());
    }
}

// Plot Options, opened from the main window: closing it shows the profile with what was set
// there, without a further Replot. A profile of amplitudes up to 1500, scale 10: saturated;
// "autom.scale" ticked and the window closed: the profile is drawn with the automatic scale.
TEST_F(MainWindowLoad, ClosingPlotOptionsReplotsTheProfileWithItsSettings)
{
    TDataShow& w = startAll();
    const std::string file = MakeProfile("LINE1.00T");
    Dialogs().queueFileChoice({file});
    w.load1->trigger();
    ASSERT_EQ(SlotFileName[1], file);
    PlotScale = 10.0f;
    AutoScaleChecked = false;
    w.ReplotButton->click();
    const QImage saturated = MainPlotBitmap.copy();

    PlotOptionsTarget = 0;
    PlotOptions->show();
    PlotOptions->AutoScale->click();
    ASSERT_TRUE(PlotOptions->AutoScale->isChecked());
    PlotOptions->ClosePlotOptions->click();
    EXPECT_FALSE(PlotOptions->isVisible());
    EXPECT_TRUE(AutoScaleChecked);
    EXPECT_NE(MainPlotBitmap, saturated);
    EXPECT_EQ(w.Image1->Picture().copy(PlotMarginLeft, PlotMarginTop, MainPlotBitmap.width(), MainPlotBitmap.height()),
              MainPlotBitmap);
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();
}

// File > Load of a float profile whose header stores the amplitude scale 0 (as another program
// or an older import wrote it), amplitudes -0.02 .. 0.01: under the scale 1 that the header
// reader makes of 0 every sample has the zero level's colour; the load takes the automatic
// scale instead and the picture shows the data. A profile whose stored scale shows it keeps it.
TEST_F(MainWindowLoad, AProfileWithoutAUsableStoredScaleIsShownWithTheAutomaticOne)
{
    start();
    const auto distinctColours = [](const QImage& image) {
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
        return colours.size();
    };
    const auto storeScale = [](const std::string& data, double scale) {
        std::fstream header(DataFilePairRule(data), std::ios::in | std::ios::out | std::ios::binary);
        header.seekp(596);
        header.write(reinterpret_cast<const char*>(&scale), sizeof scale);
        ASSERT_TRUE(header.good());
    };
    // Every residue of (7 k + 3 i) mod 31 occurs: amplitudes -0.005 + 0.001 (r - 15).
    SyntheticProfile p;
    p.Traces = 20;
    p.Samples = 64;
    p.Format = 3;
    const std::string floats = (dir.path() / "FLOAT.00T").string();
    ASSERT_TRUE(WriteSyntheticProfile(floats, p, [](int k, int i) { return -0.005f + 0.001f * float((7 * k + 3 * i) % 31 - 15); }));
    storeScale(floats, 0.0);
    const std::string shorts = MakeProfile("SHORT.00T"); // -1500 .. 1500
    storeScale(shorts, 0.5);
    resetSharedState();

    PlotScale = 1.0f;
    AmplitudeZeroLevel = 0.0f;
    LoadFromMenu(floats);
    ASSERT_EQ(SlotFileName[1], floats);
    EXPECT_NEAR(PlotScale, 2048.0f / 0.015f, 0.1f);
    EXPECT_NEAR(AmplitudeZeroLevel, -0.005f, 1e-6f);
    // 31 amplitudes over the colour range; a few may share a colour or be left out by the zoom.
    EXPECT_GE(distinctColours(MainPlotBitmap), 20u);

    LoadFromMenu(shorts);
    ASSERT_EQ(SlotFileName[1], shorts);
    EXPECT_EQ(PlotScale, 0.5f);
    EXPECT_GE(distinctColours(MainPlotBitmap), 20u);
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();
}

namespace {

// Holds every pass over trace headers started aside until released (or stopped).
struct HeldMarkerPasses {
    std::atomic<bool> Released{false};
    HeldMarkerPasses()
    {
        MarkerTablePassHold = [this](const std::atomic<bool>& stop) {
            while (!Released && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
    }
    ~HeldMarkerPasses()
    {
        Released = true;
        ForgetMarkerTables();
        MarkerTablePassHold = nullptr;
    }
};

class MainWindowMarkers : public MainWindowLoad {
protected:
    // The profile with code 1 in the marker field of the `marked` traces (shown as markers
    // by the header's flag), its table not known to the program.
    std::string MarkedProfile(const std::string& name, const std::set<int>& marked)
    {
        HeaderInt460 = 1;
        const std::string file = MakeProfile(name);
        HeaderInt460 = 1;
        ParameterFilePath = DataFilePairRule(file);
        ReadParameterFile(1, 1, 0);
        RecordFile f;
        EXPECT_TRUE(f.open(file, FileOpenMode::ReadWrite, static_cast<std::size_t>(TraceRecordSize())));
        for (int t : marked) {
            SeekRecord64(f, t - 1);
            ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
            CurrentTraceHeader.Marker = 1;
            SeekRecord64(f, t - 1);
            bool error = true;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, SamplesPerTrace, "", 0, error);
            EXPECT_FALSE(error);
        }
        EXPECT_TRUE(f.close());
        ForgetMarkerTables();
        resetSharedState();
        return file;
    }

    // Whether the window shows anything over the plot bitmap in its data area (the markers).
    static bool MarkersShown(const TDataShow& w)
    {
        const QImage data =
            w.Image1->Picture().copy(PlotMarginLeft, PlotMarginTop, MainPlotBitmap.width(), MainPlotBitmap.height());
        return data != MainPlotBitmap;
    }

    // Lets the window's events run until `done` holds (or a generous while has passed).
    static bool RunEventsUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && !done(); ++i) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    static void ShowMarkers()
    {
        ShowHeaderMarkers = ShowHeadermarkerChecked = true;
        MarkerTypeIndex = 1; // a dashed line down the plot
    }
};

} // namespace

// A file whose header table is not at hand: the picture is shown at once, the markers follow
// when the pass over the headers ends, with a progress line meanwhile.
TEST_F(MainWindowMarkers, ThePictureComesFirstAndTheMarkersWhenTheirPassEnds)
{
    TDataShow& w = start();
    const std::string file = MarkedProfile("M.00T", {5, 13});
    ShowMarkers();
    HeldMarkerPasses held;
    LoadFromMenu(file);
    ASSERT_EQ(SlotFileName[1], file);
    ASSERT_FALSE(MainPlotBitmap.isNull());
    EXPECT_FALSE(AllWhite(MainPlotBitmap));
    EXPECT_FALSE(MarkersShown(w));
    EXPECT_TRUE(MarkerPassRunning(file));
    EXPECT_TRUE(w.WorkingInfo->text().trimmed().startsWith("reading the trace headers for the markers: "))
        << w.WorkingInfo->text().toStdString();

    held.Released = true;
    EXPECT_TRUE(RunEventsUntil([&] { return MarkersShown(w); }));
    EXPECT_TRUE(w.WorkingInfo->text().isEmpty());
    EXPECT_TRUE(Dialogs().messages().empty()) << Dialogs().texts().front();

    // The same picture as a plot of the file whose table is at hand draws at once.
    const QImage late = w.Image1->Picture().copy();
    w.PlotMainWindow(0, 0, 1, 0, false);
    EXPECT_FALSE(MarkerPassRunning(file));
    EXPECT_TRUE(MarkersShown(w));
    EXPECT_TRUE(w.Image1->Picture() == late);
}

// A load of another file, or the window's close, while the pass runs stops it: no marker of
// the file before is drawn over the file shown.
TEST_F(MainWindowMarkers, ALoadOrACloseDuringThePassStopsIt)
{
    TDataShow& w = start();
    const std::string marked = MarkedProfile("M.00T", {5, 13});
    const std::string plain = MarkedProfile("P.00T", {});
    ShowMarkers();
    HeldMarkerPasses held;
    LoadFromMenu(marked);
    ASSERT_TRUE(MarkerPassRunning(marked));
    LoadFromMenu(plain);
    ASSERT_EQ(SlotFileName[1], plain);
    EXPECT_FALSE(MarkerPassRunning(marked));
    held.Released = true;
    EXPECT_TRUE(RunEventsUntil([&] { return w.WorkingInfo->text().isEmpty(); }));
    EXPECT_FALSE(MarkersShown(w));

    // Markers off: the pass over the file before is stopped all the same.
    held.Released = false;
    ForgetMarkerTables();
    LoadFromMenu(marked);
    ASSERT_TRUE(MarkerPassRunning(marked));
    ShowHeaderMarkers = ShowHeadermarkerChecked = false;
    LoadFromMenu(plain);
    EXPECT_FALSE(MarkerPassRunning(marked));

    ShowMarkers();
    ForgetMarkerTables();
    LoadFromMenu(marked);
    ASSERT_TRUE(MarkerPassRunning(marked));
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(MarkerPassRunning(marked));
}

// A load while another run replaces the pair: the window reads the header, and just before it
// opens the data file another run (another process) puts a new pair of the name in place, whose
// data and time axis differ. The picture drawn is that of one pair whole (the earlier one, which
// the load began with), never the new data on the earlier time axis.
TEST_F(MainWindowLoad, ALoadWhileAnotherRunReplacesThePairDrawsOneCommitsPair)
{
    TDataShow& w = start();
    const auto FileBytes = [](const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const auto WriteFileBytes = [](const std::string& name, const std::vector<unsigned char>& bytes) {
        std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    const std::string file = MakeProfile("PROCDATA/A.01T");
    const std::string header = DataFilePairRule(file);
    const std::vector<unsigned char> oldData = FileBytes(file), oldHeader = FileBytes(header);
    SyntheticProfile p;
    p.Traces = 20;
    p.Samples = 64;
    p.TraceIncrement = 0.5f;
    p.TimeIncrement = 2.0f;
    const std::string other = (dir.path() / "NEW/A.01T").string();
    std::filesystem::create_directories(dir.path() / "NEW");
    ASSERT_TRUE(WriteSyntheticProfile(other, p, [](int k, int i) { return float((k * 37 + i * 211) % 3000 - 1500); }));
    resetSharedState();
    const std::vector<unsigned char> newData = FileBytes(other), newHeader = FileBytes(DataFilePairRule(other));
    const auto putPair = [&](const std::vector<unsigned char>& data, const std::vector<unsigned char>& head) {
        WriteFileBytes(file, data);
        WriteFileBytes(header, head);
    };

    LoadFromMenu(file);
    const QImage earlier = w.Image1->Picture().copy();
    putPair(newData, newHeader);
    LoadFromMenu(file);
    const QImage later = w.Image1->Picture().copy();
    ASSERT_NE(earlier, later);

    putPair(oldData, oldHeader);
    int pauses = 0;
    bool replaced = false;
    PairReaderBetweenHeaderAndData = [&](const std::string&) {
        if (pauses++ > 0) return;
        const std::string workData = ReplacementFileName(file), workHeader = ReplacementFileName(header);
        WriteFileBytes(workData, newData);
        WriteFileBytes(workHeader, newHeader);
        replaced = RunInAnotherProcess([&] { return ReplaceDataFilePair(workData, workHeader, file, header); });
    };
    LoadFromMenu(file);
    PairReaderBetweenHeaderAndData = nullptr;
    ASSERT_EQ(pauses, 1);
    ASSERT_TRUE(replaced);
    EXPECT_EQ(FileBytes(file), newData);
    const QImage drawn = w.Image1->Picture().copy();
    EXPECT_TRUE(drawn == earlier || drawn == later) << "the picture is neither pair's";
    EXPECT_TRUE(drawn == earlier) << "the load began with the earlier pair";
}
