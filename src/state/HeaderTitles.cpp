/*
 * Turns the header values in the shared state into axis titles, import defaults and plot ranges,
 * and stores them back there. The units of measure drive the titles: OriginalFormatTimeUnit picks
 * the time unit and calls SetTimeAxisTitle, which also has DepthAxisTitle rebuild the depth title.
 * Order matters twice. With DataType 4 the time title is made from the distance title, so
 * SetDistanceAxisTitle has to run first, and slot 2's plot range is fitted to slot 1's, so slot 1
 * has to be filled before it.
 */
#include "state/HeaderTitles.h"

#include "base/FileNames.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "state/PlotSettings.h"

#include <cstdio>
#include <cstdlib>

void SetTimeAxisTitle()
{
    if (DataType == 4) {
        // Cuts off the two characters "X-" that SetDistanceAxisTitle puts in front: "X-DISTANCE
        // [m]" becomes "Y-DISTANCE [m]". The return leaves the depth title and
        // DefaultTimeAxisTitle as they were.
        UserAxisText2 = "Y-" + (UserAxisText1.size() > 2 ? UserAxisText1.substr(2) : std::string());
        return;
    }
    // Equal units on both axes mean the vertical axis is already a depth, so the depth title gets
    // no velocity.
    const bool depthData = TimeDimension == DistanceDimension;
    if (depthData)
        UserAxisText2 = "Z [" + TimeDimension + "]";
    else
        UserAxisText2 = (AxisLanguage == 1 ? "ZEIT [" : "TIME [") + TimeDimension + "]";
    DepthAxisTitle(UserAxisText3, !depthData, 1);
    DefaultTimeAxisTitle = UserAxisText2;
}

void SetDistanceAxisTitle()
{
    const bool english = AxisLanguage == 0;
    if (DistanceDimension == "SPURNR.")
        UserAxisText1 = english ? "LOCATIONNUMBER" : "LOKATIONSNUMMER";
    else if (DataTypeText == "AKUSTIKLOG")
        UserAxisText1 = (english ? "DEPTH [" : "TIEFE [") + DistanceDimension + "]";
    else
        UserAxisText1 = (english ? "DISTANCE [" : "ENTFERNUNG [") + DistanceDimension + "]";
    if (DataType == 4) UserAxisText1 = "X-" + UserAxisText1;
}

void SetFrequencyAxisTitle(bool ForDistanceAxis)
{
    if (AxisLanguage != 0 && AxisLanguage != 1) return;
    const std::string prefix = AxisLanguage == 0 ? "FREQUENCY [" : "FREQUENZ [";
    if (ForDistanceAxis)
        UserAxisText1 = prefix + DistanceDimension + "]";
    else
        UserAxisText2 = prefix + TimeDimension + "]";
}

void OriginalFormatTimeUnit()
{
    // A format matched by neither test gets microseconds, with the micro sign as the single byte
    // B5.
    if (TextIsOneOf(ImportInputFormat,
                {"RADAN", "GEOTEL", "ASCII-PULSEEKKO", "ASCII-OYO8BIT", "OYO8BIT", "SEGY-DOS", "TRS2000",
                 "BGREMR", "BGREMRNEW", "RAMAC", "PULSEEKKO", "RADAN_TAPE", "RADAN_ANALOG", "SEG2-RADAR",
                 "EMR", "ASCII-MATRIX", "UTSI", "INFRASENSE", "BGREMRHELI", "DMTKR", "BGRBHRU", "IDS",
                 "HP-network", "RADSYS", "3D-Radar", "OSU DZ2", "MALA RD3", "MALA RD6", "MALA RD7",
                 "GEOSCAN32", "UWB-MEODAT", "GEOSCANNERS_GSF", "SEGY-PRISM"}))
        TimeDimension = "ns";
    else if (ImportInputFormat == "YOKOGAWA")
        TimeDimension = "ms";
    else
        TimeDimension = "\xB5s";
    SetTimeAxisTitle();
    // Must follow SetTimeAxisTitle, which would overwrite the user's own title.
    if (UseUserAxisText2 && !YAxisEditText.empty()) UserAxisText2 = YAxisEditText;
}

void DefaultScaleForOriginalFormat()
{
    PlotScale = 1.0f;
    AmplitudeZeroLevel = 0.0f;
    if (TextIsOneOf(ImportInputFormat, {"RAMAC", "PULSEEKKO", "NWF", "ASCII-PULSEEKKO", "SEGY", "PS3-Sonne"}))
        PlotScale = 0.0625f;
}

