#pragma once
// The options of the data export. They are program-wide and outlive the export dialog: the
// dialog copies them into its controls and back, the writers read them while they run. The
// dialog's check boxes are mirrored here as typed values, so that the writers never read a
// control.

#include <string>
#include <vector>

// --- Options of the dialog's edits ----------------------------------------------------
inline std::string ExportFormatName;          // the format name chosen (at most 40 characters)
inline std::string ProcDataFileFilter;        // filter of the "procdata" file choice
inline float CoordinateScalingFactor = 1.0f;  // power of ten from 0.0001 to 10000
inline float InputScalingFactor = 1.0f;       // amplitude factor of the 16-bit radar formats, > 0
inline float GeosoftXScale = 1.0f;
inline float GeosoftYScale = 1.0f;
inline float GeosoftThreshold = 0.0f;
inline int BitmapXSize = 0;
inline int BitmapYSize = 0;

// --- State of the running export ------------------------------------------------------
inline int ExportFileCount = 0;
inline std::string ExportOutputDirectory;     // ProjectDirectory + "/ASCII"
inline std::string ExportHeaderFilePath;      // second output file of pulseEKKO and MALA
inline bool SegyBigEndian = false;            // byte order of SEG-Y
// What the writer of the current file could not keep as the profile has it (a SEG-Y interval
// or positions rounded): the driver adds each to the dialog's list and to the report.
inline std::vector<std::string> ExportNotes;
// The traces the writer of the current file wrote where the format holds fewer than the profile
// (SEG-2: 16383); -1 when it wrote them all.
inline int ExportTracesWritten = -1;

// --- Check boxes and choices of the dialog, mirrored -------------------------------------
inline bool SegyIbmFormatChecked = true;          // "segy_ibm_format"
inline bool ExportTimeIncrementInPsChecked = false;     // "ps timeincr."
inline bool StorePickValuesChecked = false;       // "load and save pick values"
inline bool SegyLoadOriginalHeaderChecked = false; // "load header(s) from original SEGY-file"
inline bool ManualOutputNameChecked = false;      // "manual outputfilename"
inline bool GenerateExportReportChecked = false;  // "generate ASCII report"
inline bool ExportFromRawData = true;             // Filepath "rawdata" (else "procdata")
inline std::string FileAdditionText;              // appended to every output base name
inline bool ScaleRelationshipChecked = false;
inline bool ShowPicksBoxChecked = false;
inline int AsciiColumsItem = 0;                   // 0 "fileheader coordinates", 1 "traceheader coordinates"
inline int AsciiGrdSortingItem = 1;               // 0 "y-(time)-direction", 1 "x-(distance)-direction"
inline bool CheckDepthsChecked = false;           // "depths" of the 3D list

// The largest number of characters of ExportFormatName.
inline constexpr std::size_t ExportFormatNameLength = 40;

// The coordinate factor moved down to a power of ten: (1,10) -> 1, [10,100) -> 10, ...,
// above 10000 -> 10000; (0.1,1) -> 0.1, ..., below 0.001 (zero and negative values too)
// -> 0.0001; exact powers of ten from 0.001 to 10000 stay.
float CoordinateFactorPowerOfTen(float factor);

// How a format is written.
enum class ExportWriterKind { None, Binary, Ascii, Bitmap };

struct ExportFormatInfo {
    std::string extension;      // with its dot; empty when the output has none
    ExportWriterKind writer = ExportWriterKind::None;
    int mode = 0;               // mode of the binary or ASCII writer
};

// The entry of the format table for a format name (exact comparison); an unknown name has no
// extension and no writer.
ExportFormatInfo ExportFormatOf(const std::string& name);
// The name of the format that writer `kind` writes in `mode` ("" for none).
std::string ExportFormatNameOf(ExportWriterKind kind, int mode);

// Empty when the name is a format the export writes; otherwise why it exports nothing, naming
// it (a typed name that is no format, or a name known without a writer).
std::string ExportFormatRefusal(const std::string& name);

// The format names of the dialog's list, in list order.
const char* const* ExportFormatNames(int& count);

// The filter of the "procdata" file choice: "*.??t" when the filter is empty or does not end
// in a lower-case "t".
std::string ProcDataFilterFor(const std::string& filter);

// Puts every variable of this header back to its program-start value (tests).
void resetExportOptions();
