/*
 * Shows the header variables of the loaded data file for editing and writes them back to disk.
 * FillFormFromHeader puts the variables into the controls and ConvertTextToInput takes the texts
 * back; most actions convert, compute on the variables and fill again. The variables are shared
 * with the rest of the program and change while the user edits, so CancelClick and a declined SAVE
 * read the header from the file again. Writes to the shown file go through WriteOverShownPair,
 * which relies on the record FormActivate takes of it, while FFilling mutes the change handlers
 * during a fill.
 */
#include "headers/ui/FileHeaderForm.h"
#include "display/ui/UserGuide.h"

#include "base/DataFileOperations.h"
#include "display/ui/WindowProfile.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/ImportNames.h"
#include "base/PairCommits.h"
#include "base/ProfileCoordinates.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "state/HeaderTitles.h"
#include "display/MouseReadout.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/GainValuesForm.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "state/PlotSettings.h"
#include "headers/FileHeaderTools.h"
#include "headers/ThreeComponentEnsembles.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "import/FinishImport.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "processing/TraceSelectionScans.h"
#include "platform/ui/WindowDialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVariant>
#include <QVBoxLayout>

#include <array>
#include <utility>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

// The position in this list is the DataType number, 0 to 7, in both directions: inserting or
// reordering items would change the meaning of existing headers.
const QStringList DataTypeItems = {"const.offset",         "single shot",           "several shots",
                                   "3D-const.offset",      "timeslice",             "single shot/borehole",
                                   "single shot/VSP",      "single shot/borehole xyz"};
// The position here is not the sample format: "old 16 bit integer" is item 2 but record format 0.
// OutputItemOfSampleFormat and SampleFormatOfOutputItem translate between the two, and they depend
// on this order.
const QStringList OutputFormatItems = {"new 16 bit integer", "new 32 bit floating point", "old 16 bit integer",
                                       "old 32 bit floating point"};

// An editable box can show a header text that is not among its items; the boxes whose index is
// used are made with editable false.
QComboBox* newCombo(QWidget* parent, const char* name, const QStringList& items, bool editable = true)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    box->addItems(items);
    return box;
}

std::string comboText(const QComboBox* box) { return QStringToAnsi(box->currentText()); }
void setComboText(QComboBox* box, const std::string& text)
{
    // findText compares exactly and with case, so "meter" selects no item and only sets the edit
    // text. A box that is not editable keeps its selection when the text is unknown.
    const int i = box->findText(AnsiToQString(text));
    if (i >= 0) box->setCurrentIndex(i);
    if (box->isEditable()) box->setEditText(AnsiToQString(text));
}

std::string str20(const std::string& s) { return s.substr(0, Str20Length); }

// Fixed format with `precision` digits and no decimals; beyond that many integer digits the
// exponent form.
std::string fixedText(double value, int precision)
{
    // With precision 5, 1234.6 gives "1235" and 123456, which is not below 100000, gives
    // "1.2346E+05".
    char text[40];
    if (std::fabs(value) < std::pow(10.0, precision))
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.*E", precision - 1, value);
    return text;
}

// A value the form shows shortened (to single precision) keeps its full value while its text
// stands as shown: saving a header unchanged changes none of its numbers.
const char* const ShownText = "shownText";
const char* const ShownValue = "shownValue";

// The number of an edit; a text that is not one throws with the field named.
double numberOf(const QLineEdit* edit, const QLabel* label)
{
    // Texts are compared, not edit events: retyping the shown characters also returns the full
    // value. NumberEdit, TraceNumberEdit and SampleNumberEdit have no such property, because they
    // are filled without show, and their texts are parsed.
    const QVariant shown = edit->property(ShownText);
    if (shown.isValid() && shown.toString() == edit->text()) return edit->property(ShownValue).toDouble();
    try {
        return SafeStrToFloat(EditText(edit));
    } catch (const ConversionError& e) {
        // The caption is read at the time of the error, because FillFormFromHeader changes it with
        // the data type: the user sees "rec.start" where the member is XStartEdit.
        const std::string field = label ? QStringToAnsi(label->text()) : QStringToAnsi(edit->objectName());
        throw ConversionError(std::string(e.what()) + " (" + field + ")");
    }
}

} // namespace

