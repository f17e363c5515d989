// The modelling window: creation, the model-file commands, the redraw, the plot reset, the
// clipboard copy, zooming and the editing of points with the mouse.

#include "modelling/ui/ModellingForm.h"

#include "display/ui/UserGuide.h"
#include "display/ui/WindowProfile.h"
#include "modelling/ui/ModellingControls.h"
#include "modelling/ui/ModellingProcedures.h"
#include "modelling/ui/ModelTableForm.h"

#include "base/SharedState.h"
#include "display/ColourMapping.h"
#include "display/DataShowState.h"
#include "display/Isolines.h"
#include "display/ProfilePlot.h"
#include "display/ui/DIBPaintBox.h"
#include "display/ui/DataShow.h"
#include "display/ui/DialogControls.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "modelling/FDParameters.h"
#include "modelling/ModelDrawing.h"
#include "modelling/ModelFiles.h"
#include "modelling/ModelTypeTables.h"
#include "modelling/ModellingRun.h"
#include "modelling/ModellingState.h"
#include "modelling/TravelTimeCurves.h"
#include "state/PrintSettings.h"
#include "output/print/PrintPreview.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/ChoiceTexts.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"
#include "display/WindowZoom.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QRubberBand>
#include <QScrollBar>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace {

// Pixels within which a click takes hold of an existing point.
constexpr int PointGrabPixels = 5;


// Ten colours that can be told apart on white.
constexpr ColorValue DefaultRayColours[10] = {0x0000FF, 0xFF0000, 0x008000, 0x800080, 0x008080,
                                              0x000080, 0x0080FF, 0xFF00FF, 0x808000, 0x404040};

// Captions and patterns alternate, separated by bars; the second pair lets a model under another
// extension be picked.
std::string ModelFileFilter() { return "model files(*.mod)|*.mod|all files(*.*)|*.*"; }

// Built at each call, so the path follows a change of ProjectDirectory. Nothing here creates the
// folder; SaveCurrentModel does that before it writes the tomography parameters.
std::string ModelFolder() { return ProjectDirectory + "/MODEL"; }

// The plot switches the raster background changes, restored when it is done.
struct RasterPlotSwitches {
    // Copies the three global switches at construction, so the object has to exist before
    // DrawRasterBackground changes them.
    RasterPlotSwitches() : FTraceNormalize(TraceNormalize), FShowDepthAxis(ShowDepthAxis), FFlipYAxis(FlipYAxis) {}
    // Runs on every way out of the enclosing block and writes the three saved values back.
    ~RasterPlotSwitches()
    {
        TraceNormalize = FTraceNormalize;
        ShowDepthAxis = FShowDepthAxis;
        FlipYAxis = FFlipYAxis;
    }
    // A copy would write the saved values back a second time, at the end of its own life, so
    // copying is ruled out.
    RasterPlotSwitches(const RasterPlotSwitches&) = delete;
    RasterPlotSwitches& operator=(const RasterPlotSwitches&) = delete;

private:
    bool FTraceNormalize, FShowDepthAxis, FFlipYAxis;
};

} // namespace

