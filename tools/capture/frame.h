// The size of one refresh as the display showed it.
#pragma once
#include <cstdint>

#include "pc/machine.h"
#include "pc/pc.h"

namespace firedemo::capture {

constexpr int kWidth = kGraphicsWidth;
constexpr int kHeight = kGraphicsHeight;
constexpr int kPixels = kVideoMemorySize;
constexpr int kDacBytes = machine::kDacBytes;

}  // namespace firedemo::capture
