/*
 * Shows the trace header coordinates of one data file in an editable grid and writes them back,
 * either into the trace headers or into the file header that belongs to the same data file.
 * Loading reads the file header first, because its sample format decides the columns, then the
 * trace headers, and remembers which pair was read; the guarded writes are handed that pair, so
 * that a changed one is shown again instead of overwritten. Grid edits pass from the model to the
 * form, which holds the table. The header values live in shared variables that the boxes of the
 * form fill and read, so a value has to be stored there before the header is written. Closing asks
 * about unsaved changes first and then compares the table with the file header.
 */
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "headers/WorkFileRewrite.h"
#include "picks/ui/IntChoiceForm.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "display/MouseReadout.h"
#include "display/PlotPreparation.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/WindowProfile.h"
#include "display/ui/FormHelpers.h"
#include "headers/FileHeaderLine.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/SingleChartForm.h"
#include "import/ImportSettings.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

// --- The grid's model -------------------------------------------------------------------------

namespace {
// Rows the grid shows at least (a file of fewer traces leaves blank rows).
constexpr int GridDataRows = 9;
} // namespace

// The form is the QObject parent as well as the receiver of edits, so the model is deleted with
// it. The table belongs to the form, and the form must call Reload or Changed after altering it.
TTraceHeaderTableModel::TTraceHeaderTableModel(TTraceHeaderTabellaForm* form, TraceHeaderTable& table)
    : QAbstractTableModel(form), FForm(form), FTable(table)
{
}

int TTraceHeaderTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent means a child of a cell, and a flat table has none. Without one, a file of 4
    // traces gives 9 rows and one of 40 traces gives 40.
    return parent.isValid() ? 0 : std::max(FTable.rows(), GridDataRows);
}

int TTraceHeaderTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FTable.columns();
}

QVariant TTraceHeaderTableModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    // Model rows count from 0 and table rows from 1, so model row 0 reads table row 1. Columns
    // carry the same number in both.
    const std::string text = FTable.text(index.row() + 1, index.column());
    // An empty cell is drawn as one blank, but its editor opens with the truly empty text, so no
    // stray blank gets into an edited value.
    return text.empty() && role == Qt::DisplayRole ? QStringLiteral(" ") : AnsiToQString(text);
}

QVariant TTraceHeaderTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return section + 1;
    // The bounds test keeps a section outside 0 to 11 from reading past the titles; such a section
    // gets no title.
    return section >= 0 && section < 12 ? QString::fromLatin1(TableColumnTitles[section]) : QVariant();
}

Qt::ItemFlags TTraceHeaderTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Column 0 is never editable, and neither is a cell the table does not hold. setData relies on
    // this same flag.
    if (index.column() > 0 && FTable.holds(index.row() + 1, index.column())) f |= Qt::ItemIsEditable;
    return f;
}

bool TTraceHeaderTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Testing the flags again keeps the rule for callers that set data without going through an
    // editor of the view.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    // The form stores the text, not the model. The row goes back to counting from 1 and the text
    // to the ANSI form that the table's texts have.
    FForm->StringGrid1SetEditText(index.column(), index.row() + 1, QStringToAnsi(value.toString()));
    return true;
}

// For loads and column changes, where the shape of the table may differ. A reset makes the view
// ask for everything again and drops its selection and current cell, so Changed is the gentler
// choice when just values differ.
void TTraceHeaderTableModel::Reload()
{
    beginResetModel();
    endResetModel();
}

