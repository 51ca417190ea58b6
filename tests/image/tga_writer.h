// Writes small colour-mapped TGA pictures for the loader's tests.
#pragma once
#include <cstdint>
#include <vector>

namespace firedemo::test {

struct TgaPicture {
  uint8_t idLength = 0;
  uint8_t colourMapType = 1;
  uint8_t imageType = 1;
  uint16_t firstEntry = 0;
  uint8_t entrySize = 24;
  uint16_t xOrigin = 0;
  uint16_t yOrigin = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t pixelDepth = 8;
  uint8_t descriptor = 0x20;  // top row first
  std::vector<uint8_t> colourMap;  // blue, green, red per entry
  std::vector<uint8_t> pixels;     // in file order
  std::vector<uint8_t> trailer;    // after the pixel data
};

// The file's bytes; the id field is filled with 0x77 and the colour map
// length is the number of whole entries in colourMap.
std::vector<unsigned char> TgaBytes(const TgaPicture& picture);

}  // namespace firedemo::test
