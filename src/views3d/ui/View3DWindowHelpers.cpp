/*
 * Fills the small displays of the 3D window (readout, cut icon, palette list, window combinations)
 * and exports the shown cut as image, grid, KML document or data file. Several functions wrap an
 * engine function of the same name: they read the controls, call it and repaint the widget.
 * ExportShownCut ties the rest together: it first checks that the loaded volumes still match their
 * files, then passes the first line of the readout to the slice export, so ShowCutReadout has to
 * run before it.
 */
#include "views3d/ui/View3DWindowHelpers.h"

#include "base/FileNames.h"
#include "display/Palettes.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "output/BitmapExport.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "views3d/CutDataFile.h"
#include "views3d/CutLabels.h"
#include "views3d/View3DHelpers.h"
#include "state/Volume3D.h"
#include "views3d/ui/Qdx3DAnalysis.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <filesystem>
#include <string>
#include <vector>

void ShowCutReadout(TQdx3DAnalysis& w, std::string& Text, int Cut)
{
    w.ScrollMemo->ClearLines();
    for (const std::string& line : CutReadoutLines(Text, Cut)) w.ScrollMemo->AddLine(line);
}

void DrawCutIcon(TQdx3DAnalysis& w, int Cut, bool Redraw, TImage* Image)
{
    if (!Image) return;
    // Only a first icon may renew the picture. Icons added with Redraw false, as in the xyz
    // arrangement, would lose the ones before them.
    if (Redraw && Image->Picture().size() != Image->size()) Image->NewBlankPicture(Image->width(), Image->height());
    ::DrawCutIcon(Image->Picture(), Cut, Redraw, w.SpeedButton25->Down());
    Image->update();
}

void Update3DPaletteLabels(TQdx3DAnalysis& w, QObject* Sender)
{
    // PlotOptions may be null. A call from its AutoScale box changes the amplitude scale alone, so
    // the palette list is left untouched.
    const bool fromAutoScale = PlotOptions && Sender == PlotOptions->AutoScale;
    if (!fromAutoScale) {
        // Clearing and refilling the list would otherwise signal a new choice each time, as if the
        // user had picked a palette.
        const QSignalBlocker quiet(w.PredefinedPalettes);
        w.PredefinedPalettes->clear();
        // The palette table counts from 1, and the loop stops at the smaller of the two limits.
        for (int p = 1; p <= PaletteCount && p <= MaxPalettes; ++p)
            w.PredefinedPalettes->addItem(AnsiToQString(PaletteTable[static_cast<std::size_t>(p)].name));
        // Found by name because the list counts from 0 and the table from 1. A name that is not
        // listed gives index -1, which leaves nothing selected.
        if (ActivePalette >= 1 && ActivePalette <= MaxPalettes)
            w.PredefinedPalettes->setCurrentIndex(w.PredefinedPalettes->findText(
                AnsiToQString(PaletteTable[static_cast<std::size_t>(ActivePalette)].name)));
        w.PredefinedPalettes->update();
    }
    w.AmplScaleEdit->setText(AnsiToQString(AmplitudeScaleText()));
}

void ChooseWindowGrid(TQdx3DAnalysis& w, int& count, int& columns, int& rows)
{
    View3DWindowGridChoice choice;
    // Without a choice the list, columns and rows all keep their old values.
    if (!ChooseWindowGridItems(count, choice)) return;
    // Refilling the list must not act like a choice made by the user.
    const QSignalBlocker quiet(w.WindowCombinations);
    w.WindowCombinations->clear();
    for (const std::string& item : choice.Items) w.WindowCombinations->addItem(AnsiToQString(item));
    w.WindowCombinations->setCurrentText(AnsiToQString(choice.Chosen));
    columns = choice.Columns;
    rows = choice.Rows;
}

bool ExportViewImage(TQdx3DAnalysis& w)
{
    // A null bar leaves the colour bar out of the exported image.
    QImage* bar = w.ShowColorBars->isChecked() ? &w.ColorBarsImage->Picture() : nullptr;
    w.ImageEnView1->SetPicture(ComposeViewExportImage(w.Image1->Picture(), bar));
    // This is the engine's function with two arguments, not a call to itself.
    const bool written = ExportViewImage(w.ImageEnView1->Picture(), nullptr);
    // The composed picture is needed only for the writing; a tiny blank one takes its place and
    // frees the memory.
    w.ImageEnView1->NewBlankPicture(2, 2);
    if (bar) w.ColorBarsImage->update();
    return written;
}

// "<what> written to FOLDER as NAME (path)", and the files beside it.
static std::string WrittenExportText(const std::string& what, const std::vector<std::string>& files)
{
    // An export that wrote no file gets no text, so the label stays empty.
    if (files.empty()) return {};
    auto nameOf = [](const std::string& file) { return std::filesystem::path(file).filename().string(); };
    std::string text = what + " written to " + ExtractUpperFileName(ExtractDirectory(files[0], false)) + " as " +
                       nameOf(files[0]);
    // Files a, b and c read as "a, with b, c"; only the first is given with its full path at the
    // end.
    for (std::size_t i = 1; i < files.size(); ++i) text += (i == 1 ? ", with " : ", ") + nameOf(files[i]);
    return text + " (" + files[0] + ")";
}

