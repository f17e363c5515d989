#pragma once
// The program-wide state of the current profile: the header variables (FileHeaderState),
// the current trace with its sample buffers, the file names in use, the trace-selection
// lists and the flags shared by the file operations. Every subsystem reads and sets these
// variables directly; they describe one profile at a time, so code that reads a second
// profile brackets that work with SaveFileHeaderValues / RestoreFileHeaderValues.

#include "base/SmallIntVolume.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "the data files are little-endian and are read by copying records");

// ---------------------------------------------------------------------------------------
// Types shared across the program.

// A short header text of at most 20 characters (8-bit, Windows-1252). Longer texts are cut
// to 20 characters where they are stored in a record.
using Str20 = std::string;
inline constexpr std::size_t Str20Length = 20;

// One trace or one spectrum of up to 32768 complex values: index 0..65536, used from 1.
using FilterArray = std::array<float, 65537>;
// The last usable index of a FilterArray: traces and transforms use entries 1..65536.
inline constexpr int FilterBufferLast = static_cast<int>(std::tuple_size_v<FilterArray>) - 1;
using FilterArray2D = std::vector<std::vector<float>>;
using FilterArray2DDouble = std::vector<std::vector<double>>;
inline constexpr std::size_t ScansArrayDoubleLength = 1048576;
using ScansArrayDouble = std::vector<double>; // ScansArrayDoubleLength entries when allocated
// T3DSmallIntArray (base/SmallIntVolume.h): one contiguous block of int16, [i][j][k].
using T3DSingleArray = std::vector<std::vector<std::vector<float>>>;
using T3DDoubleArray = std::vector<std::vector<std::vector<double>>>;

// The largest sample count of a trace the program handles.
inline constexpr int MaxSamplesPerTrace = 65000;

#pragma pack(push, 1)
// The 154-byte trace header of the new record formats, also the layout of the current trace
// header in memory.
struct TraceHeader {
    std::int32_t TraceNumber;
    std::int32_t SamplesInTrace;
    std::int32_t FieldRecordNo;
    std::int32_t EnsembleNo;
    std::int32_t ExtraInt1;
    std::int32_t ExtraInt2;
    std::int32_t ExtraInt3;
    std::int16_t Marker;
    std::int32_t TimeOfDay; // hundredths of a second
    float TimeDelay;
    double ShotZ;
    double Distance;
    double ShotX;
    double ShotY;
    double ReceiverX;
    double ReceiverY;
    double CMPX;
    double CMPY;
    double ReceiverZ;
    float Gain;
    double TimeCollect; // acquisition time in seconds
    std::int32_t FieldTraceNo;
    std::int32_t ScanDirection;
    std::int32_t Spare[6];
};

// A trace header directly followed by 65001 int16 sample slots (0..65000): exactly a
// format-2 record of 65000 samples.
struct TraceImage : TraceHeader {
    std::int16_t IntSamples[MaxSamplesPerTrace + 1];
};

// One step of the processing history of a header file (61 bytes).
struct ProcessingStepRecord {
    std::uint8_t LabelLength;
    char Label[20];
    std::int16_t TypeCode;
    std::int16_t IntParams[8]; // parameters 1..3, four further integers, one further integer
    std::int16_t GroupCode;
    float RealParams[4];       // parameters 4..7
    std::uint8_t Flags[4];
};
#pragma pack(pop)

static_assert(sizeof(TraceHeader) == 154);
static_assert(offsetof(TraceHeader, Marker) == 28);
static_assert(offsetof(TraceHeader, TimeOfDay) == 30);
static_assert(offsetof(TraceHeader, TimeDelay) == 34);
static_assert(offsetof(TraceHeader, ShotZ) == 38);
static_assert(offsetof(TraceHeader, Distance) == 46);
static_assert(offsetof(TraceHeader, ReceiverZ) == 102);
static_assert(offsetof(TraceHeader, Gain) == 110);
static_assert(offsetof(TraceHeader, TimeCollect) == 114);
static_assert(offsetof(TraceHeader, FieldTraceNo) == 122);
static_assert(offsetof(TraceHeader, ScanDirection) == 126);
static_assert(offsetof(TraceHeader, Spare) == 130);
static_assert(sizeof(TraceImage) == 130156);
static_assert(sizeof(ProcessingStepRecord) == 61);
static_assert(offsetof(ProcessingStepRecord, TypeCode) == 21);
static_assert(offsetof(ProcessingStepRecord, GroupCode) == 39);
static_assert(offsetof(ProcessingStepRecord, RealParams) == 41);
static_assert(offsetof(ProcessingStepRecord, Flags) == 57);

