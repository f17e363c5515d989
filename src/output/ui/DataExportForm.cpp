/*
 * Builds the export dialog and keeps its controls in step with the program-wide export options.
 * The constructor makes and connects the controls, loads part of the options into them and ends in
 * FormCreate; from then on the check boxes, radio groups and input choice write themselves back
 * through mirrorCheckBoxes. UpdateExportPanels fills the number edits from the options and shows
 * the groups that fit the chosen format; ReadExportOptions takes the edits back. A start must read
 * the edits first, because RunExportDriver is handed callbacks but no values. While creating_ is
 * set, the write-back and the centimetre display are held off.
 */
#include "output/ui/DataExportForm.h"

#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "base/ui/TextDialogs.h"
#include "base/TextNumbers.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/WindowProfile.h"
#include "state/PlotSettings.h"
#include "output/ExportDriver.h"
#include "output/BinaryExport.h"
#include "output/BitmapExport.h"
#include "output/ExportOptions.h"
#include "platform/AnsiText.h"
#include "state/SlotHeaderReload.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Reads a number typed with the program's decimal separator. On empty or unreadable text it
// returns false and leaves value alone, so a caller that ignores the result keeps the option it
// had before.
bool EditFloat(const QLineEdit* edit, float& value)
{
    const std::string text = EditText(edit);
    double v = 0;
    if (!TextHasValue(text) || !TryTextToFloat(text, DecimalSeparator, v)) return false;
    value = static_cast<float>(v);
    return true;
}

// Whole-number counterpart of EditFloat, with the same rule that value is changed only on success.
bool EditInt(const QLineEdit* edit, int& value)
{
    const std::string text = EditText(edit);
    std::int32_t v = 0;
    double d = 0;
    if (!TextHasValue(text)) return false;
    // A plain integer is tried first; a decimal number is then rounded, halves away from zero, so
    // 12.6 gives 13 and -2.5 gives -3. The limit of 2e9 lies below the largest 32-bit int
    // (2147483647), so the conversion cannot overflow, and a NaN fails the comparison and is
    // refused.
    if (TryTextToInt(text, v)) value = v;
    else if (TryTextToFloat(text, DecimalSeparator, d) && std::fabs(d) < 2e9) value = static_cast<int>(std::lround(d));
    else return false;
    return true;
}

// The options and driver messages are ANSI std::string, while the controls take QString;
// QStringToAnsi is used for the way back.
QString ToQ(const std::string& s) { return AnsiToQString(s); }

// The list's lines wrapped at the list's width: at blanks, and a word longer than a line (the
// path of a long file name) anywhere, so that no line needs a sideways scroll.
class WrappedLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Lays the text out just as paint does, so the row gets the height its wrapped lines need.
    // Both sides are rounded up, since a fraction cut off would clip the last pixel of the text.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QTextLayout layout(opt.text, opt.font);
        const QSizeF size = lay(layout, lineWidth(opt));
        return {static_cast<int>(std::ceil(size.width())) + 2 * margin(opt), static_cast<int>(std::ceil(size.height()))};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The text is taken out of the option before the style draws the item; otherwise the style
        // would paint its own version beneath the wrapped lines.
        opt.text.clear();
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget); // background, selection, focus
        QTextLayout layout(text, opt.font);
        // Here the width comes from the row's rectangle instead of the viewport. It must agree
        // with lineWidth in sizeHint: a narrower one could wrap into more lines than the row has
        // height for.
        lay(layout, opt.rect.width() - 2 * margin(opt));
        // The view hands the same painter to the next row, so the pen set below has to be undone
        // by restore.
        painter->save();
        const bool selected = opt.state & QStyle::State_Selected;
        // Text colour follows the item's state, because the style has drawn the matching selected
        // or disabled background already.
        const QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        painter->setPen(opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        layout.draw(painter, QPointF(opt.rect.left() + margin(opt), opt.rect.top()));
        painter->restore();
    }

