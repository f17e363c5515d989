// Writes a small synthetic 3D data set into a project folder, for trying the 3D window:
// ROHDATA/CUBE3D.DAT and CUBE3D.PAR, 60 traces x 40 lines x 200 samples over a dipping plane
// and two point objects.
//
//     MakeExampleVolume PROJECT_FOLDER [TRACES LINES SAMPLES]

#include "platform/AnsiText.h"
#include "platform/MessageDialogs.h"
#include "views3d/ExampleVolume.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    // An option is never taken for a folder name: --help (or -h) prints the usage, any other
    // one is refused with it.
    const std::string first = argc > 1 ? argv[1] : "";
    if ((argc != 2 && argc != 5) || first.starts_with('-')) {
        const bool help = argc == 2 && (first == "--help" || first == "-h");
        std::fprintf(help ? stdout : stderr, "usage: %s PROJECT_FOLDER [TRACES LINES SAMPLES]\n", argv[0]);
        return help ? 0 : 2;
    }
    ExampleVolumeLayout layout;
    if (argc == 5) {
        layout.Traces = std::atoi(argv[2]);
        layout.Lines = std::atoi(argv[3]);
        layout.Samples = std::atoi(argv[4]);
        if (layout.Traces < 1 || layout.Lines < 1 || layout.Samples < 1 || layout.Samples > 65000 ||
            layout.Traces > 100000 || layout.Lines > 100000 ||
            static_cast<long long>(layout.Traces) * layout.Lines > 2000000000LL) {
            std::fprintf(stderr, "traces and lines 1..100000 (at most 2e9 traces in all), samples 1..65000\n");
            return 2;
        }
    }
    // Messages go to the terminal: this program has no windows.
    SetMessageResponder([](MessageKind, const std::string& text, MessageButtons buttons) {
        std::fprintf(stderr, "%s\n", AnsiToUtf8(text).c_str());
        return buttons & mbOK ? mbOK : mbAbort;
    });
    std::string dataFile;
    if (!WriteExampleVolume(argv[1], layout, dataFile)) {
        std::fprintf(stderr, "%s was not written\n", dataFile.c_str());
        return 1;
    }
    std::printf("%s written: %d traces x %d lines x %d samples\n", dataFile.c_str(), layout.Traces, layout.Lines,
                layout.Samples);
    return 0;
}
