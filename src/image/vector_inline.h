// Helpers that take or return GCC vectors are always inlined, so no vector
// crosses a call: the compilers' note that 32-byte vectors pass differently
// with and without AVX does not apply, and is silenced in the file that
// includes this.
#pragma once

#define FIREDEMO_VECTOR_INLINE inline __attribute__((always_inline))

#if defined(__clang__)
#if __has_warning("-Wpsabi")
#pragma clang diagnostic ignored "-Wpsabi"
#endif
#elif defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
