// The crisp 4:3 scaler: taps worked out once per window size, rows widened once per refresh,
// and only the parts of the box whose source changed stored again.
#include "present/window_scaler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) && defined(__x86_64__)
#include <emmintrin.h>
#endif

namespace firedemo {

namespace {

constexpr int kSourceWidth = kGraphicsWidth;
constexpr int kSourceHeight = kGraphicsHeight;
constexpr int kWidePadding = 3;  // pixels a widened row's last run may store past the box

// w/256 of p plus the rest of q, each 8-bit channel on its own.
inline uint32_t Blend(uint32_t p, uint32_t q, uint32_t w) {
  const uint32_t rb = ((p & 0x00FF00FFu) * w + (q & 0x00FF00FFu) * (256 - w)) >> 8;
  const uint32_t ag = ((p >> 8) & 0x00FF00FFu) * w + ((q >> 8) & 0x00FF00FFu) * (256 - w);
  return (rb & 0x00FF00FFu) | (ag & 0xFF00FF00u);
}

// Blend for whole rows, byte by byte (the same sums, channel by channel).
// Each sum is at most 255 * 256, so it is formed in 16 bits, which the
// compiler does eight or sixteen bytes at a time.
void BlendRows(const uint8_t* __restrict p, const uint8_t* __restrict q, uint8_t* __restrict out, size_t bytes,
               uint32_t w) {
  const uint16_t wp = static_cast<uint16_t>(w);
  const uint16_t wq = static_cast<uint16_t>(256 - w);
  for (size_t k = 0; k < bytes; ++k) {
    const uint16_t sum = static_cast<uint16_t>(static_cast<uint16_t>(p[k] * wp) + static_cast<uint16_t>(q[k] * wq));
    out[k] = static_cast<uint8_t>(sum >> 8);
  }
}

// The window's pixels go to memory another process reads (the X server's
// shared image), so on x86-64 they are stored past the caches: no line is
// read in only to be overwritten, and the scaler's own rows stay cached.
void StoreRow(const uint32_t* __restrict row, int count, uint32_t* __restrict out) {
#if defined(__SSE2__) && defined(__x86_64__)
  int k = 0;
  for (; k < count && (reinterpret_cast<uintptr_t>(out + k) & 15) != 0; ++k) out[k] = row[k];
  for (; k + 4 <= count; k += 4) {
    _mm_stream_si128(reinterpret_cast<__m128i*>(out + k), _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k)));
  }
  for (; k < count; ++k) out[k] = row[k];
#else
  std::memcpy(out, row, static_cast<size_t>(count) * 4);
#endif
}

// Orders the streamed stores before whatever hands the window to the server.
void StoresDone() {
#if defined(__SSE2__) && defined(__x86_64__)
  _mm_sfence();
#endif
}

// Each of count source pixels `factor` times; constant factors let the
// compiler store whole vectors.
template <int kFactor>
void WidenBy(const uint32_t* __restrict row, int count, uint32_t* __restrict out) {
  for (int x = 0; x < count; ++x) {
    for (int k = 0; k < kFactor; ++k) out[x * kFactor + k] = row[x];
  }
}

