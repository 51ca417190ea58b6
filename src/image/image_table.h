// The five image slots every picture of the system lives in.
#pragma once
#include <cstdint>

namespace firedemo {

struct Image {
  uint16_t width;
  uint16_t height;
  uint8_t* pixels;  // width * height bytes, pixel (x, y) at x + y * width
};

constexpr int16_t kImageSlots = 5;
extern Image ImageTable[kImageSlots];
extern const int16_t slotCount;      // always 5
extern int16_t highestAllocatedSlot;  // -1 until AllocateImages gives one

void AllocateImages();
void FreeImages();
uint16_t ImageWidth(int16_t slot);
uint16_t ImageHeight(int16_t slot);
uint16_t GetImagePixel(int16_t slot, int16_t x, int16_t y);
void SetImagePixel(int16_t slot, int16_t x, int16_t y, int16_t colour);

}  // namespace firedemo
