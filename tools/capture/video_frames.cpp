// A video's frames from the refreshes by the presenter's cadence.
#include "video_frames.h"

#include <cmath>
#include <cstring>

namespace firedemo::capture {

void RgbOfRefresh(const uint8_t* pixels, const machine::Dac& dac, uint8_t* rgb) {
  uint8_t colours[256][3];
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) colours[i][c] = DacTo8Bit(dac[i][c]);
  }
  for (int i = 0; i < kPixels; ++i) std::memcpy(rgb + i * 3, colours[pixels[i]], 3);
}

void VideoFrames::Start(int64_t rateNum, int64_t rateDen, const present::Cadence& cadence, size_t pictureBytes) {
  rateNum_ = rateNum;
  rateDen_ = rateDen;
  cadence_ = cadence;
  refreshes_ = frames_ = 0;
  current_.assign(pictureBytes, 0);
  previous_.assign(pictureBytes, 0);
  mixed_.assign(cadence.mode == present::Sync::kBlend ? pictureBytes : 0, 0);
}

// Frame k shows the display refresh at k / rate, on the emulated clock
// (which every's speed stretches), rounded up to whole nanoseconds so that
// a frame at the very moment a refresh begins shows it.
present::Shown VideoFrames::FrameShows(int64_t frame) const {
  if (cadence_.mode == present::Sync::kEvery) {
    const double seconds = static_cast<double>(frame) * rateDen_ / rateNum_ * cadence_.speed;
    return present::ShownAt(cadence_, static_cast<int64_t>(std::ceil(seconds * 1e9)));
  }
  const __int128 ns = static_cast<__int128>(frame) * 1000000000 * rateDen_;
  return present::ShownAt(cadence_, static_cast<int64_t>((ns + rateNum_ - 1) / rateNum_));
}

uint8_t* VideoFrames::NextPicture() {
  current_.swap(previous_);
  return current_.data();
}

bool VideoFrames::Completed(const std::function<bool(const uint8_t* picture)>& encode) {
  const int64_t refresh = refreshes_++;
  // A frame is complete once the later of the refreshes it shows is here.
  for (;;) {
    const present::Shown shown = FrameShows(frames_);
    if (shown.next > refresh) return true;
    const uint8_t* picture = current_.data();
    if (shown.next != shown.picture) {
      const int w = static_cast<int>(std::lround(shown.weight * 256));
      for (size_t i = 0; i < mixed_.size(); ++i) {
        mixed_[i] = static_cast<uint8_t>((previous_[i] * (256 - w) + current_[i] * w + 128) >> 8);
      }
      picture = mixed_.data();
    }
    ++frames_;
    if (!encode(picture)) return false;
  }
}

}  // namespace firedemo::capture
