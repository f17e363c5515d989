#pragma once
// Picks and pick files. A pick is one travel time picked at one trace of a profile, with the
// shot and receiver positions of that trace, its profile distance and a class code. Picks are
// held in pick sets (a 145-byte pick-file header and a list of 84-byte pick records) and
// stored as binary pick files ".PCK" (also read as ".TRV") in the project's "LINEDATA"
// folder, named after the data file they belong to.
//
// The reader accepts the current 84-byte records and the older 80-, 52- and 44-byte forms
// behind the header (the form is told by the file size), the headerless legacy record files
// of 28-byte records, block files of 64137-byte blocks with their amplitude companion, and
// ASCII pick files in seven column layouts. All binary values are little-endian and packed.

#include "base/DisplayHelpers.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

// A short string of a record: a length byte followed by N bytes of 8-bit text, of which the
// first `Length` count.
#pragma pack(push, 1)
template <std::size_t N> struct ShortString {
    std::uint8_t Length = 0;
    char Text[N] = {};

    std::string Get() const { return std::string(Text, std::min<std::size_t>(Length, N)); }
    // Stores at most N characters; the bytes behind the text are zero.
    void Set(const std::string& s)
    {
        const std::size_t n = std::min(s.size(), N);
        std::memset(Text, 0, N);
        std::memcpy(Text, s.data(), n);
        Length = static_cast<std::uint8_t>(n);
    }
};

// One pick: the in-memory record and the record of current pick files.
struct PickRecord {
    double ShotX = 0;
    double ShotY = 0;
    double ShotZ = 0;
    double ReceiverX = 0;
    double ReceiverY = 0;
    double ReceiverZ = 0;
    double Distance = 0;   // position along the profile, in the header's distance dimension
    double TravelTime = 0; // in the header's time dimension
    float Amplitude = 0;
    float Velocity = 0;    // velocity of the pick, for depth conversion
    std::int32_t TraceNumber = 0; // 1-based trace of the data file
    std::int32_t PickCode = 0;    // the pick's class; code mod 100 chooses its colour
    std::int32_t ShotNumber = 0;  // 0 when unknown
};

// The header of a pick file and of every pick set.
struct PickFileHeader {
    ShortString<40> GlobalCode;        // free text of the pick file
    ShortString<20> DistanceDimension; // "METER", "CM", ...
    ShortString<20> TimeDimension;     // "ns", "ms", ...
    ShortString<20> DataFileName;      // upper-case name of the data file, without folder
    std::uint8_t Reserved104 = 0;
    std::int32_t PickCount = 0;        // records that follow
    std::int32_t LayerNumber = 0;
    std::int32_t Field113 = 0;         // 0 from the pick-saving dialog; block files fill it
    std::int32_t PickColour = 0;       // 0x00BBGGRR
    std::int32_t Reserved121 = 0;
    float MeanVelocity = 0;
    float ShotReceiverDistance = 0;
    std::uint8_t Reserved133[12] = {};
};

// The older record forms behind a pick-file header.
struct OldFormatPickRecord { // 80 bytes
    double ShotX, ShotY, ShotZ, ReceiverX, ReceiverY, ReceiverZ, Distance;
    float TravelTime, Amplitude, Velocity;
    std::int32_t TraceNumber, PickCode, ShotNumber;
};
struct FloatPickRecord { // 52 bytes
    float ShotX, ShotY, ShotZ, ReceiverX, ReceiverY, ReceiverZ, Distance, TravelTime;
    float Amplitude, Velocity;
    std::int32_t TraceNumber, PickCode, ShotNumber;
};
struct ShortPickRecord { // 44 bytes; no z coordinates
    float ShotX, ShotY, ReceiverX, ReceiverY, Distance, TravelTime;
    float Amplitude, Velocity;
    std::int32_t TraceNumber, PickCode, ShotNumber;
};

// The record of headerless legacy pick files (28 bytes).
struct OldPickRecord {
    float ShotX, ShotY, ReceiverX, ReceiverY, Unused, TravelTime;
    std::int16_t PickCode, ShotNumber;
};

// Block pick files: blocks of a 137-byte head and 4000 entries of 16 bytes.
struct PickBlockHead {
    ShortString<40> GlobalCode;
    ShortString<20> DistanceDimension;
    ShortString<20> TimeDimension;
    ShortString<20> DataFileName;
    std::uint8_t Unused104;
    std::int32_t TotalPickCount;
    std::int16_t LayerNumber;
    std::int16_t Field111; // goes to header field 113
    std::int16_t PickColour;
    std::uint8_t Unused115[2];
    float MeanVelocity;
    std::uint8_t Unused121[16];
};
struct PickBlockEntry {
    float Distance;
    float TravelTime; // the amplitude in the companion file
    float Velocity;
    std::uint16_t TraceNumber;
    std::int16_t PickCode;
};
inline constexpr int PickBlockEntries = 4000;
struct PickBlock {
    PickBlockHead Head;
    PickBlockEntry Entries[PickBlockEntries];
};
#pragma pack(pop)

