#pragma once
// Geometry of the conversion sequences that give each converted file its own profile: the
// geometry file (one line per foreign file, any order) and the geometry file list (one line
// per file in conversion order) share one line format; the multicomponent file gives each
// file its component angles.
//
// Lines are split into tokens at blanks and TABs; a token ending in "." reads as if "0"
// followed. Numbers use "." as decimal point.
//
//   geometry line:        name  direction  constant  dirStart dirEnd constStart constEnd
//                         [outputName [comment ...]]
//   multicomponent line:  name  azimuth  secondAngle  n  angle1 .. angleN   (-90: vertical)

#include <array>
#include <string>

inline constexpr int GeometryFileLineLimit = 5000;
inline constexpr int MaxComponents = 64;
inline constexpr std::size_t ForeignNameLength = 80;

// One geometry line. error is false only for a valid line (tokens 1 to 7 correct); the
// letters come back upper-case; comment is replaced only by a non-empty rest of the line
// (which keeps its leading separator).
void ParseGeometryLine(const std::string& line, std::string& name, char& direction, bool& error,
                       std::string& comment, std::string& outputName, float& directionStart, float& directionEnd,
                       float& constantStart, float& constantEnd, char& constant);

// One multicomponent line; angles[1..count] are set. An empty line is valid and sets nothing.
void ParseMulticomponentLine(const std::string& line, std::string& name, float& azimuth, bool& error,
                             std::array<float, MaxComponents + 1>& angles, int& count, float& secondAngle);

// Checks before a conversion with the sequence "geometry file" that every chosen foreign file
// has a line in the geometry file (first 5000 lines). A line that does not parse, or a chosen
// file without a line, is reported and sets error; a file that cannot be opened sets error
// silently.
void CheckGeometryFileNames(bool& error, const std::string& geometryFile);

// Gives the header state the geometry of the current foreign file by the conversion sequence:
// "parallel lines" / "multichannel" shift the constant axis, "inline lines" the receivers and
// shots and raise the profile number, "geometry filelist" applies `line`, "geometry file"
// the line of currentName in geometryFile. error: the file could not be opened, or the result
// of the last line parsed.
void ApplySequenceGeometry(const std::string& sequence, const std::string& geometryFile,
                           const std::string& currentName, std::string& line, bool& error, float shift);

// Header comment lines 1 to 6 := the comment in pieces of 20 characters.
void SetHeaderCommentFromGeometry(const std::string& comment);
