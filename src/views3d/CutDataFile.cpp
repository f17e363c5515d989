#include "views3d/CutDataFile.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "platform/AtomicFile.h"
#include "base/ProjectDirectory.h"
#include "state/HeaderFile.h"
#include "base/TextNumbers.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "display/ColourMapping.h"
#include "output/AsciiExport.h"
#include "output/BitmapExport.h"
#include "output/ExportOptions.h"
#include "platform/ImageOperations.h"
#include "platform/MessageDialogs.h"
#include "platform/WaitCursor.h"
#include "state/PlotSettings.h"
#include "views3d/HeaderValues.h"
#include "views3d/View3DFileChoice.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>
#include <vector>

namespace {

// The header values the cut file borrows, put back exactly when it is written.
struct BorrowedHeader {
    int traces = NumberOfTraces;
    std::uint16_t samples = SamplesPerTrace;
    float traceIncrement = TraceIncrement, timeIncrement = TimeIncrement;
    double startTime = StartTime;
    int format = SampleFormat;
    Str20 direction = ProfileDirection, constant = ProfileConstantAxis;
    double xStart = XStart, yStart = YStart;
    void restore() const
    {
        NumberOfTraces = traces;
        SamplesPerTrace = samples;
        TraceIncrement = traceIncrement;
        TimeIncrement = timeIncrement;
        StartTime = startTime;
        SampleFormat = format;
        ProfileDirection = direction;
        ProfileConstantAxis = constant;
        XStart = xStart;
        YStart = yStart;
    }
};

enum class CutFrame { XCut, Lateral, TimeSlice };

CutFrame frameOfCut()
{
    const bool snapshots = std::string(DataTypeText).rfind("FD-Snapshots", 0) == 0;
    if (View3DXCuts) return CutFrame::XCut;
    if ((View3DYCuts && !snapshots) || (View3DSlices && snapshots)) return CutFrame::Lateral;
    return CutFrame::TimeSlice;
}

// Column c refined into out[1..rows x fy]: each row followed by fy - 1 values blended
// towards the next row, the last row repeated.
void refineColumn(const View3DCutGrid& grid, int c, int rows, int fy, std::vector<float>& out)
{
    const int last = std::min(rows, View3DCutGrid::Size);
    for (int r = 1; r <= last; ++r) {
        const std::int32_t v = grid(c, r);
        const std::int32_t next = r < last ? grid(c, r + 1) : v;
        for (int q = 1; q <= fy; ++q) {
            const auto k = static_cast<std::size_t>((r - 1) * fy + q);
            if (k >= out.size()) return;
            out[k] = r == last ? static_cast<float>(v)
                               : static_cast<float>(v) + static_cast<float>((next - v) * (q - 1)) / static_cast<float>(fy);
        }
    }
}

} // namespace

