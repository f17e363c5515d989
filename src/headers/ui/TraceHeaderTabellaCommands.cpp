// The commands of the trace-header table window: cell events, row commands, the single-column
// box, the whole-file commands, the checks and the coordinate transformation.

#include "headers/ui/TraceHeaderTabellaForm.h"
#include "picks/CubeViewData.h"
#include "picks/ui/Cube3DForm.h"

#include "base/DataFileOperations.h"
#include "base/PrivateWorkPair.h"
#include "base/Geometry.h"
#include "state/HeaderFile.h"
#include "base/Progress.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/MouseReadout.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "processing/ResortSteps.h"
#include "headers/BoreholeGeometry.h"
#include "headers/CoordinateConversionMethods.h"
#include "headers/HeaderEditMethods.h"
#include "headers/HeaderMethodRun.h"
#include "headers/TraceHeaderTableCommands.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/WorkFileRewrite.h"
#include "headers/ui/SingleChartForm.h"
#include "headers/ui/TraceHeaderForm.h"
#include "import/ImportSettings.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/TextQuery.h"
#include "platform/WaitCursor.h"
#include "picks/LineMap.h"
#include "picks/ui/IntChoiceForm.h"
#include "display/ui/WindowProfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Creates a push button and puts it in one cell of the grid, with row and column counted from
// zero. The click is not connected here, so each builder has to connect the returned pointer
// itself, or the button does nothing.
QPushButton* addButton(QWidget* parent, QGridLayout* grid, int row, int column, const char* name, const char* caption)
{
    QPushButton* b = NewButton(parent, name, caption);
    grid->addWidget(b, row, column);
    return b;
}

// Creates a button whose pressed state the handlers read with Down(). Unlike addButton it touches
// no layout, so the caller must add the result to one. The calls pass the groups 1 to 4, a
// different one for each button.
TSpeedButton* speedButton(QWidget* parent, const char* name, const char* caption, int group)
{
    auto* b = new TSpeedButton(QString::fromLatin1(name), QString(), group, parent);
    b->setText(QString::fromLatin1(caption));
    b->setAutoRaise(false);
    return b;
}

// The order is fixed by StartCoordinateTransformationClick, which reads grid columns 0 to 3 as
// x-in, y-in, x-out and y-out. Changing the titles alone would make the grid lie about what is
// calculated.
const char* const ProjectiveTitles[4] = {"x-in", "y-in", "x-out", "y-out"};

} // namespace

// --- Building the boxes -------------------------------------------------------------------------

void TTraceHeaderTabellaForm::buildEditBox()
{
    EditGroupBox = NewGroupBox(ControlPanel, "EditGroupBox", "edit");
    auto* g = new QGridLayout(EditGroupBox);
    ExchangeSourceReceiver = addButton(EditGroupBox, g, 0, 0, "ExchangeSourceReceiver", "source <-> rec.");
    ExchangeXandYCoordinates = addButton(EditGroupBox, g, 0, 1, "ExchangeXandYCoordinates", "x <-> y");
    ExchangeYandZCoordinates = addButton(EditGroupBox, g, 0, 2, "ExchangeYandZCoordinates", "y <-> z");
    CopyReceiverToSource = addButton(EditGroupBox, g, 1, 0, "CopyReceiverToSource", "rec. -> source ");
    CorrectForLateralOffset = addButton(EditGroupBox, g, 1, 1, "CorrectForLateralOffset", "correct lat.offset");
    Interpolate = speedButton(EditGroupBox, "Interpolate", "interpolate", 1);
    g->addWidget(Interpolate, 1, 2);
    // Read when the second cell of an interpolation is chosen, not when the button is pressed, so
    // the user can still change it between the two clicks.
    InterpolateAll = NewCheckBox(EditGroupBox, "InterpolateAll", "interpolate all");
    g->addWidget(InterpolateAll, 2, 2);
    UpdateDistancies = addButton(EditGroupBox, g, 2, 0, "UpdateDistancies", "update distancies");
    ProjectOnXCoord = addButton(EditGroupBox, g, 2, 1, "ProjectOnXCoord", "project on x");
    LoadFromAsciiFile = addButton(EditGroupBox, g, 3, 0, "LoadFromAsciiFile", "load from AsciiFile");
    SaveOnAsciiFile = addButton(EditGroupBox, g, 3, 1, "SaveOnAsciiFile", "save on AsciiFile");
    SmoothReceiverCoordinates = addButton(EditGroupBox, g, 4, 0, "SmoothReceiverCoordinates", "smooth rec. xy-coord.");
    auto* smoothFactor = new QHBoxLayout;
    smoothFactor->addWidget(NewLabel(EditGroupBox, "SmoothReceiverCoordinatesLabel", "factor f.smooth:"));
    SmoothReceiverCoordinatesEdit = NewSpinEdit(EditGroupBox, "SmoothReceiverCoordinatesEdit", 0, 1000, 4);
    smoothFactor->addWidget(SmoothReceiverCoordinatesEdit);
    g->addLayout(smoothFactor, 4, 1);
    // The box acts beyond the smoothing command: AddConstantValueClick passes it on as well, and
    // SetGraphColumnValues copies receiver z values to the shots while it is checked.
    SmoothShotCoordinates = NewCheckBox(EditGroupBox, "SmoothShotCoordinates", "smooth shot coord.");
    g->addWidget(SmoothShotCoordinates, 4, 2);

    TopographyGroupBox = NewGroupBox(EditGroupBox, "TopographyGroupBox", "");
    auto* t = new QGridLayout(TopographyGroupBox);
    TopographyXZValues = NewButton(TopographyGroupBox, "TopographyXZValues", "topography (x,z values)");
    TopographyShot = NewCheckBox(TopographyGroupBox, "TopographyShot", "update shot z-pos.", true);
    TopographyReceiver = NewCheckBox(TopographyGroupBox, "TopographyReceiver", "update receiver z-pos.", true);
    TopographyUseXReceiverCoordinates =
        NewCheckBox(TopographyGroupBox, "TopographyUseXReceiverCoordinates", "use x-traceheadercoord.", true);
    ApplyXZTopography = NewCheckBox(TopographyGroupBox, "ApplyXZTopography", "apply x-z topography");
    TopographyAlongDistance =
        NewCheckBox(TopographyGroupBox, "TopographyAlongDistance", "get distance along topography");
    t->addWidget(TopographyXZValues, 0, 0);
    t->addWidget(TopographyShot, 0, 1);
    t->addWidget(TopographyReceiver, 1, 1);
    t->addWidget(TopographyUseXReceiverCoordinates, 1, 0);
    t->addWidget(ApplyXZTopography, 2, 0);
    t->addWidget(TopographyAlongDistance, 2, 1);
    g->addWidget(TopographyGroupBox, 5, 0, 1, 3);

    Crosshole_ApplyBoreholeDeviations =
        addButton(EditGroupBox, g, 6, 0, "Crosshole_ApplyBoreholeDeviations", "apply borehole deviations");
    Borehole_3DView = speedButton(EditGroupBox, "Borehole_3DView", "3D-view of boreholes", 2);
    g->addWidget(Borehole_3DView, 6, 1);

    connect(ExchangeSourceReceiver, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { ExchangeSourceReceiverClick(); }));
    connect(ExchangeXandYCoordinates, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { ExchangeXandYCoordinatesClick(); }));
    connect(ExchangeYandZCoordinates, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { ExchangeYandZCoordinatesClick(); }));
    connect(CopyReceiverToSource, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { CopyReceiverToSourceClick(); }));
    connect(CorrectForLateralOffset, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { CorrectForLateralOffsetClick(); }));
    Interpolate->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { InterpolateClick(); });
    connect(UpdateDistancies, &QPushButton::clicked, this, OnOwnProfile(this, [this] { UpdateDistanciesClick(); }));
    connect(ProjectOnXCoord, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ProjectOnXCoordClick(); }));
    connect(LoadFromAsciiFile, &QPushButton::clicked, this, OnOwnProfile(this, [this] { LoadFromAsciiFileClick(); }));
    connect(SaveOnAsciiFile, &QPushButton::clicked, this, OnOwnProfile(this, [this] { SaveOnAsciiFileClick(); }));
    connect(SmoothReceiverCoordinates, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { SmoothReceiverCoordinatesClick(); }));
    connect(TopographyXZValues, &QPushButton::clicked, this, OnOwnProfile(this, [this] { TopographyXZValuesClick(); }));
    // This and the next connection use clicked, which Qt emits for the user's action but not for
    // setChecked. The two handlers can therefore clear each other's box without calling each other
    // in turn.
    connect(ApplyXZTopography, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ApplyXZTopographyClick(); }));
    connect(TopographyAlongDistance, &QCheckBox::clicked, this,
            OnOwnProfile(this, [this] { TopographyAlongDistanceClick(); }));
    connect(Crosshole_ApplyBoreholeDeviations, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { Crosshole_ApplyBoreholeDeviationsClick(); }));
    Borehole_3DView->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { Borehole_3DViewClick(); });
}

