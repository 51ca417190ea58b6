// What a host's screen shows of the emulated display: the picture of the
// refreshes it is given, in the DAC's colours, scaled crisp into a screen of
// any size (present/window_scaler.h), painted again only where it changed.
// Every host that shows pictures paints through one.
#pragma once
#include <cstdint>
#include <vector>

#include "pc/dac.h"
#include "pc/pc.h"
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

class Presenter {
 public:
  // The box's shape in the screen (--aspect, --integer).
  void SetLayout(ScalerLayout layout);

  // Takes a refresh's video memory and colours, showing picture number
  // `picture`. True when the picture or the colours differ from the last.
  bool Take(const uint8_t* videoMemory, const machine::Dac& dac, int64_t picture);
  // The next Paint paints everything (the screen was uncovered or lost its pixels).
  void PaintAllNext() { paintAll_ = true; }

  enum class Painted { kNothing, kBox, kAll };
  // Paints what was taken into width x height pixels whose rows are pitch
  // bytes apart and which hold what the last Paint left there: everything
  // (the box and black bars) after a resize or PaintAllNext, the box's
  // changes otherwise, nothing when nothing changed. Says which.
  Painted Paint(uint8_t* pixels, int pitch, int width, int height, const PixelFormat& format);

  // The box of the last Paint.
  int boxX() const { return scaler_.boxX(); }
  int boxY() const { return scaler_.boxY(); }
  int boxWidth() const { return scaler_.boxWidth(); }
  int boxHeight() const { return scaler_.boxHeight(); }

  // What the screen shows, for a screenshot.
  const uint8_t* frame() const { return frame_.data(); }
  const machine::Dac& dac() const { return dac_; }
  int64_t picture() const { return picture_; }

 private:
  WindowScaler scaler_;
  ScalerLayout layout_;
  int width_ = 0, height_ = 0;  // of the last Paint
  PixelFormat format_;
  bool paintAll_ = true;
  bool changed_ = true;         // taken since the last Paint: another picture or colours
  bool coloursChanged_ = true;  // the DAC, since colours_ were made
  std::vector<uint8_t> frame_ = std::vector<uint8_t>(kVideoMemorySize);
  machine::Dac dac_ = {};
  int64_t picture_ = 0;
  uint32_t colours_[256] = {};
};

}  // namespace firedemo
