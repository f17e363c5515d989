/*
 * Builds the data import window and keeps its fields, the program-wide import variables and the
 * packed header values in step. Option boxes are mirrored straight into variables as they change,
 * while the header values are gathered from the fields by StoreImportSettings, which throws on
 * input it cannot take. The window has its own packed copy of the header values. FormShow fills
 * that copy, ActOnOwnValues swaps it in for the length of one action and then puts the program's
 * values back, and FormClose saves it a last time. A running conversion blocks closing, because it
 * reads the same settings.
 */
#include "import/ui/DataImportForm.h"

#include "state/HeaderFile.h"
#include "base/ImportNames.h"
#include "base/ProcessingHistory.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "state/HeaderTitles.h"
#include "display/DataShowState.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "display/ui/PlotOptionsForm.h"
#include "display/ui/UserGuide.h"
#include "import/ConversionDriver.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/headers/HeaderFields.h"
#include "platform/AnsiText.h"
#include "platform/ChoiceTexts.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "display/ui/WindowProfile.h"
#include "base/LastImport.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Controls hold Unicode text and the program's variables hold ANSI text. This helper and the two
// Text overloads below convert between them, so a value read from a box compares equal to the
// program's own item names.
QString Q(const std::string& text) { return AnsiToQString(text); }
std::string Text(const QLineEdit* edit) { return QStringToAnsi(edit->text()); }
std::string Text(const QComboBox* box) { return QStringToAnsi(box->currentText()); }

QStringList Items(const std::vector<std::string>& items)
{
    QStringList list;
    for (const std::string& item : items) list << Q(item);
    return list;
}

// Controls of the window are made with their name (objectName) and design-time state.
template <typename W> W* Named(W* widget, const char* name)
{
    // Handing the widget back with its own type lets one expression create, name and assign a
    // control.
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// An item box; an editable one takes typed texts that are no item.
QComboBox* MakeCombo(const char* name, const std::vector<std::string>& items, QWidget* parent, bool editable = true)
{
    auto* box = Named(new QComboBox(parent), name);
    // Set before any connection is made: a box that is not editable has no line edit, and
    // ConnectControls reaches for the line edit of the editable ones.
    box->setEditable(editable);
    // By default Return in an editable box appends the typed text to its list. That would let a
    // typed text pass for an item and would make the list differ from the item table that
    // ItemIndexOf searches.
    box->setInsertPolicy(QComboBox::NoInsert);
    // Filling an empty box selects its first item. The index variables that ConnectControls sets
    // to 0 rely on this start state.
    box->addItems(Items(items));
    return box;
}

// Rows of a group: a caption label and its field, or one control over both columns.
struct GroupRows {
    // The grid is installed on the group and belongs to it, so the helper itself may go out of
    // scope once the rows are added.
    explicit GroupRows(QGroupBox* group) : grid(new QGridLayout(group)) { grid->setVerticalSpacing(2); }
    void add(QWidget* label, QWidget* field)
    {
        // Both calls use the same row, and the counter moves on with the second one. Starting at
        // row 0, a label goes to (0, 0), its field to (0, 1), and the next add works on row 1.
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row++, 1);
    }
    // The span of 1 row and 2 columns keeps a lone control from widening the label column for the
    // rows around it.
    void add(QWidget* whole) { grid->addWidget(whole, row++, 0, 1, 2); }
    QGridLayout* grid;
    int row = 0;
};

// Keeps a program-wide variable equal to the state of the box that it stands for.
void Mirror(QCheckBox* box, bool& variable)
{
    // The variable takes the box's state at once, because toggled reports later changes alone. The
    // lambda holds a reference, so the variable must outlive the box; with the box as context the
    // connection ends when the box is destroyed. The link runs one way: writing the variable
    // elsewhere does not move the box.
    variable = box->isChecked();
    QObject::connect(box, &QCheckBox::toggled, box, [&variable](bool checked) { variable = checked; });
}

void Mirror(QLineEdit* edit, std::string& variable)
{
    variable = Text(edit);
    // textChanged also comes for texts set by code, so a setText on a mirrored field reaches the
    // variable just as typing does.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [&variable](const QString& text) { variable = QStringToAnsi(text); });
}

// Keeps the number of an edit's text in a program-wide variable: `otherwise` while the text is
// no number (an empty one included).
void MirrorNumber(QLineEdit* edit, double& variable, double otherwise)
{
    // The lambda refers to the variable but copies `otherwise`, since it is called long after this
    // function has returned.
    const auto take = [&variable, otherwise](const std::string& text) {
        variable = otherwise;
        // The second assignment puts `otherwise` back whatever a failed parse left in the
        // variable. With `otherwise` 0.0, the text "2" gives 2, while "2x" or an empty text gives
        // 0.0 and not the number that stood there before.
        if (!TryTextToFloat(text, DecimalSeparator, variable)) variable = otherwise;
    };
    take(Text(edit));
    QObject::connect(edit, &QLineEdit::textChanged, edit, [take](const QString& text) { take(QStringToAnsi(text)); });
}

// A handler on a change the user makes: choosing an item or typing into the box.
template <typename Handler> void OnUserChange(QComboBox* box, Handler handler)
{
    // activated and textEdited come from the user's actions and not from setCurrentIndex or
    // setCurrentText. Code can therefore fill a box without setting off its handler, which would
    // otherwise store half-filled fields. The handler of an editable box runs at each keystroke,
    // so it must cope with unfinished texts.
    QObject::connect(box, &QComboBox::activated, box, [handler](int) { handler(); });
    if (box->isEditable()) QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [handler] { handler(); });
}

double FieldValue(const QLineEdit* edit) { return SafeStrToFloat(Text(edit)); }

} // namespace

TDataImport::TDataImport(QWidget* owner) : QDialog(owner, Qt::Window)
{
    setObjectName(QStringLiteral("DataImportForm"));
    setWindowTitle(QStringLiteral("Zozozor dataimport"));
    setModal(false);
    CreateControls();
    ConnectControls();
    // Comes last because it sets boxes with setChecked and expects the mirrored variables to
    // follow, which needs the connections made just before.
    FormCreate();
}

