#pragma once
// Program-wide state of the single-trace filters that lives from one trace to the next of a
// processing run: the Butterworth sections of the recursive band-pass, the wavelets and the
// filter of the shaping step. Beside them the noise generator of one trace, which holds nothing
// from one trace to the next.

#include <array>
#include <cstdint>
#include <vector>

// Gain G and feedback coefficients B1..B4 of each section of the recursive band-pass,
// entries 1..5 (entry 0 unused). Designed on the first trace of a run and reused after.
struct ButterworthSections {
    std::array<double, 6> G{}, B1{}, B2{}, B3{}, B4{};
};
inline ButterworthSections ButterworthSectionCoefficients;

// The arrays of the shaping step, 1-based (entry 0 unused):
//   D  the desired output wavelet (ND samples),
//   A  the input wavelet (NA samples),
//   F  the shaping filter (NF samples),
//   X  the actual output F * A (NOut samples); while traces are shaped, F * the trace,
//   E  the normalised error per delay; while traces are shaped, the trace as doubles,
//   W  work: the autocorrelation of A in W[1..NF], the last cross-correlation in
//      W[NF + 1..2NF] and the prediction-error operator in W[2NF + 1..3NF].
struct ShapingWaveletArrays {
    std::vector<double> D, A, F, X, E, W;
};
inline ShapingWaveletArrays ShapingWavelets;

// Lengths of the shaping arrays: NF is set by the runner from the filter length, NOut = NF +
// NA - 1 by the design.
struct ShapingLengthValues {
    int ND = 0, NA = 0, NF = 0, NOut = 0;
};
inline ShapingLengthValues ShapingLengths;

// The sample intervals of the desired output D ([1]) and of the input wavelet A ([2]); the
// sequence runner brings both wavelets to the interval of the file they shape. 0: not given,
// the wavelet is taken at the file's interval.
inline std::array<float, 3> ShapingIntervals{};

// The pseudo-random noise of the steps that add it ("deconvolution" to the window its filter
// is designed from, "add random noise" to the trace). Each trace draws from a generator of its
// own, keyed by the step's stream and the trace's number in the file alone: the same input and
// parameters give the same output whatever ran before in the program and on whatever thread,
// one step's noise is not another's, and the traces of a step may be worked on by the worker
// threads in any order.
enum class NoiseStream : unsigned { Deconvolution = 1, AddedNoise = 2 };
inline constexpr unsigned WhiteNoiseSeed = 19937u;

class TraceNoise {
public:
    // The generator of trace TraceNumber (1-based) of a run of Stream: a SplitMix64 sequence
    // (a Weyl counter whose every value is scrambled by a 64-bit finaliser) that starts at a
    // scrambled key of (19937, stream, trace number). Starting one costs a few multiplications.
    TraceNoise(NoiseStream Stream, int TraceNumber)
        : state_(mix((static_cast<std::uint64_t>(WhiteNoiseSeed) << 32 | static_cast<unsigned>(Stream)) ^
                     mix(static_cast<std::uint32_t>(TraceNumber))))
    {
    }
    // A uniform pseudo-random number in [0, 1) (24 random bits, the same on every platform).
    float next()
    {
        state_ += 0x9E3779B97F4A7C15ull;
        return static_cast<float>(mix(state_) >> 40) * 0x1p-24f;
    }

private:
    static std::uint64_t mix(std::uint64_t z)
    {
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::uint64_t state_;
};

// Start values of this header (tests).
void resetFilterState();
