/*
 * Renders one profile to a picture file, optionally with a world file, and writes a time slice as
 * a KML document. ExportBitmap and WriteSliceKml take much of their input from shared globals: the
 * header values such as NumberOfTraces and TraceIncrement, the option flags, and
 * StepResultDataFilePath as the output name. ExportBitmap prepares the plot, settles the size, may
 * resample into a private work pair, draws, reloads the input's header and hands the image to
 * SaveExportPicture. Those steps overwrite shared state, so their order matters: values needed
 * later are copied first and put back before they are read again.
 */
#include "output/BitmapExport.h"

#include "base/PairCommits.h"
#include "base/PrivateWorkPair.h"
#include "base/FileNames.h"
#include "base/ProjectDirectory.h"
#include "state/HeaderFile.h"
#include "base/ProcessingHistory.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "display/Axes.h"
#include "display/ColourMapping.h"
#include "display/PlotPreparation.h"
#include "display/PlotScale.h"
#include "display/WholeProfileBitmap.h"
#include "headers/GeographicConversion.h"
#include "output/ExportOptions.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/MessageDialogs.h"
#include "processing/ProcessingSequences.h"
#include "processing/StepFiles.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>

// Puts the options back to the same start values that their declarations in the header give them.
// BitmapXSize and BitmapYSize are not touched.
void resetBitmapExportState()
{
    BitmapAutoSizeChecked = true;
    BitmapAutoInterpolationChecked = true;
    BitmapFormatItem = 0;
    TFWFileChecked = false;
    ShowFileNameChecked = false;
    KmlSlice = {};
    BitmapDrawnTraceCount = 0;
}

// --- World file and picture files ----------------------------------------------------------------

namespace {

std::string real20(double v)
{
    // Non-finite values are written as 0, so the text holds a number in every case. The result is
    // padded with blanks on the left to 20 characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%20.10f", std::isfinite(v) ? v : 0.0);
    return buf;
}

} // namespace

namespace {

// The decimal value a single-precision header field stands for (0.1, not 0.100000001490116):
// its shortest decimal form read as a double.
double decimalValue(float v)
{
    char buf[32];
    // to_chars without a precision gives the shortest text that reads back as the same float. It
    // writes no terminating zero, so the parse must end at r.ptr. Starting d at v keeps the plain
    // conversion if nothing can be parsed.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    double d = v;
    std::from_chars(buf, r.ptr, d);
    return d;
}

} // namespace

std::string WorldFileText(int plotWidth, int plotHeight, int left, int top)
{
    const double dx = decimalValue(TraceIncrement), dt = decimalValue(TimeIncrement);
    // Pixel width in profile units: 200 traces at 0.1 on 400 pixels give 0.05. A plot without
    // width gives 0 instead of a division by zero.
    const double px = plotWidth > 0 ? NumberOfTraces * dx / plotWidth : 0.0;
    // Negative because rows run downwards while y is the negated time: 500 samples at 0.2 on 500
    // pixels give -0.2.
    const double py = plotHeight > 0 ? -(dt * SamplesPerTrace) / plotHeight : 0.0;
    // The upper left pixel: the profile start and the start time (y = -t), moved by the border.
    const double x0 = ProfileStartPosition - left * px;
    // With py = -0.2 and a top border of 10 pixels, y0 lies 2 above the negated start time.
    // Subtracting from 0.0 instead of negating keeps a zero start time from being printed as minus
    // zero.
    const double y0 = 0.0 - StartTime - top * py;
    return real20(px) + "\r\n0.0000000000\r\n0.0000000000\r\n" + real20(py) + "\r\n" + real20(x0) + "\r\n" +
           real20(y0) + "\r\n";
}