// Builds the controls first, because all later steps use them, then makes the shared model data if
// there is none, connects the handlers and finally fills the controls from the model's type and
// the parameters. A Model that already exists is kept with its points.
TModellingForm::TModellingForm(QWidget* owner) : QMainWindow(owner)
{
    BuildControls();
    resize(1200, 800);
    ModellingForm = this;
    if (!Model) {
        // For a new model an ActualLayer of 0 or 1 is raised to 2, while a higher one such as 5
        // stays.
        Model = std::make_unique<ModelRecord>();
        // A new model starts on its first boundary: layer 0 holds no points and layer 1 is
        // the model's top.
        ActualLayer = std::max(ActualLayer, 2);
    }
    // Tested apart from Model, since either of the two can exist without the other.
    if (!OverlayModel) OverlayModel = std::make_unique<ModelRecord>();
    // The four ray arrays run in parallel and have one element more than MaxStoredRayPoints, so
    // that number is itself a valid index. RayColours is filled from element 1 in the same way,
    // with DefaultRayColours[0] going to element 1.
    RayPointX.assign(MaxStoredRayPoints + 1, 0.0f);
    RayPointZ.assign(MaxStoredRayPoints + 1, 0.0f);
    RayPointRay.assign(MaxStoredRayPoints + 1, 0);
    RayPointSegment.assign(MaxStoredRayPoints + 1, 0);
    for (std::size_t i = 0; i < 10; ++i) RayColours[i + 1] = DefaultRayColours[i];

    // These hooks give the model code access to the window's controls without knowing the window.
    // Two of them capture this, so the destructor has to clear them.
    ModelWindow.TopographyChecked = [this] { return TopographyBox->isChecked(); };
    ModelWindow.ModelName = [this] { return EditText(FileNameEdit); };
    ModelWindow.CurrentModelLoaded = [] { ShowLoadedModel(); };
    InstallModelTableHooks();
    ModelTableButton->OnClick = OnOwnProfile(this, [](TSpeedButton*) { ShowModelTableForm(); });
    connect(modeltable1, &QAction::triggered, this, OnOwnProfileAction(this, [] { ShowModelTableForm(); }));
    // The handler passes by when the table has not been created; the window makes it only on
    // demand.
    connect(LayerTypeBox, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [] {
        if (ModelTableForm) ModelTableForm->ActualizeStringGrid2();
    }));

    ResetPlotButton->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ResetPlotButtonClick(); });
    CopyToClipboardButton->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { CopyToClipboardButtonClick(); });
    for (TSpeedButton* b : {FDButton, RayButton, TomoButton}) b->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { OptionColumnClick(); });
    AdaptActualReflector->OnClick = OnOwnProfile(this, [](TSpeedButton*) { RedrawModellingWindow(false, false, false, true); });
    connect(Reset1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { ResetPlotButtonClick(); }));
    connect(help1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { ShowHelpFor(this, QStringLiteral("Modelling")); }));
    connect(copytoclipboard1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { CopyToClipboardButtonClick(); }));
    connect(openmodel1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { OpenModelClick(); }));
    connect(savemodel1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { SaveModelClick(); }));
    connect(openadditionalmodels1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { OpenAdditionalModelsClick(); }));
    connect(open1Dmodels1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { Open1DModelsClick(); }));
    connect(plotoptions1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { PlotOptionsClick(); }));
    connect(loaddatatraveltimes1, &QAction::triggered, this, OnOwnProfileAction(this, [this] { LoadDataTravelTimesClick(); }));
    connect(StartRayButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { StartRayButtonClick(); }));
    ModellingWindowColourRaysOff = [this] { colorraysbasedontraveltimedifferences1->setChecked(false); };
    connect(TopographyBox, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { TopographyBoxClick(); }));
    connect(WaveTypeBox, &QComboBox::activated, this, OnOwnProfile(this, [this] { WaveTypeBoxChange(); }));
    // All these menu items share one handler, which reads the state of the whole menu again. It
    // therefore does not matter which of them was triggered.
    for (QAction* a : {showmodelpoints1, showmodellayers1, showmodelparameters1, showadditionalmodel1, show1Dmodels1,
                       showadditionalrasterfile1, datatraveltimes1, calctraveltimes1, calcrays1,
                       showtraveltimepoints1, showtraveltimepoints2, showtraveltimelines0, showtraveltimelines1,
                       calculatetraveltimedifferences1, calculatetraveltimedifferencesusingallcoordinates1})
        connect(a, &QAction::triggered, this, OnOwnProfileAction(this, [] {
            // The check marks go into TravelTimeDisplay first, so that the range and the drawing
            // that follow work with the new settings.
            ReadTravelTimeDisplay();
            ComputeTravelTimeRange();
            RedrawModellingWindow(false, false, false, true);
        }));
    // The clicked signal comes from the user only, so setChecked in code, as in
    // ModellingWindowColourRaysOff, causes no redraw here.
    for (QCheckBox* box : {ViewShotNumberInBoldWithoutOtherShots, colorraysbasedontraveltimedifferences1})
        connect(box, &QCheckBox::clicked, this, OnOwnProfile(this, [] { RedrawModellingWindow(false, false, false, true); }));
    // Unlike clicked, valueChanged is also sent when code sets a new value, so setting this box in
    // code redraws the window as well.
    connect(ViewShotNumberInBold, &QSpinBox::valueChanged, this, OnOwnProfile(this, [] { RedrawModellingWindow(false, false, false, true); }));
    connect(colorraySpinEdit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [] { RedrawModellingWindow(false, false, false, true); }));
    connect(TravelTimeProject, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [] {
        ReadTravelTimeDisplay();
        RedrawModellingWindow(false, false, false, true);
    }));
    // A value equal to ActualLayer changes nothing and ends the handler. Otherwise ActualLayer is
    // stored first, because both the table and the redraw take the layer from it.
    connect(LayerNumberEdit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [](int value) {
        if (value == ActualLayer) return;
        ActualLayer = value;
        if (ModelTableForm) ModelTableForm->ActualizeStringGrid1(true);
        RedrawModellingWindow(false, false, false, true);
    }));
    // The parameters are written back to the controls only after all controls could be read; a
    // failed read leaves the user's entries standing. The activated signal is not sent for changes
    // made in code, so the writing back does not call this handler again.
    for (QComboBox* box : {RayTracingType, RayOutputType, RaySourceZType, RayRecZType, OutputType, SignalType})
        connect(box, &QComboBox::activated, this, OnOwnProfile(this, [] {
            if (ControlsToParameters()) ParametersToControls();
        }));
    for (QCheckBox* box : {Ray3DCheckBox, ElectricLoadIPGrid, CurvedRay})
        connect(box, &QCheckBox::clicked, this, OnOwnProfile(this, [] {
            if (ControlsToParameters()) ParametersToControls();
        }));
    // A scroll bar also sends valueChanged when code moves it or when a smaller range forces its
    // value down. ZoomToPixels and ResetPlotButtonClick block the signals of both bars for that
    // reason.
    connect(HorScrollBar1, &QScrollBar::valueChanged, this, OnOwnProfile(this, [this] { ScrollView(); }));
    connect(VerScrollBar1, &QScrollBar::valueChanged, this, OnOwnProfile(this, [this] { ScrollView(); }));

    // A left press with the zoom button down starts a rubber band. Any other press, the right
    // button in zoom mode included, goes on to the editing of points.
    Image1->OnMouseDown = OnOwnProfile(this, [this](TImage*, Qt::MouseButton button, int x, int y) {
        if (ManualZoomButton->Down() && button == Qt::LeftButton) {
            FZooming = true;
            FZoomStart = QPoint(x, y);
            // Made at the first zoom and then used again. As a child of Image1 it takes the same
            // pixel coordinates as the mouse events and is deleted together with the image.
            if (!FRubberBand) FRubberBand = new QRubberBand(QRubberBand::Rectangle, Image1);
            FRubberBand->setGeometry(QRect(FZoomStart, QSize()));
            FRubberBand->show();
            return;
        }
        ModelImageClick(button, x, y);
    });
    Image1->OnMouseMove = OnOwnProfile(this, [this](TImage*, int x, int y) {
        // The rectangle is normalized so that a drag to the left or upwards shows a band too.
        if (FZooming && FRubberBand) FRubberBand->setGeometry(QRect(FZoomStart, QPoint(x, y)).normalized());
    });
    // A release without a zoom in progress, such as the one after a point edit, is ignored. The
    // zoom button stays down, so several zooms can follow each other until the plot is reset.
    Image1->OnMouseUp = OnOwnProfile(this, [this](TImage*, Qt::MouseButton, int x, int y) {
        if (!FZooming) return;
        FZooming = false;
        if (FRubberBand) FRubberBand->hide();
        ZoomToPixels(FZoomStart.x(), FZoomStart.y(), x, y);
    });

    // The print preview reaches the window's picture while no other source is installed.
    InstallModellingPreviewPictures();

    // Mode 2 of TransferModelType carries the code to the controls, mode 1 reads it from them. The
    // local variable is needed because the argument can be written, and the model's own type
    // should not change here.
    int modelType = Model->ModelType;
    TransferModelType(modelType, 2);
    ParametersToControls();
}