void TTraceHeaderTabellaForm::buildCheckBox()
{
    CheckGroupBox = NewGroupBox(ControlPanel, "CheckGroupBox", "");
    auto* g = new QGridLayout(CheckGroupBox);
    CheckRecCoordinates = addButton(CheckGroupBox, g, 0, 0, "CheckRecCoordinates", "check rec.coordinates");
    CheckRecCoordinates->setToolTip(QStringLiteral("checks the receiver coordinates for breakouts and interpolates these"));
    auto* factor = new QHBoxLayout;
    factor->addWidget(NewLabel(CheckGroupBox, "CheckRecCoordinatesFactorLabel", "factor f.check: "));
    CheckRecCoordinatesFactor = NewSpinEdit(CheckGroupBox, "CheckRecCoordinatesFactor", 1, 1000, 10);
    factor->addWidget(CheckRecCoordinatesFactor);
    g->addLayout(factor, 0, 1);
    ViewGeometry = addButton(CheckGroupBox, g, 1, 0, "ViewGeometry", "view rec. geometry");
    CheckSortingByTimes = addButton(CheckGroupBox, g, 1, 1, "CheckSortingByTimes", "check time sorting");
    // The button starts out hidden. Its handler also checks for itself that the table has the time
    // column, so it does not rely on the button being shown only for suitable tables.
    CheckSortingByTimes->hide();
    connect(CheckRecCoordinates, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { CheckRecCoordinatesClick(); }));
    connect(ViewGeometry, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ViewGeometryClick(false); }));
    connect(CheckSortingByTimes, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { CheckSortingByTimesClick(); }));

    // The list and its close button are children of the window and belong to no layout.
    // CheckRecCoordinatesClick places both by hand, in window coordinates, each time it shows
    // them.
    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setStyleSheet(QStringLiteral("background-color: aqua;"));
    ListBox1->hide();
    ExitListBox1 = NewButton(this, "ExitListBox1", "close");
    ExitListBox1->hide();
    connect(ExitListBox1, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ExitListBox1Click(); }));
}

void TTraceHeaderTabellaForm::buildColumnBox()
{
    Edit2Colums = NewGroupBox(this, "Edit2Colums", "edit single column");
    // The box floats over the table without a layout, so it needs its own filled background or the
    // cells below would show through. StringGrid1MouseDown moves it to the clicked cell.
    Edit2Colums->setAutoFillBackground(true);
    auto* v = new QVBoxLayout(Edit2Colums);
    AddConstantValue = NewButton(Edit2Colums, "AddConstantValue", "add const.value");
    TakeOverForAll = NewButton(Edit2Colums, "TakeOverForAll", "take over for all");
    ReadFromFile2Colums = NewButton(Edit2Colums, "ReadFromFile2Colums", "read from file");
    ViewColumn = speedButton(Edit2Colums, "ViewColumn", "view graph", 3);
    Close2Colums = NewButton(Edit2Colums, "Close2Colums", "close");
    for (QWidget* w : std::initializer_list<QWidget*>{AddConstantValue, TakeOverForAll, ReadFromFile2Colums,
                                                      ViewColumn, Close2Colums})
        v->addWidget(w);
    Edit2Colums->adjustSize();
    Edit2Colums->hide();
    connect(AddConstantValue, &QPushButton::clicked, this, OnOwnProfile(this, [this] { AddConstantValueClick(); }));
    connect(TakeOverForAll, &QPushButton::clicked, this, OnOwnProfile(this, [this] { TakeOverForAllClick(); }));
    connect(ReadFromFile2Colums, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { ReadFromFile2ColumsClick(); }));
    connect(Close2Colums, &QPushButton::clicked, this, OnOwnProfile(this, [this] { Close2ColumsClick(); }));
    ViewColumn->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ViewColumnClick(); });
}

