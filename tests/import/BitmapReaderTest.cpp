// The BITMAP import: an image written by the test is converted column by column, the
// brightness of each pixel as the sample; a file that is no image is refused; the image is
// released at the end of the run.

#include "ReaderTestSupport.h"

#include "import/readers/BitmapReader.h"

#include <fstream>
#include <iterator>

namespace {

constexpr int BitmapCode = 50;

} // namespace

TEST(BitmapAmplitude, MeanOfTheThreeColours)
{
    EXPECT_EQ(BitmapAmplitude(qRgb(30, 60, 90)), 60.0f);
    EXPECT_EQ(BitmapAmplitude(qRgb(255, 255, 255)), 255.0f);
    EXPECT_EQ(BitmapAmplitude(qRgb(0, 0, 0)), 0.0f);
    EXPECT_EQ(BitmapAmplitude(qRgb(1, 0, 0)), 1.0f / 3.0f);
}

class BitmapReaderTest : public ReaderConversionTest {};

TEST_F(BitmapReaderTest, EveryColumnIsATraceFromTheTopRow)
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::black);
    image.setPixel(0, 0, qRgb(30, 60, 90));
    image.setPixel(0, 99, qRgb(255, 255, 255));
    image.setPixel(199, 50, qRgb(3, 6, 9));
    image.setPixel(1, 0, qRgb(255, 0, 0));
    ASSERT_TRUE(image.save(QString::fromStdString(dir.file("PICTURE.PNG")), "PNG"));
    ImportAmplitudeFactor = 2.0f;

    const auto traces = convertOne(BitmapCode, "PICTURE.PNG");
    ASSERT_EQ(traces.size(), 200u);
    EXPECT_EQ(SamplesPerTrace, 100);
    EXPECT_EQ(NumberOfTraces, 200);
    EXPECT_EQ(traces[0].samples[0], 120.0f) << "pixel (30, 60, 90) x the amplitude factor";
    EXPECT_EQ(traces[0].samples[99], 510.0f);
    EXPECT_EQ(traces[0].samples[1], 0.0f);
    EXPECT_EQ(traces[1].samples[0], 170.0f);
    EXPECT_EQ(traces[199].samples[50], 12.0f);
    for (const WrittenTrace& t : traces) {
        EXPECT_EQ(+t.header.EnsembleNo, 1);
        EXPECT_EQ(+t.header.Distance, 0.0);
    }
    EXPECT_EQ(+traces[199].header.TraceNumber, 200);
    EXPECT_TRUE(ImageEnIO1.Bitmap.isNull()) << "the image is released at the end of the run";
}

TEST_F(BitmapReaderTest, IndexedImagesGiveTheColoursOfTheirTable)
{
    QImage image(3, 2, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(90, 90, 90)});
    image.fill(0);
    image.setPixel(2, 1, 1);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.file("GREY.BMP")), "BMP"));
    const auto traces = convertOne(BitmapCode, "GREY.BMP");
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_EQ(traces[2].samples, (std::vector<float>{0.0f, 90.0f}));
}

TEST_F(BitmapReaderTest, AFileThatIsNoImageIsRefused)
{
    writeInput("NOIMAGE.PNG", {1, 2, 3, 4});
    expectRefused(BitmapCode, "NOIMAGE.PNG", "no image that can be read");
    EXPECT_TRUE(ImageEnIO1.Bitmap.isNull());
}

TEST_F(BitmapReaderTest, ABmpDeclaringMoreThanItHoldsIsRefusedBeforeAnyTrace)
{
    // A 62-byte BMP whose header declares 1,048,592 x 12 pixels of 8 bits (hand-made: file
    // header, 40-byte info header, a two-colour table, no pixels).
    std::vector<std::uint8_t> huge(62, 0);
    huge[0] = 'B';
    huge[1] = 'M';
    PutLE(huge, 2, std::uint32_t{62});
    PutLE(huge, 10, std::uint32_t{62});
    PutLE(huge, 14, std::uint32_t{40});
    PutLE(huge, 18, std::int32_t{1048592});
    PutLE(huge, 22, std::int32_t{12});
    PutLE(huge, 26, std::uint16_t{1});
    PutLE(huge, 28, std::uint16_t{8});
    PutLE(huge, 46, std::uint32_t{2});
    // The same declaration of 300 x 12 pixels: within the limits, but its 12 rows of 300
    // bytes are missing from the file.
    std::vector<std::uint8_t> narrow = huge;
    PutLE(narrow, 18, std::int32_t{300});
    // A declaration whose pixel bytes pass the range of 64-bit integers: 2147483647 x 2147483647
    // pixels of 65535 bits (rows of 17,592,186,011,648 bytes).
    std::vector<std::uint8_t> vast = huge;
    PutLE(vast, 18, std::int32_t{2147483647});
    PutLE(vast, 22, std::int32_t{2147483647});
    PutLE(vast, 28, std::uint16_t{65535});
    // A whole BMP of 40 x 30 pixels (24 bits: rows of 120 bytes from byte 54) cut to half.
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    ASSERT_TRUE(image.save(QString::fromStdString(dir.file("WHOLE.BMP")), "BMP"));
    std::ifstream in(dir.file("WHOLE.BMP"), std::ios::binary);
    std::vector<std::uint8_t> half{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(half.size(), 54u + 30u * 120u);
    half.resize(half.size() / 2);

    const struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::string reason;
    } cases[] = {
        {"HUGE.BMP", huge, "an image of 1048592 x 12 pixels, more than 1048575 columns or 268435456 pixels"},
        {"NARROW.BMP", narrow, "its header declares 300 x 12 pixels of 8 bits from byte 62, the file holds 62 bytes"},
        {"VAST.BMP", vast,
         "its header declares 2147483647 x 2147483647 pixels of 65535 bits from byte 62, the file holds 62 bytes"},
        {"HALF.BMP", half, "its header declares 40 x 30 pixels of 24 bits from byte 54, the file holds 1827 bytes"},
    };
    for (const Case& c : cases) {
        writeInput(c.name, c.bytes);
        expectRefused(BitmapCode, c.name, c.reason);
        EXPECT_TRUE(filesEndingIn(".DAT").empty()) << c.name;
        EXPECT_TRUE(filesEndingIn(".PAR").empty() || filesEndingIn(".PAR") == std::vector<std::string>{"MESSROH.PAR"})
            << c.name;
        EXPECT_TRUE(ImageEnIO1.Bitmap.isNull()) << c.name;
    }
}
