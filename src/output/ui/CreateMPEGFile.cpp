/*
 * Records a slide movie from pictures handed over by other windows. Windows register a capture
 * source; pressing record opens a work file, creates the encoder and asks each source for
 * pictures, which arrive through AddMovieFrame. That function reaches the dialog through the
 * global CreateMPEGFile and reads its buttons as the recording state: record down means a movie is
 * in progress, play down means pictures are added. Stop, closing the dialog, its destruction and
 * encoder errors all end in MPEGStopClick, which finishes the stream and gives the work file its
 * final name.
 */
#include "output/ui/CreateMPEGFile.h"
#include "base/ProjectDirectory.h"

#include "base/SharedState.h"
#include "display/ui/DialogControls.h"
#include "display/ui/FormHelpers.h"
#include "display/ui/WindowProfile.h"
#include "output/print/BitmapHelpers.h"
#include "platform/AnsiText.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

std::map<const void*, MovieFrameSource>& Sources()
{
    // Built on the first call, so a window can register before any dialog exists.
    static std::map<const void*, MovieFrameSource> sources;
    return sources;
}

constexpr int Tolerance = 2000;

} // namespace

// Registering the same window again replaces its earlier source.
void RegisterMovieFrameSource(const void* window, MovieFrameSource source) { Sources()[window] = std::move(source); }
void UnregisterMovieFrameSource(const void* window) { Sources().erase(window); }

int MovieQuantiserScale(int position)
{
    // Eight entries for the slider range 0 to 7; the dialog's start position 1 gives scale 2. A
    // larger scale quantises more coarsely, so the movie gets smaller and poorer.
    static constexpr int scales[] = {1, 2, 3, 4, 6, 8, 12, 16};
    return scales[std::clamp(position, 0, 7)];
}

int MovieRepeats(int frequencyItem)
{
    // Extra repeats of a picture in a 24 Hz stream, so the shown rate is 24 / (repeats + 1): item
    // 2 gives 2 repeats, 24 / 3 = 8 Hz, and item 5 gives 23, 1 Hz. The order must match the items
    // of the MPEGFrequency group.
    static constexpr int repeats[] = {0, 1, 2, 5, 11, 23};
    return repeats[std::clamp(frequencyItem, 0, 5)];
}

QSize MovieFrameSize(QSize picture)
{
    // Rounds each side up to a multiple of 16: 641 becomes 656 / 16 = 41 blocks, 656 pixels, while
    // 640 stays 640.
    return {(picture.width() + 15) / 16 * 16, (picture.height() + 15) / 16 * 16};
}

