#pragma once
// Opening the program's further windows over the program's current state: the profile of file
// slot 1 with its header, the project directory and the plot settings as the main window (or
// the window launcher ShowWindow) has set them. The main window's menus and ShowWindow both
// open the windows through these functions.
//
// A window of which the program keeps one instance (the 3D window, the analysis window, the
// modelling window, ...) is brought to the front when it is open already; otherwise it is
// created without owner, deleted when it closes, and shown.

#include <string>

class QWidget;
class TCube3DForm;
class TDataAnalysis;
class TDataExportForm;
class TIntChoiceForm;
class TModelTableForm;
class TModellingForm;
class TPickSave;
class TQdx3DAnalysis;
class TTravelTimeAnalysisForm;

// The export dialog (it asks for its input files when started).
TDataExportForm* OpenExportWindow();

// The print preview of slot 1, shown modally over the print dialog that opens it; when its
// print is confirmed the profile is printed with the comment boxes. Before any plot the
// profile's display values are taken as the main window's load takes them. True when printed.
bool RunPrintPreview();

// The pick-saving dialog over the main pick set of the slot-1 profile.
// The pick-saving dialog, proposing the pick file of shownFile.
TPickSave* OpenPickSaveWindow(const std::string& shownFile);

// The 3D cube view in `mode`: 4 the shot and receiver positions of `dataFile`, 6 the rays of
// the ray file `rayFile`, coloured over the range of their own velocities.
TCube3DForm* OpenCubeView(int mode, const std::string& dataFile, const std::string& rayFile);

// The 3D data file a 3D window shows first: `given` (a relative name taken in the project
// directory), or else the first "*.DAT" in name order of the project's ROHDATA folder; the
// project is ProjectDirectory, or the folder above it when that is itself a ROHDATA or PROCDATA
// folder (after a load of a file there). Empty when there is none.
std::string Chosen3DFile(const std::string& given);
// Loads `file` (a data file or a ".hd" description file) as the window's primary volume, as
// the window's file choice does.
void Load3DFile(TQdx3DAnalysis& window, const std::string& file);
// The 3D window with the volume Chosen3DFile(volumeFile) (when there is one) and, when
// `secondFile` is given, that file as the second 3D file once the window runs.
TQdx3DAnalysis* Open3DWindow(const std::string& volumeFile, const std::string& secondFile);

// The 2D data-analysis window on the prepared slot-1 profile, with `secondLine` (when given)
// as its second line.
TDataAnalysis* OpenAnalysisWindow(const std::string& secondLine);

// The modelling window, with the model file `modelFile` loaded when given.
TModellingForm* OpenModellingWindow(const std::string& modelFile);
// The model table of the modelling window (the window is opened first when needed).
TModelTableForm* OpenModelTable();

// The travel-time analysis window, with the pick file `pickFile` loaded when given.
TTravelTimeAnalysisForm* OpenTravelTimeWindow(const std::string& pickFile);

// The line map in `mode` (1: the project's PROCDATA files, 2: the same handed to a 3D window
// shown beside it, 3, 5, 7: the geometry of `dataFile`), with `background` (an image) behind
// the map and `extract` (a 3D data file) loaded into the extraction box when given.
TIntChoiceForm* OpenLineMapWindow(QWidget* owner, int mode, const std::string& dataFile,
                                  const std::string& background, const std::string& extract);
