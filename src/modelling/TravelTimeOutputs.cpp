// The results of a travel-time call: the calculated pick file, the text ray file, the merge of
// the ray files of the two passes of a data-travel-time run, and the minimum accumulation into
// the modelling window's travel-time tables. Text files end their lines with LF; the merge
// reads LF and CR LF alike. Every file is written beside its target and renamed when complete.

#include "modelling/TravelTimeCall.h"

#include "base/SharedState.h"
#include "modelling/FDParameters.h"
#include "display/PickFiles.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"
#include "state/GlobalSettings.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// One number of a ray line: 6 decimals right-aligned in 14 characters, cut to 14.
std::string RayField(double v)
{
    // Cutting keeps the columns aligned for large values: 12345678.5 prints as 12345678.500000, 15
    // characters, and loses its last decimal.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%14.6f", v);
    return std::string(buffer).substr(0, 14);
}

bool WriteOutput(const std::string& name, const std::string& bytes)
{
    std::string failure;
    if (WriteFileAtomically(name, bytes, &failure)) return true;
    ShowErrorAbort("error during writing file " + name + (failure.empty() ? "" : " (" + failure + ")"));
    return false;
}

// The lines of a text file without their LF or CR LF; false when it cannot be opened.
bool ReadLines(const std::string& name, std::vector<std::string>& lines, std::size_t limit, bool& tooMany)
{
    tooMany = false;
    // Binary mode leaves CR characters in place on every platform, so the test below handles both
    // line endings alike.
    std::ifstream f(ResolveExistingPath(name), std::ios::binary);
    if (!f) return false;
    std::string line;
    while (std::getline(f, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested before the line is added: a file of exactly limit lines passes, and one more sets
        // tooMany. The result is still true, with the first limit lines kept.
        if (lines.size() >= limit) {
            tooMany = true;
            return true;
        }
        lines.push_back(line);
    }
    return true;
}

} // namespace

// Translates a ray file name into the work file this call wrote for it. WriteRayFile fills the
// list and MergeRayFiles asks here before each read; a name without a work file comes back
// unchanged.
std::string TravelTimeCall::RayFileToRead(const std::string& documented) const
{
    // A work file this call could not write is read under no name: never the documented one,
    // which another run may have written, nor whatever took the work name.
    for (const auto& work : RayWorkFiles)
        if (work->documented() == documented) return work->written() ? work->name() : std::string();
    return documented;
}

std::string ProjectOutputPath(const std::string& folder, const std::string& name)
{
    // The file name is added after the folder is resolved, because an output file need not exist
    // yet.
    return ResolveExistingPath(ProjectDirectory + "/" + folder) + "/" + name;
}

bool TravelTimeCall::WriteCalculatedPickFile()
{
    PickFileHeader header{};
    header.DistanceDimension.Set(ModDefDistDimIndex == 1 ? "FOOT" : "METER");
    header.TimeDimension.Set(FDParameters.ModelType < 10 ? "ns" : "ms");
    std::vector<PickRecord> records;
    // At least 1, otherwise the receiver loop would never advance.
    const int step = std::max(Params.ReceiverStep, 1);
    const double xs = Params.XMin + (NodeColumns[1] - 1) * h;
    const double zs = Params.ZMin + (NodeRows[1] - 1) * h;
    // Selects the field that takes the model's z, ShotZ and ReceiverZ or ShotY and ReceiverY; the
    // other one is set to 0.
    const bool zColumn = Args.PickVerticalInZ != 0;
    // Start coordinate along the axis on which the receiver line is longer, x on a tie. It turns
    // the distance from the line start into a profile coordinate: on a level line from x = 10 to
    // 50, a receiver at x = 14 gets 4 + 10 = 14.
    const double base = std::fabs(Params.ReceiverZEnd - Params.ReceiverZStart) >
                                std::fabs(Params.ReceiverXEnd - Params.ReceiverXStart)
                            ? Params.ReceiverZStart
                            : Params.ReceiverXStart;
    // i numbers the receivers and slot i + 1 holds its node. With NodeCount 6 and step 2, i runs
    // 1, 3, 5 and takes slots 2, 4, 6; the trace numbers keep these gaps.
    for (int i = 1; i < NodeCount; i += step) {
        const int c = NodeColumns[static_cast<std::size_t>(i + 1)], r = NodeRows[static_cast<std::size_t>(i + 1)];
        PickRecord p{};
        p.ShotX = xs;
        p.ShotY = zColumn ? 0.0 : zs;
        p.ShotZ = zColumn ? zs : 0.0;
        const double rx = Params.XMin + (c - 1) * h, rz = Params.ZMin + (r - 1) * h;
        p.ReceiverX = rx;
        p.ReceiverY = zColumn ? 0.0 : rz;
        p.ReceiverZ = zColumn ? rz : 0.0;
        p.Distance = std::hypot(rx - Params.ReceiverXStart, rz - Params.ReceiverZStart) + base;
        p.TravelTime = t(c, r);
        p.TraceNumber = i;
        p.PickCode = Args.PickFileNumber;
        p.ShotNumber = Args.ShotNumber;
        records.push_back(p);
    }
    header.PickCount = static_cast<std::int32_t>(records.size());
    // The file is the raw header directly followed by the raw records, so a change to the layout
    // of either struct changes the file format.
    std::string bytes(sizeof header + records.size() * sizeof(PickRecord), '\0');
    std::memcpy(bytes.data(), &header, sizeof header);
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!records.empty()) std::memcpy(bytes.data() + sizeof header, records.data(), records.size() * sizeof(PickRecord));
    std::string failure;
    if (WriteFileAtomically(PickFileName, bytes, &failure)) return true;
    ShowErrorAbort("error during opening pick file " + PickFileName);
    return false;
}

