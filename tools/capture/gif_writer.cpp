// The animated GIF of a capture, at the demo's own speed.
#include "gif_writer.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace firedemo::capture {

namespace {

// A refresh lasts 449 lines of 32000000 / 1007 ns; a tick 20 ms.
constexpr int64_t kRefreshNs1007 = machine::kLinesPerFrame * machine::kLineNsNumerator;
// Both times are scaled by the denominator of the line time, which keeps them whole numbers and
// the frame timing free of rounding drift.
constexpr int64_t kTickNs1007 = 20000000 * machine::kLineNsDenominator;
constexpr int64_t kCommon = std::gcd(kRefreshNs1007, kTickNs1007);
constexpr int64_t kRefreshUnits = kRefreshNs1007 / kCommon;  // 3592
constexpr int64_t kTickUnits = kTickNs1007 / kCommon;        // 5035
// A GIF delay is a 16-bit field, so one frame lasts about 655 s at most.
constexpr int kMaxDelay = 65535;

// Owns a giflib colour map for one scope. giflib copies the map it is handed, so this one may go
// right after the call.
struct ColourMap {
  ColorMapObject* map;
  explicit ColourMap(const machine::Dac& dac) : map(GifMakeMapObject(256, nullptr)) {
    for (int i = 0; i < 256; ++i) {
      map->Colors[i].Red = DacTo8Bit(dac[i][0]);
      map->Colors[i].Green = DacTo8Bit(dac[i][1]);
      map->Colors[i].Blue = DacTo8Bit(dac[i][2]);
    }
  }
  ~ColourMap() { GifFreeMapObject(map); }
};

}  // namespace

// Closes a GIF that Close, Abandon and Discard did not end. file_ is destroyed after this body, so
// PutBytes can still use it here.
GifWriter::~GifWriter() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

// Refreshes 0 to 4 give 0, 1, 2, 3, 3: no tick falls in refresh 3, so AddRefresh drops it.
int64_t GifWriter::TicksBefore(int64_t refresh) {
  // Ticks j with j * tick < refresh * period: ceil(refresh * period / tick).
  return (refresh * kRefreshUnits + kTickUnits - 1) / kTickUnits;
}

// Returning fewer bytes than asked makes giflib report an error. Fail then takes the message from
// file_.
int GifWriter::PutBytes(GifFileType* gif, const GifByteType* bytes, int size) {
  auto* writer = static_cast<GifWriter*>(gif->UserData);
  return writer->file_.Write(bytes, static_cast<size_t>(size)) ? size : 0;
}

bool GifWriter::Open(const std::string& path, std::string& error) {
  if (!file_.Open(path, error)) return false;
  // Through our own writer, so that the file stays ours to commit.
  int code = 0;
  gif_ = EGifOpen(this, PutBytes, &code);
  if (gif_ == nullptr) {
    error = path + ": " + GifErrorString(code) + "; " + file_.Abandon();
    return false;
  }
  // Frame delays and looping need GIF89a. It is set before the screen descriptor, which writes the
  // version into the header.
  EGifSetGifVersion(gif_, true);
  return true;
}

// A failed write's own message says more than giflib's general one. gif_ must still be open here,
// as its error code is read.
bool GifWriter::Fail(std::string& error) {
  error = file_.Failed() ? file_.FailureMessage() : file_.Name() + ": " + GifErrorString(gif_->Error);
  return false;
}

// A refresh is shorter than a tick, so ticks is 0 or 1. Dropped refreshes are counted too, or
// later ones would be timed wrongly.
bool GifWriter::AddRefresh(const uint8_t* pixels, const machine::Dac& dac, std::string& error) {
  const int64_t ticks = TicksBefore(refreshes_ + 1) - TicksBefore(refreshes_);
  ++refreshes_;
  if (ticks == 0) return true;
  const bool same = !pending_.empty() && std::memcmp(pending_.data(), pixels, kPixels) == 0 &&
                    std::memcmp(pendingDac_, dac, sizeof dac) == 0;
  // Delays grow by 2, so a still picture reaches 65534 and then starts a new frame.
  if (same && pendingDelay_ + ticks * kTickDelay <= kMaxDelay) {
    pendingDelay_ += static_cast<int>(ticks * kTickDelay);
    return true;
  }
  if (!Flush(error)) return false;
  pending_.assign(pixels, pixels + kPixels);
  std::memcpy(pendingDac_, dac, sizeof dac);
  pendingDelay_ = static_cast<int>(ticks * kTickDelay);
  return true;
}

