#pragma once
// The settings of the import window that outlive one conversion: the choices of its item
// lists, the values the window keeps for the next conversion, and the option boxes that the
// conversion driver and the format readers read directly (each variable names its control;
// the control sets it whenever it changes). The header values of an import (coordinates,
// dimensions, data type, comment lines) are the header variables of base/SharedState.h; the
// options that the readers already share are in import/ImportState.h.
//
// Nothing here needs a window: the checks of a conversion's settings and the conversions of
// the window's texts into settings are plain functions of these variables.

#include "base/SharedState.h"

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

// --- Item lists of the window ---------------------------------------------------------

// The input formats the window lists (InputFormatBox), in its order.
extern const std::vector<std::string> ImportFormatItems;
// Names the window accepts when typed, though its list does not show them.
extern const std::vector<std::string> UnlistedImportFormatNames;
// OutputFormatBox: sample formats 2, 3, 0, 1.
extern const std::vector<std::string> OutputFormatItems;
extern const std::vector<std::string> ConversionSequenceItems; // ConvSequBox
extern const std::vector<std::string> FileNameSpecItems;       // FileNameSpecBox
extern const std::vector<std::string> DataTypeItems;           // DataTypeBox, by DataType
extern const std::vector<std::string> DistanceDimensionItems;  // DistDimBox
extern const std::vector<std::string> AxisItems;               // ProfDirBox, ProfConstBox
extern const std::vector<std::string> TimeDimensionItems;      // TimeDimBox
extern const std::vector<std::string> UpdateTraceHeadersItems; // UpdateTraceHeaders
// UTMConversion; the window appends UTMConversionSwissItems when it is created.
extern const std::vector<std::string> UTMConversionItems;
extern const std::vector<std::string> UTMConversionSwissItems;
extern const std::vector<std::string> SEGYDataFormatItems;     // SEGYDataFormat

// The most input files of one conversion.
inline constexpr int MaxImportInputFiles = 5000;

// --- Settings kept by the window ------------------------------------------------------

// The start values of "read starttime" and "swap bytes" in a new window; each storing of the
// settings sets them from the boxes.
inline bool DefaultReadStartTime = false;
inline bool DefaultSwapBytes = false;
// Further meanings of the "swap bytes" box: "read stackrate" of BGREMR (restored into the
// box for that format) and the IXC switch that the conversion driver reads.
inline bool StackRateFlag = true;
inline bool IxcFileFlag = false;
// The two comment lines of the converted files as typed (CommentMemo lines 0 and 1); the
// header keeps them cut into CommentLines 1..6 and 7..12.
inline std::string ImportCommentLine1;
inline std::string ImportCommentLine2;
// The latitude column of the geographic conversions: 0 "x-coord", 1 "y-coord"; shared by the
// import window and the trace-header windows.
inline int LatitudeCoordinateItem = 0;
// False while the window writes the time increment and sample number fields itself, so that
// their change handlers leave the header alone.
inline bool TimeRangeUpdateEnabled = true;
// The marker range of RADAN scans (the second sample word or byte of a scan).
inline std::uint16_t MarkerRangeLow = 57471;
inline std::uint16_t MarkerRangeHigh = 61184;
// The conversion driver's code of the format of the last start (0: none) and the result of
// the last conversion: true when nothing was converted or the conversion failed.
inline int ImportFormatCode = 0;
inline bool ImportFailed = false;

// --- Option boxes read directly by the readers --------------------------------------