void TTraceHeaderTabellaForm::buildTransformationBox()
{
    // This button stays outside the group box it controls, since the box is hidden until the
    // button is down and could not be opened from inside.
    CoordinateTransformation = speedButton(ControlPanel, "CoordinateTransformation", "coordinate transformation", 4);
    CoordinateTransformationGroupBox =
        NewGroupBox(ControlPanel, "CoordinateTransformationGroupBox", "coordinate transformation");
    auto* g = new QGridLayout(CoordinateTransformationGroupBox);
    TransformationRadioGroup1 =
        NewRadioGroup(CoordinateTransformationGroupBox, "TransformationRadioGroup1", "",
                      {"UTM-conversion", "UTM degree conversion", "plane projective transformation"});
    TransformationRadioGroup1->SetItemIndex(0);
    g->addWidget(TransformationRadioGroup1, 0, 0);

    UTMPanel = NewGroupBox(CoordinateTransformationGroupBox, "UTMPanel", "");
    auto* u = new QGridLayout(UTMPanel);
    UTMConversionZone = NewRadioGroup(UTMPanel, "UTMConversionZone", "", {"automatic", "distinct zone"});
    UTMConversionZone->SetItemIndex(0);
    UTMConversionZone->setToolTip(QStringLiteral(
        "choose if the UTM-zone will be determined automatically or manually from the list on the left side"));
    // The list starts disabled, which agrees with "automatic" as the first choice of the zone
    // group. UTMConversionZoneClick enables it once "distinct zone" is chosen.
    UTMComboBox = NewUTMZoneBox(UTMPanel);
    UTMConversionDegree = NewRadioGroup(UTMPanel, "UTMConversionDegree", "", {"degree", "arcsec"});
    UTMConversionDegree->SetItemIndex(0);
    UTMConversionDegree->setToolTip(
        QStringLiteral("specifies whether the orignal coordinates are given in degrees or in arcsecs"));
    UTMLatitudeCoordinate = NewRadioGroup(UTMPanel, "UTMLatitudeCoordinate", "latitude", {"x-coord", "y-coord"});
    UTMLatitudeCoordinate->SetItemIndex(0);
    UTMLatitudeCoordinate->setToolTip(
        QStringLiteral("specifies where the original latitude (or 1.coordinate) shall be stored (x or y-position)"));
    UTMActZone = NewLabel(UTMPanel, "UTMActZone", "");
    u->addWidget(UTMComboBox, 0, 0);
    u->addWidget(UTMConversionZone, 0, 1);
    u->addWidget(UTMConversionDegree, 1, 0);
    u->addWidget(UTMLatitudeCoordinate, 1, 1);
    u->addWidget(UTMActZone, 2, 0, 1, 2);
    g->addWidget(UTMPanel, 1, 0);

    ProjectiveTransformationGroupBox =
        NewGroupBox(CoordinateTransformationGroupBox, "ProjectiveTransformationGroupBox", "plane projective transformation");
    auto* p = new QGridLayout(ProjectiveTransformationGroupBox);
    ProjectiveTransformationLegend = new TMemo(ProjectiveTransformationGroupBox);
    ProjectiveTransformationLegend->setObjectName(QStringLiteral("ProjectiveTransformationLegend"));
    ProjectiveTransformationLegend->setReadOnly(true);
    for (const char* line : {"x1/y1   x'1/y'1", "x2/y2   x'2/y'2", "x3/y3   x'3/y'3", "x4/y4   x'4/y'4"})
        ProjectiveTransformationLegend->AddLine(line);
    // Five text lines and 8 pixels leave room for the four legend lines. With a font height of 16
    // the limit is 5 * 16 + 8 = 88 pixels.
    ProjectiveTransformationLegend->setMaximumHeight(ProjectiveTransformationLegend->fontMetrics().height() * 5 + 8);
    ProjectiveTransformationLoadPoints =
        NewButton(ProjectiveTransformationGroupBox, "ProjectiveTransformationLoadPoints", "load 4 pairs of points");
    // Each row is one pair of points. The cells have no items until the user types or a file is
    // loaded, so item() can return null and readers must test for it.
    ProjectiveTransformationStringGrid = new QTableWidget(4, 4, ProjectiveTransformationGroupBox);
    ProjectiveTransformationStringGrid->setObjectName(QStringLiteral("ProjectiveTransformationStringGrid"));
    ProjectiveTransformationStringGrid->verticalHeader()->hide();
    ProjectiveTransformationStringGrid->horizontalHeader()->setDefaultSectionSize(70);
    ProjectiveTransformationStringGrid->setMinimumHeight(ProjectiveTransformationStringGrid->fontMetrics().height() * 8);
    p->addWidget(ProjectiveTransformationLegend, 0, 0);
    p->addWidget(ProjectiveTransformationLoadPoints, 1, 0);
    p->addWidget(ProjectiveTransformationStringGrid, 0, 1, 2, 1);
    // With the first transformation selected only the UTM panel belongs on show. The state is set
    // by hand because the radio group is connected further down, after its SetItemIndex(0), so
    // TransformationRadioGroup1Click has not run yet.
    ProjectiveTransformationGroupBox->hide();
    g->addWidget(ProjectiveTransformationGroupBox, 2, 0);
    StartCoordinateTransformation = NewButton(CoordinateTransformationGroupBox, "StartCoordinateTransformation", "start");
    g->addWidget(StartCoordinateTransformation, 3, 0);
    CoordinateTransformationGroupBox->hide();

    CoordinateTransformation->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { CoordinateTransformationClick(); });
    connect(TransformationRadioGroup1, &TRadioGroup::ItemIndexChanged, this,
            OnOwnProfile(this, [this] { TransformationRadioGroup1Click(); }));
    connect(UTMConversionZone, &TRadioGroup::ItemIndexChanged, this,
            OnOwnProfile(this, [this] { UTMConversionZoneClick(); }));
    connect(UTMLatitudeCoordinate, &TRadioGroup::ItemIndexChanged, this,
            OnOwnProfile(this, [this] { UTMLatitudeCoordinateClick(); }));
    connect(ProjectiveTransformationLoadPoints, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { ProjectiveTransformationLoadPointsClick(); }));
    connect(ProjectiveTransformationStringGrid, &QTableWidget::cellClicked, this,
            OnOwnProfile(this, [this] { StringGrid1Click(); }));
    connect(StartCoordinateTransformation, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { StartCoordinateTransformationClick(); }));
}

// --- Running commands ---------------------------------------------------------------------------

void TTraceHeaderTabellaForm::ChangeTable(const std::function<void()>& command)
{
    RunTableCommand(command);
    TableChanged = true;
}

// Runs a command and turns a ConversionError into a message; other exceptions pass through. The
// model is told of the change on both paths, and on failure before the message opens, so the grid
// behind the dialog already shows what the command left in the table.
void TTraceHeaderTabellaForm::RunTableCommand(const std::function<void()>& command)
{
    try {
        command();
    } catch (const ConversionError& e) {
        Model->Changed();
        ShowErrorOK(e.what());
        return;
    }
    Model->Changed();
}

// Reads the table again from the file the command has just rewritten. The replot comes second, so
// an open chart is redrawn only once the new table is there.
void TTraceHeaderTabellaForm::ReloadAfterFileCommand()
{
    LoadTraceHeaderTable(TableFile);
    if (SingleChartForm) SingleChartForm->ReplotClick();
}

