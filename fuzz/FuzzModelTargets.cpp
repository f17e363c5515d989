// The files read beside the profiles: models (own and old layouts), FD and tomography
// parameters, processing flows, 3D volume descriptions, and the overlay files (hyperbola lists,
// cores, 1D and 2D velocity files, palettes, rays, borehole lines, ".KSZ" tables, migration
// angles).

#include "FuzzTargets.h"

#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "display/Cores.h"
#include "display/Hyperbolas.h"
#include "display/Palettes.h"
#include "display/VelocityModels.h"
#include "filters2d/VelocityModels2D.h"
#include "modelling/FDParameters.h"
#include "modelling/ModelFiles.h"
#include "modelling/Model2D.h"
#include "picks/BoreholeDrawing.h"
#include "picks/CubeViewData.h"
#include "picks/KsMigration.h"
#include "processing/ProcessingSequences.h"
#include "support/ProgramState.h"
#include "views3d/AsciiVolumeFile.h"

#include <filesystem>
#include <memory>

// The first byte chooses the reader; the rest is its file.
void FuzzModelFiles(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    ResetProgramState();
    ClearFuzzFolder(folder);
    ProjectDirectory = folder;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string file = folder + "/INPUT.TXT";
    const int reader = data[0] % 14;
    if (reader == 2) {
        // The tomography parameters of a model lie in MODEL/ under the model's name.
        std::error_code ec;
        std::filesystem::create_directories(folder + "/MODEL", ec);
        file = TomographyParameterFilePath("INPUT");
    }
    WriteFuzzFile(file, bytes);
    bool failed = false;
    double a = 0, b = 0, c = 0, d = 0;
    switch (reader) {
    case 0: {
        static const auto model = std::make_unique<ModelRecord>();
        ReadModelFile(file, false, model.get(), (data[0] & 0x80) != 0);
        break;
    }
    case 1: {
        FDParameterRecord record{};
        ReadFDParameterFile(record, file);
        break;
    }
    case 2: {
        TomographyParameterRecord record{};
        ReadTomographyParameterFile(record, "INPUT");
        break;
    }
    case 3: ReadProcessingFlowFile(file); break;
    case 4: {
        VolumeDescription description;
        ReadVolumeDescription(file, description);
        break;
    }
    case 5: {
        float factor = 0;
        ReadHyperbolaFile(file, failed, factor, (data[0] & 0x80) != 0);
        break;
    }
    case 6: ReadCoreFile(file, ""); break;
    case 7: {
        VelocityFunction1D model;
        bool notFound = false;
        ReadVelocityFile1D(file, model, notFound, (data[0] & 0x80) != 0);
        break;
    }
    case 8: {
        static std::array<std::string, VelocityModelListCapacity + 1> list;
        int count = 0;
        ReadVelocityModelList2D(list, count, file, failed);
        break;
    }
    case 9: ReadPaletteTable(failed, file); break;
    case 10: {
        std::vector<TomographyRay> rays;
        ReadRayFile(file, rays);
        break;
    }
    case 11: {
        std::vector<double> lengths, depths;
        double minDepth = 0;
        ReadBoreholeLine(lengths, depths, minDepth, true, file, a, b, c);
        break;
    }
    case 12: {
        std::vector<double> distances, depths;
        std::vector<int> codes;
        ReadKszPoints(distances, depths, codes, true, file, a, b, c, d);
        break;
    }
    default: LoadMigrationAngles(file); break;
    }
    ClearIOResult();
}