// Each control is made as a child of its group or of the window, so Qt deletes it together with
// the window. Within a group the rows appear in the order of the add calls, not in the order of
// creation. The braces around each GroupRows merely end the helper's scope; the layout stays with
// the group.
void TDataImport::CreateControls()
{
    // --- Fileheader-coordinates ---
    Coordinates = NewGroupBox(this, "Coordinates", "Fileheader-coordinates");
    DistDim = NewLabel(Coordinates, "DistDim", "DistanceDimen.");
    DistDimBox = MakeCombo("DistDimBox", DistanceDimensionItems, Coordinates);
    DataTypeLabel = NewLabel(Coordinates, "DataTypeLabel", "data type");
    DataTypeBox = MakeCombo("DataTypeBox", DataTypeItems, Coordinates);
    ProfDir = NewLabel(Coordinates, "ProfDir", "ProfileDirection");
    ProfDirBox = MakeCombo("ProfDirBox", AxisItems, Coordinates);
    ProfConst = NewLabel(Coordinates, "ProfConst", "ProfileConstant");
    ProfConstBox = MakeCombo("ProfConstBox", AxisItems, Coordinates);
    XStart = NewLabel(Coordinates, "XStart", "XStart:");
    XStartEdit = NewLineEdit(Coordinates, "XStartEdit");
    XEnd = NewLabel(Coordinates, "XEnd", "XEnd:");
    XEndEdit = NewLineEdit(Coordinates, "XEndEdit");
    YStart = NewLabel(Coordinates, "YStart", "YStart:");
    YStartEdit = NewLineEdit(Coordinates, "YStartEdit");
    YEnd = NewLabel(Coordinates, "YEnd", "YEnd:");
    YEndEdit = NewLineEdit(Coordinates, "YEndEdit");
    ZStart = NewLabel(Coordinates, "ZStart", "ZStart:");
    ZStartEdit = NewLineEdit(Coordinates, "ZStartEdit");
    ZEnd = NewLabel(Coordinates, "ZEnd", "ZEnd:");
    ZEndEdit = NewLineEdit(Coordinates, "ZEndEdit");
    NumberLabel = NewLabel(Coordinates, "NumberLabel", "number:");
    NumberEdit = NewLineEdit(Coordinates, "NumberEdit");
    CarriedCoordinatesLabel = NewLabel(Coordinates, "CarriedCoordinatesLabel", "");
    CarriedCoordinatesLabel->setWordWrap(true);
    CarriedCoordinatesLabel->setToolTip(
        QStringLiteral("values that the next conversion takes, not entered for its files: from the import template "
                       "(MESSROH.PAR), from an entry for an earlier import or from the end of the last parallel line"));
    // The line keeps its place while empty, so that the fields below it never move.
    CarriedCoordinatesLabel->setMinimumHeight(CarriedCoordinatesLabel->fontMetrics().height());
    {
        GroupRows rows(Coordinates);
        rows.add(DistDim, DistDimBox);
        rows.add(DataTypeLabel, DataTypeBox);
        rows.add(ProfDir, ProfDirBox);
        rows.add(ProfConst, ProfConstBox);
        rows.add(XStart, XStartEdit);
        rows.add(XEnd, XEndEdit);
        rows.add(YStart, YStartEdit);
        rows.add(YEnd, YEndEdit);
        rows.add(ZStart, ZStartEdit);
        rows.add(ZEnd, ZEndEdit);
        rows.add(NumberLabel, NumberEdit);
        rows.add(CarriedCoordinatesLabel);
    }

    // --- input format ---
    FormatSpecification = NewGroupBox(this, "FormatSpecification", "format specification");
    InputFormatLabel = NewLabel(FormatSpecification, "InputFormatLabel", "input format:");
    InputFormatBox = MakeCombo("InputFormatBox", ImportFormatItems, FormatSpecification);
    // The list of input formats is long, so more of it is shown at once before it has to scroll.
    InputFormatBox->setMaxVisibleItems(24);
    OutputFormatLabel = NewLabel(FormatSpecification, "OutputFormatLabel", "output format:");
    OutputFormatBox = MakeCombo("OutputFormatBox", OutputFormatItems, FormatSpecification);
    InputScalingLabel = NewLabel(FormatSpecification, "InputScalingLabel", "scaling:");
    InputScalingEdit = NewLineEdit(FormatSpecification, "InputScalingEdit");
    {
        GroupRows rows(FormatSpecification);
        rows.add(InputFormatLabel, InputFormatBox);
        rows.add(OutputFormatLabel, OutputFormatBox);
        rows.add(InputScalingLabel, InputScalingEdit);
    }

    // --- ControlOptions ---
    SpecialInput = NewGroupBox(this, "SpecialInput", "ControlOptions");
    ControlFormatBoolean = NewCheckBox(SpecialInput, "ControlFormatBoolean", "control format", true);
    ReadTraceInc = NewCheckBox(SpecialInput, "ReadTraceInc", "read traceincr.", true);
    FixEndCoordinate = NewCheckBox(SpecialInput, "FixEndCoordinate", "fix endcoord.");
    ReadCoordinates = NewCheckBox(SpecialInput, "ReadCoordinates", "read coordinates");
    ReadStartTimeBoolean = NewCheckBox(SpecialInput, "ReadStartTimeBoolean", "read starttime");
    ManualSampleNumber = NewCheckBox(SpecialInput, "ManualSampleNumber", "man. samplenr.");
    UseSweepLengthInsteadSampleNumber =
        NewCheckBox(SpecialInput, "UseSweepLengthInsteadSampleNumber", "use sweeplength");
    ReadMarkerEvent = NewCheckBox(SpecialInput, "ReadMarkerEvent", "read marker");
    SwapBytesBoolean = NewCheckBox(SpecialInput, "SwapBytesBoolean", "swap bytes");
    IEEEBoolean = NewCheckBox(SpecialInput, "IEEEBoolean", "IBM", true);
    UnsignedBoolean = NewCheckBox(SpecialInput, "UnsignedBoolean", "unsigned");
    SwapHeader = NewCheckBox(SpecialInput, "SwapHeader", "swap header");
    ReadFileHeader = NewCheckBox(SpecialInput, "ReadFileHeader", "read fileheader", true);
    // An explicit hide holds when the window is shown later. The hidden box keeps its checked
    // state, and that state still reaches ReadFileHeaderChecked through its mirror.
    ReadFileHeader->hide();
    ReadTraceHeader = NewCheckBox(SpecialInput, "ReadTraceHeader", "read traceheader", true);
    TimeIncrementInPs = NewCheckBox(SpecialInput, "TimeIncrementInPs", "ps/ns timeincr.");
    SEGYCoordinates = NewGroupBox(SpecialInput, "SEGYCoordinates", "");
    CoordSecInDegree = NewCheckBox(SEGYCoordinates, "CoordSecInDegree", "coord. in degree");
    IgnoreCoordinateScaler = NewCheckBox(SEGYCoordinates, "IgnoreCoordinateScaler", "ignore scaler");
    UnsignedCoordinates = NewCheckBox(SEGYCoordinates, "UnsignedCoordinates", "unsigned");
    SEGYIgnoreGroupCoord = NewCheckBox(SEGYCoordinates, "SEGYIgnoreGroupCoord", "ignore group");
    {
        // This group is itself one row of SpecialInput and needs a layout of its own; a plain
        // column does, since its four boxes have no labels beside them.
        auto* column = new QVBoxLayout(SEGYCoordinates);
        column->setSpacing(0);
        for (QWidget* w : {CoordSecInDegree, IgnoreCoordinateScaler, UnsignedCoordinates, SEGYIgnoreGroupCoord})
            column->addWidget(w);
    }
    MinMarkerLabel = NewLabel(SpecialInput, "MinMarkerLabel", "min.marker: ");
    MinMarkerEdit = NewLineEdit(SpecialInput, "MinMarkerEdit");
    MaxMarkerLabel = NewLabel(SpecialInput, "MaxMarkerLabel", "max.marker: ");
    MaxMarkerEdit = NewLineEdit(SpecialInput, "MaxMarkerEdit");
    Ignore32BitWheelMarker = NewCheckBox(SpecialInput, "Ignore32BitWheelMarker", "no 32bit-systemmarker", true);
    SEGYDataFormatLabel = NewLabel(SpecialInput, "SEGYDataFormatLabel", "format");
    // Not editable, so the box's index names a list item and can be stored directly as
    // SEGYDataFormatIndex.
    SEGYDataFormat = MakeCombo("SEGYDataFormat", SEGYDataFormatItems, SpecialInput, false);
    {
        GroupRows rows(SpecialInput);
        for (QWidget* w : std::initializer_list<QWidget*>{
                 ControlFormatBoolean, ReadTraceInc, FixEndCoordinate, ReadCoordinates, ReadStartTimeBoolean,
                 ManualSampleNumber, UseSweepLengthInsteadSampleNumber, ReadMarkerEvent, SwapBytesBoolean, IEEEBoolean,
                 UnsignedBoolean, SwapHeader, ReadFileHeader, ReadTraceHeader, TimeIncrementInPs, SEGYCoordinates})
            rows.add(w);
        rows.add(MinMarkerLabel, MinMarkerEdit);
        rows.add(MaxMarkerLabel, MaxMarkerEdit);
        rows.add(Ignore32BitWheelMarker);
        rows.add(SEGYDataFormatLabel, SEGYDataFormat);
        // After the last add, row is the number of the first unused row. Giving that empty row the
        // stretch collects spare height below the controls instead of spreading them apart.
        rows.grid->setRowStretch(rows.row, 1);
    }

    // --- output file naming ---
    FilenameSpec = NewGroupBox(this, "FilenameSpec", "filename specification");
    FileNameSpecLabel = NewLabel(FilenameSpec, "FileNameSpecLabel", "specification:");
    FileNameSpecBox = MakeCombo("FileNameSpecBox", FileNameSpecItems, FilenameSpec);
    FileNameLabel = NewLabel(FilenameSpec, "FileNameLabel", "filename:");
    FileNameEdit = NewLineEdit(FilenameSpec, "FileNameEdit");
    FileNameFactorLabel = NewLabel(FilenameSpec, "FileNameFactorLabel", "filename factor:");
    FileNameFactorEdit = NewLineEdit(FilenameSpec, "FileNameFactorEdit");
    {
        GroupRows rows(FilenameSpec);
        rows.add(FileNameSpecLabel, FileNameSpecBox);
        rows.add(FileNameLabel, FileNameEdit);
        rows.add(FileNameFactorLabel, FileNameFactorEdit);
    }

    // --- time and comment ---
    HeaderInput = NewGroupBox(this, "HeaderInput", "Time and comment specification");
    TimeDim = NewLabel(HeaderInput, "TimeDim", "TimeDimension");
    TimeDimBox = MakeCombo("TimeDimBox", TimeDimensionItems, HeaderInput);
    SampleNumberLabel = NewLabel(HeaderInput, "SampleNumberLabel", "sample number:");
    SampleNumberEdit = NewLineEdit(HeaderInput, "SampleNumberEdit");
    TimeIncrementLabel = NewLabel(HeaderInput, "TimeIncrementLabel", "time increment: ");
    TimeIncrementEdit = NewLineEdit(HeaderInput, "TimeIncrementEdit");
    TimeResamplingLabel = NewLabel(HeaderInput, "TimeResamplingLabel", "time resampling:");
    TimeResamplingEdit = Named(new QSpinBox(HeaderInput), "TimeResamplingEdit");
    // The range has to hold before the value is set, as a spin box clamps its value. Its lower end
    // of 1 keeps the resampling factor from becoming 0 or negative through this box.
    TimeResamplingEdit->setRange(1, 10);
    TimeResamplingEdit->setValue(1);
    TimeRangeLabel = NewLabel(HeaderInput, "TimeRangeLabel", "time range: ");
    FileHeaderLabel = NewLabel(HeaderInput, "FileHeaderLabel", "file header: ");
    FileHeaderEdit = NewLineEdit(HeaderInput, "FileHeaderEdit");
    TraceHeaderLabel = NewLabel(HeaderInput, "TraceHeaderLabel", "trace header: ");
    TraceHeaderEdit = NewLineEdit(HeaderInput, "TraceHeaderEdit");
    CommentMemo = Named(new TMemo(HeaderInput), "CommentMemo");
    CommentMemo->setMaximumHeight(48);
    {
        GroupRows rows(HeaderInput);
        rows.add(TimeDim, TimeDimBox);
        rows.add(SampleNumberLabel, SampleNumberEdit);
        rows.add(TimeIncrementLabel, TimeIncrementEdit);
        rows.add(TimeResamplingLabel, TimeResamplingEdit);
        rows.add(TimeRangeLabel);
        rows.add(FileHeaderLabel, FileHeaderEdit);
        rows.add(TraceHeaderLabel, TraceHeaderEdit);
        rows.add(CommentMemo);
    }

    // --- ConversionMode ---
    ConversionMode = NewGroupBox(this, "ConversionMode", "ConversionMode");
    ConvSequLabel = NewLabel(ConversionMode, "ConvSequLabel", "conversion sequence");
    ConvSequBox = MakeCombo("ConvSequBox", ConversionSequenceItems, ConversionMode);
    MaxTracesLineLabel = NewLabel(ConversionMode, "MaxTracesLineLabel", "max.traces/file:");
    MaxTracesLineEdit = NewLineEdit(ConversionMode, "MaxTracesLineEdit");
    LineDistanceLabel = NewLabel(ConversionMode, "LineDistanceLabel", "line distance:");
    LineDistanceEdit = NewLineEdit(ConversionMode, "LineDistanceEdit");
    TraceNrPer2DLineLabel = NewLabel(ConversionMode, "TraceNrPer2DLineLabel", "tracenr./2D-line:");
    TraceNrPer2DLineEdit = NewLineEdit(ConversionMode, "TraceNrPer2DLineEdit");
    TraceIncrementLabel = NewLabel(ConversionMode, "TraceIncrementLabel", "trace incr.:");
    TraceIncrementEdit = NewLineEdit(ConversionMode, "TraceIncrementEdit");
    Meandering = NewCheckBox(ConversionMode, "Meandering", "meandering");
    CheckTraceLength = NewCheckBox(ConversionMode, "CheckTraceLength", "check tracelength");
    MoveReceivers = NewCheckBox(ConversionMode, "MoveReceivers", "move receivers", true);
    MoveShots = NewCheckBox(ConversionMode, "MoveShots", "move shots", true);
    {
        GroupRows rows(ConversionMode);
        rows.add(ConvSequLabel, ConvSequBox);
        rows.add(MaxTracesLineLabel, MaxTracesLineEdit);
        rows.add(LineDistanceLabel, LineDistanceEdit);
        rows.add(TraceNrPer2DLineLabel, TraceNrPer2DLineEdit);
        rows.add(TraceIncrementLabel, TraceIncrementEdit);
        rows.add(Meandering, CheckTraceLength);
        rows.add(MoveReceivers, MoveShots);
    }

    // --- update traceheaders/gps coordinates ---
    UpdateTraceHeaderGroupBox = NewGroupBox(this, "UpdateTraceHeaderGroupBox", "update traceheaders/gps coordinates");
    UpdateTraceheadersImportDir = NewCheckBox(UpdateTraceHeaderGroupBox, "UpdateTraceheadersImportDir", "use data folder");
    GPSReadFromoneSingleFile = NewCheckBox(UpdateTraceHeaderGroupBox, "GPSReadFromoneSingleFile", "read from one file");
    UpdateTraceHeadersLabel = NewLabel(UpdateTraceHeaderGroupBox, "UpdateTraceHeadersLabel", "update traceheaders:");
    UpdateTraceHeaders = MakeCombo("UpdateTraceHeaders", UpdateTraceHeadersItems, UpdateTraceHeaderGroupBox);
    PositionFileFolderLabel = NewLabel(UpdateTraceHeaderGroupBox, "PositionFileFolderLabel", "");
    PositionFileFolderLabel->setWordWrap(true);
    ConsiderBlankGPSLines = NewCheckBox(UpdateTraceHeaderGroupBox, "ConsiderBlankGPSLines", "consider blank lines");
    GPSLatitudeCoordinate = Named(new TRadioGroup(QStringLiteral("1.original coord."), {"x-coord", "y-coord"},
                                                  UpdateTraceHeaderGroupBox, 2),
                                  "GPSLatitudeCoordinate");
    GPSLatitudeCoordinate->SetItemIndex(0);
    NoDegreeConversion = NewCheckBox(UpdateTraceHeaderGroupBox, "NoDegreeConversion", "NMEA-string no degree");
    UTMConversionLabel = NewLabel(UpdateTraceHeaderGroupBox, "UTMConversionLabel", "utm-conversion:");
    UTMConversion = MakeCombo("UTMConversion", UTMConversionItems, UpdateTraceHeaderGroupBox, false);
    UTMLatitudeCoordinate = Named(
        new TRadioGroup(QStringLiteral("latitude"), {"x-coord", "y-coord"}, UpdateTraceHeaderGroupBox, 2),
        "UTMLatitudeCoordinate");
    // Both radio groups start at their first item, matching the two index variables that
    // ConnectControls sets to 0.
    UTMLatitudeCoordinate->SetItemIndex(0);
    CalculateDistancies = NewCheckBox(UpdateTraceHeaderGroupBox, "CalculateDistancies", "calculate distancies");
    OffsetOnXPostition = NewCheckBox(UpdateTraceHeaderGroupBox, "OffsetOnXPostition", "offset -> x");
    CorrectForOffset = NewCheckBox(UpdateTraceHeaderGroupBox, "CorrectForOffset", "correct for offset ");
    {
        GroupRows rows(UpdateTraceHeaderGroupBox);
        rows.add(UpdateTraceheadersImportDir, GPSReadFromoneSingleFile);
        rows.add(UpdateTraceHeadersLabel, UpdateTraceHeaders);
        rows.add(PositionFileFolderLabel);
        rows.add(ConsiderBlankGPSLines, NoDegreeConversion);
        rows.add(GPSLatitudeCoordinate);
        rows.add(UTMConversionLabel, UTMConversion);
        rows.add(UTMLatitudeCoordinate);
        rows.add(CalculateDistancies, OffsetOnXPostition);
        rows.add(CorrectForOffset);
    }

    // --- ControlPanel ---
    ControlPanel = NewGroupBox(this, "ControlPanel", "ControlPanel");
    StartConversion = new TSpeedButton(QStringLiteral("StartConversion"), QString(), 1, ControlPanel);
    StartConversion->setText(QStringLiteral("Convert to Quodax"));
    StartConversion->setToolButtonStyle(Qt::ToolButtonTextOnly);
    StartConversion->setAutoRaise(false);
    ApplyProcessingFlow = NewCheckBox(ControlPanel, "ApplyProcessingFlow", "apply processing flow");
    CheckExistingFilesButton = NewCheckBox(ControlPanel, "CheckExistingFilesButton", "CheckExistingFiles", true);
    CheckDataForNANValues = NewCheckBox(ControlPanel, "CheckDataForNANValues", "check data for NAN");
    PrimaryFile = Named(new QRadioButton(QStringLiteral("PrimaryFile"), ControlPanel), "PrimaryFile");
    SecondaryFile = Named(new QRadioButton(QStringLiteral("SecondaryFile"), ControlPanel), "SecondaryFile");
    EndButton = Named(new QPushButton(QStringLiteral("Exit"), ControlPanel), "EndButton");
    Help = Named(new QPushButton(QStringLiteral("Help"), ControlPanel), "Help");
    Options1SpeedButton =
        new TSpeedButton(QStringLiteral("Options1SpeedButton"), QStringLiteral("enter plot options"), 0, ControlPanel);
    Options1SpeedButton->setText(QStringLiteral("options"));
    HeaderInfo = Named(new QPushButton(QStringLiteral("Header Info"), ControlPanel), "HeaderInfo");
    HeaderInfo->hide();
    HeaderInfo->setEnabled(false);
    {
        GroupRows rows(ControlPanel);
        rows.add(StartConversion);
        rows.add(ApplyProcessingFlow);
        rows.add(CheckExistingFilesButton);
        rows.add(CheckDataForNANValues);
        rows.add(PrimaryFile, SecondaryFile);
        rows.add(EndButton, Help);
        rows.add(Options1SpeedButton, HeaderInfo);
    }

    // The groups in three columns.
    auto* columns = new QHBoxLayout(this);
    // The lambda captures the outer layout by pointer, and each call appends one column to the
    // right. A group's place in the window thus depends on these calls alone and not on where it
    // was created above.
    const auto column = [columns](std::initializer_list<QWidget*> groups) {
        auto* layout = new QVBoxLayout;
        for (QWidget* g : groups) layout->addWidget(g);
        // The stretch takes the spare height at the foot, so the groups of a shorter column stay
        // at the top beside a taller one.
        layout->addStretch(1);
        columns->addLayout(layout);
    };
    column({Coordinates, FormatSpecification, FilenameSpec});
    column({SpecialInput, ConversionMode});
    column({HeaderInput, UpdateTraceHeaderGroupBox, ControlPanel});

    // The report list lies over the window while it is shown.
    ListBox1 = Named(new QListWidget(this), "ListBox1");
    ListBox1->setFont(QFont(QStringLiteral("Monospace")));
    ExitListBox1 = Named(new QPushButton(QStringLiteral("close"), this), "ExitListBox1");
    SaveListBox1 = Named(new QPushButton(QStringLiteral("save as"), this), "SaveListBox1");
    Memo1 = Named(new TMemo(this), "Memo1");
    // Hidden explicitly, as they would otherwise appear together with the window when it is first
    // shown.
    for (QWidget* w : std::initializer_list<QWidget*>{ListBox1, ExitListBox1, SaveListBox1, Memo1}) w->hide();

    // Return in a field finishes the field; it presses no button of the window.
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

// The mirrors are connected first. Qt calls slots in the order of their connection, so a handler
// connected further down to the same signal already finds the mirrored variable up to date.
void TDataImport::ConnectControls()
{
    // Option boxes that the conversion and the readers read directly.
    Mirror(ReadTraceHeader, ReadTraceHeaderChecked);
    Mirror(ReadFileHeader, ReadFileHeaderChecked);
    Mirror(ReadMarkerEvent, ReadMarkerEventChecked);
    Mirror(FixEndCoordinate, FixEndCoordinateChecked);
    Mirror(TimeIncrementInPs, TimeIncrementInPsChecked);
    // This box feeds two variables, here and in the next line, so a click changes both together.
    Mirror(UseSweepLengthInsteadSampleNumber, UseSweepLengthChecked);
    Mirror(UseSweepLengthInsteadSampleNumber, IdsReadTimesFromFileChecked);
    Mirror(ManualSampleNumber, ManualSampleNumberChecked);
    Mirror(IEEEBoolean, IEEEBooleanChecked);
    Mirror(UnsignedBoolean, UnsignedBooleanChecked);
    Mirror(CoordSecInDegree, CoordSecInDegreeChecked);
    Mirror(IgnoreCoordinateScaler, IgnoreCoordinateScalerChecked);
    Mirror(UnsignedCoordinates, UnsignedCoordinatesChecked);
    Mirror(SEGYIgnoreGroupCoord, SEGYIgnoreGroupCoordChecked);
    Mirror(Ignore32BitWheelMarker, Ignore32BitWheelMarkerChecked);
    Mirror(Meandering, MeanderingChecked);
    Mirror(CheckTraceLength, CheckTraceLengthChecked);
    Mirror(MoveReceivers, MoveReceiversChecked);
    Mirror(MoveShots, MoveShotsChecked);
    Mirror(CheckDataForNANValues, CheckDataForNANValuesChecked);
    Mirror(ApplyProcessingFlow, ApplyProcessingFlowChecked);
    Mirror(UpdateTraceheadersImportDir, UpdateTraceheadersImportDirChecked);
    Mirror(OffsetOnXPostition, OffsetOnXPostitionChecked);
    Mirror(NoDegreeConversion, NoDegreeConversionChecked);
    Mirror(ConsiderBlankGPSLines, ConsiderBlankGPSLinesChecked);
    Mirror(GPSReadFromoneSingleFile, GPSReadFromoneSingleFileChecked);
    Mirror(CorrectForOffset, CorrectForOffsetChecked);
    Mirror(CalculateDistancies, CalculateDistanciesChecked);
    // The minimum field is mirrored three times: as text, as the coordinate scaler and as the
    // baseline position. Which of them counts depends on the input format, so whatever writes this
    // field changes all three.
    Mirror(MinMarkerEdit, MinMarkerEditText);
    Mirror(MaxMarkerEdit, MaxMarkerEditText);
    MirrorNumber(MinMarkerEdit, SegyCoordinateScalar, 0.0);
    MirrorNumber(MaxMarkerEdit, SegyElevationScalar, 0.0);
    // NaN marks that no position is given, where 0.0 would be a usable number. An empty field
    // therefore leaves SegyCoordinateScalar at 0.0 and BaselinePosition at NaN, while "2" gives 2
    // in both.
    MirrorNumber(MinMarkerEdit, BaselinePosition, std::numeric_limits<double>::quiet_NaN());
    // currentIndexChanged reports later changes alone, so the variable first gets the index that
    // the box already shows. The index and factor variables below are prepared in the same way.
    SEGYDataFormatIndex = 0;
    connect(SEGYDataFormat, &QComboBox::currentIndexChanged, this, [](int i) { SEGYDataFormatIndex = i; });
    TimeResamplingFactor = 1;
    connect(TimeResamplingEdit, &QSpinBox::valueChanged, this, [](int v) { TimeResamplingFactor = v; });
    UTMConversionIndex = 0;
    connect(UTMConversion, &QComboBox::currentIndexChanged, this, [](int i) { UTMConversionIndex = i; });
    UpdateTraceHeadersIndex = 0;
    // This box is editable, so the index is looked up from its text: a typed item name counts like
    // a chosen one, whereas the box's own index need not follow the typing.
    connect(UpdateTraceHeaders, &QComboBox::currentTextChanged, this,
            [](const QString& text) { UpdateTraceHeadersIndex = ItemIndexOf(UpdateTraceHeadersItems, QStringToAnsi(text)); });
    GPSLatitudeCoordinateIndex = 0;
    connect(GPSLatitudeCoordinate, &TRadioGroup::ItemIndexChanged, this, [](int i) { GPSLatitudeCoordinateIndex = i; });
    UTMLatitudeCoordinateIndex = 0;
    connect(UTMLatitudeCoordinate, &TRadioGroup::ItemIndexChanged, this, [](int i) { UTMLatitudeCoordinateIndex = i; });

    // The "IBM" box and the output format count as the user's once he has set them.
    connect(IEEEBoolean, &QCheckBox::clicked, this, [] { IEEEBooleanSetByUser = true; });
    // Picking the format the box shows is a choice too.
    connect(OutputFormatBox, &QComboBox::activated, this, [] { OutputFormatChosenByUser = true; });
    connect(OutputFormatBox, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // Code that writes to this box must raise FShowingSettings around the write, as
        // StoreImportSettings does; otherwise its own text would be taken for the user's choice.
        if (!FShowingSettings) OutputFormatChosenByUser = true;
        // The last text that was a real list item is remembered. StoreImportSettings falls back on
        // it when the box holds a name that is not in the list.
        if (const std::string name = QStringToAnsi(text); ItemIndexOf(OutputFormatItems, name) >= 0)
            FListedOutputFormat = name;
    });
    // Coordinates typed for the files of the next conversion.
    const std::array<QLineEdit*, 6> coordinateEdits = {XStartEdit, XEndEdit, YStartEdit, YEndEdit, ZStartEdit, ZEndEdit};
    for (std::size_t i = 0; i < coordinateEdits.size(); ++i)
        connect(coordinateEdits[i], &QLineEdit::textEdited, this, [this, i] {
            FCoordinateEntered[i] = true;
            ShowCarriedCoordinates();
        });

    // Handlers of the user's changes.
    OnUserChange(InputFormatBox, [this] { InputFormatBoxChange(); });
    OnUserChange(ConvSequBox, [this] { ConvSequBoxChange(); });
    OnUserChange(DataTypeBox, [this] { DataTypeBoxChange(); });
    // A naming mode or a name typed into the box counts once the user has finished typing it,
    // so that the first letters of a mode are not taken for a name.
    connect(FileNameSpecBox, &QComboBox::activated, this, [this] { FileNameSpecBoxChange(); });
    connect(FileNameSpecBox->lineEdit(), &QLineEdit::editingFinished, this, [this] { CommitTypedFileNameSpec(); });
    OnUserChange(DistDimBox, [this] { DistDimBoxChange(); });
    OnUserChange(ProfDirBox, [this] { ProfDirBoxChange(); });
    OnUserChange(ProfConstBox, [this] { ProfConstBoxChange(); });
    OnUserChange(TimeDimBox, [this] { TimeDimBoxChange(); });
    // The proposal runs as a separate action on the window's own values, after the handler has
    // dealt with the new choice.
    OnUserChange(UpdateTraceHeaders, [this] {
        UpdateTraceHeadersChange();
        ActOnOwnValues([this] { ProposePositionsOutputFormat(""); });
    });
    OnUserChange(UTMConversion, [this] {
        UTMConversionChange();
        ActOnOwnValues([this] { ProposePositionsOutputFormat(""); });
    });
    for (QCheckBox* box : {UpdateTraceheadersImportDir, GPSReadFromoneSingleFile})
        connect(box, &QCheckBox::toggled, this, [this] { ShowPositionFileFolder(); });
    // These three fields react to textChanged and so also to texts set by code.
    // FileNameSpecBoxChange uses this to pass a typed name on to ImportOutputName.
    connect(FileNameEdit, &QLineEdit::textChanged, this, [this] { FileNameEditChange(); });
    connect(TimeIncrementEdit, &QLineEdit::textChanged, this, [this] { TimeIncrementEditChange(); });
    connect(SampleNumberEdit, &QLineEdit::textChanged, this, [this] { SampleNumberEditChange(); });
    connect(ManualSampleNumber, &QCheckBox::clicked, this, [this] { ManualSampleNumberClick(); });
    connect(ReadTraceInc, &QCheckBox::clicked, this, [this] { ReadTraceIncClick(); });
    // The handler runs first because it may switch off ReadTraceInc; the proposal then sees the
    // settled pair of options.
    connect(ReadCoordinates, &QCheckBox::clicked, this, [this] {
        ReadCoordinatesClick();
        ActOnOwnValues([this] { ProposePositionsOutputFormat(""); });
    });
    connect(SwapBytesBoolean, &QCheckBox::clicked, this, [this] { SwapBytesBooleanClick(); });
    connect(ReadFileHeader, &QCheckBox::clicked, this, [this] { ReadFileHeaderClick(); });
    connect(IgnoreCoordinateScaler, &QCheckBox::clicked, this, [this] { IgnoreCoordinateScalerClick(); });
    connect(UTMLatitudeCoordinate, &TRadioGroup::ItemIndexChanged, this, [this] { UTMLatitudeCoordinateClick(); });
    connect(PrimaryFile, &QRadioButton::clicked, this, [this] { PrimaryFileClick(PrimaryFile); });
    connect(SecondaryFile, &QRadioButton::clicked, this, [this] { PrimaryFileClick(SecondaryFile); });
    Options1SpeedButton->OnClick = [this](TSpeedButton*) { Options1SpeedButtonClick(); };
    StartConversion->OnClick = [this](TSpeedButton*) { StartConversionClick(); };
    connect(Help, &QPushButton::clicked, this, [this] { HelpClick(); });
    connect(EndButton, &QPushButton::clicked, this, [this] { EndButtonClick(); });
    connect(ExitListBox1, &QPushButton::clicked, this, [this] { ExitListBox1Click(); });
    connect(SaveListBox1, &QPushButton::clicked, this, [this] { SaveListBox1Click(); });
}

