#pragma once
// The cube display of the 3D window on its controls: the controls read into the cube's
// settings, the view's images and surface handed to Draw3DCube (views3d/CubeDisplay.h).

#include "views3d/CubeDisplay.h"

class T3DSmallIntArray;
class TImage;
class TQdx3DAnalysis;

CubeDisplayControls CubeControlsOf(TQdx3DAnalysis& Window);

// Draws the cube of volume (volume number 1 or 2) into Target (Image1 or Image2).
void Draw3DCubeView(TQdx3DAnalysis& Window, TImage* Target, TImage* Work, const T3DSmallIntArray& Volume,
                    int VolumeNumber, bool KeepCoordinates);
