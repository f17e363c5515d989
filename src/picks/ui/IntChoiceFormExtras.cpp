// The line map window's background image, manual axis scaling, printing and copying, and the
// extraction of a 2D line from 3D data.

#include "picks/ui/IntChoiceForm.h"
#include "base/ProjectDirectory.h"

#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/WindowProfile.h"
#include "headers/TraceHeaderTable.h"
#include "state/PrintSettings.h"
#include "state/PlotSettings.h"
#include "output/print/PrintPreview.h"
#include "output/ui/PrintForm.h"
#include "picks/LineExtraction.h"
#include "picks/LineMapPrint.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/ui/WindowDialogs.h"

#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageWriter>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Adds one captioned edit row to a form layout and returns the edit, which parent owns. The
// default text leaves the edit blank, and a blank edit later reads as 0 or as "unchanged",
// depending on the flag its reader passes to readEditValue.
QLineEdit* edit(QWidget* parent, QFormLayout* form, const char* name, const char* caption, const char* text = "")
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    form->addRow(caption, e);
    return e;
}

// Takes the general QLayout, so the same helper serves the form layouts and the button row of the
// extraction box. What closing means differs by panel and is connected in buildExtraControls.
QPushButton* closeButton(QWidget* parent, QLayout* layout, const char* name)
{
    auto* b = new QPushButton("close", parent);
    b->setObjectName(name);
    layout->addWidget(b);
    return b;
}

// Makes the button without a handler; buildExtraControls sets OnClick at its end. Each button made
// here whose Down state is read or cleared has a group number of its own, while print has 0.
TSpeedButton* toolButton(QWidget* parent, QLayout* layout, const char* name, const char* caption, const char* hint,
                         int group)
{
    auto* b = new TSpeedButton(name, hint, group, parent);
    b->setText(caption);
    layout->addWidget(b);
    return b;
}

// General format with 7 significant digits.
QString general7(double v)
{
    // The longest result, such as "-1.234567e-308", fits the buffer easily. Digits beyond the
    // seventh are rounded away: 5678901.25 becomes "5678901" and 12345678 becomes "1.234568e+07".
    char text[40];
    std::snprintf(text, sizeof text, "%.7g", v);
    return QString::fromLatin1(text);
}

// The value of an edit: "" gives 0 with emptyZero, else leaves v; a text that is no number
// raises the conversion error.
void readEditValue(const QLineEdit* e, double& v, bool emptyZero)
{
    const std::string text = QStringToAnsi(e->text());
    if (text.empty() && emptyZero) {
        v = 0.0;
        return;
    }
    // An unfinished entry such as a lone "-" is no error: v keeps what the caller put in. Callers
    // passing emptyZero start with 0, so for them it gives 0 as well.
    if (text.empty() || text == "-" || text == "." || text == ",") return;
    std::string point = text;
    // Works on a copy, so "12,5" is converted as 12.5 while the edit keeps the text as typed. If
    // the conversion throws, v has not been touched.
    CommaToPoint(point);
    v = StrictTextToFloat(point);
}

// The preview's picture of the line map (source 6): the map image.
class LineMapPreviewPicture : public PreviewPictureProvider {
public:
    void CapturePicture(int sourceWindow) override
    {
        // The number must match PrintSourceWindow as set in SpeedButton3Click. For another source,
        // or when the map window is gone, the picture captured before stays, which is a null image
        // at first.
        if (sourceWindow == 6 && IntChoiceForm) FPicture = IntChoiceForm->Image1->Picture();
    }
    QImage Picture() const override { return FPicture; }

private:
    QImage FPicture;
};

} // namespace

