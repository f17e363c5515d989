/*
 * Turns the current TimeDimension and DistanceDimension into scale factors and unit texts by exact
 * text lookup. UnitScaleFactors and SlownessUnitFactors pick a table row by the time unit, then an
 * entry of that row by the distance unit, and a matching row also sets FrequencyUnitText. Nothing
 * is cached, so both dimensions must be set before a call, and the call repeated once they change.
 * The other public functions are plain lookups that write no shared state and fall back to 1, an
 * empty text or false.
 */
#include "base/Units.h"

#include "base/TextNumbers.h"

#include <array>
#include <utility>

namespace {

// The distance factor of one distance unit, and the unit text that replaces the row's
// own text for it (the foot-based units), if any.
struct UnitFactor {
    const char* unit;
    // In the rows for ms, µs, ns and ps this is DistanceUnitsPerBaseUnit divided by the row's
    // timeFactor: CM with ms gives 100 / 1000 = 0.1, INCH gives 12 / 1000 = 0.012. A changed entry
    // has to keep that relation.
    float factor;
    const char* unitText;
};

// One row of the unit table, chosen by TimeDimension.
struct TimeUnitRow {
    const char* timeUnits[3]; // unused places are null
    float timeFactor;
    const char* unitText; // velocity unit of the row
    UnitFactor distance[5];
    float otherFactor;    // distance factor of any other unit
    const char* frequencyText;
};

const char* const MetrePerSecond = "m/s";
const char* const FootPerSecond = "ft/s";
const char* const MetrePerNs = "m/ns";
const char* const FootPerNs = "ft/ns";

// The rows in the order they are tested; the depth-data row (TimeDimension equal to
// DistanceDimension) stands between "ps" and "MHZ" and is handled apart.
const TimeUnitRow RowsBeforeDepth[] = {
    {{"ms", "MSEK", "MSEC"}, 1000.0f, MetrePerSecond,
     {{"METER", 0.001f, nullptr}, {"CM", 0.1f, nullptr}, {"MM", 1.0f, nullptr},
      {"INCH", 0.012f, FootPerSecond}, {"FOOT", 0.001f, FootPerSecond}},
     0.001f, "HZ"},
    {{"HZ"}, 1.0f, MetrePerSecond,
     {{"1/METER", 1.0f, nullptr}, {"1/CM", 0.01f, nullptr}, {"1/MM", 0.001f, nullptr},
      {"1/INCH", 0.083333336f, FootPerSecond}, {"1/FOOT", 1.0f, FootPerSecond}},
     1.0f, "HZ"},
    {{"\xB5s"}, 1000000.0f, MetrePerSecond,
     {{"METER", 1e-6f, nullptr}, {"CM", 0.0001f, nullptr}, {"MM", 0.001f, nullptr},
      {"INCH", 0.000012f, FootPerSecond}, {"FOOT", 1e-6f, FootPerSecond}},
     1e-6f, "KHZ"},
    {{"ns", "NSEK", "NSEC"}, 1.0f, MetrePerNs,
     {{"METER", 1.0f, nullptr}, {"CM", 100.0f, nullptr}, {"MM", 1000.0f, nullptr},
      {"INCH", 12.0f, FootPerNs}, {"FOOT", 1.0f, FootPerNs}},
     1.0f, "MHZ"},
    {{"ps"}, 1000.0f, MetrePerNs,
     {{"METER", 0.001f, nullptr}, {"CM", 0.1f, nullptr}, {"MM", 1.0f, nullptr},
      {"INCH", 0.012f, FootPerNs}, {"FOOT", 0.001f, FootPerNs}},
     0.001f, "GHZ"},
};
const TimeUnitRow MegahertzRow = {
    {"MHZ"}, 1.0f, MetrePerNs,
    {{"1/METER", 1000.0f, nullptr}, {"1/CM", 10.0f, nullptr}, {"1/MM", 1.0f, nullptr},
     {"1/INCH", 83.333336f, FootPerNs}, {"1/FOOT", 1000.0f, FootPerNs}},
    1.0f, "MHZ"};

// Returns the address of its argument, so the row passed in must outlive the result; the table
// rows are static.
const TimeUnitRow* findRow(const TimeUnitRow& row)
{
    for (const char* unit : row.timeUnits)
        if (unit && TimeDimension == unit) return &row;
    return nullptr;
}

// Applies a row: time factor, distance factor and the velocity unit text.
void applyRow(const TimeUnitRow& row, float& distFactor, float& timeFactor, std::string& unitText)
{
    timeFactor = row.timeFactor;
    unitText = row.unitText;
    // Set before the search, so that a distance unit the row does not list, such as "SPURNR.",
    // keeps this factor and the row's own velocity text.
    distFactor = row.otherFactor;
    for (const UnitFactor& f : row.distance) {
        if (DistanceDimension == f.unit) {
            distFactor = f.factor;
            if (f.unitText) unitText = f.unitText;
            break;
        }
    }
    FrequencyUnitText = row.frequencyText;
}

// Looks up the row of the current TimeDimension; depthRow tells whether the depth-data row
// matched instead (then no row is returned).
const TimeUnitRow* rowOfTimeDimension(bool withDepthRow, bool& depthRow)
{
    depthRow = false;
    for (const TimeUnitRow& row : RowsBeforeDepth)
        if (findRow(row)) return &row;
    // Any two equal texts match here, empty ones included, unless an earlier row has already taken
    // the time unit. "MHZ" is excepted so that it reaches its own row even when both dimensions
    // hold it.
    if (withDepthRow && TimeDimension == DistanceDimension && TimeDimension != "MHZ") {
        depthRow = true;
        return nullptr;
    }
    return findRow(MegahertzRow);
}

// Knows just the four velocity texts of the tables; a fifth one added there would come out as
// "ns/ft" without a branch of its own.
std::string slownessText(const std::string& velocityText)
{
    if (velocityText == MetrePerSecond) return "s/m";
    if (velocityText == FootPerSecond) return "s/ft";
    if (velocityText == MetrePerNs) return "ns/m";
    return "ns/ft";
}

} // namespace

