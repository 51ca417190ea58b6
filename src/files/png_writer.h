// Pictures of video memory as PNG files, indexed, with the DAC as palette.
// Each file appears under its name only when whole (output_file.h).
#pragma once
#include <cstdint>
#include <string>

#include "files/output_file.h"
#include "pc/machine.h"

namespace firedemo {

// What a failed write leaves: path.partial, or nothing.
enum class FailedPng { kKeepPartial, kRemove };

// width x height palette indices, top row first. Put under its name only
// when whole (sync as for OutputFile::Commit); false with a message naming
// the file and what was left.
bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height, const machine::Dac& dac,
                     std::string& error, host::Sync sync = host::Sync::kNow,
                     FailedPng failed = FailedPng::kKeepPartial);

// The 320x200 picture: its pixel values are the video memory bytes.
bool WriteIndexedPng(const std::string& path, const uint8_t* videoMemory, const machine::Dac& dac, std::string& error,
                     host::Sync sync = host::Sync::kNow);

}  // namespace firedemo
