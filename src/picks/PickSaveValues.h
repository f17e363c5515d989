#pragma once
// Values of the pick-saving dialog that the pick writers read, kept program-wide so that the
// writers run without the dialog. The dialog's controls of the same names set them when they
// change (number texts converted by the dialog); start-up and resetPickSaveValues give the
// dialog's defaults.

#include <array>
#include <string>
#include <vector>

struct PickSaveValueSet {
    // KML export.
    int KMLDepths = 1;                        // 0 times, 1 depths, 2 elevations
    float KMLVelocity = 0.0f;                 // 0 while the field is empty or "-"
    bool UsePickVelocitiesAsciiKml = false;
    bool KMLUseTraceHeaderElevations = true;
    float KMLElevationReference = 0.0f;       // KMLElevationReferenceEdit
    int KMLLatitudeCoordinate = 0;            // 0 the x coordinate holds the latitude, 1 the y
    bool KMLUtmToDegreeConversion = false;
    std::string KMLUtmToDegreeZone = "zone";  // "utm01n" ... "utm60s"; "zone" = none chosen
    int KLMIconSize = 5;                      // 1..10; icon scale size * 0.05
    int KMLCoordinateWaypoints = 0;           // 0 no, 1 distances, 2 trace numbers
    int KMLNthKMLPickEdit = 1;                // waypoints at every m-th exported pick
    int KMLWaypointsDecimalPlaces = 0;
    int KMLCoordinateWaypointsStyle = 0;      // 0 pushpins, 1 only value (with a style block)
    bool KMLViewPicksWithCoordinates = true;
    bool KMLMinMaxMedValue = false;

    // Column exports.
    bool ExchangeDirAndConst = false;         // "profileconst. - > 1.column"
    bool UsePickVelocitiesAsciiColums = false;

    // Free-ASCII layout (the places and the separator are in PickFiles.h).
    bool UsePickVelocities = false;
    bool UseTraceHeaderElevations = true;
    float ElevationReference = 0.0f;          // ElevationReferenceEdit
};
inline PickSaveValueSet PickSaveValues;

// Program-wide values of the pick dialogs and the analysis window.
inline bool ThreeComponentMode = false;     // the analysis window's three-component display
inline int LatitudeCoordinateChoice = 0;    // where the import stored the latitude (0 x, 1 y)
inline int PickPositionSource = 0;
inline bool CloseAfterSavingFlag = false;   // "close after save", kept while the program runs
inline int AmplitudeClassCount = 9;
inline float ReferenceAmplitude = 2048.0f;
inline std::array<int, 400> MigrationAngles{};
inline std::string BoreholeLineFileName;

// The pick files chosen for a several-files export: upper-case names without folder, in
// ascending order; at most PickFileNameTableSize.
inline constexpr int PickFileNameTableSize = 5000;
inline std::vector<std::string> PickFileNameTable;

// Puts every value of this header back to its program-start value (tests).
void resetPickSaveValues();
