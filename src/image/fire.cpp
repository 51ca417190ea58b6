#include "image/fire.h"

#include "image/image_table.h"

namespace firedemo {

uint32_t randState = 1;

int16_t rand() {
  randState = randState * 22695477u + 1u;
  return static_cast<int16_t>((randState >> 16) & 0x7FFF);
}

namespace {

// The smallest image and widest drift for which every neighbour read lies
// inside the image.
constexpr int16_t kMinFireWidth = 7;
constexpr int16_t kMinFireHeight = 5;
constexpr int16_t kMaxDrift = 3;
constexpr int16_t kRowsPerDrift = 20;  // the side flips after 21 rows

}  // namespace

void UpdateFire(int16_t slot, int16_t chance, int16_t coldColour, int16_t hotColour, int16_t drift) {
  const int16_t w = static_cast<int16_t>(ImageWidth(slot));
  const int16_t h = static_cast<int16_t>(ImageHeight(slot));
  if (w < kMinFireWidth || h < kMinFireHeight || drift < -kMaxDrift || drift > kMaxDrift) return;

  int16_t x = 0;
  do {
    const int32_t v = static_cast<int32_t>(rand()) * chance / 32768;
    const int16_t colour = v != 0 ? coldColour : hotColour;
    SetImagePixel(slot, x, static_cast<int16_t>(h - 3), colour);
    SetImagePixel(slot, x, static_cast<int16_t>(h - 4), colour);
    ++x;
  } while (x < w);

  // In place: a left neighbour already done in this pass gives its new value.
  x = 3;
  do {
    int16_t d = drift;
    int16_t k = 0;
    int16_t y = 0;
    do {
      const int16_t sum = static_cast<int16_t>(
          GetImagePixel(slot, x, y) + GetImagePixel(slot, static_cast<int16_t>(x + d), y) +
          GetImagePixel(slot, x, static_cast<int16_t>(y + 1)) + GetImagePixel(slot, x, static_cast<int16_t>(y + 2)) +
          GetImagePixel(slot, x, static_cast<int16_t>(y + 3)) + GetImagePixel(slot, x, static_cast<int16_t>(y + 4)));
      SetImagePixel(slot, x, y, static_cast<int16_t>(sum / 6));
      ++k;
      if (k > kRowsPerDrift) {
        k = 0;
        d = static_cast<int16_t>(-d);
      }
      ++y;
    } while (y < h - 4);
    ++x;
  } while (x < w - 3);
}

}  // namespace firedemo
