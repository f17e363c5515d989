// The movie recorder driven as a user would with a test frame source: record, play, pause,
// stop, the frame rules (sizes, I and P pictures, repeats), and the stops after a refused
// picture or an encoder error. The written movies are read back by ffprobe and ffmpeg when
// they are installed.

#include "../movie/MpegTestSupport.h"

#include "base/SharedState.h"
#include "output/ui/CreateMPEGFile.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The fixture is itself the registered frame source. When the recorder asks for a picture, Capture
// draws one and hands it straight to AddMovieFrame; Show feeds frames the same way without being
// asked.
class RecorderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Movies are written to the project directory, so it has to point at the temporary one
        // before a recording starts.
        ProjectDirectory = dir.path().string();
        recorder = std::make_unique<TCreateMPEGFile>();
        recorder->show();
        MovieFrameSource source;
        source.Capture = [this] { AddMovieFrame(Frame(), false); };
        source.RecordingStopped = [this] { ++stopped; };
        RegisterMovieFrameSource(this, source);
    }
    void TearDown() override
    {
        // The registered callbacks capture this fixture, which is destroyed after the test, so
        // they must be removed here.
        UnregisterMovieFrameSource(this);
        recorder.reset();
    }
    // The next display picture of the source: 100 x 75 with a square that moves.
    QImage Frame()
    {
        // The size is read on each call, so a test can change it in the middle of a recording to
        // provoke a size error.
        QImage image(size, QImage::Format_RGB32);
        image.fill(qRgb(40, 80, 160));
        for (int y = 10; y < 40 && y < size.height(); ++y)
            for (int x = 5 + 3 * shown; x < 35 + 3 * shown && x < size.width(); ++x) image.setPixel(x, y, qRgb(240, 220, 10));
        // The counter moves the square 3 pixels per call. It also counts frames that the recorder
        // drops, so it tells how often a picture was drawn, not how many were recorded.
        ++shown;
        return image;
    }
    void Show(int n)
    {
        for (int i = 0; i < n; ++i) AddMovieFrame(Frame(), false);
    }
    void Record(const char* name)
    {
        recorder->MPEGFileNameEdit->setText(QString::fromLatin1(name));
        // The click is delivered before mouseClick returns, so the opening capture and the first
        // frame are done when Record ends.
        QTest::mouseClick(recorder->MPEGRecord, Qt::LeftButton);
    }
    std::string Bits(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return BitsOf(s.str());
    }
    // Coding type (1 I, 2 P) and quantiser scale of every picture of a stream.
    std::vector<std::pair<int, int>> Pictures(const std::string& bits)
    {
        std::vector<std::pair<int, int>> pictures;
        const std::vector<std::size_t> slices = StartCodeOffsets(bits, 0x01);
        // The coding type follows the 32-bit start code and the 10-bit temporal reference, hence
        // offset 42. The scale is the first 5 bits after the start code of the next slice.
        for (std::size_t at : StartCodeOffsets(bits, 0x00)) {
            const int type = std::stoi(bits.substr(at + 42, 3), nullptr, 2);
            // The binary search needs ascending offsets, which StartCodeOffsets gives because it
            // scans forward. A last picture without a slice after it gets scale -1.
            const auto slice = std::upper_bound(slices.begin(), slices.end(), at);
            const int scale = slice == slices.end() ? -1 : std::stoi(bits.substr(*slice + 32, 5), nullptr, 2);
            pictures.emplace_back(type, scale);
        }
        return pictures;
    }

    // Declared before the recorder, the directory is destroyed after it.
    TempDir dir;
    std::unique_ptr<TCreateMPEGFile> recorder;
    QSize size{100, 75};
    int shown = 0;
    int stopped = 0;
};

