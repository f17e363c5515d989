#include "headers/ui/TraceHeaderForm.h"

#include "views3d/AnalysisState.h"
#include "views3d/ui/DataAnalysis.h"
#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "state/HeaderFile.h"
#include "base/FileNames.h"
#include "base/PairCommits.h"
#include "state/HeaderTitles.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "base/TraceRecords.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/MainForms.h"
#include "display/ui/WindowProfile.h"
#include "state/PlotSettings.h"
#include "headers/CoordinateConversionMethods.h"
#include "headers/EnsembleNumbering.h"
#include "headers/HeaderMethodRun.h"
#include "headers/OffsetCorrection.h"
#include "headers/TraceHeaderUpdates.h"
#include "headers/WorkFileRewrite.h"
#include "headers/ui/FileHeaderForm.h"
#include "headers/ui/TraceHeaderAsciiSaveForm.h"
#include "headers/ui/TraceHeaderTabellaForm.h"
#include "import/ImportSettings.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "platform/ui/ScreenFit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>
#include <tuple>
#include <type_traits>

const char* const TraceHeaderUpdateMethods[37] = {
    "fileheader", "fileheader 3D", "circle", "ASCII-file", "ASCII-file/interpol.", "interpolation",
    "interpolation 0-data", "interpolation equal data", "RAMAC-borehole", "RAMAC-borehole/dev.", "RAMAC-GPS",
    "WSKTRANS-GPS", "CSV-GPS", "IDS-GPS", "IDS-Times", "PulseEkko-GPS", "UTSI-GPS", "GSSI-GPS", "Marker-GPS",
    "NWI-GPS", "Geode-GPS", "tabella", "GPS-times", "GPS-times spatial interpol.", "UTM-conversion",
    "UTM-DEGREE-conversion", "national conversion", "calculate distancies", "exchange rec. -> distance",
    "subtract constant value", "multiply by constant value", "project on x-coord.", "topography (x,z values)",
    "correct for offset in profile direction", "second profile marker positions", "CopyCMPCoordToShotRecCoord",
    "get ensemble/scandir.from coord."};

namespace {

// A header value as the edits show it, with at most 12 significant digits and no float noise.
std::string HeaderValueText(double value) { return ShortestStoredValueText(value, 12, GeneralNumberText); }

const char* const LatitudeHintConversion = "specifies where the latitude coordinate has been stored (x or y-position)";
const char* const LatitudeHintGps =
    "specifies where the original latitude (or 1.coordinate) shall be stored (x or y-position)";

bool isOneOf(const std::string& m, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return m == n; });
}

char upperFirst(const std::string& s)
{
    return s.empty() ? '\0' : static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
}

QGroupBox* panel(QWidget* parent, const char* name, const char* caption, QLayout*& layout)
{
    auto* box = NewGroupBox(parent, name, caption);
    layout = new QGridLayout(box);
    return box;
}

QSpinBox* spin(QWidget* parent, const char* name, int min, int max, int value)
{
    return NewSpinEdit(parent, name, min, max, value);
}

// The header of the data file `file` as the window's methods read it: ParameterFilePath and
// SecondParameterFilePath its header file.
void readHeaderOfShownFile(const std::string& file)
{
    ParameterFilePath = DataFilePairRule(file);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, 0, 0);
}

} // namespace

QComboBox* NewUTMZoneBox(QWidget* parent)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("UTMComboBox"));
    box->setEditable(true);
    for (int z = 1; z <= 60; ++z) {
        const QString n = QStringLiteral("utm%1").arg(z, 2, 10, QLatin1Char('0'));
        box->addItem(n + QLatin1Char('n'));
        box->addItem(n + QLatin1Char('s'));
    }
    box->setEditText(QStringLiteral("zone"));
    box->setEnabled(false);
    return box;
}

void LoadTraceHeaderForDisplay(const std::string& FileName, int n, int)
{
    // Nothing of a trace read before stays: neither for a trace that cannot be read nor in the
    // fields the old 16-bit headers do not hold (which their read leaves alone).
    ResetTraceHeader();
    if (FileName.empty()) return;
    // The header read and the trace shown are one commit's pair.
    const PairReadScope pair(FileName);
    if (!PairReadTaken(pair)) return;
    ParameterFilePath = DataFilePairRule(FileName);
    SecondParameterFilePath = ParameterFilePath;
    ReadParameterFile(1, 1, 0);
    pair.betweenHeaderAndData();
    if (!CheckSampleCountForTraces(FileName)) return;
    RecordFile f;
    if (!f.openRead(FileName, static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(FileName, "error during opening input file "));
        return;
    }
    SeekRecord64(f, std::max(n, 1) - 1);
    ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
}

