#include "display/DisplayGains.h"

void resetDisplayGainsState()
{
    PlotTrace.fill(0.0f);
    TraceNormFactor = 0.0f;
    for (FilterArray& curve : EnergyDecayCurves) curve.fill(0.0f);
}