// Writes a block of points per chosen receiver, each block closed by a slash line. It steps
// through the slots like WriteCalculatedPickFile, so both files cover the same receivers for the
// same ReceiverStep.
bool TravelTimeCall::WriteRayFile()
{
    std::string text = "/\n";
    const int step = std::max(Params.ReceiverStep, 1);
    const int pointStep = std::max(Params.RayPointStep, 1);
    const int limit = RayPointLimit();
    for (int k = 2; k <= NodeCount; k += step) {
        const auto& cols = (*RayColumnRows)[static_cast<std::size_t>(k - 1)];
        const auto& rows = (*RayRowRows)[static_cast<std::size_t>(k - 1)];
        // Larger than NotReachedTime, so even a first point with that mark is written.
        double previous = 99999999.0;
        // The row's own size is checked too, because a caller's table can hold rows shorter than
        // the limit.
        for (int i = 1; i <= limit && i <= static_cast<int>(cols.size());) {
            const int c = cols[static_cast<std::size_t>(i - 1)], r = rows[static_cast<std::size_t>(i - 1)];
            // The engine's rows start zeroed, so the first zero marks the end of the ray.
            if (c <= 0 || r <= 0) break;
            const double time = t(c, r);
            // Only points with a strictly smaller time than the last written one are kept. Times
            // of 12, 10, 10.5 and 8 give 12, 10 and 8.
            if (time < previous) {
                // The vertical coordinate comes first, then x, a constant 0 and the time.
                text += RayField(Params.ZMin + (r - 1) * h) + RayField(Params.XMin + (c - 1) * h) + RayField(0.0) +
                        RayField(time) + " /\n";
                previous = time;
            }
            i += pointStep;
        }
        text += "/\n";
    }
    // After the slash that closes a ray, these make slash lines in succession, which MergeRayFiles
    // takes as the end of the rays.
    text += "/\n/\n";
    if (!PrivateRayFiles) return WriteOutput(RayFileName, text);
    // Registered before the write, so a failed attempt is on record and RayFileToRead will not
    // fall back to the documented name.
    RayWorkFiles.push_back(std::make_unique<PrivateWorkFile>(RayFileName));
    std::string failure;
    if (RayWorkFiles.back()->write(text, &failure)) return true;
    ShowErrorAbort("error during writing file " + RayFileName + (failure.empty() ? "" : " (" + failure + ")"));
    return false;
}

