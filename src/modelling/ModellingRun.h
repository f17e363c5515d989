#pragma once
// The ray-tracing run of the modelling window: the 2D model becomes a slowness grid on the ray
// grid (written as MODEL/<name>.FDP), the travel-time engine runs once per shot, and its pick
// and ray files become the window's calculated travel times and rays.

#include "modelling/Model2D.h"
#include "modelling/TravelTimeEngine.h"

#include <string>
#include <vector>

// The model's parameter 1 at (x, z): the layer whose boundary lies next above the point (the
// boundary interpolated linearly in x between its points, its end points held beyond them)
// gives parameter 1 + gradient 1 x the depth below the boundary, both interpolated in x. A
// point above every boundary gives 0.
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
