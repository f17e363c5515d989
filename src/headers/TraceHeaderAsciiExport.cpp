#include "headers/TraceHeaderAsciiExport.h"

#include "base/PairCommits.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TraceRecords.h"
#include "headers/ShotGeometryFile.h"
#include "platform/ConfigFolder.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/GlobalSettings.h"
#include "state/HeaderDataFiles.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

void ApplyAsciiPlacingRule(const AsciiColumnFlags& checked, AsciiColumnPlaces& places, int& c)
{
    for (int k = 1; k <= AsciiExportColumns; ++k) {
        if (checked[k] && places[k] == 0) {
            places[k] = ++c;
        } else if (!checked[k] && places[k] != 0) {
            const int p = places[k];
            --c;
            if (c > 0)
                for (int& q : places)
                    if (q >= p) --q;
            places[k] = 0;
        }
    }
}

char AsciiExportSeparatorChar(int index) { return index == 1 ? ' ' : index == 2 ? ',' : '\t'; }

std::string TraceHeaderAsciiFormatFile() { return UserConfigFile("TraceHeaderAsciiFormat.txt"); }

void StoreAsciiExportLayout(int separatorIndex, const AsciiColumnPlaces& places)
{
    if (!EnsureUserConfigFolder()) return;
    std::ofstream f(TraceHeaderAsciiFormatFile(), std::ios::binary | std::ios::trunc);
    if (!f) return;
    f << separatorIndex << "\r\n";
    for (int k = 1; k <= AsciiExportColumns; ++k) f << ScientificText23(places[k]) << "\r\n";
}

bool LoadAsciiExportLayout(int& separatorIndex, AsciiColumnPlaces& places)
{
    std::ifstream f(TraceHeaderAsciiFormatFile(), std::ios::binary);
    if (!f) return false;
    double values[AsciiExportColumns + 1];
    for (double& v : values) {
        if (!(f >> v)) return false;
        // A number beyond the whole numbers of a place or an index is no layout's.
        v = std::nearbyint(v);
        if (!(v >= INT_MIN && v <= INT_MAX)) return false;
    }
    separatorIndex = static_cast<int>(std::nearbyint(values[0]));
    for (int k = 1; k <= AsciiExportColumns; ++k) places[k] = static_cast<int>(std::nearbyint(values[k]));
    return true;
}

namespace {

std::string Real(double v)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, "%*.*f", ExportFieldWidth, ExportDecimalPlaces, v);
    return buf;
}

std::string Integer(long long v, int width)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*lld", width, v);
    return buf;
}

std::string Column(int k, int i, const TraceHeader& h)
{
    switch (k) {
    case 1: return Integer(i, 6);
    case 2: return Real(h.Distance);
    case 3: return Real(h.ShotX);
    case 4: return Real(h.ShotY);
    case 5: return Real(h.ShotZ);
    case 6: return Real(h.ReceiverX);
    case 7: return Real(h.ReceiverY);
    case 8: return Real(h.ReceiverZ);
    case 9: return Real(h.CMPX);
    case 10: return Real(h.CMPY);
    case 11: return Integer(h.EnsembleNo, ExportFieldWidth);
    case 12: return Integer(h.FieldRecordNo, ExportFieldWidth);
    case 13: return Integer(h.Marker, ExportFieldWidth);
    default: return Real(h.TimeCollect);
    }
}

} // namespace

std::string AsciiExportLine(const AsciiExportSettings& s, int i, const TraceHeader& h)
{
    if (s.dstFormat)
        return ShotGeometryLineText(i, {h.Distance, h.ShotX, h.ShotY, h.ReceiverX, h.ReceiverY, h.ShotZ, h.ReceiverZ});
    std::string line;
    for (int p = 1; p <= s.columnCount; ++p) {
        for (int k = 1; k <= AsciiExportColumns; ++k)
            if (s.places[k] == p) {
                line += Column(k, i, h);
                break;
            }
        if (p != s.columnCount) line += s.separator;
    }
    return line;
}

bool AsciiExportOutput::open(const std::string& name)
{
    name_ = name;
    failed_ = false;
    creationFailed_ = false;
    // A folder (no file name typed) is no output: said so, naming the folder, not the work file
    // the output would have been written under.
    std::error_code ec;
    if (name.empty() || name.back() == '/' || std::filesystem::is_directory(ResolveExistingPath(name), ec)) {
        creationFailed_ = true;
        ShowErrorAbort("no file name for the output in " + name + " - enter the name of the output file");
        return false;
    }
    out_ = std::make_unique<ReplacementOutput>(name);
    if (!out_->create(1)) {
        const std::string failure = out_->failure();
        out_.reset();
        creationFailed_ = true;
        ClearIOResult();
        ShowErrorAbort("error during opening outputdatafile " + name + " - " + failure);
        return false;
    }
    out_->file.setWriteBuffer(1u << 16);
    return true;
}

bool AsciiExportOutput::writeLine(const std::string& line)
{
    if (!out_ || failed_) return false;
    const std::string text = line + "\r\n";
    if (!out_->file.writeBytes(text.data(), text.size())) failed_ = true;
    return !failed_;
}

bool AsciiExportOutput::close()
{
    if (!out_) return false;
    const bool ok = !failed_ && out_->file.flush() && out_->commit();
    out_.reset();
    ClearIOResult();
    if (!ok) ShowErrorOK("error during writing data");
    return ok;
}

bool SaveTraceHeaderCoordinates(bool OpenOutput, bool CloseOutput, AsciiExportOutput& Output,
                                const std::string& DataFile, const std::string& OutputName,
                                const AsciiExportSettings& settings)
{
    RecordFile in;
    // The header read and the trace headers exported are one commit's pair.
    const PairReadScope pair(DataFile);
    // The header reader and the sample-count check report their own failures.
    bool opened = PairReadTaken(pair) && ReadHeaderOfDataFile(DataFile);
    if (opened) pair.betweenHeaderAndData();
    opened = opened && CheckSampleCountForTraces(DataFile);
    if (opened && !in.openRead(ResolveExistingPath(DataFile), static_cast<std::size_t>(TraceRecordSize()))) {
        ClearIOResult();
        ShowErrorAbort(InputOpenFailureText(DataFile));
        opened = false;
    }
    if (!opened) {
        if (CloseOutput && Output.isOpen()) Output.close();
        return false;
    }
    if (OpenOutput && !Output.open(OutputName)) return false;
    const int traces = TracesHeldInFile(in, NumberOfTraces);
    const int n = std::max(1, settings.everyNth);
    std::vector<unsigned char> record(static_cast<std::size_t>(TraceRecordSize()));
    TraceHeader h{};
    bool ok = true;
    for (int i = 1; ok && i <= traces; ++i) {
        if (in.readRecord(record.data()) == 0) break;
        if (i % n != 0) continue;
        DecodeTraceHeader(record.data(), SampleFormat, h);
        ok = Output.writeLine(AsciiExportLine(settings, i, h));
    }
    ClearIOResult();
    in.close();
    if (CloseOutput) ok = Output.close() && ok;
    return ok;
}

void resetTraceHeaderAsciiExportState()
{
    AsciiExportColumnCount = 0;
    AsciiExportPlacingEnabled = true;
}
