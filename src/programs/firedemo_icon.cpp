// firedemo-icon OUTDIR: writes the program's icon as OUTDIR/NxN/firedemo.png
// at each size the desktop's icon theme asks for, and OUTDIR/firedemo_icon.inc
// (the 64x64 icon's RGBA bytes, for the window to show without reading a file).
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "assets.h"

namespace {

// The size the window shows (the window host's kIconSize).
constexpr int kWindowIconSize = 64;

std::vector<uint8_t> IconRgba(int size) {
  using namespace firedemo::assets;
  const Picture icon = MakeIcon(size);
  const size_t clear = icon.colours.size() - 1;
  std::vector<uint8_t> rgba;
  for (uint8_t index : icon.pixels) {
    const Rgb c = icon.colours[index];
    rgba.insert(rgba.end(), {c.r, c.g, c.b, static_cast<uint8_t>(index == clear ? 0 : 255)});
  }
  return rgba;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: firedemo-icon OUTDIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  std::vector<uint8_t> windowIcon;
  for (int size : {16, 32, 48, 64, 128, 256}) {
    std::vector<uint8_t> rgba = IconRgba(size);
    const std::string name = std::to_string(size) + "x" + std::to_string(size);
    const std::string path = dir + "/" + name + "/firedemo.png";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = size;
    image.height = size;
    image.format = PNG_FORMAT_RGBA;
    std::error_code error;
    std::filesystem::create_directories(dir + "/" + name, error);
    if (error) {
      std::fprintf(stderr, "firedemo-icon: %s/%s: %s\n", dir.c_str(), name.c_str(), error.message().c_str());
      return 1;
    }
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), size * 4, nullptr)) {
      std::fprintf(stderr, "firedemo-icon: %s: %s\n", path.c_str(), image.message);
      return 1;
    }
    if (size == kWindowIconSize) windowIcon = std::move(rgba);
  }
  const std::string inc = dir + "/firedemo_icon.inc";
  std::FILE* f = std::fopen(inc.c_str(), "w");
  bool ok = f != nullptr;
  for (size_t i = 0; ok && i < windowIcon.size(); ++i)
    ok = std::fprintf(f, "%u,%s", windowIcon[i], i % 16 == 15 ? "\n" : "") > 0;
  if (f != nullptr && std::fclose(f) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "firedemo-icon: cannot write %s\n", inc.c_str());
    return 1;
  }
  return 0;
}
