#include "FuzzTargets.h"

#include "base/DataFileOperations.h"
#include "state/HeaderDataFiles.h"
#include "base/FileNames.h"
#include "base/ImportNames.h"
#include "base/ProjectDirectory.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "display/LayerShow.h"
#include "display/PlotScale.h"
#include "state/PlotSettings.h"
#include "import/ConversionDriver.h"
#include "import/ImportSettings.h"
#include "import/ImportState.h"
#include "import/RadarVolumeImport.h"
#include "import/headers/BinaryHeaders.h"
#include "import/headers/MalaHeaders.h"
#include "import/headers/PulseEkkoHeader.h"
#include "import/headers/Seg2Descriptor.h"
#include "import/headers/SegyHeaders.h"
#include "import/headers/TextHeaders.h"
#include "import/readers/RadanReader.h"
#include "display/PickFiles.h"
#include "support/ImportFolderSettings.h"
#include "support/ProgramState.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

FuzzParts SplitFuzzParts(const std::uint8_t* data, std::size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::string separator = FuzzPartSeparator;
    FuzzParts parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = all.find(separator, start);
        if (at == std::string::npos) break;
        parts.push_back(all.substr(start, at - start));
        start = at + separator.size();
    }
    parts.push_back(all.substr(start));
    return parts;
}

void WriteFuzzFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void ClearFuzzFolder(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

namespace {

using Parts = FuzzParts;

// The import window's settings for a run over files of `folder`, with the option bits of
// the input's first byte flipped.
void prepareImport(const std::string& folder, std::uint8_t options)
{
    ResetProgramState();
    ClearFuzzFolder(folder);
    SetImportSettingsForFolder(folder);
    ImportAmplitudeFactor = 1.0f;
    CheckExistingFiles = false;
    auto flip = [&](bool& flag, int bit) { flag = flag != ((options >> bit) & 1); };
    flip(ReadTraceHeaderChecked, 0);
    flip(ReadFileHeaderChecked, 1);
    flip(ReadMarkerEventChecked, 2);
    flip(SwapBytes, 3);
    flip(SwapHeaderFlag, 4);
    flip(ReadStartTimeFlag, 5);
    flip(ReadCoordinatesFlag, 6);
    flip(ControlFormatFlag, 7);
}

void convert(int code, const std::vector<std::string>& names, const char* formatName = nullptr)
{
    ChosenInputFileNames = names;
    ChosenInputFileCount = static_cast<int>(names.size());
    if (formatName)
        ImportInputFormat = formatName;
    else if (const ImportFormat* format = FindImportFormat(code))
        ImportInputFormat = format->names.front();
    bool failed = false;
    ConvertImportFiles(ImportTraceLimit, failed, code);
}

// An import input: the option byte, then the files named in order (missing parts: no file).
void runImport(const std::string& folder, const std::uint8_t* data, std::size_t size, int code,
               const std::vector<std::string>& names)
{
    if (size < 1) return;
    prepareImport(folder, data[0]);
    const Parts parts = SplitFuzzParts(data + 1, size - 1);
    for (std::size_t i = 0; i < names.size() && i < parts.size(); ++i) WriteFuzzFile(folder + "/" + names[i], parts[i]);
    convert(code, {names.front()});
}

void radan(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    runImport(folder, data, size, 1, {"LINE.DZT", "LINE.TMF", "LINE.DZX"});
}

void pulseEkko(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    // The data file is converted; its header lies beside it.
    if (size < 1) return;
    prepareImport(folder, data[0]);
    const Parts parts = SplitFuzzParts(data + 1, size - 1);
    WriteFuzzFile(folder + "/LINE.HD", parts[0]);
    if (parts.size() > 1) WriteFuzzFile(folder + "/LINE.DT1", parts[1]);
    convert(5, {"LINE.DT1"});
}

void segy(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    runImport(folder, data, size, 20, {"LINE.SGY"});
}

void seg2(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    runImport(folder, data, size, 21, {"LINE.SG2"});
}

// One of several formats: after the option byte the format (the second byte, modulo the
// count), then the files of that format; the first is converted unless `chosen` names another.
struct ImportFiles {
    int code;
    std::vector<std::string> names;
    const char* format = nullptr; // the import window's format name when not the code's first
    std::size_t chosen = 0;
};

template <std::size_t N>
void runImportOf(const ImportFiles (&formats)[N], const std::string& folder, const std::uint8_t* data,
                 std::size_t size)
{
    if (size < 2) return;
    const ImportFiles& f = formats[data[1] % N];
    prepareImport(folder, data[0]);
    const Parts parts = SplitFuzzParts(data + 2, size - 2);
    for (std::size_t i = 0; i < f.names.size() && i < parts.size(); ++i) WriteFuzzFile(folder + "/" + f.names[i], parts[i]);
    const std::string& chosen = f.names[f.chosen];
    if (f.code < 0) {
        // The 3D-Radar volumes have an import of their own.
        ImportInputFormat = "3D-Radar";
        ChosenInputFileNames = {chosen};
        ChosenInputFileCount = 1;
        bool failed = false;
        Import3DRadarVolume(failed);
        return;
    }
    convert(f.code, {chosen}, f.format);
}

// The binary recordings of sonar, seismic and radar instruments without a text header of their
// own: INFRASENSE, YOKOGAWA, KGS, JSF, PS3-Sonne, SES, UWB-MEODAT.
void binaryRecordings(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    static const ImportFiles formats[] = {
        {16, {"LINE.DAT"}}, {22, {"LINE.HDR", "LINE.WVF"}}, {27, {"LINE.KGS"}}, {28, {"LINE.JSF"}},
        {29, {"LINE.PS3"}}, {36, {"LINE.SES"}},             {38, {"LINE.UWB"}},
    };
    runImportOf(formats, folder, data, size);
}

// MALA and RAMAC: RD3 with its ".RAD" header, marker lists and GPS file, RD7 (chosen by its
// header), RD6 with its grid header.
void mala(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    static const ImportFiles formats[] = {
        {8, {"LINE.RD3", "LINE.RAD", "LINE.MKR", "LINE.MRK", "LINE.MKN", "LINE.COR"}, "MALA RD3"},
        {8, {"LINE.RAD", "LINE.RD7", "LINE.MRK", "LINE.MKN"}, "MALA RD7"},
        {33, {"LINE_1.RD6", "LINE.RAD", "LINE.RHD", "LINE_1.MRK"}},
        {8, {"LINE.RD3", "LINE.RAD"}, "RAMAC"},
    };
    runImportOf(formats, folder, data, size);
}

// The BGR family: BGREMR, BGREMRNEW, BGREMRHELI, DMTKR, BGRBHRU.
void bgr(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    static const ImportFiles formats[] = {
        {7, {"LINE.EMR"}}, {12, {"LINE.EMN"}}, {15, {"LINE.HEL"}}, {17, {"LINE.DAT"}}, {18, {"LINE.DAT"}},
    };
    runImportOf(formats, folder, data, size);
}

// The formats decoded as their instruments' drivers did: CSP, BISON-2, TRS2000 (profile,
// data and index file), ABEM, NWF, UTSI (header and data), RADSYS, OSU DZ2.
void driverDecoded(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    static const ImportFiles formats[] = {
        {3, {"LINE.CSP"}}, {4, {"LINE.BSN"}},           {6, {"LINE.PRO", "LINE.DAT", "LINE.IXC"}},
        {9, {"LINE.ABM"}}, {11, {"LINE.NWF"}},          {14, {"LINE.HDR", "LINE.DAT"}},
        {24, {"LINE.RSY"}}, {26, {"LINE.DZ2"}},
    };
    runImportOf(formats, folder, data, size);
}

// The other radar recordings: GEOSCAN32, IDS (with its marker file), GSF, VIY, SEG-Y-PRISM,
// BITMAP (BMP and PNG) and the 3D-Radar volumes.
void radar(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    static const ImportFiles formats[] = {
        {10, {"LINE.gpr"}},  {19, {"dat_0001.dt", "mark0001.txt"}}, {45, {"LINE.gsf"}},   {46, {"LINE.sgpr"}},
        {47, {"LINE.SGY"}},  {50, {"LINE.BMP"}},                    {50, {"LINE.PNG"}},   {-1, {"CUBE1.vol"}},
    };
    runImportOf(formats, folder, data, size);
}

// The text layouts, NICOLET and HP-network: after the option byte the format (one of nine
// codes), the window's sample number and the file and trace header lines, 8 bits each.
void textLayouts(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 5) return;
    static const int codes[] = {13, 30, 31, 32, 34, 35, 37, 39, 40};
    prepareImport(folder, data[0]);
    const int code = codes[data[1] % 9];
    SamplesPerTrace = data[2];
    FileHeaderSize = data[3] % 8;
    TraceHeaderSize = data[4] % 4;
    WriteFuzzFile(folder + "/LINE.TXT", std::string(reinterpret_cast<const char*>(data + 5), size - 5));
    convert(code, {"LINE.TXT"});
}

// The free layouts: after the option byte the layout (one of the five codes), the samples per
// trace and the file and trace header sizes from the window, 16 bits each.
void freeFormat(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return;
    static const int codes[] = {2, 23, 25, 41, 42};
    prepareImport(folder, data[0]);
    const int code = codes[data[1] % 5];
    auto word = [&](std::size_t at) { return static_cast<int>(data[at] | (data[at + 1] << 8)); };
    SamplesPerTrace = static_cast<std::uint16_t>(word(2));
    FileHeaderSize = word(4);
    TraceHeaderSize = word(6) - 256; // negative sizes too
    WriteFuzzFile(folder + "/LINE.BIN", std::string(reinterpret_cast<const char*>(data + 8), size - 8));
    convert(code, {"LINE.BIN"});
}

// The header readers on their own: the first byte chooses the reader, the rest is its file.
void headers(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    ResetProgramState();
    ClearFuzzFolder(folder);
    const std::string path = folder + "/HEADER";
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    WriteFuzzFile(path, bytes);
    std::istringstream text(bytes);
    RecordFile f;
    const bool open = f.openRead(path, 1);
    int a = 0, b = 0, c = 0;
    float x = 0, y = 0, z = 0, w = 0;
    bool flag = false;
    switch (data[0] % 12) {
    case 0: ReadPulseEkkoHeader(text, a, true, true, true, path); break;
    case 1: ReadMalaRadHeader(text, a, b, true, true, path); break;
    case 2: ReadMalaRhdHeader(text, a, b, c, x, y, z, w, path); break;
    case 3:
        if (open) {
            std::string keyword;
            ReadSeg2FileDescriptor(a, keyword, f, (data[0] & 0x80) != 0, flag);
        }
        break;
    case 4:
        if (open) ReadSegyFileHeaders(f, flag, a, b);
        break;
    case 5:
        if (open) {
            RadanRunState state;
            ReadRadanHeader(f, state, true, a);
        }
        break;
    case 6: ReadAbemHeader(text, x, y, z, a, path); break;
    case 7: ReadTrs2000Index(text, a, path); break;
    case 8:
        if (open) ReadBisonHeader(a, b, c, f);
        break;
    case 9:
        if (open) ReadNwfHeader(f) && ReadCspHeader(f);
        break;
    case 10:
        if (open) ReadUtsiHeader(f);
        break;
    default:
        if (open) ReadOsuHeader(f, x);
        break;
    }
    ClearIOResult();
}

// The program's own file pair: the header record, then the data file; the header is read,
// the tables are loaded and every trace is read as the display does.
void dataFile(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    ResetProgramState();
    ClearFuzzFolder(folder);
    ProjectDirectory = folder;
    const Parts parts = SplitFuzzParts(data, size);
    const std::string dataPath = folder + "/LINE.DAT";
    WriteFuzzFile(DataFilePairRule(dataPath), parts[0]);
    WriteFuzzFile(dataPath, parts.size() > 1 ? parts[1] : std::string());
    SlotFileName[1] = dataPath;
    if (!ReadHeaderOfDataFile(dataPath) || !CheckSampleCountForTraces(dataPath)) return;
    int recordSize = 0;
    LoadTraceHeaders(recordSize, dataPath);
    ReadFieldRecordNumbers(dataPath);
    TraceGains.assign(16, 0.0f);
    OutputSamplesPerTrace = SamplesPerTrace;
    ReadTraceGains();
    float mean = 0.0f;
    AmplitudeStatistics(dataPath, mean, true);
    FilterArray2D grid;
    ReadDataFileToVariant(dataPath, grid);
    RecordFile f;
    if (f.openRead(dataPath, static_cast<std::size_t>(TraceRecordSize()))) {
        for (int i = 0; i < 64 && !EofFile(f); ++i) ReadTraceRecord(f, TraceSamples, SamplesPerTrace);
    }
    ClearIOResult();
}

// A pick file in the layout of the first byte (binary, or ASCII layouts 2..8).
void picks(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    ResetProgramState();
    ClearFuzzFolder(folder);
    ProjectDirectory = folder;
    const std::string path = folder + "/LINE.PCK";
    WriteFuzzFile(path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    const int mode = data[0] % 9;
    PickSet set;
    bool error = false;
    ReadPickFile(set, error, path, {.Mode = mode < 2 ? 0 : mode, .CheckTraces = (data[0] & 0x80) != 0});
    ClearIOResult();
}

// A layer-show file and its code file, read for their range and drawn over a small image.
void layerShow(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    ResetProgramState();
    ClearFuzzFolder(folder);
    const Parts parts = SplitFuzzParts(data, size);
    const std::string path = folder + "/MODEL.LAY";
    WriteFuzzFile(path, parts[0]);
    if (parts.size() > 1) WriteFuzzFile(LayerCodeFileName(path), parts[1]);
    ReadLayerModelFile(path, SlotXMin[1], SlotXMax[1], SlotYMin[1], SlotYMax[1]);
    PlotMarginLeft = 10;
    PlotMarginRight = PlotMarginTop = PlotMarginBottom = 0;
    SlotXPerPixel[1] = (SlotXMax[1] - SlotXMin[1]) / 90.0f;
    QImage image(100, 80, QImage::Format_RGB32);
    LayerCodeTable codes{};
    ReadLayerCodeFile(LayerCodeFileName(path), codes);
    bool failed = false;
    DrawLayerShow(path, image, 1, 2, codes, data && size > 0 ? data[0] % 3 : 0, size % 2 == 1, failed);
    ClearIOResult();
}

} // namespace

const std::vector<FuzzTarget>& FuzzTargets()
{
    static const std::vector<FuzzTarget> targets = {
        {"radan", radan},       {"pulseekko", pulseEkko}, {"segy", segy},   {"free", freeFormat},
        {"headers", headers},   {"datafile", dataFile},   {"picks", picks}, {"layershow", layerShow},
        {"seg2", seg2},         {"text", textLayouts},    {"binary", binaryRecordings},
        {"mala", mala},         {"bgr", bgr},             {"driver", driverDecoded}, {"radar", radar},
        {"positions", FuzzPositionFiles}, {"models", FuzzModelFiles}, {"stepfiles", FuzzStepFiles},
        {"lists", FuzzImportLists},       {"tape", FuzzTapeFiles},     {"sidefiles", FuzzSideFiles},
    };
    return targets;
}

const FuzzTarget* FindFuzzTarget(const std::string& name)
{
    for (const FuzzTarget& t : FuzzTargets())
        if (name == t.name) return &t;
    return nullptr;
}