TTraceHeaderForm::TTraceHeaderForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TraceHeaderForm"));
    setWindowTitle(QStringLiteral("trace header"));
    // It shows the trace headers of its window's file, and closes when that window loads another.
    FollowWindowFile(this);

    // Group "coordinates".
    CoordinatesGroup = NewGroupBox(this, "CoordinatesGroup", "coordinates");
    auto* cg = new QGridLayout(CoordinatesGroup);
    TraceNumberSpinEdit = spin(CoordinatesGroup, "TraceNumberSpinEdit", -999999999, 999999999, 1);
    cg->addWidget(NewLabel(CoordinatesGroup, "TraceNumberLabel", "trace number:"), 0, 0);
    cg->addWidget(TraceNumberSpinEdit, 0, 1);
    int r = 1;
    auto edit = [&](const char* name, const char* caption) {
        QLineEdit* e = NewLineEdit(CoordinatesGroup, name);
        cg->addWidget(NewLabel(CoordinatesGroup, (std::string(name) + "Label").c_str(), caption), r, 0);
        cg->addWidget(e, r, 1);
        ++r;
        return e;
    };
    DistanceEdit = edit("DistanceEdit", "distance:");
    ShotXEdit = edit("ShotXEdit", "shot x:");
    ShotYEdit = edit("ShotYEdit", "shot y:");
    ShotZEdit = edit("ShotZEdit", "shot z:");
    RecXEdit = edit("RecXEdit", "receiver x:");
    RecYEdit = edit("RecYEdit", "receiver y:");
    RecZEdit = edit("RecZEdit", "receiver z:");
    CMPXEdit = edit("CMPXEdit", "CMP x:");
    CMPYEdit = edit("CMPYEdit", "CMP y:");
    EnsembleNoEdit = edit("EnsembleNoEdit", "Ensemble-nr.:");
    RecordNoEdit = edit("RecordNoEdit", "field record nr.: ");
    cg->addWidget(NewLabel(CoordinatesGroup, "RecordNoLabel2", "(component)"), r - 1, 2);
    ScanDirectionEdit = edit("ScanDirectionEdit", "scan direction:");
    TimeDelayEdit = edit("TimeDelayEdit", "time delay:");
    TimeCollectEdit = edit("TimeCollectEdit", "TimeCollect:");
    TimeCollectHours = NewLabel(CoordinatesGroup, "TimeCollectHours", "");
    cg->addWidget(TimeCollectHours, r++, 1);
    SaveOnAscii = NewButton(CoordinatesGroup, "SaveOnAscii", "SaveOnAscii");
    SaveOnAscii->setToolTip(QStringLiteral("saves the traceheader coordinates on an ASCII-file"));
    cg->addWidget(SaveOnAscii, r, 0, 1, 2);

    // Group "Create(3D)Ensembles".
    auto* ensembles = NewGroupBox(this, "Create3DEnsembles", "Create(3D)Ensembles");
    auto* eg = new QGridLayout(ensembles);
    Create3DEnsemblesRadioGroup =
        NewRadioGroup(ensembles, "Create3DEnsemblesRadioGroup", "",
                      {"equidistant", "distance markers", "comment markers", "constr.change markers"});
    Create3DEnsemblesRadioGroup->SetItemIndex(0);
    Create3DTracesLabel = NewLabel(ensembles, "Create3DTracesLabel", "nr. traces");
    Create3DTraces = spin(ensembles, "Create3DTraces", 1, 1000000, 1);
    Create3DButton = NewButton(ensembles, "Create3DButton", "create");
    eg->addWidget(Create3DEnsemblesRadioGroup, 0, 0, 1, 2);
    eg->addWidget(Create3DTracesLabel, 1, 0);
    eg->addWidget(Create3DTraces, 1, 1);
    eg->addWidget(Create3DButton, 2, 0, 1, 2);

    // Group "Update".
    Actualize = NewGroupBox(this, "Actualize", "Update");
    auto* ug = new QVBoxLayout(Actualize);
    TypeEdit = new QComboBox(Actualize);
    TypeEdit->setObjectName(QStringLiteral("TypeEdit"));
    TypeEdit->setEditable(true);
    TypeEdit->setMaxVisibleItems(11);
    for (const char* m : TraceHeaderUpdateMethods) TypeEdit->addItem(QString::fromLatin1(m));
    ActualizeButton = NewButton(Actualize, "ActualizeButton", "update");
    ProjectYToXZ = NewButton(Actualize, "ProjectYToXZ", "project y to xz-plane");
    ProjectZToXY = NewButton(Actualize, "ProjectZToXY", "project z to xy-plane");
    ug->addWidget(TypeEdit);
    ug->addWidget(ActualizeButton);

    QLayout* l = nullptr;
    CirclePanel = panel(Actualize, "CirclePanel", "", l);
    auto* circle = static_cast<QGridLayout*>(l);
    RadiusLabel = NewLabel(CirclePanel, "RadiusLabel", "radius: ");
    XMidLabel = NewLabel(CirclePanel, "XMidLabel", "x-mid:");
    YMidLabel = NewLabel(CirclePanel, "YMidLabel", "y-mid:");
    RadiusEdit = NewLineEdit(CirclePanel, "RadiusEdit");
    XMidEdit = NewLineEdit(CirclePanel, "XMidEdit");
    YMidEdit = NewLineEdit(CirclePanel, "YMidEdit");
    circle->addWidget(RadiusLabel, 0, 0);
    circle->addWidget(RadiusEdit, 0, 1);
    circle->addWidget(XMidLabel, 1, 0);
    circle->addWidget(XMidEdit, 1, 1);
    circle->addWidget(YMidLabel, 2, 0);
    circle->addWidget(YMidEdit, 2, 1);
    ug->addWidget(CirclePanel);

    UTMPanel = panel(Actualize, "UTMPanel", "", l);
    auto* utm = static_cast<QGridLayout*>(l);
    UTMConversionZone = NewRadioGroup(UTMPanel, "UTMConversionZone", "", {"automatic", "distinct zone"});
    UTMConversionZone->SetItemIndex(0);
    UTMComboBox = NewUTMZoneBox(UTMPanel);
    UTMConversionDegree = NewRadioGroup(UTMPanel, "UTMConversionDegree", "", {"degree", "arcsec"});
    UTMConversionDegree->SetItemIndex(0);
    UTMActZone = NewLabel(UTMPanel, "UTMActZone", "");
    utm->addWidget(UTMConversionZone, 0, 0);
    utm->addWidget(UTMComboBox, 0, 1);
    utm->addWidget(UTMConversionDegree, 1, 0);
    utm->addWidget(UTMActZone, 1, 1);
    ug->addWidget(UTMPanel);
    UTMLatitudeCoordinate = NewRadioGroup(Actualize, "UTMLatitudeCoordinate", "latitude", {"x-coord", "y-coord"}, 2);
    UTMLatitudeCoordinate->SetItemIndex(0);
    ug->addWidget(UTMLatitudeCoordinate);
    NationalConversionBox = NewRadioGroup(Actualize, "NationalConversionBox", "national conversion",
                                          {"RD-conversion (netherlands)", "Swiss CH1903", "Swiss CH1903+_LV95",
                                           "Swiss CH1903+_LV03"});
    NationalConversionBox->SetItemIndex(0);
    ug->addWidget(NationalConversionBox);

    CalculateDistanciesPanel = panel(Actualize, "CalculateDistanciesPanel", "", l);
    auto* dist = static_cast<QGridLayout*>(l);
    StartDistanceEdit = NewLineEdit(CalculateDistanciesPanel, "StartDistanceEdit");
    CalculateDistanciesUseZCoordinate =
        NewCheckBox(CalculateDistanciesPanel, "CalculateDistanciesUseZCoordinate", "use z-coordinates");
    dist->addWidget(NewLabel(CalculateDistanciesPanel, "StartDistanceLabel", "start distance: "), 0, 0);
    dist->addWidget(StartDistanceEdit, 0, 1);
    dist->addWidget(CalculateDistanciesUseZCoordinate, 1, 0, 1, 2);
    ug->addWidget(CalculateDistanciesPanel);

    CorrectOffsetPanel = panel(Actualize, "CorrectOffsetPanel", "", l);
    auto* off = static_cast<QGridLayout*>(l);
    CorrectOffsetLabel = NewLabel(CorrectOffsetPanel, "CorrectOffsetLabel", "offset:");
    CorrectLatOffsetLabel = NewLabel(CorrectOffsetPanel, "CorrectLatOffsetLabel", "lateral offset:");
    CorrectOffsetEdit = NewLineEdit(CorrectOffsetPanel, "CorrectOffsetEdit");
    CorrectLatOffsetEdit = NewLineEdit(CorrectOffsetPanel, "CorrectLatOffsetEdit");
    CorrectOffsetReadFromFile = NewCheckBox(CorrectOffsetPanel, "CorrectOffsetReadFromFile", "offsets from file");
    CorrectOffsetReadFromFile->setToolTip(
        QStringLiteral("if activated the offsets are read from an ASCII-file named CorrectOffset.txt"));
    CorrectOffsetSmoothTracesLabel = NewLabel(CorrectOffsetPanel, "CorrectOffsetSmoothTracesLabel", "smooth traces:");
    CorrectOffsetSmoothTraces = spin(CorrectOffsetPanel, "CorrectOffsetSmoothTraces", 1, 1000, 10);
    CorrectOffsetSmoothDirection =
        NewRadioGroup(CorrectOffsetPanel, "CorrectOffsetSmoothDirection", "smooth dir.", {"back", "middle", "forward"}, 3);
    CorrectOffsetSmoothDirection->SetItemIndex(0);
    off->addWidget(CorrectOffsetLabel, 0, 0);
    off->addWidget(CorrectOffsetEdit, 0, 1);
    off->addWidget(CorrectLatOffsetLabel, 1, 0);
    off->addWidget(CorrectLatOffsetEdit, 1, 1);
    off->addWidget(CorrectOffsetReadFromFile, 2, 0, 1, 2);
    off->addWidget(CorrectOffsetSmoothTracesLabel, 3, 0);
    off->addWidget(CorrectOffsetSmoothTraces, 3, 1);
    off->addWidget(CorrectOffsetSmoothDirection, 4, 0, 1, 2);
    ug->addWidget(CorrectOffsetPanel);

    Interpolation0DataPanel = panel(Actualize, "Interpolation0DataPanel", "", l);
    IgnoreTimeCollect = NewCheckBox(Interpolation0DataPanel, "IgnoreTimeCollect", "ignore time collect");
    l->addWidget(IgnoreTimeCollect);
    ug->addWidget(Interpolation0DataPanel);

    TopographyPanel = panel(Actualize, "TopographyPanel", "", l);
    TopographyShot = NewCheckBox(TopographyPanel, "TopographyShot", "update shot z-pos.", true);
    TopographyReceiver = NewCheckBox(TopographyPanel, "TopographyReceiver", "update receiver z-pos.", true);
    TopographyUseXReceiverCoordinates =
        NewCheckBox(TopographyPanel, "TopographyUseXReceiverCoordinates", "use x-traceheadercoord.", true);
    ApplyXZTopography = NewCheckBox(TopographyPanel, "ApplyXZTopography", "apply x-z topography", false);
    for (QWidget* w : std::initializer_list<QWidget*>{TopographyShot, TopographyReceiver,
                                                      TopographyUseXReceiverCoordinates, ApplyXZTopography})
        l->addWidget(w);
    ug->addWidget(TopographyPanel);

    GPSTimesPanel = panel(Actualize, "GPSTimesPanel", "", l);
    GPSTimesFormat = NewRadioGroup(GPSTimesPanel, "GPSTimesFormat", "",
                                   {"NMEA-Format", "ASCII1-Format", "ASCII-MapSource (UTM,GK)"});
    GPSTimesFormat->SetItemIndex(0);
    GPSTimesLinearInterpolation =
        NewCheckBox(GPSTimesPanel, "GPSTimesLinearInterpolation", "pure linear interpolation");
    GPSTimesCheckAccelerations = NewCheckBox(GPSTimesPanel, "GPSTimesCheckAccelerations", "check accelerations");
    GPSTimesCheckAccelerations->setEnabled(false);
    GPSTimesCheckUseLineParts = NewCheckBox(GPSTimesPanel, "GPSTimesCheckUseLineParts", "use lineparts");
    CheckDeviation = NewCheckBox(GPSTimesPanel, "CheckDeviation", "max.dev.time 1s");
    for (QWidget* w : std::initializer_list<QWidget*>{GPSTimesFormat, GPSTimesLinearInterpolation,
                                                      GPSTimesCheckAccelerations, GPSTimesCheckUseLineParts,
                                                      CheckDeviation})
        l->addWidget(w);
    ug->addWidget(GPSTimesPanel);

    GPSTraceDelayBox = panel(Actualize, "GPSTraceDelayBox", "trace delay", l);
    GPSTraceDelay = spin(GPSTraceDelayBox, "GPSTraceDelay", -1000000, 1000000, 0);
    l->addWidget(GPSTraceDelay);
    ug->addWidget(GPSTraceDelayBox);
    NoDegreeConversion = NewCheckBox(Actualize, "NoDegreeConversion", "NMEA-string no degree");
    ConsiderBlankGPSLines = NewCheckBox(Actualize, "ConsiderBlankGPSLines", "consider blank lines");
    AsciiInterpolUseDistancies =
        NewCheckBox(Actualize, "AsciiInterpolUseDistancies", "distancies instead of tracenos");
    ug->addWidget(NoDegreeConversion);
    ug->addWidget(ConsiderBlankGPSLines);
    ug->addWidget(AsciiInterpolUseDistancies);
    ug->addWidget(ProjectYToXZ);
    ug->addWidget(ProjectZToXY);
    ug->addStretch();

    // Group "ControlPanel".
    ControlPanel = NewGroupBox(this, "ControlPanel", "");
    // Its buttons stay in view on a screen too small for the dialog.
    ControlPanel->setProperty(ScreenFitKeepInView, true);
    auto* cp = new QHBoxLayout(ControlPanel);
    ApplyButton = NewButton(ControlPanel, "ApplyButton", "apply");
    CloseButton = NewButton(ControlPanel, "CloseButton", "close");
    Button1 = NewButton(ControlPanel, "Button1", "Button1");
    Button1->setVisible(false);
    cp->addWidget(ApplyButton);
    cp->addWidget(CloseButton);
    cp->addWidget(Button1);

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(CoordinatesGroup);
    left->addWidget(ensembles);
    left->addWidget(ControlPanel);
    left->addStretch();
    layout->addLayout(left);
    layout->addWidget(Actualize);

    // No button acts on Return: Return in the method box or an edit is not a click (it would
    // open the ASCII export, the first button).
    for (QPushButton* button : findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }

    connect(TraceNumberSpinEdit, &QSpinBox::valueChanged, this, [this] {
        if (!FFilling) TraceNumberSpinEditChange();
    });
    connect(TypeEdit, &QComboBox::currentTextChanged, this, [this] {
        if (!FFilling) TypeEditChange();
    });
    connect(ActualizeButton, &QPushButton::clicked, this, [this] { ActualizeButtonClick(); });
    connect(ApplyButton, &QPushButton::clicked, this, [this] { ApplyButtonClick(); });
    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseButtonClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(SaveOnAscii, &QPushButton::clicked, this, [this] { SaveOnAsciiClick(); });
    connect(Create3DButton, &QPushButton::clicked, this, [this] { Create3DButtonClick(); });
    connect(ProjectYToXZ, &QPushButton::clicked, this, [this] { ProjectYToXZClick(ProjectYToXZ); });
    connect(ProjectZToXY, &QPushButton::clicked, this, [this] { ProjectYToXZClick(ProjectZToXY); });
    connect(UTMConversionZone, &TRadioGroup::ItemIndexChanged, this, [this] { UTMConversionZoneClick(); });
    connect(UTMConversionDegree, &TRadioGroup::ItemIndexChanged, this,
            [this](int i) { TraceHeaderUTMConversionDegreeIndex = i; });
    connect(UTMComboBox, &QComboBox::currentTextChanged, this,
            [this](const QString& t) { TraceHeaderUTMZoneText = QStringToAnsi(t); });
    connect(UTMLatitudeCoordinate, &TRadioGroup::ItemIndexChanged, this, [this] { UTMLatitudeCoordinateClick(); });
    connect(GPSTimesFormat, &TRadioGroup::ItemIndexChanged, this, [this] { GPSTimesFormatClick(); });
    connect(GPSTimesLinearInterpolation, &QCheckBox::toggled, this, [this] { GPSTimesLinearInterpolationClick(); });
    connect(ConsiderBlankGPSLines, &QCheckBox::clicked, this, [this] { ConsiderBlankGPSLinesClick(); });
    connect(CorrectOffsetReadFromFile, &QCheckBox::toggled, this, [this] { CorrectOffsetReadFromFileClick(); });
    connect(Create3DEnsemblesRadioGroup, &TRadioGroup::ItemIndexChanged, this,
            [this] { Create3DEnsemblesRadioGroupClick(); });
    connect(CalculateDistanciesUseZCoordinate, &QCheckBox::toggled, this,
            [](bool on) { ::CalculateDistanciesUseZCoordinate = on; });
    connect(IgnoreTimeCollect, &QCheckBox::toggled, this, [](bool on) { IgnoreTimeCollectChecked = on; });
    connect(CorrectOffsetSmoothTraces, &QSpinBox::valueChanged, this, [](int v) { ::CorrectOffsetSmoothTraces = v; });
    connect(CorrectOffsetSmoothDirection, &TRadioGroup::ItemIndexChanged, this,
            [](int i) { CorrectOffsetSmoothDirectionIndex = i; });
    ShowPanelsAndHeader();
}

