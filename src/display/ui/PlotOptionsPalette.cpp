// The palette controls of the plot options window: the palette lists, the palette bar with
// its editing modes, the drag image, and making, saving, resetting and loading palettes.

#include "display/ui/PlotOptionsForm.h"

#include "base/ui/TextDialogs.h"
#include "display/ui/DataShow.h"
#include "display/DataShowState.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/MainForms.h"
#include "display/PaletteEditor.h"
#include "display/Palettes.h"
#include "state/PlotSettings.h"
#include "platform/AnsiText.h"
#include "platform/ColourDialogs.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"

#include <QComboBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QPainter>
#include <QRadioButton>
#include <QSlider>

#include <cmath>

namespace {
constexpr const char* PaletteLimitText = "max.number of palettes reached";

// With the default rounding mode ties go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int roundHalfEven(double x) { return int(std::nearbyint(x)); }

// Node s takes its colour from display entry 2 * s, the same entry the colour dialog starts from
// in Change mode.
QColor nodeQColor(int s)
{
    const PaletteColour c = DisplayColour(2 * s);
    return QColor(c.red, c.green, c.blue);
}

// A file name chosen in the save dialog gets the default extension when it has none.
std::string withDefaultExtension(std::string name, const std::string& extension)
{
    // Only a dot after the last slash counts as an extension: "pal.fil" is kept, while
    // "/data.v1/pal" has its dot in a directory name and still gets the extension.
    const std::size_t slash = name.find_last_of('/');
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += "." + extension;
    return name;
}
} // namespace

void TPlotOptions::ConnectPaletteHandlers()
{
    // activated fires only when the user picks an entry, so refilling a list or setting its
    // current row from code does not run these handlers.
    connect(PredefinedPalettes, &QComboBox::activated, this, [this](int index) { PredefinedPalettesChange(index); });
    connect(OverlayPredefinedPalettes, &QComboBox::activated, this,
            [this](int index) { OverlayPredefinedPalettesChange(index); });
    // clicked is not emitted by setChecked, so HideDragControls can uncheck the drag button
    // without switching the editing mode.
    for (QRadioButton* mode : {RemoveColor, ChangeColor, InterpolateColors, DragColors})
        connect(mode, &QRadioButton::clicked, this, [this, mode] { RemoveColorClick(mode); });
    connect(NewPaletteButton, &QPushButton::clicked, this, [this] { NewPaletteButtonClick(); });
    connect(SavePalette, &QPushButton::clicked, this, [this] { SavePaletteClick(); });
    connect(ResetAllPalettes, &QPushButton::clicked, this, [this] { ResetAllPalettesClick(); });
    // Unlike clicked, valueChanged also fires when code moves the slider. DrawPaletteBar therefore
    // blocks its signals while presetting it.
    connect(DragColorsTrackBar, &QSlider::valueChanged, this, [this](int position) { DragColorsTrackBarChange(position); });
    LoadAllPalettesFromFile->OnClick = [this](TSpeedButton*) { LoadAllPalettesFromFileClick(); };
    SaveAllPalettesOnFile->OnClick = [this](TSpeedButton*) { SaveAllPalettesOnFileClick(); };
    ColorsImage->OnMouseDown = [this](TImage*, Qt::MouseButton, int, int y) { ColorsImageMouseDown(y); };
    // Moves count only with the left button held and the pointer inside the image, which keeps the
    // offsets passed on within half the image size.
    DragColorImage->OnMouseMove = [this](TImage* image, int x, int y) {
        if (QGuiApplication::mouseButtons() & Qt::LeftButton && image->rect().contains(x, y))
            DragColorImageMouseMove(x, y);
    };
}

// --- Lists ----------------------------------------------------------------------------------

namespace {
// Palettes are numbered from 1 and list rows from 0, so palette 3 is row 2. A number outside the
// filled part of the table, such as 0 or one left over after the table shrank, selects no row.
void fillList(QComboBox* box, int active)
{
    const QSignalBlocker quiet(box);
    box->clear();
    for (int p = 1; p <= PaletteCount; ++p) box->addItem(AnsiToQString(PaletteTable[std::size_t(p)].name));
    box->setCurrentIndex(active >= 1 && active <= MaxPalettes && active <= PaletteCount ? active - 1 : -1);
}
} // namespace

void TPlotOptions::FillPaletteList()
{
    fillList(PredefinedPalettes, ActivePalette);
    FillOverlayPaletteList();
}

void TPlotOptions::FillOverlayPaletteList() { fillList(OverlayPredefinedPalettes, OverlayPalette); }

