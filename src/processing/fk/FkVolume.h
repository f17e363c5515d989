#pragma once
// The 3D fk volume of a data set of parallel lines stored one after the other (a line is a
// run of consecutive traces with the same ensemble number), its 3D fk transforms and the
// Stolt migration of the volume. The conventions are those of the profile array: +i kernel
// forward, 1/sqrt(N) on every axis, the zero frequency and both wavenumber Nyquists zeroed by
// the forward transform.

#include "processing/fk/StoltMigration.h"

#include <complex>
#include <cstddef>
#include <memory>

// NT x NX x NY complex values, time (frequency) outermost, line (y wavenumber) innermost.
class FkVolume {
public:
    // Fresh bounds, every value 0 (cleared on the worker threads). False (and no volume) when
    // the memory is not available.
    bool create(int NT, int NX, int NY);
    void release();
    bool empty() const { return !values_; }
    int nt() const { return nt_; }
    int nx() const { return nx_; }
    int ny() const { return ny_; }
    // 1-based sample (frequency row) t, trace x and line y.
    std::complex<float>& operator()(int t, int x, int y) { return values_[index(t, x, y)]; }
    std::complex<float> operator()(int t, int x, int y) const { return values_[index(t, x, y)]; }
    float* data() { return reinterpret_cast<float*>(values_.get()); }

private:
    std::size_t index(int t, int x, int y) const
    {
        return (static_cast<std::size_t>(t - 1) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(x - 1)) *
                   static_cast<std::size_t>(ny_) +
               static_cast<std::size_t>(y - 1);
    }
    struct Release {
        void operator()(std::complex<float>* values) const;
    };
    int nt_ = 0, nx_ = 0, ny_ = 0;
    std::unique_ptr<std::complex<float>[], Release> values_;
};

inline FkVolume FkVolume3D;

// The trace and line window of the last volume load (last = first + padded size - 1); the
// sample window is WindowFirstSample, WindowLastSample.
inline int VolumeFirstTrace = 0;
inline int VolumeLastTrace = 0;
inline int VolumeFirstLine = 0;
inline int VolumeLastLine = 0;

// Loads samples FirstSample..LastSample of traces FirstTrace..LastTrace (positions within a
// line) of lines FirstLine..LastLine into FkVolume3D and transforms it forward. Mode 1:
// migration units (cycles per time unit, per metre or foot) and start time 0; other modes:
// thousandths. After the line "needed memory: " N " kybte" (N kilobytes, eight bytes per
// element), a volume above 80 % of the physical memory is loaded only when the user answers
// Yes. An axis above 32768 is refused with "max. number of 32500 samples exceeded" (" traces
// exceeded", " lines exceeded"). Integer samples are clipped to +-32760; float samples load
// unchanged. Taper weighs the sample and trace edges as in the 2D loader, for every line.
void LoadVolumeTransformFk3D(int FirstSample, int LastSample, int FirstTrace, int LastTrace, int FirstLine,
                             int LastLine, int Reserved, float& MaxAmplitude, float& FrequencyIncrement,
                             float& WavenumberIncrementX, float& WavenumberIncrementY, float& TimeStep, int& NT,
                             int& NX, int& NY, bool& Abort, bool Taper, int Mode);

// Passes along y (y Nyquist := 0), along x (x Nyquist := 0) and along t (zero frequency := 0,
// MaxAmplitude := largest modulus). A set Abort (or Cancel) ends the running pass and the
// transform. ClearMemo: status updates empty the memo first instead of rewriting one line.
void ForwardTransformFk3D(float& MaxAmplitude, int& NT, int& NX, int& NY, bool& Abort, bool ClearMemo);
// Passes along t, x and y with the -i kernel; nothing zeroed; MaxAmplitude := 0.
void InverseTransformFk3D(float& MaxAmplitude, int& NT, int& NX, int& NY, bool& Abort, bool ClearMemo);

// Stolt migration of FkVolume3D with velocity p5 (not doubled by p3), lines paired as
// Partners says. Clears CancelRequested at the start; after every 10th ky the status line,
// the progress step and a pump, and a set CancelRequested stops the migration there.
void StoltMigrateFk3D(int& NT, int& NX, int& NY, float& TimeStep, float& WavenumberIncrementX,
                      float& WavenumberIncrementY, float& FrequencyIncrement,
                      StoltPartners Partners = StoltPartners::Hermitian);