using ProcessingHistoryType = std::array<ProcessingStepRecord, 40>; // entries 1..40 at 0..39

// ---------------------------------------------------------------------------------------
// FileHeaderState: the header variables of the current profile.

inline Str20 HeaderFileName;
inline Str20 ProfileDirection;    // "X", "Y" or "Z": axis along which the profile runs
inline Str20 ProfileConstantAxis; // axis constant along the profile
inline Str20 DataTypeText;
inline Str20 AcquisitionDate;
inline Str20 FileNameSpecification;
inline Str20 DistanceDimension;
inline Str20 TimeDimension;
inline std::string UserAxisText1; // distance-axis title (20 characters stored)
inline std::string UserAxisText2; // time-axis title (20 characters stored)
inline std::string UserAxisText3; // depth-axis title (not stored)
inline std::string DefaultTimeAxisTitle;
inline Str20 AmplitudeText;
inline Str20 ManualGainFileName;
inline Str20 HeaderText84;
inline Str20 HeaderText294;
// Header strings at 126 and 147: the import stores the scan-direction letters there.
inline Str20 ScanDirectionText1;
inline Str20 ScanDirectionText2;

inline std::uint16_t SamplesPerTrace = 0;
inline int NumberOfTraces = 0;
inline int StoredTraceCount = 0;
inline int SampleFormat = 0;
inline int DataType = 0;
inline int ProfileNumber = 0;
inline int HeaderInt436 = 0;
inline int HeaderInt456 = 0;
inline int HeaderInt460 = 0; // 1: markers are marker codes of the trace headers
inline int GainValueCount = 0;
// Gain table of the profile: entries 1..8 are the times of the gain points, entries 9..16
// their gains in dB (point i is time GainValues[i] with gain GainValues[i + 8]).
inline std::array<float, 17> GainValues{};

inline float TraceIncrement = 0.0f;
inline float TimeIncrement = 0.0f;
inline float TimeRange = 0.0f;
inline double StartTime = 0.0;
inline double XStart = 0.0, YStart = 0.0, ZStart = 0.0;
inline double XEnd = 0.0, YEnd = 0.0, ZEnd = 0.0;
inline double ProfileStartPosition = 0.0, ProfileEndPosition = 0.0;
inline double ProfilePosition3 = 0.0, ProfilePosition4 = 0.0;
inline float ShotPosition = 0.0f;
inline float ShotReceiverDistance = 0.0f;
inline float ShotOffset = 0.0f;
inline float NominalFrequency = 0.0f;
inline float LineIncrement = 0.0f;
inline float ScansPerSecond = 0.0f;
inline float ChannelNumber = 0.0f;
inline float ImportAmplitudeFactor = 0.0f;
inline float HeaderReal524 = 0.0f;
inline float CmpTolerance = 0.0f;
inline float OffsetTolerance = 0.0001f;
struct ClassLimitPair {
    std::int16_t Low;
    std::int16_t High;
};
inline std::array<ClassLimitPair, 17> ClassLimits{}; // pairs 1..16
inline std::array<Str20, 101> CommentLines;          // lines 1..100; the header stores 1..12
inline std::string CommentText1;                     // comment lines 1..6 joined
inline std::string CommentText2;                     // comment lines 7..12 joined
inline ProcessingHistoryType ProcessingHistory{};
inline bool VerticalAxisIsTime = false;

// Texts derived from the units of measure.
inline Str20 VelocityUnitText;
inline Str20 FrequencyUnitText;

// ---------------------------------------------------------------------------------------
// The current trace.

inline TraceImage CurrentTraceHeader{};
inline FilterArray TraceSamples{};
inline FilterArray TraceSamples2{};
inline FilterArray TraceSamples3{};

// ---------------------------------------------------------------------------------------
// File names and flags.

