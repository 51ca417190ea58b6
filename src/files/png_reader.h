// 320x200 indexed PNGs read back as video memory and DAC: the captures'
// frames and the pictures of the looks' tests.
#pragma once
#include <cstdint>
#include <string>

#include "pc/machine.h"

namespace firedemo {

// The picture's palette indices into videoMemory (kVideoMemorySize bytes)
// and its palette, 8 bits a channel, as the DAC's 6 (rounded). False with
// "PATH: reason" for a file that is not a 320x200 picture.
bool ReadIndexedPng(const std::string& path, uint8_t* videoMemory, machine::Dac& dac, std::string& error);

}  // namespace firedemo
