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
constexpr int16_t kRowsPerSide = 21;   // then the side neighbour flips
constexpr int16_t kBlockColumns = 64;  // five-pixel sums worked out at a time
constexpr int16_t kBandLanes = 24;     // a band's rows in whole groups of 8

// New values of `columns` pixels of row[0] from `first` on, in place, when
// the side neighbour d lies to the right: the pixel, the four under it and
// the neighbour, all as they were before the pass, as each pixel is read
// before the loop writes it.
void SmoothRow(uint8_t* const row[5], int16_t first, int16_t columns, int16_t d) {
  uint8_t* p = row[0] + first;
  const uint8_t* __restrict r1 = row[1] + first;
  const uint8_t* __restrict r2 = row[2] + first;
  const uint8_t* __restrict r3 = row[3] + first;
  const uint8_t* __restrict r4 = row[4] + first;
  for (int32_t j = 0; j < columns; ++j) {
    p[j] = static_cast<uint8_t>((p[j] + r1[j] + r2[j] + r3[j] + r4[j] + p[j + d]) / 6);
  }
}

// Eight 16-bit values, in the compilers' portable vector type (one SSE2,
// NEON or SIMD128 register), and eight bytes.
typedef uint16_t Lanes __attribute__((vector_size(16)));
typedef uint8_t LaneBytes __attribute__((vector_size(8)));

// Rows of 8 values become columns: pairs, then quads, then halves
// interleaved.
inline void Transpose8(Lanes r[8]) {
  Lanes a[8], b[8];
  for (int i = 0; i < 8; i += 2) {
    a[i] = __builtin_shufflevector(r[i], r[i + 1], 0, 8, 1, 9, 2, 10, 3, 11);
    a[i + 1] = __builtin_shufflevector(r[i], r[i + 1], 4, 12, 5, 13, 6, 14, 7, 15);
  }
  for (int i = 0; i < 8; i += 4) {
    for (int j = 0; j < 2; ++j) {
      b[i + 2 * j] = __builtin_shufflevector(a[i + j], a[i + j + 2], 0, 1, 8, 9, 2, 3, 10, 11);
      b[i + 2 * j + 1] = __builtin_shufflevector(a[i + j], a[i + j + 2], 4, 5, 12, 13, 6, 7, 14, 15);
    }
  }
  for (int i = 0; i < 4; ++i) {
    r[2 * i] = __builtin_shufflevector(b[i], b[i + 4], 0, 1, 2, 3, 8, 9, 10, 11);
    r[2 * i + 1] = __builtin_shufflevector(b[i], b[i + 4], 4, 5, 6, 7, 12, 13, 14, 15);
  }
}

// A sixth of each sum (at most 6 * 255). WebAssembly has no high half of a
// 16-bit product, in which compilers divide by a constant, so there it is
// spelt out: x / 6 is x * 43691 >> 18 for every 16-bit x.
inline Lanes Sixth(Lanes sum) {
#if defined(__wasm__)
  typedef uint32_t Wide __attribute__((vector_size(32)));
  return __builtin_convertvector(__builtin_convertvector(sum, Wide) * 43691u >> 18, Lanes);
#else
  return sum / 6;
#endif
}