// For new values in an unchanged shape: the view repaints and keeps its selection.
void TTraceHeaderTableModel::Changed()
{
    // With no rows or columns the corner indexes below would be invalid. The row count is at least
    // 9, so in practice it is a column count of 0 that ends here.
    if (rowCount() == 0 || columnCount() == 0) return;
    emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// --- Construction -----------------------------------------------------------------------------

namespace {
// Fills columns 0 and 1 of the given grid row and leaves column 2 to the caller. The label comes
// back through the reference, for callers that later enable or disable it together with its edit.
QLineEdit* labelledEdit(QWidget* parent, QGridLayout* grid, int row, const char* name, const char* labelName,
                        const char* caption, QLabel*& label)
{
    label = NewLabel(parent, labelName, caption);
    QLineEdit* edit = NewLineEdit(parent, name);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}
} // namespace

TTraceHeaderTabellaForm::TTraceHeaderTabellaForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TraceHeaderTabellaForm"));
    setWindowTitle(QStringLiteral("edit trace header coordinates"));
    // The table gets its columns before the model and the view are attached; the first load sets
    // the number that the sample format calls for.
    Table.clear(9);
    Model = new TTraceHeaderTableModel(this, Table);

    StringGrid1 = new QTableView(this);
    StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    StringGrid1->setModel(Model);
    // Wide enough for a number of 12 significant digits in the window's font (at least the
    // 70 pixels of a small font).
    StringGrid1->horizontalHeader()->setDefaultSectionSize(
        std::max(70, StringGrid1->fontMetrics().horizontalAdvance(QStringLiteral("-0.000123456789012")) + 8));
    StringGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    StringGrid1->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    StringGrid1->verticalHeader()->setDefaultSectionSize(StringGrid1->fontMetrics().height() + 6);
    // The row numbers of headerData are therefore not seen in this view.
    StringGrid1->verticalHeader()->hide();
    StringGrid1->setSelectionMode(QAbstractItemView::ContiguousSelection);
    StringGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    // Mouse events of an item view arrive at its viewport, so a filter on the view itself would
    // miss them.
    StringGrid1->viewport()->installEventFilter(this);
    connect(StringGrid1, &QTableView::clicked, this, OnOwnProfile(this, [this] { StringGrid1Click(); }));
    // setModel gives the view a new selection model, so this connection has to follow it, and
    // setting another model later would lose it. Rows are passed on counting from 1, as the table
    // counts them.
    connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            OnOwnProfile(this, [this](const QModelIndex& current, const QModelIndex&) {
                if (current.isValid()) StringGrid1SelectCell(current.column(), current.row() + 1);
            }));
    // The model is reset by every load; the selection model stays the view's.

    ControlPanel = new QWidget(this);
    ControlPanel->setObjectName(QStringLiteral("ControlPanel"));
    auto* panel = new QVBoxLayout(ControlPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QGridLayout;
    ReloadButton = NewButton(ControlPanel, "ReloadButton", "reload from file");
    SaveButton = NewButton(ControlPanel, "SaveButton", "save changes");
    CloseButton = NewButton(ControlPanel, "CloseButton", "close");
    ActualizeFromFileheader = NewButton(ControlPanel, "ActualizeFromFileheader", "update from fileheader");
    ActualizeFileHeader = NewButton(ControlPanel, "ActualizeFileHeader", "update fileheader");
    buttons->addWidget(ReloadButton, 0, 0);
    buttons->addWidget(SaveButton, 0, 1);
    buttons->addWidget(CloseButton, 0, 2);
    buttons->addWidget(ActualizeFromFileheader, 1, 0, 1, 2);
    buttons->addWidget(ActualizeFileHeader, 1, 2);
    panel->addLayout(buttons);
    connect(ReloadButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { ReloadButtonClick(); }));
    connect(SaveButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { SaveButtonClick(); }));
    connect(CloseButton, &QPushButton::clicked, this, OnOwnProfile(this, [this] { CloseButtonClick(); }));
    connect(ActualizeFromFileheader, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { ActualizeFromFileheaderClick(); }));
    connect(ActualizeFileHeader, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { ActualizeFileHeaderClick(); }));

    // The boxes have to be built before they are added to the panel, as the build methods create
    // them.
    buildFileHeaderBox();
    buildEditBox();
    buildCheckBox();
    buildTransformationBox();
    buildCrossholeBox();
    panel->addWidget(FileheaderCoordinates);
    panel->addWidget(CrossholeGroupBox);
    panel->addWidget(EditGroupBox);
    panel->addWidget(CheckGroupBox);
    panel->addWidget(CoordinateTransformation);
    panel->addWidget(CoordinateTransformationGroupBox);
    panel->addStretch();
    buildColumnBox();

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(StringGrid1, 1);
    layout->addWidget(ControlPanel);
    // A starting size; FormActivate widens the window once the number of columns is known.
    resize(1180, 760);
}

// The shared pointer is cleared just when it names this form, because another window's table may
// be the current one.
TTraceHeaderTabellaForm::~TTraceHeaderTabellaForm()
{
    if (TraceHeaderTabellaForm == this) TraceHeaderTabellaForm = nullptr;
}

