// Which refresh each picture of a video shows, when the video's rate is not
// the demo's own 70.086 Hz.
#pragma once
#include <cstdint>

#include "host/options.h"

namespace firedemo::capture {

// The demo's refresh rate as an exact fraction: 25.175 MHz / (800 x 449).
constexpr int64_t kDemoRateNum = 125875;
constexpr int64_t kDemoRateDen = 1796;

// Output picture k shows refresh `refresh`, mixed with the one after it by
// `nextWeight` 256ths (0 unless blending).
struct CadencePicture {
  int64_t refresh;
  int nextWeight;
};

// The picture for output frame k at rateNum/rateDen pictures a second:
// exact shows the refresh on the screen at k / rate, every shows refresh k,
// blend mixes the two around k / rate by time; auto is exact.
CadencePicture PictureForOutputFrame(options::Sync sync, int64_t rateNum, int64_t rateDen, int64_t frame);

}  // namespace firedemo::capture
