#include "views3d/ui/View3DCube.h"

#include "display/DataShowState.h"
#include "display/ui/FormControls.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "output/ui/CreateMPEGFile.h"
#include "platform/AnsiText.h"
#include "display/WindowZoom.h"
#include "views3d/SlicePlot.h"
#include "views3d/View3DState.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/Qdx3dEffectsForm.h"
#include "views3d/ui/View3DCapture.h"
#include "views3d/ui/View3DViews.h"
#include "views3d/ui/View3DWindowHelpers.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>

CubeDisplayControls CubeControlsOf(TQdx3DAnalysis& w)
{
    CubeDisplayControls c;
    CubeGeometryInput& g = c.Geometry;
    g.XFrom = w.Cube3DXMin->value(), g.YFrom = w.Cube3DYMin->value(), g.ZFrom = w.Cube3DZmin->value();
    g.XTo = w.Cube3DXmax->value(), g.YTo = w.Cube3DYmax->value(), g.ZTo = w.Cube3DZmax->value();
    g.ScaleX = std::max(w.Cube3DScaleXEdit->value(), 1), g.ScaleY = std::max(w.Cube3DScaleYEdit->value(), 1);
    g.ScaleZ = std::max(w.Cube3DScaleZEdit->value(), 1);
    g.Magnification = w.Cube3DMagn->value();
    g.KeepCornerPoint = w.CubeCutKeepCornerPoint->isChecked();
    g.BackPlanes = w.Cube3DBackPlanes->Down();
    g.FlipZ = w.FlipZAxis->isChecked();
    c.Mode = w.Cube3DFrontPlanes->Down()    ? CubePlaneMode::Front
             : w.Cube3DBackPlanes->Down()   ? CubePlaneMode::Back
             : w.Cube3DScrollPlanes->Down() ? CubePlaneMode::Scroll
             : w.Cube3DFullPlanes->Down()   ? CubePlaneMode::Full
                                            : CubePlaneMode::Single;
    c.XCuts = QStringToAnsi(w.Cube3DXcutsEdit->text());
    c.YCuts = QStringToAnsi(w.Cube3DycutsEdit->text());
    c.ZCuts = QStringToAnsi(w.Cube3DZCutsEdit->text());
    c.CutStep = std::max(w.Cube3DStepEdit->value(), 1);
    c.FullDirection = std::max(w.Cube3DFullInterpolBox->ItemIndex(), 0);
    c.CutActive = w.Cube3DCutActive->isChecked();
    c.CutSizeX = w.CubeCutSizeX->value(), c.CutSizeY = w.CubeCutSizeY->value(), c.CutSizeZ = w.CubeCutSizeZ->value();
    c.Hide = w.Cube3DHide->isChecked();
    c.Shading = w.Cube3DShading->isChecked();
    c.FillScale = w.Cube3DScale->value();
    c.FullShowBox = w.Cube3DFullShowBox->isChecked();
    c.Actualize = w.Cube3DActualize->isChecked();
    c.BlackBackground = w.BlackBackground->isChecked();
    c.RotationAxes = w.DisplayRotationAxisBox->isChecked();
    c.PickSurfaces = w.Picksfor3Dfile1->isChecked();
    c.ShowColorBars = w.ShowColorBars->isChecked();
    c.Cores = w.Coredata1->isChecked();
    c.PickDown = w.SpeedPick->Down();
    c.ShowBorder = w.Cube3DShowBorder->isChecked();
    c.IndividualCut = w.SpeedButton24->Down();
    c.ValueRange = std::max(w.Cube3DValueRangeBox->ItemIndex(), 0);
    c.TrackPosition = w.TrackBar2->value();
    c.ShadingFilter = std::max(w.Cube3DFullShadingBox->ItemIndex(), 0);
    c.ColourScheme = std::max(w.Cube3DFullColorBox->ItemIndex(), 0);
    c.Contrast = w.Cube3DFullIntensityChange->value();
    c.ShowAxis = ShowAxis;
    if (PlotOptions) {
        if (PlotOptions->XAxisName->isChecked()) c.XTitle = QStringToAnsi(PlotOptions->XAxisEdit->text());
        if (PlotOptions->YAxisName->isChecked()) c.YTitle = QStringToAnsi(PlotOptions->YAxisEdit->text());
        if (PlotOptions->ZAxisName->isChecked()) c.ZTitle = QStringToAnsi(PlotOptions->ZAxisEdit->text());
        c.DepthAxis = PlotOptions->UseDepthAxis3D->isChecked();
    }
    c.BumpMaskOutside = View3DEffects.Bumpmapping && w.Effects->Down();
    return c;
}

void Draw3DCubeView(TQdx3DAnalysis& w, TImage* Target, TImage* Work, const T3DSmallIntArray& Volume, int VolumeNumber,
                    bool KeepCoordinates)
{
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    SlicePlotWindow view = SliceWindowOf(w, Target, Work, VolumeNumber);
    CubeDisplayTarget t;
    t.View = &view;
    t.ColourBar = &w.ColorBarsImage->Picture();
    t.Surface = &w.dpb->DIBSurface();
    t.ClearMemo = [&w] { w.ScrollMemo->ClearLines(); };
    t.Memo = [&w](const std::string& line) {
        w.ScrollMemo->ClearLines();
        w.ScrollMemo->AddLine(line);
    };
    t.Repaint = [&w, Target] {
        Target->resize(Target->Picture().size());
        Target->update();
        w.ColorBarsImage->update();
    };
    t.PaletteChanged = [&w] { ::Set3DViewPalette(w, AppPalette, 0); };
    t.MovieFrame = [&w] {
        if (w.createMPEGfile1->isChecked() && CreateMPEGFile && CreateMPEGFile->MPEGPlay->Down())
            Capture3DViewFrame(w, w.createMPEGfile1);
    };
    Cube3DArguments a;
    a.Target = &t;
    a.KeepBackground = w.Cube3DShowBorder->isChecked();
    a.KeepCoordinates = KeepCoordinates;
    a.VolumeNumber = VolumeNumber;
    a.Volume = &Volume;
    const CubeDisplayControls c = CubeControlsOf(w);
    Draw3DCube(c, a);
}
