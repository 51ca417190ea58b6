// The crt look's layout, its software form and its shader's uniforms. The arithmetic follows crt_look.glsl step
// by step (the same weights, sums in the same order), so the two give the same picture within rounding.
#include "present/crt_look.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "pc/pc.h"

namespace firedemo {

namespace {

constexpr int kSourceWidth = kGraphicsWidth;
constexpr int kSourceHeight = kGraphicsHeight;
constexpr int kPadding = 2;  // black source columns either side: the taps reach two past the picture

// The source's fragment shader, built in from crt_look.glsl.
const char kShaderSource[] =
#include "crt_look_glsl.inc"
    ;

// Four floats side by side: SSE2, NEON or SIMD128, or four at a time where there is none.
constexpr int kLanes = 4;
typedef float Lanes __attribute__((vector_size(16)));
typedef uint32_t Words __attribute__((vector_size(16)));
typedef int32_t Ints __attribute__((vector_size(16)));
inline Lanes Splat(float v) { return Lanes{v, v, v, v}; }
inline Lanes Load(const float* p) {
  Lanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void Store(float* p, Lanes v) { std::memcpy(p, &v, sizeof v); }
// Channel values 0.5 to 255.5 as their bytes, truncated (a signed conversion: one instruction on every target).
inline Words Bytes(const float* p) { return reinterpret_cast<Words>(__builtin_convertvector(Load(p), Ints)); }
// A row of the box's width with room for its last four.
size_t Padded(int width) { return static_cast<size_t>(width + kLanes - 1) / kLanes * kLanes; }

int FloorDivide(int n, int d) { return n / d - (n % d != 0 && (n < 0) != (d < 0)); }

// The four taps' weights at distances from `first` on, a Gaussian of sigma, summing to 1.
void Weights(float first, float sigma, float out[4]) {
  float sum = 0;
  for (int t = 0; t < 4; ++t) {
    const float d = (first + static_cast<float>(t)) / sigma;
    out[t] = std::exp(-0.5f * d * d);
    sum += out[t];
  }
  for (int t = 0; t < 4; ++t) out[t] /= sum;
}

}  // namespace

const char* CrtShaderSource() { return kShaderSource; }

void CrtLook::Resize(int width, int height, double pixelRatio, bool square) {
  width = std::max(width, 1);
  height = std::max(height, 1);
  unit_ = pixelRatio >= 1.5 ? static_cast<int>(std::lround(std::min(pixelRatio, 16.0))) : 1;
  const int w = square ? 8 : 4, h = square ? 5 : 3;
  const int perRow = std::min(height, width * h / w) / (kSourceHeight * unit_);  // the user's pixels a demo row
  if (perRow >= 2) {
    rowPitch_ = perRow * unit_;
    boxHeight_ = kSourceHeight * rowPitch_;
    boxWidth_ = std::min(width, (boxHeight_ * w + h / 2) / h);
  } else {
    rowPitch_ = 0;
    boxWidth_ = std::min(width, height * w / h);
    boxHeight_ = std::min(height, boxWidth_ * h / w);
  }
  boxWidth_ = std::max(boxWidth_, 1);
  boxHeight_ = std::max(boxHeight_, 1);
  boxX_ = (width - boxWidth_) / 2;
  boxY_ = (height - boxHeight_) / 2;
  mask_ = perRow >= 4;
  drawnTo_ = nullptr;

  const CrtParameters& p = kCrtParameters;
  const float sigmaDown = p.glowSigma * (static_cast<float>(boxWidth_) * 200.0f) /
                          (static_cast<float>(boxHeight_) * 320.0f);  // the glow's radius in demo rows
  columns_.resize(boxWidth_);
  for (int x = 0; x < boxWidth_; ++x) {
    Column& column = columns_[x];
    // The source column under the pixel's centre, u; the taps are the two on either side of it.
    column.k0 = FloorDivide((2 * x + 1) * kSourceWidth - boxWidth_, 2 * boxWidth_) - 1;
    const float u = (static_cast<float>(x) + 0.5f) * 320.0f / static_cast<float>(boxWidth_);
    const float first = static_cast<float>(column.k0) + 0.5f - u;
    Weights(first, p.spreadSigma, column.spread);
    Weights(first, p.glowSigma, column.glow);
  }
  for (auto& weights : maskWeight_) weights.assign(Padded(boxWidth_), 1.0f);
  for (int x = 0; x < boxWidth_; ++x) {
    const int stripe = (x / unit_) % 3;
    for (int c = 0; c < 3; ++c) maskWeight_[c][x] = !mask_ ? 1.0f : c == stripe ? p.maskBright : p.maskDim;
  }
  rows_.resize(boxHeight_);
  for (int y = 0; y < boxHeight_; ++y) {
    Row& row = rows_[y];
    row.source = FloorDivide((2 * y + 1) * kSourceHeight, 2 * boxHeight_);
    row.r0 = FloorDivide((2 * y + 1) * kSourceHeight - boxHeight_, 2 * boxHeight_) - 1;
    const float v = (static_cast<float>(y) + 0.5f) * 200.0f / static_cast<float>(boxHeight_);
    Weights(static_cast<float>(row.r0) + 0.5f - v, sigmaDown, row.glow);
    row.dim = row.bright = 1;
    if (rowPitch_ == 0) continue;
    // The demo row's rows of the user's: the first line takes the first half (the odd one over), the second
    // the rest; a line of two rows or more ends in a gap, a line of one row is the second line, dimmer.
    const int rows = rowPitch_ / unit_, j = (y % rowPitch_) / unit_, first = (rows + 1) / 2;
    if (rows == 2 && j == 1) {
      row.dim = p.secondDim;
      row.bright = p.secondBright;
    } else if ((j == first - 1 && first >= 2) || (j == rows - 1 && rows - first >= 2)) {
      row.dim = p.gapDim;
      row.bright = p.gapBright;
    }
  }
  for (int c = 0; c < 3; ++c) {
    spread_[c].assign(Padded(boxWidth_), 0);
    out_[c].assign(Padded(boxWidth_), 0);
    for (auto& across : across_) across[c].assign(Padded(boxWidth_), 0);
  }
}

void CrtLook::Draw(const uint8_t* frame, const machine::Dac& dac, CrtPixelFormat format, uint8_t* dst, int pitch) {
  DrawRows(frame, dac, format, dst, pitch, nullptr);
}

void CrtLook::DrawChanges(const uint8_t* frame, const machine::Dac& dac, CrtPixelFormat format, uint8_t* dst,
                          int pitch) {
  const bool same = drawnTo_ == dst && drawnPitch_ == pitch && drawnFormat_.redShift == format.redShift &&
                    drawnFormat_.greenShift == format.greenShift && drawnFormat_.blueShift == format.blueShift &&
                    drawnFormat_.opaque == format.opaque && std::memcmp(drawnDac_, dac, sizeof drawnDac_) == 0;
  if (!same) {
    Draw(frame, dac, format, dst, pitch);
    return;
  }
  bool changed[kSourceHeight];
  for (int r = 0; r < kSourceHeight; ++r) {
    changed[r] = std::memcmp(frame + r * kSourceWidth, drawn_.data() + r * kSourceWidth, kSourceWidth) != 0;
  }
  DrawRows(frame, dac, format, dst, pitch, changed);
}

void CrtLook::DrawRows(const uint8_t* frame, const machine::Dac& dac, CrtPixelFormat format, uint8_t* dst, int pitch,
                       const bool* changed) {
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) {
      colours_[i][c] = static_cast<float>(DacTo8Bit(dac[i][c])) / 255.0f;
      squares_[i][c] = colours_[i][c] * colours_[i][c];
    }
  }
  // A source row's pixels as red, green, blue (and an unused lane), kPadding black ones either side.
  Lanes source[kSourceWidth + 2 * kPadding];
  auto load = [&](int row, const float(*table)[3]) {
    std::fill(std::begin(source), std::end(source), Splat(0.0f));
    if (row < 0 || row >= kSourceHeight) return;
    const uint8_t* pixels = frame + row * kSourceWidth;
    for (int k = 0; k < kSourceWidth; ++k) {
      const float* c = table[pixels[k]];
      source[k + kPadding] = Lanes{c[0], c[1], c[2], 0.0f};
    }
  };
  // out[c][x] = the four taps of the source row from the column's k0 on, weighted by its spread or glow weights:
  // the three channels side by side.
  auto across = [&](bool glow, std::vector<float>* out) {
    float* red = out[0].data();
    float* green = out[1].data();
    float* blue = out[2].data();
    for (int x = 0; x < boxWidth_; ++x) {
      const Column& column = columns_[x];
      const float* w = glow ? column.glow : column.spread;
      const Lanes* at = source + column.k0 + kPadding;
      const Lanes v = Splat(w[0]) * at[0] + Splat(w[1]) * at[1] + Splat(w[2]) * at[2] + Splat(w[3]) * at[3];
      red[x] = v[0];
      green[x] = v[1];
      blue[x] = v[2];
    }
  };
  std::fill(std::begin(acrossRow_), std::end(acrossRow_), INT_MIN);
  int spreadRow = INT_MIN;
  // A box row shows its source row, and the glow of the four around.
  auto takesAChange = [&](const Row& row) {
    if (changed[row.source]) return true;
    for (int r = std::max(row.r0, 0); r <= std::min(row.r0 + 3, kSourceHeight - 1); ++r) {
      if (changed[r]) return true;
    }
    return false;
  };
  for (int y = 0; y < boxHeight_; ++y) {
    const Row& row = rows_[y];
    if (changed != nullptr && !takesAChange(row)) continue;
    for (int t = 0; t < 4; ++t) {
      const int r = row.r0 + t, slot = r & 3;  // four rows in a row take four slots
      if (acrossRow_[slot] == r) continue;
      load(r, squares_);
      across(true, across_[slot]);
      acrossRow_[slot] = r;
    }
    if (spreadRow != row.source) {
      load(row.source, colours_);
      across(false, spread_);
      spreadRow = row.source;
    }
    for (int c = 0; c < 3; ++c) Shade(row, c);
    uint8_t* pixels = dst + static_cast<size_t>(boxY_ + y) * pitch + static_cast<size_t>(boxX_) * 4;
    for (int x = 0; x < boxWidth_; x += kLanes) {
      const Words four = Words{format.opaque, format.opaque, format.opaque, format.opaque} |
                         Bytes(out_[0].data() + x) << format.redShift | Bytes(out_[1].data() + x) << format.greenShift |
                         Bytes(out_[2].data() + x) << format.blueShift;
      std::memcpy(pixels + static_cast<size_t>(x) * 4, &four, static_cast<size_t>(std::min(kLanes, boxWidth_ - x)) * 4);
    }
  }
  drawn_.assign(frame, frame + kVideoMemorySize);
  std::memcpy(drawnDac_, dac, sizeof drawnDac_);
  drawnTo_ = dst;
  drawnPitch_ = pitch;
  drawnFormat_ = format;
}

