#include "modelling/ModellingState.h"

#include "modelling/TravelTimeAnalysis.h"
#include "modelling/TravelTimeCurves.h"
#include "state/PlotSettings.h"

void resetModellingState()
{
    RayParameters = RayTracingParameterRecord{};
    ModelXMin = ModelXMax = ModelZMin = ModelZMax = 0;
    ViewXMin = ViewXMax = ViewZMin = ViewZMax = 0;
    ModelPlotWidth = ModelPlotHeight = 0;
    ViewScaleX = ViewScaleZ = ModelScaleX = ModelScaleZ = 0;
    ModelMarginRight = 0;
    TimeAxisMin = TimeAxisMax = TimePerPixel = 0;
    ReductionVelocity = 0;
    ClipboardImageWidth = 0;
    NetworkRayTracing = GridRayTracing = false;
    ModellingEventsEnabled = true;
    CalcTravelTimes = PickSet{};
    DataTravelTimes = PickSet{};
    RayColours = {};
    std::vector<float>().swap(RayPointX);
    std::vector<float>().swap(RayPointZ);
    std::vector<std::int16_t>().swap(RayPointRay);
    std::vector<std::int16_t>().swap(RayPointSegment);
    RayPointCount = 0;
    RaysInMemory = false;
    RayFileCount = 0;
    GreenRayCount = RedRayCount = BlueRayCount = 0;
    RayTimeRMS = 0;
    TomographyRayFileName.clear();
    TravelTimeDisplay = TravelTimeDisplaySettings{};
    SelectedFileNames.clear();
    resetTravelTimeAnalysisState();
}

int RoundPixel(double v)
{
    if (!(v == v)) return 0;
    if (v < -1e9) return -1000000000;
    if (v > 1e9) return 1000000000;
    return static_cast<int>(std::nearbyint(v)); // the default rounding: halves to even
}

int ModelColumn(double x) { return RoundPixel((x - ViewXMin) / ViewScaleX) + PlotOffsetLeft; }

int ModelRow(double z) { return RoundPixel((z - ViewZMin) / ViewScaleZ) + PlotOffsetTop; }