void Widen(const uint32_t* __restrict row, int count, int factor, uint32_t* __restrict out) {
  switch (factor) {
    case 2: WidenBy<2>(row, count, out); return;
    case 3: WidenBy<3>(row, count, out); return;
    case 4: WidenBy<4>(row, count, out); return;
    case 5: WidenBy<5>(row, count, out); return;
    case 6: WidenBy<6>(row, count, out); return;
    default:
      for (int x = 0; x < count; ++x) {
        for (int k = 0; k < factor; ++k) out[x * factor + k] = row[x];
      }
  }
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

void WholeFactors(int across, int down, bool square, int& a, int& b) {
  a = b = 0;
  if (square) {
    a = b = std::max(std::min(across, down), 0);
    return;
  }
  // A pixel 5 wide is 6 high at 4:3; a pair's shape is off by |5b - 6a| / 6a.
  bool bestClose = false;
  int64_t bestOff = 0;
  for (int x = 1; x <= across; ++x) {
    for (int y = 1; y <= down; ++y) {
      const int64_t off = std::abs(5 * y - 6 * x);
      const bool close = off * 8 <= 6 * x;
      const bool larger = x * y > a * b;
      bool better = a == 0 || close > bestClose;
      if (close == bestClose && a != 0)
        better = close ? larger : off * a < bestOff * x || (off * a == bestOff * x && larger);
      if (better) {
        a = x;
        b = y;
        bestClose = close;
        bestOff = off;
      }
    }
  }
}

void WindowScaler::Resize(int windowWidth, int windowHeight, ScalerLayout layout) {
  windowWidth = std::max(windowWidth, 1);
  windowHeight = std::max(windowHeight, 1);
  // Shape w:h of the box.
  const int w = layout.square ? 8 : 4, h = layout.square ? 5 : 3;
  boxWidth_ = std::min(windowWidth, windowHeight * w / h);
  boxHeight_ = std::min(windowHeight, boxWidth_ * h / w);
  if (layout.integer) {
    // Factors a across, b down; where not even 1 x 1 fits, the smooth box.
    int a = 0, b = 0;
    WholeFactors(windowWidth / kSourceWidth, windowHeight / kSourceHeight, layout.square, a, b);
    if (a >= 1) {
      boxWidth_ = a * kSourceWidth;
      boxHeight_ = b * kSourceHeight;
    }
  }
  boxWidth_ = std::max(boxWidth_, 1);
  boxHeight_ = std::max(boxHeight_, 1);
  boxX_ = (windowWidth - boxWidth_) / 2;
  boxY_ = (windowHeight - boxHeight_) / 2;
  PlanTaps();
}

void WindowScaler::PlanTaps() {
  columns_.clear();
  for (const Tap& tap : Taps(kSourceWidth, boxWidth_)) {
    if (!columns_.empty() && columns_.back().tap.source == tap.source && columns_.back().tap.weight == tap.weight) {
      ++columns_.back().count;
    } else {
      columns_.push_back(Run{tap, 1});
    }
  }
  // A whole factor: every source column makes the same number of pixels.
  factor_ = boxWidth_ % kSourceWidth == 0 ? boxWidth_ / kSourceWidth : 0;
  groupStart_.assign(kGroups + 1, boxWidth_);
  int32_t column = 0;
  for (const Run& run : columns_) {
    for (int g = 0; g <= kGroups; ++g) {
      if (groupStart_[g] == boxWidth_ && run.tap.source >= g * kGroupColumns) groupStart_[g] = column;
    }
    column += run.count;
  }
  drawnTo_ = nullptr;
  rows_ = Taps(kSourceHeight, boxHeight_);
  for (auto& row : wide_) row.assign(boxWidth_ + kWidePadding, 0);
  blended_.assign(boxWidth_, 0);
}

void WindowScaler::WideRow(const uint8_t* sourceRow, const uint32_t colours[256], uint32_t* out) const {
  // Each run is stored four pixels at a time from its start: what passes
  // its end the next run overwrites, and the row has kWidePadding pixels to
  // spare after the last run.
  for (const Run& run : columns_) {
    const Tap tap = run.tap;
    const int32_t count = run.count;  // a local: the stores below could alias the run
    const uint32_t p = colours[sourceRow[tap.source]];
    const uint32_t v = tap.weight == 256 ? p : Blend(p, colours[sourceRow[tap.source + 1]], tap.weight);
    const uint32_t four[4] = {v, v, v, v};
    int32_t k = 0;
    do {
      std::memcpy(out + k, four, sizeof four);
      k += 4;
    } while (k < count);
    out += count;
  }
}

void WindowScaler::Draw(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch) {
  std::fill(std::begin(changed_), std::end(changed_), (uint64_t{1} << kGroups) - 1);
  DrawMarked(frame, colours, dst, pitch);
}

void WindowScaler::DrawChanges(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch) {
  if (drawnTo_ != dst || drawnPitch_ != pitch || std::memcmp(colours, drawnColours_, sizeof drawnColours_) != 0) {
    Draw(frame, colours, dst, pitch);
    return;
  }
  for (int y = 0; y < kSourceHeight; ++y) {
    const uint8_t* now = frame + y * kSourceWidth;
    const uint8_t* was = drawn_.data() + y * kSourceWidth;
    uint64_t groups = 0;
    for (int g = 0; g < kGroups; ++g) {
      uint64_t a, b;
      std::memcpy(&a, now + g * kGroupColumns, sizeof a);
      std::memcpy(&b, was + g * kGroupColumns, sizeof b);
      groups |= static_cast<uint64_t>(a != b) << g;
    }
    changed_[y] = groups;
  }
  DrawMarked(frame, colours, dst, pitch);
}

void WindowScaler::DrawMarked(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch) {
  if (factor_ > 0) {
    DrawWholeFactor(frame, colours, dst, pitch);
  } else {
    DrawBlended(frame, colours, dst, pitch);
  }
  StoresDone();
  std::memcpy(drawn_.data(), frame, drawn_.size());
  std::memcpy(drawnColours_, colours, sizeof drawnColours_);
  drawnTo_ = dst;
  drawnPitch_ = pitch;
}

void WindowScaler::StoreGroups(uint64_t groups, const uint32_t* row, uint32_t* out) const {
  // Each stretch of marked groups in one store; kGroups < 64, so a
  // stretch ends at a clear bit.
  while (groups != 0) {
    const int first = __builtin_ctzll(groups);
    const int end = first + __builtin_ctzll(~(groups >> first));
    const int32_t from = groupStart_[first];
    StoreRow(row + from, groupStart_[end] - from, out + from);
    groups &= ~uint64_t{0} << end;
  }
}

void WindowScaler::DrawBlended(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch) {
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
    uint64_t groups = changed_[tap.source] | (tap.weight == 256 ? 0 : changed_[tap.source + 1]);
    // A box pixel blends a column with the next: a group's change reaches
    // back into the group before.
    groups |= groups >> 1;
    if (groups == 0) continue;
    const uint32_t* upper = widened(tap.source);
    if (tap.weight == 256) {
      StoreGroups(groups, upper, out);
    } else {
      const uint32_t* lower = widened(tap.source + 1);
      upper = widened(tap.source);
      BlendRows(reinterpret_cast<const uint8_t*>(upper), reinterpret_cast<const uint8_t*>(lower),
                reinterpret_cast<uint8_t*>(blended_.data()), rowBytes, tap.weight);
      StoreGroups(groups, blended_.data(), out);
    }
  }
}

