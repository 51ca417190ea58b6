// The VGA's colour table (DAC) as the emulated PC hands it to hosts and
// tools, and its components in 8 bits.
#pragma once
#include <cstdint>

namespace firedemo {

namespace machine {

// The DAC's 256 entries of red, green and blue, 6 bits each.
using Dac = uint8_t[256][3];
constexpr int kDacBytes = sizeof(Dac);

}  // namespace machine

// A 6-bit DAC component as 8 bits, round(v * 255 / 63), wherever a host or
// tool shows colours. 63 is odd, so no value lies halfway.
inline uint8_t DacTo8Bit(uint8_t v) { return static_cast<uint8_t>((v * 255 + 31) / 63); }

}  // namespace firedemo
