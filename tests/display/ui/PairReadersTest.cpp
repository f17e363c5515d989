// Every reader of a data file pair (windows, views, exports, prints, the steps' further profiles)
// read while another run replaces the pair: each is stopped between its reading of the header
// and of the data, another process puts a different pair of the name in place (ReplaceDataFilePair,
// as every run does), and the reader goes on. What it read is one commit's pair (the one it
// began with, or the new one whole) or a refusal that names the file; never the new data under
// the earlier header.

#include "DataShowTestSupport.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/RecordFile.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "display/DiskBitmaps.h"
#include "display/Isolines.h"
#include "display/PlotPreparation.h"
#include "display/SyntheticProfile.h"
#include "display/WholeProfileBitmap.h"
#include "filters2d/VelocityRaster.h"
#include "headers/TraceHeaderAsciiExport.h"
#include "headers/ui/FileHeaderForm.h"
#include "headers/ui/TraceHeaderForm.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "modelling/TravelTimeEngine.h"
#include "picks/CubeViewData.h"
#include "picks/LineMap.h"
#include "picks/ThreeComponent.h"
#include "processing/FileCombining.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/DataExportForm.h"
#include "platform/PrinterDevice.h"
#include "platform/TempFiles.h"
#include "processing/StepFiles.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "state/Volume3D.h"
#include "support/PausedRuns.h"
#include "views3d/Load3DTestSupport.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "views3d/ui/DataAnalysis.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DViews.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCryptographicHash>
#include <QPainter>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

