#include "modelling/ModellingRun.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "modelling/ModellingState.h"
#include "modelling/TravelTimeCurves.h"
#include "display/PickFiles.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// Boundary depth, parameter and gradient (index p) of a layer at x (linear between its points,
// held beyond its ends).
struct BoundaryValue {
    double Z, Parameter, Gradient;
};

BoundaryValue LayerAt(const ModelLayerRecord& layer, double x, int p)
{
    const int n = layer.PointCount;
    const std::size_t i = static_cast<std::size_t>(p);
    const auto value = [&](int k) {
        const ModelPointRecord& q = layer.point(k);
        return BoundaryValue{q.Z, q.Parameter[i], q.Gradient[i]};
    };
    if (x <= layer.point(1).X) return value(1);
    if (x >= layer.point(n).X) return value(n);
    for (int k = 1; k < n; ++k) {
        const ModelPointRecord& a = layer.point(k);
        const ModelPointRecord& b = layer.point(k + 1);
        if (x < a.X || x > b.X) continue;
        const double w = b.X > a.X ? (x - a.X) / (double(b.X) - a.X) : 0.0;
        return {a.Z + w * (double(b.Z) - a.Z), a.Parameter[i] + w * (double(b.Parameter[i]) - a.Parameter[i]),
                a.Gradient[i] + w * (double(b.Gradient[i]) - a.Gradient[i])};
    }
    return value(n);
}

std::string ModelField(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%12.6g", v);
    std::string field = text;
    if (DecimalSeparator != '.') std::replace(field.begin(), field.end(), '.', DecimalSeparator);
    return field.size() == std::size_t(ModelFieldWidth) ? field : field.substr(0, std::size_t(ModelFieldWidth));
}

bool EnsureFolder(const std::string& folder)
{
    std::error_code error;
    std::filesystem::create_directories(ResolveExistingPath(ProjectDirectory + "/" + folder), error);
    return !error;
}

} // namespace

int RayTracingParameterIndex(int modelType) { return modelType == ModelTypeShSeismic ? 1 : 0; }

ModelLayerValue ModelLayerValueAt(const ModelRecord& model, double x, double z)
{
    const int p = RayTracingParameterIndex(model.ModelType);
    ModelLayerValue result;
    BoundaryValue best{0, 0, 0};
    for (int n = 1; n <= MaxModelLayers; ++n) {
        const ModelLayerRecord& layer = model.layer(n);
        if (layer.PointCount <= 0) continue;
        const BoundaryValue b = LayerAt(layer, x, p);
        if (b.Z <= z && (result.Layer == 0 || b.Z >= best.Z)) {
            best = b;
            result.Layer = n;
        }
    }
    if (result.Layer != 0) result.Value = best.Parameter + best.Gradient * (z - best.Z);
    return result;
}

double ModelValueAt(const ModelRecord& model, double x, double z) { return ModelLayerValueAt(model, x, z).Value; }

bool WriteSlownessModelFile(const std::string& fileName, const ModelRecord& model,
                            const RayTracingParameterRecord& params)
{
    const int nx = params.CellsX + 1, nz = params.CellsZ + 1;
    const double h = params.GridIncrement;
    std::string text;
    text.reserve(std::size_t(nx) * std::size_t(nz) * (ModelFieldWidth + 1));
    for (int i = 1; i <= nx; ++i) {
        for (int j = 1; j <= nz; ++j) {
            text += ModelField(ModelValueAt(model, params.XMin + (i - 1) * h, params.ZMin + (j - 1) * h));
            if (j % ModelFieldsPerLine == 0 || j == nz) text += '\n';
        }
    }
    std::string failure;
    if (WriteFileAtomically(NormalisePath(fileName), text, &failure)) return true;
    ShowErrorAbort("error during writing model file " + fileName + (failure.empty() ? "" : " - " + failure));
    return false;
}

