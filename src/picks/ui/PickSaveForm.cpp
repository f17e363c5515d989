/*
 * Builds the dialog that saves picks to disk and runs the save in one of ten formats, from pick
 * files and kml to ASCII exports and the K+S migration. The radio index of FormatGroup is the
 * format number: it decides which option groups appear and which branch SaveButtonClick takes.
 * Handlers copy the controls into shared state such as PickSaveValues and PickSaveFileNameText,
 * and the dialog reloads part of that state when it is shown. A save converts its number fields
 * first, then fills MainPicks.Header, then calls a writer that reports through an error flag.
 */
#include "picks/ui/PickSaveForm.h"
#include "display/ui/WindowProfile.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "base/FileNames.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/ui/TextDialogs.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "picks/AsciiPickExport.h"
#include "picks/FreeAsciiLayout.h"
#include "picks/CubeViewData.h"
#include "display/ui/FormHelpers.h"
#include "picks/KmlExport.h"
#include "picks/KsMigration.h"
#include "picks/KspExport.h"
#include "display/PickFiles.h"
#include "picks/PickTextOutput.h"
#include "picks/PickSaveNaming.h"
#include "picks/PickSaveValues.h"
#include "display/PickSetOperations.h"
#include "picks/ui/BoreholeForm.h"
#include "picks/ui/Cube3DForm.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/PlotSettings.h"
#include "state/HeaderTitles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <cmath>

namespace {

// Ties the object name and caption of a free-ASCII check box to the object name of the label that
// shows its column place. The constructor creates both widgets of a column from one entry, so box
// and label share the same index.
struct FreeAsciiControlNames {
    const char* box;
    const char* caption;
    const char* place;
};
// In layout order (FreeAsciiColumn).
const FreeAsciiControlNames FreeAsciiNames[16] = {
    {"TraceNumber", "trace number", "PlaceTraceNumber"},
    {"ShotX", "shot x-pos", "PlaceShotX"},
    {"ShotY", "shot y-pos", "PlaceShotY"},
    {"ShotZ", "shot z-pos", "PlaceShotZ"},
    {"RecX", "rec. x-pos", "PlaceRecX"},
    {"RecY", "rec. y-pos", "PlaceRecY"},
    {"RecZ", "rec. z-pos", "PlaceRecZ"},
    {"traveltimes", "travel times", "PlaceTravelTimes"},
    {"amplitudes", "amplitudes", "PlaceAmplitudes"},
    {"depths", "depths", "Placedepths"},
    {"originalfilenames", "original filenames", "Placeoriginalfilenames"},
    {"Profiledirection", "profile distance", "PlaceProfiledirection"},
    {"ProfileConstant", "profile constant", "PlaceProfileConstant"},
    {"pickcodes", "pick codes", "PlacePickcodes"},
    {"velocities", "velocities", "PlaceVelocities"},
    {"elevations", "elevations", "Placeelevations"},
};

// The value of a number field, unless it is empty or "-" (then `given` is false); a text that
// is no number throws ConversionError.
double FieldValue(const QLineEdit* edit, bool& given)
{
    const std::string text = EditText(edit);
    // Callers need given to tell a blank field from a typed 0: in SaveButtonClick a blank layer
    // number leaves the header value alone, while "0" overwrites it.
    given = !IsIncompleteNumberText(text);
    if (!given) return 0.0;
    double v = 0.0;
    StrToDoubleVar(text, v);
    return v;
}

// Replaces a blank or "-" field by the caller's value. Text that is no number still throws
// ConversionError from FieldValue, so the caller has to be ready for it.
double FieldValueOr(const QLineEdit* edit, double otherwise)
{
    bool given = false;
    const double v = FieldValue(edit, given);
    return given ? v : otherwise;
}

// Packs a label and its field into one widget, so that a grid or form cell can hold the pair. The
// layout makes both children of the new widget, which the parent owns; the zero margins keep the
// pair aligned with neighbouring cells, and the stretch of 1 gives spare width to the field.
QWidget* Row(QWidget* parent, QLabel* label, QWidget* field)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(label);
    l->addWidget(field, 1);
    return w;
}

} // namespace

