#include "picks/AsciiPickExport.h"

#include "base/FileNames.h"
#include "base/SampleNumbers.h"
#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "base/Units.h"
#include "headers/ShotGeometryFile.h"
#include "picks/FreeAsciiLayout.h"
#include "picks/PickSaveValues.h"
#include "display/PickSetOperations.h"
#include "picks/PickTextOutput.h"
#include "picks/ThreeComponent.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

std::string BareOutputName(const std::string& Name)
{
    std::string name = Name;
    const std::size_t sep = name.find_last_of("/\\");
    if (sep != std::string::npos) name = name.substr(sep + 1);
    RemoveExtension(name);
    return name;
}

std::string UpperDataFileName(const std::string& path)
{
    return ExtractUpperFileName(path);
}

// The trace-header values of the picks' traces, read from the data file.
class TraceHeaderSource {
public:
    bool Open(const std::string& name)
    {
        record_.resize(static_cast<std::size_t>(TraceRecordSize()));
        name_ = name;
        const bool ok = file_.openRead(name, record_.size());
        ClearIOResult();
        return ok;
    }
    // Coordinates and time of trace t; zeros when it cannot be read.
    void Fill(int t, PickLineSource& S)
    {
        S.FromHeader = true;
        S.ShotX = S.ShotY = S.ShotZ = S.ReceiverX = S.ReceiverY = S.ReceiverZ = S.AcquisitionSeconds = 0;
        if (t < 1 || !file_.isOpen() || t > file_.size()) return;
        file_.seek(t - 1);
        if (file_.readRecord(record_.data()) != record_.size()) {
            ClearIOResult();
            return;
        }
        TraceHeader h{};
        TraceHeaderFromRecord(record_.data(), h);
        S.ShotX = h.ShotX, S.ShotY = h.ShotY, S.ShotZ = h.ShotZ;
        S.ReceiverX = h.ReceiverX, S.ReceiverY = h.ReceiverY, S.ReceiverZ = h.ReceiverZ;
        S.AcquisitionSeconds = h.TimeCollect;
    }
    // The polarisation angle of trace t at the sample of time.
    double Angle(int t, double time)
    {
        if (t < 1 || !file_.isOpen() || t > file_.size() || !(TimeIncrement > 0.0f)) return 0.0;
        file_.seek(t - 1);
        if (file_.readRecord(record_.data()) != record_.size()) {
            ClearIOResult();
            return 0.0;
        }
        TraceHeader h{};
        TraceHeaderFromRecord(record_.data(), h);
        std::vector<float> angle, measure;
        ComputeTracePolarization(name_, &file_, ExportPolarizationWindow, t, int(h.FieldRecordNo), angle, measure,
                                 false, ExportPolarizationChoice);
        const long sample = ClippedSampleNumber((time - StartTime) / TimeIncrement, 0, static_cast<int>(angle.size()));
        return sample >= 1 && sample < long(angle.size()) ? double(angle[std::size_t(sample)]) : 0.0;
    }
    void Close() { file_.close(), ClearIOResult(); }

private:
    RecordFile file_;
    std::string name_;
    std::vector<unsigned char> record_;
};

} // namespace

std::string AsciiPickOutputFile(int Format, const std::string& Name, const std::string& OutputPath)
{
    const std::string name = BareOutputName(Name);
    switch (Format) {
    case AsciiTomography2D:
    case AsciiTomography3D: return NormalisePath(ProjectDirectory + "/ASCII/" + name + ".TOM");
    case AsciiGeoTom: return NormalisePath(ProjectDirectory + "/ASCII/" + name + ".3DD");
    case AsciiPickDifference: return FolderFile(OutputPath, name + ".PCK");
    default: return NormalisePath(ProjectDirectory + "/ASCII/" + name + ".PCK");
    }
}

