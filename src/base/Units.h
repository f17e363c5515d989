#pragma once
// Units of measure of a profile. The header names them only as texts: DistanceDimension
// ("MM", "CM", "METER", "INCH", "FOOT", "SPURNR.") and TimeDimension (a time unit "ps",
// "ns", "µs", "ms" and variants, a frequency or wavenumber unit for spectra, or a distance
// unit for depth data). These routines turn them into factors and unit texts (the default
// axis titles built from them are in state/HeaderTitles.h). Texts compare exactly.

#include "base/SharedState.h"

// Factors and velocity unit text for the current dimensions; sets FrequencyUnitText. With
// Invert false DistFactor is inverted at the end. Callers pass VelocityUnitText.
void UnitScaleFactors(float& DistFactor, float& TimeFactor, Str20& UnitText, bool Invert);
// The same for slownesses; writes VelocityUnitText itself.
void SlownessUnitFactors(float& DistFactor, float& TimeFactor, bool Invert);

// "MM" 1000, "CM" 100, "INCH" 39.37008, "FOOT" 3.28084, otherwise 1.
float DistanceUnitsPerMeter();
// "MM" 1000, "CM" 100, "INCH" 12, "FOOT" 1, otherwise 1 (metre or foot as base).
float DistanceUnitsPerBaseUnit();
// "ms", "MSEK", "MSEC" 1000; "µs" 1000000; "ps" 1000; otherwise 1.
float TimeUnitsPerBaseUnit();
// "µs" or "ps" 0.001, otherwise 1.
float TimeUnitToMajorFactor();
// "ns", "NSEK", "NSEC" 1000; "µs" 0.001; otherwise 1.
float TimeUnitVelocityFactor();
inline float ThousandFactor() { return 1000.0f; }

// The frequency unit of data in the time unit `time`, as a step's parameters give frequencies:
// "Hz" for ms ("MSEK", "MSEC"), "kHz" for µs, "MHz" for ns ("NSEK", "NSEC"), "GHz" for ps;
// empty for any other unit.
std::string FrequencyUnitName(const std::string& time);

// The short name of the distance unit `distance` (a DistanceDimension text): "m" for "METER",
// "cm", "mm", "in" for "INCH", "ft" for "FOOT"; empty for any other text (trace numbers).
std::string DistanceUnitName(const std::string& distance);

// True when the text is one of the distance units "METER", "CM", "MM", "INCH", "FOOT".
bool IsLengthUnit(const std::string& unit);