// Creates the controls, sets their start values, and connects signals last, so that handlers do
// not run while widgets they touch are still null. The calls after the connections bring enabled
// states and PickSaveValues in line with the start values.
TPickSave::TPickSave(QWidget* parent) : QDialog(parent)
{
    setObjectName("PickSave");
    setWindowTitle("save picks");
    auto* main = new QHBoxLayout(this);

    // --- control panel ---
    ControlPanel = new QWidget(this);
    ControlPanel->setObjectName("ControlPanel");
    auto* cp = new QVBoxLayout(ControlPanel);
    // The order of these captions is the format numbering: ItemIndex is compared directly with the
    // PickSave... constants. Inserting or moving a caption without changing the constants would
    // make a choice run another format's branch.
    FormatGroup = NewRadioGroup(ControlPanel, "FormatGroup", "FormatGroup",
                                {"Quodax Win", "ASCII-free format", "ASCII kml file", "ASCII-colums", "ASCII-2D tomography",
                                 "ASCII-3D tomography", "GeoTomCG", "ASCII-pick difference", "K+S", "K+S Migration"});
    FormatGroup->SetItemIndex(0);
    FileNameLabel = NewLabel(ControlPanel, "FileNameLabel", "filename: ");
    FileNameEdit = NewLineEdit(ControlPanel, "FileNameEdit");
    FileNameEdit->setToolTip("enter the file name without extension for saving the picks");
    AutomaticName = NewCheckBox(ControlPanel, "AutomaticName", "automatic name");
    SaveButton = NewButton(ControlPanel, "SaveButton", "save");
    CancelButton = NewButton(ControlPanel, "CancelButton", "cancel/close");
    BackupFile = NewCheckBox(ControlPanel, "BackupFile", "backup file");
    BackupFile->setToolTip("if activated an additional pickfile with the name ???_backup.pck will be created");
    AutoSaveCheck = NewCheckBox(ControlPanel, "AutoSaveCheck", "automatic save");
    // Holds the two formats AutomaticSave can write. It stays hidden until AutoSaveCheck is
    // ticked; both boxes may be ticked, and then two files are written in one go.
    AutoSavePanel = new QWidget(ControlPanel);
    AutoSavePanel->setObjectName("AutoSavePanel");
    auto* ap = new QVBoxLayout(AutoSavePanel);
    AutoSaveZozozoRin = NewCheckBox(AutoSavePanel, "AutoSaveZozozoRin", "Quodax Win");
    AutoSaveAsciiColumns = NewCheckBox(AutoSavePanel, "AutoSaveAsciiColumns", "ASCII-columns");
    ap->addWidget(AutoSaveZozozoRin);
    ap->addWidget(AutoSaveAsciiColumns);
    AutoSavePanel->hide();
    CloseAfterSaving = NewCheckBox(ControlPanel, "CloseAfterSaving", "close after save");
    SetOutputPath = NewButton(ControlPanel, "SetOutputPath", "path");
    // This label is also the storage for the output folder: OutputPath reads its text back. The
    // caption "outputpath" is a placeholder until FormatGroupClick or SetOutputPathClick puts a
    // folder there.
    KsMigOutputPath = NewLabel(ControlPanel, "KsMigOutputPath", "outputpath");
    SetOutputPath->hide();
    KsMigOutputPath->hide();
    // The list order is the order from top to bottom. The hidden widgets are added too, so they
    // appear at their proper place as soon as a format shows them.
    for (QWidget* w : std::initializer_list<QWidget*>{FormatGroup, FileNameLabel, FileNameEdit, AutomaticName, SaveButton,
                                                      CancelButton, BackupFile, AutoSaveCheck, AutoSavePanel,
                                                      CloseAfterSaving, SetOutputPath, KsMigOutputPath})
        cp->addWidget(w);
    cp->addStretch(1);
    main->addWidget(ControlPanel);

    // --- option area ---
    auto* area = new QWidget(this);
    // The option groups are stacked in one column, and hidden ones take up no room.
    // ShowFormatControls can therefore swap groups without rebuilding the layout.
    auto* ol = new QVBoxLayout(area);
    main->addWidget(area, 1);

    QuodaxGroupBox = NewGroupBox(area, "QuodaxGroupBox", "ZozozoRin/QuodaxDos");
    {
        auto* f = new QFormLayout(QuodaxGroupBox);
        GlobalCodeEdit = NewLineEdit(QuodaxGroupBox, "GlobalCodeEdit");
        GlobalCodeEdit->setToolTip("enter a global code the characterization of the picked phase");
        LayerNumberEdit = NewLineEdit(QuodaxGroupBox, "LayerNumberEdit");
        LayerNumberEdit->setToolTip("enter the number of the picked layer or phase ");
        MeanVelocityEdit = NewLineEdit(QuodaxGroupBox, "MeanVelocityEdit");
        MeanVelocityEdit->setToolTip(
            "enter the mean or layer velocity above the picked phase for a subsequent depth conversion");
        CheckForShotReceiversPositions =
            NewCheckBox(QuodaxGroupBox, "CheckForShotReceiversPositions", "check source/receivers positions", true);
        CheckForShotReceiversPositions->setToolTip(
            "If activated the source/receiver positions of each pick are updated from the actual profile");
        SaveOnlyPicksWithActualCode =
            NewCheckBox(QuodaxGroupBox, "SaveOnlyPicksWithActualCode", "save only picks with actual code");
        OldFormat = NewCheckBox(QuodaxGroupBox, "OldFormat", "old format (up to ver. 7.5)");
        f->addRow("global code:", GlobalCodeEdit);
        f->addRow("layer number:", LayerNumberEdit);
        f->addRow("mean (layer) velocity:", MeanVelocityEdit);
        f->addRow(CheckForShotReceiversPositions);
        f->addRow(SaveOnlyPicksWithActualCode);
        f->addRow(OldFormat);
    }
    ol->addWidget(QuodaxGroupBox);

    AsciiPanel = new QWidget(area);
    AsciiPanel->setObjectName("AsciiPanel");
    {
        auto* g = new QGridLayout(AsciiPanel);
        NthPick = NewLabel(AsciiPanel, "NthPick", "n. pick: ");
        NThPickEdit = NewSpinEdit(AsciiPanel, "NThPickEdit", 1, 999, 1);
        NThPickEdit->setToolTip("enter the value n - every n. pick will be output");
        VelocityLabel = NewLabel(AsciiPanel, "VelocityLabel", "v[m/ns]:");
        VelocityEdit = NewLineEdit(AsciiPanel, "VelocityEdit");
        ExportSeveralPickFiles =
            NewCheckBox(AsciiPanel, "ExportSeveralPickFiles", "export several exist.picks into 1 ASCII-file");
        ExportSeveralPickFiles->setToolTip("activate this option if you want to export several existing pickfiles into "
                                           "1 ASCII-file incl. xyz-coordinates");
        // Lies inside AsciiPanel but is hidden and shown by itself, because the column and
        // difference formats use the panel without a choice of separator.
        SeparatorGroupBox = NewRadioGroup(AsciiPanel, "SeparatorGroupBox", "Separator", {"Tab", "Blank", "Comma"}, 3);
        SeparatorGroupBox->SetItemIndex(0);
        g->addWidget(NthPick, 0, 0);
        g->addWidget(NThPickEdit, 0, 1);
        g->addWidget(VelocityLabel, 0, 2);
        g->addWidget(VelocityEdit, 0, 3);
        g->addWidget(ExportSeveralPickFiles, 1, 0, 1, 4);
        g->addWidget(SeparatorGroupBox, 2, 0, 1, 4);
    }
    ol->addWidget(AsciiPanel);

    ColumsGroupBox = NewGroupBox(area, "ColumsGroupBox", "ColumsGroupBox");
    {
        auto* g = new QGridLayout(ColumsGroupBox);
        CheckTraceNumber = NewCheckBox(ColumsGroupBox, "CheckTraceNumber", "trace number");
        CheckTraceNumber->setToolTip("if activated the tracenumber will be written out within the first column");
        CheckDepths = NewCheckBox(ColumsGroupBox, "CheckDepths", "depths");
        CheckDepths->setToolTip("if activated the depths calculated on the given velocity are written out");
        CheckAmplitudes = NewCheckBox(ColumsGroupBox, "CheckAmplitudes", "amplitudes");
        CheckXYZReccoordinates = NewCheckBox(ColumsGroupBox, "CheckXYZReccoordinates", "xyz-rec.coordinates");
        CheckXYZShotReccoordinates = NewCheckBox(ColumsGroupBox, "CheckXYZShotReccoordinates", "xyz-shot/rec.coord.");
        CheckTimes = NewCheckBox(ColumsGroupBox, "CheckTimes", "acquisition times");
        CheckTimes->setToolTip("if activated the times stored in the individual traceheaders are written out");
        CheckPickCodes = NewCheckBox(ColumsGroupBox, "CheckPickCodes", "pick codes");
        CheckDataFileName = NewCheckBox(ColumsGroupBox, "CheckDataFileName", "original datafilename");
        ExchangeDirAndConst = NewCheckBox(ColumsGroupBox, "ExchangeDirAndConst", "profileconst. - > 1.column");
        ExchangeDirAndConst->setToolTip("if activated the profileconstant is written out on the 1. column");
        CheckAngles = NewCheckBox(ColumsGroupBox, "CheckAngles", "angles");
        UsePickVelocitiesAsciiColums = NewCheckBox(ColumsGroupBox, "UsePickVelocitiesAsciiColums", "use pick velocities");
        // The array order gives the grid order, two boxes to a row: index 3
        // (CheckXYZReccoordinates) lands in row 1, column 1. The eleven boxes fill rows 0 to 5,
        // with the last one alone in its row.
        const QCheckBox* boxes[] = {CheckTraceNumber, CheckDepths, CheckAmplitudes, CheckXYZReccoordinates,
                                    CheckXYZShotReccoordinates, CheckTimes, CheckPickCodes, CheckDataFileName,
                                    ExchangeDirAndConst, CheckAngles, UsePickVelocitiesAsciiColums};
        int k = 0;
        // The comma operator finishes addWidget before k is raised, so both grid coordinates come
        // from the same k. The const_cast only undoes the const of the array above; the widgets
        // themselves are not const.
        for (const QCheckBox* b : boxes) g->addWidget(const_cast<QCheckBox*>(b), k / 2, k % 2), ++k;
    }
    ol->addWidget(ColumsGroupBox);

    Ascii_FreeFormat_GroupBox = NewGroupBox(area, "Ascii_FreeFormat_GroupBox", "Ascii_FreeFormat_GroupBox");
    {
        auto* g = new QGridLayout(Ascii_FreeFormat_GroupBox);
        // Sixteen columns are laid out as two blocks of eight rows, each a box with its label to
        // the right. Column 9 goes to row 1, with the box in grid column 2 and the label in grid
        // column 3. Rows 0 to 7 are then full, which is why the controls below start at row 8.
        for (int c = 0; c < 16; ++c) {
            FreeAsciiBoxes[std::size_t(c)] =
                NewCheckBox(Ascii_FreeFormat_GroupBox, FreeAsciiNames[c].box, FreeAsciiNames[c].caption);
            FreeAsciiPlaceLabels[std::size_t(c)] = NewLabel(Ascii_FreeFormat_GroupBox, FreeAsciiNames[c].place, "place 0");
            // A place is shown for chosen columns only; RefreshFreeAsciiControls sets the real
            // number and the visibility.
            FreeAsciiPlaceLabels[std::size_t(c)]->hide();
            g->addWidget(FreeAsciiBoxes[std::size_t(c)], c % 8, (c / 8) * 2);
            g->addWidget(FreeAsciiPlaceLabels[std::size_t(c)], c % 8, (c / 8) * 2 + 1);
        }
        UsePickVelocities = NewCheckBox(Ascii_FreeFormat_GroupBox, "UsePickVelocities", "use pick velocities");
        UsePickVelocities->setToolTip("if activated the depths are calculated using the velocities stored within the picks");
        UseTraceHeaderElevations =
            NewCheckBox(Ascii_FreeFormat_GroupBox, "UseTraceHeaderElevations", "apply ind. pick elevations", true);
        UseTraceHeaderElevations->setToolTip("if activated the elevations of the picks are determined from the "
                                             "difference of the pick z-coordinates and the picked traveltimes "
                                             "converted in depths");
        ElevationReferenceLabel = NewLabel(Ascii_FreeFormat_GroupBox, "ElevationReferenceLabel", "reference level:");
        ElevationReferenceEdit = NewLineEdit(Ascii_FreeFormat_GroupBox, "ElevationReferenceEdit", "0");
        ElevationReferenceEdit->setToolTip("enter the overall reference level for the elevations of the picks");
        ResetFreeAsciiFormat = NewButton(Ascii_FreeFormat_GroupBox, "ResetFreeAsciiFormat", "reset");
        SaveAsciiFreeParameters = new QToolButton(Ascii_FreeFormat_GroupBox);
        SaveAsciiFreeParameters->setObjectName("SaveAsciiFreeParameters");
        SaveAsciiFreeParameters->setText("save");
        SaveAsciiFreeParameters->setToolTip("save actual free_Ascii settings");
        GetAsciiFreeParameters = new QToolButton(Ascii_FreeFormat_GroupBox);
        GetAsciiFreeParameters->setObjectName("GetAsciiFreeParameters");
        GetAsciiFreeParameters->setText("load");
        GetAsciiFreeParameters->setToolTip("load 3D-cube parameters from disk");
        g->addWidget(UsePickVelocities, 8, 0, 1, 2);
        g->addWidget(UseTraceHeaderElevations, 8, 2, 1, 2);
        g->addWidget(ElevationReferenceLabel, 9, 0);
        g->addWidget(ElevationReferenceEdit, 9, 1);
        g->addWidget(ResetFreeAsciiFormat, 9, 2);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(SaveAsciiFreeParameters);
        buttons->addWidget(GetAsciiFreeParameters);
        g->addLayout(buttons, 9, 3);
    }
    ol->addWidget(Ascii_FreeFormat_GroupBox);

    TomographyGroupBox = NewGroupBox(area, "TomographyGroupBox", "TomographyGroupBox");
    {
        auto* v = new QVBoxLayout(TomographyGroupBox);
        TomographyGroup = NewRadioGroup(TomographyGroupBox, "TomographyGroup", "TomographyGroup",
                                        {"traveltimes", "amplitudes"});
        TomographyGroup->SetItemIndex(0);
        ExportSeveralPickFiles1 =
            NewCheckBox(TomographyGroupBox, "ExportSeveralPickFiles1", "export several existing picks into 1 ASCII-file");
        TomoUseYAsZCoord = NewCheckBox(TomographyGroupBox, "TomoUseYAsZCoord", "store y on z-coord");
        v->addWidget(TomographyGroup);
        v->addWidget(ExportSeveralPickFiles1);
        v->addWidget(TomoUseYAsZCoord);
    }
    ol->addWidget(TomographyGroupBox);

    KMLGroupBox = NewGroupBox(area, "KMLGroupBox", "KMLGroupBox");
    {
        auto* g = new QGridLayout(KMLGroupBox);
        KMLLatitudeCoordinate = NewRadioGroup(KMLGroupBox, "KMLLatitudeCoordinate", "latitude", {"x-coord", "y-coord"});
        KMLLatitudeCoordinate->SetItemIndex(0);
        KMLLatitudeCoordinate->setToolTip("specifies where the latitude has been stored during importing gps coordinates");
        KMLUtmToDegreeConversion = NewCheckBox(KMLGroupBox, "KMLUtmToDegreeConversion", "UtmToDegree");
        KMLUtmToDegreeZoneCombo = new QComboBox(KMLGroupBox);
        KMLUtmToDegreeZoneCombo->setObjectName("KMLUtmToDegreeZoneCombo");
        KMLUtmToDegreeZoneCombo->setEditable(true);
        // Adds a north and a south entry per zone, 120 in total. The number is padded to two
        // digits, so zone 7 gives "utm07n" and "utm07s".
        for (int zone = 1; zone <= 60; ++zone) {
            const QString number = QString("%1").arg(zone, 2, 10, QChar('0'));
            KMLUtmToDegreeZoneCombo->addItem("utm" + number + "n");
            KMLUtmToDegreeZoneCombo->addItem("utm" + number + "s");
        }
        // No entry is chosen at first, and the text "zone" stands for that state. SaveButtonClick
        // compares with exactly this word before it converts coordinates, so the two places must
        // be changed together.
        KMLUtmToDegreeZoneCombo->setCurrentIndex(-1);
        KMLUtmToDegreeZoneCombo->setEditText("zone");
        KLMIconSize = NewSpinEdit(KMLGroupBox, "KLMIconSize", 1, 10, 5);
        // A plain text field, unlike the spin boxes around it, so its content is converted at save
        // time: a blank field gives 0 and text that is no number stops the save with a message.
        KMLNthPick = NewLineEdit(KMLGroupBox, "KMLNthPick", "1");
        KMLMinMaxMedValue = NewCheckBox(KMLGroupBox, "KMLMinMaxMedValue", "min./max values");
        auto* waypoints = NewGroupBox(KMLGroupBox, "KMLWaypointGroup", "show distancies");
        auto* wl = new QGridLayout(waypoints);
        KMLCoordinateWaypoints =
            NewRadioGroup(waypoints, "KMLCoordinateWaypoints", "KMLCoordinateWaypoints", {"no", "distancies", "traceno's"});
        KMLCoordinateWaypoints->SetItemIndex(0);
        KMLViewPicksWithCoordinates = NewCheckBox(waypoints, "KMLViewPicksWithCoordinates", "view picks", true);
        KMLNthKMLPickLabel = NewLabel(waypoints, "KMLNthKMLPickLabel", "n. KML pick: ");
        KMLNthKMLPickEdit = NewSpinEdit(waypoints, "KMLNthKMLPickEdit", 1, 1000, 1);
        KMLCoordinateWaypointsStyle =
            NewRadioGroup(waypoints, "KMLCoordinateWaypointsStyle", "style", {"pushbins", "only value"});
        KMLCoordinateWaypointsStyle->SetItemIndex(0);
        KMLWaypointsDecimalPlaces = NewSpinEdit(waypoints, "KMLWaypointsDecimalPlaces", 0, 10, 0);
        wl->addWidget(KMLCoordinateWaypoints, 0, 0, 3, 1);
        wl->addWidget(KMLViewPicksWithCoordinates, 0, 1, 1, 2);
        wl->addWidget(KMLNthKMLPickLabel, 1, 1);
        wl->addWidget(KMLNthKMLPickEdit, 1, 2);
        wl->addWidget(KMLCoordinateWaypointsStyle, 2, 1, 1, 2);
        wl->addWidget(NewLabel(waypoints, "KMLWaypointsDecimalLabel", "decimal places"), 3, 1);
        wl->addWidget(KMLWaypointsDecimalPlaces, 3, 2);
        auto* depth = NewGroupBox(KMLGroupBox, "KMLDepthGroup", "depth output");
        auto* dl = new QGridLayout(depth);
        // The index has a meaning beyond this group: KMLDepthsClick treats 2 as elevations, so the
        // order of the captions is fixed. The start value 1 is depths.
        KMLDepths = NewRadioGroup(depth, "KMLDepths", "KMLDepths", {"times", "depths", "elevations"});
        KMLDepths->SetItemIndex(1);
        KLMVelocityLabel = NewLabel(depth, "KLMVelocityLabel", "v[m/ns]:");
        KMLVelocity = NewLineEdit(depth, "KMLVelocity");
        UsePickVelocitiesAsciiKml = NewCheckBox(depth, "UsePickVelocitiesAsciiKml", "use pick velocities");
        KMLElevationReferenceLabel = NewLabel(depth, "KMLElevationReferenceLabel", "overall reference level:");
        KMLElevationReferenceEdit = NewLineEdit(depth, "KMLElevationReferenceEdit", "0");
        KMLUseTraceHeaderElevations =
            NewCheckBox(depth, "KMLUseTraceHeaderElevations", "apply individual pick elevations", true);
        dl->addWidget(KMLDepths, 0, 0, 4, 1);
        dl->addWidget(KLMVelocityLabel, 0, 1);
        dl->addWidget(KMLVelocity, 0, 2);
        dl->addWidget(UsePickVelocitiesAsciiKml, 1, 1, 1, 2);
        dl->addWidget(KMLElevationReferenceLabel, 2, 1);
        dl->addWidget(KMLElevationReferenceEdit, 2, 2);
        dl->addWidget(KMLUseTraceHeaderElevations, 3, 1, 1, 2);
        g->addWidget(KMLLatitudeCoordinate, 0, 0, 2, 1);
        g->addWidget(KMLUtmToDegreeConversion, 0, 1);
        g->addWidget(KMLUtmToDegreeZoneCombo, 0, 2);
        g->addWidget(Row(KMLGroupBox, NewLabel(KMLGroupBox, "KLMIconSizeLabel", "icon size"), KLMIconSize), 1, 1);
        g->addWidget(Row(KMLGroupBox, NewLabel(KMLGroupBox, "KMLNthPickLabel", "n. pick: "), KMLNthPick), 1, 2);
        g->addWidget(KMLMinMaxMedValue, 2, 0);
        g->addWidget(waypoints, 3, 0, 1, 3);
        g->addWidget(depth, 4, 0, 1, 3);
    }
    ol->addWidget(KMLGroupBox);

    KSGroupBox = NewGroupBox(area, "KSGroupBox", "KSGroupBox");
    {
        auto* f = new QFormLayout(KSGroupBox);
        KS1ONREdit = NewLineEdit(KSGroupBox, "KS1ONREdit");
        KS1ONREdit->setToolTip("enter the Object number");
        LuftTriggerung = NewCheckBox(KSGroupBox, "LuftTriggerung", "Lufttriggerung");
        KS1VelocityEdit = NewLineEdit(KSGroupBox, "KS1VelocityEdit");
        KS1VelocityEdit->setToolTip("enter the velocity in the given velocity dimension");
        KS1RichtungEdit = NewLineEdit(KSGroupBox, "KS1RichtungEdit");
        AmplitudeClassEdit = NewLineEdit(KSGroupBox, "AmplitudeClassEdit");
        ReferenceAmpEdit = NewLineEdit(KSGroupBox, "ReferenceAmpEdit");
        f->addRow("ONR:", KS1ONREdit);
        f->addRow(LuftTriggerung);
        f->addRow("v[m/ns]:", KS1VelocityEdit);
        f->addRow("Richt.,Pos.", KS1RichtungEdit);
        f->addRow("Amplitudenklasse", AmplitudeClassEdit);
        f->addRow("Referenzampliude", ReferenceAmpEdit);
    }
    ol->addWidget(KSGroupBox);

    KSMigGroupBox = NewGroupBox(area, "KSMigGroupBox", "KSMigrationGroupBox");
    {
        auto* f = new QFormLayout(KSMigGroupBox);
        KS2VelocityEdit = NewLineEdit(KSMigGroupBox, "KS2VelocityEdit");
        // Row 0 serves as the heading and rows 1 to 400 hold one code step each. FillAngleGrid,
        // GridAngles and the load and mark buttons all count on this shift by one against
        // MigrationAngles.
        KS2AngleStringGrid = new QTableWidget(401, 2, KSMigGroupBox);
        KS2AngleStringGrid->setObjectName("KS2AngleStringGrid");
        KS2AngleStringGrid->setMinimumHeight(160);
        SpinEdit1 = NewSpinEdit(KSMigGroupBox, "SpinEdit1", 1, 10, 1);
        SpinEdit3 = NewSpinEdit(KSMigGroupBox, "SpinEdit3", 0, 10000, 0);
        SpinEdit4 = NewSpinEdit(KSMigGroupBox, "SpinEdit4", 0, 9999, 9999);
        SpinEdit5 = NewSpinEdit(KSMigGroupBox, "SpinEdit5", -1000000, 1000000, 0);
        SpinEdit5->setToolTip("enter an extrapolation range in both directions in meter");
        SpinEdit2 = NewSpinEdit(KSMigGroupBox, "SpinEdit2", 0, 500, 2);
        SpinEdit2->setToolTip("enter the max. number of traces for the start and end pick");
        SpinEdit8 = NewSpinEdit(KSMigGroupBox, "SpinEdit8", 1, 100, 1);
        CheckBox1 = NewCheckBox(KSMigGroupBox, "CheckBox1", "stop.crit.2");
        SpinEdit6 = NewSpinEdit(KSMigGroupBox, "SpinEdit6", 1, 1000, 3);
        SpinEdit6->setToolTip("enter the number of traces with identical migrated pick");
        KSAllcode = NewCheckBox(KSMigGroupBox, "KSAllcode", "all codes");
        KSAllcode->setToolTip("if activated all codes are migrated independently");
        KSProjection = NewCheckBox(KSMigGroupBox, "KSProjection", "projection");
        KSSwitchAngles = NewCheckBox(KSMigGroupBox, "KSSwitchAngles", "switch angles");
        KSSwitchAngles->setToolTip("if activated the angles will be switched by 360-act angle");
        KSUseRotationAroundZ = NewCheckBox(KSMigGroupBox, "KSUseRotationAroundZ", "use z-rotation", true);
        KS3DView = NewCheckBox(KSMigGroupBox, "KS3DView", "3DView");
        KS3DView->setToolTip("if activated a 3D-view of the borehole and the migrated reflections is given");
        KS2LoadAngles = NewButton(KSMigGroupBox, "KS2LoadAngles", "load");
        KS2SaveAngles = NewButton(KSMigGroupBox, "KS2SaveAngles", "save");
        KS2ResetAngles = NewButton(KSMigGroupBox, "KS2ResetAngles", "reset");
        KS2ActualizeAngleColors = NewButton(KSMigGroupBox, "KS2ActualizeAngleColors", "mark");
        f->addRow("v[m/ns]:", KS2VelocityEdit);
        f->addRow("resolution", SpinEdit1);
        f->addRow("min.code", SpinEdit3);
        f->addRow("max.code", SpinEdit4);
        f->addRow("extrapol.:", SpinEdit5);
        // The form row has two cells, so the labelled SpinEdit2 takes the place of the row label
        // and SpinEdit8 the field. StoreMigrationSettings stores them as two separate settings.
        f->addRow(Row(KSMigGroupBox, NewLabel(KSMigGroupBox, "StopCrit1Label", "stop.crit.1"), SpinEdit2), SpinEdit8);
        f->addRow(CheckBox1, SpinEdit6);
        f->addRow(KSAllcode, KSProjection);
        f->addRow(KSSwitchAngles, KSUseRotationAroundZ);
        f->addRow(KS3DView);
        auto* buttons = new QHBoxLayout;
        for (QPushButton* b : {KS2LoadAngles, KS2SaveAngles, KS2ResetAngles, KS2ActualizeAngleColors}) buttons->addWidget(b);
        f->addRow(buttons);
        f->addRow(KS2AngleStringGrid);
    }
    ol->addWidget(KSMigGroupBox);

    // The result list stays hidden until a writer hands a file to ShowTextFileInListBox;
    // ExitListBox1Click empties and hides it again.
    ListBox1 = new QListWidget(area);
    ListBox1->setObjectName("ListBox1");
    ExitListBox1 = NewButton(area, "ExitListBox1", "close");
    ListBox1->hide();
    ExitListBox1->hide();
    ol->addWidget(ListBox1, 1);
    ol->addWidget(ExitListBox1);
    ol->addStretch(1);

    // FormCreate.
    AmplitudeClassCount = 9;
    ReferenceAmplitude = 2048.0f;
    // A newly built dialog starts with all directions at 0. This has to come before FillAngleGrid
    // below, which prints these values into the grid.
    MigrationAngles.fill(0);
    CloseAfterSaving->setChecked(CloseAfterSavingFlag);
    // Makes this the dialog that other code reaches through PickSave. The destructor takes the
    // registration back, provided that no other dialog has replaced it by then.
    PickSave = this;
    PickSaveDialogExists = true;
    // Lets other code change PickSaveFileNameText and have the field follow. The lambda holds
    // this, so it must not outlive the dialog; the destructor clears it.
    PickSaveFileNameChanged = [this] { SetEditText(FileNameEdit, PickSaveFileNameText); };
    HideOptionArea();
    // Loads the boxes from FreeAsciiChecked before TraceNumberClick runs further down. That
    // handler copies the boxes back into FreeAsciiChecked, so without this step the fresh,
    // unticked boxes would wipe a layout chosen earlier.
    RefreshFreeAsciiControls();
    FillAngleGrid();

    // The connections here wrap their slots in OnOwnProfile with this dialog. The handlers work on
    // globals such as SlotFileName and MainPicks, so a new connection should be wrapped in the
    // same way.
    connect(FormatGroup, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { FormatGroupClick(); }));
    // PickSaveFileNameText follows every change of the field, typed or set by code, so FormShow
    // can bring the name back. It is stored before the check for an existing file.
    connect(FileNameEdit, &QLineEdit::textChanged, this, OnOwnProfile(this, [this] {
        PickSaveFileNameText = EditText(FileNameEdit);
        FileNameEditChange();
    }));
    connect(AutomaticName, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { AutomaticNameClick(); }));
    connect(SetOutputPath, &QPushButton::clicked, this, OnOwnProfile(this, [this] { SetOutputPathClick(); }));
    connect(SaveButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { SaveButtonClick(SaveButton); }));
    // The dialog names the pick file of its window's file: when that window loads another file,
    // it names that file's (a name kept from the file shown before would write the new file's
    // picks over the old file's).
    FollowWindowFile(this, [this] {
        ProposeNameFor(SlotFileName[1]);
        return true;
    });
    connect(CancelButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { CancelButtonClick(); }));
    connect(ExitListBox1, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ExitListBox1Click(); }));
    connect(AutoSaveCheck, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { AutoSaveCheckClick(); }));
    connect(CloseAfterSaving, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { CloseAfterSavingClick(); }));
    connect(ExportSeveralPickFiles, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { ExportSeveralPickFilesClick(); }));
    connect(ExportSeveralPickFiles1, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { ExportSeveralPickFilesClick(); }));
    // The three coordinate and time boxes use clicked, which a setChecked call does not emit.
    // Their handlers can thus change one another's boxes without calling each other in a circle.
    connect(CheckXYZShotReccoordinates, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { CheckXYZShotReccoordinatesClick(); }));
    connect(CheckXYZReccoordinates, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { CheckXYZReccoordinatesClick(); }));
    connect(CheckTimes, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { CheckTimesClick(); }));
    connect(KMLCoordinateWaypoints, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { KMLCoordinateWaypointsClick(); }));
    connect(KMLDepths, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { KMLDepthsClick(); }));
    connect(KMLUseTraceHeaderElevations, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { KMLUseTraceHeaderElevationsClick(); }));
    for (QCheckBox* box : FreeAsciiBoxes) connect(box, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { TraceNumberClick(); }));
    connect(UseTraceHeaderElevations, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { TraceNumberClick(); }));
    connect(ResetFreeAsciiFormat, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ResetFreeAsciiFormatClick(); }));
    connect(SaveAsciiFreeParameters, &QToolButton::clicked, this, OnOwnProfile(this, [this] { SaveAsciiFreeParametersClick(); }));
    connect(GetAsciiFreeParameters, &QToolButton::clicked, this, OnOwnProfile(this, [this] { GetAsciiFreeParametersClick(); }));
    // The separator goes straight into FreeAsciiSeparatorIndex and is not part of PickSaveValues.
    // RefreshFreeAsciiControls reads it from there again.
    connect(SeparatorGroupBox, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [](int i) { FreeAsciiSeparatorIndex = i; }));
    connect(OldFormat, &QCheckBox::toggled, this, OnOwnProfile(this, [](bool on) { PickSaveOldFormatChecked = on; }));
    connect(KS2LoadAngles, &QPushButton::clicked, this, OnOwnProfile(this, [this] { KS2LoadAnglesClick(); }));
    connect(KS2SaveAngles, &QPushButton::clicked, this, OnOwnProfile(this, [this] { KS2SaveAnglesClick(); }));
    connect(KS2ResetAngles, &QPushButton::clicked, this, OnOwnProfile(this, [this] { KS2ResetAnglesClick(); }));
    connect(KS2ActualizeAngleColors, &QPushButton::clicked, this, OnOwnProfile(this, [this] { KS2ActualizeAngleColorsClick(); }));
    // The values the writers read follow the controls.
    auto store = [this] { StoreControlValues(false); };
    // These boxes, like the groups, spin boxes and edits below, feed PickSaveValues. A control
    // whose value is added to StoreControlValues also belongs in one of these lists, or the stored
    // value lags behind until something else triggers the store.
    for (QCheckBox* box : {KMLUtmToDegreeConversion, KMLMinMaxMedValue, KMLViewPicksWithCoordinates,
                           UsePickVelocitiesAsciiKml, KMLUseTraceHeaderElevations, ExchangeDirAndConst,
                           UsePickVelocitiesAsciiColums, UsePickVelocities, UseTraceHeaderElevations})
        connect(box, &QCheckBox::toggled, this, OnOwnProfile(this, store));
    // KMLCoordinateWaypoints and KMLDepths now have two slots on the same signal. Qt calls them in
    // the order of connection, so the enabled states change first and the values are stored
    // afterwards.
    for (TRadioGroup* group : {KMLLatitudeCoordinate, KMLCoordinateWaypoints, KMLCoordinateWaypointsStyle, KMLDepths})
        connect(group, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, store));
    for (QSpinBox* spin : {KLMIconSize, KMLNthKMLPickEdit, KMLWaypointsDecimalPlaces})
        connect(spin, &QSpinBox::valueChanged, this, OnOwnProfile(this, store));
    // textChanged fires at each keystroke, so half-typed numbers reach StoreControlValues. That is
    // why the store lambda passes strict as false.
    for (QLineEdit* edit : {KMLVelocity, KMLElevationReferenceEdit, ElevationReferenceEdit})
        connect(edit, &QLineEdit::textChanged, this, OnOwnProfile(this, store));
    // currentTextChanged covers both a zone picked from the list and one typed into the editable
    // box.
    connect(KMLUtmToDegreeZoneCombo, &QComboBox::currentTextChanged, this, OnOwnProfile(this, store));
    // No signal has come yet for the start values, so the handlers are called by hand to set which
    // fields are enabled.
    KMLCoordinateWaypointsClick();
    KMLDepthsClick();
    TraceNumberClick();
    StoreControlValues(false);
    // Centres the dialog on the free area of its screen. With an area of 1920 by 1040 at the
    // origin and a dialog of 800 by 600, the centres are (959, 519) and (399, 299), so the dialog
    // moves to (560, 220).
    move(screen()->availableGeometry().center() - rect().center());
}

