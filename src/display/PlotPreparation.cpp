#include "display/PlotPreparation.h"

#include "base/DataFileOperations.h"
#include "base/PairCommits.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "state/HeaderTitles.h"
#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/Units.h"
#include "state/PlotSettings.h"
#include "display/ColourMapping.h"
#include "display/DisplayGains.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <cmath>
#include <filesystem>
#include <string>

namespace {

// Tests shared by both checks; false after the message, which names the file and the value.
bool incrementsUsable(const std::string& dataFileName)
{
    if (!(TraceIncrement > 0)) {
        ShowErrorAbort("traceincrement <= 0 in " + dataFileName + " (" + ShortNumberText(TraceIncrement) + ")");
        return false;
    }
    if (!(TimeIncrement > 0)) {
        ShowErrorAbort("timeincrement <= 0 in " + dataFileName + " (" + ShortNumberText(TimeIncrement) + ")");
        return false;
    }
    return true;
}

} // namespace

void CheckProfileLoaded(bool& Refused, const std::string& dataFileName)
{
    Refused = true;
    if (dataFileName.empty() || ParameterFilePath.empty()) {
        ShowErrorAbort("no profile loaded");
        return;
    }
    Refused = !incrementsUsable(dataFileName);
}

namespace {
// Metres per second of one velocity unit; 0 for a unit that is no velocity (slowness).
double metresPerSecondOf(const std::string& unit)
{
    if (unit == "m/s") return 1.0;
    if (unit == "ft/s") return 0.3048;
    if (unit == "m/ns") return 1e9;
    if (unit == "ft/ns") return 0.3048e9;
    return 0.0;
}
} // namespace

void FitPlotVelocityToProfileUnits()
{
    PlotVelocityNote.clear();
    float distFactor = 1.0f, timeFactor = 1.0f;
    Str20 unit;
    const std::string frequency = FrequencyUnitText;
    UnitScaleFactors(distFactor, timeFactor, unit, true);
    FrequencyUnitText = frequency;
    const double from = metresPerSecondOf(PlotVelocityUnit), to = metresPerSecondOf(unit);
    if (to == 0.0) return; // units without a velocity keep the number as it is
    if (from != 0.0 && from != to) {
        const float before = PlotVelocity;
        PlotVelocity = static_cast<float>(double(before) * from / to);
        if (OverlayVelocity > 0.0f) OverlayVelocity = static_cast<float>(double(OverlayVelocity) * from / to);
        PlotVelocityNote = "v " + GeneralNumberText(before) + " [" + PlotVelocityUnit + "] converted to " +
                           GeneralNumberText(PlotVelocity) + " [" + unit + "]";
    }
    PlotVelocityUnit = unit;
}

void PrepareProfilePlot(bool& Refused, const std::string& dataFileName, int slot)
{
    Refused = true;
    if (dataFileName.empty() || slot < 1 || slot > PlotSlotCount) return;
    ClearIOResult();
    if (!(XWindowScale > 0)) XWindowScale = 1.0f;
    if (!(YWindowScale > 0)) YWindowScale = 1.0f;

    // The header and the data file it is checked against are one commit's pair (that of the
    // caller when it holds the pair already), so that a replacement by another run meanwhile is
    // never taken for a header that does not describe its file.
    const PairReadScope pair(dataFileName);
    if (!PairReadTaken(pair)) return;
    ParameterFilePath = DataFilePairRule(dataFileName);
    ReadParameterFile(slot, 1, 0);
    if (ParameterReadFailed || !incrementsUsable(dataFileName)) return;
    pair.betweenHeaderAndData();
    // The header is checked against its data file before anything of it is drawn (a missing
    // data file is met by the readers of its traces).
    if (PathExists(ResolveExistingPath(dataFileName)) && !CheckDataFileAgainstHeader(dataFileName)) return;
    if (TimeDimension.empty())
        ShowMessageDialog(MessageKind::Warning, "time dimension not set - please change within edit fileheader",
                          mbOK);
    // The depth axis of the profile in its own units: the velocity's number follows them.
    if (slot == 1) FitPlotVelocityToProfileUnits();

    // Ranges that lie more than 1e9 increments beyond the start cannot be drawn.
    const float traces = (SlotXMax[slot] - float(ProfileStartPosition)) / TraceIncrement;
    if (traces > 1e9f) return;
    const float samples = (SlotYMax[slot] - float(StartTime)) / TimeIncrement;
    if (samples > 1e9f) return;

    SlotPlotXStart[slot] = SlotXMin[slot];
    SlotPlotXEnd[slot] = SlotXMin[slot] + (SlotXMax[slot] - SlotXMin[slot]);
    Refused = false;
}

