#pragma once
// Shared pieces of the overlay files drawn over a profile (cores, curves): reading their text
// lines and the numbers in them.

#include <istream>
#include <optional>
#include <string>
#include <vector>

// Reads one line of a text file (CR LF, LF or CR ends it); false at the end of the file.
bool ReadOverlayLine(std::istream& in, std::string& line);

// The words of a line as ReadNextWord splits them (tab, blank, comma, semicolon), each read
// as a number with "." as decimal point; a word that is no number gives an empty value.
std::vector<std::optional<double>> LineNumbers(const std::string& line);
