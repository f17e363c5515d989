#include "base/Transforms.h"

#include "base/WorkerThreads.h"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <tuple>
#include <vector>

namespace {

bool isPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The FFTW calls of one precision.
template <typename Real> struct Fftw;

template <> struct Fftw<float> {
    using Plan = fftwf_plan;
    using Complex = fftwf_complex;
    static void* allocate(std::size_t bytes) { return fftwf_malloc(bytes); }
    static void release(void* p) { fftwf_free(p); }
    static int alignmentOf(float* p) { return fftwf_alignment_of(p); }
    // The threads of the plans made from now on (called under the planner's lock). FFTW's
    // threaded plans share their work out through the program's worker threads, never threads
    // of FFTW's own: where the system refuses new threads, the pool has fewer (or none) and
    // the work runs on the threads there are, where FFTW's own threads would wait forever.
    static void planThreads(int threads)
    {
        static const bool ready = [] {
            if (fftwf_init_threads() == 0) return false;
            fftwf_threads_set_callback(&parallelLoop, nullptr);
            return true;
        }();
        if (ready) fftwf_plan_with_nthreads(threads);
    }
    static void parallelLoop(void* (*work)(char*), char* jobData, std::size_t jobSize, int jobs, void*)
    {
        ParallelFor(jobs, jobs, [&](int job, int) { work(jobData + static_cast<std::size_t>(job) * jobSize); });
    }
    static Plan planMany(int n, int howmany, Complex* data, std::ptrdiff_t stride, std::ptrdiff_t dist, int sign)
    {
        return fftwf_plan_many_dft(1, &n, howmany, data, nullptr, static_cast<int>(stride), static_cast<int>(dist),
                                   data, nullptr, static_cast<int>(stride), static_cast<int>(dist), sign,
                                   FFTW_ESTIMATE);
    }
    static Plan planR2C(int n, float* data)
    {
        return fftwf_plan_dft_r2c_1d(n, data, reinterpret_cast<Complex*>(data), FFTW_ESTIMATE);
    }
    static Plan planC2R(int n, float* data)
    {
        return fftwf_plan_dft_c2r_1d(n, reinterpret_cast<Complex*>(data), data, FFTW_ESTIMATE);
    }
    static void executeComplex(Plan p, float* data)
    {
        auto* c = reinterpret_cast<Complex*>(data);
        fftwf_execute_dft(p, c, c);
    }
    static void executeR2C(Plan p, float* data) { fftwf_execute_dft_r2c(p, data, reinterpret_cast<Complex*>(data)); }
    static void executeC2R(Plan p, float* data) { fftwf_execute_dft_c2r(p, reinterpret_cast<Complex*>(data), data); }
};

template <> struct Fftw<double> {
    using Plan = fftw_plan;
    using Complex = fftw_complex;
    static void* allocate(std::size_t bytes) { return fftw_malloc(bytes); }
    static void release(void* p) { fftw_free(p); }
    static int alignmentOf(double* p) { return fftw_alignment_of(p); }
    static void planThreads(int) {} // double-precision plans run on the calling thread
    static Plan planMany(int n, int howmany, Complex* data, std::ptrdiff_t stride, std::ptrdiff_t dist, int sign)
    {
        return fftw_plan_many_dft(1, &n, howmany, data, nullptr, static_cast<int>(stride), static_cast<int>(dist),
                                  data, nullptr, static_cast<int>(stride), static_cast<int>(dist), sign,
                                  FFTW_ESTIMATE);
    }
    static Plan planR2C(int n, double* data)
    {
        return fftw_plan_dft_r2c_1d(n, data, reinterpret_cast<Complex*>(data), FFTW_ESTIMATE);
    }
    static Plan planC2R(int n, double* data)
    {
        return fftw_plan_dft_c2r_1d(n, reinterpret_cast<Complex*>(data), data, FFTW_ESTIMATE);
    }
    static void executeComplex(Plan p, double* data)
    {
        auto* c = reinterpret_cast<Complex*>(data);
        fftw_execute_dft(p, c, c);
    }
    static void executeR2C(Plan p, double* data) { fftw_execute_dft_r2c(p, data, reinterpret_cast<Complex*>(data)); }
    static void executeC2R(Plan p, double* data) { fftw_execute_dft_c2r(p, reinterpret_cast<Complex*>(data), data); }
};

// The FFTW planner is not reentrant: plans of both precisions are made under one lock.
// Executing a plan needs no lock.
std::mutex& plannerLock()
{
    static std::mutex lock;
    return lock;
}

enum class PlanKind { Complex, RealForward, RealInverse };

// What a plan depends on. A plan runs on any array of the same shape whose alignment (in the
// FFTW sense) matches the array it was made on, so the alignment is part of the key.
struct PlanKey {
    PlanKind kind;
    int length, sign, howmany;
    std::ptrdiff_t stride, distance;
    int alignment;
    int threads = 1; // FFTW's own threads executing the plan
    bool operator<(const PlanKey& o) const
    {
        return std::tie(kind, length, sign, howmany, stride, distance, alignment, threads) <
               std::tie(o.kind, o.length, o.sign, o.howmany, o.stride, o.distance, o.alignment, o.threads);
    }
};

// Plans of one precision, made on first use and kept. Planning is FFTW_ESTIMATE, which
// neither measures nor writes the array, so plans are made on the caller's own data.
template <typename Real> typename Fftw<Real>::Plan cachedPlan(const PlanKey& key, Real* data)
{
    using F = Fftw<Real>;
    static std::map<PlanKey, typename F::Plan> plans;
    std::lock_guard<std::mutex> guard(plannerLock());
    auto it = plans.find(key);
    if (it != plans.end()) return it->second;
    typename F::Plan plan = nullptr;
    F::planThreads(key.threads);
    switch (key.kind) {
    case PlanKind::Complex:
        plan = F::planMany(key.length, key.howmany, reinterpret_cast<typename F::Complex*>(data), key.stride,
                           key.distance, key.sign);
        break;
    case PlanKind::RealForward: plan = F::planR2C(key.length, data); break;
    case PlanKind::RealInverse: plan = F::planC2R(key.length, data); break;
    }
    plans.emplace(key, plan);
    return plan;
}

// The plan of one transform over a whole aligned array (one line, unit stride), as cachedPlan
// gives it, remembered per thread by kind, direction and length so that the transform of every
// trace finds its plan without taking the planner's lock.
template <typename Real> typename Fftw<Real>::Plan wholeArrayPlan(const PlanKey& key, Real* data)
{
    constexpr int lengthSlots = 32;
    thread_local std::array<typename Fftw<Real>::Plan, 3 * 2 * lengthSlots> plans{};
    const int exponent = std::countr_zero(static_cast<unsigned>(key.length));
    const std::size_t slot = (static_cast<std::size_t>(key.kind) * 2 + (key.sign > 0 ? 1 : 0)) * lengthSlots +
                             static_cast<std::size_t>(exponent);
    auto& plan = plans[slot];
    if (plan == nullptr) plan = cachedPlan<Real>(key, data);
    return plan;
}

// An aligned work buffer per thread, grown once to the largest size used.
template <typename Real> Real* scratch(std::size_t count)
{
    struct Buffer {
        Real* data = nullptr;
        std::size_t size = 0;
        ~Buffer() { Fftw<Real>::release(data); }
    };
    thread_local Buffer buffer;
    if (buffer.size < count) {
        Fftw<Real>::release(buffer.data);
        buffer.data = static_cast<Real*>(Fftw<Real>::allocate(count * sizeof(Real)));
        buffer.size = count;
    }
    return buffer.data;
}

int fftwSign(int isign) { return isign > 0 ? FFTW_BACKWARD : FFTW_FORWARD; } // FFTW_BACKWARD is exp(+...)

template <typename Real> void complexTransform(Real* data, int n, int isign)
{
    if (!isPowerOfTwo(n) || n < 2) return;
    Real* values = data + 1;
    const std::size_t floats = 2 * static_cast<std::size_t>(n);
    // A buffer whose values lie on the alignment FFTW's vector code wants is transformed where
    // it is; the usual 1-based buffer is one float off it and goes through the aligned copy,
    // which costs far less than the scalar code would.
    const bool direct = Fftw<Real>::alignmentOf(values) == 0;
    Real* work = direct ? values : scratch<Real>(floats);
    if (!direct) std::memcpy(work, values, floats * sizeof(Real));
    const PlanKey key{PlanKind::Complex, n, fftwSign(isign), 1, 1, n, 0};
    Fftw<Real>::executeComplex(wholeArrayPlan<Real>(key, work), work);
    if (!direct) std::memcpy(values, work, floats * sizeof(Real));
}

// FFTW's real transforms use exp(-...) forward and return the n/2 + 1 values F_0..F_{n/2}
// of the half spectrum; the packed layout holds the complex conjugates (exp(+...)) with
// F_{n/2} in the imaginary place of F_0.
template <typename Real> void realTransform(Real* data, int n, int isign)
{
    if (!isPowerOfTwo(n) || n < 2) return;
    const int half = n / 2;
    Real* work = scratch<Real>(static_cast<std::size_t>(n) + 2);
    if (isign == 1) {
        std::memcpy(work, data + 1, static_cast<std::size_t>(n) * sizeof(Real));
        const PlanKey key{PlanKind::RealForward, n, FFTW_FORWARD, 1, 1, 1, 0};
        Fftw<Real>::executeR2C(wholeArrayPlan<Real>(key, work), work);
        data[1] = work[0];
        data[2] = work[n];
        for (int k = 1; k < half; ++k) {
            data[2 * k + 1] = work[2 * k];
            data[2 * k + 2] = -work[2 * k + 1];
        }
    } else {
        work[0] = data[1];
        work[1] = 0;
        work[n] = data[2];
        work[n + 1] = 0;
        for (int k = 1; k < half; ++k) {
            work[2 * k] = data[2 * k + 1];
            work[2 * k + 1] = -data[2 * k + 2];
        }
        const PlanKey key{PlanKind::RealInverse, n, FFTW_BACKWARD, 1, 1, 1, 0};
        Fftw<Real>::executeC2R(wholeArrayPlan<Real>(key, work), work);
        // FFTW's inverse gives n times the sequence; the packed inverse gives n/2 times.
        for (int j = 0; j < n; ++j) data[j + 1] = Real(0.5) * work[j];
    }
}

} // namespace

