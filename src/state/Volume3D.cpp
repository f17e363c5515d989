/*
 * Derives the geometry of a 3D volume from the current profile's header values and resets the
 * state that depends on it. Traces and lines are assigned to x and y by the profile's direction
 * letters, while samples always form the time axis. UpdateVolume3DGeometry has to run before the
 * range and cut-table resets, because these copy its counts and starts. All results go into shared
 * variables.
 */
#include "state/Volume3D.h"

#include <algorithm>

namespace {
bool firstLetterIs(const std::string& text, char upper)
{
    // Lower case is accepted too: for 'X' the second test compares with 88 - 65 + 97 = 120, which
    // is 'x'. The argument must therefore be a capital letter.
    return !text.empty() && (text[0] == upper || text[0] == upper - 'A' + 'a');
}
} // namespace

// Both letters must match; any other pair, including empty texts, selects the swapped layout.
bool Volume3DSortingIsXY() { return firstLetterIs(ProfileDirection, 'X') && firstLetterIs(ProfileConstantAxis, 'Y'); }

// With 100 traces on each of 20 lines, the volume is 100 by 20 in x and y when sorted XY,
// otherwise 20 by 100. Count, increment and start have to swap together, or the end positions
// below would mix two axes.
void UpdateVolume3DGeometry()
{
    if (Volume3DSortingIsXY()) {
        Volume3DXCount = Volume3DTraceCount;
        Volume3DYCount = Volume3DLineCount;
        Volume3DXIncrement = TraceIncrement;
        Volume3DYIncrement = LineIncrement;
        Volume3DXStart = ProfileStartPosition;
        Volume3DYStart = ProfilePosition3;
    } else {
        Volume3DXCount = Volume3DLineCount;
        Volume3DYCount = Volume3DTraceCount;
        Volume3DXIncrement = LineIncrement;
        Volume3DYIncrement = TraceIncrement;
        Volume3DXStart = ProfilePosition3;
        Volume3DYStart = ProfileStartPosition;
    }
    Volume3DSampleCount = SamplesPerTrace;
    Volume3DTimeIncrement = TimeIncrement;
    Volume3DTimeStart = StartTime;
    // The end is the position of the last point, so n points span n - 1 increments: start 10, 5
    // points and increment 0.5 give 12. The cast keeps the product in double precision.
    Volume3DXEnd = Volume3DXStart + (Volume3DXCount - 1) * static_cast<double>(Volume3DXIncrement);
    Volume3DYEnd = Volume3DYStart + (Volume3DYCount - 1) * static_cast<double>(Volume3DYIncrement);
    Volume3DTimeEnd = Volume3DTimeStart + (Volume3DSampleCount - 1) * static_cast<double>(Volume3DTimeIncrement);
}

void ResetVolume3DRanges()
{
    // Ranges count from 1 and include their last index, so a count of 0 leaves the empty range 1
    // to 0.
    Volume3DRangeXFrom = Volume3DRangeYFrom = Volume3DRangeTFrom = 1;
    Volume3DRangeXTo = Volume3DXCount;
    Volume3DRangeYTo = Volume3DYCount;
    Volume3DRangeTTo = Volume3DSampleCount;
    Volume3DOriginX = Volume3DXStart;
    Volume3DOriginY = Volume3DYStart;
    Volume3DOriginT = Volume3DTimeStart;
}

void ResetNormalize3DCutTable()
{
    Normalize3DCutMode = 0;
    for (Normalize3DCutEntry& e : Normalize3DCutTable) {
        e.XFrom = e.XTo = e.YFrom = e.YTo = 0;
        e.ZFrom = 1;
        e.ZTo = Volume3DSampleCount;
        e.Factor = 1.0f;
        // Clears indices 0 to Volume3DSampleCount, limited to the curve's size: 500 samples clear
        // 501 values. Values beyond that stay as they were, and a negative count is treated as 0.
        const std::size_t n = std::min(e.Curve.size(), static_cast<std::size_t>(std::max(Volume3DSampleCount, 0)) + 1);
        std::fill(e.Curve.begin(), e.Curve.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    }
    Normalize3DCutNumber = 1;
}

void resetVolume3DState()
{
    Volume3D.release();
    Volume3DSecond.release();
    PickSurfaceVolume.release();
    Volume3DTraceCount = Volume3DLineCount = 0;
    Volume3DXCount = Volume3DYCount = Volume3DSampleCount = 0;
    Volume3DXIncrement = Volume3DYIncrement = Volume3DTimeIncrement = 0.0f;
    Volume3DXStart = Volume3DYStart = Volume3DTimeStart = 0.0;
    Volume3DXEnd = Volume3DYEnd = Volume3DTimeEnd = 0.0;
    for (std::string& name : Volume3DFileName) name.clear();
    Volume3DLoadedPair.fill(PairDocument{});
    Volume3DFileKind.fill(0);
    Volume3DAmplitudeFactor.fill(1.0f);
    Volume3DZStart.fill(0.0f);
    Volume3DPreparation.fill(0);
    Volume3DProjectionSettings.fill(Volume3DProjectionSettingsRecord{});
    Volume3DRescale = Volume3DSubdivide = false;
    Volume3DTraceStep = Volume3DLineStep = Volume3DSampleStep = 1;
    Volume3DPartCount = Volume3DPart = 1;
    Volume3DRangeXFrom = Volume3DRangeYFrom = Volume3DRangeTFrom = 1;
    // An upper limit of 0 below a lower limit of 1 marks the ranges as empty, matching the zero
    // counts above.
    Volume3DRangeXTo = Volume3DRangeYTo = Volume3DRangeTTo = 0;
    Volume3DOriginX = Volume3DOriginY = Volume3DOriginT = 0.0;
    Volume3DOverlayActive = Volume3DOverlayLoading = Volume3DShiftAccepted = Volume3DAdjusted = false;
    Volume3DPrimaryStart = Volume3DPrimaryConstant = Volume3DStartDifference = 0.0;
    Volume3DTraceShift = 0;
    Volume3DFromSingleFile = Volume3DNotLoaded = ReloadPrimaryAfterSecond = false;
    Volume3DTimeAxisTitle.clear();
    Volume3DDistanceAxisTitle.clear();
    Normalize3DCutTable = {};
    Normalize3DCutMode = 0;
    Normalize3DCutNumber = 1;
}
