// Hyperbola files and the hyperbola list: reading both file sizes, appending, refusing files of
// other sizes or with out-of-range counts, the nearest entry, the edits, the curve times and
// the drawing on an image.

#include "LayerShowTestSupport.h"
#include "OverlayTestSupport.h"
#include "display/ColourMapping.h"
#include "support/ScriptedDialogs.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using layershow_test::put;
using layershow_test::writeBytes;

struct FileEntry {
    int kind;
    int slot;
    int halfPoints;
    float velocity;
    float x;
    float t;
    float radius = 0.0f;
    float angle = 90.0f;
};

// A hyperbola file of `entries` slots (100 or 500) with the given entries first, written at
// the documented offsets; extra bytes make a file of another size.
void writeHyperbolaFile(const std::string& file, const std::vector<FileEntry>& given, int entries,
                        float listFactor = 2.5f, int extraBytes = 0)
{
    std::vector<char> bytes(std::size_t(40 + 56 * entries + extraBytes), 0);
    put<float>(bytes, 0, listFactor);
    put<float>(bytes, 4, 3.5f);
    put<float>(bytes, 8, 9.0f); // beyond the first 8 bytes of an old header
    for (std::size_t i = 0; i < given.size(); ++i) {
        const std::size_t at = 40 + 56 * i;
        const FileEntry& e = given[i];
        put<std::int32_t>(bytes, at, e.kind);
        put<std::int32_t>(bytes, at + 4, e.slot);
        put<std::int32_t>(bytes, at + 8, e.halfPoints);
        put<float>(bytes, at + 28, e.velocity);
        put<float>(bytes, at + 32, e.x);
        put<float>(bytes, at + 36, e.t);
        put<float>(bytes, at + 48, e.radius);
        put<float>(bytes, at + 52, e.angle);
    }
    writeBytes(file, bytes);
}

class HyperbolasTest : public OverlayTest {
protected:
    // Slot `slot` shows x 0..100 and t 0..200 at 1 unit per pixel.
    static void setScales(int slot)
    {
        const std::size_t s = std::size_t(slot);
        SlotXMinD[s] = 0.0;
        SlotXMaxD[s] = 100.0;
        SlotYMinD[s] = 0.0;
        SlotYMaxD[s] = 200.0;
        SlotXPerPixel[s] = 1.0f;
        SlotYPerPixel[s] = 1.0f;
    }
    static std::vector<FileEntry> present(int n, int slot = 1)
    {
        std::vector<FileEntry> entries;
        for (int i = 0; i < n; ++i) entries.push_back({0, slot, 10, 0.1f, float(10 * i), 20.0f});
        return entries;
    }
};

TEST_F(HyperbolasTest, AClearedListHoldsItsStartValues)
{
    HyperbolaList.Count = 7;
    HyperbolaList.Entries[3].Kind = 4;
    ClearHyperbolaList();
    EXPECT_EQ(HyperbolaList.Count, 0);
    EXPECT_EQ(float(HyperbolaList.Header.ListFactor), 1.0f);
    EXPECT_EQ(float(HyperbolaList.Header.SecondFactor), 1.0f);
    for (const HyperbolaEntry& e : HyperbolaList.Entries) {
        ASSERT_EQ(int(e.Kind), 0);
        ASSERT_EQ(int(e.Slot), 1);
        ASSERT_EQ(int(e.HalfPoints), 50);
        ASSERT_EQ(float(e.Angle), 90.0f);
        ASSERT_EQ(e.Velocity + e.X + e.T + e.Radius, 0.0f);
    }
    // Present: a velocity above 0, or a kind of 2 and above.
    HyperbolaEntry e{};
    e.Kind = 1;
    EXPECT_FALSE(HyperbolaPresent(e));
    e.Velocity = 0.1f;
    EXPECT_TRUE(HyperbolaPresent(e));
    e.Velocity = 0.0f;
    e.Kind = 3;
    EXPECT_TRUE(HyperbolaPresent(e));
}

