// firedemo-icon OUTDIR: writes the program's icon as OUTDIR/firedemo.png (for
// the desktop's icon theme) and OUTDIR/firedemo_icon.inc (its RGBA bytes, for
// the window to show without reading a file) and OUTDIR/firedemo.ico (the
// same PNG in an icon file, for the Windows programs' resources).
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "assets.h"

int main(int argc, char** argv) {
  using namespace firedemo::assets;
  if (argc != 2) {
    std::fprintf(stderr, "usage: firedemo-icon OUTDIR\n");
    return 2;
  }
  constexpr int kSize = 64;
  const Picture icon = MakeIcon(kSize);
  const size_t clear = icon.colours.size() - 1;
  std::vector<uint8_t> rgba;
  for (uint8_t index : icon.pixels) {
    const Rgb c = icon.colours[index];
    rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<uint8_t>(index == clear ? 0 : 255)});
  }
  const std::string dir = argv[1];
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSize;
  image.height = kSize;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> png(kSize * kSize * 4 + 4096);
  png_alloc_size_t pngSize = png.size();
  if (!png_image_write_to_memory(&image, png.data(), &pngSize, 0, rgba.data(), kSize * 4, nullptr)) {
    std::fprintf(stderr, "firedemo-icon: the PNG: %s\n", image.message);
    return 1;
  }
  png.resize(pngSize);
  // An icon file of one entry holding the PNG as it is (Windows Vista on).
  const uint32_t size = static_cast<uint32_t>(pngSize), offset = 6 + 16;
  // clang-format off
  const uint8_t header[22] = {0, 0, 1, 0, 1, 0,                 // an icon file of one image
                              kSize, kSize, 0, 0, 1, 0, 32, 0,  // 64x64, true colour, 32 bits
                              uint8_t(size), uint8_t(size >> 8), uint8_t(size >> 16), uint8_t(size >> 24),
                              uint8_t(offset), 0, 0, 0};
  // clang-format on
  std::vector<uint8_t> ico(sizeof header + png.size());
  std::copy(png.begin(), png.end(), std::copy(std::begin(header), std::end(header), ico.begin()));
  for (const auto& [name, bytes] : {std::pair{"firedemo.png", &png}, std::pair{"firedemo.ico", &ico}}) {
    const std::string path = dir + "/" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool written = f != nullptr && std::fwrite(bytes->data(), 1, bytes->size(), f) == bytes->size();
    if (f == nullptr || std::fclose(f) != 0 || !written) {
      std::fprintf(stderr, "firedemo-icon: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  const std::string inc = dir + "/firedemo_icon.inc";
  std::FILE* f = std::fopen(inc.c_str(), "w");
  bool ok = f != nullptr;
  for (size_t i = 0; ok && i < rgba.size(); ++i) ok = std::fprintf(f, "%u,%s", rgba[i], i % 16 == 15 ? "\n" : "") > 0;
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "firedemo-icon: cannot write %s\n", inc.c_str());
    return 1;
  }
  return 0;
}
