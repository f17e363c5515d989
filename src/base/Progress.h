#pragma once
// The one progress channel of long operations. The processing-status window implements it;
// without a window (tests, tools) a silent reporter stands in. Long loops follow one pattern:
//
//   ProgressBegin(traceCount, 50);            // show, Max, Position 0, Step
//   CancelRequested = false;                  // when the loop honours Cancel
//   ProgressAddLine("heading"); StatusLineIndex = 1;
//   for (...) {
//       ...
//       ProgressReplaceLine(StatusLineIndex, "process trace no: 7 of 100");
//       ProgressStepIt();
//       PumpEvents();                         // lets a click on Cancel run
//       if (CancelRequested) break;
//   }
//   ProgressEnd();

#include <string>

class ProgressReporter {
public:
    virtual ~ProgressReporter() = default;
    virtual void begin(int maximum, int step) = 0;
    virtual void setPosition(int position) = 0;
    virtual void stepIt() = 0;
    virtual void clearLines() = 0;
    virtual void addLine(const std::string& text) = 0;
    // Deletes line `index` (when it exists), then adds `text` as the last line.
    virtual void replaceLine(int index, const std::string& text) = 0;
    virtual void end() = 0;
    // Lets pending window events run (a Cancel click among them).
    virtual void processEvents() = 0;
};

// Does nothing at any call: the reporter without a window, and the base of reporters that
// watch only some of the calls (they override those).
class SilentProgress : public ProgressReporter {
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

// Installs the reporter (the processing-status window at start-up); nullptr restores the silent one.
void SetProgressReporter(ProgressReporter* reporter);
ProgressReporter& Progress();

inline void ProgressBegin(int maximum, int step) { Progress().begin(maximum, step); }
inline void ProgressSetPosition(int position) { Progress().setPosition(position); }
inline void ProgressStepIt() { Progress().stepIt(); }
inline void ProgressClearLines() { Progress().clearLines(); }
inline void ProgressAddLine(const std::string& text) { Progress().addLine(text); }
inline void ProgressReplaceLine(int index, const std::string& text) { Progress().replaceLine(index, text); }
inline void ProgressEnd() { Progress().end(); }
inline void PumpEvents() { Progress().processEvents(); }

// Zero-based memo line that the running operation rewrites with its progress text.
inline int StatusLineIndex = 0;

// True while a processing step runs. The events a step lets run come only through this
// channel; window commands that would start other file work meanwhile refuse
// (RefusedWhileStepRuns).
inline bool StepRunning = false;

// Sets StepRunning for one scope and puts the value before it back (a step that runs a
// sub-sequence of steps sets it again inside).
class StepRunningScope {
public:
    StepRunningScope() : before_(StepRunning) { StepRunning = true; }
    ~StepRunningScope() { StepRunning = before_; }
    StepRunningScope(const StepRunningScope&) = delete;
    StepRunningScope& operator=(const StepRunningScope&) = delete;

private:
    bool before_;
};

// For window commands that start file work: while a step runs, the notice "a processing step
// is running - please wait until it has finished" and true (the command does nothing).
bool RefusedWhileStepRuns();