// Builds the tool buttons, then the three panels, and connects the handlers last, when the widgets
// they use exist. The panels start hidden and share the right-hand layout. LoadBackgroundBitmap is
// not created here but gets its handler here, so it must exist before this call.
void TIntChoiceForm::buildExtraControls(QLayout* tools, QLayout* right)
{
    ShowCoordinateScalings = toolButton(this, tools, "ShowCoordinateScalings", "scale", "coordinates scaling", 8);
    SpeedButton3 = toolButton(this, tools, "SpeedButton3", "print", "print actual map", 0);
    SpeedButton7 = toolButton(this, tools, "SpeedButton7", "copy", "copy file  to clipboard", 9);
    CopyToClipboardButton = toolButton(this, tools, "CopyToClipboardButton", "copy", "copy file  to clipboard", 10);
    // Has the same handler as SpeedButton7, which is the copy button left visible here.
    CopyToClipboardButton->hide();
    ExtractFrom3DDataButton = toolButton(this, tools, "ExtractFrom3DDataButton", "extract 2D-line",
                                         "extract a 2D-line from 3D-data", 11);
    // The cast is unchecked: tools must really be a QBoxLayout. The stretch takes the spare room,
    // so the buttons stay together at the start of the row.
    static_cast<QBoxLayout*>(tools)->addStretch(1);

    LoadBackgroundBitmapGroupBox = new QGroupBox("load background bitmap", this);
    LoadBackgroundBitmapGroupBox->setObjectName("LoadBackgroundBitmapGroupBox");
    LoadBackgroundBitmapGroupBox->setToolTip("enter the coordinates of the choosen background bitmap");
    auto* bg = new QFormLayout(LoadBackgroundBitmapGroupBox);
    XMinEdit = edit(LoadBackgroundBitmapGroupBox, bg, "XMinEdit", "xmin: ");
    YMinEdit = edit(LoadBackgroundBitmapGroupBox, bg, "YMinEdit", "ymin: ");
    XMaxEdit = edit(LoadBackgroundBitmapGroupBox, bg, "XMaxEdit", "xmax:");
    YMaxEdit = edit(LoadBackgroundBitmapGroupBox, bg, "YMaxEdit", "ymax:");
    FlipYAxis = new QCheckBox("FlipYAxis", LoadBackgroundBitmapGroupBox);
    FlipYAxis->setObjectName("FlipYAxis");
    FlipYAxis->setChecked(true);
    bg->addRow(FlipYAxis);
    CloseBackgroundCoordinates = closeButton(LoadBackgroundBitmapGroupBox, bg, "CloseBackgroundCoordinates");
    // An explicit hide keeps the panel hidden when the window itself is shown; without it Qt would
    // show the panel along with its parent.
    LoadBackgroundBitmapGroupBox->hide();
    right->addWidget(LoadBackgroundBitmapGroupBox);

    CoordScalingGroupBox = new QGroupBox("coordinates scaling", this);
    CoordScalingGroupBox->setObjectName("CoordScalingGroupBox");
    auto* sc = new QFormLayout(CoordScalingGroupBox);
    CoordManualScaling = new QCheckBox("manual scaling", CoordScalingGroupBox);
    CoordManualScaling->setObjectName("CoordManualScaling");
    sc->addRow(CoordManualScaling);
    XCoordMinEdit = edit(CoordScalingGroupBox, sc, "XCoordMinEdit", "xmin:");
    YCoordMinEdit = edit(CoordScalingGroupBox, sc, "YCoordMinEdit", "ymin:");
    XCoordMaxEdit = edit(CoordScalingGroupBox, sc, "XCoordMaxEdit", "xmax:");
    YCoordMaxEdit = edit(CoordScalingGroupBox, sc, "YCoordMaxEdit", "ymax:");
    XCoordDXEdit = edit(CoordScalingGroupBox, sc, "XCoordDXEdit", "dx:");
    YCoordDYEdit = edit(CoordScalingGroupBox, sc, "YCoordDYEdit", "dy:");
    CloseCoordScalingsButton = closeButton(CoordScalingGroupBox, sc, "CloseCoordScalingsButton");
    CoordScalingGroupBox->hide();
    right->addWidget(CoordScalingGroupBox);

    ExtractFrom3DDataBox = new QGroupBox("extract 2D-line from 3D-data", this);
    ExtractFrom3DDataBox->setObjectName("ExtractFrom3DDataBox");
    auto* ex = new QVBoxLayout(ExtractFrom3DDataBox);
    StringGrid1 = new QTableWidget(ExtractFrom3DDataBox);
    StringGrid1->setObjectName("StringGrid1");
    StringGrid1->verticalHeader()->hide();
    StringGrid1->horizontalHeader()->hide();
    // The stretch factor gives the spare height of the panel to the grid rather than to the form
    // below it.
    ex->addWidget(StringGrid1, 1);
    auto* exForm = new QFormLayout;
    ex->addLayout(exForm);
    ExtractFrom3DDataLatPos = edit(ExtractFrom3DDataBox, exForm, "ExtractFrom3DDataLatPos", "lateral position", "0");
    ExtractFrom3DDataLatDev = edit(ExtractFrom3DDataBox, exForm, "ExtractFrom3DDataLatDev", "max. deviation", "0");
    ExtractFrom3DDataFileName = edit(ExtractFrom3DDataBox, exForm, "ExtractFrom3DDataFileName", "2D-filename");
    ExtractFrom3DDataProfileOrientation =
        new TRadioGroup("2D-line orientation", {"x-direction", "y-direction"}, ExtractFrom3DDataBox);
    ExtractFrom3DDataProfileOrientation->setObjectName("ExtractFrom3DDataProfileOrientation");
    // Item 0 is the x-direction. ExtractFrom3DDataGenerateClick tests only for item 1, so the
    // order of the two captions matters.
    ExtractFrom3DDataProfileOrientation->SetItemIndex(0);
    ex->addWidget(ExtractFrom3DDataProfileOrientation);
    auto* exButtons = new QHBoxLayout;
    ex->addLayout(exButtons);
    ExtractFrom3DDataLoad = new QPushButton("load 3D-data", ExtractFrom3DDataBox);
    ExtractFrom3DDataLoad->setObjectName("ExtractFrom3DDataLoad");
    ExtractFrom3DDataGenerate = new QPushButton("generate 2D-file", ExtractFrom3DDataBox);
    ExtractFrom3DDataGenerate->setObjectName("ExtractFrom3DDataGenerate");
    exButtons->addWidget(ExtractFrom3DDataLoad);
    exButtons->addWidget(ExtractFrom3DDataGenerate);
    ExtractFrom3DDataClose = closeButton(ExtractFrom3DDataBox, exButtons, "ExtractFrom3DDataClose");
    ExtractFrom3DDataBox->hide();
    right->addWidget(ExtractFrom3DDataBox);
    // Needs StringGrid1, so it must follow the creation of the grid above.
    InitExtractGrid();

    LoadBackgroundBitmap->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { LoadBackgroundBitmapClick(); });
    connect(CloseBackgroundCoordinates, &QPushButton::clicked, this, OnOwnProfile(this, [this] { CloseBackgroundCoordinatesClick(); }));
    ShowCoordinateScalings->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ShowCoordinateScalingsClick(); });
    connect(CloseCoordScalingsButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { CloseCoordScalingsButtonClick(); }));
    // clicked is emitted for the user's click only, not when code calls setChecked, so setting the
    // box from the program does not run ReadOptions.
    connect(CoordManualScaling, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { ReadOptions(); }));
    SpeedButton3->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { SpeedButton3Click(); });
    SpeedButton7->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { CopyToClipboardButtonClick(); });
    CopyToClipboardButton->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { CopyToClipboardButtonClick(); });
    ExtractFrom3DDataButton->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { ExtractFrom3DDataButtonClick(); });
    connect(ExtractFrom3DDataClose, &QPushButton::clicked, this, OnOwnProfile(this, [this] {
        // The panel's visibility follows the button's Down state, so both must change together. A
        // button left down would need one click without visible effect before the panel could open
        // again.
        ExtractFrom3DDataButton->SetDown(false);
        ExtractFrom3DDataBox->hide();
    }));
    connect(ExtractFrom3DDataLoad, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ExtractFrom3DDataLoadClick(); }));
    connect(ExtractFrom3DDataGenerate, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ExtractFrom3DDataGenerateClick(); }));
}

