// firedemo-looks IN.png OUT.png: the README's picture of the two looks, a part of a 320x200 indexed picture (a
// capture's frame) as a 1600x1200 window shows it (both looks fill it: 5x6 pixels, 6 rows a demo row), crisp on
// the left and crt on the right, through the presenter as the window paints them. A helper of
// scripts/readme-pictures.sh, not installed.
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/png_reader.h"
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
  std::vector<uint8_t> frame(kVideoMemorySize);
  machine::Dac dac = {};
  std::string error;
  if (!ReadIndexedPng(argv[1], frame.data(), dac, error)) {
    std::fprintf(stderr, "firedemo-looks: %s\n", error.c_str());
    return 1;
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
