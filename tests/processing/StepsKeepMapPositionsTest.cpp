// Map positions through every step label. Each label runs with the values its reference suggests
// over a straight line of map coordinates along x (the radar example's samples; receivers and
// shots at x = 556465.56 + distance, y = 5140493.63, the distances from 0 at the example's trace
// spacing) in three profiles: "old 16 bit integer" (the trace header's single floats hold y as
// 5140493.5 and x to 0.0625), "new 16 bit integer" (doubles) and a "new 16 bit integer" profile
// that inherited the staircase of singles (an old file's positions saved into the new format).
// Every output trace keeps its input trace's positions and distance as the input held them (a
// new format to 1 mm of the typed doubles, the singles exactly), or, where the step makes traces
// of its own, lies on the line (its y that of the line, its x the line's start plus its distance,
// to 1 mm, or to the spacing of the singles the input held its positions in: a trace between two
// singles written as a single again), or the run says the narrowing (an output in an old format
// of a new-format input says it in any case). Steps that read more than the line get their
// files as the sweep of every label gives them (edit lists, the line's continuation or a second
// recording at its places, picks, velocity models, polygons); one that cannot run on a 2D line
// alone is listed with the reason, and must still be refused there, so that the list cannot
// outlive its reason. Every label runs once more in a flow before another step (its output
// through the flow's work pair), and the steps of 3D files over two lines.

#include "support/TestPaths.h"
#include "ProcessingTestSupport.h"

#include "base/BaseTestSupport.h"
#include "base/DataFileFixture.h"
#include "base/FileNames.h"
#include "display/PickFiles.h"
#include "platform/TextQuery.h"
#include "processing/FlowRun.h"
#include "processing/ProcessingSequences.h"
#include "processing/filters/FilterState.h"
#include "support/ScriptedDialogs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr double X0 = 556465.56, Y0 = 5140493.63;

enum class Profile {
    Old,       // "old 16 bit integer": positions as single floats
    New,       // "new 16 bit integer": positions as doubles
    Inherited, // "new 16 bit integer" holding the singles of an old file
};
const char* ProfileName(Profile p) { return p == Profile::Old ? "old" : p == Profile::New ? "new" : "inherited"; }

// What the output of a step must hold.
enum class Kind {
    Kept,    // trace i is the input's trace i: its positions and distance as the input held them
    OnLine,  // traces of the step's own, on the line: y the line's, x its start plus the distance
    Said,    // the run says that the output holds the positions as single floats
    Spectrum, // the output's traces are a spectrum or a curve, no places along the line: no positions
    Padded,  // the input's traces in order, as the input held them, among zero traces of the step's own
    Refused, // the step needs more than a 2D line
};

struct Expectation {
    Kind kind = Kind::Kept;
    std::string reason;
};

// Values of a label beside the reference's ("p6=19.95").
const std::map<std::string, std::string>& OwnValues()
{
    static const std::map<std::string, std::string> values = {
        // The files of its list, joined below the input (type 0 finds its files by name).
        {"merge in timedir.", "type=1"},
    };
    return values;
}