void TTraceHeaderForm::setTraceNumberText(int n)
{
    const bool filling = FFilling;
    FFilling = true;
    TraceNumberSpinEdit->setValue(n);
    FFilling = filling;
}

void TTraceHeaderForm::FormShow()
{
    TraceHeaderSource = 0;
    for (QLineEdit* e : {DistanceEdit, ShotXEdit, ShotYEdit, RecXEdit, RecYEdit, CMPXEdit, CMPYEdit})
        e->setReadOnly(true);
    ApplyButton->setEnabled(false);
    Actualize->setVisible(true);
    UTMLatitudeCoordinate->SetItemIndex(LatitudeCoordinateItem);
    ShownTraceNumber = 1;
    TraceHeaderEdited = false;
    FFilling = true;
    TypeEdit->setCurrentIndex(0);
    TypeEdit->setEditText(QStringLiteral("fileheader"));
    FFilling = false;
    LoadShownTrace(1);
    StartDistanceForDistances = ProfileStartPosition;
    ShowPanelsAndHeader();
    // The window takes the size of what it shows (the hidden option panels take no room), within
    // the screen.
    AdjustWindowToContent(this);
}

void TTraceHeaderForm::FormActivate()
{
    if (TraceHeaderFormFile.empty()) return;
    ParameterFilePath = DataFilePairRule(TraceHeaderFormFile);
    ReadParameterFile(1, 0, 0);
}

