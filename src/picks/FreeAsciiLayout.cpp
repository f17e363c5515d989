/*
 * Holds the user's choice of columns and separator for picks written as text, and formats one pick
 * by it. Shared arrays keep, per column kind, a check flag and a place counted from 1, with 0 for
 * a column left out; a shared count goes with them. Formatting looks at the places and the count,
 * not at the flags, so a changed flag takes effect only after renumbering. The layout file stores
 * the separator index and the places; loading derives the flags and the count from the places.
 */
#include "picks/FreeAsciiLayout.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "headers/ShotGeometryFile.h"
#include "picks/PickSaveValues.h"
#include "picks/PickTextOutput.h"
#include "platform/AtomicFile.h"
#include "platform/ConfigFolder.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <cmath>
#include <fstream>

// Decides who comes first when several newly checked columns are renumbered in one call: each
// takes the next place in this order.
const std::array<FreeAsciiColumn, FreeAsciiColumnKinds> FreeAsciiRenumberOrder{
    FreeAsciiTraceNumber,  FreeAsciiShotX,      FreeAsciiShotY,           FreeAsciiShotZ,
    FreeAsciiRecX,         FreeAsciiRecY,       FreeAsciiRecZ,            FreeAsciiTravelTimes,
    FreeAsciiAmplitudes,   FreeAsciiVelocities, FreeAsciiDepths,          FreeAsciiElevations,
    FreeAsciiFileNames,    FreeAsciiProfileDistance, FreeAsciiProfileConstant, FreeAsciiPickCodes};

// Expects p of at least 1: with 0 the columns left out would drop to -1. The column at p itself
// moves down too, so the caller sets its place afterwards.
void CloseFreeAsciiGap(int p)
{
    for (int& place : FreeAsciiPlaces)
        if (place >= p) --place;
}

// A newly checked column goes to the end and the others keep their places. Unchecking the second
// of three columns turns places 1, 2, 3 into 1, 0, 2 and the count into 2.
void RenumberFreeAsciiColumns()
{
    for (FreeAsciiColumn c : FreeAsciiRenumberOrder) {
        int& place = FreeAsciiPlaces[std::size_t(c)];
        const bool checked = FreeAsciiChecked[std::size_t(c)];
        if (checked && place == 0) {
            place = ++FreeAsciiColumnCount;
        } else if (!checked && place != 0) {
            const int p = place;
            --FreeAsciiColumnCount;
            if (FreeAsciiColumnCount > 0) CloseFreeAsciiGap(p);
            place = 0;
        }
    }
}

void ResetFreeAsciiLayout()
{
    FreeAsciiChecked.fill(false);
    FreeAsciiPlaces.fill(0);
    FreeAsciiColumnCount = 0;
}

std::string FreeAsciiLayoutFileName() { return UserConfigFile("FreeAsciiFormat.txt"); }

// The places follow the index order of the column kinds, without names, so reordering the
// enumeration would change the meaning of files already saved.
bool SaveFreeAsciiLayout()
{
    std::string text = std::to_string(FreeAsciiSeparatorIndex) + "\r\n";
    for (int place : FreeAsciiPlaces) text += ScientificText23(place) + "\r\n";
    return EnsureUserConfigFolder() && WriteFileAtomically(FreeAsciiLayoutFileName(), text);
}