void TModellingForm::PlotOptionsClick()
{
    // The options dialog is not created by this window, so the command does nothing while there is
    // none.
    if (!PlotOptions) return;
    PlotOptions->FormShow(this);
    PlotOptionsTarget = 7;
    ShowDialogFor(PlotOptions, this);
    CloseWithWindow(PlotOptions, this);
}

TModellingForm::~TModellingForm()
{
    // The global pointer is cleared only if it still means this window. The free functions of this
    // file test it and return at once when it is null.
    if (ModellingForm == this) ModellingForm = nullptr;
    RemoveModellingPreviewPictures();
    // The hooks are emptied because they would otherwise call into a window that is gone. Callers
    // test a hook before using it, as ModelImageClick does with RefreshModelTable.
    ModelWindow.TopographyChecked = nullptr;
    ModelWindow.ModelName = nullptr;
    ModelWindow.CurrentModelLoaded = nullptr;
    ModelWindow.RefreshModelTable = nullptr;
    ModelWindow.ShowModelTable = nullptr;
    ModelWindow.ShowLayerInModelTable = nullptr;
    ModellingWindowColourRaysOff = nullptr;
    // Deleted here, before the base class destructor takes down the remaining children. With no
    // table created the pointer is null and delete does nothing.
    delete ModelTableForm;
}

// The redraw is put off to the next pass of the event loop. Passing this as the timer's context
// drops the call if the window is destroyed before then.
void TModellingForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Once the layout has placed the images.
    QTimer::singleShot(0, this, OnOwnProfile(this, [this] { LayOutImages(); }));
}

void TModellingForm::LayOutImages()
{
    // Right edge of the image area in window coordinates, less one because the clipboard copy
    // starts at column 1. With the edge at 900 the width is 899, which covers columns 1 to 899.
    ClipboardImageWidth = FImageArea->mapTo(this, QPoint(FImageArea->width(), 0)).x() - 1;
    RedrawModellingWindow(false, false, false, true);
}

void TModellingForm::OptionColumnClick()
{
    // Page 0 also serves when none of the three buttons is down.
    if (RayButton->Down()) OptionColumns->setCurrentIndex(1);
    else if (TomoButton->Down()) OptionColumns->setCurrentIndex(2);
    else OptionColumns->setCurrentIndex(0);
    if (FDButton->Down()) ShowCriticalValues();
}

void TModellingForm::TopographyBoxClick()
{
    // ShowLoadedModel switches the events off while it sets the box from the loaded model, so that
    // the value is not taken for an entry by the user.
    if (!ModellingEventsEnabled) return;
    if (Model) Model->TopographyFlag = TopographyBox->isChecked() ? 1 : 0;
    RedrawModellingWindow(false, false, false, true);
}

void TModellingForm::WaveTypeBoxChange()
{
    // A typed name that is no wave type keeps the model's type (it would be taken for
    // "electromagnetic").
    const std::string typed = QStringToAnsi(WaveTypeBox->currentText());
    // The text is turned into a code and back; only a listed name returns unchanged. An unknown
    // name comes back as "electromagnetic", differs from what was typed and is refused.
    if (ModelTypeText(ModelTypeFromText(typed)) != typed) {
        ShowErrorOK(UnlistedChoiceText(typed, "wave type"));
        // The controls go back to the type in force: the model's, or that of the FD parameters
        // when there is no model.
        int code = Model ? Model->ModelType : FDParameters.ModelType;
        TransferModelType(code, 2);
        return;
    }
    if (!ControlsToParameters()) return;
    int code = 0;
    TransferModelType(code, 1);
    // The type is held in the model and in FDParameters, and both have to agree: the window shows
    // the model's, while DrawRasterBackground picks the time unit by the other. Both are set
    // before ParametersToControls shows the result.
    if (Model) Model->ModelType = code;
    FDParameters.ModelType = code;
    ParametersToControls();
    if (FDButton->Down()) ShowCriticalValues();
    RedrawModellingWindow(false, false, false, true);
}

// ---------------------------------------------------------------------------------------
// Model files

void ShowLoadedModel()
{
    // Called through the CurrentModelLoaded hook, so it has to cope with there being no window or
    // no model.
    TModellingForm* f = ModellingForm;
    if (!f || !Model) return;
    // The Y limits of the 3D ray tracing are kept in the fields Unused1 and Unused2. They start
    // from the tomography's Y range, and the two edits are filled from them.
    RayParameters.Unused1 = TomographyParameters.YMin;
    RayParameters.Unused2 = TomographyParameters.YMax;
    SetEditText(f->Ray3DYMinEdit, ModellingRealText(RayParameters.Unused1));
    SetEditText(f->Ray3DYMaxEdit, ModellingRealText(RayParameters.Unused2));
    // A copy again, as mode 2 needs a variable it may write. The calls below bring the other
    // choice controls into line with FDParameters in the same way.
    int code = Model->ModelType;
    TransferModelType(code, 2);
    TransferBoundaryCondition(FDParameters.BoundaryCondition, 2);
    TransferSourceType(FDParameters.SourceType, 2);
    TransferSignalType(FDParameters.SignalType, 2);
    TransferOutputType(FDParameters.OutputType, 2);
    ShowCriticalValues();
    // Has to be set before the redraw, which copies ActualLayer into the layer number box.
    ActualLayer = 1;
    // The view starts as the whole model, which ends any zoom on the model before. The bounds have
    // to be in place before the redraw, which returns at once while all four are 0.
    ViewXMin = ModelXMin = Model->XMin;
    ViewZMin = ModelZMin = Model->ZMin;
    ViewXMax = ModelXMax = Model->XMax;
    ViewZMax = ModelZMax = Model->ZMax;
    ModellingEventsEnabled = false;
    f->TopographyBox->setChecked(Model->TopographyFlag != 0);
    ModellingEventsEnabled = true;
    // ModelImageClick copies TemplatePoint for each new point, so points added after loading start
    // with the material values of the first point of layer 1.
    TemplatePoint = Model->layer(1).point(1);
    f->AltitudeBox->setChecked(Model->AltitudeFlag != 0);
    ParametersToControls();
    // The first argument asks for the bounds check: points of the file that lie outside the model
    // are removed, with a warning.
    RedrawModellingWindow(true, true, false, true);
}

