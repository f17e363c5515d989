// The print preview: its controls, the box panel, the buttons, pages and print-header files.
// The drawing of the page, the mouse and the zoom are in PrintPreviewDrawing.cpp.

#include "output/ui/PrintPreviewForm.h"

#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ColourMapping.h"
#include "display/PlotTitles.h"
#include "display/ui/WindowProfile.h"
#include "state/HeaderTitles.h"
#include "display/ui/DataShow.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/MainForms.h"
#include "state/PrintSettings.h"
#include "output/print/PrintPreview.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/PrintForm.h"
#include "platform/ColourDialogs.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/PrinterDevice.h"
#include "state/PlotSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {

// Both filters have a caption before the bar and the patterns after it, separated by semicolons.
const char* const HeaderFilter = "header-files(*.hea)|*.hea";
const char* const PictureFilter =
    "pictures(*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.avi)|*.bmp;*.png;*.jpg;*.jpeg;*.gif;*.tif;*.tiff;*.pcx;*.avi";

// A number edit's text stored into a value; a text that is no number leaves it.
void StoreNumber(const QLineEdit* edit, float& value)
{
    // Edits are stored at each text change, so half-typed input is normal here; the exception is
    // swallowed and the value keeps its last good number.
    try {
        StrToSingleVar(EditText(edit), value);
    } catch (const ConversionError&) {
    }
}

void ShowNumber(QLineEdit* edit, float value) { SetEditText(edit, GeneralNumberText(value, 7)); }

std::string HeaderFolder() { return ProjectPath("rohdata"); }

} // namespace

// Two stacked arrow buttons that hold no number of their own. A click only passes the sender and
// the direction to OnClick, true for up, and the owner does the arithmetic.
TUpDown::TUpDown(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    UpButton->setObjectName(objectName + "Up");
    UpButton->setArrowType(Qt::UpArrow);
    DownButton = new QToolButton(this);
    DownButton->setObjectName(objectName + "Down");
    DownButton->setArrowType(Qt::DownArrow);
    for (QToolButton* b : {UpButton, DownButton}) {
        b->setFixedSize(16, 11);
        layout->addWidget(b);
    }
    // OnClick is tested at the click and not here, because the owner assigns it after
    // construction; an unset handler makes the click do nothing.
    connect(UpButton, &QToolButton::clicked, this, OnOwnProfile(this, [this] {
        if (OnClick) OnClick(this, true);
    }));
    connect(DownButton, &QToolButton::clicked, this, OnOwnProfile(this, [this] {
        if (OnClick) OnClick(this, false);
    }));
}

// Without an owner the print dialog becomes the parent. The controls must exist before FormCreate
// runs, and measuring and drawing wait for the first showEvent.
TPrintPreviewForm::TPrintPreviewForm(TQuodaxPrint* printDialog, QWidget* owner)
    : QDialog(owner ? owner : static_cast<QWidget*>(printDialog)), FPrintDialog(printDialog)
{
    setObjectName("PrintPreviewForm");
    setWindowTitle("print preview");
    BuildControls();
    resize(1040, 720);
    FormCreate(this);
}