std::string ExportPickLine(const PickSet& Picks, int index, const AsciiPickExport& E, const PickLineSource& S,
                           double Velocity)
{
    const PickRecord& p = Picks.Pick(index);
    const int format = E.Format;
    double X = p.Distance, Y = E.ProfileConstant;
    if (PickSaveValues.ExchangeDirAndConst) std::swap(X, Y);
    const double timeFactor = format == AsciiTomography2D || format == AsciiTomography3D ? TimeUnitToMajorFactor() : 1.0;
    const double time = p.TravelTime * timeFactor;
    const double velocity = PickSaveValues.UsePickVelocitiesAsciiColums ? double(p.Velocity) : Velocity;
    const double depth = E.Depths && format != AsciiTomography2D ? time * 0.5 * velocity : 0.0;
    const double amplitude =
        E.Amplitudes || format == AsciiTomography2D || format == AsciiTomography3D || format == AsciiGeoTom
            ? double(p.Amplitude) : 0.0;
    const int code = p.PickCode;
    double sx = p.ShotX, sy = p.ShotY, sz = p.ShotZ, rx = p.ReceiverX, ry = p.ReceiverY, rz = p.ReceiverZ;
    if (S.FromHeader) sx = S.ShotX, sy = S.ShotY, sz = S.ShotZ, rx = S.ReceiverX, ry = S.ReceiverY, rz = S.ReceiverZ;

    std::string l;
    auto s = [&l](double v) { AppendStandardField(l, v); };
    auto f = [&l](double v, int w, int d) { AppendFixedField(l, v, w, d); };
    auto n = [&l](std::int64_t v, int w) { AppendIntField(l, v, w); };
    auto blank = [&l] { l += ' '; };
    auto tomographyValue = [&] {
        if (E.TomographyValue == 1) l += ScientificText23(amplitude);
        else s(time);
    };

    switch (format) {
    case AsciiTomography2D:
        tomographyValue();
        n(code, 10), s(sx), s(sy), s(rx), s(ry);
        break;
    case AsciiTomography3D:
        tomographyValue();
        n(code, 10), s(sx), s(sy), s(sz), s(rx), s(ry), s(rz);
        break;
    case AsciiGeoTom: {
        const double value = E.TomographyValue == 1 ? amplitude : p.TravelTime;
        n(index, 5), s(sx);
        if (E.YOnZ) s(0.0), s(sy), s(rx), s(0.0), s(ry);
        else s(sy), s(sz), s(rx), s(ry), s(rz);
        s(value);
        break;
    }
    case AsciiPickDifference: {
        const PickRecord& q = Picks.Pick(index - 1);
        const double dt = std::fabs(p.TravelTime - q.TravelTime);
        s(X), s(std::fabs(p.Distance - q.Distance)), s(dt * 0.5 * velocity), s(dt), s(q.TravelTime), s(p.TravelTime);
        n(code, 10);
        if (E.ReceiverCoordinates) s(rx), blank(), s(ry), blank(), s(rz);
        else if (E.ShotReceiverCoordinates) {
            s(sx), blank(), s(sy), blank(), s(sz), blank(), s(rx), blank(), s(ry), blank(), s(rz);
        }
        break;
    }
    default: { // columns
        if (E.DataFileNames) l += S.FileName + " ";
        if (E.TraceNumbers) n(p.TraceNumber, 6), blank();
        const auto coordinates = [&](bool shot) {
            if (shot) s(sx), blank(), s(sy), blank(), s(sz), blank();
            s(rx), blank(), s(ry), blank(), s(rz), blank();
        };
        if (E.SeveralFiles) {
            f(time, 12, 6), blank(), f(depth, 10, 4), blank(), s(amplitude), blank();
            s(sx), blank(), s(sy), blank(), s(sz), blank(), s(rx), blank(), s(ry), blank(), s(rz);
            if (E.PickCodes) n(code, 8);
        } else if (E.AcquisitionTimes) {
            f(X, 10, 3), blank(), f(Y, 10, 3), blank();
            coordinates(true);
            f(time, 12, 6), blank(), f(depth, 10, 4), blank(), s(amplitude), blank();
            int days = 0, hours = 0, minutes = 0, seconds = 0, hundredths = 0;
            DecodeHundredthsTime(static_cast<std::int32_t>(std::nearbyint(S.AcquisitionSeconds * 100.0)), days, hours,
                                 minutes, seconds, hundredths);
            n(days, 3), blank(), n(hours, 3), blank(), n(minutes, 3), blank(), n(seconds, 3), blank(), n(hundredths, 3);
            if (E.PickCodes) n(code, 8);
        } else if (E.ShotReceiverCoordinates || E.ReceiverCoordinates) {
            f(X, 10, 3), blank(), f(Y, 10, 3), blank();
            coordinates(E.ShotReceiverCoordinates);
            f(time, 12, 6), blank(), f(depth, 10, 4), blank(), f(amplitude, 12, 5);
            if (E.PickCodes) n(code, 8);
        } else {
            f(X, 10, 3), blank(), f(Y, 10, 3), blank(), f(time, 12, 6), blank(), f(depth, 10, 4), blank();
            f(amplitude, 10, 2);
            if (E.Angles) f(S.Angle, 10, 2), n(code, 8);
            else if (E.PickCodes) n(code, 8);
        }
        break;
    }
    }
    return l;
}