TEST_F(HyperbolasTest, AnOldFileIsAppendedUpToItsFirstEmptyEntry)
{
    const std::string file = dir.file("old.hyp");
    std::vector<FileEntry> entries = present(5);
    entries[2] = {1, 1, 10, 0.0f, 5.0f, 5.0f}; // velocity 0 and kind 1: not present
    writeHyperbolaFile(file, entries, 100, 2.5f);
    for (int i = 0; i < 3; ++i) HyperbolaList.Entries[std::size_t(i)].Velocity = 0.2f;
    HyperbolaList.Count = 3;

    bool failed = true;
    float factor = 0.0f;
    ReadHyperbolaFile(file, failed, factor, false);
    EXPECT_FALSE(failed);
    EXPECT_EQ(HyperbolaList.Count, 5);
    EXPECT_FLOAT_EQ(HyperbolaList.Entries[3].X, 0.0f);
    EXPECT_FLOAT_EQ(HyperbolaList.Entries[4].X, 10.0f);
    EXPECT_EQ(float(HyperbolaList.Entries[5].Velocity), 0.0f);
    EXPECT_FLOAT_EQ(factor, 1.0f); // the list's own factor, not the file's

    // Cleared first, the list takes the file's factors (only the first 8 bytes of an old one).
    ReadHyperbolaFile(file, failed, factor, true);
    EXPECT_EQ(HyperbolaList.Count, 2);
    EXPECT_FLOAT_EQ(factor, 2.5f);
    EXPECT_FLOAT_EQ(HyperbolaList.Header.SecondFactor, 3.5f);
    EXPECT_EQ(HyperbolaList.Header.Unread8[0], 0);
}

TEST_F(HyperbolasTest, ANewFileFillsTheListUpTo500Entries)
{
    const std::string file = dir.file("new.hyp");
    writeHyperbolaFile(file, present(500, 2), 500, 4.0f);
    HyperbolaList.Count = 490;
    for (int i = 0; i < 490; ++i) HyperbolaList.Entries[std::size_t(i)].Kind = 3;
    bool failed = true;
    float factor = 0.0f;
    ReadHyperbolaFile(file, failed, factor, false);
    EXPECT_FALSE(failed);
    EXPECT_EQ(HyperbolaList.Count, 500);
    EXPECT_EQ(int(HyperbolaList.Entries[490].Slot), 2);
    EXPECT_FLOAT_EQ(HyperbolaList.Entries[499].X, 90.0f);

    ReadHyperbolaFile(file, failed, factor, true);
    EXPECT_EQ(HyperbolaList.Count, 500);
    EXPECT_FLOAT_EQ(factor, 4.0f);
    EXPECT_FLOAT_EQ(HyperbolaList.Entries[499].X, 4990.0f);
    EXPECT_TRUE(Dialogs().messages().empty());
}

TEST_F(HyperbolasTest, FilesThatDoNotFitAreRefusedAndLeaveTheList)
{
    struct Case {
        std::string name;
        std::vector<FileEntry> entries;
        int entryCount;
        int extra;
        std::string message;
    };
    std::vector<FileEntry> badSlot = present(3);
    badSlot[1].slot = 13;
    std::vector<FileEntry> badPoints = present(3);
    badPoints[2].halfPoints = 2000000000;
    std::vector<FileEntry> negativePoints = present(3);
    negativePoints[0].halfPoints = -1;
    const std::vector<Case> cases = {
        {"long.hyp", present(2), 100, 1, "filesize not correct of file "},
        {"short.hyp", present(2), 500, -1, "filesize not correct of file "},
        {"header.hyp", {}, 0, 0, "filesize not correct of file "},
        {"slot.hyp", badSlot, 100, 0, "slot or number of points out of range in entry 2 of file "},
        {"points.hyp", badPoints, 500, 0, "slot or number of points out of range in entry 3 of file "},
        {"negative.hyp", negativePoints, 100, 0, "slot or number of points out of range in entry 1 of file "},
        {"missing.hyp", {}, -1, 0, "error during assignment of file "},
    };
    for (const Case& c : cases) {
        const std::string file = dir.file(c.name);
        if (c.entryCount >= 0) writeHyperbolaFile(file, c.entries, c.entryCount, 2.0f, c.extra);
        ClearHyperbolaList();
        HyperbolaList.Entries[0].Velocity = 0.3f;
        HyperbolaList.Count = 1;
        Dialogs().reset();
        bool failed = false;
        float factor = 0.0f;
        ReadHyperbolaFile(file, failed, factor, false);
        EXPECT_TRUE(failed) << c.name;
        ASSERT_EQ(Dialogs().texts().size(), 1u) << c.name;
        EXPECT_EQ(Dialogs().texts()[0], c.message + file);
        EXPECT_EQ(HyperbolaList.Count, 1) << c.name;
        EXPECT_EQ(float(HyperbolaList.Entries[1].Velocity), 0.0f) << c.name;
    }
    // Entries past the first empty one are not taken and so not checked.
    std::vector<FileEntry> late = present(2);
    late.push_back({0, 1, 10, 0.0f, 0, 0});
    late.push_back({0, 99, 10, 0.1f, 0, 0});
    writeHyperbolaFile(dir.file("late.hyp"), late, 100);
    bool failed = true;
    float factor = 0.0f;
    ReadHyperbolaFile(dir.file("late.hyp"), failed, factor, true);
    EXPECT_FALSE(failed);
    EXPECT_EQ(HyperbolaList.Count, 2);
}