void TTraceHeaderForm::ShowPanelsAndHeader()
{
    FFilling = true;
    setTraceNumberText(ShownTraceNumber);
    SetEditText(RadiusEdit, GeneralNumberText(Param1, 7));
    SetEditText(XMidEdit, GeneralNumberText(Param2, 7));
    SetEditText(YMidEdit, GeneralNumberText(Param3, 7));
    SetEditText(StartDistanceEdit, GeneralNumberText(StartDistanceForDistances, 7));

    for (QWidget* w : std::initializer_list<QWidget*>{
             CirclePanel, UTMPanel, UTMLatitudeCoordinate, NationalConversionBox, CalculateDistanciesPanel,
             CorrectOffsetPanel, Interpolation0DataPanel, TopographyPanel, GPSTimesPanel, GPSTraceDelayBox,
             NoDegreeConversion, ConsiderBlankGPSLines, AsciiInterpolUseDistancies})
        w->setVisible(false);
    ConsiderBlankGPSLines->setText(QStringLiteral("consider blank lines"));
    ConsiderBlankGPSLines->setToolTip(QStringLiteral("if activated blank lines within the gps-file will be considered "
                                                     "to be associated with a GPS-mark within the radar datafile"));
    UTMConversionZone->setEnabled(true);

    const std::string m = QStringToAnsi(TypeEdit->currentText());
    const bool markerPlain = m == "Marker-GPS" && !ConsiderBlankGPSLines->isChecked();
    auto latitude = [this](const char* hint) {
        UTMLatitudeCoordinate->setVisible(true);
        UTMLatitudeCoordinate->setToolTip(QString::fromLatin1(hint));
    };
    if (markerPlain || isOneOf(m, {"IDS-GPS", "PulseEkko-GPS", "UTSI-GPS", "Geode-GPS", "GSSI-GPS", "GPS-times",
                                   "GPS-times spatial interpol.", "CSV-GPS"}))
        NoDegreeConversion->setVisible(true);
    if (m == "IDS-GPS") ConsiderBlankGPSLines->setVisible(true);
    if (m == "Marker-GPS") {
        ConsiderBlankGPSLines->setVisible(true);
        ConsiderBlankGPSLines->setText(QStringLiteral("M-Master-Format"));
        ConsiderBlankGPSLines->setToolTip(QStringLiteral(
            "if activated the M-Marker-Format will be used - otherwise the standard NMEA-format"));
    }
    if (m == "circle") {
        CirclePanel->setVisible(true);
        XMidLabel->setText(QStringLiteral("x-mid:"));
        YMidLabel->setText(QStringLiteral("y-mid:"));
        const QString hint = QStringLiteral("enter the midpoint coordinates of the circle the profile is acquired");
        XMidEdit->setToolTip(hint);
        YMidEdit->setToolTip(hint);
    }
    if (m == "UTM-conversion" || m == "UTM-DEGREE-conversion") {
        UTMPanel->setVisible(true);
        latitude(LatitudeHintConversion);
    }
    if (m == "UTM-DEGREE-conversion") {
        UTMConversionZone->SetItemIndex(1);
        UTMConversionZone->setEnabled(false);
    }
    if (m == "national conversion") {
        NationalConversionBox->setVisible(true);
        latitude(LatitudeHintConversion);
    }
    if (isOneOf(m, {"RAMAC-GPS", "WSKTRANS-GPS", "CSV-GPS"})) {
        latitude(LatitudeHintGps);
        GPSTraceDelayBox->setVisible(true);
    }
    if (markerPlain || isOneOf(m, {"IDS-GPS", "UTSI-GPS", "PulseEkko-GPS", "Geode-GPS", "GSSI-GPS"}))
        latitude(LatitudeHintGps);
    if (m == "ASCII-file/interpol.") AsciiInterpolUseDistancies->setVisible(true);
    if (m == "calculate distancies") CalculateDistanciesPanel->setVisible(true);
    if (m == "topography (x,z values)") TopographyPanel->setVisible(true);
    if (m == "GPS-times" || m == "GPS-times spatial interpol.") {
        GPSTimesPanel->setVisible(true);
        UTMLatitudeCoordinate->setVisible(GPSTimesFormat->ItemIndex() == 0);
    }
    if (m == "correct for offset in profile direction" || m == "subtract constant value") {
        const bool offset = m == "correct for offset in profile direction";
        CorrectOffsetPanel->setVisible(true);
        CorrectOffsetLabel->setText(offset ? QStringLiteral("offset:") : QStringLiteral("x-value:"));
        CorrectLatOffsetLabel->setText(offset ? QStringLiteral("lateral offset:") : QStringLiteral("y-value:"));
        CorrectOffsetSmoothTraces->setVisible(offset);
        CorrectOffsetSmoothTracesLabel->setVisible(offset);
    }
    if (m == "interpolation 0-data") Interpolation0DataPanel->setVisible(true);
    if (m == "RAMAC-borehole") {
        CirclePanel->setVisible(true);
        XMidLabel->setText(QStringLiteral("pos-borehole 1:"));
        YMidLabel->setText(QStringLiteral("pos-borehole 2:"));
        XMidEdit->setToolTip(QStringLiteral("enter the x-position of the 1. borehole"));
        YMidEdit->setToolTip(QStringLiteral("enter the x-position of the 2. borehole"));
    }
    const bool circle = m == "circle";
    const bool centre = circle || m == "RAMAC-borehole";
    RadiusEdit->setEnabled(circle);
    RadiusLabel->setEnabled(circle);
    for (QWidget* w : std::initializer_list<QWidget*>{XMidEdit, YMidEdit, XMidLabel, YMidLabel}) w->setEnabled(centre);

    const TraceHeader& h = CurrentTraceHeader;
    auto shown = [](double v) { return HeaderValueText(v); };
    SetEditText(DistanceEdit, shown(h.Distance));
    SetEditText(ShotXEdit, shown(h.ShotX));
    SetEditText(ShotYEdit, shown(h.ShotY));
    SetEditText(RecXEdit, shown(h.ReceiverX));
    SetEditText(RecYEdit, shown(h.ReceiverY));
    SetEditText(CMPXEdit, shown(h.CMPX));
    SetEditText(CMPYEdit, shown(h.CMPY));
    SetEditText(RecZEdit, shown(h.ReceiverZ));
    SetEditText(ShotZEdit, shown(h.ShotZ));
    // The old 16-bit headers (formats 0 and 1) hold neither the acquisition time nor the scan
    // direction: their edits show 0 and take nothing.
    const bool newHeader = SampleFormat == 2 || SampleFormat == 3;
    TimeCollectEdit->setEnabled(newHeader);
    ScanDirectionEdit->setEnabled(newHeader);
    SetEditText(TimeCollectEdit, shown(h.TimeCollect));
    SetEditText(ScanDirectionEdit, shown(h.ScanDirection));
    SetEditText(TimeDelayEdit, shown(h.TimeDelay));
    SetEditText(EnsembleNoEdit, GeneralNumberText(h.EnsembleNo, 7));
    SetEditText(RecordNoEdit, GeneralNumberText(h.FieldRecordNo, 7));
    TimeCollectHours->setText(newHeader ? AnsiToQString(TimeCollectHoursText(h.TimeCollect)) : QString());
    FFilling = false;
}

