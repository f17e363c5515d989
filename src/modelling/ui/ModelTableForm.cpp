/*
 * Shows one layer of the model as an editable grid, takes the edited rows back into the model, and
 * moves a layer to and from text files. ActualLayer is the layer the program works on, GridLayer
 * the one the grid was last filled from; ActualizeStringGrid1 copies model to grid and
 * GetParametersFromStringGrid1 copies grid to model. Code that changes the model directly has to
 * refill the grid before the next write-back, or the old cells are stored over the change. The
 * small second grid supplies the parameters and gradients for marked points, imported points and
 * placed objects. The free functions at the end create the form on demand and hook it into
 * ModelWindow.
 */
#include "modelling/ui/ModelTableForm.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/WindowProfile.h"
#include "modelling/Model2D.h"
#include "modelling/ModellingRun.h"
#include "modelling/ModellingState.h"
#include "modelling/ui/ModellingControls.h"
#include "modelling/ui/ModellingForm.h"
#include "modelling/ui/ModellingProcedures.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/GlobalSettings.h"
#include "state/HeaderTitles.h"

#include <algorithm>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

// One heading row plus a row for each possible point, so grid row r (from 1) stands for point r
// wherever the layer is shown.
constexpr int PointGridRows = MaxLayerPoints + 1;
constexpr int FirstColumnWidth = 35;
constexpr int ValueColumnWidth = 70;

// A cell that was never written has no item; it reads as empty text, just like a blanked one.
std::string CellText(const QTableWidget* grid, int row, int column)
{
    const QTableWidgetItem* item = grid->item(row, column);
    return item ? QStringToAnsi(item->text()) : std::string();
}

// Creates the item on the first write and reuses it later; setItem hands its ownership to the
// grid.
void SetCell(QTableWidget* grid, int row, int column, const std::string& text)
{
    QTableWidgetItem* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(AnsiToQString(text));
}

// A lone "-" counts as empty too, so such a cell leaves the value it stands for unchanged instead
// of failing as a bad number.
bool IsEmptyCell(const std::string& text) { return text.empty() || text == "-"; }

// The grids are read back from these texts, so even a value the user did not touch passes through
// this rounding at the next write-back.
std::string Value7(float v) { return GeneralNumberText(v, 7); }

QTableWidget* NewGrid(QWidget* parent, const char* name)
{
    auto* grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setVisible(false);
    return grid;
}

// Cuts the unit to at most 23 characters; a shorter text, even an empty one, comes back whole.
std::string LengthUnit() { return ModellingDistanceUnit.substr(0, 23); }

// A negative index (nothing chosen) and a missing modelling window both give 0, the plain layer
// without an object shape.
int LayerSelection() { return ModellingForm ? std::max(ModellingForm->LayerTypeBox->ItemIndex(), 0) : 0; }

// An edit's number into a value; an empty text keeps it. False with `failure` set.
bool ReadEdit(const QLineEdit* edit, float& value, std::string& failure)
{
    try {
        StrToSingleVar(EditText(edit), value);
        return true;
    } catch (const ConversionError& e) {
        // The edit's object name goes into the message, because several edits are read in one
        // chain and the number error alone would not tell which one is meant.
        failure = std::string(e.what()) + " (" + QStringToAnsi(edit->objectName()) + ")";
        return false;
    }
}

// The model area of the modelling window's edits (x min .. z max) as the model holds it.
void ShowModelArea()
{
    if (!ModellingForm || !Model) return;
    SetEditText(ModellingForm->XMinEdit, Value7(Model->XMin));
    SetEditText(ModellingForm->XMaxEdit, Value7(Model->XMax));
    SetEditText(ModellingForm->ZMinEdit, Value7(Model->ZMin));
    SetEditText(ModellingForm->ZMaxEdit, Value7(Model->ZMax));
}

} // namespace