// Creates the controls first and connects them last, so the start values given to spin boxes and
// edits do not reach handlers that would store or redraw.
void TPrintPreviewForm::BuildControls()
{
    auto* outer = new QHBoxLayout(this);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    // The image keeps its own size instead of being stretched to the viewport, so it can be larger
    // than the view and be scrolled.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setFrameShape(QFrame::Box);
    ScrollBox1->setLineWidth(2);
    ScrollBox1->setBackgroundRole(QPalette::Dark);
    Image1 = new TImage;
    Image1->setObjectName("Image1");
    // With tracking on, mouse moves are reported even while no button is held down.
    Image1->setMouseTracking(true);
    ScrollBox1->setWidget(Image1);
    outer->addWidget(ScrollBox1, 1);
    // As a child of Image1 the band takes its geometry in image coordinates, so it scrolls along
    // with the page.
    FBand = new QRubberBand(QRubberBand::Rectangle, Image1);

    auto* panel = new QWidget(this);
    panel->setObjectName("BoxPanel");
    panel->setFixedWidth(430);
    auto* pl = new QVBoxLayout(panel);
    pl->setContentsMargins(2, 2, 2, 2);
    outer->addWidget(panel);

    auto* buttons = new QGridLayout;
    PlotButton = NewButton(panel, "PlotButton", "plot");
    ZoomButton = new QToolButton(panel);
    ZoomButton->setObjectName("ZoomButton");
    ZoomButton->setText("zoom");
    ZoomButton->setCheckable(true);
    ResetPlotButton = NewButton(panel, "ResetPlotButton", "reset zoom");
    PrintButton = NewButton(panel, "PrintButton", "print");
    CloseButton = NewButton(panel, "CloseButton", "close");
    buttons->addWidget(PlotButton, 0, 0);
    buttons->addWidget(ZoomButton, 0, 1);
    buttons->addWidget(ResetPlotButton, 0, 2);
    buttons->addWidget(PrintButton, 1, 0);
    buttons->addWidget(CloseButton, 1, 2);
    pl->addLayout(buttons);

    auto* pages = NewGroupBox(panel, "PagesGroupBox", "print pages");
    auto* pgl = new QHBoxLayout(pages);
    PrintPageLabel = NewLabel(pages, "PrintPageLabel", "page (max.1)");
    // The range stays 1 to 1 until FormActivate has the page count from the measure pass.
    PrintPageNumber = NewSpinEdit(pages, "PrintPageNumber", 1, 1, 1);
    TakeOver = NewButton(pages, "TakeOver", "copy to all pages");
    pgl->addWidget(PrintPageLabel);
    pgl->addWidget(PrintPageNumber);
    pgl->addWidget(TakeOver);
    pl->addWidget(pages);

    auto* box = NewGroupBox(panel, "BoxGroupBox", "comment box");
    auto* bl = new QGridLayout(box);
    bl->addWidget(NewLabel(box, "BoxNumberLabel", "box no."), 0, 0);
    // Box numbers count from 1, and 0 means that no box is selected; the record arrays are indexed
    // with the number minus 1.
    BoxNumberEdit = NewSpinEdit(box, "BoxNumberEdit", 0, MaxCommentBoxes, 0);
    bl->addWidget(BoxNumberEdit, 0, 1);
    ResetActHeader = NewButton(box, "ResetActHeader", "reset act");
    resetAllHeaders = NewButton(box, "resetAllHeaders", "reset all");
    bl->addWidget(ResetActHeader, 0, 2, 1, 2);
    bl->addWidget(resetAllHeaders, 0, 4, 1, 2);
    // The references point to the member pointers themselves, so the loop below can fill the
    // members through the table.
    struct NumberRow {
        QLineEdit*& edit;
        TUpDown*& upDown;
        const char* editName;
        const char* upDownName;
        const char* caption;
    };
    const NumberRow numbers[] = {{XposEdit, XPosUpDown, "XposEdit", "XPosUpDown", "x[cm]"},
                                 {YposEdit, YPosUpDown, "YposEdit", "YPosUpDown", "y[cm]"},
                                 {WidthEdit, WidthUpDown, "WidthEdit", "WidthUpDown", "width[cm]"},
                                 {HeightEdit, HeightUpDown, "HeightEdit", "HeightUpDown", "height[cm]"}};
    int i = 0;
    for (const NumberRow& n : numbers) {
        // Two values share a grid row, each taking three columns. For i = 3, the height, this
        // gives row 2 and column 3; i = 0 gives row 1 and column 0.
        const int r = 1 + i / 2, c = (i % 2) * 3;
        bl->addWidget(new QLabel(n.caption, box), r, c);
        n.edit = NewLineEdit(box, n.editName);
        n.upDown = new TUpDown(n.upDownName, box);
        bl->addWidget(n.edit, r, c + 1);
        bl->addWidget(n.upDown, r, c + 2);
        ++i;
    }
    bl->addWidget(NewLabel(box, "ChangeSizeLabel", "step[cm]"), 3, 0);
    ChangeSizeEdit = NewLineEdit(box, "ChangeSizeEdit", "0.1");
    bl->addWidget(ChangeSizeEdit, 3, 1);
    bl->addWidget(NewLabel(box, "FrameStyleLabel", "frame width"), 3, 3);
    BoxFrameStyle = NewSpinEdit(box, "BoxFrameStyle", 0, 50, 1);
    bl->addWidget(BoxFrameStyle, 3, 4);
    BoxFrameColor = new TColourButton("BoxFrameColor", "frame", box);
    BoxFillColor = NewButton(box, "BoxFillColor", "fill");
    BoxTransparentBox = NewCheckBox(box, "BoxTransparentBox", "transparent");
    bl->addWidget(BoxFrameColor, 4, 0);
    bl->addWidget(BoxFillColor, 4, 1);
    bl->addWidget(BoxTransparentBox, 4, 3, 1, 2);
    bl->addWidget(NewLabel(box, "DegreeLabel", "rotation[deg]"), 5, 0);
    DegreeEdit = NewSpinEdit(box, "DegreeEdit", 0, 360, 0);
    bl->addWidget(DegreeEdit, 5, 1);
    BoxPCXFileBox = NewCheckBox(box, "BoxPCXFileBox", "bitmap-file");
    bl->addWidget(BoxPCXFileBox, 5, 3, 1, 2);
    pl->addWidget(box);

    auto* lines = NewGroupBox(panel, "TextLinesGroupBox", "texts");
    auto* ll = new QGridLayout(lines);
    ll->setHorizontalSpacing(2);
    ll->addWidget(new QLabel("text", lines), 0, 0);
    ll->addWidget(new QLabel("x[cm]", lines), 0, 1);
    ll->addWidget(new QLabel("y[cm]", lines), 0, 3);
    for (int j = 0; j < CommentBoxLineCount; ++j) {
        // Object names count the lines from 1 while the arrays count from 0, so j = 0 makes
        // TextEdit1.
        const std::string n = std::to_string(j + 1);
        TextEdit[std::size_t(j)] = NewLineEdit(lines, ("TextEdit" + n).c_str());
        XPosEditLine[std::size_t(j)] = NewLineEdit(lines, ("XPosEdit" + n).c_str());
        YPosEditLine[std::size_t(j)] = NewLineEdit(lines, ("YPosEdit" + n).c_str());
        XPosUpDownLine[std::size_t(j)] = new TUpDown(QString::fromStdString("XPosUpDown" + n), lines);
        YPosUpDownLine[std::size_t(j)] = new TUpDown(QString::fromStdString("YPosUpDown" + n), lines);
        // The second button's object name begins with a small t, unlike its neighbours. Qt
        // compares object names case-sensitively, so a lookup must use this spelling.
        TextFont[std::size_t(j)] = NewButton(lines, (j == 1 ? std::string("textFont2") : "TextFont" + n).c_str(), "font");
        XPosEditLine[std::size_t(j)]->setFixedWidth(56);
        YPosEditLine[std::size_t(j)]->setFixedWidth(56);
        TextFont[std::size_t(j)]->setFixedWidth(40);
        ll->addWidget(TextEdit[std::size_t(j)], j + 1, 0);
        ll->addWidget(XPosEditLine[std::size_t(j)], j + 1, 1);
        ll->addWidget(XPosUpDownLine[std::size_t(j)], j + 1, 2);
        ll->addWidget(YPosEditLine[std::size_t(j)], j + 1, 3);
        ll->addWidget(YPosUpDownLine[std::size_t(j)], j + 1, 4);
        ll->addWidget(TextFont[std::size_t(j)], j + 1, 5);
    }
    pl->addWidget(lines);

    auto* files = NewGroupBox(panel, "HeaderFilesGroupBox", "header file");
    auto* fl = new QHBoxLayout(files);
    LoadHeader = NewButton(files, "LoadHeader", "load");
    AddHeader = NewButton(files, "AddHeader", "add");
    SaveHeader = NewButton(files, "SaveHeader", "save");
    for (QPushButton* b : {LoadHeader, AddHeader, SaveHeader}) fl->addWidget(b);
    pl->addWidget(files);

    ShowCoordinates = new QListWidget(panel);
    ShowCoordinates->setObjectName("ShowCoordinates");
    ShowCoordinates->addItems({"x: ", "y: "});
    ShowCoordinates->setFixedHeight(44);
    pl->addWidget(ShowCoordinates);
    pl->addStretch();

    // Handlers.
    auto click = [this](QAbstractButton* b, void (TPrintPreviewForm::*handler)(QObject*)) {
        // The button is handed on as the sender, which lets several buttons share one handler, as
        // the font buttons do.
        connect(b, &QAbstractButton::clicked, this, OnOwnProfile(this, [this, b, handler] { (this->*handler)(b); }));
    };
    click(PlotButton, &TPrintPreviewForm::PlotButtonClick);
    click(ZoomButton, &TPrintPreviewForm::ZoomButtonClick);
    click(ResetPlotButton, &TPrintPreviewForm::ResetPlotButtonClick);
    click(PrintButton, &TPrintPreviewForm::PrintButtonClick);
    click(CloseButton, &TPrintPreviewForm::CloseButtonClick);
    click(TakeOver, &TPrintPreviewForm::TakeOverClick);
    click(ResetActHeader, &TPrintPreviewForm::ResetActHeaderClick);
    click(resetAllHeaders, &TPrintPreviewForm::resetAllHeadersClick);
    click(BoxFrameColor, &TPrintPreviewForm::BoxFrameColorClick);
    click(BoxFillColor, &TPrintPreviewForm::BoxFillColorClick);
    click(LoadHeader, &TPrintPreviewForm::LoadHeaderClick);
    // Same handler as the load button; it compares its sender with AddHeader to tell adding from
    // loading.
    click(AddHeader, &TPrintPreviewForm::LoadHeaderClick);
    click(SaveHeader, &TPrintPreviewForm::SaveHeaderClick);
    for (QPushButton* b : TextFont) click(b, &TPrintPreviewForm::TextFontClick);
    // toggled is emitted for setChecked calls in code as well as for clicks, so the handlers
    // behind these check boxes need the ready flags to tell the two apart.
    connect(BoxPCXFileBox, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { BoxPCXFileBoxClick(BoxPCXFileBox); }));
    connect(BoxTransparentBox, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { BoxControlChange(BoxTransparentBox); }));
    connect(BoxNumberEdit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this] { BoxNumberEditChange(BoxNumberEdit); }));
    connect(PrintPageNumber, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this] { PrintPageNumberChange(PrintPageNumber); }));
    connect(BoxFrameStyle, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this] { BoxControlChange(BoxFrameStyle); }));
    connect(DegreeEdit, &QSpinBox::valueChanged, this, OnOwnProfile(this, [this] { DegreeEditChange(DegreeEdit); }));
    connect(ChangeSizeEdit, &QLineEdit::textChanged, this, OnOwnProfile(this, [this] { ChangeSizeEditChange(ChangeSizeEdit); }));
    // ChangeSizeEdit is left out because the step belongs to no box and has its own handler.
    std::vector<QLineEdit*> edits{XposEdit, YposEdit, WidthEdit, HeightEdit};
    for (int j = 0; j < CommentBoxLineCount; ++j)
        for (QLineEdit* e : {TextEdit[std::size_t(j)], XPosEditLine[std::size_t(j)], YPosEditLine[std::size_t(j)]})
            edits.push_back(e);
    for (QLineEdit* e : edits) connect(e, &QLineEdit::textChanged, this, OnOwnProfile(this, [this, e] { BoxControlChange(e); }));
    std::vector<TUpDown*> upDowns{XPosUpDown, YPosUpDown, WidthUpDown, HeightUpDown};
    for (int j = 0; j < CommentBoxLineCount; ++j) {
        upDowns.push_back(XPosUpDownLine[std::size_t(j)]);
        upDowns.push_back(YPosUpDownLine[std::size_t(j)]);
    }
    // The sender is passed on, and UpDownClick finds the value to step by comparing it with the
    // member pointers.
    for (TUpDown* u : upDowns) u->OnClick = OnOwnProfile(this, [this](TUpDown* sender, bool up) { UpDownClick(sender, up); });
    Image1->OnMouseDown = OnOwnProfile(this, [this](TImage*, Qt::MouseButton, int x, int y) { Image1MouseDown(x, y); });
    Image1->OnMouseMove = OnOwnProfile(this, [this](TImage*, int x, int y) { Image1MouseMove(x, y); });
    Image1->OnMouseUp = OnOwnProfile(this, [this](TImage*, Qt::MouseButton, int x, int y) { Image1MouseUp(x, y); });
    BoxNumberEdit->installEventFilter(this);
}