inline std::string ParameterFilePath;       // header file of the current profile
inline std::string SecondParameterFilePath; // set with ParameterFilePath by the name rule
inline std::string ImportParameterFilePath; // header file written by the import
inline std::string ImportDataFilePath;      // data file written by the import
inline std::string StepResultParameterFilePath; // header file of a processing step's output
inline std::string StepResultDataFilePath;      // data file of a processing step's output
inline std::string ParameterFilePath3;      // never assigned
inline std::string RawDataDirectory;        // folder into which the import writes
inline std::string ProjectDirectory;        // working directory: folder of the loaded file
inline std::string ProgramDirectory;
inline Str20 ImportInputFormat;             // format name chosen for the import
inline std::uint8_t ProjectDriveNumber = 0; // first character of the last file checked for space, A = 1
inline bool ParameterReadFailed = false;
inline bool ShowParameterReadErrors = true;
inline bool CommentLimitWarning = true;
inline bool TraceWriteError = false;
// The answer text of the one-line questions (QueryTextLine); it keeps its last value.
inline std::string QueryAnswer;

// Files of the velocity-based steps. The 2D model list names up to 500 1D velocity files
// (entries 1..VelocityModelCount, each at most 80 characters), opened as
// ModelDirectoryPrefix + name; the prefix is <project>/ROHDATA/ once the project folders were
// made with a main window present, empty before (names then resolve as they stand).
inline constexpr int VelocityModelListCapacity = 500;
inline constexpr std::size_t VelocityModelNameLength = 80;
inline std::array<std::string, VelocityModelListCapacity + 1> VelocityModelList;
inline int VelocityModelCount = 0;
inline std::string ModelDirectoryPrefix;
// The second data file of a step: an existing velocity raster named by a velocity step (source
// 2 or 3), or the second profile of the two-file steps.
inline std::string SecondDataFileName;
// The topography file of "topography migration" (the step's file, set by the sequence runner).
inline std::string TopographyFileName;
// The name of the generated velocity raster; MakeProcessedFileNames also keeps the base name
// of a step output in it (so its value does not survive a naming call).
inline std::string VelocityFilePath;

// ---------------------------------------------------------------------------------------
// Run state.

inline bool CancelRequested = false;

// TraceSelectionList: nine parallel lists indexed 1..32000 and their common count.
inline constexpr int TraceSelectionCapacity = 32000;
template <typename T> using TraceSelectionArray = std::array<T, TraceSelectionCapacity + 1>;
inline TraceSelectionArray<std::int32_t> SelectedTraces{};          // 1: trace numbers
inline TraceSelectionArray<std::int32_t> SelectedSamplePositions{}; // 2: display gain points
inline TraceSelectionArray<std::int32_t> SelectedList3{};           // 3: analysis window
inline TraceSelectionArray<float> SelectedValues{};                 // 4: value per entry
inline TraceSelectionArray<float> SelectedValues2{};                // 5: second value
inline TraceSelectionArray<std::int32_t> SelectedRangeStart{};      // 6
inline TraceSelectionArray<std::int32_t> SelectedList7{};           // 7: polygon y
inline TraceSelectionArray<std::int32_t> SelectedRangeEnd{};        // 8
inline TraceSelectionArray<std::int32_t> SelectedList9{};           // 9
inline int SelectedTraceCount = 0;

// Save area of SaveFileHeaderValues.
inline float SavedTraceIncrement = 0.0f;
inline float SavedTimeIncrement = 0.0f;
inline int OutputSamplesPerTrace = 0;
inline int SavedNumberOfTraces = 0;
inline double SavedStartTime = 0.0;
inline int SavedSampleFormat = 0;
inline Str20 SavedProfileDirection;
inline Str20 SavedProfileConstantAxis;

// Copies the eight values that describe a data file's layout into the save area (one level).
void SaveFileHeaderValues();
// Copies them back.
void RestoreFileHeaderValues();

// Sets start and end of the axis named by ProfileDirection ("X", "Y", otherwise Z), then
// derives the position ranges (AdjustCoordinatesForDataType(true)).
void SetProfileDirectionRangeFromSingle(float start, float end);

// Puts every variable of this header back to its program-start value (tests).
void resetSharedState();
