#include "base/Progress.h"

#include "platform/MessageDialogs.h"

namespace {
class SilentProgress final : public ProgressReporter {
public:
    void begin(int, int) override {}
    void setPosition(int) override {}
    void stepIt() override {}
    void clearLines() override {}
    void addLine(const std::string&) override {}
    void replaceLine(int, const std::string&) override {}
    void end() override {}
    void processEvents() override {}
};

SilentProgress silent;
ProgressReporter* current = &silent;
} // namespace

void SetProgressReporter(ProgressReporter* reporter) { current = reporter ? reporter : &silent; }
ProgressReporter& Progress() { return *current; }

bool RefusedWhileStepRuns()
{
    if (!StepRunning) return false;
    ShowNotice("a processing step is running - please wait until it has finished");
    return true;
}
