// The BITMAP import: an image written by the test is converted column by column, the
// brightness of each pixel as the sample; a file that is no image is refused; the image is
// released at the end of the run.

#include "ReaderTestSupport.h"

#include "import/readers/BitmapReader.h"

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