// Writes up to three files in turn: the model, its FD parameters and the tomography parameters.
// The first failure ends the sequence with false, and files written before it stay on disk.
bool SaveCurrentModel(const std::string& fileName)
{
    TModellingForm* f = ModellingForm;
    if (!f || !Model) return false;
    // The old format leaves the FD parameters out of the model file, which the null pointer asks
    // for. The separate FD parameter file is written in both cases.
    const bool withFD = !f->ModelOldFormat->isChecked();
    if (!WriteModelFile(fileName, *Model, withFD ? &FDParameters : nullptr)) return false;
    if (!WriteFDParameterFile(FDParameterFileNameFor(fileName), FDParameters)) return false;
    const std::string name = EditText(f->FileNameEdit);
    // The tomography file is named after the edit, not after fileName. With an empty edit it is
    // left out and the save still counts as successful.
    if (name.empty()) return true;
    // With an error code create_directories does not throw, and a folder that already exists is no
    // error. The result of the function comes from the write alone.
    std::error_code error;
    std::filesystem::create_directories(ModelFolder(), error);
    return WriteTomographyParameterFile(name, TomographyParameters);
}

void TModellingForm::OpenModelClick()
{
    const std::vector<std::string> files =
        ShowFileDialog({FileDialogKind::Open, "open model", ModelFileFilter(), ModelFolder(), ""});
    if (files.empty()) return;
    // Entered before the file is read, so that the ModelName hook already returns the new name
    // during the reading.
    SetEditText(FileNameEdit, std::filesystem::path(files.front()).stem().string());
    std::string file = files.front();
    // No redraw follows here, because showing the model is left to ShowLoadedModel, installed as
    // the CurrentModelLoaded hook.
    ReadModelFile(file, true, Model.get(), true);
}

void TModellingForm::SaveModelClick()
{
    // The edits are taken over before the dialog opens, so the file receives what the window
    // shows. An entry that cannot be read ends the command.
    if (!ControlsToParameters()) return;
    const std::vector<std::string> files = ShowFileDialog(
        {FileDialogKind::Save, "save model", ModelFileFilter(), ModelFolder(), EditText(FileNameEdit) + ".mod"});
    if (files.empty()) return;
    std::string file = files.front();
    // A name typed without an extension gets one: "line1" becomes "line1.mod", while "line1.dat"
    // stays as it is.
    if (std::filesystem::path(file).extension().empty()) file += ".mod";
    // Has to come before the save, because SaveCurrentModel takes the name of the tomography file
    // from this edit.
    SetEditText(FileNameEdit, std::filesystem::path(file).stem().string());
    SaveCurrentModel(file);
}

void TModellingForm::OpenAdditionalModelsClick()
{
    const std::vector<std::string> files =
        ShowFileDialog({FileDialogKind::OpenMany, "additional models", ModelFileFilter(), ModelFolder(), ""});
    if (files.empty()) return;
    // Only the names are kept, and each redraw hands them to DrawModel. Cancelling the dialog
    // leaves the earlier list in place, while a new choice replaces it.
    OpenAdditionalModels.Files = files;
    // Checking the item in code does not send triggered, so the redraw has to be called
    // explicitly.
    showadditionalmodel1->setChecked(true);
    RedrawModellingWindow(false, false, false, true);
}

void TModellingForm::Open1DModelsClick()
{
    const std::vector<std::string> files =
        ShowFileDialog({FileDialogKind::OpenMany, "1D models", "1D models(*.*)|*.*", ProjectDirectory, ""});
    if (files.empty()) return;
    // Works like the list of additional models: the new names replace the old ones, and the menu
    // item is checked so that the models appear at once.
    Open1DModels.Files = files;
    show1Dmodels1->setChecked(true);
    RedrawModellingWindow(false, false, false, true);
}

// ---------------------------------------------------------------------------------------
// Travel times and runs

void ReadTravelTimeDisplay()
{
    // TravelTimeDisplay is a global copy of the display controls, so the drawing code need not
    // know the window. It is only as fresh as the last call, which is why handlers call this
    // before they compute the range.
    TModellingForm* f = ModellingForm;
    if (!f) return;
    TravelTimeDisplaySettings& v = TravelTimeDisplay;
    v.ShowData = f->datatraveltimes1->isChecked();
    v.ShowCalculated = f->calctraveltimes1->isChecked();
    v.ShowRays = f->calcrays1->isChecked();
    v.DataPoints = f->showtraveltimepoints1->isChecked();
    v.CalculatedPoints = f->showtraveltimepoints2->isChecked();
    v.DataLines = f->showtraveltimelines0->isChecked();
    v.CalculatedLines = f->showtraveltimelines1->isChecked();
    // ItemIndex can be -1 when nothing is selected; the first entry is then taken.
    v.Projection = std::max(f->TravelTimeProject->ItemIndex(), 0);
    v.SecondCoordinate = std::max(f->SecCoordBox->ItemIndex(), 0);
    v.HighlightedShot = f->ViewShotNumberInBold->value();
    v.HideOtherShots = f->ViewShotNumberInBoldWithoutOtherShots->isChecked();
    // isHidden asks whether the panel itself was hidden, so the setting also holds while the whole
    // window is not yet on screen.
    v.ColourRays = f->colorraysbasedontraveltimedifferences1->isChecked() && !f->colorrayPanel->isHidden();
    v.ColourThreshold = f->colorraySpinEdit->value();
    v.DifferencesByProjection = f->calculatetraveltimedifferences1->isChecked();
    v.HighRayScanning = f->RayScanning->currentIndex() == 2;
}

