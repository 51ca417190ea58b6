// The fire effect and the system's one pseudo-random generator.
#pragma once
#include <cstdint>

namespace firedemo {

extern uint32_t randState;  // 1 at program start, never reseeded
int16_t rand();             // 0 to 32767

void UpdateFire(int16_t slot, int16_t chance, int16_t coldColour,
                int16_t hotColour, int16_t drift);

}  // namespace firedemo
