#include "DisplayTestSupport.h"

#include "base/BaseTestSupport.h"
#include "display/DiskBitmaps.h"
#include "state/GlobalSettings.h"
#include "platform/AnsiText.h"
#include "platform/SystemWrites.h"
#include "platform/TempFiles.h"
#include "support/ScriptedDialogs.h"

#include <QImage>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>

namespace {

std::uint32_t U32At(const std::vector<unsigned char>& b, std::size_t o)
{
    std::uint32_t v = 0;
    std::memcpy(&v, &b[o], 4);
    return v;
}

std::uint16_t U16At(const std::vector<unsigned char>& b, std::size_t o)
{
    std::uint16_t v = 0;
    std::memcpy(&v, &b[o], 2);
    return v;
}

} // namespace

class DiskBitmapsTest : public DisplayStateTest {
protected:
    void SetUp() override
    {
        DisplayStateTest::SetUp();
        TempFileDirectory = dir.file("tmp");
        CheckDiskSpaceSetting = true;
        DefaultPaletteTable(false);
    }
    void TearDown() override
    {
        TempFileDirectory.clear();
        CheckDiskSpaceSetting = true;
        DisplayStateTest::TearDown();
    }
};

TEST_F(DiskBitmapsTest, BlankBitmapHasTheBmpLayout)
{
    QImage bitmap;
    CreateBlankBitmap(101, 50, bitmap);
    EXPECT_EQ(dir.file("tmp") + "/dummy.bmp", BlankDiskBitmapPath());
    const std::vector<unsigned char> b = FileBytes(BlankDiskBitmapPath());
    ASSERT_EQ(6278u, b.size());
    EXPECT_EQ('B', b[0]);
    EXPECT_EQ('M', b[1]);
    struct Field {
        std::size_t offset;
        int size;
        std::uint32_t value;
    };
    for (const Field& f : {Field{2, 4, 6278}, Field{6, 4, 0}, Field{10, 4, 1078}, Field{14, 4, 40},
                           Field{18, 4, 101}, Field{22, 4, 50}, Field{26, 2, 1}, Field{28, 2, 8}, Field{30, 4, 0},
                           Field{34, 4, 5200}, Field{38, 4, 0}, Field{42, 4, 0}, Field{46, 4, 256}, Field{50, 4, 0}})
        EXPECT_EQ(f.value, f.size == 4 ? U32At(b, f.offset) : U16At(b, f.offset)) << f.offset;
    // Every pixel byte, the three pad bytes of each 104-byte row included, holds index 64.
    for (std::size_t i = 1078; i < b.size(); ++i) ASSERT_EQ(64, b[i]) << i;

    ASSERT_FALSE(bitmap.isNull());
    EXPECT_EQ(QImage::Format_Indexed8, bitmap.format());
    EXPECT_EQ(QSize(101, 50), bitmap.size());
    EXPECT_EQ(104, bitmap.bytesPerLine());
    EXPECT_EQ(64, bitmap.pixelIndex(100, 49));
    EXPECT_EQ(bitmap.color(64), qRgb(DisplayColourTable[ColourRowRed][65], DisplayColourTable[ColourRowGreen][65],
                                     DisplayColourTable[ColourRowBlue][65]));
}

