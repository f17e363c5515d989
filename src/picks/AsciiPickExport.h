#pragma once
// ASCII pick exports: a pick set, or the picks of several pick files, as a text file in the
// free layout, as ASCII columns, as 2D and 3D tomography files ".TOM", as a GeoTomCG file
// ".3DD" or as a pick-difference file. Coordinates and acquisition times the picks do not hold
// come from the trace headers of the data file the picks belong to; angles from the
// polarisation of the pick's trace. Lines end in CR LF; numbers are in C notation.

#include "display/PickFiles.h"

#include <functional>
#include <string>

// The formats (the pick-saving dialog's format index).
enum AsciiPickFormat {
    AsciiFreeFormat = 1,
    AsciiColumns = 3,
    AsciiTomography2D = 4,
    AsciiTomography3D = 5,
    AsciiGeoTom = 6,
    AsciiPickDifference = 7,
};

// What ExportPicksAscii writes: the dialog's choices.
struct AsciiPickExport {
    std::string Name;      // output name; folder and extension are removed
    std::string DataFile;  // the data file of the picks (trace headers, file-name column)
    bool Depths = false, Amplitudes = false, ReceiverCoordinates = false, ShotReceiverCoordinates = false;
    bool AcquisitionTimes = false, PickCodes = false, DataFileNames = false, Angles = false, TraceNumbers = false;
    float ProfileConstant = 0.0f;
    float Velocity = 0.0f;     // in the data's velocity unit; 0 without depths
    int TomographyValue = 0;   // 0 travel times, 1 amplitudes
    int Format = AsciiColumns;
    int NthPick = 1;
    int FileCount = 0;         // with SeveralFiles: the first FileCount entries of PickFileNameTable
    bool SeveralFiles = false;
    bool Sort = true;          // sort a single set by trace number first
    bool YOnZ = false;         // GeoTomCG: y coordinates on the z places
    std::string OutputPath;    // folder of the pick-difference file
    // Shows the written file (the dialog's list box); not called when empty.
    std::function<void(const std::string& fileName)> ShowResult;
};

// The output file of a format for a name (folder and extension removed): "ASCII" folder of
// the project, ".PCK", ".TOM" or ".3DD"; the pick difference in OutputPath.
std::string AsciiPickOutputFile(int Format, const std::string& Name, const std::string& OutputPath);

// Exports as E says. Error is set on entry and cleared after a complete export. A failure
// shows its message and leaves no partly written file; with several files a pick file that
// cannot be read is reported by name and left out, and the others are exported.
void ExportPicksAscii(PickSet& Picks, bool& Error, const AsciiPickExport& E);

// What a line takes from outside the pick: the trace header's coordinates and acquisition
// time, the angle, and the data-file name of the pick.
struct PickLineSource {
    bool FromHeader = false; // the coordinates below replace the pick's
    double ShotX = 0, ShotY = 0, ShotZ = 0, ReceiverX = 0, ReceiverY = 0, ReceiverZ = 0;
    double AcquisitionSeconds = 0;
    double Angle = 0;
    std::string FileName;
};

// The line of pick index (1-based) of Picks for the layouts 3 to 7 (without line end); the
// pick difference pairs it with pick index - 1. Velocity is E's velocity times the velocity
// factor of the units.
std::string ExportPickLine(const PickSet& Picks, int index, const AsciiPickExport& E, const PickLineSource& S,
                           double Velocity);
