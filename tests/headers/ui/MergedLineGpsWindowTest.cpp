// The trace-header window's "PulseEkko-GPS" on a merged line of 1,246 traces whose GPS file
// names traces 1 - 464 and then 1 - 782 again, followed by "UTM-conversion" and "calculate
// distancies": the second run is taken as traces 465 - 1246 and the window says so; every
// trace ends on the line through the fixes in file order, with the distance summed along them,
// kept in the new record format and in the old one (whose single floats hold a northing to
// 0.5 m). A GPS file whose runs do not add up to the traces is refused and changes nothing.
// The expected positions and distances are the fixture's own projection and hand sum.

#include "TabellaTestSupport.h"

#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "state/HeaderFile.h"
#include "support/MergedGpsLine.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

namespace m = merged_gps_line;

class MergedLineGpsWindowTest : public TabellaTest {
protected:
    void writeLine(int format)
    {
        DataType = 0;
        DistanceDimension = "METER";
        XStart = 0, XEnd = 311.25, YStart = YEnd = 0;
        TraceIncrement = 0.25f;
        writeTraces(m::Traces, [](int i, TraceHeader& h) { h.Distance = 0.25 * (i - 1); }, format);
    }

    std::string gpsFile(const std::string& text)
    {
        std::filesystem::create_directories(dir.file("ASCII"));
        const std::string G = dir.file("ASCII/MERGED.GPS");
        std::ofstream(G, std::ios::binary) << text;
        return G;
    }
};

TEST_F(MergedLineGpsWindowTest, TheSecondRunIsTheSecondRecordingOfTheLine)
{
    const m::Expected e = m::Expect();
    for (const int format : {3, 0}) {
        SCOPED_TRACE(format == 3 ? "new 16 bit integer" : "old 16 bit integer");
        writeLine(format);
        const std::string G = gpsFile(m::GpsText());
        Dialogs().reset();
        Dialogs().queueFileChoice({G});
        runWindow("PulseEkko-GPS");
        runWindow("UTM-conversion");
        runWindow("calculate distancies");
        // An old format asks first whether its single floats may round the positions.
        const std::vector<std::string> said = messages();
        const std::string restart =
            "the trace numbers of " + G + " start again after trace 464: taken as traces 465 - 1246 of the merged line";
        EXPECT_NE(std::find(said.begin(), said.end(), restart), said.end()) << testing::PrintToString(said);
        ParameterFilePath = DataFilePairRule(data);
        ReadParameterFile(1, 1, 0);
        const double near = format == 0 ? 0.5 : 1e-3;
        const m::Mismatch off = m::Compare(e, near, [&](int i) {
            const TraceHeader h = ReadTestTrace(data, i);
            return std::array<double, 3>{h.ReceiverX, h.ReceiverY, h.Distance};
        });
        EXPECT_EQ(off.positions, 0);
        // The old format sums the distances along the positions as it holds them (said).
        if (format == 3) {
            EXPECT_EQ(off.distances, 0);
        }
        EXPECT_LT(off.largestStep, 5.0);
    }
}

TEST_F(MergedLineGpsWindowTest, RunsThatDoNotAddUpToTheTracesAreRefused)
{
    writeLine(3);
    // The second run ends at trace 700: 464 + 700 traces for the 1,246 of the line.
    std::string text = m::GpsText();
    text.erase(text.find("Trace #701 at"));
    const std::string G = gpsFile(text);
    const std::vector<unsigned char> before = FileBytes(data);
    Dialogs().reset();
    Dialogs().queueFileChoice({G});
    runWindow("PulseEkko-GPS");
    EXPECT_EQ(messages(), std::vector<std::string>{"the trace numbers of " + G +
                                                   " start again after trace 464 - its runs end at traces 464 and 700: "
                                                   "1164 traces, the profile has 1246, so they are no recordings of one "
                                                   "merged line - no position written, the trace headers of " +
                                                   data + " are left as they were"});
    EXPECT_EQ(FileBytes(data), before);
}

} // namespace