bool TTraceHeaderForm::ReadEdits()
{
    float p1 = Param1, p2 = Param2, p3 = Param3;
    double start = StartDistanceForDistances;
    TraceHeader h = CurrentTraceHeader;
    try {
        StrToSingleVar(EditText(RadiusEdit), p1);
        StrToSingleVar(EditText(XMidEdit), p2);
        StrToSingleVar(EditText(YMidEdit), p3);
        StrToDoubleVar(EditText(StartDistanceEdit), start);
        // The header is a packed record: its fields are read and written by value.
        // An edit still showing its value keeps the value with all its digits.
        const auto number = [](QLineEdit* edit, double value) {
            const std::string text = EditText(edit);
            if (text == HeaderValueText(value)) return value;
            StrToDoubleVar(text, value);
            return value;
        };
        const auto whole = [&number](QLineEdit* edit, std::int32_t value) {
            const double v = number(edit, value);
            return static_cast<std::int32_t>(std::clamp(std::nearbyint(v), -2147483648.0, 2147483647.0));
        };
        h.Distance = number(DistanceEdit, h.Distance);
        h.ShotX = number(ShotXEdit, h.ShotX);
        h.ShotY = number(ShotYEdit, h.ShotY);
        h.ReceiverX = number(RecXEdit, h.ReceiverX);
        h.ReceiverY = number(RecYEdit, h.ReceiverY);
        h.CMPX = number(CMPXEdit, h.CMPX);
        h.CMPY = number(CMPYEdit, h.CMPY);
        h.ReceiverZ = number(RecZEdit, h.ReceiverZ);
        h.ShotZ = number(ShotZEdit, h.ShotZ);
        h.TimeCollect = number(TimeCollectEdit, h.TimeCollect);
        float delay = h.TimeDelay;
        StrToSingleVar(EditText(TimeDelayEdit), delay);
        h.TimeDelay = delay;
        h.EnsembleNo = whole(EnsembleNoEdit, h.EnsembleNo);
        h.FieldRecordNo = whole(RecordNoEdit, h.FieldRecordNo);
        h.ScanDirection = whole(ScanDirectionEdit, h.ScanDirection);
    } catch (const ConversionError& e) {
        ShowErrorOK(e.what());
        return false;
    }
    Param1 = p1, Param2 = p2, Param3 = p3;
    StartDistanceForDistances = start;
    static_cast<TraceHeader&>(CurrentTraceHeader) = h;
    return true;
}

void TTraceHeaderForm::TraceNumberSpinEditChange()
{
    if (NumberOfTraces <= 0 || TraceNumberSpinEdit->text().isEmpty()) return;
    int n = TraceNumberSpinEdit->value();
    if (n < 1 || n > NumberOfTraces) {
        n = std::clamp(n, 1, NumberOfTraces);
        ShownTraceNumber = n;
        ShowPanelsAndHeader();
    }
    ShownTraceNumber = n;
    LoadShownTrace(n);
    ShowPanelsAndHeader();
}

void TTraceHeaderForm::TypeEditChange() { TraceNumberSpinEditChange(); }

void TTraceHeaderForm::refresh()
{
    if (!SlotFileName[1].empty()) {
        int recordSize = 0;
        LoadTraceHeadersOfCurrentFile(recordSize);
    }
    ShownTraceNumber = TraceNumberSpinEdit->value();
    LoadShownTrace(ShownTraceNumber);
    ShowPanelsAndHeader();
}

bool TTraceHeaderForm::planeTest(const std::string& method)
{
    if (upperFirst(ProfileDirection) == 'Z' || (upperFirst(ProfileConstantAxis) == 'Z' && method != "circle")) {
        ShowErrorAbort("actualizing trace header only possible for lines lying within the xy-plane");
        return false;
    }
    return true;
}

bool TTraceHeaderForm::confirm(const std::string& text)
{
    return ShowMessageDialog(MessageKind::Confirmation, text, mbOK | mbCancel) == mbOK;
}

std::string TTraceHeaderForm::chooseFile(const std::string& folder, const std::string& filter)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::Open;
    request.filter = filter;
    request.initialDirectory = folder;
    const std::vector<std::string> chosen = ShowFileDialog(request);
    return chosen.empty() ? std::string() : chosen.front();
}

void TTraceHeaderForm::LoadShownTrace(int n)
{
    LoadTraceHeaderForDisplay(TraceHeaderFormFile, n, TraceHeaderSource);
    FDocument.Take(TraceHeaderFormFile);
}