// ---- Background --------------------------------------------------------------------------------------

namespace {

// Proposes the map's present extent as the edges of the picture, so a new background covers the
// whole map until other numbers are typed.
void fillEdges(TIntChoiceForm& f)
{
    f.XMinEdit->setText(general7(LineMapExtent.XMin));
    f.XMaxEdit->setText(general7(LineMapExtent.XMax));
    f.YMinEdit->setText(general7(LineMapExtent.YMin));
    f.YMaxEdit->setText(general7(LineMapExtent.YMax));
}

} // namespace

// Acts on the state the button has after the click: down asks for a picture and shows the edge
// panel, up takes the background off the map.
void TIntChoiceForm::LoadBackgroundBitmapClick()
{
    // Without a real extent there are no coordinates to place a picture by, so the button is
    // released again and no dialog opens.
    if (!LineMapExtentIsReal()) {
        LoadBackgroundBitmap->SetDown(false);
        LineMapBackground.Shown = false;
        return;
    }
    if (!LoadBackgroundBitmap->Down()) {
        LineMapBackground.Shown = false;
        LoadBackgroundBitmapGroupBox->hide();
        RedrawLineMap();
        return;
    }
    LineMapBackground.Shown = true;
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = "All graphics|*.tif;*.tiff;*.jpg;*.jpeg;*.jpe;*.bmp;*.dib;*.png;*.gif;*.pcx|"
                     "TIFF (*.tif;*.tiff)|*.tif;*.tiff|JPEG (*.jpg;*.jpeg;*.jpe)|*.jpg;*.jpeg;*.jpe|"
                     "Bitmap (*.bmp;*.dib)|*.bmp;*.dib|PNG (*.png)|*.png";
    request.initialDirectory = ProjectPath("");
    const std::vector<std::string> chosen = ShowFileDialog(request);
    // A cancelled dialog leaves the button down without an image.
    if (chosen.empty()) return;
    ChooseLineMapBackgroundFile(chosen.front());
    LoadBackgroundBitmapGroupBox->show();
    fillEdges(*this);
    // A new picture starts with a rebuilt view of the scroll box's size, while switching the
    // background off above needs only a redraw.
    ResetView();
}

