#pragma once
// Whole-profile arrays of the fk and Walsh steps and the 2D fk transforms. A step loads a
// window of the primary data file (SlotFileName[1], header in the header variables) into
// ProfileArray2D, which the loader transforms into the fk domain; the step works on the
// spectrum and transforms it back with InverseTransformFk2D.
//
// fk form (1-based, as the steps index it): rows r = 1..NT, columns 1..2*NX. Before the
// forward transform row r is sample r of the window and columns 2k-1, 2k hold the real and
// imaginary part of trace k; after it row r is frequency index r-1 and column pair k is
// wavenumber index k-1 (indices above N/2 stand for m-N). Both axes use the +i kernel of
// ComplexFFT and 1/sqrt(N), so the transform is unitary apart from the zero frequency and
// the wavenumber Nyquist, which the forward transform sets to 0.
//
// Status lines go to line StatusLineIndex of the progress channel. Abort is cleared at entry
// and set on failure; the transforms also set it when Cancel was pressed (CancelRequested)
// and stop at their next poll.

#include "base/Transforms.h"

#include <atomic>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A block for the values of a large array, released with std::free; null when the memory is
// not available. It starts on a cache line; a block of 2 MiB or more starts on a 2 MiB
// boundary and asks the system for huge pages, which it touches for the first time with a
// 512th of the page faults (and walks with fewer address-translation misses).
void* AllocateArrayValues(std::size_t bytes);
// values[0 .. count - 1] := 0, a part per item on the worker threads: a fresh block takes its
// pages from the system side by side, not on the calling thread alone.
void ClearValues(float* values, std::size_t count);

// One block of 32-bit floats, Rows x Columns, row after row. The block starts on a 64-byte
// boundary, and so does every row of 16 columns or a multiple of them, so that FFTW's vector
// code transforms the rows of the fk form where they are.
class ProfileArray {
public:
    ProfileArray() = default;
    ProfileArray(const ProfileArray& other);
    ProfileArray& operator=(const ProfileArray& other);
    ProfileArray(ProfileArray&&) = default;
    ProfileArray& operator=(ProfileArray&&) = default;
    // Fresh bounds, every element 0. False (and no array) when the memory is not available.
    bool create(int rows, int columns);
    // The same with elements left as they come, for a caller that writes every one of them.
    bool createForOverwrite(int rows, int columns);
    // create for a buffer that the calling thread fills while the worker threads work:
    // cleared by ClearValues, so that the calling thread finds its pages taken.
    bool createTouched(int rows, int columns);
    void release();
    int rows() const { return rows_; }
    int columns() const { return columns_; }
    float* data() { return values_.get(); }
    const float* data() const { return values_.get(); }
    // fk form, 1-based row and column.
    float& operator()(int row, int column) { return values_[index(row - 1, column - 1)]; }
    float operator()(int row, int column) const { return values_[index(row - 1, column - 1)]; }
    // 0-based element (Walsh form: first index the row).
    float& at(int first, int second) { return values_[index(first, second)]; }
    float at(int first, int second) const { return values_[index(first, second)]; }
    // Counts every create and release over the program's run: a step that finds the number it
    // noted knows that the array still holds what it left.
    std::uint64_t generation() const { return generation_; }

private:
    std::size_t index(int r, int c) const
    {
        return static_cast<std::size_t>(r) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(c);
    }
    struct AlignedRelease {
        void operator()(float* values) const;
    };
    using Values = std::unique_ptr<float[], AlignedRelease>;
    // Elements left as they come; throws std::bad_alloc.
    static Values allocate(std::size_t count);
    int rows_ = 0;
    int columns_ = 0;
    Values values_;
    // Arrays are made on worker threads too (the buffers of side-by-side lines).
    inline static std::atomic<std::uint64_t> nextGeneration_{0};
    std::uint64_t generation_ = 0;
};

inline ProfileArray ProfileArray2D;

// The window of the last load (first and last trace and sample of the array, the last ones
// those of the padded size, possibly beyond the file).
inline int WindowFirstTrace = 0;
inline int WindowLastTrace = 0;
inline int WindowFirstSample = 0;
inline int WindowLastSample = 0;

// What "fk spectrum" left in ProfileArray2D for "fk filter": the array's generation, its
// size, the window of the profile (full-width numbers) and the files (the profile and its
// header, the amplitude image written). Valid until the next fk spectrum or fk filter.
struct FkSpectrumRecord {
    bool Valid = false;
    std::uint64_t ArrayGeneration = 0;
    int NX = 0, NT = 0;
    int FirstTrace = 0, LastTrace = 0, FirstSample = 0, LastSample = 0;
    std::string SourceData, SourceHeader, ImageData;
};
inline FkSpectrumRecord FkSpectrumLeft;

// Taper switch of the fk loads; nothing sets it.
inline bool FkTaperSwitch = false;

// Taper lengths in traces and in samples: 10 at start; a load with a short window shrinks
// them for all later loads. Never reset while the program runs.
inline int FkTaperTraces = 10;
inline int FkTaperSamples = 10;

// The largest accepted size of each axis of the fk array.
inline constexpr int MaxFkLineLength = 32768;

