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

// --integer's whole factors, a across and b down, with room for `across` by `down` of them: at 4:3 the
// largest picture whose pixels are within an eighth of 5 wide by 6 high (1600x1200 is exact), else the
// shape nearest that there is room for (the larger on a tie); square, a = b. 0 x 0 when none fits.
void WholeFactors(int across, int down, bool square, int& a, int& b);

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
  // The same, where dst still holds the box this scaler drew there last
  // (same dst, pitch and layout): only the pixels of the parts of the frame
  // that differ from that one are stored. With other colours, another dst
  // or pitch, or after Resize, it draws the whole box.
  void DrawChanges(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch);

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
  // Draws the box rows that changed_ marks, and remembers what was drawn.
  void DrawMarked(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch);
  void DrawBlended(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch);
  void DrawWholeFactor(const uint8_t* frame, const uint32_t colours[256], uint8_t* dst, int pitch);
  void WideRow(const uint8_t* sourceRow, const uint32_t colours[256], uint32_t* out) const;
  // The box columns of the groups changed_ marks in `groups` out of row,
  // to out.
  void StoreGroups(uint64_t groups, const uint32_t* row, uint32_t* out) const;
  // The same from a row at the source's width, each pixel factor_ times.
  void StoreWidened(uint64_t groups, const uint32_t* row, uint32_t* out);

  int boxX_ = 0, boxY_ = 0, boxWidth_ = 0, boxHeight_ = 0;
  std::vector<Run> columns_;
  int factor_ = 0;  // boxWidth / 320 when that is whole, else 0
  std::vector<Tap> rows_;
  std::vector<uint32_t> wide_[2];  // source rows widened to the box width
  std::vector<uint32_t> blended_;  // the row being stored

  // Changes are found in groups of 8 source columns, a bit each per row.
  static constexpr int kGroupColumns = 8;
  static constexpr int kGroups = kGraphicsWidth / kGroupColumns;
  std::vector<int32_t> groupStart_;  // first box column of each group; then boxWidth
  uint64_t changed_[kGraphicsHeight] = {};
  // What the box at drawnTo_ shows: nullptr when nothing may be built on.
  const uint8_t* drawnTo_ = nullptr;
  int drawnPitch_ = 0;
  std::vector<uint8_t> drawn_ = std::vector<uint8_t>(kGraphicsWidth * kGraphicsHeight);
  uint32_t drawnColours_[256] = {};
};

}  // namespace firedemo