// Only the panel goes. The button stays down and the background stays shown, so the picture
// remains on the map until the tool button is released.
void TIntChoiceForm::CloseBackgroundCoordinatesClick() { LoadBackgroundBitmapGroupBox->hide(); }

// Parses all four edits into local values before storing any, so a bad text in the last one leaves
// the edges of LineMapBackground as they were.
bool TIntChoiceForm::ReadBackgroundCoordinates()
{
    try {
        double v[4] = {};
        const QLineEdit* edits[4] = {XMinEdit, XMaxEdit, YMinEdit, YMaxEdit};
        // The order of the array, xmin, xmax, ymin, ymax, must match the assignments below. A
        // blank edge counts as 0 here, unlike in ReadCoordinateScalingValues, where it keeps the
        // old value.
        for (int i = 0; i < 4; ++i) readEditValue(edits[i], v[i], true);
        LineMapBackground.XMin = float(v[0]), LineMapBackground.XMax = float(v[1]);
        LineMapBackground.YMin = float(v[2]), LineMapBackground.YMax = float(v[3]);
        LineMapBackground.FlipYAxis = FlipYAxis->isChecked();
        return true;
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return false;
    }
}

bool TIntChoiceForm::PasteBackground(QKeyEvent* event)
{
    // The modifiers are compared exactly, so Ctrl+Shift+V is not taken. False tells the caller
    // that the key is still free for other use.
    if (event->modifiers() != Qt::ControlModifier || event->key() != Qt::Key_V) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data || !data->hasImage() || !LineMapExtentIsReal()) return false;
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (image.isNull()) return false;
    const std::string name = ProjectPath("", "dummy_background.bmp");
    // Written whole beside the file and put in its place (a link at the name is replaced, never
    // written through; a window pasting at the same moment leaves one picture whole). The map
    // keeps drawing the picture as written here, not what another window pastes over the file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "bmp");
    // The picture is encoded in memory first; if that fails, the second operand is not evaluated
    // and the file is not touched.
    if (!writer.write(image) || !WriteFileAtomically(name, std::string(bytes.constData(), std::size_t(bytes.size())))) {
        ShowErrorAbort("error during writing " + name);
        // The key counts as taken although the paste failed. The button and the background state
        // have not been changed yet, so the map stays as it was.
        return true;
    }
    // Set from code because no click came before. With the button down, the user can release it to
    // remove the pasted picture as with a loaded one.
    LoadBackgroundBitmap->SetDown(true);
    LineMapBackground.Shown = true;
    // Decoded from the bytes that went into the file, not taken from the clipboard image, so
    // anything the BMP encoding drops is missing in both alike.
    TakePastedLineMapBackground(name, QImage::fromData(bytes, "bmp"));
    LoadBackgroundBitmapGroupBox->show();
    fillEdges(*this);
    ResetView();
    return true;
}

// ---- Manual scaling ------------------------------------------------------------------------------------

void TIntChoiceForm::ShowCoordinateScalingValues()
{
    // The edits get seven significant digits, so reading them back can change a longer value: an
    // XMin of 5678901.25 shows as 5678901 and returns as that.
    XCoordMinEdit->setText(general7(LineMapExtent.XMin));
    YCoordMinEdit->setText(general7(LineMapExtent.YMin));
    XCoordMaxEdit->setText(general7(LineMapExtent.XMax));
    YCoordMaxEdit->setText(general7(LineMapExtent.YMax));
    XCoordDXEdit->setText(general7(LineMapExtent.DX));
    YCoordDYEdit->setText(general7(LineMapExtent.DY));
}