void ExportPicksAscii(PickSet& Picks, bool& Error, const AsciiPickExport& E)
{
    Error = true;
    const Str20 keptDistance = DistanceDimension, keptTime = TimeDimension;
    const std::string name = BareOutputName(E.Name);
    if (name.empty()) {
        ShowErrorAbort("file name not specified");
        return;
    }
    const int nth = E.NthPick < 1 ? 1 : E.NthPick;
    const int format = E.Format;

    // Several files: their picks in CodePicks, with the running count and data-file name of each.
    struct FilePart {
        int EndCount;
        std::string DataFileName;
    };
    std::vector<FilePart> parts;
    PickSet& set = E.SeveralFiles ? CodePicks : Picks;
    float velocityFactor = 1.0f;
    if (E.SeveralFiles) {
        CodePicks.Clear();
        const int count = std::min<int>(E.FileCount, static_cast<int>(PickFileNameTable.size()));
        bool first = true;
        for (int k = 1; k <= count; ++k) {
            std::string& entry = PickFileNameTable[std::size_t(k - 1)];
            bool failed = false;
            PickFileReading reading;
            reading.Replace = false;
            ReadPickFile(CodePicks, failed, NormalisePath(ProjectDirectory + "/LINEDATA/" + entry), reading);
            if (failed) continue; // reported by the reader with the file's name; the others go on
            entry = CodePicks.Header.DataFileName.Get();
            parts.push_back({CodePicks.Count(), entry});
            if (first) {
                DistanceDimension = CodePicks.Header.DistanceDimension.Get();
                TimeDimension = CodePicks.Header.TimeDimension.Get();
                velocityFactor = PickVelocityFactor();
                first = false;
            }
        }
        DistanceDimension = keptDistance, TimeDimension = keptTime;
    } else {
        velocityFactor = PickVelocityFactor();
    }
    const double velocity = double(E.Velocity) * double(velocityFactor);

    const std::string path = AsciiPickOutputFile(format, name, E.OutputPath);
    std::int64_t perLine = 56;
    if (format == AsciiTomography2D) perLine = 48;
    else {
        if (E.ReceiverCoordinates || E.ShotReceiverCoordinates || E.AcquisitionTimes || E.SeveralFiles) perLine = 100;
        if (E.AcquisitionTimes) perLine += 16;
        if (E.PickCodes) perLine += 8;
    }
    auto cleanUp = [&] {
        if (E.SeveralFiles) CodePicks.Clear();
    };
    if (!EnoughDiskSpace(path, std::int64_t(set.Count()) * perLine, CheckDiskSpaceSetting)) {
        cleanUp();
        return;
    }
    PickTextFile out;
    if ((format != AsciiPickDifference && ProjectDirectory.empty()) || !out.Create(path)) {
        ShowErrorAbort("error during opening pick file " + path);
        cleanUp();
        return;
    }
    if (!E.SeveralFiles && E.Sort) SortPicksByTraceNumber(false, Picks);

    const bool fromHeader = !E.SeveralFiles && format != AsciiTomography3D && format != AsciiGeoTom &&
                            (format == AsciiTomography2D || E.ReceiverCoordinates || E.ShotReceiverCoordinates ||
                             E.AcquisitionTimes || E.Angles);
    TraceHeaderSource headers;
    const bool needFile = E.ReceiverCoordinates || E.ShotReceiverCoordinates || E.AcquisitionTimes || E.Angles ||
                          format == AsciiTomography2D;
    if (needFile && !headers.Open(E.DataFile)) {
        ShowErrorAbort("error during opening file " + E.DataFile);
        cleanUp();
        return;
    }

    const std::string ownFileName = UpperDataFileName(E.DataFile);
    std::size_t part = 0;
    PickLineSource source;
    source.FileName = ownFileName;
    for (int i = 1; i <= set.Count(); ++i) {
        if (E.SeveralFiles) {
            while (part < parts.size() && parts[part].EndCount < i) ++part;
            source.FileName = part < parts.size() ? parts[part].DataFileName : std::string();
        }
        bool write = true;
        if (format == AsciiPickDifference) write = i % 2 == 0;
        else if (format == AsciiColumns || (format == AsciiFreeFormat && !E.SeveralFiles)) write = i % nth == 0;
        if (!write) continue;
        if (format == AsciiFreeFormat) {
            out.WriteLine(FreeAsciiPickLine(set.Pick(i), E.ProfileConstant, static_cast<float>(velocity), source.FileName));
            continue;
        }
        const PickRecord& p = set.Pick(i);
        if (fromHeader) headers.Fill(p.TraceNumber, source);
        if (E.Angles && !E.SeveralFiles) source.Angle = headers.Angle(p.TraceNumber, p.TravelTime);
        out.WriteLine(ExportPickLine(set, i, E, source, velocity));
    }
    headers.Close();
    cleanUp();
    if (!out.Finish()) {
        ShowErrorAbort("error during writing pick file " + path);
        return;
    }
    if (E.ShowResult) E.ShowResult(path);
    Error = false;
}