void TTraceHeaderTabellaForm::buildFileHeaderBox()
{
    FileheaderCoordinates = NewGroupBox(ControlPanel, "FileheaderCoordinates", "fileheader coordinates");
    auto* g = new QGridLayout(FileheaderCoordinates);
    // These labels are kept as members because the two check boxes of this group enable and
    // disable them with their edits.
    ShotPosEdit = labelledEdit(FileheaderCoordinates, g, 0, "ShotPosEdit", "ShotPosLabel", "shot-pos.", ShotPosLabel);
    ShotOffsEdit =
        labelledEdit(FileheaderCoordinates, g, 1, "ShotOffsEdit", "ShotOffsLabel", "shot-offset", ShotOffsLabel);
    RecStartEdit = labelledEdit(FileheaderCoordinates, g, 2, "RecStartEdit", "RecStartLabel", "rec.start", RecStartLabel);
    RecEndEdit = labelledEdit(FileheaderCoordinates, g, 3, "RecEndEdit", "RecEndLabel", "rec.end", RecEndLabel);
    RecOffsetEdit =
        labelledEdit(FileheaderCoordinates, g, 4, "RecOffsetEdit", "RecOffsetLabel", "rec.offset", RecOffsetLabel);
    DataType = NewLabel(FileheaderCoordinates, "DataType", "");
    NonEquidistantSpread = NewCheckBox(FileheaderCoordinates, "NonEquidistantSpread", "non equidistant spread");
    UpdateOnlyShotCoordinates =
        NewCheckBox(FileheaderCoordinates, "UpdateOnlyShotCoordinates", "update only shot coord.");
    g->addWidget(DataType, 0, 2);
    g->addWidget(NonEquidistantSpread, 1, 2);
    g->addWidget(UpdateOnlyShotCoordinates, 2, 2);
    for (QLineEdit* e : {ShotPosEdit, ShotOffsEdit, RecStartEdit, RecEndEdit, RecOffsetEdit})
        connect(e, &QLineEdit::textChanged, this, OnOwnProfile(this, [this] { ShotPosEditChange(); }));
    // clicked is emitted for the user and not for setChecked. Code that switches one of these
    // boxes therefore has to set the shared flag or call the click handler itself.
    connect(NonEquidistantSpread, &QCheckBox::clicked, this,
            OnOwnProfile(this, [this] { NonEquidistantSpreadClick(); }));
    connect(UpdateOnlyShotCoordinates, &QCheckBox::clicked, this,
            OnOwnProfile(this, [this] { UpdateOnlyShotCoordinatesClick(); }));
    // Stays hidden until FormShow finds shot data in a table opened with mode 0.
    FileheaderCoordinates->hide();
}

void TTraceHeaderTabellaForm::buildCrossholeBox()
{
    CrossholeGroupBox = NewGroupBox(ControlPanel, "CrossholeGroupBox", "");
    auto* g = new QGridLayout(CrossholeGroupBox);
    // One variable serves all four labels here, since none of them is needed after it is placed.
    QLabel* label = nullptr;
    StartTimeEdit = labelledEdit(CrossholeGroupBox, g, 0, "StartTimeEdit", "StartTimeLabel", "start time", label);
    NominalFrequencyEdit = labelledEdit(CrossholeGroupBox, g, 1, "NominalFrequencyEdit", "NominalFrequencyLabel",
                                        "nominal frequency", label);
    TimeIncrementEdit =
        labelledEdit(CrossholeGroupBox, g, 2, "TimeIncrementEdit", "TimeIncrementLabel", "time increment", label);
    TraceIncEdit = labelledEdit(CrossholeGroupBox, g, 3, "TraceIncEdit", "TraceIncLabel", "trace increment", label);
    TimeDimBox = new QComboBox(CrossholeGroupBox);
    TimeDimBox->setObjectName(QStringLiteral("TimeDimBox"));
    // Editable, so that a unit from the file which is not in the list can still be shown and
    // typed.
    TimeDimBox->setEditable(true);
    // The byte B5 is the micro sign in the ANSI text, so the units pass through the conversion
    // instead of being taken as UTF-8.
    for (const char* unit : {"ns", "\xB5s", "ms"}) TimeDimBox->addItem(AnsiToQString(unit));
    GetNominalFrequency = NewButton(CrossholeGroupBox, "GetNominalFrequency", "get");
    CrossholeTraceNumber = NewLabel(CrossholeGroupBox, "CrossholeTraceNumber", "trace number: ");
    CrossholeSampleNumber = NewLabel(CrossholeGroupBox, "CrossholeSampleNumber", "sample number: ");
    g->addWidget(TimeDimBox, 0, 2);
    g->addWidget(GetNominalFrequency, 1, 2);
    g->addWidget(CrossholeTraceNumber, 4, 0, 1, 2);
    g->addWidget(CrossholeSampleNumber, 5, 0, 1, 2);
    connect(StartTimeEdit, &QLineEdit::textChanged, this, OnOwnProfile(this, [this] { StartTimeEditChange(); }));
    connect(NominalFrequencyEdit, &QLineEdit::textChanged, this,
            OnOwnProfile(this, [this] { NominalFrequencyEditChange(); }));
    connect(TimeIncrementEdit, &QLineEdit::textChanged, this,
            OnOwnProfile(this, [this] { TimeIncrementEditChange(); }));
    connect(TraceIncEdit, &QLineEdit::textChanged, this, OnOwnProfile(this, [this] { TraceIncEditChange(); }));
    connect(TimeDimBox, &QComboBox::currentTextChanged, this, OnOwnProfile(this, [this] { TimeDimBoxChange(); }));
    connect(GetNominalFrequency, &QPushButton::clicked, this,
            OnOwnProfile(this, [this] { GetNominalFrequencyClick(); }));
    CrossholeGroupBox->hide();
}

void TTraceHeaderTabellaForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window can be shown more than once, for instance after being hidden; the flags keep a
    // later show from reloading the table over unsaved edits. FormShow runs first because
    // FormActivate measures the columns it sets up.
    if (!FShown) {
        FShown = true;
        FormShow();
    }
    if (!FActivated) {
        FActivated = true;
        FormActivate();
    }
}

// --- Loading and saving -------------------------------------------------------------------------

void TTraceHeaderTabellaForm::ResetTableGrid()
{
    // Empties the rows but keeps the present number of columns.
    Table.clear(Table.columns());
    Model->Reload();
}

// Reads the file header alone, without the trace headers. FormShow needs the sample format from it
// before it can set the columns.
void TTraceHeaderTabellaForm::LoadCurrentHeader()
{
    ParameterFilePath = DataFilePairRule(TableFile);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, 1, 0);
}

// Replaces the table with the trace headers of the given file and makes that file the one that
// later saves write to. Unsaved edits are lost, so callers ask first or clear the flags
// afterwards.
bool TTraceHeaderTabellaForm::LoadTraceHeaderTable(const std::string& fileName)
{
    // The header read and the trace headers of the table are one commit's pair.
    const PairReadScope pair(fileName);
    // Nothing has been touched yet, so a pair that could not be taken leaves the table, its file
    // name and the header paths as they were.
    if (!PairReadTaken(pair)) return false;
    ParameterFilePath = DataFilePairRule(fileName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, 1, 0);
    pair.betweenHeaderAndData();
    const int base = TableColumnsForFormat(SampleFormat);
    // The 12th column comes from the non equidistant spread and not from the file, so a reload
    // keeps it when the format calls for 11 columns and the table has 12. In every other case the
    // number for the format wins: base 11 with 9 columns present gives 11.
    Table.setColumns(base == 11 && Table.columns() == 12 ? 12 : base);
    const bool loaded = Table.load(fileName, AllReceiversZero);
    TableFile = fileName;
    // Remembers the pair just read. WriteOverTablePair hands it on with every guarded write, so
    // this has to follow each load.
    FDocument.Take(fileName);
    // The caption names the file the table holds now.
    setWindowTitle(AnsiToQString("edit trace header coordinates for " + TableFile));
    Model->Reload();
    return loaded;
}

// The bare write, without the check of the pair. SaveButtonClick runs it inside
// WriteOverTablePair.
bool TTraceHeaderTabellaForm::WriteTableToDataFile(const std::string& fileName) { return Table.write(fileName); }

// Gives up the edits of the table and of the header box in favour of what the files hold now. The
// flags are cleared after the load, so closing does not ask about changes that are gone.
void TTraceHeaderTabellaForm::RefillFromPairOnDisk()
{
    LoadTraceHeaderTable(TableFile);
    if (SingleChartForm) SingleChartForm->ReplotClick();
    TableChanged = false;
    HeaderCoordinatesEdited = false;
    // isHidden asks for the box's own state, so the answer does not depend on whether the window
    // around it is visible.
    if (!FileheaderCoordinates->isHidden()) ShowHeaderCoordinates();
}

// The common way for writes to the data file or its header. It passes on the pair last loaded, the
// write itself and the refill to be used when the files are no longer that pair. Callers take
// false as a reason to stop, since the table may then hold other rows than before.
bool TTraceHeaderTabellaForm::WriteOverTablePair(const std::function<bool()>& write)
{
    return WriteOverReadPair(FDocument, "its trace headers are shown again", write, [this] { RefillFromPairOnDisk(); });
}

bool TTraceHeaderTabellaForm::SaveButtonClick()
{
    // Positions a record of the old formats would round are saved only when the user agrees.
    PositionNarrowingQuestion narrowing("the table's \"save changes\"", TableReceiversMayBeDegrees(Table));
    // A refusal ends here before the guarded write, with TableChanged untouched, so closing still
    // asks about the edits.
    if (!narrowing.askFirst(TableFile, Table.loadedFormat(), [this] { WriteTableToDataFile(TableFile); })) return false;
    const bool saved = WriteOverTablePair([this] { return WriteTableToDataFile(TableFile); });
    // A save that failed leaves the data file as it was, so the table still differs from it.
    if (saved) TableChanged = false;
    return saved;
}