// A click that leaves the box number as it is emits no valueChanged, so the mouse release is
// caught here to refresh panel and drawing anyway. The event is passed on, and the spin box still
// handles it.
bool TPrintPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == BoxNumberEdit && event->type() == QEvent::MouseButtonRelease) BoxNumberEditClick(BoxNumberEdit);
    return QDialog::eventFilter(watched, event);
}

// ---- Life of the form ----

void TPrintPreviewForm::FormCreate(QObject*)
{
    // Runs from the constructor, so creating the form empties the current page record.
    ResetPrintHeaderPage(CurrentPrintHeaderPage);
    FCreated = true;
}

// The setup is done at the first show only; hiding and showing the form again keeps its pages,
// selection and zoom state.
void TPrintPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (FActivated) return;
    FActivated = true;
    // The refit comes before FormActivate because the measure pass there reads the width of
    // Image1.
    RefitImage();
    FormActivate(this);
}

void TPrintPreviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Resize events before the first show are ignored, since showEvent does the first refit
    // itself.
    if (FActivated) FormResize(this);
}

void TPrintPreviewForm::FormResize(QObject*) { RefitImage(); }

// Prepares the first display in a fixed order: clear the mouse state, measure the print to get the
// page count, build the page records for that count, load the fonts, then draw.
void TPrintPreviewForm::FormActivate(QObject*)
{
    FZoomMode = FDragging = FCreating = false;
    FDraggedBox = 0;
    FControlsReady = true;
    ZoomButton->setChecked(false);
    {
        // Unblocked, the new text would be parsed straight back into PreviewStepSize by
        // ChangeSizeEditChange.
        const QSignalBlocker block(ChangeSizeEdit);
        SetEditText(ChangeSizeEdit, GeneralNumberText(PreviewStepSize, 7));
    }

    // The measure pass: page count and plot placement of the print to come.
    const std::string slot1 = SlotFileName[1], slot2 = SlotFileName[2];
    PrintProfileRequest measure;
    NameAfterLastBackslash(slot1, measure.FileNameText);
    NameAfterLastBackslash(slot2, measure.SecondFileNameText);
    measure.ScreenWidth = Image1->width();
    // The main window as the source: the layout of its own print (its plot width, colour bar
    // and legend).
    if ((PreviewShowsMainWindow() || !PreviewPictureSource()) && DataShow) {
        const PrintProfileRequest own = DataShow->PrintRequest();
        // Only the layout values are taken from the main window's request; the file names set
        // above stay.
        measure.ScreenWidth = own.ScreenWidth;
        measure.ShowColourBars = own.ShowColourBars;
        measure.LegendChoice = own.LegendChoice;
    }
    measure.MeasureOnly = true;
    PrintProfile(measure);
    // The slot names were copied before the measure pass and are put back here, so measuring
    // leaves them as they were.
    SlotFileName[1] = slot1;
    SlotFileName[2] = slot2;

    BoxNumberEdit->setMaximum(MaxCommentBoxes);
    // The page on display always has a record, also when the measure pass was refused.
    PrintPageCount = std::clamp(PrintPageCount, 1, MaxPrintHeaderPages);
    PrintPageLabel->setText(QString::fromStdString("page (max." + std::to_string(PrintPageCount) + ")"));
    // With a single page there is nothing to choose and no other page to copy to.
    PrintPageNumber->setEnabled(PrintPageCount >= 2);
    TakeOver->setEnabled(PrintPageCount >= 2);
    ClearPrintHeaderPages();
    // The returned record is not used; the call is made so that pages 1 to PrintPageCount each
    // have one.
    for (int i = 1; i <= PrintPageCount; ++i) PreviewPageRecord(i);
    {
        // Unblocked, a change of value would run PrintPageNumberChange, which stores and reloads a
        // page in the middle of this setup.
        const QSignalBlocker block(PrintPageNumber);
        PrintPageNumber->setMaximum(PrintPageCount);
        PrintPageNumber->setValue(1);
    }
    PreviewPageNumber = 1;
    LoadCommentBoxFonts();
    if (PrintPageCount > 1)
        ShowNotice("number of print pages > 1 - the profile itself is not shown but you only may define the print headers");
    RedrawPreview(true, true);
}