// Makes the chosen palette the active one, copies its colours from the table into the working
// palette, and redraws both the bar and the main window. A negative index means no row and is
// ignored.
void TPlotOptions::PredefinedPalettesChange(int index)
{
    if (index < 0) return;
    PredefinedPalettesIndex = index;
    ActivePalette = index + 1;
    ApplySettings();
    const PaletteRecord& p = PaletteTable[std::size_t(ActivePalette)];
    SetActivePalette(p.red, p.green, p.blue);
    HideDragControls();
    DrawPaletteBar(true, 0, true);
}

// Only the number is stored; nothing is redrawn here.
void TPlotOptions::OverlayPredefinedPalettesChange(int index)
{
    if (index >= 0) OverlayPalette = index + 1;
}

void TPlotOptions::HideDragControls()
{
    DragColorsTrackBar->setVisible(false);
    DragColorsTrackBar->setEnabled(false);
    DragColorsGroupBox->setVisible(false);
    DragColorsGroupBox->setEnabled(false);
    // A radio button can be unchecked only outside its exclusive group.
    DragColors->setAutoExclusive(false);
    DragColors->setChecked(false);
    DragColors->setAutoExclusive(true);
}

// --- The palette bar ----------------------------------------------------------------------------

void TPlotOptions::ColorsImageMouseDown(int y) { DrawPaletteBar(false, y, false); }

// Works in two ways. With redrawOnly the bar is just painted, y is ignored, and the caller says
// through paletteChanged whether the main window must follow. Otherwise y is a click that the
// current editing mode handles first, and paletteChanged is replaced by whether that click altered
// a colour.
void TPlotOptions::DrawPaletteBar(bool redrawOnly, int y, bool paletteChanged)
{
    QImage& picture = ColorsImage->Picture();
    // The picture is kept at the size of the control, so a mouse y can be used directly as a
    // picture row.
    if (picture.size() != ColorsImage->size()) ColorsImage->NewBlankPicture(ColorsImage->width(), ColorsImage->height());
    const int width = picture.width(), height = picture.height();
    // Three pixels stay free above and below the rows. With q = 10, row 2 runs from 13 to 23.
    const double q = (height - 6) / double(PaletteNodeCount);
    picture.fill(palette().color(QPalette::Button));

    if (!redrawOnly) {
        paletteChanged = false;
        DragColorsTrackBar->setVisible(false);
        // A half-finished pair keeps its first node for the next click. Otherwise both are set to
        // 0, which matches no row because rows start at 1.
        if (!ColourNodePending) FirstColourNode = SecondColourNode = 0;
        const int s = PaletteNodeAt(y, height);
        bool changed = false;
        switch (CurrentPaletteEditMode()) {
        case PaletteEditMode::Remove:
            RemoveNodeColour(s);
            changed = true;
            break;
        case PaletteEditMode::Change: {
            {
                // The inner block ends this painter before the dialog opens. The picture was just
                // cleared, so it holds only the clicked row, outlined in white, while the user
                // chooses.
                QPainter band(&picture);
                band.setPen(Qt::white);
                band.setBrush(nodeQColor(s));
                band.drawRect(0, roundHalfEven((s - 1) * q) + 3, roundHalfEven(width * 0.5),
                              roundHalfEven(q));
            }
            ColorsImage->update();
            const ColourDialogResult r = ShowColourDialog({ToColorValue(DisplayColour(2 * s)), true});
            if (r.ok) {
                ChangeNodeColour(s, r.colour);
                changed = true;
            }
            break;
        }
        case PaletteEditMode::Interpolate:
            changed = InterpolateClick(s);
            break;
        case PaletteEditMode::Drag:
            // A click in this mode only picks nodes, so changed stays false; the colours move
            // later, in DragColorsTrackBarChange.
            if (DragClick(s)) {
                // Without the blocker, setValue would call DragColorsTrackBarChange, which could
                // shift the nodes, mark the palette as edited and redraw the bar from inside this
                // call.
                const QSignalBlocker quiet(DragColorsTrackBar);
                DragColorsTrackBar->setValue(5);
                DragColorsTrackBar->setEnabled(true);
                DragColorsTrackBar->setVisible(true);
            }
            break;
        }
        // Earlier edits stay recorded: a click that changes nothing does not clear them.
        if (changed) {
            PaletteEdited = true;
            PredefinedPalettesIndex = -1; // the colours are no longer those of the listed palette
        }
        paletteChanged = changed;
    }

    QPainter canvas(&picture);
    // Wipes the single row that Change mode may have painted, before the whole bar is drawn.
    picture.fill(palette().color(QPalette::Button));
    for (int r = 1; r <= PaletteNodeCount; ++r) {
        // Both edges are rounded from the exact position, so neighbours share an edge and errors
        // do not add up. With q = 4.4, row 1 is 3 to 7 and row 2 is 7 to 12.
        const int top = roundHalfEven((r - 1) * q) + 3, bottom = roundHalfEven(r * q) + 3;
        // White outlines appear only in the redraw that follows a click; a plain redraw outlines
        // every row in black.
        const bool marked = !redrawOnly && ((ColourNodePending && r == FirstColourNode &&
                                             (InterpolateColorsMode || DragColorsMode)) ||
                                            (DragColorsMode && r == SecondColourNode));
        canvas.setPen(marked ? Qt::white : Qt::black);
        canvas.setBrush(nodeQColor(r));
        canvas.drawRect(0, top, roundHalfEven(width * 0.5), bottom - top);
        // Labels are even numbers counted from the middle of the bar: row 1 shows -32, row 31
        // shows -2, row 34 shows 2 and row 36 shows 4. Rows 32 and 33 stay blank.
        const bool numbered = (r % 2 == 1 && r <= 31) || (r % 2 == 0 && r > 33);
        if (numbered) {
            canvas.setPen(Qt::black);
            // The text baseline falls near the middle of the row: with q = 10, row 1 spans 3 to 13
            // and its baseline is at 8.
            canvas.drawText(roundHalfEven(width * 0.6), roundHalfEven((r - 1.5) * q) + 3 + int(q),
                            QString::number(r % 2 == 1 ? r - 33 : r - 32));
        }
    }
    canvas.end();
    ColorsImage->update();
    if (paletteChanged) RecolourMainWindow();
}

