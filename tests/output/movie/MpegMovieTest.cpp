// The movie writer: its parameter checks, the groups of pictures, and movies read back by the
// peer tools ffprobe and ffmpeg (skipped when they are not installed).

#include "MpegTestSupport.h"

#include "output/movie/Mpeg.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

namespace {

// A picture with a gradient and a square that moves 2 pixels right and 1 down per frame.
QImage MovingFrame(int w, int h, int frame)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb((x * 2) % 256, (y * 3) % 256, 128));
    // At frame 29, the last one the moving test uses, the square covers x 68 to 91 and y 37 to 60,
    // so it stays whole inside 112 x 80. The std::min bounds clip it in smaller pictures.
    const int sx = 10 + 2 * frame, sy = 8 + frame;
    for (int y = sy; y < std::min(h, sy + 24); ++y)
        for (int x = sx; x < std::min(w, sx + 24); ++x) image.setPixel(x, y, qRgb(250, 240, 20));
    return image;
}

// The luminance a decoder should show: ITU-R BT.601 studio range.
double StudioLuma(QRgb c) { return 16.0 + (65.481 * qRed(c) + 128.553 * qGreen(c) + 24.966 * qBlue(c)) / 255.0; }

// The decoded luminance must be packed row by row without padding, one byte per pixel, because the
// index is y * width + x. The source is converted to studio range first, so both sides are on the
// decoder's scale.
double LumaPsnr(const QImage& source, const unsigned char* decoded)
{
    double sum = 0.0;
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const double d = StudioLuma(source.pixel(x, y)) - decoded[y * source.width() + x];
            sum += d * d;
        }
    const double mse = sum / (source.width() * source.height());
    // A perfect match would divide by zero, so it reports 99 dB. A mean square error of 65 gives
    // about 30 dB and one of 206 about 25 dB, the two limits used below.
    return mse > 0 ? 10.0 * std::log10(255.0 * 255.0 / mse) : 99.0;
}

// A file that cannot be opened gives an empty string rather than an error, so callers check the
// length or the content themselves.
std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MpegMovieTest, OpenAcceptsSizesUpTo4095AndQuantiserScales1To31Only)
{
    // Width and height go into 12-bit header fields, so 4095 is the largest value that fits. The
    // quantiser scale is a 5-bit field in which 0 is not allowed, hence 1 to 31.
    struct Case {
        int width, height, quantization;
        bool accepted;
    } cases[] = {{4096, 16, 2, false}, {16, 4096, 2, false}, {0, 16, 2, false}, {16, 16, 32, false},
                 {16, 16, 0, false},   {4095, 16, 2, true},  {16, 4095, 31, true}, {1, 1, 1, true}};
    for (const Case& c : cases) {
        // A fresh movie and stream per case keep an accepted Open from making the next case fail
        // as a second Open. The stream is declared first so that it outlives the movie writing to
        // it.
        std::ostringstream out;
        TMpeg movie;
        if (c.accepted) {
            EXPECT_NO_THROW(movie.Open(c.width, c.height, c.quantization, 2000, bf24hz, out));
            EXPECT_TRUE(movie.IsOpen());
        } else {
            EXPECT_THROW(movie.Open(c.width, c.height, c.quantization, 2000, bf24hz, out), EMpegError);
            EXPECT_FALSE(movie.IsOpen());
            EXPECT_TRUE(out.str().empty());
        }
    }
    std::ostringstream out;
    TMpeg movie;
    movie.Open(16, 16, 2, 2000, bf24hz, out);
    // Open on a movie that is already open raises even with the same parameters; after Close the
    // same object takes another size and stream.
    EXPECT_THROW(movie.Open(16, 16, 2, 2000, bf24hz, out), EMpegError);
    movie.Close();
    std::ostringstream again;
    EXPECT_NO_THROW(movie.Open(32, 16, 2, 2000, bf24hz, again));
    // Adding to a closed movie raises.
    TMpeg closed;
    bool error = false;
    EXPECT_THROW(closed.AddIImage(Filled(16, 16, 0), error), EMpegError);
}

