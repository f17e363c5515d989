/*
 * Rewrites the trace headers of a data file, either to number the ensembles or to project shots
 * and receivers onto a plane. Both jobs pass a callback to one helper, which reads each trace in
 * file order, lets the callback change its header and writes it to a work file. The numbering
 * callback keeps its counter between traces, so it depends on that order.
 */
#include "headers/EnsembleNumbering.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "base/TraceHelpers.h"
#include "headers/WorkFileRewrite.h"
#include "platform/MessageDialogs.h"
#include "state/GlobalSettings.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// Reads the header of FileName, then runs `change` over every trace through the work file,
// which replaces the data file once it is complete.
void RewriteEveryTrace(const std::string& FileName, bool& Failed,
                       const std::function<void(std::int64_t i, std::int64_t traces, TraceHeader& h)>& change)
{
    // Set first, so that each early return reports failure; it is cleared after finish has
    // succeeded.
    Failed = true;
    if (!ReadHeaderOfDataFile(FileName)) return;  // reported by the header reader
    WorkFileRewrite rewrite;
    if (!rewrite.begin(FileName)) return;
    const std::int64_t traces = rewrite.traces();
    std::vector<unsigned char> record;
    TraceHeader h{};
    std::int64_t done = 0;
    for (std::int64_t i = 1; i <= traces; ++i) {
        // A failed read ends the loop but still reaches finish, which gets the number of traces
        // written; a failed write returns without finish. Reading counts from 0, the callback from
        // 1.
        if (!rewrite.read(i - 1, record, h)) break;
        change(i, rewrite.records(), h);
        if (!rewrite.write(record, h)) return;
        done = i;
    }
    if (!rewrite.finish(done)) return;
    Failed = false;
}

// Equal coordinates give 0, so the projection does not move the ends along that axis.
float Sign(float v) { return v > 0 ? 1.0f : v < 0 ? -1.0f : 0.0f; }

} // namespace

void NextThreeComponentEnsemble(int i, int& Counter, std::int32_t& FieldRecordNo)
{
    // Traces 1 to 6 get components 1, 2, 3, 1, 2, 3 and, from a counter of 0, ensembles 1, 1, 1,
    // 2, 2, 2. Call it once per trace, starting at 1.
    FieldRecordNo = (i - 1) % 3 + 1;
    if ((i - 1) % 3 == 0) ++Counter;
}

void NumberEnsembles(const std::string& FileName, EnsembleRule Rule, int TracesPerEnsemble, bool threeComponents,
                     bool& Failed)
{
    // Keeps the modulo below from dividing by zero; three-component numbering uses neither the
    // rule nor this count.
    if (!threeComponents && Rule == EnsembleRule::Equidistant && TracesPerEnsemble < 1) {
        ShowErrorAbort("nr. traces must be at least 1");
        Failed = true;
        return;
    }
    // Under the marker rules, traces before the first matching marker keep ensemble 0.
    int c = 0;
    RewriteEveryTrace(FileName, Failed, [&](std::int64_t i, std::int64_t records, TraceHeader& h) {
        const int marker = h.Marker;
        // A marker on the last trace opens no ensemble, which would hold that trace alone.
        const bool last = i >= records;
        if (threeComponents) {
            std::int32_t component = 0;
            NextThreeComponentEnsemble(static_cast<int>(i), c, component);
            h.FieldRecordNo = component;
        } else if (Rule == EnsembleRule::ConstructionChangeMarkers && marker >= 101 && !last) {
            std::string text;
            ReadCommentText(text, marker);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            if (text == CommentMarkerText) ++c;
        } else if (Rule == EnsembleRule::CommentMarkers && marker >= 101 && !last) {
            ++c;
        } else if (Rule == EnsembleRule::DistanceMarkers && marker >= 1 && marker <= 100 && !last) {
            ++c;
        } else if (Rule == EnsembleRule::Equidistant && (i - 1) % TracesPerEnsemble == 0) {
            // With 4 traces per ensemble, traces 1, 5 and 9 start ensembles 1, 2 and 3.
            ++c;
        }
        // Assigned after the count, so a marked trace belongs to the ensemble it opens.
        h.EnsembleNo = c;
    });
}

void ProjectShotReceiverOntoPlane(double& ShotX, double& ShotY, double& ShotZ, double& ReceiverX, double& ReceiverY,
                                  double& ReceiverZ, int Mode)
{
    // Other modes leave the positions unchanged.
    if (Mode != 1 && Mode != 2) return;
    float sx = static_cast<float>(ShotX), sy = static_cast<float>(ShotY), sz = static_cast<float>(ShotZ);
    float rx = static_cast<float>(ReceiverX), ry = static_cast<float>(ReceiverY), rz = static_cast<float>(ReceiverZ);
    const float dx = sx - rx, dy = sy - ry, dz = sz - rz;
    const float L = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float sigmaX = Sign(dx);
    // The coordinate kept besides x: y for mode 1, z for mode 2.
    const float dk = Mode == 1 ? dy : dz;
    const float H = std::sqrt(dx * dx + dk * dk);
    // Each end moves outward by half the length lost in the plane, which keeps distance and
    // midpoint. Mode 1 with shot (3, 0, 4) and receiver (0, 0, 0): L = 5, H = 3, h = 1, so x
    // becomes 4 and -1, again 5 apart around 1.5.
    const float h = (L - H) * 0.5f;
    // The case dx = 0 avoids a division by zero; the whole shift then goes to the other
    // coordinate.
    const float a = dx == 0 ? static_cast<float>(M_PI / 2) : std::atan(std::fabs(dk) / std::fabs(dx));
    const float sigmaK = Sign(dk);
    sx += std::cos(a) * h * sigmaX;
    rx -= std::cos(a) * h * sigmaX;
    if (Mode == 1) {
        sy += std::sin(a) * h * sigmaK;
        ry -= std::sin(a) * h * sigmaK;
        sz = 0, rz = 0;
    } else {
        sz += std::sin(a) * h * sigmaK;
        rz -= std::sin(a) * h * sigmaK;
        sy = 0, ry = 0;
    }
    ShotX = sx, ShotY = sy, ShotZ = sz;
    ReceiverX = rx, ReceiverY = ry, ReceiverZ = rz;
}

bool ConfirmProjectionOntoPlane(int Mode)
{
    const std::string question = Mode == 2 ? "you want to project the y-coordinates onto the xz-plane"
                                           : "you want to project the z-coordinates onto the xy-plane";
    return ShowMessageDialog(MessageKind::Confirmation, question, mbOK | mbCancel) == mbOK;
}

void ProjectTracesOntoPlane(const std::string& FileName, int Mode, bool& Failed, bool Ask)
{
    Failed = true;
    // Read before asking, so that no question appears for an unreadable file.
    if (!ReadHeaderOfDataFile(FileName)) return;  // reported by the header reader
    // Cancel leaves Failed true and the file untouched.
    if (Ask && !ConfirmProjectionOntoPlane(Mode)) return;
    RewriteEveryTrace(FileName, Failed, [&](std::int64_t, std::int64_t, TraceHeader& h) {
        double sx = h.ShotX, sy = h.ShotY, sz = h.ShotZ, rx = h.ReceiverX, ry = h.ReceiverY, rz = h.ReceiverZ;
        ProjectShotReceiverOntoPlane(sx, sy, sz, rx, ry, rz, Mode);
        h.ShotX = sx, h.ShotY = sy, h.ShotZ = sz;
        h.ReceiverX = rx, h.ReceiverY = ry, h.ReceiverZ = rz;
    });
}
