// The image table: five slots, allocated and freed together.
#include "image/image_table.h"

#include <cstdlib>

namespace firedemo {

// Owns the pixel buffers of the slots: AllocateImages fills them in order, FreeImages releases
// them, and ResetImageTable also forgets how far allocation got.
Image ImageTable[kImageSlots] = {};
const int16_t slotCount = kImageSlots;
int16_t highestAllocatedSlot = -1;

namespace {

constexpr uint16_t kFreshWidth = 80;
constexpr uint16_t kFreshHeight = 100;

}  // namespace

void AllocateImages() {
  highestAllocatedSlot = -1;
  for (int16_t slot = 0; slot < slotCount; ++slot) {
    Image& image = ImageTable[slot];
    // Overwrites the old pointer without freeing it, so buffers from an earlier call must be
    // released first.
    image = Image{kFreshWidth, kFreshHeight, nullptr};
    image.pixels = static_cast<uint8_t*>(calloc(kFreshWidth * kFreshHeight, 1));
    // The failing slot keeps its size but has no buffer: if slot 3 fails, highestAllocatedSlot
    // stays 2.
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

void ResetImageTable() {
  FreeImages();
  highestAllocatedSlot = -1;
}

}  // namespace firedemo
