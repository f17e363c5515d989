#include "FuzzTargets.h"

#include "base/DataFileOperations.h"
#include "base/FileNames.h"
#include "base/HeaderFile.h"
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
#include "import/headers/BinaryHeaders.h"
#include "import/headers/MalaHeaders.h"
#include "import/headers/PulseEkkoHeader.h"
#include "import/headers/Seg2Descriptor.h"
#include "import/headers/SegyHeaders.h"
#include "import/headers/TextHeaders.h"
#include "import/readers/RadanReader.h"
#include "picks/PickFiles.h"
#include "support/ImportFolderSettings.h"
#include "support/ProgramState.h"

#include <QImage>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

using Parts = std::vector<std::string>;

Parts splitParts(const std::uint8_t* data, std::size_t size)
{
    const std::string all(reinterpret_cast<const char*>(data), size);
    const std::string separator = FuzzPartSeparator;
    Parts parts;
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

void writeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Empties the folder of the previous input.
void clearFolder(const std::string& folder)
{
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

// The import window's settings for a run over files of `folder`, with the option bits of
// the input's first byte flipped.
void prepareImport(const std::string& folder, std::uint8_t options)
{
    ResetProgramState();
    clearFolder(folder);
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

void convert(int code, const std::vector<std::string>& names)
{
    ChosenInputFileNames = names;
    ChosenInputFileCount = static_cast<int>(names.size());
    if (const ImportFormat* format = FindImportFormat(code)) ImportInputFormat = format->names.front();
    bool failed = false;
    ConvertImportFiles(ImportTraceLimit, failed, code);
}

// An import input: the option byte, then the files named in order (missing parts: no file).
void runImport(const std::string& folder, const std::uint8_t* data, std::size_t size, int code,
               const std::vector<std::string>& names)
{
    if (size < 1) return;
    prepareImport(folder, data[0]);
    const Parts parts = splitParts(data + 1, size - 1);
    for (std::size_t i = 0; i < names.size() && i < parts.size(); ++i) writeFile(folder + "/" + names[i], parts[i]);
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
    const Parts parts = splitParts(data + 1, size - 1);
    writeFile(folder + "/LINE.HD", parts[0]);
    if (parts.size() > 1) writeFile(folder + "/LINE.DT1", parts[1]);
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

// The binary recordings of sonar, seismic and radar instruments without a text header of their
// own: after the option byte the format (one of seven codes), then the files of that format.
void binaryRecordings(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return;
    struct Format {
        int code;
        std::vector<std::string> names; // the first is converted
    };
    static const Format formats[] = {
        {16, {"LINE.DAT"}}, {22, {"LINE.HDR", "LINE.WVF"}}, {27, {"LINE.KGS"}}, {28, {"LINE.JSF"}},
        {29, {"LINE.PS3"}}, {36, {"LINE.SES"}},             {38, {"LINE.UWB"}},
    };
    const Format& f = formats[data[1] % std::size(formats)];
    prepareImport(folder, data[0]);
    const Parts parts = splitParts(data + 2, size - 2);
    for (std::size_t i = 0; i < f.names.size() && i < parts.size(); ++i) writeFile(folder + "/" + f.names[i], parts[i]);
    convert(f.code, {f.names.front()});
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
    writeFile(folder + "/LINE.TXT", std::string(reinterpret_cast<const char*>(data + 5), size - 5));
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
    writeFile(folder + "/LINE.BIN", std::string(reinterpret_cast<const char*>(data + 8), size - 8));
    convert(code, {"LINE.BIN"});
}

// The header readers on their own: the first byte chooses the reader, the rest is its file.
void headers(const std::string& folder, const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return;
    ResetProgramState();
    clearFolder(folder);
    const std::string path = folder + "/HEADER";
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    writeFile(path, bytes);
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
    clearFolder(folder);
    ProjectDirectory = folder;
    const Parts parts = splitParts(data, size);
    const std::string dataPath = folder + "/LINE.DAT";
    writeFile(DataFilePairRule(dataPath), parts[0]);
    writeFile(dataPath, parts.size() > 1 ? parts[1] : std::string());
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
    clearFolder(folder);
    ProjectDirectory = folder;
    const std::string path = folder + "/LINE.PCK";
    writeFile(path, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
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
    clearFolder(folder);
    const Parts parts = splitParts(data, size);
    const std::string path = folder + "/MODEL.LAY";
    writeFile(path, parts[0]);
    if (parts.size() > 1) writeFile(LayerCodeFileName(path), parts[1]);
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
    };
    return targets;
}

const FuzzTarget* FindFuzzTarget(const std::string& name)
{
    for (const FuzzTarget& t : FuzzTargets())
        if (name == t.name) return &t;
    return nullptr;
}
