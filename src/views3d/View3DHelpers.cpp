#include "views3d/View3DHelpers.h"
#include "views3d/CutDataFile.h"

#include "base/FileNames.h"
#include "state/HeaderFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ColourMapping.h"
#include "display/DIBSurface.h"
#include "display/MouseReadout.h"
#include "display/Palettes.h"
#include "platform/ImageOperations.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "state/Volume3D.h"

#include <QPainter>

#include <algorithm>

std::string AmplitudeScaleText()
{
    double value = 0;
    if (PlotMode == "Wigglemode")
        value = TraceNormalize ? static_cast<double>(WiggleScaleTraces) : WiggleScale;
    else
        value = TraceNormalize ? NormalizedPlotScale : PlotScale;
    return GeneralNumberForm(value, 7);
}

bool ChooseWindowGridItems(int count, View3DWindowGridChoice& choice)
{
    const int n = count;
    if (n <= 0) return false;
    const int candidates = n > 1 ? (n + 1) / 2 + 2 : 1;
    choice.Items.clear();
    int best = candidates;
    for (int i = 1; i <= candidates; ++i) {
        const int d = (i + 1) / 2;
        const int e = (n + d - 1) / d;
        const std::string text =
            i % 2 == 0 ? std::to_string(d) + "/" + std::to_string(e) : std::to_string(e) + "/" + std::to_string(d);
        if (std::find(choice.Items.begin(), choice.Items.end(), text) != choice.Items.end()) continue;
        choice.Items.insert(std::upper_bound(choice.Items.begin(), choice.Items.end(), text), text);
        if (std::abs(d - e) <= best) {
            choice.Columns = d;
            choice.Rows = e;
            best = std::abs(d - e);
            choice.Chosen = text;
        }
    }
    return true;
}

void ReadChosenFileHeader(int index, int readMode)
{
    if (index < 1 || index > View3DMaxWindows) return;
    View3DPlotFileName = View3DFileNames[static_cast<std::size_t>(index)];
    if (View3DPlotFileName.empty()) return;
    ParameterFilePath = DataFilePairRule(View3DPlotFileName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, readMode, 0);
}

std::string ViewImageExportPath()
{
    return View3DProjectDirectory() + "/ASCII/" + CutExportStem(false) + ".png";
}

QImage ComposeViewExportImage(const QImage& view, QImage* colourBar)
{
    QImage picture = view.convertToFormat(QImage::Format_RGB32);
    if (!colourBar) return picture;
    QImage& bar = *colourBar;
    {
        QPainter canvas(&bar);
        DrawColourBar(canvas, ColorValue{0xFFFFFF}, 0, 0, bar.width(), bar.height(), "AMPLITUDE");
    }
    QImage wide(picture.width() + bar.width() + 20, picture.height(), QImage::Format_RGB32);
    wide.fill(Qt::white);
    QPainter canvas(&wide);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(0, 0, picture);
    canvas.drawImage(wide.width() - bar.width(), (wide.height() - bar.height()) / 2, bar);
    canvas.end();
    return wide;
}

bool ExportViewImage(const QImage& view, QImage* colourBar)
{
    if (!MakeExportFolder("ASCII")) return false;
    const QImage picture = ComposeViewExportImage(view, colourBar);
    StepResultDataFilePath = ViewImageExportPath();
    std::string failure;
    if (SaveImageByExtension(picture, StepResultDataFilePath, &failure)) return true;
    ShowErrorAbort("error during writing image file " + StepResultDataFilePath + " - " + failure);
    return false;
}

void Apply3DViewEffects(const View3DRect& plotRect, QImage& image, bool effectsOn)
{
    if (!effectsOn) return;
    const int w = plotRect.Right - plotRect.Left;
    const int h = plotRect.Bottom - plotRect.Top;
    if (!(w > 5 && w < 100000 && h > 5 && h < 100000)) return;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);

    const View3DEffectSettings& e = View3DEffects;
    const int window = std::clamp(e.ErosionDilationWindow, 1, 10);
    QImage part = image.copy(plotRect.Left, plotRect.Top, w, h);
    if (e.Bumpmapping)
        part = BumpMapping(part, w / 2 + static_cast<int>(std::lround(w * BumpLightOffsetX)),
                           h / 2 + static_cast<int>(std::lround(h * BumpLightOffsetY)), (w + h) / 4, (w + h) / 4,
                           100 - std::clamp(e.BumpmappingStrength, 0, 100), qRgb(255, 255, 255));
    if (e.Embossing) part = ApplyFilter(part, {{{-1, 0, 1}, {-1, 1, 1}, {-1, 0, 1}}}, 1);
    if (e.Erosion) part = MinimumFilter(part, window);
    if (e.Dilation) part = MaximumFilter(part, window);
    if (e.ErosionDilation) part = OpeningFilter(part, window);
    if (e.DilationErosion) part = ClosingFilter(part, window);

    const int shift = e.Embossing ? 3 : 0;
    QPainter canvas(&image);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    canvas.drawImage(plotRect.Left + shift, plotRect.Top, part);
}

void Set3DViewPalette(TDIBSurface& surface, std::unique_ptr<TPalette>& palette, int)
{
    palette = TPalette::CreateRecreated();
    TLogPalette256& pal = palette->LogPalette;
    for (int i = 0; i <= 245; ++i) {
        TPaletteEntry& entry = pal.palEntry[static_cast<std::size_t>(i)];
        if (i >= 10) {
            const auto k = static_cast<std::size_t>(i - 10);
            entry.peRed = DisplayColourTable[ColourRowRed][k];
            entry.peGreen = DisplayColourTable[ColourRowGreen][k];
            entry.peBlue = DisplayColourTable[ColourRowBlue][k];
        } else {
            const std::uint8_t level = i == 1 ? 0 : 255;
            entry.peRed = entry.peGreen = entry.peBlue = level;
        }
        entry.peFlags = PaletteEntryReserved;
    }
    surface.SetPalette(pal);
}