TEST(MpegMovieTest, APictureOfAnotherSizeIsRefusedAsIAndRaisesAsP)
{
    std::ostringstream out;
    TMpeg movie;
    movie.Open(32, 16, 2, 2000, bf24hz, out);
    bool error = false;
    movie.AddIImage(Filled(32, 16, 0), error);
    EXPECT_FALSE(error);
    const std::size_t before = out.str().size();
    movie.AddIImage(Filled(16, 16, 0), error);
    EXPECT_TRUE(error);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0], "bitmap size has been changed during MPEG generation");
    EXPECT_EQ(out.str().size(), before);
    EXPECT_EQ(movie.FrameCount(), 1);
    EXPECT_THROW(movie.AddPImage(Filled(16, 16, 0), error), EMpegError);
    // The size fits here, so it is the indexed pixel format that raises.
    EXPECT_THROW(movie.AddPImage(QImage(32, 16, QImage::Format_Indexed8), error), EMpegError);
    EXPECT_EQ(movie.FrameCount(), 1);
}

TEST(MpegMovieTest, At24HzPicture26StartsAGroupOfPicturesAtOneSecondAndOnePicture)
{
    std::ostringstream out;
    TMpeg movie;
    movie.Open(16, 16, 4, 2000, bf24hz, out);
    bool error = false;
    for (int i = 0; i < 27; ++i) movie.AddIImage(Filled(16, 16, qRgb(10 * i, 0, 0)), error);
    // The writer holds bytes back until its buffer is full, so the movie has to be closed before
    // its bits are read.
    movie.Close();
    const std::string bits = BitsOf(out.str());
    const std::vector<std::size_t> gops = StartCodeOffsets(bits, 0xB8);
    const std::vector<std::size_t> pictures = StartCodeOffsets(bits, 0x00);
    // Indices count from 0: pictures[25] is the 26th picture and is shown 25/24 seconds in, that
    // is one second and one picture. Its group header must lie between pictures[24] and
    // pictures[25].
    ASSERT_EQ(pictures.size(), 27u);
    ASSERT_EQ(gops.size(), 3u);
    EXPECT_LT(gops[0], pictures[0]);
    EXPECT_LT(gops[1], pictures[25]);
    EXPECT_GT(gops[1], pictures[24]);
    EXPECT_GT(gops[2], pictures[25]);
    // drop 0, hours 0, minutes 0, marker, seconds 1, pictures 1, closed 1, broken 0.
    EXPECT_EQ(bits.substr(gops[1] + 32, 27), "0" "00000" "000000" "1" "000001" "000001" "1" "0");
    // The 32 bits skipped are the start code; the 27 after it are fields of 1, 5, 6, 1, 6, 6, 1
    // and 1 bits.
    EXPECT_EQ(bits.substr(gops[0] + 32, 27), "0" "00000" "000000" "1" "000000" "000000" "1" "0");
    // The sequence header: 16 x 16, square pixels, picture rate code 2 (24 Hz).
    EXPECT_EQ(bits.substr(32, 32), BinaryOf(16, 12) + BinaryOf(16, 12) + "0001" "0010");
    // Temporal references restart at 0 in the new group.
    EXPECT_EQ(bits.substr(pictures[25] + 32, 10), "0000000000");
    EXPECT_EQ(bits.substr(pictures[24] + 32, 10), BinaryOf(24, 10));
}

class MpegPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP in SetUp keeps the test body from running, so the tests of this fixture call
        // the tools without asking again.
        if (!PeerToolsPresent()) GTEST_SKIP() << "ffprobe and ffmpeg are not installed";
    }
    TempDir dir;
};

TEST_F(MpegPeerTest, OneIntraPictureIsReadAsOneFrameOfMpeg1Video)
{
    const std::string file = dir.file("one.mpg");
    {
        // The inner block ends the life of the ofstream, which writes out what it still buffers
        // before the file is read back.
        std::ofstream out(file, std::ios::binary);
        TMpeg movie;
        movie.Open(16, 16, 2, 2000, bf24hz, out);
        bool error = false;
        movie.AddIImage(Filled(16, 16, qRgb(200, 100, 50)), error);
        movie.Close();
    }
    const std::string bits = BitsOf(Slurp(file));
    ASSERT_FALSE(bits.empty());
    EXPECT_EQ(bits.size() % 8, 0u);
    // Every start code (23 zero bits and a 1) lies on a byte boundary.
    const std::string prefix = std::string(23, '0') + "1";
    int codes = 0;
    // The search moves on by one bit, not one byte, so that a code off a byte boundary is found
    // and reported.
    for (std::size_t at = bits.find(prefix); at != std::string::npos; at = bits.find(prefix, at + 1)) {
        EXPECT_EQ(at % 8, 0u) << at;
        ++codes;
    }
    EXPECT_EQ(codes, 5); // sequence, group, picture, slice, end
    EXPECT_EQ(bits.substr(bits.size() - 32), std::string(23, '0') + "1" "10110111");
    const std::string probe = CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                         "stream=codec_name,width,height,nb_read_frames -of default=nw=1 '" + file + "'");
    EXPECT_NE(probe.find("codec_name=mpeg1video"), std::string::npos) << probe;
    EXPECT_NE(probe.find("width=16"), std::string::npos) << probe;
    EXPECT_NE(probe.find("height=16"), std::string::npos) << probe;
    EXPECT_NE(probe.find("nb_read_frames=1"), std::string::npos) << probe;
}

