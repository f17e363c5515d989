#pragma once
// The inline steps of the file-step runner that change the trace spacing or shift the lines of
// a 3D file: "markerinterpol" (between distance markers to a constant trace increment; the
// picks are not handed over), "traceincr-resampling" (a profile to a new trace increment), "Traceinterpol-3DFile"
// (every line to a fixed number of traces), "Shift-3DFile" (lines shifted by zero traces) and
// "shift_3D-cuts" (lines shifted by the distances of Shift3DCutTable). Resampling picks or repeats
// whole input traces; amplitudes are not interpolated.

#include <array>
#include <cstdint>
#include <string>

class EditRun;

// One line range of the 3D view's cut shifts: lines FirstLine..LastLine (every second one from
// FirstLine unless AllLines = 1) are shifted by Shift (a distance along the line).
struct CutShiftEntry {
    int FirstLine = 0;
    int LastLine = 0;
    double Shift = 0.0;
    int AllLines = 0;
};
// The cut shifts of the 3D view (entries 1..100 edited there; "shift_3D-cuts" reads 0..100);
// all zero until the view fills them.
inline std::array<CutShiftEntry, 101> Shift3DCutTable{};

bool IsResamplingLabel(const std::string& Label);

// The places of these steps in the common preparation of the inline steps (Traces is the
// input's count). First: "traceincr-resampling" (the new trace increment, one segment over the
// whole profile and its output count), "Traceinterpol-3DFile" (a control point at the first
// trace of every line, read from the input) and "Shift-3DFile" (type code and shift in traces).
void PrepareResamplingLists(const std::string& Label, EditRun& Run, int Traces);
// With the edit list, before it is sorted and cleared of repeated traces: "markerinterpol"
// appends control points at the last trace (Round(p6) 1 or 3) and at trace 1 (2 or 3).
void CompleteMarkerList(int Traces);
// After the edit list is sorted: "markerinterpol" and "Traceinterpol-3DFile" take p4 as the
// trace increment and the output count of the first segment; "markerinterpol" also the counts
// its control points predict.
void PrepareResamplingSegments(const std::string& Label, EditRun& Run);

// After the preparation: the traces "markerinterpol", "Traceinterpol-3DFile" and
// "traceincr-resampling" will write at most, from their segments, and "Shift-3DFile" with the
// zero traces of its shifted lines (read from the input); -1 for the other labels.
double ResamplingOutputTraces(const std::string& Label, EditRun& Run, int Traces);
// The refusal of such an output of records of RecordBytes beyond the trace limit or the free disk
// space (StepOutputSizeRefusal, naming p5 where the segments or the shift take it, else p4);
// empty when it fits. The step refuses it before its output is begun.
std::string ResamplingOutputSizeRefusal(const std::string& Label, EditRun& Run, int Traces, std::int64_t RecordBytes);

// After the loop, before the output header is written: "markerinterpol" with Round(p7) = 1 puts
// the profile start at its end minus the new length.
void FinishResampling(const std::string& Label);
// After the output header: "markerinterpol" warns when the output count differs from the count
// the total of the marker increments gives.
void WarnResamplingCount(const std::string& Label, const EditRun& Run);
