#pragma once
// The velocity raster: a data file pair of a profile's geometry whose samples are velocities
// (sample format 1). GenerateVelocityFile2D writes it from the 2D model list or the hyperbola
// list; the Kirchhoff migration and the time-depth conversion read an existing raster named
// by the step (SecondDataFileName) trace by trace. A raster whose first value is at least 1 on
// "ns" or "ps" data holds relative permittivities, read as velocities 0.3/sqrt(eps) (m/ns); a
// raster whose time dimension is "METER" runs in depth and is mapped to the profile's times.

#include "base/PairCommits.h"
#include "base/SharedState.h"

#include <memory>
#include <string>
#include <vector>

struct StepParameters;

// Copies every field of src into dest but the six spare integers at the end, which keep what
// dest held.
void CopyTraceHeader(TraceHeader& dest, const TraceHeader& src);

// Writes the velocity raster FileName (its header by the data-file pair rule) for the profile
// of the current header: one trace of SamplesPerTrace velocities per profile trace, at the
// trace's position (its header distance with TraceHeaderDistances and UseData, else from the
// trace increment). Source 0: the models of VelocityModelList blended at the position,
// average (Average) or interval velocities, times mapped to depths in DepthMode; source 1:
// HyperbolaList ("ALLE") at every sample; any other source: zeros. With UseData the profile
// (SlotFileName[1]) is read and each raster trace carries its trace's header. The header is
// the profile's with SampleFormat 1, the traces written, "Pointmode" and a colour scale from
// the range of the velocities, and one history entry of the running step's label (the running
// step's parameters stay as they are; after the call every header variable is the profile's
// again). Progress every 50 traces; after a Cancel (CancelRequested stays set) or a failed
// write nothing is written and an earlier raster of the name stays as it was. Show and ShowMode ask for the raster to be shown in the section view, which the
// callers of this program never do. True when the whole raster was written.
bool GenerateVelocityFile2D(const std::string& FileName, int Source, bool Show, int ShowMode, bool UseData,
                            bool DepthMode, bool Average);

// The file of a velocity step of a sequence ("Kirchhoff 2D-veloc", "diffraction 2D-veloc",
// "FD-migration", "3D-Kirchh. 2D-vel.", "timedepth conversion" unless p2 = 1, "prestack
// migration" unless its type code is 0) or of "topography migration", from the running step
// (CurrentStepParameters). Velocity source 2 or 3 (but with "3D-Kirchh. 2D-vel."): the file
// is an existing raster, SecondDataFileName; otherwise the model list (source 0, and 2 with
// "3D-Kirchh. 2D-vel.") or the hyperbola file is read and the raster
// <project>/ROHDATA/VELOC0001.DAT (VelocityFilePath) generated from it, with the status lines
// "generate 2D-velocity file", "from input file: <input>", "velocity file: <raster>".
// "topography migration": the file is TopographyFileName; "VSP corridor stack": its 1D
// model VspVelocityFileName. Handled tells whether the step is
// one of these; false when its model cannot be read or its raster not written. The runners
// reach it through PrepareVelocityStepFileOfRun (installed by RegisterFilters2dSteps).
bool PrepareVelocityStepFile(const std::string& file, bool& Handled);

// An existing raster read by a velocity step: its name and layout.
struct VelocityRaster {
    std::string FileName;
    int TraceCount = 0;
    int Samples = 0;
    double StartPosition = 0.0;
    double StartTime = 0.0;
    float TraceIncrement = 0.0f;
    float TimeIncrement = 0.0f;
    int SampleFormat = 0;
    Str20 TimeDimension;
    int RecordSize = 0;
    // The raster's pair, held from the reading of its header on while a copy of the layout
    // lives: the velocities read are those of the header's commit.
    std::shared_ptr<const PairReadScope> Pair;
    bool InDepth() const { return TimeDimension == "METER"; }
};

// Reads the layout of the raster FileName from its header (its pair held in Raster.Pair), then
// the header of the step's input (SecondParameterFilePath) again. False, after the message "velocity raster <name>
// cannot be read - processing step <label> not possible", when the raster's header cannot be
// read or the raster holds no trace.
bool ReadVelocityRasterHeader(const std::string& FileName, const std::string& label, VelocityRaster& Raster);

// The velocity source of a velocity step can be used: 0 the 2D model list (not empty), 1 the
// hyperbola list (not empty), 2 and 3 the raster SecondDataFileName (its layout read into
// Raster). Otherwise false after a message naming the step ("no 1D-models found - processing
// step <label> not possible", "no hyperbolas loaded - ...", "velocity source <n> unknown -
// ...", or the raster's).
bool VelocitySourceReady(int Source, const std::string& label, VelocityRaster& Raster);

// The velocities of the raster trace nearest to position x as one function of the profile's
// time: permittivities turned into velocities, with Intervals the interval velocities turned
// into average velocities, a depth raster mapped to the profile's times. The current trace
// header is kept.
// The profile's time axis and dimension are those of the current header when it is made.
class RasterVelocityTrace {
public:
    explicit RasterVelocityTrace(const VelocityRaster& raster);
    void read(double x, bool Intervals);
    // The velocity at time t of the profile (the raster sample nearest to it, limited to the
    // raster's samples).
    float at(double t) const;

private:
    const VelocityRaster& raster_;
    double startTime_;      // the profile's time axis
    double timeIncrement_;
    bool permittivities_;   // "ns" or "ps" data
    float factor_;          // velocity x time into distance
    std::vector<float> values_; // 1..Samples
    std::vector<float> mapped_;
    std::vector<char> hit_;
};