// The labels whose output is not the input's traces one by one, and why.
const std::map<std::string, Expectation>& Exceptions()
{
    static const std::map<std::string, Expectation> labels = {
        // Traces of the step's own, each where its distance lies along the line.
        {"compress", {Kind::OnLine, "keeps every p4-th trace"}},
        {"compress 3D-file", {Kind::OnLine, "keeps every p4-th trace of each line"}},
        {"crosscorrelation", {Kind::OnLine, "correlates each trace with a reference trace, which it leaves out"}},
        {"expand", {Kind::OnLine, "interpolates traces between neighbours"}},
        {"expand 3D-file", {Kind::OnLine, "interpolates traces between neighbours of each line"}},
        {"extract wavelet", {Kind::OnLine, "averages a window into one trace"}},
        {"fix profile length", {Kind::OnLine, "cuts or pads the profile to its length"}},
        {"make equidist.traces", {Kind::OnLine, "interpolates traces at equal distances"}},
        {"markerinterpol", {Kind::OnLine, "interpolates traces between markers"}},
        {"mov.window spectrum", {Kind::OnLine, "spectra of a window moving down each trace"}},
        {"remove range", {Kind::OnLine, "removes a length at the start and the end"}},
        {"resort-group", {Kind::OnLine, "interleaves groups of traces"}},
        {"rotate 2 components", {Kind::OnLine, "rotates the two components of each station"}},
        {"stack traces", {Kind::OnLine, "stacks groups of traces"}},
        {"subtract traces", {Kind::OnLine, "one trace of each group of neighbours"}},
        {"traceincr-resampling", {Kind::OnLine, "resamples the traces at a new increment"}},
        {"Traceinterpol-3DFile", {Kind::OnLine, "resamples each line to a number of traces"}},
        {"XFlip-3DFile", {Kind::OnLine, "reverses each line: distances from its other end"}},
        {"XFlipProfile", {Kind::OnLine, "reverses the profile: distances from its other end"}},
        {"XY-Exchange", {Kind::OnLine, "transposes the profile"}},
        {"2D-Walsh filter", {Kind::OnLine, "writes the window of traces its spectrum step transformed"}},
        // The joined traces keep their own headers: the continuation's places and distances
        // further along the line.
        {"combine files f.CMP", {Kind::OnLine, "joins the line's continuation"}},
        {"insert profile", {Kind::OnLine, "joins the line's continuation after the last trace"}},
        {"merge files", {Kind::OnLine, "joins the line's continuation"}},
        // Each output trace carries the header of the last file's trace (the continuation's).
        {"merge in timedir.", {Kind::OnLine, "joins the line's continuation below the input"}},
        {"duplicate", {Kind::OnLine, "writes the traces of its list twice"}},
        {"extract", {Kind::OnLine, "keeps the traces of its list"}},
        {"extract_2D", {Kind::OnLine, "keeps the traces of its list"}},
        {"remove", {Kind::OnLine, "leaves out the traces of its list"}},
        {"insert zero traces", {Kind::OnLine, "inserts zero traces after the traces of its list"}},
        {"VSP corridor stack", {Kind::OnLine, "stacks a corridor into one trace"}},
        // Refused on a 2D line alone.
        {"3D-fk migration", {Kind::Refused, "needs a 3D file of at least 2 lines"}},
        {"sharpen edges xy", {Kind::Refused, "is not offered: every run refuses it"}},
        {"split file", {Kind::OnLine, "writes the profile in parts: the last part's traces"}},
        {"Yo-Yo section",
         {Kind::Refused, "picks the traces whose midpoints lie at the target y (p4 0): the line lies at 5140493.63"}},
        // Written in sample format 1, as the step's reference says: the run says what it rounds.
        {"semblance", {Kind::Said, "writes sample format 1"}},
        {"3D-semblance", {Kind::Said, "writes sample format 1"}},
        // Spectra and curves: no places along the line.
        {"2D-Walsh spectrum", {Kind::Spectrum, "the coefficient image of a window of traces"}},
        {"fk filter", {Kind::Spectrum, "filters the image of the \"fk spectrum\" before it in the flow"}},
        {"fk spectrum", {Kind::Spectrum, "the wavenumber-frequency spectrum"}},
        {"fk-antenna char.", {Kind::Spectrum, "the wavenumber-frequency characteristic"}},
        {"dispersion curve", {Kind::Spectrum, "phase velocity against frequency"}},
    };
    return labels;
}

Expectation ExpectationOf(const std::string& label)
{
    const auto it = Exceptions().find(label);
    return it == Exceptions().end() ? Expectation{} : it->second;
}

// The lines of a 3D row lie 0.2 m apart in y.
constexpr double LineSpacing = 0.2;

// A row: a label over a profile, as one line or as a 3D file of two lines (0.2 m apart in y),
// with values beside the reference's ("p1=1") and what its output must hold.
struct Row {
    std::string label;
    Profile profile;
    bool lines;
    std::string values;
    Expectation expected;
    double outputLines = LineSpacing; // the spacing of the output's lines in y
    bool followed = false;            // run in a flow before FollowingStep
};