// Fills a copy of the extent and stores it only after all six edits have been parsed, so an error
// leaves the map's scaling whole. A blank edit keeps its present value: with DX at 50, an empty dx
// edit leaves 50.
bool TIntChoiceForm::ReadCoordinateScalingValues()
{
    try {
        LineMapExtentType e = LineMapExtent;
        // The steps go through doubles because readEditValue writes to a double reference; they
        // are narrowed to float below.
        double dx = e.DX, dy = e.DY;
        readEditValue(XCoordMinEdit, e.XMin, false);
        readEditValue(YCoordMinEdit, e.YMin, false);
        readEditValue(XCoordMaxEdit, e.XMax, false);
        readEditValue(YCoordMaxEdit, e.YMax, false);
        readEditValue(XCoordDXEdit, dx, false);
        readEditValue(YCoordDYEdit, dy, false);
        e.DX = float(dx), e.DY = float(dy);
        LineMapExtent = e;
        return true;
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return false;
    }
}

void TIntChoiceForm::ShowCoordinateScalingsClick()
{
    if (!LineMapExtentIsReal()) {
        ShowCoordinateScalings->SetDown(false);
        return;
    }
    if (ShowCoordinateScalings->Down()) {
        // Refilled at each opening, so texts typed earlier but not taken over give way to the
        // extent in force.
        ShowCoordinateScalingValues();
        CoordScalingGroupBox->show();
    } else {
        CoordScalingGroupBox->hide();
    }
}

void TIntChoiceForm::CloseCoordScalingsButtonClick()
{
    // Released along with the panel, since ShowCoordinateScalingsClick decides by the Down state
    // whether to open or close.
    ShowCoordinateScalings->SetDown(false);
    CoordScalingGroupBox->hide();
}

// ---- Print and copy ---------------------------------------------------------------------------------------

void TIntChoiceForm::SpeedButton3Click()
{
    // Options of the shared print dialog that are not offered for the map are disabled before it
    // opens.
    TQuodaxPrint dialog(this);
    dialog.FastPrint->setEnabled(false);
    dialog.PageBlocking->setEnabled(false);
    dialog.PrintSeveralFiles->setEnabled(false);
    // Source number and picture provider belong together and must be set before the dialog runs,
    // as the provider delivers the map for source 6 only.
    PrintSourceWindow = 6;
    SetPreviewPictureSource(std::make_unique<LineMapPreviewPicture>());
    // Cleared first, so that an acceptance left over from an earlier print does not count when
    // this dialog is cancelled.
    PrintSettings.PrintAcceptedFlag = false;
    ExecModalDialog(&dialog);
    // The provider serves this dialog only and is taken back on both ways out, before the accepted
    // flag is looked at.
    SetPreviewPictureSource(nullptr);
    if (!PrintSettings.PrintAcceptedFlag) return;
    // Brings LineMapOptions up to the state of the controls before the map is printed.
    ReadOptions();
    PrintLineMap(LineMapDirection1, LineMapDirection2);
}

void TIntChoiceForm::CopyToClipboardButtonClick()
{
    // Copies the map image as it stands, without drawing it anew. Both copy buttons are released
    // because either may have led here.
    QGuiApplication::clipboard()->setImage(Image1->Picture());
    CopyToClipboardButton->SetDown(false);
    SpeedButton7->SetDown(false);
}

// ---- Extraction ---------------------------------------------------------------------------------------------

void TIntChoiceForm::ExtractFrom3DDataButtonClick() { ExtractFrom3DDataBox->setVisible(ExtractFrom3DDataButton->Down()); }

// Row 0 holds the titles and rows 1 to 7 are blank for entry by hand. Setting the row count also
// cuts off the extra rows of a longer load. The eighth column has no title and is not used by
// SetExtractGridRow or GetExtractGridRow.
void TIntChoiceForm::InitExtractGrid()
{
    StringGrid1->clear();
    StringGrid1->setColumnCount(8);
    StringGrid1->setRowCount(8);
    const char* titles[] = {"trace", "shot-x", "shot-y", "shot-z", "rec.-x", "rec.-y", "rec.-z", ""};
    for (int c = 0; c < 8; ++c) {
        StringGrid1->setItem(0, c, new QTableWidgetItem(titles[c]));
        for (int r = 1; r < 8; ++r) StringGrid1->setItem(r, c, new QTableWidgetItem(" "));
    }
}

