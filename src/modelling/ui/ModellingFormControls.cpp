// The controls of the modelling window: the top panel, the menus, the images with their
// scroll bars and the three option columns, each under its name and in its design state.

#include "modelling/ui/ModellingForm.h"

#include "display/ui/DialogControls.h"
#include "display/ui/DIBPaintBox.h"
#include "display/ui/FormHelpers.h"
#include "modelling/ModelTypeTables.h"
#include "modelling/ui/ModellingControls.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Width in pixels given to the edits made by FormRows::Edit and by the edit lambda in
// BuildTopPanel, so their boxes line up whatever the text in them. FileNameEdit sets its own width
// instead.
constexpr int EditWidth = 62;
// Fixed width in pixels of the stack of option columns. A vertical scroll bar of a column is taken
// out of this width, so a row whose label and edit need more than the remainder makes the column
// scroll sideways.
constexpr int OptionColumnWidth = 300;

// Speed-button groups: the buttons of one group release each other.
enum SpeedGroup { ColumnGroup = 1, ZoomGroup = 2, CopyGroup = 3, AdaptGroup = 4, ResetGroup = 5, TableGroup = 6 };

// Turns a table of std::string into a list for a combo box. The parameter is a template, so an
// array and a vector both work. Order and length are kept, so item i is text i of the table, and
// an empty table gives an empty list. The texts are read as UTF-8.
QStringList Items(const auto& texts)
{
    QStringList list;
    for (const std::string& t : texts) list << QString::fromStdString(t);
    return list;
}

// Makes a bare frame without a layout; the caller installs one. The parent owns the frame, so
// callers never delete it. Controls put inside can then be shown or hidden together through the
// frame.
QFrame* NewPanel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QString::fromLatin1(name));
    return panel;
}

// Rows of "label edit" pairs in a grid: adds the label and the edit in the next free row.
class FormRows {
public:
    // Creating the grid with the parent as argument installs it as the parent's layout, so the
    // parent must not have a layout yet and gets one FormRows at most. The helper itself is a
    // short-lived local: grid and controls belong to their Qt parents and stay when it goes out of
    // scope.
    explicit FormRows(QWidget* parent) : FParent(parent), FLayout(new QGridLayout(parent))
    {
        FLayout->setContentsMargins(4, 4, 4, 4);
        FLayout->setVerticalSpacing(1);
        // Column 0 takes the spare width, which keeps the fixed-width edits of column 1 at the
        // right edge, one under the other.
        FLayout->setColumnStretch(0, 1);
    }
    // Returns the edit for the caller to store in its member. The label is handed back through the
    // last argument if one is given; without it the form keeps no pointer to the label.
    QLineEdit* Edit(const char* labelName, const char* caption, const char* editName, QLabel** label = nullptr)
    {
        QLabel* l = NewLabel(FParent, labelName, caption);
        QLineEdit* e = NewLineEdit(FParent, editName);
        e->setFixedWidth(EditWidth);
        FLayout->addWidget(l, FRow, 0);
        // The row counter advances in this second call, after the label has used it. With FRow at
        // 4 the label goes to cell (4, 0), the edit to (4, 1), and the next row is 5. Advancing in
        // the first call as well would put the pair on two rows.
        FLayout->addWidget(e, FRow++, 1);
        if (label) *label = l;
        return e;
    }
    // Puts a control across both columns: one row high, two columns wide. Used for controls that
    // carry their own text, such as check boxes, and for nested panels and boxes.
    void Widget(QWidget* w) { FLayout->addWidget(w, FRow++, 0, 1, 2); }
    // Like Edit, but for a label and a control the caller has already made, such as a combo box or
    // spin box. No width is set here, so the control keeps its own size rules.
    void Pair(QWidget* label, QWidget* w)
    {
        FLayout->addWidget(label, FRow, 0);
        FLayout->addWidget(w, FRow++, 1);
    }
    // Gives access to the grid for settings beyond the defaults; nested panels use it to drop the
    // margins, which the surrounding grid already supplies.
    QGridLayout* Layout() { return FLayout; }

private:
    QWidget* FParent;
    QGridLayout* FLayout;
    // Next free row. It only grows: a hidden control keeps its row number, but Qt gives the row no
    // height while nothing in it is visible, so later rows move up.
    int FRow = 0;
};

QScrollBar* NewScrollBar(QWidget* parent, const char* name, Qt::Orientation orientation)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(QString::fromLatin1(name));
    // A new QScrollBar spans 0 to 99. The range 0 to 0 leaves nothing to scroll until another
    // range is set.
    bar->setRange(0, 0);
    return bar;
}

} // namespace

