#include "views3d/ui/View3DWindowSetup.h"

#include "base/TextNumbers.h"
#include "display/MouseReadout.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"
#include "views3d/HeaderValues.h"
#include "views3d/View3DLayout.h"
#include "views3d/View3DSetup.h"
#include "views3d/View3DState.h"
#include "state/Volume3D.h"
#include "views3d/ui/Qdx3DAnalysis.h"
#include "views3d/ui/View3DWindowHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextEdit>

#include <initializer_list>
#include <vector>
#include <tuple>
#include <utility>

namespace {

bool Shown(const QWidget* w) { return !w->isHidden(); }

// Time slices shown in addition: the set-up leaves the titles, info lines and track bar.
bool TimeSliceInAddition(const TQdx3DAnalysis& w)
{
    return View3DTimeSliceInAddition && w.ShowTimeSliceInAddition->isChecked();
}

void SetControlStates(TQdx3DAnalysis& w)
{
    const bool single = Volume3DFromSingleFile;
    for (QWidget* c : std::initializer_list<QWidget*>{w.WindowCombinations, w.WindowCombinationLabel, w.SortGroup1,
                                                      w.StatGlassWinButton})
        c->setEnabled(View3DWindowsMode);
    w.SortGroup2->setVisible(SeveralFilesShown() && !View3DCubeMode);
    for (QWidget* c : std::initializer_list<QWidget*>{w.SpeedButton1, w.yscansLabel, w.SpeedButton2, w.XScansLabel,
                                                      w.SpeedButton3, w.SpeedButton19, w.SpeedButton24,
                                                      w.SpeedButton25, w.SingleFileControl})
        c->setEnabled(single);
    w.SpeedButton6->setVisible(single);
    w.ScrollGroupBox->setVisible(single && !View3DCubeMode && w.SpeedButton6->Down());
    w.ExportGroupBox->setEnabled(w.SpeedButton5->Down());
    // The KML options belong to the export, shown while it is usable and set to "KML".
    w.KMLGroupBox->setVisible(w.SpeedButton5->Down() && !View3DCubeMode && w.ExportItems->ItemIndex() == 3);
    w.Cube3DOptions->setVisible(View3DCubeMode);
    w.NonCubeControl->setEnabled(!View3DCubeMode);
    // Panel6 follows ScrollGroupBox1 in the column's layout, so it never lies above its bottom.
    w.XYZCutsGroupBox->setVisible(w.SpeedButton25->Down());
    w.ScrollGroupBox1->setVisible(!w.SpeedButton25->Down());
}

void SetRangeTitles(TQdx3DAnalysis& w)
{
    const std::array<std::string, 6> titles = View3DRangeTitles();
    const std::array<QLabel*, 6> labels{w.XStartLabel, w.XEndLabel,       w.YStartLabel,
                                        w.YEndLabel,   w.ScrollStartLabel, w.ScrollEndLabel};
    for (std::size_t i = 0; i < labels.size(); ++i) labels[i]->setText(AnsiToQString(titles[i]));
}

void SetInfoLine(TQdx3DAnalysis& w, int lines, double from, double to, double increment)
{
    if (Volume3DFileName[1].empty()) return;
    w.Image1Info->setText(AnsiToQString(View3DInfoLine(lines, from, to, increment, w.Second3DFile->isChecked())));
}

void SetUpTrackBar(TQdx3DAnalysis& w, bool newData)
{
    const bool xyz = View3DXYZActive;
    w.Panel5->setVisible(!xyz);
    if (xyz) return;
    TTrackBar* bar = w.TrackBar2;
    const QSignalBlocker quiet(bar);
    bar->setVisible(true);
    const View3DTrackBarRange range = View3DTrackBarLimits();
    const int old = bar->value();
    bar->setRange(range.Min, std::max(range.Min, range.Max));
    bar->SelStart = range.Min;
    bar->SelEnd = range.Max;
    bar->setValue(View3DTrackBarPosition(newData, old, range));
    bar->update();
}

void SetUpWindowList(TQdx3DAnalysis& w)
{
    w.ScrollBox1->setVisible(true);
    const int first = SetUp3DWindowList();
    for (int i = 1; i <= View3DWindowCount; ++i) {
        View3DCurrentCut = i * View3DStep + first;
        DrawCutIcon(w, View3DCurrentCut, i == 1, w.CubeImage);
    }
    ChooseWindowGrid(w, View3DWindowCount, View3DWindowGridColumns, View3DWindowGridRows);
}

// The controls of the layout, their geometry within the client area.
View3DLayoutBox BoxOf(const QWidget* c)
{
    View3DLayoutBox b;
    b.Left = c->x();
    b.Top = c->y();
    b.Width = c->width();
    b.Height = c->height();
    b.Visible = Shown(c);
    return b;
}

// How the layout's result is applied to a control: place, size and visibility; place and size;
// place only.
enum class Placement { Whole, Geometry, Position };

struct LayoutBinding {
    QWidget* Control;
    View3DLayoutBox View3DLayout::*Box;
    Placement How;
};

std::vector<LayoutBinding> LayoutBindings(TQdx3DAnalysis& w)
{
    return {{w.ScrollBox1, &View3DLayout::ScrollBox1, Placement::Whole},
            {w.ScrollBox2, &View3DLayout::ScrollBox2, Placement::Whole},
            {w.ScrollBox3, &View3DLayout::ScrollBox3, Placement::Whole},
            {w.TrackBar2, &View3DLayout::TrackBar2, Placement::Whole},
            {w.Panel5, &View3DLayout::Panel5, Placement::Whole},
            {w.ScrollMemo, &View3DLayout::ScrollMemo, Placement::Whole},
            {w.ColorBarsImage, &View3DLayout::ColorBarsImage, Placement::Whole},
            {w.Image1Info, &View3DLayout::Image1Info, Placement::Geometry},
            {w.IndCutGroupBox, &View3DLayout::IndCutGroupBox, Placement::Position},
            {w.KMLGroupBox, &View3DLayout::KMLGroupBox, Placement::Position},
            {w.CentredPanel, &View3DLayout::CentredPanel, Placement::Position},
            {w.WorkingInfo, &View3DLayout::WorkingInfo, Placement::Position},
            {w.PickCodeRichEdit, &View3DLayout::PickCodeRichEdit, Placement::Position}};
}

View3DLayout ReadLayout(TQdx3DAnalysis& w)
{
    View3DLayout l;
    l.ScrollGroupBox = BoxOf(w.ScrollGroupBox);
    l.CoreAdaptations = BoxOf(w.CoreAdaptations);
    l.PickPanel = BoxOf(w.PickPanel);
    l.ExportGroupBox = BoxOf(w.ExportGroupBox);
    l.PickPanel4Left = w.PickPanel4->x();
    l.PickCodesShowLeft = w.PickCodesShow->x();
    l.ToolPanelBottom = w.Panel1->y() + w.Panel1->height();
    l.Second3DFile = w.Second3DFile->isChecked();
    l.ShowColorBars = w.ShowColorBars->isChecked();
    l.XYZArrangement = w.SpeedButton25->Down();
    l.DistortionFree = w.DistortionFree->isChecked();
    l.DistortionFreeXYZ = w.DistortionFreeXYZ->isChecked();
    l.XYZCutsGrouping = w.XYZCutsGrouping->ItemIndex();
    l.DepthAxisSizeXYZ = w.DepthAxisSizeXYZ->isChecked();
    for (const LayoutBinding& b : LayoutBindings(w)) l.*b.Box = BoxOf(b.Control);
    return l;
}

void ApplyLayout(TQdx3DAnalysis& w, const View3DLayout& l)
{
    for (const LayoutBinding& b : LayoutBindings(w)) {
        const View3DLayoutBox& box = l.*b.Box;
        if (b.How == Placement::Position) {
            b.Control->move(box.Left, box.Top);
            continue;
        }
        b.Control->setGeometry(box.Left, box.Top, std::max(box.Width, 0), std::max(box.Height, 0));
        if (b.How == Placement::Whole) b.Control->setVisible(box.Visible);
    }
    if (l.ScrollMemoCleared) w.ScrollMemo->ClearLines();
    if (l.ColorBarsImage.Visible) w.ColorBarsImage->NewBlankPicture(l.ColorBarsImage.Width, l.ColorBarsImage.Height);
    // The controls above the views, and the options column above them all.
    for (const LayoutBinding& b : LayoutBindings(w))
        if (b.Box != &View3DLayout::ScrollBox1 && b.Box != &View3DLayout::ScrollBox2 && b.Box != &View3DLayout::ScrollBox3)
            b.Control->raise();
    w.ScrollGroupBox->raise();
    w.Cube3DOptions->raise();
}

// Reads one edit into its value with `read` (false: the text is no number). A text that is no
// number is reported with the name of its field, the value stays, and the edit shows it again.
template <typename T, typename Read>
void ReadNumberEdit(QLineEdit* edit, const std::string& field, T& value, int digits, Read read)
{
    const std::string text = QStringToAnsi(edit->text());
    if (read(text, value)) return;
    const std::string shown = GeneralNumberForm(value, digits);
    ShowErrorOK("'" + text + "' in " + field + " is not a valid floating point value - " + shown + " is kept");
    edit->setText(AnsiToQString(shown));
}

void ReadRangeEdit(QLineEdit* edit, const QLabel* title, double& value)
{
    ReadNumberEdit(edit, QStringToAnsi(title->text()), value, 10, ReadRangeEditText);
}

void ReadCubeValueEdit(QLineEdit* edit, const char* field, float& value)
{
    ReadNumberEdit(edit, field, value, 7, [](const std::string& text, float& v) {
        try {
            StrToSingleVar(text, v);
            return true;
        } catch (const ConversionError&) {
            return false;
        }
    });
}

} // namespace