// The packed route (forward RealFFT, each pair (re, im) turned into (-im, re), pair 1 cleared,
// inverse RealFFT, times 2/n) done on FFTW's half spectrum directly: there the pair k is the
// conjugate (a, b) of the packed one and becomes (b, -a), the same values without the two
// repackings and copies.
void QuadratureTrace(const float* input, float* quadrature, int n)
{
    if (!isPowerOfTwo(n) || n < 2) return;
    const int half = n / 2;
    float* work = scratch<float>(static_cast<std::size_t>(n) + 2);
    std::memcpy(work, input + 1, static_cast<std::size_t>(n) * sizeof(float));
    const PlanKey forward{PlanKind::RealForward, n, FFTW_FORWARD, 1, 1, 1, 0};
    Fftw<float>::executeR2C(wholeArrayPlan<float>(forward, work), work);
    for (int k = 1; k < half; ++k) {
        const float a = work[2 * k];
        work[2 * k] = work[2 * k + 1];
        work[2 * k + 1] = -a;
    }
    work[0] = work[1] = work[n] = work[n + 1] = 0.0f;
    const PlanKey inverse{PlanKind::RealInverse, n, FFTW_BACKWARD, 1, 1, 1, 0};
    Fftw<float>::executeC2R(wholeArrayPlan<float>(inverse, work), work);
    // The two scalings of the packed route, each exact for a power of two.
    const float f = 2.0f / static_cast<float>(n);
    for (int j = 0; j < n; ++j) quadrature[j + 1] = (0.5f * work[j]) * f;
}