// Builds the controls first and connects them last, so that nothing set up here runs a handler.
// The values come later, from FormActivate, when the window is shown or its file changes.
TFileHeader::TFileHeader(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FileHeaderForm"));
    setWindowTitle(QStringLiteral("fileheader"));

    auto* coordinates = NewGroupBox(this, "Coordinates", "coordinates");
    auto* grid = new QGridLayout(coordinates);
    // The references hand the new label and edit to the members, which FillFormFromHeader later
    // hides, renames and fills; the edit goes into the column after its label.
    auto row = [&](int r, int c, const char* labelName, const char* caption, const char* editName, QLabel*& label,
                   QLineEdit*& edit) {
        label = NewLabel(coordinates, labelName, caption);
        edit = NewLineEdit(coordinates, editName);
        grid->addWidget(label, r, c);
        grid->addWidget(edit, r, c + 1);
    };
    row(0, 0, "XStartLabel", "XStart:", "XStartEdit", XStartLabel, XStartEdit);
    row(0, 2, "XEndLabel", "XEnd:", "XEndEdit", XEndLabel, XEndEdit);
    row(1, 0, "YStartLabel", "YStart:", "YStartEdit", YStartLabel, YStartEdit);
    row(1, 2, "YEndLabel", "YEnd:", "YEndEdit", YEndLabel, YEndEdit);
    row(2, 0, "ZStartLabel", "ZStart:", "ZStartEdit", ZStartLabel, ZStartEdit);
    row(2, 2, "ZEndLabel", "ZEnd:", "ZEndEdit", ZEndLabel, ZEndEdit);
    ProfDirLabel = NewLabel(coordinates, "ProfDirLabel", "profile direction:");
    ProfDirBox = newCombo(coordinates, "ProfDirBox", {"X", "Y", "Z"});
    ProfConstLabel = NewLabel(coordinates, "ProfConstLabel", "profile constant:");
    ProfConstBox = newCombo(coordinates, "ProfConstBox", {"X", "Y", "Z"});
    grid->addWidget(ProfDirLabel, 3, 0);
    grid->addWidget(ProfDirBox, 3, 1);
    grid->addWidget(ProfConstLabel, 3, 2);
    grid->addWidget(ProfConstBox, 3, 3);
    DistDimBox = newCombo(coordinates, "DistDimBox", {"MM", "CM", "METER", "INCH", "FOOT", "TRACENR."});
    NumberEdit = NewLineEdit(coordinates, "NumberEdit");
    grid->addWidget(NewLabel(coordinates, "DistDimLabel", "distance dimension:"), 4, 0);
    grid->addWidget(DistDimBox, 4, 1);
    grid->addWidget(NewLabel(coordinates, "NumberLabel", "profile number:"), 4, 2);
    grid->addWidget(NumberEdit, 4, 3);
    TraceIncrementEdit = NewLineEdit(coordinates, "TraceIncrementEdit");
    TraceNumberEdit = NewLineEdit(coordinates, "TraceNumberEdit");
    grid->addWidget(NewLabel(coordinates, "TraceIncrementLabel", "trace increment:"), 5, 0);
    grid->addWidget(TraceIncrementEdit, 5, 1);
    grid->addWidget(NewLabel(coordinates, "TraceNumberLabel", "number of traces:"), 5, 2);
    grid->addWidget(TraceNumberEdit, 5, 3);
    LineIncrementEdit = NewLineEdit(coordinates, "LineIncrementEdit");
    grid->addWidget(NewLabel(coordinates, "LineIncrementLabel", "line increment:"), 6, 0);
    grid->addWidget(LineIncrementEdit, 6, 1);
    FixTraceIncrement = NewCheckBox(coordinates, "FixTraceIncrement", "fix trace increment");
    FixEndCoordinate = NewCheckBox(coordinates, "FixEndCoordinate", "fix end coordinate");
    FixEndCoordinate->setEnabled(false);
    grid->addWidget(FixTraceIncrement, 7, 0, 1, 2);
    grid->addWidget(FixEndCoordinate, 7, 2, 1, 2);

    HeaderInput1 = NewGroupBox(this, "HeaderInput1", "time specification");
    auto* timeGrid = new QGridLayout(HeaderInput1);
    TimeIncrementLabel = NewLabel(HeaderInput1, "TimeIncrementLabel", "time increment");
    TimeIncrementEdit = NewLineEdit(HeaderInput1, "TimeIncrementEdit");
    SampleNumberEdit = NewLineEdit(HeaderInput1, "SampleNumberEdit");
    StartTimeLabel = NewLabel(HeaderInput1, "StartTimeLabel", "start time");
    StartTimeEdit = NewLineEdit(HeaderInput1, "StartTimeEdit");
    TimeDim = NewLabel(HeaderInput1, "TimeDim", "time dimension:");
    // The byte is the micro sign in the program's ANSI text and has to be converted for Qt.
    // "distance-dim." stands for the unit of DistDimBox and is replaced by it in
    // ConvertTextToInput; the empty item allows no unit.
    TimeDimBox = newCombo(HeaderInput1, "TimeDimBox", {"ps", "ns", AnsiToQString("\xB5s"), "ms", "distance-dim.", ""});
    timeGrid->addWidget(TimeIncrementLabel, 0, 0);
    timeGrid->addWidget(TimeIncrementEdit, 0, 1);
    timeGrid->addWidget(NewLabel(HeaderInput1, "SampleNumberLabel", "samples:"), 0, 2);
    timeGrid->addWidget(SampleNumberEdit, 0, 3);
    timeGrid->addWidget(StartTimeLabel, 1, 0);
    timeGrid->addWidget(StartTimeEdit, 1, 1);
    timeGrid->addWidget(TimeDim, 1, 2);
    timeGrid->addWidget(TimeDimBox, 1, 3);

    auto* shot = NewGroupBox(this, "ShotGeometry", "shot geometry");
    auto* shotGrid = new QGridLayout(shot);
    SRDistanceLabel = NewLabel(shot, "SRDistanceLabel", "shot-receiver distance:");
    SRDistanceEdit = NewLineEdit(shot, "SRDistanceEdit");
    ShotPositionLabel = NewLabel(shot, "ShotPositionLabel", "Shot(CMP)-position: ");
    ShotPositionEdit = NewLineEdit(shot, "ShotPositionEdit");
    ShotOffsetLabel = NewLabel(shot, "ShotOffsetLabel", "shot lateral offset: ");
    ShotOffsetEdit = NewLineEdit(shot, "ShotOffsetEdit");
    NominalFrequencyEdit = NewLineEdit(shot, "NominalFrequencyEdit");
    GetNominalFrequency = NewButton(shot, "GetNominalFrequency", "get");
    shotGrid->addWidget(SRDistanceLabel, 0, 0);
    shotGrid->addWidget(SRDistanceEdit, 0, 1);
    shotGrid->addWidget(ShotPositionLabel, 1, 0);
    shotGrid->addWidget(ShotPositionEdit, 1, 1);
    shotGrid->addWidget(ShotOffsetLabel, 2, 0);
    shotGrid->addWidget(ShotOffsetEdit, 2, 1);
    shotGrid->addWidget(NewLabel(shot, "NominalFrequencyLabel", "nominal frequency:"), 3, 0);
    shotGrid->addWidget(NominalFrequencyEdit, 3, 1);
    shotGrid->addWidget(GetNominalFrequency, 3, 2);

    FilenameSpec = NewGroupBox(this, "FilenameSpec", "file name");
    auto* nameLayout = new QHBoxLayout(FilenameSpec);
    FileNameEdit = NewLineEdit(FilenameSpec, "FileNameEdit");
    FileNameFactorEdit = NewLineEdit(FilenameSpec, "FileNameFactorEdit");
    FileNameSpecBox = newCombo(FilenameSpec, "FileNameSpecBox", {"automatic name", "manual input", "original name"});
    nameLayout->addWidget(FileNameEdit);
    nameLayout->addWidget(FileNameFactorEdit);
    nameLayout->addWidget(FileNameSpecBox);
    // Hidden here, yet its fields are filled and read back like the others, so the file name
    // settings of the header survive a SAVE.
    FilenameSpec->setVisible(false);
    FilenameSpec->setEnabled(false);

    auto* info = NewGroupBox(this, "Information", "");
    auto* infoLayout = new QGridLayout(info);
    CommentMemo = new TMemo(info);
    CommentMemo->setObjectName(QStringLiteral("CommentMemo"));
    CommentMemo->setMaximumHeight(60);
    DataTypeBox = newCombo(info, "DataTypeBox", DataTypeItems, false);
    OutputFormatBox = newCombo(info, "OutputFormatBox", OutputFormatItems, false);
    ActDataFormat = NewLabel(info, "ActDataFormat", "actual dataformat: ");
    ScansPerSecondLabel = NewLabel(info, "ScansPerSecondLabel", "scans/s: ");
    MultiChannelNumberLabel = NewLabel(info, "MultiChannelNumberLabel", "channel number: ");
    AcquisitionDate = NewLabel(info, "AcquisitionDate", "acquisition date: ");
    ActFileNameLabel = NewLabel(info, "ActFileNameLabel", "");
    infoLayout->addWidget(NewLabel(info, "CommentLabel", "comment:"), 0, 0);
    infoLayout->addWidget(CommentMemo, 0, 1, 1, 3);
    infoLayout->addWidget(NewLabel(info, "DataTypeLabel", "data type:"), 1, 0);
    infoLayout->addWidget(DataTypeBox, 1, 1);
    infoLayout->addWidget(ActDataFormat, 1, 2, 1, 2);
    infoLayout->addWidget(NewLabel(info, "OutputFormatLabel", "output format:"), 2, 0);
    infoLayout->addWidget(OutputFormatBox, 2, 1);
    SaveDataWithNewFormat = new TSpeedButton(QStringLiteral("SaveDataWithNewFormat"), QStringLiteral("save data"), 0, info);
    SaveDataWithNewFormat->setText(QStringLiteral("save data"));
    BatchSaveDataWithNewFormat =
        new TSpeedButton(QStringLiteral("BatchSaveDataWithNewFormat"), QStringLiteral("batch save data"), 0, info);
    BatchSaveDataWithNewFormat->setText(QStringLiteral("batch save data"));
    infoLayout->addWidget(SaveDataWithNewFormat, 2, 2);
    infoLayout->addWidget(BatchSaveDataWithNewFormat, 2, 3);
    infoLayout->addWidget(ScansPerSecondLabel, 3, 0, 1, 2);
    infoLayout->addWidget(MultiChannelNumberLabel, 3, 2, 1, 2);
    infoLayout->addWidget(AcquisitionDate, 4, 0, 1, 4);
    infoLayout->addWidget(ActFileNameLabel, 5, 0, 1, 4);

    auto* marker = NewGroupBox(this, "MarkerRelocatePanel", "relocate marker");
    auto* markerLayout = new QHBoxLayout(marker);
    CommentMarker = NewCheckBox(marker, "CommentMarker", "comment marker");
    MarkerRelocateEdit = NewLineEdit(marker, "MarkerRelocateEdit", "0");
    MarkerRelocateNumber = NewLineEdit(marker, "MarkerRelocateNumber", "1");
    MarkerRelocate = NewButton(marker, "MarkerRelocate", "relocate");
    markerLayout->addWidget(CommentMarker);
    markerLayout->addWidget(NewLabel(marker, "MarkerRelocatePositionLabel", "position:"));
    markerLayout->addWidget(MarkerRelocateEdit);
    markerLayout->addWidget(NewLabel(marker, "MarkerRelocateNumberLabel", "marker nr.:"));
    markerLayout->addWidget(MarkerRelocateNumber);
    markerLayout->addWidget(MarkerRelocate);

    ControlPanel = NewGroupBox(this, "ControlPanel", "");
    auto* buttons = new QHBoxLayout(ControlPanel);
    SaveFileHeader = NewButton(ControlPanel, "SaveFileHeader", "SAVE");
    Cancel = NewButton(ControlPanel, "Cancel", "CANCEL");
    HelpButton = NewButton(ControlPanel, "HelpButton", "Help");
    ShowTraceHeader = NewButton(ControlPanel, "ShowTraceHeader", "trace header");
    UpdateFileHeaderFromTraceheader = NewButton(ControlPanel, "UpdateFileHeaderFromTraceheader", "update from traceheader");
    GainValues = NewButton(ControlPanel, "GainValues", "gain values");
    Options1SpeedButton = new TSpeedButton(QStringLiteral("Options1SpeedButton"), QStringLiteral("plot options"), 0,
                                           ControlPanel);
    Options1SpeedButton->setText(QStringLiteral("options"));
    for (QWidget* w : std::initializer_list<QWidget*>{SaveFileHeader, Cancel, HelpButton, ShowTraceHeader,
                                                      UpdateFileHeaderFromTraceheader, GainValues, Options1SpeedButton})
        buttons->addWidget(w);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(coordinates);
    auto* right = new QVBoxLayout;
    right->addWidget(HeaderInput1);
    right->addWidget(shot);
    top->addLayout(right);
    layout->addLayout(top);
    layout->addWidget(FilenameSpec);
    layout->addWidget(info);
    layout->addWidget(marker);
    layout->addWidget(ControlPanel);

    // Hiding or disabling a focused edit during a fill can end its editing, and so can a window
    // that goes away. The two tests keep such events from converting a half-filled form or
    // changing the header after CANCEL.
    for (QLineEdit* e : {XStartEdit, XEndEdit, YStartEdit, YEndEdit, ZStartEdit, ZEndEdit})
        connect(e, &QLineEdit::editingFinished, this, OnOwnProfile(this, [this] {
            if (!FFilling && isVisible()) XStartEditExit();
        }));
    connect(TraceIncrementEdit, &QLineEdit::editingFinished, this, OnOwnProfile(this, [this] {
        if (!FFilling && isVisible()) TraceIncrementEditExit();
    }));
    // clicked and activated come from the user, not from setChecked or setCurrentIndex, so these
    // two need no FFilling test; currentTextChanged below also reports texts set by the program.
    connect(FixTraceIncrement, &QCheckBox::clicked, this, OnOwnProfile(this, [this] { FixTraceIncrementClick(); }));
    connect(DataTypeBox, &QComboBox::activated, this, OnOwnProfile(this, [this] { DataTypeBoxChange(); }));
    connect(DistDimBox, &QComboBox::currentTextChanged, this, OnOwnProfile(this, [this] {
        if (!FFilling) DistDimBoxChange();
    }));
    connect(TimeDimBox, &QComboBox::currentTextChanged, this, OnOwnProfile(this, [this] {
        if (!FFilling) TimeDimBoxChange();
    }));
    connect(CommentMemo, &QPlainTextEdit::textChanged, this, OnOwnProfile(this, [this] {
        if (!FFilling) CommentMemoChange();
    }));
    connect(SaveFileHeader, &QPushButton::clicked, this, OnOwnProfile(this, [this] { SaveFileHeaderClick(); }));
    connect(Cancel, &QPushButton::clicked, this, OnOwnProfile(this, [this] { CancelClick(); }));
    connect(HelpButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { HelpButtonClick(); }));
    connect(ShowTraceHeader, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ShowTraceHeaderClick(); }));
    connect(UpdateFileHeaderFromTraceheader, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { UpdateFileHeaderFromTraceheaderClick(); }));
    connect(GainValues, &QPushButton::clicked, this, OnOwnProfile(this, [this] { GainValuesClick(); }));
    connect(GetNominalFrequency, &QPushButton::clicked, this, OnOwnProfile(this, [this] { GetNominalFrequencyClick(); }));
    connect(MarkerRelocate, &QPushButton::clicked, this, OnOwnProfile(this, [this] { MarkerRelocateClick(); }));
    SaveDataWithNewFormat->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { SaveDataWithNewFormatClick(); });
    BatchSaveDataWithNewFormat->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { BatchSaveDataWithNewFormatClick(); });
    Options1SpeedButton->OnClick = OnOwnProfile(this, [this](TSpeedButton*) { Options1SpeedButtonClick(); });
    // The window shows the header of its window's file: when that window loads another file, it
    // shows that file's header, and its actions act on that file.
    FollowWindowFile(this, [this] {
        FormActivate();
        return true;
    });
}

