#include "views3d/ui/View3DCapture.h"

#include "base/Geometry.h"
#include "base/ProjectDirectory.h"
#include "base/ui/TextDialogs.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "display/ui/DataZoomForm.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "output/ui/CreateMPEGFile.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/ImageOperations.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/View3DDrawing.h"
#include "views3d/View3DState.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DViews.h"
#include "display/ui/WindowProfile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QScrollArea>
#include <QSpinBox>

#include <cmath>
#include <cstdio>

namespace {

constexpr ColorValue ButtonFaceColour = 0x8000000F;

std::string GeneralFloat(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// The colour bar drawn anew on a white background.
void RedrawColourBar(TQdx3DAnalysis& w)
{
    QImage& bar = w.ColorBarsImage->Picture();
    if (bar.isNull()) return;
    QPainter p(&bar);
    DrawColourBar(p, 0xFFFFFF, 0, 0, bar.width(), bar.height(), "AMPLITUDE");
    w.ColorBarsImage->update();
}

// The picture of the views: window 1, window 2 beside or below it, the colour bar at the right.
QImage ComposeViews(TQdx3DAnalysis& w)
{
    const QImage& a = w.Image1->Picture();
    const QImage& b = w.Image2->Picture();
    int width = a.width(), height = a.height();
    QPoint second(-1, -1);
    if (w.Second3DFile->isChecked() && SplitVertical) {
        height = a.height() + b.height() + 5;
        second = QPoint(0, a.height() + 5);
    } else if (w.Second3DFile->isChecked() && SplitHorizontal) {
        width = a.width() + b.width() + 5;
        second = QPoint(a.width() + 5, 0);
    }
    const bool bar = w.ShowColorBars->isChecked();
    if (bar) width += w.ColorBarsImage->Picture().width() + 20;
    QImage picture(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(0, 0, a);
    if (second.x() >= 0) p.drawImage(second, b);
    if (bar) {
        RedrawColourBar(w);
        const QImage& c = w.ColorBarsImage->Picture();
        p.drawImage(picture.width() - c.width(), (picture.height() - c.height()) / 2, c);
    }
    return picture;
}

// The view drawn again at `factor` times the size of ScrollBox1; false when cancelled.
bool EnlargeViews(TQdx3DAnalysis& w, QObject* Sender, std::array<int, 3>& cubeScales)
{
    std::string text = GeneralFloat(ClipboardScaleFactor);
    const auto query = View3DTextQuery ? View3DTextQuery : InputQueryString;
    if (!query("clipboard scale factor", "enter clipboard scale factor", text)) return false;
    float factor = ClipboardScaleFactor;
    if (!ClipboardScaleFromText(text, View3DCubeMode, factor)) {
        ShowErrorAbort("'" + text + "' is not a valid floating point value");
        return false;
    }
    ClipboardScaleFactor = factor;
    int h = static_cast<int>(std::lround(w.ScrollBox1->height() * static_cast<double>(factor)));
    int wd = static_cast<int>(std::lround(w.ScrollBox1->width() * static_cast<double>(factor)));
    const int barExtra = w.ShowColorBars->isChecked() ? w.ColorBarsImage->width() + 20 : 0;
    h += barExtra;
    if (LimitGridToMaxPoints(h, wd))
        ShowMessageDialog(MessageKind::Information,
                          "choosen scale factor too big - factor has been automatically decreased", mbOK);
    w.ScrollBox1->resize(wd, h - barExtra);
    if (View3DCubeMode && factor > 1.0f) {
        QSpinBox* edits[3] = {w.Cube3DScaleXEdit, w.Cube3DScaleYEdit, w.Cube3DScaleZEdit};
        for (int k = 0; k < 3; ++k) edits[k]->setValue(static_cast<int>(std::lround(cubeScales[static_cast<std::size_t>(k)] * factor)));
    }
    Redraw3DViews(w, Sender);
    return true;
}

void SaveToFile(TQdx3DAnalysis& w, const QImage& picture)
{
    w.ImageEnView1->SetPicture(picture);
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.title = "save image";
    request.filter = "PNG(*.png)|*.png|JPEG(*.jpg)|*.jpg|BMP(*.bmp)|*.bmp|TIFF(*.tif)|*.tif";
    // In the project of the window's 3D file.
    request.initialDirectory = ProjectPath("");
    int type = request.filterIndex;
    request.chosenFilter = &type;
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (!chosen.empty()) {
        // The format follows the file name; a name typed without a picture extension gets that
        // of the type chosen in the dialog.
        const std::string name = PictureFileName(chosen.front(), FileFilterPattern(request.filter, type));
        std::string failure;
        if (!SaveImageByExtension(picture, name, &failure))
            ShowErrorAbort("error during writing " + name + " - " + failure);
    }
    w.ImageEnView1->NewBlankPicture(2, 2);
}

} // namespace

void Capture3DViewFrame(TQdx3DAnalysis& w, QObject* Sender)
{
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    const bool toClipboard = Sender == w.SpeedButton0 || Sender == w.CopyToClipboard1;
    const bool toFile = Sender == w.CopyToFile1, window1 = Sender == w.Image1ToClipboard1;
    const bool movie = Sender == w.createMPEGfile1;
    if (!(toClipboard || toFile || window1 || movie)) return;
    w.SpeedButton0->SetDown(true);
    std::array<int, 3> cubeScales{};
    if (View3DCubeMode)
        cubeScales = {w.Cube3DScaleXEdit->value(), w.Cube3DScaleYEdit->value(), w.Cube3DScaleZEdit->value()};
    const bool xyz = w.SpeedButton25->Down();
    if (window1 && !xyz) {
        QApplication::clipboard()->setImage(w.Image1->Picture());
        w.SpeedButton0->SetDown(false);
        return;
    }
    QImage picture;
    bool enlarged = false;
    if (xyz) {
        if (w.ShowColorBars->isChecked()) RedrawColourBar(w);
        const QImage whole = w.grab().toImage();
        const int left = w.ScrollGroupBox->width(), top = w.ScrollBox2->y();
        picture = whole.copy(left, top, whole.width() - left, whole.height() - top);
    } else {
        if (ClipboardScaleFactor < 1.0f) ClipboardScaleFactor = 1.0f;
        if (!movie) {
            if (!EnlargeViews(w, Sender, cubeScales)) {
                w.SpeedButton0->SetDown(false);
                return;
            }
            enlarged = true;
        }
        picture = ComposeViews(w);
    }
    if (toFile) {
        SaveToFile(w, picture);
    } else if (movie) {
        AddMovieFrame(picture, false);
    } else {
        QApplication::clipboard()->setImage(picture);
    }
    if (View3DCubeMode) {
        QSpinBox* edits[3] = {w.Cube3DScaleXEdit, w.Cube3DScaleYEdit, w.Cube3DScaleZEdit};
        for (int k = 0; k < 3; ++k) edits[k]->setValue(cubeScales[static_cast<std::size_t>(k)]);
    }
    if (!movie && enlarged && ClipboardScaleFactor != 1.0f) ResetViewZoom(w, Sender);
    (void)ButtonFaceColour;
    w.SpeedButton0->SetDown(false);
}

void ToggleMovieWindow(TQdx3DAnalysis& w, QObject* Sender)
{
    // A click on the item has turned its check mark already; another caller turns it here.
    if (Sender != w.createMPEGfile1) w.createMPEGfile1->setChecked(!w.createMPEGfile1->isChecked());
    if (w.createMPEGfile1->isChecked()) {
        if (!CreateMPEGFile) new TCreateMPEGFile(&w);
        MovieFrameSource source;
        source.Capture = [&w] { Capture3DViewFrame(w, w.createMPEGfile1); };
        source.RecordingStopped = [&w] { w.createMPEGfile1->setChecked(false); };
        RegisterMovieFrameSource(&w, source);
        ShowDialogFor(CreateMPEGFile, &w);
        return;
    }
    UnregisterMovieFrameSource(&w);
    if (!CreateMPEGFile) return;
    if (CreateMPEGFile->MPEGRecord->Down()) CreateMPEGFile->MPEGStopClick(&w);
    CreateMPEGFile->close();
}

void ToggleWindowMagnifier(TQdx3DAnalysis& w, QObject* Sender)
{
    if (Sender == w.MagnifyingGlass2) w.StatGlassWinButton->SetDown(!w.StatGlassWinButton->Down());
    if (!DataZoomForm) return;
    if (!w.StatGlassWinButton->Down()) {
        DataZoomForm->close();
        return;
    }
    ShowDialogFor(DataZoomForm, &w);
    const float z = MagnifierFactor > 0 ? MagnifierFactor : 1.0f;
    const int dw = static_cast<int>(std::lround(View3DWindowWidth / z)) - DataZoomForm->Image1->width();
    const int dh = static_cast<int>(std::lround(View3DWindowHeight / z)) - DataZoomForm->Image1->height();
    DataZoomForm->resize(DataZoomForm->width() + dw, DataZoomForm->height() + dh);
    DataZoomForm->Image1->NewBlankPicture(DataZoomForm->Image1->width(), DataZoomForm->Image1->height());
    DataZoomForm->Image1->setVisible(true);
}
