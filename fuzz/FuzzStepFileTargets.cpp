// The files a processing step reads beside its input: the edit-value list of a step (by the
// label that decides how its lines are taken, then made into the step's range table) and the
// topography of the 3D topography correction and the topography migration.

#include "FuzzTargets.h"

#include "base/ProcessingHistory.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "filters2d/KirchhoffMigration.h"
#include "processing/InlineEditSteps.h"
#include "processing/TraceSelection.h"
#include "support/ProgramState.h"

#include <iterator>

// The first byte chooses the reader (and for an edit list the step's label), the second the
// time and trace increments (0 for a profile without one); the rest is the file.
void FuzzStepFiles(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    ResetProgramState();
    ClearFuzzFolder(folder);
    ProjectDirectory = folder;
    const std::string file = folder + "/STEP.TXT";
    WriteFuzzFile(file, std::string(reinterpret_cast<const char*>(data + 2), size - 2));
    static const char* const labels[] = {"manual gain (y)", "static correction", "muting", "fk filter",
                                         "markerinterpol", "remove", "extract", "interpolate",
                                         "insert zero traces", "swap 2 timeblocks", "split file", "AGC-Gain"};
    constexpr int labelCount = static_cast<int>(std::size(labels));
    const int reader = data[0] % (labelCount + 2);
    TimeIncrement = (data[1] & 1) ? 0.5f : 0.0f;
    TraceIncrement = (data[1] & 2) ? 0.25f : 0.0f;
    StartTime = (data[1] & 4) ? -3.0 : 0.0;
    ProfileStartPosition = (data[1] & 8) ? 10.0 : 0.0;
    SamplesPerTrace = 64;
    NumberOfTraces = 40;
    if (reader < labelCount) {
        CurrentStepParameters.ProcessingLabel = labels[reader];
        if (ReadStaticCorrectionFile(file)) {
            SortTraceSelection();
            RemoveDuplicateTraceSelection();
            PrepareRangeTable(labels[reader]);
        }
    } else {
        MigrationTopography topography;
        ReadTopographyFile(file, reader == labelCount + 1, topography, false);
    }
    ClearIOResult();
}
