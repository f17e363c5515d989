#pragma once
// The window reading shared by the fk and the Walsh loaders: checks of the window, sizes,
// increments and window globals, then the traces of the window from the primary data file.

#include <functional>

class RecordFile;

// A trace or line increment in thousandths of a metre or foot: "METER" x 1000, "CM" x 10 and,
// with feetAndInches, "FOOT" x 1000 and "INCH" x 1000 / 12; other units unchanged.
float FkDistanceStep(float increment, bool feetAndInches);

struct ProfileWindowRequest {
    int FirstTrace = 0;
    int LastTrace = 0;
    int FirstSample = 0;
    int LastSample = 0;
    int TraceLimit = 0;
    int Mode = 0;
    bool FeetAndInchesConverted = true; // "FOOT" x 1000 and "INCH" x 1000/12 into the distance step
};

// TimeStep := TimeIncrement; the distance step from TraceIncrement and DistanceDimension;
// the mode-1 start-time rule; OutputSamplesPerTrace and SavedNumberOfTraces; clamping and the
// window check; NX, NT (powers of two) and the window globals; the two increments
// u / (NT * TimeStep) and u / (NX * dx). FirstTrace and FirstSample are clamped to 1 in
// Request. False (Abort set, no message) when the window cannot be loaded.
bool PrepareProfileWindow(ProfileWindowRequest& Request, float& SampleStep, float& TraceStep, float& TimeStep,
                          int& NX, int& NT, bool& Abort);

// Opens SlotFileName[1] with records of TraceRecordSize(); on failure the message "error
// during assigning inputfile " + name and Abort.
bool OpenProfileInput(RecordFile& f, bool& Abort);

// Opens SlotFileName[1] ("error during assigning inputfile " + name on failure), calls
// createArray (false: Abort, silently), then reads the window traces FirstTrace..
// FirstTrace + NX - 1: traces beyond the request or the file, and with TraceLimit 1 those
// beyond TypeCode, are zero in TraceSamples. storeTrace(k) (k = 0..NX-1, the position in the
// window) stores TraceSamples. With ShowStatus, "read trace no: " lines every 50 traces.
// True when every trace was handed over.
bool ReadProfileWindow(const ProfileWindowRequest& Request, int NX, bool ShowStatus,
                       const std::function<bool()>& createArray, const std::function<void(int k)>& storeTrace,
                       bool& Abort);

// ReadProfileWindow in the caller's hands: OpenProfileWindow opens f, writes the status line,
// calls createArray and moves to the first trace (false, Abort set, as ReadProfileWindow
// fails); then ReadProfileWindowTrace(k) for k = 0 .. NX - 1 in turn puts trace k into
// TraceSamples as ReadProfileWindow does before storeTrace(k); the caller closes f.
bool OpenProfileWindow(RecordFile& f, const ProfileWindowRequest& Request, bool ShowStatus,
                       const std::function<bool()>& createArray, bool& Abort);
void ReadProfileWindowTrace(RecordFile& f, const ProfileWindowRequest& Request, int NX, int k, bool ShowStatus);

// The raised-cosine edge taper of a loaded window of Wt traces and Ws samples: shrinks
// FkTaperTraces and FkTaperSamples to a tenth of a window that holds fewer than ten of them,
// then calls weigh(i, j, w) for trace i = 1..Wt and sample j = 1..Ws with the weight of the
// first rule that applies (time rule at either end, then the trace rule; a length of 0
// switches its rule off; 1 elsewhere).
void ApplyEdgeTaper(int Wt, int Ws, const std::function<void(int i, int j, double w)>& weigh);