// --- Storing the settings ---------------------------------------------------------------

void TDataImport::UpdateTimeRange()
{
    // Both fields are read together, and a text that is still incomplete leaves the earlier value
    // in force. The label is written in either case, from whatever pair of values then holds. With
    // an increment of 0.5 and 512 samples the range is 256.
    const std::string increment = Text(TimeIncrementEdit);
    const std::string samples = Text(SampleNumberEdit);
    if (!IsIncompleteNumberText(increment)) TimeIncrement = static_cast<float>(SafeStrToFloat(increment));
    if (!IsIncompleteNumberText(samples))
        SamplesPerTrace = static_cast<std::uint16_t>(std::clamp(RoundToInt32(SafeStrToFloat(samples)), 0, MaxSamplesPerTrace));
    // The product is formed in double, so that it is not rounded to float before it is turned into
    // text.
    TimeRangeLabel->setText(Q("timerange: " + ImportNumberText(double(SamplesPerTrace) * TimeIncrement, 7)));
}

void TDataImport::StoreImportSettings()
{
    // 1. Coordinates; their meaning follows the data type.
    ::XStart = FieldValue(XStartEdit);
    // DataType here is still the type from the last store, because the box is read in step 4. For
    // type 2 the first field also serves as the trace increment, so one entry fills both
    // variables.
    if (DataType == 2) TraceIncrement = static_cast<float>(::XStart);
    ::XEnd = FieldValue(XEndEdit);
    // For these types the profile has no extent in x, so the end follows the start whatever the
    // end field holds. The rules for type 1 in y and for type 6 in z work likewise.
    if (DataType == 5 || DataType == 6) ::XEnd = ::XStart;
    ::YStart = FieldValue(YStartEdit);
    ::YEnd = FieldValue(YEndEdit);
    if (DataType == 1) ::YEnd = ::YStart;
    ::ZStart = FieldValue(ZStartEdit);
    ::ZEnd = FieldValue(ZEndEdit);
    if (DataType == 6) ::ZEnd = 0.0;
    ProfileNumber = RoundToInt32(FieldValue(NumberEdit));
    LineIncrement = static_cast<float>(FieldValue(LineDistanceEdit));

    // The SEG-Y scalers typed instead of the files' own must be numbers.
    if (IgnoreCoordinateScalerChecked)
        for (QLineEdit* edit : {MinMarkerEdit, MaxMarkerEdit}) {
            double scalar = 0.0;
            const std::string text = Text(edit);
            if (!text.empty() && !TryTextToFloat(text, DecimalSeparator, scalar))
                throw ConversionError("'" + text + "' is not a valid floating point value");
        }

    // 2. Header sizes of the FREE formats, time increment and sample number.
    StrToIntVar(Text(FileHeaderEdit), FileHeaderSize);
    StrToIntVar(Text(TraceHeaderEdit), TraceHeaderSize);
    UpdateTimeRange();

    // 3. The conversion's numbers.
    if (!IsIncompleteNumberText(Text(TraceIncrementEdit))) TraceIncrement3D = static_cast<float>(FieldValue(TraceIncrementEdit));
    if (!IsIncompleteNumberText(Text(TraceNrPer2DLineEdit))) TracesPer2DLine = RoundToInt32(FieldValue(TraceNrPer2DLineEdit));
    ImportAmplitudeFactor = static_cast<float>(FieldValue(InputScalingEdit));
    FileNameFactor = static_cast<float>(FieldValue(FileNameFactorEdit));
    MaxTracesPerFile = RoundToInt32(FieldValue(MaxTracesLineEdit));
    // The limit is enforced after the number is read: the user is told, the value is cut down, and
    // the window is laid out again from the reduced value. An entry equal to the limit passes
    // without a notice.
    if (MaxTracesPerFile > ImportTraceLimit) {
        ShowNotice(" max.scans/file is restricted to " + std::to_string(ImportTraceLimit));
        MaxTracesPerFile = ImportTraceLimit;
        LayoutImportOptions();
    }

    // 4. Data type and output sample format.
    DataType = DataTypeOfText(Text(DataTypeBox));
    // The type is derived from the full text, while the stored name is cut to Str20Length
    // characters. Deriving it from the cut name could miss a longer item.
    DataTypeText = Text(DataTypeBox).substr(0, Str20Length);
    // A name typed that is no format of the list is refused, naming it, also where the window
    // goes on and shows another in its place: the output format stays as it was.
    if (const std::string typed = Text(OutputFormatBox); ItemIndexOf(OutputFormatItems, typed) >= 0) {
        SampleFormat = SampleFormatOfText(typed);
    } else {
        // The fallback is the last listed name the box has shown. If there has been none, it is
        // the item that belongs to the current SampleFormat, so `kept` is a listed name in both
        // cases.
        const std::string kept = !FListedOutputFormat.empty()
                                     ? FListedOutputFormat
                                     : OutputFormatItems[static_cast<std::size_t>(OutputFormatItemOf(SampleFormat))];
        SampleFormat = SampleFormatOfText(kept);
        ShowErrorOK(UnlistedChoiceText(typed, "output format") + " - the output format stays \"" + kept + "\"");
        // The flag keeps the handler on the box's text from booking this correction as the user's
        // choice of output format. It is lowered straight after, so that the next real edit counts
        // again.
        FShowingSettings = true;
        OutputFormatBox->setCurrentText(Q(kept));
        FShowingSettings = false;
    }

    // 5. Options.
    ReadTraceIncFlag = ReadTraceInc->isChecked();
    ReadStartTimeFlag = ReadStartTimeBoolean->isChecked();
    ReadCoordinatesFlag = ReadCoordinates->isChecked();
    // One box supplies SwapBytes, StackRateFlag and IxcFileFlag, so the three are equal after each
    // store.
    SwapBytes = SwapBytesBoolean->isChecked();
    SwapHeaderFlag = SwapHeader->isChecked();
    ControlFormatFlag = ControlFormatBoolean->isChecked();
    StackRateFlag = SwapBytesBoolean->isChecked();
    IxcFileFlag = SwapBytesBoolean->isChecked();
    CheckExistingFiles = CheckExistingFilesButton->isChecked();
    // The two defaults outlive the window: FormCreate starts the next window from them.
    DefaultSwapBytes = SwapBytes;
    DefaultReadStartTime = ReadStartTimeFlag;
    ApplyProcessingFlowChecked = ApplyProcessingFlow->isChecked();

    // 6. The marker range, when the two fields show it: for other formats they hold other
    // values (UTSI's distance marker, the MALA baseline position, the SEG-Y scalers).
    if (FMarkerFieldsShowRange) {
        // An empty field leaves its limit as it was. Other entries are clamped before narrowing,
        // so -5 is stored as 0 and 70000 as 65535.
        const auto marker = [](const QLineEdit* edit, std::uint16_t& value) {
            if (Text(edit).empty()) return;
            value = static_cast<std::uint16_t>(std::clamp(RoundToInt32(FieldValue(edit)), 0, 65535));
        };
        marker(MinMarkerEdit, MarkerRangeLow);
        marker(MaxMarkerEdit, MarkerRangeHigh);
    }

    // 7. Comment.
    ImportCommentLine1 = CommentMemo->Line(0);
    ImportCommentLine2 = CommentMemo->Line(1);
    SetHeaderCommentLines(ImportCommentLine1, ImportCommentLine2);

    // 8. Output name.
    if (FileNameEdit->isEnabled()) ImportOutputName = Text(FileNameEdit);
}

