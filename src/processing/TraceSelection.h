#pragma once
// Operations on the program-wide TraceSelectionList (SelectedTraces, SelectedValues,
// SelectedValues2 and the range arrays, entries 1..32000, count SelectedTraceCount): clearing,
// filling a regular run of traces, sorting, value range, removing and separating repeated
// trace numbers, and reading an edit-value file. A trace number <= 0 stands for no trace in
// the sort and duplicate rules. Entries above the count keep what they held unless an
// operation says otherwise.

#include <string>

// SelectedTraceCount := 0 and arrays 1, 4, 5, 6, 7, 8 and 9 := 0 in all 32000 entries (the
// display gain positions and the analysis-window array are not touched).
void ClearTraceSelection();

// Appends the traces of the distance range From..To (dx = TraceIncrement, x0 =
// ProfileStartPosition): first := Round((From - x0) / dx) + 1, last := Round((To - x0) / dx)
// + 1, step := Round(Step / dx) (at least 1), offset := Round(Offset / dx) + 1 (at least 1);
// for t = first, first + step, ... while t <= last and the list holds fewer than 32000:
// SelectedTraces := t, SelectedValues := t + offset. Reset empties the list first. Round is to
// the nearest integer with halves to even. Nothing is appended while dx is not positive.
void SelectTraceRange(bool Reset, float From, float To, float Step, float Offset);

// Sorts entries 1..count by SelectedTraces, SelectedValues and SelectedValues2 moving along,
// into exactly the order of the exchange sort: for i = 1..count - 1 and j = i + 1..count,
// entries i and j are exchanged when T[j] < T[i] and both are > 0. Entries <= 0 keep their
// places; the positive ones come in ascending order into the other places, equal trace numbers
// in the order the exchanges leave them (which is not their first order: 2a, 2b, 1 becomes 1,
// 2b, 2a). Worked out in O(count log count) without making the exchanges.
void SortTraceSelection();

// The exchange sort itself, quadratic in the count: the same result as SortTraceSelection.
void SortTraceSelectionByExchanges();
// Set, SortTraceSelection makes the exchanges (SortTraceSelectionByExchanges), so that the
// benchmarks and tests can run a step with either and compare what it writes.
inline bool TraceSelectionByExchanges = false;

// The extreme SelectedValues[1..count]; with count 0 Min = 1e20 and Max = -1e20.
void SelectedValueRange(float& Min, float& Max);

// Removes every entry whose trace number (non-zero) repeats that of the entry kept before it,
// moving the later entries down (all three arrays); the freed entries up to the old count are
// set to 0 and the count shrinks by the number removed. On a sorted list this keeps the first
// of every run of equal trace numbers.
void RemoveDuplicateTraceSelection();

// One pass over i = 2..count: when T[i] = T[i - 1] and T[i] <> 0, T[i] := T[i] + 1 (5, 5, 5
// becomes 5, 6, 5).
void SeparateEqualTraceNumbers();

// Reads the edit-value file FileName into the list by ProcessingLabel (one entry per line, at
// most 32000; one or two numbers per line separated by blanks or tabs; a missing number
// leaves that column of the entry as it was, a field that is no number gives 0):
// - "manual gain (y)", "manual gain (x)", "static correction", "correct for 2 layers",
//   "muting", "fk filter", "fk filter-lineparts": first number to SelectedValues2, second to
//   SelectedValues; SelectedTraces := the sample at that time for "manual gain (y)",
//   Round((first - StartTime) / TimeIncrement) + 1, and the trace at that profile position
//   for the others,
//   Round((first - ProfileStartPosition) / TraceIncrement) + 1 (0 while the increment is
//   not positive);
// - "markerinterpol", "reverse polarity", "set to zero", "remove", "move", "interpolate",
//   "insert zero traces", "split file", "extract", "swap 2 timeblocks", "replace", "insert
//   profile", "mix profile": first number (an integer) to SelectedTraces, second to
//   SelectedValues;
// - any other label: nothing is read and the list is unchanged.
// 32000 entries read give the warning "max. number 32000 of edit values reached". For
// "manual gain (y)" ManualGainFileName := the file's name without folder, upper case (20
// characters), and the step's TypeCode := 1. An empty name does nothing and gives true. A
// file that cannot be read is reported once ("error during reading file " + name), leaves the
// count 0 for both label groups and gives false, so that the step aborts.
bool ReadStaticCorrectionFile(const std::string& FileName);