void HalfSpectrumFFT(float* data, int n, int isign)
{
    if (!isPowerOfTwo(n) || n < 2) return;
    const std::size_t floats = static_cast<std::size_t>(n) + 2;
    // An array on FFTW's alignment is transformed where it is, with the plan of the aligned copy.
    const bool direct = Fftw<float>::alignmentOf(data) == 0;
    float* work = direct ? data : scratch<float>(floats);
    if (!direct) std::memcpy(work, data, floats * sizeof(float));
    if (isign == 1) {
        const PlanKey key{PlanKind::RealForward, n, FFTW_FORWARD, 1, 1, 1, 0};
        Fftw<float>::executeR2C(wholeArrayPlan<float>(key, work), work);
    } else {
        work[1] = work[n + 1] = 0.0f;
        const PlanKey key{PlanKind::RealInverse, n, FFTW_BACKWARD, 1, 1, 1, 0};
        Fftw<float>::executeC2R(wholeArrayPlan<float>(key, work), work);
    }
    if (!direct) std::memcpy(data, work, floats * sizeof(float));
}

void ComplexFFT(float* data, int n, int isign) { complexTransform(data, n, isign); }
void ComplexFFT(double* data, int n, int isign) { complexTransform(data, n, isign); }
void RealFFT(float* data, int n, int isign) { realTransform(data, n, isign); }
void RealFFT(double* data, int n, int isign) { realTransform(data, n, isign); }

bool ComplexFFTLines(float* data, const ComplexLines& lines, int isign, int blockLines, const LineBlockDone& afterBlock)
{
    if (!isPowerOfTwo(lines.Length) || lines.Length < 2 || lines.Count < 1) return true;
    blockLines = std::clamp(blockLines, 1, lines.Count);
    const int sign = fftwSign(isign);
    const int threads = static_cast<std::int64_t>(blockLines) * lines.Length >= ThreadedTransformValues
                            ? std::min(WorkerThreadCount(), blockLines)
                            : 1;
    for (int first = 0; first < lines.Count; first += blockLines) {
        const int count = std::min(blockLines, lines.Count - first);
        float* start = data + 2 * static_cast<std::ptrdiff_t>(first) * lines.LineDistance;
        const PlanKey key{PlanKind::Complex, lines.Length, sign, count, lines.ValueStride, lines.LineDistance,
                          Fftw<float>::alignmentOf(start), threads};
        Fftw<float>::executeComplex(cachedPlan<float>(key, start), start);
        if (afterBlock && !afterBlock(first, count)) return false;
    }
    return true;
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
