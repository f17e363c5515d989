#pragma once
// The movie recorder (form "CreateMPEGFile", a window that stays on top): file name, quality,
// picture frequency, intra-only switch ("MJPEG"), whole-screen capture ("total screen"),
// record, play, pause and stop, and a counter of the frames added. The windows that record
// their display register as frame sources while their movie menu item is checked and hand
// each new display picture to AddMovieFrame, which follows the frame rules.

#include "display/ui/FormControls.h"
#include "output/movie/Mpeg.h"

#include <QDialog>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QSlider;
class QSpinBox;
class TCreateMPEGFile;

// The recorder while it exists, else null.
inline TCreateMPEGFile* CreateMPEGFile = nullptr;

// A window that records its display as a movie.
struct MovieFrameSource {
    std::function<void()> Capture;          // takes the window's picture and calls AddMovieFrame
    std::function<void()> RecordingStopped; // the window's movie menu item is unchecked
    bool AllowsTotalScreen = false;         // the data-analysis window
};
// Registered while the window's movie menu item is checked (one entry per window).
void RegisterMovieFrameSource(const void* window, MovieFrameSource source);
void UnregisterMovieFrameSource(const void* window);

// The frame rules: with "total screen" (sources that allow it) the picture becomes a capture
// of the whole screen; a size that is no multiple of 16 is enlarged to the next multiple of 16;
// the first picture after Record (Play up, movie not yet open) opens the movie with its size,
// the quality's quantiser scale, tolerance 2000 and 24 pictures per second; while Play is down
// the picture is added (an I picture for counter 0, 10, 20, ... and with "MJPEG", else a P
// picture), the counter rises and the picture is repeated by the frequency. While paused the
// picture is dropped. A refused picture or an encoder error stops the recording; the movie is
// closed with its end code, so the frames written so far play. Nothing happens while no
// recording runs.
void AddMovieFrame(const QImage& picture, bool allowTotalScreen);

// Quantiser scale of a quality position 0..7: 1, 2, 3, 4, 6, 8, 12, 16.
int MovieQuantiserScale(int position);
// Repeats of each picture for the frequency item ("24 Hz" .. "1 Hz"): 0, 1, 2, 5, 11, 23.
int MovieRepeats(int frequencyItem);
// The size a picture is enlarged to: each side up to the next multiple of 16.
QSize MovieFrameSize(QSize picture);

class TCreateMPEGFile : public QDialog {
    Q_OBJECT
public:
    explicit TCreateMPEGFile(QWidget* owner = nullptr);
    ~TCreateMPEGFile() override;

    TSpeedButton* MPEGRecord;
    TSpeedButton* MPEGPlay;
    TSpeedButton* MPEGPause;
    TSpeedButton* MPEGStop;
    QLineEdit* MPEGFileNameEdit;
    QSlider* tbQuant;
    TRadioGroup* MPEGFrequency;
    QSpinBox* MPEGActSlide;
    QCheckBox* MJPEGOnly;
    QCheckBox* MPEGTotalScreen;

    std::unique_ptr<TMpeg> ActMpg;

    void MPEGRecordClick(QObject* Sender);
    void MPEGPlayClick(QObject* Sender);
    void MPEGPauseClick(QObject* Sender);
    void MPEGStopClick(QObject* Sender);
    void FormActivate();

    // The movie file being written and its final name.
    std::string MovieFileName() const { return FTarget; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    friend void AddMovieFrame(const QImage& picture, bool allowTotalScreen);
    // Ends the movie after an encoder error: the message, then Stop.
    void Fail(const std::string& message);

    std::ofstream FStream;
    std::string FWork, FTarget;
};
