// The trace-header window's "ASCII-file/interpol." with a surveyor's file of every tenth trace
// of a line of 164 traces, one point (trace 81) typed 0 0 among map positions: the file places
// it as it gives it and the traces between it and the points next to it are interpolated toward
// it; the window says so, naming the data file, in the new record format and in the old one.

#include "TabellaTestSupport.h"

#include "headers/TraceHeaderUpdates.h"
#include "headers/ui/TraceHeaderForm.h"
#include "state/HeaderFile.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>
#include <fstream>

namespace {

class GeometryFileOriginWindowTest : public TabellaTest {};

TEST_F(GeometryFileOriginWindowTest, APointTypedZeroZeroIsPlacedAndSaid)
{
    for (const int format : {3, 0}) {
        SCOPED_TRACE(format == 3 ? "new 16 bit integer" : "old 16 bit integer");
        DataType = 0;
        DistanceDimension = "METER";
        XStart = 0, XEnd = 16.3, YStart = YEnd = 0;
        TraceIncrement = 0.1f;
        writeTraces(164, [](int i, TraceHeader& h) { h.Distance = 0.1 * (i - 1); }, format);
        std::filesystem::create_directories(dir.file("ASCII"));
        const std::string G = dir.file("ASCII/SURVEY.DST");
        {
            std::ofstream out(G, std::ios::binary);
            for (int t = 1; t <= 164; t += 10) {
                const double x = t == 81 ? 0 : 512345.67 + 0.06 * (t - 1), y = t == 81 ? 0 : 5140123.45 + 0.08 * (t - 1);
                char line[160];
                std::snprintf(line, sizeof line, "%d %.2f %.2f %.2f %.2f %.2f\r\n", t, 0.1 * (t - 1), x, y, x, y);
                out << line;
            }
        }
        Dialogs().reset();
        Dialogs().queueFileChoice({G});
        TraceHeaderFormFile = data;
        {
            TTraceHeaderForm window;
            window.FormShow();
            window.TypeEdit->setEditText("ASCII-file/interpol.");
            window.ActualizeButtonClick();
        }
        const std::vector<std::string> said = messages();
        // An old format asks first whether its single floats may round the positions.
        const std::string placed = data + ": " + G +
                                   " places trace 81 at 0/0 (shot and receiver) among positions far from it - written "
                                   "as the file gives it, and traces 72-80 and 82-90 interpolated toward it";
        EXPECT_NE(std::find(said.begin(), said.end(), placed), said.end()) << testing::PrintToString(said);
        EXPECT_EQ(said.size(), format == 0 ? 2u : 1u) << testing::PrintToString(said);
        // As the file gives it: trace 81 at 0/0, trace 76 halfway between trace 71 and it.
        EXPECT_EQ(double{ReadTestTrace(data, 81).ReceiverX}, 0.0);
        EXPECT_NEAR(ReadTestTrace(data, 76).ReceiverX, (512345.67 + 0.06 * 70) / 2, format == 0 ? 0.5 : 1e-6);
    }
}

} // namespace