std::string GeneralNumberText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.7G", value);
    // Exponents without "+" and leading zeros: 1E-6, 1E10.
    std::string s = text;
    const std::size_t e = s.find('E');
    if (e != std::string::npos) {
        std::string mantissa = s.substr(0, e);
        // atoi drops the plus sign and leading zeros: 0.00001234 prints as "1.234E-05", "-05"
        // reads as -5, and the result is "1.234E-5".
        const int exponent = std::atoi(s.c_str() + e + 1);
        s = mantissa + "E" + std::to_string(exponent);
    }
    return s;
}

void DepthAxisTitle(std::string& title, bool withVelocity, int axisKind)
{
    if (!PlotOptionsCreated) return;
    const std::string v = GeneralNumberText(PlotVelocity);
    const std::string velocity = v + "[" + VelocityUnitText + "]";
    const std::string model = ExtractUpperFileName(DepthAxisModelFile);
    if (UseUserAxisText3) {
        title = DepthAxisEditText;
        if (!withVelocity || !DepthAxisShowVelocityChecked) return;
        if (AxisLanguage == 0)
            title += NonLinearDepthAxisChecked ? " based on " + model : " at v=" + velocity;
        else if (AxisLanguage == 1)
            title += NonLinearDepthAxisChecked ? " mit " + model : " mit v=" + velocity;
        return;
    }
    if (AxisLanguage != 0 && AxisLanguage != 1) return;
    const bool english = AxisLanguage == 0;
    const bool elevation = ElevationAxisChecked && ElevationAxisEnabled && !Rotate90 && axisKind == 1;
    const std::string prefix = english ? (elevation ? "ELEVATION [" : "DEPTH [")
                                       : (elevation ? "H\xD6HE [" : "TIEFE [");
    // The bracket stays open here and each branch below closes it, as in "DEPTH [m] at
    // v=0.1[m/ns]".
    title = prefix + DistanceDimension;
    if (withVelocity && NonLinearDepthAxisChecked)
        title += (english ? "] based on " : "] mit ") + model;
    else if (withVelocity)
        title += (english ? "] at v=" : "] mit v=") + velocity;
    else
        title += "]";
}

void SetPlotRangeFromHeader(int n, const std::string& file)
{
    if (n < 1 || n > PlotSlotCount) return;
    if (TraceHeaderDistances) {
        float smallest = 0.0f;
        float largest = 0.0f;
        SavedNumberOfTraces = NumberOfTraces;
        if (!ReadDistanceRange(file, smallest, largest)) {
            smallest = static_cast<float>(ProfileStartPosition);
            largest = static_cast<float>(ProfileEndPosition);
        }
        // The range grows by half a trace step at both ends: 0 to 10 with 100 traces gives a step
        // of 0.1 and a range of -0.05 to 10.05. Without traces the step is 0, which avoids a
        // division by zero.
        const float step = NumberOfTraces > 0 ? (largest - smallest) / static_cast<float>(NumberOfTraces) : 0.0f;
        SlotXMin[n] = smallest - step / 2;
        SlotXMax[n] = largest + step / 2;
    } else {
        SlotXMin[n] = static_cast<float>(ProfileStartPosition - TraceIncrement / 2.0);
        SlotXMax[n] = static_cast<float>(ProfileEndPosition + TraceIncrement / 2.0);
    }
    SlotYMin[n] = static_cast<float>(StartTime);
    SlotYMax[n] = static_cast<float>(StartTime + TimeRange);

    if (n != 2) return;
    const float dx1 = SlotXMax[1] - SlotXMin[1];
    const float dy1 = SlotYMax[1] - SlotYMin[1];
    const float dx2 = SlotXMax[2] - SlotXMin[2];
    const float dy2 = SlotYMax[2] - SlotYMin[2];
    // The checks for positive extents protect the divisions. When slot 1 spans over 10000 times
    // slot 2, say 50000 against 2, the split set here also makes the next condition false, so slot
    // 2 keeps its own range.
    if (!SplitVertical && !SplitHorizontal && ShowSecondLine && LoadedProfileCount <= 2 && dx1 > 0 &&
        dy1 > 0 && dx2 > 0 && dy2 > 0 && (dx1 / dx2 > 10000 || dy1 / dy2 > 10000))
        SplitVertical = true;
    // Unsplit, slot 2's range computed above is replaced by slot 1's.
    if (!SplitVertical && !SplitHorizontal && LoadedProfileCount <= 2) {
        SlotXMin[2] = SlotXMin[1];
        SlotXMax[2] = SlotXMax[1];
        SlotYMin[2] = SlotYMin[1];
        SlotYMax[2] = SlotYMax[1];
    }
}
