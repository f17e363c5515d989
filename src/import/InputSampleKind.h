#pragma once
// Whether the samples a conversion delivers from an input are floats (fractions or values
// beyond 16 bits), told from the format and, where the format leaves it open, from the
// file's own sample code: SEG-Y codes 1, 5 and 6; SEG-2 codes 3, 4 and 5, and SEG-2 integers
// that "correct ampl." scales by a DESCALING_FACTOR; the FREE float formats. The import
// window proposes 32-bit float output for such an input.

#include <string>

// path may be empty: then only the format tells. A file that cannot be read counts as not
// holding floats.
bool InputSamplesAreFloats(const std::string& formatName, const std::string& path);
