// The demo's one pseudo-random generator, which only the fire draws on.
#pragma once
#include <cstdint>

namespace firedemo {

extern uint32_t randState;  // 1 at program start, never reseeded

// The next number, 0 to 32767: a linear congruential step of randState,
// whose bits 16 to 30 are the result.
int16_t rand();

// Puts randState back to its start value, 1 (for tests and tools that run
// the demo more than once in one process).
void ResetRandom();

}  // namespace firedemo
