#pragma once
// The analysis window shown at a fixed size with small synthetic profiles in its slots.

#include "base/SharedState.h"
#include "display/LayerShow.h"
#include "display/Palettes.h"
#include "display/PlotPreparation.h"
#include "display/SyntheticProfile.h"
#include "display/WindowZoom.h"
#include "state/PlotSettings.h"
#include "support/TempDir.h"
#include "views3d/AnalysisState.h"
#include "state/SlotHeaderReload.h"
#include "views3d/ui/DataAnalysis.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

// A layer show of one boundary at depth `depth` over records 0 .. 19.5 m.
inline void WriteLayerShow(const std::string& path, float depth)
{
    LayerShowHeader header{};
    header.NewRecords = 1;
    header.RecordIncrement = 0.5f;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&header), sizeof header);
    for (int i = 0; i < 40; ++i) {
        LayerShowRecord record{};
        record.X = 0.5f * float(i);
        record.Points[0].Time = 1.0f;
        record.Points[0].Depth = depth;
        out.write(reinterpret_cast<const char*>(&record), sizeof record);
    }
}

class AnalysisWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetPlotOptionDefaults();
        DefaultPaletteTable(false);
        const PaletteRecord& p = PaletteTable[static_cast<std::size_t>(ActivePalette)];
        SetActivePalette(p.red, p.green, p.blue);
        ScrollSize = 10;
    }

    // A profile of `traces` x `samples` whose sample i of trace t is value(t, i).
    std::string Profile(const std::string& name, int traces, int samples,
                        const std::function<float(int, int)>& value = [](int t, int i) {
                            return float((t * 37 + i * 11) % 200 - 100) * 50.0f;
                        })
    {
        SyntheticProfile layout;
        layout.Traces = traces;
        layout.Samples = samples;
        layout.TraceIncrement = 0.5f;
        layout.TimeIncrement = 1.0f;
        const std::string file = dir.file(name);
        EXPECT_TRUE(WriteSyntheticProfile(file, layout, value));
        return file;
    }

    // The window shown at width x height.
    TDataAnalysis& Open(int width = 900, int height = 700)
    {
        window = std::make_unique<TDataAnalysis>();
        window->resize(width, height);
        window->show();
        QApplication::processEvents();
        return *window;
    }

    // Slot k prepared with file; the primary header in the header state afterwards.
    void Slot(int k, const std::string& file)
    {
        SlotFileName[static_cast<std::size_t>(k)] = file;
        bool refused = true;
        PrepareProfilePlot(refused, file, k);
        EXPECT_FALSE(refused);
        if (k > 1) ReloadSlotParameterFile(1);
    }

    // Two lines shown (slots 1 and 2).
    TDataAnalysis& OpenTwoLines(int traces = 40, int samples = 64)
    {
        const std::string a = Profile("A.00T", traces, samples);
        const std::string b = Profile("B.00T", traces, samples);
        TDataAnalysis& w = Open();
        Slot(1, a);
        Slot(2, b);
        ShowSecondLine = true;
        return w;
    }

    int Plots(int k) const { return PanelPlotsDone[static_cast<std::size_t>(k)]; }

    // The window with `file` in panel 1, plotted as a replot does it.
    TDataAnalysis& Plotted(const std::string& file)
    {
        TDataAnalysis& w = Open();
        Slot(1, file);
        w.SpeedButton6Click(w.SpeedButton6);
        QApplication::processEvents();
        return w;
    }
    // The pixel of panel k for a distance and a time, from the panel's origin and the window's
    // own scales.
    static QPoint PixelOf(double distance, double time, int k = 1)
    {
        const auto s = static_cast<std::size_t>(k);
        const PlotViewState& view = PanelPlotGeometry[s];
        return {PlotMarginLeft + int(std::lround((distance - view.XStart) / AnalysisWindowZoom.XPerPixel[s])),
                PlotMarginTop + int(std::lround((time - view.YStart) / AnalysisWindowZoom.YPerPixel[s]))};
    }

    TempDir dir;
    std::unique_ptr<TDataAnalysis> window;
};