// Rebuilds the application palette whenever the data window exists, but replots only outside layer
// mode and when slot 1 has a file name.
void TPlotOptions::RecolourMainWindow()
{
    if (!DataShow) return;
    DataShow->CreateAppPalette(AppPalette, 0);
    if (!LayerShowMode && !SlotFileName[1].empty()) DataShow->PlotMainWindow(1, 0, 0, 0, false);
}

// Hides all drag controls first, then shows the group box again for Drag only. The slider stays
// hidden until DragClick accepts a click on the bar. Any button not compared here, such as
// ChangeColor, selects Change.
void TPlotOptions::RemoveColorClick(QRadioButton* Sender)
{
    DragColorsGroupBox->setVisible(false);
    DragColorsGroupBox->setEnabled(false);
    DragColorsTrackBar->setVisible(false);
    DragColorsTrackBar->setEnabled(false);
    const PaletteEditMode mode = Sender == RemoveColor         ? PaletteEditMode::Remove
                                 : Sender == InterpolateColors ? PaletteEditMode::Interpolate
                                 : Sender == DragColors        ? PaletteEditMode::Drag
                                                               : PaletteEditMode::Change;
    SetPaletteEditMode(mode);
    if (mode == PaletteEditMode::Drag) {
        DragColorsGroupBox->setVisible(true);
        DragColorsGroupBox->setEnabled(true);
        DrawDragColorsImage();
    }
}

// --- Drag --------------------------------------------------------------------------------------

void TPlotOptions::DragColorsTrackBarChange(int position)
{
    if (!DragNodes(position)) return;
    PaletteEdited = true;
    PredefinedPalettesIndex = -1;
    DrawPaletteBar(true, 0, true);
}

void TPlotOptions::DragColorImageMouseMove(int x, int y)
{
    const int halfWidth = DragColorImage->width() / 2, halfHeight = DragColorImage->height() / 2;
    // A control less than two pixels wide or high would lead to a division by zero below.
    if (halfWidth == 0 || halfHeight == 0) return;
    const int dx = x - halfWidth, dy = y - halfHeight;
    if (dx == 0 && dy == 0) return;
    // Offsets are fractions of the half size, measured from the centre. In a 200 by 100 image, the
    // point (150, 25) gives 0.5 and -0.5.
    ShiftAndContrastColours(double(dx) / halfWidth, double(dy) / halfHeight);
    PredefinedPalettesIndex = -1;
    DrawPaletteBar(true, 0, true);
}

