// A 3D-Radar volume converted by the import window becomes the 3D window's primary volume
// while that window exists.

#include "DataImportTestSupport.h"
#include "RadarVolumeFiles.h"

#include "display/Palettes.h"
#include "state/Volume3D.h"
#include "views3d/ui/Qdx3DAnalysis.h"

#include <QApplication>

namespace {

TEST_F(DataImportTest, AConverted3DRadarVolumeIsShownByThe3DWindow)
{
    ResetPlotOptionDefaults();
    DefaultPaletteTable(false);
    TQdx3DAnalysis viewer;
    viewer.resize(1000, 700);
    viewer.show();
    QApplication::processEvents();
    chooseFormat("3D-Radar");
    Volume v;
    v.channels = 4, v.scans = 6, v.samples = 8;
    const std::vector<std::uint8_t> bytes = v.bytes();
    const std::string input = writeFile("CUBE1.vol", std::string(bytes.begin(), bytes.end()));
    Dialogs().queueFileChoice({input});
    form->StartConversionClick();
    // The load may warn about the small volume; nothing is refused.
    for (const auto& m : Dialogs().messages()) EXPECT_NE(m.kind, MessageKind::Error) << m.text;
    ASSERT_FALSE(ImportDataFilePath.empty());
    EXPECT_TRUE(std::filesystem::exists(ImportDataFilePath));
    EXPECT_EQ(std::filesystem::path(ImportDataFilePath).parent_path(), dir.path());
    EXPECT_EQ(Volume3DFileName[1], ImportDataFilePath);
    EXPECT_TRUE(Volume3DFromSingleFile);
    EXPECT_FALSE(Volume3DNotLoaded);
    EXPECT_TRUE(viewer.Image1->isVisible());
}

} // namespace