// The step after a label in a flow of two: it keeps every trace with its header.
const char* const FollowingStep = "subtract-mean(dewow)";

void PrintTo(const Row& row, std::ostream* os)
{
    *os << row.label << (row.lines ? " on two lines " : " ") << row.values << (row.followed ? " then dewow" : "")
        << " (" << ProfileName(row.profile) << ")";
}

std::vector<Row> Rows()
{
    std::vector<Row> rows;
    for (const StepReferenceEntry& e : StepReferenceTable())
        for (Profile p : {Profile::Old, Profile::New, Profile::Inherited}) {
            const auto own = OwnValues().find(e.Label);
            rows.push_back({e.Label, p, false, own == OwnValues().end() ? "" : own->second, ExpectationOf(e.Label)});
        }
    // Each label in a flow before another step over the new format: its output passes through
    // the flow's work pair.
    for (const StepReferenceEntry& e : StepReferenceTable()) {
        const auto own = OwnValues().find(e.Label);
        Row row{e.Label, Profile::New, false, own == OwnValues().end() ? "" : own->second, ExpectationOf(e.Label)};
        row.followed = true;
        rows.push_back(row);
    }
    // The steps of 3D files over two lines: each trace keeps its own header.
    const std::vector<std::pair<std::string, std::string>> threeD = {
        {"3D-fk migration", "p1=0"}, {"3D-fk migration", "p1=1"}, {"3D-diffraction stack", ""},
        {"3D-Kirchh. migration", ""}, {"3D-project/reconstr.", ""}, {"normalize 3D-file", ""}};
    for (const auto& [label, values] : threeD)
        for (Profile p : {Profile::Old, Profile::New, Profile::Inherited})
            rows.push_back({label, p, true, values, {Kind::Kept, "a step of 3D files"}});
    rows.push_back({"3D-semblance", Profile::New, true, "", {Kind::Said, "writes sample format 1"}});
    for (Profile p : {Profile::Old, Profile::New, Profile::Inherited}) {
        for (const char* label : {"Traceinterpol-3DFile", "XFlip-3DFile", "compress 3D-file"})
            rows.push_back({label, p, true, "", ExpectationOf(label)});
        // A line between each two: the lines 0.1 m apart.
        rows.push_back({"expand 3D-file", p, true, "", ExpectationOf("expand 3D-file"), LineSpacing / 2.0});
        // Zero traces at the end of the odd line and the start of the even one, each with the
        // header of the even line's first trace (the step's rule); the traces of both lines kept.
        rows.push_back({"Shift-3DFile", p, true, "", {Kind::Padded, "shifts the even lines by inserting zero traces"}});
    }
    return rows;
}

std::string RowName(const ::testing::TestParamInfo<Row>& info)
{
    std::string name;
    for (char c : info.param.label + (info.param.lines ? "_lines" : "") + info.param.values +
                      (info.param.followed ? "_then_dewow" : ""))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "_" + ProfileName(info.param.profile) + "_" + std::to_string(info.index);
}

// The single float of a value, as an old record holds it.
double Single(double v) { return static_cast<double>(static_cast<float>(v)); }
// The spacing of the singles at a value: a single lies within half of it from the value it
// holds, a single of a value between two singles within all of it.
double SingleSpacing(double v)
{
    const auto f = static_cast<float>(std::fabs(v));
    return static_cast<double>(std::nextafter(f, std::numeric_limits<float>::infinity())) - f;
}

// A trace's positions and distance.
struct Place {
    double receiverX, receiverY, shotX, shotY, distance;
};
// As an old record holds them.
Place singlesOf(const Place& p)
{
    return {Single(p.receiverX), Single(p.receiverY), Single(p.shotX), Single(p.shotY), Single(p.distance)};
}