bool TDataImport::StoreOrReport()
{
    // Turns a ConversionError into a message and a false result, which the handlers use to stop
    // before they lay out the window. Values stored before the error stay stored, and exceptions
    // of other types pass through.
    try {
        StoreImportSettings();
        return true;
    } catch (const ConversionError& error) {
        ShowErrorOK(error.what());
        return false;
    }
}

// --- Handlers ---------------------------------------------------------------------------

void TDataImport::InputFormatBoxChange()
{
    ActOnOwnValues([this] {
        // The new name is set before anything else, because the steps below take no format
        // argument and have to find it in the variable. If the store then fails, the new format
        // stays selected but its defaults are not applied.
        ImportInputFormat = Text(InputFormatBox).substr(0, Str20Length);
        if (!StoreOrReport()) return;
        // What the last recording chose for its output is not the next format's.
        ForgetProposedOutputFormat();
        DefaultScaleForOriginalFormat();
        SetFormatOptions();
        SetFormatDefaults();
        // Must follow ForgetProposedOutputFormat, which would otherwise wipe out the proposal just
        // made for the new format.
        ProposeOutputFormat("");
        LayoutImportOptions();
        ChooseSegyLatitudeLayout();
    });
}

void TDataImport::ConvSequBoxChange()
{
    ActOnOwnValues([this] {
        // The sequence is stored before the layout, so that the layout can follow it. The name is
        // cut to the stored length like the other names of this window.
        ConversionSequence = Text(ConvSequBox).substr(0, Str20Length);
        if (!StoreOrReport()) return;
        LayoutImportOptions();
        // The comparison stands first, so the question appears for this sequence alone. Any answer
        // other than Yes leaves the option as it is.
        if (ConversionSequence == "geometry file" &&
            ShowMessageDialog(MessageKind::Confirmation, "option read trace increment will be deactivated - ok?",
                              mbYes | mbNo) == mbYes) {
            ReadTraceInc->setChecked(false);
            // setChecked does not emit clicked, so the handler is called by hand; without it
            // FixEndCoordinate would stay enabled although no trace increment is read.
            ReadTraceIncClick();
        }
    });
}