void Setup3DView(TQdx3DAnalysis& w, QObject* Sender, bool NewData, bool DoLayout, bool SetUpWindows, int WindowIndex)
{
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    if (w.SpeedButton25->Down() && Sender != w.SpeedButton25) {
        LayoutXYZWindows(w);
        return;
    }
    // The views rest on the header of the window's own file, not on the file another window
    // has read since; what the set-up changes in it (the axis titles) is kept with it.
    const bool ownHeader = Volume3DFromSingleFile && WindowIndex == 1 && PutBackVolume3DHeader(Volume3DFileName[1]);
    const struct KeepOnReturn {
        bool keep;
        ~KeepOnReturn()
        {
            if (keep) KeepVolume3DHeader(Volume3DFileName[1]);
        }
    } kept{ownHeader};
    SetControlStates(w);
    const bool addition = TimeSliceInAddition(w);

    if (Volume3DFromSingleFile) {
        if (!NewData) {
            if (DoLayout) Layout3DWindow(w);
        } else {
            Setup3DCutGeometry(WindowIndex);
            if (!(addition && View3DSlices)) SetRangeTitles(w);
            if (!addition) SetInfoLine(w, View3DCutCount, View3DCutStart, View3DCutEnd, View3DCutIncrement);
            if (DoLayout) Layout3DWindow(w);
            if (View3DCutCount < 1) return;
            ResetSmoothingAndStep();
            RefreshViewOptionControls(w, Sender);
        }
    } else {
        View3DVerticalIsTime = true;
        View3DDistanceAxes = false;
        if (NewData) {
            Setup3DSeveralFilesGeometry();
            if (View3DCutCount >= 1) {
                ResetSmoothingAndStep();
                RefreshViewOptionControls(w, Sender);
            }
        }
        if (DoLayout) Layout3DWindow(w);
    }

    if (!addition) w.DistortionFree->setEnabled(View3DDistanceAxes || SeveralFilesShown());

    if (View3DCutCount > 0 && View3DStep > 0) {
        w.RedrawMenuItem->setEnabled(true);
        if (View3DScrollMode || View3DCubeMode) {
            if (!addition) SetUpTrackBar(w, NewData);
        } else if (View3DWindowsMode && SetUpWindows) {
            SetUpWindowList(w);
        }
    }

    if (!addition) SetInfoLine(w, View3DShownLineCount(), View3DCutStart, View3DCutEnd, View3DStep * View3DCutIncrement);
    w.SmoothingText->setText(AnsiToQString(GeneralNumberForm(View3DSmoothing * View3DCutIncrement, 7)));
    w.StepEditText->setText(AnsiToQString(GeneralNumberForm(View3DStep * View3DCutIncrement, 7)));
}

