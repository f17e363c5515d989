/*
 * Builds the print dialog in code and keeps its controls in step with the program-wide
 * PrintSettings. ShowPrintSettings fills the controls from that record, StorePrintSettings parses
 * the edits back into it, and StoreAndShow puts a flag change between the two. That order matters,
 * because the scale flags decide which setting an axis edit stands for. Some boxes and the general
 * comment write their setting directly when they change. Leaving the dialog goes through done,
 * which stores the edits once more. The text and number font buttons change global plot fonts and
 * then recompute the axis margins.
 */
#include "output/ui/PrintForm.h"
#include "display/ui/UserGuide.h"

#include "base/DisplayHelpers.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/DataShowState.h"
#include "display/ui/DataShow.h"
#include "display/ui/DialogControls.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/ui/WindowProfile.h"
#include "state/PrintSettings.h"
#include "output/print/PrintHeaderPages.h"
#include "output/print/ProfilePrint.h"
#include "output/ui/PrintPreviewForm.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/FontDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/PrinterDevice.h"
#include "state/MainWindowState.h"
#include "state/PlotSettings.h"
#include "state/HeaderTitles.h"
#include "platform/ui/WindowDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shared by PageBlockingClick and PrintUseActualScrollClick, so the two options exclude each other
// whichever is ticked second.
const char* const UseZoomRefused = "use current zoom not allowed for page blocking - please use manual scaling instead";

// The plot margins of the main window from the fonts.
void RecomputeAxisMargins()
{
    // Without a main window the margins are computed with a null paint device. The text and number
    // fonts enter the computation but the symbol font does not, which is why SymbolFontButtonClick
    // does not call this.
    const QPaintDevice* image = DataShow ? static_cast<const QPaintDevice*>(DataShow->Image1) : nullptr;
    ComputeAxisMargins(image, TextFont.ToQFont(), NumberFont.ToQFont(), StartTime, AxisBandWidth, AxisBandHeight,
                       ColorBarWidth);
}

// Without a main window the answer is false, so a request built from it asks for no colour bars.
bool MainWindowShowsColourBars() { return DataShow && DataShow->ShowColorBars->isChecked(); }

// The caption of a label without its trailing colon and blanks.
std::string FieldName(const QLabel* label)
{
    // Captions come with and without the ending: "left border[cm]: " and "left border[cm]" both
    // give "left border[cm]". The empty test comes first because back() on an empty string is
    // undefined.
    std::string text = QStringToAnsi(label->text());
    while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
    return text;
}

} // namespace

bool ChoosePrintFont(PlotFont& font)
{
    // The dialog edits a copy, so cancelling leaves the caller's font as it was. The initialisers
    // are positional and must follow the member order of FontDialogFont.
    FontDialogFont f{font.Name, font.Size, font.Color, font.Bold, font.Italic, font.Underline, font.StrikeOut};
    if (!ShowFontDialog(f)) return false;
    font.Name = f.Name;
    font.Size = f.Size;
    font.Color = f.Color;
    font.Bold = f.Bold;
    font.Italic = f.Italic;
    font.Underline = f.Underline;
    font.StrikeOut = f.StrikeOut;
    return true;
}