// Builds the panel in three lines and stores its controls in the members. It must run before
// BuildControls adds TopPanel to the window layout and presses FDButton. The panel starts as a
// child of the window and moves under the central widget when it is added to that layout.
void TModellingForm::BuildTopPanel()
{
    TopPanel = NewPanel(this, "TopPanel");
    auto* rows = new QVBoxLayout(TopPanel);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    // The lines are created without a parent; addLayout below hands them to rows, which then owns
    // them. The order of those calls is the order from top to bottom.
    auto* line1 = new QHBoxLayout;
    auto* line2 = new QHBoxLayout;
    auto* line3 = new QHBoxLayout;
    rows->addLayout(line1);
    rows->addLayout(line2);
    rows->addLayout(line3);

    // Makes a speed button on the panel; the caller still has to add it to a line. The group
    // number decides which buttons release each other, and 0 is none of the SpeedGroup values.
    auto speed = [this](const char* name, const char* caption, const char* hint, int group) {
        auto* b = new TSpeedButton(QString::fromLatin1(name), QString::fromLatin1(hint), group, TopPanel);
        b->setText(QString::fromLatin1(caption));
        return b;
    };
    ResetPlotButton = speed("ResetPlotButton", "reset",
                            "resets the x- and y-scale values (zoomvalues) to 1 and replots the actual line  ", 0);
    ManualZoomButton = speed("ManualZoomButton", "zoom", "manual zoom", ZoomGroup);
    CopyToClipboardButton = speed("CopyToClipboardButton", "copy", "copy model to clipboard", CopyGroup);
    // The three column buttons share one group, so pressing one releases the other two. This
    // matches the stack of option columns, which shows one page at a time.
    FDButton = speed("FDButton", "FD", "finite-difference modelling", ColumnGroup);
    RayButton = speed("RayButton", "rays", "ray tracing", ColumnGroup);
    TomoButton = speed("TomoButton", "tomo", "tomography", ColumnGroup);
    AdaptActualReflector = speed("AdaptActualReflector", "adapt reflector", "adapt reflector", AdaptGroup);
    ModelTableButton = speed("ModelTableButton", "table", "input of model parameters", 0);
    // The order in this list is the order from left to right. A button created above but left out
    // here would have no place in the layout and would lie in the top left corner of the panel.
    for (QWidget* w : {static_cast<QWidget*>(ResetPlotButton), static_cast<QWidget*>(ManualZoomButton),
                       static_cast<QWidget*>(CopyToClipboardButton), static_cast<QWidget*>(FDButton),
                       static_cast<QWidget*>(RayButton), static_cast<QWidget*>(TomoButton),
                       static_cast<QWidget*>(AdaptActualReflector), static_cast<QWidget*>(ModelTableButton)})
        line1->addWidget(w);

    // Adds a caption and a control side by side to the given line. The caption label gets no
    // object name and no member, so it can't be looked up by name later; the panel owns it.
    auto labelled = [this](QHBoxLayout* line, const char* caption, QWidget* w) {
        line->addWidget(new QLabel(QString::fromUtf8(caption), TopPanel));
        line->addWidget(w);
    };
    auto edit = [this](const char* name) {
        QLineEdit* e = NewLineEdit(TopPanel, name);
        e->setFixedWidth(EditWidth);
        return e;
    };
    XMinEdit = edit("XMinEdit");
    XMaxEdit = edit("XMaxEdit");
    ZMinEdit = edit("ZMinEdit");
    ZMaxEdit = edit("ZMaxEdit");
    labelled(line1, "x min", XMinEdit);
    labelled(line1, "x max", XMaxEdit);
    labelled(line1, "z min", ZMinEdit);
    labelled(line1, "z max", ZMaxEdit);
    FileNameEdit = NewLineEdit(TopPanel, "FileNameEdit", "model");
    // Wider than EditWidth to leave room for a file name.
    FileNameEdit->setFixedWidth(100);
    labelled(line1, "name", FileNameEdit);
    // The items come from the model type table, so the list follows that table without a change
    // here.
    WaveTypeBox = NewModellingCombo(TopPanel, "WaveTypeBox", Items(ModelTypeItems()));
    WaveTypeBox->setEditable(true); // the program also writes "radar-velocity"
    line1->addWidget(WaveTypeBox);
    LayerNumberEdit = NewSpinEdit(TopPanel, "LayerNumberEdit", 0, 500, 0);
    labelled(line1, "layer", LayerNumberEdit);
    // The stretch takes the leftover width at the right end, so the controls stay packed to the
    // left when the window grows. The other two lines end the same way.
    line1->addStretch(1);

    TopographyBox = NewCheckBox(TopPanel, "TopographyBox", "topography");
    AltitudeBox = NewCheckBox(TopPanel, "AltitudeBox", "altitude");
    AltitudeReferenceEdit = edit("AltitudeReferenceEdit");
    YCoordEdit = edit("YCoordEdit");
    line2->addWidget(TopographyBox);
    line2->addWidget(AltitudeBox);
    labelled(line2, "ref.", AltitudeReferenceEdit);
    labelled(line2, "y", YCoordEdit);
    // The three radio groups are created together but placed apart: LayerTypeBox goes into the
    // second line, TravelTimeProject and SecCoordBox into the third.
    TravelTimeProject = NewRadioGroup(TopPanel, "TravelTimeProject", "", {"x-project", "y-project", "z-project"}, 3);
    TravelTimeProject->SetItemIndex(0);
    SecCoordBox = NewRadioGroup(TopPanel, "SecCoordBox", "", {"y-coord.", "z-coord."}, 2);
    // Items count from 0, so this group starts on "z-coord."; the other two groups start on their
    // first item.
    SecCoordBox->SetItemIndex(1);
    LayerTypeBox = NewRadioGroup(TopPanel, "LayerTypeBox", "", {"layer", "circle", "rectangle", "triangle"}, 4);
    LayerTypeBox->SetItemIndex(0);
    line2->addWidget(LayerTypeBox);
    line2->addStretch(1);
    line3->addWidget(TravelTimeProject);
    line3->addWidget(SecCoordBox);
    ViewShotNumberInBold = NewSpinEdit(TopPanel, "ViewShotNumberInBold", 0, 100000, 0);
    labelled(line3, "shot", ViewShotNumberInBold);
    ViewShotNumberInBoldWithoutOtherShots =
        NewCheckBox(TopPanel, "ViewShotNumberInBoldWithoutOtherShots", "hide other shots");
    line3->addWidget(ViewShotNumberInBoldWithoutOtherShots);
    // The frame holds the check box and the spin box for coloured rays, so one call on the frame
    // shows, hides or disables both.
    colorrayPanel = NewPanel(TopPanel, "colorrayPanel");
    auto* rayLine = new QHBoxLayout(colorrayPanel);
    // Without margins the two controls line up with their neighbours in the third line instead of
    // being set in from them.
    rayLine->setContentsMargins(0, 0, 0, 0);
    colorraysbasedontraveltimedifferences1 =
        NewCheckBox(colorrayPanel, "colorraysbasedontraveltimedifferences1", "color rays on dt's");
    colorraySpinEdit = NewSpinEdit(colorrayPanel, "colorraySpinEdit", 50, 300, 100);
    rayLine->addWidget(colorraysbasedontraveltimedifferences1);
    rayLine->addWidget(colorraySpinEdit);
    line3->addWidget(colorrayPanel);
    line3->addStretch(1);
}