void TModellingForm::LoadDataTravelTimesClick()
{
    const std::vector<std::string> files = ShowFileDialog(
        {FileDialogKind::Open, "data traveltimes", "pick files(*.pck)|*.pck|all files(*.*)|*.*", ProjectDirectory, ""});
    if (files.empty()) return;
    // The file is read into a local set, so a failed read leaves the travel times shown so far
    // untouched.
    PickSet picks;
    bool error = false;
    ReadPickFile(picks, error, files.front());
    if (error) return;
    DataTravelTimes = std::move(picks);
    // Switched on before ReadTravelTimeDisplay, otherwise the new picks would be loaded but not
    // drawn.
    datatraveltimes1->setChecked(true);
    ParametersToControls();
    ReadTravelTimeDisplay();
    ComputeTravelTimeRange();
    RedrawModellingWindow(false, false, false, true);
}

void TModellingForm::StartRayButtonClick()
{
    // The run works with the parameters, not with the controls, so entries still standing in the
    // edits are taken over first.
    if (!ControlsToParameters()) return;
    RayRunRequest request;
    request.ModelName = EditText(FileNameEdit);
    request.PickName = EditText(RayFileNameEdit);
    request.SeveralShots = RayOutputType->currentText() == QStringLiteral("several shots");
    // The first entry gives 0; any other state, no selection included, gives 1.
    request.PickVerticalInZ = SecCoordBox->ItemIndex() == 0 ? 0 : 1;
    if (request.ModelName.empty() || request.PickName.empty()) {
        ShowErrorAbort("please enter a model name and a file name for the ray tracing");
        return;
    }
    // When the run fails, the controls, the check marks and the picture stay as they were.
    if (!RunModelRayTracing(request)) return;
    // Receivers without a travel time are drawn nowhere.
    MarkUnreachedReceivers(request);
    ParametersToControls();
    // The run's travel times are shown (View > "calc. traveltimes"; its rays with "calc. rays").
    calctraveltimes1->setChecked(true);
    ReadTravelTimeDisplay();
    ComputeTravelTimeRange();
    RedrawModellingWindow(false, false, false, true);
    // Receivers without a travel time are named with the layer that kept the waves from them.
    const std::string unreached = UnreachedReceiversReport(request);
    if (!unreached.empty()) ShowMessageDialog(MessageKind::Warning, unreached, mbOK);
}

// ---------------------------------------------------------------------------------------
// Redraw

