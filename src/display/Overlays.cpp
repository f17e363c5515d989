/*
 * Splits a text line into words and turns each into an optional number, one result per word, so
 * positions in the line are kept.
 */
#include "display/Overlays.h"

#include "base/TextNumbers.h"

std::vector<std::optional<double>> LineNumbers(const std::string& line)
{
    std::vector<std::optional<double>> numbers;
    int pos = 1;
    std::string word;
    for (;;) {
        ReadNextWord(line, pos, word);
        if (word.empty()) break;
        double value = 0.0;
        if (TryTextToFloat(word, '.', value))
            numbers.emplace_back(value);
        else
            numbers.emplace_back(std::nullopt);
    }
    return numbers;
}
