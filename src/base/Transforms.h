#pragma once
// In-place transforms on the processing code's own buffers of 32-bit floats: a radix-2
// complex FFT, a real FFT built on it and a fast Walsh transform in sequency order. Filters
// and spectra are built directly on the packed arrays, so the conventions below (index base,
// layout, sign of the exponent, scaling) are fixed.
//
// FFT buffers are 1-based: data[0] is not used. The program's standard buffer holds 65537
// floats, so a complex transform has at most 32768 values and a real one 65536.
//   complex layout: value j (0..n-1) at data[2j+1] (real) and data[2j+2] (imaginary);
//   packed real spectrum of n real values: data[1] = F_0, data[2] = F_{n/2} (both real),
//   data[2k+1], data[2k+2] = Re F_k, Im F_k for k = 1..n/2-1.
// A length that is not a power of two leaves the data unchanged.

// X_k = sum_j x_j exp(+2 pi i isign j k / n), n complex values, no scaling: +1 followed by
// -1 gives n times the input.
void ComplexFFT(float* data, int n, int isign);

// isign = 1: forward transform of the real values data[1..n] (n >= 2) into the packed real
// spectrum, F_k = sum_j x_j exp(+2 pi i j k / n). Any other isign: inverse; the packed
// spectrum becomes n/2 times the real sequence (callers multiply by 2/n).
void RealFFT(float* data, int n, int isign);

// Fast Walsh-Hadamard transform of data[0..n-1] (0-based), result in sequency order.
// inverse = 0 scales by 1/n (forward); any other value leaves it unscaled (inverse), so
// forward followed by inverse returns the input.
void WalshTransform(float* data, int n, int inverse);