bool RunModelRayTracing(const RayRunRequest& request)
{
    if (!Model) return false;
    RayTracingParameterRecord params = RayParameters;
    if (!(params.GridIncrement > 0)) {
        ShowErrorAbort("grid increment <= 0 - please change");
        return false;
    }
    params.XMin = ModelXMin;
    params.XMax = ModelXMax;
    params.ZMin = ModelZMin;
    params.ZMax = ModelZMax;
    params.CellsX = RoundPixel((ModelXMax - ModelXMin) / params.GridIncrement);
    params.CellsZ = RoundPixel((ModelZMax - ModelZMin) / params.GridIncrement);
    params.UnitCode = Model->ModelType;
    params.ModelName = request.ModelName;
    // The cell scheme with at least one back-and-forth pass: head waves that run back towards
    // the source side need it, and the expanding squares give head-wave times several per cent
    // off at a velocity contrast.
    params.UseCellScheme = true;
    params.HeadWaveIterations = std::max(params.HeadWaveIterations, 1);
    if (params.ReceiverStep < 1) params.ReceiverStep = 1;
    if (!EnsureFolder("MODEL") || !EnsureFolder("LINEDATA") || !EnsureFolder("ASCII")) {
        ShowErrorAbort("the folders MODEL, LINEDATA and ASCII cannot be made in " + ProjectDirectory);
        return false;
    }
    if (params.CellsX < 1 || params.CellsZ < 1) {
        ShowErrorAbort("model area smaller than the grid increment - please change");
        return false;
    }
    if (!WriteSlownessModelFile(ProjectDirectory + "/MODEL/" + request.ModelName + ".FDP", *Model, params))
        return false;

    // The shots: the source, or every ReceiverStep-th node of the receiver line.
    std::vector<std::pair<float, float>> shots;
    if (request.SeveralShots) {
        const double ex = double(params.ReceiverXEnd) - params.ReceiverXStart;
        const double ez = double(params.ReceiverZEnd) - params.ReceiverZStart;
        const double length = std::hypot(ex, ez);
        const int steps = RoundPixel(length / params.GridIncrement);
        for (int k = 0; k <= steps; k += params.ReceiverStep) {
            const double w = steps > 0 ? double(k) / steps : 0.0;
            shots.emplace_back(float(params.ReceiverXStart + w * ex), float(params.ReceiverZStart + w * ez));
        }
    } else {
        shots.emplace_back(params.SourceX, params.SourceZ);
    }

    PickSet picks;
    std::vector<std::string> rayFiles(1);
    for (std::size_t s = 0; s < shots.size(); ++s) {
        GridTravelTimeArguments args;
        args.Params = params;
        args.Params.SourceX = shots[s].first;
        args.Params.SourceZ = shots[s].second;
        args.Params.PickName = request.SeveralShots ? request.PickName + std::to_string(s + 1) : request.PickName;
        args.ShotNumber = int(s) + 1;
        args.SlownessSource = 0;
        args.PickVerticalInZ = request.PickVerticalInZ;
        TravelTimeGrid grid;
        args.TravelTimes = &grid;
        if (ComputeGridTravelTimes(args) != TravelTimeStatus::Ok) return false;
        PickSet shot;
        bool error = false;
        ReadPickFile(shot, error, ResolveExistingPath(ProjectDirectory + "/LINEDATA") + "/" + args.Params.PickName + ".PCK");
        if (error) return false;
        if (s == 0) picks.Header = shot.Header;
        for (const PickRecord& p : shot.Records) picks.Add(p);
        if (params.TraceRays) rayFiles.push_back(args.Params.PickName);
    }
    CalcTravelTimes = std::move(picks);
    SelectedFileNames = std::move(rayFiles);
    RayFileCount = int(SelectedFileNames.size()) - 1;
    RaysInMemory = false;
    RayPointCount = 0;
    return true;
}

