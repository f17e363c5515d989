#pragma once
// K+S migration of borehole picks: the reflections picked on a borehole radar profile (the
// profile distance runs along the borehole) become reflector points in space. Each class of
// pick codes (codes grouped by 25, or every code alone) has a direction around the borehole
// axis, its angle in MigrationAngles; for every borehole position the reflector point of the
// class lying farthest in that direction is kept and written to the ".KSZ" table. On the way
// the borehole trajectory resampled at the trace positions is written to "emrbohr.txt" in the
// project's "ASCII" folder and the angle table to the ".KSA" file.

#include "display/PickFiles.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

// The migration parameters of the pick-saving dialog's "K+S Migration" group.
struct KsMigrationSettings {
    int Resolution = 1;         // SpinEdit1: borehole points per trace increment
    int MinCode = 0;            // SpinEdit3
    int MaxCode = 9999;         // SpinEdit4
    double Extrapolation = 0;   // SpinEdit5: extension at both ends, distance units
    int StopCriterion1 = 2;     // SpinEdit2: most consecutive points of a start or end pick
    int StartEndPicks = 1;      // SpinEdit8: picks at the start and end of a run that count as such
    bool StopCriterion2 = false; // CheckBox1
    int StopFactor2 = 3;        // SpinEdit6
    bool AllCodes = false;      // KSAllcode
    bool SwitchAngles = false;  // KSSwitchAngles
    bool UseZRotation = true;   // KSUseRotationAroundZ
};
inline KsMigrationSettings KsMigration;
inline int CurrentCodeClass = 0;
inline std::string KsMigrationFileName; // the last ".KSZ" shown in the cube view
void resetKsMigrationState();

// One resampled borehole point.
struct ResampledBoreholePoint {
    double X = 0, Y = 0, Z = 0;
    double Distance = 0;
};

// x, y, z of a borehole-line line: columns 49-60, 61-72 and 73-82 (a field without a number
// reads 0).
void BoreholeLineCoordinates(const std::string& line, double& x, double& y, double& z);

// Resamples the borehole line file at (i - 1) dx / res + start, i = 1..n (start and end the
// profile's first and last trace position, extended by the extrapolation rounded to whole
// trace increments; n = res (round((end - start) / dx) + 1), or res N when that is 1 or less),
// and writes "emrbohr.txt". Error stays set when the line file cannot be opened; a zero-length
// segment that would have to be divided by stops with "profile start coordinate < 0", more than
// 65000 points with "max. number 65000 of traces exceeded"; a failure to write "emrbohr.txt"
// is reported. Points gets the n points.
void ResampleBoreholeLine(const std::string& LineFile, const KsMigrationSettings& S, std::vector<ResampledBoreholePoint>& Points,
                          bool& Error);

// "OBEN" below 46 or above 314, "RECHTS" 46..135, "UNTEN" 136..225, "LINKS" 226..314.
std::string MigrationDirectionWord(int angle);

// Start and end picks of the class members (codes in set order): the members form runs of
// equal codes; the first member of each run and the q - 1 members after it are start picks, the
// last member of each run and the q - 1 members before it end picks; a pick that is both is an
// end pick.
void MarkRunStartsAndEnds(const std::vector<int>& codes, int q, std::vector<bool>& start, std::vector<bool>& end);

// The ".KSZ" line of a reflector point (66 characters, without line end).
std::string KszLine(int code, int angle, double amplitude, double distance, double x, double y, double z);

// Migrates the picks of class c (codes c .. c + step - 1 by absolute value) with the angle
// `angle` over the resampled points and appends the ".KSZ" lines to Lines. False (Error set,
// message shown) when the data file cannot be opened.
bool MigrateCodeClass(PickSet& Picks, const std::vector<ResampledBoreholePoint>& Points, int c, int step, int angle,
                      const std::string& DataFileName, bool UseTraceHeaderDistances, float Velocity, bool Projection,
                      const KsMigrationSettings& S, std::vector<std::string>& Lines);

// The whole migration into OutputPath + Name + ".KSZ" (classes MinCode..MaxCode), with the
// progress window and Cancel after each class (the classes done are kept). A failure before
// the first class leaves no file. ShowResult, when given, shows the written file.
void MigratePicksKs(PickSet& Picks, bool& Error, const std::string& Name, const std::string& OutputPath,
                    const std::string& DataFileName, bool UseTraceHeaderDistances, float Velocity, bool Projection,
                    const std::function<void(const std::string&)>& ShowResult = {});

// The ".KSA" angle table: 400 lines of the class code (k - 1) 25 and its angle, each an integer
// in 6 characters. Saving writes Angles to the file and then into MigrationAngles; a file that
// cannot be written is reported and MigrationAngles stays as it was.
bool SaveMigrationAngles(const std::string& FileName, const std::array<int, 400>& Angles);
// Reads the angles of the lines up to the first that holds no two integers; the angles read
// go into MigrationAngles. Returns the number of lines read (-1 when the file cannot be opened).
int LoadMigrationAngles(const std::string& FileName);
