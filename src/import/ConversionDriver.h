#pragma once
// The conversion driver: converts the chosen foreign recordings of one format, trace by trace,
// into the program's data file pairs beside them, writes the import report IMPORT.REP,
// finishes every output (import processing flow, header, trace-header update, report lines)
// and shows the last one in the main window.
//
// The import window sets the import settings (ImportState.h, the header variables of the
// window) and calls ConvertImportFiles once with the format's code; nothing here needs the
// window. Progress and Cancel go through the progress channel (the processing-status window).
//
// Outputs: each output (data and header) is written under work names beside its final names
// and finished there (processing flow, header, trace-header update); then the header and the
// data take their final names together, so that a run that fails on the way leaves no partial
// pair and an existing pair of those names as it was. A refused input gives no traces and the
// run goes on; on a write failure the run ends: outputs finished before stay, an output that
// combines files is committed as it stood after its last complete input, nothing is shown.

#include <memory>
#include <string>
#include <vector>

class FormatReader;

// The trace limit the import window passes.
inline constexpr int ImportTraceLimit = 1048576;

// Converts ChosenInputFileNames[0 .. ChosenInputFileCount - 1] of ImportSourceDirectory in
// the format formatCode. ImportFailed is set when nothing was converted, when a file was
// refused or when the run stopped on a failure; it stays clear after a Cancel and after the
// trace limit (the outputs written are complete). A call while a conversion runs returns at
// once with ImportFailed set.
void ConvertImportFiles(int maxTraces, bool& ImportFailed, int formatCode);

// The same run with a reader of the caller's (a format's own tests run their reader through
// the driver this way); the format table is not consulted.
void ConvertImportFilesWithReader(int maxTraces, bool& ImportFailed, int formatCode,
                                  std::unique_ptr<FormatReader> reader);

// The factor of the import window's "scaling:" field (ImportAmplitudeFactor) multiplies the
// samples of the formats whose reader applies it (FormatReader::appliesAmplitudeFactor); most
// readers take their samples as stored and never read it (it is 0 wherever the window has not
// set it). A factor of 0 would make every sample 0: where it applies, the run is refused before
// anything is written, with an error naming the field and its value (valueText, the field's
// text where the window refuses it). True when refused.
bool RefuseZeroImportScaling(bool applies, const std::string& format, const std::string& valueText = "0");
// Whether the reader of the format named `format` multiplies its samples by the factor, with
// the options set now ("3D-Radar" and "RADAN_TAPE", read outside the driver, do).
bool ImportFormatAppliesAmplitudeFactor(const std::string& format);

// True while ConvertImportFiles runs (the import window keeps its start button disabled).
bool ConversionRunning();

// --- The format table ----------------------------------------------------------------------

// One code of the table: the format names the import window maps to it and the maker of its
// reader (null while the reader is not built).
struct ImportFormat {
    int code;
    std::vector<std::string> names;
    std::unique_ptr<FormatReader> (*makeReader)(int code);
};

// Every code of the driver, in code order.
const std::vector<ImportFormat>& ImportFormatTable();
// The entry of a code; null for a code the driver does not know.
const ImportFormat* FindImportFormat(int code);
// The code of a format name (whole, case-sensitive name); 0 for a name without code.
int ImportFormatCodeOf(const std::string& name);
