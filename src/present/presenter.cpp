// The picture a host's screen shows, painted where it changed.
#include "present/presenter.h"

#include <algorithm>
#include <cstring>

namespace firedemo {

void Presenter::SetLayout(ScalerLayout layout) {
  layout_ = layout;
  width_ = height_ = 0;  // laid out again at the next Paint
}

void Presenter::SetPixelRatio(double ratio) {
  if (ratio != pixelRatio_) width_ = height_ = 0;
  pixelRatio_ = ratio;
}

void Presenter::SetLook(Look look) {
  if (look != look_) paintAll_ = true;
  look_ = look;
}

bool Presenter::Take(const uint8_t* videoMemory, const machine::Dac& dac, int64_t picture) {
  picture_ = picture;
  const bool coloursChanged = std::memcmp(dac, dac_, sizeof dac_) != 0;
  const bool frameChanged = std::memcmp(videoMemory, frame_.data(), frame_.size()) != 0;
  if (coloursChanged) std::memcpy(dac_, dac, sizeof dac_);
  if (frameChanged) std::memcpy(frame_.data(), videoMemory, frame_.size());
  coloursChanged_ = coloursChanged_ || coloursChanged;
  changed_ = changed_ || coloursChanged || frameChanged;
  return coloursChanged || frameChanged;
}

bool Presenter::Prepare(int width, int height, const PixelFormat& format, bool& all) {
  const bool resized = width != width_ || height != height_;
  const bool formatChanged = !(format == format_);
  if (!(resized || changed_ || formatChanged || paintAll_)) return false;  // the screen still shows it
  if (resized) {
    width_ = width;
    height_ = height;
    scaler_.Resize(width, height, layout_);
    crt_.Resize(width, height, pixelRatio_, layout_.square);
  }
  if (coloursChanged_ || formatChanged) {
    for (int i = 0; i < 256; ++i) {
      colours_[i] = format.opaque | static_cast<uint32_t>(DacTo8Bit(dac_[i][0])) << format.redShift |
                    static_cast<uint32_t>(DacTo8Bit(dac_[i][1])) << format.greenShift |
                    static_cast<uint32_t>(DacTo8Bit(dac_[i][2])) << format.blueShift;
    }
    format_ = format;
    coloursChanged_ = false;
  }
  all = resized || paintAll_;
  paintAll_ = changed_ = false;
  return true;
}

Presenter::Painted Presenter::PaintSource(uint32_t* source, int width, int height, const PixelFormat& format) {
  bool all = false;
  if (!Prepare(width, height, format, all)) return Painted::kNothing;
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
