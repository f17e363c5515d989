// Pictures of the analysis window: its panel area to the clipboard, to a picture file or as
// the next frame of the running movie; panel 1 alone to the clipboard; the movie item.

#include "views3d/ui/DataAnalysis.h"
#include "base/ProjectDirectory.h"

#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "display/ColourMapping.h"
#include "display/Palettes.h"
#include "output/ui/CreateMPEGFile.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/ImageOperations.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "views3d/AnalysisState.h"
#include "display/ui/WindowProfile.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

namespace {

void DrawAnalysisColourBar(TDataAnalysis& w, ColorValue background)
{
    if (!w.ShowColorBars->isChecked()) return;
    QImage& bar = w.ColorBarsImage->Picture();
    if (bar.isNull()) return;
    QPainter canvas(&bar);
    DrawColourBar(canvas, background, 0, 0, bar.width(), bar.height(), "AMPLITUDE");
    w.ColorBarsImage->repaint();
}

} // namespace

void AnalysisPreviewPicture::CapturePicture(int sourceWindow)
{
    FPicture = QImage();
    // Windows 4, 5 and 6 (modelling, travel times, line map) give their own pictures.
    if (sourceWindow >= 4 && sourceWindow <= 6) return;
    TDataAnalysis* w = DataAnalysis;
    if (!w) return;
    if ((SplitVertical || SplitHorizontal) && !ShowSecondLine && !w->SpeedButton5->Down())
        CopyAnalysisPanelToClipboard(*w, w->SpeedButton5);
    else
        CaptureAnalysisFrame(*w, w->SpeedButton5);
    FPicture = QGuiApplication::clipboard()->image();
}

void CaptureAnalysisFrame(TDataAnalysis& w, QObject* Sender)
{
    if (w.SpeedVelAdaptation->Down()) {
        w.Image2->SetPicture(w.Image2Work->Picture());
        w.Image1->SetPicture(w.Image1Work->Picture());
        DrawAnalysisHyperbolas(w);
    }
    const bool clipboard = Sender == w.SpeedButton5 || Sender == w.CopyToClipBoard1;
    const bool file = Sender == w.CopyToFile1;
    const bool movie = Sender == w.creatempegfile1;
    if (!clipboard && !file && !movie) return;

    // Two lines overlaid: the colour bar shows the second line's palette.
    if (SplitOverlay && PanelCount == 2 && !SlotFileName[2].empty()) {
        ParameterFilePath = DataFilePairRule(SlotFileName[2]);
        SecondParameterFilePath = ParameterFilePath;
        ReadParameterFile(2, 0, 0);
        if (OverlayPalette >= 1 && OverlayPalette <= PaletteCount) {
            ActivePalette = OverlayPalette;
            const PaletteRecord& p = PaletteTable[static_cast<std::size_t>(ActivePalette)];
            SetActivePalette(p.red, p.green, p.blue);
        }
    }
    const bool totalScreen = movie && CreateMPEGFile && CreateMPEGFile->MPEGTotalScreen->isChecked();
    QImage picture;
    if (!totalScreen) {
        DrawAnalysisColourBar(w, ColorValue(0xFFFFFF));
        const int P = w.Panel1->height();
        const int S = w.HorScrollBar1->height();
        // The controls hidden for the picture, each shown again as it was.
        std::vector<std::pair<QWidget*, bool>> hidden;
        auto hide = [&hidden](QWidget* c) {
            hidden.emplace_back(c, !c->isHidden());
            c->setVisible(false);
        };
        int d = 0;
        if (!w.creatempegfile1->isChecked()) {
            for (int k = 1; k <= 4; ++k) {
                hide(w.HorScrollBar[static_cast<std::size_t>(k)]);
                hide(w.VerScrollBar[static_cast<std::size_t>(k)]);
            }
            hide(w.WorkingInfo);
            hide(w.Panel1);
        }
        w.ClientArea->setAutoFillBackground(true);
        QPalette background = w.ClientArea->palette();
        const QPalette kept = background;
        background.setColor(QPalette::Window, Qt::white);
        w.ClientArea->setPalette(background);
        const QImage image = w.ClientArea->grab().toImage();
        const int H = image.height();
        const int T = w.WorkingInfoPanel->y();
        int height = 0;
        if (w.creatempegfile1->isChecked()) {
            height = H - T < 1 ? H - P - S : T - P - 1;
            d = P;
        } else {
            height = H - T < 1 ? H - P / 2 - S : T - P / 2 - 1;
            d = P / 2;
        }
        for (QFrame* panel : {w.HyperbelPanel, w.PickPanel, w.CMPProcessingPanel, w.LayerShowPanel,
                              w.CommentMarkerPanel, w.ThreeCompPanel})
            if (!panel->isHidden()) {
                hidden.emplace_back(panel, true);
                panel->setVisible(false);
                height -= panel->height();
                d += panel->height();
            }
        picture = image.copy(1, d, image.width(), std::max(1, height)).convertToFormat(QImage::Format_RGB32);
        for (auto it = hidden.rbegin(); it != hidden.rend(); ++it) it->first->setVisible(it->second);
        w.ClientArea->setPalette(kept);
        w.ClientArea->setAutoFillBackground(false);
    }
    if (file) {
        FileDialogRequest request;
        request.kind = FileDialogKind::Save;
        request.initialDirectory = ProjectPath("");
        request.filter = "png (*.png)|*.png|bitmap (*.bmp)|*.bmp|jpeg (*.jpg)|*.jpg";
        int type = request.filterIndex;
        request.chosenFilter = &type;
        const std::vector<std::string> chosen = ShowFileDialog(request);
        if (!chosen.empty()) {
            // Saved in the type chosen in the dialog; a name typed without a picture extension
            // gets that type's.
            const std::string pattern = FileFilterPattern(request.filter, type);
            const std::string name = PictureFileName(chosen.front(), pattern);
            if (!SaveImageInFormat(picture, name, PictureFormatOfPattern(pattern)))
                ShowErrorAbort("error during writing picture file " + name);
        }
    } else if (movie) {
        AddMovieFrame(picture, true);
    } else {
        QGuiApplication::clipboard()->setImage(picture);
    }
    w.SpeedButton5->SetDown(false);
    DrawAnalysisColourBar(w, ColorValue(0xF0F0F0));
}

void CopyAnalysisPanelToClipboard(TDataAnalysis& w, QObject*)
{
    QGuiApplication::clipboard()->setImage(w.Image1->Picture());
}

void TDataAnalysis::creatempegfile1Click(QObject*)
{
    if (creatempegfile1->isChecked()) {
        if (!CreateMPEGFile) new TCreateMPEGFile(this);
        MovieFrameSource source;
        source.Capture = [this] { CaptureAnalysisFrame(*this, creatempegfile1); };
        source.RecordingStopped = [this] { creatempegfile1->setChecked(false); };
        source.AllowsTotalScreen = true;
        RegisterMovieFrameSource(this, source);
        ShowDialogFor(CreateMPEGFile, this);
        return;
    }
    UnregisterMovieFrameSource(this);
    if (!CreateMPEGFile) return;
    if (CreateMPEGFile->MPEGRecord->Down()) CreateMPEGFile->MPEGStopClick(creatempegfile1);
    CreateMPEGFile->close();
}