// ---- Panel and record ----

int TPrintPreviewForm::SelectedBox() const { return BoxNumberEdit->value(); }

// Changes the box number without running BoxNumberEditChange. The panel and drawing therefore stay
// as they are until the caller refreshes them.
void TPrintPreviewForm::SelectBoxQuietly(int k)
{
    const QSignalBlocker block(BoxNumberEdit);
    BoxNumberEdit->setValue(k);
}

// Empties the last box, shortens the count and selects the new last box. With three boxes, box 3
// is reset, the count becomes 2 and box 2 is selected; with one box the selection falls to 0. The
// panel is not refreshed here.
void TPrintPreviewForm::DropLastBox()
{
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    if (p.BoxCount <= 0) return;
    // Must run before the count drops, because BoxCount still names the box to be emptied.
    ResetCommentBox(p.BoxCount);
    p.BoxCount = p.BoxCount - 1;
    LoadCommentBoxFonts();
    SelectBoxQuietly(p.BoxCount);
}

// The guard of the handlers that write to the record. It is false while ShowBoxControls fills the
// panel, and for box 0, whose index would be -1.
bool TPrintPreviewForm::Changeable() const
{
    const int k = SelectedBox();
    return FControlsReady && k >= 1 && k <= MaxCommentBoxes;
}