TEST_F(RecorderTest, TheControlsStartAsDesigned)
{
    TCreateMPEGFile& r = *recorder;
    EXPECT_EQ(r.windowTitle().toStdString(), "CreateMPEGFile");
    // Item 2 means 2 repeats per frame, so by default each recorded frame makes 3 pictures.
    EXPECT_EQ(r.MPEGFrequency->ItemIndex(), 2);
    EXPECT_EQ(r.MPEGFrequency->Item(5)->text().toStdString(), "1 Hz");
    // Position 1 of the slider is quantiser scale 2 in the table below.
    EXPECT_EQ(r.tbQuant->value(), 1);
    EXPECT_TRUE(r.MJPEGOnly->isChecked());
    EXPECT_EQ(r.MJPEGOnly->text().toStdString(), "MJPEG");
    EXPECT_EQ(r.MPEGTotalScreen->text().toStdString(), "total screen");
    EXPECT_EQ(r.MPEGRecord->toolTip().toStdString(), "if activated the recording of the MPEG-file is started");
    EXPECT_EQ(r.MPEGStop->toolTip().toStdString(), "stops the recording and closes the MPEG-file");
    for (TSpeedButton* b : {r.MPEGPlay, r.MPEGPause, r.MPEGStop}) EXPECT_FALSE(b->isEnabled());
    // Quality, repeats and sizes.
    const int scales[] = {1, 2, 3, 4, 6, 8, 12, 16};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(MovieQuantiserScale(i), scales[i]);
    const int repeats[] = {0, 1, 2, 5, 11, 23}; // "24 Hz" .. "1 Hz": 24 / f pictures per frame
    for (int i = 0; i < 6; ++i) EXPECT_EQ(MovieRepeats(i), repeats[i]);
    // Sizes are rounded up to multiples of 16: 100 to 112 and 75 to 80. A size that already fits,
    // such as 1024 x 608, is left alone.
    EXPECT_EQ(MovieFrameSize({100, 75}), QSize(112, 80));
    EXPECT_EQ(MovieFrameSize({1024, 608}), QSize(1024, 608));
    EXPECT_EQ(MovieFrameSize({1001, 600}), QSize(1008, 608));
    // An empty name records nothing.
    QTest::mouseClick(r.MPEGRecord, Qt::LeftButton);
    EXPECT_FALSE(r.MPEGRecord->Down());
    // No picture was requested, so the name is checked before the first capture.
    EXPECT_EQ(shown, 0);
}

TEST_F(RecorderTest, RecordPlayPauseAndStopWriteAMovieThatPlays)
{
    TCreateMPEGFile& r = *recorder;
    r.MPEGFrequency->SetItemIndex(3); // "4 Hz": each frame and 5 repeats
    Record("clip");
    ASSERT_TRUE(r.MPEGRecord->Down());
    EXPECT_TRUE(r.MPEGPlay->Down());
    EXPECT_EQ(shown, 2); // one capture opened the movie, the second was frame 0
    ASSERT_TRUE(r.ActMpg);
    EXPECT_EQ(r.ActMpg->Width(), 112);
    EXPECT_EQ(r.ActMpg->Height(), 80);
    EXPECT_EQ(r.MPEGActSlide->value(), 1);
    // Frame 0 is already in the movie, so four more bring the slider to 5.
    Show(4);
    EXPECT_EQ(r.MPEGActSlide->value(), 5);
    QTest::mouseClick(r.MPEGPause, Qt::LeftButton);
    EXPECT_FALSE(r.MPEGPlay->Down());
    Show(3); // dropped
    EXPECT_EQ(r.MPEGActSlide->value(), 5);
    // While paused, neither frames nor repeats are added: 5 frames of 1 + 5 pictures make 30.
    EXPECT_EQ(r.ActMpg->FrameCount(), 5 * 6);
    QTest::mouseClick(r.MPEGPlay, Qt::LeftButton);
    Show(2);
    EXPECT_EQ(r.MPEGActSlide->value(), 7);
    QTest::mouseClick(r.MPEGStop, Qt::LeftButton);
    EXPECT_FALSE(r.MPEGRecord->Down());
    EXPECT_FALSE(r.MPEGPlay->isEnabled());
    EXPECT_EQ(r.MPEGActSlide->value(), 0);
    EXPECT_EQ(stopped, 1);
    const std::string file = dir.file("clip.mpg");
    ASSERT_TRUE(std::filesystem::exists(file));
    // No file with the .part ending remains beside the finished movie.
    EXPECT_FALSE(std::filesystem::exists(file + ".part"));
    // Frames after the stop are not recorded.
    Show(1);
    EXPECT_TRUE(Dialogs().texts().empty());
    const auto pictures = Pictures(Bits(file));
    EXPECT_EQ(pictures.size(), 7u * 6u);
    // The skip comes after the checks that need no tools, so those run on machines without ffmpeg
    // too.
    if (!PeerToolsPresent()) GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
    EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + file + "' -f null -"), "");
    const std::string probe = CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                         "stream=width,height,nb_read_frames -of default=nw=1 '" + file + "'");
    EXPECT_NE(probe.find("width=112"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=80"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=42"), std::string::npos) << probe;
}