std::string WorldFileName(const std::string& pictureName, int format)
{
    // Cuts four characters without looking for a dot, so the name must end in a three-letter
    // extension: "A.BMP" with format 0 becomes "A.bpw". Shorter names are kept whole.
    const std::string stem = pictureName.size() >= 4 ? pictureName.substr(0, pictureName.size() - 4) : pictureName;
    // The names that map programs look for beside each picture format.
    return stem + (format == 1 ? ".jgw" : format == 0 ? ".bpw" : ".tfw");
}

std::string PcxBytes(const QImage& source)
{
    // RGB888 stores red, green and blue as three successive bytes, which is what the index 3 * x +
    // c below relies on, whatever format the source had.
    const QImage image = source.convertToFormat(QImage::Format_RGB888);
    const int w = image.width(), h = image.height();
    // PCX wants an even number of bytes per line: a width of 101 gives 102.
    const int bytesPerLine = w + (w & 1); // even
    std::string out(128, '\0');
    // Stores a 16-bit value low byte first: 300 becomes 2C 01.
    auto put16 = [&](int at, int v) {
        out[std::size_t(at)] = char(v & 0xFF);
        out[std::size_t(at + 1)] = char((v >> 8) & 0xFF);
    };
    out[0] = char(10), out[1] = char(5), out[2] = char(1), out[3] = char(8);
    // The window corners are inclusive, so the last column and row are w - 1 and h - 1.
    put16(4, 0), put16(6, 0), put16(8, w - 1), put16(10, h - 1);
    put16(12, 72), put16(14, 72);
    out[65] = char(3);
    put16(66, bytesPerLine);
    put16(68, 1);
    // Only the first w bytes are ever overwritten, so the padding byte of an odd width stays zero
    // in each plane.
    std::string plane(std::size_t(bytesPerLine), '\0');
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = image.constScanLine(y);
        for (int c = 0; c < 3; ++c) {
            for (int x = 0; x < w; ++x) plane[std::size_t(x)] = char(row[3 * x + c]);
            // Run-length coding: runs of up to 63, and single bytes of 0xC0 and above as runs of 1.
            for (int x = 0; x < bytesPerLine;) {
                // The unsigned type matters: where char is signed, bytes from 0x80 up would be
                // negative and the test against 0xC0 would miss them.
                const unsigned char v = static_cast<unsigned char>(plane[std::size_t(x)]);
                int run = 1;
                // A run ends at the end of the plane's line, so it never crosses into the next
                // colour or row. 63 is the largest count that fits into the low six bits of the
                // count byte.
                while (x + run < bytesPerLine && run < 63 && static_cast<unsigned char>(plane[std::size_t(x + run)]) == v)
                    ++run;
                // Seventy bytes of 0xFF become FF FF C7 FF, that is 63 and then 7 of them. A
                // single 0x20 is written bare, while a single 0xC1 needs the count C1 in front,
                // since a reader would otherwise take it for a count.
                if (run > 1 || v >= 0xC0) out += char(0xC0 | run);
                out += char(v);
                x += run;
            }
        }
    }
    return out;
}

bool SaveExportPicture(const QImage& image, int format, const std::string& name, const std::string& worldName,
                       const std::string& worldText)
{
    // The picture is encoded completely in memory first, so an encoding failure returns before any
    // file on disk is touched.
    std::string bytes;
    if (format == 3) {
        bytes = PcxBytes(image);
    } else {
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format == 1 ? "jpg" : format == 2 ? "tiff" : "bmp");
        if (format == 1) writer.setQuality(95);
        if (!writer.write(image)) {
            ShowErrorAbort("error during writing outputfile " + name + ": " + QStringToAnsi(writer.errorString()));
            return false;
        }
        bytes.assign(data.constData(), std::size_t(data.size()));
    }
    std::string failure;
    if (worldName.empty()) {
        if (WriteFileAtomically(name, bytes, &failure)) return true;
    } else {
        // The picture and its world file take their names together: two exports of one name at
        // once leave one export's picture beside its own world file.
        const std::string work = OutputWorkName(ResolveExistingPath(name));
        if (WriteWorkFile(work, bytes.data(), bytes.size(), &failure) &&
            CommitOutputWithCompanion(work, name, worldText, worldName, &failure))
            return true;
    }
    // Both ways of writing end here on failure. The message names the world file only when one was
    // asked for, and the reason only when one was given.
    ShowErrorAbort("error during writing outputfile " + name + (worldName.empty() ? "" : " / " + worldName) +
                   (failure.empty() ? "" : ": " + failure));
    return false;
}