void TDataImport::DataTypeBoxChange()
{
    ActOnOwnValues([this] {
        // Laying out the window comes after a successful store, as the store is what puts the
        // newly chosen type into DataType.
        if (StoreOrReport()) LayoutImportOptions();
    });
}

// A change of this box needs the same two steps as a new data type, storing and laying out, so the
// handler is shared.
void TDataImport::ManualSampleNumberClick() { DataTypeBoxChange(); }

void TDataImport::FileNameSpecBoxChange()
{
    ActOnOwnValues([this] {
        const std::string text = Text(FileNameSpecBox);
        // A listed text is a naming mode. The mode is set first, then the fields are stored and
        // the layout follows the new mode.
        if (ItemIndexOf(FileNameSpecItems, text) >= 0) {
            FileNameSpecification = text;
            if (StoreOrReport()) LayoutImportOptions();
            return;
        }
        // A typed name: the output is named by hand.
        FileNameSpecification = "manual input";
        // Setting the text also stores the name, since FileNameEditChange listens to textChanged.
        // Typing "line7" thus gives the mode "manual input" and the output name "line7". If the
        // field already holds that name no signal comes, but then the variable has it too.
        FileNameEdit->setText(Q(text));
    });
}

void TDataImport::CommitTypedFileNameSpec()
{
    // editingFinished also comes when the focus leaves the box without an edit. The comparison
    // keeps that from storing and laying out again for a mode already in force.
    if (Text(FileNameSpecBox) != FileNameSpecification) FileNameSpecBoxChange();
}