private:
    // Horizontal gap on each side of the text: the style's focus frame margin plus one pixel.
    // sizeHint, paint and lineWidth all take it from here so that their widths agree.
    static int margin(const QStyleOptionViewItem& opt)
    {
        const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        return style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    }
    // The width a line of text may take: the list's visible width less the margins.
    static qreal lineWidth(const QStyleOptionViewItem& opt)
    {
        // Without a list view the item's rectangle serves as width. If that is not positive
        // either, 1e9 stands for no limit and the text stays on one line. With a viewport of 300,
        // spacing 0 and margin 3 a line may take 300 - 6 = 294 pixels.
        const auto* view = qobject_cast<const QListView*>(opt.widget);
        const int width = view ? view->viewport()->width() - 2 * view->spacing() : opt.rect.width();
        return width > 0 ? qreal(width - 2 * margin(opt)) : 1e9;
    }
    // Breaks the text into lines stacked from y = 0 and returns the widest line's natural width
    // and the total height. The layout is left ready to draw, which paint relies on.
    static QSizeF lay(QTextLayout& layout, qreal width)
    {
        QTextOption wrap;
        wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(wrap);
        qreal height = 0, used = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before height and natural width are asked for, as it decides
            // which text falls on the line. At least 1 is used, so a list narrower than its
            // margins does not pass a zero or negative width.
            line.setLineWidth(std::max<qreal>(width, 1));
            line.setPosition(QPointF(0, height));
            height += line.height();
            used = std::max(used, line.naturalTextWidth());
        }
        layout.endLayout();
        return {used, height};
    }
};

} // namespace

