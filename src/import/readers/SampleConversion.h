#pragma once
// Conversion of the raw integer values of a trace into samples, shared by the readers whose
// traces are plain integers: out[k] = (in[k] + offset) x factor for k = 0 .. n - 1. The work
// is done in blocks of eight values, which the compiler turns into vector instructions; a
// trace of many thousand samples is converted in a few microseconds.

template <typename T>
void IntegersToSamples(const T* __restrict in, float* __restrict out, int n, int offset, float factor)
{
    int k = 0;
    for (; k + 8 <= n; k += 8)
        for (int j = 0; j < 8; ++j) out[k + j] = static_cast<float>(static_cast<int>(in[k + j]) + offset) * factor;
    for (; k < n; ++k) out[k] = static_cast<float>(static_cast<int>(in[k]) + offset) * factor;
}