TEST_F(MpegPeerTest, AMovingSceneDecodesWithoutErrorsAndItsIntraPicturesKeepTheirLuminance)
{
    // Both sizes are multiples of 16, giving 7 x 5 macroblocks, so source and decoded pixels line
    // up without padding.
    const int w = 112, h = 80, frames = 30;
    const std::string file = dir.file("moving.mpg");
    std::vector<QImage> sources;
    {
        std::ofstream out(file, std::ios::binary);
        TMpeg movie;
        movie.Open(w, h, 2, 2000, bf24hz, out);
        bool error = false;
        for (int f = 0; f < frames; ++f) {
            sources.push_back(MovingFrame(w, h, f));
            if (f % 10 == 0)
                movie.AddIImage(sources.back(), error);
            else
                movie.AddPImage(sources.back(), error);
            // Keep(1) adds one repeat, so source frame f is picture 2 * f of the movie and 30
            // frames give 60 pictures.
            movie.Keep(1);
        }
        movie.Close();
    }
    EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + file + "' -f null -"), "");
    const std::string probe = CommandOutput("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                         "stream=nb_read_frames -of default=nw=1 '" + file + "'");
    EXPECT_NE(probe.find("nb_read_frames=60"), std::string::npos) << probe;
    // The luminance of every decoded I picture (pictures 0, 20, 40) against its source.
    const std::string raw = dir.file("moving.y");
    // Passthrough keeps ffmpeg from dropping or doubling frames, and gray output has one byte per
    // pixel. The file is therefore 60 * 112 * 80 = 537600 bytes, and picture n starts at n * 8960.
    CommandOutput("ffmpeg -v error -i '" + file + "' -fps_mode passthrough -f rawvideo -pix_fmt gray '" + raw + "'");
    const std::string y = Slurp(raw);
    ASSERT_EQ(y.size(), std::size_t(60 * w * h));
    for (int f : {0, 10, 20}) {
        const auto* decoded = reinterpret_cast<const unsigned char*>(y.data()) + std::size_t(2 * f) * w * h;
        EXPECT_GE(LumaPsnr(sources[std::size_t(f)], decoded), 30.0) << f;
    }
    // The predicted pictures follow the motion closely too.
    const auto* p5 = reinterpret_cast<const unsigned char*>(y.data()) + std::size_t(2 * 5) * w * h;
    EXPECT_GE(LumaPsnr(sources[5], p5), 25.0);
}

TEST_F(MpegPeerTest, PicturesOfAStaticSceneAreSmallAgainstTheIntraPicture)
{
    const int w = 112, h = 80;
    const QImage still = MovingFrame(w, h, 3);
    std::ostringstream out;
    TMpeg movie;
    movie.Open(w, h, 2, 2000, bf24hz, out);
    bool error = false;
    movie.AddIImage(still, error);
    for (int i = 0; i < 4; ++i) movie.AddPImage(still, error);
    movie.Close();
    const std::string bits = BitsOf(out.str());
    const std::vector<std::size_t> pictures = StartCodeOffsets(bits, 0x00);
    const std::vector<std::size_t> end = StartCodeOffsets(bits, 0xB7);
    ASSERT_EQ(pictures.size(), 5u);
    ASSERT_EQ(end.size(), 1u);
    const double intra = double(pictures[1] - pictures[0]);
    for (std::size_t i = 1; i < 5; ++i) {
        const double size = double((i + 1 < 5 ? pictures[i + 1] : end[0] - 32) - pictures[i]);
        // A macroblock with zero vectors and no coefficients takes 6 bits, so the 35 of an
        // unchanged picture come to 210 bits plus headers.
        EXPECT_LT(size, 0.05 * intra) << i;
    }
    const std::string file = dir.file("still.mpg");
    // The temporary stream is destroyed at the end of this statement, so the file is complete when
    // ffmpeg opens it.
    std::ofstream(file, std::ios::binary) << out.str();
    EXPECT_EQ(CommandOutput("ffmpeg -v error -i '" + file + "' -f null -"), "");
}

} // namespace
