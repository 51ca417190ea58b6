// firedemo-looks IN.png OUT.png: the README's picture of the two looks, a part of a 320x200 indexed picture (a
// capture's frame) as a 1600x1200 window shows it (both looks fill it: 5x6 pixels, 6 rows a demo row), crisp on
// the left and crt on the right, through the presenter as the window paints them. A helper of
// scripts/readme-pictures.sh, not installed.
#include <png.h>

#include <cstdio>
#include <vector>

#include "pc/pc.h"
#include "present/presenter.h"

namespace {

constexpr int kWindowWidth = 1600, kWindowHeight = 1200;
constexpr int kCropX = 840, kCropY = 300, kCropWidth = 480, kCropHeight = 360;  // source columns 168-263, rows 50-109
constexpr int kGap = 8;

}  // namespace

int main(int argc, char** argv) {
  using namespace firedemo;
  if (argc != 3) {
    std::fprintf(stderr, "usage: firedemo-looks IN.png OUT.png\n");
    return 2;
  }
  png_image in{};
  in.version = PNG_IMAGE_VERSION;
  std::vector<uint8_t> frame(kVideoMemorySize);
  uint8_t palette[256 * 3] = {};
  if (!png_image_begin_read_from_file(&in, argv[1]) || in.width != kGraphicsWidth || in.height != kGraphicsHeight) {
    std::fprintf(stderr, "firedemo-looks: %s: not a 320x200 picture%s%s\n", argv[1], in.message[0] ? ": " : "",
                 in.message);
    return 1;
  }
  in.format = PNG_FORMAT_RGB_COLORMAP;
  if (!png_image_finish_read(&in, nullptr, frame.data(), 0, palette)) {
    std::fprintf(stderr, "firedemo-looks: %s: %s\n", argv[1], in.message);
    return 1;
  }
  machine::Dac dac = {};
  for (int i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) dac[i][c] = static_cast<uint8_t>((palette[i * 3 + c] * 63 + 127) / 255);
  }

  const int width = 2 * kCropWidth + kGap;
  std::vector<uint8_t> out(static_cast<size_t>(width) * kCropHeight * 3, 0);
  std::vector<uint8_t> window(static_cast<size_t>(kWindowWidth) * kWindowHeight * 4);
  for (const Look look : {Look::kCrisp, Look::kCrt}) {
    Presenter presenter;
    presenter.SetLook(look);
    presenter.Take(frame.data(), dac, 0);
    presenter.Paint(window.data(), kWindowWidth * 4, kWindowWidth, kWindowHeight, PixelFormat{0, 8, 16, 0});
    const int left = look == Look::kCrisp ? 0 : kCropWidth + kGap;
    for (int y = 0; y < kCropHeight; ++y) {
      for (int x = 0; x < kCropWidth; ++x) {
        const uint8_t* p = &window[(static_cast<size_t>(kCropY + y) * kWindowWidth + kCropX + x) * 4];
        std::copy(p, p + 3, &out[(static_cast<size_t>(y) * width + left + x) * 3]);
      }
    }
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = kCropHeight;
  image.format = PNG_FORMAT_RGB;
  if (!png_image_write_to_file(&image, argv[2], 0, out.data(), 0, nullptr)) {
    std::fprintf(stderr, "firedemo-looks: %s: %s\n", argv[2], image.message);
    return 1;
  }
  return 0;
}
