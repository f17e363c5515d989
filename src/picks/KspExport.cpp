/*
 * Turns picks into fixed-column text lines, one for each pick, in trace order. After the checks on
 * name, disk space and output file, each pick's trace header is read from the data file to place
 * the antennas. The travel time and antenna separation then give the depth, and KspAmplitudeClass
 * ranks the amplitude. The data file is opened with the record size of the current header, so that
 * header must belong to DataFileName.
 */
#include "picks/KspExport.h"

#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "base/TraceRecords.h"
#include "picks/PickSaveValues.h"
#include "display/PickSetOperations.h"
#include "picks/PickTextOutput.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>

namespace {

// resize cuts as well as pads, so an overlong text loses its end instead of pushing the later
// columns to the right.
std::string Padded(std::string text, std::size_t width)
{
    text.resize(width, ' ');
    return text;
}

} // namespace

// Scales |a| to steps of Reference / m, numbers them from 1, clips to 1..m and turns the order
// round. With m = 5 and Reference 100, amplitude 50 gives q = 2 + 1 = 3 and class 3; amplitude 100
// gives q = 6, clipped to 5, so class 1; amplitude 0 gives class 5.
int KspAmplitudeClass(float Amplitude, int ClassCount, float Reference)
{
    const int m = ClassCount;
    int q = 0;
    if (Reference > 0.0f) q = static_cast<int>(std::trunc(std::fabs(Amplitude) * float(m) / std::fabs(Reference))) + 1;
    if (q < 1) q = 1;
    if (q > m) q = m;
    return m - q + 1;
}

void WritePicksKsp(PickSet& Picks, bool& Error, const std::string& Name, const std::string& DataFileName,
                   bool UseTraceHeaderDistances, float& Velocity, const std::string& DirectionText,
                   const std::string& ObjectNumber, bool AirTrigger,
                   const std::function<void(const std::string&)>& ShowResult)
{
    if (Name.empty()) {
        ShowErrorAbort("file name not specified");
        Error = true;
        return;
    }
    const std::string path = NormalisePath(ProjectDirectory + "/ASCII/" + Name + ".KSP");
    ProjectDriveNumber = DriveNumberOf(path);
    Error = false;
    if (Velocity == 0.0f) Velocity = 0.13f;
    if (!EnoughDiskSpace(path, 102 * std::int64_t(Picks.Count()), CheckDiskSpaceSetting)) {
        Error = true;
        return;
    }
    PickTextFile out;
    if (ProjectDirectory.empty() || !out.Create(path)) {
        ShowErrorAbort("error during opening outputfile " + path);
        Error = true;
        return;
    }
    // Works on the caller's own set, so after the call Picks stands in the order of the written
    // lines.
    SortPicksByTraceNumber(false, Picks);
    const float v = Velocity * PickVelocityFactor();
    RecordFile data;
    std::vector<unsigned char> record(static_cast<std::size_t>(std::max(1, TraceRecordSize())));
    if (!data.openRead(DataFileName, record.size())) {
        ClearIOResult();
        ShowErrorAbort("error during opening file " + DataFileName);
        Error = true;
        return;
    }
    // Splits at the first comma: "top,left" gives direction "top" and position "left". Without a
    // comma the whole text is the direction and the position stays blank.
    const std::size_t comma = DirectionText.find(',');
    const std::string direction = Padded(DirectionText.substr(0, comma), 6);
    const std::string position = Padded(comma == std::string::npos ? std::string() : DirectionText.substr(comma + 1), 12);
    const std::string object = Padded(ObjectNumber, 8);
    for (const PickRecord& p : Picks.Records) {
        const float x = static_cast<float>(p.Distance), t = static_cast<float>(p.TravelTime), a = p.Amplitude;
        const int k = p.TraceNumber;
        // Trace numbers count from 1, file records from 0. A number outside the file or a short
        // read only clears the flag; the pick still gets its line.
        bool positioned = k >= 1 && k <= data.size();
        TraceHeader h{};
        if (positioned) {
            data.seek(k - 1);
            positioned = data.readRecord(record.data()) == record.size();
            if (positioned) TraceHeaderFromRecord(record.data(), h);
            ClearIOResult();
        }
        const int cls = KspAmplitudeClass(a, AmplitudeClassCount, ReferenceAmplitude);
        float w = ShotReceiverDistance, start = 0.0f, end = 0.0f, centre = 0.0f;
        if (positioned) {
            if (!UseTraceHeaderDistances) {
                start = x - 0.5f * w, end = x + 0.5f * w;
            } else {
                // Only the x coordinates enter here. Their difference replaces the file header's
                // separation, also in the depth below, while the centre stays the pick's own
                // distance.
                start = static_cast<float>(h.ShotX), end = static_cast<float>(h.ReceiverX);
                w = std::fabs(end - start);
            }
            centre = x;
        }
        float D = 0.0f;
        if (AirTrigger) {
            const float t1 = t - w / 0.221239f;
            D = (t1 * v) * (t1 * v) + 2.0f * w * t1 * v;
        } else {
            // With s = v t, the reflected path is s + w, so D = (s + w)^2 - w^2 and the depth is
            // half its root. For s = 2 and w = 3, D = 4 + 12 = 16 and the depth is 2.
            const float s = t * v;
            D = s * s + 2.0f * s * w;
        }
        // A pick earlier than the air-trigger correction can make D negative; it gets depth 0
        // instead of the NaN of a negative root.
        const float depth = D >= 0.0f ? 0.5f * std::sqrt(D) : 0.0f;
        std::string line = object;
        AppendFixedField(line, double(centre) * 0.1, 8, 2);
        // nearbyint rounds halves to the even number by default: start 95 and end 105 become 9.5
        // and 10.5, and both print as 10.
        line += Padded(std::to_string(static_cast<long long>(std::nearbyint(start / 10.0f))) + "/" +
                           std::to_string(static_cast<long long>(std::nearbyint(end / 10.0f))),
                       32);
        line += std::string(8, ' ');
        line += direction + position;
        AppendFixedField(line, double(w), 8, 2);
        AppendFixedField(line, double(t) * 0.001, 8, 2);
        AppendFixedField(line, double(depth), 10, 3);
        AppendIntField(line, cls, 2);
        AppendIntField(line, p.PickCode, 5);
        out.WriteLine(line);
    }
    data.close();
    ClearIOResult();
    if (!out.Finish()) {
        ShowErrorAbort("error during writing outputfile " + path);
        Error = true;
        return;
    }
    if (ShowResult) ShowResult(path);
}