bool WriteCutAsDataFile(const View3DCutGrid& Grid, const std::string& Readout)
{
    const BorrowedHeader borrowed;
    const int fx = std::max(SliceRefineFactors[0], 1), fy = std::max(SliceRefineFactors[1], 1);
    const CutFrame frame = frameOfCut();
    const double position = View3DWindowCutPosition[1];
    const int columns = std::max(View3DColumns, 0), rows = std::clamp(View3DRows, 0, View3DCutGrid::Size);
    NumberOfTraces = columns > 0 ? columns * fx - (fx - 1) : 0;
    SamplesPerTrace = static_cast<std::uint16_t>(std::min(rows * fy, static_cast<int>(MaxSamplesPerTrace)));
    TraceIncrement = static_cast<float>(View3DXIncrement / fx);
    TimeIncrement = static_cast<float>(View3DYIncrement / fy);
    StartTime = View3DYOrigin;
    const double along = View3DXOrigin, alongEnd = View3DXOrigin + (NumberOfTraces - 1) * static_cast<double>(TraceIncrement);
    switch (frame) {
    case CutFrame::XCut:
        DataType = 0;
        ProfileDirection = "Y";
        ProfileConstantAxis = "X";
        XStart = XEnd = position;
        YStart = along;
        YEnd = alongEnd;
        break;
    case CutFrame::Lateral:
        DataType = 0;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        XStart = along;
        XEnd = alongEnd;
        YStart = YEnd = position;
        ZStart = ZEnd = 0.0;
        break;
    case CutFrame::TimeSlice:
        DataType = 4;
        ProfileDirection = "X";
        ProfileConstantAxis = "Z";
        XStart = along;
        XEnd = alongEnd;
        YStart = YEnd = 0.0;
        ZStart = ZEnd = position;
        break;
    }
    for (int line = 7; line <= 12; ++line) {
        const auto from = static_cast<std::size_t>((line - 7) * 20);
        CommentLines[static_cast<std::size_t>(line)] = from < Readout.size() ? Readout.substr(from, 20) : std::string();
    }

    const std::string data = StepResultDataFilePath, header = StepResultParameterFilePath;
    const std::string headerWork = ReplacementFileName(header);
    bool written = false;
    {
        StepResultParameterFilePath = headerWork;
        const bool headerWritten = WriteParameterFile(false);
        StepResultParameterFilePath = header;
        ProjectDriveNumber = DriveNumberOf(data);
        ReplacementOutput out(data);
        if (headerWritten && out.create(static_cast<std::size_t>(TraceRecordSize()))) {
            out.file.setWriteBuffer(8u << 20);
            const int n = SamplesPerTrace;
            std::vector<float> A(static_cast<std::size_t>(MaxSamplesPerTrace) + 1, 0.0f), B(A.size(), 0.0f);
            const auto samples = std::make_unique<FilterArray>();
            samples->fill(0.0f);
            bool failed = false;
            int s = 0;
            for (int t = 1; t <= NumberOfTraces && !failed; ++t) {
                auto& h = CurrentTraceHeader;
                h.TraceNumber = h.EnsembleNo = t;
                h.SamplesInTrace = n;
                h.FieldRecordNo = h.ExtraInt1 = h.ExtraInt2 = h.ExtraInt3 = 0;
                h.TimeDelay = 0.0f;
                const double step = (t - 1) * static_cast<double>(TraceIncrement);
                h.ShotX = frame == CutFrame::XCut ? XStart : XStart + step;
                h.ShotY = frame == CutFrame::XCut ? YStart + step : frame == CutFrame::Lateral ? YStart : 0.0;
                h.ShotZ = frame == CutFrame::TimeSlice ? ZStart : 0.0;
                h.Distance = frame == CutFrame::XCut ? h.ShotY : h.ShotX;
                h.ReceiverX = h.CMPX = h.ShotX;
                h.ReceiverY = h.CMPY = h.ShotY;
                h.ReceiverZ = h.ShotZ;
                if (s % fx == 0) {
                    const int c = (t + fx - 1) / fx;
                    if (c >= 1 && c <= View3DCutGrid::Size && rows > 0) {
                        refineColumn(Grid, c, rows, fy, A);
                        if (c < View3DCutGrid::Size) refineColumn(Grid, c + 1, rows, fy, B);
                    }
                    s = 0;
                }
                for (int k = 1; k <= n; ++k)
                    (*samples)[static_cast<std::size_t>(k)] =
                        A[static_cast<std::size_t>(k)] +
                        (B[static_cast<std::size_t>(k)] - A[static_cast<std::size_t>(k)]) * static_cast<float>(s) /
                            static_cast<float>(fx);
                ++s;
                WriteTraceRecord(out.file, *samples, h, n, data, 0, failed);
            }
            TraceWriteError = failed;
            written = !failed && out.finish() && out.commitWithHeader(headerWork, header);
            if (!failed && !written) ShowErrorAbort("error during writing outputdata file " + data);
        }
    }
    std::error_code ec;
    if (!written) std::filesystem::remove(headerWork, ec);
    ClearIOResult();
    borrowed.restore();
    return written;
}

std::string CutExportStem(bool Limit76)
{
    std::string name = ExtractUpperFileName(Volume3DFileName[1]);
    RemoveExtension(name);
    if (Limit76 && name.size() + View3DCutLabel.size() + 1 > 76)
        name = name.substr(0, static_cast<std::size_t>(std::max<std::ptrdiff_t>(
                                  75 - static_cast<std::ptrdiff_t>(View3DCutLabel.size()), 0)));
    std::string stem = name + "_" + View3DCutLabel;
    ReplaceSeparatorsWithUnderscore(stem);
    // No blanks in a file name ("x: 12.5" gives x_12_5): scripts and map programs take them apart.
    std::erase(stem, ' ');
    return stem;
}

std::string View3DProjectDirectory()
{
    std::string shown;
    if (Volume3DFromSingleFile && !Volume3DFileName[1].empty())
        shown = std::filesystem::path(Volume3DFileName[1]).parent_path().string();
    else if (!Volume3DFromSingleFile && !InputFileDirectory.empty())
        shown = InputFileDirectory;
    return ProjectDirectoryOfShown(shown);
}

bool MakeExportFolder(const std::string& Folder)
{
    const std::string path = View3DProjectDirectory() + "/" + Folder;
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return true;
    std::filesystem::create_directories(path, ec);
    if (!ec && std::filesystem::is_directory(path, ec)) return true;
    ShowErrorAbort("error during creating folder " + path + (ec ? " - " + ec.message() : std::string()));
    return false;
}