void TFileHeader::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

void TFileHeader::keyPressEvent(QKeyEvent* event)
{
    // QDialog would answer Escape by closing without CancelClick, and the edited values would stay
    // in the header variables.
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(27);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFileHeader::FormKeyPress(int key)
{
    if (key == 27) CancelClick();
}

void TFileHeader::FormActivate()
{
    // The flags stay false through the fill below, because FFilling mutes the handlers that set
    // them; afterwards they record changes made in the open window.
    DistanceDimensionChanged = false;
    TimeDimensionChanged = false;
    std::string name = SecondParameterFilePath;
    const QFontMetrics metrics(ActFileNameLabel->font());
    // A path wider than the window keeps its drive and file name: "C:/survey/area/line1.dat"
    // becomes "C:/.../LINE1.DAT", and one without a drive letter begins with "/.../".
    if (metrics.horizontalAdvance(AnsiToQString(name)) > width()) {
        const std::string file = std::filesystem::path(name).filename().string();
        const std::string root = name.size() > 1 && name[1] == ':' ? name.substr(0, 1) + ":" : "";
        name = root + "/.../" + UpperCaseAscii(file);
    }
    ActFileNameLabel->setText(AnsiToQString(name));
    FillFormFromHeader();
    // Taken after the fill: this is the record of the shown pair that WriteOverShownPair passes on
    // with the next write.
    FDocument.Take(SlotFileName[1]);
}

// The last lambda reloads the shown file's header from disk and fills the form with it, so texts
// typed and not yet written are lost when it runs. A false result means that the caller must not
// go on as if its write had happened.
bool TFileHeader::WriteOverShownPair(const std::function<bool()>& write)
{
    return WriteOverReadPair(FDocument, "its header is shown again", write, [this] {
        ReadHeaderOfDataFile(SlotFileName[1]);
        // The profile number as well, which a header read for the plot leaves as it was.
        ReadParameterFileProfileNumber(DataFilePairRule(SlotFileName[1]), ProfileNumber);
        FormActivate();
    });
}

// Sets captions and tool tips to their defaults first, because the last data type may have changed
// them, then applies the present type and fills in the values. It is more than display: types 1,
// 2, 5, 6 and 7 also set ProfileDirection and ProfileConstantAxis, whose boxes are hidden.
void TFileHeader::FillFormFromHeader()
{
    FFilling = true;
    // The layout of the data type, which also fixes the axes of some types.
    TimeIncrementLabel->setText(QStringLiteral("time increment"));
    StartTimeLabel->setText(QStringLiteral("start time"));
    HeaderInput1->setTitle(QStringLiteral("time specification"));
    ShotPositionLabel->setText(QStringLiteral("Shot(CMP)-position: "));
    ShotOffsetLabel->setText(QStringLiteral("shot lateral offset: "));
    TimeDim->setVisible(true);
    TimeDimBox->setVisible(true);
    SRDistanceEdit->setEnabled(true);
    SRDistanceLabel->setEnabled(true);
    XStartEdit->setToolTip(QStringLiteral("enter the start coordinate in x-direction"));
    YStartEdit->setToolTip(QStringLiteral("enter the start coordinate in y-direction"));
    YEndEdit->setToolTip(QStringLiteral("enter the end coordinate in y-direction"));
    ShotPositionEdit->setToolTip(QStringLiteral("enter the shot position along the line"));
    ShotOffsetEdit->setToolTip(QStringLiteral("enter the offset of the shot"));

    const std::array<QLabel*, 6> labels = {XStartLabel, XEndLabel, YStartLabel, YEndLabel, ZStartLabel, ZEndLabel};
    const std::array<QLineEdit*, 6> edits = {XStartEdit, XEndEdit, YStartEdit, YEndEdit, ZStartEdit, ZEndEdit};
    const std::array<const char*, 6> plain = {"XStart:", "XEnd:", "YStart:", "YEnd:", "ZStart:", "ZEnd:"};
    // Row captions by data type; null hides the row.
    std::array<const char*, 6> rows = plain;
    bool boxes = true;
    const char* third = "Z";
    // The entries of rows belong, in order, to XStart, XEnd, YStart, YEnd, ZStart and ZEnd. Type 0
    // falls to default and keeps all six captions and the axis boxes.
    switch (DataType) {
    // The receivers lie along x, so YStart serves as their lateral offset. The hidden YEnd is made
    // equal to it in ConvertTextToInput.
    case 1:
        rows = {"rec.start", "rec.end", "lat.offset", nullptr, nullptr, nullptr};
        boxes = false, third = "";
        ProfileDirection = "X", ProfileConstantAxis = "Y";
        break;
    case 2:
        rows = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
        boxes = false, third = "";
        ProfileDirection = "X", ProfileConstantAxis = "Y";
        break;
    // The end rows are hidden, but their values pass through the form unchanged unless a
    // calculation alters them.
    case 3: rows = {"XStart:", nullptr, "YStart:", nullptr, "ZStart:", nullptr}; break;
    // The samples of a timeslice run along y: TimeIncrement and StartTime hold the y step and y
    // start, and the time unit is hidden because it follows the distance unit.
    case 4:
        rows = {"XStart:", "XEnd:", nullptr, nullptr, "ZStart:", "ZEnd:"};
        TimeIncrementLabel->setText(QStringLiteral("y-increment"));
        StartTimeLabel->setText(QStringLiteral("y-start"));
        HeaderInput1->setTitle(QStringLiteral("y-specification"));
        TimeDim->setVisible(false);
        TimeDimBox->setVisible(false);
        break;
    // The line runs down the borehole along y, so XStart holds the receivers' offset and YStart to
    // YEnd their positions. The shot fields swap their usual sense: ShotPosition is the offset,
    // ShotOffset the position in the borehole.
    case 5:
    case 6:
        rows = {"offset", nullptr, "rec.start", "rec.end", nullptr, nullptr};
        boxes = false, third = "";
        ShotPositionLabel->setText(QStringLiteral("shot offset: "));
        ShotOffsetLabel->setText(QStringLiteral("shot position: "));
        XStartEdit->setToolTip(QStringLiteral("enter the offset of the receivers"));
        YStartEdit->setToolTip(QStringLiteral("enter the coordinate within the borehole of the first receiver"));
        YEndEdit->setToolTip(QStringLiteral("enter the coordinate of the last receiver"));
        ShotPositionEdit->setToolTip(QStringLiteral("enter the offset of the shot"));
        ShotOffsetEdit->setToolTip(QStringLiteral("enter the position of the shot within the borehole"));
        SRDistanceEdit->setEnabled(false);
        SRDistanceLabel->setEnabled(false);
        ProfileDirection = "Y", ProfileConstantAxis = "X";
        break;
    // As for 5 and 6 but along z; the shot-receiver distance stays open to input here, and
    // ValidateHeaderInput does not test the range of this type.
    case 7:
        rows = {"offset", nullptr, nullptr, nullptr, "rec.start", "rec.end"};
        boxes = false, third = "";
        ShotPositionLabel->setText(QStringLiteral("shot offset: "));
        ShotOffsetLabel->setText(QStringLiteral("shot position: "));
        ProfileDirection = "Z", ProfileConstantAxis = "X";
        break;
    default: break;
    }
    // A hidden edit is still filled and still read by ConvertTextToInput, so its text has to
    // remain a valid number.
    for (std::size_t i = 0; i < 6; ++i) {
        labels[i]->setVisible(rows[i] != nullptr);
        edits[i]->setVisible(rows[i] != nullptr);
        if (rows[i]) labels[i]->setText(QString::fromLatin1(rows[i]));
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ProfDirLabel, ProfDirBox, ProfConstLabel, ProfConstBox})
        w->setVisible(boxes);
    // Renamed before setComboText, since a new text for the current item would also replace the
    // shown one. For type 7 this item is blank, so "Z" is not found in the list and is carried by
    // the edit text alone.
    ProfDirBox->setItemText(2, QString::fromLatin1(third));

    // A value as typed, or to single precision: the values come from single fields (19.95, not
    // the 19.9500003 of an end computed from a single increment); the full value stays behind it.
    auto show = [](QLineEdit* edit, double v, int digits) {
        SetEditText(edit, NumberFieldText(v, QStringToAnsi(edit->text()), digits, true));
        // The text is read back from the edit after it is set, because numberOf later compares
        // against exactly what the edit holds.
        edit->setProperty(ShownText, edit->text());
        edit->setProperty(ShownValue, v);
    };
    using Shown = std::pair<QLineEdit*, double>;
    // Ten digits for the variables that ConvertTextToInput stores as read, seven for those it
    // narrows to float.
    for (const auto& [edit, v] : {Shown{XStartEdit, XStart}, Shown{XEndEdit, XEnd}, Shown{YStartEdit, YStart},
                                  Shown{YEndEdit, YEnd}, Shown{ZStartEdit, ZStart}, Shown{ZEndEdit, ZEnd},
                                  Shown{StartTimeEdit, StartTime}})
        show(edit, v, 10);
    for (const auto& [edit, v] : {Shown{TraceIncrementEdit, TraceIncrement}, Shown{LineIncrementEdit, LineIncrement},
                                  Shown{TimeIncrementEdit, TimeIncrement}, Shown{SRDistanceEdit, ShotReceiverDistance},
                                  Shown{ShotPositionEdit, ShotPosition}, Shown{ShotOffsetEdit, ShotOffset},
                                  Shown{NominalFrequencyEdit, NominalFrequency}, Shown{FileNameFactorEdit, FileNameFactor}})
        show(edit, v, 7);
    SetEditText(NumberEdit, std::to_string(ProfileNumber));
    SetEditText(TraceNumberEdit, std::to_string(NumberOfTraces));
    SetEditText(SampleNumberEdit, std::to_string(SamplesPerTrace));
    setComboText(ProfDirBox, ProfileDirection);
    setComboText(ProfConstBox, ProfileConstantAxis);
    setComboText(DistDimBox, DistanceDimension);
    setComboText(TimeDimBox, TimeDimension);
    SetEditText(FileNameEdit, HeaderFileName);
    setComboText(FileNameSpecBox, FileNameSpecification);
    // CommentLines is used from index 1: pieces 1 to 6 join to the first memo line and 7 to 12 to
    // the second, the reverse of the split in ConvertTextToInput.
    std::string first, second;
    for (int k = 1; k <= 6; ++k) first += CommentLines[static_cast<std::size_t>(k)];
    for (int k = 7; k <= 12; ++k) second += CommentLines[static_cast<std::size_t>(k)];
    CommentMemo->ClearLines();
    CommentMemo->AddLine(first);
    CommentMemo->AddLine(second);
    if (DataType >= 0 && DataType < DataTypeBox->count()) DataTypeBox->setCurrentIndex(DataType);
    OutputFormatBox->setCurrentIndex(OutputItemOfSampleFormat(SampleFormat));
    ActDataFormat->setText(QStringLiteral("actual dataformat: ") + OutputFormatBox->currentText());
    ScansPerSecondLabel->setText(QString::fromStdString("scans/s: " + fixedText(ScansPerSecond, 5)));
    MultiChannelNumberLabel->setText(QString::fromStdString("channel number: " + fixedText(ChannelNumber, 2)));
    AcquisitionDate->setText(AnsiToQString("acquisition date: " + ::AcquisitionDate));
    UpdateFileHeaderFromTraceheader->setEnabled(DataType == 1 || DataType == 5 || DataType == 6);
    FixEndCoordinate->setEnabled(FixTraceIncrement->isChecked());
    FFilling = false;
}