// Creates the menus and stores their actions in the members. menuBar() makes the bar on its first
// call and the main window keeps it, so this can run before there is a central widget.
void TModellingForm::BuildMenus()
{
    QMenuBar* bar = menuBar();
    FileMenu = bar->addMenu(QStringLiteral("&File"));
    // The object name differs from the member name: a lookup by name has to ask for "File1", not
    // "FileMenu". The other menus follow the same pattern.
    FileMenu->setObjectName(QStringLiteral("File1"));
    // The letter after & is the keyboard mnemonic. Inside one menu these letters must differ,
    // because Qt only moves between entries that share one instead of triggering them. This menu
    // uses o, s, d, a, 1 and t.
    openmodel1 = NewModellingAction(FileMenu, "openmodel1", "&open model");
    savemodel1 = NewModellingAction(FileMenu, "savemodel1", "&save model");
    ModelOldFormat = NewModellingAction(FileMenu, "ModelOldFormat", "old format", true, false);
    FileMenu->addSeparator();
    loaddatatraveltimes1 = NewModellingAction(FileMenu, "loaddatatraveltimes1", "load &data traveltimes");
    openadditionalmodels1 = NewModellingAction(FileMenu, "openadditionalmodels1", "open &additional models");
    open1Dmodels1 = NewModellingAction(FileMenu, "open1Dmodels1", "open &1D models");
    FileMenu->addSeparator();
    exportcalctraveltimestoASCII1 = NewModellingAction(FileMenu, "exportcalctraveltimestoASCII1", "export calc.traveltimes to ASCII");
    exportdatatraveltimestoASCII1 = NewModellingAction(FileMenu, "exportdatatraveltimestoASCII1", "export data traveltimes to ASCII");
    DisableUnofferedControl(exportcalctraveltimestoASCII1);
    DisableUnofferedControl(exportdatatraveltimestoASCII1);
    FileMenu->addSeparator();
    copytoclipboard1 = NewModellingAction(FileMenu, "copytoclipboard1", "copy &to clipboard");

    // Mnemonics taken in this menu are p, l, d, c, y, w, a and 1. That is why some of them sit in
    // the middle of a word, as in "ra&ys" and "sho&w". A new entry needs another letter or none.
    ViewMenu = bar->addMenu(QStringLiteral("&View"));
    ViewMenu->setObjectName(QStringLiteral("View1"));
    showmodelpoints1 = NewModellingAction(ViewMenu, "showmodelpoints1", "model&points", true, true);
    showmodellayers1 = NewModellingAction(ViewMenu, "showmodellayers1", "model&layers", true, true);
    showmodelparameters1 = NewModellingAction(ViewMenu, "showmodelparameters1", "modelparameters", true, false);
    ViewMenu->addSeparator();
    datatraveltimes1 = NewModellingAction(ViewMenu, "datatraveltimes1", "&data traveltimes", true, false);
    calctraveltimes1 = NewModellingAction(ViewMenu, "calctraveltimes1", "&calc. traveltimes", true, false);
    calcrays1 = NewModellingAction(ViewMenu, "calcrays1", "calc. ra&ys", true, false);
    showtraveltimepoints1 = NewModellingAction(ViewMenu, "showtraveltimepoints1", "show data traveltimepoints", true, true);
    showtraveltimepoints2 = NewModellingAction(ViewMenu, "showtraveltimepoints2", "show calc. traveltimepoints", true, true);
    showtraveltimelines0 = NewModellingAction(ViewMenu, "showtraveltimelines0", "show data traveltimelines", true, true);
    showtraveltimelines1 = NewModellingAction(ViewMenu, "showtraveltimelines1", "sho&w calc. traveltimelines", true, false);
    ViewMenu->addSeparator();
    showadditionalmodel1 = NewModellingAction(ViewMenu, "showadditionalmodel1", "show &additional models", true, false);
    show1Dmodels1 = NewModellingAction(ViewMenu, "show1Dmodels1", "show &1D models", true, false);
    showadditionalrasterfile1 = NewModellingAction(ViewMenu, "showadditionalrasterfile1", "show additional rasterfile", true, false);
    ShowColorBars = NewModellingAction(ViewMenu, "ShowColorBars", "ColorBars", true, false);

    AnalyseMenu = bar->addMenu(QStringLiteral("&Analyse"));
    AnalyseMenu->setObjectName(QStringLiteral("Analyse1"));
    calculatetraveltimedifferences1 = NewModellingAction(AnalyseMenu, "calculatetraveltimedifferences1",
                                                "calculate traveltime &differences using actual coord.projection", true);
    calculatetraveltimedifferencesusingallcoordinates1 =
        NewModellingAction(AnalyseMenu, "calculatetraveltimedifferencesusingallcoordinates1",
                  "calculate traveltime differences using all coordinates", true);

    PlotMenu = bar->addMenu(QStringLiteral("&Plot"));
    PlotMenu->setObjectName(QStringLiteral("Plot1"));
    Reset1 = NewModellingAction(PlotMenu, "Reset1", "&Reset");
    modeltable1 = NewModellingAction(PlotMenu, "modeltable1", "model &table");
    plotoptions1 = NewModellingAction(PlotMenu, "plotoptions1", "plot &options");

    HelpMenu = bar->addMenu(QStringLiteral("&Help"));
    HelpMenu->setObjectName(QStringLiteral("Help1"));
    help1 = NewModellingAction(HelpMenu, "help1", "&Help");
}