TDataExportForm::TDataExportForm(QWidget* parent) : QDialog(parent)
{
    // Stays set until the end of FormCreate. A mirrorCheckBoxes call before that would overwrite
    // the stored options with the controls' starting states.
    creating_ = true; // no mirroring of half-built controls
    setObjectName("DataExport");
    setWindowTitle("DataExport");
    resize(739, 630);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName("ListBox1");
    ListBox1->setStyleSheet("QListWidget { background: aqua; }");
    QFont small = ListBox1->font();
    small.setPointSize(7);
    ListBox1->setFont(small);
    // Long paths and notes stay whole and readable: they wrap at the list's width (anew when
    // the dialog is resized) instead of being cut off or needing a sideways scroll.
    ListBox1->setTextElideMode(Qt::ElideNone);
    ListBox1->setWordWrap(true);
    // setItemDelegate does not take ownership, so the list is made the delegate's parent and
    // deletes it.
    ListBox1->setItemDelegate(new WrappedLineDelegate(ListBox1));
    // Adjust lays the items out again when the list changes size, which makes sizeHint run with
    // the new viewport width.
    ListBox1->setResizeMode(QListView::Adjust);
    ListBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Parent of everything but the list; FormActivate fits the window to this panel.
    ControlPanel = new QWidget(this);
    ControlPanel->setObjectName("ControlPanel");
    auto* panel = new QVBoxLayout(ControlPanel);

    OutputFormatBox = new QComboBox(ControlPanel);
    OutputFormatBox->setObjectName("OutputFormatBox");
    OutputFormatBox->setEditable(true);
    // A typed name does not join the list: only the formats the export writes are its items.
    OutputFormatBox->setInsertPolicy(QComboBox::NoInsert);
    int count = 0;
    // The call sets count as well as returning the names, so the loop has to come after it.
    const char* const* names = ExportFormatNames(count);
    for (int i = 0; i < count; ++i) OutputFormatBox->addItem(names[i]);
    // Set before the signals are connected, so this starting text does not reach ExportFormatName;
    // FormCreate replaces it with the stored format.
    OutputFormatBox->setEditText("SEGY");
    Filepath = new QComboBox(ControlPanel);
    Filepath->setObjectName("Filepath");
    Filepath->addItems({"rawdata", "procdata"});
    FileFilterEdit = NewLineEdit(ControlPanel, "FileFilterEdit");
    FileAdditionLabel = NewLabel(ControlPanel, "FileAdditionLabel", "file addition:");
    FileAdditionEdit = NewLineEdit(ControlPanel, "FileAdditionEdit");
    ManualOutputName = NewCheckBox(ControlPanel, "ManualOutputName", "manual outputfilename");
    GenerateExportReport = NewCheckBox(ControlPanel, "GenerateExportReport", "generate ASCII report");

    auto* files = new QGridLayout;
    files->addWidget(NewLabel(ControlPanel, "OutputFormatLabel", "export format:"), 0, 0);
    files->addWidget(OutputFormatBox, 0, 1);
    files->addWidget(NewLabel(ControlPanel, "FilepathLabel", "input:"), 1, 0);
    files->addWidget(Filepath, 1, 1);
    files->addWidget(NewLabel(ControlPanel, "FileFilterLabel", "procdata filter:"), 2, 0);
    files->addWidget(FileFilterEdit, 2, 1);
    files->addWidget(FileAdditionLabel, 3, 0);
    files->addWidget(FileAdditionEdit, 3, 1);
    panel->addLayout(files);
    panel->addWidget(ManualOutputName);
    panel->addWidget(GenerateExportReport);

    SegyGroupBox = NewGroupBox(ControlPanel, "SegyGroupBox", "SEGY-Output");
    SEGY_Ibm_format = NewCheckBox(SegyGroupBox, "SEGY_Ibm_format", "segy_ibm_format", true);
    SEGY_Ibm_format->setToolTip("float profiles as IBM floats (format code 1) in big-endian SEGY; unticked: IEEE "
                                "floats (code 5); 16-bit profiles stay 16-bit integers (code 3) either way");
    TimeIncrementInPs = NewCheckBox(SegyGroupBox, "TimeIncrementInPs", "ps timeincr.");
    StorePickValues = NewCheckBox(SegyGroupBox, "StorePickValues", "load and save pick values");
    Segy_LoadOriginalHeader = NewCheckBox(SegyGroupBox, "Segy_LoadOriginalHeader", "load header(s) from original SEGY-file");
    auto* segy = new QVBoxLayout(SegyGroupBox);
    for (QCheckBox* c : {SEGY_Ibm_format, TimeIncrementInPs, StorePickValues, Segy_LoadOriginalHeader}) segy->addWidget(c);
    panel->addWidget(SegyGroupBox);

    ScalingFactorLabel = NewLabel(ControlPanel, "ScalingFactorLabel", "coordinate factor:");
    ScalingFactorEdit = NewLineEdit(ControlPanel, "ScalingFactorEdit", "1");
    InputScaling = NewLabel(ControlPanel, "InputScaling", "scaling:");
    InputScalingEdit = NewLineEdit(ControlPanel, "InputScalingEdit");
    auto* factors = new QGridLayout;
    factors->addWidget(ScalingFactorLabel, 0, 0);
    factors->addWidget(ScalingFactorEdit, 0, 1);
    factors->addWidget(InputScaling, 1, 0);
    factors->addWidget(InputScalingEdit, 1, 1);
    panel->addLayout(factors);

    AsciiColums = NewRadioGroup(ControlPanel, "AsciiColums", "", {"fileheader coordinates", "traceheader coordinates"});
    AsciiColums->SetItemIndex(0);
    ASCIIGrdSorting = NewRadioGroup(ControlPanel, "ASCIIGrdSorting", "first sorting",
                                    {"y-(time)-direction", "x-(distance)-direction"});
    ASCIIGrdSorting->SetItemIndex(1);
    AsciiOutput = NewGroupBox(ControlPanel, "AsciiOutput", "");
    CheckDepths = NewCheckBox(AsciiOutput, "CheckDepths", "depths");
    VelocityLabel = NewLabel(AsciiOutput, "VelocityLabel", "");
    auto* ascii = new QHBoxLayout(AsciiOutput);
    ascii->addWidget(CheckDepths);
    ascii->addWidget(VelocityLabel);
    AsciiGeosoft = NewGroupBox(ControlPanel, "AsciiGeosoft", "ASCII-Geosoft");
    ThresholdEdit = NewLineEdit(AsciiGeosoft, "ThresholdEdit", "0");
    XScaleEdit = NewLineEdit(AsciiGeosoft, "XScaleEdit", "1");
    YScaleEdit = NewLineEdit(AsciiGeosoft, "YScaleEdit", "1");
    auto* geosoft = new QGridLayout(AsciiGeosoft);
    geosoft->addWidget(NewLabel(AsciiGeosoft, "ThresholdLabel", "threshold:"), 0, 0);
    geosoft->addWidget(ThresholdEdit, 0, 1);
    geosoft->addWidget(NewLabel(AsciiGeosoft, "XScaleLabel", "x-scale:"), 1, 0);
    geosoft->addWidget(XScaleEdit, 1, 1);
    geosoft->addWidget(NewLabel(AsciiGeosoft, "YScaleLabel", "y-scale:"), 2, 0);
    geosoft->addWidget(YScaleEdit, 2, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{AsciiColums, ASCIIGrdSorting, AsciiOutput, AsciiGeosoft})
        panel->addWidget(w);

    BitmapInput = NewGroupBox(ControlPanel, "BitmapInput", "BitmapOutput");
    BitmapFormatGroup = NewRadioGroup(BitmapInput, "BitmapFormatGroup", "", {"bmp", "jpg", "tif", "pcx"}, 4);
    BitmapFormatGroup->SetItemIndex(0);
    AutoSize = NewCheckBox(BitmapInput, "AutoSize", "auto size", true);
    ScaleRelationship = NewCheckBox(BitmapInput, "ScaleRelationship", "scale relationship");
    AutoInterpolation = NewCheckBox(BitmapInput, "AutoInterpolation", "auto interpolation", true);
    // Matches the ticked auto size above: UpdateExportPanels enables this box only while auto size
    // is off.
    AutoInterpolation->setEnabled(false);
    TFWFile = NewCheckBox(BitmapInput, "TFWFile", "georeferenced tfw");
    XSizeLabel = NewLabel(BitmapInput, "XSizeLabel", "XSize:");
    XSizeEdit = NewLineEdit(BitmapInput, "XSizeEdit");
    YSizeLabel = NewLabel(BitmapInput, "YSizeLabel", "YSize:");
    YSizeEdit = NewLineEdit(BitmapInput, "YSizeEdit");
    XSizeInCm = NewLabel(BitmapInput, "XSizeInCm", "size in cm (96 dpi)");
    ShowFileName = NewCheckBox(BitmapInput, "ShowFileName", "show name");
    ShowPicksBox = NewCheckBox(BitmapInput, "ShowPicksBox", "ShowPicks");
    auto* bitmap = new QGridLayout(BitmapInput);
    bitmap->addWidget(BitmapFormatGroup, 0, 0, 1, 2);
    bitmap->addWidget(AutoSize, 1, 0);
    bitmap->addWidget(ScaleRelationship, 1, 1);
    bitmap->addWidget(AutoInterpolation, 2, 0);
    bitmap->addWidget(TFWFile, 2, 1);
    bitmap->addWidget(XSizeLabel, 3, 0);
    bitmap->addWidget(XSizeEdit, 3, 1);
    bitmap->addWidget(YSizeLabel, 4, 0);
    bitmap->addWidget(YSizeEdit, 4, 1);
    bitmap->addWidget(XSizeInCm, 5, 0, 1, 2);
    bitmap->addWidget(ShowFileName, 6, 0);
    bitmap->addWidget(ShowPicksBox, 6, 1);
    panel->addWidget(BitmapInput);

    OutputFolderLabel = NewLabel(ControlPanel, "OutputFolderLabel", "");
    OutputFolderLabel->setWordWrap(true);
    panel->addWidget(OutputFolderLabel);
    StartButton = NewButton(ControlPanel, "StartButton", "start");
    CloseButton = NewButton(ControlPanel, "CloseButton", "close");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(StartButton);
    buttons->addWidget(CloseButton);
    panel->addLayout(buttons);
    // The stretch takes up the height freed by hidden format groups, so the visible ones stay
    // together at the top.
    panel->addStretch(1);

    auto* top = new QHBoxLayout(this);
    // The stretch factor of 1 gives extra window width to the list, where it shortens the
    // wrapping, while the panel keeps its own width.
    top->addWidget(ListBox1, 1);
    top->addWidget(ControlPanel);

    // Connections are made after the controls got their starting values and before the options are
    // loaded, so the loading below does run the handlers.
    connect(OutputFormatBox, &QComboBox::currentTextChanged, this, OnOwnProfile(this, [this] { OutputFormatBoxChange(); }));
    connect(FileFilterEdit, &QLineEdit::textChanged, this, OnOwnProfile(this, [this] { FileFilterEditChange(); }));
    connect(FileAdditionEdit, &QLineEdit::textChanged, this, OnOwnProfile(this, [this] {
        FileFilterEditChange();
        mirrorCheckBoxes();
    }));
    connect(ManualOutputName, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { ManualOutputNameClick(); }));
    // Auto size and scale relationship decide which size edits can be used, so a change of either
    // has to run the panel update besides the mirroring connected further down.
    connect(AutoSize, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { UpdateExportPanels(); }));
    connect(ScaleRelationship, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { UpdateExportPanels(); }));
    connect(XSizeEdit, &QLineEdit::textChanged, this, OnOwnProfile(this, [this] { XSizeEditChange(); }));
    connect(StartButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { StartButtonClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { CloseButtonClick(); }));
    // Each of these boxes gets the same handler, which copies the whole set; a new box needs an
    // entry here and a line in mirrorCheckBoxes.
    for (QCheckBox* c : {SEGY_Ibm_format, TimeIncrementInPs, StorePickValues, Segy_LoadOriginalHeader, ManualOutputName,
                         GenerateExportReport, ScaleRelationship, ShowPicksBox})
        connect(c, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { mirrorCheckBoxes(); }));
    connect(Filepath, &QComboBox::currentTextChanged, this, OnOwnProfile(this, [this] { mirrorCheckBoxes(); }));
    for (QCheckBox* c : {CheckDepths, AutoSize, AutoInterpolation, TFWFile, ShowFileName})
        connect(c, &QCheckBox::toggled, this, OnOwnProfile(this, [this] { mirrorCheckBoxes(); }));
    connect(BitmapFormatGroup, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { mirrorCheckBoxes(); }));
    for (TRadioGroup* g : {AsciiColums, ASCIIGrdSorting})
        connect(g, &TRadioGroup::ItemIndexChanged, this, OnOwnProfile(this, [this] { mirrorCheckBoxes(); }));

    // The dialog's own check boxes start as the options say; a profile whose interval is 0 in
    // whole microseconds gets its SEG-Y interval in ps, so that the file keeps its time axis.
    if (SegyIntervalNeedsPicoseconds()) ExportTimeIncrementInPsChecked = true;
    // The stored options go into the boxes while creating_ still blocks mirroring. Otherwise the
    // first box to change would write the others' old states over options not yet loaded.
    SEGY_Ibm_format->setChecked(SegyIbmFormatChecked);
    TimeIncrementInPs->setChecked(ExportTimeIncrementInPsChecked);
    StorePickValues->setChecked(StorePickValuesChecked);
    Segy_LoadOriginalHeader->setChecked(SegyLoadOriginalHeaderChecked);
    // A ticked option emits toggled, and its handler ManualOutputNameClick then greys out the file
    // addition.
    ManualOutputName->setChecked(ManualOutputNameChecked);
    GenerateExportReport->setChecked(GenerateExportReportChecked);
    FileAdditionEdit->setText(ToQ(FileAdditionText));
    // Kept in a member so that it can be replaced; StartButtonClick copies whatever it holds at
    // the moment of the press.
    TextQuery = [](const std::string& caption, const std::string& prompt, std::string& value) {
        return InputQueryString(caption, prompt, value);
    };
    // Must follow the loading above, because it ends by mirroring the controls into the options.
    FormCreate();
    // The output folder shown is that of the window the export serves, after its loads too.
    FollowWindowFile(this, [this] {
        ShowOutputFolder();
        return true;
    });
}

