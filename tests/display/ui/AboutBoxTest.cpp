/*
 * Checks the two text helpers of the about box with tables of cases, then the dialog itself.
 * Creating the box fills its labels from the machine and derives ProjectDriveNumber from
 * ProjectDirectory, so the directory has to be set first. Machine figures are tested by their unit
 * and length only, as their values differ between computers.
 */
#include "display/ui/AboutBox.h"

#include "base/SharedState.h"
#include "base/TraceHelpers.h"
#include "support/TempDir.h"

#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

TEST(AboutBox, KilobyteFiguresAreWholeGroupedKilobytes)
{
    const std::string sep = QLocale::system().groupSeparator().toStdString();
    struct Case {
        double bytes;
        std::string text;
    };
    // 511 / 1024 is just under one half and rounds to 0, which prints no digit; 512 / 1024 is
    // exactly one half and must give 1, which rounding halves to even would not.
    const Case cases[] = {
        {0, " KB"}, // no digit is forced
        {511, " KB"},
        {512, "1 KB"}, // half a kilobyte rounds up
        {1024, "1 KB"},
        {1536, "2 KB"},
        {999.0 * 1024, "999 KB"},
        {1000.0 * 1024, "1" + sep + "000 KB"},
        {1234567.0 * 1024, "1" + sep + "234" + sep + "567 KB"},
    };
    for (const Case& c : cases) {
        // The whole text is compared only when the system's group separator is a single ASCII
        // character; the digits alone are compared in every locale, so 1000 KB must give "1000"
        // whatever stands between them.
        if (sep.size() == 1 && static_cast<unsigned char>(sep[0]) < 128) {
            EXPECT_EQ(KilobyteText(c.bytes), c.text) << c.bytes;
        }
        std::string digits;
        for (char ch : KilobyteText(c.bytes))
            if (ch >= '0' && ch <= '9') digits += ch;
        std::string expected;
        for (char ch : c.text)
            if (ch >= '0' && ch <= '9') expected += ch;
        EXPECT_EQ(digits, expected);
    }
}

TEST(AboutBox, ColourDepthText)
{
    // The depths lie on both sides of the steps at 16 and 24 bits.
    const std::pair<int, const char*> depths[] = {{1, "16"},          {4, "16"},          {8, "256"},
                                                  {15, "256"},        {16, "High Color"}, {23, "High Color"},
                                                  {24, "True Color"}, {32, "True Color"}};
    for (const auto& [bits, text] : depths) EXPECT_EQ(ColourDepthText(bits), text) << bits;
}

TEST(AboutBox, CreationFillsEveryFigureAndSetsTheProjectDrive)
{
    TempDir dir;
    ProjectDirectory = dir.path().string();
    // Zeroed so that a number left from before cannot pass for the one the box sets.
    ProjectDriveNumber = 0;
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), "About Quodax VezoRore");
    EXPECT_EQ(box.Label1->text(), "Quodax VezoRore Version 2");
    EXPECT_EQ(ProjectDriveNumber, DriveNumberOf(ProjectDirectory));
    EXPECT_TRUE(box.FreeDiskSpace->text().endsWith(" KB"));
    // " KB" alone has 3 characters, so a longer text holds at least one digit.
    EXPECT_GT(box.FreeDiskSpace->text().size(), 3); // a real file system has free space
    EXPECT_TRUE(box.PhysMem->text().endsWith(" KB"));
    EXPECT_GT(box.PhysMem->text().size(), 3);
    EXPECT_TRUE(box.FreeRes->text().endsWith(" %"));
    EXPECT_TRUE(box.TotalMemoryAllocated->text().endsWith(" KB"));
    EXPECT_FALSE(box.ColorsAvailable->text().isEmpty());
    EXPECT_EQ(box.Label3->text(), "Physical Memory Available to Windows:");
    EXPECT_EQ(box.Label11->text(), "free disk space (kbyte):");
    EXPECT_EQ(box.ShortCutsBox->title(), "ShortCutsBox");
    const auto lines = box.ShortCutsBox->findChildren<QLabel*>();
    ASSERT_EQ(lines.size(), 8);
    EXPECT_EQ(lines[0]->text(), "F2 - dataanalysis - opens the plotoptions menu");
    EXPECT_EQ(lines[7]->text(), "\"<\" and \">\" keys: the plotscale value can be changed ");
    EXPECT_TRUE(box.OKButton->isDefault());
    // The window ends 2 pixels right of its control panel; it never grew.
    EXPECT_LE(box.width(), 479);
    EXPECT_EQ(box.width(), box.ControlPanel->x() + box.ControlPanel->width() + 2);
    ProjectDirectory.clear();
    ProjectDriveNumber = 0;
}

TEST(AboutBox, OKClosesTheModalWindow)
{
    TAboutBox box;
    // exec() blocks in its own event loop, so the click is queued beforehand and runs once that
    // loop starts.
    QTimer::singleShot(0, box.OKButton, &QPushButton::click);
    EXPECT_EQ(box.exec(), QDialog::Rejected);
    EXPECT_FALSE(box.isVisible());
}

} // namespace