// Creates each control under a Qt parent, which later deletes it, then connects the handlers and
// fills the controls. The connections come after the controls get their initial texts and checks,
// so those do not reach the settings.
TQuodaxPrint::TQuodaxPrint(QWidget* owner) : QDialog(owner)
{
    setObjectName("QuodaxPrint");
    setWindowTitle("Zozozor - ZorUdoza");
    auto* outer = new QVBoxLayout(this);
    ControlPanel = new QWidget(this);
    ControlPanel->setObjectName("ControlPanel");
    outer->addWidget(ControlPanel);
    auto* grid = new QGridLayout(ControlPanel);

    auto* options = NewGroupBox(ControlPanel, "OptionsGroupBox", "options");
    auto* ol = new QVBoxLayout(options);
    AutomaticCenter = NewCheckBox(options, "AutomaticCenter", "automatic center");
    AutomaticCenter->setToolTip("the picutre is automatically centered if activated");
    XScaleOutput = NewCheckBox(options, "XScaleOutput", "X-scale output");
    XScaleOutput->setToolTip("the given scale is used for determining the x-size of the output");
    YScaleOutput = NewCheckBox(options, "YScaleOutput", "Y-scale output");
    YScaleOutput->setToolTip("the given scale is used for determining the y-size of the output");
    PageBlocking = NewCheckBox(options, "PageBlocking", "page blocking");
    PageBlocking->setToolTip("only one block  of the given profile length/page  is printed on one page");
    PrintLandscape = NewCheckBox(options, "PrintLandscape", "Landscape");
    PrintLandscape->setToolTip("the output is turned by 90 degree");
    // Starts disabled, and no method of this class enables it.
    PrintUseActualScroll = NewCheckBox(options, "PrintUseActualScroll", "use current zoom");
    PrintUseActualScroll->setEnabled(false);
    // The casts give the braced list a single element type, which the loop needs to deduce it; the
    // same holds for the lists below.
    for (QWidget* w : {static_cast<QWidget*>(AutomaticCenter), static_cast<QWidget*>(XScaleOutput),
                       static_cast<QWidget*>(YScaleOutput), static_cast<QWidget*>(PageBlocking),
                       static_cast<QWidget*>(PrintLandscape), static_cast<QWidget*>(PrintUseActualScroll)})
        ol->addWidget(w);
    grid->addWidget(options, 0, 0);

    auto* size = NewGroupBox(ControlPanel, "PrinterSizeGroupBox", "printer size");
    auto* sl = new QGridLayout(size);
    XLength = NewLabel(size, "XLength", "x-axis length[cm]:");
    YLength = NewLabel(size, "YLength", "y-axis length[cm]:");
    UpperBorder = NewLabel(size, "UpperBorder", "upper border[cm]:");
    LeftBorder = NewLabel(size, "LeftBorder", "left border[cm]: ");
    PageBlockingLabel = NewLabel(size, "PageBlockingLabel", "profile length / page:");
    XAxisEdit = NewLineEdit(size, "XAxisEdit");
    YAxisEdit = NewLineEdit(size, "YAxisEdit");
    UpperBorderEdit = NewLineEdit(size, "UpperBorderEdit");
    LeftBorderEdit = NewLineEdit(size, "LeftBorderEdit");
    PageBlockingEdit = NewLineEdit(size, "PageBlockingEdit");
    const std::pair<QLabel*, QLineEdit*> rows[] = {{XLength, XAxisEdit}, {YLength, YAxisEdit},
                                                   {UpperBorder, UpperBorderEdit}, {LeftBorder, LeftBorderEdit},
                                                   {PageBlockingLabel, PageBlockingEdit}};
    // The counter advances with the second column of each row: the five pairs take rows 0 to 4,
    // the total size row 5 and the trace limit row 6.
    int row = 0;
    for (const auto& [label, edit] : rows) {
        sl->addWidget(label, row, 0);
        sl->addWidget(edit, row++, 1);
    }
    GetTotalPrintSize = NewButton(size, "GetTotalPrintSize", "get total print size");
    TotalPrintSizeXY = NewLabel(size, "TotalPrintSizeXY", "cm");
    sl->addWidget(GetTotalPrintSize, row, 0);
    sl->addWidget(TotalPrintSizeXY, row++, 1);
    MaxScansPerPartitionLabel = NewLabel(size, "MaxScansPerPartitionLabel", "partitionscans");
    MaxScansPerPartitionEdit = NewLineEdit(size, "MaxScansPerPartitionEdit");
    const char* partitionHint = "enter the max. number of traces contained within one single print bitmap";
    MaxScansPerPartitionLabel->setToolTip(partitionHint);
    MaxScansPerPartitionEdit->setToolTip(partitionHint);
    sl->addWidget(MaxScansPerPartitionLabel, row, 0);
    sl->addWidget(MaxScansPerPartitionEdit, row, 1);
    grid->addWidget(size, 0, 1);

    auto* texts = NewGroupBox(ControlPanel, "TextsGroupBox", "texts");
    auto* tl = new QVBoxLayout(texts);
    PrintGeneralComment = NewCheckBox(texts, "PrintGeneralComment", "print general comment");
    GeneralCommentEdit = NewLineEdit(texts, "GeneralCommentEdit", "general comment");
    PrintComment = NewCheckBox(texts, "PrintComment", "print file comment");
    PrintFrame = NewCheckBox(texts, "PrintFrame", "print frame");
    PrintFileName = NewCheckBox(texts, "PrintFileName", "print filename");
    PrintSeveralFiles = NewCheckBox(texts, "PrintSeveralFiles", "print several files");
    PrintHeaderBoxes = NewCheckBox(texts, "PrintHeaderBoxes", "print header boxes");
    for (QWidget* w : {static_cast<QWidget*>(PrintGeneralComment), static_cast<QWidget*>(GeneralCommentEdit),
                       static_cast<QWidget*>(PrintComment), static_cast<QWidget*>(PrintFrame),
                       static_cast<QWidget*>(PrintFileName), static_cast<QWidget*>(PrintSeveralFiles),
                       static_cast<QWidget*>(PrintHeaderBoxes)})
        tl->addWidget(w);
    grid->addWidget(texts, 1, 0);

    auto* fonts = NewGroupBox(ControlPanel, "FontsGroupBox", "fonts");
    auto* fl = new QVBoxLayout(fonts);
    TextFontButton = NewButton(fonts, "TextFontButton", "Text Font");
    NumberFontButton = NewButton(fonts, "NumberFontButton", "Number Font");
    SymbolFontButton = NewButton(fonts, "SymbolFontButton", "Symbol Font");
    ControlFontsize = NewCheckBox(fonts, "ControlFontsize", "control fontsize", true);
    ControlFontsize->setVisible(false);
    FastPrint = NewCheckBox(fonts, "FastPrint", "fast print", true);
    FastPrint->setToolTip(
        "if activated a fast algorithm is used for printing the data - it might happen that the plot fails");
    for (QWidget* w : {static_cast<QWidget*>(TextFontButton), static_cast<QWidget*>(NumberFontButton),
                       static_cast<QWidget*>(SymbolFontButton), static_cast<QWidget*>(ControlFontsize),
                       static_cast<QWidget*>(FastPrint)})
        fl->addWidget(w);
    grid->addWidget(fonts, 1, 1);

    LayerShowGroupBox = NewGroupBox(ControlPanel, "LayerShowGroupBox", "layer show");
    auto* ll = new QVBoxLayout(LayerShowGroupBox);
    PrintLine = NewCheckBox(LayerShowGroupBox, "PrintLine", "print profile", true);
    PrintLayerShow = NewCheckBox(LayerShowGroupBox, "PrintLayerShow", "print interpretation", true);
    ll->addWidget(PrintLine);
    ll->addWidget(PrintLayerShow);
    // The group stays hidden from here on as far as this class goes. Its place in grid row 2 is
    // kept, and the buttons follow in row 3.
    LayerShowGroupBox->setVisible(false);
    grid->addWidget(LayerShowGroupBox, 2, 0, 1, 2);

    auto* buttons = new QHBoxLayout;
    PrinterSetup = NewButton(ControlPanel, "PrinterSetup", "PrinterSetup");
    HelpButton = new QToolButton(ControlPanel);
    HelpButton->setObjectName("HelpButton");
    HelpButton->setText("?");
    PreviewButton = NewButton(ControlPanel, "PreviewButton", "Preview");
    CancelPrintButton = NewButton(ControlPanel, "CancelPrintButton", "CANCEL");
    PrintButton = NewButton(ControlPanel, "PrintButton", "PRINT");
    buttons->addWidget(PrinterSetup);
    buttons->addWidget(HelpButton);
    buttons->addStretch();
    buttons->addWidget(PreviewButton);
    buttons->addWidget(CancelPrintButton);
    buttons->addWidget(PrintButton);
    grid->addLayout(buttons, 3, 0, 1, 2);

    // Connects a button to a member handler and passes the button itself as Sender, which
    // PrintButtonClick compares with PrintButton. The signal is clicked, not toggled: setChecked
    // does not emit it, so ShowPrintSettings can set the boxes without starting StoreAndShow
    // again.
    auto click = [this](QAbstractButton* b, void (TQuodaxPrint::*handler)(QObject*)) {
        connect(b, &QAbstractButton::clicked, this, OnOwnProfile(this, [this, b, handler] { (this->*handler)(b); }));
    };
    click(PrintButton, &TQuodaxPrint::PrintButtonClick);
    click(CancelPrintButton, &TQuodaxPrint::CancelPrintButtonClick);
    click(PreviewButton, &TQuodaxPrint::PreviewButtonClick);
    click(PrinterSetup, &TQuodaxPrint::PrinterSetupClick);
    click(HelpButton, &TQuodaxPrint::HelpButtonClick);
    click(GetTotalPrintSize, &TQuodaxPrint::GetTotalPrintSizeClick);
    click(TextFontButton, &TQuodaxPrint::TextFontButtonClick);
    click(NumberFontButton, &TQuodaxPrint::NumberFontButtonClick);
    click(SymbolFontButton, &TQuodaxPrint::SymbolFontButtonClick);
    click(AutomaticCenter, &TQuodaxPrint::AutomaticCenterClick);
    click(XScaleOutput, &TQuodaxPrint::XScaleOutputClick);
    click(YScaleOutput, &TQuodaxPrint::YScaleOutputClick);
    click(PageBlocking, &TQuodaxPrint::PageBlockingClick);
    click(PrintComment, &TQuodaxPrint::PrintCommentClick);
    click(PrintGeneralComment, &TQuodaxPrint::PrintGeneralCommentClick);
    click(PrintFrame, &TQuodaxPrint::PrintFrameClick);
    click(PrintFileName, &TQuodaxPrint::PrintFileNameClick);
    click(PrintLandscape, &TQuodaxPrint::PrintLandscapeClick);
    click(PrintUseActualScroll, &TQuodaxPrint::PrintUseActualScrollClick);
    // Controls that the driver and the main window read keep their values in the settings.
    connect(FastPrint, &QCheckBox::toggled, this, OnOwnProfile(this, [](bool on) { PrintSettings.FastPrintChecked = on; }));
    // These connections use toggled because it also fires when code changes a box. When a click
    // handler unticks PrintUseActualScroll, for example, the stored value follows without further
    // work.
    connect(PrintSeveralFiles, &QCheckBox::toggled, this, OnOwnProfile(this, [](bool on) { PrintSettings.PrintSeveralFilesChecked = on; }));
    connect(PrintUseActualScroll, &QCheckBox::toggled, this,
            OnOwnProfile(this, [](bool on) { PrintSettings.PrintUseActualScrollChecked = on; }));
    connect(PrintLine, &QCheckBox::toggled, this, OnOwnProfile(this, [](bool on) { PrintSettings.PrintLineChecked = on; }));
    connect(PrintLayerShow, &QCheckBox::toggled, this, OnOwnProfile(this, [](bool on) { PrintSettings.PrintLayerShowChecked = on; }));
    // Stored at each change of the text, so StorePrintSettings has no need to handle this edit.
    connect(GeneralCommentEdit, &QLineEdit::textChanged, this,
            OnOwnProfile(this, [this] { PrintSettings.GeneralCommentText = EditText(GeneralCommentEdit); }));
    // Runs before adjustSize because it hides controls and changes captions, both of which affect
    // the size the layout asks for.
    ShowPrintSettings();
    adjustSize();
}