// Copies the check boxes, radio choices, input source and file addition into the options in one
// go, whichever of them changed. Copying unchanged values does no harm, so one handler is enough
// for all. The number edits are not included; ReadExportOptions takes those.
void TDataExportForm::mirrorCheckBoxes()
{
    if (creating_) return;
    SegyIbmFormatChecked = SEGY_Ibm_format->isChecked();
    ExportTimeIncrementInPsChecked = TimeIncrementInPs->isChecked();
    StorePickValuesChecked = StorePickValues->isChecked();
    SegyLoadOriginalHeaderChecked = Segy_LoadOriginalHeader->isChecked();
    ManualOutputNameChecked = ManualOutputName->isChecked();
    GenerateExportReportChecked = GenerateExportReport->isChecked();
    ScaleRelationshipChecked = ScaleRelationship->isChecked();
    ShowPicksBoxChecked = ShowPicksBox->isChecked();
    AsciiColumsItem = AsciiColums->ItemIndex();
    AsciiGrdSortingItem = ASCIIGrdSorting->ItemIndex();
    CheckDepthsChecked = CheckDepths->isChecked();
    BitmapAutoSizeChecked = AutoSize->isChecked();
    BitmapAutoInterpolationChecked = AutoInterpolation->isChecked();
    TFWFileChecked = TFWFile->isChecked();
    ShowFileNameChecked = ShowFileName->isChecked();
    BitmapFormatItem = BitmapFormatGroup->ItemIndex();
    // Compared by text, so the item added in the constructor and this word must stay the same; a
    // different text counts as processed data.
    ExportFromRawData = Filepath->currentText() == "rawdata";
    FileAdditionText = EditText(FileAdditionEdit);
}

