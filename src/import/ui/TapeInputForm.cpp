/*
 * Builds a Qt dialog that sends commands to a tape session and shows the resulting text and image.
 * Drive commands pass through runCommand, which turns a request away while the session is busy,
 * calls the command directly and then refreshes the file number and the enabled buttons. In the
 * other direction, memoChanged, startImage, paintColumn and busyChanged bring output and state
 * back to the controls. Cancel and break act through the global flags TapeCancelDown and
 * TapeBreakDown instead. Showing the dialog opens the session and closing it closes the session,
 * which is refused while a command runs.
 */
#include "import/ui/TapeInputForm.h"

#include "base/TextNumbers.h"
#include "display/ColourMapping.h"
#include "display/ui/FormControls.h"
#include "platform/MessageDialogs.h"
#include "platform/WaitCursor.h"
#include "state/GlobalSettings.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A non-zero group is passed for cancel and break, whose handlers read Down() as a lasting state;
// the other buttons use the default 0 and act once per click.
TSpeedButton* SpeedButton(const char* name, const char* caption, const char* hint, QWidget* parent, int group = 0)
{
    auto* b = new TSpeedButton(name, hint, group, parent);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return b;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLineEdit* Edit(const char* name, const char* text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setObjectName(name);
    return e;
}

} // namespace

