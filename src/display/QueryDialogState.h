#pragma once
// The program-wide values the query window reads and sets for the loading of a 3D volume:
// the volume's trace counts in and across the line direction (with SamplesPerTrace the third
// extent) and the answer to "max. 3D-datapoints reached", which the loading clears before it
// asks and follows afterwards.

inline int Volume3DCountX = 0; // traces of the volume in line direction
inline int Volume3DCountY = 0; // traces perpendicular to the line direction
inline bool RescaleVolume3D = false;
inline bool SubdivideVolume3D = false;

// The most points of a 3D volume in any direction.
inline constexpr int Max3DDataPoints = 2048;

inline void resetQueryDialogState()
{
    Volume3DCountX = Volume3DCountY = 0;
    RescaleVolume3D = SubdivideVolume3D = false;
}
