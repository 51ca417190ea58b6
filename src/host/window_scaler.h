// Shows a 320x200 frame at 4:3 (or with square pixels) in a window of any
// size, crisp: as if each pixel were enlarged by the next whole factor and
// the result smoothly scaled down into the largest box of that shape that
// fits, with black bars around.
// Every output pixel then covers at most two source pixels per direction,
// blended by how much of it each covers.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/pc.h"

namespace firedemo {

// The box's shape: 4:3 (as a monitor showed mode 13h) or square pixels
// (320:200); with integer, only whole-number factors per direction (for
// 4:3 the vertical one nearest 6/5 of the horizontal: exactly 4:3 at 5 x 6).
struct ScalerLayout {
  bool integer = false;
  bool square = false;
};

class WindowScaler {
 public:
  // Lays the box out in a window of the given size (at least 1 x 1).
  void Resize(int windowWidth, int windowHeight, ScalerLayout layout = {});
  int boxX() const { return boxX_; }
  int boxY() const { return boxY_; }
  int boxWidth() const { return boxWidth_; }
  int boxHeight() const { return boxHeight_; }

  // Writes the box of 32-bit pixels (four 8-bit channels in any order;
  // colours holds each palette index in that format) at (boxX, boxY) of dst,
  // whose rows are pitch bytes apart.
  void Draw(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch);

 private:
  struct Tap {
    int16_t source;   // first source pixel covered
    uint16_t weight;  // of that pixel, in 1/256; the rest goes to source + 1
  };
  // Output pixels side by side with the same tap: one colour, `count` times.
  struct Run {
    Tap tap;
    int32_t count;
  };
  static std::vector<Tap> Taps(int sourceSize, int outputSize);
  // The taps for the box laid out by Resize.
  void PlanTaps();
  void DrawWholeFactor(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch);
  void WideRow(const uint8_t* sourceRow, const uint32_t colours[256], uint32_t* out) const;

  int boxX_ = 0, boxY_ = 0, boxWidth_ = 0, boxHeight_ = 0;
  std::vector<Run> columns_;
  int factor_ = 0;  // boxWidth / 320 when that is whole, else 0
  std::vector<Tap> rows_;
  std::vector<uint32_t> wide_[2];  // source rows widened to the box width
  std::vector<uint32_t> blended_;  // the row being stored
};

}  // namespace firedemo
