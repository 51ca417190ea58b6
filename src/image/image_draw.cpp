// Drawing image slots into the virtual screen (masked, enlarged, clipped) and mirroring a band of it.
#include "image/image_draw.h"

#include <cstring>
#include <utility>

// The mirror's kernel is written once in the compilers' portable vector
// types; x86-64 builds also compile it for AVX2, taken when the processor
// has it.
#if defined(__x86_64__) && defined(__GNUC__)
#define FIREDEMO_MIRROR_AVX2 1
#else
#define FIREDEMO_MIRROR_AVX2 0
#endif

#include "display/video.h"
#include "image/image_table.h"
#include "image/vector_inline.h"

namespace firedemo {

namespace {

bool OnScreen(int16_t column, int16_t row) {
  return column >= 0 && column < kScreenWidth && row >= 0 && row < kScreenHeight;
}

uint8_t& ScreenAt(int16_t column, int16_t row) { return VirtualScreen[row * kScreenWidth + column]; }

int16_t Sum(int32_t a, int32_t b) { return static_cast<int16_t>(a + b); }

}  // namespace

void DrawImageMasked(int16_t slot, int16_t x, int16_t y, int16_t transparentColour) {
  const Image* image = ImageWithPixels(slot);
  if (image == nullptr) return;  // nothing is drawn from a missing slot or buffer
  // Every row walks the same image columns: from 0 while c < width and
  // x + c < 320 (x + c in 16 bits). Those that land on the screen form one
  // run, [first, end), worked out once.
  int32_t first = 0;
  int32_t end = 0;
  int32_t c = 0;
  do {
    const int16_t column = Sum(x, c);
    if (column >= 0 && column < kScreenWidth) {
      if (first == end) {
        first = c;
        end = c + 1;
      } else if (end == c) {
        end = c + 1;  // it is one run; a gap never gets in
      }
    }
    ++c;
  } while (c < image->width && Sum(x, c) < kScreenWidth);

  // A colour outside 0..255 matches no pixel.
  const bool byteColour = transparentColour >= 0 && transparentColour <= 255;
  const uint8_t transparent = static_cast<uint8_t>(transparentColour);
  int16_t r = 0;
  do {
    const int16_t row = Sum(y, r);
    if (first < end && row >= 0 && row < kScreenHeight) {
      const uint8_t* source = ImageRowAt(slot, r);
      uint8_t* out = &ScreenAt(Sum(x, first), row);
      if (source != nullptr && byteColour) {
        // Bytes against a byte, blended by a mask rather than chosen, so the
        // loop vectorises sixteen pixels wide (a choice can become a store
        // of each byte on its own).
        const uint8_t* in = source + first;
        for (int32_t i = 0; i < end - first; ++i) {
          const uint8_t seeThrough = static_cast<uint8_t>(-static_cast<int32_t>(in[i] == transparent));
          out[i] = static_cast<uint8_t>((in[i] & ~seeThrough) | (out[i] & seeThrough));
        }
      } else {
        for (int32_t i = 0; i < end - first; ++i) {
          const int32_t column = first + i;
          const uint8_t v = source != nullptr
                                ? source[column]
                                : static_cast<uint8_t>(GetImagePixel(slot, static_cast<int16_t>(column), r));
          if (v != transparentColour) out[i] = v;
        }
      }
    }
    r = Sum(r, 1);
  } while (static_cast<uint16_t>(r) < image->height && Sum(y, r) < kScreenHeight);
}

namespace {

// One enlarged pixel: its run cut to the screen row; a row off the screen
// gets nothing.
void DrawRun(int16_t row, int32_t start, int16_t scale, uint8_t v) {
  const int32_t first = start < 0 ? 0 : start;
  const int32_t end = start + scale > kScreenWidth ? kScreenWidth : start + scale;
  if (row >= 0 && row < kScreenHeight && first < end) {
    std::memset(&VirtualScreen[row * kScreenWidth + first], v, static_cast<size_t>(end - first));
  }
}

// count whole runs of scale bytes side by side; pairs, the scene's scale,
// as 16-bit stores, which vectorise.
void DrawRuns(uint8_t* out, const uint8_t* source, int32_t count, int16_t scale) {
  if (scale == 2) {
    for (int32_t i = 0; i < count; ++i) {
      const uint16_t pair = static_cast<uint16_t>(source[i] * 0x0101u);
      std::memcpy(out + 2 * i, &pair, 2);
    }
    return;
  }
  for (int32_t i = 0; i < count; ++i) std::memset(out + i * scale, source[i], static_cast<size_t>(scale));
}

}  // namespace

void DrawImageScaled(int16_t slot, int16_t x, int16_t y, int16_t scale, int16_t rowOffset) {
  const Image* image = ImageWithPixels(slot);
  if (image == nullptr) return;  // nothing is drawn from a missing slot or buffer
  // Every row walks the same image columns, from 0 while c < width and the
  // run start (x + c) * scale (16 bits) < 320. The first stretch of runs
  // wholly on the screen, each scale columns after the one before, is
  // worked out once and drawn in one go; other runs are cut one by one.
  auto runStart = [&](int32_t c) -> int32_t { return static_cast<int16_t>(Sum(x, c) * scale); };
  int32_t visited = 0;
  int32_t inner = 0;
  int32_t innerEnd = 0;
  do {
    const int32_t start = runStart(visited);
    const bool whole = scale > 0 && start >= 0 && start + scale <= kScreenWidth;
    if (whole && inner == innerEnd) {
      inner = visited;
      innerEnd = visited + 1;
    } else if (whole && innerEnd == visited && start == runStart(visited - 1) + scale) {
      innerEnd = visited + 1;
    }
    ++visited;
  } while (visited < image->width && runStart(visited) < kScreenWidth);

  int16_t r = 0;
  do {
    const int16_t row = Sum(Sum(static_cast<int16_t>(r * scale), y), rowOffset);
    if (row >= 0 && row < kScreenHeight) {
      const uint8_t* source = ImageRowAt(slot, r);
      for (int32_t c = 0; c < visited; ++c) {
        if (c == inner && inner < innerEnd && source != nullptr) {
          DrawRuns(&VirtualScreen[row * kScreenWidth + runStart(inner)], source + inner, innerEnd - inner, scale);
          c = innerEnd - 1;
        } else {
          DrawRun(row, runStart(c), scale, image->pixels[static_cast<uint16_t>(c + r * image->width)]);
        }
      }
    }
    r = Sum(r, 1);
  } while (static_cast<uint16_t>(r) < image->height && Sum(static_cast<int16_t>(r * scale), y) < kScreenHeight);
}

namespace {

// The bytes of a vector in reverse order.
template <typename Bytes, size_t... I>
FIREDEMO_VECTOR_INLINE Bytes Reversed(Bytes v, std::index_sequence<I...>) {
  return __builtin_shufflevector(v, v, (sizeof...(I) - 1 - I)...);
}

// Columns from c while c + N <= end, N bytes at a time reversed into place
// across the axis; returns the column it stopped at.
template <int N>
FIREDEMO_VECTOR_INLINE int16_t ReverseRuns(uint8_t* line, int16_t c, int16_t end, int16_t axis) {
  typedef uint8_t Bytes __attribute__((vector_size(N)));
  for (; c + N <= end; c = static_cast<int16_t>(c + N)) {
    Bytes bytes;
    std::memcpy(&bytes, line + c, N);
    bytes = Reversed(bytes, std::make_index_sequence<N>());
    std::memcpy(line + axis - c - (N - 1), &bytes, N);
  }
  return c;
}

// The widest run a register reverses in one shuffle: GCC takes a vector
// wider than the target's registers, or one it has no byte shuffle for,
// byte by byte, but eight bytes as one swap of a 64-bit word.
#if defined(__wasm_simd128__) || defined(__ARM_NEON) || defined(__SSSE3__)
constexpr int kMirrorRun = 16;
#else
constexpr int kMirrorRun = 8;
#endif

// Rows from yStart while row < yEnd (at least one), those on the screen
// mirrored: columns first..reversedEnd-1 by runs (widest first), then the
// rest to end one by one, in order.
template <int N>
FIREDEMO_VECTOR_INLINE void MirrorRows(int16_t yStart, int16_t yEnd, int16_t first, int16_t reversedEnd, int16_t end,
                                       int16_t axis) {
  int16_t row = yStart;
  do {
    if (first < end && row >= 0 && row < kScreenHeight) {
      uint8_t* line = &VirtualScreen[row * kScreenWidth];
      int16_t c = ReverseRuns<N>(line, first, reversedEnd, axis);
      if (N > 8) c = ReverseRuns<8>(line, c, reversedEnd, axis);
      for (; c < end; ++c) line[axis - c] = line[c];
    }
    row = Sum(row, 1);
  } while (row < yEnd);
}

void MirrorRowsDefault(int16_t yStart, int16_t yEnd, int16_t first, int16_t reversedEnd, int16_t end, int16_t axis) {
  MirrorRows<kMirrorRun>(yStart, yEnd, first, reversedEnd, end, axis);
}

#if FIREDEMO_MIRROR_AVX2
__attribute__((target("avx2"))) void MirrorRowsAvx2(int16_t yStart, int16_t yEnd, int16_t first, int16_t reversedEnd,
                                                    int16_t end, int16_t axis) {
  MirrorRows<32>(yStart, yEnd, first, reversedEnd, end, axis);
}
#endif

}  // namespace

void MirrorScreen(int16_t xStart, int16_t yStart, int16_t xEnd, int16_t yEnd, int16_t axis) {
  // Every row walks the same columns, from xStart while column < xEnd (at
  // least one). Those whose pixel and target are both on the screen form
  // one run, [first, end), worked out once.
  int16_t first = 0;
  int16_t end = 0;
  int16_t column = xStart;
  do {
    if (OnScreen(column, 0) && OnScreen(static_cast<int16_t>(axis - column), 0)) {
      if (first == end) {
        first = column;
        end = static_cast<int16_t>(column + 1);
      } else if (end == column) {
        end = static_cast<int16_t>(column + 1);  // it is one run; a gap never gets in
      }
    }
    column = Sum(column, 1);
  } while (column < xEnd);

  // Pixels are copied left to right, and a pixel this call has written is
  // read back with its new value: that happens only right of the axis's
  // middle, axis / 2. Up to it every read finds the row as it was, so that
  // part goes by reversed runs; the rest one by one.
  const int16_t middleEnd = static_cast<int16_t>(axis / 2 + 1);
  const int16_t reversedEnd = middleEnd < end ? middleEnd : end;
#if FIREDEMO_MIRROR_AVX2
  if (__builtin_cpu_supports("avx2")) return MirrorRowsAvx2(yStart, yEnd, first, reversedEnd, end, axis);
#endif
  MirrorRowsDefault(yStart, yEnd, first, reversedEnd, end, axis);
}

void DrawImageClipped(int16_t slot, int16_t x, int16_t y) {
  const Image* image = ImageWithPixels(slot);
  if (image == nullptr) return;  // nothing is drawn from a missing slot or buffer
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