// Builds the controls first, then sets the global pointer, connects the signals and fills both
// grids last, as the filling touches nearly all the controls made before.
TModelTableForm::TModelTableForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("ModelTableForm"));
    setWindowTitle(QStringLiteral("input of model parameters"));
    setModal(false);
    resize(963, 412);
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);

    ControlBox = NewGroupBox(this, "ControlBox", "act.layer no.: 0");
    auto* controls = new QGridLayout(ControlBox);
    TakeOverButton = NewButton(ControlBox, "TakeOverButton", "take over");
    UpdateButton = NewButton(ControlBox, "UpdateButton", "update model");
    LoadFromAscii = NewButton(ControlBox, "LoadFromAscii", "import (x,z)");
    StoreToAscii = NewButton(ControlBox, "StoreToAscii", "export (x,z)");
    TakeOverAll = NewCheckBox(ControlBox, "TakeOverAll", "take over all");
    TakeOverAll->setToolTip(QStringLiteral("if activated the actual layer parameters are taken over for all layer "
                                           "points when pressing the button take over"));
    EditGradients = NewCheckBox(ControlBox, "EditGradients", "EditGradients", true);
    RandomLayer = NewCheckBox(ControlBox, "RandomLayer", "RandomLayer");
    TransitionZoneBoolean = NewCheckBox(ControlBox, "TransitionZoneBoolean", "TransitionZone");
    controls->addWidget(TakeOverButton, 0, 0);
    controls->addWidget(UpdateButton, 0, 1);
    controls->addWidget(LoadFromAscii, 1, 0);
    controls->addWidget(StoreToAscii, 1, 1);
    controls->addWidget(TakeOverAll, 2, 0);
    controls->addWidget(EditGradients, 2, 1);
    controls->addWidget(RandomLayer, 3, 0);
    controls->addWidget(TransitionZoneBoolean, 3, 1);
    top->addWidget(ControlBox);

    BoundaryOptionGroup = NewRadioGroup(this, "BoundaryOptionGroup", "boundary option",
                                        {"no", "fixed startvalue", "lower/upper limit", "upper limit", "lower limit",
                                         "do mean"});
    LowerLimitEdit = NewLineEdit(BoundaryOptionGroup, "LowerLimitEdit", "0");
    UpperLimitEdit = NewLineEdit(BoundaryOptionGroup, "UpperLimitEdit", "0");
    BoundaryOptionGroup->setVisible(false);

    RandomGroupBox = NewGroupBox(this, "RandomGroupBox", "Random layer");
    auto* random = new QGridLayout(RandomGroupBox);
    RandomType = NewModellingCombo(RandomGroupBox, "RandomType", {"fluctuations", "discontinuous"});
    RandomSpatial = NewModellingCombo(RandomGroupBox, "RandomSpatial", {"white", "normal", "exponential", "self-similar"});
    RandomVelocity = NewModellingCombo(RandomGroupBox, "RandomVelocity", {"white", "normal"});
    random->addWidget(RandomType, 0, 0, 1, 2);
    random->addWidget(RandomSpatial, 0, 2, 1, 2);
    random->addWidget(NewLabel(RandomGroupBox, "RandomVelocityLabel", "phys.par.:"), 0, 4);
    random->addWidget(RandomVelocity, 0, 5);
    int slot = 0;
    // Places label and edit pairs three to a row below the combo boxes. The fifth call has slot 4:
    // row 1 + 4/3 = 2, label in column (4 % 3) * 2 = 2, edit in column 3. The eight calls end in
    // row 3, which leaves row 4 for the check box.
    auto edit = [&](const char* name, const char* caption, QLabel** label = nullptr) {
        QLabel* l = NewLabel(RandomGroupBox, (std::string(name) + "Label").c_str(), caption);
        QLineEdit* e = NewLineEdit(RandomGroupBox, name, "0");
        e->setFixedWidth(60);
        random->addWidget(l, 1 + slot / 3, (slot % 3) * 2);
        random->addWidget(e, 1 + slot / 3, (slot % 3) * 2 + 1);
        ++slot;
        if (label) *label = l;
        return e;
    };
    RandomCorrX = edit("RandomCorrX", "corr.length(x):");
    RandomCorrZ = edit("RandomCorrZ", "corr.length(z):");
    RandomCorrY = edit("RandomCorrY", "corr.length(y):", &RandomCorrYLabel);
    RandomPar1 = edit("RandomPar1", "variance:");
    RandomPar2 = edit("RandomPar2", "var. par.2");
    RandomPar3 = edit("RandomPar3", "var. par.3");
    RandomDensity = edit("RandomDensity", "density(%):");
    RandomAverage = edit("RandomAverage", "mean value:");
    RandomStart = NewCheckBox(RandomGroupBox, "RandomStart", "random start");
    random->addWidget(RandomStart, 4, 0, 1, 2);
    RandomGroupBox->setVisible(false);
    top->addWidget(RandomGroupBox);

    ObjectPanel = NewGroupBox(this, "ObjectPanel", "");
    auto* objects = new QGridLayout(ObjectPanel);
    StringGrid2 = NewGrid(ObjectPanel, "StringGrid2");
    StringGrid2->setFixedHeight(80);
    objects->addWidget(StringGrid2, 0, 0, 1, 6);
    // Hands the label back through the pointer as well, because ActualizeStringGrid2 enables and
    // disables it together with its edit.
    auto objectEdit = [&](const char* name, const char* labelName, const char* caption, int row, int column,
                          QLabel** label) {
        *label = NewLabel(ObjectPanel, labelName, caption);
        QLineEdit* e = NewLineEdit(ObjectPanel, name, "0");
        e->setFixedWidth(60);
        objects->addWidget(*label, row, column);
        objects->addWidget(e, row, column + 1);
        return e;
    };
    LengthEdit = objectEdit("LengthEdit", "LengthLabel", "length[m]", 1, 0, &LengthLabel);
    WidthEdit = objectEdit("WidthEdit", "WidthLabel", "width[m]", 1, 2, &WidthLabel);
    SlopeEdit = objectEdit("SlopeEdit", "SlopeLabel", "slope\xB0", 1, 4, &SlopeLabel);
    CenterXEdit = objectEdit("CenterXEdit", "CenterXLabel", "center x-pos.", 2, 0, &CenterXLabel);
    CenterZEdit = objectEdit("CenterZEdit", "CenterZLabel", "center z-pos.", 2, 2, &CenterZLabel);
    PlaceObject = NewButton(ObjectPanel, "PlaceObject", "place object");
    objects->addWidget(PlaceObject, 2, 4, 1, 2);
    objects->addWidget(NewLabel(ObjectPanel, "TransitionZoneLabel", "size of transition zone [m]:"), 3, 0, 1, 3);
    TransitionZoneEdit = NewLineEdit(ObjectPanel, "TransitionZoneEdit", "0");
    objects->addWidget(TransitionZoneEdit, 3, 3);
    top->addWidget(ObjectPanel, 1);

    TopLayerNotice = NewLabel(this, "TopLayerNotice", "");
    TopLayerNotice->setWordWrap(true);
    TopLayerNotice->setStyleSheet(QStringLiteral("color: #b00000"));
    TopLayerNotice->setVisible(false);
    outer->addWidget(TopLayerNotice);
    StringGrid1 = NewGrid(this, "StringGrid1");
    outer->addWidget(StringGrid1, 1);

    // ShowModelTableForm relies on this assignment: it does not store the form it creates.
    ModelTableForm = this;
    connect(TakeOverButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { TakeOverButtonClick(); }));
    connect(UpdateButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { UpdateButtonClick(); }));
    connect(PlaceObject, &QPushButton::clicked, this, OnOwnProfile(this, [this] { PlaceObjectClick(); }));
    connect(LoadFromAscii, &QPushButton::clicked, this, OnOwnProfile(this, [this] { LoadFromAsciiClick(); }));
    connect(StoreToAscii, &QPushButton::clicked, this, OnOwnProfile(this, [this] { StoreToAsciiClick(); }));
    // The check box changes the number of columns, so both grids are refilled from the model;
    // false keeps the take-over marks.
    connect(EditGradients, &QCheckBox::clicked, this, OnOwnProfile(this, [this] {
        ActualizeStringGrid1(false);
        ActualizeStringGrid2();
    }));
    // Lets eventFilter see the focus arriving. A click that brings the focus therefore updates
    // twice: once on focus with the old check state, then on clicked with the new one.
    RandomLayer->installEventFilter(this);
    connect(RandomLayer, &QCheckBox::clicked, this, OnOwnProfile(this, [this] {
        RandomGroupBox->setVisible(RandomLayer->isChecked());
        if (ModelTableEventsEnabled) UpdateButtonClick();
    }));
    connect(TransitionZoneBoolean, &QCheckBox::clicked, this, OnOwnProfile(this, [this] {
        if (ModelTableEventsEnabled) UpdateButtonClick();
    }));
    // Stores the controls in the layer without redrawing the modelling window. The flag is off
    // while ActualizeStringGrid1 fills the controls, so a half-filled set is not written back.
    const auto quietWriteBack = [this] {
        if (ModelTableEventsEnabled) GetParametersFromStringGrid1(false);
    };
    // Qt emits activated for a choice made by the user, not for setCurrentIndex, so filling the
    // boxes from the model does not come through here.
    for (QComboBox* box : {RandomType, RandomVelocity}) connect(box, &QComboBox::activated, this, OnOwnProfile(this, quietWriteBack));
    // Unlike the other two boxes, a new spatial distribution also redraws the modelling window.
    connect(RandomSpatial, &QComboBox::activated, this, OnOwnProfile(this, [this] {
        if (ModelTableEventsEnabled) GetParametersFromStringGrid1(true);
    }));
    // editingFinished comes with Return and when the edit loses the focus, so a typed value
    // reaches the layer without a press of the update button.
    for (QLineEdit* e : {RandomCorrX, RandomCorrZ, RandomCorrY, RandomPar1, RandomPar2, RandomPar3, RandomDensity,
                         RandomAverage, TransitionZoneEdit})
        connect(e, &QLineEdit::editingFinished, this, OnOwnProfile(this, quietWriteBack));
    connect(RandomStart, &QCheckBox::clicked, this, OnOwnProfile(this, quietWriteBack));
    connect(StringGrid1, &QTableWidget::cellClicked, this, OnOwnProfile(this, [this](int r, int c) { StringGrid1MouseDown(r, c); }));
    connect(StringGrid2, &QTableWidget::cellClicked, this, OnOwnProfile(this, [this](int r, int c) { StringGrid2MouseDown(r, c); }));
    ActualizeStringGrid1(true);
    ActualizeStringGrid2();
}