// Each new dialog starts with neutral factors (1) and threshold 0, set before UpdateExportPanels
// puts them into the edits. InputScalingFactor and the bitmap sizes are not reset here and keep
// their values from earlier dialogs.
void TDataExportForm::FormCreate()
{
    creating_ = true;
    CoordinateScalingFactor = 1.0f;
    GeosoftXScale = 1.0f;
    GeosoftYScale = 1.0f;
    GeosoftThreshold = 0.0f;
    Filepath->setCurrentIndex(0);
    OutputFormatBox->setEditText(ToQ(ExportFormatName));
    // Needed besides the line above: setEditText emits no change when the stored format equals the
    // text already shown, and the panels would then not be set up.
    UpdateExportPanels();
    creating_ = false;
    // With the guard off, this first copy brings the options into line with controls the
    // constructor did not load, such as the bitmap boxes and the radio groups.
    mirrorCheckBoxes();
}

// A dialog gets a show event at each showing, also when restored from an icon. activated_ limits
// FormActivate to the first one, so the progress list is not emptied later.
void TDataExportForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!activated_) {
        activated_ = true;
        FormActivate();
    }
}

void TDataExportForm::FormActivate()
{
    ShowOutputFolder();
    FitFormToControl(this, ControlPanel);
    UpdateExportPanels();
    ListBox1->clear();
}

