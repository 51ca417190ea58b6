// The demo's pseudo-random generator.
#include "image/random.h"

namespace firedemo {

uint32_t randState = 1;

int16_t rand() {
  randState = randState * 22695477u + 1u;
  return static_cast<int16_t>((randState >> 16) & 0x7FFF);
}

void ResetRandom() { randState = 1; }

}  // namespace firedemo