// Pairs each number edit with the float it shows, so that storing and showing run over one list
// and cannot drift apart. The caller must check that k lies in 1 to MaxCommentBoxes, since k - 1
// is used as an index unchecked. The pointers lead into the current page record itself.
std::vector<std::pair<QLineEdit*, float*>> TPrintPreviewForm::NumberFields(int k)
{
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    const int i = k - 1;
    std::vector<std::pair<QLineEdit*, float*>> fields{{XposEdit, &p.BoxX[i]},
                                                      {YposEdit, &p.BoxY[i]},
                                                      {WidthEdit, &p.BoxWidth[i]},
                                                      {HeightEdit, &p.BoxHeight[i]},
                                                      {ChangeSizeEdit, &PreviewStepSize}};
    for (int j = 0; j < CommentBoxLineCount; ++j) {
        fields.emplace_back(XPosEditLine[std::size_t(j)], &p.Lines[i].TextX[j]);
        fields.emplace_back(YPosEditLine[std::size_t(j)], &p.Lines[i].TextY[j]);
    }
    return fields;
}

// Copies the whole panel into the selected box, whichever control changed. The two colours and the
// rotation are not among them; their own handlers write those. With box 0 nothing is stored.
void TPrintPreviewForm::StoreBoxControls()
{
    const int k = SelectedBox();
    if (k < 1 || k > MaxCommentBoxes) return;
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    const int i = k - 1;
    for (const auto& [edit, value] : NumberFields(k)) StoreNumber(edit, *value);
    p.FramePenWidth[i] = BoxFrameStyle->value();
    p.Transparent[i] = BoxTransparentBox->isChecked() ? 1 : 0;
    p.PictureBox[i] = BoxPCXFileBox->isChecked() ? 1 : 0;
    CommentBoxLines& lines = p.Lines[i];
    // A line is kept as a short string of at most 255 characters.
    for (int j = 0; j < CommentBoxLineCount; ++j) SetShortString(lines.Text[j], 255, EditText(TextEdit[std::size_t(j)]));
    // In a picture box the last line holds the path of the picture, which is set by the file
    // dialog and not typed.
    TextEdit[CommentBoxLineCount - 1]->setReadOnly(p.PictureBox[i] != 0);
}