TPickSave::~TPickSave()
{
    // A dialog built later may have registered itself in the meantime. Clearing the globals
    // without this test would cut off that living dialog.
    if (PickSave == this) {
        PickSave = nullptr;
        PickSaveDialogExists = false;
        // The stored lambda refers to this dialog, so a call after destruction would touch freed
        // widgets.
        PickSaveFileNameChanged = nullptr;
    }
}

// Refills the fields through FormShow when the dialog is shown, since the picks, the file and the
// velocity unit may have changed while it was hidden.
void TPickSave::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TPickSave::closeEvent(QCloseEvent* event)
{
    // The name field and its label are enabled again here, as in FormatGroupClick, so the next
    // opening starts with a usable field.
    FileNameEdit->setEnabled(true);
    FileNameLabel->setEnabled(true);
    // The 3D view and the borehole view are opened by RunKsMigration, so they are closed along
    // with the dialog while that format is chosen. Either may be missing, hence the null tests.
    if (FormatGroup->ItemIndex() == PickSaveKsMigration) {
        if (Cube3DForm) Cube3DForm->close();
        if (BoreholeForm) BoreholeForm->close();
    }
    QDialog::closeEvent(event);
}

// isVisibleTo answers whether the option would be visible once the dialog itself is, so the result
// is also right while the dialog is hidden. Plain isVisible would then be false for every option.
bool TPickSave::OptionShown(const QWidget* w) const { return w->isVisibleTo(this); }