TModelTableForm::~TModelTableForm()
{
    // Clears the pointer only while it still names this form, so that a form created later stays
    // registered.
    if (ModelTableForm == this) ModelTableForm = nullptr;
}

void TModelTableForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
    FormActivate();
}

// ActivationChange comes both when the window gains and when it loses activation; isActiveWindow
// picks out the gain. The 3D check boxes belong to another window and may have changed in the
// meantime.
void TModelTableForm::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

bool TModelTableForm::eventFilter(QObject* watched, QEvent* event)
{
    // The focus entering the check box by the user's hand (a click, Tab, a shortcut), not its
    // window coming back to the front: a message the update shows hands the focus back so.
    if (watched == RandomLayer && event->type() == QEvent::FocusIn) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            OnOwnProfile(this, [this] { RandomLayerEnter(); })();
    }
    // The event is passed on, so the check box still gets its focus after the update has run.
    return QDialog::eventFilter(watched, event);
}

void TModelTableForm::RandomLayerEnter() { UpdateButtonClick(); }

void TModelTableForm::FormShow()
{
    ActualizeStringGrid1(true);
    ActualizeStringGrid2();
}

// The y correlation length can be edited only with one of the 3D check boxes set; without a
// modelling window it stays disabled. Disabling does not exclude it: a write-back of a random
// layer still reads the edit.
void TModelTableForm::FormActivate()
{
    const bool threeD = ModellingForm && (ModellingForm->FD3DCheckBox->isChecked() || ModellingForm->Ray3DCheckBox->isChecked());
    RandomCorrY->setEnabled(threeD);
    RandomCorrYLabel->setEnabled(threeD);
}

// Fixes the column order that the filling and the reading share: 0 row number and mark, 1 x, 2 z,
// 3 to 5 parameters, 6 to 8 gradients. Without gradients the grid ends at column 5. A new column
// has to be added in ActualizeStringGrid1 and ReadGridRowIntoPoint too.
void TModelTableForm::SetUpGrid1()
{
    const int columns = EditGradients->isChecked() ? 9 : 6;
    StringGrid1->setRowCount(PointGridRows);
    StringGrid1->setColumnCount(columns);
    StringGrid1->setColumnWidth(0, FirstColumnWidth);
    for (int c = 1; c < columns; ++c) StringGrid1->setColumnWidth(c, ValueColumnWidth);
    SetCell(StringGrid1, 0, 0, "");
    SetCell(StringGrid1, 0, 1, "x [" + LengthUnit() + "]");
    SetCell(StringGrid1, 0, 2, "z [" + LengthUnit() + "]");
    for (int c = 3; c < columns; ++c) SetCell(StringGrid1, 0, c, ModelParameterName(c));
}

