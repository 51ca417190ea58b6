#include "host/window_scaler.h"

#include <algorithm>
#include <cstring>

namespace firedemo {

namespace {

constexpr int kSourceWidth = kGraphicsWidth;
constexpr int kSourceHeight = kGraphicsHeight;

// w/256 of p plus the rest of q, each 8-bit channel on its own.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t rb = ((p & 0x00FF00FFu) * w + (q & 0x00FF00FFu) * (256 - w)) >> 8;
  const uint32_t ag = ((p >> 8) & 0x00FF00FFu) * w + ((q >> 8) & 0x00FF00FFu) * (256 - w);
  return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// Blend for whole rows, byte by byte (the same sums, channel by channel),
// which the compiler does sixteen bytes at a time.
void BlendRows(const uint8_t* __restrict p, const uint8_t* __restrict q, uint8_t* __restrict out, size_t bytes,
               uint32_t w) {
  for (size_t k = 0; k < bytes; ++k) out[k] = static_cast<uint8_t>((p[k] * w + q[k] * (256 - w)) >> 8);
}

}  // namespace

std::vector<WindowScaler::Tap> WindowScaler::Taps(int sourceSize, int outputSize) {
  // Output pixel j covers [j, j + 1) * sourceSize / outputSize of the source;
  // in units of 1 / outputSize of a source pixel that is [j * s, (j + 1) * s).
  std::vector<Tap> taps(outputSize);
  for (int j = 0; j < outputSize; ++j) {
    const int64_t begin = static_cast<int64_t>(j) * sourceSize;
    const int64_t end = begin + sourceSize;
    const int64_t first = begin / outputSize;
    const int64_t covered = std::min<int64_t>((first + 1) * outputSize, end) - begin;
    uint16_t weight = static_cast<uint16_t>((covered * 256 + sourceSize / 2) / sourceSize);
    if (first + 1 >= sourceSize) weight = 256;
    taps[j] = Tap{static_cast<int16_t>(first), weight};
  }
  return taps;
}

void WindowScaler::Resize(int windowWidth, int windowHeight, ScalerLayout layout) {
  windowWidth = std::max(windowWidth, 1);
  windowHeight = std::max(windowHeight, 1);
  // Shape w:h of the box.
  const int w = layout.square ? 8 : 4, h = layout.square ? 5 : 3;
  boxWidth_ = std::min(windowWidth, windowHeight * w / h);
  boxHeight_ = std::min(windowHeight, boxWidth_ * h / w);
  if (layout.integer) {
    // Factors a across, b down; the largest that fits, else the smooth box.
    for (int a = windowWidth / kSourceWidth; a >= 1; --a) {
      const int b = layout.square ? a : (6 * a + 2) / 5;
      if (b * kSourceHeight <= windowHeight) {
        boxWidth_ = a * kSourceWidth;
        boxHeight_ = b * kSourceHeight;
        break;
      }
    }
  }
  boxWidth_ = std::max(boxWidth_, 1);
  boxHeight_ = std::max(boxHeight_, 1);
  boxX_ = (windowWidth - boxWidth_) / 2;
  boxY_ = (windowHeight - boxHeight_) / 2;
  columns_.clear();
  for (const Tap& tap : Taps(kSourceWidth, boxWidth_)) {
    if (!columns_.empty() && columns_.back().tap.source == tap.source && columns_.back().tap.weight == tap.weight) {
      ++columns_.back().count;
    } else {
      columns_.push_back(Run{tap, 1});
    }
  }
  rows_ = Taps(kSourceHeight, boxHeight_);
  for (auto& row : wide_) row.assign(boxWidth_, 0);
}

void WindowScaler::WideRow(const uint8_t* sourceRow, const uint32_t colours[256], uint32_t* out) const {
  for (const Run& run : columns_) {
    const Tap tap = run.tap;
    const int32_t count = run.count;  // a local: the stores below could alias the run
    const uint32_t p = colours[sourceRow[tap.source]];
    const uint32_t v = tap.weight == 256 ? p : Blend(p, colours[sourceRow[tap.source + 1]], tap.weight);
    for (int32_t k = 0; k < count; ++k) out[k] = v;
    out += count;
  }
}

void WindowScaler::Draw(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch) {
  // wide_[k] holds source row `held[k]` widened; rows are visited in order,
  // so each source row is widened once.
  int held[2] = {-1, -1};
  auto widened = [&](int sourceRow) -> const uint32_t* {
    for (int k = 0; k < 2; ++k) {
      if (held[k] == sourceRow) return wide_[k].data();
    }
    const int k = held[0] < held[1] ? 0 : 1;  // replace the older row
    WideRow(frame + sourceRow * kSourceWidth, colours, wide_[k].data());
    held[k] = sourceRow;
    return wide_[k].data();
  };
  const size_t rowBytes = static_cast<size_t>(boxWidth_) * 4;
  for (int i = 0; i < boxHeight_; ++i) {
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(boxY_ + i) * pitch) + boxX_;
    const Tap& tap = rows_[i];
    const uint32_t* upper = widened(tap.source);
    if (tap.weight == 256) {
      std::memcpy(out, upper, rowBytes);
    } else {
      const uint32_t* lower = widened(tap.source + 1);
      upper = widened(tap.source);
      BlendRows(reinterpret_cast<const uint8_t*>(upper), reinterpret_cast<const uint8_t*>(lower),
                reinterpret_cast<uint8_t*>(out), rowBytes, tap.weight);
    }
  }
}

}  // namespace firedemo
