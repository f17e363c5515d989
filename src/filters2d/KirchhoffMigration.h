#pragma once
// The Kirchhoff migration and the diffraction stack of a zero-offset profile, the whole-file
// step behind five labels:
//
//   "Kirchhoff migration"   constant velocity p5, traces differentiated, weights cos(theta)
//   "diffraction stack"     constant velocity p5, samples summed as they are, weights 1
//   "Kirchhoff 2D-veloc"    velocity from source p1, migration
//   "diffraction 2D-veloc"  velocity from source p1, diffraction stack
//   "topography migration"  constant velocity p5, migration from an uneven surface
//
// Parameters: p1 the largest aperture angle in degrees (with extra1 = 1; constant-velocity
// labels) or the velocity source (0 the 2D model list, 1 the hyperbola list, 2 a raster of
// average and 3 of interval velocities named by SecondDataFileName); p2 the topography
// interpolation (1: by 1/d^2, else 1/d); p3 the elevations of "topography migration" (2 the
// receiver z of the trace headers, 3 its negative, 1 the topography file negated, else the
// topography file TopographyFileName); p4 the summation width in traces (at least 2, half
// width p4 div 2); p5 the velocity in the data's velocity unit; p6..p7 the migrated time
// window (other samples are copied); extra2 = 1 takes the coordinates of the topography
// lookup from the receiver x/y of the trace headers, else from the file header; type code 1
// limits the sum to the output trace's ensemble. Positions are the trace-header distances
// with TraceHeaderDistances, else from the trace increment.
//
// The traces of the summation window are held in memory, each read and (for the migration)
// differentiated once. The output is written beside its target and put in place when
// complete; a refusal, a failed write or a Cancel leave no output.

#include "processing/WholeFileStep.h"

#include <memory>
#include <string>
#include <vector>

struct VelocityRaster;
struct BracketingModels;
class RasterVelocityTrace;

void MigrateKirchhoff(bool& Error, const std::string& Label, StepParameterCells& Cells);

// The velocity function of the velocity labels: one velocity per sample of the current time
// axis (distance units per time unit) at position x, from source 0 the 2D model list (RMS
// velocities of depth models), 1 the hyperbola list ("ALLE"), 2 and 3 the raster (3: interval
// velocities averaged downwards). The pointer stays valid until the next call.
class KirchhoffVelocityFunction {
public:
    KirchhoffVelocityFunction(int source, int samples, const VelocityRaster& raster);
    ~KirchhoffVelocityFunction();
    const float* at(double x);

private:
    int source_, samples_;
    float factor_;
    std::unique_ptr<RasterVelocityTrace> raster_;
    std::vector<float> values_;
    std::unique_ptr<BracketingModels> models_;
};

// The first derivative of Samples[1..Count] in the frequency domain over Length points (a
// power of two at least Count), in place; Work is scratch.
void DifferentiateTraceSamples(float* Samples, int Count, int Length, FilterArray& Work);

// The points of a topography file: one point a line, x, y and elevation z (the units of the
// trace coordinates).
struct MigrationTopography {
    std::vector<float> X, Y, Z;
};

// Reads FileName: one point "x y z" a line, to the end of the file, a line of fewer than three
// numbers (not counted) or 65000 points ("max. number 65000 of topographic values reached",
// a warning unless WarnAtCapacity is false; the step goes on). NegateElevations (p3 = 1)
// negates every z. False, after "error during opening topography file <name>" or "error during
// reading topography file <name>" (a field that is no number), when the points cannot be had.
bool ReadTopographyFile(const std::string& FileName, bool NegateElevations, MigrationTopography& Topography,
                        bool WarnAtCapacity = true);

// The nearest point of each quadrant around (X, Y) (Point[q], -1 for none) and its distance
// (or squared distance with SquareWeights; infinity for none). Quadrant 0: dx >= 0, dy >= 0; 1:
// dx >= 0, dy < 0; 2: dx < 0, dy < 0; 3: dx < 0, dy >= 0, with dx, dy the point minus (X, Y). A
// point replaces a quadrant's nearest only when strictly nearer.
void NearestTopographyPoints(const MigrationTopography& Topography, double X, double Y, bool SquareWeights,
                             int Point[4], double Nearest[4]);

// The elevation at (X, Y) from the nearest point of each quadrant around it, blended by
// 1/d^2 (SquareWeights, p2 = 1) or 1/d; a point exactly there gives its own elevation. 0
// without points.
double InterpolateTopography(const MigrationTopography& Topography, double X, double Y, bool SquareWeights);