std::string TPickSave::OutputPath() const { return QStringToAnsi(KsMigOutputPath->text()); }

// Proposes a name once per data file. Being called again for the same file, or for none, changes
// nothing, so a name the user typed for that file survives; a different file replaces it.
void TPickSave::ProposeNameFor(const std::string& dataFile)
{
    if (dataFile.empty() || dataFile == proposedFor_) return;
    proposedFor_ = dataFile;
    // The name the dialog shows again when it opens next (FormShow) is this one too, never that
    // of the file proposed before.
    PickSaveFileNameText = AutomaticPickFileName(dataFile);
    SetEditText(FileNameEdit, PickSaveFileNameText);
}

void TPickSave::SetAutomaticName() { SetEditText(FileNameEdit, AutomaticPickFileName(SlotFileName[1])); }

// Clears the option area so that ShowFormatControls can start from nothing. SeparatorGroupBox is
// listed besides its parent AsciiPanel because a child keeps its own hidden flag: showing the
// panel alone leaves the separator hidden, as the column format needs.
void TPickSave::HideOptionArea()
{
    for (QWidget* w : std::initializer_list<QWidget*>{QuodaxGroupBox, AsciiPanel, ColumsGroupBox, Ascii_FreeFormat_GroupBox,
                                                      TomographyGroupBox, KMLGroupBox, KSGroupBox, KSMigGroupBox,
                                                      SeparatorGroupBox, BackupFile, KsMigOutputPath, SetOutputPath})
        w->hide();
}

