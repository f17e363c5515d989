#pragma once
// The export driver: asks for the input data files, names each output, reads each input's
// header file, hands the file to its format's writer, lists the progress and optionally
// writes the export report. The export dialog runs it after it has taken over its edits
// (ReadExportOptions); the dialog's list and the text query come in through hooks.

#include <functional>
#include <string>
#include <vector>

struct ExportDriverHooks {
    std::function<void()> clearList;
    std::function<void(const std::string&)> addListLine;
    // The single-line text query: true and the edited value on OK, false on Cancel.
    std::function<bool(const std::string& caption, const std::string& prompt, std::string& value)> askText;
};

// The header file of an export input: when the second-to-last character, upper-cased, is
// "A", the last three characters become "PAR", otherwise the last one becomes "R".
std::string ExportHeaderFileName(const std::string& inputPath);

// The base name of an output: the input's upper-cased file name without its extension,
// followed by FileAdditionText.
std::string ExportBaseName(const std::string& inputPath);

// Every file the export of one input writes, for the name of its data file: that file (a
// picture with the extension of its picture format), the text header of pulseEKKO and MALA
// (ExportHeaderFilePath) and a picture's world file. Empty for BGREMR, whose writer names its
// files by their records.
std::vector<std::string> ExportOutputFileNames(const std::string& dataFileName);

// The question before an export replaces files: "outputdatafile <name> already exists - OK
// replaces it, Cancel keeps it", for several files "outputdatafile <a> and <b> already exist -
// OK replaces them, Cancel keeps them".
std::string ExportReplaceQuestion(const std::vector<std::string>& existing);

// Runs one export with the options in force.
void RunExportDriver(const ExportDriverHooks& hooks);