// Values are read into locals first and taken over only once the places prove distinct. With a
// doubled place or no readable file the layout stays empty and the separator index stays as it
// was.
void LoadFreeAsciiLayout()
{
    ResetFreeAsciiLayout();
    FreeAsciiRenumber = false;
    std::string name = FreeAsciiLayoutFileName();
    if (!PathExists(name)) name = ResolveExistingPath(NormalisePath(ProgramDirectory + "/FreeAsciiFormat.txt"));
    std::ifstream in(name, std::ios::binary);
    if (in) {
        auto nextNumber = [&in](double& v) {
            std::string line;
            return ReadTextLine(in, line) && TryTextToFloat(line, '.', v);
        };
        double v = 0.0;
        int separator = FreeAsciiSeparatorIndex;
        if (nextNumber(v) && std::fabs(v) < 3.0) separator = static_cast<int>(std::nearbyint(v));
        std::array<int, FreeAsciiColumnKinds> places{};
        for (int& place : places) {
            // A missing or unreadable line ends the reading; the remaining columns keep place 0
            // and so stay unchecked.
            if (!nextNumber(v)) break;
            const double p = std::nearbyint(v);
            // The range is tested while the value is still a double, as converting one too large
            // for int is undefined.
            if (p >= 1 && p <= int(FreeAsciiColumnKinds)) place = static_cast<int>(p);
        }
        // One element more than there are kinds, so that a place from 1 up serves directly as
        // index.
        std::array<bool, FreeAsciiColumnKinds + 1> taken{};
        int doubled = 0;
        for (int place : places) {
            if (place > 0 && taken[std::size_t(place)]) doubled = place;
            if (place > 0) taken[std::size_t(place)] = true;
        }
        if (doubled != 0) {
            ShowErrorOK("two columns at place " + std::to_string(doubled) + " in the free ASCII layout file " + name +
                        " - layout not loaded");
        } else {
            FreeAsciiSeparatorIndex = separator;
            FreeAsciiPlaces = places;
            for (FreeAsciiColumn c : FreeAsciiRenumberOrder)
                if (FreeAsciiPlaces[std::size_t(c)] > 0) {
                    FreeAsciiChecked[std::size_t(c)] = true;
                    ++FreeAsciiColumnCount;
                }
        }
    }
    FreeAsciiRenumber = true;
    RenumberFreeAsciiColumns();
}

char FreeAsciiSeparator()
{
    switch (FreeAsciiSeparatorIndex) {
    case 1: return ' ';
    case 2: return ',';
    default: return '\t';
    }
}

// Returns the line without a line end, and an empty string when the count is 0.
std::string FreeAsciiPickLine(const PickRecord& P, float ProfileConstant, float Velocity, const std::string& FileName)
{
    const PickSaveValueSet& S = PickSaveValues;
    const bool elevations = FreeAsciiPlaces[FreeAsciiElevations] != 0;
    const double reference = elevations && !S.UseTraceHeaderElevations ? double(S.ElevationReference) : 0.0;
    const double velocity = S.UsePickVelocities ? double(P.Velocity) : double(Velocity);
    // Half the travel time counts, as for a path down and back: time 40 at velocity 0.1 gives
    // depth 2, and a receiver z of 100 then gives elevation 98.
    const double depth = P.TravelTime * 0.5 * velocity;
    const double elevation = S.UseTraceHeaderElevations ? P.ReceiverZ - depth : reference - depth;
    const char separator = FreeAsciiSeparator();

    std::string line;
    // The outer loop runs over places, so the fields come out in the user's order, not that of the
    // enumeration.
    for (int i = 1; i <= FreeAsciiColumnCount; ++i) {
        for (int kind = 0; kind < FreeAsciiColumnKinds; ++kind) {
            if (FreeAsciiPlaces[std::size_t(kind)] != i) continue;
            switch (kind) {
            case FreeAsciiTraceNumber: AppendIntField(line, P.TraceNumber, 6); break;
            case FreeAsciiShotX: AppendStandardField(line, P.ShotX); break;
            case FreeAsciiShotY: AppendStandardField(line, P.ShotY); break;
            case FreeAsciiShotZ: AppendStandardField(line, P.ShotZ); break;
            case FreeAsciiRecX: AppendStandardField(line, P.ReceiverX); break;
            case FreeAsciiRecY: AppendStandardField(line, P.ReceiverY); break;
            case FreeAsciiRecZ: AppendStandardField(line, P.ReceiverZ); break;
            case FreeAsciiTravelTimes: AppendStandardField(line, P.TravelTime); break;
            case FreeAsciiAmplitudes: AppendStandardField(line, double(P.Amplitude)); break;
            case FreeAsciiDepths: AppendStandardField(line, depth); break;
            case FreeAsciiFileNames: line += FileName; break;
            case FreeAsciiProfileDistance: AppendStandardField(line, P.Distance); break;
            case FreeAsciiProfileConstant: AppendStandardField(line, double(ProfileConstant)); break;
            case FreeAsciiPickCodes: AppendIntField(line, P.PickCode, 6); break;
            case FreeAsciiVelocities: AppendStandardField(line, double(P.Velocity)); break;
            case FreeAsciiElevations: AppendStandardField(line, elevation); break;
            default: break;
            }
        }
        // Separators stand only between places; the last field has none after it.
        if (i != FreeAsciiColumnCount) line += separator;
    }
    return line;
}