// Shows what one format needs and hides nothing outside the tomography box, so HideOptionArea has
// to run first. Otherwise the groups of the format chosen before would stay on screen.
void TPickSave::ShowFormatControls(int format)
{
    switch (format) {
    case PickSaveQuodaxWin:
        QuodaxGroupBox->show(), BackupFile->show();
        break;
    case PickSaveFreeAscii:
        AsciiPanel->show(), Ascii_FreeFormat_GroupBox->show(), SeparatorGroupBox->show();
        break;
    case PickSaveKml: KMLGroupBox->show(); break;
    case PickSaveColumns: ColumsGroupBox->show(), AsciiPanel->show(); break;
    case PickSaveTomography2D:
    case PickSaveTomography3D:
        TomographyGroupBox->show(), ExportSeveralPickFiles1->show();
        // The 2D, 3D and GeoTom formats share one box, and its inner controls are not touched by
        // HideOptionArea. Both branches therefore set the state of all three controls; leaving one
        // out would carry over the state of the other branch.
        TomographyGroup->hide(), TomoUseYAsZCoord->hide();
        break;
    case PickSaveGeoTom:
        TomographyGroupBox->show(), TomographyGroup->show(), TomoUseYAsZCoord->show();
        ExportSeveralPickFiles1->hide();
        break;
    case PickSaveDifference:
        AsciiPanel->show(), ColumsGroupBox->show(), KsMigOutputPath->show(), SetOutputPath->show();
        break;
    case PickSaveKs: KSGroupBox->show(); break;
    case PickSaveKsMigration: KSMigGroupBox->show(), KsMigOutputPath->show(), SetOutputPath->show(); break;
    default: break;
    }
}

// Brings the dialog up to date at each showing. Layer number, mean velocity, global code and the
// K+S fields are overwritten from the current header and settings, so edits to them that were not
// saved do not survive a new showing.
void TPickSave::FormShow()
{
    // With the automatic name switched on, the name is derived afresh from the current file.
    // Otherwise the last stored name returns, but an empty stored name leaves the field as it is.
    if (AutomaticName->isChecked()) SetAutomaticName();
    else if (!PickSaveFileNameText.empty() && EditText(FileNameEdit) != PickSaveFileNameText)
        SetEditText(FileNameEdit, PickSaveFileNameText);
    // An empty unit text falls back to "m/ns". With a unit of "km/s" the labels read "v[km/s]:".
    const QString velocityLabel = "v[" + AnsiToQString(VelocityUnitText.empty() ? "m/ns" : VelocityUnitText) + "]:";
    VelocityLabel->setText(velocityLabel);
    KLMVelocityLabel->setText(velocityLabel);
    HideOptionArea();
    CheckForShotReceiversPositions->setEnabled(true);
    KMLLatitudeCoordinate->SetItemIndex(LatitudeCoordinateChoice);
    // With this position source the check against the profile is switched off and locked, so
    // SaveButtonClick skips AdjustPicksToData. The box was enabled again just above, so that the
    // lock ends once the source changes.
    if (PickPositionSource == 1) {
        CheckForShotReceiversPositions->setChecked(false);
        CheckForShotReceiversPositions->setEnabled(false);
    }
    ShowFormatControls(FormatGroup->ItemIndex());
    const PickFileHeader& h = MainPicks.Header;
    SetEditText(LayerNumberEdit, GeneralNumberText(double(h.LayerNumber), 7));
    SetEditText(MeanVelocityEdit, GeneralNumberText(double(h.MeanVelocity), 7));
    SetEditText(GlobalCodeEdit, h.GlobalCode.Get());
    // Filled only while blank, so a velocity the user typed outlasts closing and reopening. The
    // same holds for the kml velocity below.
    if (VelocityEdit->text().isEmpty()) SetEditText(VelocityEdit, GeneralNumberText(double(PlotVelocity), 7));
    if (KMLVelocity->text().isEmpty()) SetEditText(KMLVelocity, GeneralNumberText(double(PlotVelocity), 7));
    SetEditText(KS1RichtungEdit, h.GlobalCode.Get());
    SetEditText(KS1VelocityEdit, GeneralNumberText(double(h.MeanVelocity), 7));
    SetEditText(KS2VelocityEdit, GeneralNumberText(double(h.MeanVelocity), 7));
    SetEditText(AmplitudeClassEdit, GeneralNumberText(double(AmplitudeClassCount), 7));
    SetEditText(ReferenceAmpEdit, GeneralNumberText(double(ReferenceAmplitude), 7));
    SetEditText(KS1ONREdit, ObjectNumberOfDataFile(SlotFileName[1]));
    // Comes after the option groups are set, since the enabled state of the column options depends
    // on the format and on the export box.
    UpdateColumnOptions();
    FileNameEditChange();
}

// Rebuilds the option area for the new format. It ends with the file check, because the same name
// can belong to a different output file in another format.
void TPickSave::FormatGroupClick()
{
    FileNameEdit->setEnabled(true);
    FileNameLabel->setEnabled(true);
    HideOptionArea();
    const int format = FormatGroup->ItemIndex();
    ShowFormatControls(format);
    if (format == PickSaveKml) KMLDepthsClick();
    if (format == PickSaveDifference || format == PickSaveKsMigration) {
        // Must exist before ProjectPath is called, so that the folder is that of this window's
        // file. It does its work by its lifetime, although the variable is not used again.
        const ProjectOfDataFile project(SlotFileName[1]);
        // Choosing one of these two formats sets the folder anew, which replaces a folder picked
        // earlier with the path button.
        KsMigOutputPath->setText(AnsiToQString(ProjectPath("ASCII", "", true)));
    }
    if (format == PickSaveKsMigration) FillAngleGrid();
    FileNameEditChange();
    UpdateColumnOptions();
}

// Tells the user beforehand that a save would meet an existing file; it does not prevent the save.
// An empty name counts as not existing. It runs at each change of the name, and again after a save
// or a change of format.
void TPickSave::FileNameEditChange()
{
    const std::string name = EditText(FileNameEdit);
    // Sets the project for the path worked out in the next line, so it has to stay above it.
    const ProjectOfDataFile project(SlotFileName[1]);
    const bool exists = !name.empty() && FileCanBeOpened(PickSaveOutputFile(FormatGroup->ItemIndex(), name, OutputPath()));
    FileNameLabel->setText(exists ? "filename: - file already exists" : "filename:");
}

void TPickSave::AutomaticNameClick()
{
    if (AutomaticName->isChecked()) SetAutomaticName();
}

// Uses a save dialog to choose a folder: nothing is written here. Only the directory of the chosen
// file goes into the path label, while its name passes through AutomaticPickFileName into the name
// field. Cancelling gives an empty list and changes nothing.
void TPickSave::SetOutputPathClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.initialDirectory = OutputPath();
    const std::string name = EditText(FileNameEdit);
    if (!name.empty()) request.initialFileName = FolderFile(OutputPath(), name);
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return;
    KsMigOutputPath->setText(AnsiToQString(ExtractDirectory(chosen.front(), true)));
    SetEditText(FileNameEdit, AutomaticPickFileName(chosen.front()));
}

void TPickSave::CancelButtonClick() { close(); }

// Puts the result list away. For the formats up to the pick difference the dialog closes too; for
// the two K+S formats it stays open for another run.
void TPickSave::ExitListBox1Click()
{
    ListBox1->clear();
    ListBox1->hide();
    ExitListBox1->hide();
    if (FormatGroup->ItemIndex() <= PickSaveDifference) close();
}

void TPickSave::AutoSaveCheckClick() { AutoSavePanel->setVisible(AutoSaveCheck->isChecked()); }

void TPickSave::CloseAfterSavingClick() { CloseAfterSavingFlag = CloseAfterSaving->isChecked(); }

void TPickSave::ExportSeveralPickFilesClick() { UpdateColumnOptions(); }

// Shot/receiver and receiver coordinates exclude each other. Acquisition times need the
// shot/receiver form, so while CheckTimes is ticked, a click that unticks this box is undone at
// once. That line has to come first, as the second one acts on the corrected state.
void TPickSave::CheckXYZShotReccoordinatesClick()
{
    if (CheckTimes->isChecked()) CheckXYZShotReccoordinates->setChecked(true);
    if (CheckXYZShotReccoordinates->isChecked()) CheckXYZReccoordinates->setChecked(false);
}

void TPickSave::CheckXYZReccoordinatesClick()
{
    if (CheckXYZReccoordinates->isChecked()) CheckXYZShotReccoordinates->setChecked(false);
}