inline bool ReadTraceHeaderChecked = true;       // ReadTraceHeader
inline bool ReadFileHeaderChecked = true;        // ReadFileHeader
inline bool ReadMarkerEventChecked = false;      // ReadMarkerEvent
inline bool UnsignedBooleanChecked = false;      // UnsignedBoolean ("unsigned")
inline bool CoordSecInDegreeChecked = false;     // CoordSecInDegree
inline bool IgnoreCoordinateScalerChecked = false; // IgnoreCoordinateScaler
inline bool UnsignedCoordinatesChecked = false;  // UnsignedCoordinates
inline bool SEGYIgnoreGroupCoordChecked = false; // SEGYIgnoreGroupCoord
inline bool Ignore32BitWheelMarkerChecked = true; // Ignore32BitWheelMarker
inline int SEGYDataFormatIndex = 0;              // SEGYDataFormat item
// True once the user has set the "IBM" box (IEEEBoolean) himself since the format was chosen:
// it then decides how SEG-Y samples of code 1 are read; otherwise the samples decide.
inline bool IEEEBooleanSetByUser = false;
// True once the user has chosen an output format (OutputFormatBox) himself; until then the
// window proposes 32-bit floats for an input of float samples.
inline bool OutputFormatChosenByUser = false;
// What a conversion left in the import template (MESSROH.PAR) it wrote beside its
// outputs: the input format it converted, and the output format the window had before a
// recording chose its own (float output of float samples, 32-bit scans), or -1 when the user
// chose it or no recording did. The window takes neither the template's time unit nor such a
// sample format over for another input format. By the template's path.
struct ImportTemplateOrigin {
    std::string inputFormat;
    int windowSampleFormat = -1;
    // The template's bytes when the conversion had written it (a hash): the origin stands only
    // while the template is unchanged. The origin is also kept in the file "MESSROH.PAR.origin"
    // beside the template, for a program started later.
    std::string templateFingerprint;
};
inline std::map<std::string, ImportTemplateOrigin> ImportTemplateOrigins;
// A header coordinate ("XStart" .. "ZEnd") that the files of a conversion take from the import
// window without its having been entered for them, with where the window has it from (the import
// template, the user's entry for an earlier import, the last of a run of parallel lines).
struct ImportCarriedCoordinate {
    std::string name;
    double value = 0.0;
    std::string source;
};
// The coordinates so carried into the current conversion; the report names those its outputs
// keep, with their source, and the trace spacing that follows from them.
inline std::vector<ImportCarriedCoordinate> ImportCarriedCoordinates;
// True when the user typed the start or the end of the profile's line (the coordinate fields of
// its direction) for this conversion: the line then stays as typed, also where the traces get
// GPS positions.
inline bool ImportLineGeometryEntered = false;
inline int TimeResamplingFactor = 1;             // TimeResamplingEdit (1..10)
// The texts of MinMarkerEdit and MaxMarkerEdit: the marker range for RADAN, the coordinate
// and elevation scalers for SEG-Y, the distance marker of UTSI, the baseline position of MALA.
inline std::string MinMarkerEditText;
inline std::string MaxMarkerEditText;
// Their numbers, which the window keeps with the texts (0, or NaN for the baseline position,
// while a text is no number): the SEG-Y coordinate and elevation scalers used instead of the
// files' own, and the baseline position of MALA.
inline double SegyCoordinateScalar = 0.0;
inline double SegyElevationScalar = 0.0;
inline double BaselinePosition = std::numeric_limits<double>::quiet_NaN();

// Puts every variable of this header back to its program-start value (tests).
void resetImportSettingsState();

// --- Texts of the window and the settings they give ----------------------------------

// The index of text in items; -1 when it is none of them.
int ItemIndexOf(const std::vector<std::string>& items, const std::string& text);
// SampleFormat of an OutputFormatBox text: 2 for a text that is no item.
int SampleFormatOfText(const std::string& text);
// The OutputFormatBox item that shows a sample format (3 -> 1, 0 -> 2, 1 -> 3, else 0).
int OutputFormatItemOf(int sampleFormat);
// DataType of a DataTypeBox text: 0 for a text that is no item.
int DataTypeOfText(const std::string& text);

// A number as the window's fields show it: general format with `digits` significant digits
// (10 for coordinates, 7 for other reals) and the program's decimal separator.
std::string ImportNumberText(double value, int digits);
// The integer nearest to value (halves to even), limited to the 32-bit range.
std::int32_t RoundToInt32(double value);

// CommentLines 1..12 from the two comment lines: all twelve emptied, then line 1 cut into
// pieces of 20 characters for lines 1..6 and line 2 for lines 7..12 (the rest is dropped).
void SetHeaderCommentLines(const std::string& line1, const std::string& line2);

// The open-dialog filter of the input files of a format.
std::string ImportFileFilter(const std::string& formatName);
// True when the name ends in an extension of the open dialog of one of the import's formats
// (a recording to be converted with File > Import; the letter case does not count).
bool IsRecordingFileName(const std::string& fileName);

// The units and axes of the import window that nothing has set yet (a first run: no import
// template, no earlier import, no profile loaded): distance unit "METER", profile direction
// "X" and constant axis "Y" (or "X" along "Y"). Values that are set stay as they are. True
// when the distance unit was set.
bool DefaultUnsetImportUnits();

// The checks of the header settings before a conversion; each failing check shows its
// message (error, OK). failed := one of them failed.
void CheckImportSettings(bool& failed);
