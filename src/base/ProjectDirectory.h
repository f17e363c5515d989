#pragma once
// The project directory: all data of a survey live below one folder P with five fixed
// subfolders, "ROHDATA" (raw data pairs written by the import, its settings "MESSROH.PAR",
// velocity models), "PROCDATA" (processed data pairs), "ASCII" (text exports and position
// files), "LINEDATA" (pick files) and "MODEL" (model files). Also the display's capabilities
// read at start-up, and the calibrated delay loop of the tape commands.

#include "base/SharedState.h"

#include <array>
#include <cstdint>
#include <string>

inline constexpr std::array<const char*, 5> ProjectSubdirectoryNames = {"ROHDATA", "PROCDATA", "ASCII", "LINEDATA",
                                                                        "MODEL"};

// Where the project-directory window opens: the parent of the last chosen project; empty at
// start, then the program directory.
inline std::string ProjectParentDirectory;
inline std::string AsciiDirectory;         // P + "/ascii/"
// P + "/ROHDATA/": the prefix of the 2D model list names (ModelDirectoryPrefix, the same variable).
inline std::string& RawDataDirectoryPrefix = ModelDirectoryPrefix;

// Display capabilities, set by ReadDisplayCaps.
inline int DisplayPlanes = 0;
inline int DisplayBitsPerPixel = 0;
inline int DisplayColourCount = 0;
// The display resolution in pixels; 0 until the display's figures have been read.
inline int ScreenWidth = 0;
inline int ScreenHeight = 0;

// Puts the variables of this header back to their program-start values (tests).
void resetProjectDirectoryState();

// Creates each of the five subfolders of P that is missing (a folder whose name differs only
// in letter case counts as present); a failure to create one is ignored: the next file
// operation in it reports its own error. Sets RawDataDirectoryPrefix when the application's
// main form exists and is not the prestack-migration window. The working folder of the
// process is not changed.
void CreateProjectSubdirectories(const std::string& P);
// missing := one of the five subfolders of P is not there.
void CheckProjectSubdirectories(const std::string& P, bool& missing);

// Reads the capabilities of the display into the display variables; flag is always false.
void ReadDisplayCaps(bool& flag);

// How many rounds of the delay loop's dummy work take 10 ms (measured over 10 000 000 rounds).
void CalibrateDelayLoop(std::int64_t& roundsPer10ms);
// Waits about ms milliseconds without giving control back: up to 50 ms by running the
// calibrated number of dummy rounds, longer by watching the clock. Returns the dummy rounds
// run (0 when the clock was watched).
std::int64_t BusyWaitMilliseconds(int ms, std::int64_t roundsPer10ms);

// The folder where the project-directory window opens after project P was chosen: P without
// its last component ("/survey/line1" -> "/survey"); a root folder stays itself.
std::string ProjectParentOf(const std::string& P);

// The project a window writes the files of the data it shows into (exports, picks): the working
// directory ProjectDirectory while shownFolder, the folder of the shown data, lies in its
// project, else the project of shownFolder (ProjectFolderOf: the folder itself, or the one above
// it when it is a ROHDATA or PROCDATA folder). Without a shown folder, ProjectDirectory.
std::string ProjectDirectoryOfShown(const std::string& shownFolder);

// The project the program works in, never empty: the project of `project` (the folder itself,
// or the one above it when it is a ROHDATA or PROCDATA folder), or, without one (no file has
// set it), the working folder of the process.
std::string ProjectFolderOrWorking(const std::string& project);

// Every path built from a project is built here, and checked once: `name` (a file name, or
// empty for the folder itself) inside the subfolder `subfolder` ("ROHDATA", "PROCDATA",
// "ASCII", "LINEDATA", "MODEL"; empty for the project folder) of ProjectFolderOrWorking(project).
// The subfolder is taken in the letter case it has on disk; a missing one is created when
// `create` (a file written there: a movie, an export), otherwise, or when it cannot be made,
// the path lies in the project folder itself. A folder path ends with "/". The result always
// lies in a folder that exists.
std::string ProjectPathIn(const std::string& project, const std::string& subfolder,
                          const std::string& name = std::string(), bool create = false);
// The same in the current project (ProjectDirectory).
inline std::string ProjectPath(const std::string& subfolder, const std::string& name = std::string(),
                               bool create = false)
{
    return ProjectPathIn(ProjectDirectory, subfolder, name, create);
}

// While one lives, ProjectDirectory is the project of the data file dataFile
// (ProjectDirectoryOfShown of its folder); afterwards the working directory is back. The writers
// of the files that belong to a data file (its picks) work in its project so, whichever project
// another window has loaded from since.
class ProjectOfDataFile {
public:
    explicit ProjectOfDataFile(const std::string& dataFile);
    ~ProjectOfDataFile();
    ProjectOfDataFile(const ProjectOfDataFile&) = delete;
    ProjectOfDataFile& operator=(const ProjectOfDataFile&) = delete;

private:
    std::string working_;
};