class StepsKeepMapPositions : public BaseStateTest, public ::testing::WithParamInterface<Row> {
protected:
    void SetUp() override
    {
        BaseStateTest::SetUp();
        fs::create_directories(dir.file("ROHDATA"));
        for (const char* name : {"LINE1.00T", "LINE1.00R"})
            fs::copy_file(std::string(QUODAX_EXAMPLES_DIR) + "/" + name, raw(std::string("SAMPLES") + (name + 5)));
    }
    std::string raw(const std::string& name) const { return dir.file("ROHDATA/" + name); }

    // Writes a profile of the example's samples at `places` in the format of `p` (the singles of
    // an old format, or doubles), `perLine` traces a line (ensemble).
    void writePlaces(const std::string& name, Profile p, const std::vector<Place>& places, int perLine)
    {
        const auto n = static_cast<int>(samples.front().size());
        const auto traces = static_cast<int>(places.size());
        WriteTestDataFile(name, p == Profile::Old ? 0 : 2, traces, n, [&](int i, TraceHeader& h, float* s) {
            const auto k = static_cast<std::size_t>(i - 1);
            const Place& at = places[k];
            h.Distance = at.distance;
            h.ReceiverX = h.CMPX = at.receiverX;
            h.ShotX = at.shotX;
            h.ReceiverY = h.CMPY = at.receiverY;
            h.ShotY = at.shotY;
            h.EnsembleNo = (i - 1) / perLine + 1;
            h.FieldTraceNo = i;
            std::copy(samples[k].begin(), samples[k].end(), s + 1);
        });
    }

    // The line in the profile's format: the example's samples and sampling, the map positions;
    // with `lines` a 3D file of two lines of half the traces each, the second 0.2 m further in y.
    void writeLine(Profile p, bool lines)
    {
        samples = ReadTestTraces(raw("SAMPLES.00T"));
        spacing = TraceIncrement;
        timeIncrement = TimeIncrement;
        count = static_cast<int>(samples.size());
        perLine = lines ? count / 2 : count;
        XStart = 0.0;
        XEnd = spacing * (perLine - 1);
        YStart = YEnd = 0.0;
        LineIncrement = lines ? static_cast<float>(LineSpacing) : 0.0f;
        ProfileDirection = "X", ProfileConstantAxis = "Y";
        DistanceDimension = "METER";
        typed.clear();
        held.clear();
        for (int i = 1; i <= count; ++i) {
            const double d = spacing * ((i - 1) % perLine), y = Y0 + LineSpacing * ((i - 1) / perLine);
            typed.push_back({X0 + d, y, X0 + d, y, d});
            held.push_back(p == Profile::New ? typed.back() : singlesOf(typed.back()));
        }
        writePlaces(raw("LINE1.00T"), p, held, perLine);
    }

    // The second profile of the steps that read one, in the input's format: the line's
    // continuation (the next 20 m of it, its distances and its start along the profile those of
    // the line) for the steps that join it to the input, a second recording at the input's places
    // for those that mix or replace traces.
    std::string secondProfile(Profile p, bool continuation)
    {
        const std::string second = raw(continuation ? "SECOND.00T" : "SAME.00T");
        if (fs::exists(second)) return second;
        const double start = continuation ? spacing * count : 0.0;
        std::vector<Place> places;
        for (int i = 1; i <= count; ++i) {
            const double d = start + spacing * (i - 1);
            const Place at{X0 + d, Y0, X0 + d, Y0, d};
            places.push_back(p == Profile::New ? at : singlesOf(at));
        }
        const double lineStart = XStart, lineEnd = XEnd;
        XStart = start;
        XEnd = start + spacing * (count - 1);
        writePlaces(second, p, places, count);
        XStart = lineStart, XEnd = lineEnd;
        return second;
    }

    std::string textFile(const std::string& name, const std::string& text)
    {
        const std::string path = dir.file(name);
        std::ofstream(path) << text;
        return path;
    }

