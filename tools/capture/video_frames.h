// Which refresh each frame of a video shows, and the pictures it is made of:
// the presenter's cadence for a display of the video's rate, so the capture
// tool's videos and the page's show the same pictures.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "frame.h"
#include "present/cadence.h"

namespace firedemo::capture {

// The demo's refresh rate as an exact fraction: 25.175 MHz / (800 x 449).
constexpr int64_t kDemoRateNum = 125875;
constexpr int64_t kDemoRateDen = 1796;

// 320x200 RGB, 8 bits a channel, of one refresh.
void RgbOfRefresh(const uint8_t* pixels, const machine::Dac& dac, uint8_t* rgb);

class VideoFrames {
 public:
  // A video of rateNum/rateDen frames a second, each picture pictureBytes.
  void Start(int64_t rateNum, int64_t rateDen, const present::Cadence& cadence, size_t pictureBytes);
  // Where the next refresh's picture goes, in whatever form the caller
  // encodes (frames that blend two mix them byte by byte).
  uint8_t* NextPicture();
  // After it is written: every frame it completes, in order, to encode;
  // false as soon as encode is.
  bool Completed(const std::function<bool(const uint8_t* picture)>& encode);
  int64_t FramesDone() const { return frames_; }

 private:
  present::Shown FrameShows(int64_t frame) const;

  int64_t rateNum_ = 60, rateDen_ = 1;
  present::Cadence cadence_;
  int64_t refreshes_ = 0;  // pictures given
  int64_t frames_ = 0;     // frames completed
  std::vector<uint8_t> current_, previous_, mixed_;
};

}  // namespace firedemo::capture
