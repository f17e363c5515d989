#pragma once
// Semblance analysis ("semblance", "3D-semblance"): for every sample of every trace, how
// coherent the data are along the diffraction hyperbola of one velocity whose apex lies at
// that sample. The output has the input's geometry; each sample is the coherence with the
// sign of the input sample at that place, written as 32-bit floats (sample format 1).
//
// Parameters: type code = coherence mode (0 semblance ratio per trace, 1 cross-product sum,
// any other value the semblance ratio with numerator and denominator summed over all traces
// of the run); P1 = 1 low-pass filters the coherence trace (cosine flank from 2 x P6 to
// 3 x P6, zero frequency removed) and replaces it by its envelope; P2 = 1 takes the aperture
// across lines too (the lines of a 3D file, VolumeLines.h); P3 = 1 rescales the output of modes
// 0 and 1 to a largest value of 1, otherwise to the input's largest |sample|; P4 = velocity in
// metres (feet) per time unit of the file, not above 0 for flat lines; P5 = aperture width,
// half-aperture R = Round(P5 / 2 / TraceIncrement) traces and in 3D W = Round(P5 / 2 /
// LineIncrement) lines; P6 = frequency of the envelope option (MHz for ns data, Hz for ms);
// P7 recorded only.
//
// The whole input is held in memory, and so are the results of modes 0 and 1, which are
// written to the output with the factor of the rescaling when all are done. When the memory
// for those results cannot be had, they go to a work file of the run's own in the project
// folder ("DUMMYDA1-<random>.DAT", made new) first and are copied from there to the output with
// that factor; the work pair is deleted at the end. Each output trace has the header of its input trace.

#include "base/SharedState.h"
#include "platform/LargeBuffer.h"
#include "processing/WholeFileStep.h"

#include <cstdint>
#include <string>
#include <vector>

void SemblanceAnalysis(bool& Error, const std::string& Label, StepParameterCells& Cells);

// False while a step runs the semblance for its samples alone (the weights of the 3D-fk
// migration, whose output keeps the input's headers): what the single-float headers round is
// then not said.
inline thread_local bool SemblanceHeadersWritten = true;

// Bytes above which the results of modes 0 and 1 go through the work file instead of memory;
// 0 takes the available physical memory (tests set a limit).
inline std::uint64_t SemblanceResultMemoryLimit = 0;

// A work pair of the run's own in the project folder, "DUMMYDA1-<random>.DAT" / ".PAR"
// (PrivateWorkName), deleted (failures ignored) when the holder goes: a pair of the documented
// names "DUMMYDA1.DAT" / ".PAR", another run's, is never touched.
struct SemblanceWorkFiles {
    SemblanceWorkFiles();
    ~SemblanceWorkFiles();
    SemblanceWorkFiles(const SemblanceWorkFiles&) = delete;
    SemblanceWorkFiles& operator=(const SemblanceWorkFiles&) = delete;
    std::string data, header;
};

// The input held for the analysis: J lines of K traces of n samples. Each trace keeps a zero
// before sample 1 and after sample n, so that a travel time outside the trace reads 0.
class SemblanceVolume {
public:
    // False when the memory cannot be had. Every sample is 0.
    bool create(int n, int K, int J);
    // The same without clearing: each trace must be filled whole (slots 0..n+1) before it is read.
    bool createUncleared(int n, int K, int J);
    void release();
    int samples() const { return n_; }
    int traces() const { return K_; }
    int lines() const { return J_; }
    // Samples 0..n+1 of trace b (1..K) of line k (1..J).
    float* trace(int b, int k) { return values_.data() + offset(b, k); }
    const float* trace(int b, int k) const { return values_.data() + offset(b, k); }

private:
    std::size_t offset(int b, int k) const
    {
        return (static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(K_) + static_cast<std::size_t>(b - 1)) *
               static_cast<std::size_t>(n_ + 2);
    }
    int n_ = 0, K_ = 0, J_ = 0;
    LargeFloatBuffer values_; // on huge pages where the system offers them
    std::size_t size_ = 0;
};

// The travel times of the hyperbolas: for a trace offset dx, a line offset dy and an apex
// sample i = 1..n the sample Round(t / dt) with t = sqrt((2 d / v)^2 + (i dt)^2), d the
// offset's distance in metres (feet), or i when v <= 0; 0 when the quotient reaches 1 000 000
// in magnitude, and n + 1 for anything beyond the trace. Up to half-apertures of 128 the
// times are kept in a table; wider apertures compute them when asked.
class SemblanceHyperbolas {
public:
    // dt: time increment; dxStep, dyStep: trace and line increments in the file's distance
    // unit; unitsPerBase: distance units per metre (foot); v: velocity.
    bool build(int R, int W, int n, double dt, double dxStep, double dyStep, double unitsPerBase, double v);
    // The n + 1 entries (index 1..n used) of the offset dx, dy; scratch holds them when there
    // is no table.
    const std::uint16_t* indices(int dx, int dy, std::vector<std::uint16_t>& scratch) const;
    bool tabled() const { return !table_.empty(); }

private:
    void fill(int dx, int dy, std::uint16_t* entries) const;
    int R_ = 0, W_ = 0, n_ = 0;
    double dt_ = 0.0, dx_ = 0.0, dy_ = 0.0, base_ = 1.0, v_ = 0.0;
    std::vector<std::uint16_t> table_; // (|dx|, |dy|) blocks of n + 1 entries
};

// The coherence of trace b of line k: out[1..n] for the aperture b - R..b + R (and lines
// k - W..k + W) within the volume, with the sign of input[1..n]. Numerator and Denominator
// (n + 1 values) are the accumulators of the summing mode; modes 0 and 1 do not use them.
void SemblanceTrace(const SemblanceVolume& Volume, const SemblanceHyperbolas& Hyperbolas, int b, int k, int R, int W,
                    int Mode, const float* input, float* out, std::vector<double>& Numerator,
                    std::vector<double>& Denominator);

// The three work arrays of the envelope option: a worker keeps one set from trace to trace.
struct SemblanceEnvelopeArrays {
    FilterArray Input, Filtered, Envelope;
};

// The envelope option on Trace[1..n]: low-pass with the cosine flank from 2 x Frequency to
// 3 x Frequency and without the zero frequency over L = the next power of two >= n points, then
// the envelope. TimeStep is the file's time increment. Work holds the arrays (their earlier
// contents do not matter); without it they are made for the call.
void SemblanceEnvelope(float* Trace, int n, float TimeStep, float Frequency, SemblanceEnvelopeArrays& Work);
void SemblanceEnvelope(float* Trace, int n, float TimeStep, float Frequency);