// --- The bitmap export ---------------------------------------------------------------------------------

namespace {

// A bitmap that is not written: said in a box and in the export's list.
void RefuseBitmap(const std::string& text)
{
    // The export driver empties ExportNotes before each input and lists the notes after its
    // "conversion not finished" line, so the reason appears beside the file it belongs to.
    ExportNotes.push_back(text);
    ShowErrorAbort(text);
}

void setStep(ProcessingStepRecord& step, const char* label, int group)
{
    // Starting from an empty record means that parameters not set by the caller are at their
    // defaults.
    step = ProcessingStepRecord{};
    SetStepLabel(step, label);
    step.GroupCode = static_cast<std::int16_t>(group);
}

// Resamples the input to the pixel grid by the generated sequence expand, traceincr-resampling
// and resampling into the work pair `resampled`; false (reported) when the run failed.
bool resampleToPixels(const std::string& input, const PrivateWorkPair& resampled, int ex, int ey, float dx, float dt)
{
    // The sequence runner works on the global ProcessingSequence, so the user's own sequence is
    // set aside here and put back after the run.
    ProcessingSequenceList saved = ProcessingSequence;
    ProcessingSequence = ProcessingSequenceList{};
    ProcessingStepRecord& expand = ProcessingSequence.Steps[0];
    setStep(expand, "expand", 10);
    // The expansion factors go into the integer fields as well as the real parameters. The two
    // steps after it then bring the expanded profile to the exact increments dx and dt.
    expand.TypeCode = static_cast<std::int16_t>(ex);
    expand.IntParams[0] = static_cast<std::int16_t>(ey);
    expand.RealParams[0] = float(ex);
    expand.RealParams[1] = float(ey);
    setStep(ProcessingSequence.Steps[1], "traceincr-resampling", 10);
    ProcessingSequence.Steps[1].RealParams[0] = dx;
    setStep(ProcessingSequence.Steps[2], "resampling", 0);
    ProcessingSequence.Steps[2].RealParams[0] = dt;
    ProcessingSequence.StepCount = 3;
    // The output paths are redirected to the work pair for the run only. StepResultDataFilePath
    // must come back because ExportBitmap later derives the picture's name from it.
    const std::string outputName = StepResultDataFilePath, outputHeader = StepResultParameterFilePath;
    SlotFileName[1] = input;
    StepResultDataFilePath = resampled.data();
    StepResultParameterFilePath = resampled.header();
    bool nameReady = false, spare = false, stop = false;
    // A cancel left over from earlier work must not count against this run.
    CancelRequested = false;
    RunProcessingSequence(nameReady, spare, stop, CancelRequested, false, 1, 1);
    // Restored before the result is tested, so a failed or cancelled run also leaves the sequence
    // and paths as they were.
    ProcessingSequence = saved;
    StepResultDataFilePath = outputName;
    StepResultParameterFilePath = outputHeader;
    if (stop || CancelRequested) {
        // The cancel has been answered by refusing this picture. Cleared, it does not carry over
        // into later work.
        CancelRequested = false;
        RefuseBitmap("resampling of " + input + " to the picture size failed - no bitmap written");
        return false;
    }
    return true;
}

// Indexed by the format number 0 to 3, so the order must match that of BitmapFormatItem.
const char* const Extensions[] = {".BMP", ".JPG", ".TIF", ".PCX"};

} // namespace

