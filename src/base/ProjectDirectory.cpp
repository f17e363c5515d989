/*
 * Finds, creates and names the folders of a project, and separately reads the display figures and
 * runs a calibrated busy wait. A path is built in one chain: the project text becomes a project
 * folder or the working folder, the subfolder is looked up on disk, and the file name is appended.
 * The file system calls use the error_code forms, so a failure there shows as a plain result. For
 * waits of up to 50 ms, BusyWaitMilliseconds needs the figure that CalibrateDelayLoop delivers.
 */
#include "base/ProjectDirectory.h"

#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

bool subdirectoryPresent(const std::string& P, const char* name)
{
    std::error_code ec;
    return std::filesystem::is_directory(ResolveExistingPath(P + "/" + name), ec);
}

// The dummy work of the delay loop: one step of a random-number generator whose state the
// compiler cannot drop.
volatile std::uint32_t DelayLoopState = 12345;

void delayRounds(std::int64_t rounds)
{
    // The volatile state forces a load and a store in each round, so the loop keeps its cost; the
    // unsigned product simply wraps.
    for (std::int64_t i = 0; i < rounds; ++i) DelayLoopState = DelayLoopState * 134775813u + 1u;
}

std::int64_t nowMilliseconds()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::int64_t CalibrationRounds = 10000000;

} // namespace

void resetProjectDirectoryState()
{
    ProjectParentDirectory.clear();
    AsciiDirectory.clear();
    RawDataDirectoryPrefix.clear();
    DisplayPlanes = 0;
    DisplayBitsPerPixel = 0;
    DisplayColourCount = 0;
    ScreenWidth = 0;
    ScreenHeight = 0;
}

void CreateProjectSubdirectories(const std::string& P)
{
    for (const char* name : ProjectSubdirectoryNames) {
        if (subdirectoryPresent(P, name)) continue;
        std::error_code ec;
        std::filesystem::create_directory(NormalisePath(P + "/" + name), ec);
    }
    ClearIOResult();
    const std::string mainForm = ApplicationMainFormName();
    if (!mainForm.empty() && mainForm != "Prestack_migration_form") RawDataDirectoryPrefix = P + "/ROHDATA/";
}

void CheckProjectSubdirectories(const std::string& P, bool& missing)
{
    missing = false;
    for (const char* name : ProjectSubdirectoryNames)
        if (!subdirectoryPresent(P, name)) missing = true;
    ClearIOResult();
}

void ReadDisplayCaps(bool& flag)
{
    flag = false;
    const DisplayFigures figures = ReadDisplayFigures();
    DisplayPlanes = figures.Planes;
    DisplayBitsPerPixel = figures.BitsPerPixel;
    ScreenWidth = figures.Width;
    ScreenHeight = figures.Height;
    DisplayColourCount = figures.ColourCount;
}

void CalibrateDelayLoop(std::int64_t& roundsPer10ms)
{
    std::int64_t elapsed = 0;
    // A run that measures 0 ms is repeated, since the elapsed time is the divisor below.
    do {
        const std::int64_t t0 = nowMilliseconds();
        delayRounds(CalibrationRounds);
        elapsed = nowMilliseconds() - t0;
    } while (elapsed <= 0);
    // If the measured rounds take 25 ms, the result is 4000000 rounds per 10 ms.
    roundsPer10ms = std::llround(10.0 / static_cast<double>(elapsed) * static_cast<double>(CalibrationRounds));
}

std::int64_t BusyWaitMilliseconds(int ms, std::int64_t roundsPer10ms)
{
    if (ms <= 50) {
        // At 4000000 rounds per 10 ms, a wait of 5 ms runs 2000000 rounds.
        const std::int64_t rounds = std::llround(static_cast<double>(roundsPer10ms) * ms / 10.0);
        if (rounds <= 0) return 0;
        delayRounds(rounds);
        return rounds;
    }
    // The steady clock does not jump at a minute or hour boundary, so the wait is never cut short.
    const std::int64_t t0 = nowMilliseconds();
    while (nowMilliseconds() - t0 <= ms) {
    }
    return 0;
}

std::string ProjectParentOf(const std::string& P)
{
    const std::string path = NormalisePath(P);
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return path;
    // A path whose only slash is the leading one, such as "/line1", has the root as parent;
    // cutting there would leave an empty text.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string ProjectDirectoryOfShown(const std::string& shownFolder)
{
    if (shownFolder.empty() || ProjectFolderOf(shownFolder) == ProjectFolderOf(ProjectDirectory)) return ProjectDirectory;
    return ProjectFolderOf(shownFolder);
}

std::string ProjectFolderOrWorking(const std::string& project)
{
    if (!project.empty()) return ProjectFolderOf(project);
    std::error_code error;
    const std::filesystem::path working = std::filesystem::current_path(error);
    return error ? std::string(".") : NormalisePath(working.string());
}

std::string ProjectPathIn(const std::string& project, const std::string& subfolder, const std::string& name,
                          bool create)
{
    std::string folder = ProjectFolderOrWorking(project);
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    // Trailing slashes are gone by now, so exactly one is added, and the root does not become
    // "//".
    if (folder != "/") folder += "/";
    if (!subfolder.empty()) {
        std::error_code error;
        const std::string sub = ResolveExistingPath(folder + subfolder);
        // Creation is tried only when the folder is not there and create is set; if it fails,
        // folder still names the project folder and the path falls back to that.
        if (std::filesystem::is_directory(sub, error) ||
            (create && std::filesystem::create_directories(sub, error) && !error))
            folder = sub + "/";
        ClearIOResult();
    }
    return folder + name;
}

// The working directory is saved before the body replaces it, so nested scopes each put back the
// value they found.
ProjectOfDataFile::ProjectOfDataFile(const std::string& dataFile) : working_(ProjectDirectory)
{
    ProjectDirectory = ProjectDirectoryOfShown(ExtractDirectory(dataFile, false));
}

ProjectOfDataFile::~ProjectOfDataFile() { ProjectDirectory = working_; }