// Fills an empty widget with two boxes, one above the other: FDGroup with the modelling settings
// and RasterGroup with the raster settings. The widget must have no layout yet, since one is
// installed here.
void TModellingForm::BuildFDColumn(QWidget* column)
{
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    FDGroup = NewGroupBox(column, "FDGroup", "FD-modelling");
    layout->addWidget(FDGroup);
    FormRows rows(FDGroup);
    // Source types and boundary conditions depend on an argument, and the boxes start with the
    // lists for 0. Signal and output types take no argument.
    SourceType = NewModellingCombo(FDGroup, "SourceType", Items(SourceTypeItems(0)));
    SignalType = NewModellingCombo(FDGroup, "SignalType", Items(SignalTypeItems()));
    BoundaryConditions = NewModellingCombo(FDGroup, "BoundaryConditions", Items(BoundaryConditionItems(0)));
    OutputType = NewModellingCombo(FDGroup, "OutputType", Items(OutputTypeItems()));
    // An editable combo box can hold text that is not among its items. Code that reads these boxes
    // can therefore meet a text without a matching index.
    for (QComboBox* box : {SourceType, SignalType, BoundaryConditions, OutputType}) box->setEditable(true);
    rows.Widget(SourceType);
    rows.Widget(SignalType);
    rows.Widget(BoundaryConditions);
    rows.Widget(OutputType);
    DeltaXEdit = rows.Edit("DeltaXLabel", "dx", "DeltaXEdit");
    DeltaTEdit = rows.Edit("DeltaTLabel", "dt", "DeltaTEdit");
    TMaxEdit = rows.Edit("TMaxLabel", "tmax", "TMaxEdit");
    // The label is stored as well as the edit, so code can change its caption or hide the two
    // together. The rows below that pass a label pointer allow the same; for the others only the
    // edit is kept.
    NomFrequencyEdit = rows.Edit("NomFrequencyLabel", "frequency[MHZ]", "NomFrequencyEdit", &NomFrequencyLabel);
    FDMinMaxFrequencyPanel = NewPanel(FDGroup, "FDMinMaxFrequencyPanel");
    {
        // A second grid with its own row counter, inside the panel. The braces end the helper's
        // life here, while its grid and edits stay with the panel.
        FormRows klauder(FDMinMaxFrequencyPanel);
        klauder.Layout()->setContentsMargins(0, 0, 0, 0);
        FDMinFrequencyEdit = klauder.Edit("FDMinFrequencyLabel", "min.frequency", "FDMinFrequencyEdit");
        FDMaxFrequencyEdit = klauder.Edit("FDMaxFrequencyLabel", "max.frequency", "FDMaxFrequencyEdit");
    }
    // Hiding the panel explicitly keeps it hidden when the window is shown; a child that was never
    // hidden would appear with its parent. While hidden it takes no height, so "source x" follows
    // "frequency" directly.
    FDMinMaxFrequencyPanel->setVisible(false);
    rows.Widget(FDMinMaxFrequencyPanel);
    SourceXEdit = rows.Edit("SourceXLabel", "source x", "SourceXEdit", &SourceXLabel);
    SourcezEdit = rows.Edit("SourceZLabel", "source z", "SourcezEdit", &SourceZLabel);
    RecXStartEdit = rows.Edit("RecXStartLabel", "rec. x start", "RecXStartEdit", &RecXStartLabel);
    RecZStartEdit = rows.Edit("RecZStartlabel", "rec. z start", "RecZStartEdit", &RecZStartlabel);
    RecXEndEdit = rows.Edit("RecXEndLabel", "rec. x end", "RecXEndEdit", &RecXEndLabel);
    RecZEndEdit = rows.Edit("RecZEndLabel", "rec. z end", "RecZEndEdit", &RecZEndLabel);
    TimeScaleEdit = rows.Edit("TimeScaleLabel", "time scaling", "TimeScaleEdit");
    XZScaleEdit = rows.Edit("XZScaleLabel", "xz scaling", "XZScaleEdit", &XZScaleLabel);

    FD3DBox = NewGroupBox(FDGroup, "FD3DBox", "3D");
    {
        // This grid keeps its margins of 4, unlike the one in the frequency panel, because the box
        // has a visible border that its rows should not touch.
        FormRows box(FD3DBox);
        FD3DCheckBox = NewCheckBox(FD3DBox, "FD3DCheckBox", "3D-modelling");
        box.Widget(FD3DCheckBox);
        FD3DYMinEdit = box.Edit("FD3DYMinLabel", "y min", "FD3DYMinEdit");
        FD3DYMaxEdit = box.Edit("FD3DYMaxLabel", "y max", "FD3DYMaxEdit");
        FD3DYCoordEdit = box.Edit("FD3DYCoordLabel", "y coord.", "FD3DYCoordEdit");
    }
    rows.Widget(FD3DBox);

    EMRExcitation = NewGroupBox(FDGroup, "EMRExcitation", "excitation/output");
    {
        auto* grid = new QGridLayout(EMRExcitation);
        grid->setContentsMargins(4, 2, 4, 2);
        // The four arrays run in parallel: index i must mean the same field component in all of
        // them. For i = 4 they give "HYInput" and "HYOutput" with caption "Hy" and the members
        // HYInput and HYOutput. A changed order in one array would put a check box into the wrong
        // member.
        const char* inputs[6][2] = {{"EXInput", "Ex"}, {"EYInput", "Ey"}, {"EZInput", "Ez"},
                                    {"HXInput", "Hx"}, {"HYInput", "Hy"}, {"HZInput", "Hz"}};
        const char* outputs[6][2] = {{"EXOutput", "Ex"}, {"EYOutput", "Ey"}, {"EZOutput", "Ez"},
                                     {"HXOutput", "Hx"}, {"HYOutput", "Hy"}, {"HZOutput", "Hz"}};
        // Addresses of the members, so that the loop can store each new check box straight in its
        // member.
        QCheckBox** in[6] = {&EXInput, &EYInput, &EZInput, &HXInput, &HYInput, &HZInput};
        QCheckBox** out[6] = {&EXOutput, &EYOutput, &EZOutput, &HXOutput, &HYOutput, &HZOutput};
        // Input components in the first two rows, output components in the next two.
        grid->addWidget(new QLabel(QStringLiteral("input"), EMRExcitation), 0, 0);
        grid->addWidget(new QLabel(QStringLiteral("output"), EMRExcitation), 2, 0);
        // Creates the twelve check boxes in pairs, one input and one output component per pass.
        for (int i = 0; i < 6; ++i) {
            *in[i] = NewCheckBox(EMRExcitation, inputs[i][0], inputs[i][1]);
            *out[i] = NewCheckBox(EMRExcitation, outputs[i][0], outputs[i][1]);
            // Three components per row, with column 0 left to the texts "input" and "output". For
            // i = 4 the input box goes to row 1, column 2, and the output box to row 3, column 2.
            grid->addWidget(*in[i], i / 3, i % 3 + 1);
            grid->addWidget(*out[i], 2 + i / 3, i % 3 + 1);
        }
    }
    rows.Widget(EMRExcitation);
    // Has the same caption as EMRExcitation and the next row in the grid. With one of the two
    // hidden, the other seems to fill a single shared place.
    SeismicExcitation = NewGroupBox(FDGroup, "SeismicExcitation", "excitation/output");
    {
        auto* box = new QVBoxLayout(SeismicExcitation);
        box->setContentsMargins(4, 2, 4, 2);
        SeismicSourceGroup = NewRadioGroup(SeismicExcitation, "SeismicSourceGroup", "", {"p-source", "s-source"}, 2);
        SeismicSourceGroup->SetItemIndex(0);
        SeismicOutputBox = NewGroupBox(SeismicExcitation, "SeismicOutputBox", "output");
        auto* out = new QHBoxLayout(SeismicOutputBox);
        VerDisplacement = NewCheckBox(SeismicOutputBox, "VerDisplacement", "vert. displacement");
        HorDisplacement = NewCheckBox(SeismicOutputBox, "HorDisplacement", "hor. displacement");
        out->addWidget(VerDisplacement);
        out->addWidget(HorDisplacement);
        FreeSurfaceCheck = NewCheckBox(SeismicExcitation, "FreeSurfaceCheck", "free surface");
        // Position follows these calls, not the order of creation: source type, then output, then
        // free surface.
        box->addWidget(SeismicSourceGroup);
        box->addWidget(SeismicOutputBox);
        box->addWidget(FreeSurfaceCheck);
    }
    // The column starts with the electromagnetic box shown and this one hidden. Code that switches
    // between them has to set both, since nothing here links them.
    SeismicExcitation->setVisible(false);
    rows.Widget(SeismicExcitation);

    CriticalValuesBox = NewGroupBox(FDGroup, "CriticalValuesBox", "calc. critical values");
    {
        auto* box = new QVBoxLayout(CriticalValuesBox);
        box->setContentsMargins(4, 2, 4, 2);
        // The captions of these labels hold only the text before a value. QLabel::setText replaces
        // the whole text, so code that shows a value has to write this beginning again.
        DXCrit = NewLabel(CriticalValuesBox, "DXCrit", "deltaX crit.: ");
        DTCrit = NewLabel(CriticalValuesBox, "DTCrit", "deltaT crit.: ");
        DTForDXCrit = NewLabel(CriticalValuesBox, "DTForDXCrit", "dt: ");
        box->addWidget(DXCrit);
        box->addWidget(DTCrit);
        box->addWidget(DTForDXCrit);
    }
    rows.Widget(CriticalValuesBox);
    StartFD = NewButton(FDGroup, "StartFD", "start FD");
    DisableUnofferedControl(StartFD);
    rows.Widget(StartFD);

    // Its parent is the column, not FDGroup, and it is added to the outer layout below. It can
    // therefore stay visible while FDGroup is hidden, and the other way round.
    RasterGroup = NewGroupBox(column, "RasterGroup", "raster parameters");
    {
        FormRows raster(RasterGroup);
        ElectricLoadIPGrid = NewCheckBox(RasterGroup, "ElectricLoadIPGrid", "load IP-grid");
        raster.Widget(ElectricLoadIPGrid);
        EleXIncrementEdit = raster.Edit("EleXIncrementLabel", "x increment", "EleXIncrementEdit");
        EleZIncrementEdit = raster.Edit("EleZIncrementLabel", "z increment", "EleZIncrementEdit");
        EleYIncrementEdit = raster.Edit("EleYIncrementLabel", "y increment", "EleYIncrementEdit");
        EleNXEdit = raster.Edit("EleNXLabel", "nx", "EleNXEdit");
        EleNZEdit = raster.Edit("EleNZLabel", "nz", "EleNZEdit");
        EleNYEdit = raster.Edit("EleNYLabel", "ny", "EleNYEdit");
        Ele3DYMinEdit = raster.Edit("Ele3DYMinLabel", "y min", "Ele3DYMinEdit");
        Ele3DYMaxEdit = raster.Edit("Ele3DYMaxLabel", "y max", "Ele3DYMaxEdit");
    }
    layout->addWidget(RasterGroup);
    // The stretch takes the spare height at the bottom; without it the two boxes would be pulled
    // apart or stretched in a tall window.
    layout->addStretch(1);
}