void RefreshViewOptionControls(TQdx3DAnalysis& w, QObject*)
{
    w.SpeedButton1->SetDown(View3DXCuts);
    w.SpeedButton2->SetDown(View3DYCuts);
    w.SpeedButton3->SetDown(View3DSlices);
    w.SpeedButton4->SetDown(View3DWindowsMode);
    w.SpeedButton5->SetDown(View3DScrollMode);
    w.SpeedButton6->SetDown(Shown(w.ScrollGroupBox));
    w.SpeedButton19->SetDown(View3DCubeMode);

    {
        const QSignalBlocker a(w.SortGroup1), b(w.ShowWindowNames), c(w.SmoothingEdit), d(w.StepEdit);
        w.SortGroup1->SetItemIndex(View3DSortOrder);
        w.ShowWindowNames->setChecked(View3DShowNames);
        w.SmoothingEdit->setValue(View3DSmoothing);
        w.StepEdit->setValue(View3DStep);
    }
    w.PlotButton->setVisible(true);
    auto show10 = [](QLineEdit* edit, double value) {
        edit->setText(AnsiToQString(NumberFieldText(value, QStringToAnsi(edit->text()), 10, true)));
    };
    show10(w.XStartEdit, View3DWindowXStart[1]);
    show10(w.XEndEdit, View3DWindowXEnd[1]);
    show10(w.YStartEdit, View3DWindowYStart[1]);
    show10(w.YEndEdit, View3DWindowYEnd[1]);
    show10(w.ScrollStartEdit, View3DCutStart);
    show10(w.ScrollEndEdit, View3DCutEnd);

    CubeAngleX = static_cast<float>(w.SBAngX->value());
    CubeAngleY = static_cast<float>(w.SBAngY->value());
    CubeAngleZ = static_cast<float>(w.SBAngZ->value());
    w.NLabAlpha->setNum(w.SBAngX->value());
    w.NLabBeta->setNum(w.SBAngY->value());
    w.NLabGamma->setNum(w.SBAngZ->value());

    const bool full = w.Cube3DFullPlanes->Down() || w.Picksfor3Dfile1->isChecked();
    w.Cube3DCutBox->setVisible(w.Cube3DFrontPlanes->Down() || w.Cube3DBackPlanes->Down());
    w.Cube3DSingleBox->setVisible(w.Cube3DSinglePlanes->Down() || w.Cube3DScrollPlanes->Down());
    w.Cube3DFullBox->setVisible(full);
    for (QWidget* c : std::initializer_list<QWidget*>{w.Cube3DScrollLabel, w.Cube3DScrollEdit, w.Cube3DScrollSwitchMode})
        c->setVisible(w.Cube3DScrollPlanes->Down());
    w.Cube3DShading->setEnabled(full && w.Cube3DHide->isChecked());
    const bool shading = w.Cube3DShading->isChecked() && w.Cube3DShading->isEnabled();
    for (QWidget* c : std::initializer_list<QWidget*>{w.Cube3DFullIntensityChangeLabel, w.Cube3DFullIntensityChange,
                                                      w.Cube3DFullShadingBox, w.Cube3DFullColorBox})
        c->setVisible(shading);
    w.Cube3DFillScalePanel->setVisible(!full);

    w.Cube3DXCutsMax->setText(AnsiToQString("(" + std::to_string(Volume3DXCount) + ")"));
    w.Cube3DYCutsMax->setText(AnsiToQString("(" + std::to_string(Volume3DYCount) + ")"));
    w.Cube3DZCutsMax->setText(AnsiToQString("(" + std::to_string(Volume3DSampleCount) + ")"));

    w.VelocityEdit->setText(AnsiToQString(GeneralNumberForm(PlotVelocity, 7)));
    w.NonCubeControl2->setEnabled(!View3DCubeMode);
}

