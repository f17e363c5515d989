/*
 * Puts the pick dialogs' shared values and the free-ASCII choices back to their defaults; a
 * variable added outside the struct needs its own line here.
 */
#include "picks/PickSaveValues.h"

#include "picks/FreeAsciiLayout.h"

void resetPickSaveValues()
{
    PickSaveValues = PickSaveValueSet{};
    ThreeComponentMode = false;
    LatitudeCoordinateChoice = 0;
    PickPositionSource = 0;
    CloseAfterSavingFlag = false;
    AmplitudeClassCount = 9;
    ReferenceAmplitude = 2048.0f;
    MigrationAngles.fill(0);
    BoreholeLineFileName.clear();
    PickFileNameTable.clear();
    FreeAsciiChecked.fill(false);
    FreeAsciiRenumber = true;
}