void RedrawModellingWindow(bool check, bool showTable, bool tomographyRays, bool newBitmap)
{
    // Brings the whole picture up to date from the global model, view and layer. The model image
    // is done first, then the travel-time image, whose rays are also drawn into the model image;
    // the layer number box comes last.
    TModellingForm* f = ModellingForm;
    if (!f || !Model) return;
    // Four zero bounds mean that no model area has been set. Going on would give scales of zero.
    if (ModelXMin == 0 && ModelXMax == 0 && ModelZMin == 0 && ModelZMax == 0) return;
    // Done before the bounds check, so that the check also covers the points of the surface layer.
    SetSurfaceLayer(ModelXMin, ModelXMax, ModelZMin, showTable);
    if (check) {
        bool omitted = false;
        RemovePointsOutsideModel(omitted, ModelXMin, ModelXMax, ModelZMin, ModelZMax);
        if (omitted)
            ShowMessageDialog(MessageKind::Warning,
                              "some layerpoints are out of model bounds - these points have been omitted", mbOK);
    }
    // All margins start from 0, which is what they keep when the axes are off. With bands of 50
    // and 40, an image of 850 by 540 leaves a plot of 800 by 500, and the second band of the
    // altitude axis narrows it to 750.
    PlotOffsetLeft = ModelMarginRight = PlotOffsetTop = PlotOffsetBottom = 0;
    if (ShowAxis) {
        PlotOffsetLeft = ModellingAxisMarginX();
        if (Model->AltitudeFlag) ModelMarginRight = ModellingAxisMarginX();
        PlotOffsetTop = ModellingAxisMarginY();
    }
    const int width = f->Image1->width();
    const int height = f->Image1->height();
    ModelPlotWidth = width - ModelMarginRight - PlotOffsetLeft;
    ModelPlotHeight = height - PlotOffsetTop - PlotOffsetBottom;
    // The scales divide by the plot size. In an image too small for the margins the model is not
    // drawn and the scales keep their last values.
    if (ModelPlotWidth > 0 && ModelPlotHeight > 0) {
        // Model units per pixel: a view of 100 units across 800 pixels gives 0.125. The view
        // scales follow the zoom and also serve the mouse, while the model scales refer to the
        // whole model.
        ViewScaleX = (ViewXMax - ViewXMin) / ModelPlotWidth;
        ViewScaleZ = (ViewZMax - ViewZMin) / ModelPlotHeight;
        ModelScaleX = (ModelXMax - ModelXMin) / ModelPlotWidth;
        ModelScaleZ = (ModelZMax - ModelZMin) / ModelPlotHeight;
        // Without newBitmap the drawing goes on top of the present picture; an empty picture is
        // replaced in any case.
        if (newBitmap || f->Image1->Picture().isNull()) f->Image1->NewBlankPicture(width, height);
        // Drawn before the model, so that layers and points lie on top of the raster.
        if (f->showadditionalrasterfile1->isChecked()) DrawRasterBackground();
        ModelDrawOptions options;
        options.ShowPoints = f->showmodelpoints1->isChecked();
        options.ShowLayers = f->showmodellayers1->isChecked();
        options.ShowParameters = f->showmodelparameters1->isChecked();
        options.ShowAdditionalModels = f->showadditionalmodel1->isChecked();
        options.AdditionalModelFiles = f->OpenAdditionalModels.Files;
        options.Show1DModels = f->show1Dmodels1->isChecked();
        options.OneDModelFiles = f->Open1DModels.Files;
        // The button has to be enabled as well, since a disabled button can still be down.
        options.AdaptationBar = f->AdaptActualReflector->Down() && f->AdaptActualReflector->isEnabled();
        options.TomographyRays = tomographyRays;
        options.ColouredTomographyRays = f->ShowColorRays->isChecked();
        options.ShowOnlyShotRec = f->ShowOnlyShotRec->isChecked();
        options.SecondCoordinate = f->SecCoordBox->ItemIndex();
        {
            // The painter ends with this block. Another one is opened on the same picture below,
            // and a picture takes only one active painter at a time.
            QPainter canvas(&f->Image1->Picture());
            DrawModel(canvas, width, height, options);
        }
        f->Image1->update();
    }
    ReadTravelTimeDisplay();
    const TravelTimeDisplaySettings& view = TravelTimeDisplay;
    // Projections 1 and 2 lay the axis along the width of the second image, the others along its
    // height; the margins of that direction are taken off.
    const int axisLength = view.Projection == 1 || view.Projection == 2
                               ? f->Image2->width() - PlotOffsetLeft - ModelMarginRight
                               : f->Image2->height() - PlotOffsetTop - PlotOffsetBottom;
    // Always a fresh picture, whatever newBitmap says, so travel times switched off in the menu
    // disappear.
    f->Image2->NewBlankPicture(f->Image2->width(), f->Image2->height());
    if (f->FDButton->Down()) ShowCriticalValues();
    if (!f->Image2->Picture().isNull()) {
        QPainter travelTimes(&f->Image2->Picture());
        // The second painter exists only when the model image has a picture; otherwise the
        // canvases carry a null pointer for it.
        std::optional<QPainter> model;
        if (!f->Image1->Picture().isNull()) model.emplace(&f->Image1->Picture());
        const TravelTimeCanvases canvases{model ? &*model : nullptr, &travelTimes, ModelPlotWidth, ModelPlotHeight, PlotOffsetLeft,
                                          ModelMarginRight, PlotOffsetTop, axisLength, f->Image2->width(),
                                          f->Image2->height(), width, height};
        // The calculated times come first, so the data lie on top where the two meet.
        if (view.ShowCalculated) DrawTravelTimesAndRays(canvases, CalcTravelTimes, true);
        if (view.ShowData) DrawTravelTimesAndRays(canvases, DataTravelTimes, false);
        // If both difference items are checked, the one using all coordinates wins.
        if (f->calculatetraveltimedifferencesusingallcoordinates1->isChecked())
            ShowTravelTimeDifferences(travelTimes, DataTravelTimes, CalcTravelTimes, false, true, TravelTimeTolerance);
        else if (f->calculatetraveltimedifferences1->isChecked())
            ShowTravelTimeDifferences(travelTimes, DataTravelTimes, CalcTravelTimes, false, false, TravelTimeTolerance);
    }
    f->HorScrollBar2->setVisible(view.ShowCalculated || view.ShowData);
    f->VerScrollBar2->setVisible(view.ShowCalculated || view.ShowData);
    f->Image1->update();
    f->Image2->update();
    // A spin box limits a value to its own range. With the signals on, a limited value would be
    // stored as ActualLayer by the change handler and start another redraw.
    f->LayerNumberEdit->blockSignals(true);
    f->LayerNumberEdit->setValue(ActualLayer);
    f->LayerNumberEdit->blockSignals(false);
}

void DrawRasterBackground()
{
    TModellingForm* f = ModellingForm;
    if (!f || SlotFileName[7].empty() || !f->showadditionalrasterfile1->isChecked()) return;
    {
        // Has to be made before the three switches are changed below, as it saves what it finds.
        const RasterPlotSwitches saved;
        // The raster fills the model's view at a zoom of its own: the main window's stays.
        WindowZoom rasterZoom = FullViewZoom();
        // The full-view zoom holds for this block only, and rasterZoom is declared first so that
        // it outlives the scope using it.
        const WindowZoomScope zoom(&rasterZoom);
        ShowDepthAxis = f->AltitudeBox->isChecked();
        TraceNormalize = false;
        FlipYAxis = false;
        // Slot 7 holds the background raster. Its limits are set to the current view, so the
        // raster follows each zoom and scroll of the model.
        SlotXMin[7] = SlotPlotXStart[7] = ViewXMin;
        SlotXMax[7] = SlotPlotXEnd[7] = ViewXMax;
        SlotYMin[7] = ViewZMin;
        SlotYMax[7] = ViewZMax;
        PlotRasterIntoModelImage(7);
    }
    // TimeDimension is not among the saved switches. It is set from the model type once the raster
    // is done: codes below ModelTypeSeismic give ns, the rest ms.
    TimeDimension = FDParameters.ModelType < ModelTypeSeismic ? "ns" : "ms";
}