// Joins each second-pass ray to the first-pass ray that passes through the same point: the
// second-pass lines are copied up to the shared line, then the rest of the first-pass ray follows.
// The join relies on identical text, so both files must be written with the same number format.
bool TravelTimeCall::MergeRayFiles()
{
    if (Args.SeedMode == 3) return true;
    RayFileName = ProjectOutputPath("ASCII", Params.PickName + "R" + std::to_string(Args.PickFileNumber) + ".NRA");
    const std::string first = ProjectOutputPath("ASCII", "dummy01.nra");
    const std::string second = ProjectOutputPath("ASCII", "dummy02.nra");
    std::vector<std::string> list, rays;
    bool tooMany = false;
    AnnounceStepWorkFileReading(RayFileToRead(first));
    if (!ReadLines(RayFileToRead(first), list, MaxMergeLines, tooMany)) {
        ShowErrorAbort("error during opening ray file " + first);
        return false;
    }
    // A reflector run is exempt because it needs no search and reads the file again below without
    // a limit.
    if (tooMany && Args.SeedMode != 4) {
        ShowErrorAbort("ray file " + first + " has more than " + std::to_string(MaxMergeLines) +
                       " lines - rays not merged");
        return false;
    }
    std::string out;
    const auto put = [&out](const std::string& line) { out += line + "\n"; };
    // A reflector run with picks has one pass: its rays are copied.
    if (Args.SeedMode == 4) {
        std::vector<std::string> all;
        ReadLines(RayFileToRead(first), all, SIZE_MAX, tooMany);
        for (const auto& line : all) put(line);
        return WriteOutput(RayFileName, out);
    }
    if (!ReadLines(RayFileToRead(second), rays, SIZE_MAX, tooMany)) {
        ShowErrorAbort("error during opening ray file " + second);
        return false;
    }
    // Lines from WriteRayFile have 4 x 14 + 2 = 58 characters, so the cut leaves them whole and
    // they can still match.
    for (auto& line : list)
        if (line.size() > 80) line.resize(80);

    put("/");
    std::size_t next = 1; // the first line of the second-pass file is dropped
    std::string previous;
    bool finished = false;
    // The next line of the second-pass file; past its end the file counts as finished.
    const auto read = [&](std::string& line) {
        if (next >= rays.size()) return false;
        line = rays[next++];
        return true;
    };
    while (next < rays.size()) {
        std::string line;
        for (;;) {
            // A slash directly after a slash ends the file; a single one only ends the current
            // ray.
            if (!read(line) || (line == previous && line == "/")) {
                finished = true;
                break;
            }
            previous = line;
            if (line == "/") break;
            put(line);
            // Coordinates and time must all agree to the written decimals; the first matching line
            // in the list is used.
            std::size_t found = 0;
            while (found < list.size() && list[found] != line) ++found;
            if (found < list.size()) {
                // Starts one line after the match, since the shared point has just been written
                // from the second-pass file.
                for (std::size_t e = found + 1; e < list.size() && list[e] != "/"; ++e) put(list[e]);
                std::string dropped;
                // The remainder of the second-pass ray is read and discarded up to its slash, so
                // the next round starts at a new ray.
                while (read(dropped)) {
                    if (dropped == previous && dropped == "/") finished = true;
                    previous = dropped;
                    if (dropped == "/" || finished) break;
                }
                break;
            }
        }
        // Leaves before the slash below, because no new ray was begun that would need closing.
        if (finished) break;
        put("/");
    }
    put("/");
    put("/");
    return WriteOutput(RayFileName, out);
}

// Keeps, per node, the smallest time over successive calls, for example over several sources. An
// entry going through 12.5, 11 and 13 ends at 11.
void TravelTimeCall::AccumulateTravelTimeTable()
{
    auto& table = Args.UseFirstTable ? TravelTimeTable1 : TravelTimeTable2;
    const double offset = Args.TimeOffset != nullptr ? *Args.TimeOffset : 0.0;
    for (int i = 1; i <= nx && i < static_cast<int>(table.size()); ++i) {
        auto& row = table[static_cast<std::size_t>(i)];
        for (int j = 1; j <= nz && j < static_cast<int>(row.size()); ++j) {
            const float time = t(i, j);
            // Tested before the offset is added, which would otherwise shift the not-reached mark.
            // The negated form also skips NaN.
            if (!(time < NotReachedTime)) continue;
            const float v = static_cast<float>(time + offset);
            float& entry = row[static_cast<std::size_t>(j)];
            // The test for 0 lets the first time into an empty entry, since no positive time would
            // be smaller than 0.
            if (v < entry || entry == 0.0f) entry = v;
        }
    }
}