// The numbers are parsed and range-checked into v before the first header variable is assigned. A
// false result, whose message has been shown, therefore leaves the header as it was, and callers
// return without filling the form so that the wrong text can be corrected.
bool TFileHeader::ConvertTextToInput()
{
    struct Values {
        double xs, xe, ys, ye, zs, ze, number, lineInc, factor, traceInc, traces, timeInc, samples, startTime, srd,
            shotPos, shotOff, freq;
    } v{};
    try {
        v.xs = numberOf(XStartEdit, XStartLabel);
        v.xe = numberOf(XEndEdit, XEndLabel);
        v.ys = numberOf(YStartEdit, YStartLabel);
        v.ye = numberOf(YEndEdit, YEndLabel);
        v.zs = numberOf(ZStartEdit, ZStartLabel);
        v.ze = numberOf(ZEndEdit, ZEndLabel);
        v.number = numberOf(NumberEdit, nullptr);
        v.lineInc = numberOf(LineIncrementEdit, nullptr);
        v.factor = numberOf(FileNameFactorEdit, nullptr);
        v.traceInc = numberOf(TraceIncrementEdit, nullptr);
        v.traces = numberOf(TraceNumberEdit, nullptr);
        v.timeInc = numberOf(TimeIncrementEdit, TimeIncrementLabel);
        v.samples = numberOf(SampleNumberEdit, nullptr);
        v.startTime = numberOf(StartTimeEdit, StartTimeLabel);
        v.srd = numberOf(SRDistanceEdit, SRDistanceLabel);
        v.shotPos = numberOf(ShotPositionEdit, ShotPositionLabel);
        v.shotOff = numberOf(ShotOffsetEdit, ShotOffsetLabel);
        v.freq = numberOf(NominalFrequencyEdit, nullptr);
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return false;
    }
    // Counts beyond their variables' range are refused like a text that is no number.
    auto refuse = [](const char* field) {
        ShowErrorOK(std::string("value out of range (") + field + ")");
        return false;
    };
    // Counts are rounded, with halves going to the even neighbour in the default mode: 100.5
    // traces become 100 and 101.5 become 102.
    const double traces = std::nearbyint(v.traces);
    const double samples = std::nearbyint(v.samples);
    const double number = std::nearbyint(v.number);
    // Tested on the double, before the cast, because converting a value outside the integer's
    // range is undefined. The negated form also refuses a NaN, for which both comparisons are
    // false.
    if (!(traces >= -2147483648.0 && traces <= 2147483647.0)) return refuse("TraceNumberEdit");
    if (!(samples >= 0 && samples <= 65535)) return refuse("SampleNumberEdit");
    if (!(number >= -2147483648.0 && number <= 2147483647.0)) return refuse("NumberEdit");

    XStart = v.xs;
    XEnd = v.xe;
    // These types have one x for the receivers and hide XEnd; without this it would keep an end
    // left over from another data type.
    if (DataType == 5 || DataType == 6 || DataType == 7) XEnd = XStart;
    YStart = v.ys;
    YEnd = v.ye;
    if (DataType == 1) YEnd = YStart;
    ZStart = v.zs;
    ZEnd = v.ze;
    if (DataType == 6) ZEnd = 0;
    ProfileNumber = static_cast<int>(number);
    LineIncrement = static_cast<float>(v.lineInc);
    FileNameFactor = static_cast<float>(v.factor);
    TraceIncrement = static_cast<float>(v.traceInc);
    NumberOfTraces = static_cast<int>(traces);
    TimeIncrement = static_cast<float>(v.timeInc);
    SamplesPerTrace = static_cast<std::uint16_t>(samples);
    StartTime = v.startTime;
    ShotReceiverDistance = static_cast<float>(v.srd);
    ShotPosition = static_cast<float>(v.shotPos);
    ShotOffset = static_cast<float>(v.shotOff);
    NominalFrequency = static_cast<float>(v.freq);
    ProfileDirection = str20(comboText(ProfDirBox));
    ProfileConstantAxis = str20(comboText(ProfConstBox));
    DistanceDimension = str20(comboText(DistDimBox));
    const std::string time = comboText(TimeDimBox);
    // Stored as the unit itself: with DistanceDimension "METER" the header gets "METER", not the
    // item's text. DistanceDimension therefore has to be assigned first.
    TimeDimension = time == "distance-dim." ? DistanceDimension : str20(time);
    HeaderFileName = str20(EditText(FileNameEdit));
    FileNameSpecification = str20(comboText(FileNameSpecBox));

    // 120 characters are what six pieces of 20 can hold; the rest of a longer line is cut.
    const std::string first = CommentMemo->Line(0).substr(0, 120);
    const std::string second = CommentMemo->Line(1).substr(0, 120);
    CommentText1 = first;
    CommentText2 = second;
    for (int k = 1; k <= 12; ++k) CommentLines[static_cast<std::size_t>(k)].clear();
    for (int k = 1; k <= 6; ++k) {
        // from runs 0, 20 and so on to 100. A first line of 45 characters fills pieces 1 to 3 with
        // 20, 20 and 5; the size test leaves the others empty and keeps substr from throwing on a
        // start beyond the end.
        const auto from = static_cast<std::size_t>(20 * (k - 1));
        if (from < first.size()) CommentLines[static_cast<std::size_t>(k)] = first.substr(from, 20);
        if (from < second.size()) CommentLines[static_cast<std::size_t>(6 + k)] = second.substr(from, 20);
    }
    // Assigned after the coordinates, so the tests of DataType above still see the type the form
    // was laid out for, and the one below sees the new type. A text not in the list gives -1 and
    // is raised to 0.
    DataType = std::max(0, static_cast<int>(DataTypeItems.indexOf(DataTypeBox->currentText())));
    if (DataType == 4) TimeDimension = DistanceDimension;
    return true;
}

