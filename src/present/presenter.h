// What a host's screen shows of the emulated display: the picture of the
// refreshes it is given, in the DAC's colours, in one of two looks, scaled
// into a screen of any size, painted again only where it changed. Every
// host that shows pictures paints through one.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/dac.h"
#include "pc/pc.h"
#include "present/crt_look.h"
#include "present/window_scaler.h"

namespace firedemo {

// Where a 32-bit pixel keeps its 8-bit channels, and the bits every pixel
// has set (an opaque alpha channel's).
struct PixelFormat {
  int redShift = 16, greenShift = 8, blueShift = 0;
  uint32_t opaque = 0;
  bool operator==(const PixelFormat& other) const {
    return redShift == other.redShift && greenShift == other.greenShift && blueShift == other.blueShift &&
           opaque == other.opaque;
  }
};

enum class Look {
  kCrisp,  // each pixel sharp, as far as the size allows (window_scaler.h)
  kCrt,    // as a VGA monitor showed it (crt_look.h)
};

class Presenter {
 public:
  // The box's shape in the screen (--aspect, --integer; the crt look takes
  // the shape only).
  void SetLayout(ScalerLayout layout);
  void SetLook(Look look);
  Look look() const { return look_; }
  // Device pixels to a pixel of the user's (a high-DPI screen's scale), for the crt look's layout.
  void SetPixelRatio(double ratio);

  // Takes the video memory and colours that VGA refreshes first to last
  // showed, picture number `picture`. True when the picture or the colours
  // differ from the last.
  bool Take(const uint8_t* videoMemory, const machine::Dac& dac, int64_t picture, int64_t first = 0, int64_t last = 0);
  int64_t refresh() const { return refresh_; }  // the last VGA refresh taken

  // The picture of the last refresh taken, or of the refresh before it
  // (earlier), as 320 x 200 pixels in format, rows pitch bytes apart: for a
  // screen that scales it itself (a GPU).
  void Expand(bool earlier, uint8_t* pixels, int pitch, const PixelFormat& format) const;
  // The same picture as its 320 x 200 palette indices and its 256 colours in format: for a screen that looks
  // the colours up itself.
  const uint8_t* Indices(bool earlier) const { return earlier ? earlierFrame_.data() : frame_.data(); }
  void Palette(bool earlier, uint32_t colours[256], const PixelFormat& format) const;
  // The next Paint paints everything (the screen was uncovered or lost its pixels).
  void PaintAllNext() { paintAll_ = true; }

  enum class Painted { kNothing, kBox, kAll };
  // Paints what was taken into width x height pixels whose rows are pitch
  // bytes apart and which hold what the last Paint left there: everything
  // (the box and black bars) after a resize or PaintAllNext, the box's
  // changes otherwise, nothing when nothing changed. Says which.
  Painted Paint(uint8_t* pixels, int pitch, int width, int height, const PixelFormat& format);

  // For a GPU path that draws the look itself: lays the screen out as Paint does and, when anything changed,
  // writes the picture in its colours (320x200 pixels in format) to source. kAll when the layout changed too
  // (the crt look's uniforms with it: CrtUniforms(crt(), height)), kBox for another picture.
  Painted PaintSource(uint32_t* source, int width, int height, const PixelFormat& format);
  const CrtLook& crt() const { return crt_; }
  // For a GPU path that looks the colours up and scales the picture itself: lays the screen out as Paint does and
  // says what Paint would paint (kAll after a resize or PaintAllNext), without painting.
  Painted Changes(int width, int height);

  // Lays the box out in a screen of width x height without painting (for a
  // screen that scales the picture itself); Paint does it too.
  void LayOut(int width, int height);

  // The box of the last Paint or LayOut.
  int boxX() const { return look_ == Look::kCrt ? crt_.boxX() : scaler_.boxX(); }
  int boxY() const { return look_ == Look::kCrt ? crt_.boxY() : scaler_.boxY(); }
  int boxWidth() const { return look_ == Look::kCrt ? crt_.boxWidth() : scaler_.boxWidth(); }
  int boxHeight() const { return look_ == Look::kCrt ? crt_.boxHeight() : scaler_.boxHeight(); }

  // What the screen shows, for a screenshot.
  const uint8_t* frame() const { return frame_.data(); }
  const machine::Dac& dac() const { return dac_; }
  int64_t picture() const { return picture_; }

 private:
  WindowScaler scaler_;
  CrtLook crt_;
  Look look_ = Look::kCrisp;
  ScalerLayout layout_;
  // Lays out a resized screen and makes the colours; false when the screen still shows what was taken.
  bool Prepare(int width, int height, const PixelFormat& format, bool& all);

  double pixelRatio_ = 1;
  int width_ = 0, height_ = 0;  // of the last Paint
  PixelFormat format_;
  bool paintAll_ = true;
  bool changed_ = true;         // taken since the last Paint: another picture or colours
  bool coloursChanged_ = true;  // the DAC, since colours_ were made
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(kVideoMemorySize);
  machine::Dac dac_ = {};
  int64_t picture_ = 0;
  int64_t refresh_ = 0;
  std::vector<uint8_t> earlierFrame_ = std::vector<uint8_t>(kVideoMemorySize);  // the refresh before refresh_
  machine::Dac earlierDac_ = {};
  uint32_t colours_[256] = {};
};

}  // namespace firedemo
