#pragma once
// Fixture of the overlay tests (cores, hyperbolas, curve files): fresh program-wide state of
// the overlays and the plot scales, a profile in ns and metres.

#include "DisplayTestSupport.h"
#include "display/Cores.h"
#include "display/CurveFiles.h"
#include "state/GlobalSettings.h"
#include "display/Hyperbolas.h"
#include "display/LayerShow.h"
#include "display/PlotScale.h"

#include <fstream>
#include <string>

class OverlayTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        resetOverlays();
        TimeDimension = "ns";
        DistanceDimension = "METER";
    }
    void TearDown() override
    {
        resetOverlays();
        DisplayStateTest::TearDown();
    }
    static void resetOverlays()
    {
        resetCoresState();
        resetHyperbolasState();
        resetCurveFilesState();
        resetLayerShowState();
        resetPlotScaleState();
        resetGlobalSettingsState();
    }
    // A text file in the test's folder; returns its full name.
    std::string writeText(const std::string& name, const std::string& text)
    {
        const std::string file = dir.file(name);
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
};
