#include "import/RecordingUnits.h"

#include "base/SharedState.h"
#include "import/ImportState.h"

#include <cctype>

void NoteRecordingDistanceUnit(const std::string& named)
{
    std::string unit = named;
    while (!unit.empty() && (unit.back() == '\r' || unit.back() == ' ')) unit.pop_back();
    ImportRecordingDistanceUnit = unit;
}

void NoteRecordingPositionsAngular() { ImportRecordingPositionsAngular = true; }

void ForgetRecordingUnits()
{
    ImportRecordingDistanceUnit.clear();
    ImportRecordingPositionsAngular = false;
}

std::string DistanceUnitItemOf(const std::string& named)
{
    std::string u;
    for (char c : named)
        if (c != ' ' && c != '.') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u == "M" || u == "METER" || u == "METERS" || u == "METRE" || u == "METRES") return "METER";
    if (u == "FT" || u == "FOOT" || u == "FEET") return "FOOT";
    if (u == "IN" || u == "INCH" || u == "INCHES") return "INCH";
    if (u == "CENTIMETER" || u == "CENTIMETERS" || u == "CM") return "CM";
    if (u == "MILLIMETER" || u == "MILLIMETERS" || u == "MM") return "MM";
    return u;
}

std::string ImportDistanceUnitText()
{
    std::string text = "  distance unit: " + DistanceDimension;
    if (!ImportRecordingDistanceUnit.empty() && DistanceUnitItemOf(ImportRecordingDistanceUnit) != DistanceDimension)
        text += " (the recording names its positions in " + ImportRecordingDistanceUnit +
                ": their numbers are written as they are, in " + DistanceDimension + ")";
    return text;
}

std::string RecordingLengthUnitOfPositions()
{
    if (ImportRecordingPositionsAngular) return {};
    const std::string item = DistanceUnitItemOf(ImportRecordingDistanceUnit);
    for (const char* length : {"METER", "FOOT", "INCH", "CM", "MM"})
        if (item == length) return ImportRecordingDistanceUnit;
    return {};
}
