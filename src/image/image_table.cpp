#include "image/image_table.h"

#include <cstdlib>

namespace firedemo {

Image ImageTable[kImageSlots] = {};
const int16_t slotCount = kImageSlots;
int16_t highestAllocatedSlot = -1;

namespace {

constexpr uint16_t kFreshWidth = 80;
constexpr uint16_t kFreshHeight = 100;

// The slot's byte at x + y * width (16-bit offset), or null when the slot
// number, its buffer or the offset does not give one.
uint8_t* PixelAt(int16_t slot, int16_t x, int16_t y) {
  if (slot < 0 || slot >= slotCount) return nullptr;
  const Image& image = ImageTable[slot];
  const uint16_t offset = static_cast<uint16_t>(x + y * image.width);
  if (image.pixels == nullptr || offset >= static_cast<uint32_t>(image.width) * image.height) return nullptr;
  return image.pixels + offset;
}

}  // namespace

void AllocateImages() {
  highestAllocatedSlot = -1;
  for (int16_t slot = 0; slot < slotCount; ++slot) {
    Image& image = ImageTable[slot];
    image = Image{kFreshWidth, kFreshHeight, nullptr};
    image.pixels = static_cast<uint8_t*>(calloc(kFreshWidth * kFreshHeight, 1));
    if (image.pixels == nullptr) return;
    ++highestAllocatedSlot;
  }
}

void FreeImages() {
  for (int16_t slot = 0; slot < slotCount; ++slot) {
    Image& image = ImageTable[slot];
    image.width = 0;
    image.height = 0;
    free(image.pixels);
    image.pixels = nullptr;  // a second call releases nothing twice
  }
}

uint16_t ImageWidth(int16_t slot) { return slot >= 0 && slot < slotCount ? ImageTable[slot].width : 0; }

uint16_t ImageHeight(int16_t slot) { return slot >= 0 && slot < slotCount ? ImageTable[slot].height : 0; }

uint16_t GetImagePixel(int16_t slot, int16_t x, int16_t y) {
  const uint8_t* pixel = PixelAt(slot, x, y);
  return pixel != nullptr ? *pixel : 0;
}

void SetImagePixel(int16_t slot, int16_t x, int16_t y, int16_t colour) {
  uint8_t* pixel = PixelAt(slot, x, y);
  if (pixel != nullptr) *pixel = static_cast<uint8_t>(colour);
}

}  // namespace firedemo
