#pragma once
// Three whole-file header operations: ensembles of three-component recordings, the transfer
// of marked trace headers from a second profile, and the file header's geometry taken from
// the trace headers. The caller has read the data file's header (the transfer reads both
// headers itself). Failed is set on every failure, which is reported; a rewrite that fails
// leaves the data file exactly as it was.

#include <cstdint>
#include <string>

// Groups traces 1-3, 4-6, ... into ensembles 1, 2, ... and gives each group the mean of its
// CMP x values, leaving out values from 45 below to 2 above a multiple of 90 (unless all three
// are such). A last group of one or two traces is kept unchanged. Warns "sorting not correct"
// after the rewrite when a trace's field record number is not its place (1, 2, 3) in its group.
void SetThreeComponentEnsembles(const std::string& FileName, bool& Failed);

// Every marked trace of FileName takes the header of the next marked trace of SecondFile,
// keeping its own trace number, sample count, time delay and gain; its samples stay. A marked
// trace for which SecondFile holds no further marked trace keeps its own header.
void AssignSecondProfileMarkerHeaders(const std::string& FileName, const std::string& SecondFile, bool& Failed);

// Start and end coordinates, shot position and trace increment of the file header from the
// receiver and shot positions of the trace headers; the header is written to
// SecondParameterFilePath. Refused with a message when the data file cannot be opened, and
// when the header would be one the program cannot load: no trace read, or a trace increment of
// 0 (the coordinate the data type reads holds no positions, or one trace); then nothing is
// written and the header state stays as it was (the rule of FileHeaderLineFromTraces).
void UpdateFileHeaderFromTraceHeaders(const std::string& FileName, bool& Failed);
