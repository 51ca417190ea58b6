#pragma once
#include <cstdint>
#include <string>

#include "frame.h"
#include "host/output_file.h"

namespace firedemo::capture {

// An indexed 320x200 PNG with the DAC as its palette, put under its name
// only when whole; false with a message that says what was left.
// sync as for OutputFile::Commit.
bool WritePng(const std::string& path, const uint8_t* pixels, const machine::Dac& dac, std::string& error,
              host::Sync sync = host::Sync::kNow);

}  // namespace firedemo::capture
