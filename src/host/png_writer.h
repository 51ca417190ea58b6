// Pictures of video memory as PNG files: the 320x200 indexed picture whose
// pixels are the video memory bytes and whose palette is the DAC, and the
// same enlarged to the 4:3 shape a monitor showed.
#pragma once
#include <cstdint>
#include <string>

#include "host/output_file.h"
#include "pc/machine.h"

namespace firedemo {

// Put under its name only when whole (sync as for OutputFile::Commit);
// false with a message naming the file and what was left.
bool WriteIndexedPng(const std::string& path, const uint8_t* videoMemory, const machine::Dac& dac,
                     std::string& error, host::Sync sync = host::Sync::kNow);

}  // namespace firedemo