// The reverse of StoreBoxControls, and it also shows the colours and the rotation. With box 0 it
// returns at once and the panel keeps its old contents.
void TPrintPreviewForm::ShowBoxControls()
{
    const int k = SelectedBox();
    if (k < 1 || k > MaxCommentBoxes) return;
    // Filling the edits emits textChanged. Without this flag the first one would store the
    // half-filled panel, still holding values of the former box, into the newly selected box.
    FControlsReady = false;
    const PrintHeaderPage& p = CurrentPrintHeaderPage;
    const int i = k - 1;
    for (const auto& [edit, value] : NumberFields(k)) ShowNumber(edit, *value);
    SetFillPanelColour(static_cast<unsigned>(p.FillColor[i]));
    BoxFrameColor->SetColor(static_cast<ColorValue>(p.FrameColor[i]));
    // The value is brought into the range of the spin box for display; a pen width of 80 shows as
    // 50. The record is not changed by showing it.
    BoxFrameStyle->setValue(std::clamp<int>(p.FramePenWidth[i], 0, 50));
    DegreeEdit->setValue(std::clamp<int>(p.TextRotation[i], 0, 360));
    BoxTransparentBox->setChecked(p.Transparent[i] != 0);
    // Keeps BoxPCXFileBoxClick from asking for a picture file when the tick comes from the record
    // and not from the user.
    FPictureCheckReady = false;
    BoxPCXFileBox->setChecked(p.PictureBox[i] != 0);
    FPictureCheckReady = true;
    const CommentBoxLines& lines = p.Lines[i];
    for (int j = 0; j < CommentBoxLineCount; ++j) SetEditText(TextEdit[std::size_t(j)], ShortStringText(lines.Text[j], 255));
    TextEdit[CommentBoxLineCount - 1]->setReadOnly(p.PictureBox[i] != 0);
    FControlsReady = true;
}

// Keeps the colour value and paints the button through its style sheet. The record is not touched,
// so the caller must store the colour itself.
void TPrintPreviewForm::SetFillPanelColour(unsigned colour)
{
    FFillColour = colour;
    const QColor c = ColorValueToQColor(colour);
    BoxFillColor->setStyleSheet(QStringLiteral("background-color: %1").arg(c.name()));
}

// ---- Handlers of the panel ----

void TPrintPreviewForm::PlotButtonClick(QObject*)
{
    StoreBoxControls();
    RedrawPreview(true, true);
}

void TPrintPreviewForm::ZoomButtonClick(QObject*)
{
    FZoomMode = true;
    // The button is checkable, so a second click would release it; setting it again keeps it down
    // and in step with FZoomMode.
    ZoomButton->setChecked(true);
}

void TPrintPreviewForm::ResetPlotButtonClick(QObject*) { RefitImage(); }

void TPrintPreviewForm::CloseButtonClick(QObject*) { reject(); }

void TPrintPreviewForm::PrintButtonClick(QObject*)
{
    // Puts the edits of the page on display into its record before the print begins.
    StorePreviewPage();
    PrintSettings.PrintHeaderBoxesFlag = true;
    if (FPrintDialog)
        FPrintDialog->PrintButtonClick(PrintButton);
    else
        PrintSettings.PrintAcceptedFlag = ShowPrintDialog(PrintSettings.PrintToFileFlag, PrintToFileProposal());
    // The form closes as accepted whatever the print dialog answered; without a parent dialog that
    // answer is in PrintAcceptedFlag.
    accept();
}

void TPrintPreviewForm::BoxNumberEditChange(QObject*)
{
    if (BoxNumberEdit->value() > CurrentPrintHeaderPage.BoxCount) {
        // setValue runs this handler again with the corrected number, and that inner call shows
        // the box and redraws, so the outer one just returns. With two boxes, stepping to 3 sets 2
        // and box 2 is shown.
        BoxNumberEdit->setValue(std::max(0, int(CurrentPrintHeaderPage.BoxCount)));
        return;
    }
    ShowBoxControls();
    RedrawPreview(false, true);
}