    // The files a step reads, by what its reference says of its file (as the sweep of every
    // label gives them): edit lists of a few lines within the profile, the second profile,
    // velocity models, a topography, fk and Walsh polygons.
    std::vector<std::string> stepFiles(const StepReferenceEntry& entry, Profile p)
    {
        const std::string& label = entry.Label;
        std::string meaning;
        for (const StepParameterInfo& info : entry.Parameters)
            if (info.Name == "file") meaning = info.Meaning;
        if (label == "insert profile") return {secondProfile(p, true)};
        if (label == "mix profile") return {secondProfile(p, false)};
        if (label == "replace") return {secondProfile(p, false), textFile("RANGES.TXT", "5 10\n20 30\n")};
        if (meaning.find("list of further files") != std::string::npos)
            return {textFile("FURTHER.TXT", secondProfile(p, true) + "\n")};
        if (meaning.find("\"first last\"") != std::string::npos) return {textFile("RANGES.TXT", "5 10\n20 30\n")};
        if (meaning.find("\"trace 0\"") != std::string::npos) return {textFile("TRACES.TXT", "5 0\n20 0\n")};
        if (meaning.find("\"trace length") != std::string::npos) return {textFile("GAPS.TXT", "5 0.2\n20 0.1\n")};
        if (meaning.find("\"trace shift\"") != std::string::npos) return {textFile("SHIFTS.TXT", "5 2\n20 -2\n")};
        if (meaning.find("\"time gain") != std::string::npos) return {textFile("GAINS.TXT", "0 0\n50 6\n")};
        if (meaning.find("\"position ") != std::string::npos) return {textFile("ALONG.TXT", "1 2\n10 3\n")};
        if (meaning.find("line ranges") != std::string::npos) return {textFile("LINES.TXT", "1 200\n201 400\n")};
        if (meaning.find("cut points") != std::string::npos) return {textFile("CUTS.TXT", "100\n300\n")};
        const std::string model = textFile("A.VEL", "model A\nMETER\n0 0\n0 0.1\n20 0.1\n\n");
        if (label == "VSP corridor stack") return {model};
        if (label == "Kirchhoff 2D-veloc" || label == "diffraction 2D-veloc" || label == "FD-migration" ||
            label == "3D-Kirchh. 2D-vel.") {
            const std::string other = textFile("B.VEL", "model B\nMETER\n20 0\n0 0.08\n20 0.12\n\n");
            return {textFile("MODELS.TXT", "2\n" + model + "\n" + other + "\n")};
        }
        if (label == "topography migration" || label == "correct 3Dtopography")
            return {textFile("TOPO.TXT", "0 0 1\n100 0 2\n0 100 3\n100 100 4\n")};
        if (label == "fk filter" || label == "fk filter-lineparts" || label == "fk filter-sequence") {
            const double k = 0.25 / spacing, f = 250.0 / timeIncrement;
            return {textFile("POLYGON.TXT", std::to_string(-k) + " 0\n" + std::to_string(k) + " 0\n" +
                                                std::to_string(k) + " " + std::to_string(f) + "\n" +
                                                std::to_string(-k) + " " + std::to_string(f) + "\n")};
        }
        if (label == "2D-Walsh filter") return {textFile("WALSH.TXT", "1 -10\n1 1000000\n32 1000000\n32 -10\n")};
        return {};
    }

    // Picks of the line (LINEDATA/LINE1.PCK): every trace at a fifth of its time range, at its
    // place.
    void writePicks()
    {
        ProjectDirectory = dir.path().string();
        PickSet picks;
        for (int i = 1; i <= count; ++i) {
            const Place& at = held[static_cast<std::size_t>(i - 1)];
            PickRecord pick;
            pick.TraceNumber = i;
            pick.ShotX = at.shotX, pick.ShotY = at.shotY;
            pick.ReceiverX = at.receiverX, pick.ReceiverY = at.receiverY;
            pick.Distance = at.distance;
            pick.TravelTime = 0.2 * (SamplesPerTrace - 1) * timeIncrement;
            picks.Add(pick);
        }
        bool error = true;
        WritePickFile(picks, error, "LINE1");
        ASSERT_FALSE(error);
    }

