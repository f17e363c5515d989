#pragma once
// The ray-tracing run of the modelling window: the 2D model becomes a slowness grid on the ray
// grid (written as MODEL/<name>.FDP), the travel-time engine runs once per shot, and its pick
// and ray files become the window's calculated travel times and rays.

#include "modelling/Model2D.h"
#include "modelling/TravelTimeEngine.h"

#include <string>
#include <vector>

// The parameter of a model that the ray tracing takes as its wave's speed (a velocity, or a
// permittivity that gives one): parameter 2 (vs) of an SH model, parameter 1 of the others
// (0-based index into a point's Parameter and Gradient).
int RayTracingParameterIndex(int modelType);

// The layer of a model at (x, z) and the ray tracing's parameter there: the layer whose boundary
// lies next above the point (the boundary interpolated linearly in x between its points, its
// end points held beyond them) gives the parameter + its gradient x the depth below the
// boundary, both interpolated in x. Layer 0 and the value 0 for a point above every boundary.
struct ModelLayerValue {
    int Layer = 0;
    double Value = 0.0;
};
ModelLayerValue ModelLayerValueAt(const ModelRecord& model, double x, double z);
// The value alone.
double ModelValueAt(const ModelRecord& model, double x, double z);

// Writes the model on the grid of `params` (XMin, ZMin, GridIncrement, CellsX, CellsZ) in the
// layout the engine reads: for each column the values of its rows, ten fields of 12
// characters a line. The file is replaced only when complete; false after a message naming it.
bool WriteSlownessModelFile(const std::string& fileName, const ModelRecord& model,
                            const RayTracingParameterRecord& params);

struct RayRunRequest {
    std::string ModelName;    // MODEL/<name>.FDP
    std::string PickName;     // LINEDATA/<name>.PCK and ASCII/<name>.NRA (with the shot number for several shots)
    bool SeveralShots = false; // a shot at every ReceiverStep-th node of the receiver line
    int PickVerticalInZ = 1;  // picks carry the depth as z (1) or as y (0)
};

// Runs the ray tracing on Model with RayParameters (the cell scheme with head waves, at least
// one back-and-forth pass whatever HeadWaveIterations says) (model area, grid, source, receivers
// and switches as the window set them). On success CalcTravelTimes holds the calculated picks,
// SelectedFileNames 1..RayFileCount the ray files, RaysInMemory is cleared and true is
// returned; a refusal or failure of any shot leaves the sets as they were (the engine said why).
bool RunModelRayTracing(const RayRunRequest& request);

// After a ray tracing (RunModelRayTracing with `request`): why receivers got no travel time,
// for one message; empty when every receiver got one. A receiver has none when no first
// arrival reached it (its calculated time is NotReachedTime, 999999, or more, as the pick file
// keeps it) or when it or its shot lies where the ray tracing's model value is 0 or below (no
// wave travels there; the engine gives such a node the slowness BlockedSlowness). The receivers
// are named by number (their trace number in the picks) and position, grouped by shot and
// cause, with the layer of the cause: the layer where the shot or the receivers lie, the first
// layer of value 0 or below on the straight way from the shot to them, or, when the way has
// none, the receivers' own layer, whose times then exceed 999999 (values far below what the
// model's units expect).
std::string UnreachedReceiversReport(const RayRunRequest& request);

// After a ray tracing (RunModelRayTracing with `request`): the receivers that
// UnreachedReceiversReport counts as not reached get NotReachedTime as their time in
// CalcTravelTimes, the mark of a receiver never reached, where the engine gave them one (a
// shot or receiver where the model value is not above 0 gets the time of the engine's blocked
// slowness, which is no travel time). The curves leave them out. Returns how many were marked;
// the pick files stay as the engine wrote them.
int MarkUnreachedReceivers(const RayRunRequest& request);

// While layer 1 of the model (from its top down to the next boundary) holds no point whose
// ray-tracing parameter is above 0 (a new model's top has none yet): what the model table says
// on the deeper layers, in the words of the run's report, since no wave travels through layer 1
// then; empty otherwise.
std::string TopLayerWithoutValueText();