// Runs a command that rewrites the table's file and then reloads the table from it. With withEdits
// the table is saved into the file first, which a command needs when it must see unsaved edits. An
// empty `what` skips the question about narrowed positions, and an empty `staircase` skips the
// warning. False means the question was not agreed to or the pair was not written; the table is
// then neither reloaded nor marked as saved.
bool TTraceHeaderTabellaForm::RunFileCommand(bool withEdits, const std::function<void()>& command,
                                             const std::string& what, const std::string& staircase)
{
    // The table's receivers as it holds them, before the command.
    const std::string said = staircase.empty() ? std::string() : TablePositionStaircaseText(Table, TableFile, staircase);
    // The object has to live until the end of the method: `run` asks it whether this is a probe,
    // askFirst puts the question, and the warning below depends on refused().
    PositionNarrowingQuestion narrowing(what, withEdits && TableReceiversMayBeDegrees(Table));
    const auto run = [&] {
        // A probe writes nothing: the command then runs on the file as it is.
        if (withEdits && !WriteTableToDataFile(TableFile) && !narrowing.probing()) return false;
        // The current header is read after the table has been saved, so the command starts from
        // what is now in the file and not from a header loaded earlier.
        LoadCurrentHeader();
        command();
        return true;
    };
    // askFirst is handed the same `run` that is executed for real below, so a command can be
    // called twice. It must give the same result the second time and must keep steps that cannot
    // be probed out of a probe, as ProjectOnXCoordClick does.
    if (!what.empty() && !narrowing.askFirst(TableFile, Table.loadedFormat(), run)) return false;
    const bool written = WriteOverTablePair(run);
    if (!written) return false;
    // Cleared only after a successful write. When the question or the write fails, the edits stay
    // marked as unsaved.
    if (withEdits) TableChanged = false;
    // The text was made from the table before the command, but it is shown only once the file has
    // really been written and the narrowing was not refused. Otherwise it would warn of something
    // that did not happen.
    if (!said.empty() && !narrowing.refused()) ShowMessageDialog(MessageKind::Warning, said, mbOK);
    ReloadAfterFileCommand();
    return true;
}

// Shows an open dialog and returns the first chosen path, or an empty string when the user
// cancels. Callers must test for the empty string before they use the result.
std::string TTraceHeaderTabellaForm::ChooseFile(const std::string& title, const std::string& folder,
                                                const std::string& filter)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.title = title;
    request.filter = filter;
    request.initialDirectory = folder;
    const std::vector<std::string> chosen = ShowFileDialog(request);
    return chosen.empty() ? std::string() : chosen.front();
}

// --- Cells ----------------------------------------------------------------------------------------

void TTraceHeaderTabellaForm::StringGrid1SelectCell(int column, int row)
{
    // The line map of "view rec. geometry" marks the row's receiver.
    if (IntChoiceForm && IntChoiceForm->isVisible() && LineMapMode == 7 && Table.holds(row, TableReceiverYColumn)) {
        // Moving through the table must not raise messages, so a coordinate that is no number just
        // leaves the mark on the map where it was.
        try {
            IntChoiceForm->ActualizeActPosition(Table.value(row, TableReceiverXColumn),
                                                Table.value(row, TableReceiverYColumn), true, 0xFF0000, 3);
        } catch (const ConversionError&) {
        }
    }
    // Interpolation takes two cell selections while the button is down. The first stores column,
    // row and value as the start; the second, in the same column, runs the interpolation. Press
    // the button, click column 3 row 5 and then column 3 row 20, and rows 5 and 20 become the two
    // ends. With the button up a selection changes nothing in the table.
    if (!Interpolate->Down()) return;
    if (InterpolationPending) {
        InterpolationPending = false;
        InterpolationColumn = column;
        InterpolationRow = row;
        try {
            // The value is kept from this moment and handed to the interpolation later. If the
            // cell is no number, the button is released, which ends the attempt before a second
            // cell can be taken.
            InterpolationValue = Table.value(row, column);
        } catch (const ConversionError& e) {
            ShowErrorOK(e.what());
            Interpolate->SetDown(false);
        }
        return;
    }
    // A second cell in another column ends the attempt with a message and leaves the table as it
    // was.
    if (column != InterpolationColumn) {
        ShowErrorAbort("interpolation only allowed within one column");
    } else {
        ChangeTable([&] {
            InterpolateTableCells(Table, InterpolationColumn, InterpolationRow, InterpolationValue, row,
                                  InterpolateAll->isChecked());
        });
    }
    // Released after success and after the wrong column alike, so each interpolation begins with a
    // new press of the button and a new start cell.
    Interpolate->SetDown(false);
}

// Takes over typed text without checking here that it is a number; a command that needs the number
// later meets the ConversionError and reports it. Rows count from one, as everywhere in the table.
void TTraceHeaderTabellaForm::StringGrid1SetEditText(int column, int row, const std::string& text)
{
    Table.setText(row, column, text);
    // The first receiver of a non-equidistant spread has no interval.
    if (column == TableReceiverIntervalColumn && row == 1) Table.setValue(1, TableReceiverIntervalColumn, 0.0);
    TableChanged = true;
    Model->Changed();
    // While a start cell is still awaited, the cell just typed into becomes that start. The call
    // comes after the text is stored, so the new value is the one remembered.
    if (Interpolate->Down() && InterpolationPending) StringGrid1SelectCell(column, row);
}

// A right click on a cell opens the single-column box there; another button, or a right click
// beside the cells, closes it. The position is in coordinates of the grid's viewport.
void TTraceHeaderTabellaForm::StringGrid1MouseDown(Qt::MouseButton button, const QPoint& position)
{
    if (button != Qt::RightButton) {
        Edit2Colums->hide();
        return;
    }
    const QModelIndex index = StringGrid1->indexAt(position);
    if (!index.isValid()) {
        Edit2Colums->hide();
        return;
    }
    // The column and row stay set after the box is hidden and are what the box's commands and the
    // chart work on. The model counts rows from zero and the table from one, so model row 0
    // becomes EditRow 1.
    EditColumn = index.column();
    EditRow = index.row() + 1;
    Edit2Colums->setTitle(QStringLiteral("edit ") + QString::fromLatin1(TableColumnTitles[EditColumn]));
    Edit2Colums->adjustSize();
    // The box is a child of the window, not of the viewport, so the click has to be mapped.
    // Without this it would appear shifted by the grid's place in the window.
    Edit2Colums->move(StringGrid1->viewport()->mapTo(this, position));
    Edit2Colums->show();
    Edit2Colums->raise();
}

// Sees mouse presses before the grid does. A right press is consumed, so opening the column box
// does not move the current cell; other presses are passed on and the grid selects as usual.
bool TTraceHeaderTabellaForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == StringGrid1->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint at = mouse->position().toPoint();
        StringGrid1MouseDown(mouse->button(), at);
        if (mouse->button() == Qt::RightButton) return true;
        // A click on the cell that is current selects it again (the view reports only a
        // change of the current cell).
        const QModelIndex index = StringGrid1->indexAt(at);
        // The grid has not handled the press yet, so currentIndex() is still the cell from before
        // the click. A press on a different cell fails this test and reaches StringGrid1SelectCell
        // through the view's own change report, not twice.
        if (mouse->button() == Qt::LeftButton && index.isValid() && index == StringGrid1->currentIndex())
            StringGrid1SelectCell(index.column(), index.row() + 1);
    }
    return QDialog::eventFilter(watched, event);
}

// --- Row commands -------------------------------------------------------------------------------

void TTraceHeaderTabellaForm::ExchangeSourceReceiverClick() { ChangeTable([this] { ::ExchangeSourceReceiver(Table); }); }

