#pragma once
// A profile to print, the PDF printer pointed at a scratch file, and the peer tools that read
// the PDF back: pdfinfo for the page count, pdftoppm for a raster of a page.

#include "base/DataFileFixture.h"
#include "display/PlotPreparation.h"
#include "state/PrintSettings.h"
#include "output/print/ProfilePrint.h"
#include "platform/PrinterDevice.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "support/ProgramState.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"
#include "support/WorkFileNames.h"

#include <QImage>
#include <QImageReader>

#include <cmath>
#include "support/CommandOutput.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

// A printer that cannot report its page (unusable); it keeps the orientation set.
class MutePrinter final : public PrinterDevice {
public:
    bool Landscape() const override { return FLandscape; }
    void SetLandscape(bool landscape) override { FLandscape = landscape; }
    bool Metrics(PrinterPageMetrics&) const override { return false; }
    QMarginsF MarginsMm() const override { return {}; }
    void SetMarginsMm(const QMarginsF&) override {}
    std::string OutputFileName() const override { return {}; }
    void SetOutputFileName(const std::string&) override {}
    QPainter* BeginJob() override { return nullptr; }
    bool NewPage() override { return false; }
    bool EndJob() override { return false; }
    bool Printing() const override { return false; }

private:
    bool FLandscape = false;
};

// Pages of a PDF as pdfinfo reports them (-1 when it reports none).
inline int PdfPageCount(const std::string& pdf)
{
    const std::string info = CommandOutput("pdfinfo '" + pdf + "'");
    const auto at = info.find("Pages:");
    if (at == std::string::npos) return -1;
    return std::atoi(info.c_str() + at + 6);
}

// Page `page` of a PDF rasterised by pdftoppm at `dpi` (`options` more of pdftoppm's, as
// "-aa no -aaVector no" for a raster without smoothing).
inline QImage PdfPageRaster(const std::string& pdf, int page, int dpi, const std::string& options = "")
{
    const std::string prefix = pdf + "-raster";
    CommandOutput("pdftoppm " + options + " -r " + std::to_string(dpi) + " -f " + std::to_string(page) + " -l " +
                  std::to_string(page) + " -singlefile -png '" + pdf + "' '" + prefix + "'");
    // A sheet at 600 dpi is more than Qt reads by default (128 MB).
    QImageReader::setAllocationLimit(1024);
    QImage image(QString::fromLocal8Bit((prefix + ".png").c_str()));
    std::filesystem::remove(prefix + ".png");
    return image.convertToFormat(QImage::Format_RGB32);
}

// The bounding box of every pixel (of an RGB32 image) whose grey `takes` takes.
template <class Predicate> QRect GreyBox(const QImage& image, Predicate takes)
{
    int x0 = image.width(), y0 = image.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (takes(qGray(row[x]))) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    return x1 < 0 ? QRect() : QRect(QPoint(x0, y0), QPoint(x1, y1));
}

// The bounding box of every pixel darker than light grey.
inline QRect InkBox(const QImage& image)
{
    return GreyBox(image, [](int grey) { return grey < 200; });
}

// A profile at `path` of `traces` traces `traceIncrement` m apart from 0 and 0.5 ns samples
// that `fill` gives, loaded into slot 1 for plotting.
inline void LoadPrintProfile(const std::string& path, int traces, float traceIncrement, int samples,
                             const TraceFiller& fill)
{
    TimeDimension = "ns";
    DistanceDimension = "METER";
    TimeIncrement = 0.5f;
    TraceIncrement = traceIncrement;
    StartTime = 0.0;
    ProfileStartPosition = 0.0;
    ProfileEndPosition = double(traces - 1) * traceIncrement;
    WriteTestDataFile(path, 3, traces, samples, fill);
    SlotFileName[1] = path;
    bool refused = true;
    PrepareProfilePlot(refused, path, 1);
    EXPECT_FALSE(refused);
}

class PrintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetProgramState();
        ResetPlotOptionDefaults();
        TextFont = {"DejaVu Sans", 7};
        NumberFont = {"DejaVu Sans", 8};
        ShowAxis = true;
        pdf = (dir.path() / "print.pdf").string();
        Printer().SetOutputFileName(pdf);
    }
    void TearDown() override { ResetProgramState(); }

    // A profile of `traces` traces 0.1 m apart (so 501 traces are 50 m), loaded into slot 1.
    std::string loadProfile(int traces, float traceIncrement = 0.1f, int samples = 100, const std::string& name = "LINE.00T")
    {
        return loadProfile(name, traces, traceIncrement, samples, [](int i, TraceHeader&, float* s) {
            for (int k = 1; k <= 400; ++k) s[k] = 1000.0f * std::sin(0.2f * k + 0.05f * i);
        });
    }
    // The same with the traces (headers and samples) that `fill` gives.
    std::string loadProfile(const std::string& name, int traces, float traceIncrement, int samples, const TraceFiller& fill)
    {
        const std::string path = (dir.path() / name).string();
        LoadPrintProfile(path, traces, traceIncrement, samples, fill);
        return path;
    }
    void print(bool colourBars = false, bool measure = false)
    {
        PrintProfileRequest r;
        r.ShowColourBars = colourBars;
        r.MeasureOnly = measure;
        PrintProfile(r);
    }
    bool pdfExists() const { return std::filesystem::exists(pdf); }
    // No file of the print job in the folder: neither the PDF nor its work file.
    bool nothingWritten() const
    {
        return !std::filesystem::exists(pdf) && ReplacementFilesOf(pdf).empty();
    }

    TempDir dir;
    std::string pdf;
};
