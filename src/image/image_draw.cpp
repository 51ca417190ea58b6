#include "image/image_draw.h"

#include <cstring>

#include "display/video.h"
#include "image/image_table.h"

namespace firedemo {

namespace {

// The slot's image when it has pixels to draw, else null: nothing is drawn
// from a missing slot or buffer.
const Image* DrawableImage(int16_t slot) {
  if (slot < 0 || slot >= slotCount) return nullptr;
  const Image& image = ImageTable[slot];
  if (image.pixels == nullptr || image.width == 0 || image.height == 0) return nullptr;
  return &image;
}

bool OnScreen(int16_t column, int16_t row) {
  return column >= 0 && column < kScreenWidth && row >= 0 && row < kScreenHeight;
}

uint8_t& ScreenAt(int16_t column, int16_t row) { return VirtualScreen[row * kScreenWidth + column]; }

int16_t Sum(int32_t a, int32_t b) { return static_cast<int16_t>(a + b); }

}  // namespace

void DrawImageMasked(int16_t slot, int16_t x, int16_t y, int16_t transparentColour) {
  const Image* image = DrawableImage(slot);
  if (image == nullptr) return;
  int16_t r = 0;
  do {
    int16_t c = 0;
    do {
      const uint8_t v = image->pixels[static_cast<uint16_t>(c + r * image->width)];
      const int16_t column = Sum(x, c);
      const int16_t row = Sum(y, r);
      if (v != transparentColour && OnScreen(column, row)) ScreenAt(column, row) = v;
      c = Sum(c, 1);
    } while (static_cast<uint16_t>(c) < image->width && Sum(x, c) < kScreenWidth);
    r = Sum(r, 1);
  } while (static_cast<uint16_t>(r) < image->height && Sum(y, r) < kScreenHeight);
}

void DrawImageScaled(int16_t slot, int16_t x, int16_t y, int16_t scale, int16_t rowOffset) {
  const Image* image = DrawableImage(slot);
  if (image == nullptr) return;
  int16_t r = 0;
  do {
    const int16_t row = Sum(Sum(static_cast<int16_t>(r * scale), y), rowOffset);
    int16_t c = 0;
    do {
      // The run, cut to the screen row; a row off the screen gets nothing.
      const int32_t start = static_cast<int16_t>(Sum(x, c) * scale);
      const int32_t first = start < 0 ? 0 : start;
      const int32_t end = start + scale > kScreenWidth ? kScreenWidth : start + scale;
      if (row >= 0 && row < kScreenHeight && first < end) {
        const uint8_t v = image->pixels[static_cast<uint16_t>(c + r * image->width)];
        std::memset(&VirtualScreen[row * kScreenWidth + first], v, static_cast<size_t>(end - first));
      }
      c = Sum(c, 1);
    } while (static_cast<uint16_t>(c) < image->width &&
             static_cast<int16_t>(Sum(x, c) * scale) < kScreenWidth);
    r = Sum(r, 1);
  } while (static_cast<uint16_t>(r) < image->height &&
           Sum(static_cast<int16_t>(r * scale), y) < kScreenHeight);
}

void MirrorScreen(int16_t xStart, int16_t yStart, int16_t xEnd, int16_t yEnd, int16_t axis) {
  int16_t row = yStart;
  do {
    int16_t column = xStart;
    do {
      // Read back through the screen: a pixel written earlier in this call
      // is copied with its new value.
      const int16_t target = static_cast<int16_t>(axis - column);
      if (OnScreen(column, row) && OnScreen(target, row)) ScreenAt(target, row) = ScreenAt(column, row);
      column = Sum(column, 1);
    } while (column < xEnd);
    row = Sum(row, 1);
  } while (row < yEnd);
}

void DrawImageClipped(int16_t slot, int16_t x, int16_t y) {
  const Image* image = DrawableImage(slot);
  if (image == nullptr) return;
  int16_t n = static_cast<int16_t>(image->width);
  int16_t s = 0;
  if (Sum(x, image->width) > kScreenWidth) n = static_cast<int16_t>(kScreenWidth - x);
  if (x < 1) {
    s = static_cast<int16_t>(-x);
    n = static_cast<int16_t>(n - s);
    x = 0;
  }
  if (x + n > kScreenWidth) n = static_cast<int16_t>(kScreenWidth - x);  // x + width wrapped above
  if (n < 1) return;
  const int32_t pixelCount = static_cast<int32_t>(image->width) * image->height;
  int16_t r = 0;
  do {
    const int16_t row = Sum(y, r);
    const uint16_t offset = static_cast<uint16_t>(r * image->width + s);
    const int32_t count = offset + n > pixelCount ? pixelCount - offset : n;  // never past the buffer
    if (row > 0 && row < kScreenHeight && count > 0) {
      std::memcpy(&ScreenAt(x, row), image->pixels + offset, static_cast<size_t>(count));
    }
    r = Sum(r, 1);
  } while (static_cast<uint16_t>(r) < image->height && Sum(y, r) < kScreenHeight);
}

}  // namespace firedemo