// The leading :: is needed in these commands: inside the class the plain name means the button of
// the same name, which hides the free function that works on the table.
void TTraceHeaderTabellaForm::ExchangeXandYCoordinatesClick() { ChangeTable([this] { ::ExchangeXandYCoordinates(Table); }); }

void TTraceHeaderTabellaForm::ExchangeYandZCoordinatesClick() { ChangeTable([this] { ::ExchangeYandZCoordinates(Table); }); }

void TTraceHeaderTabellaForm::CopyReceiverToSourceClick() { ChangeTable([this] { ::CopyReceiverToSource(Table); }); }

void TTraceHeaderTabellaForm::CorrectForLateralOffsetClick() { ChangeTable([this] { ::CorrectForLateralOffset(Table); }); }

// Pressing the button starts the wait for a start cell. Releasing it drops that wait, and an
// already stored start cell is then ignored because StringGrid1SelectCell tests the button first.
void TTraceHeaderTabellaForm::InterpolateClick() { InterpolationPending = Interpolate->Down(); }

// --- Whole-file commands --------------------------------------------------------------------------

void TTraceHeaderTabellaForm::UpdateDistanciesClick()
{
    // The distance update takes its start and its use of z from shared settings, so they are set
    // before the file command runs. The check box of the trace-header window is cleared too, so
    // that it agrees with the setting.
    StartDistanceForDistances = ProfileStartPosition;
    CalculateDistanciesUseZCoordinate = false;
    if (TraceHeaderForm) TraceHeaderForm->CalculateDistanciesUseZCoordinate->setChecked(false);
    // A record of the old formats keeps the table's receivers as single floats: the distances
    // are summed along the receivers as the table holds them, not along the singles saved.
    std::vector<std::array<double, 3>> receivers;
    if (Table.loadedFormat() == 0 || Table.loadedFormat() == 1) {
        try {
            receivers = TableReceivers(Table);
        } catch (const ConversionError&) {
            // The save names the cell that is no number.
        }
    }
    // The update works on the file: without the table's edits in it, it would undo them.
    RunFileCommand(true, [this, &receivers] {
        // Publishes the receivers through a global pointer just while the update runs. The
        // destructor sets the pointer back to null on every way out, exceptions included, so it
        // never points at the vector after this click has ended. An empty list is not published,
        // and the update then uses the file's own positions. The object is made anew on each call,
        // so a probe followed by the real run works.
        struct Unnarrowed {
            explicit Unnarrowed(const std::vector<std::array<double, 3>>& r)
            {
                if (!r.empty()) UnnarrowedReceiverPositions = &r;
            }
            ~Unnarrowed() { UnnarrowedReceiverPositions = nullptr; }
        } unnarrowed(receivers);
        bool failed = false;
        TraceHeaderWorkers.ApplyTraceHeaderUpdate(TableFile, "calculate distancies", failed, 0, 0, 0, 0, 0);
    }, "\"update distancies\"", SinglePositionsConsequence("calculate distancies"));
}

// Projects the line on the x axis, after turning it round when it runs backwards. Only the first
// and last receivers decide the direction, so only those cells must be numbers here. An empty
// table does nothing.
void TTraceHeaderTabellaForm::ProjectOnXCoordClick()
{
    const int n = Table.rows();
    if (n < 1) return;
    double x1 = 0, y1 = 0, xn = 0, yn = 0;
    try {
        x1 = Table.value(1, TableReceiverXColumn), y1 = Table.value(1, TableReceiverYColumn);
        xn = Table.value(n, TableReceiverXColumn), yn = Table.value(n, TableReceiverYColumn);
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return;
    }
    // The projection runs on the pair the table shows. When the line runs backwards, the file is
    // reversed first, with the table's edits in it.
    const std::string file = TableFile;
    // The line counts as backwards when x and y together fall from the first to the last receiver.
    // From (100, 0) to (0, 50) the sum is 100 - 50 = 50, so it is reversed; from (0, 0) to (100,
    // 20) it is -120 and stays. Equal ends give 0 and also stay.
    const bool backwards = (x1 - xn) + (y1 - yn) > 0;
    RunFileCommand(backwards, [&] {
        if (backwards) {
            // The line turned round by a processing step, which a probe does not run.
            if (PositionNarrowingGate && PositionNarrowingGate->probing()) return;
            // The step's result is directed at the table's own pair, so the reversed line replaces
            // the file that the projection below works on.
            StepResultDataFilePath = file;
            StepResultParameterFilePath = SecondParameterFilePath;
            ProgressClearLines();
            StepParameterCells cells;
            bool error = false;
            ResortDataFile(false, error, "XFlipProfile", cells);
            // When the reversal fails, the projection is left out, since it would otherwise run on
            // a line still in the wrong direction.
            if (error) return;
            // The reversal has rewritten the pair, so the header must be read again before the
            // projection uses it.
            LoadCurrentHeader();
        }
        bool failed = false;
        TraceHeaderWorkers.ApplyTraceHeaderUpdate(file, "project on x-coord.", failed, 0, 0, 0, 0, 0);
    }, "\"project on x\"", SinglePositionsConsequence("project on x-coord."));
}

void TTraceHeaderTabellaForm::LoadFromAsciiFileClick()
{
    if (ShowMessageDialog(MessageKind::Information,
                          "do you wish to load the coordinates from dst-file? - actual coordinates will be lost",
                          mbYes | mbNo) != mbYes)
        return;
    const std::string G = ChooseFile("", ProjectDirectory + "/ASCII/", "shot geometry files (*.DST)|*.DST");
    if (G.empty()) return;
    // The edits are not saved first: the user has just agreed that the present coordinates are
    // given up for those of the chosen file.
    RunFileCommand(false, [&] {
        bool failed = false;
        TraceHeaderWorkers.AssignShotGeometryFile(failed, TableFile, G, true, true);
    }, "\"load from AsciiFile\"");
}

// Writes the table as it stands in memory, so unsaved edits are included. The data file is not
// touched and the table stays marked as it was.
void TTraceHeaderTabellaForm::SaveOnAsciiFileClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = "shot geometry files (*.DST)|*.DST";
    request.initialDirectory = ProjectDirectory + "/ASCII/";
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return;
    SaveTableAsShotGeometryFile(Table, chosen.front());
}

void TTraceHeaderTabellaForm::TopographyXZValuesClick()
{
    const std::string G =
        ChooseFile("", ProjectDirectory + "/ASCII/", "Topography-data(*.TOP)|*.TOP|all files|*.*");
    if (G.empty()) return;
    // The check boxes are read inside the command, when it runs. The empty text at the end means
    // that no narrowing question is asked for topography.
    RunFileCommand(false, [&] {
        bool failed = false;
        TraceHeaderWorkers.ApplyTopographyFile(failed, TableFile, G, TopographyShot->isChecked(),
                                               TopographyReceiver->isChecked(),
                                               TopographyUseXReceiverCoordinates->isChecked(),
                                               ApplyXZTopography->isChecked(), TopographyAlongDistance->isChecked());
    }, "");
}