QImage CutOverlayPicture(int LatitudeCoordinate)
{
    const int columns = std::clamp(View3DColumns, 0, View3DCutGrid::Size);
    const int rows = std::clamp(View3DRows, 0, View3DCutGrid::Size);
    if (columns <= 0 || rows <= 0) return QImage();
    // The latitude runs up the picture, the longitude to the right; each grows with its index
    // when its increment is positive.
    const bool latitudeAlongColumns = LatitudeCoordinate == 0;
    const int across = latitudeAlongColumns ? rows : columns, up = latitudeAlongColumns ? columns : rows;
    const bool upGrows = (latitudeAlongColumns ? View3DXIncrement : View3DYIncrement) >= 0;
    const bool acrossGrows = (latitudeAlongColumns ? View3DYIncrement : View3DXIncrement) >= 0;
    QImage picture(across, up, QImage::Format_RGB32);
    for (int v = 0; v < up; ++v)
        for (int u = 0; u < across; ++u) {
            const int i = acrossGrows ? u + 1 : across - u; // index along the longitude
            const int j = upGrows ? up - v : v + 1;         // index along the latitude
            const int c = latitudeAlongColumns ? j : i, r = latitudeAlongColumns ? i : j;
            const float value = static_cast<float>(View3DSlice(c, r));
            picture.setPixel(u, v, DisplayTableColour(AmplitudeColourIndex(false, value, 0.0f, 0.0f) + 1).rgb());
        }
    return picture;
}

bool ExportSliceAsDataFile(const std::string& Readout, std::string* DataFile, int* Traces)
{
    const WaitCursor hourglass;
    const std::string project = View3DProjectDirectory();
    if (!MakeExportFolder("ROHDATA")) return false;
    const ProgramHeaderValues kept;
    const std::string data = StepResultDataFilePath, header = StepResultParameterFilePath;
    SliceRefineFactors = {1, 1};
    const std::string stem = CutExportStem(true);
    StepResultDataFilePath = project + "/ROHDATA/" + stem + ".DAT";
    StepResultParameterFilePath = project + "/ROHDATA/" + stem + ".PAR";
    const bool written = WriteCutAsDataFile(View3DSlice, Readout);
    // One trace per column (refine factor 1).
    if (DataFile) *DataFile = StepResultDataFilePath;
    if (Traces) *Traces = written ? std::max(View3DColumns, 0) : 0;
    StepResultDataFilePath = data;
    StepResultParameterFilePath = header;
    kept.restore();
    return written;
}

bool ExportSliceAscii(bool Kml, const std::string& Readout, std::vector<std::string>* Written)
{
    const WaitCursor hourglass;
    const std::string project = View3DProjectDirectory();
    const std::string stem = CutExportStem(false);
    if (Kml && !View3DDistanceAxes) {
        ShowErrorAbort("KML export of " + stem + " not possible - only a cut with two map coordinates (a time slice) "
                       "can be placed on a map");
        return false;
    }
    if (!MakeExportFolder("ASCII")) return false;
    SaveFileHeaderValues();
    const ProgramHeaderValues kept;
    const std::string data = StepResultDataFilePath, header = StepResultParameterFilePath;
    const std::string parameter = ParameterFilePath, second = SecondParameterFilePath;
    const int sorting = AsciiGrdSortingItem;
    SliceRefineFactors = {1, 1};
    // The work pair serves the conversion only; it is this export's own (a link or file of
    // another run never meets it) and goes when the export ends, however.
    const std::string work = UniqueWorkName(project + "/DUMMYDAT-", ".DAT"), workHeader = DataFilePairRule(work);
    const ScopedFileRemoval removeWorkPair{work, workHeader};
    StepResultDataFilePath = work;
    StepResultParameterFilePath = workHeader;
    bool written = WriteCutAsDataFile(View3DSlice, Readout);
    if (written) {
        const std::string folder = project + "/ASCII/";
        StepResultDataFilePath = folder + stem + (Kml ? ".KML" : ".GRD");
        AsciiGrdSortingItem = 1;
        ParameterFilePath = SecondParameterFilePath = workHeader;
        ReadParameterFile(1, 1, 0);
        if (ParameterReadFailed) {
            if (!ShowParameterReadErrors) ShowErrorAbort("error during reading parameterfile " + workHeader);
            written = false;
        } else if (Kml) {
            // The overlay's picture is the cut itself, written beside the document under the
            // name the document gives it.
            const std::string pictureName = stem + "_overlay.png";
            const std::string kml = StepResultDataFilePath;
            written = WriteSliceKml(work, pictureName);
            if (written) {
                std::string failure;
                if (!SaveImageByExtension(CutOverlayPicture(KmlSlice.LatitudeCoordinate), folder + pictureName, &failure)) {
                    ShowErrorAbort("error during writing image file " + folder + pictureName + " - " + failure);
                    std::error_code ec;
                    std::filesystem::remove(kml, ec);
                    written = false;
                }
            }
            if (written && Written) *Written = {kml, folder + pictureName};
        } else {
            written = ExportAsciiFormat(work, AsciiModeSurfer);
            if (written && Written) *Written = {StepResultDataFilePath};
        }
    }
    StepResultDataFilePath = data;
    StepResultParameterFilePath = header;
    ParameterFilePath = parameter;
    SecondParameterFilePath = second;
    AsciiGrdSortingItem = sorting;
    RestoreFileHeaderValues();
    kept.restore();
    return written;
}