// session_ receives the form's pointer before any control exists, so calls back into the form are
// valid only once this body has created the widgets.
TSCSITapeInput::TSCSITapeInput(QWidget* owner) : QDialog(owner), session_(this)
{
    setObjectName("TSCSITapeInput");
    setWindowTitle("SCSI-Tape Input");
    resize(960, 600);

    Memo1 = new TMemo(this);
    Memo1->setObjectName("Memo1");
    Memo1->setReadOnly(true);
    Image1 = new TImage(this);
    Image1->setObjectName("Image1");
    Image1->setMinimumHeight(160);
    dpb1 = new QWidget(this);
    dpb1->setObjectName("dpb1");
    dpb1->hide();

    CancelButton = SpeedButton("CancelButton", "cancel", "", this, 1);
    GoToFileButton = SpeedButton("GoToFileButton", "goto file-pos.", "", this);
    CopyToClipboardButton = SpeedButton("CopyToClipboardButton", "copy", "copy memo  to clipboard", this);
    ReadDirectory = SpeedButton("ReadDirectory", "read directory", "", this);
    ReadHeaderButton = SpeedButton("ReadHeaderButton", "read header", "", this);
    ReadAllHeadersButton = SpeedButton("ReadAllHeadersButton", "read all headers", "", this);
    RewindButton = SpeedButton("RewindButton", "rewind", "", this);
    BreakButton = SpeedButton("BreakButton", "break", "", this, 2);
    BreakButton->hide();
    ShowTape = SpeedButton("ShowTape", "show tape", "", this);
    SaveFiles = SpeedButton("SaveFiles", "save files", "", this);
    SaveFile = SpeedButton("SaveFile", "save file", "", this);
    UnloadButton = Button("UnloadButton", "Unload", this);
    LoadButton = Button("LoadButton", "Load", this);
    FilePlusButton = Button("FilePlusButton", "File +", this);
    FileMinusButton = Button("FileMinusButton", "File -", this);
    CloseButton = Button("CloseButton", "close", this);
    ShowFile = Button("ShowFile", "show file", this);
    GoToFileEdit = Edit("GoToFileEdit", "0", this);
    SCSIWaitEdit = Edit("SCSIWaitEdit", "0", this);
    SaveFilesEdit = Edit("SaveFilesEdit", "", this);
    OneHeaderForMulichannelData = new QCheckBox("single header", this);
    OneHeaderForMulichannelData->setObjectName("OneHeaderForMulichannelData");
    OneHeaderForMulichannelData->setToolTip("if activated it is assumed that only one single header exists for "
                                            "multichannel data");
    Fastread = new QCheckBox("Fastread", this);
    Fastread->setObjectName("Fastread");
    // Set before the toggled handler is connected, so this does not reach the session; FormShow
    // copies the state over before opening it.
    Fastread->setChecked(true);
    DeviceNameLabel = new QLabel("device name: ", this);
    BlockSizeLabel = new QLabel("blocksize: ", this);
    ScsiIdLabel = new QLabel("SCSI_ID: ", this);
    ScsiWaitLabel = new QLabel("SCSIWait(ms):", this);

    auto* commands = new QGridLayout;
    int column = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{RewindButton, LoadButton, UnloadButton, FileMinusButton,
                                                      FilePlusButton, GoToFileButton, GoToFileEdit})
        commands->addWidget(w, 0, column++);
    column = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{ReadHeaderButton, ReadAllHeadersButton, ReadDirectory, ShowFile,
                                                      ShowTape, SaveFile, SaveFiles, SaveFilesEdit})
        commands->addWidget(w, 1, column++);
    column = 0;
    for (QWidget* w : std::initializer_list<QWidget*>{CancelButton, BreakButton, CopyToClipboardButton,
                                                      OneHeaderForMulichannelData, Fastread, ScsiWaitLabel,
                                                      SCSIWaitEdit, CloseButton})
        commands->addWidget(w, 2, column++);
    auto* labels = new QHBoxLayout;
    labels->addWidget(DeviceNameLabel);
    labels->addWidget(BlockSizeLabel);
    labels->addWidget(ScsiIdLabel);
    labels->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addLayout(commands);
    layout->addWidget(Memo1, 1);
    layout->addWidget(Image1, 1);

    // Each handler keeps its own copy of f, because OnClick outlives this helper and the temporary
    // lambda passed to it. Load, unload and the file buttons are plain QPushButtons, so they
    // connect directly and give runCommand no button to hold down.
    auto command = [this](TSpeedButton* b, std::function<void()> f) {
        b->OnClick = [this, f](TSpeedButton* sender) { runCommand(sender, f); };
    };
    command(RewindButton, [this] { session_.rewind(); });
    connect(LoadButton, &QPushButton::clicked, this, [this] { runCommand(nullptr, [this] { session_.load(); }); });
    connect(UnloadButton, &QPushButton::clicked, this, [this] { runCommand(nullptr, [this] { session_.unload(); }); });
    connect(FilePlusButton, &QPushButton::clicked, this, [this] { runCommand(nullptr, [this] { session_.filePlus(); }); });
    connect(FileMinusButton, &QPushButton::clicked, this,
            [this] { runCommand(nullptr, [this] { session_.fileMinus(); }); });
    GoToFileButton->OnClick = [this](TSpeedButton*) { GoToFileButtonClick(); };
    // Read header, save file and show file share one handler, which tells them apart by comparing
    // the sender's pointer.
    ReadHeaderButton->OnClick = [this](TSpeedButton* s) { ReadHeaderButtonClick(s); };
    SaveFile->OnClick = [this](TSpeedButton* s) { ReadHeaderButtonClick(s); };
    connect(ShowFile, &QPushButton::clicked, this, [this] { ReadHeaderButtonClick(ShowFile); });
    ReadAllHeadersButton->OnClick = [this](TSpeedButton*) { ReadAllHeadersButtonClick(); };
    ShowTape->OnClick = [this](TSpeedButton*) { ShowTapeClick(); };
    SaveFiles->OnClick = [this](TSpeedButton*) { SaveFilesClick(); };
    ReadDirectory->OnClick = [this](TSpeedButton*) { ReadDirectoryClick(); };
    CopyToClipboardButton->OnClick = [this](TSpeedButton*) {
        QGuiApplication::clipboard()->setText(Memo1->toPlainText());
    };
    // Cancel and break set their flags directly, because runCommand returns at once while a
    // command is busy, which is just when these flags matter.
    CancelButton->OnClick = [](TSpeedButton* s) { TapeCancelDown = s->Down(); };
    BreakButton->OnClick = [](TSpeedButton* s) {
        // Only pressing asks for confirmation. Any answer but yes releases the button first, so
        // the flag stored below becomes false again.
        if (s->Down() &&
            ShowMessageDialog(MessageKind::Information,
                              "do you really want to break the actual SCSI-command? If yes please leave the SCSI-menu "
                              "and actualize the hardware under settings/system.",
                              mbYes | mbNo) != mbYes)
            s->SetDown(false);
        TapeBreakDown = s->Down();
    };
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::close);
    connect(SCSIWaitEdit, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Starts from the present wait, so unreadable or out-of-range text leaves it as it was.
        // This runs on every edit: typing 70000 accepts 7, 70, 700 and 7000 in turn, then rejects
        // 70000 and stays at 7000. Fractions are cut off, so 12.7 gives 12.
        std::int32_t ms = ScsiWaitMs;
        double v = 0.0;
        if (TryTextToFloat(text.toStdString(), '.', v) && v >= 0.0 && v <= 60000.0) ms = static_cast<std::int32_t>(v);
        ScsiWaitMs = ms;
        session_.ScsiWaitSetting = ms;
    });
    connect(OneHeaderForMulichannelData, &QCheckBox::toggled, this,
            [this](bool on) { session_.OneHeaderForMultichannelData = on; });
    connect(Fastread, &QCheckBox::toggled, this, [this](bool on) { session_.Fastread = on; });
    updateControls();
}