// An answer other than yes leaves the table alone. Unlike RefillFromPairOnDisk, this does not
// refresh the header box or clear its edited flag.
void TTraceHeaderTabellaForm::ReloadButtonClick()
{
    if (ShowMessageDialog(MessageKind::Information,
                          "do you wish to reload the coordinates from the traceheaders? - actual coordinates will be lost",
                          mbYes | mbNo) != mbYes)
        return;
    LoadTraceHeaderTable(TableFile);
    if (SingleChartForm) SingleChartForm->ReplotClick();
    TableChanged = false;
}

// Goes through closeEvent, so the question about unsaved changes is asked here too.
void TTraceHeaderTabellaForm::CloseButtonClick() { close(); }

// A click into the grid already counts as a change, so closing afterwards asks about saving.
void TTraceHeaderTabellaForm::StringGrid1Click() { TableChanged = true; }

void TTraceHeaderTabellaForm::FormShow()
{
    HeaderCoordinatesEdited = false;
    TableChanged = false;
    // The table shows the file its window shows now, until it is filled again.
    TableFile = SlotFileName[1];
    LoadCurrentHeader();
    // Sets the columns from the header just read, so that a 12th column left in the table is not
    // carried into this first load.
    Table.setColumns(TableColumnsForFormat(SampleFormat));
    LoadTraceHeaderTable(TableFile);

    FileheaderCoordinates->hide();
    HeaderCoordinatesEdited = false;
    CheckGroupBox->show();
    UpdateOnlyShotCoordinates->setChecked(UpdateOnlyShotCoordinatesChecked);
    UTMLatitudeCoordinate->SetItemIndex(LatitudeCoordinateItem);

    if (CrossholeMode) {
        CrossholeGroupBox->show();
        // Hiding the file header button also switches off the comparison on closing, because
        // CheckHeaderAgainstTable looks at that button.
        for (QWidget* w : std::initializer_list<QWidget*>{TopographyGroupBox, TopographyXZValues, CheckSortingByTimes,
                                                          ViewGeometry, ProjectOnXCoord, UpdateDistancies,
                                                          ActualizeFromFileheader, ActualizeFileHeader})
            w->hide();
        // Setting the texts can run the change handlers. While this flag is up they return at
        // once; otherwise filling the first edit could write the header before the others are
        // filled.
        FFilling = true;
        TimeDimBox->setCurrentText(AnsiToQString(TimeDimension));
        SetEditText(StartTimeEdit, GeneralNumberForm(StartTime, 7));
        SetEditText(NominalFrequencyEdit, GeneralNumberForm(NominalFrequency, 7));
        SetEditText(TimeIncrementEdit, GeneralNumberForm(TimeIncrement, 7));
        SetEditText(TraceIncEdit, GeneralNumberForm(TraceIncrement, 7));
        FFilling = false;
        CrossholeTraceNumber->setText(QStringLiteral("trace number: %1").arg(NumberOfTraces));
        CrossholeSampleNumber->setText(QStringLiteral("sample number: %1").arg(SamplesPerTrace));
        // Here the flag means that the crosshole edits are live: their handlers ignore input while
        // it is false. It comes after the filling for that reason.
        HeaderCoordinatesEdited = true;
    } else if (TableOpenMode == 0 && ShotDataType(::DataType)) {
        // The file header box takes the place of the check box group, and its edits get the values
        // of the header read above.
        FileheaderCoordinates->show();
        CheckGroupBox->hide();
        ShowHeaderCoordinates();
    }
}

void TTraceHeaderTabellaForm::FormActivate()
{
    // As wide as all columns beside the control panel, within the screen.
    const int grid = StringGrid1->horizontalHeader()->length() + StringGrid1->verticalScrollBar()->sizeHint().width() +
                     2 * StringGrid1->frameWidth() + 4;
    const int wanted = grid + ControlPanel->sizeHint().width() + layout()->spacing() + layout()->contentsMargins().left() +
                       layout()->contentsMargins().right();
    // Without a screen the area is made as wide as the wanted width, so the calculation below
    // still has something to work with.
    const QRect area = screen() ? screen()->availableGeometry() : QRect(0, 0, wanted, height());
    // The window is widened but never narrowed. On an area 1920 pixels wide the limit is 1728, so
    // a wanted width of 1800 becomes 1728.
    if (wanted > width()) {
        resize(std::min(wanted, area.width() * 9 / 10), height());
        // Moves the window left by as much as it sticks out on the right, though not past the left
        // edge of the area, and keeps its height on the screen.
        if (frameGeometry().right() > area.right()) move(std::max(area.left(), area.right() - frameGeometry().width()), y());
    }
    FitFormToControl(this, ControlPanel);
}