bool TTraceHeaderForm::RewriteShownPair(const std::function<void()>& rewrite)
{
    return WriteOverReadPair(
        FDocument, "its trace header is shown again",
        [&] {
            // The header of the pair rewritten, read under the lock.
            readHeaderOfShownFile(TraceHeaderFormFile);
            rewrite();
            return true;
        },
        [this] { refresh(); });
}

namespace {

// A worker's argument as a queued call keeps it: its failure flag by reference, the rest by value.
template <class T>
struct QueuedArgument {
    using type = std::decay_t<T>;
};
template <>
struct QueuedArgument<bool&> {
    using type = std::reference_wrapper<bool>;
};

template <class... A>
std::function<void(A...)> Queued(std::vector<std::function<void()>>& queue, const std::function<void(A...)>& worker)
{
    return [&queue, worker](A... a) {
        queue.push_back([worker, args = std::tuple<typename QueuedArgument<A>::type...>(a...)]() mutable {
            std::apply(worker, args);
        });
    };
}

// The workers as "update" calls them while it asks: each call is queued with its arguments, to run
// when the window writes.
TraceHeaderWorkerTable QueuedWorkers(const TraceHeaderWorkerTable& real, std::vector<std::function<void()>>& queue)
{
    TraceHeaderWorkerTable w;
    w.ApplyTraceHeaderUpdate = Queued(queue, real.ApplyTraceHeaderUpdate);
    w.InterpolateTraceHeaders = Queued(queue, real.InterpolateTraceHeaders);
    w.AssignShotGeometryFile = Queued(queue, real.AssignShotGeometryFile);
    w.AssignShotGeometryByDistance = Queued(queue, real.AssignShotGeometryByDistance);
    w.AssignGpsToMarkedTraces = Queued(queue, real.AssignGpsToMarkedTraces);
    w.AssignGpsAsciiLines = Queued(queue, real.AssignGpsAsciiLines);
    w.AssignGpsByTimes = Queued(queue, real.AssignGpsByTimes);
    w.ApplyTopographyFile = Queued(queue, real.ApplyTopographyFile);
    w.AssignRamacBoreholeFile = Queued(queue, real.AssignRamacBoreholeFile);
    w.AssignTraceTimesFromColumnFile = Queued(queue, real.AssignTraceTimesFromColumnFile);
    w.AssignSecondProfileMarkerHeaders = Queued(queue, real.AssignSecondProfileMarkerHeaders);
    return w;
}

// The methods of the list that write angles into the trace positions (a GPS log's degrees, the
// conversion back to degrees), and those that write them in a unit of length.
bool WritesAngles(const std::string& method, int gpsTimesFormat)
{
    if (method == "GPS-times" || method == "GPS-times spatial interpol.") return gpsTimesFormat != 2;
    return isOneOf(method, {"RAMAC-GPS", "CSV-GPS", "IDS-GPS", "PulseEkko-GPS", "UTSI-GPS", "GSSI-GPS", "Marker-GPS",
                            "NWI-GPS", "Geode-GPS", "UTM-DEGREE-conversion"});
}
bool WritesLengths(const std::string& method, int gpsTimesFormat)
{
    if (method == "GPS-times" || method == "GPS-times spatial interpol.") return gpsTimesFormat == 2;
    return isOneOf(method, {"fileheader", "fileheader 3D", "circle", "ASCII-file", "ASCII-file/interpol.",
                            "UTM-conversion", "national conversion", "project on x-coord.", "WSKTRANS-GPS",
                            "RAMAC-borehole", "RAMAC-borehole/dev."});
}

} // namespace

void TTraceHeaderForm::ActualizeButtonClick()
{
    // First everything asked, then the rewrites in one step over the pair the window read.
    ShownPairUpdate update;
    bool failed = false;
    ActualizeShownFile(update, failed);
    if (update.writes.empty()) return;
    const std::string m = QStringToAnsi(TypeEdit->currentText());
    const std::string file = TraceHeaderFormFile;
    // Positions held on a staircase: never a silent staircase of positions or distances
    // computed along them. Judged on the positions the method reads, before it runs.
    const std::string consequence = SinglePositionsConsequence(m);
    const std::string said = consequence.empty() ? std::string() : SinglePositionsOfFileText(file, consequence);
    const int gpsTimesFormat = GPSTimesFormat->ItemIndex();
    // The workers know that this window runs them (the offsets file applies then), and the
    // parameters as typed.
    const auto writes = [&update] {
        struct Updating {
            explicit Updating(const std::array<double, 4>& typed)
            {
                TraceHeaderFormUpdating = true;
                TypedHeaderMethodParams = &typed;
            }
            ~Updating()
            {
                TraceHeaderFormUpdating = false;
                TypedHeaderMethodParams = nullptr;
            }
        } updating(update.typed);
        for (const std::function<void()>& write : update.writes) write();
    };
    // What a record of the old formats would round is written only when the user agrees. Not
    // probed: the methods that write no x, y or distance (and rewrite the header file). The
    // positions are angles where the method writes them, or keeps them where they lie as
    // degrees do.
    readHeaderOfShownFile(file);
    const int format = SampleFormat;
    const bool probed = (format == 0 || format == 1) &&
                        !isOneOf(m, {"tabella", "IDS-Times", "topography (x,z values)",
                                     "second profile marker positions", "get ensemble/scandir.from coord."});
    std::string range;
    const bool angles = WritesAngles(m, gpsTimesFormat) ||
                        (probed && !WritesLengths(m, gpsTimesFormat) && ReceiversMayBeDegrees(file, range));
    PositionNarrowingQuestion narrowing("\"" + m + "\"", angles);
    if (probed && !narrowing.askFirst(file, format, [&] {
            readHeaderOfShownFile(file);
            writes();
        }))
        return;
    failed = false;
    const bool written = RewriteShownPair(writes);
    if (!written) return;
    for (const std::function<void()>& shown : update.after) shown();
    if (!failed && !narrowing.refused()) {
        if (WritesAngles(m, gpsTimesFormat)) AnglesWrittenByMethod[file] = m;
        else if (WritesLengths(m, gpsTimesFormat)) AnglesWrittenByMethod.erase(file);
        if (!said.empty()) ShowMessageDialog(MessageKind::Warning, said, mbOK);
    }
    refresh();
}