void TPickSave::CheckTimesClick()
{
    // Unticking the times leaves the coordinate choice as it is.
    if (!CheckTimes->isChecked()) return;
    CheckXYZShotReccoordinates->setChecked(true);
    // Called by hand because setChecked emits no clicked signal. Without the call the receiver box
    // could stay ticked beside the shot/receiver box.
    CheckXYZShotReccoordinatesClick();
}

// Index 0 means no waypoints, so the controls for their spacing and style are locked. The number
// of decimal places stays editable for any choice.
void TPickSave::KMLCoordinateWaypointsClick()
{
    const bool on = KMLCoordinateWaypoints->ItemIndex() >= 1;
    for (QWidget* w : std::initializer_list<QWidget*>{KMLViewPicksWithCoordinates, KMLNthKMLPickLabel, KMLNthKMLPickEdit,
                                                      KMLCoordinateWaypointsStyle})
        w->setEnabled(on);
}

// The reference level matters only for elevations that do not come from the picks themselves. With
// index 2 and individual elevations unticked, the reference field opens; with index 2 and the box
// ticked, or with index 0 or 1, it is locked.
void TPickSave::KMLDepthsClick()
{
    const bool elevations = KMLDepths->ItemIndex() == 2;
    KMLUseTraceHeaderElevations->setEnabled(elevations);
    const bool reference = elevations && !KMLUseTraceHeaderElevations->isChecked();
    KMLElevationReferenceLabel->setEnabled(reference);
    KMLElevationReferenceEdit->setEnabled(reference);
}

void TPickSave::KMLUseTraceHeaderElevationsClick() { KMLDepthsClick(); }

// Recomputes the enabled states from the format, the export box and ThreeComponentMode, so it must
// be called whenever the format or the export box changes. Locked boxes keep their ticks, and a
// reader of such a box has to allow for that.
void TPickSave::UpdateColumnOptions()
{
    const int format = FormatGroup->ItemIndex();
    // False only in the column format with several pick files. In that case the coordinate boxes,
    // the automatic name and the times are locked; in any other case they are free, apart from the
    // times, which the difference format locks too.
    const bool A = format != PickSaveColumns || !ExportSeveralPickFiles->isChecked();
    CheckXYZReccoordinates->setEnabled(A);
    CheckXYZShotReccoordinates->setEnabled(A);
    AutomaticName->setEnabled(A);
    CheckTimes->setEnabled(A && format != PickSaveDifference);
    const bool notDifference = format != PickSaveDifference;
    for (QWidget* w : std::initializer_list<QWidget*>{NThPickEdit, NthPick, CheckDepths, CheckAmplitudes, CheckPickCodes,
                                                      ExportSeveralPickFiles})
        w->setEnabled(notDifference);
    CheckAngles->setEnabled(format == PickSaveColumns && !ExportSeveralPickFiles->isChecked() && ThreeComponentMode);
}

// --- free-ASCII layout -------------------------------------------------------------------

void TPickSave::RefreshFreeAsciiControls()
{
    for (std::size_t c = 0; c < 16; ++c) {
        // Blocks the signals of this box until the end of the loop pass, so that showing the
        // stored state is not taken for a change by the user.
        QSignalBlocker block(FreeAsciiBoxes[c]);
        FreeAsciiBoxes[c]->setChecked(FreeAsciiChecked[c]);
        FreeAsciiPlaceLabels[c]->setText(QString("place %1").arg(FreeAsciiPlaces[c]));
        FreeAsciiPlaceLabels[c]->setVisible(FreeAsciiChecked[c]);
    }
    // Without the block, setting the index could call the handler that writes
    // FreeAsciiSeparatorIndex.
    QSignalBlocker block(SeparatorGroupBox);
    SeparatorGroupBox->SetItemIndex(FreeAsciiSeparatorIndex);
}

// Takes a click on any free-ASCII box: the boxes go into FreeAsciiChecked, the places are
// renumbered if wanted, and the result is written back to the controls. The refresh has to follow
// the renumbering, or the labels would show the old places.
void TPickSave::TraceNumberClick()
{
    for (std::size_t c = 0; c < 16; ++c) FreeAsciiChecked[c] = FreeAsciiBoxes[c]->isChecked();
    if (FreeAsciiRenumber) RenumberFreeAsciiColumns();
    RefreshFreeAsciiControls();
    // The elevation options make sense only if the elevation column is written, and the reference
    // level only if the individual elevations are off. This mirrors what KMLDepthsClick does for
    // kml.
    const bool elevations = FreeAsciiChecked[FreeAsciiElevations];
    UseTraceHeaderElevations->setEnabled(elevations);
    const bool reference = elevations && !UseTraceHeaderElevations->isChecked();
    ElevationReferenceLabel->setEnabled(reference);
    ElevationReferenceEdit->setEnabled(reference);
    StoreControlValues(false);
}

void TPickSave::ResetFreeAsciiFormatClick()
{
    ResetFreeAsciiLayout();
    RefreshFreeAsciiControls();
}

void TPickSave::SaveAsciiFreeParametersClick() { SaveFreeAsciiLayout(); }

void TPickSave::GetAsciiFreeParametersClick()
{
    // The order of the three calls matters. Loading changes the stored layout, the refresh carries
    // it into the boxes, and TraceNumberClick then reads the boxes back. Without the refresh in
    // between, the old ticks would overwrite the layout just loaded.
    LoadFreeAsciiLayout();
    RefreshFreeAsciiControls();
    TraceNumberClick();
}

// Formats one pick of MainPicks as a line in the current free-ASCII layout. The text is returned;
// nothing is written to a file here.
std::string TPickSave::SavePicksOnFreeAsciiFormat(int PickIndex, float ProfileConstant, float Velocity,
                                                  const std::string& FileName) const
{
    return FreeAsciiPickLine(MainPicks.Pick(PickIndex), ProfileConstant, Velocity, FileName);
}

// --- values and the save -----------------------------------------------------------------

void TPickSave::StoreControlValues(bool strict)
{
    // Copies the controls into the set the writers read. Values are assigned one after another, so
    // if strict lets an error out at a number field, the values before it are already stored and
    // those after it keep their old content.
    PickSaveValueSet& S = PickSaveValues;
    // A blank field stores 0, whereas text such as "12x" leaves the target at its last value. With
    // strict the error goes on to the caller, which lets SaveButtonClick refuse the save rather
    // than use that older value.
    auto number = [strict](const QLineEdit* edit, float& target) {
        try {
            target = static_cast<float>(FieldValueOr(edit, 0.0));
        } catch (const ConversionError&) {
            if (strict) throw;
        }
    };
    S.KMLDepths = KMLDepths->ItemIndex();
    number(KMLVelocity, S.KMLVelocity);
    S.UsePickVelocitiesAsciiKml = UsePickVelocitiesAsciiKml->isChecked();
    S.KMLUseTraceHeaderElevations = KMLUseTraceHeaderElevations->isChecked();
    number(KMLElevationReferenceEdit, S.KMLElevationReference);
    S.KMLLatitudeCoordinate = KMLLatitudeCoordinate->ItemIndex();
    S.KMLUtmToDegreeConversion = KMLUtmToDegreeConversion->isChecked();
    S.KMLUtmToDegreeZone = QStringToAnsi(KMLUtmToDegreeZoneCombo->currentText());
    S.KLMIconSize = KLMIconSize->value();
    S.KMLCoordinateWaypoints = KMLCoordinateWaypoints->ItemIndex();
    S.KMLNthKMLPickEdit = KMLNthKMLPickEdit->value();
    S.KMLWaypointsDecimalPlaces = KMLWaypointsDecimalPlaces->value();
    S.KMLCoordinateWaypointsStyle = KMLCoordinateWaypointsStyle->ItemIndex();
    S.KMLViewPicksWithCoordinates = KMLViewPicksWithCoordinates->isChecked();
    S.KMLMinMaxMedValue = KMLMinMaxMedValue->isChecked();
    S.ExchangeDirAndConst = ExchangeDirAndConst->isChecked();
    S.UsePickVelocitiesAsciiColums = UsePickVelocitiesAsciiColums->isChecked();
    S.UsePickVelocities = UsePickVelocities->isChecked();
    S.UseTraceHeaderElevations = UseTraceHeaderElevations->isChecked();
    // The reference level stays 0 for the texts "", "-", "." and ",".
    number(ElevationReferenceEdit, S.ElevationReference);
}