// Fills the grid and the layer controls from ActualLayer. Without a model, or with a layer number
// out of range, only headings, row numbers, marks and the title are renewed: the cells keep their
// text and GridLayer keeps its layer. With resetMarks false the take-over marks survive the
// refill.
void TModelTableForm::ActualizeStringGrid1(bool resetMarks)
{
    const bool gradients = EditGradients->isChecked();
    SetUpGrid1();
    const bool inRange = ActualLayer >= 1 && ActualLayer <= MaxModelLayers && Model;
    for (int r = 1; r <= MaxLayerPoints; ++r) {
        if (resetMarks) TakeOverMarks[std::size_t(r)] = false;
        // The mark is part of the row number's text: a marked row 3 reads "3 x".
        SetCell(StringGrid1, r, 0, std::to_string(r) + (TakeOverMarks[std::size_t(r)] ? " x" : ""));
        if (!inRange) continue;
        const ModelLayerRecord& layer = Model->layer(ActualLayer);
        const int columns = gradients ? 9 : 6;
        for (int c = 1; c < columns; ++c) {
            std::string text;
            // Rows beyond the last point are blanked, which is what makes GridRowHasValue skip
            // them on the way back.
            if (r <= layer.PointCount) {
                const ModelPointRecord& p = layer.point(r);
                // The index is the grid column, with an unused 0 in front for the number column;
                // column 4, for example, shows Parameter[1].
                const float values[9] = {0, p.X, p.Z, p.Parameter[0], p.Parameter[1], p.Parameter[2],
                                         p.Gradient[0], p.Gradient[1], p.Gradient[2]};
                text = Value7(values[c]);
            }
            SetCell(StringGrid1, r, c, text);
        }
    }
    if (inRange) {
        // Remembers whose rows the grid now holds. The write-back goes to this layer, so a change
        // of ActualLayer between filling and reading does not put the rows into another layer.
        GridLayer = ActualLayer;
        const ModelLayerRecord& layer = Model->layer(ActualLayer);
        // Keeps the handlers of these controls from writing back while some still show the
        // previous layer; it has to be set again once all of them are filled.
        ModelTableEventsEnabled = false;
        // A code outside the list is shown as the nearest entry, so a spatial distribution of 7
        // selects entry 3. The next write-back of a random layer then stores the entry shown.
        RandomType->setCurrentIndex(std::clamp<int>(layer.RandomType, 0, 1));
        RandomSpatial->setCurrentIndex(std::clamp<int>(layer.SpatialDistribution, 0, 3));
        RandomVelocity->setCurrentIndex(std::clamp<int>(layer.ParameterDistribution, 0, 1));
        SetEditText(RandomCorrX, Value7(layer.CorrelationLengthX));
        SetEditText(RandomCorrZ, Value7(layer.CorrelationLengthZ));
        SetEditText(RandomCorrY, Value7(layer.CorrelationLengthY));
        SetEditText(RandomPar1, Value7(layer.Variance));
        SetEditText(RandomPar2, Value7(layer.VariationParameter2));
        SetEditText(RandomPar3, Value7(layer.VariationParameter3));
        SetEditText(RandomDensity, Value7(layer.RandomDensity));
        SetEditText(RandomAverage, Value7(layer.MeanValue));
        RandomStart->setChecked(layer.RandomStart != 0);
        SetEditText(TransitionZoneEdit, Value7(layer.TransitionZoneSize));
        RandomLayer->setChecked(layer.RandomLayer == 1);
        RandomGroupBox->setVisible(layer.RandomLayer == 1);
        TransitionZoneBoolean->setChecked(layer.TransitionZone == 1);
        ModelTableEventsEnabled = true;
    }
    ControlBox->setTitle(QStringLiteral("act.layer no.: %1").arg(ActualLayer));
    // Layer 1 reaches down to the first boundary: without its value no run finds a wave there.
    const std::string topLayer = ActualLayer >= 2 && inRange ? TopLayerWithoutValueText() : std::string();
    // The text stays empty for layers 0 and 1 and without a valid layer, and an empty text hides
    // the notice.
    TopLayerNotice->setText(AnsiToQString(topLayer));
    TopLayerNotice->setVisible(!topLayer.empty());
}

// Sets up the second grid for the chosen shape: 0 plain layer, 1 circle, 2 rectangle, 3 triangle.
// A plain layer has one value row; a shape has a row for the inside and one for what lies below
// it.
void TModelTableForm::ActualizeStringGrid2()
{
    const int selection = LayerSelection();
    const bool gradients = EditGradients->isChecked();
    const int columns = gradients ? 7 : 4;
    StringGrid2->setColumnCount(columns);
    StringGrid2->setRowCount(selection == 0 ? 2 : 3);
    StringGrid2->setColumnWidth(0, ValueColumnWidth);
    for (int c = 1; c < columns; ++c) {
        StringGrid2->setColumnWidth(c, ValueColumnWidth);
        // This grid has no x and z columns, so its column c carries the name of column c + 2 of
        // the large grid. The " x" marks the displayed parameter: DisplayedParameter 1 marks
        // column 2.
        SetCell(StringGrid2, 0, c, ModelParameterName(c + 2) + (c == DisplayedParameter + 1 ? " x" : ""));
    }
    // Everything is switched off first and then on again as the shape needs it, so a change from
    // rectangle to circle leaves width and slope disabled.
    for (QWidget* w : {static_cast<QWidget*>(LengthEdit), static_cast<QWidget*>(LengthLabel),
                       static_cast<QWidget*>(WidthEdit), static_cast<QWidget*>(WidthLabel),
                       static_cast<QWidget*>(SlopeEdit), static_cast<QWidget*>(SlopeLabel),
                       static_cast<QWidget*>(CenterXEdit), static_cast<QWidget*>(CenterXLabel),
                       static_cast<QWidget*>(CenterZEdit), static_cast<QWidget*>(CenterZLabel),
                       static_cast<QWidget*>(PlaceObject)})
        w->setEnabled(false);
    // Indexed directly by the selection, so an entry added to the layer type box needs a text here
    // as well.
    static const char* inside[4] = {"in layer", "in circle", "in rectangle", "in triangle"};
    SetCell(StringGrid2, 0, 0, "");
    SetCell(StringGrid2, 1, 0, inside[selection]);
    if (selection > 0) {
        SetCell(StringGrid2, 2, 0, "out(below)");
        for (QWidget* w : {static_cast<QWidget*>(LengthEdit), static_cast<QWidget*>(LengthLabel),
                           static_cast<QWidget*>(CenterXEdit), static_cast<QWidget*>(CenterXLabel),
                           static_cast<QWidget*>(CenterZEdit), static_cast<QWidget*>(CenterZLabel),
                           static_cast<QWidget*>(PlaceObject)})
            w->setEnabled(true);
        LengthLabel->setText(AnsiToQString((selection == 1 ? "radius[" : "length[") + LengthUnit() + "]"));
        if (selection >= 2) {
            WidthEdit->setEnabled(true);
            WidthLabel->setEnabled(true);
        }
        // The rectangle is the one shape that takes a slope; width applies to rectangle and
        // triangle.
        if (selection == 2) {
            SlopeEdit->setEnabled(true);
            SlopeLabel->setEnabled(true);
        }
    }
    if (!(ActualLayer >= 1 && ActualLayer <= MaxModelLayers)) return;
    // Columns 1 to 3 are the parameters and 4 to 6 the gradients: column 5 shows Gradient[1].
    auto showRow = [&](int row, const ModelPointRecord& p) {
        for (int c = 1; c < columns; ++c) {
            const float v = c <= 3 ? p.Parameter[std::size_t(c - 1)] : p.Gradient[std::size_t(c - 4)];
            SetCell(StringGrid2, row, c, Value7(v));
        }
    };
    if (selection == 0) {
        showRow(1, TemplatePoint);
    } else {
        // TemplatePoint carries both points into the grid in turn, so after a refill with a shape
        // chosen it holds ObjectBelowPoint.
        TemplatePoint = ObjectInsidePoint;
        showRow(1, TemplatePoint);
        TemplatePoint = ObjectBelowPoint;
        showRow(2, TemplatePoint);
    }
}