// A leftward band's block, its rows side by side as the lanes of three
// vectors: the sums turned into columns, each column's new values from the
// sums and the new values d columns before, turned back into rows. The
// lanes past the band's rows and the columns past the block's carry values
// nothing stores. `chain` holds kMaxDrift columns before the block's.
void LeftwardBlock(uint8_t* const rows[], int16_t bandRows, int16_t first, int16_t columns, int16_t d,
                   const uint16_t below[][kBlockColumns], Lanes chain[][kBandLanes / 8]) {
  constexpr int kGroups = kBandLanes / 8;
  const int columnGroups = (columns + 7) / 8;
  Lanes sums[kBlockColumns][kGroups];
  for (int g = 0; g < kGroups; ++g) {
    for (int c = 0; c < columnGroups; ++c) {
      Lanes r[8];
      for (int k = 0; k < 8; ++k) std::memcpy(&r[k], &below[8 * g + k][8 * c], sizeof r[k]);
      Transpose8(r);
      for (int k = 0; k < 8; ++k) sums[8 * c + k][g] = r[k];
    }
  }
  uint16_t before[kBandLanes] = {};
  for (int j = d; j < 0; ++j) {
    for (int i = 0; i < bandRows; ++i) before[i] = rows[i][first + j];
    for (int g = 0; g < kGroups; ++g) std::memcpy(&chain[kMaxDrift + j][g], before + 8 * g, sizeof(Lanes));
  }
  if (d == -1) {
    // The scene's drift: each column's values carried in registers to the
    // next, not through the stores and loads of `chain`.
    Lanes before1[kGroups];
    for (int g = 0; g < kGroups; ++g) before1[g] = chain[kMaxDrift - 1][g];
    for (int j = 0; j < columns; ++j) {
      for (int g = 0; g < kGroups; ++g) {
        before1[g] = Sixth(sums[j][g] + before1[g]);
        chain[kMaxDrift + j][g] = before1[g];
      }
    }
  } else {
    for (int j = 0; j < columns; ++j) {
      for (int g = 0; g < kGroups; ++g) chain[kMaxDrift + j][g] = Sixth(sums[j][g] + chain[kMaxDrift + j + d][g]);
    }
  }
  for (int g = 0; g < kGroups; ++g) {
    for (int c = 0; c < columnGroups; ++c) {
      Lanes r[8];
      for (int k = 0; k < 8; ++k) r[k] = chain[kMaxDrift + 8 * c + k][g];
      Transpose8(r);
      const int count = std::min(8, columns - 8 * c);
      for (int k = 0; k < 8 && 8 * g + k < bandRows; ++k) {
        const LaneBytes bytes = __builtin_convertvector(r[k], LaneBytes);  // every value fits a byte
        uint8_t* to = rows[8 * g + k] + first + 8 * c;
        if (count == 8) {
          std::memcpy(to, &bytes, 8);  // one store
        } else {
          std::memcpy(to, &bytes, static_cast<size_t>(count));
        }
      }
    }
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
  // neighbour is on the right or the pixel itself, else the band's rows side
  // by side (each row a chain from left to right, the chains independent of
  // each other).
  // Without a buffer every read gives 0 and no write lands: nothing to do.
  // (An image too large for 16-bit offsets, which the table never holds, is
  // left alone too.)
  if (ImageRowAt(slot, static_cast<int16_t>(h - 1)) == nullptr) return;
  const int16_t end = static_cast<int16_t>(w - 3);
  uint16_t below[kBandLanes][kBlockColumns] = {};  // each pixel and the four under it
  Lanes chain[kMaxDrift + kBlockColumns][kBandLanes / 8] = {};
  for (int16_t top = 0; top < h - 4; top = static_cast<int16_t>(top + kRowsPerSide)) {
    const int16_t bandRows = std::min<int16_t>(kRowsPerSide, static_cast<int16_t>(h - 4 - top));
    const int16_t d = (top / kRowsPerSide) % 2 == 0 ? drift : static_cast<int16_t>(-drift);
    uint8_t* rows[kRowsPerSide + 4];
    for (int16_t i = 0; i < bandRows + 4; ++i) rows[i] = ImageRowAt(slot, static_cast<int16_t>(top + i));
    for (int16_t first = 3; first < end; first = static_cast<int16_t>(first + kBlockColumns)) {
      const int16_t columns = std::min<int16_t>(kBlockColumns, static_cast<int16_t>(end - first));
      if (d >= 0) {
        // Every neighbour read is one the pass has not written yet (or,
        // with d = 0, the pixel itself as it was), so each row's new values
        // come at once from the old ones.
        for (int16_t i = 0; i < bandRows; ++i) SmoothRow(rows + i, first, columns, d);
        continue;
      }
      for (int16_t i = 0; i < bandRows; ++i) {
        const uint8_t* p = rows[i] + first;
        for (int16_t j = 0; j < columns; ++j) {
          below[i][j] = static_cast<uint16_t>(p[j] + rows[i + 1][first + j] + rows[i + 2][first + j] +
                                              rows[i + 3][first + j] + rows[i + 4][first + j]);
        }
      }
      LeftwardBlock(rows, bandRows, first, columns, d, below, chain);
    }
  }
}

}  // namespace firedemo
