#pragma once
#include <cstdint>
#include <string>

#include "frame.h"

namespace firedemo::capture {

// An indexed 320x200 PNG with the DAC as its palette; false with a message.
bool WritePng(const std::string& path, const uint8_t* pixels, const machine::Dac& dac, std::string& error);

}  // namespace firedemo::capture