bool TQuodaxPrint::StorePrintSettings()
{
    // Works in two passes: the first converts all texts into locals, the second writes them. An
    // error on the fourth field therefore leaves the first three settings at their old values too.
    PrintSettingsRecord& s = PrintSettings;
    struct Field {
        const QLabel* label;
        const QLineEdit* edit;
        float* target;
    };
    // The axis edits serve two settings each. With XScaleOutputFlag set the text goes to
    // PrintXScale, otherwise to PrintXLengthCm, so the flag must still describe what the edit
    // shows when this runs.
    const Field fields[] = {
        {XLength, XAxisEdit, s.XScaleOutputFlag ? &s.PrintXScale : &s.PrintXLengthCm},
        {YLength, YAxisEdit, s.YScaleOutputFlag ? &s.PrintYScale : &s.PrintYLengthCm},
        {UpperBorder, UpperBorderEdit, &s.PrintUpperBorderCm},
        {LeftBorder, LeftBorderEdit, &s.PrintLeftBorderCm},
        {PageBlockingLabel, PageBlockingEdit, &s.PrintPageLength},
    };
    // Every text is converted before anything is stored.
    float values[std::size(fields)];
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        try {
            values[i] = EditSingle(EditText(fields[i].edit));
        } catch (const ConversionError& e) {
            // The field is named by its current caption, so the message speaks of the x-scale
            // while the edit holds a scale and of the length otherwise.
            ShowErrorOK(FieldName(fields[i].label) + ": " + e.what());
            return false;
        }
    }
    // Starts from the stored count, so a text that counts as incomplete keeps it without a
    // message. Only a complete text that is no integer is refused.
    std::int32_t traces = s.MaxTracesPerPrintBitmap;
    const std::string tracesText = EditText(MaxScansPerPartitionEdit);
    if (!IsIncompleteNumberText(tracesText) && !TryTextToInt(tracesText, traces)) {
        ShowErrorOK(FieldName(MaxScansPerPartitionLabel) + ": '" + tracesText + "' is not a valid integer value");
        return false;
    }
    // Reached only when the five numbers and the trace count have been accepted; from here on
    // nothing can fail.
    for (std::size_t i = 0; i < std::size(fields); ++i) *fields[i].target = values[i];
    s.MaxTracesPerPrintBitmap = traces;
    return true;
}

