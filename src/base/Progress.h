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
