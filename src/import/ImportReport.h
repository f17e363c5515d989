#pragma once
// Small services of the import around one converted file: the report IMPORT.REP in the
// project directory, the acquisition date of a packed DOS time stamp and the widening of the
// header extent by the positions of a trace (the marker comments of COMMENT.FIL are in
// headers/MarkerComments.h).
//
// IMPORT.REP is a text file of fixed-length lines: every line is padded with blanks to
// ImportReportWidth characters and ended by CR LF; a longer text goes on in further lines. The conversion run
// starts it anew (StartImportReport) and adds one block per output file (WriteImportReport).

#include "base/RecordFile.h"

#include <cstdint>
#include <string>

inline constexpr int ImportReportWidth = 160;

// The name of the report of the project: ProjectDirectory + "/IMPORT.REP".
std::string ImportReportFileName();
// Writes `text` as lines of `width` characters: broken at blanks (a word longer than a line at
// its end), the further lines two blanks further in than the first; each padded and ended by
// CR LF. `line` holds the last line written afterwards.
void WriteImportReportText(RecordFile& report, int width, std::string& line, const std::string& text);
// Starts the report as a byte file beside IMPORT.REP, created new under a work name of its own
// (ImportReportWorkName(): "IMPORT.REP.~new-" and random characters, never a file or link
// that is there already) and writes its title line and a blank line; the older report stays until
// FinishImportReport puts the new one in its place. False, with the I/O result pending, when
// it cannot be created.
bool StartImportReport(RecordFile& report, int width);
std::string ImportReportWorkName();
// Closes a started report and renames it over IMPORT.REP. False when a write, the flush or
// the rename failed; the older report then stays as it was, the work file is gone and
// `failure` says what failed ("writing <file>: disk full"). True for a report never started.
bool FinishImportReport(RecordFile& report, std::string& failure);
// Appends the block of the current output file (header state after FinishImport):
// fileNumber is the running number of the output file (for combined files the number of
// input files combined), width the line width. `line` is the caller's text buffer and holds
// the last line written afterwards.
void WriteImportReport(RecordFile& report, int fileNumber, int width, std::string& line);

// The header's acquisition date (AcquisitionDate) from a DOS packed date and time, stamp
// bytes s0..s3 in file order: "YYYY-MM-DD HH:MM:SS".
void PackedDateTimeToText(const std::uint8_t stamp[4]);
// The same text without touching the header.
std::string PackedDateTimeText(const std::uint8_t stamp[4]);

// Widens the header's coordinates by the receiver position of CurrentTraceHeader; trace 1
// sets them (and the shot values from the shot position).
void UpdateHeaderExtentFromTrace(int traceNumber);