void TDataImport::FileNameEditChange() { ImportOutputName = Text(FileNameEdit); }

void TDataImport::DistDimBoxChange()
{
    ActOnOwnValues([this] {
        DistanceDimension = Text(DistDimBox).substr(0, Str20Length);
        // The axis title depends on the unit, so it is rebuilt after the new unit is stored.
        SetDistanceAxisTitle();
    });
}

void TDataImport::ProfDirBoxChange()
{
    ActOnOwnValues([this] { ProfileDirection = Text(ProfDirBox).substr(0, Str20Length); });
}

void TDataImport::ProfConstBoxChange()
{
    ActOnOwnValues([this] { ProfileConstantAxis = Text(ProfConstBox).substr(0, Str20Length); });
}

void TDataImport::TimeDimBoxChange()
{
    ActOnOwnValues([this] {
        const std::string text = Text(TimeDimBox);
        // This item stands for whatever the distance unit is now, and its value is copied at this
        // moment: with the distance unit "METER" the time unit becomes "METER" as well. A later
        // change in DistDimBox does not reach TimeDimension from here.
        TimeDimension = text == "distance-dim." ? DistanceDimension : text.substr(0, Str20Length);
        SetTimeAxisTitle();
    });
}

void TDataImport::TimeIncrementEditChange()
{
    ActOnOwnValues([this] {
        // While this switch is off, code can fill the two number fields one after the other
        // without a range being computed from a new value and an old one.
        if (!TimeRangeUpdateEnabled) return;
        try {
            UpdateTimeRange();
        } catch (const ConversionError&) {
            // A number being typed; it is reported when the settings are stored.
        }
    });
}

// UpdateTimeRange reads both fields, so it makes no difference which of the two has changed.
void TDataImport::SampleNumberEditChange() { TimeIncrementEditChange(); }

void TDataImport::ReadTraceIncClick()
{
    // Trace increments and coordinates exclude each other, while both may be off. setChecked emits
    // no clicked, so the two handlers do not call each other in a circle.
    if (ReadTraceInc->isChecked()) ReadCoordinates->setChecked(false);
    // Fixing the end coordinate goes with trace increments read from the file, so its box is
    // locked without them. Its checked state is kept for later.
    FixEndCoordinate->setEnabled(ReadTraceInc->isChecked());
}

void TDataImport::ReadCoordinatesClick()
{
    // Switching coordinates off does not bring the trace increment back; the user decides that.
    // Switching them on clears ReadTraceInc and calls its handler by hand, which also locks
    // FixEndCoordinate.
    if (!ReadCoordinates->isChecked()) return;
    ReadTraceInc->setChecked(false);
    ReadTraceIncClick();
}

void TDataImport::SwapBytesBooleanClick()
{
    if (ImportInputFormat == "SEGY" || ImportInputFormat == "SEGY-PRISM")
        IEEEBoolean->setChecked(SwapBytesBoolean->isChecked()); // stays enabled: a little-endian file may hold IBM floats
    else
        IEEEBoolean->setEnabled(SwapBytesBoolean->isChecked());
    // The header's swapping follows each click on the data's swapping, but it can still be set
    // differently afterwards with its own box.
    SwapHeader->setChecked(SwapBytesBoolean->isChecked());
    if (ImportInputFormat == "IDS" && SwapBytesBoolean->isChecked()) ReadCoordinates->setChecked(true);
}