// "Apply x-z topography" and "get distance along topography" exclude each other. Checking one
// clears the other, while unchecking changes nothing else, so both may be off.
void TTraceHeaderTabellaForm::ApplyXZTopographyClick()
{
    if (ApplyXZTopography->isChecked()) TopographyAlongDistance->setChecked(false);
}

void TTraceHeaderTabellaForm::TopographyAlongDistanceClick()
{
    if (TopographyAlongDistance->isChecked()) ApplyXZTopography->setChecked(false);
}

void TTraceHeaderTabellaForm::Crosshole_ApplyBoreholeDeviationsClick()
{
    const std::string shot = ChooseFile("choose source borehole file", ProjectDirectory, "borehole deviation files (*.*)|*.*");
    if (shot.empty()) return;
    // The second dialog opens in the folder of the first file: "/data/bore/s.txt" gives
    // "/data/bore". A name without a slash gives an empty folder.
    std::string folder = shot.substr(0, shot.find_last_of('/') == std::string::npos ? 0 : shot.find_last_of('/'));
    const std::string receiver = ChooseFile("choose receiver borehole file", folder, "borehole deviation files (*.*)|*.*");
    // Both files are required. Cancelling the first dialog ends quietly, but cancelling the second
    // is reported, because one file has already been chosen by then.
    if (receiver.empty()) {
        ShowErrorAbort("2 borehole deviation files must be loaded");
        return;
    }
    RunFileCommand(false, [&] {
        bool failed = false;
        ApplyBoreholeDeviations(failed, TableFile, shot, receiver);
    }, "");
}

// The button opens and closes the view of the boreholes. The view is given the data file and not
// the table, so edits not yet saved are not handed to it.
void TTraceHeaderTabellaForm::Borehole_3DViewClick()
{
    if (!Borehole_3DView->Down()) {
        if (Cube3DForm) Cube3DForm->close();
        return;
    }
    if (!Cube3DForm) {
        auto* view = new TCube3DForm(this);
        view->setAttribute(Qt::WA_DeleteOnClose);
        // When the user closes the view by its own frame, the button has to come up too, or the
        // next click would only release it instead of opening the view again.
        view->OnClosed = [this] {
            if (Borehole_3DView) Borehole_3DView->SetDown(false);
        };
    }
    // The mode is set before the window is shown and plotted. This also happens for a view that
    // was already open, which is then reused with the new mode.
    CubeViewMode = 4;
    ShowDialogFor(Cube3DForm, this);
    Cube3DForm->PlotXYZCoordinatesOfSourceAndReceiverInto3DCube(TableFile);
}

// Shows the receivers on the line map without changing the table's file. The file is copied and
// the table is written into the copy, so unsaved edits appear on the map. With withStoredCopy a
// second copy keeps the positions as stored, so that the map gets both states;
// SmoothReceiverCoordinatesClick uses this after smoothing.
void TTraceHeaderTabellaForm::ViewGeometryClick(bool withStoredCopy)
{
    WaitCursor busy;
    // The name in slot 1 is kept here and put back before the map opens, so nothing done while the
    // copies are made can leave another name there.
    const std::string original = TableFile, shown = SlotFileName[1];
    const std::string copy = ProjectDirectory + "/DUMMYDAT.DAT";
    LoadCurrentHeader();
    // Each copy is written and read back under names of this window's own and then put in its
    // place in the project as a whole pair, so that another window or run writing the same copy
    // at once never mixes with it, and a link planted at the name is never written through.
    const auto place = [](PrivateWorkPair& pair) {
        std::string failure;
        if (pair.keep(&failure)) return true;
        ShowErrorAbort("error during writing file " + pair.documentedData() + " (" + failure + ")");
        return false;
    };
    PrivateWorkPair geometry(copy);
    if (CopyDataFile(original, geometry.data(), true, 1.0f, 1.0f)) {
        // WriteParameterFile takes its target from this path, so it must be set to the private
        // copy's header before each call. Otherwise the header would go to whichever file was
        // named last.
        StepResultParameterFilePath = geometry.header();
        WriteParameterFile(false);
        AnnounceStepWorkFileReading(geometry.data());
        // The conditions run in order and stop at the first failure: the table goes into the copy,
        // the copy is moved to its place, and only then is the stored copy made, if it was asked
        // for.
        if (WriteTableToDataFile(geometry.data()) && place(geometry) && withStoredCopy) {
            PrivateWorkPair stored(ProjectDirectory + "/DUMMYDA1.DAT");
            if (CopyDataFile(original, stored.data(), true, 1.0f, 1.0f)) {
                StepResultParameterFilePath = stored.header();
                WriteParameterFile(false);
                if (place(stored)) SlotFileName[2] = stored.documentedData();
            }
        }
    }
    SlotFileName[1] = shown;
    LineMapOpening opening;
    // The same mode number is tested in StringGrid1SelectCell, which marks the selected row's
    // receiver only on a map opened this way. The two must stay equal.
    opening.Mode = 7;
    opening.Files = {copy};
    if (withStoredCopy) opening.Files.push_back(ProjectDirectory + "/DUMMYDA1.DAT");
    opening.LoadedFileCount = static_cast<int>(opening.Files.size());
    TIntChoiceForm* map = OpenLineMap(this, opening);
    // The map belongs to this table (one another window opened before is taken over): it lies
    // over the table and closes with it.
    if (map && map->parentWidget() != this) {
        // Qt hides a widget when its parent changes, and its place can be lost as well. The frame
        // is therefore saved first, the window flags are passed along so that the map stays a
        // window, and it is shown again afterwards.
        const QRect frame = map->geometry();
        map->setParent(this, map->windowFlags());
        map->setGeometry(frame);
        map->show();
    }
    // Making the copies and opening the map can leave other header data current, so the header is
    // loaded again before the zero-coordinate warning.
    LoadCurrentHeader();
    WarnLineMapZeroCoordinates();
}

// --- The single-column box ------------------------------------------------------------------------

void TTraceHeaderTabellaForm::Close2ColumsClick() { Edit2Colums->hide(); }

void TTraceHeaderTabellaForm::AddConstantValueClick()
{
    std::string text;
    if (!QueryTextLine("value", "enter constant value for addition", text)) return;
    ChangeTable([&] {
        // The text is converted inside the command, so that RunTableCommand catches text that is
        // no number and shows the message. The conversion comes before the addition, so the column
        // is then unchanged.
        AddConstantToColumn(Table, EditColumn, StrictTextToFloat(text), SmoothShotCoordinates->isChecked());
    });
}

void TTraceHeaderTabellaForm::TakeOverForAllClick()
{
    ChangeTable([this] { ::TakeOverForAll(Table, EditColumn, EditRow); });
}