// Tests the header variables, not the texts, so ConvertTextToInput must have run before. A refusal
// shows its message but leaves the variables as they were typed.
void TFileHeader::ValidateHeaderInput(bool& failed)
{
    failed = false;
    if (TraceIncrement <= 0) {
        ShowErrorAbort("traceincrement must not be <= 0");
        failed = true;
        return;
    }
    // Types 2, 3 and 7 pass without the range test, as does a single trace, which has no extent.
    // Two traces whose range starts and ends at 10 are refused.
    const bool checked = DataType == 0 || DataType == 1 || DataType == 4 || DataType == 5 || DataType == 6;
    if (!checked || NumberOfTraces <= 1) return;
    double start = 0, end = 0;
    GetProfileDirectionRange(start, end);
    if (end <= start) {
        ShowErrorAbort("endcoordinate in profile direction must not be smaller than startcoordinate");
        failed = true;
    }
}

void TFileHeader::closeTraceHeaderWindow()
{
    if (TraceHeaderForm && TraceHeaderForm->isVisible()) TraceHeaderForm->close();
}

void TFileHeader::SaveFileHeaderClick()
{
    if (ShowMessageDialog(MessageKind::Confirmation, "you want to save the new fileheader - values", mbOK | mbCancel) !=
        mbOK) {
        // Declining undoes the edits in the header variables, which the exit handlers may have
        // changed already; the window stays open.
        ReadHeaderBack();
        return;
    }
    if (!ConvertTextToInput()) return;
    bool failed = false;
    ValidateHeaderInput(failed);
    if (failed) return;
    if (DistanceDimensionChanged) SetDistanceAxisTitle();
    if (TimeDimensionChanged) SetTimeAxisTitle();
    // WriteParameterFile is given no path, so the shared paths are pointed at the shown header
    // before it runs.
    StepResultParameterFilePath = SecondParameterFilePath;
    ParameterFilePath = SecondParameterFilePath;
    if (DataType == 1 || DataType == 5 || DataType == 6 || DataType == 7)
        SetProfileAxesForDataType(false);
    else if (DataType == 2)
        ResetProfileCoordinates(false);
    // When the write does not happen, the window stays open and neither the adjustment below nor
    // OnHeaderSaved runs.
    if (!WriteOverShownPair([] { return WriteParameterFile(false); })) return;
    AdjustCoordinatesForDataType(true);
    closeTraceHeaderWindow();
    close();
    if (OnHeaderSaved) OnHeaderSaved();
}