void TTraceHeaderForm::ActualizeShownFile(ShownPairUpdate& update, bool& failed)
{
    Param4 = 0;
    const std::string F = TraceHeaderFormFile;
    if (F.empty()) {
        ShowErrorAbort("no file loaded");
        return;
    }
    // A typed method that is none of the list updates nothing: the worker would take it for
    // "fileheader" and give every trace its position from the file header.
    if (RefusedUnlistedBoxText(TypeEdit, "trace header update method")) return;
    readHeaderOfShownFile(F);
    const std::string m = QStringToAnsi(TypeEdit->currentText());
    const std::string ascii = ProjectDirectory + "/ASCII/";
    TraceHeaderWorkerTable w = QueuedWorkers(TraceHeaderWorkers, update.writes);
    const int latitude = UTMLatitudeCoordinate->ItemIndex();
    const bool noDegree = NoDegreeConversion->isChecked();
    const bool blanks = ConsiderBlankGPSLines->isChecked();

    // Methods that start with a file choice.
    struct Choice {
        const char* method;
        const char* filter;
    };
    static const Choice choices[] = {
        {"ASCII-file", "shot geometry files (*.DST)|*.DST"},
        {"ASCII-file/interpol.", "shot geometry files (*.DST)|*.DST"},
        {"topography (x,z values)", "Topography-data(*.TOP)|*.TOP|all files|*.*"},
        {"RAMAC-GPS", "GPS data (*.COR)|*.COR"},
        {"WSKTRANS-GPS", "GPS data (*.ut?)|*.ut;*.utm"},
        {"CSV-GPS", "GPS data (*.csv)|*.csv"},
        {"IDS-GPS", "GPS data (*.gps)|*.gps"},
        {"IDS-Times", "Times data (*.txt)|*.txt"},
        {"PulseEkko-GPS", "GPS data (*.gps)|*.gps"},
        {"UTSI-GPS", "GPS data (*.gps)|*.gps"},
        {"GSSI-GPS", "GPS data (*.dzg)|*.dzg"},
        {"Marker-GPS", "GPS data (*.txt,*.gps)|*.txt;*.gps"},
        {"NWI-GPS", "GPS data (*.nwi)|*.nwi"},
        {"Geode-GPS", "GPS data (*.log)|*.log"},
        {"GPS-times", "gps files (*.*)|*.*"},
        {"GPS-times spatial interpol.", "gps files (*.*)|*.*"},
        {"RAMAC-borehole", "RAMAC-borehole files (*.tlf)|*.tlf"},
        {"RAMAC-borehole/dev.", "RAMAC-borehole files (*.tlf)|*.tlf"},
    };
    for (const Choice& c : choices) {
        if (m != c.method) continue;
        const std::string G = chooseFile(ascii, c.filter);
        if (G.empty()) return;
        const int delay = GPSTraceDelay->value();
        if (m == "ASCII-file") {
            w.AssignShotGeometryFile(failed, F, G, true, false);
        } else if (m == "ASCII-file/interpol.") {
            if (AsciiInterpolUseDistancies->isChecked())
                w.AssignShotGeometryByDistance(failed, F, G);
            else
                w.AssignShotGeometryFile(failed, F, G, true, true);
        } else if (m == "topography (x,z values)") {
            w.ApplyTopographyFile(failed, F, G, TopographyShot->isChecked(), TopographyReceiver->isChecked(),
                                  TopographyUseXReceiverCoordinates->isChecked(), ApplyXZTopography->isChecked(), false);
        } else if (m == "RAMAC-GPS") {
            w.AssignGpsAsciiLines(failed, F, G, true, true, false, 0, latitude, delay);
        } else if (m == "WSKTRANS-GPS") {
            w.AssignGpsAsciiLines(failed, F, G, true, true, false, 1, latitude, delay);
        } else if (m == "CSV-GPS") {
            w.AssignGpsAsciiLines(failed, F, G, true, true, noDegree, 2, latitude, delay);
        } else if (m == "IDS-Times") {
            w.AssignTraceTimesFromColumnFile(failed, F, G, 1, 2, 8, 10, static_cast<int>(std::nearbyint(ChannelNumber)),
                                             1, true);
        } else if (m == "Marker-GPS" && blanks) {
            w.AssignGpsAsciiLines(failed, F, G, true, true, false, 3, latitude, 0);
        } else if (m == "NWI-GPS") {
            w.AssignGpsAsciiLines(failed, F, G, true, true, false, 4, 0, 0);
        } else if (m == "GPS-times" || m == "GPS-times spatial interpol.") {
            if (m == "GPS-times") w.InterpolateTraceHeaders(F, false, true, false, failed, 10);
            w.AssignGpsByTimes(failed, F, G, true, true, noDegree, GPSTimesFormat->ItemIndex(),
                               GPSTimesLinearInterpolation->isChecked(), GPSTimesCheckAccelerations->isChecked(),
                               GPSTimesCheckUseLineParts->isChecked(), CheckDeviation->isChecked(), latitude);
        } else if (m == "RAMAC-borehole") {
            if (!ReadEdits()) return;
            w.AssignRamacBoreholeFile(failed, F, G, true, false, Param2, Param3);
        } else if (m == "RAMAC-borehole/dev.") {
            w.AssignRamacBoreholeFile(failed, F, G, true, true, 0, 0);
        } else {
            // The GPS logs of marked traces.
            const int kind = m == "IDS-GPS" ? 0 : m == "PulseEkko-GPS" ? 1 : m == "Geode-GPS" ? 2
                           : m == "GSSI-GPS" ? 3 : m == "UTSI-GPS" ? 4 : 5;
            w.AssignGpsToMarkedTraces(failed, F, G, true, true, noDegree, blanks, kind, latitude, 0);
        }
        return;
    }

    if (m == "tabella") {
        ShowTraceHeaderTabella(this, 2);
        return;
    }
    if (!planeTest(m)) return;
    if (m == "interpolation" || m == "interpolation 0-data" || m == "interpolation equal data") {
        if (!confirm("you want to interpolate the traceheaders")) return;
        if (m == "interpolation") w.InterpolateTraceHeaders(F, false, false, false, failed, 0);
        if (m == "interpolation 0-data") w.InterpolateTraceHeaders(F, false, true, false, failed, 0);
        if (m == "interpolation equal data") {
            w.InterpolateTraceHeaders(F, false, false, true, failed, 0);
            // The second coordinate only where the first did not refuse the file: the calls run
            // when the window writes.
            update.writes.push_back([interpolate = TraceHeaderWorkers.InterpolateTraceHeaders, F, &failed] {
                if (!failed) interpolate(F, false, false, true, failed, 1);
            });
        }
    } else if (m == "UTM-conversion" || m == "UTM-DEGREE-conversion" || m == "national conversion") {
        const std::string method =
            m == "national conversion" ? QStringToAnsi(NationalConversionBox->Item(NationalConversionBox->ItemIndex())->text()) : m;
        if (!ConfirmDegreesOfLengthUnit(F, method)) return;
        if (!confirm("you want to perform a " + m)) return;
        if (m == "UTM-DEGREE-conversion" && UTMComboBox->currentText() == QLatin1String("zone")) {
            ShowErrorAbort("no valid UTM-zone chosen");
            return;
        }
        w.ApplyTraceHeaderUpdate(F, method, failed, Param1, Param2, Param3, 0, 0);
        // The zone the conversion took, and the grid zone of the own series.
        update.after.push_back([this] {
            UTMComboBox->setEditText(AnsiToQString(TraceHeaderUTMZoneText));
            UTMActZone->setText(AnsiToQString(TraceHeaderUTMActZoneText));
        });
    } else if (m == "second profile marker positions") {
        const std::string G = chooseFile(ProjectDirectory + "/rohdata/", "zozozor files (*.??T)|*.??T");
        if (G.empty()) return;
        w.AssignSecondProfileMarkerHeaders(F, G, failed);
        return;
    } else {
        if (!confirm("you want to actualize the trace header based on the " + m + " coordinates")) return;
        if ((m == "circle" || m == "calculate distancies") && !ReadEdits()) return;
        if (m == "calculate distancies" && !DistancesFromLengths(F)) return;
        if (m == "correct for offset in profile direction" || m == "subtract constant value") {
            float p2 = Param2, p3 = Param3;
            try {
                StrToSingleVar(EditText(CorrectOffsetEdit), p2);
                StrToSingleVar(EditText(CorrectLatOffsetEdit), p3);
            } catch (const ConversionError& e) {
                ShowErrorOK(e.what());
                return;
            }
            Param2 = p2, Param3 = p3;
            // The constants as typed: a map coordinate's single would be off by centimetres.
            const auto typed = [](const std::string& text, float single) {
                double v = single;
                try {
                    StrToDoubleVar(text, v);
                } catch (const ConversionError&) {
                }
                return static_cast<float>(v) == single ? v : static_cast<double>(single);
            };
            update.typed[1] = typed(EditText(CorrectOffsetEdit), Param2);
            update.typed[2] = typed(EditText(CorrectLatOffsetEdit), Param3);
            if (m == "correct for offset in profile direction") {
                Param1 = static_cast<float>(CorrectOffsetSmoothTraces->value());
                Param4 = static_cast<float>(CorrectOffsetSmoothDirection->ItemIndex());
                int recordSize = 0;
                LoadTraceHeadersOfCurrentFile(recordSize);
            }
        }
        update.typed[0] = Param1, update.typed[3] = Param4;
        if (m != "correct for offset in profile direction" && m != "subtract constant value")
            update.typed[1] = Param2, update.typed[2] = Param3;
        w.ApplyTraceHeaderUpdate(F, m, failed, Param1, Param2, Param3, Param4, 0);
    }
}

