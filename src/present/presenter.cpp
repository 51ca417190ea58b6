// The picture a host's screen shows, painted where it changed.
#include "present/presenter.h"

#include <algorithm>
#include <cstring>

namespace firedemo {

namespace {

// Keeps the latest picture and palette, plus those of the refresh before, and converts them to
// 32-bit pixels for a screen. Take compares and copies new data and raises the change flags.
// Prepare, shared by Paint, PaintSource and Changes, lays out the screen, rebuilds the colour
// table when needed and lowers the flags. A change is therefore reported once, to whichever of
// those three runs first. Expand and Palette only read the stored pictures and leave the flags
// alone.
uint32_t Colour(const uint8_t entry[3], const PixelFormat& format) {
  return format.opaque | static_cast<uint32_t>(DacTo8Bit(entry[0])) << format.redShift |
         static_cast<uint32_t>(DacTo8Bit(entry[1])) << format.greenShift |
         static_cast<uint32_t>(DacTo8Bit(entry[2])) << format.blueShift;
}

}  // namespace

void Presenter::SetLayout(ScalerLayout layout) {
  layout_ = layout;
  width_ = height_ = 0;  // laid out again at the next Paint
}

void Presenter::SetPixelRatio(double ratio) {
  if (ratio != pixelRatio_) width_ = height_ = 0;
  pixelRatio_ = ratio;
}

void Presenter::SetLook(Look look) {
  // LayOut sizes both looks, so a switch needs no new layout, only a full paint, because the two
  // boxes can differ.
  if (look != look_) paintAll_ = true;
  look_ = look;
}

bool Presenter::Take(const uint8_t* videoMemory, const machine::Dac& dac, int64_t picture, int64_t first,
                     int64_t last) {
  picture_ = picture;
  if (last > refresh_) {
    // The refresh before last showed this picture too, or the one taken before.
    const bool same = first < last;
    // This has to run before frame_ is overwritten below, since the old frame_ may become the
    // earlier picture. With refresh_ at 10, a call for 11 to 13 stores the new picture as the
    // earlier one, while a call for 11 alone stores the old frame_.
    std::memcpy(earlierFrame_.data(), same ? videoMemory : frame_.data(), earlierFrame_.size());
    std::memcpy(earlierDac_, same ? dac : dac_, sizeof earlierDac_);
    refresh_ = last;
  }
  const bool coloursChanged = std::memcmp(dac, dac_, sizeof dac_) != 0;
  const bool frameChanged = std::memcmp(videoMemory, frame_.data(), frame_.size()) != 0;
  if (coloursChanged) std::memcpy(dac_, dac, sizeof dac_);
  if (frameChanged) std::memcpy(frame_.data(), videoMemory, frame_.size());
  // The flags add up over several calls until Prepare clears them, so a picture that changes and
  // changes back before a paint still counts as changed.
  coloursChanged_ = coloursChanged_ || coloursChanged;
  changed_ = changed_ || coloursChanged || frameChanged;
  return coloursChanged || frameChanged;
}

void Presenter::Palette(bool earlier, uint32_t colours[256], const PixelFormat& format) const {
  const machine::Dac& dac = earlier ? earlierDac_ : dac_;
  for (int i = 0; i < 256; ++i) colours[i] = Colour(dac[i], format);
}

void Presenter::Expand(bool earlier, uint8_t* pixels, int pitch, const PixelFormat& format) const {
  const uint8_t* frame = Indices(earlier);
  uint32_t colours[256];
  // A local table in the caller's format leaves colours_, which follows the painting format,
  // untouched.
  Palette(earlier, colours, format);
  for (int y = 0; y < kGraphicsHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch);
    const uint8_t* source = frame + static_cast<size_t>(y) * kGraphicsWidth;
    for (int x = 0; x < kGraphicsWidth; ++x) row[x] = colours[source[x]];
  }
}

void Presenter::LayOut(int width, int height) {
  if (width == width_ && height == height_) return;
  width_ = width;
  height_ = height;
  scaler_.Resize(width, height, layout_);
  crt_.Resize(width, height, pixelRatio_, layout_.square);
  paintAll_ = true;
}

bool Presenter::Prepare(int width, int height, const PixelFormat& format, bool& all) {
  const bool formatChanged = !(format == format_);
  if (!(width != width_ || height != height_ || changed_ || formatChanged || paintAll_)) {
    return false;  // the screen still shows it
  }
  LayOut(width, height);
  if (coloursChanged_ || formatChanged) {
    for (int i = 0; i < 256; ++i) colours_[i] = Colour(dac_[i], format);
    format_ = format;
    coloursChanged_ = false;
  }
  // Read after LayOut, which sets paintAll_ for a new size; read before it, a resize would be
  // reported as a mere box change.
  all = paintAll_;
  paintAll_ = changed_ = false;
  return true;
}

Presenter::Painted Presenter::Changes(int width, int height) {
  bool all = false;
  if (!Prepare(width, height, format_, all)) return Painted::kNothing;
  return all ? Painted::kAll : Painted::kBox;
}

Presenter::Painted Presenter::PaintSource(uint32_t* source, int width, int height, const PixelFormat& format) {
  bool all = false;
  if (!Prepare(width, height, format, all)) return Painted::kNothing;
  // The pixels are packed without a pitch, so source needs room for kVideoMemorySize of them.
  for (int i = 0; i < kVideoMemorySize; ++i) source[i] = colours_[frame_[i]];
  return all ? Painted::kAll : Painted::kBox;
}

Presenter::Painted Presenter::Paint(uint8_t* pixels, int pitch, int width, int height, const PixelFormat& format) {
  bool all = false;
  if (!Prepare(width, height, format, all)) return Painted::kNothing;
  if (all) {
    for (int y = 0; y < height; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(pixels + static_cast<size_t>(y) * pitch);
      std::fill(row, row + width, format.opaque);  // black
    }
  }
  if (look_ == Look::kCrt) {
    const CrtPixelFormat crtFormat{format.redShift, format.greenShift, format.blueShift, format.opaque};
    if (all) {
      // The crt look blends light, so it takes the DAC's values rather than the packed pixels in
      // colours_.
      crt_.Draw(frame_.data(), dac_, crtFormat, pixels, pitch);
    } else {
      crt_.DrawChanges(frame_.data(), dac_, crtFormat, pixels, pitch);  // the rest of the box still shows
    }
  } else if (all) {
    scaler_.Draw(frame_.data(), colours_, pixels, pitch);
  } else {
    scaler_.DrawChanges(frame_.data(), colours_, pixels, pitch);  // the rest of the box still shows
  }
  return all ? Painted::kAll : Painted::kBox;
}

}  // namespace firedemo
