// Simd: the 128-bit vector operations that drawing and scaling use. On x86
// (SSE2, as every x86-64 has, and i386 where the compiler targets it) they
// are the processor's own; elsewhere (ARM, the web) they are SIMD
// Everywhere's portable forms of the same operations, equal bit for bit.
#pragma once
#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
// SSSE3's byte shuffle is compiled for where the processor has it, and
// chosen at run time (hasssse3).
#define SSSE3_CODE __attribute__((target("ssse3")))
static inline int hasssse3()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}
#else
#define SIMDE_ENABLE_NATIVE_ALIASES
#include <simde/x86/ssse3.h>
#define SSSE3_CODE
static inline int hasssse3()
{
    return 1;
}
#endif