TEST_F(RecorderTest, WithoutMjpegEveryTenthFrameIsIntraAndTheOthersPredicted)
{
    TCreateMPEGFile& r = *recorder;
    r.MPEGFrequency->SetItemIndex(5); // "1 Hz": 23 repeats
    r.MJPEGOnly->setChecked(false);
    Record("ip");
    // With frame 0 from the opening capture this makes 11 frames, just enough to reach the second
    // intra picture at frame 10.
    Show(10); // frames 1..10
    QTest::mouseClick(r.MPEGStop, Qt::LeftButton);
    const auto pictures = Pictures(Bits(dir.file("ip.mpg")));
    ASSERT_EQ(pictures.size(), 11u * 24u);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const bool frame = i % 24 == 0; // each frame followed by its 23 repeats
        // Frame 10 starts at picture 10 * 24 = 240. The repeats of an intra frame are P pictures
        // as well.
        const bool intra = i == 0 || i == 240;
        EXPECT_EQ(pictures[i].first, intra ? 1 : 2) << i;
        EXPECT_EQ(pictures[i].second, frame ? 2 : 1) << i; // repeats have quantiser scale 1
    }
    if (PeerToolsPresent()) {
        EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + dir.file("ip.mpg") + "' -f null -"), "");
    }
}

TEST_F(RecorderTest, AnIntraPictureOfANewSizeStopsTheRecordingWithTheMessage)
{
    TCreateMPEGFile& r = *recorder;
    Record("resize");
    Show(2);
    size = QSize(200, 75); // enlarged to 208 x 80: another size
    Show(1);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "bitmap size has been changed during MPEG generation");
    EXPECT_FALSE(r.MPEGRecord->Down());
    EXPECT_EQ(stopped, 1);
    const std::string file = dir.file("resize.mpg");
    ASSERT_TRUE(std::filesystem::exists(file));
    // Frames 0 to 2 with 2 repeats each give 9 pictures; the refused frame adds none, and the file
    // is still finished under its final name.
    EXPECT_EQ(Pictures(Bits(file)).size(), 3u * 3u);
    if (PeerToolsPresent()) {
        EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + file + "' -f null -"), "");
    }
}

TEST_F(RecorderTest, AnEncoderErrorIsShownAndTheFramesSoFarStillPlay)
{
    TCreateMPEGFile& r = *recorder;
    r.MJPEGOnly->setChecked(false);
    Record("error");
    Show(2);
    size = QSize(64, 64); // a predicted picture of another size raises in the writer
    Show(1);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "bitmap size differs from the MPEG-file's picture size");
    EXPECT_FALSE(r.MPEGRecord->Down());
    const std::string file = dir.file("error.mpg");
    ASSERT_TRUE(std::filesystem::exists(file));
    const std::string bits = Bits(file);
    // The end code in the last 4 bytes shows that the movie was properly closed after the
    // exception, not just abandoned.
    EXPECT_EQ(bits.substr(bits.size() - 32), std::string(23, '0') + "1" "10110111"); // the end code
    if (PeerToolsPresent()) {
        EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + file + "' -f null -"), "");
    }
}

TEST_F(RecorderTest, ClosingTheDialogStopsTheRecording)
{
    TCreateMPEGFile& r = *recorder;
    Record("closed");
    Show(1);
    // The fixture's unique_ptr owns the dialog, and close() leaves the object alive, so its
    // buttons can still be read afterwards.
    r.close();
    EXPECT_FALSE(r.MPEGRecord->Down());
    EXPECT_EQ(stopped, 1);
    EXPECT_TRUE(std::filesystem::exists(dir.file("closed.mpg")));
}

} // namespace
