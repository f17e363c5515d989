/*
 * Keeps the program's settings as shared global variables: setters turn dialog text or numbers
 * into values within their limits, and a reset puts the defaults back. Some values are derived
 * from others, such as the pixel limit from the bitmap byte limit, or the modelling unit and
 * default from the dimension index. The reset clears the pixel limit to 0, so
 * DeriveGlobalSettingsValues has to run after it, and after any direct change to the source
 * values.
 */
#include "state/GlobalSettings.h"

#include "base/Geometry.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/WorkerThreads.h"
#include "platform/Paths.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

void SetBitmapSizeKb(int kb)
{
    // The product is formed in 64 bits so that a large kb cannot overflow before the cap below.
    // Small sizes are raised: 1000 KB gives 1024000 bytes, which becomes 4000000.
    const std::int64_t bytes = std::max<std::int64_t>(std::int64_t(kb) * 1024, 4000000);
    BitmapSizeLimit = int(std::min<std::int64_t>(bytes, std::numeric_limits<int>::max()));
    MaxBitmapPixels = BitmapSizeLimit / std::max(DisplayBitsPerPixel / 8, 1);
}

void DeriveGlobalSettingsValues()
{
    // Whole kilobytes only: the default 16709980 becomes 16318 KB, hence 16709632 bytes. Repeating
    // the call changes nothing further.
    SetBitmapSizeKb(BitmapSizeLimit / 1024);
    ScrollSize = std::clamp(ScrollSize, 1, 1000);
    // "FOOT" overrides the stored index; any other dimension keeps it.
    SetModellingDistanceDimension(DistanceDimension == "FOOT" ? 1 : ModDefDistDimIndex);
}

void SetModellingDistanceDimension(int index)
{
    ModDefDistDimIndex = index == 1 ? 1 : 0;
    ModellingDistanceUnit = index == 1 ? "ft" : "m";
    ModellingDistanceDefault = index == 1 ? 0.762f : 0.3f;
}

void SetScrollSizeFromItem(const std::string& item)
{
    std::int32_t n = 0;
    // Skips the two characters of "1/", so "1/25" gives 25 and "1/5000" is held to 1000. Text that
    // does not parse leaves the size as it was.
    if (item.size() > 2 && TryTextToInt(item.substr(2), n)) ScrollSize = std::clamp(n, 1, 1000);
}

std::string ScrollSizeItemText()
{
    ScrollSize = std::clamp(ScrollSize, 1, 1000);
    return "1/" + std::to_string(ScrollSize);
}

void SetCmpModelScalePercent(int percent) { CmpModelScale = std::clamp(float(percent) / 100.0f, 0.0f, 1.0f); }

void SetDecimalSeparatorText(const std::string& text)
{
    // The typed text is kept even when its first character is refused below, so it can differ from
    // the separator in use.
    DecimalSeparatorEditText = text;
    if (text.empty()) return;
    // A character that belongs to numbers themselves would make every number unreadable.
    const char c = text[0];
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == 'e' || c == 'E' || c == ' ' || c == '$') return;
    DecimalSeparator = c;
}

void ReadRoundedSetting(const std::string& text, int& value)
{
    float x = float(value);
    StrToSingleVar(text, x);
    // With the default rounding mode halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4.
    const double r = std::nearbyint(double(x));
    // Compared as double, which holds the int limits exactly; a throw here leaves value unchanged.
    if (r < std::numeric_limits<int>::min() || r > std::numeric_limits<int>::max())
        throw ConversionError("'" + text + "' is not a valid integer value");
    value = int(r);
}

void resetGlobalSettingsState()
{
    LayerColours = {};
    LayerThickLine = {};
    LayerDashedLine = {};
    ThickLineWidth = 2;

    PickDisplayStep = 1;
    PickCorrectTraces = 5;
    PickXYBinPercent = 100;
    PickColour = 0;
    PlotPicksOnSecondLine = false;
    PickSymbols = 0;
    ShowPickDifferences = true;
    UsePickDiffDistance = false;
    ExportDecimalPlaces = 6;
    ExportFieldWidth = 14;

    CoreBarSize = 10;
    ShowCoreBorderChecked = false;
    ShowCoreLabelChecked = true;
    CoreQualityIndex = 0;
    CoreUseXYTraceHeaderCoordinatesChecked = false;
    CoreAutoLoadChecked = false;
    SaveCorefileChecked = true;
    SaveVLAFileChecked = true;

    CmpModelScale = 0.33f;
    CmpCurvePoints = 100;
    CmpCurvePenWidth = 1;
    CmpCurveColour = 0;
    NMOScaleValue = 100;
    AnalysisScaleValue = 100;
    RepaintImagesChecked = false;
    CmpUpdateChecked = false;

    HyperbolaDelay = 2;
    BitmapSizeLimit = 16709980;
    SynchronizeScrollingChecked = false;
    CompletePlotByScrollingChecked = false;
    KeepExistingParFilesChecked = false;
    DecimalSeparatorEditText = ".";

    LineCombinationMaxDistance = 1000.0f;
    ModDefDistDimIndex = 0;
    ModellingDistanceUnit = "m";
    ModellingDistanceDefault = 0.3f;
    ModUseCodeForTravelTimeDiscrimationChecked = false;
    UseShotForDiscriminationChecked = true;

    CommentMarkerText = "construction change";
    CommentMarkerTransparentChecked = false;
    MarkerTypeIndex = 0;
    CommentMarkerUpdateGPSFileChecked = false;

    ScsiWaitMs = 0;
    ScsiTargetId = 0;

    MaxBitmapPixels = 0;
    CheckDiskSpaceSetting = false;
    MaxWorkerThreads = 0;
    ScrollSize = 10;
}