// The little-endian value at `offset` of a file's bytes.
template <typename T> T at(const std::vector<char>& bytes, std::size_t offset)
{
    T value{};
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST_F(HyperbolasTest, ASavedListIsAFileOfTheLayoutThatLoadsBackEqual)
{
    // Three entries (a diffraction, a reflection on slot 2, a line), with bytes in their unused
    // fields and a header with bytes beyond its two factors; an entry beyond the list that no
    // clearing has reset.
    ClearHyperbolaList();
    HyperbolaList.Header.ListFactor = 2.5f;
    HyperbolaList.Header.SecondFactor = 0.75f;
    HyperbolaList.Header.Unread8[5] = 0x5A;
    const std::vector<FileEntry> given = {{0, 1, 30, 0.1f, 4.5f, 21.0f, 0.05f, 90.0f},
                                          {1, 2, 12, 0.08f, 12.25f, 33.5f, 0.0f, 60.0f},
                                          {3, 1, 50, 0.0f, 2.0f, 10.0f, 8.0f, 14.0f}};
    for (std::size_t i = 0; i < given.size(); ++i) {
        HyperbolaEntry& e = HyperbolaList.Entries[i];
        e = {given[i].kind, given[i].slot, given[i].halfPoints, {}, given[i].velocity, given[i].x, given[i].t,
             {},            given[i].radius, given[i].angle};
        e.Unused12[3] = 0x11;
        e.Unused40[7] = 0x22;
    }
    HyperbolaList.Count = 3;
    HyperbolaList.Entries[3].Velocity = 0.3f;
    HyperbolaList.Entries[3].HalfPoints = 7;
    const std::string file = dir.file("LINE.HYP");
    bool failed = true;
    WriteHyperbolaFile(file, failed);
    ASSERT_FALSE(failed);

    // The file as the layout gives it: 40 header bytes, 500 entries of 56.
    std::ifstream in(file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 28040u);
    EXPECT_EQ(at<float>(bytes, 0), 2.5f);
    EXPECT_EQ(at<float>(bytes, 4), 0.75f);
    for (std::size_t b = 8; b < 40; ++b) EXPECT_EQ(bytes[b], 0) << "header byte " << b;
    for (std::size_t n = 1; n <= 500; ++n) {
        const std::size_t e = 40 + 56 * (n - 1);
        // Entries beyond the list: kind 0, slot 1, 50 points, angle 90, all else 0.
        const FileEntry want = n <= 3 ? given[n - 1] : FileEntry{0, 1, 50, 0.0f, 0.0f, 0.0f, 0.0f, 90.0f};
        ASSERT_EQ(at<std::int32_t>(bytes, e), want.kind) << n;
        ASSERT_EQ(at<std::int32_t>(bytes, e + 4), want.slot) << n;
        ASSERT_EQ(at<std::int32_t>(bytes, e + 8), want.halfPoints) << n;
        ASSERT_EQ(at<float>(bytes, e + 28), want.velocity) << n;
        ASSERT_EQ(at<float>(bytes, e + 32), want.x) << n;
        ASSERT_EQ(at<float>(bytes, e + 36), want.t) << n;
        ASSERT_EQ(at<float>(bytes, e + 48), want.radius) << n;
        ASSERT_EQ(at<float>(bytes, e + 52), want.angle) << n;
        for (std::size_t b : {12u, 15u, 20u, 27u, 40u, 44u, 47u}) ASSERT_EQ(bytes[e + b], 0) << n << " byte " << b;
    }

    // Loaded back into a list holding something else: the same three entries and factors.
    ClearHyperbolaList();
    HyperbolaList.Count = 1;
    HyperbolaList.Entries[0].Velocity = 0.2f;
    float factor = 0.0f;
    ReadHyperbolaFile(file, failed, factor, true);
    ASSERT_FALSE(failed);
    EXPECT_EQ(factor, 2.5f);
    EXPECT_EQ(HyperbolaList.Header.SecondFactor, 0.75f);
    ASSERT_EQ(HyperbolaList.Count, 3);
    for (std::size_t i = 0; i < 3; ++i) {
        const HyperbolaEntry& e = HyperbolaList.Entries[i];
        EXPECT_EQ(e.Kind, given[i].kind);
        EXPECT_EQ(e.Slot, given[i].slot);
        EXPECT_EQ(e.HalfPoints, given[i].halfPoints);
        EXPECT_EQ(e.Velocity, given[i].velocity);
        EXPECT_EQ(e.X, given[i].x);
        EXPECT_EQ(e.T, given[i].t);
        EXPECT_EQ(e.Radius, given[i].radius);
        EXPECT_EQ(e.Angle, given[i].angle);
    }
    EXPECT_TRUE(Dialogs().messages().empty());

    // A file that cannot be written is reported, naming it; an earlier file stays whole.
    std::ofstream(dir.file("plain")) << "a file, not a folder";
    WriteHyperbolaFile(dir.file("plain/LINE.HYP"), failed);
    EXPECT_TRUE(failed);
    ASSERT_EQ(Dialogs().texts().size(), 1u);
    EXPECT_EQ(Dialogs().texts()[0].rfind("error during writing hyperbola file " + dir.file("plain/LINE.HYP"), 0), 0u)
        << Dialogs().texts()[0];
    EXPECT_EQ(std::filesystem::file_size(file), 28040u);
}

TEST_F(HyperbolasTest, TheNearestEntryIsMeasuredInPixelsOfTheSlot)
{
    int index = -1;
    NearestHyperbola(index, 1, 0.0f, 0.0f);
    EXPECT_EQ(index, 0);
    // Slot 1: 10 distance units and 1 time unit per pixel.
    SlotXPerPixel[1] = 10.0f;
    SlotYPerPixel[1] = 1.0f;
    const float points[][2] = {{0.0f, 50.0f}, {100.0f, 0.0f}, {-100.0f, 0.0f}};
    for (int i = 0; i < 3; ++i) {
        HyperbolaList.Entries[std::size_t(i)].X = points[i][0];
        HyperbolaList.Entries[std::size_t(i)].T = points[i][1];
        HyperbolaList.Entries[std::size_t(i)].Velocity = 0.1f;
    }
    HyperbolaList.Count = 3;
    NearestHyperbola(index, 1, 0.0f, 0.0f);
    EXPECT_EQ(index, 2); // 10 pixels away against 50; entry 3 ties and loses
    NearestHyperbola(index, 1, 0.0f, 45.0f);
    EXPECT_EQ(index, 1);
}

TEST_F(HyperbolasTest, EditsAddDeleteAndChangeTheNearestEntry)
{
    setScales(1);
    HyperbolaEditRequest add;
    add.Edit = HyperbolaEdit::Add;
    for (int i = 0; i < 4; ++i) {
        add.X = float(10 * i);
        add.T = 30.0f;
        add.Velocity = 0.1f + 0.01f * float(i);
        add.Kind = i;
        EditHyperbolaList(add);
    }
    ASSERT_EQ(HyperbolaList.Count, 4);
    EXPECT_EQ(int(HyperbolaList.Entries[3].Kind), 3);
    EXPECT_EQ(int(HyperbolaList.Entries[3].HalfPoints), 50);

    HyperbolaEditRequest del;
    del.Edit = HyperbolaEdit::Delete;
    del.X = 11.0f;
    del.T = 31.0f;
    EditHyperbolaList(del);
    ASSERT_EQ(HyperbolaList.Count, 3);
    EXPECT_FLOAT_EQ(HyperbolaList.Entries[1].X, 20.0f);
    EXPECT_FLOAT_EQ(HyperbolaList.Entries[2].X, 30.0f);
    EXPECT_EQ(float(HyperbolaList.Entries[3].Velocity), 0.0f);

    HyperbolaEditRequest change = add;
    change.Edit = HyperbolaEdit::Change;
    change.X = 29.0f;
    change.Velocity = 0.5f;
    change.Kind = 4;
    EditHyperbolaList(change);
    EXPECT_EQ(HyperbolaList.Count, 3);
    EXPECT_FLOAT_EQ(HyperbolaList.Entries[2].Velocity, 0.5f);
    EXPECT_EQ(int(HyperbolaList.Entries[2].Kind), 4);

    // Values out of their limits change nothing.
    for (int which = 0; which < 3; ++which) {
        HyperbolaEditRequest bad = add;
        if (which == 0)
            bad.Kind = 6;
        else if (which == 1)
            bad.Slot = 0;
        else
            bad.HalfPoints = MaxHyperbolaHalfPoints + 1;
        EditHyperbolaList(bad);
        EXPECT_EQ(HyperbolaList.Count, 3);
    }
    // A full list takes no further entry.
    HyperbolaList.Count = HyperbolaCapacity;
    EditHyperbolaList(add);
    EXPECT_EQ(HyperbolaList.Count, HyperbolaCapacity);
}

TEST_F(HyperbolasTest, CurveTimesFollowTheAngleKindAndRadius)
{
    // ns and METER: velocities in m/ns, factor 1.
    const HyperbolaCanvas canvas;
    const auto entry = [](int kind, float v, float t, float radius, float angle) {
        HyperbolaEntry e{};
        e.Kind = kind;
        e.Slot = 1;
        e.Velocity = v;
        e.T = t;
        e.Radius = radius;
        e.Angle = angle;
        return e;
    };
    struct Case {
        HyperbolaEntry e;
        double x;
        double expected;
    };
    const double full = 2.0 * std::sqrt(10.0 * 10.0 + 2.0 * 2.0 / 0.01);
    const std::vector<Case> cases = {
        {entry(0, 0.1f, 20.0f, 0.0f, 90.0f), 0.0, 20.0},
        {entry(0, 0.1f, 20.0f, 0.0f, 90.0f), 2.0, full},
        {entry(0, 0.1f, 20.0f, 0.0f, 30.0f), 2.0, 2.0 * std::sqrt(100.0 + 0.25 * 4.0 / 0.01)},
        {entry(0, 0.1f, 20.0f, 0.0f, 0.0f), 2.0, 20.0}, // a horizontal line at T
        {entry(4, 0.1f, 20.0f, 0.0f, 90.0f), 2.0, full},
        {entry(1, 0.1f, 20.0f, 0.0f, 90.0f), 2.0, 2.0 * std::sqrt(100.0 + 0.25 * 4.0 / 0.01)},
        {entry(2, 0.1f, 20.0f, 0.0f, 90.0f), 2.0, 2.0 / 0.1 + 20.0},
        {entry(2, 0.0f, 20.0f, 0.0f, 90.0f), 2.0, 20.0},
        // A radius moves the object's centre down and the apex back to T.
        {entry(0, 0.1f, 20.0f, 0.5f, 90.0f), 0.0, 20.0},
        {entry(0, 0.1f, 20.0f, 0.5f, 90.0f), 2.0, 2.0 * std::sqrt(15.0 * 15.0 + 4.0 / 0.01) - 10.0},
        // Kind 1 keeps the radius in its time.
        {entry(1, 0.1f, 20.0f, 0.5f, 90.0f), 0.0, 30.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(HyperbolaPointTime(c.e, c.x, canvas), c.expected, 1e-4)
            << "kind " << c.e.Kind << " angle " << c.e.Angle << " x " << c.x;

    // A cover layer: depth below it from the apex time.
    HyperbolaCanvas covered;
    covered.CoverThickness = 0.6f;
    covered.CoverVelocity = 0.05f;
    const double K = 10.0;
    // The apex lies within the cover (no depth below it): the plain formula.
    EXPECT_NEAR(HyperbolaPointTime(entry(0, 0.1f, 20.0f, 0.0f, 90.0f), 2.0, covered), full, 1e-4);
    covered.CoverThickness = 0.2f;
    const double D2 = 0.1 * (K - 0.2 / 0.05);
    EXPECT_NEAR(HyperbolaPointTime(entry(0, 0.1f, 20.0f, 0.0f, 90.0f), 2.0, covered),
                2.0 * std::sqrt(K * K + K * 4.0 / (0.2 * 0.05 + D2 * 0.1)), 1e-3);
    // Split spread: two legs half the shot-receiver distance either side.
    HyperbolaCanvas split;
    split.SplitSpread = true;
    ShotReceiverDistance = 2.0f;
    EXPECT_NEAR(HyperbolaPointTime(entry(0, 0.1f, 20.0f, 0.0f, 90.0f), 1.0, split),
                std::sqrt(100.0 + 0.0) + std::sqrt(100.0 + 4.0 / 0.01), 1e-4);
}

TEST_F(HyperbolasTest, EntriesAreDrawnIntoTheImageOfTheirSlot)
{
    setScales(1);
    setScales(2);
    SymbolFont.Color = 255; // red
    HyperbolaList.Count = 3;
    HyperbolaList.Entries[0] = HyperbolaEntry{0, 1, 40, {}, 0.1f, 50.0f, 40.0f, {}, 0.0f, 90.0f};
    HyperbolaList.Entries[1] = HyperbolaEntry{0, 3, 40, {}, 0.1f, 50.0f, 100.0f, {}, 0.0f, 0.0f};
    HyperbolaList.Entries[2] = HyperbolaEntry{5, 2, 0, {}, 0.0f, 10.0f, 150.0f, {}, 90.0f, 150.0f};
    LayerColours[3] = 65536u * 255u; // blue
    QImage primary(101, 201, QImage::Format_RGB32);
    QImage secondary(101, 201, QImage::Format_RGB32);
    primary.fill(Qt::white);
    secondary.fill(Qt::white);
    HyperbolaCanvas c;
    c.Width = 100;
    c.Height = 200;
    c.Step = 1.0f;
    UpdateAndDrawHyperbolas(primary, secondary, HyperbolaEditRequest{}, c, c);

    const QRgb red = qRgb(255, 0, 0);
    // Slot 1's hyperbola: apex at (50, 40), at x +-5 the time of the curve.
    EXPECT_EQ(primary.pixel(50, 40), red);
    const int y5 = int(std::lround(2.0 * std::sqrt(400.0 + 25.0 / 0.01)));
    EXPECT_EQ(primary.pixel(55, y5), red);
    EXPECT_EQ(primary.pixel(45, y5), red);
    // The entry of slot 3 goes into the secondary image: a horizontal line at T (angle 0).
    EXPECT_EQ(secondary.pixel(20, 100), red);
    EXPECT_EQ(secondary.pixel(80, 100), red);
    EXPECT_EQ(primary.pixel(80, 100), qRgb(255, 255, 255));
    // The kind-5 line of entry 3 in layer colour 3, from (10, 150) to (90, 150).
    EXPECT_EQ(secondary.pixel(50, 150), qRgb(0, 0, 255));

    const auto redPixels = [&](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == red ? 1 : 0;
        return n;
    };
    const int thin = redPixels(primary);
    // With labels: the velocity on the background colour just above the apex, the curve 2
    // pixels wide.
    BackgroundColor = 256u * 255u; // lime
    primary.fill(Qt::white);
    c.Labels = true;
    {
        QPainter p(&primary);
        DrawHyperbola(p, HyperbolaList.Entries[0], 1, 1, c);
    }
    EXPECT_EQ(primary.pixel(50, 40 - 6), qRgb(0, 255, 0));
    EXPECT_EQ(primary.pixel(50, 40 - 4), qRgb(255, 255, 255));
    EXPECT_GT(redPixels(primary), thin * 3 / 2);
    c.Labels = false;

    // Frequency data draw only kind 2.
    primary.fill(Qt::white);
    TimeDimension = "MHZ";
    QPainter p(&primary);
    DrawHyperbola(p, HyperbolaList.Entries[0], 1, 1, c);
    p.end();
    EXPECT_EQ(primary.pixel(50, 40), qRgb(255, 255, 255));
}

} // namespace