TEST_F(DiskBitmapsTest, PaletteTakesDataFontWhiteAndOverlayColours)
{
    TextFont.Color = 0x010203;
    NumberFont.Color = 0x040506;
    SymbolFont.Color = 0x0000FF;
    LayerColours[1] = 0x00FF00;
    LayerColours[100] = 0x123456;
    QImage bitmap;
    CreateBlankBitmap(4, 1, bitmap);
    const std::vector<unsigned char> b = FileBytes(BlankDiskBitmapPath());
    auto entry = [&b](int e) {
        const std::size_t o = 54 + 4 * std::size_t(e);
        return std::vector<int>{b[o + 2], b[o + 1], b[o], b[o + 3]}; // red, green, blue, 0
    };
    auto table = [](int e) {
        return std::vector<int>{DisplayColourTable[ColourRowRed][std::size_t(e)],
                                DisplayColourTable[ColourRowGreen][std::size_t(e)],
                                DisplayColourTable[ColourRowBlue][std::size_t(e)], 0};
    };
    for (int e : {0, 1, 63, 64, 127}) EXPECT_EQ(table(e + 1), entry(e)) << e;
    EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), entry(128));
    EXPECT_EQ((std::vector<int>{6, 5, 4, 0}), entry(129));
    EXPECT_EQ((std::vector<int>{255, 0, 0, 0}), entry(130));
    for (int e : {131, 155}) EXPECT_EQ((std::vector<int>{255, 255, 255, 0}), entry(e));
    EXPECT_EQ((std::vector<int>{0, 255, 0, 0}), entry(156));
    EXPECT_EQ((std::vector<int>{0x56, 0x34, 0x12, 0}), entry(255));
    // The table itself keeps them.
    EXPECT_EQ((std::vector<int>{0x56, 0x34, 0x12, 0}), table(256));
    EXPECT_EQ((std::vector<int>{3, 2, 1, 0}), table(129));
}