// Fills the clicked column from a file. The folder of the chosen file is remembered for the next
// time, and the box closes whether or not a file was chosen.
void TTraceHeaderTabellaForm::ReadFromFile2ColumsClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.initialDirectory = FReadFromFileFolder;
    request.filter = FReadFromFileFilter;
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) {
        Edit2Colums->hide();
        return;
    }
    const std::string& name = chosen.front();
    FReadFromFileFolder = name.substr(0, name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/'));
    // The table is marked as edited only when the read reports success, which is why ChangeTable
    // is not used here. The grid is refreshed in either case.
    if (ReadColumnFromFile(Table, EditColumn, name)) TableChanged = true;
    Model->Changed();
    Edit2Colums->hide();
}

// Shows the clicked column as a chart while the button is down and closes the chart when it comes
// up. The whole column must be numeric: the first cell that is not gives a message, releases the
// button and opens no chart.
void TTraceHeaderTabellaForm::ViewColumnClick()
{
    if (!ViewColumn->Down()) {
        CloseSingleChart();
        return;
    }
    const int n = Table.rows();
    // The values are indexed by table row, which starts at one, so entry 0 is unused. Three rows
    // need four entries, of which 1 to 3 are filled. SetGraphColumnValues expects the same layout
    // on the way back.
    std::vector<double> values(static_cast<std::size_t>(n) + 1, 0.0);
    try {
        for (int i = 1; i <= n; ++i) values[std::size_t(i)] = Table.strictValue(i, EditColumn);
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        ViewColumn->SetDown(false);
        return;
    }
    if (!SingleChartForm) SingleChartForm = new TSingleChartForm(this);
    // The values must be in the chart before FormShow and ShowSingleChart are called. An open
    // chart is reused and gets the new column in the same way.
    SingleChartForm->ColumnValues = std::move(values);
    SingleChartForm->FormShow(ViewColumn);
    SingleChartForm->show();
    SingleChartForm->ShowSingleChart();
    // Marked as edited already on opening, because the chart can write values back through
    // SetGraphColumnValues, which does not set the mark itself.
    TableChanged = true;
}

// Writes values from the chart back into the column set by the right click. Rows beyond the end of
// the vector are skipped: with 4 entries, first 2 and last 10, only rows 2 and 3 are written. The
// first row must be at least 1. For the receiver z column the shot z gets the same value when
// "smooth shot coord." is checked.
void TTraceHeaderTabellaForm::SetGraphColumnValues(int first, int last, const std::vector<double>& values)
{
    const bool shotZ = EditColumn == TableReceiverZColumn && SmoothShotCoordinates->isChecked();
    for (int row = first; row <= last && row < static_cast<int>(values.size()); ++row) {
        Table.setValue(row, EditColumn, values[std::size_t(row)]);
        if (shotZ) Table.setValue(row, TableShotZColumn, values[std::size_t(row)]);
    }
    Model->Changed();
}

// Releases the button and gives up the closed chart. The shared pointer is cleared only if it
// still means this chart, so a newer one is not lost. The deletion is postponed with deleteLater,
// because the chart may still be inside its own close handling when it calls here.
void TTraceHeaderTabellaForm::SingleChartClosed(TSingleChartForm* chart)
{
    ViewColumn->SetDown(false);
    if (SingleChartForm == chart) SingleChartForm = nullptr;
    chart->deleteLater();
}

void TTraceHeaderTabellaForm::CloseSingleChart()
{
    // Closing can lead to SingleChartClosed, which sets the pointer to null, so SingleChartForm
    // must not be used after this line.
    if (SingleChartForm) SingleChartForm->close();
    ViewColumn->SetDown(false);
}

// --- Checks -----------------------------------------------------------------------------------------

void TTraceHeaderTabellaForm::CheckRecCoordinatesClick()
{
    std::vector<int> rows;
    try {
        // The search only reads the table, so a cell that is no number ends the check with a
        // message and no change. The rows found are the ones listed and, after a yes, the ones
        // repaired.
        rows = FindReceiverBreakouts(Table, CheckRecCoordinatesFactor->value());
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return;
    }
    if (rows.empty()) return;
    ListBox1->clear();
    for (const std::string& line : ReceiverBreakoutLines(rows)) ListBox1->addItem(AnsiToQString(line));
    // The list takes half the window each way, starting at a sixteenth. In a window of 1600 by 800
    // it lies at (100, 50) and measures 800 by 400. The close button is centred in it.
    ListBox1->setGeometry(width() / 16, height() / 16, width() / 2, height() / 2);
    ExitListBox1->move(ListBox1->x() + (ListBox1->width() - ExitListBox1->width()) / 2,
                       ListBox1->y() + (ListBox1->height() - ExitListBox1->height()) / 2);
    ListBox1->show();
    ListBox1->raise();
    // The button is raised after the list, since both cover the same place and the list would
    // otherwise hide it.
    ExitListBox1->show();
    ExitListBox1->raise();
    if (ShowMessageDialog(MessageKind::Information, "do you wish to interpolate the found coordinates",
                          mbYes | mbNo) == mbYes) {
        ChangeTable([&] { RepairReceiverBreakouts(Table, rows); });
    }
    // The list stays visible behind the question so that the user can look at the rows, and it is
    // hidden after either answer.
    ExitListBox1Click();
}

void TTraceHeaderTabellaForm::ExitListBox1Click()
{
    ListBox1->hide();
    ExitListBox1->hide();
}

// Smooths the receivers and then shows the result next to the stored positions. An error leaves
// `smoothed` false, because the exception comes before the assignment, so the table is not marked
// as edited and no map opens.
void TTraceHeaderTabellaForm::SmoothReceiverCoordinatesClick()
{
    bool smoothed = false;
    {
        WaitCursor busy;
        RunTableCommand([&] {
            smoothed = ::SmoothReceiverCoordinates(Table, SmoothReceiverCoordinatesEdit->value(),
                                                   SmoothShotCoordinates->isChecked());
        });
    }
    if (!smoothed) return;
    TableChanged = true;
    ViewGeometryClick(true);
}

// Looks for collect times out of ascending order and sets them to 0 if the user agrees. The pairs
// found serve only for the test and for the number in the question; ZeroTimeSortingBreaks is given
// just the table and finds the entries itself.
void TTraceHeaderTabellaForm::CheckSortingByTimesClick()
{
    // A column exists only when its index is below the column count, so this leaves early for a
    // table without the time column.
    if (Table.columns() <= TableTimeCollectColumn) return;
    std::vector<std::pair<int, int>> breaks;
    {
        // The inner block ends the wait cursor before the question is asked, so the user does not
        // answer under a busy pointer.
        WaitCursor busy;
        try {
            breaks = FindTimeSortingBreaks(Table);
        } catch (const ConversionError& e) {
            ShowErrorOK(e.what());
            return;
        }
    }
    if (breaks.empty()) return;
    TableChanged = true;
    if (ShowMessageDialog(MessageKind::Information,
                          std::to_string(breaks.size()) + " entries not in ascending order - set to 0?",
                          mbYes | mbNo) == mbYes)
        RunTableCommand([this] { ZeroTimeSortingBreaks(Table); });
}