void TDataImport::ReadFileHeaderClick()
{
    if (ImportInputFormat != "SEGY") return;
    const bool read = ReadFileHeader->isChecked();
    // Without a file header the sample format has to come from the user, so its box appears
    // exactly when the header is not read.
    SEGYDataFormat->setVisible(!read);
    SEGYDataFormatLabel->setVisible(!read);
    // The trace headers must then be read. The box is checked before it is hidden, so the user
    // cannot switch off what is now required.
    if (!read) ReadTraceHeader->setChecked(true);
    ReadTraceHeader->setVisible(read);
}

void TDataImport::IgnoreCoordinateScalerClick()
{
    const bool shown = IgnoreCoordinateScaler->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{MinMarkerLabel, MinMarkerEdit, MaxMarkerLabel, MaxMarkerEdit})
        w->setVisible(shown);
    // Each click sets both fields back to 1, also when the box is switched off. The mirrors pass
    // this on, so both scaler variables become 1 and no earlier marker value is left to act as a
    // scaler.
    MinMarkerEdit->setText(QStringLiteral("1"));
    MaxMarkerEdit->setText(QStringLiteral("1"));
}

// Kept in a program-wide variable in addition to the mirrored index; FormShow sets both radio
// groups from it when the window opens again.
void TDataImport::UTMLatitudeCoordinateClick() { LatitudeCoordinateItem = UTMLatitudeCoordinate->ItemIndex(); }

// The slot is 1 for the primary file and 2 otherwise. It is program-wide, so FormCreate can check
// the matching button in a new window.
void TDataImport::PrimaryFileClick(QObject* Sender) { ImportTargetSlot = Sender == PrimaryFile ? 1 : 2; }

void TDataImport::Options1SpeedButtonClick()
{
    ActOnOwnValues([this] {
        // The plot options work on stored values, so the fields are stored first and the dialog
        // stays closed if that fails.
        if (!StoreOrReport() || !PlotOptions) return;
        // The plot options act on the header values of the import, also when they take them
        // over after the focus went to another window.
        PlotOptions->FormShow(this);
        // PlotOptions keeps this callback beyond the present call, so it holds the window through
        // a QPointer, which becomes null when the window is destroyed. An action that arrives
        // after that is dropped instead of reaching a dead window.
        PlotOptions->OwnValuesScope = [window = QPointer<TDataImport>(this)](const std::function<void()>& action) {
            if (window) window->ActOnOwnValues(action);
        };
        ShowDialogFor(PlotOptions, this);
    });
}

void TDataImport::HelpClick() { ShowHelpFor(this, QStringLiteral("Import")); }

// close() goes through closeEvent, so the button has the same effects as the window frame: refused
// while a conversion runs, otherwise stored first.
void TDataImport::EndButtonClick() { close(); }

// --- Form events ------------------------------------------------------------------------

void TDataImport::FormCreate()
{
    // The flags are set first and the boxes are brought in line further down, because the layout
    // and the format cases in between may still depend on the flags or change them.
    ReadTraceIncFlag = true;
    ReadStartTimeFlag = DefaultReadStartTime;
    ReadCoordinatesFlag = false;
    SwapBytes = DefaultSwapBytes;
    StackRateFlag = true;
    IxcFileFlag = false;
    SwapHeaderFlag = false;
    ControlFormatFlag = true;
    CheckExistingFiles = true;
    ApplyProcessingFlowChecked = false;
    // ReadTraceHeader and ReadMarkerEvent are mirrored, so setting the box is enough.
    // ControlFormatFlag has no mirror: the variable is set here, and its box follows from it
    // below.
    if (ImportInputFormat == "SEG2") {
        ControlFormatFlag = false;
        ReadTraceHeader->setChecked(false);
        ReadMarkerEvent->setChecked(true);
    }
    if (ImportInputFormat == "PS3-Sonne") {
        ReadMarkerEvent->setChecked(true);
        ReadStartTimeFlag = true;
    }
    LayoutImportOptions();
    ReadTraceInc->setChecked(ReadTraceIncFlag);
    ReadStartTimeBoolean->setChecked(ReadStartTimeFlag);
    ReadCoordinates->setChecked(ReadCoordinatesFlag);
    SwapBytesBoolean->setChecked(SwapBytes);
    ControlFormatBoolean->setChecked(ControlFormatFlag);
    CheckExistingFilesButton->setChecked(CheckExistingFiles);
    ApplyProcessingFlow->setChecked(ApplyProcessingFlowChecked);
    // Asked after the layout, which may have locked ReadTraceInc; an end coordinate can be fixed
    // when that option is both on and available.
    FixEndCoordinate->setEnabled(ReadTraceIncFlag && ReadTraceInc->isEnabled());
    if (ImportInputFormat == "BGREMR") SwapBytesBoolean->setChecked(StackRateFlag);
    if (ImportInputFormat == "ABEM") ReadCoordinates->setChecked(true);
    (ImportTargetSlot == 2 ? SecondaryFile : PrimaryFile)->setChecked(true);
    SetFormatDefaults();
    // The second layout shows what SetFormatDefaults and the boxes above have changed since the
    // first one.
    LayoutImportOptions();
    SEGYDataFormat->setCurrentIndex(0);
    // Appended behind the items from creation, so the indices of those earlier items, as kept in
    // UTMConversionIndex, do not shift.
    UTMConversion->addItems(Items(UTMConversionSwissItems));
    UpdateTraceHeadersChange();
    adjustSize();
    // Comes after adjustSize, since the report's place is computed from the window's final width
    // and height.
    PlaceReportList();
}

void TDataImport::FormShow()
{
    // The window takes its values into its own header; the program's (the profile of the window
    // that opened it) stays as it was.
    ParameterRecord program;
    // The program's header values, plot settings and header file path are set aside here and put
    // back in the last three statements. Everything in between may overwrite the global values
    // freely.
    PackParameterRecord(program);
    const PlotSettingsCopy programSettings;
    const std::string programHeaderFile = ParameterFilePath;
    RawDataDirectory = ProjectDirectory + "/ROHDATA";
    // The path is borrowed for the loading and restored at the end; RawDataDirectory keeps its new
    // value.
    ParameterFilePath = RawDataDirectory + "/MESSROH.PAR";
    DefaultScaleForOriginalFormat();
    const std::string templateFile = ImportTemplateFile();
    if (!templateFile.empty()) {
        ParameterFilePath = templateFile;
        ReadParameterFile(1, 1, 0);
        // Its line number too: the window's own from now on, like the template's other values.
        ReadParameterFileProfileNumber(templateFile, ProfileNumber);
        TakeOverTemplateOrigin(templateFile);
        // All six coordinates now stem from the template, whatever their earlier source was, and
        // the label under the fields will say so.
        for (std::string& source : FCoordinateSource) source = "the import template " + templateFile;
        ImportCommentLine1.clear();
        ImportCommentLine2.clear();
        ClearProcessingHistory(ProcessingHistory);
        SetDistanceAxisTitle();
        SetTimeAxisTitle();
        HeaderInt460 = 1;
    } else {
        // Without a template the window goes back to the values it held before. With no such
        // values yet, ForgetShownProfile clears what the opener's profile left, so that its
        // coordinates are not taken for entries of this import.
        if (FWindowHeader) {
            UnpackWithNumber(*FWindowHeader);
            if (FWindowSettings) FWindowSettings->Restore();
        } else
            ForgetShownProfile();
        // A first run has no units yet: the window starts from the usual ones.
        if (DefaultUnsetImportUnits()) SetDistanceAxisTitle();
    }
    // Both groups show the one stored latitude item, so they agree each time the window is opened.
    GPSLatitudeCoordinate->SetItemIndex(LatitudeCoordinateItem);
    UTMLatitudeCoordinate->SetItemIndex(LatitudeCoordinateItem);
    LayoutImportOptions();
    // Has to follow the layout: it ends by listing the carried values, and for that it reads the
    // fields' texts and whether they are hidden.
    ForgetEnteredCoordinates();
    // Packs the global values as the window's copy. This must happen before the program's values
    // return in the next lines, or the window would keep the program's header as its own.
    KeepWindowHeader();
    UnpackWithNumber(program);
    programSettings.Restore();
    ParameterFilePath = programHeaderFile;
}

std::string ImportTemplateFile()
{
    // The project's ROHDATA folder; else where the last conversion of the run wrote it (beside
    // its recordings).
    std::vector<std::string> candidates = {ProjectDirectory + "/ROHDATA/MESSROH.PAR"};
    if (!LastImportFolder.empty()) candidates.push_back(LastImportFolder + "/MESSROH.PAR");
    for (const std::string& candidate : candidates) {
        // The resolved path is what gets tested and returned, since it may differ from the
        // candidate's spelling.
        const std::string file = ResolveExistingPath(candidate);
        if (PathExists(file)) return file;
    }
    return {};
}

