#pragma once
// The work of the tape input window without the window: the tape object and the file number,
// positioning, reading one tape file (header, scans, markers, image columns), showing and
// saving the recordings as data file pairs of the project, the loops over the tape's files
// and its directory. The window (import/ui/TapeInputForm.h) shows what the session reports
// through a TapeView and forwards its buttons.

#include "base/RecordFile.h"
#include "import/ScsiTape.h"
#include "import/TapeRecordings.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

// What the window shows of a session.
class TapeView {
public:
    virtual ~TapeView() = default;
    virtual void memoChanged() {}
    // The image: cleared for a file of `rows` rows (all channels stacked, after the stride).
    virtual void startImage(int /*rows*/) {}
    // Column x of the image from the palette indices (scroll: the image moves left by 10
    // first).
    virtual void paintColumn(int /*x*/, bool /*scroll*/, const std::vector<std::uint8_t>& /*indices*/) {}
    // Size of the image in pixels.
    virtual int imageWidth() const { return 0; }
    virtual int imageHeight() const { return 0; }
    // A command starts or ends (the buttons are disabled meanwhile).
    virtual void busyChanged(bool /*busy*/) {}
};

// The cancel button of the window is down: the loops stop at the next file.
inline bool TapeCancelDown = false;

class TapeSession {
public:
    explicit TapeSession(TapeView* view = nullptr) : view_(view) {}
    ~TapeSession();

    // FormShow: creates and opens the tape object; without a drive the message ("ASPI-Manager
    // not found", "No SCSI host adapter found", "No SCSI tape drive found", or the access
    // problem of a drive that cannot be opened) and false.
    bool open();
    // FormClose: frees the tape object (rewinding without waiting).
    void close();
    bool hasDrive() const { return tape_ && tape_->SCSIid >= 0; }
    bool busy() const { return busy_; }

    // The buttons.
    void rewind();
    void load();
    void unload();
    void filePlus();
    void fileMinus();
    void goToFile(int number);
    enum class HeaderCommand { ReadHeader, ShowFile, SaveFile };
    void headerCommand(HeaderCommand command);
    void readAllHeaders();
    void showTape();
    void saveFiles(const std::string& list);
    void readDirectory();

    // Settings of the window.
    bool OneHeaderForMultichannelData = false; // "single header"
    bool Fastread = true;
    int ScsiWaitSetting = 0;                   // SCSIWaitEdit

    int FileNumber = 0;
    std::vector<std::string> Memo;
    // The directory table by file number: filled by "read directory" and by every header read.
    std::array<TapeDirectoryEntry, 256> Directory{};
    TSCSITape* tape() { return tape_.get(); }
    // The data files of the last saved file, one per channel.
    std::vector<std::string> SavedFiles;

private:
    // Where the tape goes after a file was read.
    enum class Step { ReadHeader, ShowFile, SaveFile, ReadAllStep, ShowTapeStep, SaveFilesStep };
    enum class ReadMode { Header, Show, Save };

    struct Busy {
        explicit Busy(TapeSession& s);
        ~Busy();
        TapeSession& session;
    };

    void addLine(const std::string& line);
    void replaceLastLine(const std::string& line);
    void clearMemo();
    void readFile(ReadMode mode);
    void readAndPosition(ReadMode mode, Step step);
    void showHeaderLines(const TapeRadanHeader& h);
    bool prepareOutputs(const TapeRadanHeader& h);
    void finishOutputs(bool complete);
    void discardOutputs();
    bool takeScan(const std::uint8_t* scan);
    void drawColumn();
    void spaceForward();
    void spaceBack();
    bool stopRequested() const { return TapeCancelDown || TapeBreakDown; }

    TapeView* view_;
    std::unique_ptr<TSCSITape> tape_;
    bool busy_ = false;
    bool blockRead_ = false;
    bool failed_ = false;

    // The file being read.
    int channels_ = 1;
    int samples_ = 0;
    int traces_ = 0; // scans of all channels
    std::vector<TapeScanDecoder> decoders_;
    std::vector<std::vector<float>> channelSamples_;
    int scanMarker_ = 0;
    bool drawing_ = false;
    int stride_ = 1;
    int imageScrolled_ = 0;
    int usableWidth_ = 0;
    // Outputs of a save.
    struct Output {
        RecordFile file;
        std::string data, header;
        std::string dataWork, headerWork; // this session's own names of both while they are written
    };
    std::vector<std::unique_ptr<Output>> outputs_;
    int baseProfile_ = 0;
    bool writeFailed_ = false;
};

// Puts the tape variables back to their program-start values (tests): the break and cancel
// buttons up, the time limit, the device name, the sysfs and device folders, the transport.
void resetTapeInputState();