// The session is closed while the child widgets still exist, since the QWidget base deletes them
// after this body. It may already have been closed by FormClose, so close() has to accept a second
// call.
TSCSITapeInput::~TSCSITapeInput() { session_.close(); }

void TSCSITapeInput::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TSCSITapeInput::closeEvent(QCloseEvent* event)
{
    // A pending command ends first (its button, cancel or break).
    if (session_.busy()) {
        event->ignore();
        return;
    }
    FormClose();
    QDialog::closeEvent(event);
}

// Escape reaches a QDialog through reject() without passing the check in closeEvent first, so the
// busy test is needed here too.
void TSCSITapeInput::reject()
{
    if (!session_.busy()) QDialog::reject();
}

// Keeps the picture at one pixel per widget pixel. The new picture is blank, so columns painted
// before a resize are lost.
void TSCSITapeInput::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Image1->NewBlankPicture(Image1->width(), Image1->height());
}

void TSCSITapeInput::FormShow()
{
    // Clears requests left from an earlier showing, which would otherwise still be set when the
    // first new command starts.
    TapeCancelDown = TapeBreakDown = false;
    session_.Fastread = Fastread->isChecked();
    session_.OneHeaderForMultichannelData = OneHeaderForMulichannelData->isChecked();
    // The tape details are read only after a successful open, because tape() is dereferenced here.
    // After a failure the labels keep their former text.
    if (session_.open()) {
        BlockSizeLabel->setText("blocksize: " + QString::number(TapeBlockSize));
        DeviceNameLabel->setText("device name: " + QString::fromStdString(TapeDeviceName));
        ScsiIdLabel->setText("SCSI_ID: " + QString::number(session_.tape()->SCSIid));
        // When this changes the text, the textChanged handler runs and passes the value on to
        // session_.ScsiWaitSetting. With the field at 0 and ScsiWaitMs at 50, the session receives
        // 50.
        SCSIWaitEdit->setText(QString::number(ScsiWaitMs));
    }
    updateControls();
}

void TSCSITapeInput::FormClose() { session_.close(); }

void TSCSITapeInput::runCommand(TSpeedButton* button, const std::function<void()>& command)
{
    // Guards against a second command being started from an event handled while the first is still
    // running; the request is dropped, not queued.
    if (session_.busy()) return;
    WaitCursor wait;
    if (button) button->setDown(true);
    command();
    if (button) button->setDown(false);
    // Commands can move the tape, so the field is overwritten with the session's position, along
    // with anything typed there. Input from this field must therefore be read before calling
    // runCommand.
    GoToFileEdit->setText(QString::number(session_.FileNumber));
    updateControls();
}

void TSCSITapeInput::ReadHeaderButtonClick(QObject* sender)
{
    const auto kind = sender == ShowFile   ? TapeSession::HeaderCommand::ShowFile
                      : sender == SaveFile ? TapeSession::HeaderCommand::SaveFile
                                           : TapeSession::HeaderCommand::ReadHeader;
    // ShowFile is a QPushButton, not a TSpeedButton, so it has no button to pass on.
    TSpeedButton* button = sender == SaveFile ? SaveFile : sender == ShowFile ? nullptr : ReadHeaderButton;
    runCommand(button, [this, kind] { session_.headerCommand(kind); });
}

void TSCSITapeInput::ReadAllHeadersButtonClick()
{
    runCommand(ReadAllHeadersButton, [this] { session_.readAllHeaders(); });
}