std::string BitmapOutputName(const std::string& name)
{
    // The clamp keeps an item number outside 0 to 3 from reading past the table of extensions.
    const int format = std::clamp(BitmapFormatItem, 0, 3);
    // The + 1 skips the dot. With format 1, "LINE1.JPG" stays as it is, "LINE1" becomes
    // "LINE1.JPG" and "LINE1.BMP" becomes "LINE1.BMP.JPG".
    if (ExtractUpperExtension(name) == std::string(Extensions[format] + 1)) return name;
    return name + Extensions[format];
}

// The caller must have set StepResultDataFilePath to the wanted output name. On success that path
// carries the picture's extension, and the header globals describe the input again, which the
// driver's list and report rely on.
bool ExportBitmap(const std::string& inputFileName, bool& abandonAll)
{
    abandonAll = false;
    const bool pixelMode = PixelPlotMode;
    PixelPlotMode = false;
    XWindowScale = YWindowScale = 1.0f;
    // A world file needs a picture without axes.
    if (TFWFileChecked) ShowAxis = false, ShowDepthAxis = false;
    // The driver saves FlipYAxis and both axis flags before its loop and restores them after the
    // last file, so they are not put back here.
    FlipYAxis = false;
    Rotate90 = false;
    // The destructor puts the pixel mode back on every way out, including the early returns.
    struct Restore {
        bool pixel;
        ~Restore() { PixelPlotMode = pixel; }
    } restore{pixelMode};

    // A file the main window has not plotted is drawn with its own display values, as the
    // main window's load would show it; the main window's values come back afterwards.
    const bool ownDisplayValues = PlotNeedsLoadDisplayValues(inputFileName);
    // The scope object is created only when needed and lives until the function returns, so the
    // file's own display values stay in force through preparation and drawing.
    std::optional<LoadDisplayValuesScope> mainDisplayValues;
    if (ownDisplayValues) mainDisplayValues.emplace();

    bool refused = false;
    PrepareProfilePlot(refused, inputFileName, 1);
    if (refused) return false;
    SlotFileName[1] = inputFileName;
    // Copied now because resampling and drawing can leave another file's header in the globals.
    // The size checks, the increments and the world file need the input's values.
    const int traces = NumberOfTraces, samples = SamplesPerTrace;
    const float traceIncrement = TraceIncrement, timeIncrement = TimeIncrement;
    const double startTime = StartTime, startPosition = ProfileStartPosition;
    if (BitmapAutoSizeChecked) {
        // Automatic size means one pixel per trace and one per sample. With a scale relationship
        // the height is worked out below instead.
        BitmapXSize = traces;
        if (!ScaleRelationshipChecked) BitmapYSize = samples;
    }
    if (ScaleRelationshipChecked) {
        const double xr = SlotXMax[1] - SlotXMin[1], yr = SlotYMax[1] - SlotYMin[1];
        float distFactor = 1.0f, timeFactor = 1.0f;
        Str20 unit;
        UnitScaleFactors(distFactor, timeFactor, unit, false);
        const bool timeAxis = !ShowDepthAxis;
        const double f = timeAxis ? 0.5 * PlotVelocity * distFactor * BitmapYSize : double(BitmapYSize);
        double r = xr > 0.0 ? yr / xr : 1.0;
        if (ShowDepthAxis || !timeAxis) r *= f;
        // This overwrites the user's height setting. The driver keeps the old value and puts it
        // back after each file, so that one file's height does not become the next one's input.
        BitmapYSize = static_cast<int>(std::nearbyint(BitmapXSize * r));
    }
    const int left = ShowAxis ? AxisBandWidth : 0, right = ShowAxis && ShowDepthAxis ? AxisBandWidth : 0;
    const int top = ShowAxis ? AxisBandHeight : 0;
    // Summed in 64 bits so that a huge requested size cannot overflow before it is tested. The
    // narrowing to int for the plot container comes after the limit check.
    const long long width = (long long)BitmapXSize + left + right + 4, height = (long long)BitmapYSize + top + 4;
    // Without axes a width of 32764 makes 32768 and passes, while 32765 is refused. Setting
    // abandonAll makes the driver stop and list how many inputs were left.
    if (width > 32768 || height > 32768) {
        RefuseBitmap("image size too big - max. size incl. axis in pixels 32768");
        abandonAll = true;
        return false;
    }
    // This limit applies to the profile itself, whatever picture size was chosen: without axes,
    // 32760 traces pass and 32761 do not.
    if (32760 - left - right < traces || 32760 - top < samples) {
        RefuseBitmap("the max. number of traces or of samples too big - max. size incl. axis-pixels 32760");
        abandonAll = true;
        return false;
    }
    // Only this input is refused and the driver goes on with the next. The test also keeps the
    // divisions by the picture size below from dividing by zero.
    if (BitmapXSize < 1 || BitmapYSize < 1) {
        RefuseBitmap("image size <= 0 - no bitmap written for " + inputFileName);
        return false;
    }

    std::string drawn = inputFileName;
    // The resampled profile: a pair of this export's own beside the processed profiles
    // (PROCDATA/<name>.-1T under a name nobody can foresee, so that two exports at once never
    // share it), removed when the export ends. A project without PROCDATA yet (an import
    // writes its profiles beside the recordings) gets it.
    std::optional<PrivateWorkPair> resampled;
    if (!BitmapAutoSizeChecked) {
        int ex = 1, ey = 1;
        float dx = traceIncrement, dt = timeIncrement;
        // The integer division rounds up: 250 traces on 600 pixels give 599 / 250 + 1 = 3, and on
        // 250 pixels give 1. The new increment spreads the same length over the pixels, so 250
        // traces at 0.1 on 600 pixels give about 0.0417.
        if (traces >= 1) ex = (BitmapXSize - 1) / traces + 1, dx = float(traces * double(traceIncrement) / BitmapXSize);
        if (samples >= 1)
            ey = static_cast<int>(std::nearbyint(double(BitmapYSize - 1) / samples)) + 1,
            dt = float(samples * double(timeIncrement) / BitmapYSize);
        // Resampling is done only where the picture has more pixels than the profile has traces or
        // samples in at least one direction. Otherwise the input itself is drawn.
        if ((ex > 1 || ey > 1) && PlotMode != "Wigglemode" && BitmapAutoInterpolationChecked) {
            ProjectPath("PROCDATA", "", true);
            resampled.emplace(ProcessedFileStem(ProjectDirectory + "/PROCDATA", inputFileName, -1) + "T");
            if (!resampleToPixels(inputFileName, *resampled, ex, ey, dx, dt)) return false;
            drawn = resampled->data();
        }
    }
    PlotImage image, colourBar;
    ProfileBitmapPlot plot;
    plot.FileName = drawn;
    plot.Slot = 1;
    plot.Mode = PlotForExport;
    plot.Container = QSize(int(width), int(height));
    plot.LoadDisplaySettings = ownDisplayValues;
    ExportShowPicksChecked = ShowPicksBoxChecked;
    // The result is kept and tested only further down, because the work pair must be removed and
    // the input's header read again even when plotting failed.
    const bool plotted = PlotProfileBitmap(image, colourBar, plot);
    // The analysis window's trace-header axis, while it is shown there.
    if (plotted && AnalysisTraceHeaderAxis.Shown)
        DrawTraceHeaderAxis(image.Picture, drawn, SlotPlotXStart[1], AnalysisTraceHeaderAxis);
    // Must be taken before the input's header is read again below, while the globals still
    // describe the file that was drawn.
    BitmapDrawnTraceCount = NumberOfTraces;
    resampled.reset();
    // The input's header again (the resampled file's is gone).
    ParameterFilePath = DataFilePairRule(inputFileName);
    ReadParameterFile(1, 1, 0);
    SlotFileName[1] = inputFileName;
    if (!plotted || image.Picture.isNull()) return false;

    // A plain 32-bit image can be painted on by QPainter whatever format the plot came in, and it
    // carries no transparency into the saved file.
    QImage picture = image.Picture.convertToFormat(QImage::Format_RGB32);
    if (ShowFileNameChecked) {
        std::string name = ExtractUpperFileName(inputFileName);
        RemoveExtension(name);
        QPainter painter(&picture);
        painter.setFont(TextFont.ToQFont());
        painter.setPen(Qt::black);
        // drawText places the baseline, so the font's ascent is added to keep the letters below
        // the top edge. The painter ends with this block, before the picture is saved.
        painter.drawText(QPoint(2, 2 + painter.fontMetrics().ascent()), AnsiToQString(name));
    }
    const int format = std::clamp(BitmapFormatItem, 0, 3);
    const std::string name = BitmapOutputName(StepResultDataFilePath);
    StepResultDataFilePath = name;
    const int plotWidth = picture.width() - PlotMarginLeft - PlotMarginRight;
    const int plotHeight = picture.height() - PlotMarginTop - PlotMarginBottom;
    std::string world, worldText;
    if (TFWFileChecked) {
        // The header of the input describes the profile the picture shows.
        NumberOfTraces = traces, SamplesPerTrace = static_cast<std::uint16_t>(samples);
        TraceIncrement = traceIncrement, TimeIncrement = timeIncrement;
        StartTime = startTime, ProfileStartPosition = startPosition;
        world = WorldFileName(name, format);
        worldText = WorldFileText(plotWidth, plotHeight, PlotMarginLeft, PlotMarginTop);
    }
    if (!SaveExportPicture(picture, format, name, world, worldText)) return false;
    // Changed only after the files were written. The driver prints these two as the pixel size of
    // the finished picture.
    BitmapXSize = plotWidth;
    BitmapYSize = plotHeight;
    return true;
}

