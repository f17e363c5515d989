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

// Boundary depth, parameter 1 and gradient 1 of a layer at x (linear between its points,
// held beyond its ends).
struct BoundaryValue {
    double Z, Parameter, Gradient;
};

BoundaryValue LayerAt(const ModelLayerRecord& layer, double x)
{
    const int n = layer.PointCount;
    const auto value = [&](int k) {
        const ModelPointRecord& p = layer.point(k);
        return BoundaryValue{p.Z, p.Parameter[0], p.Gradient[0]};
    };
    if (x <= layer.point(1).X) return value(1);
    if (x >= layer.point(n).X) return value(n);
    for (int k = 1; k < n; ++k) {
        const ModelPointRecord& a = layer.point(k);
        const ModelPointRecord& b = layer.point(k + 1);
        if (x < a.X || x > b.X) continue;
        const double w = b.X > a.X ? (x - a.X) / (double(b.X) - a.X) : 0.0;
        return {a.Z + w * (double(b.Z) - a.Z), a.Parameter[0] + w * (double(b.Parameter[0]) - a.Parameter[0]),
                a.Gradient[0] + w * (double(b.Gradient[0]) - a.Gradient[0])};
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

double ModelValueAt(const ModelRecord& model, double x, double z)
{
    bool found = false;
    BoundaryValue best{0, 0, 0};
    for (int n = 1; n <= MaxModelLayers; ++n) {
        const ModelLayerRecord& layer = model.layer(n);
        if (layer.PointCount <= 0) continue;
        const BoundaryValue b = LayerAt(layer, x);
        if (b.Z <= z && (!found || b.Z >= best.Z)) {
            best = b;
            found = true;
        }
    }
    return found ? best.Parameter + best.Gradient * (z - best.Z) : 0.0;
}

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