TCreateMPEGFile::TCreateMPEGFile(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("CreateMPEGFile"));
    setWindowTitle(QStringLiteral("CreateMPEGFile"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // AddMovieFrame finds the recording dialog through this pointer; the newest dialog takes it
    // over.
    CreateMPEGFile = this;

    auto* buttons = new QFrame(this);
    MPEGRecord = new TSpeedButton(QStringLiteral("MPEGRecord"),
                                  QStringLiteral("if activated the recording of the MPEG-file is started"), 1, this);
    MPEGRecord->setText(QStringLiteral("record"));
    MPEGPlay = new TSpeedButton(QStringLiteral("MPEGPlay"),
                                QStringLiteral("if activated each new slide will be added to the MPEG-movie"), 2, buttons);
    MPEGPlay->setText(QStringLiteral("play"));
    MPEGPause = new TSpeedButton(QStringLiteral("MPEGPause"), QStringLiteral("if activated the recording is interrupted"),
                                 2, buttons);
    MPEGPause->setText(QStringLiteral("pause"));
    MPEGStop = new TSpeedButton(QStringLiteral("MPEGStop"), QStringLiteral("stops the recording and closes the MPEG-file"),
                                2, buttons);
    MPEGStop->setText(QStringLiteral("stop"));
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    for (TSpeedButton* b : {MPEGPlay, MPEGPause, MPEGStop}) {
        // Usable only between a successful start in MPEGRecordClick and the next stop.
        b->setEnabled(false);
        row->addWidget(b);
    }
    MPEGRecord->OnClick = OnOwnProfile(this, [this](TSpeedButton* s) { MPEGRecordClick(s); });
    MPEGPlay->OnClick = OnOwnProfile(this, [this](TSpeedButton* s) { MPEGPlayClick(s); });
    MPEGPause->OnClick = OnOwnProfile(this, [this](TSpeedButton* s) { MPEGPauseClick(s); });
    MPEGStop->OnClick = OnOwnProfile(this, [this](TSpeedButton* s) { MPEGStopClick(s); });

    MPEGFileNameEdit = NewLineEdit(this, "MPEGFileNameEdit");
    MPEGFileNameEdit->setToolTip(QStringLiteral("enter the filename of the MPEG-file without extension"));
    tbQuant = new QSlider(Qt::Horizontal, this);
    tbQuant->setObjectName(QStringLiteral("tbQuant"));
    tbQuant->setRange(0, 7);
    tbQuant->setValue(1);
    MPEGFrequency = NewRadioGroup(this, "MPEGFrequency", "frequency", {"24 Hz", "12 Hz", "8 Hz", "4 Hz", "2 Hz", "1 Hz"}, 2);
    MPEGFrequency->SetItemIndex(2);
    MPEGActSlide = NewSpinEdit(this, "MPEGActSlide", 0, 1 << 30, 0);
    MPEGActSlide->setReadOnly(true);
    MJPEGOnly = NewCheckBox(this, "MJPEGOnly", "MJPEG", true);
    MJPEGOnly->setToolTip(
        QStringLiteral("if deactivated an additonal encoding is used resulting in about 50 % higher compression"));
    MPEGTotalScreen = NewCheckBox(this, "MPEGTotalScreen", "total screen");

    auto* grid = new QGridLayout(this);
    grid->addWidget(MPEGRecord, 0, 0);
    grid->addWidget(buttons, 0, 1, 1, 2);
    grid->addWidget(MPEGFileNameEdit, 1, 0, 1, 3);
    grid->addWidget(NewLabel(this, "QualityLabel", "quality"), 2, 0);
    grid->addWidget(tbQuant, 2, 1);
    grid->addWidget(NewLabel(this, "CompressionLabel", "compr."), 2, 2);
    grid->addWidget(MPEGFrequency, 3, 0, 1, 3);
    grid->addWidget(NewLabel(this, "ActSlideLabel", "act slide: "), 4, 0);
    grid->addWidget(MPEGActSlide, 4, 1);
    grid->addWidget(MJPEGOnly, 5, 0);
    grid->addWidget(MPEGTotalScreen, 5, 1);
    adjustSize();
    FitFormToControl(this, MJPEGOnly);
}

TCreateMPEGFile::~TCreateMPEGFile()
{
    // A recording still running is finished here, so its work file is not left behind under its
    // temporary name.
    if (MPEGRecord->Down()) MPEGStopClick(this);
    // A newer dialog may have taken the pointer over; then it must stay.
    if (CreateMPEGFile == this) CreateMPEGFile = nullptr;
}

void TCreateMPEGFile::MPEGRecordClick(QObject*)
{
    // The button toggles: a click that raises it ends the recording.
    if (!MPEGRecord->Down()) {
        MPEGStopClick(MPEGRecord);
        return;
    }
    const std::string name = QStringToAnsi(MPEGFileNameEdit->text());
    if (name.empty()) {
        MPEGRecord->SetDown(false);
        return;
    }
    // Written beside the target and given its name when the recording stops, so that an
    // earlier movie of that name stays whole until the new one is.
    FTarget = ProjectPath("", name + ".mpg");
    // The work file is this recording's own, made new (a file or link planted at its name is
    // never written through); the stream then opens the empty file made here.
    FWork = OutputWorkName(FTarget);
    std::FILE* made = CreateWorkFileStream(FWork);
    // Opening with in and out but without trunc needs an existing file, which is why the empty one
    // is made and closed first.
    if (made && std::fclose(made) == 0) FStream.open(FWork, std::ios::in | std::ios::out | std::ios::binary);
    if (!made) FWork.clear(); // not this recording's: left alone
    if (!FStream.is_open()) {
        if (!FWork.empty()) {
            std::error_code ec;
            std::filesystem::remove(FWork, ec);
            FWork.clear();
        }
        ShowErrorAbort("error during opening MPEG-file " + FTarget);
        MPEGRecord->SetDown(false);
        return;
    }
    for (TSpeedButton* b : {MPEGPlay, MPEGPause, MPEGStop}) b->setEnabled(true);
    // The encoder has no picture size yet; AddMovieFrame opens it with the first picture.
    ActMpg = std::make_unique<TMpeg>();
    MPEGActSlide->setValue(0);
    // Each recording window: the first capture opens the movie with its picture's size, the
    // second is the first picture.
    for (auto& [window, source] : std::map<const void*, MovieFrameSource>(Sources())) {
        // A capture can fail and run MPEGStopClick, which raises record; the remaining windows are
        // then skipped. The loop walks a copy of the map, so a callback may register or unregister
        // windows.
        if (!MPEGRecord->Down()) break;
        MPEGPlay->SetDown(false);
        if (source.Capture) source.Capture();
        if (!MPEGRecord->Down()) break;
        MPEGPlay->SetDown(true);
        if (source.Capture) source.Capture();
    }
}

void TCreateMPEGFile::MPEGPlayClick(QObject*)
{
    if (!MPEGRecord->Down()) MPEGPlay->SetDown(false);
}

void TCreateMPEGFile::MPEGPauseClick(QObject*)
{
    // Pressing pause raises play (one group): frames are dropped until play is pressed again.
}

void TCreateMPEGFile::MPEGStopClick(QObject*)
{
    // The encoder writes to FStream, so it is closed and destroyed before the stream is.
    if (ActMpg) {
        try {
            ActMpg->Close();
        } catch (const EMpegError& e) {
            ShowErrorAbort(e.what());
        }
    }
    ActMpg.reset();
    MPEGActSlide->setValue(0);
    if (FStream.is_open()) {
        FStream.close();
        std::string failure;
        // The fail state is read after close, so it covers earlier write errors as well as a
        // failed last flush. Only a stream without errors replaces the target.
        if (!FStream.fail() && !FWork.empty()) {
            if (!CommitWrittenFile(FWork, FTarget, &failure)) ShowErrorAbort("error during writing MPEG-file " + failure);
        } else if (!FWork.empty()) {
            std::error_code ec;
            std::filesystem::remove(FWork, ec); // the earlier movie stays as it was
            ShowErrorAbort("error during writing MPEG-file " + FTarget);
        }
    }
    FStream.clear();
    FWork.clear();
    // Record must be up before close() below, or closeEvent would start another stop.
    for (TSpeedButton* b : {MPEGRecord, MPEGPlay, MPEGPause, MPEGStop}) b->SetDown(false);
    for (TSpeedButton* b : {MPEGPlay, MPEGPause, MPEGStop}) b->setEnabled(false);
    for (auto& [window, source] : std::map<const void*, MovieFrameSource>(Sources()))
        if (source.RecordingStopped) source.RecordingStopped();
    if (isVisible()) close();
}

void TCreateMPEGFile::Fail(const std::string& message)
{
    ShowErrorAbort(message);
    MPEGStopClick(this);
}

void TCreateMPEGFile::FormActivate()
{
    bool analysis = false;
    // One registered window that allows it is enough. Sources come and go while the dialog exists,
    // so this is worked out again at each activation.
    for (const auto& [window, source] : Sources()) analysis = analysis || source.AllowsTotalScreen;
    MPEGTotalScreen->setEnabled(analysis);
}

void TCreateMPEGFile::closeEvent(QCloseEvent* event)
{
    // Stopping calls close() itself while the dialog is visible; that nested event finds record up
    // and goes straight to the base class.
    if (MPEGRecord->Down()) MPEGStopClick(this);
    QDialog::closeEvent(event);
}

void TCreateMPEGFile::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) FormActivate();
}

