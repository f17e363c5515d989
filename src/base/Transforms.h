#pragma once
// In-place transforms on the processing code's own buffers: a complex FFT, a real FFT, a
// batched complex FFT over the lines of a two- or three-dimensional array, and a fast Walsh
// transform in sequency order. Filters and spectra are built directly on the packed arrays,
// so the conventions below (index base, layout, sign of the exponent, scaling) are fixed.
// The FFTs compute through FFTW; plans are made once per length, direction and precision
// (estimated, so that no call waits on measurements) and kept for the life of the program.
//
// FFT buffers are 1-based: data[0] is not used. The program's standard buffer holds 65537
// floats, so a complex transform has at most 32768 values and a real one 65536.
//   complex layout: value j (0..n-1) at data[2j+1] (real) and data[2j+2] (imaginary);
//   packed real spectrum of n real values: data[1] = F_0, data[2] = F_{n/2} (both real),
//   data[2k+1], data[2k+2] = Re F_k, Im F_k for k = 1..n/2-1.
// A length that is not a power of two leaves the data unchanged.

#include <cstddef>
#include <cstdint>
#include <functional>

// X_k = sum_j x_j exp(+2 pi i isign j k / n), n complex values, no scaling: +1 followed by
// -1 gives n times the input. isign > 0 gives the + sign, any other value the - sign.
void ComplexFFT(float* data, int n, int isign);
void ComplexFFT(double* data, int n, int isign);

// isign = 1: forward transform of the real values data[1..n] (n >= 2) into the packed real
// spectrum, F_k = sum_j x_j exp(+2 pi i j k / n). Any other isign: inverse; the packed
// spectrum becomes n/2 times the real sequence (callers multiply by 2/n).
void RealFFT(float* data, int n, int isign);
void RealFFT(double* data, int n, int isign);

// RealFFT without its packing, in place on data[0..n+1] (0-based; n a power of two >= 2, else
// nothing changes). isign = 1: the real values data[0..n-1] become the half spectrum
// X_k = sum_j x_j exp(-2 pi i j k / n), k = 0..n/2, as pairs (re, im) at data[2k], data[2k+1].
// Any other isign: such a half spectrum (imaginary parts of X_0 and X_n/2 taken as 0) becomes
// n times its real sequence (exp(+...)) in data[0..n-1], the rest of data left undefined. The
// values are those RealFFT computes before its repacking, to the last bit.
void HalfSpectrumFFT(float* data, int n, int isign);

// quadrature[1..n] := the Hilbert transform of input[1..n] (n a power of two, n >= 2, else
// nothing is written): the packed spectrum of the input with every pair (re, im) turned into
// (-im, re) and the zero-frequency and Nyquist terms cleared, transformed back and multiplied
// by 2/n, as RealFFT gives it. A cosine becomes the sine of the same frequency. The two
// arrays may be the same.
void QuadratureTrace(const float* input, float* quadrature, int n);

// Lines of complex values (real, imaginary pairs of 32-bit floats) inside one array, all of
// one length: value j of line l is the complex number that starts at float
// 2 * (l * LineDistance + j * ValueStride) of the array (0-based). Rows of a row-major array
// of complex values have ValueStride 1 and LineDistance the row length; its columns have
// ValueStride the row length and LineDistance 1.
struct ComplexLines {
    int Length = 0;                  // values per line, a power of two
    int Count = 0;                   // number of lines
    std::ptrdiff_t LineDistance = 0; // complex values from one line to the next
    std::ptrdiff_t ValueStride = 1;  // complex values from one value of a line to the next
};

// Called after each block of lines with the first line of the block (0-based) and the number
// of lines in it; the transformed values are in place. Returns false to stop.
using LineBlockDone = std::function<bool(int firstLine, int lineCount)>;

// Values that one call of the transforms touches in all, below which the calling thread does
// the work alone: waking the worker threads and waiting for them would cost more than they
// take off it, so that small transforms on all threads would be slower than on one (tests
// make it small to have the threads take part).
inline std::int64_t ThreadedTransformValues = std::int64_t(1) << 16;

// Transforms every line in place exactly as ComplexFFT does (same sign and no scaling), in
// blocks of blockLines lines, calling afterBlock (when set) after each block so that the
// caller can finish those lines, report progress and test for cancel. Returns false when
// afterBlock stopped the work (lines after that block stay untransformed); true otherwise.
// The transform of a block of ThreadedTransformValues values or more is shared out over the
// worker threads. A length that is not a power of two, or a count below 1, changes nothing.
bool ComplexFFTLines(float* data, const ComplexLines& lines, int isign, int blockLines,
                     const LineBlockDone& afterBlock = {});

// Fast Walsh-Hadamard transform of data[0..n-1] (0-based), result in sequency order.
// inverse = 0 scales by 1/n (forward); any other value leaves it unscaled (inverse), so
// forward followed by inverse returns the input.
void WalshTransform(float* data, int n, int inverse);