// --- Coordinate transformation ------------------------------------------------------------------------

void TTraceHeaderTabellaForm::CoordinateTransformationClick()
{
    CoordinateTransformationGroupBox->setVisible(CoordinateTransformation->Down());
}

void TTraceHeaderTabellaForm::TransformationRadioGroup1Click()
{
    // Both panels are hidden first and one is shown again, so the panel of the previous choice
    // cannot stay open.
    ProjectiveTransformationGroupBox->hide();
    UTMPanel->hide();
    switch (TransformationRadioGroup1->ItemIndex()) {
    case 2:
        ProjectiveTransformationGroupBox->show();
        ProjectiveTransformationStringGrid->setHorizontalHeaderLabels(
            {ProjectiveTitles[0], ProjectiveTitles[1], ProjectiveTitles[2], ProjectiveTitles[3]});
        break;
    case 0:
        UTMPanel->show();
        // Needed after the degree conversion, which locks the group. The choice itself is not put
        // back, so "distinct zone" remains selected until the user changes it.
        UTMConversionZone->setEnabled(true);
        UTMLatitudeCoordinate->setToolTip(
            QStringLiteral("specifies where the original latitude (or 1.coordinate) shall be stored (x or y-position)"));
        break;
    case 1:
        UTMPanel->show();
        // Converting back to degrees is offered only with a zone given by the user, so "distinct
        // zone" is selected and the group locked. The list is enabled directly below and does not
        // depend on the group's signal.
        UTMConversionZone->SetItemIndex(1);
        UTMConversionZone->setEnabled(false);
        UTMComboBox->setEnabled(true);
        UTMLatitudeCoordinate->setToolTip(
            QStringLiteral("specifies where the latitude coordinate has been stored (x or y-position)"));
        break;
    default: break;
    }
}

void TTraceHeaderTabellaForm::UTMConversionZoneClick()
{
    UTMComboBox->setEnabled(UTMConversionZone->ItemIndex() == 1);
}

void TTraceHeaderTabellaForm::UTMLatitudeCoordinateClick()
{
    LatitudeCoordinateItem = UTMLatitudeCoordinate->ItemIndex();
}

void TTraceHeaderTabellaForm::ProjectiveTransformationLoadPointsClick()
{
    const std::string name =
        ChooseFile("", ProjectDirectory + "/ASCII/", "transformation point pairs (*.*)|*.*");
    if (name.empty()) return;
    std::vector<std::array<double, 4>> pairs;
    if (!ReadProjectivePointPairs(name, pairs)) return;
    // The grid takes ownership of each new item and deletes the one it replaces.
    // StartCoordinateTransformationClick reads the numbers back from the cell texts, so what the
    // user sees, including later edits, is what is used.
    for (std::size_t p = 0; p < pairs.size(); ++p)
        for (int c = 0; c < 4; ++c)
            ProjectiveTransformationStringGrid->setItem(
                static_cast<int>(p), c,
                new QTableWidgetItem(AnsiToQString(GeneralNumberForm(pairs[p][std::size_t(c)], 12))));
}

// The two kinds of transformation work in different places. The projective one changes the table
// in memory and leaves saving for later. The UTM conversions run on the file through
// RunFileCommand, which saves the edits first and reloads the table afterwards.
void TTraceHeaderTabellaForm::StartCoordinateTransformationClick()
{
    const int item = TransformationRadioGroup1->ItemIndex();
    if (item == 2) {
        FourDoubles xin{}, yin{}, xout{}, yout{};
        // Maps a grid column to its vector, so that one double loop fills all four. The cell in
        // row 2, column 3 goes to yout[2].
        FourDoubles* columns[4] = {&xin, &yin, &xout, &yout};
        try {
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) {
                    const QTableWidgetItem* cell = ProjectiveTransformationStringGrid->item(r, c);
                    (*columns[c])[std::size_t(r)] = SafeStrToFloat(cell ? QStringToAnsi(cell->text()) : std::string());
                }
        } catch (const ConversionError& e) {
            ShowErrorOK(e.what());
            return;
        }
        ProjectiveMatrix m{};
        bool singular = false;
        ProjectiveTransformFrom4Points(xin, yin, xout, yout, m, singular);
        // Four points that do not fix a transformation end here, before the table is touched. The
        // box stays open so that they can be corrected.
        if (singular) {
            ShowErrorAbort("plane projective transformation could not be performed - please check the 4 reference points");
            return;
        }
        ChangeTable([&] { ProjectiveTransformTable(Table, m); });
        CoordinateTransformation->SetDown(false);
        CoordinateTransformationGroupBox->hide();
        return;
    }

    // The UTM conversions run on the file through the rewrite engine, with this box's settings.
    const std::string method = item == 0 ? "UTM-conversion" : "UTM-DEGREE-conversion";
    // The workers read the conversion settings from program-wide values and not from this box, so
    // all of them must be set before the command runs.
    LatitudeCoordinateItem = UTMLatitudeCoordinate->ItemIndex();
    TraceHeaderUTMLatitudeIndex = LatitudeCoordinateItem;
    TraceHeaderUTMConversionZoneIndex = UTMConversionZone->ItemIndex();
    TraceHeaderUTMConversionDegreeIndex = UTMConversionDegree->ItemIndex();
    TraceHeaderUTMZoneText = QStringToAnsi(UTMComboBox->currentText());
    // The trace-header window has controls for the same settings. They are brought into line when
    // that window exists, so that the two do not show different values.
    if (TraceHeaderForm) {
        TraceHeaderForm->UTMLatitudeCoordinate->SetItemIndex(LatitudeCoordinateItem);
        TraceHeaderForm->UTMConversionZone->SetItemIndex(TraceHeaderUTMConversionZoneIndex);
        TraceHeaderForm->UTMConversionDegree->SetItemIndex(TraceHeaderUTMConversionDegreeIndex);
        TraceHeaderForm->UTMComboBox->setEditText(UTMComboBox->currentText());
        TraceHeaderForm->TypeEdit->setEditText(QString::fromLatin1(method.c_str()));
    }
    // The conversion works on the file, with the table's edits in it.
    if (!RunFileCommand(true, [&] {
            bool failed = false;
            TraceHeaderWorkers.ApplyTraceHeaderUpdate(TableFile, method, failed, 0, 0, 0, 0, 0);
        }, "\"" + method + "\""))
        return;
    // The zone text was set from the list above and may have been replaced during the conversion,
    // for instance when the zone is found automatically. It is therefore read back into the list,
    // together with the text of the zone label.
    if (item == 0) {
        UTMComboBox->setEditText(AnsiToQString(TraceHeaderUTMZoneText));
        UTMActZone->setText(AnsiToQString(TraceHeaderUTMActZoneText));
    }
    // Reached only after a successful conversion. When the question or the write fails, the early
    // return leaves the box open with its settings for another try.
    CoordinateTransformation->SetDown(false);
    CoordinateTransformationGroupBox->hide();
}