// --- The file-header box ------------------------------------------------------------------------

void TTraceHeaderTabellaForm::ShowHeaderCoordinates()
{
    // ::DataType is the shared header value; the plain name means the label of this form.
    if (!ShotDataType(::DataType)) return;
    const std::array<double, 5> v = HeaderCoordinateValues();
    // The order of the edits has to match that of the values, and ReadHeaderCoordinates passes the
    // texts in the same order.
    QLineEdit* edits[5] = {ShotPosEdit, ShotOffsEdit, RecStartEdit, RecEndEdit, RecOffsetEdit};
    for (int k = 0; k < 5; ++k) SetEditText(edits[k], GeneralNumberForm(v[std::size_t(k)], 7));
    DataType->setText(AnsiToQString(HeaderCoordinateDataTypeText()));
}

// Takes the five texts over into the shared header values; nothing is written to a file here. Bad
// input is reported in two ways, as a returned refusal or as a ConversionError for a text that is
// no number, and both are shown and give false.
bool TTraceHeaderTabellaForm::ReadHeaderCoordinates()
{
    try {
        const std::string refusal = ReadHeaderCoordinateTexts(
            {EditText(ShotPosEdit), EditText(ShotOffsEdit), EditText(RecStartEdit), EditText(RecEndEdit),
             EditText(RecOffsetEdit)},
            NonEquidistantSpread->isChecked());
        if (!refusal.empty()) {
            ShowErrorOK(HeaderUpdateRefusalText("update from fileheader", TableFile, refusal));
            return false;
        }
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return false;
    }
    return true;
}

void TTraceHeaderTabellaForm::ShotPosEditChange() { HeaderCoordinatesEdited = true; }

namespace {
// The header values written to the header of `dataFile`, its own header name.
bool WriteHeaderOf(const std::string& dataFile)
{
    // The header write is given no file name, so its target has to be set right before it; a path
    // left from an earlier step would send the values to another header.
    StepResultParameterFilePath = DataFilePairRule(dataFile);
    return WriteParameterFile(false);
}
} // namespace

// Writes the shared header values as they stand, so callers store their new values first.
bool TTraceHeaderTabellaForm::WriteOwnHeader()
{
    return WriteOverTablePair([this] { return WriteHeaderOf(TableFile); });
}

// Fills the table's rows from the file header. Edited coordinates in a visible box are written to
// the header first; with the box hidden the header is read again; with the box visible but
// unedited the values already held are used.
void TTraceHeaderTabellaForm::ActualizeFromFileheaderClick()
{
    const bool boxShown = !FileheaderCoordinates->isHidden();
    const bool edited = boxShown && HeaderCoordinatesEdited;
    // Unreadable coordinates stop the command before anything is written.
    if (edited && !ReadHeaderCoordinates()) return;
    // The table's rows come from the header of the pair it shows: the edited coordinates written
    // into it, or it read, while it is still that pair.
    if (!WriteOverTablePair([&] {
            if (edited) {
                WriteHeaderOf(TableFile);
            } else if (!boxShown) {
                ReadParameterFile(1, 2, 3);
            }
            return true;
        }))
        return;
    // The spread needs the 12th column as well as the check mark, so a table of 11 columns is
    // filled as an equidistant one.
    const bool nonEquidistant = NonEquidistantSpread->isChecked() && boxShown && Table.columns() > 11;
    RunTableCommand([&] {
        std::string refusal;
        if (TableRowsFromFileHeader(Table, UpdateOnlyShotCoordinates->isChecked(), nonEquidistant, &refusal)) {
            // Filling the rows may leave other header values than the box shows, so the box is
            // refreshed before the header is written.
            ShowHeaderCoordinates();
            WriteOwnHeader();
        }
        if (!refusal.empty()) ShowErrorOK(HeaderUpdateRefusalText("update from fileheader", TableFile, refusal));
    });
    // The new rows are in the table and not yet in the trace headers; SaveButtonClick writes them.
    TableChanged = true;
    // Otherwise CheckHeaderAgainstTable would start this update once more on closing.
    AllReceiversZero = false;
}

