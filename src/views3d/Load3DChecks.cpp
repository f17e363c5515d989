// The second stage of Load3DData: what is decided before the volume is allocated. A secondary
// file must match the primary volume (or both are adjusted to each other); a shifted start
// coordinate may be accepted; a new primary of another size switches the second view off;
// the memory need is compared with 80 % of the physical memory; a data set of more than
// 2048 cells in a direction is rescaled or subdivided after the user's choice.
//
// The memory need is checked with the sizes before any reduction, as the program always has:
// a data set that would fit once rescaled is still refused.

#include "views3d/Load3DData.h"

#include "base/TextNumbers.h"
#include "platform/MemoryStatus.h"
#include "platform/MessageDialogs.h"
#include "platform/TextQuery.h"
#include "views3d/Load3DRun.h"
#include "state/Volume3D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// count above 2048: step := count div 2048 + 1, count := count div step, increment x step.
template <typename Count> void reduce(Count& count, int& step, float& increment)
{
    if (count <= Max3DDataPoints) return;
    step = Volume3DReductionStep(count);
    count = static_cast<Count>(count / step);
    increment *= static_cast<float>(step);
}

void rescaleAll()
{
    reduce(SamplesPerTrace, Volume3DSampleStep, TimeIncrement);
    reduce(Volume3DTraceCount, Volume3DTraceStep, TraceIncrement);
    reduce(Volume3DLineCount, Volume3DLineStep, LineIncrement);
}

std::uint64_t saturatingSum(std::uint64_t a, std::uint64_t b)
{
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// A refused secondary file: the primary's sizes back, the second view off.
bool refuseSecondary(Load3DRun& run, const std::string& message = {})
{
    run.Refuse(true, message);
    run.Window.HideSecondView();
    return false;
}

// A processing label 0..99 typed as a whole number.
bool processingLabel(const std::string& text, int& label)
{
    std::int32_t n = 0;
    if (!TryTextToInt(text, n) || n < 0 || n > 99) return false;
    label = n;
    return true;
}

// The rules of a secondary file (VolumeNo 2); false when the load has ended.
bool secondaryFileRules(Load3DRun& run)
{
    if (Volume3DRescale)
        rescaleAll();
    else if (Volume3DSubdivide && !run.PartMove)
        Volume3DTraceCount /= Volume3DPartCount;

    const Volume3DDescriptionSnapshot& primary = run.Start;
    if (primary.SizeOrSortingDiffers()) {
        if (ProfileDirection != primary.Direction && NumberOfTraces == primary.Traces &&
            Volume3DTraceCount == primary.LineCount && Volume3DLineCount == primary.TraceCount)
            return refuseSecondary(run, "crossing orientation not allowed - use option flipXYsorting 3D-file under "
                                        "analyse for one of the 3D-files");
        if (SamplesPerTrace != primary.Samples)
            return refuseSecondary(run, "second line must have the same number of samples");
        ShowNotice("second line must have the same number of traces and samples in all directions");
        if (!QueryTextLine("automatic adjustment of the two 3D-files", "enter processing label", QueryAnswer) ||
            QueryAnswer.empty())
            return refuseSecondary(run);
        int label = 0;
        if (!processingLabel(QueryAnswer, label))
            return refuseSecondary(run, "processing label " + QueryAnswer +
                                            " is not a number of 0 to 99 - the 3D-files are not adjusted");
        if (!run.Window.AdjustTwo3DFiles(label)) {
            ShowNotice("the two 3D-files cannot be adjusted here - the second 3D-file is not loaded");
            return refuseSecondary(run);
        }
        // The adjustment has loaded both files itself.
        Volume3DAdjusted = true;
        run.Hourglass.reset();
        return false;
    }

    Volume3DStartDifference = ProfileStartPosition - Volume3DPrimaryStart;
    const double traces = TraceIncrement != 0.0f ? Volume3DStartDifference / static_cast<double>(TraceIncrement) : 0.0;
    Volume3DTraceShift = std::fabs(traces) < 2.0e9 ? static_cast<int>(std::nearbyint(traces)) : 0;
    if (std::fabs(Volume3DStartDifference) > 0.01 && !Volume3DShiftAccepted &&
        ShowMessageDialog(MessageKind::Confirmation,
                          "the start coordinate in profile direction for the secondary file differs from the start "
                          "coordinates of the primary file - enable automatic shifting?",
                          mbYes | mbNo) == mbYes)
        Volume3DShiftAccepted = true;
    return true;
}

// The memory need of the new volume beside those held; false (after the message) when it
// exceeds 80 % of the physical memory.
bool memoryFits(Load3DRun& run, bool showNeed)
{
    if (showNeed) {
        const std::uint64_t bytes = Volume3DMemoryNeed(Volume3DTraceCount, Volume3DLineCount, SamplesPerTrace);
        run.Window.ScrollMemoClear();
        run.Window.ScrollMemoAdd("needed memory: " + std::to_string(bytes / 1024) + " kybte");
    }
    const std::string refusal = Volume3DMemoryRefusal(Volume3DTraceCount, Volume3DLineCount, SamplesPerTrace,
                                                      Volume3DBytesHeldBeside(run.Volume));
    return refusal.empty() || run.Refuse(true, refusal);
}

// The memory check and the reduction of a primary load.
bool memoryAndReduction(Load3DRun& run)
{
    Volume3DTraceStep = Volume3DLineStep = Volume3DSampleStep = 1;
    Volume3DSubdivide = Volume3DRescale = false;
    Volume3DPartCount = Volume3DPart = 1;
    if (!memoryFits(run, true)) return false;

    if (SamplesPerTrace <= Max3DDataPoints && Volume3DTraceCount <= Max3DDataPoints &&
        Volume3DLineCount <= Max3DDataPoints)
        return true;
    if (ShowMax3DDataPointsDialog) ShowMax3DDataPointsDialog();
    if (Volume3DRescale) {
        rescaleAll();
    } else if (Volume3DSubdivide) {
        if (Volume3DTraceCount > Max3DDataPoints) {
            Volume3DPartCount = Volume3DTraceCount / Max3DDataPoints + 1;
            Volume3DTraceCount /= Volume3DPartCount;
            Volume3DPart = 1;
            const std::string of = std::to_string(Volume3DPart) + " of " + std::to_string(Volume3DPartCount);
            run.Window.SetPartButtons("next " + of, "pred " + of);
        }
    } else {
        return run.Refuse(true);
    }
    return true;
}

} // namespace