// Builds the ray tracing column in an empty widget. The box is added to the column's layout first
// and filled afterwards, which is fine because Qt works out the sizes again when the contents
// change.
void TModellingForm::BuildRayColumn(QWidget* column)
{
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    RayGroup = NewGroupBox(column, "RayGroup", "ray tracing");
    layout->addWidget(RayGroup);
    layout->addStretch(1);
    FormRows rows(RayGroup);
    RayTracingType = NewModellingCombo(RayGroup, "RayTracingType", {"network", "FD-Vidale", "wavefront-inversion"});
    // Counting from 0, item 1 is "FD-Vidale". The index depends on the order of the list above, so
    // a type inserted before it would shift the choice.
    RayTracingType->setCurrentIndex(1);
    rows.Widget(RayTracingType);
    RayOutputTypeLabel = NewLabel(RayGroup, "RayOutputTypeLabel", "output");
    RayOutputType = NewModellingCombo(RayGroup, "RayOutputType",
                             {"single shot", "several shots", "data traveltimes", "exploding reflector"});
    // Label and combo box are both kept in members, so the whole row can be hidden; hiding the box
    // alone would leave its caption standing.
    rows.Pair(RayOutputTypeLabel, RayOutputType);
    RayFileNameEdit = rows.Edit("RayFileNameLabel", "file name", "RayFileNameEdit", &RayFileNameLabel);
    // FormRows::Edit takes no starting text, so a default is written afterwards, here and for
    // OutputScaleEdit.
    RayFileNameEdit->setText(QStringLiteral("RAYS"));
    RayDXEdit = rows.Edit("RayDXLabel", "grid increment", "RayDXEdit");
    // This panel and the two after it hold settings that belong to a single ray tracing type, in
    // the order of the RayTracingType items. As separate frames they can be switched as units.
    networkpanel = NewPanel(RayGroup, "networkpanel");
    {
        FormRows net(networkpanel);
        net.Layout()->setContentsMargins(0, 0, 0, 0);
        NetStarSizeEdit = net.Edit("NetStarSizeLabel", "star size", "NetStarSizeEdit");
    }
    rows.Widget(networkpanel);
    FDRayPanel = NewPanel(RayGroup, "FDRayPanel");
    {
        // A plain vertical layout is enough here, as check boxes carry their own captions and need
        // no label column.
        auto* fd = new QVBoxLayout(FDRayPanel);
        fd->setContentsMargins(0, 0, 0, 0);
        CalcRaysCheck = NewCheckBox(FDRayPanel, "CalcRaysCheck", "calc. rays");
        Exact_RaysCheck = NewCheckBox(FDRayPanel, "Exact_RaysCheck", "exact rays");
        Smooth_RayCheck = NewCheckBox(FDRayPanel, "Smooth_RayCheck", "smooth rays");
        fd->addWidget(CalcRaysCheck);
        fd->addWidget(Exact_RaysCheck);
        fd->addWidget(Smooth_RayCheck);
    }
    rows.Widget(FDRayPanel);
    WaveFrontPanel = NewPanel(RayGroup, "WaveFrontPanel");
    {
        auto* wf = new QVBoxLayout(WaveFrontPanel);
        wf->setContentsMargins(0, 0, 0, 0);
        // The label is kept in no member; it belongs to WaveFrontPanel and is shown or hidden with
        // it.
        wf->addWidget(NewLabel(WaveFrontPanel, "WaveFrontLabel", "wavefront inversion of the data traveltimes"));
    }
    rows.Widget(WaveFrontPanel);
    RaySourceXEdit = rows.Edit("RaySourceXLabel", "source x", "RaySourceXEdit", &RaySourceXLabel);
    RaySourceZEdit = rows.Edit("RaySourceZLabel", "source z", "RaySourceZEdit", &RaySourceZLabel);
    RaySourceYEdit = rows.Edit("RaySourceYLabel", "source y", "RaySourceYEdit", &RaySourceYLabel);
    // RayRecZType below has the same three items in the same order, so an index means the same
    // choice for source and receivers. A change to one list should be made to both.
    RaySourceZType = NewModellingCombo(RayGroup, "RaySourceZType", {"z-value", "on surface", "on actual layer"});
    rows.Widget(RaySourceZType);
    RayRecXSEdit = rows.Edit("RayRecXSLabel", "rec. x start", "RayRecXSEdit", &RayRecXSLabel);
    RayRecZSEdit = rows.Edit("RayRecZSLabel", "rec. z start", "RayRecZSEdit", &RayRecZSLabel);
    RayRecYSEdit = rows.Edit("RayRecYSLabel", "rec. y", "RayRecYSEdit", &RayRecYSLabel);
    RayRecXEEdit = rows.Edit("RayRecXELabel", "rec. x end", "RayRecXEEdit", &RayRecXELabel);
    RayRecZEEdit = rows.Edit("RayRecZELabel", "rec. z end", "RayRecZEEdit", &RayRecZELabel);
    RayRecZType = NewModellingCombo(RayGroup, "RayRecZType", {"z-value", "on surface", "on actual layer"});
    rows.Widget(RayRecZType);
    OutputScaleEdit = rows.Edit("OutputScaleLabel", "output scale", "OutputScaleEdit");
    OutputScaleEdit->setText(QStringLiteral("1"));
    RayIterationEdit = NewSpinEdit(RayGroup, "RayIterationEdit", 0, 1000, 1);
    // The label is made inside the call and owned by RayGroup; no member refers to it.
    rows.Pair(NewLabel(RayGroup, "RayIterationLabel", "iterations"), RayIterationEdit);
    // The check boxes are created as a block and placed further down, where the rows "y min" and
    // "y max" come between Ray3DCheckBox and RaySynchronizeDistancies so that they stand under
    // "3D".
    Reflections_check = NewCheckBox(RayGroup, "Reflections_check", "reflections");
    ReflectionsActLayer = NewCheckBox(RayGroup, "ReflectionsActLayer", "only actual layer");
    Ray3DCheckBox = NewCheckBox(RayGroup, "Ray3DCheckBox", "3D");
    RaySynchronizeDistancies = NewCheckBox(RayGroup, "RaySynchronizeDistancies", "synchronize distances");
    SingleFileForDataTravelTimes = NewCheckBox(RayGroup, "SingleFileForDataTravelTimes", "single file");
    rows.Widget(Reflections_check);
    rows.Widget(ReflectionsActLayer);
    rows.Widget(Ray3DCheckBox);
    Ray3DYMinEdit = rows.Edit("Ray3DYMinLabel", "y min", "Ray3DYMinEdit");
    Ray3DYMaxEdit = rows.Edit("Ray3DYMaxLabel", "y max", "Ray3DYMaxEdit");
    rows.Widget(RaySynchronizeDistancies);
    rows.Widget(SingleFileForDataTravelTimes);
    RayScanning = NewModellingCombo(RayGroup, "RayScanning", {"low", "medium", "high"});
    // Index 2 is "high", the last of the three items.
    RayScanning->setCurrentIndex(2);
    rows.Pair(NewLabel(RayGroup, "RayScanningLabel", "ray discretization"), RayScanning);
    StartRayButton = NewButton(RayGroup, "StartRayButton", "start ray tracing");
    rows.Widget(StartRayButton);
}

