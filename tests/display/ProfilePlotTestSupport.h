#pragma once
// Fixture of the profile-plot tests: fresh program-wide state with the plot defaults and no
// axes, the built-in colour palettes, synthetic profiles written by the tests, and a plotting
// window made of plain images and surfaces.

#include "PlotTestSupport.h"
#include "state/GlobalSettings.h"
#include "display/ProfilePlot.h"
#include "display/SyntheticProfile.h"

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class ProfilePlotTest : public PlotEngineTest {
protected:
    void SetUp() override
    {
        PlotEngineTest::SetUp();
        resetProfilePlot();
        ResetPlotOptionDefaults();
        ShowAxis = false; // no margins: the image is the data area
        DefaultPaletteTable(false);
        palette = TPalette::CreateLogPalette(ApplicationPalette());
    }
    void TearDown() override
    {
        resetProfilePlot();
        PlotEngineTest::TearDown();
    }
    static void resetProfilePlot()
    {
        resetProfilePlotState();
        resetGlobalSettingsState();
    }

    // The palette of the main window: entries 10..245 show the display colours 0..235.
    static TLogPalette256 ApplicationPalette()
    {
        TLogPalette256 pal;
        pal.palVersion = LogPaletteVersion;
        pal.palNumEntries = 256;
        for (int i = 0; i < 256; ++i) {
            TPaletteEntry& e = pal.palEntry[static_cast<std::size_t>(i)];
            e.peRed = e.peGreen = e.peBlue = 255;
            if (i >= 10 && i <= 245) {
                const auto k = static_cast<std::size_t>(i - 10);
                e.peRed = DisplayColourTable[ColourRowRed][k];
                e.peGreen = DisplayColourTable[ColourRowGreen][k];
                e.peBlue = DisplayColourTable[ColourRowBlue][k];
            }
        }
        return pal;
    }

    // A profile of traces x samples with trace and time increment 1, sample i of trace k
    // being value(k, i); returns the data file's name.
    std::string MakeProfile(const std::string& name, int traces, int samples,
                            const std::function<float(int, int)>& value, int format = 2)
    {
        const std::string file = dir.file(name);
        SyntheticProfile p;
        p.Traces = traces;
        p.Samples = samples;
        p.Format = format;
        EXPECT_TRUE(WriteSyntheticProfile(file, p, value));
        return file;
    }

    // Changes the trace headers of a data file of the current header: edit(k, header) for
    // every trace k.
    static void EditTraceHeaders(const std::string& file, const std::function<void(int, TraceHeader&)>& edit)
    {
        RecordFile f;
        ASSERT_TRUE(f.open(file, FileOpenMode::ReadWrite, static_cast<std::size_t>(TraceRecordSize())));
        for (int k = 1; k <= NumberOfTraces; ++k) {
            SeekRecord64(f, k - 1);
            ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
            edit(k, CurrentTraceHeader);
            SeekRecord64(f, k - 1);
            bool error = true;
            WriteTraceRecord(f, TraceSamples, CurrentTraceHeader, SamplesPerTrace, "", 0, error);
            ASSERT_FALSE(error);
        }
    }

    // A plotting window of the given image size.
    struct Window {
        Window(int width, int height) : Image(width, height, QImage::Format_RGB32)
        {
            Image.fill(Qt::white);
            Overview = QImage(20, 17, QImage::Format_RGB32);
            ColourBar = QImage(100, 300, QImage::Format_RGB32);
        }
        QImage Image, Bitmap, ColourBar, Overview;
        PlotScrollBar XBar, YBar;
        TDIBSurface Help{4, 4}, Display{4, 4};
        PlotViewState View;
    };

    void Plot(Window& w, std::string file, const PlotRequest& request = {})
    {
        PlotWindowObjects objects{w.Image, w.Bitmap, w.XBar, w.YBar, w.Help, w.Display, *palette, w.ColourBar,
                                  w.Overview};
        PlotProfileWindow(objects, file, request, w.View);
    }

    // A request that follows a horizontal scroll.
    static PlotRequest ScrollRequest()
    {
        PlotRequest r;
        r.NewScale = false;
        return r;
    }

    // FNV-1a over the rows of an 8-bit image, top to bottom, without row padding.
    static std::uint64_t Checksum(const QImage& image)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (int y = 0; y < image.height(); ++y) {
            const uchar* row = image.constScanLine(y);
            for (int x = 0; x < image.width(); ++x) {
                h ^= row[x];
                h *= 1099511628211ull;
            }
        }
        return h;
    }

    std::unique_ptr<TPalette> palette;
};