// A file that is missing or cannot be opened gives an empty vector. The readers below rely on
// this: BytesText turns it into an empty text, which the test takes as a refusal.
std::vector<unsigned char> Bytes(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PutBytes(const std::string& name, const std::vector<unsigned char>& bytes)
{
    // The temporary stream is destroyed at the end of the statement, so the bytes are written out
    // and the file is closed before the function returns.
    std::ofstream(name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// What a picture shows, as text.
std::string PictureText(const QImage& picture)
{
    // A null picture gives an empty text, so a reader whose whole text is the picture counts as
    // having refused.
    if (picture.isNull()) return {};
    // Converting to one 32-bit format makes the hash independent of the format the window used. A
    // row of 32-bit pixels has no padding, so the hash covers nothing but pixels.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    return std::to_string(image.width()) + "x" + std::to_string(image.height()) + " " +
           QCryptographicHash::hash(bits, QCryptographicHash::Md5).toHex().toStdString();
}

// The size and hash stand for the whole content, which keeps failure messages short. An empty or
// missing output file becomes an empty text.
std::string BytesText(const std::vector<unsigned char>& bytes)
{
    if (bytes.empty()) return {};
    const QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
    return std::to_string(bytes.size()) + " " + QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex().toStdString();
}

// The header values that tell the two pairs apart.
std::string HeaderText()
{
    // The values come from the shared header state, so this has to be called after the read it
    // describes. The text is never empty: a reader that can refuse must return its empty string
    // before it adds this one.
    std::ostringstream text;
    // The first pair gives "dx 0.5" and the second "start 10 dx 0.25"; the trace and sample counts
    // are 20 and 64 in both. A header of one pair beside data of the other therefore makes a text
    // that matches neither.
    text << "start " << StartTime << " dx " << TraceIncrement << " traces " << NumberOfTraces << " samples "
         << SamplesPerTrace << " |";
    return text.str();
}

// Keeps both pairs as bytes in memory, so that each run can put the earlier one back whatever the
// run before did to the files. Windows and pictures are members because a reader's `prepare`
// creates them and its `read`, a separate lambda, uses them.
class PairReaders : public MainWindowPlotTest {
protected:
    void SetUp() override
    {
        MainWindowPlotTest::SetUp();
        file = (dir.path() / "PROCDATA/A.01T").string();
        header = DataFilePairRule(file);
        std::filesystem::create_directories(dir.path() / "PROCDATA");
        std::filesystem::create_directories(dir.path() / "NEW");
        // The pair read first, and the pair another run puts in its place: one layout (20
        // traces of 64 samples, two lines of ten), another start time, trace spacing,
        // receiver positions and samples.
        writePair(file, false);
        // The bytes are taken as soon as the pair is written. The second pair goes to the folder
        // NEW under the same file name, so writing it leaves these files alone.
        oldData = Bytes(file), oldHeader = Bytes(header);
        const std::string other = (dir.path() / "NEW/A.01T").string();
        writePair(other, true);
        newData = Bytes(other), newHeader = Bytes(DataFilePairRule(other));
        // A second profile of the layout: the input of the steps that read the pair as theirs.
        input = (dir.path() / "PROCDATA/B.01T").string();
        // This input has the earlier pair's values, so a step that reads `file` as its further
        // profile starts from two profiles that agree.
        writePair(input, false);
        // Writing the pairs changes the shared header values and paths; the resets let the test
        // begin without them.
        resetAll();
        resetEngine();
    }
    void TearDown() override
    {
        // The hook refers to locals of the test body, so it must not outlive the test.
        PairReaderBetweenHeaderAndData = nullptr;
        // The windows go before the base class tears down what they were built on.
        analysis.reset();
        view3d.reset();
        MainWindowPlotTest::TearDown();
    }

    // The assertions need a void function, and a failed one leaves only this function: the caller
    // goes on. The trace number k counts from 1 to 20.
    static void writePair(const std::string& name, bool second)
    {
        SyntheticProfile p;
        p.Traces = 20;
        p.Samples = 64;
        // Twenty traces span 19 spacings: 9.5 for the first pair and 4.75 for the second. The plot
        // ranges set further down are chosen with these lengths in mind.
        p.TraceIncrement = second ? 0.25f : 0.5f;
        p.TimeIncrement = 0.5f;
        p.LineIncrement = 1.0f;
        p.YEnd = 1.0;
        const auto value = [second](int k, int i) {
            // Both formulas stay between -1500 and 1499 but differ from sample to sample: for k =
            // 1 and i = 1 the first gives 130 - 1500 = -1370, the second 248 - 1500 = -1252. The
            // samples alone thus tell the pairs apart.
            return second ? float((k * 37 + i * 211) % 3000 - 1500) : float((k * 90 + i * 40) % 3000 - 1500);
        };
        ASSERT_TRUE(WriteSyntheticProfile(name, p, value, [second](int k, TraceHeader& h) {
            // Integer division makes the two lines: traces 1 to 10 get ensemble 1, traces 11 to 20
            // get ensemble 2.
            h.EnsembleNo = 1 + (k - 1) / 10;
            // The receivers lie at x 51 to 70, y 20 in the first pair and at x 101 to 120, y 30 in
            // the second, so the two never overlap on a map.
            h.ReceiverX = (second ? 100.0 : 50.0) + k;
            h.ReceiverY = second ? 30.0 : 20.0;
        }));
        if (second) {
            // The start time is changed after the pair is written: the header is read into the
            // shared values, one value is altered, and the header is written back under its own
            // name. The samples stay as they are.
            ParameterFilePath = DataFilePairRule(name);
            ReadParameterFile(1, 0, 0);
            StartTime = 10.0;
            StepResultParameterFilePath = ParameterFilePath;
            ASSERT_TRUE(WriteParameterFile(false));
        }
        // Without this reset the start time of 10 would remain in the shared values when the next
        // profile is written.
        resetSharedState();
    }

    // Overwrites the two files one after the other, so between the two writes the pair is mixed.
    // It is therefore used only while no reader runs; the swap during a read goes through
    // ReplaceDataFilePair.
    void putPair(const std::vector<unsigned char>& data, const std::vector<unsigned char>& head) const
    {
        PutBytes(file, data);
        PutBytes(header, head);
    }

    // The input's header as the current one (a step over the input is running).
    void inputCurrent() const
    {
        // The paths come first because the read that follows takes its header from them.
        // Afterwards the shared values describe the input, and `file` is merely the further
        // profile.
        ParameterFilePath = DataFilePairRule(input);
        SecondParameterFilePath = ParameterFilePath;
        ReadParameterFile(1, 1, 0);
    }

    // Chooses `name` in the open dialog of the main window's File > "&Load".
    void loadInMainWindow(const std::string& name)
    {
        start();
        // The choice has to be queued before the action is triggered, because the dialog asks for
        // it while the trigger is being handled.
        Dialogs().queueFileChoice({name});
        window->load1->trigger();
    }

    // Sets the window's palette as a shown window has it.
    static void windowPalette()
    {
        // The order matters: the table is filled before the active palette's entry is taken from
        // it and made current.
        ResetPlotOptionDefaults();
        DefaultPaletteTable(false);
        const PaletteRecord& p = PaletteTable[static_cast<std::size_t>(ActivePalette)];
        SetActivePalette(p.red, p.green, p.blue);
    }

    // The pair the only line of the line map, drawn from its trace coordinates.
    void listInLineMap() const
    {
        LineMapMode = 1;
        // The folder ends in a slash and the input list holds the bare file name.
        LineMapListDirectory = (dir.path() / "PROCDATA").string() + "/";
        LineMapInputList = {{"A.01T", false}};
        LineMapOptions.UseTraceHeaderCoordinates = true;
    }

    // The lines of the line map and its extent, as text.
    static std::string LineMapText()
    {
        // The stream prints six significant digits, far finer than the distance of at least 31
        // between the x positions of the two pairs.
        std::ostringstream text;
        for (const LineMapLine& line : LineMapLines)
            text << line.HStart << " " << line.HEnd << " " << line.VStart << " " << line.VEnd << " " << line.LineState
                 << " " << line.NoTraceCoordinates << " | ";
        text << LineMapExtent.XMin << " " << LineMapExtent.XMax << " " << LineMapExtent.YMin << " " << LineMapExtent.YMax;
        return text.str();
    }

    std::string file, header, input;
    // Each `prepare` that uses a window replaces the one of the run before; TearDown removes the
    // last.
    std::unique_ptr<TDataAnalysis> analysis;
    std::unique_ptr<TQdx3DAnalysis> view3d;
    QImage target, work, colourBar{60, 200, QImage::Format_RGB32};
    std::unique_ptr<TDIBSurface> surface;
    std::vector<unsigned char> oldData, oldHeader, newData, newHeader;
};

// One reader: `prepare` (when given) sets up what the reader works in with the earlier pair in
// place, `read` runs it over the pair and says what it read ("" when it refused).
struct PairReader {
    // Shown with every failure through SCOPED_TRACE, so it should say which reader is meant.
    const char* name;
    // May be left empty; the test checks for that before calling it. It always works with the
    // earlier pair, even in the run that reads the new one.
    std::function<void()> prepare;
    // The text must depend on nothing but the pair that was read. Anything else that varies
    // between runs, such as uninitialised pixels or output left from a previous run, would spoil
    // the comparison.
    std::function<std::string()> read;
};

// When the new pair arrives in a run: not at all, after `prepare` but ahead of the read, or in the
// middle of the read through the hook.
enum class Replaced { Never, Before, BetweenHeaderAndData };

} // namespace

// Each reader runs three times. The first two runs give the texts for the earlier and the new
// pair, and the third, with the swap in its middle, must give one of these texts or a refusal. A
// new reader needs just another entry in the table.
TEST_F(PairReaders, EveryReaderReadsOneCommitsPairWhileAnotherRunReplacesIt)
{
    const std::vector<PairReader> readers = {
        {"the main window's plot",
         [&] { loadInMainWindow(file); },
         [&] {
             // The load in `prepare` has already plotted the earlier pair. This second plot is the
             // read being tested, so it has to go back to the files rather than reuse what the
             // load left in memory.
             window->PlotMainWindow(0, 0, 1, 0, false);
             return PictureText(window->Image1->Picture());
         }},
        {"a whole-profile picture (export, section view)",
         [&] {
             TempFileDirectory = (dir.path() / "tmp").string();
             std::filesystem::create_directories(TempFileDirectory);
             std::filesystem::permissions(TempFileDirectory, std::filesystem::perms::owner_all);
             DefaultPaletteTable(false);
             ResetPlotOptionDefaults();
             SlotFileName[1] = file;
             SlotPlotXStart[1] = 0.0f;
             // The range is fixed, so both pairs are drawn over the same window: 9.5 is the length
             // of the first pair, while the second ends at 4.75. In time the second pair runs from
             // 10 to 41.5, so 0 to 40 shows nearly all of it.
             SlotPlotXEnd[1] = 9.5f;
             SlotYMin[1] = 0.0f;
             SlotYMax[1] = 40.0f;
             ManualPlotRange = true;
             PlotScale = 0.05f;
             AmplitudeZeroLevel = 0.0f;
         },
         [&] {
             PlotImage image, bar;
             if (!PlotProfileBitmap(image, bar, {.FileName = file, .Container = QSize(404, 304)})) return std::string();
             // A colour plot goes into the slot's disk bitmap.
             return PictureText(image.Picture) + " " + BytesText(Bytes(SlotDiskBitmapPath(1)));
         }},
        {"the isolines of a file",
         {},
         [&] {
             // Levels of -1000, -500, 0, 500 and 1000 lie well inside the sample range of -1500 to
             // 1499, so both pairs have lines to draw.
             IsolineIncrement = EditNumberOf("500");
             IsolineStart = EditNumberOf("-1000");
             IsolineEnd = EditNumberOf("1000");
             QImage image(400, 300, QImage::Format_RGB32);
             // A new QImage holds arbitrary memory. Without the fill two runs over the same pair
             // could hash differently.
             image.fill(Qt::white);
             {
                 // The inner block ends the painter before the picture is hashed.
                 QPainter canvas(&image);
                 DrawIsolines(canvas, file, 5, 0.0f, 10.0f, 0.0f, 40.0f, 0.025f, 0.14f, 5, TRect{0, 0, 399, 299});
             }
             return HeaderText() + PictureText(image);
         }},
        {"the amplitude statistics",
         {},
         [&] {
             AutoScaleChecked = true;
             float mean = 0.0f;
             AmplitudeStatistics(file, mean, false);
             std::ostringstream text;
             text << HeaderText() << mean << " " << PlotScale << " " << AmplitudeZeroLevel;
             return text.str();
         }},
        {"the nominal frequency of the header window",
         {},
         [&] {
             float frequency = 0.0f, maxAbs = 0.0f, meanAbs = 0.0f;
             int period = 0;
             EstimateNominalFrequency(file, frequency, maxAbs, period, meanAbs);
             std::ostringstream text;
             text << HeaderText() << frequency << " " << maxAbs << " " << period << " " << meanAbs;
             return text.str();
         }},
        {"the trace distances of the shown profile",
         {},
         [&] {
             // The call below is given no file name: the file comes from the shared state, so slot
             // 1 has to name it first.
             SlotFileName[1] = file;
             int recordSize = 0;
             LoadTraceHeadersOfCurrentFile(recordSize);
             std::ostringstream text;
             text << HeaderText();
             for (float d : TraceDistanceTable) text << " " << d;
             return text.str();
         }},
        {"the trace header window",
         {},
         [&] {
             LoadTraceHeaderForDisplay(file, 5, 0);
             std::ostringstream text;
             text << HeaderText() << double{CurrentTraceHeader.Distance} << " " << double{CurrentTraceHeader.ReceiverX};
             // The samples are counted from 1, so the loop includes SamplesPerTrace itself.
             for (int k = 1; k <= SamplesPerTrace; ++k) text << " " << TraceSamples[static_cast<std::size_t>(k)];
             return text.str();
         }},
        {"the second profile of a step",
         [&] { inputCurrent(); },
         [&] {
             ProcessingLabel = "replace";
             SecondDataFileName = file;
             SecondHeaderFileName.clear();
             StepResultDataFilePath = (dir.path() / "PROCDATA/B.02T").string();
             FileStepWorkState W;
             OpenSecondDataFile(W);
             // An abort and a file left unopened both count as a refusal.
             if (W.AbortFlag || !W.SecondOpened) return std::string();
             std::vector<unsigned char> record(4096);
             // The 4096 bytes are room for one record. Cutting the buffer to the length that was
             // read keeps the unused zeros out of the hash.
             record.resize(W.Second.readRecord(record.data()));
             std::ostringstream text;
             text << W.SecondStartTime << " " << W.SecondTraceCount << " " << W.SecondStartPosition << " "
                  << BytesText(record);
             return text.str();
         }},
        {"the velocity raster of a step",
         [&] { inputCurrent(); },
         [&] {
             VelocityRaster raster;
             if (!ReadVelocityRasterHeader(file, "a step", raster)) return std::string();
             RasterVelocityTrace trace(raster);
             trace.read(2.0, false);
             std::ostringstream text;
             text << raster.StartTime << " " << raster.TraceIncrement << " " << raster.TraceCount << " |";
             // 64 steps of 0.5 cover 0 to 31.5. The new pair starts at 10, so its start time
             // shifts the values as well as its samples do.
             for (int k = 0; k < 64; ++k) text << " " << trace.at(0.5 * k);
             return text.str();
         }},
        {"the velocity file of the travel times",
         [&] { ProjectDirectory = dir.path().string(); },
         [&] {
             TravelTimeGrid grid;
             // 20 by 64 is the layout of both pairs, so the grid has one cell for each sample,
             // counted from 1 in both directions.
             if (!ReadVelocityDataSlownessGrid(file, 20, 64, 0, grid)) return std::string();
             std::ostringstream text;
             for (std::int64_t i = 1; i <= 20; ++i)
                 for (std::int64_t j = 1; j <= 64; ++j) text << grid.at(i, j) << " ";
             return text.str();
         }},
        {"the 3D window's load",
         {},
         [&] {
             RecordingLoadWindow window3d;
             std::string name = file;
             bool notLoaded = false;
             Load3DData(window3d, name, notLoaded, 1, Volume3D, 0, false);
             if (notLoaded) return std::string();
             std::ostringstream text;
             text << HeaderText() << Volume3DXCount << " " << Volume3DYCount << " " << Volume3DSampleCount << " "
                  << Volume3DTimeStart << " " << Volume3DXStart << " |";
             // The counts are those the load has just set, so the text covers the whole volume as
             // loaded, again counted from 1.
             for (int i = 1; i <= Volume3DXCount; ++i)
                 for (int j = 1; j <= Volume3DYCount; ++j)
                     for (int k = 1; k <= Volume3DSampleCount; ++k) text << " " << Cell(Volume3D, i, j, k);
             return text.str();
         }},
        {"the export",
         [&] { ProjectDirectory = dir.path().string(); },
         [&] {
             // Removing the folder keeps an export of the previous run from being taken for this
             // one's: if the export refuses, there is no file and the text is empty.
             std::filesystem::remove_all(dir.path() / "ASCII");
             TDataExportForm form;
             form.OutputFormatBox->setEditText("SEGY");
             Dialogs().queueFileChoice({file});
             form.StartButtonClick();
             return BytesText(Bytes((dir.path() / "ASCII/A.SGY").string()));
         }},
        {"the print",
         [&] {
             ResetPlotOptionDefaults();
             TextFont = {"DejaVu Sans", 7};
             NumberFont = {"DejaVu Sans", 8};
             ShowAxis = true;
             Printer().SetOutputFileName((dir.path() / "print.pdf").string());
             SlotFileName[1] = file;
             bool refused = true;
             // This reads the earlier pair while it is still in place. The print itself runs in
             // `read`, possibly after the header has changed on disk.
             PrepareProfilePlot(refused, file, 1);
         },
         [&] { return PictureText(PrintedPagePicture(PrintProfileRequest{}, 0.2)); }},
        {"the analysis window's opening",
         [&] {
             windowPalette();
             ScrollSize = 10;
             analysis = std::make_unique<TDataAnalysis>();
             analysis->resize(900, 700);
             analysis->show();
             QApplication::processEvents();
         },
         [&] {
             // The choice is queued here and not in `prepare`, because the test resets the dialogs
             // between the two.
             Dialogs().queueFileChoice({file});
             analysis->procdata1->trigger();
             QApplication::processEvents();
             return HeaderText() + PictureText(analysis->Image1->Picture()) + " " +
                    PictureText(analysis->Image1Work->Picture());
         }},
        {"the trace header table",
         {},
         [&] {
             TTraceHeaderTabellaForm table;
             if (!table.LoadTraceHeaderTable(file)) return std::string();
             std::ostringstream text;
             text << HeaderText();
             // Rows count from 1 and columns from 0.
             for (int i = 1; i <= table.Table.rows(); ++i)
                 for (int c = 0; c < table.Table.columns(); ++c) text << " " << table.Table.value(i, c);
             return text.str();
         }},
        {"the line map's lines",
         [&] { listInLineMap(); },
         [&] {
             if (!RebuildLineMap(false, false, "X", "Y", 0, 360, 270)) return std::string();
             return LineMapText();
         }},
        {"the line map's trace coordinates",
         [&] {
             listInLineMap();
             LineMapOptions.ShowAllCoordinates = true;
             LineMapOptions.ShowMarkers = false;
             // Builds the lines from the earlier pair, so that the drawing in `read` is what reads
             // the trace coordinates. It has to come before the extent is set by hand, since it
             // works out an extent of its own.
             RebuildLineMap(false, false, "X", "Y", 0, 360, 270);
             // The extent of both pairs' receivers.
             LineMapExtent.XMin = 40.0, LineMapExtent.XMax = 130.0;
             // With x from 40 to 130 and y from 10 to 40, the receivers at y 20 and those at y 30
             // both fall on the map. An extent fitted to the earlier pair would leave the new one
             // outside the picture.
             LineMapExtent.YMin = 10.0, LineMapExtent.YMax = 40.0;
         },
         [&] {
             // The margins match the plot size passed below: 400 - 40 = 360 wide and 300 - 30 =
             // 270 high.
             MapMarginLeft = 40, MapMarginBottom = 30, MapMarginTop = MapMarginRight = 0;
             QImage image(400, 300, QImage::Format_RGB32);
             image.fill(Qt::white);
             {
                 QPainter painter(&image);
                 int top = 0, left = 40, plotHeight = 270, plotWidth = 360;
                 DrawLineMap(painter, "X", "Y", top, left, plotHeight, plotWidth, true);
             }
             return HeaderText() + PictureText(image);
         }},
        {"a further file of a step",
         [&] {
             inputCurrent();
             SlotFileName[1] = input;
             // The temporary stream closes at the end of the statement, so the list is complete
             // before the step opens it.
             std::ofstream((dir.path() / "LIST.TXT").string()) << file << "\n";
             FurtherFileListName = (dir.path() / "LIST.TXT").string();
         },
         [&] {
             const std::string out = (dir.path() / "PROCDATA/OUT.DAT").string();
             StepResultDataFilePath = out;
             StepResultParameterFilePath = DataFilePairRule(out);
             // A result left by the previous run would otherwise be read as this one's if the step
             // wrote nothing.
             std::filesystem::remove(out);
             StepParameterCells cells;
             cells.TypeCode = 1;
             bool error = false;
             MergeFilesInTime(error, "merge in timedir.", cells);
             if (error) return std::string();
             // Both files of the result count, because a step could take the samples from one pair
             // and the header values from the other.
             return BytesText(Bytes(out)) + " " + BytesText(Bytes(DataFilePairRule(out)));
         }},
        {"a file in the 3D window's view",
         [&] {
             windowPalette();
             PlotMode = "Pointmode";
             XWindowScale = YWindowScale = 1.0f;
             surface = std::make_unique<TDIBSurface>(5, 5);
         },
         [&] {
             SlicePlotWindow window3d;
             window3d.Target = &target;
             window3d.Work = &work;
             window3d.ColourBar = &colourBar;
             window3d.Surface = surface.get();
             window3d.ScrollBoxWidth = 300;
             window3d.ScrollBoxHeight = 200;
             float xs = 0, ys = 0;
             QRect rect;
             SlicePlotArguments a = CutPlotArguments(window3d, file, xs, ys, rect);
             a.FileFlag = true;
             a.ReadDisplaySettings = false;
             // These ranges replace the ones worked out for the file. In x they are the first
             // pair's 0 to 9.5 widened by half a spacing, 0.25, at each end; in y they reach past
             // 41.5, the last time of the new pair.
             a.XMin = -0.25, a.XMax = 9.75, a.YMin = -0.25, a.YMax = 42.0;
             PlotSliceBitmap(a);
             std::ostringstream text;
             text << HeaderText() << PictureText(target) << " " << surface->Width() << " |";
             // The surface is read pixel by pixel besides the hashed picture, so a difference in
             // either one shows.
             for (int y = 0; y < 200; ++y)
                 for (int x = 0; x < 300; ++x) text << int(surface->SafeReadPixel(x, y));
             return text.str();
         }},
        {"the 3D window's several files",
         [&] {
             windowPalette();
             view3d = std::make_unique<TQdx3DAnalysis>();
             view3d->show();
             QApplication::processEvents();
             Volume3DFromSingleFile = false;
             View3DScrollMode = false;
             View3DFileNames[1] = file;
             View3DChosenFileCount = View3DShownFileCount = 1;
         },
         [&] {
             Plot3DView(*view3d, 1, true, view3d->Image1, view3d->Image1Work, Volume3D, 1);
             QApplication::processEvents();
             return HeaderText() + PictureText(view3d->Image1->Picture());
         }},
        {"the header window's rewrite of files in another format",
         {},
         [&] {
             TFileHeader form;
             // Picks the last format of the list as the one to rewrite to.
             form.OutputFormatBox->setCurrentIndex(form.OutputFormatBox->count() - 1);
             Dialogs().queueFileChoice({file});
             form.BatchSaveDataWithNewFormatClick();
             // The rewrite changes the pair itself, so the text is what lies on disk afterwards.
             // The next run starts by putting the earlier pair back.
             return BytesText(Bytes(file)) + " " + BytesText(Bytes(header));
         }},
        {"the trace headers as text",
         {},
         [&] {
             const std::string out = (dir.path() / "ASCII/HEADERS.TXT").string();
             std::filesystem::create_directories(dir.path() / "ASCII");
             std::filesystem::remove(out);
             AsciiExportSettings settings;
             // The two places number the output columns, 1 and 2, which is why the column count is
             // 2.
             settings.places[2] = 1;
             settings.places[6] = 2;
             settings.columnCount = 2;
             AsciiExportOutput output;
             if (!SaveTraceHeaderCoordinates(true, true, output, file, out, settings)) return std::string();
             return HeaderText() + BytesText(Bytes(out));
         }},
        {"the cube window's hodogram",
         {},
         [&] {
             std::vector<CubeMark> marks;
             int trace = 5, windowStart = 0;
             if (!HodogramMarks(file, 5.0, 10.0, trace, 1, 0, 100.0, marks, windowStart)) return std::string();
             std::ostringstream text;
             // `trace` and `windowStart` are passed as variables and printed after the call, so a
             // value the call changes is part of the comparison.
             text << HeaderText() << trace << " " << windowStart << " |";
             for (const CubeMark& m : marks) text << " " << m.X << "," << m.Y << "," << m.Z;
             return text.str();
         }},
        {"the polarisation of three components",
         [&] { ReadHeaderOfDataFile(file); },
         [&] {
             std::vector<float> angle, measure;
             ComputeTracePolarization(file, nullptr, 4.0f, 4, 1, angle, measure, true, PolarizationChoice{});
             std::ostringstream text;
             text << HeaderText();
             for (std::size_t k = 0; k < angle.size(); ++k) text << " " << angle[k] << "," << measure[k];
             return text.str();
         }},
        {"the component numbering of three components",
         {},
         [&] {
             CheckThreeComponentHeaders(file);
             return BytesText(Bytes(file)) + " " + BytesText(Bytes(header));
         }},
    };

    // A failed ASSERT in the loop ends the test, and the readers after it are not tried; a failed
    // EXPECT lets the next reader run.
    for (const PairReader& reader : readers) {
        SCOPED_TRACE(reader.name);
        int pauses = 0;
        bool replaced = false;
        // The order is part of the test: reset the state, put the earlier pair back, prepare,
        // bring in the new pair if this run wants it, clear the dialogs, read.
        const auto run = [&](Replaced when) {
            resetAll();
            resetEngine();
            window.reset();
            putPair(oldData, oldHeader);
            ProjectDirectory = dir.path().string();
            if (reader.prepare) reader.prepare();
            // Coming after `prepare`, the swap leaves anything cached there out of date. A reader
            // that trusted such values would show the earlier pair here, and the two reference
            // texts would not differ as they must.
            if (when == Replaced::Before) putPair(newData, newHeader);
            if (when == Replaced::BetweenHeaderAndData)
                PairReaderBetweenHeaderAndData = [&](const std::string& name) {
                    // Headers of other files pass without a stop. The counter rises only when the
                    // name matches: the first match finds 0 and makes the swap, a second finds 1
                    // and returns, so the pair is replaced once per run.
                    if (name != header || pauses++ > 0) return;
                    // The new pair is first written in full under work names; the replacement then
                    // gives it the real names.
                    const std::string workData = ReplacementFileName(file), workHeader = ReplacementFileName(header);
                    PutBytes(workData, newData);
                    PutBytes(workHeader, newHeader);
                    // The bytes are compared after the other process has finished, so `replaced`
                    // means that both files really hold the new pair when the reader goes on.
                    replaced = RunInAnotherProcess([&] { return ReplaceDataFilePair(workData, workHeader, file, header); }) &&
                               Bytes(file) == newData && Bytes(header) == newHeader;
                };
            // From here on the dialogs hold only messages of the read itself, which the check for
            // the named file depends on.
            Dialogs().reset();
            const std::string read = reader.read();
            // Removed at once, so that the next reader's preparation does not stop in it.
            PairReaderBetweenHeaderAndData = nullptr;
            return read;
        };
        const std::string fromOld = run(Replaced::Never);
        const std::string fromNew = run(Replaced::Before);
        // An empty text here would mean that the reader refuses even an undisturbed pair, and the
        // third run would then prove nothing.
        ASSERT_FALSE(fromOld.empty()) << "the reader reads the pair: " << testing::PrintToString(Dialogs().texts());
        // If both pairs gave the same text, a mixture of them could not be recognised.
        ASSERT_NE(fromOld, fromNew) << "the reader tells the two pairs apart";
        const std::string read = run(Replaced::BetweenHeaderAndData);
        // A rewrite into an old format reads the pair once more for its question about single
        // floats before it reads it to write: the first read is the one stopped.
        EXPECT_GE(pauses, 1) << "the reader stops between header and data";
        EXPECT_TRUE(replaced) << "the new pair took the name";
        // An empty text is a refusal, which is allowed as long as one of the messages contains the
        // full name of the header file.
        if (read.empty()) {
            bool named = false;
            for (const std::string& text : Dialogs().texts()) named = named || text.find(header) != std::string::npos;
            EXPECT_TRUE(named) << "a refusal names the file: " << testing::PrintToString(Dialogs().texts());
        } else {
            // Either pair is accepted, because a reader may finish with the one it began with or
            // start again on the new one. New samples under the spacing of 0.5, for example, equal
            // neither text and fail.
            EXPECT_TRUE(read == fromOld || read == fromNew) << "what it read is neither pair's:\n"
                                                            << read << "\nthe earlier pair:\n"
                                                            << fromOld << "\nthe new pair:\n"
                                                            << fromNew;
        }
    }
}
