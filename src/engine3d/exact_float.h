// Refuses to build where float and double would not round as the engine's
// results require: every float and double operation rounded once, to its
// own type, and no rewriting of the arithmetic. Extended work is spelt out
// as long double where it is wanted.
#pragma once
#include <cfloat>

#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
#error \
    "float and double would carry excess precision (FLT_EVAL_METHOD is not 0), which changes the frames: on 32-bit x86 build with -msse2 -mfpmath=sse (the project's CMake adds them), never with -mfpmath=387"
#endif

#if defined(__FAST_MATH__) || defined(__RECIPROCAL_MATH__) || defined(__ASSOCIATIVE_MATH__) || \
    (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error \
    "fast-math changes the frames: build without -ffast-math, -Ofast, -funsafe-math-optimizations, -freciprocal-math, -fassociative-math and -ffinite-math-only (-O2 or -O3 with -ffp-contract=off is right)"
#endif