void TPrintPreviewForm::BoxNumberEditClick(QObject*)
{
    ShowBoxControls();
    RedrawPreview(false, true);
}

// Shared by the text and number edits, the frame width and the transparent tick. It stores the
// whole panel, so it need not know which control changed.
void TPrintPreviewForm::BoxControlChange(QObject*)
{
    if (!Changeable()) return;
    StoreBoxControls();
    RedrawPreview(false, false);
}

void TPrintPreviewForm::StepValue(float& value, bool up) { value += up ? PreviewStepSize : -PreviewStepSize; }

// Steps the value in the record, not the text in the edit, then shows the record again. With x at
// 2 and a step of 0.1, up gives 2.1. Text that was no number is thereby replaced by the stored
// value.
void TPrintPreviewForm::UpDownClick(TUpDown* Sender, bool up)
{
    if (!Changeable()) return;
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    const int i = SelectedBox() - 1;
    if (Sender == XPosUpDown) StepValue(p.BoxX[i], up);
    else if (Sender == YPosUpDown) StepValue(p.BoxY[i], up);
    else if (Sender == WidthUpDown) StepValue(p.BoxWidth[i], up);
    else if (Sender == HeightUpDown) StepValue(p.BoxHeight[i], up);
    for (int j = 0; j < CommentBoxLineCount; ++j) {
        if (Sender == XPosUpDownLine[std::size_t(j)]) StepValue(p.Lines[i].TextX[j], up);
        if (Sender == YPosUpDownLine[std::size_t(j)]) StepValue(p.Lines[i].TextY[j], up);
    }
    ShowBoxControls();
    RedrawPreview(false, true);
}

// Has no Changeable() check, so the step can be set while no box is selected.
void TPrintPreviewForm::ChangeSizeEditChange(QObject*) { StoreNumber(ChangeSizeEdit, PreviewStepSize); }

// Shared by frame and fill colour: the caller passes the colour array of the page and a function
// that shows the choice on its button. Cancelling the dialog changes nothing.
void TPrintPreviewForm::ChooseBoxColour(std::int32_t (&colours)[MaxCommentBoxes], const std::function<void(ColorValue)>& show)
{
    if (!Changeable()) return;
    const int i = SelectedBox() - 1;
    ColourDialogRequest request;
    request.initial = static_cast<ColorValue>(colours[i]);
    const ColourDialogResult result = ShowColourDialog(request);
    if (!result.ok) return;
    show(result.colour);
    StoreBoxControls();
    // Written here because StoreBoxControls leaves the colours out.
    colours[i] = static_cast<std::int32_t>(result.colour);
    RedrawPreview(false, false);
}

void TPrintPreviewForm::BoxFrameColorClick(QObject*)
{
    ChooseBoxColour(CurrentPrintHeaderPage.FrameColor, [this](ColorValue c) { BoxFrameColor->SetColor(c); });
}

void TPrintPreviewForm::BoxFillColorClick(QObject*)
{
    ChooseBoxColour(CurrentPrintHeaderPage.FillColor, [this](ColorValue c) { SetFillPanelColour(c); });
}

void TPrintPreviewForm::DegreeEditChange(QObject*)
{
    if (!Changeable()) return;
    StoreBoxControls();
    // Written here for the same reason as the colours: StoreBoxControls does not store the
    // rotation.
    CurrentPrintHeaderPage.TextRotation[SelectedBox() - 1] = DegreeEdit->value();
    RedrawPreview(false, false);
}

void TPrintPreviewForm::TextFontClick(QObject* Sender)
{
    if (!Changeable()) return;
    const auto at = std::find(TextFont.begin(), TextFont.end(), Sender);
    if (at == TextFont.end()) return;
    const int line = int(at - TextFont.begin()) + 1;
    const int k = SelectedBox();
    // A copy is edited, so cancelling the font dialog leaves the font of the line as it was.
    PlotFont font = CommentBoxFonts[std::size_t(k - 1)][std::size_t(line - 1)];
    if (!ChoosePrintFont(font)) return;
    StoreCommentBoxFont(k, line, font);
    RedrawPreview(false, false);
}