void TQuodaxPrint::ShowPrintSettings()
{
    const PrintSettingsRecord& s = PrintSettings;
    // The main form of this program is always "DataShow": no preview, no header boxes.
    PreviewButton->setVisible(false);
    PrintHeaderBoxes->setVisible(false);
    // Seven digits are about what a float holds, so the edit shows the stored value without
    // conversion noise from the double.
    auto show = [](QLineEdit* edit, double v) { SetEditText(edit, GeneralNumberText(v, 7)); };
    show(UpperBorderEdit, s.PrintUpperBorderCm);
    show(LeftBorderEdit, s.PrintLeftBorderCm);
    show(PageBlockingEdit, s.PrintPageLength);
    // Caption and value are chosen by the same flag as the target in StorePrintSettings. If the
    // two choices differed, a length would be stored as a scale or the other way round.
    XLength->setText(s.XScaleOutputFlag ? "x-scale[relation-1:?]" : "x-axis length[cm]");
    show(XAxisEdit, s.XScaleOutputFlag ? s.PrintXScale : s.PrintXLengthCm);
    YLength->setText(s.YScaleOutputFlag ? "y-scale[relation-1:?]" : "y-axis length[cm]");
    show(YAxisEdit, s.YScaleOutputFlag ? s.PrintYScale : s.PrintYLengthCm);
    SetEditText(MaxScansPerPartitionEdit, std::to_string(s.MaxTracesPerPrintBitmap));
    // The flags are copied into the array before any box changes. The toggled handlers of
    // FastPrint and PrintSeveralFiles may run during the loop, but they write back the value just
    // shown.
    const std::pair<QCheckBox*, bool> boxes[] = {
        {PrintComment, s.PrintFileCommentFlag}, {PrintGeneralComment, s.PrintGeneralCommentFlag},
        {PrintFrame, s.PrintFrameFlag},         {PrintFileName, s.PrintFileNameFlag},
        {PrintLandscape, s.PrintLandscapeFlag}, {XScaleOutput, s.XScaleOutputFlag},
        {YScaleOutput, s.YScaleOutputFlag},     {PageBlocking, s.PageBlockingFlag},
        {AutomaticCenter, s.AutoCenterFlag},    {FastPrint, s.FastPrintChecked},
        {PrintSeveralFiles, s.PrintSeveralFilesChecked},
    };
    for (const auto& [box, on] : boxes) box->setChecked(on);
    // Set only when different, since setting the text of a line edit moves the cursor to its end
    // and clears the undo history.
    if (EditText(GeneralCommentEdit) != s.GeneralCommentText) SetEditText(GeneralCommentEdit, s.GeneralCommentText);
    // Automatic centring takes the place of the two borders, so their edits and labels are greyed.
    // Their values stay stored and return when centring is switched off.
    for (QWidget* w : {static_cast<QWidget*>(UpperBorderEdit), static_cast<QWidget*>(LeftBorderEdit),
                       static_cast<QWidget*>(UpperBorder), static_cast<QWidget*>(LeftBorder)})
        w->setEnabled(!s.AutoCenterFlag);
    PageBlockingLabel->setEnabled(s.PageBlockingFlag);
    PageBlockingEdit->setEnabled(s.PageBlockingFlag);
}

