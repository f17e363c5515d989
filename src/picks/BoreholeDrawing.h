#pragma once
// The image of the borehole view: the depth of the borehole line over its length along the
// hole below the profile's distance axis, and after a K+S migration the migrated reflector
// points of the ".KSZ" table, one polyline per run of equal pick codes, over the borehole in
// red. Margins: 5 pixels left, right and bottom, 20 at the top; larger depths lie higher up.

#include <QImage>

#include <string>
#include <vector>

// The borehole line file: the length along the hole of each point (3D arc length from the
// first) and its z (columns 73-82); at most 65000 points. False when the file cannot be
// opened. The depth range is widened by the points (Reset: first to -1e11 / 1e10).
bool ReadBoreholeLine(std::vector<double>& Lengths, std::vector<double>& Depths, double& MinDepth, bool Reset,
                      const std::string& FileName, double& MaxLength, double& MinLength, double& MaxDepth);
// The ".KSZ" table: pick code (columns 1-4), profile distance (25-32) and z (57-66).
bool ReadKszPoints(std::vector<double>& Distances, std::vector<double>& Depths, std::vector<int>& Codes, bool Reset,
                   const std::string& FileName, double& MaxDistance, double& MinDistance, double& MaxDepth,
                   double& MinDepth);

// The number of points of each polyline of the reflector points: runs of equal codes.
std::vector<int> KszRunLengths(const std::vector<int>& Codes);

// What the view shows instead of a borehole line that is not chosen or cannot be read.
std::string BoreholeViewMissingText(const std::string& LineFile);

// Draws the view (mode 0 the borehole line, 1 with the migration) into Image over the
// distance range Left..Right of the profile plot.
void DrawBoreholeImage(QImage& Image, int Mode, const std::string& LineFile, const std::string& KszFile, double Left,
                       double Right);
