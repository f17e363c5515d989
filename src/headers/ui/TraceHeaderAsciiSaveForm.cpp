#include "headers/ui/TraceHeaderAsciiSaveForm.h"

#include "base/FileNames.h"
#include "base/ProjectDirectory.h"
#include "base/SharedState.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormControls.h"
#include "display/ui/WindowProfile.h"
#include "headers/TraceHeaderUpdates.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "platform/AnsiText.h"
#include "platform/FileDialogs.h"
#include "platform/MessageDialogs.h"
#include "state/PlotSettings.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

TTraceHeaderAsciiSaveForm::TTraceHeaderAsciiSaveForm(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TraceHeaderAsciiSaveForm"));
    setWindowTitle(QStringLiteral("TraceHeaderAsciiSaveForm"));
    setModal(false);

    HeaderParameters = NewGroupBox(this, "HeaderParameters", "HeaderParameters");
    auto* hg = new QGridLayout(HeaderParameters);
    struct Column {
        QCheckBox** box;
        QLabel** place;
        const char* name;
        const char* caption;
    };
    const Column columns[AsciiExportColumns] = {
        {&TraceNumber, &PlaceTraceNumber, "TraceNumber", "trace number"},
        {&Distance, &PlaceDistance, "Distance", "Distance"},
        {&ShotX, &PlaceShotX, "ShotX", "shot x-pos"},
        {&ShotY, &PlaceShotY, "ShotY", "shot y-pos"},
        {&ShotZ, &PlaceShotZ, "ShotZ", "shot z-pos"},
        {&RecX, &PlaceRecX, "RecX", "rec. x-pos"},
        {&RecY, &PlaceRecY, "RecY", "rec. y-pos"},
        {&RecZ, &PlaceRecZ, "RecZ", "rec. z-pos"},
        {&CMPX, &PlaceCMPX, "CMPX", "CMP x-pos"},
        {&CMPY, &PlaceCMPY, "CMPY", "CMP y-pos"},
        {&EnsembleNr, &PlaceEnsembleNr, "EnsembleNr", "Ensemble-nr"},
        {&FieldRecord, &PlaceFieldRecord, "FieldRecord", "field record nr"},
        {&marker, &Placemarker, "marker", "marker"},
        {&TimeCollect, &PlaceTimeCollect, "TimeCollect", "TimeCollect"},
    };
    for (int k = 1; k <= AsciiExportColumns; ++k) {
        const Column& c = columns[k - 1];
        *c.box = NewCheckBox(HeaderParameters, c.name, c.caption);
        *c.place = NewLabel(HeaderParameters, (std::string("Place") + c.name).c_str(), "place");
        (*c.place)->setVisible(false);
        Columns[static_cast<std::size_t>(k)] = *c.box;
        PlaceLabels[static_cast<std::size_t>(k)] = *c.place;
        hg->addWidget(*c.box, k - 1, 0);
        hg->addWidget(*c.place, k - 1, 1);
        connect(*c.box, &QCheckBox::clicked, this, [this] { TraceNumberClick(); });
    }

    Separator = NewRadioGroup(this, "Separator", "Separator", {"Tab", "Blank", "Comma"});
    Separator->SetItemIndex(0);
    NThTraceEdit = NewSpinEdit(this, "NThTraceEdit", 1, 999, 1);
    FileName = NewLineEdit(this, "FileName");
    DSTFileFormat = NewCheckBox(this, "DSTFileFormat", "dst fileformat");
    DSTFileFormat->setToolTip(
        QStringLiteral("if activated the dst fileformat is used for saving the traceheader parameters"));
    start = NewButton(this, "start", "start");
    BatchStart = NewButton(this, "BatchStart", "batch start");
    BatchStartIntoOneFile = NewButton(this, "BatchStartIntoOneFile", "batch start into one file");
    cancel = NewButton(this, "cancel", "cancel");
    ResetButton = NewButton(this, "ResetButton", "reset");
    SaveAsciiFreeParameters = NewButton(this, "SaveAsciiFreeParameters", "save");
    SaveAsciiFreeParameters->setToolTip(QStringLiteral("save actual free_Ascii settings"));
    GetAsciiFreeParameters = NewButton(this, "GetAsciiFreeParameters", "get");
    GetAsciiFreeParameters->setToolTip(QStringLiteral("get actual free_Ascii settings"));

    auto* options = new QGridLayout;
    options->addWidget(NewLabel(this, "NThTraceLabel", "n. trace:"), 0, 0);
    options->addWidget(NThTraceEdit, 0, 1);
    options->addWidget(NewLabel(this, "FileNameLabel", "filename"), 1, 0);
    options->addWidget(FileName, 1, 1);
    options->addWidget(DSTFileFormat, 2, 0, 1, 2);
    auto* side = new QVBoxLayout;
    side->addWidget(Separator);
    side->addLayout(options);
    for (QPushButton* b : {ResetButton, SaveAsciiFreeParameters, GetAsciiFreeParameters}) side->addWidget(b);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(HeaderParameters);
    top->addLayout(side);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {start, BatchStart, BatchStartIntoOneFile, cancel}) buttons->addWidget(b);
    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addLayout(buttons);

    connect(start, &QPushButton::clicked, this, OnOwnProfile(this, [this] { startClick(); }));
    connect(BatchStart, &QPushButton::clicked, this, OnOwnProfile(this, [this] { BatchStartIntoOneFileClick(false); }));
    connect(BatchStartIntoOneFile, &QPushButton::clicked, this, OnOwnProfile(this, [this] { BatchStartIntoOneFileClick(true); }));
    connect(cancel, &QPushButton::clicked, this, [this] { cancelClick(); });
    connect(ResetButton, &QPushButton::clicked, this, [this] { ResetButtonClick(); });
    connect(SaveAsciiFreeParameters, &QPushButton::clicked, this, OnOwnProfile(this, [this] { SaveAsciiFreeParametersClick(); }));
    connect(GetAsciiFreeParameters, &QPushButton::clicked, this, OnOwnProfile(this, [this] { GetAsciiFreeParametersClick(); }));
    connect(DSTFileFormat, &QCheckBox::clicked, this, [this] { DSTFileFormatClick(); });
}

void TTraceHeaderAsciiSaveForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TTraceHeaderAsciiSaveForm::placeColumns()
{
    AsciiColumnFlags checked{};
    for (int k = 1; k <= AsciiExportColumns; ++k) checked[k] = Columns[static_cast<std::size_t>(k)]->isChecked();
    ApplyAsciiPlacingRule(checked, Places, AsciiExportColumnCount);
    for (int k = 1; k <= AsciiExportColumns; ++k) {
        QLabel* label = PlaceLabels[static_cast<std::size_t>(k)];
        label->setVisible(checked[k]);
        label->setText(QString::number(Places[k]));
    }
}

void TTraceHeaderAsciiSaveForm::FormShow() { placeColumns(); }

void TTraceHeaderAsciiSaveForm::TraceNumberClick()
{
    if (AsciiExportPlacingEnabled) placeColumns();
}

void TTraceHeaderAsciiSaveForm::ResetButtonClick()
{
    for (int k = 1; k <= AsciiExportColumns; ++k) {
        Columns[static_cast<std::size_t>(k)]->setChecked(false);
        PlaceLabels[static_cast<std::size_t>(k)]->setVisible(false);
        Places[k] = 0;
    }
    AsciiExportColumnCount = 0;
}

void TTraceHeaderAsciiSaveForm::SaveAsciiFreeParametersClick()
{
    StoreAsciiExportLayout(Separator->ItemIndex(), Places);
}