void TIntChoiceForm::SetExtractGridRow(int row, const ExtractGridRow& v)
{
    // Rows beyond the initial eight are added as needed, since the table accepts no item outside
    // its size. The row is a grid row, so data starts at 1.
    if (row >= StringGrid1->rowCount()) StringGrid1->setRowCount(row + 1);
    const double values[] = {v.ShotX, v.ShotY, v.ShotZ, v.ReceiverX, v.ReceiverY, v.ReceiverZ};
    StringGrid1->setItem(row, 0, new QTableWidgetItem(QString::number(v.Trace)));
    for (int c = 0; c < 6; ++c) {
        char text[40];
        // Twelve digits rather than seven, because the line is later generated from these texts:
        // 5678901.2345 stays whole.
        std::snprintf(text, sizeof text, "%.12g", values[c]);
        StringGrid1->setItem(row, c + 1, new QTableWidgetItem(QString::fromLatin1(text)));
    }
}

ExtractGridRow TIntChoiceForm::GetExtractGridRow(int row) const
{
    auto cell = [&](int c) {
        const QTableWidgetItem* item = StringGrid1->item(row, c);
        // A cell that never got an item, as in rows added later, reads as empty text.
        return item ? QStringToAnsi(item->text()) : std::string();
    };
    ExtractGridRow v;
    std::int32_t trace = 0;
    std::string traceText = cell(0);
    RemoveBlanksTabsNulls(traceText);
    // " 12 " gives trace 12, while an empty cell, "0", "-3" or a word marks the row as blank.
    v.HasTrace = TryTextToInt(traceText, trace) && trace > 0;
    v.Trace = trace;
    // A row without a trace number is blank: it is not read further and never written.
    if (!v.HasTrace) return v;
    // The order must match the values in SetExtractGridRow and the titles in InitExtractGrid: shot
    // x, y, z, then receiver x, y, z in columns 1 to 6.
    double* values[] = {&v.ShotX, &v.ShotY, &v.ShotZ, &v.ReceiverX, &v.ReceiverY, &v.ReceiverZ};
    for (int c = 0; c < 6; ++c) *values[c] = SafeStrToFloat(cell(c + 1));
    return v;
}

void TIntChoiceForm::ExtractFrom3DDataLoadClick()
{
    std::vector<ExtractGridRow> rows;
    // On failure the grid keeps its contents, because it is cleared only after the load succeeded.
    if (!LoadExtractGrid(SlotFileName[1], rows)) return;
    InitExtractGrid();
    StringGrid1->setUpdatesEnabled(false);
    // Entry i goes to grid row i + 1, below the titles. Three entries fill rows 1 to 3 and leave 4
    // to 7 blank; twenty let the grid grow to 21 rows. Updates are off meanwhile, so the table is
    // not repainted for each cell.
    for (std::size_t i = 0; i < rows.size(); ++i) SetExtractGridRow(static_cast<int>(i) + 1, rows[i]);
    StringGrid1->setUpdatesEnabled(true);
}

// Works from the grid's texts, not from the rows as loaded, so changes and rows typed by hand
// count. All numbers are read before anything is generated; a conversion error shows its message
// and ends the call.
void TIntChoiceForm::ExtractFrom3DDataGenerateClick()
{
    std::vector<ExtractGridRow> rows;
    double position = 0, deviation = 0;
    try {
        // Blank rows are passed on too, marked by HasTrace being false.
        for (int r = 1; r < StringGrid1->rowCount(); ++r) rows.push_back(GetExtractGridRow(r));
        readEditValue(ExtractFrom3DDataLatPos, position, true);
        readEditValue(ExtractFrom3DDataLatDev, deviation, true);
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return;
    }
    int written = 0;
    std::string data;
    // Anything but item 1 counts as x-direction, including no selection.
    const bool xDirection = ExtractFrom3DDataProfileOrientation->ItemIndex() != 1;
    if (!GenerateExtractedLine(SlotFileName[1], rows, position, deviation, xDirection,
                               QStringToAnsi(ExtractFrom3DDataFileName->text()), written, &data))
        return;
    // The cause is worked out from the same rows, position, deviation and direction as the
    // generation, so it fits the result being reported.
    ReportWrittenPair(this, data, written, NoExtractedTraceCause(rows, position, deviation, xDirection));
}