// The opposite direction: the table sets the shared header values, which are written to the
// header, then the profile is prepared for plotting again and the window closes. True means that
// the header was written; after a refusal, a conversion error or a failed write the window stays
// open.
bool TTraceHeaderTabellaForm::ActualizeFileHeaderClick()
{
    try {
        if (const std::string refusal = FileHeaderFromTable(Table, TableFile); !refusal.empty()) {
            ShowErrorOK(refusal);
            return false;
        }
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return false;
    }
    if (!WriteOwnHeader()) return false;
    bool failed = false;
    PrepareProfilePlot(failed, SlotFileName[1], 1);
    // During a running close FClosing is already set, so the close question is not asked a second
    // time.
    close();
    return true;
}

// True just when the file header was updated from the table, which is what the notice in
// FormCloseQuery reports.
bool TTraceHeaderTabellaForm::CheckHeaderAgainstTable()
{
    // The button is hidden in crosshole mode and for open modes other than 0, and there the header
    // is not compared.
    if (ActualizeFileHeader->isHidden()) return false;
    if (ShotDataType(::DataType) && AllReceiversZero) {
        ShowNotice("receiver positions all zero - traceheaders updated from fileheader");
        // Receivers that are all zero hold no positions to compare, so the rows are filled from
        // the header instead of the header from the rows.
        ActualizeFromFileheaderClick();
        // The message says the trace headers were updated: they are written here.
        if (SaveButtonClick()) TableChanged = false;
        return false;
    }
    bool differs = false;
    try {
        differs = TableShotDiffersFromHeader(Table);
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return false;
    }
    // A refused update leaves the header as it was: the close then says nothing more.
    return differs && ActualizeFileHeaderClick();
}

void TTraceHeaderTabellaForm::NonEquidistantSpreadClick()
{
    const bool on = NonEquidistantSpread->isChecked();
    // The two check boxes exclude each other. setChecked does not run the other box's click
    // handler, so its shared flag is cleared here by hand.
    if (on) UpdateOnlyShotCoordinates->setChecked(false), UpdateOnlyShotCoordinatesChecked = false;
    // Tables of 10 columns or fewer have no place for the extra column, so just the edits below
    // change for them.
    if (Table.columns() > 10) {
        const int width = StringGrid1->horizontalHeader()->defaultSectionSize();
        Table.setColumns(on ? 12 : 11);
        Model->Reload();
        // The window grows or shrinks by one default column width, so the other columns keep their
        // room.
        resize(this->width() + (on ? width : -width), height());
    }
    // Enabled in both cases, because UpdateOnlyShotCoordinatesClick may have disabled them. The
    // receiver end alone depends on the check mark.
    for (QWidget* w : std::initializer_list<QWidget*>{RecStartEdit, RecStartLabel, RecOffsetEdit, RecOffsetLabel})
        w->setEnabled(true);
    RecEndEdit->setEnabled(!on);
    RecEndLabel->setEnabled(!on);
}

void TTraceHeaderTabellaForm::UpdateOnlyShotCoordinatesClick()
{
    const bool on = UpdateOnlyShotCoordinates->isChecked();
    UpdateOnlyShotCoordinatesChecked = on;
    if (on && NonEquidistantSpread->isChecked()) {
        NonEquidistantSpread->setChecked(false);
        // The handler is called directly because setChecked emits no clicked. It removes the 12th
        // column and enables receiver edits, so the loop that disables them has to come after it.
        NonEquidistantSpreadClick();
    }
    for (QWidget* w : std::initializer_list<QWidget*>{RecStartEdit, RecStartLabel, RecEndEdit, RecEndLabel,
                                                      RecOffsetEdit, RecOffsetLabel})
        w->setEnabled(!on);
}

// --- Closing ------------------------------------------------------------------------------------

void TTraceHeaderTabellaForm::FormCloseQuery()
{
    if (TableChanged) {
        if (ShowMessageDialog(MessageKind::Confirmation,
                              "changes have not been saved yet - do you wish to save the changes?",
                              mbOK | mbCancel) == mbOK)
            SaveButtonClick();
        // Cancel gives up the changes and does not stop the closing. The flag is cleared after a
        // failed save too, so the question comes once per close.
        TableChanged = false;
    }
    if (CheckHeaderAgainstTable())
        ShowNotice("shotposition in fileheader and traceheader not equal - filheader actualized from traceheader");
}

void TTraceHeaderTabellaForm::FormClose()
{
    CloseSingleChart();
    CloseLineMap();
    // The views these buttons stand for have just been closed, so the buttons come up again; a
    // button that does not exist is skipped.
    if (ViewColumn) ViewColumn->SetDown(false);
    if (Borehole_3DView) Borehole_3DView->SetDown(false);
}