bool GifWriter::Flush(std::string& error) {
  if (pending_.empty()) return true;
  // The screen descriptor carries the global colours, so it waits for the first picture.
  if (!started_) {
    // The first picture's colours serve every frame that keeps them.
    std::memcpy(global_, pendingDac_, sizeof global_);
    const ColourMap map(global_);
    if (EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, map.map) == GIF_ERROR) return Fail(error);
    // Sub-block number 1, then a 16-bit repeat count, low byte first; 0 repeats without end.
    const unsigned char loopForever[3] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, "NETSCAPE2.0") == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loopForever) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR) {
      return Fail(error);
    }
    started_ = true;
  }
  // With the colours unchanged, only the box of changed pixels is stored,
  // and in it the pixels that stay are see-through: far smaller files.
  int left = 0, top = 0, right = kWidth - 1, bottom = kHeight - 1;
  int seeThrough = NO_TRANSPARENT_COLOR;
  // Equal indices mean equal colours only under the same DAC, so after a colour change the whole
  // picture is stored.
  const bool delta = !shown_.empty() && std::memcmp(pendingDac_, shownDac_, sizeof shownDac_) == 0;
  bool used[256] = {};
  if (delta) {
    // The box starts inside out; if no pixel differs, left stays greater than right.
    left = kWidth, top = kHeight, right = 0, bottom = 0;
    for (int i = 0; i < kPixels; ++i) {
      if (pending_[i] == shown_[i]) continue;
      left = std::min(left, i % kWidth), right = std::max(right, i % kWidth);
      top = std::min(top, i / kWidth), bottom = std::max(bottom, i / kWidth);
      used[pending_[i]] = true;
    }
    if (left > right) left = right = top = bottom = 0;  // a repeat: one pixel
    // Only changed pixels rule an index out: if they use 0, 1 and 3, index 2 is taken. If they use
    // all 256, the box is stored without see-through pixels.
    for (int c = 0; c < 256 && seeThrough == NO_TRANSPARENT_COLOR; ++c) {
      if (!used[c]) seeThrough = c;
    }
  }
  // The previous picture must stay in place, since see-through pixels and the area outside the box
  // rely on it.
  GraphicsControlBlock control{DISPOSE_DO_NOT, false, pendingDelay_, seeThrough};
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_ERROR) return Fail(error);
  const bool ownColours = std::memcmp(pendingDac_, global_, sizeof global_) != 0;
  const ColourMap local(pendingDac_);
  const int width = right - left + 1;
  if (EGifPutImageDesc(gif_, left, top, width, bottom - top + 1, false, ownColours ? local.map : nullptr) ==
      GIF_ERROR) {
    return Fail(error);
  }
  std::vector<uint8_t> line(width);
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      const int i = y * kWidth + x;
      // The first test also keeps shown_ from being read while it is empty, at the first frame.
      line[x - left] = seeThrough != NO_TRANSPARENT_COLOR && pending_[i] == shown_[i] ? seeThrough : pending_[i];
    }
    if (EGifPutLine(gif_, line.data(), width) == GIF_ERROR) return Fail(error);
  }
  // The swap hands the old buffer to pending_ for reuse; emptying it marks that no picture is
  // waiting.
  shown_.swap(pending_);
  std::memcpy(shownDac_, pendingDac_, sizeof shownDac_);
  pending_.clear();
  return true;
}

// The last picture is flushed first, then giflib writes the trailer through file_, and only then
// is the file committed.
bool GifWriter::Close(std::string& error) {
  if (gif_ == nullptr) return true;
  bool ok = Flush(error);
  if (ok && !started_) {
    // Nothing was shown: a valid GIF without frames.
    const ColourMap map(global_);
    if (EGifPutScreenDesc(gif_, kWidth, kHeight, 8, 0, map.map) == GIF_ERROR) ok = Fail(error);
  }
  int code = 0;
  // The GIF is closed even after an earlier failure, to free it, but the first error message is
  // kept.
  if (EGifCloseFile(gif_, &code) == GIF_ERROR && ok) {
    error = file_.Failed() ? file_.FailureMessage() : file_.Name() + ": " + GifErrorString(code);
    ok = false;
  }
  gif_ = nullptr;
  if (!ok) {
    const std::string left = file_.Abandon();
    if (!file_.Failed() && !left.empty()) error += "; " + left;  // a failed write said so already
    return false;
  }
  return file_.Commit(error);
}

// giflib is closed first because closing may still write through file_.
void GifWriter::Discard() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  file_.Discard();
}

std::string GifWriter::Abandon() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
  gif_ = nullptr;
  return file_.Abandon();
}

}  // namespace firedemo::capture
