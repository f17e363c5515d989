#pragma once
// Loops worth an AVX2 copy: g++ builds one beside the plain code for x86-64 and the loader takes
// it on a processor with AVX2. clang (the fuzz build) does not take the attribute on templates
// and builds the plain code only; so does a ThreadSanitizer build, whose clones crash in their
// resolver before main.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && !defined(__SANITIZE_THREAD__)
#define QUODAX_AVX2_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define QUODAX_AVX2_CLONES
#endif
