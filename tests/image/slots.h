// Gives an image slot a buffer of any size for a test.
#pragma once
#include <cstdlib>
#include <cstring>

#include "image/image_table.h"

namespace firedemo::test {

// Replaces the slot's buffer with one of width x height bytes, all `fill`.
inline void GiveSlot(int16_t slot, uint16_t width, uint16_t height, uint8_t fill) {
  Image& image = ImageTable[slot];
  free(image.pixels);
  const size_t size = static_cast<size_t>(width) * height;
  image = Image{width, height, static_cast<uint8_t*>(malloc(size))};
  std::memset(image.pixels, fill, size);
}

}  // namespace firedemo::test
