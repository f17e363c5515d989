// The files that steer a conversion beside the recordings, and the tape drive's recordings:
// the geometry file, the geometry file list, the multicomponent file and the list file of the
// import window's conversion sequences; and the tape files of a drive (its directory, then
// RADAN recordings) read by the tape window's session, header by header and saved.

#include "FuzzTargets.h"

#include "base/SharedState.h"
#include "import/GeometryFiles.h"
#include "import/ImportInputList.h"
#include "import/ImportState.h"
#include "import/MultiComponents.h"
#include "import/TapeSession.h"
#include "platform/FakeTapeDrive.h"
#include "platform/ScsiTransport.h"
#include "support/ImportFolderSettings.h"
#include "support/ProgramState.h"

#include <array>
#include <fstream>
#include <memory>

namespace {

// Gives the chosen input names their geometry (or component angles) one after another, as the
// conversion driver does before it converts each.
void applyToChosen(const std::string& file, const std::string& sequence)
{
    bool error = false;
    std::ifstream lines(file, std::ios::binary);
    for (std::size_t i = 0; i < ChosenInputFileNames.size() && i < 64; ++i) {
        const std::string& name = ChosenInputFileNames[i];
        std::string line;
        if (sequence == "geometry filelist" && !std::getline(lines, line)) break;
        if (sequence == "multi components") {
            ComponentChoice c;
            if (ReadMultiComponentAngles(file, name, c) == AngleLineResult::Chosen) {
                std::array<float, 4> x{1, 2, 3, 4}, y{4, 3, 2, 1}, z{1, -1, 1, -1};
                RotateComponents(c, x.data(), y.data(), z.data(), 4);
            }
            continue;
        }
        ApplySequenceGeometry(sequence, file, name, line, error, 0.5f);
    }
}

class NoView final : public TapeView {
public:
    int imageWidth() const override { return 100; }
    int imageHeight() const override { return 50; }
};

} // namespace

// The first byte chooses the file's kind (geometry file, geometry file list, multicomponent
// file, list file); the rest is the file.
void FuzzImportLists(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    ResetProgramState();
    ClearFuzzFolder(folder);
    SetImportSettingsForFolder(folder);
    ImportSourceDirectory = folder;
    const int kind = data[0] % 4;
    const std::string file = folder + (kind == 3 ? "/INPUT.LST" : "/INPUT.TXT");
    WriteFuzzFile(file, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    // Two recordings that the lists may name.
    WriteFuzzFile(folder + "/LINE1.DAT", "1");
    WriteFuzzFile(folder + "/LINE2.DAT", "2");
    GeometryFileName = file;
    switch (kind) {
    case 0: {
        ConversionSequence = "geometry file";
        ChosenInputFileNames = {"LINE1.DAT", "LINE2.DAT"};
        ChosenInputFileCount = 2;
        bool error = false;
        CheckGeometryFileNames(error, file);
        applyToChosen(file, "geometry file");
        break;
    }
    case 1: ConversionSequence = "geometry filelist"; break;
    case 2: ConversionSequence = "multi components"; break;
    default: ConversionSequence = "several lines"; break;
    }
    if (kind != 0 && FillImportInputList({file}) && kind != 3) applyToChosen(file, ConversionSequence);
    ClearIOResult();
}

// The first byte holds the session's settings ("single header", Fastread, the image drawn);
// the parts after it are the tape files 1, 2, ... (file 1 the directory). The session reads
// the directory and every header, shows file 2 and saves it.
void FuzzTapeFiles(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    ResetProgramState();
    ClearFuzzFolder(folder);
    SetImportSettingsForFolder(folder);
    CheckExistingFiles = false;
    auto tape = std::make_shared<FakeTape>();
    tape->addFile({});
    const FuzzParts parts = SplitFuzzParts(data + 1, size - 1);
    for (std::size_t k = 0; k < parts.size() && k < 8; ++k)
        tape->addFile(std::vector<std::uint8_t>(parts[k].begin(), parts[k].end()));
    SetScsiTransportMaker([tape] { return MakeFakeTapeDrive(tape); });
    NoView view;
    TapeSession s((data[0] & 4) ? &view : nullptr);
    s.OneHeaderForMultichannelData = (data[0] & 1) != 0;
    s.Fastread = (data[0] & 2) != 0;
    if (s.open()) {
        s.readDirectory();
        s.readAllHeaders();
        s.goToFile(2);
        s.headerCommand(TapeSession::HeaderCommand::ShowFile);
        s.goToFile(2);
        s.headerCommand(TapeSession::HeaderCommand::SaveFile);
    }
    s.close();
    SetScsiTransportMaker({});
    ClearIOResult();
}