void PlotRasterIntoModelImage(int slot)
{
    TModellingForm* f = ModellingForm;
    if (!f || slot < 1 || slot > PlotSlotCount) return;
    // The palette is made at the first use, which needs the DataShow window. Without a palette
    // nothing is drawn.
    if (!AppPalette && DataShow) DataShow->CreateAppPalette(AppPalette, 0);
    if (!AppPalette) return;
    // The plot gets copies of the scroll bar states, so whatever it does to them does not move the
    // bars of the window.
    PlotScrollBar xBar{f->HorScrollBar2->minimum(), f->HorScrollBar2->maximum(), f->HorScrollBar2->value()};
    PlotScrollBar yBar{f->VerScrollBar2->minimum(), f->VerScrollBar2->maximum(), f->VerScrollBar2->value()};
    // The two side pictures may still be empty; they get a small blank one so that the plot has a
    // surface to draw on.
    if (f->ImageShowSize->Picture().isNull()) f->ImageShowSize->NewBlankPicture(100, 100);
    if (f->ColorBarsImage->Picture().isNull()) f->ColorBarsImage->NewBlankPicture(100, 300);
    PlotWindowObjects objects{f->Image1->Picture(),       f->ModellingBitmap,         xBar,
                              yBar,                       f->dpb1help->DIBSurface(),  f->Dpb1->DIBSurface(),
                              *AppPalette,                f->ColorBarsImage->Picture(), f->ImageShowSize->Picture()};
    PlotRequest request;
    request.Slot = slot;
    request.HeaderOptions = HeaderPlotOptionsPrimary || HeaderPlotOptionsAlways;
    request.ShowColourBars = f->ShowColorBars->isChecked();
    // The limits for the plot are those of the model view, with the model's Z range standing in
    // for the raster's Y range.
    request.XMinAll = ViewXMin;
    request.XMaxAll = ViewXMax;
    request.YMinAll = ViewZMin;
    request.YMaxAll = ViewZMax;
    // Static, so the state lasts from one redraw to the next, and all slots plotted here share it.
    static PlotViewState view;
    std::string fileName = SlotFileName[static_cast<std::size_t>(slot)];
    PlotProfileWindow(objects, fileName, request, view);
    // Isolines go over the finished raster and are clipped to the plot area, so they do not run
    // into the axis bands.
    if (ShowIsolinesChecked) {
        QPainter canvas(&f->Image1->Picture());
        const TRect clip{PlotOffsetLeft, PlotOffsetTop, f->Image1->width() - ModelMarginRight, f->Image1->height()};
        DrawIsolines(canvas, "", PlotOffsetLeft, ViewXMin, ViewXMax, ViewZMin, ViewZMax, ViewScaleX, ViewScaleZ,
                     PlotOffsetTop, clip);
    }
}

// ---------------------------------------------------------------------------------------
// Plot reset and clipboard copy

void TModellingForm::ResetPlotButtonClick(QObject*)
{
    // Edited model limits are taken over before the view is set back to them. An entry that cannot
    // be read leaves the zoom as it is.
    if (!ControlsToParameters()) return;
    ViewXMin = ModelXMin;
    ViewXMax = ModelXMax;
    ViewZMin = ModelZMin;
    ViewZMax = ModelZMax;
    ParametersToControls();
    ReadTravelTimeDisplay();
    ComputeTravelTimeRange();
    RedrawModellingWindow(false, true, false, true);
    ManualZoomButton->SetDown(false);
    // A maximum of 0 forces the bar to 0, which would call ScrollView and redraw again. ScrollView
    // also takes 0 as the sign that this direction is not zoomed.
    VerScrollBar1->blockSignals(true);
    HorScrollBar1->blockSignals(true);
    VerScrollBar1->setMaximum(0);
    HorScrollBar1->setMaximum(0);
    VerScrollBar1->blockSignals(false);
    HorScrollBar1->blockSignals(false);
}

void TModellingForm::CopyToClipboardButtonClick(QObject*)
{
    CopyToClipboardButton->SetDown(false);
    // The bars are hidden because the copy is a picture of the window itself and would show them.
    for (QScrollBar* bar : {HorScrollBar1, VerScrollBar1, HorScrollBar2, VerScrollBar2}) bar->setVisible(false);
    // The window is painted with a white background for the copy; the saved palette is put back
    // once the picture is on the clipboard.
    const QPalette saved = palette();
    QPalette white = saved;
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    const QImage window = grab().toImage();
    // Everything above the model image, such as the tool buttons, is left out by starting at its
    // top edge.
    const int top = Image1->mapTo(this, QPoint(0, 0)).y();
    // ClipboardImageWidth is set when the images are laid out. Before that the whole window width
    // counts, less the one column skipped on the left.
    const int width = ClipboardImageWidth > 0 ? ClipboardImageWidth : window.width() - 1;
    const int height = window.height() - top;
    QImage picture(std::max(width, 0), std::max(height, 0), QImage::Format_RGB32);
    picture.fill(Qt::white);
    {
        QPainter p(&picture);
        p.drawImage(QPoint(0, 0), window, QRect(1, top + 1, picture.width(), picture.height()));
    }
    QGuiApplication::clipboard()->setImage(picture);
    setPalette(saved);
    HorScrollBar1->setVisible(true);
    VerScrollBar1->setVisible(true);
    // The second pair of bars returns under the same condition as in RedrawModellingWindow:
    // calculated or data travel times are shown.
    const bool travelTimes = calctraveltimes1->isChecked() || datatraveltimes1->isChecked();
    HorScrollBar2->setVisible(travelTimes);
    VerScrollBar2->setVisible(travelTimes);
    CopyToClipboardButton->SetDown(false);
}

// ---------------------------------------------------------------------------------------
// Zoom, scrolling and mouse editing

double TModellingForm::PixelToModelX(int c) const { return ViewXMin + double(c - PlotOffsetLeft) * ViewScaleX; }
// Rows grow downwards together with Z. With a top margin of 40, ViewZMin 0 and 0.02 units per
// pixel, row 140 gives 100 * 0.02 = 2. A row inside the margin gives a value before the view's
// start.
double TModellingForm::PixelToModelZ(int r) const { return ViewZMin + double(r - PlotOffsetTop) * ViewScaleZ; }