// Builds the tomography column the same way as the ray column: one box at the top, the spare
// height below it. The edits are left without a starting text here; the values have to be filled
// in elsewhere.
void TModellingForm::BuildTomoColumn(QWidget* column)
{
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    TomoGroup = NewGroupBox(column, "TomoGroup", "tomography");
    layout->addWidget(TomoGroup);
    layout->addStretch(1);
    FormRows rows(TomoGroup);
    YMinEdit = rows.Edit("YMinLabel", "y min", "YMinEdit");
    YMaxEdit = rows.Edit("YMaxLabel", "y max", "YMaxEdit");
    TomoSpaceIncEdit = rows.Edit("TomoSpaceIncLabel", "space increment", "TomoSpaceIncEdit");
    MaxIterationsEdit = rows.Edit("MaxIterationsLabel", "max. iterations", "MaxIterationsEdit");
    ConvergenceSearchEdit = rows.Edit("ConvergenceSearchLabel", "convergence search", "ConvergenceSearchEdit");
    // The one row in this column whose label is kept in a member, so its caption can be changed or
    // hidden with the edit.
    StartCurvedRayEdit = rows.Edit("StartCurvedRayLabel", "start curved rays", "StartCurvedRayEdit", &StartCurvedRayLabel);
    TomoAverageXEdit = rows.Edit("TomoAverageXLabel", "average x", "TomoAverageXEdit");
    TomoAverageZEdit = rows.Edit("TomoAverageZLabel", "average z", "TomoAverageZEdit");
    DefaultModelChangeEdit = rows.Edit("DefaultModelChangeLabel", "def. model change", "DefaultModelChangeEdit");
    ModelChangeAEdit = rows.Edit("ModelChangeALabel", "model change a", "ModelChangeAEdit");
    ModelChangeBEdit = rows.Edit("ModelChangeBLabel", "model change b", "ModelChangeBEdit");
    MaxTimeEdit = rows.Edit("MaxTimeLabel", "max. time", "MaxTimeEdit");
    ThresholdEdit = rows.Edit("ThresholdLabel", "threshold", "ThresholdEdit");
    DefaultDataVarEdit = rows.Edit("DefaultDataVarLabel", "def. data variance", "DefaultDataVarEdit");
    // These two belong to a different pair of members than the "max. velocity" and "min. velocity"
    // rows below, so the similar captions must not be mixed up. The order differs too: minimum
    // first here, maximum first there.
    ShowRayMinVelEdit = rows.Edit("ShowRayMinVelLabel", "min.vel", "ShowRayMinVelEdit");
    ShowRayMaxVelEdit = rows.Edit("ShowRayMaxVelLabel", "max.vel", "ShowRayMaxVelEdit");
    ShowNRayEdit = rows.Edit("ShowNRayLabel", "every n-th ray", "ShowNRayEdit");
    MaxBeamWidthEdit = rows.Edit("MaxBeamWidthLabel", "max. beam width", "MaxBeamWidthEdit");
    TomoMaxVelocityEdit = rows.Edit("TomoMaxVelocityLabel", "max. velocity", "TomoMaxVelocityEdit");
    TomoMinVelocityEdit = rows.Edit("TomoMinVelocityLabel", "min. velocity", "TomoMinVelocityEdit");
    StatCriterium = NewCheckBox(TomoGroup, "StatCriterium", "stat. criterium");
    CheckNoRayArea = NewCheckBox(TomoGroup, "CheckNoRayArea", "check no-ray area");
    BeamBox = NewCheckBox(TomoGroup, "BeamBox", "beams");
    BeamWeightBox = NewCheckBox(TomoGroup, "BeamWeightBox", "beam weights");
    CurvedRay = NewCheckBox(TomoGroup, "CurvedRay", "curved rays");
    ForceIterationCheck = NewCheckBox(TomoGroup, "ForceIterationCheck", "force iteration");
    FixFirstLayer = NewCheckBox(TomoGroup, "FixFirstLayer", "fix first layer");
    MaxChangeForNewBestModel = NewCheckBox(TomoGroup, "MaxChangeForNewBestModel", "max. change for new best model");
    ShowColorRays = NewCheckBox(TomoGroup, "ShowColorRays", "color rays");
    ShowOnlyShotRec = NewCheckBox(TomoGroup, "ShowOnlyShotRec", "only shots/receivers");
    // The list copies the pointers, so each box has to be created above it: the members have no
    // starting value. The list order is the row order, and a check box missing from it would lie
    // loose in the top left corner of the group.
    for (QWidget* w : {StatCriterium, CheckNoRayArea, BeamBox, BeamWeightBox, CurvedRay, ForceIterationCheck,
                       FixFirstLayer, MaxChangeForNewBestModel, ShowColorRays, ShowOnlyShotRec})
        rows.Widget(w);
    StartTomoButton = NewButton(TomoGroup, "StartTomoButton", "start tomography");
    DisableUnofferedControl(StartTomoButton);
    rows.Widget(StartTomoButton);
}

