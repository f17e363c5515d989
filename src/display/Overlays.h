#pragma once
// Shared pieces of the overlay files drawn over a profile (cores, curves): the numbers in
// their text lines.

#include <istream>
#include <optional>
#include <string>
#include <vector>

// The words of a line as ReadNextWord splits them (tab, blank, comma, semicolon), each read
// as a number with "." as decimal point; a word that is no number gives an empty value.
std::vector<std::optional<double>> LineNumbers(const std::string& line);