    // The wavelets of "shaping": the strongest 48 samples of the first trace as the input
    // wavelet, a spike in the middle of 9 samples as the desired output.
    void designWavelets()
    {
        const std::vector<float>& t = samples.front();
        const auto top =
            std::max_element(t.begin(), t.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
        const auto from = std::clamp<std::ptrdiff_t>(top - t.begin() - 16, 0, static_cast<std::ptrdiff_t>(t.size()) - 48);
        ShapingWavelets.A.assign(1, 0.0);
        ShapingWavelets.A.insert(ShapingWavelets.A.end(), t.begin() + from, t.begin() + from + 48);
        ShapingWavelets.D.assign(10, 0.0);
        ShapingWavelets.D[5] = 1.0;
        ShapingLengths.NA = 48;
        ShapingLengths.ND = 9;
    }

    // Runs the label with the values its reference suggests (and the row's own) as a flow of its
    // own, after the step whose result it filters where it needs one, with its files; `followed`:
    // with a step after it, which reads its output from the flow's work pair.
    FlowRunOutcome run(const StepReferenceEntry& entry, Profile p, const std::string& values, bool followed)
    {
        const std::string& label = entry.Label;
        StepParameters step = ReferenceDefaultStep(label);
        for (std::size_t at = 0; at < values.size();) {
            const std::size_t end = std::min(values.find(' ', at), values.size()), is = values.find('=', at);
            SetStepParameterValue(step, values.substr(at, is - at), std::stod(values.substr(is + 1, end - is - 1)));
            at = end + 1;
        }
        ProcessingHistoryType steps{};
        int index = 1;
        if (label == "fk filter" || label == "2D-Walsh filter") {
            steps[0] = StepRecordOf(ReferenceDefaultStep(label == "fk filter" ? "fk spectrum" : "2D-Walsh spectrum"));
            index = 2;
        }
        steps[static_cast<std::size_t>(index - 1)] = StepRecordOf(step);
        if (followed) steps[static_cast<std::size_t>(index)] = StepRecordOf(ReferenceDefaultStep(FollowingStep));
        const std::string flow = dir.file("STEP.PFL");
        EXPECT_TRUE(WriteProcessingFlowFile(flow, steps));
        std::vector<std::pair<int, std::string>> files;
        for (const std::string& f : stepFiles(entry, p)) files.emplace_back(index, f);
        if (label == "correct picked phase" || label == "suppress multiples") writePicks();
        if (label == "shaping") designWavelets();
        // The base name of the parts of "split file".
        SetTextQueryResponder([](const std::string&, const std::string&, std::string& value) {
            value = "PART";
            return true;
        });
        Dialogs().reset();
        std::string data = raw("LINE1.00T"), failure;
        EXPECT_TRUE(OpenFlowInput(data, failure)) << failure;
        return RunFlowOnInput(flow, files);
    }

    double spacing = 0.0, timeIncrement = 0.0;
    int count = 0, perLine = 0;
    std::vector<Place> typed, held;
    std::vector<std::vector<float>> samples;
};

} // namespace