namespace {

// Why one receiver got no travel time.
struct UnreachedCause {
    enum Kind { ShotLayer, ReceiverLayer, LayerBetween, TooLate } What = TooLate;
    int Layer = 0;       // the layer of the cause (0: above every boundary)
    double Value = 0.0;  // the model value there
    double X = 0.0, Z = 0.0; // where (the first point of value 0 or below on the way)
    bool operator==(const UnreachedCause& o) const { return What == o.What && Layer == o.Layer; }
};

bool NoWaveAt(const ModelLayerValue& v) { return !(v.Value > 0.0); }

// The first point of value 0 or below on the straight way from (x0, z0) to (x1, z1), in steps
// of half a grid increment; false when there is none.
bool BlockedOnTheWay(double x0, double z0, double x1, double z1, double h, UnreachedCause& cause)
{
    const double length = std::hypot(x1 - x0, z1 - z0);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / (0.5 * h))));
    for (int k = 0; k <= steps; ++k) {
        const double w = double(k) / steps;
        const double x = x0 + w * (x1 - x0), z = z0 + w * (z1 - z0);
        const ModelLayerValue v = ModelLayerValueAt(*Model, x, z);
        if (!NoWaveAt(v)) continue;
        cause = {UnreachedCause::LayerBetween, v.Layer, v.Value, x, z};
        return true;
    }
    return false;
}

std::string Number(double v) { return ShortNumberText(v); }

// "x 0 to 20, z 25" for the receivers of one group.
std::string PositionText(double x0, double x1, double z0, double z1)
{
    const auto range = [](double a, double b) { return a == b ? Number(a) : Number(a) + " to " + Number(b); };
    return "x " + range(x0, x1) + ", z " + range(z0, z1);
}

// Whether no wave reached the receiver of pick r (a copy: the record is packed), and why: the
// shot or the receiver lies where the model value is not above 0 (the engine's times there are
// no travel times), or its time reaches NotReachedTime.
bool Unreached(const PickRecord& r, const RayRunRequest& request, double h, UnreachedCause& cause)
{
    const double sz = request.PickVerticalInZ != 0 ? r.ShotZ : r.ShotY;
    const double rz = request.PickVerticalInZ != 0 ? r.ReceiverZ : r.ReceiverY;
    const ModelLayerValue atShot = ModelLayerValueAt(*Model, r.ShotX, sz);
    const ModelLayerValue atReceiver = ModelLayerValueAt(*Model, r.ReceiverX, rz);
    if (NoWaveAt(atShot)) {
        cause = {UnreachedCause::ShotLayer, atShot.Layer, atShot.Value, r.ShotX, sz};
    } else if (NoWaveAt(atReceiver)) {
        cause = {UnreachedCause::ReceiverLayer, atReceiver.Layer, atReceiver.Value, r.ReceiverX, rz};
    } else if (r.TravelTime < NotReachedTime) {
        return false;
    } else if (!BlockedOnTheWay(r.ShotX, sz, r.ReceiverX, rz, h, cause)) {
        cause = {UnreachedCause::TooLate, atReceiver.Layer, atReceiver.Value, r.ReceiverX, rz};
    }
    return true;
}

double GridIncrementOfRun() { return RayParameters.GridIncrement > 0 ? RayParameters.GridIncrement : 1.0; }

std::string LayerText(int layer) { return layer == 0 ? "above every layer boundary" : "layer " + std::to_string(layer); }

// The name of the ray tracing's parameter in the model's type ("parameter 1" without one).
std::string RayParameterName()
{
    const int p = RayTracingParameterIndex(Model->ModelType);
    const std::string name = ModelParameterName(3 + p);
    return name.empty() ? "parameter " + std::to_string(p + 1) : name;
}

} // namespace

int MarkUnreachedReceivers(const RayRunRequest& request)
{
    if (!Model) return 0;
    const double h = GridIncrementOfRun();
    int marked = 0;
    for (PickRecord& pick : CalcTravelTimes.Records) {
        UnreachedCause cause;
        if (!Unreached(PickRecord(pick), request, h, cause) || !(pick.TravelTime < NotReachedTime)) continue;
        pick.TravelTime = NotReachedTime;
        ++marked;
    }
    return marked;
}

std::string TopLayerWithoutValueText()
{
    if (!Model) return {};
    const int p = RayTracingParameterIndex(Model->ModelType);
    const ModelLayerRecord& top = Model->layer(1);
    for (int k = 1; k <= top.PointCount; ++k)
        if (top.point(k).Parameter[std::size_t(p)] > 0) return {};
    const std::string parameter = RayParameterName();
    return "layer 1 (from the model's top down to the next boundary) has no " + parameter + " yet: its " + parameter +
           " is 0 - no wave travels where it is not above 0; give its points a " + parameter +
           " (layer 1 in the field \"layer\")";
}