// Reads one row into a point through a list of targets in column order: target i belongs to column
// i + 1. Mode 1 starts with x and z, so column 4 is Parameter[1]; in mode 2 the parameters come
// first and column 4 is Gradient[0]. An empty cell keeps the point's value. On a bad number the
// cells before it are already stored, which is why the callers pass a copy.
bool TModelTableForm::ReadGridRowIntoPoint(const QTableWidget* grid, int row, int mode, ModelPointRecord& point,
                                           std::string& failure) const
{
    std::vector<float*> targets;
    if (mode == 1) targets = {&point.X, &point.Z};
    for (float& p : point.Parameter) targets.push_back(&p);
    // With the gradient columns hidden there is nothing to read for them, and the point keeps the
    // gradients it had.
    if (EditGradients->isChecked())
        for (float& g : point.Gradient) targets.push_back(&g);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        const int column = int(i) + 1;
        const std::string text = CellText(grid, row, column);
        if (IsEmptyCell(text)) continue;
        try {
            *targets[i] = float(SafeStrToFloat(text));
        } catch (const ConversionError& e) {
            failure = std::string(e.what()) + " - row " + std::to_string(row) + ", column " + std::to_string(column);
            return false;
        }
    }
    return true;
}

// One filled cell is enough to make the row a point. Column 0 is left out because it holds the row
// number in every row.
bool TModelTableForm::GridRowHasValue(int row) const
{
    for (int c = 1; c < StringGrid1->columnCount(); ++c)
        if (!IsEmptyCell(CellText(StringGrid1, row, c))) return true;
    return false;
}

// Writes the grid and the layer controls back into layer GridLayer and returns whether that
// worked. A false result tells the caller to stop before it refills the grid, so the typed text
// stays there to be corrected.
bool TModelTableForm::GetParametersFromStringGrid1(bool redraw)
{
    if (!Model || GridLayer < 1 || GridLayer > MaxModelLayers) return false;
    // Everything goes into a copy of the layer first.
    ModelLayerRecord layer = Model->layer(GridLayer);
    std::string failure;
    int n = 0;
    // Blank rows are closed up: with rows 1, 2 and 4 filled, row 4 becomes point 3 and n ends at
    // 3. The loop ends at the first bad number.
    for (int r = 1; r <= MaxLayerPoints && failure.empty(); ++r) {
        if (!GridRowHasValue(r)) continue;
        ++n;
        ReadGridRowIntoPoint(StringGrid1, r, 1, layer.point(n), failure);
    }
    // Points behind the last one read are cleared, so deleted rows leave no old values in the
    // record.
    for (int k = n + 1; k <= MaxLayerPoints && failure.empty(); ++k) ClearModelPoint(layer.point(k));
    if (failure.empty() && RandomLayer->isChecked()) {
        layer.RandomLayer = 1;
        layer.RandomType = std::int16_t(RandomType->currentIndex());
        layer.SpatialDistribution = std::int16_t(RandomSpatial->currentIndex());
        layer.ParameterDistribution = std::int16_t(RandomVelocity->currentIndex());
        // The && chain stops at the first edit that fails, so the message names that one and the
        // later edits are not read.
        ReadEdit(RandomCorrX, layer.CorrelationLengthX, failure) && ReadEdit(RandomCorrZ, layer.CorrelationLengthZ, failure) &&
            ReadEdit(RandomCorrY, layer.CorrelationLengthY, failure) && ReadEdit(RandomPar1, layer.Variance, failure) &&
            ReadEdit(RandomPar2, layer.VariationParameter2, failure) &&
            ReadEdit(RandomPar3, layer.VariationParameter3, failure) &&
            ReadEdit(RandomDensity, layer.RandomDensity, failure) && ReadEdit(RandomAverage, layer.MeanValue, failure);
        // Written as a negated test so that a NaN is caught too: 0, -5, 250 and NaN all become
        // 100, while 30 stays.
        if (!(layer.RandomDensity > 0) || layer.RandomDensity > 100) layer.RandomDensity = 100;
        layer.RandomStart = RandomStart->isChecked() ? 1 : 0;
    } else if (failure.empty()) {
        // Only the flag is cleared; the stored random values stay in the layer and are shown again
        // when it is next filled in.
        layer.RandomLayer = 0;
    }
    if (failure.empty() && TransitionZoneBoolean->isChecked()) {
        layer.TransitionZone = 1;
        ReadEdit(TransitionZoneEdit, layer.TransitionZoneSize, failure);
    } else if (failure.empty()) {
        // The size of the zone stays in the record, though an edit made while the box is off is
        // not stored.
        layer.TransitionZone = 0;
    }
    if (!failure.empty()) {
        ShowErrorAbort(failure);
        return false;
    }
    layer.PointCount = std::int16_t(n);
    // Reached only when every cell and edit that had to be read gave a number, so a single bad
    // entry leaves the whole layer in the model as it was.
    Model->layer(GridLayer) = layer;
    if (redraw) RedrawModellingWindow(false, false, false, true);
    return true;
}

// A click on a row number toggles that row's take-over mark; clicks on the heading or on value
// cells are ignored here.
void TModelTableForm::StringGrid1MouseDown(int row, int column)
{
    if (column != 0 || row < 1 || row > MaxLayerPoints) return;
    // The typed cells have to reach the model first, because the refill below overwrites the grid
    // with what the model holds.
    if (!GetParametersFromStringGrid1(true)) return;
    TakeOverMarks[std::size_t(row)] = !TakeOverMarks[std::size_t(row)];
    ActualizeStringGrid1(false);
}

// A click on one of the three parameter headings makes it the displayed parameter, column 1 giving
// 0. The gradient headings, columns 4 to 6, do nothing.
void TModelTableForm::StringGrid2MouseDown(int row, int column)
{
    if (row != 0 || column < 1 || column > 3) return;
    DisplayedParameter = column - 1;
    ActualizeStringGrid2();
}