void AddMovieFrame(const QImage& picture, bool allowTotalScreen)
{
    TCreateMPEGFile* r = CreateMPEGFile;
    // Windows may call this at any time; without a running recording the picture is ignored.
    if (!r || !r->MPEGRecord->Down() || !r->ActMpg || !r->FStream.is_open()) return;
    QImage source = picture;
    // The screen picture takes the place of the window's own, only if both the caller and the
    // check box allow it.
    if (allowTotalScreen && r->MPEGTotalScreen->isChecked()) CaptureScreen(source);
    if (source.isNull()) return;
    // The movie's pictures are multiples of 16 on each side; the added margin is black.
    const QSize size = MovieFrameSize(source.size());
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(Qt::black);
    {
        QPainter canvas(&frame);
        canvas.drawImage(0, 0, source);
    }
    TMpeg& movie = *r->ActMpg;
    try {
        if (!r->MPEGPlay->Down()) {
            // The first picture after Record opens the movie; a paused recording drops it.
            if (!movie.IsOpen())
                movie.Open(size.width(), size.height(), MovieQuantiserScale(r->tbQuant->value()), Tolerance, bf24hz,
                           r->FStream);
            return;
        }
        if (!movie.IsOpen())
            movie.Open(size.width(), size.height(), MovieQuantiserScale(r->tbQuant->value()), Tolerance, bf24hz,
                       r->FStream);
        const int counter = r->MPEGActSlide->value();
        bool error = false;
        if (counter % 10 != 0 && !r->MJPEGOnly->isChecked())
            movie.AddPImage(frame, error);
        else
            movie.AddIImage(frame, error);
        r->MPEGActSlide->setValue(counter + 1);
        if (error) {
            // Stopping destroys the encoder that movie refers to, so nothing may use it after this
            // call.
            r->MPEGStopClick(r);
            return;
        }
        // Holds the picture just added for the chosen rate, so it must follow the add.
        movie.Keep(MovieRepeats(r->MPEGFrequency->ItemIndex()));
    } catch (const EMpegError& e) {
        r->Fail(e.what());
    }
}
