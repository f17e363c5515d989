#pragma once
// The Stolt remapping of one line of NT frequencies, shared by the 2D and the 3D migration.

#include "processing/fk/StoltMigration.h"

#include <complex>
#include <vector>

struct StoltMapping {
    double Velocity = 0.0;           // distance units per time unit
    double a = 0.0;                  // 2 / (NT * TimeStep * Velocity)
    double FrequencyIncrement = 0.0; // cycles per time unit
    StoltPartners Partners = StoltPartners::Hermitian;
};

// The wavenumber magnitude index that column (or line) c of N (1-based) is migrated with, or
// -1 when the column is left unchanged (the Nyquist; with the shifted partners also N/2).
int StoltWavenumberIndex(int c, int N, StoltPartners Partners);

// Velocity p5 of CurrentStepParameters (doubled by p3 = 1 when doubledByP3) divided by the
// time factor of the file's time unit; false when it is not positive.
bool StoltVelocity(bool doubledByP3, double& velocity);

// out[0 .. NT - 1] := the migrated line in[0 .. NT - 1] (rows 1 .. NT) with lateral wavenumber
// squared lateral2 (radians per distance unit): output row j (and its partner row) takes the
// input row of the migrated frequency, scaled by kz / k; rows whose source lies beyond NT/2
// are 0.
void StoltRemapLine(const std::complex<float>* in, std::complex<float>* out, int NT, double lateral2,
                    const StoltMapping& map);
// The same on lines of NT + 1 values whose rows 1 .. NT are in[1 .. NT] and out[1 .. NT].
inline void StoltRemapLine(const std::vector<std::complex<float>>& in, std::vector<std::complex<float>>& out, int NT,
                           double lateral2, const StoltMapping& map)
{
    StoltRemapLine(in.data() + 1, out.data() + 1, NT, lateral2, map);
}