// Runs at the first showing and again from the callback given to FollowWindowFile, so the label
// follows a change of project.
void TDataExportForm::ShowOutputFolder()
{
    // The folder the export driver writes into (made by "start" when missing).
    std::string folder = ProjectPath("");
    const std::string ascii = ProjectPath("ASCII");
    // If ProjectPath gives the same text with and without the subfolder, the name has not been
    // added and is appended here; otherwise its answer is used as it is.
    folder = ascii != folder ? ascii : folder + "ASCII/";
    OutputFolderLabel->setText(QStringLiteral("output folder: ") + ToQ(folder));
    OutputFolderLabel->setToolTip(ToQ(folder));
}

// The box is editable, so this runs for each typed character as well as for a picked item. A
// half-typed name such as SEG matches no format and leaves the special groups hidden.
void TDataExportForm::OutputFormatBoxChange()
{
    UpdateExportPanels();
    // The stored name is cut to ExportFormatNameLength characters, as in ReadExportOptions, while
    // the panels compare the full text.
    ExportFormatName = QStringToAnsi(OutputFormatBox->currentText()).substr(0, ExportFormatNameLength);
}

void TDataExportForm::FileFilterEditChange() { ProcDataFileFilter = EditText(FileFilterEdit); }

// Label and edit are greyed together; the text typed in stays and is usable again after unticking.
void TDataExportForm::ManualOutputNameClick()
{
    FileAdditionLabel->setEnabled(!ManualOutputName->isChecked());
    FileAdditionEdit->setEnabled(!ManualOutputName->isChecked());
}