// The exit handlers put typed values into the shared variables at once, so discarding an edit
// means loading the header file again; closing the window would not do it.
void TFileHeader::ReadHeaderBack()
{
    ReadParameterFile(1, 1, 0);
    // The profile number as well, which the read for the plot leaves as it was: an edit of it
    // discarded would otherwise be written by the next SAVE.
    if (!ParameterReadFailed) ReadParameterFileProfileNumber(ParameterFilePath, ProfileNumber);
}

void TFileHeader::CancelClick()
{
    ReadHeaderBack();
    closeTraceHeaderWindow();
    close();
}

// Reading the texts first keeps what was typed under the old captions; the fill then lays the form
// out for the new type and shows the converted values.
void TFileHeader::DataTypeBoxChange()
{
    if (ConvertTextToInput()) FillFormFromHeader();
}

// Either the increment or the coordinates have to follow a new coordinate. With the trace
// increment fixed, CheckProfileConstantCoordinates works on the coordinates, told whether the end
// is fixed as well; otherwise the increment is derived from the coordinates. The fill then shows
// whatever the calculation changed.
void TFileHeader::XStartEditExit()
{
    if (!ConvertTextToInput()) return;
    if (FixTraceIncrement->isChecked())
        CheckProfileConstantCoordinates(FixEndCoordinate->isChecked());
    else
        SetTraceIncrementFromCoordinates();
    FillFormFromHeader();
}

