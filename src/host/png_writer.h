// Pictures of video memory as PNG files: the 320x200 indexed picture whose
// pixels are the video memory bytes and whose palette is the DAC, and the
// same enlarged to the 4:3 shape a monitor showed.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "pc/machine.h"

namespace firedemo {

// False with a message naming the file.
bool WriteIndexedPng(const std::string& path, const uint8_t* videoMemory, const machine::Dac& dac,
                     std::string& error);
// The same into an open stream (an output file that is made whole later);
// name is for the message.
bool WriteIndexedPng(std::FILE* stream, const std::string& name, const uint8_t* videoMemory,
                     const machine::Dac& dac, std::string& error);

}  // namespace firedemo
