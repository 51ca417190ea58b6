// The crt look: the 320x200 picture as a VGA monitor showed it. Each demo row is drawn as two lines (VGA double
// scan) with dark gaps, each pixel spread softly across, bright pixels glowing, and an aperture mask where the
// picture is large enough to show it. The look is written once: its constants and its layout here, its
// arithmetic twice in the same order, as this software form (for paths without a GPU, and video) and as the
// fragment shader crt_look.glsl, which the GPU paths give CrtLook's uniforms.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/dac.h"

namespace firedemo {

// The look's constants, the same for every size.
struct CrtParameters {
  float spreadSigma = 0.45f;   // a pixel's horizontal spread, in source pixels
  float glowSigma = 0.9f;      // the glow's radius, in source pixel widths (the same distance down)
  float glowStrength = 0.14f;  // the glow's light added, of the squared colours around
  float gapDim = 0.22f;        // a gap row's weight under a dark line; bright lines widen into the gap
  float gapBright = 0.6f;
  float secondDim = 0.62f;  // the second line's weight where each line is one row (no room for a gap)
  float secondBright = 0.86f;
  float maskDim = 0.8f;  // each channel's weight off and on its stripe of the aperture mask
  float maskBright = 1.1f;
};
inline constexpr CrtParameters kCrtParameters;

// 32-bit pixels: where each 8-bit channel goes, and the bits that make a pixel opaque.
struct CrtPixelFormat {
  int redShift = 0, greenShift = 8, blueShift = 16;
  uint32_t opaque = 0xFF000000u;
};

class CrtLook {
 public:
  // Lays the box out in a drawable of the given size in device pixels (at least 1 x 1), pixelRatio device
  // pixels to a pixel of the user's (a high-DPI screen's scale), 4:3 or with square source pixels. The look
  // has three forms by the room it has: a demo row at least 4 of the user's pixels tall gets lines and the
  // mask, 2 or 3 lines only; below 400 rows, neither (the spread and the glow only).
  void Resize(int width, int height, double pixelRatio = 1, bool square = false);
  int boxX() const { return boxX_; }
  int boxY() const { return boxY_; }
  int boxWidth() const { return boxWidth_; }
  int boxHeight() const { return boxHeight_; }
  // Device rows per demo row (a multiple of unit), 0 in the form without lines.
  int rowPitch() const { return rowPitch_; }
  // Device pixels per pixel of the user's: a line's rows and the mask's stripes are this many pixels.
  int unit() const { return unit_; }
  bool mask() const { return mask_; }

  // Writes the box at (boxX, boxY) of dst, whose rows are pitch bytes apart; the rest of dst is left alone.
  void Draw(const uint8_t* frame, const machine::Dac& dac, CrtPixelFormat format, uint8_t* dst, int pitch);
  // The same, where dst still holds the box this look drew there last (same dst, pitch, format and layout): only
  // the rows that take a source row which differs from that picture's are drawn. Otherwise it draws the whole box.
  void DrawChanges(const uint8_t* frame, const machine::Dac& dac, CrtPixelFormat format, uint8_t* dst, int pitch);

 private:
  struct Column {
    int k0;           // the first of the four source columns it takes
    float spread[4];  // their weights
    float glow[4];
  };
  struct Row {
    int source;  // the demo row it shows
    int r0;      // the first of the four rows the glow takes
    float glow[4];
    float dim, bright;  // the line's weight for a dark and a bright colour
  };
  void Shade(const Row& row, int c);
  // Draws the box rows that take a row `changed` marks (every row without it) and remembers what was drawn.
  void DrawRows(const uint8_t* frame, const machine::Dac& dac, CrtPixelFormat format, uint8_t* dst, int pitch,
                const bool* changed);

  int boxX_ = 0, boxY_ = 0, boxWidth_ = 0, boxHeight_ = 0;
  int rowPitch_ = 0, unit_ = 1;
  bool mask_ = false;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::vector<float> maskWeight_[3];  // per box column and channel
  float colours_[256][3] = {}, squares_[256][3] = {};
  // Working rows at the box's width, a plane per channel: the spread row and four rows of the glow across.
  std::vector<float> spread_[3], across_[4][3], out_[3];
  int acrossRow_[4] = {};
  // What the box at drawnTo_ shows: nullptr when nothing may be built on.
  const uint8_t* drawnTo_ = nullptr;
  int drawnPitch_ = 0;
  CrtPixelFormat drawnFormat_;
  std::vector<uint8_t> drawn_;
  machine::Dac drawnDac_ = {};
};

// The fragment shader's source without a #version line: GLSL ES 1.00 for WebGL, also GLSL 1.20 for desktop
// OpenGL; the host puts the line its context takes before it.
const char* CrtShaderSource();

// The shader's uniforms for a layout in a drawable height device pixels tall, all floats: the box, the form and
// the constants.
struct CrtUniform {
  const char* name;
  float value;
};
std::vector<CrtUniform> CrtUniforms(const CrtLook& look, int height);

}  // namespace firedemo
