// The fire effect: new heat along the bottom, then each pixel smoothed
// from those below it and a side neighbour.
#include "image/fire.h"

#include <algorithm>
#include <cstring>

#include "image/image_table.h"
#include "image/random.h"

namespace firedemo {

namespace {

// The smallest image and widest drift for which every neighbour read lies
// inside the image.
constexpr int16_t kMinFireWidth = 7;
constexpr int16_t kMinFireHeight = 5;
constexpr int16_t kMaxDrift = 3;
constexpr int16_t kRowsPerSide = 21;  // then the side neighbour flips
constexpr int16_t kBlockColumns = 64;  // five-pixel sums worked out at a time

// New values of `columns` pixels of row[0] from `first` on, when the side
// neighbour d lies to the right: the pixel, the four under it and the
// neighbour, all as they were before the pass.
void SmoothRow(uint8_t* const row[5], int16_t first, int16_t columns, int16_t d, uint8_t* __restrict fresh) {
  const uint8_t* __restrict p = row[0] + first;
  const uint8_t* __restrict r1 = row[1] + first;
  const uint8_t* __restrict r2 = row[2] + first;
  const uint8_t* __restrict r3 = row[3] + first;
  const uint8_t* __restrict r4 = row[4] + first;
  for (int32_t j = 0; j < columns; ++j) {
    fresh[j] = static_cast<uint8_t>((p[j] + r1[j] + r2[j] + r3[j] + r4[j] + p[j + d]) / 6);
  }
}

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

  // Smoothing, in place. In the loops' order (column by column, each top to
  // bottom) every pixel takes the five pixels at and below it as they were
  // before the pass, and its side neighbour: with its new value when d < 0
  // and that column (3 or more) came earlier, as it was otherwise. Rows
  // never read the rows above them, so the same image comes out band by
  // band from the top, each band the 21 rows of one side taken column by
  // column as before: the five-pixel sums of a block of columns first (a
  // loop that vectorises), then the new values: all at once when the
  // neighbour is on the right, else the band's rows side by side (each row a
  // chain from left to right, the chains independent of each other).
  // Without a buffer every read gives 0 and no write lands: nothing to do.
  // (An image too large for 16-bit offsets, which the table never holds, is
  // left alone too.)
  if (ImageRowAt(slot, static_cast<int16_t>(h - 1)) == nullptr) return;
  const int16_t end = static_cast<int16_t>(w - 3);
  for (int16_t top = 0; top < h - 4; top = static_cast<int16_t>(top + kRowsPerSide)) {
    const int16_t bandRows = std::min<int16_t>(kRowsPerSide, static_cast<int16_t>(h - 4 - top));
    const int16_t d = (top / kRowsPerSide) % 2 == 0 ? drift : static_cast<int16_t>(-drift);
    uint8_t* rows[kRowsPerSide + 4];
    for (int16_t i = 0; i < bandRows + 4; ++i) rows[i] = ImageRowAt(slot, static_cast<int16_t>(top + i));
    for (int16_t first = 3; first < end; first = static_cast<int16_t>(first + kBlockColumns)) {
      const int16_t columns = std::min<int16_t>(kBlockColumns, static_cast<int16_t>(end - first));
      if (d > 0) {
        // Every neighbour read is one the pass has not written yet, so each
        // row's new values come at once from the old ones.
        for (int16_t i = 0; i < bandRows; ++i) {
          uint8_t fresh[kBlockColumns];
          SmoothRow(rows + i, first, columns, d, fresh);
          std::memcpy(rows[i] + first, fresh, static_cast<size_t>(columns));
        }
        continue;
      }
      uint16_t below[kRowsPerSide][kBlockColumns];  // each pixel and the four under it
      for (int16_t i = 0; i < bandRows; ++i) {
        const uint8_t* p = rows[i] + first;
        for (int16_t j = 0; j < columns; ++j) {
          below[i][j] = static_cast<uint16_t>(p[j] + rows[i + 1][first + j] + rows[i + 2][first + j] +
                                              rows[i + 3][first + j] + rows[i + 4][first + j]);
        }
      }
      // The image's rows lie w bytes apart, so the band is walked from its
      // top row's pointer by whole-number steps.
      for (int32_t j = 0; j < columns; ++j) {
        uint8_t* column = rows[0] + first + j;
        const uint16_t* sums = &below[0][j];
        for (int32_t i = 0; i < bandRows; ++i) {
          uint8_t* p = column + i * w;
          p[0] = static_cast<uint8_t>((sums[i * kBlockColumns] + p[d]) / 6);
        }
      }
    }
  }
}

}  // namespace firedemo