void TQuodaxPrint::showEvent(QShowEvent* event)
{
    // Refreshes the controls whenever the window is shown, so settings changed elsewhere while it
    // was hidden appear.
    QDialog::showEvent(event);
    FormActivate(this);
}

void TQuodaxPrint::done(int result)
{
    // accept() and reject() both end here. FormClose may open an error message, whose event loop
    // could lead back into this method; the flag keeps the edits from being stored a second time
    // meanwhile.
    if (!closing_) {
        closing_ = true;
        FormClose(this);
        closing_ = false;
    }
    QDialog::done(result);
}

void TQuodaxPrint::FormActivate(QObject*) { ShowPrintSettings(); }

// The result is not used: with an unreadable text the user gets the message, the window still
// closes and the old settings remain.
void TQuodaxPrint::FormClose(QObject*) { StorePrintSettings(); }

void TQuodaxPrint::StoreAndShow(bool& flag, const QCheckBox* box)
{
    // The box is read first, because the failure path calls ShowPrintSettings, which sets the box
    // back to the old flag and the edits back to the stored values.
    const bool checked = box->isChecked();
    if (!StorePrintSettings()) {
        ShowPrintSettings();
        return;
    }
    // The flag changes only after the edits are stored under its old meaning. With a length of 12
    // in the x edit and the scale box just ticked, 12 goes to PrintXLengthCm; then the flag turns
    // true and the edit shows PrintXScale.
    flag = checked;
    ShowPrintSettings();
}