void TModelTableForm::UpdateButtonClick()
{
    // Layer 0 holds no points and layer 1 is the model's top: the rows typed there are not
    // what a user means by a boundary, so the table says where they go.
    if (ActualLayer < 1) {
        ShowErrorOK("layer 0 holds no points - the rows were not taken: choose layer 2 or a deeper one for a "
                    "boundary (layer 1 is the model's top)");
        return;
    }
    if (!GetParametersFromStringGrid1(true)) return;
    // The hook is tested before it is called, since it may not be set; an unset hook counts as no
    // topography.
    const bool topography = ModelWindow.TopographyChecked && ModelWindow.TopographyChecked();
    if (ActualLayer == 1 && !topography && Model && Model->layer(1).PointCount > 0)
        ShowNotice("layer 1 is the model's top: its points are put at the top of the model (z min); a boundary "
                   "below it goes into layer 2 or a deeper one");
    SortLayerPoints(1, 1);
    if (Model && ActualLayer >= 1 && ActualLayer <= MaxModelLayers) {
        ModelLayerRecord& layer = Model->layer(ActualLayer);
        // Points and parameter numbers count from 1, the Parameter array from 0, hence the p - 1.
        for (int k = 1; k <= layer.PointCount; ++k)
            for (int p = 1; p <= 3; ++p)
                CheckMaterialParameter(layer.point(k).Parameter[std::size_t(p - 1)], p, NetworkRayTracing);
    }
    // The marks are kept by row number, and the sorting above may have moved points to other rows,
    // so they are dropped here.
    ActualizeStringGrid1(true);
    // A model without an area yet (a new window) takes that of the layer's points, so that
    // what was typed is drawn.
    if (Model && ActualLayer >= 1 && ActualLayer <= MaxModelLayers && (ModelXMax <= ModelXMin || ModelZMax <= ModelZMin)) {
        const ModelLayerRecord& layer = Model->layer(ActualLayer);
        // Without a point there is nothing to take an area from, and point(1) below needs one.
        if (layer.PointCount < 1) return;
        float xMin = layer.point(1).X, xMax = xMin, zMin = layer.point(1).Z, zMax = zMin;
        for (int k = 2; k <= layer.PointCount; ++k) {
            xMin = std::min(xMin, layer.point(k).X), xMax = std::max(xMax, layer.point(k).X);
            zMin = std::min(zMin, layer.point(k).Z), zMax = std::max(zMax, layer.point(k).Z);
        }
        // Down to at least the deepest point below the surface, and across at least 1 unit.
        Model->XMin = xMin;
        // A single point at x = 5, z = -2 gives x from 5 to 6 and z from -2 to -1. Points at z =
        // 10 and 30 give z from 0 to 30, because the area starts no deeper than z = 0. Both sides
        // thus get an extent above zero.
        Model->XMax = xMax > xMin ? xMax : xMin + 1.0f;
        Model->ZMin = std::min(zMin, 0.0f);
        Model->ZMax = zMax > Model->ZMin ? zMax : Model->ZMin + 1.0f;
        ShowModelArea();
        if (ModellingForm) ModellingForm->ResetPlotButtonClick();
    }
}

// Gives the parameters and gradients of the second grid's first value row to the marked points, or
// to all points with "take over all" set. The large grid is written back first, so that rows just
// typed exist as points.
void TModelTableForm::TakeOverButtonClick()
{
    if (!GetParametersFromStringGrid1(true)) return;
    std::string failure;
    // Read into a copy, so that a bad number leaves TemplatePoint as it was; empty cells keep the
    // template's values.
    ModelPointRecord template_ = TemplatePoint;
    if (!ReadGridRowIntoPoint(StringGrid2, 1, 2, template_, failure)) {
        ShowErrorAbort(failure);
        return;
    }
    TemplatePoint = template_;
    // The window has no further menu item for this: the zero-small flag stays off.
    const bool zeroSmall = false;
    if (Model && ActualLayer >= 1 && ActualLayer <= MaxModelLayers) {
        ModelLayerRecord& layer = Model->layer(ActualLayer);
        for (int k = 1; k <= layer.PointCount; ++k) {
            if (!TakeOverMarks[std::size_t(k)] && !TakeOverAll->isChecked()) continue;
            ModelPointRecord& p = layer.point(k);
            // The assignment below replaces the whole point, so its position is saved here and put
            // back afterwards.
            const float x = p.X, y = p.Y, z = p.Z;
            p = TemplatePoint;
            p.X = x;
            p.Y = y;
            p.Z = z;
            for (int q = 1; q <= 3; ++q) CheckMaterialParameter(p.Parameter[std::size_t(q - 1)], q, zeroSmall);
        }
    }
    // Must come before UpdateButtonClick, which reads the grid into the model: with the old cells
    // still shown, it would undo the values just taken over.
    ActualizeStringGrid1(true);
    UpdateButtonClick();
}

// Reads all entries before anything is placed, so a bad number ends the action with a message and
// no object.
void TModelTableForm::PlaceObjectClick()
{
    SetActualLayerToLast();
    float cx = 0, cz = 0;
    ModelObjectSettings settings;
    std::string failure;
    // Starting from the stored points lets empty cells keep their values; for a plain layer the
    // grid has no third row and the below point is used as stored.
    ModelPointRecord inside = ObjectInsidePoint, below = ObjectBelowPoint;
    if (!(ReadEdit(CenterXEdit, cx, failure) && ReadEdit(CenterZEdit, cz, failure) &&
          ReadEdit(LengthEdit, settings.Length, failure) && ReadEdit(WidthEdit, settings.Width, failure) &&
          ReadEdit(SlopeEdit, settings.Slope, failure) && ReadGridRowIntoPoint(StringGrid2, 1, 2, inside, failure) &&
          (StringGrid2->rowCount() < 3 || ReadGridRowIntoPoint(StringGrid2, 2, 2, below, failure)))) {
        ShowErrorAbort(failure);
        return;
    }
    settings.InsideParameter = inside.Parameter;
    settings.InsideGradient = inside.Gradient;
    settings.BelowParameter = below.Parameter;
    settings.BelowGradient = below.Gradient;
    // PlaceModelObject works with a local layer number; ActualLayer takes it over only after the
    // placing has succeeded.
    int layer = ActualLayer;
    if (!PlaceModelObject(LayerSelection(), layer, cx, cz, settings)) return;
    ActualLayer = layer;
    UpdateButtonClick();
}