// A typed increment is taken as given whether or not FixTraceIncrement is checked, so the
// calculation goes to the coordinates and not through SetTraceIncrementFromCoordinates, which
// would replace it.
void TFileHeader::TraceIncrementEditExit()
{
    if (!ConvertTextToInput()) return;
    CheckProfileConstantCoordinates(FixEndCoordinate->isChecked());
    FillFormFromHeader();
}

void TFileHeader::FixTraceIncrementClick() { FixEndCoordinate->setEnabled(FixTraceIncrement->isChecked()); }

// In a timeslice the vertical axis carries the distance unit as well, so both axis titles are due
// at the next SAVE.
void TFileHeader::DistDimBoxChange()
{
    DistanceDimensionChanged = true;
    if (DataType == 4) TimeDimensionChanged = true;
}

void TFileHeader::TimeDimBoxChange() { TimeDimensionChanged = true; }

void TFileHeader::CommentMemoChange()
{
    // DeleteLine changes the text and would call this handler again from inside the loop; FFilling
    // stops that. Two lines are kept because the header has room for two of 120 characters.
    FFilling = true;
    while (CommentMemo->LineCount() > 2) CommentMemo->DeleteLine(2);
    FFilling = false;
}

void TFileHeader::GainValuesClick()
{
    auto* gains = new TGainValuesMenu(this);
    ExecModalDialog(gains);
    delete gains;
}

void TFileHeader::HelpButtonClick() { ShowHelpFor(this, QStringLiteral("Where things are")); }

// The trace-header window works with the header variables, so the typed values enter them first
// and a bad text stops the opening. The file name is set before FormShow; the form itself is
// created once and used again.
void TFileHeader::ShowTraceHeaderClick()
{
    if (!ConvertTextToInput()) return;
    TraceHeaderFormFile = SlotFileName[1];
    if (!TraceHeaderForm) TraceHeaderForm = new TTraceHeaderForm;
    ShowDialogFor(TraceHeaderForm, this);
    TraceHeaderForm->FormShow();
}

void TFileHeader::Options1SpeedButtonClick()
{
    Options1SpeedButton->SetDown(false);
    // PlotOptions is one shared window: while it is visible, opening it is refused here rather
    // than attaching it to this form.
    if (!PlotOptions) return;
    if (PlotOptions->isVisible()) {
        ShowNotice("plot options menu already open - please close it");
        return;
    }
    if (!ConvertTextToInput()) return;
    ShowDialogFor(PlotOptions, this);
    PlotOptions->FormShow(this);
}