std::string ReplacedVolumeText(TQdx3DAnalysis& w)
{
    // The second volume counts only while it is shown, so its replacement does not block an export
    // of the first alone.
    const bool secondShown = w.Second3DFile->isChecked() || Volume3DOverlayActive;
    for (const int v : {1, 2}) {
        const PairDocument& loaded = Volume3DLoadedPair[static_cast<std::size_t>(v)];
        // An empty file name means that nothing is loaded, which is not a replacement. If both
        // volumes were replaced, the first is the one named.
        if ((v == 1 || secondShown) && !loaded.File.empty() && !loaded.Unchanged())
            return loaded.File + " was replaced by another run since this window loaded it - load it again to see it";
    }
    return {};
}

bool VolumesStillLoadedPairs(TQdx3DAnalysis& w)
{
    const std::string replaced = ReplacedVolumeText(w);
    if (replaced.empty()) return true;
    // Waits for the user, so the automatic export calls ReplacedVolumeText directly instead.
    ShowMessageDialog(MessageKind::Warning, replaced, mbOK);
    return false;
}

void ExportShownCut(TQdx3DAnalysis& w, bool automatic)
{
    // The label names what this export wrote, or nothing.
    w.ExportInfo->clear();
    // A cut of a volume whose file another run has replaced is no cut of that file: nothing is
    // written (the steps through the cuts of an automatic export are not stopped by a message).
    if (automatic) {
        if (const std::string replaced = ReplacedVolumeText(w); !replaced.empty()) {
            w.ExportInfo->setText(AnsiToQString(replaced));
            return;
        }
    } else if (!VolumesStillLoadedPairs(w)) {
        return;
    }
    // Item 2 is the image, 3 the KML document, 1 the data file, and anything else the Surfer grid.
    const int item = w.ExportItems->ItemIndex();
    if (item == 2) {
        if (ExportViewImage(w)) w.ExportInfo->setText(AnsiToQString(WrittenExportText("image", {ViewImageExportPath()})));
        return;
    }
    if (item == 3) {
        // The KML options of the window.
        KmlSlice.CreateBox = std::max(w.KMLCreateBox->ItemIndex(), 0);
        // A group without a choice has index -1 and is taken as its first option.
        KmlSlice.LatitudeCoordinate = std::max(w.KMLLatitudeCoordinate->ItemIndex(), 0);
        KmlSlice.UseTraceHeaderCoordinates = w.KMLUseTraceHeaderCoordinates->isChecked();
        KmlSlice.IgnoreZeroValues = w.KMLIgnoreZeroValues->isChecked();
        KmlSlice.IconSize = w.KLMIconSize->value();
        KmlSlice.UtmToDegreeConversion = w.KMLUtmToDegreeConversion->isChecked();
        KmlSlice.UtmZone = QStringToAnsi(w.KMLUtmToDegreeZoneCombo->currentText());
        // A typed zone that is none of the list would leave the positions unconverted (no zone
        // at all is refused by the export itself).
        const bool noZone = KmlSlice.UtmZone.empty() || KmlSlice.UtmZone == "zone";
        if (KmlSlice.UtmToDegreeConversion && !noZone && RefusedUnlistedBoxText(w.KMLUtmToDegreeZoneCombo, "UTM zone"))
            return;
    }
    const std::vector<std::string> lines = w.ScrollMemo->Lines();
    // The first readout line goes with the exported slice; an empty readout gives an empty text.
    const std::string readout = lines.empty() ? std::string() : lines.front();
    if (item != 1) {
        std::vector<std::string> written;
        // If the export fails, the label stays cleared from the start of this function.
        if (ExportSliceAscii(item == 3, readout, &written))
            w.ExportInfo->setText(AnsiToQString(WrittenExportText(item == 3 ? "KML document" : "Surfer grid", written)));
        return;
    }
    std::string data;
    int traces = 0;
    if (!ExportSliceAsDataFile(readout, &data, &traces)) return;
    w.ExportInfo->setText(AnsiToQString(WrittenPairText(data, traces)));
    // The step through the cuts must not be held up, so only an export started by hand gets the
    // report.
    if (!automatic) ReportWrittenPair(&w, data, traces, "the shown cut has no column");
}

void Apply3DViewEffects(TQdx3DAnalysis& w, const View3DRect& PlotRect, TImage* Image)
{
    if (!Image) return;
    Apply3DViewEffects(PlotRect, Image->Picture(), w.Effects->Down());
    Image->update();
}

void Set3DViewPalette(TQdx3DAnalysis& w, std::unique_ptr<TPalette>& Palette, int unused)
{
    // The owning pointer is passed by reference, so the caller has to look at it again afterwards
    // and not keep an older raw pointer.
    Set3DViewPalette(w.dpb->DIBSurface(), Palette, unused);
    w.dpb->update();
}