// The spelling differs from the table's frequencyText ("kHz" here, "KHZ" there), so the two
// results do not compare equal.
std::string FrequencyUnitName(const std::string& time)
{
    static const std::pair<const char*, const char*> units[] = {
        {"ms", "Hz"}, {"MSEK", "Hz"}, {"MSEC", "Hz"}, {"\xB5s", "kHz"},
        {"ns", "MHz"}, {"NSEK", "MHz"}, {"NSEC", "MHz"}, {"ps", "GHz"}};
    for (const auto& [unit, frequency] : units)
        if (time == unit) return frequency;
    return {};
}

std::string DistanceUnitName(const std::string& distance)
{
    static const std::pair<const char*, const char*> units[] = {
        {"METER", "m"}, {"CM", "cm"}, {"MM", "mm"}, {"INCH", "in"}, {"FOOT", "ft"}};
    for (const auto& [unit, name] : units)
        if (distance == unit) return name;
    return {};
}

bool IsLengthUnit(const std::string& unit) { return TextIsOneOf(unit, {"METER", "CM", "MM", "INCH", "FOOT"}); }

// When neither a row nor the depth case matches, both factors are 1 and UnitText and
// FrequencyUnitText keep their earlier values.
void UnitScaleFactors(float& DistFactor, float& TimeFactor, Str20& UnitText, bool Invert)
{
    DistFactor = 1.0f;
    TimeFactor = 1.0f;
    bool depthRow = false;
    if (const TimeUnitRow* row = rowOfTimeDimension(true, depthRow)) {
        applyRow(*row, DistFactor, TimeFactor, UnitText);
    } else if (depthRow) {
        // Depth data leaves both factors at 1; only the texts change.
        UnitText = MetrePerSecond;
        static const std::initializer_list<std::pair<const char*, const char*>> depthFrequency = {
            {"METER", "1/km"}, {"CM", "10/m"}, {"MM", "1/m"}, {"INCH", "0.3/km"}, {"FOOT", "25/m"}};
        for (const auto& [unit, text] : depthFrequency)
            if (DistanceDimension == unit) FrequencyUnitText = text;
    }
    // The tables hold the factor for Invert true. For ms and CM that is 0.1, so Invert false
    // returns 10: 250 cm/ms times 10 is 2500 m/s. No table factor is zero, which this division
    // relies on.
    if (!Invert) DistFactor = 1.0f / DistFactor;
}

void SlownessUnitFactors(float& DistFactor, float& TimeFactor, bool Invert)
{
    DistFactor = 1.0f;
    TimeFactor = 1.0f;
    bool depthRow = false;
    // Without the depth case, equal distance units for both dimensions find no row: the factors
    // stay 1 and VelocityUnitText is not touched.
    if (const TimeUnitRow* row = rowOfTimeDimension(false, depthRow)) {
        std::string velocityText;
        applyRow(*row, DistFactor, TimeFactor, velocityText);
        VelocityUnitText = slownessText(velocityText);
    }
    if (!Invert) DistFactor = 1.0f / DistFactor;
}

float DistanceUnitsPerMeter()
{
    if (DistanceDimension == "MM") return 1000.0f;
    if (DistanceDimension == "CM") return 100.0f;
    if (DistanceDimension == "INCH") return 39.37008f;
    if (DistanceDimension == "FOOT") return 3.28084f;
    return 1.0f;
}

float DistanceUnitsPerBaseUnit()
{
    if (DistanceDimension == "MM") return 1000.0f;
    if (DistanceDimension == "CM") return 100.0f;
    if (DistanceDimension == "INCH") return 12.0f;
    return 1.0f;
}

float TimeUnitsPerBaseUnit()
{
    if (TextIsOneOf(TimeDimension, {"ms", "MSEK", "MSEC"})) return 1000.0f;
    // The micro sign is the single byte B5; a UTF-8 text, which uses two bytes for it, does not
    // match.
    if (TimeDimension == "\xB5s") return 1000000.0f;
    if (TimeDimension == "ps") return 1000.0f;
    return 1.0f;
}

// Multiplying by the result takes 2500 ps to 2.5 ns and 1500 µs to 1.5 ms.
float TimeUnitToMajorFactor() { return TextIsOneOf(TimeDimension, {"\xB5s", "ps"}) ? 0.001f : 1.0f; }

float TimeUnitVelocityFactor()
{
    if (TextIsOneOf(TimeDimension, {"ns", "NSEK", "NSEC"})) return 1000.0f;
    if (TimeDimension == "\xB5s") return 0.001f;
    return 1.0f;
}
