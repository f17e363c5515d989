#pragma once
// Sort numbers of the traces of a data file from their geometry: shot, receiver, CMP bin and
// offset class, each numbered from 1 in increasing position along the spread, so that the
// traces of one gather can be collected and ordered. The geometry and the numbers are
// program-wide; the trace-header window owns them.

#include <array>
#include <string>
#include <vector>

// Geometry of every trace, entry i for trace i (1..NumberOfTraces; entry 0 unused). Distance
// is the trace header's distance, used as the trace's offset.
struct TraceGeometryArraysType {
    std::vector<double> ShotX, ShotY, ReceiverX, ReceiverY, CMPX, CMPY, Distance;
    // n + 1 zero entries in every array.
    void resize(int n);
};
inline TraceGeometryArraysType TraceGeometryArrays;

// The four numbers of every trace (entry i for trace i; 0 = not numbered) with, per key, the
// count (highest number given) and the current number (where a gather display starts).
struct SortNumberTableType {
    std::vector<int> Shot, Receiver, Cmp, Offset;
    int ShotCount = 0, ShotCurrent = 0, ReceiverCount = 0, ReceiverCurrent = 0;
    int CmpCount = 0, CmpCurrent = 0, OffsetCount = 0, OffsetCurrent = 0;
};
inline SortNumberTableType SortNumberTable;

// The traces of one gather, row by row (rows 1..Rows; entry 0 unused): trace number (1-based)
// and its four sort numbers.
struct GatherTableType {
    std::vector<int> Trace, Shot, Receiver, Cmp, Offset;
    int Rows = 0;
};

// Numbers the first NumberOfTraces traces of TraceGeometryArrays. Shots (and CMPs) are
// numbered along y when their y extent is larger than their x extent, else along x; receivers
// by their own extents. Each pass takes, per key, the not yet numbered trace with the smallest
// coordinate along the layout (the last of equal ones) as reference and gives the next number
// to every unnumbered trace with exactly the reference's shot (receiver) position, a CMP within
// CmpTolerance of the reference's, or a distance within OffsetTolerance of the reference's.
// Progress goes to the processing-status window every 500, 200 or 50 passes (up to 1000,
// 10000, more traces), where Cancel stops the passes and keeps the numbers given. While the
// passes run, StepRunning is set (commands that would start file work refuse). The current
// numbers become 1 and the counts the highest numbers given. With WriteIndexFile and no
// Cancel, the index file is written (WriteCmpSortIndexFile). Result is always false.
void AssignCmpSortNumbers(bool& Result, bool WriteIndexFile, int& CurrentShot, int& ShotCount, int& CurrentCmp,
                          int& CmpCount, int& CurrentReceiver, int& ReceiverCount, int& CurrentOffset,
                          int& OffsetCount, std::vector<int>& Shot, std::vector<int>& Receiver, std::vector<int>& Cmp,
                          std::vector<int>& Offset, const std::string& IndexFileName,
                          std::array<unsigned char, 20>& Buffer, int& Written);

// Writes the CMP sort index file: int32 n, then per trace its number and its shot, receiver,
// CMP and offset numbers (little-endian, 4 + 20 n bytes), written beside and renamed. With
// "check disk space" and less than 20 n + 1000 free bytes: "not enough space on disk for
// saving index file " and nothing is written. Written := n after success, 0 otherwise.
void WriteCmpSortIndexFile(const std::string& FileName, std::array<unsigned char, 20>& Buffer, int& Written,
                           const std::vector<int>& Shot, const std::vector<int>& Receiver, const std::vector<int>& Cmp,
                           const std::vector<int>& Offset);

// The traces 1..n for which one of the chosen keys (tested CMP, receiver, shot, offset) equals
// Wanted, in trace order.
void SelectTracesByKeyNumber(int& Wanted, int& Rows, int n, const std::vector<int>& Shot,
                             const std::vector<int>& Receiver, const std::vector<int>& Cmp,
                             const std::vector<int>& Offset, bool ByCmp, bool ByReceiver, bool ByShot, bool ByOffset,
                             GatherTableType& Gather);

// Orders the rows 1..Rows ascending: by CMP or by shot on the receiver number, else by
// receiver on the shot number, else by offset on the CMP number; no flag: nothing. Rows with
// equal keys keep their order.
void SortTracesByKey(int& Rows, bool ByCmp, bool ByReceiver, bool ByShot, bool ByOffset, GatherTableType& Gather);

// What FillSortNumbersFromTraceHeaders found.
enum class HeaderSortNumbers { Filled, NoNumbers, Unreadable };

// The sort numbers a data file carries in its own trace headers: the CMP number in the first,
// the shot number in the second and the receiver number in the third of the three integers
// after the ensemble number. DataFile's header is the current one. TraceGeometryArrays takes
// the shot, receiver and CMP coordinates and the distance of every trace, SortNumberTable the
// three numbers and an offset class from the distances (each class the distances within
// OffsetTolerance of its smallest, numbered from the smallest distance up); the counts are the
// highest numbers, the current numbers 1. The file's numbers of a key are given anew from 1
// in their own order (a number below 1 is "not numbered"), so a count never exceeds the traces.
// NoNumbers (tables emptied) when no trace carries a CMP, shot or receiver number above 0;
// Unreadable (tables emptied) when the file cannot be opened.
HeaderSortNumbers FillSortNumbersFromTraceHeaders(const std::string& DataFile);

void resetCmpSortingState();
