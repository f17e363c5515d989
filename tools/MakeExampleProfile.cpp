// Writes the example profile shipped with the program: the data file pair
// examples/LINE1.00T and examples/LINE1.00R (or the data file named as the argument). With
// --seismic first, the same samples as a seismic shot: 48 traces of 250 µs samples.

#include "state/PlotSettings.h"
#include "display/SyntheticProfile.h"
#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    // An option is never taken for a file name: --help (or -h) prints the usage, any other one
    // is refused with it.
    const char* program = argv[0];
    const bool seismic = argc > 1 && std::string(argv[1]) == "--seismic";
    if (seismic) {
        --argc;
        ++argv;
    }
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc > 2 || first.starts_with('-')) {
        const bool help = argc == 2 && (first == "--help" || first == "-h");
        std::fprintf(help ? stdout : stderr, "usage: %s [--seismic] [DATA_FILE]\n"
                                             "writes the example profile (examples/LINE1.00T and its header);\n"
                                             "--seismic: the same samples as a shot of 48 traces of 250 µs samples\n",
                     program);
        return help ? 0 : 2;
    }
    const std::string dataFile = argc > 1 ? first : "examples/LINE1.00T";
    // Messages go to the terminal: this program has no windows.
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons buttons) {
        std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
        return buttons & mbOK ? mbOK : mbAbort;
    });
    // Display settings stored in the header: colour image, amplitudes of +-3400 over the
    // whole colour scale.
    ResetPlotOptionDefaults();
    PlotScale = 0.6f;
    AmplitudeZeroLevel = 0.0f;
    WiggleScale = 0.004f;
    WiggleClip = 100;
    SyntheticProfile layout = ExampleProfileLayout();
    if (seismic) {
        layout.Traces = 48;
        layout.TraceIncrement = 2.0f;
        layout.TimeIncrement = 250.0f;
        layout.TimeDimension = "\xB5s"; // the program's single-byte text
    }
    if (!WriteSyntheticProfile(dataFile, layout, ExampleProfileSample)) {
        std::fprintf(stderr, "%s was not written\n", dataFile.c_str());
        return 1;
    }
    std::printf("%s written\n", dataFile.c_str());
    return 0;
}
