#include "base/Transforms.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

constexpr double pi = 3.14159265358979323846;

// The twiddle factors advance by the trigonometric recurrence, two sines per stage. They are
// kept in double so that the error does not grow with the length of the transform; the
// butterflies themselves work on the 32-bit data.
struct Twiddle {
    double wr, wi, wpr, wpi;
    explicit Twiddle(double theta)
    {
        const double wtemp = std::sin(0.5 * theta);
        wpr = -2.0 * wtemp * wtemp;
        wpi = std::sin(theta);
        wr = 1.0;
        wi = 0.0;
    }
    void advance()
    {
        const double old = wr;
        wr = wr * wpr - wi * wpi + wr;
        wi = wi * wpr + old * wpi + wi;
    }
};

} // namespace

void ComplexFFT(float* data, int n, int isign)
{
    if (!isPowerOfTwo(n) || n < 2) return;
    const int N = 2 * n;
    // Bit reversal.
    for (int i = 1, j = 1; i <= N; i += 2) {
        if (j > i) {
            std::swap(data[j], data[i]);
            std::swap(data[j + 1], data[i + 1]);
        }
        int m = N / 2;
        while (m >= 2 && j > m) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    // Danielson-Lanczos butterflies. The twiddles of a stage are taken from the recurrence
    // into a table first, so that the butterflies can run block by block through memory
    // (the same arithmetic in a cache-friendly order).
    thread_local std::vector<float> table; // grows once to the largest length used
    if (table.size() < static_cast<std::size_t>(n)) table.resize(static_cast<std::size_t>(n));
    for (int mmax = 2; N > mmax;) {
        const int istep = 2 * mmax;
        Twiddle w(2.0 * pi / (isign * mmax));
        for (int m = 1; m <= mmax; m += 2) {
            table[m - 1] = static_cast<float>(w.wr);
            table[m] = static_cast<float>(w.wi);
            w.advance();
        }
        for (int block = 1; block <= N; block += istep) {
            for (int m = 1; m <= mmax; m += 2) {
                const float wr = table[m - 1];
                const float wi = table[m];
                const int i = block + m - 1;
                const int j = i + mmax;
                const float tr = wr * data[j] - wi * data[j + 1];
                const float ti = wr * data[j + 1] + wi * data[j];
                data[j] = data[i] - tr;
                data[j + 1] = data[i + 1] - ti;
                data[i] += tr;
                data[i + 1] += ti;
            }
        }
        mmax = istep;
    }
}

void RealFFT(float* data, int n, int isign)
{
    if (!isPowerOfTwo(n) || n < 2) return;
    const int m = n / 2;
    double theta = pi / m;
    const float c1 = 0.5f;
    float c2;
    if (isign == 1) {
        c2 = -0.5f;
        ComplexFFT(data, m, 1);
    } else {
        c2 = 0.5f;
        theta = -theta;
    }
    Twiddle w(theta);
    w.advance(); // starts at (1 + wpr, wpi)
    for (int i = 2; i <= m / 2 + 1; ++i) {
        const int i1 = 2 * i - 1, i2 = i1 + 1, i3 = n + 3 - i2, i4 = i3 + 1;
        const auto wr = static_cast<float>(w.wr);
        const auto wi = static_cast<float>(w.wi);
        const float h1r = c1 * (data[i1] + data[i3]);
        const float h1i = c1 * (data[i2] - data[i4]);
        const float h2r = -c2 * (data[i2] + data[i4]);
        const float h2i = c2 * (data[i1] - data[i3]);
        data[i1] = h1r + wr * h2r - wi * h2i;
        data[i2] = h1i + wr * h2i + wi * h2r;
        data[i3] = h1r - wr * h2r + wi * h2i;
        data[i4] = -h1i + wr * h2i + wi * h2r;
        w.advance();
    }
    const float h1r = data[1];
    if (isign == 1) {
        data[1] = h1r + data[2];
        data[2] = h1r - data[2];
    } else {
        data[1] = c1 * (h1r + data[2]);
        data[2] = c1 * (h1r - data[2]);
        ComplexFFT(data, m, -1);
    }
}

namespace {
// The low `bits` bits of v in reverse order.
unsigned reverseBits(unsigned v, int bits)
{
    v = ((v >> 1) & 0x55555555u) | ((v & 0x55555555u) << 1);
    v = ((v >> 2) & 0x33333333u) | ((v & 0x33333333u) << 2);
    v = ((v >> 4) & 0x0F0F0F0Fu) | ((v & 0x0F0F0F0Fu) << 4);
    v = ((v >> 8) & 0x00FF00FFu) | ((v & 0x00FF00FFu) << 8);
    v = (v >> 16) | (v << 16);
    return bits == 0 ? 0 : v >> (32 - bits);
}
} // namespace

void WalshTransform(float* data, int n, int inverse)
{
    if (!isPowerOfTwo(n)) return;
    thread_local std::vector<float> workArray; // grows once to the largest length used
    if (workArray.size() < static_cast<std::size_t>(n)) workArray.resize(static_cast<std::size_t>(n));
    float* work = workArray.data();

    const float s = inverse == 0 ? 1.0f / static_cast<float>(n) : 1.0f;
    for (int j = 0; j < n; ++j) work[j] = data[j] * s;
    int stages = 0;
    while ((1 << stages) < n) ++stages;
    // Natural (Hadamard) order.
    for (int h = 1; h < n; h *= 2)
        for (int b = 0; b <= n - 2 * h; b += 2 * h)
            for (int c = b; c < b + h; ++c) {
                const float t = work[c + h];
                work[c + h] = work[c] - t;
                work[c] += t;
            }
    // Sequency order: element k is the Hadamard element at the bit reversal of k's Gray code.
    for (int k = 0; k < n; ++k) {
        const auto g = static_cast<unsigned>(k ^ (k >> 1));
        data[k] = work[reverseBits(g, stages)];
    }
}