void TModelTableForm::LoadFromAsciiClick()
{
    const std::vector<std::string> files =
        ShowFileDialog({FileDialogKind::Open, "import ASCII x-z data for one layer",
                        "ascii xz(*.*)|*.*|ascii xyz(*.*)|*.*", ResolveExistingPath(ProjectDirectory + "/ascii"), ""});
    // An empty list means that no file was chosen, and the action ends without a message.
    if (files.empty()) return;
    // The dialog's chosen filter is not reported: a file named "*.xyz" is taken as x, y, z.
    const std::string& file = files.front();
    // Only ".xyz" and ".XYZ" count: "line.xyz" is read as x, y, z, but "line.Xyz" as x, z.
    const bool xyz = file.size() > 4 && (file.substr(file.size() - 4) == ".xyz" || file.substr(file.size() - 4) == ".XYZ");
    ImportLayer(file, xyz ? 2 : 1);
}

void TModelTableForm::StoreToAsciiClick()
{
    // Writes the typed rows back first, so that the file holds what the grid shows; a bad number
    // ends the export before the dialog opens.
    if (!GetParametersFromStringGrid1(true)) return;
    const std::vector<std::string> files = ShowFileDialog(
        {FileDialogKind::Save, "export x-z data for one layer", "model x-z data(*.*)|*.*|top xyz data(top*.*)|top*.*",
         ResolveExistingPath(ProjectDirectory + "/ascii"), ""});
    if (files.empty()) return;
    const std::string name = std::filesystem::path(files.front()).filename().string();
    // The start of the file name decides the format, not the filter chosen: "top1.dat" is written
    // as x, y, z. The folder has been cut off above, so a folder called "top" has no effect.
    ExportLayer(files.front(), name.rfind("top", 0) == 0 ? 2 : 1);
}

// Filter 2 writes x, the model's single y coordinate and the altitude. Any other filter writes x,
// z and then parameter and gradient in turn for the three parameters, which is the order
// ImportLayer expects. A layer without points gives an empty file.
bool TModelTableForm::ExportLayer(const std::string& fileName, int filter)
{
    if (!Model || ActualLayer < 1 || ActualLayer > MaxModelLayers) return false;
    const ModelLayerRecord& layer = Model->layer(ActualLayer);
    // The altitude box applies to layer 1 alone: with a reference of 500, a z of 20 is written as
    // 480.
    const bool altitude = ModellingForm && ModellingForm->AltitudeBox->isChecked() && ActualLayer == 1;
    const float reference = Model->AltitudeReference;
    std::string text;
    // The padding to the field width is all that separates the numbers on a line. The limits on
    // width and decimals keep the text inside the buffer: the largest float has 39 digits before
    // the point, and with sign, point and 30 decimals that makes 71 characters.
    auto field = [&](double v) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "%*.*f", std::clamp(ExportFieldWidth, 0, 60),
                      std::clamp(ExportDecimalPlaces, 0, 30), v);
        text += buffer;
    };
    for (int k = 1; k <= layer.PointCount; ++k) {
        const ModelPointRecord& p = layer.point(k);
        if (filter == 2) {
            field(p.X);
            field(Model->YCoordinate);
            field(double(reference) - p.Z);
        } else {
            field(p.X);
            field(altitude ? double(reference) - p.Z : double(p.Z));
            for (std::size_t i = 0; i < 3; ++i) {
                field(p.Parameter[i]);
                field(p.Gradient[i]);
            }
        }
        text += "\r\n";
    }
    std::string failure;
    if (WriteFileAtomically(NormalisePath(fileName), text, &failure)) return true;
    ShowErrorAbort("error during writing ascii-file " + fileName + (failure.empty() ? "" : " - " + failure));
    return false;
}