void TQuodaxPrint::AutomaticCenterClick(QObject*) { StoreAndShow(PrintSettings.AutoCenterFlag, AutomaticCenter); }
void TQuodaxPrint::XScaleOutputClick(QObject*) { StoreAndShow(PrintSettings.XScaleOutputFlag, XScaleOutput); }
void TQuodaxPrint::YScaleOutputClick(QObject*) { StoreAndShow(PrintSettings.YScaleOutputFlag, YScaleOutput); }
void TQuodaxPrint::PrintCommentClick(QObject*) { StoreAndShow(PrintSettings.PrintFileCommentFlag, PrintComment); }
void TQuodaxPrint::PrintGeneralCommentClick(QObject*)
{
    StoreAndShow(PrintSettings.PrintGeneralCommentFlag, PrintGeneralComment);
}
// This flag and the next two change neither the meaning nor the enabling of an edit, so they are
// written directly and the edits are left alone.
void TQuodaxPrint::PrintFrameClick(QObject*) { PrintSettings.PrintFrameFlag = PrintFrame->isChecked(); }
void TQuodaxPrint::PrintFileNameClick(QObject*) { PrintSettings.PrintFileNameFlag = PrintFileName->isChecked(); }
void TQuodaxPrint::PrintLandscapeClick(QObject*) { PrintSettings.PrintLandscapeFlag = PrintLandscape->isChecked(); }

void TQuodaxPrint::PageBlockingClick(QObject*)
{
    // The rest applies only while the flag is set; switching page blocking off ends after the
    // store.
    StoreAndShow(PrintSettings.PageBlockingFlag, PageBlocking);
    if (!PrintSettings.PageBlockingFlag) return;
    if (PrintUseActualScroll->isChecked()) {
        PrintUseActualScroll->setChecked(false);
        ShowNotice(UseZoomRefused);
    }
    // The conditions are tested in order: the question appears only when manual axis increments
    // are off, and the options window is used only after a yes and if it exists.
    if (!ManualAxisIncrementsChecked &&
        ShowMessageDialog(MessageKind::Confirmation,
                          "you should activate the manual axis labelling (option man.) within the plotoptions for "
                          "page blocking",
                          mbYes | mbNo) == mbYes &&
        PlotOptions) {
        PlotOptions->FormShow(PlotOptions);
        // Over this modal window the options are usable only as a modal window themselves: the
        // print window waits for them until they are closed.
        PlotOptions->hide();
        // Qt applies a new modality to a window only when it is next shown, hence the hide before
        // this line.
        PlotOptions->setWindowModality(Qt::ApplicationModal);
        ShowDialogFor(PlotOptions, this);
    }
}

