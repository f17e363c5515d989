/*
 * Turns pick files of several binary forms and ASCII layouts into PickRecords in a PickSet, and
 * writes sets back as binary files. ReadPickFile passes its request to ReadPickFileInto, which
 * sends layouts 2 to 8 to the line readers and otherwise tells the binary form from the file size
 * and the header's pick count. Writing goes the other way: the whole file is built in memory, then
 * handed over in one call. A hash of MainPicks, noted after a full read or a successful
 * WritePickFile, lets MainPicksUnsaved tell whether the picks have changed since. The ASCII
 * readers also depend on shared plot settings, dimensions and the free column layout, which must
 * be loaded before a free-format line is read.
 */
#include "display/PickFiles.h"
#include "display/PickSaveState.h"

#include "base/FileNames.h"
#include "base/RecordFile.h"
#include "base/SharedState.h"
#include "base/TextNumbers.h"
#include "state/PlotSettings.h"
#include "display/PickSetOperations.h"
#include "platform/AtomicFile.h"
#include "platform/MessageDialogs.h"
#include "platform/Paths.h"

#include <cctype>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <type_traits>

namespace {

// The structs are read and written byte for byte, so a changed field or padding changes the file
// format and also the size tests by which ReadPickFileInto recognises a form.
constexpr std::int64_t HeaderSize = sizeof(PickFileHeader);
constexpr std::int64_t BlockSize = sizeof(PickBlock);
constexpr std::int64_t LegacyRecordSize = sizeof(OldPickRecord);

// The file's name without folder and extension, upper-cased.
std::string UpperBareName(const std::string& path)
{
    std::string name = ExtractUpperFileName(path);
    RemoveExtension(name);
    return name;
}

// Keeps the case of the name, unlike UpperBareName, and accepts both kinds of slash:
// "data\Line1.pck" gives "Line1".
std::string BareName(const std::string& path)
{
    const std::size_t sep = path.find_last_of("/\\");
    std::string name = sep == std::string::npos ? path : path.substr(sep + 1);
    RemoveExtension(name);
    return name;
}

// Only reports and sets the flag; the caller must still close what it has open and return.
void OpenFailed(bool& Error, const std::string& name)
{
    ShowErrorAbort("error during opening pick file " + name);
    ClearIOResult();
    Error = true;
}

// ---- Record forms ------------------------------------------------------------------------

// A record of any form as a PickRecord (float values widen; the 44-byte form has no z).
template <typename Form> PickRecord FromForm(const Form& r)
{
    if constexpr (std::is_same_v<Form, PickRecord>) {
        return r;
    } else {
        PickRecord p;
        p.ShotX = r.ShotX, p.ShotY = r.ShotY;
        p.ReceiverX = r.ReceiverX, p.ReceiverY = r.ReceiverY;
        // The member names are looked up at compile time, so this must stay an if constexpr:
        // ShortPickRecord has no z members. The z values then keep the defaults of PickRecord.
        if constexpr (!std::is_same_v<Form, ShortPickRecord>) p.ShotZ = r.ShotZ, p.ReceiverZ = r.ReceiverZ;
        p.Distance = r.Distance;
        p.TravelTime = r.TravelTime;
        p.Amplitude = r.Amplitude, p.Velocity = r.Velocity;
        p.TraceNumber = r.TraceNumber, p.PickCode = r.PickCode, p.ShotNumber = r.ShotNumber;
        return p;
    }
}

// The values are listed by position, so their order must follow the members of the struct. Only
// the travel time is narrowed to float here.
OldFormatPickRecord ToOldForm(const PickRecord& p)
{
    return OldFormatPickRecord{p.ShotX,     p.ShotY,     p.ShotZ,       p.ReceiverX,
                               p.ReceiverY, p.ReceiverZ, p.Distance,    static_cast<float>(p.TravelTime),
                               p.Amplitude, p.Velocity,  p.TraceNumber, p.PickCode,
                               p.ShotNumber};
}

// Narrows coordinates, distance and time to float, which keeps about seven digits: a coordinate of
// 4500000.25 is stored as 4500000.0.
FloatPickRecord ToFloatForm(const PickRecord& p)
{
    auto f = [](double v) { return static_cast<float>(v); };
    return FloatPickRecord{f(p.ShotX),     f(p.ShotY),     f(p.ShotZ),     f(p.ReceiverX), f(p.ReceiverY),
                           f(p.ReceiverZ), f(p.Distance),  f(p.TravelTime), p.Amplitude,   p.Velocity,
                           p.TraceNumber,  p.PickCode,     p.ShotNumber};
}

// Reads records of type Form from F's position to the end of the file, a chunk at a time.
template <typename Form> void ReadRecordsToEnd(RecordFile& F, PickSet& Picks)
{
    constexpr std::size_t chunk = 4096;
    std::vector<Form> buffer(chunk);
    for (;;) {
        // The division drops an incomplete record at the end. A chunk that is not full ends the
        // loop, so a file of exactly 4096 records takes a second read that yields none.
        const std::size_t got = F.readBytes(buffer.data(), chunk * sizeof(Form)) / sizeof(Form);
        for (std::size_t i = 0; i < got; ++i) Picks.Add(FromForm(buffer[i]));
        if (got < chunk) break;
    }
    ClearIOResult();
}

// The record size of which n records make up exactly P bytes; 0 when none does.
int ExactRecordForm(std::int64_t P, std::int32_t n)
{
    // The product is formed in 64 bits so that a large or damaged count cannot overflow. 5200
    // bytes with a count of 100 give 52; 0 bytes with a count of 0 match the first size, 44, so a
    // file with a header alone still counts as fitting.
    for (int size : {44, 52, 80, 84})
        if (std::int64_t(n) * size == P) return size;
    return 0;
}

// The record size of a header-and-records file whose records take P bytes and whose header
// counts n records; 0 when the size fits no record form.
int RecordFormSize(std::int64_t P, std::int32_t n)
{
    if (P < 0) return 0;
    // The count settles sizes that fit several forms: 1040 bytes are 13 records of 80 or 20 of 52,
    // and a count of 13 gives 80. With a count that fits nothing, the order of the list below
    // decides, and 1040 bytes are taken as 52-byte records.
    if (const int size = ExactRecordForm(P, n)) return size;
    // The count does not describe the file: the form must make up the rest by itself.
    for (int size : {52, 84, 80, 44})
        if (P % size == 0) return size;
    return 0;
}

// ---- ASCII layouts -----------------------------------------------------------------------

// The numbers among the pieces of a line separated by blanks and tabs. A piece that is no
// number is skipped with skipText, otherwise it ends the line as a read error (nothing).
std::optional<std::vector<double>> PieceNumbers(const std::string& line, bool skipText)
{
    std::vector<double> numbers;
    std::size_t pos = 0;
    while (pos < line.size()) {
        pos = line.find_first_not_of(" \t", pos);
        if (pos == std::string::npos) break;
        // At the last piece the search returns npos, which the minimum turns into the line's
        // length. "12 abc 7" gives 12 and 7 with skipText, and nothing at all without it.
        const std::size_t end = std::min(line.find_first_of(" \t", pos), line.size());
        double v = 0.0;
        if (TryTextToFloat(line.substr(pos, end - pos), '.', v)) numbers.push_back(v);
        else if (!skipText) return std::nullopt;
        pos = end;
    }
    return numbers;
}

std::optional<std::vector<double>> LineNumbers(const std::string& line) { return PieceNumbers(line, false); }

// The pieces of a matrix line that are numbers (decimal commas taken as points).
std::vector<double> MatrixLineNumbers(std::string line)
{
    CommaToPoint(line);
    // With skipText the result holds a value for every line, so it can be dereferenced without a
    // test.
    return *PieceNumbers(line, true);
}

bool IsEmptyLine(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

// Column c (1-based) of a line's numbers; 0 for a missing column.
double Column(const std::vector<double>& n, std::size_t c) { return c <= n.size() ? n[c - 1] : 0.0; }

// An integer column: a whole number (a missing column is 0); false for any other value.
bool IntegerColumn(const std::vector<double>& n, std::size_t c, std::int32_t& value)
{
    // NaN fails the first comparison and infinity the second, so the cast only sees values an
    // int32 can hold. 2.0 gives 2, 2.5 is refused, and value stays as it was on refusal.
    const double v = Column(n, c);
    if (v != std::trunc(v) || std::fabs(v) > 2147483647.0) return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t RoundedCode(double v)
{
    // Tested before the cast, which is undefined for values outside the integer range. With the
    // default rounding mode halves go to the even number: 2.5 becomes 2 and 3.5 becomes 4.
    if (!std::isfinite(v) || std::fabs(v) > 2147483647.0) return 0;
    return static_cast<std::int32_t>(std::nearbyint(v));
}

char ProfileAxis()
{
    // toupper needs a value in the range of unsigned char, hence the inner cast. The blank for an
    // empty direction is treated like X by AddColumnLine.
    return ProfileDirection.empty() ? ' ' : static_cast<char>(std::toupper(static_cast<unsigned char>(ProfileDirection[0])));
}

// Adds the picks of one line of ASCII layout Mode 2, 3, 4, 6 or 7; false ends the reading.
bool AddColumnLine(PickSet& Picks, int Mode, const std::vector<double>& n, bool CheckTraces)
{
    // Columns missing at the end of a line read as 0, so a short line still gives a pick. Where
    // false is returned, nothing of that line has been added yet.
    PickRecord p;
    switch (Mode) {
    case 2:
        p.Distance = p.ReceiverX = Column(n, 1);
        p.TravelTime = Column(n, 2);
        break;
    case 3:
    case 4: {
        p.TravelTime = Column(n, 1);
        if (!IntegerColumn(n, 2, p.PickCode)) return false;
        p.ShotX = Column(n, 3), p.ShotY = Column(n, 4);
        if (Mode == 3) {
            p.ShotZ = Column(n, 5);
            p.ReceiverX = Column(n, 6), p.ReceiverY = Column(n, 7), p.ReceiverZ = Column(n, 8);
        } else {
            p.ReceiverX = Column(n, 5), p.ReceiverY = Column(n, 6);
        }
        // The distance is the receiver coordinate along the profile. Layout 4 has no z columns, so
        // a Z profile falls back to x there. The layout 4 line "35 1 0 0 12 40" gets distance 40
        // on a Y profile and 12 otherwise.
        const char axis = CheckTraces ? ProfileAxis() : 'X';
        p.Distance = axis == 'Y' ? p.ReceiverY : (axis == 'Z' && Mode == 3) ? p.ReceiverZ : p.ReceiverX;
        break;
    }
    case 6: {
        p.Distance = Column(n, 1);
        // The number of columns tells which coordinates are present and so where the time stands:
        // column 3 for up to 6 numbers, 6 for 7 to 9, and 9 from 10 on. Amplitude and code follow
        // two and three columns later, so a line of 12 numbers has them in columns 11 and 12.
        std::size_t time = 3;
        if (n.size() >= 10) {
            p.ShotX = Column(n, 3), p.ShotY = Column(n, 4), p.ShotZ = Column(n, 5);
            p.ReceiverX = Column(n, 6), p.ReceiverY = Column(n, 7), p.ReceiverZ = Column(n, 8);
            time = 9;
        } else if (n.size() >= 7) {
            p.ReceiverX = Column(n, 3), p.ReceiverY = Column(n, 4), p.ReceiverZ = Column(n, 5);
            time = 6;
        }
        // The column after the travel time holds a depth, which is not kept.
        p.TravelTime = Column(n, time);
        p.Amplitude = static_cast<float>(Column(n, time + 2));
        p.PickCode = RoundedCode(Column(n, time + 3));
        break;
    }
    // One line gives two picks that share code, shot and receiver. With 10 and 4 in columns 1 and
    // 2 and times 20 and 25 in columns 5 and 6, they lie at distance 6 with time 20 and at
    // distance 10 with time 25. The copy must be made after the shared values are set.
    case 7: {
        if (!IntegerColumn(n, 7, p.PickCode)) return false;
        p.ShotX = Column(n, 8), p.ShotY = Column(n, 9);
        p.ReceiverX = Column(n, 10), p.ReceiverY = Column(n, 11);
        PickRecord first = p;
        first.Distance = Column(n, 1) - Column(n, 2);
        first.TravelTime = Column(n, 5);
        Picks.Add(first);
        p.Distance = Column(n, 1);
        p.TravelTime = Column(n, 6);
        break;
    }
    default:
        return false;
    }
    Picks.Add(p);
    return true;
}

void ReadAsciiPickFile(PickSet& Picks, bool& Error, const std::string& FileName, bool Replace, int Mode,
                       bool CheckTraces)
{
    std::ifstream in(ResolveExistingPath(NormalisePath(FileName)), std::ios::binary);
    if (!in) {
        ShowErrorAbort("error during opening ASCII pick file " + FileName);
        Error = true;
        return;
    }
    // Cleared only once the file is open, so a failed opening leaves the old picks in place.
    if (Replace) Picks.Clear();
    std::vector<double> matrixShotX, matrixShotZ;
    int lineNo = 0;
    std::string line;
    while (ReadTextLine(in, line)) {
        // The first blank line ends the data; whatever follows it is not read.
        if (IsEmptyLine(line)) break;
        ++lineNo;
        if (Mode == 5) {
            const std::vector<double> n = MatrixLineNumbers(line);
            if (lineNo == 1) matrixShotX = n;
            else if (lineNo == 2) matrixShotZ = n;
            else
                for (std::size_t k = 2; k < n.size(); ++k) {
                    // n[0] and n[1] exist here because the loop starts at index 2; a line of fewer
                    // than three numbers adds no pick.
                    PickRecord p;
                    p.ShotX = k - 2 < matrixShotX.size() ? matrixShotX[k - 2] : 0.0;
                    p.ShotZ = k - 2 < matrixShotZ.size() ? matrixShotZ[k - 2] : 0.0;
                    p.ReceiverX = p.Distance = n[0];
                    p.ReceiverZ = n[1];
                    p.TravelTime = n[k];
                    Picks.Add(p);
                }
        } else if (Mode == 8) {
            PickRecord p;
            bool mismatch = false;
            ReadFreeAsciiPickLine(line, p, mismatch);
            // Asked only on the first line, so a file with a wrong layout brings one message and
            // not one per pick.
            if (mismatch && lineNo == 1)
                ShowMessageDialog(MessageKind::Warning,
                                  "number of parameters within one line of ASCII-pck file does not coincide with "
                                  "actual settings within the pick save menu",
                                  mbOK);
            Picks.Add(p);
        } else {
            const std::optional<std::vector<double>> n = LineNumbers(line);
            if (!n || !AddColumnLine(Picks, Mode, *n, CheckTraces)) break; // a read error ends quietly
        }
    }
    // The dimensions of the picks: the file's, else the program's, else "ms" and "METER".
    const std::string time = Picks.Header.TimeDimension.Get();
    // The shared dimension follows the header of the set, so reading a file can change the unit
    // used by the rest of the program.
    if (!time.empty()) TimeDimension = time;
    else if (TimeDimension.empty()) TimeDimension = "ms";
    Picks.Header.TimeDimension.Set(TimeDimension);
    const std::string distance = Picks.Header.DistanceDimension.Get();
    if (!distance.empty()) {
        DistanceDimension = distance;
    } else {
        DistanceDimension = "METER";
        Picks.Header.DistanceDimension.Set(DistanceDimension);
    }
    // Runs after the loop because it works on the complete set. A line that ended the reading
    // early leads here too, so the picks read before it are kept and numbered.
    PickTraceNumbersFromDistances(Picks);
}

// The 145 header bytes and the records, as one file image.
template <typename Form, typename Convert>
std::string PickFileBytes(const PickFileHeader& header, const PickSet& Picks, Convert convert)
{
    // The size is fixed beforehand from the record count, so the copying below fills the image
    // exactly. The form itself is not stored; a reader infers it from the file size and the
    // header's count.
    std::string bytes(std::size_t(HeaderSize) + Picks.Records.size() * sizeof(Form), '\0');
    std::memcpy(bytes.data(), &header, sizeof header);
    char* out = bytes.data() + HeaderSize;
    for (const PickRecord& p : Picks.Records) {
        const Form r = convert(p);
        std::memcpy(out, &r, sizeof r);
        out += sizeof r;
    }
    return bytes;
}

// Checks the name and writes the file image; Error cleared after a complete write.
void WritePickFileBytes(bool& Error, const std::string& Name, const std::function<std::string()>& bytes)
{
    // Set first and cleared only at the very end, so each early return reports a failure.
    Error = true;
    const std::string path = PickFilePath(Name);
    if (path.empty()) {
        ShowErrorAbort("file name not specified");
        return;
    }
    // Without a project directory there is no "LINEDATA" folder to write to.
    if (ProjectDirectory.empty()) {
        ShowErrorAbort("error during opening pick file " + path);
        return;
    }
    std::string failure;
    // bytes() is called only after the name and project tests, so a callback that changes the
    // header does so only when a write is really tried.
    if (!WriteFileAtomically(path, bytes(), &failure)) {
        ShowErrorAbort("error during " + failure);
        return;
    }
    Error = false;
}

} // namespace

int CodeColorIndex(int code)
{
    // The result lies in 1 to 100. 205 gives 5, while 300 gives remainder 0 and so 100; the
    // remainder of a negative code is negative or 0, which also gives 100.
    const int k = code % 100;
    return k < 1 ? 100 : k;
}

void resetPickFilesState()
{
    MainPicks = PickSet{};
    // A stamp of 0 does not make the empty set look unsaved, since MainPicksUnsaved tests the
    // count first.
    MainPicksSavedStamp = 0;
    CodePicks = PickSet{};
    CurrentPickCode = 0;
    PickColor = 0;
    CodeColorTable.fill(0);
    PickSaveDialogExists = false;
    PickSaveFileNameText.clear();
    PickSaveOldFormatChecked = false;
    FreeAsciiPlaces.fill(0);
    FreeAsciiColumnCount = 0;
    FreeAsciiSeparatorIndex = 0;
    ShowPickTraceCheck = nullptr;
}


std::string PickFileOfDataFile(const std::string& dataFileName)
{
    // The name is upper-cased here but not in PickFilePath: "line1.dat" leads to LINE1.PCK, while
    // saving under "line1" writes line1.PCK. On a case-sensitive file system these are two files.
    return NormalisePath(ProjectDirectory + "/LINEDATA/" + UpperBareName(dataFileName) + ".PCK");
}

void ClearPickRecord(PickRecord& Pick) { Pick = PickRecord{}; }

std::string NextFreeAsciiToken(const std::string& line, std::size_t& pos)
{
    static constexpr const char* separators = " ,\t";
    // A run of separators counts as one, so "1,,2" gives 1 and 2 with no empty field between. At
    // the end of the line pos stays at the line's length and further calls return an empty token.
    pos = std::min(line.find_first_not_of(separators, pos), line.size());
    const std::size_t end = std::min(line.find_first_of(separators, pos), line.size());
    std::string token = line.substr(pos, end - pos);
    pos = end;
    return token;
}

void ReadFreeAsciiPickLine(const std::string& line, PickRecord& Pick, bool& Mismatch)
{
    ClearPickRecord(Pick);
    std::size_t pos = 0;
    std::string last;
    double depth = 0.0;
    auto real = [](const std::string& t) {
        double v = 0.0;
        return TryTextToFloat(t, '.', v) ? v : 0.0;
    };
    auto integer = [](const std::string& t) {
        std::int32_t v = 0;
        return TryTextToInt(t, v) ? v : 0;
    };
    // Places hold 1-based column numbers, 0 meaning not used, and serve as an order only: a column
    // number that no kind has takes no token. With times at 1 and distances at 3, "20 5" gives
    // time 20 and distance 5.
    for (int column = 1; column <= FreeAsciiColumnCount; ++column)
        for (int kind = 0; kind < FreeAsciiColumnKinds; ++kind) {
            if (FreeAsciiPlaces[std::size_t(kind)] != column) continue;
            // Taken before the switch so that kinds whose value is not kept still use up their
            // token; otherwise the later columns would shift.
            last = NextFreeAsciiToken(line, pos);
            switch (kind) {
            case FreeAsciiTraceNumber: Pick.TraceNumber = integer(last); break;
            case FreeAsciiShotX: Pick.ShotX = real(last); break;
            case FreeAsciiShotY: Pick.ShotY = real(last); break;
            case FreeAsciiShotZ: Pick.ShotZ = real(last); break;
            case FreeAsciiRecX: Pick.ReceiverX = real(last); break;
            case FreeAsciiRecY: Pick.ReceiverY = real(last); break;
            case FreeAsciiRecZ: Pick.ReceiverZ = real(last); break;
            case FreeAsciiTravelTimes: Pick.TravelTime = real(last); break;
            case FreeAsciiAmplitudes: Pick.Amplitude = static_cast<float>(real(last)); break;
            case FreeAsciiDepths: depth = real(last); break;
            case FreeAsciiProfileDistance: Pick.Distance = real(last); break;
            case FreeAsciiPickCodes: Pick.PickCode = integer(last); break;
            case FreeAsciiVelocities: Pick.Velocity = static_cast<float>(real(last)); break;
            default: break; // file name, profile constant and elevation are not kept
            }
        }
    std::size_t rest = pos;
    // An empty last token means the line was too short, a further token that it was too long. With
    // three columns set, both "1 2" and "1 2 3 4" are mismatches. The search runs on a copy of the
    // position.
    Mismatch = last.empty() || !NextFreeAsciiToken(line, rest).empty();
    // Only without a travel time column is the time worked out from the depth, as the way down and
    // back: depth 1.5 at velocity 0.1 gives 30. A velocity of 0 or less leaves the time at 0.
    if (FreeAsciiPlaces[FreeAsciiTravelTimes] == 0 && depth != 0.0) {
        const double v = double(PlotVelocity) * PickVelocityFactor();
        if (v > 0) Pick.TravelTime = depth * 2.0 / v;
    }
}

void DetectAsciiPickColumns(const std::string& FileName, int& Mode, bool& Error)
{
    std::ifstream in(ResolveExistingPath(NormalisePath(FileName)), std::ios::binary);
    if (!in) {
        ShowErrorAbort("error during assing datafile " + FileName);
        Error = true;
        return;
    }
    std::string line;
    bool lineFeedSeen = false;
    ReadLineText(in, line, lineFeedSeen);
    const std::vector<double> n = MatrixLineNumbers(line);
    // Only the first line is examined. Layout 3 needs 8 columns because of the two z values,
    // layout 4 only 6; a line of 7 numbers is therefore taken as layout 4. If the file cannot be
    // opened, Mode stays unchanged.
    Mode = n.size() < 8 ? 4 : 3;
}

static void ReadPickFileInto(PickSet& Picks, bool& Error, const std::string& FileName, const PickFileReading& Reading);

// The set is compared by address, so only MainPicks itself gets a new stamp. After appending or
// reading the header alone the old stamp stays, because the records in memory are then not simply
// those of the file.
void ReadPickFile(PickSet& Picks, bool& Error, const std::string& FileName, const PickFileReading& Reading)
{
    ReadPickFileInto(Picks, Error, FileName, Reading);
    // Picks read whole from a file are saved as they are.
    if (!Error && &Picks == &MainPicks && Reading.Replace && !Reading.HeaderOnly)
        MainPicksSavedStamp = PickSetStamp(Picks);
}

static void ReadPickFileInto(PickSet& Picks, bool& Error, const std::string& FileName, const PickFileReading& Reading)
{
    const bool Replace = Reading.Replace;
    int Mode = Reading.Mode; // ASCII layouts 3 and 4 are told from the file
    Error = false;
    if (FileName.empty()) {
        Error = true;
        return;
    }
    // Done before the file is opened, so the dialog shows the name even when the reading fails
    // afterwards.
    if (Reading.NameToDialog && PickSaveDialogExists) {
        const std::string name = UpperBareName(FileName);
        if (!name.empty()) {
            PickSaveFileNameText = name;
            if (PickSaveFileNameChanged) PickSaveFileNameChanged();
        }
    }
    if (Mode == 3 || Mode == 4) {
        DetectAsciiPickColumns(FileName, Mode, Error);
        if (Error) return;
    }
    // Must come before the reading, since ReadFreeAsciiPickLine takes its columns from the shared
    // layout.
    if (Mode == 8) LoadFreeAsciiLayout();
    if (Mode >= 2 && Mode <= 8) {
        ReadAsciiPickFile(Picks, Error, FileName, Replace, Mode, Reading.CheckTraces);
        return;
    }

    RecordFile F;
    // Opened with a record size of 1 because the form is not known yet and sizes and reads are
    // counted in bytes.
    if (!F.openRead(FileName, 1)) {
        OpenFailed(Error, FileName);
        return;
    }
    const std::int64_t S = F.byteSize();
    // A header whose pick count and record size make up the file exactly is taken first: a
    // header file can have the size of whole pick blocks (20041 records of 80 bytes are 25
    // blocks), and the legacy records never fit (the header's 145 bytes make its size odd).
    PickFileHeader header;
    const bool headerRead = S >= HeaderSize && F.readBytes(&header, sizeof header) == sizeof header;
    const bool countFits = headerRead && ExactRecordForm(S - HeaderSize, header.PickCount) != 0;
    if (!countFits && S % BlockSize == 0) {
        // Closed first, because the block reader opens the file again with its own record size.
        F.close();
        ReadBlockPickFile(Picks, Error, Replace, FileName);
        return;
    }
    if (!countFits && S % LegacyRecordSize == 0) {
        F.close();
        ReadOldPickFile(Picks, Error, Replace, FileName);
        return;
    }
    // The count of 0 only asks whether any form fits; the form actually read is chosen further
    // down with the header's count. A file of just the header passes.
    const int form = S < HeaderSize ? 0 : RecordFormSize(S - HeaderSize, 0);
    if (form == 0 || !headerRead) {
        F.close();
        ClearIOResult();
        ShowErrorAbort("pick file size does not fit any pick record form: " + FileName);
        Error = true;
        return;
    }
    // Assigned after the size tests, so a refused file leaves the set's header alone. When
    // appending, too, the file's header replaces the old one, and its count then covers only the
    // file's own picks until WritePickFile sets it anew.
    Picks.Header = header;
    if (!Reading.HeaderOnly) {
        if (Replace) Picks.Clear();
        switch (RecordFormSize(S - HeaderSize, header.PickCount)) {
        case 44: ReadRecordsToEnd<ShortPickRecord>(F, Picks); break;
        case 52: ReadRecordsToEnd<FloatPickRecord>(F, Picks); break;
        case 80: ReadRecordsToEnd<OldFormatPickRecord>(F, Picks); break;
        default: ReadRecordsToEnd<PickRecord>(F, Picks); break;
        }
    }
    F.close();
    ClearIOResult();
    // Reached only by files with a header; block and legacy files have returned earlier and are
    // not compared with the traces.
    if (Reading.CheckTraces && !PicksMatchTraceNumbers(Picks) && ShowPickTraceCheck) ShowPickTraceCheck();
}

void ReadBlockPickFile(PickSet& Picks, bool& Error, bool Replace, const std::string& FileName)
{
    // Amplitudes lie in a companion file named by exchanging the last three characters: LINE1.PCK
    // goes with LINE1.AMP. Without that file the reading fails.
    const std::string ampName = FileName.substr(0, FileName.size() >= 3 ? FileName.size() - 3 : 0) + "AMP";
    RecordFile F, A;
    if (!F.openRead(FileName, BlockSize)) {
        OpenFailed(Error, FileName);
        return;
    }
    if (!A.openRead(ampName, BlockSize)) {
        F.close();
        OpenFailed(Error, ampName);
        return;
    }
    // Both files are open at this point, so a missing companion does not cost the caller the old
    // picks.
    if (Replace) Picks.Clear();
    auto block = std::make_unique<PickBlock>();
    auto amplitudes = std::make_unique<PickBlock>();
    std::int64_t total = 0, taken = 0;
    while (F.readBytes(block.get(), sizeof(PickBlock)) == sizeof(PickBlock)) {
        // A companion cut short gives the missing amplitudes as 0.
        *amplitudes = PickBlock{};
        A.readBytes(amplitudes.get(), sizeof(PickBlock));
        const PickBlockHead& head = block->Head;
        // total is still 0 at the first block, so the header values come from there; once a count
        // is known, the heads of later blocks are ignored.
        if (total == 0) {
            PickFileHeader& h = Picks.Header;
            h.GlobalCode = head.GlobalCode;
            h.DistanceDimension = head.DistanceDimension;
            h.TimeDimension = head.TimeDimension;
            h.DataFileName = head.DataFileName;
            h.PickCount = head.TotalPickCount;
            h.LayerNumber = head.LayerNumber;
            h.Field113 = head.Field111;
            h.PickColour = head.PickColour;
            h.MeanVelocity = head.MeanVelocity;
            total = head.TotalPickCount;
        }
        // Blocks are read at full size, so the total cuts off unused entries in the last one. The
        // limit on Count also includes picks that were there before an appending read.
        for (int e = 0; e < PickBlockEntries && taken < total && Picks.Count() < MaxPickCount; ++e, ++taken) {
            const PickBlockEntry& entry = block->Entries[e];
            PickRecord p;
            p.Distance = entry.Distance;
            p.TravelTime = entry.TravelTime;
            p.Velocity = entry.Velocity;
            p.TraceNumber = entry.TraceNumber;
            p.PickCode = entry.PickCode;
            // The companion uses the same block layout, with the amplitude standing in the travel
            // time field of the entry with the same index.
            p.Amplitude = amplitudes->Entries[e].TravelTime;
            Picks.Add(p);
        }
    }
    F.close();
    A.close();
    ClearIOResult();
}

void ReadOldPickFile(PickSet& Picks, bool& Error, bool Replace, const std::string& FileName)
{
    RecordFile F;
    if (!F.openRead(FileName, LegacyRecordSize)) {
        OpenFailed(Error, FileName);
        return;
    }
    if (Replace) Picks.Clear();
    OldPickRecord r;
    while (F.readBytes(&r, sizeof r) == sizeof r) {
        PickRecord p;
        p.ShotX = r.ShotX, p.ShotY = r.ShotY;
        p.ReceiverX = r.ReceiverX, p.ReceiverY = r.ReceiverY;
        // The legacy form stores no distance, so it is the receiver's distance from the origin,
        // negative when x + y is below 0: (3, 4) gives 5, (-3, -4) gives -5, and (-3, 4) stays 5.
        float distance = std::sqrt(r.ReceiverX * r.ReceiverX + r.ReceiverY * r.ReceiverY);
        if (r.ReceiverX + r.ReceiverY < 0) distance = -distance;
        p.Distance = distance;
        p.TravelTime = r.TravelTime;
        p.PickCode = r.PickCode;
        p.ShotNumber = r.ShotNumber;
        Picks.Add(p);
    }
    F.close();
    ClearIOResult();
}

std::string PickFilePath(const std::string& Name)
{
    const std::string name = BareName(Name);
    // The empty result tells WritePickFileBytes that no name was given; without this test the path
    // would end in a bare ".PCK".
    if (name.empty()) return {};
    return NormalisePath(ProjectDirectory + "/LINEDATA/" + name + ".PCK");
}

void WritePickFile(PickSet& Picks, bool& Error, const std::string& Name)
{
    WritePickFileBytes(Error, Name, [&Picks] {
        // The count must match the records before the image is built, because the reader uses it
        // to tell the record forms apart.
        Picks.Header.PickCount = Picks.Count();
        if (PickSaveDialogExists && PickSaveOldFormatChecked)
            return PickFileBytes<OldFormatPickRecord>(Picks.Header, Picks, ToOldForm);
        return PickFileBytes<PickRecord>(Picks.Header, Picks, [](const PickRecord& p) { return p; });
    });
    // The stamp is taken only after a successful write, so picks whose saving failed still count
    // as unsaved.
    if (!Error && &Picks == &MainPicks) MainPicksSavedStamp = PickSetStamp(Picks);
}

std::uint64_t PickSetStamp(const PickSet& picks)
{
    // FNV-1a over the records' bytes.
    std::uint64_t h = 14695981039346656037ull;
    // Hashes the raw memory, so the order of the records matters and a padding byte in PickRecord
    // would make equal picks differ. The header is left out: a changed colour or dimension does
    // not count as unsaved.
    const auto* bytes = reinterpret_cast<const unsigned char*>(picks.Records.data());
    for (std::size_t i = 0, n = picks.Records.size() * sizeof(PickRecord); i < n; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

// An empty set counts as saved even after its picks were deleted. Otherwise each call hashes all
// records anew.
bool MainPicksUnsaved() { return MainPicks.Count() > 0 && PickSetStamp(MainPicks) != MainPicksSavedStamp; }

void WritePickFileFloat(const PickSet& Picks, bool& Error, const std::string& Name)
{
    // No stamp is taken here, so writing MainPicks with narrowed values does not mark them as
    // saved.
    WritePickFileBytes(Error, Name,
                       [&Picks] { return PickFileBytes<FloatPickRecord>(Picks.Header, Picks, ToFloatForm); });
}