// Ticking asks for a picture and puts its path into the last text line; unticking clears that
// line. The closing store then updates the record and the read-only state of the line together.
void TPrintPreviewForm::BoxPCXFileBoxClick(QObject*)
{
    if (!FPictureCheckReady || !Changeable()) return;
    QLineEdit* line6 = TextEdit[CommentBoxLineCount - 1];
    if (BoxPCXFileBox->isChecked()) {
        FileDialogRequest request;
        request.kind = FileDialogKind::Open;
        request.filter = PictureFilter;
        request.initialDirectory = ProjectDirectory;
        const std::vector<std::string> chosen = ShowFileDialog(request);
        if (chosen.empty() || chosen.front().empty()) {
            // No picture chosen: the box stays a text box, its line 6 as it was.
            FPictureCheckReady = false;
            BoxPCXFileBox->setChecked(false);
            FPictureCheckReady = true;
            return;
        }
        // Holds back BoxControlChange while the path is set, so one store and one redraw follow
        // below instead of two.
        FControlsReady = false;
        // The path is made absolute so that the picture is still found if the working directory
        // changes.
        SetEditText(line6, std::filesystem::absolute(chosen.front()).string());
        FControlsReady = true;
    } else {
        FControlsReady = false;
        line6->clear();
        FControlsReady = true;
    }
    StoreBoxControls();
    RedrawPreview(false, false);
}

void TPrintPreviewForm::ResetActHeaderClick(QObject*)
{
    PrintHeaderPage& p = CurrentPrintHeaderPage;
    const int k = SelectedBox();
    const int count = p.BoxCount;
    if (count <= 0 || k <= 0 || k > count) return;
    // Closes the gap by moving the later boxes down one place. With four boxes and box 2 selected,
    // 3 goes to 2 and 4 to 3, then DropLastBox empties 4. The rising order matters, as each box
    // must be read before it is overwritten.
    for (int i = k; i <= count - 1; ++i) CopyCommentBox(i, i + 1);
    DropLastBox();
    ShowBoxControls();
    RedrawPreview(true, true);
}

// Empties the page on display, not the records of other pages. With box 0 selected the texts left
// in the panel cannot be stored back, because both StoreBoxControls and Changeable() refuse it.
void TPrintPreviewForm::resetAllHeadersClick(QObject*)
{
    ResetPrintHeaderPage(CurrentPrintHeaderPage);
    LoadCommentBoxFonts();
    SelectBoxQuietly(0);
    ShowBoxControls();
    RedrawPreview(true, true);
}

// ---- Pages and print-header files ----

void TPrintPreviewForm::TakeOverClick(QObject*)
{
    // Replaces the headers of the pages from 1 on, the displayed page's own record included, so
    // that page is brought up to date too.
    for (int i = 1; i <= PrintPageCount && i <= MaxPrintHeaderPages; ++i) PreviewPageRecord(i) = CurrentPrintHeaderPage;
}

void TPrintPreviewForm::PrintPageNumberChange(QObject*)
{
    const int v = PrintPageNumber->value();
    if (1 <= v && v <= PrintPageCount) {
        // The page being left must be stored while PreviewPageNumber still names it; after the
        // next line the edits would go to the new page.
        StorePreviewPage();
        PreviewPageNumber = v;
        CurrentPrintHeaderPage = PreviewPageRecord(v);
        LoadCommentBoxFonts();
        // The new page may have fewer boxes: with box 4 selected and two boxes on the new page,
        // box 2 is selected.
        SelectBoxQuietly(std::min(SelectedBox(), int(CurrentPrintHeaderPage.BoxCount)));
        ShowBoxControls();
    }
    RefitImage();
}

// Serves both load and add. A cancelled dialog or a negative result from reading leaves page,
// selection and drawing as they are; otherwise the form returns to page 1.
void TPrintPreviewForm::LoadHeaderClick(QObject* Sender)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = HeaderFilter;
    request.initialDirectory = HeaderFolder();
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty() || chosen.front().empty()) return;
    if (ReadPreviewHeaderFile(chosen.front(), PrintPageCount, Sender == AddHeader) < 0) return;
    PreviewPageNumber = 1;
    {
        // Unblocked, PrintPageNumberChange would store the old page on display over a record that
        // has just been read.
        const QSignalBlocker block(PrintPageNumber);
        PrintPageNumber->setValue(1);
    }
    CurrentPrintHeaderPage = PreviewPageRecord(1);
    LoadCommentBoxFonts();
    SelectBoxQuietly(std::min(SelectedBox(), int(CurrentPrintHeaderPage.BoxCount)));
    ShowBoxControls();
    RedrawPreview(true, true);
}

void TPrintPreviewForm::SaveHeaderClick(QObject*)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = HeaderFilter;
    request.initialDirectory = HeaderFolder();
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty() || chosen.front().empty()) return;
    std::string path = chosen.front();
    // A name without an extension gets one: page becomes page.HEA, while page.old is kept as
    // typed.
    if (!std::filesystem::path(path).has_extension()) path += ".HEA";
    // The file is written from the page records, so the edits of the displayed page must be in its
    // record first.
    StorePreviewPage();
    WritePrintHeaderFile(path, PrintPageCount);
    StoreBoxControls();
    RedrawPreview(true, true);
}