std::uint64_t Volume3DBytesHeldBeside(const T3DSmallIntArray& target)
{
    std::uint64_t held = 0;
    for (const T3DSmallIntArray* a : {&Volume3D, &Volume3DSecond, &PickSurfaceVolume})
        if (a != &target && !a->empty()) held = saturatingSum(held, a->bytes());
    return held;
}

std::string Volume3DMemoryRefusal(std::int64_t traces, std::int64_t lines, std::int64_t samples,
                                  std::uint64_t heldBytes)
{
    const std::uint64_t need = saturatingSum(Volume3DMemoryNeed(traces, lines, samples), heldBytes);
    const std::uint64_t limit = Volume3DMemoryLimit();
    if (limit == 0 || need <= limit) return {};
    return "needed memory of " + std::to_string(need / 1024) +
           " kybte exceeds 80 % of physical memory - use 2D-filter compress for 3D-dataset";
}

std::uint64_t Volume3DMemoryLimit()
{
    const long double total = static_cast<long double>(ReadMemoryStatus().TotalPhysical);
    return static_cast<std::uint64_t>(std::nearbyint(0.8L * total));
}

bool ApplySizeRules(Load3DRun& run)
{
    if (run.VolumeNo == 2 && !secondaryFileRules(run)) return false;
    if (run.VolumeNo == 1 && run.Window.Second3DFileChecked() && run.Start.SizeOrSortingDiffers()) {
        ShowMessageDialog(MessageKind::Warning,
                          "second line will be deactivated because it does not have the same number of traces and "
                          "samples in all directions",
                          mbOK);
        run.Window.HideSecondView();
    }
    if (!run.PartMove) {
        if (run.VolumeNo != 2) {
            if (!memoryAndReduction(run)) return false;
        } else if (!Volume3DOverlayLoading && !memoryFits(run, false)) {
            // A secondary volume is held beside the primary: both must fit.
            run.Window.HideSecondView();
            return false;
        }
    }
    // Checks that need the final counts, still before anything is allocated.
    if (Volume3DTraceCount < 1 || Volume3DLineCount < 1 || SamplesPerTrace < 1)
        return run.Refuse(true, "3D data set " + run.FileName + " has no lines, traces or samples - not loaded");
    if (Volume3DPreparation[static_cast<std::size_t>(run.VolumeNo == 2 ? 2 : 1)] == 2 && !(TimeIncrement > 0.0f))
        return run.Refuse(true, "time increment of " + run.FileName +
                                    " is not above 0 - the envelope cannot be computed - not loaded");
    return true;
}