// One channel of a box row, from the spread row and the four rows of the glow across, into out_ as 0.5 above
// the byte it rounds to; four pixels at a time in the compilers' vector type (the rows are padded to fours).
void CrtLook::Shade(const Row& row, int c) {
  const Lanes dim = Splat(row.dim), widen = Splat(row.bright - row.dim), strength = Splat(kCrtParameters.glowStrength);
  const Lanes g0 = Splat(row.glow[0]), g1 = Splat(row.glow[1]), g2 = Splat(row.glow[2]), g3 = Splat(row.glow[3]);
  const Lanes zero = Splat(0.0f), one = Splat(1.0f), scale = Splat(255.0f), half = Splat(0.5f);
  const float* s = spread_[c].data();
  const float* a0 = across_[row.r0 & 3][c].data();
  const float* a1 = across_[(row.r0 + 1) & 3][c].data();
  const float* a2 = across_[(row.r0 + 2) & 3][c].data();
  const float* a3 = across_[(row.r0 + 3) & 3][c].data();
  const float* m = maskWeight_[c].data();
  float* out = out_[c].data();
  for (int x = 0; x < boxWidth_; x += kLanes) {
    const Lanes sx = Load(s + x);
    const Lanes line = sx * (dim + widen * sx);
    const Lanes glow = g0 * Load(a0 + x) + g1 * Load(a1 + x) + g2 * Load(a2 + x) + g3 * Load(a3 + x);
    Lanes value = (line + strength * glow) * Load(m + x);
    value = value > one ? one : value;
    value = value < zero ? zero : value;
    Store(out + x, value * scale + half);
  }
}

std::vector<CrtUniform> CrtUniforms(const CrtLook& look, int height) {
  const CrtParameters& p = kCrtParameters;
  const auto f = [](int v) { return static_cast<float>(v); };
  return {{"u_height", f(height)},
          {"u_boxX", f(look.boxX())},
          {"u_boxY", f(look.boxY())},
          {"u_boxWidth", f(look.boxWidth())},
          {"u_boxHeight", f(look.boxHeight())},
          {"u_unit", f(look.unit())},
          {"u_rowPitch", f(look.rowPitch())},
          {"u_mask", look.mask() ? 1.0f : 0.0f},
          {"u_spreadSigma", p.spreadSigma},
          {"u_glowSigma", p.glowSigma},
          {"u_glowStrength", p.glowStrength},
          {"u_gapDim", p.gapDim},
          {"u_gapBright", p.gapBright},
          {"u_secondDim", p.secondDim},
          {"u_secondBright", p.secondBright},
          {"u_maskDim", p.maskDim},
          {"u_maskBright", p.maskBright}};
}

}  // namespace firedemo