void TQuodaxPrint::PrintUseActualScrollClick(QObject*)
{
    // The toggled handler has already stored the tick when this runs. Unticking the box fires it
    // again and puts the setting back to false.
    if (PrintSettings.PageBlockingFlag && PrintUseActualScroll->isChecked()) {
        PrintUseActualScroll->setChecked(false);
        ShowNotice(UseZoomRefused);
    }
}

void TQuodaxPrint::TextFontButtonClick(QObject*)
{
    // The margins are recomputed even after a cancelled font dialog; they then come from the
    // unchanged font.
    ChoosePrintFont(TextFont);
    RecomputeAxisMargins();
}

void TQuodaxPrint::NumberFontButtonClick(QObject*)
{
    ChoosePrintFont(NumberFont);
    RecomputeAxisMargins();
}

void TQuodaxPrint::SymbolFontButtonClick(QObject*) { ChoosePrintFont(SymbolFont); }

void TQuodaxPrint::GetTotalPrintSizeClick(QObject*)
{
    // The measurement reads the global settings, so the edits must be stored first. An unreadable
    // text stops here and leaves the size label unchanged.
    if (!StorePrintSettings()) return;
    PrintProfileRequest request;
    request.ShowColourBars = MainWindowShowsColourBars();
    // Asks for the run as a measurement only; the totals are read from the globals after it.
    request.MeasureOnly = true;
    PrintProfile(request);
    // Rounds to whole centimetres: 20.4 by 15.6 is shown as "20*16 cm". In the default rounding
    // mode a half goes to the even neighbour, so 12.5 gives 12.
    auto rounded = [](float v) { return std::to_string(static_cast<long long>(std::nearbyint(v))); };
    TotalPrintSizeXY->setText(
        AnsiToQString(rounded(PrintTotalSizeXCm) + "*" + rounded(PrintTotalSizeYCm) + " cm"));
    ShowPrintSettings();
}

void TQuodaxPrint::PreviewButtonClick(QObject*)
{
    // The preview places the plot by the stored borders, so the edits go into the settings before
    // it opens.
    StorePrintSettings();
    TPrintPreviewForm preview(this);
    ExecModalDialog(&preview);
}

void TQuodaxPrint::PrinterSetupClick(QObject*) { ShowPageSetupDialog(); }

void TQuodaxPrint::HelpButtonClick(QObject*) { ShowHelpFor(this, QStringLiteral("Print and export")); }

void TQuodaxPrint::CancelPrintButtonClick(QObject*)
{
    // CANCEL refuses only the printing: reject() still passes through done, which stores the
    // edits.
    PrintSettings.PrintAcceptedFlag = false;
    reject();
}

void TQuodaxPrint::PrintButtonClick(QObject* Sender)
{
    PrintSettingsRecord& s = PrintSettings;
    // Only a click on PRINT itself with a usable, ticked box asks for a header file. Choosing no
    // file goes on to the print dialog, while a negative result from reading the file keeps this
    // window open.
    if (PrintHeaderBoxes->isChecked() && PrintHeaderBoxes->isEnabled() && !PrintHeaderBoxes->isHidden() &&
        Sender == PrintButton) {
        FileDialogRequest request;
        request.kind = FileDialogKind::Open;
        request.filter = "header-files(*.hea)|*.hea";
        request.initialDirectory = ProjectPath("rohdata");
        const std::vector<std::string> chosen = ShowFileDialog(request);
        if (!chosen.empty() && !chosen.front().empty() && ReadPrintHeaderFile(chosen.front(), PrintPageCount) < 0)
            return;
    }
    if (Sender == PrintButton) s.PrintHeaderBoxesFlag = PrintHeaderBoxes->isChecked();
    // The window closes with accept() even when the system print dialog was cancelled, so the
    // caller must look at PrintAcceptedFlag and not at the dialog's result. The edits are stored
    // by accept(), after the print dialog has ended.
    s.PrintAcceptedFlag = ShowPrintDialog(s.PrintToFileFlag, PrintToFileProposal());
    accept();
}