std::string UnreachedReceiversReport(const RayRunRequest& request)
{
    if (!Model) return {};
    const std::string parameter = RayParameterName();
    const std::string timeUnit = Model->ModelType < ModelTypeSeismic ? "ns" : "ms";
    const double h = GridIncrementOfRun();

    struct Group {
        int Shot = 0;
        double ShotX = 0, ShotZ = 0;
        int FirstReceiver = 0, LastReceiver = 0;
        double X0 = 0, X1 = 0, Z0 = 0, Z1 = 0;
        UnreachedCause Cause;
    };
    std::vector<Group> groups;
    int unreached = 0;
    bool lastWasUnreached = false;
    for (const PickRecord& pick : CalcTravelTimes.Records) {
        const PickRecord r = pick; // the record is packed
        const double sz = request.PickVerticalInZ != 0 ? r.ShotZ : r.ShotY;
        const double rz = request.PickVerticalInZ != 0 ? r.ReceiverZ : r.ReceiverY;
        UnreachedCause cause;
        if (!Unreached(r, request, h, cause)) {
            lastWasUnreached = false;
            continue;
        }
        ++unreached;
        Group* last = groups.empty() ? nullptr : &groups.back();
        if (lastWasUnreached && last && last->Shot == r.ShotNumber && last->Cause == cause) {
            last->LastReceiver = r.TraceNumber;
            last->X1 = r.ReceiverX;
            last->Z1 = rz;
        } else {
            groups.push_back({r.ShotNumber, r.ShotX, sz, r.TraceNumber, r.TraceNumber, r.ReceiverX, r.ReceiverX, rz, rz,
                              cause});
        }
        lastWasUnreached = true;
    }
    if (unreached == 0) return {};

    std::string text = "ray tracing: no ray reached " + std::to_string(unreached) + " of " +
                       std::to_string(CalcTravelTimes.Count()) + " receivers (their times in the picks are no " +
                       "travel times; " + Number(NotReachedTime) + " " + timeUnit + " marks a receiver never reached):";
    constexpr std::size_t MaxGroupsNamed = 8;
    for (std::size_t g = 0; g < groups.size() && g < MaxGroupsNamed; ++g) {
        const Group& a = groups[g];
        const UnreachedCause& c = a.Cause;
        text += "\n- receiver" + std::string(a.FirstReceiver == a.LastReceiver ? " " : "s ") +
                std::to_string(a.FirstReceiver) +
                (a.FirstReceiver == a.LastReceiver ? "" : " to " + std::to_string(a.LastReceiver)) + " (" +
                PositionText(a.X0, a.X1, a.Z0, a.Z1) + ") of shot " + std::to_string(a.Shot) + " at x " +
                Number(a.ShotX) + ", z " + Number(a.ShotZ) + ": ";
        const std::string where = LayerText(c.Layer);
        const std::string value = c.Layer == 0 ? "" : ", whose " + parameter + " is " + Number(c.Value) + " there";
        switch (c.What) {
        case UnreachedCause::ShotLayer:
            text += "the shot lies " + std::string(c.Layer == 0 ? "" : "in ") + where + value +
                    " - no wave leaves where it is not above 0";
            break;
        case UnreachedCause::ReceiverLayer:
            text += "they lie " + std::string(c.Layer == 0 ? "" : "in ") + where + value +
                    " - no wave travels where it is not above 0";
            break;
        case UnreachedCause::LayerBetween:
            text += where + " lies between the shot and them" +
                    (c.Layer == 0 ? "" : ", with " + parameter + " " + Number(c.Value) + " at x " + Number(c.X) +
                                             ", z " + Number(c.Z)) +
                    " - no wave crosses it";
            break;
        case UnreachedCause::TooLate:
            text += "their travel time in " + where + " (" + parameter + " " + Number(c.Value) + ") reaches " +
                    Number(NotReachedTime) + " " + timeUnit + " or more - are the model's values in " + parameter +
                    "?";
            break;
        }
    }
    if (groups.size() > MaxGroupsNamed)
        text += "\n- and " + std::to_string(groups.size() - MaxGroupsNamed) + " further groups of receivers";
    return text;
}