void TTraceHeaderTabellaForm::closeEvent(QCloseEvent* event)
{
    // Closing always proceeds; a command run by the close question that closes the window
    // again meets this flag.
    const bool outer = !FClosing;
    FClosing = true;
    // Just the outermost close asks and cleans up. The question can lead to
    // ActualizeFileHeaderClick, which calls close itself.
    if (outer) {
        FormCloseQuery();
        FormClose();
    }
    QDialog::closeEvent(event);
    // Cleared after the base class is done, because QDialog::closeEvent calls reject for a visible
    // dialog and reject has to find the flag still set.
    if (outer) FClosing = false;
}

// Escape arrives here without a close event. It is turned into close, so that the save question is
// asked; closeEvent then leads back here with FClosing set, and the base class ends the dialog.
// Without the flag the two would call each other.
void TTraceHeaderTabellaForm::reject()
{
    if (FClosing) {
        QDialog::reject();
        return;
    }
    close();
}

// --- The crosshole layout -----------------------------------------------------------------------

void TTraceHeaderTabellaForm::WriteCrossholeHeader() { WriteOwnHeader(); }

// Shared by the crosshole edits that hold numbers: the text is parsed, given to the setter and the
// header is written at once. It runs on every text change, so typing 25 writes the header with 2
// and then with 25. Text that is no number changes nothing.
void TTraceHeaderTabellaForm::crossholeValue(QLineEdit* edit, const std::function<void(double)>& take)
{
    double v = 0;
    if (FFilling || !HeaderCoordinatesEdited || !TryTextToFloat(EditText(edit), DecimalSeparator, v)) return;
    take(v);
    WriteCrossholeHeader();
}

// An empty text and a lone "-" leave the start time as it is: they are no number.
void TTraceHeaderTabellaForm::StartTimeEditChange()
{
    crossholeValue(StartTimeEdit, [](double v) { StartTime = v; });
}

void TTraceHeaderTabellaForm::NominalFrequencyEditChange()
{
    crossholeValue(NominalFrequencyEdit, [](double v) { NominalFrequency = static_cast<float>(v); });
}

void TTraceHeaderTabellaForm::TimeDimBoxChange()
{
    if (FFilling || !HeaderCoordinatesEdited) return;
    // Cut to 20 bytes after the conversion to ANSI, so the limit counts the bytes that are stored
    // and not the characters typed.
    TimeDimension = QStringToAnsi(TimeDimBox->currentText()).substr(0, 20);
    WriteCrossholeHeader();
}

void TTraceHeaderTabellaForm::TimeIncrementEditChange()
{
    crossholeValue(TimeIncrementEdit, [](double v) { TimeIncrement = static_cast<float>(v); });
}

void TTraceHeaderTabellaForm::TraceIncEditChange()
{
    crossholeValue(TraceIncEdit, [](double v) { TraceIncrement = static_cast<float>(v); });
}

void TTraceHeaderTabellaForm::GetNominalFrequencyClick()
{
    if (!HeaderCoordinatesEdited) return;
    // The estimate returns its results through these variables, starting from the present
    // frequency. Of the four, the frequency alone is kept.
    float frequency = NominalFrequency, maxAbs = 0, meanAbs = 0;
    int period = 0;
    ReadHeaderOfDataFile(TableFile);
    EstimateNominalFrequency(TableFile, frequency, maxAbs, period, meanAbs);
    NominalFrequency = frequency;
    // Keeps NominalFrequencyEditChange from taking the shortened display text back as the value
    // and writing the header; the one write follows below with the full estimate.
    FFilling = true;
    SetEditText(NominalFrequencyEdit, GeneralNumberForm(NominalFrequency, 7));
    FFilling = false;
    WriteCrossholeHeader();
}

// --- Opening ------------------------------------------------------------------------------------

void ShowTraceHeaderTabella(QWidget* owner, int openMode)
{
    auto* form = new TTraceHeaderTabellaForm(owner);
    // The modal table is the one the line map links to while it runs; a table another window
    // holds (the analysis window's) is that window's again afterwards.
    const QPointer<TTraceHeaderTabellaForm> before = TraceHeaderTabellaForm;
    TraceHeaderTabellaForm = form;
    const bool fileHeaderButtons = openMode == 0;
    // This comes before the dialog runs; FormShow may still hide both buttons for crosshole data.
    form->ActualizeFromFileheader->setVisible(fileHeaderButtons);
    form->ActualizeFileHeader->setVisible(fileHeaderButtons);
    // FormShow reads the mode when the dialog appears, so it has to be set before the dialog is
    // run.
    TableOpenMode = openMode;
    form->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    ExecDialogFor(form, owner);
    delete form;
    // Comes after the delete, because the destructor sets the shared pointer to null.
    TraceHeaderTabellaForm = before.data();
}