void WindowScaler::DrawWholeFactor(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch) {
  // Columns need no blend, so a row blends at the source's width and is
  // then widened: the same bytes as blending the widened rows, for a
  // quarter of the work at 4 times.
  uint32_t held[2][kSourceWidth];
  int heldRow[2] = {-1, -1};
  auto inColours = [&](int sourceRow) -> const uint32_t* {
    for (int k = 0; k < 2; ++k) {
      if (heldRow[k] == sourceRow) return held[k];
    }
    const int k = heldRow[0] < heldRow[1] ? 0 : 1;  // replace the older row
    const uint8_t* source = frame + sourceRow * kSourceWidth;
    for (int x = 0; x < kSourceWidth; ++x) held[k][x] = colours[source[x]];
    heldRow[k] = sourceRow;
    return held[k];
  };
  uint32_t blended[kSourceWidth];
  for (int i = 0; i < boxHeight_; ++i) {
    uint32_t* out = reinterpret_cast<uint32_t*>(dst + static_cast<size_t>(boxY_ + i) * pitch) + boxX_;
    const Tap& tap = rows_[i];
    const uint64_t groups = changed_[tap.source] | (tap.weight == 256 ? 0 : changed_[tap.source + 1]);
    if (groups == 0) continue;
    const uint32_t* row = inColours(tap.source);
    if (tap.weight != 256) {
      const uint32_t* lower = inColours(tap.source + 1);
      row = inColours(tap.source);
      BlendRows(reinterpret_cast<const uint8_t*>(row), reinterpret_cast<const uint8_t*>(lower),
                reinterpret_cast<uint8_t*>(blended), sizeof blended, tap.weight);
      row = blended;
    }
    StoreWidened(groups, row, out);
  }
}

void WindowScaler::StoreWidened(uint64_t groups, const uint32_t* row, uint32_t* out) {
  // Each stretch of marked groups widened and stored; at 2, 3 and 4 times
  // on x86-64 straight from the row, so each window pixel is touched once.
  while (groups != 0) {
    const int first = __builtin_ctzll(groups);
    const int end = first + __builtin_ctzll(~(groups >> first));
    groups &= ~uint64_t{0} << end;
    const int from = first * kGroupColumns;
    const int count = (end - first) * kGroupColumns;
    uint32_t* to = out + from * factor_;
#if defined(__SSE2__) && defined(__x86_64__)
    if (factor_ >= 2 && factor_ <= 4 && (reinterpret_cast<uintptr_t>(to) & 15) == 0) {
      // Four source pixels a load (a stretch is whole groups of 8), spread
      // over `factor_` vectors, each stored as it is made.
      auto* at = reinterpret_cast<__m128i*>(to);
      for (int x = 0; x < count; x += 4, at += factor_) {
        const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + from + x));
        if (factor_ == 2) {
          _mm_stream_si128(at, _mm_unpacklo_epi32(four, four));
          _mm_stream_si128(at + 1, _mm_unpackhi_epi32(four, four));
        } else if (factor_ == 3) {
          _mm_stream_si128(at, _mm_shuffle_epi32(four, 0x40));      // 0 0 0 1
          _mm_stream_si128(at + 1, _mm_shuffle_epi32(four, 0xA5));  // 1 1 2 2
          _mm_stream_si128(at + 2, _mm_shuffle_epi32(four, 0xFE));  // 2 3 3 3
        } else {
          _mm_stream_si128(at, _mm_shuffle_epi32(four, 0x00));
          _mm_stream_si128(at + 1, _mm_shuffle_epi32(four, 0x55));
          _mm_stream_si128(at + 2, _mm_shuffle_epi32(four, 0xAA));
          _mm_stream_si128(at + 3, _mm_shuffle_epi32(four, 0xFF));
        }
      }
      continue;
    }
#endif
    if (factor_ == 1) {
      StoreRow(row + from, count, to);
      continue;
    }
    Widen(row + from, count, factor_, blended_.data());
    StoreRow(blended_.data(), count * factor_, to);
  }
}

}  // namespace firedemo