// Replaces the points of ActualLayer by those of a text file. The new layer is built in a copy of
// the model, which is stored only at the end; a missing file or one without usable points leaves
// the model alone and returns false.
bool TModelTableForm::ImportLayer(const std::string& fileName, int filter)
{
    if (!Model || ActualLayer < 1 || ActualLayer > MaxModelLayers) return false;
    std::string failure;
    ModelPointRecord template_ = TemplatePoint;
    if (!ReadGridRowIntoPoint(StringGrid2, 1, 2, template_, failure)) {
        ShowErrorAbort(failure);
        return false;
    }
    // This grid's first value row is the starting value of each imported point, so what is typed
    // there is taken over before the file is read.
    TemplatePoint = template_;
    std::ifstream in(ResolveExistingPath(fileName), std::ios::binary);
    if (!in) {
        ShowErrorAbort("error during opening ascii-file " + fileName);
        return false;
    }
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // The file is opened in binary mode, so the carriage return of a "\r\n" line end is still
        // there and has to be removed.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Thins out long files. If MaxLayerPoints were 100, 250 lines would give 249 / 100 + 1 = 3, so
    // every third line is used, 84 in all; exactly 100 lines give 1 and all are used.
    const int step = (int(lines.size()) - 1) / MaxLayerPoints + 1;
    // The searches for old points further down are used as indexes into the layer in *Model, so
    // that layer has to stay unchanged until all new points are done.
    auto copy = std::make_unique<ModelRecord>(*Model);
    // Count tells how many values followed the position on the line; the entries behind it stay 0.
    struct Taken {
        double X, Z;
        std::array<double, 6> Values{}; // parameter 1, gradient 1, parameter 2, gradient 2, parameter 3, gradient 3
        int Count = 0;
    };
    std::vector<Taken> taken;
    const bool altitude = ModellingForm && ModellingForm->AltitudeBox->isChecked() && ActualLayer == 1;
    double distance = 0, previousX = 0, previousY = 0;
    bool havePrevious = false, anyTaken = false;
    for (std::size_t t = 0; t < lines.size(); ++t) {
        int pos = 1;
        std::string word;
        double x = 0, y = 0;
        ReadNextWord(lines[t], pos, word);
        bool ok = TryTextToFloat(word, '.', x);
        if (filter == 2) {
            ReadNextWord(lines[t], pos, word);
            ok = TryTextToFloat(word, '.', y) && ok;
            if (ok) {
                // Turns a track of x, y positions into a distance along it, starting at the
                // model's x min. With x min 0, the positions (0,0), (3,4) and (6,8) give 0, 5 and
                // 10. Until a first point has been taken, the distance stays at the start.
                distance = anyTaken && havePrevious ? distance + std::hypot(x - previousX, y - previousY) : Model->XMin;
                previousX = x;
                previousY = y;
                havePrevious = true;
            }
        }
        // Stands after the distance sum on purpose: lines left out by the thinning still add their
        // part of the track, so the length follows every bend. A line whose position is not a
        // number, such as a heading, is skipped here.
        if (!ok || t % std::size_t(step) != 0) continue;
        double z = 0;
        ReadNextWord(lines[t], pos, word);
        if (!TryTextToFloat(word, '.', z) || int(taken.size()) >= MaxLayerPoints) continue;
        // Turns an altitude back into a depth, the reverse of what ExportLayer does: with a
        // reference of 500, a 480 in the file becomes z = 20.
        if (altitude) z = double(Model->AltitudeReference) - z;
        Taken point{filter == 2 ? distance : x, z};
        // Stops at the first word that is not a number, so the values taken have no gaps and a
        // trailing remark does no harm.
        for (; point.Count < 6; ++point.Count) {
            ReadNextWord(lines[t], pos, word);
            double v = 0;
            if (!TryTextToFloat(word, '.', v)) break;
            point.Values[std::size_t(point.Count)] = v;
        }
        taken.push_back(point);
        anyTaken = true;
    }
    if (taken.empty()) return false;

    ModelLayerRecord& layer = copy->layer(ActualLayer);
    ClearLayerRecord(layer);
    layer.PointCount = std::int16_t(taken.size());
    for (std::size_t i = 0; i < taken.size(); ++i) {
        ModelPointRecord& p = layer.point(int(i) + 1);
        // Whatever the file and the old layer do not supply stays as in the template.
        p = TemplatePoint;
        p.X = float(taken[i].X);
        p.Z = float(taken[i].Z);
        const auto& v = taken[i].Values;
        // A line brings its own values only if the first parameter is not 0. Zeros further on
        // count as not given: after the position, "2000 0 0 0 1.8" sets Parameter[0] to 2000 and
        // Parameter[2] to 1.8 and leaves the rest at the template.
        if (taken[i].Count >= 1 && v[0] != 0) {
            float* targets[6] = {&p.Parameter[0], &p.Gradient[0], &p.Parameter[1], &p.Gradient[1], &p.Parameter[2],
                                 &p.Gradient[2]};
            for (int j = 0; j < taken[i].Count; ++j)
                if (v[std::size_t(j)] != 0) *targets[j] = float(v[std::size_t(j)]);
        } else if (ActualLayer == 1) {
            if (ModellingForm && !ModellingForm->TopographyBox->isChecked()) {
                // Events are off so that ticking the box does not set off its handler in the
                // middle of the import; the flag is therefore set in the copy by hand.
                ModellingEventsEnabled = false;
                ModellingForm->TopographyBox->setChecked(true);
                ModellingEventsEnabled = true;
                copy->TopographyFlag = 1;
            }
            // Points of the top layer without values of their own take them from the old top
            // layer, from its neighbours to the left and right in x.
            const int left = NearestPointAtOrLeft(p.X, 1), right = NearestPointRight(p.X, 1);
            const ModelLayerRecord& old = Model->layer(1);
            if (left > 0 && right > 0) {
                const ModelPointRecord &l = old.point(left), &r = old.point(right);
                const double a = std::fabs(p.X - l.X), b = std::fabs(p.X - r.X);
                // Both neighbours at the new point's own x would make the sum 0; the division is
                // then skipped and the template values stay.
                if (a + b > 0) {
                    // Linear weights, with the nearer point counting more: 1 unit from the left
                    // and 3 from the right gives the left 3/4 and the right 1/4.
                    const double wl = b / (a + b), wr = a / (a + b);
                    for (std::size_t q = 0; q < 3; ++q) {
                        p.Parameter[q] = float(wl * l.Parameter[q] + wr * r.Parameter[q]);
                        p.Gradient[q] = float(wl * l.Gradient[q] + wr * r.Gradient[q]);
                    }
                }
            } else if (left > 0 || right > 0) {
                // Beyond either end of the old layer there is one neighbour, whose values are
                // copied unchanged.
                const ModelPointRecord& o = old.point(left > 0 ? left : right);
                p.Parameter = o.Parameter;
                p.Gradient = o.Gradient;
            }
        } else {
            // In the deeper layers the old point nearest in x and z supplies the values; with none
            // found, the template stays.
            const int nearest = NearestLayerPoint(p.X, p.Z, ActualLayer);
            if (nearest > 0) {
                p.Parameter = Model->layer(ActualLayer).point(nearest).Parameter;
                p.Gradient = Model->layer(ActualLayer).point(nearest).Gradient;
            }
        }
        // The model area can only grow here, so the other layers remain inside it.
        copy->XMin = std::min(copy->XMin, p.X);
        copy->XMax = std::max(copy->XMax, p.X);
        copy->ZMin = std::min(copy->ZMin, p.Z);
        copy->ZMax = std::max(copy->ZMax, p.Z);
    }
    *Model = *copy;
    ShowModelArea();
    // Brings the imported points into the grid and sets GridLayer to this layer; UpdateButtonClick
    // reads the grid back and would otherwise store the old rows over the import.
    ActualizeStringGrid1(true);
    UpdateButtonClick();
    if (ModellingForm) ModellingForm->ResetPlotButtonClick();
    return true;
}

// ---------------------------------------------------------------------------------------

TModelTableForm& ShowModelTableForm()
{
    if (!ModelTableForm) {
        auto* form = new TModelTableForm(ModellingForm);
        form->setWindowFlag(Qt::Window, true);
        // Closing only hides the form, so the pointer stays valid and the next call shows the same
        // form again.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    ShowDialogFor(ModelTableForm, ModelTableForm->parent());
    // Showing fills the grids only when the form was hidden before; these two calls also bring an
    // already visible form up to date.
    ModelTableForm->ActualizeStringGrid1(true);
    ModelTableForm->ActualizeStringGrid2();
    return *ModelTableForm;
}

// Lets other windows reach the table through ModelWindow. The functions look up the form when they
// are called, so they can be installed before it exists; a refresh without a form does nothing.
void InstallModelTableHooks()
{
    ModelWindow.RefreshModelTable = [] {
        if (ModelTableForm) ModelTableForm->ActualizeStringGrid1(true);
    };
    ModelWindow.ShowModelTable = [] { ShowModelTableForm(); };
    ModelWindow.ShowLayerInModelTable = [](int layer, bool writeBack) {
        TModelTableForm& table = ShowModelTableForm();
        // Set before the refill, which reads ActualLayer and makes it the GridLayer that the
        // write-back uses.
        ActualLayer = layer;
        table.ActualizeStringGrid1(true);
        if (writeBack) table.GetParametersFromStringGrid1(true);
    };
}