// --- KML slices ----------------------------------------------------------------------------------------

namespace {

std::string real15(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%15.10f", std::isfinite(v) ? v : 0.0);
    return buf;
}

std::string hex2(int v)
{
    char buf[8];
    // Always two digits, so 10 gives "0A". The colour text below depends on that fixed width.
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

// (latitude, longitude) of a map pair, converted from UTM when asked.
void toDegrees(double& lat, double& lon)
{
    if (!KmlSlice.UtmToDegreeConversion) return;
    // The results go into separate variables, since lat and lon are still being passed as the
    // input of the same call.
    double la = 0.0, lo = 0.0;
    UTMToLatLon(KmlSlice.UtmZone, la, lo, lat, lon);
    lat = la, lon = lo;
}

// A pair that KML can place: finite degrees within the globe's ranges.
bool geographic(double lat, double lon)
{
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 && std::fabs(lon) <= 180.0;
}

// Coordinates in a length unit are local (or projected) positions, not degrees, unless the
// conversion from the UTM zone is asked for.
bool localLengthUnit()
{
    std::string unit = DistanceDimension;
    // toupper is only defined for values of an unsigned char, so characters above 127 are
    // converted first.
    for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Whole names are compared, so "Meter" matches but "m" does not. A unit that is not listed is
    // left to the range check on the coordinates.
    for (const char* length : {"METER", "CM", "MM", "KM", "INCH", "FOOT", "FEET", "MILE"})
        if (unit == length) return true;
    return false;
}

void refuseKmlCoordinates(const std::string& kmlFileName)
{
    // The length unit is named as the cause first. The general message covers values that are out
    // of range with or without the UTM conversion.
    if (localLengthUnit() && !KmlSlice.UtmToDegreeConversion)
        ShowErrorAbort("KML export " + kmlFileName + " not possible - its coordinates are in " +
                       std::string(DistanceDimension) + ", not in degrees; convert them with UtmToDegree and the UTM zone");
    else
        ShowErrorAbort("KML export " + kmlFileName +
                       " not possible - its coordinates are no geographic coordinates (latitude -90..90, longitude "
                       "-180..180)" + (KmlSlice.UtmToDegreeConversion ? " in the UTM zone " + KmlSlice.UtmZone : ""));
}

} // namespace

bool WriteSliceKml(const std::string& sliceFileName, const std::string& pictureFileName)
{
    RecordFile in;
    if (!in.openRead(sliceFileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort("error during opening inputfile " + sliceFileName);
        return false;
    }
    const std::string& outName = StepResultDataFilePath;
    // An empty zone and the text "zone" both count as no choice. The zone matters only when the
    // conversion is on.
    if (KmlSlice.UtmToDegreeConversion && (KmlSlice.UtmZone.empty() || KmlSlice.UtmZone == "zone")) {
        ShowErrorAbort("no valid UTM-zone chosen");
        return false;
    }
    // Local positions written as degrees would put the picture anywhere on the globe.
    bool placeable = !(localLengthUnit() && !KmlSlice.UtmToDegreeConversion);
    std::string k = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                    "<kml creator=\"QuodaxVezoRore\" xmlns=\"http://earth.google.com/kml/2.0\">\r\n"
                    "<Document>\r\n<name>" +
                    XmlTextUtf8(ExtractUpperFileName(outName)) + "</name>\r\n<Folder>\r\n";
    char scale[16];
    // The start value of IconSize, 5, gives the scale 0.250.
    std::snprintf(scale, sizeof scale, "%5.3f", KmlSlice.IconSize * 0.05);
    const int n = SamplesPerTrace, m = NumberOfTraces;
    // Takes the smaller of the header's trace count and what the data file holds, so a file
    // shorter than its header says is not read past its end.
    const std::int64_t records = std::min<std::int64_t>(m, in.size());
    double xMax = 0, xMin = 0, yMax = 0, yMin = 0;
    if (KmlSlice.UseTraceHeaderCoordinates)
        for (std::int64_t i = 0; i < records; ++i) {
            ReadTraceRecord(in, TraceSamples, 0);
            const double x = CurrentTraceHeader.ReceiverX, y = CurrentTraceHeader.ReceiverY;
            // The first record sets both limits. Starting from the zeros above would stretch the
            // box to the origin.
            if (i == 0) xMax = xMin = x, yMax = yMin = y;
            xMax = std::max(xMax, x), xMin = std::min(xMin, x), yMax = std::max(yMax, y), yMin = std::min(yMin, y);
        }
    ClearIOResult();
    if (KmlSlice.CreateBox == 0) {
        double a1, a2, b1, b2; // first range (larger, smaller), second range
        if (KmlSlice.UseTraceHeaderCoordinates) {
            a1 = xMax, a2 = xMin, b1 = yMax, b2 = yMin;
        } else {
            // The range runs from the first trace to the last, so m traces span m - 1 increments:
            // 21 traces at 0.5 from 10 end at 20.
            const double d0 = ProfileStartPosition, d1 = d0 + (m - 1) * double(TraceIncrement);
            const double t0 = StartTime, t1 = t0 + (n - 1) * double(TimeIncrement);
            const bool distanceFirst = KmlSlice.LatitudeCoordinate == 0;
            // Taking the larger and smaller end keeps north above south when an increment is
            // negative: from 10 with 21 traces at -0.5 the ends are 10 and 0, and north is 10.
            a1 = std::max(distanceFirst ? d0 : t0, distanceFirst ? d1 : t1);
            a2 = std::min(distanceFirst ? d0 : t0, distanceFirst ? d1 : t1);
            b1 = std::max(distanceFirst ? t0 : d0, distanceFirst ? t1 : d1);
            b2 = std::min(distanceFirst ? t0 : d0, distanceFirst ? t1 : d1);
        }
        // The two opposite corners are converted as pairs, north with east and south with west,
        // and the overlay is written without rotation.
        toDegrees(a1, b1);
        toDegrees(a2, b2);
        placeable = placeable && geographic(a1, b1) && geographic(a2, b2);
        k += "<GroundOverlay>\r\n<name>GroundOverlay.kml</name>\r\n<color>7fffffff</color>\r\n<drawOrder>1</drawOrder>\r\n"
             "<Icon>\r\n<href>" + XmlTextUtf8(pictureFileName) + "</href>\r\n<refreshMode>onInterval</refreshMode>\r\n"
             "<refreshInterval>86400</refreshInterval>\r\n<viewBoundScale>1.00</viewBoundScale>\r\n</Icon>\r\n"
             "<LatLonBox>\r\n<north>" + real15(a1) + "</north>\r\n<south>" + real15(a2) + "</south>\r\n<east>" +
             real15(b1) + "</east>\r\n<west>" + real15(b2) + "</west>\r\n<rotation>0</rotation>\r\n</LatLonBox>\r\n"
             "</GroundOverlay>\r\n";
    } else {
        // The pass over the trace headers may have moved the file position, so reading starts
        // again at the first record.
        in.seek(0);
        for (std::int64_t i = 1; i <= records; ++i) {
            ReadTraceRecord(in, TraceSamples, n);
            for (int s = 1; s <= n; ++s) {
                const float value = TraceSamples[std::size_t(s)];
                // Skipped samples get no placemark and are not checked for valid coordinates
                // either.
                if (KmlSlice.IgnoreZeroValues && value == 0.0f) continue;
                double x = (i - 1) * double(TraceIncrement) + ProfileStartPosition;
                double y = (s - 1) * double(TimeIncrement) + StartTime;
                // Samples of one trace then share the position of that trace's header.
                if (KmlSlice.UseTraceHeaderCoordinates) x = CurrentTraceHeader.ReceiverX, y = CurrentTraceHeader.ReceiverY;
                double lat = KmlSlice.LatitudeCoordinate == 0 ? x : y, lon = KmlSlice.LatitudeCoordinate == 0 ? y : x;
                toDegrees(lat, lon);
                // A single position outside the ranges is enough to refuse the whole document.
                placeable = placeable && geographic(lat, lon);
                const QColor c = DisplayTableColour(AmplitudeColourIndex(false, value, 0.0f, 0.0f) + 1);
                // KML wants longitude before latitude, and colours as alpha, blue, green, red: red
                // 255, green 128, blue 0 becomes FF0080FF.
                k += "<Placemark>\r\n<Point>\r\n<coordinates>" + real15(lon) + "," + real15(lat) +
                     "</coordinates>\r\n</Point>\r\n<Style>\r\n<IconStyle>\r\n<Icon>\r\n"
                     "<href>http://maps.google.com/mapfiles/kml/shapes/shaded_dot.png</href>\r\n</Icon>\r\n<color>FF" +
                     hex2(c.blue()) + hex2(c.green()) + hex2(c.red()) + "</color>\r\n<colorMode>normal</colorMode>\r\n"
                     "<scale>" + scale + "</scale>\r\n</IconStyle>\r\n<LabelStyle>\r\n<color>FFFFFFFF</color>\r\n"
                     "</LabelStyle>\r\n</Style>\r\n</Placemark>\r\n";
            }
        }
        ClearIOResult();
    }
    k += "</Folder>\r\n</Document>\r\n</kml>\r\n";
    in.close();
    // Refused before anything is written, so a document already there under this name stays as it
    // is.
    if (!placeable) {
        refuseKmlCoordinates(outName);
        return false;
    }
    std::string failure;
    if (!WriteFileAtomically(outName, k, &failure)) {
        ShowErrorAbort("error during writing outputfile " + outName + (failure.empty() ? "" : ": " + failure));
        return false;
    }
    return true;
}