void TDataExportForm::XSizeEditChange() { ShowBitmapSizeInCm(); }

// Converts the x-size from pixels at 96 per inch: 960 / 96 * 2.54 = 25.4 cm, and 1000 pixels give
// 26.46 with four significant digits. Text that is no number leaves the last result standing.
void TDataExportForm::ShowBitmapSizeInCm()
{
    if (creating_) return;
    int n = 0;
    if (!EditInt(XSizeEdit, n)) return;
    std::string cm = QStringToAnsi(QString::number(n / 96.0 * 2.54, 'g', 4));
    // QString::number always writes a point, so it is swapped for the separator used in the other
    // edits.
    for (char& c : cm)
        if (c == '.') c = DecimalSeparator;
    XSizeInCm->setText(ToQ("size in cm (96 dpi): " + cm));
}

// Fills the edits from the options, then shows and enables what suits the format. It runs after a
// format change, at creation, at the first showing and when auto size or scale relationship is
// toggled, so it must give the same result when repeated.
void TDataExportForm::UpdateExportPanels()
{
    SetEditText(ScalingFactorEdit, EditNumberText(CoordinateScalingFactor));
    SetEditText(XScaleEdit, EditNumberText(GeosoftXScale));
    SetEditText(YScaleEdit, EditNumberText(GeosoftYScale));
    SetEditText(InputScalingEdit, EditNumberText(InputScalingFactor));
    SetEditText(ThresholdEdit, EditNumberText(GeosoftThreshold));
    XSizeEdit->setText(QString::number(BitmapXSize));
    YSizeEdit->setText(QString::number(BitmapYSize));

    const QString f = OutputFormatBox->currentText();
    AsciiOutput->setVisible(f == "ASCII-3D_DATA");
    AsciiColums->setVisible(f == "ASCII-3COLUMS" || f == "ASCII-4COLUMS" || f == "ASCII-GEOSOFT_XYZ");
    // These are hidden first and the branches below show the ones that belong to the format, so
    // nothing remains from the format chosen before.
    for (QWidget* w : std::initializer_list<QWidget*>{AsciiGeosoft, ASCIIGrdSorting, InputScalingEdit, InputScaling, SegyGroupBox})
        w->setVisible(false);
    const bool segy = f == "SEGY" || f == "SEGY-DOS";
    const bool geosoft = f == "ASCII-GEOSOFT_XYZ";
    // The coordinate factor stays visible for other formats but is greyed out, unlike the input
    // scaling, which is hidden.
    ScalingFactorEdit->setEnabled(segy || geosoft);
    ScalingFactorLabel->setEnabled(segy || geosoft);
    if (segy) SegyGroupBox->setVisible(true);
    else if (geosoft) AsciiGeosoft->setVisible(true);
    else if (f == "ASCII-GRD") ASCIIGrdSorting->setVisible(true);
    else if (f == "RADAN 16Bit" || f == "PULSEEKKO" || f == "MALA RD3") {
        InputScalingEdit->setVisible(true);
        InputScaling->setVisible(true);
    }

    YSizeLabel->setText("YSize:");
    BitmapInput->setVisible(f == "BITMAP");
    if (f == "BITMAP") {
        const bool autoOn = AutoSize->isEnabled();
        // The y edit has two uses: the height in pixels when auto size is off, or the scale when
        // scale relationship is ticked. With both boxes ticked it is therefore usable while the x
        // edit stays grey.
        YSizeLabel->setEnabled(autoOn && (!AutoSize->isChecked() || ScaleRelationship->isChecked()));
        YSizeEdit->setEnabled(YSizeLabel->isEnabled());
        const bool manual = autoOn && !AutoSize->isChecked();
        XSizeLabel->setEnabled(manual);
        XSizeEdit->setEnabled(manual);
        AutoInterpolation->setEnabled(manual);
        // The scale relation is offered when a depth axis is shown or the vertical axis is not
        // time; with a pure time axis the box is greyed and unticked.
        ScaleRelationship->setEnabled(ShowDepthAxis || !VerticalAxisIsTime);
        // Unticking a ticked box emits toggled, which runs this method again and corrects the y
        // edit enabled above from the old tick. The second pass finds the box unticked already, so
        // the nesting ends there.
        if (!ShowDepthAxis && VerticalAxisIsTime) ScaleRelationship->setChecked(false);
        if (ScaleRelationship->isChecked()) {
            YSizeLabel->setText("scale[relation-1:?]");
            YSizeEdit->setToolTip("enter the relation scale for the y-axis");
        } else {
            YSizeEdit->setToolTip("enter the y-size of the bitmap in pixels");
        }
    }
    // With signals blocked, refilling the edit does not call FileFilterEditChange, which would
    // write the text straight back into the option it came from.
    FileFilterEdit->blockSignals(true);
    SetEditText(FileFilterEdit, ProcDataFileFilter);
    FileFilterEdit->blockSignals(false);
    // At most 27 characters of the unit text are shown; substr from position 0 also accepts
    // shorter or empty text.
    VelocityLabel->setText(ToQ("with v[" + VelocityUnitText.substr(0, 27) + "]: " + EditNumberText(PlotVelocity)));
}