void ReadViewRangeEdits(TQdx3DAnalysis& w, QObject*)
{
    ReadRangeEdit(w.XStartEdit, w.XStartLabel, View3DWindowXStart[1]);
    ReadRangeEdit(w.XEndEdit, w.XEndLabel, View3DWindowXEnd[1]);
    ReadRangeEdit(w.YStartEdit, w.YStartLabel, View3DWindowYStart[1]);
    ReadRangeEdit(w.YEndEdit, w.YEndLabel, View3DWindowYEnd[1]);
    ReadRangeEdit(w.ScrollStartEdit, w.ScrollStartLabel, View3DCutStart);
    ReadRangeEdit(w.ScrollEndEdit, w.ScrollEndLabel, View3DCutEnd);
    ReadCubeValueEdit(w.Cube3DMinValueEdit, "the minimum value", CubeValueMin);
    ReadCubeValueEdit(w.Cube3DMaxValueEdit, "the maximum value", CubeValueMax);
}

void Layout3DWindow(TQdx3DAnalysis& w)
{
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    View3DLayout l = ReadLayout(w);
    Layout3DGeometry(l, [&w] { ReadViewRangeEdits(w, nullptr); });
    ApplyLayout(w, l);
}

void LayoutXYZWindows(TQdx3DAnalysis& w)
{
    const WindowZoomScope ownZoom(&View3DWindowZoom);
    View3DLayout l = ReadLayout(w);
    LayoutXYZGeometry(l);
    if (!l.DepthAxisSizeXYZ && w.DepthAxisSizeXYZ->isChecked()) {
        DepthAxisSizeGuard = true;
        w.DepthAxisSizeXYZ->setChecked(false);
        DepthAxisSizeGuard = false;
    }
    for (auto [bar, edit, maximum] : {std::tuple<TTrackBar*, QSpinBox*, int>{w.XTrackBar, w.XTrackEdit, l.XTrackMax},
                                      {w.YTrackBar, w.YTrackEdit, l.YTrackMax},
                                      {w.ZTrackBar, w.ZTrackEdit, l.ZTrackMax}}) {
        bar->setMaximum(maximum);
        edit->setMaximum(maximum);
    }
    ApplyLayout(w, l);
}