void TSCSITapeInput::ShowTapeClick() { runCommand(ShowTape, [this] { session_.showTape(); }); }

void TSCSITapeInput::SaveFilesClick()
{
    // The text is copied before the command starts, so edits made during the run do not alter the
    // list being saved.
    const std::string list = SaveFilesEdit->text().toStdString();
    runCommand(SaveFiles, [this, list] { session_.saveFiles(list); });
}

void TSCSITapeInput::ReadDirectoryClick() { runCommand(ReadDirectory, [this] { session_.readDirectory(); }); }

void TSCSITapeInput::GoToFileButtonClick()
{
    // Begins with the current file, which stays the target if the conversion leaves n untouched.
    std::int32_t n = session_.FileNumber;
    StrToIntVar(GoToFileEdit->text().toStdString(), n);
    runCommand(GoToFileButton, [this, n] {
        if (session_.hasDrive()) session_.goToFile(n);
    });
}

// Rebuilds the whole memo from the session's lines, so the session's copy is the one that counts
// and the cost grows with its length.
void TSCSITapeInput::memoChanged()
{
    Memo1->ClearLines();
    for (const std::string& line : session_.Memo) Memo1->AddLine(line);
}

void TSCSITapeInput::startImage(int rows)
{
    // Keeps the row count at 1 or more, even for a zero or negative request.
    imageRows_ = std::max(rows, 1);
    Image1->NewBlankPicture(Image1->width(), Image1->height());
}

// Paints one pixel column at x, stretching or thinning the values to the picture's height. The
// picture is held by reference, so changes land in Image1 itself.
void TSCSITapeInput::paintColumn(int x, bool scroll, const std::vector<std::uint8_t>& indices)
{
    QImage& picture = Image1->Picture();
    if (picture.isNull() || indices.empty()) return;
    // setPixel expects a colour in RGB32 but a palette index in indexed formats, so the format is
    // fixed before drawing.
    if (picture.format() != QImage::Format_RGB32) picture = picture.convertToFormat(QImage::Format_RGB32);
    if (scroll) {
        // Moves the content 10 pixels left through a separate copy, as source and target overlap.
        // In a picture 500 wide, columns 490 to 499 become white. The enclosing block ends the
        // painter before pixels are set directly.
        QImage moved = picture.copy(10, 0, picture.width() - 10, picture.height());
        QPainter p(&picture);
        p.fillRect(picture.rect(), Qt::white);
        p.drawImage(0, 0, moved);
    }
    if (x < 0 || x >= picture.width()) return;
    const int h = picture.height();
    const int rows = static_cast<int>(indices.size());
    for (int y = 0; y < h; ++y) {
        // Picks the source row by integer scaling. With 64 values and a height of 160, y = 2 gives
        // row 0, y = 3 gives row 1 and y = 159 gives row 63. With more values than pixels, some
        // rows are skipped.
        const int index = indices[static_cast<std::size_t>(std::min(rows - 1, y * rows / h))];
        // Shifts the value down by 10 and limits it to 0 through 235: 5 and 10 both give 0, 130
        // gives 120, and 245 and above give 235.
        picture.setPixel(x, y, DisplayTableColour(std::clamp(index - 10, 0, 235)).rgb());
    }
    Image1->update();
}

int TSCSITapeInput::imageWidth() const { return Image1->Picture().width(); }
int TSCSITapeInput::imageHeight() const { return Image1->Picture().height(); }

// The argument is ignored because updateControls asks session_.busy() itself, so the session's
// state must already have changed when this is called.
void TSCSITapeInput::busyChanged(bool) { updateControls(); }

// Drive commands need both a drive and an idle session, while closing needs only idleness. Cancel,
// break and copy are left out on purpose of this list's effect: they stay usable during a command.
void TSCSITapeInput::updateControls()
{
    const bool drive = session_.hasDrive();
    const bool idle = !session_.busy();
    for (QWidget* w : std::initializer_list<QWidget*>{GoToFileButton, ReadDirectory, ReadHeaderButton,
                                                      ReadAllHeadersButton, RewindButton, ShowTape, SaveFiles, SaveFile,
                                                      UnloadButton, LoadButton, FilePlusButton, FileMinusButton, ShowFile})
        w->setEnabled(drive && idle);
    CloseButton->setEnabled(idle);
}
