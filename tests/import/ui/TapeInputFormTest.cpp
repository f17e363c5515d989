// The tape input window: without a drive it says why, keeps the tape commands disabled and
// closes; with the fake drive its buttons read all headers, show a file into the memo and the
// image, and save a file.

#include "ConversionTestSupport.h"

#include "display/ui/FormControls.h"
#include "import/ui/TapeInputForm.h"
#include "platform/FakeTapeDrive.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Recording(const std::string& name, int traces)
{
    Bytes b(1024, 0);
    PutLE(b, 2, std::uint16_t{1024});
    PutLE(b, 4, std::uint16_t{64});
    PutLE(b, 6, std::uint16_t{16});
    PutLE(b, 26, 32.0f);
    PutLE(b, 52, std::uint16_t{1});
    std::copy(name.begin(), name.end(), b.begin() + 114);
    for (int t = 0; t < traces; ++t)
        for (int k = 0; k < 64; ++k) PutLE(b, b.size(), static_cast<std::uint16_t>(32768 + 100 * ((t + k) % 7)));
    return b;
}

} // namespace

class TapeInputFormTest : public ConversionTest {
protected:
    void SetUp() override
    {
        ConversionTest::SetUp();
        CheckExistingFiles = false;
        tape->addFile({});
        tape->addFile(Bytes(1024, 0)); // no RADAN header
        tape->addFile(Recording("TAPE02", 30));
        tape->addFile(Recording("TAPE03", 12));
        SetScsiTransportMaker([this] { return MakeFakeTapeDrive(tape); });
    }
    std::shared_ptr<FakeTape> tape = std::make_shared<FakeTape>();
};

TEST_F(TapeInputFormTest, WithoutADriveTheCommandsAreDisabledAndCloseWorks)
{
    tape->Installed = false;
    TSCSITapeInput form;
    form.show();
    EXPECT_EQ(messages(), std::vector<std::string>{"ASPI-Manager not found"});
    EXPECT_TRUE(form.isVisible()) << "the window stays open";
    for (QWidget* w : std::initializer_list<QWidget*>{form.ReadAllHeadersButton, form.ShowFile, form.SaveFile,
                                                      form.SaveFiles, form.RewindButton, form.FilePlusButton})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    EXPECT_TRUE(form.CloseButton->isEnabled());
    EXPECT_EQ(form.windowTitle(), "SCSI-Tape Input");
    form.CloseButton->click();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TapeInputFormTest, ButtonsReadShowAndSaveThroughTheFakeDrive)
{
    TSCSITapeInput form;
    form.resize(600, 500);
    form.show();
    EXPECT_TRUE(messages().empty()) << testing::PrintToString(messages());
    EXPECT_EQ(form.DeviceNameLabel->text().toStdString(), "device name: QUODAX  FAKE TAPE DRIVE ");
    EXPECT_EQ(form.BlockSizeLabel->text().toStdString(), "blocksize: 1024");
    EXPECT_EQ(form.ScsiIdLabel->text().toStdString(), "SCSI_ID: 3");
    EXPECT_TRUE(form.ShowFile->isEnabled());

    form.ReadAllHeadersButtonClick();
    const auto lines = form.Memo1->Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Header of File 2;"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Header of File 3;"), lines.end());
    EXPECT_EQ(form.GoToFileEdit->text().toStdString(), "0");

    form.GoToFileEdit->setText("2");
    form.GoToFileButtonClick();
    form.ShowFile->click();
    EXPECT_EQ(form.Memo1->Lines().back(), "read trace no 30");
    // The columns of the image are no longer all white.
    const QImage& picture = form.Image1->Picture();
    ASSERT_FALSE(picture.isNull());
    EXPECT_NE(picture.pixel(5, picture.height() / 2), qRgb(255, 255, 255));
    EXPECT_EQ(picture.pixel(picture.width() - 1, 0), qRgb(255, 255, 255)) << "30 columns only";

    form.SaveFilesEdit->setText("3");
    form.SaveFilesClick();
    ASSERT_EQ(form.Session().SavedFiles.size(), 1u);
    const auto traces = readOutput(std::filesystem::path(form.Session().SavedFiles[0]).filename().string());
    EXPECT_EQ(traces.size(), 12u);
    EXPECT_TRUE(form.CloseButton->isEnabled());
    form.CloseButton->click();
}