void TTraceHeaderAsciiSaveForm::GetAsciiFreeParametersClick()
{
    ResetButtonClick();
    AsciiExportPlacingEnabled = false;
    int separator = 0;
    AsciiColumnPlaces places{};
    if (LoadAsciiExportLayout(separator, places)) {
        if (separator >= 0 && separator <= 2) Separator->SetItemIndex(separator);
        for (int k = 1; k <= AsciiExportColumns; ++k) {
            Places[k] = std::max(places[k], 0);
            if (Places[k] > 0) {
                Columns[static_cast<std::size_t>(k)]->setChecked(true);
                ++AsciiExportColumnCount;
            }
        }
    }
    AsciiExportPlacingEnabled = true;
    placeColumns();
}

void TTraceHeaderAsciiSaveForm::DSTFileFormatClick()
{
    HeaderParameters->setVisible(!DSTFileFormat->isChecked());
    Separator->setVisible(!DSTFileFormat->isChecked());
}

AsciiExportSettings TTraceHeaderAsciiSaveForm::Settings() const
{
    AsciiExportSettings s;
    s.places = Places;
    s.columnCount = AsciiExportColumnCount;
    s.separator = AsciiExportSeparatorChar(Separator->ItemIndex());
    s.everyNth = NThTraceEdit->value();
    s.dstFormat = DSTFileFormat->isChecked();
    return s;
}

std::string TTraceHeaderAsciiSaveForm::outputName() const
{
    // The project's ASCII folder is made when missing, as the export makes it.
    return ProjectPath("ASCII", QStringToAnsi(FileName->text()), true);
}

void TTraceHeaderAsciiSaveForm::startClick()
{
    AsciiExportOutput output;
    // The headers of the file the trace-header window shows.
    const std::string& shown = TraceHeaderFormFile.empty() ? SlotFileName[1] : TraceHeaderFormFile;
    // Without a file name the window stays open for one.
    if (!SaveTraceHeaderCoordinates(true, true, output, shown, outputName(), Settings()) &&
        output.creationFailed())
        return;
    close();
}

void TTraceHeaderAsciiSaveForm::BatchStartIntoOneFileClick(bool intoOneFile)
{
    FileDialogRequest request;
    request.kind = FileDialogKind::OpenMany;
    request.filter = "all data|*.??t";
    request.initialDirectory = ProjectDirectory;
    std::vector<std::string> chosen = ShowFileDialog(request);
    ChosenInputFileCount = 0;
    ChosenInputFileNames.clear();
    if (!chosen.empty()) {
        const std::string folder = ExtractDirectory(chosen.front(), true);
        if (chosen.size() > static_cast<std::size_t>(MaxImportInputFiles)) {
            chosen.resize(static_cast<std::size_t>(MaxImportInputFiles));
            ShowErrorAbort("max.number of datafiles of " + std::to_string(MaxImportInputFiles) + " reached");
        }
        std::sort(chosen.begin(), chosen.end());
        for (const std::string& name : chosen) ChosenInputFileNames.push_back(ExtractUpperFileName(name).substr(0, 80));
        ChosenInputFileCount = static_cast<int>(ChosenInputFileNames.size());

        const AsciiExportSettings settings = Settings();
        AsciiExportOutput output;
        bool opened = false;
        for (int j = 1; j <= ChosenInputFileCount; ++j) {
            const std::string& name = ChosenInputFileNames[static_cast<std::size_t>(j - 1)];
            const std::string full = folder + name;
            if (!intoOneFile) {
                std::string base = name;
                RemoveExtension(base);
                FileName->setText(AnsiToQString(base + (settings.dstFormat ? ".dst" : ".txt")));
                SaveTraceHeaderCoordinates(true, true, output, full, outputName(), settings);
                continue;
            }
            // The shared output is opened at the first data file that opens, so that a first
            // file that cannot be read does not leave the later ones without an output.
            const bool last = j == ChosenInputFileCount;
            SaveTraceHeaderCoordinates(!opened, last, output, full, outputName(), settings);
            if (output.isOpen()) opened = true;
            if (!opened && output.creationFailed()) break;
        }
        if (output.isOpen()) output.close();
    }
    close();
}

void TTraceHeaderAsciiSaveForm::cancelClick() { close(); }
