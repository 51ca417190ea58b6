// The fire effect: new heat along the bottom, then each pixel smoothed
// from those below it and a side neighbour.
#include "image/fire.h"

#include <algorithm>
#include <cstring>

#include "image/image_table.h"
#include "image/random.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Rows of 8 16-bit values become columns.
inline void Transpose8(__m128i r[8]) {
  const __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]), a1 = _mm_unpackhi_epi16(r[0], r[1]);
  const __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]), a3 = _mm_unpackhi_epi16(r[2], r[3]);
  const __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]), a5 = _mm_unpackhi_epi16(r[4], r[5]);
  const __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]), a7 = _mm_unpackhi_epi16(r[6], r[7]);
  const __m128i b0 = _mm_unpacklo_epi32(a0, a2), b1 = _mm_unpackhi_epi32(a0, a2);
  const __m128i b2 = _mm_unpacklo_epi32(a1, a3), b3 = _mm_unpackhi_epi32(a1, a3);
  const __m128i b4 = _mm_unpacklo_epi32(a4, a6), b5 = _mm_unpackhi_epi32(a4, a6);
  const __m128i b6 = _mm_unpacklo_epi32(a5, a7), b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

// A leftward band's block, its rows side by side as the lanes of three
// vectors: the sums turned into columns, each column's new values from the
// sums and the new values d columns before (x / 6 is the high half of
// x * 43691, shifted by 2, for every sum up to 6 * 255), turned back into
// rows. The lanes past the band's rows and the columns past the block's
// carry values nothing stores. `chain` holds kMaxDrift columns before the
// block's.
void LeftwardBlock(uint8_t* const rows[], int16_t bandRows, int16_t first, int16_t columns, int16_t d,
                   const uint16_t below[][kBlockColumns], __m128i chain[][3]) {
  constexpr int kGroups = kBandLanes / 8;
  const int columnGroups = (columns + 7) / 8;
  __m128i sums[kBlockColumns][kGroups];
  for (int g = 0; g < kGroups; ++g) {
    for (int c = 0; c < columnGroups; ++c) {
      __m128i r[8];
      for (int k = 0; k < 8; ++k) r[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&below[8 * g + k][8 * c]));
      Transpose8(r);
      for (int k = 0; k < 8; ++k) sums[8 * c + k][g] = r[k];
    }
  }
  uint16_t before[kBandLanes] = {};
  for (int j = d; j < 0; ++j) {
    for (int i = 0; i < bandRows; ++i) before[i] = rows[i][first + j];
    for (int g = 0; g < kGroups; ++g) {
      chain[kMaxDrift + j][g] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(before + 8 * g));
    }
  }
  const __m128i sixth = _mm_set1_epi16(static_cast<int16_t>(43691));
  if (d == -1) {
    // The scene's drift: each column's values carried in registers to the
    // next, not through the stores and loads of `chain`.
    __m128i before1[kGroups];
    for (int g = 0; g < kGroups; ++g) before1[g] = chain[kMaxDrift - 1][g];
    for (int j = 0; j < columns; ++j) {
      for (int g = 0; g < kGroups; ++g) {
        before1[g] = _mm_srli_epi16(_mm_mulhi_epu16(_mm_add_epi16(sums[j][g], before1[g]), sixth), 2);
        chain[kMaxDrift + j][g] = before1[g];
      }
    }
  } else {
    for (int j = 0; j < columns; ++j) {
      for (int g = 0; g < kGroups; ++g) {
        const __m128i sum = _mm_add_epi16(sums[j][g], chain[kMaxDrift + j + d][g]);
        chain[kMaxDrift + j][g] = _mm_srli_epi16(_mm_mulhi_epu16(sum, sixth), 2);
      }
    }
  }
  for (int g = 0; g < kGroups; ++g) {
    for (int c = 0; c < columnGroups; ++c) {
      __m128i r[8];
      for (int k = 0; k < 8; ++k) r[k] = chain[kMaxDrift + 8 * c + k][g];
      Transpose8(r);
      const int count = std::min(8, columns - 8 * c);
      for (int k = 0; k < 8 && 8 * g + k < bandRows; ++k) {
        uint8_t* to = rows[8 * g + k] + first + 8 * c;
        const __m128i bytes = _mm_packus_epi16(r[k], r[k]);
        if (count == 8) {
          _mm_storel_epi64(reinterpret_cast<__m128i*>(to), bytes);
        } else {
          uint8_t some[16];
          _mm_storeu_si128(reinterpret_cast<__m128i*>(some), bytes);
          std::memcpy(to, some, static_cast<size_t>(count));
        }
      }
    }
  }
}
#endif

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
  uint16_t below[kBandLanes][kBlockColumns] = {};  // each pixel and the four under it
#if defined(__SSE2__)
  __m128i chain[kMaxDrift + kBlockColumns][kBandLanes / 8] = {};
#endif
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
#if defined(__SSE2__)
      if (d < 0) {  // with d = 0 a pixel takes itself, as it was
        LeftwardBlock(rows, bandRows, first, columns, d, below, chain);
        continue;
      }
#endif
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