// Runs a save from start to end: convert fields, confirm an empty set, fill the header, then write
// in the branch of the format. Sender tells a click on the save button from an automatic save. A
// return inside the switch skips the closing steps below it.
void TPickSave::SaveButtonClick(QObject* Sender)
{
    // The picks and file of the window that opened the dialog.
    const ProfileEntry opener(this);
    // The picks of the primary data file go into its project, whichever project the main window
    // has loaded from since.
    const ProjectOfDataFile project(SlotFileName[1]);
    // AutoSaveZozozoRin serves as the mark of an automatic save. AutomaticSave passes it for both
    // of its formats, so this test does not depend on the format being written.
    const bool automatic = Sender == AutoSaveZozozoRin;
    const int format = FormatGroup->ItemIndex();
    // Every number field the save reads is converted before anything is written.
    bool layerGiven = false, meanGiven = false, velocityGiven = false, kmlNthGiven = false;
    bool ks1Given = false, classGiven = false, referenceGiven = false, ks2Given = false;
    double layer = 0, mean = 0, velocity = 0, kmlNth = 0, ks1Velocity = 0, classes = 0, reference = 0, ks2Velocity = 0;
    // A bad number ends the save here, before a file or the pick header is changed. The K+S fields
    // are converted only for their own formats, so bad text in one of those hidden fields does not
    // block other saves; the four fields above them are converted for every format.
    try {
        StoreControlValues(true);
        layer = FieldValue(LayerNumberEdit, layerGiven);
        mean = FieldValue(MeanVelocityEdit, meanGiven);
        velocity = FieldValue(VelocityEdit, velocityGiven);
        kmlNth = FieldValue(KMLNthPick, kmlNthGiven);
        if (format == PickSaveKs) {
            ks1Velocity = FieldValue(KS1VelocityEdit, ks1Given);
            classes = FieldValue(AmplitudeClassEdit, classGiven);
            reference = FieldValue(ReferenceAmpEdit, referenceGiven);
        }
        if (format == PickSaveKsMigration) ks2Velocity = FieldValue(KS2VelocityEdit, ks2Given);
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return;
    }

    // The ASCII exports may take several pick files chosen on disk in place of the window's picks.
    const bool asciiExport = format != PickSaveQuodaxWin && format != PickSaveKml && format != PickSaveKs &&
                             format != PickSaveKsMigration;
    // Two boxes offer this choice: ExportSeveralPickFiles for free ASCII and columns,
    // ExportSeveralPickFiles1 for the tomography exports. The difference format takes no list of
    // files.
    bool several = false;
    if (format == PickSaveFreeAscii || format == PickSaveColumns) several = ExportSeveralPickFiles->isChecked();
    else if (asciiExport && format != PickSaveDifference) several = ExportSeveralPickFiles1->isChecked();
    // Without picks the user is told, and an empty pick file is written only when wanted (the
    // picks of the file were all deleted).
    if (MainPicks.Count() == 0 && format != PickSaveKsMigration && !several &&
        ShowMessageDialog(MessageKind::Confirmation, "no picks to save - save an empty pick file nevertheless?",
                          mbYes | mbNo) != mbYes)
        return;

    if (!SlotFileName[1].empty()) ReadHeaderOfDataFile(SlotFileName[1]);
    // A reference, so the fields set below stay in MainPicks after the save and FormShow displays
    // them next time. They also stay when a later step is cancelled, such as the choice of several
    // files.
    PickFileHeader& h = MainPicks.Header;
    // Rounds to the nearest whole number, with halves going to the even one in the default
    // rounding mode: 2.5 becomes 2 and 3.5 becomes 4. A blank field keeps the layer number already
    // in the header.
    if (layerGiven) h.LayerNumber = static_cast<std::int32_t>(std::nearbyint(layer));
    if (meanGiven) h.MeanVelocity = static_cast<float>(mean);
    h.ShotReceiverDistance = ShotReceiverDistance;
    // Unlike the layer number and the velocity, a blank code field is stored and clears the code
    // in the header.
    h.GlobalCode.Set(EditText(GlobalCodeEdit));
    h.DistanceDimension.Set(DistanceDimension);
    h.TimeDimension.Set(TimeDimension);
    h.DataFileName.Set(ExtractUpperFileName(SlotFileName[1]));
    h.PickColour = static_cast<std::int32_t>(PickColor);
    h.PickCount = MainPicks.Count();
    h.Field113 = 0;

    // An automatic save fills gaps in the header instead of asking. With a positive PlotVelocity
    // and a layer number of at least 1, the warning in the pick file branch is not shown. The test
    // !(x > 0) also catches a velocity that is not a number.
    if (automatic) {
        if (!(h.MeanVelocity > 0.0f)) h.MeanVelocity = PlotVelocity;
        if (h.LayerNumber < 1) h.LayerNumber = 1;
        if (format == PickSaveColumns) ExportSeveralPickFiles->setChecked(false);
        SetAutomaticName();
    }
    // Read after SetAutomaticName, so that an automatic save uses the derived name and not the one
    // shown before.
    const std::string name = EditText(FileNameEdit);
    // Starts as true, so a branch that leaves without writing counts as failed and the dialog
    // stays open.
    bool error = true;

    switch (format) {
    case PickSaveQuodaxWin: {
        // For these data types a missing layer velocity or number is accepted without a warning.
        // For the others the warning only informs, and the save goes on.
        const bool typed = DataType == 1 || DataType == 2 || DataType == 3 || DataType == 5 || DataType == 6;
        if (!typed && (!(h.MeanVelocity > 0.0f) || h.LayerNumber < 1))
            ShowMessageDialog(MessageKind::Warning,
                              "no layer velocity or layer number entered - saving will be done nevertheless", mbOK);
        // Done before picks are copied into CodePicks below, so that a save of a single code also
        // gets the adjusted positions. It needs a data file and at least one pick, since the range
        // passed runs from 1 to the pick count.
        if (CheckForShotReceiversPositions->isChecked() && !SlotFileName[1].empty() && MainPicks.Count() > 0) {
            PickAdjustment adjust;
            adjust.Mode = -1;
            AdjustPicksToData(SlotFileName[1], MainPicks, 1, MainPicks.Count(), adjust, PickRedraw{});
        }
        PickSet* set = &MainPicks;
        // Gathers the picks of the current code in a second set and leaves MainPicks as it is.
        // With codes 1, 2, 2 and the current code 2, two picks are written. The header is copied
        // as well, because the writer gets nothing but this set.
        if (SaveOnlyPicksWithActualCode->isChecked()) {
            CodePicks.Clear();
            CodePicks.Header = MainPicks.Header;
            for (const PickRecord& p : MainPicks.Records)
                if (p.PickCode == CurrentPickCode) CodePicks.Add(p);
            set = &CodePicks;
        }
        // An empty set would replace the picks of an existing file by none.
        if (const std::string file = PickFilePath(name); set->Count() == 0 && !file.empty() && !ProjectDirectory.empty() && PathExists(file)) {
            ShowErrorOK("no picks to save - " + file + " keeps the picks it holds");
            break;
        }
        WritePickFile(*set, error, name);
        // The backup is written only after the main file succeeded. The name loses its extension
        // first, so "line1.pck" gives "line1_backup". It reports through the same flag, so a
        // failed backup also keeps the dialog open.
        if (!error && BackupFile->isChecked()) {
            std::string backup = name;
            RemoveExtension(backup);
            WritePickFile(*set, error, backup + "_backup");
        }
        break;
    }
    case PickSaveKml: {
        // The count is rounded like the layer number; a blank field hands 0 to the writer.
        const int n = kmlNthGiven ? static_cast<int>(std::nearbyint(kmlNth)) : 0;
        // The comparison is with the start text set in the constructor, which means that no zone
        // has been chosen. The return leaves before anything is written.
        if (KMLUtmToDegreeConversion->isChecked() && KMLUtmToDegreeZoneCombo->currentText() == "zone") {
            ShowErrorAbort("no valid UTM-zone chosen");
            return;
        }
        // A typed zone that is none of the list would leave the positions unconverted.
        if (KMLUtmToDegreeConversion->isChecked() && RefusedUnlistedBoxText(KMLUtmToDegreeZoneCombo, "UTM zone")) return;
        WritePicksKml(MainPicks, error, name, n);
        break;
    }
    case PickSaveKs: {
        float v = ks1Given ? static_cast<float>(ks1Velocity) : 0.0f;
        // Blank fields keep the class count and the reference amplitude last used. The velocity
        // above is different: a blank field there passes 0 to the writer.
        if (classGiven) AmplitudeClassCount = static_cast<int>(std::nearbyint(classes));
        if (referenceGiven) ReferenceAmplitude = static_cast<float>(reference);
        WritePicksKsp(MainPicks, error, name, SlotFileName[1], TraceHeaderDistances, v, EditText(KS1RichtungEdit),
                      EditText(KS1ONREdit), LuftTriggerung->isChecked(),
                      [this](const std::string& file) { ShowTextFileInListBox(file, ListBox1, ExitListBox1); });
        break;
    }
    case PickSaveKsMigration:
        // RunKsMigration checks the file name again by itself and keeps the dialog open, so the
        // steps after the switch are left out.
        RunKsMigration(name, ks2Velocity, ks2Given);
        return;
    default: { // the ASCII exports
        // A hint about later use of the file; the export goes on with the dimension as it is.
        if ((format == PickSaveTomography2D || format == PickSaveTomography3D) && DistanceDimension != "METER" &&
            DistanceDimension != "FOOT")
            ShowMessageDialog(MessageKind::Warning,
                              "distance dimension must be METER OR FOOT for a subsequent tomography", mbOK);
        int fileCount = 0;
        if (several) {
            FileDialogRequest request;
            request.kind = FileDialogKind::OpenMany;
            request.title = "open several pick files for export to ASCII";
            request.initialDirectory = ProjectPath("LINEDATA");
            request.filter = "pick files|*.PCK";
            std::vector<std::string> chosen = ShowFileDialog(request);
            // Cancelling the choice of files ends the save without an export.
            if (chosen.empty()) return;
            if (chosen.size() > std::size_t(PickFileNameTableSize)) {
                ShowErrorAbort("max.number of datafiles of " + std::to_string(PickFileNameTableSize) + " reached");
                chosen.resize(std::size_t(PickFileNameTableSize));
            }
            // Sorted by full path before the names are taken out, so the export does not depend on
            // the order in which the files were clicked.
            std::sort(chosen.begin(), chosen.end());
            // The table is rebuilt at each export, so names from an earlier choice cannot remain.
            // The export receives the number of entries as FileCount, which stays 0 when the
            // window's own picks are written.
            PickFileNameTable.clear();
            for (const std::string& f : chosen) PickFileNameTable.push_back(ExtractUpperFileName(f));
            fileCount = static_cast<int>(PickFileNameTable.size());
        }
        AsciiPickExport E;
        E.Name = name;
        E.DataFile = SlotFileName[1];
        E.Depths = CheckDepths->isChecked();
        E.Amplitudes = CheckAmplitudes->isChecked();
        E.ReceiverCoordinates = CheckXYZReccoordinates->isChecked();
        E.ShotReceiverCoordinates = CheckXYZShotReccoordinates->isChecked();
        E.AcquisitionTimes = CheckTimes->isChecked();
        E.PickCodes = CheckPickCodes->isChecked();
        E.DataFileNames = CheckDataFileName->isChecked();
        // UpdateColumnOptions locks this box without removing its tick. Testing the enabled state
        // as well keeps angles out of the export when the format, the choice of several files or
        // the component mode rules them out.
        E.Angles = CheckAngles->isChecked() && CheckAngles->isEnabled();
        E.TraceNumbers = CheckTraceNumber->isChecked();
        E.ProfileConstant = static_cast<float>(ProfilePosition3);
        E.Velocity = velocityGiven ? static_cast<float>(velocity) : 0.0f;
        E.TomographyValue = TomographyGroup->ItemIndex();
        E.Format = format;
        E.NthPick = NThPickEdit->value();
        E.FileCount = fileCount;
        E.SeveralFiles = several;
        E.YOnZ = TomoUseYAsZCoord->isChecked();
        E.OutputPath = OutputPath();
        // The callback uses the list and button of this dialog through this, so it is meant for
        // calls during the export and must not be kept beyond the dialog's life.
        E.ShowResult = [this](const std::string& file) { ShowTextFileInListBox(file, ListBox1, ExitListBox1); };
        ExportPicksAscii(MainPicks, error, E);
        break;
    }
    }
    // The file just written now exists, so the label above the name field has to be checked again.
    FileNameEditChange();
    // Only the formats up to kml close the dialog after a successful save. The later ones stay
    // open, so that a result shown in the list can still be read.
    if (!error && CloseAfterSaving->isChecked() && format <= PickSaveKml) close();
}