// Draws a cross of two double-headed arrows around the centre from which DragColorImageMouseMove
// measures. The labels name the axes: sideways is contrast, up and down is the shift.
void TPlotOptions::DrawDragColorsImage()
{
    QImage& picture = DragColorImage->Picture();
    if (picture.size() != DragColorImage->size())
        DragColorImage->NewBlankPicture(DragColorImage->width(), DragColorImage->height());
    picture.fill(Qt::blue);
    QPainter canvas(&picture);
    canvas.setPen(Qt::white);
    const int cx = picture.width() / 2, cy = picture.height() / 2;
    canvas.drawLine(cx - 10, cy, cx + 10, cy);
    canvas.drawLine(cx - 10, cy, cx - 6, cy - 4);
    canvas.drawLine(cx - 10, cy, cx - 6, cy + 4);
    canvas.drawLine(cx + 10, cy, cx + 6, cy - 4);
    canvas.drawLine(cx + 10, cy, cx + 6, cy + 4);
    canvas.drawLine(cx, cy - 10, cx, cy + 10);
    canvas.drawLine(cx, cy - 10, cx - 4, cy - 6);
    canvas.drawLine(cx, cy - 10, cx + 4, cy - 6);
    canvas.drawLine(cx, cy + 10, cx - 4, cy + 6);
    canvas.drawLine(cx, cy + 10, cx + 4, cy + 6);
    const QFontMetrics metrics(canvas.font());
    const int textHeight = metrics.height();
    const QString more = QStringLiteral("+ contr."), less = QStringLiteral("- contr.");
    const QString up = QStringLiteral("move to -"), down = QStringLiteral("move to +");
    // drawText takes a baseline, so the ascent is added to centre the side labels on the arrow.
    // The upper label ends 20 pixels above the centre and the lower one starts 20 below it.
    canvas.drawText(cx + 20, cy - textHeight / 2 + metrics.ascent(), more);
    canvas.drawText(cx - 20 - metrics.horizontalAdvance(less), cy - textHeight / 2 + metrics.ascent(), less);
    canvas.drawText(cx - metrics.horizontalAdvance(up) / 2, cy - 20 - metrics.descent(), up);
    canvas.drawText(cx - metrics.horizontalAdvance(down) / 2, cy + 20 + metrics.ascent(), down);
    canvas.end();
    DragColorImage->update();
}

// --- Making, saving, resetting and loading palettes ----------------------------------------------

bool TPlotOptions::WritePaletteFile(const std::string& fileName)
{
    if (WritePaletteTable(fileName)) return true;
    ShowErrorAbort("error during writing color palette file " + fileName);
    return false;
}

// The limit is checked before any dialog opens, so the user does not choose colours in vain.
// Cancelling either dialog or leaving the name empty ends the call before a palette is created.
void TPlotOptions::NewPaletteButtonClick()
{
    if (PaletteCount >= MaxPalettes) {
        ShowNotice(PaletteLimitText);
        return;
    }
    const ColourDialogResult r = ShowColourDialog({0, true});
    if (!r.ok) return;
    std::string name;
    if (!InputQueryString("palette name", "enter name of new color palette", name) || name.empty()) return;
    // The palette is built from the custom colours of the dialog, not from the single colour
    // picked in it.
    if (!CreatePaletteFromColours(r.customColours, name)) return;
    WritePaletteFile(PaletteFilePath());
    HideDragControls();
    PredefinedPalettesIndex = -1;
    FillPaletteList();
    DrawPaletteBar(true, 0, true);
}

// Offers the name of the active palette as the default, or an empty one when the active number is
// outside the table.
void TPlotOptions::SavePaletteClick()
{
    std::string name =
        ActivePalette >= 1 && ActivePalette <= MaxPalettes ? PaletteTable[std::size_t(ActivePalette)].name : "";
    if (!InputQueryString("palette name", "enter name of actual color palette", name) || name.empty()) return;
    if (!StorePaletteAs(name)) {
        ShowNotice(PaletteLimitText);
        return;
    }
    if (!WritePaletteFile(PaletteFilePath())) return; // the edits stay marked as not saved
    FillPaletteList();
    // Saving alters no colours, so the main window need not be redrawn.
    DrawPaletteBar(true, 0, false);
    PaletteEdited = false;
}

void TPlotOptions::ResetAllPalettesClick()
{
    if (ShowMessageDialog(MessageKind::Confirmation, "reset palettes removes all non standard palettes",
                          mbOK | mbCancel) != mbOK)
        return;
    DefaultPaletteTable(true);
    // The table may now be shorter; if the active number lies beyond its end, the list shows no
    // selection.
    FillPaletteList();
}

void TPlotOptions::SaveAllPalettesOnFileClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Save;
    request.filter = "palettes(*.fil)|*.fil";
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return;
    // A name typed without an extension, such as "mine", is written as "mine.FIL".
    WritePaletteFile(withDefaultExtension(chosen.front(), "FIL"));
}

void TPlotOptions::LoadAllPalettesFromFileClick()
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = "palettes(*.fil)|*.fil";
    const std::vector<std::string> chosen = ShowFileDialog(request);
    if (chosen.empty()) return;
    // Starts as true, so the load counts as failed unless ReadPaletteTable clears the flag. The
    // lists are then left as they are.
    bool failed = true;
    ReadPaletteTable(failed, withDefaultExtension(chosen.front(), "FIL"));
    if (failed) return;
    FillPaletteList();
    // The loaded table is already in use at this point; the answer only decides whether it also
    // replaces the program's own palette file.
    if (ShowMessageDialog(MessageKind::Confirmation, "do you wish to overwrite palette.fil using the new loaded palette?",
                          mbOK | mbCancel) == mbOK)
        WritePaletteFile(PaletteFilePath());
}