bool TTraceHeaderForm::DistancesFromLengths(const std::string& F)
{
    // Distances summed along degrees are no distances: refused where this window wrote the
    // angles, asked where every position lies where degrees do.
    std::string range;
    if (!ReceiversMayBeDegrees(F, range)) return true;
    if (const auto angles = AnglesWrittenByMethod.find(F); angles != AnglesWrittenByMethod.end()) {
        ShowErrorOK(F + ": its trace positions are angles, written by \"" + angles->second + "\" (" + range +
                    ") - distances not calculated (\"UTM-conversion\" turns degrees into metres first), the trace "
                    "headers are left as they were");
        return false;
    }
    return confirm(F + ": every trace position lies within 90 and 180 of 0 (" + range +
                   "), as degrees of latitude and longitude do - \"calculate distancies\" sums them as " +
                   DistanceDimension + ": sum them so?");
}

void TTraceHeaderForm::ApplyButtonClick()
{
    // The analysis window shows the CMP numbering of the traces in its geometry table; without
    // the window nothing happens.
    if (!DataAnalysis) return;
    LoadCmpSortNumbers(*DataAnalysis);
    FillGeometryTable(*DataAnalysis, ApplyButton);
    GeometryApplied = true;
}

void TTraceHeaderForm::CloseButtonClick()
{
    TraceHeaderEdited = false;
    close();
}

void TTraceHeaderForm::Button1Click()
{
    RewriteShownPair([this] {
        bool failed = false;
        TraceHeaderWorkers.ApplyTraceHeaderUpdate(TraceHeaderFormFile, "EnsembleNo", failed, Param1, Param2, Param3, 0, 0);
    });
}

void TTraceHeaderForm::SaveOnAsciiClick()
{
    if (!TraceHeaderAsciiSaveForm) {
        TraceHeaderAsciiSaveForm = new TTraceHeaderAsciiSaveForm(this);
        // It exports the headers of the file this window shows: it closes when its window loads
        // another file.
        FollowWindowFile(TraceHeaderAsciiSaveForm);
    }
    ShowDialogFor(TraceHeaderAsciiSaveForm, this);
    // It serves this window, and closes with it.
    CloseWithWindow(TraceHeaderAsciiSaveForm, this);
}

void TTraceHeaderForm::Create3DButtonClick(bool ThreeComponentSender)
{
    RewriteShownPair([&] {
        bool failed = false;
        NumberEnsembles(TraceHeaderFormFile, static_cast<EnsembleRule>(Create3DEnsemblesRadioGroup->ItemIndex()),
                        Create3DTraces->value(), ThreeComponentSender, failed);
    });
}

void TTraceHeaderForm::ProjectYToXZClick(QObject* Sender)
{
    const int mode = Sender == ProjectYToXZ ? 2 : 1;
    if (!ConfirmProjectionOntoPlane(mode)) return;
    bool failed = true;
    if (!RewriteShownPair([&] { ProjectTracesOntoPlane(TraceHeaderFormFile, mode, failed, false); })) return;
    if (failed) return;
    int recordSize = 0;
    LoadTraceHeadersOfCurrentFile(recordSize);
    ShownTraceNumber = TraceNumberSpinEdit->value();
    refresh();
}

void TTraceHeaderForm::UTMConversionZoneClick()
{
    TraceHeaderUTMConversionZoneIndex = UTMConversionZone->ItemIndex();
    UTMComboBox->setEnabled(UTMConversionZone->ItemIndex() == 1);
}

void TTraceHeaderForm::UTMLatitudeCoordinateClick()
{
    LatitudeCoordinateItem = UTMLatitudeCoordinate->ItemIndex();
    TraceHeaderUTMLatitudeIndex = LatitudeCoordinateItem;
}

void TTraceHeaderForm::GPSTimesFormatClick()
{
    UTMLatitudeCoordinate->setVisible(GPSTimesFormat->ItemIndex() == 0);
}

void TTraceHeaderForm::GPSTimesLinearInterpolationClick()
{
    GPSTimesCheckAccelerations->setEnabled(GPSTimesLinearInterpolation->isChecked());
}

void TTraceHeaderForm::ConsiderBlankGPSLinesClick()
{
    if (TypeEdit->currentText() == QLatin1String("Marker-GPS")) ShowPanelsAndHeader();
}

void TTraceHeaderForm::CorrectOffsetReadFromFileClick()
{
    CorrectOffsetReadFromFileChecked = CorrectOffsetReadFromFile->isChecked();
    CorrectOffsetEdit->setEnabled(!CorrectOffsetReadFromFileChecked);
    CorrectLatOffsetEdit->setEnabled(!CorrectOffsetReadFromFileChecked);
}

void TTraceHeaderForm::Create3DEnsemblesRadioGroupClick()
{
    const bool enabled = Create3DEnsemblesRadioGroup->ItemIndex() != 1;
    Create3DTraces->setEnabled(enabled);
    Create3DTracesLabel->setEnabled(enabled);
}

void TTraceHeaderForm::FormKeyPress(int key)
{
    if (key != 27) return;
    TraceHeaderEdited = false;
    close();
}

void TTraceHeaderForm::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        FormKeyPress(27);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TTraceHeaderForm::closeEvent(QCloseEvent* event)
{
    if (FileHeaderForm && FileHeaderForm->isVisible()) FileHeaderForm->ConvertTextToInput();
    QDialog::closeEvent(event);
}
