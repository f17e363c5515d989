/*
 * Shows points and lines in a 3D box that can be turned: volume amplitudes, picks, shot and
 * receiver positions, a borehole with migrated points, tomography rays or a hodogram. CubeViewMode
 * decides what is drawn; FormShow arranges the panels for it and LoadDataClick finds the data for
 * modes 0, 1, 3, 5 and 6. A plot clears the Rot3D view, sets scale and origin, adds coloured marks
 * and ends in FinishPlot. Coordinates are sized to the view's box, which follows its width, so
 * FormResize plots modes 1 and 3 to 6 again.
 */
#include "picks/ui/Cube3DForm.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "picks/CubeViewData.h"
#include "picks/KsMigration.h"
#include "display/PickFiles.h"
#include "picks/ui/Rot3DView.h"
#include "platform/MessageDialogs.h"
#include "platform/PrinterDevice.h"
#include "platform/WaitCursor.h"
#include "platform/ui/WindowDialogs.h"
#include "state/PlotSettings.h"
#include "state/Volume3D.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The size of the window when it last closed.
int SavedWidth = 0, SavedHeight = 0;

// The range in whole degrees matches Within360, so a reduced angle has its place on the bar.
QScrollBar* AngleBar(QWidget* parent, const char* name)
{
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setRange(0, 360);
    return bar;
}

// Adds or takes off whole turns until the angle lies within 0 to 360, both ends included: 725
// becomes 5, -10 becomes 350, and 360 stays.
double Within360(double a)
{
    while (a > 360) a -= 360;
    while (a < 0) a += 360;
    return a;
}

// The colour is read as 0xRRGGBB, so 0x0000FF is blue; the top byte is set to opaque.
QColor FromRgb(std::uint32_t c) { return QColor::fromRgb(QRgb(0xFF000000u | c)); }

} // namespace

