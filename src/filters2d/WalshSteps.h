#pragma once
// The profile in the sequency domain of the Walsh functions (WalshArrays.h), as a spectrum
// and filter pair like the fk pair.
//
// "2D-Walsh spectrum" (WalshSpectrum2D): the Walsh coefficients of the window of traces
// Round(P4)..Round(P5) and samples Round(P6)..Round(P7) (first trace at least 1, last at most
// the file's; recorded in the type code and P1..P3) as an image of NX traces (sequency along
// the traces, "X_Coeff.") of NT samples (sequency along time, "Y_Coeff."), NX and NT the powers
// of two the window is padded to: increments 1, start 0, units a single blank. The coefficient
// array stays in memory for the filter (WalshSpectrumLeft).
//
// "2D-Walsh filter" (WalshFilter2D) runs on the image "2D-Walsh spectrum" wrote just before,
// with the array that step left and of the image's size (anything else is refused): the
// polygon of the TraceSelectionList (image trace in SelectedTraces, image time in
// SelectedValues) weights the coefficients: P2 0 passes the inside ("bandpass"), any other
// value the outside ("notchfilter"); P3 the taper kind (0 none, 1 linear, 2 Hanning,
// 3 Hanning squared), P5 and P4 its widths across traces and samples. Without a taper the
// outline passes in "bandpass" and stops in "notchfilter", every other cell passes (1) or
// stops (0). The image is rewritten with the weighted coefficients (cleared trace headers),
// and the filtered window of the spectrum's profile is written: start time and start
// coordinate moved to the window's first sample and trace, output names made from the profile.

#include "processing/WholeFileStep.h"

#include <cstdint>
#include <string>

// What "2D-Walsh spectrum" left in ProfileArray2D for "2D-Walsh filter". Valid until the
// array is made anew.
struct WalshSpectrumRecord {
    bool Valid = false;
    std::uint64_t ArrayGeneration = 0;
    int NX = 0, NT = 0;
    int FirstTrace = 0, LastTrace = 0, FirstSample = 0, LastSample = 0;
    std::string SourceData, ImageData;
};
inline WalshSpectrumRecord WalshSpectrumLeft;

// ShowProgress switches the per-trace status lines of the image on.
void WalshSpectrum2D(bool& Error, const std::string& Label, StepParameterCells& Cells, bool ShowProgress);
void WalshSpectrumStep(bool& Error, const std::string& Label, StepParameterCells& Cells);

// OnSlice: the filter of one timeslice work file (slot 1, output names set by the caller): it
// makes the coefficients of the whole file itself, keeps the polygon, writes no image and no
// progress; the polygon's times are read with the file's start time and sample interval.
void WalshFilter2D(bool& Error, const std::string& Label, StepParameterCells& Cells, bool OnSlice);
void WalshFilterStep(bool& Error, const std::string& Label, StepParameterCells& Cells);