// Loads traces FirstTrace..LastTrace and samples FirstSample..LastSample, padded to powers of
// two NX and NT, into ProfileArray2D (fk form) and transforms it forward.
//   Mode 0: FrequencyIncrement in thousandths of the inverse time unit and
//           WavenumberIncrement in cycles per thousand distance units (metre, foot);
//   Mode 1: cycles per time unit and per metre or foot; StartTime must be 0;
//   Mode 10: every element of the padded window is 1000 + 0i, no taper and no transform.
// TraceLimit 1: window traces after the first CurrentStepParameters.TypeCode are zero.
// Taper: raised-cosine edges (FkTaperTraces, FkTaperSamples). MaxAmplitude: largest
// modulus of the spectrum (untouched in mode 10 and on failure). TimeStep := TimeIncrement.
// HalfSpectrum (not in mode 10): only the column pairs of wavenumbers 0 .. NX/2 are made, the
// others are left undefined, for a step that transforms back with
// InverseTransformHermitianFk2D. RowsOnly (with HalfSpectrum): only the rows are transformed
// (MaxAmplitude stays 0), for MapColumnSpectraHermitianFk2D, which takes the columns from there.
void LoadProfileTransformFk2D(int FirstTrace, int LastTrace, int FirstSample, int LastSample, int TraceLimit,
                              float& MaxAmplitude, float& FrequencyIncrement, float& WavenumberIncrement,
                              float& TimeStep, int& NX, int& NT, ProfileArray& Array, bool& Abort, bool Taper,
                              int Mode, bool HalfSpectrum = false, bool RowsOnly = false);

// One row of the real route of the forward transform, in place: the real samples in the first
// NX floats of r become the half spectrum of wavenumbers 0 .. NX/2 (+i kernel, 1/sqrt(NX)),
// F_0 real and the wavenumber Nyquist F_NX/2 := 0; r holds NX + 2 floats.
void ForwardRealRowFk2D(float* r, int NX);

// Rows (over NX, +i kernel, 1/sqrt(NX), wavenumber Nyquist := 0), then columns (over NT,
// 1/sqrt(NT), zero frequency := 0); MaxAmplitude := the largest modulus.
void ForwardTransformFk2D(float& MaxAmplitude, int& NX, int& NT, ProfileArray& Array, bool& Abort);
// Columns (-i kernel, 1/sqrt(NT)), then rows (-i kernel, 1/sqrt(NX)); nothing is zeroed.
// MaxAmplitude := 0.
void InverseTransformFk2D(float& MaxAmplitude, int& NX, int& NT, ProfileArray& Array, bool& Abort);

// InverseTransformFk2D of a Hermitian spectrum (X(-f, -k) = conj X(f, k), as the forward
// transform of real data and the Stolt remapping leave it), whose inverse is real: only the
// columns of wavenumbers 0..NX/2 and real transforms of the rows are made, from the half
// spectrum, and the imaginary parts come out 0. The real parts are those of
// InverseTransformFk2D within float rounding.
void InverseTransformHermitianFk2D(float& MaxAmplitude, int& NX, int& NT, ProfileArray& Array, bool& Abort);

// A change of the spectrum of one column pair (1-based; wavenumber index pair - 1): spectrum
// holds its NT values from frequency index 0 up, out receives the NT values it takes instead.
using ColumnSpectrumMap =
    std::function<void(int pair, const std::complex<float>* spectrum, std::complex<float>* out)>;

// For an array that LoadProfileTransformFk2D left with RowsOnly: the column pass of its
// forward transform (wavenumbers 0 .. NX/2), map on each of those column pairs, and
// InverseTransformHermitianFk2D (progress: the column pass as "transform in kx range", then the
// rows). The array and Abort that the load with HalfSpectrum alone, the map applied to each
// column pair of the spectrum and InverseTransformHermitianFk2D leave, to the last bit and
// whatever the threads, but each column leaves the rows and goes back once instead of three
// times. map runs on the worker threads. Abort is set, as the transforms set it, when Cancel
// was pressed, and when the memory for the buffers is not available.
void MapColumnSpectraHermitianFk2D(int NX, int NT, ProfileArray& Array, bool& Abort, const ColumnSpectrumMap& map);

// ComplexFFTLines of lines that lie side by side (LineDistance 1, ValueStride apart: the
// columns of an array, the time lines of a volume), in blocks of blockLines: the lines of a
// block go through a buffer in groups of 16 (copied out, transformed as contiguous lines,
// copied back) on the worker threads, several times faster than FFTW's transforms along lines
// of a power-of-two stride. On several threads a few blocks are transformed together (enough
// groups for every thread) before afterBlock sees each of them in turn. The values of
// ComplexFFTLines within float rounding, the same whatever the number of threads. Other lines
// go to ComplexFFTLines.
bool ComplexFFTSideBySideLines(float* data, const ComplexLines& lines, int isign, int blockLines,
                               const LineBlockDone& afterBlock = {});

// Copies value v of line l, from[l * fromLine + v * fromValue], to to[l * toLine + v * toValue],
// for lines l < lines (at most TransposeTile) and values v < values: traces into the rows of
// an array or back. The values go through a tile of TransposeTile x TransposeTile, read and
// written each along the side that lies together in memory, so that lines a power of two
// apart do not evict one another's cache lines.
inline constexpr int TransposeTile = 16;
void TransposeLines(const float* from, std::ptrdiff_t fromLine, std::ptrdiff_t fromValue, float* to,
                    std::ptrdiff_t toLine, std::ptrdiff_t toValue, int lines, int values);

// Start state of the profile array, the polygon mask grids, the window and the switch (the
// taper lengths keep their values while the program runs; the reset puts them back to 10).
void resetFkArraysState();