// The estimate goes straight into NominalFrequency, and only its edit is refreshed, so that other
// typed and unconverted texts stay. The other three results are not used here.
void TFileHeader::GetNominalFrequencyClick()
{
    float maxAbs = 0, meanAbs = 0;
    int period = 0;
    EstimateNominalFrequency(SlotFileName[1], NominalFrequency, maxAbs, period, meanAbs);
    SetEditText(NominalFrequencyEdit, GeneralNumberText(NominalFrequency, 7));
}

void TFileHeader::UpdateFileHeaderFromTraceheaderClick()
{
    if (ShowMessageDialog(MessageKind::Confirmation,
                          "you want to update your fileheader coordinates using the traceheader coordinates",
                          mbOK | mbCancel) != mbOK)
        return;
    // Starts as true because WriteOverShownPair may return without running the lambda; the form is
    // then not filled from here.
    bool failed = true;
    WriteOverShownPair([&] {
        UpdateFileHeaderFromTraceHeaders(SlotFileName[1], failed);
        return !failed;
    });
    if (!failed) FillFormFromHeader();
}

void TFileHeader::MarkerRelocateClick()
{
    double position = 0;
    int marker = 1;
    const std::string positionText = EditText(MarkerRelocateEdit);
    const std::string markerText = EditText(MarkerRelocateNumber);
    try {
        // An incomplete text keeps the defaults, position 0 and marker 1, while a text that is
        // complete but no number is refused with a message.
        if (!IsIncompleteNumberText(positionText)) position = SafeStrToFloat(positionText);
        if (!IsIncompleteNumberText(markerText)) StrToIntVar(markerText, marker);
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return;
    }
    // The markers are searched in the traces of the pair whose header the window shows.
    if (!WriteOverShownPair([&] {
            RelocateProfileToMarker(SlotFileName[1], CommentMarker->isChecked(), position, marker);
            return true;
        }))
        return;
    FillFormFromHeader();
}

bool TFileHeader::SaveDataWithNewFormatOf(const std::string& fileName)
{
    // The leading :: selects the free function; the plain name is the button of this class. The
    // label follows only a completed save, and the target format comes from the box, not from
    // SampleFormat.
    if (!::SaveDataWithNewFormat(fileName, SampleFormatOfOutputItem(OutputFormatBox->currentIndex()))) return false;
    ActDataFormat->setText(QStringLiteral("actual dataformat: ") + OutputFormatBox->currentText());
    return true;
}

void TFileHeader::SaveDataWithNewFormatClick()
{
    SaveDataWithNewFormat->SetDown(false);
    if (ShowMessageDialog(MessageKind::Confirmation, "you want to save the data using a new dataformat",
                          mbOK | mbCancel) != mbOK)
        return;
    // The header is written with the data: only values that SAVE accepts, never one it has just
    // refused (a trace increment of 0 would make the file refuse every drawing).
    if (!ConvertTextToInput()) return;
    bool failed = false;
    ValidateHeaderInput(failed);
    if (failed) return;
    // The question is settled before WriteOverShownPair, so no write is under way while the dialog
    // waits. An empty text means that there is nothing to ask.
    const std::string question = NarrowedPositionsQuestion(
        SlotFileName[1], SampleFormatOfOutputItem(OutputFormatBox->currentIndex()), comboText(OutputFormatBox));
    if (!question.empty() && ShowMessageDialog(MessageKind::Confirmation, question, mbYes | mbNo) != mbYes) return;
    WriteOverShownPair([this] { return SaveDataWithNewFormatOf(SlotFileName[1]); });
}

// Reads the file's own header into the shared variables, so the caller has to restore those of the
// shown file. A pair that cannot be read counts as No and is skipped; a file with nothing to ask
// about counts as Yes.
MessageButton TFileHeader::NarrowingAnswerFor(const std::string& fileName)
{
    std::string question;
    {
        // The header and the trace headers judged are one commit's pair.
        const PairReadScope pair(fileName);
        if (!PairReadTaken(pair) || !ReadHeaderOfDataFile(fileName)) return mbNo;
        pair.betweenHeaderAndData();
        question = NarrowedPositionsQuestion(fileName, SampleFormatOfOutputItem(OutputFormatBox->currentIndex()),
                                             comboText(OutputFormatBox));
    }
    if (question.empty()) return mbYes;
    return ShowMessageDialog(MessageKind::Confirmation, question, mbYes | mbNo | mbCancel);
}

void TFileHeader::BatchSaveDataWithNewFormatClick()
{
    BatchSaveDataWithNewFormat->SetDown(false);
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMany;
    request.filter = "procdata(*.??t)|*.??t";
    request.initialDirectory = ProjectDirectory + "/rohdata/";
    // The format chosen in the box applies to the whole selection. A file that fails or is
    // answered with No does not stop the rest; Cancel does.
    bool shownRewritten = false;
    for (const std::string& file : ShowFileDialog(request)) {
        // A file whose positions the format would narrow is asked for first: No leaves it as it
        // is, Cancel the files still to come as well.
        const MessageButton narrowing = NarrowingAnswerFor(file);
        if (narrowing == mbCancel) break;
        if (narrowing != mbYes) continue;
        // Each file is rewritten as this program's own write, under its folder's lock: the
        // windows that read the pair before take the pair written as theirs still.
        const bool written = WriteOwnPair(file, [&] {
            // The header read and the data rewritten are one commit's pair.
            const PairReadScope pair(file);
            // The header is read again although NarrowingAnswerFor read it: that read ended before
            // the question, and the file may have changed while the dialog was open.
            if (!PairReadTaken(pair)) return false;
            // A file whose header cannot be read is not rewritten with another file's header.
            if (!ReadHeaderOfDataFile(file)) return false;
            pair.betweenHeaderAndData();
            return SaveDataWithNewFormatOf(file);
        });
        if (written && SameDataFile(file, SlotFileName[1])) shownRewritten = true;
    }
    // The loop may have left another file's header in the shared variables; this brings back the
    // shown file's, also after Cancel or a failed file.
    if (!SlotFileName[1].empty()) ReadHeaderOfDataFile(SlotFileName[1]);
    // The shown file rewritten: the window shows it as it is now.
    if (shownRewritten) FormActivate();
}