TEST_P(StepsKeepMapPositions, PositionsKeptToAMillimetreOrOnTheLineOrTheNarrowingSaid)
{
    const Row& row = GetParam();
    Expectation expected = row.expected;
    writeLine(row.profile, row.lines);
    const FlowRunOutcome outcome = run(*FindStepReference(row.label), row.profile, row.values, row.followed);
    const std::vector<std::string> texts = Dialogs().texts();
    const std::string said = testing::PrintToString(texts);
    if (expected.kind == Kind::Refused) {
        EXPECT_FALSE(outcome.Done) << row.label << " " << expected.reason << " - yet it ran: " << said;
        return;
    }
    ASSERT_TRUE(outcome.Done) << outcome.Failure << " " << said;
    ASSERT_TRUE(fs::exists(outcome.DataFile)) << outcome.DataFile;
    const bool narrowingSaid = std::any_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("single floats") != std::string::npos;
    });
    if (expected.kind == Kind::Said && row.profile == Profile::New) {
        EXPECT_TRUE(narrowingSaid) << said;
        return;
    }
    // Singles written as singles lose nothing: the input's traces as it held them.
    if (expected.kind == Kind::Said) expected.kind = Kind::Kept;
    ParameterFilePath = outcome.ParameterFile;
    ReadParameterFile(1, 1, 0);
    const int outputs = NumberOfTraces;
    // Positions of a new format written into the singles of an old one: said.
    if (row.profile == Profile::New && (SampleFormat == 0 || SampleFormat == 1)) {
        EXPECT_TRUE(narrowingSaid) << "sample format " << SampleFormat << " " << said;
    }
    if (expected.kind == Kind::Kept) {
        ASSERT_EQ(outputs, count) << said;
    }
    ASSERT_GT(outputs, 0);
    // New positions: to a millimetre; singles: to their spacing at the line's coordinates (and
    // exactly where a trace is the input's).
    const bool singles = row.profile != Profile::New;
    const double nearX = singles ? SingleSpacing(X0 + 2.0 * spacing * count) + 1e-3 : 1e-3;
    const double nearY = singles ? SingleSpacing(Y0) + 1e-3 : 1e-3;
    int wrong = 0, kept = 0;
    for (int i = 1; i <= outputs; ++i) {
        std::vector<float> values;
        const TraceHeader h = ReadTestTrace(outcome.DataFile, i, &values);
        const bool zero = std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; });
        // A zero trace of the step's own carries the header of the trace it stands before.
        if (expected.kind == Kind::Padded && zero) continue;
        const int source = expected.kind == Kind::Padded ? ++kept : i;
        const Place out{double{h.ReceiverX}, double{h.ReceiverY}, double{h.ShotX}, double{h.ShotY}, double{h.Distance}};
        bool right = true;
        std::string by;
        if (expected.kind == Kind::Kept || expected.kind == Kind::Padded) {
            ASSERT_LE(source, count) << "trace " << i;
            const Place& in = (singles ? held : typed)[static_cast<std::size_t>(source - 1)];
            const double near = singles ? 0.0 : 1e-3;
            right = std::fabs(out.receiverX - in.receiverX) <= near &&
                    std::fabs(out.receiverY - in.receiverY) <= near && std::fabs(out.shotX - in.shotX) <= near &&
                    std::fabs(out.shotY - in.shotY) <= near &&
                    std::fabs(out.distance - in.distance) <= (singles ? 0.0 : 1e-3);
            by = "the input's " + std::to_string(in.receiverX) + " " + std::to_string(in.receiverY) + " " +
                 std::to_string(in.shotX) + " " + std::to_string(in.shotY) + " " + std::to_string(in.distance);
        } else if (expected.kind == Kind::Spectrum) {
            right = out.receiverX == 0.0 && out.receiverY == 0.0 && out.shotX == 0.0 && out.shotY == 0.0;
            by = "no positions";
        } else {
            const double y = Y0 + (row.lines ? row.outputLines * (std::int32_t{h.EnsembleNo} - 1) : 0.0);
            right = std::fabs(out.receiverY - y) <= nearY && std::fabs(out.shotY - y) <= nearY;
            right = right && std::fabs(out.receiverX - X0 - out.distance) <= nearX &&
                    std::fabs(out.shotX - X0 - out.distance) <= nearX;
            by = "the line's y " + std::to_string(y) + ", x " + std::to_string(X0) + " + distance";
        }
        if (!right && wrong++ < 3)
            ADD_FAILURE() << "trace " << i << " (ensemble " << std::int32_t{h.EnsembleNo} << "): receiver "
                          << std::to_string(out.receiverX) << " "
                          << std::to_string(out.receiverY) << ", shot " << std::to_string(out.shotX) << " "
                          << std::to_string(out.shotY) << ", distance " << std::to_string(out.distance) << "; " << by
                          << " (sample format " << SampleFormat << ") " << said;
    }
    if (expected.kind == Kind::Padded) {
        EXPECT_EQ(kept, count) << "the input's traces among the zero traces";
    }
    fs::remove(outcome.DataFile);
    fs::remove(outcome.ParameterFile);
}

INSTANTIATE_TEST_SUITE_P(EveryLabel, StepsKeepMapPositions, ::testing::ValuesIn(Rows()), RowName);