// Takes the edits into the options just before an export, including those hidden or greyed for the
// current format. An edit with unreadable text leaves its option at the former value.
void TDataExportForm::ReadExportOptions()
{
    EditInt(XSizeEdit, BitmapXSize);
    EditInt(YSizeEdit, BitmapYSize);
    // Written as not greater than zero so that a NaN is caught along with 0 and negative numbers.
    // Entering -2 gives a factor of 1, and the edit is changed to show it. Unreadable text skips
    // the block and keeps the old factor.
    if (EditFloat(InputScalingEdit, InputScalingFactor) && !(InputScalingFactor > 0.0f)) {
        InputScalingFactor = 1.0f;
        InputScalingEdit->setText("1");
    }
    EditFloat(ScalingFactorEdit, CoordinateScalingFactor);
    // Applied after the edit is read, so the option holds the adjusted factor and not the number
    // as typed.
    CoordinateScalingFactor = CoordinateFactorPowerOfTen(CoordinateScalingFactor);
    EditFloat(XScaleEdit, GeosoftXScale);
    EditFloat(YScaleEdit, GeosoftYScale);
    EditFloat(ThresholdEdit, GeosoftThreshold);
    ExportFormatName = QStringToAnsi(OutputFormatBox->currentText()).substr(0, ExportFormatNameLength);
    mirrorCheckBoxes();
}

// Runs the export within the click: RunExportDriver returns before the button is enabled again.
// The hooks hold this dialog's pointer, so the dialog has to exist for the whole run.
void TDataExportForm::StartButtonClick()
{
    // The driver gets no values through the hooks, so edits not read here would leave it working
    // with older options.
    ReadExportOptions();
    ExportDriverHooks hooks;
    hooks.clearList = [this] { ListBox1->clear(); };
    hooks.addListLine = [this](const std::string& line) {
        ListBox1->addItem(ToQ(line));
        // Keeps the newest message in view as the list grows.
        ListBox1->scrollToBottom();
    };
    hooks.askText = TextQuery;
    // The text query opens a dialog that handles events, so the button is disabled to keep a
    // second export from starting inside the first.
    StartButton->setEnabled(false);
    RunExportDriver(hooks);
    StartButton->setEnabled(true);
    // The interval rule may have checked "ps timeincr." for picosecond data.
    TimeIncrementInPs->setChecked(ExportTimeIncrementInPsChecked);
}

// The window is closed before the parameter file of slot 1 is loaded again, and no member of the
// dialog is used after close().
void TDataExportForm::CloseButtonClick()
{
    close();
    ReloadSlotParameterFile(1);
}
