// Image slots with known contents for tests.
#include "slots.h"

#include <cstdlib>

#include "image/image_table.h"

namespace firedemo::test {

void GiveSlot(int16_t slot, uint16_t width, uint16_t height, const std::function<uint8_t(int x, int y)>& colour) {
  Image& image = ImageTable[slot];
  std::free(image.pixels);
  // malloc, not calloc: a test that makes calloc fail still gets its slot.
  const size_t size = static_cast<size_t>(width) * height;
  image = Image{width, height, static_cast<uint8_t*>(std::malloc(size + 1))};
  image.pixels[size] = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.pixels[x + y * width] = colour(x, y);
  }
}

void GiveSlot(int16_t slot, uint16_t width, uint16_t height, uint8_t fill) {
  GiveSlot(slot, width, height, [fill](int, int) { return fill; });
}

}  // namespace firedemo::test
