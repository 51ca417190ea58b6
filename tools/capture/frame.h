// The size of one refresh as the display showed it.
#pragma once
#include <cstdint>

#include "pc/machine.h"

namespace firedemo::capture {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr int kPixels = kWidth * kHeight;
constexpr int kDacBytes = 256 * 3;

}  // namespace firedemo::capture