// Builds the controls, gives them and the view their starting values and connects the signals
// last, so that the starting values run no handler.
TCube3DForm::TCube3DForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setObjectName("Cube3DForm");
    setWindowTitle("Cube3DForm");
    resize(700, 560);
    auto* main = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    main->addLayout(top, 1);

    Rot3D = new Rot3DView(this);
    top->addWidget(Rot3D, 1);

    RightPanel = new QWidget(this);
    RightPanel->setObjectName("RightPanel");
    auto* rp = new QVBoxLayout(RightPanel);
    DataRadioGroup = NewRadioGroup(RightPanel, "DataRadioGroup", "data type", {"origin.", "picks"});
    LoadButton = NewButton(RightPanel, "LoadButton", "load");
    ClearButton = NewButton(RightPanel, "ClearButton", "clear");
    ThresholdPanel = new QWidget(RightPanel);
    ThresholdPanel->setObjectName("ThresholdPanel");
    auto* tp = new QVBoxLayout(ThresholdPanel);
    tp->addWidget(new QLabel("amp. threshold", ThresholdPanel));
    SpinEdit1 = NewSpinEdit(ThresholdPanel, "SpinEdit1", -32768, 32767, 1000);
    tp->addWidget(SpinEdit1);
    PolarityBox = NewRadioGroup(ThresholdPanel, "PolarityBox", "PolarityBox", {"positive", "negative", "pos./neg."});
    PolarityBox->SetItemIndex(2);
    tp->addWidget(PolarityBox);
    tp->addWidget(new QLabel("max.nr. of points: ", ThresholdPanel));
    MaxNumberOfPointsEdit = NewLineEdit(ThresholdPanel, "MaxNumberOfPointsEdit", "25000");
    tp->addWidget(MaxNumberOfPointsEdit);
    ColorRadioGroup = NewRadioGroup(RightPanel, "ColorRadioGroup", "Colors", {"blue", "act palette"});
    ColorRadioGroup->SetItemIndex(0);
    for (QWidget* w : std::initializer_list<QWidget*>{DataRadioGroup, LoadButton, ClearButton, ThresholdPanel, ColorRadioGroup})
        rp->addWidget(w);
    rp->addStretch(1);
    top->addWidget(RightPanel);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName("BottomPanel");
    auto* bp = new QGridLayout(BottomPanel);
    SBAngX = AngleBar(BottomPanel, "SBAngX");
    SBAngY = AngleBar(BottomPanel, "SBAngY");
    SBAngZ = AngleBar(BottomPanel, "SBAngZ");
    NLabAlpha = new NumLab("X:", BottomPanel);
    NLabAlpha->setObjectName("NLabAlpha");
    NLabBeta = new NumLab("Y:", BottomPanel);
    NLabBeta->setObjectName("NLabBeta");
    NLabGamma = new NumLab("Z:", BottomPanel);
    NLabGamma->setObjectName("NLabGamma");
    NrOfPointsFound = new NumLab("nr.found", BottomPanel);
    NrOfPointsFound->setObjectName("NrOfPointsFound");
    MarkSizeBox = new QComboBox(BottomPanel);
    MarkSizeBox->setObjectName("MarkSizeBox");
    MarkSizeBox->addItems({"very small", "small", "medium", "big"});
    MarkSizeBox->setCurrentIndex(1);
    PrintScaleEdit = NewLineEdit(BottomPanel, "PrintScaleEdit", "1");
    SpinEdit2 = NewSpinEdit(BottomPanel, "SpinEdit2", 0, 200, 80);
    NoXYDistortion = NewRadioGroup(BottomPanel, "NoXYDistortion", "no distortion", {"no", "XY", "XYZ"}, 3);
    NoXYDistortion->SetItemIndex(0);
    BoreholePanel = new QWidget(BottomPanel);
    BoreholePanel->setObjectName("BoreholePanel");
    {
        auto* l = new QVBoxLayout(BoreholePanel);
        auto* source = new QLabel("source", BoreholePanel);
        source->setStyleSheet("color: blue");
        auto* receiver = new QLabel("receiv.", BoreholePanel);
        receiver->setStyleSheet("color: red");
        l->addWidget(source);
        l->addWidget(receiver);
    }
    PrintButton = NewButton(BottomPanel, "PrintButton", "&print");
    SpeedButton0 = new QToolButton(BottomPanel);
    SpeedButton0->setObjectName("SpeedButton0");
    SpeedButton0->setText("copy");
    SpeedButton0->setToolTip("copy file  to clipboard");
    SpeedButton0->setCheckable(true);
    bp->addWidget(NLabAlpha, 0, 0);
    bp->addWidget(SBAngX, 0, 1);
    bp->addWidget(NLabBeta, 1, 0);
    bp->addWidget(SBAngY, 1, 1);
    bp->addWidget(NLabGamma, 2, 0);
    bp->addWidget(SBAngZ, 2, 1);
    bp->addWidget(new QLabel("mark size: ", BottomPanel), 0, 2);
    bp->addWidget(MarkSizeBox, 0, 3);
    bp->addWidget(new QLabel("mag.(%)", BottomPanel), 1, 2);
    bp->addWidget(SpinEdit2, 1, 3);
    bp->addWidget(new QLabel("print scale: ", BottomPanel), 2, 2);
    bp->addWidget(PrintScaleEdit, 2, 3);
    bp->addWidget(NrOfPointsFound, 0, 4);
    bp->addWidget(PrintButton, 1, 4);
    bp->addWidget(SpeedButton0, 2, 4);
    bp->addWidget(NoXYDistortion, 3, 0, 1, 3);
    bp->setColumnStretch(1, 2);
    bp->setColumnStretch(3, 1);
    bp->addWidget(BoreholePanel, 3, 3, 1, 2);
    main->addWidget(BottomPanel);

    // The view's settings at creation.
    Rot3DView& v = *Rot3D;
    v.CentreX = 200, v.CentreY = 200;
    // Agrees with the 80 percent that SpinEdit2 starts with, whose handler is not connected yet.
    v.Magnification = 0.8;
    v.BoxWithFaces = true;
    v.BoundingBoxSize = 1000;
    v.AxisSize = 900;
    // The names run backwards because LoadDataClick puts the samples on the view's x axis and the
    // first horizontal axis on its z axis.
    v.AxisNames = {"Z", "Y", "X"};
    v.ShowAxes = true;
    v.TextMarkSize = 8;
    // The readouts show these crosswise: 90 at X, 350 at Y and 120 at Z.
    v.AngleX = 120, v.AngleY = 350, v.AngleZ = 90;
    Cube3DForm = this;

    connect(SBAngX, &QScrollBar::valueChanged, this, [this] { SBAngXChange(); });
    connect(SBAngY, &QScrollBar::valueChanged, this, [this] { SBAngYChange(); });
    connect(SBAngZ, &QScrollBar::valueChanged, this, [this] { SBAngZChange(); });
    connect(SpinEdit2, &QSpinBox::valueChanged, this, [this] { SpinEdit2Change(); });
    connect(SpeedButton0, &QToolButton::clicked, this, [this] { SpeedButton0Click(); });
    connect(PrintButton, &QPushButton::clicked, this, [this] { PrintButtonClick(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] { ClearDataClick(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { LoadDataClick(); });
    connect(DataRadioGroup, &TRadioGroup::ItemIndexChanged, this, [this] { DataRadioGroupClick(); });
    connect(NoXYDistortion, &TRadioGroup::ItemIndexChanged, this, [this] { NoXYDistortionClick(); });
    // After a turn by mouse the bars and labels follow the view; otherwise the bars drive it.
    v.OnMouseRotated = [this] { AnglesToReadouts(); };
    // The window's resize steps follow the size of the view itself.
    v.OnResized = [this] { FormResize(); };
}

TCube3DForm::~TCube3DForm()
{
    // Another window may have taken the pointer since; it is then left alone.
    if (Cube3DForm == this) Cube3DForm = nullptr;
}

// Maps the list to the view's mark codes: "very small" or no selection gives 1, and the entries 1
// to 3 give 7 to 9.
int TCube3DForm::MarkCode() const
{
    const int i = MarkSizeBox->currentIndex();
    return i <= 0 ? 1 : i + 6;
}

void TCube3DForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    FormShow();
}

void TCube3DForm::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

void TCube3DForm::closeEvent(QCloseEvent* event)
{
    SavedWidth = width(), SavedHeight = height();
    // The null pointer makes PlotTomographyRaysInto3DCube create a new legend at the next ray
    // plot.
    delete RayLegend;
    RayLegend = nullptr;
    if (OnClosed) OnClosed();
    QWidget::closeEvent(event);
}

// Copies the view's angles to labels and bars, z to X and x to Z. The bars hold whole degrees, so
// without the updatingBars_ flag their change handlers would write rounded values back to the
// view: 63.4 would become 63.
void TCube3DForm::AnglesToReadouts()
{
    NLabAlpha->SetValue(Within360(Rot3D->AngleZ));
    NLabBeta->SetValue(Within360(Rot3D->AngleY));
    NLabGamma->SetValue(Within360(Rot3D->AngleX));
    updatingBars_ = true;
    SBAngX->setValue(int(std::lround(NLabAlpha->Value())));
    SBAngY->setValue(int(std::lround(NLabBeta->Value())));
    SBAngZ->setValue(int(std::lround(NLabGamma->Value())));
    updatingBars_ = false;
}

// Modes 0 and above 4 get the side panel with the load controls; modes 1 to 4 do without it. The
// distortion group and the borehole panel are hidden first and shown again where needed, so
// neither stays over from the mode before.
void TCube3DForm::FormShow()
{
    LoadButton->setEnabled(true);
    if (SavedWidth > 0 && SavedHeight > 0) {
        const QRect screen = this->screen()->availableGeometry();
        // Held to the present screen, which may be smaller than the one the size was saved on.
        resize(std::min(SavedWidth, screen.width()), std::min(SavedHeight, screen.height()));
    }
    Rot3D->MouseRotationAxes = 3;
    NoXYDistortion->hide();
    BoreholePanel->hide();
    const int mode = CubeViewMode;
    if (mode > 4 || mode == 0) {
        for (QWidget* w : std::initializer_list<QWidget*>{RightPanel, BottomPanel, ThresholdPanel, DataRadioGroup, ClearButton})
            w->show();
        {
            // Only the user's click on the group sets the mode.
            const QSignalBlocker block(DataRadioGroup);
            // A signal here would run DataRadioGroupClick, which writes the index into
            // CubeViewMode and so could turn mode 5 or 6 into 0.
            DataRadioGroup->SetItemIndex(0);
        }
        if (mode == 5) NoXYDistortion->show(), ThresholdPanel->hide(), DataRadioGroup->hide();
        if (mode == 6) ThresholdPanel->hide(), DataRadioGroup->hide();
    } else {
        RightPanel->hide(), DataRadioGroup->hide(), ClearButton->hide();
        // LoadDataClick draws nothing in these two modes; the positions of mode 4 are plotted by a
        // method of their own.
        if (mode == 2 || mode == 4) LoadButton->setEnabled(false);
        if (mode == 4) {
            NoXYDistortion->show(), BoreholePanel->show();
            // Goes through the bars' change handlers, which give the view a z angle of 90, a y
            // angle of 164 and an x angle of 63.
            SBAngX->setValue(90), SBAngY->setValue(164), SBAngZ->setValue(63);
        }
    }
    // Comes after the angles of mode 4, because it reads the view's angles back.
    AnglesToReadouts();
    PolarityBox->setEnabled(true);
    MarkSizeBox->setCurrentIndex(1);
}

// The bar labelled X turns the view's z angle, the same crossing as in AnglesToReadouts. Changes
// are ignored while the readouts are being set and while the mouse turns the view, because the
// angles then come from the view.
void TCube3DForm::SBAngXChange()
{
    if (updatingBars_ || Rot3D->MouseRotating()) return;
    Rot3D->AngleZ = SBAngX->value();
    NLabAlpha->SetValue(SBAngX->value());
    Rot3D->update();
}

void TCube3DForm::SBAngYChange()
{
    if (updatingBars_ || Rot3D->MouseRotating()) return;
    Rot3D->AngleY = SBAngY->value();
    NLabBeta->SetValue(SBAngY->value());
    Rot3D->update();
}

// The counterpart of SBAngXChange: the bar labelled Z turns the view's x angle.
void TCube3DForm::SBAngZChange()
{
    if (updatingBars_ || Rot3D->MouseRotating()) return;
    Rot3D->AngleX = SBAngZ->value();
    NLabGamma->SetValue(SBAngZ->value());
    Rot3D->update();
}

// Runs when the view's own size changes and at the end of ClearDataClick. A view 600 pixels wide
// gets its centre at 300 and a box of 1200; marks are placed in box units, so a new box needs new
// marks.
void TCube3DForm::FormResize()
{
    Rot3D->CentreX = Rot3D->width() / 2;
    Rot3D->CentreY = Rot3D->height() / 2;
    Rot3D->AxisSize = 2.0 * Rot3D->width();
    Rot3D->BoundingBoxSize = Rot3D->AxisSize;
    const int mode = CubeViewMode;
    // Centre and box are set even while the window is hidden, so a later plot finds them; reading
    // data waits until it is visible.
    if (!isVisible()) return;
    // Mode 0 is left out, so a resize does not search the volume again but repaints the marks it
    // has.
    if (mode == 1 || mode == 3 || mode == 5 || mode == 6) LoadDataClick();
    else if (mode == 4) PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(SlotFileName[1]);
    else Rot3D->update();
}

void TCube3DForm::SpinEdit2Change()
{
    // Percent to factor: 80 gives 0.8. A repaint is enough, as the marks keep their coordinates.
    Rot3D->Magnification = SpinEdit2->value() / 100.0;
    Rot3D->update();
}

void TCube3DForm::SpeedButton0Click()
{
    // A click toggles a checkable button; setting both states here keeps it down just for the
    // copy.
    SpeedButton0->setChecked(true);
    Rot3D->CopyToClipboard();
    SpeedButton0->setChecked(false);
}

void TCube3DForm::PrintButtonClick()
{
    double scale = 1.0;
    // Text that is no number, zero and negative values print at scale 1.
    if (!TryTextToFloat(EditText(PrintScaleEdit), DecimalSeparator, scale) || !(scale > 0)) scale = 1.0;
    if (ShowPrintDialog(false)) Rot3D->PrintIt(scale);
}

void TCube3DForm::ClearDataClick()
{
    // A load in progress is still filling the view, so the click is dropped.
    if (loading_) return;
    Rot3D->Clear();
    Rot3D->MakeVisible();
    // In modes 5 and 6 this loads the data again, while in mode 0 the view stays empty.
    FormResize();
}

// Index 0 selects the volume and 1 the main picks. Only the mode changes; the picture follows with
// the next load.
void TCube3DForm::DataRadioGroupClick() { CubeViewMode = DataRadioGroup->ItemIndex(); }

void TCube3DForm::NoXYDistortionClick()
{
    // The choice takes part in computing the coordinates, so the marks have to be made again; a
    // repaint would not show it.
    if (CubeViewMode == 5) LoadDataClick();
    else if (CubeViewMode == 4 && isVisible()) PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(SlotFileName[1]);
}

// Prepares the view for marks already scaled to the box, hence the scale of 1. The origin is the
// same on the three axes: half the box size for positions and rays, 0 for the hodogram.
void TCube3DForm::StartPlot(int& markCode, double origin)
{
    markCode = MarkCode();
    Rot3D->Clear();
    Rot3D->ScaleX = Rot3D->ScaleY = Rot3D->ScaleZ = 1;
    Rot3D->OriginX = Rot3D->OriginY = Rot3D->OriginZ = origin;
}

void TCube3DForm::FinishPlot()
{
    Rot3D->MakeVisible();
    NrOfPointsFound->SetValue(Rot3D->MarkCount());
}

void TCube3DForm::LoadDataClick()
{
    if (loading_) return;
    // Set for the length of this call and put back on each return path. A load or clear that
    // arrives meanwhile is dropped, since two plots filling one view would mix.
    const QScopedValueRollback loading(loading_, true);
    const int markCode = MarkCode();
    const int mode = CubeViewMode;
    // Modes 6 and 5 read their own files, so they come before the test for a loaded volume.
    if (mode == 6) {
        PlotTomographyRaysInto3DCube(RayFileName, ShowRayColours);
        return;
    }
    if (mode == 5) {
        PlotXYZCoordinatesOfBoreholeANDKSMigData(ProjectDirectory + "/ASCII/emrbohr.txt", KsMigrationFileName);
        return;
    }
    if (mode != 0 && mode != 1 && mode != 3) return;
    // The picks of modes 1 and 3 need the volume too, because its counts give the cells they are
    // placed in.
    if (Volume3D.empty() || Volume3DXCount <= 0 || Volume3DYCount <= 0 || Volume3DNotLoaded || SamplesPerTrace == 0)
        return;
    WaitCursor busy;
    // True when the profile direction is X and the constant axis Y. An empty name gives an empty
    // substr, which compares unequal, so it takes the swapped order like every other combination.
    const bool xy = (ProfileDirection.substr(0, 1) == "X" || ProfileDirection.substr(0, 1) == "x") &&
                    (ProfileConstantAxis.substr(0, 1) == "Y" || ProfileConstantAxis.substr(0, 1) == "y");
    // Counts, increments and origins are swapped together, so that the first entry of each belongs
    // to the same axis; the samples stay third.
    const int k1 = xy ? Volume3DXCount : Volume3DYCount, k2 = xy ? Volume3DYCount : Volume3DXCount;
    const double d[3] = {xy ? TraceIncrement : LineIncrement, xy ? LineIncrement : TraceIncrement, TimeIncrement};
    const double o[3] = {xy ? Volume3DOriginX : Volume3DOriginY, xy ? Volume3DOriginY : Volume3DOriginX, StartTime};
    std::int32_t maxPoints = CubeMaxPoints;
    // Wrong text or a number below 1 keeps the limit in force; a good one goes into CubeMaxPoints
    // and also holds for later loads.
    if (TryTextToInt(EditText(MaxNumberOfPointsEdit), maxPoints) && maxPoints > 0) CubeMaxPoints = maxPoints;
    const CubeCellGeometry G = CubeCells(k1, k2, SamplesPerTrace);
    const double B = Rot3D->BoundingBoxSize;
    // Each axis is stretched on its own to fill the box: a box of 1200 and an L[0] of 300 give a
    // scale of 4 and an origin of 150, the middle. L[0] goes with the view's z axis, matching the
    // order in which the marks are added below.
    Rot3D->ScaleZ = B / G.L[0], Rot3D->ScaleY = B / G.L[1], Rot3D->ScaleX = B / G.L[2];
    Rot3D->OriginZ = G.L[0] / 2, Rot3D->OriginY = G.L[1] / 2, Rot3D->OriginX = G.L[2] / 2;
    Rot3D->Clear();
    std::vector<CubeMark> marks;
    if (mode == 0) {
        CubeVolumeChoice choice;
        choice.Threshold = SpinEdit1->value();
        choice.Polarity = PolarityBox->ItemIndex();
        choice.ActPalette = ColorRadioGroup->ItemIndex() == 1;
        choice.MaxPoints = CubeMaxPoints;
        // The volume is handed over as it is stored, so CubeVolumeMarks has to be told when the
        // two horizontal axes change places.
        choice.Swapped = !xy;
        marks = CubeVolumeMarks(Volume3D, G, choice);
    } else {
        // Mode 3 shows the second pick set, CodePicks.
        marks = CubePickMarks(mode == 1 ? MainPicks : CodePicks, G, o, d, CubeMaxPoints);
    }
    // The view takes the first display axis on its z axis, the samples on its x axis.
    for (const CubeMark& m : marks) {
        Rot3D->SetColorData(FromRgb(m.Colour));
        Rot3D->MarkAt(m.Z, m.Y, m.X, markCode);
    }
    FinishPlot();
}

// Unlike LoadDataClick, this takes marks whose X, Y and Z are already the view's own axes and
// scaled to the box.
void TCube3DForm::PlotMarks(const std::vector<CubeMark>& marks, double origin)
{
    int markCode = 1;
    StartPlot(markCode, origin);
    for (const CubeMark& m : marks) {
        Rot3D->SetColorData(FromRgb(m.Colour));
        Rot3D->MarkAt(m.X, m.Y, m.Z, markCode);
    }
    FinishPlot();
}

void TCube3DForm::PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(const std::string& InputDatafile)
{
    std::vector<CubeMark> marks;
    const double B = Rot3D->BoundingBoxSize;
    bool noPositions = false;
    // On failure the earlier picture stays, because the view is cleared only in PlotMarks.
    if (!ShotReceiverMarks(InputDatafile, NoXYDistortion->ItemIndex(), B, marks, &noPositions)) return;
    PlotMarks(marks, B / 2);
    // Said once for a file, over this window (it stays on top): a resize plots it again.
    if (!noPositions || noPositionsNoticed_ == InputDatafile) return;
    // Noted before the message is shown, because events handled while it is open can plot the same
    // file again and would bring up a second one.
    noPositionsNoticed_ = InputDatafile;
    // Each trace gives two marks, one for the source and one for the receiver, so 96 marks are
    // reported as 48 traces.
    ShowMessageOver(this, MessageKind::Warning,
                    "the trace headers of " + InputDatafile + " hold no shot or receiver positions (x and y are 0 in "
                        "every trace): its " + std::to_string(marks.size() / 2) + " traces are drawn at one point",
                    mbOK);
}

void TCube3DForm::PlotXYZCoordinatesOfBoreholeANDKSMigData(const std::string& BoreholeDataFile,
                                                           const std::string& KSMigDAtaFile)
{
    std::vector<CubeMark> marks;
    const double B = Rot3D->BoundingBoxSize;
    // Here too a failure keeps the earlier picture.
    if (!BoreholeKsMarks(BoreholeDataFile, KSMigDAtaFile, NoXYDistortion->ItemIndex(), B, marks)) return;
    PlotMarks(marks, B / 2);
}

void TCube3DForm::PlotTomographyRaysInto3DCube(const std::string& InputDatafile, bool ShowRayColors)
{
    std::vector<TomographyRay> rays;
    if (!ReadRayFile(InputDatafile, rays)) return;
    const double B = Rot3D->BoundingBoxSize;
    double low = RayLowVelocity, high = RayHighVelocity;
    // A lower bound above the upper one is no range; both become 0 before RayLines and the legend
    // use them.
    if (low > high) low = high = 0;
    // The distortion group is hidden in mode 6, but its current index still takes part in the
    // coordinates.
    const std::vector<CubeLine> lines = RayLines(rays, NoXYDistortion->ItemIndex(), B, ShowRayColors, low, high,
                                                 RayTimeUnitIndex);
    int markCode = 1;
    StartPlot(markCode, B / 2);
    // A line gets a mark at both ends and takes the colour of its end A.
    for (const CubeLine& l : lines) {
        Rot3D->SetColorData(FromRgb(l.A.Colour));
        Rot3D->MarkAt(l.A.X, l.A.Y, l.A.Z, markCode);
        Rot3D->MarkAt(l.B.X, l.B.Y, l.B.Z, markCode);
        Rot3D->Line(l.A.X, l.A.Y, l.A.Z, l.B.X, l.B.Y, l.B.Z);
    }
    // Made at the first ray plot and reused until the window closes; only its place and range are
    // set each time.
    if (!RayLegend) {
        RayLegend = new ColorScale(RightPanel);
        RayLegend->setObjectName("RayLegend");
        RayLegend->SetColours({Qt::white, Qt::black, Qt::blue, Qt::cyan, Qt::green, Qt::green, Qt::yellow, Qt::magenta,
                               Qt::red});
        RightPanel->layout()->addWidget(RayLegend);
    }
    // Placed where ThresholdPanel sits, which is hidden in mode 6; the width never falls below 16.
    RayLegend->setGeometry(8, ThresholdPanel->y() + 10, std::max(16, RightPanel->width() - 16), 200);
    RayLegend->setMinimumHeight(200);
    RayLegend->MarginLeft = 4, RayLegend->MarginRight = 40;
    // Nine colours have eight steps between them; half a step is added at each end, so 1600 to
    // 3200 becomes 1500 to 3300.
    RayLegend->SetRange(low - (high - low) / 16, high + (high - low) / 16);
    RayLegend->show();
    FinishPlot();
}

// Plots around the coordinate origin instead of the box centre, with axis names of its own and
// blue for all marks, whatever colour they carry. When HodogramMarks fails, the earlier picture
// and its axis names stay.
void TCube3DForm::PlotHodogramAndTracesInto3DCube(const std::string& InputDatafile, double HodogramWindow, double ActTime,
                                                  int& ActTraceNumber, int Alignment, int Actcomp)
{
    std::vector<CubeMark> marks;
    const double B = Rot3D->BoundingBoxSize;
    int start = 0;
    if (!HodogramMarks(InputDatafile, HodogramWindow, ActTime, ActTraceNumber, Actcomp, Alignment, B, marks, start))
        return;
    int markCode = 1;
    StartPlot(markCode, 0);
    Rot3D->AxisNames = {"Z", "x (North)", "y (East)"};
    Rot3D->SetColorData(Qt::blue);
    for (const CubeMark& m : marks) Rot3D->MarkAt(m.X, m.Y, m.Z, markCode);
    FinishPlot();
}
