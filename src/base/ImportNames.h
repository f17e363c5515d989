#pragma once
// The names under which the import writes a converted profile. By the naming mode
// FileNameSpecification a name is made from the user's text, from the foreign file's name, or
// from the profile's constant-axis coordinate and line number; it becomes the header file
// ImportParameterFilePath (".PAR") and the data file ImportDataFilePath (".DAT") in
// RawDataDirectory.
//
// Modes: "automatic name", "manual input", "manual/automatic1", "manual/automatic2",
// "original name", "automatic long name" (any other text counts as "automatic name").

#include "base/SharedState.h"

#include <string>

// Naming inputs that the import window sets before a foreign file is converted.
inline std::string ImportOutputName;     // the user's name text (a prefix for "original name")
inline std::string ImportInputFileName;  // name of the foreign file being converted
inline float FileNameFactor = 1.0f;      // multiplies the coordinate of the automatic names
// The coordinate part (with its line number) of the last name composed with a coordinate.
inline Str20 NameCoordinateText;

// Puts the variables of this header back to their program-start values (tests).
void resetImportNamesState();

// Sets ImportParameterFilePath and ImportDataFilePath by FileNameSpecification. The import
// passes FileNameFactor as Factor and WithLineNumber true when it numbers several profiles
// made from one foreign file.
void BuildImportFileNames(bool WithLineNumber, float Factor);

// Constant-axis letter, "P" or "N", four digits of the constant-axis start coordinate x
// FileNameFactor brought into 1..9999 by powers of ten, and the line number: "YP012305".
void AutomaticImportName(std::string& Name);
// The same with nine digits (two of them decimals) and "_" after the seventh digit.
void AutomaticLongImportName(std::string& Name);
// The user's text in Name combined with a six-character coordinate part (coordinate x Factor)
// and / or the line number; the result is upper-cased, 8 to 76 characters long.
void ComposeImportName(std::string& Name, bool WithLineNumber, bool WithCoordinate, float Factor);

// ProfileNumber as text, with a "0" in front when it has one character.
std::string LineNumberText();