TEST_F(DiskBitmapsTest, FreeSpaceAndSizeLimits)
{
    RecordFile F;
    bool failed = false;
    std::int64_t size = 1000000000000000LL;
    const std::string path = SlotDiskBitmapPath(3);
    EXPECT_EQ(dir.file("tmp") + "/dummy3.bmp", path);
    WriteDiskBitmapFile(size, 1000, 1000, 3, F, path, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(std::vector<std::string>{"not enough space on disk " + dir.file("tmp") +
                                       " required space: " + std::to_string((size + 8192) / 1024) + " kbyte"},
              Dialogs().texts());
    EXPECT_FALSE(PathExists(path));

    // Without the check the size fields of the file are the limit.
    Dialogs().reset();
    CheckDiskSpaceSetting = false;
    WriteDiskBitmapFile(size, 1000, 1000, 3, F, path, failed);
    EXPECT_TRUE(failed);
    EXPECT_EQ(std::vector<std::string>{"bitmap too big - decrease plot size"}, Dialogs().texts());
}

TEST_F(DiskBitmapsTest, FileThatCannotBeCreated)
{
    RecordFile F;
    bool failed = false;
    std::int64_t size = 8;
    const std::string path = dir.file("no/such/folder/dummy1.bmp");
    WriteDiskBitmapFile(size, 2, 2, 1, F, path, failed);
    EXPECT_TRUE(failed);
    EXPECT_FALSE(F.isOpen());
    EXPECT_EQ(std::vector<std::string>{"error during opening dummy bitmap file " + path}, Dialogs().texts());
    EXPECT_EQ(0, IOResult());
    QImage untouched(3, 3, QImage::Format_RGB32);
    TempFileDirectory = dir.file("file-not-folder");
    std::ofstream(TempFileDirectory) << "x";
    CreateBlankBitmap(5, 5, untouched);
    EXPECT_EQ(QSize(3, 3), untouched.size());
}

TEST_F(DiskBitmapsTest, AFailedWriteSaysWritingAndNamesTheFileOnce)
{
    // The header (1078 bytes) or the pixels cannot be written, or the close reports the
    // failure: one message that says writing and names the file, and no blank image.
    const std::string path = BlankDiskBitmapPath();
    struct Case {
        const char* what;
        std::function<void()> inject;
        std::string reason;
    } cases[] = {
        {"header", [] { InjectedWriteFailures.BytesBeforeFailure = 100; }, "disk full"},
        {"pixels", [] { InjectedWriteFailures.BytesBeforeFailure = 2000; }, "disk full"},
        {"close", [] { InjectedWriteFailures.ClosesBeforeFailure = 0; }, "Input/output error"},
    };
    for (const Case& c : cases) {
        Dialogs().reset();
        QImage untouched(3, 3, QImage::Format_RGB32);
        c.inject();
        const bool made = CreateBlankBitmap(101, 50, untouched);
        ResetWriteFailures();
        EXPECT_FALSE(made) << c.what;
        EXPECT_EQ(QSize(3, 3), untouched.size()) << c.what;
        EXPECT_EQ(Dialogs().texts(),
                  std::vector<std::string>{"error during writing dummy bitmap file " + path + ": " + c.reason})
            << c.what;
    }
}

TEST_F(DiskBitmapsTest, WrittenBitmapIsReadBackAtItsPixels)
{
    RecordFile F;
    bool failed = true;
    std::int64_t size = 8 * 2;
    const std::string path = SlotDiskBitmapPath(1);
    WriteDiskBitmapFile(size, 5, 2, 1, F, path, failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(1078, F.bytePosition());
    const unsigned char pixels[16] = {1, 2, 3, 4, 5, 0, 0, 0, 6, 7, 8, 9, 10, 0, 0, 0};
    ASSERT_TRUE(F.writeBytes(pixels, sizeof pixels));
    F.close();

    std::int64_t stored = 0;
    RecordFile G;
    ReadDiskBitmapRows(stored, 5, 2, path, G, 1);
    EXPECT_EQ(16, stored);
    EXPECT_EQ(1078, G.bytePosition());
    unsigned char back[16] = {};
    EXPECT_EQ(16u, G.readBytes(back, 16));
    EXPECT_EQ(0, std::memcmp(pixels, back, 16));
    G.close();

    // The bottom row comes first.
    const QImage image(AnsiToQString(path), "BMP");
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(6, image.pixelIndex(0, 0));
    EXPECT_EQ(5, image.pixelIndex(4, 1));
}

TEST_F(DiskBitmapsTest, MappedBitmapWritesInPlace)
{
    const std::string path = SlotDiskBitmapPath(2);
    MappedDiskBitmap bitmap;
    ASSERT_TRUE(bitmap.Create(path, 5, 3, 64));
    EXPECT_EQ(8, bitmap.RowBytes());
    bitmap.SetPixel(0, 0, 10);  // bottom left
    bitmap.SetPixel(4, 2, 20);  // top right
    QImage target(10, 6, QImage::Format_RGB32);
    target.fill(Qt::black);
    bitmap.StretchDraw(target, QRect(0, 0, 10, 6));
    const QList<QRgb> colours = DiskBitmapColours();
    EXPECT_EQ(colours[10], target.pixel(0, 5));
    EXPECT_EQ(colours[10], target.pixel(1, 4));
    EXPECT_EQ(colours[20], target.pixel(9, 0));
    EXPECT_EQ(colours[64], target.pixel(5, 3));
    bitmap.Close();

    const std::vector<unsigned char> b = FileBytes(path);
    ASSERT_EQ(1078u + 24u, b.size());
    EXPECT_EQ(10, b[1078]);
    EXPECT_EQ(64, b[1078 + 5]); // pad
    EXPECT_EQ(20, b[1078 + 16 + 4]);

    // A new bitmap can start from the pixels of an existing one.
    MappedDiskBitmap copy;
    ASSERT_TRUE(copy.Create(SlotDiskBitmapPath(4), 5, 3, 64));
    copy.CopyPixelsFrom(path);
    EXPECT_EQ(10, copy.Row(0)[0]);
    EXPECT_EQ(20, copy.Row(2)[4]);
}

TEST_F(DiskBitmapsTest, RowBytesInSixtyFourBits)
{
    EXPECT_EQ(104, DiskBitmapRowBytes(101));
    EXPECT_EQ(100, DiskBitmapRowBytes(100));
    EXPECT_EQ(2147483648LL, DiskBitmapRowBytes(2147483647LL));
    EXPECT_EQ(1600000000LL, DiskBitmapRowBytes(40000) * 40000);
}

// A link planted at a disk bitmap's name (in a folder that was shared, or by whoever could
// write there) is never written through: the name is made anew as a file of the user alone,
// and the file the link led to stays as it was. A bitmap read through such a link reads nothing.
TEST_F(DiskBitmapsTest, ALinkAtABitmapsNameIsNotFollowed)
{
    namespace fs = std::filesystem;
    const std::string victim = dir.file("victim.txt");
    const std::string folder = TempFileFolder();
    ASSERT_FALSE(folder.empty()) << TempFileFolderFailure();
    struct Case {
        const char* what;
        std::string path;
        std::function<bool(const std::string&)> write;
    } cases[] = {
        {"blank bitmap", BlankDiskBitmapPath(),
         [](const std::string&) {
             QImage bitmap;
             return CreateBlankBitmap(7, 3, bitmap);
         }},
        {"header and rows", SlotDiskBitmapPath(1),
         [](const std::string& path) {
             RecordFile F;
             bool failed = true;
             std::int64_t size = 8 * 3;
             WriteDiskBitmapFile(size, 7, 3, 1, F, path, failed);
             const std::vector<unsigned char> rows(24, 5);
             return !failed && F.writeBytes(rows.data(), rows.size()) && F.close();
         }},
        {"mapped bitmap", SlotDiskBitmapPath(2),
         [](const std::string& path) {
             MappedDiskBitmap bitmap;
             const bool made = bitmap.Create(path, 7, 3, 64);
             if (made) bitmap.SetPixel(0, 0, 9);
             return made;
         }},
        {"image", SlotDiskBitmapPath(3),
         [](const std::string& path) {
             QImage image(7, 3, QImage::Format_RGB32);
             image.fill(Qt::white);
             return WriteImageAsDiskBitmap(image, path);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(victim, std::ios::binary | std::ios::trunc) << "field notes, not a bitmap";
        fs::remove(c.path);
        fs::create_symlink(victim, c.path);
        Dialogs().reset();
        EXPECT_TRUE(c.write(c.path)) << ::testing::PrintToString(Dialogs().texts());
        EXPECT_EQ(ReadWholeFile(victim), "field notes, not a bitmap");
        EXPECT_FALSE(fs::is_symlink(c.path));
        const std::vector<unsigned char> b = FileBytes(c.path);
        ASSERT_EQ(1078u + 24u, b.size());
        EXPECT_EQ('B', b[0]);
        struct stat st {};
        ASSERT_EQ(::lstat(c.path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }

    // Reading: a link at the name is not opened.
    fs::remove(SlotDiskBitmapPath(1));
    fs::create_symlink(SlotDiskBitmapPath(2), SlotDiskBitmapPath(1));
    RecordFile G;
    std::int64_t stored = -1;
    ReadDiskBitmapRows(stored, 7, 3, SlotDiskBitmapPath(1), G, 1);
    EXPECT_FALSE(G.isOpen());
    EXPECT_EQ(stored, -1);
    MappedDiskBitmap copy;
    ASSERT_TRUE(copy.Create(SlotDiskBitmapPath(4), 7, 3, 64));
    copy.CopyPixelsFrom(SlotDiskBitmapPath(1));
    EXPECT_EQ(64, copy.Row(0)[0]) << "the pixels of the linked bitmap were not taken";
}

// Without a private temporary folder no disk bitmap is written: each writer refuses with the
// folder's reason, and nothing lands in the folder that is not private.
TEST_F(DiskBitmapsTest, WithoutAPrivateFolderEveryBitmapIsRefusedWithTheReason)
{
    namespace fs = std::filesystem;
    fs::create_directories(dir.path() / "tmp");
    fs::permissions(dir.path() / "tmp", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
    EXPECT_EQ(BlankDiskBitmapPath(), "");
    EXPECT_EQ(SlotDiskBitmapPath(1), "");
    const std::string refusal = "the temporary folder " + dir.file("tmp") +
                                " is not private: its mode is 0755, 0700 is needed - no disk bitmap can be written";
    QImage untouched(3, 3, QImage::Format_RGB32);
    EXPECT_FALSE(CreateBlankBitmap(5, 5, untouched));
    EXPECT_EQ(QSize(3, 3), untouched.size());
    MappedDiskBitmap bitmap;
    EXPECT_FALSE(bitmap.Create(SlotDiskBitmapPath(2), 5, 5, 64));
    EXPECT_FALSE(WriteImageAsDiskBitmap(untouched, SlotDiskBitmapPath(3)));
    EXPECT_EQ(Dialogs().texts(), std::vector<std::string>(3, refusal));
    EXPECT_TRUE(fs::is_empty(dir.path() / "tmp"));
    EXPECT_EQ(FolderEntries(dir.path()), std::vector<std::string>{"tmp"});
}