// --- K+S migration ---------------------------------------------------------------------------

std::string TPickSave::AngleFileName() const { return FolderFile(OutputPath(), EditText(FileNameEdit) + ".KSA"); }

// Writes the heading and the 400 code rows from MigrationAngles. Edits in the grid that were not
// taken over are lost, and marks in the code column disappear. The table owns its items, and
// setItem deletes the one it replaces, so repeated calls do not leak.
void TPickSave::FillAngleGrid()
{
    // Each column takes half the width less a small margin, but at least 10 pixels, since the grid
    // may still be very narrow when the constructor calls this.
    KS2AngleStringGrid->setColumnWidth(0, std::max(10, (KS2AngleStringGrid->width() - 10) / 2));
    KS2AngleStringGrid->setColumnWidth(1, std::max(10, (KS2AngleStringGrid->width() - 10) / 2));
    KS2AngleStringGrid->setRowCount(401);
    KS2AngleStringGrid->setItem(0, 0, new QTableWidgetItem("code"));
    KS2AngleStringGrid->setItem(0, 1, new QTableWidgetItem(QString::fromLatin1("angle \xB0")));
    for (int k = 1; k <= 400; ++k) {
        // The codes go in steps of 25: row 1 stands for code 0, row 2 for 25 and row 400 for 9975.
        // The angle of row k is at index k - 1.
        KS2AngleStringGrid->setItem(k, 0, new QTableWidgetItem(QString::number((k - 1) * 25)));
        KS2AngleStringGrid->setItem(k, 1, new QTableWidgetItem(QString::number(MigrationAngles[std::size_t(k - 1)])));
    }
}

// Reads the angles as they stand in the grid and leaves MigrationAngles unchanged; RunKsMigration
// takes the result over. An empty cell or text that is no number gives 0, and fractions are
// rounded, so 44.6 becomes 45.
std::array<int, 400> TPickSave::GridAngles() const
{
    std::array<int, 400> angles{};
    for (int k = 1; k <= 400; ++k) {
        const QTableWidgetItem* item = KS2AngleStringGrid->item(k, 1);
        double v = 0.0;
        if (item && TryTextToFloat(QStringToAnsi(item->text()), DecimalSeparator, v))
            angles[std::size_t(k - 1)] = static_cast<int>(std::nearbyint(v));
    }
    return angles;
}

// Saves what the grid shows, including edits that have not yet reached MigrationAngles.
void TPickSave::KS2SaveAnglesClick() { SaveMigrationAngles(AngleFileName(), GridAngles()); }

// Loads a file chosen by the user, starting from the name that belongs to the current file name
// field. Cancelling leaves the angles and the grid as they were.
void TPickSave::KS2LoadAnglesClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.initialDirectory = OutputPath();
    request.filter = "Migrationsrichtung (*.ksa)|*.ksa";
    request.initialFileName = AngleFileName();
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return;
    const int lines = LoadMigrationAngles(chosen.front());
    // Updates just the rows the file supplied; the rest of the grid keeps its text. Row k again
    // shows the angle at index k - 1.
    for (int k = 1; k <= lines; ++k)
        KS2AngleStringGrid->setItem(k, 1, new QTableWidgetItem(QString::number(MigrationAngles[std::size_t(k - 1)])));
}

void TPickSave::KS2ResetAnglesClick()
{
    // The array has to be cleared first, because FillAngleGrid takes the angles for the grid from
    // it.
    MigrationAngles.fill(0);
    FillAngleGrid();
}

// Marks rows in the code column with "! " according to the codes found in the picks. The marks are
// plain text and are not kept up to date: the button must be pressed again after the picks change.
// GridAngles reads the second column only, so marks do not affect the angles.
void TPickSave::KS2ActualizeAngleColorsClick()
{
    for (int k = 1; k <= 400; ++k) {
        const int low = (k - 1) * 25;
        bool found = false;
        for (const PickRecord& p : MainPicks.Records) {
            // Negative pick codes are compared by their size, so -50 counts like 50.
            const int c = std::abs(int(p.PickCode));
            if (c >= low && c <= low + 99) {
                found = true;
                break;
            }
        }
        KS2AngleStringGrid->setItem(k, 0, new QTableWidgetItem((found ? "! " : "") + QString::number(low)));
    }
}

// Copies the migration controls into the shared settings just before a run; until then, changes in
// the dialog have no effect on them. The projection box is missing here because it is passed to
// MigratePicksKs as an argument, and the 3D view box because it only matters afterwards.
void TPickSave::StoreMigrationSettings()
{
    KsMigrationSettings& S = KsMigration;
    S.Resolution = SpinEdit1->value();
    S.MinCode = SpinEdit3->value();
    S.MaxCode = SpinEdit4->value();
    S.Extrapolation = SpinEdit5->value();
    S.StopCriterion1 = SpinEdit2->value();
    S.StartEndPicks = SpinEdit8->value();
    S.StopCriterion2 = CheckBox1->isChecked();
    S.StopFactor2 = SpinEdit6->value();
    S.AllCodes = KSAllcode->isChecked();
    S.SwitchAngles = KSSwitchAngles->isChecked();
    S.UseZRotation = KSUseRotationAroundZ->isChecked();
}

// Checks everything it needs before it writes: the user's consent, a positive velocity and a
// borehole line. Only then are the angle file and the settings stored and the migration started.
// The optional 3D view and the borehole view come last, as they follow the migration.
void TPickSave::RunKsMigration(const std::string& name, double velocity, bool velocityGiven)
{
    if (ShowMessageDialog(MessageKind::Confirmation, "you want to do a migration with the actual direction settings?",
                          mbYes | mbNo) != mbYes)
        return;
    const float v = velocityGiven ? static_cast<float>(velocity) : 0.0f;
    // A blank velocity field has become 0 above and is refused here too. Written with !, the test
    // also stops a value that is not a number.
    if (!(v > 0.0f)) {
        ShowErrorOK("velocity <= 0");
        return;
    }
    // Edits in the grid take effect at this point, even if the run is broken off below for want of
    // a borehole line.
    const std::array<int, 400> angles = GridAngles();
    MigrationAngles = angles;
    // The analysis window, whose option keeps the borehole line, never exists here: the line is asked for.
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.initialDirectory = ProjectDirectory;
    const std::vector<std::string> chosen = ShowFileDialog(request);
    // Cancelling the dialog keeps the line chosen in an earlier run, so it can be used again
    // without another choice. The run stops only if there has been no line at all.
    if (!chosen.empty()) BoreholeLineFileName = chosen.front();
    if (BoreholeLineFileName.empty()) {
        ShowErrorAbort("no borehole line loaded");
        return;
    }
    // Stores the angles beside the results under the name in the field, so that the directions
    // used can be loaded again later.
    SaveMigrationAngles(AngleFileName(), angles);
    StoreMigrationSettings();
    bool error = true;
    MigratePicksKs(MainPicks, error, name, OutputPath(), SlotFileName[1], TraceHeaderDistances, v,
                   KSProjection->isChecked(),
                   [this](const std::string& file) { ShowTextFileInListBox(file, ListBox1, ExitListBox1); });
    FileNameEditChange();
    const std::string ksz = FolderFile(OutputPath(), name + ".KSZ");
    // The view needs the .KSZ file, so it is opened only if that file is in the output folder
    // under this name.
    if (KS3DView->isChecked() && std::filesystem::exists(ksz)) {
        if (!Cube3DForm) {
            // The pointer is used here for the attribute only. The code below works with
            // Cube3DForm and so depends on the form registering itself there when it is built.
            // WA_DeleteOnClose makes closing the form destroy it.
            auto* cube = new TCube3DForm(this);
            cube->setAttribute(Qt::WA_DeleteOnClose);
        }
        // Set before the form is shown, so that the form does not appear in the mode of an earlier
        // view.
        CubeViewMode = 5;
        ShowDialogFor(Cube3DForm, this);
        KsMigrationFileName = ksz;
        Cube3DForm->PlotXYZCoordinatesOfBoreholeANDKSMigData(ProjectDirectory + "/ASCII/emrbohr.txt", ksz);
    }
    ShowBoreholeView(this, 1);
}

// Saves the picks under the automatic name if the option is on and the user agrees, then empties
// the set. Both formats may be written in one call, the pick file first; the format group is left
// on the last one written.
void TPickSave::AutomaticSave()
{
    if (AutoSaveCheck->isChecked() &&
        ShowMessageDialog(MessageKind::Confirmation, "do you wish to save the actual picks using the automatic filename?",
                          mbYes | mbNo) == mbYes) {
        // Ticking the box by code does not emit clicked, so AutomaticNameClick does not run. The
        // name itself is set in SaveButtonClick, which knows from its sender that the save is
        // automatic.
        AutomaticName->setChecked(true);
        if (AutoSaveZozozoRin->isChecked()) {
            // The format has to be chosen before the call, because SaveButtonClick reads it from
            // the group.
            FormatGroup->SetItemIndex(PickSaveQuodaxWin);
            SaveButtonClick(AutoSaveZozozoRin);
        }
        if (AutoSaveAsciiColumns->isChecked()) {
            FormatGroup->SetItemIndex(PickSaveColumns);
            SaveButtonClick(AutoSaveZozozoRin);
        }
    }
    // Runs in every case, also when the option is off, the user declines or a save fails. A caller
    // must not count on the picks afterwards.
    MainPicks.Clear();
}
