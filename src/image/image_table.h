// The five image slots every picture of the demo lives in.
#pragma once
#include <cstdint>

namespace firedemo {

struct Image {
  uint16_t width;
  uint16_t height;
  uint8_t* pixels;  // width * height bytes, pixel (x, y) at x + y * width
};

// Every image the demo draws or samples, by slot number 0 to 4.
constexpr int16_t kImageSlots = 5;
extern Image ImageTable[kImageSlots];
extern const int16_t slotCount;       // always 5
extern int16_t highestAllocatedSlot;  // -1 until AllocateImages gives one

// At set-up: gives every slot a fresh 80 x 100 buffer of zeros, in order,
// stopping at the first that cannot be had (highestAllocatedSlot tells how
// far it got).
void AllocateImages();
// At shut-down: releases every buffer; each slot is left 0 x 0 without one,
// so a second call releases nothing twice.
void FreeImages();
// Releases every buffer and empties the table, as at program start (no
// slot allocated).
void ResetImageTable();

// The queries and pixel operations are inline: the fire and the rasteriser
// go through them for every pixel. A slot number outside the table, a slot
// without buffer, or an offset x + y * width (16 bits) outside the buffer
// reads 0 and writes nothing.
inline bool IsSlot(int16_t slot) { return slot >= 0 && slot < kImageSlots; }

// The slot's image when it has pixels to draw or sample (a buffer and no
// side of 0), else null.
inline const Image* ImageWithPixels(int16_t slot) {
  if (!IsSlot(slot)) return nullptr;
  const Image& image = ImageTable[slot];
  return image.pixels != nullptr && image.width > 0 && image.height > 0 ? &image : nullptr;
}

inline uint16_t ImageWidth(int16_t slot) { return IsSlot(slot) ? ImageTable[slot].width : 0; }

inline uint16_t ImageHeight(int16_t slot) { return IsSlot(slot) ? ImageTable[slot].height : 0; }

// The slot's byte at (x, y), or null when there is none.
inline uint8_t* ImagePixelAt(int16_t slot, int16_t x, int16_t y) {
  if (!IsSlot(slot)) return nullptr;
  const Image& image = ImageTable[slot];
  const uint16_t offset = static_cast<uint16_t>(x + y * image.width);
  if (image.pixels == nullptr || offset >= static_cast<uint32_t>(image.width) * image.height) return nullptr;
  return image.pixels + offset;
}

// Row y of the slot as one run of width bytes, each as GetImagePixel reads
// it; null for a slot without buffer, a row outside the image, and a row
// whose 16-bit offsets would wrap (only in an image of more than 65,535
// pixels, which the table never holds).
inline uint8_t* ImageRowAt(int16_t slot, int16_t y) {
  if (!IsSlot(slot)) return nullptr;
  const Image& image = ImageTable[slot];
  const int32_t start = static_cast<int32_t>(y) * image.width;
  if (image.pixels == nullptr || y < 0 || y >= image.height || start + image.width > 65536) return nullptr;
  return image.pixels + start;
}

// The pixel at (x, y), or 0; and writing one (the colour's low byte).
inline uint16_t GetImagePixel(int16_t slot, int16_t x, int16_t y) {
  const uint8_t* pixel = ImagePixelAt(slot, x, y);
  return pixel != nullptr ? *pixel : 0;
}

inline void SetImagePixel(int16_t slot, int16_t x, int16_t y, int16_t colour) {
  uint8_t* pixel = ImagePixelAt(slot, x, y);
  if (pixel != nullptr) *pixel = static_cast<uint8_t>(colour);
}

}  // namespace firedemo