static_assert(sizeof(ShortString<20>) == 21 && sizeof(ShortString<40>) == 41);
static_assert(sizeof(PickRecord) == 84);
static_assert(offsetof(PickRecord, Distance) == 48 && offsetof(PickRecord, TravelTime) == 56);
static_assert(offsetof(PickRecord, Amplitude) == 64 && offsetof(PickRecord, Velocity) == 68);
static_assert(offsetof(PickRecord, TraceNumber) == 72 && offsetof(PickRecord, PickCode) == 76);
static_assert(offsetof(PickRecord, ShotNumber) == 80);
static_assert(sizeof(PickFileHeader) == 145);
static_assert(offsetof(PickFileHeader, DistanceDimension) == 41);
static_assert(offsetof(PickFileHeader, TimeDimension) == 62);
static_assert(offsetof(PickFileHeader, DataFileName) == 83);
static_assert(offsetof(PickFileHeader, PickCount) == 105);
static_assert(offsetof(PickFileHeader, LayerNumber) == 109);
static_assert(offsetof(PickFileHeader, Field113) == 113);
static_assert(offsetof(PickFileHeader, PickColour) == 117);
static_assert(offsetof(PickFileHeader, MeanVelocity) == 125);
static_assert(offsetof(PickFileHeader, ShotReceiverDistance) == 129);
static_assert(offsetof(PickFileHeader, Reserved133) == 133);
static_assert(sizeof(OldFormatPickRecord) == 80 && offsetof(OldFormatPickRecord, TravelTime) == 56);
static_assert(sizeof(FloatPickRecord) == 52 && offsetof(FloatPickRecord, Amplitude) == 32);
static_assert(sizeof(ShortPickRecord) == 44 && offsetof(ShortPickRecord, Amplitude) == 24);
static_assert(sizeof(OldPickRecord) == 28 && offsetof(OldPickRecord, PickCode) == 24);
static_assert(sizeof(PickBlockHead) == 137);
static_assert(offsetof(PickBlockHead, TotalPickCount) == 105 && offsetof(PickBlockHead, LayerNumber) == 109);
static_assert(offsetof(PickBlockHead, Field111) == 111 && offsetof(PickBlockHead, PickColour) == 113);
static_assert(offsetof(PickBlockHead, MeanVelocity) == 117);
static_assert(sizeof(PickBlockEntry) == 16 && offsetof(PickBlockEntry, TraceNumber) == 12);
static_assert(sizeof(PickBlock) == 64137);

// The most picks a set holds.
inline constexpr int MaxPickCount = 1048576;

// A pick set: a header and its picks, pick i (1-based) at Records[i - 1].
struct PickSet {
    PickFileHeader Header{};
    std::vector<PickRecord> Records;

    int Count() const { return static_cast<int>(Records.size()); }
    PickRecord& Pick(int i) { return Records[static_cast<std::size_t>(i - 1)]; }
    const PickRecord& Pick(int i) const { return Records[static_cast<std::size_t>(i - 1)]; }
    // Empties the set and releases its records.
    void Clear() { std::vector<PickRecord>().swap(Records); }
    // Adds a pick as the last one; a full set (MaxPickCount) has its last pick replaced, so
    // that it ends with the last pick given.
    void Add(const PickRecord& p)
    {
        if (Count() < MaxPickCount) Records.push_back(p);
        else Records.back() = p;
    }
};

// ---------------------------------------------------------------------------------------
// Program-wide pick state.

inline PickSet MainPicks; // read, drawn and written by the profile plot and the pick dialogs
// The data file on which the picks of MainPicks were made (empty: not known); a window that
// shows another file does not show them as its own.
inline std::string MainPicksDataFile;
inline PickSet CodePicks; // the picks of the current pick code; extra files of the ASCII export
inline int CurrentPickCode = 0;
inline ColorValue PickColor = 0; // the current pick colour, stored into a saved file's header
// Colours of the pick codes, entries 1..100 (element 0 is not used).
inline std::array<ColorValue, 101> CodeColorTable{};
// The entry of CodeColorTable for a pick code: code mod 100, 100 for a result below 1.
int CodeColorIndex(int code);

// Values of the pick-saving dialog that the pick files read and set; the dialog keeps them
// in step with its controls.
inline bool PickSaveDialogExists = false;
inline std::string PickSaveFileNameText; // its file-name field
inline bool PickSaveOldFormatChecked = false; // "old format (up to ver. 7.5)": 80-byte records
// Told when the reader has put a name into PickSaveFileNameText (the dialog shows it).
inline std::function<void()> PickSaveFileNameChanged;

