// Helpers that take or return GCC vectors are always inlined, so no vector
// crosses a call and the kernels' lanes stay in registers whatever the
// target; the build silences the compilers' note on how 32-byte vectors
// would pass.
#pragma once

#define FIREDEMO_VECTOR_INLINE inline __attribute__((always_inline))