// Builds the whole window content. The control members are raw pointers without a starting value,
// so none may be used before the step that creates it. That fixes the order: the top panel before
// FDButton is pressed, and the three columns before they are put into the stack.
void TModellingForm::BuildControls()
{
    setObjectName(QStringLiteral("ModellingForm"));
    setWindowTitle(QStringLiteral("model generation/modelling"));
    BuildMenus();
    auto* central = new QWidget(this);
    // From here the main window owns the central widget, and with it everything placed in its
    // layouts.
    setCentralWidget(central);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    BuildTopPanel();
    outer->addWidget(TopPanel);
    auto* body = new QHBoxLayout;
    // The stretch of 1 gives the body the height that the top panel leaves, so a taller window
    // enlarges the images and the columns, not the panel.
    outer->addLayout(body, 1);

    // The image area: the model image over the travel-time image, each with its scroll bars.
    FImageArea = new QWidget(central);
    FImageArea->setObjectName(QStringLiteral("ImageArea"));
    // Four rows and two columns: images in rows 0 and 2, their horizontal bars right below in rows
    // 1 and 3, the vertical bars in column 1.
    auto* grid = new QGridLayout(FImageArea);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    Image1 = new TImage(FImageArea);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image2 = new TImage(FImageArea);
    Image2->setObjectName(QStringLiteral("Image2"));
    VerScrollBar1 = NewScrollBar(FImageArea, "VerScrollBar1", Qt::Vertical);
    HorScrollBar1 = NewScrollBar(FImageArea, "HorScrollBar1", Qt::Horizontal);
    VerScrollBar2 = NewScrollBar(FImageArea, "VerScrollBar2", Qt::Vertical);
    HorScrollBar2 = NewScrollBar(FImageArea, "HorScrollBar2", Qt::Horizontal);
    grid->addWidget(Image1, 0, 0);
    grid->addWidget(VerScrollBar1, 0, 1);
    grid->addWidget(HorScrollBar1, 1, 0);
    grid->addWidget(Image2, 2, 0);
    grid->addWidget(VerScrollBar2, 2, 1);
    grid->addWidget(HorScrollBar2, 3, 0);
    // The image rows share the height 3 to 2, while the scroll bar rows have no stretch and keep
    // their own height. Of 500 pixels to share, the model image gets about 300 and the travel-time
    // image about 200, as far as minimum sizes allow.
    grid->setRowStretch(0, 3);
    grid->setRowStretch(2, 2);
    // The bars of the lower image start hidden. Their row and the column cell then need no space,
    // while the bars of the model image stay in view.
    VerScrollBar2->setVisible(false);
    HorScrollBar2->setVisible(false);
    // The image area takes the width left by the fixed option column. In a body 1000 pixels wide
    // that is about 700, less the spacing between the two.
    body->addWidget(FImageArea, 1);

    // Surfaces of the raster background, not shown themselves.
    Dpb1 = new TDIBPaintBox(this);
    Dpb1->setObjectName(QStringLiteral("Dpb1"));
    // The surface is a child of the window but in no layout. Without this call it would appear in
    // the window's top left corner as soon as the window is shown. The same holds for the three
    // controls that follow.
    Dpb1->setVisible(false);
    dpb1help = new TDIBPaintBox(this);
    dpb1help->setObjectName(QStringLiteral("dpb1help"));
    dpb1help->setVisible(false);
    ColorBarsImage = new TImage(this);
    ColorBarsImage->setObjectName(QStringLiteral("ColorBarsImage"));
    ColorBarsImage->setVisible(false);
    ImageShowSize = new TImage(this);
    ImageShowSize->setObjectName(QStringLiteral("ImageShowSize"));
    ImageShowSize->setVisible(false);

    OptionColumns = new QStackedWidget(central);
    OptionColumns->setObjectName(QStringLiteral("OptionColumns"));
    OptionColumns->setFixedWidth(OptionColumnWidth);
    // The three column widgets start without a parent. In the loop below each passes to its scroll
    // area, and the scroll area to the stack, so they are deleted with the window.
    QWidget* fd = new QWidget;
    QWidget* ray = new QWidget;
    QWidget* tomo = new QWidget;
    // The columns are filled before they go into the scroll areas. QScrollArea needs the layout to
    // be in place when setWidget is called; with a layout added later the contents would stay
    // invisible.
    BuildFDColumn(fd);
    BuildRayColumn(ray);
    BuildTomoColumn(tomo);
    // The order of this list fixes the page numbers: finite differences 0, rays 1, tomography 2.
    // Code that switches the page relies on it.
    for (QWidget* c : {fd, ray, tomo}) {
        auto* scroll = new QScrollArea;
        scroll->setWidget(c);
        // Lets the column follow the width of the scroll area. Without it the column would keep
        // its own size; when it is taller than the area, it scrolls.
        scroll->setWidgetResizable(true);
        OptionColumns->addWidget(scroll);
    }
    body->addWidget(OptionColumns);
    // Button and page are set by separate calls and have to agree: FDButton down goes with page 0,
    // the finite-difference column.
    FDButton->SetDown(true);
    OptionColumns->setCurrentIndex(0);
}