void TModellingForm::ZoomToPixels(int x1, int y1, int x2, int y2)
{
    // A drag of less than 3 pixels in either direction counts as a slip and changes nothing.
    // Writing the scale test as a negation also turns away values that are not numbers.
    if (!(ViewScaleX > 0 && ViewScaleZ > 0) || std::abs(x2 - x1) < 3 || std::abs(y2 - y1) < 3) return;
    // Smaller and larger pixel are sorted out first, so the drag may start at any corner.
    const double xa = PixelToModelX(std::min(x1, x2)), xb = PixelToModelX(std::max(x1, x2));
    const double za = PixelToModelZ(std::min(y1, y2)), zb = PixelToModelZ(std::max(y1, y2));
    // The part of the rectangle beyond the model, for instance in an axis band, is cut off at the
    // model's bounds.
    ViewXMin = float(std::max<double>(xa, ModelXMin));
    ViewXMax = float(std::min<double>(xb, ModelXMax));
    ViewZMin = float(std::max<double>(za, ModelZMin));
    ViewZMax = float(std::min<double>(zb, ModelZMax));
    // The scroll bars move the zoom window over the model area, in pixels of the view.
    HorScrollBar1->blockSignals(true);
    VerScrollBar1->blockSignals(true);
    // The pixel size is computed from the new limits, as ViewScaleX is old until the redraw. For a
    // model from 0 to 100, a view from 20 to 40 and 800 pixels, a pixel is 0.025 units: the bar
    // runs to 80 / 0.025 = 3200 and stands at 20 / 0.025 = 800.
    HorScrollBar1->setRange(0, std::max(0, RoundPixel((ModelXMax - ModelXMin - (ViewXMax - ViewXMin)) /
                                                     ((ViewXMax - ViewXMin) / std::max(ModelPlotWidth, 1)))));
    VerScrollBar1->setRange(0, std::max(0, RoundPixel((ModelZMax - ModelZMin - (ViewZMax - ViewZMin)) /
                                                     ((ViewZMax - ViewZMin) / std::max(ModelPlotHeight, 1)))));
    // The values follow the ranges, because a bar limits its value to the range it has at that
    // moment.
    HorScrollBar1->setValue(RoundPixel((ViewXMin - ModelXMin) / ((ViewXMax - ViewXMin) / std::max(ModelPlotWidth, 1))));
    VerScrollBar1->setValue(RoundPixel((ViewZMin - ModelZMin) / ((ViewZMax - ViewZMin) / std::max(ModelPlotHeight, 1))));
    HorScrollBar1->blockSignals(false);
    VerScrollBar1->blockSignals(false);
    RedrawModellingWindow(false, false, false, true);
}

void TModellingForm::ScrollView()
{
    if (!(ViewScaleX > 0 && ViewScaleZ > 0)) return;
    // The extent of the view is taken before its start is moved, so scrolling keeps the zoom.
    const float w = ViewXMax - ViewXMin, h = ViewZMax - ViewZMin;
    // A maximum of 0 means the direction is not zoomed, and its limits stay. Otherwise the bar
    // counts pixels of the view: at 0.025 units per pixel the value 800 puts the start 20 units
    // after ModelXMin.
    if (HorScrollBar1->maximum() > 0) {
        ViewXMin = ModelXMin + float(HorScrollBar1->value()) * ViewScaleX;
        ViewXMax = ViewXMin + w;
    }
    if (VerScrollBar1->maximum() > 0) {
        ViewZMin = ModelZMin + float(VerScrollBar1->value()) * ViewScaleZ;
        ViewZMax = ViewZMin + h;
    }
    RedrawModellingWindow(false, false, false, true);
}

void TModellingForm::ModelImageClick(Qt::MouseButton button, int x, int y)
{
    if (!Model || !(ViewScaleX > 0 && ViewScaleZ > 0)) return;
    // An ActualLayer outside the valid numbers would reach beyond the model's layers, so layer 1
    // is used instead.
    if (ActualLayer < 1 || ActualLayer > MaxModelLayers) ActualLayer = 1;
    ModelLayerRecord& layer = Model->layer(ActualLayer);
    const float mx = float(PixelToModelX(x)), mz = float(PixelToModelZ(y));
    // Points count from 1, so 0 means that the layer has no point to offer.
    const int nearest = NearestLayerPoint(mx, mz, ActualLayer);
    // The distance is measured in pixels for each axis, which keeps the grip equally large at
    // every zoom. A point drawn at column 300 is caught by a click at 304, while one at 306 adds a
    // new point.
    const bool close = nearest > 0 && std::abs(ModelColumn(layer.point(nearest).X) - x) <= PointGrabPixels &&
                       std::abs(ModelRow(layer.point(nearest).Z) - y) <= PointGrabPixels;
    // The right button deletes the nearest point however far away it is; the grab distance does
    // not count here.
    if (button == Qt::RightButton) {
        if (nearest == 0) return;
        // The points behind move up by one and the freed last place is cleared before the count
        // drops. Deleting point 2 of 4 moves 3 to 2 and 4 to 3, clears 4 and leaves 3 points.
        for (int k = nearest; k < layer.PointCount; ++k) layer.point(k) = layer.point(k + 1);
        ClearModelPoint(layer.point(layer.PointCount));
        --layer.PointCount;
    } else if (close) {
        // Only the position changes; the material values of the point stay.
        layer.point(nearest).X = mx;
        layer.point(nearest).Z = mz;
    } else {
        if (layer.PointCount >= MaxLayerPoints) {
            ShowErrorAbort("max. number of layerpoints reached");
            return;
        }
        // Material values come from TemplatePoint, while position, Y and Spare are set for the new
        // point.
        ModelPointRecord point = TemplatePoint;
        point.X = mx;
        point.Y = 0;
        point.Z = mz;
        point.Spare = 0;
        // Parameters are numbered 1 to 3 but stored from index 0. Each is checked before the point
        // enters the layer, as the template may hold values that do not suit it.
        for (int p = 1; p <= 3; ++p) CheckMaterialParameter(point.Parameter[static_cast<std::size_t>(p - 1)], p, NetworkRayTracing);
        // The new point goes to the end of the list whatever its X. The count is raised first
        // because points are numbered from 1.
        layer.point(++layer.PointCount) = point;
    }
    // The hook is empty until the table's hooks are installed. Moving, adding and deleting all end
    // here, so table and picture show the same points.
    if (ModelWindow.RefreshModelTable) ModelWindow.RefreshModelTable();
    RedrawModellingWindow(false, false, false, true);
}
