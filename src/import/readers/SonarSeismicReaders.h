#pragma once
// Three recording formats that store a 240-byte header before the samples of every trace:
// JSF (import format code 28, sonar data messages), KGS (code 27) and PS3-Sonne (code 29).
// Their readers take the values that other formats keep in a file header (sample count, time
// increment, start time) from the first trace, and everything else from every trace.
//
// JSF: 16-byte message headers (int16 type at 4, int32 size at 12) before every message;
// messages of a type other than 80 are passed over by their size. A sonar message begins with
// 100 header items (items 1-7, 12-19, 22-25, 40 and 84 int32, 83 and 85 bytes, the others
// int16), then int16 samples (pairs of int16 of which the first is used when item 11 is 1),
// each x 2^-item65. KGS: 120 int16 words, then 32-bit samples, IEEE singles when word 60 is
// 21930 (0x55AA), else integers. PS3-Sonne: 98 items (items 72-74 int32 instead of item 40),
// then 16-bit gain-ranged samples. Byte order: JSF and KGS big-endian with "swap bytes", else
// little-endian; PS3-Sonne always little-endian.
//
// Times go into TimeDimension by the "ps/ns timeincr." table of the SEG-Y reader
// (SegyTimeUnitFactor). Event values become comment markers (LookupOrAddMarkerComment).
// A file whose first trace header states no sample count is refused; a last trace cut short
// is dropped with a note in the import report.

#include "import/FormatReaders.h"

#include <array>
#include <cstdint>
#include <memory>

inline constexpr int SonarTraceHeaderSize = 240;
inline constexpr int JsfHeaderItems = 100;
inline constexpr int Ps3HeaderItems = 98;
inline constexpr int KgsHeaderWords = 120;
inline constexpr int JsfMessageHeaderSize = 16;
inline constexpr int JsfSonarMessageType = 80;
inline constexpr std::int16_t KgsFloatSamplesCode = 21930;

// The header items of a JSF (ps3 false) or PS3-Sonne (ps3 true) trace header: items[k] is
// item k (1-based), sign-extended; swap selects big-endian.
std::array<std::int32_t, JsfHeaderItems + 1> DecodeSonarItems(const std::uint8_t* header, bool ps3, bool swap);
// The byte offset of item k in such a header.
int SonarItemOffset(int k, bool ps3);

// One PS3-Sonne sample from its two bytes in file order.
float DecodePs3Sample(std::uint8_t b0, std::uint8_t b1);

std::unique_ptr<FormatReader> MakeKgsReader(int code);
std::unique_ptr<FormatReader> MakeJsfReader(int code);
std::unique_ptr<FormatReader> MakePs3Reader(int code);