// The free-ASCII layout of the pick-saving dialog: the place (column, 1-based; 0 = not
// used) of each of its sixteen values, in the order of the layout file, and the separator.
enum FreeAsciiColumn {
    FreeAsciiTraceNumber, FreeAsciiShotX, FreeAsciiShotY, FreeAsciiShotZ, FreeAsciiRecX, FreeAsciiRecY,
    FreeAsciiRecZ, FreeAsciiTravelTimes, FreeAsciiAmplitudes, FreeAsciiDepths, FreeAsciiFileNames,
    FreeAsciiProfileDistance, FreeAsciiProfileConstant, FreeAsciiPickCodes, FreeAsciiVelocities,
    FreeAsciiElevations, FreeAsciiColumnKinds
};
inline std::array<int, FreeAsciiColumnKinds> FreeAsciiPlaces{};
inline int FreeAsciiColumnCount = 0;
inline int FreeAsciiSeparatorIndex = 0; // 0 tab, 1 blank, 2 comma
// Loads the layout file "FreeAsciiFormat.txt" of the program's folder: line 1 the separator
// index, lines 2..17 the places in layout order (any real notation, rounded). A missing file
// leaves the layout empty; places outside 0..16 count as unused.
void LoadFreeAsciiLayout();

// The input-query window's pick-trace check: shown when the picks of a binary file do not
// match the trace numbers of the loaded profile. The window installs it; without it the
// picks stay as read.
inline std::function<void()> ShowPickTraceCheck;

// Puts every variable of this header back to its program-start value (tests).
void resetPickFilesState();

// ---------------------------------------------------------------------------------------
// Reading and writing.

// The pick file of a data file: ProjectDirectory + "/LINEDATA/" + its name without folder
// and extension, upper-cased, + ".PCK".
std::string PickFileOfDataFile(const std::string& dataFileName);

// How ReadPickFile reads a file; the defaults read a binary pick file into an emptied set.
struct PickFileReading {
    bool Replace = true;       // the set is emptied first (after a successful open), else the picks are added
    bool NameToDialog = false; // the file's name goes into the pick-saving dialog's file-name field
    bool HeaderOnly = false;   // only the header of a binary file
    int Mode = 0;              // 2..8: an ASCII layout; every other value reads a binary file
    // The picks belong to the loaded profile: ASCII layouts 3 and 4 take the distance along its
    // profile direction; after a binary file the trace numbers are checked against it.
    bool CheckTraces = false;
};

// Reads the pick file FileName into Picks as Reading says; Error is cleared on entry and set
// on failure.
//
// A binary file is told by its size S: a multiple of 64137 (an empty file too) is a block
// file, else a multiple of 28 a legacy record file, else a header and records. The record form
// is the one whose size times the header's pick count makes up the rest of the file (44, 52,
// 80 and 84 bytes tested in that order). A count that fits none is not trusted: the form is
// then the one that divides the rest (52, 84, 80, 44 in that order), and a file whose size
// fits no form is refused with a message naming it. Records are read to the end of the file.
void ReadPickFile(PickSet& Picks, bool& Error, const std::string& FileName, const PickFileReading& Reading = {});

// The two legacy readers that ReadPickFile calls.
void ReadBlockPickFile(PickSet& Picks, bool& Error, bool Replace, const std::string& FileName);
void ReadOldPickFile(PickSet& Picks, bool& Error, bool Replace, const std::string& FileName);

// Writes Name + ".PCK" (folder and extension of Name removed) in the project's "LINEDATA"
// folder: the header with the pick count, then the 84-byte records (80-byte ones when the
// pick-saving dialog's old-format box is checked). The file is written completely or not at
// all. Error is set on entry and cleared after a complete write.
void WritePickFile(PickSet& Picks, bool& Error, const std::string& Name);
// The file WritePickFile writes for Name (in the project's LINEDATA folder); empty without a
// name.
std::string PickFilePath(const std::string& Name);
// The same with 52-byte records; the header is written as it stands (its count not refreshed).
void WritePickFileFloat(const PickSet& Picks, bool& Error, const std::string& Name);

// Helpers of the reader.
// Mode := 4 when the first line of the file holds fewer than eight numbers, else 3; Error with
// the message "error during assing datafile " + name when the file cannot be opened.
void DetectAsciiPickColumns(const std::string& FileName, int& Mode, bool& Error);
// The next token of a free-ASCII line from 0-based position pos: blanks, commas and tabs are
// skipped, then the characters up to the next blank, comma or tab are taken.
std::string NextFreeAsciiToken(const std::string& line, std::size_t& pos);
// One line of the free-ASCII layout into a cleared pick; Mismatch when the line does not fit
// the layout (the last token empty, or text behind it).
void ReadFreeAsciiPickLine(const std::string& line, PickRecord& Pick, bool& Mismatch);
void ClearPickRecord(PickRecord& Pick);
