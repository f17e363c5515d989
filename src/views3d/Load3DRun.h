#pragma once
// The state of one run of Load3DData, shared by its three stages: the set-up and first pass
// (Load3DSetup.cpp), the size rules (Load3DChecks.cpp) and the second pass with the
// finishing (Load3DSamples.cpp). Internal to the loading.

#include "base/SharedState.h"
#include "platform/WaitCursor.h"
#include "state/PairDocument.h"
#include "views3d/Load3DWindow.h"

#include <cstdint>
#include <optional>
#include <string>

// The values that describe the held volume, taken when a load starts and put back when it
// is refused or abandoned, so that the previous volume stays described by them.
struct Volume3DDescriptionSnapshot {
    int TraceCount = 0, LineCount = 0, Traces = 0;
    std::uint16_t Samples = 0;
    Str20 Direction, Constant;
    bool Rescale = false, Subdivide = false;
    int TraceStep = 1, LineStep = 1, SampleStep = 1, PartCount = 1, Part = 1;
    int XCount = 0, YCount = 0, SampleCount = 0;
    float XIncrement = 0.0f, YIncrement = 0.0f, TimeIncrement = 0.0f;
    double XStart = 0.0, YStart = 0.0, TimeStart = 0.0, XEnd = 0.0, YEnd = 0.0, TimeEnd = 0.0;

    static Volume3DDescriptionSnapshot Take();
    void Restore() const;
    // One of the six values a secondary file must share with the primary differs now.
    bool SizeOrSortingDiffers() const;
};

struct Load3DRun {
    Load3DRun(Load3DWindow& window, std::string& fileName, bool& notLoaded, int volumeNo, T3DSmallIntArray& volume,
              int kind, bool partMove)
        : Window(window), FileName(fileName), NotLoaded(notLoaded), VolumeNo(volumeNo), Volume(volume), Kind(kind),
          PartMove(partMove), Start(Volume3DDescriptionSnapshot::Take())
    {
    }

    Load3DWindow& Window;
    std::string& FileName;
    bool& NotLoaded;
    int VolumeNo;
    T3DSmallIntArray& Volume;
    int Kind;
    bool PartMove;

    Volume3DDescriptionSnapshot Start;
    bool DistortionFreeWasChecked = false;
    std::optional<WaitCursor> Hourglass;
    // The pair commit the header was read from (trace-data files).
    PairDocument Loaded;

    // ASCII data (Kind 1).
    bool Scattered = false;
    std::int64_t AsciiTraces = 0, AsciiLines = 0, AsciiSamples = 0; // T, L, S of the description
    std::string DescriptionFile;
    float FirstPassLargest = 0.0f; // the largest value of the first pass (x 1.1 x factor)

    // Trace-data files (Kind 0).
    std::int64_t RecordSize = 0;
    // The sample count as read from the file, before any reduction.
    int FileSamples = 0;

    bool Clipped = false;
    bool AllValuesSmall = true;

    // Ends the load: the message (when given) as an error with an Abort button, the values
    // of Start back, NotLoaded := notLoaded, the cursor normal. Returns false.
    bool Refuse(bool notLoaded, const std::string& message = {});
};

// The stages; each returns false when the load has ended.
bool ReadDescriptionHeader(Load3DRun& run);
bool ReadTraceDataHeader(Load3DRun& run);
void LabelViewsAndStartMemo(Load3DRun& run);
bool AsciiFirstPass(Load3DRun& run);
bool CountTraceDataLines(Load3DRun& run);
bool ApplySizeRules(Load3DRun& run);
bool ReadVolumeSamples(Load3DRun& run);
void FinishLoad(Load3DRun& run);

// Bytes of the volumes held beside `target`.
std::uint64_t Volume3DBytesHeldBeside(const T3DSmallIntArray& target);
// 80 % of the physical memory in bytes; 0 when the system does not tell.
std::uint64_t Volume3DMemoryLimit();

// Shows the processing-status window with a bar of 0..100 for one pass (Cancel cleared) and
// closes it again.
class PassProgress {
public:
    PassProgress();
    ~PassProgress();
    PassProgress(const PassProgress&) = delete;
    PassProgress& operator=(const PassProgress&) = delete;
    // The bar at done / total.
    void show(std::int64_t done, std::int64_t total);

private:
    int shown_ = -1;
};

// Lets pending events run every 32 steps (and at step 0); true when Cancel was pressed.
bool Load3DCancelled(std::int64_t step);
