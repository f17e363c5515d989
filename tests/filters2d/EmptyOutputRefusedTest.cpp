// A step whose parameters or input give no trace to write is refused before anything is
// written, naming the parameter or the missing input: the earlier output pair stays as it was.

#include "filters2d/TopographyCorrection3D.h"
#include "filters2d/TraceSpacingSteps.h"
#include "processing/FileStepDispatcher.h"
#include "processing/InlineEditSteps.h"

#include "StepTestSupport.h"
#include "support/TempDir.h"
#include "base/ProfileCoordinates.h"

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

class EmptyOutputRefusedTest : public StepFileTest {
protected:
    // 6 traces of 8 samples along X; trace i at distance i - 1, its receiver and shot at x
    // (0 with zeroCoordinates), elevations rising by 1 m a trace.
    void writeProfile(bool zeroCoordinates)
    {
        TimeIncrement = 1.0f;
        StartTime = 0.0;
        TraceIncrement = 1.0f;
        ProfileDirection = "X";
        ProfileConstantAxis = "Y";
        ProfileStartPosition = 0.0;
        ProfileEndPosition = 5.0;
        SetProfileDirectionRange(0.0, 5.0);
        SetProfileConstantRange(0.0, 0.0);
        WriteTestDataFile(data, 3, 6, 8, [zeroCoordinates](int i, TraceHeader& h, float* s) {
            h.Distance = i - 1;
            h.ReceiverX = h.ShotX = zeroCoordinates ? 0.0 : i - 1.0;
            h.ReceiverZ = h.ShotZ = i;
            for (int k = 1; k <= 8; ++k) s[k] = static_cast<float>(100 * i + k);
        });
        readHeader(header);
        SecondParameterFilePath = header;
        SlotFileName[1] = data;
    }
};

} // namespace

TEST_F(EmptyOutputRefusedTest, NoTraceToWriteIsRefusedNamingWhy)
{
    struct Case {
        const char* name;
        bool zeroCoordinates;
        std::function<bool()> run; // true when the step reported success
        std::string named;         // what the message names
    };
    const auto equidistant = [](float increment, float first, float last) {
        return [=] {
            bool error = false;
            StepParameterCells cells{0, 0, 0, 0, increment, first, last, 0.0f};
            MakeEquidistantTraces(error, "make equidist.traces", cells);
            return !error;
        };
    };
    // An edit-list step run with an empty list.
    const auto withoutEditList = [](const char* label) {
        return [label] {
            SelectedTraceCount = 0;
            CurrentStepParameters = StepParameters{};
            ProcessingLabel = label;
            bool error = false, abort = false, handled = false;
            RunFileProcessingStep(error, abort, handled, false, true);
            return handled && !error && !abort;
        };
    };
    // The 3D topography correction projected onto the profile, made equidistant or not.
    const auto projectedTopography = [](bool makeEquidistant) {
        return [makeEquidistant] {
            CurrentStepParameters.x1 = 1;
            CurrentStepParameters.x2 = makeEquidistant ? 1 : 0;
            StepParameterCells cells{1, 1, 0, 0, 0, 0, 0, 0.1f};
            bool error = false;
            CorrectTopography3D(error, "correct 3Dtopography", cells);
            return !error;
        };
    };
    const Case cases[] = {
        {"equidistant traces, increment 0", false, equidistant(0.0f, 0.0f, 5.0f),
         "trace increment 0 is not above 0 - processing step make equidist.traces not possible"},
        {"equidistant traces, increment -1", false, equidistant(-1.0f, 0.0f, 5.0f), "trace increment -1 is not above 0"},
        {"equidistant traces, last before first", false, equidistant(1.0f, 5.0f, 2.0f),
         "last position 2 lies before the first position 5 - processing step make equidist.traces not possible"},
        {"extract without an edit list", false,
         withoutEditList("extract"),
         "extract: no edit list of traces to keep"},
        {"manual gain (x) without an edit list", false,
         withoutEditList("manual gain (x)"),
         "manual gain (x): no edit list of trace gains"},
        {"3D topography without header coordinates, projected and equidistant", true, projectedTopography(true),
         "have no distinct coordinates - processing step correct 3Dtopography cannot make them equidistant"},
        // Projected alone, the traces would all get the profile's start as their distance.
        {"3D topography without header coordinates, projected", true, projectedTopography(false),
         "have no distinct coordinates - processing step correct 3Dtopography cannot project them"},
    };
    const std::string out = procFile("LINE.01T"), outHeader = procFile("LINE.01R");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(out, std::ios::binary) << "earlier data";
        std::ofstream(outHeader, std::ios::binary) << "earlier header";
        writeProfile(c.zeroCoordinates);
        pointStepAt(out);
        Dialogs().reset();
        EXPECT_FALSE(c.run());
        ASSERT_EQ(Dialogs().texts().size(), 1u) << testing::PrintToString(Dialogs().texts());
        EXPECT_NE(Dialogs().texts()[0].find(c.named), std::string::npos) << Dialogs().texts()[0];
        EXPECT_EQ(ReadWholeFile(out), "earlier data");
        EXPECT_EQ(ReadWholeFile(outHeader), "earlier header");
    }
}