// --- The display values of a file as the main window's load takes them -------------------------

bool PlotNeedsLoadDisplayValues(const std::string& dataFileName)
{
    if (PlotScale == 0.0f) return true;
    std::error_code error;
    const std::filesystem::path shown(SlotFileName[1]);
    if (SlotFileName[1].empty()) return true;
    if (std::filesystem::equivalent(shown, std::filesystem::path(dataFileName), error)) return false;
    return shown.lexically_normal() != std::filesystem::path(dataFileName).lexically_normal();
}

struct LoadDisplayValuesScope::Values {
    std::string PlotMode = ::PlotMode, ShowWiggleText = ::ShowWiggleText;
    Str20 FileNameSpecification = ::FileNameSpecification, AmplitudeText = ::AmplitudeText;
    bool ShowWiggle = ::ShowWiggle;
    int NthTrace = ::NthTrace, FirstTrace = ::FirstTrace, WiggleFillMode = ::WiggleFillMode;
    int WiggleScaleTraces = ::WiggleScaleTraces, WiggleClip = ::WiggleClip;
    int HeaderInt436 = ::HeaderInt436, HeaderInt456 = ::HeaderInt456, ProfileNumber = ::ProfileNumber;
    float WiggleScale = ::WiggleScale, ImportAmplitudeFactor = ::ImportAmplitudeFactor;
    float PlotScale = ::PlotScale, AmplitudeZeroLevel = ::AmplitudeZeroLevel;
    float MeanAmplitude = SlotMeanAmplitude[1];
};

LoadDisplayValuesScope::LoadDisplayValuesScope() : saved_(new Values) {}

LoadDisplayValuesScope::~LoadDisplayValuesScope()
{
    const Values& v = *saved_;
    ::PlotMode = v.PlotMode, ::ShowWiggleText = v.ShowWiggleText;
    ::FileNameSpecification = v.FileNameSpecification, ::AmplitudeText = v.AmplitudeText;
    ::ShowWiggle = v.ShowWiggle;
    ::NthTrace = v.NthTrace, ::FirstTrace = v.FirstTrace, ::WiggleFillMode = v.WiggleFillMode;
    ::WiggleScaleTraces = v.WiggleScaleTraces, ::WiggleClip = v.WiggleClip;
    ::HeaderInt436 = v.HeaderInt436, ::HeaderInt456 = v.HeaderInt456, ::ProfileNumber = v.ProfileNumber;
    ::WiggleScale = v.WiggleScale, ::ImportAmplitudeFactor = v.ImportAmplitudeFactor;
    ::PlotScale = v.PlotScale, ::AmplitudeZeroLevel = v.AmplitudeZeroLevel;
    SlotMeanAmplitude[1] = v.MeanAmplitude;
    delete saved_;
}

bool TakeLoadDisplayValues(const std::string& dataFileName, int slot)
{
    if (dataFileName.empty() || slot < 1 || slot > PlotSlotCount) return false;
    ParameterFilePath = DataFilePairRule(dataFileName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(slot, 0, 0);
    if (ParameterReadFailed) return false;
    TakeUsableAmplitudeScale(dataFileName);
    if (AutoScaleChecked) AmplitudeStatistics(dataFileName, SlotMeanAmplitude[1], false);
    return true;
}

bool TakeUsableAmplitudeScale(const std::string& dataFileName)
{
    if (dataFileName.empty() || AutoScaleChecked || TraceNormalize) return false;
    // The colours of the smallest and the largest amplitude under the scale in force lie at
    // least two apart (so at least three colours show).
    const auto shows = [](const AmplitudeRange& range) {
        if (!(std::isfinite(PlotScale) && PlotScale > 0.0f)) return false;
        return AmplitudeColourIndex(false, range.High, 0.0f, 0.0f) - AmplitudeColourIndex(false, range.Low, 0.0f, 0.0f) >= 2;
    };
    AmplitudeRange range;
    if (std::isfinite(PlotScale) && PlotScale > 0.0f) {
        // A few traces decide for a scale that shows them: the whole profile spans at least
        // their range.
        constexpr int CheckedTraces = 64;
        if (!ReadAmplitudeRange(dataFileName, range, CheckedTraces) || shows(range)) return false;
    }
    if (!range.AllTraces && !ReadAmplitudeRange(dataFileName, range)) return false;
    if (shows(range) || !(range.High > range.Low) || !std::isfinite(range.Low) || !std::isfinite(range.High))
        return false;
    SetAutomaticPlotScale(range.Low, range.High);
    return true;
}
