/*
 * Keeps what a reader learned about a recording's position units in four shared import variables
 * and builds from them the notes and tests an import needs. The Note functions set the variables,
 * the other functions read them, and ForgetRecordingUnits has to run between recordings, because
 * notes of the last one would otherwise still apply. Angles go before lengths: while the angular
 * flag is set, RecordingLengthUnitOfPositions gives no unit, even after a conversion. No position
 * is converted here; names are compared and sentences built.
 */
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

void NoteRecordingPositionsAngular(const std::string& unit)
{
    ImportRecordingPositionsAngular = true;
    // An empty name leaves an angle unit noted earlier in place, so a later call without a name
    // loses nothing.
    if (!unit.empty()) ImportRecordingAngleUnit = unit;
}

void NoteRecordingPositionsConverted() { ImportRecordingPositionsConverted = true; }

void ForgetRecordingUnits()
{
    ImportRecordingDistanceUnit.clear();
    ImportRecordingPositionsAngular = false;
    ImportRecordingAngleUnit.clear();
    ImportRecordingPositionsConverted = false;
}

std::string RecordingPositionsInSecondsOfArc()
{
    if (ImportRecordingAngleUnit != "seconds of arc") return {};
    return "the positions are seconds of arc (the coordinate units of the recording's trace headers) - tick "
           "\"coord. in degree\" to read them as degrees";
}

std::string DistanceUnitItemOf(const std::string& named)
{
    std::string u;
    // Blanks and dots are dropped before comparing, so " ft." becomes FT and gives FOOT. The cast
    // to unsigned char keeps toupper defined for bytes above 127.
    for (char c : named)
        if (c != ' ' && c != '.') u += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (u == "M" || u == "METER" || u == "METERS" || u == "METRE" || u == "METRES") return "METER";
    if (u == "FT" || u == "FOOT" || u == "FEET") return "FOOT";
    if (u == "IN" || u == "INCH" || u == "INCHES") return "INCH";
    if (u == "CENTIMETER" || u == "CENTIMETERS" || u == "CM") return "CM";
    if (u == "MILLIMETER" || u == "MILLIMETERS" || u == "MM") return "MM";
    return u;
}

std::string RecordingAngleText() { return ImportRecordingAngleUnit.empty() ? "angles" : ImportRecordingAngleUnit; }

std::string ImportDistanceUnitText()
{
    std::string text = "  distance unit: " + DistanceDimension;
    // Angles written as the recording gives them are no lengths of the distance unit.
    if (ImportRecordingPositionsAngular && !ImportRecordingPositionsConverted) {
        text += " (the trace positions are " + RecordingAngleText() + ", as the recording gives them, not " +
                DistanceDimension + ")";
        return text;
    }
    if (!ImportRecordingDistanceUnit.empty() && DistanceUnitItemOf(ImportRecordingDistanceUnit) != DistanceDimension)
        text += " (the recording names its positions in " + ImportRecordingDistanceUnit +
                ": their numbers are written as they are, in " + DistanceDimension + ")";
    return text;
}

std::string RecordingLengthUnitOfPositions()
{
    if (ImportRecordingPositionsAngular) return {};
    const std::string item = DistanceUnitItemOf(ImportRecordingDistanceUnit);
    // A name counts only when it reduces to one of these items; what is returned is the
    // recording's own spelling.
    for (const char* length : {"METER", "FOOT", "INCH", "CM", "MM"})
        if (item == length) return ImportRecordingDistanceUnit;
    return {};
}
