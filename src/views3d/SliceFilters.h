#pragma once
// The image filters of a cut: they work in place on View3DSlice [1..View3DColumns]
// [1..View3DRows] and keep the values from before the filter in View3DSliceWork. The view
// drawing runs them on the cut it is about to plot, the load of a secondary volume on every
// time slice of that volume.
//
// Neighbourhoods (the FilterSize item index): 0 "3*3 disk/li." and 1 "3*3 disk" the centre
// and its four direct neighbours, 2 "3*3 square" the full 3 x 3 square, 3 "5*5 disk" the
// diamond of 13 cells. Only cells inside the cut take part, so a neighbourhood shrinks at the
// edges. Item 0 makes dilation and erosion follow the line rule: a cell changes only where it
// lies between two larger (dilation) or two smaller (erosion) cells in one direction.

// FilterSlice kinds.
inline constexpr int SliceMedian = 0;
inline constexpr int SliceDilation = 1;
inline constexpr int SliceErosion = 2;

// Median (kind 0: value l div 2 + 1 of the l sorted neighbourhood values), dilation (1: the
// first value of largest magnitude) or erosion (2: of smallest magnitude) over neighbourhood
// `size`. An unknown kind or size changes nothing.
void FilterSlice(int Kind, int Size);

// The local gradient at column i, row j of View3DSliceWork from the absolute differences to
// the direct neighbours that exist: Mode 0 their mean (their sum when there is only one),
// Mode 1 their largest value (0 when there is none), any other mode 0.
float SliceGradient(int row, int column, int Mode);

// Mode 0 soft and 1 strong sharpening (each cell weighted by its gradient over the mean
// gradient, then scaled so that the cut keeps its total absolute amplitude; a flat cut becomes
// 0); 10 and 11 squared amplitudes v * |v| scaled by the largest (10) or the mean (11)
// absolute amplitude, limited to +-32000.
void TransformSliceAmplitudes(int Mode);