void TDataImport::KeepWindowHeader()
{
    // A new record is filled and then put in place of the old one, so the stored copy is replaced
    // as a whole. The plot settings are captured at the same moment, because ActOnOwnValues
    // restores the two as a pair.
    auto header = std::make_shared<ParameterRecord>();
    PackParameterRecord(*header);
    FWindowHeader = std::move(header);
    FWindowSettings = std::make_shared<const PlotSettingsCopy>();
}

void TDataImport::ForgetShownProfile()
{
    // Clears the sources together with the values: a source left behind would later be shown for a
    // number that did not come from it.
    for (std::string& source : FCoordinateSource) source.clear();
    for (double* c : {&::XStart, &::XEnd, &::YStart, &::YEnd, &::ZStart, &::ZEnd}) *c = 0.0;
    ClearRecordingValues();
    ImportCommentLine1.clear();
    ImportCommentLine2.clear();
    SetHeaderCommentLines("", "");
    ClearProcessingHistory(ProcessingHistory);
}

void TDataImport::ForgetEnteredCoordinates()
{
    // A value entered for the conversion that ran is the user's for the next ones.
    for (std::size_t i = 0; i < std::size(FCoordinateEntered); ++i)
        if (FCoordinateEntered[i]) FCoordinateSource[i] = "the entry for an earlier import";
    for (bool& entered : FCoordinateEntered) entered = false;
    ShowCarriedCoordinates();
}

std::vector<TDataImport::CarriedCoordinate> TDataImport::CarriedCoordinates() const
{
    static const char* const names[] = {"XStart", "XEnd", "YStart", "YEnd", "ZStart", "ZEnd"};
    const std::array<const QLineEdit*, 6> edits = {XStartEdit, XEndEdit, YStartEdit, YEndEdit, ZStartEdit, ZEndEdit};
    std::vector<CarriedCoordinate> carried;
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // A hidden field is not one of the data type's coordinates; 0 is no value.
        if (FCoordinateEntered[i] || edits[i]->isHidden()) continue;
        double value = 0.0;
        // An empty text, a text that is no number and a zero in any spelling are all left out.
        // With "3", "0" and an empty field, the one value listed is 3.
        if (!TryTextToFloat(Text(edits[i]), DecimalSeparator, value) || value == 0.0) continue;
        // The field's own text is passed on instead of the parsed number, so the user sees the
        // value as it stands in the field. A value without a noted source is put down to the
        // window.
        carried.push_back({names[i], Text(edits[i]),
                           FCoordinateSource[i].empty() ? "the import window" : FCoordinateSource[i]});
    }
    return carried;
}

void TDataImport::ShowCarriedCoordinates()
{
    // By source: "from the import template ...: XStart 3, XEnd 19; from ...".
    std::vector<std::pair<std::string, std::string>> groups;
    // Groups are kept in the order in which their sources first turn up. With XStart 3 and XEnd 19
    // from one source and YStart 2 from another, the first group collects "XStart 3, XEnd 19" and
    // the second "YStart 2". There are at most six values, so a linear search will do.
    for (const CarriedCoordinate& c : CarriedCoordinates()) {
        auto group = std::find_if(groups.begin(), groups.end(), [&c](const auto& g) { return g.first == c.source; });
        // The iterator is taken from insert, because adding to the vector may move its elements
        // and leave the old iterator invalid.
        if (group == groups.end()) group = groups.insert(groups.end(), {c.source, ""});
        group->second += (group->second.empty() ? "" : ", ") + c.name + " " + c.text;
    }
    std::string text;
    for (const auto& [source, names] : groups) text += (text.empty() ? "from " : "; from ") + source + ": " + names;
    // Set even when nothing is carried, so that an earlier list disappears.
    CarriedCoordinatesLabel->setText(Q(text));
}

void TDataImport::UnpackWithNumber(const ParameterRecord& header)
{
    UnpackParameterRecord(header, 1, 3); // as stored: nothing derived from a trace count
    // The profile number is fetched from the record by its own call, after the unpacking, so that
    // the stored number is the one that stands.
    ProfileNumber = RecordProfileNumber(header);
}

void TDataImport::ActOnOwnValues(const std::function<void()>& action, bool leaveInProgram)
{
    // Nested actions, and the handlers a conversion meets while it runs, act within the outer one.
    if (FActionDepth > 0 || FConverting || !FWindowHeader) {
        action();
        return;
    }
    ++FActionDepth;
    FProgramHeader = std::make_shared<ParameterRecord>();
    PackParameterRecord(*FProgramHeader);
    FProgramSettings = std::make_shared<const PlotSettingsCopy>();
    // With leaveInProgram no program header is kept, so the closing step below finds nothing to
    // restore and the window's values stay in force after the action.
    if (leaveInProgram) FProgramHeader.reset();
    UnpackWithNumber(*FWindowHeader);
    if (FWindowSettings) FWindowSettings->Restore();
    // The way back is a destructor, so it also runs when the action throws; otherwise the window's
    // values would stay in the program's header and the depth would never fall again.
    struct Leave {
        TDataImport* window;
        ~Leave()
        {
            // The window's values are packed first, with the action's changes in them. After the
            // restore below they would be gone from the global variables.
            window->KeepWindowHeader();
            if (window->FProgramHeader) {
                UnpackWithNumber(*window->FProgramHeader);
                window->FProgramSettings->Restore();
            }
            window->FProgramHeader.reset();
            window->FProgramSettings.reset();
            // Lowered last, so whatever the restore sets off still counts as part of this action
            // and does not start a swap of its own.
            --window->FActionDepth;
        }
    } leave{this};
    action();
}

// Hides the window while its members still exist. Left to the base class destructor, hiding would
// come when the TDataImport part is already gone.
TDataImport::~TDataImport() { hide(); }

void TDataImport::FormActivate()
{
    ActOnOwnValues([this] {
        // While a conversion runs the header belongs to the conversion.
        if (FConverting) return;
        ClearProcessingHistory(ProcessingHistory);
        LayoutImportOptions();
    });
}

void TDataImport::FormClose()
{
    ActOnOwnValues([this] {
        // The result is not used: a bad entry is reported, but the window still closes, with the
        // values that could be stored.
        StoreOrReport();
        // Needed where ActOnOwnValues ran the action directly and so does not pack the header
        // itself; on the swapping path the values are packed once more on leaving.
        KeepWindowHeader();
    });
}

void TDataImport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimized window is restored.
    // Loading the values again then would overwrite what the user has entered.
    if (!event->spontaneous()) FormShow();
}

void TDataImport::closeEvent(QCloseEvent* event)
{
    // The window stays while its conversion runs: the conversion reads its settings.
    if (FConverting) {
        // Ignoring the event is what keeps the window open. The return comes before FormClose, so
        // a refused close stores nothing into the settings being used.
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

void TDataImport::keyPressEvent(QKeyEvent* event)
{
    // The window closes through its Exit button or its frame, never by a stray Escape.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Escape with reject(). Accepting the event also keeps it from
        // travelling on to the parent widget.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TDataImport::event(QEvent* event)
{
    // The values are refreshed before the base class handles the activation. The event is passed
    // on in any case, since QDialog relies on it too.
    if (event->type() == QEvent::WindowActivate) FormActivate();
    return QDialog::event(event);
}

void TDataImport::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The report widgets are in no layout, so each new size has to be applied to them by hand.
    PlaceReportList();
}

void TDataImport::PlaceReportList()
{
    const int w = width(), h = height();
    // The report spans seven eighths of the width and half the height, starting a sixteenth in
    // from the left and the top. A window of 800 by 640 gives a list at (50, 40) of 700 by 320.
    // ListBox1 and Memo1 share this place.
    const QRect list(w / 16, h / 16, w * 7 / 8, h / 2);
    ListBox1->setGeometry(list);
    Memo1->setGeometry(list);
    // The buttons below the report, so that they hide none of its lines.
    const QSize button = ExitListBox1->sizeHint();
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to get below it and 4
    // more for a gap. In the example bottom() is 359 and the buttons start at 364.
    const int belowY = list.bottom() + 1 + 4;
    const int middleX = list.left() + list.width() / 2;
    // The pair sits around the list's middle. With middleX 400 and a close button 80 wide, that
    // button covers 318 to 397, and the save button starts at 397 + 1 + 5 = 403. Both take the
    // close button's height, so they line up.
    ExitListBox1->setGeometry(middleX - 2 - button.width(), belowY, button.width(), button.height());
    SaveListBox1->setGeometry(ExitListBox1->geometry().right() + 1 + 5, belowY, SaveListBox1->sizeHint().width(),
                              button.height());
}
