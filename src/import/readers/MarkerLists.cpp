#include "import/readers/MarkerLists.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "headers/MarkerComments.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// The markers are counted in whole traces (compared as a real number: a position in a list can
// lie beyond every trace number).
double roundedTrace(float position) { return std::nearbyint(static_cast<double>(position)); }

bool openSideFile(std::ifstream& f, const std::string& name)
{
    f.open(ResolveExistingPath(name), std::ios::binary);
    return f.is_open();
}

} // namespace

void RamacMarkers::clear()
{
    traces_.assign(1, 0.0f);
    positions_.assign(1, 0.0f);
    types_.assign(1, 0);
    for (std::string& name : typeNames_) name.clear();
    traceCount_ = typedCount_ = 0;
    typedPresent_ = false;
    nextTrace_ = nextTyped_ = 1;
}

void RamacMarkers::readTraceList(std::istream& text, bool skipFirstLine)
{
    traces_.assign(1, 0.0f);
    traceCount_ = 0;
    std::string line;
    if (skipFirstLine) ReadTextLine(text, line);
    while (traceCount_ < MaxMarkerEntries && ReadTextLine(text, line)) {
        std::istringstream words(line);
        std::string word;
        double value = 0.0;
        if (!(words >> word) || !TryTextToFloat(word, '.', value)) continue;
        traces_.push_back(static_cast<float>(value));
        ++traceCount_;
    }
}

void RamacMarkers::readTypedList(std::istream& text)
{
    typedPresent_ = true;
    std::string line;
    for (int k = 1; k <= 9; ++k) {
        ReadTextLine(text, line);
        typeNames_[static_cast<std::size_t>(k)] = line.size() > 9 ? line.substr(9) : std::string();
    }
    typeNames_[10].clear();
    ReadTextLine(text, line);
    ReadTextLine(text, line);
    double type = 10.0;
    while (typedCount_ < MaxMarkerEntries && ReadTextLine(text, line)) {
        std::istringstream words(line);
        std::string word;
        double position = 0.0;
        if (!(words >> word) || !TryTextToFloat(word, '.', position)) continue;
        // The type: an integer that ends the line, else the real number after it; a line that
        // ends after its position keeps the type of the line before.
        std::string second, third;
        if (words >> second) {
            double value = 10.0;
            if (words >> third ? TryTextToFloat(third, '.', value) : TryTextToFloat(second, '.', value)) type = value;
        }
        const double rounded = std::nearbyint(type);
        ++typedCount_;
        positions_.resize(static_cast<std::size_t>(typedCount_) + 1);
        types_.resize(positions_.size());
        positions_[static_cast<std::size_t>(typedCount_)] = static_cast<float>(position);
        types_[static_cast<std::size_t>(typedCount_)] = rounded >= 1 && rounded <= 9 ? static_cast<int>(rounded) : 10;
    }
}

void RamacMarkers::readSideFiles(const std::string& base)
{
    clear();
    HeaderInt460 = 0;
    std::ifstream f;
    if (openSideFile(f, base + ".MKR")) {
        HeaderInt460 = 1;
        readTraceList(f, false);
    }
    f = std::ifstream();
    if (openSideFile(f, base + ".MRK")) {
        HeaderInt460 = 1;
        readTraceList(f, true);
    }
    f = std::ifstream();
    if (openSideFile(f, base + ".MKN")) {
        HeaderInt460 = 1;
        readTypedList(f);
    }
}

void RamacMarkers::prepare()
{
    // Ascending order first: a list in another order would stop at its first entry otherwise.
    // Then without zeros and repeated values.
    const auto first = traces_.begin() + 1;
    std::sort(first, first + traceCount_);
    const auto kept = std::unique(first, std::remove(first, first + traceCount_, 0.0f));
    traceCount_ = static_cast<int>(kept - first);
    traces_.resize(static_cast<std::size_t>(traceCount_) + 1);
    nextTrace_ = nextTyped_ = 1;
}

int RamacMarkers::markerOf(int trace)
{
    int marker = 0;
    if (typedPresent_) {
        while (nextTyped_ <= typedCount_ && roundedTrace(positions_[static_cast<std::size_t>(nextTyped_)]) < trace)
            ++nextTyped_;
        if (nextTyped_ <= typedCount_ && roundedTrace(positions_[static_cast<std::size_t>(nextTyped_)]) == trace) {
            std::string name = typeNames_[static_cast<std::size_t>(types_[static_cast<std::size_t>(nextTyped_)])];
            LookupOrAddMarkerComment(name, marker, "");
            ++nextTyped_;
        }
    }
    while (nextTrace_ <= traceCount_ && roundedTrace(traces_[static_cast<std::size_t>(nextTrace_)]) < trace)
        ++nextTrace_;
    if (nextTrace_ <= traceCount_ && roundedTrace(traces_[static_cast<std::size_t>(nextTrace_)]) == trace) {
        marker = 1;
        ++nextTrace_;
    }
    return marker;
}
