// Readers for what the capture tool writes, on the formats' own libraries.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "pc/machine.h"
#include "pc/pc.h"

namespace firedemo::test {

constexpr size_t kFrameBytes = kVideoMemorySize;
constexpr size_t kRecordBytes = kFrameBytes + machine::kDacBytes;

// A DAC component in 8 bits: round(v * 255 / 63).
int Scale6To8(int v);
// 320 x 200 x (r, g, b) of indexed pixels under a 6-bit DAC.
std::vector<uint8_t> RgbOf(const uint8_t* pixels, const uint8_t* dac);

struct Png {
  int width = 0, height = 0, bitDepth = 0, colourType = 0;
  std::vector<uint8_t> palette;  // r, g, b per entry
  std::vector<uint8_t> pixels;
};
bool ReadPng(const std::string& path, Png& png);

// One GIF frame: its delay and the whole picture once it is drawn.
struct GifFrame {
  int delay = 0;
  bool ownColours = false;
  std::vector<uint8_t> rgb;
};
struct Gif {
  int width = 0, height = 0;
  std::vector<uint8_t> globalColours;  // r, g, b per entry
  std::vector<GifFrame> frames;
};
bool ReadGif(const std::string& path, Gif& gif);

}  // namespace firedemo::test
