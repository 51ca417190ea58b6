// One refresh as the display showed it, and its colours in 8 bits.
#pragma once
#include <cstdint>

#include "platform/machine.h"

namespace firedemo::capture {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPixels = kWidth * kHeight;
constexpr int kDacBytes = 256 * 3;

// A 6-bit DAC component as 8 bits: round(v * 255 / 63). 63 is odd, so no
// value lies halfway.
inline uint8_t To8Bits(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

}  // namespace firedemo::capture
